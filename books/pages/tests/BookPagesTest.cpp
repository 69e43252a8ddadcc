/*
 * Checks the book pages built from ledger rows in a database, mostly one rule per test. The
 * fixture fills the book for account 1001; a test then adds or changes rows, takes the choice of
 * rows from selection() and the period and form of the book from layout(), and passes both to
 * BuildBookPages. describe() turns the pages into short texts, so that a whole book is compared at
 * once with its order, captions and running balances. BuildOpeningLine and BuildCounterAccountRows
 * are also called directly. layout() keeps its calendar in the fixture, so only the latest layout
 * is usable.
 */
#include "books/pages/BookPages.h"
#include "codetables/CVrlMonth.h"
#include "ledger/tests/LineHelpers.h"
#include "ledger/tests/VoucherFixture.h"

#include <gtest/gtest.h>

// Account 1001 of a 2023 data file: an opening balance of 1000 on 20230101, two January lines
// (debit 100, credit 30), one February line (debit 50), two March lines (debit 10 and 20) and
// one unreviewed March line (debit 5).
class BookPagesTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        // A fatal assertion or a skip ends only the base SetUp, and control still comes back here.
        // Without this check the rows below would be inserted although the base had not finished
        // its own preparation.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The opening row differs from a movement by ye 0 and an empty voucher number. With the
        // reviewed rows below it the balance runs 1000, 1100, 1070, 1120, 1130, 1150, which are
        // the figures the tests expect. A changed amount here shifts the expected lists of several
        // tests.
        row(QStringLiteral("20230101"), QString(), QStringLiteral("1001"), 1, 1000, QString(), QStringLiteral("0"));
        row(QStringLiteral("20230110"), QStringLiteral("J0001"), QStringLiteral("1001"), 1, 100, QStringLiteral("收款"));
        row(QStringLiteral("20230120"), QStringLiteral("J0002"), QStringLiteral("1001"), -1, 30, QStringLiteral("付差旅费"));
        row(QStringLiteral("20230205"), QStringLiteral("J0001"), QStringLiteral("1001"), 1, 50, QStringLiteral("收款"));
        row(QStringLiteral("20230303"), QStringLiteral("J0001"), QStringLiteral("1001"), 1, 10, QStringLiteral("收款"));
        row(QStringLiteral("20230310"), QStringLiteral("J0002"), QStringLiteral("1001"), 1, 20, QStringLiteral("收差旅费"));
        row(QStringLiteral("20230311"), QStringLiteral("J0003"), QStringLiteral("1001"), 1, 5, QStringLiteral("未审"),
            QStringLiteral("1"), false);
    }

    // f gives the side, 1 for debit and -1 for credit, while the amount is passed without a sign.
    // The month is cut from the date, so 20230110 is stored under 202301. An unreviewed row is one
    // whose reviewer column is not filled here; the maker is set either way.
    void row(const QString& date, const QString& number, const QString& account, int f, double amount,
             const QString& summary, const QString& ye = QStringLiteral("1"), bool reviewed = true,
             const QString& unit = QString())
    {
        CCwBill r = line(unit, date.left(6), number, account, f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColSummary) = summary;
        r.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        if (reviewed)
            r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        insert(r);
    }

    // An empty from switches the period off and gives the whole book. Months are two digits within
    // 2023, such as 02 and 03. The result holds plain pointers to the fixture's database and
    // calendar, so it must not outlive the test.
    CwBookLayout layout(const QString& from = QString(), const QString& to = QString())
    {
        CwBookLayout r;
        r.db = &db;
        r.sYear = QStringLiteral("2023");
        r.bByPeriod = !from.isEmpty();
        r.sMonths[0] = from;
        r.sMonths[1] = to;
        calendar = std::make_unique<CVrlMonth>(&db, 1, QStringLiteral("2023"));
        r.calendar = calendar.get();
        return r;
    }

    // The reviewed rows of the account in the unit, as the accounting book's window asks.
    static LedgerSelection selection(const QString& code = QStringLiteral("1001"), const QString& unit = QString())
    {
        CCwBill account;
        account.GetStr(CCwBill::ColAccount) = code;
        account.SetUnit(unit);
        return CwBookSelection(1, QoBookStandard, -1, account, false);
    }

    // "type date caption debit credit balance" of each line.
    static QStringList describe(const CCwPageArray& pages)
    {
        // Slots 4, 9 and 14 of a page hold the debit, credit and balance amounts. The caption is
        // trimmed, so a test that cares about its leading spaces has to look at sMRY itself.
        QStringList out;
        for (const CCwPage& p : pages)
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(p.nLineType)
                       .arg(p.sT, p.sMRY.trimmed())
                       .arg(p.At(4))
                       .arg(p.At(9))
                       .arg(p.At(14));
        return out;
    }

    // Owns the calendar that layout() hands out as a plain pointer. The next layout() call
    // replaces it, and a layout made earlier would then point to a destroyed object, so a test
    // must finish with one layout before it asks for another.
    std::unique_ptr<CVrlMonth> calendar;
};

