#pragma once

class CVrlDoc;
class QComboBox;

// The document's questions and lists in windows: the document keeps the data, these ask the
// operator and fill the controls.

// Asks the operator for the document's tip display mode (the current one chosen) and takes
// the answer: 1 when the operator chose another mode.
int AskTipDisplayMode(CVrlDoc& doc);

// Fills an editable combo box with the document's variables, "name description" each.
void FillVariableCombo(const CVrlDoc& doc, QComboBox* combo);
