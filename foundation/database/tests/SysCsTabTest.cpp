/*
 * Checks the parameter table SysCsTab and the helpers that keep condition strings, version data
 * and printer names in its rows. The first test only compares the SQL text and relations that
 * CSysCsTab builds. The others run on a fixture that creates the table before each test; in places
 * rows written by a helper are read back through the plain table, so the stored layout is checked
 * too. A number of -1 or an empty string means that the column is not a condition.
 */
#include "foundation/database/SysCsTab.h"

#include "foundation/database/RecordSql.h"

#include "DbTestFixture.h"
#include "RecordTables.h"

#include <gtest/gtest.h>

TEST(SysCsTab, DeclarationAndConditions)
{
    CSysCsTab rec;
    EXPECT_EQ(rec.GetTableName(), "SysCsTab");
    EXPECT_EQ(rec.GetCaption(), "系统参数");
    EXPECT_EQ(rec.GetValueCount(), 5);
    EXPECT_EQ(rec.FindColumnByName("CsValEx"), 4);
    EXPECT_EQ(rec.BuildPrefixWhere(-1, -1, "", "", ""), "");
    // The empty CsVal adds no condition. The apostrophe in A' is doubled to stay inside the
    // literal, and the \a*\b marker follows the text only, so the match is open at the end.
    EXPECT_EQ(rec.BuildPrefixWhere(9000, 3, "A'", "", "101"),
              "Where Cs=9000 And CsN=3 And CsNa Like 'A''\a*\b' ESCAPE '\\' And Lpo Like '101\a*\b' ESCAPE '\\'");
    // Zero is a real value; only -1 leaves a number out. The percent sign needs no escape because
    // = compares it as plain text.
    EXPECT_EQ(rec.BuildExactWhere(-1, 0, "", "x%", ""), "Where CsN=0 And CsVal='x%'");
    EXPECT_EQ(rec.BuildOrderBy(1, false), " Order By Cs,CsN,CsNa,CsVal,Lpo");
    EXPECT_EQ(rec.BuildOrderBy(1, true), " Order By Cs,CsN,Val(CsNa),CsVal,Lpo");
    // An operator's saved conditions and printers go with him, once the operators' table is named.
    QList<CFieldRalate> relations;
    rec.GetFieldRelations(nullptr, 0, relations);
    EXPECT_TRUE(relations.isEmpty());
    QoSetKindTable(QoKindOperator, "Opr");
    rec.GetFieldRelations(nullptr, 0, relations);
    // The table name is global state, so it is cleared before the assertions: one that ends the
    // test early would otherwise leave it set for later tests.
    QoSetKindTable(QoKindOperator, QString());
    ASSERT_GE(relations.size(), 3);
    EXPECT_EQ(relations.at(0).table, "Opr");
    EXPECT_EQ(relations.at(0).field, "Lpo");
    EXPECT_EQ(relations.at(0).condition, "CS=9000");
    EXPECT_TRUE(relations.at(0).cascade);
}

class SysParams : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(CreateTestTable(db, CSysCsTab()));
    }
    QStringList names(QList<CQords>& rows)
    {
        QStringList out;
        for (const CQords& r : rows)
            out << r.GetValue(CSysCsTab::ColCsNa).ToText();
        return out;
    }
    CSysCsTab row;
};

TEST_P(SysParams, NamesOrderByTheirNumberWhenAsked)
{
    for (const char* name : {"2", "10", "1"})
        ASSERT_TRUE(row.InsertRow(&db, 5210, 10, name, "v", ""));
    ASSERT_TRUE(row.InsertRow(&db, 5210, 10, "卡片", "v", ""));
    QList<CQords> rows;
    EXPECT_EQ(row.LoadRows(&db, rows, 5210, -1, "", "", "", true), 4);
    EXPECT_EQ(names(rows), (QStringList{"卡片", "1", "2", "10"}));
    EXPECT_EQ(row.LoadRows(&db, rows, 5210, -1, "", "", "", false), 4);
    // As text 10 comes before 2, while by number 卡片 counted as 0 and came first. The list was
    // already filled, so this also shows that a load replaces its contents.
    EXPECT_EQ(names(rows), (QStringList{"1", "10", "2", "卡片"}));
    EXPECT_EQ(row.LoadRows(&db, rows, -1, -1, "", "", "", false), 4);
    EXPECT_TRUE(row.IsKindOf(QoTableClassOf<CSysCsTabTable>()));
}

