/*
 * Answers which business month a day belongs to and moves the bounds of such months. Look-ups
 * search the rows LoadYear put into m_months and compute calendar dates for a month not found
 * there, so the year has to be loaded first. ChangeMonthBounds checks the new days, the booked
 * rows and both neighbours before it opens a transaction, then rewrites up to three months, the
 * opening rows and the log within it. Stored rows are read through a separate record, because
 * Select leaves a row in the record it runs on.
 */
#include "codetables/CVrlMonth.h"
#include "codetables/PeriodChecks.h"
#include "codetables/QosetServices.h"

#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"

namespace {

QString badDate(const QString& date)
{
    return QStringLiteral("时间“%1”不正确！").arg(date);
}

// Validation runs on a copy and the copy must come back equal to the input, so a text that
// validation would have to rewrite is refused here, while CheckDate goes on with the rewritten
// text.
bool isDay(const QString& date)
{
    QString copy = date;
    return ValidateDateText(copy) == 0 && copy == date;
}

} // namespace

int CVrlMonthTable::GetColumns(CQoDbColArray& columns) const
{
    CQoTableClass::GetColumns(columns);
    columns << Col::Int(QStringLiteral("nType"), QStringLiteral("模块")).Pos(CVrlMonth::ColModule)
            << Col::Text(QStringLiteral("YY"), QStringLiteral("年度"), 4).Key().ListWidth(80).Pos(CVrlMonth::ColYear)
            << Col::Text(QStringLiteral("MM"), QStringLiteral("月份"), 2).ListWidth(60).Pos(CVrlMonth::ColMonth)
            << Col::Text(QStringLiteral("T0"), QStringLiteral("月初日"), 8).ListWidth(150).Pos(CVrlMonth::ColFirst)
            << Col::Text(QStringLiteral("T1"), QStringLiteral("月末日"), 8).ListWidth(150).Pos(CVrlMonth::ColLast);
    return int(columns.size());
}

QString CVrlMonthTable::GetCaption(int) const
{
    return QStringLiteral("业务月");
}

QString CVrlMonthTable::GetOrderBy(int) const
{
    return QStringLiteral("Order By nType,YY,MM");
}

CVrlMonth::CVrlMonth()
    : CVrlMonth(nullptr, 1)
{
}

// GetQoDb may leave m_db null as well, so the methods that can be called first test it before use.
CVrlMonth::CVrlMonth(CQodbs* db, int module)
    : CQords(QoTableClassOf<CVrlMonthTable>())
    , m_db(db ? db : GetQoDb())
    , m_module(module)
{
    InitSchema();
}

CVrlMonth::CVrlMonth(CQodbs* db, int module, const QString& year)
    : CVrlMonth(db, module)
{
    LoadYear(year);
}

void CVrlMonth::InitSchema()
{
    CQords::InitSchema();
    m_months.clear();
}

// Module 1 with "202403" asks for nType 1, YY 2024 and MM 03. With "2024" the month condition is
// left out and the whole year matches.
QString CVrlMonth::BuildPeriodWhere(int module, const QString& period) const
{
    QString where = module >= 0 ? QStringLiteral("nType=%1").arg(module) : QString();
    where = CombineConditions(0, where, QStringLiteral("YY=") + QuoteText(period.left(4)), 2);
    if (period.size() > 4)
        where = CombineConditions(0, where, QStringLiteral("MM=") + QuoteText(period.mid(4, 2)), 2);
    return QStringLiteral("Where ") + where;
}

int CVrlMonth::LoadYear(const QString& year)
{
    m_months.clear();
    if (!m_db)
        return -1;
    // The query runs on a record of its own so that the column values held in this one survive the
    // load.
    CVrlMonth reader(m_db, m_module);
    return CQordsSql::Select(reader, m_db, 0, BuildPeriodWhere(m_module, year) + u' ' + GetOrderBy(0), &m_months);
}

QString CVrlMonth::GetMonthDate(int year, int month, bool last) const
{
    // A negative month stands for the year: with last set it becomes 12, so 2024 without a stored
    // December gives 20241201 and from it 20241231.
    if (month < 0)
        month = last ? 12 : 1;
    for (const CQords& row : m_months) {
        // Year and month are compared as numbers, so the stored text "03" matches month 3.
        if (StrToInt(row.GetStr(ColYear)) == year && StrToInt(row.GetStr(ColMonth)) == month)
            return row.GetStr(last ? ColLast : ColFirst);
    }
    const QString first = MakeDateCode(year, month, 1);
    return last ? MonthEndDate(first) : first;
}

