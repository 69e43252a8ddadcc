#include "calculator/CaculateChild.h"
#include "calculator/AccountTables.h"
#include "calculator/LedgerConditions.h"
#include "calculator/OwnBookRows.h"
#include "codetables/CQodw.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"

#include <cmath>

namespace {

const char* const kBookCodes[] = {"xm", "xj", "gd", "ch", "zb", "yz"};
const char* const kMainCodes[] = {"y", "f", "n", "p", "tll", "tl", "t", "k", "z", "q"};

QStringList measureCodes(int book)
{
    switch (book) {
    case 0:
    case 1:
        return {"sl", "wb"};
    case 3:
        return {"sl", "zj", "jzzb"};
    case 4:
        return {"nb", "jx", "xe", "nx", "xx", "yf", "ys", "sl"};
    default:
        return {};
    }
}

bool bookAccepts(int book, const QString& main)
{
    switch (book) {
    case 0:
        return true;
    case 1:
        return QStringList{"y", "f", "n", "t", "z", "q"}.contains(main);
    case 2:
    case 5:
    case 6:
        return QStringList{"y", "f", "n"}.contains(main);
    case 3:
    case 4:
        return QStringList{"y", "f", "z", "q"}.contains(main);
    default:
        return false;
    }
}

// Removes the first of the letters that occurs in text; the letter, or a null character.
QChar takeFirstOf(QString& text, QChar a, QChar b)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == a || text[i] == b) {
            const QChar c = text[i];
            text.remove(i, 1);
            return c;
        }
    }
    return QChar();
}

QString ledgerTable(int book)
{
    switch (book) {
    case 0:
        return QStringLiteral("CwBook1");
    case 1:
        return QStringLiteral("CwBook2");
    case 2:
        return QStringLiteral("CwBookc");
    case 5:
        return QStringLiteral("CwBook4");
    case 6:
        return QStringLiteral("CwBook5");
    default:
        return QString();
    }
}

// The rows whose carry-forward flag is one of the digits; a row without a flag always counts.
QString flagCondition(const QString& flags)
{
    if (flags.isEmpty())
        return QString();
    return QStringLiteral(" And ") + QuoteText(flags) + QStringLiteral(" Like '\a*\b'\a+\brtrim(bz)\a+\b'\a*\b'");
}

// The condition on the date column for the period; "T" for days, "TT" for months.
QString periodCondition(const QString& first, const QString& last)
{
    const QString column = first.size() == 8 ? QStringLiteral("T") : QStringLiteral("TT");
    if (first == last)
        return column + u'=' + QuoteText(first);
    return column + QStringLiteral(">=") + QuoteText(first) + QStringLiteral(" And ") + column + QStringLiteral("<=")
        + QuoteText(last);
}

constexpr double kTiny = 1e-7;

} // namespace

bool ParseLedgerFuncCode(QString& name, QString& direction, QString& amountKind, QString& digits, int& book,
                         int& measure, bool canonical)
{
    QString rest = name.toLower();
    measure = 0;
    book = 0;
    digits.clear();
    for (int i = 0; i < 6; ++i) {
        const qsizetype at = rest.indexOf(QLatin1String(kBookCodes[i]));
        if (at >= 0) {
            book = i + 1;
            rest.remove(at, 2);
            break;
        }
    }
    const QStringList measures = measureCodes(book);
    for (int i = 0; i < measures.size(); ++i) {
        const qsizetype at = rest.indexOf(measures[i]);
        if (at >= 0) {
            measure = i + 1;
            rest.remove(at, measures[i].size());
            break;
        }
    }
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] >= u'0' && rest[i] <= u'9') {
            digits = rest.mid(i);
            rest.truncate(i);
            break;
        }
    }
    if (!digits.isEmpty() && !IsAllDigits(digits))
        return false;
    QString main;
    for (const char* code : kMainCodes) {
        if (rest.contains(QLatin1String(code))) {
            main = QString::fromLatin1(code);
            rest.remove(main);
            break;
        }
    }
    if (!bookAccepts(book, main))
        return false;
    direction = QStringLiteral("j");
    amountKind = QStringLiteral("m");
    if (!rest.isEmpty()) {
        const QChar d = takeFirstOf(rest, u'j', u'd');
        if (!d.isNull())
            direction = d;
    }
    if (!rest.isEmpty()) {
        if (main != u"y" && main != u"t")
            return false;
        const QChar k = takeFirstOf(rest, u'c', u'm');
        if (!k.isNull())
            amountKind = k;
        if (!rest.isEmpty())
            return false;
    }
    if (canonical) {
        QString out = book > 0 ? QString::fromLatin1(kBookCodes[book - 1]) : QString();
        if (measure > 0)
            out += measures[measure - 1];
        out += main;
        if (direction == u"d" && book != 3)
            out += u'd';
        if ((main == u"y" || main == u"t") && amountKind == u"c")
            out += u'c';
        name = out;
    } else {
        name = main;
    }
    return true;
}

