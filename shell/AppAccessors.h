#pragma once

#include "foundation/database/QoConnInfo.h"

#include <QString>

class CQoApp;
class CQoDataType;
class CQoDTTree;
class CQodbs;

// Reach the one application object and what it holds from anywhere. All of them work as soon
// as the application object exists and give the empty state before the first login. Most read
// the application's session (AppSession.h) and belong to the core; GetQoApp, the function
// tree and document accessors and InstallAppDataFileHooks reach the application object and its
// main frame and are defined with the windows (qolt_shell_ui).

// The application object, or null when the program made none.
CQoApp* GetQoApp();
// The connection of the open data file; null without the application object.
CQodbs* GetAppDb();
// The year of the open data file; 0 before the first login. The lists' data-file hooks carry it
// (InstallAppDataFileHooks).
int GetCurrentYear();
// The program's version number (15).
int GetProgramVersion();
// 1: one data file per year.
int AreDataFilesYearly();
void InitAppRecordCaches();
// Kind letter, version name and identity prefix, as "A8.0".
void GetVersionCode(QString& out);
// Kind letter, version name, "." and build number, then the identity prefix, as "A8.0.8".
void GetFullVersionCode(QString& out);
// The function tree of the main frame; null while there is no main frame.
CQoDTTree* GetFunctionTree();
// The module of the function tree's selected item; null without tree or module.
CQoDataType* GetCurrentDataType();
// 1 when the main frame has an active document window.
int IsDocumentOpen();
// 1 when no document window is active; otherwise tells the operator to close it first.
int RequireNoOpenDocument();
// Registers the product's data-file type with the desktop for the current user.
bool RegisterDataFileType();

// The closed period "yyyymm" of the open data file (SysTab JT); reload reads the data file's
// identity row again first. "" before the first login.
QString GetClosedPeriodText(bool reload = false);
// Its year and its month (0: no month of the year is closed).
int GetClosedYear();
int GetClosedMonth();
// The closed period with month 00 written as December of the year before ("202400" gives
// "202312"); every other text unchanged. The next month to close is this one plus a month.
QString NormalizeClosedPeriod(const QString& period);

// A copy of the open data file's connection info (empty texts before the first login).
CQoConnInfo GetConnInfo();
// 1 when the database server of the connection runs on this computer (always for a local data
// file), else 0. The answer is kept for the rest of the login unless a server name is asked
// for, which then receives the server's host.
int IsLocalServer(CQodbs* db, QString* serverName = nullptr);
// Forgets the kept answer of IsLocalServer; the login does it when it opens a data file.
void ResetLocalServerCache();
// Lets the lists' data-file hooks answer the years of the open data file from the application
// object (the calendar year while there is none); the application installs them once.
void InstallAppDataFileHooks();
