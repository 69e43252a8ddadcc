/*
 * Turns accounting records into the rows of an editable grid and back again. LoadRows passes each
 * record through OnAccountEntered, which fills visible cells, hidden cells and error marks; in
 * entry mode 2, MergeDoubleEntryRows then pairs lines of the two halves on shared rows. The way
 * back is RowsToRecords, which copies what stands in the cells, or RowToRecords, which validates
 * first and reports the faulty cell. The methods share m_rows, m_rowFlags, m_columnMap and the bit
 * set m_flags. Column definitions depend on m_flags and on the entry mode, so both must be settled
 * before DefineColumns runs.
 */
#include "ledger/CwDoc.h"

#include "accounts/AccountingParameters.h"
#include "calculator/FormulaTexts.h"
#include "codetables/CQodw.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DateText.h"
#include "foundation/util/DebitCredit.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoQuestion.h"
#include "ledger/CwLookups.h"
#include "views/FormAreas.h"

namespace {

// Amounts come from text and from division, so a tolerance stands in for an exact comparison with
// zero.
bool nonZero(double v)
{
    return qAbs(v) > 0.0000001;
}

// Text that IsNumberText rejects counts as 0, so callers treat a malformed cell like one without
// an amount instead of failing on it.
double cellNumber(const QString& text)
{
    return IsNumberText(text.trimmed(), -1, -1) ? StrToDouble(text.trimmed()) : 0.0;
}

} // namespace

CCwDoc::CCwDoc() = default;

// Folded to exactly 0 or 1, because DefineColumns uses it to order the halves and GetModeBits to
// pick a bit.
int CCwDoc::LayoutParameter() const
{
    return GetAccountingParameterInt(QoModuleAccounting, QoParamFinancialOnRight, m_db) ? 1 : 0;
}

// ----------------------------------------------------------------------------- columns

void CCwDoc::DefineHalfColumns(CQoFormList& form, int half)
{
    // From here on this means two halves side by side; in all other cases the caption stays empty
    // and half 0 covers the whole row.
    const bool double_ = m_module == QoModuleAccounting && m_entryMode == 2;
    const int f = HalfOffset * half;
    const QString caption = double_ ? GetHalfCaption(half) : QString();
    const QString suffix = QString::number(double_ ? 1 : 2) + QStringLiteral("00//") + caption;
    // The bits for half 1 are those of half 0 shifted left by five (1 to 32, 2 to 64), the same
    // shift RecomputeFlags applies. The two places must change together.
    const int quantityBit = half ? 32 : 1;
    const int currencyBit = half ? 64 : 2;
    QList<CQoFormFormula>& c = form.columns;
    AddFormColumn(c, f + KindSummary, 3099, 0, 0, QStringLiteral("摘      要/STRING/LEFT/1") + suffix);
    AddFormColumn(c, f + KindUnit, 2015, 0, 0, QStringLiteral("单位/STRING/LEFT/0200"));
    int accountFact = 3099;
    if (double_)
        accountFact = 4599;
    else if (m_module == QoModuleAccounting && m_entryMode == 0 && !(m_flags & 3))
        accountFact = 6099;
    AddFormColumn(c, f + KindAccount, accountFact, 0, 0,
                  (double_ ? caption + QStringLiteral("科目") : QStringLiteral("科    目"))
                      + QStringLiteral("/STRING/LEFT/0200") + suffix);
    AddFormColumn(c, f + KindName, 6099, 0, 0, QStringLiteral("名    称/STRING/LEFT/0200") + suffix);
    // Auxiliary columns carry no half offset and belong to the other modules, which have a single
    // half.
    if (m_module != QoModuleAccounting && half == 0) {
        QList<CQords> groups;
        LoadAuxiliaryGroupList(m_db, m_module, groups, 0);
        for (int g = 0; g < groups.size() && g < kQoAuxGroups; ++g) {
            const CQords& group = groups.at(g);
            // A skipped group still uses up its index. With groups 0 and 2 in use the identifiers
            // are KindAuxiliary and KindAuxiliary + 2, so an identifier still leads back to its
            // group's position.
            if (group.GetStr(2).trimmed().isEmpty())
                continue;
            AddFormColumn(c, KindAuxiliary + g, 3030, 0, 0, QStringLiteral("%1/STRING/LEFT").arg(group.GetStr(4)));
        }
    }
    const QString tail = double_ ? caption : QString();
    // Quantity and price exist as columns just when some loaded account asked for them through
    // m_flags. A change of these bits therefore calls for a new set of columns.
    if (m_flags & quantityBit) {
        AddFormColumn(c, f + KindQuantity, 1018, 0, 4, QStringLiteral("数量/NUMBER/RIGHT/0200//") + tail);
        AddFormColumn(c, f + KindPrice, 1018, 2, 4, QStringLiteral("单价/NUMBER/RIGHT/0200//") + tail);
    }
    if (m_flags & currencyBit) {
        AddFormColumn(c, f + KindForeign, 1018, 0, 4, QStringLiteral("外币/NUMBER/RIGHT/0200//") + tail);
        AddFormColumn(c, f + KindRate, 1018, 2, 4, QStringLiteral("汇率/NUMBER/RIGHT/0200//") + tail);
    }
    AddFormColumn(c, f + KindDebit, 1218, 2, 2, QStringLiteral("借方金额/NUMBER/RIGHT/0210//") + tail);
    AddFormColumn(c, f + KindCredit, 1218, 2, 2, QStringLiteral("贷方金额/NUMBER/RIGHT/0210//") + tail);
}

