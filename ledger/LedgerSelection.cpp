#include "ledger/LedgerSelection.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/QoDbDriver.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SqlDialect.h"
#include "foundation/records/CQords.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// The room of the amount bounds, as the books have always compared amounts.
constexpr double kAmountRoom = 1e-7;

QString keyColumnName(int key)
{
    if (key == LedgerSelection::KeyAccount)
        return QStringLiteral("KNO");
    return key == LedgerSelection::KeyUnit ? QStringLiteral("HDO") : QStringLiteral("K%1").arg(key);
}

int keyPosition(int key)
{
    if (key == LedgerSelection::KeyAccount)
        return CCwBill::ColAccount;
    return key == LedgerSelection::KeyUnit ? int(CCwBill::ColUnit) : CCwBill::ColAux0 + key;
}

QStringList codesOf(const QString& list)
{
    return list.split(u';', Qt::SkipEmptyParts);
}

// Writes the condition while it collects the values that its "?" stand for.
class ConditionWriter {
public:
    QStringList values;
    // The engine takes a list of codes as one array value (PostgreSQL): "column = Any(?)" with
    // the codes as the array's text, one value the server reads at once, where a list of values
    // is a constant of its own for each code to parse, coerce and plan.
    bool arrays = false;

    QString bind(const QString& value)
    {
        values << value;
        return QStringLiteral("?");
    }
    QString equals(const QString& column, const QString& value) { return column + u'=' + bind(value); }
    // The rows whose column equals one of the codes: an "In" list of them, or one array.
    QString oneOf(const QString& column, const QList<const QString*>& codes)
    {
        if (arrays && codes.size() > 1) {
            QStringList items;
            items.reserve(codes.size());
            for (const QString* code : codes)
                items << *code;
            const QString array = TextArrayValue(items);
            if (!array.isEmpty())
                return column + QStringLiteral(" = Any(") + bind(array) + u')';
        }
        QString markers;
        markers.reserve(codes.size() * 2);
        for (const QString* code : codes) {
            if (!markers.isEmpty())
                markers += u',';
            markers += bind(*code);
        }
        return column + QStringLiteral(" In (") + markers + u')';
    }
    // Exactly the value; an empty value reads a NULL as empty too.
    QString exactly(const QString& column, const QString& value)
    {
        if (value.isEmpty())
            return QStringLiteral("(%1='' Or %1 Is NULL)").arg(column);
        return equals(column, value);
    }
    // The rows whose column begins with the code; with wildcards its "?" is any one character.
    QString beginsWith(const QString& column, const QString& code, bool wildcards)
    {
        return column + QStringLiteral(" Like ") + bind(likePattern(code, wildcards) + u'%')
            + QLatin1String(kLikeEscape);
    }

    // The rows whose column begins with the code, as a range of the column's own order. Both
    // engines order texts by their bytes (SQLite's binary order; server data files are made
    // with collation C), so the range holds exactly the rows the Like holds; an index on the
    // column answers it with nothing left to test row by row, where a Like is tested again on
    // each row of its range. A code ending in a character without a plain successor (or with
    // a wildcard) keeps the Like.
    QString prefixRange(const QString& column, const QString& code, bool wildcards)
    {
        const char16_t last = code.isEmpty() ? 0 : code.back().unicode();
        if (last < u' ' || last >= u'~' || (wildcards && code.contains(u'?')))
            return beginsWith(column, code, wildcards);
        QString after = code;
        after.back() = QChar(char16_t(last + 1));
        // The values in the order of their markers (the arguments of one call may be taken in
        // any order).
        const QString lower = column + QStringLiteral(">=") + bind(code);
        return QStringLiteral("(%1 And %2<%3)").arg(lower, column, bind(after));
    }

    static QString likePattern(const QString& code, bool wildcards)
    {
        QString out;
        for (const QChar c : code) {
            if (c == u'\\' || c == u'%' || c == u'_')
                out += u'\\';
            out += wildcards && c == u'?' ? QChar(u'_') : c;
        }
        return out;
    }
};

QString anyOf(const QStringList& terms)
{
    if (terms.size() == 1)
        return terms.first();
    return u'(' + terms.join(QStringLiteral(" Or ")) + u')';
}

// The condition that each key column with a list matches one of its codes; empty for none.
QString keyListsCondition(ConditionWriter& w, const QString* lists, bool accountExact, bool auxExact, bool wildcards,
                          bool ranges, bool parents, bool relatives = false)
{
    QStringList parts;
    for (int key : {int(LedgerSelection::KeyAccount), 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                    int(LedgerSelection::KeyUnit)}) {
        const QStringList codes = codesOf(lists[key]);
        if (codes.isEmpty())
            continue;
        const bool exact = key == LedgerSelection::KeyAccount ? accountExact : auxExact;
        QStringList terms;
        if (exact && !parents && !relatives && codes.size() > 1) {
            // One list rather than a chain of Or, which a long list of codes would make deeper
            // than an engine parses.
            QStringList markers;
            for (const QString& code : codes)
                markers << w.bind(code);
            parts << keyColumnName(key) + QStringLiteral(" In (") + markers.join(u',') + u')';
            continue;
        }
        for (const QString& code : codes) {
            const QString column = keyColumnName(key);
            if (relatives) {
                // One statement each, so that the values come in the order of their markers.
                const QString own = QStringLiteral("rtrim(%1)").arg(column);
                const QString below = w.beginsWith(column, code, wildcards);
                const QString above = QStringLiteral("\aMid\b(%1,1,\aLen\b(%2))=%2").arg(w.bind(code), own);
                const QString other = own + QStringLiteral("<>") + w.bind(code);
                terms << QStringLiteral("((%1 Or %2) And %3)").arg(below, above, other);
                continue;
            }
            terms << (exact  ? w.equals(column, code)
                      : ranges ? w.prefixRange(column, code, wildcards)
                               : w.beginsWith(column, code, wildcards));
            if (parents) {
                // Compared as a beginning, not as a pattern, so a stored "%" or "_" matches
                // only itself.
                const QString own = QStringLiteral("rtrim(%1)").arg(column);
                terms << QStringLiteral("\aMid\b(%1,1,\aLen\b(%2))=%2").arg(w.bind(code), own);
            }
        }
        parts << anyOf(terms);
    }
    return parts.join(QStringLiteral(" And "));
}

// A period bound as a range of TT (a year or a month) or a comparison of T (a date).
QString periodBound(ConditionWriter& w, const QString& period, bool lower, bool byDates)
{
    if (period.size() == 8)
        return (lower ? QStringLiteral("T>=") : QStringLiteral("T<=")) + w.bind(period);
    const QString column = byDates ? QStringLiteral("T") : QStringLiteral("TT");
    if (lower)
        return column + QStringLiteral(">=") + w.bind(period);
    // Every month of the last year or month: below the one after it, compared as the column stands.
    bool digits = !period.isEmpty();
    for (const QChar c : period)
        digits = digits && c >= u'0' && c <= u'9';
    const QString next = digits ? QString::number(period.toLongLong() + 1).rightJustified(period.size(), u'0') : QString();
    if (!digits || next.size() != period.size())
        return QStringLiteral("Left(%1,%2)<=").arg(column).arg(period.size()) + w.bind(period);
    return column + u'<' + w.bind(next);
}

QString relatedUnitTest(ConditionWriter& w, const QString& relatedUnit)
{
    if (relatedUnit.isEmpty())
        return QStringLiteral("HB<>''");
    return w.beginsWith(QStringLiteral("HB"), relatedUnit, true);
}

QString relatedCondition(ConditionWriter& w, const CQoBookFilter& r)
{
    if (r.openingForm > 0) {
        if (r.relatedSelection == 0)
            return QStringLiteral("(ye<>'0' Or HB='')");
        QString condition = relatedUnitTest(w, r.relatedUnit);
        if (r.openingSides == 0)
            condition += QStringLiteral(" And (ye<>'0' Or F>0)");
        return r.relatedSelection < 0 ? QStringLiteral("Not(") + condition + u')' : condition;
    }
    if (r.relatedSelection == 0)
        return QStringLiteral("HB=''");
    if (r.relatedSelection > 0) {
        QString condition;
        if (r.dataType >= 0)
            condition = w.equals(QStringLiteral("jc"), QString::number(r.dataType)) + QStringLiteral(" And ");
        return condition + relatedUnitTest(w, r.relatedUnit);
    }
    if (r.relatedUnit.isEmpty())
        return QString();
    return QStringLiteral("(HB='' Or ") + relatedUnitTest(w, r.relatedUnit) + u')';
}

