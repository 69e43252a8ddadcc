/*
 * Turns the template's column definitions into a cashier's grid in which one ledger field, the
 * unit, the account or an auxiliary group, is spread over amount columns. CompileColumns comes
 * first and fills lists indexed by template column, while row cells are indexed by shown position,
 * with ShownOf translating between the two. The condition check then narrows m_fixed to the chosen
 * unit, account and date, and QueryRows folds matching ledger rows into grid rows. Edits in the
 * view go back to the document to recompute the row, and SaveData compiles again, splits the grid
 * into ledger rows and reloads. m_fixed, m_codes, m_check and m_direction are shared by these
 * steps.
 */
#include "cashier/XmMultDoc.h"

#include "accounts/CQoPrj.h"
#include "cashier/CwJzDoc.h"
#include "cashier/MultiColumnSave.h"
#include "cashier/XmMultDlg.h"
#include "codetables/CQodw.h"
#include "views/ViewDialogs.h"
#include "codetables/CQodw.h"
#include "codetables/CVrlMonth.h"
#include "codetables/PeriodChecks.h"
#include "codetables/QosetServices.h"
#include "controls/lists/DataFileHooks.h"
#include "documents/ConditionFields.h"
#include "documents/DocTemplate.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/WildcardPatterns.h"
#include "shell/ModuleIds.h"
#include "ledger/LedgerSelection.h"
#include "views/FormAreas.h"
#include "views/FormView.h"
#include "views/PublicSheet.h"

#include <QApplication>

#include <cmath>

namespace {

// The book's remembered query as its condition list stores it: the template's account, then
// the year, month and day chosen.
struct MultiColumnConditions {
    // SaveConditions fills this struct by position, so the order of the members matters as well as
    // their names.
    QString account;
    QString year;
    QString month;
    QString day;
};

using MC = MultiColumnConditions;
// InitDefaults reads through this table and SaveConditions writes through it, so a remembered
// value returns to the member it came from.
const QoConditionField<MC> kMultiColumnFields[] = {
    {CXmMultDoc::CondAccount, &MC::account},
    {CXmMultDoc::CondYear, &MC::year},
    {CXmMultDoc::CondMonth, &MC::month},
    {CXmMultDoc::CondDay, &MC::day},
};

// Decides the whole book's read-only state through IsReadOnly, which checks this right in the
// cashier module.
constexpr int kMultRight = 12;
// A divisor this small counts as zero, so no price or rate is worked out from it, and a computed
// result this small is shown as a blank cell.
constexpr double kMultTiny = 1e-7;

// The trailing run of digits, ";" and wildcards of a definition value: the code list (a sum
// column's items are prefix patterns).
QString trailingCodes(const QString& value, QString* letters = nullptr)
{
    const QString v = value.trimmed();
    // The scan runs backwards and stops at the first character that cannot belong to a code list.
    // "AS1001;1002%" gives the letters "AS" and the codes "1001;1002%", while "10A01" gives "10A"
    // and "01".
    qsizetype i = v.size();
    while (i > 0 && (v.at(i - 1).isDigit() || QStringLiteral(";%_").contains(v.at(i - 1))))
        --i;
    if (letters)
        *letters = v.left(i).toUpper();
    return v.mid(i);
}

// Blank text and text that is not a number count as 0, so sums can run over unfilled cells without
// a test of their own.
double multNumberOf(const QString& text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && IsNumberText(t, -1, -1) ? StrToDouble(t) : 0.0;
}

// The ids run on from the unit through the account to the auxiliary groups. Callers rely on that
// run when they take id minus IdAuxCode as the dimension.
bool isCodeColumn(int id)
{
    return id >= CXmMultDoc::IdUnitCode && id <= CXmMultDoc::IdAuxCode + kQoAuxGroups - 1;
}

// The ledger field of a dimension: HDO, KNO or K0 to K14.
int fieldOfDimension(int dimension)
{
    if (dimension == CXmMultDoc::DimUnits)
        return CCwBill::ColUnit;
    if (dimension == CXmMultDoc::DimAccounts)
        return CCwBill::ColAccount;
    // An auxiliary dimension is the group's own index from 0, so it is simply an offset from the
    // first auxiliary field. Units and accounts must be dealt with before this line.
    return CCwBill::ColAux0 + dimension;
}

// The code check of a dimension within the unit: -1 failure, 0 missing, 1 leaf, 2 with
// sub-codes, 3 not granted. record receives the code's row.
int checkCode(CQodbs* db, int module, int dimension, const QString& unit, const QString& code, CCwPrj& record)
{
    // Units are looked up through a different class, so the code and name are copied into record
    // and callers can read them the same way for any dimension. The direction is not copied;
    // callers read it for accounts alone.
    if (dimension == CXmMultDoc::DimUnits) {
        CQodw found;
        const int answer = found.CheckCode(db, 0, QString(), code);
        record.SetCode(found.GetCode());
        record.SetName(found.GetName());
        return answer;
    }
    // Accounts are checked under the module's type, auxiliary codes under a type offset by the
    // group index.
    const int type = dimension == CXmMultDoc::DimAccounts ? module : QoAccountSubjects + dimension;
    return record.CheckCode(db, type, unit, code);
}

} // namespace

CXmMultDoc::CXmMultDoc() = default;

// Messages pile up so that the user sees several definition errors at once. The validity drops
// from 1 to 0 here, but a database failure already marked -1 is kept.
void CXmMultDoc::addError(const QString& line)
{
    m_errors += line;
    if (m_validity > 0)
        m_validity = 0;
}

// ----------------------------------------------------------------------------- definitions

int CXmMultDoc::compileFixedValue(const CQoFormFormula& f)
{
    // A blank value fixes nothing and is not an error: that part is then typed in its column or
    // asked for. The caller ignores the result, because a refusal has already lowered m_validity
    // through addError.
    const int id = f.Identifier();
    const QString value = f.GetFormulaNoComment().trimmed();
    if (value.isEmpty())
        return 1;
    const QString refused = QStringLiteral("\n%1：指定的值“%2”不正确").arg(f.GetName(), value);
    // Accepts one or two characters within 1 to last and stores them padded, so "5" becomes "05"
    // and compares equal to a padded cell later. "007" is refused for its length. The day is
    // tested against 31 here without regard to the month; CheckDate judges the whole date at save.
    const auto twoDigits = [&](QString& out, int last) {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || value.size() > 2 || n < 1 || n > last) {
            addError(refused);
            return 0;
        }
        out = ZeroPadText(value, 2);
        return 1;
    };
    switch (id) {
    case IdYear: {
        bool ok = false;
        // The year is an offset from the current year, not a year number: in 2025, "-1" gives 2024
        // and "0" gives 2025.
        const int offset = value.toInt(&ok);
        const int year = GetCurrentYear() + offset;
        if (!ok || year < 1000 || year > 9999) {
            addError(refused);
            return 0;
        }
        const QString text = QString::number(year);
        // The limits are tested on the accounting periods of 1 January and 31 December, which may
        // belong to another accounting year than the calendar one. The first may not lie beyond
        // next year, nor the last before the start year; an empty last period skips the lower
        // limit.
        const QString first = CVrlMonth(m_db, QoModuleCashier, text).GetPeriodOfDate(text + QStringLiteral("0101"));
        const QString last = CVrlMonth(m_db, QoModuleCashier, text).GetPeriodOfDate(text + QStringLiteral("1231"));
        if (first.left(4).toInt() > GetCurrentYear() + 1 || (!last.isEmpty() && last.left(4).toInt() < GetStartYear())) {
            addError(refused);
            return 0;
        }
        m_fixedYear = text;
        return 1;
    }
    case IdMonth: return twoDigits(m_fixedMonth, 12);
    case IdDay: return twoDigits(m_fixedDay, 31);
    // Voucher, bill and summary are stored as they stand. RowsToLedgerRows starts each new ledger
    // row from m_fixed, so these texts hold wherever the row's own cell is hidden or blank.
    case IdVoucher: m_fixed.GetStr(CCwBill::ColNumber) = value; return 1;
    case IdBill: m_fixed.GetStr(CCwBill::ColDocument) = value; return 1;
    case IdSummary: m_fixed.GetStr(CCwBill::ColSummary) = value; return 1;
    default: return 1;
    }
}

