/*
 * Runs one select through a connection, reads the current row by field name, and builds single-row
 * inserts into the table that select reads. Open picks and runs the statement, then records its
 * field list and table name; the field getters and setters look names up in that list. Reading
 * goes through the live query, while a new row gathers in a separate map from AddNew until Update
 * sends it as an insert. Close drops the query, the field list and any unsent row, and both Open
 * and the destructor call it.
 */
#include "foundation/database/QoRecordSet.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// The one table a plain select reads; empty for joins and sub-selects.
QString tableOfSelect(const QString& sql)
{
    // The name must be followed by where, order or the end of the text: "Select A From T1 Where
    // B=1" gives T1, while "From T1, T2" or an aliased "From T1 x" gives nothing.
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(where\\b|order\\b|$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(sql.trimmed());
    if (!m.hasMatch() || sql.contains(QLatin1String("join"), Qt::CaseInsensitive))
        return QString();
    return m.captured(1);
}

} // namespace

CQoRecordSet::CQoRecordSet(CQodbs* db)
    : m_db(db)
    , m_kind(db ? db->GetKind() : 0)
{
}

// An active query is closed through the connection, so the connection must outlive an open
// recordset.
CQoRecordSet::~CQoRecordSet()
{
    Close();
}

bool CQoRecordSet::Open(const QString& sqlLocal, const QString& sqlOther)
{
    const QString chosen = m_kind == QoDbLocal || sqlOther.isEmpty() ? sqlLocal : sqlOther;
    // The translated text serves only to find the table name; the connection is handed the
    // untranslated choice.
    const QString sql = TranslateSqlDialect(chosen, m_db ? m_db->GetEngine() : EngineOfKind(m_kind));
    Close();
    m_lastError.clear();
    if (m_db == nullptr || !m_db->IsOpen()) {
        m_lastError = QStringLiteral("执行下列SQL语句时数据库未打开！");
        if (m_db)
            m_db->SetErrorText(m_lastError);
        return false;
    }
    bool ok = false;
    {
        // The failure is the caller's to show; the connection keeps it with the statement.
        CQoShowErrors quiet(m_db, false);
        ok = m_db->OpenRecordset(m_rs, chosen);
    }
    if (!ok) {
        m_lastError = m_db->GetLastError();
        return false;
    }
    m_fields = m_rs.record();
    m_table = tableOfSelect(sql);
    return true;
}

bool CQoRecordSet::Close()
{
    if (m_rs.isActive())
        m_db->CloseRecordset(m_rs);
    m_rs = QSqlQuery();
    m_fields = QSqlRecord();
    m_adding = false;
    m_newRow.clear();
    return true;
}

bool CQoRecordSet::IsEof() const
{
    return !m_rs.isActive() || !m_rs.isValid();
}

bool CQoRecordSet::MoveNext()
{
    return m_rs.next();
}

int CQoRecordSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.count(); ++i)
        if (m_fields.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool CQoRecordSet::AddNew()
{
    // Close empties the field list but keeps the table name, so the test on the fields is what
    // refuses a new row after a close or a failed open.
    if (m_table.isEmpty() || m_fields.isEmpty())
        return false;
    m_adding = true;
    m_newRow.clear();
    return true;
}

bool CQoRecordSet::Update()
{
    if (!m_adding || m_newRow.isEmpty())
        return false;
    // The names come from the select's own result, never from the caller's text.
    QStringList names;
    QStringList marks;
    QList<QVariant> values;
    // Walking the fields in select order keeps names, marks and values in step, which the
    // unordered map could not. With fields A, B, C and only C and A set, the columns are A,C with
    // two marks; B is left out of the insert.
    for (int i = 0; i < m_fields.count(); ++i) {
        if (!m_newRow.contains(i))
            continue;
        names << m_fields.fieldName(i);
        marks << QStringLiteral("?");
        values << m_newRow.value(i);
    }
    QSqlQuery command;
    if (!m_db->PrepareCommand(command, QStringLiteral("Insert Into %1(%2) Values(%3)")
                                           .arg(m_table, names.join(u','), marks.join(u','))))
        return false;
    for (int n = 0; n < values.size(); ++n)
        command.bindValue(n, values.at(n));
    const bool ok = m_db->RunCommand(command);
    // Once the insert has run, the row is dropped even if it failed, so another try needs AddNew
    // again; a failed prepare returns earlier and keeps it.
    m_adding = false;
    m_newRow.clear();
    return ok;
}

bool CQoRecordSet::GetFieldValue(const QString& name, QVariant& out) const
{
    const int i = fieldIndex(name);
    if (i < 0 || IsEof())
        return false;
    out = m_rs.value(i);
    return true;
}

bool CQoRecordSet::SetFieldValue(const QString& name, const QVariant& value)
{
    const int i = fieldIndex(name);
    if (i < 0 || !m_adding)
        return false;
    m_newRow.insert(i, value);
    return true;
}

double CQoRecordSet::GetFieldDouble(const QString& name) const
{
    QVariant v;
    if (!GetFieldValue(name, v) || v.isNull() || v.toString().isEmpty())
        return 0.0;
    const double d = v.toDouble();
    // The limit applies to the magnitude, so -2e18 also reads as 0, while exactly 1e18 is kept.
    return std::fabs(d) > 1e18 ? 0.0 : d;
}

QString CQoRecordSet::GetFieldText(const QString& name) const
{
    QVariant v;
    if (!GetFieldValue(name, v) || v.isNull())
        return QString();
    QString text = v.toString();
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

bool CQoRecordSet::GetFieldBinary(const QString& name, QByteArray& data) const
{
    QVariant v;
    if (!GetFieldValue(name, v) || v.isNull())
        return false;
    const QByteArray bytes = v.toByteArray();
    if (bytes.isEmpty())
        return false;
    data = bytes;
    return true;
}

bool CQoRecordSet::SetFieldBinary(const QString& name, const QByteArray& data)
{
    if (data.isEmpty())
        return false;
    return SetFieldValue(name, data);
}
