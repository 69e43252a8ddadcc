#include "VoucherCoreFixture.h"

#include <gtest/gtest.h>

namespace {
const QString kChanged = QStringLiteral("账簿数据已被其他操作员修改，请刷新后重新记账！");
}

// The cashier's register of a bank account: its period check, its rows and opening, and its
// posting, alone and with a second cashier on another connection.
class RegisterRowsTest : public VoucherCoreTest {
protected:
    // A row of the cashier book, stored unless asked otherwise.
    CCwBill cashRow(const QString& date, const QString& account, int f, double amount, const QString& dz = "3",
                    const QString& source = "0", const QString& bill = QString(), const QString& unitCode = QString())
    {
        CCwBill r = line(unitCode, date.left(6), QString(), account, f, amount);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColReconcile) = dz;
        r.GetStr(CCwBill::ColSource) = source;
        r.GetStr(CCwBill::ColDocument) = bill;
        r.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        r.GetStr(CCwBill::ColSummary) = QStringLiteral("行%1").arg(amount);
        return r;
    }
    void store(const CCwBill& r) { insert(r, QoLedgerBook2); }

    // The cashier book as text, one line per row in a fixed order.
    QStringList book()
    {
        QStringList cols[6];
        db.QueryColumns(QStringLiteral("Select rtrim(HDO),rtrim(T),rtrim(KNO),rtrim(DZ),rtrim(CER),MY From CWBOOK2"),
                        cols, 6);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(cols[0][i], cols[1][i], cols[2][i], cols[3][i], cols[4][i])
                       .arg(cols[5][i].toDouble());
        // Sorted here: the engines order an empty unit apart from NULL differently.
        out.sort();
        return out;
    }
    QStringList lineNumbers(const QString& where)
    {
        return column(QStringLiteral("Select RN From CWBOOK2 ") + where + QStringLiteral(" Order By T,MY"));
    }

    int post(CQodbs* on, const QList<CQords>& loaded, QList<CQords> rows, bool allMarks = false,
             const QString& account = QStringLiteral("1002"))
    {
        CQoShowErrors quiet(on, false);
        return CCwBill().SaveRegisterRows(on, QStringLiteral("20230401"), QStringLiteral("20230430"), QString(),
                                          account, allMarks, loaded, rows);
    }
    QList<CQords> loadApril(CQodbs* on, bool allMarks = false)
    {
        QList<CQords> rows;
        EXPECT_GE(CCwBill().SelectRegisterRows(on, QStringLiteral("20230401"), QStringLiteral("20230430"), QString(),
                                               QStringLiteral("1002"), allMarks, rows),
                  0)
            << on->GetLastError().toStdString();
        return rows;
    }
};

TEST_P(RegisterRowsTest, PeriodSpanOfTheDates)
{
    const struct {
        const char* from;
        const char* to;
        int result;
        const char* fromPeriod;
        const char* toPeriod;
        const char* error;
    } cases[] = {
        {"20230401", "20240331", 1, "202304", "202403", ""},
        {"20230401", "20240401", 0, "", "", "起止时间跨度超过一年"},
        {"2023", "2023", 1, "202301", "202301", ""},
        {"202304", "202403", 1, "202304", "202403", ""},
        {"202304", "202404", 0, "", "", "起止时间跨度超过一年"},
        {"2021", "2021", 0, "", "", "在本数据文件中，不能操作2021年度的数据！"},
    };
    for (const auto& c : cases) {
        db.SetErrorText(QString());
        QString from = QStringLiteral("x"), to = QStringLiteral("x");
        EXPECT_EQ(CCwBill::CheckPeriodSpan(&db, c.from, c.to, from, to), c.result) << c.from << "-" << c.to;
        if (c.result) {
            EXPECT_EQ(from, c.fromPeriod) << c.from;
            EXPECT_EQ(to, c.toPeriod) << c.to;
        } else {
            EXPECT_EQ(db.GetLastError(), QString::fromUtf8(c.error)) << c.from << "-" << c.to;
        }
    }
}