// Rebuilds the list from scratch, so repeated calls do not pile up columns. In entry mode 2 the
// layout parameter decides which half comes first: 0 gives halves 0, 1 and 1 gives halves 1, 0.
void CCwDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    if (m_module == QoModuleAccounting && m_entryMode == 2) {
        const int p = LayoutParameter();
        DefineHalfColumns(form, p % 2);
        DefineHalfColumns(form, (p + 1) % 2);
    } else {
        DefineHalfColumns(form, 0);
    }
}

// Answers 1 for shown, 0 for hidden and 2 for a column that none of the rules here covers.
int CCwDoc::IsColumnShownByDefault(const CQoFormList& form, int column)
{
    const int k = form.columns.value(column).Identifier();
    // These literal identifiers are tested before the general rules; first-half kinds fall through
    // to the rules below. Bits 32 and 64 are the ones DefineHalfColumns tests for half 1.
    if (m_module == QoModuleAccounting && m_entryMode == 2) {
        if (k == 61 || k == 62 || k == 80 || k == 82)
            return 1;
        if (k == 70 || k == 74)
            return (m_flags & 32) ? 1 : 0;
        if (k == 71 || k == 75)
            return (m_flags & 64) ? 1 : 0;
    }
    if (k == KindSummary || k == KindDebit || k == KindCredit)
        return 1;
    // Outside accounting the account column is needed just as long as no account has been found
    // for the whole document.
    if (k == KindAccount)
        return m_module == QoModuleAccounting || !m_accountFound ? 1 : 0;
    if (k == KindQuantity || k == KindPrice)
        return (m_flags & 1) ? 1 : 0;
    if (k == KindForeign || k == KindRate)
        return (m_flags & 2) ? 1 : 0;
    // Identifier 40 + n stands for auxiliary group n, so 42 asks the account for its mode at
    // position 2. The column shows when the account uses that group.
    if (k >= 40 && k <= 54 && !IsVoucherDocument())
        return m_module != QoModuleAccounting && m_accountFound && m_account.GetAuxiliaryModeAt(k - 40) != 0 ? 1 : 0;
    return 2;
}

// Gives the index of the extra cell that goes with a visible column, or -1 if it has none. The
// extra cells form two equal blocks, one per half, so the unit name of half 1 lies m_extraCells /
// 2 further on. An auxiliary column with identifier 42 gives 3.
int CCwDoc::GetCompanionCell(int column)
{
    const int k = KindOf(column);
    if (k == KindUnit || k == KindUnit + HalfOffset) {
        const int half = k >= HalfOffset ? 1 : 0;
        return HidUnitName + half * (m_extraCells / 2);
    }
    if (k >= 40 && k <= 54 && !IsVoucherDocument())
        return 1 + (k - 40);
    return -1;
}

// Goes from a shown column through m_columnMap to the template column and its identifier.
// Positions outside the map give -1, which matches none of the kinds tested by the callers.
int CCwDoc::KindOf(int column) const
{
    if (column < 0 || column >= m_columnMap.size())
        return -1;
    return m_template.columns.value(m_columnMap.at(column)).Identifier();
}

// The result doubles as the half index, so callers pass it straight to Cell, Hidden and ColumnOf.
int CCwDoc::IsSecondHalfColumn(int column) const
{
    return m_module == QoModuleAccounting && m_entryMode == 2 && KindOf(column) >= HalfOffset ? 1 : 0;
}

// These values stay clear of 1, 2, 32 and 64, which the rows contribute, so mode and row bits can
// be combined in one number.
int CCwDoc::GetModeBits() const
{
    if (m_entryMode == 1)
        return 4;
    if (m_entryMode == 2)
        return LayoutParameter() == 0 ? 8 : 16;
    return 0;
}

// Hands out the combination as of the last RecomputeFlags call. Entry mode 2 with layout 0,
// quantity in half 0 and foreign currency in half 1 gives 8 + 1 + 64 = 73.
int CCwDoc::GetFormNumber()
{
    return m_flags;
}

