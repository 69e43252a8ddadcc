/*
 * Checks that a LedgerSelection means the same however it is asked. Tables of cases name the rows
 * each selection should find; the fixture stores its rows in the database and keeps copies in
 * memory, then compares the answers of the generated condition with those of Matches on the
 * copies. Later tests do this for groups, sums, joins with another table and the indicator book,
 * and also ask the ledger services. A row has to go through add, since one that is in the table or
 * the copies alone makes the answers differ. Later changes to the table, such as a column set to
 * NULL, do not reach the copies.
 */
#include "LedgerFixture.h"

#include "accounts/AccountingHooks.h"
#include "accounts/CQoPrj.h"
#include "foundation/database/QoDbDriver.h"
#include "ledger/LedgerSelection.h"

#include <QHash>
#include <QMap>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <functional>

#include <gtest/gtest.h>

// What a fixture row carries besides its unit, date, number, account and amount.
struct FixtureRowExtras {
    QString k0;
    QString k1;
    QString reviewer;
    QString summary;
    // An empty flag is not the same as "0". J0007 has one, and the flag parts treat it
    // differently: flags and otherFlag count such a row in, while flagInEveryBook set to 0 leaves
    // it out.
    QString flag = QStringLiteral("0");
    // The balance mark tells openings from movements: "0" is an opening and "1" an entered
    // movement. A "2", as on J0007, counts among S::Movements but not among S::EnteredMovements.
    QString ye = QStringLiteral("1");
    QString related;
    QString jc = QStringLiteral("0");
    // The reconciliation mark runs from "0" to "3", and the default "3" stands for reconciled on
    // both sides. In the accounting book J0004 has "1" instead, so a search for that mark finds it
    // alone.
    QString dz = QStringLiteral("3");
    QString dh;
    // A "1" marks a row made from a bill. The notFromBills part takes the rows with another value
    // or with none.
    QString ly;
    double nu = 0;
    double wb = 0;
    QString maker;
    long line = 0;
    QString cashier;
};

// One selection, three ways of asking: the condition with bound values, the same written in as
// literals, and the rows tested in memory. Each must find exactly the rows the case names.
class LedgerSelectionTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // An ASSERT or a skip in the base SetUp returns from that function alone, so without this
        // check the inserts below would go on without the database they need.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The accounting book. Numbers name the rows.
        add(QoLedgerBook1, row("01", "20250315", "J0001", "1001", 1, 100, {.reviewer = "001", .summary = "Office 办公"}));
        // Account 100101 lies below 1001 and unit 0101 below 01, so this row separates a beginning
        // from an exact match: a search for 1001 finds it, and the same search with accountExact
        // does not. It also has no reviewer.
        add(QoLedgerBook1, row("0101", "20250315", "J0002", "100101", -1, 250.5, {.k0 = "D01", .line = 1}));
        // J0003 is the one accounting row of the fixture with a second auxiliary code, a flag of
        // 1, a maker and a quantity large enough to count. A part on one of these should give this
        // row and no other.
        add(QoLedgerBook1, row("0101", "20250415", "J0003", "1002", 1, 40, {.k0 = "D02", .k1 = "P1", .reviewer = "001", .flag = "1", .nu = 2, .maker = "002", .line = 2}));
        // An opening of a unit outside 01. Its mark "1" also shows that reconcile is passed over
        // in this book: if it were applied, reconcile = 1 would find J0004 alone, but the case
        // expects the nine rows.
        add(QoLedgerBook1, row("02", "20250101", "J0004", "1001", 1, 1000, {.reviewer = "001", .ye = "0", .dz = "1"}));
        // The row without a unit, which a search for another unit takes in when rowsWithoutUnit is
        // set. Its summary holds a percent sign and an underscore, to tell text taken as it stands
        // from a pattern. The foreign amount of -3 shows that nonzero looks at the size and not
        // the sign.
        add(QoLedgerBook1, row("", "20250520", "J0005", "2001", -1, 75,
                               {.reviewer = "001", .summary = "rent 100%_x", .related = "H01", .jc = "1", .wb = -3}));
        // December of the year before bounds the year searches from below. Compared as text, its
        // month 202412 is greater than the bare year 2024, which is why monthAfter = "2024" finds
        // this row too.
        add(QoLedgerBook1, row("01", "20241215", "J0006", "1001", 1, 12, {.reviewer = "001", .cashier = "003"}));
        // J0007 gathers edge values. The underscore in its account is a plain character: a search
        // for 10_ has to find this row and not 1001 or 1002. Its unit 011 begins with 01 and so
        // counts under it. Its quantity of -0.0005 and foreign amount of 0.0009 are small enough
        // for nonzero to pass over, while notExactlyZero finds the quantity.
        add(QoLedgerBook1, row("011", "20250610", "J0007", "10_1", 1, 5, {.flag = "", .ye = "2", .nu = -0.0005, .wb = 0.0009}));
        // An opening dated within March. broughtForward from 202503 takes it along with the rows
        // of earlier months, because an opening belongs to the balance brought in; J0009, a
        // movement of the same month, stays out.
        add(QoLedgerBook1, row("01", "20250301", "J0008", "1001", -1, 30,
                               {.k0 = "D01", .reviewer = "001", .ye = "0", .related = "H0101"}));
        // Entered on the last day of February into the business month of March.
        CCwBill late = row("0101", "20250228", "J0009", "1002", 1, 7, {.reviewer = "001"});
        // row() takes the month from the first six digits of the date, here 202502, so the
        // business month is set afterwards. The row is then in March by its month and in February
        // by its day, and byDates decides which of the two counts.
        late.GetStr(CCwBill::ColMonth) = QStringLiteral("202503");
        add(QoLedgerBook1, late);
        // The cashier book: one row per reconciliation state, with the bill numbers (DH) of
        // the rows made from bills (LY "1"); the reconciled one went through a review.
        const char* const numbers[] = {"", "1_012", "20003", "10045"};
        const char* const sources[] = {"1", "1", "1", "0"};
        // The loop number is the mark and also makes the voucher number and the amount: C0002 has
        // the mark 2, the bill number 20003 and the amount 12. Of these four rows C0003 alone has
        // a reviewer and was not made from a bill.
        for (int dz = 0; dz < 4; ++dz)
            add(QoLedgerBook2, row("01", "20250310", QStringLiteral("C000%1").arg(dz), "1002", 1, 10 + dz,
                                   {.reviewer = dz == 3 ? QStringLiteral("001") : QString(), .dz = QString::number(dz),
                                    .dh = numbers[dz], .ly = sources[dz]}));
        // A row without any amount, of no reconciliation state.
        add(QoLedgerBook2, row("01", "20250310", "C0004", "1002", 1, 0, {.dz = "0", .ly = "0"}));
    }

    // Builds a row whose business month follows from its date, 20250315 giving 202503. An empty
    // date gives an empty month. A test that needs the two to disagree changes the month after the
    // call.
    static CCwBill row(const QString& unit, const QString& date, const QString& number, const QString& account, int f,
                       double amount, const FixtureRowExtras& e = {})
    {
        CCwBill r;
        r.SetUnit(unit);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColMonth) = date.left(6);
        r.GetStr(CCwBill::ColNumber) = number;
        r.GetStr(CCwBill::ColAccount) = account;
        r.GetStr(CCwBill::ColAux0) = e.k0;
        r.GetStr(CCwBill::ColAux0 + 1) = e.k1;
        r.GetStr(CCwBill::ColReviewer) = e.reviewer;
        r.GetStr(CCwBill::ColSummary) = e.summary;
        r.GetStr(CCwBill::ColFlag) = e.flag;
        r.GetStr(CCwBill::ColBalance) = e.ye;
        r.GetStr(CCwBill::ColRelatedUnit) = e.related;
        r.GetStr(CCwBill::ColInternal) = e.jc;
        r.GetStr(CCwBill::ColReconcile) = e.dz;
        r.GetStr(CCwBill::ColDocument) = e.dh;
        r.GetStr(CCwBill::ColSource) = e.ly;
        r.GetLong(CCwBill::ColDirection) = f;
        r.GetDouble(CCwBill::ColAmount) = amount;
        r.GetDouble(CCwBill::ColQuantity) = e.nu;
        r.GetDouble(CCwBill::ColForeign) = e.wb;
        r.GetStr(CCwBill::ColMaker) = e.maker;
        r.GetStr(CCwBill::ColCashier) = e.cashier;
        r.GetLong(CCwBill::ColLine) = e.line;
        return r;
    }
    // The table and the copies must hold the same rows, since each case holds both against one
    // list of numbers. The copy keeps the values as they were given, whatever the table rounds or
    // a later Update changes.
    void add(int book, const CCwBill& r)
    {
        insert(r, book);
        rows[book] << r;
    }

    static QString table(int book) { return CCwBill::GetBookTableName(false, book, 0); }
    // A selection without parts builds an empty condition, and a bare Where is not valid SQL, so
    // the word is added just when there is text to follow it.
    static QString where(const QString& condition)
    {
        return condition.isEmpty() ? QString() : QStringLiteral(" Where ") + condition;
    }

    // Asks the book with the condition written for the engine under test and its values as
    // parameters. The driver is passed because the condition can take another form on a server, as
    // the test on many codes shows.
    QStringList bound(const LedgerSelection& s)
    {
        const LedgerWhere w = BuildLedgerWhere(s, db.GetDriver());
        return query(QStringLiteral("Select CER From ") + table(s.book) + where(w.sql) + QStringLiteral(" Order By CER"),
                     w.values);
    }
    // The rows of the statement with its values bound, the columns of each joined by "/".
    QStringList query(const QString& sql, const QStringList& values, int columns = 1)
    {
        // A statement that fails comes back as a row of text that starts with <prepare failed> or
        // <failed>. An empty list would pass for a right answer in the cases that expect no rows;
        // this way they fail and show the statement.
        QSqlQuery q;
        if (!db.PrepareCommand(q, sql))
            return {QStringLiteral("<prepare failed> ") + sql};
        // The values are bound as text, in the order of their placeholders. A caller that joins
        // two conditions therefore has to join their values in the order in which the SQL texts
        // stand.
        for (const QString& v : values)
            q.addBindValue(v);
        if (!db.RunCommand(q))
            return {QStringLiteral("<failed> ") + sql};
        QStringList out;
        while (q.next()) {
            QStringList row;
            // Character columns of a fixed width can come back padded with blanks, so each value
            // is trimmed before it is compared.
            for (int c = 0; c < columns; ++c)
                row << q.value(c).toString().trimmed();
            out << row.join(u'/');
        }
        return out;
    }
    // The selection asked of the table by an alias, beside a copy of one of its rows: a column
    // the condition left without the alias would be ambiguous and fail.
    QStringList aliased(LedgerSelection s)
    {
        // s is a copy, so the alias set here does not reach the caller's selection.
        s.alias = QStringLiteral("x");
        const LedgerWhere w = BuildLedgerWhere(s, db.GetDriver());
        // The joined side is cut to one row so that each row of x appears once. Joined to the
        // whole book, the nine accounting rows would come back as 81 and could not be held against
        // the same list.
        return query(QStringLiteral("Select x.CER From %1 x Cross Join (Select * From %1 Limit 1) y").arg(table(s.book))
                         + where(w.sql) + QStringLiteral(" Order By x.CER"),
                     w.values);
    }
    QStringList inlined(const LedgerSelection& s)
    {
        // Built without a driver, this is the condition in its plain form. Inline writes the
        // values into the text as literals, so the statement runs without parameters.
        return column(QStringLiteral("Select CER From ") + table(s.book) + where(BuildLedgerWhere(s).Inline())
                      + QStringLiteral(" Order By CER"));
    }
    QStringList inMemory(const LedgerSelection& s)
    {
        QStringList out;
        // Matches reads the copies and asks no database. The list is sorted afterwards because the
        // rows a test adds later need not come in the order of their numbers, which the statements
        // order by.
        for (const CQords& r : std::as_const(rows[s.book]))
            if (Matches(s, r))
                out << r.GetStr(CCwBill::ColNumber);
        out.sort();
        return out;
    }

    // The groups of the rows by the column that the group selection keeps in memory.
    static QStringList keptInMemory(const LedgerGroupSelection& g, const QList<CQords>& of, int key)
    {
        // A QMap keeps its keys in ascending order, so the groups come out as a statement ordered
        // by the key gives them, the empty key first. Trimming puts a padded code and a bare one
        // into one group, as rtrim does in the statement.
        QMap<QString, QList<CQords>> groups;
        for (const CQords& r : of)
            groups[r.GetStr(key).trimmed()] << r;
        QStringList kept;
        // Here Matches takes the rows of a group as one list, since a sum or the presence of a
        // certain line cannot be judged from a single row.
        for (auto it = groups.cbegin(); it != groups.cend(); ++it)
            if (Matches(g, it.value()))
                kept << it.key();
        return kept;
    }

    // Indexed by the number of the book, with room for the accounting book and the cashier book.
    // The indicator book's rows have more columns and are kept in a list of the derived fixture.
    QList<CQords> rows[3];
};

