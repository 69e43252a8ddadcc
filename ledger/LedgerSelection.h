#pragma once

#include "ledger/CCwBill.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class CQoDbDriver;
class CQords;

// Which rows of a ledger table a book, a balance table, a register or an analysis reads, said
// by its parts. BuildLedgerWhere writes the condition; Matches answers the same question for
// one row in memory. An empty part selects every row.
struct LedgerSelection {
    // The key columns a code list can name: K0 to K14 by their number, then the account and
    // the unit.
    enum { KeyAccount = 15, KeyUnit = 16, KeyColumns = 17 };
    // Which rows by their ye column.
    // Which rows by their ye column: EnteredMovements are the rows entered as movements (ye
    // "1") alone, without the openings or rows of another kind.
    enum RowKind { AllRows, Movements, Openings, EnteredMovements };

    // The cashier book's reconciliation states a selection can ask for.
    enum Reconcile {
        OwnRows = 0,         // 本账: the own rows, reconciled or not
        OtherSideNotYet = 1, // 对方未达
        OwnNotYet = 2,       // 本账未达: the other side's lines the own book does not hold yet
        Reconciled = 3,      // 双方已达
        OtherSideRows = 4,   // 对方账: the other side's lines, reconciled or not
        // Every row but the lines only the other side holds: the own rows with the openings and
        // the rows without a mark.
        NotOtherSideOnly = 9,
    };

    // The book: the review and flag parts count in the accounting book only, the
    // reconciliation part in the cashier book only.
    int book = QoLedgerBook1;

    // ---- The table in a statement of several tables: joins and correlated sub-selects ----
    // The alias the statement names the table by: the condition reads "B.KNO" for KNO. Empty:
    // the columns stand alone.
    QString alias;
    // A table that keeps a voucher's month, number or unit in a column of another name (a bill
    // keeps its voucher's month in KTT) names that column as its relations declare it; the
    // parts of the month, the number and the unit read it. Empty: TT, CER and HDO.
    QString monthColumn;
    QString numberColumn;
    QString unitColumn;
    // Parts compared with a column of another table of the statement rather than with a value,
    // each column named with that table's alias ("K.TT"); empty: no part. The month, the number
    // and the account compare as they stand; a unit NULL on either side is empty, and with
    // rowsWithoutUnit the rows without a unit count too. In memory the other row's columns of
    // those names stand for them (Matches with the other row).
    struct OtherColumns {
        QString month;         // TT equals it
        QString number;        // CER equals it
        QString unit;          // the unit equals it
        QString unitPrefix;    // the unit begins with it, its trailing blanks aside
        QString account;       // KNO equals it
        QString accountPrefix; // KNO begins with it, its trailing blanks aside, "%" and "_" as they stand
    };
    OtherColumns sameAs;
    // The rows whose account is linked between the two books: at or below a cashier account
    // that names its accounting account (TEL), of the row's unit or of every unit; the cashier
    // book compares its accounts, the accounting book the linked ones. A sub-select reads the
    // cashier chart for each row, naming the row by the alias, which the part needs (without
    // one it selects no row), and a code as a beginning, a "%" or "_" as itself. In memory the
    // other row is a row of the cashier chart that links the row (Matches with the other row).
    bool linkedAccounts = false;
    // The rows whose voucher a row of another table names (a semi-join): a row of table, read
    // by the name R, whose TT is the row's month, whose numberColumn is the row's number and,
    // with byUnit, whose HDO is the row's unit (a NULL as empty). The sub-select names the row
    // by the alias or, without one, by rowName (in an Update the table's own name), and reads
    // the row's month, number and unit in the columns the selection names them by. Names that
    // are none select no row. In memory the other row is a row of that table (Matches with
    // the other row).
    struct VoucherIn {
        QString table;
        QString numberColumn;
        bool byUnit = false;
        QString rowName;
    };
    std::optional<VoucherIn> voucherIn;