// Works in passes, since later ones need the whole result of earlier ones: sort columns by
// dimension and kind, find duplicates, check codes in the database, then set locks and fixed
// values. Returns 1 for a usable definition, 0 when errors were gathered and -1 on a database
// failure. It resets m_fixed and the fixed date parts, so choices made earlier must be put back
// afterwards.
int CXmMultDoc::CompileColumns()
{
    const QList<CQoFormFormula>& columns = m_template.columns;
    const int n = int(columns.size());
    m_validity = 1;
    m_errors.clear();
    m_fixedYear.clear();
    m_fixedMonth.clear();
    m_fixedDay.clear();
    m_fixed = CCwBill();
    // BuildRowCondition filters on this same mark and RowsToLedgerRows sets it on new rows. If one
    // of these places changed alone, the book would no longer find the rows it wrote.
    m_fixed.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
    m_dimension = QList<int>(n, DimNone);
    m_valueKind = QList<int>(n, ValueAmount);
    m_codes = QStringList(n, QString());
    m_check = QList<int>(n, 0);
    m_direction = QList<int>(n, 1);
    m_lock = QList<int>(n, 1);
    m_bookDimension = DimNone;
    m_bookAccount = CCwPrj();
    m_bookAccountFound = false;

    // Code checks fail here as a matter of course, so their messages are kept off the screen and
    // gathered in m_errors instead.
    CQoShowErrors quiet(m_db, false);
    // Without units the unit column's value means nothing.
    const bool hasUnits = m_db->CountRecords(CQodw().GetTableName(0), QString(), QString()) > 0;
    for (int k = 0; k < n; ++k) {
        const CQoFormFormula& f = columns.at(k);
        if (f.Type() == 0)
            continue;
        const int id = f.Identifier();
        QString letters;
        const QString codes = trailingCodes(f.GetFormulaNoComment(), &letters);
        if (isCodeColumn(id)) {
            const int dimension = id - IdAuxCode;
            if (dimension == DimUnits && !hasUnits)
                continue;
            m_dimension[k] = dimension;
            m_codes[k] = codes;
            // The code becomes part of the fixed values, which both narrow the query and fill the
            // saved rows.
            m_fixed.GetStr(fieldOfDimension(dimension)) = codes;
        } else if (f.Type() == 100) {
            int dimension = DimAccounts;
            if (letters.contains(u'Z'))
                dimension = DimUnits;
            // Without letters the column means accounts; Z means units, and A to O name groups 0
            // to 14. The largest of several group letters wins, also over Z. "BS101" is therefore
            // the quantity of code 101 in group 1.
            for (const QChar c : letters) {
                if (c >= u'A' && c <= u'O')
                    dimension = qMax(dimension, int(c.unicode() - u'A'));
            }
            int kind = ValueAmount;
            // S, T, W and X lie outside A to O, so a kind letter cannot be mistaken for a group.
            // The tests run in this order, and S wins if several are given.
            if (letters.contains(u'S'))
                kind = ValueQuantity;
            else if (letters.contains(u'T'))
                kind = ValuePrice;
            else if (letters.contains(u'W'))
                kind = ValueForeign;
            else if (letters.contains(u'X'))
                kind = ValueRate;
            m_dimension[k] = dimension;
            m_valueKind[k] = kind;
            m_codes[k] = codes;
            // The first amount column sets the book's dimension and the others must agree, because
            // a ledger row takes its amount column's code in one single field.
            if (m_bookDimension == DimNone)
                m_bookDimension = dimension;
            else if (m_bookDimension != dimension)
                addError(QStringLiteral("\n金额栏的类型不统一"));
        }
    }
    for (int k = 0; k < n; ++k) {
        if (columns.at(k).Type() != 100)
            continue;
        // The same codes may appear again under another kind, such as an amount and a quantity for
        // one account. The same kind twice would give two cells for one ledger figure.
        for (int j = k + 1; j < n; ++j) {
            if (columns.at(j).Type() == 100 && m_valueKind[j] == m_valueKind[k] && m_codes[j] == m_codes[k])
                addError(QStringLiteral("\n") + columns.at(j).GetName() + QStringLiteral("栏重复"));
        }
    }
    // Copied before the loop, because the loop clears the unit in m_fixed when units are the
    // book's own dimension.
    const QString unit = m_fixed.GetStr(CCwBill::ColUnit);
    for (int k = 0; k < n; ++k) {
        const CQoFormFormula& f = columns.at(k);
        const int dimension = m_dimension[k];
        if (dimension == DimNone || m_codes[k].isEmpty())
            continue;
        const bool codeColumn = isCodeColumn(f.Identifier());
        if (codeColumn && dimension == m_bookDimension) {
            // The book's own dimension is spread over the amount columns.
            m_codes[k].clear();
            m_fixed.GetStr(fieldOfDimension(dimension)).clear();
            continue;
        }
        CCwPrj record;
        // Cleared so that GetLastError below speaks of this column's check and not of an earlier
        // one.
        m_db->SetErrorText(QString());
        const int answer = checkCode(m_db, qMax(1, m_module), dimension, unit, m_codes[k], record);
        // A database failure ends the compile at once and replaces the messages gathered so far,
        // since the remaining checks could not be relied on.
        if (answer < 0) {
            m_errors = m_db->GetLastError();
            m_validity = -1;
            return m_validity;
        }
        m_check[k] = answer;
        // A missing code is an error in a code column alone. In an amount column the text may be a
        // pattern or a list for a sum, so it merely leaves that column computed and locked.
        if (codeColumn && answer == 0)
            addError(QStringLiteral("\n%1（%2栏）指定的科目%3").arg(f.GetName()).arg(k + 1).arg(m_db->GetLastError()));
        // Reduced to 1 or -1 so that it can be used as a plain factor. Columns of other dimensions
        // keep the default of 1.
        if (dimension == DimAccounts && answer >= 1)
            m_direction[k] = record.GetLong(CQoPrj::ColDirection) < 0 ? -1 : 1;
        // One grid row supplies a single set of auxiliary codes to the ledger rows of all its
        // amount columns. Leaf accounts with different auxiliary groups could not share that row.
        if (!codeColumn && dimension == DimAccounts && answer == 1) {
            if (!m_bookAccountFound) {
                m_bookAccount = record;
                m_bookAccountFound = true;
            } else if (!m_bookAccount.SameAuxiliaryModes(record)) {
                addError(QStringLiteral("\n金额栏的辅助核算模式不统一"));
            }
        }
    }
    // With no leaf account among the amount columns, the groups in use are taken from the shown
    // auxiliary code columns plus the book's own group. BuildRowCondition needs these modes to
    // know which keys must be filled and which empty.
    if (!m_bookAccountFound) {
        for (int k = 0; k < n; ++k) {
            const int id = columns.at(k).Identifier();
            if (columns.at(k).IsShown() && id >= IdAuxCode && id < IdAuxCode + kQoAuxGroups)
                m_bookAccount.SetAuxiliaryMode(id - IdAuxCode, 1);
        }
        if (m_bookDimension >= 0)
            m_bookAccount.SetAuxiliaryMode(m_bookDimension, 1);
    }
    bool editable = false;
    for (int k = 0; k < n; ++k) {
        const CQoFormFormula& f = columns.at(k);
        const int id = f.Identifier();
        if (f.Type() == 100) {
            // An amount column takes input only when its code is a leaf. Parents, patterns and
            // lists are sums that recomputeCells fills.
            m_lock[k] = m_check[k] == 1 ? 0 : 1;
            editable = editable || m_check[k] == 1;
        } else if ((id >= 1 && id <= 9) || isCodeColumn(id)) {
            m_lock[k] = 0;
        }
        if (id >= IdYear && id <= IdSummary && f.Type() != 0)
            compileFixedValue(f);
    }
    // Saving writes ledger rows for leaf amount columns alone, so without one the book could
    // record nothing.
    if (!editable)
        addError(QStringLiteral("\n没有可编辑的金额栏，即是说金额栏中没有栏指定了末级科目"));
    // With a complete fixed date the period can be settled once here; otherwise the date is put
    // together row by row in GetRowDate.
    if (!m_fixedYear.isEmpty() && !m_fixedMonth.isEmpty() && !m_fixedDay.isEmpty()) {
        const QString date = m_fixedYear + m_fixedMonth + m_fixedDay;
        m_fixed.GetStr(CCwBill::ColDate) = date;
        m_fixed.GetStr(CCwBill::ColMonth) = CVrlMonth(m_db, QoModuleCashier, m_fixedYear).GetPeriodOfDate(date);
    }
    // CheckConditions later overwrites both fields in m_fixed with the user's choice. These copies
    // keep the template's own limits, so that another choice is still tested against them.
    m_templateUnit = m_fixed.GetStr(CCwBill::ColUnit);
    m_templateAccount = m_fixed.GetStr(CCwBill::ColAccount);
    return m_validity;
}

