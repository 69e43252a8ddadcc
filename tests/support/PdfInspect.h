#pragma once

// What the poppler tools read from a PDF file written by a test: its pages, page size, text and
// fonts. The text is what a reader copies out of the file, exactly: a digit drawn as an ASCII
// digit must come back as one.

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace pdfinspect {

inline QString Run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Full-width forms and the ideographic space as their ASCII forms (for comparing a window's
// title typed with full-width brackets).
inline QString Normalised(QString text)
{
    for (QChar& c : text)
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
        else if (c.unicode() == 0x3000)
            c = QLatin1Char(' ');
    return text;
}

// The text of the pages first to last (1-based; 0 for all), in reading order.
inline QString Text(const QString& path, int first = 0, int last = 0)
{
    QStringList args;
    if (first > 0)
        args << QStringLiteral("-f") << QString::number(first);
    if (last > 0)
        args << QStringLiteral("-l") << QString::number(last);
    args << QStringLiteral("-layout") << path << QStringLiteral("-");
    return Run(QStringLiteral("pdftotext"), args);
}

// What pdftotext complains of while reading the file's text layer (a broken ToUnicode map).
inline QString TextWarnings(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QStringLiteral("pdftotext did not finish");
    return QString::fromUtf8(p.readAllStandardError()).trimmed();
}

// The fonts pdffonts lists: name, type and whether the font is embedded.
struct Font {
    QString name;
    QString type;
    bool embedded = false;
};
inline QList<Font> Fonts(const QString& path)
{
    QList<Font> fonts;
    static const QRegularExpression line(
        QStringLiteral("^(\\S+)\\s+(.+?)\\s+(\\S+)\\s+(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"));
    for (const QString& text : Run(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            fonts << Font{m.captured(1), m.captured(2), m.captured(4) == QLatin1String("yes")};
    }
    return fonts;
}
// Every font of the file embedded, and at least one font: empty, else what is wrong.
inline QString FontProblems(const QString& path)
{
    const QList<Font> fonts = Fonts(path);
    if (fonts.isEmpty())
        return QStringLiteral("no font listed");
    QStringList missing;
    for (const Font& f : fonts)
        if (!f.embedded)
            missing << f.name;
    return missing.isEmpty() ? QString() : QStringLiteral("not embedded: ") + missing.join(QLatin1Char(','));
}

inline QString Info(const QString& path, const QString& field)
{
    const QString info = Run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(field)),
                                  QRegularExpression::MultilineOption);
    return line.match(info).captured(1).trimmed();
}

inline int Pages(const QString& path)
{
    const QString pages = Info(path, QStringLiteral("Pages"));
    return pages.isEmpty() ? -1 : pages.toInt();
}

// "w x h" of the first page in whole points.
inline QString PageSize(const QString& path, int page = 1)
{
    const QString info = Run(QStringLiteral("pdfinfo"),
                             {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), path});
    const QRegularExpression size(QStringLiteral("Page\\s+%1 size:\\s*([\\d.]+) x ([\\d.]+)").arg(page));
    QRegularExpressionMatch m = size.match(info);
    if (!m.hasMatch())
        m = QRegularExpression(QStringLiteral("Page size:\\s*([\\d.]+) x ([\\d.]+)")).match(info);
    if (!m.hasMatch())
        return QString();
    return QStringLiteral("%1 x %2").arg(qRound(m.captured(1).toDouble())).arg(qRound(m.captured(2).toDouble()));
}

// A picture of one page beside the test program, for a person to look at.
inline bool RenderPage(const QString& path, int page, const QString& pngBase)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                         QString::number(page), QStringLiteral("-singlefile"), path, pngBase});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// A file name in the build folder, beside the test program, where a person can find it.
inline QString KeepPath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

} // namespace pdfinspect
