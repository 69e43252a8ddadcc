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

CQosetCob::CQosetCob(QWidget* parent) : QComboBox(parent) { setEditable(true); }

bool CQosetCob::SelectCode() { return true; }

void CQosetCob::OnPickButton() { showPopup(); }

CQoGridSet::CQoGridSet(QWidget* parent) : CQosetCob(parent)
{
    connect(this, &QComboBox::activated, this, [this](int) { PickCode(); });
    if (lineEdit())
        connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { PickCode(); });
}

bool CQoGridSet::PickCode()
{
    const bool ok = SelectCode();
    if (isVisibleTo(parentWidget()))
        emit codePicked();
    return ok;
}

void CQoGridSet::wheelEvent(QWheelEvent* event)
{
    emit wheelStep(WheelDown(event));
    event->accept();
}

CQosetBtn::CQosetBtn(QWidget* parent) : QPushButton(kEllipsis, parent)
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_picker)
            m_picker->OnPickButton();
    });
}
