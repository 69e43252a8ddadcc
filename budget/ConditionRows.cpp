/*
 * Lays out a dialog's grid one row at a time, with row as the shared cursor. A caption goes into
 * column 0 without moving on, the fields fill column 1 and end the row, so the caption of a row
 * has to be placed before its fields.
 */
#include "budget/ConditionRows.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CConditionRows::CConditionRows(QDialog* dialog)
    : grid(new QGridLayout(dialog))
    , m_dialog(dialog)
{
}

QLabel* CConditionRows::Label(int id, const QString& text)
{
    auto* label = new QLabel(text, m_dialog);
    if (id > 0)
        SetCtrlId(label, id);
    grid->addWidget(label, row, 0);
    return label;
}

void CConditionRows::Line(std::initializer_list<QWidget*> fields, int otherStretch)
{
    auto* line = new QHBoxLayout;
    int stretch = 1;
    for (QWidget* field : fields) {
        line->addWidget(field, stretch);
        stretch = otherStretch;
    }
    grid->addLayout(line, row++, 1);
}

void CConditionRows::Buttons(const QString& closeText, int columns)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Named(new QPushButton(QStringLiteral("&O.打开"), m_dialog), 1));
    buttons->addWidget(Named(new QPushButton(closeText, m_dialog), 2));
    // The buttons take the row after the last ended one, which is why they come last.
    grid->addLayout(buttons, row, 0, 1, columns);
}