// The reconciliation states (DZ) of each state a cashier's list asks for.
QStringList reconcileMarks(int state)
{
    switch (state) {
    case 1: return {QStringLiteral("1")};
    case 2: return {QStringLiteral("2")};
    case 3: return {QStringLiteral("3")};
    case 4: return {QStringLiteral("2"), QStringLiteral("3")};
    default: return {QStringLiteral("1"), QStringLiteral("3")};
    }
}

QString amountLiteral(double v)
{
    return QString::number(v, 'f', 7);
}

// The amount columns a selection can ask to be not nil.
QString amountColumnName(int position)
{
    switch (position) {
    case CCwBill::ColQuantity: return QStringLiteral("NU");
    case CCwBill::ColForeign: return QStringLiteral("WB");
    default: return QStringLiteral("MY");
    }
}

constexpr double kNilAmount = .001;
constexpr double kAnyAmount = .0001;

// ---- The same parts in memory ----

bool beginsWith(const QString& value, const QString& code, bool wildcards)
{
    if (value.size() < code.size())
        return false;
    for (int i = 0; i < code.size(); ++i) {
        if (wildcards && code.at(i) == u'?')
            continue;
        if (value.at(i) != code.at(i))
            return false;
    }
    return true;
}

QString fieldOf(const CQords& row, int column)
{
    QString v = row.GetStr(column);
    while (!v.isEmpty() && v.back() == u' ')
        v.chop(1);
    return v;
}

bool keyListsMatch(const QString* lists, const CQords& row, bool accountExact, bool auxExact, bool wildcards,
                   bool parents, bool emptyResult, bool relatives = false)
{
    bool any = false;
    for (int key = 0; key < LedgerSelection::KeyColumns; ++key) {
        const QStringList codes = codesOf(lists[key]);
        if (codes.isEmpty())
            continue;
        any = true;
        const QString value = fieldOf(row, keyPosition(key));
        const bool exact = key == LedgerSelection::KeyAccount ? accountExact : auxExact;
        bool found = false;
        for (const QString& code : codes) {
            if (relatives)
                found = found || (value != code && (beginsWith(value, code, wildcards) || code.startsWith(value)));
            else
                found = found || (exact ? value == code : beginsWith(value, code, wildcards))
                    || (parents && code.startsWith(value));
        }
        if (!found)
            return false;
    }
    return any || emptyResult;
}

bool periodMatches(const CQords& row, const QString& period, bool lower, bool byDates)
{
    const int column = period.size() == 8 || byDates ? int(CCwBill::ColDate) : int(CCwBill::ColMonth);
    const QString value = fieldOf(row, column).left(period.size());
    return lower ? value >= period : value <= period;
}

bool relatedMatches(const CQoBookFilter& r, const CQords& row)
{
    const QString hb = fieldOf(row, CCwBill::ColRelatedUnit);
    const bool opening = fieldOf(row, CCwBill::ColBalance) == QLatin1String("0");
    const bool unitTest = r.relatedUnit.isEmpty() ? !hb.isEmpty() : beginsWith(hb, r.relatedUnit, true);
    if (r.openingForm > 0) {
        if (r.relatedSelection == 0)
            return !opening || hb.isEmpty();
        bool test = unitTest;
        if (r.openingSides == 0)
            test = test && (!opening || row.GetLong(CCwBill::ColDirection) > 0);
        return r.relatedSelection < 0 ? !test : test;
    }
    if (r.relatedSelection == 0)
        return hb.isEmpty();
    if (r.relatedSelection > 0)
        return (r.dataType < 0 || fieldOf(row, CCwBill::ColInternal) == QString::number(r.dataType)) && unitTest;
    return r.relatedUnit.isEmpty() || hb.isEmpty() || unitTest;
}

} // namespace

