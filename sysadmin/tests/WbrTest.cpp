/*
 * Runs the exchange rate code against a test database, once per engine parameter. Cases insert
 * rows through SQL, then read them back with LoadRates, either directly or flattened to strings
 * for one comparison. They cover filtering and order, the rate carried into a new year, and the
 * same carry as part of the session's whole period clearing.
 */
#include "sysadmin/tests/SysAdminCoreFixture.h"

#include "accounts/Wbr.h"

#include <gtest/gtest.h>

namespace {

class WbrTest : public SysAdminCoreTest {
protected:
    void rate(const char* code, const char* day, double buying)
    {
        // Doubling the quote keeps O'K one SQL literal, 'O''K'. The second price is always the
        // buying rate plus 0.1, so 7.1 is stored with 7.2.
        exec(QStringLiteral("Insert Into Wbr (WNO,T,MY1,MY2) Values ('%1','%2',%3,%4)")
                 .arg(QString::fromLatin1(code).replace(u'\'', QLatin1String("''")), QLatin1String(day))
                 .arg(buying)
                 .arg(buying + 0.1));
    }
    QStringList rates()
    {
        QStringList out;
        QList<CQords> rows;
        // Two empty filters select every row; a negative result means the query failed.
        EXPECT_GE(CWbr::LoadRates(&db, QString(), QString(), rows), 0) << db.GetLastError().toStdString();
        for (const CQords& r : rows)
            out << r.GetStr(CWbr::ColCurrency).trimmed() + u':' + r.GetStr(CWbr::ColDate) + u':'
                    + QString::number(r.GetValue(CWbr::ColBuying).GetDouble());
        return out;
    }
};

TEST_P(WbrTest, RatesComeCurrencyByCurrencyNewestFirst)
{
    rate("USD", "20240101", 7.1);
    rate("USD", "20240701", 7.2);
    rate("EUR", "20240301", 7.8);
    rate("O'K", "20240301", 1.5);
    QList<CQords> rows;
    ASSERT_EQ(CWbr::LoadRates(&db, QStringLiteral("USD"), QStringLiteral("2024"), rows), 2);
    EXPECT_EQ(rows.at(0).GetStr(CWbr::ColDate), QStringLiteral("20240701"));
    EXPECT_EQ(rows.at(1).GetStr(CWbr::ColDate), QStringLiteral("20240101"));
    // A quote in the code and a wildcard in the prefix reach SQL as plain characters.
    EXPECT_EQ(CWbr::LoadRates(&db, QStringLiteral("O'K"), QString(), rows), 1);
    // As a LIKE wildcard, the underscore would match the 0 of 202403 and find two rows instead of
    // none.
    EXPECT_EQ(CWbr::LoadRates(&db, QString(), QStringLiteral("2024_3"), rows), 0);
    EXPECT_EQ(CWbr::LoadRates(&db, QString(), QStringLiteral("202403"), rows), 2);

    EXPECT_EQ(CWbr::BuildWhere(QStringLiteral("USD"), QString()), QStringLiteral("Where WNO='USD'"));
    EXPECT_TRUE(CWbr::BuildWhere(QStringLiteral("USD"), QStringLiteral("2024")).contains(QLatin1String(" And ")));
    EXPECT_EQ(CWbr::BuildWhere(QString(), QString()), QString());
}

TEST_P(WbrTest, ClearingCarriesTheLatestRateUnlessTheFirstDayHasOne)
{
    // Nothing to carry: success.
    EXPECT_NE(CWbr::ClearPeriodData(&db, &db, 1, 2023, 2024), 0) << db.GetLastError().toStdString();
    rate("USD", "20230101", 7.0);
    rate("USD", "20230701", 7.1);
    rate("EUR", "20230301", 7.8);
    rate("EUR", "20240101", 7.9);
    rate("JPY", "20240201", 0.05);
    // USD has no rate on 20240101, so its newest earlier one, 7.1 of 20230701, is copied there.
    // EUR keeps its own 7.9, and JPY has no earlier rate to copy. This call leaves the 2023 rows
    // in place.
    ASSERT_NE(CWbr::ClearPeriodData(&db, &db, 1, 2023, 2024), 0) << db.GetLastError().toStdString();
    EXPECT_EQ(rates(), (QStringList{"EUR:20240101:7.9", "EUR:20230301:7.8", "JPY:20240201:0.05", "USD:20240101:7.1",
                                    "USD:20230701:7.1", "USD:20230101:7"}));
}

// The application's period clearing keeps the carried rates and drops the earlier years.
TEST_P(WbrTest, ThePeriodClearingOfTheDataFileMovesTheRatesForward)
{
    rate("USD", "20230701", 7.1);
    rate("EUR", "20240101", 7.9);
    rate("EUR", "20231201", 7.8);
    // USD survives only through its copy on 20240101, so the carry has to read the 2023 rows
    // before they are deleted.
    ASSERT_EQ(session->ClearPeriodData(&db, 2023, 2024), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(rates(), (QStringList{"EUR:20240101:7.9", "USD:20240101:7.1"}));
}

QOLT_ENGINE_SUITE(WbrTest);

} // namespace
