/*
 * Holds one table row as a list of typed values and lets it be shaped, read, compared, searched
 * for and turned into text. Shape makes a row out of a declaration: InitSchema and LoadSchema both
 * go through it, and it sets the blank values and the role positions together so that they fit
 * each other. The role accessors then work through those positions, where -1 stands for a column
 * the table lacks, while questions about the table go to m_class. The free functions work on lists
 * of records and use the same positions.
 */
#include "foundation/records/CQords.h"

#include <stdexcept>

namespace {
const CQoTableClass& BaseClass()
{
    return QoTableClassOf<CQoTableClass>();
}

[[noreturn]] void ThrowPosition()
{
    throw std::invalid_argument("CQords: no value at this position");
}
} // namespace

// m_class points to the base object and not to null, so the forwarding methods can use it without
// a check.
CQords::CQords()
    : m_class(&BaseClass())
{
}

CQords::CQords(const CQoTableClass& tableClass)
    : m_class(&tableClass)
{
    InitSchema();
}

CQords::CQords(const QList<CQov>& values)
    : m_class(&BaseClass())
    , m_values(values)
{
}

CQords::CQords(const CQoDbColArray& columns)
    : m_class(&BaseClass())
{
    // Just the values and role positions follow the given columns. The class stays the base class,
    // so GetColumns and the lookups without a list still answer from the base declaration, which
    // has no columns.
    LoadSchema(columns);
}

bool CQords::CreateObject(const QString& className, CQords& out)
{
    const CQoTableClass* tableClass = QoFindTableClass(className);
    if (!tableClass)
        return false;
    out = CQords(*tableClass);
    return true;
}

bool CQords::CreateForTable(const QString& tableName, CQords& out, int* nTab)
{
    // The lookup writes nTab when it finds a class, so on false both out and the variant keep what
    // they held.
    const CQoTableClass* tableClass = QoFindTableClassByTable(tableName, nTab);
    if (!tableClass)
        return false;
    out = CQords(*tableClass);
    return true;
}

// Leaves the row with no values at all, not with default ones. The positions go back to -1 in the
// same step, because they would point past the emptied list. The class stays.
void CQords::Reset()
{
    m_text1.clear();
    m_text2.clear();
    m_text3.clear();
    m_unitPos = m_codePos = m_parentPos = m_namePos = -1;
    m_values.clear();
}

void CQords::LoadSchema(const CQoDbColArray& columns)
{
    Shape(CQoDeclaration(columns));
}

// The pointer that Declaration returns lives until Shape has finished, which keeps a declaration
// that the class does not cache valid while it is copied.
void CQords::InitSchema()
{
    // The class keeps its new row; the values share it until they are written.
    Shape(*m_class->Declaration());
}

void CQords::Shape(const CQoDeclaration& declaration)
{
    // This clears the three texts too, so shaping a filled record again loses them along with the
    // values.
    Reset();
    m_values = declaration.blank;
    m_unitPos = declaration.unitPos;
    m_codePos = declaration.codePos;
    m_parentPos = declaration.parentPos;
    m_namePos = declaration.namePos;
}

void CQords::Copy(const CQords& other)
{
    if (&other == this)
        return;
    // The positions must travel with the values they point into. When the other record is of
    // another class, the row takes that layout while GetColumns goes on answering for this
    // record's class.
    m_unitPos = other.m_unitPos;
    m_codePos = other.m_codePos;
    m_parentPos = other.m_parentPos;
    m_namePos = other.m_namePos;
    m_text1 = other.m_text1;
    m_text2 = other.m_text2;
    m_text3 = other.m_text3;
    m_values = other.m_values;
}

CQov& CQords::GetValue(int position)
{
    if (position < 0 || position >= m_values.size())
        ThrowPosition();
    // Non-const access gives this record its own copy of a list it still shares, even if the
    // caller just reads. The reference holds only until the list is replaced, for example by
    // InitSchema or Copy.
    return m_values[position];
}

const CQov& CQords::GetValue(int position) const
{
    if (position < 0 || position >= m_values.size())
        ThrowPosition();
    return m_values.at(position);
}

int CQords::GetInt(int position) const
{
    return GetValue(position).GetInt(NegativeIsEmpty(position));
}

