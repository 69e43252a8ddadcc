#include "ledger/CCwBill.h"
#include "ledger/LedgerQueries.h"

#include "foundation/database/QoDbDriver.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"

#include "accounts/CQoPrj.h"

#include <QHash>

#include <array>
#include <cmath>
#include <functional>
#include <cstring>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// The amounts (MY) of a combination's rows of one day, one direction (F) and one sign class:
// what the walks read of the rows, which the engine or the reader adds up.
struct CQoDaySum {
    QString date;         // interest: empty for the balance brought forward
    bool opening = false; // ageing: the opening rows, which come first
    int f = 0;
    int sign = 1;         // -2 below -0.001, -1 below 0, 1 up to 0.001 (or none), 2 above
    double amount = 0;
};

// How the walks' rows are grouped besides their combination: the interest and the turnover
// by day from the start on, everything before it (openings too) brought forward as one; the
// ageing by opening mark and day.
struct CQoWalkDays {
    bool opening = false;
    QString date;
    // What the walk reads of the sign classes: the ageing weighs a class's size, the turnover
    // shows only the combinations with an amount above 0.001. The interest reads neither: a
    // combination whose amounts are all within 0.001 of zero has no products to show.
    enum Signs { NoSigns, Moved, Classes } signs = Classes;
    // Whether the sums come by direction (F). A walk that reads only what each row adds to the
    // balance takes a server's rows without their direction, the amounts turned by it (F*MY),
    // and the sign classes, where it reads them, those of the turned amounts: a column fewer
    // to group by, and one group where a day holds rows of both directions that move the
    // balance alike (about a twentieth of the server's work). The interest's products read
    // each day's change alone; the ageing reads the rows on the balance's side by day, and
    // those of one day, class and side add up to what it takes from them one by one. The
    // sums differ from the old ones only far below the cent. They then stand as debit rows
    // (F 1), so movements added up by side are no figures of the rows. An engine here hands
    // its rows over with their direction.
    bool byDirection = true;
};

CQoWalkDays interestDays(const QString& start, CQoWalkDays::Signs signs, bool byDirection = true)
{
    // The rows brought forward to the start: the openings, and the rows dated before it.
    LedgerSelection openings;
    openings.rows = LedgerSelection::Openings;
    LedgerSelection forward = openings;
    if (!start.isEmpty()) {
        LedgerSelection before;
        before.before = start;
        before.byDates = true;
        forward.rows = LedgerSelection::AllRows;
        forward.anyOf = {openings, before};
    }
    // Written in rather than bound: the term is grouped by as well, and a server matches the
    // select's term to the Group By's only when both hold the same text.
    return {false, BuildLedgerCase(forward, {QStringLiteral("''"), {}}, QStringLiteral("T")).Inline(), signs, byDirection};
}

CQoWalkDays ageingDays()
{
    return {true, QStringLiteral("T"), CQoWalkDays::Classes, false};
}

// The separator of the key texts: below every character a code holds, so that the joined
// texts sort as the lists of their parts do.
const QChar kKeySeparator(0x1f);
constexpr char kKeySeparatorByte = 0x1f;

// 1 for the opening rows, which the ageing walks first.
QString openingColumn()
{
    LedgerSelection openings;
    openings.rows = LedgerSelection::Openings;
    return BuildLedgerCase(openings, {QStringLiteral("1"), {}}, QStringLiteral("0")).Inline();
}

const QString kSignColumn =
    QStringLiteral("Case When MY<-0.001 Then -2 When MY<0 Then -1 When MY>0.001 Then 2 Else 1 End");
// The sign class of a server's amount turned by its direction: its amounts are whole cents,
// so only zero lies within 0.001 of zero. A row without a direction adds nothing either way.
const QString kTurnedSignColumn =
    QStringLiteral("Case When MY=0 Then 1 When (F>0 And MY>0) Or (F<=0 And MY<0) Then 2 Else -2 End");

