#include "BudgetCoreFixture.h"
#include "OldIndicatorTablesFixture.h"

#include "budget/OldIndicatorTables.h"
#include "budget/ZbDataFile.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SysCsTab.h"

class OldIndicatorTablesTest : public OldIndicatorTablesOf<BudgetCoreTest> {};

TEST_P(OldIndicatorTablesTest, OldRowsBecomeIndicatorRecords)
{
    createOldTables();
    run("Insert Into YsZbDir (DH,TP,OPNO1,OPNO2,OPNO3) Values ('A0001','收入标题','002','003','')");
    run("Insert Into YsZbDir (DH,TP,OPNO1,OPNO2,OPNO3) Values ('A0002','',' ','','')");
    oldRow("20230315", "A0001", "0501", 7, 100);           // income: kind 11 whatever LB, group 5
    oldRow("20230316", "A0002", "3801", 20, 50, "Q801");   // distribution of reserves: 32 from 22, group 8
    oldRow("20230317", "A0002", "4901", 10, 30, "Q902");   // grant distributed: 33 from 23, group 9
    oldRow("20230318", "A0002", "3802", 5, 70);            // no kind for LB 5
    oldRow("20230319", "A0002", "2801", 0, 80);            // group 2 has no kind
    oldRow("20230320", "A0002", "X101", 22, 90);           // not a digit: as 0
    ASSERT_EQ(ConvertOldIndicatorTables(&db), 1) << error().toStdString();

    QStringList cols[16];
    db.QueryColumns(QStringLiteral("Select KNO,TT,DH,DNO,K5,K8,K9,D8,D9,K11,K10,K2,OPR0,OPR1,TP,MY From CWBOOK4 "
                                   "Order By T"),
                    cols, 16);
    QStringList rows;
    for (int i = 0; i < cols[0].size(); ++i) {
        QStringList row;
        for (int c = 0; c < 15; ++c)
            row << cols[c][i].trimmed();
        row << QString::number(cols[15][i].toDouble());
        rows << row.join(u'|');
    }
    EXPECT_EQ(rows, (QStringList{
                        "11|202303|A0001||501|||||11|22|44|002|003|收入标题|100",
                        "32|202303|A0002|22||801||801||11|22|44|101|||50",
                        "33|202303|A0002|23|||901||902|11|22|44|101|||30",
                        "11|202303|A0002||101|||||11|22|44|101|||90",
                    }));
    EXPECT_EQ(column(QStringLiteral("Select Distinct WNZ From CWBOOK4")), QStringList{"财预"});
    EXPECT_EQ(column(QStringLiteral("Select Distinct DM From CWBOOK4")), QStringList{"A0009"});
}

TEST_P(OldIndicatorTablesTest, GroupsItemsTextsAndTemplatesAreCarriedOver)
{
    createOldTables();
    oldRow("20230315", "A0001", "0501", 7, 100);
    oldRow("20230415", "A0001", "0502", 7, 10, "", "04");
    oldRow("20230316", "A0002", "0503", 7, 20);
    oldRow("20230317", "A0003", "0504", 7, 30);
    const QChar lf(20);
    const QChar cr(21);
    oldText(0, "A0001", QStringLiteral("第一行") + cr + lf, QStringLiteral("第二行"), QStringLiteral("附注"));
    oldText(2, "A0001", QStringLiteral("第三行"), QString(), QString());
    oldText(1, "A0003", QStringLiteral("  ") + lf, QString(), QString());
    ASSERT_TRUE(SaveConditionStrings(&db, 223, 0, QStringLiteral("001"), {QStringLiteral("旧条件")}));
    ASSERT_EQ(ConvertOldIndicatorTables(&db), 1) << error().toStdString();

    // The group kinds by the code; group 11 is now 00 (the departments, kind 0) in place of the
    // old 00.
    EXPECT_EQ(groupKinds(), (QStringList{"00 业务部门 0", "01 职员 1", "02 应付单位 2", "03 应收 3", "04 组4 9", "06 收入 4",
                                        "09 功能 5", "12 其他 9"}));

    // The six first-level items with the modes of their kind; the mode of group 11 moved with
    // the group to 00.
    QList<CQords> items;
    CQoPrj proto;
    ASSERT_EQ(CQordsSql::Select(proto, &db, QoAccountProject, QString(), &items), 6);
    QStringList modes;
    for (const CQords& row : items) {
        const CQoPrj item(row);
        modes << QStringLiteral("%1:%2%3%4%5")
                     .arg(item.GetCode().trimmed())
                     .arg(item.GetAuxiliaryModeAt(0))
                     .arg(item.GetAuxiliaryModeAt(2))
                     .arg(item.GetAuxiliaryModeAt(10))
                     .arg(item.GetAuxiliaryModeAt(11));
    }
    EXPECT_EQ(modes, (QStringList{"11:0000", "22:1000", "23:1000", "31:1110", "32:1110", "33:1110"}));

    // The texts of tables 0 and 2 joined, for both months of A0001; none for a blank text.
    QStringList texts[3];
    db.QueryColumns(QStringLiteral("Select TT,DH,HDO From YsZbText Order By TT,DH"), texts, 3);
    EXPECT_EQ(texts[0], (QStringList{"202303", "202304"}));
    EXPECT_EQ(texts[1], (QStringList{"A0001", "A0001"}));
    CYsZbText text;
    ASSERT_EQ(CQordsSql::Select(text, &db, 0, QStringLiteral("Where TT='202304'")), 1);
    EXPECT_EQ(text.GetText(), QStringLiteral("第一行\r\n第二行第三行"));
    EXPECT_EQ(text.GetNote(), QStringLiteral("附注"));

    QStringList moved;
    EXPECT_EQ(LoadConditionStrings(&db, 331, 0, QStringLiteral("001"), moved), 1);
    EXPECT_EQ(moved, QStringList{"旧条件"});
}

// The conversion as the budget module's upgrade of a data file runs it.
TEST_P(OldIndicatorTablesTest, WithoutOldTablesNothingHappens)
{
    const QStringList before = snapshot();
    CZbDataFileType module;
    EXPECT_EQ(module.UpgradeDataFile(&db, 0, 0), 1) << error().toStdString();
    EXPECT_EQ(snapshot(), before);
}

// The conversion is all or nothing, and once done a second upgrade leaves the data file alone.
TEST_P(OldIndicatorTablesTest, FailureChangesNothingAndASecondRunNothingMore)
{
    createOldTables();
    oldRow("20230315", "A0001", "0501", 7, 100);
    oldText(0, "A0001", QStringLiteral("正文"), QString(), QString());
    const QStringList before = snapshot();
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QStringLiteral("Insert Into YsZbText")); });
    EXPECT_EQ(ConvertOldIndicatorTables(&db), 0);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_FALSE(error().isEmpty());
    EXPECT_EQ(snapshot(), before);

    // Inside the upgrade's own transaction, as the program runs it.
    {
        CQoTransaction upgrade(&db);
        ASSERT_TRUE(upgrade.IsOpen());
        CZbDataFileType module;
        ASSERT_EQ(module.UpgradeDataFile(&db, 0, 0), 1) << error().toStdString();
        ASSERT_TRUE(upgrade.Commit());
    }
    const QStringList once = snapshot();
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWBOOK4")), QStringList{"11"});
    EXPECT_EQ(ConvertOldIndicatorTables(&db), 1) << error().toStdString();
    EXPECT_EQ(snapshot(), once);
}

QOLT_ENGINE_SUITE(OldIndicatorTablesTest);
