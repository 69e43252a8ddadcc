#pragma once

class QCheckBox;
class QString;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The period row both book dialogs share: "&T.指定时段：" with the year, month and day combos,
// "至" and the closing month and day. The combos' items carry their units ("2023年", "01月",
// "05日"), so no label repeats them.
struct BookPeriodRow
{
    QCheckBox* byPeriod = nullptr; // 1124
    QCheckBox* range = nullptr;    // 2013
};

BookPeriodRow AddBookPeriodRow(QWidget* parent, QHBoxLayout* row);
// The same combos after a plain label (the period is always given); byPeriod stays null.
BookPeriodRow AddBookPeriodRow(QWidget* parent, QHBoxLayout* row, QWidget* label);

// The period combos and "至" are enabled with 指定时段; the closing month and day are shown with
// "至" and enabled with both.
void UpdateBookPeriodRow(QWidget* dialog, bool byPeriod, bool range);

// The number a combo item of the book and table dialogs begins with ("3 三级" gives 3, "-1 全部"
// gives -1); fallback when it begins with none.
int ComboLeadingNumber(const QString& text, int fallback);

// A row of the book and table dialogs: a widget with a margin-free horizontal layout, so the row
// closes up when hidden; added to box when one is given.
QWidget* AddBookDialogRow(QWidget* parent, QHBoxLayout*& row, QVBoxLayout* box = nullptr);
// The narrow "…" button that picks into the edit box before it.
QPushButton* MakePickButton(QWidget* parent, int id);
