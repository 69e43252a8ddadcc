/*
 * Turns records into text for lists, outlines, paths and file names, and carries key values
 * between records and string lists. Depth and paths are worked out from the rows passed in,
 * without a query, and rest on a child's code beginning with its parent's. Some methods use the
 * record itself as the work area: HideEmptyColumns restores it, while GetIndentedName and
 * GetNamePath can leave it changed.
 */
#include "codetables/CQoset.h"

#include "foundation/util/CharWidth.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/SmallTextHelpers.h"


int CQoset::GetListColumns(int nTab, CQoDbColArray& columns) const
{
    CQoDbColArray all = GetColumns();
    // Numbered before any column is dropped, so that tag keeps the position in the full set;
    // HideEmptyColumns hands it to GetCellText, which counts that way.
    RenumberColumns(all);
    columns.clear();
    for (CQoDbCol column : std::as_const(all)) {
        if (column.kind == QoKindUnit || column.kind == QoKindParent || column.listWidth < 0)
            continue;
        if (column.kind == QoKindCode)
            column.caption = ReplaceTerms(QStringLiteral("##code@"), nTab);
        else if (column.kind == QoKindName)
            column.caption = ReplaceTerms(QStringLiteral("##name@"), nTab);
        columns << column;
    }
    return int(columns.size());
}

// Drops the optional columns that show no text in any row; with no rows at all, each optional
// column but code and name goes. An integer 0 shows as "0" and so keeps its column.
void CQoset::HideEmptyColumns(const QList<CQords>& rows, CQoDbColArray& columns)
{
    const CQords saved(*this);
    // Backwards, since removing a column shifts the ones after it.
    for (int c = int(columns.size()) - 1; c >= 0; --c) {
        const CQoDbCol& column = columns.at(c);
        if (!column.optional || column.kind == QoKindCode || column.kind == QoKindName)
            continue;
        const int position = column.tag;
        bool empty = true;
        for (const CQords& row : rows) {
            Copy(row);
            QString text;
            GetCellText(text, 0, position, true);
            if (!text.isEmpty()) {
                empty = false;
                break;
            }
        }
        if (empty)
            columns.removeAt(c);
    }
    Copy(saved);
}

// False only for a column past the last value. A negative column gives "-1", and a type without a
// case gives empty text, both with true.
bool CQoset::GetCellText(QString& out, int, int column, bool display) const
{
    out.clear();
    if (column < 0) {
        out = QStringLiteral("-1");
        return true;
    }
    if (column >= GetValueCount())
        return false;
    const CQoDbCol declaration = GetColumns().value(column);
    const CQov& value = GetValue(column);
    switch (declaration.type) {
    case QoTypeInteger:
        out = QString::number(value.GetInt(0));
        break;
    case QoTypeDouble:
        out = FormatNumberPrefixed(0, declaration.decimals, declaration.decimals, false, QString(),
                                   value.GetDouble())
                  .trimmed();
        if (!display)
            out.remove(u',');
        break;
    case QoTypeWChar:
    case QoTypeLongVarWChar:
        out = value.ToText();
        break;
    default:
        break;
    }
    return true;
}

// Changes the record: at depth 2 the code gets 2 leading spaces and the name 4. The code then no
// longer matches its row, so a second call on the same record would not find the same ancestors.
int CQoset::GetIndentedName(const QList<CQords>& rows)
{
    CQoset scratch(*this);
    const int depth = scratch.GetAncestorsInArray(GetCode(), rows);
    SetCode(QString(depth, u' ') + GetCode());
    SetName(QString(2 * depth, u' ') + GetName());
    return depth;
}

QString CQoset::GetOutlineLabel(const QList<CQords>& rows) const
{
    CQoset scratch(*this);
    const int depth = scratch.GetAncestorsInArray(GetCode(), rows);
    // Only the record's own part of the code is numbered: 100102 with 1001 left in scratch gives
    // "02", so n is 2 and the label at depth 1 is "2、" after two spaces. A part that is not a
    // number gives 0.
    const QString segment = depth > 0 ? GetCode().mid(scratch.GetCode().size()) : GetCode();
    const int n = segment.toInt();
    QString label;
    switch (depth) {
    case 0: label = DigitsToChinese(n) + QStringLiteral("、"); break;
    case 2: label = QStringLiteral("(%1)").arg(n); break;
    case 3: label = QStringLiteral("<%1>").arg(n); break;
    case 4: label = QStringLiteral("[%1]").arg(n); break;
    default: label = QStringLiteral("%1、").arg(n); break;
    }
    if (depth > 0)
        label = QString(2 * depth, u' ') + label;
    return label + GetName();
}

