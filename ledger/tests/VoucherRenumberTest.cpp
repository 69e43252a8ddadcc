/*
 * Checks the two operations that change the numbers of stored vouchers: renumbering a period by
 * date, and shifting a number and its followers up by one. Each test stores vouchers in the
 * directory, the book lines and sometimes the cashier book, runs one operation and reads the
 * tables back. Since the summary keeps the number a voucher was created with, a row shows both its
 * new number and its origin. The closing test fails the statements of both operations and compares
 * the tables with their earlier state.
 */
#include "VoucherCoreFixture.h"

#include <gtest/gtest.h>

class VoucherRenumberTest : public VoucherCoreTest {
protected:
    // A voucher of two lines with its directory row and, when asked, a cashier row linked to it.
    void voucher(const QString& date, const QString& number, const QString& unit = QString(), bool cashier = false)
    {
        CCwBill dir = header(date, number, unit);
        ASSERT_EQ(CQordsSql::Insert(dir, &db, QoLedgerDir1), 1) << db.GetLastError().toStdString();
        // One line on 1001 with direction 1 and one on 2001 with direction -1, both of 10, so the
        // voucher balances.
        for (int f : {1, -1}) {
            CCwBill line = header(date, number, unit);
            line.GetStr(CCwBill::ColAccount) = f > 0 ? QStringLiteral("1001") : QStringLiteral("2001");
            line.GetLong(CCwBill::ColDirection) = f;
            line.GetDouble(CCwBill::ColAmount) = 10;
            // The summary is the row's mark of origin: the operations change CER and leave MRY, so
            // a line reading JZ0001:JZ0003 was created as JZ0003.
            line.GetStr(CCwBill::ColSummary) = number;
            insert(line);
        }
        if (cashier) {
            // The cashier row is tied to the voucher only by carrying the same month, number and
            // unit, so it has to be rewritten whenever the number changes.
            CCwBill row = header(date, number, unit);
            row.GetStr(CCwBill::ColAccount) = QStringLiteral("1001");
            row.GetStr(CCwBill::ColSummary) = number;
            insert(row, QoLedgerBook2);
        }
    }
    // "number:summary" of each row, so that a row shows which voucher it came from.
    QStringList rows(const char* table)
    {
        QStringList cols[3];
        db.QueryColumns(QStringLiteral("Select TT,CER,MRY From %1 Order By TT,CER,MRY").arg(QLatin1String(table)), cols, 3);
        QStringList out;
        // A row with an empty summary prints as month/number alone, without the colon.
        for (int i = 0; i < cols[0].size(); ++i)
            out << cols[0].at(i) + u'/' + cols[1].at(i) + (cols[2].at(i).isEmpty() ? QString() : u':' + cols[2].at(i));
        return out;
    }
    QStringList numbers() { return column("Select CER From CWDIR1 Order By TT,CER"); }
    bool renumber(const QString& period, const QString& letters, const QString& unit = QString())
    {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        CCwBill work;
        // Leaves before Commit, so a failed renumbering is never committed.
        if (!work.RenumberVouchers(&db, unit, period, letters))
            return false;
        return trans.Commit();
    }
    bool shift(const QString& month, const QString& number, const QString& unit = QString())
    {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        // The day is only there to complete the date. The number decides what moves: a shift from
        // JZ0005 starts at that voucher though it is dated the 5th and the header says the 1st.
        if (!ShiftVoucherNumbers(header(month + QStringLiteral("01"), number, unit), &db))
            return false;
        return trans.Commit();
    }
    QStringList logs() { return column("Select sNote From QoLog"); }
};

TEST_P(VoucherRenumberTest, NumbersFollowTheDatesAndTheLinksFollow)
{
    // By date, then by old number within a day: JZ0003 of the 5th becomes JZ0001, JZ0001 of the
    // 7th becomes JZ0002 and JZ0007 becomes JZ0003. New numbers collide with old ones still in
    // use, so a line updated twice would end up under the wrong voucher. J0004 and February's
    // JZ0005 stay.
    voucher("20240105", "JZ0003", QString(), true);
    voucher("20240107", "JZ0001", QString(), true);
    voucher("20240107", "JZ0007");
    voucher("20240106", "J0004");
    voucher("20240201", "JZ0005");
    ASSERT_TRUE(renumber("202401", "JZ")) << error().toStdString();
    EXPECT_EQ(numbers(), (QStringList{"J0004", "JZ0001", "JZ0002", "JZ0003", "JZ0005"}));
    // The lines and the cashier rows keep to their voucher: JZ0003 of the 5th is now JZ0001.
    EXPECT_EQ(rows("CWBOOK1"), (QStringList{"202401/J0004:J0004", "202401/J0004:J0004", "202401/JZ0001:JZ0003",
                                            "202401/JZ0001:JZ0003", "202401/JZ0002:JZ0001", "202401/JZ0002:JZ0001",
                                            "202401/JZ0003:JZ0007", "202401/JZ0003:JZ0007", "202402/JZ0005:JZ0005",
                                            "202402/JZ0005:JZ0005"}));
    EXPECT_EQ(rows("CWBOOK2"), (QStringList{"202401/JZ0001:JZ0003", "202401/JZ0002:JZ0001"}));
    EXPECT_EQ(logs(), QStringList{"2024年01月的所有“JZ”字凭证的凭证号重排。"});
}

