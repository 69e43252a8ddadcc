#pragma once

#include "foundation/database/QoDbDriver.h"

#include <functional>

// SQL Server and Sybase sources, reached only through an ODBC data source that the operator
// names (unixODBC and Qt's ODBC driver; sites set the data source up with FreeTDS, client
// charset UTF-8). The connection is read-only: the access mode asks the server for it, and
// every statement other than a Select is refused before it is sent. The catalogue is asked
// through ODBC's own calls, so it works whatever the server's system tables are called.
//
// CQoConnInfo: server is the data source name, user and password the login (kept in memory
// only), catalog the database the connection uses.
class CQoOdbcDriver : public CQoDbDriver {
public:
    QoSqlEngine Engine() const override { return QoSqlEngine::SqlServer; }

    bool Connect(CQodbs& db, const CQoConnInfo& info, bool singleUser) const override;
    // Changes are refused by PrepareStatement and by the access mode already.
    QString ReadOnlySessionSql() const override { return QStringLiteral("SELECT 1"); }
    bool ReconnectsWhenLost() const override { return false; }
    bool EndSingleUser(CQodbs& db) const override { return true; }
    bool PrepareStatement(CQodbs& db, QString& statement, QSqlError* error) const override;

    bool ConnectionLost(const QSqlDatabase& handle, const QSqlError& error) const override { return false; }
    bool ConnectionGone(const QSqlDatabase& handle, QSqlError* why) const override { return false; }
    bool TransactionFailed(const QSqlDatabase& handle) const override { return false; }
    bool TransactionOpen(const QSqlDatabase& handle) const override { return false; }
    bool BeginTransaction(QSqlDatabase& handle, QSqlError* error, QString* clock) const override;

    std::optional<QList<QStringList>> ReadCatalogue(CQodbs& db, bool withColumns) const override;
    std::optional<bool> ReadColumns(CQodbs& db, const QString& table, QStringList& names,
                                    QStringList& types) const override;
    QString TableListSql() const override { return QString(); }
    QString CatalogueSql(bool withColumns) const override { return QString(); }
    QString ColumnListSql() const override { return QString(); }
    QString StoredColumnType(const QSqlQuery& row) const override { return QString(); }
    QString IndexListSql() const override { return QString(); }
    QString ColumnType(const CQoDbCol& column) const override { return QString(); }

    // The databases of the server, from the master database's list.
    int ListDatabases(CQodbs& db, QStringList& out) const override;

    // Nothing of the server is made, copied, renamed or dropped from here.
    bool CreateDatabase(CQodbs& db, const QString& name, const CQoConnInfo& info) const override;
    bool DatabaseExists(CQodbs& db, const QString& name) const override;
    bool IsLocalServer(const CQoConnInfo& info) const override { return false; }
    QString DatabaseFile(CQodbs& db, const QString& database) const override { return database; }
    bool ForceSingleUser(CQodbs& db, const QString& database) const override { return false; }
    bool DropDatabase(CQodbs& db, const QString& name, const CQoConnInfo& info) const override;
    bool DeleteDataFile(CQodbs& db, const QString& name, const CQoConnInfo& info) const override;
    bool CheckCopyTarget(CQodbs& db, const QString& source, const QString& target,
                         QString* sourceFile) const override;
    bool RenameDatabase(CQodbs& db, const QString& oldName, const QString& newName) const override;
    bool ListDatabaseSet(CQodbs& db, const QString& oldCode, const QString& newCode, const QString& prefix,
                         bool yearSuffix, QStringList& oldNames, QStringList& newNames) const override;
    bool CopyDatabase(CQodbs& db, const QString& source, const QString& stamp, const QString& tail,
                      QString& target) const override;
    QString SideDatabaseName(const QString& live, const QString& tag) const override { return QString(); }
    bool RemoveSideDatabase(CQodbs& db, const QString& side, const CQoConnInfo& info) const override;
    bool ReplaceDatabase(CQodbs& db, const QString& live, const QString& side, const CQoConnInfo& info) const override;

    // The ODBC connection string of a data source: a user, password or database holding ";",
    // "=" or braces is braced, so that it stays one value; the data source name must be plain.
    static QString ConnectString(const CQoConnInfo& info);
    // A data source name without the characters ODBC reserves (and at most 32 long).
    static bool IsPlainDataSourceName(const QString& name);

    // A reading transaction that is always rolled back: whatever a query calls on the server
    // (a function that writes) is undone when it ends.
    static bool BeginDiscardedTransaction(CQodbs& db);
    static void EndDiscardedTransaction(CQodbs& db);

    // For tests only: a stand-in server behind the same interface answers in its own SQL, and
    // this turns the T-SQL the importers send into it (empty: the statement as it is).
    static void SetStatementFilter(std::function<QString(const QString&)> filter);
};
