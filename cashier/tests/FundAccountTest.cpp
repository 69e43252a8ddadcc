#include "FundAccountFixture.h"

#include "cashier/CashierChart.h"
#include "foundation/util/tests/AnsweredQuestions.h"
#include "shell/QoDataType.h"

#include <gtest/gtest.h>

TEST(DenominationTest, FaceValuesReadAndAddUpAsCountedNotes)
{
    const struct {
        int value;
        const char* text;
    } cases[] = {{50, "5角"}, {200, "2元"}, {250, "未知"}, {0, "0分"}, {5, "5分"}, {-1, "未知"}, {15, "未知"}, {10000, "100元"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatDenomination(c.value), QString::fromUtf8(c.text)) << c.value;

    QList<int> counts;
    // A line of an unknown face value is passed over.
    ASSERT_EQ(ParseDenominationCounts(QStringLiteral("10000\t3\n50\t2\n30\t9\n200\t1\n500\t4"), counts), 13);
    EXPECT_EQ(FormatDenominationCounts(counts), "50\t2\n200\t1\n500\t4\n10000\t3");
    EXPECT_DOUBLE_EQ(SumDenominationCounts(counts, 0, true), 323.0);
    EXPECT_DOUBLE_EQ(SumDenominationCounts(counts, 0, false), 10.0);
    // Only 1, 2 and 5 yuan.
    EXPECT_DOUBLE_EQ(SumDenominationCounts(counts, 100, true), 22.0);
    EXPECT_DOUBLE_EQ(SumDenominationCounts(QList<int>(12, 1), 0, true), 0.0);
    EXPECT_EQ(FormatDenominationCounts(QList<int>(12, 1)), "");
}

class FundAccountTest : public FundAccountOf<CashierCoreTest> {};

TEST_P(FundAccountTest, EachTypeKeepsWhatBelongsToItAndChecksItsDates)
{
    // Own cash: no bank data, dates or owner, and always the method 3.
    ASSERT_EQ(insertAccount(account(QStringLiteral("0001"), 5, 1)), 1) << error().toStdString();
    EXPECT_EQ(stored(QStringLiteral("0001")), "|||3|");
    // Own bank: the method 0 and no owner; a counterpart general account keeps its owner.
    ASSERT_EQ(insertAccount(account(QStringLiteral("0002"), 2, 2)), 1) << error().toStdString();
    EXPECT_EQ(stored(QStringLiteral("0002")), "01|6222001|20230105|0|");
    CYsBank general = account(QStringLiteral("0003"), 0, 2);
    general.GetStr(CYsBank::ColLedgerAccount) = QStringLiteral("1001");
    ASSERT_EQ(insertAccount(general), 1) << error().toStdString();
    EXPECT_EQ(stored(QStringLiteral("0003")), "01|6222001|20230105|2|001");
    EXPECT_EQ(column("Select KKO From YsBank Where KNO='0003'"), QStringList({""}));

    struct Case {
        const char* what;
        const char* opened;
        const char* closed;
        int type;
        int method;
        const char* bank;
        const char* message;
    } const cases[] = {
        {"closed before opened", "20230601", "20230501", 2, 0, "01", "开户时间、销户时间倒置"},
        {"no opening date", "", "", 2, 0, "01", "开户时间不正确"},
        {"opened after next year", "20240101", "", 2, 0, "01", "开户时间不能在2023年之后"},
        {"no such bank", "20230101", "", 3, 0, "09", "行别不正确！"},
        {"no such method", "20230101", "", 4, 7, "01", "拨付方式不正确！"},
        {"no such type", "20230101", "", 7, 0, "01", "账户类别不正确"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CYsBank a = account(QStringLiteral("0009"), c.type, c.method);
        a.GetStr(CYsBank::ColOpened) = QString::fromLatin1(c.opened);
        a.GetStr(CYsBank::ColClosed) = QString::fromLatin1(c.closed);
        a.GetStr(CYsBank::ColBank) = QString::fromLatin1(c.bank);
        EXPECT_EQ(insertAccount(a), 0);
        EXPECT_EQ(error(), QString::fromUtf8(c.message));
        EXPECT_EQ(count("YsBank", QStringLiteral("Where KNO='0009'")), 0);
    }
    CYsBank nextYear = account(QStringLiteral("0009"), 2);
    nextYear.GetStr(CYsBank::ColOpened) = QStringLiteral("20231201");
    EXPECT_EQ(insertAccount(nextYear), 1) << error().toStdString();
}

TEST_P(FundAccountTest, AnOwnAccountInUseKeepsItsType)
{
    ASSERT_EQ(insertAccount(account(QStringLiteral("0002"), 2)), 1) << error().toStdString();
    ASSERT_EQ(insertAccount(account(QStringLiteral("0003"), 0)), 1) << error().toStdString();
    CYsMoney bill;
    bill.SetInt(CYsMoney::ColKind, 1);
    bill.GetStr(CYsMoney::ColNumber) = QStringLiteral("00001");
    bill.GetStr(CYsMoney::ColOwnAccount) = QStringLiteral("0002");
    bill.GetStr(CYsMoney::ColPartyAccount) = QStringLiteral("0003");
    ASSERT_EQ(CQordsSql::Insert(bill, &db, 0), 1) << error().toStdString();

    const auto retype = [this](const QString& code, int type) {
        CYsBank old;
        EXPECT_EQ(old.FindByCode(&db, code, 0), 1);
        CYsBank changed(old);
        changed.SetInt(CYsBank::ColType, type);
        CQoShowErrors quiet(&db, false);
        return changed.ModifyInTrans(&db, 0, old);
    };
    EXPECT_EQ(retype(QStringLiteral("0002"), 0), 0);
    EXPECT_EQ(error(), "该账户已经被使用，不能修改它的类别！");
    EXPECT_EQ(column("Select jb From YsBank Where KNO='0002'"), QStringList({"2"}));
    // Between counterpart types the references do not matter.
    EXPECT_EQ(retype(QStringLiteral("0003"), 3), 1) << error().toStdString();
    EXPECT_EQ(column("Select jb From YsBank Where KNO='0003'"), QStringList({"3"}));
}

// A data file made from the sample has the ledger's chart but no cashier chart: the cashier's
// first book offers the ledger's cash and bank accounts, linked to them, or says what to set
// up when the offer is declined. The offer asks and shows nothing itself.
TEST_P(FundAccountTest, AnEmptyCashierChartIsOfferedTheLedgersCashAndBankAccounts)
{
    const QString setUp = QStringLiteral("请先在“出纳账务 › 设置 › 科目”中设置现金、银行存款等出纳科目，"
                                         "并在“出纳会计科目对应关系表”中与会计科目对应。");
    const QString offer = QStringLiteral("出纳科目还没有设置。要把会计科目中的现金、银行存款科目（1001 科目1001、"
                                         "1002 科目1002、100201 科目100201，共3个）复制为出纳科目，并与之对应吗？");
    const auto chart = [this] { return column("Select KNO" "\a+\b'='\a+\b" "TEL From CWPRG20 Order By KNO"); };
    QStringList asked;
    QString report;
    const auto run = [&](int answer) {
        asked.clear();
        return RunAnswering(answer, asked, [&](CQoQuestion& q) { return OfferCashierChart(&db, q, &report); });
    };
    for (const int answer : {int(QoAnswerNo), int(QoAnswerCancel)}) {
        SCOPED_TRACE(answer);
        EXPECT_EQ(run(answer), 1);
        EXPECT_EQ(asked, QStringList{offer});
        EXPECT_EQ(report, setUp);
        EXPECT_TRUE(chart().isEmpty());
    }

    // A copy that fails leaves the chart empty and says why.
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QStringLiteral("CWPRG20"), Qt::CaseInsensitive)
                                                              && sql.startsWith(QStringLiteral("Insert"), Qt::CaseInsensitive); });
    EXPECT_EQ(run(QoAnswerYes), 0);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(asked, QStringList{offer});
    EXPECT_FALSE(report.isEmpty());
    EXPECT_EQ(report, db.GetLastError());
    EXPECT_TRUE(chart().isEmpty());

    EXPECT_EQ(run(QoAnswerYes), 1);
    EXPECT_EQ(asked, QStringList{offer});
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();
    EXPECT_EQ(chart(), QStringList({"1001=1001", "1002=1002", "100201=100201"}));
    // A chart that has accounts is not offered again.
    EXPECT_EQ(run(QoAnswerYes), 1);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(report.isEmpty());

    // Without cash or bank accounts in the ledger there is nothing to offer, only what to set up.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWPRG20")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From %1 Where KNO Like '100%'").arg(CQoPrj().GetTableName(QoAccountLedger))));
    EXPECT_EQ(run(QoAnswerYes), 1);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(report, QStringLiteral("出纳科目还没有设置。") + setUp);
    EXPECT_TRUE(chart().isEmpty());
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

