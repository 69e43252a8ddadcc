#pragma once

#include "foundation/database/QoConnInfo.h"
#include "foundation/database/SqlDialect.h"
#include "foundation/records/CQoDbCol.h"
#include "foundation/records/CQords.h"
#include "foundation/records/CQov.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <any>
#include <atomic>

class CQoDbDriver;
class CQoRowView;
#include <functional>
#include <optional>

class QSqlRecord;
class QThread;

// One database connection: an SQLite data file (kind 0) or a PostgreSQL database (kind 1).
// Every statement runs through it and is translated for its engine first. It keeps the text
// of its last error and shows nothing by itself: the dialog or command that called the
// failing operation shows GetLastError() once (ShowLastError). Only a connection whose
// show-errors flag was switched on shows errors through the message sink as they are reported
// (outside transactions; inside one they wait for the rollback). What it shows never holds a
// statement: the statement and the engine's whole message stay in the error detail, for
// developers. Batch work and worker threads hold back everything, even what a caller asks to
// show, with a CQoShowErrors scope (QoTransaction.h).
// A connection belongs to the thread that opened it; calls from another thread are refused.
class CQodbs {
public:
    CQodbs();
    explicit CQodbs(int kind);
    virtual ~CQodbs();
    CQodbs(const CQodbs&) = delete;
    CQodbs& operator=(const CQodbs&) = delete;

    // Kind and engine. The kind must be set before opening; it also sets the engine and
    // with it the driver that answers for the engine.
    virtual void SetKind(int kind);
    int GetKind() const { return m_kind; }
    // A local data file: an SQLite file of its own, not a database on a server.
    bool IsLocalDataFile() const { return m_kind == QoDbLocal; }
    QoSqlEngine GetEngine() const { return m_engine; }
    // For a source that is its own engine and never passes for kind 0 or 1.
    void SetEngine(QoSqlEngine engine);
    // What the engine does its own way (QoDbDriver.h); null for an engine of which no
    // connection is opened, which is refused.
    const CQoDbDriver* GetDriver() const { return m_driver; }

    CQoConnInfo GetConnInfo() const { return m_info; }
    bool IsOpen() const;
    // The catalogue of the open database: the file path of an SQLite data file, the database
    // name on the server.
    QString GetDataFileName(bool plain = true) const;
    int GetProviderVariant() const { return m_variant; }
    bool IsSingleUser() const { return m_singleUser; }

    // Opening and closing. name replaces the catalogue of info.
    bool Open(const QString& name, const CQoConnInfo& info, bool singleUser = false);
    bool Close();
    bool Reopen();
    bool OpenSameAs(CQodbs* other);
    // Connections opened from now on refuse every change of the data file, by the engine's
    // own means: for sources that are only read (a template or an import source).
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool IsReadOnly() const { return m_readOnly; }
    bool SetSingleUser(bool on);
    // Creates a new data file (an SQLite file, or a database on the server created from the
    // maintenance database) and opens it with info.
    bool CreateDatabase(const QString& name, const CQoConnInfo& info);

