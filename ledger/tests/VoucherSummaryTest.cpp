/*
 * Checks voucher summaries against a test database, then the helpers that blank or refill repeated
 * values on voucher lines. The database cases write vouchers through voucher() or insert(), and
 * summary() condenses the answer into one string to compare. The helper cases need no database:
 * runRepeat() builds the lines and their texts in memory, runs one helper and returns one string
 * per line. Account, direction, summary and the code of group 1 are the values that vary there.
 */
#include "VoucherCoreFixture.h"

#include <gtest/gtest.h>

class VoucherSummaryTest : public VoucherCoreTest {
protected:
    // A voucher of the lines ("account F amount") with its directory row and attachments.
    void voucher(const QString& month, const QString& number, const QString& unit, int attachments,
                 const QList<std::tuple<QString, int, double>>& lines)
    {
        // The fifteenth stands for the whole month: month "202303" gives the date "20230315". The
        // directory row and every line are built from the same header values, which is what ties
        // them together as one voucher.
        CCwBill dir = header(month + QStringLiteral("15"), number, unit);
        dir.GetLong(CCwBill::ColAttachments) = attachments;
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on
        // without the lines of this voucher.
        ASSERT_EQ(CQordsSql::Insert(dir, &db, QoLedgerDir1), 1) << error().toStdString();
        for (const auto& [account, f, amount] : lines) {
            CCwBill row = header(month + QStringLiteral("15"), number, unit);
            row.GetStr(CCwBill::ColAccount) = account;
            row.GetLong(CCwBill::ColDirection) = f;
            row.GetDouble(CCwBill::ColAmount) = amount;
            insert(row);
        }
    }
    // "account debit/credit" of each summary row.
    std::string summary(const QString& keys, const QString& account, int* attachments = nullptr)
    {
        CQoShowErrors quiet(&db, false);
        CCwBill work;
        QList<CQords> out;
        const int n = work.QueryVoucherSummary(&db, 1, keys, QString(), account, out);
        QStringList rows;
        // The error text takes the place of the rows, so a failed query shows its reason in the
        // comparison. The attachments argument is not written in that case.
        if (n < 0)
            return "failed: " + error().toStdString();
        // In a summary row the amount column carries the debit total and the quantity column the
        // credit total: 80 debit and no credit on 100102 reads "100102 80/0".
        for (const CQords& r : out)
            rows << QStringLiteral("%1 %2/%3")
                        .arg(r.GetStr(CCwBill::ColAccount))
                        .arg(r.GetDouble(CCwBill::ColAmount))
                        .arg(r.GetDouble(CCwBill::ColQuantity));
        if (attachments)
            *attachments = int(work.GetLong(CCwBill::ColAttachments));
        return rows.join(QStringLiteral("; ")).toStdString();
    }
};

