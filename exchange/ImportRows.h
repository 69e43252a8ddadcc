#pragma once

#include "accounts/CQoPrj.h"
#include "ledger/CCwBill.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class CQodbs;
class CQoImportTally;

// What the text importers share: the codes of a code table read once, and the writing of
// voucher lines with their directory rows and voucher classes.

// The rows of one code table by code, with the codes that have rows below them.
class CQoImportedCodes {
public:
    // false when the table cannot be read.
    bool Load(CQodbs* db, int nTab);
    const CQoPrj* Find(const QString& code) const;
    bool IsLeaf(const QString& code) const { return m_rows.contains(code) && !m_parents.contains(code); }
    // The code of the row whose NT is the text; empty when none.
    QString CodeOfNote(const QString& note) const { return m_byNote.value(note); }

private:
    QHash<QString, CQoPrj> m_rows;
    QSet<QString> m_parents;
    QHash<QString, QString> m_byNote;
};

// New rows of code tables (code, name, NT, F 1) that leave a code the table holds already as it
// is: an import never writes a code twice.
class CQoNewCodes {
public:
    explicit CQoNewCodes(CQodbs* db)
        : m_db(db)
    {
    }
    // true when the row was written or its code was there; false when a table cannot be read or
    // the row not written. An empty code writes nothing.
    bool Insert(int nTab, const QString& code, const QString& name, const QString& note = QString());
    // The tables written into.
    const QSet<int>& Touched() const { return m_touched; }

private:
    CQodbs* m_db;
    QHash<int, QSet<QString>> m_codes;
    QSet<int> m_touched;
};

// The operators named in the files, "101" for the first name, "102" for the next and so on:
// "101" keeps the password the new data file was given and takes only the name; the others
// start with no password yet, to be chosen at their first login. false on a failed statement.
bool ImportNamedOperators(CQodbs* db, const QStringList& names);

// Rows of several tables written a batch at a time through the engine's bulk path
// (CQordsSql::CopyRecordsIn: COPY on a server, statements of many rows prepared once on a data
// file), each table's rows in the order they were added. A batch is written whole or not at
// all: a refused one leaves nothing of itself, and the connection's last error says why.
class CQoRowBatches {
public:
    // The rows waiting before a batch is written: enough that the statements do not grow with
    // the rows, few enough that a unit-year's lines are never all held at once.
    static constexpr int kBatchRows = 5000;

    explicit CQoRowBatches(CQodbs* db)
        : m_db(db)
    {
    }
    // The row (of its record class) for the table nTab; writes the batch once it is full.
    // false when that batch was refused.
    bool Add(int nTab, const CQords& row);
    // Writes the rows still waiting; false when they were refused.
    bool Flush();

private:
    CQodbs* m_db;
    int m_waiting = 0;
    QList<std::pair<int, QList<CQords>>> m_tables; // by table, in the order first met
};

// Writes voucher lines of one ledger kind: each line, the directory row of its voucher the
// first time the voucher is met (unless the directory has it), and the voucher class of
// letters no class has (its letters in upper case when classesInUpperCase). Lines and
// directory rows are written a batch at a time (CQoRowBatches). Finish
// writes the last of them; when the tally counted lines left out, it then takes out again
// every voucher written here whose debits and credits differ: a voucher that lost a line on
// the way is no voucher to keep. The tally counts each voucher taken out.
class CQoVoucherWriter {
public:
    CQoVoucherWriter(CQodbs* db, int ledgerKind, CQoImportTally* tally = nullptr, bool classesInUpperCase = false)
        : m_db(db)
        , m_kind(ledgerKind)
        , m_tally(tally)
        , m_upperClasses(classesInUpperCase)
        , m_rows(db)
    {
    }
    // The voucher number of the letters and the sequence (its last four characters), the class
    // made when no class has the letters. false when the class cannot be read or written.
    bool SetNumber(CCwBill& row, const QString& letters, const QString& sequence);
    // The line with RN, ye 1 and jc 0, and its voucher's directory row when none exists.
    bool Insert(CCwBill& row, int line);
    // Writes the lines still waiting and takes out the vouchers that do not balance; false
    // when a statement fails.
    bool Finish();

private:
    CQodbs* m_db;
    int m_kind;
    CQoImportTally* m_tally;
    bool m_upperClasses;
    QSet<QString> m_classes;
    QSet<QString> m_vouchers;
    bool m_vouchersRead = false;
    CQoRowBatches m_rows;
    QHash<QString, double> m_balance; // month and number of each voucher written: its debits less credits
    QSet<QString> m_newHeaders;       // the vouchers whose directory row was written here
};

// A row holds nothing when its amount, quantity and foreign amount are all rounding noise.
bool IsEmptyAmount(double amount, double quantity, double foreign);

// Cuts every text of the row to its column's width: a value from the files never makes a row
// that cannot be written.
void FitToColumns(CQords& row);

// The row fitted to its columns and inserted into the table; false when it was not written.
bool InsertFitted(CQords& row, CQodbs* db, int nTab);

// The text without any white-space character.
QString WithoutSpaces(const QString& text);
