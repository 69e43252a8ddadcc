/*
 * Adds a command beside the delete command of a menu and reports whether it found the place. The
 * two directions search differently: "before" goes through submenus too, while "after" looks only
 * at the menu's own top level.
 */
#include "controls/app/InsertCommandNearDelete.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"

#include <QAction>
#include <QMenu>

namespace {

// The command that context menus place next to delete.
constexpr int kCmdNearDelete = 43556;

bool isCommand(const QAction* action, int id)
{
    return CommandIdOf(action) == id;
}

// The delete command anywhere in the menu or its submenus, with the menu that holds it.
QAction* findCommand(QMenu* menu, int id, QMenu*& holder)
{
    // Depth first in menu order; holder is set only together with a match.
    const auto actions = menu->actions();
    for (QAction* action : actions) {
        if (isCommand(action, id)) {
            holder = menu;
            return action;
        }
        if (QMenu* sub = action->menu()) {
            if (QAction* found = findCommand(sub, id, holder))
                return found;
        }
    }
    return nullptr;
}

} // namespace

bool InsertCommandNearDelete(QMenu* menu, const QString& text, bool after)
{
    if (!menu)
        return false;
    auto* command = new QAction(text, menu);
    command->setData(kCmdNearDelete);
    if (!after) {
        QMenu* holder = nullptr;
        if (QAction* del = findCommand(menu, QoCmd::Delete, holder)) {
            // The action then lives and dies with the submenu that shows it.
            command->setParent(holder);
            holder->insertAction(del, command);
            return true;
        }
    } else {
        const auto actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i) {
            if (isCommand(actions.at(i), QoCmd::Delete)) {
                // Qt only inserts before an action, so "behind" means before the next one, or at
                // the end.
                if (i + 1 < actions.size())
                    menu->insertAction(actions.at(i + 1), command);
                else
                    menu->addAction(command);
                return true;
            }
        }
    }
    delete command;
    return false;
}