TEST_P(LedgerSelectionTest, TheBuilderAndTheRowTestFindTheSameRows)
{
    using S = LedgerSelection;
    struct Case {
        const char* name;
        std::function<void(S&)> set;
        QStringList expected; // row numbers without "J000"/"C000"
        // Copied into the selection before set runs, so a cashier case names its book here and its
        // function sets just the parts under test.
        int book = QoLedgerBook1;
    };
    // Builds the filter on related units. With form 0 the selection 0 asks for rows without a
    // related unit, 1 for rows of the unit given and -1 for both kinds. With form 1 openings are
    // treated apart: related(1, 0, "") leaves out J0008, an opening with a related unit, and keeps
    // J0005, a movement that has one.
    const auto related = [](int form, int selection, const char* unit, int sides = 1, int type = -1) {
        CQoBookFilter r;
        r.openingForm = form;
        r.relatedSelection = selection;
        r.relatedUnit = QString::fromUtf8(unit);
        r.openingSides = sides;
        r.dataType = type;
        return r;
    };
    // Parts are joined by And, while the codes of one list, split at semicolons, are alternatives.
    // Accounts "1001;1002" with department D01 find J0002 and J0008, whose accounts begin with
    // 1001. Exclusion works on the whole set: leaving out account 1001 with department D01 drops
    // those two rows and keeps J0001, which has the account but no department. An optional part
    // set to empty text is still asked for: number = "" finds nothing here, since each of the nine
    // rows has a number.
    const Case cases[] = {
        {"everything", [](S&) {}, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"unit with sub-units", [](S& s) { s.unit = "01"; }, {"1", "2", "3", "6", "7", "8", "9"}},
        {"unit alone", [](S& s) { s.unit = "01"; s.unitExact = true; }, {"1", "6", "8"}},
        {"rows without unit count", [](S& s) { s.unit = "02"; s.rowsWithoutUnit = true; }, {"4", "5"}},
        {"account beginning", [](S& s) { s.include[S::KeyAccount] = "1001"; }, {"1", "2", "4", "6", "8"}},
        {"account exact", [](S& s) { s.include[S::KeyAccount] = "1001"; s.accountExact = true; }, {"1", "4", "6", "8"}},
        {"accounts exact of a list",
         [](S& s) { s.include[S::KeyAccount] = "1001;2001;10_"; s.accountExact = true; }, {"1", "4", "5", "6", "8"}},
        {"department exact", [](S& s) { s.include[0] = "D0"; s.auxExact = true; }, {}},
        {"department of either account",
         [](S& s) { s.include[S::KeyAccount] = "1001;1002"; s.include[0] = "D01"; }, {"2", "8"}},
        {"second auxiliary column", [](S& s) { s.include[1] = "P"; }, {"3"}},
        {"underscore matches itself", [](S& s) { s.include[S::KeyAccount] = "10_"; }, {"7"}},
        {"question mark as one character",
         [](S& s) { s.include[S::KeyAccount] = "10?1"; s.wildcards = true; }, {"1", "2", "4", "6", "7", "8"}},
        {"question mark without wildcards", [](S& s) { s.include[S::KeyAccount] = "10?1"; }, {}},
        {"departments left out", [](S& s) { s.exclude[0] = "D0"; }, {"1", "4", "5", "6", "7", "9"}},
        {"exclusion needs every column",
         [](S& s) { s.exclude[S::KeyAccount] = "1001"; s.exclude[0] = "D01"; }, {"1", "3", "4", "5", "6", "7", "9"}},
        {"account ranges", [](S& s) { s.include[S::KeyAccount] = "1001;2"; s.codeRanges = true; }, {"1", "2", "4", "5", "6", "8"}},
        {"department and unit ranges",
         [](S& s) { s.include[0] = "D0"; s.unit = "01"; s.codeRanges = true; }, {"2", "3", "8"}},
        {"ranges keep the wildcards",
         [](S& s) { s.include[S::KeyAccount] = "10?1"; s.wildcards = true; s.codeRanges = true; }, {"1", "2", "4", "6", "7", "8"}},
        {"account with its parents",
         [](S& s) { s.include[S::KeyAccount] = "100101"; s.withParents = true; }, {"1", "2", "4", "6", "8"}},
        {"parents compared as they stand",
         [](S& s) { s.include[S::KeyAccount] = "10_15;2001?"; s.withParents = true; s.wildcards = true; }, {"5", "7"}},
        {"relatives of an account", [](S& s) { s.include[S::KeyAccount] = "1001"; s.relatives = true; }, {"2"}},
        {"relatives above an account", [](S& s) { s.include[S::KeyAccount] = "100101"; s.relatives = true; },
         {"1", "4", "6", "8"}},
        {"relatives of a code with an underscore", [](S& s) { s.include[S::KeyAccount] = "10_"; s.relatives = true; }, {"7"}},
        {"relatives in every listed column, an empty code above every code",
         [](S& s) { s.include[S::KeyAccount] = "100101"; s.include[0] = "D01"; s.relatives = true; }, {"1", "4", "6"}},
        {"exclusion takes no parents",
         [](S& s) { s.include[S::KeyAccount] = "1001"; s.exclude[S::KeyAccount] = "100101"; s.withParents = true; },
         {"1", "4", "6", "8"}},
        {"exactly the account without a department in the unit alone",
         [](S& s) {
             // An exact part with an empty code asks for rows where that column is empty. J0001,
             // J0006 and J0008 fit the account and the unit; the empty department then drops
             // J0008, which has D01.
             s.IncludeExactly(S::KeyAccount, "1001");
             s.IncludeExactly(0, "");
             s.IncludeExactly(S::KeyUnit, "01");
         },
         {"1", "6"}},
        {"exactly a department", [](S& s) { s.IncludeExactly(0, "D0"); }, {}},
        {"exactly no unit", [](S& s) { s.IncludeExactly(S::KeyUnit, ""); }, {"5"}},
        {"department present", [](S& s) { s.keysPresent = {0}; }, {"2", "3", "8"}},
        {"without department or project", [](S& s) { s.keysEmpty = {0, 1}; }, {"1", "4", "5", "6", "7", "9"}},
        {"department stored empty", [](S& s) { s.keysBlank = {0}; }, {"1", "4", "5", "6", "7", "9"}},
        {"unit as a key pattern", [](S& s) { s.include[S::KeyUnit] = "010"; }, {"2", "3", "9"}},
        {"unit present", [](S& s) { s.keysPresent = {S::KeyUnit}; }, {"1", "2", "3", "4", "6", "7", "8", "9"}},
        {"months", [](S& s) { s.from = "202503"; s.to = "202504"; }, {"1", "2", "3", "8", "9"}},
        {"a year", [](S& s) { s.from = "2025"; s.to = "2025"; }, {"1", "2", "3", "4", "5", "7", "8", "9"}},
        {"up to a month", [](S& s) { s.to = "202503"; }, {"1", "2", "4", "6", "8", "9"}},
        {"days", [](S& s) { s.from = "20250310"; s.to = "20250415"; }, {"1", "2", "3"}},
        {"business months", [](S& s) { s.from = "202503"; s.to = "202503"; }, {"1", "2", "8", "9"}},
        {"calendar months", [](S& s) { s.from = "202503"; s.to = "202503"; s.byDates = true; }, {"1", "2", "8"}},
        {"before a day", [](S& s) { s.before = "20250315"; }, {"4", "6", "8", "9"}},
        {"before a business month", [](S& s) { s.before = "202504"; }, {"1", "2", "4", "6", "8", "9"}},
        {"before a calendar month", [](S& s) { s.before = "202503"; s.byDates = true; }, {"4", "6", "9"}},
        {"before a year", [](S& s) { s.before = "2025"; }, {"6"}},
        {"after a day", [](S& s) { s.after = "20250315"; }, {"3", "5", "7"}},
        {"between two days", [](S& s) { s.after = "20250228"; s.before = "20250315"; }, {"8"}},
        {"movements", [](S& s) { s.rows = S::Movements; }, {"1", "2", "3", "5", "6", "7", "9"}},
        {"openings", [](S& s) { s.rows = S::Openings; }, {"4", "8"}},
        {"brought forward", [](S& s) { s.from = "202503"; s.broughtForward = true; }, {"4", "6", "8"}},
        {"brought forward to a day", [](S& s) { s.from = "20250316"; s.broughtForward = true; }, {"1", "2", "4", "6", "8", "9"}},
        {"reviewed", [](S& s) { s.reviewedOnly = true; }, {"1", "3", "4", "5", "6", "8", "9"}},
        {"reviewed, asked of every book", [](S& s) { s.reviewedInEveryBook = true; }, {"1", "3", "4", "5", "6", "8", "9"}},
        {"not yet reviewed", [](S& s) { s.unreviewedOnly = true; }, {"2", "7"}},
        {"a review state kept, reviewed or not", [](S& s) { s.reviewStateKept = true; },
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"any of several selections",
         [](S& s) {
             // One fitting alternative is enough: J0005 has the account 2001 and J0004 the unit
             // 02, and neither row fits both.
             S account;
             account.IncludeExactly(S::KeyAccount, "2001");
             S unit;
             unit.IncludeExactly(S::KeyUnit, "02");
             s.anyOf = {account, unit};
         },
         {"4", "5"}},
        {"any of several selections within the others' parts",
         [](S& s) {
             // The parts set on s itself still hold beside the alternatives. J0007 of unit 011 and
             // J0006 of unit 01 both lie under the unit 01, so both stay.
             s.unit = "01";
             S account;
             account.IncludeExactly(S::KeyAccount, "10_1");
             S number;
             number.number = "J0006";
             s.anyOf = {account, number};
         },
         {"6", "7"}},
        {"any of several selections, one of them every row",
         [](S& s) {
             // A selection without parts takes a row whatever it holds, so as an alternative it
             // makes the whole list true. If it were dropped as an empty condition, the account
             // would decide alone and J0005 would be the only row left.
             S account;
             account.IncludeExactly(S::KeyAccount, "2001");
             s.anyOf = {account, S()};
         },
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"each of several selections, one code pattern of a column and another",
         [](S& s) {
             // A selection has one pattern text for a column, so further conditions on the account
             // go into allOf. J0003 and J0009 fit 1 and 100 but not 10?1, and J0007 with 10_1
             // fails 100. The empty selection at the end takes nothing away.
             s.include[S::KeyAccount] = "1";
             S second;
             second.include[S::KeyAccount] = "100";
             S third;
             third.include[S::KeyAccount] = "10?1";
             third.wildcards = true;
             s.allOf = {second, third, S()};
         },
         {"1", "2", "4", "6", "8"}},
        {"each of several selections, each of its own book",
         [](S& s) {
             // reviewedOnly is passed over in the cashier book, so C0001 stays although it has no
             // reviewer. The own rows are those with the mark 1 or 3.
             s.reviewedOnly = true;
             S own;
             own.book = QoLedgerBook2;
             own.reconcile = S::OwnRows;
             s.allOf = {own};
         },
         {"1", "3"}, QoLedgerBook2},
        {"cashier: any of several selections of the book's own parts",
         [](S& s) {
             // The state gives C0002 with the mark 2, and the bill number gives C0003. The second
             // selection leaves its book at the default, and its part is read all the same.
             S notYet;
             notYet.book = QoLedgerBook2;
             notYet.reconcile = S::OwnNotYet;
             S document;
             document.document = "10045";
             s.anyOf = {notYet, document};
         },
         {"2", "3"}, QoLedgerBook2},
        {"none of several selections",
         [](S& s) {
             // J0001, J0004, J0006 and J0008 fall to the account, and J0002, J0003 and J0009 to
             // the unit. J0005 and J0007 remain; the unit 011 is not 0101.
             S account;
             account.IncludeExactly(S::KeyAccount, "1001");
             S unit;
             unit.unit = "0101";
             unit.unitExact = true;
             s.noneOf = {account, unit};
         },
         {"5", "7"}},
        {"none of a selection of every row", [](S& s) { s.noneOf = {S()}; }, {}},
        {"flag", [](S& s) { s.flag = 1; }, {"3"}},
        {"flags among digits, a row without one counts", [](S& s) { s.flags = "1"; }, {"3", "7"}},
        {"flags among several digits", [](S& s) { s.flags = "02"; }, {"1", "2", "4", "5", "6", "7", "8", "9"}},
        {"another flag, a row without one counts", [](S& s) { s.otherFlag = 0; }, {"3", "7"}},
        {"one flag in every book", [](S& s) { s.flagInEveryBook = 1; }, {"3"}},
        {"the ordinary flag in every book, a row without one not",
         [](S& s) { s.flagInEveryBook = 0; }, {"1", "2", "4", "5", "6", "8", "9"}},
        {"cashier: the flag of the rows in every book", [](S& s) { s.flagInEveryBook = 0; }, {"0", "1", "2", "3", "4"},
         QoLedgerBook2},
        {"cashier: another flag than theirs in every book", [](S& s) { s.flagInEveryBook = 1; }, {}, QoLedgerBook2},
        {"voucher class", [](S& s) { s.voucherClass = 1; }, {"5"}},
        {"voucher number beginning", [](S& s) { s.numberPrefix = "J0001"; }, {"1"}},
        {"one voucher number", [](S& s) { s.number = "J0002"; }, {"2"}},
        {"a voucher number is no beginning", [](S& s) { s.number = "J000"; }, {}},
        {"an empty voucher number is one", [](S& s) { s.number = ""; }, {}},
        {"one business month, not its days", [](S& s) { s.month = "202503"; }, {"1", "2", "8", "9"}},
        {"a month is no year", [](S& s) { s.month = "2025"; }, {}},
        {"an empty month is one", [](S& s) { s.month = ""; }, {}},
        {"one voucher of a month", [](S& s) { s.month = "202503"; s.number = "J0009"; }, {"9"}},
        {"voucher number beginning as it stands", [](S& s) { s.numberPrefix = "J_"; }, {}},
        {"numbers of a class", [](S& s) { s.numberLetters = "J"; }, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"letters that begin the numbers of another class", [](S& s) { s.numberLetters = "J0"; }, {}},
        {"letters of a class as they stand", [](S& s) { s.numberLetters = "_"; }, {}},
        {"numbers without letters", [](S& s) { s.numberLetters = ""; }, {}},
        {"cashier: numbers without letters", [](S& s) { s.numberLetters = ""; }, {}, QoLedgerBook2},
        {"vouchers after one", [](S& s) { s.beyond = 1; s.beyondMonth = "202503"; s.beyondNumber = "J0002"; },
         {"3", "5", "7", "8", "9"}},
        {"vouchers before one", [](S& s) { s.beyond = -1; s.beyondMonth = "202503"; s.beyondNumber = "J0002"; },
         {"1", "4", "6"}},
        {"vouchers before one of the class",
         [](S& s) { s.beyond = -1; s.beyondMonth = "202504"; s.beyondNumber = "J0001"; s.numberLetters = "J"; },
         {"1", "2", "4", "6", "8", "9"}},
        {"one maker", [](S& s) { s.maker = "002"; }, {"3"}},
        {"a maker is no beginning", [](S& s) { s.maker = "00"; }, {}},
        {"without a maker", [](S& s) { s.maker = ""; }, {"1", "2", "4", "5", "6", "7", "8", "9"}},
        {"another maker's", [](S& s) { s.otherMaker = "002"; }, {"1", "2", "4", "5", "6", "7", "8", "9"}},
        {"one reviewer", [](S& s) { s.reviewer = "001"; }, {"1", "3", "4", "5", "6", "8", "9"}},
        {"without a reviewer", [](S& s) { s.reviewer = ""; }, {"2", "7"}},
        {"a reviewer is no beginning", [](S& s) { s.reviewer = "00"; }, {}},
        {"one cashier", [](S& s) { s.cashier = "003"; }, {"6"}},
        {"without a cashier", [](S& s) { s.cashier = ""; }, {"1", "2", "3", "4", "5", "7", "8", "9"}},
        {"business months after one", [](S& s) { s.monthAfter = "202503"; }, {"3", "5", "7"}},
        {"business months after a year", [](S& s) { s.monthAfter = "2024"; }, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"one reconciliation mark in either book", [](S& s) { s.reconcileMark = "1"; }, {"4"}},
        {"one line", [](S& s) { s.line = 2; }, {"3"}},
        {"the first line", [](S& s) { s.line = 0; }, {"1", "4", "5", "6", "7", "8", "9"}},
        {"rows entered as movements", [](S& s) { s.rows = S::EnteredMovements; }, {"1", "2", "3", "5", "6", "9"}},
        {"related unit beginning", [](S& s) { s.relatedPrefix = "H01"; }, {"5", "8"}},
        {"related unit beginning with its sub-unit", [](S& s) { s.relatedPrefix = "H0101"; }, {"8"}},
        {"related unit beginning as it stands", [](S& s) { s.relatedPrefix = "H?1"; s.wildcards = true; }, {}},
        {"reconciliation is the cashier's", [](S& s) { s.reconcile = 1; }, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"summary without regard to case", [](S& s) { s.summary = "oFFICE"; }, {"1"}},
        {"summary wildcards match themselves", [](S& s) { s.summary = "0%_"; }, {"5"}},
        {"summary in Chinese", [](S& s) { s.summary = "办公"; }, {"1"}},
        {"debit side", [](S& s) { s.side = 1; }, {"1", "3", "4", "6", "7", "9"}},
        {"credit side of the movements", [](S& s) { s.side = -1; s.rows = S::Movements; }, {"2", "5"}},
        {"amount bounds", [](S& s) { s.lowest = 75; s.highest = 250.5; }, {"1", "2", "5"}},
        {"quantity not nil", [](S& s) { s.nonzero = {CCwBill::ColQuantity}; }, {"3"}},
        {"foreign amount not nil either way", [](S& s) { s.nonzero = {CCwBill::ColForeign}; }, {"5"}},
        {"amount and quantity not nil", [](S& s) { s.nonzero = {CCwBill::ColAmount, CCwBill::ColQuantity}; }, {"3"}},
        {"some amount, quantity or foreign amount", [](S& s) { s.anyAmount = true; },
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"quantity not exactly zero", [](S& s) { s.notExactlyZero = {CCwBill::ColQuantity}; }, {"3", "7"}},
        {"without related unit", [&](S& s) { s.related = related(0, 0, ""); }, {"1", "2", "3", "4", "6", "7", "9"}},
        {"of a related unit", [&](S& s) { s.related = related(0, 1, "H01"); }, {"5", "8"}},
        {"related unit of a data type", [&](S& s) { s.related = related(0, 1, "", 1, 1); }, {"5"}},
        {"without or the related unit", [&](S& s) { s.related = related(0, -1, "H0101"); },
         {"1", "2", "3", "4", "6", "7", "8", "9"}},
        {"turnovers and own openings", [&](S& s) { s.related = related(1, 0, ""); }, {"1", "2", "3", "4", "5", "6", "7", "9"}},
        {"the related unit's debit openings", [&](S& s) { s.related = related(1, 1, "H01", 0); }, {"5"}},
        {"all but those", [&](S& s) { s.related = related(1, -1, "H01", 0); }, {"1", "2", "3", "4", "6", "7", "8", "9"}},
        {"account of a book row",
         [](S& s) {
             // The row's codes are taken as beginnings, so J0002 with the account 100101 is found
             // beside J0008 with 1001. The pattern's empty unit sets no condition: the two rows
             // are of the units 0101 and 01.
             CCwBill pattern;
             pattern.GetStr(CCwBill::ColAccount) = "1001";
             pattern.GetStr(CCwBill::ColAux0) = "D01";
             s.IncludeAccountOf(pattern);
         },
         {"2", "8"}},
        {"cashier: own book", [](S& s) { s.reconcile = 0; }, {"1", "3"}, QoLedgerBook2},
        {"cashier: unknown state reads the own book", [](S& s) { s.reconcile = 5; }, {"1", "3"}, QoLedgerBook2},
        {"cashier: the other side not yet", [](S& s) { s.reconcile = 1; }, {"1"}, QoLedgerBook2},
        {"cashier: own book not yet", [](S& s) { s.reconcile = 2; }, {"2"}, QoLedgerBook2},
        {"cashier: reconciled", [](S& s) { s.reconcile = 3; }, {"3"}, QoLedgerBook2},
        {"cashier: the other side's", [](S& s) { s.reconcile = 4; }, {"2", "3"}, QoLedgerBook2},
        {"cashier: all but the other side's lines alone", [](S& s) { s.reconcile = S::NotOtherSideOnly; },
         {"0", "1", "3", "4"}, QoLedgerBook2},
        {"not only the other side's is the cashier's", [](S& s) { s.reconcile = S::NotOtherSideOnly; },
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"cashier: bill numbers of a kind", [](S& s) { s.documentPrefix = "1"; }, {"1", "3"}, QoLedgerBook2},
        {"cashier: bill numbers of a kind made from bills", [](S& s) { s.documentPrefix = "1"; s.source = "1"; }, {"1"},
         QoLedgerBook2},
        {"cashier: number beginnings match as they stand", [](S& s) { s.documentPrefix = "1_0"; }, {"1"}, QoLedgerBook2},
        {"cashier: one bill number", [](S& s) { s.document = "20003"; }, {"2"}, QoLedgerBook2},
        {"cashier: one reconciliation mark", [](S& s) { s.reconcileMark = "2"; }, {"2"}, QoLedgerBook2},
        {"cashier: one bill's row as it stands",
         [](S& s) {
             // Eight parts, and C0002 meets each of them. A part read from the wrong column, or
             // one that should be passed over but is not, would lose the row.
             s.voucherClass = 0;
             s.source = "1";
             s.rows = S::EnteredMovements;
             s.month = "202503";
             s.document = "20003";
             s.reconcileMark = "2";
             s.number = "C0002";
             s.line = 0;
         },
         {"2"}, QoLedgerBook2},
        {"cashier: no bill number", [](S& s) { s.document = ""; }, {"0", "4"}, QoLedgerBook2},
        {"cashier: a bill number is no beginning", [](S& s) { s.document = "1"; }, {}, QoLedgerBook2},
        {"cashier: another flag than the one the rows carry", [](S& s) { s.otherFlag = 2; }, {"0", "1", "2", "3", "4"},
         QoLedgerBook2},
        {"cashier: not another flag than theirs", [](S& s) { s.otherFlag = 0; }, {}, QoLedgerBook2},
        {"cashier: rows from bills", [](S& s) { s.source = "1"; }, {"0", "1", "2"}, QoLedgerBook2},
        {"cashier: any state, review not asked", [](S& s) { s.reviewedOnly = true; }, {"0", "1", "2", "3", "4"}, QoLedgerBook2},
        {"cashier: not yet reviewed as asked", [](S& s) { s.unreviewedOnly = true; }, {"0", "1", "2", "4"}, QoLedgerBook2},
        {"cashier: some amount", [](S& s) { s.anyAmount = true; }, {"0", "1", "2", "3"}, QoLedgerBook2},
        {"cashier: reviewed when asked of every book", [](S& s) { s.reviewedInEveryBook = true; }, {"3"}, QoLedgerBook2},
        {"kept by the carry: other voucher classes", [](S& s) { s.keptByCarry = true; }, {"5"}},
        {"cashier: kept by the carry, the rows not of the own side", [](S& s) { s.keptByCarry = true; }, {"0", "2", "4"},
         QoLedgerBook2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S s;
        // The book decides which parts count: a reconciliation state is passed over in the
        // accounting book, and reviewedOnly in the cashier book.
        s.book = c.book;
        c.set(s);
        QStringList expected;
        // Turns the short names back into voucher numbers: 3 becomes J0003 in the accounting book
        // and C0003 in the cashier book.
        for (const QString& n : c.expected)
            expected << (c.book == QoLedgerBook2 ? QStringLiteral("C000") : QStringLiteral("J000")) + n;
        const std::string want = expected.join(u' ').toStdString();
        // The four answers are held against the list of the case and not against one another, so a
        // mistake that the statement and Matches share still shows.
        EXPECT_EQ(bound(s).join(u' ').toStdString(), want);
        EXPECT_EQ(inlined(s).join(u' ').toStdString(), want);
        EXPECT_EQ(inMemory(s).join(u' ').toStdString(), want);
        EXPECT_EQ(aliased(s).join(u' ').toStdString(), want);
    }
}

// The rows found bound, written in and in memory, each the rows the case names (their numbers
// after the prefix).
namespace {

// found has to come in the order bound, written in, in memory. The array carries no names, so
// another order would put the wrong way of asking into the failure message.
void expectRows(const std::array<QStringList, 3>& found, const QString& prefix, const QStringList& numbers)
{
    QStringList expected;
    for (const QString& n : numbers)
        expected << prefix + n;
    const char* const ways[] = {"bound", "written in", "in memory"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(found[i].join(u' ').toStdString(), expected.join(u' ').toStdString()) << ways[i];
}

// A set of codes of the key columns for oneOfKeys, the columns it leaves out free.
std::array<QString, LedgerSelection::KeyColumns> keyCodes(std::initializer_list<std::pair<int, const char*>> codes)
{
    // The array starts with null strings, and the listed columns alone receive a code.
    // keyCodes({}) therefore names no column, and a case below expects such a key to take every
    // row.
    std::array<QString, LedgerSelection::KeyColumns> key;
    for (const auto& [column, code] : codes)
        key[size_t(column)] = QString::fromUtf8(code);
    return key;
}

} // namespace

// The days of a date pattern and a list of exact codes in one key column, as the multi-column
// cashier book reads its rows; the other key lists keep comparing as they are asked.
TEST_P(LedgerSelectionTest, DatePatternsAndExactCodeListsFindTheSameRows)
{
    using S = LedgerSelection;
    const struct {
        const char* name;
        std::function<void(S&)> set;
        QStringList expected;
    } cases[] = {
        {"a month of any year", [](S& s) { s.datePattern = "????03??"; }, {"1", "2", "8"}},
        {"December of any year", [](S& s) { s.datePattern = "????12??"; }, {"6"}},
        {"a day of every month of a year", [](S& s) { s.datePattern = "2025??15"; }, {"1", "2", "3"}},
        {"one day", [](S& s) { s.datePattern = "20250315"; }, {"1", "2"}},
        {"any day", [](S& s) { s.datePattern = "????????"; }, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"a pattern is no beginning", [](S& s) { s.datePattern = "2025"; }, {}},
        {"an underscore of a pattern matches itself", [](S& s) { s.datePattern = "____03__"; }, {}},
        {"exactly one of the accounts", [](S& s) { s.oneOfKey = S::KeyAccount; s.oneOfCodes = {"1001", "10_1"}; },
         {"1", "4", "6", "7", "8"}},
        {"exactly one of the units", [](S& s) { s.oneOfKey = S::KeyUnit; s.oneOfCodes = {"01", "011"}; },
         {"1", "6", "7", "8"}},
        {"exact departments beside a project beginning",
         [](S& s) {
             // D0 begins D02 but is no row's department, so it adds nothing. J0003 has D02 and the
             // project P1 and fits both parts.
             s.oneOfKey = 0;
             s.oneOfCodes = {"D02", "D0"};
             s.include[1] = "P";
         },
         {"3"}},
        {"exact departments beside a department beginning",
         [](S& s) {
             // Two parts on one column hold together. The list admits J0002, J0003 and J0008, and
             // the beginning D01 then drops J0003 with D02.
             s.oneOfKey = 0;
             s.oneOfCodes = {"D01", "D02"};
             s.include[0] = "D01";
         },
         {"2", "8"}},
        {"no codes, no part", [](S& s) { s.oneOfKey = 0; }, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"account keys naming different columns",
         [](S& s) {
             // The columns of one key hold together, and the keys are alternatives. The first
             // gives J0008, the second J0003 and the third J0007. J0009 has the account 1002
             // without a department and fits none of them.
             s.oneOfKeys = {keyCodes({{S::KeyAccount, "1001"}, {0, "D01"}}), keyCodes({{S::KeyAccount, "1002"}, {0, "D02"}}),
                            keyCodes({{S::KeyAccount, "10_1"}})};
         },
         {"3", "7", "8"}},
        {"account keys with their units, one of them twice",
         [](S& s) {
             // A key given twice must not list its rows twice: J0003 and J0009 come from the first
             // key and again from the third, but appear once. J0008 comes from the second.
             s.oneOfKeys = {keyCodes({{S::KeyUnit, "0101"}, {S::KeyAccount, "1002"}}),
                            keyCodes({{S::KeyUnit, "01"}, {S::KeyAccount, "1001"}, {0, "D01"}}),
                            keyCodes({{S::KeyUnit, "0101"}, {S::KeyAccount, "1002"}})};
         },
         {"3", "8", "9"}},
        {"account keys of two accounts sharing their departments, with another account's",
         [](S& s) {
             // Two accounts with three departments give six keys, and the one for 10_1 makes
             // seven. Of the six, 1001 with D01 finds J0008 and 1002 with D02 finds J0003, while
             // the other four fit no row. J0002 has D01 too, but its account is 100101.
             for (const char* account : {"1001", "1002"})
                 for (const char* department : {"D01", "D02", "D03"})
                     s.oneOfKeys << keyCodes({{S::KeyAccount, account}, {0, department}});
             s.oneOfKeys << keyCodes({{S::KeyAccount, "10_1"}});
         },
         {"3", "7", "8"}},
        {"an account key in several units, one of them twice",
         [](S& s) {
             // Four keys that differ in the unit alone. J0003 is of unit 0101 and is found by that
             // key; the other units, 01 given twice among them, have no row with this account and
             // department.
             for (const char* unit : {"01", "0101", "02", "01"})
                 s.oneOfKeys << keyCodes({{S::KeyUnit, unit}, {S::KeyAccount, "1002"}, {0, "D02"}});
         },
         {"3"}},
        {"an account key is no beginning", [](S& s) { s.oneOfKeys = {keyCodes({{S::KeyAccount, "100"}})}; }, {}},
        {"a key that names no column takes every row", [](S& s) { s.oneOfKeys = {keyCodes({})}; },
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"the openings of account keys",
         [](S& s) {
             // J0001 and J0006 have the account 1001 and J0005 has 2001, but these are movements,
             // so the openings J0004 and J0008 remain.
             s.rows = S::Openings;
             s.oneOfKeys = {keyCodes({{S::KeyAccount, "1001"}}), keyCodes({{S::KeyAccount, "2001"}})};
         },
         {"4", "8"}},
        {"the days of a month of the movements in March",
         [](S& s) {
             // J0008 has a day in March and the account 1001 as well, but it is an opening and
             // drops out.
             s.datePattern = "????03??";
             s.rows = S::Movements;
             s.oneOfKey = S::KeyAccount;
             s.oneOfCodes = {"1001", "100101"};
         },
         {"1", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S s;
        c.set(s);
        expectRows({bound(s), inlined(s), inMemory(s)}, QStringLiteral("J000"), c.expected);
    }
}

// A list of many codes of one key column, which the server takes as one array: the condition
// written for the engine, with its values bound or written in, finds the rows the plain list
// finds, whatever characters the codes hold (those an array's text gives a meaning of its own
// too); a code with a dialect marker character keeps the list.
TEST_P(LedgerSelectionTest, ManyCodesOfAColumnFindTheRowsOfTheirList)
{
    using S = LedgerSelection;
    // Quotes, backslashes, commas, braces and the word NULL have a meaning in the text of a
    // server's array, so a code written there without its quoting would be split, altered or read
    // as a null. The loop below gives these codes to the rows L0 to L7 in this order.
    const QString odd[] = {QStringLiteral("D'1"), QStringLiteral("D\\2"), QStringLiteral("D\"3"), QStringLiteral("D,4"),
                           QStringLiteral("{D5}"), QStringLiteral("D 6"), QStringLiteral("NULL"), QStringLiteral("D8")};
    for (int i = 0; i < int(std::size(odd)); ++i)
        add(QoLedgerBook1, row("01", "20250315", QStringLiteral("L%1").arg(i), "3101", 1, 1, {.k0 = odd[i]}));
    // The statements of these tests use the control characters \a and \b as marks around type
    // names. A code that holds one stays out of the array form, and this row shows that the list
    // still finds it.
    add(QoLedgerBook1, row("01", "20250315", "L8", "3101", 1, 1, {.k0 = QStringLiteral("D\a9")}));
    // Another account with one of the codes, which the keys of 3101 leave out.
    add(QoLedgerBook1, row("01", "20250315", "L9", "3102", 1, 1, {.k0 = QStringLiteral("D'1")}));
    // Makes one key for each code, with the code in the first auxiliary column and, if asked, the
    // account 3101 beside it. The keys differ in one column alone, which is the shape the array is
    // expected for.
    const auto keysOf = [](const QStringList& codes, bool withAccount) {
        QList<std::array<QString, S::KeyColumns>> keys;
        for (const QString& code : codes) {
            auto& key = keys.emplace_back();
            if (withAccount)
                key[S::KeyAccount] = QStringLiteral("3101");
            key[0] = code;
        }
        return keys;
    };
    const bool server = GetParam() == QoDbServer;
    // The first list also names D7, which no row has, and the other codes are found all the same.
    // Without the account the code D'1 takes L9 of account 3102 too; with it L9 stays out. Blanks
    // inside a code count: "D 6" is found neither by D6 nor by the code with two blanks.
    const struct {
        const char* name;
        QStringList codes;
        bool withAccount;
        QStringList expected;
        bool array; // the server's condition is one array
    } cases[] = {
        {"codes of one account with quotes, a backslash, a comma, braces, a blank and NULL",
         {"D'1", "D\\2", "D\"3", "D,4", "{D5}", "D 6", "NULL", "D7"}, true, {"0", "1", "2", "3", "4", "5", "6"}, true},
        {"the codes alone, of any account", {"D'1", "D8", "D 6"}, false, {"0", "5", "7", "9"}, true},
        {"a blank is no other code", {"D6", "D  6"}, true, {}, true},
        {"a code with a marker character keeps the list", {"D\a9", "D8"}, true, {"7", "8"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S s;
        s.oneOfKeys = keysOf(c.codes, c.withAccount);
        const LedgerWhere forEngine = BuildLedgerWhere(s, db.GetDriver());
        // The SQL text itself is looked at, because the array and the list find the same rows and
        // the answer could not tell them apart. On an engine other than the server no case may use
        // the array.
        EXPECT_EQ(forEngine.sql.contains(QLatin1String("Any(")), server && c.array) << forEngine.sql.toStdString();
        // The engine's own form with its values as literals, which inlined does not cover because
        // it builds the condition without a driver.
        const QStringList writtenIn =
            column(QStringLiteral("Select CER From ") + table(QoLedgerBook1) + where(forEngine.Inline()) + QStringLiteral(" Order By CER"));
        QStringList numbered;
        for (const QString& n : c.expected)
            numbered << QStringLiteral("L") + n;
        EXPECT_EQ(writtenIn.join(u' ').toStdString(), numbered.join(u' ').toStdString()) << "written in for the engine";
        // The condition for the engine with its values bound, the plain list written in, and
        // the rows in memory.
        expectRows({bound(s), inlined(s), inMemory(s)}, QStringLiteral("L"), c.expected);
    }
}

// The indicator book: the ledger's columns and its own (word, number, title, source document
// and source codes), made here as the indicator record declares them.
class LedgerSelectionIndicatorTest : public LedgerSelectionTest {
protected:
    // One row of the indicator book, with the columns the cases ask about. word may be a null
    // pointer and is then stored as NULL; the other texts are stored as given, the empty ones
    // included.
    struct Own {
        const char* number; // CER, the row's name
        const char* document; // DH
        const char* word; // WNZ; null: NULL
        int wordNumber;
        const char* summary;
        const char* title;
        const char* source; // DM
        const char* source4; // D4
        const char* source0; // D0
    };

    void SetUp() override
    {
        LedgerSelectionTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // One list of columns, the ledger's followed by the indicator book's own, creates the
        // table and later shapes the rows in memory, so a column has the same place in both.
        columns = CCwBill().GetColumns();
        CCwBill::AppendIndicatorColumns(columns);
        ASSERT_TRUE(db.CreateTableFromColumns(table(QoLedgerBook4), columns)) << db.GetLastError().toStdString();
        // Z01 and Z02 have the word 财预, and Z03 has a longer one that begins with it, which
        // separates a word from its beginning. Z04 has an empty word and Z05 none. The documents
        // of Z03 and Z04 are digits alone, and Z06 has no document number.
        const Own own[] = {
            {"Z01", "A0001", "财预", 12, "Office 办公", "", "", "", ""},
            {"Z02", "A0002", "财预", 3, "", "关于ABC", "U0001", "0101", ""},
            {"Z03", "00012", "财预外", 12, "rent 100%_x", "", "U0001", "010101", ""},
            {"Z04", "10003", "", 0, "", "Office", "U0002", "0102", "D1"},
            {"Z05", "B0001", nullptr, 7, "", "", "", "", ""},
            {"Z06", "", "上专", 3, "OFFICE", "", "", "01", "D1"},
        };
        for (const Own& o : own)
            addIndicatorRow(o);
    }

    void addIndicatorRow(const Own& o)
    {
        CCwBill base = row("01", "20250315", QString::fromLatin1(o.number), "2301", 1, 10);
        base.GetStr(CCwBill::ColDocument) = QString::fromUtf8(o.document);
        base.GetStr(CCwBill::ColSummary) = QString::fromUtf8(o.summary);
        // The base row has the ledger's columns and no others, so the indicator columns are filled
        // by an Update that finds the row by its number. The numbers therefore have to differ, or
        // a later row would overwrite an earlier one.
        insert(base, QoLedgerBook4);
        QSqlQuery q;
        const QString sql = QStringLiteral("Update %1 Set WNZ=?,WNO=?,TP=?,DM=?,D4=?,D0=? Where CER=?").arg(table(QoLedgerBook4));
        ASSERT_TRUE(db.PrepareCommand(q, sql)) << db.GetLastError().toStdString();
        // A null QVariant of the string type binds as NULL, so Z05 differs in the table from Z04,
        // whose word is empty text.
        q.addBindValue(o.word ? QVariant(QString::fromUtf8(o.word)) : QVariant(QMetaType(QMetaType::QString)));
        q.addBindValue(o.wordNumber);
        // The order follows the question marks of the statement: TP, DM, D4 and D0, and last the
        // number in the Where.
        for (const char* text : {o.title, o.source, o.source4, o.source0, o.number})
            q.addBindValue(QString::fromUtf8(text));
        ASSERT_TRUE(db.RunCommand(q)) << db.GetLastError().toStdString();

        // The ledger's values are copied by position, which works because the indicator columns
        // were appended after them. The NULL word of Z05 becomes empty text here, and the case of
        // an empty word expects Z04 and Z05 from the table and the copies alike.
        CQords r(columns);
        for (int i = 0; i < base.GetValueCount(); ++i)
            r.GetValue(i) = base.GetValue(i);
        r.GetStr(CCwBill::ColWord) = QString::fromUtf8(o.word ? o.word : "");
        r.GetLong(CCwBill::ColWordNumber) = o.wordNumber;
        r.GetStr(CCwBill::ColTitle) = QString::fromUtf8(o.title);
        r.GetStr(CCwBill::ColSourceDocument) = QString::fromUtf8(o.source);
        r.GetStr(CCwBill::ColSourceAux0 + 4) = QString::fromUtf8(o.source4);
        r.GetStr(CCwBill::ColSourceAux0) = QString::fromUtf8(o.source0);
        indicatorRows << r;
    }

    // Does for the wider rows what inMemory does for the two books: the numbers of the rows
    // Matches takes, sorted as the statements order them.
    QStringList indicatorInMemory(const LedgerSelection& s)
    {
        QStringList out;
        for (const CQords& r : std::as_const(indicatorRows))
            if (Matches(s, r))
                out << r.GetStr(CCwBill::ColNumber);
        out.sort();
        return out;
    }

    CQoDbColArray columns;
    QList<CQords> indicatorRows;
};

TEST_P(LedgerSelectionIndicatorTest, TheIndicatorBooksOwnColumnsFindTheSameRows)
{
    using S = LedgerSelection;
    // Unlike the summary part, summaryOrTitle minds the case: Office finds Z01 by its summary and
    // Z04 by its title, but not Z06 with OFFICE. Document numbers are compared as text, so 00012,
    // 10003, A0001 and the empty number come before A0002. digitDocuments counts the empty number
    // among those without a letter. Source codes hold together: 01 in D4 with D1 in D0 gives Z04
    // and Z06.
    const struct {
        const char* name;
        std::function<void(S&)> set;
        QStringList expected; // row numbers without "Z0"
    } cases[] = {
        {"one word", [](S& s) { s.word = "财预"; }, {"1", "2"}},
        {"an empty word is one, a NULL too", [](S& s) { s.word = ""; }, {"4", "5"}},
        {"a word is no beginning", [](S& s) { s.word = "财"; }, {}},
        {"a word's beginning", [](S& s) { s.wordPrefix = "财预"; }, {"1", "2", "3"}},
        {"a word's beginning as it stands", [](S& s) { s.wordPrefix = "_"; }, {}},
        {"a number of any word", [](S& s) { s.wordNumber = 12; }, {"1", "3"}},
        {"a word and its number", [](S& s) { s.word = "财预"; s.wordNumber = 12; }, {"1"}},
        {"text of the summary or the title, case counting", [](S& s) { s.summaryOrTitle = "Office"; }, {"1", "4"}},
        {"text of the title", [](S& s) { s.summaryOrTitle = "ABC"; }, {"2"}},
        {"wildcards of the text match themselves", [](S& s) { s.summaryOrTitle = "0%_"; }, {"3"}},
        {"one source document", [](S& s) { s.sourceDocument = "U0001"; }, {"2", "3"}},
        {"no source document", [](S& s) { s.sourceDocument = ""; }, {"1", "5", "6"}},
        {"a source document is no beginning", [](S& s) { s.sourceDocument = "U000"; }, {}},
        {"rows that name a source document", [](S& s) { s.namesSourceDocument = true; }, {"2", "3", "4"}},
        {"a source code's beginning", [](S& s) { s.sourceCodes[4] = "0101"; }, {"2", "3"}},
        {"a source code exactly", [](S& s) { s.sourceCodes[4] = "0101"; s.sourceExact = true; }, {"2"}},
        {"source codes of two columns", [](S& s) { s.sourceCodes[4] = "01"; s.sourceCodes[0] = "D1"; }, {"4", "6"}},
        {"a source column with a code", [](S& s) { s.sourcePresent = {4}; }, {"2", "3", "4", "6"}},
        {"the first source column with a code", [](S& s) { s.sourcePresent = {0}; }, {"4", "6"}},
        {"document numbers without a letter", [](S& s) { s.digitDocuments = true; }, {"3", "4", "6"}},
        {"document numbers before one", [](S& s) { s.documentBefore = "A0002"; }, {"1", "3", "4", "6"}},
        {"document numbers after one", [](S& s) { s.documentAfter = "A0001"; }, {"2", "5"}},
        {"a word's documents of a year after one",
         [](S& s) {
             // Z01, Z02 and Z03 have a word that begins with 财. The document of Z03 is 00012
             // itself and does not come after it, so A0001 and A0002 remain.
             s.from = "2025";
             s.to = "2025";
             s.wordPrefix = "财";
             s.documentAfter = "00012";
         },
         {"1", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S s;
        s.book = QoLedgerBook4;
        c.set(s);
        expectRows({bound(s), inlined(s), indicatorInMemory(s)}, QStringLiteral("Z0"), c.expected);
    }
}

// The derived fixture is a suite of its own, so it needs its own instantiation beside the one at
// the end for LedgerSelectionTest.
QOLT_ENGINE_SUITE(LedgerSelectionIndicatorTest);

// Whether an account is in use counts its rows and those of the accounts below it in the unit
// exactly (not its sub-units), with the rows without a unit, which every unit shares.
TEST_P(LedgerSelectionTest, AnAccountsRowsInAUnitAreCountedForTheChart)
{
    // Unit 01 with account 1001 counts J0001, J0006 and J0008. An empty code counts the unit's
    // rows whatever their account, and J0005 without a unit joins them to make 4. Codes are
    // beginnings taken as they stand: 10_ finds J0007, and 10% finds nothing. The unit 0 gives 0,
    // although other units begin with it.
    const struct {
        const char* unit;
        const char* code;
        int rows;
    } cases[] = {
        {"01", "1001", 3}, {"0101", "1001", 1}, {"", "2001", 1}, {"01", "2001", 1}, {"01", "", 4},
        {"02", "10", 1},   {"011", "10_", 1},   {"011", "10%", 0}, {"0", "1001", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + c.code);
        EXPECT_EQ(CountLedgerRows(&db, QoAccountLedger, QString::fromLatin1(c.code), QString::fromLatin1(c.unit)), c.rows);
    }
}

// The set-up's overviews ask for a book's rows by their parts; the ledger reads them as its own
// selection does.
TEST_P(LedgerSelectionTest, TheRowsTheSetUpAsksForAreReadByTheirParts)
{
    // Fills the four parts that the cases give in their list. The remaining switches keep their
    // defaults until the lines after the list set them.
    const auto ask = [](int book, const char* unit, const char* from, const char* to) {
        QoLedgerRowsAsk a;
        a.book = book;
        a.unit = QString::fromLatin1(unit);
        a.from = QString::fromLatin1(from);
        a.to = QString::fromLatin1(to);
        return a;
    };
    struct Case {
        const char* name;
        QoLedgerRowsAsk rows;
        const char* expected;
    };
    // A period may begin at a month that does not exist: 202500 sorts after 202412 and before
    // 202501, so it opens the year 2025 and leaves out J0006. J0004 is of January but is an
    // opening, and movementsOnly drops it.
    std::vector<Case> cases = {
        {"every row", ask(1, "", "", ""), "J0001 J0002 J0003 J0004 J0005 J0006 J0007 J0008 J0009"},
        {"a unit's movements of class 0", ask(1, "01", "", ""), "J0001 J0002 J0003 J0006 J0007 J0009"},
        {"brought forward to a month", ask(1, "", "202503", ""), "J0004 J0006 J0008"},
        {"the year's movements up to a month", ask(1, "", "202500", "202503"), "J0001 J0002 J0009"},
        {"up to a month", ask(1, "", "", "202503"), "J0001 J0002 J0004 J0006 J0008 J0009"},
        {"cashier: the month's entries but for another flag", ask(2, "01", "202503", "202503"),
         "C0000 C0001 C0002 C0003 C0004"},
        {"cashier: none but for their own flag", ask(2, "", "", ""), ""},
        {"cashier: all but the other side's lines alone", ask(2, "", "", ""), "C0000 C0001 C0003 C0004"},
        {"cashier: the linked account's rows", ask(2, "", "", ""), "C0000 C0001 C0002 C0003 C0004"},
        {"the rows of the account the cashier's is linked to", ask(1, "01", "", "202503"), "J0001 J0002 J0006 J0008"},
        {"a month's vouchers", ask(1, "", "202503", "202503"), "J0001 J0002 J0009"},
        {"a unit's vouchers not yet reviewed", ask(1, "01", "", ""), "J0002 J0007"},
    };
    // The switches are set by the position of the case in the list, counted from 0. A case put in
    // between or moved shifts the positions, and these lines have to follow.
    cases[1].rows.movementsOnly = true;
    cases[1].rows.voucherClass = 0;
    cases[2].rows.broughtForward = true;
    cases[3].rows.movementsOnly = true;
    cases[5].rows.movementsOnly = true;
    cases[5].rows.voucherClass = 0;
    cases[5].rows.otherFlag = 2;
    cases[6].rows.otherFlag = 0;
    cases[7].rows.notOtherSideOnly = true;
    cases[8].rows.linkedAccountsOnly = true;
    cases[9].rows.linkedAccountsOnly = true;
    cases[10].rows.directory = true;
    cases[11].rows.directory = true;
    cases[11].rows.unreviewedOnly = true;
    // The cashier's bank account linked to the accounting book's cash account, and one without
    // a link; the voucher directory made from the accounting book's lines.
    CQoPrj bank(QStringLiteral("1002"), QString(), QStringLiteral("银行"), 1, 0, QString(), QString());
    // ColTel holds the account of the accounting book that the cashier account is linked to. For
    // unit 01 up to March the link to 1001 gives J0001, J0002, J0006 and J0008, with J0002 found
    // through its account 100101. J0009 has the cashier's own code 1002 and is not found: the
    // accounting book is read by the link.
    bank.GetStr(CQoPrj::ColTel) = QStringLiteral("1001");
    ASSERT_EQ(CQordsSql::Insert(bank, &db, QoAccountCashier), 1) << db.GetLastError().toStdString();
    CQoPrj cash(QStringLiteral("2001"), QString(), QStringLiteral("现金"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(cash, &db, QoAccountCashier), 1) << db.GetLastError().toStdString();
    // The directory is made from the lines now in the book, so this has to follow the inserts of
    // SetUp and come before the cases that read it. The opening J0008 is not among the vouchers
    // expected of it for March.
    ASSERT_TRUE(GetLedgerServices().RebuildVoucherDirectory(&db, 1)) << db.GetLastError().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList found[1];
        // The answer is one list for each column asked for, here a single one, and a result below
        // 0 ends the test with the database's error. rtrim takes the padding off the number before
        // it is compared.
        ASSERT_GE(GetLedgerServices().QueryLedgerRows(&db, c.rows, QStringLiteral("rtrim(CER)"),
                                                      QStringLiteral("Order By CER"), found, 1),
                  0)
            << db.GetLastError().toStdString();
        EXPECT_EQ(found[0].join(u' ').toStdString(), c.expected);
    }
}

// The set-up's check of the year's vouchers whose lines do not balance groups the rows it asks
// for by voucher and keeps the groups whose amounts by their sides leave more than a
// thousandth; a difference within the thousandth balances.
TEST_P(LedgerSelectionTest, TheSetUpsGroupedRowsKeepTheUnbalancedVouchers)
{
    // Gives J0001 a credit of 100 against its debit of 100, so the voucher balances. J0009 keeps
    // its single debit of 7 and is the one that should stand out.
    add(QoLedgerBook1, row("01", "20250315", "J0001", "1002", -1, 100));
    add(QoLedgerBook1, row("0101", "20250315", "J0002", "1002", 1, 250.5005));
    QoLedgerRowsAsk lines;
    lines.from = QStringLiteral("202500");
    lines.to = QStringLiteral("202503");
    lines.movementsOnly = true;
    lines.voucherClass = 0;
    // Unit, month and number make a voucher, so its lines form one group: J0001 and J0002 now have
    // two lines and still come once. The openings J0004 and J0008 are no movements and form no
    // group here.
    lines.groupBy = QStringLiteral("HDO,TT,CER");
    struct Case {
        const char* name;
        bool unbalancedOnly;
        const char* expected;
    };
    for (const Case& c : {Case{"every voucher", false, "J0001 J0002 J0009"},
                          Case{"the vouchers that do not balance", true, "J0009"}}) {
        SCOPED_TRACE(c.name);
        // The same request serves both cases and differs in this switch alone, so it is the
        // balance, not the period or the class, that drops J0001 and J0002 from the second answer.
        lines.unbalancedGroupsOnly = c.unbalancedOnly;
        QStringList found[1];
        ASSERT_GE(GetLedgerServices().QueryLedgerRows(&db, lines, QStringLiteral("rtrim(CER)"),
                                                      QStringLiteral("Order By CER"), found, 1),
                  0)
            << db.GetLastError().toStdString();
        EXPECT_EQ(found[0].join(u' ').toStdString(), c.expected);
    }
}

// The rows of the accounts a cashier account links, as the book and the rows in memory beside
// each row of the cashier chart find them. The chart: a link of one unit, an account without
// one, a link of every unit whose code holds a "_" (itself, not any character), and the
// cashier's own account of unit 01.
TEST_P(LedgerSelectionTest, TheLinkedAccountsRowsAreTheRowsTheCashierChartLinks)
{
    using S = LedgerSelection;
    // Each entry is the code, its link and its unit. J0002 is of unit 0101 with an account below
    // the link 1001. J0001, J0006 and J0008 have that account in unit 01, where this link does not
    // hold. J0007 comes from the link 10_, which has no unit. J0005 has the account 2001 but no
    // unit, and the link of unit 01 does not reach it.
    const char* const chart[][3] = {{"1002", "1001", "0101"}, {"2001", "", ""}, {"10_", "10_", ""}, {"1002", "2001", "01"}};
    QList<CQords> accounts;
    for (const auto& a : chart) {
        CQoPrj account(QString::fromLatin1(a[0]), QString(), QStringLiteral("科目"), 1, 0, QString(), QString());
        account.GetStr(CQoPrj::ColTel) = QString::fromLatin1(a[1]);
        account.GetStr(CQoPrj::ColUnit) = QString::fromLatin1(a[2]);
        ASSERT_EQ(CQordsSql::Insert(account, &db, QoAccountCashier), 1) << db.GetLastError().toStdString();
        accounts << account;
    }
    struct Case {
        const char* name;
        std::function<void(S&)> set;
        const char* expected;
    };
    const Case cases[] = {
        {"the accounting book's linked accounts", [](S&) {}, "J0002 J0007"},
        {"with the other parts", [](S& s) { s.unit = "0101"; s.unitExact = true; }, "J0002"},
        {"the cashier book's own accounts", [](S& s) { s.book = QoLedgerBook2; }, "C0000 C0001 C0002 C0003 C0004"},
        {"the cashier book's own accounts of a state",
         [](S& s) { s.book = QoLedgerBook2; s.reconcile = S::OtherSideRows; }, "C0002 C0003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S s;
        c.set(s);
        // Set after the case's own parts, so it holds beside them in each case. The condition then
        // looks into the cashier chart from the book's row and needs the alias x to name that row.
        s.linkedAccounts = true;
        s.alias = QStringLiteral("x");
        const LedgerWhere w = BuildLedgerWhere(s, db.GetDriver());
        const QString from = QStringLiteral("Select x.CER From %1 x").arg(table(s.book));
        EXPECT_EQ(query(from + where(w.sql) + QStringLiteral(" Order By x.CER"), w.values).join(u' ').toStdString(),
                  c.expected)
            << "bound";
        EXPECT_EQ(column(from + where(BuildLedgerWhere(s).Inline()) + QStringLiteral(" Order By x.CER")).join(u' ').toStdString(),
                  c.expected)
            << "written in";
        QStringList found;
        for (const CQords& r : std::as_const(rows[s.book])) {
            // A row is listed once if an account of the chart links it, however many do, and the
            // statement likewise must not repeat it.
            if (std::any_of(accounts.cbegin(), accounts.cend(), [&](const CQords& a) { return Matches(s, r, a); }))
                found << r.GetStr(CCwBill::ColNumber);
        }
        found.sort();
        EXPECT_EQ(found.join(u' ').toStdString(), c.expected) << "in memory";
        // The sub-select names the row by the alias; a selection without one names none.
        s.alias.clear();
        // An empty list is a real answer here, as a statement that failed would have come back
        // with its text.
        EXPECT_EQ(bound(s), QStringList());
    }
}

// The half of the voucher a line stands in comes from its account's class, which a statement
// that reads the lines with their accounts names LB: here 2001 is a budget account, 10_1 one
// the statement did not find, the others financial ones.
TEST_P(LedgerSelectionTest, ALinesHalfIsTheOneItsAccountsClassGivesIt)
{
    // Supplies the account class under the name LB, which the condition on the half reads. The
    // account 2001 gets 8, the account 10_1 gets NULL, as an outer join that finds no account
    // would leave it, and the rest get 1.
    const QString lines = QStringLiteral("(Select CER,HDO,F,case when KNO='2001' then '8' when KNO='10_1' then NULL "
                                         "else '1' end As LB From %1) As L")
                              .arg(table(QoLedgerBook1));
    // A NULL class and a class of 0 fall into different halves, so there are two lists: the
    // statement puts J0007 into half 1, while the row in memory with the class 0 goes to half 0.
    const struct {
        int half;
        const char* expected;
        const char* inMemory; // the row of the account not found has the class 0
    } cases[] = {
        {0, "J0001 J0002 J0003 J0004 J0006 J0008 J0009", "J0001 J0002 J0003 J0004 J0006 J0007 J0008 J0009"},
        {1, "J0005 J0007", "J0005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.half);
        LedgerSelection s;
        s.half = c.half;
        const LedgerWhere w = BuildLedgerWhere(s, db.GetDriver());
        EXPECT_EQ(query(QStringLiteral("Select CER From ") + lines + where(w.sql) + QStringLiteral(" Order By CER"), w.values)
                      .join(u' ')
                      .toStdString(),
                  c.expected);
        QStringList found;
        // r is a copy, because the class is written into it for this test and the fixture's rows
        // are used again for later cases.
        for (CQords r : std::as_const(rows[QoLedgerBook1])) {
            r.GetLong(CCwBill::ColClass) = r.GetStr(CCwBill::ColAccount).trimmed() == QLatin1String("2001") ? 8 : 1;
            if (r.GetStr(CCwBill::ColAccount).trimmed() == QLatin1String("10_1"))
                r.GetLong(CCwBill::ColClass) = 0;
            if (Matches(s, r))
                found << r.GetStr(CCwBill::ColNumber);
        }
        found.sort();
        EXPECT_EQ(found.join(u' ').toStdString(), c.inMemory);
    }
    // The vouchers of one half alone, as the voucher list keeps them by their lines.
    LedgerSelection financial;
    financial.half = 0;
    LedgerSelection budget;
    budget.half = 1;
    // A unit is kept if it has a line of the financial half and none of the budget half. The group
    // without a unit holds J0005, and unit 011 holds J0007, whose NULL class puts it into half 1,
    // so both go and 01, 0101 and 02 stay.
    LedgerGroupSelection financialOnly;
    financialOnly.withRowsOf = {financial};
    financialOnly.withoutRowsOf = {budget};
    const LedgerWhere having = BuildLedgerHaving(financialOnly, db.GetDriver());
    EXPECT_EQ(query(QStringLiteral("Select rtrim(Coalesce(HDO,'')) From ") + lines
                        + QStringLiteral(" Group By HDO Having ") + having.sql + QStringLiteral(" Order By 1"),
                    having.values),
              (QStringList{"01", "0101", "02"}));
}

// A case of the tests below: the parts of a selection and the rows, or pairs of rows, it finds.
struct SelectionCase {
    const char* name;
    std::function<void(LedgerSelection&)> set;
    // The numbers in ascending order, joined by one blank. A row without a number sorts first as
    // an empty entry, so a list that contains it starts with a blank.
    const char* expected;
};

// The parts of one stored row (a register tells a row it read by them) and of the numbers from
// one on, over the fixture with three more rows: one without a number, one whose day, source
// and mark are NULL, and one made from a bill without a direction.
TEST_P(LedgerSelectionTest, TheStoredRowPartsFindTheSameRows)
{
    using S = LedgerSelection;
    add(QoLedgerBook1, row("01", "20250701", "", "3001", 1, 1, {.ly = "0"}));
    // This amount and the next lie on the two sides of half a hundredth. The table rounds them to
    // 0.00 and 0.01, the copies keep 0.004 and 0.006, and both ways J0011 is near zero and J0012
    // is not.
    add(QoLedgerBook1, row("01", "", "J0011", "3001", 1, 0.004, {.dz = "", .ly = ""}));
    add(QoLedgerBook1, row("01", "20250701", "J0012", "3001", 0, 0.006, {.ly = "1"}));
    // The copies keep empty text where the table now has NULL, and the cases expect the same
    // answer from both: a search for an empty day or an empty mark has to count the NULL one.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update %1 Set T=NULL,LY=NULL,DZ=NULL Where CER='J0011'").arg(table(QoLedgerBook1))))
        << db.GetLastError().toStdString();
    const auto near = [](int column, double value) { return std::pair<int, double>(column, value); };
    // amountsNear leaves room of half a hundredth to either side. J0002 has 250.5: the value
    // 250.496 is 0.004 away and finds it, 250.494 is 0.006 away and does not. A foreign amount
    // near 0 takes in the 0.0009 of J0007 and leaves out the -3 of J0005. A row whose source is
    // NULL counts as not made from a bill.
    const SelectionCase cases[] = {
        {"one day", [](S& s) { s.day = "20250315"; }, "J0001 J0002"},
        {"an empty day is a NULL one too", [](S& s) { s.day = ""; }, "J0011"},
        {"a day is no beginning", [](S& s) { s.day = "202503"; }, ""},
        {"one direction", [](S& s) { s.direction = -1; }, "J0002 J0005 J0008"},
        {"a direction of nought is one too", [](S& s) { s.direction = 0; }, "J0012"},
        {"an amount within half a hundredth", [&](S& s) { s.amountsNear = {near(CCwBill::ColAmount, 250.496)}; }, "J0002"},
        {"an amount beyond it", [&](S& s) { s.amountsNear = {near(CCwBill::ColAmount, 250.494)}; }, ""},
        {"a small amount near zero", [&](S& s) { s.amountsNear = {near(CCwBill::ColAmount, 0)}; }, "J0011"},
        {"amount and quantity",
         [&](S& s) { s.amountsNear = {near(CCwBill::ColAmount, 40), near(CCwBill::ColQuantity, 2.004)}; }, "J0003"},
        {"no foreign amount, a small one counting as none", [&](S& s) { s.amountsNear = {near(CCwBill::ColForeign, 0)}; },
         " J0001 J0002 J0003 J0004 J0006 J0007 J0008 J0009 J0011 J0012"},
        {"entered rather than made from a bill", [](S& s) { s.notFromBills = true; },
         " J0001 J0002 J0003 J0004 J0005 J0006 J0007 J0008 J0009 J0011"},
        {"with a voucher number", [](S& s) { s.numbered = true; },
         "J0001 J0002 J0003 J0004 J0005 J0006 J0007 J0008 J0009 J0011 J0012"},
        {"numbers from one on", [](S& s) { s.numberFrom = "J0008"; }, "J0008 J0009 J0011 J0012"},
        {"numbers from one on as it stands", [](S& s) { s.numberFrom = "J_"; }, ""},
        {"a mark NULL is an empty one", [](S& s) { s.reconcileMark = ""; }, "J0011"},
        {"none of a day, a NULL day not of it",
         [](S& s) {
             // J0012 and the row without a number are of this day and go. J0011 has a NULL day,
             // which does not make it a row of the day, so noneOf keeps it; outsideOf in the next
             // test leaves such a row out.
             S day;
             day.day = "20250701";
             s.noneOf = {day};
         },
         "J0001 J0002 J0003 J0004 J0005 J0006 J0007 J0008 J0009 J0011"},
        {"a register's row as it was read",
         [&](S& s) {
             // The values are those of J0003, with the mark 3 it has by default. Amounts are asked
             // for with room, because a number read as floating point and sent back need not equal
             // the stored one to the last digit.
             s.voucherClass = 0;
             s.rows = S::EnteredMovements;
             s.notFromBills = true;
             s.IncludeExactly(S::KeyUnit, "0101");
             s.IncludeExactly(S::KeyAccount, "1002");
             s.day = "20250415";
             s.reconcileMark = "3";
             s.line = 2;
             s.direction = 1;
             s.amountsNear = {near(CCwBill::ColAmount, 40), near(CCwBill::ColQuantity, 2), near(CCwBill::ColForeign, 0)};
         },
         "J0003"},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        S s;
        c.set(s);
        const std::string want = c.expected;
        EXPECT_EQ(bound(s).join(u' ').toStdString(), want);
        EXPECT_EQ(inlined(s).join(u' ').toStdString(), want);
        EXPECT_EQ(inMemory(s).join(u' ').toStdString(), want);
        EXPECT_EQ(aliased(s).join(u' ').toStdString(), want);
    }
}

// The rows a selection says no to, over the fixture with four more rows, each with one voucher
// column stored as NULL: its month, its number (the row listed as ""), its unit, its day. Where
// the selection compares that NULL with a value it says neither yes nor no, and the row is
// left out, as a Not leaves it; none of the selection keeps it.
TEST_P(LedgerSelectionTest, TheRowsOutsideASelectionLeaveOutThoseItCannotSayNoTo)
{
    using S = LedgerSelection;
    // In memory each NULL reads as empty, as a row read from the table has it.
    CCwBill noMonth = row("01", "20250310", "J0021", "3001", 1, 1);
    // Clears the month that row() took from the day, so that the copy is empty where the table is
    // about to hold NULL.
    noMonth.GetStr(CCwBill::ColMonth).clear();
    CCwBill noDay = row("01", "", "J0024", "3001", 1, 4);
    // The empty date gave an empty month. It is set here so that the day is the one voucher column
    // this row lacks.
    noDay.GetStr(CCwBill::ColMonth) = QStringLiteral("202503");
    add(QoLedgerBook1, noMonth);
    add(QoLedgerBook1, row("01", "20250311", "", "3001", 1, 2));
    add(QoLedgerBook1, row("", "20250312", "J0023", "3001", 1, 3));
    add(QoLedgerBook1, noDay);
    const QString book = table(QoLedgerBook1);
    // The NULLs are written after the inserts, each to a row found by its number. The row with the
    // empty number has none to be found by once its own statement has run.
    for (const char* set : {"TT=NULL Where CER='J0021'", "CER=NULL Where CER=''", "HDO=NULL Where CER='J0023'",
                            "T=NULL Where CER='J0024'"})
        ASSERT_TRUE(db.Execute(QStringLiteral("Update %1 Set %2").arg(book, QLatin1String(set)))) << db.GetLastError().toStdString();
    // The NULL columns of each row in memory, by its number.
    const QHash<QString, QList<int>> nulls{{QStringLiteral("J0021"), {CCwBill::ColMonth}},
                                           {QString(), {CCwBill::ColNumber}},
                                           {QStringLiteral("J0023"), {CCwBill::ColUnit}},
                                           {QStringLiteral("J0024"), {CCwBill::ColDate}}};
    // The month is set just when one is given, since an empty month is a part of its own that asks
    // for rows without one. An empty unit needs no such care, as it sets no part.
    const auto voucher = [](const char* unit, const char* month, const char* number) {
        S v;
        v.unit = QString::fromLatin1(unit);
        if (*month)
            v.month = QString::fromLatin1(month);
        v.number = QString::fromLatin1(number);
        return v;
    };
    // In SQL a comparison with NULL is unknown, and Not leaves it unknown. Against voucher J0021
    // of 202503 the row J0021 has the right number and a NULL month: true And unknown is unknown,
    // and the row is left out. Against J0099 its number is wrong: false And unknown is false, Not
    // makes it true, and the row is kept. The row with the NULL number is left out both times, as
    // its month fits.
    const SelectionCase cases[] = {
        {"a voucher of its month, a NULL month of its number left out",
         [&](S& s) { s.outsideOf = {voucher("", "202503", "J0021")}; },
         "J0001 J0002 J0003 J0004 J0005 J0006 J0007 J0008 J0009 J0023 J0024"},
        {"none of that voucher keeps it",
         [&](S& s) { s.noneOf = {voucher("", "202503", "J0021")}; },
         " J0001 J0002 J0003 J0004 J0005 J0006 J0007 J0008 J0009 J0021 J0023 J0024"},
        {"a voucher of no row, a NULL number in its month left out",
         [&](S& s) { s.outsideOf = {voucher("", "202503", "J0099")}; },
         "J0001 J0002 J0003 J0004 J0005 J0006 J0007 J0008 J0009 J0021 J0023 J0024"},
        {"a voucher of a unit, a NULL unit left out",
         [&](S& s) { s.outsideOf = {voucher("01", "202503", "J0023")}; },
         "J0001 J0002 J0003 J0004 J0005 J0006 J0007 J0008 J0009 J0021 J0024"},
        {"a voucher of a unit that takes the rows without one",
         [&](S& s) {
             // With rowsWithoutUnit the NULL unit counts as a yes, so J0023 is selected and goes
             // for that reason. The row with the NULL number is of unit 01 and not 02, a clear no
             // that keeps it whatever its number.
             S v = voucher("02", "202503", "J0023");
             v.rowsWithoutUnit = true;
             s.outsideOf = {v};
         },
         " J0001 J0002 J0003 J0004 J0005 J0006 J0007 J0008 J0009 J0021 J0024"},
        {"a voucher of another unit exactly",
         [&](S& s) {
             // The number fits J0023, and its NULL unit cannot be compared with 0101, so it is
             // left out. The row without a number is of unit 01, which is a clear no, and stays.
             S v = voucher("0101", "", "J0023");
             v.unitExact = true;
             s.outsideOf = {v};
         },
         " J0001 J0002 J0003 J0004 J0005 J0006 J0007 J0008 J0009 J0021 J0024"},
        {"a year's document, a NULL month or number of it left out",
         [](S& s) {
             // J0021 has the number and a NULL month, and the row without a number has a month of
             // that year. Neither can be denied, so both are left out.
             S document;
             document.from = "2025";
             document.to = "2025";
             document.number = "J0021";
             s.outsideOf = {document};
         },
         "J0001 J0002 J0003 J0004 J0005 J0006 J0007 J0008 J0009 J0023 J0024"},
        {"a day, a NULL day left out",
         [](S& s) {
             // J0001 and J0002 are of that day and J0024 has a NULL one. The other rows have a
             // different day and stay, among them the one without a number, whose day is 20250311.
             S day;
             day.day = "20250315";
             s.outsideOf = {day};
         },
         " J0003 J0004 J0005 J0006 J0007 J0008 J0009 J0021 J0023"},
        {"an empty number, a NULL one of it",
         [](S& s) {
             // Asked for an empty number, the selection counts a NULL as one. The answer for that
             // row is yes rather than unknown, and it is the one row left out.
             S empty;
             empty.number = "";
             s.outsideOf = {empty};
         },
         "J0001 J0002 J0003 J0004 J0005 J0006 J0007 J0008 J0009 J0021 J0023 J0024"},
        {"each of two selections", [&](S& s) { s.outsideOf = {voucher("", "202503", "J0021"), voucher("", "", "J0024")}; },
         "J0001 J0002 J0003 J0004 J0005 J0006 J0007 J0008 J0009 J0023"},
        {"a selection of every row leaves none", [](S& s) { s.outsideOf = {S()}; }, ""},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        S s;
        c.set(s);
        const std::string want = c.expected;
        // The server orders a NULL number last.
        const auto sorted = [](QStringList numbers) {
            // Sorting the text puts the empty number first, whatever place the engine gave it, and
            // so matches the lists above that start with a blank.
            numbers.sort();
            return numbers.join(u' ').toStdString();
        };
        EXPECT_EQ(sorted(bound(s)), want);
        EXPECT_EQ(sorted(inlined(s)), want);
        EXPECT_EQ(sorted(aliased(s)), want);
        QStringList found;
        // The copies hold empty text for NULL, so Matches is told which columns of the row are
        // NULL; a row not in the hash gives an empty list. Without it J0021 would answer a plain
        // no to the month 202503 and be kept.
        for (const CQords& r : std::as_const(rows[QoLedgerBook1]))
            if (Matches(s, r, nulls.value(r.GetStr(CCwBill::ColNumber))))
                found << r.GetStr(CCwBill::ColNumber);
        found.sort();
        EXPECT_EQ(found.join(u' ').toStdString(), want);
    }
}

// A join or a correlated sub-select compares a table's rows with another table's columns: the
// pairs of a book row and a row of keys the condition finds, against the same test in memory.
// The key k2 has a NULL unit, which compares as an empty one.
TEST_P(LedgerSelectionTest, ThePartsComparedWithAnotherTablesColumnsFindTheSamePairs)
{
    using S = LedgerSelection;
    const QString keys = QStringLiteral("QoSelectionKeys");
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Temp Table %1 (NAME \aChar\b(4),TT \aChar\b(6),CER \aChar\b(60),"
                                          "HDO \aChar\b(60),KNO \aChar\b(30))")
                               .arg(keys)))
        << db.GetLastError().toStdString();
    // The keys overlap so that one row can fit several: J0005 has the month and number of both k2
    // and k3, and the unit alone tells them apart. The accounts 20, 10 and 10_ are beginnings of
    // book accounts, and the underscore in the last is a plain character.
    const QStringList keyRows[] = {
        {"k1", "202503", "J0002", "0101", "1001"}, {"k2", "202505", "J0005", "", "2001"},
        {"k3", "202505", "J0005", "02", "20"},     {"k4", "202503", "J0001", "01", "10"},
        {"k5", "202506", "J0007", "011", "10_"},
    };
    // In memory a key is a row of the book's columns, its name in the summary.
    QList<CQords> others;
    // Matches with two rows reads the key's values from the same columns as the book's, so each
    // key becomes a CCwBill. Names such as k.TT in sameAs tell the statement where those values
    // stand.
    for (const QStringList& k : keyRows) {
        CCwBill other;
        other.GetStr(CCwBill::ColSummary) = k.at(0);
        other.GetStr(CCwBill::ColMonth) = k.at(1);
        other.GetStr(CCwBill::ColNumber) = k.at(2);
        other.SetUnit(k.at(3));
        other.GetStr(CCwBill::ColAccount) = k.at(4);
        others << other;
    }
    // The function receives the index of the row and appends its values in the order of the
    // table's columns. An answer of 1 means that the whole run succeeded.
    ASSERT_EQ(db.RunCommandRows(QStringLiteral("Insert Into %1 Values(?,?,?,?,?)").arg(keys), int(std::size(keyRows)),
                                [&](int i, QVariantList& values) {
                                    for (const QString& v : keyRows[i])
                                        values << v;
                                }),
              1)
        << db.GetLastError().toStdString();
    // k2 was stored with an empty unit and now gets NULL. Its copy stays empty, and both have to
    // pair with J0005.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update %1 Set HDO=NULL Where NAME='k2'").arg(keys))) << db.GetLastError().toStdString();
    // Month and number pair J0005 with k2 and k3; the unit then drops k3, whose unit is 02, and
    // rowsWithoutUnit brings that pair back. A column name is part of the statement and cannot be
    // bound like a value, so a text that is more than a plain name makes the selection find
    // nothing, in the statement and in memory.
    const SelectionCase cases[] = {
        {"the voucher of the key", [](S& s) { s.sameAs.month = "k.TT"; s.sameAs.number = "k.CER"; },
         "J0001/k4 J0002/k1 J0005/k2 J0005/k3 J0007/k5"},
        {"and its unit, a NULL as empty",
         [](S& s) {
             s.sameAs.month = "k.TT";
             s.sameAs.number = "k.CER";
             s.sameAs.unit = "k.HDO";
         },
         "J0001/k4 J0002/k1 J0005/k2 J0007/k5"},
        {"the month and the unit, rows without a unit counting",
         [](S& s) {
             s.sameAs.month = "k.TT";
             s.sameAs.unit = "k.HDO";
             s.rowsWithoutUnit = true;
         },
         "J0001/k4 J0002/k1 J0005/k2 J0005/k3 J0007/k5 J0008/k4 J0009/k1"},
        {"the month and a unit beginning with the key's",
         [](S& s) {
             // The row's unit has to begin with the key's. The 0101 of J0002 begins with the 0101
             // of k1 and with the 01 of k4, so the row appears twice. The empty unit of k2 begins
             // any unit, but J0005 is the one row of its month.
             s.sameAs.month = "k.TT";
             s.sameAs.unitPrefix = "k.HDO";
         },
         "J0001/k4 J0002/k1 J0002/k4 J0005/k2 J0007/k5 J0008/k4 J0009/k1 J0009/k4"},
        {"the key's account", [](S& s) { s.sameAs.account = "k.KNO"; }, "J0001/k1 J0004/k1 J0005/k2 J0006/k1 J0008/k1"},
        {"an account beginning with the key's as it stands", [](S& s) { s.sameAs.accountPrefix = "k.KNO"; },
         "J0001/k1 J0001/k4 J0002/k1 J0002/k4 J0003/k4 J0004/k1 J0004/k4 J0005/k2 J0005/k3 J0006/k1 J0006/k4 J0007/k4 "
         "J0007/k5 J0008/k1 J0008/k4 J0009/k4"},
        {"with the parts of values",
         [](S& s) {
             // Parts with values and parts with columns stand in one condition. J0002 fits the
             // month and the unit but has no reviewer, so it is missing, while J0009 of unit 0101
             // pairs with k1 and k4 by their month.
             s.sameAs.month = "k.TT";
             s.reviewedOnly = true;
             s.unit = "01";
         },
         "J0001/k1 J0001/k4 J0008/k1 J0008/k4 J0009/k1 J0009/k4"},
        {"a name that is none selects nothing", [](S& s) { s.sameAs.month = "k.TT Or 1=1"; }, ""},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        S s;
        s.alias = QStringLiteral("b");
        c.set(s);
        const LedgerWhere w = BuildLedgerWhere(s, db.GetDriver());
        // The two columns come back as number, slash and key name, ordered by both, which is the
        // form the pairs in memory are given below.
        const QStringList found =
            query(QStringLiteral("Select b.CER,k.NAME From %1 b Cross Join %2 k Where %3 Order By b.CER,k.NAME")
                      .arg(table(QoLedgerBook1), keys, w.sql),
                  w.values, 2);
        QStringList inMemory;
        // Tries each row with each key, as the Cross Join does, so a part that Matches passed over
        // would show as extra pairs.
        for (const CQords& r : std::as_const(rows[QoLedgerBook1]))
            for (const CQords& other : std::as_const(others))
                if (Matches(s, r, other))
                    inMemory << r.GetStr(CCwBill::ColNumber) + u'/' + other.GetStr(CCwBill::ColSummary);
        inMemory.sort();
        const std::string want = c.expected;
        EXPECT_EQ(found.join(u' ').toStdString(), want);
        EXPECT_EQ(inMemory.join(u' ').toStdString(), want);
    }
}

// The rows whose voucher a row of another table names, as a renumbering reads its map of old
// numbers: asked of the book by an alias and by its own name (as an Update names its table),
// of a table keeping the voucher in columns of other names, and in memory against each row of
// the map. The map's J0001 names another unit than the book's, its J0005 a NULL one.
TEST_P(LedgerSelectionTest, TheVouchersAnotherTableNamesAreTheSame)
{
    using S = LedgerSelection;
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Temp Table QoSelectionMap (TT \aChar\b(6),HDO \aChar\b(60),"
                                          "CER \aChar\b(11))")))
        << db.GetLastError().toStdString();
    // A copy of the book's vouchers under other column names, for the third way of asking. It has
    // no column named TT, CER or HDO.
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Temp Table QoSelectionRefs As Select TT As KTT,CER As CNO,HDO As UNT From %1")
                               .arg(table(QoLedgerBook1))))
        << db.GetLastError().toStdString();
    // The last two entries name no voucher of the book: there is no J0099, and J0002 is of the
    // month 202503 and not 202504.
    const QStringList mapRows[] = {
        {"202503", "0101", "J0002"}, {"202503", "02", "J0001"}, {"202505", "", "J0005"},
        {"202506", "011", "J0099"},  {"202504", "0101", "J0002"},
    };
    QList<CQords> others;
    for (const QStringList& m : mapRows) {
        CCwBill other;
        other.GetStr(CCwBill::ColMonth) = m.at(0);
        other.SetUnit(m.at(1));
        other.GetStr(CCwBill::ColNumber) = m.at(2);
        others << other;
    }
    ASSERT_EQ(db.RunCommandRows(QStringLiteral("Insert Into QoSelectionMap Values(?,?,?)"), int(std::size(mapRows)),
                                [&](int i, QVariantList& values) {
                                    for (const QString& v : mapRows[i])
                                        values << v;
                                }),
              1)
        << db.GetLastError().toStdString();
    ASSERT_TRUE(db.Execute(QStringLiteral("Update QoSelectionMap Set HDO=NULL Where CER='J0005'"))) << db.GetLastError().toStdString();
    // The values are the table, its number column, whether the unit has to agree, and the name of
    // the outer row. The last is left empty here because it depends on the way of asking.
    const auto in = [](bool byUnit) { return S::VoucherIn{QStringLiteral("QoSelectionMap"), QStringLiteral("CER"), byUnit, QString()}; };
    // Without the unit J0001 is found, although the map gives it the unit 02. With the unit it
    // goes, and J0005 stays because its empty unit agrees with the NULL of the map.
    const SelectionCase cases[] = {
        {"the vouchers the map names", [&](S& s) { s.voucherIn = in(false); }, "J0001 J0002 J0005"},
        {"and their units, a NULL as empty", [&](S& s) { s.voucherIn = in(true); }, "J0002 J0005"},
        {"with the parts of values", [&](S& s) { s.voucherIn = in(false); s.IncludeExactly(S::KeyUnit, "01"); }, "J0001"},
        {"a table that is no name selects nothing",
         [&](S& s) {
             // A table's name goes into the statement as text. One that is more than a plain name
             // makes the selection find nothing, and the same holds for the number column in the
             // next case.
             s.voucherIn = in(false);
             s.voucherIn->table = "QoSelectionMap R Where 1=1 Or";
         },
         ""},
        {"a number column that is no name selects nothing",
         [&](S& s) {
             s.voucherIn = in(false);
             s.voucherIn->numberColumn = "CER Or 1=1";
         },
         ""},
    };
    struct Way {
        const char* name;
        QString statement;
        QString alias;      // the alias the statement names the book by, or none
        bool otherColumns;  // the table keeps the voucher in KTT, CNO and UNT
    };
    // The three ways read the same vouchers, so one list of expected numbers serves them all. What
    // changes is the name by which the sub-select can refer to the outer row and its columns.
    const Way ways[] = {
        {"by an alias", QStringLiteral("Select b.CER From %1 b").arg(table(QoLedgerBook1)), QStringLiteral("b"), false},
        {"by the table's name", QStringLiteral("Select CER From %1").arg(table(QoLedgerBook1)), QString(), false},
        {"in columns of other names", QStringLiteral("Select CNO From QoSelectionRefs"), QString(), true},
    };
    for (const SelectionCase& c : cases) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            const QString& statement = way.statement;
            S s;
            s.alias = way.alias;
            if (way.otherColumns) {
                s.monthColumn = QStringLiteral("KTT");
                s.numberColumn = QStringLiteral("CNO");
                s.unitColumn = QStringLiteral("UNT");
            }
            // set has to run before the row name is filled in, since voucherIn exists only once
            // the case has given it a value.
            c.set(s);
            // Without an alias the sub-select needs another name for the outer row, because the
            // map has columns TT, CER and HDO too. The last word of the statement is that name:
            // "Select CER From CWBOOK1" gives CWBOOK1.
            if (s.voucherIn && s.alias.isEmpty())
                s.voucherIn->rowName = statement.section(u' ', -1);
            const LedgerWhere w = BuildLedgerWhere(s, db.GetDriver());
            const QStringList found = query(statement + where(w.sql) + QStringLiteral(" Order By 1"), w.values);
            QStringList inMemory;
            for (const CQords& r : std::as_const(rows[QoLedgerBook1]))
                if (std::any_of(others.cbegin(), others.cend(), [&](const CQords& other) { return Matches(s, r, other); }))
                    inMemory << r.GetStr(CCwBill::ColNumber);
            inMemory.sort();
            const std::string want = c.expected;
            EXPECT_EQ(found.join(u' ').toStdString(), want);
            EXPECT_EQ(inMemory.join(u' ').toStdString(), want);
        }
    }
}

// A table that refers to vouchers by columns of its own names (a bill keeps its voucher's month
// in KTT) is read by the month, number and unit parts in those columns.
TEST_P(LedgerSelectionTest, AVouchersColumnsOfOtherNamesAreReadWhereTheTableKeepsThem)
{
    using S = LedgerSelection;
    // The table has just these three columns, so a part that still read TT, CER or HDO would fail
    // on an unknown column instead of finding rows by chance.
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Temp Table QoSelectionRefs As Select TT As KTT,CER As CNO,HDO As UNT From %1")
                               .arg(table(QoLedgerBook1))))
        << db.GetLastError().toStdString();
    // The parts find what they find in the book itself: unit 0101 gives J0002, J0003 and J0009,
    // and rowsWithoutUnit adds J0005. The last case sets the alias r, which the statement gives
    // the table throughout; the other cases name the columns without it.
    const SelectionCase cases[] = {
        {"one month", [](S& s) { s.month = "202503"; }, "J0001 J0002 J0008 J0009"},
        {"a year", [](S& s) { s.from = "2025"; s.to = "2025"; }, "J0001 J0002 J0003 J0004 J0005 J0007 J0008 J0009"},
        {"one number", [](S& s) { s.number = "J0003"; }, "J0003"},
        {"numbers of a class", [](S& s) { s.numberLetters = "J"; }, "J0001 J0002 J0003 J0004 J0005 J0006 J0007 J0008 J0009"},
        {"numbers from one on", [](S& s) { s.numberFrom = "J0008"; }, "J0008 J0009"},
        {"vouchers after one", [](S& s) { s.beyond = 1; s.beyondMonth = "202503"; s.beyondNumber = "J0002"; },
         "J0003 J0005 J0007 J0008 J0009"},
        {"the unit alone", [](S& s) { s.unit = "01"; s.unitExact = true; }, "J0001 J0006 J0008"},
        {"a unit with its sub-units, rows without a unit counting",
         [](S& s) { s.unit = "0101"; s.rowsWithoutUnit = true; }, "J0002 J0003 J0005 J0009"},
        {"no unit", [](S& s) { s.IncludeExactly(S::KeyUnit, ""); }, "J0005"},
        {"the unit as a range", [](S& s) { s.unit = "0101"; s.codeRanges = true; }, "J0002 J0003 J0009"},
        {"by an alias too", [](S& s) { s.alias = "r"; s.month = "202503"; s.unit = "0101"; }, "J0002 J0009"},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        S s;
        // These names change the statement alone. Matches reads the rows by the positions of the
        // record, so the same selection can be tried on the copies.
        s.monthColumn = QStringLiteral("KTT");
        s.numberColumn = QStringLiteral("CNO");
        s.unitColumn = QStringLiteral("UNT");
        c.set(s);
        const LedgerWhere w = BuildLedgerWhere(s, db.GetDriver());
        const std::string want = c.expected;
        EXPECT_EQ(query(QStringLiteral("Select CNO From QoSelectionRefs r") + where(w.sql) + QStringLiteral(" Order By CNO"),
                        w.values)
                      .join(u' ')
                      .toStdString(),
                  want);
        EXPECT_EQ(inMemory(s).join(u' ').toStdString(), want);
    }
}

