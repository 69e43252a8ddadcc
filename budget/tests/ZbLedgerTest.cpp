/*
 * Checks the ledger queries and the reserve balance against indicator rows stored in a data file.
 * row() and drawn() build the rows, a query turns them into headings, detail lines and totals, and
 * show() writes these as text so that order, codes and amounts are compared together. The queries
 * return the number of lines, or -1 with an empty list and an error text when a statement fails.
 * Several tests add rows that must stay out, with amounts that would show in the sums.
 */
#include "BudgetTablesFixture.h"

#include "accounts/CQoPrj.h"
#include "budget/IndicatorBalances.h"
#include "budget/ZbLedger.h"

// Items of group 4 (E): 01 > 0101 > 010101, 01 > 0102, 01 > 0103; indicator rows of unit 01
// in 2023, read up to June.
class ZbLedgerTest : public BudgetTablesTest {
protected:
    // The closing month: rows of 2023 up to and including June belong to the ledgers.
    const QString period = QStringLiteral("202306");

    static CYsZb row(const QString& number, const QString& kind, double amount, const QString& item,
                     const QString& month = QStringLiteral("202303"), const QString& word = QString(), int wno = 0,
                     const QString& budgetUnit = QString())
    {
        CYsZb r = zb(QStringLiteral("01"), month, number, kind, amount);
        aux(r, 4, item);
        r.GetStr(CCwBill::ColAux0 + 2) = budgetUnit;
        r.GetStr(CYsZb::ColWord) = word;
        r.GetLong(CYsZb::ColWordNumber) = wno;
        return r;
    }
    // A distribution: item is the code the money goes to, source the code it is taken from, and
    // sourceDocument the number of the document it draws on. The pending and upper ledgers list
    // such a row under its source, so one given to 0201 out of 0102 appears below 0102.
    static CYsZb drawn(const QString& number, const QString& kind, double amount, const QString& item,
                       const QString& source, const QString& sourceDocument = QString(),
                       const QString& month = QStringLiteral("202304"))
    {
        CYsZb r = row(number, kind, amount, item, month);
        // row() has already set the item; the second call adds the source code to it.
        aux(r, 4, item, source);
        r.GetStr(CYsZb::ColSourceDocument) = sourceDocument;
        return r;
    }
    // Parents come before their children. An empty prefix gives all five items, while "0101" gives
    // 0101 and 010101 but not their parent 01.
    static QList<CQords> items(const QString& under = QString())
    {
        const char* const all[][3] = {{"01", "", "一般公共服务"},
                                      {"0101", "01", "人大事务"},
                                      {"010101", "0101", "行政运行"},
                                      {"0102", "01", "政协事务"},
                                      {"0103", "01", "政府办公厅"}};
        QList<CQords> out;
        for (const auto& a : all)
            if (QString::fromLatin1(a[0]).startsWith(under))
                out << CQoPrj(QString::fromLatin1(a[0]), QString::fromLatin1(a[1]), QString::fromUtf8(a[2]), 1, 0,
                              QString(), QString());
        return out;
    }
    // One text per line: the heading's indented code, or the 单号, the item, 文号 and K2 of a
    // detail line, or the label of a total; then the values.
    static std::string joined(const QStringList& texts) { return texts.join(u'\n').toStdString(); }
    static QStringList show(const CZbLedgerLines& lines, int g = 4)
    {
        QStringList out;
        // A line that is no detail is a total if it carries a summary text, otherwise a heading.
        // Headings keep the blanks in front of their code, so the indentation is compared too.
        for (const CZbLedgerLine& l : lines) {
            QString text;
            if (l.IsDetail())
                text = QStringLiteral("%1|%2|%3|%4")
                           .arg(l.row.GetStr(CCwBill::ColDocument), l.row.GetStr(CCwBill::ColAux0 + g),
                                l.row.GetStr(CYsZb::ColWord), l.row.GetStr(CCwBill::ColAux0 + 2));
            else if (!l.row.GetStr(CCwBill::ColSummary).isEmpty())
                text = l.row.GetStr(CCwBill::ColSummary).trimmed();
            else
                text = QStringLiteral("[%1]").arg(l.indentedCode);
            for (double v : l.values)
                text += u' ' + QString::number(v);
            out << text;
        }
        return out;
    }
};

