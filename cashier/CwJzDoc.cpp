/*
 * Runs the cashier's register as an editable grid: conditions choose period, account and unit, the
 * matching records become rows, and the edited rows are turned back into records and posted
 * against the ones that were read. Saved conditions, the dialog and a list of strings all end in
 * the same members. BeforeLoad must settle account, unit and sign before QueryRows reads and
 * fills, and AfterLoad then keeps a copy of the shown cells that SaveData compares with. Hidden
 * cells carry each row's load index, source, maker and lock between these steps. The view takes
 * lock and change marks from the document and has the closing balance recomputed as it draws.
 */
#include "cashier/CwJzDoc.h"

#include "accounts/CCerCls.h"
#include "accounts/CQoPrj.h"
#include "cashier/CashierChart.h"
#include "cashier/CwJzDlg.h"
#include "codetables/CQodw.h"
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
#include "foundation/util/DateRangeCaption.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/ModuleIds.h"
#include "views/FormAreas.h"
#include "views/FormView.h"
#include "views/ViewDialogs.h"
#include "views/ViewListBox.h"

#include <QApplication>
#include <QDate>

namespace {

constexpr int kJzRight = 12;

// The journal's remembered query as its condition list stores it.
struct JournalConditions {
    QString from;
    QString to;
    QString account;
    bool external = false;
    bool range = false;
    int setting1 = 0;
    int setting2 = 0;
};

using JC = JournalConditions;
// Ties each position of the stored condition list to a member, so the enum order is a storage
// format and must not be shuffled. A further condition needs an enum value before kConditionCount,
// a member and an entry here; InitDefaults then discards stored lists of the old length.
const QoConditionField<JC> kJournalFields[] = {
    {CCwJzDoc::CondFrom, &JC::from},         {CCwJzDoc::CondTo, &JC::to},
    {CCwJzDoc::CondAccount, &JC::account},   {CCwJzDoc::CondExternal, &JC::external},
    {CCwJzDoc::CondRange, &JC::range},       {CCwJzDoc::CondSetting1, &JC::setting1},
    {CCwJzDoc::CondSetting2, &JC::setting2},
};

// Blank text and text that is no number count as 0, so a half-typed amount does not upset the
// balance.
double jzNumberOf(const QString& text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && IsNumberText(t, -1, -1) ? StrToDouble(t) : 0.0;
}

QString jzAmountText(double value)
{
    return FormatNumberPrefixed(0, 2, 2, true, QString(), value);
}

QString jzMeasureText(double value)
{
    return FormatNumberPrefixed(0, 0, 6, true, QString(), value);
}

// The ticks a mark shows in the 对账 column: own side, the bank's side, both.
const QString kMarkTicks[3] = {QStringLiteral("√  "), QStringLiteral("  √"), QStringLiteral("√√")};

// The digit of a mark cell: "1 己方达账<√　>", "1", or the ticks it shows (pasted back).
QString jzMarkOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    // The trimmed text tells "√√" from a single tick, but the side of a single tick shows only in
    // the leading blanks. That is why the untrimmed text is tested: "√  " gives "1", "  √" gives
    // "2".
    if (t.startsWith(u'√')) {
        if (t == QStringLiteral("√√"))
            return QStringLiteral("3");
        return text.startsWith(u'√') ? QStringLiteral("1") : QStringLiteral("2");
    }
    return t.left(1);
}

} // namespace

int LongestVoucherLetters(CQodbs* db)
{
    // Stays 0 when no class is read, which leaves the voucher column at its base width.
    int letters = 0;
    QList<CQords> classes;
    CQoShowErrors quiet(db, false);
    if (CCerCls().Select(db, QString(), &classes) > 0) {
        for (const CQords& cls : std::as_const(classes))
            letters = qMax(letters, int(cls.GetStr(CCerCls::ColLetters).trimmed().size()));
    }
    return letters;
}

QColor CashierBookCellColour(bool printing, bool editable, bool changed)
{
    // The lock is tested before the change, so a locked cell is grey even if it is marked as
    // changed. An invalid QColor is the answer "no colour of its own", on which CellTextColour
    // falls back to its base class.
    if (!editable)
        return printing ? QColor() : QColor(128, 128, 128);
    return changed ? QColor(0, 0, 255) : QColor();
}

CCwJzDoc::CCwJzDoc()
{
    m_hiddenCells = 25;
    m_docKind = 1;
}

// ----------------------------------------------------------------------------- conditions

void CCwJzDoc::InitDefaults()
{
    // The highest hidden cell in use is HidLocked, 24, so 25 cells are the least that hold them
    // all. A new hidden cell beyond it needs this number raised here and in the constructor.
    m_hiddenCells = 25;
    // A list of any other length than the seven conditions is replaced as a whole, since its
    // positions could not be matched to the fields.
    if (m_conditions.size() != kConditionCount) {
        // Today's month held to the data file's years: a file of another year than the
        // clock's opens on its own year.
        JournalConditions fresh;
        fresh.from = fresh.to = CompleteDateText(QString()).left(6);
        m_conditions = WriteConditionFields<JC>(fresh, kJournalFields, kConditionCount);
    }
    JournalConditions c;
    ReadConditionFields<JC>(m_conditions, kJournalFields, c);
    m_from = c.from;
    m_to = c.to;
    m_accountCode = c.account;
    m_external = c.external;
    m_range = c.range;
    m_setting1 = c.setting1;
    m_setting2 = c.setting2;
    SetPeriod(m_from, m_to);
    CCwDoc::InitDefaults();
}

