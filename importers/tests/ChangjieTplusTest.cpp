#include "importers/tests/StandInServerTest.h"
#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/K3TplusStandIn.h"

namespace {

class ChangjieTplusTest : public StandInServerTest<K3TplusStandIn> {
protected:
    // Returns the name the server gave the database; the tests need it to open the source and to
    // recognise the set among those found. The enable year is text, so that a value that is no
    // year can be given too.
    QString makeSet(const QString& company, const QString& enableYear)
    {
        const QString name = standIn.Make(QStringLiteral("tplus"));
        standIn.Run(name, tplusSetStatements(company, enableYear));
        return name;
    }

};

} // namespace

TEST_F(ChangjieTplusTest, ProbeTakesTheYearsOfAccountsAndCashier)
{
    // Accounts of 2021 and 2022, cashier rows of 2020: 2020 to 2022.
    const QString full = makeSet(QStringLiteral("公司乙"), QStringLiteral("2018"));
    // The enable year 2018 is earlier still, but it is not used once there are cashier rows, which
    // is why 2018 and 2019 are absent from the expected years.
    standIn.Run(full, {QStringLiteral("INSERT INTO AA_Account (id, accountingyear, code) VALUES (1, 2021, '1001'), "
                                     "(2, 2022, '1001')"),
                      QStringLiteral("INSERT INTO CS_CashAccountDaily (year, idbankaccount) VALUES (2020, 1)")});
    // No cashier rows: the first year is the enable year.
    const QString noCash = makeSet(QStringLiteral("公司乙"), QStringLiteral("2021"));
    // The set has accounts of 2023 only, so 2022 has no rows at all; it is expected all the same,
    // as the years run without a gap from the enable year 2021 to 2023.
    standIn.Run(noCash, {QStringLiteral("INSERT INTO AA_Account (id, accountingyear, code) VALUES (1, 2023, '1001')")});
    // Nothing anywhere and no year to fall back on: a set without years.
    const QString empty = makeSet(QStringLiteral("公司乙"), QStringLiteral("none"));

    CCwChg probe;
    // The connection is to one of the three databases, yet the probe is expected to list the sets
    // of all three.
    probe.ProbeSources(1, QString(), OpenServer(full));
    ASSERT_EQ(probe.FoundSets.size(), 3);
    QHash<QString, CCwGrp> byFile;
    for (const CCwGrp& set : std::as_const(probe.FoundSets)) {
        EXPECT_EQ(SourcePackageOf(set), QStringLiteral("用友畅捷T+"));
        EXPECT_EQ(set.SourceName, QStringLiteral("用友畅捷T+"));
        // A set without files has no name to be filed under, so it goes under the name of the
        // empty database; this works for one such set only, as a second would replace it.
        byFile.insert(set.Files.value(0, empty), set);
    }
    EXPECT_EQ(byFile.value(full).Years, (QList<int>{2020, 2021, 2022}));
    // Files runs parallel to Years: one database holds all three years, so its name stands once
    // for each of them.
    EXPECT_EQ(byFile.value(full).Files, (QStringList{full, full, full}));
    EXPECT_EQ(byFile.value(noCash).Years, (QList<int>{2021, 2022, 2023}));
    EXPECT_TRUE(byFile.value(empty).Years.isEmpty());
    // One company in three databases: X, X1, X11 in the server's order.
    QStringList names;
    // A name already taken gets a 1 appended until it is free: the second set becomes 公司乙1, and
    // the third, finding both taken, 公司乙11.
    for (const CCwGrp& set : std::as_const(probe.FoundSets))
        names << set.UnitName;
    EXPECT_EQ(names, (QStringList{"公司乙", "公司乙1", "公司乙11"}));
}

