#include "exchange/ImportRows.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SchemaTypes.h"
#include "foundation/database/SqlDialect.h"
#include "foundation/database/QoDbDriver.h"
#include "foundation/database/QoTransaction.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool CQoImportedCodes::Load(CQodbs* db, int nTab)
{
    CQoPrj reader;
    QList<CQords> rows;
    if (CQordsSql::Select(reader, db, nTab, QString(), &rows) < 0)
        return false;
    QStringList codes;
    for (const CQords& row : std::as_const(rows)) {
        const QString code = row.GetCode().trimmed();
        if (code.isEmpty() || m_rows.contains(code))
            continue;
        m_rows.insert(code, CQoPrj(row));
        codes << code;
        const QString note = row.GetStr(CQoPrj::ColNote).trimmed();
        if (!note.isEmpty() && !m_byNote.contains(note))
            m_byNote.insert(note, code);
    }
    // Sorted, the codes below a code follow it at once.
    std::sort(codes.begin(), codes.end());
    for (qsizetype i = 0; i + 1 < codes.size(); ++i) {
        if (codes.at(i + 1).startsWith(codes.at(i)))
            m_parents.insert(codes.at(i));
    }
    return true;
}

const CQoPrj* CQoImportedCodes::Find(const QString& code) const
{
    const auto it = m_rows.constFind(code);
    return it == m_rows.cend() ? nullptr : &*it;
}

bool CQoRowBatches::Add(int nTab, const CQords& row)
{
    auto table = std::find_if(m_tables.begin(), m_tables.end(), [nTab](const auto& t) { return t.first == nTab; });
    if (table == m_tables.end()) {
        m_tables.append({nTab, QList<CQords>()});
        table = std::prev(m_tables.end());
    }
    table->second << row;
    return ++m_waiting < kBatchRows || Flush();
}

bool CQoRowBatches::Flush()
{
    if (m_waiting == 0)
        return true;
    m_waiting = 0;
    bool written = m_db->BeginAtomic();
    const bool atomic = written;
    // A batch is gone once it was tried, written or not: a refused one is never tried again.
    for (auto& [nTab, rows] : m_tables) {
        written = written && (rows.isEmpty() || CQordsSql::CopyRecordsIn(rows.first(), m_db, nTab, rows) == 1);
        rows.clear();
    }
    if (!atomic)
        return false;
    // A batch refused partway takes back what it had written: the caller is told, and what it
    // undoes or keeps holds no half of a batch.
    return m_db->EndAtomic(written) && written;
}

CQoIndexesAfterRows::~CQoIndexesAfterRows()
{
    // Reached on a failure's way out: the indexes are made again quietly, and the error that
    // ended the writing stays the connection's.
    if (m_tables.isEmpty())
        return;
    const QString error = m_db->GetLastError();
    CQoShowErrors quiet(m_db, false);
    if (!Rebuild())
        m_db->SetErrorText(error);
}

bool CQoIndexesAfterRows::SetAside(const QStringList& tables)
{
    // Outside a transaction a failure on the way would leave the tables without their indexes.
    if (m_db == nullptr || m_db->GetEngine() != QoSqlEngine::Sqlite || !m_db->IsInTransaction())
        return true;
    for (const QString& table : tables) {
        if (!IsSqlIdentifier(table))
            continue;
        int rows = 0;
        if (m_db->QueryInt(QStringLiteral("Count(*) From (Select 1 From %1 Limit 1)").arg(table), rows) < 0)
            return false;
        if (rows != 0)
            continue;
        // The statements the engine keeps for the table's indexes, in the order they were made.
        // An index the engine made itself (of a unique column) has none and cannot be dropped;
        // a statement the dialect translation would change would not make the same index.
        QList<Index> indexes;
        bool qualifies = true;
        const int read = m_db->ForEachKeptRow(
            QStringLiteral("Select name,sql From sqlite_master Where type='index' And tbl_name=? Order By rowid"),
            {table}, [&](const CQoRowView& row) {
                Index index;
                index.name = QString::fromUtf8(row.Text(0));
                index.statement = QString::fromUtf8(row.Text(1));
                index.unique = index.statement.startsWith(QLatin1String("CREATE UNIQUE INDEX "));
                qualifies = qualifies && IsSqlIdentifier(index.name)
                            && (index.unique || index.statement.startsWith(QLatin1String("CREATE INDEX ")))
                            && !index.statement.contains(u';')
                            && TranslateSqlDialect(index.statement, QoSqlEngine::Sqlite) == index.statement;
                indexes << index;
            });
        if (read < 0)
            return false;
        if (!qualifies || std::all_of(indexes.cbegin(), indexes.cend(), [](const Index& index) { return index.unique; }))
            continue;
        m_tables.append({table, indexes});
        for (const Index& index : std::as_const(indexes)) {
            if (!index.unique && !m_db->Execute(QStringLiteral("Drop Index ") + index.name))
                return false;
        }
    }
    return true;
}

bool CQoIndexesAfterRows::Rebuild()
{
    const auto tables = std::exchange(m_tables, {});
    bool made = true;
    for (const auto& [table, indexes] : tables) {
        // The unique ones go too, so that every index is made again in its place in the order;
        // any that a failure left standing goes as well.
        for (const Index& index : indexes)
            made = made && m_db->Execute(QStringLiteral("Drop Index If Exists ") + index.name);
        for (const Index& index : indexes)
            made = made && m_db->Execute(index.statement);
    }
    return made;
}

void FitToColumns(CQords& row)
{
    CQoColumnFit(row).Fit(row);
}

CQoColumnFit::CQoColumnFit(const CQords& prototype)
{
    CQoDbColArray columns;
    prototype.GetColumns(columns);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).width > 0)
            m_widths.append({i, columns.at(i).width});
    }
}

void CQoColumnFit::Fit(CQords& row) const
{
    const int n = row.GetValueCount();
    const CQords& read = row;
    for (const auto& [position, width] : m_widths) {
        if (position >= n)
            break;
        // Read through the record's constant side: a row that fits, as most do, is not touched.
        // The two text types are told without the look-up of the class.
        const CQov& value = read.GetValue(position);
        const int type = value.GetType();
        const bool text = type == QoTypeWChar || type == QoTypeLongVarWChar || value.IsTextClass();
        if (text && value.TextRef().size() > width)
            row.GetValue(position).TextRef().truncate(width);
    }
}

bool InsertFitted(CQords& row, CQodbs* db, int nTab)
{
    FitToColumns(row);
    return CQordsSql::Insert(row, db, nTab) == 1;
}

bool IsEmptyAmount(double amount, double quantity, double foreign)
{
    return std::fabs(amount) < 0.0001 && std::fabs(quantity) < 0.000001 && std::fabs(foreign) < 0.0001;
}

QString WithoutSpaces(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}