    // ---- A stored row's values, and the voucher numbers from one on ----
    // Exactly that day (T), an empty one too; unset: any.
    std::optional<QString> day;
    // Exactly that direction (F), 0 too; unset: any.
    std::optional<int> direction;
    // Amount columns (CCwBill::ColAmount, ColQuantity, ColForeign) within half a hundredth of
    // the value: a stored row told by the amounts it was read with.
    QList<std::pair<int, double>> amountsNear;
    // The rows entered in the book itself rather than made from a bill: source (LY) '0', empty
    // or none.
    bool notFromBills = false;
    // The rows that carry a voucher number (CER).
    bool numbered = false;
    // The voucher numbers from this one on (CER), compared as they stand; empty: any.
    QString numberFrom;

    // The unit with its sub-units (unitExact: the unit alone); empty: every unit. Where rows
    // without a unit are every unit's (a table whose units are not strict), they count too.
    QString unit;
    bool unitExact = false;
    bool rowsWithoutUnit = false;

    // Code lists per key column, ";"-separated. A row is included when each column with a
    // list begins with one of its codes (equals one: accountExact for the account, auxExact for
    // K0 to K14); it is left out
    // when every column of the exclusion lists begins with one of their codes. With wildcards
    // a "?" of a code stands for any one character, as the account texts of formulas write it.
    QString include[KeyColumns];
    QString exclude[KeyColumns];
    bool accountExact = false;
    bool auxExact = false;
    bool wildcards = false;
    // The codes of the include lists and the unit, where a prefix of them is asked, as ranges
    // (from the code up to the code with its last character raised), which an index answers
    // without testing each row again; the same rows as the prefix.
    bool codeRanges = false;
    // The include lists select the parents of their codes too: the rows whose code is a
    // beginning of a listed code (compared as it stands, a "?" only itself). A choice of
    // accounts by pattern lists the accounts above the chosen ones with them.
    bool withParents = false;
    // The include lists select the relatives of their codes instead, the codes themselves not:
    // the rows whose code begins with a listed code or is a beginning of one (an empty code is
    // the beginning of every code). An opening balance kept on a relative of an account's code
    // is one on the wrong level.
    bool relatives = false;
    // Key columns that must carry a code, and key columns that must carry none (empty or null).
    QList<int> keysPresent;
    QList<int> keysEmpty;
    // Key columns that hold an empty code as it was stored: a NULL there is no code at all
    // and leaves the row out. A row in memory reads a NULL as empty, so Matches cannot tell
    // it and takes the row.
    QList<int> keysBlank;

    // The period: a year (yyyy) or a month (yyyymm) compares with TT, a date (yyyymmdd) with
    // T; either bound may be empty. byDates compares a year or a month with the dates too (the
    // days of a calendar year or month rather than the business periods).
    QString from;
    QString to;
    bool byDates = false;
    RowKind rows = AllRows;
    // The balance brought forward to from: the openings of any date and the movements before
    // from (from is then no lower bound).
    bool broughtForward = false;
    // The rows dated before it, openings and movements alike: a date (yyyymmdd) compares with
    // T, a year or a month with TT (with T when byDates); empty: no bound.
    QString before;
    // The rows dated after the day (yyyymmdd), compared with T; empty: no bound.
    QString after;

    // The accounting book: reviewed vouchers only; the carry-forward flag (BZ), -1 any.
    bool reviewedOnly = false;
    // Rows with a reviewer in whichever book it is asked of, the cashier book too, where a
    // row carries one only when its voucher went through the accounting book's review.
    bool reviewedInEveryBook = false;
    // The rows of vouchers not yet reviewed, in whichever book it is asked of (the accounting
    // book and the indicator books review their vouchers, the cashier book does not).
    bool unreviewedOnly = false;
    // The rows that keep a review state, reviewed or not: a row stored without the reviewer
    // (NULL) has none. A row in memory reads such a reviewer as empty, so Matches cannot tell
    // it and keeps every row.
    bool reviewStateKept = false;
    int flag = -1;
    // The carry-forward flags that count, as digits; a row without a flag counts too. Empty:
    // every flag.
    QString flags;
    // The rows whose carry-forward flag is another than this one, in whichever book; -1 any.
    int otherFlag = -1;
    // The rows of exactly this carry-forward flag, in whichever book; -1 any.
    int flagInEveryBook = -1;
    // The cashier book's reconciliation state (Reconcile; another number reads the own rows);
    // -1 any.
    int reconcile = -1;
    // The voucher class of the rows (jc), -1 any.
    int voucherClass = -1;
    // The rows with a month that the year's carry forward leaves as they are rather than
    // dealing them out among the balance groups: all but the ordinary ones (voucher class 0,
    // in the cashier book of the own side; a row without a class or a mark is not ordinary)
    // and, in the cashier book, the related units' opening rows.
    bool keptByCarry = false;
    // The source of the rows (LY), empty any.
    QString source;
    // The beginning of the rows' document number (DH), empty any.
    QString documentPrefix;
    // The rows of exactly that document number (DH), an empty one too; unset: any.
    std::optional<QString> document;

