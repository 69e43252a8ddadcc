#include "ledger/CCwBill.h"
#include "ledger/LedgerQueries.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"

#include <QHash>

#include <cmath>
#include <functional>
#include <numeric>

namespace {

constexpr double kAnalysisTiny = 1e-7;

int analysisSign(double x)
{
    return x > kAnalysisTiny ? 1 : (x < -kAnalysisTiny ? -1 : 0);
}

QString balanceKeyColumns()
{
    QStringList columns;
    for (int g = 0; g < 15; ++g)
        columns << QStringLiteral("K%1").arg(g);
    return (columns << QStringLiteral("KNO") << QStringLiteral("HDO")).join(u',');
}

// The fields of a ledger row that the balance walks read.
struct CQoWalkRow {
    QString date;
    bool opening = false;
    int f = 0;
    double amount = 0;
    QString number; // CER and RN, for the order within the date
    int line = 0;
};

QString walkOrder(int book)
{
    return book == 1 ? QStringLiteral("YE,T,CER,RN") : QStringLiteral("YE,T,RN");
}

// The key's rows before the date, openings first, in date order.
bool selectBalanceKeyRows(CCwBill& key, CQodbs* db, int book, const QString& before, bool includeUnreviewed,
                          QList<CQoWalkRow>& rows)
{
    rows.clear();
    LedgerSelection keyRows = BookSelection(book, key.GetUnit(), key, true, true, -1, 0, includeUnreviewed, 0);
    keyRows.before = before;
    const QString where = CombineConditions(1, BuildLedgerWhere(keyRows).Inline(), QString(), 2);
    QList<CQords> records;
    if (CCwBill(key).SelectBookRecords(db, book, 0, where, QStringLiteral("Order By ") + walkOrder(book), records) < 0)
        return false;
    for (const CQords& r : std::as_const(records))
        rows << CQoWalkRow{r.GetStr(CCwBill::ColDate), r.GetStr(CCwBill::ColBalance) == QStringLiteral("0"),
                           int(r.GetLong(CCwBill::ColDirection)), r.GetDouble(CCwBill::ColAmount)};
    return true;
}

// The condition (without "Where ") of the rows of the analyses: dated before the limit, of the
// unit, under include and not under exclude.
QString balanceRowsCondition(int book, const QString& unit, const QString& include, const QString& exclude,
                             const QString& dateLimit, bool includeUnreviewed)
{
    CCwBill pattern;
    pattern.GetStr(CCwBill::ColAccount) = include;
    LedgerSelection rows = BookSelection(book, unit, pattern, true, true, -1, 0, includeUnreviewed, 0);
    rows.before = dateLimit;
    pattern = CCwBill();
    pattern.GetStr(CCwBill::ColAccount) = exclude;
    LedgerSelection left;
    left.IncludeAccountOf(pattern);
    for (int key = 0; key <= LedgerSelection::KeyAccount; ++key)
        rows.exclude[key] = left.include[key];
    return BuildLedgerWhere(rows).Inline();
}

// The separator of the key texts the engine joins: below every character a code holds, so
// the joined texts sort as the lists of their parts do.
const QChar kKeySeparator(0x1f);

// Every row of the analysis read with one statement and grouped by combination in memory;
// visit is called once per combination that holds an amount above 0.001, in the order of the
// combinations, with its 17 trimmed texts and its rows in the walks' order (openings first,
// then by date, voucher number and line). The engine is spared the sort of the whole period,
// and joins each row's 17 key texts into one, so that a row costs one look-up of one text.
// False when the statement fails (nothing was visited then).
bool forEachBalanceKey(CQodbs* db, int book, const QString& unit, const QString& include, const QString& exclude,
                       const QString& dateLimit, bool includeUnreviewed,
                       const std::function<void(const QStringList&, const QList<CQoWalkRow>&)>& visit)
{
    QStringList parts;
    for (const QString& column : balanceKeyColumns().split(u','))
        parts << QStringLiteral("coalesce(rtrim(%1),'')").arg(column);
    const QString sql = QStringLiteral("Select %1,YE,T,F,MY,%2,RN From %3 Where %4")
                            .arg(parts.join(QStringLiteral("||'") + kKeySeparator + QStringLiteral("'||")),
                                 book == 1 ? QStringLiteral("CER") : QStringLiteral("''"),
                                 CCwBill::GetBookTableName(false, book, 0),
                                 balanceRowsCondition(book, unit, include, exclude, dateLimit, includeUnreviewed));
    // Read as texts in one pass of the engine: the rows are taken whole before any is walked,
    // so that a failing read visits nothing.
    QStringList cols[7];
    const int n = db->QueryColumns(sql, cols, 7);
    if (n < 0)
        return false;
    QHash<QString, qsizetype> found;
    QList<QStringList> keys;
    QList<QList<CQoWalkRow>> groups;
    QList<bool> moved;
    for (int r = 0; r < n; ++r) {
        const QString& key = cols[0].at(r);
        auto at = found.constFind(key);
        if (at == found.cend()) {
            at = found.insert(key, keys.size());
            keys << key.split(kKeySeparator);
            groups.append(QList<CQoWalkRow>());
            moved << false;
        }
        CQoWalkRow row{cols[2].at(r).trimmed(), cols[1].at(r).trimmed() == QStringLiteral("0"), cols[3].at(r).toInt(),
                       cols[4].at(r).toDouble(), cols[5].at(r), cols[6].at(r).toInt()};
        if (std::fabs(row.amount) > 0.001)
            moved[*at] = true;
        groups[*at] << std::move(row);
    }
    QList<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) { return keys.at(a) < keys.at(b); });
    for (qsizetype i : std::as_const(order)) {
        if (!moved.at(i))
            continue;
        QList<CQoWalkRow>& rows = groups[i];
        std::stable_sort(rows.begin(), rows.end(), [](const CQoWalkRow& a, const CQoWalkRow& b) {
            if (a.opening != b.opening)
                return a.opening;
            if (a.date != b.date)
                return a.date < b.date;
            if (a.number != b.number)
                return a.number < b.number;
            return a.line < b.line;
        });
        visit(keys.at(i), rows);
    }
    return true;
}