    // ---- Data-file administration (QodbsAdmin.cpp) ----
    // An SQLite data file is a file; a server data file is a database of the server, run
    // from its maintenance database. Names that reach SQL must be plain identifiers.
    bool DatabaseExists(const QString& name);
    bool IsLocalServer();
    // The file of an SQLite data file, the name of a server database; "" when there is none.
    QString GetDatabaseFile(const QString& database);
    bool ForceSingleUser(const QString& database);
    bool DropDatabase(const QString& name, const CQoConnInfo& info);
    // Deletes a data file that nobody uses (see CQoDbDriver::DeleteDataFile); the error text
    // says why not.
    bool DeleteDataFile(const QString& name, const CQoConnInfo& info);
    bool RecreateDatabase(const CQoConnInfo& info);
    bool ChangePassword(const QString& user, const QString& oldPassword, const QString& newPassword);
    bool CheckCopyTarget(const QString& source, const QString& target, QString* sourceFile = nullptr);
    // A rename refuses while anybody else is connected to the data file; a set's data files
    // change their names all together (on the server in one transaction) or keep them all.
    bool RenameDatabase(const QString& oldName, const QString& newName);
    bool RenameDatabaseSet(const QString& oldCode, const QString& newCode, const QString& prefix, bool yearSuffix);
    // The data files of a set (prefix and code, and a year with yearSuffix) with their names
    // under the new code.
    bool ListDatabaseSet(const QString& oldCode, const QString& newCode, const QString& prefix, bool yearSuffix,
                         QStringList& oldNames, QStringList& newNames);
    // The connections of others to these databases; 0 where data files are files, -1 when
    // they cannot be counted.
    int CountOtherSessions(const QStringList& databases);
    // A copy of the open data file under target (or a stamped name next to it); a server
    // database is copied into a new database of the server.
    bool CopyDatabase(const QString& suffix, QString* target = nullptr);
    // The databases of the server that take connections (templates left out), by name; none
    // where data files are files; -1 when the list cannot be read.
    int GetDatabaseNames(QStringList& out);
    // A data file made beside the open one (tag names its use) and then put in its place: the
    // name, removing a leftover of an earlier attempt, and the swap. The swap needs the open
    // data file to itself and happens in one step (a rename of the file; on the server two
    // renames in one transaction); the connection is open on the data file afterwards, the old
    // one when the swap was refused.
    QString SideDatabaseName(const QString& tag) const;
    bool RemoveSideDatabase(const QString& tag);
    bool ReplaceWithSideDatabase(const QString& tag);

    // ---- Schema reading and column management (QodbsSchema.cpp) ----
    // Stored columns of a table as declarations (type, width, decimals); sqlTypes, when given,
    // receives each column's type in the canonical form of CanonicalSqlType. -1 on failure.
    int GetTableColumns(const QString& table, CQoDbColArray& out, QStringList* sqlTypes = nullptr);
    int GetColumnNamesByKind(const QString& table, QStringList& integers, QStringList& numbers, QStringList& texts,
                             QStringList& bytes, QList<int>* textSizes = nullptr);
    // User tables of the data file; -1 on failure.
    int GetTableNames(QStringList& out);
    // "A;B:X;C": bit i is set when item i (a table, or a table and a column) exists.
    int TableOrColumnExists(const QString& list);
    bool GetColumnInfo(const QString& table, const QString& column, int* type, int* size, int* scale);
    int GetColumnIndexNames(const QString& table, const QString& column, QStringList& out);
    int DropColumnIndexes(const QString& table, const QString& column);
    bool AddColumn(const QString& table, const QString& column, int type, int width, int decimals,
                   const QString& defaultText);
    // The column becomes a text column of that width with its values and its indexes, or
    // nothing changes.
    bool ChangeColumnType(const QString& table, const QString& column, int width);
    bool ClearTables(const QString& list);
    bool DropTables(const QString& list);
    // The distinct values of a column for a choice list (what a combo box shows); text is the
    // current text, emptied when no value begins with it. Returns the count.
    int FillColumnValues(QStringList& out, const QString& table, const QString& column, QString& text, int lineIndex);

    // ---- Creating, copying and repairing tables (QodbsTables.cpp) ----
    bool CreateTableFromColumns(const QString& table, const CQoDbColArray& columns);
    bool CreateIndex(const QString& table, const CQoDbIndex& index);
    bool CreateTable(const CQoTableDef& def);
    bool DropColumn(const QString& table, const QString& column);
    bool DropTable(const QString& table);
    bool RenameTable(const QString& oldName, const QString& newName);
    // How a copy reads the source's rows: as the engine chooses, or through the table, where
    // what an index could serve of the condition matches nearly every row (SQLite would
    // otherwise fetch the rows one by one through that index).
    enum class CopyRead { Chosen, Through };
    // Rows of the source's table into the same table here, in one transaction; the count or -1.
    int CopyTable(CQodbs* source, const QString& table, const QString& condition = QString(),
                  CopyRead read = CopyRead::Chosen);
    int CopyAllTables(CQodbs* source);
    // Compares a stored table (or list of tables) with its declaration and, with fix, repairs
    // it. The result bits: 1 table missing, 2 table not declared, 4 column missing, 8 column
    // not declared, 16 type differs; -1 on failure. The report stays in the last error.
    // Undeclared tables are dropped only when named in dropTables.
    int RepairTable(const CQoTable& item, bool fix);
    int RepairTables(const QList<CQoTable>& tables, bool fix, const QStringList& dropTables = QStringList());