void CCwJzDoc::SaveConditions()
{
    // The values are matched by position with the members of JournalConditions. The two flags and
    // the two settings would swap without a complaint from the compiler if either order changed.
    const JournalConditions c{m_from, m_to, m_accountCode, m_external, m_range, m_setting1, m_setting2};
    m_conditions = WriteConditionFields<JC>(c, kJournalFields, kConditionCount);
    CCwDoc::SaveConditions();
}

void CCwJzDoc::SetConditions(const QString& from, const QString& to, const QString& account, int accountFound,
                             bool external, bool range)
{
    m_from = from;
    m_to = to;
    m_accountCode = account;
    m_accountFound = accountFound;
    m_external = external;
    m_range = range;
    SetPeriod(m_from, m_to);
}

int CCwJzDoc::IsReadOnly()
{
    // The right is turned round: holding right kJzRight of the cashier module gives 0, lacking it
    // gives 1. IsRowEditable and SaveData both ask again rather than rely on m_readOnly alone.
    return GetQoListServices().CheckModuleRight(QoModuleCashier, kJzRight, false) ? 0 : 1;
}

int CCwJzDoc::AskConditions(int openMode)
{
    if (openMode == 0)
        return 0;
    CQoQuestion question;
    QString report;
    // The step may run again once a question is answered. A result of 0 ends the opening, and the
    // report is then shown as an error instead of as information.
    const int offered = AskAndRetry(question, [&] { return OfferCashierChart(m_db, question, &report); });
    if (!report.isEmpty())
        QoShowMessage(report, offered ? QoMsgKind::Info : QoMsgKind::Error);
    if (!offered)
        return 0;
    CCwJzDlg dlg(m_db, m_unitCode, m_from, m_to, m_accountCode, m_external, QApplication::activeWindow());
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    // The unit and conditions change only after the dialog was accepted; a cancelled dialog leaves
    // the document's own as they were.
    SetUnit(dlg.UnitCode());
    SetConditions(dlg.FromDate(), dlg.ToDate(), dlg.AccountCode(), dlg.AccountFound(), dlg.IsExternalMode(),
                  dlg.IsRange());
    return 1;
}

// Takes exactly four strings, in the order from, to, account, unit, and returns 0 when one of them
// does not pass. It asks nothing about the bank's lines: the external mode is always off on this
// path.
int CCwJzDoc::ApplyConditions(QStringList conditions)
{
    if (conditions.size() != 4)
        return 0;
    QString from = conditions.at(0).trimmed();
    QString to = conditions.at(1).trimmed();
    // Only when both dates are missing is the whole year of the closed period taken: a closed
    // period "202403" gives "202401" to "202412". A single missing date goes on to CheckPeriodSpan
    // as it is.
    if (from.isEmpty() && to.isEmpty()) {
        const QString year = GetQosetServices().GetClosedPeriodText(false).left(4);
        from = year + QStringLiteral("01");
        to = year + QStringLiteral("12");
    }
    // The unit has to be set before the checks that follow, because both the access check and the
    // account check read m_unitCode.
    SetUnit(conditions.at(3).trimmed());
    if (!CheckUnitAccess(m_unitCode, true))
        return 0;
    QString fromPeriod, toPeriod;
    if (!CCwBill::CheckPeriodSpan(m_db, from, to, fromPeriod, toPeriod))
        return 0;
    const QString account = conditions.at(2).trimmed();
    CQoPrj check;
    QString code = account;
    // An empty account is valid and stands for all cashier accounts, with 0 as its check result.
    // The same 0 for an account that was named means it was not found, hence the second condition
    // below.
    const int found = account.isEmpty() ? 0 : check.CheckAccount(m_db, QoAccountCashier, &code, &m_unitCode, 0);
    if (found == 0 && !account.isEmpty())
        return 0;
    SetConditions(from, to, account, found, false, from != to);
    return 1;
}

// ----------------------------------------------------------------------------- loading

void CCwJzDoc::BeforeLoad()
{
    m_leafUnit = CheckLeafUnit(m_unitCode, m_db);
    // Account and sign are reset first, so that nothing of a previously loaded account remains
    // when the new one is empty or not found.
    m_account = CCwPrj();
    m_direction = 1;
    if (!m_accountCode.isEmpty()) {
        CQoPrj check;
        // CheckAccount gets a local copy to write to, which keeps m_accountCode as the user's
        // condition.
        QString code = m_accountCode;
        m_accountFound = check.CheckAccount(m_db, QoAccountCashier, &code, &m_unitCode, 0);
        if (m_accountFound > 0) {
            m_account = CCwPrj(check);
            // Only a negative direction turns the sign; 0 counts as 1.
            m_direction = m_account.GetLong(CQoPrj::ColDirection) < 0 ? -1 : 1;
        }
    } else {
        m_accountFound = 0;
        // Over every cashier account the balances take the chart's largest direction.
        QList<CQov> values;
        CQoShowErrors quiet(m_db, false);
        if (m_db->QueryValues(QStringLiteral("Max(F) From %1").arg(CQoPrj().GetTableName(QoAccountCashier)), values) > 0
            && values.size() > 1) {
            const int f = int(values.at(1).GetDouble());
            // Any value other than 1 or -1, such as 0, leaves the sign at 1, so that no balance is
            // multiplied away.
            m_direction = f == 1 || f == -1 ? f : 1;
        }
    }
    // Comes last because the layout bits are built from the leaf unit, the account and its check
    // result set above.
    RecomputeFlags();
}

