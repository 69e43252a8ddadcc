/*
 * Builds the period row of the book dialogs and switches its controls to match the chosen options.
 * Controls are looked up by numeric id when the row is updated, so the ids given at creation must
 * match those used there. Small helpers for combo texts, dialog rows and pick buttons complete it.
 */
#include "books/accountbook/BookPeriodRow.h"

#include "controls/app/CtrlIds.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The items carry their units ("2023年", "03月", "05日"): the combos need no labels of their own.
void periodCombo(QWidget* parent, QHBoxLayout* row, int id)
{
    auto* combo = new QComboBox(parent);
    SetCtrlId(combo, id);
    row->addWidget(combo);
}

} // namespace

BookPeriodRow AddBookPeriodRow(QWidget* parent, QHBoxLayout* row)
{
    auto* byPeriod = new QCheckBox(QStringLiteral("&T.指定时段："), parent);
    SetCtrlId(byPeriod, 1124);
    // The check box takes the label's place here; the call fills in range, and byPeriod is added
    // afterwards.
    BookPeriodRow made = AddBookPeriodRow(parent, row, byPeriod);
    made.byPeriod = byPeriod;
    return made;
}

BookPeriodRow AddBookPeriodRow(QWidget* parent, QHBoxLayout* row, QWidget* label)
{
    BookPeriodRow made;
    row->addWidget(label);
    for (int id : {2004, 2008, 2009})
        periodCombo(parent, row, id);
    made.range = new QCheckBox(QStringLiteral("至"), parent);
    SetCtrlId(made.range, 2013);
    row->addWidget(made.range);
    for (int id : {2011, 2012})
        periodCombo(parent, row, id);
    // Runs after the combos exist, since the buddy is found by id; a check box fails the cast and
    // needs no buddy.
    if (auto* caption = qobject_cast<QLabel*>(label))
        caption->setBuddy(FindCtrl(parent, 2004));
    row->addStretch(1);
    return made;
}

void UpdateBookPeriodRow(QWidget* dialog, bool byPeriod, bool range)
{
    // The row creates only 2004, 2008 and 2009 in this span, so the null test skips absent ids.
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

int ComboLeadingNumber(const QString& text, int fallback)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && t.at(i) == u'-')
        ++i;
    // "03月" gives 3 and "-1" gives -1; text without leading digits, or a number too large for int,
    // gives the fallback.
    while (i < t.size() && t.at(i).isDigit())
        ++i;
    bool ok = false;
    const int n = t.left(i).toInt(&ok);
    return ok ? n : fallback;
}

QWidget* AddBookDialogRow(QWidget* parent, QHBoxLayout*& row, QVBoxLayout* box)
{
    auto* w = new QWidget(parent);
    row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    // Without a box, the caller has to place the returned widget itself.
    if (box)
        box->addWidget(w);
    return w;
}

QPushButton* MakePickButton(QWidget* parent, int id)
{
    auto* b = new QPushButton(QStringLiteral("…"), parent);
    SetCtrlId(b, id);
    // Keeps Enter in a dialog from pressing this button.
    b->setAutoDefault(false);
    b->setFixedWidth(28);
    return b;
}