// The auxiliary groups a book's rows are grouped by one by one on a server: those its chart's
// accounts carry. The others are grouped together by one expression that costs little while
// they are empty, as they are in a book whose chart carries none of them; their texts still
// count when a row holds one. Every group when the chart cannot say, and for an engine that
// hands its rows over ungrouped.
std::array<bool, 15> groupsOfChart(CQodbs* db, int book)
{
    std::array<bool, 15> own;
    own.fill(true);
    std::array<int, kQoAuxGroups> used{};
    if (!db->ReadsRowsInProcess() && book == QoLedgerBook1 && CQoPrj().CollectUsedAuxiliaryGroups(db, QoAccountLedger, used)) {
        for (size_t g = 0; g < own.size(); ++g)
            own[g] = g < used.size() && used[g] != 0;
    }
    return own;
}

// The day sums of the rows of the table under the condition and visit once per combination
// K0..K14, KNO, HDO (keyed), or once for all the rows (not keyed, with an empty key), with
// its 17 trimmed texts and its sums, openings first, then by date. Keyed, only combinations
// that hold an amount above 0.001 are visited, in the order of their texts. A server adds the
// rows up by hashing and sends the sums, grouped by the groups of own one by one and by the
// others together; an engine in this program hands its rows over as they are and the reader
// adds them up, sparing the engine's sort. visiting is told how many combinations will be
// visited, before the first. False when the statement fails (nothing was visited then).
bool forEachBalanceKey(CQodbs* db, const QString& table, const QString& condition, bool keyed, const CQoWalkDays& days,
                       const std::array<bool, 15>& own,
                       const std::function<void(const QStringList&, const QList<CQoDaySum>&)>& visit,
                       const std::function<void(qsizetype)>& visiting = {})
{
    const bool grouped = !db->ReadsRowsInProcess();
    const QStringList keyNames = balanceKeyColumns().split(u',');
    QStringList select;
    QStringList groups;
    // Where each of the 17 texts comes from: a column of the result, or (-1) a part of the
    // together-grouped texts, which come last of the key columns.
    QList<int> source;
    if (keyed) {
        QStringList together;
        QStringList empty;
        for (int c = 0; c < keyNames.size(); ++c) {
            if (!grouped || c >= 15 || own[size_t(c)]) {
                source << int(groups.size());
                groups << keyNames.at(c);
            } else {
                source << -1;
                together << QStringLiteral("coalesce(rtrim(%1),'')").arg(keyNames.at(c));
                empty << QStringLiteral("octet_length(%1)").arg(keyNames.at(c));
            }
        }
        // Empty columns give one empty text at the cost of their lengths; a null length (a
        // null column) takes the joined texts, which read it as empty.
        if (!together.isEmpty())
            groups << QStringLiteral("Case When %1=0 Then '' Else %2 End")
                          .arg(empty.join(u'+'), together.join(QStringLiteral("||'") + kKeySeparator + QStringLiteral("'||")));
    }
    const int keyColumns = int(groups.size());
    const int togetherColumn = keyColumns > 0 && source.contains(-1) ? keyColumns - 1 : -1;
    if (days.opening)
        groups << openingColumn();
    groups << days.date;
    const bool byDirection = !grouped || days.byDirection;
    if (byDirection)
        groups << QStringLiteral("F");
    // A server's amounts are exact to the cent, so a walk that reads no sign classes leaves
    // them out of the grouping, which costs about a tenth of the statement: a combination it
    // then visits without an amount above 0.001 has only zero sums. One that reads only which
    // combinations moved asks each group whether one of its amounts is other than zero, rather
    // than grouping by it: a day's zero rows then add nothing to its group instead of making
    // one of their own. The rows an engine here hands over keep their class, which tells the
    // amounts between zero and 0.001 apart.
    const CQoWalkDays::Signs signs = grouped ? days.signs : CQoWalkDays::Classes;
    QString movedColumn;
    if (signs == CQoWalkDays::Moved)
        movedColumn = QStringLiteral("bool_or(MY<>0)");
    else if (signs == CQoWalkDays::Classes)
        groups << (byDirection ? kSignColumn : kTurnedSignColumn);
    // The server sums the amounts as doubles, as the reader adds up an engine's rows: a sum of
    // exact numbers keeps a state that the parallel plan writes out and reads back for each
    // partial group, about a fifth of the statement's time, while sums of cents as doubles
    // differ from the exact ones only far below the cent.
    select << groups;
    if (!movedColumn.isEmpty())
        select << movedColumn;
    if (!grouped)
        select << QStringLiteral("MY");
    else if (byDirection)
        select << QStringLiteral("Sum(Cast(MY As Double Precision))");
    else
        select << QStringLiteral("Sum(F*Cast(MY As Double Precision))");
    QString sql = QStringLiteral("Select %1 From %2").arg(select.join(u','), table);
    if (!condition.isEmpty())
        sql += QStringLiteral(" Where ") + condition;
    if (grouped)
        sql += QStringLiteral(" Group By ") + groups.join(u',');

    // A combination's texts are its key bytes, which its look-up views; a sum is found by the
    // combination, the day (by its place among the days read), the direction and the sign
    // class, so that a row makes no text of its own and only a new combination or day keeps
    // its bytes.
    struct Combination {
        QByteArray key;
        bool moved = false;
    };
    struct SumKey {
        qsizetype combination;
        int day;
        qint32 f;
        int mark; // the sign class and, above it, the opening mark
        bool operator==(const SumKey&) const = default;
    };
    struct SumKeyHash {
        size_t operator()(const SumKey& k) const
        {
            size_t h = std::hash<qsizetype>()(k.combination);
            for (const size_t part : {size_t(k.day), size_t(quint32(k.f)), size_t(k.mark)})
                h = h * 1000003u ^ part;
            return h;
        }
    };
    std::vector<Combination> combinations;
    std::unordered_map<std::string_view, qsizetype> combinationOf;
    std::vector<QByteArray> dayBytes; // what the views of dayOf look at
    std::vector<QString> dayTexts;
    std::unordered_map<std::string_view, int> dayOf;
    QList<CQoDaySum> sums;
    std::vector<int> sumDays; // the day of each sum, by its place among the days read
    // The combination of each sum: the sums of each are gathered after the reading, in the
    // order they were read, rather than each combination keeping a list of its own.
    std::vector<qsizetype> sumOwners;
    std::unordered_map<SumKey, qsizetype, SumKeyHash> sumOf;
    const int dateColumn = keyColumns + (days.opening ? 1 : 0);
    const int signColumn = dateColumn + (byDirection ? 2 : 1);
    const int amountColumn = signColumn + (signs == CQoWalkDays::NoSigns ? 0 : 1);
    // A row's key texts are joined in one buffer, grown rarely.
    std::string slot(256, '\0');
    size_t length = 0;
    const auto room = [&slot, &length](size_t size) {
        if (length + size > slot.size())
            slot.resize(2 * (length + size));
        return slot.data() + length;
    };
    qsizetype lastCombination = -1;
    int lastDay = -1;
    const int read = db->ForEachRow(sql, [&](const CQoRowView& row) {
        // The combination's texts as the engine's rtrim leaves them.
        length = 0;
        QByteArrayView together = togetherColumn >= 0 ? row.Text(togetherColumn) : QByteArrayView();
        for (qsizetype c = 0; c < source.size(); ++c) {
            QByteArrayView text;
            if (source.at(c) >= 0) {
                text = row.Text(source.at(c));
                while (!text.isEmpty() && text.back() == ' ')
                    text.chop(1);
            } else if (!together.isEmpty()) {
                // The next of the joined texts, which the engine trimmed.
                const qsizetype end = together.indexOf(kKeySeparatorByte);
                text = end < 0 ? together : together.first(end);
                together = end < 0 ? QByteArrayView() : together.sliced(end + 1);
            }
            char* to = room(size_t(text.size()) + 1);
            if (c > 0)
                *to++ = kKeySeparatorByte;
            if (!text.isEmpty())
                std::memcpy(to, text.data(), size_t(text.size()));
            length = size_t(to - slot.data()) + size_t(text.size());
        }
        // Rows of one combination mostly come together: the last one is asked first.
        const std::string_view keyText(slot.data(), length);
        qsizetype owner = lastCombination;
        if (owner < 0 || keyText != std::string_view(combinations[size_t(owner)].key.constData(),
                                                     size_t(combinations[size_t(owner)].key.size()))) {
            auto at = combinationOf.find(keyText);
            if (at == combinationOf.end()) {
                combinations.push_back({QByteArray(slot.data(), qsizetype(length)), false});
                const QByteArray& kept = combinations.back().key;
                at = combinationOf.emplace(std::string_view(kept.constData(), size_t(kept.size())),
                                           qsizetype(combinations.size() - 1)).first;
            }
            owner = at->second;
            lastCombination = owner;
        }
        // The day, direction and sign class.
        const bool opening = days.opening && row.Number(keyColumns) != 0;
        const QByteArrayView date = row.Text(dateColumn);
        const std::string_view dateText(date.data(), size_t(date.size()));
        int day = lastDay;
        if (day < 0 || dateText != std::string_view(dayBytes[size_t(day)].constData(), size_t(dayBytes[size_t(day)].size()))) {
            auto at = dayOf.find(dateText);
            if (at == dayOf.end()) {
                dayBytes.emplace_back(date.data(), date.size());
                dayTexts.push_back(QString::fromUtf8(date).trimmed());
                const QByteArray& kept = dayBytes.back();
                at = dayOf.emplace(std::string_view(kept.constData(), size_t(kept.size())), int(dayBytes.size() - 1)).first;
            }
            day = at->second;
            lastDay = day;
        }
        const qint32 f = byDirection ? qint32(row.Number(dateColumn + 1)) : 1;
        int sign = 1;
        if (signs == CQoWalkDays::Classes)
            sign = int(row.Number(signColumn));
        else if (signs == CQoWalkDays::Moved && row.Number(signColumn) != 0)
            sign = 2;
        const SumKey key{owner, day, f, (opening ? 8 : 0) + 3 + sign};
        auto at = sumOf.find(key);
        if (at == sumOf.end()) {
            Combination& combination = combinations[size_t(owner)];
            sumOwners.push_back(owner);
            combination.moved = combination.moved || signs == CQoWalkDays::NoSigns || sign == 2 || sign == -2;
            at = sumOf.emplace(key, sums.size()).first;
            sums.append({dayTexts[size_t(day)], opening, f, sign, 0});
            sumDays.push_back(day);
        }
        sums[at->second].amount += row.Number(amountColumn);
    });
    if (read < 0)
        return false;
    // The combinations visited, in the order of their lists of texts. The joined UTF-8 bytes
    // sort so unless a text holds a character below the separator or one that UTF-16 writes
    // in two units (a four-byte sequence, which sorts otherwise in bytes); a byte no UTF-8
    // text begins a character with takes the lists too.
    QList<qsizetype> order;
    order.reserve(qsizetype(combinations.size()));
    bool bytesSort = true;
    for (size_t i = 0; i < combinations.size(); ++i) {
        if (keyed && !combinations[i].moved)
            continue;
        order << qsizetype(i);
        for (const char c : combinations[i].key)
            bytesSort = bytesSort && uchar(c) >= uchar(kKeySeparatorByte) && uchar(c) < 0xf0;
    }
    // A combination's texts, each part of its key bytes made a text on its own; the empty
    // parts, most of them, share one empty text.
    static const QString kEmptyPart = QString::fromUtf8(QByteArrayView("", 0));
    const auto textsOf = [keyed](const QByteArray& key) {
        QStringList texts;
        if (!keyed)
            return texts;
        texts.reserve(17);
        QByteArrayView rest(key);
        for (;;) {
            const qsizetype end = rest.indexOf(kKeySeparatorByte);
            const QByteArrayView part = end < 0 ? rest : rest.first(end);
            texts << (part.isEmpty() && !part.isNull() ? kEmptyPart : QString::fromUtf8(part));
            if (end < 0)
                break;
            rest = rest.sliced(end + 1);
        }
        return texts;
    };
    QList<QStringList> keys(combinations.size());
    if (!bytesSort) {
        for (qsizetype i : std::as_const(order))
            keys[i] = textsOf(combinations[size_t(i)].key);
    }
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return bytesSort ? combinations[size_t(a)].key < combinations[size_t(b)].key : keys.at(a) < keys.at(b);
    });
    if (visiting)
        visiting(order.size());
    // The days read ranked by their texts, equal texts alike, so that a combination's sums are
    // ordered by numbers rather than by their texts.
    std::vector<int> dayRank(dayTexts.size());
    {
        std::vector<int> byText(dayTexts.size());
        std::iota(byText.begin(), byText.end(), 0);
        std::sort(byText.begin(), byText.end(), [&dayTexts](int a, int b) { return dayTexts[size_t(a)] < dayTexts[size_t(b)]; });
        int rank = 0;
        for (size_t k = 0; k < byText.size(); ++k) {
            if (k > 0 && dayTexts[size_t(byText[k - 1])] != dayTexts[size_t(byText[k])])
                ++rank;
            dayRank[size_t(byText[k])] = rank;
        }
    }
    // A sum's place in the walk: the openings first, then by day; equal places keep the order
    // the sums were read in.
    const auto before = [&sums, &sumDays, &dayRank](qsizetype a, qsizetype b) {
        if (sums.at(a).opening != sums.at(b).opening)
            return sums.at(a).opening;
        return dayRank[size_t(sumDays[size_t(a)])] < dayRank[size_t(sumDays[size_t(b)])];
    };
    // The sums of each combination, in the order they were read: those of combination i from
    // sumsFrom[i] to sumsFrom[i + 1] in ownSums.
    std::vector<qsizetype> sumsFrom(combinations.size() + 1, 0);
    for (const qsizetype owner : sumOwners)
        ++sumsFrom[size_t(owner) + 1];
    for (size_t i = 1; i < sumsFrom.size(); ++i)
        sumsFrom[i] += sumsFrom[i - 1];
    std::vector<qsizetype> ownSums(sumOwners.size());
    {
        std::vector<qsizetype> next(sumsFrom.begin(), sumsFrom.end() - 1);
        for (size_t j = 0; j < sumOwners.size(); ++j)
            ownSums[size_t(next[size_t(sumOwners[j])]++)] = qsizetype(j);
    }
    QList<CQoDaySum> rows;
    std::vector<qsizetype> walk;
    for (qsizetype i : std::as_const(order)) {
        const Combination& combination = combinations[size_t(i)];
        if (bytesSort)
            keys[i] = textsOf(combination.key);
        walk.assign(ownSums.begin() + sumsFrom[size_t(i)], ownSums.begin() + sumsFrom[size_t(i) + 1]);
        // A combination holds a few sums as a rule: those are put in place one by one, which
        // asks for no buffer as the stable sort does.
        if (walk.size() <= 32) {
            for (size_t k = 1; k < walk.size(); ++k) {
                const qsizetype moved = walk[k];
                size_t to = k;
                for (; to > 0 && before(moved, walk[to - 1]); --to)
                    walk[to] = walk[to - 1];
                walk[to] = moved;
            }
        } else {
            std::stable_sort(walk.begin(), walk.end(), before);
        }
        rows.clear();
        for (const qsizetype j : walk)
            rows << sums.at(j);
        visit(keys.at(i), rows);
    }
    return true;
}

