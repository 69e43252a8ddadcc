#include "ledger/CCwBill.h"
#include "ledger/LedgerQueries.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"

#include <cmath>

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

// The key's rows before the date, openings first, in date order.
int selectBalanceKeyRows(CCwBill& key, CQodbs* db, int book, const QString& before, bool includeUnreviewed,
                  QList<CQords>& rows)
{
    const QString where = QStringLiteral("Where ") + MakeDateCondition(before, QStringLiteral("<"), QString())
        + QStringLiteral(" And ") + BuildBookCondition(book, key.GetUnit(), -1, 0, key, includeUnreviewed);
    const QString order = book == 1 ? QStringLiteral("Order By YE,T,CER,RN") : QStringLiteral("Order By YE,T,RN");
    return CCwBill(key).SelectBookRecords(db, book, 0, where, order, rows);
}

// One output row: the key's seventeen texts, the four marks and the seven amounts.
void appendAnalysisRow(CQoPeriodAmounts& set, const QStringList (&keys)[17], int k, int book, const QString& kind,
               const QList<double>& amounts)
{
    for (int c = 0; c < 17; ++c)
        set.texts[c] << keys[c].at(k);
    set.texts[17] << QStringLiteral("0");
    set.texts[18] << kind;
    set.texts[19] << (book == 1 ? QStringLiteral("0") : QStringLiteral("1"));
    set.texts[20] << QStringLiteral("A");
    for (int c = 0; c < 7; ++c)
        set.numbers[c] << (c < amounts.size() ? amounts.at(c) : 0.0);
}

void takeBalanceKey(CCwBill& work, const QStringList (&keys)[17], int k)
{
    work = CCwBill();
    for (int g = 0; g < 15; ++g)
        work.GetStr(CCwBill::ColAux0 + g) = keys[g].at(k);
    work.GetStr(CCwBill::ColAccount) = keys[15].at(k);
    work.SetUnit(keys[16].at(k));
}

} // namespace

int CCwBill::ListBalanceKeys(CQodbs* db, int book, const QString& unit, const QString& include,
                             const QString& exclude, const QString& dateLimit, bool includeUnreviewed,
                             QStringList (&keys)[17])
{
    const QString columns = balanceKeyColumns();
    QString sql = QStringLiteral("Select rtrim(%1) From %2 Where abs(MY)>.001 And %3")
                      .arg(QString(columns).replace(u',', QStringLiteral("),rtrim(")), GetBookTableName(false, book, 0),
                           MakeDateCondition(dateLimit, QStringLiteral("<"), QString()));
    *this = CCwBill();
    GetStr(ColAccount) = include;
    const QString chosen = BuildBookCondition(book, unit, -1, 0, *this, includeUnreviewed);
    if (!chosen.isEmpty())
        sql += QStringLiteral(" And ") + chosen;
    *this = CCwBill();
    GetStr(ColAccount) = exclude;
    const QString left = BuildAccountWhere(0, QString(), true, true);
    if (!left.isEmpty())
        sql += QStringLiteral(" And Not(") + left + u')';
    // Ordered, so that the tables list their keys alike on every engine.
    sql += QStringLiteral(" Group By %1 Order By %1").arg(columns);
    for (QStringList& list : keys)
        list.clear();
    const int n = db->QueryColumns(sql, keys, 17);
    if (n < 0) {
        for (QStringList& list : keys)
            list.clear();
    }
    return n;
}

void CCwBill::ComputeInterestProducts(CQodbs* db, int book, const QString& start, const QString& end, bool basis360,
                                      bool includeUnreviewed, double debitRate, double creditRate,
                                      CQoInterestAmounts& result)
{
    result = CQoInterestAmounts();
    QList<CQords> rows;
    if (selectBalanceKeyRows(*this, db, book, end, includeUnreviewed, rows) <= 0)
        return;
    CCwBill closing;
    closing.GetStr(ColDate) = end;
    rows << closing;
    double balance = 0;
    QString previous = start;
    for (const CQords& r : std::as_const(rows)) {
        const CCwBill row(r);
        QString date = row.GetStr(ColDate);
        const bool opening = row.GetStr(ColBalance) == QStringLiteral("0");
        const double amount = row.GetDouble(ColAmount);
        const int f = int(row.GetLong(ColDirection));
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
    }
    result.product[1] = -result.product[1];
    result.interest[0] = debitRate * result.product[0] / 1000;
    result.interest[1] = result.product[1] * creditRate / 1000;
}

