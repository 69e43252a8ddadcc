#pragma once

class QCheckBox;
class QHBoxLayout;
class QWidget;

// The period row both book dialogs share: "&T.指定时段：" with year, month and day combos, "至"
// and the closing month and day. Each combo's unit label is its buddy, so it hides with it.
struct BookPeriodRow
{
    QCheckBox* byPeriod = nullptr; // 1124
    QCheckBox* range = nullptr;    // 2013
};

BookPeriodRow AddBookPeriodRow(QWidget* parent, QHBoxLayout* row);
// The same combos after a plain label (the period is always given); byPeriod stays null.
BookPeriodRow AddBookPeriodRow(QWidget* parent, QHBoxLayout* row, QWidget* label);
