#pragma once

#include <QString>

// Folder and file helpers of the data-file, backup, export and report code. Paths may use
// "/" or "\" between levels.

// Deletes a folder with everything in it: files go to the trash (their write protection
// removed first), sub-folders are emptied the same way, then the folder itself is removed.
// Stops at the first failure. Symbolic links are removed, never followed. When the folder is
// the current folder, the parent becomes current first. False for an empty path.
bool DeleteFolderTree(const QString& folder);

// Deletes a file or folder without asking: to the trash, or for good when permanent is set.
bool ShellDeleteFile(const QString& path, bool permanent);

// The program's default data folder: "澜启星数据" in the user's home folder.
QString GetDefaultDataFolder();

// Lets the owner and the owner's group read and write the path, and everything below it when
// it is a folder; the rest of the world gets no access.
bool GrantFolderAccess(const QString& path);

// The full path of the program file.
QString GetExePath();

// The last-write time of an existing file (not a folder) in local time as yyyymmddhhmmss;
// empty otherwise.
QString GetFileModifiedTime(const QString& path);

// Splits a report name of the form root\number\rest: walking up from the last level, levels
// of at most 5 characters without an extension belong below the number level. 1 on success,
// -1 when no level ends the walk. The root keeps its case (file names are case-sensitive
// here); the rest comes in upper case; all parts use "\".
int SplitNumberedPath(const QString& path, QString& root, int& number, QString& rest);

// Turns "/" into "\" in path; when both path and reference split, path becomes
// "<reference's root>\<path's number>\<path's rest>".
void RebasePath(QString& path, const QString& reference);