// The whole book: opening line from the opening rows, running balances, month totals only for
// months of more than one line, year-to-date from the second month shown.
TEST_P(BookPagesTest, WholeBookWithTotals)
{
    // January is the first month shown and gets no year line. February has a single movement, so
    // its month line is missing, but its year line reads 100 + 50 = 150 debit. March has both, the
    // month line first, and its year line is 150 + 30 = 180. Total lines repeat the running
    // balance and are dated on the last day of their month.
    CCwPageArray pages;
    BuildBookPages(selection(), layout(), pages);
    EXPECT_EQ(describe(pages), (QStringList{
                                   QStringLiteral("1 20230101 年初余额 0 0 1000"),
                                   QStringLiteral("0 20230110 收款 100 0 1100"),
                                   QStringLiteral("0 20230120 付差旅费 0 30 1070"),
                                   QStringLiteral("2 20230131 本月合计 100 30 1070"),
                                   QStringLiteral("0 20230205 收款 50 0 1120"),
                                   QStringLiteral("3 20230228 本年累计 150 30 1120"),
                                   QStringLiteral("0 20230303 收款 10 0 1130"),
                                   QStringLiteral("0 20230310 收差旅费 20 0 1150"),
                                   QStringLiteral("2 20230331 本月合计 30 0 1150"),
                                   QStringLiteral("3 20230331 本年累计 180 30 1150"),
                               }));
    // describe() trims captions, so the four spaces of indent are checked here on the opening line
    // and on January's month line, which is at index 3.
    EXPECT_EQ(pages.first().sMRY, QStringLiteral("    年初余额"));
    EXPECT_EQ(pages.at(3).sMRY, QStringLiteral("    本月合计"));
}

// A period from February: the opening line holds the January movements on its sides and the
// balance before February; the caption is 期初余额; the year-to-date line counts from February.
TEST_P(BookPagesTest, PeriodOpeningCarriesEarlierMovements)
{
    // The opening balance is 1000 + 100 - 30 = 1070. March's year line reads 50 + 10 + 20 = 80,
    // not 180, because January is already inside the opening line. February, now the first month
    // and with one movement, gets neither total line.
    CCwPageArray pages;
    BuildBookPages(selection(), layout(QStringLiteral("02"), QStringLiteral("03")), pages);
    EXPECT_EQ(describe(pages), (QStringList{
                                   QStringLiteral("1 20230201 期初余额 100 30 1070"),
                                   QStringLiteral("0 20230205 收款 50 0 1120"),
                                   QStringLiteral("0 20230303 收款 10 0 1130"),
                                   QStringLiteral("0 20230310 收差旅费 20 0 1150"),
                                   QStringLiteral("2 20230331 本月合计 30 0 1150"),
                                   QStringLiteral("3 20230331 本年累计 80 0 1150"),
                               }));
}

