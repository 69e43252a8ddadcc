#pragma once

#include "reports/calc/BatchCalc.h"
#include "reports/calc/CalculationRun.h"
#include "reports/calc/ReportFunctions.h"

#include "calculator/CaculateChild.h"
#include "calculator/QoVar.h"
#include "calculator/ReportServices.h"
#include "codetables/CQodw.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "reports/model/CQobb.h"
#include "reports/model/CQobbDocState.h"
#include "reports/model/CQobbPsdCheck.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"
#include "shell/ModuleIds.h"
#include "shell/QoDataType.h"

#include <gtest/gtest.h>

#include <memory>

// The report functions and macros as the report module offers them to every calculator.
class ReportFunctionsModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(QoModuleReports, QStringLiteral("报表"), 304); }
    int CallFunction(CCaculate* calc, const QString& name, const QString& args, QString& value, int& type) override
    {
        auto* child = dynamic_cast<CCaculateChild*>(calc);
        return child ? CallReportFunction(*child, name, args, value, type) : 0;
    }
    void AddFormulaVariables(QList<CQords>& vars) override { AddReportMacros(vars); }
};

// A report of rows × columns: formulas in part 1, values in part 3, numbers with up to two
// decimals.
inline CQobb report(int rows, int columns, const QStringList& formulas = {}, const QStringList& values = {})
{
    CQobb bb;
    bb.nRowNum = rows;
    bb.nColNum = columns;
    bb.sMasterName = QStringLiteral("表");
    const int cells = rows * columns;
    bb.lineStyles = QList<QoBbPair>((rows + 1) * (columns + 1), QoBbPair{1, 1});
    bb.lineColors = QList<QoBbColorPair>((rows + 1) * (columns + 1));
    bb.bkColors = QList<quint32>(cells, 0xFFFFFFu);
    bb.aligns = bb.blockStarts = bb.blockEnds = QList<QoBbPair>(cells);
    bb.numFormats = QList<QoBbPair>(cells, QoBbPair{0, 2});
    bb.rowHeights = QList<quint32>(rows, 60);
    bb.colWidths = QList<quint32>(columns, 250);
    for (int i = 0; i < cells; ++i)
        bb.cellTexts << QString() + kBbPartSeparator + formulas.value(i) + kBbPartSeparator + kBbPartSeparator + values.value(i);
    return bb;
}

// The report tables, the units and the variables on a fresh data file of either engine, with
// the report storage's services and the report functions of a module registered with the
// session: the application object (CQolt) for window cases, the core test session otherwise.
template <class Session>
class ReportCalcOf : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallReportTables();
        QList<CQoTable> tables;
        GetReportTables(tables);
        tables << CQoTable{0, CQoVar()} << CQoTable{0, CQodw()};
        for (const CQoTable& t : tables)
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << db.GetLastError().toStdString();
        InstallReportStorageServices();
        app = std::make_unique<Session>();
        app->SysTab().dbKind = kind;
        app->SysTab().db = &db;
        SetQoDb(&db);
        (new ReportFunctionsModule)->Register();
    }
    void TearDown() override
    {
        SetQoDb(nullptr);
        if (app)
            app->SysTab().db = nullptr;
        app.reset();
        InstallReportServices(nullptr);
        EngineTest::TearDown();
    }

    QString dataFile() const { return db.GetDataFileName(true); }
    QString path(int nNo, const QString& sub) const { return QStringLiteral("%1\\%2\\%3").arg(dataFile()).arg(nNo).arg(sub); }

    // Stores the report's master table and directory entries for the sub-tables.
    void putReport(CQobb bb, int nNo, const QStringList& subs)
    {
        ASSERT_EQ(SaveReport(bb, "", "", nNo, "", &db), 1) << db.GetLastError().toStdString();
        // Only the sub-tables the case names.
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From BbInfo7 Where nNo=%1 And sSubNo<>''").arg(nNo)));
        for (const QString& sub : subs) {
            CBbInfo7 e;
            e.SetReportNo(nNo);
            e.SetSubNo(sub);
            e.GetStr(CBbInfo7::ColName) = sub;
            ASSERT_EQ(e.Insert(&db), 1) << db.GetLastError().toStdString();
        }
    }
    void putUnit(const QString& code)
    {
        CQodw unit;
        unit.SetCode(code);
        unit.SetName(QStringLiteral("单位") + code);
        unit.GetStr(CQodw::ColShortName) = code;
        ASSERT_EQ(CQordsSql::Insert(unit, &db, 0), 1) << db.GetLastError().toStdString();
    }
    // The stored value of a cell, "<none>" without a row.
    QString stored(int nNo, const QString& sub, const QString& unit, int x, int y)
    {
        return scalar(QStringLiteral("Select sValue From BbInfo6 Where nNo=%1 And sSubNo=%2 And HDO=%3 And nx=%4 And ny=%5")
                          .arg(nNo)
                          .arg(QuoteText(sub), QuoteText(unit))
                          .arg(x)
                          .arg(y));
    }

    std::unique_ptr<Session> app;
};