bool CCaculateChild::ParsePeriod(const QString& text, QString& first, QString& last)
{
    const int before = errorCode;
    errorCode = QoCalcBadPeriod;
    const qsizetype colon = text.indexOf(u':');
    first = (colon < 0 ? text : text.left(colon)).trimmed();
    last = colon < 0 ? QString() : text.mid(colon + 1).trimmed();
    if (last.isEmpty())
        last = first;
    for (const QString* t : {&first, &last}) {
        // Only digits reach the statements: a period is a year, a month or a day.
        if ((t->size() != 4 && t->size() != 6 && t->size() != 8) || !IsAllDigits(*t))
            return false;
    }
    if (first.size() == 4)
        first += QStringLiteral("01");
    if (last.size() == 4)
        last += QStringLiteral("12");
    errorCode = before == QoCalcBadPeriod ? 0 : before;
    return true;
}

bool CCaculateChild::ParseLedgerArgs(const QString& args, int fixedCount, int book, QStringList& fixed, QString& period,
                                     QString& dataFile, QString& units, QString& hosts, QString& flags)
{
    const int n = CountFormulaArgs(args);
    const int optional = (book == 0 || book == 5) ? 5 : (book == 2 ? 3 : 4);
    if (n < 1 || n > fixedCount + optional)
        return FailWith(QoCalcBadArgument);
    fixed.clear();
    for (int i = 0; i < fixedCount; ++i) {
        QString v;
        int type = QoFormulaText;
        if (i < n && !EvalArg(args, i, v, type))
            return false;
        fixed << v;
    }
    static const char* const defaults[] = {"#y", "#z", "#q", "#q2", "#bz"};
    QString* targets[] = {&period, &dataFile, &units, &hosts, &flags};
    for (QString* t : targets)
        t->clear();
    for (int p = 0; p < optional; ++p) {
        const int index = fixedCount + p;
        QString text = index < n ? GetFormulaArg(args, index) : QString();
        if (text.trimmed().isEmpty())
            text = QString::fromLatin1(defaults[p]);
        else if (p == 0 && text == u"1")
            text = QStringLiteral("#y1");
        QString v;
        int type = QoFormulaText;
        if (!EvalSub(text, v, &type, false, false))
            return false;
        *targets[p] = v.trimmed();
    }
    return true;
}

QString CCaculateChild::BuildHostCondition(const QString& hosts)
{
    if (hostTable.isEmpty() || hosts.isEmpty())
        return QString();
    const QString column = GetAccountTables()->GetLedgerCodeColumn(hostTable);
    if (column.isEmpty())
        return QString();
    QString condition = hosts;
    BuildFieldMatchSql(condition, column, nullptr, false);
    return condition;
}

bool CCaculateChild::SumPairedEntries(const QString& column, const QString& fromWhere, int sign,
                                      const QString& condition0, const QString& condition1, double& value)
{
    const QString& own = sign == 1 ? condition0 : condition1;
    const QString& other = sign == 1 ? condition1 : condition0;
    const QString side = QStringLiteral("case when F=%1%2 then 1 else 0 end")
                             .arg(sign)
                             .arg(own.isEmpty() ? QString() : QStringLiteral(" And ") + own);
    const QString counterpart = other.isEmpty() ? QStringLiteral("1")
                                                : QStringLiteral("case when %1 then 1 else 0 end").arg(other);
    const QString sql = QStringLiteral("Select sum(%1*(%2)) %3 Group By HDO,TT,CER Having sum(%2)>0 And sum(%4)>0")
                            .arg(column, side, fromWhere, counterpart);
    CQodbs* db = GetDb();
    QStringList sums;
    if (!db || db->QueryColumns(sql, &sums, 1) < 0)
        return FailWith(QoCalcOpenFailed);
    for (const QString& s : sums)
        value += StrToDouble(s);
    return true;
}

