/*
 * Creates, changes, drops, copies and repairs tables from their declared columns and indexes.
 * Names are checked as identifiers before they are joined into a statement, because they cannot be
 * bound as values. RepairTables compares the stored tables with the declared ones, creates those
 * missing and passes the others to RepairTable, which adds, drops or rebuilds columns. Both return
 * a set of bits, 0 for no difference and -1 for failure, and leave the report of differences in
 * the error text. Steps that belong together run under a CQoTransaction, and leaving before Commit
 * gives them up.
 */
#include "foundation/database/Qodbs.h"

#include "foundation/database/QoDbDriver.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SchemaTypes.h"
#include "foundation/database/SqlConditions.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <optional>

namespace {

// Put before a table's name to name the copy that RepairTable builds during a rebuild.
const QString kRebuildPrefix = QStringLiteral("ReCreate_Temp_");

bool containsTableName(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

bool CQodbs::CreateTableFromColumns(const QString& table, const CQoDbColArray& columns)
{
    if (!IsSqlIdentifier(table)) {
        ReportError(QStringLiteral("名称“%1”不合规则！").arg(table));
        return false;
    }
    for (const CQoDbCol& column : columns) {
        // Computed columns are exempt from the name check; RepairTable likewise does not look for
        // them in the stored table.
        if (!column.computed && !IsSqlIdentifier(column.field)) {
            ReportError(QStringLiteral("名称“%1.%2”不合规则！").arg(table, column.field));
            return false;
        }
    }
    if (!m_driver)
        return false;
    QString sql;
    BuildCreateTableSql(sql, columns, table, m_driver);
    return Execute(sql);
}

bool CQodbs::CreateIndex(const QString& table, const CQoDbIndex& index)
{
    // Blank entries are left out and the others trimmed: "a", " ", " b" gives the column list a,b.
    // An index left with no columns is refused.
    QStringList names;
    for (const QString& c : index.columns) {
        if (!c.trimmed().isEmpty())
            names << c.trimmed();
    }
    bool ok = IsSqlIdentifier(table) && IsSqlIdentifier(index.name) && !names.isEmpty();
    for (const QString& c : names)
        ok = ok && IsSqlIdentifier(c);
    if (!ok) {
        ReportError(QStringLiteral("索引“%1”不合规则！").arg(index.name));
        return false;
    }
    return Execute(QStringLiteral("Create %1Index %2 On %3(%4)")
                       .arg(index.unique ? QStringLiteral("Unique ") : QString(), index.name, table, names.join(u',')));
}

bool CQodbs::CreateTable(const CQoTableDef& def)
{
    // A table without its indexes is not left behind.
    CQoTransaction trans(this);
    if (!trans)
        return false;
    bool ok = CreateTableFromColumns(def.name, def.columns);
    // The first index that fails ends the loop, and the return below then skips Commit, so the
    // table goes too.
    for (int i = 0; ok && i < def.indexes.size(); ++i)
        ok = CreateIndex(def.name, def.indexes[i]);
    return ok && trans.Commit();
}

bool CQodbs::DropColumn(const QString& table, const QString& column)
{
    if (!IsSqlIdentifier(table) || !IsSqlIdentifier(column)) {
        ReportError(QStringLiteral("名称“%1.%2”不合规则！").arg(table, column));
        return false;
    }
    // Indexes on the column go first, since an engine may refuse to drop a column that an index
    // still uses. A negative count means that one could not be dropped.
    if (!m_driver || DropColumnIndexes(table, column) < 0)
        return false;
    // The driver may need several statements for one column. No transaction is opened here, so a
    // caller that needs them undone together holds one, as RepairTable does.
    for (const QString& step : m_driver->DropColumnSql(table, column)) {
        if (!Execute(step))
            return false;
    }
    return true;
}

bool CQodbs::DropTable(const QString& table)
{
    if (!IsSqlIdentifier(table)) {
        ReportError(QStringLiteral("名称“%1”不合规则！").arg(table));
        return false;
    }
    return Execute(QStringLiteral("Drop table ") + table);
}

bool CQodbs::RenameTable(const QString& oldName, const QString& newName)
{
    if (!IsSqlIdentifier(oldName) || !IsSqlIdentifier(newName)) {
        // The message names the old name if that is the bad one, otherwise the new one.
        ReportError(QStringLiteral("名称“%1”不合规则！").arg(IsSqlIdentifier(oldName) ? newName : oldName));
        return false;
    }
    // Both engines rename in place, so the rows are never in two tables at once.
    return Execute(QStringLiteral("Alter Table %1 Rename To %2").arg(oldName, newName));
}

// Copies the rows of one table from source into the table of the same name here, which must
// already exist with the source's columns. Returns the number of rows copied, or -1.
int CQodbs::CopyTable(CQodbs* source, const QString& table, const QString& condition, CopyRead read)
{
    if (source == nullptr || !CheckThread())
        return -1;
    if (!IsSqlIdentifier(table)) {
        ReportError(QStringLiteral("名称“%1”不合规则！").arg(table));
        return -1;
    }
    const QString where = CombineConditions(1, condition, QString(), 2);
    // Not Indexed is SQLite's own clause, which keeps it from using an index for the read, so it
    // is added only when the source is SQLite.
    const bool through = read == CopyRead::Through && source->GetEngine() == QoSqlEngine::Sqlite;
    const QString select = TranslateSqlDialect(QStringLiteral("Select * From ") + table
                                                   + (through ? QStringLiteral(" Not Indexed ") : QStringLiteral(" "))
                                                   + where,
                                               source->GetEngine());
    QSqlQuery rows(source->m_db);
    // The rows are read once from first to last, so Qt need not hold those already passed.
    rows.setForwardOnly(true);
    QString statement = select;
    QSqlError refused;
    // A source read through another engine readies the statement first (or refuses it).
    const bool ready = !source->m_driver || source->m_driver->PrepareStatement(*source, statement, &refused);
    CountStatement();
    if (!ready || !rows.exec(statement)) {
        // The statement failed on the source, so the source reports it; the error is then carried
        // over to this object, where the caller looks for it. If the statement was refused before
        // it ran, the query has no error of its own and the driver's is used.
        source->reportStatementError(select, ready ? rows.lastError() : refused, false);
        restoreError(source->keepError());
        return -1;
    }
    const QSqlRecord fields = rows.record();
    QStringList names, marks;
    QList<int> order, late;
    for (int i = 0; i < fields.count(); ++i) {
        if (!IsSqlIdentifier(fields.fieldName(i))) {
            ReportError(QStringLiteral("名称“%1.%2”不合规则！").arg(table, fields.fieldName(i)));
            return -1;
        }
        names << fields.fieldName(i);
        marks << QStringLiteral("?");
        // Long byte fields of a row are read after all the others.
        if (fields.field(i).metaType().id() == QMetaType::QByteArray)
            late << i;
        else
            order << i;
    }
    // This changes only the order of reading. With fields id, photo, name and photo as bytes, the
    // order is 0, 2, 1, but each value is stored at its own position and still matches its name in
    // the insert.
    order += late;
    const QString head = QStringLiteral("Insert Into %1(%2) Values").arg(table, names.join(u','));
    const QString row = u'(' + marks.join(u',') + u')';
    // The copy of a table is whole or nothing.
    CQoTransaction trans(this);
    if (!trans)
        return -1;
    // The rows go in as statements of many rows each (see RowsPerInsert): a statement per row
    // made the copy of a year as many round trips to a server as it has rows. A batch stays
    // within a few megabytes, whatever long byte fields it holds.
    const int perStatement = m_driver ? m_driver->RowsPerInsert(*this, int(fields.count()))
                                      : std::max(1, 999 / int(fields.count()));
    // That is 8388608 bytes, and only byte fields are counted. The test comes after a row is
    // added, so a batch may pass the mark by one row: with 3000000 bytes a row, the third row
    // brings 9000000 and sends it.
    constexpr qint64 kBatchBytes = 8 << 20;
    QList<QVariantList> batch;
    qint64 batchBytes = 0;
    const auto flush = [&]() {
        // Nothing is waiting when the last full batch took the final row, or when the table is
        // empty; that counts as success.
        if (batch.isEmpty())
            return true;
        // The statement has one group of marks per row, and the values of all rows follow in the
        // same order: two rows of three fields make six marks and six values, run once.
        const int done = RunCommandRows(head + QStringList(int(batch.size()), row).join(u','), 1,
                                        [&batch](int, QVariantList& values) {
                                            for (const QVariantList& one : std::as_const(batch))
                                                values += one;
                                        });
        batch.clear();
        batchBytes = 0;
        return done == 1;
    };
    int count = 0;
    // One list is reused for all rows. The order list covers every position, so no value of the
    // previous row can remain.
    QVariantList values(fields.count());
    while (rows.next()) {
        for (int i : order) {
            values[i] = rows.value(i);
            if (values.at(i).typeId() == QMetaType::QByteArray)
                batchBytes += values.at(i).toByteArray().size();
        }
        batch << values;
        ++count;
        if ((batch.size() >= perStatement || batchBytes >= kBatchBytes) && !flush())
            return -1;
    }
    // next() returns false at the end and on a read error alike. Without this test a broken read
    // would be committed as a complete copy.
    if (rows.lastError().isValid()) {
        reportStatementError(select, rows.lastError(), false);
        return -1;
    }
    // Sends the rows of the last, partly filled batch.
    if (!flush())
        return -1;
    // An empty table is still refused by a target that cannot take its rows.
    if (count == 0) {
        QSqlQuery command;
        if (!PrepareCommand(command, head + row))
            return -1;
    }
    return trans.Commit() ? count : -1;
}

// Copies each table the source lists and returns how many. No transaction spans the tables here,
// so those copied before a failure are not undone by this method.
int CQodbs::CopyAllTables(CQodbs* source)
{
    if (source == nullptr)
        return -1;
    QStringList names;
    if (source->GetTableNames(names) < 0) {
        SetErrorText(source->GetLastError());
        return -1;
    }
    for (const QString& name : names) {
        if (CopyTable(source, name) < 0)
            return -1;
    }
    return int(names.size());
}

// Compares one stored table with its declaration: 4 stands for a missing column, 8 for a surplus
// one, 16 for a different type. With fix the bits still tell what was found, though it has been
// repaired.
int CQodbs::RepairTable(const CQoTable& item, bool fix)
{
    const QString table = item.record.GetTableName(item.nTab);
    CQoDbColArray stored;
    QStringList storedTypes;
    if (GetTableColumns(table, stored, &storedTypes) < 1 || !m_driver)
        return -1;
    const CQoTableDef def = item.record.BuildTableDef(item.nTab);
    int result = 0;
    QString report;
    // Repairs are all or nothing; a check alone changes nothing and needs no transaction.
    std::optional<CQoTransaction> trans;
    // The transaction exists only when fixing, so every later use of it must stay behind a test of
    // fix.
    if (fix && !trans.emplace(this))
        return -1;
    for (const CQoDbCol& declared : def.columns) {
        if (declared.computed)
            continue;
        int at = -1;
        for (int i = 0; i < stored.size(); ++i) {
            if (stored[i].field.compare(declared.field, Qt::CaseInsensitive) == 0) {
                at = i;
                break;
            }
        }
        if (at >= 0) {
            const QString dt = CanonicalSqlType(m_driver->ColumnType(declared));
            const QString st = storedTypes[at];
            // A decimal column of another width with the same scale is accepted.
            const bool sameScale = declared.type == QoTypeDouble && stored[at].type == QoTypeDouble
                && dt.startsWith(QStringLiteral("numeric(")) && st.startsWith(QStringLiteral("numeric("))
                && declared.decimals == stored[at].decimals;
            // Stored numeric(12,2) passes for a declared numeric(18,2) when the decimals agree;
            // numeric(18,4) does not and sets bit 16.
            if (dt != st && !sameScale) {
                // The difference is only noted here. The rebuild waits until the loop has added
                // all missing columns, because it selects them from the old table by name.
                result |= 16;
                report += QStringLiteral("字段：%1.%2(%3->%4)\n").arg(table, declared.field, st, dt);
            }
            continue;
        }
        result |= 4;
        report += QStringLiteral("缺字段：%1.%2\n").arg(table, declared.field);
        if (fix) {
            // A text default is quoted even when empty. For other types an empty default becomes a
            // null string, so no empty literal is passed on.
            QString value = declared.defaultValue.ToText();
            if (declared.type == QoTypeWChar)
                value = QuoteText(value);
            else if (value.isEmpty())
                value.clear();
            if (!AddColumn(table, declared.field, declared.type, declared.width, declared.decimals, value))
                return -1;
        }
    }
    // The rebuilt table has the declared columns only, so surplus ones vanish with the old table.
    // This branch returns before the search for them, so bit 8 is not set; a missing column
    // together with a changed type gives 4 | 16 = 20.
    if (fix && (result & 16)) {
        // The new table is built beside the old one and takes its name only once every row of
        // the declared columns is in it; all of it in the one transaction.
        const QString temp = kRebuildPrefix + def.name;
        // Only an answer of 0 lets the rebuild go on, so a table already bearing this name is not
        // touched.
        if (TableOrColumnExists(temp) != 0) {
            SetErrorText(QStringLiteral("表“%1”已存在").arg(temp));
            return -1;
        }
        if (!CreateTableFromColumns(temp, def.columns))
            return -1;
        // The columns are read back from the new table, and only those found there are copied.
        CQoDbColArray now;
        if (GetTableColumns(table, now) < 1)
            return -1;
        QStringList cols;
        for (const CQoDbCol& c : def.columns) {
            if (!c.computed && FindColumn(c.field, now) >= 0)
                cols << c.field;
        }
        // The same list names the columns on both sides, so their order in the old table does not
        // matter.
        const QString list = cols.join(u',');
        if (!Execute(QStringLiteral("Insert Into %1(%2) Select %2 From %3").arg(temp, list, table)))
            return -1;
        // The old table must go first to free its name for the new one.
        if (!DropTable(table) || !RenameTable(temp, def.name))
            return -1;
        // Indexes come last: the old ones went with the old table, so their names are free again.
        for (const CQoDbIndex& index : def.indexes) {
            if (!CreateIndex(def.name, index))
                return -1;
        }
        if (!trans->Commit())
            return -1;
        // The report travels in the error text although the repair succeeded; the caller tells the
        // two apart by the result.
        SetErrorText(report);
        return result;
    }
    for (int i = 0; i < stored.size(); ++i) {
        bool declaredHere = false;
        for (const CQoDbCol& c : def.columns)
            declaredHere = declaredHere || (!c.computed && c.field.compare(stored[i].field, Qt::CaseInsensitive) == 0);
        if (declaredHere)
            continue;
        result |= 8;
        report += QStringLiteral("冗余字段：%1.%2\n").arg(table, stored[i].field);
        // A surplus column is dropped together with its values, without the list of permitted
        // names that RepairTables asks for with tables.
        if (fix && !DropColumn(table, stored[i].field))
            return -1;
    }
    if (fix && !trans->Commit())
        return -1;
    if (result != 0)
        SetErrorText(report);
    return result;
}

// Checks or repairs a whole database. Besides the bits of RepairTable, 1 stands for a missing
// table and 2 for an undeclared one, so a missing table and a surplus column elsewhere give 1 | 8
// = 9.
int CQodbs::RepairTables(const QList<CQoTable>& tables, bool fix, const QStringList& dropTables)
{
    QStringList names;
    if (GetTableNames(names) < 0)
        return -1;
    int result = 0;
    QString report;
    // Repairs are all or nothing; a check alone changes nothing and needs no transaction.
    std::optional<CQoTransaction> trans;
    if (fix && !trans.emplace(this))
        return -1;
    QStringList declared;
    for (const CQoTable& item : tables) {
        const QString table = item.record.GetTableName(item.nTab);
        declared << table;
        if (containsTableName(names, table)) {
            const int rc = RepairTable(item, fix);
            if (rc < 0)
                return -1;
            // The error text is a report only when bits were set. After 0, RepairTable has not
            // written one, and the text could be left from something earlier.
            if (rc > 0) {
                result |= rc;
                report += GetLastError();
            }
            continue;
        }
        result |= 1;
        report += QStringLiteral("缺表：%1\n").arg(table);
        if (fix && !CreateTable(item.record.BuildTableDef(item.nTab)))
            return -1;
    }
    // The names were read before the repairs, so tables created above are not among them.
    for (const QString& name : names) {
        if (containsTableName(declared, name))
            continue;
        // The bit is set and the table reported even if it is then kept.
        result |= 2;
        report += QStringLiteral("冗余表：%1\n").arg(name);
        // A table nobody declared may hold the only copy of rows: only a named one goes.
        if (fix && containsTableName(dropTables, name) && !DropTable(name))
            return -1;
    }
    if (fix && !trans->Commit())
        return -1;
    if (result != 0)
        SetErrorText(report);
    return result;
}
