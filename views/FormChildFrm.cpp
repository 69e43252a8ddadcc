/*
 * Gives the frames of table documents their toolbars and settles which keys bypass the frame's
 * accelerators. A table shared by the whole process maps a resource id to its commands; a frame
 * reads it once, in its constructor, so the buttons must be registered before the frame is made. A
 * triggered button goes through RouteCommand, and the first show event runs the toolbar setup that
 * needs the document. The derived frame also filters the application's events to claim the editing
 * keys for the widgets inside it.
 */
#include "views/FormChildFrm.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "documents/VrlDoc.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QSplitter>

namespace {

QHash<int, QList<int>>& toolBars()
{
    // A static inside the function is built on first use, so registration works even from another
    // file's static initialisers.
    static QHash<int, QList<int>> bars;
    return bars;
}

// The caption of a frame button until the document gives its own: the buttons carry no
// pictures, so a button without a caption would show as an empty box.
QString defaultButtonText(int command)
{
    switch (command) {
    case QoCmd::FileNew: return QStringLiteral("新增");
    case QoCmd::FileSave: return QStringLiteral("保存");
    case QoCmd::Copy: return QStringLiteral("复制");
    case QoCmd::Cut: return QStringLiteral("剪切");
    case QoCmd::Paste: return QStringLiteral("粘贴");
    case QoCmd::Refresh: return QStringLiteral("刷新");
    case QoCmd::Help: return QStringLiteral("帮助");
    default: return QString();
    }
}

} // namespace

void RegisterFrameToolBar(int resourceId, const QList<int>& commands)
{
    // A second registration for the same id replaces the first; frames already built keep their
    // buttons.
    toolBars().insert(resourceId, commands);
}

QList<int> LoadFrameToolBar(int resourceId)
{
    // An id that was not registered gives an empty list, and with it a toolbar without buttons.
    return toolBars().value(resourceId);
}

CFormChildFrm::CFormChildFrm(int resourceId, QWidget* parent)
    : CQoDocFrame(parent), m_resourceId(resourceId), m_toolBar(new CQoToolBar(QStringLiteral("工具栏")))
{
    SetAcceleratorId(quint16(resourceId));
    m_toolBar->setObjectName(QStringLiteral("FormChildFrmToolBar"));
    SetCtrlId(m_toolBar, QoCmd::ToggleToolBar);
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    for (int command : LoadFrameToolBar(resourceId)) {
        if (command == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = MakeCommandAction(m_toolBar, command, defaultButtonText(command));
        connect(action, &QAction::triggered, this, [this, command] { RouteCommand(command); });
        m_toolBar->addAction(action);
    }
    AddToolBar(m_toolBar);
}

void CFormChildFrm::SetupToolBar(QToolBar* toolbar)
{
    if (CVrlDoc* doc = Document())
        doc->SetReadOnlyFlag(doc->IsReadOnly());
    CQoDocFrame::SetupToolBar(toolbar);
}

void CFormChildFrm::showEvent(QShowEvent* event)
{
    // The document is known once the frame shows: the buttons take its prompts then.
    if (!m_loaded) {
        // Set before the setup, so a show event arriving during it does not start it again.
        m_loaded = true;
        SetupToolBar(m_toolBar);
        m_toolBar->show();
    }
    CQoDocFrame::showEvent(event);
}

CFormChildFrm1::CFormChildFrm1(int resourceId, QWidget* parent) : CFormChildFrm(resourceId, parent)
{
    // The frame's shortcuts fire before the focused view sees the key; the override below keeps
    // the editing keys for the view.
    qApp->installEventFilter(this);
}

CFormChildFrm1::~CFormChildFrm1()
{
    qApp->removeEventFilter(this);
}

bool CFormChildFrm1::IsViewKey(const QKeyEvent* event)
{
    // Delete counts with whatever modifiers are held. The Control test looks at that one bit, so
    // Ctrl+Shift+F is a view key too, while Insert without Ctrl or Shift is not.
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (key == Qt::Key_Delete)
        return true;
    if (mods & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_F:
        case Qt::Key_H:
        case Qt::Key_A:
        case Qt::Key_R:
        case Qt::Key_X:
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_Z:
        case Qt::Key_Insert:
            return true;
        default:
            break;
        }
    }
    return key == Qt::Key_Insert && (mods & Qt::ShiftModifier);
}

bool CFormChildFrm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sees the events of the whole application; isAncestorOf limits it to widgets
        // inside this frame and in the same window, so a dialog opened over the frame keeps its
        // own shortcuts. Accepting the override makes Qt deliver the key as an ordinary key press.
        if (widget && isAncestorOf(widget) && IsViewKey(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
    }
    return CFormChildFrm::eventFilter(watched, event);
}
