/*
 * Holds one replaceable dialog function, so the shell can run a dialog it cannot reach directly;
 * the last installed counts.
 */
#include "shell/NewDataFileHook.h"

namespace {

QoNewDataFileDialog& installed()
{
    static QoNewDataFileDialog dialog = nullptr;
    return dialog;
}

} // namespace

void SetNewDataFileDialog(QoNewDataFileDialog dialog)
{
    installed() = dialog;
}

int RunNewDataFileDialog(CQoNewDataFileRequest& request, QWidget* parent)
{
    return installed() ? installed()(request, parent) : 0;
}
