#include "importers/tests/AccessImporterFixture.h"

#include <QDate>

namespace {

using T = JetType;

QList<JetTable> yy7xTables()
{
    const QVariant none;
    JetTable user{"g_user", {{"iuser_id", T::Long}, {"cuser_name", T::Text}},
                  {{1, QStringLiteral("张三")}, {2, QStringLiteral("李四")}}};
    JetTable depart{"g_depart", {{"idept_id", T::Long}, {"cdept_id", T::Text}, {"cname", T::Text}},
                    {{5, "01", QStringLiteral("财务科")}}};
    JetTable item{"g_item", {{"citem_id", T::Text}, {"citem_name", T::Text}}, {{"P1", QStringLiteral("工程甲")}}};
    JetTable itemss{"g_itemss", {{"icol", T::Long}, {"citem_id", T::Text}}, {{3, "P1"}, {7, "P1"}}};
    JetTable person{"g_person", {{"iperson_id", T::Long}, {"cperson_id", T::Text}, {"cname", T::Text}},
                    {{9, "001", QStringLiteral("王五")}}};
    // A unit without code gets the code of its place.
    JetTable enter{"g_enter", {{"ienter_id", T::Long}, {"center_id", T::Text}, {"center_name", T::Text}},
                   {{4, QString(), QStringLiteral("某公司")}}};
    JetTable code{"g_code", {{"nproperty", T::Long}, {"ccode", T::Text}, {"ccode_name", T::Text}, {"cclass", T::Text}},
                  {{1, "1001", QStringLiteral("现金"), QStringLiteral("资产")},
                   {1, "1002", QStringLiteral("银行存款"), QStringLiteral("资产")},
                   {1, "100201", QStringLiteral("工行"), QStringLiteral("资产")},
                   {0, "4001", QStringLiteral("实收资本"), QStringLiteral("负债")},
                   {1, "5001", QStringLiteral("支出"), QStringLiteral("成本")},
                   {1, "5002", QStringLiteral("全辅助"), QStringLiteral("成本")}}};
    JetTable accsum{"g_accsum",
                    {{"ccode", T::Text}, {"iperiod", T::Long}, {"nb_s", T::Double}, {"mb_f", T::Double}, {"mb", T::Money}},
                    {{"1001", 1, none, none, 800.0},
                     {"1002", 1, none, none, 500.0},
                     {"100201", 1, none, none, 500.0},
                     {"100201", 2, none, none, 9999.0},
                     {"4001", 1, none, none, 1400.0},
                     {"5001", 1, none, none, 100.0}}};
    JetTable accass{"g_accass",
                    {{"ccode", T::Text}, {"iperiod", T::Long}, {"idept_id", T::Long}, {"iitem_id", T::Long},
                     {"iperson_id", T::Long}, {"ienter_id", T::Long}, {"nb_s", T::Double}, {"mb_f", T::Double},
                     {"mb", T::Money}},
                    {{"5001", 1, 5, 7, none, none, none, none, 100.0}}};
    JetTable sign{"g_sign", {{"csign", T::Text}, {"ctext", T::Text}}, {{QStringLiteral("记"), QStringLiteral("记账凭证")}}};
    JetTable pvouch{"g_pvouch",
                    {{"isid", T::Long}, {"iperiod", T::Long}, {"ino_id", T::Long}, {"csign", T::Text},
                     {"dbill_date", T::Date}, {"ibill_id", T::Long}, {"icheck_id", T::Long}, {"ibook_id", T::Long},
                     {"idoc", T::Long}},
                    {{1, 2, 1, QStringLiteral("记"), QDate(2005, 2, 3), 1, 2, none, 2},
                     {2, 2, 2, QStringLiteral("记"), QDate(2005, 2, 10), 99, 2, none, 0},
                     {3, 2, 2, QStringLiteral("记"), QDate(2005, 2, 11), 1, none, none, 0},
                     {4, 1, 4, QStringLiteral("记"), QDate(2004, 12, 30), 1, 2, none, 0}}};
    JetTable pvouchs{"g_pvouchs",
                     {{"isid", T::Long}, {"snid", T::Long}, {"cd_c", T::Long}, {"idept_id", T::Long},
                      {"iitem_id", T::Long}, {"iperson_id", T::Long}, {"ienter_id", T::Long}, {"namount", T::Double},
                      {"mmoney_f", T::Money}, {"mmoney", T::Money}, {"ccode", T::Text}, {"cdigest", T::Text}},
                     {{1, 1, 1, 5, 7, none, none, none, none, 60.0, "5001", QStringLiteral("付工程款")},
                      {1, 2, 0, none, none, none, none, none, none, 60.0, "1001", QStringLiteral("付工程款")},
                      {2, 1, 1, 5, 7, 9, 4, none, none, 10.0, "5002", QStringLiteral("全辅助")},
                      {2, 2, 0, none, none, none, none, none, none, 10.0, "1001", QString()},
                      {3, 1, 1, none, none, none, none, none, none, 5.0, "1001", QStringLiteral("同号")},
                      {3, 2, 0, none, none, none, none, none, none, 5.0, "4001", QStringLiteral("同号")},
                      {4, 1, 1, none, none, none, none, none, none, 6.0, "1001", QStringLiteral("上年")},
                      {4, 2, 0, none, none, none, none, none, none, 6.0, "4001", QStringLiteral("上年")}}};
    return {user, depart, item, itemss, person, enter, code, accsum, accass, sign, pvouch, pvouchs};
}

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
    EXPECT_EQ(first->SourceIndex, 4);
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
}
