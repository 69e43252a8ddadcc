#include "BudgetCoreFixture.h"

#include "foundation/database/QoTransaction.h"

#include <functional>
#include <tuple>
#include <utility>

// The check without the program's windows.
class IndicatorTest : public IndicatorCoreTest {};

namespace {

// A voucher line; auxA is the code of group A (K0).
CCwBill lineOf(const QString& account, int f, double amount, const QString& unit = QString(),
               const QString& auxA = QString())
{
    CCwBill e;
    e.SetUnit(unit);
    e.GetStr(CCwBill::ColAccount) = account;
    e.GetStr(CCwBill::ColAux0) = auxA;
    e.GetStr(CCwBill::ColSummary) = QStringLiteral("摘要");
    e.GetLong(CCwBill::ColDirection) = f;
    e.GetDouble(CCwBill::ColAmount) = amount;
    return e;
}

} // namespace

// Without a module of type number 5 the check passes every voucher and reads nothing.
class IndicatorWithoutModuleTest : public IndicatorTest {
protected:
    bool withModule() const override { return false; }
};

TEST_P(IndicatorWithoutModuleTest, EveryVoucherPassesWithoutAQuery)
{
    QList<CQords> lines = {lineOf("5001", 1, 1e9)};
    const CCwBill h = voucherHeader(lines);
    int result = -1;
    EXPECT_EQ(statementsOf([&] { result = GetVoucherServices().CheckIndicatorControl(&db, h, lines, true, {}, {}); }), 0);
    EXPECT_EQ(result, 1);
}

