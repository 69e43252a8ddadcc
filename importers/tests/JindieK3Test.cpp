#include "importers/tests/StandInServerTest.h"
#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/K3TplusStandIn.h"

namespace {

// Decodes the literals as UTF-8, since the names in them are Chinese, and keeps their order, so a
// CREATE TABLE can stand before the INSERT that needs it.
QStringList k3Statements(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* s : list)
        out << QString::fromUtf8(s);
    return out;
}

// makeSet gives a database that has the tables but no accounting rows, only the settings; a test
// adds its own with standIn.Run before it probes.
class JindieK3Test : public StandInServerTest<K3TplusStandIn> {
protected:
    // A K3 database with its settings: company, start year and current year.
    QString makeSet(const char* company, const char* start, const char* current)
    {
        // The callers keep this name, because the probe reports it back in Files.
        const QString name = standIn.Make(QStringLiteral("k3"));
        standIn.Run(name, k3SetStatements(company, start, current));
        return name;
    }

    // Binds ConvertSet to the K3 converter, so the tests here name only the set and the year.
    void convertSet(const CCwGrp& set, int year) { ConvertSet(set, year, &CCwChg::ConvertJindieK3); }

};

} // namespace

TEST_F(JindieK3Test, ProbeListsEachDatabaseWithItsYears)
{
    // The start year 2021 lies after the current year 2019, and a voucher of 2022 and a cash
    // journal row of 2020 add a year each. The set's years are the union of these four places in
    // ascending order, 2019 to 2022.
    const QString first = makeSet("公司甲", "2021", "2019");
    standIn.Run(first, k3Statements({"INSERT INTO t_Voucher (FVoucherID, FYear, FPeriod) VALUES (1, 2022, 1)",
                                    "INSERT INTO cn_xjrjz (FKmID, FYear) VALUES (1, 2020)"}));
    // Start and current year are the same here, which has to give one year 2020 and not two. The
    // company name repeats the first set's.
    const QString second = makeSet("公司甲", "2020", "2020");
    // This set and the next two must stay out of the list: start year 1899, no current year, and
    // start year 1900. The count of 2 below covers them as well as the database without settings.
    makeSet("公司丙", "1899", "2019");
    makeSet("公司丁", "2019", nullptr);
    makeSet("公司戊", "1900", "2010");
    // A database of another package is no K3 set.
    const QString other = standIn.Make(QStringLiteral("other"));
    // It has a t_Account like a K3 set but no t_SystemProfile, the table that holds the company
    // and the years.
    standIn.Run(other, k3Statements({"CREATE TABLE t_Account (FAccountID int)"}));

    CCwChg probe;
    // The connection is opened on the other database, yet the K3 sets beside it are expected, so
    // the probe has to look through the server's databases and not just the connected one.
    probe.ProbeSources(1, QString(), OpenServer(other));
    ASSERT_EQ(probe.FoundSets.size(), 2);
    const CCwGrp& a = probe.FoundSets.at(0);
    EXPECT_EQ(SourcePackageOf(a), QStringLiteral("金蝶K3"));
    EXPECT_EQ(a.SourceName, QStringLiteral("金蝶K3"));
    EXPECT_EQ(a.UnitName, QStringLiteral("公司甲"));
    EXPECT_EQ(a.Years, (QList<int>{2019, 2020, 2021, 2022}));
    // Files runs parallel to Years: one entry per year, here the same name four times because one
    // database holds all four years.
    EXPECT_EQ(a.Files, (QStringList{first, first, first, first}));
    const CCwGrp& b = probe.FoundSets.at(1);
    // A second set with the same company name gets a digit, so that the two units stay apart.
    EXPECT_EQ(b.UnitName, QStringLiteral("公司甲1"));
    EXPECT_EQ(b.Years, QList<int>{2020});
    EXPECT_EQ(b.Files, QStringList{second});
}

