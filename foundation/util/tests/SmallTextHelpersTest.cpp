/*
 * Checks helpers for blank text, Chinese digits, string arrays, pinyin initials and conversion
 * from millimetres to pixels. Most expected values are fixed by tables or direct calls; one test
 * walks through a whole range of ideographs, and the pixel tests use an in-memory image as the
 * device.
 */
#include "foundation/util/DeviceUnits.h"
#include "foundation/util/PinyinInitials.h"
#include "foundation/util/QoStringArray.h"
#include "foundation/util/SmallTextHelpers.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(SmallTextHelpers, IsBlankText)
{
    EXPECT_TRUE(IsBlankText(""));
    EXPECT_TRUE(IsBlankText(" \t\r\n"));
    EXPECT_TRUE(IsBlankText(QStringLiteral("　"))) << "ideographic space";
    EXPECT_FALSE(IsBlankText(" a "));
    EXPECT_FALSE(IsBlankText(QStringLiteral("○")));
}

TEST(SmallTextHelpers, DigitsToChinese)
{
    struct Case {
        int n;
        const char* text;
    };
    // Digits are replaced one by one, without place words. The smallest int is included because
    // its positive value does not fit in an int; it is written as a subtraction for the same
    // reason.
    const Case cases[] = {{0, "○"}, {2023, "二○二三"}, {-5, "-五"}, {1234567890, "一二三四五六七八九○"},
                          {-2147483647 - 1, "-二一四七四八三六四八"}};
    for (const Case& c : cases)
        EXPECT_EQ(DigitsToChinese(c.n), QString::fromUtf8(c.text)) << c.n;
}

TEST(SmallTextHelpers, ClearStringArrayItemsKeepsTheSize)
{
    CQoStringArray items{"a", "", "c"};
    // Taken before the clearing, to show that emptying one array leaves its copy alone.
    const CQoStringArray copy = items;
    ClearStringArrayItems(items);
    EXPECT_EQ(items, (CQoStringArray{"", "", ""}));
    EXPECT_EQ(copy, (CQoStringArray{"a", "", "c"}));
}

TEST(PinyinInitials, ReplacesIdeographsOnly)
{
    struct Case {
        const char* text;
        const char* initials;
    };
    // Letters go by the single character: 会 gives H although the word 会计 is read kuaiji.
    const Case cases[] = {
        {"中国", "ZG"},
        {"会计科目", "HJKM"},
        {"一", "Y"},
        {"库存现金", "KCXJ"},
        {"长期投资", "CQTZ"},
        {"应付账款", "YFZK"},
        {"龥", "Y"}, // U+9FA5, the last of the range
        {"A1b-2：（）,", "A1b-2：（）,"},
        {"1001现金", "1001XJ"},
        {"㐀", "㐀"}, // outside the range
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPinyinInitials(QString::fromUtf8(c.text)), QString::fromUtf8(c.initials)) << c.text;
}

TEST(PinyinInitials, EveryIdeographGetsAnUpperCaseLetterOrStays)
{
    int withLetter = 0;
    // The range has 20902 characters. The limit below lets at most 101 of them come back
    // unchanged.
    for (char16_t u = 0x4E00; u <= 0x9FA5; ++u) {
        const QString out = GetPinyinInitials(QString(QChar(u)));
        ASSERT_EQ(out.size(), 1);
        const QChar c = out.at(0);
        if (c.unicode() == u)
            continue;
        ASSERT_TRUE(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) << int(u);
        ++withLetter;
    }
    EXPECT_GT(withLetter, 20800);
}

TEST(DeviceUnits, PixelsFromTenthsOfMillimetres)
{
    QImage image(1000, 500, QImage::Format_RGB32);
    // The two axes differ so that a function using the wrong one gives a wrong number.
    image.setDotsPerMeterX(11811); // 300 dpi
    image.setDotsPerMeterY(3937);  // 100 dpi
    // 254 tenths of a millimetre are one inch. 11811 dots per metre make 299.9994 pixels, so the
    // result must be rounded, not cut.
    EXPECT_EQ(TenthMmToPixelsX(image, 254), 300);
    EXPECT_EQ(TenthMmToPixelsY(image, 254), 100);
    EXPECT_EQ(TenthMmToPixelsX(image, 100), 118);
    EXPECT_EQ(TenthMmToPixelsY(image, 0), 0);
    // 1000 pixels over 84 mm: 2 pixels per quarter millimetre.
    EXPECT_EQ(GetDcPixelsPerQuarterMm(image), 2);

    // Now 1000 pixels cover 254 mm, or 1016 quarters. That is less than one pixel per quarter, and
    // the result is raised to 1.
    image.setDotsPerMeterX(3937);
    EXPECT_EQ(GetDcPixelsPerQuarterMm(image), 1) << "never below 1";
    EXPECT_EQ(GetDcPixelsPerQuarterMm(QImage()), 1) << "a device without a size";
}