QString CVrlMonth::GetPeriodDate(const QString& period, bool last) const
{
    if (period.size() < 4)
        return QString();
    const int year = StrToInt(period.left(4));
    int month = -1;
    if (period.size() >= 6) {
        const QString digits = period.mid(4, 2);
        // A month part that is blank or not a number leaves -1, which makes GetMonthDate answer
        // for the whole year. A text of four or five characters ends the same way.
        month = IsNumberText(digits, 2, 0) && !digits.trimmed().isEmpty() ? StrToInt(digits) : -1;
    }
    return GetMonthDate(year, month, last);
}

QString CVrlMonth::GetPeriodOfDate(const QString& date) const
{
    for (const CQords& row : m_months) {
        // Days are fixed-width "yyyymmdd", so text order is date order, and both bounds belong to
        // the month. With March stored as 20240226 to 20240325, the day 20240227 gives "202403"
        // although its own digits say February.
        if (row.GetStr(ColFirst) <= date && date <= row.GetStr(ColLast))
            return row.GetStr(ColYear) + row.GetStr(ColMonth);
    }
    // The calendar month is right for a day outside the loaded rows only while adjoining months
    // are stored too. In the March example, 20240326 counts as April only through a loaded April
    // row that starts on that day.
    return date.left(6);
}

bool CVrlMonth::CheckDate(const QString& date, QString* period, QString* error) const
{
    QString copy = date;
    if (ValidateDateText(copy) != 0) {
        if (error)
            *error = badDate(date);
        else
            QoShowMessage(badDate(date), QoMsgKind::Error);
        return false;
    }
    // The validated copy is looked up, not the text passed in. The period is handed out before the
    // check for an open month, so the caller also gets it when that check refuses; after an
    // invalid date it stays untouched.
    const QString month = GetPeriodOfDate(copy);
    if (period)
        *period = month;
    return CheckPeriodOpen(month, error);
}

// True does not mean that a row was written: 2024, 02 with 20240201 and 20240229 succeeds without
// touching the database. An older row of the month would stay, which is why ReplaceMonth deletes
// before it adds.
bool CVrlMonth::Insert()
{
    const QString year = GetStr(ColYear);
    const QString month = GetStr(ColMonth);
    const QString first = year + month + QStringLiteral("01");
    // A month on its calendar bounds is the default and is never stored.
    if (GetStr(ColFirst) == first && GetStr(ColLast) == MonthEndDate(first))
        return true;
    return m_db && CQordsSql::Insert(*this, m_db, 0) == 1;
}

// Overwrites all five columns of this record, and the values remain in it after the call.
bool CVrlMonth::AddMonth(const QString& year, const QString& month, const QString& first, const QString& last)
{
    GetLong(ColModule) = m_module;
    GetStr(ColYear) = year;
    GetStr(ColMonth) = month;
    GetStr(ColFirst) = first;
    GetStr(ColLast) = last;
    return Insert();
}

// Reads the data file instead of m_months, because a neighbouring month can lie in a year that is
// not loaded, as 202312 does for 202401.
bool CVrlMonth::ReadMonthBounds(const QString& period, QString& first, QString& last)
{
    CVrlMonth reader(m_db, m_module);
    const int n = CQordsSql::Select(reader, m_db, 0, BuildPeriodWhere(m_module, period));
    if (n < 0)
        return false;
    if (n > 0) {
        first = reader.GetStr(ColFirst);
        last = reader.GetStr(ColLast);
    } else {
        first = period.left(6) + QStringLiteral("01");
        last = MonthEndDate(first);
    }
    return true;
}

// The period must have its month part, since a bare year would delete all of the module's rows for
// that year. Deleting no row is fine, as a calendar month has none. Delete and insert are two
// steps, so the caller needs a transaction around them.
bool CVrlMonth::ReplaceMonth(const QString& period, const QString& first, const QString& last)
{
    if (CQordsSql::Delete(*this, m_db, 0, BuildPeriodWhere(m_module, period)) < 0)
        return false;
    return AddMonth(period.left(4), period.mid(4, 2), first, last);
}

// Fails when a table of the module has rows dated between the two days, since those rows would
// change their month. Tables without both a month and a day column are passed over.
bool CVrlMonth::CheckNoDataInSpan(const QList<CQoTable>& tables, const QString& a, const QString& b)
{
    for (const CQoTable& table : tables) {
        CQoPeriodCols periods;
        if (!table.record.GetPeriodColumns(m_db, table.nTab, periods) || periods.month.isEmpty() ||
            periods.day.isEmpty())
            continue;
        // Both ends count, whichever of the two dates is the earlier.
        QString where = QStringLiteral("Where ((%1>=%2 And %1<=%3) Or (%1>=%3 And %1<=%2))")
                            .arg(periods.day, QuoteText(a), QuoteText(b));
        // Rows that meet this condition do not block the change. They are the ones
        // RedateOpeningRows moves for the first month of the start year.
        if (!periods.fifth.isEmpty())
            where += QStringLiteral(" And Not(%1)").arg(periods.fifth);
        const QString name = table.record.GetTableName(table.nTab);
        const int n = m_db->CountRecords(name, QString(), where);
        if (n < 0)
            return false;
        if (n > 0) {
            m_db->SetErrorText(QStringLiteral("“%1”表在修改前后时间内已有数据").arg(name));
            return false;
        }
    }
    return true;
}

