#include "books/consolidation/VoucherCounterpart.h"
#include "ledger/tests/VoucherCoreFixture.h"

#include <gtest/gtest.h>

// Marking vouchers as internal transactions: the list's filters, the mark in the three tables,
// its log lines, and a confirmation that is refused or fails leaving everything as it was.
class VoucherCounterpartTest : public VoucherCoreTest {
protected:
    // A voucher of March 2023 with one line: its directory row, its book line and its
    // cash-flow record.
    void voucher(const QString& number, const QString& hb, const QString& unit = QString(),
                 const QString& lineUnit = QString())
    {
        CCwBill r = line(unit, QStringLiteral("202303"), number, QStringLiteral("1001"), 1, 10);
        r.GetStr(CCwBill::ColRelatedUnit) = hb;
        insert(r, QoLedgerDir1);
        r.SetUnit(lineUnit.isEmpty() ? unit : lineUnit);
        insert(r);
        insert(r, QoLedgerCashFlow);
    }
    QStringList listed(const CPzHbFilter& filter)
    {
        QList<CQords> rows;
        EXPECT_GE(SelectCounterpartVouchers(&db, filter, rows), 0) << db.GetLastError().toStdString();
        QStringList numbers;
        for (const CQords& r : rows)
            numbers << r.GetStr(CCwBill::ColNumber).trimmed();
        return numbers;
    }
    // HB of the voucher in the directory, the book and the cash-flow records.
    QStringList marks(const QString& number)
    {
        QStringList out;
        for (const char* table : {"CwDir1", "CwBook1", "CwBookC"})
            out << column(QStringLiteral("Select rtrim(HB) From %1 Where CER='%2'").arg(QLatin1String(table), number))
                       .join(u'|');
        return out;
    }
    // The log lines in text order (several may share one second).
    QStringList logLines()
    {
        QStringList lines = column(QStringLiteral("Select sNote From QoLog"));
        lines.sort();
        return lines;
    }
    CCwBill key(const QString& number, const QString& hb)
    {
        CCwBill v;
        v.GetStr(CCwBill::ColMonth) = QStringLiteral("202303");
        v.GetStr(CCwBill::ColNumber) = number;
        v.GetStr(CCwBill::ColRelatedUnit) = hb;
        return v;
    }
};

TEST_P(VoucherCounterpartTest, ListFiltersArePrefixes)
{
    voucher(QStringLiteral("J0001"), QStringLiteral("01"));
    voucher(QStringLiteral("J0002"), QStringLiteral("0101"));
    voucher(QStringLiteral("J0003"), QStringLiteral("02"));
    voucher(QStringLiteral("JZ0004"), QStringLiteral("0_"));
    voucher(QStringLiteral("J0005"), QString());
    const struct {
        const char* month;
        const char* letters;
        const char* counterpart;
        const char* expected;
    } cases[] = {
        {"03", "", "", "J0001 J0002 J0003 J0005 JZ0004"},
        {"", "", "01", "J0001 J0002"},
        // Typed wildcards match only themselves.
        {"03", "", "0_", "JZ0004"},
        {"03", "JZ", "", "JZ0004"},
        {"03", "J_", "", ""},
        {"04", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.month) + "/" + c.letters + "/" + c.counterpart);
        CPzHbFilter f;
        f.year = QStringLiteral("2023");
        f.month = QString::fromLatin1(c.month);
        f.letters = QString::fromLatin1(c.letters);
        f.counterpart = QString::fromLatin1(c.counterpart);
        EXPECT_EQ(listed(f).join(u' '), QString::fromLatin1(c.expected));
    }
}

// While a voucher may hold lines of several units, a line of the unit lists the voucher.
TEST_P(VoucherCounterpartTest, VoucherOfSeveralUnitsListedByItsLines)
{
    voucher(QStringLiteral("J0001"), QString(), QString(), QStringLiteral("0201"));
    voucher(QStringLiteral("J0002"), QString(), QStringLiteral("03"));
    CPzHbFilter f;
    f.year = QStringLiteral("2023");
    f.unit = QStringLiteral("02");
    parameter(24, 0);
    EXPECT_EQ(listed(f), QStringList{QStringLiteral("J0001")});
    parameter(24, 1);
    EXPECT_EQ(listed(f), QStringList());
}

TEST_P(VoucherCounterpartTest, MarkChangeRepeatAndCancel)
{
    parameter(24, 0);
    voucher(QStringLiteral("0005"), QString());
    voucher(QStringLiteral("0006"), QString());
    const struct {
        const char* old;
        const char* code;
        const char* log; // empty: no new log line
    } steps[] = {
        {"", "01", "202303_0005的内部交易确认：01(甲公司)"},
        {"01", "02", "修改202303_0005的内部交易确认：01->02"},
        {"02", "02", ""},
        {"02", "", "取消202303_0005的内部交易确认：02"},
        // The code is a value, quote and all.
        {"", "0'1", "202303_0005的内部交易确认：0'1(甲公司)"},
    };
    QStringList expectedLog;
    for (const auto& s : steps) {
        const QString code = QString::fromUtf8(s.code);
        SCOPED_TRACE(code.toStdString());
        QString error;
        ASSERT_TRUE(ConfirmInternalTransactions(&db, {key(QStringLiteral("0005"), QString::fromUtf8(s.old))}, code,
                                                QStringLiteral("甲公司"), &error))
            << error.toStdString();
        EXPECT_EQ(marks(QStringLiteral("0005")), QStringList(3, code));
        EXPECT_EQ(marks(QStringLiteral("0006")), QStringList(3, QString()));
        if (*s.log)
            expectedLog << QString::fromUtf8(s.log);
        expectedLog.sort();
        EXPECT_EQ(logLines(), expectedLog);
    }
}

// A closed month among the selected vouchers, or a statement that fails halfway, leaves every
// voucher and the log as they were.
TEST_P(VoucherCounterpartTest, RefusedOrFailedConfirmationChangesNothing)
{
    parameter(24, 0);
    voucher(QStringLiteral("0005"), QStringLiteral("01"));
    voucher(QStringLiteral("0006"), QString());
    CCwBill closed = key(QStringLiteral("0006"), QString());
    closed.GetStr(CCwBill::ColMonth) = QStringLiteral("202302");
    services->closed = QStringLiteral("202302");
    QString error;
    EXPECT_FALSE(ConfirmInternalTransactions(&db, {key(QStringLiteral("0005"), QStringLiteral("01")), closed},
                                             QStringLiteral("02"), QStringLiteral("乙公司"), &error));
    EXPECT_FALSE(error.isEmpty());

    services->closed = QStringLiteral("202212");
    int statements = 0;
    CQodbs::SetStatementFault([&](const QString& sql) {
        // The second voucher's cash-flow update fails.
        return sql.contains(QLatin1String("Update"), Qt::CaseInsensitive) && ++statements == 6;
    });
    error.clear();
    EXPECT_FALSE(ConfirmInternalTransactions(
        &db, {key(QStringLiteral("0005"), QStringLiteral("01")), key(QStringLiteral("0006"), QString())},
        QStringLiteral("02"), QStringLiteral("乙公司"), &error));
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(statements, 6);

    EXPECT_EQ(marks(QStringLiteral("0005")), QStringList(3, QStringLiteral("01")));
    EXPECT_EQ(marks(QStringLiteral("0006")), QStringList(3, QString()));
    EXPECT_TRUE(logLines().isEmpty());
}

QOLT_ENGINE_SUITE(VoucherCounterpartTest);
