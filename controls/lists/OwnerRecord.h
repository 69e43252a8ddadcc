#pragma once

#include <QString>

class QWidget;

// The window a list or tree works for and the unit it works in: the nearest unit dialog
// (CQoVrlDlg), folder picker with a unit selector (CQoAppDirDlg) or unit owner (a tool form
// view) up the control's parent chain, however many grids and other controls lie between.
struct QoOwnerRecord {
    QWidget* window = nullptr;
    // The unit's code; empty for all units or without an owner.
    QString unitCode;
};

// A window of a higher layer (a tool form view) that holds a unit for the controls it contains.
class IQoUnitOwner {
public:
    virtual ~IQoUnitOwner() = default;
    // The code of the unit the window works in; empty for all units.
    virtual QString OwnerUnitCode() const = 0;
};

// An owner without window when the control sits in no such window.
QoOwnerRecord FindOwnerRecord(const QWidget* control);
