/*
 * Pins the byte format of a backup archive by writing values into memory, then comparing the bytes
 * or reading them back. written() runs a callback on a writer and returns what it produced;
 * Reading puts a reader over such bytes, or over damaged ones made by hand. Integers, reals and
 * byte streams carry no type mark, so a test has to read values in the order they were written.
 * Failures show in Ok() or in the result of the digest and head checks.
 */
#include "sysadmin/BakArchive.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

QByteArray written(const std::function<void(CQoBakWriter&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CQoBakWriter out(&buffer);
    write(out);
    // Does not stop the test, so the bytes still come back for the caller's comparison after a
    // failed write.
    EXPECT_TRUE(out.Ok());
    return bytes;
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The order of the members matters: buffer points at bytes and in at buffer, so each is
// constructed after what it uses. bytes holds its own QByteArray because callers pass temporaries.
// The reader is constructed on a closed buffer, which the constructor's body then opens.
struct Reading {
    explicit Reading(const QByteArray& data) : bytes(data), buffer(&bytes)
    {
        buffer.open(QIODevice::ReadOnly);
    }
    QByteArray bytes;
    QBuffer buffer;
    CQoBakReader in{&buffer};
};

} // namespace

// An empty table with the integer fields A, B and the text field C: its text and five counts.
TEST(BakArchive, EmptyTableBlockIsItsTextAndFiveCounts)
{
    CQoBakTableHead head;
    head.table = QStringLiteral("Demo");
    head.fields = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    head.integers = 2;
    head.texts = 1;
    const QByteArray bytes = written([&](CQoBakWriter& out) { head.WriteTo(out); });
    // After the tag fffeff, 0b counts the 11 units of "Demo(A,B,C)". The counts follow as 32-bit
    // integers: 3 fields, 2 integers, 0 reals, 1 text, 0 rows.
    EXPECT_EQ(bytes.toHex(), hex("fffeff0b"
                                 "440065006d006f0028004100"
                                 "2c0042002c00430029000300000002000000000000000100000000000000")
                                 .toHex());
}

// Length prefixes at every step, and a character outside the basic plane as two units.
TEST(BakArchive, TextLengthPrefixesAtEachStep)
{
    struct Case {
        qsizetype length;
        const char* prefix; // after the tag ff feff
    };
    const Case cases[] = {{0, "00"}, {254, "fe"}, {255, "ffff00"}, {0xFFFD, "fffdff"}, {0xFFFE, "ffffffeeff0000"}};
    for (const Case& c : cases) {
        const QString text(c.length, QChar(u'x'));
        const QByteArray bytes = written([&](CQoBakWriter& out) { out.Text(text); });
        SCOPED_TRACE(c.length);
        // Tag, prefix, then two bytes a unit: 254 units take 3 + 1 + 508 = 512 bytes, 255 take 3 +
        // 3 + 510 = 516.
        ASSERT_EQ(bytes.size(), 3 + QByteArray::fromHex(c.prefix).size() + 2 * c.length);
        Reading r(bytes);
        EXPECT_EQ(r.in.Text(), text);
        EXPECT_TRUE(r.in.Ok());
        EXPECT_EQ(r.in.BytesLeft(), 0);
    }
    // Exact bytes of the two long forms.
    EXPECT_EQ(written([](CQoBakWriter& out) { out.Text(QString(0xFFFD, u'a')); }).left(6).toHex(), QByteArray("fffefffffdff"));
    // ff followed by 0xFFFE is the tag itself, so this length already needs the 32-bit form,
    // announced by ffffff.
    EXPECT_EQ(written([](CQoBakWriter& out) { out.Text(QString(0xFFFE, u'a')); }).left(10).toHex(),
              QByteArray("fffeffffffff"
                         "feff0000"));
    // U+1F600 splits into D83D and DE00, each stored low byte first.
    const QString astral = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(written([&](CQoBakWriter& out) { out.Text(astral); }).toHex(), QByteArray("fffeff023dd800de"));
}

TEST(BakArchive, NumbersAreLittleEndian)
{
    const QByteArray bytes = written([](CQoBakWriter& out) {
        out.Int32(-2);
        out.Double(1.0);
        out.Bytes(QByteArray("ab"));
    });
    // feffffff is -2, the next eight bytes are 1.0, and 02000000 counts the two raw bytes of "ab".
    EXPECT_EQ(bytes.toHex(), QByteArray("feffffff000000000000f03f020000006162"));
}

TEST(BakArchive, RoundTripOfEdgeValues)
{
    const QString chinese = QStringLiteral("单位名称'|\r\n") + QString::fromUcs4(U"\U00020000");
    const QByteArray blob(1 << 20, '\x5a');
    const QByteArray bytes = written([&](CQoBakWriter& out) {
        out.Int32(INT32_MIN);
        out.Int32(INT32_MAX);
        out.Double(-0.5);
        out.Text(QString());
        out.Text(chinese);
        out.Bytes(QByteArray());
        out.Bytes(blob);
        out.Digest();
    });
    Reading r(bytes);
    EXPECT_EQ(r.in.Int32(), INT32_MIN);
    EXPECT_EQ(r.in.Int32(), INT32_MAX);
    EXPECT_EQ(r.in.Double(), -0.5);
    // A null QString equals an empty one, so this comparison does not tell them apart.
    EXPECT_EQ(r.in.Text(), QString());
    EXPECT_EQ(r.in.Text(), chinese);
    EXPECT_EQ(r.in.Bytes(), QByteArray());
    EXPECT_EQ(r.in.Bytes(), blob);
    EXPECT_TRUE(r.in.CheckDigest());
}

// A text without the tag comes from another program: a GB18030 byte string.
TEST(BakArchive, UntaggedTextIsGb18030)
{
    // Here 04 counts bytes, not characters: two bytes for each of the two.
    Reading r(hex("04") + QByteArray("\xb5\xa5\xce\xbb"));
    EXPECT_EQ(r.in.Text(), QStringLiteral("单位"));
    EXPECT_TRUE(r.in.Ok());
}

TEST(BakArchive, LengthsBeyondTheFileFailWithoutAllocating)
{
    // 2^40 units in the 64-bit form, a byte count of 2^31-1, a text one unit short, half a unit.
    const QByteArray cases[] = {
        hex("fffeff" "ffffff" "ffffffff" "0000000000010000") + QByteArray(16, 'x'),
        hex("ffffff7f") + QByteArray(16, 'x'),
        hex("fffeff03") + QByteArray(4, 'x'),
        hex("fffeff01") + QByteArray(1, 'x'),
        hex("feffff"),
    };
    // The last case lacks the tag, so its first byte asks for 254 bytes where two are left.
    for (const QByteArray& data : cases) {
        Reading r(data);
        if (data.startsWith(hex("ffffff7f")))
            r.in.Bytes();
        else
            r.in.Text();
        EXPECT_FALSE(r.in.Ok()) << data.left(12).toHex().toStdString();
        EXPECT_EQ(r.in.Text(), QString());
    }
}

TEST(BakArchive, DigestCatchesAChangedByteAndAllowsNone)
{
    QByteArray bytes = written([](CQoBakWriter& out) {
        out.Int32(7);
        out.Digest();
    });
    {
        // Only the integer is left; with nothing after it the check passes.
        Reading r(bytes.left(4));
        r.in.Int32();
        EXPECT_TRUE(r.in.CheckDigest());
    }
    {
        // Four bytes of integer and 16 of the digest: a digest cut short fails, unlike an absent
        // one.
        Reading r(bytes.left(20));
        r.in.Int32();
        EXPECT_FALSE(r.in.CheckDigest());
    }
    // Turns the stored 7 into 8 and leaves the digest of the old bytes behind it.
    bytes[0] = 8;
    Reading r(bytes);
    r.in.Int32();
    EXPECT_FALSE(r.in.CheckDigest());
}

TEST(BakArchive, BlockHeadsThatCannotDescribeABlockAreRefused)
{
    struct Case {
        const char* text;
        qint32 count, integers, reals, texts, rows;
        bool ok;
    };
    // Kind counts of -1, 1 and 1 add up to the single field, yet the head is refused for the
    // negative one.
    const Case cases[] = {
        {"T(A,B)", 2, 1, 1, 0, 3, true},       {"(A)", 1, 1, 0, 0, 0, false},   {"TA", 1, 1, 0, 0, 0, false},
        {"T(A,B)", 3, 1, 1, 0, 0, false},      {"T(A)", 1, 2, 0, 0, 0, false},  {"T(A)", 1, -1, 1, 1, 0, false},
        {"T()", 0, 0, 0, 0, 5, false},         {"T(A)", 1, 0, 0, 0, -1, false},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = written([&](CQoBakWriter& out) {
            out.Text(QString::fromLatin1(c.text));
            for (qint32 v : {c.count, c.integers, c.reals, c.texts, c.rows})
                out.Int32(v);
        });
        Reading r(bytes);
        CQoBakTableHead head;
        EXPECT_EQ(head.ReadFrom(r.in), c.ok) << c.text << ' ' << c.count << ' ' << c.integers;
    }
}

TEST(BakArchive, TextsAreCutByCharacters)
{
    const QString astral = QString::fromUcs4(U"\U00020000");
    EXPECT_EQ(QoBakCutText(QStringLiteral("单位AB"), 3), QStringLiteral("单位A"));
    EXPECT_EQ(QoBakCutText(QStringLiteral("abc"), 0), QStringLiteral("abc"));
    // The limit of 2 keeps four units, since each of these characters is a surrogate pair that
    // must stay whole.
    EXPECT_EQ(QoBakCutText(astral + astral + u'x', 2), astral + astral);
    EXPECT_EQ(QoBakReal(1e19), 0.0);
    EXPECT_EQ(QoBakReal(-1e18), -1e18);
}
