/*
 * Keeps the attached rows that break a voucher line down by auxiliary codes, and ties them to the
 * lines of the grid. The rows of the whole voucher share one list, m_attached; a row belongs to a
 * line by unit, account and direction, where 1 is debit and -1 is credit. SetCurrentLine sets the
 * unit, account, direction and column flags of the current line, and the row lookup, the column
 * mapping and the inserting methods read that state, so it must run before them. SetAttachedMode
 * splits the grid's lines into main lines and attached rows or merges them back.
 * ValidateVoucherLines checks the rows into records and leaves any fault for showAttachFault to
 * point at.
 */
#include "vouchers/CwpzDoc.h"

#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoQuestion.h"
#include "views/FormView.h"

#include <QScopeGuard>

namespace {

const QString kLineArea = QStringLiteral("TEXT");

// Reads a grid or pane text as a number: " 1,234.50 " gives 1234.5, while empty text or anything
// that is no number gives 0 without an error.
double attachedValue(const QString& text)
{
    QString t = text.trimmed();
    t.remove(u',');
    return IsNumberText(t, -1, -1) ? StrToDouble(t) : 0.0;
}

// Figures within 1e-7 of zero count as zero, so rounding residue neither fills a row nor gives it
// a sign.
bool attachedNonZero(double v)
{
    return qAbs(v) > 1e-7;
}

int attachedSign(double v)
{
    return v > 1e-7 ? 1 : (v < -1e-7 ? -1 : 0);
}

// A quotient shown beside the amount; a negative one means nothing and shows as 0.
QString attachedQuotient(double amount, double by)
{
    // A zero divisor gives empty text, not "0": a row without a quantity shows no price at all.
    if (qAbs(by) < 1e-7)
        return QString();
    const double q = amount / by;
    return DoubleToText(q < -1e-7 ? 0.0 : q);
}

bool attachedHasCodes(const CCwBill& row)
{
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (!row.GetStr(CCwBill::ColAux0 + g).trimmed().isEmpty())
            return true;
    }
    return false;
}

// A row that carries nothing: no code, no summary, no figure.
bool isBlankAttached(const CCwBill& row)
{
    // Unit, account and direction are left out on purpose: a fresh row from newAttachRow carries
    // all three and must still count as blank.
    return !attachedHasCodes(row) && row.GetStr(CCwBill::ColSummary).trimmed().isEmpty()
        && !attachedNonZero(row.GetDouble(CCwBill::ColAmount)) && !attachedNonZero(row.GetDouble(CCwBill::ColQuantity))
        && !attachedNonZero(row.GetDouble(CCwBill::ColForeign));
}

} // namespace

// ----------------------------------------------------------------------------- rows and texts

void CCwpzDoc::fillAttachTexts(AttachedRow& a) const
{
    // One character per auxiliary group, '1' where the code was found. It starts as all zeros so
    // that empty and unknown codes need no further step.
    a.found = QString(kQoAuxGroups, u'0');
    const QString unit = a.row.GetUnit();
    // A code not found is only drawn in blue here: its reason is the save's to give.
    const QString kept = m_db->GetLastError();
    // CheckCode and LoadCodePath may overwrite the database's last error. The guard puts the
    // earlier text back on every way out.
    const auto restore = qScopeGuard([&] { m_db->SetErrorText(kept); });
    for (int g = 0; g < kQoAuxGroups; ++g) {
        const QString code = a.row.GetStr(CCwBill::ColAux0 + g).trimmed();
        // The bare code is the fallback text and remains when the code is not found.
        a.texts[g] = code;
        if (code.isEmpty())
            continue;
        CQoPrj subject;
        QString path;
        if (subject.CheckCode(m_db, QoAccountSubjects + g, unit, code) != 1)
            continue;
        a.found[g] = u'1';
        if (m_fullNames && subject.LoadCodePath(m_db, QoAccountSubjects + g, unit, code, &path) >= 0
            && !path.isEmpty())
            a.texts[g] = path;
        else
            a.texts[g] = code + u' ' + subject.GetName();
    }
}

// Takes the keys of the current line, so that belongsToLine accepts the new row at once. Without a
// found account the row gets an empty account and belongs to no line.
CCwpzDoc::AttachedRow CCwpzDoc::newAttachRow() const
{
    AttachedRow a;
    a.row.SetUnit(m_lineUnit);
    a.row.GetStr(CCwBill::ColAccount) = m_lineFound ? m_lineAccount.GetCode() : QString();
    a.row.GetLong(CCwBill::ColDirection) = m_lineDirection;
    a.found = QString(kQoAuxGroups, u'0');
    return a;
}