// Account 1001 has two sub-accounts, and its summary is split by them: 100101 gets 100 - 50 = 50
// and 100102 gets 80. One level up they join to 130, which equals the credits 100 + 30 on 2001.
TEST_P(VoucherSummaryTest, TotalsTheChosenVouchersAtTheLevelBelowTheAccount)
{
    account(QStringLiteral("100101"), QStringLiteral("1001"), 1, 0);
    account(QStringLiteral("100102"), QStringLiteral("1001"), 1, 0);
    voucher(QStringLiteral("202303"), QStringLiteral("J0001"), QString(), 2,
            {{"100101", 1, 100}, {"2001", -1, 100}});
    // A negative debit lowers the debit total; it is no credit.
    voucher(QStringLiteral("202303"), QStringLiteral("J0002"), QString(), 3,
            {{"100102", 1, 80}, {"100101", 1, -50}, {"2001", -1, 30}});
    // This voucher is not among the keys. Its 999 and its 7 attachments would show up in the
    // totals if the choice by key failed.
    voucher(QStringLiteral("202303"), QStringLiteral("J0003"), QString(), 7,
            {{"100101", 1, 999}, {"2001", -1, 999}});
    // A key is month, number and unit joined by underscores, and semicolons part the keys. The
    // unit is empty here, so each key ends in an underscore.
    const QString keys = QStringLiteral("202303_J0001_;202303_J0002_");

    // No total can be -1, so a call that leaves the variable unwritten is noticed. The expected 5
    // is 2 + 3 from the two chosen vouchers.
    int attachments = -1;
    EXPECT_EQ(summary(keys, QStringLiteral("1001"), &attachments), "100101 50/0; 100102 80/0");
    EXPECT_EQ(attachments, 5);
    // Without an account the first level; the same keys again find no work rows of the first call.
    EXPECT_EQ(summary(keys, QString(), &attachments), "1001 130/0; 2001 0/130");
    EXPECT_EQ(attachments, 5);
    // An account without sub-accounts is its own level.
    EXPECT_EQ(summary(keys, QStringLiteral("2001")), "2001 0/130");
    EXPECT_EQ(summary(QString(), QString()), "");
    // Checked after all the calls above, the one with empty keys included: none may leave rows
    // behind under this Cs.
    EXPECT_EQ(column("Select Count(*) From SysCsTab Where Cs=2000"), QStringList{"0"});
}

TEST_P(VoucherSummaryTest, AKeyOrAnAccountIsDataNotSql)
{
    account(QStringLiteral("10_1"), QString(), 1, 0);
    voucher(QStringLiteral("202303"), QStringLiteral("J0001"), QString(), 0, {{"1001", 1, 10}, {"2001", -1, 10}});
    voucher(QStringLiteral("202303"), QStringLiteral("J0002"), QString(), 0, {{"10_1", 1, 20}, {"2001", -1, 20}});
    // The third key carries a quote, a condition that is true for every row and a comment mark.
    // Pasted into a statement it would break it or widen the choice; as data it matches no voucher
    // and the other two keys still work.
    const QString keys = QStringLiteral("202303_J0001_;202303_J0002_;2023'3_J' Or 1=1 --_");
    // "10_1" is a code, not a pattern that takes in 1001.
    EXPECT_EQ(summary(keys, QStringLiteral("10_1")), "10_1 20/0");
    EXPECT_EQ(summary(keys, QStringLiteral("1001")), "1001 10/0");
}

// One voucher number holds 10 in unit 01 and 20 in unit 02, and the key names unit 01. With the
// parameter at 0 the unit in the key is not compared and both lines count, 30; at 1 only the line
// of unit 01 counts, 10.
TEST_P(VoucherSummaryTest, TheUnitJoinsOnlyWhenEachVoucherKeepsOneUnit)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("02"), QStringLiteral("二处"));
    for (const QString& u : {QStringLiteral("01"), QStringLiteral("02")}) {
        CCwBill row = line(u, QStringLiteral("202305"), QStringLiteral("J0003"), QStringLiteral("1001"), 1,
                           u == QStringLiteral("01") ? 10 : 20);
        insert(row);
    }
    const QString key = QStringLiteral("202305_J0003_01");
    parameter(QoParamOneUnitPerVoucher, 0);
    EXPECT_EQ(summary(key, QString()), "1001 30/0");
    parameter(QoParamOneUnitPerVoucher, 1);
    EXPECT_EQ(summary(key, QString()), "1001 10/0");
}

QOLT_ENGINE_SUITE(VoucherSummaryTest);