    // Exactly that business month (TT), an empty one too; unset: any.
    std::optional<QString> month;
    // Exactly that voucher number (CER), an empty one too; unset: any.
    std::optional<QString> number;
    // The beginning of the voucher number (CER), compared as it stands; empty any.
    QString numberPrefix;
    // The vouchers of the class with these letters: the letters and four characters of the
    // number, so that a class's letters that begin another class's leave that one out (no
    // letters: the numbers of four characters); unset: any.
    std::optional<QString> numberLetters;
    // The letters tested on each row (a Like) rather than as a range of CER: for a condition
    // that another index than the directory's key is to answer, where a range of CER would
    // draw a plan made for any values to the key, through every voucher of the class.
    bool numberLettersTested = false;
    // The vouchers after (1) or before (-1) the one of this month and number, in the order of
    // the month and then the number; 0 any.
    int beyond = 0;
    QString beyondMonth;
    QString beyondNumber;
    // Exactly that maker (OPR0), reviewer (OPR1) or cashier (OPR2), an empty one too; unset: any.
    std::optional<QString> maker;
    std::optional<QString> reviewer;
    std::optional<QString> cashier;
    // The rows another maker than this one made; empty: any.
    QString otherMaker;
    // The rows of the business months after this one (TT); empty: no bound.
    QString monthAfter;
    // Exactly that reconciliation mark (DZ) in whichever book, an empty one too; unset: any.
    std::optional<QString> reconcileMark;
    // Exactly that line number (RN); unset: any.
    std::optional<int> line;
    // The beginning of the related unit (HB), compared as it stands; empty any.
    QString relatedPrefix;

    // Related units (HB) and opening rows (see CQoBookFilter); unset: no part.
    std::optional<CQoBookFilter> related;

    // The rows any of these selections selects, each by its own parts and book (the alias and
    // the column names are this selection's); one that selects every row makes the part none.
    // Empty: no part.
    std::vector<LedgerSelection> anyOf;
    // The rows each of these selections selects too, each by its own parts and book: a part
    // asked of another book than this selection's, or a part this selection already has
    // (several code patterns of one column). Empty: no part.
    std::vector<LedgerSelection> allOf;
    // The rows none of these selections selects, each by its own parts and book: a row one of
    // them cannot say yes to (a NULL where it asks for a value) is not one of its rows. One
    // that selects every row leaves none. Empty: no part.
    std::vector<LedgerSelection> noneOf;
    // The rows each of these selections says no to, as a Not of its condition: unlike noneOf,
    // a row one of them can say neither yes nor no to (a NULL where it compares a value) is
    // left out too. One that selects every row leaves none. Empty: no part.
    std::vector<LedgerSelection> outsideOf;

