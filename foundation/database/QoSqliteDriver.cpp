#include "foundation/database/QoSqliteDriver.h"

#include "foundation/database/ColumnTexts.h"
#include "foundation/database/DataFileLock.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SqlFunctions.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/SystemHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The engine's own handle behind a Qt connection; null when it is not an open SQLite one.
sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || db.driver() == nullptr)
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// What a result row gives, read the way the Qt driver would give it.
QVariant sqliteValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                          sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, i));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(st, i)));
    }
    default:
        return QVariant();
    }
}

// Reads one column into a value by the value's declared class. Texts and numbers of the
// matching class are taken over directly, as CQov::FromSqlValue takes them; everything else
// goes through it. With last, a text equal to one the column read before may be shared.
// The column's value is taken from the statement once and asked for its class, text and
// length: each of the statement's column calls enters and leaves the connection, three calls
// for every column of every row of a large read. The statement is stepped by this thread
// alone, as every connection's statements are.
void readSqliteValue(sqlite3_stmt* st, int i, CQov& value, int declaredType, ColumnTexts* last = nullptr)
{
    sqlite3_value* column = sqlite3_column_value(st, i);
    const int stored = sqlite3_value_type(column);
    switch (value.GetClass()) {
    case QoTypeWChar:
    case QoTypeLongVarWChar:
        if (stored == SQLITE_TEXT) {
            // Read as the file keeps it (UTF-8): asking for UTF-16 made the engine convert
            // every text into a buffer of its own first, a quarter of the time a large read took.
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(column));
            const int bytes = sqlite3_value_bytes(column);
            if (last && bytes > 0 && text) {
                value.TextRef() = last->Read(text, bytes);
                return;
            }
            value.TextRef() = RecordTextFromUtf8(text, bytes);
            return;
        }
        break;
    case QoTypeInteger:
    case QoTypeBoolean:
        if (stored == SQLITE_INTEGER) {
            value.IntRef() = qint32(sqlite3_value_int64(column));
            return;
        }
        break;
    case QoTypeDouble:
    case QoTypeCurrency:
        if (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER) {
            value.DoubleRef() = sqlite3_value_double(column);
            return;
        }
        break;
    default:
        break;
    }
    value.FromSqlValue(sqliteValue(st, i), declaredType);
}

} // namespace

// ----------------------------------------------------------------------------- connecting

bool CQoSqliteDriver::Connect(CQodbs& db, const CQoConnInfo& info, bool singleUser) const
{
    return connectFile(db, info, singleUser, false);
}

bool CQoSqliteDriver::connectFile(CQodbs& db, const CQoConnInfo& info, bool singleUser, bool create) const
{
    const QString path = info.catalog;
    if (!create && !QFileInfo(path).isFile()) {
        db.SetErrorText(QStringLiteral("数据文件“%1”不存在！").arg(path));
        return false;
    }
    QSqlDatabase& handle = Handle(db);
    handle = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName(db));
    handle.setDatabaseName(path);
    handle.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!handle.open()) {
        db.ReportSqlError(QString(), true, handle.lastError());
        return false;
    }
    sqlite3* native = sqliteHandle(handle);
    QString error;
    if (native == nullptr || !RegisterSqliteFunctions(native, &error)) {
        db.SetErrorText(error);
        return false;
    }
    QSqlQuery q(handle);
    // Reading the schema proves that the file is a database at all.
    if (!q.exec(QStringLiteral("PRAGMA schema_version"))) {
        db.ReportSqlError(path, true, q.lastError());
        return false;
    }
    // The shared lock tells others that the file is in use; it is refused only while somebody
    // has the file alone (a delete under way).
    if (!HoldDataFileShared(ConnectionName(db), path)) {
        db.SetErrorText(QStringLiteral("数据文件“%1”正被别人独占使用，现在不能打开！").arg(path));
        return false;
    }
    // Like compares case as PostgreSQL's does, which lets a code prefix (KNO Like '1001%')
    // search the code's index instead of scanning the table.
    if (!q.exec(QStringLiteral("PRAGMA case_sensitive_like=ON"))) {
        db.ReportSqlError(path, true, q.lastError());
        return false;
    }
    if (singleUser) {
        // In exclusive locking mode the lock taken by this write transaction is kept until the
        // connection closes, so nobody else can read or write the file meanwhile.
        if (!q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) || !q.exec(QStringLiteral("BEGIN EXCLUSIVE"))
            || !q.exec(QStringLiteral("COMMIT"))) {
            db.ReportSqlError(path, true, q.lastError());
            return false;
        }
    }
    return true;
}

