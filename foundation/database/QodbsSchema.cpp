/*
 * Reads the database's catalogue and changes table structure through statements supplied by the
 * engine driver. Reading columns and table names first asks the driver for a ready answer and runs
 * its catalogue query only if the driver gives none. The methods that alter tables check names as
 * SQL identifiers before putting them into statement text, and run their steps through Execute.
 * ChangeColumnType also wraps its steps in a transaction, because it drops and rebuilds indexes
 * along the way.
 */
#include "foundation/database/Qodbs.h"

#include "foundation/database/QoDbDriver.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SchemaTypes.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/TextPieces.h"
#include "foundation/util/ReplaceTrim.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// Prepares, binds in list order and executes. A failure is reported here, so callers only have to
// return their own error value.
bool runBound(CQodbs* db, QSqlQuery& q, const QString& sql, const QVariantList& binds)
{
    // Has to be set before the query executes; the callers only walk forward through the rows.
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant& v : binds)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        db->ReportSqlError(QString(), true, q.lastError());
    return ok;
}

// Stored columns of one table as (name, canonical type) pairs in column order.
bool readColumns(CQodbs* db, QSqlDatabase& handle, const QString& table, QStringList& names, QStringList& types)
{
    names.clear();
    types.clear();
    const CQoDbDriver* driver = db->GetDriver();
    if (driver) {
        // An empty optional sends the read on to the statement below, while a value, even false,
        // is final. Both ways make the types canonical, so callers can compare them whichever way
        // they came.
        if (const std::optional<bool> read = driver->ReadColumns(*db, table, names, types)) {
            for (QString& type : types)
                type = CanonicalSqlType(type);
            return *read;
        }
    }
    QSqlQuery q(handle);
    if (!driver || !runBound(db, q, driver->ColumnListSql(), {table}))
        return false;
    while (q.next()) {
        names << q.value(0).toString();
        types << CanonicalSqlType(driver->StoredColumnType(q));
    }
    return true;
}

// Index names and their defining statements for the indexes that cover a column.
bool readColumnIndexes(CQodbs* db, QSqlDatabase& handle, const QString& table, const QString& column,
                       QStringList& names, QStringList* definitions)
{
    names.clear();
    if (definitions)
        definitions->clear();
    const CQoDbDriver* driver = db->GetDriver();
    QSqlQuery q(handle);
    if (!driver || !runBound(db, q, driver->IndexListSql(), {table, column}))
        return false;
    while (q.next()) {
        names << q.value(0).toString();
        // Kept in step with names: entry i defines the index named in entry i.
        if (definitions)
            *definitions << q.value(1).toString();
    }
    return true;
}

