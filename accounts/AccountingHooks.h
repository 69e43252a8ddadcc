#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CQodbs;
class CQoQuestion;

// Which rows of a book the set-up's overviews count or sum, said by their parts; the ledger
// reads them through its own selection of rows.
struct QoLedgerRowsAsk {
    // 1 the accounting book, 2 the cashier's, 5 the indicators'.
    int book = 1;
    // The unit with its sub-units; empty: every unit.
    QString unit;
    // The first and the last month (yyyymm) or year (yyyy), either may be empty; broughtForward:
    // the openings of any month and the movements before from.
    QString from;
    QString to;
    bool broughtForward = false;
    bool movementsOnly = false;
    // The rows entered as movements (ye "1") alone, without the openings or rows of another kind.
    bool enteredMovementsOnly = false;
    // The voucher class (jc), -1 any.
    int voucherClass = -1;
    // The rows whose carry-forward flag (BZ) is another than this one, -1 any.
    int otherFlag = -1;
    // The rows of exactly this carry-forward flag (BZ), -1 any.
    int flag = -1;
    // The cashier book: every row but the lines only the bank's side holds, openings included.
    bool notOtherSideOnly = false;
    // Only the rows whose account is linked between the cashier and the accounting book.
    bool linkedAccountsOnly = false;
    // The book's voucher directory rather than its rows (the unit and the months count there),
    // its vouchers not yet reviewed only where unreviewedOnly.
    bool directory = false;
    bool unreviewedOnly = false;
    // The columns the rows are grouped by, written before the tail; empty: no grouping. With
    // unbalancedGroupsOnly only the groups whose amounts by their sides leave more than a
    // thousandth either way: grouped by voucher, the vouchers whose lines do not balance.
    QString groupBy;
    bool unbalancedGroupsOnly = false;
    // With groupBy: only the groups whose rows stand in more vouchers than this (a voucher its
    // unit, month and number, a NULL one empty); 0 every group.
    int vouchersAbove = 0;
};

// What the accounting set-up asks of the ledger, which sits above it and installs its own
// services at start-up. Until it does there are no ledger tables and no voucher directory to
// rebuild.
class CQoLedgerServices {
public:
    virtual ~CQoLedgerServices() = default;
    // Appends the ledger tables the module keeps (1 the accounting books, 2 the cashier's).
    virtual void GetLedgerTables(int moduleId, QList<CQoTable>& out);
    // Builds the voucher directory again from the lines of the accounting book, with or
    // without the unit of each voucher (accounting parameter 24). Inside the caller's
    // transaction; false with the reason in the connection.
    virtual bool RebuildVoucherDirectory(CQodbs* db, int unitFlag);
    // Stores the opening balance of a leaf account of the book (1 or 2) in the unit: amount,
    // quantity and foreign amount in the direction given. Inside the caller's transaction;
    // false with the reason in the connection. Without the ledger there is no book to keep it.
    virtual bool SaveOpeningBalance(CQodbs* db, int book, const QString& unit, const QString& account, int direction,
                                    double amount, double quantity, double foreign);
    // The opening balance of the account (with its sub-accounts) in the unit, debit positive;
    // false on failure. Without the ledger every balance is zero.
    virtual bool GetOpeningBalance(CQodbs* db, int book, const QString& unit, const QString& account, double& amount,
                                   double& quantity, double& foreign);
    // After an account got its own opening balance: the parent's opening rows go, as it is no
    // leaf any more. false with the reason in the connection.
    virtual bool CheckOpeningBalanceAccounts(CQodbs* db, int book, const QString& unit, const QString& account);
    // Hands the opening balance of a payable or receivable unit (type 1002 or 1003; oldCode
    // the subject's earlier code, empty when it is new) to the module that keeps those
    // balances; its answer, 0 refusing. Without the ledger no module keeps them.
    virtual int NotifyOpeningBalanceChange(int type, int direction, const QString& unit, const QString& code,
                                           const QString& oldCode, double amount);
    // The opening balances of the listed accounts of the type in the unit, written into the
    // rows' balance columns (the list's position code as prefix); the number of rows, -1 on
    // failure. Without the ledger the rows stay as they are.
    virtual int QueryAccountBalances(CQodbs* db, int type, const QString& unit, const QString& prefix,
                                     QList<CQords>& accounts);
    // Deletes the opening balances of the account and those below it (empty: every account)
    // in the unit after the operator's consent, raised as the question; 1 deleted, else 0.
    // Plain (internal 0): the rows without a counterpart unit; internal 1: the rows held
    // against the counterpart (every counterpart when its code is empty).
    virtual int DeleteOpeningBalances(CQodbs* db, int book, const QString& unit, const QString& account,
                                      int internal, const QString& counterpart, CQoQuestion* question);