// The answer of the check for a voucher of April 2023, each case on its own data rolled back
// afterwards. Indicators sit in January, used lines in March; the expense control (parameter
// 23) refuses and the income control (22) warns unless a case sets them.
TEST_P(IndicatorTest, VoucherLinesAgainstTheirIndicators)
{
    const QString expense = QStringLiteral("9901(支出指标)-->5001(科目5001)");
    const QString income = QStringLiteral("9902(收入指标)-->4001(科目4001)");
    struct Case {
        const char* name;
        std::function<void()> setup;
        QList<CQords> lines;
        int expected;
        QStringList mentions;
        QString flag = QStringLiteral("0");
    };
    const Case cases[] = {
        {"a carry-forward voucher passes", [] {}, {lineOf("5001", 1, 80)}, 1, {}, QStringLiteral("1")},
        {"no budget account carries a link", [this] { db.Execute(QStringLiteral("Update CWPRG50 Set TEL=''")); },
         {lineOf("5001", 1, 80)}, 1, {}},
        {"both controls off",
         [this] {
             parameter(QoParamIncomeControl, 0);
             parameter(QoParamExpenseControl, 0);
         },
         {lineOf("5001", 1, 80), lineOf("4001", -1, 80)}, 1, {}},
        {"within what is left",
         [this] {
             indicator(QStringLiteral("9901"), 100);
             used(QStringLiteral("500101"), 1, 30);
         },
         {lineOf("500101", 1, 40), lineOf("500102", 1, 30)}, 1, {}},
        {"carried-forward lines are not used",
         [this] {
             indicator(QStringLiteral("9901"), 100);
             used(QStringLiteral("500101"), 1, 90, QStringLiteral("J0100"), QStringLiteral("1"));
         },
         {lineOf("5001", 1, 100)}, 1, {}},
        {"a cent over what is left", [this] { indicator(QStringLiteral("9901"), 100); },
         {lineOf("5001", 1, 100.01)}, 0, {expense, QStringLiteral("5001(100.01)")}},
        {"a remainder within 0.001 passes without indicators", [] {}, {lineOf("5001", 1, 0.0005)}, 1, {}},
        {"no indicator refuses an expense", [] {}, {lineOf("5001", 1, 50)}, 0, {expense}},
        {"no indicator refuses giving indicator back", [] {}, {lineOf("5001", -1, 50)}, 0, {expense}},
        {"leaf units share one group read for the first line's unit",
         [this] {
             parameter(QoParamOneUnitPerVoucher, 0);
             unit(QStringLiteral("01"), QStringLiteral("一"));
             unit(QStringLiteral("02"), QStringLiteral("二"));
             indicator(QStringLiteral("9901"), 100, QStringLiteral("01"));
         },
         {lineOf("5001", 1, 50, "01"), lineOf("5001", 1, 50, "02")}, 1, {}},
        {"leaf units over the first unit's indicator together",
         [this] {
             parameter(QoParamOneUnitPerVoucher, 0);
             unit(QStringLiteral("01"), QStringLiteral("一"));
             unit(QStringLiteral("02"), QStringLiteral("二"));
             indicator(QStringLiteral("9901"), 100, QStringLiteral("01"));
         },
         {lineOf("5001", 1, 60, "01"), lineOf("5001", 1, 60, "02")}, 0, {QStringLiteral("01\\\\5001(60.00)"),
                                                                       QStringLiteral("02\\\\5001(60.00)")}},
        {"an expense refused and an income warned are both listed", [] {},
         {lineOf("5001", 1, 80), lineOf("4001", -1, 80)}, 0, {expense, income}},
        {"an income overrun alone warns", [] {}, {lineOf("4001", -1, 80)}, 2, {income}},
        {"an uncontrolled group is listed beside a refused one",
         [this] { parameter(QoParamIncomeControl, 0); },
         {lineOf("5001", 1, 80), lineOf("4001", -1, 80)}, 0, {expense, income}},
        {"an uncontrolled group alone passes", [this] { parameter(QoParamIncomeControl, 0); },
         {lineOf("4001", -1, 80)}, 1, {}},
        {"a link of 10_ controls 10_1 but not 1001",
         [this] {
             account(QStringLiteral("10_"), QString(), 1, 0);
             account(QStringLiteral("10_1"), QStringLiteral("10_"), 1, 0);
             budgetAccount(QStringLiteral("9903"), QStringLiteral("下划线"), 1, QStringLiteral("10_"));
         },
         {lineOf("1001", 1, 50), lineOf("10_1", 1, 50)}, 0, {QStringLiteral("9903(下划线)-->10_(科目10_)")}},
        {"a line no budget account controls passes",
         [this] {
             account(QStringLiteral("10_"), QString(), 1, 0);
             budgetAccount(QStringLiteral("9903"), QStringLiteral("下划线"), 1, QStringLiteral("10_"));
         },
         {lineOf("1001", 1, 50), lineOf("2001", -1, 50)}, 1, {}},
        {"a controlled account that does not exist refuses",
         [this] { budgetAccount(QStringLiteral("9903"), QStringLiteral("短链"), 1, QStringLiteral("50")); },
         {lineOf("500101", 1, 10)}, 0, {QStringLiteral("50"), QStringLiteral("不存在")}},
        {"auxiliary codes that select several indicators refuse",
         [this] {
             account(QStringLiteral("5002"), QString(), 1, 6, QStringLiteral("A"));
             budgetAccount(QStringLiteral("9904"), QStringLiteral("分部门"), 1, QStringLiteral("5002"), QStringLiteral("A"));
             indicator(QStringLiteral("9904"), 100, QString(), QStringLiteral("0101"));
             indicator(QStringLiteral("9904"), 100, QString(), QStringLiteral("0102"));
         },
         {lineOf("5002", 1, 10, QString(), "01")}, 0, {QStringLiteral("记录行“5002\\A01”非末级科目组合")}},
        {"each auxiliary code draws on its own indicator",
         [this] {
             account(QStringLiteral("5002"), QString(), 1, 6, QStringLiteral("A"));
             budgetAccount(QStringLiteral("9904"), QStringLiteral("分部门"), 1, QStringLiteral("5002"), QStringLiteral("A"));
             indicator(QStringLiteral("9904"), 100, QString(), QStringLiteral("0101"));
             indicator(QStringLiteral("9904"), 10, QString(), QStringLiteral("0102"));
         },
         {lineOf("5002", 1, 90, QString(), "0101"), lineOf("5002", 1, 20, QString(), "0102")}, 0,
         {QStringLiteral("5002\\A0102(20.00)")}},
        {"a department without any indicator row refuses",
         [this] {
             account(QStringLiteral("5002"), QString(), 1, 6, QStringLiteral("A"));
             budgetAccount(QStringLiteral("9904"), QStringLiteral("分部门"), 1, QStringLiteral("5002"), QStringLiteral("A"));
             indicator(QStringLiteral("9904"), 100, QString(), QStringLiteral("0101"));
         },
         {lineOf("5002", 1, 10, QString(), "0102")}, 0, {QStringLiteral("5002\\A0102(10.00)")}},
        // Only the groups both accounts carry split the balance: the controlled account keeps
        // no department, so its lines draw on the budget account's indicators together.
        {"a group only the budget account carries does not split the balance",
         [this] {
             account(QStringLiteral("5003"), QString(), 1, 6);
             budgetAccount(QStringLiteral("9905"), QStringLiteral("部门指标"), 1, QStringLiteral("5003"), QStringLiteral("A"));
             indicator(QStringLiteral("9905"), 60, QString(), QStringLiteral("0101"));
             indicator(QStringLiteral("9905"), 60, QString(), QStringLiteral("0102"));
         },
         {lineOf("5003", 1, 100)}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQoTransaction trans(&db);
        c.setup();
        db.SetErrorText(QString());
        EXPECT_EQ(check(c.lines, c.flag), c.expected) << error().toStdString();
        for (const QString& text : c.mentions)
            EXPECT_TRUE(error().contains(text)) << error().toStdString() << " lacks " << text.toStdString();
        trans.Rollback(false);
        UnloadAccountingParameters(QoModuleAccounting);
    }
}

// The message of an overrun: the group's lines, the accounts and the four amounts.
TEST_P(IndicatorTest, OverrunMessageGivesTheGroupAndItsAmounts)
{
    indicator(QStringLiteral("9901"), 1000);
    used(QStringLiteral("500101"), 1, 400);
    EXPECT_EQ(check({lineOf("500101", 1, 500), lineOf("1001", -1, 700), lineOf("500102", 1, 200)}), 0);
    EXPECT_EQ(error(), QStringLiteral("以下指标来源相同的记录行的指标余额数不足：\n500102(200.00)\n500101(500.00)\n\n"
                                      "9901(支出指标)-->5001(科目5001)\n源指标数：1,000.00\n已分配数：400.00\n"
                                      "指标余额：600.00\n当前数额：700.00"));
    // 600 of 600 passes.
    EXPECT_EQ(check({lineOf("500101", 1, 400), lineOf("500102", 1, 200)}), 1) << error().toStdString();
}

// A stored voucher's own lines do not count as used when it is saved again: the answer stays
// what it was before it was stored.
TEST_P(IndicatorTest, ResavingAStoredVoucherAnswersAsBefore)
{
    indicator(QStringLiteral("9901"), 100);
    const QList<CQords> lines = {lineOf("5001", 1, 80), lineOf("1001", -1, 80)};
    ASSERT_EQ(check(lines), 1) << error().toStdString();
    ASSERT_EQ(save(header(QStringLiteral("20230415"), QStringLiteral("J0009")), lines), 2) << error().toStdString();
    EXPECT_EQ(check(lines, QStringLiteral("0"), false, QStringLiteral("202304"), QStringLiteral("J0009")), 1)
        << error().toStdString();
    // As a new voucher beside the stored one it would overrun.
    EXPECT_EQ(check(lines), 0);
    // The save itself refuses the second voucher and writes nothing of it.
    EXPECT_EQ(save(header(QStringLiteral("20230416"), QStringLiteral("J0010")), lines), -1);
    EXPECT_EQ(count("CWDIR1"), 1);
}

// A balance that cannot be read refuses the voucher with the connection's error.
TEST_P(IndicatorTest, FailedBalanceQueryRefuses)
{
    indicator(QStringLiteral("9901"), 100);
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("Union All"), Qt::CaseInsensitive); });
    EXPECT_EQ(check({lineOf("5001", 1, 10)}), 0);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_FALSE(error().isEmpty());
}

