#include "importers/tests/R9StandIn.h"
#include "importers/tests/SourcePackageOf.h"

#include "foundation/database/CQoList.h"

namespace {

using PiaojutongTest = R9StandInTest;

} // namespace

TEST_F(PiaojutongTest, TheDatabaseIsFoundWithItsUnitAndYears)
{
    const QString database = standIn.Make(QStringLiteral("pjt"), pjtBooks(false));
    // Without the journal table it is no 票据通 database.
    standIn.Make(QStringLiteral("pjt_no"), {QStringLiteral("CREATE TABLE CN_AcctInfo (ID int)")});
    OpenServer(database);
    CCwChg probe;
    probe.ProbeSources(1, QString(), &server);
    ASSERT_EQ(probe.FoundSets.size(), 1);
    const CCwGrp& set = probe.FoundSets.first();
    EXPECT_EQ(SourcePackageOf(set), QStringLiteral("用友票据通"));
    EXPECT_EQ(set.SourceName, QStringLiteral("用友票据通"));
    EXPECT_EQ(set.UnitName, QStringLiteral("单位丙"));
    EXPECT_EQ(set.SetCode, database);
    EXPECT_EQ(set.Years, (QList<int>{2021, 2022}));
    EXPECT_EQ(set.Files, (QStringList{database, database}));
}

TEST_F(PiaojutongTest, AYearBringsTheAccountsOpeningsAndJournal)
{
    const QString database = standIn.Make(QStringLiteral("pjt"), pjtBooks(false));
    OpenServer(database);
    CCwChg probe;
    probe.ProbeSources(1, QString(), &server);
    ASSERT_EQ(probe.FoundSets.size(), 1);
    ConvertSet(probe.FoundSets.first(), 2022, &CCwChg::ConvertPiaojutong);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("单位丙"));

    // Codes padded to the width of the largest number, the kind taken over.
    QStringList codes = column(QStringLiteral("Select KNO From CWPRG20 Order By KNO"));
    EXPECT_EQ(codes.size(), 12);
    EXPECT_EQ(codes.value(0), QStringLiteral("01"));
    EXPECT_EQ(codes.value(11), QStringLiteral("12"));
    CQoPrj cash;
    ASSERT_EQ(cash.FindByTypeCode(&db, QoAccountCashier, QStringLiteral("01"), 0), 1);
    EXPECT_EQ(cash.GetAttribute(1), 0);
    CQoPrj bank;
    ASSERT_EQ(bank.FindByTypeCode(&db, QoAccountCashier, QStringLiteral("05"), 0), 1);
    EXPECT_EQ(bank.GetAttribute(1), 1);
    EXPECT_EQ(bank.GetName().trimmed(), QStringLiteral("账户5"));

    // Openings: 60 and the 40 of 2021 on account 05, dated the first day of the year; account
    // 02's earlier movement cancels its opening.
    EXPECT_EQ(column(QStringLiteral("Select KNO||' '||T||' '||TT||' '||Cast(MY As Integer) From CWBOOK2 Where ye=0")),
              QStringList{QStringLiteral("05 20220101 202201 100")});

    // The journal: the source's ID as sequence, a debit of 0.0005 read as a credit row, a row
    // of nothing dropped; a blank cashier keeps 101.
    EXPECT_EQ(column(QStringLiteral("Select RN||' '||KNO||' '||F||' '||Cast(MY*10 As Integer)||' '||T||' '||TT||' '||OPR0 "
                                    "From CWBOOK2 Where ye=1 Order By RN")),
              (QStringList{QStringLiteral("7 05 1 1000 20220304 202203 101"),
                           QStringLiteral("8 05 -1 300 20220305 202203 101"),
                           QStringLiteral("21 12 1 125 20220401 202204 101")}));
    // Cross-check: the book's movement is the source journal's of the year.
    EXPECT_DOUBLE_EQ(db.GetDouble(QStringLiteral("Sum(F*MY) From CWBOOK2 Where ye=1")), 100 - 30 + 12.5);

    // No cashier named: the administrator is there and takes the typed password.
    EXPECT_EQ(column(QStringLiteral("Select OPNO||' '||NA From Opr")), QStringList{QStringLiteral("101 管理员")});
    EXPECT_TRUE(VerifyPassword(QStringLiteral("ABC123"), text(QStringLiteral("Select PSD From Opr Where OPNO='101'"))));
}

TEST_F(PiaojutongTest, CashiersBecomeOperatorsAndMakers)
{
    const QString database = standIn.Make(QStringLiteral("pjt"), pjtBooks(true));
    ConvertSet(pjtSet(database), 2022, &CCwChg::ConvertPiaojutong);
    ASSERT_FALSE(HasFatalFailure());
    QStringList operators = column(QStringLiteral("Select NA From Opr"));
    operators.sort();
    EXPECT_EQ(operators, (QStringList{QStringLiteral("出纳甲"), QStringLiteral("外人")}));
    const QString first = text(QStringLiteral("Select OPNO From Opr Where NA='出纳甲'"));
    const QString second = text(QStringLiteral("Select OPNO From Opr Where NA='外人'"));
    QStringList codes{first, second};
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"101", "102"}));
    EXPECT_EQ(column(QStringLiteral("Select OPR0||OPR1||OPR2 From CWBOOK2 Where ye=1 Order By RN")),
              (QStringList{first + first + first, first + first + first, second + second + second}));
}

// A journal row on an account the source does not list has no account of the cashier's chart to
// stand on: it is listed and not written, and the rows beside it are.
TEST_F(PiaojutongTest, ARowOnAnAccountTheSourceDoesNotListIsListedAndNotWritten)
{
    const QString database = standIn.Make(QStringLiteral("pjt"),
                                          pjtBooks(false) << QStringLiteral("INSERT INTO CN_AcctBook VALUES "
                                                                            "(30,99,5,8,0,'无户','2022-05-02',NULL)"));
    ConvertSet(pjtSet(database), 2022, &CCwChg::ConvertPiaojutong);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(column(QStringLiteral("Select RN From CWBOOK2 Where ye=1 Order By RN")), (QStringList {"7", "8", "21"}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("科目“99”不是末级科目")), 1) << passedOver.join(u'\n').toStdString();
}
