#include "shell/QoLog.h"

#include "foundation/database/CQoList.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/SystemHelpers.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "shell/QoDataType.h"

QO_REGISTER_TABLE_CLASS(CQoLogTable)

namespace {

CQoDbCol textColumn(const QString& field, const QString& caption, int width, bool key, int listWidth,
                    int kind = QoKindNormal)
{
    return CQoDbCol(field, caption, QoTypeWChar, width, 0, 0, CQov(QString()), key, false, kind, listWidth);
}

const QStringList& logColumns()
{
    static const QStringList names = {QStringLiteral("sOp"), QStringLiteral("sComputer"), QStringLiteral("sNote")};
    return names;
}

} // namespace

int CQoLogTable::GetColumns(CQoDbColArray& columns) const
{
    CQoTableClass::GetColumns(columns);
    columns << textColumn(QStringLiteral("sT"), QStringLiteral("进入时间"), 14, true, 10, QoKindTimeStamp)
            << CQoDbCol(QStringLiteral("nType"), QStringLiteral("模块"), QoTypeInteger, 0, 0, 0, CQov(), true, false,
                        QoKindNormal, 10)
            << CQoDbCol(QStringLiteral("nTaskID"), QStringLiteral("功能"), QoTypeInteger, 0, 0, 0, CQov(), true, false,
                        QoKindNormal, 10)
            << textColumn(QStringLiteral("sOp"), QStringLiteral("操作员"), 20, false, 10)
            << textColumn(QStringLiteral("sComputer"), QStringLiteral("客户端"), 30, false, 15)
            << textColumn(QStringLiteral("sNote"), QStringLiteral("操作记录"), 255, false, 200);
    return int(columns.size());
}

QString CQoLogTable::GetCaption(int) const
{
    return QStringLiteral("日志");
}

QString CQoLogTable::GetOrderBy(int) const
{
    return QStringLiteral("Order By sT DESC");
}

CQoLog::CQoLog() : CQords(QoTableClassOf<CQoLogTable>()) { }

int CQoLog::Write(CQodbs* db, int nType, int nTaskID, const QString& note)
{
    if (nType < 0 || nTaskID < 0)
        return 1;
    if (!db || !db->IsOpen())
        return 0;
    InitSchema();
    GetStr(0) = db->GetServerTime(QStringLiteral("%Y%m%d%H%M%S"));
    GetValue(1).SetFromText(QString::number(nType));
    GetValue(2).SetFromText(QString::number(nTaskID));
    GetStr(3) = QStringLiteral("%1(%2)").arg(GetCurrentOperatorName(), GetCurrentOperatorCode());
    GetStr(4) = GetComputerNameText();
    GetStr(5) = note.left(255);
    return CQordsSql::Insert(*this, db, 0);
}

QString CQoLog::BuildWhere(const QString& datePrefix, int nType, int nTaskID, const QString& opr,
                           const QString& computer, const QString& note)
{
    QString where;
    if (!datePrefix.isEmpty())
        where = QStringLiteral("Where sT Like '%1\a*\b'%2").arg(EscapeLikePrefix(datePrefix), QLatin1String(kLikeEscape));
    const auto add = [&where](const QString& condition) { where = CombineConditions(1, where, condition, 2); };
    if (nType >= 0)
        add(QStringLiteral("nType=%1").arg(nType));
    if (nTaskID >= 0)
        add(QStringLiteral("nTaskID=%1").arg(nTaskID));
    const QString texts[] = {opr, computer, note};
    for (int i = 0; i < 3; ++i) {
        if (!texts[i].isEmpty())
            add(QStringLiteral("%1 Like '\a*\b%2\a*\b'%3")
                    .arg(logColumns().at(i), EscapeLikePrefix(texts[i]), QLatin1String(kLikeEscape)));
    }
    return where;
}

int CQoLog::ListDateParts(CQodbs* db, const QString& prefix, QStringList* out)
{
    int end = 0;
    int length = 0;
    switch (prefix.size()) {
    case 0: end = 4; length = 4; break;
    case 4: end = 6; length = 2; break;
    case 6: end = 8; length = 2; break;
    default: return 0;
    }
    const QString part = QStringLiteral("Right(Left(sT,%1),%2)").arg(end).arg(length);
    QString sql = QStringLiteral("Select %1 From QoLog").arg(part);
    if (!prefix.isEmpty())
        sql += QStringLiteral(" Where sT Like '%1\a*\b'%2").arg(EscapeLikePrefix(prefix), QLatin1String(kLikeEscape));
    sql += QStringLiteral(" Group By %1 Order By %1").arg(part);
    return db->QueryColumns(sql, out, 1);
}

int CQoLog::ListDistinct(CQodbs* db, const QString& column, QStringList* out)
{
    // The column name is pasted into the statement, so only the log's own text columns pass.
    if (!logColumns().contains(column, Qt::CaseInsensitive)) {
        db->SetErrorText(QStringLiteral("日志中没有“%1”列").arg(column));
        return -1;
    }
    return db->QueryColumns(QStringLiteral("Select rtrim(%1) From QoLog Group By %1 Order By %1").arg(column), out, 1);
}

int WriteQoLog(CQodbs* db, int nType, int nTaskID, const QString& note)
{
    CQoLog log;
    return log.Write(db, nType, nTaskID, note);
}

void GetLogTaskName(QString& out, int moduleId, int taskNo)
{
    out.clear();
    CQoApp* app = GetQoApp();
    if (!app)
        return;
    for (CQoDataType* type : app->DataTypes()) {
        if (type->ModuleId() != moduleId)
            continue;
        QList<int> tasks;
        QStringList names;
        type->GetTaskNames(tasks, names);
        const qsizetype at = tasks.indexOf(taskNo);
        if (at >= 0 && at < names.size())
            out = names.at(at);
        return;
    }
}