// ---- The parts of the indicator book's own columns and of the multi-column cashier book ----
namespace {

QString sourceColumnName(int group)
{
    return QStringLiteral("D%1").arg(group);
}

// The most beginnings a group of key sets is written as, each with its list of last codes.
constexpr qsizetype kSharedBeginnings = 16;

constexpr int kKeyOrder[] = {LedgerSelection::KeyAccount, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                             LedgerSelection::KeyUnit};

// The sets of codes as one list per set of columns they name: a column's "In" list, the
// columns together as a row of values among a list of rows, or, for sets that share their codes
// but the last, each of those beginnings and a list of the last column; a set that names no
// column takes every row.
QString oneOfKeysCondition(ConditionWriter& w, const QList<std::array<QString, LedgerSelection::KeyColumns>>& keys)
{
    // The sets by the columns they name, each set once, in the order they come. A set of
    // several columns is filed under its beginning (its codes but the last) as it comes, and
    // told apart from the sets of that beginning by its last code: the usual set, an account
    // and a department, is looked up by its codes as they stand, without a text made of them.
    struct Group {
        QList<int> named;
        QList<const std::array<QString, LedgerSelection::KeyColumns>*> rows;
        // A group of one column: the codes seen.
        QSet<QString> seen;
        // A group of several columns: each beginning's codes, the last codes seen with it, and
        // the beginning of each row; a beginning of one code is that code, of more the codes
        // as one text, each closed by a NUL.
        QHash<QString, qsizetype> beginningOf;
        QList<QStringList> beginnings;
        QList<QSet<QString>> lastsSeen;
        QList<qsizetype> beginningOfRow;
    };
    QList<Group> groups;
    QHash<int, qsizetype> groupOf;
    for (const auto& key : keys) {
        int mask = 0;
        for (int k = 0; k < LedgerSelection::KeyColumns; ++k)
            if (!key[size_t(k)].isEmpty())
                mask |= 1 << k;
        if (mask == 0)
            return QString();
        auto known = groupOf.constFind(mask);
        if (known == groupOf.cend()) {
            known = groupOf.insert(mask, groups.size());
            groups.append(Group());
            for (const int k : kKeyOrder)
                if (mask & (1 << k))
                    groups.last().named << k;
        }
        Group& group = groups[*known];
        // Inserted once: a set already there leaves the size as it was.
        const QString& last = key[size_t(group.named.last())];
        if (group.named.size() == 1) {
            const qsizetype before = group.seen.size();
            group.seen.insert(last);
            if (group.seen.size() == before)
                continue;
            group.rows << &key;
            continue;
        }
        QString beginning;
        if (group.named.size() == 2) {
            beginning = key[size_t(group.named.first())];
        } else {
            qsizetype length = 0;
            for (qsizetype c = 0; c + 1 < group.named.size(); ++c)
                length += key[size_t(group.named.at(c))].size() + 1;
            beginning.reserve(length);
            for (qsizetype c = 0; c + 1 < group.named.size(); ++c) {
                beginning += key[size_t(group.named.at(c))];
                beginning += QChar(0);
            }
        }
        auto at = group.beginningOf.constFind(beginning);
        if (at == group.beginningOf.cend()) {
            at = group.beginningOf.insert(beginning, group.beginnings.size());
            QStringList& codes = group.beginnings.emplace_back();
            for (qsizetype c = 0; c + 1 < group.named.size(); ++c)
                codes << key[size_t(group.named.at(c))];
            group.lastsSeen.emplace_back();
        }
        QSet<QString>& lastsSeen = group.lastsSeen[*at];
        const qsizetype before = lastsSeen.size();
        lastsSeen.insert(last);
        if (lastsSeen.size() == before)
            continue;
        group.rows << &key;
        group.beginningOfRow << *at;
    }
    QStringList terms;
    for (const Group& group : std::as_const(groups)) {
        QStringList columns;
        for (const int k : group.named)
            columns << keyColumnName(k);
        // Each row's markers are alike: one text, its values bound in the order of the rows.
        const auto listOfRows = [&](const QString& rowText) {
            QString rows;
            rows.reserve(group.rows.size() * (rowText.size() + 1));
            for (qsizetype r = 0; r < group.rows.size(); ++r) {
                if (!rows.isEmpty())
                    rows += u',';
                rows += rowText;
            }
            return rows;
        };
        if (columns.size() == 1) {
            QList<const QString*> codes;
            codes.reserve(group.rows.size());
            for (const auto* row : group.rows)
                codes << &(*row)[size_t(group.named.first())];
            terms << w.oneOf(columns.first(), codes);
            continue;
        }
        // Rows that share the codes of all their columns but the last, as a few accounts of
        // many departments do, are those codes and a list of the last column: a list of
        // values the engines look up at once where a list of rows is built row by row (an
        // engine compiles each row of it). Many such beginnings keep the list of rows, which
        // needs no chain of conditions.
        const QList<QStringList>& beginnings = group.beginnings;
        if (beginnings.size() > kSharedBeginnings || beginnings.size() * 2 > group.rows.size()) {
            for (const auto* row : group.rows)
                for (const int k : group.named)
                    w.bind((*row)[size_t(k)]);
            QStringList markers;
            for (qsizetype c = 0; c < columns.size(); ++c)
                markers << QStringLiteral("?");
            terms << QStringLiteral("(%1) In (Values %2)")
                         .arg(columns.join(u','), listOfRows(u'(' + markers.join(u',') + u')'));
            continue;
        }
        QList<QList<const QString*>> lasts(beginnings.size());
        for (qsizetype r = 0; r < group.rows.size(); ++r)
            lasts[group.beginningOfRow.at(r)] << &(*group.rows.at(r))[size_t(group.named.last())];
        for (qsizetype b = 0; b < beginnings.size(); ++b) {
            QStringList parts;
            for (qsizetype c = 0; c < beginnings.at(b).size(); ++c) {
                w.bind(beginnings.at(b).at(c));
                parts << columns.at(c) + QStringLiteral("=?");
            }
            parts << w.oneOf(columns.last(), lasts.at(b));
            terms << u'(' + parts.join(QStringLiteral(" And ")) + u')';
        }
    }
    return anyOf(terms);
}

bool oneOfKeysMatch(const QList<std::array<QString, LedgerSelection::KeyColumns>>& keys, const CQords& row)
{
    if (keys.empty())
        return true;
    for (const auto& key : keys) {
        bool all = true;
        for (const int k : kKeyOrder)
            all = all && (key[size_t(k)].isEmpty() || fieldOf(row, keyPosition(k)) == key[size_t(k)]);
        if (all)
            return true;
    }
    return false;
}

void indicatorAndDayParts(ConditionWriter& w, const LedgerSelection& s, QStringList& parts)
{
    if (s.word)
        parts << w.exactly(QStringLiteral("WNZ"), *s.word);
    if (!s.wordPrefix.isEmpty())
        parts << w.beginsWith(QStringLiteral("WNZ"), s.wordPrefix, false);
    if (s.wordNumber)
        parts << QStringLiteral("WNO=%1").arg(*s.wordNumber);
    if (!s.summaryOrTitle.isEmpty()) {
        const QString pattern = u'%' + ConditionWriter::likePattern(s.summaryOrTitle, false) + u'%';
        // One statement each, so that the values come in the order of their markers.
        const QString summary = QStringLiteral("MRY Like ") + w.bind(pattern) + QLatin1String(kLikeEscape);
        const QString title = QStringLiteral("TP Like ") + w.bind(pattern) + QLatin1String(kLikeEscape);
        parts << QStringLiteral("(%1 Or %2)").arg(summary, title);
    }
    if (s.sourceDocument)
        parts << w.exactly(QStringLiteral("DM"), *s.sourceDocument);
    if (s.namesSourceDocument)
        parts << QStringLiteral("DM<>''");
    for (int g = 0; g < 15; ++g) {
        const QString& code = s.sourceCodes[g];
        if (!code.isEmpty())
            parts << (s.sourceExact ? w.equals(sourceColumnName(g), code) : w.beginsWith(sourceColumnName(g), code, false));
    }
    for (const int g : s.sourcePresent)
        parts << sourceColumnName(g) + QStringLiteral("<>''");
    if (s.digitDocuments)
        parts << QStringLiteral("Left(DH,1)<='9'");
    if (!s.documentBefore.isEmpty())
        parts << QStringLiteral("DH<") + w.bind(s.documentBefore);
    if (!s.documentAfter.isEmpty())
        parts << QStringLiteral("DH>") + w.bind(s.documentAfter);
    if (!s.datePattern.isEmpty())
        parts << QStringLiteral("T Like ") + w.bind(ConditionWriter::likePattern(s.datePattern, true))
                + QLatin1String(kLikeEscape);
    if (s.oneOfKey >= 0 && !s.oneOfCodes.isEmpty()) {
        QStringList markers;
        for (const QString& code : s.oneOfCodes)
            markers << w.bind(code);
        parts << keyColumnName(s.oneOfKey) + QStringLiteral(" In (") + markers.join(u',') + u')';
    }
    if (!s.oneOfKeys.empty())
        parts << oneOfKeysCondition(w, s.oneOfKeys);
}

bool indicatorAndDayMatch(const LedgerSelection& s, const CQords& row)
{
    // A row of another book has none of the indicator book's columns: they read empty.
    const auto text = [&row](int column) { return column < row.GetValueCount() ? fieldOf(row, column) : QString(); };
    if (s.word && text(CCwBill::ColWord) != *s.word)
        return false;
    if (!text(CCwBill::ColWord).startsWith(s.wordPrefix))
        return false;
    if (s.wordNumber && !(CCwBill::ColWordNumber < row.GetValueCount() && row.GetLong(CCwBill::ColWordNumber) == *s.wordNumber))
        return false;
    if (!s.summaryOrTitle.isEmpty() && !text(CCwBill::ColSummary).contains(s.summaryOrTitle)
        && !text(CCwBill::ColTitle).contains(s.summaryOrTitle))
        return false;
    if (s.sourceDocument && text(CCwBill::ColSourceDocument) != *s.sourceDocument)
        return false;
    if (s.namesSourceDocument && text(CCwBill::ColSourceDocument).isEmpty())
        return false;
    for (int g = 0; g < 15; ++g) {
        const QString& code = s.sourceCodes[g];
        const QString value = text(CCwBill::ColSourceAux0 + g);
        if (!code.isEmpty() && !(s.sourceExact ? value == code : value.startsWith(code)))
            return false;
    }
    for (const int g : s.sourcePresent)
        if (text(CCwBill::ColSourceAux0 + g).isEmpty())
            return false;
    const QString document = text(CCwBill::ColDocument);
    if (s.digitDocuments && !(document.left(1) <= QLatin1String("9")))
        return false;
    if (!s.documentBefore.isEmpty() && !(document < s.documentBefore))
        return false;
    if (!s.documentAfter.isEmpty() && !(document > s.documentAfter))
        return false;
    if (!s.datePattern.isEmpty()) {
        const QString date = text(CCwBill::ColDate);
        if (date.size() != s.datePattern.size() || !beginsWith(date, s.datePattern, true))
            return false;
    }
    if (s.oneOfKey >= 0 && !s.oneOfCodes.isEmpty() && !s.oneOfCodes.contains(text(keyPosition(s.oneOfKey))))
        return false;
    return oneOfKeysMatch(s.oneOfKeys, row);
}

} // namespace

// ---- The table in a statement of several tables, and a stored row's values ----

namespace {

bool isName(QStringView name)
{
    if (name.isEmpty() || name.front().isDigit())
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'_')
            return false;
    }
    return true;
}

// A column of another table named with its alias, "K.TT".
bool isOtherColumn(const QString& column)
{
    const qsizetype dot = column.indexOf(u'.');
    return dot > 0 && isName(QStringView(column).left(dot)) && isName(QStringView(column).mid(dot + 1));
}

// Whether every name the selection writes into the statement as it stands is a name: they
// come from the code and the tables' declarations, and a mistaken one selects nothing.
bool namesAreNames(const LedgerSelection& s)
{
    for (const QString* name : {&s.alias, &s.monthColumn, &s.numberColumn, &s.unitColumn}) {
        if (!name->isEmpty() && !isName(*name))
            return false;
    }
    const LedgerSelection::OtherColumns& o = s.sameAs;
    for (const QString* column : {&o.month, &o.number, &o.unit, &o.unitPrefix, &o.account, &o.accountPrefix}) {
        if (!column->isEmpty() && !isOtherColumn(*column))
            return false;
    }
    if (s.voucherIn) {
        const LedgerSelection::VoucherIn& in = *s.voucherIn;
        if (!isName(in.table) || !isName(in.numberColumn) || (s.alias.isEmpty() && !isName(in.rowName)))
            return false;
    }
    return true;
}