// Tests the chosen values against the template and the database, and stores them only after the
// last possible refusal. A refused choice therefore leaves m_fixed and the date parts unchanged,
// and the dialog can simply ask again.
int CXmMultDoc::CheckConditions(const QString& unit, const QString& account, const QString& year,
                                const QString& month, const QString& day, int* control)
{
    const auto refuse = [&](int id, const QString& text) {
        // An empty text leaves in place the message that the failing check set. The id tells the
        // dialog which of its controls to go to.
        if (!text.isEmpty())
            m_db->SetErrorText(text);
        if (control)
            *control = id;
        return 0;
    };
    const QString fixed[3] = {m_fixedYear, m_fixedMonth, m_fixedDay};
    // Padding comes before the comparison, so a chosen month "3" agrees with a fixed "03".
    const QString chosen[3] = {year, month.isEmpty() ? QString() : ZeroPadText(month, 2),
                               day.isEmpty() ? QString() : ZeroPadText(day, 2)};
    const QString words[3] = {QStringLiteral("年度应为“%1”"), QStringLiteral("月份应为“%1”"), QStringLiteral("日期应为“%1”")};
    for (int i = 0; i < 3; ++i) {
        // The ids 2004, 2005 and 2006 are the dialog's year, month and day controls, so the loop
        // index picks the control directly.
        if (!fixed[i].isEmpty() && !chosen[i].isEmpty() && chosen[i] != fixed[i])
            return refuse(2004 + i, words[i].arg(fixed[i]));
    }
    CQoShowErrors quiet(m_db, false);
    // A leaf unit in the template leaves nothing to choose. Otherwise the chosen unit must extend
    // it: "01" admits "0102" but not "02", and an empty template unit admits any.
    if (m_bookDimension != DimUnits && !CheckLeafUnit(m_templateUnit, m_db)) {
        if (!unit.startsWith(m_templateUnit))
            return refuse(2001, QStringLiteral("所选核算单位“%1”不是文档属性中指定单位“%2”的子单位").arg(unit, m_templateUnit));
        // A unit with sub-units will do when the unit code column is shown, since the rows can
        // then name their own unit. Without that column the unit chosen here must be a leaf.
        if (ShownColumnIndex(IdUnitCode) < 0 && !CheckLeafUnit(unit, m_db))
            return refuse(2001, QString());
    }
    if (!CheckUnitAccess(unit, false))
        return refuse(2001, QString());
    if (m_bookDimension != DimAccounts) {
        CQoPrj check;
        // When the template's account is a leaf within the chosen unit, the account argument is
        // not looked at and m_fixed keeps the template's code.
        if (!m_templateAccount.isEmpty() && check.CheckCode(m_db, AccountType(), unit, m_templateAccount) == 1) {
            // A leaf fixed by the template stays.
        } else {
            if (!account.startsWith(m_templateAccount))
                return refuse(1146, QStringLiteral("科目“%1”不是文档属性中指定科目“%2”的子科目").arg(account, m_templateAccount));
            if (!account.isEmpty()) {
                const int answer = check.CheckCode(m_db, AccountType(), unit, account);
                // An account with sub-accounts (answer 2) passes only if the account code column
                // is shown, where the rows can name the leaf. An empty account skips this check
                // altogether.
                if (answer <= 0 || (answer != 1 && ShownColumnIndex(IdAccountCode) < 0))
                    return refuse(1146, answer == 2 ? QStringLiteral("科目“%1”不是末级科目").arg(account) : QString());
            }
            m_fixed.GetStr(CCwBill::ColAccount) = account;
        }
    }
    m_fixed.GetStr(CCwBill::ColUnit) = unit;
    SetChosenDate(year, month, day);
    return 1;
}

// ----------------------------------------------------------------------------- rows

int CXmMultDoc::ShownOf(int column) const
{
    // The reverse of m_columnMap. A template column that is not on the sheet gives -1, which
    // callers must test before they use it as a cell index.
    for (int p = 0; p < m_shownCount && p < m_columnMap.size(); ++p) {
        if (m_columnMap.at(p) == column)
            return p;
    }
    return -1;
}

void CXmMultDoc::RecomputeRow(int row)
{
    if (row >= 0 && row < m_rows.size())
        recomputeCells(m_rows[row]);
}

void CXmMultDoc::AddRowToTotals(const QStringList& row, QList<double>& sums)
{
    // A row whose account has the opposite direction is subtracted. Rows of 100 and 30, the second
    // with sign -1, total 70.
    const double sign = StrToInt(row.value(m_shownCount + HidSign)) < 0 ? -1.0 : 1.0;
    for (int p = 0; p < m_shownCount && p < sums.size(); ++p) {
        const int m = m_columnMap[p];
        // Rounding to six places after each addition keeps small binary errors from building up
        // over a long book.
        if ((IsNumberColumn(p) || ColumnKind(m) != 0) && TotalMode(m) == 1)
            sums[p] = RoundDecimal(6, sums[p] + sign * multNumberOf(row.value(p)));
    }
}

// The base class adds up the columns first, then prices, rates and sums are worked out again from
// those totals. Rows of 100 for 10 pieces and 300 for 20 have prices 10 and 15, but the total
// price is 400 / 30 = 13.33, not 25.
void CXmMultDoc::BuildTotalsRow(int first, int end, QStringList& totalsRow)
{
    CQoDoc::BuildTotalsRow(first, end, totalsRow);
    recomputeCells(totalsRow);
}

// Fills sum columns from the leaf columns whose codes match their patterns, and derives prices and
// rates by division. Computed columns do not serve as sources, so the order of the columns does
// not affect the result. It works on a loose list of cells, which lets the totals row use it as
// well.
void CXmMultDoc::recomputeCells(QStringList& cells)
{
    const QList<CQoFormFormula>& columns = m_template.columns;
    // The items are SQL-style prefix patterns ("%" and "_") on every engine.
    constexpr int mode = 1;
    for (int m = 0; m < columns.size(); ++m) {
        const int p = ShownOf(m);
        if (p < 0 || columns.at(m).Type() != 100)
            continue;
        const int kind = m_valueKind.value(m);
        // Sums by kind of the editable columns the list names.
        double sums[5] = {0, 0, 0, 0, 0};
        for (int e = 0; e < columns.size(); ++e) {
            const int q = ShownOf(e);
            // Sources must be shown as well as leaf columns, since a hidden column has no cell to
            // read.
            if (q < 0 || columns.at(e).Type() != 100 || m_check.value(e) != 1)
                continue;
            if (!MatchAnyPattern(m_codes.value(e), m_codes.value(m), mode))
                continue;
            // The two directions make a column of the opposite side subtract. A cell of 50 under
            // direction -1 adds -50 to a sum of direction 1, and +50 to one of direction -1.
            sums[m_valueKind.value(e)] += multNumberOf(cells.value(q)) * m_direction.value(e) * m_direction.value(m);
        }
        const int decimals = MostDecimals(m);
        double value = 0;
        // Amounts, quantities and foreign amounts of leaf columns are the user's input and stay as
        // typed. Prices and rates are replaced whenever their divisor is not zero; with a zero
        // divisor the cell keeps what it has.
        bool write = m_check.value(m) != 1;
        if (kind == ValuePrice || kind == ValueRate) {
            const double divisor = kind == ValuePrice ? sums[ValueQuantity] : sums[ValueForeign];
            write = std::fabs(divisor) > kMultTiny;
            if (write)
                value = sums[ValueAmount] / divisor;
        } else {
            value = sums[kind];
        }
        if (write) {
            const double rounded = RoundDecimal(decimals, value);
            cells[p] = std::fabs(rounded) > kMultTiny ? DoubleToText(rounded) : QString();
        }
    }
}