// Collects the bits over all rows and returns 1 if the result differs from before, which tells the
// caller that the set of columns no longer fits.
int CCwDoc::RecomputeFlags()
{
    const int old = m_flags;
    int flags = GetModeBits();
    for (int r = 0; r < m_rows.size(); ++r) {
        // HidFlags holds 1 for quantity plus 2 for foreign currency, as written by
        // OnAccountEntered; the mask keeps other bits from leaking into the mode bits.
        flags |= StrToInt(Hidden(r, 0, HidFlags)) & 3;
        if (m_entryMode == 2)
            flags |= (StrToInt(Hidden(r, 1, HidFlags)) & 3) << 5;
    }
    m_flags = flags;
    return flags != old ? 1 : 0;
}

// An out-of-range row or cell reads as empty text, so callers need no bounds check of their own.
QString CCwDoc::Hidden(int row, int half, int k) const
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    return m_rows.at(row).value(HiddenIndex(half, k));
}

// Writes outside the rows or past the end of a row are dropped silently.
void CCwDoc::SetHidden(int row, int half, int k, const QString& text)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const int i = HiddenIndex(half, k);
    if (i < m_rows[row].size())
        m_rows[row][i] = text;
}

// A kind that has no shown column reads as empty, just like an empty cell. Code that must tell the
// two apart has to ask ColumnOf as well.
QString CCwDoc::Cell(int row, int kind, int half) const
{
    const int c = ColumnOf(kind, half);
    if (c < 0 || row < 0 || row >= m_rows.size())
        return QString();
    return m_rows.at(row).value(c);
}

int CCwDoc::HalfHasAmounts(int half, int row) const
{
    for (const int k : {KindQuantity, KindForeign, KindPrice, KindRate, KindDebit, KindCredit}) {
        if (nonZero(cellNumber(Cell(row, k, half))))
            return 1;
    }
    return 0;
}

// Despite its name, returns the unit code that applies to the row in the half of the given column,
// falling back to m_unitCode when the column is absent or blank. With adopt set, a differing unit
// also becomes the document's unit through SetUnit.
QString CCwDoc::GetCellValue(int row, int column, bool adopt)
{
    const int half = IsSecondHalfColumn(column);
    QString unit = ColumnOf(KindUnit, half) >= 0 ? Cell(row, KindUnit, half).trimmed() : m_unitCode;
    if (ColumnOf(KindUnit, half) >= 0 && unit.isEmpty())
        unit = m_unitCode;
    if (adopt && unit != m_unitCode)
        SetUnit(unit);
    return unit;
}

// Compares year and month, the first six characters. Bounds 20240301 and 20240315 lie in one
// month; a bound of fewer than six characters counts as several months.
int CCwDoc::IsMultiMonth() const
{
    return m_periodBegin.size() >= 6 && m_periodBegin.left(6) == m_periodEnd.left(6) ? 0 : 1;
}

// A single day needs two identical bounds of full eight-character length, so two equal month
// bounds still count as several days.
int CCwDoc::IsMultiDay() const
{
    return m_periodBegin.size() == 8 && m_periodBegin == m_periodEnd ? 0 : 1;
}

QString CCwDoc::GetRowDateText(int row) const
{
    // Month and day come from the period where it fixes them, otherwise from the row's own columns
    // 71 and 72. Without the needed column the result is empty.
    int month = 0;
    int day = 0;
    if (!IsMultiMonth()) {
        month = m_periodBegin.mid(4, 2).toInt();
    } else {
        const int c = ShownColumnIndex(71);
        if (c < 0)
            return QString();
        month = StrToInt(m_rows.value(row).value(c));
    }
    if (!IsMultiDay()) {
        day = m_periodBegin.mid(6, 2).toInt();
    } else {
        const int c = ShownColumnIndex(72);
        if (c < 0)
            return QString();
        day = StrToInt(m_rows.value(row).value(c));
    }
    // The row holds no year, so the first year that puts the date inside the period is taken. For
    // 202311 to 202402 with month 1 and day 15, 2023 fails and 2024 fits. If the period spans more
    // than a year, the earliest match wins.
    for (int year = GetStartYear(); year <= GetCurrentYear() + 1; ++year) {
        const QString date = MakeDateCode(year, month, day);
        // Each bound is compared over its own length, so a six-character end bound admits every
        // day of its month.
        if (m_periodBegin <= date.left(m_periodBegin.size()) && date.left(m_periodEnd.size()) <= m_periodEnd)
            return date;
    }
    return QString();
}

