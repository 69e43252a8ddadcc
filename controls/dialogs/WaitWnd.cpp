#include "controls/dialogs/WaitWnd.h"

#include "controls/app/BusyHook.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// The template's 187 x 46 dialog units.
constexpr int kWaitWidth = 280;
constexpr int kWaitHeight = 75;

void showAndPaint(QWidget* window)
{
    window->show();
    // The caller is about to keep the thread busy: paint now, not when the loop comes back.
    window->repaint();
}

} // namespace

// Hides the busy window while any modal window is open, and shows it again when the last one
// has closed, unless it was hidden for good meanwhile.
class CQoWaitWnd::DialogWatch : public QObject {
public:
    explicit DialogWatch(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }

    void HideForGood()
    {
        m_hidden = true;
        m_window->hide();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType() || watched == m_window)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || !widget->isModal())
            return false;
        if (type == QEvent::Hide) {
            dialogGone(watched);
        } else if (!m_dialogs.contains(watched)) {
            m_dialogs.insert(watched, connect(watched, &QObject::destroyed, this, [this, watched] { dialogGone(watched); }));
            m_window->hide();
        }
        return false;
    }

private:
    void dialogGone(QObject* dialog)
    {
        const auto open = m_dialogs.constFind(dialog);
        if (open == m_dialogs.constEnd())
            return;
        disconnect(*open);
        m_dialogs.erase(open);
        if (m_dialogs.isEmpty() && !m_hidden)
            showAndPaint(m_window);
    }

    QWidget* m_window;
    QHash<QObject*, QMetaObject::Connection> m_dialogs;
    bool m_hidden = false;
};

CQoWaitWnd::CQoWaitWnd()
{
    // Widgets live on the GUI thread. Work on a worker thread (an archive run) shows its progress
    // in the task's own window; here it gets no busy window.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_window = std::make_unique<QWidget>(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setFixedSize(kWaitWidth, kWaitHeight);
    auto* label = new QLabel(QStringLiteral("正在工作......"), m_window.get());
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);

    QRect area;
    if (QWidget* owner = QApplication::activeWindow())
        area = owner->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (!area.isEmpty())
        m_window->move(area.center() - QPoint(kWaitWidth / 2, kWaitHeight / 2));

    showAndPaint(m_window.get());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Only dialogs that open from here on: one already open is the work's own owner.
    m_dialogWatch = std::make_unique<DialogWatch>(m_window.get());
}

CQoWaitWnd::~CQoWaitWnd()
{
    if (!m_window)
        return;
    m_dialogWatch.reset();
    m_window.reset();
    QApplication::restoreOverrideCursor();
}

void CQoWaitWnd::Hide()
{
    if (m_dialogWatch)
        m_dialogWatch->HideForGood();
}

void InstallWaitWndBusyHook()
{
    SetQoBusyHook([] { return std::static_pointer_cast<void>(std::make_shared<CQoWaitWnd>()); });
}
