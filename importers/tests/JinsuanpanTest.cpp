#include "importers/tests/AccessImporterFixture.h"

#include <QFile>

namespace {

using T = JetType;

QList<JetTable> jspTables()
{
    const QVariant none;
    JetTable business{"Business",
                      {{"strUserName", T::Text}, {"strLayer", T::Text}, {"strManager", T::Text}, {"strStartDate", T::Text}},
                      {{QStringLiteral("金算盘单位"), QStringLiteral("法人甲"), QStringLiteral("主管乙"), "2021-01-01"}}};
    JetTable operators{"Operator", {{"lngOperatorID", T::Long}, {"strOperatorName", T::Text}},
                       {{1, QStringLiteral("张三")}, {2, QStringLiteral("李四")}}};
    JetTable currencies{"Currencys", {{"strCurrencyCode", T::Text}, {"strCurrencyName", T::Text}, {"lngCurrencyID", T::Long}},
                        {{"RMB", QStringLiteral("人民币"), 1}, {"US-D", QStringLiteral("美元"), 2}}};
    JetTable department{"Department",
                        {{"strDepartmentCode", T::Text}, {"strDepartmentName", T::Text}, {"lngDepartmentID", T::Long}},
                        {{"01", QStringLiteral("财务部"), 11}}};
    JetTable employee{"Employee", {{"strEmployeeCode", T::Text}, {"strEmployeeName", T::Text}, {"lngEmployeeID", T::Long}}, {}};
    JetTable customer{"Customer", {{"strCustomerCode", T::Text}, {"strCustomerName", T::Text}, {"lngCustomerID", T::Long}},
                      {{"C-01", QStringLiteral("客户甲"), 31}}};
    JetTable class1{"Class1", {{"strClassCode", T::Text}, {"strClassName", T::Text}, {"lngClassID", T::Long}},
                    {{"P1", QStringLiteral("项目一"), 41}}};
    JetTable class2{"Class2", {{"strClassCode", T::Text}, {"strClassName", T::Text}, {"lngClassID", T::Long}}, {}};
    JetTable account{"Account",
                     {{"blnIsDepartment", T::Bool}, {"blnIsEmployee", T::Bool}, {"blnIsCustomer", T::Bool},
                      {"blnIsClass1", T::Bool}, {"blnIsClass2", T::Bool}, {"strAccountCode", T::Text},
                      {"strAccountName", T::Text}, {"lngAccountID", T::Long}, {"intDirection", T::Int},
                      {"blnIsQuantity", T::Bool}, {"strQuantityUnit", T::Text}},
                     {{false, false, false, false, false, "1001", QStringLiteral("现金"), 101, 1, false, ""},
                      {false, false, false, false, false, "1002", QStringLiteral("银行存款"), 102, 1, false, ""},
                      {false, false, false, false, false, "1002-01", QStringLiteral("工行"), 103, 1, true, QStringLiteral("吨")},
                      {false, false, true, false, false, "1122", QStringLiteral("应收账款"), 104, 1, false, ""},
                      {false, false, false, false, false, "2001", QStringLiteral("短期借款"), 105, 0, false, ""},
                      {false, false, false, false, false, "4001", QStringLiteral("实收资本"), 106, 2, false, ""},
                      {true, false, false, true, false, "5001", QStringLiteral("项目支出"), 107, 1, false, ""}}};
    JetTable daily{"AccountDaily",
                   {{"strDate", T::Text}, {"lngAccountID", T::Long}, {"lngDepartmentID", T::Long},
                    {"lngEmployeeID", T::Long}, {"lngCustomerID", T::Long}, {"lngClassID1", T::Long},
                    {"lngClassID2", T::Long}, {"dblPostedDebit", T::Double}, {"dblPostedCredit", T::Double},
                    {"dblQuantityUnVoucherDebit", T::Double}, {"dblQuantityPostedCredit", T::Double},
                    {"dblCurrencyPostedDebit", T::Double}, {"dblCurrencyPostedCredit", T::Double}},
                   {{"2020-12-31", 101, none, none, none, none, none, 10.0, 0.0, 0.0, 0.0, 0.0, 0.0},
                    {"2022-12-01", 101, none, none, none, none, none, 100.0, 0.0, 0.0, 0.0, 0.0, 0.0},
                    {"2022-12-15", 101, none, none, none, none, none, 50.0, 0.0, 0.0, 0.0, 0.0, 0.0},
                    {"2022-11-01", 105, none, none, none, none, none, 0.0, 50.0, 0.0, 0.0, 0.0, 0.0},
                    {"2022-11-01", 104, none, none, 31, none, none, 70.0, 0.0, 0.0, 0.0, 0.0, 0.0},
                    {"2023-01-05", 101, none, none, none, none, none, 999.0, 0.0, 0.0, 0.0, 0.0, 0.0},
                    {"2022-10-01", 999, none, none, none, none, none, 5.0, 0.0, 0.0, 0.0, 0.0, 0.0}}};
    JetTable types{"VoucherType", {{"strVoucherTypeCode", T::Text}, {"strVoucherTypeName", T::Text}, {"lngVoucherTypeID", T::Long}},
                   {{"ji", QStringLiteral("记账凭证"), 1}}};
    JetTable vouchers{"Voucher",
                      {{"lngVoucherID", T::Long}, {"lngVoucherTypeID", T::Long}, {"intVoucherNO", T::Long},
                       {"intYear", T::Int}, {"bytPeriod", T::Int}, {"strDate", T::Text}, {"intNumber", T::Int},
                       {"lngOperatorID", T::Long}, {"lngCheckerID", T::Long}},
                      {{1, 1, 5, 2023, 1, "2023-03-10", 2, 1, 2},
                       {2, 1, 5, 2023, 3, "2023-03-11", 0, 9, 9},
                       {3, 1, 1, 2022, 4, "2022-04-01", 0, 1, 1}}};
    JetTable details{"VoucherDetail",
                     {{"lngVoucherID", T::Long}, {"lngRowID", T::Long}, {"lngDepartmentID", T::Long},
                      {"lngEmployeeID", T::Long}, {"lngCustomerID", T::Long}, {"lngClassID1", T::Long},
                      {"lngClassID2", T::Long}, {"lngAccountID", T::Long}, {"strRemark", T::Text},
                      {"intDirection", T::Int}, {"dblAmount", T::Double}, {"dblQuantity", T::Double},
                      {"dblCurrencyAmount", T::Double}},
                     {{1, 1, 11, none, none, 41, none, 107, QStringLiteral("买材料"), 1, 80.0, 0.0, 0.0},
                      {1, 2, none, none, none, none, none, 101, QStringLiteral("买材料"), 0, 80.0, 0.0, 0.0},
                      {2, 1, none, none, none, none, none, 101, QStringLiteral("收款"), 1, 20.0, 0.0, 0.0},
                      {2, 2, none, none, none, none, none, 106, QStringLiteral("收款"), 2, 20.0, 0.0, 0.0},
                      {3, 1, none, none, none, none, none, 101, QStringLiteral("去年"), 1, 7.0, 0.0, 0.0},
                      {3, 2, none, none, none, none, none, 106, QStringLiteral("去年"), 2, 7.0, 0.0, 0.0}}};
    return {business, operators, currencies, department, employee, customer, class1, class2, account, daily, types,
            vouchers, details};
}

class Jinsuanpan : public AccessImporterTest {
protected:
    void convertFile(const QString& path, int year)
    {
        CQodbs src;
        ASSERT_TRUE(OpenAccessSource(src, path, nullptr));
        convert(year, [&](CQodbs* target, int y, QStringList& left) {
            return CCwChg::ConvertJinsuanpan(&src, target, y, left);
        });
    }
};

} // namespace

