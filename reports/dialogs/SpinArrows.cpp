/*
 * Builds a stacked pair of auto-repeating arrow buttons that pass each click on as stepped(id, up)
 * and hold no value themselves.
 */
#include "reports/dialogs/SpinArrows.h"

#include "controls/app/CtrlIds.h"

#include <QApplication>
#include <QToolButton>
#include <QVBoxLayout>

CQoSpinArrows::CQoSpinArrows(int id, QWidget* parent) : QWidget(parent)
{
    SetCtrlId(this, id);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const bool up : {true, false}) {
        auto* arrow = new QToolButton(this);
        arrow->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        // With a focus policy that accepts clicks, an arrow would take the focus from the edit it
        // steps.
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setFixedSize(16, 11);
        layout->addWidget(arrow);
        connect(arrow, &QToolButton::clicked, this, [this, id, up] { emit stepped(id, up); });
    }
}

bool RefuseWithBeep()
{
    QApplication::beep();
    return false;
}
