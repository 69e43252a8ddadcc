/*
 * Renames one database or a whole numbered set on a server, but only while nobody else is
 * connected to it. The old names are gathered first because the session count needs them, and only
 * a count of exactly zero lets the rename go ahead.
 */
#include "sysadmin/AccountSetRenumber.h"

#include <QStringList>

QoRenumberResult RenumberAccountSet(CQodbs& admin, const QString& extension, const QString& current,
                                    const QString& next, int year, bool yearly)
{
    QStringList oldNames, newNames;
    if (year >= 0) {
        oldNames << extension + current + QString::number(year);
        newNames << extension + next + QString::number(year);
    } else if (!admin.ListDatabaseSet(current, next, extension, yearly, oldNames, newNames)) {
        return QoRenumberResult::Failed;
    }
    if (oldNames.isEmpty()) {
        admin.SetErrorText(QStringLiteral("找不到账套号为“%1”的数据库！").arg(current));
        return QoRenumberResult::Failed;
    }
    // Users of the set keep their work: the number changes only once they have all left.
    const int others = admin.CountOtherSessions(oldNames);
    if (others > 0)
        return QoRenumberResult::InUse;
    if (others < 0)
        return QoRenumberResult::Failed;
    // A single year renames the one pair of names built above; otherwise the set goes by the same
    // arguments that listed it.
    const bool renamed = year >= 0 ? admin.RenameDatabase(oldNames.first(), newNames.first())
                                   : admin.RenameDatabaseSet(current, next, extension, yearly);
    return renamed ? QoRenumberResult::Done : QoRenumberResult::Failed;
}
