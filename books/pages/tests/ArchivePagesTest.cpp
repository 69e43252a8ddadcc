#include "books/pages/BookAccounts.h"
#include "books/pages/BookPages.h"
#include "codetables/CVrlMonth.h"
#include "ledger/tests/VoucherFixture.h"

#include <gtest/gtest.h>

namespace {

CQoPrj chartAccount(const QString& code, int direction = 1, const QString& unitOfQuantity = QString())
{
    CQoPrj a(code, QString(), QStringLiteral("科目") + code, direction, 0, QString(), QString());
    if (!unitOfQuantity.isEmpty()) {
        a.SetAttribute(6, 1);
        a.GetStr(CQoPrj::ColQuantityUnit) = unitOfQuantity;
    }
    return a;
}

// A combination with data: "code" or "code\Bitem" (one auxiliary code of group B).
CCwBill combo(const QString& text)
{
    CCwBill c;
    const QStringList parts = text.split(u'\\');
    c.GetStr(CCwBill::ColAccount) = parts.first();
    if (parts.size() > 1)
        c.GetStr(CCwBill::ColAux0 + 1) = parts.at(1).mid(1);
    return c;
}

// "code[\Bitem]:G|D" of each entry, G for a general-ledger page.
QStringList describeEntries(const CCwPageArray& entries)
{
    QStringList out;
    for (const CCwPage& e : entries) {
        QString text = e.sKNO;
        if (!e.sK[1].isEmpty())
            text += QStringLiteral("\\B") + e.sK[1];
        out << text + (e.nBz & CwLayoutGeneral ? QStringLiteral(":G") : QStringLiteral(":D"));
    }
    return out;
}

// The tags of the lines, one character each: B book, . filler, T title, H heading.
QString tags(const CCwPageArray& lines)
{
    QString out;
    for (const CCwPage& l : lines)
        out += l.nEntry == CwEntryBook ? u'B' : l.nEntry == CwEntryFiller ? u'.' : l.nEntry == CwEntryTitle ? u'T' : u'H';
    return out;
}

CCwPageArray bookLines(int n)
{
    CCwPageArray book;
    for (int i = 0; i < n; ++i) {
        CCwPage line;
        line.sMRY = QString::number(i);
        book << line;
    }
    return book;
}

} // namespace