void CQords::SetInt(int position, int number)
{
    CQov& value = GetValue(position);
    // Emptying needs all three conditions. With a class that answers -1, writing -5 to a text
    // column stores "", which GetInt reads back as -1 and not -5; in other cases "-5" goes through
    // SetFromText.
    if (number < 0 && NegativeIsEmpty(position) < 0 && value.GetClass() == QoTypeWChar)
        value.TextRef() = QStringLiteral("");
    else
        value.SetFromText(QString::number(number));
}

QString& CQords::RoleData(int position)
{
    // A missing role column gets a message of its own; GetValue and TextRef throw for a position
    // past the end or a value that is not text.
    if (position < 0)
        throw std::invalid_argument("CQords: the table has no such column");
    return GetValue(position).TextRef();
}

QString CQords::RoleText(int position) const
{
    if (position < 0 || position >= m_values.size())
        return QString();
    return m_values.at(position).ToText();
}

bool CQords::SetRoleText(int position, const QString& text)
{
    if (position < 0 || position >= m_values.size())
        return false;
    m_values[position].SetFromText(text);
    return true;
}

QString CQords::ExpandKeyTemplate(const QString& keyTemplate) const
{
    const QString code = GetCode();
    if (code.isEmpty())
        return QString();
    // "NA" is put aside first so that a unit or code holding those letters keeps them.
    const QString protectedName = QStringLiteral("\aNA\b");
    // The name goes in last, so letters such as HDO or KNO inside it are not replaced. With the
    // unit "NA1", the code "7" and the name "Cash", the template "HDO/KNO(NA)" gives
    // "NA1/7(Cash)".
    QString text = keyTemplate;
    text.replace(QStringLiteral("NA"), protectedName);
    text.replace(QStringLiteral("HDO"), GetUnit());
    text.replace(QStringLiteral("KNO"), code);
    text.replace(protectedName, GetName());
    return text;
}

bool CQords::IsValueEqual(const CQords& other, int position) const
{
    return GetValue(position).IsEqual(other.GetValue(position));
}

// Neither the class nor the role positions are compared, so records of two classes with the same
// texts and values are equal.
bool CQords::IsEqual(const CQords& other) const
{
    if (m_text1 != other.m_text1 || m_text2 != other.m_text2 || m_text3 != other.m_text3)
        return false;
    if (m_values.size() != other.m_values.size())
        return false;
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        if (!m_values.at(i).IsEqual(other.m_values.at(i)))
            return false;
    }
    return true;
}

int CQords::FindColumnByName(const QString& name, CQoDbCol* out, const CQoDbColArray* columns) const
{
    // The class is asked only when no list is passed. The copy needs a name of its own because the
    // reference below may refer to it until the method ends.
    const CQoDbColArray own = columns ? CQoDbColArray() : GetColumns();
    const CQoDbColArray& list = columns ? *columns : own;
    const int position = FindColumn(name, list);
    // The column is written on a hit only; GetColumnByName relies on this to return its default
    // column on a miss.
    if (position >= 0 && out)
        *out = list.at(position);
    return position;
}

int CQords::FindColumnByKind(int kind, CQoDbCol* out, const CQoDbColArray* columns) const
{
    const CQoDbColArray own = columns ? CQoDbColArray() : GetColumns();
    const CQoDbColArray& list = columns ? *columns : own;
    const int position = FindColumnOfKind(kind, list);
    if (position >= 0 && out)
        *out = list.at(position);
    return position;
}

CQoDbCol CQords::GetColumnByName(const QString& name) const
{
    CQoDbCol column;
    FindColumnByName(name, &column);
    return column;
}

CQoDbCol CQords::GetColumnByKind(int kind) const
{
    CQoDbCol column;
    FindColumnByKind(kind, &column);
    return column;
}

// A kind the table lacks gives "HDO", the field of the default column, and not an empty name. A
// caller that must tell the two apart uses FindColumnByKind and checks for -1.
QString CQords::GetFieldNameByKind(int kind) const
{
    return GetColumnByKind(kind).field;
}

int CQords::GetColumnWidth(int position) const
{
    const CQoDbColArray columns = GetColumns();
    // The limit is the class's declaration, not the number of values, so a record of the base
    // class throws for every position, even when it holds values.
    if (position < 0 || position >= columns.size())
        ThrowPosition();
    return columns.at(position).width;
}

