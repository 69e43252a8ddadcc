#include "foundation/database/QoAccessSource.h"

#include "foundation/database/AccessFunctions.h"
#include "foundation/database/SqlFunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlQuery>

#include <mdbtools.h>

#include <cstring>
#include <vector>
#include <memory>

namespace {

sqlite3* memoryHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || db.driver() == nullptr)
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

// What one open Access source keeps: the file, and the tables not copied in yet by their
// upper-case names.
struct AccessFile {
    MdbHandle* mdb = nullptr;
    QHash<QString, QString> pending;
    ~AccessFile()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

struct OpenFiles {
    QMutex mutex;
    QHash<QString, std::shared_ptr<AccessFile>> byConnection;
};

OpenFiles& openFiles()
{
    static OpenFiles files;
    return files;
}

std::shared_ptr<AccessFile> fileOf(const QString& connection)
{
    OpenFiles& f = openFiles();
    QMutexLocker lock(&f.mutex);
    return f.byConnection.value(connection);
}

QString quoteMdbName(const QString& name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString mdbDeclaredType(const MdbColumn* col)
{
    switch (col->col_type) {
    case MDB_BOOL:
        return QStringLiteral("BIT");
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return QStringLiteral("INTEGER");
    case MDB_FLOAT:
    case MDB_DOUBLE:
        return QStringLiteral("DOUBLE");
    case MDB_MONEY:
        return QStringLiteral("MONEY");
    case MDB_NUMERIC:
        return QStringLiteral("NUMERIC(%1,%2)").arg(col->col_prec).arg(col->col_scale);
    case MDB_DATETIME:
        return QStringLiteral("DATETIME");
    case MDB_TEXT:
        return QStringLiteral("VARCHAR(%1)").arg(qMax(1, col->col_size));
    case MDB_OLE:
    case MDB_BINARY:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("LONGTEXT");
    }
}

// The length of a text that is not empty and plain ASCII, else -1.
int asciiLength(const char* text)
{
    int n = 0;
    for (; text[n] != 0; ++n) {
        if (static_cast<unsigned char>(text[n]) >= 0x80)
            return -1;
    }
    return n > 0 ? n : -1;
}

// Binds value i of the statement to what the column holds on the row just fetched, as the Qt
// driver binds that value: numbers from the row's bytes, the others from libmdb's text of them
// (text), a text in UTF-8 as it is. kept holds any other text until the row has run.
int bindMdbValue(sqlite3_stmt* st, int i, MdbHandle* mdb, const MdbColumn* col, const char* text, QString& kept)
{
    const int n = i + 1;
    const int start = col->cur_value_start;
    const int len = col->cur_value_len;
    const unsigned char* p = mdb->pg_buf + start;
    auto fixed = [&](int size) { return len >= size && start >= 0 && start + size <= int(sizeof(mdb->pg_buf)); };
    switch (col->col_type) {
    case MDB_BOOL:
        // Access's true is -1.
        return sqlite3_bind_int(st, n, text[0] == '1' ? -1 : 0);
    case MDB_BYTE:
        return fixed(1) ? sqlite3_bind_int(st, n, int(p[0])) : sqlite3_bind_null(st, n);
    case MDB_INT: {
        if (!fixed(2))
            return sqlite3_bind_null(st, n);
        qint16 v;
        std::memcpy(&v, p, 2);
        return sqlite3_bind_int(st, n, int(v));
    }
    case MDB_LONGINT: {
        if (!fixed(4))
            return sqlite3_bind_null(st, n);
        qint32 v;
        std::memcpy(&v, p, 4);
        return sqlite3_bind_int(st, n, int(v));
    }
    case MDB_FLOAT: {
        if (!fixed(4))
            return sqlite3_bind_null(st, n);
        float v;
        std::memcpy(&v, p, 4);
        return sqlite3_bind_double(st, n, double(v));
    }
    case MDB_DOUBLE: {
        if (!fixed(8))
            return sqlite3_bind_null(st, n);
        double v;
        std::memcpy(&v, p, 8);
        return sqlite3_bind_double(st, n, v);
    }
    case MDB_MONEY: {
        if (!fixed(8))
            return sqlite3_bind_null(st, n);
        qint64 v;
        std::memcpy(&v, p, 8);
        return sqlite3_bind_double(st, n, double(v) / 10000.0);
    }
    case MDB_NUMERIC:
        return len > 0 ? sqlite3_bind_double(st, n, QString::fromUtf8(text).toDouble()) : sqlite3_bind_null(st, n);
    case MDB_OLE:
    case MDB_BINARY:
        return sqlite3_bind_null(st, n);
    case MDB_DATETIME:
        if (len <= 0)
            return sqlite3_bind_null(st, n);
        break;
    default:
        break;
    }
    // libmdb tells an empty text from a null one no longer: both read as empty text.
    if (const int ascii = asciiLength(text); ascii > 0)
        return sqlite3_bind_text(st, n, text, ascii, SQLITE_STATIC);
    // Other text libmdb gives as UTF-8 (an empty one too) is the engine's own encoding: bound
    // as it is, without a round trip through UTF-16; a text that is no UTF-8 takes the
    // conversion's repairs.
    if (const QByteArrayView utf8(text, qstrlen(text)); utf8.isValidUtf8())
        return sqlite3_bind_text(st, n, text, int(utf8.size()), SQLITE_STATIC);
    // A null text is bound as null, as BindSqliteValue binds one.
    kept = QString::fromUtf8(text);
    return kept.isNull() ? sqlite3_bind_null(st, n)
                         : sqlite3_bind_text16(st, n, kept.utf16(), int(kept.size() * sizeof(QChar)), SQLITE_STATIC);
}

bool isMdbSystemTable(const MdbCatalogEntry* entry)
{
    return (entry->flags & 0x80000002) != 0 || QString::fromUtf8(entry->object_name).startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive);
}

// The columns whose value is read from the row's own bytes (mdbColumnValue): libmdb's text of
// them is never needed, and its text of a number, a money amount above all, costs more than the
// rest of the copy.
bool readsMdbBytes(const MdbColumn* col)
{
    switch (col->col_type) {
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_MONEY:
    case MDB_OLE:
    case MDB_BINARY:
        return true;
    default:
        return false;
    }
}

// The text columns, whose text is taken from libmdb for each row rather than bound to a
// buffer: the copy into the buffer costs as much as the reading.
bool readsMdbText(const MdbColumn* col)
{
    return col->col_type == MDB_TEXT;
}

// The text of a text column on the row just fetched, as libmdb would have put it in a bound
// buffer: empty for a null or empty value, cut to the buffer's size. The caller frees it.
char* mdbColumnText(MdbHandle* mdb, const MdbColumn* col)
{
    if (col->cur_value_len <= 0)
        return g_strdup("");
    char* text = mdb_col_to_string(mdb, mdb->pg_buf, col->cur_value_start, col->col_type, col->cur_value_len);
    if (text == nullptr)
        return g_strdup("");
    if (mdb->bind_size > 0 && std::strlen(text) >= mdb->bind_size)
        text[mdb->bind_size - 1] = 0;
    return text;
}

// Copies one table's rows into the in-memory database, through one prepared statement of the
// engine.
bool copyMdbTable(MdbHandle* mdb, sqlite3* handle, const QString& name, QString* error)
{
    const QByteArray latin = name.toUtf8();
    MdbTableDef* table = mdb_read_table_by_name(mdb, const_cast<gchar*>(latin.constData()), MDB_TABLE);
    if (table == nullptr) {
        *error = QStringLiteral("不能读取表“%1”！").arg(name);
        return false;
    }
    if (handle == nullptr) {
        *error = QStringLiteral("不能读取表“%1”！").arg(name);
        mdb_free_tabledef(table);
        return false;
    }
    mdb_read_columns(table);
    const int n = int(table->num_cols);
    std::vector<std::unique_ptr<char[]>> buffers;
    QStringList marks;
    for (int i = 0; i < n; ++i) {
        buffers.emplace_back(new char[MDB_BIND_SIZE]);
        buffers.back()[0] = 0;
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (!readsMdbBytes(col) && !readsMdbText(col))
            mdb_bind_column(table, i + 1, buffers.back().get(), nullptr);
        marks << QStringLiteral("?");
    }
    const QByteArray sql = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoteMdbName(name), marks.join(u',')).toUtf8();
    sqlite3_stmt* st = nullptr;
    int result = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &st, nullptr);
    QString failed = QStringLiteral("Unable to execute statement");
    QStringList kept(n);
    // The texts read for the row, freed once it has run.
    std::vector<char*> texts(size_t(n), nullptr);
    const auto freeTexts = [&texts] {
        for (char*& text : texts) {
            g_free(text);
            text = nullptr;
        }
    };
    mdb_rewind_table(table);
    while (result == SQLITE_OK && mdb_fetch_row(table)) {
        for (int i = 0; i < n && result == SQLITE_OK; ++i) {
            const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, i));
            const char* text = buffers[i].get();
            if (readsMdbText(col))
                text = texts[size_t(i)] = mdbColumnText(mdb, col);
            result = bindMdbValue(st, i, mdb, col, text, kept[i]);
        }
        if (result != SQLITE_OK) {
            failed = QStringLiteral("Unable to bind parameters");
            break;
        }
        result = sqlite3_step(st);
        if (result == SQLITE_DONE)
            result = sqlite3_reset(st);
        else
            failed = QStringLiteral("Unable to fetch row");
        freeTexts();
    }
    freeTexts();
    // The words the Qt driver gives for the same failure: the engine's message, then its own.
    if (result != SQLITE_OK)
        *error = QString::fromUtf8(sqlite3_errmsg(handle)) + u' ' + failed;
    sqlite3_finalize(st);
    mdb_free_tabledef(table);
    return result == SQLITE_OK;
}

