#include "ledger/LedgerQueries.h"

#include "accounts/CCwBz.h"
#include "accounts/CCwPrj.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/QoDbDriver.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextsByBytes.h"
#include "ledger/LedgerSelection.h"

#include <QSqlQuery>

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

QString GetKeyColumnName(int index)
{
    if (index >= 0 && index < 15)
        return QStringLiteral("K%1").arg(index);
    if (index == kQoKeyAccount)
        return QStringLiteral("KNO");
    return QStringLiteral("HDO");
}

int KeyColumnPosition(int index)
{
    if (index >= 0 && index < 15)
        return CCwBill::ColAux0 + index;
    if (index == kQoKeyAccount)
        return CCwBill::ColAccount;
    return CCwBill::ColUnit;
}

LedgerSelection BookSelection(int book, const QString& unit, const CCwBill& pattern, bool mainByPrefix, bool auxByPrefix,
                              int flag, int reconcileMode, bool includeUnreviewed, int voucherClass)
{
    LedgerSelection s;
    s.book = book;
    s.unit = unit;
    s.rowsWithoutUnit = !pattern.IsUnitStrict(0);
    s.IncludeAccountOf(pattern);
    s.accountExact = !mainByPrefix;
    s.auxExact = !auxByPrefix;
    s.voucherClass = voucherClass;
    s.reviewedOnly = !includeUnreviewed;
    s.flag = flag;
    // Every state the cashier's lists do not name reads the book's own rows.
    s.reconcile = reconcileMode >= 1 && reconcileMode <= 4 ? reconcileMode : 0;
    return s;
}

QString BuildBookFilter(int book, const QString& unit, CCwBill pattern, bool mainByPrefix, bool auxByPrefix, int flag,
                        int reconcileMode, bool includeUnreviewed, int voucherClass)
{
    return BuildLedgerWhere(
               BookSelection(book, unit, pattern, mainByPrefix, auxByPrefix, flag, reconcileMode, includeUnreviewed, voucherClass))
        .Inline();
}

QString BuildBookCondition(int book, const QString& unit, int flag, int reconcileMode, const CCwBill& pattern,
                           bool includeUnreviewed)
{
    return BuildBookFilter(book, unit, pattern, true, true, flag, reconcileMode, includeUnreviewed, 0);
}

namespace {

// The rows of the periods from one to another, each a year, a month or a date; an empty bound
// is none.
LedgerSelection periodRows(const QString& from, const QString& to)
{
    LedgerSelection s;
    s.from = from;
    s.to = to;
    return s;
}

// The text a period's last month or year is compared below (TT<next), as the condition writes
// it; empty where it compares otherwise (a date, or a code that is not a number of its size).
QString nextPeriod(const QString& period)
{
    if (period.size() != 4 && period.size() != 6)
        return QString();
    for (const QChar c : period)
        if (c < u'0' || c > u'9')
            return QString();
    const QString next = QString::number(period.toLongLong() + 1).rightJustified(period.size(), u'0');
    return next.size() == period.size() ? next : QString();
}

// The period selection (of from/to bounds, with those of its allOf) without the bounds that the
// statement's own bounds, lowest (from on) and highest (up to), already hold on every row it
// reads; a case then tests only what tells its rows apart. A bound is held when it is the same
// one, or when both are years or months that compare TT as numbers of digits do and the
// statement's is the narrower.
LedgerSelection withoutHeldBounds(LedgerSelection s, const QString& lowest, const QString& highest)
{
    if (!s.byDates) {
        if (!s.from.isEmpty() && !lowest.isEmpty()
            && (s.from == lowest || (!nextPeriod(s.from).isEmpty() && !nextPeriod(lowest).isEmpty() && s.from <= lowest)))
            s.from.clear();
        if (!s.to.isEmpty() && !highest.isEmpty()
            && (s.to == highest
                || (!nextPeriod(s.to).isEmpty() && !nextPeriod(highest).isEmpty() && nextPeriod(highest) <= nextPeriod(s.to))))
            s.to.clear();
    }
    for (LedgerSelection& one : s.allOf)
        one = withoutHeldBounds(one, lowest, highest);
    return s;
}

int firstKey(const QList<int>& order)
{
    for (int k : order)
        if (k >= 0)
            return k;
    return -1;
}

} // namespace

