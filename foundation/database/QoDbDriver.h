#pragma once

#include "foundation/database/Qodbs.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <optional>

class QSqlQuery;

// One row of a result as CQodbs::ForEachRow shows it, valid until the next row.
class CQoRowView {
public:
    virtual ~CQoRowView() = default;
    // The value as UTF-8 text: a text as stored, null empty; a number in the engine's words
    // (read numbers by Number, which every engine gives alike).
    virtual QByteArrayView Text(int column) const = 0;
    // The value as a number: 0 for null and for a text that is none.
    virtual double Number(int column) const = 0;
    // The columns of the result.
    virtual int Columns() const = 0;
};

// Everything an engine does its own way, answered in one class per engine: how a connection
// is opened and told lost, how a failed transaction shows, where the catalogue lives, the
// type a declared column gets, and how data files are created, copied, renamed and dropped.
// The connection asks its driver and never which engine it runs on; a new engine is a new
// driver. The drivers hold no state of a connection: one of each serves every connection.
//
// The texts of SQL statements are the dialect translation's business (SqlDialect.h), not the
// driver's: a driver writes its own statements in its engine's SQL.
class CQoDbDriver {
public:
    virtual ~CQoDbDriver() = default;

    // The driver of an engine's connections; null for an engine of which this program opens
    // no connection (the sources that importers read have their dialect, not yet a driver).
    static const CQoDbDriver* ForEngine(QoSqlEngine engine);

    virtual QoSqlEngine Engine() const = 0;

    // ---- Connecting ----
    // Opens the connection on info.catalog, held by it alone when singleUser is set. A failure
    // leaves its cause in the connection's last error.
    virtual bool Connect(CQodbs& db, const CQoConnInfo& info, bool singleUser) const = 0;
    // A connection that the engine lost stays open for the connection, so that the next
    // statement can connect again.
    virtual bool ReconnectsWhenLost() const = 0;
    // Gives the open data file, held single-user, back to everybody.
    virtual bool EndSingleUser(CQodbs& db) const = 0;
    // Undoes what holding the data file single-user changed beyond the connection, before the
    // connection closes.
    virtual void ReleaseBeforeClose(CQodbs& db) const {}
    // Drops whatever the driver keeps for the connection, every time it closes.
    virtual void ForgetConnection(CQodbs& db) const {}

    // Readies a translated statement just before it runs: a source read through another
    // engine fetches what the statement reads or refuses what it may not run; error receives
    // why, and the statement does not run then.
    virtual bool PrepareStatement(CQodbs& db, QString& statement, QSqlError* error) const { return true; }

    // The statement after which the session refuses every change; empty where the engine
    // cannot say so.
    virtual QString ReadOnlySessionSql() const { return QString(); }
    // A running count of the rows the connection's statements have changed, for an engine whose
    // own count of the last statement stays from an earlier one when a statement changes no
    // rows; -1 when the engine's count of the statement is to be trusted.
    virtual qint64 TotalRowsChanged(const QSqlDatabase& handle) const { return -1; }

    // ---- Statements and transactions ----
    // The statement failed because the connection to the engine was lost.
    virtual bool ConnectionLost(const QSqlDatabase& handle, const QSqlError& error) const = 0;
    // The connection is known to be gone before a statement is tried; why receives the
    // engine's words for it.
    virtual bool ConnectionGone(const QSqlDatabase& handle, QSqlError* why) const = 0;
    // The open transaction failed and takes no more statements until it ends.
    virtual bool TransactionFailed(const QSqlDatabase& handle) const = 0;
    // The engine holds a transaction open on the connection, whatever the connection counts.
    virtual bool TransactionOpen(const QSqlDatabase& handle) const = 0;
    // Begins a transaction of the engine; error receives why it could not. Given clock, it
    // receives the text of ServerTimeSql at the transaction's start where the engine reads it
    // in the same round trip, and stays empty elsewhere; the read is a statement of the
    // transaction, so nothing that must come first (its isolation level) can follow.
    virtual bool BeginTransaction(QSqlDatabase& handle, QSqlError* error, QString* clock) const;
    // A whole-file transaction is a copy of the data file kept aside until the end (rather
    // than an ordinary transaction of the connection held single-user).
    virtual bool FileTransactionsByCopy() const { return false; }
    // Copies the open data file to file (restore: copies file over the open data file).
    virtual bool CopyDataFile(const QSqlDatabase& handle, const QString& file, bool restore) const { return false; }

