/*
 * Checks the amount queries behind the analysis reports against small sets of ledger rows with
 * known totals. Each test inserts book rows, has query() plan the record codes and gather the
 * amounts for March 2023, then compares balanceOf() or the row count with sums worked out by hand.
 * The tests cover which rows count, rounding and account patterns, and where the figures of an
 * earlier year come from. The year row written by years() must be in place before a query is run.
 */
#include "books/analysis/AnalysisRows.h"
#include "ledger/tests/VoucherFixture.h"
#include "shell/SysTab.h"
#include "tests/support/PgTestServer.h"

#include <gtest/gtest.h>

namespace {

class AnalysisAmountsTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it has to
        // be tested here before the database is touched.
        if (HasFatalFailure() || IsSkipped())
            return;
        years(&db, 2023, 2023);
    }
    // The data file's year and first year.
    void years(CQodbs* on, int year, int first)
    {
        // Clears the table first, so that a second call replaces the year range instead of adding
        // another row.
        ASSERT_TRUE(on->Execute(QStringLiteral("Delete From ") + CSysTab().GetTableName(0)));
        CSysTab st;
        st.GetValue(CSysTab::ColName).SetFromText(QStringLiteral("测试"));
        st.GetValue(CSysTab::ColMaster).SetFromText(QStringLiteral("甲"));
        st.GetValue(CSysTab::ColManager).SetFromText(QStringLiteral("乙"));
        st.GetValue(CSysTab::ColCode).SetFromText(QStringLiteral("001"));
        st.GetValue(CSysTab::ColYear).SetFromText(QString::number(year));
        st.GetValue(CSysTab::ColFirstYear).SetFromText(QString::number(first));
        ASSERT_EQ(CQordsSql::Insert(st, on, 0), 1) << on->GetLastError().toStdString();
    }
    // Builds a row without inserting it. The sign f sets the direction: f = -1 with amount 20
    // counts as -20 in the balance. With ye "0" the row is an opening row, with the default "1" a
    // movement.
    CCwBill bookRow(const QString& date, const QString& account, int f, double amount, bool reviewed = true,
                    const QString& ye = QStringLiteral("1"), const QString& flag = QStringLiteral("0"),
                    const QString& counterpart = QString())
    {
        // The period is the first six digits of the date, so "20230310" gives "202303".
        CCwBill r = line(QString(), date.left(6), QStringLiteral("J0001"), account, f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColReviewer) = reviewed ? QStringLiteral("001") : QString();
        r.GetStr(CCwBill::ColFlag) = flag;
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        r.GetStr(CCwBill::ColRelatedUnit) = counterpart;
        return r;
    }
    // The analysis reports' filter: opening rows with a counterpart stay out.
    static CQoSummaryFilter analysisFilter()
    {
        CQoSummaryFilter f;
        f.options.openingForm = 1;
        return f;
    }
    CQoPeriodAmounts query(const QStringList& records, const CQoSummaryFilter& f, int moneyType = 0,
                           const std::function<QString(int)>& yearFile = {})
    {
        CCkQueryPlan plan;
        PlanQueries(records, plan);
        plan.used[kQoKeyAccount] = 1;
        CQoPeriodAmounts out;
        // Every code of the plan adds to the same result, so one call can return the amounts of
        // several years side by side.
        for (int code : plan.codes)
            QueryAmountsOfCode(&db, code, plan, f, QStringLiteral("202303"), QStringLiteral("202303"), moneyType,
                               yearFile, out);
        return out;
    }
    static double balanceOf(const CQoPeriodAmounts& a, const QString& account, const QString& year = "A")
    {
        double sum = 0;
        // Text 20 holds the year letter, "A" for the data file's year and "B" for the year before.
        // An account without matching rows gives 0.
        for (int j = 0; j < a.Count(); ++j)
            if (a.texts[15].at(j) == account && a.texts[18].at(j) == u"0" && a.texts[20].at(j) == year)
                sum += a.numbers[0].at(j);
        return sum;
    }
};

} // namespace

