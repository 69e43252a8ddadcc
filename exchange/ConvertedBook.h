#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The width of the identity row's unit name.
constexpr int kQoUnitNameWidth = 100;

// One unit-year of books as a reader of another system's files or database found them, before
// anything is written: the readers of other packages and of the national interface formats
// fill it, CheckConvertedBook refuses what no data file may hold, and WriteConvertedBook
// (ConvertedBookWriter.h) writes the rest into a new data file. Codes are the source's own;
// the writer maps item codes that do not fit this system's rules.

// An account of the chart; the chart lists every level, parents before or after their children.
struct CQoBookAccount {
    QString code;
    QString name;
    int direction = 1;   // 1 debit, -1 credit
    QString quantityUnit; // NU
    bool quantities = false; // kept in quantities as well as money
    QList<int> groups;   // the auxiliary groups (0 to 14) the account is kept by
    QString note;        // NT: what the source's format keeps there (the national XML its groups' order)
    int accountClass = 0; // the class the source names (FindAccountClassByName), 0 for none
    QString currency;     // WB: the foreign currency the account is kept in, none for the base one
    // The data file holds the account already: it stays as it is, and the source's account of
    // that code is not read.
    bool kept = false;
    // 2 for an account of the cashier's own chart, which a source that keeps its cashier's
    // accounts apart from its ledger gives: the cashier's openings and rows stand on those, and
    // the ledger's chart is not copied to the cashier.
    int book = 1;
    // TEL: the ledger account a cashier's account stands for, as the source writes it.
    QString linkedAccount;
    // Kept in foreign amounts (attribute 7) as the source marks it apart from its currency: 1
    // kept so whether it names a currency or not, 0 not (a currency it names is only noted), -1
    // kept so where it names a currency.
    int foreignAmounts = -1;
    // A cashier's account that copies the ledger's of its code takes the class the ledger's
    // account was written with (the class the writer found for it too).
    bool ledgerClass = false;
};

// The items of one auxiliary group (0 to 14). The fixed groups 0 to 3 have their rows in every
// new data file; a name given to one of them renames it.
struct CQoBookItemClass {
    int group = 0;
    QString name;
    QStringList codes;
    QStringList names; // one per code
    QStringList notes; // none, or one per code: the item's description
    QStringList units; // none, or one per code: the item's unit of quantity (the class is then kept in quantities)
    QString note;      // the group's description
    int kind = 0;      // the group's kind (its first attribute) where the source gives one
    // Items whose codes differ in length get codes of one length once the whole book is
    // written, every line and opening following its item.
    bool codesOfOneLength = false;
    // The source keeps every item on its first level: none is the parent of another, whatever
    // its code begins with.
    bool flat = false;
    // An item of its own for the rows that name no item of the class though their account is
    // kept by it: written once the classes' items are, under the next code the data file
    // proposes after them, and named by lines and openings as catchAllItem (a code none of
    // the source's items has). None where catchAllItem is empty.
    QString catchAllItem;
    QString catchAllName;
};

// A business month whose bounds the source sets apart from the calendar's.
struct CQoBookPeriod {
    QString year;
    int period = 0; // 1 to 12
    QString first;  // the first and last days, "yyyymmdd"
    QString last;
};

// A foreign currency of the source; the base currency is none.
struct CQoBookCurrency {
    QString code;
    QString name;
    QString unit; // its unit of value, "元" when the source gives none
};

// An opening balance of month 1 on a leaf account, in one item of one group, in an item of
// each of several groups (items, by group as on a line) or in none.
struct CQoBookOpening {
    int book = 1; // 1 accounting, 2 cashier
    QString account;
    int group = -1;
    QString item;
    double amount = 0; // debit positive
    double quantity = 0;
    double foreign = 0;
    int side = 1; // the side the row is booked on: 1 debit, -1 credit (its amount then shown credit positive)
    QStringList items;
    // The balance stays on the account alone though the account is kept by items: the source
    // names items the book cannot find, and its total is still the account's.
    bool withoutItems = false;
};

// A line of a voucher; items holds an item code by group (K0 to K14), "" for none.
struct CQoBookLine {
    QString account;
    QString summary;
    double debit = 0;
    double credit = 0;
    double quantity = 0;
    double foreign = 0;
    QStringList items;
    QString document; // the bill's number
    QString mainSummary; // MRYCK: the line's main summary where the source gives one of its own
    // The line number (RN) the source gives, -1 for its place in the voucher; in the cashier
    // book, where rows are numbered through the whole book, -1 for its place in the book.
    int number = -1;
    int attachments = -1; // the line's own number of attachments, -1 for the voucher's
    // Why the reader could not take the line (an amount or a day it cannot read), none for a line
    // it read: the check refuses the line's voucher whole for it.
    QString unreadable;
};

