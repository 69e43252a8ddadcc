#include "foundation/util/Leftovers.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileId = std::pair<dev_t, ino_t>;

// The files this process holds. A clean-up never opens one of them to test its lock: closing
// that test's descriptor would end the POSIX locks that SQLite keeps on the file for us.
std::mutex heldMutex;
std::set<FileId>& heldFiles()
{
    static std::set<FileId> files;
    return files;
}

bool heldHere(const struct stat& st)
{
    const std::lock_guard<std::mutex> lock(heldMutex);
    return heldFiles().count({st.st_dev, st.st_ino}) > 0;
}

const char* const kSidecars[] = {"-journal", "-wal", "-shm"};

bool removePlainFile(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && QFile::remove(path);
}

} // namespace

bool IsHeldByThisProcess(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && heldHere(st);
}

CQoHeldFile::~CQoHeldFile()
{
    Release();
}

bool CQoHeldFile::Create(const QString& path, int mode)
{
    Release();
    const QByteArray name = QFile::encodeName(path);
    // Between the making of the file and its lock a clean-up may take it; the file under the
    // name is then no longer ours, and it is made again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode_t(mode));
        if (fd < 0)
            return false;
        struct stat own {};
        struct stat named {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &own) == 0 && ::lstat(name.constData(), &named) == 0
            && own.st_dev == named.st_dev && own.st_ino == named.st_ino) {
            {
                const std::lock_guard<std::mutex> lock(heldMutex);
                heldFiles().insert({own.st_dev, own.st_ino});
            }
            m_fd = fd;
            m_path = path;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void CQoHeldFile::Release()
{
    if (m_fd < 0)
        return;
    struct stat own {};
    if (::fstat(m_fd, &own) == 0) {
        const std::lock_guard<std::mutex> lock(heldMutex);
        heldFiles().erase({own.st_dev, own.st_ino});
    }
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

int RemoveOwnLeftovers(const QString& folder, const QString& namePattern)
{
    if (folder.isEmpty() || namePattern.isEmpty())
        return 0;
    const QRegularExpression name(QStringLiteral("\\A((?:%1))(?:-journal|-wal|-shm)?\\z").arg(namePattern));
    if (!name.isValid())
        return 0;
    // The main names of what matched, each once.
    QSet<QString> mains;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = name.match(entry);
        if (match.hasMatch())
            mains.insert(match.captured(1));
    }

    int removed = 0;
    const auto removeGroup = [&](const QString& main, bool withMain) {
        for (const char* tail : kSidecars)
            removed += removePlainFile(main + QLatin1String(tail)) ? 1 : 0;
        if (withMain)
            removed += removePlainFile(main) ? 1 : 0;
    };
    for (const QString& entry : std::as_const(mains)) {
        const QString main = folder + u'/' + entry;
        const QByteArray path = QFile::encodeName(main);
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0) {
            // What SQLite left beside a main file that is gone belongs to nobody.
            if (errno == ENOENT)
                removeGroup(main, false);
            continue;
        }
        if (!S_ISREG(st.st_mode) || heldHere(st))
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        // The lock is tested on the very file that was looked at, and it is kept while the file
        // and its companions go.
        if (::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeGroup(main, true);
        ::close(fd);
    }
    return removed;
}

bool CreateExportTemp(CQoHeldFile& file, const QString& folder)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Drawn from the system's source: a forked copy of this process must not draw the same names.
    QRandomGenerator* random = QRandomGenerator::system();
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString tag;
        for (int i = 0; i < 6; ++i)
            tag += QLatin1Char(letters[random->bounded(int(sizeof letters) - 1)]);
        if (file.Create(folder + QStringLiteral("/.qoltexport-") + tag))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

int RemoveExportLeftovers(const QString& folder)
{
    return RemoveOwnLeftovers(folder, QStringLiteral("\\.qoltexport-[A-Za-z0-9]{6}"));
}
