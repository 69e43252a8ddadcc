#pragma once

#include "accounts/CCwPrj.h"
#include "ledger/CCwBill.h"

#include <QList>
#include <QString>

class CQodbs;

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

struct CwBookRequest;
// The key records of a batch opening: one per account (and auxiliary combination) of the
// selection with data in the period, in the wanted page format (-1: each its own).
int EnumerateBookAccounts(const CwBookRequest& request, int format, int columnOption, bool enumerateSub,
                          QList<CCwBill>& out);

// The book condition of the selection (see CwBookRequest::Condition).
QString CwBookCondition(int nBook, int flagFilter, const CCwBill& account, bool withUnreviewed);

// The message of a refusal of PrepareBookAccount, naming the group of an item error.
QString DescribeBookAccountError(CQodbs* db, const CwBookAccount& book);