// A line of the source the reader could not take (why: its amounts or its day cannot be read),
// on the account it names: its voucher keeps it, so that the check refuses the voucher whole
// rather than the rest of it being written as if whole.
CQoBookLine UnreadableBookLine(const QString& account, const QString& why);

struct CQoConvertedBook;

// The lines whose day cannot be read, for a reader that tells a voucher by the month each of its
// lines' days gives, its class and number: such a line names no month, so it stays, unreadable
// (why its day's fault), in the voucher of its class and number that the line read before it
// went into, or else the one the line read after it goes into, as a voucher's lines follow each
// other in the file. One next to neither is only counted by the reader.
class CQoDaylessLines {
public:
    explicit CQoDaylessLines(CQoConvertedBook& book) : m_book(book) {}
    // A line whose day cannot be read, of the voucher of the class and number given.
    void Add(const QString& letters, qint64 number, const CQoBookLine& line);
    // The voucher at place in the book that the line read goes into: it takes the lines of its
    // class and number held before the line, the others are let go.
    void Placed(qsizetype place);

private:
    struct Held {
        QString letters;
        qint64 number = 0;
        CQoBookLine line;
    };
    CQoConvertedBook& m_book;
    qsizetype m_last = -1;
    QList<Held> m_held;
};

// A voucher of the accounting book, or a row group of the cashier book (whose lines need not
// balance: a cashier book records one side).
struct CQoBookVoucher {
    int book = 1;
    QString date; // the day as the source wrote it, "yyyymmdd" or with separators
    int period = 0; // the business month, 1 to 12
    QString letters; // the voucher class
    qint64 number = 0; // 1 to 9999
    QString maker;    // operators by name; a name the book does not list leaves the column empty
    QString reviewer;
    QString cashier;
    // A source that keeps no cashier's signature has the administrator's; one that keeps it leaves
    // an unsigned voucher unsigned.
    bool cashierKept = false;
    // A row group of the cashier journal quotes the voucher number as the source wrote it (none
    // where quoted is empty) instead of its letters and number.
    bool quotedKept = false;
    QString quoted;
    // A row of the cashier journal the source keeps bare: no operator in its columns and the
    // reconcile mark of a new row.
    bool bareRow = false;
    int attachments = 0;
    // The directory row's summary where the source gives one of its own, for the forms that
    // write their own directory rows (linesUnderMainLines, linesAsRead); empty for the first
    // summary a line gives.
    QString summary;
    QList<CQoBookLine> lines;
    // Every operator its lines name, for a source whose operators are those its vouchers name.
    QStringList named;
};

