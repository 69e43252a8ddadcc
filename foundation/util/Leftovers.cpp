#include "foundation/util/Leftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Taken while the program loads, before any of its work can have written a file.
const QDateTime processStart = QDateTime::currentDateTimeUtc();

// Some file systems keep modification times in steps of up to two seconds; a file written
// just after the start must never look older than it.
constexpr int kTimeStepSeconds = 2;

} // namespace

QDateTime QoProcessStartTime()
{
    return processStart;
}

int RemoveOwnLeftovers(const QString& folder, const QString& namePattern)
{
    if (folder.isEmpty() || namePattern.isEmpty())
        return 0;
    const QRegularExpression name(QStringLiteral("\\A(?:%1)(?:-journal|-wal|-shm)?\\z").arg(namePattern));
    if (!name.isValid())
        return 0;
    const QDateTime before = processStart.addSecs(-kTimeStepSeconds);
    int removed = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.isFile() || entry.isSymLink() || !name.match(entry.fileName()).hasMatch())
            continue;
        if (entry.lastModified() >= before)
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

QString ExportTempTemplate(const QString& folder)
{
    return folder + QStringLiteral("/.qoltexport-XXXXXX");
}

int RemoveExportLeftovers(const QString& folder)
{
    // QTemporaryFile puts six letters or digits in place of the X's.
    return RemoveOwnLeftovers(folder, QStringLiteral("\\.qoltexport-[A-Za-z0-9]{6}"));
}
