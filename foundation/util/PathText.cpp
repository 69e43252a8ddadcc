/*
 * Works on path texts, mostly without touching the disk: the helpers find the last separator of
 * either kind and unify or trim separators, and the public functions cut or compare by those
 * positions. GetFullPathFrom alone looks at the file system, to find what a path or pattern names.
 * No function keeps state, so they can be called in any order.
 */
#include "foundation/util/PathText.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString toSlashes(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString trimTrailingSeparators(const QString& path)
{
    qsizetype n = path.size();
    while (n > 0 && (path[n - 1] == QLatin1Char('/') || path[n - 1] == QLatin1Char('\\')))
        --n;
    return path.left(n);
}

qsizetype lastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

} // namespace

bool IsPathUnder(const QString& folder, const QString& path)
{
    // The root "/" trims to an empty text, which every path starts with; the final test then
    // accepts any path beginning with "/".
    const QString f = trimTrailingSeparators(toSlashes(folder));
    const QString p = trimTrailingSeparators(toSlashes(path));
    if (!p.startsWith(f))
        return false;
    // A plain prefix would put /data/base under /data/b.
    return p.size() == f.size() || p[f.size()] == QLatin1Char('/');
}

QString GetFileExt(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // In "/a.b/c" the last dot lies before the last separator, so it belongs to a folder and there
    // is no extension.
    if (dot < 0 || dot < lastSeparator(path))
        return QString();
    return path.mid(dot + 1).toUpper();
}

QString GetFileNameOfPath(const QString& path, bool keepExtension)
{
    const qsizetype sep = lastSeparator(path);
    QString name = path;
    if (!keepExtension) {
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        // The cut falls behind the separator, so sep still fits the shortened name; without a
        // separator sep is -1 and the text is taken from 0.
        if (dot >= 0 && dot > sep)
            name = path.left(dot);
    }
    return name.mid(sep + 1);
}

QString GetFolderOfPath(const QString& path)
{
    const qsizetype sep = lastSeparator(path);
    return sep < 0 ? QString() : path.left(sep);
}

QString GetFullPathFrom(const QString& path, const QString& baseFolder)
{
    // With a trailing separator the file name part would be empty and a pattern in it would go
    // unnoticed.
    const QString trimmed = trimTrailingSeparators(path);
    // Resolved against the base without making it the process's current folder, which
    // would change it for every thread at once.
    const QDir base(baseFolder.isEmpty() ? QDir::currentPath() : toSlashes(baseFolder));
    const QFileInfo target(base, toSlashes(trimmed));
    const QString name = target.fileName();
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        const QDir folder = target.dir();
        const QStringList found =
            folder.entryList({name}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::CaseSensitive,
                            QDir::Name);
        // Sorting by name decides which of several matches is the first.
        if (!found.isEmpty())
            return QDir::cleanPath(QFileInfo(folder, found.first()).absoluteFilePath());
        return trimmed;
    }
    // A link whose target is gone does not count as existing, so links are tested separately.
    if (target.exists() || target.isSymLink())
        return QDir::cleanPath(target.absoluteFilePath());
    return trimmed;
}

QString MakeRelativePath(const QString& path, const QString& baseFolder)
{
    const QString p = toSlashes(path);
    QString base = toSlashes(baseFolder);
    if (!p.startsWith(QLatin1Char('/')) || base.isEmpty())
        return path;
    if (p == base)
        return QStringLiteral("./");
    QString prefix;
    // Each round takes one folder off the base and adds one "../". For "/a/x/f.txt" from "/a/b",
    // the base shrinks to "/a" and the result is "../x/f.txt".
    for (;;) {
        if (p == base)
            return prefix;
        // The closing "/" keeps "/a/b" from matching as the start of "/a/bc".
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        if (p.startsWith(base))
            return prefix + p.mid(base.size());
        base.chop(1);
        base = base.left(std::max<qsizetype>(base.lastIndexOf(QLatin1Char('/')), 0));
        prefix += QStringLiteral("../");
        if (base.size() < 2)
            return path;
    }
}
