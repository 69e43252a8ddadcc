#pragma once

#include "UnitFixture.h"

#include "codetables/TemplateDataFile.h"
#include "foundation/database/SysCsTab.h"

#include <QDir>

// A coded table whose table type says how it keeps to the template data file: type 1 keeps to
// its chart, type 2 only to its codes and names, type 0 takes no part.
class CTestTmplClass : public CTestCodeClass {
public:
    CTestTmplClass()
        : CTestCodeClass(QStringLiteral("CTestTmpl"))
    {
    }
    QString GetCaption(int) const override { return QStringLiteral("测试科目"); }
    QString GetTerm(const QString& placeholder, int nTab) const override
    {
        return CQosetClass::GetTerm(placeholder, nTab);
    }
    int GetTemplateKind(CQodbs*, int nTab) const override { return nTab; }
};

// Booked rows that refer to the table above.
class CTestTmplBookClass : public CQoTableClass {
public:
    CTestTmplBookClass()
        : CQoTableClass(QStringLiteral("CTestTmplBook"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Int("N", "序号").Key() << Col::Text("KMDM", "科目代码", 20);
        return int(columns.size());
    }
    QString GetCaption(int) const override { return QStringLiteral("测试凭证"); }
    bool HasUnitColumn() const override { return true; }
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override
    {
        CQoTableClass::GetFieldRelations(db, nTab, relations);
        relations << CFieldRalate(QStringLiteral("TestTmpl"), QStringLiteral("KMDM"));
        return int(relations.size());
    }
};

inline CQoset TmplCode(const QString& code, const QString& parent, const QString& name, const QString& unit = QString())
{
    CQoset r(QoTableClassOf<CTestTmplClass>());
    r.InitSchema();
    r.SetUnit(unit);
    r.SetCode(code);
    r.SetParent(parent);
    r.SetName(name);
    return r;
}

// The services of the application as the template check sees them: the master data file that
// the open data file names.
class CTestTemplateServices : public CTestQosetServices {
public:
    QString GetMasterDataFileName(CQodbs*) override
    {
        ++asked;
        return master;
    }
    int OfferBackupBeforeChange(const QString& operation) override
    {
        backups << operation;
        return backupAnswer;
    }
    QString master;
    int asked = 0;
    QStringList backups;
    int backupAnswer = 1;
};

// The user's data file (db) with the table, and beside it a template data file (tdb, written
// directly by the cases) with the identity and parameter tables and the same table.
class TemplateTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QoRegisterTableClasses<CTestTmplClass, CTestTmplBookClass, CSysCsTabTable>();
        tmplServices.unitTable = qoset.unitTable;
        SetQosetServices(&tmplServices);
        writer.tables = services.tables;
        writer.operatorRecord = services.operatorRecord;
        SetQoListServices(&writer);
        ASSERT_TRUE(create(TmplCode(QString(), QString(), QString()))) << db.GetLastError().toStdString();
        CQords booked(QoTableClassOf<CTestTmplBookClass>());
        booked.InitSchema();
        ASSERT_TRUE(create(booked)) << db.GetLastError().toStdString();
        writer.tables << CQoTable{0, booked};

        tdb.SetKind(kind);
        if (isPg()) {
            tmplName = PgTestServer::shared().createDatabase();
        } else {
            ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("模板")));
            tmplName = dir.filePath(QStringLiteral("模板/2024.vqd"));
            ASSERT_TRUE(tdb.CreateDatabase(tmplName, info)) << tdb.GetLastError().toStdString();
        }
        ASSERT_TRUE(tdb.Open(tmplName, info)) << tdb.GetLastError().toStdString();
        ASSERT_TRUE(tdb.Execute(QStringLiteral("Create Table SysTab(NA \aChar\b(100))")));
        CSysCsTab parameters;
        ASSERT_TRUE(tdb.CreateTable(parameters.BuildTableDef(0))) << tdb.GetLastError().toStdString();
        ASSERT_TRUE(tdb.CreateTable(TmplCode(QString(), QString(), QString()).BuildTableDef(0)));
        tmplServices.master = tmplName;
    }
    void TearDown() override
    {
        tdb.Close();
        UnitTest::TearDown();
    }

    // Rows written directly into the user's table (on) or the template's.
    void putRow(CQodbs* on, const QString& code, const QString& parent, const QString& name,
                const QString& unit = QString())
    {
        CQoset r = TmplCode(code, parent, name, unit);
        ASSERT_TRUE(CQordsSql::Insert(r, on, 0)) << on->GetLastError().toStdString();
    }
    void bookOn(int n, const QString& account)
    {
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into TestTmplBook(HDO,N,KMDM) Values('',%1,%2)")
                                   .arg(n)
                                   .arg(QuoteText(account))));
    }
    // "code parent name" of every row, in code order.
    QStringList rowsOf(CQodbs* on)
    {
        QStringList cols[3];
        on->QueryColumns(QStringLiteral("Select KNO,FNO,NA From TestTmpl Order By KNO"), cols, 3);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1 %2 %3").arg(cols[0][i].trimmed(), cols[1][i].trimmed(), cols[2][i].trimmed());
        return out;
    }
    // The template opened as the correction opens it.
    bool openTemplate(CQodbs& tmpl) { return OpenTemplateDataFile(tmpl, &db, tmplName); }

    CTestTemplateServices tmplServices;
    CTestWriteServices writer;
    CQodbs tdb;
    QString tmplName;
};
