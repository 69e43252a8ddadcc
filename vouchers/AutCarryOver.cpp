#include "vouchers/AutCarryOver.h"

#include "accounts/CQoPrj.h"
#include "accounts/ModuleStepHooks.h"
#include "calculator/FormulaTexts.h"
#include "codetables/CQodw.h"
#include "foundation/database/QoDbDriver.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"
#include "vouchers/AutTemplates.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kCarryGroups = 15;
constexpr double kCarryZero = 1e-7;

bool carryIsZero(double x)
{
    return std::fabs(x) <= kCarryZero;
}

// The account of the code in the unit into account; 1 found, 0 not, -1 on failure.
int findAccount(CQodbs* db, const QString& unit, const QString& code, CQoPrj& account)
{
    return account.FindByUnitCode(db, QoAccountLedger, unit, code, 0);
}

// The side of an account as the carry-over reads it, remembered for the lines that follow.
class CarrySides {
public:
    CarrySides(CQodbs* db, const QString& unit)
        : m_db(db)
        , m_unit(unit)
    {
    }
    // Reads the sides by ph 1 of all the codes at once, a few hundred a statement, rather than
    // one statement per account: a code without an account takes 1, as Side gives it. false
    // on failure.
    bool Preload(const QStringList& codes)
    {
        QStringList quoted;
        QSet<QString> wanted;
        for (const QString& code : codes) {
            if (!m_own.contains(code) && !wanted.contains(code)) {
                wanted.insert(code);
                quoted << QuoteText(code);
            }
        }
        CQoPrj reader;
        const QString field = reader.GetFieldNameByKind(QoKindCode);
        const QString unitCondition = CQordsSql::GetUnitWhereExact(reader, QoAccountLedger, 0, &m_unit).trimmed();
        constexpr int kPerStatement = 500;
        for (qsizetype first = 0; first < quoted.size(); first += kPerStatement) {
            const QString in = field + QStringLiteral(" In (") + quoted.mid(first, kPerStatement).join(u',') + u')';
            QList<CQords> rows;
            if (CQordsSql::Select(reader, m_db, QoAccountLedger,
                                  CombineConditions(1, unitCondition, in, 2) + reader.GetOrderBy(0), &rows)
                < 0)
                return false;
            for (const CQords& row : std::as_const(rows)) {
                const CQoPrj account(row);
                const QString code = account.GetCode().trimmed();
                if (!m_own.contains(code))
                    m_own.insert(code, account.GetLong(CQoPrj::ColDirection) < 0 ? -1 : 1);
            }
        }
        for (const QString& code : std::as_const(wanted)) {
            if (!m_own.contains(code))
                m_own.insert(code, 1);
        }
        return true;
    }
    // The side (1 or -1) of the line's account by ph 0 or 1; 1 when the account is not
    // found; 0 on failure.
    int Side(int ph, const QString& code)
    {
        if (ph == 1) {
            const auto known = m_own.constFind(code);
            if (known != m_own.constEnd())
                return *known;
            CQoPrj account;
            const int found = findAccount(m_db, m_unit, code, account);
            if (found < 0)
                return 0;
            const int side = found > 0 && account.GetLong(CQoPrj::ColDirection) < 0 ? -1 : 1;
            m_own.insert(code, side);
            return side;
        }
        if (m_firstLength > 0) {
            const auto known = m_firstLevel.constFind(code.left(m_firstLength));
            if (known != m_firstLevel.constEnd())
                return *known;
        }
        // The first-level account whose code begins the line's code: compared as a beginning,
        // so a "%" or "_" stored in a code is no wildcard.
        CQoPrj top;
        const QString where = QStringLiteral("Where FNO='' And \aMid\b(") + QuoteText(code)
            + QStringLiteral(",1,\aLen\b(rtrim(KNO)))=rtrim(KNO)")
            + CQordsSql::GetUnitWhereExact(top, QoAccountLedger, 2, &m_unit);
        QList<CQords> rows;
        if (CQordsSql::Select(top, m_db, QoAccountLedger, where + QStringLiteral(" Order By KNO"), &rows) < 0)
            return 0;
        if (rows.isEmpty())
            return 1;
        const CQoPrj first(rows.first());
        const QString firstCode = first.GetCode().trimmed();
        const int side = first.GetLong(CQoPrj::ColDirection) < 0 ? -1 : 1;
        if (m_firstLength == 0)
            m_firstLength = int(firstCode.size());
        m_firstLevel.insert(firstCode, side);
        return side;
    }

private:
    CQodbs* m_db;
    QString m_unit;
    QHash<QString, int> m_own;
    QHash<QString, int> m_firstLevel;
    int m_firstLength = 0;
};