TEST_F(ChangjieTplusTest, AYearConvertsWithItemsVouchersAndCashierBooks)
{
    const QString sourceDb = makeSet(QStringLiteral("公司乙"), QStringLiteral("2021"));
    // The rows are chosen to tell right from nearly right. Account 11 has the code 1001 again but
    // belongs to 2021, so its opening of 5 must not join the 1000 of 2022. The debit openings
    // 1000, 400, 600 and 25 add up to the 2025 on the credit of 4001. Voucher 0004 has its credit
    // line numbered before its debit line, and one cashier account opens with next to nothing.
    standIn.Run(sourceDb, {
        QStringLiteral("INSERT INTO AA_Account VALUES "
                       "(1, 2022, '1001', '库存现金', 0, 0, 652, 0, 0, 0, 0, 0, 0, 0), "
                       "(2, 2022, '1122', '应收账款', 0, 0, 652, 0, 1, 0, 0, 1, 0, 0), "
                       "(3, 2022, '1405', '库存商品', 1, 7, 652, 0, 0, 0, 0, 0, 0, 1), "
                       "(4, 2022, '4001', '实收资本', 0, 0, 653, 0, 0, 0, 0, 0, 0, 0), "
                       "(5, 2022, '2202', '应付账款', 0, 0, 653, 2, 0, 0, 0, 0, 0, 0), "
                       "(6, 2022, '6602', '管理费用', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "
                       "(7, 2022, '6602.01', '办公费', 0, 0, 652, 0, 1, 0, 0, 0, 0, 0), "
                       "(11, 2021, '1001', '上年现金', 0, 0, 652, 0, 0, 0, 0, 0, 0, 0)"),
        QStringLiteral("INSERT INTO AA_Unit VALUES (7, '件')"),
        QStringLiteral("INSERT INTO AA_Currency VALUES (1, '人民币', 1), (2, '美元', 0)"),
        QStringLiteral("INSERT INTO AA_Department VALUES (31, '01', '财务部')"),
        QStringLiteral("INSERT INTO AA_Person VALUES (41, '001', '张三')"),
        QStringLiteral("INSERT INTO AA_Partner VALUES (51, 'C01', '客户甲')"),
        QStringLiteral("INSERT INTO AA_Inventory VALUES (61, '0001', '商品A')"),
        // Openings (no row number) and the lines of two vouchers.
        QStringLiteral("INSERT INTO GL_Journal (rowno, year, idaccount, idauxAccDepartment, idauxAccCustomer, "
                       "idauxAccInventory, periodBeginAmountDr, periodBeginAmountCr, periodBeginQuantityDr, "
                       "periodBeginQuantityCr) VALUES "
                       "(NULL, 2022, 1, NULL, NULL, NULL, 1000, 0, 0, 0), "
                       "(NULL, 2022, 2, 31, 51, NULL, 400, 0, 0, 0), "
                       "(NULL, 2022, 3, NULL, NULL, 61, 600, 0, 10, 0), "
                       "(NULL, 2022, 4, NULL, NULL, NULL, 0, 2025, 0, 0), "
                       "(NULL, 2022, 7, 31, NULL, NULL, 25, 0, 0, 0), "
                       "(NULL, 2021, 11, NULL, NULL, NULL, 5, 0, 0, 0)"),
        QStringLiteral("INSERT INTO GL_Journal (rowno, year, idaccount, currentperiod, idDocType, docno, "
                       "idauxAccDepartment, amountDr, amountCr, quantityDr, quantityCr, OrigAmountDr, OrigAmountCr, "
                       "summary) VALUES "
                       "(1, 2022, 7, 2, 1, '0003', 31, 150, 0, 0, 0, 0, 0, '办公用品'), "
                       "(2, 2022, 1, 2, 1, '0003', NULL, 0, 150, 0, 0, 0, 0, '办公用品'), "
                       "(2, 2022, 1, 3, 1, '0004', NULL, 70, 0, 0, 0, 0, 0, '付货款'), "
                       "(1, 2022, 5, 3, 1, '0004', NULL, 0, 70, 0, 0, 0, 10, '付货款')"),
        QStringLiteral("INSERT INTO GL_Doc VALUES (2022, 2, 1, 1, '0003', '王会计', '李主管', '', NULL, '2022-02-10'), "
                       "(2022, 3, 0, 1, '0004', '王会计', '', '', '赵记账', '2022-03-01')"),
        QStringLiteral("INSERT INTO AA_DocType VALUES (1, '记', '记账凭证')"),
        QStringLiteral("INSERT INTO AA_BankAccount VALUES (0, 1, '现金'), (1, 2, '工行')"),
        QStringLiteral("INSERT INTO CS_CashAccountPeriodBeginning_b VALUES (1, 300), (2, 0.0004)"),
        QStringLiteral("INSERT INTO CS_CashAccountDaily VALUES "
                       "(2021, 1, '上年收', 'X0001', 200, 0, '王会计', '2021-05-01'), "
                       "(2022, 1, '取现', 'J-0012', 100, 0, '王会计', '2022-01-05'), "
                       "(2022, 2, '付款', 'J-0013', 0, 40, '出纳员', '2022-02-07'), "
                       "(2022, 1, '零', 'J-0014', 0, 0, '王会计', '2022-02-08')"),
    });

    CCwChg probe;
    probe.ProbeSources(1, QString(), OpenServer(sourceDb));
    ASSERT_EQ(probe.FoundSets.size(), 1);
    // Taken as a copy, so the set does not depend on the probe's list from here on.
    const CCwGrp set = probe.FoundSets.at(0);
    ASSERT_EQ(set.Years, (QList<int>{2021, 2022}));
    CQodbs src;
    ASSERT_TRUE(standIn.Open(src, sourceDb)) << src.GetLastError().toStdString();
    CCwChg run;
    // The converter is a member that reads the chosen set from its own object, so the set has to
    // be assigned before the conversion starts.
    run.Assign(set);
    convert(2022, [&](CQodbs* target, int y, QStringList& left) { return run.ConvertChangjieTplus(&src, target, y, left); });

    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("公司乙"));
    // Makers, then auditors and bookkeepers; the cashier's maker who wrote no voucher comes last.
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")),
              (QStringList{"101王会计", "102李主管", "103赵记账", "104出纳员"}));
    // Only the dollar is expected, under 02, the code that account 2202 must carry further down;
    // 人民币 gets no row.
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA||NU From Wbt")), QStringList{"02美元元"});

    // Items keep their ids; no project, so no group 04; the stock group is written.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||NT From CWPRG_FZ5")), QStringList{"0001/61"});
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA From CWPRG_FZ_GRP Where KNO>='04' Order By KNO")),
              QStringList{"05存货"});
    // The one partner row is expected in both item tables, FZ2 and FZ3, although the source has it
    // once; the opening of 1122 refers to it through K3.
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG_FZ2")), QStringList{"C01"});
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG_FZ3")), QStringList{"C01"});

    // The chart of the year: dots dropped, 653 a credit, any other value a debit.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||F||'/'||NT From CWPRG10 Order By KNO")),
              (QStringList{"1001/1/1", "1122/1/2", "1405/1/3", "2202/-1/5", "4001/-1/4", "6602/1/6", "660201/1/7"}));
    CQoPrj stock;
    ASSERT_EQ(stock.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("1405"), 0), 1);
    // The source row of 1405 has a 1 before its unit id 7 and another as its last value. The first
    // must come out as attribute 6 together with the unit 件, the second as item mode 5, the same 5
    // as in K5 and CWPRG_FZ5.
    EXPECT_EQ(stock.GetAttribute(6), 1);
    EXPECT_EQ(stock.GetStr(CQoPrj::ColQuantityUnit).trimmed(), QStringLiteral("件"));
    EXPECT_EQ(stock.GetAuxiliaryModeAt(5), 1);
    CQoPrj payable;
    ASSERT_EQ(payable.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("2202"), 0), 1);
    // Currency id 2 on the source account has to become both attribute 7 and the code 02, which is
    // the one written to Wbt above.
    EXPECT_EQ(payable.GetAttribute(7), 1);
    EXPECT_EQ(payable.GetStr(CQoPrj::ColCurrency).trimmed(), QStringLiteral("02"));

    // Openings with their items, the dotted account found by its code without points, equal
    // to the source's totals per account.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||K0||'/'||K3||'/'||K5||'/'||NU From CWBOOK1 Where ye=0 "
                                    "And KNO In ('1122', '1405', '660201') Order By KNO")),
              (QStringList{"1122/01/C01//0", "1405///0001/10", "660201/01///0"}));
    // Each balance is read in its account's own direction, so 4001, a credit account, gives a
    // positive 2025.
    const QHash<QString, double> openings = openingBalances(
        {QStringLiteral("1001"), QStringLiteral("1122"), QStringLiteral("1405"), QStringLiteral("4001"),
         QStringLiteral("660201")});
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("1001")), 1000);
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("1122")), 400);
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("1405")), 600);
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("4001")), 2025);
    EXPECT_DOUBLE_EQ(openings.value(QStringLiteral("660201")), 25);

    // Vouchers: the dotted account found by its lines; a line without debit is a credit.
    EXPECT_EQ(column(QStringLiteral("Select TT||CER||'/'||OPR0||'/'||OPR1||'/'||PN||'/'||MRY From CWDIR1 Order By TT")),
              (QStringList{"202202记0003/101/102/1/办公用品", "202203记0004/101//0/付货款"}));
    // Department id 31 is written as its code 01, and only on the line that names it; the cash
    // line of the same voucher keeps an empty K0.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||F||'/'||MY||'/'||K0 From CWBOOK1 Where ye=1 And CER='记0003' "
                                    "Order By KNO")),
              (QStringList{"1001/-1/150/", "660201/1/150/01"}));
    // With a debit of 0 the amount is taken from the credit, 70, and the foreign amount likewise
    // from the credit side, 10.
    EXPECT_EQ(text(QStringLiteral("Select F||'/'||MY||'/'||WB From CWBOOK1 Where ye=1 And KNO='2202'")),
              QStringLiteral("-1/70/10"));
    EXPECT_TRUE(unbalancedVouchers().isEmpty());

    // Cashier: accounts by id; opening 300 with the earlier year's 200; the near-zero one not
    // written; zero rows dropped without a number.
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA From CWPRG20 Order By KNO")), (QStringList{"1现金", "2工行"}));
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||MY From CWBOOK2 Where ye=0")), QStringList{"1/500"});
    // J-0012 is kept as 0012. The payment of 40 on account 2 gets the sign -1 and operator 104,
    // the cashier who made no voucher.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||F||'/'||MY||'/'||RN||'/'||CER||'/'||OPR0 From CWBOOK2 Where ye=1 "
                                    "Order By RN")),
              (QStringList{"1/1/100/1/0012/101", "2/-1/40/2/0013/104"}));
    // The signed sum is 60; restricting it to ye=1 keeps the opening of 500 out.
    EXPECT_DOUBLE_EQ(text(QStringLiteral("Select Sum(F*MY) From CWBOOK2 Where ye=1")).toDouble(), 100 - 40);
}