    // Errors.
    void SetErrorText(const QString& text);
    void ReportError(const QString& text);
    // The engine's error: the operator's text is the engine's first line (libpq puts the
    // statement on the lines after it); the detail keeps the whole message and the context.
    void ReportSqlError(const QString& context, bool show, const QSqlError& error);
    QString GetLastError() const { return m_lastError; }
    // The last error as a developer needs it: the engine's whole message and the statement,
    // which the last error (what the operator may see) leaves out.
    QString GetErrorDetail() const { return m_errorDetail; }
    // The field a validation failure names, so that the caller can focus it.
    QString GetErrorField() const { return m_errorField; }
    void SetErrorField(const QString& field) { m_errorField = field; }
    bool GetShowErrors() const { return m_showErrors; }
    void SetShowErrors(bool on) { m_showErrors = on; }
    // Shows the last error (or "有错误" when there is no text) through the message sink, once:
    // nothing when it has been shown already or a quiet scope holds showing back. For the
    // dialog or command that reports a failed operation as it stands.
    void ShowLastError();
    void SetCommitMessage(const QString& text) { m_commitMessage = text; }
    // The information text shown after the commit: lines that operations inside the
    // transaction collect for the operator ("\n" between lines); an empty line is ignored.
    QString GetCommitMessage() const { return m_commitMessage; }
    void AppendMessage(const QString& line)
    {
        if (line.isEmpty())
            return;
        if (!m_commitMessage.isEmpty())
            m_commitMessage += u'\n';
        m_commitMessage += line;
    }
    // The compound operation running on the connection ("ChangeHdoState", "ExeComparePrj"),
    // which checks deeper down consult; empty outside one.
    void SetOperationTag(const QString& tag) { m_operationTag = tag; }
    QString GetOperationTag() const { return m_operationTag; }
    int GetRowsAffected() const { return m_rowsAffected; }
    void SetRowsAffected(int rows) { m_rowsAffected = rows; }
    bool IsInTransaction() const { return m_transDepth > 0; }
    // Open transaction levels: 1 for a transaction, one more for each nested level in it.
    int GetTransactionDepth() const { return m_transDepth; }
    // The open transaction's number, given when it began and never given twice in the
    // program; 0 outside a transaction. A value read through the connection may be kept for
    // as long as the number stays.
    quint64 GetTransactionSerial() const { return m_transDepth > 0 ? m_transSerial : 0; }
    // The engine itself holds a transaction open on this connection, whatever the levels say.
    bool IsEngineInTransaction() const;
    bool IsRetrying() const { return m_retryGuard; }

    // Statements. Execute translates the text for the engine. A statement that fails because
    // the server connection was lost is run once more on a new connection, outside
    // transactions only; an ordinary statement error is never retried.
    bool Execute(const QString& sql, long options = -1);
    // The same for a statement that carries a secret: its text never reaches a message.
    bool ExecuteSecret(const QString& sql);

    // Transactions. A begin inside an open transaction opens a nested level (a savepoint)
    // that its own commit or rollback ends; the outer work is kept. Meanwhile the show-errors
    // flag is off; the end puts back the flag the transaction began with. A rollback shows the
    // error that caused it only when asked (show).
    bool BeginTrans(bool singleUser = false);
    // An ordinary begin for a transaction that writes its log line and sets nothing of its own
    // first (no isolation level): a server tells its clock with the begin, so that
    // GetServerTime then sends nothing.
    bool BeginLoggedTrans();
    bool CommitTrans();
    bool RollbackTrans(bool show = false);
    // Whole-file transactions: on a server database the ordinary ones; on an SQLite data file
    // the file is held exclusively and copied aside ("qoroll") until commit or rollback.
    bool BeginFileTrans();
    bool CommitFileTrans();
    bool RollbackFileTrans(bool show = false);

