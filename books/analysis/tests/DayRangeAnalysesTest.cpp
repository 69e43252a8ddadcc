#include "AnalysisTestDoc.h"
#include "books/analysis/CwAgeDoc.h"
#include "foundation/util/tests/PrintQString.h"
#include "ledger/tests/VoucherFixture.h"

#include <gtest/gtest.h>

namespace {

// A day-range analysis of the period with its day limits, keyed by the account.
template <typename Doc>
class RangeDoc : public AnalysisTestDoc<Doc> {
public:
    RangeDoc(CQodbs* db, const QString& from, const QString& to, const QString& lower = QString(),
             const QString& upper = QString())
        : AnalysisTestDoc<Doc>(db, Doc::kTemplateKey)
    {
        QStringList& c = this->Conditions();
        c[0] = from == to ? QStringLiteral("0") : QStringLiteral("1");
        c[1] = from;
        c[2] = to;
        c[93] = lower;
        c[94] = upper;
    }
};
using AgeingDoc = RangeDoc<CCwBookAgeDoc>;
using TurnoverDoc = RangeDoc<CCwTurnoverDoc>;

class DayRangeAnalysesTest : public VoucherTest {
protected:
    void post(const QString& date, const QString& account, int f, double amount, const QString& ye = "1")
    {
        CCwBill r = line(QString(), date.left(6), QStringLiteral("J0001"), account, f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        insert(r);
    }
    // An opening balance on 1001 (debit) and 2001 (credit), and movements of the same size each
    // way on both on 10 April 2023.
    void postSteadyBalances(double balance, double movement)
    {
        post(QStringLiteral("20230101"), QStringLiteral("1001"), 1, balance, QStringLiteral("0"));
        post(QStringLiteral("20230101"), QStringLiteral("2001"), -1, balance, QStringLiteral("0"));
        for (int f : {1, -1}) {
            post(QStringLiteral("20230410"), QStringLiteral("1001"), f, movement);
            post(QStringLiteral("20230410"), QStringLiteral("2001"), -f, movement);
        }
    }
    // Debits of 100, 150 and 200 and a credit of 150 on 1001, the other side on 2001: 300
    // debit and 300 credit on 31 March 2023.
    void postAgeingMovements()
    {
        for (const auto& [date, f, amount] : {std::tuple{"20230110", 1, 100.0}, std::tuple{"20230205", 1, 150.0},
                                              std::tuple{"20230320", 1, 200.0}, std::tuple{"20230325", -1, 150.0}}) {
            post(QString::fromLatin1(date), QStringLiteral("1001"), f, amount);
            post(QString::fromLatin1(date), QStringLiteral("2001"), -f, amount);
        }
    }
};

} // namespace

// The balance on the report date is aged against the postings on its side, newest first: the
// credit of 25 March is passed over, 200 is 12 days old and 100 of the 150 of 5 February 55
// days. A lower limit keeps only the part old enough; a credit balance ages the credits.
TEST_P(DayRangeAnalysesTest, AgeingSplitsTheBalanceByTheAgeOfItsPostings)
{
    postAgeingMovements();
    const struct {
        const char* lower;
        const char* account;
        const char* direction;
        double balance;
        double days;
        const char* month;
        const char* quarter;
    } cases[] = {
        {"", "1001", "借", 300, 7900.0 / 300, "200", "100"},
        {"", "2001", "贷", 300, 7900.0 / 300, "200", "100"},
        {"30", "1001", "借", 100, 55, "", "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " lower " + c.lower);
        AgeingDoc doc(&db, QStringLiteral("202303"), QStringLiteral("202303"), QString::fromLatin1(c.lower));
        doc.load();
        const QString account = QString::fromLatin1(c.account);
        EXPECT_EQ(doc.cell(account, QStringLiteral("余额方向")), QString::fromUtf8(c.direction));
        EXPECT_DOUBLE_EQ(doc.cell(account, QStringLiteral("余额")).toDouble(), c.balance);
        // The average age shows in whole days.
        EXPECT_NEAR(doc.cell(account, QStringLiteral("账龄(天)")).toDouble(), c.days, 0.5);
        EXPECT_EQ(doc.cell(account, QStringLiteral("一月内")), QString::fromLatin1(c.month));
        EXPECT_EQ(doc.cell(account, QStringLiteral("三月内")), QString::fromLatin1(c.quarter));
        EXPECT_EQ(doc.cell(account, QStringLiteral("三年外")), QString());
    }
    // The amounts behind the columns hold the average age before it is rounded for showing.
    CQoPeriodAmounts set;
    CCwBill().ComputeAgeingRows(&db, 1, QString(), QStringLiteral("1001"), QString(), QStringLiteral("20230401"), false,
                                QString(), QString(), set);
    ASSERT_EQ(set.Count(), 2);
    EXPECT_DOUBLE_EQ(set.numbers[0].at(1), 300);
    EXPECT_DOUBLE_EQ(set.numbers[1].at(1), 7900);
}

// A posting made one whole month before the day after the report date is over a month old;
// one made 36 months before is in the last bucket.
TEST_P(DayRangeAnalysesTest, AgeingBucketBoundaries)
{
    post(QStringLiteral("20200401"), QStringLiteral("100201"), 1, 70);
    post(QStringLiteral("20230301"), QStringLiteral("100201"), 1, 30);
    post(QStringLiteral("20230302"), QStringLiteral("1001"), 1, 5);
    AgeingDoc doc(&db, QStringLiteral("202303"), QStringLiteral("202303"));
    doc.load();
    EXPECT_EQ(doc.cell(QStringLiteral("100201"), QStringLiteral("一月内")), QString());
    EXPECT_EQ(doc.cell(QStringLiteral("100201"), QStringLiteral("三月内")), QStringLiteral("30"));
    EXPECT_EQ(doc.cell(QStringLiteral("100201"), QStringLiteral("三年外")), QStringLiteral("70"));
    EXPECT_EQ(doc.cell(QStringLiteral("1001"), QStringLiteral("一月内")), QStringLiteral("5"));
}

// The head field names the day range the way the limits were given.
TEST_P(DayRangeAnalysesTest, HeadFieldNamesTheDayRange)
{
    const struct {
        const char* lower;
        const char* upper;
        const char* ageing;
        const char* turnover;
    } cases[] = {
        {"30", "90", "余额账龄：30～90天", "周转天数：30～90天"},
        {"30", "", "余额账龄：30天以上", "周转天数：30天以上"},
        {"", "90", "余额账龄：90天以下", "周转天数：90天以下"},
        {"", "", "余额账龄：", "周转天数："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lower) + "-" + c.upper);
        AgeingDoc ageing(&db, QStringLiteral("202303"), QStringLiteral("202303"), QString::fromLatin1(c.lower),
                         QString::fromLatin1(c.upper));
        TurnoverDoc turnover(&db, QStringLiteral("20230401"), QStringLiteral("20230430"), QString::fromLatin1(c.lower),
                             QString::fromLatin1(c.upper));
        for (CCwDayRangeDoc* doc : {static_cast<CCwDayRangeDoc*>(&ageing), static_cast<CCwDayRangeDoc*>(&turnover)}) {
            doc->InitDefaults();
            doc->DefineVariables();
            QStringList names, texts;
            doc->GetHeadFields(names, texts);
            // The range stands before the amount unit, which stays last.
            ASSERT_GE(names.size(), 3);
            EXPECT_EQ(names.last(), QStringLiteral("金额单位"));
            EXPECT_EQ(doc->ExpandVariables(texts.at(texts.size() - 2)),
                      QString::fromUtf8(doc == &ageing ? c.ageing : c.turnover));
        }
    }
}

// April 2023 with a balance of 1000 on every day and movements of 3000 each way on one day:
// the average balance is 1000, turned over three times in 30 days, every ten days.
TEST_P(DayRangeAnalysesTest, TurnoverOfASteadyBalance)
{
    postSteadyBalances(1000, 3000);
    TurnoverDoc doc(&db, QStringLiteral("20230401"), QStringLiteral("20230430"));
    doc.load();
    ASSERT_EQ(doc.codes(), (QStringList{"1001", "2001"}));
    for (const auto& [account, direction] : {std::pair{"1001", "借"}, std::pair{"2001", "贷"}}) {
        SCOPED_TRACE(account);
        const QString code = QString::fromLatin1(account);
        EXPECT_EQ(doc.cell(code, QStringLiteral("余额方向")), QString::fromUtf8(direction));
        EXPECT_DOUBLE_EQ(doc.cell(code, QStringLiteral("平均余额")).toDouble(), 1000);
        EXPECT_DOUBLE_EQ(doc.cell(code, QStringLiteral("反向发生额")).toDouble(), 3000);
        EXPECT_DOUBLE_EQ(doc.cell(code, QStringLiteral("周转次数")).toDouble(), 3);
        EXPECT_DOUBLE_EQ(doc.cell(code, QStringLiteral("周转天数")).toDouble(), 10);
    }
    // The balances net out in the totals line; the turnovers add up.
    EXPECT_EQ(doc.total(QStringLiteral("平均余额")), QString());
    EXPECT_EQ(doc.total(QStringLiteral("余额方向")), QString());
    EXPECT_DOUBLE_EQ(doc.total(QStringLiteral("反向发生额")).toDouble(), 6000);

    // Any day limit drops the credit averages; the limits bound the turnover days.
    const struct {
        const char* lower;
        const char* upper;
        QStringList codes;
    } cases[] = {
        {"1", "", {"1001"}}, {"", "10", {"1001"}}, {"", "9", {}}, {"11", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lower) + "-" + c.upper);
        TurnoverDoc limited(&db, QStringLiteral("20230401"), QStringLiteral("20230430"), QString::fromLatin1(c.lower),
                            QString::fromLatin1(c.upper));
        limited.load();
        EXPECT_EQ(limited.codes(), c.codes);
    }
}

