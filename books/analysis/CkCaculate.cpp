#include "books/analysis/CkCaculate.h"

#include "accounts/CQoPrj.h"
#include "calculator/CaculateChild.h"
#include "calculator/FormulaTexts.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/ReplaceTrim.h"
#include "foundation/util/TextPieces.h"
#include "foundation/util/WildcardPatterns.h"
#include "ledger/LineSides.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxArgs = 6;

// The argument of that index, or an empty text when the call has fewer or it is blank.
bool optionalArg(CCaculate& calc, const QString& args, int index, QString& value)
{
    value.clear();
    if (index >= CountFormulaArgs(args) || GetFormulaArg(args, index).trimmed().isEmpty())
        return true;
    int type = QoFormulaText;
    return calc.EvalArg(args, index, value, type);
}

// A pattern list of a function argument: the formula language writes "_" and "%" for one and
// any characters; they become the wildcards of the in-memory match, each pattern a prefix.
QStringList patternList(const QString& text)
{
    QStringList items;
    SplitString(text, u';', items, false, true, true);
    for (QString& item : items) {
        item.replace(u'_', u'?');
        item.replace(u'%', u'*');
        item += u'*';
    }
    return items;
}

bool matchesAny(const QString& code, const QStringList& patterns)
{
    if (code.isEmpty())
        return false;
    for (const QString& p : patterns)
        if (WildcardMatch(code, p, u'?', u'*'))
            return true;
    return false;
}

// The texts of the measure, ledger and year of the amount rows, made once rather than on
// every call.
QString amountDigitText(int digit)
{
    static const QString kDigits[10] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                        QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                                        QStringLiteral("8"), QStringLiteral("9")};
    return digit >= 0 && digit <= 9 ? kDigits[digit] : QString::number(digit);
}

QString amountLetterText(QChar letter)
{
    static const auto kLetters = [] {
        std::array<QString, 26> letters;
        for (int i = 0; i < 26; ++i)
            letters[i] = QString(QChar(u'A' + i));
        return letters;
    }();
    return letter >= u'A' && letter <= u'Z' ? kLetters[letter.unicode() - u'A'] : QString(letter);
}

// The texts of a row kept against the row's: a copy shares its characters, so that the texts
// of the same row compare without reading them.
template <typename It, typename Other>
bool sameTexts(It first, It last, Other other)
{
    for (; first != last; ++first, ++other) {
        if (!(first->constData() == other->constData() && first->size() == other->size()) && *first != *other)
            return false;
    }
    return true;
}

// What a ledger call's sum takes of each amount row besides its codes: the rows of the
// carry-forward flags it names (of the ledgers that have them), and the case of its sums read
// by the scope digit of its period.
struct SumTerms {
    QString flags;
    bool useFlags = false;
    QChar yearLetter;
    int scope = 0;

    bool takes(const CQoPeriodAmounts& a, int j) const { return !useFlags || flags.contains(a.texts[17].at(j)); }
};

template <typename Args>
bool readSumTerms(const CCkLedgerFunction& function, const Args& args, SumTerms& out)
{
    out.flags = args.moreFlags.isEmpty() ? function.flags : function.flags + args.moreFlags.trimmed();
    out.useFlags = !out.flags.isEmpty() && (function.ledger == 0 || function.ledger == 5);
    out.yearLetter = args.period.at(0);
    out.scope = args.period.size() > 1 ? std::min(2, args.period.at(1).unicode() - u'0') : 0;
    return out.scope >= 0;
}

// The terms of a direct formula's call: those of a call without arguments, in the period of
// its scope digit when it names one.
template <typename Formula, typename Args>
bool readColumnTerms(const Formula& formula, const Args& noArgs, SumTerms& out)
{
    if (formula.period.isEmpty())
        return readSumTerms(formula.function, noArgs, out);
    struct {
        const QString& moreFlags;
        const QString& period;
    } args{noArgs.moreFlags, formula.period};
    return readSumTerms(formula.function, args, out);
}

// Whether the amount row's codes match the call's pattern lists (each list that is not empty).
bool matchesPatterns(const QStringList (&patterns)[kQoKeyColumns], const CQoPeriodAmounts& a, int j)
{
    for (int g = 0; g < kQoKeyColumns; ++g)
        if (!patterns[g].isEmpty() && !matchesAny(a.texts[g].at(j), patterns[g]))
            return false;
    return true;
}

// What one amount row adds to the sum of the function at that scope.
double rowAmount(const CCkLedgerFunction& function, int scope, const CQoPeriodAmounts& a, int j)
{
    // The sums each case reads are those TurnoverScopesRead names: the two change together.
    const QList<double>* s = a.numbers;
    const int sign = function.sign;
    double v = 0;
    if (function.core == u'y') {
        if (function.opening)
            v = scope == 0 ? s[0][j] - s[1][j] + s[2][j] : s[0][j] - s[3][j] + s[4][j];
        else
            v = scope < 2 ? s[0][j] : s[0][j] - s[3][j] + s[4][j] + s[5][j] - s[6][j];
        v *= sign;
    } else if (function.core == u'f') {
        v = s[1 + 2 * scope + (sign < 0 ? 1 : 0)][j];
    } else {
        v = (s[1 + 2 * scope][j] - s[2 + 2 * scope][j]) * sign;
    }
    return v;
}

