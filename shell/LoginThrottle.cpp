/*
 * Slows down repeated login attempts by keeping, for each key, the number of failures in a row and
 * the earliest time of the next try. A login builds its key with Key, calls WaitForTurn before
 * checking the password, and then reports Failed or Succeeded. Nothing here blocks a caller that
 * skips WaitForTurn.
 */
#include "shell/LoginThrottle.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <chrono>

namespace {

constexpr qint64 kFirstDelay = 1000;
constexpr qint64 kLongestDelay = 30000;

qint64 steadyNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits with the events still served, so that the windows keep painting; the caller disables
// its own controls meanwhile, so that input given during the wait is dropped, not queued.
void serveEventsFor(qint64 ms)
{
    // Without an application object, or on another thread than its own, there are no windows to
    // keep painting, so a plain sleep does.
    if (QCoreApplication::instance() == nullptr || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

CLoginThrottle& CLoginThrottle::Shared()
{
    static CLoginThrottle throttle;
    return throttle;
}

QString CLoginThrottle::Key(int kind, const QString& server, const QString& dataFile, const QString& code)
{
    // One data file reached under two spellings still counts once.
    const QString file = kind == 0 ? QDir::cleanPath(QFileInfo(dataFile).absoluteFilePath()) : dataFile.trimmed().toLower();
    // Line breaks keep the parts apart, so that two different logins do not run together into one
    // key.
    return QStringLiteral("%1\n%2\n%3\n%4").arg(kind).arg(kind == 0 ? QString() : server.trimmed(), file, code.trimmed());
}

qint64 CLoginThrottle::DelayAfter(int failures)
{
    if (failures <= 0)
        return 0;
    qint64 delay = kFirstDelay;
    // One failure gives 1000 ms, two give 2000, five give 16000; the sixth reaches 32000 and is
    // cut to 30000. Stopping at the limit also keeps large counts from overflowing.
    for (int i = 1; i < failures && delay < kLongestDelay; ++i)
        delay *= 2;
    return std::min(delay, kLongestDelay);
}

qint64 CLoginThrottle::now() const
{
    return m_clock ? m_clock() : steadyNow();
}

qint64 CLoginThrottle::WaitLeft(const QString& key) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return 0;
    return std::max<qint64>(0, it->notBefore - now());
}

qint64 CLoginThrottle::WaitForTurn(const QString& key)
{
    const qint64 wait = WaitLeft(key);
    if (wait > 0) {
        if (m_sleeper)
            m_sleeper(wait);
        else
            serveEventsFor(wait);
    }
    return wait;
}

void CLoginThrottle::Failed(const QString& key)
{
    // Indexing creates an entry with zero failures for a new key.
    Entry& e = m_entries[key];
    ++e.failures;
    e.notBefore = now() + DelayAfter(e.failures);
}

void CLoginThrottle::Succeeded(const QString& key)
{
    m_entries.remove(key);
}

int CLoginThrottle::Failures(const QString& key) const
{
    return m_entries.value(key).failures;
}

void CLoginThrottle::SetClock(Clock clock, Sleeper sleeper)
{
    m_clock = std::move(clock);
    m_sleeper = std::move(sleeper);
    // Times noted by one clock mean nothing on another, so the entries cannot outlive the change.
    m_entries.clear();
}
