#include "CashFlowFixture.h"

#include "cashflow/DifferenceRegeneration.h"
#include "cashflow/SurplusReconciliation.h"
#include "cashflow/VoucherDifferences.h"
#include "cashflow/VoucherRange.h"

namespace {

CQoVoucherRange april(const QString& unit = QString())
{
    CQoVoucherRange range;
    range.unit = unit;
    range.year = QStringLiteral("2023");
    range.months[0] = QStringLiteral("04");
    range.months[1] = QStringLiteral("04");
    range.includeUnreviewed = true;
    return range;
}

} // namespace

// The data file of the cash-flow tests with 1601 固定资产 and 1602 累计折旧 (class 0), the cash
// links of 1001, 1002 and of 8201 as the budget side's 资金结存 (class 9), an item link for
// each line the vouchers below use, and the default difference items with their entries.
class DifferenceRecordsTest : public CashFlowTest {
protected:
    void SetUp() override
    {
        CashFlowTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        account(QStringLiteral("1601"), QString(), 1, 0);
        account(QStringLiteral("1602"), QString(), -1, 0);
        storeLink(Link(0, QString(), 1, QStringLiteral("1001")));
        storeLink(Link(0, QString(), 1, QStringLiteral("1002")));
        storeLink(Link(1, QStringLiteral("111"), -1, QStringLiteral("4001")));
        storeLink(Link(1, QStringLiteral("114"), -1, QStringLiteral("1122")));
        storeLink(Link(1, QStringLiteral("121"), 1, QStringLiteral("1601")));
    }
    void completeSetup()
    {
        storeLink(Link(0, QString(), 1, QStringLiteral("8201")));
        ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoDifferenceItems, 1, &db)) << error().toStdString();
    }
    // A fixed asset bought from the bank, and the budget expenditure against 资金结存.
    QList<CQords> purchase()
    {
        return {entry("1601", 1, 500), entry("1002", -1, 500), entry("8001", 1, 500), entry("8201", -1, 500)};
    }
    // Income received in cash, and the same budget income: no difference.
    QList<CQords> mirroredIncome()
    {
        return {entry("1001", 1, 100), entry("4001", -1, 100), entry("8201", 1, 100), entry("8101", -1, 100)};
    }
    QStringList differences() { return rows("Select CER,KNO,F,RN From CWBOOKD Order By CER,RN", 4); }
    double differenceSum() { return scalar("Select Sum(F*MY) From CWBOOKD").toDouble(); }
};
QOLT_ENGINE_SUITE(DifferenceRecordsTest);

// Until the difference setup is complete a generation asked to speak names what is missing,
// the latest want first; a quiet one gives no records and no refusal.
TEST_P(DifferenceRecordsTest, AnIncompleteSetupIsNamedOrPassedQuietly)
{
    QList<CQords> lines{entry("1001", 1, 100), entry("4001", -1, 100)};
    lines[1].GetLong(CCwBill::ColClass) = 5;
    const auto build = [&](bool quiet) {
        QList<CQords> out;
        const int n = BuildVoucherDifferences(&db, quiet, lines, out);
        return n < 0 ? error() : QStringLiteral("%1:").arg(n) + QString::number(out.size());
    };
    EXPECT_EQ(build(false), QStringLiteral("没有在“现金流量项目”处把“资金结存”科目指定成“现金和现金等价物”"));
    EXPECT_EQ(build(true), QStringLiteral("0:0"));
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CashFlowPrg Where Prg='0'")));
    EXPECT_EQ(build(false), QStringLiteral("没有在“现金流量项目”处设置“现金和现金等价物”科目"));
    EXPECT_EQ(build(true), QStringLiteral("0:0"));
    storeLink(Link(0, QString(), 1, QStringLiteral("1001")));
    storeLink(Link(0, QString(), 1, QStringLiteral("1002")));
    storeLink(Link(0, QString(), 1, QStringLiteral("8201")));
    EXPECT_EQ(build(false), QStringLiteral("没有设置差异项目或者没有为差异项目设置分录"));
    EXPECT_EQ(build(true), QStringLiteral("0:0"));

    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoDifferenceItems, 1, &db)) << error().toStdString();
    // Cash income without its budget income, explained by no entry: the other item "2".
    QList<CQords> out;
    ASSERT_EQ(BuildVoucherDifferences(&db, false, lines, out), 1) << error().toStdString();
    EXPECT_EQ(out.first().GetStr(CCwBill::ColAccount), QStringLiteral("2"));
    EXPECT_EQ(out.first().GetLong(CCwBill::ColDirection), 1);
}