// Lines kept one per account and auxiliary codes: a line added to them goes into the earlier
// one of its codes (turned to a positive first amount when asked), else at the end. The codes
// are looked up through an index, as a carry-over of a large chart merges thousands of lines.
class MergedLines {
public:
    explicit MergedLines(QList<CQords>& lines)
        : m_lines(lines)
    {
        for (int i = 0; i < m_lines.size(); ++i)
            m_index.insert(key(m_lines.at(i)), i);
    }
    // The line is a row of the ledger book (CCwBill's columns).
    void Add(const CQords& line, bool normalize) { Add(CQords(line), normalize); }
    // A line moved in keeps its values to itself, so that changing the merged lines later
    // copies none of them.
    void Add(CQords&& line, bool normalize)
    {
        QString k = key(line);
        const auto found = m_index.constFind(k);
        if (found == m_index.constEnd()) {
            m_index.insert(std::move(k), int(m_lines.size()));
            m_lines << std::move(line);
            return;
        }
        // Added up in place: a copy of the merged line would cost a new record every time.
        CQords& existing = m_lines[*found];
        CCwBill::AccumulateAmounts(existing, line);
        if (normalize)
            CCwBill::NormalizeSign(existing);
    }

private:
    static QString key(const CQords& row)
    {
        // Sized first and written in place: growing the text code by code, even into room
        // reserved for it, cost more than the rest of the merge.
        constexpr int kCodes = CCwBill::ColAux0 + kCarryGroups - CCwBill::ColAccount;
        const QString* codes[kCodes];
        qsizetype size = 0;
        for (int c = 0; c < kCodes; ++c) {
            codes[c] = &row.GetStr(CCwBill::ColAccount + c);
            size += codes[c]->size() + 1;
        }
        QString k(size, Qt::Uninitialized);
        QChar* at = k.data();
        for (const QString* code : codes) {
            std::copy(code->cbegin(), code->cend(), at);
            at += code->size();
            *at++ = u'\x1f';
        }
        return k;
    }

    QList<CQords>& m_lines;
    QHash<QString, int> m_index;
};

QString templatePrefix(const CAutDir& tmpl)
{
    return QStringLiteral("分录模板＜(%1)%2＞").arg(tmpl.GetCode(), tmpl.GetName());
}

} // namespace

namespace {

// The sums of one account text by account and auxiliary codes, in the order first read.
struct CarryTextSums {
    QList<QStringList> keys; // the account code, then the fifteen auxiliary codes
    QList<std::array<double, 3>> sums;
    // The codes as the statement sends them, joined: one text to look up rather than sixteen.
    QHash<QByteArray, qsizetype> at;
    bool unreviewed = false;

