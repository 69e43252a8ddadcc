/*
 * Clears, exports and imports the data of accounting units by walking the application's table list
 * and picking rows by unit code. ClearUnitData and ImportUnitDataFrom work in attempts: they raise
 * a question, return false, and are called again from the start once consent is granted. Both then
 * change the database in one transaction that includes the log entry, and both delete through
 * DeleteUnitRows. ExportUnitData builds a new data file and fills it through CopyUnitDataToFile,
 * which cuts the unit's code off the front of the codes; the import puts the target's code on in
 * the same place. Helpers leave their errors on the connection they were given.
 */
#include "shell/UnitData.h"

#include "codetables/CQodw.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/DataFileBuild.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SchemaTypes.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/SysTab.h"
#include "shell/QoDataType.h"

#include <QDir>
#include <QSet>

namespace {

// The application's tables, each once (a table that two classes serve is listed twice).
QList<CQoTable> applicationTables()
{
    // Without a session the list stays empty, and the loops over it do nothing.
    QList<CQoTable> all;
    if (CQoSession* app = GetQoSession())
        app->GetTables(all);
    QList<CQoTable> out;
    QSet<QString> seen;
    for (const CQoTable& table : std::as_const(all)) {
        // Names are compared in lower case, so two spellings of one table count as one; the first
        // entry met is the one kept.
        const QString name = table.record.GetTableName(table.nTab).toLower();
        if (!seen.contains(name)) {
            seen.insert(name);
            out << table;
        }
    }
    return out;
}

// Table and field names are pasted into the SQL text, where quoting as a value is no help, so they
// must be plain identifiers. The refusal is left on db for the caller to pass on.
bool checkName(CQodbs* db, const QString& name)
{
    if (IsSqlIdentifier(name))
        return true;
    db->ReportError(QStringLiteral("名称“%1”不合规则！").arg(name));
    return false;
}

QString unitsTable() { return CQodw().GetTableName(0); }

void tellError(QoToldMessages& told, const QString& text)
{
    told << CQoToldMessage{QoMsgKind::Error, text};
}

// The connection's last error as the connection shows it.
void tellLastError(QoToldMessages& told, CQodbs* db)
{
    const QString error = db->GetLastError();
    // The fallback text keeps a failure from being told as an empty message.
    tellError(told, error.isEmpty() ? QStringLiteral("有错误") : error);
}

// Whether the operator holds the data-access right on the unit; a refusal is told. Units that
// cannot be read refuse without a word of their own, the reason left in the connection.
bool mayWorkOn(const QString& code, QoToldMessages& told)
{
    if (CheckUnitAccess(code, false))
        return true;
    if (GetAllUnits() != nullptr && GetQoDb() != nullptr)
        tellError(told, GetQoDb()->GetLastError());
    return false;
}

// The source data file's identity value, the largest when there are several rows.
QString identityValue(CQodbs* db, const QString& column)
{
    QString out;
    db->QueryText(QStringLiteral("Max(%1) From SysTab").arg(column), out);
    return out.trimmed();
}

} // namespace

// Deletes the rows of the unit and of the units under it, table by table, and stops at the first
// failure. It opens no transaction: the caller must hold one, or the tables already done stay
// emptied.
bool DeleteUnitRows(const QString& code, CQodbs* db)
{
    for (const CQoTable& table : applicationTables()) {
        if (!table.record.HasUnitColumn())
            continue;
        const QString name = table.record.GetTableName(table.nTab);
        const QString field = table.record.GetFieldNameByKind(QoKindUnit);
        if (!checkName(db, name) || !checkName(db, field))
            return false;
        // The statement text has no Where of its own; the combined condition brings it.
        const QString where = CombineConditions(1, MakeLikeCondition(field, code), QString(), 2);
        if (!db->Execute(QStringLiteral("Delete From %1 %2").arg(name, where)))
            return false;
    }
    return true;
}