// The row of the voucherIn part's table that names the selection's row, as a selection of
// parts compared with that table's columns.
LedgerSelection voucherInRow(const LedgerSelection& s)
{
    LedgerSelection row;
    row.alias = s.alias.isEmpty() ? s.voucherIn->rowName : s.alias;
    row.monthColumn = s.monthColumn;
    row.numberColumn = s.numberColumn;
    row.unitColumn = s.unitColumn;
    row.sameAs.month = QStringLiteral("R.TT");
    row.sameAs.number = QStringLiteral("R.") + s.voucherIn->numberColumn;
    if (s.voucherIn->byUnit)
        row.sameAs.unit = QStringLiteral("R.HDO");
    return row;
}

// The other table's column as it stands, for the beginning of a unit or an account.
QString trimmedColumn(const QString& column, bool nullAsEmpty)
{
    return nullAsEmpty ? QStringLiteral("rtrim(Coalesce(%1,''))").arg(column) : QStringLiteral("rtrim(%1)").arg(column);
}

void appendStatementParts(const LedgerSelection& s, QStringList& parts)
{
    const LedgerSelection::OtherColumns& o = s.sameAs;
    if (!o.month.isEmpty())
        parts << QStringLiteral("TT=") + o.month;
    if (!o.number.isEmpty())
        parts << QStringLiteral("CER=") + o.number;
    if (!o.unit.isEmpty() || !o.unitPrefix.isEmpty()) {
        const QString withoutUnit = s.rowsWithoutUnit ? QStringLiteral(" Or Coalesce(HDO,'')=''") : QString();
        if (!o.unit.isEmpty())
            parts << QStringLiteral("(Coalesce(HDO,'')=Coalesce(%1,'')%2)").arg(o.unit, withoutUnit);
        if (!o.unitPrefix.isEmpty()) {
            // Compared as a beginning, not as a pattern, so a "%" or "_" matches only itself.
            const QString other = trimmedColumn(o.unitPrefix, true);
            parts << QStringLiteral("(\aMid\b(Coalesce(HDO,''),1,\aLen\b(%1))=%1%2)").arg(other, withoutUnit);
        }
    }
    if (!o.account.isEmpty())
        parts << QStringLiteral("KNO=") + o.account;
    if (!o.accountPrefix.isEmpty()) {
        const QString other = trimmedColumn(o.accountPrefix, false);
        parts << QStringLiteral("\aMid\b(KNO,1,\aLen\b(%1))=%1").arg(other);
    }
}

// A stored row is told within half a hundredth, as the register shows its amounts.
constexpr double kStoredAmountRoom = .005;

int amountPosition(int column)
{
    return amountColumnName(column) == QLatin1String("MY") ? int(CCwBill::ColAmount) : column;
}

void appendStoredRowParts(ConditionWriter& w, const LedgerSelection& s, QStringList& parts)
{
    if (s.day)
        parts << w.exactly(QStringLiteral("T"), *s.day);
    if (s.direction)
        parts << QStringLiteral("F=%1").arg(*s.direction);
    for (const auto& [column, value] : s.amountsNear)
        parts << QStringLiteral("abs(%1-(%2))<%3")
                     .arg(amountColumnName(column), QString::number(value, 'f', 6), QString::number(kStoredAmountRoom));
    if (s.notFromBills)
        parts << QStringLiteral("(LY='0' Or LY='' Or LY Is NULL)");
    if (s.numbered)
        parts << QStringLiteral("CER<>''");
    if (!s.numberFrom.isEmpty())
        parts << QStringLiteral("CER>=") + w.bind(s.numberFrom);
}

// The condition with the table's columns named as the statement names them: by the alias and
// by the table's own names of the voucher's columns. A word is a column unless it stands in a
// literal or an engine marker, is a keyword, calls a function or is another table's column.
void nameColumns(QString& sql, const LedgerSelection& s)
{
    if (s.alias.isEmpty() && s.monthColumn.isEmpty() && s.numberColumn.isEmpty() && s.unitColumn.isEmpty())
        return;
    static const QStringList keywords = QStringLiteral("And Or Not Is NULL Like In Escape Between Case When Then Else End "
                                                       "Exists Select From Where As Distinct True False Values")
                                            .split(u' ');
    const QString prefix = s.alias.isEmpty() ? QString() : s.alias + u'.';
    const auto renamed = [&](const QString& word) {
        const std::pair<const char*, const QString*> names[] = {
            {"TT", &s.monthColumn}, {"CER", &s.numberColumn}, {"HDO", &s.unitColumn}};
        for (const auto& [own, other] : names) {
            if (!other->isEmpty() && word.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
                return *other;
        }
        return word;
    };
    const auto isWordChar = [](QChar c) { return (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'_'; };
    QString out;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        qsizetype end = i + 1;
        if (c == u'\'') {
            // A literal, its quotes doubled inside.
            while (end < sql.size() && (sql.at(end) != u'\'' || (end + 1 < sql.size() && sql.at(end + 1) == u'\'')))
                end += sql.at(end) == u'\'' ? 2 : 1;
            out += QStringView(sql).mid(i, qMin(end + 1, sql.size()) - i);
            i = end + 1;
            continue;
        }
        if (c == u'\a') {
            while (end < sql.size() && sql.at(end) != u'\b')
                ++end;
            out += QStringView(sql).mid(i, qMin(end + 1, sql.size()) - i);
            i = end + 1;
            continue;
        }
        if (!isWordChar(c)) {
            out += c;
            ++i;
            continue;
        }
        while (end < sql.size() && (isWordChar(sql.at(end)) || (c.isDigit() && sql.at(end) == u'.')))
            ++end;
        const QString word = sql.mid(i, end - i);
        qsizetype next = end;
        while (next < sql.size() && sql.at(next) == u' ')
            ++next;
        const bool call = next < sql.size() && sql.at(next) == u'(';
        if (end < sql.size() && sql.at(end) == u'.' && !c.isDigit()) {
            // Another table's column: its alias, the dot and the name as they stand.
            qsizetype name = end + 1;
            while (name < sql.size() && isWordChar(sql.at(name)))
                ++name;
            out += QStringView(sql).mid(i, name - i);
            i = name;
            continue;
        }
        if (c.isDigit() || call || keywords.contains(word, Qt::CaseInsensitive))
            out += word;
        else
            out += prefix + renamed(word);
        i = end;
    }
    sql = out;
}

// The chart row's column by its name, its trailing blanks aside; empty where it has none.
QString otherField(const CQords& other, const QString& column)
{
    const int position = other.FindColumnByName(column);
    return position < 0 ? QString() : fieldOf(other, position);
}

// The rows of the table named by the alias whose account a cashier account links: the
// cashier book's own account codes, the accounting book's the codes they name (TEL).
QString linkedAccountsCondition(int book, const QString& alias)
{
    const QString code = book == QoLedgerBook2 ? QStringLiteral("rtrim(L.KNO)") : QStringLiteral("rtrim(L.TEL)");
    return QStringLiteral("0<(Select Count(*) From %1 L Where L.TEL<>'' And (L.HDO='' Or L.HDO=%2.HDO)"
                          " And \aMid\b(%2.KNO,1,\aLen\b(%3))=%3)")
        .arg(CQoPrj().GetTableName(QoAccountCashier), alias, code);
}

bool linkedBy(const LedgerSelection& s, const CQords& row, const CQords& chart)
{
    const QString tel = otherField(chart, QStringLiteral("TEL"));
    const QString unit = otherField(chart, QStringLiteral("HDO"));
    const QString code = s.book == QoLedgerBook2 ? otherField(chart, QStringLiteral("KNO")) : tel;
    return !tel.isEmpty() && (unit.isEmpty() || unit == fieldOf(row, CCwBill::ColUnit))
        && fieldOf(row, CCwBill::ColAccount).startsWith(code);
}

bool storedRowMatches(const LedgerSelection& s, const CQords& row)
{
    if (s.day && fieldOf(row, CCwBill::ColDate) != *s.day)
        return false;
    if (s.direction && row.GetLong(CCwBill::ColDirection) != *s.direction)
        return false;
    for (const auto& [column, value] : s.amountsNear) {
        if (!(std::fabs(row.GetDouble(amountPosition(column)) - value) < kStoredAmountRoom))
            return false;
    }
    const QString source = fieldOf(row, CCwBill::ColSource);
    if (s.notFromBills && !source.isEmpty() && source != QLatin1String("0"))
        return false;
    const QString number = fieldOf(row, CCwBill::ColNumber);
    if (s.numbered && number.isEmpty())
        return false;
    return s.numberFrom.isEmpty() || QString::compare(number, s.numberFrom) >= 0;
}

} // namespace

