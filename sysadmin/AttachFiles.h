#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One data file found for attaching: its path below the scanned folder and, when it cannot be
// taken, why.
struct CAttachRow {
    QString path;    // relative to the scanned folder, "/" separated
    QString message; // empty when the file can be attached
};

// The data files of this program below folder (all levels, links to folders not followed):
// year files (four digits and the data-file extension) when data files are yearly, else any
// file with the extension; in path order.
QStringList ScanAttachFolder(const QString& folder);
// Tries each found file against the root folder: it opens read-only as a data file of this
// program that needs at most an upgrade, and its place below root (the relative path kept)
// is free.
QList<CAttachRow> TryAttachFiles(const QString& folder, const QString& root);
// Copies one file into root (through the engine, under a temporary name, then named);
// never over an existing file. False with why in *error.
bool AttachDataFile(const QString& folder, const QString& path, const QString& root, QString* error);
