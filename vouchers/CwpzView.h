#pragma once

#include "ledger/CwView.h"
#include "views/FormChildFrm.h"
#include "vouchers/CkView.h"

#include <QPointer>

#include <functional>

class CCwpzDoc;
class CQodbs;
class CQords;
#include <QComboBox>

// The entry templates as the template dialogs offer them to the voucher window; a command whose
// member is empty stays disabled.
struct QoVoucherTemplateHooks {
    // Fill mode: the lines of the template the operator chose for a voucher of the unit dated
    // date (yyyymmdd) in month, and the template's carry-forward flag; false when cancelled.
    std::function<bool(CQodbs* db, const QString& unit, const QString& date, const QString& month,
                       QList<CQords>& lines, int& flag)>
        fill;
    // A new template holding the lines, through the template header dialog: its code, empty
    // when the operator cancelled.
    std::function<QString(CQodbs* db, const QList<CQords>& lines)> saveAs;
    // The template dialog positioned on the template of the code.
    std::function<void(CQodbs* db, const QString& code)> show;
};
// Installs the hooks and returns those replaced.
QoVoucherTemplateHooks SetVoucherTemplateHooks(QoVoucherTemplateHooks hooks);
const QoVoucherTemplateHooks& GetVoucherTemplateHooks();

// The voucher entry view: the voucher as a form, its header fields, the lines and the totals.
// A new voucher starts on its number; a class chosen anew takes the first free number of that
// class; the view steps to the previous and next voucher.
class CCwpzView : public CCwView {
    Q_OBJECT
public:
    enum {
        CmdPrevious = 43012,
        CmdNext = 43013,
        CmdLargestNumber = 43041,
        CmdFreeNumber = 43042,
        CmdCashFlow = 43036,
        CmdAttachments = 43037,
        CmdTemplate = 43040,
        CmdDifferences = 43047,
        CmdConvert = 43063,
        CmdReview = 43066,
        CmdSaveAsTemplate = 43532,
        CmdInternalTransaction = 43568,
        CmdBudgetColour = 43573,
        CmdBalanceCheck = 43574,
        CmdCarryForwardFlag = 1100,
    };

    explicit CCwpzView(CCwpzDoc* doc, QWidget* parent = nullptr);

    CCwpzDoc* VoucherDoc() const;

    void LoadLayout() override;
    // "凭证字" is shown right-aligned in six characters; the other cells as the document says.
    // On a printed voucher of several pages "凭证号" reads its number followed by "(page/pages)".
    QString GetCellText(int row, int column, const QString& area) override;
    // The date, the number and the attachment count are typed as digits only; every other
    // header and footer field takes any text.
    void GetCellEditInfo(int row, int column, const QString& area, QString& text, QString& valueType, int& length,
                         int& extra, int flag) override;
    void DrawCell(QoViewDC& dc, int row, int column, const QString& area) override;
    // On screen a voucher marked as an internal transaction names its related unit at the top
    // left corner of the form: "…………………内部交易：" + short name + "…………………".
    void DrawTitleArea(QoViewDC& dc) override;
    // On a printed voucher of several pages the "号" after the number stands 4 percent further
    // right, making room for the page suffix.
    void PreparePageTexts(QoViewDC& dc) override;
    // The exchange-rate cell of a foreign-currency line takes the rate of the line account's
    // currency on the voucher date when it is empty and the header is sound.
    void OnEnterCell(int row, int column, const QString& area) override;
    void CommitCellText(int row, int column, const QString& area, const QString& text) override;
    QColor CellBackColour(const QoViewDC& dc, int row, int column, const QString& area) override;
    void DrawFootText(QoViewDC& dc, const QString& text, int c1, int c2, int footRow, const QString& alignment) override;
    // The totals as "￥" amounts; in horizontal double entry the later half gets its own caption
    // with its balance text.
    void FillFootTotals(int cumulative, int footRow, const QStringList& totals, QoViewDC& dc) override;
    void GoToAdjacentVoucher(int next) override;
    // In the main and attached mode the rows of the line turn with its amount.
    void ChangeAmountDirection(int toCredit) override;
    // In the main and attached mode the pane's codes are named anew too.
    void ToggleAuxiliaryFullNames() override;
    // In edit mode: the voucher classes for "凭证字" and the operators for "出纳员", filled only
    // into an empty list; the body cells keep the grid's lists.
    int GetValueList(int mode, int& result, QSize& size, int row, int column, const QString& area) override;
    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;

