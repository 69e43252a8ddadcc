#pragma once

#include "foundation/database/QoConnInfo.h"
#include "foundation/util/OperatorMessages.h"
#include "sysadmin/NewDataFile.h"

#include <QString>

#include <functional>
#include <memory>

class COpr;
class CQoDataFileBuild;
class CSysTab;
class CQoQuestion;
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

// What a carry-over came to, kept by its caller across the attempts of one carry-over: the
// refusal or the file made, what the operator is to be told, and the steps an attempt after a
// question must not do again (the previous file opened, the password asked, the backup made,
// the new file begun, the years the modules agreed to). Whatever it holds goes when the
// carry-over ends.
struct CYearCarryOverOutcome {
    CYearCarryOverOutcome();
    ~CYearCarryOverOutcome();
    CYearCarryOverOutcome(const CYearCarryOverOutcome&) = delete;
    CYearCarryOverOutcome& operator=(const CYearCarryOverOutcome&) = delete;

    CNewDataFileResult result; // a refusal (with the field to go to), or the file created
    QoToldMessages told;       // in order: the backup made, an objection, the failure or "结转完毕"
    QString adminPassword;     // the confirmed password of "101", for the login into the new file
    bool adminConfirmed = false;
    bool backedUp = false;
    int modulesAgreedYear = 0; // the last year the modules agreed to
    std::unique_ptr<CQodbs> previous;         // the previous year's data file, open
    std::unique_ptr<CSysTab> record;          // and its identity record
    std::unique_ptr<CQoDataFileBuild> build; // the new file under its temporary name
};

// The consent bits of a carry-over's questions: the carry-over itself ("真的要创建新年度文件…"),
// the backup offered, the final question of a product that closes its months, and the
// modules' doubts about each year from the closed one (a bit per year from the first).
enum : int {
    kCarryOverConsent = 1,
    kCarryOverBackupConsent = 2,
    kCarryOverFinalConsent = 4,
    kCarryOverModulesConsent = 8,
};

// Makes the new year's data file from the previous year's and locks the previous year. The
// new file is built under a temporary name; the previous file loses its rows of the new year
// and is locked inside a single-user transaction, the new file takes its final name while that
// transaction is still open, and the previous file commits last. So a failure or a killed
// program before the rename leaves the previous file whole and no new file, and one between
// the rename and the commit leaves the previous file whole and unlocked beside a complete new
// file. Nothing is asked or shown here but the administrator's password (input.confirm): each
// question is left in question (0, for the caller to ask and run this again with the same
// outcome), a refusal before anything was made goes to outcome.result, and what the operator
// is told later goes to outcome.told. 1 when the new file was made; 0 otherwise.
int RunYearCarryOver(const CYearCarryOverInput& input, CQoQuestion& question, CYearCarryOverOutcome& outcome);

// Called with the name of each step the carry-over passes ("carry-copied" once the new file
// is complete under its temporary name, "carry-renamed" once it has its final name and the
// previous file is not yet committed); tests kill the process there.
void SetYearCarryOverStepHook(std::function<void(const char* step)> hook);
