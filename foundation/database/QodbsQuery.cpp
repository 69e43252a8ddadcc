#include "foundation/database/Qodbs.h"

#include "foundation/database/QodbsNative.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>

int FieldsToColumns(const QSqlRecord& fields, CQoDbColArray& out)
{
    out.clear();
    for (int i = 0; i < fields.count(); ++i) {
        const QSqlField f = fields.field(i);
        const int type = f.metaType().isValid() ? QoTypeFromMetaType(f.metaType()) : int(QoTypeNone);
        CQoDbCol column(f.name(), f.name(), type, qMax(0, f.length()), 0, qMax(0, f.precision()));
        column.type = type;
        out << column;
    }
    return int(out.size());
}

bool FindTableEntryByName(CQoTable& out, const QString& table, const QList<CQoTable>& list)
{
    for (const CQoTable& entry : list) {
        if (entry.record.GetTableName(entry.nTab).compare(table, Qt::CaseInsensitive) != 0)
            continue;
        if (&out != &entry) {
            out.nTab = entry.nTab;
            out.record = CQords(entry.record.TableClass());
        }
        return true;
    }
    return false;
}

bool CQodbs::OpenRecordset(QSqlQuery& rs, const QString& sql)
{
    return openRecordset(rs, sql, false);
}

bool CQodbs::openRecordset(QSqlQuery& rs, const QString& sql, bool streaming)
{
    if (!CheckThread() || !IsOpen())
        return false;
    const QString translated = TranslateSqlDialect(sql, m_engine);
    rs = QSqlQuery(m_db);
    if (!ExecTranslated(rs, translated, QStringLiteral("\n执行下列SQL语句时出错：\n") + translated, false, streaming))
        return false;
    rs.next();
    return true;
}

void CQodbs::CloseRecordset(QSqlQuery& rs)
{
    rs.finish();
    rs = QSqlQuery();
}

int CQodbs::Query(const QString& sql, CQords& target, CQords* prototype, CQoDbColArray* columns)
{
    return queryRows(sql, &target, nullptr, prototype, columns);
}

int CQodbs::Query(const QString& sql, QList<CQords>& target, CQords* prototype, CQoDbColArray* columns)
{
    target.clear();
    return queryRows(sql, nullptr, &target, prototype, columns);
}

namespace {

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
// goes through it.
void readSqliteValue(sqlite3_stmt* st, int i, CQov& value, int declaredType)
{
    const int stored = sqlite3_column_type(st, i);
    switch (value.GetClass()) {
    case QoTypeWChar:
    case QoTypeLongVarWChar:
        if (stored == SQLITE_TEXT) {
            const auto* text = static_cast<const QChar*>(sqlite3_column_text16(st, i));
            qsizetype size = sqlite3_column_bytes16(st, i) / 2;
            while (size > 0 && text[size - 1].isSpace())
                --size;
            value.TextRef() = size > 0 ? QString(text, size) : QStringLiteral("");
            return;
        }
        break;
    case QoTypeInteger:
    case QoTypeBoolean:
        if (stored == SQLITE_INTEGER) {
            value.IntRef() = qint32(sqlite3_column_int64(st, i));
            return;
        }
        break;
    case QoTypeDouble:
    case QoTypeCurrency:
        if (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER) {
            value.DoubleRef() = sqlite3_column_double(st, i);
            return;
        }
        break;
    default:
        break;
    }
    value.FromSqlValue(sqliteValue(st, i), declaredType);
}

} // namespace

int CQodbs::queryRows(const QString& sql, CQords* single, QList<CQords>* array, CQords* prototype,
                      CQoDbColArray* columnsOut)
{
    // Rows of a declared class read from an SQLite file come straight from the engine; the
    // values are converted by their declared types either way.
    if (prototype && m_engine == QoSqlEngine::Sqlite)
        return querySqliteRows(sql, single, array, *prototype, columnsOut);

    // Nothing else runs while the rows are read, so they may stream.
    QSqlQuery rs;
    if (!openRecordset(rs, sql, true))
        return -1;
    CQoDbColArray columns;
    CQords buffer;
    CQords* row = prototype;
    if (prototype) {
        prototype->GetColumns(columns);
    } else {
        FieldsToColumns(rs.record(), columns);
        buffer = CQords(columns);
        row = &buffer;
    }
    if (columnsOut)
        *columnsOut = columns;

    // The n-th stored column reads the n-th field of the result.
    QList<int> positions;
    for (int i = 0; i < columns.size(); ++i)
        if (!columns.at(i).computed && i < row->GetValueCount())
            positions << i;
    const int fieldCount = rs.record().count();
    if (positions.size() > fieldCount) {
        ReportError(QStringLiteral("查询结果缺少字段“%1”\n%2").arg(columns.at(positions.at(fieldCount)).field, sql));
        CloseRecordset(rs);
        return -1;
    }

    CQords first;
    int rows = 0;
    while (!IsEof(rs) && (single == nullptr || rows < 2)) {
        for (int n = 0; n < positions.size(); ++n) {
            const int position = positions.at(n);
            // The declared type decides, whatever the driver delivers.
            row->GetValue(position).FromSqlValue(rs.value(n), columns.at(position).type);
        }
        if (single) {
            if (single != row)
                single->Copy(*row);
        } else {
            array->append(*row);
        }
        if (prototype && rows == 0)
            first = *row;
        ++rows;
        MoveNext(rs);
    }
    if (prototype && rows > 0)
        prototype->Copy(first);
    CloseRecordset(rs);
    return rows;
}

