#pragma once

#include <QString>

#include <functional>

class CQodbs;

// The automatic backups of the application: the scheduled one after every login and the one
// offered before an irreversible operation (CSysTab::AutoBackup, CSysTab::OfferBackupBeforeChange).
// The archive itself is written by the management module, which installs its writer here.

// Writes the archive of the data file on db to path; false with the reason in the connection's
// last error.
using QoArchiveWriter =
    std::function<bool(CQodbs* db, const QString& path, int productKind, int year, const QString& madeBy)>;
void SetQoArchiveWriter(QoArchiveWriter writer);
const QoArchiveWriter& GetQoArchiveWriter();

// Whether the scheduled backup is due: -1 when last is no recorded date (not 8 characters),
// which only starts the count; 0 when the interval (0 daily, 1 weekly, 2 thirty days; any
// other value always due) has not passed since last; 1 when due, also when last is later than
// today (the clock went back).
int CheckBackupDue(const QString& last, const QString& today, int interval);

// The version tag of backup names: the data file's version name and build without ".", after
// the prefix and "_" when there is a prefix.
QString BackupFileTag(CQodbs* db, const QString& prefix);

// The name of an automatic backup: folder, unit, time, "_" tag, year and data-file extension.
// When a file of that name exists (a backup of the same second), the time is followed by
// "_2", "_3" ... up to the first free name.
QString AutoBackupFileName(const QString& folder, const QString& unit, const QString& now, const QString& tag, int year,
                           const QString& ext);

// The message sink from any thread: a worker thread's question or message is shown by the
// user-interface thread while the worker waits.
int QoAskOnUiThread(const QString& text, int buttons);
void QoShowOnUiThread(const QString& text, int kind);