void CCwJzDoc::QueryRows()
{
    m_errorCell = QPoint(-1, -1);
    // Dropping the cached calendars makes this load read them afresh.
    m_calendars.clear();
    CCwBill query;
    m_opening[0] = m_opening[1] = m_opening[2] = 0;
    // The opening is always the own book's: the bank's lines have no balance of their own.
    query.QueryRegisterOpening(m_db, m_from, m_unitCode, m_accountCode, false, m_opening[0], m_opening[1],
                               m_opening[2]);
    m_closing[0] = m_closing[1] = m_closing[2] = 0;
    m_loaded.clear();
    // A negative result is a failed read. The list is emptied so that rows of a partial read are
    // neither shown nor later handed to the posting as loaded.
    if (query.SelectRegisterRows(m_db, m_from, m_to, m_unitCode, m_accountCode, m_external, m_loaded) < 0)
        m_loaded.clear();
    LoadRows(m_loaded);
    // Cell positions depend on which columns are shown. When the layout number changed, the rows
    // filled above no longer fit, so they are filled again from the same records after LoadData.
    if (RecomputeFlags()) {
        LoadData();
        LoadRows(m_loaded);
    }
}

void CCwJzDoc::LoadRows(const QList<CQords>& records)
{
    CCwDoc::LoadRows(records);
    const int cMonth = ShownColumnIndex(KindMonth);
    const int cDay = ShownColumnIndex(KindDay);
    const int cVoucher = ShownColumnIndex(KindVoucher);
    const int cBill = ShownColumnIndex(KindBill);
    const int cAttach = ShownColumnIndex(KindAttachments);
    const int cMark = ShownColumnIndex(KindMark);
    // The base class has made the rows; this loop adds the register's own cells. A shown cell is
    // written only if its column is present, a negative index meaning it is not, while hidden
    // cells are written regardless because saving and locking need them.
    for (int r = 0; r < m_rows.size() && r < records.size(); ++r) {
        CCwBill record(records.at(r));
        QStringList& row = m_rows[r];
        // The date is read by position as year, month and day: "20240315" puts "03" in the month
        // cell and "15" in the day cell.
        const QString date = record.GetStr(CCwBill::ColDate);
        if (cMonth >= 0)
            row[cMonth] = date.mid(4, 2);
        if (cDay >= 0)
            row[cDay] = date.mid(6, 2);
        if (cVoucher >= 0)
            row[cVoucher] = record.GetStr(CCwBill::ColNumber).trimmed();
        // The load index travels with the row, so SaveData can still find the record behind it
        // after rows were inserted or removed above it.
        row[HiddenIndex(0, HidLoaded)] = QString::number(r);
        // The number is kept exactly as stored, untrimmed, beside the readable form in the shown
        // cell. CheckRecord writes this one back for rows made from a bill.
        row[HiddenIndex(0, HidStoredBill)] = record.GetStr(CCwBill::ColDocument);
        if (cBill >= 0)
            row[cBill] = record.GetDocumentNumberText().trimmed();
        if (cAttach >= 0) {
            const int pn = int(record.GetLong(CCwBill::ColAttachments));
            row[cAttach] = pn ? QString::number(pn) : QString();
        }
        const QString mark = record.GetStr(CCwBill::ColReconcile).trimmed();
        if (cMark >= 0)
            row[cMark] = mark;
        QString source = record.GetStr(CCwBill::ColSource).trimmed();
        // A stored "0" is held as blank, and CheckRecord turns blank into "0" again.
        row[HiddenIndex(0, HidSource)] = source == QLatin1String("0") ? QString() : source;
        row[HiddenIndex(0, HidMaker)] = record.GetStr(CCwBill::ColMaker).trimmed();
        row[HiddenIndex(0, HidStoredMark)] = mark;
        for (int i = 0; i < kQoAuxGroups; ++i) {
            const int c = ShownColumnIndex(KindAuxiliary + i);
            if (c >= 0)
                row[c] = record.GetStr(CCwBill::ColAux0 + i).trimmed();
        }
    }
    // The locks need a loop of their own after the first: IsRowEditable reads the source, maker
    // and date cells that are only then in place.
    for (int r = 0; r < m_rows.size(); ++r)
        m_rows[r][HiddenIndex(0, HidLocked)] = IsRowEditable(r) ? QStringLiteral("0") : QStringLiteral("1");
}

QString CCwJzDoc::GetCellText(int row, int column, const QString& area)
{
    const QString text = CCwDoc::GetCellText(row, column, area);
    if (NormalizeAreaName(area) != QLatin1String("TEXT") || KindOf(column) != KindMark)
        return text;
    const QString mark = jzMarkOf(text);
    const int index = mark.size() == 1 ? mark.at(0).digitValue() : 0;
    // Marks 1 to 3 become ticks in what is shown, for example "2" becomes "  √". Anything else is
    // shown as typed, so a wrong entry stays visible until it is corrected.
    return index >= 1 && index <= 3 ? kMarkTicks[index - 1] : text;
}