void LedgerSelection::IncludeAccountOf(const CQords& pattern)
{
    CCwBill account(pattern);
    if (!account.GetStr(CCwBill::ColAccount).isEmpty() && !account.HasAuxiliaryCodes())
        account.SetAccountCodes(account.GetStr(CCwBill::ColAccount));
    for (int key = 0; key <= KeyAccount; ++key)
        include[key] = account.GetStr(keyPosition(key));
}

void LedgerSelection::IncludeExactly(int key, const QString& code)
{
    if (code.isEmpty()) {
        keysEmpty << key;
    } else if (key == KeyUnit) {
        unit = code;
        unitExact = true;
    } else {
        include[key] = code;
        (key == KeyAccount ? accountExact : auxExact) = true;
    }
}

QString LedgerWhere::Inline() const
{
    qsizetype length = sql.size();
    for (const QString& value : values)
        length += value.size() + 2;
    QString out;
    out.reserve(length);
    int next = 0;
    bool inLiteral = false;
    // The text between the markers is copied a run at a time.
    qsizetype run = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'')
            inLiteral = !inLiteral;
        if (c == u'?' && !inLiteral && next < values.size()) {
            out += QStringView(sql).sliced(run, i - run);
            out += QuoteText(values.at(next++));
            run = i + 1;
        }
    }
    out += QStringView(sql).sliced(run);
    return out;
}

LedgerWhere BuildLedgerWhere(const LedgerSelection& s, const CQoDbDriver* driver)
{
    ConditionWriter w;
    w.arrays = driver && driver->Engine() == QoSqlEngine::Postgres;
    QStringList parts;
    indicatorAndDayParts(w, s, parts);
    if (s.book == QoLedgerBook1) {
        if (s.reviewedOnly)
            parts << QStringLiteral("OPR1<>''");
        if (s.flag >= 0)
            parts << w.equals(QStringLiteral("BZ"), QString::number(s.flag));
        if (!s.flags.isEmpty()) {
            QStringList terms{QStringLiteral("rtrim(BZ)=''"), QStringLiteral("BZ Is NULL")};
            for (const QChar flag : s.flags)
                terms << w.equals(QStringLiteral("BZ"), flag);
            parts << anyOf(terms);
        }
    }
    if (s.otherFlag >= 0)
        parts << QStringLiteral("BZ<>") + w.bind(QString::number(s.otherFlag));
    if (s.flagInEveryBook >= 0)
        parts << w.equals(QStringLiteral("BZ"), QString::number(s.flagInEveryBook));
    if (s.reviewedInEveryBook)
        parts << QStringLiteral("OPR1<>''");
    if (s.unreviewedOnly)
        parts << QStringLiteral("(OPR1='' Or OPR1 Is NULL)");
    if (s.voucherClass >= 0)
        parts << w.equals(QStringLiteral("jc"), QString::number(s.voucherClass));
    if (s.keptByCarry) {
        QString ordinary = w.equals(QStringLiteral("jc"), QStringLiteral("0"));
        QStringList kept{QString(), QStringLiteral("jc Is NULL")};
        if (s.book == QoLedgerBook2) {
            QStringList own;
            for (const QString& mark : reconcileMarks(LedgerSelection::OwnRows))
                own << w.equals(QStringLiteral("DZ"), mark);
            ordinary += QStringLiteral(" And ") + anyOf(own);
            kept << QStringLiteral("DZ Is NULL") << QStringLiteral("(ye='0' And HB<>'')");
        }
        kept[0] = QStringLiteral("Not (%1)").arg(ordinary);
        parts << QStringLiteral("TT<>''") << anyOf(kept);
    }
    if (!s.source.isEmpty())
        parts << w.equals(QStringLiteral("LY"), s.source);
    if (!s.documentPrefix.isEmpty())
        parts << w.beginsWith(QStringLiteral("DH"), s.documentPrefix, false);
    if (s.document)
        parts << w.exactly(QStringLiteral("DH"), *s.document);
    if (s.month)
        parts << w.exactly(QStringLiteral("TT"), *s.month);
    if (s.number)
        parts << w.exactly(QStringLiteral("CER"), *s.number);
    if (!s.numberPrefix.isEmpty())
        parts << w.beginsWith(QStringLiteral("CER"), s.numberPrefix, false);
    // As a range of CER, which the directory's key (TT, CER, HDO) answers off its index, also
    // in a plan made once for any letters.
    if (s.numberLetters)
        parts << (s.numberLettersTested ? w.beginsWith(QStringLiteral("CER"), *s.numberLetters, false)
                                        : w.prefixRange(QStringLiteral("CER"), *s.numberLetters, false))
                + QStringLiteral(" And \aLen\b(rtrim(CER))=%1").arg(s.numberLetters->size() + 4);
    if (s.beyond != 0) {
        const QString op = s.beyond > 0 ? QStringLiteral(">") : QStringLiteral("<");
        // One statement each, so that the values come in the order of their markers.
        const QString earlier = QStringLiteral("TT") + op + w.bind(s.beyondMonth);
        const QString same = w.equals(QStringLiteral("TT"), s.beyondMonth);
        parts << QStringLiteral("(%1 Or (%2 And CER%3%4))").arg(earlier, same, op, w.bind(s.beyondNumber));
    }
    if (s.maker)
        parts << w.exactly(QStringLiteral("OPR0"), *s.maker);
    if (s.reviewer)
        parts << w.exactly(QStringLiteral("OPR1"), *s.reviewer);
    if (s.cashier)
        parts << w.exactly(QStringLiteral("OPR2"), *s.cashier);
    if (!s.otherMaker.isEmpty())
        parts << QStringLiteral("OPR0<>") + w.bind(s.otherMaker);
    if (!s.monthAfter.isEmpty())
        parts << QStringLiteral("TT>") + w.bind(s.monthAfter);
    if (s.reconcileMark)
        parts << w.exactly(QStringLiteral("DZ"), *s.reconcileMark);
    if (s.line)
        parts << QStringLiteral("RN=%1").arg(*s.line);
    if (!s.relatedPrefix.isEmpty())
        parts << w.beginsWith(QStringLiteral("HB"), s.relatedPrefix, false);
    if (s.book == QoLedgerBook2 && s.reconcile == LedgerSelection::NotOtherSideOnly) {
        parts << QStringLiteral("DZ<>") + w.bind(QStringLiteral("2"));
    } else if (s.book == QoLedgerBook2 && s.reconcile >= 0) {
        QStringList terms;
        for (const QString& mark : reconcileMarks(s.reconcile))
            terms << w.equals(QStringLiteral("DZ"), mark);
        parts << anyOf(terms);
    }
    if (!s.unit.isEmpty()) {
        QString unit = s.unitExact ? w.equals(QStringLiteral("HDO"), s.unit)
            : s.codeRanges && !s.rowsWithoutUnit ? w.prefixRange(QStringLiteral("HDO"), s.unit, false)
                                                 : w.beginsWith(QStringLiteral("HDO"), s.unit, false);
        if (s.rowsWithoutUnit)
            unit = QStringLiteral("(%1 Or HDO='' Or HDO Is NULL)").arg(unit);
        parts << unit;
    }
    const QString included =
        keyListsCondition(w, s.include, s.accountExact, s.auxExact, s.wildcards, s.codeRanges, s.withParents, s.relatives);
    if (!included.isEmpty())
        parts << included;
    const QString excluded = keyListsCondition(w, s.exclude, false, false, s.wildcards, false, false);
    if (!excluded.isEmpty())
        parts << QStringLiteral("Not(") + excluded + u')';
    for (const int key : s.keysPresent)
        parts << keyColumnName(key) + QStringLiteral("<>''");
    for (const int key : s.keysEmpty)
        parts << QStringLiteral("(%1='' Or %1 Is NULL)").arg(keyColumnName(key));
    for (const int key : s.keysBlank)
        parts << keyColumnName(key) + QStringLiteral("=''");

    switch (s.rows) {
    case LedgerSelection::Movements: parts << QStringLiteral("ye<>'0'"); break;
    case LedgerSelection::Openings: parts << QStringLiteral("ye='0'"); break;
    case LedgerSelection::EnteredMovements: parts << QStringLiteral("ye='1'"); break;
    case LedgerSelection::AllRows: break;
    }
    QStringList period;
    if (!s.from.isEmpty())
        period << periodBound(w, s.from, true, s.byDates);
    if (!s.to.isEmpty())
        period << periodBound(w, s.to, false, s.byDates);
    if (s.broughtForward && !s.from.isEmpty()) {
        // Before the period, and the openings whatever their date.
        const QString lower = period.takeFirst();
        parts << QStringLiteral("(ye='0' Or Not(%1))").arg(lower);
    }
    parts << period;
    if (!s.before.isEmpty())
        parts << (s.before.size() == 8 || s.byDates ? QStringLiteral("T<") : QStringLiteral("TT<")) + w.bind(s.before);
    if (!s.after.isEmpty())
        parts << QStringLiteral("T>") + w.bind(s.after);

    if (s.side != 0)
        parts << (s.side > 0 ? QStringLiteral("F=1") : QStringLiteral("F=-1"));
    if (s.half == 0)
        parts << QStringLiteral("LB<'7'");
    else if (s.half > 0)
        parts << QStringLiteral("(LB>='7' Or LB Is NULL)");
    if (!s.summary.isEmpty())
        parts << QStringLiteral("\aFold(\bMRY\aFold)\b Like ")
                + w.bind(u'%' + ConditionWriter::likePattern(FoldSearchText(s.summary), false) + u'%')
                + QLatin1String(kLikeEscape);
    if (s.lowest)
        parts << QStringLiteral("MY>") + amountLiteral(*s.lowest - kAmountRoom);
    if (s.highest)
        parts << QStringLiteral("MY<") + amountLiteral(*s.highest + kAmountRoom);
    for (const int column : s.nonzero)
        parts << QStringLiteral("abs(%1)>%2").arg(amountColumnName(column), QString::number(kNilAmount));
    for (const int column : s.notExactlyZero)
        parts << amountColumnName(column) + QStringLiteral("<>0");
    if (s.anyAmount)
        parts << QStringLiteral("abs(MY)+abs(WB)+abs(NU)>%1").arg(QString::number(kAnyAmount));
    if (s.related) {
        const QString related = relatedCondition(w, *s.related);
        if (!related.isEmpty())
            parts << related;
    }
    appendStatementParts(s, parts);
    appendStoredRowParts(w, s, parts);
    if (s.reviewStateKept)
        parts << QStringLiteral("OPR1 Is Not NULL");
    if (!s.anyOf.empty()) {
        QStringList terms;
        QStringList values;
        for (const LedgerSelection& one : s.anyOf) {
            const LedgerWhere each = BuildLedgerWhere(one);
            if (each.IsEmpty()) {
                terms.clear();
                break;
            }
            terms << u'(' + each.sql + u')';
            values += each.values;
        }
        if (!terms.isEmpty()) {
            parts << anyOf(terms);
            w.values += values;
        }
    }
    // Each part of a condition stands in a chain of And as it is, so the conditions of the
    // others join the chain.
    for (const LedgerSelection& one : s.allOf) {
        const LedgerWhere each = BuildLedgerWhere(one);
        if (!each.IsEmpty()) {
            parts << each.sql;
            w.values += each.values;
        }
    }
    for (const LedgerSelection& one : s.noneOf) {
        const LedgerWhere each = BuildLedgerWhere(one);
        if (each.IsEmpty()) {
            parts << QStringLiteral("1=0");
            continue;
        }
        // Not a Not(...): a condition a NULL leaves unknown keeps the row, as in memory.
        parts << QStringLiteral("(case when %1 then 1 else 0 end)=0").arg(each.sql);
        w.values += each.values;
    }
    for (const LedgerSelection& one : s.outsideOf) {
        const LedgerWhere each = BuildLedgerWhere(one);
        if (each.IsEmpty()) {
            parts << QStringLiteral("1=0");
            continue;
        }
        parts << QStringLiteral("Not(") + each.sql + u')';
        w.values += each.values;
    }

    LedgerWhere where;
    where.sql = parts.join(QStringLiteral(" And "));
    where.values = w.values;
    if (!namesAreNames(s)) {
        where.sql = QStringLiteral("1=0");
        where.values.clear();
    }
    nameColumns(where.sql, s);
    if (s.linkedAccounts) {
        // After the naming: the sub-select's own columns stand as they are.
        const QString linked = s.alias.isEmpty() ? QStringLiteral("1=0") : linkedAccountsCondition(s.book, s.alias);
        where.sql = where.sql.isEmpty() ? linked : where.sql + QStringLiteral(" And ") + linked;
    }
    if (s.voucherIn && where.sql != QLatin1String("1=0")) {
        // After the naming too: the sub-select names the row itself.
        const QString named = QStringLiteral("Exists(Select 1 %1)").arg(VoucherInFrom(s));
        where.sql = where.sql.isEmpty() ? named : where.sql + QStringLiteral(" And ") + named;
    }
    if (driver)
        where.sql = TranslateSqlDialect(where.sql, driver->Engine());
    return where;
}

