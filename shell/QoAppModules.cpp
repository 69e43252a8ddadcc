#include "shell/QoApp.h"

#include "codetables/CQoArchive.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/Opr.h"
#include "shell/Pwr.h"
#include "shell/QoDataType.h"
#include "shell/QoLog.h"
#include "foundation/util/ReplaceTrim.h"

namespace {

QString programWriter(CQoApp* app)
{
    QString full;
    GetFullVersionCode(full);
    return QStringLiteral("%1（%2版）").arg(app->GetProductTitle(), full);
}

} // namespace

int CQoApp::CheckModuleRight(int moduleId, int rightCode, int showMessage)
{
    return CheckOperatorModuleRight(m_sysTab.Operator(), moduleId, rightCode, showMessage);
}

int CQoApp::LogEvent(const QString& text)
{
    return WriteQoLog(GetDb(), 0, 29, text);
}

int CQoApp::GetTables(QList<CQoTable>& out, const QList<int>& modules)
{
    for (CQoDataType* type : DataTypes()) {
        if (modules.isEmpty() || modules.contains(type->ModuleId()))
            type->GetTables(out);
    }
    return int(out.size());
}

int CQoApp::CheckTables(CQodbs* db)
{
    QList<CQoTable> tables;
    GetTables(tables);
    return CreateMissingTables(db, tables);
}

int CQoApp::OnDataFileOpened(CQodbs* db)
{
    int result = 1;
    for (CQoDataType* type : DataTypes()) {
        if (type->IsEnabled() && !type->OnDataFileOpened(db))
            result = 0;
    }
    return result;
}

int CQoApp::InitNewDataFile(CQodbs* db, int mode)
{
    for (CQoDataType* type : DataTypes()) {
        if (!type->InitNewDataFile(db, mode))
            return 0;
    }
    return 1;
}

int CQoApp::RepairTables(CQodbs* db, int version, int build)
{
    // An upgrade is all or nothing: a failure anywhere rolls back every table and mark. The
    // caller shows why.
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    bool ok = CheckTables(db) != 0;
    for (CQoDataType* type : DataTypes()) {
        if (!ok)
            break;
        ok = type->UpgradeDataFile(db, version, build) != 0;
    }
    if (ok) {
        QList<CQoTable> tables;
        GetTables(tables);
        if (db->RepairTables(tables, true) < 0)
            db->SetCommitMessage(QStringLiteral("表结构修复不成功：\n") + db->GetLastError());
    }
    ok = ok && WriteDataFileVersion(db) != 0;
    if (!ok) {
        const QString error = db->GetLastError();
        trans.Rollback();
        if (db->GetLastError() != error)
            db->SetErrorText(error);
        return 0;
    }
    return trans.Commit() ? 1 : 0;
}

int CQoApp::UpgradeWholeDataFile(CQodbs* db, int version, int build)
{
    CQoTransaction trans(db, CQoTransaction::WholeFile);
    if (!trans || !RepairTables(db, version, build))
        return 0;
    return trans.Commit() ? 1 : 0;
}

int CQoApp::CheckDataFileVersion(CQodbs* db, int* version, int* build)
{
    int fileVersion = -1;
    int fileBuild = -1;
    int productKind = 0;
    int dbKind = 0;
    QString writer = GetProductTitle();
    if (version)
        *version = -1;
    if (build)
        *build = -1;
    const int flags = ReadDataFileVersion(db, productKind, dbKind, fileVersion, fileBuild, writer);
    if (flags < 0)
        return -3;
    if (!(flags & 1)) {
        db->SetErrorText(QStringLiteral("无软件版本信息，不能打开"));
        return -3;
    }
    if (writer.isEmpty())
        writer = GetProductTitle();
    if (version)
        *version = fileVersion;
    if (build)
        *build = fileBuild;
    const int ours = GetVersionNumber();
    const int ourBuild = GetBuildNumber();
    if (ours < fileVersion || (ours == fileVersion && ourBuild < fileBuild)) {
        db->SetErrorText(QStringLiteral("这是高版本软件“%1”创建的数据文件,不能打开").arg(writer));
        return -2;
    }
    if (fileVersion < ours || fileBuild < ourBuild) {
        QString text = QStringLiteral("这是低版本软件“%1”创建的数据文件，").arg(writer);
        if (fileVersion < GetLowestUpgradableVersion()) {
            QString full;
            GetFullVersionCode(full);
            db->SetErrorText(text + QStringLiteral("不能使用本软件升级到") + full
                             + QStringLiteral("版，请按先使用低版软件进行数据升级"));
            return -1;
        }
        db->SetErrorText(text + QStringLiteral("要升级数据吗？"));
        return 1;
    }
    return 0;
}

