/*
 * Runs a module window in the MDI area: an inner main window carries the view, toolbars and menus.
 * Shortcuts and frame menu items send command ids through RouteCommand, which tries the view first
 * and then the frame. IsCommandAvailable decides what is enabled and is asked again on show, on
 * activation, after a command and from the event filter. GetCommandText supplies labels, prompts
 * and the hide flag to the toolbars, tooltips and status prompts. Accelerator tables sit in a
 * process-wide map and have to be registered before a frame first shows, because it loads its
 * table then.
 */
#include "controls/app/CQoChildFrm.h"

#include "controls/app/CommandEvent.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CommandStates.h"
#include "controls/app/CommandTarget.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/Help.h"
#include "controls/app/KelApp.h"
#include "foundation/util/CommandRefusal.h"
#include "foundation/util/TextPieces.h"

#include <QAction>
#include <QApplication>
#include <QActionEvent>

#include <algorithm>
#include <QCloseEvent>
#include <QHash>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>
#include <QToolTip>

namespace {

// Made on first use, so a registration does not depend on the order in which static objects are
// initialised.
QHash<int, QList<QoAccelerator>>& acceleratorTables()
{
    static QHash<int, QList<QoAccelerator>> tables;
    return tables;
}

const QChar kFieldSeparator = QLatin1Char('\n');

} // namespace

void RegisterAcceleratorTable(int tableId, const QList<QoAccelerator>& keys)
{
    // A second registration under the same id replaces the first.
    acceleratorTables().insert(tableId, keys);
}

QList<QoAccelerator> LoadAcceleratorTable(int tableId)
{
    // An unknown id gives an empty list, which leaves the frame with the standard save key alone.
    return acceleratorTables().value(tableId);
}

// ---------------------------------------------------------------------------------------
// CQoChildFrm

CQoChildFrm::CQoChildFrm(QWidget* parent) : QMdiSubWindow(parent)
{
    // The frame's own window holds the toolbars around the view.
    m_inner = new QMainWindow;
    // A QMainWindow is a top-level window by default; this flag lets it lie inside the sub-window.
    m_inner->setWindowFlags(Qt::Widget);
    setWidget(m_inner);
    connect(this, &QMdiSubWindow::aboutToActivate, this, &CQoChildFrm::UpdateToolBarStates);
    // What the buttons may do follows the selection and the focus: after a click or a key in
    // the frame, and when a control of it takes the focus (back from a question that held it
    // while a command ran), the states are asked again once the event has done its work.
    qApp->installEventFilter(this);
}

// May run again: the old actions are deleted first, since a key bound twice would be ambiguous to
// Qt and run neither command. Deletion also takes them off the frame and clears m_standardKey,
// which is a QPointer.
void CQoChildFrm::LoadAccelerators()
{
    qDeleteAll(m_accelActions);
    m_accelActions.clear();
    m_accelLoaded = true;
    QList<QoAccelerator> keys = m_accelId == 0 ? QList<QoAccelerator>() : LoadAcceleratorTable(m_accelId);
    // Ctrl+S saves in every document window, unless its own table gives the key another use.
    const QoAccelerator standard{QKeySequence(Qt::CTRL | Qt::Key_S), QoCmd::FileSave};
    const bool bound = std::any_of(keys.cbegin(), keys.cend(),
                                   [&](const QoAccelerator& key) { return key.keys == standard.keys; });
    // Appended last, so that its action is the last of m_accelActions when it is picked out below.
    if (!bound)
        keys << standard;
    for (const QoAccelerator& key : keys) {
        QAction* action = MakeCommandAction(this, key.commandId, QString(), key.keys);
        // The key counts only while the focus is inside this frame, so several open frames can
        // bind the same key.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The id is copied into the lambda, because key refers to a list that is gone when the
        // shortcut fires.
        connect(action, &QAction::triggered, this, [this, id = key.commandId] { RouteCommand(id); });
        addAction(action);
        m_accelActions << action;
    }
    if (!bound) {
        // Enabled only while the frame can save: otherwise the key reaches the focused control.
        m_standardKey = m_accelActions.last();
        m_standardKey->setEnabled(IsCommandAvailable(standard.commandId));
    }
}

void CQoChildFrm::SetView(QWidget* view)
{
    m_inner->setCentralWidget(view);
}

QWidget* CQoChildFrm::View() const
{
    return m_inner->centralWidget();
}

// Null when there is no view or the view takes no commands; callers test for that and fall back to
// the frame.
CQoCmdTarget* CQoChildFrm::CommandTarget() const
{
    return dynamic_cast<CQoCmdTarget*>(View());
}

void CQoChildFrm::AddToolBar(QToolBar* bar, Qt::ToolBarArea area)
{
    m_inner->addToolBar(area, bar);
    bar->installEventFilter(this);
}

