/*
 * Reads tab-separated text afresh on each call: line ends are first made uniform, then lines are
 * cut at tabs.
 */
#include "foundation/util/TabText.h"

#include <QStringList>

namespace {

QStringList lines(const QString& text)
{
    QString t = text;
    // Pairs go first; otherwise "\r\n" would become two line ends and add an empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

} // namespace

void MeasureTabText(const QString& text, int& rows, int& columns)
{
    const QStringList all = lines(text);
    // "a\tb\nc\td\n" splits into 3 lines, the last one empty, so rows is 2.
    rows = qMax(1, int(all.size()) - 1);
    columns = int(all.front().count(u'\t')) + 1;
}

QString GetTabTextCell(const QString& text, int row, int column)
{
    const QStringList all = lines(text);
    if (row < 0 || row >= all.size() || column < 0)
        return {};
    const QStringList fields = all.at(row).split(u'\t');
    return column < fields.size() ? fields.at(column) : QString();
}
