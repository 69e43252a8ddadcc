#include "controls/dialogs/WaitWnd.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// The template's 187 x 46 dialog units.
constexpr int kWaitWidth = 280;
constexpr int kWaitHeight = 75;
} // namespace

CQoWaitWnd::CQoWaitWnd()
{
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

    m_window->show();
    // The caller is about to keep the thread busy: paint now, not when the loop comes back.
    m_window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

CQoWaitWnd::~CQoWaitWnd()
{
    m_window.reset();
    QApplication::restoreOverrideCursor();
}

void CQoWaitWnd::Hide()
{
    m_window->hide();
}
