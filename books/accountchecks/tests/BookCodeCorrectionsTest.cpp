#include "AccountChecksCoreFixture.h"

#include "books/accountchecks/BookCodeCorrections.h"
#include "foundation/util/tests/PrintQString.h"

// The book of unit 01 uses 1009 (missing), 10_1 (missing; "_" must not match 1001), 5001 (a
// parent), 5002 (missing), 1001 (right) and staff 99 (missing); unit 02 uses 1009; sub-unit
// 0101 uses 1009, which its own chart holds.
class BookCodeCorrectionsTest : public AccountChecksCoreTest {
protected:
    void SetUp() override
    {
        AccountChecksCoreTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        subject(1, QStringLiteral("01"));
        unitAccount(QStringLiteral("0101"), QStringLiteral("1009"));
        for (const char* code : {"1009", "5001", "5002", "10_1", "1001"})
            bookLine(QStringLiteral("01"), QString::fromLatin1(code));
        bookLine(QStringLiteral("01"), QStringLiteral("1001"), QStringLiteral("99"));
        bookLine(QStringLiteral("02"), QStringLiteral("1009"));
        bookLine(QStringLiteral("0101"), QStringLiteral("1009"));
    }
    void bookLine(const QString& unitCode, const QString& account, const QString& staff = QString())
    {
        CCwBill row = line(unitCode, QStringLiteral("202303"), QStringLiteral("J0001"), account, 1, 10);
        row.GetStr(CCwBill::ColAux0 + 1) = staff;
        insert(row);
    }
    // "unit/account/staff" of each line, sorted.
    QStringList book()
    {
        QStringList lines = rows("Select rtrim(HDO),rtrim(KNO),rtrim(K1) From CWBOOK1", 3);
        lines.sort();
        return lines;
    }
    // The rows of the book code check of the accounting books.
    QList<CQords> checkRows()
    {
        QList<CQords> found;
        EXPECT_GE(CCwBill().ListInvalidBookCodes(&db, QoLedgerBook1, found), 0) << error().toStdString();
        return found;
    }
    // The correction of the check row of the unit and faulty code (its group letter in front).
    CwBookCodeCorrection correction(const QString& unitCode, const QString& code, const QString& to)
    {
        for (const CQords& row : checkRows()) {
            if (row.GetStr(0).trimmed() == unitCode && row.GetStr(1).trimmed() == code)
                return MakeBookCodeCorrection(row, QoModuleAccounting, to);
        }
        ADD_FAILURE() << "no check row " << unitCode.toStdString() << "/" << code.toStdString();
        return {};
    }
};

// A check row names its unit, its code without the group letter, the table the code belongs to
// (the module's chart for an account) and whether the code is missing or no leaf.
TEST_P(BookCodeCorrectionsTest, TheCheckRowsReadAsUnitCodeTableAndFault)
{
    QStringList read;
    for (const CQords& row : checkRows()) {
        read << QStringLiteral("%1|%2|%3|%4")
                    .arg(BookCheckUnit(row).trimmed(), BookCheckBadCode(row).trimmed())
                    .arg(BookCheckTableType(row, QoModuleAccounting))
                    .arg(BookCheckCodeMissing(row) ? QStringLiteral("missing") : QStringLiteral("no leaf"));
    }
    read.sort();
    EXPECT_EQ(read, (QStringList{"01|1009|1|missing", "01|10_1|1|missing", "01|5001|1|no leaf", "01|5002|1|missing",
                                 "01|99|1001|missing", "02|1009|1|missing"}));
    // The module names the chart of an account; an auxiliary code's table is its group's.
    for (const CQords& row : checkRows()) {
        const bool subject = row.GetStr(1).startsWith(u'B');
        EXPECT_EQ(BookCheckTableType(row, QoModuleCashier), subject ? QoAccountSubjects + 1 : int(QoModuleCashier));
    }
}

// A correction may take a leaf of the row's own table in the row's own unit only.
TEST_P(BookCodeCorrectionsTest, ACorrectionTakesALeafOfItsTableAndUnit)
{
    const struct {
        const char* unit;
        int table;
        const char* code;
        bool takes;
    } cases[] = {
        {"01", QoAccountLedger, "1001", true},     {"01", QoAccountLedger, "100201", true},
        {"01", QoAccountLedger, "1002", false},    {"01", QoAccountLedger, "9999", false},
        {"01", QoAccountLedger, "", false},        {"0101", QoAccountLedger, "1009", true},
        {"01", QoAccountLedger, "1009", false},    {"01", QoAccountSubjects + 1, "001", true},
        {"01", QoAccountSubjects + 1, "99", false}, {"01", QoAccountSubjects + 1, "1001", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + "/" + std::to_string(c.table) + "/" + c.code);
        CwBookCodeCorrection k;
        k.unit = QString::fromLatin1(c.unit);
        k.badCode = QStringLiteral("1009");
        k.tableType = c.table;
        k.correction = QString::fromLatin1(c.code);
        const int result = CheckBookCodeCorrection(&db, k);
        EXPECT_GE(result, 0) << error().toStdString();
        EXPECT_EQ(result == 1, c.takes);
    }
}

// The corrections rewrite the faulty code of their own unit only (sub-unit 0101 and unit 02 keep
// 1009; "10_1" is no pattern that takes 1001 along); one that may not be taken is left out and
// the others are written; the indexes written are told.
TEST_P(BookCodeCorrectionsTest, CorrectionsRewriteTheirOwnUnitAndLeaveOutTheInvalid)
{
    const QList<CwBookCodeCorrection> corrections{
        correction(QStringLiteral("01"), QStringLiteral("1009"), QStringLiteral("1001")),
        correction(QStringLiteral("01"), QStringLiteral("5001"), QStringLiteral("5001")),
        correction(QStringLiteral("01"), QStringLiteral("10_1"), QStringLiteral("100201")),
        correction(QStringLiteral("01"), QStringLiteral("B99"), QStringLiteral("001")),
        correction(QStringLiteral("01"), QStringLiteral("5002"), QString()),
    };
    QList<int> corrected{7};
    ASSERT_TRUE(ApplyBookCodeCorrections(&db, QoModuleAccounting, corrections, &corrected)) << error().toStdString();
    EXPECT_EQ(corrected, (QList<int>{0, 2, 3}));
    EXPECT_EQ(book(), (QStringList{"01/1001/", "01/1001/", "01/1001/001", "01/100201/", "01/5001/", "01/5002/",
                                   "0101/1009/", "02/1009/"}));
    EXPECT_FALSE(db.IsInTransaction());
}

// A statement that fails, wherever it comes, leaves the whole book as it was and the pass
// failed, its corrections untold.
TEST_P(BookCodeCorrectionsTest, AFailedStatementLeavesTheBookAsItWas)
{
    const QList<CwBookCodeCorrection> corrections{
        correction(QStringLiteral("01"), QStringLiteral("1009"), QStringLiteral("1001")),
        correction(QStringLiteral("02"), QStringLiteral("1009"), QStringLiteral("100201")),
        correction(QStringLiteral("01"), QStringLiteral("B99"), QStringLiteral("002")),
    };
    failEachStatement(
        [&] {
            QList<int> corrected{7};
            const bool ok = ApplyBookCodeCorrections(&db, QoModuleAccounting, corrections, &corrected);
            EXPECT_EQ(corrected, (ok ? QList<int>{0, 1, 2} : QList<int>{7}));
            return ok;
        },
        [this] { return book(); });
}

QOLT_ENGINE_SUITE(BookCodeCorrectionsTest);
