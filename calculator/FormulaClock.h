#pragma once

#include <QDateTime>

#include <functional>

// The clock the formula function date() reads. The program uses the system clock; tests
// install a fixed instant.
using QoFormulaClock = std::function<QDateTime()>;

// Installs the clock (an empty one restores the system clock) and returns the one it replaces.
QoFormulaClock SetFormulaClock(QoFormulaClock clock);

// The current instant by the installed clock.
QDateTime FormulaNow();