void CQoChildFrm::UpdateToolBarStates()
{
    // Null until the keys are loaded, and also when the frame's table binds Ctrl+S itself.
    if (m_standardKey)
        m_standardKey->setEnabled(IsCommandAvailable(CommandIdOf(m_standardKey)));
    for (QToolBar* bar : m_inner->findChildren<QToolBar*>()) {
        for (QAction* button : bar->actions()) {
            if (const int id = CommandIdOf(button); id > 0)
                QoUpdateCommandState(button, [this, id] { return IsCommandAvailable(id); });
        }
    }
}

QMenu* CQoChildFrm::AddFrameMenu(const QString& title, const QList<QPair<int, QString>>& items)
{
    QMenu* menu = m_inner->menuBar()->addMenu(title);
    for (const auto& [id, text] : items) {
        if (id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = MakeCommandAction(menu, id, text);
        connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
        menu->addAction(action);
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* action : menu->actions()) {
            if (const int id = CommandIdOf(action); id > 0) {
                QoUpdateCommandState(action, [this, id] { return IsCommandAvailable(id); });
                UpdateCommandUi(action);
            }
        }
    });
    return menu;
}

QToolBar* CQoChildFrm::FindBar(int barId) const
{
    return qobject_cast<QToolBar*>(FindCtrl(m_inner, barId));
}

void CQoChildFrm::SetupToolBar(QToolBar* toolbar)
{
    if (!toolbar)
        return;
    QList<QAction*> buttons = toolbar->actions();
    int count = int(buttons.size());
    // The index moves on only past a kept button, because after a removal the next one slides into
    // its place. With three buttons and the one at 1 removed, count drops to 2 and j stays 1 to
    // look at the former third.
    for (int j = 0; j < count;) {
        QAction* button = buttons.at(j);
        const int id = CommandIdOf(button);
        int hide = 0;
        QString text;
        GetCommandText(id, hide, text);
        const QString label = GetDelimitedField(text, 0, kFieldSeparator);
        bool remove = false;
        if (button->isSeparator()) {
            remove = j == count - 1 || hide;
        } else if (id != 0) {
            // An empty text would also wipe the platform's tooltip of the button.
            if (!label.isEmpty())
                button->setText(label);
            QoSetCommandStatusTip(button, GetMessageString(id, button->statusTip()));
            remove = hide != 0;
        }
        if (remove) {
            // This detaches the action without deleting it. The local list is shortened in step,
            // so that j and count keep matching the bar.
            toolbar->removeAction(button);
            buttons.removeAt(j);
            --count;
        } else {
            ++j;
        }
    }
}

void CQoChildFrm::GetCommandText(int, int& hide, QString& text)
{
    hide = 0;
    text.clear();
}

QString CQoChildFrm::GetMessageString(int commandId, const QString& platformPrompt)
{
    int hide = 0;
    QString text;
    GetCommandText(commandId, hide, text);
    // With "Open\nOpens a file" the prompt is "Opens a file"; with "Open" alone it is "Open"; with
    // an empty text the platform's prompt stays.
    QString prompt = GetDelimitedField(text, 1, kFieldSeparator);
    if (prompt.isEmpty())
        prompt = GetDelimitedField(text, 0, kFieldSeparator);
    return prompt.isEmpty() ? platformPrompt : prompt;
}

bool CQoChildFrm::RouteCommand(int commandId)
{
    // The command may close the frame with its document.
    const QPointer<CQoChildFrm> self(this);
    bool done = false;
    // Accelerator actions other than the save key are not disabled with the buttons, so this check
    // is what stops their commands when the view cannot take them. A view that returns false from
    // RunCommand leaves the command to the frame.
    if (CQoCmdTarget* target = CommandTarget())
        done = target->IsCmdAvailable(commandId) && target->RunCommand(commandId);
    // After RunCommand the frame may be deleted, so self is tested before each use of a member;
    // done is a local and can still be returned.
    if (!done && self)
        done = OnCommand(commandId);
    // What the buttons can do may have changed (a save, a paste).
    if (self && !self->isHidden())
        self->UpdateToolBarStates();
    return done;
}

bool CQoChildFrm::IsCommandAvailable(int commandId)
{
    int hide = 0;
    QString text;
    GetCommandText(commandId, hide, text);
    // The hide flag comes first, so a hidden command is refused even when the view would take it.
    if (hide) {
        QoNoteCommandRefusal(QStringLiteral("“%1”窗口没有这一功能").arg(windowTitle()));
        return false;
    }
    if (CQoCmdTarget* target = CommandTarget(); target && target->IsCmdAvailable(commandId))
        return true;
    // These are the commands OnCommand carries out. A command added there has to be added here
    // too, or its button stays grey.
    return commandId == QoCmd::ToggleToolBar || (commandId == QoCmd::Help && HasHelpTopics());
}

