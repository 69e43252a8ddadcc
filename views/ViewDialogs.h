#pragma once

#include <functional>

class QDialog;
class QWidget;

// Runs a modal dialog of the table views and gives its result. Tests install a runner that
// answers the dialog without showing it; the installed runner is returned by the setter.
using QoDialogRunner = std::function<int(QDialog* dialog)>;
QoDialogRunner SetQoDialogRunner(QoDialogRunner runner);
int QoRunDialog(QDialog* dialog);
