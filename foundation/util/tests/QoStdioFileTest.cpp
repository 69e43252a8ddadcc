/*
 * Checks reading and writing of text files through CQoStdioFile against exact bytes on disk. Write
 * tests let the class produce a file and read it back with a plain QFile; read tests lay down raw
 * bytes first and then open them with the class, so an error made alike in both directions can't
 * cancel out. A temporary folder in the fixture holds the files. Reading picks the encoding from
 * the content, while writing takes it from the caller. The last tests cover the limit on line
 * length.
 */
#include "foundation/util/QoStdioFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// GoogleTest builds a new fixture object for each test, so tests get separate folders and may
// reuse file names. The folder and its contents go when m_dir is destroyed.
class QoStdioFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Returns an empty array both for an empty file and for one that can't be opened, so a
    // comparison with expected bytes fails if the file is missing.
    QByteArray bytesOf(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // ASSERT macros return from the enclosing function and so need a void one. A failure here
    // leaves this helper but does not stop the calling test.
    void writeBytes(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QTemporaryDir m_dir;
};
} // namespace

TEST_F(QoStdioFileTest, UnicodeFileBytes)
{
    ASSERT_TRUE(CQoStdioFile::WriteTextFile(path("u.txt"), "a\nb", true));
    // FF FE is the little-endian mark. Each character follows with its low byte first, and the one
    // LF has become 0D00 0A00.
    EXPECT_EQ(bytesOf("u.txt"), QByteArray::fromHex("FFFE61000D000A006200"));
}

TEST_F(QoStdioFileTest, AnsiFileBytes)
{
    ASSERT_TRUE(CQoStdioFile::WriteTextFile(path("a.txt"), "a\nb", false));
    EXPECT_EQ(bytesOf("a.txt"), QByteArray::fromHex("610D0A62"));
    ASSERT_TRUE(CQoStdioFile::WriteTextFile(path("c.txt"), QStringLiteral("中文"), false));
    EXPECT_EQ(bytesOf("c.txt"), QByteArray::fromHex("D6D0CEC4"));
}

TEST_F(QoStdioFileTest, LineEndsBecomeCrLf)
{
    // Has the three kinds of line end: the CRLF after a is not doubled, the lone CR after b gains
    // an LF, and the two LFs after c become two CRLFs, which keeps the empty line.
    ASSERT_TRUE(CQoStdioFile::WriteTextFile(path("e.txt"), "a\r\nb\rc\n\nd", false));
    EXPECT_EQ(bytesOf("e.txt"), QByteArray("a\r\nb\r\nc\r\n\r\nd"));

    CQoStdioFile file;
    ASSERT_TRUE(file.Open(path("raw.txt"), CQoStdioFile::modeCreate | CQoStdioFile::modeWrite, false));
    // With false as second argument the LF goes out unchanged, unlike in WriteTextFile.
    // UnicodeWritesTheMarkOnce passes true and gets 0D 0A for its LF.
    EXPECT_TRUE(file.WriteText("x\ny", false));
    file.Close();
    EXPECT_EQ(bytesOf("raw.txt"), QByteArray("x\ny"));
}

// The byte-order mark comes once, at the start, however many pieces are written.
TEST_F(QoStdioFileTest, UnicodeWritesTheMarkOnce)
{
    {
        // The inner block destroys the file object before the bytes are checked, so pending output
        // has to reach the disk without a call to Close.
        CQoStdioFile file;
        ASSERT_TRUE(file.Open(path("p.txt"), 4097, true));
        EXPECT_TRUE(file.IsUnicode());
        EXPECT_TRUE(file.WriteText("a", true));
        EXPECT_TRUE(file.WriteText("\tb\n", true));
    }
    EXPECT_EQ(bytesOf("p.txt"), QByteArray::fromHex("FFFE610009006200 0D000A00"));
    // The final line end closes the last line and starts no new one, so it is missing from the
    // text read back.
    EXPECT_EQ(CQoStdioFile::ReadTextFile(path("p.txt")), QString("a\tb"));
}

TEST_F(QoStdioFileTest, RoundTripsBothEncodings)
{
    // Beyond GBK: the euro sign, a supplementary-plane character and a rare ideograph.
    const QString text = QStringLiteral("科目代码\t科目名称\n1001\t库存现金€\n\n𠀀㐀 ÄÖ末行");
    // ReadTextFile is not told which encoding was written and has to find out from the bytes. The
    // text has no final line end, since reading would drop it and the comparison would fail.
    for (const bool unicode : {true, false}) {
        const QString name = unicode ? "rt16.txt" : "rtgb.txt";
        ASSERT_TRUE(CQoStdioFile::WriteTextFile(path(name), text, unicode));
        EXPECT_EQ(CQoStdioFile::ReadTextFile(path(name)), text) << unicode;
    }
    // A round trip would also succeed if writer and reader shared a wrong table, so two codes are
    // checked in the file itself: one of two bytes and one of four.
    const QByteArray gb = bytesOf("rtgb.txt");
    EXPECT_TRUE(gb.contains(QByteArray::fromHex("A2E3"))) << "euro sign in GB18030";
    EXPECT_TRUE(gb.contains(QByteArray::fromHex("95328236"))) << "U+20000 in GB18030";
}

