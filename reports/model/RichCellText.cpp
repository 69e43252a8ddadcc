/*
 * Translates between a cell text with embedded codes and a font and colour state. A code is ESC
 * and a letter; O, P and Q carry a value closed by kRichFs. ParseRichCellText turns codes into a
 * state and BuildFormatCodes turns the difference of two states back into codes; the editing
 * functions combine the two, so that text behind a changed range keeps its look. Positions count
 * visible characters and are turned into raw ones before the string is cut.
 */
#include "reports/model/RichCellText.h"

#include "foundation/util/NumberText.h"
#include "foundation/util/VisibleText.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <utility>

namespace {

constexpr int kBold = 700;
constexpr int kNormal = 400;

QString head(char16_t letter)
{
    return QString(kRichEsc) + QChar(letter);
}

bool isValueLetter(QChar c)
{
    return c == u'O' || c == u'P' || c == u'Q';
}

// Raw characters taken by the first count visible characters (count 0: the leading codes).
int rawLength(const QString& text, int count)
{
    QString copy = text;
    return TakeVisibleText(copy, count);
}

// A two-character code's effect on the state.
void applyLetter(QoLogFont& font, QChar letter)
{
    // Letters come in pairs, the first switching on and the second off. I, the gap mark of
    // MarkDistributedGaps, falls to the default and leaves the state alone.
    switch (letter.unicode()) {
    case u'A': font.italic = 1; break;
    case u'B': font.italic = 0; break;
    case u'C': font.underline = 1; break;
    case u'D': font.underline = 0; break;
    case u'E': font.strikeOut = 1; break;
    case u'F': font.strikeOut = 0; break;
    case u'G': font.weight = kBold; break;
    case u'H': font.weight = kNormal; break;
    default: break;
    }
}

} // namespace

// The state in which a text without codes is read. Codes are stored relative to it, so changing a
// value here changes the look of texts that carry no code for it.
QoLogFont DefaultCellFont()
{
    QoLogFont font;
    font.height = 14;
    font.weight = kNormal;
    font.charSet = 134;
    font.pitchAndFamily = 0x20;
    font.faceName = QStringLiteral("宋体");
    return font;
}

int DefaultCellColour()
{
    return PaletteColour(QPalette::WindowText);
}

int PaletteColour(QPalette::ColorRole role)
{
    // The application palette needs a QGuiApplication. Under a plain QCoreApplication, or with no
    // instance at all, the cast gives null and a fixed black on white palette answers.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return ColorRefOf(QGuiApplication::palette().color(role));
    return ColorRefOf(QPalette(Qt::black, Qt::white).color(role));
}

// Equal states give an empty string. Character set and pitch have no code, so a difference in them
// is not carried into the text.
QString BuildFormatCodes(const QoLogFont& oldFont, const QoLogFont& newFont, int oldColour, int newColour)
{
    QString out;
    if (oldColour != newColour)
        out += head(u'Q') + QString::number(newColour) + kRichFs;
    if (oldFont.height != newFont.height)
        out += head(u'P') + QString::number(newFont.height) + kRichFs;
    if (oldFont.faceName != newFont.faceName)
        out += head(u'O') + newFont.faceName + kRichFs;
    if (oldFont.italic != newFont.italic)
        out += head(newFont.italic ? u'A' : u'B');
    if (oldFont.underline != newFont.underline)
        out += head(newFont.underline ? u'C' : u'D');
    if (oldFont.strikeOut != newFont.strikeOut)
        out += head(newFont.strikeOut ? u'E' : u'F');
    // Weight is compared only as bold or not: 400 to 500 writes nothing, 700 to 500 writes H,
    // which reads back as 400.
    if (oldFont.weight != kBold && newFont.weight == kBold)
        out += head(u'G');
    else if (oldFont.weight == kBold && newFont.weight != kBold)
        out += head(u'H');
    return out;
}

// Expects bare heads: with height 12, ESC P ESC G becomes ESC P 12 FS ESC G. A head that already
// had its value would get a second one in front of it.
QString FillFormatCodeValues(const QoLogFont& font, int colour, const QString& codeSet)
{
    QString out = codeSet;
    const std::pair<char16_t, QString> values[] = {
        {u'O', font.faceName}, {u'P', QString::number(font.height)}, {u'Q', QString::number(colour)}};
    for (const auto& [letter, value] : values) {
        if (out.contains(head(letter)))
            out.replace(head(letter), head(letter) + value + kRichFs);
    }
    return out;
}

