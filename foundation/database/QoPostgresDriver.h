#pragma once

#include "foundation/database/QoDbDriver.h"

#include <memory>
#include <vector>

struct pg_conn;
typedef struct pg_conn PGconn;
struct pg_result;
enum class PgValueKind;
struct PgValues;

// The server data file (kind 1): a database of a PostgreSQL server. Databases are created,
// copied, renamed and dropped from the server's maintenance database; a data file is held
// single-user by closing the database to other connections; a lost connection is opened
// again for the next statement, and a failed transaction takes no more statements.
// Why a connection to the server failed, in the operator's words, from libpq's message: no
// password given, a wrong password, an unknown user or database, a server that does not
// answer; "" for anything else.
QString PgConnectFailureText(const QString& serverText, const CQoConnInfo& info);

class CQoPostgresDriver : public CQoDbDriver {
public:
    QoSqlEngine Engine() const override { return QoSqlEngine::Postgres; }

    bool Connect(CQodbs& db, const CQoConnInfo& info, bool singleUser) const override;
    QString ReadOnlySessionSql() const override { return QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"); }
    bool ReconnectsWhenLost() const override { return true; }
    bool EndSingleUser(CQodbs& db) const override;
    void ReleaseBeforeClose(CQodbs& db) const override;

    bool ConnectionLost(const QSqlDatabase& handle, const QSqlError& error) const override;
    bool ConnectionGone(const QSqlDatabase& handle, QSqlError* why) const override;
    bool TransactionFailed(const QSqlDatabase& handle) const override;
    bool TransactionOpen(const QSqlDatabase& handle) const override;
    bool BeginTransaction(QSqlDatabase& handle, QSqlError* error, QString* clock) const override;

    QString TableListSql() const override;
    QString CatalogueSql(bool withColumns) const override;
    QString ColumnListSql() const override;
    QString StoredColumnType(const QSqlQuery& row) const override;
    QString IndexListSql() const override;

    QString ColumnType(const CQoDbCol& column) const override;

    std::optional<int> RunRows(CQodbs& db, const QString& translated, int rowCount,
                               const std::function<void(int, QVariantList&)>& fill) const override;
    std::optional<int> ReadRecords(CQodbs& db, const QString& sql, CQords* single, QList<CQords>* array,
                                   CQords& prototype, CQoDbColArray* columns,
                                   const QVariantList* values = nullptr) const override;
    std::optional<int> ReadTexts(CQodbs& db, const QString& translated, QStringList* arrays, int n) const override;
    std::optional<int> StepRows(CQodbs& db, const QString& translated, const QVariantList& values, bool kept,
                                const std::function<void(const CQoRowView&)>& visit) const override;
    std::optional<int> RunReturning(CQodbs& db, const QString& translated, const QVariantList& values,
                                    QStringList& row, bool kept) const override;
    std::optional<bool> KeepStatement(CQodbs& db, const QString& translated, const QVariantList& values) const override;
    std::optional<int> RunUnderLock(CQodbs& db, const QString& lockTranslated, const QString& key,
                                    const QString& translated, const QVariantList& values, const QString& level,
                                    bool commit, QStringList& row) const override;
    std::optional<int> CopyRowsIn(CQodbs& db, const QString& table, const QStringList& columns, int rowCount,
                                  const std::function<void(int, QVariantList&)>& fill) const override;
    // The protocol numbers the values of a statement in 16 bits.
    int BoundValueLimit(CQodbs&) const override { return 65535; }

    QString ServerTimeSql() const override;
    QString ServerTimeExpression() const override;
    QString TransactionLockSql() const override
    {
        return QStringLiteral("Select pg_advisory_xact_lock(hashtext(?))");
    }

    bool CreateDatabase(CQodbs& db, const QString& name, const CQoConnInfo& info) const override;
    bool DatabaseExists(CQodbs& db, const QString& name) const override;
    bool IsLocalServer(const CQoConnInfo& info) const override;
    QString DatabaseFile(CQodbs& db, const QString& database) const override;
    bool ForceSingleUser(CQodbs& db, const QString& database) const override;
    bool DropDatabase(CQodbs& db, const QString& name, const CQoConnInfo& info) const override;
    bool DeleteDataFile(CQodbs& db, const QString& name, const CQoConnInfo& info) const override;
    bool ChangePassword(CQodbs& db, const QString& role, const QString& newPassword) const override;
    bool CheckCopyTarget(CQodbs& db, const QString& source, const QString& target,
                         QString* sourceFile) const override;
    bool RenameDatabase(CQodbs& db, const QString& oldName, const QString& newName) const override;
    std::optional<bool> RenameDatabases(CQodbs& db, const QStringList& oldNames,
                                        const QStringList& newNames) const override;
    int CountOtherSessions(CQodbs& db, const QStringList& databases) const override;
    bool ListDatabaseSet(CQodbs& db, const QString& oldCode, const QString& newCode, const QString& prefix,
                         bool yearSuffix, QStringList& oldNames, QStringList& newNames) const override;
    bool CopyDatabase(CQodbs& db, const QString& source, const QString& stamp, const QString& tail,
                      QString& target) const override;
    int ListDatabases(CQodbs& db, QStringList& out) const override;
    QString SideDatabaseName(const QString& live, const QString& tag) const override;
    bool RemoveSideDatabase(CQodbs& db, const QString& side, const CQoConnInfo& info) const override;
    bool ReplaceDatabase(CQodbs& db, const QString& live, const QString& side, const CQoConnInfo& info) const override;

private:
    using PgResultPointer = std::unique_ptr<pg_result, void (*)(pg_result*)>;
    // Runs a translated select on the connection's own handle, its "?" placeholders taking the
    // values (with kept, through the statement the connection keeps for the text): its rows,
    // result receiving the server's result and kinds how each column converts; -1 when it
    // fails (reported on the connection); nothing for the common path to run it (no handle, no
    // select, a failed transaction, a lost connection, a result with dates, times or bytes).
    std::optional<int> runSelect(CQodbs& db, const QString& translated, const QVariantList& values, bool kept,
                                 PgResultPointer& result, std::vector<PgValueKind>& kinds) const;
    PGconn* valuesConnection(CQodbs& db, const QString& translated, std::optional<int>& refused) const;
    // The name of the statement the connection keeps readied for the text and the values'
    // types, and the count of its placeholders: found, or prepared now where there is room
    // (name empty when there is none, the statement then sent with its values as any other).
    // A statement not found is numbered here, sql receiving its text as the server takes it
    // (empty when it was found: it runs by its name). false, with error, when the prepare
    // fails. Given firstRun, a statement prepared now is also run with the values in the same
    // round trip, firstRun receiving the run's result (null when it was found kept or there is
    // no room). readied, where given, tells whether the statement was prepared now.
    bool keptStatement(CQodbs& db, PGconn* conn, const QString& translated, const PgValues& values, QByteArray& name,
                       int& placeholders, QByteArray& sql, QSqlError& error, pg_result** firstRun = nullptr,
                       bool* readied = nullptr) const;
    // Forgets the kept statement of that name when the error says the server no longer runs it
    // as kept (its plan would change the result's columns after a table changed, or the
    // session dropped it): the next run prepares it afresh. True when it was forgotten.
    bool forgetStaleStatement(CQodbs& db, const QByteArray& name, const QSqlError& error) const;
    bool installFunctions(QSqlDatabase& handle) const;
    // Lets other connections into the database of info, or sends them away and keeps them out.
    bool allowConnections(CQodbs& db, const CQoConnInfo& info, bool allow) const;
    // Opens the database to connections again when a single-user session closed it and is
    // gone; true when it did.
    bool releaseAbandonedLock(const CQoConnInfo& info) const;
};