// The view calls this for every body column that is not an amount, so other columns are turned
// away first. It refreshes the flag, the name beside the code and, for an account, the row's sign.
void CXmMultDoc::OnCodeEdited(int row, int column)
{
    const int id = m_template.columns.value(column).Identifier();
    const int p = ShownOf(column);
    if (!isCodeColumn(id) || p < 0 || row < 0 || row >= m_rows.size())
        return;
    QStringList& cells = m_rows[row];
    const int dimension = id - IdAuxCode;
    const QString code = cells.value(p).trimmed();
    const int unitColumn = ShownColumnIndex(IdUnitCode);
    const QString unitCell = unitColumn >= 0 ? cells.value(unitColumn).trimmed() : QString();
    // The row's own unit goes before the book's, because a code is looked up within a unit.
    const QString unit = unitCell.isEmpty() ? m_fixed.GetUnit() : unitCell;
    CCwPrj record;
    int answer = 0;
    if (!code.isEmpty()) {
        CQoShowErrors quiet(m_db, false);
        answer = checkCode(m_db, qMax(1, m_module), dimension, unit, code, record);
    }
    const QString fixed = m_fixed.GetStr(fieldOfDimension(dimension));
    // The flag becomes "0" for a blank cell or a leaf code inside the fixed code, and "1"
    // otherwise. With a fixed "11", the leaf "1102" passes and the leaf "1201" is flagged.
    if (p < m_rowFlags[row].size())
        m_rowFlags[row][p] = code.isEmpty() || (answer == 1 && code.startsWith(fixed)) ? u'0' : u'1';
    const int name = ShownColumnIndex(id + (IdAuxName - IdAuxCode));
    if (name >= 0)
        cells[name] = answer > 0 ? record.GetName() : QString();
    // The sign follows the account's direction and is used when rows are added to the totals and
    // when ledger rows are made. An unknown account falls back to 1.
    if (dimension == DimAccounts)
        cells[m_shownCount + HidSign] =
            answer > 0 && record.GetLong(CQoPrj::ColDirection) < 0 ? QStringLiteral("-1") : QStringLiteral("1");
    RecomputeRow(row);
}

// Puts the date together from the row's cells, with fixed parts where a cell is blank or hidden:
// 2024, "3" and "5" give "20240305". Returns empty with the error text set when a part is missing
// or differs from the fixed one. Whether the date exists in the calendar is not tested here.
QString CXmMultDoc::GetRowDate(int row, int* errorColumn)
{
    const QString fixed[3] = {m_fixedYear, m_fixedMonth, m_fixedDay};
    const int ids[3] = {IdYear, IdMonth, IdDay};
    const int widths[3] = {4, 2, 2};
    const QChar names[3] = {u'年', u'月', u'日'};
    QString date;
    for (int i = 0; i < 3; ++i) {
        const int p = ShownColumnIndex(ids[i]);
        QString part = p >= 0 ? m_rows.value(row).value(p).trimmed() : QString();
        // Set before the tests so that after a failure it points at the part at fault. It is -1
        // when that part has no column.
        if (errorColumn)
            *errorColumn = p;
        if (part.isEmpty())
            part = fixed[i];
        if (part.isEmpty()) {
            m_db->SetErrorText(QStringLiteral("没有录入“%1”").arg(names[i]));
            return QString();
        }
        part = ZeroPadText(part.left(widths[i]), widths[i]);
        if (!fixed[i].isEmpty() && part != fixed[i]) {
            m_db->SetErrorText(QStringLiteral("“%1”应该为“%2”").arg(names[i]).arg(fixed[i]));
            return QString();
        }
        date += part;
    }
    return date;
}

int CXmMultDoc::IsRowEditable(int row)
{
    if (m_readOnly || IsReadOnly())
        return 0;
    const QString maker = m_rows.value(row).value(m_shownCount + HidMaker);
    // Another operator's row is locked. A new row has no maker yet and passes.
    if (!maker.isEmpty() && maker != GetCurrentOperatorCode())
        return 0;
    CQoShowErrors quiet(m_db, false);
    const QString date = GetRowDate(row);
    // A row with an incomplete date stays open, otherwise a new row could not be filled in.
    if (date.isEmpty())
        return 1;
    const QString period = CVrlMonth(m_db, QoModuleCashier, date.left(4)).GetPeriodOfDate(date);
    const QString closed = GetQosetServices().GetClosedPeriodText(false);
    // With nothing closed, the row is open. Otherwise the years are compared first and the full
    // period within the same year: with "202403" closed, a row in "202403" is locked and one in
    // "202404" is open.
    if (closed.isEmpty() || period.left(4) > closed.left(4))
        return 1;
    if (period.left(4) < closed.left(4))
        return 0;
    return period > closed ? 1 : 0;
}

// Describes the ledger rows that belong to this book. It must agree with what RowsToLedgerRows
// writes, or saved rows would be missing when the book is read again.
QString CXmMultDoc::BuildRowCondition() const
{
    LedgerSelection rows;
    rows.book = QoLedgerBook2;
    if (!m_fixedYear.isEmpty() && !m_fixedMonth.isEmpty() && !m_fixedDay.isEmpty()) {
        rows.from = m_fixedYear + m_fixedMonth + m_fixedDay;
        rows.to = rows.from;
    } else {
        // Missing parts match any character, one per place.
        rows.datePattern = (m_fixedYear.isEmpty() ? QStringLiteral("????") : m_fixedYear)
            + (m_fixedMonth.isEmpty() ? QStringLiteral("??") : m_fixedMonth)
            + (m_fixedDay.isEmpty() ? QStringLiteral("??") : m_fixedDay);
    }
    // The book's own dimension is left out here and below, because its codes are matched as a set
    // through oneOfCodes.
    if (m_bookDimension != DimUnits)
        rows.unit = m_fixed.GetStr(CCwBill::ColUnit);
    if (m_bookDimension != DimAccounts)
        rows.include[LedgerSelection::KeyAccount] = m_fixed.GetStr(CCwBill::ColAccount);
    for (int i = 0; i < kQoAuxGroups; ++i) {
        if (i == m_bookDimension)
            continue;
        // A group the accounts do not carry must be empty. One they carry must be filled, and is
        // held to the fixed code if there is one.
        const QString code = m_fixed.GetStr(CCwBill::ColAux0 + i);
        if (m_bookAccount.GetAuxiliaryModeAt(i) == 0)
            rows.keysEmpty << i;
        else if (code.isEmpty())
            rows.keysPresent << i;
        else
            rows.include[i] = code;
    }
    // The book's own dimension: exactly the codes of its checked amount columns.
    for (int k = 0; k < m_template.columns.size(); ++k) {
        // Only leaf columns ask for rows. A sum column adds up the leaf columns on the sheet, so
        // an account without a column of its own is neither read nor part of the sum.
        if (m_template.columns.at(k).Type() == 100 && m_check.value(k) == 1 && !rows.oneOfCodes.contains(m_codes.value(k)))
            rows.oneOfCodes << m_codes.value(k);
    }
    rows.oneOfKey = m_bookDimension == DimUnits      ? int(LedgerSelection::KeyUnit)
                    : m_bookDimension == DimAccounts ? int(LedgerSelection::KeyAccount)
                                                     : m_bookDimension;
    // The rows this book writes: entered movements of class 0, marked reconciled, not made from bills.
    rows.voucherClass = 0;
    rows.rows = LedgerSelection::EnteredMovements;
    rows.reconcileMark = QStringLiteral("3");
    rows.source = QStringLiteral("0");
    return QStringLiteral("Where ") + BuildLedgerWhere(rows).Inline();
}