int CCwBill::ComputeInterestRows(CQodbs* db, int book, const QString& unit, const QString& include,
                                 const QString& exclude, const QString& start, const QString& end, bool basis360,
                                 bool includeUnreviewed, bool withProducts, double debitRate, double creditRate,
                                 CQoPeriodAmounts& set)
{
    QStringList keys[17];
    const int n = ListBalanceKeys(db, book, unit, include, exclude, end, includeUnreviewed, keys);
    for (int k = 0; k < n; ++k) {
        takeBalanceKey(*this, keys, k);
        CQoInterestAmounts a;
        ComputeInterestProducts(db, book, start, end, basis360, includeUnreviewed, debitRate, creditRate, a);
        if (std::fabs(a.product[0]) <= 1e-6 && std::fabs(a.product[1]) <= 1e-6)
            continue;
        appendAnalysisRow(set, keys, k, book, QStringLiteral("0"), {a.interest[0] - a.interest[1], a.interest[0], a.interest[1]});
        if (withProducts)
            appendAnalysisRow(set, keys, k, book, QStringLiteral("1"), {a.product[0] - a.product[1], a.product[0], a.product[1]});
    }
    return set.Count();
}

int CCwBill::ComputeTurnoverRows(CQodbs* db, int book, const QString& unit, const QString& include,
                                 const QString& exclude, const QString& start, const QString& end,
                                 bool includeUnreviewed, const QString& lowest, const QString& highest,
                                 CQoPeriodAmounts& set)
{
    QStringList keys[17];
    const int n = ListBalanceKeys(db, book, unit, include, exclude, end, includeUnreviewed, keys);
    const int days = DaysBetweenDates(start, end);
    for (int k = 0; k < n; ++k) {
        takeBalanceKey(*this, keys, k);
        CQoInterestAmounts a;
        ComputeInterestProducts(db, book, start, end, false, includeUnreviewed, 1.0, 1.0, a);
        const double net = a.product[0] - a.product[1];
        const double turnover = analysisSign(net) >= 0 ? a.movement[1] : a.movement[0];
        // A period without days has no average rather than a division by zero.
        const double average = days != 0 ? net / days : 0.0;
        if (!lowest.isEmpty() || !highest.isEmpty()) {
            if (average < 0.001 || turnover < 0.001)
                continue;
            const double turnoverDays = days * average / turnover;
            if (!lowest.isEmpty() && lowest.toDouble() - kAnalysisTiny > turnoverDays)
                continue;
            if (!highest.isEmpty() && turnoverDays > highest.toDouble() + kAnalysisTiny)
                continue;
        }
        appendAnalysisRow(set, keys, k, book, QStringLiteral("0"), {average, 0, turnover});
    }
    return set.Count();
}

void CCwBill::ComputeAgeing(CQodbs* db, int book, const QString& asOf, bool includeUnreviewed, const QString& lowest,
                            const QString& highest, CQoAgeingAmounts& result)
{
    result = CQoAgeingAmounts();
    QList<CQords> rows;
    if (selectBalanceKeyRows(*this, db, book, asOf, includeUnreviewed, rows) <= 0)
        return;
    double balance = 0;
    for (const CQords& r : std::as_const(rows))
        balance += r.GetLong(ColDirection) * r.GetDouble(ColAmount);
    const int side = analysisSign(balance);
    if (side == 0)
        return;
    double remainder = std::fabs(balance);
    for (qsizetype i = rows.size() - 1; i >= 0 && std::fabs(remainder) >= 0.001; --i) {
        const CQords& row = rows.at(i);
        double amount = row.GetDouble(ColAmount);
        // Rows of the other side (payments against invoices) have no age of their own.
        if (row.GetLong(ColDirection) * amount * side < -kAnalysisTiny)
            continue;
        if (remainder - std::fabs(amount) < -0.001)
            amount = remainder;
        const QString date = row.GetStr(ColDate);
        int months = 0, totalDays = 0, days = 0;
        DateTextDiff(date, asOf, days, false, months, totalDays);
        const int age = months * 100 + days;
        const int bucket = age < 100 ? 0 : age < 300 ? 1 : age < 600 ? 2 : age < 1200 ? 3 : age < 2400 ? 4 : age < 3600 ? 5 : 6;
        const int dayCount = DaysBetweenDates(date, asOf);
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

int CCwBill::ComputeAgeingRows(CQodbs* db, int book, const QString& unit, const QString& include,
                               const QString& exclude, const QString& asOf, bool includeUnreviewed,
                               const QString& lowest, const QString& highest, CQoPeriodAmounts& set)
{
    QStringList keys[17];
    const int n = ListBalanceKeys(db, book, unit, include, exclude, asOf, includeUnreviewed, keys);
    for (int k = 0; k < n; ++k) {
        takeBalanceKey(*this, keys, k);
        CQoAgeingAmounts a;
        ComputeAgeing(db, book, asOf, includeUnreviewed, lowest, highest, a);
        appendAnalysisRow(set, keys, k, book, QStringLiteral("1"), QList<double>(a.buckets, a.buckets + 7));
        appendAnalysisRow(set, keys, k, book, QStringLiteral("0"), {a.aged, a.amountDays});
    }
    return set.Count();
}