// With reset, replaces all attached rows and forgets the current line, so SetCurrentLine has to
// follow before the pane's rows can be found. Without it, the rows are added behind those present
// and the current line stays.
void CCwpzDoc::LoadAttachedRows(const QList<CQords>& rows, bool reset)
{
    QList<CQords> given = rows;
    if (reset) {
        m_attached.clear();
        for (int& mode : m_lineModes)
            mode = 0;
        m_lineBits = 0;
        m_lineDirection = 0;
        m_lineUnit = m_unitCode;
        m_lineAccount = CCwPrj();
        m_lineFound = 0;
        m_lineRow = -1;
        // After a reset the list holds at least one row, blank if need be.
        if (given.isEmpty())
            given << CCwBill();
    }
    for (const CQords& r : std::as_const(given)) {
        AttachedRow a;
        a.row = CCwBill(r);
        const double my = a.row.GetDouble(CCwBill::ColAmount);
        const double nu = a.row.GetDouble(CCwBill::ColQuantity);
        const double wb = a.row.GetDouble(CCwBill::ColForeign);
        a.amount = DoubleToText(my);
        a.quantity = DoubleToText(nu);
        a.foreign = DoubleToText(wb);
        // Price and rate are not taken from the record but derived here: amount 100 with quantity
        // 4 shows price 25.
        a.price = attachedQuotient(my, nu);
        a.rate = attachedQuotient(my, wb);
        fillAttachTexts(a);
        m_attached << a;
    }
}

// ----------------------------------------------------------------------------- the current line

bool CCwpzDoc::LineHasAttachedTable() const
{
    return m_entryMode == 1 && m_lineFound && m_lineAccount.CountAuxiliaryGroups() > 0;
}

// Makes a grid line current: finds its account, settles its direction and hands that to the
// waiting rows. Returns 0 when the grid lacks an account, debit or credit column, otherwise 1.
// Outside the line area only the account and unit are reset.
int CCwpzDoc::SetCurrentLine(int row, const QString& area)
{
    if (NormalizeAreaName(area) != kLineArea) {
        m_lineAccount = CCwPrj();
        m_lineFound = 0;
        m_lineUnit = m_unitCode;
        return 1;
    }
    const int ac = ColumnOf(KindAccount, 0);
    // Taken before unit and account change, to tell further down whether the cursor is still on
    // the same line.
    const QString previous = m_lineUnit + u'\\' + m_lineAccount.GetCode();
    m_lineUnit = GetCellValue(row, qMax(0, ac), false);
    if (ac < 0 || ColumnOf(KindDebit, 0) < 0 || ColumnOf(KindCredit, 0) < 0)
        return 0;
    if (row >= 0 && row < m_rows.size()) {
        const QString code = Cell(row, KindAccount, 0).trimmed();
        if (code.isEmpty()) {
            m_lineAccount = CCwPrj();
            // The account is looked up again only when code or unit changed, as this runs on
            // cursor moves within a line too.
            m_lineFound = 0;
        } else if (code != m_lineAccount.GetCode() || m_lineUnit != m_lineAccount.GetUnit()) {
            CCwPrj account;
            // The reason of a code that is no account stays with the grid's own check.
            const QString kept = m_db->GetLastError();
            m_lineFound = account.CheckAccountEntry(m_db, 1, false, true, m_fullNames, code, m_lineUnit) ? 1 : 0;
            m_db->SetErrorText(kept);
            account.SetUnit(m_lineUnit);
            m_lineAccount = account;
        }
    }
    // Blank rows give up their old direction, so that SetLineDirection can hand them the one found
    // below. Those of other accounts wait at 0 until their account is current again.
    for (AttachedRow& a : m_attached) {
        if (isBlankAttached(a.row))
            a.row.GetLong(CCwBill::ColDirection) = 0;
    }
    const QString code = m_lineFound ? m_lineAccount.GetCode() : QString();
    const auto amount = [this](int r, int kind) { return attachedValue(Cell(r, kind, 0)); };
    int direction = 0;
    // The line's own amount decides first; the guesses below serve only a line with neither debit
    // nor credit.
    if (attachedNonZero(amount(row, KindDebit))) {
        direction = 1;
    } else if (attachedNonZero(amount(row, KindCredit))) {
        direction = -1;
    } else {
        // Look for the first other line with the same account and unit, since the two would then
        // stand on opposite sides.
        int other = -1;
        for (int r = 0; r < m_rows.size() && other < 0; ++r) {
            if (r != row && Cell(r, KindAccount, 0).trimmed() == code && GetCellValue(r, ac, false) == m_lineUnit)
                other = r;
        }
        // The current line takes the side the other one leaves free. If neither has an amount, the
        // upper is debit and the lower credit: with such lines at rows 2 and 5, row 2 gets 1 and
        // row 5 gets -1.
        if (other >= 0) {
            if (qAbs(amount(other, KindDebit)) > 1e-5)
                direction = -1;
            else if (qAbs(amount(other, KindCredit)) > 1e-5)
                direction = 1;
            else
                direction = other < row ? -1 : 1;
        } else {
            // With no second line, rows already entered for this account tell the side. Blank ones
            // were set to 0 above and are passed over.
            for (const AttachedRow& a : std::as_const(m_attached)) {
                const int f = int(a.row.GetLong(CCwBill::ColDirection));
                if (f != 0 && a.row.GetUnit() == m_lineUnit && a.row.GetStr(CCwBill::ColAccount) == code) {
                    direction = f;
                    break;
                }
            }
        }
    }
    // The side chosen for a line without amounts stays while the cursor stays on the line.
    if (direction == 0 && row == m_lineRow && previous == m_lineUnit + u'\\' + code)
        direction = m_lineDirection;
    m_lineRow = row;
    SetLineDirection(direction);
    // The pane's columns follow the account: a group with mode 0 has none, and without a found
    // account no group has.
    for (int g = 0; g < kQoAuxGroups; ++g)
        m_lineModes[g] = m_lineFound ? m_lineAccount.GetAuxiliaryModeAt(g) : 0;
    // Bit 0 shows the quantity and price columns, bit 1 the foreign amount and rate columns;
    // GetAttachColumn and AttachItemOfColumn both read them.
    m_lineBits = m_lineFound ? m_lineAccount.GetAttribute(6) + 2 * m_lineAccount.GetAttribute(7) : 0;
    // The line's amounts come from its attached rows: the grid keeps them locked.
    if (LineHasAttachedTable() && StrToInt(Hidden(row, 0, HidCategory)) == 0)
        SetHidden(row, 0, HidCategory, QStringLiteral("2"));
    return 1;
}