namespace {

bool matchesRow(const LedgerSelection& s, const CQords& row, const QList<int>& nulls);

// The selection without the parts that compare a column the row holds as NULL with a value,
// which SQL can say neither yes nor no to; a part that tests for the NULL stays. What is left
// says no exactly where the whole selection says no.
LedgerSelection withoutUnknownParts(LedgerSelection s, const QList<int>& nulls)
{
    for (LedgerSelection& one : s.allOf)
        one = withoutUnknownParts(one, nulls);
    for (LedgerSelection& one : s.anyOf)
        one = withoutUnknownParts(one, nulls);
    const auto valueAsked = [](const std::optional<QString>& part) { return part && !part->isEmpty(); };
    // The column of a period bound: a date compares with T, a year or a month with TT.
    const auto boundOn = [&s](const QString& bound, int column) {
        return !bound.isEmpty() && (bound.size() == 8 || s.byDates ? column == CCwBill::ColDate : column == CCwBill::ColMonth);
    };
    for (const int column : nulls) {
        if (boundOn(s.from, column) && !s.broughtForward)
            s.from.clear();
        if (boundOn(s.to, column))
            s.to.clear();
        if (boundOn(s.before, column))
            s.before.clear();
        switch (column) {
        case CCwBill::ColMonth:
            if (valueAsked(s.month))
                s.month.reset();
            s.monthAfter.clear();
            s.sameAs.month.clear();
            break;
        case CCwBill::ColNumber:
            if (valueAsked(s.number))
                s.number.reset();
            s.numberPrefix.clear();
            s.numberLetters.reset();
            s.numbered = false;
            s.numberFrom.clear();
            s.sameAs.number.clear();
            break;
        case CCwBill::ColUnit:
            // A unit part that takes the rows without a unit takes a NULL one too.
            if (!s.rowsWithoutUnit)
                s.unit.clear();
            s.include[LedgerSelection::KeyUnit].clear();
            s.keysPresent.removeAll(int(LedgerSelection::KeyUnit));
            s.keysBlank.removeAll(int(LedgerSelection::KeyUnit));
            if (s.oneOfKey == LedgerSelection::KeyUnit)
                s.oneOfKey = -1;
            break;
        case CCwBill::ColDate:
            if (valueAsked(s.day))
                s.day.reset();
            s.after.clear();
            s.datePattern.clear();
            break;
        default: break;
        }
    }
    return s;
}

} // namespace

bool Matches(const LedgerSelection& s, const CQords& row)
{
    return matchesRow(s, row, {});
}