LedgerSelection SummarySelection(const CQoSummaryFilter& filter)
{
    LedgerSelection s;
    s.book = filter.book;
    s.reviewedOnly = !filter.includeUnreviewed;
    s.flag = filter.flag;
    // The cashier book's own rows only.
    s.reconcile = 0;
    s.unit = filter.unit;
    s.rowsWithoutUnit = !CCwBill().IsUnitStrict(filter.book);
    // Codes of a summary table's patterns take "?" for any one character.
    s.wildcards = true;
    for (int key = 0; key < kQoKeyColumns; ++key) {
        s.include[key] = filter.patterns.include.GetStr(KeyColumnPosition(key));
        s.exclude[key] = filter.patterns.exclude.GetStr(KeyColumnPosition(key));
    }
    const int key = firstKey(filter.keyOrder);
    if (key >= 0)
        s.keysPresent << key;
    if (filter.extraKey >= 0)
        s.keysPresent << filter.extraKey;
    s.from = filter.monthFrom.left(6);
    s.to = filter.monthTo.left(6);
    s.related = filter.options;
    return s;
}

QString BuildSummaryFilter(const CQoSummaryFilter& filter)
{
    return BuildLedgerWhere(SummarySelection(filter)).Inline();
}

double ScaleAmount(double amount, int type)
{
    static const double divisors[] = {100, 1000, 10000, 1000000, 100000000};
    const double divisor = type >= 2 && type <= 6 ? divisors[type - 2] : 1;
    return RoundDecimal(type == 0 ? 2 : 0, amount / divisor);
}