TEST_F(QoStdioFileTest, ReadsLineByLine)
{
    // After the mark come an empty line, then 6100 0A4E (a and U+4E0A), then another empty line,
    // each closed by 0D00 0A00. A search for the single byte 0A would cut the second line in half.
    writeBytes("l.txt", QByteArray::fromHex("FFFE0D000A0061000A4E0D000A000D000A00"));
    CQoStdioFile file;
    // The last argument is false, yet the file is found to be Unicode: on reading, the mark
    // decides.
    ASSERT_TRUE(file.Open(path("l.txt"), CQoStdioFile::modeRead, false));
    EXPECT_TRUE(file.IsUnicode());
    // Starts with some text so that the check for an empty line proves ReadString overwrote it.
    QString line = "x";
    // An empty first line stays empty: the mark is removed, not returned.
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, QString());
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, QStringLiteral("a上")) << "a unit whose low byte is 0A is no line end";
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, QString());
    // An empty line returns true with empty text, and the end of the file returns false. Callers
    // must test the result, not the text, to know when to stop.
    EXPECT_FALSE(file.ReadString(line));
}

TEST_F(QoStdioFileTest, AnsiLinesLoseCrAndLf)
{
    writeBytes("g.txt", QByteArray("\xD6\xD0\r\n\r\nlast"));
    CQoStdioFile file;
    ASSERT_TRUE(file.Open(path("g.txt"), CQoStdioFile::modeRead | CQoStdioFile::typeText, false));
    EXPECT_FALSE(file.IsUnicode());
    // ReadAll joins the lines with a bare LF, keeps the empty one, and returns the last line
    // although no line end follows it.
    EXPECT_EQ(file.ReadAll(), QStringLiteral("中\n\nlast"));
}

