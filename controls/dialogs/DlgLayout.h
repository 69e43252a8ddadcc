#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QComboBox;
class QWidget;

// Moving controls relative to each other, for dialogs laid out by hand that adapt their layout
// at run time. Rectangles are in the parent's coordinates unless said otherwise. A control of a
// CQoDlg that is moved here keeps its new place when the dialog is resized later.
//
// Anchor codes: two digits; the units digit picks the horizontal anchor (1 left edge, 2 centre,
// 3 right edge), the tens digit the vertical one (1 top, 2 middle, 3 bottom). A digit outside
// 1-3 means no change in that direction.

// A rectangle given in the dialog units of a hand-laid dialog, in pixels: wide enough for the
// program's Chinese face (a year combo shows "2026年" whole).
QRect DialogUnitRect(int x, int y, int w, int h);

// Gives every label of the dialog whose caption carries a mnemonic ("&K.科目：") and has no buddy
// the next control after it that can take the focus, as the caption's key promises: the label
// then shows the key underlined instead of a bare "&", and Alt with the key moves there.
void SetLabelBuddies(QWidget* dlg);

// Scales a rectangle from one window size to another (only the sizes of from and to count).
QRect ScaleRect(const QRect& rect, const QRect& from, const QRect& to);

void MoveDlgControl(QWidget* ctrl, int left, int top, int right, int bottom);
void OffsetControl(QWidget* ctrl, int dx, int dy);
// Moves ctrl so that its anchor (codeCtrl) meets the anchor (codeRef, or codeCtrl when negative)
// of the reference rectangle, given in global (screen) coordinates. With resize the edges of
// ctrl move instead (code 2 takes both edges of the reference). A result without width or
// height is not applied.
void PlaceControlAtRect(bool resize, QWidget* ctrl, int codeCtrl, int codeRef, const QRect& refGlobal);
void PlaceControlBeside(bool resize, QWidget* ctrl, const QWidget* refCtrl, int codeCtrl, int codeRef);
// Places ctrl beside refCtrl without resizing and moves the other controls by the same offset;
// returns the horizontal offset.
int PlaceAndShiftControls(QWidget* ctrl, const QWidget* refCtrl, int codeCtrl, int codeRef,
                          const QList<QWidget*>& others);
// Lines a up with the top of c and moves every control in the bounding rectangle of a and b
// with it.
void MoveControlGroup(QWidget* a, QWidget* b, const QWidget* c);
// Resizes the window so that its right and bottom edges lie 16 pixels past the control's anchor.
void FitWindowToControl(QWidget* dlg, const QWidget* ctrl, int code);

// Rows of controls: the distinct tops of the children, ascending (a top within 5 pixels of a
// listed one belongs to its row).
QList<int> CollectControlRows(const QWidget* dlg);
// Moves the n rows from the row of a so that a's top becomes newTop.
void ShiftControlRows(QWidget* dlg, const QWidget* a, int newTop, int n);
void MoveControlRows(QWidget* dlg, const QWidget* a, const QWidget* b, int n);
void MoveAllRowsFrom(QWidget* dlg, const QWidget* a, const QWidget* b);

// The largest control id among the children, 0 without any.
int GetMaxCtrlId(const QWidget* dlg);
// The text of the selected item; "" when nothing is selected or there is no combo.
QString GetComboSelText(const QComboBox* combo);
// Selects the first item whose text starts with start (case as given); without one the
// selection stays as it was.
void SelectComboItemStartingWith(QComboBox* combo, const QString& start);
