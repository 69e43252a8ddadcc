#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/ServerSetStandIn.h"
#include "importers/tests/StandInServerTest.h"
#include "importers/tests/TongbuyuanfangStandIn.h"

namespace {

// 同步远方 databases on the stand-in server: one with its unit's books, one without its unit's
// row, and one that holds a voucher table only.
class TongbuyuanfangTest : public StandInServerTest<ServerSetStandIn> {
protected:
    void MakeSources() override
    {
        named = standIn.Make(QStringLiteral("tbyf_a"), tongbuyuanfangTables() + tongbuyuanfangUnitBooks());
        unnamed = standIn.Make(QStringLiteral("tbyf_b"), tongbuyuanfangTables());
        other = standIn.Make(QStringLiteral("tbyf_c"), {QStringLiteral("CREATE TABLE glvch (FNo varchar(10))")});
        standIn.Run(unnamed, {QStringLiteral("INSERT INTO glsys VALUES ('TERMINI', '2021.01'), ('TERMCUR', '2021.06')"),
                              QStringLiteral("INSERT INTO auxdefine VALUES ('01', '往来单位'), ('02', '部门')"),
                              QStringLiteral("INSERT INTO glacnt VALUES ('1122', '应收账款', '往来单位,部门', 'D'), "
                                             "('4001', '实收资本', '', 'C')"),
                              QStringLiteral("INSERT INTO glacntr VALUES ('1122', 50, 0, 'C9', '03', 'I1', '0007', 'R1', "
                                             "'J1', '00'), ('4001', 0, 50, '', '', '', '', '', '', '00')")});
        OpenServer(named);
    }

    QList<CCwGrp> probe() { return Probe(); }

    // Converts the year of the database without its unit's row, as the probe finds it.
    void convertBareYear(int year)
    {
        CCwGrp bare;
        for (const CCwGrp& set : probe()) {
            if (set.SetCode == unnamed)
                bare = set;
        }
        ASSERT_EQ(bare.SetCode, unnamed);
        convertYear(bare, year);
    }

    void convertYear(const CCwGrp& set, int year) { ConvertSet(set, year, &CCwChg::ConvertTongbuyuanfang); }

    QString named;
    QString unnamed;
    QString other;
};

} // namespace

