#pragma once

#include "accounts/CCwPrj.h"
#include "codetables/CVrlMonth.h"
#include "documents/QoDoc.h"
#include "ledger/CCwBill.h"

#include <QList>
#include <QPoint>
#include <QString>

class CQoQuestion;

// The table document of every accounting grid: rows built from ledger lines and turned back
// into them. Each body row holds its shown cells and then hidden cells that keep what the row
// knows of its account; in horizontal double entry (mode 2) a row carries a financial line in
// one half and a budget line in the other, each half with its own hidden cells.
class CCwDoc : public CQoDoc {
    Q_OBJECT
public:
    // Column kinds (the template column's identifier); the second half adds 60.
    enum {
        KindSummary = 1,
        KindAccount = 2,
        KindName = 3,
        KindUnit = 4,
        KindQuantity = 10,
        KindForeign = 11,
        KindPrice = 14,
        KindRate = 15,
        KindDebit = 20,
        KindCredit = 22,
        KindAuxiliary = 40,
        HalfOffset = 60,
    };
    // Hidden cells of a half, counted from the half's first hidden cell.
    enum {
        HidName = 0,
        HidFlags = 1,
        HidQuantity = 2,
        HidForeign = 3,
        HidCategory = 4,
        HidMainSummary = 5,
        HidBudget = 6,
        HidDirection = 7,
        HidUnitName = 8,
    };

    CCwDoc();

    // ---- What subclasses answer ----
    virtual CCwBill* GetHeaderRecord() { return nullptr; }
    virtual CCwBill* GetSecondHeaderRecord() { return nullptr; }
    virtual QString GetReviewerCode() { return QString(); }
    // A hook at the end of every validated row; 0 refuses the record.
    virtual int CheckRecord(CCwBill& record, int row, QPoint& errorCell) { return 1; }
    virtual bool IsVoucherDocument() const { return false; }
    // The header fields checked into the header record; documents without a header pass.
    virtual int CheckHeader() { return 1; }
    // The account text of a row of a grid without an account column: the document's account;
    // a book that shows the auxiliary codes in columns of their own adds them.
    virtual QString GetRowAccountText(int row) { return m_account.GetCode(); }
    // The year ("yyyy") of the row's business period: the checked header's month in a document
    // with a header record (the voucher), else the period the row's date falls in.
    virtual QString GetRowPeriodText(int row);

    // ---- Rows and ledger lines ----
    // Fills one half of the row from the line (half -1: the account decides in mode 2); the
    // half used.
    virtual int OnAccountEntered(int half, QStringList& row, QString& marks, const CCwBill& record);
    virtual void LoadRows(const QList<CQords>& records);
    // One record per row and half, unchecked (the rows to be rebuilt).
    virtual void RowsToRecords(QList<CQords>& records);
    // The checked records of every row; 0 at the first fault with the message in the
    // connection's error text (empty when a question was raised or answered No) and the cell
    // at fault as (column, row). The sign questions are left in the question.
    virtual int RowToRecords(QList<CQords>& records, QPoint& errorCell, CQoQuestion& question);
    int ValidateLedgerRow(int half, QList<CQords>& records, QPoint& errorCell, CQoQuestion& question);
    void CollectHalfRecords(int half, QList<CQords>& records);
    // Pairs rows of the two halves into single rows.
    void MergeDoubleEntryRows(QList<int>& halves);
    // The column flags from the rows; 1 when they changed.
    virtual int RecomputeFlags();

    // ---- Columns and cells ----
    void DefineHalfColumns(CQoFormList& form, int half);
    int IsSecondHalfColumn(int column) const;
    // The kind of a shown column; -1 for none.
    int KindOf(int column) const;
    // The shown position of the kind in the half; -1 when not shown.
    int ColumnOf(int kind, int half) const { return ShownColumnIndex(kind + HalfOffset * half); }
    int HiddenIndex(int half, int k) const { return m_shownCount + half * (m_extraCells / 2) + k; }
    QString Hidden(int row, int half, int k) const;
    void SetHidden(int row, int half, int k, const QString& text);
    QString Cell(int row, int kind, int half) const;
    int HalfHasAmounts(int half, int row) const;
    int GetModeBits() const;
    // The unit of the row (its unit cell, else the document's); adopt makes it the document's.
    QString GetCellValue(int row, int column, bool adopt);
    QString GetRowDateText(int row) const;
    int IsMultiMonth() const;
    int IsMultiDay() const;
    // Moves one header field between its text and the header record.
    void GetHeaderField(const QString& field, QString& text, CCwBill& record, bool toText);

    // ---- Overrides ----
    void InitDefaults() override;
    int GetFormNumber() override;
    void DefineColumns(CQoFormList& form) override;
    int IsColumnShownByDefault(const CQoFormList& form, int column) override;
    int GetCompanionCell(int column) override;
    QString GetCellText(int row, int column, const QString& area) override;
    QString GetCellTip(int row, int column, const QString& area, int* flag) override;
    void OnHeadFootCell(int fieldIndex, QString* text, int flag) override;

    // ---- State ----
    int DocKind() const { return m_docKind; }
    void SetDocKind(int kind) { m_docKind = kind; }
    int EntryMode() const { return m_entryMode; }
    void SetEntryMode(int mode) { m_entryMode = mode; }
    int Flags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }
    int FullNames() const { return m_fullNames; }
    void SetFullNames(int on) { m_fullNames = on; }
    int ShowMainCode() const { return m_showMainCode; }
    void SetShowMainCode(int on) { m_showMainCode = on; }
    int GroupCount() const { return m_groupCount; }
    QString RootUnit() const { return m_rootUnit; }
    CCwPrj& Account() { return m_account; }
    int AccountFound() const { return m_accountFound; }
    void SetAccountFound(int on) { m_accountFound = on; }
    int HiddenCount() const { return m_extraCells; }
    CVrlMonth& Months() { return m_months; }
    void SetPeriod(const QString& begin, const QString& end)
    {
        m_periodBegin = begin;
        m_periodEnd = end;
    }
    // The layout parameter of double entry: 0 financial half left, 1 budget half left.
    int LayoutParameter() const;

protected:
    int m_docKind = 0;
    int m_entryMode = 0;
    int m_flags = 0;
    int m_fullNames = 0;
    int m_showMainCode = 0;
    int m_groupCount = 0;
    int m_hiddenCells = 18;
    QString m_rootUnit;
    CCwPrj m_account;
    int m_accountFound = 0;
    CVrlMonth m_months;
    QString m_periodBegin;
    QString m_periodEnd;
};
