/*
 * Climbs the parent chain, starting above the control itself, and stops at the first window that
 * can name a unit.
 */
#include "controls/lists/OwnerRecord.h"

#include "controls/lists/QoVrlDlg.h"
#include "controls/lists/SelectionDlgs.h"

QoOwnerRecord FindOwnerRecord(const QWidget* control)
{
    QoOwnerRecord owner;
    for (QWidget* w = control ? control->parentWidget() : nullptr; w != nullptr; w = w->parentWidget()) {
        if (auto* dlg = qobject_cast<CQoVrlDlg*>(w)) {
            owner.window = dlg;
            owner.unitCode = dlg->UnitCode();
            return owner;
        }
        if (auto* dir = qobject_cast<CQoAppDirDlg*>(w)) {
            owner.window = dir;
            owner.unitCode = dir->UnitCode();
            return owner;
        }
        // IQoUnitOwner is a plain interface outside Qt's meta-object system, so it takes a
        // dynamic_cast where the dialogs use qobject_cast.
        if (auto* unitOwner = dynamic_cast<const IQoUnitOwner*>(w)) {
            owner.window = w;
            owner.unitCode = unitOwner->OwnerUnitCode();
            return owner;
        }
    }
    return owner;
}
