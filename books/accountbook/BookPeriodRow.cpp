#include "books/accountbook/BookPeriodRow.h"

#include "controls/app/CtrlIds.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>

namespace {

void periodCombo(QWidget* parent, QHBoxLayout* row, int id)
{
    auto* combo = new QComboBox(parent);
    SetCtrlId(combo, id);
    row->addWidget(combo);
}

} // namespace

BookPeriodRow AddBookPeriodRow(QWidget* parent, QHBoxLayout* row)
{
    BookPeriodRow made;
    made.byPeriod = new QCheckBox(QStringLiteral("&T.指定时段："), parent);
    SetCtrlId(made.byPeriod, 1124);
    row->addWidget(made.byPeriod);
    for (int id : {2004, 2008, 2009})
        periodCombo(parent, row, id);
    made.range = new QCheckBox(QStringLiteral("至"), parent);
    SetCtrlId(made.range, 2013);
    row->addWidget(made.range);
    for (int id : {2011, 2012})
        periodCombo(parent, row, id);
    row->addStretch(1);
    return made;
}

void UpdateBookPeriodRow(QWidget* dialog, bool byPeriod, bool range)
{
    for (int id = 2004; id <= 2009; ++id) {
        if (QWidget* c = FindCtrl(dialog, id))
            c->setEnabled(byPeriod);
    }
    if (QWidget* to = FindCtrl(dialog, 2013))
        to->setEnabled(byPeriod);
    for (int id : {2011, 2012}) {
        if (QWidget* c = FindCtrl(dialog, id)) {
            c->setVisible(range);
            c->setEnabled(byPeriod && range);
        }
    }
}