TEST_F(TongbuyuanfangTest, DatabasesAreFoundAndAYearConverts)
{
    const QList<CCwGrp> sets = probe();
    ASSERT_EQ(sets.size(), 2);
    CCwGrp unit;
    CCwGrp bare;
    for (const CCwGrp& set : sets)
        (set.SetCode == named ? unit : bare) = set;
    EXPECT_EQ(unit.UnitName, QStringLiteral("同步单位"));
    EXPECT_EQ(SourcePackageOf(unit), QStringLiteral("同步远方"));
    EXPECT_EQ(unit.SourceName, QStringLiteral("同步远方"));
    EXPECT_EQ(unit.Years, (QList<int>{2020, 2021}));
    EXPECT_EQ(unit.Files, (QStringList{named, named}));
    // A database without its unit's row goes by its name.
    EXPECT_EQ(bare.UnitName, unnamed);
    EXPECT_EQ(bare.Years, QList<int>{2021});

    convertYear(unit, 2021);
    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("同步单位"));
    // A poster the user list lacks becomes an operator.
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")), (QStringList{"101张三", "102李四", "103赵六"}));

    // Kinds: the file's own groups by name, the others new ones; the seventh is listed.
    EXPECT_EQ(text(QStringLiteral("Select KNO From CWPRG_FZ_GRP Where NA='项目'")), QStringLiteral("04"));
    EXPECT_EQ(text(QStringLiteral("Select KNO From CWPRG_FZ_GRP Where NA='存货'")), QStringLiteral("06"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWPRG_FZ_GRP Where NA='第七'")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWPRG_FZ_GRP Where KNO In ('00','01','02')")), QStringLiteral("3"));
    EXPECT_EQ(passedOverMatching(QStringLiteral("第七")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(text(QStringLiteral("Select NA From CWPRG_FZ1 Where KNO='0003'")), QStringLiteral("王五"));
    EXPECT_EQ(text(QStringLiteral("Select NA From CWPRG_FZ2 Where KNO='C1'")), QStringLiteral("客户甲"));
    EXPECT_EQ(text(QStringLiteral("Select NA From CWPRG_FZ4 Where KNO='P1'")), QString(60, QChar(u'项')));

    // Accounts: "D" debit, anything else credit; the kinds named in FsAuxs.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||F From CWPRG10 Order By KNO")),
              (QStringList{"1001/1", "1122/1", "2001/-1", "4001/-1", "6601/1"}));
    CQoPrj receivable;
    ASSERT_EQ(receivable.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("1122"), 0), 1);
    for (int g = 0; g < kQoAuxGroups; ++g)
        EXPECT_EQ(receivable.GetAuxiliaryModeAt(g) != 0, g == 0 || g == 2) << g;

    // Openings of period "00" as the source's totals; one on an account the chart lacks is listed.
    const QHash<QString, double> opening = openingBalances({"1001", "1122", "4001"});
    EXPECT_DOUBLE_EQ(opening.value(QStringLiteral("1001")), 1000);
    EXPECT_DOUBLE_EQ(opening.value(QStringLiteral("1122")), 200);
    EXPECT_DOUBLE_EQ(opening.value(QStringLiteral("4001")), 1200);
    EXPECT_EQ(text(QStringLiteral("Select K0||'/'||K2 From CWBOOK1 Where ye=0 And KNO='1122'")), QStringLiteral("01/C1"));
    EXPECT_EQ(passedOverMatching(QStringLiteral("科目9999")), 1) << passedOver.join(u'\n').toStdString();

    // Vouchers of the year only; a number given twice or past four digits gets the month's next.
    EXPECT_EQ(column(QStringLiteral("Select TT||'/'||CER From CWDIR1 Order By T, CER")),
              (QStringList{"202103/0001", "202103/0002", "202104/0001"}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("不在2021年度")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(passedOverMatching(QStringLiteral("12345")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(text(QStringLiteral("Select OPR0||'/'||OPR1||'/'||OPR2 From CWDIR1 Where T='20210305'")),
              QStringLiteral("101/102/103"));
    EXPECT_EQ(text(QStringLiteral("Select F||'/'||CAST(MY AS INTEGER)||'/'||K0||'/'||K1 From CWBOOK1 Where ye=1 And KNO='6601'")),
              QStringLiteral("-1/100/01/0003"));
    EXPECT_EQ(text(QStringLiteral("Select F||'/'||CAST(MY AS INTEGER) From CWBOOK1 Where ye=1 And T='20210308' And KNO='1001'")),
              QStringLiteral("-1/75"));
    EXPECT_TRUE(unbalancedVouchers().isEmpty());
    expectSoundYear(2021);

    // The other year's file holds that year's voucher.
    unitFolder = dir.filePath(QStringLiteral("2020年"));
    convertYear(unit, 2020);
    EXPECT_EQ(column(QStringLiteral("Select TT||'/'||CER From CWDIR1")), QStringList{"202012/0005"});
}

TEST_F(TongbuyuanfangTest, OnlyThePositionsOfTheDefinedKindsAreFilled)
{
    convertBareYear(2021);
    // Without users the administrator is the only operator.
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr")), QStringList{"101管理员"});
    // Two kinds: the customer and department columns only, whatever the others hold.
    EXPECT_EQ(text(QStringLiteral("Select coalesce(K2,'')||'/'||coalesce(K0,'')||'/'||coalesce(K4,'')||'/'||coalesce(K1,'')||'/'||"
                                  "coalesce(K5,'')||'/'||coalesce(K6,'') From CWBOOK1 Where ye=0 And KNO='1122'")),
              QStringLiteral("C9/03////"));
    const QHash<QString, double> opening = openingBalances({"1122", "4001"});
    EXPECT_DOUBLE_EQ(opening.value(QStringLiteral("1122")), 50);
    EXPECT_DOUBLE_EQ(opening.value(QStringLiteral("4001")), 50);
}

// A voucher that does not balance is listed and not written, and its maker and poster, whom
// no written voucher names, are no operators; the written voucher's poster is. Its directory
// row has the summary of its last line.
TEST_F(TongbuyuanfangTest, AVoucherThatDoesNotBalanceIsListedAndItsPeopleAreNoOperators)
{
    standIn.Run(unnamed, "INSERT INTO glvch VALUES "
                 "('2021.05', '01', '1', 0, '1122', '差额', 30, 0, 'C9', '03', '', '', '', '', '钱七', '', '孙八', 1), "
                 "('2021.05', '01', '1', 0, '4001', '差额', 0, 20, '', '', '', '', '', '', '钱七', '', '孙八', 2), "
                 "('2021.05', '02', '2', 0, '1122', '收款', 40, 0, 'C9', '03', '', '', '', '', '周九', '', '吴十', 1), "
                 "('2021.05', '02', '2', 0, '4001', '结转', 0, 40, '', '', '', '', '', '', '周九', '', '吴十', 2)");
    convertBareYear(2021);
    EXPECT_EQ(column(QStringLiteral("Select TT||'/'||CER||'/'||MRY From CWDIR1")), QStringList{"202105/0002/结转"});
    EXPECT_EQ(passedOverMatching(QStringLiteral("借贷不平衡")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")), (QStringList{"101管理员", "102周九", "103吴十"}));
    EXPECT_EQ(text(QStringLiteral("Select OPR0||'/'||OPR2 From CWDIR1")), QStringLiteral("102/103"));
    expectSoundYear(2021);
}