int CQodbs::querySqliteRows(const QString& sql, CQords* single, QList<CQords>* array, CQords& prototype,
                            CQoDbColArray* columnsOut)
{
    if (!CheckThread() || !IsOpen())
        return -1;
    sqlite3* handle = SqliteHandle(m_db);
    if (handle == nullptr)
        return -1;
    const QString translated = TranslateSqlDialect(sql, m_engine);
    const QString context = QStringLiteral("\n执行下列SQL语句时出错：\n") + translated;
    auto fail = [&](sqlite3_stmt* st) {
        ReportSqlError(context, true,
                       QSqlError(QStringLiteral("Unable to execute statement"), QString::fromUtf8(sqlite3_errmsg(handle)),
                                 QSqlError::StatementError));
        sqlite3_finalize(st);
        return -1;
    };
    const QByteArray text = translated.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK || st == nullptr)
        return fail(st);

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
        sqlite3_finalize(st);
        ReportError(QStringLiteral("查询结果缺少字段“%1”\n%2").arg(columns.at(positions.at(fieldCount)).field, sql));
        return -1;
    }

    // Each row of an array starts as a copy of the prototype as it came in and is filled in
    // place; a single record is read through the prototype.
    const CQords blank = prototype;
    CQords first;
    int rows = 0;
    int rc = SQLITE_DONE;
    while ((single == nullptr || rows < 2) && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        CQords* row = &prototype;
        if (array) {
            array->append(blank);
            row = &array->last();
        }
        for (int n = 0; n < positions.size(); ++n) {
            const int position = positions.at(n);
            readSqliteValue(st, n, row->GetValue(position), columns.at(position).type);
        }
        if (single && single != &prototype)
            single->Copy(prototype);
        if (rows == 0)
            first = *row;
        ++rows;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return fail(st);
    sqlite3_finalize(st);
    if (rows > 0)
        prototype.Copy(first);
    return rows;
}

int CQodbs::QueryValues(const QString& sql, QList<CQov>& values)
{
    QString text = sql.trimmed();
    if (text.toUpper().indexOf(QLatin1String("SELECT")) != 0)
        text = QStringLiteral("Select Count(*),") + text;
    QList<CQords> rows;
    const int n = Query(text, rows);
    if (n < 0)
        return -1;
    if (n == 0 || rows.first().GetValueCount() == 0)
        return 0;
    const CQords& row = rows.first();
    const int count = row.GetValue(0).GetIntOr(0);
    values << row.GetValue(0);
    for (int i = 1; i < row.GetValueCount(); ++i)
        values << (count != 0 ? row.GetValue(i) : CQov::OfType(row.GetValue(i).GetType()));
    return count;
}

int CQodbs::QueryCount(const QString& sql)
{
    QList<CQov> scratch;
    return QueryValues(sql, scratch);
}

int CQodbs::QueryInt(const QString& sql, int& out)
{
    out = 0;
    QList<CQov> values;
    const int n = QueryValues(sql, values);
    if (n > 0 && values.size() > 1)
        out = values.at(1).GetInt(0);
    return n;
}

int CQodbs::QueryDouble(const QString& sql, double& out)
{
    out = 0.0;
    QList<CQov> values;
    const int n = QueryValues(sql, values);
    if (n > 0 && values.size() > 1)
        out = values.at(1).GetDouble();
    return n;
}

int CQodbs::QueryText(const QString& sql, QString& out)
{
    out.clear();
    QList<CQov> values;
    const int n = QueryValues(sql, values);
    if (n > 0 && values.size() > 1)
        out = values.at(1).ToText();
    return n;
}

int CQodbs::GetInt(const QString& sql)
{
    int v = 0;
    QueryInt(sql, v);
    return v;
}

double CQodbs::GetDouble(const QString& sql)
{
    double v = 0.0;
    QueryDouble(sql, v);
    return v;
}

