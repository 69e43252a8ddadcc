/*
 * Keeps the current user's settings as text values below the path from GetAppRegPath. Numbers pass
 * through readInt and writeInt, so a damaged value falls back to its default instead of failing
 * the caller. Larger groups have a layout of their own: server connections are values named after
 * the server under a key per database kind, and document conditions are values named by position
 * under a key per operator, kind and form. Printer name, appearance list and operator come from
 * the running session, which may be absent. Nothing is cached here, so a read goes to the store
 * again.
 */
#include "shell/RegSettings.h"

#include "foundation/database/QoConnInfo.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/SysTab.h"
#include "foundation/util/ReplaceTrim.h"

#include <QFileInfo>

namespace {

// Reads an integer value; missing or not a number gives the default.
int readInt(const QString& key, const QString& name, int def)
{
    // Text such as "12x", an empty text or a number too large for int makes toInt fail and gives
    // def, just as a missing value does; surrounding blanks are tolerated.
    CQoRegKey reg;
    QString text;
    if (!reg.ReadString(QoRegRoot::CurrentUser, key, name, text))
        return def;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : def;
}

bool writeInt(const QString& key, const QString& name, int value)
{
    CQoRegKey reg;
    return reg.WriteString(QoRegRoot::CurrentUser, key, name, QString::number(value));
}

// Kind 1 has no suffix, so its names are plain "ADO_DSN" and "ADO_Link"; kind 2 uses "ADO_DSN2"
// and "ADO_Link2". Reading, writing and deleting must all build their names with this, or they
// miss each other's entries.
QString suffixOf(int kind)
{
    return kind == 1 ? QString() : QString::number(kind);
}

// The server defaults of a database kind until the connection info class joins.
void connectionDefaults(int kind, QString& server, QString& user, QString& catalogue)
{
    // Cleared first because kinds other than 1 have no defaults and must come back empty, whatever
    // the caller's strings held.
    server.clear();
    user.clear();
    catalogue.clear();
    if (kind == 1) {
        server = QStringLiteral("localhost");
        user = QStringLiteral("postgres");
        catalogue = QStringLiteral("postgres");
    }
}

QString trimSlashes(QString text)
{
    // Both separators are cut, and repeated ones too: "D:/Data//" gives "D:/Data".
    while (text.endsWith(u'/') || text.endsWith(u'\\'))
        text.chop(1);
    return text;
}

// Splits the session's text at semicolons and drops empty parts, so a trailing semicolon adds no
// appearance. Without a session the list is empty, which ReadAppSurface and WriteAppSurface treat
// as nothing to choose from.
QStringList appearanceList()
{
    QString text;
    if (CQoSession* app = GetQoSession())
        text = app->GetEmptyText();
    return text.split(u';', Qt::SkipEmptyParts);
}

} // namespace

bool ReadAdoLinkSettings(int kind, QString& server, QString& user, QString& catalogue)
{
    const QString path = GetAppRegPath();
    const QString suffix = suffixOf(kind);
    CQoRegKey reg;
    // server is input and output: a name given by the caller is kept, an empty one is replaced by
    // the last server and, failing that, by the kind's default. This must be settled before the
    // lookup below, since the server is the value's name there.
    if (server.isEmpty())
        reg.ReadString(QoRegRoot::CurrentUser, path, QStringLiteral("ADO_DSN") + suffix, server);
    QString defServer;
    QString defUser;
    QString defCatalogue;
    connectionDefaults(kind, defServer, defUser, defCatalogue);
    if (server.isEmpty())
        server = defServer;
    // The defaults are set before the lookup so that a server without an entry still returns
    // usable values.
    user = defUser;
    catalogue = defCatalogue;
    QString text;
    const bool found = !server.isEmpty()
                       && reg.ReadString(QoRegRoot::CurrentUser, path + QStringLiteral("\\ADO_Link") + suffix, server, text);
    if (found) {
        // The second line held a password in older settings; it is never taken.
        const QStringList lines = text.split(u'\n');
        // The text has three lines, as WriteAdoLinkSettings lays it out: "postgres\n\nbudget"
        // gives user "postgres" and catalogue "budget". A text with fewer lines yields empty
        // strings from value(), not an index error.
        user = lines.value(0);
        catalogue = lines.value(2);
    }
    // Only the user falls back to its default when a found entry leaves it blank; an empty saved
    // catalogue stays empty.
    if (user.isEmpty())
        user = defUser;
    return found;
}

bool WriteAdoLinkSettings(int kind, const QString& server, const QString& user, const QString& catalogue)
{
    if (server.isEmpty())
        return false;
    CQoRegKey reg;
    // The empty middle line has to stay, because the reader takes the catalogue from the third
    // line.
    return reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath() + QStringLiteral("\\ADO_Link") + suffixOf(kind), server,
                           QStringLiteral("%1\n\n%2").arg(user, catalogue));
}