// A row stored without its reviewer keeps no review state; read as a row it has an empty
// reviewer, as a row not yet reviewed has.
TEST_P(LedgerSelectionTest, AReviewerStoredAsNothingKeepsNoReviewState)
{
    // From here J0002 has NULL as its reviewer and J0007 empty text. The copies hold empty text
    // for both, so Matches without a list of NULL columns could not tell them apart and is not
    // asked.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update %1 Set OPR1=NULL Where CER='J0002'").arg(table(QoLedgerBook1))));
    LedgerSelection kept;
    kept.reviewStateKept = true;
    const QStringList others{"J0001", "J0003", "J0004", "J0005", "J0006", "J0007", "J0008", "J0009"};
    EXPECT_EQ(bound(kept), others);
    EXPECT_EQ(inlined(kept), others);
    LedgerSelection unreviewed;
    // A reviewer set to a null QString is still a part that is asked for, and it finds the rows
    // without one, NULL or empty. With reviewStateKept beside it the NULL row goes and J0007 is
    // left.
    unreviewed.reviewer = QString();
    EXPECT_EQ(bound(unreviewed), (QStringList{"J0002", "J0007"}));
    unreviewed.reviewStateKept = true;
    EXPECT_EQ(bound(unreviewed), QStringList{"J0007"});
}