// A summary stored on the opening rows of the opening date replaces the caption; the opening
// date is read by joining month and day as texts on both engines.
TEST_P(BookPagesTest, StoredOpeningSummaryAndDate)
{
    // This must run before the next row is added, so that only the 20230101 row gets the text. The
    // second opening row then has an earlier date and an empty summary. The opening line must take
    // date and caption from the later row and still add up both amounts, 1000 + 1 = 1001.
    db.Execute(QStringLiteral("Update CWBOOK1 Set MRY='上年结转' Where ye='0'"));
    row(QStringLiteral("20221231"), QString(), QStringLiteral("1001"), 1, 1, QString(), QStringLiteral("0"));
    db.Execute(QStringLiteral("Update CWBOOK1 Set TT='202212' Where T='20221231'"));
    CCwPage opening;
    ASSERT_EQ(BuildOpeningLine(selection(), layout(), opening), 1);
    EXPECT_EQ(opening.sTT, QStringLiteral("202301"));
    EXPECT_EQ(opening.sT, QStringLiteral("20230101"));
    EXPECT_EQ(opening.sMRY, QStringLiteral("上年结转"));
    EXPECT_DOUBLE_EQ(opening.At(14), 1001);
}

// Without opening rows the book begins directly with a movement and the balance counts from 0, so
// the first line reads 100 where the full book reads 1100.
TEST_P(BookPagesTest, NoOpeningRowsNoOpeningLine)
{
    db.Execute(QStringLiteral("Delete From CWBOOK1 Where ye='0'"));
    CCwPageArray pages;
    BuildBookPages(selection(), layout(), pages);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.first().nLineType, CwLineMovement);
    EXPECT_EQ(pages.first().sT, QStringLiteral("20230110"));
    EXPECT_DOUBLE_EQ(pages.first().At(14), 100);
}

TEST_P(BookPagesTest, UnreviewedLinesCountOnlyWhenAsked)
{
    // One layout serves both builds, because the review condition belongs to the selection. March
    // closes at 1120 + 10 + 20 = 1150 without the unreviewed row, and that row brings it to 1155
    // once it is admitted.
    const CwBookLayout r = layout(QStringLiteral("03"), QStringLiteral("03"));
    LedgerSelection s = selection();
    CCwPageArray pages;
    BuildBookPages(s, r, pages);
    EXPECT_FALSE(describe(pages).join(u',').contains(QStringLiteral("未审")));
    s.reviewedOnly = false;
    BuildBookPages(s, r, pages);
    EXPECT_TRUE(describe(pages).join(u',').contains(QStringLiteral("0 20230311 未审 5 0 1155")));
}

// The active book with a filter has no opening line, starts at the first month and keeps only
// the lines whose summary holds the text.
TEST_P(BookPagesTest, ActiveBookFilter)
{
    // The balance starts from 0 instead of 1000, so the two matching lines give -30 and then -30 +
    // 20 = -10. Each of their months has a single match and so no month line. The year line
    // appears in March only and sums the filtered lines, 20 debit and 30 credit.
    CwBookLayout r = layout(QStringLiteral("01"), QStringLiteral("03"));
    r.nKind = 1;
    r.sTextFilter = QStringLiteral("差旅");
    CCwPageArray pages;
    BuildBookPages(selection(), r, pages);
    EXPECT_EQ(describe(pages), (QStringList{
                                   QStringLiteral("0 20230120 付差旅费 0 30 -30"),
                                   QStringLiteral("0 20230310 收差旅费 20 0 -10"),
                                   QStringLiteral("3 20230331 本年累计 20 30 -10"),
                               }));
}

