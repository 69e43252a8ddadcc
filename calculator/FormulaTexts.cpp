/*
 * Takes apart and rebuilds the small notations used inside formulas: account codes with lettered
 * auxiliary groups, cell names and ranges, and the function name around a cursor. Splitting an
 * account text runs in two stages: the first cuts it into tagged pieces, the second sorts these
 * into plain codes and fifteen groups. Nothing here keeps state between calls.
 */
#include "calculator/FormulaTexts.h"

#include "foundation/util/CellNames.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/ReplaceTrim.h"

namespace {

bool isUpperAscii(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isLetterAscii(QChar c)
{
    return isUpperAscii(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isDigitAscii(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isWordEnd(QChar c)
{
    return QStringLiteral("+-*/()").contains(c);
}

void appendCodes(QString& list, const QString& codes)
{
    if (!list.isEmpty())
        list += QLatin1Char(';');
    list += codes;
}

} // namespace

QString JoinTaggedText(const QString& base, const QStringList& parts, int count)
{
    QString text = base;
    // Part i gets the letter A + i, so parts[4] = 201 adds \E201; skipping an empty part does not
    // shift later letters.
    for (int i = 0; i < count && i < parts.size(); ++i)
        if (!parts[i].isEmpty())
            text += QLatin1Char('\\') + QChar(u'A' + i) + parts[i];
    return text;
}

int SplitTaggedPieces(const QString& text, QStringList& pieces, QList<QChar>& tags)
{
    pieces.clear();
    tags.clear();
    QString rest = RemoveChars(text, kQoWhiteSpace).toUpper();
    while (!rest.isEmpty()) {
        qsizetype cut = 1;
        // A piece ends before an upper-case letter or just after a backslash, so the backslash is
        // optional: 504E201 and 504\E201 both give 504 and then tag E with 201. Starting at 1
        // makes each pass consume at least one character.
        while (cut < rest.size() && !isUpperAscii(rest[cut]) && rest[cut - 1] != QLatin1Char('\\'))
            ++cut;
        QString piece = rest.left(cut);
        rest.remove(0, cut);
        if (piece.endsWith(QLatin1Char('\\')))
            piece.chop(1);
        if (!piece.isEmpty() && isUpperAscii(piece[0])) {
            tags << piece[0];
            pieces << piece.mid(1);
        } else {
            tags << QChar();
            pieces << piece;
        }
    }
    return int(pieces.size());
}

bool SplitTaggedText(QString& text, QStringList& parts)
{
    QStringList pieces;
    QList<QChar> tags;
    SplitTaggedPieces(text, pieces, tags);
    // Cleared only after the split, because text is both the input and the output for the plain
    // codes.
    text.clear();
    parts = QStringList(kQoTaggedGroups);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces[i].isEmpty())
            continue;
        if (tags[i].isNull()) {
            appendCodes(text, pieces[i]);
            continue;
        }
        const int group = tags[i].unicode() - u'A';
        // Tags are A to Z, so group is never negative; P gives 15 and is refused before it can
        // index parts.
        if (group >= kQoTaggedGroups)
            return false;
        appendCodes(parts[group], pieces[i]);
    }
    return true;
}

bool ParseCellRef(const QString& text, QoCellRef& cell)
{
    qsizetype letters = 0;
    while (letters < text.size() && !isDigitAscii(text[letters])) {
        if (!isUpperAscii(text[letters]))
            return false;
        ++letters;
    }
    const qsizetype digits = text.size() - letters;
    if (letters == 0 || letters > 2 || digits == 0 || digits > 3)
        return false;
    // Names count rows from 1, so B12 gives row 11 and A0 is refused.
    const int row = StrToInt(text.mid(letters)) - 1;
    if (row < 0)
        return false;
    cell.column = ColumnIndexFromLetters(text.left(letters));
    cell.row = row;
    return true;
}

bool ParseCellRange(const QString& text, QoCellRef& first, QoCellRef& last)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        const bool ok = ParseCellRef(text, first);
        last = first;
        return ok;
    }
    return ParseCellRef(text.left(colon), first) && ParseCellRef(text.mid(colon + 1), last);
}

QString FormulaWordAt(const QString& text, int position)
{
    if (text.isEmpty())
        return QString();
    // Past the end is the caller's mistake; read from the last character rather than outside.
    position = qBound(0, position, int(text.size()) - 1);

    qsizetype start = -1;
    for (qsizetype i = position; i >= 0 && start < 0; --i) {
        if (text[i] == QLatin1Char('#'))
            return QStringLiteral("#");
        // The opening parenthesis is not in this set, so a cursor inside the arguments walks back
        // to the name: in 1+abs(5), position 6 goes left as far as the plus and finds abs.
        if (QStringLiteral("+-*/)").contains(text[i]) && i + 1 < text.size() && isLetterAscii(text[i + 1]))
            start = i + 1;
    }
    if (start < 0) {
        // Nothing was found to the left, so the first word of the text is tried: abs(5) gives abs,
        // while 5+3 stops at the plus and gives an empty name.
        for (qsizetype i = 0; i < text.size() && start < 0; ++i) {
            if (text[i] == QLatin1Char('#'))
                return QStringLiteral("#");
            if (isLetterAscii(text[i]))
                start = i;
            else if (isWordEnd(text[i]))
                return QString();
        }
        if (start < 0)
            return QString();
    }
    qsizetype end = start;
    while (end < text.size() && !isWordEnd(text[end])) {
        if (text[end] == QLatin1Char('#'))
            return QStringLiteral("#");
        ++end;
    }
    return text.mid(start, end - start);
}
