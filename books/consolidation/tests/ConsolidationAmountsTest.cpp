#include "books/consolidation/ConsolidationAmounts.h"
#include "books/consolidation/tests/ConsolidationFixture.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/tests/PrintQString.h"
#include "ledger/LedgerQueries.h"
#include "shell/ModuleIds.h"

#include <gtest/gtest.h>

#include <QMap>

// The consolidation amounts on the consolidation's data file made by the core modules.
class ConsolidationAmountsTest : public ConsolidationBooksOf<CashFlowCoreTest, CVoucherCoreServices> {
};

// The amounts themselves: value kind 0 all rows, kind 1 the marked ones; sums to the end of the
// period and of the period; typed wildcards in the counterpart match only themselves; a failed
// statement adds nothing.
TEST_P(ConsolidationAmountsTest, AmountRowsOfTheQuery)
{
    storeYear();
    post("202304", "J0009", "1001", 1, 7, "0_");
    CQoPeriodAmounts amounts;
    ASSERT_EQ(ComputeConsolidationAmounts(&db, 1, QString(), QStringLiteral("2023"), false, QStringLiteral("01"), amounts), 4);
    QStringList entries;
    for (int j = 0; j < amounts.Count(); ++j)
        entries << QStringLiteral("%1 %2 %3 %4 %5").arg(amounts.texts[15].at(j), amounts.texts[18].at(j),
                                                       DoubleToText(amounts.numbers[0].at(j)),
                                                       DoubleToText(amounts.numbers[1].at(j)), amounts.texts[20].at(j));
    // The whole year: 1001 all rows 1000+200+70+100-40+25+999+7, marked 300+70-40+999.
    EXPECT_EQ(entries, QStringList({"1001 0 2361 1361 A", "1001 1 1329 1029 A", "2001 0 -100 -100 A", "2001 1 -100 -100 A"}));

    // "0_" is a code, not a pattern: only J0009 is marked with it.
    amounts = CQoPeriodAmounts();
    ASSERT_EQ(ComputeConsolidationAmounts(&db, 1, QString(), QStringLiteral("202304"), false, QStringLiteral("0_"), amounts), 3);
    EXPECT_EQ(amounts.texts[18].value(1), QStringLiteral("1"));
    EXPECT_EQ(amounts.numbers[0].value(1), 7);
    EXPECT_EQ(amounts.numbers[1].value(1), 7);

    CQodbs::SetStatementFault([](const QString& sql) { return sql.startsWith(QLatin1String("Select sum(")); });
    CQoShowErrors quiet(&db, false);
    EXPECT_EQ(ComputeConsolidationAmounts(&db, 1, QString(), QStringLiteral("202304"), false, QString(), amounts), -1);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(amounts.Count(), 3);
    for (const QStringList& texts : amounts.texts)
        EXPECT_EQ(texts.size(), 3);
}

