/*
 * Implements the small editor widgets that lie over a grid cell. They turn user actions into
 * signals and leave the cell itself alone. The wheel handlers do not call their base class, so a
 * combo box keeps its value, and they accept the event so that it does not travel on to the
 * parent.
 */
#include "controls/grid/GridEditors.h"

#include <QWheelEvent>

namespace {
const QString kEllipsis = QString(QChar(0x2026));
bool WheelDown(const QWheelEvent* event) { return event->angleDelta().y() <= 0; }
} // namespace

CQoGridEdit::CQoGridEdit(QWidget* parent) : QLineEdit(parent) {}

void CQoGridEdit::SetInputFormat(const QString& format, int maxLength, int maxDecimals)
{
    m_format = format;
    m_maxDecimals = maxDecimals;
    // Zero or a negative length means no limit of the cell's own; 32767 is QLineEdit's default.
    setMaxLength(maxLength > 0 ? maxLength : 32767);
}

void CQoGridEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void CQoGridEdit::wheelEvent(QWheelEvent* event)
{
    emit wheelStep(WheelDown(event));
    event->accept();
}

CQoGridComb::CQoGridComb(QWidget* parent) : QComboBox(parent) {}

void CQoGridComb::wheelEvent(QWheelEvent* event)
{
    emit wheelStep(WheelDown(event));
    event->accept();
}

// Without focus of its own, a click on the button leaves the focus in the editor beside it.
CQoGridBtn::CQoGridBtn(QWidget* parent) : QPushButton(kEllipsis, parent) { setFocusPolicy(Qt::NoFocus); }

void CQoGridBtn::wheelEvent(QWheelEvent* event)
{
    emit wheelStep(WheelDown(event));
    event->accept();
}

CQoGridCheck::CQoGridCheck(QWidget* parent) : QCheckBox(parent) {}

void CQoGridCheck::wheelEvent(QWheelEvent* event)
{
    emit wheelStep(WheelDown(event));
    event->accept();
}

CQoGridSet::CQoGridSet(QWidget* parent) : CQosetCob(parent)
{
    // A code selected while the picker is hidden is not reported, so it cannot end up in a cell.
    connect(this, &CQosetCob::codeSelected, this, [this] {
        if (isVisibleTo(parentWidget()))
            emit codePicked();
    });
    connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { PickCode(); });
}

bool CQoGridSet::PickCode() { return SelectCode(); }

void CQoGridSet::wheelEvent(QWheelEvent* event)
{
    emit wheelStep(WheelDown(event));
    event->accept();
}
