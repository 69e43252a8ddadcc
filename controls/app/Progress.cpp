/*
 * Shows the progress of a long operation in a small modeless dialog and offers it to other code
 * through the progress hook. The hook sets the maximum, places the dialog, calls Begin and hands
 * back a function that calls Step. Each repaint of the bar widget goes back to the dialog's
 * DrawProgress, which works from the position and maximum held there.
 */
#include "controls/app/Progress.h"

#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/app/ProgressHook.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace {

// The bar control: it only asks its dialog to draw.
class ProgressBar : public QWidget {
public:
    explicit ProgressBar(CQoProgress* dialog)
        : QWidget(dialog)
        , m_dialog(dialog)
    {
        setMinimumHeight(24);
        // Qt then does not clear the background, so DrawProgress has to cover the whole widget;
        // its first fill does.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_dialog->DrawProgress(painter);
    }

private:
    CQoProgress* m_dialog;
};

} // namespace

CQoProgress::CQoProgress()
    : QDialog(nullptr)
{
    m_bar = new ProgressBar(this);
    SetCtrlId(m_bar, 1000);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    resize(320, 60);
}

bool CQoProgress::CreateModeless(QWidget* owner)
{
    m_owner = owner;
    // setParent also hides the window, so the dialog has to be shown afterwards, as Begin does.
    if (owner) {
        // The owner keeps the dialog on top of it; the dialog stays a window of its own.
        setParent(owner, windowFlags() | Qt::Dialog);
    }
    setModal(false);
    QWidget* main = GetKelApp()->GetMainWindow();
    if (!main)
        return true;
    const QRect mainRect = main->frameGeometry();
    const int height = frameGeometry().height();
    const int width = frameGeometry().width();
    // Centred across the main window, with one dialog height left free below. If the window's
    // lower edge is at 800 and the dialog is 60 high, its top is at 680 and it ends at 740.
    move(mainRect.left() + (mainRect.width() - width) / 2, mainRect.bottom() + 1 - 2 * height);
    return true;
}

QString CQoProgress::ProgressText() const
{
    // Widened before multiplying, since position * 100 could overflow an int. The division
    // truncates: 2 of 3 shows 66.
    const qint64 percent = m_maximum > 0 ? qint64(m_position) * 100 / m_maximum : 0;
    return QStringLiteral("%1％").arg(percent);
}

QRect CQoProgress::BarRect() const
{
    return m_bar->rect().adjusted(2, 2, -2, -2);
}

int CQoProgress::FillEnd() const
{
    const QRect r = BarRect();
    if (m_maximum <= 0)
        return r.left();
    // The first x of the unfilled part: with left 2, width 200 and position 50 of 200 it is 52.
    return r.left() + int(double(m_position) / m_maximum * r.width());
}

void CQoProgress::DrawProgress(QPainter& painter)
{
    const QRect r = BarRect();
    const int fillEnd = FillEnd();
    const QRect filled(r.left(), r.top(), fillEnd - r.left(), r.height());
    // QRect::right() is the last pixel inside, hence the + 1; the two parts meet without gap or
    // overlap.
    const QRect rest(fillEnd, r.top(), r.right() + 1 - fillEnd, r.height());
    const QPalette& pal = QApplication::palette();
    const QColor window = pal.color(QPalette::Base);
    const QColor windowText = pal.color(QPalette::Text);

    painter.fillRect(m_bar->rect(), pal.color(QPalette::Window));
    const QString text = ProgressText();
    const int textHeight = painter.fontMetrics().height();
    // A font taller than the bar starts at its top instead of above it.
    const int textTop = qMax(r.top(), r.top() + (r.height() - textHeight) / 2);
    const QRect textRect(r.left() + r.width() / 2 - 16, textTop, r.width(), textHeight);

    // Each part draws the same text clipped to itself, so the text changes colour with the fill.
    painter.save();
    painter.setClipRect(filled);
    painter.fillRect(filled, m_barColor);
    painter.setPen(window);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();

    painter.save();
    painter.setClipRect(rest);
    painter.fillRect(rest, window);
    painter.setPen(windowText);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

void CQoProgress::Step()
{
    // repaint draws at once, where update would wait for an event loop the running work may be
    // holding up. Painting comes before counting: with a maximum of 3, Begin shows 33 and the
    // three steps show 33, 66 and 100.
    m_bar->repaint();
    m_position = qMin(m_position + 1, m_maximum);
}

void CQoProgress::Begin()
{
    m_position = 1;
    show();
    m_bar->repaint();
}

void CQoProgress::End()
{
    hide();
}

void InstallProgressHook()
{
    SetQoProgressHook([](int maximum) -> QoProgressStep {
        auto progress = std::make_shared<CQoProgress>();
        progress->SetMaximum(maximum);
        progress->CreateModeless(nullptr);
        progress->Begin();
        // The returned function shares ownership of the dialog, which is destroyed, and so
        // disappears, when the last copy of the function goes.
        return [progress] { progress->Step(); };
    });
}