// The order of QString's comparisons, by UTF-16 code units and a prefix first, written out for
// the short codes the indexes sort and halve by: below zero, zero or above.
int compareCodes(const QString& a, const QString& b)
{
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] != y[i])
            return x[i].unicode() < y[i].unicode() ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Of rows ordered by their codes, those whose code begins with code (for an empty code: whose
// code is empty, which come first).
std::span<const int> rowsBeginningWith(const int* begin, const int* end, const QStringList& codes, const QString& code)
{
    const int* const first =
        std::lower_bound(begin, end, code, [&codes](int j, const QString& c) { return compareCodes(codes.at(j), c) < 0; });
    // The codes that begin with code follow each other from the first on: where they end is
    // found by halving too.
    const int* const last = std::partition_point(first, end, [&codes, &code](int j) {
        const QString& key = codes.at(j);
        return code.isEmpty() ? key.isEmpty() : CodeBeginsWith(key, code);
    });
    return {first, last};
}

// The powers of ten of the decimals SumText writes without its general formatting.
constexpr double kSumPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};

// The number the text SumText writes of those units (SumTextUnits) reads as. The text is
// empty for zero units, which reads as zero, else the units with the decimal point put in
// (trailing decimal zeros dropped), which reads back as the units divided by the power of
// ten: IEEE division rounds as the reading of the text rounds.
double unitsNumber(double whole, int decimals)
{
    return whole == 0 ? 0.0 : whole / kSumPowers[decimals];
}

// Whether the text of those units has at most nine integer digits, as TurnedAmountText and
// AbsoluteAmountText take a text without reading it.
bool unitsFitNineDigits(double whole, int decimals)
{
    return std::fabs(whole) < 1e9 * kSumPowers[decimals];
}

// AbsoluteAmountText of the text of those units (nine integer digits at most): the digits
// without the sign, the point and six decimals, "0.000000" for none.
QString absoluteUnitsText(double whole, int decimals)
{
    static constexpr quint64 kUnits[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const quint64 units = quint64(std::fabs(whole));
    quint64 integer = units / kUnits[decimals];
    quint64 fraction = units % kUnits[decimals];
    char digits[32];
    int n = 0;
    for (int i = decimals; i < 6; ++i)
        digits[n++] = '0';
    for (int i = 0; i < decimals; ++i) {
        digits[n++] = char('0' + fraction % 10);
        fraction /= 10;
    }
    digits[n++] = '.';
    do {
        digits[n++] = char('0' + integer % 10);
        integer /= 10;
    } while (integer);
    QString text(n, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = n - 1; i >= 0; --i)
        *out++ = QLatin1Char(digits[i]);
    return text;
}

// The number DoubleToText writes for a value reads as: the value at six decimals, a blank
// reading as zero, worked out without the text where SumText writes it itself.
double sixDecimalsNumber(double value)
{
    double whole = 0;
    if (SumTextUnits(6, value, whole))
        return unitsNumber(whole, 6);
    return StrToDouble(DoubleToText(value));
}

} // namespace

CCkAmountIndex::CCkAmountIndex(const CQoPeriodAmounts& amounts, int keyColumn, int secondColumn)
    : m_amounts(&amounts), m_keyColumn(keyColumn),
      m_secondColumn(secondColumn >= 0 && secondColumn < kQoKeyColumns && secondColumn != keyColumn ? secondColumn : -1),
      m_count(amounts.Count())
{
    if (keyColumn < 0 || keyColumn >= kQoKeyColumns)
        return;
    m_order.reserve(m_count);
    for (int j = 0; j < m_count; ++j)
        m_order << j;
    const QStringList& codes = amounts.texts[keyColumn];
    if (m_secondColumn < 0) {
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&codes](int a, int b) { return compareCodes(codes.at(a), codes.at(b)) < 0; });
        return;
    }
    // Equal codes at both columns keep the order of the rows' indexes.
    const QStringList& seconds = amounts.texts[m_secondColumn];
    std::stable_sort(m_order.begin(), m_order.end(), [&codes, &seconds](int a, int b) {
        if (const int c = compareCodes(codes.at(a), codes.at(b)))
            return c < 0;
        return compareCodes(seconds.at(a), seconds.at(b)) < 0;
    });
}

bool CCkAmountIndex::Serves(const CCkReportContext& report, const QString& code) const
{
    // Leading by account classes a one-letter code at row key 0 takes the accounts of its
    // class, which lie anywhere in code order.
    return m_keyColumn >= 0 && m_keyColumn < kQoKeyColumns && report.rowKeys[0] == m_keyColumn
        && !(report.accountClassLeading && code.size() == 1);
}

std::span<const int> CCkAmountIndex::RowsUnder(const QString& code) const
{
    if (m_keyColumn < 0 || m_keyColumn >= kQoKeyColumns)
        return {};
    if (m_asked && code == m_lastCode)
        return m_lastRows;
    m_lastCode = code;
    m_lastRows = rowsBeginningWith(m_order.constData(), m_order.constData() + m_order.size(),
                                   m_amounts->texts[m_keyColumn], code);
    m_asked = true;
    return m_lastRows;
}

