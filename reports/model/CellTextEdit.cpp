/*
 * Edits a rich cell text by turning visible positions into raw ones with TakeVisibleText and
 * changing the raw string there. Deleting and cutting can leave codes that no longer fit the text
 * around them, so the codes are afterwards rebuilt from the parsed format state: over the whole
 * text after a deletion, only at the seam after a cut.
 */
#include "reports/model/CellTextEdit.h"

#include "foundation/util/VisibleText.h"
#include "reports/model/RichCellText.h"

#include <limits>
#include <utility>

namespace {

// Raw characters taken by the first count visible characters (count 0: the leading codes);
// found receives how many visible characters there were.
int rawPosition(const QString& text, int count, int* found = nullptr)
{
    QString copy = text;
    int n = count;
    const int raw = TakeVisibleText(copy, n);
    if (found)
        *found = n;
    return raw;
}

int visibleCount(const QString& text)
{
    int found = 0;
    rawPosition(text, std::numeric_limits<int>::max(), &found);
    return found;
}

} // namespace

void InsertTextAtCursor(QString& text, const QString& inserted, int& cursor)
{
    // At cursor 0 this lies behind the leading codes, so the inserted text takes on the format of
    // the first character.
    const int p = rawPosition(text, cursor);
    text.insert(p, inserted);
    cursor = qMax(0, cursor) + visibleCount(inserted);
}

void DeleteAtCursor(QString& text, int& cursor, int count)
{
    if (count == 0)
        return;
    const bool forwards = count > 0;
    bool deleted = false;
    for (int step = 0; step < qAbs(count); ++step) {
        // The number of the visible character to remove. With "abc" and cursor 1, forwards removes
        // character 2, the b, and the cursor stays at 1; backwards removes character 1, the a, and
        // the cursor goes to 0.
        const int k = forwards ? cursor + 1 : cursor;
        int found = 0;
        const int p = rawPosition(text, k, &found);
        // Forwards, finding no more characters than the cursor has passed means that nothing
        // follows it.
        if (found < 1 || (forwards && found <= cursor))
            break;
        text.remove(p - 1, 1);
        cursor = found - 1;
        deleted = true;
    }
    if (!deleted)
        return;
    const int visible = visibleCount(text);
    if (cursor >= visible) {
        cursor = visible;
        // With no visible character left the cut falls behind the leading codes, so an emptied
        // text keeps its format.
        text.truncate(rawPosition(text, visible));
    }
    text = NormalizeRichText(text);
}

QString NormalizeRichText(const QString& text)
{
    QoLogFont font = DefaultCellFont();
    int colour = DefaultCellColour();
    QString result;
    QString rest = text;
    for (;;) {
        const int run = rawPosition(rest, 0);
        if (run > 0) {
            QoLogFont newFont;
            int newColour = 0;
            // The run is read on top of the state reached so far and replaced by the bare
            // difference: bold on followed at once by bold off yields no code.
            ParseRichCellText(rest.left(run), 0, newFont, newColour, &font, &colour);
            const QString codes = BuildFormatCodes(font, newFont, colour, newColour);
            rest.remove(0, run);
            if (rest.isEmpty()) {
                if (result.isEmpty())
                    result = codes;
                break;
            }
            result += codes;
            font = newFont;
            colour = newColour;
        }
        const qsizetype esc = rest.indexOf(kRichEsc);
        if (esc < 0) {
            result += rest;
            break;
        }
        result += rest.left(esc);
        rest.remove(0, esc);
    }
    return result;
}

QString CutVisibleRange(QString& text, int from, int to)
{
    if (to < from)
        std::swap(from, to);
    QoLogFont afterFont;
    int afterColour = 0;
    // The state of the first character after the cut has to be read now, while the codes inside
    // the range are still there.
    ParseRichCellText(text, to + 1, afterFont, afterColour);
    const int h = from > 0 ? rawPosition(text, from) : 0;
    const int m = qMax(h, rawPosition(text, to));
    const QString cut = text.mid(h, m - h);
    QString head = text.left(h);
    QString tail = text.mid(m);
    // These codes are already contained in afterFont and afterColour; the seam codes below replace
    // them.
    tail.remove(0, rawPosition(tail, 0));
    if (!tail.isEmpty()) {
        QoLogFont headFont;
        int headColour = 0;
        ParseRichCellText(head, std::numeric_limits<int>::max(), headFont, headColour);
        head += BuildFormatCodes(headFont, afterFont, headColour, afterColour) + tail;
    }
    text = head;
    return cut;
}