// The balance-day products from the start to the day before end: each stretch of days adds
// balance × days to the side of the balance, rounded to cents at each step; the rows dated
// before the start and the openings only make the starting balance. The movements of the
// period are summed by side besides.
void walkInterest(const QList<CQoWalkRow>& rows, const QString& start, const QString& end, bool basis360,
                  double debitRate, double creditRate, CQoInterestAmounts& result)
{
    result = CQoInterestAmounts();
    if (rows.isEmpty())
        return;
    double balance = 0;
    QString previous = start;
    const auto step = [&](QString date, bool opening, int f, double amount) {
        if (!opening && date >= start && f != 0)
            result.movement[f > 0 ? 0 : 1] += amount;
        if (opening || date < start)
            date = start;
        if (date > previous) {
            const double product = DaysBetweenDates(previous, date, basis360) * balance;
            double& side = result.product[balance > -kAnalysisTiny ? 0 : 1];
            side = RoundDecimal(2, side + product);
        }
        balance += f * amount;
        previous = date;
    };
    for (const CQoWalkRow& row : rows)
        step(row.date, row.opening, row.f, row.amount);
    // The closing mark the day after the end makes the last day earn its share.
    step(end, false, 0, 0);
    result.product[1] = -result.product[1];
    result.interest[0] = debitRate * result.product[0] / 1000;
    result.interest[1] = result.product[1] * creditRate / 1000;
}

// The balance aged against the rows on its side, newest first; lowest and highest bound the
// age in days of the rows that count (empty: none).
void walkAgeing(const QList<CQoWalkRow>& rows, const QString& asOf, const QString& lowest, const QString& highest,
                CQoAgeingAmounts& result)
{
    result = CQoAgeingAmounts();
    double balance = 0;
    for (const CQoWalkRow& row : rows)
        balance += row.f * row.amount;
    const int side = analysisSign(balance);
    if (side == 0)
        return;
    double remainder = std::fabs(balance);
    for (qsizetype i = rows.size() - 1; i >= 0 && std::fabs(remainder) >= 0.001; --i) {
        const CQoWalkRow& row = rows.at(i);
        double amount = row.amount;
        // Rows of the other side (payments against invoices) have no age of their own.
        if (row.f * amount * side < -kAnalysisTiny)
            continue;
        if (remainder - std::fabs(amount) < -0.001)
            amount = remainder;
        int months = 0, totalDays = 0, days = 0;
        DateTextDiff(row.date, asOf, days, false, months, totalDays);
        const int age = months * 100 + days;
        const int bucket = age < 100 ? 0 : age < 300 ? 1 : age < 600 ? 2 : age < 1200 ? 3 : age < 2400 ? 4 : age < 3600 ? 5 : 6;
        const int dayCount = DaysBetweenDates(row.date, asOf);
        const bool outside = (!lowest.isEmpty() && dayCount < lowest.toInt()) || (!highest.isEmpty() && dayCount > highest.toInt());
        if (!outside) {
            result.buckets[bucket] += std::fabs(amount);
            result.aged += std::fabs(amount);
            result.amountDays += std::fabs(amount) * dayCount;
        }
        remainder -= std::fabs(amount);
    }
    result.aged *= side;
}

