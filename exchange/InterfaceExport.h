#pragma once

#include <QString>

class CQoQuestion;
class CQodbs;

// One export of a unit's accounting year as standard interface files.
struct CQoInterfaceExport {
    QString folder;   // the folder the unit's folder is made in
    int year = 0;
    int kind = 0;     // the standard, 0 to 4 (GetStdInterfaceName)
    QString unitCode; // the unit chosen; empty: the data file as a whole
};

struct CQoInterfaceExportResult {
    QString errors; // "label：why" lines of the leaf units that failed
    int errorCount = 0;
    QString refusal; // why nothing was written, to show as an error (empty: nothing to show)
};

// The folder-name ending of each kind ("" outside 0 to 4).
QString GetStdInterfaceFolderSuffix(int kind);

// Writes, for the unit and each of its leaf sub-units, a folder with the interface files of the
// kind: the unit's folder "<code><name>_<standard>" in the folder, each sub-unit's folder
// "<its own code part><name>" in its parent's, names with the characters no file name takes
// made full-width. An existing unit folder is replaced, after the question, by moving it to the
// trash. A leaf that fails is told in errors and its siblings go on. 1 done (errors may have
// been collected), 0 when nothing was written: the unit is unknown, the operator did not want
// the folder replaced (or the question waits), or the chosen unit itself failed.
int ExportInterfaceData(CQodbs* db, const CQoInterfaceExport& request, CQoInterfaceExportResult& result,
                        CQoQuestion* question = nullptr);