TEST_P(AnalysisAmountsTest, OpeningUnreviewedFlagsAndCounterparts)
{
    insert(bookRow("20230101", "1001", 1, 500, true, "0"));
    insert(bookRow("20230310", "1001", 1, 100));
    insert(bookRow("20230311", "1001", 1, 7, false));
    insert(bookRow("20230101", "1001", 1, 1000, true, "0", "0", "X01"));
    insert(bookRow("20230312", "1001", -1, 20, true, "1", "1"));
    CQoSummaryFilter f = analysisFilter();
    CQoPeriodAmounts a = query({"0A0y"}, f);
    // Opening 500, movements 100 and -20; the unreviewed line and the opening row carrying a
    // counterpart stay out.
    EXPECT_DOUBLE_EQ(balanceOf(a, "1001"), 580);
    f.includeUnreviewed = true;
    EXPECT_DOUBLE_EQ(balanceOf(query({"0A0y"}, f), "1001"), 587);
    f.includeUnreviewed = false;
    f.flag = 1;
    // Only the flagged movement of -20 is left; the opening 500 and the movement of 100 carry flag
    // "0".
    EXPECT_DOUBLE_EQ(balanceOf(query({"0A0y"}, f), "1001"), -20);
}

TEST_P(AnalysisAmountsTest, ThousandsRoundWholeAndCodesStayLiteral)
{
    insert(bookRow("20230310", "1001", 1, 1234567.89));
    // Money type 3 reports thousands: 1234567.89 becomes 1234.56789 and rounds to 1235.
    EXPECT_DOUBLE_EQ(balanceOf(query({"0A0y"}, analysisFilter(), 3), "1001"), 1235);
    // A typed pattern with a quote or a percent sign matches only itself.
    CQoSummaryFilter f = analysisFilter();
    f.patterns.include.GetStr(CCwBill::ColAccount) = QStringLiteral("1'0");
    EXPECT_EQ(query({"0A0y"}, f).Count(), 0);
    // Taken as a wildcard, "1%" would match 1001 and return a row.
    f.patterns.include.GetStr(CCwBill::ColAccount) = QStringLiteral("1%");
    EXPECT_EQ(query({"0A0y"}, f).Count(), 0);
    // A plain pattern matches as a prefix, so "10" finds 1001.
    f.patterns.include.GetStr(CCwBill::ColAccount) = QStringLiteral("10");
    EXPECT_EQ(query({"0A0y"}, f).Count(), 1);
}

TEST_P(AnalysisAmountsTest, EarlierYearFromItsOwnDataFile)
{
    insert(bookRow("20230310", "1001", 1, 100));
    // Without the earlier year's data file its amounts are nothing.
    CQoPeriodAmounts none = query({"0A0y", "0B0y"}, analysisFilter(), 0, [](int) { return QString(); });
    EXPECT_DOUBLE_EQ(balanceOf(none, "1001"), 100);
    EXPECT_DOUBLE_EQ(balanceOf(none, "1001", "B"), 0);

    // The 2022 data file beside it.
    CQodbs other;
    other.SetKind(kind);
    QString name;
    // The server hands out a database by name, while a file database must first be created, then
    // closed so that the shared Open below works for both.
    if (isPg()) {
        name = PgTestServer::shared().createDatabase();
    } else {
        name = dir.filePath(QStringLiteral("2022.vqd"));
        ASSERT_TRUE(other.CreateDatabase(name, info)) << other.GetLastError().toStdString();
        other.Close();
    }
    ASSERT_TRUE(other.Open(name, info)) << other.GetLastError().toStdString();
    ASSERT_TRUE(app->CheckTables(&other)) << other.GetLastError().toStdString();
    CCwBill old = bookRow("20220310", "1001", 1, 40);
    ASSERT_EQ(CQordsSql::Insert(old, &other, QoLedgerBook1), 1) << other.GetLastError().toStdString();
    // Closed before the query, which gets only the name through the callback.
    other.Close();
    QList<int> asked;
    CQoPeriodAmounts both = query({"0A0y", "0B0y"}, analysisFilter(), 0, [&](int offset) {
        asked << offset;
        return name;
    });
    // The callback is asked once, with the offset from the data file's year: -1 for 2022.
    EXPECT_EQ(asked, QList<int>{-1});
    EXPECT_DOUBLE_EQ(balanceOf(both, "1001"), 100);
    EXPECT_DOUBLE_EQ(balanceOf(both, "1001", "B"), 40);
    // Within the data file's own years the same connection answers.
    years(&db, 2023, 2020);
    // The amount 3 differs from the 40 in the other database, so the result shows which one
    // answered.
    insert(bookRow("20220310", "1001", 1, 3));
    asked.clear();
    CQoPeriodAmounts own = query({"0B0y"}, analysisFilter(), 0, [&](int offset) {
        asked << offset;
        return name;
    });
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_DOUBLE_EQ(balanceOf(own, "1001", "B"), 3);
}

QOLT_ENGINE_SUITE(AnalysisAmountsTest);
