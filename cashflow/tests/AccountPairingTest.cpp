/*
 * Checks how budget accounts are paired with financial accounts, first on voucher lines held in
 * memory and then through the stored pairing table. Both halves turn pairings into
 * "budget～financial" strings, so one comparison covers content and order together. The database
 * tests read the table back after their steps and, where logging matters, look at QoLog too, so
 * that a refusal must leave both as they were. Steps inside one test build on the rows stored by
 * earlier steps and cannot be reordered freely. The last test starts from saved vouchers and
 * expects pairings suggested from their entries.
 */
#include "cashflow/tests/CashFlowCoreFixture.h"

#include "cashflow/CZwpp.h"

namespace {

// A line of the account text, direction, amount and account class.
CQords Line(const QString& key, int f, double amount, int accountClass)
{
    CCwBill line = LineOf(key);
    line.GetLong(CCwBill::ColDirection) = f;
    line.GetDouble(CCwBill::ColAmount) = amount;
    line.GetLong(CCwBill::ColClass) = accountClass;
    return line;
}

// "budget～financial" of each pairing.
QStringList texts(const QList<CQords>& pairs)
{
    // The budget side is written first whichever side the rows were ordered by, so the same
    // expected strings serve both orderings.
    QStringList out;
    for (const CQords& p : pairs) {
        const CZwpp pairing(p);
        out << pairing.GetSideText(CZwpp::BudgetSide) + QStringLiteral("～") + pairing.GetSideText(CZwpp::FinancialSide);
    }
    return out;
}

// Debit lines that differ in amount only: account, direction and class are the same, so nothing
// but the amount can steer the selection.
QList<CQords> amounts(std::initializer_list<double> values)
{
    QList<CQords> out;
    for (const double v : values)
        out << Line(QStringLiteral("8001"), 1, v, 8);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pairing lines in memory

// The search takes candidates in order and never gives one back: 70 of 70, 50, 30 blocks
// 50 + 30 from matching 80.
TEST(AccountPairing, CandidatesAreChosenGreedilyInOrder)
{
    struct Case {
        // The backing arrays of these lists live as long as the local array below, because it is
        // brace-initialized as an aggregate. Copying a Case into a container that outlives it
        // would leave the list dangling.
        std::initializer_list<double> candidates;
        double target;
        QList<int> chosen; // empty: no match
    };
    // A candidate that would overshoot is skipped and the search goes on: for 100 from 30, 80, 70
    // it takes 30, passes over 80 (110) and ends with 70, giving indexes 0 and 2. The two single
    // candidates bracket the tolerance: 99.9995 is 0.0005 short and matches, 99.99 is 0.01 short
    // and does not.
    const Case cases[] = {
        {{70, 50, 30}, 80, {}},
        {{60, 40}, 100, {0, 1}},
        {{120, 100}, 100, {1}},
        {{30, 80, 70}, 100, {0, 2}},
        {{99.9995}, 100, {0}},
        {{99.99}, 100, {}},
        {{}, 100, {}},
    };
    for (const Case& c : cases) {
        // The stale 42 proves that the result list is replaced: a failed search must empty it, and
        // a successful one must not append to it.
        QList<int> chosen{42};
        EXPECT_EQ(SelectLinesForAmount(amounts(c.candidates), c.target, chosen), !c.chosen.isEmpty()) << c.target;
        EXPECT_EQ(chosen, c.chosen) << c.target;
    }
}

TEST(AccountPairing, AVoucherGroupPairsItsDebitsThenItsCredits)
{
    struct Case {
        const char* name;
        QList<CQords> lines;
        QStringList pairs;
    };
    // Classes 0 and 5 stand on the financial side here, 7, 8 and 9 on the budget side. In the
    // first case 1001 needs 100 and takes 8001 (60) and then 8101 (40), and the pairs come out in
    // reverse. In the second neither 30 nor 70 can be met by the budget line of 100, so 8001
    // searches in turn and takes 1001 and 1002.
    const Case cases[] = {
        {"one financial debit against two budget debits gives two pairings, the last chosen first",
         {Line("1001", 1, 100, 0), Line("8001", 1, 60, 8), Line("8101", 1, 40, 7), Line("4001", -1, 100, 5),
          Line("8201", -1, 100, 9)},
         {"8101～1001", "8001～1001", "8201～4001"}},
        {"a budget line left over looks for financial lines itself",
         {Line("1001", 1, 30, 0), Line("1002", 1, 70, 0), Line("8001", 1, 100, 8)},
         {"8001～1002", "8001～1001"}},
        {"a negative credit is a debit",
         {Line("1001", 1, 100, 0), Line("8001", -1, -100, 8)},
         {"8001～1001"}},
        {"without financial debit lines even the credits stay unpaired",
         {Line("8001", 1, 100, 8), Line("4001", -1, 100, 5), Line("8201", -1, 100, 9)},
         {}},
        {"a direction of 0 takes no part",
         {Line("1001", 0, 100, 0), Line("8001", 1, 100, 8)},
         {}},
        {"amounts that do not meet give nothing",
         {Line("1001", 1, 80, 0), Line("8001", 1, 70, 8), Line("8101", 1, 50, 7), Line("8002", 1, 30, 8)},
         {}},
    };
    for (const Case& c : cases) {
        // The table is const, so each case hands over its own copy of the lines.
        QList<CQords> lines = c.lines;
        QList<CQords> pairs;
        // The output list starts empty, so the returned count must equal its size.
        EXPECT_EQ(CollectGroupPairings(lines, pairs), c.pairs.size()) << c.name;
        EXPECT_EQ(texts(pairs), c.pairs) << c.name;
    }
}

TEST(AccountPairing, LineSignsAndKinds)
{
    // The first line has a negative amount and must flip, the second is a positive credit that
    // stays, and the third is negative by only 0.0005.
    QList<CQords> lines = {Line("1001", 1, -100, 0), Line("8001", -1, 50, 8), Line("8101", 1, -0.0005, 7)};
    // Quantity and foreign amount have to change sign together with the amount; otherwise the
    // flipped line would contradict itself.
    lines[0].GetDouble(CCwBill::ColQuantity) = -2;
    lines[0].GetDouble(CCwBill::ColForeign) = -3;
    NormalizeLineSigns(lines);
    EXPECT_EQ(lines[0].GetLong(CCwBill::ColDirection), -1);
    EXPECT_EQ(lines[0].GetDouble(CCwBill::ColAmount), 100);
    EXPECT_EQ(lines[0].GetDouble(CCwBill::ColQuantity), 2);
    EXPECT_EQ(lines[0].GetDouble(CCwBill::ColForeign), 3);
    EXPECT_EQ(lines[1].GetLong(CCwBill::ColDirection), -1);
    // Within the tolerance the line keeps its direction.
    EXPECT_EQ(lines[2].GetLong(CCwBill::ColDirection), 1);
    // true counts the budget lines, here classes 8 and 7, and false the financial ones, here class
    // 0.
    EXPECT_EQ(CountLinesByKind(true, lines), 2);
    EXPECT_EQ(CountLinesByKind(false, lines), 1);
    EXPECT_EQ(CountLinesByKind(true, {}), 0);
}

// ---------------------------------------------------------------------------------------------
// The pairing table

class AccountPairingDbTest : public CashFlowCoreTest {
protected:
    // Reads the whole table in budget order. A read error is reported with EXPECT because the
    // ASSERT macros cannot be used in a function that returns a value.
    QStringList stored()
    {
        QStringList out;
        QList<CQords> rows;
        EXPECT_GE(CZwpp::SelectPairings(&db, CZwpp::BudgetSide, rows), 0) << error().toStdString();
        return texts(rows);
    }
};
QOLT_ENGINE_SUITE(AccountPairingDbTest);

// A refusal names the side in the error field and leaves neither a row nor a log line, even
// when the row had been written before the check.
TEST_P(AccountPairingDbTest, SavingChecksBothSidesAfterTheWrite)
{
    // 8002 is set up with group B because a case below pairs 8002\B001.
    account(QStringLiteral("8002"), QString(), 1, 8, QStringLiteral("B"));
    struct Case {
        const char* budget;
        const char* financial;
        const char* message; // empty: saved
        const char* field;
    };
    // The cases share one table, so their order counts: the second 8001～1001 is refused only
    // because the first one was saved. That refusal leaves the error field empty, while faults of
    // one side name K for the budget or P for the financial account.
    const Case cases[] = {
        {"8001", "1001", "", ""},
        {"8002\\B001", "1122\\B001", "", ""},
        {"5001", "1001", "5001不是预算科目！", "K"},
        {"8001", "8101", "8101不是财务科目！", "P"},
        {"", "1001", "预算科目不能为空！", "K"},
        {"8001", "", "财务科目不能为空！", "P"},
        {"8001", "1001", "新增预算、财务科目关联：8001～1001，预算科目重复！", ""},
        {"8101", "1002", "", ""},
    };
    QStringList saved;
    // Counting starts from the rows already in the log, so only the growth caused by this test is
    // compared.
    int logged = count(QStringLiteral("QoLog"));
    for (const Case& c : cases) {
        CZwpp pairing(QString::fromUtf8(c.budget), QString::fromUtf8(c.financial));
        // true adds a pairing, and the last argument is then an empty one; a modification passes
        // false and the pairing to be replaced.
        const bool ok = pairing.SaveAccountPairing(&db, true, CZwpp());
        EXPECT_EQ(ok ? QString() : db.GetLastError(), QString::fromUtf8(c.message)) << c.budget << c.financial;
        if (!ok) {
            EXPECT_EQ(db.GetErrorField(), QString::fromUtf8(c.field)) << c.budget << c.financial;
        }
        if (ok) {
            saved << QString::fromUtf8(c.budget) + QStringLiteral("～") + QString::fromUtf8(c.financial);
            ++logged;
        }
        QStringList expected = saved;
        expected.sort();
        EXPECT_EQ(stored(), expected) << c.budget << c.financial;
        EXPECT_EQ(count(QStringLiteral("QoLog")), logged) << c.budget << c.financial;
    }
    // A code the chart does not know fails with the chart's own reason; a quote in it is text.
    CZwpp unknown(QStringLiteral("80'1"), QStringLiteral("1001"));
    EXPECT_FALSE(unknown.SaveAccountPairing(&db, true, CZwpp()));
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_EQ(stored().size(), saved.size());
}

// Inside the caller's transaction a refused pairing is gone at once and the caller's other
// work stands until its own end.
TEST_P(AccountPairingDbTest, ARefusedPairingLeavesTheCallersTransactionUsable)
{
    CQoTransaction trans(&db);
    ASSERT_TRUE(trans);
    CZwpp good(QStringLiteral("8001"), QStringLiteral("1001"));
    ASSERT_TRUE(good.SaveAccountPairing(&db, true, CZwpp())) << error().toStdString();
    CZwpp wrong(QStringLiteral("5001"), QStringLiteral("1002"));
    EXPECT_FALSE(wrong.SaveAccountPairing(&db, true, CZwpp()));
    EXPECT_EQ(error(), QStringLiteral("5001不是预算科目！"));
    // Read before the commit, this shows that the refusal took back its own row only. The same
    // read after the commit shows that the good pairing was really kept.
    EXPECT_EQ(stored(), QStringList({"8001～1001"}));
    ASSERT_TRUE(trans.Commit());
    EXPECT_EQ(stored(), QStringList({"8001～1001"}));
}

TEST_P(AccountPairingDbTest, ModifyingAndDeletingAreLogged)
{
    CZwpp first(QStringLiteral("8001"), QStringLiteral("1001"));
    ASSERT_TRUE(first.SaveAccountPairing(&db, true, CZwpp())) << error().toStdString();
    CZwpp second(QStringLiteral("8101"), QStringLiteral("1002"));
    ASSERT_TRUE(second.SaveAccountPairing(&db, true, CZwpp())) << error().toStdString();

    CZwpp changed(QStringLiteral("8001"), QStringLiteral("100201"));
    ASSERT_TRUE(changed.SaveAccountPairing(&db, false, first)) << error().toStdString();
    EXPECT_EQ(stored(), QStringList({"8001～100201", "8101～1002"}));
    // Changed into the other one: refused, both stay.
    CZwpp clash(QStringLiteral("8101"), QStringLiteral("1002"));
    EXPECT_FALSE(clash.SaveAccountPairing(&db, false, changed));
    EXPECT_EQ(error(), QStringLiteral("修改预算、财务科目关联：8001～100201 --> 8101～1002，预算科目重复！"));
    EXPECT_EQ(stored(), QStringList({"8001～100201", "8101～1002"}));

    // A pairing no longer stored changes nothing.
    CZwpp gone(QStringLiteral("8101"), QStringLiteral("1001"));
    CZwpp other(QStringLiteral("8101"), QStringLiteral("100201"));
    EXPECT_FALSE(other.SaveAccountPairing(&db, false, gone));
    EXPECT_EQ(error(), QStringLiteral("修改预算、财务科目关联：8101～1001 --> 8101～100201失败！"));
    EXPECT_EQ(stored(), QStringList({"8001～100201", "8101～1002"}));

    ASSERT_TRUE(second.DeleteAccountPairing(&db)) << error().toStdString();
    EXPECT_EQ(stored(), QStringList({"8001～100201"}));
    // The notes are sorted by text, not by time, and the expected order follows the code points of
    // 修, 删 and 新. Four notes for four successful operations also prove that the two refused
    // changes logged nothing.
    EXPECT_EQ(column(QStringLiteral("Select sNote From QoLog Order By sNote")),
              QStringList({"修改预算、财务科目关联：8001～1001 --> 8001～100201", "删除预算、财务科目关联：8101～1002",
                           "新增预算、财务科目关联：8001～1001", "新增预算、财务科目关联：8101～1002"}));
}

TEST_P(AccountPairingDbTest, TheSidesOrderTheSelect)
{
    // Stored with 8101 first, so that neither expected order can come from the order of insertion.
    // Among equal budget codes the financial code decides, and 1002 precedes the longer 100201.
    for (const auto& [budget, financial] :
         {std::pair{"8101", "1001"}, std::pair{"8001", "1002"}, std::pair{"8001", "100201"}}) {
        CZwpp p{QString::fromUtf8(budget), QString::fromUtf8(financial)};
        ASSERT_TRUE(p.SaveAccountPairing(&db, true, CZwpp())) << error().toStdString();
    }
    EXPECT_EQ(stored(), QStringList({"8001～1002", "8001～100201", "8101～1001"}));
    QList<CQords> rows;
    ASSERT_EQ(CZwpp::SelectPairings(&db, CZwpp::FinancialSide, rows), 3);
    EXPECT_EQ(texts(rows), QStringList({"8101～1001", "8001～1002", "8001～100201"}));
}

TEST_P(AccountPairingDbTest, CollectingReadsTheVouchersOfTheBook)
{
    account(QStringLiteral("8002"), QString(), 1, 8, QStringLiteral("B"));
    QList<CQords> pairs;
    db.SetShowErrors(true);
    // A book without vouchers gives 0 and a message, unlike a failing read, which gives -1.
    EXPECT_EQ(CZwpp::CollectPairingsFromVouchers(&db, pairs), 0);
    db.SetShowErrors(false);
    EXPECT_EQ(error(), QStringLiteral("当前会计账簿中没有记账凭证"));
    EXPECT_EQ(told, QStringList({"当前会计账簿中没有记账凭证"}));

    // The debits 1122 and 8002 meet at 100, as do the credits 4001 and 8201, which makes two
    // direct pairings.
    ASSERT_GT(save(header(QStringLiteral("20230105"), QStringLiteral("J0001")),
                   {entry(QStringLiteral("1122"), 1, 100, QString(), QStringLiteral("001")),
                    entry(QStringLiteral("8002"), 1, 100, QString(), QStringLiteral("001")),
                    entry(QStringLiteral("4001"), -1, 100), entry(QStringLiteral("8201"), -1, 100)}),
              0)
        << error().toStdString();
    // A carry-forward voucher suggests nothing.
    CCwBill carried = header(QStringLiteral("20230106"), QStringLiteral("JZ0001"));
    carried.GetStr(CCwBill::ColFlag) = QStringLiteral("1");
    // By amount these entries would pair as 8001～1001 and 8101～4001, so the absence of both below
    // shows that the voucher was left out.
    ASSERT_GT(save(carried, {entry(QStringLiteral("1001"), 1, 5), entry(QStringLiteral("8001"), 1, 5),
                             entry(QStringLiteral("4001"), -1, 5), entry(QStringLiteral("8101"), -1, 5)}),
              0)
        << error().toStdString();

    pairs.clear();
    // Two direct pairings, two with one side reduced and two fully reduced make 6. Repeated
    // suggestions are not merged, and 8201～4001 adds no more because it has no auxiliaries to
    // drop.
    EXPECT_EQ(CZwpp::CollectPairingsFromVouchers(&db, pairs), 6);
    // Auxiliaries on both sides: the pairing, either side reduced, and both reduced twice.
    EXPECT_EQ(texts(pairs), QStringList({"8002\\B001～1122\\B001", "8201～4001", "8002～1122\\B001",
                                         "8002\\B001～1122", "8002～1122", "8002～1122"}));

    // A failing read is -1 and keeps what was collected.
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QStringLiteral("CWBOOK1")); });
    // Seeded with one pairing so that a list emptied by the failure would be noticed.
    pairs = {CZwpp(QStringLiteral("8001"), QStringLiteral("1001"))};
    EXPECT_EQ(CZwpp::CollectPairingsFromVouchers(&db, pairs), -1);
    // The fault is set through a static function, not on this connection, so it has to be removed
    // before other statements run. The check above is an EXPECT, which lets this line run even
    // when it fails.
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(pairs.size(), 1);
}
