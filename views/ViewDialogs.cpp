/*
 * Sends dialogs through one replaceable runner shared by the whole program, or through
 * QDialog::exec when none is installed.
 */
#include "views/ViewDialogs.h"

#include <QDialog>

namespace {
QoDialogRunner& runner()
{
    static QoDialogRunner installed;
    return installed;
}
} // namespace

QoDialogRunner SetQoDialogRunner(QoDialogRunner replacement)
{
    return std::exchange(runner(), std::move(replacement));
}

int QoRunDialog(QDialog* dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    return runner() ? runner()(dialog) : dialog->exec();
}