void CCwBill::QueryPeriodAmounts(CQodbs* db, int yearCode, const CQoAmountOptions& amounts,
                                 const CQoSummaryFilter& filter, const QString& begin, const QString& end,
                                 int moneyType, const QList<int>& groupFlags, CQoPeriodAmounts& out)
{
    const int book = filter.book;
    // The year of a date is that of its business period in the book's calendar.
    QString year = end.left(4);
    if (end.size() == 8)
        year = CVrlMonth(db, ModuleOfBook(book), end.left(4)).GetPeriodOfDate(end).left(4);
    const int shift = yearCode - 65;
    const QString yearText = QString::number(year.toInt() - shift);
    auto shifted = [shift](const QString& date) {
        if (date.size() < 4)
            return date;
        return QString::number(date.left(4).toInt() - shift) + date.mid(4);
    };
    const QString from = shifted(begin);
    const QString to = shifted(end);

    // The period (of several periods, the end tested first), the year up to the period's end,
    // the whole year.
    LedgerSelection period = periodRows(from, to);
    if (from != to) {
        period = periodRows(QString(), to);
        period.allOf.push_back(periodRows(from, QString()));
    }
    LedgerSelection yearToEnd = periodRows(yearText, yearText);
    yearToEnd.allOf.push_back(periodRows(QString(), to));
    // The statement reads the rows up to the end of the period (of the year, by the range), from
    // its start or the year's unless the balance is asked: the periods' cases leave those bounds
    // out.
    const QString readTo = amounts.rangeMode == 2 ? yearText : to;
    const QString readFrom = amounts.balanceFlag == 0 ? (amounts.rangeMode == 0 ? from : yearText) : QString();
    const LedgerSelection periods[3] = {withoutHeldBounds(period, readFrom, readTo),
                                        withoutHeldBounds(yearToEnd, readFrom, readTo),
                                        withoutHeldBounds(periodRows(yearText, yearText), readFrom, readTo)};
    // The movements on one side, the rows a period's sums of that side count: the side (a
    // number) is tested first, so that a line of the other side costs no text comparison.
    const auto turnover = [](int side) {
        LedgerSelection s;
        s.side = side;
        LedgerSelection movements;
        movements.rows = LedgerSelection::Movements;
        s.allOf.push_back(movements);
        return s;
    };
    // The lines whose amount column is not zero.
    const auto notZero = [](const QString& column) {
        LedgerSelection s;
        const QString name = column.toUpper();
        s.notExactlyZero = {name == QLatin1String("NU")   ? int(CCwBill::ColQuantity)
                                : name == QLatin1String("WB") ? int(CCwBill::ColForeign)
                                                              : int(CCwBill::ColAmount)};
        return s;
    };
    // The seven sums of one amount column. Quantities and foreign amounts are zero on most
    // lines: their zeros are passed over (null) rather than added, since every numeric
    // addition costs the server as much as the rest of the line; the sums stay the same.
    const auto sumsOf = [&](const QString& column, bool skipZeros) {
        LedgerWhere amount{column, {}};
        if (amounts.rangeMode == 2)
            amount = BuildLedgerCase(withoutHeldBounds(periodRows(QString(), to), readFrom, readTo), amount, QStringLiteral("0"));
        // The sign as a choice rather than a product: the server multiplies numeric amounts slowly.
        LedgerWhere balance{amounts.rangeMode == 2
                                ? QStringLiteral("f*") + amount.sql
                                : QStringLiteral("case f when 1 then %1 when -1 then -%1 else f*%1 end").arg(column),
                            amount.values};
        if (skipZeros)
            balance = BuildLedgerCase(notZero(column), balance);
        QString text = BuildLedgerSum(LedgerSelection(), balance).Inline() + u',';
        LedgerSelection left;
        for (int p = 0; p < 3; ++p) {
            if (!(amounts.scopes & (1 << p))) {
                // The year to the period's end lies within the whole year.
                if (p != 1 || (amounts.scopes & QoScopeYear))
                    left.anyOf.push_back(periods[p]);
                continue;
            }
            for (const int side : {1, -1}) {
                // The side's turnover first, then the amount that is not zero, then the period.
                LedgerSelection counted;
                counted.allOf.push_back(turnover(side));
                if (skipZeros)
                    counted.allOf.push_back(notZero(column));
                counted.allOf.push_back(periods[p]);
                // No else: the sum passes over the nulls of other lines instead of adding zeros;
                // a group with no such line sums to null, read as 0.
                text += BuildLedgerSum(counted, {column, {}}).Inline() + u',';
            }
        }
        // The scopes not read cost no sums, only a mark of whether the group has a turnover in them.
        if (!left.anyOf.empty()) {
            LedgerSelection anyTurnover;
            anyTurnover.rows = LedgerSelection::Movements;
            LedgerSelection debit;
            debit.side = 1;
            LedgerSelection credit;
            credit.side = -1;
            anyTurnover.anyOf = {debit, credit};
            LedgerSelection marked;
            marked.allOf = {anyTurnover, notZero(column), left};
            text += BuildLedgerSum(marked, {QStringLiteral("1"), {}}, QString(), QStringLiteral("Max")).Inline() + u',';
        }
        return text;
    };
    // Where each of the seven numbers of a kind stands among the kind's columns (-1: not read),
    // and the mark of the scopes not read.
    std::array<int, 7> place;
    place.fill(-1);
    place[0] = 0;
    int perKind = 1;
    for (int p = 0; p < 3; ++p) {
        if (amounts.scopes & (1 << p)) {
            place[1 + 2 * p] = perKind++;
            place[2 + 2 * p] = perKind++;
        }
    }
    const int mark = perKind < 7 ? perKind++ : -1;
    // Only the kinds the caller reads are summed: each costs the server seven sums per line.
    static const char* const kColumns[3] = {"my", "nu", "wb"};
    QList<int> kinds;
    QString select;
    for (int k = 0; k < 3; ++k) {
        if (amounts.measures & (1 << k)) {
            kinds << k;
            select += sumsOf(QLatin1String(kColumns[k]), k > 0);
        }
    }
    if (kinds.isEmpty())
        return;

    // The rows up to the end of the period (of the year, by the range), from its start or the
    // year's unless the balance is asked, of the summary's selection; the end tested first, as
    // the statement has always tested it.
    LedgerSelection rows = periodRows(QString(), readTo);
    if (!readFrom.isEmpty())
        rows.allOf.push_back(periodRows(readFrom, QString()));
    rows.allOf.push_back(SummarySelection(filter));
    const QString where = QStringLiteral("Where ") + BuildLedgerWhere(rows).Inline();

    // Only the grouped key columns come back; the others are empty in every entry.
    QList<int> grouped;
    QStringList keys;
    QStringList groups;
    for (int i = 0; i < kQoKeyColumns; ++i) {
        if (i < groupFlags.size() && groupFlags.at(i) != 0) {
            grouped << i;
            keys << QStringLiteral("Rtrim(%1)").arg(GetKeyColumnName(i));
            groups << GetKeyColumnName(i);
        }
    }
    keys << QStringLiteral("Rtrim(bz)");
    groups << QStringLiteral("bz");
    QString sql = QStringLiteral("Select %1%2 From %3 %4")
                      .arg(select, keys.join(u','), GetBookTableName(false, book, 0), where);
    // The first key of the order is present on every row the summary selection reads.
    sql += QStringLiteral(" Group By ") + groups.join(u',');

    static const QString kindTexts[3] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    const int sumCount = perKind * int(kinds.size());
    const int columnCount = sumCount + int(grouped.size()) + 1;
    // The sums are read as the numbers they are, not through their texts.
    const QString bookDigit = QString::number(MapAccountTypeToIndex(book));
    const QString yearLetter = QString(QChar(yearCode));
    QStringList keyTexts(columnCount - sumCount);
    // The groups' key texts repeat (the accounts of the items, the items of the accounts, the
    // flag): each column's text is made once and shared by the entries that hold it, trimmed as
    // the entries keep it (the flag as it is).
    std::vector<TextsByBytes> knownTexts(size_t(keyTexts.size()));
    const auto keyText = [&](const CQoRowView& rs, int g) {
        const QByteArrayView bytes = rs.Text(sumCount + g);
        auto& known = knownTexts[size_t(g)];
        const std::string_view view(bytes.data(), size_t(bytes.size()));
        auto at = known.find(view);
        if (at == known.end()) {
            const QString text = QString::fromUtf8(bytes);
            at = known.emplace(std::string(view), g + 1 < keyTexts.size() ? text.trimmed() : text).first;
        }
        return at->second;
    };
    // The entries are gathered first and written to the lists at once, each list grown once.
    std::vector<std::array<double, 7>> entryNumbers;
    std::vector<int> entryKinds;
    std::vector<QString> entryKeys; // keyTexts.size() per entry
    db->ForEachRow(sql, [&](const CQoRowView& rs) {
        bool keysRead = false;
        for (int at = 0; at < kinds.size(); ++at) {
            const int k = kinds.at(at);
            double v[7];
            bool any = false;
            for (int j = 0; j < 7; ++j) {
                if (place[j] < 0) {
                    v[j] = 0;
                    continue;
                }
                v[j] = rs.Number(perKind * at + place[j]);
                if (k == 0)
                    v[j] = ScaleAmount(v[j], moneyType);
                any = any || std::fabs(v[j]) > 0.000001;
            }
            any = any || (mark >= 0 && int(rs.Number(perKind * at + mark)) == 1);
            if (!any)
                continue;
            if (!keysRead) {
                for (int g = 0; g < keyTexts.size(); ++g)
                    keyTexts[g] = keyText(rs, g);
                keysRead = true;
            }
            entryNumbers.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
            entryKinds.push_back(k);
            entryKeys.insert(entryKeys.end(), keyTexts.cbegin(), keyTexts.cend());
        }
    });
    const qsizetype entries = qsizetype(entryNumbers.size());
    for (QStringList& texts : out.texts)
        texts.reserve(texts.size() + entries);
    for (QList<double>& numbers : out.numbers)
        numbers.reserve(numbers.size() + entries);
    const size_t keyCount = size_t(keyTexts.size());
    for (qsizetype e = 0; e < entries; ++e) {
        const std::array<double, 7>& v = entryNumbers[size_t(e)];
        for (int j = 0; j < 7; ++j)
            out.numbers[j] << v[size_t(j)];
        const QString* key = entryKeys.data() + size_t(e) * keyCount;
        for (int i = 0, g = 0; i < kQoKeyColumns; ++i) {
            const bool isGrouped = g < grouped.size() && grouped.at(g) == i;
            out.texts[i] << (isGrouped ? key[g++] : QString());
        }
        out.texts[17] << key[keyCount - 1];
        out.texts[18] << kindTexts[entryKinds[size_t(e)]];
        out.texts[19] << bookDigit;
        out.texts[20] << yearLetter;
    }
}