// The names come in the order of rows, so parents must stand before their children: 1001 and
// 100101 give "A/B" for names A and B. The row with the code itself is copied into the record;
// path is appended to, not cleared.
QString CQoset::GetNamePath(const QString& code, const QList<CQords>& rows, QList<CQords>* path)
{
    if (code.isEmpty())
        return QString();
    QStringList names;
    for (const CQords& row : rows) {
        const QString rowCode = row.GetCode();
        if (rowCode.isEmpty() || !code.startsWith(rowCode))
            continue;
        names << row.GetName();
        if (rowCode == code)
            Copy(row);
        if (path)
            path->append(row);
    }
    return names.join(u'/');
}

QString CQoset::MakeFileName(const QString& code, const QList<CQords>& rows)
{
    QList<CQords> path;
    GetNamePath(code, rows, &path);
    // If the code was found, GetNamePath has loaded its row and it already ends the path;
    // otherwise the record as it stands becomes the last part.
    if (path.isEmpty() || path.last().GetCode() != GetCode())
        path.append(*this);
    QStringList parts;
    for (const CQords& row : std::as_const(path)) {
        // Each level gives its own part of the code and its name, as in "1001_A\01_B". Characters
        // a file name cannot hold become full-width, so a name cannot add a level.
        const QString segment = row.GetCode().mid(row.GetParent().size());
        parts << segment + u'_' + ToFullWidthChars(row.GetName(), QStringLiteral("/\\:?*\"<>|"));
    }
    return parts.join(u'\\');
}

namespace {

bool isTransferKey(const CQoDbCol& column)
{
    return column.key && column.kind != QoKindUnit && column.kind != QoKindCode && column.kind != QoKindParent;
}

} // namespace

void CQoset::CopyKeyValues(const CQords& other)
{
    const CQoDbColArray columns = GetColumns();
    for (int i = 0; i < columns.size() && i < GetValueCount() && i < other.GetValueCount(); ++i) {
        if (isTransferKey(columns.at(i)))
            GetValue(i) = other.GetValue(i);
    }
}

int CQoset::KeyValuesToTexts(QStringList& out) const
{
    const CQoDbColArray columns = GetColumns();
    for (int i = 0; i < columns.size() && i < GetValueCount(); ++i) {
        const CQoDbCol& column = columns.at(i);
        if (!isTransferKey(column))
            continue;
        switch (column.type) {
        case QoTypeInteger:
        case QoTypeBoolean: out << QString::number(GetValue(i).GetInt(0)); break;
        case QoTypeDouble: out << QString::number(GetValue(i).GetDouble(), 'f', 6); break;
        case QoTypeWChar:
        case QoTypeLongVarWChar: out << GetValue(i).ToText(); break;
        default: return 0;
        }
    }
    return 1;
}

// Takes the texts it uses off the front of the list and leaves the rest there for the caller.
int CQoset::KeyValuesFromTexts(QStringList& texts)
{
    const CQoDbColArray columns = GetColumns();
    for (int i = 0; i < columns.size() && i < GetValueCount(); ++i) {
        const CQoDbCol& column = columns.at(i);
        if (!isTransferKey(column))
            continue;
        switch (column.type) {
        case QoTypeInteger:
        case QoTypeBoolean:
        case QoTypeDouble:
        case QoTypeWChar:
        case QoTypeLongVarWChar: break;
        default: return 0;
        }
        // A short list leaves the remaining key values as they are.
        if (texts.isEmpty())
            return 1;
        GetValue(i).SetFromText(texts.takeFirst());
    }
    return 1;
}

// Compares unit, code and parent too where they are keys, unlike the copying above; a key value
// missing on either side counts as different.
int CQoset::KeyValuesEqual(const CQords& other) const
{
    const CQoDbColArray columns = GetColumns();
    for (int i = 0; i < columns.size(); ++i) {
        if (!columns.at(i).key)
            continue;
        if (i >= GetValueCount() || i >= other.GetValueCount() || !GetValue(i).IsEqual(other.GetValue(i)))
            return 0;
    }
    return 1;
}

// With cover, a code that begins with an earlier one is dropped: "1001;100101;1002" gives 1001 and
// 1002, but "100101;1001" keeps both. An empty part then stands for everything and replaces the
// list by one empty code; without cover it is skipped, and duplicates stay.
int SplitCodeList(const QString& text, bool cover, QStringList& out)
{
    out.clear();
    const QStringList parts = text.split(u';');
    for (const QString& part : parts) {
        if (part.isEmpty()) {
            if (!cover)
                continue;
            out = QStringList{QString()};
            return 1;
        }
        if (cover) {
            bool covered = false;
            for (const QString& earlier : std::as_const(out)) {
                if (part.startsWith(earlier)) {
                    covered = true;
                    break;
                }
            }
            if (covered)
                continue;
        }
        out << part;
    }
    return int(out.size());
}
