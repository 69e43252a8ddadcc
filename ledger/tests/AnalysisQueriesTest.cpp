#include "VoucherCoreFixture.h"

#include "foundation/util/DateText.h"
#include "ledger/LedgerQueries.h"

#include <QDate>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

class AnalysisQueriesTest : public VoucherCoreTest {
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

// An opening held against a group unit (the internal part the consolidation adjusts) is no
// balance of the unit's own: the walks leave it out as the books and balance tables do.
TEST_P(AnalysisQueriesTest, WalksLeaveOutTheOpeningsHeldAgainstAGroupUnit)
{
    CCwBill own = line(QString(), QStringLiteral("202301"), QString(), QStringLiteral("1001"), 1, 10000, 0, QStringLiteral("0"));
    own.GetStr(CCwBill::ColDate) = QStringLiteral("20230101");
    insert(own);
    CCwBill internal = own;
    internal.GetDouble(CCwBill::ColAmount) = 4000;
    internal.GetStr(CCwBill::ColRelatedUnit) = QStringLiteral("01");
    insert(internal);
    // 30 days of 10000.
    EXPECT_DOUBLE_EQ(interest(QStringLiteral("1001"), QStringLiteral("20230310"), QStringLiteral("20230409")).product[0],
                     30 * 10000);
    CQoPeriodAmounts set;
    CCwBill().ComputeInterestRows(&db, 1, QString(), QString(), QString(), QStringLiteral("20230310"),
                                  QStringLiteral("20230409"), false, true, false, 0.5, 0.2, set);
    EXPECT_EQ(rows(set), "1001/0/0: 150.00 150.00 0.00 0.00 0.00 0.00 0.00");
    CQoPeriodAmounts turnover;
    CCwBill().ComputeTurnoverRows(&db, 1, QString(), QString(), QString(), QStringLiteral("20230310"),
                                  QStringLiteral("20230409"), true, QString(), QString(), turnover);
    EXPECT_EQ(rows(turnover), "1001/0/0: 10000.00 0.00 0.00 0.00 0.00 0.00 0.00");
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

// A combination is shown by the turnover and the ageing when one of its lines moves an amount,
// even where the movements cancel on one day, and by none of the walks when its lines are all
// zero; the interest shows only the combinations that earn products.
TEST_P(AnalysisQueriesTest, WalksShowTheCombinationsThatMoved)
{
    row(QStringLiteral("20230301"), QStringLiteral("1001"), 1, 0);
    row(QStringLiteral("20230312"), QStringLiteral("1001"), -1, 0);
    // A line reversed in red on its own day.
    row(QStringLiteral("20230315"), QStringLiteral("1002"), 1, 500);
    row(QStringLiteral("20230315"), QStringLiteral("1002"), 1, -500);
    row(QStringLiteral("20230301"), QStringLiteral("1003"), 1, 1000);
    const QString start = QStringLiteral("20230310");
    const QString end = QStringLiteral("20230409");
    struct Case {
        const char* walk;
        std::function<void(CQoPeriodAmounts&)> run;
        const char* expected;
    };
    CCwBill work;
    const QList<Case> cases{
        {"interest", [&](CQoPeriodAmounts& set) {
             work.ComputeInterestRows(&db, 1, QString(), QString(), QString(), start, end, false, true, false, 0.5, 0.2, set);
         }, "1003/0/0: 15.00 15.00 0.00 0.00 0.00 0.00 0.00"},
        {"turnover", [&](CQoPeriodAmounts& set) {
             work.ComputeTurnoverRows(&db, 1, QString(), QString(), QString(), start, end, true, QString(), QString(), set);
         }, "1002/0/0: 0.00 0.00 0.00 0.00 0.00 0.00 0.00; 1003/0/0: 1000.00 0.00 0.00 0.00 0.00 0.00 0.00"},
        {"ageing", [&](CQoPeriodAmounts& set) {
             work.ComputeAgeingRows(&db, 1, QString(), QString(), QString(), end, true, QString(), QString(), set);
         }, "1002/1/0: 0.00 0.00 0.00 0.00 0.00 0.00 0.00; 1002/0/0: 0.00 0.00 0.00 0.00 0.00 0.00 0.00; "
            "1003/1/0: 0.00 1000.00 0.00 0.00 0.00 0.00 0.00; 1003/0/0: 1000.00 39000.00 0.00 0.00 0.00 0.00 0.00"},
    };
    for (const Case& c : cases) {
        CQoPeriodAmounts set;
        c.run(set);
        EXPECT_EQ(rows(set), c.expected) << c.walk;
    }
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

// A row of the walks' fixture and the figures the three tables must show for it, worked out
// here day by day and row by row, apart from the tables' own reading.
struct WalkFixtureRow {
    const char* date;
    const char* account;
    const char* item; // K0
    int f;
    double amount;
    bool opening;
    bool reviewed;
};

class WalkFigures {
public:
    WalkFigures(const QList<WalkFixtureRow>& rows, bool includeUnreviewed, const QString& end)
    {
        for (const WalkFixtureRow& r : rows) {
            if ((!r.reviewed && !includeUnreviewed) || QString::fromLatin1(r.date) >= end)
                continue;
            m_rows[qMakePair(QString::fromLatin1(r.item), QString::fromLatin1(r.account))] << r;
        }
    }
    // "item account kind: amounts" of every combination that holds an amount above 0.001,
    // in the order of the combinations.
    QStringList Interest(const QString& start, const QString& end, double debitRate, double creditRate) const
    {
        QStringList out;
        for (auto c = m_rows.cbegin(); c != m_rows.cend(); ++c) {
            if (!moved(c.value()))
                continue;
            const Products p = products(c.value(), start, end);
            if (std::fabs(p.debit) <= 1e-6 && std::fabs(p.credit) <= 1e-6)
                continue;
            const double i0 = debitRate * p.debit / 1000, i1 = p.credit * creditRate / 1000;
            out << line(c.key(), 0, {i0 - i1, i0, i1}) << line(c.key(), 1, {p.debit - p.credit, p.debit, p.credit});
        }
        return out;
    }
    QStringList Turnover(const QString& start, const QString& end) const
    {
        QStringList out;
        const int days = int(date(start).daysTo(date(end)));
        for (auto c = m_rows.cbegin(); c != m_rows.cend(); ++c) {
            if (!moved(c.value()))
                continue;
            const Products p = products(c.value(), start, end);
            const double net = p.debit - p.credit;
            out << line(c.key(), 0, {days ? net / days : 0, 0, net > -1e-7 ? p.creditMovement : p.debitMovement});
        }
        return out;
    }
    QStringList Ageing(const QString& asOf) const
    {
        QStringList out;
        for (auto c = m_rows.cbegin(); c != m_rows.cend(); ++c) {
            if (!moved(c.value()))
                continue;
            // Newest first; the openings last.
            QList<WalkFixtureRow> rows = c.value();
            std::stable_sort(rows.begin(), rows.end(), [](const WalkFixtureRow& a, const WalkFixtureRow& b) {
                if (a.opening != b.opening)
                    return b.opening;
                return qstrcmp(a.date, b.date) > 0;
            });
            double balance = 0;
            for (const WalkFixtureRow& r : rows)
                balance += r.f * r.amount;
            const int side = balance > 1e-7 ? 1 : balance < -1e-7 ? -1 : 0;
            QList<double> buckets(7, 0.0);
            double aged = 0, amountDays = 0, left = std::fabs(balance);
            for (const WalkFixtureRow& r : rows) {
                if (side == 0 || left < 0.001)
                    break;
                if (r.f * r.amount * side < 0)
                    continue;
                const double taken = std::min(std::fabs(r.amount), left);
                int months = 0, monthDays = 0, partDays = 0;
                DateTextDiff(QString::fromLatin1(r.date), asOf, partDays, false, months, monthDays);
                const int age = months * 100 + partDays;
                const int limits[] = {100, 300, 600, 1200, 2400, 3600};
                const int bucket = int(std::upper_bound(std::begin(limits), std::end(limits), age) - std::begin(limits));
                buckets[bucket] += taken;
                aged += taken;
                amountDays += taken * date(QString::fromLatin1(r.date)).daysTo(date(asOf));
                left -= taken;
            }
            out << line(c.key(), 1, buckets) << line(c.key(), 0, {aged * side, amountDays});
        }
        return out;
    }

private:
    struct Products {
        double debit = 0, credit = 0, debitMovement = 0, creditMovement = 0;
    };
    static QDate date(const QString& text) { return QDate::fromString(text, QStringLiteral("yyyyMMdd")); }
    static bool moved(const QList<WalkFixtureRow>& rows)
    {
        return std::any_of(rows.begin(), rows.end(), [](const WalkFixtureRow& r) { return std::fabs(r.amount) > 0.001; });
    }
    // Every day of the period earns the balance at its end; what stands before the start
    // (the openings too) is its balance brought forward.
    static Products products(const QList<WalkFixtureRow>& rows, const QString& start, const QString& end)
    {
        Products p;
        double balance = 0;
        for (const WalkFixtureRow& r : rows) {
            if (r.opening || QString::fromLatin1(r.date) < start)
                balance += r.f * r.amount;
            else if (r.f > 0)
                p.debitMovement += r.amount;
            else
                p.creditMovement += r.amount;
        }
        for (QDate d = date(start); d < date(end); d = d.addDays(1)) {
            for (const WalkFixtureRow& r : rows)
                if (!r.opening && date(QString::fromLatin1(r.date)) == d)
                    balance += r.f * r.amount;
            (balance > -1e-7 ? p.debit : p.credit) += std::fabs(balance);
        }
        return p;
    }
    static QString line(const QPair<QString, QString>& key, int kind, const QList<double>& amounts)
    {
        QStringList numbers;
        for (int c = 0; c < 7; ++c)
            numbers << QString::number(c < amounts.size() ? amounts.at(c) : 0.0, 'f', 2);
        return QStringLiteral("%1 %2 %3: %4").arg(key.first, key.second).arg(kind).arg(numbers.join(u' '));
    }

    QMap<QPair<QString, QString>, QList<WalkFixtureRow>> m_rows; // by item, then account
};

// The rows of a table as WalkFigures writes them.
QStringList walkLines(const CQoPeriodAmounts& set)
{
    QStringList out;
    for (int i = 0; i < set.Count(); ++i) {
        QStringList numbers;
        for (int c = 0; c < 7; ++c)
            numbers << QString::number(set.numbers[c].at(i), 'f', 2);
        out << QStringLiteral("%1 %2 %3: %4").arg(set.texts[0].at(i), set.texts[15].at(i), set.texts[18].at(i),
                                                  numbers.join(u' '));
    }
    return out;
}

TEST_P(AnalysisQueriesTest, WalksAgreeWithADayByDayReckoning)
{
    // The tables sum what the engine hands over by day; the reckoning here walks every day and
    // every row. Each combination is one of the cases: a balance brought forward by openings
    // and rows before the start that turns to the credit side on the first day and back, with
    // rows on the first and the last day and after the end; a balance standing from before the
    // period with an opening dated inside it; a balance that falls to nothing on a day with
    // rows of both directions and a red-ink credit row; an item of the same account; a
    // receivable aged against rows of one day and an opening; a combination of one row too
    // small to count; unreviewed rows; a balance that turns back to the debit side on a day
    // with rows of both directions; a combination of an opening alone; a receivable whose
    // balance runs out inside a day of a debit row and a red-ink credit row.
    const QList<WalkFixtureRow> fixture{
        {"20230101", "1001", "01", 1, 10000, true, true},
        {"20230305", "1001", "01", 1, 500, false, true},
        {"20230310", "1001", "01", -1, 12000, false, true},
        {"20230320", "1001", "01", 1, 3000, false, true},
        {"20230320", "1001", "01", 1, 250, false, false},
        {"20230320", "1001", "01", -1, 1000, false, true},
        {"20230408", "1001", "01", 1, 700, false, true},
        {"20230409", "1001", "01", 1, 999, false, true},
        {"20230301", "1001", "02", 1, 800, false, true},
        {"20230315", "1001", "02", 1, 200, true, true},
        {"20230201", "2001", "", -1, 5000, false, true},
        {"20230325", "2001", "", 1, 5000, false, true},
        {"20230325", "2001", "", 1, 100, false, true},
        {"20230401", "2001", "", -1, -50, false, true},
        {"20230402", "2001", "", -1, 80, false, false},
        {"20220101", "1122", "01", 1, 25, true, true},
        {"20221229", "1122", "01", 1, 70, false, true},
        {"20230301", "1122", "01", -1, 30, false, true},
        {"20230312", "1122", "01", 1, 60, false, true},
        {"20230312", "1122", "01", 1, 40, false, true},
        {"20230312", "1122", "03", 1, 0.0001, false, true},
        {"20230101", "1002", "01", -1, 300, true, true},
        {"20230305", "1122", "02", 1, 100, false, true},
        {"20230320", "1122", "02", 1, 30, false, true},
        {"20230320", "1122", "02", -1, -20, false, true},
        {"20230325", "1122", "02", -1, 110, false, true},
    };
    for (const WalkFixtureRow& r : fixture) {
        CCwBill row = line(QString(), QString::fromLatin1(r.date).left(6), QStringLiteral("J0001"),
                           QString::fromLatin1(r.account), r.f, r.amount, 0, r.opening ? QStringLiteral("0") : QStringLiteral("1"));
        row.GetStr(CCwBill::ColDate) = QString::fromLatin1(r.date);
        row.GetStr(CCwBill::ColAux0) = QString::fromLatin1(r.item);
        row.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        row.GetStr(CCwBill::ColReviewer) = r.reviewed ? QStringLiteral("001") : QString();
        insert(row);
    }
    const QString start = QStringLiteral("20230310"), end = QStringLiteral("20230409");
    for (const bool unreviewed : {false, true}) {
        SCOPED_TRACE(unreviewed ? "with unreviewed rows" : "reviewed rows only");
        const WalkFigures figures(fixture, unreviewed, end);
        CQoPeriodAmounts interest, turnover, ageing;
        CCwBill work;
        ASSERT_GE(work.ComputeInterestRows(&db, 1, QString(), QString(), QString(), start, end, false, unreviewed, true,
                                           0.5, 0.2, interest),
                  0);
        EXPECT_EQ(walkLines(interest), figures.Interest(start, end, 0.5, 0.2));
        ASSERT_GE(work.ComputeTurnoverRows(&db, 1, QString(), QString(), QString(), start, end, unreviewed, QString(),
                                           QString(), turnover),
                  0);
        EXPECT_EQ(walkLines(turnover), figures.Turnover(start, end));
        ASSERT_GE(work.ComputeAgeingRows(&db, 1, QString(), QString(), QString(), end, unreviewed, QString(), QString(),
                                         ageing),
                  0);
        EXPECT_EQ(walkLines(ageing), figures.Ageing(end));
    }
}

TEST_P(AnalysisQueriesTest, WalksKeepEveryAuxiliaryCodeWhetherTheChartCarriesItOrNot)
{
    // The chart carries group 1 (B) alone; rows may still hold codes of other groups, which
    // make combinations of their own. Trailing spaces are no part of a code, so a code with
    // them and one of spaces alone go with the code and with no code.
    struct Codes {
        const char* k0;
        const char* k1;
        const char* k3;
        const char* k5;
        double amount;
    };
    const QList<Codes> rows{
        {"", "B1", "", "", 10},      {"", "B1", "X", "", 20}, {"", "B1", "X  ", "", 5}, {"", "", "", " ", 7},
        {"", "", "", "", 3},         {"D1", "", "X", "Y", 40}, {"D1", "", "", "Y", 50},
    };
    for (const Codes& c : rows) {
        CCwBill r = line(QString(), QStringLiteral("202303"), QStringLiteral("J0001"), QStringLiteral("1122"), 1, c.amount);
        r.GetStr(CCwBill::ColDate) = QStringLiteral("20230301");
        r.GetStr(CCwBill::ColAux0) = QString::fromLatin1(c.k0);
        r.GetStr(CCwBill::ColAux0 + 1) = QString::fromLatin1(c.k1);
        r.GetStr(CCwBill::ColAux0 + 3) = QString::fromLatin1(c.k3);
        r.GetStr(CCwBill::ColAux0 + 5) = QString::fromLatin1(c.k5);
        insert(r);
    }
    CQoPeriodAmounts set;
    ASSERT_GE(CCwBill().ComputeTurnoverRows(&db, 1, QString(), QString(), QString(), QStringLiteral("20230310"),
                                            QStringLiteral("20230409"), true, QString(), QString(), set),
              0);
    QStringList lines;
    for (int i = 0; i < set.Count(); ++i) {
        QStringList texts;
        for (int c = 0; c < 17; ++c)
            texts << set.texts[c].at(i);
        lines << texts.join(u'|') + QStringLiteral(": ") + QString::number(set.numbers[0].at(i), 'f', 2);
    }
    // The average balance of the period is the balance, standing all through it.
    const QStringList expected{
        QStringLiteral("|||||||||||||||1122|: 10.00"),
        QStringLiteral("|B1||||||||||||||1122|: 10.00"),
        QStringLiteral("|B1||X||||||||||||1122|: 25.00"),
        QStringLiteral("D1|||||Y||||||||||1122|: 50.00"),
        QStringLiteral("D1|||X||Y||||||||||1122|: 40.00"),
    };
    EXPECT_EQ(lines, expected);
}

QOLT_ENGINE_SUITE(AnalysisQueriesTest);
