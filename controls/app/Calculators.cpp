/*
 * Forwards each request for a calculator to the hook installed for it and copies the text to the
 * caller only after the hook returns true, so a cancelled calculator leaves the caller's string as
 * it was.
 */
#include "controls/app/Calculators.h"

#include <QDebug>

namespace {
// The static is built on the first call, so hooks can be installed even while other globals are
// still being constructed.
QoCalculatorHooks& hooks()
{
    static QoCalculatorHooks installed;
    return installed;
}
} // namespace

QoCalculatorHooks SetQoCalculatorHooks(QoCalculatorHooks newHooks)
{
    return std::exchange(hooks(), std::move(newHooks));
}

bool ShowCalculator(QWidget* parent, bool writable, const QString& start, QString* result)
{
    if (!hooks().calculator) {
        qWarning("calculator not installed");
        return false;
    }
    QString text;
    if (!hooks().calculator(parent, writable, start, &text))
        return false;
    if (result)
        *result = text;
    return true;
}

bool ShowInterestCalculator(QWidget* parent, bool writable, QString* result)
{
    if (!hooks().interest) {
        qWarning("interest calculator not installed");
        return false;
    }
    QString text;
    if (!hooks().interest(parent, writable, &text))
        return false;
    if (result)
        *result = text;
    return true;
}