// The unit's own balances, as the books and balance tables read them: an opening held against
// a group unit is the consolidation's part of an opening, not a balance of its own.
CQoBookFilter ownBalances()
{
    return CQoBookFilter{.relatedSelection = 0, .relatedUnit = QString(), .openingForm = 1, .openingSides = 1};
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
    rows.related = ownBalances();
    pattern = CCwBill();
    pattern.GetStr(CCwBill::ColAccount) = exclude;
    LedgerSelection left;
    left.IncludeAccountOf(pattern);
    for (int key = 0; key <= LedgerSelection::KeyAccount; ++key)
        rows.exclude[key] = left.include[key];
    return BuildLedgerWhere(rows).Inline();
}

// The condition (without "Where ") of the rows of one key: before the date, openings too.
QString balanceKeyCondition(CCwBill& key, int book, const QString& before, bool includeUnreviewed)
{
    LedgerSelection keyRows = BookSelection(book, key.GetUnit(), key, true, true, -1, 0, includeUnreviewed, 0);
    keyRows.before = before;
    keyRows.related = ownBalances();
    return BuildLedgerWhere(keyRows).Inline();
}

// The differences between two days the walks ask for, each worked out once: the rows of all
// the combinations fall on the few days of the period, and working out a difference from the
// texts costs far more than finding it again.
class CQoDayDifferences {
public:
    explicit CQoDayDifferences(bool basis360) : m_basis360(basis360) {}
    struct Difference {
        int partDays = 0;
        int months = 0;
        int days = 0;
    };
    // DateTextDiff of the two days on the basis of the walk.
    const Difference& Between(const QString& from, const QString& to)
    {
        // Days of eight digits, as the books write them, are found by the number of both,
        // which costs less to find than the two texts.
        qint64 digits = 0;
        if (eightDigits(from, digits) && eightDigits(to, digits)) {
            auto found = m_byDigits.find(digits);
            if (found == m_byDigits.end()) {
                Difference d;
                DateTextDiff(from, to, d.partDays, m_basis360, d.months, d.days);
                found = m_byDigits.emplace(digits, d).first;
            }
            return found->second;
        }
        auto at = m_known.constFind(std::pair(from, to));
        if (at == m_known.cend()) {
            Difference d;
            DateTextDiff(from, to, d.partDays, m_basis360, d.months, d.days);
            at = m_known.insert(std::pair(from, to), d);
        }
        return *at;
    }
    int DaysBetween(const QString& from, const QString& to) { return Between(from, to).days; }

private:
    // Appends the eight digits of a day to number; false for any other text.
    static bool eightDigits(const QString& day, qint64& number)
    {
        if (day.size() != 8)
            return false;
        for (const QChar c : day) {
            if (c < u'0' || c > u'9')
                return false;
            number = number * 10 + (c.unicode() - u'0');
        }
        return true;
    }

