#include "AccountChecksCoreFixture.h"

#include "books/accountchecks/AccountTableSaves.h"
#include "foundation/util/tests/PrintQString.h"

namespace {

// "budget～financial" of each pairing.
QStringList pairingTexts(const QList<CZwpp>& pairings)
{
    QStringList out;
    for (const CZwpp& p : pairings)
        out << p.GetSideText(CZwpp::BudgetSide) + QStringLiteral("～") + p.GetSideText(CZwpp::FinancialSide);
    return out;
}

} // namespace

// A pasted line of two fields gives a pairing of their trimmed texts, any other an empty one.
TEST(AccountTableSaves, PairingsFromLines)
{
    EXPECT_EQ(pairingTexts(PairingsFromLines({QStringLiteral("8001\t1001"), QStringLiteral(" 8101 \t 1002\\B001 "),
                                              QStringLiteral("8001"), QStringLiteral("8001\t1001\textra"),
                                              QString()})),
              (QStringList{"8001～1001", "8101～1002\\B001", "～", "～", "～"}));
}

// The pairing table and the combination rules written many rows at once, each row in a
// transaction of its own (CashFlowCoreFixture.h's chart; 1122 and 1123 carry staff of group B).
class AccountTableSavesTest : public AccountChecksCoreTest {
protected:
    QStringList storedPairings()
    {
        QList<CQords> rows;
        EXPECT_GE(CZwpp::SelectPairings(&db, CZwpp::BudgetSide, rows), 0) << error().toStdString();
        QList<CZwpp> pairings;
        for (const CQords& row : rows)
            pairings << CZwpp(row);
        return pairingTexts(pairings);
    }
    // Fails the statement of the table whose kind ("insert", "delete") comes as the nth.
    void failNth(const char* kind, const QString& table, int nth)
    {
        statements = 0;
        CQodbs::SetStatementFault([this, kind, table, nth](const QString& sql) {
            return sql.trimmed().startsWith(QLatin1String(kind), Qt::CaseInsensitive)
                && sql.contains(table, Qt::CaseInsensitive) && ++statements == nth;
        });
    }
    int statements = 0;
};

// A refused pairing (a duplicate, an empty one of a line of another shape, a budget side that is
// no budget account, a code longer than its column) and one whose write fails are each their own
// failure; the others are saved and logged, the saved ones told as written.
TEST_P(AccountTableSavesTest, PairingsAreSavedEachOnItsOwn)
{
    QList<CZwpp> pairings = PairingsFromLines({QStringLiteral("8101\t1002"), QStringLiteral("8001\t1001"),
                                               QStringLiteral("8001\t1001"), QStringLiteral("8001"),
                                               QStringLiteral("5001\t1002"),
                                               QString(200, u'8') + QStringLiteral("\t1001"),
                                               QStringLiteral("8201\t4001")});
    const int logged = count(QStringLiteral("QoLog"));
    // The write of the first pairing, 8101～1002, fails.
    failNth("insert", QStringLiteral("Zwpp"), 1);
    QList<CZwpp> saved;
    int failed = 0;
    const bool ran = SaveAccountPairingsEach(&db, pairings, &saved, &failed);
    CQodbs::SetStatementFault(nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(pairingTexts(saved), (QStringList{"8001～1001", "8201～4001"}));
    EXPECT_EQ(failed, 5);
    EXPECT_EQ(storedPairings(), (QStringList{"8001～1001", "8201～4001"}));
    EXPECT_EQ(count(QStringLiteral("QoLog")), logged + 2);
    EXPECT_FALSE(db.IsInTransaction());

    // Deleting them all with the second delete failing leaves that pairing alone.
    QList<CZwpp> all = saved;
    failNth("delete", QStringLiteral("Zwpp"), 2);
    failed = 0;
    DeleteAccountPairingsEach(&db, all, &failed);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(storedPairings(), QStringList{"8201～4001"});
    EXPECT_EQ(count(QStringLiteral("QoLog")), logged + 3);
}

// A pasted rule line of another shape, a value too long for its column, a rule already there and
// a write that fails are each their own failure; the other lines are saved, then deleted each on
// its own.
TEST_P(AccountTableSavesTest, RuleLinesAreSavedEachOnTheirOwn)
{
    const QString first = RuleOf(QStringLiteral("1122×B001")).ToText(u'\t');
    const QString second = RuleOf(QStringLiteral("1123×B002")).ToText(u'\t');
    const QString third = RuleOf(QStringLiteral("非1122×B002")).ToText(u'\t');
    QString tooLong = first;
    tooLong.replace(QStringLiteral("1122"), QString(200, u'1'));
    // The write of the first line, 非1122×B002, fails.
    failNth("insert", QStringLiteral("ZwPrjRuler"), 1);
    QList<CZwPrjRuler> saved;
    int failed = 0;
    const bool ran = SaveAccountRulesFromLines(
        &db, {third, first, first + QStringLiteral("\textra"), tooLong, first, second}, &saved, &failed);
    CQodbs::SetStatementFault(nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(failed, 4);
    QStringList savedTexts;
    for (const CZwPrjRuler& rule : saved)
        savedTexts << rule.GetRuleText();
    EXPECT_EQ(savedTexts, (QStringList{"1122×B001", "1123×B002"}));
    EXPECT_EQ(storedRules(), savedTexts);
    EXPECT_FALSE(db.IsInTransaction());

    failNth("delete", QStringLiteral("ZwPrjRuler"), 1);
    failed = 0;
    DeleteAccountRulesEach(&db, saved, &failed);
    CQodbs::SetStatementFault(nullptr);
    // The first delete fails: that rule stays.
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(storedRules(), QStringList{"1122×B001"});
}

QOLT_ENGINE_SUITE(AccountTableSavesTest);