    // codes makes the key's codes the first time the joined codes come.
    template <typename Codes>
    void Add(const QByteArray& joined, const Codes& codes, const std::array<double, 3>& amounts)
    {
        const auto found = at.constFind(joined);
        if (found == at.cend()) {
            at.insert(joined, keys.size());
            keys << codes();
            sums << amounts;
            return;
        }
        for (int m = 0; m < 3; ++m)
            sums[*found][m] += amounts[m];
    }
};

// The balances of several account texts (the parts of a line's "13;22") read in one pass of
// the book, so that the lines come out as if each text were read alone: the rows are grouped
// by the set of texts they fall under besides account and auxiliary codes, and each group
// counts for every text of its set (a row under two texts counts for both). A group holding an
// unreviewed row only marks its texts; rows without a reviewer field count nowhere. The texts
// are taken in order: the first that cannot be split or that has unreviewed rows fails the
// whole.
int collectCarryOverTexts(CQodbs* db, const QString& unit, const QString& month, int ph, const QStringList& accountTexts,
                          QList<CQords>& out)
{
    QStringList texts;
    std::vector<LedgerSelection> selections;
    QString refusal;
    for (const QString& accountText : accountTexts) {
        const QString text = accountText.trimmed();
        if (text.isEmpty())
            continue;
        // The account codes, then each auxiliary group's codes (504;501\E201\A01).
        QString accounts = text;
        QStringList groups;
        if (!SplitTaggedText(accounts, groups)) {
            refusal = QStringLiteral("科目：") + text + QStringLiteral("辅助科目字段名序数超界");
            break;
        }
        LedgerSelection selection;
        selection.include[LedgerSelection::KeyAccount] = accounts;
        for (int k = 0; k < kQoTaggedGroups; ++k)
            selection.include[k] = groups.value(k);
        selection.wildcards = true;
        texts << text;
        selections.push_back(selection);
    }
    const auto refuse = [&] {
        if (refusal.isEmpty())
            return 1;
        db->SetErrorText(refusal);
        return 0;
    };
    if (texts.isEmpty())
        return refuse();

    LedgerSelection booked = UnitBookRows(unit);
    booked.voucherClass = 0;
    booked.to = month;
    const QString book = CCwBill::GetBookTableName(false, QoLedgerBook1, 0);
    // The codes are grouped and sent as stored; their trailing blanks are cut here, which
    // costs the engine nothing once a group.
    QString codeGroups = QStringLiteral("KNO");
    for (int k = 0; k < kCarryGroups; ++k)
        codeGroups += QStringLiteral(",K%1").arg(k);
    const QString& codes = codeGroups;
    // The sums and whether the group holds an unreviewed row, of the rows with a review state.
    // A quantity or foreign amount is multiplied only where it is not zero, which most rows'
    // are: the sums are the same, and the statement is no slower than the sum of the amounts.
    const QString sums = QStringLiteral("Sum(f*my),Sum(Case When nu<>0 Then f*nu End),Sum(Case When wb<>0 Then f*wb End),"
                                        "Max(Case When OPR1='' Then 1 Else 0 End)");
    std::vector<CarryTextSums> parts(size_t(texts.size()));
    // Up to thirty texts a statement, so that the set of a row's texts is one whole number.
    constexpr qsizetype kTextsPerStatement = 30;
    for (qsizetype first = 0; first < texts.size(); first += kTextsPerStatement) {
        const qsizetype count = std::min(kTextsPerStatement, texts.size() - first);
        QString set = QStringLiteral("1");
        if (count > 1) {
            QStringList bits;
            for (qsizetype b = 0; b < count; ++b) {
                const QString bit = QString::number(qint64(1) << b);
                bits << BuildLedgerCase(selections[size_t(first + b)], {bit, {}}, QStringLiteral("0")).Inline();
            }
            set = bits.join(u'+');
        }
        LedgerSelection textRows = booked;
        textRows.reviewStateKept = true;
        textRows.anyOf.assign(selections.begin() + first, selections.begin() + first + count);
        // The set is made of the codes alone, which the rows are grouped by: the engine works it
        // out once a group, not once a row.
        const QString sql = QStringLiteral("Select %1,%2,%3 From %4 Where %5 Group By %6")
                                .arg(set, codes, sums, book, BuildLedgerWhere(textRows).Inline(), codeGroups);
        // The rows are taken as they come, their sums as numbers and their codes as the engine
        // sends them, without their trailing blanks: texts are made only of the codes of a key
        // seen the first time, from the joined codes.
        QByteArray joined;
        std::array<qsizetype, 2 + kCarryGroups> ends {};
        const int rows = db->ForEachRow(sql, [&](const CQoRowView& row) {
            const qint64 mask = qint64(row.Number(0));
            const bool unreviewed = row.Number(5 + kCarryGroups) != 0;
            joined.clear();
            for (int c = 0; c <= kCarryGroups; ++c) {
                QByteArrayView code = row.Text(1 + c);
                while (!code.isEmpty() && code.back() == ' ')
                    code.chop(1);
                joined.append(code);
                ends[size_t(c) + 1] = joined.size();
                joined.append('\x1f');
            }
            const std::array<double, 3> amounts = {row.Number(2 + kCarryGroups), row.Number(3 + kCarryGroups),
                                                   row.Number(4 + kCarryGroups)};
            const auto codesOf = [&joined, &ends] {
                QStringList key;
                key.reserve(1 + kCarryGroups);
                for (int c = 0; c <= kCarryGroups; ++c) {
                    const qsizetype from = c == 0 ? 0 : ends[size_t(c)] + 1;
                    key << QString::fromUtf8(QByteArrayView(joined).sliced(from, ends[size_t(c) + 1] - from));
                }
                return key;
            };
            for (qsizetype b = 0; b < count; ++b) {
                if ((mask & (qint64(1) << b)) == 0)
                    continue;
                CarryTextSums& part = parts[size_t(first + b)];
                if (unreviewed)
                    part.unreviewed = true;
                else
                    part.Add(joined, codesOf, amounts);
            }
        });
        if (rows < 0)
            return 0;
    }

    CarrySides sides(db, unit);
    if (ph == 1) {
        QStringList accounts;
        for (const CarryTextSums& part : parts)
            for (const QStringList& key : part.keys)
                accounts << key.first();
        if (!sides.Preload(accounts))
            return 0;
    }
    MergedLines merged(out);
    // Each line starts as a copy of one blank row, which is cheaper than shaping a new one.
    const CCwBill blank;
    for (qsizetype p = 0; p < texts.size(); ++p) {
        const CarryTextSums& part = parts[size_t(p)];
        if (part.unreviewed) {
            // The example the operator is shown is the text's earliest unreviewed voucher.
            LedgerSelection unreviewed = booked;
            unreviewed.reviewStateKept = true;
            unreviewed.reviewer = QString();
            unreviewed.anyOf = {selections.at(size_t(p))};
            const QString example = db->GetText(QStringLiteral("Min(\a+(\bTT\a+\bCER\a+)\b) From %1 Where %2")
                                                    .arg(book, BuildLedgerWhere(unreviewed).Inline()))
                                        .trimmed();
            db->SetErrorText(QStringLiteral("还有涉及到科目＜%1＞的凭证未审核，例如：%2第%3号！")
                                 .arg(texts.at(p), FormatDateText(example.left(6)), example.mid(6).trimmed()));
            return 0;
        }
        for (qsizetype r = 0; r < part.keys.size(); ++r) {
            const std::array<double, 3>& amounts = part.sums.at(r);
            if (carryIsZero(amounts[0]) && carryIsZero(amounts[1]) && carryIsZero(amounts[2]))
                continue;
            const QStringList& key = part.keys.at(r);
            CCwBill line(blank);
            line.GetStr(CCwBill::ColAccount) = key.first();
            for (int k = 0; k < kCarryGroups; ++k)
                line.GetStr(CCwBill::ColAux0 + k) = key.at(1 + k);
            int d = 1;
            if (ph == 2) {
                for (double s : amounts) {
                    if (!carryIsZero(s)) {
                        d = s < 0 ? -1 : 1;
                        break;
                    }
                }
            } else {
                d = sides.Side(ph, key.first());
                if (d == 0)
                    return 0;
            }
            line.GetDouble(CCwBill::ColAmount) = d * amounts[0];
            line.GetDouble(CCwBill::ColQuantity) = d * amounts[1];
            line.GetDouble(CCwBill::ColForeign) = d * amounts[2];
            line.GetLong(CCwBill::ColDirection) = -d;
            merged.Add(std::move(line), false);
        }
    }
    return refuse();
}

} // namespace