// A balance of 1000.25 and movements of 100.50 each way: the turnover count divides the
// turnover at the column's two decimals, the turnover days divide by the turnover at the
// column's none (101), each step written as the calculator writes it; both sides alike.
TEST_P(DayRangeAnalysesTest, TurnoverColumnsRoundTheirCallsAtTheirOwnDecimals)
{
    postSteadyBalances(1000.25, 100.5);
    TurnoverDoc doc(&db, QStringLiteral("20230401"), QStringLiteral("20230430"));
    doc.load();
    ASSERT_EQ(doc.codes(), (QStringList{"1001", "2001"}));
    for (const auto& [account, direction] : {std::pair{"1001", "借"}, std::pair{"2001", "贷"}}) {
        SCOPED_TRACE(account);
        const QString code = QString::fromLatin1(account);
        EXPECT_EQ(doc.cell(code, QStringLiteral("余额方向")), QString::fromUtf8(direction));
        EXPECT_EQ(doc.cell(code, QStringLiteral("平均余额")), QStringLiteral("1000.250000"));
        EXPECT_EQ(doc.cell(code, QStringLiteral("反向发生额")), QStringLiteral("100.5"));
        EXPECT_EQ(doc.cell(code, QStringLiteral("周转次数")), QStringLiteral("0.100475"));
        EXPECT_EQ(doc.cell(code, QStringLiteral("周转天数")), QStringLiteral("297.10396"));
    }
}

