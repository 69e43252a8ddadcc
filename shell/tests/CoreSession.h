#pragma once

#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "shell/AppSession.h"
#include "shell/QoDataType.h"
#include "shell/SessionDataFiles.h"
#include "shell/SysTab.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// The program's session without the application object, for cases that run without windows:
// the modules registered with it, its identity record and the product's identity (that of
// CQolt). The work on whole data files (versions, periods, years) is that of the application
// object, over the modules registered here.
class CTestSession : public CQoSession {
public:
    CTestSession() : m_previous(SetQoSession(this)) {}
    ~CTestSession() override
    {
        m_types.clear();
        if (GetQoSession() == this)
            SetQoSession(m_previous);
    }
    CTestSession(const CTestSession&) = delete;
    CTestSession& operator=(const CTestSession&) = delete;

    CQodbs* GetDb() override { return m_sysTab.db; }
    int GetDbKind() override { return m_sysTab.dbKind; }
    CSysTab& SysTab() override { return m_sysTab; }

    QList<CQoDataType*> DataTypes() const override
    {
        QList<CQoDataType*> list;
        for (const auto& type : m_types)
            list << type.get();
        return list;
    }
    void AddDataType(std::unique_ptr<CQoDataType> type) override { m_types.push_back(std::move(type)); }
    int GetTables(QList<CQoTable>& out, const QList<int>& modules = {}) override
    {
        for (const auto& type : m_types) {
            if (modules.isEmpty() || modules.contains(type->ModuleId()))
                type->GetTables(out);
        }
        return int(out.size());
    }
    int CheckTables(CQodbs* db) override
    {
        QList<CQoTable> tables;
        GetTables(tables);
        return CreateMissingTables(db, tables);
    }
    void InitRecordCaches() override { }
    int CallModuleFunction(CCaculate* calc, const QString& name, const QString& args, QString& value,
                           int& type) override
    {
        for (const auto& module : m_types) {
            if (const int r = module->CallFunction(calc, name, args, value, type))
                return r;
        }
        return 0;
    }
    int RefreshModuleTree(CQoDataType*) override { return 1; }
    int CallModulesTableStep(int step, const QString& text, const QVariant& value, const QString& text2, QString& out,
                             const QString& moduleIds) override
    {
        const QStringList ids = moduleIds.split(u';', Qt::SkipEmptyParts);
        out.clear();
        for (const auto& type : m_types) {
            if (!ids.isEmpty() && !ids.contains(QString::number(type->ModuleId())))
                continue;
            if (!type->TableStep(step, text, value, text2, out, {}))
                return 0;
        }
        return 1;
    }

