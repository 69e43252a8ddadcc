#pragma once

#include <QString>

#include <functional>

class CQodbs;
class CTreeCombo;
class QWidget;

// What the unit and selection dialogs need of the organisation units and the coded tables. The
// subsystem of coded tables installs these; until then there is no unit selector, every unit
// is accepted and code tables offer nothing. A unit or code travels as its code text; a picker
// shows entries "code name" and its code is the first word of the text.
struct QoUnitHooks {
    // Fills the unit tree combo with the units the operator may see, selects the current one and
    // labels it; false when the selector is not in use (it is then hidden). options: nonzero
    // shows the selector; allText: the caption of the all-units item; preselected: the operator
    // whose units are offered (empty: the current one).
    std::function<bool(CQodbs* db, CTreeCombo* combo, QWidget* label, int options, const QString& allText,
                       const QString& preselected, const QString& current)>
        initUnitSelector;
    // Validates the chosen unit (mode -1: no check); shows its own message and focuses the
    // picker when it refuses. 1 when valid.
    std::function<int(const QString& unitCode, CQodbs* db, QWidget* combo, int mode)> checkUnit;
    // The unit's code when a unit with that code exists, else empty.
    std::function<QString(CQodbs* db, const QString& code)> loadUnit;
    // Fills the tree combo with the codes of the table (check mode) under the parent or unit
    // code and selects the current one; false when there is nothing to choose.
    std::function<bool(CQodbs* db, int checkMode, const QString& parentCode, CTreeCombo* combo, const QString& allText,
                       const QString& current, int level)>
        fillCheckTree;
    // Validates a code of the table: 1 when acceptable, else another value and the reason.
    std::function<int(CQodbs* db, int checkMode, const QString& parentCode, const QString& code, QString& error)>
        checkCode;
    // The caption and the table name of the table of the check mode.
    std::function<QString(int checkMode)> tableCaption;
    std::function<QString(int checkMode)> tableName;
};

QoUnitHooks SetQoUnitHooks(QoUnitHooks hooks);
const QoUnitHooks& GetQoUnitHooks();

// The code in a picker's text: its first word. A tree's item path has one line per level, each
// holding the code's segment of that level, so its code is the first words of the lines joined;
// a line that begins with a blank (the all-items entry) adds nothing.
QString CodeOfPickerText(const QString& text);
// The code of the item chosen in a tree combo.
QString CodeOfTreeCombo(const CTreeCombo* combo);
