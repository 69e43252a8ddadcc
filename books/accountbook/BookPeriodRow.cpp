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
    periodCombo(parent, row, 2004, QStringLiteral("年"));
    periodCombo(parent, row, 2008, QStringLiteral("月"));
    periodCombo(parent, row, 2009, QStringLiteral("日"));
    made.range = new QCheckBox(QStringLiteral("至"), parent);
    SetCtrlId(made.range, 2013);
    row->addWidget(made.range);
    periodCombo(parent, row, 2011, QStringLiteral("月"));
    periodCombo(parent, row, 2012, QStringLiteral("日"));
    row->addStretch(1);
    return made;
}