TEST_P(FundAccountTest, DefaultBanksStayAndNewBanksNumberFromTen)
{
    EXPECT_EQ(column("Select KNO" "\a+\b" "NA From XmBank Order By KNO"),
              QStringList({"01工行", "02建行", "03农行", "04中行", "05农村信用社"}));
    CQoShowErrors quiet(&db, false);
    CXmBank bank;
    EXPECT_EQ(bank.DeleteInTrans(&db, 0, QString(), QStringLiteral("05"), false), 0);
    EXPECT_EQ(error(), "代码序数小于10的是默认银行，不能删除");
    CXmBank seventh;
    seventh.SetCode(QStringLiteral("07"));
    seventh.SetName(QStringLiteral("交行"));
    EXPECT_EQ(seventh.InsertInTrans(&db, 0), 0);
    EXPECT_EQ(error(), "代码序数不能小于10！");
    // The code offered for a new bank is one the bank table takes.
    CXmBank next;
    QString proposed;
    ASSERT_EQ(next.ProposeNextCode(&db, 0, QString(), QString(), proposed), 1) << error().toStdString();
    EXPECT_EQ(proposed, QStringLiteral("10"));
    CXmBank tenth;
    tenth.SetCode(proposed);
    tenth.SetName(QStringLiteral("交行"));
    EXPECT_EQ(tenth.InsertInTrans(&db, 0), 1) << error().toStdString();
    EXPECT_EQ(count("XmBank"), 6);
    ASSERT_EQ(next.ProposeNextCode(&db, 0, QString(), QString(), proposed), 1) << error().toStdString();
    EXPECT_EQ(proposed, QStringLiteral("11"));
}