int CCwJzDoc::GetCompanionCell(int column)
{
    const int k = KindOf(column);
    if (k >= KindAuxiliary && k < KindAuxiliary + kQoAuxGroups)
        return -1;
    return CCwDoc::GetCompanionCell(column);
}

void CCwJzDoc::AfterLoad()
{
    SetUnit(m_unitCode);
    CCwDoc::AfterLoad();
    ComputeClosingBalance();
    // The copy is taken after the base class has finished with the rows; taken earlier, any cell
    // it adjusts would later look like an edit. Hidden cells are left out, as the user does not
    // type in them.
    m_loadedCells.clear();
    for (int r = 0; r < m_rows.size() && r < m_loaded.size(); ++r)
        m_loadedCells << m_rows.at(r).mid(0, ShownCount());
}

// The tests run from the row's origin to its date, and the first that refuses decides. LoadRows
// stores the result as the row's lock, which the view reads instead of calling this for each cell.
int CCwJzDoc::IsRowEditable(int row)
{
    if (m_readOnly || IsReadOnly())
        return 0;
    if (StrToInt(Hidden(row, 0, HidSource)) != 0)
        return 0;
    const QString maker = Hidden(row, 0, HidMaker);
    // A row without a maker is nobody's yet and stays open to the current operator.
    if (!maker.isEmpty() && maker != GetCurrentOperatorCode())
        return 0;
    const QString date = GetRowDateText(row);
    // A row with no valid date cannot be placed in a period, so it stays open for the date to be
    // entered; CheckRecord refuses to save it without one.
    if (date.isEmpty())
        return 1;
    const QString period = periodOfDate(date);
    const QString closed = GetQosetServices().GetClosedPeriodText(false);
    const QString year = period.left(4);
    const QString closedYear = closed.left(4);
    if (closed.isEmpty() || year > closedYear)
        return 1;
    if (year < closedYear)
        return 0;
    // The closed period itself is locked too. With "202403" closed, a row whose period is "202403"
    // gives 0 and one in "202404" gives 1.
    return period > closed ? 1 : 0;
}

// Keeps one calendar per year, so a book of many rows builds it once for each year it meets.
// QueryRows and each conversion attempt in SaveData empty the cache.
QString CCwJzDoc::periodOfDate(const QString& date)
{
    const QString year = date.left(4);
    auto it = m_calendars.find(year);
    if (it == m_calendars.end())
        it = m_calendars.insert(year, CVrlMonth(m_db, QoModuleCashier, year));
    return it->GetPeriodOfDate(date);
}

// ----------------------------------------------------------------------------- balances

QString CCwJzDoc::BalanceText(const QString& label, const double values[3]) const
{
    // Balances are held as debit less credit and turned only for display: with direction -1 a held
    // -500 is shown as 500. Code that works with m_opening or m_closing must not apply the sign a
    // second time.
    QString text = label + jzAmountText(m_direction * values[0]);
    if (m_account.GetAttribute(6))
        text += QStringLiteral("、(数量)") + jzMeasureText(m_direction * values[1]);
    if (m_account.GetAttribute(7))
        text += QStringLiteral("、(外币)") + jzMeasureText(m_direction * values[2]);
    return text;
}

void CCwJzDoc::ComputeClosingBalance()
{
    const int cQty = ShownColumnIndex(KindQuantity);
    const int cFor = ShownColumnIndex(KindForeign);
    const int cDebit = ShownColumnIndex(KindDebit);
    const int cCredit = ShownColumnIndex(KindCredit);
    // Starting over from the opening each time makes the result independent of how often the view
    // calls this.
    for (int i = 0; i < 3; ++i)
        m_closing[i] = m_opening[i];
    if (cDebit < 0 || cCredit < 0)
        return;
    for (int r = 0; r < m_rows.size(); ++r) {
        const QStringList& row = m_rows.at(r);
        if (!IsOwnBookRow(row))
            continue;
        const double credit = jzNumberOf(row.value(cCredit));
        // Quantity and foreign amount carry no side of their own. The credit cell decides: blank
        // adds them, any text in it subtracts them, whatever its value.
        const int sign = row.value(cCredit).trimmed().isEmpty() ? 1 : -1;
        // With an opening of 1000, a debit row of 200 and quantity 2, then a credit row of 50 and
        // quantity 1, the closing amount is 1150 and the quantity has grown by 1.
        m_closing[0] += jzNumberOf(row.value(cDebit)) - credit;
        if (cQty >= 0)
            m_closing[1] += sign * jzNumberOf(row.value(cQty));
        if (cFor >= 0)
            m_closing[2] += sign * jzNumberOf(row.value(cFor));
    }
    setClosingText(BalanceText(QStringLiteral("期末："), m_closing));
}

bool CCwJzDoc::IsOwnBookRow(const QStringList& row)
{
    const int cMark = ShownColumnIndex(KindMark);
    const QString mark = cMark >= 0 ? jzMarkOf(row.value(cMark)) : row.value(HiddenIndex(0, HidStoredMark));
    return mark.isEmpty() || mark == QLatin1String("1") || mark == QLatin1String("3");
}

