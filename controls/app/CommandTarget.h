#pragma once

#include <QString>

// A control that carries out the shared commands itself: the tree and list controls, the rich
// text edit and the picture viewer. Dialogs and form views find such a control among their
// children and hand it commands, without knowing the higher libraries that define them.
class CQoCmdTarget {
public:
    virtual ~CQoCmdTarget() = default;

    // Whether the command can run now (enables its menu item or button).
    virtual bool IsCmdAvailable(int commandId) = 0;
    // Runs the command; false when the control does not take it.
    virtual bool RunCommand(int commandId) = 0;
    // Lists and trees can switch their context menu off; the form views then leave them alone.
    virtual bool IsContextMenuOn() const { return true; }
    // The embedded picture viewer, which takes the picture buttons and page keys of its dialog.
    virtual bool IsPictureViewer() const { return false; }
};

// A control whose hint, when its dialog gives none, depends on the control itself (the phrase
// combo, lists and trees).
class CQoTipSource {
public:
    virtual ~CQoTipSource() = default;
    virtual QString DefaultCtrlTip() const = 0;
};