QString CCwDoc::GetRowPeriodText(int row)
{
    if (CCwBill* header = GetHeaderRecord()) {
        // A failed check leaves the month as it was; the book then opens on that year.
        CheckHeader();
        return header->GetStr(CCwBill::ColMonth).left(4);
    }
    // Without a header record the year is looked up in m_months from the row's date, so it depends
    // on the period and the month and day cells.
    return m_months.GetPeriodOfDate(GetRowDateText(row)).left(4);
}

// ----------------------------------------------------------------------------- opening

void CCwDoc::InitDefaults()
{
    // Expects database, module, document kind and entry mode to be set already, and corrects an
    // entry mode that the document cannot use.
    m_totalsRows = 1;
    m_extraCells = m_hiddenCells;
    if (m_docKind == 2) {
        m_entryMode = 0;
    } else {
        QList<CQords> groups;
        // A negative result is counted as no groups.
        m_groupCount = qMax(0, LoadAuxiliaryGroupList(m_db, qMax(1, m_module), groups, 0));
        if (m_docKind == 0 && m_module == QoModuleAccounting) {
            // Mode 1 splits a line into a main account and its attached auxiliary rows, which has
            // no purpose without auxiliary groups, so it falls back to 0.
            if (m_entryMode == 1 && m_groupCount == 0)
                m_entryMode = 0;
            if (m_entryMode < 0 || m_entryMode > 2)
                m_entryMode = 0;
        } else {
            m_entryMode = 0;
        }
    }
    // Has to follow the correction of m_entryMode, since the mode bits are derived from it.
    RecomputeFlags();
    m_months = CVrlMonth(m_db, m_module);
    m_months.LoadYear(QString::number(GetCurrentYear()));
}

// ----------------------------------------------------------------------------- rows

int CCwDoc::OnAccountEntered(int half, QStringList& row, QString& marks, const CCwBill& record)
{
    // Fills one grid row from a record and returns the half it used. A negative half lets the
    // account decide; the row must already have its full number of cells, as the hidden cells are
    // written by reference without a bounds check.
    const bool accounting = m_module == QoModuleAccounting;
    // Mode 1 shows the main account code alone; the other modes show the key that includes the
    // auxiliary codes.
    const QString text = m_entryMode == 1 ? record.GetStr(CCwBill::ColAccount) : record.AccountKey();
    int valid = 0;
    CCwPrj account;
    CCwBill line(record);
    if (!record.GetStr(CCwBill::ColAccount).isEmpty()) {
        valid = account.CheckAccountEntry(m_db, qMax(1, m_module), m_entryMode != 1, true, m_fullNames, text,
                                          record.GetUnit())
            ? 1
            : 0;
        // In entry mode 2, attribute 1 of the account picks the side: values from 7 up go to half
        // 1. The same threshold sets HidBudget below.
        if (m_entryMode == 2 && half < 0)
            half = account.GetAttribute(1) >= 7 ? 1 : 0;
    }
    const int h = half < 0 ? 0 : half;
    const auto hid = [&](int k) -> QString& { return row[HiddenIndex(h, k)]; };
    hid(HidName) = account.GetName();
    // Packs two attributes into one number for RecomputeFlags: an account with foreign currency
    // but no quantity gives 0 + 2 * 1 = 2.
    hid(HidFlags) = QString::number(account.GetAttribute(6) + 2 * account.GetAttribute(7));
    if (account.GetAttribute(0) != 0)
        hid(HidCategory) = QStringLiteral("1");
    else if (accounting && m_entryMode == 1 && valid && account.CountAuxiliaryGroups() > 0)
        // The amounts of such a line come from its attached rows.
        hid(HidCategory) = QStringLiteral("2");
    hid(HidMainSummary) = record.GetStr(CCwBill::ColMainSummary);
    hid(HidBudget) = QString::number(account.GetAttribute(1) >= 7 ? 1 : 0);
    hid(HidDirection) = accounting && account.GetLong(CQoPrj::ColDirection) < 0 ? QStringLiteral("-1")
                                                                              : QStringLiteral("1");
    CQodw unit;
    int unitCheck = 0;
    if (!record.GetUnit().isEmpty()) {
        unitCheck = unit.CheckCode(m_db, 0, QString(), record.GetUnit());
        if (unitCheck > 0)
            hid(HidUnitName) = unit.GetName();
    }
    // Returns the column index, or -1 when the kind is not shown, so callers can mark or mirror a
    // value just where it has a cell.
    const auto put = [&](int kind, const QString& value) -> int {
        const int c = ColumnOf(kind, h);
        if (c >= 0)
            row[c] = value;
        return c;
    };
    put(KindSummary, record.GetStr(CCwBill::ColSummary));
    const int ac = put(KindAccount, text);
    // An unknown account keeps its text and gets the mark '1' instead of being dropped, so the
    // user can correct it in place.
    if (ac >= 0 && ac < marks.size() && !record.GetStr(CCwBill::ColAccount).isEmpty() && !valid)
        marks[ac] = u'1';
    put(KindName, hid(HidName));
    const int uc = put(KindUnit, record.GetUnit());
    if (uc >= 0 && uc < marks.size())
        marks[uc] = unitCheck == 1 || record.GetUnit().isEmpty() ? u'0' : u'1';
    const double my = line.GetDouble(CCwBill::ColAmount);
    const double nu = line.GetDouble(CCwBill::ColQuantity);
    const double wb = line.GetDouble(CCwBill::ColForeign);
    // With an amount present, the debit or credit column already tells the side and the quantity
    // stands as stored. Without one, the sign has to carry the side: quantity 5 with direction -1
    // shows as -5.
    const int s = qAbs(my) < 0.001 ? int(line.GetLong(CCwBill::ColDirection)) : 1;
    if (put(KindQuantity, DoubleToText(s * nu)) >= 0)
        hid(HidQuantity) = DoubleToText(s * nu);
    if (put(KindForeign, DoubleToText(s * wb)) >= 0)
        hid(HidForeign) = DoubleToText(s * wb);
    // Price and rate are derived, not read from the record: amount 100 and quantity 4 give 25. The
    // check avoids a division by zero and leaves the cell untouched.
    if (qAbs(nu) > 0.000001)
        put(KindPrice, DoubleToText(my / nu));
    if (qAbs(wb) > 0.000001)
        put(KindRate, DoubleToText(my / wb));
    put(line.GetLong(CCwBill::ColDirection) > 0 ? KindDebit : KindCredit, DoubleToText(my));
    return h;
}