// Which page sets a first-level account gets from its sub-accounts, the combinations with data
// and the chosen book kinds; a chain of only children prints once.
TEST(ArchivePagesTest, EntriesFollowTheBookKinds)
{
    const QList<CQoPrj> chain = {chartAccount("1001"), chartAccount("100101"), chartAccount("10010101")};
    const QList<CQoPrj> oneChild = {chartAccount("1002"), chartAccount("100201")};
    const QList<CQoPrj> tree = {chartAccount("1002"), chartAccount("100201"), chartAccount("10020101"),
                                chartAccount("10020102"), chartAccount("100202"), chartAccount("100203")};
    const QList<CQoPrj> staff = {chartAccount("1122")};
    const struct {
        const char* name;
        QList<CQoPrj> accounts;
        QStringList combos;
        CwArchiveKinds kinds;
        QStringList expected;
    } cases[] = {
        {"chain of three, both kinds", chain, {"10010101"}, {1, 1, 0}, {"1001:G", "10010101:D"}},
        {"one child, detail only", oneChild, {"100201"}, {0, 1, 0}, {"100201:D"}},
        {"one child, general only", oneChild, {"100201"}, {1, 0, 0}, {"1002:G"}},
        // 100203 has no data and gets no page set.
        {"tree, both kinds", tree, {"10020101", "10020102", "100202"}, {1, 1, 0},
         {"1002:G", "100201:G", "10020101:D", "10020102:D", "100202:D"}},
        {"tree, detail only", tree, {"10020101", "10020102", "100202"}, {0, 1, 0},
         {"10020101:D", "10020102:D", "100202:D"}},
        {"auxiliary only, two items", staff, {"1122\\B001", "1122\\B002"}, {0, 0, 1},
         {"1122\\B001:D", "1122\\B002:D"}},
        {"auxiliary only, one item", staff, {"1122\\B001"}, {0, 0, 1}, {"1122\\B001:D"}},
        {"detail and auxiliary", staff, {"1122", "1122\\B001", "1122\\B002"}, {0, 1, 1},
         {"1122:D", "1122\\B001:D", "1122\\B002:D"}},
        {"no data", chain, {}, {1, 1, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<CCwBill> combos;
        for (const QString& text : c.combos)
            combos << combo(text);
        EXPECT_EQ(describeEntries(SelectArchiveEntries(c.accounts, combos, c.kinds)), c.expected);
    }
}

TEST(ArchivePagesTest, EntriesCarryTheColumnLayout)
{
    const QList<CQoPrj> accounts = {chartAccount("1401", 1, QStringLiteral("吨")), chartAccount("2001", -1),
                                    chartAccount("1403")};
    // An attribute without its unit gives no quantity columns.
    QList<CQoPrj> withoutUnit = {chartAccount("1403")};
    withoutUnit.first().SetAttribute(6, 1);
    const struct {
        QList<CQoPrj> accounts;
        QString combo;
        CwArchiveKinds kinds;
        int bits;
    } cases[] = {
        {{accounts.at(0)}, "1401", {0, 1, 0}, CwLayoutQuantity},
        {{accounts.at(0)}, "1401", {1, 0, 0}, CwLayoutQuantity | CwLayoutGeneral},
        {{accounts.at(1)}, "2001", {0, 1, 0}, CwLayoutCredit},
        {withoutUnit, "1403", {0, 1, 0}, 0},
        // An auxiliary page set takes the attribute alone.
        {withoutUnit, "1403\\B001", {0, 0, 1}, CwLayoutQuantity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.combo.toStdString());
        const CCwPageArray entries = SelectArchiveEntries(c.accounts, {combo(c.combo)}, c.kinds);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries.first().nBz, c.bits);
    }
}

// Every page starts with the entry's title and the two column-heading lines; an entry that
// cannot put its head and a line on the rest of a page starts on the next one.
TEST(ArchivePagesTest, PagesCarryTheirHeads)
{
    CCwPage plain;
    plain.sKNO = QStringLiteral("1001");
    CCwPage twoItems(plain);
    twoItems.sK[1] = QStringLiteral("001");
    twoItems.sK[3] = QStringLiteral("301");
    CCwPage quantity(plain);
    quantity.nBz = CwLayoutQuantity;
    const struct {
        const char* name;
        int pageLength;
        int before;          // book lines of a plain entry before
        CCwPage entry;
        int lines;
        QString expected;    // the tags after the lines before
    } cases[] = {
        // 2 title lines on pages of 20 lines leave 16 book lines a page.
        {"two title lines", 20, 0, twoItems, 40,
         QStringLiteral("TTHH") + QString(16, u'B') + QStringLiteral("TTHH") + QString(16, u'B') + QStringLiteral("TTHH")
             + QString(8, u'B')},
        // 3 lines left: 1 title and 2 heading lines do not fit with a line.
        {"other columns, 3 left", 20, 14, quantity, 2, QStringLiteral("...THHBB")},
        {"other columns, 4 left", 20, 13, quantity, 2, QStringLiteral("THHB") + QStringLiteral("THHB")},
        // The same columns need no headings of their own in the middle of a page.
        {"same columns, 3 left", 20, 14, plain, 2, QStringLiteral("TBB")},
        {"same columns, 1 left", 20, 16, plain, 1, QStringLiteral(".THHB")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCwPageArray lines;
        if (c.before > 0) {
            ASSERT_EQ(AppendArchiveEntry(lines, plain, nullptr, bookLines(c.before), c.pageLength), 3 + c.before);
        }
        const int size = AppendArchiveEntry(lines, c.entry, c.before > 0 ? &plain : nullptr, bookLines(c.lines),
                                            c.pageLength);
        EXPECT_EQ(size, lines.size());
        const int offset = c.before > 0 ? 3 + c.before : 0;
        EXPECT_EQ(tags(lines).mid(offset), c.expected) << tags(lines).toStdString();
        // Book lines keep their order and take the entry's layout.
        QStringList order;
        for (const CCwPage& l : lines.mid(offset)) {
            if (l.nEntry == CwEntryBook) {
                order << l.sMRY;
                EXPECT_EQ(l.nBz, c.entry.nBz);
            }
        }
        EXPECT_EQ(order.size(), c.lines);
        EXPECT_EQ(order.value(c.lines - 1), QString::number(c.lines - 1));
    }

    // The title lines: the account with the odd auxiliary code first, then two codes a line,
    // each in its group's place; headings are copies of the entry.
    CCwPage three(twoItems);
    three.sK[0] = QStringLiteral("A1");
    CCwPageArray lines;
    AppendArchiveEntry(lines, three, nullptr, bookLines(1), 20);
    ASSERT_EQ(tags(lines), QStringLiteral("TTHHB"));
    EXPECT_EQ(lines.at(0).sKNO, QStringLiteral("1001"));
    EXPECT_EQ(lines.at(0).sK[0], QStringLiteral("A1"));
    EXPECT_TRUE(lines.at(0).sK[1].isEmpty());
    EXPECT_TRUE(lines.at(1).sKNO.isEmpty());
    EXPECT_EQ(lines.at(1).sK[1], QStringLiteral("001"));
    EXPECT_EQ(lines.at(1).sK[3], QStringLiteral("301"));
    EXPECT_EQ(lines.at(2).sKNO, QStringLiteral("1001"));
    EXPECT_EQ(lines.at(2).sK[3], QStringLiteral("301"));
}

TEST(ArchivePagesTest, PagesTooSmallForTheHeadAreRefused)
{
    CCwPage entry;
    entry.sKNO = QStringLiteral("1001");
    CCwPageArray lines;
    EXPECT_EQ(AppendArchiveEntry(lines, entry, nullptr, bookLines(5), 3), -1);
    lines.clear();
    EXPECT_EQ(AppendArchiveEntry(lines, entry, nullptr, bookLines(5), 4), 20);
    // An entry moved to a new page for want of room needs room there too: 3 title lines and
    // 2 headings leave no line on a page of 5.
    lines.clear();
    ASSERT_EQ(AppendArchiveEntry(lines, entry, nullptr, bookLines(3), 5), 9);
    CCwPage fourItems(entry);
    for (int g = 0; g < 4; ++g)
        fourItems.sK[g] = QStringLiteral("X%1").arg(g);
    EXPECT_EQ(AppendArchiveEntry(lines, fourItems, &entry, bookLines(1), 5), -1);
}

TEST(ArchivePagesTest, PageCounts)
{
    const struct {
        int lines, pageLength, pages;
    } cases[] = {{0, 20, 0}, {1, 20, 1}, {20, 20, 1}, {21, 20, 2}, {41, 20, 3}, {60, 20, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(ArchivePageCount(c.lines, c.pageLength), c.pages) << c.lines;
}

// The chart of the voucher tests in 2023: 1001 with rows of 2022 that cancel out, 8001 with a
// foreign balance only, 2001 and 100201 with rows in the year, 1122 without any.
class ArchivePagesDbTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        row("20221210", "1001", 1, 100);
        row("20221220", "1001", -1, 100);
        CCwBill foreign = make("20221215", "8001", 1, 0);
        foreign.GetDouble(CCwBill::ColForeign) = 50;
        insert(foreign);
        for (int m = 1; m <= 3; ++m) {
            row(QStringLiteral("2023%1%2").arg(m, 2, 10, QLatin1Char('0')).arg(10), "100201", 1, 10 * m);
            row(QStringLiteral("2023%1%2").arg(m, 2, 10, QLatin1Char('0')).arg(10), "2001", -1, 10 * m);
        }
        calendar = std::make_unique<CVrlMonth>(&db, 1, QStringLiteral("2023"));
    }
    CCwBill make(const QString& date, const QString& account, int f, double amount)
    {
        CCwBill r = line(QString(), date.left(6), QStringLiteral("J%1").arg(++number, 4, 10, QLatin1Char('0')), account, f,
                         amount);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        return r;
    }
    void row(const QString& date, const QString& account, int f, double amount) { insert(make(date, account, f, amount)); }
    CCwPageArray book(const QString& code, bool summary)
    {
        CwBookLayout r;
        r.db = &db;
        r.bSummary = summary;
        r.bByPeriod = true;
        r.sYear = QStringLiteral("2023");
        r.sMonths[0] = QStringLiteral("01");
        r.sMonths[1] = QStringLiteral("12");
        r.calendar = calendar.get();
        CCwBill account;
        account.GetStr(CCwBill::ColAccount) = code;
        CCwPageArray pages;
        BuildBookPages(CwBookSelection(1, QoBookStandard, -1, account, false), r, pages);
        return pages;
    }
    int number = 0;
    std::unique_ptr<CVrlMonth> calendar;
};

TEST_P(ArchivePagesDbTest, AccountsWithABalanceOrRowsInTheYear)
{
    QList<CQords> accounts;
    EXPECT_EQ(ListArchiveAccounts(&db, 1, false, QStringLiteral("2023"), QString(), accounts), 3);
    QStringList codes;
    for (const CQords& a : std::as_const(accounts))
        codes << a.GetCode();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("1002"), QStringLiteral("2001"), QStringLiteral("8001")}));
    // Only auxiliary rows count: none here.
    EXPECT_EQ(ListArchiveAccounts(&db, 1, true, QStringLiteral("2023"), QString(), accounts), 0);
}