bool CXmMultDoc::checkAuxiliaryCodes(const CCwBill& row, QHash<QString, CCwPrj>& accounts,
                                     QMap<int, CQoPrj>& groups)
{
    const QString code = row.GetStr(CCwBill::ColAccount);
    // The caller keeps both maps for the length of one save, so an account or the group list is
    // not read again for each ledger row.
    auto found = accounts.find(code);
    if (found == accounts.end()) {
        CCwPrj account;
        if (account.FindByUnitCode(m_db, qMax(1, m_module), row.GetUnit(), code, 0) < 0)
            return false;
        found = accounts.insert(code, account);
    }
    if (groups.isEmpty() && !LoadAuxiliaryGroups(m_db, groups))
        return false;
    const auto groupName = [&groups](int g) {
        const QString name = groups.value(g).GetName();
        return name.isEmpty() ? QString(QChar(u'A' + g)) : name;
    };
    const QString key = CCwBill(row).AccountKey();
    for (int g = 0; g < kQoAuxGroups; ++g) {
        const bool carried = found->GetAuxiliaryModeAt(g) != 0;
        const bool given = !row.GetStr(CCwBill::ColAux0 + g).isEmpty();
        // Tested before the general rules to give the clearer message: the account lacks the very
        // group over which the amount columns are spread.
        if (g == m_bookDimension && !carried) {
            m_db->SetErrorText(QStringLiteral("%1：缺“%2”科目，无法和金额栏匹配").arg(key, groupName(g)));
            return false;
        }
        // A row must carry exactly the account's groups: the book reads its rows again by them.
        if (carried && !given) {
            m_db->SetErrorText(QStringLiteral("%1：缺“%2”科目").arg(key, groupName(g)));
            return false;
        }
        if (!carried && given) {
            m_db->SetErrorText(QStringLiteral("%1：不能有“%2”科目").arg(key, groupName(g)));
            return false;
        }
    }
    return true;
}

// Splits the grid into ledger rows, one for each leaf code with a figure. Stops at the first error
// with the error text set and errorCell naming the cell to show.
int CXmMultDoc::RowsToLedgerRows(QList<CQords>& out, QPoint& errorCell)
{
    out.clear();
    QHash<QString, CCwPrj> accounts;
    QMap<int, CQoPrj> groups;
    const QList<CQoFormFormula>& columns = m_template.columns;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (IsRowBlank(r))
            continue;
        // A row left as loaded goes back as read: the save keeps its rows for another cashier
        // who loaded them too.
        const QString loaded = m_rows[r].value(m_shownCount + HidLoaded);
        if (!loaded.isEmpty() && !m_rowFlags.value(r).contains(u'1')) {
            // HidLoaded holds indexes into m_loaded, such as "4,5,9", written by QueryRows. They
            // are good only for the m_loaded of the same read.
            for (const QString& i : loaded.split(u','))
                out << m_loaded.value(i.toInt());
            continue;
        }
        int errorColumn = -1;
        // The row is known from here on; the column starts at 0 and is refined as the checks move
        // along.
        errorCell = QPoint(0, r);
        const QString date = GetRowDate(r, &errorColumn);
        if (date.isEmpty()) {
            errorCell.setX(qMax(0, errorColumn));
            return 0;
        }
        CVrlMonth months(m_db, QoModuleCashier, date.left(4));
        QString period, error;
        if (!months.CheckDate(date, &period, &error)) {
            m_db->SetErrorText(error);
            return 0;
        }
        // A locked row may lie in a closed period, so it skips the test that would stop the whole
        // save.
        if (m_rows[r].value(m_shownCount + HidLocked) != QLatin1String("1") && !CheckPeriodOpen(period, &error)) {
            m_db->SetErrorText(error);
            return 0;
        }
        // Starting from the fixed values means that a blank or hidden cell leaves the template's
        // text or code in place.
        CCwBill base(m_fixed);
        base.GetStr(CCwBill::ColDate) = date;
        base.GetStr(CCwBill::ColMonth) = period;
        const auto shownText = [&](int id, int field) {
            const int p = ShownColumnIndex(id);
            const QString t = p >= 0 ? m_rows[r].value(p).trimmed() : QString();
            if (!t.isEmpty())
                base.GetStr(field) = t;
        };
        shownText(IdVoucher, CCwBill::ColNumber);
        shownText(IdBill, CCwBill::ColDocument);
        shownText(IdSummary, CCwBill::ColSummary);
        // The grid row number ties together the ledger rows made from one grid row. QueryRows puts
        // them back on one line by date, this number and the maker.
        base.GetLong(CCwBill::ColLine) = r;
        base.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
        base.GetStr(CCwBill::ColSource) = QStringLiteral("0");
        const QString maker = m_rows[r].value(m_shownCount + HidMaker);
        // An existing maker is kept, so saving again does not make the row another operator's.
        base.SetOperators(maker.isEmpty() ? GetCurrentOperatorCode() : maker);
        // The codes typed in the code columns, within the fixed codes.
        for (int k = 0; k < columns.size(); ++k) {
            const int id = columns.at(k).Identifier();
            const int p = ShownOf(k);
            if (!isCodeColumn(id) || p < 0 || columns.at(k).Type() == 100)
                continue;
            const QString code = m_rows[r].value(p).trimmed();
            if (code.isEmpty())
                continue;
            const int dimension = id - IdAuxCode;
            const int field = fieldOfDimension(dimension);
            errorCell.setX(p);
            // A typed code may refine the fixed one but not leave it: "1102" fits within "11",
            // "1201" does not.
            if (!m_fixed.GetStr(field).isEmpty() && !code.startsWith(m_fixed.GetStr(field))) {
                m_db->SetErrorText(QStringLiteral("科目不在栏定义时指定的科目范围内"));
                return 0;
            }
            CCwPrj record;
            m_db->SetErrorText(QString());
            // Only a leaf is accepted. The unit is read from base, so a unit typed in an earlier
            // column already applies to the codes that follow.
            if (checkCode(m_db, qMax(1, m_module), dimension, base.GetUnit(), code, record) != 1) {
                m_db->SetErrorText(QStringLiteral("%1，%2").arg(columns.at(k).GetName(), m_db->GetLastError()));
                return 0;
            }
            base.GetStr(field) = code;
        }
        // One ledger row per code of the editable amount columns, filled by kind.
        QStringList used;
        const int sign = StrToInt(m_rows[r].value(m_shownCount + HidSign)) < 0 ? -1 : 1;
        for (int k = 0; k < columns.size(); ++k) {
            // Columns that share a code, such as its amount and quantity, make one ledger row. The
            // first of them starts it and used keeps the others from making another.
            if (columns.at(k).Type() != 100 || m_check.value(k) != 1 || ShownOf(k) < 0 || used.contains(m_codes[k]))
                continue;
            used << m_codes[k];
            CCwBill row(base);
            row.GetStr(fieldOfDimension(m_bookDimension)) = m_codes[k];
            // The column's direction times the row's sign; QueryRows multiplies by both again to
            // get the cell's value back.
            row.GetLong(CCwBill::ColDirection) = m_direction[k] * sign;
            row.GetDouble(CCwBill::ColAmount) = 0;
            row.GetDouble(CCwBill::ColQuantity) = 0;
            row.GetDouble(CCwBill::ColForeign) = 0;
            for (int j = 0; j < columns.size(); ++j) {
                const int q = ShownOf(j);
                if (q < 0 || columns.at(j).Type() != 100 || m_check.value(j) != 1 || m_codes[j] != m_codes[k])
                    continue;
                const double v = multNumberOf(m_rows[r].value(q));
                // The amount is rounded to 2 places while quantity and foreign amount go in as
                // typed. Price and rate are not stored, since recomputeCells derives them by
                // division after loading.
                if (m_valueKind[j] == ValueAmount)
                    row.GetDouble(CCwBill::ColAmount) = RoundDecimal(2, v);
                else if (m_valueKind[j] == ValueQuantity)
                    row.GetDouble(CCwBill::ColQuantity) = v;
                else if (m_valueKind[j] == ValueForeign)
                    row.GetDouble(CCwBill::ColForeign) = v;
            }
            // A column left empty in this row leaves no trace in the ledger.
            if (row.IsZeroAmount())
                continue;
            if (!checkAuxiliaryCodes(row, accounts, groups)) {
                errorCell.setX(qMax(0, ShownOf(k)));
                return 0;
            }
            out << row;
        }
    }
    return 1;
}

// ----------------------------------------------------------------------------- document

void CXmMultDoc::InitDefaults()
{
    // Each row carries hidden cells behind the shown ones, reached as m_shownCount plus a Hid
    // index. They hold the maker, the sign, the lock and the loaded indexes.
    m_extraCells = kHiddenCells;
    // A condition list of another length is dropped for blanks, so the slots read below exist.
    if (m_conditions.size() != kConditionCount)
        m_conditions = QStringList(kConditionCount, QString());
    MultiColumnConditions c;
    ReadConditionFields<MC>(m_conditions, kMultiColumnFields, c);
    m_chosen[0] = c.year;
    m_chosen[1] = c.month;
    m_chosen[2] = c.day;
}