int CQoApp::WriteDataFileVersion(CQodbs* db)
{
    return ::WriteDataFileVersion(db, ProductKind(), db->GetKind(), GetVersionNumber(), GetBuildNumber(),
                                  programWriter(this))
        ? 1
        : 0;
}

int CQoApp::ConfirmWithModules(CQodbs* db, int year, int month, CQoQuestion* question)
{
    QString text;
    bool refused = false;
    bool ask = false;
    if (question)
        question->Withdraw();
    for (CQoDataType* type : DataTypes()) {
        QString message;
        const int r = type->CheckOperation(db, year, month, message, question);
        if (question && question->IsPending())
            return 0;
        if (r == 0)
            refused = true;
        else if (r == 2)
            ask = true;
        if (r != 1) {
            const QString part = TrimChars(QStringLiteral("<%1模块>\n%2").arg(type->Caption(), message), kQoWhiteSpace);
            text += part + QStringLiteral("\n\n");
        }
    }
    if (refused) {
        QoShowMessage(text + QStringLiteral("不能继续执行！"), QoMsgKind::Error);
        return 0;
    }
    if (ask)
        return QoAskQuestion(text + QStringLiteral("继续吗？"), QoMsgYesNoCancel) == QoAnswerYes ? 1 : 0;
    return 1;
}

int CQoApp::CountPeriodRows(CQodbs* db, const QString& period)
{
    QList<CQoTable> tables;
    GetTables(tables);
    for (const CQoTable& t : tables) {
        CQoPeriodCols cols;
        t.record.GetPeriodColumns(db, t.nTab, cols);
        if (cols.month.isEmpty())
            continue;
        const int n = db->CountRecords(t.record.GetTableName(t.nTab), QString(),
                                       QStringLiteral("Where Left(%1,%2)=%3").arg(cols.month).arg(period.size()).arg(QuoteText(period)));
        if (n < 0)
            return -1;
        if (n > 0)
            return n;
    }
    return 0;
}

int CQoApp::FindModulesUsing(CQodbs* db, const QString& item)
{
    QStringList users;
    for (CQoDataType* type : DataTypes()) {
        const int r = type->IsInUse(db, item);
        if (r < 0)
            return -1;
        if (r > 0)
            users << type->Caption();
    }
    db->SetErrorText(users.join(QStringLiteral("、")));
    return int(users.size());
}

int CQoApp::PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod)
{
    for (CQoDataType* type : DataTypes()) {
        if (!type->PrepareNewYear(db, startYear, year, closedPeriod))
            return 0;
    }
    return 1;
}

int CQoApp::CallModulesTableStep(int step, const QString& text, const QVariant& value, const QString& text2,
                                 QString& out, const QString& moduleIds)
{
    const QStringList ids = moduleIds.split(u';', Qt::SkipEmptyParts);
    out.clear();
    for (CQoDataType* type : DataTypes()) {
        if (!ids.isEmpty() && !ids.contains(QString::number(type->ModuleId())))
            continue;
        if (!type->TableStep(step, text, value, text2, out, {}))
            return 0;
    }
    return 1;
}

void CQoApp::JoinModuleTexts(QString& out)
{
    QStringList parts;
    for (CQoDataType* type : DataTypes()) {
        QString t;
        type->GetText(t);
        if (!t.isEmpty())
            parts << t;
    }
    out = parts.join(u' ');
}

int CQoApp::CallModuleFunction(CCaculate* calc, const QString& name, const QString& args, QString& value, int& type)
{
    for (CQoDataType* module : DataTypes()) {
        const int r = module->CallFunction(calc, name, args, value, type);
        if (r != 0)
            return r;
    }
    return 0;
}

int CQoApp::CheckAllModules(CQodbs* db, int nTab, int operation, const CQords* record, const CQords* other)
{
    for (CQoDataType* type : DataTypes()) {
        if (!type->CheckAll(db, nTab, operation, record, other))
            return 0;
    }
    return 1;
}

int CQoApp::GetProvidableItems(CQodbs* db, QList<CQoArchive>& items)
{
    items.clear();
    for (CQoDataType* type : DataTypes()) {
        if (type->IsEnabled() && type->GetProvidableItems(db, items) < 0)
            return -1;
    }
    return int(items.size());
}
