#pragma once

#include <QString>

class CQodbs;

// Names of data files. A local data file is "<folder>/<year>.<ext>" (one file per year in the
// account set's folder); a server data file is the database "<ext><account set><year>", in
// lower case because PostgreSQL folds database names. Without yearly data files the year is
// left out of both forms.

// An empty year text stands for the open data file's year, an empty extension for the
// product's data-file extension. serverFlag is nonzero for a server database name.
void BuildDataFileName(QString& out, int serverFlag, const QString& folderOrName, const QString& yearText = QString(),
                       const QString& ext = QString());
// The account set of a server database name (the open data file's when empty): the name less
// the extension in front and the year at the end, the inverse of the server form above. Empty
// for the server's master database and, with yearly files, while the open data file has no year.
QString ServerBaseName(const QString& name = QString());
// The folder part of a data file's path (the open data file's when empty).
QString DataFileFolder(const QString& name = QString());
// 1 only for a server connection whose catalogue text begins with the master database's name.
int IsMasterDatabase(int dbKind, const QString& connectionText);
// The process's current folder becomes the folder of the connection's data file (the open one
// when null); for a closed connection or a server database the program's folder.
void SetCurrentDirToDataFile(CQodbs* db = nullptr);
