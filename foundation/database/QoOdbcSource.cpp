/*
 * Reads outside databases through Qt's QODBC driver and turns down statements that are not reads.
 * Connect checks the data source name, builds the connection string and opens the handle;
 * PrepareStatement then vets a statement and passes it through an optional filter shared by the
 * whole process. Tables and columns come from Qt's metadata calls, while the list of databases is
 * a Select that takes the same PrepareStatement step. The operations that create, copy, rename or
 * drop databases end in one shared refusal.
 */
#include "foundation/database/QoOdbcSource.h"

#include "foundation/database/QoAccessSource.h"

#include <QMutex>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The mutex guards fn, which is empty until a filter is set; hold it both to replace fn and to
// call it.
struct OdbcFilter {
    QMutex mutex;
    std::function<QString(const QString&)> fn;
};

OdbcFilter& odbcStatementFilter()
{
    static OdbcFilter f;
    return f;
}

// A value of a connection string: as it is when it is plain, in braces (with "}" doubled)
// when it holds what would end it or start another key, so that it always stays one value.
// Not every driver reads braces, so plain values go without.
QString odbcBraced(const QString& value)
{
    static const QString special = QStringLiteral(";{}=");
    // Blanks at either end also call for braces. An empty value counts as plain.
    bool plain = value == value.trimmed();
    for (const QChar c : value)
        plain = plain && !special.contains(c);
    if (plain)
        return value;
    QString v = value;
    // Double the closing braces before wrapping, or the outer one would be doubled too: a;b}
    // becomes a;b}} and then {a;b}}}.
    v.replace(u'}', QStringLiteral("}}"));
    return u'{' + v + u'}';
}

// Sends nothing to the server: it sets the error text and returns false, so a caller can return
// its result directly.
bool refuseOdbcChange(CQodbs& db)
{
    db.SetErrorText(QStringLiteral("数据源只能读取，不能修改！"));
    return false;
}

// The type of a column in the words CanonicalSqlType reads, from what ODBC told of it.
QString odbcTypeOf(const QSqlField& field)
{
    // ODBC's SQL_NUMERIC and SQL_DECIMAL keep their digits and scale.
    if (field.typeID() == 2 || field.typeID() == 3)
        return QStringLiteral("numeric(%1,%2)").arg(field.length()).arg(qMax(0, field.precision()));
    // Numeric and decimal columns have already returned above with their digits and scale; the
    // rest go by the Qt type the driver chose.
    switch (field.metaType().id()) {
    case QMetaType::Bool:
        return QStringLiteral("bit");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QStringLiteral("integer");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("double");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return QStringLiteral("datetime");
    case QMetaType::QByteArray:
        return QStringLiteral("blob");
    default:
        // The length is kept only from 1 to 7999: 50 gives varchar(50), while 0, a negative length
        // or 8000 gives text.
        return field.length() > 0 && field.length() < 8000 ? QStringLiteral("varchar(%1)").arg(field.length())
                                                            : QStringLiteral("text");
    }
}

} // namespace

bool CQoOdbcDriver::IsPlainDataSourceName(const QString& name)
{
    // The characters the ODBC specification keeps out of data source names.
    static const QString reserved = QStringLiteral("[]{}(),;?*=!@\\");
    // Outer blanks are refused rather than trimmed, because ConnectString writes the name exactly
    // as given.
    if (name.trimmed().isEmpty() || name != name.trimmed() || name.size() > 32)
        return false;
    for (const QChar c : name) {
        if (reserved.contains(c) || c.unicode() < 0x20)
            return false;
    }
    return true;
}

// Expects a name that has passed IsPlainDataSourceName. Connect cuts off the first four
// characters, so the text must keep starting with "DSN=". Server erp, user sa and catalog a;b
// without a password give DSN=erp;UID=sa;DATABASE={a;b}.
QString CQoOdbcDriver::ConnectString(const CQoConnInfo& info)
{
    // Drivers look the data source up again by the name as written, braces and all, so the
    // name goes plain; one that would end the value early is refused by IsPlainDataSourceName.
    QString text = QStringLiteral("DSN=") + info.server;
    if (!info.user.isEmpty())
        text += QStringLiteral(";UID=") + odbcBraced(info.user);
    if (!info.password.isEmpty())
        text += QStringLiteral(";PWD=") + odbcBraced(info.password);
    if (!info.catalog.isEmpty())
        text += QStringLiteral(";DATABASE=") + odbcBraced(info.catalog);
    return text;
}