    // ---- Period-end checks of a book (1 the accounting books, 2 the cashier's) ----
    // Each answers 1 when it finds nothing and 0 when it finds something or cannot read the
    // data, with a short status word and the whole finding in the outputs. Until the ledger
    // installs them there is nothing to find: 1 with empty texts.
    // The voucher numbers of the period (yyyymm; the year when numbered by year) without gaps.
    virtual int CheckVoucherContinuity(CQodbs* db, int book, const QString& unit, const QString& period,
                                       QString& status, QString& message);
    // No voucher of the unit without a reviewer up to the month (empty: any month).
    virtual int ReportUnauditedVouchers(CQodbs* db, int book, const QString& unit, const QString& lastPeriod,
                                        const QString& label, QString& status, QString& message);
    // The double-entry book balances in the unit: at the opening of the period (opening) or
    // over its rows up to the period (empty period: every row).
    virtual int CheckBookBalance(CQodbs* db, const QString& unit, const QString& period, const QString& label,
                                 bool opening, QString& status, QString& message);
    // The linked cashier and accounting accounts agree at the start or the end of the period.
    virtual int CompareLinkedBalances(CQodbs* db, const QString& unit, const QString& period, bool periodStart,
                                      QString& status, QString& message);
    // Clears quantities and foreign amounts booked on accounts of the book that do not keep
    // them, after the operator's consent (the question, which declining lets go on); false
    // while the question waits or when a change failed (reason in the connection).
    virtual bool CheckUnusedModeAmounts(CQodbs* db, int book, CQoQuestion* question);
    // The year carry forward of the book: the rows before newYear replaced by what makes up
    // each balance, inside the caller's transaction. false with the reason in the connection.
    // Without the ledger there are no rows to carry.
    virtual bool CarryForwardToNewYear(CQodbs* source, CQodbs* target, int mode, int book, int newYear);
    // The rows of the book the account table nTab keeps (1 the accounting book, 5 the
    // indicators') on the account and those below it (every account for an empty code), in
    // the unit as the table keeps units; -1 on failure. Without the ledger there are none.
    virtual int CountAccountRows(CQodbs* db, int nTab, const QString& unit, const QString& code);
    // "Select columns From <the book> Where <the rows> Group By <groupBy> Having <the groups>
    // tail" (tail: Order By, or a Group By and Having of its own where the ask has none),
    // the result's count columns into out; the number of result rows, -1 on failure. Without
    // the ledger there are no rows.
    virtual int QueryLedgerRows(CQodbs* db, const QoLedgerRowsAsk& rows, const QString& columns, const QString& tail,
                                QStringList* out, int count);
};
CQoLedgerServices& GetLedgerServices();
// Not owned; null puts the default back.
void SetLedgerServices(CQoLedgerServices* services);

// One kind of cashier bill: its kind, its sub-kind (negative: any) and its short caption.
struct CQoBillKind {
    int kind = 0;
    int subKind = -1;
    QString caption;
};

// What the accounting set-up and the ledger ask of the cashier module. Until the cashier is
// installed there are no bills: nothing to resize, no fund request bill, and document numbers
// of bills show as they are stored.
class CQoCashierHooks {
public:
    virtual ~CQoCashierHooks() = default;
    // The caption of a bill kind (0 拨款凭证 … 6 缴款单).
    virtual QString GetBillKindCaption(int kind);
    // One entry per bill kind and sub-kind with its short caption.
    virtual QList<CQoBillKind> GetBillKinds();
    // The numbers of the bills of a kind, and of the fund request bills, to 3 + option digits.
    virtual bool ResizeCashierBillNumbers(CQodbs* db, int kind, int option);
    virtual bool ResizeBillNumbers(CQodbs* db, int option);
    // The number of fund request bills; -1 on failure.
    virtual int CountFundRequestBills(CQodbs* db);
    // Writes the default banks of a new data file.
    virtual bool CreateDefaultBanks(CQodbs* db);
};
CQoCashierHooks& GetCashierHooks();
void SetCashierHooks(CQoCashierHooks* hooks);

// The backup of the open data file before a change that the operator cannot easily take back
// (the accounting parameters). No backup runs until the backup subsystem installs its own:
// without one the change goes ahead. false stops the change, with the reason in the connection.
using QoChangeBackup = std::function<bool(CQodbs* db, const QString& operation)>;
QoChangeBackup SetChangeBackup(QoChangeBackup backup);
bool RunChangeBackup(CQodbs* db, const QString& operation);