// The carry-forward line: a whole closed year, reviewed rows, an ordinary book, a balance.
TEST_P(BookPagesTest, CarryForwardLineOnlyForAWholeClosedYear)
{
    services->closed = QStringLiteral("202312");
    // A case starts from settings that do produce the line and changes one condition through its
    // function, so a wrong result points to that condition. The function gets the layout and the
    // selection by reference and may also touch the services or the database.
    struct Case {
        const char* name;
        std::function<void(CwBookLayout&, LedgerSelection&)> change;
        bool carried;
    };
    const Case cases[] = {
        {"whole closed year", [](CwBookLayout&, LedgerSelection&) {}, true},
        {"whole year by days", [](CwBookLayout& r, LedgerSelection&) {
             // Days 01 to 31 together with months 01 to 12 still cover the whole year, so a period
             // given by days must not suppress the line.
             r.sDays[0] = QStringLiteral("01");
             r.sDays[1] = QStringLiteral("31");
         }, true},
        {"part of the year", [](CwBookLayout& r, LedgerSelection&) { r.sMonths[1] = QStringLiteral("11"); }, false},
        {"unreviewed included", [](CwBookLayout&, LedgerSelection& s) { s.reviewedOnly = false; }, false},
        {"active book", [](CwBookLayout& r, LedgerSelection&) { r.nKind = 1; }, false},
        {"year not closed", [this](CwBookLayout&, LedgerSelection&) { services->closed = QStringLiteral("202212"); }, false},
        {"zero balance", [this](CwBookLayout&, LedgerSelection&) {
             // 1150 is the reviewed balance of the year, 1000 + 180 - 30, so this credit brings it
             // to exactly 0. The row stays in the database for the rest of the loop, which is why
             // this case has to be the last one.
             row(QStringLiteral("20231231"), QStringLiteral("J0009"), QStringLiteral("1001"), -1, 1150, QStringLiteral("清"));
         }, false},
    };
    for (const Case& c : cases) {
        // Undoes the change of the case that moves the closing month back to 202212. Without the
        // reset the cases after it would lack the line for the wrong reason.
        services->closed = QStringLiteral("202312");
        CwBookLayout r = layout(QStringLiteral("01"), QStringLiteral("12"));
        LedgerSelection s = selection();
        c.change(r, s);
        CCwPageArray pages;
        BuildBookPages(s, r, pages);
        ASSERT_FALSE(pages.isEmpty()) << c.name;
        // The carry-forward line, where there is one, must be the very last page, after the totals
        // of December.
        const bool carried = pages.last().nLineType == CwLineCarryForward;
        EXPECT_EQ(carried, c.carried) << c.name;
        if (carried) {
            EXPECT_EQ(pages.last().sMRY, QStringLiteral("    结转下年"));
            EXPECT_EQ(pages.last().sT, QStringLiteral("20231231"));
            EXPECT_EQ(pages.last().GetDirection(0), QString());
        }
    }
}

// A month-summary book over March to June: March shows its month line only, April to June a
// month line and a year line counted from March.
TEST_P(BookPagesTest, MonthSummaryMarchToJune)
{
    row(QStringLiteral("20230415"), QStringLiteral("J0001"), QStringLiteral("1001"), -1, 40, QStringLiteral("付"));
    row(QStringLiteral("20230515"), QStringLiteral("J0001"), QStringLiteral("1001"), 1, 7, QStringLiteral("收"));
    row(QStringLiteral("20230615"), QStringLiteral("J0001"), QStringLiteral("1001"), 1, 3, QStringLiteral("收"));
    CwBookLayout r = layout(QStringLiteral("03"), QStringLiteral("06"));
    // In a summary book a month line appears even for a month with one movement, such as April,
    // and the movements themselves are left out. The year line of April is 30 and 40, and May adds
    // 7 to give 37 and 40. The opening line holds January and February, 150 debit and 30 credit.
    r.bSummary = true;
    CCwPageArray pages;
    BuildBookPages(selection(), r, pages);
    EXPECT_EQ(describe(pages), (QStringList{
                                   QStringLiteral("1 20230301 期初余额 150 30 1120"),
                                   QStringLiteral("2 20230331 本月合计 30 0 1150"),
                                   QStringLiteral("2 20230430 本月合计 0 40 1110"),
                                   QStringLiteral("3 20230430 本年累计 30 40 1110"),
                                   QStringLiteral("2 20230531 本月合计 7 0 1117"),
                                   QStringLiteral("3 20230531 本年累计 37 40 1117"),
                                   QStringLiteral("2 20230630 本月合计 3 0 1120"),
                                   QStringLiteral("3 20230630 本年累计 40 40 1120"),
                               }));
}