void CXmMultDoc::SaveConditions()
{
    // AskBookConditions offers this account and date again at the next opening.
    const MultiColumnConditions c{m_fixed.GetStr(CCwBill::ColAccount), m_chosen[0], m_chosen[1], m_chosen[2]};
    m_conditions = WriteConditionFields<MC>(c, kMultiColumnFields, kConditionCount);
    CQoDoc::SaveConditions();
}

bool CXmMultDoc::NeedsConditionDialog() const
{
    return m_fixedYear.isEmpty() || m_fixedMonth.isEmpty() || m_fixedDay.isEmpty();
}

// Keeps the choice as made and also puts it in the open fixed parts. From then on it acts like a
// fixed part, and a second call does not replace it until CompileColumns has cleared it.
void CXmMultDoc::SetChosenDate(const QString& year, const QString& month, const QString& day)
{
    m_chosen[0] = year;
    m_chosen[1] = month;
    m_chosen[2] = day;
    // A chosen part stands where the template fixes none; the rows are read for it.
    if (m_fixedYear.isEmpty())
        m_fixedYear = year;
    if (m_fixedMonth.isEmpty())
        m_fixedMonth = month.isEmpty() ? QString() : ZeroPadText(month, 2);
    if (m_fixedDay.isEmpty())
        m_fixedDay = day.isEmpty() ? QString() : ZeroPadText(day, 2);
}

void CXmMultDoc::applyDocumentUnit()
{
    // The document's unit stands for a unit the template leaves open or fixes as a parent.
    QString& unit = m_fixed.GetStr(CCwBill::ColUnit);
    // With "01" in the template and "0103" as the document's unit, "0103" is taken; "0203" is not.
    // The reference makes the assignment change m_fixed itself.
    if (m_bookDimension != DimUnits && m_unitCode.startsWith(unit))
        unit = m_unitCode;
}

int CXmMultDoc::AskBookConditions()
{
    // A part the template fixes is not asked, but the dialog still needs it: the days offered
    // are those of the fixed year and month.
    const QString fixed[3] = {m_fixedYear, m_fixedMonth, m_fixedDay};
    QString offered[3];
    // A fixed part goes before the remembered one, so an old choice cannot contradict the
    // template.
    for (int i = 0; i < 3; ++i)
        offered[i] = fixed[i].isEmpty() ? m_chosen[i] : fixed[i];
    CXmMultDlg dlg(m_db, this, offered, m_conditions.value(CondAccount), QApplication::activeWindow());
    if (!dlg.HasQuestions()) {
        int control = 0;
        // Even with nothing to ask, the unit's access and the account are checked, and the check
        // stores the values as the dialog's OK would.
        if (CheckConditions(m_fixed.GetStr(CCwBill::ColUnit), m_templateAccount, fixed[0], fixed[1], fixed[2], &control))
            return 1;
        m_db->ShowLastError();
        return 0;
    }
    // The dialog's OK has run the condition check, which took the choice.
    return QoRunDialog(&dlg) == QDialog::Accepted ? 1 : 0;
}

int CXmMultDoc::LoadData()
{
    if (!CQoDoc::LoadData())
        return 0;
    if (m_validity > 0) {
        applyDocumentUnit();
        return AskBookConditions();
    }
    // With errors in the definition, the user sees them and may correct the template in the
    // properties dialog, after which loading starts again. A database failure or a cancelled
    // dialog ends the attempt.
    QoShowMessage(m_errors.trimmed(), QoMsgKind::Error);
    if (m_validity < 0 || !ShowDocumentProperties(*this))
        return 0;
    return LoadData();
}

int CXmMultDoc::AcceptTemplateChange(int one, int changeCode, int itemIndex, const CQoFormList& changed,
                                     const CQoFormList& old)
{
    if (changeCode == -1) {
        // The proposed columns are compiled on trial just to report their errors. The old columns
        // are then put back and compiled again, because the compiled lists must match m_template
        // by index. The base class still decides on the change.
        const QList<CQoFormFormula> kept = m_template.columns;
        m_template.columns = changed.columns;
        if (CompileColumns() <= 0)
            QoShowMessage(m_errors.trimmed(), QoMsgKind::Error);
        m_template.columns = kept;
        CompileColumns();
    }
    return CQoDoc::AcceptTemplateChange(one, changeCode, itemIndex, changed, old);
}

int CXmMultDoc::IsReadOnly()
{
    return GetQoListServices().CheckModuleRight(QoModuleCashier, kMultRight, false) ? 0 : 1;
}

int CXmMultDoc::ApplyShownColumns(CQoFormList& form)
{
    // Compiled before the base class applies the columns, since IsColumnShownByDefault reads the
    // book's dimension, the account's groups and the fixed date parts.
    CompileColumns();
    return CQoDoc::ApplyShownColumns(form);
}