bool IsSameFormatCodeKind(const QString& codeHead, const QString& codeSet)
{
    if (codeHead.size() < 2)
        return false;
    // Only the first two characters count, so a complete code with its value may be passed as
    // well.
    const QString h = codeHead.left(2);
    if (codeSet.contains(h))
        return true;
    const char16_t letter = h.at(1).unicode();
    if (letter > u'N')
        return false;
    // Pairs follow the character codes: G is 71, odd, so its partner is 72, H; H is even and leads
    // back to G. Letters from O on have no partner and match only themselves.
    const char16_t partner = (letter % 2) ? letter + 1 : letter - 1;
    return codeSet.contains(QString(kRichEsc) + QChar(partner));
}

QString StripFormatCodes(const QString& text, const QString& codeSet)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype esc = text.indexOf(kRichEsc, i);
        if (esc < 0) {
            out += text.mid(i);
            break;
        }
        out += text.mid(i, esc - i);
        // A lone ESC at the end, like a value code without terminator below, is copied unchanged
        // with all that follows it.
        if (esc + 1 >= n) {
            out += text.mid(esc);
            break;
        }
        qsizetype length = 2;
        if (text.at(esc + 1) >= u'O') {
            const qsizetype fs = text.indexOf(kRichFs, esc + 2);
            if (fs < 0) {
                out += text.mid(esc);
                break;
            }
            length = fs - esc + 1;
        }
        const QString code = text.mid(esc, length);
        if (!IsSameFormatCodeKind(code, codeSet))
            out += code;
        i = esc + length;
    }
    return out;
}

// Values are dropped by jumping to the next ESC: ESC P 12 FS ESC G adds ESC P and ESC G. Only the
// exact head is checked for duplicates, so both letters of a pair can end up in the set.
void MergeFormatCodeHeads(QString& codeSet, const QString& codes)
{
    QString rest = codes;
    while (rest.startsWith(kRichEsc)) {
        const QString h = rest.left(2);
        rest.remove(0, 2);
        if (!codeSet.contains(h))
            codeSet += h;
        const qsizetype next = rest.indexOf(kRichEsc);
        if (next < 0)
            break;
        rest.remove(0, next);
    }
}

// Gives the state after count visible characters. It stops directly behind the last of them, so
// codes that follow are not applied; callers that want the state of the next character therefore
// ask for one more. With count 0 just the leading codes are read.
void ParseRichCellText(const QString& text, int count, QoLogFont& font, int& colour, const QoLogFont* baseFont,
                       const int* baseColour)
{
    font = baseFont ? *baseFont : DefaultCellFont();
    colour = baseColour ? *baseColour : DefaultCellColour();
    const qsizetype n = text.size();
    qsizetype i = 0;
    int taken = 0;
    while (i < n) {
        if (text.at(i) == kRichEsc) {
            if (i + 1 >= n)
                break;
            const QChar letter = text.at(i + 1);
            if (letter <= u'I') {
                applyLetter(font, letter);
                i += 2;
            } else if (isValueLetter(letter)) {
                const qsizetype fs = text.indexOf(kRichFs, i + 2);
                // Without a terminator only the ESC is skipped, and the letter behind it counts as
                // visible text.
                if (fs < 0) {
                    ++i;
                    continue;
                }
                // An empty value is skipped and the state keeps what it had.
                if (fs > i + 2) {
                    const QString value = text.mid(i + 2, fs - i - 2);
                    if (letter == u'O')
                        font.faceName = value.left(kQoMaxFaceLength);
                    else if (letter == u'P')
                        font.height = StrToInt(value);
                    else
                        colour = StrToInt(value);
                }
                i = fs + 1;
            } else {
                // As TakeVisibleText reads it: the ESC alone is the code.
                ++i;
            }
            continue;
        }
        if (count <= 0)
            break;
        qsizetype runEnd = text.indexOf(kRichEsc, i);
        if (runEnd < 0)
            runEnd = n;
        const int take = int(std::min<qsizetype>(runEnd - i, count - taken));
        taken += take;
        i += take;
        if (taken >= count)
            break;
    }
}

