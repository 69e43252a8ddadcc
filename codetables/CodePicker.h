#pragma once

#include "codetables/CQoset.h"

#include <QList>
#include <QStringList>

class CQodbs;

// What a code picker lists while the operator types: the rows under a typed code (only that
// code on a flat table), the rows whose name's pinyin initials contain typed letters, or the
// rows whose name contains any other typed text; each item "code name", in code order. The
// table record receives the row whose code is the typed text, else it is reset with the typed
// text as its code. The number of items, negative when the rows cannot be read.
int ListPickerRows(CQodbs* db, CQoset& table, int nTab, const QString& unit, const QString& typedText,
                   const QString& extraCondition, QStringList& items, bool* found = nullptr);

// The names a picker shows for a ";"-separated code list, joined by ";": "xxx" for a code that
// is not found (or is not a code), nothing for an empty field. The table record receives the
// first code's row when it is found, else it is reset with the codes as its code. With branch
// a code is looked up together with the rows under it. Whether the first code was found.
bool ResolvePickerCodes(CQodbs* db, CQoset& table, int nTab, const QString& unit, const QString& codes, bool branch,
                        QString& names);

// Puts the lookups and the picker dialog (a CQosetDlg) behind the code-picker combos of the
// dialogs and grids; the uninstall takes them away again.
void InstallCodePickerHooks();
void UninstallCodePickerHooks();
