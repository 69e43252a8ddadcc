#pragma once

#include "foundation/database/QoConnInfo.h"
#include "foundation/util/OperatorMessages.h"
#include "sysadmin/NewDataFile.h"

#include <QList>
#include <QString>

#include <functional>

class COpr;
class CQoQuestion;
class CQodbs;

// What a conversion (mode 1) or a merge (mode 3) of account sets works with: the target place
// the new data file dialog collected and the source the caller chose.
struct CAccountSetTransfer {
    int mode = 1;
    CNewDataFileInput target;
    int sourceKind = 0;
    QString sourceFile;
    CQoConnInfo sourceInfo;
    bool preparedSource = false;
};

// What the windows lend a conversion or a merge; each may be left empty (no busy window, the
// registered password check without a parent window).
struct CAccountSetTransferHooks {
    // Shows the busy window: called once, when the operator has agreed and the work starts.
    std::function<void()> showBusy;
    // Takes the busy window away for good, before a message or the password is asked.
    std::function<void()> hideBusy;
    // True when the operator proved to be admin, the administrator of the target's data file db.
    std::function<bool(CQodbs* db, const COpr& admin, const QString& prompt)> confirmAdministrator;
};

// An account set: the year files of one organisation, in one folder (local data files) or the
// server databases that share the extension and number ("vqd0001" for vqd00012024).
struct CAccountSet {
    int kind = 0;
    CQoConnInfo info;
    QString place; // the folder, or the extension and number

    // The data file of the year.
    QString YearFile(int year) const;
    // How messages name the set: the folder, or the number.
    QString Text() const;
};

// The set a conversion or merge source names: a year file or database (prepared), or the
// account set chosen in the login's list (a local one as "<folder>.<ext>").
CAccountSet SourceAccountSet(const CAccountSetTransfer& transfer);
// The set the dialog's fields name.
CAccountSet TargetAccountSet(const CAccountSetTransfer& transfer);

// The years with a data file in the set, ascending; false (why in *error) when the set cannot
// be read.
bool ListAccountSetYears(const CAccountSet& set, QList<int>& years, QString* error);

// The consent bit of a conversion's or a merge's question.
constexpr int kAccountSetTransferConsent = 1;

// Every year of the source set copied into a new account set of the target's kind. All years
// are checked before anything is made; each target is built under a temporary name and named
// only when complete; a year whose copy fails is removed and the next one goes on. The
// sources are only read. The question "真的要转换吗？" is left in question for the caller to ask
// and run this again; refusals, each year's failure and "转换完毕！" go to told, in order, for
// the caller to show. 1 done (created: the last file made), 0 refused, stopped or asking.
int ConvertAccountSet(const CAccountSetTransfer& transfer, CQoQuestion& question, QoToldMessages& told,
                      QString* created, const CAccountSetTransferHooks& hooks = {});

// The data of each year both sets hold merged from the source set into the target set, each
// year in one transaction on the target after the target's administrator is confirmed. The
// question naming the sets and years is left in question for the caller to ask and run this
// again; refusals and the report of every year go to told for the caller to show. 1 with the
// report told, 0 refused, stopped or asking.
int MergeAccountSet(const CAccountSetTransfer& transfer, CQoQuestion& question, QoToldMessages& told,
                    const CAccountSetTransferHooks& hooks = {});