// One output row: the key's seventeen texts, the four marks and the seven amounts.
void appendAnalysisRow(CQoPeriodAmounts& set, const QStringList& key, int book, const QString& kind,
                       const QList<double>& amounts)
{
    for (int c = 0; c < 17; ++c)
        set.texts[c] << key.at(c);
    set.texts[17] << QStringLiteral("0");
    set.texts[18] << kind;
    set.texts[19] << (book == 1 ? QStringLiteral("0") : QStringLiteral("1"));
    set.texts[20] << QStringLiteral("A");
    for (int c = 0; c < 7; ++c)
        set.numbers[c] << (c < amounts.size() ? amounts.at(c) : 0.0);
}

} // namespace

void CCwBill::ComputeInterestProducts(CQodbs* db, int book, const QString& start, const QString& end, bool basis360,
                                      bool includeUnreviewed, double debitRate, double creditRate,
                                      CQoInterestAmounts& result)
{
    QList<CQoWalkRow> rows;
    selectBalanceKeyRows(*this, db, book, end, includeUnreviewed, rows);
    walkInterest(rows, start, end, basis360, debitRate, creditRate, result);
}

int CCwBill::ComputeInterestRows(CQodbs* db, int book, const QString& unit, const QString& include,
                                 const QString& exclude, const QString& start, const QString& end, bool basis360,
                                 bool includeUnreviewed, bool withProducts, double debitRate, double creditRate,
                                 CQoPeriodAmounts& set)
{
    const bool read = forEachBalanceKey(db, book, unit, include, exclude, end, includeUnreviewed,
                                        [&](const QStringList& key, const QList<CQoWalkRow>& rows) {
        CQoInterestAmounts a;
        walkInterest(rows, start, end, basis360, debitRate, creditRate, a);
        if (std::fabs(a.product[0]) <= 1e-6 && std::fabs(a.product[1]) <= 1e-6)
            return;
        appendAnalysisRow(set, key, book, QStringLiteral("0"), {a.interest[0] - a.interest[1], a.interest[0], a.interest[1]});
        if (withProducts)
            appendAnalysisRow(set, key, book, QStringLiteral("1"), {a.product[0] - a.product[1], a.product[0], a.product[1]});
    });
    return read ? set.Count() : -1;
}

int CCwBill::ComputeTurnoverRows(CQodbs* db, int book, const QString& unit, const QString& include,
                                 const QString& exclude, const QString& start, const QString& end,
                                 bool includeUnreviewed, const QString& lowest, const QString& highest,
                                 CQoPeriodAmounts& set)
{
    const int days = DaysBetweenDates(start, end);
    const bool read = forEachBalanceKey(db, book, unit, include, exclude, end, includeUnreviewed,
                                        [&](const QStringList& key, const QList<CQoWalkRow>& rows) {
        CQoInterestAmounts a;
        walkInterest(rows, start, end, false, 1.0, 1.0, a);
        const double net = a.product[0] - a.product[1];
        const double turnover = analysisSign(net) >= 0 ? a.movement[1] : a.movement[0];
        // A period without days has no average rather than a division by zero.
        const double average = days != 0 ? net / days : 0.0;
        if (!lowest.isEmpty() || !highest.isEmpty()) {
            if (average < 0.001 || turnover < 0.001)
                return;
            const double turnoverDays = days * average / turnover;
            if (!lowest.isEmpty() && lowest.toDouble() - kAnalysisTiny > turnoverDays)
                return;
            if (!highest.isEmpty() && turnoverDays > highest.toDouble() + kAnalysisTiny)
                return;
        }
        appendAnalysisRow(set, key, book, QStringLiteral("0"), {average, 0, turnover});
    });
    return read ? set.Count() : -1;
}

void CCwBill::ComputeAgeing(CQodbs* db, int book, const QString& asOf, bool includeUnreviewed, const QString& lowest,
                            const QString& highest, CQoAgeingAmounts& result)
{
    QList<CQoWalkRow> rows;
    selectBalanceKeyRows(*this, db, book, asOf, includeUnreviewed, rows);
    walkAgeing(rows, asOf, lowest, highest, result);
}

int CCwBill::ComputeAgeingRows(CQodbs* db, int book, const QString& unit, const QString& include,
                               const QString& exclude, const QString& asOf, bool includeUnreviewed,
                               const QString& lowest, const QString& highest, CQoPeriodAmounts& set)
{
    const bool read = forEachBalanceKey(db, book, unit, include, exclude, asOf, includeUnreviewed,
                                        [&](const QStringList& key, const QList<CQoWalkRow>& rows) {
        CQoAgeingAmounts a;
        walkAgeing(rows, asOf, lowest, highest, a);
        appendAnalysisRow(set, key, book, QStringLiteral("1"), QList<double>(a.buckets, a.buckets + 7));
        appendAnalysisRow(set, key, book, QStringLiteral("0"), {a.aged, a.amountDays});
    });
    return read ? set.Count() : -1;
}
