#pragma once

#include "foundation/database/QoConnInfo.h"
#include "sysadmin/YearFileNewDlg.h"

#include <QList>
#include <QString>

class QWidget;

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

// Every year of the source set copied into a new account set of the target's kind. All years
// are checked before anything is made; each target is built under a temporary name and named
// only when complete; a year whose copy fails is removed and the next one goes on. The
// sources are only read. 1 done (created: the last file made), 0 refused or stopped.
int ConvertAccountSet(const CAccountSetTransfer& transfer, QString* created);

// The data of each year both sets hold merged from the source set into the target set, each
// year in one transaction on the target after the target's administrator is confirmed. 1 with
// the report shown, 0 stopped.
int MergeAccountSet(const CAccountSetTransfer& transfer, QWidget* parent);

// Installs both as the new data file dialog's conversion and merge.
void InstallAccountSetTransfer();
