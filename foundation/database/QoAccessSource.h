#pragma once

#include "foundation/database/QoSqliteDriver.h"

// Access files of other programs (JET3 and JET4 .mdb), read through libmdb and never written.
// The connection is a private in-memory SQLite database: opening it reads the file's catalogue
// and declares every user table there empty; a table's rows are copied in the first time a
// statement names it. The Access functions the importers' statements call answer there as
// Access does (AccessSqlFunctions). JET3 text is read as GB18030. Every statement that would
// change something is refused.
class CQoAccessDriver : public CQoSqliteDriver {
public:
    QoSqlEngine Engine() const override { return QoSqlEngine::Access; }

    // info.catalog is the path of the Access file.
    bool Connect(CQodbs& db, const CQoConnInfo& info, bool singleUser) const override;
    void ForgetConnection(CQodbs& db) const override;
    bool PrepareStatement(CQodbs& db, QString& statement, QSqlError* error) const override;
    // A select read row by row straight from the in-memory copy, once its tables are copied in.
    std::optional<int> StepRows(CQodbs& db, const QString& translated, const QVariantList& values, bool kept,
                                const std::function<void(const CQoRowView&)>& visit) const override;
    bool FileTransactionsByCopy() const override { return false; }

    std::optional<int> ReadRecords(CQodbs& db, const QString& sql, CQords* single, QList<CQords>* array,
                                   CQords& prototype, CQoDbColArray* columns,
                                   const QVariantList* values = nullptr) const override
    {
        return std::nullopt;
    }
    std::optional<int> RunRows(CQodbs& db, const QString& translated, int rowCount,
                               const std::function<void(int, QVariantList&)>& fill) const override
    {
        return std::nullopt;
    }

    // A source file is neither made, copied, renamed nor dropped from here.
    bool CreateDatabase(CQodbs& db, const QString& name, const CQoConnInfo& info) const override;
    bool DropDatabase(CQodbs& db, const QString& name, const CQoConnInfo& info) const override;
    bool DeleteDataFile(CQodbs& db, const QString& name, const CQoConnInfo& info) const override;
    bool RenameDatabase(CQodbs& db, const QString& oldName, const QString& newName) const override;
    bool CopyDatabase(CQodbs& db, const QString& source, const QString& stamp, const QString& tail,
                      QString& target) const override;
    bool ReplaceDatabase(CQodbs& db, const QString& live, const QString& side, const CQoConnInfo& info) const override;
};

// The statement only reads: a Select (or a With that ends in one), the one kind of statement a
// source read by an importer takes. Literals, quoted names and comments are looked past.
bool IsReadingStatement(const QString& statement);

// The file begins as a Jet or ACE database does (an Access .mdb or .accdb), whatever its name.
bool IsJetFile(const QString& path);