int SelectAccountsByPattern(CQodbs* db, int accountType, int arrange, bool withSubUnits, const QString& unit,
                            const CQoKeyPatterns& patterns, int keyColumn, int levelLimit, QList<CQords>& rows)
{
    Q_UNUSED(arrange);
    if (keyColumn == -1)
        keyColumn = kQoKeyAccount;
    else if (keyColumn == -2)
        keyColumn = kQoKeyUnit;
    const int position = KeyColumnPosition(keyColumn);

    // The code tables name their codes KNO as the ledger does: the chosen codes with the codes
    // above them, less the left-out ones.
    LedgerSelection chosen;
    chosen.include[LedgerSelection::KeyAccount] = patterns.include.GetStr(position);
    chosen.exclude[LedgerSelection::KeyAccount] = patterns.exclude.GetStr(position);
    chosen.wildcards = true;
    chosen.withParents = true;
    QString condition = BuildLedgerWhere(chosen).Inline();

    const int lead = condition.isEmpty() ? 0 : 2;
    const int nTab = keyColumn == kQoKeyAccount ? accountType : QoAccountSubjects + keyColumn;
    if (keyColumn == kQoKeyUnit) {
        // The ledger's unit condition, turned onto the unit table's code column.
        condition += CQordsSql::GetUnitWhereLike(CCwBill(), accountType, lead, &unit).replace(QStringLiteral("HDO"),
                                                                                              QStringLiteral("KNO"));
    } else {
        CQoPrj account;
        condition += withSubUnits ? CQordsSql::GetUnitWhereLike(account, nTab, lead, &unit)
                                  : CQordsSql::GetUnitWhereExact(account, nTab, lead, &unit);
    }
    const QString where = condition.trimmed().isEmpty() ? QString() : QStringLiteral("Where ") + condition.trimmed();

    rows.clear();
    int n = 0;
    if (keyColumn == kQoKeyUnit) {
        CQodw record;
        QList<CQords> units;
        n = CQordsSql::SelectTop(record, db, 0, where + QStringLiteral(" Order By KNO"), &units, -1, false);
        for (const CQords& u : units) {
            CQoPrj row;
            row.GetStr(CQoPrj::ColCode) = u.GetStr(CQodw::ColCode);
            row.GetStr(CQoPrj::ColParent) = u.GetStr(CQodw::ColParent);
            row.GetStr(CQoPrj::ColName) = u.GetStr(CQodw::ColShortName);
            row.GetLong(CQoPrj::ColLevel) = u.GetLong(CQodw::ColLevel);
            rows << row;
        }
    } else {
        CQoPrj record;
        n = CQordsSql::SelectTop(record, db, nTab, where + QStringLiteral(" Order By KNO,HDO"), &rows, -1, false);
    }
    if (n < 0)
        return -1;
    // Codes in order put every parent before its children, which the level order asks.
    std::stable_sort(rows.begin(), rows.end(), [](const CQords& a, const CQords& b) {
        return a.GetStr(CQoPrj::ColCode) < b.GetStr(CQoPrj::ColCode);
    });
    CQoPrj().SetLevelNumbers(rows);
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        if (keyColumn != kQoKeyAccount)
            rows[i].GetLong(CQoPrj::ColDirection) = 1;
        if (levelLimit >= 0 && rows[i].GetLong(CQoPrj::ColLevel) >= levelLimit)
            rows.removeAt(i);
    }
    return int(rows.size());
}

