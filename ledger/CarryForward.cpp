#include "ledger/CCwBill.h"

#include "accounts/CQoPrj.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SchemaTypes.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SqlDialect.h"
#include "foundation/util/DebitCredit.h"
#include "foundation/util/NumberText.h"
#include "ledger/LedgerQueries.h"
#include "ledger/LedgerSelection.h"
#include "ledger/PeriodChecks.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace {

const QString kAdministrator = QStringLiteral("101");

// The rows before the new year, openings and movements alike.
LedgerSelection rowsBefore(int book, int newYear)
{
    LedgerSelection s;
    s.book = book;
    s.before = QString::number(newYear);
    return s;
}

// The code exactly, an empty one only rows without one.
void exactly(LedgerSelection& s, int key, const QString& code)
{
    if (code.isEmpty())
        s.keysEmpty << key;
    else
        s.include[key] = code;
}

// The ordinary rows before the new year, in the cashier book the rows of its own side.
LedgerSelection ordinaryRows(int book, int newYear)
{
    LedgerSelection s = rowsBefore(book, newYear);
    s.voucherClass = 0;
    s.reconcile = LedgerSelection::OwnRows;
    return s;
}

// The rows of exactly the unit and one of the accounts (an empty code: the rows without one).
LedgerSelection unitAccountsRows(int book, const QString& unit, const QStringList& codes)
{
    LedgerSelection s;
    s.book = book;
    // Exact codes for the unit's key list too, so that unit 01 is not unit 011.
    s.auxExact = true;
    exactly(s, LedgerSelection::KeyUnit, unit);
    s.accountExact = true;
    if (codes.size() == 1)
        exactly(s, LedgerSelection::KeyAccount, codes.first());
    else
        s.include[LedgerSelection::KeyAccount] = codes.join(u';');
    return s;
}

// Exactly the group's own rows: the account's rows with each of its fifteen auxiliary codes.
LedgerSelection groupRows(const CQords& group, int book)
{
    LedgerSelection s;
    s.book = book;
    s.auxExact = true;
    s.accountExact = true;
    exactly(s, LedgerSelection::KeyUnit, group.GetStr(CCwBill::ColUnit));
    exactly(s, LedgerSelection::KeyAccount, group.GetStr(CCwBill::ColAccount));
    for (int i = 0; i < 15; ++i)
        exactly(s, i, group.GetStr(CCwBill::ColAux0 + i));
    return s;
}

QString rightTrimmed(QString text)
{
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// A unit's account, the key its groups and rows are sorted out by. A row's codes without
// trailing blanks are shared with the row, not copied.
struct AccountOfUnit {
    QString unit;
    QString account;
    bool operator==(const AccountOfUnit&) const = default;
};

size_t qHash(const AccountOfUnit& key, size_t seed = 0)
{
    return qHashMulti(seed, key.unit, key.account);
}

// The chart's row of each account (unit and code of its first group) as the look-up by unit
// and code finds it: of the unit or, where the chart's units are not strict, of no unit, the
// first in the chart's order. False with the error set when one is missing or the read fails.
bool readAccounts(CQodbs* db, int book, const QList<CQords>& groups, const QList<QList<qsizetype>>& accounts,
                  QList<CQoPrj>& out)
{
    out.clear();
    if (accounts.isEmpty())
        return true;
    CQoPrj reader;
    QStringList codes;
    for (const QList<qsizetype>& ofAccount : accounts)
        codes << groups.at(ofAccount.first()).GetStr(CCwBill::ColAccount);
    codes.removeDuplicates();
    QList<CQords> rows;
    const QString where = QStringLiteral("Where %1 In (%2) %3")
                              .arg(reader.GetFieldNameByKind(QoKindCode), JoinQuoted(codes), reader.GetOrderBy(0));
    if (CQordsSql::Select(reader, db, book, where, &rows) < 0)
        return false;
    const bool units = reader.HasUnitColumn();
    const bool strict = reader.IsUnitStrict(book);
    QHash<QString, QList<qsizetype>> ofCode;
    for (qsizetype r = 0; r < rows.size(); ++r)
        ofCode[rightTrimmed(rows.at(r).GetStr(CQoPrj::ColCode))] << r;
    for (const QList<qsizetype>& ofAccount : accounts) {
        const QString unit = groups.at(ofAccount.first()).GetStr(CCwBill::ColUnit);
        const QString code = groups.at(ofAccount.first()).GetStr(CCwBill::ColAccount);
        qsizetype found = -1;
        for (qsizetype r : ofCode.value(code)) {
            const QString own = units ? rightTrimmed(rows.at(r).GetStr(CQoPrj::ColUnit)) : unit;
            if (own == unit || (!strict && !unit.isEmpty() && own.isEmpty())) {
                found = r;
                break;
            }
        }
        if (found < 0) {
            db->SetErrorText(code + QStringLiteral("不存在"));
            return false;
        }
        out << CQoPrj(rows.at(found));
    }
    return true;
}

// The book's table as the carry forward's reads name it, each of which takes nearly every row
// before the new year: SQLite is told to read the table through, where through an index it
// fetched the rows one by one.
QString readThroughTable(CQodbs* db, int book)
{
    const QString table = CCwBill::GetBookTableName(false, book, 0);
    return db->GetEngine() == QoSqlEngine::Sqlite ? table + QStringLiteral(" Not Indexed") : table;
}

} // namespace

