#pragma once

#include "foundation/database/QoConnInfo.h"

#include <QString>

// What the new data file dialog collects for a new, empty data file.
struct CNewDataFileInput {
    int kind = 0;       // 0 a local data file, 1 a server database
    CQoConnInfo info;   // the server's connection facts (kind 1)
    QString location;   // folder of a local data file
    QString number;     // account-set number of a server database
    QString year;       // year text
    QString password;   // the administrator's password, typed twice
    QString confirm;
    bool ask = false;   // ask "真的要创建吗？" before anything is created
};

// The input a refusal concerns, for the dialog to focus.
enum class QoNewFileField { None, Location, Number, Year, Password, Confirm };

// Creates a new data file: every registered module's tables and first rows, the
// administrator's password and the version marks. It is built under a temporary name and
// renamed to its final name only when complete, so that a failure, or the program being
// killed, never leaves a data file under that name; the temporary files a killed run left
// in the folder are removed by the next creation there. 1 when created (created gets the path
// or database name); 0 when refused or failed, with the message shown; -2 when the previous
// year's data file exists, which calls for a year carry-over instead.
int CreateNewDataFile(const CNewDataFileInput& input, QString* created, QoNewFileField* focus = nullptr);