int SelectDistinctKeyValues(CQodbs* db, const CQoSummaryFilter& filter, int keyColumn, QStringList& values)
{
    const QString column = GetKeyColumnName(keyColumn);
    QString where = BuildSummaryFilter(filter);
    if (!where.isEmpty())
        where = QStringLiteral("Where ") + where;
    return db->QueryColumns(QStringLiteral("Select rtrim(%1) From %2 %3 Group By %1")
                                .arg(column, CCwBill::GetBookTableName(false, filter.book, 0), where),
                            &values, 1);
}

namespace {

// Keeps the rows whose code is not empty and begins some used value.
void keepUsedRows(QList<CQords>& rows, const QStringList& used)
{
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        const QString code = rows.at(i).GetStr(CQoPrj::ColCode);
        bool found = false;
        for (const QString& value : used)
            if (!code.isEmpty() && value.startsWith(code)) {
                found = true;
                break;
            }
        if (!found)
            rows.removeAt(i);
    }
}

} // namespace

int SelectUsedKeyRows(CQodbs* db, const CQoSummaryFilter& filter, int keyColumn, int levelLimit, bool allLevels,
                      QStringList& codes)
{
    if (keyColumn < 0)
        return -1;
    QStringList used;
    if (SelectDistinctKeyValues(db, filter, keyColumn, used) < 0)
        return -1;
    QList<CQords> rows;
    if (SelectAccountsByPattern(db, filter.book, -1, false, filter.unit, filter.patterns, keyColumn, levelLimit, rows)
        < 0)
        return -1;
    if (!allLevels) {
        for (int i = int(rows.size()) - 1; i >= 0; --i) {
            const QString code = rows.at(i).GetStr(CQoPrj::ColCode);
            if (i + 1 < rows.size() && rows.at(i + 1).GetStr(CQoPrj::ColCode).startsWith(code))
                rows.removeAt(i);
        }
    }
    keepUsedRows(rows, used);
    codes.clear();
    for (const CQords& row : rows)
        codes << row.GetStr(CQoPrj::ColCode);
    return int(codes.size());
}

