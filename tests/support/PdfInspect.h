#pragma once

// What the poppler tools read from a PDF file written by a test: its pages, page size and text.
// Full-width digits and letters of the CJK fonts come back as their ASCII forms, so that texts
// compare whatever glyphs the encoding picked.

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
    return Normalised(Run(QStringLiteral("pdftotext"), args));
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
