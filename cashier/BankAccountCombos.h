#pragma once

#include <QList>
#include <QString>

class CQodbs;
class QComboBox;

// Fills the combo with "code name" of the unit's own accounts (mode as the own-account filter;
// flags bit 0: an empty first item) and selects the code's item; without one the first item is
// selected and its code written back. The count, -1 on failure.
int FillOwnBankAccountCombo(int mode, QComboBox* combo, const QString& unit, CQodbs* db, QString& selected, int flags);
// The accounts of the unit whose type is one of the types, as "code name" items.
int FillBankAccountComboByTypes(CQodbs* db, QComboBox* combo, const QString& unit, const QList<int>& types);