int BuildDistributionColumns(CQodbs* db, const CQoSummaryFilter& filter, int keyColumn, int levelLimit, bool usedOnly,
                             bool withTotals, QList<CQords>& rows)
{
    if (keyColumn < 0)
        return -1;
    QStringList used;
    if (usedOnly) {
        CQoSummaryFilter own = filter;
        own.extraKey = keyColumn;
        SelectDistinctKeyValues(db, own, keyColumn, used);
    }
    SelectAccountsByPattern(db, filter.book, -1, false, filter.unit, filter.patterns, keyColumn, levelLimit, rows);
    if (usedOnly)
        keepUsedRows(rows, used);
    if (withTotals && !rows.isEmpty()) {
        CQords group = rows.first();
        group.GetStr(CQoPrj::ColCode) = rows.first().GetStr(CQoPrj::ColParent);
        group.GetStr(CQoPrj::ColParent).clear();
        const int direction = GetGroupBalanceDirection(db, filter.book, filter.unit, rows);
        group.GetLong(CQoPrj::ColDirection) = direction == 0 ? 1 : direction;
        rows.insert(0, group);
        for (int i = 0; i + 1 < rows.size(); ++i) {
            const QString code = rows.at(i).GetStr(CQoPrj::ColCode);
            if (rows.at(i + 1).GetStr(CQoPrj::ColParent) != code)
                continue;
            // The children proper: neither the group row nor a total already made counts.
            int children = 0;
            for (const CQords& row : rows)
                if (row.GetStr(CQoPrj::ColParent) == code && row.GetStr(CQoPrj::ColCode) != code)
                    ++children;
            if (children < 2)
                continue;
            CQords total = rows.at(i + 1);
            total.GetStr(CQoPrj::ColCode) = code;
            total.GetStr(CQoPrj::ColName) = QStringLiteral("合计");
            total.GetLong(CQoPrj::ColDirection) = rows.at(i).GetLong(CQoPrj::ColDirection);
            rows.insert(i + 1, total);
            ++i;
        }
        rows.removeAt(0);
    }
    return int(rows.size());
}

int GetGroupBalanceDirection(CQodbs* db, int accountType, const QString& unit, const QList<CQords>& rows)
{
    if (rows.isEmpty())
        return 0;
    QString prefix = rows.first().GetStr(CQoPrj::ColCode);
    int direction = rows.first().GetLong(CQoPrj::ColDirection);
    for (int i = 1; i < rows.size(); ++i) {
        const QString code = rows.at(i).GetStr(CQoPrj::ColCode);
        const int f = rows.at(i).GetLong(CQoPrj::ColDirection);
        if (f != direction)
            direction = 0;
        if (code == prefix)
            return f;
        int k = 0;
        while (k < prefix.size() && k < code.size() && prefix.at(k) == code.at(k))
            ++k;
        prefix.truncate(k);
    }
    if (prefix.isEmpty())
        return direction;
    QString best;
    int bestDirection = 0;
    bool remembered = false;
    for (const CQords& row : rows) {
        const QString code = row.GetStr(CQoPrj::ColCode);
        if (code == prefix)
            return row.GetLong(CQoPrj::ColDirection);
        if (!code.isEmpty() && prefix.startsWith(code) && (!remembered || code.startsWith(best))) {
            best = code;
            bestDirection = row.GetLong(CQoPrj::ColDirection);
            remembered = true;
        }
    }
    if (remembered)
        return bestDirection;
    // The nearest account above the common beginning; compared as a beginning, so a stored "%"
    // or "_" is no wildcard.
    CQoPrj account;
    const QString where = QStringLiteral("Where \aMid\b('%1',1,\aLen\b(rtrim(KNO)))=rtrim(KNO)").arg(EscapeLiteral(prefix))
        + CQordsSql::GetUnitWhereExact(account, accountType, 2, &unit);
    if (CQordsSql::SelectTop(account, db, accountType, where, nullptr, 1, false) > 0)
        return account.GetLong(CQoPrj::ColDirection);
    return direction;
}