// Lines of a parent unit begin with the row's unit code.
TEST_P(BookPagesTest, ParentUnitLinesStartWithTheUnitCode)
{
    // The row is stored under the child 0101 while the book is asked for the parent 01, so it is
    // found only if the selection reaches down to child units. The parent has to exist before the
    // child that names it. Account 1002 has no other rows here, hence the balance of 8.
    unit(QStringLiteral("01"), QStringLiteral("总部"));
    CQodw child;
    child.SetCode(QStringLiteral("0101"));
    child.SetParent(QStringLiteral("01"));
    child.SetName(QStringLiteral("分部"));
    child.GetStr(CQodw::ColShortName) = QStringLiteral("分部");
    child.GetLong(CQodw::ColLevel) = 2;
    ASSERT_EQ(CQordsSql::Insert(child, &db, 0), 1) << db.GetLastError().toStdString();
    row(QStringLiteral("20230410"), QStringLiteral("J0001"), QStringLiteral("1002"), 1, 8, QStringLiteral("分部收款"),
        QStringLiteral("1"), true, QStringLiteral("0101"));
    CCwPageArray pages;
    BuildBookPages(selection(QStringLiteral("1002"), QStringLiteral("01")), layout(QStringLiteral("04"), QStringLiteral("04")),
                   pages);
    EXPECT_TRUE(describe(pages).contains(QStringLiteral("0 20230410 0101 分部收款 8 0 8"))) << describe(pages).join(u'\n').toStdString();
}

// A code holding quote, percent or underscore selects itself and its sub-codes only.
TEST_P(BookPagesTest, CodesWithWildcardsSelectOnlyThemselves)
{
    // 10x1 is the trap for the underscore: read as a wildcard, 10_1 would also match it and total
    // 7 instead of 2 + 4 = 6. The quote in the last code would end an SQL text early if it were
    // not escaped.
    row(QStringLiteral("20230401"), QStringLiteral("J0001"), QStringLiteral("10x1"), 1, 1, QStringLiteral("x"));
    row(QStringLiteral("20230402"), QStringLiteral("J0002"), QStringLiteral("10_1"), 1, 2, QStringLiteral("u"));
    row(QStringLiteral("20230403"), QStringLiteral("J0003"), QStringLiteral("10_101"), 1, 4, QStringLiteral("sub"));
    row(QStringLiteral("20230404"), QStringLiteral("J0004"), QStringLiteral("1'%"), 1, 8, QStringLiteral("q"));
    struct Case {
        QString code;
        double total;
    };
    // The code 10% matches no stored account literally, so its total is 0. Read as a wildcard it
    // would take in 1001, 10x1, 10_1 and 10_101.
    for (const Case& c : {Case{QStringLiteral("10_1"), 6}, Case{QStringLiteral("1'%"), 8}, Case{QStringLiteral("10%"), 0}}) {
        CCwPageArray pages;
        BuildBookPages(selection(c.code), layout(QStringLiteral("04"), QStringLiteral("04")), pages);
        // No matching rows may leave the list empty, and last() must not be called on an empty
        // list.
        EXPECT_DOUBLE_EQ(pages.isEmpty() ? 0.0 : pages.last().At(14), c.total) << c.code.toStdString();
        EXPECT_TRUE(rec.messages.isEmpty());
    }
}

// Counter-account rows from the vouchers of the ledger.
TEST_P(BookPagesTest, CounterAccountRowsFromTheLedger)
{
    // The fixture's own lines of account 1001 must go first, so that the read below returns
    // exactly one row, the cash line of the voucher saved next.
    db.Execute(QStringLiteral("Delete From CWBOOK1"));
    ASSERT_GT(save(header(QStringLiteral("20230405"), QStringLiteral("J0001")),
                   {entry(QStringLiteral("1001"), 1, 300), entry(QStringLiteral("2001"), -1, 100),
                    entry(QStringLiteral("1002"), -1, 200)}),
              0)
        << error().toStdString();
    QList<CQords> rows;
    CCwBill reader;
    ASSERT_EQ(reader.SelectBookRecords(&db, 1, 0, QStringLiteral("Where KNO='1001'"), QString(), rows), 1);
    CCwBill pattern;
    pattern.GetStr(CCwBill::ColAccount) = QStringLiteral("1001");
    // rows goes in with the cash line alone and comes out holding the counter-account rows in its
    // place. The two partners are not in the list, so they are read from the ledger. The debit of
    // 300 becomes 100 and 200, both with the direction of the cash line.
    BuildCounterAccountRows(&db, pattern, rows);
    EXPECT_EQ(describeLines(rows), (QStringList{QStringLiteral(":2001 1 100 摘要|"), QStringLiteral(":1002 1 200 摘要|")}));
}

// TEST_P bodies run only through an instantiation, which supplies the engine as their parameter.
QOLT_ENGINE_SUITE(BookPagesTest);