void CCwJzDoc::AddRowToTotals(const QStringList& row, QList<double>& sums)
{
    if (IsOwnBookRow(row))
        CCwDoc::AddRowToTotals(row, sums);
}

void CCwJzDoc::setClosingText(const QString& text)
{
    for (CQoFormHeadNote& note : m_template.headNotes) {
        // The head field is found by this name, which must match the one given in DefineHeadNotes
        // and tested in the view's PrepareHeadNote.
        if (note.Note() == QStringLiteral("期末余额"))
            note.GetStr(CQoFormHeadNote::ColWords) = text;
    }
}

// ----------------------------------------------------------------------------- saving

int CCwJzDoc::CheckRecord(CCwBill& record, int row, QPoint& errorCell)
{
    const QString date = GetRowDateText(row);
    if (date.isEmpty()) {
        // Picks the day cell or, if that is hidden, the month cell, whichever lies further right.
        // With both hidden the indexes are negative and the first column is used.
        errorCell.setX(qMax(0, qMax(ShownColumnIndex(KindMonth), ShownColumnIndex(KindDay))));
        m_db->SetErrorText(QStringLiteral("未录入时间、或时间超界！"));
        return 0;
    }
    record.GetStr(CCwBill::ColDate) = date;
    // The period comes from the year's calendar rather than from the month digits of the date, the
    // same way IsRowEditable finds it.
    record.GetStr(CCwBill::ColMonth) = periodOfDate(date);
    record.GetStr(CCwBill::ColNumber) = Cell(row, KindVoucher, 0).trimmed();
    record.GetLong(CCwBill::ColAttachments) = StrToInt(Cell(row, KindAttachments, 0));
    const QString source = Hidden(row, 0, HidSource);
    record.GetStr(CCwBill::ColSource) = source.isEmpty() ? QStringLiteral("0") : source;
    // A bill's row keeps its number as stored: the update finds the row by it.
    if (StrToInt(source) != 0) {
        record.GetStr(CCwBill::ColDocument) = Hidden(row, 0, HidStoredBill);
    } else {
        record.GetStr(CCwBill::ColDocument) = Cell(row, KindBill, 0).trimmed();
    }
    const QString maker = Hidden(row, 0, HidMaker);
    // The original maker is kept, so saving the book does not hand another operator's rows to the
    // current one; only rows without a maker get the current operator.
    record.SetOperators(maker.isEmpty() ? GetCurrentOperatorCode() : maker);
    const int cMark = ShownColumnIndex(KindMark);
    QString mark = cMark >= 0 ? jzMarkOf(m_rows.at(row).value(cMark)) : Hidden(row, 0, HidStoredMark);
    // A blank mark is stored as 3. Both count as the own book's in IsOwnBookRow, so the closing
    // balance is the same before and after saving.
    if (mark.isEmpty())
        mark = QStringLiteral("3");
    if (mark != QLatin1String("1") && mark != QLatin1String("2") && mark != QLatin1String("3")) {
        errorCell.setX(qMax(0, cMark));
        m_db->SetErrorText(QStringLiteral("对账标志不正确！"));
        return 0;
    }
    record.GetStr(CCwBill::ColReconcile) = mark;
    return 1;
}

// Runs in a fixed order: rights and period first, then all rows into records, then loaded rows
// matched to their records, then one posting. Nothing is posted unless every row converted.
// Returns 1 only after the posting succeeded and the book was filled again.
int CCwJzDoc::SaveData(int mode)
{
    if (mode)
        return 0;
    m_readOnly = IsReadOnly();
    if (m_readOnly)
        return 0;
    const auto showError = [this] {
        const QString text = m_db->GetLastError();
        if (!text.isEmpty())
            QoShowMessage(text, QoMsgKind::Error);
        return 0;
    };
    if (!CheckUnitAccess(m_unitCode, true))
        return 0;
    GetQosetServices().GetClosedPeriodText(true);
    QString fromPeriod, toPeriod;
    // Cleared first, so that showError reports what this save raised and not an older message.
    m_db->SetErrorText(QString());
    if (!CCwBill::CheckPeriodSpan(m_db, m_from, m_to, fromPeriod, toPeriod))
        return showError();
    QList<CQords> records;
    QPoint cell(-1, -1);
    CQoQuestion question;
    // This step may run more than once, so each run begins with no error text, no records and no
    // cached calendars; otherwise a second run would append the rows again.
    const int converted = AskAndRetry(question, [&] {
        m_db->SetErrorText(QString());
        records.clear();
        m_calendars.clear();
        return RowToRecords(records, cell, question);
    });
    if (!converted) {
        m_errorCell = cell;
        // The cell holds the column in x and the row in y, while the view takes the row first.
        if (auto* view = qobject_cast<CQoFormView*>(FindView("CQoFormView")))
            view->SetCurrentCell(cell.y(), cell.x(), 0, kText);
        return showError();
    }
    // A row left as loaded goes back as read: the posting keeps it, and its line number, for
    // another cashier who loaded it too.
    for (int r = 0, k = 0; r < m_rows.size() && k < records.size(); ++r) {
        if (IsRowBlank(r))
            continue;
        bool isLoaded = false;
        // A row typed since the load has no number here, so isLoaded stays false and its record is
        // left as converted.
        const int i = Hidden(r, 0, HidLoaded).toInt(&isLoaded);
        // Both tests must agree that nothing changed: the shown cells equal the copy AfterLoad
        // made, and no cell of the row is flagged as edited. The bounds guard both lists, which
        // are filled separately.
        const bool unchanged = isLoaded && i >= 0 && i < m_loaded.size() && i < m_loadedCells.size()
                               && m_rows.at(r).mid(0, ShownCount()) == m_loadedCells.at(i)
                               && !m_rowFlags.value(r).contains(u'1');
        if (unchanged)
            records[k] = m_loaded.at(i);
        else if (isLoaded && i >= 0 && i < m_loaded.size())
            // A changed row keeps its line number and with it its place among the day's rows.
            records[k].GetLong(CCwBill::ColLine) = m_loaded.at(i).GetLong(CCwBill::ColLine);
        ++k;
    }
    CQoShowErrors quiet(m_db, false);
    CCwBill saver;
    // The posting gets both lists: the records as they were read, which it may replace, and the
    // ones to stand in their place.
    if (!saver.SaveRegisterRows(m_db, m_from, m_to, m_unitCode, m_accountCode, m_external, m_loaded, records))
        return showError();
    // The posting replaced what was loaded: the book shows the rows as they now stand.
    FillBody(1);
    AfterLoad();
    return 1;
}

