#pragma once

#include "foundation/database/QoConnInfo.h"
#include "sysadmin/NewDataFile.h"

#include <QString>

#include <functional>

class COpr;
class CQodbs;

// Confirms the previous year's administrator; the typed password goes to typed. The new data
// file dialog asks with the password dialog.
using QoConfirmAdministrator = std::function<bool(CQodbs* db, const COpr& admin, const QString& prompt, QString* typed)>;

// What a year carry-over works on: the previous year's data file and the name of the new one.
struct CYearCarryOverInput {
    int kind = 0;
    CQoConnInfo info;
    QString previousName; // the previous year's data file (a path, or a database name)
    QString newName;      // the new year's, which must not exist yet
    int year = 0;         // the new year
    bool automatic = false; // the login's carry-over command: the final question is not asked
    QoConfirmAdministrator confirm; // without one the administrator counts as not confirmed
};

// Makes the new year's data file from the previous year's and locks the previous year. The
// new file is built under a temporary name; the previous file loses its rows of the new year
// and is locked inside a single-user transaction, the new file takes its final name while that
// transaction is still open, and the previous file commits last. So a failure or a killed
// program before the rename leaves the previous file whole and no new file, and one between
// the rename and the commit leaves the previous file whole and unlocked beside a complete new
// file. 1 when the new file was made; 0 otherwise. A refusal before anything was made goes to
// result for the caller to show; what happens later is shown here. adminPassword gets the
// confirmed password of "101", for the login into the new file.
int RunYearCarryOver(const CYearCarryOverInput& input, CNewDataFileResult& result, QString* adminPassword = nullptr);

// Called with the name of each step the carry-over passes ("carry-copied" once the new file
// is complete under its temporary name, "carry-renamed" once it has its final name and the
// previous file is not yet committed); tests kill the process there.
void SetYearCarryOverStepHook(std::function<void(const char* step)> hook);
