#include "VoucherFixture.h"

#include "ledger/LedgerQueries.h"

#include <gtest/gtest.h>

class AnalysisQueriesTest : public VoucherTest {
protected:
    void row(const QString& date, const QString& account, int f, double amount)
    {
        CCwBill r = line(QString(), date.left(6), QStringLiteral("J0001"), account, f, amount);
        r.GetStr(CCwBill::ColDate) = date;
        insert(r);
    }
    // "account: amounts" of each row of the set, with its kind mark.
    static std::string rows(const CQoPeriodAmounts& set)
    {
        QStringList out;
        for (int i = 0; i < set.Count(); ++i) {
            QStringList amounts;
            for (int c = 0; c < 7; ++c)
                amounts << QString::number(set.numbers[c].at(i), 'f', 2);
            out << QStringLiteral("%1/%2/%3: %4").arg(set.texts[15].at(i), set.texts[18].at(i), set.texts[19].at(i),
                                                         amounts.join(u' '));
        }
        return out.join(QStringLiteral("; ")).toStdString();
    }
    CQoInterestAmounts interest(const QString& account, const QString& start, const QString& end)
    {
        CCwBill key;
        key.GetStr(CCwBill::ColAccount) = account;
        CQoInterestAmounts a;
        key.ComputeInterestProducts(&db, 1, start, end, false, true, 0.5, 0.2, a);
        return a;
    }
};

TEST_P(AnalysisQueriesTest, InterestOnSteadyBalancesAndOnMovements)
{
    // Both balances stand from before the period: they count in the balance, not in the movements.
    row(QStringLiteral("20230301"), QStringLiteral("1001"), 1, 10000);
    row(QStringLiteral("20230301"), QStringLiteral("2001"), -1, 10000);
    CQoPeriodAmounts set;
    CCwBill work;
    EXPECT_EQ(work.ComputeInterestRows(&db, 1, QString(), QString(), QString(), QStringLiteral("20230310"),
                                       QStringLiteral("20230409"), false, true, true, 0.5, 0.2, set),
              4);
    EXPECT_EQ(rows(set), "1001/0/0: 150.00 150.00 0.00 0.00 0.00 0.00 0.00; 1001/1/0: 300000.00 300000.00 0.00 0.00 0.00 0.00 0.00; 2001/0/0: -60.00 0.00 60.00 0.00 0.00 0.00 0.00; 2001/1/0: -300000.00 0.00 300000.00 0.00 0.00 0.00 0.00");

    row(QStringLiteral("20230325"), QStringLiteral("1001"), 1, 2000);
    const CQoInterestAmounts a = interest(QStringLiteral("1001"), QStringLiteral("20230310"), QStringLiteral("20230409"));
    EXPECT_DOUBLE_EQ(a.product[0], 15 * 10000 + 15 * 12000);
    EXPECT_DOUBLE_EQ(a.movement[0], 2000);
    EXPECT_DOUBLE_EQ(a.movement[1], 0);

    // Excluded accounts and keys without products give no row.
    CQoPeriodAmounts none;
    EXPECT_EQ(work.ComputeInterestRows(&db, 1, QString(), QStringLiteral("1001"), QStringLiteral("1001"),
                                       QStringLiteral("20230310"), QStringLiteral("20230409"), false, true, false, 0.5,
                                       0.2, none),
              0);
    EXPECT_EQ(work.ComputeInterestRows(&db, 1, QString(), QString(), QString(), QStringLiteral("20230301"),
                                       QStringLiteral("20230301"), false, true, false, 0.5, 0.2, none),
              0);
}

TEST_P(AnalysisQueriesTest, TurnoverAverageAndBounds)
{
    row(QStringLiteral("20230301"), QStringLiteral("1001"), 1, 10000);
    row(QStringLiteral("20230325"), QStringLiteral("1001"), -1, 3000);
    row(QStringLiteral("20230301"), QStringLiteral("2001"), -1, 10000);
    struct Case {
        const char* lowest;
        const char* highest;
        const char* expected;
    };
    // 1001: average (15×10000 + 15×7000)/30 = 8500, turned over by 3000 in 85 days; 2001 has a
    // credit average and never passes a bound.
    const QList<Case> cases{
        {"", "", "1001/0/0: 8500.00 0.00 3000.00 0.00 0.00 0.00 0.00; 2001/0/0: -10000.00 0.00 0.00 0.00 0.00 0.00 0.00"},
        {"80", "", "1001/0/0: 8500.00 0.00 3000.00 0.00 0.00 0.00 0.00"},
        {"90", "", ""},
        {"", "85", "1001/0/0: 8500.00 0.00 3000.00 0.00 0.00 0.00 0.00"},
        {"", "84", ""},
    };
    for (const Case& c : cases) {
        CQoPeriodAmounts set;
        CCwBill().ComputeTurnoverRows(&db, 1, QString(), QString(), QString(), QStringLiteral("20230310"),
                                      QStringLiteral("20230409"), true, QString::fromLatin1(c.lowest),
                                      QString::fromLatin1(c.highest), set);
        EXPECT_EQ(rows(set), c.expected) << c.lowest << "-" << c.highest;
    }
    // A period without days gives a zero average, not a division by zero.
    CQoPeriodAmounts set;
    CCwBill().ComputeTurnoverRows(&db, 1, QString(), QStringLiteral("1001"), QString(), QStringLiteral("20230409"),
                                  QStringLiteral("20230409"), true, QString(), QString(), set);
    EXPECT_EQ(rows(set), "1001/0/0: 0.00 0.00 0.00 0.00 0.00 0.00 0.00");
}

TEST_P(AnalysisQueriesTest, AgeingWalksBackFromTheNewestRow)
{
    row(QStringLiteral("20221229"), QStringLiteral("1122"), 1, 70); // 5 months 3 days old
    row(QStringLiteral("20230301"), QStringLiteral("1122"), -1, 30);
    row(QStringLiteral("20230512"), QStringLiteral("1122"), 1, 60); // 20 days old
    struct Case {
        const char* lowest;
        const char* expected;
    };
    const QList<Case> cases{
        {"", "1122/1/0: 60.00 0.00 40.00 0.00 0.00 0.00 0.00; 1122/0/0: 100.00 7360.00 0.00 0.00 0.00 0.00 0.00"},
        // Younger rows than the bound still use up the balance.
        {"30", "1122/1/0: 0.00 0.00 40.00 0.00 0.00 0.00 0.00; 1122/0/0: 40.00 6160.00 0.00 0.00 0.00 0.00 0.00"},
    };
    for (const Case& c : cases) {
        CQoPeriodAmounts set;
        CCwBill().ComputeAgeingRows(&db, 1, QString(), QStringLiteral("1122"), QString(), QStringLiteral("20230601"),
                                    true, QString::fromLatin1(c.lowest), QString(), set);
        EXPECT_EQ(rows(set), c.expected) << c.lowest;
    }
    // A credit balance is aged on the credit rows and keeps its sign.
    row(QStringLiteral("20230515"), QStringLiteral("1122"), -1, 150);
    CCwBill key;
    key.GetStr(CCwBill::ColAccount) = QStringLiteral("1122");
    CQoAgeingAmounts a;
    key.ComputeAgeing(&db, 1, QStringLiteral("20230601"), true, QString(), QString(), a);
    EXPECT_DOUBLE_EQ(a.aged, -50);
    EXPECT_DOUBLE_EQ(a.buckets[0], 50);
}

QOLT_ENGINE_SUITE(AnalysisQueriesTest);
