#pragma once

#include "accounts/CCwPrj.h"
#include "books/pages/BookPages.h"
#include "controls/lists/PeriodCombos.h"
#include "documents/QoDoc.h"
#include "ledger/CCwBill.h"
#include "shell/ModuleIds.h"

#include <QList>
#include <QString>

#include <functional>

// The header fields of a book: the account, each auxiliary item with a code and, with
// showPeriod, the period; laid out in two columns. kind is the book kind's family
// (BookKindFamily).
void BuildBookHeadFields(CQoFormList& form, const QList<CCwPrj>& items, const CCwPrj& main, bool showPeriod, int kind);

// The book variables of the auxiliary items and groups: "#prg_fz<letter>" (code and name of
// the chosen item) and "#prg_grp<letter>" (the group's name) for each of the 15 groups.
void DefineBookItemVariables(CVrlDoc& doc, const QList<CCwPrj>& items, const QList<CQords>& groups);

// What the cash-flow book asks of the cash-flow subsystem's item dialog, which installs it:
// the items (codes separated by ";"), the unit, the period with its flags and whether
// unreviewed vouchers count. The dialog changes them and answers true on OK.
struct QoCashFlowBookQuery {
    CQodbs* db = nullptr;
    QString unit;
    QString codes;
    QoPeriodMembers period;
    bool byPeriod = false;
    bool withUnreviewed = true;
};
using QoCashFlowBookDialog = std::function<bool(QoCashFlowBookQuery& query)>;
// Returns the dialog it replaces. Without one the cash-flow book cannot open.
QoCashFlowBookDialog SetCashFlowBookDialog(QoCashFlowBookDialog dialog);
// The name of a cash-flow item for the book's head, from the subsystem that keeps the items;
// returns the lookup it replaces. Without one the head shows the code alone.
using QoCashFlowItemNamer = std::function<QString(CQodbs* db, const QString& code)>;
QoCashFlowItemNamer SetCashFlowItemNamer(QoCashFlowItemNamer namer);

// The account book of the accounting modules: general ledger, detail and summary books, day
// books, multi-column books and the active book. It keeps the query, prepares the account,
// asks the page builders for the book's lines and turns each into a body row with 8 hidden
// cells (date, voucher number, summary, month, line kind, flag, entry, note).
class CCwBookDoc : public CQoDoc {
public:
    enum { kHiddenCells = 8 };
    // The hidden cells behind the shown columns.
    enum { HidDate = 0, HidNumber, HidSummary, HidMonth, HidLineType, HidFlag, HidEntry, HidNote };

    CCwBookDoc();

    void InitDefaults() override;
    int ApplyConditions(QStringList conditions) override;
    int AskConditions(int openMode) override;
    void BeforeLoad() override;
    void QueryRows() override;
    void SaveConditions() override;
    void SetDefaultTitle(CQoFormList& form) override;
    int GetFormNumber() override;
    void DefineColumns(CQoFormList& form) override;
    int IsColumnShownByDefault(const CQoFormList& form, int column) override;
    void DefineHeadNotes(CQoFormList& form) override;
    int UsesSavedTemplatePart(int part) override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    void AdjustTemplate(CQoFormList& form) override;
    void DefineVariables() override;
    // The column-header blocks: 借方/贷方 over the amounts, the year over month and day in a
    // period book, the account hierarchy over the columns of a multi-column book.
    void BuildDefaultTopWords(CQoFormList& form) override;
    // Reloads after the view changed the current account or a choice; the template is laid
    // out again when the format or the account's auxiliary groups may have changed it.
    void Requery() override;

    // Moves the book's single account to the next (forward) or previous code of its move group:
    // 1 moved, 2 no further code, 0 nothing done.
    int MoveAccount(bool forward);
    void RebuildColumnLists(CCwPageArray& pages);
    // Inserts "  过次页"/"  承前页" rows for printing with n body rows a page; RemoveCarryRows
    // takes them away again.
    void InsertCarryRows(int n);
    void RemoveCarryRows();

    // The book's name: 总分类账, 二级明细账, 银行存款日记账 ...
    static QString MakeBookName(int module, int level, bool auxDetail, bool detail, int structure,
                                const QString& accountName, int accountClass);

    // ---- What the view and the dialogs read and set ----
    int Kind() const { return m_kind; }
    int AccountCount() const { return int(m_accounts.size()); }
    int CurrentIndex() const { return m_current; }
    void SetCurrentIndex(int i) { m_current = i; }
    QList<CCwBill>& Accounts() { return m_accounts; }
    int DetailChoice() const { return m_detailChoice; }
    void SetDetailChoice(int c) { m_detailChoice = c; }
    bool IsDetail() const { return m_detail; }
    bool WithUnreviewed() const { return m_withUnreviewed; }
    void SetWithUnreviewed(bool on) { m_withUnreviewed = on; }
    int Format() const { return m_format; }
    int ChosenFormat() const { return m_chosenFormat; }
    int ColumnOption() const { return m_chosenColumnOption; }
    bool ByPeriod() const { return m_byPeriod; }
    QString BookName() const { return m_bookName; }
    const CCwBill& CurrentKey() const { return m_key; }
    const CCwPrj& MainAccount() const { return m_main; }
    int Structure() const { return m_structure; }
    int MultiColumnCount() const { return m_columnCount; }
    CCwBill& ConditionRecord() { return m_condition; }

    // The book's condition members (the dialogs fill them).
    bool m_auxDetail = false;
    bool m_chosenAuxDetail = false;
    bool m_byPeriod = false;
    bool m_enumerate = false;
    bool m_withUnreviewed = false;
    int m_format = 0;
    int m_chosenFormat = -1;
    int m_columnOption = -1;
    int m_chosenColumnOption = -3;
    int m_depth = -1;
    QString m_year;
    QString m_months[2];
    QString m_days[2];
    bool m_periodRange = true;
    QString m_textFilter;
    QString m_amountRange[2];
    int m_flagFilter = -1;
    int m_moveGroup = -1;

protected:
    // The period between the document and its dialogs.
    void setDialogPeriod(QoPeriodMembers& period) const;
    void takeDialogPeriod(const QoPeriodMembers& period);

    int m_kind = QoBookStandard;
    int m_auxGroupCount = 0;
    QList<CCwBill> m_accounts;
    int m_current = 0;
    CCwBill m_condition;
    CCwBill m_key;
    CCwPrj m_main;
    QList<CCwPrj> m_items = QList<CCwPrj>(15);
    QList<CQords> m_groups;
    QList<CQords> m_columns;
    int m_columnCount = 0;
    int m_structure = 0;
    int m_level = 0;
    int m_detailChoice = 0;
    bool m_detail = true;
    QString m_bookName;
    QList<CQords> m_candidates;
    CCwPageArray m_pages;
    bool m_moveChosen = false;
};