    // ---- Catalogue ----
    // The user tables of the data file by name: one column, in order.
    virtual QString TableListSql() const = 0;
    // Every table and view (withColumns: every column of every table and view), as the table
    // name (and the column name).
    virtual QString CatalogueSql(bool withColumns) const = 0;
    // The catalogue read through the client library's own calls rather than a statement: one
    // entry per table (withColumns: per column, as table and column); nothing where the driver
    // answers by the statements below.
    virtual std::optional<QList<QStringList>> ReadCatalogue(CQodbs& db, bool withColumns) const
    {
        return std::nullopt;
    }
    // The same for the stored columns of one table: each column's name and the engine's type
    // in the words StoredColumnType gives.
    virtual std::optional<bool> ReadColumns(CQodbs& db, const QString& table, QStringList& names,
                                            QStringList& types) const
    {
        return std::nullopt;
    }
    // The stored columns of the table bound as the one value, in column order: the column name
    // first, then what StoredColumnType reads.
    virtual QString ColumnListSql() const = 0;
    // The engine's full type of the column on the current row of ColumnListSql.
    virtual QString StoredColumnType(const QSqlQuery& row) const = 0;
    // The indexes that cover a column, the table and the column bound: the index name and the
    // statement that creates it again.
    virtual QString IndexListSql() const = 0;

    // ---- Declarations and column changes ----
    // The engine's type of a declared column.
    virtual QString ColumnType(const CQoDbCol& column) const = 0;
    // Statements that add a column of that type (in the dialect's neutral form), drop one, and
    // turn a column into one of another type keeping its values. Both our engines take the
    // standard forms written here; an engine that writes them otherwise answers for itself.
    virtual QStringList AddColumnSql(const QString& table, const QString& column, const QString& type) const;
    virtual QStringList DropColumnSql(const QString& table, const QString& column) const;
    virtual QStringList ChangeColumnSql(const QString& table, const QString& column, const QString& type) const;