// A stored template with value columns of its own keeps them; only the key columns follow
// the row keys. Without any, the defaults come with the module's prefix.
TEST_P(DayRangeAnalysesTest, DefaultColumnsOnlyForATemplateWithoutValueColumns)
{
    TurnoverDoc doc(&db, QStringLiteral("20230401"), QStringLiteral("20230430"));
    doc.InitDefaults();
    CQoFormList own;
    AddFormColumn(own.columns, 100, 1616, 2, 2, QStringLiteral("平均/NUMBER/RIGHT/0211/0/abs(y())"));
    doc.DefineColumns(own);
    QStringList names;
    for (const CQoFormFormula& column : std::as_const(own.columns))
        names << column.GetName();
    EXPECT_EQ(names, (QStringList{"科目", "科目名称", "平均"}));

    for (int module : {1, 2}) {
        SCOPED_TRACE(module);
        AgeingDoc ageing(&db, QStringLiteral("202303"), QStringLiteral("202303"));
        ageing.SetModuleNumber(module);
        ageing.InitDefaults();
        CQoFormList form;
        ageing.DefineColumns(form);
        ASSERT_EQ(form.columns.size(), 12);
        EXPECT_EQ(form.columns.at(5).GetName(), QStringLiteral("一月内"));
        EXPECT_EQ(form.columns.at(5).GetFormula(), module == 1 ? QStringLiteral("sly()") : QStringLiteral("xmsly()"));
    }
}

QOLT_ENGINE_SUITE(DayRangeAnalysesTest);