std::span<const int> CCkSubIndex::RowsUnder(const std::shared_ptr<const CCkAmountIndex>& index,
                                            std::span<const int> rows, int keyColumn, const QString& code)
{
    const QStringList& codes = index->Amounts().texts[keyColumn];
    // Rows of the index under one code alone are in the order by their codes at its second
    // column, then by index, already.
    if (index->SecondColumn() == keyColumn && !rows.empty()) {
        const QStringList& first = index->Amounts().texts[index->KeyColumn()];
        if (first.at(rows.front()) == first.at(rows.back()))
            return rowsBeginningWith(rows.data(), rows.data() + rows.size(), codes, code);
    }
    if (m_index != index || m_first != rows.data() || m_size != rows.size() || m_keyColumn != keyColumn) {
        m_index = index;
        m_first = rows.data();
        m_size = rows.size();
        m_keyColumn = keyColumn;
        m_order.assign(rows.begin(), rows.end());
        std::sort(m_order.begin(), m_order.end(), [&codes](int a, int b) {
            const QString& x = codes.at(a);
            const QString& y = codes.at(b);
            const int c = compareCodes(x, y);
            return c < 0 || (c == 0 && a < b);
        });
    }
    return rowsBeginningWith(m_order.data(), m_order.data() + m_order.size(), codes, code);
}

QString TurnedAmountText(const QString& direction, const QString& value)
{
    // For a direction of 1 or -1 and fewer than ten integer digits the product's text is the
    // text itself with the sign turned, since its digits read and written again come out the
    // same: it is worked out without either.
    const bool plain = direction.isEmpty() || direction == u"1";
    const bool turned = direction == u"-1";
    const qsizetype start = value.startsWith(u'-') ? 1 : 0;
    const qsizetype point = value.indexOf(u'.');
    const bool fits = (point < 0 ? value.size() : point) - start <= 9 && (point < 0 || value.size() - point - 1 <= 6);
    if ((plain || turned) && fits) {
        if (plain || value.isEmpty())
            return value;
        return start ? value.mid(1) : u'-' + value;
    }
    return DoubleToText((direction.isEmpty() ? 1.0 : StrToDouble(direction)) * StrToDouble(value));
}

QString AbsoluteAmountText(const QString& value)
{
    // A plain number of fewer than ten integer digits and at most six decimals comes out of
    // reading and writing at six decimals as its own digits without the sign, the decimals
    // filled up with zeros: it is worked out without either. Empty is zero.
    const qsizetype start = value.startsWith(u'-') ? 1 : 0;
    const qsizetype point = value.indexOf(u'.');
    const qsizetype end = point < 0 ? value.size() : point;
    const qsizetype decimals = point < 0 ? 0 : value.size() - point - 1;
    const auto digitsIn = [&value](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            if (value.at(i) < u'0' || value.at(i) > u'9')
                return false;
        return true;
    };
    if (value.isEmpty())
        return QStringLiteral("0.000000");
    const bool plain = end > start && end - start <= 9 && (end - start == 1 || value.at(start) != u'0')
        && digitsIn(start, end) && (point < 0 || (decimals >= 1 && decimals <= 6 && digitsIn(point + 1, value.size())));
    if (!plain)
        return QString::number(std::fabs(StrToDouble(value)), 'f', 6);
    // The digits, the point and six decimals, written into a text of that size at once.
    QString text(end - start + 7, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = start; i < end; ++i)
        *out++ = value.at(i);
    *out++ = u'.';
    for (qsizetype i = 0; i < decimals; ++i)
        *out++ = value.at(point + 1 + i);
    for (qsizetype i = decimals; i < 6; ++i)
        *out++ = u'0';
    return text;
}

QChar AccountClassLetter(const QString& code)
{
    return QChar(u'A' + (IsBudgetAccountCode(code) ? 1 : 0));
}

bool ParseAnalysisFunction(const QString& name, CCkLedgerFunction& out)
{
    QString main = name;
    QString direction;
    QString kind;
    QString digits;
    int book = 0;
    int measure = 0;
    if (!ParseLedgerFuncCode(main, direction, kind, digits, book, measure, false))
        return false;
    // Of the grammar's ledgers the analysis tables read the accounting, cashier and the two
    // indicator books; their prefixes number the ledger digit of the amount rows.
    if (book != 0 && book != 1 && book != 5 && book != 6)
        return false;
    if (main != u"y" && main != u"f" && main != u"n")
        return false;
    out.ledger = book;
    out.measure = measure;
    out.core = main.at(0);
    out.sign = direction == u"d" ? -1 : 1;
    out.opening = main == u"y" && kind == u"c";
    out.flags = digits;
    return true;
}

bool CCkCaculate::GetPeriodArgument(const QString& args, QString& code)
{
    QString text;
    if (CountFormulaArgs(args) >= 2 && !optionalArg(*this, args, 1, text))
        return false;
    text = TrimChars(text, QStringLiteral(" \n\t\r")).toUpper().left(2);
    if (text.isEmpty())
        text = QStringLiteral("A0");
    else if (text.size() == 1 && text[0] >= u'A' && text[0] <= u'Z')
        text += u'0';
    else if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'9')
        text.prepend(u'A');
    code = text;
    return true;
}

