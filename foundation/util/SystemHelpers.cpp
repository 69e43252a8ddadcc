#include "foundation/util/SystemHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// One conversion descriptor per thread and direction; opening one per call would make
// sorting by CompareAnsiText slow.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts the whole input. Input that cannot be converted is skipped a byte at a time
    // and stands as the replacement bytes in the result.
    QByteArray convert(const QByteArray& in, const QByteArray& replacement)
    {
        QByteArray out;
        if (m_cd == iconv_t(-1))
            return out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.constData());
        size_t srcLeft = size_t(in.size());
        char buf[1024];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            const size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, qsizetype(dst - buf));
            if (r == size_t(-1) && errno != E2BIG) {
                out.append(replacement);
                ++src;
                --srcLeft;
            }
        }
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf, qsizetype(dst - buf));
        return out;
    }

private:
    iconv_t m_cd;
};

QByteArray toGb18030(const QString& text)
{
    thread_local Iconv encoder("GB18030", "UTF-8");
    return encoder.convert(text.toUtf8(), QByteArrayLiteral("?"));
}

QString fromGb18030(const QByteArray& bytes)
{
    thread_local Iconv decoder("UTF-8", "GB18030");
    return QString::fromUtf8(decoder.convert(bytes, QByteArrayLiteral("\xEF\xBF\xBD")));
}

QString pathOf(QStandardPaths::StandardLocation location)
{
    return GetLongPath(QStandardPaths::writableLocation(location));
}

} // namespace

QString GetComputerNameText()
{
    QString name = QSysInfo::machineHostName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    // Columns that record the computer were sized for the 15 characters of a NetBIOS name.
    return name.left(15);
}

QString AnsiToText(const char* text)
{
    if (!text)
        return QString();
    return fromGb18030(QByteArray(text));
}

QByteArray ToAnsiAlloc(const QString& text)
{
    return toGb18030(text);
}

int CompareAnsiText(const QString& a, const QString& b)
{
    const int r = std::strcmp(toGb18030(a).constData(), toGb18030(b).constData());
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool StringGreater(const QString& a, const QString& b)
{
    return std::lexicographical_compare(b.utf16(), b.utf16() + b.size(), a.utf16(), a.utf16() + a.size());
}

QString MaxString(const QString& a, const QString& b)
{
    return StringGreater(a, b) ? a : b;
}

QString GetSystemFolder(int kind)
{
    switch (kind) {
    case QoFolderPrograms:
        return GetLongPath(QStringLiteral("/opt"));
    case QoFolderDesktop:
        return pathOf(QStandardPaths::DesktopLocation);
    case QoFolderStartMenu:
    case QoFolderMenuPrograms:
        return pathOf(QStandardPaths::ApplicationsLocation);
    case QoFolderTemp:
        return GetLongPath(QDir::tempPath() + QLatin1Char('/'));
    case QoFolderCurrent:
        return GetLongPath(QDir::currentPath());
    default:
        return QString();
    }
}

QString GetLongPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    QString full = QDir::cleanPath(info.absoluteFilePath());
    if (path.endsWith(QLatin1Char('/')) && !full.endsWith(QLatin1Char('/')))
        full += QLatin1Char('/');
    return full;
}

QString MakeUniqueFileName(const QString& path)
{
    // Only a dot in the file name starts an extension; /a.b/file has none.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype sep = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const bool hasExt = dot >= 0 && dot > sep;
    const QString base = hasExt ? path.left(dot) : path;
    const QString ext = hasExt ? path.mid(dot) : QString();
    auto taken = [](const QString& candidate) {
        const QFileInfo info(candidate);
        return info.exists() || info.isSymLink();
    };
    if (!taken(path))
        return path;
    for (qint64 n = 0;; ++n) {
        const QString candidate = base + QString::number(n) + ext;
        if (!taken(candidate))
            return candidate;
    }
}

QString MakeUniqueStampedName(const QString& stamp, const std::function<QString(const QString& stamp)>& nameOf,
                              const std::function<bool(const QString& name)>& taken)
{
    QString name = nameOf(stamp);
    // Bounded: a check that says "taken" to every name must not hold the program forever;
    // the copy under the last name then fails on its own.
    for (int n = 2; n < 10000 && taken(name); ++n)
        name = nameOf(stamp + u'_' + QString::number(n));
    return name;
}

QString GetTempFileNameFor(const QString& extension)
{
    // Fixed names in the shared temporary folder could be taken over by another user before
    // we write them; a private folder (mode 0700) keeps the readable names safe.
    static QTemporaryDir privateDir(QDir::tempPath() + QStringLiteral("/qolt-XXXXXX"));
    if (!privateDir.isValid())
        return QString();
    return MakeUniqueFileName(privateDir.path() + QStringLiteral("/临时文件.") + extension);
}
