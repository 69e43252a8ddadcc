/*
 * Appends a stretch and then the two closing buttons to a row, so whatever the caller put there
 * earlier stays at the left and OK comes before Cancel.
 */
#include "controls/dialogs/DlgButtons.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"

#include <QBoxLayout>
#include <QPushButton>

QoOkCancelButtons AddOkCancelButtons(QBoxLayout* row, QWidget* parent, const QString& okText)
{
    QoOkCancelButtons buttons;
    buttons.ok = new QPushButton(okText, parent);
    SetCtrlId(buttons.ok, QoCmd::Ok);
    buttons.cancel = new QPushButton(QStringLiteral("&X.取消"), parent);
    SetCtrlId(buttons.cancel, QoCmd::Cancel);
    row->addStretch(1);
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    return buttons;
}
