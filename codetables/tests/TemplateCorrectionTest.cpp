#include "TemplateFixture.h"

#include "foundation/database/QoTransaction.h"

#include <gtest/gtest.h>

class TemplateCorrectionTest : public TemplateTest {
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(openTemplate(tmpl)) << db.GetLastError().toStdString();
    }
    void TearDown() override
    {
        tmpl.Close();
        TemplateTest::TearDown();
    }
    void putTemplate(const QStringList& rows) { putRows(&tdb, rows); }
    void putUser(const QStringList& rows) { putRows(&db, rows); }
    // Rows as "code parent name", "-" for no parent.
    void putRows(CQodbs* on, const QStringList& rows)
    {
        for (const QString& row : rows) {
            const QStringList parts = row.split(u' ');
            putRow(on, parts.at(0), parts.at(1) == QLatin1String("-") ? QString() : parts.at(1), parts.at(2));
        }
    }
    // The matching: every template row as "code<-user code" ("code<-" unmatched), and the
    // unmatched user codes.
    bool match(QStringList& matched, QStringList& left, bool readMapping = false)
    {
        QList<CQords> rows;
        QList<CQords> unmatched;
        CQoset table = TmplCode(QString(), QString(), QString());
        if (!table.PrepareTemplateCorrection(&db, &tmpl, 1, rows, nullptr, unmatched, mapping, readMapping))
            return false;
        matched.clear();
        left.clear();
        for (const CQords& r : rows)
            matched << r.GetCode() + QStringLiteral("<-") + r.Text1();
        for (const CQords& r : unmatched)
            left << r.GetCode();
        return true;
    }
    int correct()
    {
        CQoset table = TmplCode(QString(), QString(), QString());
        return table.ExecuteTemplateCorrection(&db, &tmpl, 1, mapping);
    }

    CQodbs tmpl;
    CQoAccountMapping mapping;
};

// Rows are matched by position and name, then by the mapping table; a template leaf takes the
// user's whole branch, and a name the user keeps twice matches the template's row twice.
TEST_P(TemplateCorrectionTest, MatchingByPositionNameAndMapping)
{
    putTemplate({"1001 - 现金", "1002 - 银行", "100201 1002 工行", "100202 1002 农行", "2001 - 借款"});
    putUser({"1001 - 现金", "100101 1001 库存", "100102 1001 备用", "1002 - 银行", "100205 1002 农行",
             "1003 - 银行", "100301 1003 中行", "3001 - 工商银行", "9001 - 自有"});
    // The mapping ties 3001 to 100201, at another position.
    mapping.Append("100201", "3001");
    QStringList matched, left;
    ASSERT_TRUE(match(matched, left)) << db.GetLastError().toStdString();
    EXPECT_EQ(matched, (QStringList{"1001<-1001", "1002<-1002", "1002<-1003", "100201<-3001", "100202<-100205",
                                    "2001<-"}));
    EXPECT_EQ(left, (QStringList{"100301", "9001"}));
    EXPECT_EQ(mapping.marks, QStringList{"1"});
}

// The correction makes the table the template's, row for row; matched rows move with their
// references, the user's children of a template leaf stay, unmatched rows go, missing
// template rows come, and the log names the template. A row moved under a template parent the
// user lacks (his 5001 goes, being another) brings that parent once.
TEST_P(TemplateCorrectionTest, CorrectionMakesTheTableTheTemplates)
{
    putTemplate({"1001 - 现金", "1002 - 银行", "100201 1002 工行", "100202 1002 农行", "2001 - 借款",
                 "5001 - 新组", "500101 5001 零用"});
    putUser({"1001 - 现金", "100101 1001 库存", "1002 - 银行", "100201 1002 工商银行", "100205 1002 农行",
             "3001 - 旧组", "300101 3001 备用金", "4001 - 无用", "5001 - 旧五"});
    bookOn(1, "100205");
    bookOn(2, "300101");
    bookOn(3, "100101");
    mapping.Append("100201", "100201");
    mapping.Append("500101", "300101");
    ASSERT_EQ(correct(), 1) << db.GetLastError().toStdString();
    QStringList expected = rowsOf(&tdb);
    expected.insert(1, "100101 1001 库存");
    EXPECT_EQ(rowsOf(&db), expected);
    EXPECT_EQ(column("Select KMDM From TestTmplBook Order By N"), (QStringList{"100202", "500101", "100101"}));
    EXPECT_EQ(writer.logs.last(), QStringLiteral("根据模板“%1”校正科目").arg(tmplName));
    // The template itself is only read.
    EXPECT_EQ(rowsOf(&tdb).size(), 7);
}

