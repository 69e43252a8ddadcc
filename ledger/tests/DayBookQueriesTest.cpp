#include "VoucherCoreFixture.h"

#include "ledger/LedgerQueries.h"

#include <gtest/gtest.h>

// The two halves of a day book: the movement rows of a period and the opening rows in front
// of them.
class DayBookQueriesTest : public VoucherCoreTest {
protected:
    void SetUp() override
    {
        VoucherCoreTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // 1001: 500 brought forward, 100 in on 15 January, 30 out on 15 March.
        store(movement("20230101", "", "1001", 1, 500, "0"));
        store(movement("20230115", "J0001", "1001", 1, 100));
        store(movement("20230315", "J0002", "1001", -1, 30));
    }
    CCwBill movement(const QString& date, const QString& number, const QString& account, int f, double amount,
                     const QString& ye = QStringLiteral("1"), const QString& staff = QString())
    {
        CCwBill r = line(QString(), date.left(6), number, account, f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColAux0 + 1) = staff;
        r.GetLong(CCwBill::ColLine) = ++lines;
        return r;
    }
    void store(const CCwBill& r) { insert(r); }
    int lines = 0;
    // The movements of the day book of an account (every account when empty), unreviewed
    // vouchers included.
    LedgerSelection query(const QString& account)
    {
        CCwBill filter;
        filter.GetStr(CCwBill::ColAccount) = account;
        LedgerSelection q = BookSelection(QoLedgerBook1, QString(), filter, true, true, -1, -1, true, -1);
        q.rows = LedgerSelection::Movements;
        return q;
    }
    static QString text(const CQords& r)
    {
        return QStringLiteral("%1|%2|%3|%4|%5|%6")
            .arg(r.GetStr(CCwBill::ColSummary), r.GetStr(CCwBill::ColDate), r.GetStr(CCwBill::ColMonth))
            .arg(r.GetLong(CCwBill::ColDirection))
            .arg(r.GetDouble(CCwBill::ColAmount))
            .arg(r.GetStr(CCwBill::ColReconcile));
    }
};