namespace {

// The opening row of the year that a balance group enters it with: the template (dated, made
// by the administrator) with the group's codes and sums, the amount to the cent.
CQords balanceRow(CCwBill& row, const QString& unit, const QString& account, const QString* aux,
                  const QString& related, double my, double nu, double wb)
{
    using C = CCwBill;
    row.GetStr(C::ColUnit) = unit;
    row.GetStr(C::ColAccount) = account;
    for (int i = 0; i < 15; ++i)
        row.GetStr(C::ColAux0 + i) = aux[i];
    row.GetStr(C::ColRelatedUnit) = related;
    row.GetDouble(C::ColAmount) = RoundDecimal(2, my);
    row.GetDouble(C::ColQuantity) = nu;
    row.GetDouble(C::ColForeign) = wb;
    return CQords(row);
}

// The template of the groups' opening rows of the new year.
CCwBill balanceTemplate(int newYear, const QString& date)
{
    CCwBill row;
    row.GetStr(CCwBill::ColMonth) = QString::number(newYear) + QStringLiteral("01");
    row.GetStr(CCwBill::ColDate) = date;
    row.GetLong(CCwBill::ColDirection) = 1;
    row.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
    row.GetStr(CCwBill::ColSummary) = QStringLiteral("    上年结转");
    row.GetStr(CCwBill::ColBalance) = QStringLiteral("0");
    SetRecordOperators(kAdministrator, row);
    return row;
}

// The balance groups as QueryCarryForwardBalances makes them; with notDealtOut only of the rows
// other than the ordinary ones (voucher class 0), whose sums the carry forward makes itself
// of the rows it deals out.
int queryBalances(CQodbs* db, int book, int newYear, const QString& date, bool keepRelated, bool skipZero,
                  const CQoBookFilter& related, QList<CQords>& out, bool notDealtOut)
{
    // Every old row counts: the carry forward runs only once no voucher before the year waits
    // for review, and rows outside vouchers (opening balances) count whoever wrote them.
    LedgerSelection rows = rowsBefore(book, newYear);
    rows.reconcile = LedgerSelection::OwnRows;
    rows.related = related;
    if (notDealtOut) {
        LedgerSelection ordinary;
        ordinary.book = book;
        ordinary.voucherClass = 0;
        rows.noneOf.push_back(ordinary);
    }
    const QString where = QStringLiteral("Where ") + BuildLedgerWhere(rows).Inline();
    // In the order of the groups, so that the line numbers of the pairs do not depend on the engine.
    const QString groups = QStringLiteral("HDO,") + ListAccountColumns(false, QStringLiteral("K"))
        + (keepRelated ? QStringLiteral(",HB") : QString());
    const QString sql = QStringLiteral("Select Sum(f*My),Sum(f*nu),Sum(f*wb),Rtrim(HDO),%1%2 From %3 %4 Group By %5 Order By %5")
                            .arg(BuildAccountColumnList(false, QStringLiteral("K"), true),
                                 keepRelated ? QStringLiteral(",Rtrim(HB)") : QStringLiteral(",''"),
                                 readThroughTable(db, book), where, groups);
    QStringList c[21];
    const int n = db->QueryColumns(sql, c, 21);
    if (n < 0)
        return -1;
    CCwBill opening = balanceTemplate(newYear, date);
    out.clear();
    QString aux[15];
    for (int r = 0; r < n; ++r) {
        const double my = c[0].at(r).toDouble();
        const double nu = c[1].at(r).toDouble();
        const double wb = c[2].at(r).toDouble();
        if (skipZero && std::fabs(my) < 1e-7 && std::fabs(nu) < 1e-7 && std::fabs(wb) < 1e-7)
            continue;
        for (int i = 0; i < 15; ++i)
            aux[i] = c[5 + i].at(r).trimmed();
        out << balanceRow(opening, c[3].at(r).trimmed(), c[4].at(r).trimmed(), aux, c[20].at(r).trimmed(), my, nu, wb);
    }
    return int(out.size());
}

} // namespace

int CCwBill::QueryCarryForwardBalances(CQodbs* db, int book, int newYear, const QString& date, bool keepRelated,
                                       bool skipZero, const CQoBookFilter& related, QList<CQords>& out)
{
    const int n = queryBalances(db, book, newYear, date, keepRelated, skipZero, related, out, false);
    // The row ends as the last group's opening row (the bare opening row without a group).
    *this = out.isEmpty() ? balanceTemplate(newYear, date) : CCwBill(out.last());
    return n;
}