// Access's own wildcards in the literal after each Like: "*" and "?" become SQLite's "%" and
// "_", and a "%" or "_" that Access takes as itself is escaped.
QString accessLikePatterns(const QString& statement)
{
    QString out;
    const qsizetype n = statement.size();
    bool afterLike = false;
    for (qsizetype i = 0; i < n;) {
        const QChar c = statement[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (statement[j] == close) {
                    // A doubled quote is one quote inside the literal.
                    if (close != u']' && j + 1 < n && statement[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const QString piece = statement.mid(i, qMin(j + 1, n) - i);
            if (afterLike && c == u'\'') {
                QString pattern;
                bool escaped = false;
                for (qsizetype k = 1; k + 1 < piece.size(); ++k) {
                    const QChar p = piece[k];
                    if (p == u'*')
                        pattern += u'%';
                    else if (p == u'?')
                        pattern += u'_';
                    else if (p == u'%' || p == u'_' || p == u'\\') {
                        pattern += u'\\';
                        pattern += p;
                        escaped = true;
                    } else
                        pattern += p;
                }
                out += u'\'' + pattern + u'\'';
                if (escaped)
                    out += QStringLiteral(" ESCAPE '\\'");
            } else {
                out += piece;
            }
            afterLike = false;
            i = j + 1;
            continue;
        }
        if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (statement[j].isLetterOrNumber() || statement[j] == u'_'))
                ++j;
            const QString word = statement.mid(i, j - i);
            afterLike = word.compare(QStringLiteral("like"), Qt::CaseInsensitive) == 0;
            out += word;
            i = j;
            continue;
        }
        if (!c.isSpace())
            afterLike = false;
        out += c;
        ++i;
    }
    return out;
}

} // namespace