void CQords::ClearValues(int first, int count)
{
    // The end is worked out before first is raised to 0, so a negative start shortens the range.
    // With 10 values, first 8 and count 5 clear 8 and 9, while first -2 and count 5 clear 0 to 2.
    const int end = count < 0 ? GetValueCount() : qMin(GetValueCount(), first + count);
    for (int i = qMax(first, 0); i < end; ++i)
        m_values[i].Clear();
}

bool CQords::AreValuesEmpty(int first, int count) const
{
    // A negative count is taken as 0 here, unlike in ClearValues. A range wholly past the last
    // value also counts as empty.
    const int end = qMin(GetValueCount(), first + qMax(count, 0));
    for (int i = qMax(first, 0); i < end; ++i) {
        if (!m_values.at(i).IsEmpty())
            return false;
    }
    return true;
}

void CQords::AddValues(const CQords& other, int first, int count)
{
    int end = count < 0 ? GetValueCount() : qMin(GetValueCount(), first + count);
    // Values are paired by position, so both rows need the same layout; this second limit keeps
    // the loop inside a shorter other record.
    end = qMin(end, other.GetValueCount());
    for (int i = qMax(first, 0); i < end; ++i)
        m_values[i].Add(other.m_values.at(i));
}

void CQords::FillValues23To25(const CQov& value)
{
    // The row needs at least 26 values. A shorter one throws at the first missing position, after
    // the positions before it have been written.
    for (int position : {23, 24, 25})
        GetValue(position) = value;
}

int CQords::GetReferencingRelations(CQodbs* db, int nTab, const QList<CQoTable>& tables,
                                    QList<CFieldRalate>& relations) const
{
    relations.clear();
    const QString table = GetTableName(nTab);
    const bool hasUnit = !GetUnit().isEmpty();
    for (const CQoTable& entry : tables) {
        if (hasUnit && !entry.record.UsesUnit(entry.nTab))
            continue;
        // GetFieldRelations appends, so each entry gets a fresh list; a shared one would bring
        // earlier relations back again.
        QList<CFieldRalate> theirs;
        entry.record.GetFieldRelations(db, entry.nTab, theirs);
        for (CFieldRalate relation : std::as_const(theirs)) {
            if (relation.table.compare(table, Qt::CaseInsensitive) != 0)
                continue;
            // Until here the name is that of the table referred to, and from here on that of the
            // referring one, so the comparison has to come first.
            relation.table = entry.record.GetTableName(entry.nTab);
            relations << relation;
        }
    }
    return int(relations.size());
}

// The record itself is the working row: each attachment is written into it and a copy is appended,
// so it holds the last attachment afterwards. It needs at least three values, or GetValue throws.
int CQords::MakeBlobRecords(QList<CQords>& out, const QList<CQoBlobItem>& items)
{
    out.clear();
    const int count = GetValueCount();
    int number = 0;
    for (const CQoBlobItem& item : items) {
        if (item.bytes.IsEmpty())
            continue;
        // Items without bytes take no number: of three items with an empty second one, the others
        // get 1 and 2.
        ++number;
        // A fresh value of the binary type makes BytesRef valid whatever the column held before.
        CQov bytes = CQov::OfType(QoTypeLongVarBinary);
        bytes.BytesRef() = item.bytes;
        GetValue(count - 1) = bytes;
        GetValue(count - 2).SetFromText(item.extension);
        GetValue(count - 3).SetFromText(QString::number(number));
        out << *this;
    }
    return int(out.size());
}

QString CQords::ReplaceTerms(const QString& text, int nTab) const
{
    QString result = text;
    // The search starts from the front after each replacement, so placeholders inside a term are
    // replaced too, and a term must not contain its own placeholder or the loop would not end. In
    // "##code@ x" the marks are at 0 and 6, so 7 characters are replaced.
    for (;;) {
        const qsizetype start = result.indexOf(QStringLiteral("##"));
        const qsizetype at = result.indexOf(QLatin1Char('@'));
        if (start < 0 || at < 0 || at < start)
            break;
        const QString placeholder = result.mid(start, at - start + 1);
        result.replace(start, placeholder.size(), GetTerm(placeholder, nTab));
    }
    return result;
}