    // ---- The indicator book's own columns (CWBOOK4: CCwBill::ColWord and after) ----
    // Exactly that document word (WNZ), an empty one too; unset: any.
    std::optional<QString> word;
    // The beginning of the word (WNZ), compared as it stands; empty: any.
    QString wordPrefix;
    // Exactly that number of the word (WNO); unset: any.
    std::optional<int> wordNumber;
    // A text the summary (MRY) or the title (TP) contains, each character as it stands;
    // empty: any.
    QString summaryOrTitle;
    // Exactly that source document (DM) a distribution names, an empty one too; unset: any.
    std::optional<QString> sourceDocument;
    // The rows that name a source document.
    bool namesSourceDocument = false;
    // The source auxiliary codes (D0 to D14) the rows begin with, compared as they stand
    // (sourceExact: equal to); an empty code: any.
    QString sourceCodes[15];
    bool sourceExact = false;
    // Source auxiliary columns (0 to 14) that must carry a code.
    QList<int> sourcePresent;
    // The document numbers (DH) that begin with no letter: a first character up to "9".
    bool digitDocuments = false;
    // The rows whose document number (DH) sorts before or after this one; empty: no bound.
    QString documentBefore;
    QString documentAfter;

    // ---- Days and code lists of the multi-column cashier book ----
    // The dates (T) that have the pattern's characters where it has no "?", which stands for
    // any one character: "????03??" the days of March of any year; empty: any.
    QString datePattern;
    // The rows whose key column (K0 to K14 by number, KeyAccount or KeyUnit) is exactly one
    // of the codes, whatever accountExact and auxExact say of the include lists; -1 or no
    // codes: no part.
    int oneOfKey = -1;
    QStringList oneOfCodes;
    // The rows whose key columns hold exactly one of these sets of codes, each a code per key
    // column (K0 to K14 by number, KeyAccount, KeyUnit) where an empty code leaves the column
    // free: the rows of many account keys, the sets that name the same columns looked up in one
    // list rather than a condition each. Empty: no part.
    QList<std::array<QString, KeyColumns>> oneOfKeys;

    // The side of the rows (F): 1 debit, -1 credit, 0 either.
    int side = 0;
    // The half of the voucher a line stands in by its account's class (LB, the class digit of
    // the account's attributes, which a statement that reads the lines with their accounts
    // names LB): 0 the financial half (a class below 7), 1 the budget half (7 and above, and a
    // line whose account the statement did not find: LB NULL); -1 either. In memory the row's
    // class (CCwBill::ColClass) is the one its account gave it.
    int half = -1;

    // A text the summary (MRY) contains, ASCII letters without regard to case.
    QString summary;
    // The amount (MY) above lowest and below highest, each with 1e-7 of room.
    std::optional<double> lowest;
    std::optional<double> highest;
    // Amount columns of the row (CCwBill::ColAmount, ColQuantity, ColForeign) that must not be
    // nil: more than a thousandth either way, as the books show amounts.
    QList<int> nonzero;
    // Rows with an amount, a quantity or a foreign amount: their sizes together more than a
    // ten-thousandth.
    bool anyAmount = false;
    // Amount columns that must not be exactly zero, the smallest amount counting.
    QList<int> notExactlyZero;

    // The account with its auxiliary codes of a book row (KNO ";"-separated codes, K0 to K14)
    // as include lists; a KNO with "\" tags is split into its groups first. The unit is not
    // taken: it is the unit part's.
    void IncludeAccountOf(const CQords& pattern);
    // The key column carries exactly the code (K0 to K14 and the account; the unit as the unit
    // part alone); an empty code, none.
    void IncludeExactly(int key, const QString& code);
};

// A condition over a ledger table: the text with a "?" for each value, the values in order.
struct LedgerWhere {
    QString sql;
    QStringList values;

    bool IsEmpty() const { return sql.isEmpty(); }
    // The text with each value written in as an escaped literal, for statements that take no
    // bound values.
    QString Inline() const;
};

