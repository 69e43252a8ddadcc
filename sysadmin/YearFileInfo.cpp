/*
 * Saves the data-file information as one unit: an optional clearing of old years, the identity
 * row, the parameter row and a log line. All steps share one transaction, and a return before the
 * commit leaves it to be undone. The work is done on a copy of the record, which replaces the
 * caller's only after the commit.
 */
#include "sysadmin/YearFileInfo.h"

#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/NumberText.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/QoLog.h"

#include <QSqlQuery>

namespace {

constexpr int kFileInfoLogTask = 2;

bool writeIdentityRow(CQodbs* db, CSysTab& record)
{
    QSqlQuery update;
    // Without a Where clause the update reaches each row of the table, so the affected count below
    // tells how many identity rows exist.
    if (!db->PrepareCommand(update, QStringLiteral("Update SysTab Set NA=?,T1=?,KJ=?,AN=?,PY=?,MM=?,JT=?,T13=?")))
        return false;
    // The order must match the eight placeholders: four texts, two numbers, two texts.
    const auto bindAll = [&record](QSqlQuery& q) {
        for (int c : {CSysTab::ColName, CSysTab::ColMaster, CSysTab::ColManager, CSysTab::ColCode})
            q.addBindValue(record.GetStr(c));
        q.addBindValue(record.GetInt(CSysTab::ColYear));
        q.addBindValue(record.GetInt(CSysTab::ColFirstYear));
        q.addBindValue(record.GetStr(CSysTab::ColClosed));
        q.addBindValue(record.GetStr(CSysTab::ColKeptYears));
    };
    bindAll(update);
    if (!db->RunCommand(update))
        return false;
    const int rows = db->GetRowsAffected();
    if (rows == 1)
        return true;
    // The identity row is one row: none gets it, several become it.
    if (rows > 1 && !db->Execute(QStringLiteral("Delete From SysTab")))
        return false;
    return CQordsSql::Insert(record, db, 0) == 1;
}

} // namespace

int SaveYearFileInfo(CQodbs* db, CSysTab& record, const CYearFileInfoChange& change)
{
    CQoSession* session = GetQoSession();
    if (!db || !session)
        return -1;
    // A carry-over removes whole years: nobody else may use the data file meanwhile.
    CQoTransaction trans(db, change.carryOver ? CQoTransaction::SingleUser : CQoTransaction::Ordinary);
    if (!trans)
        return -1;
    // The record changes only with the data file.
    CSysTab saved = record;
    if (change.carryOver) {
        const int oldStart = saved.GetInt(CSysTab::ColFirstYear);
        if (!session->ClearPeriodData(db, oldStart, change.newStartYear))
            return 0;
        // A closing mark before the new start moves up to it: 202112 becomes 202300 for a start in
        // 2023, while 202305 stays.
        if (StrToInt(saved.GetStr(CSysTab::ColClosed).left(4)) < change.newStartYear)
            saved.GetStr(CSysTab::ColClosed) = QString::number(change.newStartYear) + QStringLiteral("00");
    }
    saved.SetInt(CSysTab::ColFirstYear, change.newStartYear);
    if (!writeIdentityRow(db, saved))
        return 0;
    CSysCsTab param;
    // Deleting first leaves a single parameter row; finding none to delete is no error.
    if (param.DeleteRows(db, 0, 0, QString(), QString(), QString()) < 0)
        return 0;
    // The units digit is the log switch and the tens digit the mode, so 11 means log on and
    // advanced.
    if (!param.InsertRow(db, 0, 0, QStringLiteral("日志开关和年末结转模式"),
                         QString::number(change.logSwitch + 10 * change.mode), QString()))
        return 0;
    // Part of the transaction: without its log line the change is undone.
    if (WriteQoLog(db, 0, kFileInfoLogTask, QStringLiteral("修改了数据文件信息")) != 1)
        return 0;
    if (!trans.Commit())
        return 0;
    record = saved;
    return 1;
}