qint64 CQoSqliteDriver::TotalRowsChanged(const QSqlDatabase& handle) const
{
    sqlite3* native = sqliteHandle(handle);
    return native ? qint64(sqlite3_total_changes64(native)) : -1;
}

bool CQoSqliteDriver::EndSingleUser(CQodbs& db) const
{
    // The exclusive lock goes only with the connection that holds it.
    return db.Reopen();
}

// ----------------------------------------------------------------------------- transactions

bool CQoSqliteDriver::TransactionOpen(const QSqlDatabase& handle) const
{
    sqlite3* native = sqliteHandle(handle);
    return native != nullptr && sqlite3_get_autocommit(native) == 0;
}

bool CQoSqliteDriver::BeginTransaction(QSqlDatabase& handle, QSqlError* error, QString* clock) const
{
    if (clock)
        clock->clear();
    // The write lock is taken at the begin, where the engine waits for another writer's
    // commit (the connection's busy timeout). A transaction begun for reading would be refused
    // at its first write while another connection writes, without waiting, and its save fail.
    QSqlQuery begin(handle);
    if (begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    *error = begin.lastError();
    return false;
}

bool CQoSqliteDriver::CopyDataFile(const QSqlDatabase& handle, const QString& file, bool restore) const
{
    sqlite3* own = sqliteHandle(handle);
    if (own == nullptr)
        return false;
    if (!restore && QFile::exists(file) && !QFile::remove(file))
        return false;
    sqlite3* other = nullptr;
    const int flags = restore ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    bool ok = sqlite3_open_v2(file.toUtf8().constData(), &other, flags, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* backup =
            restore ? sqlite3_backup_init(own, "main", other, "main") : sqlite3_backup_init(other, "main", own, "main");
        ok = backup != nullptr;
        if (ok) {
            const int step = sqlite3_backup_step(backup, -1);
            ok = sqlite3_backup_finish(backup) == SQLITE_OK && step == SQLITE_DONE;
        }
    }
    sqlite3_close(other);
    return ok;
}

// ----------------------------------------------------------------------------- catalogue

QString CQoSqliteDriver::TableListSql() const
{
    return QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite\\_%' "
                          "escape '\\' order by name");
}

QString CQoSqliteDriver::CatalogueSql(bool withColumns) const
{
    return withColumns ? QStringLiteral("select m.name, p.name from sqlite_master m, pragma_table_info(m.name) p "
                                        "where m.type in ('table','view')")
                       : QStringLiteral("select name from sqlite_master where type in ('table','view')");
}

QString CQoSqliteDriver::ColumnListSql() const
{
    return QStringLiteral("select p.name, p.type from sqlite_master m, pragma_table_info(m.name) p "
                          "where m.type in ('table','view') and lower(m.name) = lower(?) order by p.cid");
}

QString CQoSqliteDriver::StoredColumnType(const QSqlQuery& row) const
{
    return row.value(1).toString();
}

QString CQoSqliteDriver::IndexListSql() const
{
    return QStringLiteral("select distinct m.name, m.sql from sqlite_master m, pragma_index_info(m.name) ii "
                          "where m.type = 'index' and m.sql is not null and lower(m.tbl_name) = lower(?) "
                          "and lower(ii.name) = lower(?) order by 1");
}

