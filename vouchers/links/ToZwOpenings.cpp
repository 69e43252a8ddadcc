#include "vouchers/links/ToZw.h"

#include "accounts/CQoPrj.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoDbDriver.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

// The two grouped sums of one account key: the business rows the key's links cover and the
// openings the book holds for the key. The statements of a key read alone (business, book)
// are the texts after "Select "; the kind's keys read theirs together (scan, and the book's
// openings of the key's unit).
struct CToZwKind::LinkSums {
    CCwBill prototype;
    QList<int> groups;
    QString business;
    QString book;
    // The business sums split further by the elements' columns, without the links' codes: keys
    // that share it read the rows once and take the groups their links cover, compared as the
    // statement compares them (a code is a case-sensitive prefix of the column).
    QString scan;
    int scanColumns = 0;
    // The scan's result columns that hold the elements' values, in the order of the elements
    // with a column: an element that a group already reads takes the group's column.
    QList<int> scanElements;
    // The unit whose openings the key holds, with the rows without a unit where they count.
    QString unit;
    bool rowsWithoutUnit = false;
    // Each link's codes: the element's place among the scan's element columns and the code.
    QList<QList<QPair<int, QString>>> covers;
    QList<CCwBill> found;
    QList<CCwBill> held;
    // Where each group of found and of held is among their rows, by the group's unit and codes
    // as the statement wrote them: a key's first group, the usual key's only one, needs no hash.
    struct Places {
        QString first;
        QHash<QString, int> more;
    };
    Places foundPlaces;
    Places heldPlaces;
};

namespace {

// Keys one statement takes together: SQLite refuses conditions joined by "Or" about a
// thousand deep and more than 500 selects joined by "Union All".
constexpr int kKeysPerStatement = 100;
// Keys one statement takes together as lists of values, which have no such depth: bounded
// only to keep a statement's text small (some tens of kilobytes), as each statement more is a
// round trip and a plan of its own.
constexpr int kKeysPerList = 2000;
// Amounts below it are none: the opening row is only removed.
constexpr double kNoAmount = 1e-7;

// The driver a condition of many account keys is written for where the engine takes a list of
// codes as one array (the server), which it reads at once rather than as a constant to parse
// and plan for each code; none elsewhere, where the condition keeps the connection's markers.
const CQoDbDriver* keyListDriver(const CQodbs* db)
{
    const CQoDbDriver* driver = db->GetDriver();
    return driver && driver->Engine() == QoSqlEngine::Postgres ? driver : nullptr;
}

QString startMonthText()
{
    return QString::number(GetStartYear()) + QStringLiteral("01");
}

// A sum the engine wrote as text: a plain decimal text ("-1234.50") is read straight from its
// characters, far cheaper than QString::toDouble; any other text (an exponent, blanks) is
// read by toDouble, as it was.
double sumOf(const QString& text)
{
    char digits[32];
    const qsizetype size = text.size();
    if (size == 0 || size > qsizetype(sizeof digits))
        return text.toDouble();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!((c >= u'0' && c <= u'9') || c == u'.' || (c == u'-' && i == 0)))
            return text.toDouble();
        digits[i] = char(c);
    }
    double value = 0.0;
    const auto read = std::from_chars(digits, digits + size, value);
    return read.ec == std::errc() && read.ptr == digits + size ? value : text.toDouble();
}

// The grouped sums of a result as ledger rows of the link: the amount in column first, then the
// unit and the auxiliary codes of the group indexes.
CCwBill sumRow(const QStringList* cols, int r, int first, const CCwBill& prototype, const QList<int>& groups)
{
    CCwBill row(prototype);
    row.SetUnit(cols[first + 1].at(r).trimmed());
    for (int g = 0; g < groups.size(); ++g)
        row.GetStr(CCwBill::ColAux0 + groups.at(g)) = cols[first + 2 + g].at(r).trimmed();
    row.GetDouble(CCwBill::ColAmount) = sumOf(cols[first].at(r));
    return row;
}

int readSums(CQodbs* db, const QString& columnsAndRest, const CCwBill& prototype, const QList<int>& groups,
             QList<CCwBill>& out)
{
    const int columns = 2 + int(groups.size());
    std::vector<QStringList> cols(static_cast<size_t>(columns));
    const int n = db->QueryColumns(QStringLiteral("Select ") + columnsAndRest, cols.data(), columns);
    if (n < 0)
        return -1;
    for (int r = 0; r < n; ++r)
        out << sumRow(cols.data(), r, 0, prototype, groups);
    return n;
}

// The business rows of a key not yet read count for it; an opening the book holds without
// them is cleared.
void appendSums(CToZwKind::LinkSums& sums, QList<CCwBill>& rows)
{
    rows << sums.found;
    for (CCwBill& h : sums.held) {
        bool present = false;
        for (const CCwBill& r : std::as_const(rows))
            present = present || (r.GetUnit() == h.GetUnit() && r.SameAccount(h, false));
        if (!present) {
            h.GetDouble(CCwBill::ColAmount) = 0;
            rows << h;
        }
    }
}

// The codes an account condition of a ledger row compares the book's columns with: KNO first,
// then K0 to K14; an empty list compares nothing.
using AccountCodes = std::array<QStringList, 1 + kQoAuxGroups>;

AccountCodes columnCodesOf(const CCwBill& row)
{
    AccountCodes codes;
    for (int c = 0; c <= kQoAuxGroups; ++c) {
        const QString& list = row.GetStr(c == 0 ? int(CCwBill::ColAccount) : CCwBill::ColAux0 + c - 1);
        // A column names one code as a rule: it is taken whole, without the split's work.
        if (!list.isEmpty())
            codes[size_t(c)] = list.contains(u';') ? list.split(u';', Qt::SkipEmptyParts) : QStringList{list};
    }
    return codes;
}

AccountCodes accountCodesOf(const CCwBill& row)
{
    // A composite account without auxiliary codes of its own is split into its codes first,
    // as the account's condition splits it.
    if (!row.GetStr(CCwBill::ColAccount).isEmpty() && !row.HasAuxiliaryCodes()) {
        CCwBill copy(row);
        copy.SetAccountCodes(copy.GetStr(CCwBill::ColAccount));
        return columnCodesOf(copy);
    }
    return columnCodesOf(row);
}

// Whether the account columns of result row r (KNO in column first, K0 to K14 after it) meet
// the codes.
bool meetsCodes(const AccountCodes& codes, const QStringList* cols, int r, int first)
{
    for (size_t c = 0; c < codes.size(); ++c) {
        if (!codes[c].isEmpty() && !codes[c].contains(cols[first + int(c)].at(r).trimmed()))
            return false;
    }
    return true;
}