// False means refused, failed or waiting for an answer; in the last case question is raised. Every
// attempt repeats the checks, since rights and data may have changed while the question was open.
bool ClearUnitData(const CQodw& unit, CQodbs* db, CQoQuestion& question, QoToldMessages& told)
{
    question.Withdraw();
    const QString text = unit.GetCode();
    // The code may be a list of several units joined by the separator; empty parts are dropped.
    const QStringList codes = text.split(kCodeListSeparator, Qt::SkipEmptyParts);
    if (codes.isEmpty())
        return false;
    // Every listed unit is checked: a list as a whole names no unit and would pass unchecked.
    for (const QString& code : codes) {
        if (!mayWorkOn(code, told))
            return false;
    }
    // The check for data is made for a single code only; a list goes straight to the question. A
    // negative result is a failed query, 0 means that there is nothing to clear.
    if (codes.size() == 1 && !text.contains(kCodeListSeparator)) {
        CQodw used(unit);
        const int inUse = used.IsCodeInUse(db, 0);
        if (inUse < 0) {
            tellLastError(told, db);
            return false;
        }
        if (inUse == 0) {
            tellError(told, QStringLiteral("(%1)%2，此单位没有数据").arg(text, unit.GetStr(CQodw::ColShortName).trimmed()));
            return false;
        }
    }
    if (!question.IsGranted(kUnitDataConsent)) {
        question.Raise(QStringLiteral("真的要清空所选择单位的数据吗？"), kUnitDataConsent, QoMsgYesNoCancel);
        return false;
    }
    CQoSession* app = GetQoSession();
    // Nothing is asked after the backup: an attempt that makes it also clears.
    bool backedUp = false;
    // The offer comes before the transaction begins, so the backup holds the data as they were. A
    // zero result means that the backup failed or that its question waits, and either way nothing
    // has been deleted yet.
    if (app
        && !app->SysTab().OfferBackupBeforeChange(QStringLiteral("清空内部单位数据"), question, kUnitDataBackupConsent, told,
                                                  backedUp))
        return false;
    CQoTransaction trans(db);
    if (!trans) {
        tellLastError(told, db);
        return false;
    }
    bool ok = true;
    for (const QString& code : codes) {
        // After the first failure the remaining units are skipped, as is the log entry below.
        ok = ok && DeleteUnitRows(code, db);
    }
    // Written inside the transaction, so the log never records a clearing that was rolled back.
    ok = ok && unit.SetClass().WriteLog(db, 0, u'W', QStringLiteral("清空单位%1的数据").arg(text));
    if (!ok) {
        // The reason is read before Rollback, which works on the same connection and could replace
        // it.
        const QString error = db->GetLastError();
        trans.Rollback(false);
        tellError(told, error.isEmpty() ? QStringLiteral("有错误") : error);
        return false;
    }
    if (!trans.Commit()) {
        tellLastError(told, db);
        return false;
    }
    return true;
}

// Expects a target whose tables already exist. The rows are copied with their full codes first and
// shortened afterwards, because the conditions that pick them need the full codes.
bool CopyUnitDataToFile(const CQodw& unit, const QString& code, CQodbs* source, CQodbs* target)
{
    const QString units = unitsTable();
    for (const CQoTable& table : applicationTables()) {
        const QString name = table.record.GetTableName(table.nTab);
        // The units come below, cut to the exported unit; the log stays with its data file.
        if (name.compare(units, Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("QoLog"), Qt::CaseInsensitive) == 0)
            continue;
        // Tables that use no unit are copied whole, with an empty condition.
        const QString condition =
            table.record.UsesUnit(table.nTab) ? CQordsSql::GetUnitWhereLike(table.record, table.nTab, 0, &code).trimmed()
                                              : QString();
        if (target->CopyTable(source, name, condition) < 0)
            return false;
        // The report sub-table's public rows describe the source's own reports.
        if (name.compare(QLatin1String("bbinfo6"), Qt::CaseInsensitive) == 0
            && !target->Execute(QStringLiteral("Delete From %1 Where HDO=''").arg(name)))
            return false;
    }
    const QString codeField = unit.GetFieldNameByKind(QoKindCode);
    const QString parentField = unit.GetFieldNameByKind(QoKindParent);
    // The exported unit's own row is left out: in the new file it becomes the identity row written
    // at the end. Only the units under it stay units.
    const QString below = CombineConditions(0, codeField + QStringLiteral("<>") + QuoteText(code),
                                            MakeLikeCondition(codeField, code), 2);
    if (target->CopyTable(source, units, below) < 0)
        return false;
    // Mid counts from 1, so the part to keep starts one past the code. With code "01", start is 3:
    // unit "0102" becomes "02", and its parent "01" becomes empty, which puts it at the top level.
    const int start = int(code.length()) + 1;
    const int width = unit.GetColumnWidth(unit.GetCodePos());
    // Each further arg fills the lowest placeholder left, so start goes to both places of %4 and
    // width to both of %5.
    if (!target->Execute(QStringLiteral("Update %1 Set %2=\aMid\b(%2,%4,%5),%3=\aMid\b(%3,%4,%5)")
                             .arg(units, codeField, parentField)
                             .arg(start)
                             .arg(width)))
        return false;
    // Every unit code the data carry loses the unit's code: its own rows become the file's.
    if (!code.isEmpty()) {
        for (const CQoTable& table : applicationTables()) {
            if (!table.record.UsesUnit(table.nTab))
                continue;
            const QString name = table.record.GetTableName(table.nTab);
            const QString field = table.record.GetFieldNameByKind(QoKindUnit);
            if (!checkName(target, name) || !checkName(target, field))
                return false;
            // The condition is appended after the arg calls, so that a percent sign followed by a
            // digit in it is not taken for a placeholder.
            if (!target->Execute(QStringLiteral("Update %1 Set %2=\aMid\b(%2,%3,%4) Where ")
                                     .arg(name, field)
                                     .arg(start)
                                     .arg(width)
                                 + MakeLikeCondition(field, code)))
                return false;
        }
    }
    // The unit's name, manager and master become the file's identity; ImportUnitDataFrom reads the
    // same three columns back. An Update adds no row, so SysTab must already have one.
    return target->Execute(QStringLiteral("Update SysTab Set NA=%1,KJ=%2,T1=%3")
                               .arg(QuoteText(unit.GetName()), QuoteText(unit.GetStr(CQodw::ColManager)),
                                    QuoteText(unit.GetStr(CQodw::ColMaster))));
}

