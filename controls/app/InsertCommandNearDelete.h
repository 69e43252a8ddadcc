#pragma once

#include <QString>

class QMenu;

// Puts the command that follows delete in context menus (43556) with the text next to the
// delete command (43007): right before it, or with after set right behind it. Commands are
// found by their id in the actions' data. False when the menu has no delete command.
bool InsertCommandNearDelete(QMenu* menu, const QString& text, bool after);