// Text files made on this desktop are UTF-8; they must not come back as garbage.
TEST_F(QoStdioFileTest, Utf8FilesAreReadAsUtf8)
{
    const QString text = QStringLiteral("DSN:服务器\nUID:会计");
    writeBytes("bom.txt", QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    EXPECT_EQ(CQoStdioFile::ReadTextFile(path("bom.txt")), text);
    // Without a mark the bytes themselves must show that this is UTF-8.
    writeBytes("plain.txt", text.toUtf8());
    EXPECT_EQ(CQoStdioFile::ReadTextFile(path("plain.txt")), text);
    // A mark on a line of its own leaves an empty first line.
    writeBytes("bomline.txt", QByteArray("\xEF\xBB\xBF\nx"));
    EXPECT_EQ(CQoStdioFile::ReadTextFile(path("bomline.txt")), QString("\nx"));
}

TEST_F(QoStdioFileTest, Gb18030IsNotTakenForUtf8)
{
    // In GB18030 the first character is D2 F8. In UTF-8 a byte from 80 to BF would have to follow
    // D2, so these bytes can't be valid UTF-8.
    const QString text = QStringLiteral("银行存款\n应收账款");
    ASSERT_TRUE(CQoStdioFile::WriteTextFile(path("gb.txt"), text, false));
    CQoStdioFile file;
    ASSERT_TRUE(file.Open(path("gb.txt"), CQoStdioFile::modeRead, false));
    EXPECT_EQ(file.ReadAll(), text);
}

TEST_F(QoStdioFileTest, FilesThatCannotBeOpened)
{
    // Qt treats null and empty strings as equal, so this accepts either. A caller can't tell a
    // missing file from an empty one by the text.
    EXPECT_EQ(CQoStdioFile::ReadTextFile(path("missing.txt")), QString());
    CQoStdioFile file;
    EXPECT_FALSE(file.Open(path("missing.txt"), CQoStdioFile::modeRead, false));
    // After a failed Open the object can still be called: reading and writing report false.
    QString line;
    EXPECT_FALSE(file.ReadString(line));
    EXPECT_FALSE(file.WriteText("a", true));
    EXPECT_FALSE(CQoStdioFile::WriteTextFile(path("no/such/folder/x.txt"), "a", true));
    // Writing without create needs an existing file.
    EXPECT_FALSE(file.Open(path("missing.txt"), CQoStdioFile::modeWrite, false));
    // QFile by itself creates a file opened for writing, so the refused Open must not leave an
    // empty one behind.
    EXPECT_FALSE(QFile::exists(path("missing.txt")));
}

TEST_F(QoStdioFileTest, EmptyFiles)
{
    writeBytes("empty.txt", QByteArray());
    EXPECT_EQ(CQoStdioFile::ReadTextFile(path("empty.txt")), QString());
    ASSERT_TRUE(CQoStdioFile::WriteTextFile(path("e16.txt"), QString(), true));
    // The mark is written even when there is no text.
    EXPECT_EQ(bytesOf("e16.txt"), QByteArray("\xFF\xFE"));
    EXPECT_EQ(CQoStdioFile::ReadTextFile(path("e16.txt")), QString());
}

TEST_F(QoStdioFileTest, CreatingReplacesOldContent)
{
    // Longer than the new text on purpose: without truncation the file would hold "newong old
    // content".
    writeBytes("old.txt", QByteArray("a long old content"));
    ASSERT_TRUE(CQoStdioFile::WriteTextFile(path("old.txt"), "new", false));
    EXPECT_EQ(bytesOf("old.txt"), QByteArray("new"));
}

// A file from outside may hold anything: reading keeps at most one bounded line in memory, and
// a line beyond the bound ends the reading and says where, in either encoding.
TEST_F(QoStdioFileTest, ReadingHoldsOneBoundedLineAtATime)
{
    // The bound counts bytes, not characters, and includes the line end. In a UTF-16 file the
    // first line's count includes the mark too.
    const qint64 bound = CQoStdioFile::MaxLineBytes;
    struct Case {
        const char* what;
        bool unicode;
        qint64 firstLineBytes; // with its line end
        bool read;
    };
    const Case cases[] = {
        {"8-bit line at the bound", false, bound, true},
        {"8-bit line one byte over", false, bound + 1, false},
        {"UTF-16 line at the bound", true, bound, true},
        {"UTF-16 line one unit over", true, bound + 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "x" + filler + line end, then a short second line.
        QByteArray bytes;
        if (c.unicode) {
            bytes = QByteArray::fromHex("FFFE");
            // Takes off the mark, halves to code units and leaves one unit for the LF. For 100
            // bytes that gives 48 units: 2 + 96 + 2 = 100.
            const qint64 units = (c.firstLineBytes - bytes.size()) / 2 - 1;
            for (qint64 i = 0; i < units; ++i)
                bytes.append("x\0", 2);
            bytes.append("\n\0", 2);
            bytes.append(QByteArray("y\0", 2));
        } else {
            bytes = QByteArray(c.firstLineBytes - 1, 'x') + '\n' + "y";
        }
        writeBytes("long.txt", bytes);
        CQoStdioFile file;
        ASSERT_TRUE(file.Open(path("long.txt"), CQoStdioFile::modeRead));
        QString line;
        EXPECT_EQ(file.ReadString(line), c.read);
        EXPECT_EQ(file.LineTooLong(), !c.read);
        if (c.read) {
            // A line exactly at the bound must leave the reader at the start of the next one.
            ASSERT_TRUE(file.ReadString(line));
            EXPECT_EQ(line, QStringLiteral("y"));
        } else {
            // Lines are numbered from 1, and the refused line is the one reported.
            EXPECT_EQ(file.LineNumber(), 1);
            // Nothing further is read once a line was refused.
            EXPECT_FALSE(file.ReadString(line));
        }
    }
}

// A sparse file of 2 GiB: its encoding comes from its head and its first line is refused at the
// bound, without the file ever being held whole.
TEST_F(QoStdioFileTest, AHugeFileIsNeverReadWhole)
{
    for (const bool unicode : {false, true}) {
        SCOPED_TRACE(unicode);
        QFile f(path("sparse.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The second head is one UTF-8 character of three bytes, which must not count as Unicode
        // in the sense of IsUnicode.
        f.write(unicode ? QByteArray::fromHex("FFFE") : QByteArray("\xE4\xB8\xAD"));
        // The shift is done in 64 bits because 2 GiB does not fit in a 32-bit int. The added part
        // reads as zeros and so has no line end.
        ASSERT_TRUE(f.resize(qint64(2) << 30));
        f.close();
        CQoStdioFile file;
        ASSERT_TRUE(file.Open(path("sparse.txt"), CQoStdioFile::modeRead));
        EXPECT_EQ(file.IsUnicode(), unicode);
        QString line;
        EXPECT_FALSE(file.ReadString(line));
        EXPECT_TRUE(file.LineTooLong());
        EXPECT_TRUE(line.isEmpty());
    }
}