// The cashier book's amounts leave out the rows without a reviewer as the accounting book's do,
// unless unreviewed rows are asked for; its openings and its lines of a unit count the same way.
TEST_P(ConsolidationAmountsTest, CashierAmountsLeaveOutTheUnreviewedRows)
{
    post("202301", "", "1002", 1, 500, "", true, "0", QoLedgerBook2);
    post("202304", "C0001", "1002", 1, 60, "01", true, "1", QoLedgerBook2);
    post("202304", "C0002", "1002", -1, 8, "01", false, "1", QoLedgerBook2);
    post("202305", "C0003", "1002", 1, 900, "", true, "1", QoLedgerBook2);
    const struct {
        bool unreviewed;
        QStringList entries; // account, kind, to the end of April, April
    } cases[] = {
        {false, {"1002 0 560 60", "1002 1 60 60"}},
        {true, {"1002 0 552 52", "1002 1 52 52"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unreviewed);
        CQoPeriodAmounts amounts;
        ASSERT_GE(ComputeConsolidationAmounts(&db, QoModuleCashier, QString(), QStringLiteral("202304"), c.unreviewed,
                                              QStringLiteral("01"), amounts),
                  0)
            << db.GetLastError().toStdString();
        QStringList entries;
        for (int j = 0; j < amounts.Count(); ++j)
            entries << QStringLiteral("%1 %2 %3 %4").arg(amounts.texts[15].at(j), amounts.texts[18].at(j),
                                                        DoubleToText(amounts.numbers[0].at(j)),
                                                        DoubleToText(amounts.numbers[1].at(j)));
        EXPECT_EQ(entries, c.entries);
        for (int j = 0; j < amounts.Count(); ++j)
            EXPECT_EQ(amounts.texts[19].at(j), QStringLiteral("1"));
    }
}


// The consolidated cash-flow rows of April: 合并前 every reviewed record of the month (the
// unreviewed ones only when asked), 调减数 the records marked for the counterpart and its
// sub-codes (any counterpart when none is named), 合并后 what is left, on the items and on the
// signed total; a failed statement leaves the rows as they were.
TEST_P(ConsolidationAmountsTest, ConsolidatedCashFlowRowsDeductTheMarkedRecords)
{
    post("202304", "J0001", "111", 1, 60, "0101", true, "1", QoLedgerCashFlow);
    post("202304", "J0002", "121", -1, 20, "02", true, "1", QoLedgerCashFlow);
    post("202304", "J0003", "111", 1, 5, "01", false, "1", QoLedgerCashFlow);
    post("202305", "J0004", "111", 1, 7, "01", true, "1", QoLedgerCashFlow);
    // Each row as "before deducted after".
    const auto figures = [](const CwConsolidatedFlowRow& row) {
        return QStringLiteral("%1 %2 %3").arg(row.before).arg(row.deducted).arg(row.after);
    };
    const struct {
        const char* counterpart;
        bool unreviewed;
        const char* item111;
        const char* item121;
        const char* total;
    } cases[] = {
        {"01", false, "60 60 0", "20 0 20", "40 60 -20"},
        {"01", true, "65 65 0", "20 0 20", "45 65 -20"},
        {"02", false, "60 0 60", "20 20 0", "40 -20 60"},
        {"", false, "60 60 0", "20 20 0", "40 40 0"},
        {"0101", false, "60 60 0", "20 0 20", "40 60 -20"},
    };
    CQoVoucherRange range;
    range.year = QStringLiteral("2023");
    range.months[0] = range.months[1] = QStringLiteral("04");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.counterpart) + (c.unreviewed ? "/unreviewed" : ""));
        range.includeUnreviewed = c.unreviewed;
        QList<CwConsolidatedFlowRow> rows;
        ASSERT_TRUE(BuildConsolidatedCashFlowRows(&db, range, QString::fromLatin1(c.counterpart), rows))
            << error().toStdString();
        QMap<QString, QString> byItem;
        for (const CwConsolidatedFlowRow& row : rows)
            byItem.insert(row.code.trimmed().isEmpty() ? row.name : row.code.trimmed(), figures(row));
        EXPECT_EQ(byItem.value(QStringLiteral("111")), QString::fromLatin1(c.item111));
        EXPECT_EQ(byItem.value(QStringLiteral("121")), QString::fromLatin1(c.item121));
        EXPECT_EQ(byItem.value(QStringLiteral("现金流量合计")), QString::fromLatin1(c.total));
        ASSERT_GE(rows.size(), 2);
        EXPECT_EQ(rows.at(rows.size() - 2).name, QStringLiteral("现金流量合计"));
    }

    QList<CwConsolidatedFlowRow> rows{CwConsolidatedFlowRow{QStringLiteral("kept"), QString(), 1, 0, 1}};
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("Group By KNO")); });
    CQoShowErrors quiet(&db, false);
    EXPECT_FALSE(BuildConsolidatedCashFlowRows(&db, range, QStringLiteral("01"), rows));
    CQodbs::SetStatementFault(nullptr);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().code, QStringLiteral("kept"));
}

QOLT_ENGINE_SUITE(ConsolidationAmountsTest);
