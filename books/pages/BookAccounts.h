#pragma once

#include "accounts/CCwPrj.h"
#include "ledger/CCwBill.h"

#include "books/pages/CwPage.h"

#include <QList>
#include <QString>

#include <array>

class CQodbs;
class CVrlMonth;

// The reasons PrepareBookAccount refuses a selection.
enum {
    CwBookErrNone = 0,
    CwBookErrAccount = 1,   // "未选择主账户，或主账户不存在！"
    CwBookErrNoColumns = 2, // "主账户没有子目，不能生成多栏式账页！"
};
// The item of group g is missing, or has no sub-items to give the columns: one code per
// group and reason, none equal to another or to the codes above.
int CwItemMissingError(int group);
int CwNoSubItemsError(int group);
// The group an error code names (-1 for the account errors) and whether it is the missing
// item (true) or the missing sub-items.
int CwErrorGroup(int error, bool* missing = nullptr);

// What a book's account selection settles: the selection in, the account, its items and the
// settled format, column group and auxiliary detail out.
struct CwBookAccount {
    CCwBill key;                 // unit, account code (one or ";" list), auxiliary codes
    CCwPrj main;                 // the account, its name the path of names
    QList<CCwPrj> items = QList<CCwPrj>(15);
    int structure = 0;           // 0 not found, 1 without sub-accounts, 2 or 3 with
    int level = 0;               // ancestors of the account
    bool keepAuxLines = false;   // 明细到辅助账
    int format = -1;             // page format (-1 the account's own)
    int columnOption = -1;       // amount-column group
    int error = CwBookErrNone;
};

// Examines and completes the selection; 1 when it is valid, else 0 with the error set.
int PrepareBookAccount(CQodbs* db, int nBook, bool severalAccounts, CwBookAccount& book);

// The combinations of account (and, with listAux, auxiliary codes) that have rows in the
// book, or, with byPeriod, a balance before start or rows from start to end. The number of
// lines, -1 when the query fails.
int QueryAccountsWithData(CQodbs* db, int nBook, bool auxRowsOnly, bool listAux, bool withUnreviewed, int flagFilter,
                          bool byPeriod, const QString& start, const QString& end, const CCwBill& account,
                          QList<CCwBill>& lines);

struct CwBookLayout;
// The key records of a batch opening: one per account (and auxiliary combination) of the
// account pattern in its unit with data in the layout's period (unreviewed vouchers counted or
// not, with the flag filter), in the wanted page format (-1: each its own).
int EnumerateBookAccounts(const CwBookLayout& layout, int nBook, const CCwBill& account, bool withUnreviewed,
                          int flagFilter, int format, int columnOption, bool enumerateSub, QList<CCwBill>& out);

// The book condition of the account in its unit (as CwBookSelection selects it).
QString CwBookCondition(int nBook, int flagFilter, const CCwBill& account, bool withUnreviewed);

// The message of a refusal of PrepareBookAccount, naming the group of an item error.
QString DescribeBookAccountError(CQodbs* db, const CwBookAccount& book);

// ---- The annual archive's page sets ----
// The archive's book kinds, in the order of its three flags: 总账 (first-level accounts and
// accounts with sub-accounts, one line a month), 明细账 (accounts without sub-accounts), 辅助账
// (one page set per account and auxiliary combination).
enum { CwArchiveGeneral = 0, CwArchiveDetail = 1, CwArchiveAuxiliary = 2 };
using CwArchiveKinds = std::array<int, 3>;
// The tag of an archive line (CCwPage::nEntry).
enum { CwEntryBook = -1, CwEntryFiller = 0, CwEntryTitle = 1, CwEntryHeading = 2 };
// The layout bits of column-heading and book lines (CCwPage::nBz).
enum { CwLayoutQuantity = 1, CwLayoutForeign = 2, CwLayoutGeneral = 4, CwLayoutCredit = 8 };

// The unit's first-level accounts of the book that have a balance brought forward to the year
// or rows in it (unreviewed vouchers count), in code order; their number.
int ListArchiveAccounts(CQodbs* db, int nBook, bool auxRowsOnly, const QString& year, const QString& unit,
                        QList<CQords>& accounts);
// The page sets of one first-level account: accounts holds it and every account under it in
// code order, combos the account (and auxiliary) combinations with data. Each entry carries
// its account, auxiliary codes and layout bits; general-ledger entries have CwLayoutGeneral.
CCwPageArray SelectArchiveEntries(const QList<CQoPrj>& accounts, const QList<CCwBill>& combos,
                                  const CwArchiveKinds& kinds);
// Appends one entry's book lines to lines, cut into pages of pageLength lines: the title and
// column-heading lines before its first line and at the top of every page, blank fillers when
// the head does not fit on the current page. previous is the entry printed before (null for
// none). The new size, -1 when a page cannot hold the head and one line.
int AppendArchiveEntry(CCwPageArray& lines, const CCwPage& entry, const CCwPage* previous, const CCwPageArray& book,
                       int pageLength);
// Every printed line of the account's page sets in the year. The number of lines, 0 when the
// account has no data, -1 when a page cannot hold a head and one line.
int BuildArchiveLines(CQodbs* db, int nBook, const CwArchiveKinds& kinds, int pageLength, const CVrlMonth* calendar,
                      const QString& year, const QString& unit, const QString& code, CCwPageArray& lines);
// The pages lines of a book take.
int ArchivePageCount(int lines, int pageLength);
// The archive's books (first-level accounts with data, replacing accounts) with their first
// page (from 0) and page count, numbered on through all books. The number of books, -1 when a
// page is too small for some book's head.
int BuildArchivePageIndex(CQodbs* db, int nBook, const CwArchiveKinds& kinds, int pageLength, const CVrlMonth* calendar,
                          const QString& year, const QString& unit, QList<CQords>& accounts, QList<int>& starts,
                          QList<int>& counts);
