#pragma once

#include <QString>

class QAction;
class QKeySequence;
class QMenu;
class QObject;
class QWidget;

// Control ids are a property of the widget, so module code finds a control by the number the
// design gives it ("GetDlgItem") whatever layout the dialog uses.
inline constexpr const char* kQoCtrlIdProperty = "qoCtrlId";
// A control that is a tree or list in the design's sense but not by its Qt class says so here
// ("TreeCtrl" or "ListCtrl"); settings kept per control use it.
inline constexpr const char* kQoCtrlKindProperty = "qoCtrlKind";

void SetCtrlId(QWidget* ctrl, int id);
// The control's id, 0 when it has none.
int GetCtrlId(const QObject* ctrl);
// The first descendant of parent with the id (breadth first, so direct children win).
QWidget* FindCtrl(const QWidget* parent, int id);

// Command ids travel as the action's data.
QAction* MakeCommandAction(QObject* parent, int commandId, const QString& text);
QAction* MakeCommandAction(QObject* parent, int commandId, const QString& text, const QKeySequence& shortcut);
QAction* AddMenuCommand(QMenu* menu, int commandId, const QString& text);
// The command of an action, 0 when it carries none.
int CommandIdOf(const QAction* action);
// The first action of the menu (not its submenus) with the command, or none.
QAction* FindMenuCommand(const QMenu* menu, int commandId);
