/*
 * Checks the conversion of a cooperative's database into a book, from discovery to the written
 * tables. Each test makes its source database, lets ProbeSources find the sets on the server,
 * picks one by name and converts its year 2022, then queries the resulting book. The first test
 * follows good data through accounts, items, openings and vouchers; the second adds vouchers that
 * must be refused and looks at what is left out. Expected values are worked out from the rows of
 * zhengdongTables, so a change there has to be followed here.
 */
#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/ServerSetStandIn.h"
#include "importers/tests/StandInServerTest.h"
#include "importers/tests/ZhengdongStandIn.h"

namespace {

// 征东农合社 databases on the stand-in server: one cooperative per database, every year in it.
class ZhengdongTest : public StandInServerTest<ServerSetStandIn> {
protected:
    // Returns the database's name, or an empty text if it could not be made. The zd_account row
    // can only be added afterwards because it contains that name; its second row points to another
    // database, so the right title must be chosen by dataTable. Without the rows, the set is found
    // under the database name.
    QString create(bool named)
    {
        const QString name = standIn.Make(QStringLiteral("njx_zhengdong"), zhengdongTables());
        if (named && !name.isEmpty())
            standIn.Run(name, QStringLiteral("INSERT INTO zd_account VALUES ('合作社甲', '%1'), ('别的社', 'other')").arg(name));
        return name;
    }

    void convertSet(const CCwGrp& set, int year) { ConvertSet(set, year, &CCwChg::ConvertZhengdong); }
};

} // namespace

TEST_F(ZhengdongTest, ACooperativeConvertsWithItsItemsAndRenumberedDepartments)
{
    const QString named = create(true);
    const QString unnamed = create(false);
    ASSERT_FALSE(named.isEmpty());
    ASSERT_FALSE(unnamed.isEmpty());
    CCwChg run;
    // The server is opened on the named database, yet the probe has to report the unnamed one too.
    run.ProbeSources(1, QString(), OpenServer(named));
    ASSERT_EQ(run.FoundSets.size(), 2);
    const CCwGrp* set = setNamed(run, QStringLiteral("合作社甲"));
    ASSERT_NE(set, nullptr);
    EXPECT_NE(setNamed(run, unnamed), nullptr);
    EXPECT_EQ(SourcePackageOf(*set), QStringLiteral("征东农合社"));
    EXPECT_EQ(set->SourceName, QStringLiteral("征东农合社"));
    EXPECT_EQ(set->Years, (QList<int>{2021, 2022}));
    // Files runs parallel to Years, and both years live in one database, hence the same name
    // twice.
    EXPECT_EQ(set->Files, (QStringList{named, named}));
    // A copy, so the conversion does not depend on what the pointer refers to.
    const CCwGrp chosen = *set;

    convertSet(chosen, 2022);
    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("合作社甲"));
    // Dots leave the codes; the credit account is a credit account; flags give the modes.
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG10 Order By KNO")),
              (QStringList{"1001", "1002", "100201", "3001", "3002", "5001"}));
    // 1002.01 loses its dot and becomes 100201, which must still hang under 1002.
    EXPECT_EQ(text(QStringLiteral("Select FNO From CWPRG10 Where KNO='100201'")), QStringLiteral("1002"));
    EXPECT_EQ(text(QStringLiteral("Select F From CWPRG10 Where KNO='3001'")), QStringLiteral("-1"));
    CQoPrj cost;
    // Asserted, because the modes below are read from the account this call loads. In the source,
    // 5001 has the flags department 1, person 0, supplier 0, customer 1 and item 1.
    ASSERT_EQ(cost.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("5001"), 0), 1);
    EXPECT_EQ(cost.GetAuxiliaryModeAt(0), 1);
    EXPECT_EQ(cost.GetAuxiliaryModeAt(1), 0);
    EXPECT_EQ(cost.GetAuxiliaryModeAt(3), 1);
    EXPECT_EQ(cost.GetAuxiliaryModeAt(4), 1);

    // Goods under their class on group 4, named 商品.
    EXPECT_EQ(text(QStringLiteral("Select NA From CWPRG_FZ_GRP Where KNO='04'")), QStringLiteral("商品"));
    // An item's code is prefixed with its class: 001 in class 01 becomes 01001 with parent 01.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'<'||FNO From CWPRG_FZ4 Order By KNO")),
              (QStringList{"01<", "01001<01", "01002<01"}));
    // Departments 1, 2 and 10 get codes of one length, numbered in the order of their old codes
    // and with no parents; the books follow their items.
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA||'<'||FNO From CWPRG_FZ0 Order By KNO")),
              (QStringList{"01一部<", "02十部<", "03二部<"}))
        << passedOver.join(u'\n').toStdString();
    // The old codes sort as text, 1, 10, 2, so 十部 gets 02 and 二部 gets 03. Looking the new codes up
    // by name lets the checks below test the link rather than the numbering.
    const QString tenth = text(QStringLiteral("Select KNO From CWPRG_FZ0 Where NA='十部'"));
    const QString second = text(QStringLiteral("Select KNO From CWPRG_FZ0 Where NA='二部'"));
    EXPECT_EQ(text(QStringLiteral("Select K0 From CWBOOK1 Where ye=1 And KNO='5001'")), tenth);
    // The opening of 150 is on department 2 with item 001 and the 50 on department 10 with item
    // 002, so ordering by item puts the second department first.
    EXPECT_EQ(column(QStringLiteral("Select K0||'/'||K4 From CWBOOK1 Where ye=0 And KNO='5001' Order By K4")),
              (QStringList{second + "/01001", tenth + "/01002"}));

    // Openings: leaves of the year's first period; a credit start of 500 is -500.
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWBOOK1 Where ye=0 Group By KNO Order By KNO")),
              (QStringList{"1001", "100201", "3001", "3002", "5001"}));
    // An opening carries its side in the sign of MY while F stays 1; a credit voucher line,
    // checked further down, has F at -1 instead.
    EXPECT_DOUBLE_EQ(db.GetDouble(QStringLiteral("MY From CWBOOK1 Where ye=0 And KNO='3001'")), -500);
    EXPECT_DOUBLE_EQ(db.GetDouble(QStringLiteral("F From CWBOOK1 Where ye=0 And KNO='3001'")), 1);
    // These balances are in the account's direction, so 3001 reads 500 here and not -500. 5001 is
    // the sum of its two item rows, 150 + 50.
    const QHash<QString, double> balances = openingBalances({"1001", "100201", "3001", "3002", "5001"});
    const struct {
        const char* code;
        double balance; // in the account's direction
    } expected[] = {{"1001", 700}, {"100201", 300}, {"3001", 500}, {"3002", 700}, {"5001", 200}};
    for (const auto& e : expected)
        EXPECT_NEAR(balances.value(QLatin1String(e.code)), e.balance, 1e-6) << e.code;

    // Voucher 12 of 记; the reviewer missing from the users becomes operator 102.
    EXPECT_EQ(column(QStringLiteral("Select TT||CER||OPR0||OPR1 From CWDIR1")), QStringList{QStringLiteral("202203记0012101102")});
    // Only 张三 is in zd_user and gets 101. In the voucher string above, 202203 is the month, 记0012
    // the number, and 101 and 102 the maker and the reviewer.
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")), (QStringList{"101张三", "102李四"}));
    // The credit of 100 to 1002.01 is the only credit line in the year's single voucher.
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWBOOK1 Where ye=1 And F=-1")), QStringList{QStringLiteral("100201")});
    EXPECT_EQ(column(QStringLiteral("Select CNO||NA From CerCls Where CNO='记'")).size(), 1);
    EXPECT_TRUE(unbalancedVouchers().isEmpty()) << unbalancedVouchers().join(u' ').toStdString();
    expectSoundYear(2022);
}

