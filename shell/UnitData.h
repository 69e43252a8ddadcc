#pragma once

#include "foundation/util/OperatorMessages.h"

#include <QString>

class CQodbs;
class CQoQuestion;
class CQodw;

// The data of internal accounting units moved between data files or cleared: a unit (with its
// sub-units) exported into a data file of its own, the data of a unit of another data file
// imported into a unit of the open one, and the data of chosen units deleted. The exported
// data file and the import source are SQLite data files ("<folder>/<year>.<ext>"), whatever
// the open data file's kind.

// Deletes the rows of the unit and of every unit under it (codes that begin with the code) in
// every table of the application kept per unit; the units themselves stay. Runs inside the
// caller's transaction; false at the first failed deletion.
bool DeleteUnitRows(const QString& code, CQodbs* db);

// The consent bits of the unit data's questions: the clearing or the replacement itself, and
// the backup offered before a clearing.
enum : int { kUnitDataConsent = 1, kUnitDataBackupConsent = 2 };

// The clear command for the unit's code, or a ";"-separated list of codes: the operator's
// rights on every unit, the question ("真的要清空所选择单位的数据吗？") and the backup offer come
// first, each left in question for the caller to ask and run this again; then every unit is
// cleared in one transaction. Refusals and failures go to told for the caller to show. True
// when the data were cleared.
bool ClearUnitData(const CQodw& unit, CQodbs* db, CQoQuestion& question, QoToldMessages& told);

// The copy of the unit with the code into the new data file target, whose tables exist: the
// unit's and its sub-units' rows and the shared tables, the sub-units with the unit's code cut
// off every unit code, the unit as the target's identity. True on success.
bool CopyUnitDataToFile(const CQodw& unit, const QString& code, CQodbs* source, CQodbs* target);

// Exports the unit into this year's data file in the folder (made when missing). The new file
// is built under a temporary name and replaces the one of that name only when complete, so a
// failure leaves an existing year file as it was. Data files have no password of their own to
// drop. True when exported and logged; otherwise the reason is the source's last error.
bool ExportUnitData(const CQodw& unit, CQodbs* source, const QString& folder);

// Where an import takes its data from: the source data file, the modules ("0;1;3", empty:
// every module) and the source unit (empty: the whole source data file).
struct CQoUnitImportSource {
    QString file;
    QString modules;
    QString unit;
};

// Opens an import source read-only; false, with the reason in the connection, when it cannot
// be opened or is no data file of this system (it lacks SysTab or SysCsTab).
bool OpenImportSource(CQodbs& source, const QString& file);

// Imports the source's unit, and every unit under it, into the target unit (an existing unit,
// never the whole data file): the target's data and units under it are replaced (after the
// operator agreed when it has data), the source's units come in under the target's code and
// every chosen module carries the leaves' rows. One transaction. The question whether the
// target's data may go (naming the tables that hold them) is left in question for the caller
// to ask and run this again; a refusal, a failure or "数据导入完毕！" goes to told for the caller
// to show. True when imported.
bool ImportUnitDataFrom(const CQodw& target, CQodbs* db, const CQoUnitImportSource& from, CQoQuestion& question,
                        QoToldMessages& told);