bool IsJetFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(32);
    return head.mid(4).startsWith("Standard Jet DB") || head.mid(4).startsWith("Standard ACE DB");
}

bool IsReadingStatement(const QString& statement)
{
    static const QStringList changing = {
        QStringLiteral("insert"), QStringLiteral("update"),  QStringLiteral("delete"), QStringLiteral("merge"),
        QStringLiteral("into"),   QStringLiteral("drop"),    QStringLiteral("alter"),  QStringLiteral("create"),
        QStringLiteral("exec"),   QStringLiteral("execute"), QStringLiteral("truncate"), QStringLiteral("grant"),
        QStringLiteral("revoke"), QStringLiteral("attach"),  QStringLiteral("detach"), QStringLiteral("pragma"),
        QStringLiteral("call"),   QStringLiteral("set"),     QStringLiteral("use")};
    QStringList words;
    bool endSeen = false;
    const qsizetype n = statement.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = statement[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            while (i < n && statement[i] != close)
                ++i;
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && statement[i + 1] == u'-') {
            while (i < n && statement[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && statement[i + 1] == u'*') {
            const qsizetype end = statement.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == u';') {
            endSeen = true;
            ++i;
            continue;
        }
        if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (statement[j].isLetterOrNumber() || statement[j] == u'_'))
                ++j;
            // A second statement after a semicolon is never a reading one of ours.
            if (endSeen)
                return false;
            words << statement.mid(i, j - i).toLower();
            i = j;
            continue;
        }
        ++i;
    }
    if (words.isEmpty() || (words.first() != u"select" && words.first() != u"with"))
        return false;
    for (const QString& w : words) {
        if (changing.contains(w))
            return false;
    }
    return true;
}