bool ReadAdoLinkSettings(int kind, CQoConnInfo& info)
{
    QString user;
    QString catalogue;
    // info.server is passed by reference, so an empty server is filled in here with the last or
    // default one.
    const bool found = ReadAdoLinkSettings(kind, info.server, user, catalogue);
    info.user = user;
    info.catalog = catalogue;
    info.password.clear();
    return found;
}

bool WriteAdoLinkSettings(int kind, const CQoConnInfo& info)
{
    return WriteAdoLinkSettings(kind, info.server, info.user, info.catalog);
}

void DeleteAdoLinkSettings(int kind, const QString& server)
{
    if (server.isEmpty())
        return;
    const QString path = GetAppRegPath();
    const QString suffix = suffixOf(kind);
    CQoRegKey reg;
    reg.DeleteValue(QoRegRoot::CurrentUser, path + QStringLiteral("\\ADO_Link") + suffix, server);
    QString last;
    // The remembered last server is removed only when it is this very one; otherwise a later read
    // with an empty server would offer the forgotten server again.
    if (reg.ReadString(QoRegRoot::CurrentUser, path, QStringLiteral("ADO_DSN") + suffix, last) && last == server)
        reg.DeleteValue(QoRegRoot::CurrentUser, path, QStringLiteral("ADO_DSN") + suffix);
}

int ReadRecentDataFiles(QStringList& roots, QStringList& files)
{
    const QString path = GetAppRegPath();
    CQoRegKey reg;
    QStringList rootNames;
    QStringList fileNames;
    roots.clear();
    files.clear();
    // Roots and files are two separate keys whose values belong together by index, so neither list
    // may be filtered or sorted on its own.
    reg.EnumValueNames(QoRegRoot::CurrentUser, path + QStringLiteral("\\RecentlyRoot"), rootNames, roots, 2);
    reg.EnumValueNames(QoRegRoot::CurrentUser, path + QStringLiteral("\\RecentlyFile"), fileNames, files, 2);
    const qsizetype count = qMin<qsizetype>(files.size(), 6);
    files = files.mid(0, count);
    roots = roots.mid(0, count);
    // Pads missing roots with empty strings so that the loop below can index both lists up to
    // count.
    while (roots.size() < count)
        roots.append(QString());
    for (qsizetype i = 0; i < count; ++i) {
        const QString root = trimSlashes(roots[i]).toLower();
        const QString file = files[i].toLower();
        // The separator is part of the test so that a similar folder name does not match: with
        // root "D:/Data", "D:/Data/a/2026.vqd" stays, while "D:/Database/x.vqd" becomes
        // "D:/Database". With an empty root only a path starting with a slash stays whole. Both
        // sides are in lower case, which makes the test ignore case; the returned paths keep
        // theirs.
        if (!file.startsWith(root + u'/') && !file.startsWith(root + u'\\'))
            files[i] = QFileInfo(files[i]).path();
    }
    return int(count);
}

// Either pointer may be null when the caller does not want that value.
void ReadUiSettings(int* recentItemCount, int* imeAutoChange)
{
    const QString path = GetAppRegPath();
    if (recentItemCount)
        *recentItemCount = readInt(path, QStringLiteral("RecentMenuItemNum"), 6);
    if (imeAutoChange)
        *imeAutoChange = readInt(path, QStringLiteral("ImeAutoChange"), 0);
}

void WriteUiSettings(int recentItemCount, int imeAutoChange)
{
    const QString path = GetAppRegPath();
    writeInt(path, QStringLiteral("RecentMenuItemNum"), recentItemCount);
    writeInt(path, QStringLiteral("ImeAutoChange"), imeAutoChange);
}

void ReadToolTipWaitTime(int* delay)
{
    // The caller's own value serves as the default, so *delay must be initialised before the call.
    if (delay)
        *delay = readInt(GetAppRegPath(), QStringLiteral("ToolTipWaitTime"), *delay);
}

void WriteToolTipWaitTime(int delay)
{
    writeInt(GetAppRegPath(), QStringLiteral("ToolTipWaitTime"), delay);
}

void LoadCurrentPrinter()
{
    QString name;
    // A failed read sets an empty name in the session rather than leaving the previous printer
    // there.
    if (!CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("Current_Printer"), name))
        name.clear();
    if (CQoSession* app = GetQoSession())
        app->SetPrinterName(name);
}

void SaveCurrentPrinter()
{
    CQoSession* app = GetQoSession();
    const QString name = app ? app->PrinterName() : QString();
    QString stored;
    // The write is skipped only if a value exists and is equal; a missing value is written even
    // when the name is empty.
    if (CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("Current_Printer"), stored)
        && stored == name)
        return;
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("Current_Printer"), name);
}

int ReadAppSurface()
{
    const qsizetype count = appearanceList().size();
    if (count < 2)
        return 0;
    const int index = readInt(GetAppRegPath(), QStringLiteral("AppSurface"), 0);
    // The stored index may stem from a longer list, so it is clamped: with three appearances 7
    // reads as 2 and -1 as 0.
    return qBound(0, index, int(count) - 1);
}

void WriteAppSurface(int index)
{
    if (appearanceList().size() >= 2)
        writeInt(GetAppRegPath(), QStringLiteral("AppSurface"), index);
}