// ----------------------------------------------------------------------------- template

void CCwJzDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    // The base class fills in its answer first and the cases below overwrite it. The caller may
    // pass no hide pointer; where there is one, 1 switches the command off, as for saving in a
    // read-only book.
    CCwDoc::GetCommandTip(commandId, hide, text);
    const auto enable = [&](const QString& prompt, bool on) {
        text = prompt;
        if (hide)
            *hide = on ? 0 : 1;
    };
    switch (commandId) {
    case 43043: enable(QStringLiteral("科目\n查询科目"), true); break;
    case 43044: enable(QStringLiteral("查账\n查询当前行科目的账簿"), true); break;
    case 57601: enable(QStringLiteral("打开\n打开另一张账单"), true); break;
    case 57603: enable(QStringLiteral("保存\n保存当前账单"), !m_readOnly); break;
    default: break;
    }
}

// Supplies the values behind the #book_ names used in DefineHeadNotes. The opening balance can be
// a variable because it is fixed by the load; the closing one changes with typing and is written
// straight into its head field.
void CCwJzDoc::DefineVariables()
{
    SetVariable(QStringLiteral("#book_prg_code"), m_accountCode, QStringLiteral("账户代码"));
    SetVariable(QStringLiteral("#book_prg_name"), m_account.GetName(), QStringLiteral("账户名称"));
    SetVariable(QStringLiteral("#book_time"), FormatDateRange(false, m_from, m_to), QStringLiteral("时段"));
    SetVariable(QStringLiteral("#book_ye0"), BalanceText(QStringLiteral("期初："), m_opening),
                QStringLiteral("期初余额"));
}

void CCwJzDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetTopNum(2);
    form.SetName(QStringLiteral("登记账簿"));
}

void CCwJzDoc::DefineColumns(CQoFormList& form)
{
    CCwDoc::DefineColumns(form);
    // This must be a copy made before the list is cleared, since c refers to the same list. The
    // common columns then go back between the register's leading columns and the mark at the end.
    const QList<CQoFormFormula> common = form.columns;
    QList<CQoFormFormula>& c = form.columns;
    c.clear();
    const int letters = LongestVoucherLetters(m_db);
    AddFormColumn(c, KindMonth, 202, 0, 0, QStringLiteral("月/STRING DIGIT/MID"));
    AddFormColumn(c, KindDay, 202, 0, 0, QStringLiteral("日/STRING DIGIT/MID"));
    // The width grows with the longest class letters: 404 with none, 606 with two.
    AddFormColumn(c, KindVoucher, 404 + 101 * letters, 0, 0, QStringLiteral("凭证\\号码/STRING/MID"));
    AddFormColumn(c, KindBill, 1020, 0, 0, QStringLiteral("票据号/STRING/LEFT"));
    AddFormColumn(c, KindAttachments, 210, 0, 0, QStringLiteral("附件数/NUMBER/MID"));
    c += common;
    AddFormColumn(c, KindMark, 401, 0, 0, QStringLiteral("对账/STRING 123/MID"));
}

// Leaves out columns whose content would be the same in each row. For one leaf account of a leaf
// unit within a single month, the month, account and unit columns are all hidden.
int CCwJzDoc::IsColumnShownByDefault(const CQoFormList& form, int column)
{
    const int k = form.columns.value(column).Identifier();
    const bool leafAccount = m_accountFound == 1;
    switch (k) {
    case KindMonth: return IsMultiMonth();
    case KindDay: return IsMultiDay();
    case KindVoucher:
    case KindBill:
    case KindAttachments: return 1;
    case KindMark: return m_external ? 1 : 0;
    case KindAccount: return m_leafUnit && leafAccount ? 0 : 1;
    case KindUnit: return m_leafUnit ? 0 : 1;
    default: break;
    }
    // An auxiliary column appears only if a single leaf account in a leaf unit uses that group;
    // over several accounts there is no one account to ask.
    if (k >= KindAuxiliary && k < KindAuxiliary + kQoAuxGroups)
        return m_leafUnit && leafAccount && m_account.GetAuxiliaryModeAt(k - KindAuxiliary) != 0 ? 1 : 0;
    return CCwDoc::IsColumnShownByDefault(form, column);
}

