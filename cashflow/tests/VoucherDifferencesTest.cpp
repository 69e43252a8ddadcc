#include "cashflow/VoucherDifferences.h"

#include "cashflow/GovDifferPrg.h"
#include "ledger/CCwBill.h"

#include <gtest/gtest.h>

namespace {

// Cash and cash equivalents: the cash and bank accounts and the budget side's 资金结存 (8101).
const QString kCash = QStringLiteral("1001;1002;8101");
const QString kOther = QStringLiteral("99");

// A line from "account/class" with its direction and amount.
CQords line(const char* account, int cls, int f, double amount, const char* unit = "01")
{
    CCwBill l;
    l.SetUnit(QString::fromLatin1(unit));
    l.GetStr(CCwBill::ColMonth) = QStringLiteral("202601");
    l.GetStr(CCwBill::ColNumber) = QStringLiteral("0001");
    l.GetStr(CCwBill::ColSummary) = QStringLiteral("摘要") + QString::fromLatin1(account);
    l.SetAccountCodes(QString::fromLatin1(account));
    l.GetLong(CCwBill::ColClass) = cls;
    l.GetLong(CCwBill::ColDirection) = f;
    l.GetDouble(CCwBill::ColAmount) = amount;
    return l;
}

// A line of an income and expense closing voucher.
CQords carried(CQords l)
{
    l.GetStr(CCwBill::ColFlag) = QStringLiteral("1");
    return l;
}

// Fixed-asset purchases (11), depreciation (12) and non-cash income (13, any debit account).
QList<CQords> entries()
{
    QList<CQords> rows;
    const char* const items[][3] = {{"11", "1601", "1002"}, {"12", "6101", "1602"}, {"13", "", "4101"}};
    for (const auto& item : items) {
        CGovDifferPrg row;
        row.GetStr(CGovDifferPrg::ColItem) = QString::fromLatin1(item[0]);
        row.GetStr(CGovDifferPrg::ColDebit) = QString::fromLatin1(item[1]);
        row.GetStr(CGovDifferPrg::ColCredit) = QString::fromLatin1(item[2]);
        rows << row;
    }
    return rows;
}

QString describe(const QList<CQords>& rows)
{
    QStringList out;
    for (const CQords& r : rows)
        out << QStringLiteral("%1 %2 %3")
                   .arg(r.GetStr(CCwBill::ColAccount))
                   .arg(r.GetLong(CCwBill::ColDirection))
                   .arg(r.GetDouble(CCwBill::ColAmount));
    return out.join(u'|');
}

} // namespace

// Debits meet credits: an equal amount first, else the smaller part pairs and the larger goes
// on; red amounts that are left change side and pair again.
TEST(VoucherDifferences, TheLinesOfAHalfPairIntoEntries)
{
    struct Case {
        const char* name;
        QList<CQords> lines;
        int balanced;
        const char* pairs;
    };
    const Case cases[] = {
        {"nothing", {}, 1, ""},
        {"below a tenth of a cent", {line("1001", 0, 1, 0.0004)}, 1, ""},
        {"one line", {line("1001", 0, 1, 100)}, 0, ""},
        {"one against two", {line("1001", 0, 1, 100), line("4001", 5, -1, 60), line("4002", 5, -1, 40)}, 1,
         "1001>4001 60|1001>4002 40"},
        {"two against one", {line("5001", 6, 1, 60), line("5002", 6, 1, 40), line("1001", 0, -1, 100)}, 1,
         "5001>1001 60|5002>1001 40"},
        {"equal within a tenth of a cent", {line("1001", 0, 1, 100), line("4001", 5, -1, 100.0005)}, 1,
         "1001>4001 100"},
        {"red on both sides", {line("1001", 0, 1, -100), line("4001", 5, -1, -100)}, 1, "1001>4001 -100"},
        {"a red debit is a credit", {line("1001", 0, 1, 100), line("1002", 0, 1, -100)}, 1, "1001>1002 100"},
        {"short by ten", {line("1001", 0, 1, 100), line("4001", 5, -1, 90)}, 0, "1001>4001 100"},
    };
    for (const Case& c : cases) {
        QList<CCwFl> pairs;
        EXPECT_EQ(PairEntries(c.lines, pairs), c.balanced) << c.name;
        QStringList got;
        for (const CCwFl& p : pairs)
            got << QStringLiteral("%1>%2 %3").arg(p.debitAccount, p.creditAccount).arg(p.amount);
        EXPECT_EQ(got.join(u'|').toStdString(), c.pairs) << c.name;
    }
}

