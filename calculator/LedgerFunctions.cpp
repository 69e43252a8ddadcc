/*
 * Evaluates the ledger functions of formulas: balances, movements, paired entries and day-weighted
 * figures. ParseLedgerFuncCode takes the name apart into book, measure, main code and direction;
 * ParseLedgerArgs evaluates the arguments and fills in defaults; the results become a
 * QoLedgerQuestion that the installed services answer. The evaluators return 1 with value and type
 * set and -1 on failure, and EvalLedgerFunction returns 0 for a name it does not handle. Sums come
 * as debit minus credit, and the direction's sign turns them to the side asked for.
 */
#include "calculator/CaculateChild.h"
#include "calculator/AccountTables.h"
#include "calculator/FormulaTexts.h"
#include "calculator/LedgerFunctionServices.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"

#include <cmath>

namespace {

// The position plus one is the book number that measureCodes, bookAccepts and formulaLedger switch
// on, with 0 for a name without a book code; a new order here must be followed in all three.
const char* const kBookCodes[] = {"xm", "xj", "gd", "ch", "zb", "yz"};
// Searched from first to last with contains(), so a longer code must precede its own beginning:
// with "t" ahead, "tll" would be read as t with letters left over.
const char* const kMainCodes[] = {"y", "f", "n", "p", "tll", "tl", "t", "k", "z", "q"};

// The position plus one becomes measure, which EvalLedgerFunction reads as 1 for quantity and 2
// for foreign currency, so the order matters.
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
    // Takes out just one letter. A second direction letter stays in the text and makes the parse
    // fail, as in "yjd".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == a || text[i] == b) {
            const QChar c = text[i];
            text.remove(i, 1);
            return c;
        }
    }
    return QChar();
}

// The ledger of a book code's index; -1 for none.
int formulaLedger(int book)
{
    switch (book) {
    case 0:
        return QoFormulaAccountingBook;
    case 1:
        return QoFormulaCashierBook;
    case 2:
        return QoFormulaCashFlowBook;
    case 5:
        return QoFormulaIndicatorBook4;
    case 6:
        return QoFormulaIndicatorBook5;
    default:
        // Books 3 and 4 parse as valid names but have no ledger here, so EvalLedgerFunction
        // returns 0 for them.
        return -1;
    }
}

// The account codes of an argument: its plain codes and its tagged groups. False (with the
// message) when a group letter lies beyond the last group.
bool parseCodes(const QString& text, QoLedgerCodes& codes, QString& message)
{
    codes.account = text;
    if (!SplitTaggedText(codes.account, codes.aux)) {
        message = QStringLiteral("辅助科目字段名序数超界");
        return false;
    }
    return true;
}

// Amounts are summed as doubles; a balance within this distance of zero counts as zero.
constexpr double kTiny = 1e-7;

} // namespace