void CCwJzDoc::DefineHeadNotes(CQoFormList& form)
{
    form.headNotes.clear();
    QList<CQoFormHeadNote>& n = form.headNotes;
    AddFormHeadNote(n, 0, 0, 1, 1, 0, QStringLiteral("账户代码"), QStringLiteral("账户代码：#book_prg_code"));
    AddFormHeadNote(n, 0, 1, 1, 1, 0, QStringLiteral("账户名称"), QStringLiteral("账户名称：#book_prg_name"));
    AddFormHeadNote(n, 0, 1, 44, 1, 0, QStringLiteral("时段"), QStringLiteral("#book_time"));
    AddFormHeadNote(n, 0, 0, 65, 1, 0, QStringLiteral("期初余额"), QStringLiteral("#book_ye0"));
    // Left without words on purpose: ComputeClosingBalance fills them through setClosingText.
    AddFormHeadNote(n, 0, 1, 65, 1, 0, QStringLiteral("期末余额"), QString());
    AddFormHeadNote(n, 1, 0, 0, 1, 0, QStringLiteral("主体名"), QStringLiteral("单位：#co_name"));
    AddFormHeadNote(n, 1, 0, 40, 1, 0, QStringLiteral("主管名"), QStringLiteral("主管：#co_manager"));
    AddFormHeadNote(n, 1, 0, 85, 1, 0, QStringLiteral("记账员"), QStringLiteral("记账：#cur_opr_name"));
}

int CCwJzDoc::GetFormNumber()
{
    return m_layout;
}

// Builds the layout number that GetFormNumber returns, one bit for each thing that affects the
// columns, and returns 1 if it changed. For example, an account with attribute 6, external mode
// and several days in one month give 1 + 8 + 32 = 41, before the bits from 6 upwards.
int CCwJzDoc::RecomputeFlags()
{
    const int old = m_layout;
    CCwDoc::RecomputeFlags();
    int flags = m_flags & 3;
    if (m_account.GetAttribute(6))
        flags |= 1;
    if (m_account.GetAttribute(7))
        flags |= 2;
    // Only the two lowest bits go into m_flags; the register's further bits are kept apart in
    // m_layout.
    m_flags = flags;
    if (m_external)
        flags |= 1 << 3;
    if (IsMultiMonth())
        flags |= 1 << 4;
    if (IsMultiDay())
        flags |= 1 << 5;
    // From bit 6 upwards each auxiliary group in use has its own bit, group 0 at bit 6. Without a
    // single leaf account in a leaf unit, bit 6 is set instead, and bit 7 as well if the unit is
    // no leaf.
    if (m_leafUnit && m_accountFound == 1) {
        for (int i = 0; i < kQoAuxGroups; ++i) {
            if (m_account.GetAuxiliaryModeAt(i) != 0)
                flags |= 1 << (6 + i);
        }
    } else {
        flags |= 1 << 6;
        if (!m_leafUnit)
            flags |= 1 << 7;
    }
    m_layout = flags;
    return m_layout != old ? 1 : 0;
}

QString CCwJzDoc::GetCellTip(int row, int column, const QString& area, int* flag)
{
    if (area == kText && StrToInt(Hidden(row, 0, HidSource)) != 0)
        return QStringLiteral("别的模块生成的数据，不能修改或删除。");
    return CCwDoc::GetCellTip(row, column, area, flag);
}

QString CCwJzDoc::GetRowAccountText(int row)
{
    // Each filled group adds a backslash, its letter and its code: account 1002 with "01" in group
    // 0 and "05" in group 2 gives "1002\A01\C05".
    QString text = m_account.GetCode();
    for (int i = 0; i < kQoAuxGroups; ++i) {
        const QString code = Cell(row, KindAuxiliary + i, 0).trimmed();
        if (!code.isEmpty())
            text += u'\\' + QChar(u'A' + i) + code;
    }
    return text;
}

// ----------------------------------------------------------------------------- view

CCwJzView::CCwJzView(CCwJzDoc* doc, QWidget* parent)
    : CCwView(doc, parent)
{
}

CCwJzDoc* CCwJzView::JzDoc() const
{
    // Gives null if the document is of another class, so callers test it; fillRate relies on its
    // caller having done so.
    return qobject_cast<CCwJzDoc*>(CwDoc());
}

QStringList CCwJzView::MarkChoices()
{
    return {QStringLiteral("1 己方达账<√　>"), QStringLiteral("2 对方达账<　√>"), QStringLiteral("3 双方达账<√√>")};
}

int CCwJzView::IsCellEditable(int row, int column, const QString& area)
{
    if (!CCwView::IsCellEditable(row, column, area))
        return 0;
    CCwJzDoc* doc = JzDoc();
    if (!doc || NormalizeAreaName(area) != kText)
        return 1;
    const int k = doc->KindOf(column);
    if (k == CCwJzDoc::KindVoucher || k == CCwJzDoc::KindMark)
        return 1;
    // Reads the lock stored at the load. Anything but "1", blank included, leaves the row open, so
    // newly typed rows can be filled in.
    return doc->Hidden(row, 0, CCwJzDoc::HidLocked) == QLatin1String("1") ? 0 : 1;
}