bool CCkCaculate::CallFunction(const QString& name, const QString& args, QString& value, int& type)
{
    if (collect)
        return CollectCall(name, args, value, type);
    QHash<QString, Kept::Name>& functions = kept().functions;
    auto known = functions.constFind(name);
    if (known == functions.constEnd()) {
        Kept::Name read;
        const QString lower = name.toLower();
        read.rowFunction = lower == u"kmfx" ? 1 : lower == u"kmfxna" ? 2 : lower == u"cwrptdays" ? 3 : 0;
        CCkLedgerFunction function;
        if (!read.rowFunction && ParseAnalysisFunction(name, function))
            read.ledger = function;
        known = functions.insert(name, read);
    }
    if (known->rowFunction) {
        if (CountFormulaArgs(args) != 0)
            return false;
        if (known->rowFunction == 1) {
            type = QoFormulaNumber;
            value = rowKeys[17].isEmpty() ? QStringLiteral("1") : rowKeys[17];
        } else if (known->rowFunction == 2) {
            type = QoFormulaText;
            value = StrToInt(rowKeys[17]) >= 0 ? QStringLiteral("借") : QStringLiteral("贷");
        } else {
            type = QoFormulaNumber;
            value = report ? PeriodDays() : QStringLiteral("0");
        }
        return true;
    }
    if (!known->ledger)
        return CCaculate::CallFunction(name, args, value, type);
    const CCkLedgerFunction function = *known->ledger;
    return EvaluateLedgerCall(function, args, value, type);
}

QString CCkCaculate::PeriodDays()
{
    Kept::Days& days = kept().days;
    if (!days.value.isNull() && days.from == report->periodFrom && days.to == report->periodTo)
        return days.value;
    QString from;
    QString to;
    ExpandDateRangeCopy(report->periodFrom, report->periodTo, from, to);
    days.from = report->periodFrom;
    days.to = report->periodTo;
    days.value = QString::number(DaysBetweenDates(from, to) + 1);
    days.number = StrToDouble(days.value);
    return days.value;
}

double CCkCaculate::PeriodDaysNumber()
{
    if (!report)
        return 0.0;
    PeriodDays();
    return kept().days.number;
}

int TurnoverScopesRead(const CCkLedgerFunction& function, int scope)
{
    if (function.core != u'y')
        return 1 << scope;
    if (function.opening)
        return scope == 0 ? QoScopePeriod : QoScopeToEnd;
    return scope < 2 ? 0 : QoScopeToEnd | QoScopeYear;
}

bool CCkCaculate::ReadLedgerArgs(const QString& args, LedgerArgs& out)
{
    QString codes;
    QString units;
    if (!optionalArg(*this, args, 0, codes) || !GetPeriodArgument(args, out.period) || !optionalArg(*this, args, 3, units)
        || !optionalArg(*this, args, 4, out.moreFlags))
        return false;
    QStringList parts;
    if (!SplitTaggedText(codes, parts))
        return false;
    for (int g = 0; g < kQoTaggedGroups && g < parts.size(); ++g)
        out.patterns[g] = patternList(parts[g]);
    out.patterns[kQoKeyAccount] = patternList(codes);
    out.patterns[kQoKeyUnit] = patternList(units.trimmed());
    return true;
}

bool CCkCaculate::EvaluateLedgerCall(const CCkLedgerFunction& function, const QString& args, QString& value, int& type)
{
    Kept& k = kept();
    auto text = k.argsTexts.find(args);
    if (text == k.argsTexts.end()) {
        Kept::ArgsText seen;
        seen.tooMany = CountFormulaArgs(args) > kMaxArgs;
        // Arguments without calls and variables read nothing of the row: they are read once,
        // and a call of them gives one answer on a row however many columns ask.
        seen.constant = !args.contains(u'(') && !args.contains(u'#');
        text = k.argsTexts.insert(args, seen);
    }
    if (text->tooMany)
        return false;
    if (!text->constant) {
        LedgerArgs read;
        return ReadLedgerArgs(args, read) && SumLedgerCall(function, read, value, type);
    }
    if (!text->read) {
        LedgerArgs read;
        if (!ReadLedgerArgs(args, read))
            return false;
        // The reading evaluated the arguments, which may have added to the texts seen.
        text = k.argsTexts.find(args);
        text->read = std::move(read);
    }
    const LedgerArgs& read = *text->read;
    if (!SyncRow())
        return SumLedgerCall(function, read, value, type);
    const auto same = [&](const Answer& a) {
        return a.decimals == decimals && a.function.ledger == function.ledger && a.function.measure == function.measure
            && a.function.core == function.core && a.function.sign == function.sign
            && a.function.opening == function.opening && a.function.flags == function.flags && a.args == args;
    };
    for (const Answer& a : std::as_const(k.answers)) {
        if (same(a)) {
            value = a.value;
            type = a.type;
            return true;
        }
    }
    if (!SumLedgerCall(function, read, value, type))
        return false;
    k.answers.append({function, args, decimals, value, type});
    return true;
}