namespace {

// A group's rows up to the old year, oldest first, reduced to the ones that make up its
// balance: the rows of the balance's side, the newest of them as far back as they reach it,
// the oldest of those cut so that they sum to it. Nothing when the balance is zero.
void reduceToOpenItems(QList<CQords>& rows)
{
    const int columns[3] = {CCwBill::ColAmount, CCwBill::ColQuantity, CCwBill::ColForeign};
    double total[3] = {0, 0, 0};
    for (const CQords& row : rows)
        for (int k = 0; k < 3; ++k)
            total[k] += row.GetLong(CCwBill::ColDirection) * row.GetDouble(columns[k]);
    int measure = -1;
    for (int k = 0; k < 3 && measure < 0; ++k)
        if (Sign(total[k]) != 0)
            measure = k;
    if (measure < 0) {
        rows.clear();
        return;
    }
    const int sign = Sign(total[measure]);
    rows.removeIf([&](const CQords& row) {
        return Sign(row.GetLong(CCwBill::ColDirection) * row.GetDouble(columns[measure])) != sign;
    });
    double running[3] = {0, 0, 0};
    for (int j = int(rows.size()) - 1; j >= 0; --j) {
        CQords& row = rows[j];
        const int f = row.GetLong(CCwBill::ColDirection);
        for (int k = 0; k < 3; ++k)
            running[k] += f * row.GetDouble(columns[k]);
        if (std::fabs(total[measure]) - std::fabs(running[measure]) <= 1e-7) {
            for (int k = 0; k < 3; ++k)
                row.GetDouble(columns[k]) -= f * (running[k] - total[k]);
            rows.erase(rows.begin(), rows.begin() + j);
            break;
        }
    }
}

// The unit, account and auxiliary codes of a row, which make its balance group, written into
// key. Written into one text sized first: a list of the codes joined cost more than the rest
// of the dealing. A key not shared with another text keeps its room for the next one.
void writeGroupKey(const CQords& row, QString& key)
{
    QStringView parts[17];
    parts[0] = QStringView(row.GetStr(CCwBill::ColUnit)).trimmed();
    parts[1] = QStringView(row.GetStr(CCwBill::ColAccount)).trimmed();
    for (int i = 0; i < 15; ++i)
        parts[2 + i] = QStringView(row.GetStr(CCwBill::ColAux0 + i)).trimmed();
    qsizetype size = 16;
    for (const QStringView part : parts)
        size += part.size();
    // Copied straight into place: appending the parts one by one checked the room each time.
    key.resize(size);
    QChar* out = key.data();
    for (int i = 0; i < 17; ++i) {
        if (i > 0)
            *out++ = QChar(0x1f);
        std::copy(parts[i].begin(), parts[i].end(), out);
        out += parts[i].size();
    }
}

QString groupKey(const CQords& row)
{
    QString key;
    writeGroupKey(row, key);
    return key;
}

} // namespace

