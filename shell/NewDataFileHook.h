#pragma once

#include "foundation/database/QoConnInfo.h"

#include <QString>

class QWidget;

// What the data-file directory of the login hands to the new data file dialog of the
// management module, and what it reads back after OK.
struct CQoNewDataFileRequest {
    int kind = 0;         // 0 a local data file, 1 a server database
    QString fileText;     // the caller's current data file, or the file to start from
    CQoConnInfo info;     // the server of the new data file and how to reach it (kind 1)
    int yearCarry = 0;    // set by the year carry-over command
    int mode = 0;         // 0 new data file, 1 conversion, 2 from a template, 3 merge
    int sourceKind = 0;
    QString sourceServer;
    // How to reach a server source (a conversion from the server keeps its own connection).
    CQoConnInfo sourceInfo;
    QString sourceFile;
    int sourceValid = 0;
    // Whether the dialog asks, after a new data file was made, to open it at once.
    int askToOpen = 0;
    // The root folder of local data files, under which a location given without its folder lies.
    QString rootFolder;

    // After OK: the new data file (a path, or a database name) and its server, and whether
    // the caller should log in at once as "101".
    QString resultFile;
    QString resultServer;
    int loginAsAdmin = 0;
    int openNow = 0;
    // The administrator's password just set on the new data file, for that automatic login
    // only; it lives in memory and is checked like any typed password.
    QString adminPassword;
};

// The management module installs its dialog here at start-up, since the shell cannot reach
// it otherwise. 1 when a data file was created, 0 when nothing was.
using QoNewDataFileDialog = int (*)(CQoNewDataFileRequest& request, QWidget* parent);
void SetNewDataFileDialog(QoNewDataFileDialog dialog);
// Runs the installed dialog; 0 (and nothing shown) when none is installed.
int RunNewDataFileDialog(CQoNewDataFileRequest& request, QWidget* parent);
