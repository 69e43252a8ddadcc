#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class CQodbs;

// What every converter writes the same way into a new data file, whatever package it reads.

// The unit's name into the identity row, trimmed and cut to width characters (a converted
// package's to 40); a source without a name gives the title of its file.
// The name is bound, so an apostrophe in it is just a character.
bool WriteConvertedUnitName(CQodbs* target, const QString& sourceName, const QString& sourceFile, int width = 40);

// The operators of a converted file: the source's user names (or the names on its vouchers)
// numbered "101", "102", ... in the order read; "101" is the administrator.
struct CCwChgOperators {
    QStringList names;
    QStringList codes;

    // The code of a name as it was written, "" for a name the source did not list.
    QString CodeOf(const QString& name) const;
};

// The one rule for the operators of a new data file: the names, trimmed, without blank and
// repeated ones, become "101", "102", ... in order, written through the operator records;
// "101" keeps his row and password and takes the first name, the others start with no password
// yet. The file's other operators go. With no names the administrator keeps his row as it is.
bool WriteConvertedOperators(CQodbs* target, const QStringList& names, CCwChgOperators& operators);

// An operator of the code where the data file has none: written with the name and no password
// yet, to be chosen at his first login. One the file has stays as he is.
bool EnsureConvertedOperator(CQodbs* target, const QString& code, const QString& name);

// The codes an auxiliary class's items get: their own when every code is all digits, else
// their position from 1 padded to the digits of the count (two at least). The source's own
// code then goes into the item's note, so balances and lines still find the item.
QStringList ConvertedItemCodes(const QStringList& sourceCodes);

// Whether an opening balance is worth a row: some quantity, foreign amount or money.
bool IsOpeningWorthWriting(double amount, double quantity, double foreign);

// A source line's debit and credit as this system's direction and amount: a debit line when
// the debit is more than a tenth of a cent, the amount signed so that it is positive on the
// side the line stands on.
void ConvertLineAmount(double debit, double credit, int& direction, double& amount);

// Moves the auxiliary group "from" to the number "to" with its items and every reference to
// it (accounts' auxiliary modes, the books' item columns); a group that had the number "to"
// goes. A name that is not empty renames the moved group. Nothing happens when "from" does
// not exist; moving a group onto itself only renames it.
bool MoveAuxiliaryGroup(CQodbs* target, int from, int to, const QString& name);

// The chart of accounts copied as it is into the cashier's accounts.
bool CopyAccountsToCashier(CQodbs* target);

// Drops every cashier's account that no row of the cashier's book uses, itself or through a
// sub-account: the cashier's chart keeps the accounts its book uses, with their parents.
bool DropUnusedCashierAccounts(CQodbs* target);

// One auxiliary class of the source as group (0 to 14) of the new file: its group row when
// asked (the fixed groups 0 to 3 have theirs), with the group's note and kind, then its items under
// ConvertedItemCodes (or as they are when codesKept), a replaced code kept in the item's note,
// else the item's note (notes is empty or one per code). A class kept in quantities marks its
// group row and each item so, the item with its unit (units is empty or one per code).
bool WriteAuxiliaryClass(CQodbs* target, int group, const QString& name, bool groupRow, const QStringList& codes,
                         const QStringList& names, const QStringList& notes = {}, const QString& groupNote = {},
                         bool codesKept = false, int groupKind = 0, bool quantities = false,
                         const QStringList& units = {});

// The code an item of the source has in the group of the new file: the item that keeps the
// source's code in its note, else the source's code itself.
QString FindConvertedItem(CQodbs* target, int group, const QString& sourceCode);

// The source's voucher classes: letters upper-cased, each once, a class the new file has
// already kept as it is; a class without a name (names may be shorter) is named by its letters.
bool WriteVoucherClasses(CQodbs* target, const QStringList& letters, const QStringList& names);

// One opening balance of the source: the account, the class and item it names (group -1 for
// none) or the items of several groups (this file's codes, by group), the balance (debit
// positive), quantity and foreign amount, and the side the row is booked on.
struct CCwChgOpening {
    QString account;
    int group = -1;
    QString item;
    double amount = 0;
    double quantity = 0;
    double foreign = 0;
    int side = 1;
    QStringList items;
    // Written on the account alone even where the account is kept by auxiliary groups.
    bool withoutItems = false;
};

// Writes the balance as an opening row of the book (1 accounting, 2 cashier) of the year, in
// its business month "period" (January unless the books start later in the year):
// 1 written, 0 passed over (no leaf account of the chart, no class where the account carries
// auxiliary groups, nothing worth a row), -1 when the target fails. reason, when given, says why
// a row was passed over: "notInChart", "notLeaf", "noClass" or "nothing". The account is one of
// the ledger's chart, or of the cashier's own chart when cashierChart is set.
int WriteOpeningBalance(CQodbs* target, int book, int year, const CCwChgOpening& opening, QString* reason = nullptr,
                        int period = 1, bool cashierChart = false);

// The openings of one year and month as WriteOpeningBalance writes each, for many at once: the
// chart, the month's first day and the items the source's codes became are read once, when
// first needed, and the rows are written a batch at a time (CQoRowBatches). The chart and the
// items must not change while it writes; Finish writes the last rows.
class CQoOpeningWriter {
public:
    CQoOpeningWriter(CQodbs* target, int year, int period = 1);
    ~CQoOpeningWriter();
    CQoOpeningWriter(const CQoOpeningWriter&) = delete;
    CQoOpeningWriter& operator=(const CQoOpeningWriter&) = delete;
    // As WriteOpeningBalance; 1 means the row waits in its batch, and -1 may also come from a
    // batch of earlier rows that the target refused.
    int Write(int book, const CCwChgOpening& opening, QString* reason = nullptr, bool cashierChart = false);
    // Writes the rows still waiting; false when the target refuses them.
    bool Finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