    // Pieces of SQL that depend on the engine.
    QString SqlQuote(const QString& text, int maxLength = -1) const;
    QString FormatInstr(const QString& find, const QString& within) const;
    // The current date and time in strftime-style format: the server's clock for a server
    // database, the local clock for a data file. Inside a transaction the server's clock stands
    // at the transaction's start, so it is read once per transaction.
    QString GetServerTime(const QString& format);
    // The server's clock as a statement of the open transaction read it (the driver's
    // ServerTimeExpression among its columns), kept for GetServerTime, which then sends no
    // statement for it; outside a transaction nothing is kept.
    void KeepServerTime(const QString& clock);

    // Serialises the transactions that take the same key: waits until no other transaction
    // holds it and holds it until this one ends. Where a writing transaction holds the whole
    // data file (SQLite) there is nothing to do. false when the lock cannot be taken.
    bool LockForTransaction(const QString& key);
    // The last work of a transaction that has to wait for the lock of key: takes the lock,
    // runs the statement with "?" placeholders (readied by KeepCommand) and, with commit, ends
    // the outermost transaction with its commit. On a server the three travel together and
    // the server runs them one after the other, so that the lock is held for as long as the
    // server works on them and never over a round trip to the program. The statement runs in
    // a level of its own: when it fails, what it did is undone and the transaction goes on
    // holding the lock, the statement's error the last error. 1 when it ran (and the
    // transaction committed where asked), its first row in row; 0 when the statement failed;
    // -1 when the lock or the commit failed or the connection was lost: the transaction has
    // failed, and a failed commit has ended it as CommitTrans's does. commit is for the
    // outermost level only.
    int RunUnderLock(const QString& key, const QString& sql, const QVariantList& values, QStringList& row, bool commit);

    // Tests make a chosen statement fail as the engine would: the hook sees the translated
    // text of every statement before it runs and answers true to fail it. The program sets
    // none. Returns the hook it replaces.
    using StatementFault = std::function<bool(const QString& translated)>;
    static StatementFault SetStatementFault(StatementFault fault);

    // Counts the statements that every connection of the program sends to its engine while the
    // counter lives, each row of a statement run once per row as one: a benchmark or a test
    // tells work sent row by row from set-based work by it. While no counter lives a statement
    // costs one read more.
    class StatementCounter {
    public:
        StatementCounter();
        ~StatementCounter();
        StatementCounter(const StatementCounter&) = delete;
        StatementCounter& operator=(const StatementCounter&) = delete;
        // The statements sent since the counter began.
        qint64 Count() const;

    private:
        qint64 m_start;
    };
    // Every place that sends a statement to an engine tells it here.
    static void CountStatement()
    {
        if (s_statementCounters.load(std::memory_order_relaxed) > 0)
            s_statementsSent.fetch_add(1, std::memory_order_relaxed);
    }

    // ---- Reading ----
    // Rows of a select into records. With a prototype the select lists its stored columns in
    // declared order, the rows take its class and each value is read by its declared type;
    // the prototype ends holding the first row. Without one the columns come from the
    // result. A single record reads at most two rows (2: more than one matched). The number
    // of rows, or -1 when the statement fails; columns receives the declarations used.
    int Query(const QString& sql, CQords& target, CQords* prototype = nullptr, CQoDbColArray* columns = nullptr);
    int Query(const QString& sql, QList<CQords>& target, CQords* prototype = nullptr,
              CQoDbColArray* columns = nullptr);
    // A text that is not a select gets "Select Count(*)," in front. values receives the first
    // row (the further columns empty when the count is 0); the count, 0 without a row, -1 on failure.
    int QueryValues(const QString& sql, QList<CQov>& values);
    int QueryCount(const QString& sql);
    // The second value of QueryValues.
    int QueryInt(const QString& sql, int& out);
    int QueryDouble(const QString& sql, double& out);
    int QueryText(const QString& sql, QString& out);
    int GetInt(const QString& sql);
    double GetDouble(const QString& sql);
    QString GetText(const QString& sql);
    // Reads the first n columns of every row as texts into arrays[0..n-1]; the row count,
    // or -1 when the statement fails.
    int QueryColumns(const QString& sql, QStringList* arrays, int n);
    // Steps through the rows of a select, visit seeing each one; the rows, or -1 when the
    // statement fails (the rows seen before the failure were visited). For a reader that sums
    // or groups rows as they come rather than keeping them: an engine in this program gives
    // its values without a text per value.
    int ForEachRow(const QString& sql, const std::function<void(const CQoRowView&)>& visit);
    // The same for a select with "?" placeholders and its values (texts and numbers, as
    // bound parameters take them): a server keeps the statement readied on the connection, so
    // that the next read of the same text sends only its values and is neither parsed nor
    // planned again. For the small reads that run over and over, as a save's lookups do; a
    // text that varies from read to read is no text to keep.
    int ForEachKeptRow(const QString& sql, const QVariantList& values,
                       const std::function<void(const CQoRowView&)>& visit);
    // Rows of such a select into records of the prototype's class, as Query with a prototype
    // reads them.
    int QueryKept(const QString& sql, const QVariantList& values, QList<CQords>& target, CQords& prototype);
    // Rows read one by one cost no more than the engine's own step (the engine runs in this
    // program), so that summing them in memory is cheaper than the engine's sort into groups;
    // a server sends every row dearly and groups by hashing.
    bool ReadsRowsInProcess() const;
    // The rows of a table (where may be empty or begin with "Where "), or the distinct values
    // (groups) of the columns; -1 on failure.
    int CountRecords(const QString& table, const QString& columns, const QString& where);