TEST_P(SysParams, PrefixesMatchAtTheStartOnly)
{
    for (const char* name : {"AB", "ABC", "XAB", "A%", "A_C"})
        ASSERT_TRUE(row.InsertRow(&db, 1, 0, name, "", ""));
    QList<CQords> rows;
    EXPECT_EQ(row.LoadRows(&db, rows, 1, 0, "AB", "", "", false), 2);
    // As a wildcard A% would match four of the five names; escaped, it finds only the one that
    // really starts with those two characters.
    EXPECT_EQ(row.LoadRows(&db, rows, 1, 0, "A%", "", "", false), 1);
    EXPECT_EQ(row.LoadRows(&db, rows, 1, 0, "A_", "", "", false), 1);
    EXPECT_EQ(row.LoadFirst(&db, 1, 0, "A", "", "", false), 4);
    EXPECT_EQ(row.GetCsNa(), "A%");
    EXPECT_EQ(CQordsSql::Select(row, &db, 0, row.BuildExactWhere(1, 0, "AB", "", ""), &rows), 1);
    // Deletion goes by prefix too, so AB also takes ABC. With no condition at all, the next call
    // empties the table.
    EXPECT_EQ(row.DeleteRows(&db, 1, 0, "AB", "", ""), 2);
    EXPECT_EQ(row.DeleteRows(&db, -1, -1, "", "", ""), 3);
    EXPECT_EQ(count("SysCsTab"), 0);
    // A value wider than its column is refused, and nothing is written.
    EXPECT_FALSE(row.InsertRow(&db, 1, 0, "", QString(256, u'x'), ""));
    EXPECT_EQ(db.GetErrorField(), "CSVAL");
    EXPECT_EQ(count("SysCsTab"), 0);
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(SysParams, ConditionStringsTravelInChunks)
{
    const QString longLine = QString(497, u'条') + QStringLiteral("末  ");
    ASSERT_EQ(longLine.size(), 500);
    const QStringList lines{QStringLiteral("第一行"), QString(), longLine, QStringLiteral("%1 it's")};
    ASSERT_TRUE(SaveConditionStrings(&db, 3, 120, "101", lines)) << db.GetLastError().toStdString();
    QList<CQords> rows;
    // The lines take 1 + 1 + 3 + 1 rows: the 500 characters are split at 242 and 484, and the
    // empty line needs a row to keep its place. A full chunk has 12 characters of numbers and
    // tabs, 242 of text and the end mark, 255 together.
    EXPECT_EQ(row.LoadRows(&db, rows, 9000, 3, "120", "", "101", false), 6);
    QStringList chunks;
    for (const CQords& r : rows)
        chunks << r.GetValue(CSysCsTab::ColCsVal).ToText();
    EXPECT_TRUE(chunks.contains(QStringLiteral("    2\t    0\t") + longLine.left(242) + QChar(7)));
    EXPECT_TRUE(chunks.contains(QStringLiteral("    2\t    2\t") + longLine.mid(484) + QChar(7)));
    EXPECT_TRUE(chunks.contains(QStringLiteral("    1\t    0\t") + QChar(7)));

    QStringList back;
    EXPECT_EQ(LoadConditionStrings(&db, 3, 120, "101", back), 4);
    EXPECT_EQ(back, lines);
    // Another operator without conditions of his own gets those of the last operator code.
    ASSERT_TRUE(SaveConditionStrings(&db, 3, 120, "105", {QStringLiteral("五")}));
    EXPECT_EQ(LoadConditionStrings(&db, 3, 120, "102", back), 1);
    EXPECT_EQ(back, QStringList{"五"});
    // Saving no lines only deletes.
    ASSERT_TRUE(SaveConditionStrings(&db, 3, 120, "105", {}));
    // With its own rows gone, 105 falls back to the four lines of 101; under 121 nobody has rows,
    // so nothing is found.
    EXPECT_EQ(LoadConditionStrings(&db, 3, 120, "105", back), 4);
    EXPECT_EQ(LoadConditionStrings(&db, 3, 121, "105", back), 0);
}

TEST_P(SysParams, VersionRows)
{
    int product = -1, kind = -1, version = -1, sub = -1;
    QString writer;
    EXPECT_EQ(ReadDataFileVersion(&db, product, kind, version, sub, writer), 0);
    ASSERT_TRUE(row.InsertRow(&db, 9133, 1, "31", "20247", ""));
    // The result is 1 with the CsN=1 row alone and 3 once the write has added a second row, so it
    // is not a count of rows.
    EXPECT_EQ(ReadDataFileVersion(&db, product, kind, version, sub, writer), 1);
    ASSERT_TRUE(WriteDataFileVersion(&db, 3, kind, 2025, 12, "澜启星软件（标准版）"));
    EXPECT_EQ(ReadDataFileVersion(&db, product, kind, version, sub, writer), 3);
    EXPECT_EQ(product, 3);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(version, 2025);
    EXPECT_EQ(sub, 12);
    EXPECT_EQ(writer, "澜启星软件（标准版）");
    EXPECT_EQ(scalar("Select CsVal From SysCsTab Where Cs=9133 And CsN=1"), "202512");
    ASSERT_TRUE(WriteDataFileVersion(&db, 3, 1, 2025, 12, "澜启星软件（标准版）"));
    EXPECT_EQ(count("SysCsTab"), 2);
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(SysParams, RegisteredPrinters)
{
    QString current = "旧打印机";
    QStringList printers;
    EXPECT_EQ(SyncParam4001Choice(&db, &printers, current), 0);
    EXPECT_EQ(current, "");
    ASSERT_TRUE(row.InsertRow(&db, 4001, 0, "", "凭证打印机", ""));
    ASSERT_TRUE(row.InsertRow(&db, 4001, 0, "", "账簿打印机", ""));
    current = "账簿打印机";
    EXPECT_EQ(SyncParam4001Choice(&db, &printers, current), 2);
    EXPECT_EQ(current, "账簿打印机");
    current = "别的";
    // The list may be null. A current name that is not registered gives way to a registered one,
    // whereas the registered name above was kept.
    EXPECT_EQ(SyncParam4001Choice(&db, nullptr, current), 2);
    EXPECT_EQ(current, "凭证打印机");
    EXPECT_EQ(CountPrinterNames(&db, " 账簿打印机 "), 1);
    EXPECT_EQ(CountPrinterNames(&db, "账簿"), 0);
}

QOLT_ENGINE_SUITE(SysParams);