int ReadSoftUpMode()
{
    return readInt(GetAppRegPath(), QStringLiteral("SoftUp"), 3);
}

void GetDocOpenModeKey(QString& out, int kind, int form)
{
    QString opno;
    if (CQoSession* app = GetQoSession())
        opno = app->SysTab().operatorCode;
    // The operator code is part of the key, so operators sharing one computer account keep
    // separate conditions. Without a session that part is empty.
    out = QStringLiteral("%1\\DocOpenMode\\%2\\%3\\%4").arg(GetAppRegPath(), opno).arg(kind).arg(form);
}

void ReadDocOpenModes(int kind, int form, QStringList& out)
{
    QString key;
    GetDocOpenModeKey(key, kind, form);
    CQoRegKey reg;
    QStringList names;
    QStringList values;
    out.clear();
    reg.EnumValueNames(QoRegRoot::CurrentUser, key, names, values, 0);
    // The result gets one empty slot per stored value and is then filled by value name, so the
    // enumeration order does not matter. Names "0" and "2" give a list of two: "0" fills the first
    // slot, "2" lies outside and is dropped, and the second stays empty.
    for (qsizetype i = 0; i < values.size(); ++i)
        out.append(QString());
    for (qsizetype i = 0; i < names.size(); ++i) {
        bool ok = false;
        const int at = names[i].toInt(&ok);
        if (ok && at >= 0 && at < out.size())
            out[at] = values[i];
    }
}

void WriteDocOpenModes(int kind, int form, const QStringList& list)
{
    QStringList stored;
    ReadDocOpenModes(kind, form, stored);
    const bool sameCount = stored.size() == list.size();
    // A different count clears the key first, since writing two entries over three would leave the
    // old value "2" behind. With equal counts only changed entries are written. An empty list thus
    // just deletes what was stored.
    if (!sameCount)
        DeleteDocOpenModes(kind, form);
    QString key;
    GetDocOpenModeKey(key, kind, form);
    CQoRegKey reg;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (sameCount && stored[i] == list[i])
            continue;
        reg.WriteString(QoRegRoot::CurrentUser, key, QString::number(i), list[i]);
    }
}

void DeleteDocOpenModes(int kind, int form)
{
    QString key;
    GetDocOpenModeKey(key, kind, form);
    CQoRegKey reg;
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
}

QString DefaultBackupFolder()
{
    return GetDefaultDataFolder() + QStringLiteral("/备份");
}

void ReadBackupSettings(const QString& path, int* mode, int* interval, QString* folder, QString* time)
{
    if (mode)
        *mode = readInt(path, QStringLiteral("BakMode"), 1);
    if (interval)
        *interval = readInt(path, QStringLiteral("BakTime"), 1);
    CQoRegKey reg;
    if (folder) {
        QString text;
        reg.ReadString(QoRegRoot::CurrentUser, path, QStringLiteral("BakPath"), text);
        // A folder of nothing but white space counts as not set and gives the default folder.
        text = TrimChars(text, kQoWhiteSpace);
        *folder = text.isEmpty() ? DefaultBackupFolder() : text;
    }
    if (time) {
        reg.ReadString(QoRegRoot::CurrentUser, path, QStringLiteral("BakTime_Time"), *time);
        if (time->isEmpty())
            *time = QStringLiteral("150000\n1");
    }
}

bool WriteBackupSettings(const QString& path, int mode, int interval, QString folder, const QString* time)
{
    CQoRegKey reg;
    // All four values are removed first, so a setting that now equals its default leaves no old
    // value to be read back. A null time therefore also drops the stored time.
    for (const char* name : {"BakMode", "BakTime", "BakPath", "BakTime_Time"})
        reg.DeleteValue(QoRegRoot::CurrentUser, path, QString::fromLatin1(name));
    bool ok = true;
    // Only 0 is stored; every other mode reads back as the default 1.
    if (mode == 0)
        ok = writeInt(path, QStringLiteral("BakMode"), mode) && ok;
    if (interval != 1)
        ok = writeInt(path, QStringLiteral("BakTime"), interval) && ok;
    // Trailing slashes are cut before the comparison so that the default folder is recognised
    // however it was typed. An empty folder differs from the default and is stored, but reads back
    // as the default.
    folder = trimSlashes(folder);
    // The write stands before "&& ok" here and in the other steps, so one failed value does not
    // keep the later ones from being written.
    if (folder.compare(DefaultBackupFolder(), Qt::CaseInsensitive) != 0)
        ok = reg.WriteString(QoRegRoot::CurrentUser, path, QStringLiteral("BakPath"), folder) && ok;
    if (time && *time != QStringLiteral("150000"))
        ok = reg.WriteString(QoRegRoot::CurrentUser, path, QStringLiteral("BakTime_Time"), *time) && ok;
    return ok;
}

bool SaveBackupSettings(int mode, int interval, const QString& folder, const QString* time)
{
    return WriteBackupSettings(GetAppRegPath(), mode, interval, folder, time);
}