// Folds the ledger rows into grid rows: each row not yet placed opens a grid row and collects the
// others that belong to it. An unusable definition or a failed read leaves the book empty.
void CXmMultDoc::QueryRows()
{
    m_rows.clear();
    m_rowFlags.clear();
    m_loaded.clear();
    m_errorCell = QPoint(-1, -1);
    if (m_validity <= 0)
        return;
    CCwBill query;
    if (query.SelectMultiColumnRows(m_db, BuildRowCondition(), m_loaded) < 0) {
        m_loaded.clear();
        return;
    }
    const QList<CQoFormFormula>& columns = m_template.columns;
    // A validity above 0 means that a leaf amount column was found, so the book's dimension is set
    // by now.
    const int field = fieldOfDimension(m_bookDimension);
    QList<bool> placed(m_loaded.size(), false);
    for (int i = 0; i < m_loaded.size(); ++i) {
        if (placed[i])
            continue;
        const CCwBill first(m_loaded.at(i));
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        row[m_shownCount + HidMaker] = first.GetStr(CCwBill::ColMaker).trimmed();
        row[m_shownCount + HidSign] = QStringLiteral("1");
        const QString date = first.GetStr(CCwBill::ColDate);
        const auto put = [&](int id, const QString& text) {
            const int p = ShownColumnIndex(id);
            if (p >= 0)
                row[p] = text;
        };
        put(IdYear, date.left(4));
        put(IdMonth, date.mid(4, 2));
        put(IdDay, date.mid(6, 2));
        put(IdVoucher, first.GetStr(CCwBill::ColNumber).trimmed());
        CCwBill shown(first);
        put(IdBill, shown.GetDocumentNumberText().trimmed());
        put(IdSummary, first.GetStr(CCwBill::ColSummary));
        for (int k = 0; k < columns.size(); ++k) {
            const int id = columns.at(k).Identifier();
            const int p = ShownOf(k);
            if (p < 0 || columns.at(k).Type() == 100 || !isCodeColumn(id))
                continue;
            // A code column repeats the code from the ledger row, and the name column beside it,
            // if shown, is filled from the lookup. The account also settles the row's sign.
            const QString code = first.GetStr(fieldOfDimension(id - IdAuxCode)).trimmed();
            row[p] = code;
            CCwPrj record;
            const int answer = checkCode(m_db, qMax(1, m_module), id - IdAuxCode, first.GetUnit(), code, record);
            if (answer > 0) {
                const int name = ShownColumnIndex(id + (IdAuxName - IdAuxCode));
                if (name >= 0)
                    row[name] = record.GetName();
                if (id == IdAccountCode)
                    row[m_shownCount + HidSign] = record.GetLong(CQoPrj::ColDirection) < 0 ? QStringLiteral("-1")
                                                                                          : QStringLiteral("1");
            }
            // A stored code that is no longer a usable leaf is flagged, so that it stands out when
            // the book is drawn.
            if (answer != 1 && p < flags.size())
                flags[p] = u'1';
        }
        // Read after the code columns, because the account among them may have changed it.
        const int sign = StrToInt(row[m_shownCount + HidSign]) < 0 ? -1 : 1;
        // Starts at i itself, so the opening row goes through the same steps and HidLoaded holds
        // at least its index.
        for (int j = i; j < m_loaded.size(); ++j) {
            const CCwBill other(m_loaded.at(j));
            if (placed[j] || other.GetStr(CCwBill::ColDate) != date
                || other.GetLong(CCwBill::ColLine) != first.GetLong(CCwBill::ColLine)
                || other.GetStr(CCwBill::ColMaker) != first.GetStr(CCwBill::ColMaker))
                continue;
            bool same = true;
            for (const int d : {int(CCwBill::ColUnit), int(CCwBill::ColAccount)}) {
                // The book's own field is what may differ, since it chooses the amount column. A
                // difference in any other code belongs on another line.
                if (d != field && other.GetStr(d) != first.GetStr(d))
                    same = false;
            }
            for (int g = 0; g < kQoAuxGroups; ++g) {
                if (CCwBill::ColAux0 + g != field && other.GetStr(CCwBill::ColAux0 + g) != first.GetStr(CCwBill::ColAux0 + g))
                    same = false;
            }
            if (!same)
                continue;
            placed[j] = true;
            QString& indexes = row[m_shownCount + HidLoaded];
            indexes += (indexes.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(j);
            const QString code = other.GetStr(field).trimmed();
            for (int k = 0; k < columns.size(); ++k) {
                const int p = ShownOf(k);
                if (p < 0 || columns.at(k).Type() != 100 || m_codes.value(k) != code)
                    continue;
                double v = 0;
                if (m_valueKind[k] == ValueAmount)
                    v = other.GetDouble(CCwBill::ColAmount);
                else if (m_valueKind[k] == ValueQuantity)
                    v = other.GetDouble(CCwBill::ColQuantity);
                else if (m_valueKind[k] == ValueForeign)
                    v = other.GetDouble(CCwBill::ColForeign);
                else
                    continue;
                // Undoes the factors used at save. An amount of 80 in a column of direction -1
                // with sign 1 was stored with direction -1, and 80 * -1 * -1 * 1 gives 80 again.
                // Ledger rows with the same code add up in one cell.
                const double sum = multNumberOf(row[p]) + v * other.GetLong(CCwBill::ColDirection) * m_direction[k] * sign;
                row[p] = DoubleToText(RoundDecimal(6, sum));
            }
        }
        m_rows << row;
        m_rowFlags << flags;
        RecomputeRow(int(m_rows.size()) - 1);
    }
    // Runs once the rows are in place, since IsRowEditable reads the date and maker from their
    // cells.
    for (int r = 0; r < m_rows.size(); ++r)
        m_rows[r][m_shownCount + HidLocked] = IsRowEditable(r) ? QStringLiteral("0") : QStringLiteral("1");
}

int CXmMultDoc::SaveData(int mode)
{
    if (mode)
        return 0;
    // The right is asked for again at save, so one withdrawn while the book was open takes effect.
    m_readOnly = IsReadOnly();
    if (m_readOnly || !CheckUnitAccess(m_unitCode, true))
        return 0;
    const auto showError = [this] {
        const QString text = m_db->GetLastError();
        QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
        return 0;
    };
    if (CompileColumns() <= 0) {
        m_db->SetErrorText(m_errors.trimmed());
        return showError();
    }
    // CompileColumns has just emptied the unit and date parts, so the document's unit and the
    // chosen date must go back before the rows are turned into ledger rows.
    applyDocumentUnit();
    SetChosenDate(m_chosen[0], m_chosen[1], m_chosen[2]);
    QList<CQords> rows;
    QPoint cell(-1, -1);
    m_db->SetErrorText(QString());
    if (!RowsToLedgerRows(rows, cell)) {
        // The cursor moves to the cell at fault before the message appears, so the user sees what
        // it refers to.
        m_errorCell = cell;
        if (auto* view = qobject_cast<CQoFormView*>(FindView("CQoFormView")))
            view->SetCurrentCell(cell.y(), cell.x(), 0, kText);
        return showError();
    }
    // Quiet through the reload too: a failure is told once, by this window.
    CQoShowErrors quiet(m_db, false);
    // Gets both the rows as they were read and the rows as they should be. After success the book
    // is filled again, because the indexes in HidLoaded refer to the old read.
    if (!SaveMultiColumnBook(m_db, m_fixed, m_loaded, rows, m_template.GetName()))
        return showError();
    FillBody(1);
    AfterLoad();
    return 1;
}

void CXmMultDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetTopNum(2);
    form.SetName(QStringLiteral("多栏记账"));
}

void CXmMultDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    QList<CQoFormFormula>& c = form.columns;
    CQoShowErrors quiet(m_db, false);
    AddFormColumn(c, 100 + IdYear, 404, 0, 0,
                  QStringLiteral("年/STRING DIGIT/MID///0//空表示由年度栏录入年度，0当前年、1下年、-1上年、-2前年、..."));
    AddFormColumn(c, 100 + IdMonth, 202, 0, 0,
                  QStringLiteral("月/STRING DIGIT/MID/////可在此指定月份，不指定表示由月份栏录入月份"));
    AddFormColumn(c, 100 + IdDay, 202, 0, 0,
                  QStringLiteral("日/STRING DIGIT/MID/////可在此指定日期，不指定表示由日期栏录入日期"));
    AddFormColumn(c, IdVoucher, 101 * (4 + LongestVoucherLetters(m_db)), 0, 0, QStringLiteral("凭证\\号码/STRING/MID/////可在此指定会计凭证号"));
    AddFormColumn(c, IdBill, 1020, 0, 0, QStringLiteral("票据号/STRING/LEFT/////可在此指定票据号"));
    AddFormColumn(c, IdSummary, 3099, 0, 0, QStringLiteral("摘      要/STRING/LEFT/1200////可在此指定摘要"));
    QList<CQords> groups;
    LoadAuxiliaryGroupList(m_db, qMax(1, m_module), groups, 0);
    // The offset k is 0 for the unit, 1 for the account and 2 onwards for the groups, the same
    // order that isCodeColumn and the dimensions count on.
    const auto codeAndName = [&](int k, const QString& caption) {
        AddFormColumn(c, IdUnitCode + k, 2599, 0, 0,
                      caption + QStringLiteral("/STRING/LEFT/0200////代码(无名称栏时显示代码名称)在此处可指定代码"));
        AddFormColumn(c, IdUnitName + k, 2599, 0, 0, caption + QStringLiteral("名称/STRING/LEFT/0200////代码、名称"));
    };
    codeAndName(0, QStringLiteral("单位"));
    codeAndName(1, QStringLiteral("科目"));
    for (int g = 0; g < groups.size() && g < kQoAuxGroups; ++g) {
        // A group with a blank third field gets no columns, but its place still counts, so the
        // following groups keep the ids that match their index.
        if (!groups.at(g).GetStr(2).trimmed().isEmpty())
            codeAndName(2 + g, groups.at(g).GetStr(4));
    }
    const QString comment = QStringLiteral("//此栏的科目代码，代码前加Z表示单位代码，A～O辅助科目，")
        + QStringLiteral("S数量，T单价，W外币，X汇率。") + QStringLiteral("可以把多个科目代码用分号隔开表示求和");
    // The two starting columns have codes without letters, so CompileColumns takes them as plain
    // amounts of accounts. The text after the code is a comment that explains the letters to the
    // user.
    AddFormColumn(c, 100, 1218, 2, 2, QStringLiteral("科目一/NUMBER/RIGHT/1//123") + comment);
    AddFormColumn(c, 100, 1218, 2, 2, QStringLiteral("科目二/NUMBER/RIGHT/1//456") + comment);
}

void CXmMultDoc::DefineHeadNotes(CQoFormList& form)
{
    form.headNotes.clear();
    QList<CQoFormHeadNote>& n = form.headNotes;
    AddFormHeadNote(n, 0, 0, 0, 1, 0, QStringLiteral("主体名"), QStringLiteral("单位：#co_name"));
    // DefineVariables supplies the text for #book_time and for #book_prg in the next note, so
    // their names must agree.
    AddFormHeadNote(n, 0, 0, 46, 1, 0, QStringLiteral("时间"), QStringLiteral("#book_time"));
    AddFormHeadNote(n, 0, 0, 70, 1, 0, QStringLiteral("科目"), QStringLiteral("科目：#book_prg"));
    AddFormHeadNote(n, 1, 0, 0, 1, 0, QStringLiteral("主管名"), QStringLiteral("会计主管：#co_manager"));
    AddFormHeadNote(n, 1, 0, 40, 1, 0, QStringLiteral("记账员"), QStringLiteral("记账：#cur_opr_name"));
    AddFormHeadNote(n, 1, 0, 85, 1, 0, QStringLiteral("出纳员"), QStringLiteral("出纳：#cur_opr_name"));
}