    bool m_basis360;
    QHash<std::pair<QString, QString>, Difference> m_known;
    std::unordered_map<qint64, Difference> m_byDigits;
};

// The balance-day products from the start to the day before end: each stretch of days adds
// balance × days to the side of the balance, rounded to cents at each step; what is brought
// forward (the rows before the start and the openings) only makes the starting balance. The
// movements of the period are summed by side besides.
void walkInterest(const QList<CQoDaySum>& rows, const QString& start, const QString& end, CQoDayDifferences& differences,
                  double debitRate, double creditRate, CQoInterestAmounts& result)
{
    result = CQoInterestAmounts();
    if (rows.isEmpty())
        return;
    double balance = 0;
    QString previous = start;
    const auto step = [&](const QString& date, double change) {
        if (date > previous) {
            const double product = differences.DaysBetween(previous, date) * balance;
            double& side = result.product[balance > -kAnalysisTiny ? 0 : 1];
            side = RoundDecimal(2, side + product);
        }
        balance += change;
        previous = date;
    };
    for (const CQoDaySum& row : rows) {
        const bool broughtForward = row.date.isEmpty();
        if (!broughtForward && row.f != 0)
            result.movement[row.f > 0 ? 0 : 1] += row.amount;
        step(broughtForward ? start : row.date, row.f * row.amount);
    }
    // The closing mark the day after the end makes the last day earn its share.
    step(end, 0);
    result.product[1] = -result.product[1];
    result.interest[0] = debitRate * result.product[0] / 1000;
    result.interest[1] = result.product[1] * creditRate / 1000;
}