LedgerSelection UnitBookRows(const QString& unit)
{
    LedgerSelection rows;
    rows.IncludeExactly(LedgerSelection::KeyUnit, unit);
    rows.rowsWithoutUnit = !unit.isEmpty() && !CCwBill().IsUnitStrict(QoLedgerBook1);
    return rows;
}

int CollectCarryOverBalances(CQodbs* db, const QString& unit, const QString& month, int ph,
                             const QString& accountText, QList<CQords>& out)
{
    return collectCarryOverTexts(db, unit, month, ph, {accountText}, out);
}

int GenerateCarryOverLine(CQodbs* db, const QString& unit, const QString& month, const CAutDir& tmpl,
                          const CAutCer& line, QList<CQords>& out)
{
    const QString all = line.GetStr(CAutCer::ColTarget).trimmed();
    const QString debitTarget = line.GetStr(CAutCer::ColAmount).trimmed();
    const QString creditTarget = line.GetStr(CAutCer::ColQuantity).trimmed();
    if (all.isEmpty() && debitTarget.isEmpty() && creditTarget.isEmpty())
        return 1;
    const QString prefix = templatePrefix(tmpl);
    const QString summary = line.GetStr(CAutCer::ColSummary);

    // The transfer-in accounts: 0 takes debit balances, 1 credit balances.
    QString targets[2] = {all.isEmpty() ? debitTarget : all, all.isEmpty() ? creditTarget : all};
    CQoPrj accounts[2];
    for (int t = 0; t < 2; ++t) {
        // One account for both sides is looked up once.
        if (t == 1 && targets[1] == targets[0]) {
            accounts[1] = accounts[0];
            break;
        }
        QString code = targets[t];
        QString u = unit;
        if (accounts[t].CheckAccount(db, QoAccountLedger, &code, &u) != 1) {
            const QString reason = db->GetLastError();
            db->SetErrorText(prefix + QStringLiteral("的转入科目＜%1＞，").arg(targets[t]) + reason);
            return 0;
        }
        if (findAccount(db, unit, code, accounts[t]) < 0)
            return 0;
    }
    bool marked[kCarryGroups] = {};
    for (int g = 0; g < kCarryGroups; ++g) {
        const int mode = accounts[0].GetAuxiliaryModeAt(g);
        marked[g] = mode != 0;
        if (mode != accounts[1].GetAuxiliaryModeAt(g)) {
            db->SetErrorText(prefix + QStringLiteral("借、贷向转入科目的第%1组辅助核算不一致").arg(QChar(u'A' + g)));
            return 0;
        }
    }

    QList<CQords> outLines;
    const int ph = tmpl.GetStr(CAutDir::ColBalanceMode).toInt();
    if (!collectCarryOverTexts(db, unit, month, ph, line.GetStr(CAutCer::ColAccount).split(u';'), outLines))
        return 0;

    QList<CQords> inLines;
    MergedLines mergedIn(inLines);
    // One line filled for each transfer-out line in turn: the marked groups, the summary, the
    // amounts and the side are all it changes, and most go into a line already merged.
    CCwBill in;
    for (const CQords& source : std::as_const(outLines)) {
        for (int g = 0; g < kCarryGroups; ++g) {
            if (!marked[g])
                continue;
            const QString code = source.GetStr(CCwBill::ColAux0 + g);
            if (code.isEmpty()) {
                db->SetErrorText(prefix + QStringLiteral("的转出科目%1和转入科目").arg(source.GetStr(CCwBill::ColAccount))
                                 + QStringLiteral("第%1组辅助核算模式不一样！").arg(QChar(u'A' + g)));
                return 0;
            }
            in.GetStr(CCwBill::ColAux0 + g) = code;
        }
        in.GetStr(CCwBill::ColSummary) = summary;
        in.GetDouble(CCwBill::ColAmount) = source.GetDouble(CCwBill::ColAmount);
        in.GetDouble(CCwBill::ColQuantity) = source.GetDouble(CCwBill::ColQuantity);
        in.GetDouble(CCwBill::ColForeign) = source.GetDouble(CCwBill::ColForeign);
        in.GetLong(CCwBill::ColDirection) = -source.GetLong(CCwBill::ColDirection);
        // Accounts are not set yet: lines of the same auxiliary codes add up first.
        mergedIn.Add(in, true);
    }
    // The lines are rows of the ledger book already; they are changed in place.
    for (CQords& row : inLines) {
        row.GetStr(CCwBill::ColAccount) = row.GetLong(CCwBill::ColDirection) == 1 ? targets[0] : targets[1];
        row.GetStr(CCwBill::ColSummary) = summary;
    }
    for (CQords& row : outLines)
        row.GetStr(CCwBill::ColSummary) = summary;

    MergedLines merged(out);
    for (CQords& row : outLines)
        merged.Add(std::move(row), true);
    for (CQords& row : inLines)
        merged.Add(std::move(row), true);

    QList<CQords> kept;
    // Each line is moved into what is kept rather than copied: out is replaced by it below.
    for (CQords& row : out) {
        CQords l(std::move(row));
        double& my = l.GetDouble(CCwBill::ColAmount);
        double& nu = l.GetDouble(CCwBill::ColQuantity);
        double& wb = l.GetDouble(CCwBill::ColForeign);
        if (!carryIsZero(nu) || !carryIsZero(wb)) {
            if (std::fabs(my) < kCarryZero) {
                const int f = l.GetLong(CCwBill::ColDirection);
                nu *= f;
                wb *= f;
                l.GetLong(CCwBill::ColDirection) = 1;
            }
            CQoPrj account;
            const int found = findAccount(db, unit, l.GetStr(CCwBill::ColAccount), account);
            if (found < 0)
                return 0;
            if (found == 0) {
                // Kept as it is: there is no account to tell what it keeps.
                kept << std::move(l);
                continue;
            }
            if (account.GetAttribute(6) == 0)
                nu = 0;
            if (account.GetAttribute(7) == 0)
                wb = 0;
        }
        if (std::fabs(my) <= 0.001 && std::fabs(nu) <= 0.000001 && std::fabs(wb) <= 0.001)
            continue;
        kept << std::move(l);
    }
    out = std::move(kept);
    return 1;
}

