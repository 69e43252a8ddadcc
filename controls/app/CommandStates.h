#pragma once

#include <QString>

#include <functional>

class QAction;
class QObject;
class QWidget;

// Greys or enables a command's menu item, toolbar button or push button. Greyed with a reason
// (a right the operator lacks, a state of the data, a set-up still missing), its tooltip tells
// the reason (after a command's name, before a button's general hint) and its status tip is the
// reason, so pointing at it says why; enabled again, it gets its own texts back.
void QoShowCommandState(QAction* action, bool enabled, const QString& reason = QString());
void QoShowCommandState(QWidget* control, bool enabled, const QString& reason = QString());
// Asks the test inside a command check (QoCommandCheck) and shows its answer with the reason
// noted meanwhile; returns the answer.
bool QoUpdateCommandState(QAction* action, const std::function<bool()>& test);
bool QoUpdateCommandState(QWidget* control, const std::function<bool()>& test);
// Gives an action its own status prompt: shown at once while it is enabled, kept for when it
// is enabled again while it shows why it is grey.
void QoSetCommandStatusTip(QAction* action, const QString& tip);
// The reason a greyed item shows; empty while it is enabled or when none was noted.
QString QoCommandRefusalOf(const QObject* item);