bool CCkCaculate::SyncRow()
{
    if (!amounts || !report)
        return false;
    Kept& k = kept();
    RowState& row = k.row;
    const int count = amounts->Count();
    if (row.amounts == amounts && row.count == count && row.rowKeys == report->rowKeys
        && row.accountClassLeading == report->accountClassLeading) {
        // The sums read the codes at the report's row keys alone.
        bool same = true;
        for (int u = 0; u < row.usedCount && same; ++u) {
            const int i = row.used[u];
            same = sameTexts(&row.codes[i], &row.codes[i] + 1, &rowKeys[i]);
        }
        if (same)
            return true;
    }
    k.belongingUsed = 0;
    k.answers.clear();
    row.amounts = amounts;
    row.count = count;
    row.rowKeys = report->rowKeys;
    row.accountClassLeading = report->accountClassLeading;
    row.usedCount = 0;
    for (int i = 0; i < kCkRowKeys; ++i) {
        if (report->rowKeys[i] >= 0) {
            row.used[row.usedCount++] = i;
            row.codes[i] = rowKeys[i];
        }
    }
    return true;
}

bool CCkCaculate::SumLedgerCall(const CCkLedgerFunction& function, const LedgerArgs& args, QString& value, int& type)
{
    SumTerms terms;
    if (!readSumTerms(function, args, terms))
        return false;
    type = QoFormulaNumber;
    value.clear();
    if (!SyncRow())
        return true;
    const int deepest = DeepestRowKey();
    if (deepest < 0)
        return true;

    const CQoPeriodAmounts& a = *amounts;
    double sum = 0;
    for (const int j : BelongingRows(amountDigitText(function.measure), amountDigitText(function.ledger),
                                     amountLetterText(terms.yearLetter), deepest)) {
        if (matchesPatterns(args.patterns, a, j) && terms.takes(a, j))
            sum = RoundDecimal(decimals, sum + rowAmount(function, terms.scope, a, j));
    }
    if (std::fabs(sum) > 0.0000001)
        value = SumText(decimals, sum);
    return true;
}

int CCkCaculate::DeepestRowKey() const
{
    for (int i = kCkRowKeys - 1; i >= 0; --i) {
        if (report->rowKeys[i] >= 0 && !rowKeys[i].isEmpty())
            return i;
    }
    return -1;
}

std::optional<CCkCaculate::DirectFormula> CCkCaculate::ParseDirectFormula(const QString& formula)
{
    static const QString kTurned = QStringLiteral("kmfx()*");
    static const QString kAbsolute = QStringLiteral("abs(");
    DirectFormula out;
    QStringView text(formula);
    if (text.startsWith(kTurned)) {
        out.turned = true;
        text = text.mid(kTurned.size());
    } else if (text.startsWith(kAbsolute) && text.endsWith(QLatin1String("())"))) {
        out.absolute = true;
        text = text.mid(kAbsolute.size()).chopped(1);
    } else if (text.startsWith(QLatin1String("iif(")) && text.endsWith(QLatin1String(",))"))) {
        // iif(c()>0,A,iif(c()<0,B,)): the call, A, then the call again and B.
        const QStringView body = text.mid(4).chopped(3);
        const qsizetype above = body.indexOf(QLatin1String(">0,"));
        const qsizetype inner = body.indexOf(QLatin1String(",iif("));
        if (above <= 0 || inner <= above)
            return std::nullopt;
        const QStringView call = body.first(above);
        const QStringView words[2] = {body.sliced(above + 3, inner - above - 3), body.sliced(inner + 5)};
        if (!words[1].startsWith(call) || !words[1].sliced(call.size()).startsWith(QLatin1String("<0,")))
            return std::nullopt;
        const QStringView below = words[1].sliced(call.size() + 3);
        // Each word is one token the calculator reads as its text, the same on every row.
        for (int i = 0; i < 2; ++i) {
            const QStringView word = i == 0 ? words[0] : below;
            if (word.isEmpty())
                return std::nullopt;
            for (const QChar c : word)
                if (c.unicode() < 0x80 || !c.isLetter())
                    return std::nullopt;
            CCaculate reader;
            if (!reader.Evaluate(out.sideWords[i], out.sideTypes[i], word.toString()))
                return std::nullopt;
        }
        out.side = true;
        text = call;
    }
    // The call's parentheses: empty, or a scope digit alone as the period argument, which the
    // calculator reads as the period of that digit in the year of the report.
    qsizetype argsLength = 2;
    if (!text.endsWith(QLatin1String("()"))) {
        const qsizetype n = text.size();
        if (out.absolute || n < 5 || !text.endsWith(u')') || text.at(n - 2) < u'0' || text.at(n - 2) > u'9'
            || text.at(n - 3) != u',' || text.at(n - 4) != u'(')
            return std::nullopt;
        out.period = QStringLiteral("A") + text.at(n - 2);
        argsLength = 4;
    }
    const QString name = text.chopped(argsLength).toString();
    if (name.isEmpty())
        return std::nullopt;
    for (const QChar c : name)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return std::nullopt;
    // The calculator's own functions and the row functions come before the ledger functions.
    static const char* const kRowFunctions[] = {"kmfx", "kmfxna", "cwrptdays"};
    if (IsBuiltinFunction(name))
        return std::nullopt;
    for (const char* rowFunction : kRowFunctions)
        if (name == QLatin1String(rowFunction))
            return std::nullopt;
    if (!ParseAnalysisFunction(name, out.function))
        return std::nullopt;
    return out;
}

