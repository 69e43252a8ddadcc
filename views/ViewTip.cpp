/*
 * Polls for the cell under the pointer and pops up its hint in a small frameless window. The view
 * stores a cell through SetPending; a tick of OnTimer compares it with the cell last taken up and
 * asks the view for the hint, then layoutTip measures and places the window. Painting splits the
 * same text again and relies on the line height and character width that layoutTip left behind, so
 * a changed hint needs layoutTip before update.
 */
#include "views/ViewTip.h"

#include "controls/app/KelApp.h"
#include "documents/QoDoc.h"
#include "views/FormView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>

namespace {
const QColor kBackground(255, 255, 220);
}

bool IsTipArea(const QString& area)
{
    const QString key = NormalizeAreaName(area);
    return key == QStringLiteral("HEAD") || key == QStringLiteral("FORMHEAD") || key == QStringLiteral("TEXT")
        || key == QStringLiteral("FORMFOOT") || key == QStringLiteral("FOOT");
}

CQoViewTip::CQoViewTip(CQoFormView* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_owner(owner)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_font = QFont(QStringLiteral("宋体"));
    m_font.setPixelSize(14);
    m_font.setWeight(QFont::Normal);
    setGeometry(100, 100, 500, 400);
    UpdateTimer();
    hide();
}

CQoViewTip::~CQoViewTip()
{
    if (m_timerId)
        killTimer(m_timerId);
}

// Mode 1 keeps the timer running; mode 2 does so only while OpenCount is below 10, so 9 starts it
// and 10 stops it and hides the tip. A running timer is not restarted, so a new wait time counts
// only after a stop. Without a document nothing changes.
void CQoViewTip::UpdateTimer()
{
    auto* doc = m_owner ? qobject_cast<CQoDoc*>(m_owner->Document()) : nullptr;
    if (!doc)
        return;
    const int mode = doc->TipDisplayMode();
    if (mode == 1 || (mode == 2 && doc->OpenCount() < 10)) {
        if (!m_timerId)
            m_timerId = startTimer(qMax(1, GetKelApp()->ToolTipWaitTime()));
        return;
    }
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
    hide();
}

void CQoViewTip::SetPending(const Cell& cell)
{
    m_busy = true;
    m_pending = cell;
    m_busy = false;
}

void CQoViewTip::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId)
        OnTimer();
    else
        QWidget::timerEvent(event);
}

void CQoViewTip::OnTimer()
{
    // Ignores a tick that arrives while an earlier one is still inside the calls below.
    if (m_inTimer || !m_owner)
        return;
    m_inTimer = true;
    const bool same = m_pending.row == m_shown.row && m_pending.column == m_shown.column
        && NormalizeAreaName(m_pending.area) == NormalizeAreaName(m_shown.area);
    if (IsTipArea(m_shown.area) && same) {
        m_inTimer = false;
        return;
    }
    if (!IsTipArea(m_pending.area)) {
        hide();
        m_inTimer = false;
        return;
    }
    m_shown = m_pending;
    m_hint = m_owner->GetCellHint(m_shown.row, m_shown.column, m_shown.area);
    if (m_hint.isEmpty()) {
        hide();
    } else {
        layoutTip();
        show();
        raise();
        update();
    }
    m_inTimer = false;
}

void CQoViewTip::layoutTip()
{
    const QFontMetrics metrics(m_font);
    const QStringList lines = m_hint.split(u'\n');
    int widest = 0;
    // Stays in force only for a hint of blank lines; otherwise the last non-empty line sets it,
    // 140 pixels over 10 characters giving 14.
    m_charWidth = metrics.averageCharWidth();
    for (const QString& line : lines) {
        widest = qMax(widest, metrics.horizontalAdvance(line));
        if (!line.isEmpty())
            m_charWidth = qMax(1, metrics.horizontalAdvance(line) / int(line.size()));
    }
    m_lineHeight = metrics.height();
    const int n = int(lines.size());
    // Two lines of height 16 give 2 * 16 + 3 * 16 / 2 = 56: half a line above, between and below,
    // the same steps paintEvent uses.
    m_size = QSize(widest + 4 * m_charWidth, n * m_lineHeight + (n + 1) * m_lineHeight / 2);
    resize(m_size);

    // Beside the pointer: to its right and below it, unless that passes the view's window.
    QWidget* area = m_owner->viewport();
    QPoint at(m_shown.x + 10, m_shown.y + 5);
    if (at.x() + m_size.width() > area->width())
        at.setX(m_shown.x - m_size.width() - 10);
    if (at.y() + m_size.height() > area->height())
        at.setY(m_shown.y - m_size.height() - 5);
    move(area->mapToGlobal(at));
}

void CQoViewTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    painter.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the given rectangle, so it is drawn one smaller
    // to stay inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(m_font);
    const QStringList lines = m_hint.split(u'\n');
    const int h = m_lineHeight;
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRect(2 * m_charWidth, h / 2 + i * (h + h / 2), width(), h), Qt::AlignLeft | Qt::AlignTop,
                         lines[i]);
}

void CQoViewTip::focusInEvent(QFocusEvent*)
{
    if (m_owner)
        m_owner->setFocus();
}