// Reports failures on source, except for a missing session or connection, which returns false
// without a word.
bool ExportUnitData(const CQodw& unit, CQodbs* source, const QString& folder)
{
    CQoSession* app = GetQoSession();
    if (app == nullptr || source == nullptr)
        return false;
    if (!QDir().mkpath(folder)) {
        source->ReportError(QStringLiteral("“%1”创建失败").arg(folder));
        return false;
    }
    // The file is named by the year alone, as CSysTab::YearFileName looks for it, so each unit
    // needs a folder of its own.
    const QString file = QDir(folder).filePath(QString::number(app->SysTab().Year()) + u'.' + app->GetDataFileExt());
    CQoDataFileBuild build(QoDbLocal, CQoConnInfo(QoDbLocal), file);
    CQodbs& target = build.Db();
    bool ok = build.Create();
    // Each step runs only while ok holds. Fail is called just when CheckTables gives 0 or the copy
    // fails, and Finish is reached only after both have succeeded.
    ok = ok && (app->CheckTables(&target) != 0 || build.Fail());
    ok = ok && (CopyUnitDataToFile(unit, unit.GetCode(), source, &target) || build.Fail());
    ok = ok && build.Finish(true);
    if (!ok) {
        // The build and its connection end with this function, so the reason is carried over to
        // source, which the caller still has.
        source->ReportError(QStringLiteral("导出到“%1”失败！\n%2").arg(file, build.Error()));
        return false;
    }
    // The file is already finished here: a false result from this line concerns the log entry, not
    // the export.
    return unit.SetClass().WriteLog(source, 0, u'W',
                                    QStringLiteral("导出单位(%1)%2的数据").arg(unit.GetCode(), unit.GetName()));
}

bool OpenImportSource(CQodbs& source, const QString& file)
{
    // The kind is set before opening, to match the local connection info passed to Open.
    source.SetKind(QoDbLocal);
    if (!source.Open(file, CQoConnInfo(QoDbLocal)))
        return false;
    // Nothing of the import may write to its source.
    if (!source.Execute(QStringLiteral("PRAGMA query_only=ON"))) {
        source.Close();
        return false;
    }
    // Two tables are asked for, and only the answer 3, both present, lets the file pass as a data
    // file.
    if (source.TableOrColumnExists(QStringLiteral("SysTab;SysCsTab")) != 3) {
        source.Close();
        source.ReportError(QStringLiteral("“%1”不是澜启星数据文件").arg(file));
        return false;
    }
    return true;
}