bool Matches(const LedgerSelection& s, const CQords& row, const QList<int>& nulls)
{
    return matchesRow(s, row, nulls);
}

namespace {

bool matchesRow(const LedgerSelection& s, const CQords& row, const QList<int>& nulls)
{
    if (!indicatorAndDayMatch(s, row))
        return false;
    if (!s.unit.isEmpty()) {
        const QString unit = fieldOf(row, CCwBill::ColUnit);
        const bool own = s.unitExact ? unit == s.unit : unit.startsWith(s.unit);
        if (!own && !(s.rowsWithoutUnit && unit.isEmpty()))
            return false;
    }
    if (!keyListsMatch(s.include, row, s.accountExact, s.auxExact, s.wildcards, s.withParents, true, s.relatives))
        return false;
    if (keyListsMatch(s.exclude, row, false, false, s.wildcards, false, false))
        return false;
    for (const int key : s.keysPresent)
        if (fieldOf(row, keyPosition(key)).isEmpty())
            return false;
    for (const int key : s.keysEmpty)
        if (!fieldOf(row, keyPosition(key)).isEmpty())
            return false;
    for (const int key : s.keysBlank)
        if (!fieldOf(row, keyPosition(key)).isEmpty())
            return false;

    const bool opening = fieldOf(row, CCwBill::ColBalance) == QLatin1String("0");
    if ((s.rows == LedgerSelection::Movements && opening) || (s.rows == LedgerSelection::Openings && !opening))
        return false;
    if (s.rows == LedgerSelection::EnteredMovements && fieldOf(row, CCwBill::ColBalance) != QLatin1String("1"))
        return false;
    if (!s.from.isEmpty() && periodMatches(row, s.from, true, s.byDates) == s.broughtForward && !(s.broughtForward && opening))
        return false;
    if (!s.to.isEmpty() && !periodMatches(row, s.to, false, s.byDates))
        return false;
    if (!s.before.isEmpty()) {
        const int column = s.before.size() == 8 || s.byDates ? int(CCwBill::ColDate) : int(CCwBill::ColMonth);
        if (!(fieldOf(row, column) < s.before))
            return false;
    }
    if (!s.after.isEmpty() && !(fieldOf(row, CCwBill::ColDate) > s.after))
        return false;

    if (s.voucherClass >= 0 && fieldOf(row, CCwBill::ColInternal) != QString::number(s.voucherClass))
        return false;
    if (s.keptByCarry) {
        const bool cashier = s.book == QoLedgerBook2;
        const bool ordinary = fieldOf(row, CCwBill::ColInternal) == QLatin1String("0")
            && (!cashier || reconcileMarks(LedgerSelection::OwnRows).contains(fieldOf(row, CCwBill::ColReconcile)));
        const bool relatedOpening = cashier && fieldOf(row, CCwBill::ColBalance) == QLatin1String("0")
            && !fieldOf(row, CCwBill::ColRelatedUnit).isEmpty();
        if (fieldOf(row, CCwBill::ColMonth).isEmpty() || (ordinary && !relatedOpening))
            return false;
    }
    if (!s.source.isEmpty() && fieldOf(row, CCwBill::ColSource) != s.source)
        return false;
    if (!fieldOf(row, CCwBill::ColDocument).startsWith(s.documentPrefix))
        return false;
    if (s.document && fieldOf(row, CCwBill::ColDocument) != *s.document)
        return false;
    if (s.month && fieldOf(row, CCwBill::ColMonth) != *s.month)
        return false;
    if (s.number && fieldOf(row, CCwBill::ColNumber) != *s.number)
        return false;
    if (!fieldOf(row, CCwBill::ColNumber).startsWith(s.numberPrefix))
        return false;
    if (s.numberLetters) {
        const QString number = fieldOf(row, CCwBill::ColNumber);
        if (!number.startsWith(*s.numberLetters) || number.size() != s.numberLetters->size() + 4)
            return false;
    }
    if (s.beyond != 0) {
        const QString month = fieldOf(row, CCwBill::ColMonth);
        const QString number = fieldOf(row, CCwBill::ColNumber);
        const int byMonth = QString::compare(month, s.beyondMonth);
        const int order = byMonth != 0 ? byMonth : QString::compare(number, s.beyondNumber);
        if (s.beyond > 0 ? order <= 0 : order >= 0)
            return false;
    }
    if (s.maker && fieldOf(row, CCwBill::ColMaker) != *s.maker)
        return false;
    if (s.reviewer && fieldOf(row, CCwBill::ColReviewer) != *s.reviewer)
        return false;
    if (s.cashier && fieldOf(row, CCwBill::ColCashier) != *s.cashier)
        return false;
    if (!s.otherMaker.isEmpty() && fieldOf(row, CCwBill::ColMaker) == s.otherMaker)
        return false;
    if (!s.monthAfter.isEmpty() && !(fieldOf(row, CCwBill::ColMonth) > s.monthAfter))
        return false;
    if (s.reconcileMark && fieldOf(row, CCwBill::ColReconcile) != *s.reconcileMark)
        return false;
    if (s.line && row.GetLong(CCwBill::ColLine) != *s.line)
        return false;
    if (!fieldOf(row, CCwBill::ColRelatedUnit).startsWith(s.relatedPrefix))
        return false;
    if (s.otherFlag >= 0 && fieldOf(row, CCwBill::ColFlag) == QString::number(s.otherFlag))
        return false;
    if (s.flagInEveryBook >= 0 && fieldOf(row, CCwBill::ColFlag) != QString::number(s.flagInEveryBook))
        return false;
    if (s.unreviewedOnly && !fieldOf(row, CCwBill::ColReviewer).isEmpty())
        return false;
    if (s.reviewedInEveryBook && fieldOf(row, CCwBill::ColReviewer).isEmpty())
        return false;
    if (s.book == QoLedgerBook1) {
        if (s.reviewedOnly && fieldOf(row, CCwBill::ColReviewer).isEmpty())
            return false;
        if (s.flag >= 0 && fieldOf(row, CCwBill::ColFlag) != QString::number(s.flag))
            return false;
        const QString flag = fieldOf(row, CCwBill::ColFlag);
        if (!s.flags.isEmpty() && !flag.isEmpty() && !s.flags.contains(flag))
            return false;
    } else if (s.book == QoLedgerBook2 && s.reconcile == LedgerSelection::NotOtherSideOnly) {
        if (fieldOf(row, CCwBill::ColReconcile) == QLatin1String("2"))
            return false;
    } else if (s.book == QoLedgerBook2 && s.reconcile >= 0) {
        if (!reconcileMarks(s.reconcile).contains(fieldOf(row, CCwBill::ColReconcile)))
            return false;
    }
    if (s.related && !relatedMatches(*s.related, row))
        return false;
    if (s.side != 0 && row.GetLong(CCwBill::ColDirection) != (s.side > 0 ? 1 : -1))
        return false;
    if (s.half >= 0 && (row.GetLong(CCwBill::ColClass) >= 7 ? 1 : 0) != s.half)
        return false;
    if (!s.summary.isEmpty() && !FoldSearchText(row.GetStr(CCwBill::ColSummary)).contains(FoldSearchText(s.summary)))
        return false;
    const double amount = row.GetDouble(CCwBill::ColAmount);
    if (s.lowest && !(amount > *s.lowest - kAmountRoom))
        return false;
    if (s.highest && !(amount < *s.highest + kAmountRoom))
        return false;
    for (const int column : s.nonzero) {
        if (!(std::fabs(row.GetDouble(amountPosition(column))) > kNilAmount))
            return false;
    }
    if (s.anyAmount
        && !(std::fabs(row.GetDouble(CCwBill::ColAmount)) + std::fabs(row.GetDouble(CCwBill::ColForeign))
                 + std::fabs(row.GetDouble(CCwBill::ColQuantity))
             > kAnyAmount))
        return false;
    for (const int column : s.notExactlyZero) {
        if (row.GetDouble(amountPosition(column)) == 0)
            return false;
    }
    const auto selects = [&row, &nulls](const LedgerSelection& one) { return matchesRow(one, row, nulls); };
    if (!s.anyOf.empty() && std::none_of(s.anyOf.cbegin(), s.anyOf.cend(), selects))
        return false;
    if (!std::all_of(s.allOf.cbegin(), s.allOf.cend(), selects))
        return false;
    if (std::any_of(s.noneOf.cbegin(), s.noneOf.cend(), selects))
        return false;
    // Left out unless the selection says no, which it says where its parts a NULL leaves
    // unknown aside say no.
    if (std::any_of(s.outsideOf.cbegin(), s.outsideOf.cend(),
                    [&](const LedgerSelection& one) { return selects(withoutUnknownParts(one, nulls)); }))
        return false;
    return storedRowMatches(s, row);
}

} // namespace

