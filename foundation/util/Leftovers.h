#pragma once

#include <QDateTime>
#include <QString>

// Files this program writes beside a target under a temporary name (a new data file, an
// export) and the removal of those that a run killed on the way left behind. Only our own
// names, only plain files, and only files last written before this process started are ever
// removed, so that the work of another running copy of the program is never touched.

// When this process started (taken as the program loads).
QDateTime QoProcessStartTime();

// Removes from folder every plain file (never a folder or a link) whose whole name matches
// namePattern, a regular expression, possibly followed by "-journal", "-wal" or "-shm" (a
// temporary SQLite file leaves those beside it), and that was last modified before this
// process started. Returns the number of files removed.
int RemoveOwnLeftovers(const QString& folder, const QString& namePattern);

// The QTemporaryFile template of an export written beside its target in folder.
QString ExportTempTemplate(const QString& folder);
// The exports' temporary files that earlier runs left in folder go (RemoveOwnLeftovers).
int RemoveExportLeftovers(const QString& folder);