TEST_P(RegisterRowsTest, OpeningAndRowsLeaveTheOtherSidesRowsOutUnlessAllMarks)
{
    CCwBill opening = cashRow("20230101", "100201", 1, 100);
    opening.GetStr(CCwBill::ColBalance) = QStringLiteral("0");
    store(opening);
    store(cashRow("20230315", "100201", 1, 50, "1"));
    store(cashRow("20230316", "100201", 1, 30, "2"));
    store(cashRow("20230320", "1001", 1, 7));
    store(cashRow("20230410", "100201", -1, 20, "2"));
    store(cashRow("20230411", "100201", 1, 40, "3"));

    const struct {
        bool allMarks;
        int count;
        double amount;
        int aprilRows;
    } cases[] = {{false, 2, 150, 1}, {true, 3, 180, 2}};
    for (const auto& c : cases) {
        double amount = -1, quantity = -1, foreign = -1;
        EXPECT_EQ(CCwBill().QueryRegisterOpening(&db, QStringLiteral("20230401"), QString(), QStringLiteral("1002"),
                                                 c.allMarks, amount, quantity, foreign),
                  c.count);
        EXPECT_DOUBLE_EQ(amount, c.amount) << c.allMarks;
        EXPECT_DOUBLE_EQ(quantity, 0);
        EXPECT_DOUBLE_EQ(foreign, 0);
        EXPECT_EQ(loadApril(&db, c.allMarks).size(), c.aprilRows) << c.allMarks;
    }

    // Posting without all marks keeps the other side's April row.
    QList<CQords> loaded = loadApril(&db);
    ASSERT_EQ(post(&db, loaded, loaded), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(count("CWBOOK2", "Where DZ='2' And T='20230410'"), 1);
    EXPECT_EQ(count("CWBOOK2", "Where T='20230411'"), 1);
}

TEST_P(RegisterRowsTest, PostingReplacesEnteredRowsAndUpdatesTheBillsRowOnly)
{
    // A cheque paid from 100201 to 100202 made a row in each account; another unit has a bill
    // of the same number.
    store(cashRow("20230405", "100201", 1, 10));
    store(cashRow("20230406", "100201", -1, 500, "1", "1", "110001"));
    store(cashRow("20230406", "100202", 1, 500, "1", "1", "110001"));
    store(cashRow("20230406", "100201", -1, 500, "1", "1", "110001", "02"));

    QList<CQords> loaded;
    ASSERT_EQ(CCwBill().SelectRegisterRows(&db, "20230401", "20230430", QString(), "100201", true, loaded), 3);
    QList<CQords> rows;
    for (const CQords& r : loaded) {
        if (r.GetStr(CCwBill::ColUnit).isEmpty())
            rows << r;
    }
    ASSERT_EQ(rows.size(), 2);
    // The cashier marks the cheque's row reached by both and gives it its voucher; enters a row
    // of another account, which the posting skips; and a new row.
    rows[1].GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
    rows[1].GetStr(CCwBill::ColNumber) = QStringLiteral("J0007");
    rows << cashRow("20230420", "1001", 1, 9) << cashRow("20230421", "100201", 1, 60);

    const QStringList kept = lineNumbers("Where KNO='100201' And (HDO='' Or HDO Is NULL)");
    const QStringList everyNumber = column(QStringLiteral("Select RN From CWBOOK2"));
    CQoShowErrors quiet(&db, false);
    ASSERT_EQ(CCwBill().SaveRegisterRows(&db, "20230401", "20230430", QString(), "100201", true, loaded, rows), 1)
        << db.GetLastError().toStdString();
    // The party's row in 100202 and the other unit's bill keep their marks.
    const QStringList expected = {"02|20230406|100201|1||500", "|20230405|100201|3||10",
                                  "|20230406|100201|3|J0007|500", "|20230406|100202|1||500",
                                  "|20230421|100201|3||60"};
    EXPECT_EQ(book(), expected);
    // The row posted back unchanged and the bill's row keep their numbers, and so their place
    // among the day's rows; the new row follows every row the book held.
    const QStringList numbers = lineNumbers("Where KNO='100201' And (HDO='' Or HDO Is NULL)");
    ASSERT_EQ(numbers.size(), 3);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(numbers.mid(0, 2), kept);
    for (const QString& n : everyNumber)
        EXPECT_GT(numbers[2].toInt(), n.toInt());
    EXPECT_EQ(count("CWBOOK2", "Where T='20230421' And OPR1='001' And OPR2='001' And LY='0'"), 1);
    EXPECT_EQ(count("QoLog", "Where sNote Like '记账，科目100201，时间%'"), 1);
}

TEST_P(RegisterRowsTest, AFailureAtAnyStatementChangesNothing)
{
    store(cashRow("20230405", "100201", 1, 10));
    store(cashRow("20230406", "100201", -1, 500, "1", "1", "110001"));
    const QList<CQords> loaded = loadApril(&db, true);
    QList<CQords> rows = loaded;
    rows[0].GetDouble(CCwBill::ColAmount) = 11;
    rows[1].GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
    rows << cashRow("20230420", "100201", 1, 9);
    const QStringList before = book();
    const int logs = count("QoLog");

    int failAt = 1;
    for (;; ++failAt) {
        ASSERT_LT(failAt, 50) << "the posting never succeeded";
        int seen = 0;
        CQodbs::SetStatementFault([&seen, failAt](const QString&) { return ++seen == failAt; });
        const int result = post(&db, loaded, rows, true);
        CQodbs::SetStatementFault(nullptr);
        if (result == 1)
            break;
        EXPECT_EQ(book(), before) << "statement " << failAt;
        EXPECT_EQ(count("QoLog"), logs) << "statement " << failAt;
        EXPECT_FALSE(db.GetLastError().isEmpty());
    }
    EXPECT_GT(failAt, 4);
    EXPECT_EQ(count("CWBOOK2", "Where MY=11 Or MY=9 Or DZ='3'"), 3);
}

// Two cashiers on one register, each with a connection of his own: a posting removes only
// what its cashier loaded, and refuses when a loaded row went meanwhile.
TEST_P(RegisterRowsTest, TwoCashiersKeepEachOthersRows)
{
    store(cashRow("20230405", "100201", 1, 10));
    store(cashRow("20230406", "100201", 1, 20));
    CQodbs other;
    ASSERT_TRUE(openOther(other)) << other.GetLastError().toStdString();

    using Post = std::function<int(CQodbs*, const QList<CQords>&, QList<CQords>)>;
    const struct {
        const char* book;
        Post post;
    } books[] = {
        {"register", [this](CQodbs* on, const QList<CQords>& loaded, QList<CQords> rows) {
             return post(on, loaded, rows);
         }},
        {"multi-column", [](CQodbs* on, const QList<CQords>& loaded, QList<CQords> rows) {
             CQoShowErrors quiet(on, false);
             return CCwBill().ReplaceMultiColumnRows(on, loaded, rows);
         }},
    };
    for (const auto& b : books) {
        // A loads April; B adds a row and posts; A posts his edit: B's row stays.
        QList<CQords> aLoaded = loadApril(&db);
        QList<CQords> bLoaded = loadApril(&other);
        QList<CQords> bRows = bLoaded;
        bRows << cashRow("20230425", "100201", 1, 70);
        ASSERT_EQ(b.post(&other, bLoaded, bRows), 1) << b.book << other.GetLastError().toStdString();
        QList<CQords> aRows = aLoaded;
        aRows[0].GetDouble(CCwBill::ColAmount) += 1;
        ASSERT_EQ(b.post(&db, aLoaded, aRows), 1) << b.book << db.GetLastError().toStdString();
        EXPECT_EQ(count("CWBOOK2", "Where MY=70"), 1) << b.book;
        EXPECT_EQ(count("CWBOOK2"), 3) << b.book;

        // A loads again; B deletes a row A loaded; A's posting is refused and changes nothing.
        aLoaded = loadApril(&db);
        bLoaded = loadApril(&other);
        bRows = bLoaded;
        bRows.removeLast();
        ASSERT_EQ(b.post(&other, bLoaded, bRows), 1) << b.book << other.GetLastError().toStdString();
        const QStringList before = book();
        aRows = aLoaded;
        aRows << cashRow("20230426", "100201", 1, 80);
        EXPECT_EQ(b.post(&db, aLoaded, aRows), 0) << b.book;
        EXPECT_EQ(db.GetLastError(), kChanged) << b.book;
        EXPECT_EQ(book(), before) << b.book;

        // After a refresh the posting goes through.
        aLoaded = loadApril(&db);
        aRows = aLoaded;
        ASSERT_EQ(b.post(&db, aLoaded, aRows), 1) << b.book << db.GetLastError().toStdString();
        EXPECT_EQ(count("CWBOOK2"), 2) << b.book;
    }
}

// The bill's row a cashier loaded went with its bill meanwhile: the posting is refused.
TEST_P(RegisterRowsTest, PostingRefusesWhenTheLoadedBillRowIsGone)
{
    store(cashRow("20230405", "100201", 1, 10));
    store(cashRow("20230406", "100201", -1, 500, "1", "1", "110001"));
    const QList<CQords> loaded = loadApril(&db, true);
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK2 Where LY='1'")));
    QList<CQords> rows = loaded;
    rows[0].GetDouble(CCwBill::ColAmount) = 12;
    rows[1].GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
    const QStringList before = book();
    EXPECT_EQ(post(&db, loaded, rows, true), 0);
    // The refusal names the bill's row.
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("20230406 票据110001"))) << db.GetLastError().toStdString();
    EXPECT_TRUE(db.GetLastError().endsWith(QStringLiteral("已被其他操作员修改，请刷新后重新记账！")))
        << db.GetLastError().toStdString();
    EXPECT_EQ(book(), before);
}

QOLT_ENGINE_SUITE(RegisterRowsTest);
