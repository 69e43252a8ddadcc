#pragma once

#include "accounts/CQoPrj.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class CQodbs;

// What the national-format readers and the book writer share: the codes of a code table read
// once, the rows written a batch at a time, and the fitting of a row to its columns.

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

// The indexes of empty tables of a data file about to take a book's rows, built once after the
// rows rather than row by row: an index built over the rows written gives the same index and
// costs a fraction of keeping it up for each row. Only SQLite data files inside a transaction
// are served (a server's tables stay as they are, and a rollback gives the indexes back), and
// only tables that hold no rows yet and whose every index was made by a statement of its own.
// A unique index stays in place while the rows go in, so that a row it refuses is refused as
// before; once the rows are in, the table's indexes are made again in the order and by the
// statements that made them, the unique ones too, so that the file's schema reads as it did.
// The indexes are made again when the object goes without Rebuild.
class CQoIndexesAfterRows {
public:
    explicit CQoIndexesAfterRows(CQodbs* db)
        : m_db(db)
    {
    }
    ~CQoIndexesAfterRows();
    CQoIndexesAfterRows(const CQoIndexesAfterRows&) = delete;
    CQoIndexesAfterRows& operator=(const CQoIndexesAfterRows&) = delete;

    // Takes the indexes of the tables (identifier names) out of the way, those of a table that
    // does not qualify staying; false when a statement failed (the connection's last error
    // says why).
    bool SetAside(const QStringList& tables);
    // Makes the indexes set aside again; false when a statement failed.
    bool Rebuild();

private:
    struct Index {
        QString name;
        QString statement;
        bool unique = false;
    };
    CQodbs* m_db;
    QList<std::pair<QString, QList<Index>>> m_tables; // by table, each table's in the order made
};

// A row holds nothing when its amount, quantity and foreign amount are all rounding noise.
bool IsEmptyAmount(double amount, double quantity, double foreign);

// Cuts every text of the row to its column's width: a value from the files never makes a row
// that cannot be written.
void FitToColumns(CQords& row);

// The columns of a record class that have a width, found once: FitToColumns for many rows of
// the class of the row it was made from.
class CQoColumnFit {
public:
    explicit CQoColumnFit(const CQords& prototype);
    void Fit(CQords& row) const;

private:
    QList<std::pair<int, int>> m_widths; // position and width
};

// The row fitted to its columns and inserted into the table; false when it was not written.
bool InsertFitted(CQords& row, CQodbs* db, int nTab);

// The text without any white-space character.
QString WithoutSpaces(const QString& text);