    // ---- Values and reading ----
    // A date-time as the engine stores it.
    virtual QVariant DateTimeValue(const CQov& value) const;
    // Reads the rows of a select into records of the prototype's class by the engine's own
    // means; nothing when the engine leaves it to the common reader of the connection. Given
    // values, its "?" placeholders take them and an engine that keeps statements readies it on
    // the connection for the next read of the same text (see CQodbs::QueryKept); without, the
    // statement is sent as it is. One conversion of the values serves both.
    virtual std::optional<int> ReadRecords(CQodbs& db, const QString& sql, CQords* single, QList<CQords>* array,
                                           CQords& prototype, CQoDbColArray* columns,
                                           const QVariantList* values = nullptr) const
    {
        return std::nullopt;
    }
    // Reads every row of a translated select as texts into arrays[0..n-1] by the engine's own
    // means, each value the text the Qt driver's value converts to (a column past the result's
    // gives an empty text); the rows read, -1 when the statement fails (reported on the
    // connection, the arrays left empty), or nothing when the engine leaves it to the common path.
    virtual std::optional<int> ReadTexts(CQodbs& db, const QString& translated, QStringList* arrays, int n) const
    {
        return std::nullopt;
    }
    // Steps through the rows of a translated select by the engine's own means (see
    // CQodbs::ForEachRow), its "?" placeholders taking the values; with kept, an engine that
    // keeps statements readies it on the connection for the next read of the same text (see
    // CQodbs::ForEachKeptRow). The rows, -1 when the statement fails (reported on the
    // connection), or nothing when the engine leaves it to the common path.
    virtual std::optional<int> StepRows(CQodbs& db, const QString& translated, const QVariantList& values, bool kept,
                                        const std::function<void(const CQoRowView&)>& visit) const
    {
        return std::nullopt;
    }
    // See CQodbs::ReadsRowsInProcess.
    virtual bool ReadsRowsInProcess() const { return false; }
    // Runs a translated statement with "?" placeholders once per row by the engine's own
    // means (see CQodbs::RunCommandRows); nothing when the engine leaves it to the common path.
    virtual std::optional<int> RunRows(CQodbs& db, const QString& translated, int rowCount,
                                       const std::function<void(int, QVariantList&)>& fill) const
    {
        return std::nullopt;
    }
    // Runs a translated statement with "?" placeholders once with the values and gives the
    // first row it returns as texts in row (empty without one); the rows returned, -1 when the
    // statement fails (reported on the connection), or nothing when the engine leaves it to the
    // common path.
    virtual std::optional<int> RunReturning(CQodbs& db, const QString& translated, const QVariantList& values,
                                            QStringList& row, bool kept) const
    {
        return std::nullopt;
    }
    // Readies a translated statement with "?" placeholders on the connection for RunReturning
    // with kept (see CQodbs::KeepCommand); nothing where the engine keeps no statements.
    virtual std::optional<bool> KeepStatement(CQodbs& db, const QString& translated, const QVariantList& values) const
    {
        return std::nullopt;
    }
    // Sends the lock statement (one "?" for key), a savepoint of the name level, the statement
    // with its values and then the commit (with commit) or the savepoint's release together, as
    // CQodbs::RunUnderLock describes: 1 when all ran, the statement's first row in row; 0 when
    // the statement failed and was undone to the savepoint, the lock still held; -1 when the
    // lock or the end failed or the connection was lost (reported on the connection); nothing
    // when the engine cannot send them together, for the connection to run them one by one.
    virtual std::optional<int> RunUnderLock(CQodbs& db, const QString& lockTranslated, const QString& key,
                                            const QString& translated, const QVariantList& values,
                                            const QString& level, bool commit, QStringList& row) const
    {
        return std::nullopt;
    }
    // Writes rows of values for the columns into the table by the engine's bulk path, as one
    // statement; the rows written, or nothing when the engine has no such path. A failure is
    // reported on the connection and gives 0 with no row written.
    virtual std::optional<int> CopyRowsIn(CQodbs& db, const QString& table, const QStringList& columns, int rowCount,
                                          const std::function<void(int, QVariantList&)>& fill) const
    {
        return std::nullopt;
    }
    // The most values one statement may bind; the smallest limit SQLite has ever had where an
    // engine does not say.
    virtual int BoundValueLimit(CQodbs& db) const { return 999; }
    // The rows of that many columns one multi-row insert takes: as many as the engine binds
    // values for, but no more than a few thousand values. A server takes a statement of tens
    // of thousands of values far slower than several smaller ones (a unit-year's cash-flow
    // records: three times slower at 8,192 values than at 1,000 or 3,000).
    int RowsPerInsert(CQodbs& db, int columns) const
    {
        constexpr int kMostValues = 3000;
        return std::max(1, std::min(BoundValueLimit(db), kMostValues) / std::max(1, columns));
    }
    // The engine's clock as one text "yyyymmddhh:mm:ss", standing at the transaction's start
    // all through a transaction; empty when the engine keeps no clock apart from the computer's.
    virtual QString ServerTimeSql() const { return QString(); }
    // The same clock as an expression that a statement of the transaction reads among its
    // columns (see CQodbs::KeepServerTime); empty where ServerTimeSql is.
    virtual QString ServerTimeExpression() const { return QString(); }
    // A statement with one "?" (a text key) that waits until no other transaction holds the
    // key and then holds it until this transaction ends; empty where a writing transaction
    // holds the whole data file anyway.
    virtual QString TransactionLockSql() const { return QString(); }