// Which groups of ledger rows a grouped statement keeps, said by their sums; BuildLedgerHaving
// writes the condition, Matches answers it for one group's rows in memory. An empty part keeps
// every group.
struct LedgerGroupSelection {
    // The sum of the amounts (MY) above lowest and below highest, each with 1e-7 of room: the
    // amount bounds of a balance weigh the whole balance, not its rows.
    std::optional<double> lowest;
    std::optional<double> highest;
    // The balance (the amounts by their sides) more than unbalancedBy either way: a thousandth,
    // as the books show amounts, unless a check asks for less (a carried year balances within a
    // ten-thousandth).
    bool unbalanced = false;
    double unbalancedBy = .001;
    // The groups whose rows stand in more vouchers than this (a voucher its unit, month and
    // number, each without its trailing blanks, a NULL as empty); -1: no part. A summary used
    // in more than one voucher is a frequent one.
    int moreVouchersThan = -1;
    // The groups with a row of each of these selections: the vouchers with a line of either side.
    std::vector<LedgerSelection> withRowsOf;
    // The groups whose rows of this selection leave a balance (their amounts, quantities or
    // foreign amounts by their sides, more than a ten-millionth either way) or that have a row
    // it does not select: a book of a period lists the accounts with a balance brought into
    // the period or a row in it. Unset: no part.
    std::optional<LedgerSelection> balanceOrOtherRows;
    // The groups without a row of any of these selections: the vouchers of one half alone.
    std::vector<LedgerSelection> withoutRowsOf;
};

// The condition of the selection; empty when it selects every row. With a driver the text is
// in that engine's SQL, ready to prepare, and for the server a list of several codes of one key
// column is one array value ("K0 = Any(?)"); without one it keeps the neutral markers the
// connection translates and writes each code of a list as a value of its own.
LedgerWhere BuildLedgerWhere(const LedgerSelection& selection, const CQoDbDriver* driver = nullptr);

// Whether the ledger row is one the selection selects. The parts compared with another table's
// columns (sameAs, linkedAccounts, voucherIn) need that table's row; without it they are left out.
bool Matches(const LedgerSelection& selection, const CQords& row);
// Whether the ledger row is one the selection selects beside the other table's row, whose
// columns of the names sameAs gives (without their alias) the parts compare with; for
// linkedAccounts the other row is a row of the cashier chart, for voucherIn a row of its table.
bool Matches(const LedgerSelection& selection, const CQords& row, const CQords& other);
// Whether the ledger row is one the selection selects where the row's columns at the positions
// in nulls are stored as NULL, which a row in memory reads as empty. The selections of the
// outsideOf part cannot say yes or no where their parts of the month, the number, the unit, the
// day or the period compare such a NULL with a value, and leave the row out; every other part
// reads the NULL as empty.
bool Matches(const LedgerSelection& selection, const CQords& row, const QList<int>& nulls);

// The From and Where of the sub-select of the selection's voucherIn part: the rows of its
// table that name the selection's row, for a value read off them ("Select R.NCER " + it);
// empty without the part.
QString VoucherInFrom(const LedgerSelection& selection);

// The condition of the groups, for a Having; empty when it keeps every group. The driver as
// for BuildLedgerWhere.
LedgerWhere BuildLedgerHaving(const LedgerGroupSelection& groups, const CQoDbDriver* driver = nullptr);
// A value of a ledger row in a statement's select list: the expression on the rows the
// selection selects, otherwise the other value (empty: NULL, which an aggregate passes over);
// the expression alone when the selection selects every row. The expression's values follow
// the selection's. The driver as for BuildLedgerWhere.
LedgerWhere BuildLedgerCase(const LedgerSelection& rows, const LedgerWhere& expression, const QString& otherwise = QString(),
                            const CQoDbDriver* driver = nullptr);
// A term of a grouped statement's select list: the aggregate (Sum, Max) of that value over each
// group's rows.
LedgerWhere BuildLedgerSum(const LedgerSelection& rows, const LedgerWhere& expression, const QString& otherwise = QString(),
                           const QString& aggregate = QStringLiteral("Sum"), const CQoDbDriver* driver = nullptr);
// Whether the rows of one group make a group the selection keeps.
bool Matches(const LedgerGroupSelection& groups, const QList<CQords>& rows);

// The cashier book keeps the bank's statement lines (reconciliation mark "2", entered against
// the bank statement) beside the unit's own entries; its balances and turnovers count the own
// rows alone. The condition of those rows, as a literal text; empty for every other book.
QString OwnBookRowsWhere(int book);