TEST_F(JindieK3Test, AYearConvertsWithItsDetailsVouchersAndCashierBooks)
{
    // The vouchers seeded below for 2020 and 2022 must get no directory row of their own in this
    // conversion of 2021.
    const QString sourceDb = makeSet("公司甲", "2021", "2021");
    QStringList s;
    // User 0 gets no operator in the result; 1 and 2 become 101 and 102.
    s << QStringLiteral("INSERT INTO t_User VALUES (0, '系统'), (1, '张三'), (2, '李四')");
    // Eleven classes used by details beat two: nine of 4 to 12 items, 101 with 3, 102 with 2;
    // classes 1 and 2 have one item each.
    for (int c = 1; c <= 11; ++c) {
        // Class 3 gets 4 items and class 11 gets 12. Among the eleven classes that are kept no two
        // sizes tie, which makes the order by size, and with it the group numbers, definite.
        const int count = c <= 2 ? 1 : c + 1;
        s << QStringLiteral("INSERT INTO t_ItemClass VALUES (%1, '类别%1')").arg(c);
        // Item ids are class * 100 + n. Class 11 ends at 1112, clear of the next hundred, so ids
        // stay unique over the classes.
        for (int n = 1; n <= count; ++n)
            s << QStringLiteral("INSERT INTO t_Item VALUES (%1, %2, '%3', '项目%1')").arg(c * 100 + n).arg(c).arg(n);
        // One detail per class, 12 for class 2 and 21 for class 11, points at the class's first
        // item and so makes the class count as used. The numbers keep off details 1 to 3 and the
        // unknown 99.
        s << QStringLiteral("INSERT INTO t_ItemDetailV VALUES (%1, %2, %3)").arg(10 + c).arg(c).arg(c * 100 + 1);
    }
    // Values follow the column order of k3SetStatements. In t_Balance the 999 is in currency 1 and
    // the 777 in 2020, so neither may reach the opening of 1001, which stays 500. The balances
    // that count sum to zero: 500 + 300 + 200 + 50 - 1050. In t_VoucherEntry an FDC of 0 is debit
    // and 1 is credit. Voucher 4 has only its debit of 30; the credit is on voucher 100, which it
    // names as linked.
    s << QStringLiteral("INSERT INTO t_ItemClass VALUES (101, '客户'), (102, '部门')")
      << QStringLiteral("INSERT INTO t_Item VALUES (10101, 101, '1.01', '客户一'), (10102, 101, '1.02', '客户二'), "
                        "(10103, 101, 'A.1', '客户三'), (10201, 102, '1.01', '部门一'), (10202, 102, '1.02', '部门二')")
      // Detail 1 is an account's: any customer and any department.
      << QStringLiteral("INSERT INTO t_ItemDetailV VALUES (1, 101, -1), (1, 102, -1), (2, 101, 10101), (2, 102, 10201), "
                        "(3, 101, 10103), (3, 102, 10202)")
      << QStringLiteral("INSERT INTO t_Account VALUES (1, '1001', '库存现金', 1, 0), (2, '1002', '银行存款', 1, 0), "
                        "(3, '1122', '应收账款', 1, 1), (4, '4001', '实收资本', -1, 0), (5, '6601', '管理费用', 1, 0), "
                        "(6, '6601.01', '办公费', 1, 0)")
      << QStringLiteral("INSERT INTO t_Balance VALUES (2021, 1, 0, 1, 0, 500), (2021, 1, 0, 3, 2, 300), "
                        "(2021, 1, 0, 3, 3, 200), (2021, 1, 0, 3, 99, 50), (2021, 1, 0, 4, 0, -1050), "
                        "(2021, 1, 0, 6, 0, 0), (2021, 1, 1, 1, 0, 999), (2020, 1, 0, 1, 0, 777), "
                        // A parent's balance, and one without detail on an account with groups.
                        "(2021, 1, 0, 5, 0, 10), (2021, 1, 0, 3, 0, 60)")
      << QStringLiteral("INSERT INTO t_QuantityBalance VALUES (2021, 1, 6, 0, 5)")
      << QStringLiteral("INSERT INTO t_VoucherGroup VALUES (1, '记'), (2, '收')")
      << QStringLiteral("INSERT INTO t_Voucher VALUES "
                        "(1, 2021, 3, 1, 5, 1, 2, 0, 2, '2021-03-15', '收款', 0), "
                        "(2, 2021, 3, 1, 5, 2, 0, 0, 0, '2021-03-20', '报销', 0), "
                        "(3, 2021, 4, 2, 1, 1, 0, 0, 0, '2021-04-01', '收入', 0), "
                        "(4, 2021, 5, 1, 7, 1, 0, 0, 0, '2021-05-06', '调整', 100), "
                        "(100, 2020, 12, 1, 9, 1, 0, 0, 0, '2020-12-30', '上年', 0), "
                        "(5, 2022, 1, 1, 1, 1, 0, 0, 0, '2022-01-05', '下年', 0)")
      << QStringLiteral("INSERT INTO t_VoucherEntry VALUES "
                        "(1, 0, 1, 0, 0, 0, 0, 0, 100, '收款'), (1, 1, 3, 0, 1, 2, 0, 0, 100, ''), "
                        "(2, 0, 6, 0, 0, 0, 0, 0, 40, '办公'), (2, 1, 2, 0, 1, 0, 0, 0, 40, '办公'), "
                        "(3, 0, 1, 0, 0, 0, 0, 0, 9, '收入'), (3, 1, 4, 0, 1, 0, 0, 0, 9, '收入'), "
                        "(4, 0, 1, 0, 0, 0, 0, 0, 30, '借'), (100, 0, 4, 0, 1, 0, 0, 0, 30, '贷'), "
                        "(5, 0, 1, 0, 0, 0, 0, 0, 1, '下年'), (5, 1, 4, 0, 1, 0, 0, 0, 1, '下年')")
      << QStringLiteral("INSERT INTO cn_account VALUES (1, 1, 1, '9.01', '现金户'), (2, 0, 2, '1.2.3', '工行')")
      << QStringLiteral("INSERT INTO cn_lcye VALUES (1, 800, 0, 2, 2021), (2, 0.0005, 0, 2, 2021), (2, 1200, 0, 1, 2021)")
      << QStringLiteral("INSERT INTO cn_xjrjz VALUES (1, 2021, 1, 50, 0, 0, 0, '2021-01-10', '取现', '张三'), "
                        "(1, 2021, 2, 0, 0, 20, 0, '2021-01-31', '错期', '李四'), "
                        "(1, 2021, 2, 0, 0, 20, 0, '2021-02-03', '付', '王五')")
      << QStringLiteral("INSERT INTO cn_yhrjz VALUES (2, 2021, 3, 0, 0, 70, 0, '2021-03-05', '转账', '李四')");
    standIn.Run(sourceDb, s);

    // The set is converted as the probe found it and not from a CCwGrp made by hand, so the
    // handover between the two is covered as well.
    CCwChg probe;
    probe.ProbeSources(1, QString(), OpenServer(sourceDb));
    ASSERT_EQ(probe.FoundSets.size(), 1);
    convertSet(probe.FoundSets.at(0), 2021);

    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("公司甲"));
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")), (QStringList{"101张三", "102李四"}));

    // The eleven largest classes as 04 to 14; their items keep their codes when all are digits.
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA From CWPRG_FZ_GRP Where KNO>='04' Order By KNO")),
              (QStringList{"04类别11", "05类别10", "06类别9", "07类别8", "08类别7", "09类别6", "10类别5", "11类别4",
                           "12类别3", "13客户", "14部门"}));
    // Code A.1 is not all digits, so the whole class is numbered afresh from 01 to 03. NT keeps
    // the source's item id.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||NT From CWPRG_FZ13 Order By KNO")),
              (QStringList{"01/10101", "02/10102", "03/10103"}));
    // 1.01 and 1.02 are digits apart from the dot, so they stay as 101 and 102.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||NT From CWPRG_FZ14 Order By KNO")),
              (QStringList{"101/10201", "102/10202"}));

    // The account of detail 1 carries the two groups; the directions are the source's.
    CQoPrj receivable;
    ASSERT_EQ(receivable.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("1122"), 0), 1);
    // All groups are checked and not just the two, so a group set by mistake shows up too; g is
    // printed to name it.
    for (int g = 0; g < kQoAuxGroups; ++g)
        EXPECT_EQ(receivable.GetAuxiliaryModeAt(g), g == 13 || g == 14 ? 1 : 0) << g;
    EXPECT_EQ(text(QStringLiteral("Select F From CWPRG10 Where KNO='4001'")), QStringLiteral("-1"));
    // NT holds the source's account id 6, and the code loses its dot: 6601.01 becomes 660101.
    EXPECT_EQ(text(QStringLiteral("Select NT From CWPRG10 Where KNO='660101'")), QStringLiteral("6"));

    // Openings: items from the details; an unknown detail is kept on the account and listed.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||K13||'/'||K14||'/'||MY From CWBOOK1 Where ye=0 And KNO='1122' "
                                    "Order By MY")),
              (QStringList{"1122///50", "1122/03/102/200", "1122/01/101/300"}));
    // Detail 99 has no row in t_ItemDetailV; its 50 is the row without items above.
    EXPECT_EQ(passedOverMatching(QStringLiteral("明细号不在明细表中")), 1) << passedOver.join(u'\n').toStdString();
    // The amount of this opening is 0, so the row is there for its quantity of 5 alone.
    EXPECT_EQ(text(QStringLiteral("Select NU From CWBOOK1 Where ye=0 And KNO='660101'")).toDouble(), 5.0);
    // The 10 on 6601 must not be written, as the account has the child 6601.01; it is listed
    // instead.
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where KNO='6601'")), QStringLiteral("0"));
    EXPECT_EQ(passedOverMatching(QStringLiteral("期初余额“6601”：不是末级科目")), 1);
    // The 60 without a detail is left out, unlike the 50 with an unknown detail, which is kept.
    // Hence 1122 opens with 300 + 200 + 50 = 550 and not 610.
    EXPECT_EQ(passedOverMatching(QStringLiteral("科目1122有辅助核算而余额没有明细")), 1);
    const QHash<QString, double> openings =
        openingBalances({QStringLiteral("1001"), QStringLiteral("1122"), QStringLiteral("4001")});
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("1001")), 500);
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("1122")), 550);
    // The source holds -1050, and 4001 is a credit account, so the balance in its own direction is
    // positive.
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("4001")), 1050);

    // Vouchers of group 1 of the year; the second 记5 of March takes the next number, and the
    // linked voucher's line joins 记7.
    EXPECT_EQ(column(QStringLiteral("Select TT||CER||'/'||OPR0||'/'||OPR1||'/'||PN From CWDIR1 Order By TT, CER")),
              (QStringList{"202103记0005/101/102/2", "202103记0006/102//0", "202105记0007/101//0"}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("改为记0006")), 1) << passedOver.join(u'\n').toStdString();
    // Detail 2 becomes items 01 and 101. The credit line has no explanation of its own in the
    // source, yet it has to read 收款 here.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||F||'/'||MY||'/'||K13||'/'||K14||'/'||MRY From CWBOOK1 "
                                    "Where ye=1 And CER='记0005' Order By F Desc")),
              (QStringList{"1001/1/100///收款", "1122/-1/100/01/101/收款"}));
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWBOOK1 Where ye=1 And CER='记0006' Order By KNO")),
              (QStringList{"1002", "660101"}));
    // 1001 comes from voucher 4 and 4001 from voucher 100 of the year before.
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWBOOK1 Where ye=1 And CER='记0007' Order By KNO")),
              (QStringList{"1001", "4001"}));
    // Voucher 4 alone would be out by 30; it balances because the linked line came along.
    EXPECT_TRUE(unbalancedVouchers().isEmpty());

    // The cashier's chart with the parents its points name.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||NA||'/'||NT||'/'||TEL From CWPRG20 Order By KNO")),
              (QStringList{"1/银行存款//", "12/银行存款//", "123/工行/2/1002", "9/现金//", "901/现金户/1/1001"}));
    // Openings of type 2 above a tenth of a cent; each journal numbered from 1; a row dated
    // outside its period is left out.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||MY From CWBOOK2 Where ye=0")), QStringList{"901/800"});
    // The February payment names a handler who is no user of the set, so it goes to operator 101.
    // The row left out takes no number: that payment is number 2 of its journal, not 3.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||F||'/'||MY||'/'||RN||'/'||OPR0 From CWBOOK2 Where ye=1 "
                                    "Order By KNO, RN")),
              (QStringList{"123/-1/70/1/102", "901/1/50/1/101", "901/-1/20/2/101"}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("日期不在该期间")), 1);
    // The cashier's book sums to the source's journal of the year without the row left out.
    EXPECT_DOUBLE_EQ(text(QStringLiteral("Select Sum(F*MY) From CWBOOK2 Where ye=1")).toDouble(), 50 - 20 - 70);
}

