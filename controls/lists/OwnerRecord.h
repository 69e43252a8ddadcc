#pragma once

#include <QString>

class QWidget;

// The window a list or tree works for and the unit it works in: the nearest unit dialog
// (CQoVrlDlg) or folder picker with a unit selector (CQoAppDirDlg) up the control's parent
// chain, however many grids and other controls lie between.
struct QoOwnerRecord {
    QWidget* window = nullptr;
    // The unit's code; empty for all units or without an owner.
    QString unitCode;
};

// An owner without window when the control sits in no such window.
QoOwnerRecord FindOwnerRecord(const QWidget* control);
