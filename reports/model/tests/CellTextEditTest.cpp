/*
 * Tests the functions that edit one rich text, a string in which format codes stand between the
 * visible characters. Cursors and ranges count visible characters only, while the string handed in
 * is changed in place, so the checks compare the whole string with its codes as well as the
 * cursor. Deleting and cutting also drop codes that no longer matter, by the same rules the
 * normalisation test shows on its own.
 */
#include "reports/model/CellTextEdit.h"
#include "reports/model/RichCellText.h"

#include <gtest/gtest.h>

namespace {

QString esc(char letter)
{
    return QString(kRichEsc) + QChar::fromLatin1(letter);
}

// The colour code of pure red.
QString red()
{
    // The number is written in decimal and needs the closing kRichFs, or digits following in the
    // text could be taken as part of it.
    return esc('Q') + QString::number(0x0000FF) + kRichFs;
}

// A negative count deletes before the cursor, a positive one after it. The cursor is a number of
// visible characters.
struct DeleteCase {
    const char* why;
    QString text;
    int cursor;
    int count;
    QString expected;
    int expectedCursor;
};

} // namespace

TEST(CellTextEditTest, DeletionCountsVisibleCharactersAndKeepsTheFormat)
{
    const QString bold = esc('G');
    // In the last case the cursor stands after "c", which is deleted and leaves position 2. The
    // second bold code repeats the first and goes too.
    const DeleteCase cases[] = {
        {"backspace at the start changes nothing", "abc", 0, -1, "abc", 0},
        {"delete at the end changes nothing", "ab" + bold + "c", 3, 1, "ab" + bold + "c", 3},
        {"backspace takes the character before the cursor", "abc", 2, -1, "ac", 1},
        {"delete takes the character after it", "abc", 1, 1, "ac", 1},
        {"the only character after a bold code: the code stays for the next one", bold + "a", 1, -1, bold, 0},
        {"the last character after a code: the code goes with it", "ab" + bold + "c", 3, -1, "ab", 2},
        {"codes between characters are skipped, not counted", "a" + bold + "bc", 1, 1, "a" + bold + "c", 1},
        {"several characters backwards stop at the start", "abc", 2, -5, "c", 0},
        {"a redundant code left behind is dropped", bold + "a" + bold + "bc", 3, -1, bold + "ab", 2},
    };
    for (const DeleteCase& c : cases) {
        QString text = c.text;
        int cursor = c.cursor;
        DeleteAtCursor(text, cursor, c.count);
        EXPECT_EQ(text, c.expected) << c.why;
        EXPECT_EQ(cursor, c.expectedCursor) << c.why;
    }
}

TEST(CellTextEditTest, InsertionAdvancesByVisibleCharactersOnly)
{
    const QString bold = esc('G');
    QString text = "ab" + bold + "cd";
    // Position 3 is after "c", since the bold code does not count. Two inserted characters move
    // the cursor to 5.
    int cursor = 3;
    InsertTextAtCursor(text, QStringLiteral("12"), cursor);
    EXPECT_EQ(text, "ab" + bold + "c12d");
    EXPECT_EQ(cursor, 5);

    // Codes of the inserted text come along but do not move the cursor.
    cursor = 0;
    InsertTextAtCursor(text, esc('A') + "x" + esc('B'), cursor);
    // Only "x" is visible, so the cursor moves by one.
    EXPECT_EQ(cursor, 1);
    EXPECT_TRUE(text.startsWith(esc('A') + "x" + esc('B')));
}

TEST(CellTextEditTest, NormalisationKeepsTheLookWithTheFewestCodes)
{
    const QString bold = esc('G'), plain = esc('H');
    const struct {
        const char* why;
        QString text;
        QString expected;
    } cases[] = {
        {"plain text stays", "abc", "abc"},
        {"a code repeating the state goes", bold + "a" + bold + "b", bold + "ab"},
        {"codes that cancel go", "a" + bold + plain + "b", "ab"},
        {"codes after the last character go", "ab" + bold, "ab"},
        {"a text of codes keeps them, minimised", bold + plain + bold, bold},
        {"a code back to the default stays when needed", bold + "a" + plain + "b", bold + "a" + plain + "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeRichText(c.text), c.expected) << c.why;
}

TEST(CellTextEditTest, CuttingARangeKeepsTheFormatOfTheRest)
{
    // "ab" plain, "cdef" red: cutting characters 2 to 4 ("cd") leaves "ab" and a red "ef".
    QString text = "ab" + red() + "cdef";
    // The ends are given in reverse order and mean the same range. The cut piece gets its own red
    // code, and the rest keeps one for "ef".
    const QString cut = CutVisibleRange(text, 4, 2);
    EXPECT_EQ(cut, red() + "cd");
    EXPECT_EQ(text, "ab" + red() + "ef");

    QoLogFont font;
    int colour = 0;
    ParseRichCellText(text, 3, font, colour);
    EXPECT_EQ(colour, 0x0000FF);

    // A cut to the end leaves no trailing codes.
    QString whole = "ab" + red() + "cd";
    EXPECT_EQ(CutVisibleRange(whole, 1, 4), "b" + red() + "cd");
    EXPECT_EQ(whole, "a");
}
