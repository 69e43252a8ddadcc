#pragma once

class QComboBox;

// The short lists of the bill vocabulary (BuildShortList) in combo boxes.

// Fills the combo with the list's captions (flag bit 1: an empty first item) and selects the
// code's caption. With a code pointer whose code is negative or not in the list the first item
// is selected and the code becomes -1 (with the empty item) or the first code. The count.
int FillShortListCombo(int type, QComboBox* combo, int* code, int flags);