TEST_P(FundAccountTest, ANewDataFileOfTheCashierHoldsTheFiveBanks)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From XmBank")));
    CQoDataType* cashier = FindDataType(QoModuleCashier);
    ASSERT_NE(cashier, nullptr);
    EXPECT_EQ(cashier->InitNewDataFile(&db, 0), 1) << error().toStdString();
    EXPECT_EQ(column("Select NA From XmBank Order By KNO"), QStringList({"工行", "建行", "农行", "中行", "农村信用社"}));
}

// A fund account belongs to the current unit. A data file that keeps no units is one unit's own:
// its accounts are public there, where they are refused once units exist and none is chosen.
TEST_P(FundAccountTest, WithoutUnitsANewAccountIsTheDataFilesOwn)
{
    const auto place = [this](const QString& unit) {
        CYsBank a = account(QStringLiteral("0001"), 2);
        CYsBank parent;
        parent.InitSchema();
        int ask = 0;
        db.SetErrorText(QString());
        const int done = a.CheckPublicPrivatePosition(&db, 0, parent, unit, QStringLiteral("101"), ask, 0);
        return QStringLiteral("%1 %2 %3").arg(done).arg(a.GetUnit(), db.GetLastError());
    };
    EXPECT_EQ(place(QString()), "1  ");
    unit(QStringLiteral("01"), QStringLiteral("本级"));
    EXPECT_EQ(place(QString()), "0  此位置只能增加私有资金账户，但当前单位不是一个末级单位！");
    EXPECT_EQ(place(QStringLiteral("01")), "1 01 ");
}

QOLT_ENGINE_SUITE(FundAccountTest);