// ----------------------------------------------------------------------------- declarations

QString CQoSqliteDriver::ColumnType(const CQoDbCol& column) const
{
    switch (column.type) {
    case QoTypeCurrency:
        return QStringLiteral("NUMERIC(19,4)");
    case QoTypeBoolean:
        return QStringLiteral("SMALLINT");
    case QoTypeFileTime:
        return QStringLiteral("DATETIME");
    case QoTypeLongVarWChar:
        return QStringLiteral("VARCHAR(%1)").arg(column.width);
    default:
        return TranslateSqlDialect(GetColumnSqlType(column), Engine());
    }
}

// ----------------------------------------------------------------------------- values and reading

namespace {

// Binds one value as the Qt SQLite driver binds it; false when the engine refuses it. Bytes
// stay in values and texts in utf8 until the row has run: a text is handed over in the
// file's own encoding, which spares the engine converting every text of every row.
int bindSqliteValue(sqlite3_stmt* st, int i, const QVariant& value, QByteArray& utf8)
{
    const int n = i + 1;
    bool null = value.isNull();
    if (!null) {
        switch (value.typeId()) {
        case QMetaType::QString:
            null = static_cast<const QString*>(value.constData())->isNull();
            break;
        case QMetaType::QByteArray:
            null = static_cast<const QByteArray*>(value.constData())->isNull();
            break;
        case QMetaType::QDateTime:
            null = static_cast<const QDateTime*>(value.constData())->isNull();
            break;
        default:
            break;
        }
    }
    if (null)
        return sqlite3_bind_null(st, n);
    switch (value.typeId()) {
    case QMetaType::QString: {
        utf8 = static_cast<const QString*>(value.constData())->toUtf8();
        return sqlite3_bind_text(st, n, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
    }
    case QMetaType::QByteArray: {
        const QByteArray* bytes = static_cast<const QByteArray*>(value.constData());
        return sqlite3_bind_blob(st, n, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
        return sqlite3_bind_int(st, n, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(st, n, value.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, n, value.toLongLong());
    case QMetaType::QDateTime: {
        const QString text = value.toDateTime().toString(Qt::ISODateWithMs);
        return sqlite3_bind_text16(st, n, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    default: {
        const QString text = value.toString();
        return sqlite3_bind_text16(st, n, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

// Binds every value in its order, the texts kept in texts until the statement has run; false
// when their count is not the statement's or the engine refuses one of them.
bool bindSqliteValues(sqlite3_stmt* st, const QVariantList& values, QList<QByteArray>& texts)
{
    if (sqlite3_bind_parameter_count(st) != values.size())
        return false;
    texts.resize(values.size());
    for (int n = 0; n < values.size(); ++n) {
        if (bindSqliteValue(st, n, values.at(n), texts[n]) != SQLITE_OK)
            return false;
    }
    return true;
}

} // namespace

int CQoSqliteDriver::BoundValueLimit(CQodbs& db) const
{
    // The build's own limit; the smallest one there has been without a handle to ask.
    sqlite3* handle = sqliteHandle(Handle(db));
    return handle ? sqlite3_limit(handle, SQLITE_LIMIT_VARIABLE_NUMBER, -1) : CQoDbDriver::BoundValueLimit(db);
}

std::optional<int> CQoSqliteDriver::RunRows(CQodbs& db, const QString& translated, int rowCount,
                                            const std::function<void(int, QVariantList&)>& fill) const
{
    return runPrepared(db, translated, rowCount, fill, true);
}

std::optional<int> CQoSqliteDriver::CopyRowsIn(CQodbs& db, const QString& table, const QStringList& columns,
                                               int rowCount, const std::function<void(int, QVariantList&)>& fill) const
{
    // A file has no round trips to save: the bulk path is one insert, readied once and run for
    // each row, counted as the one statement it stands for. A savepoint keeps the promise that a
    // failure writes none of the rows, inside the caller's transaction or without one.
    sqlite3* handle = sqliteHandle(Handle(db));
    if (handle == nullptr || db.GetEngine() != QoSqlEngine::Sqlite)
        return std::nullopt;
    const QString marks = QStringList(int(columns.size()), QStringLiteral("?")).join(u',');
    const QString text = QStringLiteral("Insert Into %1(%2) Values(%3)").arg(table, columns.join(u','), marks);
    if (sqlite3_exec(handle, "SAVEPOINT qo_copy_in", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ReportCommandError(db, QSqlError(QStringLiteral("Unable to begin transaction"),
                                         QString::fromUtf8(sqlite3_errmsg(handle)), QSqlError::TransactionError),
                           text);
        return 0;
    }
    CQodbs::CountStatement();
    const std::optional<int> done = runPrepared(db, text, rowCount, fill, false);
    const int affected = db.GetRowsAffected();
    if (done == 1) {
        sqlite3_exec(handle, "RELEASE qo_copy_in", nullptr, nullptr, nullptr);
        db.SetRowsAffected(affected);
        return affected;
    }
    sqlite3_exec(handle, "ROLLBACK TO qo_copy_in", nullptr, nullptr, nullptr);
    sqlite3_exec(handle, "RELEASE qo_copy_in", nullptr, nullptr, nullptr);
    db.SetRowsAffected(0);
    return 0;
}

std::optional<int> CQoSqliteDriver::runPrepared(CQodbs& db, const QString& translated, int rowCount,
                                                const std::function<void(int, QVariantList&)>& fill,
                                                bool countEach) const
{
    sqlite3* handle = sqliteHandle(Handle(db));
    if (handle == nullptr)
        return -1;
    // The messages are the ones the Qt driver gives for the same failures.
    auto fail = [&](sqlite3_stmt* st, const QString& what, QSqlError::ErrorType type, int result) {
        ReportCommandError(db, QSqlError(what, QString::fromUtf8(sqlite3_errmsg(handle)), type, QString::number(result)),
                           translated);
        sqlite3_finalize(st);
        return result;
    };
    sqlite3_stmt* st = nullptr;
    const int prepared = sqlite3_prepare16_v2(handle, translated.utf16(), int(translated.size() * sizeof(QChar)), &st,
                                              nullptr);
    if (prepared != SQLITE_OK || st == nullptr) {
        fail(st, QStringLiteral("Unable to execute statement"), QSqlError::StatementError, prepared);
        return -1;
    }
    db.SetRowsAffected(0);
    const int parameters = sqlite3_bind_parameter_count(st);
    int affected = 0;
    QVariantList values;
    QList<QByteArray> texts(parameters);
    for (int row = 0; row < rowCount; ++row) {
        values.clear();
        fill(row, values);
        if (values.size() != parameters) {
            ReportCommandError(db, QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError),
                               translated);
            sqlite3_finalize(st);
            return 0;
        }
        for (int n = 0; n < values.size(); ++n) {
            const int bound = bindSqliteValue(st, n, values.at(n), texts[n]);
            if (bound != SQLITE_OK) {
                fail(st, QStringLiteral("Unable to bind parameters"), QSqlError::StatementError, bound);
                return 0;
            }
        }
        if (countEach)
            CQodbs::CountStatement();
        const int stepped = sqlite3_step(st);
        if (stepped != SQLITE_DONE && stepped != SQLITE_ROW) {
            sqlite3_reset(st);
            fail(st, QStringLiteral("Unable to fetch row"), QSqlError::ConnectionError, stepped);
            return 0;
        }
        affected += sqlite3_changes(handle);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    sqlite3_finalize(st);
    db.SetRowsAffected(affected);
    return 1;
}


namespace {

// A result value as the text that the Qt driver's value converts to: numbers as QVariant
// writes them (a double in its shortest exact form), texts as stored, null as an empty text.
QString sqliteText(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QString::number(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QString::number(sqlite3_column_double(st, i), 'g', QLocale::FloatingPointShortest);
    case SQLITE_TEXT:
        return QString(static_cast<const QChar*>(sqlite3_column_text16(st, i)),
                       sqlite3_column_bytes16(st, i) / qsizetype(sizeof(QChar)));
    case SQLITE_BLOB:
        return QString::fromUtf8(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    default:
        return QString();
    }
}

// Runs a translated select on the file's own handle, its "?" placeholders taking the values,
// row seeing each row as the engine holds it: the rows, -1 when the statement fails (failure
// receives the engine's error), or nothing for the common path to run it.
std::optional<int> stepSelect(sqlite3* handle, const QString& translated, const QVariantList& values,
                              const std::function<void(sqlite3_stmt*)>& row, QSqlError& failure)
{
    sqlite3_stmt* raw = nullptr;
    const void* tail = nullptr;
    const int prepared = sqlite3_prepare16_v2(handle, translated.utf16(), int(translated.size() * sizeof(QChar)), &raw,
                                              &tail);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    sqlite3_stmt* st = statement.get();
    if (prepared != SQLITE_OK || st == nullptr) {
        // Whatever stopped it, the common path reports it in the Qt driver's words.
        return std::nullopt;
    }
    // Several statements in one text are the common path's to refuse.
    if (tail != nullptr) {
        const auto* end = static_cast<const QChar*>(tail);
        const auto* begin = reinterpret_cast<const QChar*>(translated.utf16());
        if (!translated.mid(end - begin).trimmed().isEmpty())
            return std::nullopt;
    }
    // A count that does not match, or a value the engine refuses, is the common path's to
    // report in the Qt driver's words.
    QList<QByteArray> texts;
    if (!bindSqliteValues(st, values, texts))
        return std::nullopt;
    int rows = 0;
    int rc = SQLITE_DONE;
    CQodbs::CountStatement();
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        row(st);
        ++rows;
    }
    if (rc != SQLITE_DONE) {
        // The engine's message is read before the statement is finalized.
        failure = QSqlError(QStringLiteral("Unable to execute statement"), QString::fromUtf8(sqlite3_errmsg(handle)),
                            QSqlError::StatementError);
        return -1;
    }
    return rows;
}

// A row of a statement as the engine holds it: texts straight from the engine's UTF-8.
class CQoSqliteRowView : public CQoRowView {
public:
    explicit CQoSqliteRowView(sqlite3_stmt* st) : m_st(st), m_count(sqlite3_column_count(st)) {}
    QByteArrayView Text(int column) const override
    {
        if (column < 0 || column >= m_count)
            return {};
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_st, column));
        return text ? QByteArrayView(text, sqlite3_column_bytes(m_st, column)) : QByteArrayView();
    }
    double Number(int column) const override
    {
        return column >= 0 && column < m_count ? sqlite3_column_double(m_st, column) : 0.0;
    }
    int Columns() const override { return m_count; }

private:
    sqlite3_stmt* m_st;
    int m_count;
};

} // namespace

std::optional<int> CQoSqliteDriver::ReadTexts(CQodbs& db, const QString& translated, QStringList* arrays, int n) const
{
    // The rows are stepped through once, straight into the arrays, where the Qt driver keeps
    // a copy of every value of a scrollable result first. A source of another engine read
    // through SQLite readies its statements on the common path.
    sqlite3* handle = sqliteHandle(Handle(db));
    if (handle == nullptr || db.GetEngine() != QoSqlEngine::Sqlite)
        return std::nullopt;
    QSqlError failure;
    const std::optional<int> rows = stepSelect(
        handle, translated, {},
        [arrays, n](sqlite3_stmt* st) {
            const int fieldCount = sqlite3_column_count(st);
            for (int i = 0; i < n; ++i)
                arrays[i] << (i < fieldCount ? sqliteText(st, i) : QString());
        },
        failure);
    if (rows && *rows < 0) {
        for (int i = 0; i < n; ++i)
            arrays[i].clear();
        ReportStatementError(db, QStringLiteral("\n执行下列SQL语句时出错：\n") + translated, failure);
    }
    return rows;
}

std::optional<int> CQoSqliteDriver::StepRows(CQodbs& db, const QString& translated, const QVariantList& values,
                                             bool, const std::function<void(const CQoRowView&)>& visit) const
{
    // The engine runs in this program: readying a statement costs no round trip, so none is kept.
    if (db.GetEngine() != QoSqlEngine::Sqlite)
        return std::nullopt;
    return stepSqliteRows(db, translated, translated, values, visit);
}

std::optional<int> CQoSqliteDriver::stepSqliteRows(CQodbs& db, const QString& statement, const QString& reported,
                                                   const QVariantList& values,
                                                   const std::function<void(const CQoRowView&)>& visit) const
{
    sqlite3* handle = sqliteHandle(Handle(db));
    if (handle == nullptr)
        return std::nullopt;
    QSqlError failure;
    const std::optional<int> rows =
        stepSelect(handle, statement, values, [&visit](sqlite3_stmt* st) { visit(CQoSqliteRowView(st)); }, failure);
    if (rows && *rows < 0)
        ReportStatementError(db, QStringLiteral("\n执行下列SQL语句时出错：\n") + reported, failure);
    return rows;
}

QVariant CQoSqliteDriver::DateTimeValue(const CQov& value) const
{
    // SQLite keeps dates as ISO texts.
    const QString iso = value.DateRef().ToIsoText();
    return iso.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(iso);
}

std::optional<int> CQoSqliteDriver::ReadRecords(CQodbs& db, const QString& sql, CQords* single, QList<CQords>* array,
                                                CQords& prototype, CQoDbColArray* columnsOut,
                                                const QVariantList* values) const
{
    // Rows of a declared class come straight from the engine; the values are converted by
    // their declared types as the common reader converts them. The engine runs in this
    // program: readying a statement costs no round trip, so none is kept.
    if (!CheckThread(db) || !db.IsOpen())
        return -1;
    sqlite3* handle = sqliteHandle(Handle(db));
    if (handle == nullptr)
        return -1;
    const QString translated = TranslateSqlDialect(sql, Engine());
    // The engine's message is read before the statement is finalized.
    auto fail = [&] {
        ReportStatementError(db, QStringLiteral("\n执行下列SQL语句时出错：\n") + translated,
                             QSqlError(QStringLiteral("Unable to execute statement"),
                                       QString::fromUtf8(sqlite3_errmsg(handle)), QSqlError::StatementError));
        return -1;
    };
    const QByteArray text = translated.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const int prepared = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    sqlite3_stmt* st = statement.get();
    if (prepared != SQLITE_OK || st == nullptr)
        return fail();
    // A count of values that does not match, or a value the engine refuses, is the common
    // path's to report in the Qt driver's words.
    QList<QByteArray> texts;
    if (values && !bindSqliteValues(st, *values, texts))
        return std::nullopt;

    CQoDbColArray columns;
    prototype.GetColumns(columns);
    if (columnsOut)
        *columnsOut = columns;
    QList<int> positions;
    for (int i = 0; i < columns.size(); ++i)
        if (!columns.at(i).computed && i < prototype.GetValueCount())
            positions << i;
    const int fieldCount = sqlite3_column_count(st);
    if (positions.size() > fieldCount) {
        ReportMissingField(db, columns.at(positions.at(fieldCount)).field, sql);
        return -1;
    }

    // Each row of an array starts as a copy of the prototype as it came in and is filled in
    // place; a single record is read through the prototype.
    const CQords blank = prototype;
    CQords first;
    int rows = 0;
    int rc = SQLITE_DONE;
    std::vector<ColumnTexts> lastTexts(size_t(positions.size()));
    CQodbs::CountStatement();
    while ((single == nullptr || rows < 2) && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        CQords* row = &prototype;
        if (array) {
            array->append(blank);
            row = &array->last();
        }
        for (int n = 0; n < positions.size(); ++n) {
            const int position = positions.at(n);
            readSqliteValue(st, n, row->GetValue(position), columns.at(position).type, array ? &lastTexts[size_t(n)] : nullptr);
        }
        if (single && single != &prototype)
            single->Copy(prototype);
        if (rows == 0)
            first = *row;
        ++rows;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return fail();
    if (rows > 0)
        prototype.Copy(first);
    return rows;
}

// ----------------------------------------------------------------------------- data files

bool CQoSqliteDriver::CreateDatabase(CQodbs& db, const QString& name, const CQoConnInfo& info) const
{
    // A new data file never stands in for an existing one.
    if (QFileInfo::exists(name)) {
        db.ReportError(QStringLiteral("目标数据文件“%1”已存在").arg(name));
        return false;
    }
    CQoConnInfo fileInfo = info;
    fileInfo.catalog = name;
    bool created = false;
    {
        // Shown once below, whichever step failed.
        CQoShowErrors quiet(&db, false);
        created = connectFile(db, fileInfo, false, true);
    }
    Disconnect(db);
    if (!created) {
        if (db.GetShowErrors())
            ShowLastError(db);
        return false;
    }
    RememberInfo(db, fileInfo);
    return db.Open(name, info, false);
}

bool CQoSqliteDriver::DatabaseExists(CQodbs&, const QString& name) const
{
    return QFileInfo(name).isFile();
}

QString CQoSqliteDriver::DatabaseFile(CQodbs&, const QString& database) const
{
    return QFileInfo(database).isFile() ? QFileInfo(database).absoluteFilePath() : QString();
}

bool CQoSqliteDriver::DropDatabase(CQodbs&, const QString& name, const CQoConnInfo&) const
{
    return ShellDeleteFile(name, false);
}

bool CQoSqliteDriver::DeleteDataFile(CQodbs& db, const QString& name, const CQoConnInfo&) const
{
    if (!QFileInfo(name).isFile()) {
        db.SetErrorText(QStringLiteral("数据文件“%1”不存在！").arg(name));
        return false;
    }
    CQoDataFileAlone alone(name);
    if (!alone) {
        db.SetErrorText(QStringLiteral("数据文件“%1”正在被使用，不能删除！").arg(name));
        return false;
    }
    if (!ShellDeleteFile(name, false)) {
        db.SetErrorText(QStringLiteral("数据文件“%1”未能移入回收站！").arg(name));
        return false;
    }
    alone.Forget();
    // A journal left beside a removed file would be played back into the next file of that
    // name, so it goes too: to the trash with the file, or for good when it cannot.
    for (const QString& side : {name + QStringLiteral("-journal"), name + QStringLiteral("-wal"),
                                name + QStringLiteral("-shm")}) {
        if (QFileInfo::exists(side) && (side.endsWith(QStringLiteral("-shm")) || !ShellDeleteFile(side, false)))
            QFile::remove(side);
    }
    return true;
}

bool CQoSqliteDriver::CheckCopyTarget(CQodbs& db, const QString& source, const QString& target,
                                      QString* sourceFile) const
{
    if (QFileInfo::exists(target)) {
        db.ReportError(QStringLiteral("目标数据文件“%1”已存在").arg(target));
        return false;
    }
    if (sourceFile)
        *sourceFile = DatabaseFile(db, source);
    return true;
}

bool CQoSqliteDriver::RenameDatabase(CQodbs& db, const QString& oldName, const QString& newName) const
{
    db.Close();
    // A rename never replaces another data file.
    if (QFileInfo::exists(newName) || !QFile::rename(oldName, newName)) {
        db.ReportError(QStringLiteral("%1 --> %2，改名失败").arg(oldName, newName));
        return false;
    }
    return true;
}

bool CQoSqliteDriver::ListDatabaseSet(CQodbs&, const QString& oldCode, const QString& newCode, const QString& prefix,
                                      bool yearSuffix, QStringList& oldNames, QStringList& newNames) const
{
    // The prefix may begin with a folder; the data files of the set sit in it.
    const QFileInfo pattern(prefix + oldCode);
    const QString head = QFileInfo(prefix).fileName();
    const int plain = int(head.size() + oldCode.size()) + (yearSuffix ? 4 : 0);
    const QDir folder = pattern.absoluteDir();
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files, QDir::Name)) {
        const QString base = f.completeBaseName();
        if (!base.startsWith(pattern.fileName()) || base.size() != plain)
            continue;
        oldNames << f.absoluteFilePath();
        QString renamed = head + newCode + base.mid(pattern.fileName().size());
        if (!f.suffix().isEmpty())
            renamed += u'.' + f.suffix();
        newNames << folder.absoluteFilePath(renamed);
    }
    return true;
}

bool CQoSqliteDriver::CopyDatabase(CQodbs& db, const QString& source, const QString& stamp, const QString& tail,
                                   QString& target) const
{
    if (target.isEmpty()) {
        const QFileInfo f(source);
        const QString ext = f.suffix().toUpper();
        // A copy of the same second goes beside the earlier one, never over it.
        target = MakeUniqueStampedName(
            stamp,
            [&](const QString& s) {
                return QStringLiteral("%1(%2%3).%4").arg(f.path() + u'/' + f.completeBaseName(), s, tail, ext);
            },
            [](const QString& name) { return QFileInfo::exists(name); });
    }
    // Copied through the engine, so that a file in use is copied consistently.
    if (!CopyDataFile(Handle(db), target, false)) {
        db.ReportError(QStringLiteral("%1 --> %2，复制失败").arg(source, target));
        return false;
    }
    return true;
}

// ----------------------------------------------------------------------------- replacing a data file

namespace {

// A rename lasts through a power cut only once its folder is written out.
void syncFolderOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString CQoSqliteDriver::SideDatabaseName(const QString& live, const QString& tag) const
{
    return live + u'.' + tag;
}

bool CQoSqliteDriver::RemoveSideDatabase(CQodbs& db, const QString& side, const CQoConnInfo&) const
{
    for (const QString& file : {side, side + QStringLiteral("-journal"), side + QStringLiteral("-wal"),
                                side + QStringLiteral("-shm")}) {
        if (QFileInfo::exists(file) && !QFile::remove(file)) {
            db.SetErrorText(QStringLiteral("无法删除文件“%1”！").arg(file));
            return false;
        }
    }
    return true;
}

bool CQoSqliteDriver::ReplaceDatabase(CQodbs& db, const QString& live, const QString& side,
                                      const CQoConnInfo&) const
{
    if (!QFileInfo(side).isFile()) {
        db.SetErrorText(QStringLiteral("数据文件“%1”不存在！").arg(side));
        return false;
    }
    // An exclusive lock on the old file proves that nobody is reading or writing it, plays back
    // any journal an interrupted writer left, and keeps others out until the new file is there.
    sqlite3* probe = nullptr;
    bool locked = sqlite3_open_v2(live.toUtf8().constData(), &probe, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    if (locked) {
        sqlite3_busy_timeout(probe, 0);
        locked = sqlite3_exec(probe, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_exec(probe, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (!locked) {
        sqlite3_close(probe);
        db.SetErrorText(QStringLiteral("数据文件“%1”正在被使用，无法替换！").arg(live));
        return false;
    }
    Disconnect(db);
    const QByteArray from = QFile::encodeName(side);
    const QByteArray to = QFile::encodeName(live);
    const bool renamed = ::rename(from.constData(), to.constData()) == 0;
    sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(probe);
    if (!renamed) {
        db.SetErrorText(QStringLiteral("%1 --> %2，改名失败").arg(side, live));
        return false;
    }
    syncFolderOf(live);
    return true;
}
