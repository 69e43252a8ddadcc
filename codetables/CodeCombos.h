#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;
class CQoset;
class QComboBox;
class QListWidget;

// The combo boxes and lists of the windows, filled from the rows of a coded table.

// Fills the combo box with "code name" items of the rows given or found through the record
// (table type 0), after an empty item (flags bit 0) and a keep-as-is item (bit 1); selects the
// first item that begins with the selected code, else the first item (whose code becomes the
// selected one). Enabled with more than one item. The number of rows, -1 on failure.
int FillComboItems(CQoset& record, QComboBox* combo, QString* selected, int flags, CQodbs* db, const QString& unit,
                   const QString& code, int mode, const QList<CQords>* rows = nullptr);
// Every row the unit sees.
int FillComboWithEmpty(CQoset& record, CQodbs* db, const QString& unit, QComboBox* combo, QString* selected,
                       int flags = 0);
// One "KNO NA" entry per record; the number of entries.
int FillListBoxWithCodes(const QList<CQords>& records, QListWidget* list);