// Also gives the direction to rows of the account that have none yet, which brings them into the
// current line. A direction of 0 is only stored and leaves the rows alone.
void CCwpzDoc::SetLineDirection(int direction)
{
    m_lineDirection = direction;
    if (direction == 0)
        return;
    const QString code = m_lineAccount.GetCode();
    for (AttachedRow& a : m_attached) {
        if (a.row.GetLong(CCwBill::ColDirection) == 0 && a.row.GetStr(CCwBill::ColAccount) == code)
            a.row.GetLong(CCwBill::ColDirection) = direction;
    }
}

// Moves the rows from the opposite side along with the line. Changing m_lineDirection alone would
// make belongsToLine reject them and the pane lose them.
void CCwpzDoc::TurnLineDirection(int direction)
{
    const QString code = m_lineAccount.GetCode();
    for (AttachedRow& a : m_attached) {
        if (a.row.GetStr(CCwBill::ColAccount) == code && a.row.GetLong(CCwBill::ColDirection) == -direction)
            a.row.GetLong(CCwBill::ColDirection) = direction;
    }
    m_lineDirection = direction;
}

void CCwpzDoc::RefreshAttachTexts()
{
    for (AttachedRow& a : m_attached)
        fillAttachTexts(a);
}

// The one test of which rows the pane shows. All three keys count, so a debit and a credit line of
// the same account keep separate rows.
bool CCwpzDoc::belongsToLine(const CCwBill& row) const
{
    return m_lineFound && row.GetUnit() == m_lineUnit && row.GetStr(CCwBill::ColAccount) == m_lineAccount.GetCode()
        && row.GetLong(CCwBill::ColDirection) == m_lineDirection;
}

int CCwpzDoc::CountAttachRows() const
{
    int n = 0;
    for (const AttachedRow& a : m_attached)
        n += belongsToLine(a.row) ? 1 : 0;
    return n;
}