bool CCkCaculate::EvaluateDirect(const DirectFormula& formula, QString& value, int& type)
{
    value.clear();
    type = QoFormulaNumber;
    // The sum is made at once: the row's kept answers would serve only another column of the
    // same call, and the sum they keep is the one made again.
    Kept& k = kept();
    if (!k.noArgsRead)
        k.noArgsRead = ReadLedgerArgs(QString(), k.noArgs);
    if (!*k.noArgsRead)
        return false;
    const int own = decimals;
    if (formula.InArgument())
        decimals = kDefaultDecimals;
    bool summed = false;
    if (formula.period.isEmpty()) {
        summed = SumLedgerCall(formula.function, k.noArgs, value, type);
    } else {
        LedgerArgs args = k.noArgs;
        args.period = formula.period;
        summed = SumLedgerCall(formula.function, args, value, type);
    }
    decimals = own;
    return summed && FinishDirect(formula, value, type);
}

bool CCkCaculate::FinishDirect(const DirectFormula& formula, QString& value, int& type) const
{
    type = QoFormulaNumber;
    if (formula.turned) {
        // As the calculator multiplies: both sides as numbers, the product as its number text.
        value = TurnedAmountText(rowKeys[17], value);
    } else if (formula.absolute) {
        value = AbsoluteAmountText(value);
    } else if (formula.side) {
        // A sum of whole cents is zero or a cent away from it, so the calculator's comparisons
        // with zero, which allow for far less, tell the same; at zero the inner iif() has no
        // branch to take and fails.
        const double sum = StrToDouble(value);
        if (sum == 0) {
            value.clear();
            return false;
        }
        const int i = sum > 0 ? 0 : 1;
        value = formula.sideWords[i];
        type = formula.sideTypes[i];
    }
    return true;
}

std::optional<CCkCaculate::DirectChain> CCkCaculate::ParseDirectChain(const QString& formula)
{
    static const QString kPeriodDays = QStringLiteral("cwrptdays()");
    DirectChain out;
    QStringView rest(formula);
    // The operands split at the operators outside parentheses; anything that is not such an
    // operand (a sign, a number, another operator) leaves the formula to the calculator.
    for (;;) {
        qsizetype depth = 0;
        qsizetype end = 0;
        for (; end < rest.size(); ++end) {
            const QChar c = rest.at(end);
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            else if (depth == 0 && (c == u'*' || c == u'/'))
                break;
        }
        const QStringView operand = rest.first(end);
        if (operand == kPeriodDays) {
            out.operands.append(std::nullopt);
        } else {
            std::optional<DirectFormula> call = ParseDirectFormula(operand.toString());
            if (!call || call->turned || call->side)
                return std::nullopt;
            out.operands.append(std::move(call));
        }
        if (end == rest.size())
            break;
        out.operators.append(rest.at(end));
        rest = rest.sliced(end + 1);
    }
    if (out.operands.size() < 2)
        return std::nullopt;
    return out;
}

bool CCkCaculate::FinishChain(const DirectChain& chain, std::span<const double> callNumbers,
                              std::span<const bool> callsOk, QString& value, int& type)
{
    value.clear();
    type = QoFormulaNumber;
    size_t call = 0;
    // The number the operand's text reads as: a call's, or the period's days.
    const auto operand = [&](qsizetype i, double& number) {
        if (!chain.operands.at(i)) {
            number = PeriodDaysNumber();
            return true;
        }
        if (call >= callNumbers.size() || call >= callsOk.size() || !callsOk[call])
            return false;
        number = callNumbers[call++];
        return true;
    };
    double left = 0;
    if (!operand(0, left))
        return false;
    for (qsizetype i = 1; i < chain.operands.size(); ++i) {
        double right = 0;
        if (!operand(i, right))
            return false;
        // As the calculator combines two numbers: a divisor within 1e-7 of zero fails, the
        // result is the number text of the double, which the next step reads again.
        const bool divide = chain.operators.at(i - 1) == u'/';
        if (divide && std::fabs(right) < 1e-7)
            return false;
        const double result = divide ? left / right : left * right;
        if (i + 1 == chain.operands.size()) {
            value = DoubleToText(result);
            return true;
        }
        left = sixDecimalsNumber(result);
    }
    // A chain has two operands at least.
    return false;
}

