/*
 * Checks the printer parameter table, whose rows are read through the column constants of
 * CSysCsTab but belong to a printer by its exact name instead of a prefix. The first test looks at
 * the declaration and relations alone. The fixture creates the table for the others, which insert
 * rows for several printers and then load or delete those of one.
 */
#include "foundation/database/SysPrtCs.h"

#include "foundation/database/RecordSql.h"

#include "DbTestFixture.h"
#include "RecordTables.h"

#include <gtest/gtest.h>

TEST(SysPrtCs, Declaration)
{
    CSysPrtCs rec;
    EXPECT_EQ(rec.GetTableName(), "SysPrtCs");
    EXPECT_EQ(rec.GetCaption(), "打印机参数");
    EXPECT_EQ(rec.GetValueCount(), 5);
    EXPECT_EQ(rec.FindColumnByName("CsValEx"), 4);
    // The operators' relations of the parameter table are not this table's.
    QoSetKindTable(QoKindOperator, "Opr");
    QList<CFieldRalate> relations;
    rec.GetFieldRelations(nullptr, 0, relations);
    QoSetKindTable(QoKindOperator, QString());
    ASSERT_FALSE(relations.isEmpty());
    EXPECT_EQ(relations.at(0).table, "QoPrinters");
    for (const CFieldRalate& r : relations)
        EXPECT_NE(r.table, "Opr");
}

class PrinterParams : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(CreateTestTable(db, CSysPrtCs()));
    }
    QStringList values(int cs, const QString& lpo)
    {
        QList<CQords> rows;
        CSysPrtCs r;
        // A failed read returns a value below zero; it becomes <error> so that no test takes it
        // for a printer without rows.
        if (r.LoadRows(&db, rows, cs, -1, "", "", lpo, false) < 0)
            return {"<error>"};
        QStringList out;
        for (const CQords& q : rows)
            out << q.GetValue(CSysCsTab::ColCsVal).ToText();
        return out;
    }
    CSysPrtCs row;
};

// A printer is found by its exact name: "A" does not see the rows of "AB", and the rows kept
// without a printer are the empty name's alone.
TEST_P(PrinterParams, RowsBelongToTheExactPrinter)
{
    ASSERT_TRUE(row.InsertRow(&db, 9002, 1, "0", "a", "A"));
    ASSERT_TRUE(row.InsertRow(&db, 9002, 1, "0", "ab", "AB"));
    ASSERT_TRUE(row.InsertRow(&db, 9002, 1, "0", "none", ""));
    ASSERT_TRUE(row.InsertRow(&db, 9002, 1, "0", "quote", "O'Brien"));
    EXPECT_EQ(values(9002, "A"), QStringList{"a"});
    EXPECT_EQ(values(9002, ""), QStringList{"none"});
    EXPECT_EQ(values(9002, "O'Brien"), QStringList{"quote"});
    EXPECT_EQ(row.LoadFirst(&db, 9002, 1, "", "", "AB", false), 1);
    EXPECT_EQ(row.GetCsVal(), "ab");

    // Deleting the rows without a printer leaves every printer's rows.
    EXPECT_EQ(row.DeleteRows(&db, 9002, -1, "", "", ""), 1);
    // The empty name above was a condition, not a left-out one as in SysCsTab, and deleted only
    // the row without a printer. This call leaves AB alone, so two of the four rows remain.
    EXPECT_EQ(row.DeleteRows(&db, 9002, -1, "", "", "A"), 1);
    EXPECT_EQ(values(9002, "AB"), QStringList{"ab"});
    EXPECT_EQ(count("SysPrtCs"), 2);
    EXPECT_TRUE(rec.messages.isEmpty());
}

TEST_P(PrinterParams, CardItemsReadInNumericOrder)
{
    for (const char* item : {"10", "9", "1"})
        ASSERT_TRUE(row.InsertRow(&db, 9003, 2, item, item, "P"));
    QList<CQords> rows;
    // Numeric order gives 1, 9, 10; as text 10 would come before 9, and the checks at positions 1
    // and 2 would fail.
    ASSERT_EQ(row.LoadRows(&db, rows, 9003, 2, "", "", "P", true), 3);
    EXPECT_EQ(rows.at(1).GetValue(CSysCsTab::ColCsNa).ToText(), "9");
    EXPECT_EQ(rows.at(2).GetValue(CSysCsTab::ColCsNa).ToText(), "10");
}

QOLT_ENGINE_SUITE(PrinterParams);
