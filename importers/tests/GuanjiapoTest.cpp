#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/ServerSetStandIn.h"
#include "importers/tests/StandInServerTest.h"
#include "importers/tests/GuanjiapoStandIn.h"

namespace {

// A 管家婆 database on the stand-in server: branches of sType, every year's vouchers in one
// table.
class GuanjiapoTest : public StandInServerTest<ServerSetStandIn> {
protected:
    void MakeSources() override
    {
        database = standIn.Make(QStringLiteral("njx_guanjiapo"), guanjiapoTables());
        ASSERT_FALSE(database.isEmpty());
        OpenServer(database);
    }

    void convertSet(const CCwGrp& set, int year) { ConvertSet(set, year, &CCwChg::ConvertGuanjiapo); }

    QString database;
};

} // namespace

TEST_F(GuanjiapoTest, EachBranchIsASetAndAYearFileHoldsItsYear)
{
    CCwChg run;
    run.ProbeSources(1, QString(), &server);
    ASSERT_EQ(run.FoundSets.size(), 2);
    const CCwGrp* head = setNamed(run, QStringLiteral("总店"));
    const CCwGrp* branch = setNamed(run, QStringLiteral("分店"));
    ASSERT_NE(head, nullptr);
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(SourcePackageOf(*head), QStringLiteral("管家婆"));
    EXPECT_EQ(head->SourceName, QStringLiteral("管家婆"));
    EXPECT_EQ(head->UnitCode, QStringLiteral("00001"));
    EXPECT_EQ(branch->UnitCode, QStringLiteral("00002"));
    EXPECT_EQ(head->Years, (QList<int>{2021, 2022}));
    EXPECT_EQ(head->Files, (QStringList{database, database}));
    const CCwGrp headSet = *head;
    const CCwGrp branchSet = *branch;

    convertSet(headSet, 2022);
    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("总店"));
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")), (QStringList{"101管理员", "102张三"}));
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG10 Order By KNO")), (QStringList{"1001", "1002", "4001"}));
    EXPECT_EQ(text(QStringLiteral("Select F From CWPRG10 Where KNO='4001'")), QStringLiteral("-1"));
    EXPECT_EQ(column(QStringLiteral("Select CNO From CerCls Where CNO='记'")), QStringList{QStringLiteral("记")});
    // The opening balances are those of the year's period of the month the set was made in.
    const QHash<QString, double> balances = openingBalances({"1001", "4001"});
    EXPECT_NEAR(balances.value(QStringLiteral("1001")), 300, 1e-6);
    EXPECT_NEAR(balances.value(QStringLiteral("4001")), 300, 1e-6);
    // 记 and FlowNo 12; "root" made it, 张三 reviewed it; the two equal lines stay two.
    EXPECT_EQ(column(QStringLiteral("Select TT||CER||OPR0||OPR1 From CWDIR1")), QStringList{QStringLiteral("202203记0012101102")});
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where ye=1 And KNO='1001'")), QStringLiteral("2"));
    EXPECT_TRUE(unbalancedVouchers().isEmpty()) << unbalancedVouchers().join(u' ').toStdString();
    expectSoundYear(2022);
    // The 2021 voucher belongs to the 2021 file; the voucher of an unknown group is not converted.
    EXPECT_EQ(passedOverMatching(QStringLiteral("不在2022年度")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(passedOver.filter(QStringLiteral("凭证类别9不存在")).size(), 1);

    // The branch under the head office: the shared accounts and its own; its balances only.
    unitFolder = dir.filePath(QStringLiteral("分店"));
    convertSet(branchSet, 2022);
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG10 Order By KNO")), (QStringList{"1001", "1002", "100201", "4001"}));
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWBOOK1 Where ye=0 Order By KNO")), (QStringList{"1001", "100201"}));
    EXPECT_DOUBLE_EQ(db.GetDouble(QStringLiteral("MY From CWBOOK1 Where ye=0 And KNO='1001'")), -250);
    EXPECT_DOUBLE_EQ(db.GetDouble(QStringLiteral("F From CWBOOK1 Where ye=0 And KNO='1001'")), 1);
    // A debit of 0.0005 stays a debit line; the voucher of a reviewer no employee has keeps none.
    EXPECT_EQ(column(QStringLiteral("Select CER||OPR0||'/'||OPR1 From CWDIR1")), QStringList{QStringLiteral("记0001102/")});
    EXPECT_EQ(passedOverMatching(QStringLiteral("不在2022年度")), 0);
}

// A voucher that does not balance and one on an account with sub-accounts are listed and not
// written; the branch's other voucher keeps its number.
TEST_F(GuanjiapoTest, AVoucherThatDoesNotBalanceOrStandsOnAParentIsListedAndNotWritten)
{
    QString why;
    ASSERT_TRUE(standIn.Run(database,
                            {"INSERT INTO Ac_Voucher VALUES (5, '2022-06-01', 7, 0, '2', '', 1, '00002'), "
                             "(6, '2022-06-02', 8, 0, '2', '', 1, '00002')",
                             "INSERT INTO Ac_Voucher_Bill VALUES (5, '差额', 'a5', 30, 0, '00002'), "
                             "(5, '差额', 'a2', 0, 20, '00002'), (6, '上级', 'a4', 10, 0, '00002'), "
                             "(6, '上级', 'a2', 0, 10, '00002')"},
                            &why))
        << why.toStdString();
    CCwChg run;
    run.ProbeSources(1, QString(), &server);
    const CCwGrp* branch = setNamed(run, QStringLiteral("分店"));
    ASSERT_NE(branch, nullptr);
    const CCwGrp set = *branch;
    convertSet(set, 2022);

    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1")), QStringList{QStringLiteral("202205记0001")});
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where ye=1 And TT='202206'")), QStringLiteral("0"));
    EXPECT_EQ(passedOverMatching(QStringLiteral("借贷不平衡")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(passedOverMatching(QStringLiteral("“1002”不是末级科目")), 1) << passedOver.join(u'\n').toStdString();
    expectSoundYear(2022);
}
