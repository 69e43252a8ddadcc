#pragma once

#include "foundation/records/CBlob.h"
#include "ledger/CwDoc.h"

#include <QList>
#include <QString>
#include <QStringList>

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
    void SetArchivePdf(CQoPdfDoc* pdf) { m_archivePdf = pdf; }

    // ---- What the view and the dialog read ----
    CCwBill& Header() { return m_header; }
    CCwBill& SecondHeader() { return m_second; }
    QString MakerName() const { return m_makerName; }
    QString ReviewerName() const { return m_reviewerName; }
    bool IsParallel() const { return m_parallel; }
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
    bool m_parallel = false;
    int m_halfFilter = -1;
    int m_colour = kDefaultColour;
    int m_showSummary = 1;
    int m_printAttached = 1;
    QPoint m_errorCell;
    QList<CQoBlobItem> m_pictures;
    bool m_picturesChanged = false;
    CQoPdfDoc* m_archivePdf = nullptr;
};
