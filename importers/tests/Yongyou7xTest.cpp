#include "importers/tests/AccessImporterFixture.h"
#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/SampleSourceBooks.h"

#include <QDate>

namespace {

using sample_books::yy7xTables;

class Yongyou7x : public AccessImporterTest {};

} // namespace

TEST_F(Yongyou7x, YearFoldersOfOneSetJoinAndOthersAreNotTaken)
{
    const QList<JetTable> tables = yy7xTables();
    write(QStringLiteral("a/账套/2005/zw.mdb"), tables);
    write(QStringLiteral("a/账套/2006/ZW.MDB"), tables, 3);
    write(QStringLiteral("b/账套/2005/zw.mdb"), tables);
    write(QStringLiteral("d/账套/2005/zw.mdb"), tables);
    write(QStringLiteral("c/账套X/05/zw.mdb"), tables);
    write(QStringLiteral("c/账套Y/2005a/zw.mdb"), tables);
    write(QStringLiteral("c/账套Z/2005/zw1.mdb"), tables);

    CCwChg run;
    run.ProbeSources(0, dir.path(), nullptr);
    // A third set holding 2005 goes on to "11"; whatever the order of the walk, 2006 joins
    // the first set.
    ASSERT_EQ(run.FoundSets.size(), 3);
    const CCwGrp* first = setNamed(run, QStringLiteral("账套"));
    const CCwGrp* second = setNamed(run, QStringLiteral("账套1"));
    const CCwGrp* third = setNamed(run, QStringLiteral("账套11"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    QList<int> years = first->Years;
    std::sort(years.begin(), years.end());
    EXPECT_EQ(years, (QList<int>{2005, 2006}));
    EXPECT_EQ(second->Years, QList<int>{2005});
    EXPECT_EQ(third->Years, QList<int>{2005});
    EXPECT_EQ(SourcePackageOf(*first), QStringLiteral("用友7x"));
    EXPECT_EQ(first->SourceName, QStringLiteral("用友7x"));
}

TEST_F(Yongyou7x, AYearConvertsWithItemsBalancesAndVouchers)
{
    const QString path = write(QStringLiteral("账套/2005/zw.mdb"), yy7xTables());
    CQodbs src;
    ASSERT_TRUE(OpenAccessSource(src, path, nullptr));
    convert(2005, [&](CQodbs* target, int year, QStringList& left) {
        return CCwChg::ConvertYongyou7x(&src, target, year, left);
    });

    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")),
              (QStringList{QStringLiteral("101张三"), QStringLiteral("102李四")}));
    // After the renumbering: projects in group 4 named 项目, persons in 1, the fixed groups
    // with their own names.
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA From CWPRG_FZ_GRP Order By KNO")),
              (QStringList{QStringLiteral("00部门"), QStringLiteral("01职员"), QStringLiteral("02应付单位"),
                           QStringLiteral("03应收单位"), QStringLiteral("04项目")}));
    EXPECT_EQ(column(QStringLiteral("Select KNO||'='||NT From CWPRG_FZ4")), QStringList{"P1=7"});
    EXPECT_EQ(column(QStringLiteral("Select KNO||'='||NT From CWPRG_FZ1")), QStringList{"001=9"});
    EXPECT_EQ(column(QStringLiteral("Select KNO||'='||NT From CWPRG_FZ3")), QStringList{"0001=4"});
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWPRG_FZ2")), QStringLiteral("0"));

    // Modes: 5001's first line with an empty column fills department and project; 5002's
    // lines fill all four and give it none; 4001 is credit.
    CQoPrj account;
    ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("5001"), 0), 1);
    for (int g = 0; g < 6; ++g)
        EXPECT_EQ(account.GetAuxiliaryModeAt(g), g == 0 || g == 4 ? 1 : 0) << g;
    ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("5002"), 0), 1);
    EXPECT_EQ(account.CountAuxiliaryGroups(), 0);
    ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("4001"), 0), 1);
    EXPECT_EQ(account.GetLong(CQoPrj::ColDirection), -1);
    EXPECT_EQ(account.GetAttribute(1), 1);

    // Openings of period 1: leaves without auxiliary balances, then the auxiliary ones.
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||F||':'||K0||':'||K4 From CWBOOK1 Where ye=0 Order By KNO")),
              (QStringList{"1001:1::", "100201:1::", "4001:-1::", "5001:1:01:P1"}));
    const QHash<QString, double> openings = openingBalances({"1001", "1002", "4001", "5001"});
    EXPECT_DOUBLE_EQ(openings.value("1001"), 800);
    EXPECT_DOUBLE_EQ(openings.value("1002"), 500);
    EXPECT_DOUBLE_EQ(openings.value("4001"), 1400);
    EXPECT_DOUBLE_EQ(openings.value("5001"), 100);

    // Vouchers: makers by user number (99 is nobody), items by number, the second 2 of the
    // month on the next number.
    EXPECT_EQ(column(QStringLiteral("Select CER||':'||OPR0||':'||OPR1||':'||PN From CWDIR1 Order By CER")),
              (QStringList{QStringLiteral("记0001:101:102:2"), QStringLiteral("记0002::102:0"),
                           QStringLiteral("记0003:101::0")}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("改为记0003")), 1);
    EXPECT_EQ(column(QStringLiteral("Select K0||':'||K1||':'||K3||':'||K4 From CWBOOK1 Where ye=1 And KNO='5002'")),
              QStringList{"01:001:0001:P1"});
    EXPECT_EQ(column(QStringLiteral("Select Distinct TT From CWBOOK1 Where ye=1")), QStringList{"200502"});
    // A voucher dated in another year is listed, not written into this year's file.
    EXPECT_EQ(passedOverMatching(QStringLiteral("日期20041230不在2005年度")), 1);
    EXPECT_TRUE(unbalancedVouchers().isEmpty()) << unbalancedVouchers().join(u',').toStdString();
    expectSoundYear(2005);
}