bool CQoAccessDriver::Connect(CQodbs& db, const CQoConnInfo& info, bool singleUser) const
{
    Q_UNUSED(singleUser);
    const QString path = info.catalog;
    if (!QFileInfo(path).isFile()) {
        db.SetErrorText(QStringLiteral("数据文件“%1”不存在！").arg(path));
        return false;
    }
    // Text of JET3 files from Chinese systems is GB18030; libmdb reads the charset when the
    // file opens.
    qputenv("MDB_JET3_CHARSET", "GB18030");
    auto file = std::make_shared<AccessFile>();
    file->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (file->mdb == nullptr || mdb_read_catalog(file->mdb, MDB_TABLE) == nullptr) {
        db.SetErrorText(QStringLiteral("“%1”不是可以读取的Access数据文件！").arg(path));
        return false;
    }
    mdb_set_date_fmt(file->mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(file->mdb);

    QSqlDatabase& handle = Handle(db);
    handle = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName(db));
    handle.setDatabaseName(QStringLiteral(":memory:"));
    if (!handle.open()) {
        db.ReportSqlError(QString(), true, handle.lastError());
        return false;
    }
    sqlite3* native = memoryHandle(handle);
    QString error;
    if (native == nullptr || !RegisterSqliteFunctions(native, &error) || !RegisterAccessFunctions(native, &error)) {
        db.SetErrorText(error);
        return false;
    }
    QSqlQuery q(handle);
    for (guint i = 0; i < file->mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(file->mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || isMdbSystemTable(entry))
            continue;
        MdbTableDef* table = mdb_read_table(entry);
        if (table == nullptr)
            continue;
        mdb_read_columns(table);
        QStringList columns;
        for (guint c = 0; c < table->num_cols; ++c) {
            const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, c));
            columns << quoteMdbName(QString::fromUtf8(col->name)) + u' ' + mdbDeclaredType(col);
        }
        const QString name = QString::fromUtf8(entry->object_name);
        mdb_free_tabledef(table);
        if (!q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteMdbName(name), columns.join(u',')))) {
            db.ReportSqlError(path, true, q.lastError());
            return false;
        }
        file->pending.insert(name.toUpper(), name);
    }
    if (!q.exec(QStringLiteral("PRAGMA query_only=ON"))) {
        db.ReportSqlError(path, true, q.lastError());
        return false;
    }
    OpenFiles& f = openFiles();
    QMutexLocker lock(&f.mutex);
    f.byConnection.insert(ConnectionName(db), file);
    return true;
}

void CQoAccessDriver::ForgetConnection(CQodbs& db) const
{
    OpenFiles& f = openFiles();
    QMutexLocker lock(&f.mutex);
    f.byConnection.remove(ConnectionName(db));
}