QString CQodbs::GetText(const QString& sql)
{
    QString v;
    QueryText(sql, v);
    return v;
}

int CQodbs::CountRecords(const QString& table, const QString& columns, const QString& where)
{
    const QString tail = QStringLiteral(" From %1 %2").arg(table, where);
    if (columns.isEmpty())
        return QueryCount(QStringLiteral("Select Count(*) %1").arg(tail));
    if (columns.contains(u',')) {
        QList<CQords> groups;
        return Query(QStringLiteral("Select Count(*) %1 Group By %2").arg(tail, columns), groups);
    }
    return QueryCount(QStringLiteral("Select Count(Distinct %1) %2").arg(columns, tail));
}

// ----------------------------------------------------------------------------- commands

void CQodbs::reportCommandError(const QSqlError& error, const QString& text)
{
    QString message = error.driverText();
    if (!error.databaseText().isEmpty())
        message += QStringLiteral("：") + error.databaseText().trimmed();
    SetErrorText(message + QStringLiteral("\n") + text);
}

namespace {

// Binds one value as the Qt SQLite driver binds it; false when the engine refuses it. Texts
// and bytes stay in values until the row has run.
int bindSqliteValue(sqlite3_stmt* st, int i, const QVariant& value)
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
        const QString* text = static_cast<const QString*>(value.constData());
        return sqlite3_bind_text16(st, n, text->utf16(), int(text->size() * sizeof(QChar)), SQLITE_STATIC);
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

} // namespace

int CQodbs::RunCommandRows(const QString& sql, int rowCount, const std::function<void(int, QVariantList&)>& fill)
{
    if (!CheckThread())
        return -1;
    if (m_engine == QoSqlEngine::Sqlite && IsOpen())
        return runSqliteRows(TranslateSqlDialect(sql, m_engine), rowCount, fill);
    QSqlQuery command;
    if (!PrepareCommand(command, sql))
        return -1;
    SetRowsAffected(0);
    int affected = 0;
    QVariantList values;
    for (int row = 0; row < rowCount; ++row) {
        values.clear();
        fill(row, values);
        for (int n = 0; n < values.size(); ++n)
            command.bindValue(n, values.at(n));
        if (!RunCommand(command))
            return 0;
        affected += qMax(0, GetRowsAffected());
    }
    SetRowsAffected(affected);
    return 1;
}

int CQodbs::runSqliteRows(const QString& translated, int rowCount, const std::function<void(int, QVariantList&)>& fill)
{
    sqlite3* handle = SqliteHandle(m_db);
    if (handle == nullptr)
        return -1;
    // The messages are the ones the Qt driver gives for the same failures.
    auto fail = [&](sqlite3_stmt* st, const QString& what, QSqlError::ErrorType type, int result) {
        reportCommandError(QSqlError(what, QString::fromUtf8(sqlite3_errmsg(handle)), type, QString::number(result)),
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
    SetRowsAffected(0);
    const int parameters = sqlite3_bind_parameter_count(st);
    int affected = 0;
    QVariantList values;
    for (int row = 0; row < rowCount; ++row) {
        values.clear();
        fill(row, values);
        if (values.size() != parameters) {
            reportCommandError(QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError),
                               translated);
            sqlite3_finalize(st);
            return 0;
        }
        for (int n = 0; n < values.size(); ++n) {
            const int bound = bindSqliteValue(st, n, values.at(n));
            if (bound != SQLITE_OK) {
                fail(st, QStringLiteral("Unable to bind parameters"), QSqlError::StatementError, bound);
                return 0;
            }
        }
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
    SetRowsAffected(affected);
    return 1;
}

bool CQodbs::PrepareCommand(QSqlQuery& command, const QString& sql)
{
    if (!CheckThread())
        return false;
    const QString translated = TranslateSqlDialect(sql, m_engine);
    if (!IsOpen()) {
        SetErrorText(QStringLiteral("执行下列SQL语句时数据库未打开！\n%1").arg(translated));
        return false;
    }
    command = QSqlQuery(m_db);
    QSqlError error;
    if (brokenConnection(&error) || !command.prepare(translated)) {
        reportCommandError(error.type() != QSqlError::NoError ? error : command.lastError(), translated);
        return false;
    }
    return true;
}

bool CQodbs::RunCommand(QSqlQuery& command)
{
    if (!CheckThread())
        return false;
    // A failed server transaction keeps its first error.
    if (m_transDepth > 0 && transactionFailed())
        return false;
    QSqlError error;
    if (brokenConnection(&error) || !command.exec()) {
        reportCommandError(error.type() != QSqlError::NoError ? error : command.lastError(), command.lastQuery());
        return false;
    }
    m_rowsAffected = command.numRowsAffected();
    return true;
}