// Turns the pane's row number n into an index in m_attached. If the line's rows stand at indexes 0
// and 3, n = 1 gives 3. A missing or negative n gives the list's size, so callers must compare
// before using it.
int CCwpzDoc::FindAttachRow(int n) const
{
    for (int i = 0; i < m_attached.size(); ++i) {
        if (belongsToLine(m_attached.at(i).row) && n-- == 0)
            return i;
    }
    return int(m_attached.size());
}

// Finds the first grid row with these keys, or -1 if there is none or a needed column is missing.
int CCwpzDoc::FindLineRow(const QString& unit, const QString& account, int direction) const
{
    const int ac = ColumnOf(KindAccount, 0);
    if (ac < 0 || ColumnOf(KindDebit, 0) < 0 || ColumnOf(KindCredit, 0) < 0)
        return -1;
    const bool unitColumn = ColumnOf(KindUnit, 0) >= 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        // Only a credit above 0.001 makes a line -1; a line without amounts is therefore found as
        // debit.
        const int f = attachedValue(Cell(r, KindCredit, 0)) > 0.001 ? -1 : 1;
        const QString rowUnit = Cell(r, KindUnit, 0).trimmed();
        // An empty unit cell, or a grid without a unit column, stands for the voucher's own unit.
        if ((unitColumn && !rowUnit.isEmpty() ? rowUnit : m_unitCode) == unit
            && Cell(r, KindAccount, 0).trimmed() == account && f == direction)
            return r;
    }
    return -1;
}

void CCwpzDoc::ReorderAttachedRows(int flag)
{
    QList<CQords> rows;
    QList<int> lineOf;
    for (const AttachedRow& a : std::as_const(m_attached)) {
        rows << a.row;
        // The grid line of each row, -1 for a row without one, in step with the list of records.
        lineOf << FindLineRow(a.row.GetUnit(), a.row.GetStr(CCwBill::ColAccount),
                              int(a.row.GetLong(CCwBill::ColDirection)));
    }
    // The result lists indexes into m_attached, and the list is rebuilt from them alone: a row
    // whose index is absent would be lost.
    const QList<int> order = ::ReorderAttachedRows(rows, lineOf, flag);
    QList<AttachedRow> reordered;
    for (const int i : order)
        reordered << m_attached.at(i);
    m_attached = reordered;
    // Row positions have changed, so visible panes must lay out again.
    for (QWidget* view : Views()) {
        if (auto* form = qobject_cast<CQoFormView*>(view); form && form->inherits("CCkView") && form->isVisible()) {
            form->LoadLayout();
            form->UpdateScrollSizes(true);
        }
    }
}

void CCwpzDoc::ApplyCompactFormat(int on)
{
    // The lines are found by their full cells: before the compact format empties repeated
    // ones, or after it filled them again.
    if (on)
        ReorderAttachedRows(1);
    CCwDoc::ApplyCompactFormat(on);
    if (!on)
        ReorderAttachedRows(0);
}

// ----------------------------------------------------------------------------- columns and cells

int CCwpzDoc::GetAttachColumn(int item) const
{
    // An item's column is the number of shown columns before it. With the summary, two groups in
    // use, quantity on and foreign off, the amount stands in column 1 + 2 + 2 = 5.
    const int q = m_lineBits & 1;
    const int f = (m_lineBits >> 1) & 1;
    int column = m_showSummary ? 1 : 0;
    // A group counts once whatever its mode digit: the pane has one column per group in use.
    for (int g = 0; g < qMin(item, kQoAuxGroups); ++g)
        column += m_lineModes[g] != 0 ? 1 : 0;
    column += item > ItemQuantity ? q : 0;
    column += item > ItemPrice ? q : 0;
    column += item > ItemForeign ? f : 0;
    column += item > ItemRate ? f : 0;
    return column;
}

// The inverse of GetAttachColumn: -1 is the leading summary column, -2 a column that shows
// nothing.
int CCwpzDoc::AttachItemOfColumn(int column) const
{
    if (m_showSummary && column == 0)
        return -1;
    for (int item = 0; item <= ItemAmount; ++item) {
        const bool shown = item < kQoAuxGroups              ? m_lineModes[item] != 0
                           : item == ItemQuantity || item == ItemPrice ? (m_lineBits & 1) != 0
                           : item == ItemForeign || item == ItemRate   ? (m_lineBits & 2) != 0
                                                                          : true;
        // The shown test is needed because a hidden item gets the same number as the next shown
        // one.
        if (shown && GetAttachColumn(item) == column)
            return item;
    }
    return -2;
}

