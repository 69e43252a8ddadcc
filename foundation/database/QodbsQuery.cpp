/*
 * Runs SQL and turns the results into typed rows, single values or counts, and runs prepared
 * commands with bound values. The row queries meet in queryRows, which may leave the reading to
 * the engine driver and otherwise steps through a recordset. The scalar getters build on
 * QueryValues, whose first value is a count. RunCommandRows and RunCommandReturning also offer
 * their work to the driver first; an empty optional from it sends them on to PrepareCommand, value
 * binding and RunCommand.
 */
#include "foundation/database/Qodbs.h"

#include "foundation/database/QoDbDriver.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SchemaTypes.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlRecord>

#include <optional>

// The hook of CQodbs::SetStatementFault (QodbsExecute.cpp).
CQodbs::StatementFault& statementFault();

int FieldsToColumns(const QSqlRecord& fields, CQoDbColArray& out)
{
    out.clear();
    for (int i = 0; i < fields.count(); ++i) {
        const QSqlField f = fields.field(i);
        // A field without a valid type becomes QoTypeNone, and a length or precision that Qt
        // reports as negative, because it is unknown, becomes 0.
        const int type = f.metaType().isValid() ? QoTypeFromMetaType(f.metaType()) : int(QoTypeNone);
        CQoDbCol column(f.name(), f.name(), type, qMax(0, f.length()), 0, qMax(0, f.precision()));
        column.type = type;
        out << column;
    }
    return int(out.size());
}