TEST_P(DayBookQueriesTest, OpeningRowsTellTheirKindAndComeBeforeTheDetail)
{
    const struct {
        bool byPeriod;
        const char* month;
        const char* day;
        const char* expected;
    } cases[] = {
        // Without a period only the brought-forward rows count, dated as the earliest of them.
        {false, "", "", "最初余额|20230101|202301|1|500|3"},
        {true, "01", "", "年初余额|20230101|202301|1|500|3"},
        {true, "03", "", "期初余额|20230301|202303|1|600|3"},
        // From a day on: the movements before it count, and the month is the day's business month.
        {true, "03", "20", "期初余额|20230320|202303|1|570|3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.month) + "/" + c.day);
        LedgerSelection q = query(QStringLiteral("1001"));
        if (c.byPeriod)
            q.from = QStringLiteral("2023") + QString::fromLatin1(c.month) + QString::fromLatin1(c.day);
        QList<CQords> out{movement("20231231", "J9999", "1001", 1, 1)};
        ASSERT_EQ(QueryOpeningBalances(&db, q, false, out), 2) << error().toStdString();
        EXPECT_EQ(text(out.at(0)), QString::fromUtf8(c.expected));
        EXPECT_EQ(out.at(1).GetStr(CCwBill::ColNumber), "J9999");
    }
}

TEST_P(DayBookQueriesTest, OpeningGroupsInCodeOrderAndABalancedOneHasNoSide)
{
    store(movement("20230101", "", "1002", 1, 80, "0"));
    store(movement("20230101", "", "1002", -1, 80.00000001, "0"));
    store(movement("20230101", "", "2001", -1, 40, "0"));
    QList<CQords> out;
    ASSERT_EQ(QueryOpeningBalances(&db, query(QString()), false, out), 3) << error().toStdString();
    QStringList seen;
    for (const CQords& r : out)
        seen << r.GetStr(CCwBill::ColAccount) + u'|' + text(r).section(u'|', 3, 4);
    EXPECT_EQ(seen, QStringList({"1001|1|500", "1002|0|0", "2001|-1|40"}));

    // The amount bounds keep the groups whose unsigned balance lies within them.
    LedgerSelection bounded = query(QString());
    bounded.lowest = 40;
    bounded.highest = 100;
    out.clear();
    ASSERT_EQ(QueryOpeningBalances(&db, bounded, false, out), 1) << error().toStdString();
    EXPECT_EQ(out.at(0).GetStr(CCwBill::ColAccount), "2001");
}

// A voucher's lines of two staff members stay two lines: folded, the second one's amount
// stood under the first one's code. Only the rows of one line (the same codes) fold.
TEST_P(DayBookQueriesTest, DetailRowsFoldOnlyTheRowsOfOneSubjectUnlessDetailIsAsked)
{
    store(movement("20230320", "J0003", "1122", 1, 10, "1", "001"));
    store(movement("20230320", "J0003", "1122", 1, 15, "1", "002"));
    CCwBill sameStaff = movement("20230320", "J0003", "1122", 1, 5, "1", "002");
    sameStaff.GetStr(CCwBill::ColMainSummary) = QStringLiteral("报销差旅费");
    store(sameStaff);
    store(movement("20230320", "J0003", "1122", -1, 0, "1", "002"));
    LedgerSelection q = query(QStringLiteral("1122"));
    q.from = q.to = QStringLiteral("202303");
    const auto shown = [](const QList<CQords>& rows) {
        QStringList texts;
        for (const CQords& r : rows)
            texts << QStringLiteral("%1 %2 %3 %4")
                         .arg(CCwBill(r).AccountKey())
                         .arg(r.GetLong(CCwBill::ColDirection))
                         .arg(r.GetDouble(CCwBill::ColAmount))
                         .arg(r.GetStr(CCwBill::ColSummary).trimmed());
        return texts;
    };
    QList<CQords> out;
    ASSERT_EQ(SelectDetailRows(&db, q, 0, false, out), 3) << error().toStdString();
    EXPECT_EQ(shown(out), (QStringList{"1122\\B001 1 10 摘要J0003", "1122\\B002 1 20 报销差旅费", "1122\\B002 -1 0 摘要J0003"}));

    out.clear();
    ASSERT_EQ(SelectDetailRows(&db, q, 0, true, out), 3) << error().toStdString();
    EXPECT_EQ(shown(out), (QStringList{"1122\\B001 1 10 摘要J0003", "1122\\B002 1 15 摘要J0003", "1122\\B002 1 5 摘要J0003"}));

    // Without the period every movement of the filter, never the brought-forward row.
    out.clear();
    ASSERT_EQ(SelectDetailRows(&db, query(QStringLiteral("1001")), 0, false, out), 2) << error().toStdString();
    EXPECT_EQ(out.at(0).GetStr(CCwBill::ColDate), "20230115");
}

TEST_P(DayBookQueriesTest, TheTypedSummaryIsLookedForAsItStands)
{
    const char* summaries[] = {"收5%'款", "收5a'款", "收5%款", "5%'"};
    for (const char* s : summaries) {
        CCwBill r = movement("20230410", "J0010", "2001", -1, 1);
        r.GetStr(CCwBill::ColSummary) = QString::fromUtf8(s);
        store(r);
    }
    LedgerSelection q = query(QStringLiteral("2001"));
    q.summary = QStringLiteral("5%'");
    QList<CQords> out;
    ASSERT_EQ(SelectDetailRows(&db, q, 0, false, out), 2) << error().toStdString();
    QStringList found;
    for (const CQords& r : out)
        found << r.GetStr(CCwBill::ColSummary);
    found.sort();
    EXPECT_EQ(found, QStringList({QStringLiteral("5%'"), QStringLiteral("收5%'款")}));
}

TEST_P(DayBookQueriesTest, AFailedQueryLeavesTheRowsAsTheyWere)
{
    QList<CQords> out{movement("20231231", "J9999", "1001", 1, 1)};
    CQodbs::SetStatementFault([](const QString&) { return true; });
    CQoShowErrors quiet(&db, false);
    EXPECT_EQ(SelectDetailRows(&db, query(QStringLiteral("1001")), 0, false, out), -1);
    EXPECT_EQ(QueryOpeningBalances(&db, query(QStringLiteral("1001")), false, out), -1);
    CQodbs::SetStatementFault(nullptr);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.at(0).GetStr(CCwBill::ColNumber), "J9999");
}

QOLT_ENGINE_SUITE(DayBookQueriesTest);
