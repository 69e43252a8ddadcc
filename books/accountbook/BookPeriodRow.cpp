#include "books/accountbook/BookPeriodRow.h"

#include "controls/app/CtrlIds.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

void periodCombo(QWidget* parent, QHBoxLayout* row, int id, const QString& suffix)
{
    auto* combo = new QComboBox(parent);
    SetCtrlId(combo, id);
    row->addWidget(combo);
    // The items carry their unit ("2023年", "03月") where the row has no labels of its own.
    if (suffix.isEmpty())
        return;
    auto* unit = new QLabel(suffix, parent);
    unit->setBuddy(combo);
    row->addWidget(unit);
}

} // namespace

BookPeriodRow AddBookPeriodRow(QWidget* parent, QHBoxLayout* row)
{
    auto* byPeriod = new QCheckBox(QStringLiteral("&T.指定时段："), parent);
    SetCtrlId(byPeriod, 1124);
    BookPeriodRow made = AddBookPeriodRow(parent, row, byPeriod);
    made.byPeriod = byPeriod;
    return made;
}

BookPeriodRow AddBookPeriodRow(QWidget* parent, QHBoxLayout* row, QWidget* label)
{
    BookPeriodRow made;
    row->addWidget(label);
    // The book dialogs' check box keeps its unit labels; a labelled row shows the items' own.
    const bool units = qobject_cast<QCheckBox*>(label) != nullptr;
    const auto unit = [units](const char16_t* text) { return units ? QString::fromUtf16(text) : QString(); };
    periodCombo(parent, row, 2004, unit(u"年"));
    periodCombo(parent, row, 2008, unit(u"月"));
    periodCombo(parent, row, 2009, unit(u"日"));
    made.range = new QCheckBox(QStringLiteral("至"), parent);
    SetCtrlId(made.range, 2013);
    row->addWidget(made.range);
    periodCombo(parent, row, 2011, unit(u"月"));
    periodCombo(parent, row, 2012, unit(u"日"));
    if (auto* caption = qobject_cast<QLabel*>(label))
        caption->setBuddy(FindCtrl(parent, 2004));
    row->addStretch(1);
    return made;
}
