/*
 * Turns the difference between two report tables into a text block and applies such a block to a
 * table. The block made against another table, applied at the top-left cell of its rect, gives
 * this table the other's texts in the area both share. Applying returns the inverse block, which
 * restores the old texts when applied at the same place. Both directions rely on the escaping
 * helpers, so field ends, row ends and the unchanged mark stay unambiguous.
 */
#include "reports/model/CQobb.h"

#include <QStringList>

namespace {

// Marks a cell that takes no part in a change.
constexpr QChar kUnchanged(0x0003);
// Starts an escaped character inside a cell of a difference text.
constexpr QChar kDiffEscape(0x0010);

// A cell text as one field of a difference text: nothing in it may read as a field or line
// end, nor as the unchanged mark.
QString escapeCell(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // The escape character needs escaping too; otherwise a stored U+0010 followed by "t" would
        // come back as a TAB.
        case 0x0010: out += kDiffEscape; out += u'e'; break;
        case u'\t': out += kDiffEscape; out += u't'; break;
        case u'\n': out += kDiffEscape; out += u'n'; break;
        case u'\r': out += kDiffEscape; out += u'r'; break;
        case 0x0003: out += kDiffEscape; out += u'c'; break;
        default: out += c; break;
        }
    }
    return out;
}

QString unescapeCell(const QString& field)
{
    if (!field.contains(kDiffEscape))
        return field;
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != kDiffEscape || i + 1 >= field.size()) {
            out += c;
            continue;
        }
        switch (field.at(++i).unicode()) {
        case u'e': out += kDiffEscape; break;
        case u't': out += u'\t'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u'c': out += kUnchanged; break;
        // An unknown letter after the escape is kept together with it.
        default: out += c; out += field.at(i); break;
        }
    }
    return out;
}

} // namespace

QString CQobb::MakeTextBlockDiff(const CQobb& other, QoBbRect& rect) const
{
    const int rows = qMin(nRowNum, other.nRowNum);
    const int cols = qMin(nColNum, other.nColNum);
    if (rows <= 0 || cols <= 0)
        return QString();
    // Starts inside out, so the first differing cell sets all four sides. Differences at (1, 2)
    // and (3, 0) give columns 1 to 3 and rows 0 to 2: nine fields, seven of them unchanged marks.
    QoBbRect r{cols - 1, rows - 1, 0, 0};
    bool any = false;
    const auto differs = [&](int c, int row) {
        return cellTexts.value(row * nColNum + c) != other.cellTexts.value(row * other.nColNum + c);
    };
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < cols; ++c) {
            if (!differs(c, row))
                continue;
            any = true;
            r.left = qMin(r.left, c);
            r.top = qMin(r.top, row);
            r.right = qMax(r.right, c);
            r.bottom = qMax(r.bottom, row);
        }
    }
    if (!any)
        return QString();
    rect = r;
    QString out;
    for (int row = r.top; row <= r.bottom; ++row) {
        for (int c = r.left; c <= r.right; ++c) {
            out += differs(c, row) ? escapeCell(other.cellTexts.value(row * other.nColNum + c)) : QString(kUnchanged);
            out += c == r.right ? u'\n' : u'\t';
        }
    }
    return out;
}

QString CQobb::ApplyTextBlock(const QString& text, int col, int row)
{
    if (text.isEmpty())
        return QString();
    // Split once: a block as wide as the table would otherwise be read again for every cell.
    QStringList lines = text.split(u'\n');
    // The closing line feed leaves an empty last piece that is no row. A block of just one line
    // feed still keeps one row, whose single empty field clears a cell.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    const int n = int(lines.size());
    const int m = int(lines.first().count(u'\t')) + 1;
    QString inverse;
    for (int r = qMax(0, row); r < row + n && r < nRowNum; ++r) {
        const QStringList fields = lines.at(r - row).split(u'\t');
        const int lastCol = qMin(col + m - 1, nColNum - 1);
        for (int c = qMax(0, col); c <= lastCol; ++c) {
            const int index = CellIndex(c, r);
            if (index >= cellTexts.size())
                cellTexts.resize(CellCount());
            QString old = cellTexts.at(index);
            const QString piece = fields.value(c - col);
            // Compared before unescaping, so a cell text that is itself U+0003, which arrives
            // escaped, is still written.
            if (piece != QString(kUnchanged))
                cellTexts[index] = unescapeCell(piece);
            // From here old holds the inverse field; a cell that ends with the text it had is
            // marked unchanged.
            old = cellTexts.at(index) == old ? QString(kUnchanged) : escapeCell(old);
            inverse += old + (c == lastCol ? u'\n' : u'\t');
        }
    }
    return inverse;
}