// Replaces the target unit, its sub-units and their data with those of the source. Everything that
// can be refused or asked is settled before the transaction starts; each attempt opens the source
// again.
bool ImportUnitDataFrom(const CQodw& target, CQodbs* db, const CQoUnitImportSource& from, CQoQuestion& question,
                        QoToldMessages& told)
{
    question.Withdraw();
    const QString targetCode = target.GetCode();
    // The target's data and units are replaced: an empty code would replace every unit's.
    if (targetCode.isEmpty()) {
        tellError(told, QStringLiteral("没有选择内部核算单位"));
        return false;
    }
    if (!mayWorkOn(targetCode, told))
        return false;
    CQodbs source;
    if (!OpenImportSource(source, from.file)) {
        tellError(told, source.GetLastError());
        return false;
    }
    // The source unit and the units under it, in code order.
    QList<CQords> units;
    CQodw reader;
    const int found = reader.FindByCode(&source, from.unit, 1, &units);
    // Finding no unit is an error only when one was named; with an empty from.unit the whole file
    // is imported, and it may have no units.
    if (found < 0 || (!from.unit.isEmpty() && found == 0)) {
        if (found == 0)
            reader.Refuse(&source, 0, QStringLiteral("源数据文件中没有单位“%1”！").arg(from.unit));
        tellError(told, source.GetLastError());
        return false;
    }
    // The row made here gets no code, matching the empty from.unit, so the loop below gives it the
    // target's code and parent. It goes first because the leaf test needs a unit ahead of its
    // sub-units.
    if (from.unit.isEmpty()) {
        // The source data file itself comes in as the target unit.
        CQodw file;
        file.InitSchema();
        const QString name = identityValue(&source, QStringLiteral("NA"));
        file.SetName(name);
        // The short name column is narrower than a name may be, so the text is cut to its width.
        file.GetStr(CQodw::ColShortName) = name.left(file.GetColumnWidth(CQodw::ColShortName));
        file.GetStr(CQodw::ColMaster) = identityValue(&source, QStringLiteral("T1"));
        file.GetStr(CQodw::ColManager) = identityValue(&source, QStringLiteral("KJ"));
        units.prepend(file);
    }
    CQodw existing;
    if (existing.LoadByCode(db, targetCode) <= 0) {
        existing.Refuse(db, 0, QStringLiteral("单位“%1”不存在！").arg(targetCode));
        tellLastError(told, db);
        return false;
    }
    // Kept now, because the target's own row is deleted before the new one is inserted.
    const QString parent = existing.GetParent();
    CQodw used(target);
    const int inUse = used.IsCodeInUse(db, 0);
    if (inUse < 0) {
        tellLastError(told, db);
        return false;
    }
    // The check names the tables that hold the target's data.
    if (inUse > 0 && !question.IsGranted(kUnitDataConsent)) {
        question.Raise(db->GetLastError() + QStringLiteral("\n目标单位的上述表中已有数据，要删除它吗？"), kUnitDataConsent,
                       QoMsgYesNoCancel);
        return false;
    }

    CQoTransaction trans(db);
    if (!trans) {
        tellLastError(told, db);
        return false;
    }
    // A failure rolls everything back and is told with its reason.
    const auto fail = [&] {
        // As in ClearUnitData, the reason is taken before the rollback can replace it.
        const QString error = db->GetLastError();
        trans.Rollback(false);
        tellError(told, error.isEmpty() ? QStringLiteral("有错误") : error);
        return false;
    };
    const QString unitsName = unitsTable();
    const QString codeField = reader.GetFieldNameByKind(QoKindCode);
    // Data rows go first, then the unit rows, the target's own included; the loop below inserts
    // them anew.
    if (!DeleteUnitRows(targetCode, db)
        || !db->Execute(QStringLiteral("Delete From %1 %2")
                            .arg(unitsName, CombineConditions(1, MakeLikeCondition(codeField, targetCode), QString(), 2))))
        return fail();
    // An empty list of modules means all of them.
    const QStringList modules = from.modules.split(u';', Qt::SkipEmptyParts);
    const int cut = int(from.unit.length());
    CQoSession* app = GetQoSession();
    for (int i = 0; i < units.size(); ++i) {
        CQodw unit(units.at(i));
        const QString sourceCode = unit.GetCode();
        // The source unit's code is swapped for the target's. From "02" into "0105", unit "0203"
        // becomes "010503" and its parent "02" becomes "0105"; unit "02" itself becomes "0105" and
        // keeps the parent the target had.
        unit.SetCode(targetCode + sourceCode.mid(cut));
        unit.SetParent(sourceCode == from.unit ? parent : targetCode + unit.GetParent().mid(cut));
        if (CQordsSql::Insert(unit, db, 0) <= 0)
            return fail();
        // Module data belong to leaves: a unit with sub-units of the list has none of its own.
        const bool leaf = i + 1 == units.size() || !units.at(i + 1).GetCode().startsWith(sourceCode);
        if (!leaf || app == nullptr)
            continue;
        for (CQoDataType* type : app->DataTypes()) {
            // A data type with module id 0 belongs to no choice and is taken whatever modules were
            // picked.
            const int id = type->ModuleId();
            if (id != 0 && !modules.isEmpty() && !modules.contains(QString::number(id)))
                continue;
            // The unit has a different code on each side, so each connection is passed with its
            // own.
            if (!type->ChangeUnitCode(unit.GetCode(), db, sourceCode, &source))
                return fail();
        }
    }
    if (!target.SetClass().WriteLog(db, 0, u'W', QStringLiteral("导入单位%1的数据").arg(targetCode)))
        return fail();
    if (!trans.Commit()) {
        tellLastError(told, db);
        return false;
    }
    // Told only after the commit, when the data are really in place.
    told << CQoToldMessage{QoMsgKind::Info, QStringLiteral("数据导入完毕！")};
    return true;
}