// Touches just the rows dated exactly on the old first day. A failed update stops the loop with
// earlier tables already changed, so this has to run inside the caller's transaction.
bool CVrlMonth::RedateOpeningRows(const QList<CQoTable>& tables, const QString& newDate, const QString& oldDate)
{
    for (const CQoTable& table : tables) {
        CQoPeriodCols periods;
        if (!table.record.GetPeriodColumns(m_db, table.nTab, periods) || periods.month.isEmpty() ||
            periods.day.isEmpty() || periods.fifth.isEmpty())
            continue;
        const QString sql = QStringLiteral("Update %1 Set %2=%3 Where %4 And %2=%5")
                                .arg(table.record.GetTableName(table.nTab), periods.day, QuoteText(newDate),
                                     periods.fifth, QuoteText(oldDate));
        if (!m_db->Execute(sql))
            return false;
    }
    return true;
}

bool CVrlMonth::ChangeMonthBounds(const QString& year, const QString& month, const QString& first,
                                  const QString& last)
{
    if (!m_db)
        return false;
    // Bounds that are no days, or a first day after the last, would put dates into the wrong
    // months.
    for (const QString& day : {first, last}) {
        if (!isDay(day)) {
            m_db->SetErrorText(badDate(day));
            return false;
        }
    }
    // Text comparison is enough once both are proper days. Equal bounds pass and make a month of
    // one day.
    if (first > last) {
        m_db->SetErrorText(badDate(first));
        return false;
    }
    // This replaces the loaded months with the year's rows as they are before the change. Call
    // LoadYear again before looking up dates by the new bounds.
    if (LoadYear(year) < 0)
        return false;
    const QString period = year + month;
    const QString oldFirst = GetPeriodDate(period, false);
    const QString oldLast = GetPeriodDate(period, true);
    if (first == oldFirst && last == oldLast)
        return true;

    QList<CQoTable> tables;
    if (!GetQosetServices().GetModuleTables(m_module, tables))
        return false;
    // Moving March 2024 from 20240301–20240331 to 20240226–20240325 checks 20240226 to 20240301
    // and 20240325 to 20240331, the days around each moved bound.
    if (!CheckNoDataInSpan(tables, first, oldFirst) || !CheckNoDataInSpan(tables, last, oldLast))
        return false;

    const QString previous = AddMonths(period, -1);
    const QString next = AddMonths(period, 1);
    QString previousFirst, previousLast, nextFirst, nextLast;
    if (!ReadMonthBounds(previous, previousFirst, previousLast) || !ReadMonthBounds(next, nextFirst, nextLast))
        return false;
    // If the previous month starts on 20240201, the earliest first day allowed is 20240202, whose
    // day before is 20240201. A first day of 20240201 gives 20240131 and is refused.
    const QString dayBefore = PrevDateText(first);
    const QString dayAfter = NextDateText(last);
    // A neighbour keeps at least one day; a bound beyond it would turn the neighbour inside out.
    if (dayBefore < previousFirst) {
        m_db->SetErrorText(badDate(first));
        return false;
    }
    // The mirror case: a next month ending on 20240430 allows a last day up to 20240429.
    if (dayAfter > nextLast) {
        m_db->SetErrorText(badDate(last));
        return false;
    }

    // The caller's transaction, when there is one, decides; this group stands or falls whole.
    CQoTransaction trans(m_db, CQoTransaction::Atomic);
    if (!trans)
        return false;
    // Each neighbour keeps its outer bound and is rewritten only if the adjoining one changes. One
    // that returns to its calendar bounds ends up without a row.
    if (previousLast != dayBefore && !ReplaceMonth(previous, previousFirst, dayBefore))
        return false;
    if (nextFirst != dayAfter && !ReplaceMonth(next, dayAfter, nextLast))
        return false;
    if (!ReplaceMonth(period, first, last))
        return false;
    // Opening rows carry the first day of the start year's January as their date, so they must
    // follow it when it moves.
    if (StrToInt(year) == GetStartYear() && month == QLatin1String("01") && !RedateOpeningRows(tables, first, oldFirst))
        return false;
    QString name;
    const int number = GetQosetServices().GetPeriodName(m_module, &name);
    const QString note = QStringLiteral("修改%1：%2～%3 --> %4～%5").arg(name, oldFirst, oldLast, first, last);
    // A change that cannot be logged is no change.
    if (!GetQoListServices().WriteQoLog(m_db, m_module, number / 100, note))
        return false;
    return trans.Commit();
}