bool CQoAccessDriver::PrepareStatement(CQodbs& db, QString& statement, QSqlError* error) const
{
    if (!IsReadingStatement(statement)) {
        *error = QSqlError(QStringLiteral("read-only source"), QStringLiteral("数据源只能读取，不能修改！"),
                           QSqlError::StatementError);
        return false;
    }
    const std::shared_ptr<AccessFile> file = fileOf(ConnectionName(db));
    if (file && !file->pending.isEmpty()) {
        // Every name in the statement outside literals that is a table not copied yet.
        QStringList wanted;
        const qsizetype n = statement.size();
        for (qsizetype i = 0; i < n;) {
            const QChar c = statement[i];
            if (c == u'\'') {
                ++i;
                while (i < n && statement[i] != u'\'')
                    ++i;
                ++i;
                continue;
            }
            if (c == u'"' || c == u'[') {
                const QChar close = c == u'[' ? QChar(u']') : c;
                const qsizetype end = statement.indexOf(close, i + 1);
                const QString name = statement.mid(i + 1, (end < 0 ? n : end) - i - 1).toUpper();
                if (file->pending.contains(name))
                    wanted << name;
                i = end < 0 ? n : end + 1;
                continue;
            }
            if (c.isLetterOrNumber() || c == u'_') {
                qsizetype j = i;
                while (j < n && (statement[j].isLetterOrNumber() || statement[j] == u'_'))
                    ++j;
                const QString word = statement.mid(i, j - i).toUpper();
                if (file->pending.contains(word))
                    wanted << word;
                i = j;
                continue;
            }
            ++i;
        }
        if (!wanted.isEmpty()) {
            QSqlDatabase& handle = Handle(db);
            QSqlQuery q(handle);
            q.exec(QStringLiteral("PRAGMA query_only=OFF"));
            handle.transaction();
            QString why;
            bool ok = true;
            for (const QString& key : std::as_const(wanted)) {
                if (!file->pending.contains(key))
                    continue;
                ok = copyMdbTable(file->mdb, memoryHandle(handle), file->pending.value(key), &why);
                if (!ok)
                    break;
                file->pending.remove(key);
            }
            if (ok)
                handle.commit();
            else
                handle.rollback();
            q.exec(QStringLiteral("PRAGMA query_only=ON"));
            if (!ok) {
                *error = QSqlError(why, why, QSqlError::StatementError);
                return false;
            }
        }
    }
    // The rest is SQLite's: Like patterns, Left and Right calls and Top n in its forms.
    statement = TranslateSqlDialect(accessLikePatterns(statement), QoSqlEngine::Sqlite);
    return true;
}

std::optional<int> CQoAccessDriver::StepRows(CQodbs& db, const QString& translated, const QVariantList& values, bool,
                                             const std::function<void(const CQoRowView&)>& visit) const
{
    // A statement refused, or a table that cannot be copied in, is the common path's to report.
    QString statement = translated;
    QSqlError refused;
    if (!PrepareStatement(db, statement, &refused))
        return std::nullopt;
    return stepSqliteRows(db, statement, translated, values, visit);
}

namespace {
bool refuseAccessChange(CQodbs& db)
{
    db.SetErrorText(QStringLiteral("数据源只能读取，不能修改！"));
    return false;
}
} // namespace

bool CQoAccessDriver::CreateDatabase(CQodbs& db, const QString&, const CQoConnInfo&) const { return refuseAccessChange(db); }
bool CQoAccessDriver::DropDatabase(CQodbs& db, const QString&, const CQoConnInfo&) const { return refuseAccessChange(db); }
bool CQoAccessDriver::DeleteDataFile(CQodbs& db, const QString&, const CQoConnInfo&) const { return refuseAccessChange(db); }
bool CQoAccessDriver::RenameDatabase(CQodbs& db, const QString&, const QString&) const { return refuseAccessChange(db); }
bool CQoAccessDriver::CopyDatabase(CQodbs& db, const QString&, const QString&, const QString&, QString&) const
{
    return refuseAccessChange(db);
}
bool CQoAccessDriver::ReplaceDatabase(CQodbs& db, const QString&, const QString&, const CQoConnInfo&) const
{
    return refuseAccessChange(db);
}