// The lines of an account are its book pages as the books show them, each page set under its
// head; the index numbers the pages on from one account to the next.
TEST_P(ArchivePagesDbTest, LinesAndPageIndexOfTheYear)
{
    CCwPageArray lines;
    const int n = BuildArchiveLines(&db, 1, {1, 1, 0}, 10, calendar.get(), QStringLiteral("2023"), QString(),
                                    QStringLiteral("1002"), lines);
    ASSERT_GT(n, 0);
    const CCwPageArray general = book(QStringLiteral("1002"), true);
    const CCwPageArray detail = book(QStringLiteral("100201"), false);
    ASSERT_FALSE(general.isEmpty());
    ASSERT_FALSE(detail.isEmpty());
    QStringList expected, got;
    for (const CCwPage& p : general)
        expected << QStringLiteral("1002 ") + p.sT + p.sMRY;
    for (const CCwPage& p : detail)
        expected << QStringLiteral("100201 ") + p.sT + p.sMRY;
    QString entry;
    for (int i = 0; i < lines.size(); ++i) {
        const CCwPage& l = lines.at(i);
        if (i % 10 == 0) {
            EXPECT_EQ(l.nEntry, CwEntryTitle) << i;
        }
        if (l.nEntry == CwEntryTitle)
            entry = l.sKNO;
        if (l.nEntry == CwEntryBook) {
            got << entry + u' ' + l.sT + l.sMRY;
            EXPECT_EQ(bool(l.nBz & CwLayoutGeneral), entry == QStringLiteral("1002"));
        }
    }
    EXPECT_EQ(got, expected);

    QList<CQords> accounts;
    QList<int> starts, counts;
    ASSERT_EQ(BuildArchivePageIndex(&db, 1, {1, 1, 0}, 10, calendar.get(), QStringLiteral("2023"), QString(), accounts,
                                    starts, counts),
              3);
    ASSERT_EQ(starts.size(), 3);
    ASSERT_EQ(counts.size(), 3);
    int page = 0;
    for (int i = 0; i < 3; ++i) {
        CCwPageArray own;
        const int m = BuildArchiveLines(&db, 1, {1, 1, 0}, 10, calendar.get(), QStringLiteral("2023"), QString(),
                                        accounts.at(i).GetCode(), own);
        EXPECT_EQ(starts.at(i), page);
        EXPECT_EQ(counts.at(i), ArchivePageCount(m, 10));
        page += counts.at(i);
        if (i == 1) {
            EXPECT_EQ(own.at(1).nBz & CwLayoutCredit, CwLayoutCredit);
        }
    }
    EXPECT_EQ(counts.first(), ArchivePageCount(n, 10));

    // No data, and a page too small for a head and one line.
    EXPECT_EQ(BuildArchiveLines(&db, 1, {1, 1, 0}, 10, calendar.get(), QStringLiteral("2023"), QString(),
                                QStringLiteral("1001"), lines),
              0);
    EXPECT_EQ(BuildArchivePageIndex(&db, 1, {1, 1, 0}, 3, calendar.get(), QStringLiteral("2023"), QString(), accounts,
                                    starts, counts),
              -1);
}

QOLT_ENGINE_SUITE(ArchivePagesDbTest);
