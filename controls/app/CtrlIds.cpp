/*
 * Numbers controls and commands and finds them again by number: a control carries its id in a
 * widget property, an action carries its command in its data. The making functions build on
 * MakeCommandAction, and the searches read through GetCtrlId and CommandIdOf.
 */
#include "controls/app/CtrlIds.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QQueue>
#include <QVariant>
#include <QWidget>

void SetCtrlId(QWidget* ctrl, int id)
{
    if (ctrl)
        ctrl->setProperty(kQoCtrlIdProperty, id);
}

int GetCtrlId(const QObject* ctrl)
{
    if (!ctrl)
        return 0;
    return ctrl->property(kQoCtrlIdProperty).toInt();
}

QWidget* FindCtrl(const QWidget* parent, int id)
{
    // GetCtrlId gives 0 for a widget without an id, so a search for 0 would return the first
    // unnumbered widget.
    if (!parent || id == 0)
        return nullptr;
    QQueue<const QObject*> pending;
    pending.enqueue(parent);
    while (!pending.isEmpty()) {
        const QObject* obj = pending.dequeue();
        for (QObject* child : obj->children()) {
            // Layouts, actions and other non-widgets are skipped together with their children; the
            // test also makes the cast below valid.
            if (!child->isWidgetType())
                continue;
            auto* w = static_cast<QWidget*>(child);
            if (GetCtrlId(w) == id)
                return w;
            pending.enqueue(w);
        }
    }
    return nullptr;
}

QAction* MakeCommandAction(QObject* parent, int commandId, const QString& text)
{
    auto* action = new QAction(text, parent);
    action->setData(commandId);
    return action;
}

QAction* MakeCommandAction(QObject* parent, int commandId, const QString& text, const QKeySequence& shortcut)
{
    QAction* action = MakeCommandAction(parent, commandId, text);
    action->setShortcut(shortcut);
    return action;
}

QAction* AddMenuCommand(QMenu* menu, int commandId, const QString& text)
{
    QAction* action = MakeCommandAction(menu, commandId, text);
    menu->addAction(action);
    return action;
}

int CommandIdOf(const QAction* action)
{
    if (!action || action->isSeparator())
        return 0;
    // Missing data or data that is no number clears ok and counts as no command.
    bool ok = false;
    const int id = action->data().toInt(&ok);
    return ok ? id : 0;
}

QAction* FindMenuCommand(const QMenu* menu, int commandId)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (CommandIdOf(action) == commandId)
            return action;
    }
    return nullptr;
}
