// The management module's part of the repair of an older data file. The application's repair
// runs every step inside its one transaction, so a failure anywhere leaves the file as it was.

#include "sysadmin/GlDataFile.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "sysadmin/IncomeTax.h"

#include <QStringList>

namespace {

// Bit 1 of "T;T:C": the table exists with the column.
bool hasColumn(CQodbs* db, const QString& table, const QString& column)
{
    return (db->TableOrColumnExists(QStringLiteral("%1;%1:%2").arg(table, column)) & 2) != 0;
}

// The table exists but the column does not.
bool lacksColumn(CQodbs* db, const QString& table, const QString& column)
{
    return (db->TableOrColumnExists(QStringLiteral("%1;%1:%2").arg(table, column)) & 3) == 1;
}

// The identity row of the old layout kept the closed month in MM: the closed period moves to
// JT as "yyyymm", MM becomes the start year and no earlier year is kept at carry-over.
bool upgradeIdentity(CQodbs* db)
{
    int type = 0;
    int size = 0;
    int scale = 0;
    if (db->GetColumnInfo(QStringLiteral("SysTab"), QStringLiteral("NA"), &type, &size, &scale) && size > 0
        && size < 100) {
        const struct {
            const char* column;
            int width;
        } widths[] = {{"NA", 100}, {"T1", 40}, {"KJ", 40}, {"AN", 30}, {"JT", 6}};
        for (const auto& w : widths) {
            if (!db->ChangeColumnType(QStringLiteral("SysTab"), QString::fromLatin1(w.column), w.width))
                return false;
        }
        const QString period = db->GetEngine() == QoSqlEngine::Postgres ? QStringLiteral("cast(100*PY+MM as varchar(6))")
                                                                          : QStringLiteral("cast(100*PY+MM as text)");
        if (!db->Execute(QStringLiteral("Update SysTab Set T13='0',JT=%1,MM=PY").arg(period)))
            return false;
    }
    return !lacksColumn(db, QStringLiteral("Qodw"), QStringLiteral("FILEPOS"))
        || db->AddColumn(QStringLiteral("Qodw"), QStringLiteral("FILEPOS"), QoTypeWChar, 255, 0, QString());
}

// The old log kept module and function in one number and the computer in a task table.
bool upgradeLog(CQodbs* db)
{
    if ((db->TableOrColumnExists(QStringLiteral("QoReport")) & 1) && !db->DropTables(QStringLiteral("QoReport")))
        return false;
    if (!(db->TableOrColumnExists(QStringLiteral("QoTask")) & 1))
        return true;
    if (!db->AddColumn(QStringLiteral("QoLog"), QStringLiteral("sComputer"), QoTypeWChar, 30, 0, QString()))
        return false;
    const bool split = lacksColumn(db, QStringLiteral("QoLog"), QStringLiteral("nType"));
    if (split) {
        if (!db->AddColumn(QStringLiteral("QoLog"), QStringLiteral("nType"), QoTypeInteger, 0, 0, QStringLiteral("0"))
            || !db->Execute(QStringLiteral("Update QoLog Set nType=(nTaskID-nTaskID%100)/100,nTaskID=nTaskID%100")))
            return false;
    }
    if (hasColumn(db, QStringLiteral("QoLog"), QStringLiteral("nTask"))) {
        QStringList computers[2];
        if (db->QueryColumns(QStringLiteral("Select nTask,max(sComputer) From QoTask Group By nTask"), computers, 2) < 0)
            return false;
        for (qsizetype i = 0; i < computers[0].size(); ++i) {
            if (!db->Execute(QStringLiteral("Update QoLog Set sComputer=%1 Where nTask=%2")
                                 .arg(QuoteText(computers[1][i].trimmed()))
                                 .arg(StrToInt(computers[0][i]))))
                return false;
        }
        if (!db->DropColumn(QStringLiteral("QoLog"), QStringLiteral("nTask")))
            return false;
    }
    return db->DropTables(QStringLiteral("QoTask QoLogOp"));
}

// The staff columns of the auxiliary tables went to the payroll's own tables; the staff table
// keeps them while a payroll book uses them.
bool dropStaffColumns(CQodbs* db)
{
    const QString groups = QStringLiteral("CWPRG_FZ_GRP");
    if (!hasColumn(db, groups, QStringLiteral("PID")))
        return true;
    const bool payroll = (db->TableOrColumnExists(QStringLiteral("GzBook")) & 1) != 0;
    QStringList tables{groups};
    for (int g = 0; g < 15; ++g)
        tables << QStringLiteral("CWPRG_FZ%1").arg(g);
    for (const QString& table : std::as_const(tables)) {
        if (payroll && table == QLatin1String("CWPRG_FZ1"))
            continue;
        for (const char* column : {"PID", "SEX", "XL", "NTV", "TT0", "TT1"}) {
            const QString name = QString::fromLatin1(column);
            if (hasColumn(db, table, name) && !db->DropColumn(table, name))
                return false;
        }
    }
    return true;
}

// Page settings gained the rows per page; with it the groups got their kind in attribute 1:
// the first four by their number, every other group 9.
bool upgradePageRows(CQodbs* db)
{
    if (!lacksColumn(db, QStringLiteral("QoPageSet"), QStringLiteral("PrtPageRow")))
        return true;
    if (!db->AddColumn(QStringLiteral("QoPageSet"), QStringLiteral("PrtPageRow"), QoTypeInteger, 0, 0,
                       QStringLiteral("-1")))
        return false;
    CQoPrj group;
    QList<CQords> rows;
    if (CQordsSql::Select(group, db, QoAccountGroups, QString(), &rows) < 0)
        return false;
    for (const CQords& row : std::as_const(rows)) {
        CQoPrj g(row);
        const int number = StrToInt(g.GetCode().trimmed());
        g.SetAttribute(1, number < 4 ? number : 9);
        if (!CQordsSql::Save(g, db, QoAccountGroups, false, &row))
            return false;
    }
    return true;
}

} // namespace

int GlUpgradeDataFile(CQodbs* db)
{
    if (!upgradeIdentity(db) || !upgradeLog(db))
        return 0;
    if (lacksColumn(db, QStringLiteral("Qodw"), QStringLiteral("EXT"))
        && (!db->AddColumn(QStringLiteral("Qodw"), QStringLiteral("EXT"), QoTypeInteger, 0, 0, QStringLiteral("-1"))
            || !db->AddColumn(QStringLiteral("Qodw"), QStringLiteral("HZ"), QoTypeInteger, 0, 0, QStringLiteral("-1"))))
        return 0;
    if (!dropStaffColumns(db) || !upgradePageRows(db))
        return 0;
    if (lacksColumn(db, QStringLiteral("Qodw"), QStringLiteral("AN"))
        && !db->AddColumn(QStringLiteral("Qodw"), QStringLiteral("AN"), QoTypeWChar, 30, 0, QString()))
        return 0;
    // The income-tax rates are the user's own once there are any: the defaults only fill an
    // empty table.
    CQoIncomTax tax;
    const int count = db->CountRecords(tax.GetTableName(0), QString(), QString());
    if (count < 0)
        return 0;
    return count > 0 || InstallDefaultIncomeTaxTable(db) ? 1 : 0;
}