// Cuts recognized parts out of the lower-case name one after another; anything left at the end
// refuses it. "xmwbycd2" gives book 1, measure 2, digits "2", main code y, direction d and amount
// kind c, and its canonical spelling is "xmwbydc", without the digits. On false, name is
// unchanged, but the other outputs may already have been written.
bool ParseLedgerFuncCode(QString& name, QString& direction, QString& amountKind, QString& digits, int& book,
                         int& measure, bool canonical)
{
    QString rest = name.toLower();
    measure = 0;
    book = 0;
    digits.clear();
    for (int i = 0; i < 6; ++i) {
        // The table's order decides, not the position in the name: the first code found anywhere
        // is taken.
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
            // Everything from the first digit on is taken, so digits can only close a name: "y2d"
            // yields "2d" and is refused below.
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
        // The letters c and m choose between kinds of balance, so other main codes refuse them:
        // "fc" is no ledger function.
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
        // For book 3 the direction is still returned as d but not spelled out: "gdyd" becomes
        // "gdy".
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
    // Set in advance so that each false return below reports a bad period. Success puts an earlier
    // error back, except an earlier bad period, which is cleared.
    errorCode = QoCalcBadPeriod;
    const qsizetype colon = text.indexOf(u':');
    first = (colon < 0 ? text : text.left(colon)).trimmed();
    last = colon < 0 ? QString() : text.mid(colon + 1).trimmed();
    // Must come before the months are added: "2023" is copied first and then becomes 202301 and
    // 202312. Copied later, last would be 202301 and the year would shrink to January.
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
    // The optional arguments are period, data file, units, hosts and flags, in this order. Book 2
    // stops after units and the other books with four after hosts; what a book does not take stays
    // empty and sets no limit.
    const int optional = (book == 0 || book == 5) ? 5 : (book == 2 ? 3 : 4);
    if (n < 1 || n > fixedCount + optional)
        return FailWith(QoCalcBadArgument);
    fixed.clear();
    for (int i = 0; i < fixedCount; ++i) {
        QString v;
        int type = QoFormulaText;
        // A fixed argument that is not given becomes an empty text, so fixed always has fixedCount
        // entries and callers may index it.
        if (i < n && !EvalArg(args, i, v, type))
            return false;
        fixed << v;
    }
    // The defaults are formulas too and go through EvalSub like a written argument.
    static const char* const defaults[] = {"#y", "#z", "#q", "#q2", "#bz"};
    QString* targets[] = {&period, &dataFile, &units, &hosts, &flags};
    for (QString* t : targets)
        t->clear();
    for (int p = 0; p < optional; ++p) {
        const int index = fixedCount + p;
        QString text = index < n ? GetFormulaArg(args, index) : QString();
        // A blank place counts as left out: in y(504,,,01) the period and data file take their
        // defaults and 01 is the unit.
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

void CCaculateChild::AddHostCondition(QoLedgerQuestion& question, const QString& hosts)
{
    // Without a host table, or a ledger column for it, the hosts are ignored and the question is
    // not narrowed.
    if (hostTable.isEmpty() || hosts.isEmpty())
        return;
    question.hostColumn = GetAccountTables()->GetLedgerCodeColumn(hostTable);
    if (!question.hostColumn.isEmpty())
        question.hosts = hosts;
}

int CCaculateChild::EvalLedgerFunction(const QString& name, const QString& args, QString& value, int& type)
{
    QString main = name, direction, amountKind, digits;
    int book = 0, measure = 0;
    if (!ParseLedgerFuncCode(main, direction, amountKind, digits, book, measure, false))
        return 0;
    QoLedgerQuestion question;
    question.ledger = formulaLedger(book);
    if (question.ledger < 0)
        return 0;
    const int sign = direction == u"d" ? -1 : 1;
    // These three relate two accounts to each other, so they take two code texts before the
    // optional arguments.
    const bool entry = main == u"tll" || main == u"tl" || main == u"k";
    QStringList fixed;
    QString period, dataFile, hosts;
    if (!ParseLedgerArgs(args, entry ? 2 : 1, book, fixed, period, dataFile, question.units, hosts, question.flags))
        return -1;
    // Digits in the name add to the flags argument: "f12" with flags "3" counts flags 3, 1 and 2.
    question.flags += digits;
    if (!IsAllDigits(question.flags) && !question.flags.isEmpty())
        return FailWith(QoCalcBadArgument), -1;
    question.measure = measure == 1 ? QoLedgerQuestion::Quantity
                                    : (measure == 2 ? QoLedgerQuestion::Foreign : QoLedgerQuestion::Amount);
    if (!OpenDataFile(dataFile))
        return -1;
    if (!ParsePeriod(period, question.first, question.last))
        return -1;
    QList<QoLedgerCodes> accounts;
    for (const QString& text : fixed) {
        QoLedgerCodes codes;
        QString message;
        if (!parseCodes(text, codes, message)) {
            tokenText = message;
            return FailWith(QoCalcBadArgument), -1;
        }
        accounts << codes;
    }
    AddHostCondition(question, hosts);
    question.ownOpenings = true;
    const bool balance = main == u"y" || main == u"t";
    // With c the balance stops before the period begins. z and q need the rows from the openings
    // on, while the rest read the period alone, and only f keeps to one side.
    if (balance && amountKind == u"c") {
        question.span = QoLedgerQuestion::BeforeFirst;
    } else if (balance || main == u"z" || main == u"q") {
        question.span = QoLedgerQuestion::UpToLast;
    } else {
        question.span = QoLedgerQuestion::Within;
        if (main == u"f")
            question.side = sign;
    }
    CQodbs* db = GetDb();
    CQoLedgerFunctionServices* ledger = GetLedgerFunctionServices();
    // The sums of the paired entries read no account of the question.
    const auto paired = [&](int s, const QoLedgerCodes& debit, const QoLedgerCodes& credit, double& sum) {
        if (ledger->SumPairedEntries(db, question, s, debit, credit, sum) < 0)
            return FailWith(QoCalcOpenFailed);
        return true;
    };
    double result = 0.0;
    if (main == u"y" || main == u"f" || main == u"n" || main == u"t" || main == u"k") {
        // For k this is the account whose net movement is wanted: the second with direction j, the
        // first with d.
        question.codes = (main == u"k" && sign == 1) ? accounts[1] : accounts[0];
        QList<double> sums;
        if (ledger->SumAmounts(db, question, main == u"t", sums) < 0)
            return FailWith(QoCalcOpenFailed), -1;
        if (main == u"t") {
            // Each unit and account is judged by itself, so opposite balances do not cancel: sums
            // of 100, -30 and 50 give 150 for j and 30 for d, where y would give 120 for j.
            for (const double s : std::as_const(sums)) {
                const double product = sign * s;
                if (product > kTiny)
                    result += product;
            }
        } else {
            result = sign * (sums.isEmpty() ? 0.0 : sums.first());
        }
        if (main == u"k") {
            // Takes the entries against the other account out of the net movement. Say the second
            // account has 100 debit, 30 of it against the first, and 40 credit, 10 of it against
            // the first: 60 + 10 - 30 = 40, the same as 70 - 30.
            const int s = -sign;
            double plus = 0.0, minus = 0.0;
            if (!paired(s, accounts[0], accounts[1], plus) || !paired(-s, accounts[1], accounts[0], minus))
                return -1;
            result += plus - minus;
        }
    } else if (main == u"z" || main == u"q") {
        question.codes = accounts[0];
        QList<QoLedgerAmount> rows;
        if (ledger->ListAmounts(db, question, rows) < 0)
            return FailWith(QoCalcOpenFailed), -1;
        const QString& first = question.first;
        const QString& last = question.last;
        QString start, end;
        ExpandDateRangeCopy(first, last, start, end);
        // end becomes the day after the period, so the last day counts in the differences below.
        end = NextDateText(end);
        // Dates are fixed-width digits and compare as text. Rows before the period are moved to
        // its start, so they build up the balance without adding days.
        const auto later = [](const QString& a, const QString& b) { return a < b ? b : a; };
        const qsizetype count = rows.size();
        if (main == u"z") {
            double running = 0.0, total = 0.0;
            for (qsizetype i = 0; i < count; ++i) {
                running += rows[i].direction * rows[i].amount;
                // Stretches in which the balance stands on the other side, or is zero, add
                // nothing.
                if (sign * running >= kTiny) {
                    const QString from = later(rows[i].date, start);
                    const QString to = i + 1 < count ? later(rows[i + 1].date, start) : end;
                    // Balance times days until the next row. For January, 1000 brought forward and
                    // 500 credited on the 11th give 1000 × 10 + 500 × 21 = 20500 with j.
                    total += DaysBetweenDates(from, to) * running;
                }
            }
            result = sign * total;
        } else {
            // The average age in days of the balance, which is taken to consist of the latest rows
            // on its own side. Debits of 300 on January 1 and 200 on January 21 and a later credit
            // of 100 leave 400; at the end of January that is (200 × 11 + 200 × 31) / 400 = 21
            // with j.
            double b = 0.0;
            for (const QoLedgerAmount& row : std::as_const(rows))
                b += row.direction * row.amount;
            const int d = b > kTiny ? 1 : (b < -kTiny ? -1 : 0);
            const double magnitude = std::fabs(b);
            double remaining = magnitude, total = 0.0;
            for (qsizetype i = count - 1; i >= 0 && std::fabs(remaining) >= 0.001; --i) {
                const double amount = rows[i].amount;
                // A row against the balance's side is passed over; the balance is already smaller
                // by its amount.
                if (rows[i].direction * d * amount < -kTiny)
                    continue;
                double a = std::fabs(amount);
                // The oldest row needed counts only for the part still to be covered, 200 of the
                // 300 in the example.
                if (remaining - a < -kTiny)
                    a = remaining;
                total += DaysBetweenDates(rows[i].date, end) * a;
                remaining -= a;
            }
            // A balance of zero has no age and must not become a divisor.
            result = magnitude > kTiny ? total / (sign * magnitude) : 0.0;
        }
    }
    if (main == u"tl" || main == u"tll") {
        double plus = 0.0, minus = 0.0;
        if (!paired(sign, accounts[0], accounts[1], plus))
            return -1;
        // tl stops at one direction, while tll takes off the reverse entries: 500 one way and 200
        // back give 500 for tl and 300 for tll.
        if (main == u"tll" && !paired(-sign, accounts[1], accounts[0], minus))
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
    // The same defaults as the period argument of the ledger functions, so both speak of the same
    // period.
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
    // Makes the last day count: the difference from January 1 to February 1 is 31 days.
    end = NextDateText(end);
    int result = 0;
    if (name == u"tday") {
        result = DaysBetweenDates(start, end);
    } else {
        int partDays = 0, months = 0, days = 0;
        DateTextDiff(start, end, partDays, false, months, days);
        // A begun month counts as a whole one: 2 months and 15 days over give 3.
        result = months + (partDays > 0 ? 1 : 0);
    }
    type = QoFormulaNumber;
    value = QString::number(result);
    return 1;
}

int CCaculateChild::EvalBudgetDifference(const QString& args, QString& value, int& type)
{
    QoLedgerQuestion question;
    question.ledger = QoFormulaDifferenceBook;
    QStringList fixed;
    QString period, dataFile, hosts;
    // Passing book 0 allows all five optional arguments, as for the accounting book, although
    // another ledger is read.
    if (!ParseLedgerArgs(args, 1, 0, fixed, period, dataFile, question.units, hosts, question.flags))
        return -1;
    if (!question.flags.isEmpty() && !IsAllDigits(question.flags))
        return FailWith(QoCalcBadArgument), -1;
    if (!OpenDataFile(dataFile))
        return -1;
    if (!ParsePeriod(period, question.first, question.last))
        return -1;
    QString message;
    if (!parseCodes(fixed[0], question.codes, message)) {
        tokenText = message;
        return FailWith(QoCalcBadArgument), -1;
    }
    AddHostCondition(question, hosts);
    // Reads the movements of both sides within the period; there is no direction letter here, so
    // the sum keeps its own sign.
    question.span = QoLedgerQuestion::Within;
    QList<double> sums;
    if (GetLedgerFunctionServices()->SumAmounts(GetDb(), question, false, sums) < 0)
        return FailWith(QoCalcOpenFailed), -1;
    type = QoFormulaNumber;
    // No rows means a difference of 0, not an error.
    value = DoubleToText(sums.isEmpty() ? 0.0 : sums.first());
    return 1;
}