// For another area only the defaults are returned, and decimals keeps the caller's value.
void CCwpzDoc::GetAttachCellText(int row, int column, const QString& area, QString& text, QString& valueType,
                                 int& width, int& decimals) const
{
    text.clear();
    valueType = QStringLiteral("NUMBER");
    width = 18;
    if (NormalizeAreaName(area) != kLineArea)
        return;
    const int item = AttachItemOfColumn(column);
    decimals = item == ItemAmount ? 2 : 6;
    const int i = FindAttachRow(row);
    if (i >= m_attached.size())
        return;
    const AttachedRow& a = m_attached.at(i);
    switch (item) {
    case ItemAmount: text = a.amount; break;
    case ItemRate: text = a.rate; break;
    case ItemForeign: text = a.foreign; break;
    case ItemPrice: text = a.price; break;
    case ItemQuantity: text = a.quantity; break;
    case ItemSummary:
        text = a.row.GetStr(CCwBill::ColSummary);
        valueType = QStringLiteral("STRING");
        width = 100;
        break;
    case ItemNone: break;
    default:
        // The cell gives the bare code; the name or path for it lies in a.texts.
        text = a.row.GetStr(CCwBill::ColAux0 + item);
        valueType = QStringLiteral("STRING");
        width = 29;
        break;
    }
}

// Stores what was typed as text and its number in the record. Figures do not affect each other
// here: a new amount leaves price and rate as they were.
void CCwpzDoc::SetAttachCellText(int row, int column, const QString& area, const QString& text)
{
    if (NormalizeAreaName(area) != kLineArea)
        return;
    const int i = FindAttachRow(row);
    if (i >= m_attached.size())
        return;
    AttachedRow& a = m_attached[i];
    const int item = AttachItemOfColumn(column);
    switch (item) {
    case ItemAmount:
        a.amount = text;
        // The record is rounded to two decimals while the text stays as typed: "12.345" is still
        // shown although the record holds a rounded figure.
        a.row.GetDouble(CCwBill::ColAmount) = RoundDecimal(2, attachedValue(text));
        a.row.GetLong(CCwBill::ColDirection) = m_lineDirection;
        break;
    case ItemRate: a.rate = text; break;
    case ItemForeign:
        a.foreign = text;
        a.row.GetDouble(CCwBill::ColForeign) = attachedValue(text);
        break;
    // Price and rate have no place in the record; only their texts are kept.
    case ItemPrice: a.price = text; break;
    case ItemQuantity:
        a.quantity = text;
        a.row.GetDouble(CCwBill::ColQuantity) = attachedValue(text);
        break;
    case ItemSummary: a.row.GetStr(CCwBill::ColSummary) = text; break;
    case ItemNone: break;
    default:
        // The new code needs its name and its found mark looked up again.
        a.row.GetStr(CCwBill::ColAux0 + item) = text.trimmed();
        fillAttachTexts(a);
        break;
    }
}

// ----------------------------------------------------------------------------- inserting and moving

void CCwpzDoc::AppendAttachRow()
{
    m_attached << newAttachRow();
}

// A positive count adds blank rows behind the line's last one, a negative count removes rows from
// its end.
void CCwpzDoc::InsertAttachRow(int count)
{
    const int n = CountAttachRows();
    if (count > 0) {
        // New rows go next to the line's own rows in the shared list, or to the end if it has
        // none.
        const int at = n > 0 ? FindAttachRow(n - 1) + 1 : int(m_attached.size());
        for (int k = 0; k < count; ++k)
            m_attached.insert(at, newAttachRow());
    } else if (count < 0) {
        // Removing from the last position upwards keeps the lower positions valid: with 5 rows and
        // count -2, positions 4 and 3 go. No more than n are removed.
        for (int k = 0; k < qMin(n, -count); ++k)
            m_attached.removeAt(FindAttachRow(n - 1 - k));
    }
    // A found line keeps at least one row to type into.
    if (CountAttachRows() == 0)
        AppendAttachRow();
}