TEST_F(Jinsuanpan, OneFileHoldsTheStartYearAndTheVouchersYears)
{
    const QString path = write(QStringLiteral("jsp/账套.mdb"), jspTables());
    QFile other(dir.filePath(QStringLiteral("jsp/说明.mdb")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not an Access file");
    other.close();
    CCwChg run;
    run.ProbeSources(0, dir.path(), nullptr);
    ASSERT_EQ(run.FoundSets.size(), 1);
    const CCwGrp& set = run.FoundSets.first();
    EXPECT_EQ(set.SourceIndex, 14);
    EXPECT_EQ(set.SourceName, QStringLiteral("金算盘"));
    EXPECT_EQ(set.UnitName, QStringLiteral("金算盘单位"));
    EXPECT_EQ(set.Years, (QList<int>{2021, 2022, 2023}));
    EXPECT_EQ(set.Files, (QStringList{path, path, path}));
}

TEST_F(Jinsuanpan, AYearConvertsByTheSourcesKeys)
{
    const QString path = write(QStringLiteral("jsp/账套.mdb"), jspTables());
    convertFile(path, 2023);

    EXPECT_EQ(column(QStringLiteral("Select NA||'/'||T1||'/'||KJ From SysTab")),
              QStringList{QStringLiteral("金算盘单位/法人甲/主管乙")});
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")),
              (QStringList{QStringLiteral("101张三"), QStringLiteral("102李四")}));
    EXPECT_EQ(text(QStringLiteral("Select NA From Wbt Where KNO='USD'")), QStringLiteral("美元"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From Wbt Where NA='人民币' And KNO='RMB'")), QStringLiteral("0"));

    // Items and the class group row; hyphens dropped from codes.
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG_FZ3")), QStringList{"C01"});
    EXPECT_EQ(text(QStringLiteral("Select NA From CWPRG_FZ_GRP Where KNO='04'")), QStringLiteral("其它公用科目(E)"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWPRG_FZ_GRP Where KNO='05'")), QStringLiteral("0"));

    // Accounts: 1 is debit, 0 and 2 credit; a quantity flag of -1 sets quantities.
    const struct {
        const char* code;
        int direction;
        int quantity;
        QList<int> groups;
    } accounts[] = {
        {"100201", 1, 1, {}}, {"1122", 1, 0, {3}}, {"2001", -1, 0, {}}, {"4001", -1, 0, {}}, {"5001", 1, 0, {0, 4}},
    };
    for (const auto& a : accounts) {
        CQoPrj account;
        ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QString::fromLatin1(a.code), 0), 1) << a.code;
        EXPECT_EQ(account.GetLong(CQoPrj::ColDirection), a.direction) << a.code;
        EXPECT_EQ(account.GetAttribute(6), a.quantity) << a.code;
        for (int g = 0; g < 6; ++g)
            EXPECT_EQ(account.GetAuxiliaryModeAt(g), a.groups.contains(g) ? 1 : 0) << a.code << ' ' << g;
    }

    // Every daily row before the year is an opening row; a credit is a negative debit.
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||F||':'||Cast(MY As Integer)||':'||K3 From CWBOOK1 Where ye=0 "
                                    "Order By KNO,MY")),
              (QStringList{"1001:1:10:", "1001:1:50:", "1001:1:100:", "1122:1:70:C01", "2001:1:-50:"}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("（999）")), 1);
    const QHash<QString, double> openings = openingBalances({"1001", "1122", "2001"});
    EXPECT_DOUBLE_EQ(openings.value("1001"), 160);
    EXPECT_DOUBLE_EQ(openings.value("1122"), 70);
    EXPECT_DOUBLE_EQ(openings.value("2001"), 50);

    // Vouchers in the date's month; the second number 5 of March moves on; an unknown
    // operator is the administrator.
    EXPECT_EQ(column(QStringLiteral("Select TT||CER||':'||OPR0||':'||OPR1||':'||PN From CWDIR1 Order By CER")),
              (QStringList{QStringLiteral("202303JI0005:101:102:2"), QStringLiteral("202303JI0006:101:101:0")}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("改为JI0006")), 1);
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||F||':'||K0||':'||K4 From CWBOOK1 Where ye=1 Order By CER,RN")),
              (QStringList{"5001:1:01:P1", "1001:-1::", "1001:1::", "4001:-1::"}));
    EXPECT_TRUE(unbalancedVouchers().isEmpty()) << unbalancedVouchers().join(u',').toStdString();
}