struct CQoConvertedBook {
    QString unitName;
    // The characters of the unit's name the identity row keeps: a converted package's 40, a
    // national format's the row's whole width (kQoUnitNameWidth).
    int unitNameWidth = 40;
    // The source names its unit in a field of its own: the name is written as it is, even where
    // the field is empty, instead of the new file's name staying.
    bool unitNameFromSource = false;
    // The unit's legal representative and its head, where the source names them.
    QString representative;
    QString head;
    QString sourceFile; // names the unit when the source gives no name
    int year = 0;
    QStringList operators; // by name, in the order read: the first is the administrator "101"
    // The source lists no operators of its own but those its vouchers name: a name that only
    // refused vouchers give is no operator.
    bool operatorsFromVouchers = false;
    // The vouchers name the data file's operators by their codes (maker, reviewer and cashier as
    // they are, none where empty), and the data file's operators stay as they are.
    bool operatorCodes = false;
    // The voucher numbers keep the class letters as the source wrote them, case and all; the
    // classes made for them are in upper case, named by the letters as written.
    bool lettersCaseKept = false;
    // A voucher whose number is outside 1 to 9999, or taken in its month and class already, is
    // not refused: once every voucher that keeps its own number has it, each takes the number
    // after the highest of its class in its month, and the check lists old and new.
    bool vouchersRenumbered = false;
    // A maker, reviewer or cashier a written voucher names whom the operators do not list
    // becomes the next operator, in the order the vouchers name them.
    bool operatorsAddedFromVouchers = false;
    // A maker or reviewer a voucher leaves empty, or names whom the operators do not list, is
    // written as the administrator.
    bool unlistedOperatorsAdministrator = false;
    // The operator who reviews and posts the book's vouchers, by code and name: a source that
    // marks a voucher posted without naming who did gives his code as the voucher's reviewer.
    // The writer gives the data file an operator of that code, with this name and no password
    // yet, where it has none once the book's operators are written. None where the code is empty.
    QString postingReviewer;
    QString postingReviewerName;
    // The source's summaries may be longer than the book's column: a longer one is cut to it
    // (the voucher kept) and the writer lists the voucher by its month and number.
    bool summariesCut = false;
    // The accounting vouchers are written as the voucher window stores them: the lines of one
    // account and side that carry items are the detail lines of one main line, lines that hold
    // nothing are left out, and the directory row has the first summary a line gives.
    bool linesUnderMainLines = false;
    // The accounting vouchers are written as their lines were read, each in its place (the
    // place of a line that holds nothing is left empty), under a directory row that has the
    // first summary a line gives and no sums of its own.
    bool linesAsRead = false;
    // The cashier book is a journal: each of its vouchers is one row group that quotes a voucher
    // number (numbers are neither checked nor unique there), its rows are numbered from 1 in
    // the order read, and its maker (the administrator where none) is in every operator column.
    bool cashierJournal = false;
    // The journal's maker (the administrator where none) stands in its maker's column only; the
    // reviewer's and the cashier's columns hold the administrator.
    bool cashierJournalMakerOnly = false;
    // The source keeps balances on parent accounts, and on accounts kept by items beside their
    // items' balances: such openings repeat others and are left out without a word. One on an
    // account the chart lacks is listed as the source's ("年初余额 科目… 金额：科目不存在") when it
    // holds something.
    bool openingsOffLeavesQuiet = false;
    QList<CQoBookAccount> chart;
    // The chart takes the place of the data file's: the accounts the file has go before the
    // book's are written.
    bool chartReplacesFile = false;
    // The source names each account's class: the writer keeps those and guesses none from the
    // accounts' codes and names.
    bool accountClassesKept = false;
    // The source gives no sides: the standard first-level accounts the writer finds by their
    // names take the side of their class as well (the others keep the book's direction).
    bool accountDirectionsFound = false;
    QList<CQoBookPeriod> periods;
    QList<CQoBookCurrency> currencies;
    QList<CQoBookItemClass> itemClasses;
    // The items keep the source's codes even where they are not all digits (each item's note
    // is then its own, not the source's code).
    bool itemCodesKept = false;
    // The item classes take the place of every group the data file has and of the items of
    // theirs: each class's group row is written anew, described by the class's note.
    bool itemClassesReplaceFile = false;
    QStringList classLetters; // voucher classes the source defines, with their names
    QStringList classNames;
    QList<CQoBookOpening> openings;
    // The business month (1 to 12) the openings are booked in: a set that starts its books
    // later in its first year opens them there.
    int openingPeriod = 1;
    QList<CQoBookVoucher> vouchers;
};

// What the check refused: a book it cannot take at all (why in fatal), and one line for each
// account, class, opening or voucher taken out of the book.
struct CQoRefusedVoucher {
    int book = 1;
    int period = 0;
    QString letters;
    qint64 number = 0;
    QString why;
};

struct CQoBookRefusals {
    QString fatal;
    QStringList parts; // the vouchers last
    QList<CQoRefusedVoucher> vouchers; // the vouchers among the parts, for a caller that lists them its own way
};

// Takes out of the book what no data file of this system may hold and lists each:
// - the year: a calendar year 1900 to 9999, and the openings' month 1 to 12, else the whole
//   book is refused;
// - the chart: codes of letters and digits that fit the code column, each once, a name and
//   a direction of 1 or -1, groups 0 to 14 (an account the data file keeps is taken as it is,
//   and the source's account of its code is left out, listed where its name differs);
// - item classes: groups 0 to 14, each once, as many names (and notes, when given) as codes,
//   codes that fit; of an item code given twice the first item stays and each repeat is listed;
// - openings: on a leaf account of the chart, with an item where the account is kept by
//   groups, with amounts that are finite and fit their columns;
// - vouchers: a business month of 1 to 12, a real day of the book's year, a number 1 to 9999
//   not used twice in its month and class (or a new one, see vouchersRenumbered), lines on leaf
//   accounts with amounts that are finite and fit, and (in the accounting book) debits equal to
//   credits;
// - operators: where they come from the vouchers, only those a voucher kept names; where the
//   vouchers add to them, the makers, reviewers and cashiers the list lacks.
// A voucher with any bad line is refused whole: a voucher that lost a line no longer says
// what its source said.
CQoBookRefusals CheckConvertedBook(CQoConvertedBook& book);

class CQoImportTally;

// The refusals in an import's tally: each voucher by its month and number, the other parts as
// they are.
void TallyBookRefusals(const CQoBookRefusals& refused, int year, CQoImportTally& tally);