// The balance aged against the rows on its side, newest first; lowest and highest bound the
// age in days of the rows that count (empty: none).
void walkAgeing(const QList<CQoDaySum>& rows, const QString& asOf, const QString& lowest, const QString& highest,
                CQoDayDifferences& differences, CQoAgeingAmounts& result)
{
    result = CQoAgeingAmounts();
    double balance = 0;
    for (const CQoDaySum& row : rows)
        balance += row.f * row.amount;
    const int side = analysisSign(balance);
    if (side == 0)
        return;
    double remainder = std::fabs(balance);
    for (qsizetype i = rows.size() - 1; i >= 0 && std::fabs(remainder) >= 0.001; --i) {
        const CQoDaySum& row = rows.at(i);
        // Rows of the other side (payments against invoices) have no age of their own.
        const int rowSide = (row.f > 0 ? 1 : row.f < 0 ? -1 : 0) * (row.sign < 0 ? -1 : 1);
        if (rowSide * side < 0)
            continue;
        // The rows of one sign class add up to the sum of their sizes.
        double amount = std::fabs(row.amount);
        if (remainder - amount < -0.001)
            amount = remainder;
        // The whole days of the difference are the day count the limits and the average take.
        const CQoDayDifferences::Difference& difference = differences.Between(row.date, asOf);
        const int age = difference.months * 100 + difference.partDays;
        const int bucket = age < 100 ? 0 : age < 300 ? 1 : age < 600 ? 2 : age < 1200 ? 3 : age < 2400 ? 4 : age < 3600 ? 5 : 6;
        const int dayCount = difference.days;
        const bool outside = (!lowest.isEmpty() && dayCount < lowest.toInt()) || (!highest.isEmpty() && dayCount > highest.toInt());
        if (!outside) {
            result.buckets[bucket] += amount;
            result.aged += amount;
            result.amountDays += amount * dayCount;
        }
        remainder -= amount;
    }
    result.aged *= side;
}

