/*
 * Answers the voucher-specific functions of a formula from values held in the object and passes
 * every other name to the base calculator. The caller sets the date through SetVoucherDate, puts
 * the current line's account text in accountText and adds each kept line's amount, so a formula
 * sees the totals as they stand when it is evaluated. NewCalculator and CopyContextTo together
 * give another calculator the same voucher state.
 */
#include "calculator/PzCaculate.h"

#include "calculator/FormulaTexts.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/NumberText.h"

#include <QStringList>

CPzCaculate::CPzCaculate()
{
    // Starts on today's date, so monthText is filled even before a caller sets the voucher's own
    // date.
    SetVoucherDate(QDate::currentDate());
}

std::unique_ptr<CCaculate> CPzCaculate::NewCalculator() const
{
    // The new calculator holds defaults only; the voucher state reaches it through CopyContextTo.
    return std::make_unique<CPzCaculate>();
}

void CPzCaculate::SetVoucherDate(const QDate& date)
{
    // The three numbers and monthText must change together, because pzt reads some parts from the
    // text and others from the numbers. March 2024 gives "202403".
    year = date.year();
    month = date.month();
    day = date.day();
    monthText = QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

void CPzCaculate::AddLineAmount(int direction, double amount)
{
    (direction == 1 ? debitTotal : creditTotal) += amount;
}

void CPzCaculate::CopyContextTo(CCaculate& target) const
{
    CCaculateChild::CopyContextTo(target);
    // A target of another class keeps just the base context copied above. Totals are copied by
    // value, so amounts added later to one calculator do not reach the other.
    auto* voucher = dynamic_cast<CPzCaculate*>(&target);
    if (!voucher)
        return;
    voucher->year = year;
    voucher->month = month;
    voucher->day = day;
    voucher->monthText = monthText;
    voucher->accountText = accountText;
    voucher->debitTotal = debitTotal;
    voucher->creditTotal = creditTotal;
}

bool CPzCaculate::CallFunction(const QString& name, const QString& args, QString& value, int& type)
{
    // The totals ignore args. Names handled here are matched with case and take precedence over
    // the base's.
    if (name == QLatin1String("jp") || name == QLatin1String("pj") || name == QLatin1String("p")) {
        value = DoubleToText(debitTotal);
        type = QoFormulaNumber;
        return true;
    }
    if (name == QLatin1String("dp") || name == QLatin1String("pd")) {
        value = DoubleToText(creditTotal);
        type = QoFormulaNumber;
        return true;
    }
    if (name == QLatin1String("pk"))
        return callAccountPart(args, value, type);
    if (name == QLatin1String("pzt"))
        return callVoucherDate(args, value, type);
    return CCaculateChild::CallFunction(name, args, value, type);
}

bool CPzCaculate::callAccountPart(const QString& args, QString& value, int& type)
{
    if (!CheckArgRange(args, 0, 1))
        return false;
    type = QoFormulaText;
    if (CountFormulaArgs(args) == 0) {
        value = accountText;
        return true;
    }
    QString selector;
    int selectorType = 0;
    if (!EvalArg(args, 0, selector, selectorType))
        return false;
    // -1 is the main code; A..O or 0..14 one auxiliary group.
    int group = -2;
    if (selector == QLatin1String("-1"))
        group = -1;
    else if (selector.size() == 1 && selector.at(0) >= u'A' && selector.at(0) <= u'O')
        group = selector.at(0).unicode() - u'A';
    else if (!selector.isEmpty() && IsAllDigits(selector) && selector.toInt() <= 14 && selector.size() <= 2)
        group = selector.toInt();
    if (group == -2)
        return FailWith(QoCalcBadArgument);
    // The split works on a copy, so accountText stays whole for the next call.
    QString main = accountText;
    QStringList parts;
    SplitTaggedText(main, parts);
    // A group beyond those present gives an empty text, not an error.
    value = group < 0 ? main : parts.value(group);
    return true;
}

bool CPzCaculate::callVoucherDate(const QString& args, QString& value, int& type)
{
    if (!CheckArgRange(args, 0, 1))
        return false;
    type = QoFormulaText;
    if (CountFormulaArgs(args) == 0) {
        value = monthText;
        return true;
    }
    QString selector;
    int selectorType = 0;
    if (!EvalArg(args, 0, selector, selectorType))
        return false;
    bool ok = false;
    const int which = selector.trimmed().toInt(&ok);
    if (!ok)
        return FailWith(QoCalcBadArgument);
    switch (which) {
    // For 5 March 2024, selectors 0 and 1 give "2024" and "03" with the zero kept, 2 gives
    // "20240305", and 3 to 5 give "2024", "3" and "5" without padding.
    case 0: value = monthText.left(4); return true;
    case 1: value = monthText.mid(4); return true;
    case 2:
        value = QStringLiteral("%1%2%3")
                    .arg(year, 4, 10, QLatin1Char('0'))
                    .arg(month, 2, 10, QLatin1Char('0'))
                    .arg(day, 2, 10, QLatin1Char('0'));
        return true;
    case 3: value = QString::number(year); return true;
    case 4: value = QString::number(month); return true;
    case 5: value = QString::number(day); return true;
    default: return FailWith(QoCalcBadArgument);
    }
}