// The keys among a statement's that a result row can meet, found by one of each key's codes
// rather than by testing the row against every key: each key is filed under the codes of the
// last column it names (in its order among the keys), a key naming none under every row.
class KeysByCode {
public:
    explicit KeysByCode(const QList<AccountCodes>& codes)
    {
        for (int p = 0; p < codes.size(); ++p) {
            int column = -1;
            for (int c = int(codes.at(p).size()) - 1; c >= 0 && column < 0; --c)
                if (!codes.at(p)[size_t(c)].isEmpty())
                    column = c;
            if (column < 0) {
                m_everyRow << p;
                continue;
            }
            if (!m_columns.contains(column))
                m_columns << column;
            // A key is filed once under each of its codes; the usual key has one.
            const QStringList& own = codes.at(p)[size_t(column)];
            for (qsizetype c = 0; c < own.size(); ++c)
                if (own.indexOf(own.at(c)) == c)
                    m_byCode[{column, own.at(c)}] << p;
        }
    }
    // The keys result row r (KNO in column first, K0 to K14 after it) may meet, in their order.
    QList<int> Candidates(const QStringList* cols, int r, int first) const
    {
        QList<int> out = m_everyRow;
        for (int column : m_columns) {
            const auto found = m_byCode.constFind({column, cols[first + column].at(r).trimmed()});
            if (found != m_byCode.cend())
                out << *found;
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    QList<int> m_everyRow;
    QList<int> m_columns;
    QHash<QPair<int, QString>, QList<int>> m_byCode;
};

// The rows of the row's account key exactly (its account and auxiliary codes), in the unit and
// its sub-units as the book keeps units; an empty unit: every unit.
LedgerSelection accountKeyRows(const CCwBill& row, const QString& unit)
{
    LedgerSelection rows;
    rows.IncludeAccountOf(row);
    rows.accountExact = true;
    rows.auxExact = true;
    rows.unit = unit;
    rows.rowsWithoutUnit = !row.IsUnitStrict(0);
    return rows;
}

// The account keys of the rows as sets of oneOfKeys, the rows accountKeyRows selects of each
// without the unit: a set for each choice among the codes of the key's columns.
void addAccountKeys(LedgerSelection& selection, const AccountCodes& codes)
{
    // The usual key names one code in each of its columns: its one set is written in place,
    // without the copies of the sets that the choices grow.
    bool oneCodeEach = true;
    for (const QStringList& column : codes)
        oneCodeEach = oneCodeEach && column.size() <= 1;
    if (oneCodeEach) {
        std::array<QString, LedgerSelection::KeyColumns>& set = selection.oneOfKeys.emplace_back();
        for (size_t c = 0; c < codes.size(); ++c) {
            if (!codes[c].isEmpty())
                set[c == 0 ? size_t(LedgerSelection::KeyAccount) : c - 1] = codes[c].first();
        }
        return;
    }
    QList<std::array<QString, LedgerSelection::KeyColumns>> sets(1);
    for (size_t c = 0; c < codes.size(); ++c) {
        if (codes[c].isEmpty())
            continue;
        const size_t key = c == 0 ? size_t(LedgerSelection::KeyAccount) : c - 1;
        QList<std::array<QString, LedgerSelection::KeyColumns>> grown;
        for (const auto& set : std::as_const(sets)) {
            for (const QString& code : codes[c]) {
                grown << set;
                grown.last()[key] = code;
            }
        }
        sets = grown;
    }
    selection.oneOfKeys << sets;
}

// The opening rows the book holds for an account now: its openings, with the movements before
// the start month where there is one.
LedgerSelection heldRows(LedgerSelection rows, const QString& startMonth)
{
    rows.voucherClass = 0;
    if (startMonth.isEmpty()) {
        rows.rows = LedgerSelection::Openings;
    } else {
        rows.from = startMonth;
        rows.broughtForward = true;
    }
    return rows;
}

// The account columns of the book a statement of the keys reads (KNO first, then K0 to K14):
// each column some key names or that is in extra (auxiliary indexes), trimmed, and an empty
// text in place of the others, which no key compares; the statement groups by the read
// columns alone, as grouping by the others would only split the keys' sums. grouped takes the
// read columns, for the Group By.
QString keyAccountColumns(const QList<AccountCodes>& codes, const QList<int>& extra, QStringList& grouped)
{
    std::array<bool, 1 + kQoAuxGroups> named{};
    for (const AccountCodes& key : codes)
        for (size_t c = 0; c < key.size(); ++c)
            named[c] = named[c] || !key[c].isEmpty();
    for (int aux : extra)
        named[size_t(1 + aux)] = true;
    QStringList items;
    for (size_t c = 0; c < named.size(); ++c) {
        const QString column = c == 0 ? QStringLiteral("KNO") : QStringLiteral("K%1").arg(c - 1);
        if (named[c]) {
            items << QStringLiteral("rtrim(%1)").arg(column);
            grouped << items.last();
        } else {
            items << QStringLiteral("''");
        }
    }
    return items.join(u',');
}

// Adds the amount of result row r to the key's row of its unit (in column unitColumn) and the
// key's group codes (group g in column groupColumn(g)), a new row the first time.
template <typename GroupColumn>
void addSum(CToZwKind::LinkSums& k, QList<CCwBill>& out, CToZwKind::LinkSums::Places& places, const QStringList* cols,
            int r, int unitColumn, const GroupColumn& groupColumn, double amount)
{
    // The unit and the codes as one text, written into one string.
    const QString& unit = cols[unitColumn].at(r);
    qsizetype length = unit.size();
    for (int g = 0; g < k.groups.size(); ++g)
        length += 1 + cols[groupColumn(g)].at(r).size();
    QString group;
    group.reserve(length);
    group += unit;
    for (int g = 0; g < k.groups.size(); ++g) {
        group += u'\n';
        group += cols[groupColumn(g)].at(r);
    }
    if (!out.isEmpty()) {
        if (group == places.first) {
            out.first().GetDouble(CCwBill::ColAmount) += amount;
            return;
        }
        const auto known = places.more.constFind(group);
        if (known != places.more.cend()) {
            out[*known].GetDouble(CCwBill::ColAmount) += amount;
            return;
        }
        places.more.insert(group, int(out.size()));
    } else {
        places.first = group;
    }
    CCwBill row(k.prototype);
    row.SetUnit(unit.trimmed());
    for (int g = 0; g < k.groups.size(); ++g)
        row.GetStr(CCwBill::ColAux0 + k.groups.at(g)) = cols[groupColumn(g)].at(r).trimmed();
    row.GetDouble(CCwBill::ColAmount) = amount;
    out << row;
}

// The book's opening sums of every key: the keys of one unit two thousand a statement, their
// account keys looked up in lists, each result row given to the keys it meets.
bool readHeldSums(CQodbs* db, const QString& startMonth, QList<CToZwKind::LinkSums>& keys)
{
    QHash<QString, QList<int>> byUnit;
    QStringList units;
    for (int i = 0; i < keys.size(); ++i) {
        const QString unit = keys.at(i).unit + (keys.at(i).rowsWithoutUnit ? u'\n' : u'\r');
        if (!byUnit.contains(unit))
            units << unit;
        byUnit[unit] << i;
    }
    for (const QString& unit : std::as_const(units)) {
        const QList<int>& places = byUnit[unit];
        LedgerSelection inUnit;
        inUnit.unit = keys.at(places.first()).unit;
        inUnit.rowsWithoutUnit = keys.at(places.first()).rowsWithoutUnit;
        for (qsizetype from = 0; from < places.size(); from += kKeysPerList) {
            const QList<int> part = places.mid(from, kKeysPerList);
            LedgerSelection held = heldRows(inUnit, startMonth);
            QList<AccountCodes> codes;
            QList<int> groups;
            for (int place : part) {
                codes << accountCodesOf(keys.at(place).prototype);
                addAccountKeys(held, codes.last());
                groups << keys.at(place).groups;
            }
            QStringList grouped{QStringLiteral("HDO")};
            const QString columns = keyAccountColumns(codes, groups, grouped);
            std::vector<QStringList> cols(size_t(3 + kQoAuxGroups));
            const int n = db->QueryColumns(QStringLiteral("Select sum(MY),rtrim(HDO),%1 From %2 Where %3 Group By %4")
                                               .arg(columns, CCwBill::GetBookTableName(false, 1, 0),
                                                    BuildLedgerWhere(held, keyListDriver(db)).Inline(), grouped.join(u',')),
                                           cols.data(), int(cols.size()));
            if (n <= 0) {
                if (n < 0)
                    return false;
                continue;
            }
            const KeysByCode byCode(codes);
            for (int r = 0; r < n; ++r) {
                for (int p : byCode.Candidates(cols.data(), r, 2)) {
                    if (!meetsCodes(codes.at(p), cols.data(), r, 2))
                        continue;
                    CToZwKind::LinkSums& k = keys[part.at(p)];
                    // The book's columns K0 to K14 follow HDO and KNO.
                    addSum(k, k.held, k.heldPlaces, cols.data(), r, 1, [&k](int g) { return 3 + k.groups.at(g); },
                           sumOf(cols[0].at(r)));
                }
            }
        }
    }
    return true;
}

// The codes of one code table that are valid leaves for the unit, as CheckAccount finds them
// (the code exists in the unit or publicly, with no sub-code in the unit and its sub-units): the
// table's rows of two thousand codes and their sub-codes read in one statement (of a hundred
// codes, where the table keeps no hierarchy and each code is a condition of its own), each row
// counted for the codes that begin it (that equal it, without a hierarchy); false when a
// statement fails.
bool findLeafCodes(CQodbs* db, int nTab, const QString& unit, const QStringList& codes, QSet<QString>& leaves)
{
    const CQoPrj table;
    const QString name = table.GetTableName(nTab);
    const QString codeColumn = table.GetFieldNameByKind(QoKindCode);
    const QString unitColumn = table.HasUnitColumn() ? table.GetFieldNameByKind(QoKindUnit) : QStringLiteral("''");
    const QString unitCondition = CQordsSql::GetUnitWhereLike(table, nTab, 0, &unit).trimmed();
    const bool hierarchical = table.IsHierarchical();
    const qsizetype perStatement = hierarchical ? kKeysPerList : kKeysPerStatement;
    // Many codes of one length as one array where the engine takes one (see keyListDriver).
    const bool arrays = keyListDriver(db) != nullptr;
    for (qsizetype from = 0; from < codes.size(); from += perStatement) {
        const QStringList part = codes.mid(from, perStatement);
        QHash<QString, int> placeOf;
        QStringList branches;
        // The codes of a hierarchy by their length: the rows that begin with one of them are
        // those whose beginning of that length is among them, one list the server looks up
        // rather than a pattern per code that it tries on every row.
        QMap<qsizetype, QStringList> byLength;
        // An empty code has no condition of its own: every row of the unit counts for it.
        int everyRow = -1;
        for (int i = 0; i < part.size(); ++i) {
            placeOf.insert(part.at(i), i);
            if (hierarchical) {
                if (part.at(i).isEmpty())
                    everyRow = i;
                else
                    byLength[part.at(i).size()] << part.at(i);
                continue;
            }
            const QString branch = table.GetCodeCondition(&part.at(i), 1);
            if (branch.isEmpty())
                everyRow = i;
            else
                branches << branch;
        }
        // The engine's own substring, which it runs on every row far faster than the function
        // of that name the data file declares.
        for (auto it = byLength.cbegin(); it != byLength.cend(); ++it) {
            const QString beginning = QStringLiteral("\aMid\b(%1,1,%2)").arg(codeColumn).arg(it.key());
            const QString array = arrays && it.value().size() > 1 ? TextArrayValue(it.value()) : QString();
            branches << (array.isEmpty() ? QStringLiteral("%1 In (%2)").arg(beginning, JoinQuoted(it.value()))
                                         : QStringLiteral("%1 = Any(%2)").arg(beginning, QuoteText(array)));
        }
        const QString any = everyRow >= 0 ? QString() : u'(' + branches.join(QStringLiteral(" Or ")) + u')';
        QStringList found[2];
        if (db->QueryColumns(QStringLiteral("Select %1,%2 From %3 %4")
                                 .arg(codeColumn, unitColumn, name, CombineConditions(1, unitCondition, any, 2)),
                             found, 2)
            < 0)
            return false;
        QList<int> counted(part.size(), 0);
        QList<bool> exists(part.size(), false);
        for (int r = 0; r < found[0].size(); ++r) {
            const QString& code = found[0].at(r);
            if (everyRow >= 0)
                ++counted[everyRow];
            if (hierarchical) {
                // Only the lengths the part's codes have can begin the row's code with one.
                for (auto it = byLength.cbegin(); it != byLength.cend() && it.key() <= code.size(); ++it) {
                    const auto at = placeOf.constFind(code.left(it.key()));
                    if (at != placeOf.cend())
                        ++counted[*at];
                }
            } else if (const auto at = placeOf.constFind(code); !code.isEmpty() && at != placeOf.cend()) {
                ++counted[*at];
            }
            // The code's own row, compared whole as "=" compares it (a missing code is none).
            const auto own = placeOf.constFind(code);
            if (code.isNull() || own == placeOf.cend())
                continue;
            const QString rowUnit = found[1].at(r).trimmed();
            if (rowUnit.isEmpty() || rowUnit == unit)
                exists[*own] = true;
        }
        for (int i = 0; i < part.size(); ++i) {
            if (counted.at(i) == 1 && exists.at(i))
                leaves.insert(part.at(i));
        }
    }
    return true;
}

// A condition of account keys and the other parts of a selection's condition, written as the
// selection with both writes it: its key lists first, then the other parts, joined by "And".
QString withKeyCondition(const QString& keys, const QString& rest)
{
    return rest.isEmpty() ? keys : keys + QStringLiteral(" And ") + rest;
}

// Whether the book holds any opening row whose account is a parent or a sub-account of one of
// the codes: only then can a row's check of its accounts find rows to remove. A server's
// clock, which the rows' log lines take, is read with the count, in the same round trip.
int hasRelatedOpenings(CQodbs* db, const QString& table, const QStringList& codes)
{
    QStringList listed = codes;
    listed.removeAll(QString());
    if (listed.isEmpty())
        return 0;
    LedgerSelection related;
    related.rows = LedgerSelection::Openings;
    related.voucherClass = 0;
    related.relatives = true;
    related.include[LedgerSelection::KeyAccount] = listed.join(u';');
    const CQoDbDriver* driver = db->GetDriver();
    const QString clock = driver ? driver->ServerTimeExpression() : QString();
    QStringList count[2];
    if (db->QueryColumns(QStringLiteral("Select Count(*)%1 From %2 Where %3")
                             .arg(clock.isEmpty() ? QString() : u',' + clock, table, BuildLedgerWhere(related).Inline()),
                         count, clock.isEmpty() ? 1 : 2)
        < 0)
        return -1;
    if (!clock.isEmpty() && !count[1].isEmpty())
        db->KeepServerTime(count[1].first());
    return count[0].value(0).toInt() > 0 ? 1 : 0;
}

// What SaveOpeningBalances does to each row of the general book, one after another, done for
// all the rows together: the rows' codes checked, their months read, their old openings
// deleted, the new ones inserted and every row logged, each step a few statements whatever the
// number of rows. A row whose account key an earlier row already wrote is saved alone after
// them, so that it replaces that row as it would one after another. The rows are taken from
// the list, which is left empty.
bool saveOpeningRowsTogether(CQodbs* db, QList<CCwBill>& rows)
{
    constexpr int book = QoLedgerBook1;
    const QString table = CCwBill::GetBookTableName(false, book, 0);
    const CQoBookFilter filter;
    QList<CCwBill> batch, later;
    QSet<QString> keys;
    // The log texts as the rows come, before a row is changed for the book. The rows are taken
    // from the caller's list rather than shared with it, so that the book's columns are
    // written into each row without a copy of its values first.
    QStringList logs;
    for (CCwBill& row : rows) {
        const QString key = row.AccountKey();
        const qsizetype before = keys.size();
        keys.insert(key);
        if (keys.size() == before) {
            later << std::move(row);
            continue;
        }
        const double signedAmount = double(row.GetLong(CCwBill::ColDirection)) * row.GetDouble(CCwBill::ColAmount);
        logs << QStringLiteral("保存年初余额，科目：%1 -- %2").arg(key, FormatNumberPrefixed(0, 2, 2, true, QString(), signedAmount));
        batch << std::move(row);
    }
    rows.clear();

    // Only valid leaves are stored; parent accounts and unknown codes pass without writing.
    // The codes of each unit and code table, a row's unit read once.
    using TableKey = QPair<QString, int>;
    QHash<TableKey, QStringList> codesOf;
    QStringList unitOf;
    for (const CCwBill& row : std::as_const(batch)) {
        unitOf << row.GetUnit();
        codesOf[{unitOf.last(), book}] << row.GetStr(CCwBill::ColAccount);
        for (int i = 0; i < kQoAuxGroups; ++i) {
            if (!row.GetStr(CCwBill::ColAux0 + i).isEmpty())
                codesOf[{unitOf.last(), QoAccountSubjects + i}] << row.GetStr(CCwBill::ColAux0 + i);
        }
    }
    QHash<TableKey, QSet<QString>> leavesOf;
    for (auto it = codesOf.begin(); it != codesOf.end(); ++it) {
        it.value().removeDuplicates();
        if (!findLeafCodes(db, it.key().second, it.key().first, it.value(), leavesOf[it.key()]))
            return false;
    }
    const auto isLeaf = [&leavesOf](const QString& unit, int nTab, const QString& code) {
        const auto leaves = leavesOf.constFind({unit, nTab});
        return leaves != leavesOf.cend() && leaves->contains(code);
    };
    QList<CCwBill> valid;
    QStringList accounts;
    for (qsizetype b = 0; b < batch.size(); ++b) {
        CCwBill& row = batch[b];
        bool leaf = isLeaf(unitOf.at(b), book, row.GetStr(CCwBill::ColAccount));
        for (int i = 0; leaf && i < kQoAuxGroups; ++i) {
            const QString& aux = row.GetStr(CCwBill::ColAux0 + i);
            leaf = aux.isEmpty() || isLeaf(unitOf.at(b), QoAccountSubjects + i, aux);
        }
        if (leaf) {
            accounts << row.GetStr(CCwBill::ColAccount);
            valid << std::move(row);
        }
    }
    batch.clear();
    accounts.removeDuplicates();

    // Openings of a parent or a sub-account of a row's account are removed with the row's own
    // check, which tells the operator which; none is there in the usual book.
    const int related = hasRelatedOpenings(db, table, accounts);
    if (related < 0)
        return false;
    for (const CCwBill& row : std::as_const(valid)) {
        if (related > 0 && !CheckOpeningBalanceAccounts(row, db, book, row.GetUnit()))
            return false;
    }

    // Each row's month is the first month the book holds for its account key: the rows of one
    // unit two thousand a statement, their account keys looked up in lists.
    QHash<QString, QList<int>> byUnit;
    QStringList units;
    for (int i = 0; i < valid.size(); ++i) {
        if (!byUnit.contains(valid.at(i).GetUnit()))
            units << valid.at(i).GetUnit();
        byUnit[valid.at(i).GetUnit()] << i;
    }
    QList<AccountCodes> validCodes;
    for (const CCwBill& row : std::as_const(valid))
        validCodes << accountCodesOf(row);
    // The account keys of each part, in the order of the units and their parts, as the one
    // condition the part's months and its old openings' deletion both begin with: a part's
    // lists of keys are written once.
    QStringList keyConditions;
    for (const QString& unit : std::as_const(units)) {
        const QList<int>& places = byUnit[unit];
        LedgerSelection unitRows;
        unitRows.unit = unit;
        unitRows.rowsWithoutUnit = !valid.at(places.first()).IsUnitStrict(0);
        const QString inUnit = BuildLedgerWhere(unitRows, keyListDriver(db)).Inline();
        for (qsizetype from = 0; from < places.size(); from += kKeysPerList) {
            const QList<int> part = places.mid(from, kKeysPerList);
            LedgerSelection partKeys;
            QList<AccountCodes> codes;
            for (int place : part) {
                codes << validCodes.at(place);
                addAccountKeys(partKeys, codes.last());
            }
            keyConditions << BuildLedgerWhere(partKeys, keyListDriver(db)).Inline();
            QStringList grouped;
            const QString columns = keyAccountColumns(codes, {}, grouped);
            const QString groupBy = grouped.isEmpty() ? QString() : QStringLiteral(" Group By ") + grouped.join(u',');
            std::vector<QStringList> cols(size_t(2 + kQoAuxGroups));
            const int n = db->QueryColumns(QStringLiteral("Select Min(TT),%1 From %2 Where %3%4")
                                               .arg(columns, table, withKeyCondition(keyConditions.last(), inUnit), groupBy),
                                           cols.data(), int(cols.size()));
            if (n < 0)
                return false;
            QList<QString> first(part.size());
            // The keys are filed by their codes only for rows to give them.
            const KeysByCode byCode(n > 0 ? codes : QList<AccountCodes>());
            for (int r = 0; r < n; ++r) {
                const QString month = cols[0].at(r).trimmed();
                if (month.isEmpty())
                    continue;
                for (int p : byCode.Candidates(cols.data(), r, 1)) {
                    if ((first.at(p).isEmpty() || month < first.at(p)) && meetsCodes(codes.at(p), cols.data(), r, 1))
                        first[p] = month;
                }
            }
            for (int p = 0; p < part.size(); ++p)
                valid[part.at(p)].GetStr(CCwBill::ColMonth) = first.at(p);
        }
    }
    // The rows' old openings, the rows of one unit two thousand a statement, once every month is
    // read: each part's account keys as the months read them.
    qsizetype nextKeys = 0;
    for (const QString& unit : std::as_const(units)) {
        const QList<int>& places = byUnit[unit];
        LedgerSelection openings;
        openings.unit = unit;
        openings.rowsWithoutUnit = !valid.at(places.first()).IsUnitStrict(0);
        openings.rows = LedgerSelection::Openings;
        openings.related = filter;
        const QString openingsInUnit = BuildLedgerWhere(openings, keyListDriver(db)).Inline();
        for (qsizetype from = 0; from < places.size(); from += kKeysPerList) {
            const QString where = withKeyCondition(keyConditions.at(nextKeys++), openingsInUnit);
            if (!db->Execute(QStringLiteral("Delete From %1 Where %2").arg(table, where)))
                return false;
        }
    }

    QList<CQords> inserts;
    for (CCwBill& row : valid) {
        if (std::fabs(row.GetDouble(CCwBill::ColAmount)) < kNoAmount && std::fabs(row.GetDouble(CCwBill::ColQuantity)) < kNoAmount
            && std::fabs(row.GetDouble(CCwBill::ColForeign)) < kNoAmount)
            continue;
        row.GetStr(CCwBill::ColSummary) = QStringLiteral("    年初余额");
        if (row.GetStr(CCwBill::ColMonth).isEmpty())
            row.GetStr(CCwBill::ColMonth) = QString::number(GetStartYear()) + QStringLiteral("01");
        if (row.GetStr(CCwBill::ColDate).isEmpty())
            row.GetStr(CCwBill::ColDate) = row.GetStr(CCwBill::ColMonth) + QStringLiteral("01");
        // The plain opening balances carry no counterpart unit; they count as reviewed.
        row.GetStr(CCwBill::ColRelatedUnit).clear();
        for (int c : {CCwBill::ColMaker, CCwBill::ColReviewer, CCwBill::ColCashier}) {
            if (row.GetStr(c).trimmed().isEmpty())
                row.GetStr(c) = QStringLiteral("101");
        }
        row.GetLong(CCwBill::ColLine) = 0;
        row.GetStr(CCwBill::ColBalance) = QStringLiteral("0");
        row.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        inserts << row;
    }
    if (!inserts.isEmpty() && CQordsSql::CopyRecordsIn(inserts.first(), db, book, inserts) != 1)
        return false;
    if (!QoListClassOf(CQoPrj()).WriteLogs(db, book, u'Y', logs))
        return false;
    for (CCwBill& row : later) {
        if (!row.SaveOpeningBalances(db, book, row.GetUnit(), 1, filter))
            return false;
    }
    return true;
}

// The business sums of the keys that share one scan, the scan's rows given to each key whose
// links cover them, summed by the unit and the key's groups.
void takeCoveredRows(const std::vector<QStringList>& cols, QList<CToZwKind::LinkSums*>& keys)
{
    // Each link's codes found by its first code: a row looks up the beginnings of its values.
    QHash<QPair<int, QString>, QList<QPair<CToZwKind::LinkSums*, const QList<QPair<int, QString>>*>>> byFirst;
    QList<QPair<CToZwKind::LinkSums*, const QList<QPair<int, QString>>*>> everyRow;
    const QList<int>& elements = keys.first()->scanElements;
    const int elementCount = int(elements.size());
    // The lengths of the first codes of each element: a row's value is looked up by its
    // beginnings of those lengths alone (the codes of a level have one length).
    std::vector<QList<qsizetype>> firstLengths(static_cast<size_t>(elementCount));
    for (CToZwKind::LinkSums* k : keys) {
        for (const QList<QPair<int, QString>>& cover : std::as_const(k->covers)) {
            if (cover.isEmpty()) {
                everyRow.append({k, &cover});
                continue;
            }
            byFirst[cover.first()].append({k, &cover});
            const auto& [element, code] = cover.first();
            if (element >= 0 && element < elementCount && !code.isEmpty()
                && !firstLengths[size_t(element)].contains(code.size()))
                firstLengths[size_t(element)] << code.size();
        }
    }
    for (QList<qsizetype>& lengths : firstLengths)
        std::sort(lengths.begin(), lengths.end());
    const int rows = int(cols[0].size());
    QList<QPair<CToZwKind::LinkSums*, const QList<QPair<int, QString>>*>> candidates;
    for (int r = 0; r < rows; ++r) {
        const auto value = [&](int element) -> const QString& { return cols[size_t(elements.at(element))].at(r); };
        candidates = everyRow;
        for (int e = 0; e < elementCount; ++e) {
            const QString& v = value(e);
            for (const qsizetype n : std::as_const(firstLengths[size_t(e)])) {
                if (n > v.size())
                    break;
                const auto found = byFirst.constFind({e, v.left(n)});
                if (found != byFirst.cend())
                    candidates << *found;
            }
        }
        // A key takes the row once, however many of its links cover it: the candidates of one
        // key side by side (in their order), each key's first covering link taking the row.
        // Which key comes first does not matter, as each key sums its own rows.
        if (candidates.size() > 1)
            std::stable_sort(candidates.begin(), candidates.end(),
                             [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
        const CToZwKind::LinkSums* taken = nullptr;
        for (const auto& [k, cover] : std::as_const(candidates)) {
            if (k == taken)
                continue;
            bool covered = true;
            for (const auto& [element, code] : *cover)
                covered = covered && value(element).startsWith(code);
            if (!covered)
                continue;
            taken = k;
            // The key's own groups: keys whose scan reads the same columns may group by fewer.
            addSum(*k, k->found, k->foundPlaces, cols.data(), r, 1, [](int g) { return 2 + g; }, sumOf(cols[0].at(r)));
        }
    }
}

// The business sums of every key, one statement per scan.
bool readCoveredSums(CQodbs* db, QList<CToZwKind::LinkSums>& keys)
{
    QHash<QString, QList<CToZwKind::LinkSums*>> byScan;
    QStringList scans;
    for (CToZwKind::LinkSums& k : keys) {
        if (k.covers.isEmpty())
            continue;
        if (!byScan.contains(k.scan))
            scans << k.scan;
        byScan[k.scan] << &k;
    }
    for (const QString& scan : std::as_const(scans)) {
        QList<CToZwKind::LinkSums*>& sharing = byScan[scan];
        const int columns = sharing.first()->scanColumns;
        std::vector<QStringList> cols(static_cast<size_t>(columns));
        if (db->QueryColumns(QStringLiteral("Select ") + scan, cols.data(), columns) < 0)
            return false;
        takeCoveredRows(cols, sharing);
    }
    return true;
}

} // namespace

// What the sums of every key of one unit and account share: the columns they are split by and
// the business rows' conditions and scan, which depend on the account and the unit alone.
struct CToZwKind::AccountShape {
    QList<int> groups;
    QStringList businessGroups;
    QStringList bookGroups;
    // The conditions after the links' codes, each beginning with " And ".
    QString conditions;
    QString scan;
    int scanColumns = 0;
    QList<int> scanElements;
};

namespace {

QString selectSums(const QString& amount, const QStringList& groupColumns, const QString& table)
{
    return QStringLiteral("sum(%1),rtrim(%2) From %3 Where ").arg(amount, groupColumns.join(QStringLiteral("),rtrim(")), table);
}

} // namespace

bool CToZwKind::shapeOf(CQodbs* db, const QString& startMonth, const CCwBill& ledger, const QString& unit,
                        const QString& code, AccountShape& shape) const
{
    CQoPrj finder;
    QList<CQords> found;
    if (finder.FindByUnitCode(db, QoAccountLedger, unit, code, 0, &found) <= 0)
        return false;
    const CQoPrj account(found.first());
    // The columns the sums are split by: the unit, and each auxiliary group of the account that
    // an element of the kind supplies from the business rows.
    shape.businessGroups = QStringList{QStringLiteral("HDO")};
    shape.bookGroups = QStringList{QStringLiteral("HDO")};
    shape.groups.clear();
    for (int i = 0; i < 4; ++i) {
        if (account.GetAuxiliaryModeAt(i) == 0)
            continue;
        for (const CToZwElement& e : elements) {
            if (e.IsAuxiliaryTable() && e.tableType == QoAccountSubjects + i && !e.businessColumn.isEmpty()) {
                shape.businessGroups << e.businessColumn;
                shape.bookGroups << QStringLiteral("K%1").arg(i);
                shape.groups << i;
                break;
            }
        }
    }
    QString conditions;
    if (!rowFilter.isEmpty())
        conditions += QStringLiteral(" And (%1)").arg(rowFilter);
    QString opening;
    if (!startMonth.isEmpty() && !periodColumn.isEmpty())
        opening = QStringLiteral("%1<%2").arg(periodColumn, QuoteText(startMonth.left(6)));
    if (!openingCondition.isEmpty())
        opening = opening.isEmpty() ? openingCondition : QStringLiteral("(%1) Or %2").arg(opening, openingCondition);
    if (!opening.isEmpty())
        conditions += QStringLiteral(" And (%1)").arg(opening);
    conditions += CQordsSql::GetUnitWhereLike(ledger, 0, 2, &unit);
    shape.conditions = conditions;
    // An element column that is a group's already is read once.
    QStringList scanGroups = shape.businessGroups;
    shape.scanElements.clear();
    for (int j = 0; j < kLinkElements; ++j) {
        if (!elements.at(j).recordClass || elements.at(j).businessColumn.isEmpty())
            continue;
        qsizetype place = scanGroups.indexOf(elements.at(j).businessColumn);
        if (place < 0) {
            place = scanGroups.size();
            scanGroups << elements.at(j).businessColumn;
        }
        shape.scanElements << 1 + int(place);
    }
    shape.scan = selectSums(amountExpression, scanGroups, businessTable) + QStringLiteral("1=1") + conditions
        + QStringLiteral(" Group By ") + scanGroups.join(u',');
    shape.scanColumns = 1 + int(scanGroups.size());
    return true;
}

bool CToZwKind::prepareLinkSums(CQodbs* db, const QString& startMonth, const QList<CQords>* kindLinks,
                                const CCwBill& ledger, QHash<QString, AccountShape>& shapes, LinkSums& sums) const
{
    const QString unit = link.GetUnit();
    const QString code = link.GetStr(CToZw::ColAccount);
    if (code.isEmpty())
        return false;
    QString accountKey;
    accountKey.reserve(unit.size() + 1 + code.size());
    accountKey += unit;
    accountKey += u'\n';
    accountKey += code;
    auto known = shapes.constFind(accountKey);
    if (known == shapes.cend()) {
        AccountShape shape;
        if (!shapeOf(db, startMonth, ledger, unit, code, shape))
            return false;
        known = shapes.insert(accountKey, shape);
    }
    const AccountShape& shape = *known;
    // The kind's keys are read after one check of the kind's names.
    if (!kindLinks && !CheckDeclaredNames(db))
        return false;

    // The business rows that some link of the kind ties to this account in the link's unit:
    // each such link's codes as escaped prefixes of the rows' codes.
    QList<CQords> read;
    QList<const CQords*> sameAccount;
    if (kindLinks) {
        // Every link of the unit is among the kind's links read: the same test in memory, the
        // link's own codes trimmed once.
        const QStringView unitCode = QStringView(unit).trimmed();
        const QStringView accountCode = QStringView(code).trimmed();
        QList<QPair<int, QStringView>> auxCodes;
        for (int i = 0; i < kQoAuxGroups; ++i) {
            const QString& aux = link.GetStr(CToZw::ColAux0 + i);
            if (!aux.isEmpty())
                auxCodes.append({i, QStringView(aux).trimmed()});
        }
        const auto same = [&](const CQords& other) {
            if (other.GetLong(CToZw::ColKind) != id || QStringView(other.GetUnit()).trimmed() != unitCode
                || QStringView(other.GetStr(CToZw::ColAccount)).trimmed() != accountCode)
                return false;
            for (const auto& [i, aux] : std::as_const(auxCodes)) {
                if (QStringView(other.GetStr(CToZw::ColAux0 + i)).trimmed() != aux)
                    return false;
            }
            return true;
        };
        for (const CQords& other : *kindLinks) {
            if (same(other))
                sameAccount << &other;
        }
    } else {
        QString linkWhere = QStringLiteral("Where LB=%1 And %2 And ZNO=%3")
                                .arg(id)
                                .arg(MakeEqualCondition(QStringLiteral("HDO"), unit, true), QuoteText(code));
        for (int i = 0; i < kQoAuxGroups; ++i) {
            const QString aux = link.GetStr(CToZw::ColAux0 + i);
            if (!aux.isEmpty())
                linkWhere += QStringLiteral(" And Z%1=%2").arg(i).arg(QuoteText(aux));
        }
        if (link.SelectWhere(db, linkWhere, QString(), read) < 0)
            return false;
        for (const CQords& other : std::as_const(read))
            sameAccount << &other;
    }
    // The element columns the links' codes are compared with, by their place among them.
    QList<int> elementOf(kLinkElements, -1);
    int elementColumns = 0;
    for (int j = 0; j < kLinkElements; ++j) {
        if (elements.at(j).recordClass && !elements.at(j).businessColumn.isEmpty())
            elementOf[j] = elementColumns++;
    }
    // The statements of the key read alone (business, book) are written only for a key read
    // alone: the kind's keys are read together, through the scan and the book's conditions.
    const bool alone = kindLinks == nullptr;
    QStringList covering;
    sums.covers.clear();
    for (const CQords* other : std::as_const(sameAccount)) {
        QStringList parts;
        QList<QPair<int, QString>> cover;
        for (int j = 0; j < kLinkElements; ++j) {
            if (elementOf.at(j) < 0)
                continue;
            const QString value = other->GetStr(CToZw::ColValue0 + j).trimmed();
            if (!value.isEmpty()) {
                if (alone)
                    parts << MakeLikeCondition(elements.at(j).businessColumn, value);
                cover.append({elementOf.at(j), value});
            }
        }
        if (alone)
            covering << (parts.isEmpty() ? QStringLiteral("1=1") : u'(' + parts.join(QStringLiteral(" And ")) + u')');
        sums.covers << cover;
    }
    sums.prototype = ledger;
    sums.groups = shape.groups;
    sums.business.clear();
    if (!covering.isEmpty()) {
        const QString covered = u'(' + covering.join(QStringLiteral(" Or ")) + u')';
        sums.business = selectSums(amountExpression, shape.businessGroups, businessTable) + covered + shape.conditions
            + QStringLiteral(" Group By ") + shape.businessGroups.join(u',');
    }
    sums.scanElements = shape.scanElements;
    sums.scan = shape.scan;
    sums.scanColumns = shape.scanColumns;

    // The opening rows the book holds for the account now, in the link's unit.
    sums.unit = unit;
    sums.rowsWithoutUnit = !ledger.IsUnitStrict(0);
    sums.book.clear();
    if (alone)
        sums.book = selectSums(QStringLiteral("MY"), shape.bookGroups, CCwBill::GetBookTableName(false, 1, 0))
            + BuildLedgerWhere(heldRows(accountKeyRows(ledger, unit), startMonth)).Inline() + QStringLiteral(" Group By ")
            + shape.bookGroups.join(u',');
    return true;
}

int CToZwKind::SumLinkedAmounts(CQodbs* db, const QString& startMonth, QList<CCwBill>& rows) const
{
    QHash<QString, AccountShape> shapes;
    LinkSums sums;
    if (!prepareLinkSums(db, startMonth, nullptr, link.MakeLedgerRow(), shapes, sums))
        return -1;
    if (!sums.business.isEmpty() && readSums(db, sums.business, sums.prototype, sums.groups, sums.found) < 0)
        return -1;
    if (readSums(db, sums.book, sums.prototype, sums.groups, sums.held) < 0)
        return -1;
    appendSums(sums, rows);
    return int(rows.size());
}

namespace {

// The links of the condition in the table's order, as records of what the sums of a kind read
// of them: the unit, the kind, the codes of the elements the kind compares with its business
// rows (the other elements' codes stay empty), the account and its auxiliary codes. Each
// text is taken from the engine's row as a record's text holds it, without the values and
// records a select of whole records makes of every field first. The number of links, -1.
int readKindLinks(CQodbs* db, const CToZwKind& kind, const QString& where, QList<CQords>& out)
{
    const CToZw blank;
    QList<int> positions{CToZw::ColUnit, CToZw::ColKind};
    for (int j = 0; j < kLinkElements; ++j) {
        if (kind.elements.at(j).recordClass && !kind.elements.at(j).businessColumn.isEmpty())
            positions << CToZw::ColValue0 + j;
    }
    for (int c = CToZw::ColAccount; c < CToZw::ColAux0 + kQoAuxGroups; ++c)
        positions << c;
    const CQoDbColArray columns = blank.GetColumns();
    QStringList fields;
    for (const int position : std::as_const(positions))
        fields << columns.at(position).field;
    const QString sql = QStringLiteral("Select %1 From %2 Where %3 %4")
                            .arg(fields.join(u','), blank.GetTableName(0), where, blank.GetOrderBy(0).trimmed());
    return db->ForEachRow(sql, [&](const CQoRowView& row) {
        CQords& link = out.emplace_back(blank);
        for (int n = 0; n < int(positions.size()); ++n) {
            const int position = positions.at(n);
            if (position == CToZw::ColKind) {
                link.GetLong(position) = qint32(row.Number(n));
                continue;
            }
            // Most of a link's auxiliary codes are empty: the empty text is taken as it is.
            const QByteArrayView text = row.Text(n);
            link.GetStr(position) = text.isEmpty() ? QStringLiteral("") : RecordTextFromUtf8(text.data(), text.size());
        }
    });
}

} // namespace

int CToZwKind::SumKindAmounts(CQodbs* db, const QString& startMonth, const QString& unit, QList<CCwBill>& rows) const
{
    const CToZw reader;
    QString where = CombineConditions(0, CQordsSql::GetUnitWhereLike(reader, 0, 0, &unit).trimmed(),
                                      QStringLiteral("LB=%1").arg(id), 2);
    QList<CQords> links;
    if (readKindLinks(db, *this, where, links) < 0)
        return -1;
    // The statements of every account key first, then their sums read together: the number of
    // statements does not grow with the links.
    // A key's statements look only among the links of its unit and account key: the links split
    // once by the unit, the account and the auxiliary codes a key names (the codes it leaves
    // empty take any), rather than every key going through every link of the kind.
    // The key's codes trimmed, written into one string.
    const auto sameKey = [](const CQords& l, int named) {
        const QString linkUnit = l.GetUnit();
        std::array<QStringView, 2 + kQoAuxGroups> parts{QStringView(linkUnit).trimmed(),
                                                        QStringView(l.GetStr(CToZw::ColAccount)).trimmed()};
        qsizetype length = parts[0].size() + 1 + parts[1].size();
        for (int i = 0; i < kQoAuxGroups; ++i) {
            if (named & (1 << i)) {
                parts[size_t(2 + i)] = QStringView(l.GetStr(CToZw::ColAux0 + i)).trimmed();
                length += 1 + parts[size_t(2 + i)].size();
            }
        }
        QString key;
        key.reserve(length);
        key += parts[0];
        key += u'\n';
        key += parts[1];
        for (int i = 0; i < kQoAuxGroups; ++i) {
            if (named & (1 << i)) {
                key += u'\n';
                key += parts[size_t(2 + i)];
            }
        }
        return key;
    };
    QHash<int, QHash<QString, QList<CQords>>> linksOf;
    if (!links.isEmpty() && !CheckDeclaredNames(db))
        return -1;
    QSet<QString> seen;
    QHash<QString, AccountShape> shapes;
    QList<LinkSums> keys;
    CToZwKind work(*this);
    for (const CQords& record : std::as_const(links)) {
        // Links of one unit and one account key sum the same rows: the first stands for all.
        // The link is taken into the kind that prepares its sums, without a record of its own.
        work.link.Copy(record);
        const CToZw& candidate = work.link;
        const CCwBill ledger = candidate.MakeLedgerRow();
        QString key = candidate.GetUnit();
        key += u'\n';
        key += ledger.AccountKey();
        const qsizetype before = seen.size();
        seen.insert(key);
        if (seen.size() == before)
            continue;
        int named = 0;
        for (int i = 0; i < kQoAuxGroups; ++i) {
            if (!candidate.GetStr(CToZw::ColAux0 + i).isEmpty())
                named |= 1 << i;
        }
        if (!linksOf.contains(named)) {
            QHash<QString, QList<CQords>>& split = linksOf[named];
            for (const CQords& l : std::as_const(links))
                split[sameKey(l, named)] << l;
        }
        const QList<CQords>& sameAccount = linksOf[named][sameKey(candidate, named)];
        // Made with its ledger row, which it takes as its prototype, rather than a blank one.
        keys.emplaceBack(ledger);
        if (!work.prepareLinkSums(db, startMonth, &sameAccount, ledger, shapes, keys.last()))
            return -1;
    }
    if (!readCoveredSums(db, keys) || !readHeldSums(db, startMonth, keys))
        return -1;
    for (LinkSums& sums : keys)
        appendSums(sums, rows);
    return int(rows.size());
}

namespace {

// The rows as the book's opening balances on the debit side, in the caller's transaction; the
// rows are taken from the list.
bool saveDebitOpenings(CQodbs* db, QList<CCwBill>& rows)
{
    for (CCwBill& row : rows)
        row.GetLong(CCwBill::ColDirection) = 1;
    return saveOpeningRowsTogether(db, rows);
}

} // namespace

int CToZwKind::writeOpeningRows(CQodbs* db, QList<CCwBill>& rows) const
{
    // All the rows or none, also for a caller without a transaction of its own.
    CQoTransaction trans(db);
    if (!trans || !saveDebitOpenings(db, rows))
        return 0;
    return trans.Commit() ? 1 : 0;
}

int CToZwKind::GenerateLinkOpeningBalances(CQodbs* db) const
{
    if (link.GetStr(CToZw::ColAccount).isEmpty() || !GeneratesOpenings())
        return 1;
    QList<CCwBill> rows;
    if (SumLinkedAmounts(db, startMonthText(), rows) < 0)
        return 0;
    return writeOpeningRows(db, rows);
}

int CToZwKind::GenerateOpeningBalances(CQodbs* db, const QString& unit) const
{
    if (!GeneratesOpenings())
        return 1;
    // The sums are read in the transaction that writes the rows they make: all the rows or
    // none without a level of their own.
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    QList<CCwBill> rows;
    if (SumKindAmounts(db, startMonthText(), unit, rows) < 0 || !saveDebitOpenings(db, rows))
        return 0;
    return trans.Commit() ? 1 : 0;
}