namespace {

// The order of two stored texts as the engines sort them: by code point, as comparing their
// UTF-8 bytes does (a data file's server database compares in the C collation). UTF-16 units
// compare the same but for the surrogates, which stand for code points above U+FFFF.
int compareStored(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        const auto order = [](char16_t u) { return u >= 0xE000 ? u - 0x800 : u >= 0xD800 ? u + 0x2000 : int(u); };
        return order(x) < order(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// A row's columns that order the rows of a group as they are dealt out, found once: the sort
// compared each of them many times, and asking the row checked its position and kind on
// every comparison. The texts stay the row's own, seen through their characters: through
// the row's value the sort met two places in memory for each text it compared.
struct RowOrder {
    QStringView unit;
    QStringView account;
    QStringView balance;
    QStringView date;
    QStringView number;
    QStringView month;
    QStringView related;
    qint32 line;
    qint32 direction;
    double amount;
    double quantity;
    double foreign;
    qsizetype at; // the row's place in the rows sorted

    RowOrder(const CQords& row, qsizetype place)
    {
        using C = CCwBill;
        unit = row.GetStr(C::ColUnit);
        account = row.GetStr(C::ColAccount);
        balance = row.GetStr(C::ColBalance);
        date = row.GetStr(C::ColDate);
        number = row.GetStr(C::ColNumber);
        month = row.GetStr(C::ColMonth);
        related = row.GetStr(C::ColRelatedUnit);
        line = row.GetLong(C::ColLine);
        direction = row.GetLong(C::ColDirection);
        amount = row.GetDouble(C::ColAmount);
        quantity = row.GetDouble(C::ColQuantity);
        foreign = row.GetDouble(C::ColForeign);
        at = place;
    }
};

// Whether row a comes before row b in the order the rows of a group are dealt out in: by unit,
// account, opening before movement, date, voucher (in the ledger book) and line. Rows alike in
// all of these follow the order of the book's account index (month, related unit, side and
// amounts), so that the order an engine reads them in does not decide which one is cut.
bool rowBefore(const RowOrder& a, const RowOrder& b, int book)
{
    for (QStringView RowOrder::*c : {&RowOrder::unit, &RowOrder::account, &RowOrder::balance, &RowOrder::date,
                                     &RowOrder::number}) {
        if (c == &RowOrder::number && book != 1)
            continue;
        const int order = compareStored(a.*c, b.*c);
        if (order != 0)
            return order < 0;
    }
    if (a.line != b.line)
        return a.line < b.line;
    for (QStringView RowOrder::*c : {&RowOrder::month, &RowOrder::related}) {
        const int order = compareStored(a.*c, b.*c);
        if (order != 0)
            return order < 0;
    }
    if (a.direction != b.direction)
        return a.direction < b.direction;
    for (double RowOrder::*c : {&RowOrder::amount, &RowOrder::quantity, &RowOrder::foreign})
        if (a.*c != b.*c)
            return a.*c < b.*c;
    return false;
}

// The rows put in the order they are dealt out in; rows alike in every column of it keep
// their order.
void putInOrder(QList<CQords>& rows, int book)
{
    if (rows.size() < 2)
        return;
    std::vector<RowOrder> order;
    order.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        order.emplace_back(std::as_const(rows).at(i), i);
    std::stable_sort(order.begin(), order.end(),
                     [book](const RowOrder& a, const RowOrder& b) { return rowBefore(a, b, book); });
    QList<CQords> sorted;
    sorted.reserve(rows.size());
    for (const RowOrder& row : order)
        sorted << std::move(rows[row.at]);
    rows = std::move(sorted);
}

// Whether a row read from the old data file is one the carry forward would have deleted
// before dealing the rows out: a related unit's own opening row of the ledger book.
bool isRelatedOpening(const CQords& row)
{
    return !QStringView(row.GetStr(CCwBill::ColRelatedUnit)).trimmed().isEmpty()
        && QStringView(row.GetStr(CCwBill::ColBalance)).trimmed() == u"0";
}

// The rows freed in the order their values lie in memory, mostly the order they were read
// in: in the order they were dealt out, group by group, the freeing met them scattered
// through memory, each a wait for memory of its own (a 200,000-line book's rows 171-198 ms
// -> 125-140 ms).
void freeInPlaceOrder(QList<CQords>& rows)
{
    std::vector<std::pair<quintptr, qsizetype>> places;
    places.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        places.emplace_back(quintptr(std::as_const(rows).at(i).GetValues().constData()), i);
    std::sort(places.begin(), places.end());
    for (const auto& place : places)
        rows[place.second] = CQords();
    rows = QList<CQords>();
}

// The indexes of a book's table that a new year's file has, dropped while the carried rows go
// in and built once they are all there: keeping every index in step row by row cost more than
// writing the rows. They are built as the table's definition declares them, as the file got
// them when its tables were made; one the file lacks is left out.
bool dropBookIndexes(CQodbs* db, int book, QList<CQoDbIndex>& dropped)
{
    dropped.clear();
    const CQoTableDef def = CCwBill().BuildTableDef(book);
    for (const CQoDbIndex& index : def.indexes) {
        QStringList names;
        if (index.columns.isEmpty() || db->GetColumnIndexNames(def.name, index.columns.first(), names) < 0)
            return false;
        if (!names.contains(index.name, Qt::CaseInsensitive))
            continue;
        if (!IsSqlIdentifier(index.name) || !db->Execute(QStringLiteral("Drop Index ") + index.name))
            return false;
        dropped << index;
    }
    return true;
}

// A server's settings for the building of a book's indexes, set within the carry's transaction
// and back to the server's own once they are built.
// - The sorts of each index run within the memory its maintenance may take (64 MB unless set
//   otherwise): they are given more (a 200,000-line book's four indexes: about 1.9 s down to
//   1.5 s).
// - The table is read for each index by the server process and as many helpers as the
//   table's size earns (one from 8 MB, one more each time it is three times as large) and
//   the maintenance allows (two unless set otherwise): the same book's table of some 27 MB
//   earned two. From 1 MB on and up to four, it earns four (the four indexes 0.96-1.06 s
//   down to 0.88-0.94 s over three runs each on a copy of the book).
const char* const kServerIndexSettings[][2] = {
    {"maintenance_work_mem", "'256MB'"},
    {"max_parallel_maintenance_workers", "4"},
    {"min_parallel_table_scan_size", "'1MB'"},
};

// SQLite sorts a book's indexes in this program, one thread unless the connection allows it
// helpers: the new file's sorts may take four (the same book's indexes about 0.9-1.0 s down
// to 0.6-0.8 s), the connection's own number back after them.
bool buildBookIndexes(CQodbs* db, int book, const QList<CQoDbIndex>& dropped)
{
    if (dropped.isEmpty())
        return true;
    const QString table = CCwBill::GetBookTableName(false, book, 0);
    const bool server = db->GetEngine() == QoSqlEngine::Postgres;
    const bool file = db->GetEngine() == QoSqlEngine::Sqlite;
    QStringList threads;
    if (server)
        for (const auto& setting : kServerIndexSettings)
            if (!db->Execute(QStringLiteral("Set Local %1=%2").arg(QLatin1String(setting[0]), QLatin1String(setting[1]))))
                return false;
    if (file
        && (db->QueryColumns(QStringLiteral("PRAGMA threads"), &threads, 1) != 1
            || !db->Execute(QStringLiteral("PRAGMA threads=4"))))
        return false;
    for (const CQoDbIndex& index : dropped)
        if (!db->CreateIndex(table, index))
            return false;
    if (file)
        return db->Execute(QStringLiteral("PRAGMA threads=%1").arg(threads.first().toInt()));
    if (server)
        for (const auto& setting : kServerIndexSettings)
            if (!db->Execute(QStringLiteral("Set Local %1 To Default").arg(QLatin1String(setting[0]))))
                return false;
    return true;
}

// The columns of a row that the related units' filter reads, the key of its answer for the
// rows alike in them. The texts are shared with the row, not copied.
struct FilterAsk {
    QString related;
    QString balance;
    QString internal;
    qint32 direction = 0;
    bool operator==(const FilterAsk&) const = default;
};

size_t qHash(const FilterAsk& ask, size_t seed = 0)
{
    return qHashMulti(seed, ask.related, ask.balance, ask.internal, ask.direction);
}

// The order of two balance groups as the engine sorts them: by unit, account and the
// auxiliary codes.
bool groupBefore(const CQords& a, const CQords& b)
{
    using C = CCwBill;
    for (int c = C::ColUnit; c <= C::ColAux0 + 14; ++c) {
        if (c > C::ColUnit && c < C::ColAccount)
            continue;
        const int order = compareStored(a.GetStr(c), b.GetStr(c));
        if (order != 0)
            return order < 0;
    }
    return false;
}

// The balance groups of the rows before the new year that the filter keeps, as
// QueryCarryForwardBalances makes them, in its order. On SQLite the ordinary rows, read for
// the dealing, are summed here and the engine sums only the others: grouping every row by its
// seventeen codes made it sort them all, which cost more than reading them. keys receives each
// ordinary row's group key (groupKey), which the dealing groups the rows by.
bool balanceGroups(CQodbs* source, int book, int newYear, const QString& date, const CQoBookFilter& filter,
                   const QList<CQords>& ordinary, QList<QString>& keys, QList<CQords>& groups)
{
    using C = CCwBill;
    // A server groups every row by hashing, at little cost; only SQLite sorts them.
    const bool summedHere = source->GetEngine() == QoSqlEngine::Sqlite;
    if (queryBalances(source, book, newYear, date, false, false, filter, groups, summedHere) < 0)
        return false;
    // The rows of a group share one text of its key: a key made for each row was as many
    // texts to make and free as there are rows.
    keys.clear();
    keys.reserve(ordinary.size());
    QSet<QString> made;
    QString key;
    for (const CQords& row : ordinary) {
        writeGroupKey(row, key);
        auto found = made.constFind(key);
        if (found == made.cend())
            found = made.insert(key);
        keys << *found;
    }
    if (!summedHere)
        return true;
    struct Sums {
        double my = 0, nu = 0, wb = 0;
        qsizetype group = -1; // the engine's group of the codes, or none
        qsizetype row = -1;   // the first ordinary row of the codes
    };
    QHash<QString, Sums> sums;
    for (qsizetype g = 0; g < groups.size(); ++g)
        sums[groupKey(groups.at(g))].group = g;
    LedgerSelection counted;
    counted.book = book;
    counted.related = filter;
    // The filter reads the related unit, the kind of row, the side and the class alone: it is
    // asked once for each of the few combinations of them, on a row that holds just those.
    QHash<FilterAsk, bool> answers;
    CCwBill probe;
    for (qsizetype r = 0; r < ordinary.size(); ++r) {
        const CQords& row = ordinary.at(r);
        const FilterAsk asked{row.GetStr(C::ColRelatedUnit), row.GetStr(C::ColBalance), row.GetStr(C::ColInternal),
                              row.GetLong(C::ColDirection)};
        auto answer = answers.constFind(asked);
        if (answer == answers.cend()) {
            for (int c : {C::ColRelatedUnit, C::ColBalance, C::ColInternal})
                probe.GetStr(c) = row.GetStr(c);
            probe.GetLong(C::ColDirection) = row.GetLong(C::ColDirection);
            answer = answers.insert(asked, Matches(counted, probe));
        }
        if (!*answer)
            continue;
        Sums& of = sums[keys.at(r)];
        if (of.row < 0)
            of.row = r;
        const double f = row.GetLong(C::ColDirection);
        of.my += f * row.GetDouble(C::ColAmount);
        of.nu += f * row.GetDouble(C::ColQuantity);
        of.wb += f * row.GetDouble(C::ColForeign);
    }
    CCwBill opening = balanceTemplate(newYear, date);
    QString aux[15];
    for (const Sums& of : std::as_const(sums)) {
        if (of.row < 0)
            continue;
        if (of.group >= 0) {
            CQords& group = groups[of.group];
            group.GetDouble(C::ColAmount) = RoundDecimal(2, group.GetDouble(C::ColAmount) + of.my);
            group.GetDouble(C::ColQuantity) += of.nu;
            group.GetDouble(C::ColForeign) += of.wb;
            continue;
        }
        const CQords& row = ordinary.at(of.row);
        for (int i = 0; i < 15; ++i)
            aux[i] = row.GetStr(C::ColAux0 + i).trimmed();
        groups << balanceRow(opening, row.GetStr(C::ColUnit).trimmed(), row.GetStr(C::ColAccount).trimmed(), aux,
                             QString(), of.my, of.nu, of.wb);
    }
    std::stable_sort(groups.begin(), groups.end(), groupBefore);
    return true;
}

// The carry forward of the rows before the new year. Within one data file (source == db) it
// works on the book in place. Into a new year's data file (db) its rows are read from the old
// one (source), and only what the carry leaves is written: the rows it never deals out
// account by account are copied first, the dealt-out rows that stay and the open items go in
// with the items; the statements on db then find just the rows the split brought (those
// without a month) besides them.
bool carryForward(CQodbs* source, CQodbs* db, int book, int newYear)
{
    using C = CCwBill;
    const bool intoNewFile = source != db;
    // A failed read of the old file leaves its reason where the caller looks.
    const auto readFailed = [&]() {
        if (intoNewFile)
            db->SetErrorText(source->GetLastError());
        return false;
    };
    CQoTransaction trans(db);
    if (!trans)
        return false;
    const QString table = C::GetBookTableName(false, book, 0);
    const auto where = [&](const LedgerSelection& rows) { return QStringLiteral("Where ") + BuildLedgerWhere(rows).Inline(); };
    // Unreviewed vouchers are the operator's to review; nothing is changed while one is left.
    if (book == 1) {
        QString message;
        if (!ReportUnauditedVouchers(source, book, QString(), QStringLiteral("%1").arg(newYear - 1) + QStringLiteral("12"),
                                     QString(), nullptr, &message)) {
            db->SetErrorText(message.isEmpty() ? source->GetLastError() : message);
            return false;
        }
    }
    QList<CQoDbIndex> droppedIndexes;
    if (intoNewFile && !dropBookIndexes(db, book, droppedIndexes))
        return false;
    if (intoNewFile) {
        // Every old row but those dealt out account by account below: the rows other than
        // ordinary ones and, in the cashier book, those of the other side and the related
        // units' opening rows, which the balances leave out; the clearing below removes those
        // that share the codes of a group (in the ledger book it deletes them all). The
        // condition looks at every old row, whichever few it keeps.
        LedgerSelection kept = rowsBefore(book, newYear);
        kept.keptByCarry = true;
        if (db->CopyTable(source, table, BuildLedgerWhere(kept).Inline(), CQodbs::CopyRead::Through) < 0)
            return false;
    }
    const QString date = CVrlMonth(db, ModuleOfBook(book), QString::number(newYear)).GetMonthDate(newYear, 1, false);

    if (book == 1) {
        // The related units' running amounts enter the year as a debit and a credit opening row.
        QList<CQords> pairs;
        // Their movements and their debit openings.
        const CQoBookFilter related{.relatedSelection = 1, .relatedUnit = QString(), .openingForm = 1, .openingSides = 0};
        if (C().QueryCarryForwardBalances(source, book, newYear, date, true, true, related, pairs) < 0)
            return readFailed();
        if (!InsertLedgerRows(db, book, pairs, 0))
            return false;
        for (CQords& row : pairs)
            row.GetLong(C::ColDirection) = -1;
        if (!InsertLedgerRows(db, book, pairs, 0))
            return false;
        LedgerSelection ofRelated = rowsBefore(book, newYear);
        ofRelated.related = CQoBookFilter{.relatedSelection = 1, .relatedUnit = QString(), .openingForm = 0, .openingSides = 1};
        LedgerSelection relatedOpenings = ofRelated;
        relatedOpenings.rows = LedgerSelection::Openings;
        if (!db->Execute(QStringLiteral("Delete From %1 %2").arg(table, where(relatedOpenings))))
            return false;
        CCwBill cleared;
        if (CQordsSql::UpdateColumns(cleared, db, book, where(ofRelated), {C::ColRelatedUnit}) != 1)
            return false;
    }
    CCwBill unflagged;
    unflagged.GetStr(C::ColFlag) = QStringLiteral("0");
    LedgerSelection flagged = rowsBefore(book, newYear);
    flagged.otherFlag = 0;
    if (CQordsSql::UpdateColumns(unflagged, db, book, where(flagged), {C::ColFlag}) != 1)
        return false;

    // The ordinary rows, which are dealt out, read in no order: an order asked of the engine
    // sorted every row with all its columns.
    QList<CQords> read;
    {
        CCwBill reader;
        QStringList columns;
        GetSelectColumnList(reader.GetColumns(), columns, false);
        if (source->Query(QStringLiteral("Select %1 From %2 %3")
                              .arg(columns.join(u','), readThroughTable(source, book), where(ordinaryRows(book, newYear))),
                          read, &reader)
            < 0)
            return readFailed();
    }
    QList<CQords> groups;
    QList<QString> keyOfRow;
    // The movements and the openings without a related unit.
    const CQoBookFilter ownOpenings{.relatedSelection = 0, .relatedUnit = QString(), .openingForm = 1, .openingSides = 1};
    if (!balanceGroups(source, book, newYear, date, ownOpenings, read, keyOfRow, groups))
        return readFailed();
    // Each account is dealt out among its groups here, the statements independent of the
    // chart and of the book's rows: the accounts are read together, their rows with one
    // statement, and the clearing is said by units and groups in a few statements.
    QList<QList<qsizetype>> accounts;
    QHash<AccountOfUnit, qsizetype> accountAt;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const AccountOfUnit name{groups.at(g).GetStr(C::ColUnit), groups.at(g).GetStr(C::ColAccount)};
        const auto at = accountAt.constFind(name);
        if (at == accountAt.cend()) {
            accountAt.insert(name, accounts.size());
            accounts.append(QList<qsizetype>{g});
        } else {
            accounts[*at] << g;
        }
    }
    QList<CQoPrj> chart;
    if (!readAccounts(db, book, groups, accounts, chart))
        return false;
    // The rows (their places in read) are sorted out by their exact unit and account here and
    // put in order group by group below, which orders each group's rows as ordering the
    // account's would. Within one file an account kept as it is has nothing to deal out.
    // In a new file the rows are also made here what the statements above leave in place:
    // the related units' opening rows gone, the related unit cleared, unflagged. Done as
    // they are sorted out, in the order they were read, where account by account the rows
    // were met again scattered through memory.
    QList<QList<qsizetype>> rowsOfAccount(accounts.size());
    for (qsizetype r = 0; r < read.size(); ++r) {
        CQords& row = read[r];
        const auto at = accountAt.constFind(
            AccountOfUnit{rightTrimmed(row.GetStr(C::ColUnit)), rightTrimmed(row.GetStr(C::ColAccount))});
        if (at == accountAt.cend() || (!intoNewFile && chart.at(*at).GetAttribute(3) != 0))
            continue;
        if (intoNewFile) {
            if (book == 1 && isRelatedOpening(row))
                continue;
            if (book == 1)
                row.GetStr(C::ColRelatedUnit).clear();
            row.GetStr(C::ColFlag) = QStringLiteral("0");
        }
        rowsOfAccount[*at] << r;
    }
    QList<CQords> inserts;
    // Whether a row's amounts are zero, as a ledger row judges its own; the rows dealt out are
    // not made ledger rows for it, which would shape each with every default first.
    CCwBill amounts;
    const auto isZeroAmount = [&amounts](const CQords& row) {
        for (int c : {C::ColAmount, C::ColQuantity, C::ColForeign})
            amounts.GetDouble(c) = row.GetDouble(c);
        return amounts.IsZeroAmount() != 0;
    };
    // The clearing: the accounts that go as a whole by their unit, the groups of the others
    // one by one.
    QMap<QString, QStringList> wholeByUnit;
    QStringList wholeWithoutCode;
    std::vector<LedgerSelection> groupTerms;
    for (qsizetype a = 0; a < accounts.size(); ++a) {
        const QList<qsizetype>& ofAccount = accounts.at(a);
        const QString unit = groups.at(ofAccount.first()).GetStr(C::ColUnit);
        const QString code = groups.at(ofAccount.first()).GetStr(C::ColAccount);
        const CQoPrj& account = chart.at(a);
        const bool keptAccount = account.GetAttribute(3) != 0;
        if (keptAccount && !intoNewFile)
            continue;
        QList<CQords> rows;
        QList<QString> rowKeys;
        rows.reserve(rowsOfAccount.at(a).size());
        rowKeys.reserve(rowsOfAccount.at(a).size());
        for (qsizetype r : rowsOfAccount.at(a)) {
            rows << std::move(read[r]);
            rowKeys << std::move(keyOfRow[r]);
        }
        // The rows that stay where they are: in a new file they go in with the items, those
        // without a month excepted (the split brought them) and the related units' opening
        // rows (copied with the rest).
        const auto keepRows = [&](const QList<CQords>& staying) {
            if (!intoNewFile)
                return;
            for (const CQords& row : staying)
                if (!row.GetStr(C::ColMonth).trimmed().isEmpty() && !isRelatedOpening(row))
                    inserts << row;
        };
        if (keptAccount) {
            putInOrder(rows, book);
            keepRows(rows);
            continue;
        }
        // A group without auxiliary codes on an account that keeps them is made of the rows
        // without codes alone; the rows with codes are their own groups.
        QHash<QString, QList<CQords>> rowsOfGroup;
        for (qsizetype i = 0; i < rows.size(); ++i)
            rowsOfGroup[rowKeys.at(i)] << std::move(rows[i]);
        rows.clear();
        for (QList<CQords>& ofGroup : rowsOfGroup)
            putInOrder(ofGroup, book);
        // A group's rows go as a whole, rows of a code that makes no group of its own stay:
        // the account is cleared at once unless it has such rows. The groups' keys count how
        // many groups take the rows of each (more than one only where codes differ by blanks).
        QHash<QString, int> keys;
        for (qsizetype g : ofAccount)
            ++keys[groupKey(groups.at(g))];
        bool whole = true;
        for (auto it = rowsOfGroup.cbegin(); whole && it != rowsOfGroup.cend(); ++it)
            whole = keys.contains(it.key());
        if (whole && code.isEmpty())
            wholeWithoutCode << unit;
        else if (whole)
            wholeByUnit[unit] << code;
        if (!whole)
            for (auto it = rowsOfGroup.cbegin(); it != rowsOfGroup.cend(); ++it)
                if (!keys.contains(it.key()))
                    keepRows(it.value());
        const bool quantities = account.GetAttribute(6) != 0;
        const bool foreign = account.GetAttribute(7) != 0;
        for (qsizetype g : ofAccount) {
            const CQords& group = groups.at(g);
            if (!whole)
                groupTerms.push_back(groupRows(group, book));
            // A zero balance leaves no items.
            if (isZeroAmount(group))
                continue;
            // The last group of a key takes its rows, the others a copy.
            const QString key = groupKey(group);
            QList<CQords> items = --keys[key] == 0 ? rowsOfGroup.take(key) : rowsOfGroup.value(key);
            reduceToOpenItems(items);
            for (int j = 0; j < items.size(); ++j) {
                // The item holds the row alone, so that its changes copy none of its values.
                CQords item = std::move(items[j]);
                if (!quantities)
                    item.GetDouble(C::ColQuantity) = 0;
                if (!foreign)
                    item.GetDouble(C::ColForeign) = 0;
                SetRecordOperators(kAdministrator, item);
                item.GetStr(C::ColFlag) = QStringLiteral("0");
                item.GetStr(C::ColReconcile) = QStringLiteral("3");
                if (isZeroAmount(item))
                    continue;
                item.GetLong(C::ColLine) = j + 1;
                // An opening or a movement, the two kinds nearly every row is of, takes a text
                // that is not made for each item.
                const int kind = item.GetStr(C::ColBalance).trimmed().toInt();
                item.GetStr(C::ColBalance) = kind == 0 ? QStringLiteral("0") : kind == 1 ? QStringLiteral("1") : QString::number(kind);
                item.GetStr(C::ColInternal) = QStringLiteral("0");
                inserts << std::move(item);
            }
        }
    }
    read.clear();
    keyOfRow.clear();
    std::vector<LedgerSelection> terms;
    for (auto it = wholeByUnit.cbegin(); it != wholeByUnit.cend(); ++it)
        terms.push_back(unitAccountsRows(book, it.key(), it.value()));
    for (const QString& unit : std::as_const(wholeWithoutCode))
        terms.push_back(unitAccountsRows(book, unit, QStringList{QString()}));
    terms.insert(terms.end(), groupTerms.cbegin(), groupTerms.cend());
    // Some alternatives at a time, so that no statement nests deeper than an engine parses.
    constexpr size_t kTermsPerStatement = 50;
    for (size_t i = 0; i < terms.size(); i += kTermsPerStatement) {
        LedgerSelection cleared = ordinaryRows(book, newYear);
        cleared.anyOf.assign(terms.cbegin() + i, terms.cbegin() + std::min(terms.size(), i + kTermsPerStatement));
        if (!db->Execute(QStringLiteral("Delete From %1 ").arg(table) + where(cleared)))
            return false;
    }
    // The items (and in a new file the rows that stay) go in together once every group is
    // cleared: they keep their old months and would otherwise fall under the clearing of
    // their account.
    if (!inserts.isEmpty() && CQordsSql::CopyRecordsIn(inserts.first(), db, book, inserts) != 1)
        return false;
    // On a server the rows written are freed on a thread of their own while the server builds
    // the indexes and the balance is checked (joined before the carry returns): freeing some
    // 200,000 rows took 0.3 s to 0.4 s of the carry, the program otherwise idle meanwhile. Their
    // texts are shared with rows still in use here only through Qt's counted sharing, safe
    // across threads. SQLite builds the indexes in this program, and a freeing beside it
    // lengthened the building by as much as it saved: there the rows are freed before the
    // building, in the order they lie in memory.
    std::jthread freeing;
    if (!inserts.isEmpty() && db->GetEngine() == QoSqlEngine::Postgres)
        freeing = std::jthread([written = std::move(inserts)]() mutable { written = QList<CQords>(); });
    else
        freeInPlaceOrder(inserts);
    if (!buildBookIndexes(db, book, droppedIndexes))
        return false;
    if (book == 2)
        return trans.Commit();

    QStringList units;
    LedgerSelection carried;
    carried.from = QString::number(newYear);
    carried.broughtForward = true;
    // A carried unit balances within a ten-thousandth.
    LedgerGroupSelection unbalanced;
    unbalanced.unbalanced = true;
    unbalanced.unbalancedBy = .0001;
    // Nearly every carried row is of the old months: the table is read through and its units
    // grouped apart, where walking the unit index fetched the rows one by one.
    const int n = db->QueryColumns(QStringLiteral("Select rtrim(HDO) From %1 %2 Group By HDO Having %3")
                                       .arg(readThroughTable(db, book), where(carried), BuildLedgerHaving(unbalanced).Inline()),
                                   &units, 1);
    if (n < 0)
        return false;
    if (n > 0) {
        units.removeAll(QString());
        QString message;
        if (!units.isEmpty())
            message = QStringLiteral("独立核算子单位%1，").arg(units.join(u';'));
        db->AppendMessage(message + QStringLiteral("结转到新年度后余额不平"));
    }
    return trans.Commit();
}

} // namespace

bool CCwBill::CarryForwardToNewYear(CQodbs* db, int book, int newYear)
{
    return carryForward(db, db, book, newYear);
}

bool CCwBill::CarryForwardIntoNewFile(CQodbs* source, CQodbs* target, int book, int newYear)
{
    if (!source || !target)
        return false;
    // The new file holds only the years it begins with (and the rows without a month, which
    // the split copies with them): of the old rows it gets what makes up each balance.
    return carryForward(source, target, book, newYear);
}