// Rebuilds all rows from the records. m_rows, m_rowFlags and halves run in parallel, so each
// insertion or removal must touch all three.
void CCwDoc::LoadRows(const QList<CQords>& records)
{
    m_rows.clear();
    m_rowFlags.clear();
    QList<int> halves;
    const int first = GetAccountingParameterInt(QoModuleAccounting, QoParamBudgetLinesFirst, m_db) ? 1 : 0;
    int front = 0;
    for (const CQords& r : records) {
        QStringList row;
        QString marks;
        NewBlankRow(row, marks);
        const CCwBill record(r);
        const int h = OnAccountEntered(-1, row, marks, record);
        const int budget = StrToInt(row.value(HiddenIndex(h, HidBudget)));
        // Lines whose budget mark equals the parameter move to the front and keep their order.
        // With parameter 0 and marks 0, 1, 0 the first and third lines come before the second.
        // Entry mode 2 is left out because there the two kinds sit side by side.
        if (m_module == QoModuleAccounting && m_entryMode != 2 && !record.GetStr(CCwBill::ColAccount).isEmpty() && budget == first) {
            m_rows.insert(front, row);
            m_rowFlags.insert(front, marks);
            halves.insert(front, h);
            ++front;
        } else {
            m_rows << row;
            m_rowFlags << marks;
            halves << h;
        }
    }
    if (m_entryMode == 2)
        MergeDoubleEntryRows(halves);
}

// Joins each row with the next later row of the opposite half and removes that later row. Halves
// 0, 0, 1, 1 become two rows, the first with the third and the second with the fourth. Rows
// without a partner stay as they are.
void CCwDoc::MergeDoubleEntryRows(QList<int>& halves)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        for (int j = i + 1; j < m_rows.size(); ++j) {
            if (halves.at(j) == halves.at(i))
                continue;
            for (int c = 0; c < m_rows[j].size() && c < m_rows[i].size(); ++c) {
                // Just filled cells are copied, so the blank half of the later row cannot wipe the
                // half already present.
                if (!m_rows[j][c].isEmpty())
                    m_rows[i][c] = m_rows[j][c];
            }
            for (int c = 0; c < m_rowFlags[j].size() && c < m_rowFlags[i].size(); ++c) {
                if (m_rowFlags[j][c] == u'1')
                    m_rowFlags[i][c] = u'1';
            }
            m_rows.removeAt(j);
            m_rowFlags.removeAt(j);
            halves.removeAt(j);
            // One partner per row; leaving the loop here also avoids going on with indexes shifted
            // by the removal.
            break;
        }
    }
}