// A date part that is already fixed needs no column, since its value would be the same in every
// row.
int CXmMultDoc::IsColumnShownByDefault(const CQoFormList& form, int column)
{
    const int id = form.columns.value(column).Identifier();
    if (id == IdYear)
        return m_fixedYear.isEmpty() ? 1 : 0;
    if (id == IdMonth)
        return m_fixedMonth.isEmpty() ? 1 : 0;
    if (id == IdDay)
        return m_fixedDay.isEmpty() ? 1 : 0;
    // The book's own dimension gets no code column, because its codes stand in the amount columns
    // instead.
    if (id == IdUnitCode || id == IdUnitName)
        return m_bookDimension == DimUnits ? 0 : 2;
    if (id == IdAccountCode || id == IdAccountName)
        return m_bookDimension == DimAccounts ? 0 : 2;
    const bool auxCode = id >= IdAuxCode && id < IdAuxCode + kQoAuxGroups;
    const bool auxName = id >= IdAuxName && id < IdAuxName + kQoAuxGroups;
    // With accounts in the amount columns, a group's columns are shown just when those accounts
    // carry the group, as checkAuxiliaryCodes demands a code exactly then.
    if ((auxCode || auxName) && m_bookDimension == DimAccounts) {
        const int g = auxCode ? id - IdAuxCode : id - IdAuxName;
        return m_bookAccount.GetAuxiliaryModeAt(g) != 0 ? 1 : 0;
    }
    return 2;
}

void CXmMultDoc::DefineVariables()
{
    QString account = m_fixed.GetStr(CCwBill::ColAccount);
    // The account is shown as its code, a space and its name; if it is not found, the code stands
    // alone.
    if (!account.isEmpty()) {
        CCwPrj found;
        CQoShowErrors quiet(m_db, false);
        if (found.FindByTypeCode(m_db, qMax(1, m_module), account, 0) > 0)
            account += u' ' + found.GetName();
    }
    SetVariable(QStringLiteral("#book_prg"), account, QStringLiteral("科目"));
    SetVariable(QStringLiteral("#book_time"),
                m_fixedYear + (m_fixedMonth.isEmpty() ? QString() : m_fixedMonth + (m_fixedDay.isEmpty() ? QString() : m_fixedDay)),
                QStringLiteral("时段"));
}

// ----------------------------------------------------------------------------- view

CXmMultView::CXmMultView(CXmMultDoc* doc, QWidget* parent)
    : CForthView(doc, parent)
{
}

CXmMultDoc* CXmMultView::MultDoc() const
{
    return qobject_cast<CXmMultDoc*>(Doc());
}

int CXmMultView::IsCellEditable(int row, int column, const QString& area)
{
    CXmMultDoc* doc = MultDoc();
    if (!doc || NormalizeAreaName(area) != kText)
        return 1;
    if (doc->ReadOnlyFlag())
        return 0;
    // The view counts shown columns, while the locks are kept by template column, so the position
    // is translated first. A position outside the map cannot be edited.
    const int m = doc->ColumnMap().value(column, -1);
    if (m < 0 || doc->IsLocked(m))
        return 0;
    // The voucher number can be edited even in a locked row, which is why this test comes before
    // the row's lock.
    if (doc->Template().columns.value(m).Identifier() == CXmMultDoc::IdVoucher)
        return 1;
    return doc->Rows().value(row).value(doc->ShownCount() + CXmMultDoc::HidLocked) == QLatin1String("1") ? 0 : 1;
}

QColor CXmMultView::CellTextColour(const QoViewDC& dc, int row, int column, const QString& area)
{
    CXmMultDoc* doc = MultDoc();
    if (doc && NormalizeAreaName(area) == kText && row >= 0 && row < doc->RowCount()) {
        const QString& flags = doc->RowFlags().at(row);
        const bool changed = column < flags.size() && flags.at(column) != u'0';
        const QColor colour = CashierBookCellColour(dc.printing, IsCellEditable(row, column, area), changed);
        // An invalid colour means that the cashier rules have nothing to say about this cell, and
        // the base class chooses.
        if (colour.isValid())
            return colour;
    }
    return CForthView::CellTextColour(dc, row, column, area);
}

void CXmMultView::CommitCellText(int row, int column, const QString& area, const QString& text)
{
    // The base class goes first, because the recalculation below reads the new text from the row's
    // cells.
    CForthView::CommitCellText(row, column, area, text);
    CXmMultDoc* doc = MultDoc();
    if (!doc || NormalizeAreaName(area) != kText)
        return;
    const int m = doc->ColumnMap().value(column, -1);
    if (m >= 0 && doc->Template().columns.value(m).Type() == 100)
        OnAmountEdited(row, column);
    else if (m >= 0)
        doc->OnCodeEdited(row, m);
    viewport()->update();
}

void CXmMultView::OnAmountEdited(int row, int column)
{
    CXmMultDoc* doc = MultDoc();
    const int edited = doc->ColumnMap().value(column, -1);
    const QString code = doc->CodesOf(edited);
    // Finds, for the edited code, the cell of each kind: amount, quantity, price, foreign amount
    // and rate. A kind without a shown leaf column stays -1, reads as 0 and is skipped when
    // writing.
    int at[5] = {-1, -1, -1, -1, -1};
    for (int m = 0; m < doc->Template().columns.size(); ++m) {
        const int p = doc->ShownOf(m);
        if (p >= 0 && doc->Template().columns.at(m).Type() == 100 && doc->CodesOf(m) == code && doc->CheckOf(m) == 1)
            at[doc->ValueKindOf(m)] = p;
    }
    QStringList& cells = doc->Rows()[row];
    const auto value = [&](int kind) { return at[kind] >= 0 ? multNumberOf(cells.value(at[kind])) : 0.0; };
    const auto put = [&](int kind, double v) {
        if (at[kind] < 0)
            return;
        cells[at[kind]] = DoubleToText(RoundDecimal(doc->MostDecimals(doc->ColumnMap().value(at[kind])), v));
    };
    const int kind = doc->ValueKindOf(edited);
    // The five values are read before anything is written, so a result put into one cell does not
    // feed the next formula.
    const double amount = value(CXmMultDoc::ValueAmount);
    const double quantity = value(CXmMultDoc::ValueQuantity);
    const double price = value(CXmMultDoc::ValuePrice);
    const double foreign = value(CXmMultDoc::ValueForeign);
    const double rate = value(CXmMultDoc::ValueRate);
    // Quantity times price sets the amount, so 3 at 12.5 gives 37.5. Both columns must be on the
    // sheet, or the amount would be overwritten with 0.
    if ((kind == CXmMultDoc::ValueQuantity || kind == CXmMultDoc::ValuePrice) && at[CXmMultDoc::ValueQuantity] >= 0
        && at[CXmMultDoc::ValuePrice] >= 0)
        put(CXmMultDoc::ValueAmount, quantity * price);
    else if ((kind == CXmMultDoc::ValueForeign || kind == CXmMultDoc::ValueRate) && at[CXmMultDoc::ValueForeign] >= 0
             && at[CXmMultDoc::ValueRate] >= 0)
        put(CXmMultDoc::ValueAmount, foreign * rate);
    else if (kind == CXmMultDoc::ValueAmount) {
        // A typed amount keeps the quantity and changes the price: 100 for 4 pieces gives 25. Only
        // without a quantity is the quantity worked out from the price. The foreign amount and
        // rate follow the same rule on their own.
        if (std::fabs(quantity) > kMultTiny)
            put(CXmMultDoc::ValuePrice, amount / quantity);
        else if (std::fabs(price) > kMultTiny)
            put(CXmMultDoc::ValueQuantity, amount / price);
        if (std::fabs(foreign) > kMultTiny)
            put(CXmMultDoc::ValueRate, amount / foreign);
        else if (std::fabs(rate) > kMultTiny)
            put(CXmMultDoc::ValueForeign, amount / rate);
    }
    // Brings the sum columns up to date and derives the price again from the rounded amount. With
    // 3 at 3.333, a two-place amount becomes 10.00, and a four-place price then reads 3.3333.
    doc->RecomputeRow(row);
    viewport()->update();
}

// Registers the book under its template key with one function that makes the document and one that
// makes its view.
CQoDocTemplate* MakeMultiColumnBookTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CXmMultDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* { return new CXmMultView(qobject_cast<CXmMultDoc*>(doc)); },
                              CXmMultDoc::kTemplateKey, 1);
}