QString FormatKeyColumnsText(const QList<CQords>& descriptors, const QList<int>& indexes, const QList<int>& levels)
{
    QString text;
    for (int i = 0; i < kQoKeyColumns && i < indexes.size(); ++i) {
        const int index = indexes.at(i);
        if (index < 0 || index >= descriptors.size())
            continue;
        if (!text.isEmpty())
            text += u',';
        const CQords& d = descriptors.at(index);
        text += d.GetStr(2).isEmpty() ? QString(QChar(u'A' + index)) : d.GetStr(4);
        if (i < levels.size() && levels.at(i) >= 0)
            text += QStringLiteral("(%1)").arg(levels.at(i));
    }
    return text;
}

// ----------------------------------------------------------------------------- day book

namespace {

bool hasAuxCodes(const CQords& row)
{
    for (int g = 0; g < 15; ++g)
        if (!row.GetStr(CCwBill::ColAux0 + g).trimmed().isEmpty())
            return true;
    return false;
}

// The same line of one voucher: unit, month, number, account with every auxiliary code, and
// side. Lines of two departments (or any other subjects) are two lines of the book.
bool sameVoucherLine(const CQords& a, const CQords& b)
{
    for (const int c : {int(CCwBill::ColUnit), int(CCwBill::ColMonth), int(CCwBill::ColNumber), int(CCwBill::ColAccount)})
        if (a.GetStr(c).trimmed() != b.GetStr(c).trimmed())
            return false;
    for (int g = 0; g < 15; ++g)
        if (a.GetStr(CCwBill::ColAux0 + g).trimmed() != b.GetStr(CCwBill::ColAux0 + g).trimmed())
            return false;
    return a.GetLong(CCwBill::ColDirection) == b.GetLong(CCwBill::ColDirection);
}

} // namespace

void CompactBookRows(bool auxDetail, QList<CQords>& rows)
{
    const int amounts[] = {CCwBill::ColAmount, CCwBill::ColQuantity, CCwBill::ColForeign};
    if (auxDetail) {
        rows.removeIf([&](const CQords& row) {
            for (const int c : amounts)
                if (std::fabs(row.GetDouble(c)) > 1e-7)
                    return false;
            return true;
        });
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        for (int j = i + 1; j < rows.size();) {
            if (!hasAuxCodes(rows.at(j)) || !sameVoucherLine(rows.at(i), rows.at(j))) {
                ++j;
                continue;
            }
            CQords& kept = rows[i];
            for (const int c : amounts)
                kept.GetDouble(c) += rows.at(j).GetDouble(c);
            // Attached rows folded into their main line read as that line's summary.
            const QString mainSummary = rows.at(j).GetStr(CCwBill::ColMainSummary);
            if (!mainSummary.trimmed().isEmpty())
                kept.GetStr(CCwBill::ColSummary) = mainSummary;
            for (const int c : {int(CCwBill::ColSummary), int(CCwBill::ColMainSummary)})
                if (kept.GetStr(c).trimmed().isEmpty())
                    kept.GetStr(c) = rows.at(j).GetStr(c);
            rows.removeAt(j);
        }
    }
}

int SelectLedgerLines(CQodbs* db, const LedgerSelection& selection, int group, QList<CQords>& rows)
{
    const QString where = CombineConditions(1, BuildLedgerWhere(selection).Inline(), QString(), 2);
    const QString order = selection.book == QoLedgerBook1
        ? QStringLiteral("Order By T,HDO,CER,RN")
        : QStringLiteral("Order By T,HDO,RN,KNO,K0,K1,K2,K3,K4,K5,K6,K7,K8,K9");
    CCwBill reader;
    return reader.SelectBookRecords(db, selection.book, group, where, order, rows);
}

int SelectDetailRows(CQodbs* db, const LedgerSelection& selection, int group, bool auxDetail, QList<CQords>& out)
{
    QList<CQords> rows;
    if (SelectLedgerLines(db, selection, group, rows) < 0)
        return -1;
    CompactBookRows(auxDetail, rows);
    out << rows;
    return int(out.size());
}

