#pragma once

#include "accounts/CCwPrj.h"
#include "documents/QoDoc.h"
#include "ledger/CCwBill.h"
#include "views/ForthView.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>

class CQoDocTemplate;

// The multi-column book of the cashier book: its template's amount columns each stand for one
// code (an account, a unit or an auxiliary subject, by the letters before the code) or for a
// list of codes whose sum the column shows, and one grid row spreads one entry over them. It
// owns only the rows entered by hand and reconciled on both sides (DZ 3, LY 0); the register's
// other rows are neither shown nor touched.
class CXmMultDoc : public CQoDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 123;
    // Column identifiers (nType % 100).
    enum {
        IdAmount = 0,
        IdYear = 1,
        IdMonth = 2,
        IdDay = 3,
        IdVoucher = 4,
        IdBill = 5,
        IdSummary = 6,
        IdUnitCode = 18,
        IdAccountCode = 19,
        IdAuxCode = 20,
        IdUnitName = 48,
        IdAccountName = 49,
        IdAuxName = 50,
    };
    // Dimensions of a column and of the book.
    enum { DimNone = -3, DimUnits = -2, DimAccounts = -1 };
    // Value kinds of an amount column.
    enum { ValueAmount, ValueQuantity, ValuePrice, ValueForeign, ValueRate };
    // Hidden cells of a row: the maker, the direction sign, the lock flag and the indexes of
    // the loaded ledger rows it shows.
    enum { HidMaker = 0, HidSign = 1, HidLocked = 2, HidLoaded = 3, kHiddenCells = 4 };
    // The stored conditions: the template's account, then the year, month and day chosen; the
    // three after them are kept empty, as earlier versions stored them.
    enum { CondAccount, CondYear, CondMonth, CondDay, kConditionCount = 7 };

    CXmMultDoc();

    // ---- Column definitions ----
    // Rebuilds the per-column tables from the template's columns: dimensions, value kinds,
    // codes and their checks, directions, locks and the fixed values. 1 valid; 0 with the
    // errors in DefinitionErrors(); negative when a code check failed in the database.
    int CompileColumns();
    int Validity() const { return m_validity; }
    QString DefinitionErrors() const { return m_errors; }
    int BookDimension() const { return m_bookDimension; }
    const CCwBill& FixedValues() const { return m_fixed; }
    QString FixedYear() const { return m_fixedYear; }
    QString FixedMonth() const { return m_fixedMonth; }
    QString FixedDay() const { return m_fixedDay; }
    const CCwPrj& BookAccount() const { return m_bookAccount; }
    // The unit and account the template's columns fix, before any choice of the dialog.
    QString TemplateUnit() const { return m_templateUnit; }
    QString TemplateAccount() const { return m_templateAccount; }
    // The account type of the module's chart.
    int AccountType() const { return qMax(1, m_module); }
    // The choice of the condition dialog against the template: a fixed date part must be the
    // one chosen, the unit and the account must lie within the fixed ones (and be leaves where
    // the template has no code column for them), and the operator must hold the unit. On
    // success the choice becomes the book's fixed values; 0 with the reason in the connection
    // and the control to correct in control.
    int CheckConditions(const QString& unit, const QString& account, const QString& year, const QString& month,
                        const QString& day, int* control);
    // By template column.
    int DimensionOf(int column) const { return m_dimension.value(column, DimNone); }
    int ValueKindOf(int column) const { return m_valueKind.value(column); }
    QString CodesOf(int column) const { return m_codes.value(column); }
    int CheckOf(int column) const { return m_check.value(column); }
    int DirectionOf(int column) const { return m_direction.value(column, 1); }
    int IsLocked(int column) const { return m_lock.value(column, 1); }

    // ---- Rows ----
    // A typed code of the template column: checked within the row's unit, its name shown, its
    // cell marked unless it is a leaf within the fixed code; an account gives the row its sign.
    void OnCodeEdited(int row, int column);
    // Recomputes the row's sum columns, unit prices and rates from its editable amount columns.
    void RecomputeRow(int row);
    // The row's date from the shown year, month and day cells or the fixed ones; empty with
    // the reason in the connection and the column in errorColumn.
    QString GetRowDate(int row, int* errorColumn = nullptr);
    int IsRowEditable(int row);
    // The where text of the rows this book owns under its fixed values.
    QString BuildRowCondition() const;
    // The ledger rows of the grid, a row left as loaded as its rows were read; 0 at the first fault with the reason in the connection and
    // the cell in errorCell (column, row).
    int RowsToLedgerRows(QList<CQords>& out, QPoint& errorCell);
    const QList<CQords>& LoadedRows() const { return m_loaded; }
    QPoint ErrorCell() const { return m_errorCell; }
    // The shown column of the template column, -1.
    int ShownOf(int templateColumn) const;

    // ---- Conditions ----
    // Whether the conditions must be asked: some date part is not fixed by the template.
    bool NeedsConditionDialog() const;
    // The condition dialog for the parts not fixed; 1 accepted. The chosen parts become fixed.
    virtual int AskBookConditions();
    // The chosen year, month and day where the template fixes none.
    void SetChosenDate(const QString& year, const QString& month, const QString& day);

    // ---- Overrides ----
    void InitDefaults() override;
    void SaveConditions() override;
    // Loads the template; valid definitions go on to the conditions, invalid ones are shown
    // and the properties sheet opens for correcting them.
    int LoadData() override;
    // The properties sheet's OK compiles the edited columns and shows what is wrong with them.
    int AcceptTemplateChange(int one, int changeCode, int itemIndex, const CQoFormList& changed,
                             const CQoFormList& old) override;
    int IsReadOnly() override;
    int ApplyShownColumns(CQoFormList& form) override;
    void QueryRows() override;
    int SaveData(int mode) override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void DefineHeadNotes(CQoFormList& form) override;
    int IsColumnShownByDefault(const CQoFormList& form, int column) override;
    void DefineVariables() override;
    // A row adds its amounts times its direction sign; the totals' sum columns follow from
    // their editable columns.
    void AddRowToTotals(const QStringList& row, QList<double>& sums) override;
    void BuildTotalsRow(int first, int end, QStringList& totalsRow) override;

