/*
 * Tests a code-table record against the table it belongs to. One check chains the class's own
 * rules with the lookup of the parent and yields plain 1 or 0. The other asks whether a text
 * column follows the code hierarchy, so that a value extends the values of its ancestors, and
 * reports conflicts through the database object's error text and field.
 */
#include "codetables/CQoset.h"
#include "codetables/CQosetSql.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

// Returns 1 when every step agrees, else 0. CanChange comes last because it needs the parent, the
// new record that is handed to CheckAddPosition first.
int CQoset::CheckNewRecord(CQodbs* db, int, int, const CQoset* other)
{
    // The quiet check of a changed account asks as the general-ledger table does.
    const int nTab = 1;
    if (!ValidateCodeName(db, nTab) || !SetClass().ValidateRecord(db, nTab, *this, other))
        return 0;
    CQoset parent = NewOfClass();
    if (!CheckAddPosition(db, nTab, parent))
        return 0;
    return SetClass().CanChange(db, nTab, *this, parent, 0, other) ? 1 : 0;
}

// Returns 1 for no conflict, 0 with error text and field set, and -1 when the column cannot be
// checked or a query fails. With value AB, an ancestor holding A and a descendant holding ABC
// pass, while an ancestor holding B or a descendant holding AC is listed.
int CQoset::CheckParentChildConsistency(CQodbs* db, int nTab, int column, const QString& title)
{
    const CQoDbColArray columns = GetColumns();
    if (column < 0 || column >= columns.size() || column >= GetValueCount() || GetCodePos() < 0)
        return -1;
    const CQoDbCol& declared = columns.at(column);
    if (!declared.IsText() || declared.field.isEmpty())
        return -1;
    const QString field = declared.field;
    const QString codeField = GetFieldNameByKind(QoKindCode);
    const QString code = GetCode();
    const QString value = GetStr(column).trimmed();
    // An empty value puts no demand on the rows around it.
    if (value.isEmpty())
        return 1;

    const QString table = GetTableName(nTab);
    const QString filled = field + QStringLiteral("<>''");
    const QString noUnitCode;
    // Ancestors whose value is not a prefix of this value; the stored values are compared as
    // texts, never used as patterns.
    const QString ancestors = CombineConditions(
        0, CombineConditions(0, QosetPrefixesCondition(codeField, code, true), filled, 2),
        QStringLiteral("Not (") + QosetPrefixesCondition(QStringLiteral("rtrim(%1)").arg(field), value, false) + u')', 2);
    // Descendants whose value does not begin with this value.
    const QString descendants =
        CombineConditions(0, filled, QStringLiteral("Not (") + MakeLikeCondition(field, value) + u')', 2);

    struct Part {
        QString where;
        QString term;
    } parts[] = {
        {CombineConditions(1, GetCodeWhere(nTab, GetUnit(), &noUnitCode, 1), ancestors, 2), QStringLiteral("##father@")},
        {CombineConditions(1, GetCodeWhereSubUnits(nTab, GetUnit(), &code, 3), descendants, 2), QStringLiteral("##sub@")},
    };
    QString listing;
    // Both directions are queried before the verdict, so one message lists conflicting ancestors
    // and descendants together.
    for (const Part& part : parts) {
        QStringList rows[2];
        const int n = db->QueryColumns(QStringLiteral("Select %1,%2 From %3 %4 Order By %1")
                                           .arg(codeField, field, table, part.where),
                                       rows, 2);
        if (n < 0)
            return -1;
        // Terms are replaced in the pattern before the row values go in, so stored text is not
        // taken for a term.
        const QString line = ReplaceTerms(QStringLiteral("%1　%2，%3　%4\n"), nTab);
        const QString term = ReplaceTerms(part.term, nTab);
        for (int i = 0; i < n; ++i)
            listing += line.arg(term, rows[0].at(i).trimmed(), title, rows[1].at(i).trimmed());
    }
    if (listing.isEmpty())
        return 1;
    const QString text = ReplaceTerms(QStringLiteral("%1的父子关系和##code@的父子关系不一致\n"), nTab).arg(title) +
                         ReplaceTerms(QStringLiteral("##code@　%1，%2　%3\n"), nTab).arg(code, title, value) + listing;
    db->SetErrorText(text);
    db->SetErrorField(declared.GetKeyName());
    return 0;
}