int CCaculateChild::EvalLedgerFunction(const QString& name, const QString& args, QString& value, int& type)
{
    QString main = name, direction, amountKind, digits;
    int book = 0, measure = 0;
    if (!ParseLedgerFuncCode(main, direction, amountKind, digits, book, measure, false))
        return 0;
    const QString table = ledgerTable(book);
    if (table.isEmpty())
        return 0;
    const int sign = direction == u"d" ? -1 : 1;
    const bool entry = main == u"tll" || main == u"tl" || main == u"k";
    QStringList fixed;
    QString period, dataFile, units, hosts, flags;
    if (!ParseLedgerArgs(args, entry ? 2 : 1, book, fixed, period, dataFile, units, hosts, flags))
        return -1;
    flags += digits;
    if (!IsAllDigits(flags) && !flags.isEmpty())
        return FailWith(QoCalcBadArgument), -1;
    const QString column = measure == 1 ? QStringLiteral("NU") : (measure == 2 ? QStringLiteral("WB") : QStringLiteral("MY"));
    if (!OpenDataFile(dataFile))
        return -1;
    QString first, last;
    if (!ParsePeriod(period, first, last))
        return -1;
    QStringList accounts;
    for (const QString& text : fixed) {
        QString condition = text;
        QString message;
        if (!BuildAuxCodeSql(condition, &message)) {
            tokenText = message;
            return FailWith(QoCalcBadArgument), -1;
        }
        accounts << condition;
    }
    const QString dateColumn = first.size() == 8 ? QStringLiteral("T") : QStringLiteral("TT");
    QString where = QStringLiteral("Where OPR1<>''") + flagCondition(flags);
    QString unitCondition;
    BuildCodeListCondition(unitCondition, units, QStringLiteral("HDO"));
    where += unitCondition + QStringLiteral(" And ");
    const bool balance = main == u"y" || main == u"t";
    if (balance && amountKind == u"c")
        where += QStringLiteral("(%1<%2 Or YE='0')").arg(dateColumn, QuoteText(first));
    else if (balance || main == u"z" || main == u"q")
        where += dateColumn + QStringLiteral("<=") + QuoteText(last);
    else {
        where += periodCondition(first, last) + QStringLiteral(" And Not(YE='0')");
        if (main == u"f")
            where += QStringLiteral(" And F=%1").arg(sign);
    }
    where = CombineConditions(0, where, BuildHostCondition(hosts), 2);
    where = CombineConditions(0, where, BuildOwnBookRowsSql(table), 2);
    where = CombineConditions(1, where, BuildBookFilterSql(0, -1, 0, units, 1, 0), 2);
    const QString fromWhere = QStringLiteral("From ") + table + u' ' + where;
    CQodbs* db = GetDb();
    double result = 0.0;
    if (main == u"y" || main == u"f" || main == u"n" || main == u"t" || main == u"k") {
        const QString& account = (main == u"k" && sign == 1) ? accounts[1] : accounts[0];
        const QString tail = QStringLiteral("sum(f*%1) ").arg(column) + fromWhere
            + (account.isEmpty() ? QString() : QStringLiteral(" And ") + account);
        if (main == u"t") {
            QString groups = QStringLiteral(" Group By HDO,KNO");
            for (int k = 0; k < 15; ++k)
                groups += QStringLiteral(",K%1").arg(k);
            QStringList sums;
            if (db->QueryColumns(QStringLiteral("Select ") + tail + groups, &sums, 1) < 0)
                return FailWith(QoCalcOpenFailed), -1;
            for (const QString& s : sums) {
                const double product = sign * StrToDouble(s);
                if (product > kTiny)
                    result += product;
            }
        } else {
            double sum = 0.0;
            if (db->QueryDouble(tail, sum) < 0)
                return FailWith(QoCalcOpenFailed), -1;
            result = sign * sum;
        }
        if (main == u"k") {
            const int s = -sign;
            double plus = 0.0, minus = 0.0;
            if (!SumPairedEntries(column, fromWhere, s, accounts[0], accounts[1], plus)
                || !SumPairedEntries(column, fromWhere, -s, accounts[1], accounts[0], minus))
                return -1;
            result += plus - minus;
        }
    } else if (main == u"z" || main == u"q") {
        const QString sql = QStringLiteral("Select f,%1,rtrim(T) ").arg(column) + fromWhere
            + (accounts[0].isEmpty() ? QString() : QStringLiteral(" And ") + accounts[0]) + QStringLiteral(" Order By ")
            + (book != 0 ? QStringLiteral("YE,T,RN") : QStringLiteral("YE,T,CER,RN"));
        QStringList cols[3];
        const int rows = db->QueryColumns(sql, cols, 3);
        if (rows < 0)
            return FailWith(QoCalcOpenFailed), -1;
        QString start, end;
        ExpandDateRangeCopy(first, last, start, end);
        end = NextDateText(end);
        const auto later = [](const QString& a, const QString& b) { return a < b ? b : a; };
        if (main == u"z") {
            double running = 0.0, total = 0.0;
            for (int i = 0; i < rows; ++i) {
                running += StrToInt(cols[0][i]) * StrToDouble(cols[1][i]);
                if (sign * running >= kTiny) {
                    const QString from = later(cols[2][i], start);
                    const QString to = i + 1 < rows ? later(cols[2][i + 1], start) : end;
                    total += DaysBetweenDates(from, to) * running;
                }
            }
            result = sign * total;
        } else {
            double b = 0.0;
            for (int i = 0; i < rows; ++i)
                b += StrToInt(cols[0][i]) * StrToDouble(cols[1][i]);
            const int d = b > kTiny ? 1 : (b < -kTiny ? -1 : 0);
            const double magnitude = std::fabs(b);
            double remaining = magnitude, total = 0.0;
            for (int i = rows - 1; i >= 0 && std::fabs(remaining) >= 0.001; --i) {
                const double amount = StrToDouble(cols[1][i]);
                if (StrToInt(cols[0][i]) * d * amount < -kTiny)
                    continue;
                double a = std::fabs(amount);
                if (remaining - a < -kTiny)
                    a = remaining;
                total += DaysBetweenDates(cols[2][i], end) * a;
                remaining -= a;
            }
            result = magnitude > kTiny ? total / (sign * magnitude) : 0.0;
        }
    }
    if (main == u"tl" || main == u"tll") {
        double plus = 0.0, minus = 0.0;
        if (!SumPairedEntries(column, fromWhere, sign, accounts[0], accounts[1], plus))
            return -1;
        if (main == u"tll" && !SumPairedEntries(column, fromWhere, -sign, accounts[1], accounts[0], minus))
            return -1;
        result = plus - minus;
    }
    type = QoFormulaNumber;
    value = DoubleToText(result);
    return 1;
}