// Splits a list at single blanks into trimmed, non-empty names.
QStringList blankSeparatedNames(const QString& list)
{
    QStringList out;
    // Runs of blanks give empty fields, which are dropped below: "a  b" splits into "a", "" and
    // "b" and yields two names.
    const int n = CountDelimitedFields(list, u' ');
    for (int i = 0; i < n; ++i) {
        const QString name = GetDelimitedField(list, i, u' ').trimmed();
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

} // namespace

// Returns the number of columns, or -1 when they could not be read. Entry i of sqlTypes, if asked
// for, is the canonical type text behind entry i of out.
int CQodbs::GetTableColumns(const QString& table, CQoDbColArray& out, QStringList* sqlTypes)
{
    out.clear();
    if (sqlTypes)
        sqlTypes->clear();
    if (!CheckThread())
        return -1;
    QStringList names, types;
    if (!readColumns(this, m_db, table, names, types))
        return -1;
    for (int i = 0; i < names.size(); ++i) {
        CQoDbCol column(names[i], names[i]);
        ColumnFromCanonicalType(types[i], column);
        out << column;
    }
    if (sqlTypes)
        *sqlTypes = types;
    return int(out.size());
}

// Sorts the columns into four lists by kind, with booleans among the integers. Columns of other
// types appear in no list and are not counted, so the result can be smaller than the table's
// column count. A failed read returns 0 with all lists empty, the same as a table with no matching
// columns.
int CQodbs::GetColumnNamesByKind(const QString& table, QStringList& integers, QStringList& numbers,
                                 QStringList& texts, QStringList& bytes, QList<int>* textSizes)
{
    integers.clear();
    numbers.clear();
    texts.clear();
    bytes.clear();
    if (textSizes)
        textSizes->clear();
    CQoDbColArray columns;
    if (GetTableColumns(table, columns) < 0)
        return 0;
    for (const CQoDbCol& c : columns) {
        switch (c.type) {
        case QoTypeInteger:
        case QoTypeBoolean:
            integers << c.field;
            break;
        case QoTypeDouble:
            numbers << c.field;
            break;
        case QoTypeWChar:
        case QoTypeLongVarWChar:
            texts << c.field;
            // Appended together with the name, so textSizes and texts share their indexes.
            if (textSizes)
                *textSizes << c.width;
            break;
        case QoTypeLongVarBinary:
            bytes << c.field;
            break;
        default:
            break;
        }
    }
    return int(integers.size() + numbers.size() + texts.size() + bytes.size());
}

int CQodbs::GetTableNames(QStringList& out)
{
    out.clear();
    if (!CheckThread())
        return -1;
    if (m_driver) {
        // The flag asks for tables without their columns, so only the first element of each entry
        // is used.
        if (const std::optional<QList<QStringList>> tables = m_driver->ReadCatalogue(*this, false)) {
            for (const QStringList& entry : *tables)
                out << entry.value(0);
            return int(out.size());
        }
    }
    QSqlQuery q(m_db);
    if (!m_driver || !runBound(this, q, m_driver->TableListSql(), {}))
        return -1;
    while (q.next())
        out << q.value(0).toString();
    return int(out.size());
}

// Takes items separated by semicolons, each "table" or "table:column", and returns a bit mask in
// which bit i stands for item i. Case does not matter, since both sides are put in upper case. The
// result 0 can mean that nothing was found, but also that the catalogue could not be read.
int CQodbs::TableOrColumnExists(const QString& list)
{
    if (!CheckThread())
        return 0;
    QStringList items;
    SplitString(list, u';', items, true, true, false);
    auto strip = [](const QString& s) { return TrimChars(s, kQoWhiteSpace).toUpper(); };
    QStringList keys;
    bool columnsMode = false;
    for (const QString& item : items) {
        const QString table = strip(item.section(u':', 0, 0));
        const QString column = strip(item.section(u':', 1, 1));
        if (column.isEmpty()) {
            keys << table;
        } else {
            keys << table + u':' + column;
            // One item with a column is enough to read the whole catalogue by column; table-only
            // items are then matched against those entries as well.
            columnsMode = true;
        }
    }
    QList<bool> found(keys.size(), false);
    // The catalogue comes as rows of a statement, or as entries the driver read by other means.
    std::optional<QList<QStringList>> entries;
    if (m_driver)
        entries = m_driver->ReadCatalogue(*this, columnsMode);
    QSqlQuery q(m_db);
    if (!entries && (!m_driver || !runBound(this, q, m_driver->CatalogueSql(columnsMode), {})))
        return 0;
    qsizetype next = 0;
    QStringList entry;
    auto nextEntry = [&]() {
        if (entries) {
            if (next >= entries->size())
                return false;
            entry = entries->at(next++);
            return true;
        }
        if (!q.next())
            return false;
        entry = QStringList{q.value(0).toString(), columnsMode ? q.value(1).toString() : QString()};
        return true;
    };
    int remaining = int(keys.size());
    // Stops as soon as every item is found, without reading the rest of the catalogue.
    while (remaining > 0 && nextEntry()) {
        const QString table = entry.value(0).toUpper();
        qsizetype at = -1;
        if (columnsMode)
            at = keys.indexOf(table + u':' + entry.value(1).toUpper());
        // An entry that matches no "table:column" item may still prove a table. For the list "A;
        // A:B", the entry (A, X) sets bit 0 and the entry (A, B) sets bit 1.
        if (at < 0)
            at = keys.indexOf(table);
        if (at >= 0 && !found[at]) {
            found[at] = true;
            --remaining;
        }
    }
    int mask = 0;
    // A mask of type int has room for bits 0 to 30 without touching the sign bit, so items after
    // the 31st are never reported. An empty item is never reported as found.
    for (int i = 0; i < found.size() && i < 31; ++i) {
        if (found[i] && !keys[i].isEmpty())
            mask |= 1 << i;
    }
    return mask;
}

// Any of the output pointers may be null. With all three null this is a mere existence test and
// the columns are not read. On false the outputs have not been written.
bool CQodbs::GetColumnInfo(const QString& table, const QString& column, int* type, int* size, int* scale)
{
    if (TableOrColumnExists(table + u':' + column) == 0)
        return false;
    if (!type && !size && !scale)
        return true;
    CQoDbColArray columns;
    if (GetTableColumns(table, columns) < 0)
        return false;
    const int at = FindColumn(column, columns);
    if (at < 0)
        return false;
    if (type)
        *type = columns[at].type;
    if (size)
        *size = columns[at].width;
    if (scale)
        *scale = columns[at].decimals;
    return true;
}

int CQodbs::GetColumnIndexNames(const QString& table, const QString& column, QStringList& out)
{
    if (!CheckThread())
        return -1;
    if (!readColumnIndexes(this, m_db, table, column, out, nullptr))
        return -1;
    return int(out.size());
}

// Returns the number of indexes dropped, or -1. Indexes dropped before a failure stay dropped
// unless the caller has a transaction open, as ChangeColumnType does.
int CQodbs::DropColumnIndexes(const QString& table, const QString& column)
{
    QStringList names;
    if (GetColumnIndexNames(table, column, names) < 0)
        return -1;
    for (const QString& name : names) {
        // The name comes from the catalogue but goes into the statement unquoted, so it must pass
        // the same test as a name given by a caller.
        if (!IsSqlIdentifier(name)) {
            ReportError(QStringLiteral("名称“%1”不合规则！").arg(name));
            return -1;
        }
        if (!Execute(QStringLiteral("Drop Index ") + name))
            return -1;
    }
    return int(names.size());
}

// Adds the column and then fills it in all existing rows. defaultText is an SQL expression, not a
// plain value, so a text default has to arrive with its quotes; an empty one becomes 0 for numbers
// and '' for text. A type or size that no branch accepts returns false without a report.
bool CQodbs::AddColumn(const QString& table, const QString& column, int type, int width, int decimals,
                       const QString& defaultText)
{
    if (!IsSqlIdentifier(table) || !IsSqlIdentifier(column)) {
        ReportError(QStringLiteral("名称“%1.%2”不合规则！").arg(table, column));
        return false;
    }
    // Bit 0 (value 1) stands for the table and bit 1 (value 2) for the column. An existing column
    // counts as success: its type is not compared and its rows are not filled again.
    const int mask = TableOrColumnExists(QStringLiteral("%1; %1:%2").arg(table, column));
    if (mask == 0) {
        ReportError(QStringLiteral("没有“%1”表").arg(table));
        return false;
    }
    if (mask & 2)
        return true;
    QString sqlType;
    QString value = defaultText;
    if (type == QoTypeInteger) {
        sqlType = QStringLiteral("\aLong\b");
        if (value.isEmpty())
            value = QStringLiteral("0");
    } else if (type == QoTypeDouble && width > 0 && decimals >= 0 && width >= decimals - 1) {
        sqlType = QStringLiteral("\aNumeric(%1,%2)\b").arg(width).arg(decimals);
        if (value.isEmpty())
            value = QStringLiteral("0");
    } else if (type == QoTypeWChar && width > 0) {
        sqlType = QStringLiteral("\aChar\b(%1)").arg(width);
        if (value.isEmpty())
            value = QStringLiteral("''");
    } else {
        return false;
    }
    if (!m_driver)
        return false;
    for (const QString& step : m_driver->AddColumnSql(table, column, sqlType)) {
        if (!Execute(step))
            return false;
    }
    // The value is joined on after the placeholders are filled, so a percent sign in it is not
    // taken for one.
    return Execute(QStringLiteral("Update %1 Set %2=").arg(table, column) + value);
}

// Turns the column into a character column of the given width, which must be above 0.
bool CQodbs::ChangeColumnType(const QString& table, const QString& column, int width)
{
    if (!IsSqlIdentifier(table) || !IsSqlIdentifier(column) || width <= 0) {
        ReportError(QStringLiteral("名称“%1.%2”不合规则！").arg(table, column));
        return false;
    }
    if (!CheckThread() || !m_driver)
        return false;
    QStringList names, definitions;
    // The definitions must be read before the indexes are dropped, because the catalogue is then
    // their only source.
    if (!readColumnIndexes(this, m_db, table, column, names, &definitions))
        return false;
    // The indexes that go with the old column come back on the new one, and a failure on the
    // way leaves the table as it was.
    CQoTransaction trans(this);
    if (!trans)
        return false;
    // The order matters: indexes go first, then the column changes, then the indexes are created
    // again. Once ok is false, the loops run no further statement and Commit is not reached.
    bool ok = DropColumnIndexes(table, column) >= 0;
    const QStringList steps = m_driver->ChangeColumnSql(table, column, QStringLiteral("\aChar\b(%1)").arg(width));
    for (const QString& step : steps) {
        if (!ok)
            break;
        ok = Execute(step);
    }
    for (const QString& definition : definitions) {
        if (!ok)
            break;
        // The stored definitions are the engine's own texts.
        ok = Execute(definition);
    }
    return ok && trans.Commit();
}

// Names are checked and emptied one at a time. If the third name is bad, the first two tables have
// already been emptied, unless the caller's transaction takes that back.
bool CQodbs::ClearTables(const QString& list)
{
    for (const QString& name : blankSeparatedNames(list)) {
        if (!IsSqlIdentifier(name)) {
            ReportError(QStringLiteral("名称“%1”不合规则！").arg(name));
            return false;
        }
        if (!Execute(QStringLiteral("Delete From ") + name))
            return false;
    }
    return true;
}

bool CQodbs::DropTables(const QString& list)
{
    for (const QString& name : blankSeparatedNames(list)) {
        if (!IsSqlIdentifier(name)) {
            ReportError(QStringLiteral("名称“%1”不合规则！").arg(name));
            return false;
        }
        // A table that is not found is skipped and does not fail the call, so the same list can be
        // dropped twice.
        if (TableOrColumnExists(name) != 0 && !Execute(QStringLiteral("Drop Table ") + name))
            return false;
    }
    return true;
}

// Collects the distinct non-empty values of a column that match text. If nothing matches, the
// second pass runs without the condition and lists everything; text is then cleared in the
// caller's variable, which shows that the filter was given up.
int CQodbs::FillColumnValues(QStringList& out, const QString& table, const QString& column, QString& text,
                             int lineIndex)
{
    out.clear();
    if (!IsSqlIdentifier(table) || !IsSqlIdentifier(column)) {
        ReportError(QStringLiteral("名称“%1.%2”不合规则！").arg(table, column));
        return 0;
    }
    for (int pass = 0; pass < 2; ++pass) {
        QString sql = QStringLiteral("Select rtrim(%1) From %2 Where %1<>''").arg(column, table);
        if (!text.isEmpty())
            sql += QStringLiteral(" And ") + MakeSearchCondition(column, text, false);
        sql += QStringLiteral(" Group By %1 Order By %1").arg(column);
        QStringList values;
        QueryColumns(sql, &values, 1);
        if (lineIndex >= 0) {
            QStringList lines;
            for (const QString& v : values) {
                const QString line = GetDelimitedField(v, lineIndex, u'\n');
                if (!line.isEmpty() && !lines.contains(line)
                    && (text.isEmpty() || FoldSearchText(line).contains(FoldSearchText(text))))
                    lines << line;
            }
            values = lines;
        }
        out = values;
        // Without a filter text a second pass would only repeat the same query, so an empty result
        // is final then.
        if (!out.isEmpty() || text.isEmpty())
            break;
        text.clear();
    }
    return int(out.size());
}
