#pragma once

#include "documents/FormList.h"
#include "documents/PageSet.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/database/tests/RecordTables.h"
#include "shell/NoMenu.h"
#include "shell/QoApp.h"
#include "shell/QoLog.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"

#include <QStringList>

#include <memory>

// The program with every right but those a test denies (the rights themselves are the shell's).
class CAllRightsQolt : public CQolt {
public:
    int CheckModuleRight(int, int right, int) override { return denied.contains(right) ? 0 : 1; }
    QList<int> denied;
};

// An application whose operator "102" prints on "打印机A", on a fresh data file of each engine
// that has the seven template tables, the system parameters, the disabled menus and the log.
// On the server the data file is a copy of a template database made once per run.
class DocDbTest : public EngineTest {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        app = std::make_unique<CQolt>();
        // The template tables are found by name, as the management module registers them.
        QoRegisterTableClasses<CQoFormListTable, CQoFormFormulaTable, CQoFormTopWordTable, CQoFormHeadNoteTable,
                               CQoPageSetTable, CQoFontTable, CFieldWidthTable>();
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        app->SysTab().dbKind = kind;
        app->SysTab().db = &db;
        setOperator(QStringLiteral("102"));
        app->SetPrinterName(QStringLiteral("打印机A"));
        // A server database is a copy of a template that has the tables already.
        if (!isPg()) {
            for (const CQords& table : tableRecords())
                ASSERT_TRUE(db.CreateTable(table.BuildTableDef(0))) << db.GetLastError().toStdString();
        }
    }

    static QList<CQords> tableRecords()
    {
        return {CQoFormList(), CQoFormFormula(), CQoFormTopWord(), CQoFormHeadNote(), CQoPageSet(),
                CQoFont(),     CFieldWidth(),    CSysCsTab(),      CNoMenu(),         CQoLog()};
    }

    QString serverDatabase() override
    {
        return PgTestServer::shared().createDatabaseFrom(QStringLiteral("qolt_template_documents"), [](const QString& name) {
            CQodbs maker(QoDbServer);
            bool ok = maker.Open(name, PgTestInfo());
            for (const CQords& table : tableRecords())
                ok = ok && maker.CreateTable(table.BuildTableDef(0));
            maker.Close();
            return ok;
        });
    }

    void TearDown() override
    {
        if (app)
            app->SysTab().db = nullptr;
        db.Close();
        app.reset();
    }

    void setOperator(const QString& code)
    {
        app->SysTab().Operator().SetCode(code);
        app->SysTab().operatorCode = code;
    }

    // Puts the program with every right in place of the plain one, on the same data file and
    // with the log table known, the operator given; answers it (owned by the fixture).
    CAllRightsQolt* grantAllRights(const QString& operatorCode)
    {
        QoRegisterTableClasses<CQoLogTable>();
        app->SysTab().db = nullptr;
        // One program at a time: the plain one goes before the other is made.
        app.reset();
        auto* granting = new CAllRightsQolt;
        app.reset(granting);
        app->SysTab().dbKind = kind;
        app->SysTab().db = &db;
        setOperator(operatorCode);
        return granting;
    }

    void exec(const QString& sql) { ASSERT_TRUE(db.Execute(sql)) << db.GetLastError().toStdString() << ' ' << sql.toStdString(); }

    // The rows of a table as texts of the named columns joined by "|", in the order given.
    QStringList rows(const QString& table, const QString& columns, const QString& tail = QString())
    {
        return TableRows(db, table, columns, tail);
    }

    std::unique_ptr<CQolt> app;
};