int CCaculateChild::EvalPeriodLength(const QString& name, const QString& args, QString& value, int& type)
{
    const int n = CountFormulaArgs(args);
    if (n > 1)
        return FailWith(QoCalcBadArgument), -1;
    QString text;
    int argType = QoFormulaText;
    if (n == 1 && !EvalArg(args, 0, text, argType))
        return -1;
    if (text.trimmed().isEmpty())
        text = QStringLiteral("#y");
    else if (text.trimmed() == u"1")
        text = QStringLiteral("#y1");
    QString period;
    if (!EvalSub(text, period, &argType, false, false))
        return -1;
    QString first, last, start, end;
    if (!ParsePeriod(period.trimmed(), first, last))
        return -1;
    ExpandDateRangeCopy(first, last, start, end);
    end = NextDateText(end);
    int result = 0;
    if (name == u"tday") {
        result = DaysBetweenDates(start, end);
    } else {
        int partDays = 0, months = 0, days = 0;
        DateTextDiff(start, end, partDays, false, months, days);
        result = months + (partDays > 0 ? 1 : 0);
    }
    type = QoFormulaNumber;
    value = QString::number(result);
    return 1;
}

int CCaculateChild::EvalBudgetDifference(const QString& args, QString& value, int& type)
{
    QStringList fixed;
    QString period, dataFile, units, hosts, flags;
    if (!ParseLedgerArgs(args, 1, 0, fixed, period, dataFile, units, hosts, flags))
        return -1;
    if (!flags.isEmpty() && !IsAllDigits(flags))
        return FailWith(QoCalcBadArgument), -1;
    if (!OpenDataFile(dataFile))
        return -1;
    QString first, last;
    if (!ParsePeriod(period, first, last))
        return -1;
    QString item = fixed[0];
    QString message;
    if (!BuildAuxCodeSql(item, &message)) {
        tokenText = message;
        return FailWith(QoCalcBadArgument), -1;
    }
    QString where = CombineConditions(1, QStringLiteral("OPR1<>''"), BuildHostCondition(hosts), 2) + flagCondition(flags);
    QString unitCondition;
    BuildCodeListCondition(unitCondition, units, QStringLiteral("HDO"));
    where += unitCondition + QStringLiteral(" And YE<>'0' And ") + periodCondition(first, last);
    if (!item.isEmpty())
        where += QStringLiteral(" And ") + item;
    double sum = 0.0;
    CQodbs* db = GetDb();
    if (!db || db->QueryDouble(QStringLiteral("Sum(f*my) From Cwbookd ") + where, sum) < 0)
        return FailWith(QoCalcOpenFailed), -1;
    type = QoFormulaNumber;
    value = DoubleToText(sum);
    return 1;
}