bool CCkCaculate::FinishDirectSum(const DirectColumn& column, int decimals, double sum, int direction, QString& value,
                                  double* number) const
{
    const DirectFormula& formula = column.formula;
    double whole = 0;
    if (SumTextUnits(decimals, sum, whole)) {
        // The text SumText writes and FinishDirect takes on, and the number it reads as, from
        // the units of the sum.
        const double read = unitsNumber(whole, decimals);
        if (formula.side) {
            // The sum's text reads as zero exactly when it has no units.
            if (whole == 0) {
                value.clear();
                if (number)
                    *number = 0;
                return false;
            }
            value = formula.sideWords[whole > 0 ? 0 : 1];
            if (number)
                *number = StrToDouble(value);
            return true;
        }
        if (!formula.turned && !formula.absolute) {
            if (column.shown)
                value = SumText(decimals, sum);
            if (number)
                *number = read;
            return true;
        }
        // A direction of 1 or -1 turns the sign of the text (SumText rounds halves away from
        // zero, alike on both sides).
        if (formula.turned && direction != 0 && unitsFitNineDigits(whole, decimals)) {
            if (column.shown)
                value = SumText(decimals, direction * sum);
            if (number)
                *number = whole == 0 ? 0.0 : direction * read;
            return true;
        }
        if (formula.absolute && unitsFitNineDigits(whole, decimals)) {
            if (column.shown)
                value = absoluteUnitsText(whole, decimals);
            if (number)
                *number = std::fabs(read);
            return true;
        }
    }
    // Otherwise the text is made and read as the calculator does.
    value = SumText(decimals, sum);
    int type = QoFormulaNumber;
    const bool finished = FinishDirect(formula, value, type);
    if (number)
        *number = StrToDouble(value);
    return finished;
}

void CCkCaculate::EvaluateDirectColumns(std::span<const DirectColumn> columns, std::span<QString> values,
                                        std::span<bool> ok, std::span<double> numbers)
{
    for (QString& value : values)
        value.clear();
    for (bool& succeeded : ok)
        succeeded = false;
    for (double& number : numbers)
        number = 0;
    Kept& k = kept();
    if (!k.noArgsRead)
        k.noArgsRead = ReadLedgerArgs(QString(), k.noArgs);
    // Without amounts or report, or without a code, every sum is nothing.
    const int deepest = *k.noArgsRead && SyncRow() ? DeepestRowKey() : -1;
    const size_t n = std::min(columns.size(), values.size());
    const qsizetype count = qsizetype(n);
    const auto decimalsOf = [columns](size_t c) {
        return columns[c].formula.InArgument() ? kDefaultDecimals : columns[c].decimals;
    };
    QVarLengthArray<SumTerms, 16> terms(count);
    QVarLengthArray<double, 16> sums(count, 0.0);
    // 0 still to add, 1 added, -1 failing (its value stays empty).
    QVarLengthArray<int, 16> state(count, 0);
    for (size_t c = 0; c < n; ++c)
        if (!*k.noArgsRead || !readColumnTerms(columns[c].formula, k.noArgs, terms[c]))
            state[c] = -1;
    if (deepest >= 0) {
        const CQoPeriodAmounts& a = *amounts;
        QVarLengthArray<size_t, 16> group;
        for (size_t c = 0; c < n; ++c) {
            if (state[c] != 0)
                continue;
            // The columns of this one's measure, ledger and year add over the same amount rows.
            const CCkLedgerFunction& first = columns[c].formula.function;
            group.clear();
            for (size_t d = c; d < n; ++d) {
                const CCkLedgerFunction& f = columns[d].formula.function;
                if (state[d] == 0 && f.measure == first.measure && f.ledger == first.ledger
                    && terms[d].yearLetter == terms[c].yearLetter) {
                    group.append(d);
                    state[d] = 1;
                }
            }
            for (const int j : BelongingRows(amountDigitText(first.measure), amountDigitText(first.ledger),
                                             amountLetterText(terms[c].yearLetter), deepest)) {
                if (!matchesPatterns(k.noArgs.patterns, a, j))
                    continue;
                for (const size_t d : group) {
                    if (terms[d].takes(a, j))
                        sums[d] = RoundDecimal(decimalsOf(d),
                                               sums[d] + rowAmount(columns[d].formula.function, terms[d].scope, a, j));
                }
            }
        }
    }
    // The row's direction as kmfx() gives it: 1 (also for none), -1, or 0 for any other.
    const QString& rowDirection = rowKeys[17];
    const int direction = rowDirection.isEmpty() || rowDirection == u"1" ? 1 : rowDirection == u"-1" ? -1 : 0;
    for (size_t c = 0; c < n; ++c) {
        if (state[c] < 0)
            continue;
        const double sum = std::fabs(sums[c]) > 0.0000001 ? sums[c] : 0.0;
        const bool finished =
            FinishDirectSum(columns[c], decimalsOf(c), sum, direction, values[c], c < numbers.size() ? &numbers[c] : nullptr);
        if (c < ok.size())
            ok[c] = finished;
    }
}

