/*
 * Decides when a scheduled backup is due, builds the names of backup files and holds the function
 * that writes the archive. Its two message helpers let a worker thread ask or tell the operator
 * through the application's thread.
 */
#include "shell/AutoBackup.h"

#include "foundation/database/SysCsTab.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/SystemHelpers.h"
#include "shell/AppSession.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

namespace {

QoArchiveWriter& writer()
{
    // Created at the first call, so a writer can be installed at any point of the start. Until
    // then the function is empty and must be tested before it is called.
    static QoArchiveWriter w;
    return w;
}

} // namespace

void SetQoArchiveWriter(QoArchiveWriter w)
{
    writer() = std::move(w);
}

const QoArchiveWriter& GetQoArchiveWriter()
{
    return writer();
}

int CheckBackupDue(const QString& last, const QString& today, int interval)
{
    if (last.size() != 8)
        return -1;
    if (last > today)
        return 1;
    // Weekly with last 20240101: on 20240107 six days have passed and the answer is 0, on 20240108
    // it is 1.
    const int days = DaysBetweenDates(last, today);
    switch (interval) {
    case 0: return days < 1 ? 0 : 1;
    case 1: return days < 7 ? 0 : 1;
    case 2: return days < 30 ? 0 : 1;
    default: return 1;
    }
}

QString BackupFileTag(CQodbs* db, const QString& prefix)
{
    int product = 0, kind = 0, version = 0, build = 0;
    QString writtenBy;
    ReadDataFileVersion(db, product, kind, version, build, writtenBy);
    // Version 15 with build 123 gives "8.0123" and, without the dot, "80123".
    QString tag = QoVersionName(version) + QString::number(build);
    tag.remove(u'.');
    return prefix.isEmpty() ? tag : prefix + u'_' + tag;
}

QString AutoBackupFileName(const QString& folder, const QString& unit, const QString& now, const QString& tag, int year,
                           const QString& ext)
{
    QString dir = folder;
    while (dir.endsWith(u'/') || dir.endsWith(u'\\'))
        dir.chop(1);
    // A second backup within the same second goes beside the first, never over it.
    return MakeUniqueStampedName(
        now, [&](const QString& stamp) { return QStringLiteral("%1/%2%3_%4_%5_%6.bak").arg(dir, unit, stamp, tag).arg(year).arg(ext); },
        [](const QString& file) { return QFileInfo::exists(file); });
}

namespace {

template <class F>
void onUiThread(F f)
{
    QCoreApplication* app = QCoreApplication::instance();
    // On the application's own thread a blocking queued call would wait for itself for ever, so f
    // runs directly there.
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        f();
        return;
    }
    // Blocking keeps the caller's locals alive while f uses them by reference. The application's
    // thread must not be waiting for this worker, or both stop.
    QMetaObject::invokeMethod(app, f, Qt::BlockingQueuedConnection);
}

} // namespace

int QoAskOnUiThread(const QString& text, int buttons)
{
    // Stays Cancel if the question could not be delivered.
    int answer = QoAnswerCancel;
    onUiThread([&] { answer = QoAskQuestion(text, buttons); });
    return answer;
}

void QoShowOnUiThread(const QString& text, int kind)
{
    onUiThread([&] { QoShowMessage(text, QoMsgKind(kind)); });
}
