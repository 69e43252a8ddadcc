/*
 * Turns the marked chapters of a README into one HTML file each. WriteHelpTopics reads the README
 * as UTF-8, has ReadHelpTopics cut it into topics, renders each through topicHtml and saves it
 * under its title. Old HTML files are deleted only after all topics are written, so a failure
 * while writing returns before anything is removed.
 */
#include "controls/app/HelpTopics.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QTextDocument>

namespace {

const QRegularExpression& markerPattern()
{
    // Takes the full-width and the ASCII colon. The lazy capture leaves out the spaces before the
    // closing dashes.
    static const QRegularExpression marker(QStringLiteral("^<!--\\s*帮助主题[：:]\\s*(.+?)\\s*-->\\s*$"));
    return marker;
}

// A title as a file name: a slash would make it a folder.
QString fileTitle(const QString& title)
{
    QString name = title;
    name.replace(u'/', u'／');
    name.replace(u'\\', u'＼');
    return name;
}

QString topicHtml(const QoHelpTopic& topic)
{
    QTextDocument document;
    document.setMarkdown(QStringLiteral("# %1\n\n%2").arg(topic.title, topic.markdown));
    document.setMetaInformation(QTextDocument::DocumentTitle, topic.title);
    return document.toHtml();
}

} // namespace

QList<QoHelpTopic> ReadHelpTopics(const QString& readme)
{
    QList<QoHelpTopic> topics;
    // Points into the list's own storage, which append may move, so it is reset before each append
    // and taken again from last().
    QoHelpTopic* current = nullptr;
    bool expectMarker = false;
    // Four spaces or a fence keep a line of a code block from being read as a heading.
    bool fenced = false;
    const QStringList lines = readme.split(u'\n');
    for (QString line : lines) {
        // The file is opened without text mode, so CRLF lines still carry their CR here.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(QStringLiteral("```")))
            fenced = !fenced;
        if (!fenced && line.startsWith(QStringLiteral("## "))) {
            current = nullptr;
            expectMarker = true;
            topics.append(QoHelpTopic{QString(), line.mid(3).trimmed(), QString()});
            continue;
        }
        if (!fenced && line.startsWith(QStringLiteral("# ")))
            current = nullptr;
        if (expectMarker && line.trimmed().isEmpty())
            continue;
        if (expectMarker) {
            expectMarker = false;
            const QRegularExpressionMatch match = markerPattern().match(line.trimmed());
            if (match.hasMatch()) {
                current = &topics.last();
                current->title = match.captured(1);
                continue;
            }
            // The chapter's first non-blank line is no marker, so its provisional entry goes.
            // current is null, and the rest of the chapter is skipped.
            topics.removeLast();
        }
        if (current)
            current->markdown += line + u'\n';
    }
    if (expectMarker)
        topics.removeLast();
    // A heading followed directly by another "## " heading never reached the marker test and still
    // has an empty title.
    topics.removeIf([](const QoHelpTopic& t) { return t.title.isEmpty(); });
    for (QoHelpTopic& topic : topics)
        topic.markdown = topic.markdown.trimmed() + u'\n';
    return topics;
}

int WriteHelpTopics(const QString& readmePath, const QString& folder, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    QFile readme(readmePath);
    if (!readme.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("不能读取“%1”：%2").arg(readmePath, readme.errorString()));
    const QList<QoHelpTopic> topics = ReadHelpTopics(QString::fromUtf8(readme.readAll()));
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("不能建立帮助文件夹“%1”").arg(folder));
    QSet<QString> written;
    for (const QoHelpTopic& topic : topics) {
        const QString name = fileTitle(topic.title) + QStringLiteral(".html");
        // Compares file names, not titles: "A/B" and "A／B" would land in the same file.
        if (written.contains(name))
            return fail(QStringLiteral("帮助主题“%1”出现了两次").arg(topic.title));
        // QSaveFile replaces the target only in commit, so a failed write leaves the earlier file
        // as it was.
        QSaveFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(topicHtml(topic).toUtf8()) < 0 || !file.commit())
            return fail(QStringLiteral("不能写入帮助文件“%1”：%2").arg(file.fileName(), file.errorString()));
        written.insert(name);
    }
    // Removes every HTML file directly in the folder that this run did not write, so the folder
    // must not hold HTML pages from elsewhere.
    for (const QString& old : dir.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        if (!written.contains(old) && !dir.remove(old))
            return fail(QStringLiteral("不能删除过时的帮助文件“%1”").arg(dir.filePath(old)));
    }
    return int(written.size());
}