TEST_F(Jinsuanpan, TheStartYearCarriesBalancesOnly)
{
    const QString path = write(QStringLiteral("jsp/账套.mdb"), jspTables());
    convertFile(path, 2021);
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||Cast(MY As Integer) From CWBOOK1")), QStringList{"1001:10"});
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWDIR1")), QStringLiteral("0"));
}

// A voucher whose type has no class is numbered without letters; a line on an account the
// file does not have is left out and listed, the rest of the voucher written.
TEST_F(Jinsuanpan, UnknownKeysAreLeftOutOrGoWithoutTheirPart)
{
    QList<JetTable> tables = jspTables();
    const QVariant none;
    for (JetTable& t : tables) {
        if (t.name == u"Voucher")
            t.rows << QVariantList{4, 7, 1, 2023, 5, "2023-05-01", 0, 1, 2};
        if (t.name == u"VoucherDetail")
            t.rows << QVariantList{4, 1, none, none, none, none, none, 101, QStringLiteral("无类"), 1, 9.0, 0.0, 0.0}
                   << QVariantList{4, 2, none, none, none, none, none, 106, QStringLiteral("无类"), 2, 9.0, 0.0, 0.0}
                   << QVariantList{4, 3, none, none, none, none, none, 999, QStringLiteral("无类"), 1, 3.0, 0.0, 0.0};
    }
    convertFile(write(QStringLiteral("jsp/账套.mdb"), tables), 2023);
    EXPECT_EQ(column(QStringLiteral("Select TT||':'||CER From CWDIR1 Where TT='202305'")), QStringList{"202305:0001"});
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWBOOK1 Where TT='202305' Order By RN")), (QStringList{"1001", "4001"}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("科目（999）不存在")), 2);
}
