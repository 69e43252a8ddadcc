/*
 * Registers a file type by writing two files into the user's data folder and then having the
 * desktop's cache tools read them. The MIME description ties the file pattern to a type name, and
 * the desktop entry ties that same type name to the program. RegisterFileAssociation checks its
 * input first, writes both files, and refreshes the caches only when both writes succeeded.
 */
#include "foundation/util/FileAssociation.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace {

bool hasControlCharacters(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// A value of type string in a desktop entry: backslashes doubled.
QString desktopString(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return escaped;
}

// The program path as one quoted argument of Exec, so that blanks or shell characters in
// the path can neither split it nor run anything else; "%f" stands for the file.
QString execLine(const QString& program)
{
    QString arg;
    for (QChar c : program) {
        // These four characters keep a special meaning inside the double quotes of an Exec
        // argument, so each gets a backslash.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            arg += QLatin1Char('\\');
        arg += c;
        // A single % would start a field code like the %f below, so one that belongs to the path
        // is doubled.
        if (c == QLatin1Char('%'))
            arg += QLatin1Char('%');
    }
    // The string escaping goes over the finished argument, since a reader undoes it first and the
    // quoting second: a $ in the path becomes \$ and then \\$ in the file.
    return desktopString(QLatin1Char('"') + arg + QStringLiteral("\" %f"));
}

// QSaveFile puts the new contents in place only on commit, so a failed write leaves an existing
// file as it was. The result of write needs no check, because commit returns false after a write
// error.
bool writeFile(const QString& path, const QByteArray& contents)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents);
    return file.commit();
}

QByteArray mimeTypeXml(const QString& mimeType, const QString& ext, const QString& description)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("mime-info"));
    w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    w.writeStartElement(QStringLiteral("mime-type"));
    w.writeAttribute(QStringLiteral("type"), mimeType);
    w.writeTextElement(QStringLiteral("comment"), description);
    // An empty element needs no end of its own but still takes the attribute written next; the two
    // end calls close mime-type and mime-info.
    w.writeEmptyElement(QStringLiteral("glob"));
    w.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + ext);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

QByteArray desktopEntry(const QString& mimeType, const QString& description, const QString& program)
{
    QString name = QGuiApplication::applicationDisplayName();
    if (name.isEmpty())
        name = QFileInfo(program).completeBaseName();
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + desktopString(name) + QLatin1Char('\n');
    text += QStringLiteral("Comment=") + desktopString(description) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + execLine(program) + QLatin1Char('\n');
    text += QStringLiteral("MimeType=") + mimeType + QStringLiteral(";\n");
    // Only an opener of data files, not an entry of its own in the menus.
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("Terminal=false\n");
    return text.toUtf8();
}

// Runs a cache tool of the desktop over a folder. A tool that is not installed is no
// failure: the desktop then reads the entries when it next builds its caches.
bool refreshCache(const QString& tool, const QString& folder)
{
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return true;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(exe, {folder});
    // This is false as well when the tool could not be started. After 60 seconds the wait ends,
    // and the destructor of QProcess kills a tool that is still running.
    if (!process.waitForFinished(60000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

bool RegisterFileAssociation(const QString& ext, const QString& description, const QString& program,
                             const QString& mode, const QString& extra)
{
    Q_UNUSED(extra);
    // Decided before any check, so in these modes even an unusable extension or program succeeds.
    if (mode == QStringLiteral("3.5") || mode.startsWith(QLatin1Char('S'), Qt::CaseInsensitive))
        return true;
    static const QRegularExpression validExt(QStringLiteral("^[A-Za-z0-9_+-]+$"));
    // The extension becomes part of file names and of the MIME type, so slashes, dots and an empty
    // text are refused. Program and description go into a file of one key per line, where a line
    // break would begin another key.
    if (!validExt.match(ext).hasMatch() || program.isEmpty() || hasControlCharacters(program)
        || hasControlCharacters(description))
        return false;

    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return false;
    const QString progId = ext + QStringLiteral("File");
    // Only the type name is lowered; file names and pattern keep the given case. Abc gives
    // application/x-abc, AbcFile.xml and *.Abc.
    const QString mimeType = QStringLiteral("application/x-") + ext.toLower();
    const QString mimeFolder = dataHome + QStringLiteral("/mime");
    const QString appsFolder = dataHome + QStringLiteral("/applications");

    bool ok = writeFile(mimeFolder + QStringLiteral("/packages/") + progId + QStringLiteral(".xml"),
                        mimeTypeXml(mimeType, ext, description));
    // The call stands before "&& ok" so that the desktop entry is written even if the first file
    // failed. A file that was written stays in place when the other fails.
    ok = writeFile(appsFolder + QLatin1Char('/') + progId + QStringLiteral(".desktop"),
                   desktopEntry(mimeType, description, program))
        && ok;
    if (!ok)
        return false;
    ok = refreshCache(QStringLiteral("update-mime-database"), mimeFolder);
    // Again the call comes first, so both caches are refreshed even if one tool fails.
    ok = refreshCache(QStringLiteral("update-desktop-database"), appsFolder) && ok;
    return ok;
}
