#pragma once

#include "controls/app/CtrlIds.h"

// A new control of class W in parent, carrying its design id.
template <class W>
W* NewCtrl(QWidget* parent, int id)
{
    auto* ctrl = new W(parent);
    SetCtrlId(ctrl, id);
    return ctrl;
}