// The save writes the voucher's records; a rule-breaking voucher and a voucher whose entry
// accounts cannot be read are refused whole.
TEST_P(DifferenceRecordsTest, TheSaveWritesTheRecordsOrNothing)
{
    completeSetup();
    SetVoucherServices(&CashFlowVoucherServices());
    ASSERT_EQ(save(header("20230410", "J0001"), purchase()), 4) << error().toStdString();
    EXPECT_EQ(differences(), QStringList{"J0001/1123/1/0"});
    EXPECT_DOUBLE_EQ(differenceSum(), 500);
    QList<CQords> stored;
    EXPECT_EQ(CheckVoucherDifferences(&db, true, QString(), "202304", "J0001", stored), 1) << error().toStdString();
    EXPECT_EQ(stored.size(), 1);
    ASSERT_TRUE(db.Execute("Update CWBOOKD Set MY=400"));
    EXPECT_EQ(CheckVoucherDifferences(&db, true, QString(), "202304", "J0001", stored), 2);

    ASSERT_EQ(save(header("20230411", "J0002"), mirroredIncome()), 4) << error().toStdString();
    EXPECT_EQ(count("CWBOOKD", "Where CER='J0002'"), 0);

    CZwPrjRuler rule = RuleOf(QStringLiteral("(禁用)1122×B01"));
    ASSERT_TRUE(rule.SaveAccountRule(&db, true, CZwPrjRuler())) << error().toStdString();
    EXPECT_EQ(save(header("20230412", "J0003"), {entry("1001", 1, 100), entry("1122", -1, 100, QString(), "01")}), -1);
    EXPECT_EQ(error(), QStringLiteral("分录行科目“1122\\B01”违背凭证科目组合规则“(禁用)1122×B01”"));
    EXPECT_EQ(count("CWBOOK1", "Where CER='J0003'"), 0);
    EXPECT_EQ(count("CWBOOKC", "Where CER='J0003'"), 0);

    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("GovDifferPrg"), Qt::CaseInsensitive); });
    EXPECT_EQ(save(header("20230413", "J0004"), purchase()), -1);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_FALSE(error().isEmpty());
    EXPECT_EQ(count("CWBOOK1", "Where CER='J0004'"), 0);
    EXPECT_EQ(count("CWBOOKD", "Where CER='J0004'"), 0);
}

// A line's account is its unit's own where the unit keeps one, else the public one: a code kept
// both ways counts the line once, in the surplus totals as in the vouchers found unbalanced.
TEST_P(DifferenceRecordsTest, ALineCountsOnceWhereItsUnitAndThePublicChartBothKeepItsAccount)
{
    account(QStringLiteral("6101"), QString(), 1, 6);
    account(QStringLiteral("7101"), QString(), -1, 7);
    CQoPrj own(QStringLiteral("6101"), QString(), QStringLiteral("单位科目"), 1, 6, QString(), QString());
    own.GetStr(CQoPrj::ColUnit) = QStringLiteral("01");
    ASSERT_EQ(CQordsSql::Insert(own, &db, QoAccountLedger), 1) << error().toStdString();
    // Balanced: 30 of expense against 30 of budget expenditure.
    insert(line(QStringLiteral("01"), "202304", "J0001", "6101", 1, 30));
    insert(line(QStringLiteral("01"), "202304", "J0001", "7101", 1, 30));
    // Not balanced: 100 of income against 90 of budget income.
    insert(line(QString(), "202304", "J0002", "4001", -1, 100));
    insert(line(QString(), "202304", "J0002", "7101", -1, 90));

    CCwBill totals[2];
    ASSERT_EQ(ComputeSurplusTotals(&db, totals, QStringLiteral("TT='202304'")), 1) << error().toStdString();
    EXPECT_DOUBLE_EQ(totals[0].GetDouble(CCwBill::ColAmount), 70);
    EXPECT_DOUBLE_EQ(totals[1].GetDouble(CCwBill::ColAmount), 60);

    QList<CQords> vouchers;
    ASSERT_EQ(SelectDifferenceVouchers(&db, vouchers, QStringLiteral("Where TT='202304'")), 1) << error().toStdString();
    EXPECT_EQ(vouchers.first().GetStr(CCwBill::ColNumber), QStringLiteral("J0002"));
}