    int InitNewDataFile(CQodbs* db, int mode) override
    {
        for (const auto& type : m_types) {
            if (!type->InitNewDataFile(db, mode))
                return 0;
        }
        return 1;
    }
    // The work on whole data files is the application object's own (SessionDataFiles.h), as
    // the product's application (CQolt) would do it.
    int CheckDataFileVersion(CQodbs* db, int* version, int* build) override
    {
        return SessionCheckDataFileVersion(*this, db, version, build, ProductTitle(), 13);
    }
    int WriteDataFileVersion(CQodbs* db) override { return SessionWriteDataFileVersion(*this, db, ProductTitle()); }
    int ConfirmWithModules(CQodbs* db, int year, int month, CQoQuestion& question, QString* refusal,
                           QoModuleQuestions modules = QoModuleQuestions::Asked,
                           int goOnConsent = kQoModulesGoOnConsent) override
    {
        return SessionConfirmWithModules(*this, db, year, month, question, refusal, modules, goOnConsent);
    }
    int PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closedPeriod) override
    {
        return SessionPrepareNewYear(*this, db, startYear, year, closedPeriod);
    }
    int DeleteRangeInTables(CQodbs* db, int mode, int firstYear, int lastYear) override
    {
        return SessionDeleteRangeInTables(*this, db, mode, firstYear, lastYear);
    }
    int CopyYearlessTables(CQodbs* target, CQodbs* source, int year) override
    {
        return SessionCopyYearlessTables(*this, target, source, year);
    }
    int ClearPeriodData(CQodbs* db, int firstYear, int yearAfterLast) override
    {
        return SessionClearPeriodData(*this, db, firstYear, yearAfterLast);
    }
    int SplitYearData(CQodbs* oldDb, CQodbs* newDb, int lastKeptYear, int firstNewYear,
                      const std::function<bool()>& beforeOldCommit) override
    {
        return SessionSplitYearData(*this, oldDb, newDb, lastKeptYear, firstNewYear, beforeOldCommit);
    }
    int MergeDataFiles(CQodbs* target, CQodbs* source) override
    {
        return SessionCopyModuleBooks(*this, target, source, nullptr);
    }
    int HasMonthEndClosing() const override { return 1; }
    // As the product: one unit's books, its units called 内部核算单位, the subjects shared.
    int IsGroupMode(QString* term) override
    {
        if (term)
            *term = QStringLiteral("内部核算单位");
        return 0;
    }
    int HasSharedSubjects() const override { return 1; }

    int ProductKind() const override { return 3; }
    int GetVersionNumber() const override { return 15; }
    QString GetVersionName() const override { return QoVersionName(GetVersionNumber()); }
    int GetBuildNumber() const override { return 15; }
    int IsYearlyDataFile() const override { return 1; }
    QString GetIdentityPrefix() const override { return QString(); }
    QString GetDataFileExt() const override { return QStringLiteral("vqd"); }
    QString GetDataFileDesc() const override { return QStringLiteral("澜启星财政预算和会计数据文件"); }
    QString GetDbKindLetter() override { return GetDbKind() == 0 ? QStringLiteral("A") : QStringLiteral("S"); }
    QStringList RelatedKinds() const override { return {}; }
    QString GetEmptyText() const override { return QString(); }

    int LoggedInKind() const override { return -1; }
    QString LoggedInDataFile() const override { return QString(); }
    QString LoggedInServer() const override { return QString(); }

    // The product's title, as the version marks name the program that wrote a data file.
    static QString ProductTitle() { return QStringLiteral("澜启星财政预算和会计软件"); }

    QString PrinterName() const override { return m_printer; }
    void SetPrinterName(const QString& name) override { m_printer = name; }
    bool LaunchUpdater(int) override { return false; }

private:
    CSysTab m_sysTab;
    std::vector<std::unique_ptr<CQoDataType>> m_types;
    QString m_printer;
    CQoSession* m_previous = nullptr;
};

// A server database with the tables the check creates: a copy of the template of that name,
// which the first case of the run to ask builds.
inline QString ServerDatabaseWithTables(const std::function<int(CQodbs*)>& checkTables, const QString& templateName)
{
    return PgTestServer::shared().createDatabaseFrom(templateName, [&checkTables](const QString& name) {
        CQodbs maker(QoDbServer);
        if (!maker.Open(name, PgTestInfo()))
            return false;
        const bool ok = checkTables(&maker) == 1;
        maker.Close();
        return ok;
    });
}

// The name of the template of these tables: the fixture's name with a mark of the tables'
// names. Programs that register other modules under one fixture share a template only when
// they make the same tables; otherwise what a case finds would depend on which program of the
// run built the template first.
inline QString TemplateNameOfTables(const QString& templateName, const QList<CQoTable>& tables)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const CQoTable& t : tables) {
        hash.addData(t.record.GetTableName(t.nTab).toLower().toUtf8());
        hash.addData(QByteArrayView("\n"));
    }
    return templateName + u'_' + QString::fromLatin1(hash.result().toHex().left(10));
}

inline QString ServerDatabaseWithTables(CQoSession& session, const QString& templateName)
{
    QList<CQoTable> tables;
    session.GetTables(tables);
    return ServerDatabaseWithTables([&session](CQodbs* db) { return session.CheckTables(db); },
                                    TemplateNameOfTables(templateName, tables));
}