// Moves the pane's rows first to last by count places, down if positive and up if negative. The
// rows in the way are dropped and blank ones fill the gap.
void CCwpzDoc::ShiftAttachRows(int first, int last, int count)
{
    // Down: with first 1, last 2 and count 1, the row at 3 is removed and a blank one inserted at
    // 1, so the old 1 and 2 become 2 and 3.
    int removeAt = last + 1;
    int insertAt = first;
    if (count < 0) {
        // Up: with first 2, last 3 and count -1, the row at 1 is removed and a blank one goes in
        // at 3. That position already allows for the removal.
        removeAt = first + count;
        insertAt = last + count + 1;
        count = -count;
    }
    // A block that would move above the first row is not moved at all.
    if (removeAt < 0)
        return;
    for (int k = 0; k < count; ++k) {
        // The position stays the same in each round, as the next row moves up into it.
        const int i = FindAttachRow(removeAt);
        if (i >= m_attached.size())
            break;
        m_attached.removeAt(i);
    }
    const int at = qMin(FindAttachRow(insertAt), int(m_attached.size()));
    for (int k = 0; k < count; ++k)
        m_attached.insert(at, newAttachRow());
}

// Sums the current line's rows by pane position, from included and to excluded; a negative to
// means up to the last row.
double CCwpzDoc::SumAttachAmounts(int from, int to) const
{
    double sum = 0;
    int p = 0;
    for (const AttachedRow& a : m_attached) {
        if (!belongsToLine(a.row))
            continue;
        if (p >= from && (to < 0 || p < to))
            sum += a.row.GetDouble(CCwBill::ColAmount);
        ++p;
    }
    return sum;
}

// ----------------------------------------------------------------------------- modes and lines

int CCwpzDoc::SetAttachedMode(int on)
{
    // Nothing to do in mode 2, or when the wanted mode is already set.
    if (m_entryMode == 2 || (on ? 1 : 0) == (m_entryMode == 1 ? 1 : 0))
        return 0;
    if (on && m_groupCount == 0)
        return 0;
    ForEachHeadFootCell(0);
    QList<CQords> lines;
    // The grid must be read into records now, because its rows are cleared further down.
    RowsToRecords(lines);
    QList<CQords> details;
    if (on) {
        // The composite texts are split already: the lines with auxiliary codes become the
        // attached rows of their main lines.
        details = lines;
        OrderVoucherLines(lines, details);
    } else {
        // Rows whose line was taken out of the grid went with it.
        for (const AttachedRow& a : std::as_const(m_attached)) {
            bool lined = false;
            for (const CQords& line : std::as_const(lines)) {
                lined = lined
                    || (line.GetUnit() == a.row.GetUnit()
                        && line.GetStr(CCwBill::ColAccount) == a.row.GetStr(CCwBill::ColAccount)
                        && line.GetLong(CCwBill::ColDirection) == a.row.GetLong(CCwBill::ColDirection));
            }
            if (lined && !isBlankAttached(a.row))
                details << a.row;
        }
        // Merging puts the attached rows back into the lines. Details are then emptied, so that
        // the load below starts with one blank row.
        MergeVoucherLines(lines, details);
        details.clear();
    }
    m_entryMode = on ? 1 : 0;
    // Each mode keeps its own template.
    m_flags = GetModeBits();
    m_request.number = m_flags;
    m_rows.clear();
    m_rowFlags.clear();
    LoadData();
    LoadRows(lines);
    // The loaded lines may themselves change the flags; then the template is loaded again, and the
    // lines with it.
    if (RecomputeFlags()) {
        LoadData();
        LoadRows(lines);
    }
    if (m_rows.isEmpty())
        InitBlankBody();
    ForEachHeadFootCell(1);
    LoadAttachedRows(details, true);
    // The reload forgot the current line, so the first one is chosen before listeners hear of the
    // change.
    SetCurrentLine(0, kLineArea);
    emit voucherChanged();
    return 1;
}

