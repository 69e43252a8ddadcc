#include "foundation/util/CharClass.h"
#include "foundation/util/CharWidth.h"
#include "foundation/util/FormatNow.h"
#include "foundation/util/LooseCompare.h"
#include "foundation/util/ReplaceTrim.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct LooseCase {
    const char16_t* a;
    const char16_t* b;
    int expected;
};

// Code tables refuse a new name when it is loosely equal to an existing one, so both a missed
// equality (a duplicate slips in) and a false one (a real name is refused) are faults.
const LooseCase kLooseCases[] = {
    {u"应付帐款，明细", u"应付账款明细", 0},      // full-width comma and 帐/账
    {u"其它收入", u"其他收入", 0},                // 它/他
    {u"溢价收入", u"益价收入", 0},                // 溢/益
    {u"ＡＢＣ存款", u"abc存款", 0},               // full-width letters and case
    {u"现金　存款", u"现金 存款", 0},             // ideographic space and blank
    {u" 现金\t存款\r\n", u"现金存款", 0},        // white space anywhere
    {u"材料--费用", u"材料费用", 0},              // two punctuation marks in a row
    {u"“专项”资金。", u"专项资金", 0},            // Chinese quotation marks and full stop
    {u"1.5", u"15", -1},                          // a number keeps its point
    {u"-1", u"1", -1},                            // and its sign
    {u"abc", u"ABD", -1},
    {u"应收账款", u"应付账款", 1},                // 收 U+6536 sorts after 付 U+4ED8
    {u"管理费用", u"管理费", 1},
};

} // namespace

TEST(LooseCompare, NamesOfOneAccountCompareEqual)
{
    for (const LooseCase& c : kLooseCases) {
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        EXPECT_EQ(CompareTextLoose(a, b), c.expected) << a.toStdString() << " / " << b.toStdString();
        EXPECT_EQ(CompareTextLoose(b, a), -c.expected) << b.toStdString() << " / " << a.toStdString();
    }
}

TEST(CharClass, MaskReportsEveryClassFound)
{
    const struct {
        const char16_t* text;
        int mask;
    } cases[] = {
        {u"", 0},
        {u"0123", QoCharDigit},
        {u"aB", QoCharLetter | QoCharUpper | QoCharLower},
        {u"a-", QoCharLetter | QoCharLower | QoCharOther},
        // The character after a Chinese one is read: the digit is found.
        {u"中1", QoCharWide | QoCharDigit},
        {u"N2014", QoCharLetter | QoCharUpper | QoCharDigit},
        // A character outside the basic plane is one character, not two.
        {u"\U0001F600x", QoCharWide | QoCharLetter | QoCharLower},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCharClassMask(QString::fromUtf16(c.text)), c.mask) << QString::fromUtf16(c.text).toStdString();
}

TEST(CharClass, ByteWidthAndSimpleTests)
{
    EXPECT_EQ(GetTextByteWidth(u"中文a"_s), 5);
    EXPECT_EQ(GetTextByteWidth(QString()), 0);
    EXPECT_TRUE(IsAllDigits(QString()));
    EXPECT_FALSE(IsAllDigits(u"12３"_s));
    EXPECT_TRUE(IsAllLetters(u"abXY"_s));
    EXPECT_FALSE(IsAllLetters(u"ab c"_s));

    for (const char16_t c : {u',', u'.', u'~', u'“', u'、', u'。', u'〝', u'！', u'，', u'？', u'･'})
        EXPECT_TRUE(IsPunctuationChar(QChar(c))) << int(c);
    for (const char16_t c : {u'a', u'0', u' ', u'\t', u'中', u'《', u'（', char16_t(127)})
        EXPECT_FALSE(IsPunctuationChar(QChar(c))) << int(c);
}

TEST(CharWidth, HalfAndFullWidthRoundTrip)
{
    EXPECT_EQ(ToHalfWidth(u"ＡＢ　１，中"_s), u"AB 1,中"_s);
    EXPECT_EQ(ToFullWidth(u"a b"_s), u"ａ　ｂ"_s);

    QString printable;
    for (char16_t c = 32; c < 127; ++c)
        printable += QChar(c);
    EXPECT_EQ(ToHalfWidth(ToFullWidth(printable)), printable);
}

TEST(CharWidth, LineEndsAndTabsStayAsTheyAre)
{
    // Control characters have no full-width form; shifting them would corrupt the text.
    EXPECT_EQ(ToFullWidth(u"a\r\n\tb"_s), u"ａ\r\n\tｂ"_s);
}

TEST(CharWidth, OnlyTheGivenCharactersBecomeFullWidth)
{
    EXPECT_EQ(ToFullWidthChars(u"单位/2024:a*b"_s, u"/\\:?*\"<>|"_s), u"单位／2024：a＊b"_s);
}

TEST(ReplaceTrim, EditsKeepWhatTheyShould)
{
    EXPECT_EQ(TrimChars(u"  现金 存款 \r\n\t"_s, kQoWhiteSpace), u"现金 存款"_s);
    EXPECT_EQ(TrimChars(u" \t "_s, kQoWhiteSpace), QString());
    EXPECT_EQ(RemoveChars(u"1,234,567.8"_s, u","_s), u"1234567.8"_s);
    EXPECT_EQ(ReplaceText(u"aXbxX"_s, u"X"_s, u"--"_s), u"a--bx--"_s);
    EXPECT_EQ(ReplaceText(u"abc"_s, QString(), u"-"_s), u"abc"_s);
}

TEST(FormatNow, FormatsTheLocalClockWithCCodes)
{
    const QString stamp = FormatNow(u"%Y%m%d%H%M%S"_s);
    EXPECT_EQ(stamp.size(), 14);
    EXPECT_TRUE(IsAllDigits(stamp));
    const QString chinese = FormatNow(u"%Y年%m月"_s);
    ASSERT_EQ(chinese.size(), 8);
    EXPECT_EQ(chinese.at(4), QChar(u'年'));
    EXPECT_EQ(chinese.at(7), QChar(u'月'));
    EXPECT_EQ(FormatNow(QString()), QString());
}
