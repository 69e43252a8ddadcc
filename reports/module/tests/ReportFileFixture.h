/*
 * Gives report tests a data file with the report tables, small reports built in memory and single
 * figures written straight to a table. SetUp lets the base open the main file before it fixes the
 * years and creates the tables; TearDown undoes this in reverse. The second file stays closed
 * until a test calls openOtherFile.
 */
#pragma once

#include "calculator/QoVar.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "reports/model/CQobb.h"
#include "reports/storage/BbTables.h"
#include "reports/storage/ReportTables.h"

#include <gtest/gtest.h>

// A report of rows by columns, its first cell "a", with the kinds of its columns.
inline CQobb report(int rows, int columns, const QString& kinds)
{
    CQobb bb;
    bb.nRowNum = rows;
    bb.nColNum = columns;
    // Each cell holds two separators, that is three empty parts. There must be at least one cell,
    // as the next line writes to the first.
    bb.cellTexts = QStringList(rows * columns, QString(2, kBbPartSeparator));
    bb.cellTexts[0] = QStringLiteral("a") + kBbPartSeparator + kBbPartSeparator;
    bb.sMasterName = QStringLiteral("R%1").arg(rows);
    bb.sNa = kinds;
    return bb;
}

// The report tables on a data file of either engine, with a second data file at hand.
class ReportFileTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Both years are pinned to 2024, so that results do not change with the calendar.
        QoDataFileHooks hooks;
        hooks.startYear = [] { return 2024; };
        hooks.currentYear = [] { return 2024; };
        oldHooks = SetQoDataFileHooks(hooks);
        createTables(db);
    }
    void TearDown() override
    {
        SetQoDataFileHooks(oldHooks);
        if (other.IsOpen())
            other.Close();
        EngineTest::TearDown();
    }

    void createTables(CQodbs& on)
    {
        QList<CQoTable> tables;
        GetReportTables(tables);
        tables << CQoTable{0, CQoVar()};
        // A failed ASSERT leaves only this helper; the calling test runs on unless it checks
        // HasFatalFailure.
        for (const CQoTable& t : tables)
            ASSERT_TRUE(on.CreateTable(t.record.BuildTableDef(t.nTab))) << on.GetLastError().toStdString();
    }

    // A second, empty data file on the same engine.
    void openOtherFile(bool withTables = true, CQodbs* on = nullptr)
    {
        // TearDown closes only other; a file passed in stays the caller's to close.
        CQodbs& file = on ? *on : other;
        file.SetKind(kind);
        QString name;
        if (isPg()) {
            name = PgTestServer::shared().createDatabase();
        } else {
            // The counter keeps the names apart when one test opens several files.
            name = dir.filePath(QStringLiteral("账套%1.vqd").arg(++files));
            ASSERT_TRUE(file.CreateDatabase(name, info)) << file.GetLastError().toStdString();
        }
        ASSERT_TRUE(file.Open(name, info)) << file.GetLastError().toStdString();
        if (withTables)
            createTables(file);
    }

    void figure(CQodbs& on, int nNo, const QString& sub, const QString& unit)
    {
        // Writes one cell at 1,1 and no directory entry in bbInfo7.
        CBbInfo6 v;
        v.SetReportNo(nNo);
        v.SetSubNo(sub);
        v.GetStr(CBbInfo6::ColUnit) = unit;
        v.GetLong(CBbInfo6::ColX) = v.GetLong(CBbInfo6::ColY) = 1;
        v.GetStr(CBbInfo6::ColValue) = QStringLiteral("5");
        ASSERT_EQ(v.Insert(&on), 1) << on.GetLastError().toStdString();
    }

    QStringList subNos(CQodbs& on, const QString& table, const QString& where = QString())
    {
        QStringList col;
        on.QueryColumns(QStringLiteral("Select Distinct sSubNo From %1 %2 Order By sSubNo").arg(table, where), &col, 1);
        return col;
    }

    CQodbs other;
    int files = 0;
    QoDataFileHooks oldHooks;
};