    // Recordset steps: open runs the select and stands on the first row. Other statements
    // may run on the connection while the recordset is read.
    bool OpenRecordset(QSqlQuery& rs, const QString& sql);
    bool IsEof(const QSqlQuery& rs) const { return !rs.isActive() || !rs.isValid(); }
    void MoveNext(QSqlQuery& rs) { rs.next(); }
    void CloseRecordset(QSqlQuery& rs);

    // ---- Commands of the record layer ----
    // A statement with "?" placeholders, translated and prepared once, then bound and run per
    // row. Failures leave the engine's cause in the last error and the statement in the error
    // detail; nothing is shown.
    bool PrepareCommand(QSqlQuery& command, const QString& sql);
    bool RunCommand(QSqlQuery& command);
    // Prepares a statement with "?" placeholders once and runs it once per row, fill giving
    // the row's values in placeholder order. An SQLite file takes the values straight, without
    // the Qt driver's work per value. Returns 1, -1 when the statement cannot be prepared, 0
    // when a row fails (the rows before it stay); the rows touched in all are the rows affected.
    int RunCommandRows(const QString& sql, int rowCount, const std::function<void(int, QVariantList&)>& fill);
    // Runs a statement with "?" placeholders once with the values and reads the first row it
    // returns as texts into row: a statement that writes and gives back what it wrote in one
    // round trip. The rows returned, or -1 when the statement fails.
    int RunCommandReturning(const QString& sql, const QVariantList& values, QStringList& row, bool kept = false);
    // Readies the statement on the connection where the engine keeps statements (a server), so
    // that a later RunCommandReturning of it with kept finds it parsed and, after a few runs,
    // planned: a statement run under a lock is then prepared before the lock is taken. The
    // values only tell their types. false when the statement cannot be readied (the reason in
    // the connection); true where the engine keeps none, or keeps enough already.
    bool KeepCommand(const QString& sql, const QVariantList& values);
    // Writes the rows into the table (identifier names) through the engine's bulk path, all
    // in one statement: 1, 0 when it fails (no row written); nothing when the engine has no
    // bulk path, for the caller to insert the rows instead.
    std::optional<int> CopyRowsIn(const QString& table, const QStringList& columns, int rowCount,
                                  const std::function<void(int, QVariantList&)>& fill);
    // A group of statements that is kept or undone as a whole, inside or outside a
    // transaction (a nested level, or a transaction of its own without reconnecting).
    bool BeginAtomic();
    bool EndAtomic(bool keep);

protected:
    // Runs an already translated text on a query of this connection, with the reconnect rule
    // and the error report of statements; context is appended to the message (secret: never
    // the text). The query is left positioned before its first row.
    bool ExecTranslated(QSqlQuery& query, const QString& translated, const QString& context, bool secret,
                        bool streaming = true, const QVariantList* values = nullptr);
    // Refuses a call from a thread other than the owner's.
    bool CheckThread();
    QSqlDatabase& Database() { return m_db; }

private:
    friend class CQoDbDriver;
    static inline std::atomic<int> s_statementCounters{0};
    static inline std::atomic<qint64> s_statementsSent{0};
    friend class CQoShowErrors;
    friend class CQoSingleUser;
    struct KeptError {
        QString text;
        QString detail;
        bool shown = false;
    };
    KeptError keepError() const { return {m_lastError, m_errorDetail, m_errorShown}; }
    void restoreError(const KeptError& kept);
    void setError(const QString& text, const QString& detail);
    // A failed statement: the operator's text names the engine's cause, the detail adds the
    // statement (never for a secret one).
    void reportStatementError(const QString& statement, const QSqlError& error, bool secret);
    void showInfo(const QString& text);
    bool openAttempt(int variant, const QString& name, CQoConnInfo info, bool singleUser);
    bool makeReadOnly();
    void closeConnection();
    bool connectionLost(const QSqlError& error) const;
    bool brokenConnection(QSqlError* error) const;
    bool transactionFailed() const;
    bool executeText(const QString& sql, bool secret);
    bool keepOrReopen();
    static bool injectedFault(const QString& translated, QSqlError* error);
    // Shows the last error, unless a CQoShowErrors scope holds showing back.
    void showLastError();
    // A failed begin, commit or rollback of a level: recorded, and shown when asked or when
    // the flag was on as the transaction began.
    void reportTransactionError(const QSqlError& error, bool show = false);
    // What a commit of the outermost level leaves behind once the engine has committed (or
    // refused to: ok false, the work undone): the levels, the flags and single use ended.
    bool endOutermost(bool ok);
    bool openRecordset(QSqlQuery& rs, const QString& sql, bool streaming, const QVariantList* values = nullptr);
    int stepRows(const QString& sql, const QVariantList* values, const std::function<void(const CQoRowView&)>& visit);
    int queryRows(const QString& sql, CQords* single, QList<CQords>* array, CQords* prototype, CQoDbColArray* columns,
                  const QVariantList* values = nullptr);
    void reportCommandError(const QSqlError& error, const QString& text);
    void reportMissingField(const QString& field, const QString& sql);