// Where each voucher keeps one unit, the lines of a voucher without a unit follow its new
// number also when their unit is stored as NULL, which is an empty one.
TEST_P(VoucherRenumberTest, LinesWithoutAUnitFollowTheirVoucher)
{
    voucher("20240105", "J0003");
    voucher("20240107", "J0001");
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set HDO=NULL"))) << error().toStdString();
    ASSERT_TRUE(renumber("202401", "J")) << error().toStdString();
    EXPECT_EQ(rows("CWBOOK1"),
              (QStringList{"202401/J0001:J0003", "202401/J0001:J0003", "202401/J0002:J0001", "202401/J0002:J0001"}));
}

TEST_P(VoucherRenumberTest, AllClassesCountedApart)
{
    voucher("20240105", "J0004");
    voucher("20240106", "J0009");
    voucher("20240107", "JZ0002");
    // Empty letters take in every class, each counting from 1: J0004 and J0009 become J0001 and
    // J0002, while JZ0002 becomes JZ0001.
    ASSERT_TRUE(renumber("202401", QString())) << error().toStdString();
    EXPECT_EQ(numbers(), (QStringList{"J0001", "J0002", "JZ0001"}));
}

TEST_P(VoucherRenumberTest, YearNumberingCountsTheWholeYear)
{
    // With numbering by year, the period 202402 stands for all of 2024: January's J0001 counts
    // too, so February's vouchers become J0002 and J0003 instead of starting at 1.
    parameter(0, 1);
    voucher("20240110", "J0001");
    voucher("20240210", "J0005");
    voucher("20240211", "J0009");
    ASSERT_TRUE(renumber("202402", "J")) << error().toStdString();
    EXPECT_EQ(numbers(), (QStringList{"J0001", "J0002", "J0003"}));
}

TEST_P(VoucherRenumberTest, MovingOpensAGapAndTheLinksFollow)
{
    voucher("20240103", "JZ0003", QString(), true);
    voucher("20240105", "JZ0005", QString(), true);
    voucher("20240106", "JZ0006", QString(), true);
    voucher("20240106", "J0005");
    voucher("20240206", "JZ0005");
    ASSERT_TRUE(shift("202401", "JZ0005")) << error().toStdString();
    // Sorted by month first, so the last JZ0005 is February's, untouched like J0005 of the other
    // class and the lower JZ0003.
    EXPECT_EQ(numbers(), (QStringList{"J0005", "JZ0003", "JZ0006", "JZ0007", "JZ0005"}));
    EXPECT_EQ(rows("CWBOOK2"), (QStringList{"202401/JZ0003:JZ0003", "202401/JZ0006:JZ0005", "202401/JZ0007:JZ0006"}));
    EXPECT_EQ(column("Select CER From CWBOOK1 Where MRY='JZ0006'"), (QStringList{"JZ0007", "JZ0007"}));
    EXPECT_EQ(logs(), QStringList{"在2024年01月的所有“JZ”字的凭证中,把凭证“2024年01月№JZ0005”及其之后的凭证的凭证号向后移动1号。"});
}

TEST_P(VoucherRenumberTest, MovingPastTheLastNumberIsRefused)
{
    // JZ9999 has no four-digit successor, so the whole shift is refused and JZ9998 keeps its
    // number as well.
    voucher("20240103", "JZ9998");
    voucher("20240103", "JZ9999");
    EXPECT_FALSE(shift("202401", "JZ9998"));
    // The refusal is the caller's to show: recorded once, shown by nobody here.
    EXPECT_EQ(error(), QStringLiteral("移动号数太大！"));
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_EQ(numbers(), (QStringList{"JZ9998", "JZ9999"}));
    // Nothing at or after the number: nothing to move.
    EXPECT_FALSE(shift("202401", "JZ9999A"));
}

TEST_P(VoucherRenumberTest, AFailureAtAnyStatementLeavesEveryTableAsItWas)
{
    voucher("20240105", "JZ0003", QString(), true);
    voucher("20240107", "JZ0001", QString(), true);
    // Covers the directory, the lines, the cashier rows and the log, so a log entry left behind by
    // a failed run would show up too.
    const auto state = [this] { return rows("CWDIR1") + rows("CWBOOK1") + rows("CWBOOK2") + logs(); };
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "renumber");
        failEachStatement(
            [&] {
                CCwBill work;
                return move ? ShiftVoucherNumbers(header("20240101", "JZ0001"), &db)
                            : work.RenumberVouchers(&db, QString(), "202401", "JZ");
            },
            state);
    }
}

QOLT_ENGINE_SUITE(VoucherRenumberTest);