// A voucher that does not balance and one with a line on an account the chart lacks are listed
// and not written whole, where the line used to be left out and the rest written; the voucher
// beside them is written.
TEST_F(JindieK3Test, VouchersTheBooksCannotHoldAreListedAndNotWritten)
{
    const QString sourceDb = makeSet("公司乙", "2021", "2021");
    // Voucher 1 balances at 50. Voucher 2 has 70 debit against 60 credit. Voucher 3 balances at
    // 30, but its second line is on account 9, which t_Account does not have, so its amounts alone
    // give no reason to refuse it.
    standIn.Run(sourceDb,
               k3Statements({"INSERT INTO t_User VALUES (1, '张三')",
                             "INSERT INTO t_Account VALUES (1, '1001', '库存现金', 1, 0), (4, '4001', '实收资本', -1, 0)",
                             "INSERT INTO t_VoucherGroup VALUES (1, '记')",
                             "INSERT INTO t_Voucher VALUES (1, 2021, 3, 1, 1, 1, 0, 0, 0, '2021-03-15', '平衡', 0), "
                             "(2, 2021, 3, 1, 2, 1, 0, 0, 0, '2021-03-16', '不平衡', 0), "
                             "(3, 2021, 3, 1, 3, 1, 0, 0, 0, '2021-03-17', '缺科目', 0)",
                             "INSERT INTO t_VoucherEntry VALUES (1, 0, 1, 0, 0, 0, 0, 0, 50, ''), "
                             "(1, 1, 4, 0, 1, 0, 0, 0, 50, ''), (2, 0, 1, 0, 0, 0, 0, 0, 70, ''), "
                             "(2, 1, 4, 0, 1, 0, 0, 0, 60, ''), (3, 0, 1, 0, 0, 0, 0, 0, 30, ''), "
                             "(3, 1, 9, 0, 1, 0, 0, 0, 30, '')"}));
    CCwChg probe;
    probe.ProbeSources(1, QString(), OpenServer(sourceDb));
    // ASSERT ends the test here when nothing was found, since at(0) needs a list that is not
    // empty.
    ASSERT_EQ(probe.FoundSets.size(), 1);
    convertSet(probe.FoundSets.at(0), 2021);

    EXPECT_EQ(column(QStringLiteral("Select TT||CER||'/'||MRY From CWDIR1")), QStringList {"202103记0001/平衡"});
    // The messages name a voucher by the source's group and number, 记-2, not by the padded form
    // 记0002.
    EXPECT_EQ(passedOverMatching(QStringLiteral("记-2：借贷不平衡")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(passedOverMatching(QStringLiteral("记-3：第2行科目“”不是末级科目")), 1);
    ExpectSoundConvertedYear(db, 2021);
}
