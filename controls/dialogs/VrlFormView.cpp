/*
 * Decides whether a command goes to the focused child control or to the view, for running it and
 * for asking whether it is enabled. Both paths use MapCommand and focusedTarget in the same way,
 * so the enabled state comes from the one that would run the command. The control receives the
 * mapped id, the view the original one.
 */
#include "controls/dialogs/VrlFormView.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CommandTarget.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CtrlTips.h"

namespace {
bool isRoutedToControl(int id)
{
    switch (id) {
    case 1:
    case 2:
    case 43001:
    case 43002:
    case 43007:
    case 43012:
    case 43013:
    case 43026:
    case 43027:
    case 43029:
    case 43030:
    case 43052:
    case 43063:
    case 57600:
    case 57601:
    case 57603:
    case 57604:
    case 57605:
    case 57607:
    case 57609:
    case 57634:
    case 57635:
    case 57637:
    case 57643:
    case 57644:
        return true;
    default:
        // Both ranges include their ends: 43038 and 43040 go to the control, while 43039 between
        // them stays with the view.
        return (id >= 43034 && id <= 43038) || (id >= 43040 && id <= 43047);
    }
}
} // namespace

CVrlFormView::CVrlFormView(int formId, QWidget* parent)
    : QWidget(parent)
    , m_formId(formId)
{
}

bool CVrlFormView::MapCommand(int commandId, int* mapped)
{
    int to = commandId;
    switch (commandId) {
    case QoCmd::Ok:
        to = QoCmd::Modify;
        break;
    case QoCmd::Cancel:
        to = QoCmd::PreviousPage;
        break;
    case QoCmd::FileNew:
        to = QoCmd::New;
        break;
    case QoCmd::FileOpen:
        to = QoCmd::Modify;
        break;
    default:
        break;
    }
    // The translated id is handed out even when the result is false, and the routing test uses the
    // incoming id, not the translated one.
    if (mapped)
        *mapped = to;
    return isRoutedToControl(commandId);
}

void CVrlFormView::SetupToolTips(int)
{
    ApplyCtrlTips(this, [this](int ctrlId) { return GetCtrlTip(ctrlId); });
}

QString CVrlFormView::GetCtrlTip(int)
{
    return QString();
}

bool CVrlFormView::RouteCommand(int commandId)
{
    int mapped = commandId;
    if (MapCommand(commandId, &mapped)) {
        // A control's answer is final: if it returns false, the view is not tried.
        if (CQoCmdTarget* target = focusedTarget())
            return target->RunCommand(mapped);
    }
    return OnViewCommand(commandId);
}

bool CVrlFormView::IsCommandEnabled(int commandId, bool* handled)
{
    int mapped = commandId;
    if (MapCommand(commandId, &mapped)) {
        if (CQoCmdTarget* target = focusedTarget()) {
            // Handled means somebody answered, so it is true even when the control reports the
            // command as disabled.
            if (handled)
                *handled = true;
            return target->IsCmdAvailable(mapped);
        }
    }
    bool enabled = false;
    const bool answered = OnViewCommandEnabled(commandId, &enabled);
    if (handled)
        *handled = answered;
    return answered && enabled;
}

void CVrlFormView::OnInitialUpdate()
{
    m_inInitialUpdate = true;
    for (QObject* obj : children()) {
        if (obj->isWidgetType() && GetCtrlId(obj) == QoCmd::NextControl)
            static_cast<QWidget*>(obj)->hide();
    }
    SetupToolTips(0);
    m_inInitialUpdate = false;
}

bool CVrlFormView::OnViewCommand(int)
{
    return false;
}

bool CVrlFormView::OnViewCommandEnabled(int, bool*)
{
    return false;
}

CQoCmdTarget* CVrlFormView::focusedTarget() const
{
    for (QObject* obj : children()) {
        if (!obj->isWidgetType())
            continue;
        // Only direct children are looked at, so a focused widget nested deeper is not found and
        // its commands go to the view.
        auto* w = static_cast<QWidget*>(obj);
        if (!w->hasFocus())
            continue;
        auto* target = dynamic_cast<CQoCmdTarget*>(w);
        if (target && target->IsContextMenuOn() && !target->IsPictureViewer())
            return target;
    }
    return nullptr;
}