int QueryOpeningBalances(CQodbs* db, const LedgerSelection& movements, bool auxDetail, QList<CQords>& out)
{
    const int book = movements.book;
    const QString from = movements.from;
    const bool byPeriod = !from.isEmpty();
    const int keys = auxDetail ? 15 : 0;
    QString columns = QStringLiteral("sum(F*MY),sum(F*NU),sum(F*WB),min(T),min(TT),rtrim(HDO),rtrim(KNO)");
    QString groups = QStringLiteral("HDO,KNO");
    for (int g = 0; g < keys; ++g) {
        columns += QStringLiteral(",rtrim(K%1)").arg(g);
        groups += QStringLiteral(",K%1").arg(g);
    }
    // The balance is the book's own lines of ordinary vouchers: every review state and flag, no
    // related-unit or summary part; the amount bounds weigh the whole balance, not its rows.
    LedgerSelection balance = movements;
    balance.reviewedOnly = false;
    balance.flag = -1;
    balance.reconcile = 0;
    balance.voucherClass = 0;
    balance.related.reset();
    balance.summary.clear();
    balance.lowest.reset();
    balance.highest.reset();
    balance.to.clear();
    balance.rows = byPeriod ? LedgerSelection::AllRows : LedgerSelection::Openings;
    balance.broughtForward = byPeriod;
    const QString where = BuildLedgerWhere(balance).Inline();
    QString sql = QStringLiteral("Select %1 From %2%3 Group By %4")
                      .arg(columns, CCwBill::GetBookTableName(false, book, 0),
                           where.isEmpty() ? QString() : QStringLiteral(" Where ") + where, groups);
    LedgerGroupSelection bounded;
    bounded.lowest = movements.lowest;
    bounded.highest = movements.highest;
    const QString having = BuildLedgerHaving(bounded).Inline();
    if (!having.isEmpty())
        sql += QStringLiteral(" Having ") + having;
    sql += QStringLiteral(" Order By ") + groups;
    const int n = 7 + keys;
    QList<QStringList> result(n);
    const int count = db->QueryColumns(sql, result.data(), n);
    if (count < 0)
        return -1;

    CCwBill work;
    QString words = QStringLiteral("期");
    if (byPeriod) {
        const CVrlMonth months(db, ModuleOfBook(book), from.left(4));
        QString start = from;
        QString period = start;
        if (period.size() < 6)
            period += QStringLiteral("01");
        if (period.size() == 6) {
            start = months.GetPeriodDate(period, false);
            if (from.size() == 6 && from.endsWith(QLatin1String("01")))
                words = QStringLiteral("年");
        } else {
            period = months.GetPeriodOfDate(start);
        }
        work.GetStr(CCwBill::ColDate) = start;
        work.GetStr(CCwBill::ColMonth) = period;
    } else {
        words = QStringLiteral("最");
    }
    work.GetStr(CCwBill::ColSummary) = words + QStringLiteral("初余额");
    work.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");

    QList<CQords> opening;
    for (int r = 0; r < count; ++r) {
        CCwBill row(work);
        const double sums[3] = {result[0].at(r).toDouble(), result[1].at(r).toDouble(), result[2].at(r).toDouble()};
        const int f = sums[0] > 1e-7 ? 1 : sums[0] < -1e-7 ? -1 : 0;
        row.GetLong(CCwBill::ColDirection) = f;
        row.GetDouble(CCwBill::ColAmount) = f == 0 ? 0 : std::fabs(sums[0]);
        row.GetDouble(CCwBill::ColQuantity) = f * sums[1];
        row.GetDouble(CCwBill::ColForeign) = f * sums[2];
        if (!byPeriod) {
            row.GetStr(CCwBill::ColDate) = result[3].at(r);
            row.GetStr(CCwBill::ColMonth) = result[4].at(r);
        }
        row.GetStr(CCwBill::ColUnit) = result[5].at(r);
        row.GetStr(CCwBill::ColAccount) = result[6].at(r);
        for (int g = 0; g < keys; ++g)
            row.GetStr(CCwBill::ColAux0 + g) = result[7 + g].at(r);
        opening << row;
    }
    out = opening + out;
    return int(out.size());
}
