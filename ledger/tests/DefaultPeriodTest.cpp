#include "VoucherFixture.h"

#include "controls/lists/DefaultPeriod.h"
#include "controls/lists/PeriodCombos.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

// The 2023 data file has vouchers in February and May.
class DefaultPeriodTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_GT(save(header(QStringLiteral("20230210"), QStringLiteral("J0001")), balancedLines()), 0) << error().toStdString();
        ASSERT_GT(save(header(QStringLiteral("20230518"), QStringLiteral("J0001")), balancedLines()), 0) << error().toStdString();
        SetLastVoucherMonthFinder([this](const QString& year, const QString& upTo) { return LastVoucherMonth(&db, year, upTo); });
    }
    void TearDown() override
    {
        SetLastVoucherMonthFinder({});
        VoucherTest::TearDown();
    }
};

// A condition dialog opens on the last month with vouchers up to the current month of the data
// file's year; without vouchers by then, on that current month.
TEST_P(DefaultPeriodTest, ThePeriodOpensOnTheLastMonthWithVouchers)
{
    EXPECT_EQ(LastVoucherMonth(&db, QStringLiteral("2023"), QStringLiteral("202312")), QStringLiteral("202305"));
    EXPECT_EQ(LastVoucherMonth(&db, QStringLiteral("2023"), QStringLiteral("202304")), QStringLiteral("202302"));
    EXPECT_EQ(LastVoucherMonth(&db, QStringLiteral("2023"), QStringLiteral("202301")), QString());
    const struct {
        QDate today;
        const char* period;
    } cases[] = {
        {QDate(2023, 4, 10), "202302"},  // the current year: up to today's month
        {QDate(2023, 8, 1), "202305"},
        {QDate(2023, 1, 20), "202301"},  // no vouchers yet: this month
        {QDate(2026, 3, 5), "202305"},   // an earlier year: up to its December
        {QDate(2022, 6, 1), "202301"},   // the next year's file, made early: its January
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDefaultPeriod(c.today), QString::fromLatin1(c.period)) << c.today.toString().toStdString();

    // A month combo the dialog must fill opens there, not on January.
    QComboBox combo;
    QString month;
    FillMonthCombo(month, &combo, false);
    EXPECT_EQ(month, QStringLiteral("05"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("05月"));
    // One the dialog may leave empty stays empty, and a chosen month stays chosen.
    month.clear();
    FillMonthCombo(month, &combo, true);
    EXPECT_EQ(combo.currentText(), QString());
    month = QStringLiteral("03");
    FillMonthCombo(month, &combo, false);
    EXPECT_EQ(combo.currentText(), QStringLiteral("03月"));
}

} // namespace

QOLT_ENGINE_SUITE(DefaultPeriodTest);