// Puts the new codes in front of the range, removes codes of the same kinds inside it and restores
// the old format behind it. Making characters 2 and 3 of a plain "abcd" bold (start 1, end 3)
// gives a, ESC G, bc, ESC H, d.
QString ApplyRichFormat(const QString& text, int start, int end, const QoLogFont& font, int colour,
                        const QString& codeSet)
{
    if (start > end)
        std::swap(start, end);
    QoLogFont afterFont;
    int afterColour = 0;
    // Read from the untouched text: the format that the first character behind the range must
    // still have afterwards.
    ParseRichCellText(text, end + 1, afterFont, afterColour);
    const QString insertion = FillFormatCodeValues(font, colour, codeSet);

    // From the very start the raw range begins at 0, so that leading codes of the same kinds are
    // stripped as well.
    const int h = start > 0 ? rawLength(text, start) : 0;
    const int m = rawLength(text, end);
    const int k = rawLength(text.mid(m), 0);
    // A code of the same kind left in here would override the inserted one from that point on.
    const QString middle = StripFormatCodes(text.mid(h, m - h), codeSet);
    const QString rest = text.mid(m + k);

    QString out = text.left(h) + insertion + middle;
    if (!rest.isEmpty()) {
        QoLogFont endFont;
        int endColour = 0;
        // So far out holds just the characters up to end; asking for one more makes the parser
        // read codes trailing the last of them too.
        ParseRichCellText(out, end + 1, endFont, endColour);
        out += BuildFormatCodes(endFont, afterFont, endColour, afterColour) + rest;
    }
    // Only the leading codes that differ from the default state stay.
    QoLogFont leadFont;
    int leadColour = 0;
    ParseRichCellText(out, 0, leadFont, leadColour);
    const int lead = rawLength(out, 0);
    return BuildFormatCodes(DefaultCellFont(), leadFont, DefaultCellColour(), leadColour) + out.mid(lead);
}

void CollectVaryingFormatCodes(const QString& text, int start, int end, const QoLogFont& baseFont, int baseColour,
                               QString& codeSet)
{
    const int lo = std::min(start, end);
    const int hi = std::max(start, end);
    QoLogFont font;
    int colour = 0;
    ParseRichCellText(text, lo + 1, font, colour);
    // The heads recorded are those that lead back to the base: a bold character against a normal
    // base adds H. IsSameFormatCodeKind accepts either letter of the pair, so readers need not
    // care which one is there.
    MergeFormatCodeHeads(codeSet, BuildFormatCodes(font, baseFont, colour, baseColour));

    // The first character is already compared, so the walk starts behind it. For an empty
    // selection from lies beyond to, and the range is empty.
    const int from = rawLength(text, lo + 1);
    const int to = rawLength(text, hi);
    QString range = to > from ? text.mid(from, to - from) : QString();
    for (qsizetype esc = range.indexOf(kRichEsc); esc >= 0; esc = range.indexOf(kRichEsc)) {
        range.remove(0, esc);
        // Each run is read on top of the base, not of the run before it, so only codes that set
        // something other than the base are reported.
        ParseRichCellText(range, 0, font, colour, &baseFont, &baseColour);
        MergeFormatCodeHeads(codeSet, BuildFormatCodes(font, baseFont, colour, baseColour));
        const int run = rawLength(range, 0);
        // A run that takes nothing would leave the text as it is and the loop without end.
        if (run <= 0)
            break;
        range.remove(0, run);
    }
}

int MarkDistributedGaps(QString& text)
{
    const QString mark = head(u'I');
    QString out;
    // Starting as marked keeps a gap from being put in front of the first character.
    bool justMarked = true;
    int gaps = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        const bool last = i == n - 1;
        if (c == kRichEsc) {
            // A lone ESC at the end is dropped, and an unterminated value code below ends the
            // output there.
            if (last)
                break;
            qsizetype length = 2;
            if (isValueLetter(text.at(i + 1))) {
                const qsizetype fs = text.indexOf(kRichFs, i + 2);
                if (fs < 0)
                    break;
                length = fs - i + 1;
            } else if (text.at(i + 1) > u'I') {
                length = 1;
            }
            out += text.mid(i, length);
            i += length;
            continue;
        }
        // Spaces are replaced, not kept: several in a row make one gap, and those at either end
        // make none.
        if (c == u' ') {
            if (!justMarked && !last) {
                out += mark;
                ++gaps;
                justMarked = true;
            }
        } else if (c.unicode() > 0x7F) {
            if (!justMarked) {
                out += mark;
                ++gaps;
            }
            out += c;
            if (!last) {
                out += mark;
                ++gaps;
                justMarked = true;
            }
        } else {
            out += c;
            justMarked = false;
        }
        ++i;
    }
    text = out;
    return gaps;
}