int GenerateCarryOverLines(CQodbs* db, const QString& unit, const QString& month, const CAutDir& tmpl,
                           const QList<CQords>* lines, QList<CQords>* out, int* count)
{
    QList<CQords> loaded;
    if (!lines) {
        CAutCer reader;
        if (reader.LoadLines(db, loaded, tmpl.GetCode()) < 0)
            return 0;
        lines = &loaded;
    }
    QList<CQords> work;
    for (const CQords& line : *lines) {
        if (!GenerateCarryOverLine(db, unit, month, tmpl, CAutCer(line), work))
            return 0;
    }
    if (count)
        *count = int(work.size());
    if (!out)
        return 1;
    DebitLinesFirst(work);
    if (FillLineAccountClasses(db, QoLedgerBook1, work) < 0)
        return 0;
    OrderLinesByAccountPart(db, work);
    for (CQords& row : work)
        row.SetUnit(unit);
    *out += work;
    return 1;
}

int CheckTemplateAccountsSettled(CQodbs* db, const QString& unit, const QString& month, QString* status,
                                 QString* report)
{
    QString useTime = QStringLiteral("usetime='1'");
    if (month.mid(4) == QLatin1String("12"))
        useTime = QStringLiteral("(%1 Or usetime='2')").arg(useTime);
    if (status)
        *status = QStringLiteral("未定义");
    CAutDir reader;
    QList<CQords> templates;
    if (CQordsSql::Select(reader, db, 0, QStringLiteral("Where lb='0' And ") + useTime + QStringLiteral(" Order By DN"),
                          &templates)
        < 0)
        return 0;
    if (templates.isEmpty())
        return 1;

    QList<CQodw> units;
    if (CQodw::SelectLeafUnits(db, unit, units) < 0)
        return 0;
    if (units.isEmpty()) {
        CQodw self;
        self.SetCode(unit);
        if (!unit.isEmpty() && self.FindByCode(db, unit, 0) < 0)
            return 0;
        self.SetCode(unit);
        units << self;
    }

    QString text;
    for (const CQodw& u : std::as_const(units)) {
        QString unitText;
        for (const CQords& row : std::as_const(templates)) {
            const CAutDir tmpl(row);
            int count = 0;
            if (!GenerateCarryOverLines(db, u.GetCode(), month, tmpl, nullptr, nullptr, &count))
                unitText += db->GetLastError() + u'\n';
            else if (count > 0)
                unitText += templatePrefix(tmpl) + QStringLiteral("所指定的科目的余额未结平\n");
        }
        if (unitText.isEmpty())
            continue;
        if (u.GetCode() != unit)
            text += QStringLiteral("%1 %2\n").arg(u.GetCode(), u.GetName());
        text += unitText;
    }
    if (status)
        *status = QStringLiteral("已结平");
    text = text.trimmed();
    if (text.isEmpty())
        return 1;
    text = QStringLiteral("应结平的账户未结平\n") + text;
    if (status)
        *status = QStringLiteral("未结平");
    if (report)
        *report = text;
    else
        QoShowMessage(text, QoMsgKind::Error);
    return 0;
}

void InstallTemplateSettlementCheck()
{
    SetSettledAccountsCheck([](CQodbs* db, const QString& unit, const QString& period, QString& status,
                               QString& message) {
        return CheckTemplateAccountsSettled(db, unit, period, &status, &message);
    });
}
