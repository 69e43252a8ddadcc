/*
 * Checks two queries over the codes used in ledger book 1: one lists codes that no record backs or
 * that have sub-accounts, the other finds the highest auxiliary code in each column. Each test
 * writes rows through bookLine and then runs the query. invalidCodes flattens the listing into one
 * string, so a single comparison covers content, order and counts.
 */
#include "VoucherCoreFixture.h"

#include "accounts/CQoPrj.h"

#include <gtest/gtest.h>

class BookCodeCheckTest : public VoucherCoreTest {
protected:
    void bookLine(const QString& unit, const QString& account, const QString& k1 = QString(),
                  const QString& k2 = QString())
    {
        CCwBill row = line(unit, QStringLiteral("202303"), QStringLiteral("J0001"), account, 1, 10);
        row.GetStr(CCwBill::ColAux0 + 1) = k1;
        row.GetStr(CCwBill::ColAux0 + 2) = k2;
        insert(row);
    }
    // "unit|code|record|count" of each listed code.
    std::string invalidCodes()
    {
        CQoShowErrors quiet(&db, false);
        QList<CQords> rows;
        // A negative result becomes text carrying the database error, so a failed query cannot
        // pass for an empty list.
        if (CCwBill().ListInvalidBookCodes(&db, 1, rows) < 0)
            return "failed: " + error().toStdString();
        QStringList out;
        for (const CQords& r : rows)
            out << QStringLiteral("%1|%2|%3|%4").arg(r.GetStr(0), r.GetStr(1), r.GetStr(3)).arg(r.GetLong(4));
        return out.join(QStringLiteral("; ")).toStdString();
    }
};

TEST_P(BookCodeCheckTest, ListsCodesWithoutRecordOrWithSubAccounts)
{
    account(QStringLiteral("100101"), QStringLiteral("1001"), 1, 0);
    account(QStringLiteral("100102"), QStringLiteral("1001"), 1, 0);
    // In an SQL Like pattern the underscore stands for any one character, so 10_1 would also match
    // 1001.
    account(QStringLiteral("10_1"), QString(), 1, 0);
    CQoPrj own(QStringLiteral("5001"), QString(), QStringLiteral("二处科目"), 1, 0, QString(), QString());
    // With 5001 on record for unit 02 alone, the same code is valid there and missing for unit 01.
    own.SetUnit(QStringLiteral("02"));
    ASSERT_EQ(CQordsSql::Insert(own, &db, QoAccountLedger), 1) << error().toStdString();

    EXPECT_EQ(invalidCodes(), "");
    bookLine(QString(), QStringLiteral("1001"));
    bookLine(QString(), QStringLiteral("9999"));
    bookLine(QString(), QStringLiteral("100101"), QStringLiteral("001"));
    // A code with a wildcard character is compared as it is: 1001 and its sub-accounts do not count.
    bookLine(QString(), QStringLiteral("10_1"), QString(), QStringLiteral("03"));
    bookLine(QStringLiteral("01"), QStringLiteral("5001"));
    bookLine(QStringLiteral("02"), QStringLiteral("5001"));
    // A shared account serves every unit.
    bookLine(QStringLiteral("02"), QStringLiteral("2001"));
    // 1001 counts 3: its own record plus 100101 and 100102. A count of 0 means no record was
    // found.
    EXPECT_EQ(invalidCodes(), "|1001|1001|3; |9999||0; 01|5001||0; |C03||0");
}

TEST_P(BookCodeCheckTest, MaximaShowWhichGroupsTheBookUses)
{
    CCwBill work;
    EXPECT_EQ(work.QueryMaxAuxiliaryCodes(&db, 1), 0);
    for (int g = 0; g < 15; ++g)
        EXPECT_EQ(work.GetStr(CCwBill::ColAux0 + g), QString()) << g;
    bookLine(QString(), QStringLiteral("1122"), QStringLiteral("001"));
    bookLine(QString(), QStringLiteral("1122"), QStringLiteral("002"), QStringLiteral("03"));
    bookLine(QString(), QStringLiteral("1001"));
    EXPECT_EQ(work.QueryMaxAuxiliaryCodes(&db, 1), 3);
    EXPECT_EQ(work.GetStr(CCwBill::ColAux0 + 0), QString());
    // The greater of 001 and 002 wins, and the row without codes changes nothing.
    EXPECT_EQ(work.GetStr(CCwBill::ColAux0 + 1), QStringLiteral("002"));
    EXPECT_EQ(work.GetStr(CCwBill::ColAux0 + 2), QStringLiteral("03"));
}

QOLT_ENGINE_SUITE(BookCodeCheckTest);