const QList<int>& CCkCaculate::BelongingRows(const QString& measure, const QString& ledger, const QString& year,
                                             int deepest)
{
    const CQoPeriodAmounts& a = *amounts;
    Kept& k = kept();
    for (int i = 0; i < k.belongingUsed; ++i) {
        const BelongingCache& c = k.belonging.at(i);
        if (c.measure == measure && c.ledger == ledger && c.year == year)
            return c.rows;
    }
    if (k.belongingUsed == k.belonging.size())
        k.belonging.emplaceBack();
    BelongingCache& cache = k.belonging[k.belongingUsed++];
    cache.measure = measure;
    cache.ledger = ledger;
    cache.year = year;
    cache.rows.clear();
    // Only the amount rows under the row's code at row key 0 can belong to it, and of those
    // only the rows under its code at row key 1.
    const CCkAmountIndex* index = AmountIndex();
    const bool indexed = index && index->Serves(*report, rowKeys[0]);
    std::span<const int> candidates = indexed ? index->RowsUnder(rowKeys[0]) : std::span<const int>();
    int checkedFrom = indexed ? 1 : 0;
    if (indexed && deepest >= 1 && report->rowKeys[1] >= 0 && report->rowKeys[1] < kQoKeyColumns) {
        candidates = k.under.RowsUnder(k.index, candidates, report->rowKeys[1], rowKeys[1]);
        checkedFrom = 2;
    }
    const int count = indexed ? int(candidates.size()) : a.Count();
    for (int n = 0; n < count; ++n) {
        const int j = indexed ? candidates[n] : n;
        // The codes first: of the rows under the row's account most belong to other items. The
        // indexes found the rows under the codes at row keys 0 and 1 already.
        bool belongs = true;
        for (int i = deepest; i >= checkedFrom && belongs; --i) {
            const int g = report->rowKeys[i];
            if (g < 0 || g >= kQoKeyColumns)
                continue;
            const QString& mine = rowKeys[i];
            const QString& key = a.texts[g].at(j);
            if (mine.isEmpty())
                belongs = key.isEmpty();
            else if (!key.isEmpty() && CodeBeginsWith(key, mine))
                belongs = true;
            else
                belongs = i == 0 && report->accountClassLeading && mine.size() == 1 && !key.isEmpty()
                    && mine.at(0) == AccountClassLetter(key);
        }
        if (belongs && a.texts[18].at(j) == measure && a.texts[19].at(j) == ledger && a.texts[20].at(j) == year)
            cache.rows << j;
    }
    // The sums add in the order of a full reading.
    if (indexed)
        std::sort(cache.rows.begin(), cache.rows.end());
    return cache.rows;
}

const CCkAmountIndex* CCkCaculate::AmountIndex()
{
    if (!amounts || !report || report->rowKeys[0] < 0 || report->rowKeys[0] >= kQoKeyColumns)
        return nullptr;
    std::shared_ptr<const CCkAmountIndex>& index = kept().index;
    if (!index || !index->IsFor(*amounts, report->rowKeys[0]))
        index = std::make_shared<const CCkAmountIndex>(*amounts, report->rowKeys[0], report->rowKeys[1]);
    return index.get();
}

CCkCaculate::Kept& CCkCaculate::kept() const
{
    if (!m_kept)
        m_kept = std::make_shared<Kept>();
    return *m_kept;
}

bool CCkCaculate::CollectCall(const QString& name, const QString& args, QString& value, int& type)
{
    type = QoFormulaEmpty;
    value.clear();
    CCkLedgerFunction function;
    const QString lower = name.toLower();
    if (lower == u"kmfx" || lower == u"kmfxna" || lower == u"cwrptdays" || !ParseAnalysisFunction(name, function))
        return true;
    if (CountFormulaArgs(args) > kMaxArgs)
        return false;
    QString units;
    QString codes;
    if (!optionalArg(*this, args, 3, units) || !optionalArg(*this, args, 0, codes))
        return false;
    units = TrimChars(units, QStringLiteral(" \t\r\n"));
    QStringList parts;
    if (!SplitTaggedText(codes, parts))
        return false;
    QString period;
    if (!GetPeriodArgument(args, period))
        return false;
    // The unit part keeps its separator even without account codes, so the reader of the
    // record takes it for the unit and not for an account.
    QString composite = JoinAccountCodes(parts, codes, QString());
    if (!units.isEmpty())
        composite = units + QStringLiteral("\\\\") + composite;
    if (collected)
        *collected << QString::number(function.ledger) + period + function.core + composite;
    if (collectedMeasures)
        *collectedMeasures |= 1 << function.measure;
    const int scope = period.size() > 1 ? std::min(2, period.at(1).unicode() - u'0') : 0;
    if (collectedScopes && scope >= 0)
        *collectedScopes |= TurnoverScopesRead(function, scope);
    type = QoFormulaNumber;
    value = QStringLiteral("0");
    return true;
}

void CCkCaculate::CopyContextTo(CCaculate& target) const
{
    auto* calc = dynamic_cast<CCkCaculate*>(&target);
    if (!calc)
        return;
    // The decimals stay at their default: a ledger function inside another function's
    // argument rounds to 2 decimals.
    calc->amounts = amounts;
    kept();
    if (calc->m_kept != m_kept)
        calc->m_kept = m_kept;
    // A calculator kept for the arguments mostly has the row's codes already.
    for (int i = 0; i < kCkHiddenCells; ++i) {
        if (!sameTexts(&calc->rowKeys[i], &calc->rowKeys[i] + 1, &rowKeys[i]))
            calc->rowKeys[i] = rowKeys[i];
    }
    calc->report = report;
    calc->collect = collect;
    calc->collected = collected;
    calc->collectedMeasures = collectedMeasures;
    calc->collectedScopes = collectedScopes;
}

std::unique_ptr<CCaculate> CCkCaculate::NewCalculator() const
{
    return std::make_unique<CCkCaculate>();
}