TEST_P(ZbLedgerTest, GeneralAmountsByBusinessKind)
{
    // 22 and 23 rows are pending funds of this level and the upper one; 32 and 33 rows give them
    // out, so they count as allotted and are taken off pending. A 3201 row of 100 yields 100
    // allotted, -100 pending and a total of 0. 31 rows are allotted without touching pending, and
    // 1101 adds nothing.
    const struct {
        const char* kind;
        QList<double> values; // 已分本级 已分上级 已分合计 本级待分 上级待分 待分合计 指标合计
    } cases[] = {
        {"2201", {0, 0, 0, 100, 0, 100, 100}},     {"2301", {0, 0, 0, 0, 100, 100, 100}},
        {"3101", {100, 0, 100, 0, 0, 0, 100}},     {"3201", {100, 0, 100, -100, 0, -100, 0}},
        {"3301", {0, 100, 100, 0, -100, -100, 0}}, {"1101", {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        CZbLedgerLine line;
        line.row = row("A0001", QString::fromLatin1(c.kind), 100, "0101", "202303", "财预", 12);
        AddGeneralAmounts(line);
        EXPECT_EQ(line.values, c.values) << c.kind;
        // The word and its number are joined in the word column itself: 财预 and 12 become 财预12.
        EXPECT_EQ(line.row.GetStr(CYsZb::ColWord), "财预12") << c.kind;
    }
    CZbLedgerLine line;
    line.row = row("A0001", "2201", 100, "0101", "202303", QString(), 12);
    AddPendingAmounts(line);
    EXPECT_EQ(line.row.GetStr(CYsZb::ColWord), "") << "no word, no document number";
    // The three values are the original amount, the amount given out and what is left: 100 - 0 =
    // 100.
    EXPECT_EQ(line.values, (QList<double>{100, 0, 100}));
}

TEST_P(ZbLedgerTest, GeneralLedgerHeadingsRollUpAndTotal)
{
    store(row("A0001", "2201", 100, "0101", "202303", "财预", 1));
    store(row("C0001", "3101", 30, "010101", "202303", "财预", 5, "001"));
    store(row("C0002", "3101", 20, "010101", "202304", "财预", 5, "001"));
    store(row("B0001", "3201", 100, "0102", "202305"));
    // Outside the ledger: after the closing month, another year, another unit, no item.
    store(row("D0001", "3101", 1, "0101", "202307"));
    // The four rows that must stay out have the amounts 1, 2, 4 and 8, so a surplus in a sum tells
    // which of them got in.
    store(row("D0002", "3101", 2, "0101", "202203"));
    CYsZb other = row("D0003", "3101", 4, "0101");
    other.SetUnit("02");
    store(other);
    store(row("D0004", "3101", 8, QString()));

    CZbLedgerLines lines;
    // Heading 01 sums up everything below it: allotted 30 + 20 + 100 = 150, pending 100 - 100 = 0.
    // Heading 0101 has a row of its own and shows only that: the 50 of 010101 stands on its own
    // heading and in 01. The closing total is the 150 of the rows, with no heading counted twice.
    ASSERT_EQ(QueryGeneralLedger(&db, "01", period, 4, QString(), QString(), items(), lines), 9) << error().toStdString();
    EXPECT_EQ(joined(show(lines)), joined(QStringList{
                               "[01] 150 0 150 0 0 0 150",
                               "[ 0101] 0 0 0 100 0 100 100",
                               "A0001||财预1| 0 0 0 100 0 0 0",
                               "[  010101] 50 0 50 0 0 0 50",
                               "C0001||财预5|001 30 0 0 0 0 0 0",
                               "C0002||| 20 0 0 0 0 0 0" /* 文号 and unit printed once */,
                               "[ 0102] 100 0 100 -100 0 -100 0",
                               "B0001||| 100 0 0 -100 0 0 0",
                               "本年合计 150 0 150 0 0 0 150",
                           }));
    EXPECT_EQ(lines.at(1).indentedName, "  人大事务");
    EXPECT_EQ(lines.at(4).row.GetStr(CCwBill::ColAux0 + 4), "") << "the item is printed on its heading";

    // A filter shows the chosen item and what is under it, without headings above it.
    ASSERT_EQ(QueryGeneralLedger(&db, "01", period, 4, "0101", QString(), items("0101"), lines), 6);
    // The indentation starts anew at the chosen item, so 0101 has no blank in front and 010101 has
    // one.
    EXPECT_EQ(show(lines).first(), "[0101] 0 0 0 100 0 100 100");
    EXPECT_EQ(show(lines).at(2), "[ 010101] 50 0 50 0 0 0 50");

    // A pattern is matched here, never in the SQL text.
    ASSERT_EQ(QueryGeneralLedger(&db, "01", period, 4, "01?2", QString(), items(), lines), 3) << error().toStdString();
    // The ? stands for one character, so 01?2 finds 0102 alone: its heading, its detail line and
    // the total, without the heading 01.
    EXPECT_EQ(show(lines).at(1), "B0001||| 100 0 0 -100 0 0 0");
}

// What the general ledger shows as this level's pending indicator of an item is the reserve
// balance the distribution checks allow for it.
TEST_P(ZbLedgerTest, PendingOfTheGeneralLedgerIsTheReserveBalance)
{
    // For 0101 both sides have to give 100 - 60 = 40, for 0102 50 - 10.5 = 39.5. The 3101 row does
    // not draw on the reserve and must change neither.
    store(row("A0001", "2201", 100, "0101"));
    store(row("A0002", "2201", 50, "0102"));
    store(drawn("B0001", "3201", 60, "0101", "0101"));
    store(drawn("B0002", "3201", 10.5, "0102", "0102"));
    store(row("C0001", "3101", 5, "0101"));
    CZbLedgerLines lines;
    ASSERT_GT(QueryGeneralLedger(&db, "01", period, 4, QString(), QString(), items(), lines), 0) << error().toStdString();
    int headings = 0;
    for (const CZbLedgerLine& line : lines) {
        const QString item = line.row.GetStr(CCwBill::ColAux0 + 4);
        // Leaves the headings of 0101 and 0102: heading 01 has a two-character code, and the total
        // line has none of four characters.
        if (line.IsDetail() || item.size() != 4)
            continue;
        CYsZb balance;
        balance.GetStr(CCwBill::ColAux0 + 4) = item;
        // The 1 at index 4 puts group 4 in use, so the balance is taken for the item code set just
        // above.
        ASSERT_GE(QueryReserveBalance(&db, balance, "000010000000000", QString()), 0) << error().toStdString();
        EXPECT_DOUBLE_EQ(line.values.at(ZbGeneralOwnPending), balance.GetDouble(CCwBill::ColAmount)) << item.toStdString();
        ++headings;
    }
    // Without this count the test would also pass if the loop had compared nothing.
    EXPECT_EQ(headings, 2);
}

// The reserve balance of a combination leaves out only the document being edited: by its
// number alone, or by its unit, year and number, so that a document of that number in another
// year or unit still counts. An empty code of a mode in use is the combination without one.
TEST_P(ZbLedgerTest, TheReserveBalanceLeavesOutOnlyTheEditedDocument)
{
    store(row("A0001", "2201", 100, "0101"));
    store(row("A0002", "2201", 50, "0101"));
    store(row("A0002", "2201", 8, "0101", "202203"));
    store(drawn("B0001", "3201", 60, "0101", "0101"));
    store(row("A0003", "2101", 1000, "0101")); // not a reserve account
    store(row("A0004", "2201", 7, ""));
    // The rows of 0101 give 100 + 50 + 8 - 60 = 98. Leaving out A0002 by number alone drops 50 and
    // 8, which makes 40. With unit 01 and a month of 2023 only the 50 goes (48), with a month of
    // 2022 only the 8 (90), and with unit 02 nothing. Only the year of the month matters: 202305
    // matches the row of 202303.
    const struct {
        const char* item;
        const char* excluded;
        const char* unit;
        const char* month;
        double balance;
    } cases[] = {
        {"0101", "", "", "", 98},          {"0101", "A0002", "", "", 40},      {"0101", "A0002", "01", "202305", 48},
        {"0101", "A0002", "02", "202305", 98}, {"0101", "A0002", "01", "202212", 90}, {"", "", "", "", 7},
        {"", "A0004", "01", "202301", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.excluded + " " + c.unit + " " + c.month);
        CYsZb balance;
        balance.GetStr(CCwBill::ColAux0 + 4) = QString::fromLatin1(c.item);
        ASSERT_GE(QueryReserveBalance(&db, balance, "000010000000000", QString::fromLatin1(c.excluded),
                                      QString::fromLatin1(c.unit), QString::fromLatin1(c.month)),
                  0)
            << error().toStdString();
        EXPECT_DOUBLE_EQ(balance.GetDouble(CCwBill::ColAmount), c.balance);
    }
}

// A reserve row stored without a document number is no row of the document being edited and
// counts in the balance.
TEST_P(ZbLedgerTest, TheReserveBalanceCountsRowsWithoutANumber)
{
    store(row("A0001", "2201", 100, "0101"));
    store(row("A0002", "2201", 50, "0101"));
    store(row("A0003", "2201", 3, "0101"));
    // In SQL a comparison of NULL with a number is neither true nor false, so a plain DH<>'A0002'
    // would drop this row too and give 100. The expected balance is 100 + 3 = 103.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK4 Set DH=NULL Where DH='A0003'"))) << error().toStdString();
    CYsZb balance;
    balance.GetStr(CCwBill::ColAux0 + 4) = QStringLiteral("0101");
    ASSERT_GE(QueryReserveBalance(&db, balance, "000010000000000", QStringLiteral("A0002"), QStringLiteral("01"),
                                  QStringLiteral("202305")),
              0)
        << error().toStdString();
    EXPECT_DOUBLE_EQ(balance.GetDouble(CCwBill::ColAmount), 103);
}

TEST_P(ZbLedgerTest, CodesAndWordsReachTheQueryAsText)
{
    store(row("A0001", "2301", 100, "0101", "202303", "上'专", 1));
    // The code holds a quote and both SQL wildcards, and the department a quote and a percent
    // sign, so text that is not passed on literally either breaks the statement or finds the wrong
    // rows.
    CYsZb withQuote = row("A0002", "3101", 10, "01'%_");
    withQuote.GetStr(CCwBill::ColAux0) = "d'%";
    store(withQuote);
    CZbLedgerLines lines;
    // Filters are literal beginnings of the code. "01'%" finds A0002, whose code is 01'%_, while
    // "01%" and "01_" find nothing, though as wildcards they would match 0101 of A0001. In the
    // last case "0" fits both rows, but no department begins with "d%".
    const struct {
        const char* code;
        const char* dept;
        int count;
    } cases[] = {{"01'%", "", 3}, {"01'", "d'%", 3}, {"01%", "", 0}, {"01_", "", 0}, {"0", "d%", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QueryGeneralLedger(&db, "01", period, 4, QString::fromUtf8(c.code), QString::fromUtf8(c.dept),
                                     {}, lines),
                  c.count)
            << c.code << " " << c.dept << " " << error().toStdString();
    ASSERT_EQ(QueryUpperLedger(&db, "01", period, 4, QString(), QString(), "上'专", 1, items(), lines), 4)
        << error().toStdString();
    EXPECT_EQ(lines.at(2).row.GetStr(CYsZb::ColWord), "上'专1");
}

// Listed by departments, the item code and the department both ask the department column:
// the rows begin with both.
TEST_P(ZbLedgerTest, ItemAndDepartmentOfOneColumnBothHold)
{
    // With group 0 the item column is the department column itself, so the item code and the
    // department filter are two conditions on one value.
    CYsZb office = row("A0001", "3101", 10, "0101");
    office.GetStr(CCwBill::ColAux0) = "d01";
    store(office);
    CYsZb other = row("A0002", "3101", 20, "0101");
    other.GetStr(CCwBill::ColAux0) = "e01";
    store(other);
    const auto count = [&](const char* code, const char* dept) {
        CZbLedgerLines lines;
        const int n = QueryGeneralLedger(&db, "01", period, 0, QString::fromLatin1(code), QString::fromLatin1(dept), {}, lines);
        // Not ASSERT_GE: a fatal assertion returns without a value, which a lambda returning int
        // does not allow.
        EXPECT_GE(n, 0) << error().toStdString();
        return n;
    };
    const int officeOnly = count("d01", "");
    EXPECT_GT(officeOnly, 0);
    // Shows that the filter really leaves out the row of e01; otherwise the equalities below would
    // prove little.
    EXPECT_LT(officeOnly, count("", ""));
    // The longer beginning decides whichever argument it comes in. Beginnings that exclude each
    // other, such as d and e, find nothing.
    EXPECT_EQ(count("d", "d01"), officeOnly);
    EXPECT_EQ(count("d01", "d"), officeOnly);
    EXPECT_EQ(count("d", "e"), 0);
    EXPECT_EQ(count("e0", "d"), 0);
}

TEST_P(ZbLedgerTest, PendingLedgerMergesDistributionsAfterTheirSource)
{
    store(row("A0001", "2201", 100, "0101", "202302", "财预", 1));
    store(row("A0002", "2201", 50, "0102", "202302", "财预", 2));
    CYsZb adjustment = row("A0003", "2201", 7, "0102");
    // Flag 9 keeps the row out of this ledger: 0102 shows 50, not 57.
    adjustment.GetStr(CCwBill::ColFlag) = "9";
    store(adjustment);
    store(drawn("B0001", "3201", 30, "0201", "0102"));
    store(drawn("B0002", "3201", 5, "0202", "0103")); // sorts after every source row
    store(drawn("B0003", "3301", 9, "0203", "0101")); // another business

    CZbLedgerLines lines;
    // Business 2 takes the 22 rows as originals and the 32 rows as distributions. B0001 is booked
    // on 0201 but listed below its source 0102, leaving 50 - 30 = 20. Nothing is stored on 0103 as
    // an original, so B0002 gets a heading of its own with 0 - 5 = -5. Together that is 150 - 35 =
    // 115.
    ASSERT_EQ(QueryPendingLedger(&db, "01", period, 2, 4, QString(), QString(), QString(), -1, true, items(), lines), 9)
        << error().toStdString();
    EXPECT_EQ(joined(show(lines)), joined(QStringList{
                               "[01] 150 35 115",
                               "[ 0101] 100 0 100",
                               "A0001||财预1| 100 0 0",
                               "[ 0102] 50 30 20",
                               "A0002||财预2| 50 0 0",
                               "B0001||| 0 30 0",
                               "[ 0103] 0 5 -5",
                               "B0002||| 0 5 0",
                               "本年合计 150 35 115",
                           }));

    // Without distributions, and the 文号 filters only for the upper level's funds.
    ASSERT_EQ(QueryPendingLedger(&db, "01", period, 2, 4, QString(), QString(), "X", 9, false, items(), lines), 6);
    EXPECT_EQ(lines.last().values, (QList<double>{150, 0, 150}));
    // Business 3 has no 23 row here. B0003 alone does not open a ledger, because distributions are
    // merged only into one that has originals.
    EXPECT_EQ(QueryPendingLedger(&db, "01", period, 3, 4, QString(), QString(), QString(), -1, true, items(), lines), 0);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_P(ZbLedgerTest, UpperLedgerListsEveryIssueOfADocument)
{
    // A second line of the same document and item: both amounts count, but the issues drawn from
    // the document must not be repeated for it.
    CYsZb second = row("U0001", "2301", 20, "0101", "202302", "上专", 3);
    second.SetInt(CCwBill::ColLine, 2);
    store(row("U0001", "2301", 100, "0101", "202302", "上专", 3));
    store(second);
    store(row("U0002", "2301", 60, "0102", "202303", "上专", 4));
    store(drawn("S0001", "3301", 30, "0201", "0101", "U0001"));
    store(drawn("S0002", "3301", 40, "0202", "0101", "U0001", "202309")); // after the closing month
    store(drawn("S0003", "3301", 5, "0203", "0102", "U0001"));           // another item of the document
    store(drawn("S0004", "3201", 6, "0204", "0101", "U0001"));           // not drawn from upper funds

    CZbLedgerLines lines;
    // 0101 has 100 + 20 = 120, of which S0001 and S0002 give out 30 + 40 = 70, leaving 50. The
    // closing month limits the documents, not their issues, so S0002 of September counts. S0003
    // names U0001 but an item that document does not have, and so appears nowhere, not even below
    // 0102.
    ASSERT_EQ(QueryUpperLedger(&db, "01", period, 4, QString(), QString(), QString(), -1, items(), lines), 9)
        << error().toStdString();
    EXPECT_EQ(joined(show(lines)), joined(QStringList{
                               "[01] 180 70 110",
                               "[ 0101] 120 70 50",
                               "U0001||上专3| 100 0 0",
                               "U0001||| 20 0 0",
                               "S0001||| 0 30 0",
                               "S0002||| 0 40 0",
                               "[ 0102] 60 0 60",
                               "U0002||上专4| 60 0 0",
                               "本年合计 180 70 110",
                           })) << "once per document and item, after its last line";
}

// A distribution names its source by number within its own unit and year: another unit's or
// another year's rows that name a document of the same number issue another document.
TEST_P(ZbLedgerTest, UpperLedgerTakesTheIssuesOfTheDocumentsOwnUnitAndYear)
{
    store(row("U0001", "2301", 100, "0101", "202302", "上专", 3));
    store(drawn("S0001", "3301", 30, "0201", "0101", "U0001"));
    CYsZb otherUnit = drawn("S0002", "3301", 40, "0202", "0101", "U0001");
    otherUnit.SetUnit("02");
    store(otherUnit);
    store(drawn("S0003", "3301", 5, "0203", "0101", "U0001", "202211"));

    CZbLedgerLines lines;
    // Only S0001 has both the unit and the year of U0001, so 100 - 30 = 70 is left. With S0002 and
    // S0003 the issues would be 75.
    ASSERT_EQ(QueryUpperLedger(&db, "01", period, 4, QString(), QString(), QString(), -1, items(), lines), 5)
        << error().toStdString();
    EXPECT_EQ(joined(show(lines)), joined(QStringList{
                               "[01] 100 30 70",
                               "[ 0101] 100 30 70",
                               "U0001||上专3| 100 0 0",
                               "S0001||| 0 30 0",
                               "本年合计 100 30 70",
                           }));
}

TEST_P(ZbLedgerTest, ThreeColumnLedgerBalancesAndMonthLines)
{
    // Sets the day and the line number, which decide where a row stands in this ledger and which
    // rows of one document belong together.
    const auto at = [](CYsZb r, const QString& day, int line) {
        r.GetStr(CCwBill::ColDate) = day;
        r.SetInt(CCwBill::ColLine, line);
        return r;
    };
    store(at(row("X0001", "3101", 10, "0101", "202301"), "20230115", 1));
    store(at(row("X0002", "3101", 20, "0101", "202302", "财预", 7), "20230210", 1));
    // The third decimal is rounded before the balance is formed: 5.125 becomes 5.13, and 10 + 20 +
    // 5.13 = 35.13.
    store(at(row("X0002", "3301", 5.125, "0102", "202302"), "20230210", 2));
    store(at(row("X0003", "2201", 100, "0103", "202302"), "20230220", 1));
    store(at(row("X0004", "3201", 7, "0101", "202303"), "20230301", 1));
    store(at(row("X0005", "2301", 9, "0101", "202303"), "20230302", 1));

    CZbLedgerLines lines;
    // The three flags choose allotted, own pending and upper pending rows. Without upper and with
    // own chosen, the rows of March stay out, so the ledger ends with February: 20 + 100 = 120 for
    // the month and 130 with January. X0002 consists of two lines on different items and shows the
    // item of the first.
    ASSERT_EQ(QueryThreeColumnLedger(&db, "01", period, 4, QString(), QString(), true, true, false, lines), 5)
        << error().toStdString();
    EXPECT_EQ(joined(show(lines)), joined(QStringList{
                               "X0001|0101|| 10 0 10",
                               "X0002|0101|财预7| 20 5.13 35.13",
                               "X0003|0103|| 100 0 135.13",
                               "本月合计 120 5.13 135.13",
                               "本年累计 130 5.13 135.13",
                           })) << "one line for one 单号; no month line for a one-line month, no year line in the first";
    // The month line is dated on the last day of its month, the 28th for February 2023.
    EXPECT_EQ(lines.at(3).row.GetStr(CCwBill::ColDate), "20230228");
    EXPECT_EQ(lines.at(3).row.GetStr(CCwBill::ColMonth), "202302");

    // A 32 row gives out funds that a 22 row already brought in, so X0004 is listed only where
    // this level's pending rows are not. X0002 shows up wherever allotted is chosen, through its
    // 3101 line.
    const struct {
        bool allotted, own, upper;
        const char* numbers;
    } kinds[] = {
        {true, true, false, "X0001 X0002 X0003"},        // 31, 33, 22: 32 is left out
        {true, false, false, "X0001 X0002 X0004"},       // 31, 32, 33
        {false, false, true, "X0005"},                   // 23
        {false, true, true, "X0003 X0005"},              // 22, 23
        {false, false, false, ""},                       // nothing chosen
    };
    for (const auto& k : kinds) {
        QueryThreeColumnLedger(&db, "01", period, 4, QString(), QString(), k.allotted, k.own, k.upper, lines);
        QStringList numbers;
        // Only the detail lines are compared, because month and year lines come and go with the
        // number of rows chosen.
        for (const CZbLedgerLine& l : lines)
            if (l.IsDetail())
                numbers << l.row.GetStr(CCwBill::ColDocument);
        EXPECT_EQ(numbers.join(u' '), QString::fromLatin1(k.numbers)) << k.allotted << k.own << k.upper;
    }
}

TEST_P(ZbLedgerTest, UnitLedgerSpreadsOverColumnPatterns)
{
    // Puts a code into group 5, the group whose codes decide in which columns of this ledger an
    // amount appears.
    const auto given = [](CYsZb r, const QString& column) {
        r.GetStr(CCwBill::ColAux0 + 5) = column;
        return r;
    };
    store(given(row("B0001", "3101", 10, "0101", "202302", "财预", 1, "001"), "01"));
    store(given(row("B0001", "3101", 4, "0101", "202302", "财预", 1, "001"), "0201"));
    store(given(row("B0002", "3201", 6, "0102", "202303", QString(), 0, "00101"), "03"));
    store(given(row("B0003", "3101", 99, "0102", "202303", QString(), 0, "002"), "01")); // another budget unit
    store(given(row("B0004", "2201", 99, "0102", "202303", QString(), 0, "001"), "01"));  // no distribution

    CZbLedgerLines lines;
    // Each pattern is one value column, and the parts between semicolons are alternatives. B0001
    // has 10 on 01 and 4 on 0201, which gives 14, 10 and 4; B0002 has 6 on 03, which gives 6, 0
    // and 6. Unit 001 also takes 00101, as it is matched by its beginning.
    const QStringList patterns{QString(), "01", "02;03"};
    ASSERT_EQ(QueryUnitLedger(&db, "01", period, 4, 5, "001", patterns, items(), lines), 6) << error().toStdString();
    EXPECT_EQ(joined(show(lines)), joined(QStringList{
                               "[01] 20 10 10",
                               "[ 0101] 14 10 4",
                               "B0001||财预1| 14 10 4",
                               "[ 0102] 6 0 6",
                               "B0002||| 6 0 6",
                               "本年合计 20 10 10",
                           })) << "two lines of one 单号 merge; the empty pattern takes every row";

    EXPECT_EQ(QueryUnitLedger(&db, "01", period, 4, 5, "009", patterns, items(), lines), 0);
    EXPECT_TRUE(lines.isEmpty()) << "no total under an empty ledger";
}

TEST_P(ZbLedgerTest, FailedQueriesLeaveNoLedger)
{
    // The upper ledger reads issues for the documents it has found, so it needs U0001 in the book
    // to reach the statement that the second fault hits.
    store(row("U0001", "2301", 100, "0101", "202302", "上专", 3));
    store(row("A0001", "2201", 100, "0101", "202302"));
    store(drawn("S0001", "3301", 30, "0201", "0101", "U0001"));
    const std::function<int(CZbLedgerLines&)> queries[] = {
        [&](CZbLedgerLines& l) { return QueryGeneralLedger(&db, "01", period, 4, {}, {}, items(), l); },
        [&](CZbLedgerLines& l) { return QueryPendingLedger(&db, "01", period, 2, 4, {}, {}, {}, -1, true, items(), l); },
        [&](CZbLedgerLines& l) { return QueryUpperLedger(&db, "01", period, 4, {}, {}, {}, -1, items(), l); },
        [&](CZbLedgerLines& l) { return QueryThreeColumnLedger(&db, "01", period, 4, {}, {}, true, true, true, l); },
        [&](CZbLedgerLines& l) { return QueryUnitLedger(&db, "01", period, 4, 5, {}, {QString()}, items(), l); },
    };
    // The first text makes statements on the indicator book fail, the second only the one that
    // looks up the issues by source document.
    const char* const faults[] = {"CWBOOK4", "DM="};
    for (const char* fault : faults) {
        for (const auto& query : queries) {
            CZbLedgerLines lines;
            CQodbs::SetStatementFault([&](const QString& sql) { return sql.contains(QLatin1String(fault)); });
            // The error text is emptied for each query; otherwise the text of an earlier failure
            // would satisfy the last check.
            db.SetErrorText(QString());
            const int n = query(lines);
            // The fault is static and its function refers to a loop variable, so it is removed
            // before the results are checked and the next pass begins.
            CQodbs::SetStatementFault(nullptr);
            if (QLatin1String(fault) == QLatin1String("DM=") && n >= 0)
                continue; // only the upper ledger reads the issues of a document
            EXPECT_EQ(n, -1) << fault;
            EXPECT_TRUE(lines.isEmpty()) << fault;
            EXPECT_FALSE(error().isEmpty()) << fault;
        }
    }
}

QOLT_ENGINE_SUITE(ZbLedgerTest);