bool Matches(const LedgerSelection& s, const CQords& row, const CQords& other)
{
    if (!Matches(s, row))
        return false;
    const auto otherValue = [&](const QString& column) { return otherField(other, column.section(u'.', 1)); };
    if (s.linkedAccounts && !linkedBy(s, row, other))
        return false;
    if (s.voucherIn && !(namesAreNames(s) && Matches(voucherInRow(s), row, other)))
        return false;
    const LedgerSelection::OtherColumns& o = s.sameAs;
    if (!o.month.isEmpty() && fieldOf(row, CCwBill::ColMonth) != otherValue(o.month))
        return false;
    if (!o.number.isEmpty() && fieldOf(row, CCwBill::ColNumber) != otherValue(o.number))
        return false;
    const QString unit = fieldOf(row, CCwBill::ColUnit);
    const bool withoutUnit = s.rowsWithoutUnit && unit.isEmpty();
    if (!o.unit.isEmpty() && unit != otherValue(o.unit) && !withoutUnit)
        return false;
    if (!o.unitPrefix.isEmpty() && !unit.startsWith(otherValue(o.unitPrefix)) && !withoutUnit)
        return false;
    const QString account = fieldOf(row, CCwBill::ColAccount);
    if (!o.account.isEmpty() && account != otherValue(o.account))
        return false;
    return o.accountPrefix.isEmpty() || account.startsWith(otherValue(o.accountPrefix));
}

QString VoucherInFrom(const LedgerSelection& s)
{
    if (!s.voucherIn || !namesAreNames(s))
        return QString();
    return QStringLiteral("From %1 R Where %2").arg(s.voucherIn->table, BuildLedgerWhere(voucherInRow(s)).Inline());
}

LedgerWhere BuildLedgerHaving(const LedgerGroupSelection& g, const CQoDbDriver* driver)
{
    LedgerWhere having;
    QStringList parts;
    if (g.lowest)
        parts << QStringLiteral("sum(MY)>") + amountLiteral(*g.lowest - kAmountRoom);
    if (g.highest)
        parts << QStringLiteral("sum(MY)<") + amountLiteral(*g.highest + kAmountRoom);
    if (g.unbalanced)
        parts << QStringLiteral("abs(Sum(F*MY))>%1").arg(QString::number(g.unbalancedBy));
    if (g.moreVouchersThan >= 0)
        parts << QStringLiteral("Count(Distinct \a+(\brtrim(Coalesce(HDO,''))\a+\brtrim(Coalesce(TT,''))"
                                "\a+\brtrim(Coalesce(CER,''))\a+)\b)>%1")
                     .arg(g.moreVouchersThan);
    if (g.balanceOrOtherRows) {
        // The selection's rows count 1 each, the others 0; each use of it binds its values.
        const LedgerWhere each = BuildLedgerWhere(*g.balanceOrOtherRows);
        const QString counted =
            each.IsEmpty() ? QStringLiteral("1") : QStringLiteral("case when %1 then 1 else 0 end").arg(each.sql);
        QStringList terms;
        for (const char* column : {"MY", "NU", "WB"}) {
            terms << QStringLiteral("abs(sum(F*%1*%2))>.0000001").arg(QLatin1String(column), counted);
            having.values += each.values;
        }
        terms << QStringLiteral("sum(1-%1)>0").arg(counted);
        having.values += each.values;
        parts << u'(' + terms.join(QStringLiteral(" Or ")) + u')';
    }
    // The count of a selection's rows in the group, compared as it is asked.
    const auto counted = [&](const LedgerSelection& rows, const char* test) {
        const LedgerWhere each = BuildLedgerWhere(rows);
        if (each.IsEmpty()) {
            parts << QStringLiteral("sum(1)") + QLatin1String(test);
            return;
        }
        parts << QStringLiteral("sum(case when %1 then 1 else 0 end)").arg(each.sql) + QLatin1String(test);
        having.values += each.values;
    };
    for (const LedgerSelection& rows : g.withRowsOf)
        counted(rows, ">0");
    for (const LedgerSelection& rows : g.withoutRowsOf)
        counted(rows, "=0");
    having.sql = parts.join(QStringLiteral(" And "));
    if (driver)
        having.sql = TranslateSqlDialect(having.sql, driver->Engine());
    return having;
}

LedgerWhere BuildLedgerCase(const LedgerSelection& rows, const LedgerWhere& expression, const QString& otherwise,
                            const CQoDbDriver* driver)
{
    LedgerWhere value = BuildLedgerWhere(rows);
    if (value.IsEmpty()) {
        value = expression;
    } else {
        const QString other = otherwise.isEmpty() ? QString() : QStringLiteral(" else ") + otherwise;
        value.sql = QStringLiteral("case when %1 then %2%3 end").arg(value.sql, expression.sql, other);
        value.values += expression.values;
    }
    if (driver)
        value.sql = TranslateSqlDialect(value.sql, driver->Engine());
    return value;
}

LedgerWhere BuildLedgerSum(const LedgerSelection& rows, const LedgerWhere& expression, const QString& otherwise,
                           const QString& aggregate, const CQoDbDriver* driver)
{
    LedgerWhere term = BuildLedgerCase(rows, expression, otherwise);
    term.sql = aggregate + u'(' + term.sql + u')';
    if (driver)
        term.sql = TranslateSqlDialect(term.sql, driver->Engine());
    return term;
}

bool Matches(const LedgerGroupSelection& g, const QList<CQords>& rows)
{
    double amount = 0;
    double balance = 0;
    for (const CQords& row : rows) {
        amount += row.GetDouble(CCwBill::ColAmount);
        balance += row.GetLong(CCwBill::ColDirection) * row.GetDouble(CCwBill::ColAmount);
    }
    if (g.lowest && !(amount > *g.lowest - kAmountRoom))
        return false;
    if (g.highest && !(amount < *g.highest + kAmountRoom))
        return false;
    if (g.unbalanced && !(std::fabs(balance) > g.unbalancedBy))
        return false;
    if (g.moreVouchersThan >= 0) {
        // The voucher's columns joined as the statement joins them.
        QSet<QString> vouchers;
        for (const CQords& row : rows)
            vouchers.insert(fieldOf(row, CCwBill::ColUnit) + fieldOf(row, CCwBill::ColMonth) + fieldOf(row, CCwBill::ColNumber));
        if (!(vouchers.size() > g.moreVouchersThan))
            return false;
    }
    if (g.balanceOrOtherRows) {
        double brought[3] = {0, 0, 0};
        bool other = false;
        for (const CQords& row : rows) {
            if (!Matches(*g.balanceOrOtherRows, row)) {
                other = true;
                continue;
            }
            const int f = int(row.GetLong(CCwBill::ColDirection));
            brought[0] += f * row.GetDouble(CCwBill::ColAmount);
            brought[1] += f * row.GetDouble(CCwBill::ColQuantity);
            brought[2] += f * row.GetDouble(CCwBill::ColForeign);
        }
        if (!other && std::none_of(std::begin(brought), std::end(brought), [](double v) { return std::fabs(v) > kAmountRoom; }))
            return false;
    }
    const auto anyRowOf = [&rows](const LedgerSelection& s) {
        return std::any_of(rows.cbegin(), rows.cend(), [&s](const CQords& row) { return Matches(s, row); });
    };
    return std::all_of(g.withRowsOf.cbegin(), g.withRowsOf.cend(), anyRowOf)
        && std::none_of(g.withoutRowsOf.cbegin(), g.withoutRowsOf.cend(), anyRowOf);
}

QString OwnBookRowsWhere(int book)
{
    LedgerSelection own;
    own.book = book;
    own.reconcile = 0;
    return BuildLedgerWhere(own).Inline();
}
