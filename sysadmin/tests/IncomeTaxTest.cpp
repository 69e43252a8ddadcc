/*
 * Tests the income tax rules below the dialog, from pure calculation to stored table. The plain
 * tests take the default rows and bracket lists in memory. The fixture tests need a database: they
 * check a single row, then a change against the brackets already stored, then the replacement of
 * the whole table. Refusals are read back from the connection's last error text.
 */
#include "sysadmin/tests/SysAdminCoreFixture.h"

#include "foundation/database/QoTransaction.h"
#include "sysadmin/IncomeTax.h"

#include <gtest/gtest.h>

namespace {

// Drops the first default row, the yearly deduction, because ComputeIncomeTax expects tax brackets
// only. The amount passed with them is therefore already net of the deduction.
QList<CQords> defaultBrackets()
{
    QList<CQords> rows;
    BuildDefaultIncomeTaxTable(rows);
    rows.removeFirst();
    return rows;
}

TEST(IncomeTaxTable, TheDefaultRowsAndTheTaxOfAnAmount)
{
    QList<CQords> rows;
    ASSERT_EQ(BuildDefaultIncomeTaxTable(rows), 8);
    QStringList names;
    for (const CQords& r : rows)
        names << CQoIncomTax(r).GetName();
    EXPECT_EQ(names, (QStringList{"基本费用扣除额(年度)", "0～36,000元", "36,000～144,000元", "144,000～300,000元",
                                  "300,000～420,000元", "420,000～660,000元", "660,000～960,000元", "超过960,000元"}));
    EXPECT_EQ(rows.at(0).GetDouble(CQoIncomTax::ColStart), 60000);

    struct Case {
        double amount;
        double tax;
    };
    const Case cases[] = {
        {50000, 2480.00},   // 36,000 × 3% + 14,000 × 10%
        {0, 0},
        {-100, 0},
        {36000, 1080},      // exactly at the second bracket's start: nothing of it
        {36000.0005, 1080}, // within the tolerance
        {1000000, 268080},  // above 960,000 the last rate for the rest
        {100.005, 3.0},     // 3.00015 to cents
    };
    const QList<CQords> brackets = defaultBrackets();
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ComputeIncomeTax(c.amount, brackets), c.tax) << c.amount;
}

TEST(IncomeTaxTable, BracketsMustStartAboveAllBeforeThem)
{
    using S = CIncomeTaxStep;
    EXPECT_EQ(CheckIncomeTaxOrder({S{0, 60000}, S{1, 0}, S{2, 36000}, S{3, 144000}}), QString());
    // The deduction is left out of the order.
    EXPECT_EQ(CheckIncomeTaxOrder({S{0, 0}, S{1, 0}, S{2, 100}}), QString());
    // Starts closer than the tolerance count as equal, so 36000.0005 repeats 36000; the message
    // prints two decimals, which makes both look the same.
    EXPECT_EQ(CheckIncomeTaxOrder({S{0, 60000}, S{1, 0}, S{2, 36000}, S{3, 36000.0005}}),
              QStringLiteral("起点金额数不能重复：\n2 -- 36000.00\n3 -- 36000.00"));
    EXPECT_EQ(CheckIncomeTaxOrder({S{0, 60000}, S{1, 0}, S{2, 36000}, S{3, 20000}}),
              QStringLiteral("起点金额数和序号大小顺序不一致：\n2 -- 36000.00\n3 -- 20000.00"));
    // Bracket 10 follows bracket 9, whatever the texts' order.
    QList<S> many{S{0, 0}};
    for (int i = 1; i <= 10; ++i)
        many << S{i, i * 1000.0};
    EXPECT_EQ(CheckIncomeTaxOrder(many), QString());
}

class IncomeTaxTest : public SysAdminCoreTest {
protected:
    // Returns the error text of the row check, empty when the row is accepted. The old text is
    // cleared first so that an earlier refusal cannot be taken for this one. The row is passed by
    // reference because the check may change it, as it does with the deduction's rate.
    QString refusal(CQoIncomTax& row)
    {
        CQoShowErrors quiet(&db, false);
        db.SetErrorText(QString());
        row.ValidateCodeName(&db, 0);
        return db.GetLastError();
    }
    CQoIncomTax row(const char* code, double start, double rate)
    {
        CQoIncomTax r;
        r.SetCode(QString::fromLatin1(code));
        r.SetName(QStringLiteral("档"));
        r.GetDouble(CQoIncomTax::ColStart) = start;
        r.GetDouble(CQoIncomTax::ColRate) = rate;
        return r;
    }
};