// Appends one record per row for the given half, blank rows included, and checks nothing, so
// unfinished input survives the trip.
void CCwDoc::CollectHalfRecords(int half, QList<CQords>& records)
{
    for (int r = 0; r < m_rows.size(); ++r) {
        CCwBill rec;
        const QString unit = Cell(r, KindUnit, half).trimmed();
        rec.SetUnit(ColumnOf(KindUnit, half) >= 0 && !unit.isEmpty() ? unit : m_unitCode);
        rec.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
        rec.GetLong(CCwBill::ColDirection) = 1;
        rec.GetStr(CCwBill::ColSummary) = Cell(r, KindSummary, half);
        rec.GetStr(CCwBill::ColAccount) = Cell(r, KindAccount, half);
        rec.GetDouble(CCwBill::ColQuantity) = cellNumber(Cell(r, KindQuantity, half));
        rec.GetDouble(CCwBill::ColForeign) = cellNumber(Cell(r, KindForeign, half));
        double my = RoundDecimal(2, cellNumber(Cell(r, KindDebit, half)));
        // The debit cell takes precedence; credit is read when debit rounds to zero. An empty
        // debit with credit 50 gives amount 50 and direction -1, while two empty cells keep
        // direction 1.
        if (qAbs(my) < 0.001 && ColumnOf(KindCredit, half) >= 0) {
            my = RoundDecimal(2, cellNumber(Cell(r, KindCredit, half)));
            if (qAbs(my) >= 0.001)
                rec.GetLong(CCwBill::ColDirection) = -1;
        }
        rec.GetDouble(CCwBill::ColAmount) = my;
        if (m_module == QoModuleAccounting)
            rec.GetStr(CCwBill::ColMainSummary) = Hidden(r, half, HidMainSummary);
        else
            rec.GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();
        // The composite text goes back as it stands; LoadRows splits it again.
        rec.SetAccountCodes(rec.GetStr(CCwBill::ColAccount));
        records << rec;
    }
}

void CCwDoc::RowsToRecords(QList<CQords>& records)
{
    QList<CQords> out;
    CollectHalfRecords(0, out);
    if (m_module == QoModuleAccounting && m_entryMode == 2) {
        CollectHalfRecords(1, out);
        // Every row yields a record for both halves, so those with no summary, account or amount
        // are removed. Running backwards keeps the remaining indexes valid. In the other modes
        // blank rows stay, one record per row.
        for (qsizetype i = out.size() - 1; i >= 0; --i) {
            const CCwBill r(out.at(i));
            if (r.GetStr(CCwBill::ColSummary).isEmpty() && r.AccountKey().isEmpty() && r.IsZeroAmount())
                out.removeAt(i);
        }
    }
    records += out;
}

// Returns 1 and appends the lines when all of them pass. Lines gather in a local list first, so a
// failure leaves the caller's records untouched.
int CCwDoc::RowToRecords(QList<CQords>& records, QPoint& errorCell, CQoQuestion& question)
{
    QList<CQords> out;
    if (!ValidateLedgerRow(0, out, errorCell, question))
        return 0;
    if (m_module == QoModuleAccounting && m_entryMode == 2 && !ValidateLedgerRow(1, out, errorCell, question))
        return 0;
    if (m_module == QoModuleAccounting)
        OrderLinesBySide(m_db, out);
    records += out;
    return 1;
}

