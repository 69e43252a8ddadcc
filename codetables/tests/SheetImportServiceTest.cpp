#include "UnitFixture.h"

#include "codetables/CodeSheetImport.h"

#include <gtest/gtest.h>

namespace {

// The sheet import without its windows: a sheet whose first column holds the codes and whose
// second the names, imported under 02 of the chart.
class SheetImportServiceTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        rights.tables = services.tables;
        rights.operatorRecord = services.operatorRecord;
        SetQoListServices(&rights);
        putChart();
    }
    CQoImportSheet sheetOf(CQoset& record, const QList<QStringList>& rows)
    {
        CQoImportSheet sheet;
        CQoDbColArray columns;
        record.GetExportColumns(&db, 0, columns, 0);
        for (CQoDbCol column : columns) {
            column.width = column.tag == record.GetCodePos() ? 0 : column.tag == record.GetNamePos() ? 1 : -1;
            sheet.columns << column;
        }
        for (const QStringList& row : rows) {
            QList<CQov> values;
            for (const QString& text : row)
                values << CQov(text);
            sheet.rows << CQords(values);
        }
        sheet.captionRow = 0;
        return sheet;
    }
    CTestWriteServices rights;
};

// The rows go in together with the import's log line, or none of them and no log line; the
// operator's summary or refusal comes back to the caller, and nothing is shown meanwhile.
TEST_P(SheetImportServiceTest, ImportsAllRowsOrNoneAndReturnsWhatTheOperatorIsTold)
{
    struct Case {
        const char* what;
        QList<QStringList> rows;
        bool imported;
        QStringList codes;
        const char* reportPart;
        bool logged;
    } cases[] = {
        {"every row goes in", {{"代码", "单位名称"}, {"0201", "应付"}, {"0202", "  "}, {"0203", "预收"}}, true,
         {"0201", "0203"}, "导入了2", true},
        {"a repeated code undoes the rows before it", {{"代码", "单位名称"}, {"0201", "应付"}, {"0201", "又一个应付"}},
         false, {}, "3行：", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From TestCode Where FNO='02'")));
        rights.logs.clear();
        CQoset record = TestCode(QString(), QStringLiteral("0201"), QStringLiteral("02"));
        CQoImportSheet sheet = sheetOf(record, c.rows);
        QString report;
        EXPECT_EQ(ImportCodeTableSheet(&db, record, 0, QString(), 0, sheet, {}, &report), c.imported)
            << db.GetLastError().toStdString();
        EXPECT_EQ(column("Select KNO From TestCode Where FNO='02' Order By KNO"), c.codes);
        EXPECT_TRUE(report.contains(QString::fromUtf8(c.reportPart))) << report.toStdString();
        bool logged = false;
        for (const QString& line : std::as_const(rights.logs))
            logged = logged || line.startsWith(QStringLiteral("从Excel中导入了"));
        EXPECT_EQ(logged, c.logged);
        EXPECT_EQ(record.GetCode(), QStringLiteral("0201")) << "the caller's record stays as it was";
        EXPECT_FALSE(db.IsInTransaction());
        EXPECT_TRUE(rec.messages.isEmpty()) << shown().toStdString();
    }
}

// A progress that stops the import at its second row undoes the first.
TEST_P(SheetImportServiceTest, AStoppedImportKeepsNothing)
{
    CQoset record = TestCode(QString(), QStringLiteral("0201"), QStringLiteral("02"));
    CQoImportSheet sheet = sheetOf(record, {{"代码", "单位名称"}, {"0201", "应付"}, {"0202", "预收"}});
    int steps = 0;
    const auto stop = [&steps](const QString&, int, int) { return ++steps < 3; };
    EXPECT_FALSE(ImportCodeTableSheet(&db, record, 0, QString(), 0, sheet, stop, nullptr));
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(column("Select KNO From TestCode Where FNO='02'"), QStringList());
    EXPECT_FALSE(db.IsInTransaction());
}

QOLT_ENGINE_SUITE(SheetImportServiceTest);

} // namespace