// A failure stops the correction at once with its message; nothing of it stays.
TEST_P(TemplateCorrectionTest, AFailedCorrectionChangesNothing)
{
    putTemplate({"1001 - 现金", "1002 - 银行"});
    putUser({"1001 - 现金", "9001 - 自有", "9002 - 另有"});
    bookOn(1, "9002");
    const QStringList before = rowsOf(&db);
    EXPECT_EQ(correct(), 0);
    EXPECT_TRUE(db.GetLastError().startsWith("不能删除未匹配的用户科目“9002(另有)”：")) << db.GetLastError().toStdString();
    EXPECT_EQ(rowsOf(&db), before);

    // Inside the caller's transaction as well.
    {
        CQoTransaction trans(&db);
        ASSERT_TRUE(trans);
        EXPECT_EQ(correct(), 0);
    }
    EXPECT_EQ(rowsOf(&db), before);
    EXPECT_TRUE(db.GetOperationTag().isEmpty());
}

TEST_P(TemplateCorrectionTest, RowsTheMatchingCannotTake)
{
    QStringList matched, left;
    putUser({"1001 - 现金"});
    EXPECT_FALSE(match(matched, left));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("模板账套“%1”中没有设置此种科目").arg(tmplName));

    putTemplate({"1001 - 现金"});
    putRow(&db, "1002", "", "银行", "0101");
    mapping.Append("1001", "1002");
    EXPECT_FALSE(match(matched, left));
    EXPECT_EQ(db.GetLastError(), "用户科目1002(银行)不能是私有科目");

    putRow(&tdb, "2001", "", "借款", "0101");
    mapping.Clear();
    EXPECT_FALSE(match(matched, left));
    EXPECT_EQ(db.GetLastError(), "2001(借款)：模板科目不能是私有科目");
}

// The mapping table lives in the template, per table, in code order; a save replaces it whole
// or not at all.
TEST_P(TemplateCorrectionTest, MappingTablesAreSavedAndReadBack)
{
    CQoset table = TmplCode(QString(), QString(), QString());
    CQoAccountMapping saved;
    saved.Append("2001", "9001");
    saved.Append("1002", "3001");
    saved.Append("1002", "1003");
    ASSERT_TRUE(table.SaveAccountMapping(&tdb, 1, saved)) << tdb.GetLastError().toStdString();
    // Another table's pairs, under a name that begins with this table's.
    CSysCsTab other;
    ASSERT_TRUE(other.InsertRow(&tdb, 5203, 0, "TestTmpl2", "1", "2"));

    CQoAccountMapping read;
    ASSERT_EQ(table.LoadAccountMapping(&tmpl, 1, read), 3);
    EXPECT_EQ(read.templateCodes, (QStringList{"1002", "1002", "2001"}));
    EXPECT_EQ(read.userCodes, (QStringList{"1003", "3001", "9001"}));
    EXPECT_EQ(read.marks, (QStringList{"", "", ""}));

    // The matching reads it when asked.
    putTemplate({"1002 - 银行"});
    putUser({"3001 - 工商"});
    QStringList matched, left;
    ASSERT_TRUE(match(matched, left, true)) << db.GetLastError().toStdString();
    EXPECT_EQ(matched, QStringList{"1002<-3001"});
    EXPECT_EQ(mapping.marks, (QStringList{"", "1", ""}));

    // A save that fails halfway keeps the pairs there were.
    CQoAccountMapping broken;
    broken.Append("1001", "1001");
    broken.Append("1001", "1002");
    int inserts = 0;
    const auto previous = CQodbs::SetStatementFault([&inserts](const QString& sql) {
        return sql.contains(QLatin1String("insert into syscstab"), Qt::CaseInsensitive) && ++inserts == 2;
    });
    EXPECT_FALSE(table.SaveAccountMapping(&tdb, 1, broken));
    CQodbs::SetStatementFault(previous);
    EXPECT_EQ(inserts, 2);
    EXPECT_EQ(table.LoadAccountMapping(&tmpl, 1, read), 3);
    EXPECT_EQ(read.userCodes, (QStringList{"1003", "3001", "9001"}));
    EXPECT_EQ(scalar("Select Count(*) From SysCsTab Where CsNa='TestTmpl2'", &tdb), "1");
}

// The unmatched rows that the dialog marks: those some table uses.
TEST_P(TemplateCorrectionTest, CodesInUseAreTheBookedOnes)
{
    putUser({"3001 - 旧组", "9001 - 自有"});
    bookOn(1, "9001");
    QList<CQords> rows;
    CQoset reader = TmplCode(QString(), QString(), QString());
    ASSERT_EQ(reader.FindByUnitCodeSubUnits(&db, 1, QString(), QString(), 1, &rows), 2);
    ASSERT_TRUE(reader.ReadCodesInUse(&db, 1, rows)) << db.GetLastError().toStdString();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().GetCode(), "9001");
}

QOLT_ENGINE_SUITE(TemplateCorrectionTest);
