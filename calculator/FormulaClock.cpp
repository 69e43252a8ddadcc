/*
 * Holds one process-wide replaceable clock, created on first use; while it is empty, reading the
 * time falls back to the system clock.
 */
#include "calculator/FormulaClock.h"

#include <utility>

namespace {

QoFormulaClock& installedClock()
{
    static QoFormulaClock clock;
    return clock;
}

} // namespace

QoFormulaClock SetFormulaClock(QoFormulaClock clock)
{
    return std::exchange(installedClock(), std::move(clock));
}

QDateTime FormulaNow()
{
    const QoFormulaClock& clock = installedClock();
    return clock ? clock() : QDateTime::currentDateTime();
}