// A voucher of the set that does not balance, or stands on an account with sub-accounts, is
// listed with its reason and not written; the set's other vouchers are.
TEST_F(Yongyou7x, HostileVouchersAreListedAndNotWritten)
{
    const QVariant none;
    QList<JetTable> tables = yy7xTables();
    for (JetTable& table : tables) {
        if (table.name == u"g_pvouch") {
            table.rows << QVariantList{5, 3, 1, QStringLiteral("记"), QDate(2005, 3, 5), 1, 2, none, 0}
                       << QVariantList{6, 3, 2, QStringLiteral("记"), QDate(2005, 3, 6), 1, 2, none, 0};
        } else if (table.name == u"g_pvouchs") {
            table.rows << QVariantList{5, 1, 1, none, none, none, none, none, none, 7.0, "1001", QStringLiteral("不平")}
                       << QVariantList{5, 2, 0, none, none, none, none, none, none, 6.0, "4001", QStringLiteral("不平")}
                       << QVariantList{6, 1, 1, none, none, none, none, none, none, 3.0, "1002", QStringLiteral("上级")}
                       << QVariantList{6, 2, 0, none, none, none, none, none, none, 3.0, "4001", QStringLiteral("上级")};
        }
    }
    const QString path = write(QStringLiteral("账套/2005/zw.mdb"), tables);
    CQodbs src;
    ASSERT_TRUE(OpenAccessSource(src, path, nullptr));
    convert(2005, [&](CQodbs* target, int year, QStringList& left) {
        return CCwChg::ConvertYongyou7x(&src, target, year, left);
    });

    const QString all = passedOver.join(u'\n');
    EXPECT_EQ(passedOverMatching(QStringLiteral("记-1：借贷不平衡")), 1) << all.toStdString();
    EXPECT_EQ(passedOverMatching(QStringLiteral("记-2：第1行科目“1002”不是末级科目")), 1) << all.toStdString();
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where TT='200503'")), QStringLiteral("0"));
    EXPECT_EQ(column(QStringLiteral("Select CER From CWDIR1 Order By CER")),
              (QStringList{QStringLiteral("记0001"), QStringLiteral("记0002"), QStringLiteral("记0003")}));
    EXPECT_TRUE(unbalancedVouchers().isEmpty()) << unbalancedVouchers().join(u',').toStdString();
    expectSoundYear(2005);
}