// A key column stored as nothing holds no code, not even an empty one; read as a row it has
// an empty code, as a row stored with one has.
TEST_P(LedgerSelectionTest, AKeyStoredAsNothingHoldsNoEmptyCode)
{
    // J0003 has P1 in this column and is in neither list. The two parts differ in J0002 alone:
    // keysBlank drops its NULL, and keysEmpty counts it as empty.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update %1 Set K1=NULL Where CER='J0002'").arg(table(QoLedgerBook1))));
    LedgerSelection blank;
    blank.keysBlank = {1};
    const QStringList stored{"J0001", "J0004", "J0005", "J0006", "J0007", "J0008", "J0009"};
    EXPECT_EQ(bound(blank), stored);
    EXPECT_EQ(inlined(blank), stored);
    EXPECT_EQ(aliased(blank), stored);
    LedgerSelection empty;
    empty.keysEmpty = {1};
    EXPECT_EQ(bound(empty), (QStringList{"J0001", "J0002", "J0004", "J0005", "J0006", "J0007", "J0008", "J0009"}));
}

// A sum of a select list over the rows of a selection, asked of the book with its values bound
// and written in, against the rows in memory; the amount inside may be a value of a selection
// itself, its values bound after the outer one's.
TEST_P(LedgerSelectionTest, ASumOverASelectionsRowsIsTheSumOfTheRowsItSelects)
{
    using S = LedgerSelection;
    S debits;
    debits.side = 1;
    S ofUnit;
    ofUnit.unit = "0101";
    S march;
    march.from = "202503";
    march.to = "202503";
    struct Case {
        const char* name;
        S outer;
        std::optional<S> inner; // the amount a value of this selection, otherwise 0
        const char* otherwise;
        double expected;
    };
    // The debits add up to 1164, and the credits of 250.5, 75 and 30 bring the nine rows to
    // 1519.5. In the last two cases a row has to fit both selections. March has the debits J0001
    // with 100 and J0009 with 7. Of unit 0101 the rows of March are J0002 with 250.5 and J0009
    // with 7, while J0003 of April adds 0.
    const Case cases[] = {
        {"the debits", debits, std::nullopt, "", 100 + 40 + 1000 + 12 + 5 + 7},
        {"the debits, the other rows 0", debits, std::nullopt, "0", 100 + 40 + 1000 + 12 + 5 + 7},
        {"every row: the amount alone", S(), std::nullopt, "", 100 + 250.5 + 40 + 1000 + 75 + 12 + 5 + 30 + 7},
        {"no row: nothing", [] { S none; none.unit = "99"; return none; }(), std::nullopt, "", 0},
        {"the debits of March of a unit", march, debits, "", 100 + 7},
        {"a unit's rows of March", ofUnit, march, "", 250.5 + 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double inMemory = 0;
        // The sum over the copies is held against the expected number as well, so a wrong number
        // in the list of cases shows before the statements are blamed.
        for (const CQords& r : std::as_const(rows[QoLedgerBook1]))
            if (Matches(c.outer, r) && (!c.inner || Matches(*c.inner, r)))
                inMemory += r.GetDouble(CCwBill::ColAmount);
        EXPECT_NEAR(inMemory, c.expected, 1e-9);
        // With an inner selection the amount is itself a case expression, MY for the rows it takes
        // and 0 for the others. Without one it is the bare column and has no values to bind.
        const LedgerWhere amount =
            c.inner ? BuildLedgerCase(*c.inner, {QStringLiteral("MY"), {}}, QStringLiteral("0")) : LedgerWhere{QStringLiteral("MY"), {}};
        const LedgerWhere sum = BuildLedgerSum(c.outer, amount, QLatin1String(c.otherwise), QStringLiteral("Sum"), db.GetDriver());
        // The largest amount tells a sum over no rows from a sum that happens to be 0. With no row
        // selected it is NULL, which the statement below turns into -1, and no amount of the
        // accounting rows is negative.
        const LedgerWhere any = BuildLedgerSum(c.outer, amount, QString(), QStringLiteral("Max"), db.GetDriver());
        const QString from = QStringLiteral(" From ") + table(QoLedgerBook1);
        // The sum stands first in the select list, so its values are bound first. The two columns
        // come back as one text with a slash between them and are split again for the comparisons.
        const QStringList bound =
            query(QStringLiteral("Select %1,Coalesce(%2,-1)").arg(sum.sql, any.sql) + from, sum.values + any.values, 2);
        const QStringList inlined = query(QStringLiteral("Select ") + sum.Inline() + from, {});
        ASSERT_EQ(bound.size(), 1);
        ASSERT_EQ(inlined.size(), 1);
        EXPECT_NEAR(bound.first().section(u'/', 0, 0).toDouble(), c.expected, 1e-6);
        EXPECT_NEAR(inlined.first().toDouble(), c.expected, 1e-6);
        // The largest amount the rows give, none where no row has one.
        EXPECT_EQ(bound.first().section(u'/', 1).toDouble() < 0, c.expected == 0);
    }
}

// The groups a grouped statement keeps by their sums, asked of the book and of the rows in
// memory grouped alike.
TEST_P(LedgerSelectionTest, TheGroupsKeptByTheirSumsAreTheSame)
{
    using G = LedgerGroupSelection;
    struct Case {
        const char* name;
        std::function<void(G&)> set;
        QStringList expected; // the groups' codes
        int book = QoLedgerBook1;
        // The cashier cases group by the number instead, where a group is one voucher with a
        // single line.
        int key = CCwBill::ColUnit; // the column the rows are grouped by
    };
    const auto side = [](int f) {
        LedgerSelection s;
        s.side = f;
        return s;
    };
    LedgerSelection bank;
    bank.IncludeExactly(LedgerSelection::KeyAccount, "1002");
    // The amounts add up to 75 without a unit, 142 for 01, 297.5 for 0101, 5 for 011 and 1000 for
    // 02, whatever their side. A lowest bound of 142.5 keeps 0101 and 02, and a highest of 142
    // keeps 01, which is exactly on it. For the balance the sides count: 01 has 100 + 12 - 30 =
    // 82. C0004 has the amount 0, so it balances and the unbalanced groups leave it out.
    const Case cases[] = {
        {"every group", [](G&) {}, {"", "01", "0101", "011", "02"}},
        {"amounts above a bound", [](G& g) { g.lowest = 142.5; }, {"0101", "02"}},
        {"amounts below a bound, the bound with its room", [](G& g) { g.highest = 142; }, {"", "01", "011"}},
        {"amounts within bounds", [](G& g) { g.lowest = 100; g.highest = 300; }, {"01", "0101"}},
        {"unbalanced units", [](G& g) { g.unbalanced = true; }, {"", "01", "0101", "011", "02"}},
        {"cashier: a voucher of nothing balances", [](G& g) { g.unbalanced = true; }, {"C0000", "C0001", "C0002", "C0003"},
         QoLedgerBook2, CCwBill::ColNumber},
        {"with a line of either side", [&](G& g) { g.withRowsOf = {side(1), side(-1)}; }, {"01", "0101"}},
        {"with a line of the bank and of every row", [&](G& g) { g.withRowsOf = {bank, LedgerSelection()}; }, {"0101"}},
        {"a credit line and an amount above a bound", [&](G& g) { g.lowest = 200; g.withRowsOf = {side(-1)}; }, {"0101"}},
        {"cashier: a balance of every row, a voucher of nothing has none",
         [](G& g) { g.balanceOrOtherRows = LedgerSelection(); }, {"C0000", "C0001", "C0002", "C0003"}, QoLedgerBook2,
         CCwBill::ColNumber},
        {"cashier: a row the selection leaves out keeps the group",
         [](G& g) {
             // The group stays if its selected rows do not balance or if it has a row the
             // selection leaves out. nonzero passes over the amount 0 of C0004, and that row keeps
             // its group, which the case before this one drops.
             LedgerSelection s;
             s.nonzero = {CCwBill::ColAmount};
             g.balanceOrOtherRows = s;
         },
         {"C0000", "C0001", "C0002", "C0003", "C0004"}, QoLedgerBook2, CCwBill::ColNumber},
        {"units of more than one voucher", [](G& g) { g.moreVouchersThan = 1; }, {"01", "0101"}},
        {"units of more than three vouchers", [](G& g) { g.moreVouchersThan = 3; }, {}},
        {"cashier: every number is one voucher", [](G& g) { g.moreVouchersThan = 0; },
         {"C0000", "C0001", "C0002", "C0003", "C0004"}, QoLedgerBook2, CCwBill::ColNumber},
        {"cashier: no number is more than one voucher", [](G& g) { g.moreVouchersThan = 1; }, {}, QoLedgerBook2,
         CCwBill::ColNumber},
        {"without a credit line", [&](G& g) { g.withoutRowsOf = {side(-1)}; }, {"011", "02"}},
        {"without a line of the bank", [&](G& g) { g.withoutRowsOf = {bank}; }, {"", "01", "011", "02"}},
        {"without any row", [&](G& g) { g.withoutRowsOf = {LedgerSelection()}; }, {}},
        {"with a debit line, without a line of the bank or a credit line",
         [&](G& g) { g.withRowsOf = {side(1)}; g.withoutRowsOf = {bank, side(-1)}; }, {"011", "02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G g;
        c.set(g);
        // The statement needs the column's name where keptInMemory uses its position. The cases
        // group by these two columns, and another one would have to be named here.
        const QString key = c.key == CCwBill::ColNumber ? QStringLiteral("CER") : QStringLiteral("HDO");
        const LedgerWhere having = BuildLedgerHaving(g, db.GetDriver());
        // A group selection without parts gives an empty condition, and the Having is then left
        // out. Coalesce and rtrim bring the key to the form it has in the copies, so a group
        // without a unit is an empty text on both sides.
        const QString sql = QStringLiteral("Select rtrim(Coalesce(%1,'')) From %2 Group By %1").arg(key, table(c.book))
            + (having.IsEmpty() ? QString() : QStringLiteral(" Having ") + having.sql) + QStringLiteral(" Order By 1");
        EXPECT_EQ(query(sql, having.values), c.expected) << "bound";
        const QString inlined = BuildLedgerHaving(g).Inline();
        EXPECT_EQ(column(QStringLiteral("Select rtrim(Coalesce(%1,'')) From %2 Group By %1").arg(key, table(c.book))
                         + (inlined.isEmpty() ? QString() : QStringLiteral(" Having ") + inlined)
                         + QStringLiteral(" Order By 1")),
                  c.expected)
            << "written in";
        EXPECT_EQ(keptInMemory(g, rows[c.book], c.key), c.expected) << "in memory";
    }
}

// A group is unbalanced by more than its threshold: a thousandth unless a check asks for a
// ten-thousandth. The book keeps amounts in hundredths, so the groups are read over the rows'
// amounts scaled down, which puts the units' balances between and about the two.
TEST_P(LedgerSelectionTest, AnUnbalancedGroupIsOneBeyondItsThreshold)
{
    // Scaled down, the balances are -0.00075 without a unit, 0.00082 for 01, -0.002035 for 0101,
    // 0.00005 for 011 and 0.01 for 02. A thousandth keeps 0101 and 02; a ten-thousandth adds the
    // first two and still leaves 011 out. A case without a value for by uses the threshold the
    // selection has by itself.
    constexpr double kScale = 100000;
    QList<CQords> scaled;
    // r is a copy, so the fixture's rows keep their full amounts and just the list scaled holds
    // the small ones.
    for (CQords r : std::as_const(rows[QoLedgerBook1])) {
        r.GetDouble(CCwBill::ColAmount) /= kScale;
        scaled << r;
    }
    struct Case {
        const char* name;
        std::optional<double> by;
        QStringList expected;
    };
    const Case cases[] = {
        {"a thousandth", std::nullopt, {"0101", "02"}},
        {"a ten-thousandth", 0.0001, {"", "01", "0101", "02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerGroupSelection g;
        g.unbalanced = true;
        if (c.by)
            g.unbalancedBy = *c.by;
        // The scale is written with a decimal point, 100000.0, so that the division is not one of
        // whole numbers, which would cut the small amounts to 0.
        const QString grouped = QStringLiteral("Select rtrim(Coalesce(HDO,'')) From (Select HDO,F,MY/%1 As MY From %2) As S "
                                               "Group By HDO Having ")
                                    .arg(QString::number(kScale, 'f', 1), table(QoLedgerBook1));
        const LedgerWhere having = BuildLedgerHaving(g, db.GetDriver());
        EXPECT_EQ(query(grouped + having.sql + QStringLiteral(" Order By 1"), having.values), c.expected) << "bound";
        EXPECT_EQ(column(grouped + BuildLedgerHaving(g).Inline() + QStringLiteral(" Order By 1")), c.expected) << "written in";
        EXPECT_EQ(keptInMemory(g, scaled, CCwBill::ColUnit), c.expected) << "in memory";
    }
}

// The lines of one voucher count as one voucher, its unit NULL as an empty one.
TEST_P(LedgerSelectionTest, TheLinesOfOneVoucherCountOnce)
{
    // Unit 01 now has four lines in the three vouchers J0001, J0006 and J0008. The next row gives
    // J0005 a second line.
    add(QoLedgerBook1, row("01", "20250315", "J0001", "2001", -1, 100));
    add(QoLedgerBook1, row("", "20250520", "J0005", "1001", 1, 75));
    // The account picks the new line, so J0005 has one line with an empty unit and one with NULL.
    // They count as one voucher, and the group is not kept for having more than 1.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update %1 Set HDO=NULL Where CER='J0005' And KNO='1001'").arg(table(QoLedgerBook1))));
    // With the bound at 3 nothing is kept; if lines were counted, unit 01 with its four would be.
    // At 2 the units 01 and 0101 stay, with three vouchers each.
    for (const auto& [above, expected] : {std::pair<int, QStringList>{2, {"01", "0101"}}, {3, {}}, {1, {"01", "0101"}}}) {
        SCOPED_TRACE(above);
        LedgerGroupSelection g;
        g.moreVouchersThan = above;
        const QString having = BuildLedgerHaving(g, db.GetDriver()).sql;
        // Grouping by the Coalesce puts the NULL unit and the empty one into one group, as the
        // empty key does in memory. Grouped by the bare column they would be two.
        EXPECT_EQ(column(QStringLiteral("Select rtrim(Coalesce(HDO,'')) From %1 Group By Coalesce(HDO,'') Having %2 Order By 1")
                             .arg(table(QoLedgerBook1), having)),
                  expected);
        QMap<QString, QList<CQords>> groups;
        for (const CQords& r : std::as_const(rows[QoLedgerBook1]))
            groups[r.GetStr(CCwBill::ColUnit).trimmed()] << r;
        QStringList kept;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it)
            if (Matches(g, it.value()))
                kept << it.key();
        EXPECT_EQ(kept, expected) << "in memory";
    }
}

TEST(LedgerSelectionTexts, ValuesAreBoundAndWrittenInEscaped)
{
    LedgerSelection s;
    // A quote inside a value is the character that ends a literal. Bound, the value keeps it as it
    // is, with a percent sign added for the beginning: 10'1%. Written in, the quote is doubled:
    // '10''1%'.
    s.include[LedgerSelection::KeyAccount] = "10'1";
    s.summary = "a'b";
    const LedgerWhere w = BuildLedgerWhere(s);
    // The SQL text must hold placeholders and not the values, so the account does not appear in it
    // behind a quote. The two parts give two values, the account first.
    EXPECT_FALSE(w.sql.contains(u'\'' + QStringLiteral("10"))) << w.sql.toStdString();
    ASSERT_EQ(w.values.size(), 2);
    EXPECT_EQ(w.values.at(0), QStringLiteral("10'1%"));
    EXPECT_TRUE(w.Inline().contains(QStringLiteral("'10''1%'"))) << w.Inline().toStdString();
    // A selection without parts builds no condition at all, on which where() relies when it leaves
    // out the word Where.
    EXPECT_TRUE(BuildLedgerWhere(LedgerSelection()).IsEmpty());
}

// Gives the TEST_P cases of LedgerSelectionTest their engines, which GetParam reads.
// LedgerSelectionTexts is a plain TEST, asks no database and runs without it.
QOLT_ENGINE_SUITE(LedgerSelectionTest);