    // ---- The voucher's commands (CwpzViewCommands.cpp) ----
    // The enable rule of the voucher's own commands; every other command as the base says.
    int IsCommandEnabled(int commandId) override;
    // The voucher's commands in front of "剪切", then only the commands that can run now.
    void BuildContextMenu(QMenu* menu) override;
    // 0 the operator may not review or cancel, 1 the voucher may be reviewed, 2 its review
    // may be cancelled by him.
    int ReviewState();
    // F11: the save question, then the review or its cancellation in one transaction, then
    // the voucher again from the books.
    void OnReview();
    // The smallest free number (mode 0) or the one after the largest (mode 1) of the class.
    void OnNumberSearch(int mode);
    void OnBalanceCheck();
    // 43036 and 43047: the voucher's cash-flow items (kind 0) or budget-surplus differences
    // (kind 1) in the editor their subsystem installs.
    void OnFlowEditor(int kind);
    // 43063: budget lines turned into financial lines or back by the conversion their
    // subsystem installs, inserted where their kind stands in the voucher.
    void OnConvert();
    void OnBudgetColour();
    // 43568: the voucher marked as an internal transaction with an external related unit (HB),
    // the mark changed to another unit, or taken away; saved with the voucher.
    void OnInternalTransaction();
    // Horizontal double entry on or off (from modes 0 and 2): the lines stay, laid out anew.
    void OnToggleDoubleEntry();
    // 43564: the main and attached mode on or off (the document keeps lines and rows).
    void OnToggleAttachedMode();
    void OnApplyTemplate();
    void OnSaveAsTemplate();
    // Prints each voucher of the document's print list with its attached tables, moving on
    // after each; a print the operator cancels ends the run.
    void PrintVouchers(bool formPrint);
    // The attached tables of the voucher's lines after the voucher; 1. Nothing while the
    // window has no attached-table pane.
    virtual int PrintAttachedTables(int formPrint);
    // Lines made elsewhere (a template) inserted in front of the current row; when they bring
    // quantity or currency columns the grid is rebuilt first.
    void InsertGeneratedLines(const QList<CQords>& lines);

    // F2 or a double-click: an empty amount cell of a line without amounts gets the amount that
    // balances the lines of its kind (and of its unit where units are shown); other cells as
    // the grid does.
    void SelectCellValue() override;
    // The amount that balances the voucher for the body cell, as typed; empty when balanced.
    QString BalancingAmount(int row, int column);
    // The cell still being edited goes to the document as if the cursor had left it.
    void CommitCurrentCell();
    // A header or footer field was changed.
    void OnHeaderFieldChanged(int row, int column, const QString& area);
    // The class colour of the voucher's letters as the view's background.
    void ApplyClassColour();

    QColor ClassColour() const { return m_classColour; }

    // The attached-table pane below, when the window has one.
    CCkView* AttachedPane() const;
    // In the main and attached mode the pane shows the line of the entered cell, editable only
    // from the amount column of the line's side; a header field shows no line.
    void FollowLineInPane(int row, int column, const QString& area);

protected:
    // Ctrl+F2 is the number after the largest, never F2's smallest free one.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString fieldName(int row, int column, const QString& area) const;
    // The rows of the lines as the document builds them, inserted at the row; their count.
    int insertLineRows(const QList<CQords>& lines, int at);
    QColor m_classColour;
    // The page suffix while the number field is drawn on paper.
    QString m_numberSuffix;
    // The word of the totals caption last drawn ("合计", "页计", "累计").
    QString m_captionWord;
    // The header or footer field the cursor entered last ("area/row/column"); empty in the body.
    QString m_enteredField;
};

// The voucher window: the entry view above, the pane of the attached rows below, and the
// carry-forward flag on the toolbar.
class CCwpzChild : public CFormChildFrm1 {
    Q_OBJECT
public:
    static constexpr int kResourceId = 101;

    CCwpzChild();

    void SetupToolBar(QToolBar* toolbar) override;
    // The voucher pane carries out the frame's commands.
    CQoCmdTarget* CommandTarget() const override;
    QComboBox* FlagCombo() const { return m_flags; }
    CCwpzView* VoucherView() const { return m_view; }
    CCkView* AttachedPane() const { return m_pane; }
    // The main and attached mode shares the window equally; otherwise the voucher takes five
    // sixths of it.
    void ResizePanes();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePanes();
    // The drop-down shows the voucher's flag, and lets it change only while the voucher may.
    void showFlag();
    QPointer<CCwpzView> m_view;
    QPointer<CCkView> m_pane;
    QPointer<QComboBox> m_flags;
    bool m_placed = false;
};

// Registers the voucher window with the accounting module (template 101).
void InstallVouchers();