void CQoOdbcDriver::SetStatementFilter(std::function<QString(const QString&)> filter)
{
    OdbcFilter& f = odbcStatementFilter();
    // PrepareStatement may be running on another thread, so the function is replaced under the
    // same lock it is called under.
    QMutexLocker lock(&f.mutex);
    f.fn = std::move(filter);
}

bool CQoOdbcDriver::Connect(CQodbs& db, const CQoConnInfo& info, bool singleUser) const
{
    Q_UNUSED(singleUser);
    // The name and driver checks come before addDatabase, so a refusal here leaves the handle of
    // db as it was. A blank name would fail the next check too, but gets its own message.
    if (info.server.trimmed().isEmpty()) {
        db.SetErrorText(QStringLiteral("没有指定ODBC数据源！"));
        return false;
    }
    if (!IsPlainDataSourceName(info.server)) {
        db.SetErrorText(QStringLiteral("ODBC数据源名称“%1”不合规则！").arg(info.server));
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) {
        db.SetErrorText(QStringLiteral("没有安装ODBC数据库驱动！"));
        return false;
    }
    // A reference, so the assignment below stores the new connection in db itself.
    QSqlDatabase& handle = Handle(db);
    handle = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), ConnectionName(db));
    // The password travels in the connection string only: nothing shows or keeps it. Qt's
    // driver puts "DSN=" in front of a text that names no driver or server itself.
    handle.setDatabaseName(ConnectString(info).mid(4));
    // Qt applies connect options while opening, so they have to be set before open.
    handle.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
    if (!handle.open()) {
        const QSqlError e = handle.lastError();
        db.SetErrorText(QStringLiteral("不能连接数据源“%1”！\n%2").arg(info.server, e.databaseText()));
        return false;
    }
    return true;
}

// Changes statement in place, so callers must send the text it leaves behind. The reading check
// looks at the caller's text, before the filter rewrites it. error must not be null, as a refusal
// writes through it.
bool CQoOdbcDriver::PrepareStatement(CQodbs& db, QString& statement, QSqlError* error) const
{
    Q_UNUSED(db);
    if (!IsReadingStatement(statement)) {
        *error = QSqlError(QStringLiteral("read-only source"), QStringLiteral("数据源只能读取，不能修改！"),
                           QSqlError::StatementError);
        return false;
    }
    OdbcFilter& f = odbcStatementFilter();
    // The lock is held while the filter runs and is not recursive: a filter that calls
    // SetStatementFilter or PrepareStatement would deadlock.
    QMutexLocker lock(&f.mutex);
    if (f.fn)
        statement = f.fn(statement);
    return true;
}

// clock may be null and is otherwise emptied, so no earlier time is left in it; error must point
// to an object.
bool CQoOdbcDriver::BeginTransaction(QSqlDatabase& handle, QSqlError* error, QString* clock) const
{
    Q_UNUSED(handle);
    if (clock)
        clock->clear();
    // Nothing is written, so nothing needs a transaction; one asked for is refused plainly.
    *error = QSqlError(QStringLiteral("read-only source"), QStringLiteral("数据源只能读取，不能修改！"),
                       QSqlError::TransactionError);
    return false;
}

// Starts the transaction on the Qt handle directly, since BeginTransaction of this driver refuses
// every request. Pair each success with EndDiscardedTransaction.
bool CQoOdbcDriver::BeginDiscardedTransaction(CQodbs& db)
{
    QSqlDatabase& handle = Handle(db);
    // The method is static and takes any CQodbs, so it first makes sure that this driver serves
    // the connection.
    if (dynamic_cast<const CQoOdbcDriver*>(db.GetDriver()) == nullptr || !handle.isOpen()) {
        db.SetErrorText(QStringLiteral("数据源没有打开！"));
        return false;
    }
    if (!handle.transaction()) {
        db.SetErrorText(handle.lastError().databaseText());
        return false;
    }
    return true;
}

