#pragma once

#include "foundation/records/CBlob.h"
#include "ledger/CwDoc.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CQoPdfDoc;

// The voucher window's document ("记账凭证"): one voucher at a time, its header fields above the
// grid of lines and its footer fields below. It opens a voucher chosen in the voucher directory
// or a new one, steps to the previous and next voucher, checks the lines and their balance, and
// saves the voucher with its log line in one transaction.
class CCwpzDoc : public CCwDoc {
    Q_OBJECT
public:
    static constexpr int kDefaultColour = 7582426;

    CCwpzDoc();

    bool IsVoucherDocument() const override { return true; }
    CCwBill* GetHeaderRecord() override { return &m_header; }
    CCwBill* GetSecondHeaderRecord() override { return &m_second; }
    QString GetReviewerCode() override { return m_header.GetStr(CCwBill::ColReviewer); }

    void InitDefaults() override;
    int AskConditions(int openMode) override;
    int ApplyConditions(QStringList conditions) override;
    void SaveConditions() override;
    void FillBlank() override;
    void QueryRows() override;
    void AfterLoad() override;
    int IsReadOnly() override;
    // A reviewed voucher names its reviewer and the way back to editing; another operator's
    // voucher names its maker.
    QString ReadOnlyReason() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineHeadNotes(CQoFormList& form) override;
    // The names of the voucher's reviewer and maker for the footer fields.
    void DefineVariables() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    // The options C to F (class letters, year, month, number) on top of the base's.
    int GetOptions(QList<CQoAtrib>& list) override;
    // Opens the voucher the options name in the document's unit and period (option B, when
    // given, is the voucher's unit; the year and month default to the period's); 1 when found.
    int ApplyOptions(QList<CQoAtrib>& list) override;
    int IsColumnShownByDefault(const CQoFormList& form, int column) override;
    QString GetCellText(int row, int column, const QString& area) override;
    QString GetSummaryText(int filledRows, const QStringList& totalsRow, int flag) override;
    // The totals row as the footer shows it: debit and credit totals as "￥" amounts and, in
    // horizontal double entry, each half's balance text in its summary cell; 0 when a half
    // lacks its summary, debit or credit column.
    int RewriteTotalsRow(QStringList& totals) const;
    // The halves the totals speak of (2 only in horizontal double entry), and the one whose
    // summary column stands first.
    int TotalsHalves() const;
    int FirstStandingHalf() const;
    int IsRowFilled(int row, int column) override;
    int SaveData(int mode) override;
    bool OnCommand(int commandId) override;
    // The save command: a voucher out of balance is saved only after a Yes.
    int OnFileSave();
    int AskToSave(const QString& prompt) override;
    int HasUnsavedChanges(QString& prompt) override;

    // Reads the lines of the header's voucher into the grid.
    virtual void LoadVoucher();
    // Command 43037: the voucher's attachment pictures, read lazily from the books; a voucher
    // the operator may not change shows them only, an editable one takes the dialog's list back
    // to be written with the next save.
    void OnAttachments();
    const QList<CQoBlobItem>& Pictures() const { return m_pictures; }
    bool PicturesChanged() const { return m_picturesChanged; }
    // The previous (0) or next (1) voucher; true when another voucher is shown.
    virtual bool GoToAdjacentVoucher(int next);
    // 新增 (57600, Ctrl+N): the next voucher is started in this window, after the one shown was
    // saved or given up; the unit and the right to make vouchers are asked as at opening.
    void OnFileNew() override;

    // ---- Checks and saving ----
    // The header fields into the header; the cashier and the date checked, the month set.
    int CheckHeader();
    // The checked lines of the voucher; 0 after the fault was shown, the cell at fault in
    // errorCell.
    int CollectVoucherLines(QList<CQords>& lines, bool toggle);
    // Debit and credit totals and entry counts of a half (-1 both) over rows first..end.
    void SumDebitCredit(int half, int& debitCount, int& creditCount, double& debit, double& credit, int first = 0,
                        int end = -1);
    // The imbalance report ending in "保存吗？"; 1 when there is one.
    int CheckVoucherBalance(QString& text);
    // After a save refused with "凭证号重复！": offers the next free number of the voucher's
    // class and month. 1 when the operator took it (the header holds it), 0 when he declined,
    // -1 when there is none to offer.
    int TakeNextFreeNumber();

    // ---- Print layout, tips and the archive (CwpzDocPrint.cpp) ----
    // A voucher page: A4 laid landscape with the voucher's margins, body row spacing and fonts;
    // horizontal double entry keeps the framework's margins and takes narrow rows and a small
    // body font.
    void InitPageSettings(CQoPageSet* pageSet) override;
    // What the operator may do in the cell: the account card in the account columns, the keys
    // of the balancing amount and the calculators in the amount columns, the number search
    // keys on "凭证号". A voucher the operator may not change shows no editing hints.
    QString GetCellTip(int row, int column, const QString& area, int* flag) override;
    // Writes every voucher of the current year in the document's unit and its sub-units into
    // the archive PDF set by SetArchivePdf, one chapter per month that has vouchers, appended
    // to entries. The vouchers written, -1 at the first failure (or without a PDF).
    int ExportAll(CQoArchive& entry, QList<CQoArchive>& entries, CCtrlThread* task, int flags) override;

