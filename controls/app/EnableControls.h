#pragma once

class QWidget;

// Enabling, showing and hiding dialog controls one by one or by the area they lie in.
// A show command below 0 leaves the visibility alone; 0 hides; any other value shows.
// Labels and plain frames (the static controls) keep their enabled state: they only follow
// the show command.

// The control with the id below parent: enabled by the flag, then shown by the command.
// Returns the show command when it is negative, else whether the control was visible before.
int EnableDlgItem(QWidget* parent, int ctrlId, int show, bool enable);

// The same for a control at hand.
void EnableCtrl(QWidget* control, int show, bool enable);

// Every direct child of parent whose rectangle meets the rectangle spanned by the first and
// the last control (an id below 0: that side stays open; neither given: every child).
// flags >= 0 sets the state: bit 1 enables (or disables when clear); with bit 2 an edit is
// made writable or read-only by bit 1 instead. show >= 0 shows (nonzero) or hides (0).
void EnableCtrlsInRange(QWidget* parent, int firstId, int lastId, int show, int flags);