    // ---- Data files ----
    // Creates the data file (a file, or a database of the server) and opens it.
    virtual bool CreateDatabase(CQodbs& db, const QString& name, const CQoConnInfo& info) const = 0;
    virtual bool DatabaseExists(CQodbs& db, const QString& name) const = 0;
    virtual bool IsLocalServer(const CQoConnInfo& info) const = 0;
    // The file of the data file; the database name where there is no file; "" when none.
    virtual QString DatabaseFile(CQodbs& db, const QString& database) const = 0;
    // Sends every other connection away from the database.
    virtual bool ForceSingleUser(CQodbs& db, const QString& database) const = 0;
    // The connection is closed already. Other users are sent away first: for the program's own
    // temporary and replaced data files only.
    virtual bool DropDatabase(CQodbs& db, const QString& name, const CQoConnInfo& info) const = 0;
    // Deletes a data file at the operator's request (a file goes to the trash), refusing
    // while anybody uses it: nobody's work is ended for it. The connection is closed already.
    virtual bool DeleteDataFile(CQodbs& db, const QString& name, const CQoConnInfo& info) const = 0;
    // A data file without a password of its own takes none.
    virtual bool ChangePassword(CQodbs& db, const QString& role, const QString& newPassword) const { return true; }
    // target is free to take a copy of source (the local-server check is made already).
    virtual bool CheckCopyTarget(CQodbs& db, const QString& source, const QString& target,
                                 QString* sourceFile) const = 0;
    // Refuses while anybody else is connected to the database (where the engine knows of
    // connections): a rename never sends users away.
    virtual bool RenameDatabase(CQodbs& db, const QString& oldName, const QString& newName) const = 0;
    // Renames the data files (the targets are checked already) all in one step, refusing while
    // anybody else is connected to one of them; nothing when the engine has no such step and
    // the names change one by one.
    virtual std::optional<bool> RenameDatabases(CQodbs& db, const QStringList& oldNames,
                                                const QStringList& newNames) const
    {
        return std::nullopt;
    }
    // The connections of others to these databases; 0 where data files are files, -1 when
    // they cannot be counted.
    virtual int CountOtherSessions(CQodbs& db, const QStringList& databases) const { return 0; }
    // The data files of a set (prefix and code, and a year with yearSuffix) and their names
    // under the new code.
    virtual bool ListDatabaseSet(CQodbs& db, const QString& oldCode, const QString& newCode, const QString& prefix,
                                 bool yearSuffix, QStringList& oldNames, QStringList& newNames) const = 0;
    // Copies the open data file source to target, or to a name made of source, stamp and
    // tail when target is empty; target receives the name used.
    virtual bool CopyDatabase(CQodbs& db, const QString& source, const QString& stamp, const QString& tail,
                              QString& target) const = 0;
    // The databases of the server that take connections; none where data files are files.
    virtual int ListDatabases(CQodbs& db, QStringList& out) const { return 0; }
    // The name of a data file made beside live for a replacement, tagged with tag.
    virtual QString SideDatabaseName(const QString& live, const QString& tag) const = 0;
    // Removes the data file made beside (a leftover of an attempt that did not end); true when
    // none is left.
    virtual bool RemoveSideDatabase(CQodbs& db, const QString& side, const CQoConnInfo& info) const = 0;
    // Puts the closed data file side in the place of live in one step, refusing while live is
    // used by anybody else; the connection is closed afterwards and live as it was on failure.
    virtual bool ReplaceDatabase(CQodbs& db, const QString& live, const QString& side,
                                 const CQoConnInfo& info) const = 0;

protected:
    // What the drivers reach inside the connection they serve.
    using KeptError = CQodbs::KeptError;
    static QSqlDatabase& Handle(CQodbs& db) { return db.m_db; }
    static const QString& ConnectionName(const CQodbs& db) { return db.m_connectionName; }
    static bool CheckThread(CQodbs& db) { return db.CheckThread(); }
    static void Disconnect(CQodbs& db) { db.closeConnection(); }
    static void RememberInfo(CQodbs& db, const CQoConnInfo& info) { db.m_info = info; }
    static KeptError KeepError(const CQodbs& db) { return db.keepError(); }
    static void RestoreError(CQodbs& db, const KeptError& kept) { db.restoreError(kept); }
    static void ShowLastError(CQodbs& db) { db.showLastError(); }
    static void ReportStatementError(CQodbs& db, const QString& statement, const QSqlError& error)
    {
        db.reportStatementError(statement, error, false);
    }
    static void ReportCommandError(CQodbs& db, const QSqlError& error, const QString& text)
    {
        db.reportCommandError(error, text);
    }
    static std::any& DriverState(CQodbs& db) { return db.m_driverState; }
    static void ReportMissingField(CQodbs& db, const QString& field, const QString& sql)
    {
        db.reportMissingField(field, sql);
    }
};

// An engine's UTF-8 text as a record's text holds it, as the common reader converts it:
// without the blanks at its end, and empty rather than null.
inline QString RecordTextFromUtf8(const char* utf8, qsizetype bytes)
{
    QString decoded = QString::fromUtf8(utf8, bytes);
    qsizetype size = decoded.size();
    while (size > 0 && decoded.at(size - 1).isSpace())
        --size;
    if (size == 0)
        return QStringLiteral("");
    decoded.truncate(size);
    return decoded;
}
