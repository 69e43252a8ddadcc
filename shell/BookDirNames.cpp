/*
 * Translates between what the operator types or sees and the names of data files, and finds the
 * data files that exist in a folder tree or on a server. Direct-mode input is meant to pass
 * CheckDirectFields before DirectDataFileName turns it into a path or database name. The two
 * listing functions do the reverse and take names apart into account sets and years. All of them
 * depend on the session's extension and on whether data files are yearly, so a change of either
 * changes what is recognised.
 */
#include "shell/BookDirNames.h"

#include "foundation/database/Qodbs.h"
#include "foundation/util/CharClass.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/DataFileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

bool isYearText(const QString& text)
{
    return text.size() == 4 && IsAllDigits(text);
}

// Walks depth first and reports whether the folder or anything below it holds a data file, which
// is how a parent decides to keep or drop a child. The set seen is shared by the whole walk; out
// is reset first, so it carries its name and path even when the result is false.
bool listFolder(const QString& folder, CBookDirFolder& out, QSet<QString>& seen)
{
    const QFileInfo self(folder);
    out.path = folder;
    out.name = self.fileName();
    out.years.clear();
    out.folders.clear();
    // A folder reached twice (a bind mount, a hard-linked tree) is read only once.
    const QString canonical = self.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a missing root ends here as
    // "nothing found".
    if (canonical.isEmpty() || seen.contains(canonical))
        return false;
    seen.insert(canonical);

    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    QList<QFileInfo> folders;
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (!entry.isSymLink())
                folders << entry;
            continue;
        }
        // QDir::System also lists sockets, pipes and broken links, which are neither folders nor
        // regular files.
        if (!entry.isFile())
            continue;
        if (AreDataFilesYearly()) {
            // Only the base name is kept, so 2023.VQD and 2023.vqd both become "2023";
            // ResolveDataFileCase finds the real spelling again when the file is opened.
            if (IsYearFileName(entry.fileName()))
                out.years << entry.completeBaseName();
        } else if (entry.suffix().compare(BookDirExt(), Qt::CaseInsensitive) == 0) {
            out.years << entry.completeBaseName();
        }
    }
    std::sort(out.years.begin(), out.years.end());
    std::sort(folders.begin(), folders.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    for (const QFileInfo& sub : folders) {
        CBookDirFolder child;
        if (listFolder(sub.filePath(), child, seen))
            out.folders << child;
    }
    return !out.IsEmpty();
}

} // namespace

QString BookDirExt()
{
    CQoSession* app = GetQoSession();
    const QString ext = app ? app->GetDataFileExt() : QString();
    return ext.isEmpty() ? QStringLiteral("vqd") : ext;
}

QString TrimPathEnd(QString text)
{
    // Text made of separators alone ends up empty, which CheckDirectFields then reports as no
    // account set given.
    while (text.endsWith(u'/') || text.endsWith(u'\\'))
        text.chop(1);
    return text;
}

bool IsYearFileName(const QString& fileName)
{
    const QString ext = BookDirExt();
    // The last dot splits the name, so "2023.bak.vqd" has the base "2023.bak" and is not a year
    // file.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    return isYearText(fileName.left(dot)) && fileName.mid(dot + 1).compare(ext, Qt::CaseInsensitive) == 0;
}

// The base name must match exactly and just the extension may differ in case. A path without any
// match comes back unchanged, so the result does not prove that the file exists.
QString ResolveDataFileCase(const QString& path)
{
    const QFileInfo file(path);
    if (file.exists())
        return path;
    const QString base = file.completeBaseName();
    const QString ext = file.suffix();
    const QDir dir = file.dir();
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files)) {
        if (entry.completeBaseName() == base && entry.suffix().compare(ext, Qt::CaseInsensitive) == 0)
            return dir.path() + u'/' + entry.fileName();
    }
    return path;
}

QString DirectDataFileName(int kind, const QString& accountSet, const QString& year)
{
    QString name;
    BuildDataFileName(name, kind == QoDbServer ? 1 : 0, TrimPathEnd(accountSet), year, BookDirExt());
    return name;
}

bool IsAcceptableAccountFolder(const QString& folder)
{
    if (std::any_of(folder.begin(), folder.end(), [](QChar c) { return c.unicode() < 32; }))
        return false;
    // Whole parts are compared: "a\..\b" splits into "a", ".." and "b" and is refused, while
    // "a..b" is one part and passes.
    return !QString(folder).replace(u'\\', u'/').split(u'/').contains(QStringLiteral(".."));
}

