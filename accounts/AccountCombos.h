#pragma once

#include <QString>

class CQodbs;
class QComboBox;

// The combo boxes of the accounting windows, filled from what the account records keep.

// Flags: bit 0 an empty item, bit 1 "?保持原状"; then "%d%s" per value of the attribute.
int FillAttributeCombo(int nTab, int position, QComboBox* combo, int flags);
// An empty item, then "letter name" per auxiliary group defined; the items, -1 when the
// groups cannot be read.
int FillAuxiliaryGroupCombo(CQodbs* db, QComboBox* combo);
// "letter name" per group, selecting the group (in/out).
int FillAuxiliaryGroupPicker(CQodbs* db, QComboBox* combo, int* group);
// "code name" per carry-forward flag (after an empty item with withEmpty), selecting the flag
// (in/out as a number).
int FillFlagCombo(CQodbs* db, QComboBox* combo, int* flag, bool withEmpty);
// The reconciliation states of the cashier's book, selecting the state (in/out).
int FillReconcileCombo(QComboBox* combo, int* state);
// The adjustment kinds of budget indicators after an empty item, selecting the kind (in/out;
// -1 when not listed).
int FillIndicatorAdjustKindCombo(QComboBox* combo, int* kind);
// "code name" per currency after an empty item, selecting the code; the number of currencies,
// -1 on failure.
int FillCurrencyCombo(CQodbs* db, QComboBox* combo, const QString& selected);
// The letters of every voucher class in order (after an empty item with withEmpty); the number
// of classes, -1 on failure.
int FillVoucherClassCombo(CQodbs* db, QComboBox* combo, bool withEmpty);
