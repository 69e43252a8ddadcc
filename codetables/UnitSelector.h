#pragma once

#include <QString>

class CQodbs;
class CQodw;
class CTreeCombo;
class QWidget;

// The unit's windows: the selector and check-list dialog of units, the check of a unit a
// control names, the choice of an internal-transaction mark.

// Validates and loads the unit the record names. Mode -1 and 1: no check; 0: an existing
// leaf; 2: an existing unit (an empty code needs the data-access right on all units). A
// refusal is shown and focuses the control. 1 when accepted.
int CheckUnitOfRecord(CQodw& unit, CQodbs* db, QWidget* control, int mode);

// Fills the tree combo with the units the operator (empty: the current one) may see,
// under a first item for all units, and selects the record's code; nonzero when filled.
int FillUnitCombo(CQodw& unit, CQodbs* db, CTreeCombo* combo, const QString& oprCode, const QString& allText);
// Fills the selector when show is set, else hides it; the label follows it. Nonzero when
// the selector is in use.
int InitUnitSelector(CQodw& unit, CQodbs* db, CTreeCombo* combo, QWidget* label, bool show, const QString& oprCode,
                     const QString& allText);

// The unit check-list dialog on the connection: the units the operator (empty: the current
// one) may see, every choice tested with the mode of CheckUnitOfRecord. True on OK, when the
// chosen code (empty for the all-units item) stands in the record.
bool PickUnits(CQodw& record, CQodbs* db, int mode, const QString& oprCode, const QString& allText,
               QWidget* parent = nullptr);

// The internal-transaction mark to give vouchers whose related unit is the code current (empty:
// none). With a mark the operator is asked first whether to take it away from them (named by
// vouchers, "此凭证" or "所选择凭证"): Yes takes it away (code and name empty), No goes on to
// the choice; the choice of one external related unit ("&C.请选择", caption "选择") has the
// current one preselected. False when the operator cancelled, or no unit exists to choose.
bool ChooseCounterpartMark(CQodbs* db, const QString& current, const QString& vouchers, QString& code,
                           QString& name);

// Lets the unit and selection dialogs fill, load and check units through this module.
void InstallUnitHooks();
void UninstallUnitHooks();