int CheckDirectFields(int kind, const QString& accountSet, const QString& year, QString* message)
{
    // Returns the control id as the result and fills message when the caller passed one; a null
    // message is allowed.
    const auto refuse = [message](int id, const QString& text) {
        if (message)
            *message = text;
        return id;
    };
    const QString set = TrimPathEnd(accountSet);
    if (set.isEmpty())
        return refuse(1055, QStringLiteral("没有指定账套！"));
    if (kind == QoDbServer) {
        // The number becomes part of a database name, so anything but digits is refused here, as
        // is a number longer than 20 digits.
        if (!IsAllDigits(set) || set.size() > 20)
            return refuse(1055, QStringLiteral("指定的账套号不正确！"));
    } else if (!IsAcceptableAccountFolder(set)) {
        return refuse(1055, QStringLiteral("指定的账套夹不正确！"));
    }
    // Without yearly data files the year is not part of the name, so whatever the field holds is
    // ignored.
    if (AreDataFilesYearly()) {
        if (year.isEmpty())
            return refuse(1054, QStringLiteral("没有指定年度！"));
        if (!isYearText(year))
            return refuse(1054, QStringLiteral("指定的年度不正确！"));
    }
    return 0;
}

bool ListBookFolder(const QString& folder, CBookDirFolder& out)
{
    QSet<QString> seen;
    return listFolder(TrimPathEnd(folder), out, seen);
}

int ListServerBookSets(const CQoConnInfo& info, QStringList& numbers, QStringList& names, QStringList& databases,
                       QString* error)
{
    numbers.clear();
    names.clear();
    databases.clear();
    CQodbs server(QoDbServer);
    QStringList all;
    const bool listed = server.Open(QString::fromLatin1(kQoMaintenanceDb), info) && server.GetDatabaseNames(all) >= 0;
    if (!listed && error)
        *error = server.GetLastError();
    server.Close();
    if (!listed)
        return 0;
    const QString ext = BookDirExt().toLower();
    const bool perYear = AreDataFilesYearly() != 0;
    // Ascending order is what makes latest correct: vqd00012022 comes before vqd00012023, so the
    // later year overwrites the earlier one under "0001".
    std::sort(all.begin(), all.end());
    QMap<QString, QString> latest; // account-set number -> its latest year database
    for (const QString& name : all) {
        const QString lower = name.toLower();
        if (!lower.startsWith(ext))
            continue;
        QString number = name.mid(ext.size());
        if (perYear) {
            // At least one character must remain before the year: vqd00012023 leaves "00012023"
            // and gives "0001", while vqd2023 leaves just "2023" and is skipped.
            if (number.size() <= 4 || !isYearText(number.right(4)))
                continue;
            number.chop(4);
        }
        if (number.isEmpty() || number.compare(QStringLiteral("master"), Qt::CaseInsensitive) == 0)
            continue;
        databases << name;
        latest[number] = name;
    }
    // One short connection per account set: its latest year names it. The server cannot
    // query across databases, so each is asked on its own.
    for (auto it = latest.cbegin(); it != latest.cend(); ++it) {
        QString unit;
        CQodbs one(QoDbServer);
        // A database that cannot be opened does not drop its account set; unit stays empty and the
        // substitute text is used as the name below.
        if (one.Open(it.value(), info)) {
            QStringList tables;
            if (one.GetTableNames(tables) >= 0) {
                const bool hasSysTab = std::any_of(tables.begin(), tables.end(), [](const QString& t) {
                    return t.compare(QStringLiteral("SysTab"), Qt::CaseInsensitive) == 0;
                });
                if (!hasSysTab) {
                    unit = QStringLiteral("无用户信息表");
                } else {
                    QStringList found;
                    if (one.QueryColumns(QStringLiteral("Select Max(NA) From SysTab"), &found, 1) > 0)
                        unit = found.first().trimmed();
                }
            }
            one.Close();
        }
        // QMap iterates by key, so the numbers come out in text order ("10" before "9"). numbers
        // and names are filled in step and share an index; databases has its own order and length.
        numbers << it.key();
        names << (unit.isEmpty() ? QStringLiteral("没法读到账套名") : unit);
    }
    return int(numbers.size());
}