// Room for count more output rows, so that appending them moves no list.
void reserveAnalysisRows(CQoPeriodAmounts& set, qsizetype count)
{
    for (QStringList& texts : set.texts)
        texts.reserve(texts.size() + count);
    for (QList<double>& numbers : set.numbers)
        numbers.reserve(numbers.size() + count);
}

// One output row: the key's seventeen texts, the four marks and the seven amounts.
void appendAnalysisRow(CQoPeriodAmounts& set, const QStringList& key, int book, const QString& kind,
                       std::span<const double> amounts)
{
    for (int c = 0; c < 17; ++c)
        set.texts[c] << key.at(c);
    set.texts[17] << QStringLiteral("0");
    set.texts[18] << kind;
    set.texts[19] << (book == 1 ? QStringLiteral("0") : QStringLiteral("1"));
    set.texts[20] << QStringLiteral("A");
    for (int c = 0; c < 7; ++c)
        set.numbers[c] << (size_t(c) < amounts.size() ? amounts[size_t(c)] : 0.0);
}

} // namespace

void CCwBill::ComputeInterestProducts(CQodbs* db, int book, const QString& start, const QString& end, bool basis360,
                                      bool includeUnreviewed, double debitRate, double creditRate,
                                      CQoInterestAmounts& result)
{
    result = CQoInterestAmounts();
    CQoDayDifferences differences(basis360);
    forEachBalanceKey(db, GetBookTableName(false, book, 0), balanceKeyCondition(*this, book, end, includeUnreviewed),
                      false, interestDays(start, CQoWalkDays::NoSigns), {}, [&](const QStringList&, const QList<CQoDaySum>& rows) {
        walkInterest(rows, start, end, differences, debitRate, creditRate, result);
    });
}

