/*
 * Remembers where dialogs stood and puts them back, keeping ids and rectangles in two lists that
 * share an index. Load replaces both lists with the stored values, Remember updates them in
 * memory, and Save writes changed places back. Placing a dialog only reads the lists and falls
 * back to a position computed from the main window.
 */
#include "shell/QoDlgPosStore.h"

#include "controls/app/KelApp.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

QString dlgPosKey()
{
    return GetAppRegPath() + QStringLiteral("\\DlgPos");
}

// The frame's outer rectangle as left, top, right and bottom (right and bottom inclusive of
// the last pixel plus one, as the stored texts have them).
QRect outerRect(const QWidget* w)
{
    // QWidget::move also positions the frame, so a remembered corner can be handed back to it
    // unchanged.
    return w->frameGeometry();
}

} // namespace

void CQoDlgPosStore::Load()
{
    m_ids.clear();
    m_rects.clear();
    CQoRegKey reg;
    QStringList names;
    QStringList values;
    reg.EnumValueNames(QoRegRoot::CurrentUser, dlgPosKey(), names, values, 0);
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Missing or unreadable numbers become 0 instead of dropping the entry, which keeps both
        // lists the same length.
        const QStringList parts = values[i].split(u' ', Qt::SkipEmptyParts);
        const int left = parts.value(0).toInt();
        const int top = parts.value(1).toInt();
        const int right = parts.value(2).toInt();
        const int bottom = parts.value(3).toInt();
        m_ids.append(names[i].toInt());
        // QRect includes its last pixel: "100 50 500 350" becomes the corners (100,50) and
        // (499,349), 400 wide and 300 high.
        m_rects.append(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
}

void CQoDlgPosStore::Save()
{
    CQoDlgPosStore stored;
    stored.Load();
    CQoRegKey reg;
    for (qsizetype i = 0; i < m_ids.size(); ++i) {
        QRect old;
        // An id not stored yet is written too. A dialog that only changed its size keeps its old
        // stored text.
        if (stored.Find(m_ids[i], &old) >= 0 && old.topLeft() == m_rects[i].topLeft())
            continue;
        const QRect& r = m_rects[i];
        // Adding 1 reverses the subtraction in Load, so 499 is written as 500 again.
        reg.WriteString(QoRegRoot::CurrentUser, dlgPosKey(), QString::number(m_ids[i]),
                        QStringLiteral("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.right() + 1).arg(r.bottom() + 1));
    }
}

int CQoDlgPosStore::Find(int id, QRect* rect) const
{
    const qsizetype at = m_ids.indexOf(id);
    if (at < 0)
        return -1;
    if (rect)
        *rect = m_rects[at];
    return int(at);
}

void CQoDlgPosStore::Remember(int id, const QWidget* dialog)
{
    if (!dialog)
        return;
    const qsizetype at = m_ids.indexOf(id);
    if (at >= 0) {
        m_rects[at] = outerRect(dialog);
    } else {
        // Both lists must grow together, or Find would pair an id with another dialog's rectangle.
        m_ids.append(id);
        m_rects.append(outerRect(dialog));
    }
}

bool CQoDlgPosStore::Restore(int id, QWidget* dialog) const
{
    QRect rect;
    if (!dialog || Find(id, &rect) < 0)
        return false;
    dialog->move(rect.topLeft());
    return true;
}

bool CQoDlgPosStore::PlaceDialog(int id, QWidget* dialog, int mode) const
{
    if (!dialog)
        return false;
    // A stored place wins over every mode. Mode 0 asks for nothing more, so it answers true even
    // when the dialog was not moved.
    if (Restore(id, dialog) || mode == 0)
        return true;
    QWidget* reference = GetKelApp()->GetMainWindow();
    if (!reference)
        reference = dialog->parentWidget();
    if (!reference)
        return false;
    const QRect ref = reference->frameGeometry();
    const QRect own = outerRect(dialog);
    const int frame = dialog->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // Stays the target for a mode other than 10 and 11.
    QPoint topLeft = own.topLeft();
    if (mode == 10) {
        // With the reference's right edge at 1000, a frame of 1 and a dialog 300 wide, the left
        // side lands at 699.
        topLeft = QPoint(ref.right() + 1 - frame - own.width(), ref.bottom() + 1 - frame - own.height());
    } else if (mode == 11) {
        const int caption = dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        topLeft = QPoint(ref.left() + (ref.width() - own.width()) / 2, ref.bottom() + 1 + 2 * frame + caption);
        const QScreen* screen = reference->screen() ? reference->screen() : QGuiApplication::primaryScreen();
        // If no screen is known, the dialog's own bottom is taken as the limit, which makes the
        // overflow 0.
        const int screenBottom = screen ? screen->geometry().bottom() + 1 : topLeft.y() + own.height();
        // A top of 900 and a height of 300 on a screen ending at 1080 overflow by 120, so the
        // dialog moves up to 780.
        const int overflow = topLeft.y() + own.height() - screenBottom;
        if (overflow > 0)
            topLeft.ry() -= overflow;
    }
    dialog->move(topLeft);
    return true;
}