// Checks the rows of one half and stops at the first problem, returning 0. errorCell holds column
// and row and is moved before each group of checks, so an early return already points at the cell
// concerned.
int CCwDoc::ValidateLedgerRow(int half, QList<CQords>& records, QPoint& errorCell, CQoQuestion& question)
{
    enum { QuantitySign = 1 << (2 * 0), ForeignSign = 1 << 1 };
    // Gives each half its own pair of consent bits: 1 and 2 for half 0, 4 and 8 for half 1. An
    // answer given for one half does not cover the other.
    const int consentShift = half * 2;
    const bool accounting = m_module == QoModuleAccounting;
    // The account text last checked: a following row of the same text needs no second check.
    QString checkedText;
    CCwPrj account;
    const auto fail = [&](const QString& message) {
        m_db->SetErrorText(message);
        return 0;
    };
    for (int r = 0; r < m_rows.size(); ++r) {
        bool blank;
        if (accounting && m_entryMode == 2) {
            // Looks at the cells of this half alone, since the other half of the same row may be
            // filled. The unit is not among them, so a row holding just a unit is skipped.
            blank = true;
            for (const int k : {KindSummary, KindAccount, KindName, KindQuantity, KindForeign, KindPrice, KindRate,
                                KindDebit, KindCredit})
                blank = blank && Cell(r, k, half).trimmed().isEmpty();
        } else {
            blank = IsRowBlank(r) != 0;
        }
        if (blank)
            continue;
        CCwBill rec;
        rec.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
        errorCell = QPoint(0, r);
        rec.GetStr(CCwBill::ColSummary) = Cell(r, KindSummary, half);

        errorCell.setX(qMax(0, ColumnOf(KindUnit, half)));
        const QString unitText = Cell(r, KindUnit, half).trimmed();
        rec.SetUnit(ColumnOf(KindUnit, half) >= 0 && !unitText.isEmpty() ? unitText : m_unitCode);
        if (!rec.GetUnit().isEmpty()) {
            CQodw unit;
            if (unit.CheckCode(m_db, 0, QString(), rec.GetUnit()) != 1)
                return 0;
        }
        if (!accounting && !m_rootUnit.isEmpty() && !rec.GetUnit().startsWith(m_rootUnit))
            return fail(QStringLiteral("此单位不属于当前根单位！"));

        const int ac = ColumnOf(KindAccount, half);
        errorCell.setX(qMax(0, ac));
        QString text;
        if (ac >= 0)
            text = Cell(r, KindAccount, half).trimmed();
        else if (accounting)
            return fail(QStringLiteral("没有科目栏！"));
        else
            text = GetRowAccountText(r);

        // Only the very same account text, unit and mode may skip the check: the main code
        // alone is not enough, since its auxiliary codes may be missing.
        const QString checkKey = rec.GetUnit() + u'\x1f' + text;
        if (checkKey != checkedText) {
            if (!account.CheckAccountEntry(m_db, qMax(1, m_module), m_entryMode != 1, true, m_fullNames, text,
                                           rec.GetUnit()))
                return 0;
            checkedText = checkKey;
        }
        rec.SetAccountCodes(text);
        if (accounting)
            SetHidden(r, half, HidDirection, QString::number(account.GetLong(CQoPrj::ColDirection) < 0 ? -1 : 1));

        double nu = cellNumber(Cell(r, KindQuantity, half));
        double wb = cellNumber(Cell(r, KindForeign, half));
        // A quantity or foreign amount left in a cell is discarded when the account does not keep
        // that figure, so it reaches neither the record nor the sign checks.
        if (!account.GetAttribute(6))
            nu = 0;
        if (!account.GetAttribute(7))
            wb = 0;
        rec.GetDouble(CCwBill::ColQuantity) = nu;
        rec.GetDouble(CCwBill::ColForeign) = wb;

        errorCell.setX(qMax(0, ColumnOf(KindDebit, half)));
        double my = RoundDecimal(2, cellNumber(Cell(r, KindDebit, half)));
        int f = 1;
        if (qAbs(my) <= 0.001) {
            f = -1;
            my = ColumnOf(KindCredit, half) >= 0 ? RoundDecimal(2, cellNumber(Cell(r, KindCredit, half))) : 0.0;
            // With both amounts zero the direction returns to 1; a line carrying just a quantity
            // then expresses its side by the sign, matching what OnAccountEntered displays.
            if (!nonZero(my))
                f = 1;
        }
        rec.GetDouble(CCwBill::ColAmount) = my;
        rec.GetLong(CCwBill::ColDirection) = f;

        // A main line of the main and attached mode takes its amount from its attached rows
        // when the voucher is saved.
        const bool attached = IsVoucherDocument() && m_entryMode == 1 && account.CountAuxiliaryGroups() > 0;
        if (!attached && !nonZero(my) && !nonZero(nu) && !nonZero(wb))
            return fail(QStringLiteral("金额为零"));
        // Opposite signs, such as amount 100 with quantity -5, need the user's consent. The error
        // text is emptied and a question raised instead; a later call gets past this point once
        // the bit is granted.
        if (Sign(my) * Sign(nu) < 0 && !question.IsGranted(QuantitySign << consentShift)) {
            errorCell.setX(qMax(0, ColumnOf(KindQuantity, half)));
            m_db->SetErrorText(QString());
            question.Raise(QStringLiteral("数量、金额不同号，保存吗？"), QuantitySign << consentShift);
            return 0;
        }
        if (Sign(my) * Sign(wb) < 0 && !question.IsGranted(ForeignSign << consentShift)) {
            errorCell.setX(qMax(0, ColumnOf(KindForeign, half)));
            m_db->SetErrorText(QString());
            question.Raise(QStringLiteral("外币金额、本位币金额不同号，保存吗？"), ForeignSign << consentShift);
            return 0;
        }
        if (accounting)
            rec.GetStr(CCwBill::ColMainSummary) = Hidden(r, half, HidMainSummary);
        if (!CheckRecord(rec, r, errorCell))
            return 0;
        // Attribute 1 is stored as the class, the same value that picks the half when the line is
        // loaded.
        rec.GetLong(CCwBill::ColClass) = account.GetAttribute(1);
        records << rec;
    }
    return 1;
}

// ----------------------------------------------------------------------------- texts

