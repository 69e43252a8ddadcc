#pragma once

#include "ledger/CwDoc.h"
#include "ledger/CwView.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>

class CQoDocTemplate;

// The cashier's register of one cashier account over a period: one row per receipt or payment
// of the cashier book, with its reconciliation mark. In the external mode the bank's lines
// (mark 2) are shown and entered too; outside it they are neither shown nor touched. A posting
// replaces only the rows this register loaded, so another cashier's rows saved meanwhile stay.
class CCwJzDoc : public CCwDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 121;
    // Column kinds of the register beyond those of the accounting grid.
    enum { KindMonth = 71, KindDay = 72, KindVoucher = 73, KindBill = 74, KindAttachments = 75, KindMark = 80 };
    // Hidden cells of a row: the row's source (nonzero: made from a bill), its maker, its mark
    // as stored, the loaded row it shows, its bill number as stored, and "1" when the row is
    // locked.
    enum { HidSource = 4, HidMaker = 5, HidStoredMark = 6, HidLoaded = 22, HidStoredBill = 23, HidLocked = 24 };
    // The saved conditions, in this order.
    enum { CondFrom, CondTo, CondAccount, CondExternal, CondRange, CondSetting1, CondSetting2, kConditionCount };

    CCwJzDoc();

    // ---- Conditions ----
    // Takes the conditions the dialog checked: dates, account (empty: every cashier account),
    // its check result, the external mode and the range flag. The unit is the document's.
    void SetConditions(const QString& from, const QString& to, const QString& account, int accountFound,
                       bool external, bool range);
    QString FromDate() const { return m_from; }
    QString ToDate() const { return m_to; }
    QString AccountCode() const { return m_accountCode; }
    bool IsExternalMode() const { return m_external; }
    // The balances' sign: the account's direction, or the largest direction of the cashier
    // chart when no account is chosen.
    int BalanceDirection() const { return m_direction; }

    // ---- Rows ----
    // 0 for a row that may not be changed: a read-only book, a row made from a bill, another
    // operator's row, a row of a closed period.
    int IsRowEditable(int row);
    const QList<CQords>& LoadedRows() const { return m_loaded; }
    double OpeningAmount() const { return m_opening[0]; }
    double ClosingAmount() const { return m_closing[0]; }
    // The closing balance from the opening and the rows of the own book (marks empty, 1 or 3;
    // the bank's lines stay out), written into the head field 期末余额.
    void ComputeClosingBalance();
    // A row of the own book: its mark, as typed where the mark column is shown and as stored
    // elsewhere, is empty, 1 or 3. The closing balance and the totals count these rows alone,
    // so the two agree while the cashier edits and after the book is loaded again.
    bool IsOwnBookRow(const QStringList& row);
    // "期末：…" or "期初：…" with quantity and foreign amount where the account keeps them.
    QString BalanceText(const QString& label, const double values[3]) const;
    QString ClosingText() const { return BalanceText(QStringLiteral("期末："), m_closing); }
    // The cell that stopped the last save, as (column, row).
    QPoint ErrorCell() const { return m_errorCell; }

    // ---- Overrides ----
    void InitDefaults() override;
    void SaveConditions() override;
    int IsReadOnly() override;
    int AskConditions(int openMode) override;
    int ApplyConditions(QStringList conditions) override;
    void BeforeLoad() override;
    void QueryRows() override;
    void LoadRows(const QList<CQords>& records) override;
    int SaveData(int mode) override;
    void AfterLoad() override;
    // A mark cell shows its ticks ("√  ", "  √", "√√"); it keeps and is edited as its digit.
    QString GetCellText(int row, int column, const QString& area) override;
    // An auxiliary cell shows the code it holds: the book keeps no subject names beside it.
    int GetCompanionCell(int column) override;
    // The totals leave the bank's lines out, as the closing balance does.
    void AddRowToTotals(const QStringList& row, QList<double>& sums) override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    void DefineVariables() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    int IsColumnShownByDefault(const CQoFormList& form, int column) override;
    void DefineHeadNotes(CQoFormList& form) override;
    int GetFormNumber() override;
    int RecomputeFlags() override;
    int CheckRecord(CCwBill& record, int row, QPoint& errorCell) override;
    QString GetCellTip(int row, int column, const QString& area, int* flag) override;
    // The book's account with the codes of the auxiliary columns.
    QString GetRowAccountText(int row) override;

private:
    QString periodOfDate(const QString& date);
    void setClosingText(const QString& text);

    QString m_from;
    QString m_to;
    QString m_accountCode;
    bool m_external = false;
    bool m_range = false;
    int m_setting1 = 0;
    int m_setting2 = 0;
    bool m_leafUnit = false;
    int m_direction = 1;
    int m_layout = 0;
    double m_opening[3] = {0, 0, 0};
    double m_closing[3] = {0, 0, 0};
    QList<CQords> m_loaded;
    // The shown cells of each loaded row as the book showed them after loading, by load index.
    QList<QStringList> m_loadedCells;
    QHash<QString, CVrlMonth> m_calendars;
    QPoint m_errorCell{-1, -1};
};

// The register's grid: a locked row keeps only its voucher number and mark open, the mark
// column offers the three marks, changed cells show blue and locked ones grey.
class CCwJzView : public CCwView {
    Q_OBJECT
public:
    explicit CCwJzView(CCwJzDoc* doc, QWidget* parent = nullptr);
    CCwJzDoc* JzDoc() const;

    int IsCellEditable(int row, int column, const QString& area) override;
    QColor CellTextColour(const QoViewDC& dc, int row, int column, const QString& area) override;
    int GetValueList(int mode, int& result, QSize& size, int row, int column, const QString& area) override;
    void OnCellTextChanged(const QString& text, int row, int column, const QString& area) override;
    void ComputeTotals(QoViewDC& dc) override;
    void PrepareHeadNote(CQoFormHeadNote& field, QoViewDC& dc) override;

    // The three lines the mark column offers.
    static QStringList MarkChoices();

private:
    // An emptied rate cell of a foreign-currency row takes the rate in force on its date.
    void fillRate(int row, int column);
};

// The colour of a body cell in the cashier's books: blue once changed, grey when it may not be
// edited (except in print), else none (the area's colour applies).
QColor CashierBookCellColour(bool printing, bool editable, bool changed);

// The most letters a voucher class has, for the width of the voucher-number columns.
int LongestVoucherLetters(CQodbs* db);

CQoDocTemplate* MakeRegisterBookTemplate();