// Rows with auxiliary codes join the attached rows, and lines already in the grid get a new
// amount. On return, rows holds only the main lines the caller still has to add.
void CCwpzDoc::TakeGeneratedLines(QList<CQords>& rows)
{
    if (m_entryMode != 1)
        return;
    // The lines of a template name no unit: they belong to the voucher's.
    for (CQords& r : rows) {
        if (r.GetUnit().isEmpty())
            r.SetUnit(m_unitCode);
    }
    QList<CQords> details;
    for (const CQords& r : std::as_const(rows)) {
        if (attachedHasCodes(CCwBill(r)))
            details << r;
    }
    // Added before the sums are taken, so that these include the new rows.
    LoadAttachedRows(details, false);
    QList<CQords> mains;
    QList<CQords> ordered = rows;
    OrderVoucherLines(mains, ordered);
    QList<CQords> left;
    for (const CQords& m : std::as_const(mains)) {
        const CCwBill main(m);
        const int f = main.GetLong(CCwBill::ColDirection) < 0 ? -1 : 1;
        const QString account = main.GetStr(CCwBill::ColAccount);
        bool detailed = false;
        for (const CQords& d : std::as_const(details))
            detailed = detailed || (d.GetStr(CCwBill::ColAccount) == account && d.GetUnit() == main.GetUnit());
        // A main line without detail rows is always handed back, even if the grid has a line with
        // the same keys.
        const int line = detailed ? FindLineRow(main.GetUnit(), account, f) : -1;
        if (line < 0) {
            left << m;
            continue;
        }
        // The line already stands: its amount becomes the sum of all its attached rows.
        double sum = 0;
        for (const AttachedRow& a : std::as_const(m_attached)) {
            if (a.row.GetStr(CCwBill::ColAccount) == account && a.row.GetLong(CCwBill::ColDirection) == f)
                sum += a.row.GetDouble(CCwBill::ColAmount);
        }
        // A standing line with attached rows of 100 and 50 that gains one of 25 shows 175 on its
        // own side.
        const int c = ColumnOf(f >= 0 ? KindDebit : KindCredit, 0);
        if (c >= 0)
            m_rows[line][c] = DoubleToText(RoundDecimal(2, sum));
    }
    rows = left;
}

