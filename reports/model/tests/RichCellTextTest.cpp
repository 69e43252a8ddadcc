/*
 * Checks the format codes kept inside a cell's text: an escape character and a letter, with a
 * value and an end character after the letters P, Q and O. BuildFormatCodes and
 * FillFormatCodeValues write codes, ParseRichCellText reads the font and colour in force at a
 * position, and ApplyRichFormat rewrites a range. Positions count visible characters and skip the
 * codes. The helpers E and V build the expected texts.
 */
#include "reports/model/RichCellText.h"

#include <gtest/gtest.h>

namespace {

QString E(char letter)
{
    return QString(kRichEsc) + QChar::fromLatin1(letter);
}

QString V(char letter, const QString& value)
{
    return E(letter) + value + kRichFs;
}

// The font carries no colour; tests that want red pass kRed beside it.
QoLogFont boldRedFace()
{
    QoLogFont f = DefaultCellFont();
    f.weight = 700;
    f.height = 20;
    f.faceName = QStringLiteral("黑体");
    return f;
}

// Red sits in the low byte, so the colour code spells it "255".
const int kRed = 0x0000FF;

} // namespace

TEST(RichCellTextTest, DefaultState)
{
    const QoLogFont f = DefaultCellFont();
    EXPECT_EQ(f.height, 14);
    EXPECT_EQ(f.weight, 400);
    EXPECT_EQ(f.charSet, 134);
    EXPECT_EQ(f.pitchAndFamily, 0x20);
    EXPECT_EQ(f.faceName, "宋体");
    // The test runs on a core application, which has the light palette's black text.
    EXPECT_EQ(DefaultCellColour(), 0x000000);
}

TEST(RichCellTextTest, BuildFormatCodes)
{
    const QoLogFont d = DefaultCellFont();
    const int c = DefaultCellColour();
    EXPECT_EQ(BuildFormatCodes(d, d, c, c), "");
    EXPECT_EQ(BuildFormatCodes(d, boldRedFace(), c, kRed), V('Q', "255") + V('P', "20") + V('O', "黑体") + E('G'));
    QoLogFont w600 = d, w700 = d;
    w600.weight = 600;
    w700.weight = 700;
    // Weight 600 does not count as bold: going from 400 gives no code, while going from 700 gives
    // H, which turns bold off.
    EXPECT_EQ(BuildFormatCodes(d, w600, c, c), "");
    EXPECT_EQ(BuildFormatCodes(w700, w600, c, c), E('H'));
    QoLogFont styled = d;
    styled.italic = styled.underline = styled.strikeOut = 1;
    EXPECT_EQ(BuildFormatCodes(d, styled, c, c), E('A') + E('C') + E('E'));
    EXPECT_EQ(BuildFormatCodes(styled, d, c, c), E('B') + E('D') + E('F'));
}

