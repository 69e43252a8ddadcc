#pragma once

#include <QString>

class CQodbs;

// The open data file as the application knows it: how it was chosen at login (mode, kind,
// file or server), the operator who logged in, and the connection. The identity row of the
// data file and the operator record join it with the login.
class CSysTab {
public:
    // Reads how the last login was made; missing values give mode 0, kind 0, operator "101"
    // and the default data folder.
    void ReadLoginSettings();
    // Writes them after a successful login (a local data file also enters the recent list).
    void WriteLoginSettings();
    // Puts this data file at the head of the recent list (at most 6, no duplicates ignoring
    // case).
    void SaveRecentDataFile();

    int loginMode = 0;
    int dbKind = 0;
    QString dataFile;     // full path of the local data file, or the database name
    QString rootDir;      // root folder of the local data files
    QString operatorCode; // the operator who logged in
    QString operatorName;
    QString unitName;     // the unit named in the data file
    // The server connection chosen at login; never its password.
    QString server;
    QString user;
    QString catalogue;
    CQodbs* db = nullptr; // the connection of the open data file; not owned here
};