// Checks the attached rows against their lines and writes them to details, while lines takes over
// their totals. Works on copies, so m_attached stays unchanged. Returns 1 if all is well, or 0
// with m_attachFault set; both lists may then be partly processed.
int CCwpzDoc::ValidateVoucherLines(QList<CQords>& lines, QList<CQords>& details)
{
    details.clear();
    m_attachFault = AttachFaultInfo();
    // One yes to a sign question holds for the rest of this run, so the user is not asked for
    // every row.
    bool quantityAccepted = false;
    bool foreignAccepted = false;
    const auto fail = [&](const CCwBill& line, int position, int item, const QString& message) {
        m_attachFault.line = FindLineRow(line.GetUnit(), line.GetStr(CCwBill::ColAccount),
                                         line.GetLong(CCwBill::ColDirection) < 0 ? -1 : 1);
        m_attachFault.position = position;
        m_attachFault.item = item;
        m_db->SetErrorText(message);
        return 0;
    };
    for (int i = 0; i < lines.size();) {
        CCwBill line(lines.at(i));
        CCwPrj account;
        const QString kept = m_db->GetLastError();
        // A code that is no account is not reported here: the line stays as it is and the earlier
        // error text is put back.
        if (!account.CheckAccountEntry(m_db, 1, false, false, 0, line.GetStr(CCwBill::ColAccount), line.GetUnit())) {
            m_db->SetErrorText(kept);
            ++i;
            continue;
        }
        line.GetLong(CCwBill::ColClass) = account.GetAttribute(1);
        if (account.CountAuxiliaryGroups() == 0) {
            lines[i] = line;
            ++i;
            continue;
        }
        const int f = int(line.GetLong(CCwBill::ColDirection));
        // Attached rows are matched by unit, account and direction, so a second line with the same
        // keys would count them twice. Going backwards keeps the indexes still to be visited
        // valid.
        for (int j = int(lines.size()) - 1; j > i; --j) {
            const CCwBill later(lines.at(j));
            if (later.GetUnit() == line.GetUnit() && later.GetStr(CCwBill::ColAccount) == line.GetStr(CCwBill::ColAccount)
                && later.GetLong(CCwBill::ColDirection) == f)
                lines.removeAt(j);
        }
        // A line without amounts has no reliable side yet, so it takes rows of either direction.
        const bool lineZero = line.IsZeroAmount() != 0;
        double total = 0;
        int direction = 0;
        int position = -1;
        for (const AttachedRow& a : std::as_const(m_attached)) {
            CCwBill row(a.row);
            if (row.GetUnit() != line.GetUnit() || row.GetStr(CCwBill::ColAccount) != line.GetStr(CCwBill::ColAccount))
                continue;
            if (!lineZero && row.GetLong(CCwBill::ColDirection) != f)
                continue;
            // Blank rows are counted before they are skipped, because the pane shows them too and
            // a fault must name the pane's row.
            ++position;
            if (isBlankAttached(row))
                continue;
            row.GetLong(CCwBill::ColClass) = line.GetLong(CCwBill::ColClass);
            for (int g = 0; g < kQoAuxGroups; ++g) {
                QString& code = row.GetStr(CCwBill::ColAux0 + g);
                // Codes in groups the account does not use are dropped from the record; each group
                // in use must have a valid code.
                if (account.GetAuxiliaryModeAt(g) == 0) {
                    code.clear();
                    continue;
                }
                CQoPrj subject;
                if (subject.CheckCode(m_db, QoAccountSubjects + g, row.GetUnit(), code.trimmed()) != 1)
                    return fail(line, position, g, QStringLiteral("科目为空、不存在、不是末级科目、或不匹配！"));
            }
            // A row without its own summary takes that of its line.
            if (row.GetStr(CCwBill::ColSummary).trimmed().isEmpty())
                row.GetStr(CCwBill::ColSummary) = line.GetStr(CCwBill::ColSummary);
            row.GetStr(CCwBill::ColMaker) = m_header.GetStr(CCwBill::ColMaker);
            const double my = row.GetDouble(CCwBill::ColAmount);
            // The row is not blank, so a zero amount is an error: a code or a summary alone is not
            // enough.
            if (!attachedNonZero(my))
                return fail(line, position, ItemAmount, QStringLiteral("金额为零！"));
            const auto askSign = [&](bool& accepted, double other, const QString& text, int item) {
                // Only opposite signs raise the question: amount -50 with quantity 3 gives -1 * 1
                // = -1. A zero quantity gives 0 and passes.
                if (accepted || attachedSign(my) * attachedSign(other) >= 0)
                    return true;
                if (QoAskQuestion(text, QoMsgYesNoCancel) == QoAnswerYes) {
                    accepted = true;
                    return true;
                }
                // The empty message keeps showAttachFault from opening a box after the user has
                // just answered one; the cursor still moves.
                fail(line, position, item, QString());
                return false;
            };
            if (!askSign(quantityAccepted, row.GetDouble(CCwBill::ColQuantity), QStringLiteral("数量、金额不同号！"),
                         ItemQuantity)
                || !askSign(foreignAccepted, row.GetDouble(CCwBill::ColForeign),
                            QStringLiteral("外币金额、本位币金额不同号！"), ItemAmount))
                return 0;
            // A line entered without amounts takes the side of its rows, so that the rows
            // replace it when the voucher is written.
            if (direction == 0) {
                const int own = int(row.GetLong(CCwBill::ColDirection));
                direction = lineZero && own != 0 ? own : (f < 0 ? -1 : 1);
            }
            row.GetLong(CCwBill::ColDirection) = direction;
            details << row;
            total += my;
        }
        // The index stays as it is, since removing the line brings the next one to this place.
        if (qAbs(total) <= 0.001) {
            lines.removeAt(i);
            continue;
        }
        // The sum of the rows replaces whatever amount the line had.
        line.GetDouble(CCwBill::ColAmount) = RoundDecimal(2, total);
        if (direction != 0)
            line.GetLong(CCwBill::ColDirection) = direction;
        lines[i] = line;
        ++i;
    }
    return 1;
}

// Shows the message, if there is one, then moves the grid to the faulty line and the pane to the
// faulty cell.
void CCwpzDoc::showAttachFault()
{
    const QString text = m_db->GetLastError();
    if (!text.isEmpty())
        QoShowMessage(text, QoMsgKind::Error);
    const AttachFaultInfo fault = m_attachFault;
    auto* view = qobject_cast<CQoFormView*>(FindView("CCwpzView"));
    if (!view || fault.line < 0)
        return;
    // The grid's cursor on the line's amount makes the pane follow the line.
    const int credit = ColumnOf(KindCredit, 0);
    const int debit = ColumnOf(KindDebit, 0);
    // The first move makes the line current and so settles m_lineDirection, which the second needs
    // to choose between debit and credit.
    view->SetCurrentCell(fault.line, credit, 0, kLineArea);
    view->SetCurrentCell(fault.line, m_lineDirection == 1 ? debit : credit, 0, kLineArea);
    // The pane comes last: its row numbers and columns are those of the current line.
    if (auto* pane = qobject_cast<CQoFormView*>(FindView("CCkView")); pane && fault.position >= 0)
        pane->SetCurrentCell(fault.position, GetAttachColumn(fault.item), 0, kLineArea);
}