TEST_P(IncomeTaxTest, TheRowChecks)
{
    struct Case {
        const char* code;
        double start;
        double rate;
        const char* message;
    };
    // The start may be zero but not negative, and the rate must lie strictly between 0 and 100.
    // Code 0, the deduction, passes with rate 5 because its rate is reset, not refused.
    const Case cases[] = {
        {"2", -0.01, 10, "起点金额不能小于0.00元！"},
        {"2", 100, 0, "税率应该大于0％！"},
        {"2", 100, 100, "税率应该小于100％！"},
        {"2", 100, 99.99, ""},
        {"0", 60000, 5, ""},
    };
    for (const Case& c : cases) {
        CQoIncomTax r = row(c.code, c.start, c.rate);
        const QString text = refusal(r);
        if (*c.message) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.message))) << c.code << ' ' << c.start << ' ' << text.toStdString();
        }
        else {
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        }
    }
    // The deduction's rate is forced to 0.
    CQoIncomTax deduction = row("0", 60000, 5);
    refusal(deduction);
    EXPECT_EQ(deduction.Rate(), 0);

    const CQoIncomTaxTable& table = QoTableClassOf<CQoIncomTaxTable>();
    const CQoIncomTax first = row("1", 0, 3);
    const CQoIncomTax renamed = row("9", 0, 3);
    // Here 1 goes with an old and a new row for a change, and 2 with a null new row for a
    // deletion. Renumbering the first bracket from 1 to 9 is refused, while passing the same row
    // twice keeps the number and is allowed.
    EXPECT_FALSE(table.CheckUnitRight(&db, 0, 1, first, &renamed));
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("不能修改第一档税率的序号"))) << db.GetLastError().toStdString();
    EXPECT_FALSE(table.CheckUnitRight(&db, 0, 2, row("0", 60000, 0), nullptr));
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("不能删除操作基本费用扣除额(年度)"))) << db.GetLastError().toStdString();
    EXPECT_TRUE(table.CheckUnitRight(&db, 0, 1, first, &first));
    EXPECT_TRUE(table.CheckUnitRight(&db, 0, 2, row("2", 36000, 10), nullptr));
}

TEST_P(IncomeTaxTest, AChangeIsCheckedAgainstTheStoredBrackets)
{
    ASSERT_TRUE(InstallDefaultIncomeTaxTable(&db)) << db.GetLastError().toStdString();
    const CQoIncomTaxTable& table = QoTableClassOf<CQoIncomTaxTable>();
    const CQoset none;
    // Bracket 3 moved onto bracket 2's start.
    CQoIncomTax moved = row("3", 36000, 20);
    EXPECT_FALSE(table.CanChange(&db, 0, moved, none, 0, &moved));
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("起点金额数不能重复"))) << db.GetLastError().toStdString();
    // A new bracket 8 below bracket 7.
    const CQoIncomTax low = row("8", 900000, 50);
    // 900,000 is below bracket 7's stored start of 960,000, so number and amount would disagree;
    // 2,000,000 below fits. A new row is checked with 1 and a null last argument, a changed one
    // with 0 and the row itself.
    EXPECT_FALSE(table.CanChange(&db, 0, low, none, 1, nullptr));
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("起点金额数和序号大小顺序不一致"))) << db.GetLastError().toStdString();
    const CQoIncomTax high = row("8", 2000000, 50);
    EXPECT_TRUE(table.CanChange(&db, 0, high, none, 1, nullptr)) << db.GetLastError().toStdString();
}

// The defaults without the window: they replace the whole table, and an insert that fails
// leaves the table the operator had.
TEST_P(IncomeTaxTest, TheDefaultsReplaceTheTableWholeOrNotAtAll)
{
    ASSERT_TRUE(InstallDefaultIncomeTaxTable(&db));
    // The changed rate and the ninth row mark the table as the operator's, so the checks below can
    // tell it from a fresh set of defaults.
    exec(QStringLiteral("Update QoIncomTax Set RATE=4 Where KNO='1'"));
    exec(QStringLiteral("Insert Into QoIncomTax (KNO,NA,MY,RATE) Values ('8','超高',5000000,50)"));
    {
        CQoShowErrors quiet(&db, false);
        int inserts = 0;
        CQodbs::SetStatementFault([&inserts](const QString& sql) {
            // The counter moves only on Insert statements, since && stops at the first false. The
            // fifth insert fails after four have succeeded, which leaves a half-filled table to be
            // rolled back.
            return sql.trimmed().startsWith(QStringLiteral("Insert"), Qt::CaseInsensitive) && ++inserts == 5;
        });
        EXPECT_FALSE(ResetIncomeTaxTable(&db));
        // The hook holds a reference to the local counter, so it must be removed before this block
        // ends; the second reset also needs its inserts to succeed.
        CQodbs::SetStatementFault(nullptr);
    }
    // The failed reset must close its own transaction and bring back all nine rows with the edited
    // rate of 4.
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(count(QStringLiteral("QoIncomTax")), 9);
    EXPECT_EQ(scalar(QStringLiteral("Select RATE From QoIncomTax Where KNO='1'")).toDouble(), 4);
    ASSERT_TRUE(ResetIncomeTaxTable(&db)) << db.GetLastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("QoIncomTax")), 8);
    EXPECT_EQ(scalar(QStringLiteral("Select RATE From QoIncomTax Where KNO='1'")).toDouble(), 3);
}

QOLT_ENGINE_SUITE(IncomeTaxTest);

} // namespace