// The link of a line and its balance rows, as the dialog uses them.
TEST_P(IndicatorTest, LinkAndBalanceOfALine)
{
    indicator(QStringLiteral("9901"), 100);
    // The document condition takes the year of a date or month, and the number when given.
    EXPECT_EQ(count(QStringLiteral("CWBOOK5"), MakeDocumentCondition(QStringLiteral("20230415"), QStringLiteral("Z0001"))), 1);
    EXPECT_EQ(count(QStringLiteral("CWBOOK5"), MakeDocumentCondition(QStringLiteral("202312"), QString())), 1);
    EXPECT_EQ(count(QStringLiteral("CWBOOK5"), MakeDocumentCondition(QStringLiteral("202304"), QStringLiteral("Z0002"))), 0);
    EXPECT_EQ(count(QStringLiteral("CWBOOK5"), MakeDocumentCondition(QStringLiteral("2024"), QString())), 0);
    used(QStringLiteral("500101"), 1, 30);
    used(QStringLiteral("500102"), -1, 5);
    CCwBill expense = lineOf("500101", 1, 0);
    expense.GetStr(CCwBill::ColMonth) = QStringLiteral("202304");
    QoIndicatorLink link;
    ASSERT_EQ(ResolveIndicatorLink(&db, expense, QoAccountLedger, link), 1) << error().toStdString();
    EXPECT_EQ(link.controlling.GetCode(), QStringLiteral("9901"));
    EXPECT_EQ(link.controlled.GetCode(), QStringLiteral("5001"));
    EXPECT_FALSE(link.unitFlag);
    QList<CCwBill> rows;
    ASSERT_EQ(QueryIndicatorBalance(&db, expense, QoLedgerBook1, link, rows, true, CCwBill()), 1) << error().toStdString();
    EXPECT_DOUBLE_EQ(rows.first().GetDouble(CCwBill::ColAmount), 100);
    EXPECT_DOUBLE_EQ(rows.first().GetDouble(CCwBill::ColQuantity), 25);
    EXPECT_DOUBLE_EQ(rows.first().GetDouble(CCwBill::ColForeign), 75);
    // Another year has none of it.
    expense.GetStr(CCwBill::ColMonth) = QStringLiteral("202404");
    ASSERT_EQ(QueryIndicatorBalance(&db, expense, QoLedgerBook1, link, rows, true, CCwBill()), 1);
    EXPECT_DOUBLE_EQ(rows.first().GetDouble(CCwBill::ColAmount), 0);

    // No budget account controls 1001: 0 with the reason.
    CCwBill cash = lineOf("1001", 1, 0);
    EXPECT_EQ(ResolveIndicatorLink(&db, cash, QoAccountLedger, link), 0);
    EXPECT_EQ(error(), QStringLiteral("1001(科目1001)没有指标来源科目"));

    // A cashier line finds its budget account through the nearest of its account and the
    // account's ancestors that names one, and reads the used amount from the cashier book.
    CQoPrj cashier(QStringLiteral("1001"), QString(), QStringLiteral("出纳现金"), 1, 0, QString(), QString());
    cashier.GetStr(CQoPrj::ColAddress) = QStringLiteral("9901");
    ASSERT_EQ(CQordsSql::Insert(cashier, &db, QoAccountCashier), 1) << error().toStdString();
    CQoPrj sub(QStringLiteral("100101"), QStringLiteral("1001"), QStringLiteral("零用"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(sub, &db, QoAccountCashier), 1) << error().toStdString();
    insert(line(QString(), QStringLiteral("202302"), QString(), QStringLiteral("100101"), 1, 12), QoLedgerBook2);
    CCwBill petty = lineOf("100101", 1, 0);
    petty.GetStr(CCwBill::ColMonth) = QStringLiteral("202304");
    ASSERT_EQ(ResolveIndicatorLink(&db, petty, QoAccountCashier, link), 1) << error().toStdString();
    EXPECT_EQ(link.controlling.GetCode(), QStringLiteral("9901"));
    EXPECT_EQ(link.controlled.GetCode(), QStringLiteral("1001"));
    ASSERT_EQ(QueryIndicatorBalance(&db, petty, QoLedgerBook2, link, rows, true, CCwBill()), 1) << error().toStdString();
    EXPECT_DOUBLE_EQ(rows.first().GetDouble(CCwBill::ColQuantity), 12);
    EXPECT_DOUBLE_EQ(rows.first().GetDouble(CCwBill::ColForeign), 88);
}

// A stored voucher's check leaves out its own lines as the condition of its voucher says no to
// them: a line of its month stored without a number is one the condition cannot say no to and
// is left out with them, one of another month is used.
TEST_P(IndicatorTest, AStoredVouchersCheckLeavesOutALineOfItsMonthWithoutANumber)
{
    indicator(QStringLiteral("9901"), 100);
    used(QStringLiteral("500101"), 1, 30);
    for (const auto& [month, number, amount] : {std::tuple{"202304", "J0101", 20.0}, std::tuple{"202303", "J0102", 5.0}}) {
        CCwBill row = line(QString(), QLatin1String(month), QLatin1String(number), QStringLiteral("500101"), 1, amount);
        row.GetStr(CCwBill::ColFlag) = QStringLiteral("0");
        insert(row);
    }
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set CER=NULL Where CER In ('J0101','J0102')"))) << error().toStdString();
    CCwBill expense = lineOf("500101", 1, 0);
    expense.GetStr(CCwBill::ColMonth) = QStringLiteral("202304");
    QoIndicatorLink link;
    ASSERT_EQ(ResolveIndicatorLink(&db, expense, QoAccountLedger, link), 1) << error().toStdString();
    const CCwBill stored = header(QStringLiteral("20230415"), QStringLiteral("J0009"));
    for (const auto& [isNew, usedAmount] : {std::pair{true, 55.0}, std::pair{false, 35.0}}) {
        SCOPED_TRACE(isNew ? "a new voucher" : "a stored voucher");
        QList<CCwBill> rows;
        ASSERT_EQ(QueryIndicatorBalance(&db, expense, QoLedgerBook1, link, rows, isNew, stored), 1) << error().toStdString();
        EXPECT_DOUBLE_EQ(rows.first().GetDouble(CCwBill::ColQuantity), usedAmount);
    }
}

QOLT_ENGINE_SUITE(IndicatorWithoutModuleTest);
QOLT_ENGINE_SUITE(IndicatorTest);