    CQoConnInfo m_info{QoDbLocal};
    QSqlDatabase m_db;
    QString m_connectionName;
    QThread* m_owner = nullptr;
    int m_kind = QoDbLocal;
    QoSqlEngine m_engine = QoSqlEngine::Sqlite;
    const CQoDbDriver* m_driver = nullptr;
    int m_variant = 3;
    int m_rowsAffected = 0;
    bool m_singleUser = false;
    bool m_readOnly = false;
    bool m_showErrors = false;
    // The show-errors flag the running transaction began with, for its end.
    bool m_showOutside = false;
    QString m_lastError;
    QString m_errorDetail;
    bool m_errorShown = false;
    // Open CQoShowErrors scopes that switched showing off.
    int m_quiet = 0;
    QString m_errorField;
    QString m_commitMessage;
    QString m_operationTag;
    bool m_retryGuard = false;
    int m_transDepth = 0;
    quint64 m_transSerial = 0;
    bool beginTrans(bool singleUser, bool readClock);
    // The server's clock read with the begin of the transaction now open, kept for
    // GetServerTime; nothing where the engine read none.
    void keepClock(const QString& clock);
    // The server's clock as read in the transaction of that number.
    quint64 m_clockSerial = 0;
    QString m_clockText;
    // What the driver keeps for this connection (the statements a server keeps readied).
    std::any m_driverState;
};

// One declaration per field of a result, in field order: the field's name as name and
// caption, its type (0 when the driver does not know it: the first value decides), length
// and decimals. Returns the count.
int FieldsToColumns(const QSqlRecord& fields, CQoDbColArray& out);

// The first entry whose table name equals table without regard to case. out, unless it is
// that entry, takes the entry's variant and a fresh record of the entry's class.
bool FindTableEntryByName(CQoTable& out, const QString& table, const QList<CQoTable>& list);