int CCwBill::ComputeInterestRows(CQodbs* db, int book, const QString& unit, const QString& include,
                                 const QString& exclude, const QString& start, const QString& end, bool basis360,
                                 bool includeUnreviewed, bool withProducts, double debitRate, double creditRate,
                                 CQoPeriodAmounts& set)
{
    CQoDayDifferences differences(basis360);
    const bool read = forEachBalanceKey(db, GetBookTableName(false, book, 0),
                                        balanceRowsCondition(book, unit, include, exclude, end, includeUnreviewed), true,
                                        interestDays(start, CQoWalkDays::NoSigns, false), groupsOfChart(db, book), [&](const QStringList& key, const QList<CQoDaySum>& rows) {
        // The products alone are shown: the movements of walkInterest are not read.
        CQoInterestAmounts a;
        walkInterest(rows, start, end, differences, debitRate, creditRate, a);
        if (std::fabs(a.product[0]) <= 1e-6 && std::fabs(a.product[1]) <= 1e-6)
            return;
        const double interest[] = {a.interest[0] - a.interest[1], a.interest[0], a.interest[1]};
        appendAnalysisRow(set, key, book, QStringLiteral("0"), interest);
        if (withProducts) {
            const double products[] = {a.product[0] - a.product[1], a.product[0], a.product[1]};
            appendAnalysisRow(set, key, book, QStringLiteral("1"), products);
        }
    }, [&set, withProducts](qsizetype visited) { reserveAnalysisRows(set, withProducts ? 2 * visited : visited); });
    return read ? set.Count() : -1;
}

