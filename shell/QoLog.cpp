/*
 * Writes the operation log and builds the queries that read it back. A record is filled with the
 * server's time, the current operator and this computer, then inserted singly or as a batch; the
 * free functions do this with a temporary record. The reading side relies on the time being text
 * of fixed width, so that a year, month or day is simply a prefix of it. Task numbers are turned
 * into names by asking the module that owns them.
 */
#include "shell/QoLog.h"

#include "foundation/database/CQoList.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/SystemHelpers.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/QoDataType.h"

namespace {

// The order matters: BuildWhere pairs these names by index with its operator, computer and note
// texts. ListDistinct uses the same list to decide which columns may be queried.
const QStringList& logColumns()
{
    static const QStringList names = {QStringLiteral("sOp"), QStringLiteral("sComputer"), QStringLiteral("sNote")};
    return names;
}

} // namespace

int CQoLogTable::GetColumns(CQoDbColArray& columns) const
{
    CQoTableClass::GetColumns(columns);
    // Fourteen digits, year first and seconds last, so sorting the text sorts by time and a Like
    // on its beginning selects a period.
    columns << Col::Text(QStringLiteral("sT"), QStringLiteral("进入时间"), 14)
                   .Key()
                   .Kind(QoKindTimeStamp)
                   .ListWidth(10)
                   .Pos(CQoLog::ColTime)
            << Col::Int(QStringLiteral("nType"), QStringLiteral("模块")).Key().ListWidth(10).Pos(CQoLog::ColModule)
            << Col::Int(QStringLiteral("nTaskID"), QStringLiteral("功能")).Key().ListWidth(10).Pos(CQoLog::ColTask)
            << Col::Text(QStringLiteral("sOp"), QStringLiteral("操作员"), 20).ListWidth(10).Pos(CQoLog::ColOperator)
            << Col::Text(QStringLiteral("sComputer"), QStringLiteral("客户端"), 30)
                   .ListWidth(15)
                   .Pos(CQoLog::ColComputer)
            << Col::Text(QStringLiteral("sNote"), QStringLiteral("操作记录"), 255)
                   .ListWidth(200)
                   .Pos(CQoLog::ColNote);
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
    // A negative module or task means that nothing is to be logged, which counts as success. It
    // must be tested before Fill, which refuses the same values and would turn them into a
    // failure.
    if (nType < 0 || nTaskID < 0)
        return 1;
    if (!Fill(db, nType, nTaskID, note))
        return 0;
    return CQordsSql::Insert(*this, db, 0);
}

bool CQoLog::Fill(CQodbs* db, int nType, int nTaskID, const QString& note)
{
    // Refuses before touching the record, so its earlier contents survive a false answer.
    if (nType < 0 || nTaskID < 0 || !db || !db->IsOpen())
        return false;
    // The time comes from the database server, so entries from several clients follow one clock.
    fill(db->GetServerTime(QStringLiteral("%Y%m%d%H%M%S")), nType, nTaskID, note);
    return true;
}

void CQoLog::fill(const QString& time, int nType, int nTaskID, const QString& note)
{
    InitSchema();
    GetStr(ColTime) = time;
    GetValue(ColModule).SetFromText(QString::number(nType));
    GetValue(ColTask).SetFromText(QString::number(nTaskID));
    // An operator named Admin with the code 01 is logged as "Admin(01)".
    GetStr(ColOperator) = QStringLiteral("%1(%2)").arg(GetCurrentOperatorName(), GetCurrentOperatorCode());
    GetStr(ColComputer) = GetComputerNameText();
    // Cut to the 255 characters the column is declared with.
    GetStr(ColNote) = note.left(255);
}

