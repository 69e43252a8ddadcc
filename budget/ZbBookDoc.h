#pragma once

#include "accounts/CQoPrj.h"
#include "budget/ZbLedger.h"
#include "documents/QoDoc.h"
#include "views/ForthView.h"

#include <QList>
#include <QString>

class CQoFormHeadNote;
class CQoVrlDlg;

// The footer fields of the indicator ledgers and lists: the unit's name, the page numbers
// (plain and for printing on preprinted forms), the manager and who prints.
void AddIndicatorFooterNotes(QList<CQoFormHeadNote>& notes);

// The indicator ledgers of the budget module, one per form number: 331 指标总账 (kind 0),
// 332 本级待分指标账 (1), 333 上级指标账 (2), 336 三栏式指标账 (6). Read only: nothing in
// the document is written back to the indicator book.
class CZbBookDoc : public CQoDoc {
    Q_OBJECT
public:
    enum { KindGeneral = 0, KindLevelPending = 1, KindUpper = 2, KindUnit = 3, KindThreeColumn = 6 };
    // The conditions kept between openings, in the order of the condition list.
    enum { CondPeriod, CondGroup, CondCode, CondUnitFilter, CondWithDistribution, CondWnz, CondWno,
           CondDistributed, CondLevelPending, CondUpperPending, CondCount };

    QString sPeriod;
    int nGroup = 0;
    QString sCode;
    QString sUnitFilter;
    int bWithDistribution = 0;
    QString sWnz;
    int nWno = -1;
    int bDistributed = 1;
    int bLevelPending = 0;
    int bUpperPending = 0;
    int nBookKind = KindGeneral;
    int nDataColumns = 14;
    CQoPrj prjUsed;

    int IsReadOnly() override { return 1; }
    void InitDefaults() override;
    // The query dialog; 0 (nothing opens) when ask is 0 or the dialog is cancelled.
    int AskConditions(int ask) override;
    void QueryRows() override;
    void DefineVariables() override;
    void SaveConditions() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    int IsColumnShownByDefault(const CQoFormList& form, int column) override;
    void DefineHeadNotes(CQoFormList& form) override;
    void InitPageSettings(CQoPageSet* pageSet) override;
    void BuildDefaultTopWords(CQoFormList& form) override;

    // The text columns 代码 and 名称 (not in the three-column ledger), 月, 日, 单号, 文号, 摘要.
    void AddTextColumns(QList<CQoFormFormula>& columns);
    // The body from ledger lines; positions[i] is the shown position of data column i
    // (1-based as the column identifiers modulo 100; -1 when not shown).
    void FillRows(const QList<int>& positions, const CZbLedgerLines& lines);

    // A number condition: trimmed; empty gives the default, text that is no number 0.
    static int ConditionNumber(const QString& text, int fallback);

protected:
    // Reads the members from the condition list (any other length than CondCount is
    // discarded) and the kind from the form number.
    void ReadConditions();
    // The positions of data columns 1 .. nDataColumns among the shown columns.
    QList<int> DataColumnPositions() const;
    // The name of a code in a code table of the document's unit; empty when not found.
    QString CodeName(int tableType, const QString& code);
    // The connection's error in a message, "有错误" when it holds none.
    void ShowQueryError();
    // The period to a conditions dialog, and back with the unit chosen there.
    void PutPeriod(CQoVrlDlg& dlg) const;
    void TakePeriodAndUnit(const CQoVrlDlg& dlg);
    // "#zb_time": the period's year and month.
    void DefinePeriodVariable();
};

// The view of the indicator ledgers: the plain table view.
class CZbBookView : public CForthView {
    Q_OBJECT
public:
    using CForthView::CForthView;
};