QString CCwDoc::GetCellText(int row, int column, const QString& area)
{
    // When no name column is shown, the account cell displays the account name, preceded by the
    // code if m_showMainCode is set. This affects the display alone: the stored cell keeps the
    // code that validation reads.
    if (area == kText) {
        const int halves = m_module == QoModuleAccounting && m_entryMode == 2 ? 2 : 1;
        for (int h = 0; h < halves; ++h) {
            if (KindOf(column) != KindAccount + HalfOffset * h || ColumnOf(KindName, h) >= 0)
                continue;
            QString shown;
            if (m_showMainCode) {
                QString plain = m_rows.value(row).value(column);
                QStringList parts;
                SplitTaggedText(plain, parts);
                shown = plain + u' ';
            }
            return shown + Hidden(row, h, HidName);
        }
    }
    return CQoDoc::GetCellText(row, column, area);
}

QString CCwDoc::GetCellTip(int row, int column, const QString& area, int* flag)
{
    if (area != kText)
        return QString();
    const int h = IsSecondHalfColumn(column);
    // Tested before the input hints, so a line generated by another module shows this notice on
    // all its columns.
    if (StrToInt(Hidden(row, h, HidCategory)) != 0 && m_module != QoModuleAccounting)
        return QStringLiteral("别的模块生成的数据，不能修改或删除。");
    // Removing the half offset lets both halves share the same hints.
    const int k = KindOf(column) - HalfOffset * h;
    if (k == KindSummary)
        return m_readOnly ? QString() : QStringLiteral("若摘要为空，按F2键或双击鼠标，可就近拷贝其它行的摘要。");
    if (k == KindAccount && !m_readOnly && Cell(row, KindAccount, h).isEmpty())
        return QStringLiteral("请在此处录入科目代码")
            + QStringLiteral("\n按F2、Enter键或双击鼠标，可调出科目目录框选择科目。")
            + QStringLiteral("\n若要新增和修改科目，调出科目目录框后即可操作。");
    return QString();
}

void CCwDoc::OnHeadFootCell(int fieldIndex, QString* text, int flag)
{
    // A nonzero flag reads the header field into text, zero writes text back into the header. The
    // field is chosen by the note of the template's header cell.
    CCwBill* header = GetHeaderRecord();
    if (!header || !text)
        return;
    GetHeaderField(m_template.headNotes.value(fieldIndex).Note(), *text, *header, flag != 0);
}

void CCwDoc::GetHeaderField(const QString& field, QString& text, CCwBill& record, bool toText)
{
    // The date is one eight-character text, year, month and day in fixed positions, and the three
    // date fields below each read or replace their own part. A shorter date is padded before
    // reading so that these positions hold.
    QString& t = record.GetStr(CCwBill::ColDate);
    if (toText && !t.isEmpty() && t.size() != 8)
        PadLeftWithZeros(t, 8, true);
    const bool accounting = m_module == QoModuleAccounting;
    if (field == QStringLiteral("凭证号")) {
        // In accounting the voucher number joins class letters and a sequence, so setting either
        // part passes the other one back in unchanged.
        if (toText)
            text = accounting ? record.GetVoucherSequence() : record.GetStr(CCwBill::ColNumber);
        else if (accounting)
            record.SetVoucherNumber(record.GetVoucherClassLetters(), text.trimmed());
        else
            record.GetStr(CCwBill::ColNumber) = text;
    } else if (field == QStringLiteral("凭证字") && accounting) {
        if (toText)
            text = record.GetVoucherClassLetters();
        else
            record.SetVoucherNumber(text.trimmed(), record.GetVoucherSequence());
    } else if (field == QStringLiteral("附件数")) {
        if (toText) {
            const int pn = int(record.GetLong(CCwBill::ColAttachments));
            // A zero count appears as a blank in open mode 0, while other modes show the 0.
            text = pn == 0 && m_openMode == 0 ? QString() : QString::number(pn);
        } else {
            record.GetLong(CCwBill::ColAttachments) = StrToInt(text);
        }
    } else if (field == QStringLiteral("制证年")) {
        // The year is padded with blanks to four characters on writing, so a partly typed year
        // does not shift month and day; reading trims them off again.
        if (toText)
            text = t.left(4).trimmed();
        else
            t = QStringLiteral("%1").arg(text, -4) + t.mid(4);
    } else if (field == QStringLiteral("制证月")) {
        // A one-digit month gets a leading zero: writing "3" into 20240115 gives 20240315.
        if (toText)
            text = t.mid(4, 2);
        else
            t = t.left(4) + text.trimmed().rightJustified(2, u'0') + t.mid(6);
    } else if (field == QStringLiteral("制证日")) {
        // The day is the last part, so nothing after it is kept.
        if (toText)
            text = t.mid(6, 2);
        else
            t = t.left(6) + text.trimmed().rightJustified(2, u'0');
    } else if (field == QStringLiteral("出纳员")) {
        if (toText)
            text = record.GetStr(CCwBill::ColCashier);
        else
            // A choice from the operator list reads "code name": the code is kept.
            record.GetStr(CCwBill::ColCashier) = text.trimmed().section(u' ', 0, 0);
    }
}
