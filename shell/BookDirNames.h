#pragma once

#include "foundation/database/QoConnInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

// How data files are found by name. A local account set ("账套夹") is a folder below the root
// folder holding one file per year, named by the year and the data-file extension (2023.vqd);
// a server account set is a number ("账套号") from which one database per year is named:
// extension, number and year (vqd00012023).

// The product's data-file extension, "vqd" before the application object exists.
QString BookDirExt();

// The text without trailing "/" and "\".
QString TrimPathEnd(QString text);

// A file name (without folder) that names a year file: four digits, a dot and the data-file
// extension in any letter case ("2023.VQD"; not "23.vqd", not "2023a.vqd").
bool IsYearFileName(const QString& fileName);

// The existing file that the path names when only the letter case of its extension differs
// (2024.VQD for 2024.vqd); the path itself otherwise.
QString ResolveDataFileCase(const QString& path);

// The data file that the direct-mode fields name: for a local data file the file
// "<account-set folder>/<year>.vqd", for a server data file the database
// "vqd<number><year>" (without yearly data files the year is left out).
QString DirectDataFileName(int kind, const QString& accountSet, const QString& year);

// Whether a data file may be made in, or opened from, this local account-set folder: no part
// of it is "..", with "\" counted as a separator as well as "/", so that a folder never climbs
// out of the place it names, and it holds no control character. Creating a data file and the
// direct-mode login ask this one rule, so that whatever one accepts the other does too.
bool IsAcceptableAccountFolder(const QString& folder);

// Checks the direct-mode fields before they become a path or a database name. 0 when they
// pass; otherwise the control id of the field at fault (1055 account set, 1054 year) and the
// message to show. A server account-set number is digits only; a local account-set folder
// must be acceptable (above).
int CheckDirectFields(int kind, const QString& accountSet, const QString& year, QString* message);

// One folder of the local tree: its year files (the four-digit names, ascending) and the
// sub-folders below which some data file lies (ascending by name).
struct CBookDirFolder {
    QString name;
    QString path;
    QStringList years;
    QList<CBookDirFolder> folders;
    bool IsEmpty() const { return years.isEmpty() && folders.isEmpty(); }
};

// Reads the folder and everything below it. Folders without data files anywhere below are
// left out; symbolic links to folders are not followed, so a link loop cannot trap the walk.
// Whether any data file was found.
bool ListBookFolder(const QString& folder, CBookDirFolder& out);

// The account sets and year databases of a server: numbers and unit names (one entry per
// account set, ascending), and every database name. The unit name of an account set comes
// from the identity row of its latest year: "无用户信息表" when that database has no SysTab,
// "没法读到账套名" when the name is empty or cannot be read. The number of account sets;
// 0 when the server cannot be reached, why in error for the caller to show.
int ListServerBookSets(const CQoConnInfo& info, QStringList& numbers, QStringList& names, QStringList& databases,
                       QString* error = nullptr);