// A voucher that does not balance and one on an account with sub-accounts are listed and not
// written, and people only they name are no operators; the cashier of a written voucher is.
TEST_F(ZhengdongTest, VouchersTheBookCannotHoldAreListedAndTheirPeopleAreNoOperators)
{
    const QString named = create(true);
    ASSERT_FALSE(named.isEmpty());
    QString why;
    // Voucher 1 has 30 against 20. Voucher 2 balances at 10 but posts to 1002, which has a child.
    // Voucher 3 is sound at 5 against 5 and names 周九 in bookName. The rows go in before the probe
    // and the conversion read the database.
    ASSERT_TRUE(PgTestServer::shared().exec(
        named,
        QStringLiteral("INSERT INTO zd_gl_accvouch VALUES "
                       "(2022, 4, 1, '记', '1', '差额', 0, '2022-04-01', '钱七', '', '', 30, 0, '1001', '', '', '', '', '', ''), "
                       "(2022, 4, 1, '记', '1', '差额', 0, '2022-04-01', '钱七', '', '', 0, 20, '3001', '', '', '', '', '', ''), "
                       "(2022, 4, 1, '记', '2', '上级', 0, '2022-04-02', '孙八', '', '', 10, 0, '1002', '', '', '', '', '', ''), "
                       "(2022, 4, 1, '记', '2', '上级', 0, '2022-04-02', '孙八', '', '', 0, 10, '3001', '', '', '', '', '', ''), "
                       "(2022, 4, 1, '记', '3', '收款', 0, '2022-04-03', '张三', '', '周九', 5, 0, '1001', '', '', '', '', '', ''), "
                       "(2022, 4, 1, '记', '3', '收款', 0, '2022-04-03', '张三', '', '周九', 0, 5, '3001', '', '', '', '', '', '')"),
        &why))
        << why.toStdString();
    CCwChg run;
    run.ProbeSources(1, QString(), OpenServer(named));
    const CCwGrp* set = setNamed(run, QStringLiteral("合作社甲"));
    ASSERT_NE(set, nullptr);
    const CCwGrp found = *set;
    convertSet(found, 2022);

    // Voucher 3 keeps its number although 1 and 2 are refused; nothing is renumbered to close the
    // gap.
    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1 Order By TT, CER")), (QStringList{"202203记0012", "202204记0003"}));
    // Counts exactly one, so voucher 2, whose sides agree, must be listed for its account and not
    // for its balance.
    EXPECT_EQ(passedOverMatching(QStringLiteral("借贷不平衡")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(passedOverMatching(QStringLiteral("“1002”不是末级科目")), 1) << passedOver.join(u'\n').toStdString();
    // 李四 comes from the review of voucher 12 and 周九 from voucher 3; 钱七 and 孙八 made only refused
    // vouchers and must be absent.
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")), (QStringList{"101张三", "102李四", "103周九"}));
    // OPR2 holds the person from bookName, so voucher 3 pairs its maker 101 with 103.
    EXPECT_EQ(text(QStringLiteral("Select OPR0||'/'||OPR2 From CWDIR1 Where TT='202204'")), QStringLiteral("101/103"));
    expectSoundYear(2022);
}