QColor CCwJzView::CellTextColour(const QoViewDC& dc, int row, int column, const QString& area)
{
    CCwJzDoc* doc = JzDoc();
    if (doc && NormalizeAreaName(area) == kText && row >= 0 && row < doc->RowCount()) {
        const QString& flags = doc->RowFlags().at(row);
        // The flags hold one character per column and "0" means untouched. A column past the end
        // of the string counts as untouched as well.
        const bool changed = column < flags.size() && flags.at(column) != u'0';
        const QColor colour = CashierBookCellColour(dc.printing, IsCellEditable(row, column, area), changed);
        if (colour.isValid())
            return colour;
    }
    return CCwView::CellTextColour(dc, row, column, area);
}

int CCwJzView::GetValueList(int mode, int& result, QSize& size, int row, int column, const QString& area)
{
    CCwJzDoc* doc = JzDoc();
    if (!doc || NormalizeAreaName(area) != kText || doc->KindOf(column) != CCwJzDoc::KindMark)
        return CCwView::GetValueList(mode, result, size, row, column, area);
    if (!IsCellEditable(row, column, area))
        return 0;
    CViewListBox* box = ValueListBox();
    // A list that already has lines is used as it is; adding the choices again would show them
    // twice.
    if (box->count() > 0)
        return 1;
    // With a nonzero mode the list is offered for an empty cell only, so an existing mark is not
    // covered by it.
    if (mode != 0 && !doc->Rows().value(row).value(column).trimmed().isEmpty())
        return 0;
    size = QSize(120, 60);
    box->addItems(MarkChoices());
    return 1;
}

void CCwJzView::OnCellTextChanged(const QString& text, int row, int column, const QString& area)
{
    CCwView::OnCellTextChanged(text, row, column, area);
    CCwJzDoc* doc = JzDoc();
    if (doc && NormalizeAreaName(area) == kText && doc->KindOf(column) == CCwDoc::KindRate)
        fillRate(row, column);
    if (doc && NormalizeAreaName(area) == kText && doc->KindOf(column) == CCwJzDoc::KindMark) {
        // A picked line keeps its digit only.
        QStringList& cells = doc->Rows()[row];
        const QString t = cells.value(column).trimmed();
        if (t.size() > 1 && t.at(0).isDigit())
            cells[column] = t.left(1);
    }
}

void CCwJzView::fillRate(int row, int column)
{
    CCwJzDoc* doc = JzDoc();
    if (doc->Hidden(row, 0, CCwJzDoc::HidLocked) == QLatin1String("1"))
        return;
    // The rate follows the currency of the row's account on the row's date.
    const int accountColumn = doc->ColumnOf(CCwDoc::KindAccount, 0);
    const QString account =
        accountColumn >= 0 ? doc->Cell(row, CCwDoc::KindAccount, 0).trimmed() : doc->Account().GetCode();
    // With no account column the book's own account decides. Otherwise each row may have another
    // account, and bit 2 of the row's hidden flags tells whether it is kept in foreign currency.
    const bool foreign = accountColumn < 0 ? doc->Account().GetAttribute(7) != 0
                                           : (StrToInt(doc->Hidden(row, 0, CCwDoc::HidFlags)) & 2) != 0;
    if (!foreign || account.isEmpty())
        return;
    CCwPrj record;
    CQoShowErrors quiet(doc->Db(), false);
    // An account that does not pass the check leaves the rate cell alone, without stopping the
    // typing.
    if (!record.CheckAccountEntry(doc->Db(), QoAccountCashier, false, false, doc->FullNames(), account,
                                  doc->GetCellValue(row, column, false)))
        return;
    FillRateFromTable(row, column, record.GetStr(CQoPrj::ColCurrency), doc->GetRowDateText(row));
}

void CCwJzView::ComputeTotals(QoViewDC& dc)
{
    CCwView::ComputeTotals(dc);
    CCwJzDoc* doc = JzDoc();
    if (!doc)
        return;
    // The shown text is compared, not the numbers, so a change that formatting hides causes no
    // repaint. It has to be taken before the balance is recomputed.
    const QString before = doc->ClosingText();
    doc->ComputeClosingBalance();
    // A typed amount repaints only its cell and the totals: the head line of the closing
    // balance must be drawn again too.
    if (!dc.printing && doc->ClosingText() != before)
        viewport()->update();
}

void CCwJzView::PrepareHeadNote(CQoFormHeadNote& field, QoViewDC& dc)
{
    CCwView::PrepareHeadNote(field, dc);
    // The view laid its copy of the head fields out when it opened; the closing balance
    // follows the rows as they are typed and saved.
    CCwJzDoc* doc = JzDoc();
    if (doc && !dc.printing && field.Note() == QStringLiteral("期末余额")) {
        doc->ComputeClosingBalance();
        // Set after the base class has prepared the field, so that the current balance is what
        // remains in it.
        field.GetStr(CQoFormHeadNote::ColWords) = doc->ClosingText();
    }
}

CQoDocTemplate* MakeRegisterBookTemplate()
{
    // Pairs the document with its view under the register's template key. Each call allocates a
    // new template and hands it to the caller.
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CCwJzDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* { return new CCwJzView(qobject_cast<CCwJzDoc*>(doc)); },
                              CCwJzDoc::kTemplateKey, 1);
}
