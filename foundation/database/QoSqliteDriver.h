#pragma once

#include "foundation/database/QoDbDriver.h"

// The local data file (kind 0): an SQLite file. The file is the database: it is created,
// copied, renamed and deleted as a file, held single-user by an exclusive lock of the
// connection, and copied aside through the engine for a whole-file transaction.
class CQoSqliteDriver : public CQoDbDriver {
public:
    QoSqlEngine Engine() const override { return QoSqlEngine::Sqlite; }

    bool Connect(CQodbs& db, const CQoConnInfo& info, bool singleUser) const override;
    QString ReadOnlySessionSql() const override { return QStringLiteral("PRAGMA query_only=ON"); }
    bool ReconnectsWhenLost() const override { return false; }
    bool EndSingleUser(CQodbs& db) const override;
    // SQLite's count of the last statement is that of the last Insert, Update or Delete, even
    // after a Select or a Drop.
    qint64 TotalRowsChanged(const QSqlDatabase& handle) const override;

    bool ConnectionLost(const QSqlDatabase& handle, const QSqlError& error) const override { return false; }
    bool ConnectionGone(const QSqlDatabase& handle, QSqlError* why) const override { return false; }
    bool TransactionFailed(const QSqlDatabase& handle) const override { return false; }
    bool TransactionOpen(const QSqlDatabase& handle) const override;
    bool BeginTransaction(QSqlDatabase& handle, QSqlError* error, QString* clock) const override;
    bool FileTransactionsByCopy() const override { return true; }
    bool CopyDataFile(const QSqlDatabase& handle, const QString& file, bool restore) const override;

    QString TableListSql() const override;
    QString CatalogueSql(bool withColumns) const override;
    QString ColumnListSql() const override;
    QString StoredColumnType(const QSqlQuery& row) const override;
    QString IndexListSql() const override;

    QString ColumnType(const CQoDbCol& column) const override;

    QVariant DateTimeValue(const CQov& value) const override;
    std::optional<int> ReadRecords(CQodbs& db, const QString& sql, CQords* single, QList<CQords>* array,
                                   CQords& prototype, CQoDbColArray* columns,
                                   const QVariantList* values = nullptr) const override;
    std::optional<int> ReadTexts(CQodbs& db, const QString& translated, QStringList* arrays, int n) const override;
    std::optional<int> StepRows(CQodbs& db, const QString& translated, const QVariantList& values, bool kept,
                                const std::function<void(const CQoRowView&)>& visit) const override;
    bool ReadsRowsInProcess() const override { return true; }
    std::optional<int> RunRows(CQodbs& db, const QString& translated, int rowCount,
                               const std::function<void(int, QVariantList&)>& fill) const override;
    std::optional<int> CopyRowsIn(CQodbs& db, const QString& table, const QStringList& columns, int rowCount,
                                  const std::function<void(int, QVariantList&)>& fill) const override;
    int BoundValueLimit(CQodbs& db) const override;

    bool CreateDatabase(CQodbs& db, const QString& name, const CQoConnInfo& info) const override;
    bool DatabaseExists(CQodbs& db, const QString& name) const override;
    bool IsLocalServer(const CQoConnInfo& info) const override { return true; }
    QString DatabaseFile(CQodbs& db, const QString& database) const override;
    bool ForceSingleUser(CQodbs& db, const QString& database) const override { return true; }
    bool DropDatabase(CQodbs& db, const QString& name, const CQoConnInfo& info) const override;
    bool DeleteDataFile(CQodbs& db, const QString& name, const CQoConnInfo& info) const override;
    bool CheckCopyTarget(CQodbs& db, const QString& source, const QString& target,
                         QString* sourceFile) const override;
    bool RenameDatabase(CQodbs& db, const QString& oldName, const QString& newName) const override;
    bool ListDatabaseSet(CQodbs& db, const QString& oldCode, const QString& newCode, const QString& prefix,
                         bool yearSuffix, QStringList& oldNames, QStringList& newNames) const override;
    bool CopyDatabase(CQodbs& db, const QString& source, const QString& stamp, const QString& tail,
                      QString& target) const override;
    QString SideDatabaseName(const QString& live, const QString& tag) const override;
    bool RemoveSideDatabase(CQodbs& db, const QString& side, const CQoConnInfo& info) const override;
    bool ReplaceDatabase(CQodbs& db, const QString& live, const QString& side, const CQoConnInfo& info) const override;

protected:
    // Steps through the rows of a statement already in SQLite's words on the connection's
    // handle, whichever engine's dialect it was written in; reported is the text a failure
    // names. As StepRows answers.
    std::optional<int> stepSqliteRows(CQodbs& db, const QString& statement, const QString& reported,
                                      const QVariantList& values, const std::function<void(const CQoRowView&)>& visit) const;

private:
    bool connectFile(CQodbs& db, const CQoConnInfo& info, bool singleUser, bool create) const;
    // Runs the statement once per row; each run counted as a statement where countEach.
    std::optional<int> runPrepared(CQodbs& db, const QString& translated, int rowCount,
                                   const std::function<void(int, QVariantList&)>& fill, bool countEach) const;
};