// Compares names without regard to case and takes the first match. Without a match, out is left as
// it was.
bool FindTableEntryByName(CQoTable& out, const QString& table, const QList<CQoTable>& list)
{
    for (const CQoTable& entry : list) {
        if (entry.record.GetTableName(entry.nTab).compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // When out is itself the list entry there is nothing to take over. Otherwise the record is
        // built anew from the entry's table class, so the entry's own record is not assigned.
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

// Opens the query and already steps onto its first row, so readers test IsEof before they use a
// row and call MoveNext after it. An empty result still returns true; false means the wrong
// thread, a closed database or a failed statement.
bool CQodbs::openRecordset(QSqlQuery& rs, const QString& sql, bool streaming, const QVariantList* values)
{
    if (!CheckThread() || !IsOpen())
        return false;
    const QString translated = TranslateSqlDialect(sql, m_engine);
    rs = QSqlQuery(m_db);
    if (!ExecTranslated(rs, translated, QStringLiteral("\n执行下列SQL语句时出错：\n") + translated, false, streaming,
                        values))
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

// Passes the values along to be bound, where the Query overloads run the text alone. The prototype
// is a reference here because its class must supply the column types.
int CQodbs::QueryKept(const QString& sql, const QVariantList& values, QList<CQords>& target, CQords& prototype)
{
    target.clear();
    return queryRows(sql, nullptr, &target, &prototype, nullptr, &values);
}

// Returns the number of rows read, or -1 on failure. With a single target, reading stops after two
// rows, so 2 means "more than one"; with an array, every row is appended. Columns come from the
// prototype if there is one, otherwise from the fields of the result.
int CQodbs::queryRows(const QString& sql, CQords* single, QList<CQords>* array, CQords* prototype,
                      CQoDbColArray* columnsOut, const QVariantList* values)
{
    // An engine may read rows of a declared class by its own means, with or without values;
    // the values are converted by their declared types either way. A statement a test makes
    // fail takes the common path, which fails it as the engine would.
    if (prototype && m_driver && !statementFault()) {
        if (const std::optional<int> rows =
                m_driver->ReadRecords(*this, sql, single, array, *prototype, columnsOut, values))
            return *rows;
    }

    // Nothing else runs while the rows are read, so they may stream.
    QSqlQuery rs;
    if (!openRecordset(rs, sql, true, values))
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
    // Computed columns have no field in the result and are passed over. With columns stored,
    // computed, stored, positions becomes {0, 2}, so result field 1 fills column 2. The SQL must
    // therefore select the stored columns in their declared order.
    for (int i = 0; i < columns.size(); ++i)
        if (!columns.at(i).computed && i < row->GetValueCount())
            positions << i;
    const int fieldCount = rs.record().count();
    if (positions.size() > fieldCount) {
        CloseRecordset(rs);
        // The first column without a field is the one at index fieldCount: with three stored
        // columns and two fields, that is positions.at(2). Surplus fields in the result are not an
        // error and are ignored.
        reportMissingField(columns.at(positions.at(fieldCount)).field, sql);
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
        // The prototype doubles as the read buffer, so a second row overwrites it; the first row
        // is set aside here and put back after the loop.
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

// Text that does not start with SELECT is taken as the tail of a count query: "Max(id) From t"
// runs as "Select Count(*),Max(id) From t". The first field of the first row is the return value,
// read as an integer, and the whole row is appended to values, which is not cleared first. Failure
// gives -1, and a result without rows gives 0 and appends nothing.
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
    // With a count of 0 the other fields are replaced by values made from their type alone, so
    // callers still find one entry per field.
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
    // Entry 0 is the count and entry 1 the value asked for. If "Max(id) From t" finds 3 rows with
    // a highest id of 7, this returns 3 and sets out to 7; with no rows or an error, out stays 0.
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

// Drops the return code, so an error, no rows and a real 0 look alike; callers that must tell them
// apart need QueryInt. GetDouble and GetText work the same way.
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

// The where text is put after the table name as it stands, so it has to bring its own Where
// keyword.
int CQodbs::CountRecords(const QString& table, const QString& columns, const QString& where)
{
    const QString tail = QStringLiteral(" From %1 %2").arg(table, where);
    if (columns.isEmpty())
        return QueryCount(QStringLiteral("Select Count(*) %1").arg(tail));
    // Several columns cannot go into one Count(Distinct ...), so they are grouped and the number
    // of result rows is the answer: groups (1,a), (1,b) and (2,a) give 3. The counts inside the
    // rows are not used.
    if (columns.contains(u',')) {
        QList<CQords> groups;
        return Query(QStringLiteral("Select Count(*) %1 Group By %2").arg(tail, columns), groups);
    }
    return QueryCount(QStringLiteral("Select Count(Distinct %1) %2").arg(columns, tail));
}

// ----------------------------------------------------------------------------- commands

void CQodbs::reportCommandError(const QSqlError& error, const QString& text)
{
    // Commands of the record layer only record their errors.
    CQoShowErrors quiet(this, false);
    reportStatementError(text, error, false);
}

void CQodbs::reportMissingField(const QString& field, const QString& sql)
{
    const QString text = QStringLiteral("查询结果缺少字段“%1”").arg(field);
    setError(text, text + u'\n' + sql);
    if (m_showErrors)
        showLastError();
}

// Runs one statement for rowCount rows, with fill supplying the values of each. On the common path
// the return is 1 when all rows ran, 0 when one failed and -1 when the command could not be
// prepared. The first failure ends the loop, and rows already run are not undone here, so
// all-or-nothing needs a transaction around the call.
int CQodbs::RunCommandRows(const QString& sql, int rowCount, const std::function<void(int, QVariantList&)>& fill)
{
    if (!CheckThread())
        return -1;
    if (IsOpen()) {
        QSqlError fault;
        if (injectedFault(TranslateSqlDialect(sql, m_engine), &fault)) {
            reportCommandError(fault, sql);
            return 0;
        }
        if (const std::optional<int> done = m_driver->RunRows(*this, TranslateSqlDialect(sql, m_engine), rowCount, fill))
            return *done;
    }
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
        // RunCommand overwrites the count for each row, so the sum is kept apart and stored at the
        // end. Qt reports -1 when it cannot tell the number, which must not lower the sum: 1, -1
        // and 2 give 3.
        affected += qMax(0, GetRowsAffected());
    }
    SetRowsAffected(affected);
    return 1;
}

// True means only that nothing failed: it is also the answer when the database is closed, there is
// no driver, or the driver returns an empty optional. Callers cannot conclude from it that the
// statement was kept.
bool CQodbs::KeepCommand(const QString& sql, const QVariantList& values)
{
    if (!CheckThread())
        return false;
    if (!IsOpen() || !m_driver)
        return true;
    const QString translated = TranslateSqlDialect(sql, m_engine);
    QSqlError fault;
    if (injectedFault(translated, &fault)) {
        reportCommandError(fault, sql);
        return false;
    }
    return m_driver->KeepStatement(*this, translated, values).value_or(true);
}

// Returns the number of rows the statement gave back, or -1 on failure. Only the first row is
// handed over, as texts, while later ones are just counted.
int CQodbs::RunCommandReturning(const QString& sql, const QVariantList& values, QStringList& row, bool kept)
{
    row.clear();
    if (!CheckThread())
        return -1;
    const QString translated = TranslateSqlDialect(sql, m_engine);
    if (IsOpen()) {
        QSqlError fault;
        if (injectedFault(translated, &fault)) {
            reportCommandError(fault, sql);
            return -1;
        }
        if (const std::optional<int> done = m_driver->RunReturning(*this, translated, values, row, kept))
            return *done;
    }
    QSqlQuery command;
    if (!PrepareCommand(command, sql))
        return -1;
    for (int n = 0; n < values.size(); ++n)
        command.bindValue(n, values.at(n));
    if (!RunCommand(command))
        return -1;
    int rows = 0;
    while (command.next()) {
        if (rows++ == 0) {
            for (int c = 0; c < command.record().count(); ++c)
                row << command.value(c).toString();
        }
    }
    SetRowsAffected(rows);
    return rows;
}

// An empty optional means that bulk copying is not available and the caller must write the rows
// another way. Otherwise 1 means every row went in and 0 means failure.
std::optional<int> CQodbs::CopyRowsIn(const QString& table, const QStringList& columns, int rowCount,
                                      const std::function<void(int, QVariantList&)>& fill)
{
    if (!m_driver || !IsOpen() || !CheckThread())
        return std::nullopt;
    // Table and column names become part of the statement text and cannot be bound as values, so
    // each must pass as an identifier before anything is sent.
    if (!IsSqlIdentifier(table)) {
        ReportError(QStringLiteral("名称“%1”不合规则！").arg(table));
        return 0;
    }
    for (const QString& column : columns) {
        if (!IsSqlIdentifier(column)) {
            ReportError(QStringLiteral("名称“%1.%2”不合规则！").arg(table, column));
            return 0;
        }
    }
    // Named as a statement, so that a fault injected into the statements reaches it too.
    const QString text = QStringLiteral("Copy %1(%2) From Stdin").arg(table, columns.join(u','));
    QSqlError fault;
    if (injectedFault(text, &fault)) {
        reportCommandError(fault, text);
        return 0;
    }
    const std::optional<int> done = m_driver->CopyRowsIn(*this, table, columns, rowCount, fill);
    if (!done)
        return std::nullopt;
    // The driver's count has to equal rowCount; 9 of 10 rows counts as a failure.
    return *done == rowCount ? 1 : 0;
}

bool CQodbs::PrepareCommand(QSqlQuery& command, const QString& sql)
{
    if (!CheckThread())
        return false;
    const QString translated = TranslateSqlDialect(sql, m_engine);
    if (!IsOpen()) {
        const QString text = QStringLiteral("执行下列SQL语句时数据库未打开！");
        setError(text, text + u'\n' + translated);
        return false;
    }
    command = QSqlQuery(m_db);
    QSqlError error;
    QString statement = translated;
    // The tests stop at the first that fails. The driver and the connection test put their reason
    // into error; if error is still empty, prepare() itself failed and the query holds the reason.
    // The driver works on a copy of the text, so reports show the translated SQL as it was before.
    if ((m_driver && !m_driver->PrepareStatement(*this, statement, &error)) || brokenConnection(&error)
        || !command.prepare(statement)) {
        reportCommandError(error.type() != QSqlError::NoError ? error : command.lastError(), translated);
        return false;
    }
    return true;
}

// Expects a command from PrepareCommand with its values already bound, and can be called again
// after new values are bound.
bool CQodbs::RunCommand(QSqlQuery& command)
{
    if (!CheckThread())
        return false;
    // A failed server transaction keeps its first error.
    if (m_transDepth > 0 && transactionFailed())
        return false;
    QSqlError error;
    // Counted before the attempt, so a statement that fails counts too.
    CountStatement();
    if (injectedFault(command.lastQuery(), &error) || brokenConnection(&error) || !command.exec()) {
        reportCommandError(error.type() != QSqlError::NoError ? error : command.lastError(), command.lastQuery());
        return false;
    }
    m_rowsAffected = command.numRowsAffected();
    return true;
}