TEST(RichCellTextTest, CodeSets)
{
    QoLogFont f = DefaultCellFont();
    f.height = -12;
    // Only value codes are filled in from the font and colour; on/off codes such as G pass through
    // unchanged.
    EXPECT_EQ(FillFormatCodeValues(f, 5, E('P') + E('G') + E('A')), V('P', "-12") + E('G') + E('A'));
    EXPECT_EQ(FillFormatCodeValues(f, 5, E('Q') + E('O')), V('Q', "5") + V('O', "宋体"));

    struct Case {
        char head;
        QString set;
        bool found;
    };
    // The on and off letters of one property are the same kind, so H is found in a set holding G.
    const Case cases[] = {
        {'H', E('G'), true}, {'B', E('A'), true}, {'G', E('G'), true},
        {'P', E('O'), false}, {'C', E('A') + E('G'), false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(IsSameFormatCodeKind(E(k.head), k.set), k.found) << k.head;
    EXPECT_FALSE(IsSameFormatCodeKind(QString(kRichEsc), E('G')));

    QString set = E('G');
    MergeFormatCodeHeads(set, V('Q', "255") + E('G') + V('P', "20") + E('A'));
    // G is already there and is not added twice; new codes join in their order of appearance,
    // without their values.
    EXPECT_EQ(set, E('G') + E('Q') + E('P') + E('A'));

    const QString text = "a" + E('G') + "b" + V('Q', "255") + "c" + E('H') + E('A') + "d";
    // H also removes G, being the same kind. A value code such as Q goes together with its value
    // and end character.
    EXPECT_EQ(StripFormatCodes(text, E('H')), "ab" + V('Q', "255") + "c" + E('A') + "d");
    EXPECT_EQ(StripFormatCodes(text, E('Q')), "a" + E('G') + "bc" + E('H') + E('A') + "d");
    // A value code without its end stops the walk; the rest stays as it is.
    EXPECT_EQ(StripFormatCodes("a" + E('Q') + "12" + E('G'), E('G')), "a" + E('Q') + "12" + E('G'));
}

TEST(RichCellTextTest, ParseRichCellText)
{
    QoLogFont f;
    int c = 0;
    ParseRichCellText(E('G') + "ab", 0, f, c);
    EXPECT_EQ(f.weight, 700);
    // A code after the last visible character is not applied to it.
    ParseRichCellText("ab" + E('A'), 2, f, c);
    EXPECT_EQ(f.italic, 0);
    // Position 2 stops right after "b", before the code; position 3 lies past the text and takes
    // the code in.
    ParseRichCellText("ab" + E('A'), 3, f, c);
    EXPECT_EQ(f.italic, 1);
    // An empty value changes nothing.
    ParseRichCellText(E('P') + QString(kRichFs) + "a", 1, f, c);
    EXPECT_EQ(f.height, 14);
    ParseRichCellText(V('P', "-9") + V('Q', "255") + V('O', "黑体") + "a" + E('C') + "b", 2, f, c);
    EXPECT_EQ(f.height, -9);
    EXPECT_EQ(c, 255);
    EXPECT_EQ(f.faceName, "黑体");
    EXPECT_EQ(f.underline, 1);
    // From a base state.
    const QoLogFont base = boldRedFace();
    const int baseColour = 7;
    ParseRichCellText(E('H'), 0, f, c, &base, &baseColour);
    EXPECT_EQ(f.weight, 400);
    EXPECT_EQ(f.faceName, "黑体");
    EXPECT_EQ(c, 7);
}

TEST(RichCellTextTest, ApplyRichFormat)
{
    const QoLogFont d = DefaultCellFont();
    QoLogFont bold = d;
    bold.weight = 700;
    const int c = DefaultCellColour();
    struct Case {
        const char* what;
        QString text;
        int start, end;
        QoLogFont font;
        int colour;
        QString set;
        QString expected;
    };
    // Codes that change nothing are left out of the result. With "abc" made bold over an inner G,
    // one G moves to the front and the existing H still ends it; before a tail that is already
    // bold, no H is written. An empty range at the end gets its code with no text behind it.
    const Case cases[] = {
        {"bold in the middle", "abcdef", 2, 4, bold, c, E('G'), "ab" + E('G') + "cd" + E('H') + "ef"},
        {"range given backwards", "abcdef", 4, 2, bold, c, E('G'), "ab" + E('G') + "cd" + E('H') + "ef"},
        {"bold over bold codes", "a" + E('G') + "bc" + E('H') + "de", 0, 3, bold, c, E('G'), E('G') + "abc" + E('H') + "de"},
        {"colour of the whole text", E('H') + E('B') + "abc", 0, 3, d, kRed, E('Q'), V('Q', "255") + "abc"},
        {"empty range at the end", "abc", 3, 3, bold, c, E('G'), "abc" + E('G')},
        {"bold up to a bold tail", "ab" + E('G') + "cd", 0, 2, bold, c, E('G'), E('G') + "abcd"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ApplyRichFormat(k.text, k.start, k.end, k.font, k.colour, k.set), k.expected) << k.what;
}

TEST(RichCellTextTest, CollectVaryingFormatCodes)
{
    const QoLogFont d = DefaultCellFont();
    const int c = DefaultCellColour();
    QString set;
    CollectVaryingFormatCodes("abcdef", 1, 4, d, c, set);
    EXPECT_EQ(set, "");
    CollectVaryingFormatCodes("a" + E('A') + "b" + E('B') + "c", 0, 3, d, c, set);
    // The set names the code leading back to the given font: only "b" is italic, so B is reported
    // and not A.
    EXPECT_EQ(set, E('B'));
    set.clear();
    CollectVaryingFormatCodes(V('Q', "255") + E('G') + "ab", 0, 2, d, c, set);
    EXPECT_EQ(set, E('Q') + E('H'));
}

TEST(RichCellTextTest, MarkDistributedGaps)
{
    struct Case {
        QString text;
        QString expected;
        int gaps;
    };
    const Case cases[] = {
        {"a b", "a" + E('I') + "b", 1},
        {"合计", "合" + E('I') + "计", 1},
        {"ab  cd", "ab" + E('I') + "cd", 1},
        {" a ", "a", 0},
        {"a合b", "a" + E('I') + "合" + E('I') + "b", 2},
        {E('G') + "ab c", E('G') + "ab" + E('I') + "c", 1},
        {"ab" + E('Q') + "12", "ab", 0},
    };
    for (const Case& k : cases) {
        QString text = k.text;
        EXPECT_EQ(MarkDistributedGaps(text), k.gaps) << k.text.toStdString();
        EXPECT_EQ(text, k.expected) << k.text.toStdString();
    }
}