bool CQoChildFrm::OnCommand(int commandId)
{
    switch (commandId) {
    case QoCmd::ToggleToolBar:
        // The toggle command's id is also the control id of the bar it shows or hides.
        return toggleBar(commandId);
    case QoCmd::Help:
        ShowHelpDlg(this);
        return true;
    default:
        return false;
    }
}

bool CQoChildFrm::UpdateCommandUi(QAction* action)
{
    if (CommandIdOf(action) != QoCmd::ToggleToolBar)
        return false;
    const QToolBar* bar = FindBar(QoCmd::ToggleToolBar);
    if (!bar)
        return false;
    action->setCheckable(true);
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
    // frame is off screen.
    action->setChecked(!bar->isHidden());
    return true;
}

bool CQoChildFrm::toggleBar(int barId)
{
    QToolBar* bar = FindBar(barId);
    if (!bar)
        return false;
    bar->setVisible(bar->isHidden());
    return true;
}

void CQoChildFrm::showEvent(QShowEvent* event)
{
    // Loaded before the states are asked below, so that the save key already exists when they are
    // set.
    if (!m_accelLoaded)
        LoadAccelerators();
    QMdiSubWindow::showEvent(event);
    UpdateToolBarStates();
}

bool CQoChildFrm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Enter && qobject_cast<QToolBar*>(watched)) {
        UpdateToolBarStates();
    } else if ((type == QEvent::MouseButtonRelease || type == QEvent::KeyRelease || type == QEvent::FocusIn)
               && !m_statesQueued
               && watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched))) {
        m_statesQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            // Lowered before the update, so that an event arriving during it can queue another
            // one.
            m_statesQueued = false;
            UpdateToolBarStates();
        }, Qt::QueuedConnection);
    }
    // The event is passed on in every case; the filter only watches.
    return QMdiSubWindow::eventFilter(watched, event);
}

void CQoChildFrm::closeEvent(QCloseEvent* event)
{
    // The base class closes the inner window first and ignores the event if that refuses, so
    // whether the frame closes is known only afterwards.
    QMdiSubWindow::closeEvent(event);
    // Queued, so that the main window sees the frame already gone.
    if (event->isAccepted())
        PostQoCommand(GetKelApp()->GetMainWindow(), QoCmd::ChildFrameClosed);
}

// ---------------------------------------------------------------------------------------
// CQoToolBar

CQoToolBar::CQoToolBar(QWidget* parent) : QToolBar(parent) {}

CQoToolBar::CQoToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {}

QString CQoToolBar::ComposeToolTip(const QString& frameText, const QString& platformTip)
{
    // "Save" with the platform tip "Save file (Ctrl+S)" gives "Save(Ctrl+S)"; without a bracket
    // the frame's text stands alone.
    const qsizetype paren = platformTip.indexOf(QLatin1Char('('));
    return paren < 0 ? frameText : frameText + platformTip.mid(paren);
}

QString CQoToolBar::ToolTipFor(QAction* action) const
{
    const QString shownTip = action ? action->toolTip() : QString();
    CQoChildFrm* frame = nullptr;
    // The bar's parent is the inner main window, so the search climbs until it meets the frame.
    for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget())
        frame = qobject_cast<CQoChildFrm*>(w);
    if (!frame || !action)
        return shownTip;
    int hide = 0;
    QString text;
    frame->GetCommandText(CommandIdOf(action), hide, text);
    const QString label = GetDelimitedField(text, 0, kFieldSeparator);
    if (label.isEmpty())
        return shownTip;
    // A greyed button's tooltip ends with why it is grey; the frame's text comes before that.
    const QString refusal = QoCommandRefusalOf(action);
    // For "Save (Ctrl+S)\nNo file" with the refusal "No file", the chop and the trim leave "Save
    // (Ctrl+S)", and the refusal is added back once at the end. Left in, it would follow the
    // bracket into the composed tip and appear twice.
    QString platformTip = shownTip;
    if (!refusal.isEmpty() && platformTip.endsWith(refusal))
        platformTip.chop(refusal.size());
    const QString tip = ComposeToolTip(label, platformTip.trimmed());
    return refusal.isEmpty() ? tip : tip + u'\n' + refusal;
}

void CQoToolBar::actionEvent(QActionEvent* event)
{
    // The base class creates the button for the action, so it has to run before widgetForAction
    // can find it.
    QToolBar::actionEvent(event);
    if (event->type() == QEvent::ActionAdded) {
        if (QWidget* button = widgetForAction(event->action()))
            button->installEventFilter(this);
    }
}

bool CQoToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        if (auto* button = qobject_cast<QToolButton*>(watched)) {
            const QString tip = ToolTipFor(button->defaultAction());
            if (!tip.isEmpty()) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, button);
                // Returning true keeps the button from showing its own tooltip over this one; with
                // an empty text the event goes on to the base.
                return true;
            }
        }
    }
    return QToolBar::eventFilter(watched, event);
}