    // ---- What the view and the dialog read ----
    CCwBill& Header() { return m_header; }
    CCwBill& SecondHeader() { return m_second; }
    QString MakerName() const { return m_makerName; }
    QString ReviewerName() const { return m_reviewerName; }
    bool IsParallel() const { return m_parallel; }
    // The external related units the operator may confirm internal transactions with,
    // counted when the document is set up; 0 without the consolidation right (50).
    int RelatedUnitCount() const { return m_relatedUnits; }
    // The short name (else the name, else the code) of the voucher's related unit HB; empty
    // while the voucher marks no internal transaction.
    QString RelatedUnitName();
    int HalfFilter() const { return m_halfFilter; }
    int Colour() const { return m_colour; }
    void SetColour(int colour) { m_colour = colour; }
    QString VoucherList() const { return m_voucherList; }
    // The vouchers chosen (keys joined by ";"), the first of them current.
    void SetVoucherList(const QString& keys)
    {
        m_voucherList = keys;
        m_listIndex = 0;
        m_several = keys.count(u';') > 0;
    }
    // Whether the adjacent vouchers are those of the list rather than of the books.
    bool SeveralVouchers() const { return m_several; }
    void SetSeveralVouchers(bool on) { m_several = on; }
    bool HasUnitParameter();
    QPoint ErrorCell() const { return m_errorCell; }

    // The operator's name, or the code when no operator has it.
    static QString LookupOperatorName(const QString& code, CQodbs* db);

    // ---- Attached rows of the main and attached mode (CwpzDocAttached.cpp) ----
    // In entry mode 1 a line whose account carries auxiliary groups holds only its account and
    // total in the grid; its detail, one attached row per combination of auxiliary codes,
    // lives here and is saved in place of the line. The pane below the grid shows the rows of
    // the current line.

    // The items of the pane's columns besides the groups 0 to 14.
    enum {
        ItemSummary = -1,
        ItemNone = -2,
        ItemQuantity = 15,
        ItemPrice = 16,
        ItemForeign = 17,
        ItemRate = 18,
        ItemAmount = 19,
    };
    struct AttachedRow {
        CCwBill row;
        QString amount, quantity, foreign, price, rate;
        QString texts[kQoAuxGroups];
        // '1' where the code of the group was found as a leaf subject.
        QString found;
    };
    // Switches the main and attached mode on (1) or off (0) from modes 0 and 1, keeping every
    // line's codes and amounts: the rows become ledger lines and back, the attached rows
    // merged into the lines or split out of them. 1 when the mode changed.
    int SetAttachedMode(int on);
    // Replaces (reset) or extends the attached rows; with reset an empty list leaves one empty
    // row.
    void LoadAttachedRows(const QList<CQords>& rows, bool reset);
    // Grid row `row` becomes the current line (area other than "TEXT": none); 0 when the grid
    // lacks its account or amount columns.
    int SetCurrentLine(int row, const QString& area);
    int CountAttachRows() const;
    // The index of the n-th attached row of the current line; the row count when there are
    // fewer.
    int FindAttachRow(int n) const;
    void GetAttachCellText(int row, int column, const QString& area, QString& text, QString& valueType, int& width,
                           int& decimals) const;
    void SetAttachCellText(int row, int column, const QString& area, const QString& text);
    void AppendAttachRow();
    // count > 0 inserts rows after the current line's last, count < 0 removes its last ones;
    // at least one row is left.
    void InsertAttachRow(int count);
    // Moves the block first..last of the current line's rows by count positions, leaving
    // empty rows where it was.
    void ShiftAttachRows(int first, int last, int count);
    // The amounts of the current line's rows at positions from <= p < to (to -1: all).
    double SumAttachAmounts(int from = 0, int to = -1) const;
    // The pane column of an item: groups 0 to 14, 15 quantity, 16 unit price, 17 foreign
    // amount, 18 rate, 19 amount.
    int GetAttachColumn(int item) const;
    // The item of a pane column: -1 the summary, -2 none.
    int AttachItemOfColumn(int column) const;
    int AttachColumnCount() const { return GetAttachColumn(ItemAmount) + 1; }
    // The grid row of the main line of unit, account and direction; -1 when none.
    int FindLineRow(const QString& unit, const QString& account, int direction) const;
    // The attached rows, with their display texts, put in the order of their lines in the
    // grid (ReorderAttachedRows; by their codes within a line when flag is set); the pane
    // lays out again when it shows.
    void ReorderAttachedRows(int flag);
    // The compact format switched on or off (the base's refresh of the cells that depend on
    // it); the attached rows follow the lines, ordered by their codes while it is on.
    void ApplyCompactFormat(int on) override;
    // Generated lines (an entry template's) arriving in mode 1: the lines with auxiliary codes
    // become attached rows, once; a line whose unit, account and direction already have a
    // grid line only updates its amount. What is left in rows are the lines for new grid
    // rows. Other modes leave rows as they are.
    void TakeGeneratedLines(QList<CQords>& rows);
    // The line checks of mode 1 over the collected lines: each line with auxiliary groups
    // takes its amount from its attached rows, which are checked and handed back in details.
    // 0 with the message in the connection and the fault in AttachFault().
    int ValidateVoucherLines(QList<CQords>& lines, QList<CQords>& details);