// The repeat helpers on lines of one voucher: "account F summary code-of-group-1 text".
namespace {

struct RepeatCase {
    const char* name;
    bool fill;
    QList<std::tuple<const char*, int, const char*, const char*>> lines; // account, F, summary, K1
    QStringList expected;                                                 // "summary|K1|text" per line
};

// Runs one helper over the lines of a case. The helpers change both lists in place, so the result
// is read back from the same lists that were passed in.
QStringList runRepeat(const RepeatCase& c)
{
    QList<CQords> lines;
    // Indexed by group first and by line second. Only group 1 gets texts, but each of the 15 lists
    // receives an entry per line, so a line number is a valid index in every list.
    QList<QStringList> texts(15);
    for (const auto& [account, f, summary, code] : c.lines) {
        CCwBill r;
        r.GetStr(CCwBill::ColAccount) = QString::fromUtf8(account);
        r.GetLong(CCwBill::ColDirection) = f;
        r.GetStr(CCwBill::ColSummary) = QString::fromUtf8(summary);
        r.GetStr(CCwBill::ColAux0 + 1) = QString::fromUtf8(code);
        lines << r;
        for (int g = 0; g < 15; ++g)
            texts[g] << (g == 1 && *code ? QStringLiteral("职员") + QString::fromUtf8(code) : QString());
    }
    CCwBill scratch;
    if (c.fill)
        scratch.FillRepeatedEntries(lines, texts);
    else
        scratch.BlankRepeatedEntries(lines, texts);
    QStringList out;
    for (int i = 0; i < lines.size(); ++i)
        out << lines.at(i).GetStr(CCwBill::ColSummary) + u'|' + lines.at(i).GetStr(CCwBill::ColAux0 + 1) + u'|'
                + texts[1].at(i);
    return out;
}

} // namespace

TEST(VoucherLineRepeats, BlankAndFillWithinOneAccountAndDirection)
{
    const QList<RepeatCase> cases{
        {"blanking clears repeats of direction 2",
         false,
         {{"1122", 2, "购料", "001"}, {"1122", 2, "购料", "001"}, {"1122", 2, "付款", "001"}, {"1122", 2, "付款", "002"}},
         {"购料|001|职员001", "||", "付款||", "|002|职员002"}},
        {"blanking leaves direction 1 alone", false, {{"1122", 1, "购料", "001"}, {"1122", 1, "购料", "001"}},
         {"购料|001|职员001", "购料|001|职员001"}},
        {"another account or direction starts its own group",
         false,
         {{"1122", 2, "购料", "001"}, {"1123", 2, "购料", "001"}, {"1122", 0, "购料", "001"}, {"1122", 2, "购料", "001"}},
         {"购料|001|职员001", "购料|001|职员001", "购料|001|职员001", "||"}},
        {"filling gives blanks of direction 1 the running values",
         true,
         {{"1122", 1, "购料", "001"}, {"1122", 1, "", ""}, {"1122", 1, "付款", "002"}, {"1122", 1, "", ""}},
         // An entirely empty line stays empty; the second is empty, so it is passed over.
         {"购料|001|职员001", "||", "付款|002|职员002", "||"}},
        {"filling a line that carries a summary only",
         true,
         {{"1122", -1, "购料", "001"}, {"1122", -1, "付款", ""}, {"1122", -1, "", "002"}},
         {"购料|001|职员001", "付款|001|职员001", "付款|002|职员002"}},
        {"filling leaves direction 2 alone", true, {{"1122", 2, "购料", "001"}, {"1122", 2, "付款", ""}},
         {"购料|001|职员001", "付款||"}},
    };
    for (const RepeatCase& c : cases)
        EXPECT_EQ(runRepeat(c).join(u' ').toStdString(), c.expected.join(u' ').toStdString()) << c.name;
}

// The first line has nothing above it and stays empty. A filled line serves as the source for the
// next, so 购料 reaches two empty lines in a row. No account or direction is set, so this helper
// does not depend on them.
TEST(VoucherLineRepeats, EmptySummariesTakeTheOneAbove)
{
    QList<CQords> lines;
    for (const char* s : {"", "购料", "", "", "付款", ""}) {
        CCwBill r;
        r.GetStr(CCwBill::ColSummary) = QString::fromUtf8(s);
        lines << r;
    }
    FillEmptySummaries(lines);
    QStringList out;
    for (const CQords& r : lines)
        out << r.GetStr(CCwBill::ColSummary);
    EXPECT_EQ(out.join(u'|').toStdString(), "|购料|购料|购料|付款|付款");
}
