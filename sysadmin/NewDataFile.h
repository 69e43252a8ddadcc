#pragma once

#include "foundation/database/QoConnInfo.h"

#include <QString>

class CQoQuestion;
class CQodbs;

// What the new data file dialog collects for a new, empty data file.
struct CNewDataFileInput {
    int kind = 0;       // 0 a local data file, 1 a server database
    CQoConnInfo info;   // the server's connection facts (kind 1)
    QString location;   // folder of a local data file
    QString number;     // account-set number of a server database
    QString year;       // year text
    QString password;   // the administrator's password, typed twice
    QString confirm;
    // A data file the new one starts from instead of the modules' first rows: its tables
    // without periods, for the year of the new file. Empty: none. A sample (a local data file)
    // is used after a question and left aside when it cannot be opened; a source (fromSource)
    // must open and is used unasked.
    QString templateFile;
    int templateKind = 0;
    CQoConnInfo templateInfo;
    bool fromSource = false;
};

// The input a refusal concerns, for the dialog to focus.
enum class QoNewFileField { None, Location, Number, Year, Password, Confirm };

// What became of a creation: the new data file, or why not and where to look.
struct CNewDataFileResult {
    QString created;    // the path, or the database name, of the new data file
    QString refusal;    // why it was refused or failed, for the caller to show
    QoNewFileField focus = QoNewFileField::None;
    QString notice;     // what the caller shows (information) about a data file that was made
};

// Where a new data file goes, checked before anything is made.
struct CNewDataFilePlace {
    QString finalName;    // the new data file
    QString previousName; // the data file of the year before
    int year = 0;
    bool exists = false;         // the new data file exists already
    bool previousExists = false; // the year before has its data file: a year carry-over
};

// The checks of location, number and year, then the names and whether the files exist. 1 when
// the place is acceptable (place filled in, the existing files left to the caller), 0 refused
// with why in result.
int CheckNewDataFilePlace(const CNewDataFileInput& input, CNewDataFilePlace& place, CNewDataFileResult& result);

// The question before a sample data file is used, and its consent bit; a No makes the data
// file without it.
inline constexpr int kUseTemplateConsent = 2;

// Whether the data file was written by this very program version and build.
bool IsOwnVersionDataFile(CQodbs* db);

// The sample data files below folder and its sub-folders: local data files of this program's
// version that hold an identity row, as "unit(year)" in texts and their paths in paths, in
// path order. A file that cannot be opened or read is left out.
int ListTemplateDataFiles(const QString& folder, QStringList& texts, QStringList& paths);

// Creates a new data file: every registered module's tables and first rows, the
// administrator's password and the version marks. It is built under a temporary name and
// renamed to its final name only when complete, so that a failure, or the program being
// killed, never leaves a data file under that name; the temporary files a killed run left
// in the folder are removed by the next creation there. Given a question, the operator's
// consent ("真的要创建吗？") is asked for once the input has passed its checks, and then whether
// to use the sample data file when one is named. A sample that cannot be opened leaves the
// data file made as without one, with a notice saying so. 1 when created;
// 0 when refused or failed, or while the question waits; -2 when the previous year's data file
// exists, which calls for a year carry-over instead. Nothing is shown: result says what to.
int CreateNewDataFile(const CNewDataFileInput& input, CNewDataFileResult& result, CQoQuestion* question = nullptr);