    const QList<AttachedRow>& AttachedRows() const { return m_attached; }
    const CCwPrj& LineAccount() const { return m_lineAccount; }
    // Whether the current line's account carries auxiliary groups in mode 1: the pane shows a
    // table only then.
    bool LineHasAttachedTable() const;
    QString LineUnit() const { return m_lineUnit; }
    int LineDirection() const { return m_lineDirection; }
    // Every attached row of the current account still without a direction takes it.
    void SetLineDirection(int direction);
    // The amount direction command in mode 1: the rows of the line's account on the other
    // side turn with it.
    void TurnLineDirection(int direction);
    // The display texts of the codes again, after the full-names switch changed.
    void RefreshAttachTexts();
    int LineBits() const { return m_lineBits; }
    int ShowSummary() const { return m_showSummary; }
    void SetShowSummary(int on) { m_showSummary = on ? 1 : 0; }
    int PrintAttached() const { return m_printAttached; }
    void SetPrintAttached(int on) { m_printAttached = on ? 1 : 0; }
    // The last fault of the mode-1 checks: the grid row of the line, the position among its
    // attached rows and the item at fault.
    struct AttachFaultInfo {
        int line = -1;
        int position = -1;
        int item = ItemAmount;
    };
    AttachFaultInfo AttachFault() const { return m_attachFault; }

    // ---- Cash-flow and difference records (kind 0 cash flow, 1 differences) ----
    // Per kind: whether the voucher keeps such records (the differences only where budget
    // accounting is in use), their state (below 1 undetermined, 1 as generated, 2 adjusted by
    // hand) and the records the save hands to the ledger. Loading or starting a voucher resets
    // state and records.
    bool KeepsFlowRecords(int kind) const { return m_flowKept[kind & 1]; }
    void SetKeepsFlowRecords(int kind, bool on) { m_flowKept[kind & 1] = on; }
    int FlowState(int kind) const { return m_flowState[kind & 1]; }
    void SetFlowState(int kind, int state) { m_flowState[kind & 1] = state; }
    QList<CQords>& FlowRecords(int kind) { return m_flowRecords[kind & 1]; }
    // The editor of the records, which the cash-flow subsystem installs: a save whose lines
    // balance runs it for kind 0 and then 1 before the ledger's transaction (the lines carry
    // their account classes), and stops unless both runs accept. Without it the ledger builds
    // the records itself. Returns the editor replaced.
    using FlowSaveEditor = std::function<bool(CCwpzDoc& doc, int kind, const QList<CQords>& lines)>;
    static FlowSaveEditor SetFlowSaveEditor(FlowSaveEditor editor);

signals:
    // The voucher shown changed (loaded, stepped to, saved as new): the views lay out again.
    void voucherChanged();
    // A save is about to read the cells: a view hands over the cell still being edited.
    void aboutToSave();
    // The header's carry-forward flag was set by a command: the toolbar shows it.
    void carryForwardFlagChanged();

private:
    void readConditionOptions();
    QString keyOf(const CCwBill& h) const;

    CCwBill m_header;
    CCwBill m_second;
    QString m_makerName;
    QString m_reviewerName;
    QString m_voucherList;
    int m_listIndex = 0;
    bool m_several = false;
    int m_internalUnits = 0;
    int m_relatedUnits = 0;
    // The related unit last named, and its name.
    QString m_relatedCode;
    QString m_relatedName;
    bool m_parallel = false;
    int m_halfFilter = -1;
    int m_colour = kDefaultColour;
    int m_showSummary = 1;
    int m_printAttached = 1;
    QPoint m_errorCell;
    QList<CQoBlobItem> m_pictures;
    bool m_picturesChanged = false;

    // The message of a failed mode-1 check, the cursors on the line and its attached cell.
    void showAttachFault();
    // The attached rows and the current line of the pane.
    bool belongsToLine(const CCwBill& row) const;
    void fillAttachTexts(AttachedRow& row) const;
    AttachedRow newAttachRow() const;
    QList<AttachedRow> m_attached;
    QString m_lineUnit;
    CCwPrj m_lineAccount;
    int m_lineFound = 0;
    int m_lineDirection = 0;
    int m_lineRow = -1;
    int m_lineBits = 0;
    int m_lineModes[kQoAuxGroups] = {};
    AttachFaultInfo m_attachFault;

    // The records of both kinds, emptied with their state.
    void resetFlowRecords();
    // The installed editor's runs at save; false stops the save. handOver tells whether the
    // records go to the ledger as they are (else it builds them).
    bool runFlowEditors(const QList<CQords>& lines, bool& handOver);
    bool m_flowKept[2] = {true, true};
    int m_flowState[2] = {0, 0};
    QList<CQords> m_flowRecords[2];
};