// A voucher that does not balance, one whose second line names an account the set does not
// have (so that it is read without it) and a cashier row on an account the cashier does not
// have are listed and not written; the voucher beside them is.
TEST_F(ChangjieTplusTest, VouchersAndCashierRowsTheBooksCannotHoldAreListedAndNotWritten)
{
    const QString sourceDb = makeSet(QStringLiteral("公司丙"), QStringLiteral("2022"));
    // Voucher 0001 balances at 50. Voucher 0002 has 70 against 60. Voucher 0003 has 30 on both
    // sides, but its credit is on account id 9, which AA_Account does not have. The second cashier
    // row is on account 8, while the cashier's only account is 1.
    standIn.Run(sourceDb, {
        QStringLiteral("INSERT INTO AA_Account VALUES (1, 2022, '1001', '库存现金', 0, 0, 652, 0, 0, 0, 0, 0, 0, 0), "
                       "(4, 2022, '4001', '实收资本', 0, 0, 653, 0, 0, 0, 0, 0, 0, 0)"),
        QStringLiteral("INSERT INTO GL_Journal (rowno, year, idaccount, currentperiod, idDocType, docno, amountDr, amountCr, "
                       "summary) VALUES "
                       "(1, 2022, 1, 2, 1, '0001', 50, 0, '平衡'), (2, 2022, 4, 2, 1, '0001', 0, 50, '平衡'), "
                       "(1, 2022, 1, 2, 1, '0002', 70, 0, '不平衡'), (2, 2022, 4, 2, 1, '0002', 0, 60, '不平衡'), "
                       "(1, 2022, 1, 2, 1, '0003', 30, 0, '缺科目'), (2, 2022, 9, 2, 1, '0003', 0, 30, '缺科目')"),
        QStringLiteral("INSERT INTO GL_Doc VALUES (2022, 2, 0, 1, '0001', '王会计', '', '', NULL, '2022-02-10'), "
                       "(2022, 2, 0, 1, '0002', '王会计', '', '', NULL, '2022-02-11'), "
                       "(2022, 2, 0, 1, '0003', '王会计', '', '', NULL, '2022-02-12')"),
        QStringLiteral("INSERT INTO AA_DocType VALUES (1, '记', '记账凭证')"),
        QStringLiteral("INSERT INTO AA_BankAccount VALUES (0, 1, '现金')"),
        QStringLiteral("INSERT INTO CS_CashAccountDaily VALUES (2022, 1, '取现', 'J-0001', 10, 0, '王会计', '2022-01-05'), "
                       "(2022, 8, '他户', 'J-0002', 20, 0, '王会计', '2022-01-06')"),
    });
    CCwChg probe;
    probe.ProbeSources(1, QString(), OpenServer(sourceDb));
    ASSERT_EQ(probe.FoundSets.size(), 1);
    CQodbs src;
    ASSERT_TRUE(standIn.Open(src, sourceDb)) << src.GetLastError().toStdString();
    CCwChg run;
    run.Assign(probe.FoundSets.at(0));
    convert(2022, [&](CQodbs* target, int y, QStringList& left) { return run.ConvertChangjieTplus(&src, target, y, left); });

    // Only 0001 may have a head row; this is checked apart from the list, because a voucher could
    // be listed and still be written.
    EXPECT_EQ(column(QStringLiteral("Select TT||CER||'/'||MRY From CWDIR1 Order By CER")), QStringList{"202202记0001/平衡"});
    EXPECT_EQ(passedOverMatching(QStringLiteral("记-2：借贷不平衡")), 1) << passedOver.join(u'\n').toStdString();
    // Voucher 0003 is expected under the same reason as 0002: with the line on account 9 left out,
    // its 30 on the debit stands against nothing. The list gives the number as 记-3, without the
    // zeros.
    EXPECT_EQ(passedOverMatching(QStringLiteral("记-3：借贷不平衡")), 1);
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||MY||'/'||MRY From CWBOOK2 Where ye=1")), QStringList{"1/10/取现"});
    // The message gives the source's id 8, as there is no account row from which a code or name
    // could be taken.
    EXPECT_EQ(passedOverMatching(QStringLiteral("科目“8”不是末级科目")), 1);
    ExpectSoundConvertedYear(db, 2022);
}
