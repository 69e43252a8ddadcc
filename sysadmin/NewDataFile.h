#pragma once

#include "foundation/database/QoConnInfo.h"

#include <QString>

class CQoQuestion;

// What the new data file dialog collects for a new, empty data file.
struct CNewDataFileInput {
    int kind = 0;       // 0 a local data file, 1 a server database
    CQoConnInfo info;   // the server's connection facts (kind 1)
    QString location;   // folder of a local data file
    QString number;     // account-set number of a server database
    QString year;       // year text
    QString password;   // the administrator's password, typed twice
    QString confirm;
};

// The input a refusal concerns, for the dialog to focus.
enum class QoNewFileField { None, Location, Number, Year, Password, Confirm };

// What became of a creation: the new data file, or why not and where to look.
struct CNewDataFileResult {
    QString created;    // the path, or the database name, of the new data file
    QString refusal;    // why it was refused or failed, for the caller to show
    QoNewFileField focus = QoNewFileField::None;
};

// Creates a new data file: every registered module's tables and first rows, the
// administrator's password and the version marks. It is built under a temporary name and
// renamed to its final name only when complete, so that a failure, or the program being
// killed, never leaves a data file under that name; the temporary files a killed run left
// in the folder are removed by the next creation there. Given a question, the operator's
// consent ("真的要创建吗？") is asked for once the input has passed its checks. 1 when created;
// 0 when refused or failed, or while the question waits; -2 when the previous year's data file
// exists, which calls for a year carry-over instead. Nothing is shown: result says what to.
int CreateNewDataFile(const CNewDataFileInput& input, CNewDataFileResult& result, CQoQuestion* question = nullptr);