CQoColumnError CQords::MakeKindError(int nTab, const QString& message, int kind) const
{
    return {ReplaceTerms(message, nTab), GetColumnByKind(kind).GetKeyName()};
}

CQoColumnError CQords::MakeFieldError(int nTab, const QString& message, const QString& fieldName) const
{
    return {ReplaceTerms(message, nTab), GetColumnByName(fieldName).GetKeyName()};
}

int CQords::FindAndCopy(const CQov& key, int position, const QList<CQords>& records)
{
    const int index = FindRecord(key, position, records);
    if (index >= 0)
        Copy(records.at(index));
    else
        InitSchema();
    return index;
}

QString CQords::ToText(QChar separator) const
{
    // The third text comes before the second, and FromText reads them in the same order. With "a",
    // "b" and "c" in Text1, Text2 and Text3 the line begins a, c, b.
    QString line = m_text1 + separator + m_text3 + separator + m_text2;
    for (const CQov& value : m_values)
        line += separator + value.ToTextForm();
    return line;
}

void CQords::FromText(const QString& text, QChar separator)
{
    const QStringList fields = text.split(separator);
    m_text1 = fields.value(0);
    m_text3 = fields.value(1);
    m_text2 = fields.value(2);
    // The row must be shaped beforehand, because the number and types of its values decide what is
    // read. Value 0 comes from field 3; surplus fields are ignored and missing ones are read as
    // empty text.
    for (qsizetype i = 0; i < m_values.size(); ++i)
        m_values[i].SetFromTextForm(fields.value(3 + i));
}

bool MatchRecordSets(const QList<CQords>& a, const QList<CQords>& b)
{
    // Marking used records makes duplicates count: a with x, x, y matches b with x, y, but not b
    // with x, x, x. Records of a may be left over, so a caller who wants equal sets must compare
    // the sizes too.
    QList<bool> taken(a.size(), false);
    for (const CQords& wanted : b) {
        qsizetype found = -1;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!taken.at(i) && a.at(i).IsEqual(wanted)) {
                found = i;
                break;
            }
        }
        if (found < 0)
            return false;
        taken[found] = true;
    }
    return true;
}

int FindRecord(const CQov& key, int position, const QList<CQords>& records)
{
    if (position < -3)
        return -1;
    // Texts are compared, so a key of another type matches when its text is the same, and an empty
    // key finds the first empty value.
    const QString wanted = key.ToText();
    for (qsizetype i = 0; i < records.size(); ++i) {
        const CQords& record = records.at(i);
        QString text;
        // A record too short for the position is passed over; GetValue would throw for it.
        if (position == -1)
            text = record.Text1();
        else if (position == -2)
            text = record.Text3();
        else if (position == -3)
            text = record.Text2();
        else if (position < record.GetValueCount())
            text = record.GetValue(position).ToText();
        else
            continue;
        if (text == wanted)
            return int(i);
    }
    return -1;
}

void SetFirstValueAll(const CQov& value, QList<CQords>& records)
{
    // The first record decides for the list: if it has no values, nothing is written. Later
    // records without values are skipped one by one.
    if (records.isEmpty() || records.first().GetValueCount() == 0)
        return;
    for (CQords& record : records) {
        if (record.GetValueCount() > 0)
            record.GetValue(0) = value;
    }
}

int ExtractBlobItems(const CQords& prototype, const QList<CQords>& records, QList<CQoBlobItem>& out)
{
    out.clear();
    // The prototype's count fixes the positions: with 6 values the bytes are read at 5 and the
    // extension at 4. The number at 3 is not read, so the items keep the order of the records.
    const int count = prototype.GetValueCount();
    if (count < 2)
        return 0;
    for (const CQords& record : records) {
        if (record.GetValueCount() < count)
            continue;
        const CQov& bytes = record.GetValue(count - 1);
        CQoBlobItem item;
        // BytesRef throws on a value of another class, so the class is checked first; such a
        // record ends up without bytes and is dropped below.
        if (bytes.GetClass() == QoTypeLongVarBinary)
            item.bytes = bytes.BytesRef();
        item.extension = record.GetValue(count - 2).ToText();
        if (!item.bytes.IsEmpty())
            out << item;
    }
    return int(out.size());
}