int CQoLog::WriteAll(CQodbs* db, int nType, int nTaskID, const QStringList& notes)
{
    // An empty list is success as well, and no connection is needed for it.
    if (nType < 0 || nTaskID < 0 || notes.isEmpty())
        return 1;
    if (!db || !db->IsOpen())
        return 0;
    // The rows differ in their notes alone: the time, the operator and the computer are filled
    // in once.
    fill(db->GetServerTime(QStringLiteral("%Y%m%d%H%M%S")), nType, nTaskID, QString());
    QList<CQords> rows;
    rows.reserve(notes.size());
    for (const QString& note : notes) {
        GetStr(ColNote) = note.left(255);
        // The list stores its own copy of the record part, so this object serves as the template
        // for every row; afterwards it still holds the last note.
        rows << *this;
    }
    // A server parses a statement of thousands of bound values slowly; the bulk path streams them.
    return CQordsSql::CopyRecordsIn(*this, db, 0, rows);
}

QString CQoLog::BuildWhere(const QString& datePrefix, int nType, int nTaskID, const QString& opr,
                           const QString& computer, const QString& note)
{
    QString where;
    // "202401" selects January 2024. The prefix is escaped so that pattern characters in it match
    // only themselves.
    if (!datePrefix.isEmpty())
        where = QStringLiteral("Where sT Like '%1\a*\b'%2").arg(EscapeLikePrefix(datePrefix), QLatin1String(kLikeEscape));
    // Each given criterion narrows the condition further; with none given the result stays empty
    // and the query is unrestricted.
    const auto add = [&where](const QString& condition) { where = CombineConditions(1, where, condition, 2); };
    // 0 is a real module number and filters; only a negative value means any module.
    if (nType >= 0)
        add(QStringLiteral("nType=%1").arg(nType));
    if (nTaskID >= 0)
        add(QStringLiteral("nTaskID=%1").arg(nTaskID));
    // Typed texts find the same rows on every engine, Latin letters in either case.
    const QString texts[] = {opr, computer, note};
    for (int i = 0; i < 3; ++i) {
        if (!texts[i].isEmpty())
            add(MakeSearchCondition(logColumns().at(i), texts[i], true));
    }
    return where;
}

int CQoLog::ListDateParts(CQodbs* db, const QString& prefix, QStringList* out)
{
    int end = 0;
    int length = 0;
    // Each prefix length asks for the next finer part. An empty one yields years from
    // Right(Left(sT,4),4); "2024" yields months from Right(Left(sT,6),2), such as "01" for
    // 20240131093000; "202401" yields days. Other lengths return 0 and leave the output untouched.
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
    // Grouping reduces the entries to one row per part, and the fixed width makes the text order
    // numeric.
    sql += QStringLiteral(" Group By %1 Order By %1").arg(part);
    return db->QueryColumns(sql, out, 1);
}

int CQoLog::ListDistinct(CQodbs* db, const QString& column, QStringList* out)
{
    // The column name is pasted into the statement, so only the log's own text columns pass.
    if (!logColumns().contains(column, Qt::CaseInsensitive)) {
        // The reason goes into the connection, so db must not be null here, unlike in Write, which
        // checks it.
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

int WriteQoLogs(CQodbs* db, int nType, int nTaskID, const QStringList& notes)
{
    CQoLog log;
    return log.WriteAll(db, nType, nTaskID, notes);
}

void GetLogTaskName(QString& out, int moduleId, int taskNo)
{
    out.clear();
    CQoSession* app = GetQoSession();
    if (!app)
        return;
    for (CQoDataType* type : app->DataTypes()) {
        // Disabled modules are searched too, so their entries still get a task name.
        if (type->ModuleId() != moduleId)
            continue;
        QList<int> tasks;
        QStringList names;
        type->GetTaskNames(tasks, names);
        const qsizetype at = tasks.indexOf(taskNo);
        // The module fills two separate lists; the second test covers a names list shorter than
        // the task list.
        if (at >= 0 && at < names.size())
            out = names.at(at);
        // The first module with the id settles the answer: if it does not know the task, the text
        // stays empty.
        return;
    }
}
