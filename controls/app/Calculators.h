#pragma once

#include <QString>

#include <functional>

class QWidget;

// The calculator and the interest calculator belong to the formula subsystem, which installs
// them here; dialogs, edits, trees, lists and grids only call the two functions below.
struct QoCalculatorHooks {
    // Shows the calculator on a starting text (an expression or a number). True when it was
    // closed with OK; the computed value then comes back as text.
    std::function<bool(QWidget* parent, bool writable, const QString& start, QString* result)> calculator;
    // Shows the interest calculator; true with its result text when closed with OK.
    std::function<bool(QWidget* parent, bool writable, QString* result)> interest;
};

// Installs the calculators and returns the ones they replace.
QoCalculatorHooks SetQoCalculatorHooks(QoCalculatorHooks hooks);

// Shows the calculator (read-only unless writable). The result is given only when it closed
// with OK; false when it was cancelled or no calculator is installed.
bool ShowCalculator(QWidget* parent = nullptr, bool writable = false, const QString& start = QString(),
                    QString* result = nullptr);
bool ShowInterestCalculator(QWidget* parent = nullptr, bool writable = false, QString* result = nullptr);
