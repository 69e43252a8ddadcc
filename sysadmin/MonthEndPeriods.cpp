/*
 * Works out which month can be closed or cancelled next, and stores the closed period. That period
 * is a "yyyymm" text in which a closed December appears as month 00 of the following year, so the
 * steps around the turn of the year need their own cases. The stepping functions only compute a
 * text; WriteClosedPeriod stores what it is given without checking it.
 */
#include "sysadmin/MonthEndPeriods.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "shell/AppAccessors.h"
#include "shell/QoLog.h"

#include <QSqlQuery>

namespace {

constexpr int kMonthEndTask = 30;

int yearOf(const QString& period)
{
    return StrToInt(period.left(4));
}

int monthOf(const QString& period)
{
    return StrToInt(period.mid(4, 2));
}

QString shown(const QString& period)
{
    return FormatDateText(period);
}

} // namespace

CMonthEndButtons GetMonthEndButtons(const QString& closed, int year, int startYear, bool hasRight)
{
    CMonthEndButtons b;
    const QString last = NormalizeClosedPeriod(closed);
    // Texts of equal width compare in date order: for year 2024, "202411" is below "202412" and
    // can still close, while "202500" cannot.
    const bool canClose = closed < QString::number(year) + QStringLiteral("12");
    b.closeText = canClose ? QStringLiteral("&E.执行%1月结").arg(shown(AddMonths(last, 1)))
                           : QStringLiteral("%1已月结").arg(shown(last));
    b.closeEnabled = canClose && hasRight;
    const bool canCancel = closed > QString::number(startYear) + QStringLiteral("00");
    b.cancelText = canCancel ? QStringLiteral("&C.取消%1月结").arg(shown(last)) : QStringLiteral("本账还未月结");
    b.cancelEnabled = canCancel && hasRight;
    return b;
}

// Closing December 2024 turns "202411" into "202500", and closing January then gives "202501";
// cancelling walks the same steps back.
QString ClosedPeriodAfterClosing(const QString& closed)
{
    const int year = yearOf(closed);
    switch (monthOf(closed)) {
    case 11: return QString::number(year + 1) + QStringLiteral("00");
    case 0: return QString::number(year) + QStringLiteral("01");
    default: return AddMonths(closed, 1);
    }
}

QString ClosedPeriodAfterCancelling(const QString& closed)
{
    const int year = yearOf(closed);
    switch (monthOf(closed)) {
    case 1: return QString::number(year) + QStringLiteral("00");
    case 0: return QString::number(year - 1) + QStringLiteral("11");
    default: return AddMonths(closed, -1);
    }
}

bool IsClosedPeriodPlausible(const QString& closed, int startYear, int year)
{
    const int closedYear = yearOf(closed);
    // For year 2024 the upper limit is 202500, so a closed December 2024 passes and a closed
    // January 2025 does not.
    return closedYear >= startYear && closedYear * 100 + monthOf(closed) <= (year + 1) * 100;
}

bool WriteClosedPeriod(CQodbs* db, const QString& closed, const QString& logText)
{
    if (!db)
        return false;
    CQoTransaction trans(db);
    if (!trans)
        return false;
    QSqlQuery update;
    if (!db->PrepareCommand(update, QStringLiteral("Update SysTab Set JT=?")))
        return false;
    update.addBindValue(closed);
    if (!db->RunCommand(update))
        return false;
    // A missing log line returns before Commit, so the period does not change without its log
    // entry.
    if (WriteQoLog(db, 0, kMonthEndTask, logText) != 1)
        return false;
    return trans.Commit();
}