private:
    // The ledger row carries exactly the auxiliary groups of its account (accounts and groups
    // are read once per save); false with the reason in the connection.
    bool checkAuxiliaryCodes(const CCwBill& row, QHash<QString, CCwPrj>& accounts, QMap<int, CQoPrj>& groups);
    void recomputeCells(QStringList& cells);
    void applyDocumentUnit();
    void addError(const QString& line);
    int compileFixedValue(const CQoFormFormula& f);

    int m_validity = 1;
    QString m_errors;
    QString m_templateUnit;
    QString m_templateAccount;
    QString m_fixedYear;
    QString m_fixedMonth;
    QString m_fixedDay;
    CCwBill m_fixed;
    QList<int> m_dimension;
    QList<int> m_valueKind;
    QStringList m_codes;
    QList<int> m_check;
    QList<int> m_direction;
    QList<int> m_lock;
    int m_bookDimension = DimNone;
    CCwPrj m_bookAccount;
    bool m_bookAccountFound = false;
    QList<CQords> m_loaded;
    QPoint m_errorCell{-1, -1};
    QString m_chosen[3];
};

// The multi-column book's grid: locked columns and rows stay closed, the voucher number is
// always open, and an edited amount keeps the row's sums, prices and rates in step.
class CXmMultView : public CForthView {
    Q_OBJECT
public:
    explicit CXmMultView(CXmMultDoc* doc, QWidget* parent = nullptr);
    CXmMultDoc* MultDoc() const;

    int IsCellEditable(int row, int column, const QString& area) override;
    QColor CellTextColour(const QoViewDC& dc, int row, int column, const QString& area) override;
    void CommitCellText(int row, int column, const QString& area, const QString& text) override;
    // Quantity × unit price, amount / quantity and the like among the columns of one code.
    void OnAmountEdited(int row, int column);
};

CQoDocTemplate* MakeMultiColumnBookTemplate();