class DifferenceRegeneration : public DifferenceRecordsTest {
protected:
    // April: a purchase (1123), a mirrored income (no record, one stale record of it stored),
    // depreciation (1222); saved before the difference setup, so with no records of their own.
    void SetUp() override
    {
        DifferenceRecordsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        storeLink(Link(1, QStringLiteral("121"), 1, QStringLiteral("5001")));
        SetVoucherServices(&CashFlowVoucherServices());
        ASSERT_EQ(save(header("20230410", "J0001"), purchase()), 4) << error().toStdString();
        ASSERT_EQ(save(header("20230411", "J0002"), mirroredIncome()), 4) << error().toStdString();
        ASSERT_EQ(save(header("20230412", "J0003"), {entry("5001", 1, 50), entry("1602", -1, 50)}), 2)
            << error().toStdString();
        insert(line(QString(), "202304", "J0002", "999", 1, 7), QoLedgerDifference);
        completeSetup();
    }
};
QOLT_ENGINE_SUITE(DifferenceRegeneration);

TEST_P(DifferenceRegeneration, TheRangeIsRebuiltInOneTransaction)
{
    answer = QoAnswerNo;
    EXPECT_EQ(RunDifferenceRegeneration(&db, april()), 0);
    EXPECT_EQ(differences(), QStringList{"J0002/999/1/0"});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().endsWith(QStringLiteral(
        "重新生成预算结余到当期盈余差异调节记录。重新生成时，将首先删除已有的指定范围内的差异调节记录，然后再从指定范围内的凭证中逐张生成差异调节记录，继续吗？")))
        << asked.first().toStdString();

    answer = QoAnswerYes;
    ASSERT_EQ(RunDifferenceRegeneration(&db, april()), 1) << error().toStdString();
    // Numbered over the range; the mirrored income's stale record is gone and not rebuilt.
    EXPECT_EQ(differences(), (QStringList{"J0001/1123/1/1", "J0003/1222/-1/2"}));
    EXPECT_DOUBLE_EQ(differenceSum(), 450);
    EXPECT_EQ(count("QoLog", "Where sNote Like '%重新生成预算结余到当期盈余差异调节记录。'"), 1);

    // One unit only where vouchers may hold several: refused before anything is asked.
    unit(QStringLiteral("01"), QStringLiteral("机关"));
    parameter(QoParamOneUnitPerVoucher, 0);
    asked.clear();
    told.clear();
    EXPECT_EQ(RunDifferenceRegeneration(&db, april(QStringLiteral("01"))), 0);
    EXPECT_EQ(told, QStringList{"应该选择所有单位"});
    EXPECT_TRUE(asked.isEmpty());

    ASSERT_EQ(RunDifferenceDeletion(&db), 1) << error().toStdString();
    EXPECT_EQ(asked.last(), QStringLiteral("删除所有差异调节记录，继续吗？"));
    EXPECT_TRUE(differences().isEmpty());
    EXPECT_EQ(count("QoLog", "Where sNote='删除所有差异调节记录'"), 1);
}

// A voucher whose halves do not pair stops the regeneration before anything is deleted, named
// by its key.
TEST_P(DifferenceRegeneration, AnUnpairableVoucherStopsItBeforeAnyDeletion)
{
    CCwBill cash = line(QString(), "202304", "J0009", "1001", 1, 100);
    CCwBill income = line(QString(), "202304", "J0009", "8101", -1, 100);
    income.GetLong(CCwBill::ColLine) = 1;
    insert(cash);
    insert(income);
    EXPECT_EQ(RunDifferenceRegeneration(&db, april()), 0);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().endsWith(QStringLiteral("J0009：财务分录借贷不平"))) << told.last().toStdString();
    EXPECT_EQ(differences(), QStringList{"J0002/999/1/0"});
}