int CCwBill::ComputeTurnoverRows(CQodbs* db, int book, const QString& unit, const QString& include,
                                 const QString& exclude, const QString& start, const QString& end,
                                 bool includeUnreviewed, const QString& lowest, const QString& highest,
                                 CQoPeriodAmounts& set)
{
    const int days = DaysBetweenDates(start, end);
    CQoDayDifferences differences(false);
    const bool read = forEachBalanceKey(db, GetBookTableName(false, book, 0),
                                        balanceRowsCondition(book, unit, include, exclude, end, includeUnreviewed), true,
                                        interestDays(start, CQoWalkDays::Moved), groupsOfChart(db, book), [&](const QStringList& key, const QList<CQoDaySum>& rows) {
        CQoInterestAmounts a;
        walkInterest(rows, start, end, differences, 1.0, 1.0, a);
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
        const double amounts[] = {average, 0, turnover};
        appendAnalysisRow(set, key, book, QStringLiteral("0"), amounts);
    }, [&set](qsizetype visited) { reserveAnalysisRows(set, visited); });
    return read ? set.Count() : -1;
}

void CCwBill::ComputeAgeing(CQodbs* db, int book, const QString& asOf, bool includeUnreviewed, const QString& lowest,
                            const QString& highest, CQoAgeingAmounts& result)
{
    result = CQoAgeingAmounts();
    CQoDayDifferences differences(false);
    forEachBalanceKey(db, GetBookTableName(false, book, 0), balanceKeyCondition(*this, book, asOf, includeUnreviewed),
                      false, ageingDays(), {}, [&](const QStringList&, const QList<CQoDaySum>& rows) {
        walkAgeing(rows, asOf, lowest, highest, differences, result);
    });
}

int CCwBill::ComputeAgeingRows(CQodbs* db, int book, const QString& unit, const QString& include,
                               const QString& exclude, const QString& asOf, bool includeUnreviewed,
                               const QString& lowest, const QString& highest, CQoPeriodAmounts& set)
{
    CQoDayDifferences differences(false);
    const bool read = forEachBalanceKey(db, GetBookTableName(false, book, 0),
                                        balanceRowsCondition(book, unit, include, exclude, asOf, includeUnreviewed), true,
                                        ageingDays(), groupsOfChart(db, book), [&](const QStringList& key, const QList<CQoDaySum>& rows) {
        CQoAgeingAmounts a;
        walkAgeing(rows, asOf, lowest, highest, differences, a);
        appendAnalysisRow(set, key, book, QStringLiteral("1"), std::span<const double>(a.buckets, 7));
        const double aged[] = {a.aged, a.amountDays};
        appendAnalysisRow(set, key, book, QStringLiteral("0"), aged);
    }, [&set](qsizetype visited) { reserveAnalysisRows(set, 2 * visited); });
    return read ? set.Count() : -1;
}
