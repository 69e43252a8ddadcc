/*
 * Builds the SQL condition texts that select ledger rows by account code, auxiliary codes and
 * related unit. BuildFieldMatchSql turns one list of codes into tests on one column;
 * BuildAuxCodeSql splits an account text and calls it for each column concerned.
 * BuildBookFilterSql stands apart and chooses its condition by the opening form and the
 * related-unit selection. Conditions are built in local strings, so a refused input leaves the
 * caller's text as it was.
 */
#include "calculator/LedgerConditions.h"

#include "calculator/FormulaTexts.h"
#include "foundation/database/SqlConditions.h"

#include <QStringList>

namespace {

// A column as our own code names it: letters, digits and "_", optionally after a table alias.
bool isPlainColumn(const QString& column)
{
    if (column.isEmpty() || column.startsWith(u'.') || column.endsWith(u'.'))
        return false;
    // The column name enters the statement outside quotes, where escaping cannot help, hence the
    // narrow ASCII set.
    for (QChar c : column) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || c == u'_' || c == u'.';
        if (!ok)
            return false;
    }
    return true;
}

// The code ready for a Like pattern: escaped, with its "?" turned into the one-character
// wildcard marker.
QString codePattern(const QString& code)
{
    QString p = EscapeLikePrefix(code);
    // Must follow the escaping, which would otherwise see the marker as part of the code.
    p.replace(u'?', QStringLiteral("\a?\b"));
    return p;
}

// The unit is taken as one code prefix and is not split at ";". An empty one asks for rows with
// any related unit.
QString relatedUnitTest(const QString& relatedUnit)
{
    if (relatedUnit.isEmpty())
        return QStringLiteral("HB<>''");
    return QStringLiteral("HB Like '") + codePattern(relatedUnit) + QStringLiteral("\a*\b'")
        + QLatin1String(kLikeEscape);
}

} // namespace

bool BuildFieldMatchSql(QString& values, const QString& column, QString* message, bool parentMatch)
{
    if (message)
        *message = QStringLiteral("未指定字段名");
    if (!isPlainColumn(column))
        return false;
    QString condition;
    int terms = 0;
    const QStringList items = values.split(u';');
    for (const QString& item : items) {
        if (item.isEmpty())
            continue;
        if (!condition.isEmpty())
            condition += QStringLiteral(" Or ");
        condition += column + QStringLiteral(" Like '") + codePattern(item) + QStringLiteral("\a*\b'")
            + QLatin1String(kLikeEscape);
        ++terms;
        // With item 50401 a row holding 504 matches: the first three characters of the item equal
        // the row's code. A "?" in the item is compared literally here.
        if (parentMatch) {
            // The item continues the column's code: the column's rows are its parents. Compared
            // as a beginning, not as a pattern, so a stored "%" or "_" matches only itself.
            condition += QStringLiteral(" Or \aMid\b('") + EscapeLiteral(item) + QStringLiteral("',1,\aLen\b(rtrim(")
                + column + QStringLiteral(")))=rtrim(") + column + u')';
            ++terms;
        }
    }
    // And binds tighter than Or, so several tests need brackets before a caller joins them to
    // others. One item with parentMatch already makes two tests.
    if (terms > 1)
        condition = u'(' + condition + u')';
    values = condition;
    return true;
}

bool BuildFieldMatchSql(QString& values, QString* message, const QString& column)
{
    return BuildFieldMatchSql(values, column, message, false);
}

bool BuildAuxCodeSql(QString& text, QString* message)
{
    if (message)
        *message = QStringLiteral("辅助科目字段名序数超界");
    // Splitting a copy keeps text unchanged for the false return.
    QString plain = text;
    QStringList parts;
    if (!SplitTaggedText(plain, parts))
        return false;
    QString condition = plain;
    // The column names used here are plain, so the result needs no check. The call does overwrite
    // message even on success, so message means something only after false.
    BuildFieldMatchSql(condition, QStringLiteral("KNO"), message, false);
    int written = condition.isEmpty() ? 0 : 1;
    for (int k = 0; k < kQoTaggedGroups && k < parts.size(); ++k) {
        if (parts[k].isEmpty())
            continue;
        QString group = parts[k];
        // The position of the group gives the column: parts[3] is tested on K3. A group with
        // several codes comes back in brackets and can be joined with And as it is.
        BuildFieldMatchSql(group, QStringLiteral("K%1").arg(k), message, false);
        if (group.isEmpty())
            continue;
        if (!condition.isEmpty())
            condition += QStringLiteral(" And ");
        condition += group;
        ++written;
    }
    if (written > 1)
        condition = u'(' + condition + u')';
    text = condition;
    return true;
}

QString BuildBookFilterSql(int prefixMode, int dataType, int relatedSelection, const QString& relatedUnit,
                           int openingForm, int openingSides)
{
    QString condition;
    if (openingForm > 0) {
        if (relatedSelection == 0) {
            condition = QStringLiteral("(ye<>'0' Or HB='')");
        } else {
            condition = relatedUnitTest(relatedUnit);
            // Turnovers (ye other than '0') pass in any case; the F test therefore limits just the
            // openings.
            if (openingSides == 0)
                condition += QStringLiteral(" And (Ye<>'0' Or F>0)");
            if (relatedSelection < 0)
                condition = QStringLiteral("Not(") + condition + u')';
        }
    } else if (relatedSelection == 0) {
        condition = QStringLiteral("HB=''");
    } else if (relatedSelection > 0) {
        condition = relatedUnitTest(relatedUnit);
        // A negative dataType leaves out the jc test.
        if (dataType >= 0)
            condition = QStringLiteral("jc='%1' And ").arg(dataType) + condition;
    } else if (!relatedUnit.isEmpty()) {
        // Below 0 without a unit nothing is added, so the condition stays empty and filters no
        // rows.
        condition = CombineConditions(0, QStringLiteral("HB=''"), relatedUnitTest(relatedUnit), 4);
    }
    return CombineConditions(prefixMode, condition, QString(), 2);
}
