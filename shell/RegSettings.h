#pragma once

#include <QString>
#include <QStringList>

class CQoConnInfo;

// The settings of the person at this computer, kept below the application's settings path
// (GetAppRegPath). Every value is text; numbers are decimal text, and a missing or
// non-numeric value reads as its default.

// The saved connection of a database server (kind 1; other kinds keep theirs under their own
// suffix). server names the entry; when it is empty the last server used is taken, or the
// kind's default. Only user and catalogue are kept: a password is never stored, since the
// server's password is asked at login or comes from the engine's own password file. True when
// an entry for the server was found; user and catalogue otherwise keep the kind's defaults.
bool ReadAdoLinkSettings(int kind, QString& server, QString& user, QString& catalogue);
// Saves user and catalogue under the server's name; nothing for an empty server.
bool WriteAdoLinkSettings(int kind, const QString& server, const QString& user, const QString& catalogue);
// The same on a connection info: server, user and catalogue; the password is left empty (it is
// never kept in the settings) and is never written.
bool ReadAdoLinkSettings(int kind, CQoConnInfo& info);
bool WriteAdoLinkSettings(int kind, const CQoConnInfo& info);
// Forgets the saved connection of the server (and that it was the last one used).
void DeleteAdoLinkSettings(int kind, const QString& server);

// The recent logins to local data files, most recent first (at most 6): root folders and data
// files pair by pair. A data file that does not lie in its root folder is given as its folder.
int ReadRecentDataFiles(QStringList& roots, QStringList& files);

// "Current_Printer" into the application's current printer (empty when it cannot be read), and
// back; nothing is written when the stored value is already the same.
void LoadCurrentPrinter();
void SaveCurrentPrinter();

// "RecentMenuItemNum" (default 6) and "ImeAutoChange" (default 0).
void ReadUiSettings(int* recentItemCount, int* imeAutoChange);
void WriteUiSettings(int recentItemCount, int imeAutoChange);
// "ToolTipWaitTime"; a missing value leaves *delay as it is.
void ReadToolTipWaitTime(int* delay);
void WriteToolTipWaitTime(int delay);
// The index of the chosen appearance in the product's appearance list; 0 and nothing read or
// written when the product offers fewer than two.
int ReadAppSurface();
void WriteAppSurface(int index);
// The update mode handed to the update program (default 3).
int ReadSoftUpMode();

// The saved conditions of one document kind and form for the current operator.
void GetDocOpenModeKey(QString& out, int kind, int form);
void ReadDocOpenModes(int kind, int form, QStringList& out);
void WriteDocOpenModes(int kind, int form, const QStringList& list);
void DeleteDocOpenModes(int kind, int form);

// The backup schedule under path: mode (0 off), interval (0 daily, 1 weekly, 2 monthly),
// folder and the time text. A value equal to its default is not stored.
void ReadBackupSettings(const QString& path, int* mode, int* interval, QString* folder, QString* time);
bool WriteBackupSettings(const QString& path, int mode, int interval, QString folder, const QString* time);
bool SaveBackupSettings(int mode, int interval, const QString& folder, const QString* time);
// The default backup folder: "备份" in the default data folder.
QString DefaultBackupFolder();