// A voucher's difference records: what the financial half and the budget half move differently.
TEST(VoucherDifferences, AVoucherGivesTheRecordsOfWhatItsHalvesMoveDifferently)
{
    struct Case {
        const char* name;
        QList<CQords> lines;
        const char* records; // "item F MY", or the error
    };
    const Case cases[] = {
        {"carry-forward voucher", {line("4001", 5, 1, 100), carried(line("3001", 3, -1, 100))}, ""},
        // Expense against accumulated depreciation: an expense without cash, under its item.
        {"depreciation", {line("6101", 6, 1, 50), line("1602", 0, -1, 50)}, "12 -1 50"},
        // Income received in cash, and the same budget income against 资金结存: nothing.
        {"cash income mirrored",
         {line("1001", 0, 1, 100), line("4001", 5, -1, 100), line("8101", 9, 1, 100), line("6001", 7, -1, 100)},
         ""},
        // Budget expenditure 500 with an asset bought from the bank: the asset absorbs it.
        {"fixed-asset purchase",
         {line("1601", 0, 1, 500), line("1002", 0, -1, 500), line("7101", 8, 1, 500), line("8101", 9, -1, 500)},
         "11 1 500"},
        // Cash expense without a budget entry, no item for it: the other item, F carrying the sign.
        {"unmatched", {line("5101", 6, 1, 80), line("1001", 0, -1, 80)}, "99 -1 80"},
        {"unmatched red", {line("5101", 6, 1, -80), line("1001", 0, -1, -80)}, "99 1 80"},
        // A matched pair keeps its signed amount.
        {"non-cash income", {line("1212", 0, 1, 30), line("4101", 5, -1, 30)}, "13 1 30"},
        {"non-cash income red", {line("1212", 0, 1, -30), line("4101", 5, -1, -30)}, "13 1 -30"},
        // Budget income larger than the cash income: the rest goes to the other item.
        {"budget beyond financial",
         {line("1001", 0, 1, 100), line("4001", 5, -1, 100), line("8101", 9, 1, 130), line("6001", 7, -1, 130)},
         "99 -1 30"},
        {"budget only", {line("7101", 8, 1, 300), line("8101", 9, -1, 300)}, "99 1 300"},
        {"financial unbalanced", {line("1001", 0, 1, 100), line("4001", 5, -1, 90)}, "财务分录借贷不平"},
        {"budget single line", {line("1001", 0, 1, 100), line("4001", 5, -1, 100), line("8101", 9, 1, 100)},
         "预算分录借贷不平"},
    };
    for (const Case& c : cases) {
        QList<CQords> out;
        QString err;
        const int n = BuildGroupDifferences(c.lines, entries(), kCash, kOther, out, err);
        EXPECT_EQ((n < 0 ? err : describe(out)).toStdString(), c.records) << c.name;
        EXPECT_EQ(n < 0 ? 0 : n, int(out.size())) << c.name;
    }
}

// Every record is the voucher's first line with the item, the direction and the amount; no
// auxiliary code, quantity or foreign amount of any line.
TEST(VoucherDifferences, ARecordCopiesTheFirstLineOfItsGroup)
{
    QList<CQords> lines{line("6101\\A01", 6, 1, 50), line("1602", 0, -1, 50)};
    lines[0].GetDouble(CCwBill::ColQuantity) = 3;
    QList<CQords> out;
    QString err;
    ASSERT_EQ(BuildGroupDifferences(lines, entries(), kCash, kOther, out, err), 1) << err.toStdString();
    const CCwBill row(out.first());
    EXPECT_EQ(row.AccountKey(), QStringLiteral("12"));
    EXPECT_EQ(row.GetStr(CCwBill::ColSummary), QStringLiteral("摘要6101\\A01"));
    EXPECT_EQ(row.GetStr(CCwBill::ColNumber), QStringLiteral("0001"));
    EXPECT_EQ(row.GetUnit(), QStringLiteral("01"));
    EXPECT_DOUBLE_EQ(row.GetDouble(CCwBill::ColQuantity), 0);
}

// Without one unit per voucher each internal unit pairs on its own, and a unit that does not
// balance is named.
TEST(VoucherDifferences, EachInternalUnitPairsOnItsOwn)
{
    const QList<CQords> lines{line("6101", 6, 1, 50, "01"), line("1001", 0, 1, 20, "02"), line("1602", 0, -1, 50, "01"),
                              line("4101", 5, -1, 20, "02")};
    QList<CQords> out;
    QString err;
    ASSERT_EQ(BuildDifferencesByUnit(lines, entries(), kCash, kOther, false, out, err), 2) << err.toStdString();
    EXPECT_EQ(describe(out), QStringLiteral("12 -1 50|13 1 20"));
    EXPECT_EQ(out.at(1).GetUnit(), QStringLiteral("02"));

    // Taken as one voucher the two units' lines pair across them.
    ASSERT_EQ(BuildDifferencesByUnit(lines, entries(), kCash, kOther, true, out, err), 2) << err.toStdString();

    QList<CQords> unbalanced = lines;
    unbalanced.last().GetDouble(CCwBill::ColAmount) = 25;
    EXPECT_EQ(BuildDifferencesByUnit(unbalanced, entries(), kCash, kOther, false, out, err), -1);
    EXPECT_EQ(err, QStringLiteral("内部单位（02）：\n财务分录借贷不平"));
}
