#include "foundation/database/DataFileLock.h"

#include "foundation/util/Leftovers.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lock state of one file (by device and inode, so that every path of it counts).
struct FileLock {
    int fd = -1;
    int shared = 0;         // holders of this process
    bool exclusive = false; // this process has the file alone
    bool locked = false;    // the shared lock is taken
};

struct Registry {
    QMutex mutex;
    QHash<QString, FileLock> files;
    QHash<QString, QString> holders; // holder -> file key
};

Registry& registry()
{
    static Registry r;
    return r;
}

QString fileKey(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    return QStringLiteral("%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino));
}

// The file's entry with its descriptor open; null when the file cannot be opened.
FileLock* entryFor(Registry& r, const QString& key, const QString& path)
{
    auto it = r.files.find(key);
    if (it != r.files.end())
        return &it.value();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    FileLock entry;
    entry.fd = fd;
    return &r.files.insert(key, entry).value();
}

// The entry's descriptor goes once nothing of this process holds the file.
void closeIfUnused(Registry& r, QHash<QString, FileLock>::iterator it)
{
    if (it == r.files.end() || it->shared > 0 || it->exclusive)
        return;
    ::close(it->fd);
    r.files.erase(it);
}

void releaseLocked(Registry& r, const QString& holder)
{
    const QString key = r.holders.take(holder);
    auto it = r.files.find(key);
    if (key.isEmpty() || it == r.files.end())
        return;
    FileLock& entry = it.value();
    if (--entry.shared == 0 && !entry.exclusive && entry.locked) {
        ::flock(entry.fd, LOCK_UN);
        entry.locked = false;
    }
    closeIfUnused(r, it);
}

} // namespace

bool HoldDataFileShared(const QString& holder, const QString& path)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    releaseLocked(r, holder);
    const QString key = fileKey(path);
    if (key.isEmpty())
        return true;
    FileLock* entry = entryFor(r, key, path);
    if (entry == nullptr)
        return true;
    // While this process holds the file alone, its own connections are no other user; so is
    // the writer of a file this process is still making under a temporary name.
    if (entry->shared == 0 && !entry->exclusive) {
        entry->locked = ::flock(entry->fd, LOCK_SH | LOCK_NB) == 0;
        // A file system without such locks leaves the file unmarked rather than unusable.
        if (!entry->locked && errno == EWOULDBLOCK && !IsHeldByThisProcess(path)) {
            closeIfUnused(r, r.files.find(key));
            return false;
        }
    }
    ++entry->shared;
    r.holders.insert(holder, key);
    return true;
}

void ReleaseDataFileHold(const QString& holder)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    releaseLocked(r, holder);
}

CQoDataFileAlone::CQoDataFileAlone(const QString& path)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    const QString key = fileKey(path);
    if (key.isEmpty())
        return;
    FileLock* entry = entryFor(r, key, path);
    if (entry == nullptr || entry->shared > 0 || entry->exclusive)
        return;
    if (::flock(entry->fd, LOCK_EX | LOCK_NB) != 0) {
        closeIfUnused(r, r.files.find(key));
        return;
    }
    entry->exclusive = true;
    entry->locked = false;
    m_key = key;
    m_held = true;
}

CQoDataFileAlone::~CQoDataFileAlone()
{
    if (!m_held)
        return;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.files.find(m_key);
    if (it == r.files.end())
        return;
    FileLock& entry = it.value();
    entry.exclusive = false;
    // Connections of this process opened meanwhile keep their shared hold.
    entry.locked = entry.shared > 0;
    ::flock(entry.fd, entry.locked ? LOCK_SH : LOCK_UN);
    closeIfUnused(r, it);
}

void CQoDataFileAlone::Forget()
{
    if (!m_held)
        return;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.files.find(m_key);
    if (it != r.files.end() && it->shared == 0) {
        // Nothing of this process reads the removed file any more.
        ::close(it->fd);
        r.files.erase(it);
        m_held = false;
    }
}