// A voucher is found by each of its units' parts: where a voucher may hold several units, one
// differing part lists it once and its records come from all its lines; where each voucher
// keeps one unit, the vouchers are taken unit first, and the records are numbered in that order.
TEST_P(DifferenceRegeneration, VouchersAreFoundByTheirUnitPartsAndTakenInTheirKeysOrder)
{
    unit(QStringLiteral("01"), QStringLiteral("机关"));
    unit(QStringLiteral("02"), QStringLiteral("学校"));
    const auto store = [this](const QString& unitCode, const char* number, const QList<CQords>& lines) {
        for (int i = 0; i < lines.size(); ++i) {
            const CQords& e = lines.at(i);
            CCwBill row = line(unitCode, "202304", number, e.GetStr(CCwBill::ColAccount), int(e.GetLong(CCwBill::ColDirection)),
                               e.GetDouble(CCwBill::ColAmount));
            row.GetLong(CCwBill::ColLine) = i;
            insert(row);
        }
    };
    const struct {
        int oneUnit;
        QStringList expected;
    } cases[] = {
        // J0005: unit 01 mirrors its income, unit 02 buys; J0006 unit 01 buys.
        {0, {"J0001/1123/1/1", "J0003/1222/-1/2", "J0005/1123/1/3", "J0006/1123/1/4"}},
        // Unit 02's J0005 comes after unit 01's J0006, which takes its place in the numbering.
        {1, {"J0001/1123/1/1", "J0003/1222/-1/2", "J0005/1123/1/4", "J0006/1123/1/3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oneUnit);
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK1 Where CER In ('J0005','J0006')")));
        parameter(QoParamOneUnitPerVoucher, c.oneUnit);
        if (c.oneUnit == 0)
            store(QStringLiteral("01"), "J0005", mirroredIncome());
        store(QStringLiteral("02"), "J0005", purchase());
        store(QStringLiteral("01"), "J0006", purchase());
        ASSERT_EQ(RunDifferenceRegeneration(&db, april()), 1) << error().toStdString() << told.join(u'|').toStdString();
        EXPECT_EQ(differences(), c.expected);
    }
}

// Without a window: each operation leaves its question to the caller and changes nothing until
// it is granted, returns its refusal as text, and shows nothing; its rows and log line are
// those the command writes.
TEST_P(DifferenceRegeneration, TheOperationsAskThroughTheirCallerAndShowNothing)
{
    CQoQuestion question;
    QString report = QStringLiteral("stale");
    EXPECT_EQ(RegenerateDifferenceRecords(&db, april(), question, &report), 0);
    ASSERT_TRUE(question.IsPending());
    EXPECT_TRUE(question.GetText().endsWith(QStringLiteral(
        "重新生成预算结余到当期盈余差异调节记录。重新生成时，将首先删除已有的指定范围内的差异调节记录，然后再从指定范围内的凭证中逐张生成差异调节记录，继续吗？")))
        << question.GetText().toStdString();
    EXPECT_TRUE(report.isEmpty());
    EXPECT_EQ(differences(), QStringList{"J0002/999/1/0"});
    ASSERT_TRUE(question.Answer(QoAnswerYes));
    EXPECT_EQ(RegenerateDifferenceRecords(&db, april(), question, &report), 1) << report.toStdString();
    EXPECT_TRUE(report.isEmpty());
    EXPECT_EQ(differences(), (QStringList{"J0001/1123/1/1", "J0003/1222/-1/2"}));
    EXPECT_EQ(count("QoLog", "Where sNote Like '%重新生成预算结余到当期盈余差异调节记录。'"), 1);

    // A voucher that cannot be paired: the reason comes back and the records stay.
    CCwBill cash = line(QString(), "202304", "J0009", "1001", 1, 100);
    CCwBill income = line(QString(), "202304", "J0009", "8101", -1, 100);
    income.GetLong(CCwBill::ColLine) = 1;
    insert(cash);
    insert(income);
    EXPECT_EQ(agreeing([&](CQoQuestion& q) { return RegenerateDifferenceRecords(&db, april(), q, &report); }), 0);
    EXPECT_TRUE(report.endsWith(QStringLiteral("J0009：财务分录借贷不平"))) << report.toStdString();
    EXPECT_EQ(differences(), (QStringList{"J0001/1123/1/1", "J0003/1222/-1/2"}));

    CQoQuestion deletion;
    EXPECT_EQ(DeleteAllDifferenceRecords(&db, deletion, &report), 0);
    EXPECT_EQ(deletion.GetText(), QStringLiteral("删除所有差异调节记录，继续吗？"));
    EXPECT_EQ(differences().size(), 2);
    ASSERT_TRUE(deletion.Answer(QoAnswerYes));
    EXPECT_EQ(DeleteAllDifferenceRecords(&db, deletion, &report), 1) << report.toStdString();
    EXPECT_TRUE(differences().isEmpty());
    EXPECT_EQ(count("QoLog", "Where sNote='删除所有差异调节记录'"), 1);

    // One unit only where vouchers may hold several: refused before anything is asked.
    unit(QStringLiteral("01"), QStringLiteral("机关"));
    parameter(QoParamOneUnitPerVoucher, 0);
    CQoQuestion refused;
    EXPECT_EQ(RegenerateDifferenceRecords(&db, april(QStringLiteral("01")), refused, &report), 0);
    EXPECT_EQ(report, QStringLiteral("应该选择所有单位"));
    EXPECT_FALSE(refused.IsPending());

    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// A failure at any statement keeps the old records and writes no log line.
TEST_P(DifferenceRegeneration, AFailureAnywhereKeepsTheOldRecords)
{
    failEachStatement(
        [this] {
            return agreeing([this](CQoQuestion& q) { return RegenerateDifferenceRecords(&db, april(), q, nullptr); }) == 1;
        },
        [this] { return differences() + rows("Select sNote From QoLog Order By sNote", 1); });
    failEachStatement(
        [this] { return agreeing([this](CQoQuestion& q) { return DeleteAllDifferenceRecords(&db, q, nullptr); }) == 1; },
        [this] { return differences() + rows("Select sNote From QoLog Order By sNote", 1); });
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// The records of the range go in together: more vouchers take no more statements.
TEST_P(DifferenceRegeneration, StatementsDoNotGrowWithTheVouchers)
{
    const auto statements = [this] {
        CQodbs::StatementCounter sent;
        EXPECT_EQ(RunDifferenceRegeneration(&db, april()), 1) << error().toStdString();
        return sent.Count();
    };
    // The first regeneration reads what the later ones find remembered.
    statements();
    const qint64 three = statements();
    for (int i = 4; i <= 8; ++i)
        ASSERT_EQ(save(header(QStringLiteral("202304%1").arg(i + 10), QStringLiteral("J000%1").arg(i)), purchase()), 4)
            << error().toStdString();
    EXPECT_EQ(statements(), three);
    EXPECT_EQ(count("CWBOOKD"), 7);
}

namespace {

// A line of the accounting book in April (RN its place in the voucher unless given).
struct DifferenceLine {
    const char* number;
    const char* unit;
    const char* account;
    const char* staff;
    int f;
    double amount;
    int rn;
};

} // namespace

// The records a regeneration writes are, column for column and in their numbering, those the
// vouchers give one by one, whichever way a voucher takes: a purchase, a mirrored income (no
// record), depreciation, a zero line first, halves of different amounts, a main line of no
// amount with its detail, a summary that ends in a blank, one number used by two units, two
// lines of one place, cash income without its budget income, cash expense with less budget
// expenditure and with the same (no record), a budget half alone, a red purchase and a red
// income, an account that ends in a blank, two pairs in a half, the halves in two units, cash
// income against budget expenditure (twice the amount), income against a debt netting alike
// with its budget income (no record), a number that starts with a blank; with one unit per
// voucher and with several, for all units and (one unit per voucher) for each unit alone,
// whose lines are all of one unit. A voucher that cannot be paired stops both alike.
TEST_P(DifferenceRecordsTest, ARegeneratedRangeHoldsTheRecordsEachVoucherGivesAlone)
{
    completeSetup();
    unit(QStringLiteral("01"), QStringLiteral("机关"));
    unit(QStringLiteral("02"), QStringLiteral("二级"));
    const DifferenceLine book[] = {
        {"J0001", "01", "1601", "", 1, 500, -1},   {"J0001", "01", "1002", "", -1, 500, -1},
        {"J0001", "01", "8001", "", 1, 500, -1},   {"J0001", "01", "8201", "", -1, 500, -1},
        {"J0002", "01", "1001", "", 1, 100, -1},   {"J0002", "01", "4001", "", -1, 100, -1},
        {"J0002", "01", "8201", "", 1, 100, -1},   {"J0002", "01", "8101", "", -1, 100, -1},
        {"J0003", "01", "5001", "", 1, 50, -1},    {"J0003", "01", "1602", "", -1, 50, -1},
        {"J0004", "01", "1601", "", 1, 0, -1},     {"J0004", "01", "1601", "", 1, 70.25, -1},
        {"J0004", "01", "1001", "", -1, 70.25, -1}, {"J0004", "01", "8001", "", 1, 70.25, -1},
        {"J0004", "01", "8201", "", -1, 70.25, -1}, {"J0005", "01", "1601", "", 1, 500, -1},
        {"J0005", "01", "1002", "", -1, 500, -1},  {"J0005", "01", "8001", "", 1, 400, -1},
        {"J0005", "01", "8201", "", -1, 400, -1},  {"J0006", "01", "1122", "", 1, 0, -1},
        {"J0006", "01", "1122", "S01", 1, 60, -1}, {"J0006", "01", "4001", "", -1, 60, -1},
        {"J0007", "02", "5001", "", 1, 9.5, -1},   {"J0007", "02", "1602", "", -1, 9.5, -1},
        {"J0008", "01", "1601", "", 1, 20, -1},    {"J0008", "01", "1002", "", -1, 20, -1},
        {"J0008", "01", "8001", "", 1, 20, -1},    {"J0008", "01", "8201", "", -1, 20, -1},
        {"J0008", "02", "5001", "", 1, 35, -1},    {"J0008", "02", "1602", "", -1, 35, -1},
        {"J0009", "01", "1601", "", 1, 12, 0},     {"J0009", "01", "1001", "", -1, 12, 0},
        {"J0009", "01", "8001", "", 1, 12, 1},     {"J0009", "01", "8201", "", -1, 12, 2},
        {"J0010", "01", "1001", "", 1, 100, -1},   {"J0010", "01", "4001", "", -1, 100, -1},
        {"J0011", "01", "5001", "", 1, 80, -1},    {"J0011", "01", "1001", "", -1, 80, -1},
        {"J0011", "01", "8001", "", 1, 60, -1},    {"J0011", "01", "8201", "", -1, 60, -1},
        {"J0012", "01", "8001", "", 1, 30, -1},    {"J0012", "01", "8201", "", -1, 30, -1},
        {"J0013", "01", "1601", "", 1, -20, -1},   {"J0013", "01", "1002", "", -1, -20, -1},
        {"J0013", "01", "8001", "", 1, -20, -1},   {"J0013", "01", "8201", "", -1, -20, -1},
        {"J0016", "01", "5001", "", 1, 12, -1},    {"J0016", "01", "1001", "", -1, 12, -1},
        {"J0016", "01", "8001", "", 1, 12, -1},    {"J0016", "01", "8201", "", -1, 12, -1},
        {"J0017", "01", "5001", "", 1, 45, -1},    {"J0017", "01", "1602", "", -1, 45, -1},
        {"J0018", "01", "1001", "", 1, -100, -1},  {"J0018", "01", "4001", "", -1, -100, -1},
        {"J0019", "01", "2302", "", 1, 250, -1},   {"J0019", "01", "1601", "", 1, 250, -1},
        {"J0019", "01", "4001", "", -1, 250, -1},  {"J0019", "01", "1002", "", -1, 250, -1},
        {"J0019", "01", "8001", "", 1, 250, -1},   {"J0019", "01", "8201", "", -1, 250, -1},
        {"J0020", "01", "1601", "", 1, 20, -1},    {"J0020", "01", "1002", "", -1, 20, -1},
        {"J0020", "02", "8001", "", 1, 20, -1},    {"J0020", "02", "8201", "", -1, 20, -1},
        {"J0021", "01", "1001", "", 1, 100, -1},   {"J0021", "01", "4001", "", -1, 100, -1},
        {"J0021", "01", "8001", "", 1, 100, -1},   {"J0021", "01", "8201", "", -1, 100, -1},
        {"J0022", "01", "2302", "", 1, 30, -1},    {"J0022", "01", "4001", "", -1, 30, -1},
        {"J0022", "01", "8201", "", 1, 30, -1},    {"J0022", "01", "8101", "", -1, 30, -1},
    };
    QString previous;
    int place = 0;
    for (const DifferenceLine& l : book) {
        place = QLatin1String(l.number) == previous ? place + 1 : 0;
        previous = QLatin1String(l.number);
        CCwBill row = line(QString::fromLatin1(l.unit), "202304", QString::fromLatin1(l.number),
                           QString::fromLatin1(l.account), l.f, l.amount);
        row.GetStr(CCwBill::ColAux0 + 1) = QString::fromLatin1(l.staff);
        row.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        row.GetLong(CCwBill::ColLine) = l.rn >= 0 ? l.rn : place;
        // Each place its own summary, so that the line a record copies shows.
        row.GetStr(CCwBill::ColSummary) =
            QStringLiteral("摘要%1-%2").arg(QLatin1String(l.number)).arg(row.GetLong(CCwBill::ColLine));
        insert(row);
    }
    // May is not in the range, nor a record without a month: they stay.
    insert(line(QStringLiteral("01"), "202305", "J0001", "999", 1, 7), QoLedgerDifference);
    insert(line(QStringLiteral("01"), "202304", "J0001", "998", 1, 3), QoLedgerDifference);
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOKD Set TT=NULL Where KNO='998'")));
    // Stored as another program may have left them: trailing blanks, missing texts.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set MRY='尾部空格 ' Where CER='J0007'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set MRY=MRY||'\u3000' Where CER='J0001'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set DH=NULL,MRYCK=NULL,PN=NULL,HB=NULL Where CER='J0001'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set KNO='5001 ' Where CER='J0017' And KNO='5001'")));
    const auto compare = [this](const QString& unitOfRange = QString()) {
        SCOPED_TRACE(unitOfRange.toStdString());
        QList<CQords> built;
        ASSERT_GE(BuildRangeDifferences(&db, april(unitOfRange), built), 0) << error().toStdString();
        QStringList expected;
        for (const CQords& record : std::as_const(built))
            expected << StoredColumnsText(record);
        expected.sort();
        ASSERT_GE(expected.size(), unitOfRange.isEmpty() ? 10 : 2) << expected.join(u'\n').toStdString();

        ASSERT_EQ(RunDifferenceRegeneration(&db, april(unitOfRange)), 1)
            << error().toStdString() << told.join(u'|').toStdString();
        QList<CQords> stored;
        CCwBill reader;
        ASSERT_GE(CQordsSql::Select(reader, &db, QoLedgerDifference,
                                    QStringLiteral("Where ") + BuildVoucherRangeCondition(april(unitOfRange)), &stored),
                  0)
            << error().toStdString();
        QStringList written;
        for (const CQords& record : std::as_const(stored))
            written << StoredColumnsText(record);
        written.sort();
        EXPECT_EQ(written.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        // A text is stored as the voucher alone writes it, not only read back alike.
        EXPECT_EQ(count("CWBOOKD", "Where MRY Like '% '"), 0);
        EXPECT_EQ(count("CWBOOKD", QStringLiteral("Where MRY Like '%\u3000'")), 0);
        EXPECT_EQ(count("CWBOOKD", "Where DH Is Null Or MRYCK Is Null Or PN Is Null Or HB Is Null"), 0);
        EXPECT_EQ(count("CWBOOKD", "Where TT='202305'"), 1);
        EXPECT_EQ(count("CWBOOKD", "Where TT Is Null"), 1);
    };
    for (const int oneUnit : {1, 0}) {
        SCOPED_TRACE(oneUnit);
        parameter(QoParamOneUnitPerVoucher, oneUnit);
        compare();
        if (oneUnit) {
            compare(QStringLiteral("01"));
            compare(QStringLiteral("02"));
        }
    }
    // A number the reading would change, taken one by one in the order of its trimmed keys.
    insert(line(QStringLiteral("01"), "202304", " J0024", "5001", 1, 5));
    CCwBill depreciation = line(QStringLiteral("01"), "202304", " J0024", "1602", -1, 5);
    depreciation.GetLong(CCwBill::ColLine) = 1;
    insert(depreciation);
    compare();

    // Unpairable: cash without its other side, after vouchers that pair.
    insert(line(QStringLiteral("01"), "202304", "J0015", "1001", 1, 100));
    CCwBill income = line(QStringLiteral("01"), "202304", "J0015", "8101", -1, 100);
    income.GetLong(CCwBill::ColLine) = 1;
    insert(income);
    const QStringList before = rows("Select CER,KNO,F,RN From CWBOOKD Order By TT,CER,RN", 4);
    QList<CQords> built;
    EXPECT_EQ(BuildRangeDifferences(&db, april(), built), -1);
    const QString reason = error();
    ASSERT_TRUE(reason.contains(QStringLiteral("J0015：")) && reason.endsWith(QStringLiteral("财务分录借贷不平")))
        << reason.toStdString();
    told.clear();
    EXPECT_EQ(RunDifferenceRegeneration(&db, april()), 0);
    EXPECT_EQ(told.value(0).toStdString(), reason.toStdString());
    EXPECT_EQ(rows("Select CER,KNO,F,RN From CWBOOKD Order By TT,CER,RN", 4), before);
}
