#pragma once

#include <QString>

class CQodbs;
class QComboBox;

// The words into the combo (after an empty entry when asked); the current word is selected,
// or becomes "" when it is not registered. The number of words, -1 (the combo then holds the
// empty entry alone).
int FillDocumentWordCombo(CQodbs* db, QComboBox* combo, QString* current, bool emptyEntry);