void CQoOdbcDriver::EndDiscardedTransaction(CQodbs& db)
{
    QSqlDatabase& handle = Handle(db);
    if (handle.isOpen())
        handle.rollback();
}

// Tables come first, then views. A table T with columns a and b gives {T} without columns, or {T,
// a} and {T, b} with them; in the second form a table whose record is empty adds no row.
std::optional<QList<QStringList>> CQoOdbcDriver::ReadCatalogue(CQodbs& db, bool withColumns) const
{
    QSqlDatabase& handle = Handle(db);
    QList<QStringList> out;
    const QStringList tables = handle.tables(QSql::Tables) + handle.tables(QSql::Views);
    for (const QString& table : tables) {
        if (!withColumns) {
            out << QStringList{table};
            continue;
        }
        const QSqlRecord record = handle.record(table);
        for (int i = 0; i < record.count(); ++i)
            out << QStringList{table, record.fieldName(i)};
    }
    return out;
}

// Names and types are appended in step, so equal positions belong together. Pass empty lists:
// nothing is cleared, and the result only tells whether names holds anything at the end.
std::optional<bool> CQoOdbcDriver::ReadColumns(CQodbs& db, const QString& table, QStringList& names,
                                               QStringList& types) const
{
    const QSqlRecord record = Handle(db).record(table);
    for (int i = 0; i < record.count(); ++i) {
        names << record.fieldName(i);
        types << odbcTypeOf(record.field(i));
    }
    return !names.isEmpty();
}

int CQoOdbcDriver::ListDatabases(CQodbs& db, QStringList& out) const
{
    // Not const, because PrepareStatement may replace the text.
    QString sql = QStringLiteral("Select name From master..sysdatabases Order By name");
    QSqlError error;
    if (!PrepareStatement(db, sql, &error))
        return -1;
    QSqlQuery q(Handle(db));
    if (!q.exec(sql)) {
        ReportStatementError(db, sql, q.lastError());
        return -1;
    }
    while (q.next())
        out << q.value(0).toString().trimmed();
    // Counts the whole list, including entries the caller had in it before; -1 is kept for
    // failure.
    return int(out.size());
}

bool CQoOdbcDriver::DatabaseExists(CQodbs& db, const QString& name) const
{
    QStringList names;
    // The comparison with 0 covers both a failed list (-1) and an empty one, so either reads as
    // not existing.
    return ListDatabases(db, names) > 0 && names.contains(name, Qt::CaseInsensitive);
}

bool CQoOdbcDriver::CreateDatabase(CQodbs& db, const QString&, const CQoConnInfo&) const { return refuseOdbcChange(db); }
bool CQoOdbcDriver::DropDatabase(CQodbs& db, const QString&, const CQoConnInfo&) const { return refuseOdbcChange(db); }
bool CQoOdbcDriver::DeleteDataFile(CQodbs& db, const QString&, const CQoConnInfo&) const { return refuseOdbcChange(db); }
// The refusal comes before any lookup, so the source file argument is left unset.
bool CQoOdbcDriver::CheckCopyTarget(CQodbs& db, const QString&, const QString&, QString*) const { return refuseOdbcChange(db); }
bool CQoOdbcDriver::RenameDatabase(CQodbs& db, const QString&, const QString&) const { return refuseOdbcChange(db); }
// Refused although it would only list names; both output lists stay as the caller passed them.
bool CQoOdbcDriver::ListDatabaseSet(CQodbs& db, const QString&, const QString&, const QString&, bool, QStringList&,
                                    QStringList&) const
{
    return refuseOdbcChange(db);
}
// The target name is left unchanged.
bool CQoOdbcDriver::CopyDatabase(CQodbs& db, const QString&, const QString&, const QString&, QString&) const
{
    return refuseOdbcChange(db);
}
bool CQoOdbcDriver::RemoveSideDatabase(CQodbs& db, const QString&, const CQoConnInfo&) const { return refuseOdbcChange(db); }
bool CQoOdbcDriver::ReplaceDatabase(CQodbs& db, const QString&, const QString&, const CQoConnInfo&) const
{
    return refuseOdbcChange(db);
}
