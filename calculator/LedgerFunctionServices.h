#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// What the formulas' ledger functions need of the ledger: sums and rows of a ledger, asked by
// the parts of the question. The ledger installs the services that read its tables; until it
// does, the stand-in finds no ledger and every question fails.

// The ledgers a formula reads.
enum QoFormulaLedger {
    QoFormulaAccountingBook,
    QoFormulaCashierBook,
    QoFormulaCashFlowBook,
    QoFormulaIndicatorBook4,
    QoFormulaIndicatorBook5,
    QoFormulaDifferenceBook,
};

// Account codes as a formula writes them: the account codes and the lists of the auxiliary
// groups K0 to K14, each ";"-separated prefixes in which "?" stands for any one character.
struct QoLedgerCodes {
    QString account;
    QStringList aux;
};

// Which rows of a ledger a function reads: always the reviewed ones.
struct QoLedgerQuestion {
    int ledger = QoFormulaAccountingBook;
    // The carry-forward flags that count, as digits; a row without a flag always counts. Empty:
    // every flag.
    QString flags;
    // Unit codes, ";"-separated prefixes; empty: every unit.
    QString units;
    // The ledger column of the secondary host and its codes (as the account codes).
    QString hostColumn;
    QString hosts;
    QoLedgerCodes codes;

    // The period, first to last, each a month (yyyymm) or a day (yyyymmdd): the balance up to
    // the end of last, the balance brought forward to first, or the movements within.
    enum Span { UpToLast, BeforeFirst, Within };
    Span span = UpToLast;
    QString first;
    QString last;
    // The side of the movements: 1 debit, -1 credit, 0 either.
    int side = 0;
    // Balances leave out the openings kept against a related unit.
    bool ownOpenings = false;

    // The figure summed or listed.
    enum Measure { Amount, Quantity, Foreign };
    Measure measure = Amount;
};

// One ledger row as the day-weighted functions walk it.
struct QoLedgerAmount {
    int direction = 0;
    double amount = 0.0;
    QString date;
};

class CQoLedgerFunctionServices {
public:
    virtual ~CQoLedgerFunctionServices() = default;
    // The sum of direction × figure over the rows; byKeys: one sum for each unit, account and
    // auxiliary codes that has rows. The number of sums, below 0 on failure.
    virtual int SumAmounts(CQodbs* db, const QoLedgerQuestion& question, bool byKeys, QList<double>& sums);
    // The rows in the order they were entered (openings first). Their number, below 0 on failure.
    virtual int ListAmounts(CQodbs* db, const QoLedgerQuestion& question, QList<QoLedgerAmount>& rows);
    // Adds to value, for each voucher (unit, month, number) with a row on the side sign of the
    // account on that side (debit with sign 1, credit with -1) and a row of the other account,
    // the figure of those rows; the question's codes are not read. Below 0 on failure.
    virtual int SumPairedEntries(CQodbs* db, const QoLedgerQuestion& question, int sign, const QoLedgerCodes& debit,
                                 const QoLedgerCodes& credit, double& value);
};

// The installed services, or the stand-in. Installing null restores the stand-in; the caller
// keeps ownership and uninstalls before it destroys the object.
CQoLedgerFunctionServices* GetLedgerFunctionServices();
void InstallLedgerFunctionServices(CQoLedgerFunctionServices* services);
