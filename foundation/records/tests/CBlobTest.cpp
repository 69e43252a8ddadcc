/*
 * Checks the byte buffer CBlob, the placement and drawing of a picture it holds, and the file type
 * lists behind the file dialogs. The byte tests take one buffer through text, file and QVariant
 * forms, so many expectations depend on what the call before left in the same object. Placement is
 * checked first as plain rectangle arithmetic; the drawing test then encodes a picture in memory,
 * hands the bytes to a blob and reads pixels back from a canvas.
 */
#include "foundation/records/CBlob.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CBlobBytes, KeepsAZeroByteBehindItsBytes)
{
    CBlob blob;
    EXPECT_EQ(blob.GetData(), nullptr);
    EXPECT_EQ(blob.GetSize(), 0);
    blob = QStringLiteral("abc");
    ASSERT_EQ(blob.GetSize(), 3);
    // Index 3 lies one past the counted size: the closing zero is there but GetSize leaves it out.
    EXPECT_EQ(blob.GetData()[3], '\0');
    EXPECT_EQ(blob.ToString(), QStringLiteral("abc"));

    // "ANSI" is GB18030: two bytes for each of these characters.
    blob = QStringLiteral("中文a");
    // The size counts encoded bytes, not characters: 2 + 2 + 1 = 5.
    EXPECT_EQ(blob.GetSize(), 5);
    EXPECT_EQ(blob.ToString(), QStringLiteral("中文a"));

    const CBlob copy = blob;
    blob.GetData()[0] = 'x';
    EXPECT_EQ(copy.ToString(), QStringLiteral("中文a"));  // a deep copy

    blob = QString();
    EXPECT_TRUE(blob.IsEmpty());
    EXPECT_EQ(blob.ToString(), QString());
}

TEST(CBlobBytes, AZeroByteEndsTheTextButNotTheBuffer)
{
    // The explicit length matters: without it QByteArray stops at the embedded zero and both blobs
    // would hold just "ab".
    const CBlob a(QByteArray("ab\0cd", 5));
    const CBlob b(QByteArray("ab\0ce", 5));
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a.ToString(), QStringLiteral("ab"));
    // Both blobs read as the text "ab", so only a comparison over the full size finds the
    // differing fifth byte.
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(CBlob().Equals(CBlob(nullptr, 0)));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("附件.bin"));
    ASSERT_TRUE(a.SaveToFile(path));
    CBlob loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_TRUE(loaded.Equals(a));
    EXPECT_EQ(loaded.GetData()[5], '\0');

    EXPECT_FALSE(loaded.LoadFromFile(dir.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(loaded.Equals(a));  // unchanged
    // The file still holds five bytes from the save above, so loading it as empty shows that
    // saving an empty blob replaces the old content.
    ASSERT_TRUE(CBlob().SaveToFile(path));
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_FALSE(CBlob().SaveToFile(dir.filePath(QStringLiteral("no/such/folder/x"))));
}

TEST(CBlobBytes, Variants)
{
    const QVariant null = CBlob().ToVariant();
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(CBlob(QByteArray("xy")).ToVariant().toByteArray(), QByteArray("xy"));

    CBlob blob(QByteArray("old"));
    // A size of 0 returns false and still drops the earlier bytes "old".
    EXPECT_FALSE(blob.SetFromVariant(QVariant(QByteArray("abc")), 0));
    EXPECT_TRUE(blob.IsEmpty());
    EXPECT_TRUE(blob.SetFromVariant(QVariant(QByteArray("abcdef")), 4));
    EXPECT_EQ(blob.Bytes(), QByteArray("abcd"));
    // Never read beyond the value's own bytes; the rest stays zero.
    EXPECT_TRUE(blob.SetFromVariant(QVariant(QByteArray("ab")), 4));
    EXPECT_EQ(blob.Bytes(), QByteArray("ab\0\0", 4));
    // False does not mean unchanged: a text value is refused as bytes, yet the blob has already
    // become three zero bytes.
    EXPECT_FALSE(blob.SetFromVariant(QVariant(QStringLiteral("text")), 3));
    EXPECT_EQ(blob.Bytes(), QByteArray(3, '\0'));

    const CNamedBlob named(5);
    EXPECT_EQ(named.GetSize(), 5);
    EXPECT_TRUE(named.name.isEmpty());
    EXPECT_TRUE(CNamedBlob(0).IsEmpty());
}

TEST(CBlobPicture, PlacementByMode)
{
    const QRect box(0, 0, 100, 100);
    const QSize wide(200, 100);
    // Mode 4 takes the smaller scale and mode 5 the larger. In mode 4 a 50x200 picture is scaled
    // by 100/200 to 25x100, and its left edge (100 - 25) / 2 = 37.5 is cut to 37. In mode 5 a
    // 100x300 picture keeps its size and starts at (100 - 300) / 2 = -100.
    const struct {
        int mode;
        QSize picture;
        QRect expected;
    } cases[] = {
        {4, wide, QRect(0, 25, 100, 50)},          // the whole picture inside, centred
        {9, wide, QRect(0, 25, 100, 50)},          // any other mode is mode 4
        {4, QSize(50, 200), QRect(37, 0, 25, 100)},
        {0, wide, QRect(-50, 0, 200, 100)},        // natural size, centred over the box
        {1, wide, QRect(0, 0, 100, 100)},
        {2, wide, QRect(0, 25, 100, 50)},
        {3, wide, QRect(-50, 0, 200, 100)},
        {5, wide, QRect(-50, 0, 200, 100)},        // fills the box, the excess overflows
        {5, QSize(100, 300), QRect(0, -100, 100, 300)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputePictureRect(c.picture, box, c.mode), c.expected) << c.mode;
    // The box's own origin is added to the offset: 20 + 25 = 45.
    EXPECT_EQ(ComputePictureRect(wide, QRect(10, 20, 100, 100), 4), QRect(10, 45, 100, 50));
    EXPECT_TRUE(ComputePictureRect(QSize(0, 10), box, 4).isNull());
}

TEST(CBlobPicture, DrawsThePictureItHolds)
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    const CBlob blob(png);

    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.setDotsPerMeterX(3780);  // 96 dots per inch: a pixel is a pixel
    canvas.setDotsPerMeterY(3780);
    canvas.fill(Qt::white);
    {
        // The scope ends the painter before the canvas pixels are read.
        QPainter painter(&canvas);
        EXPECT_TRUE(blob.DrawPicture(&painter, QRect(0, 0, 100, 100), 4));
        EXPECT_FALSE(CBlob(QByteArray("not a picture")).DrawPicture(&painter, QRect(0, 0, 100, 100), 4));
    }
    // Mode 4 puts the picture on rows 25 to 74, so rows 10 and 90 keep the white background.
    EXPECT_EQ(canvas.pixelColor(50, 10), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(50, 90), QColor(Qt::white));
}

TEST(CBlobFileTypes, FiltersAndExtensions)
{
    QoFileTypeList list;
    EXPECT_EQ(GetPictureFileTypes(list), 6);
    EXPECT_EQ(list.captions.at(0), QStringLiteral("位图"));
    EXPECT_EQ(list.captions.at(1), QStringLiteral("dib图片"));

    const QStringList pictures = GetPictureFileFilter().split(QStringLiteral(";;"));
    // Six types plus the leading entry that joins their patterns.
    ASSERT_EQ(pictures.size(), 7);
    EXPECT_EQ(pictures.first(), QStringLiteral("所有 (*.bmp *.dib *.jpg *.jpeg *.jpe *.jfif)"));
    EXPECT_EQ(pictures.at(1), QStringLiteral("位图 (*.bmp)"));
    EXPECT_EQ(pictures.last(), QStringLiteral("jfif图片 (*.jfif)"));

    const QStringList attachments = GetAttachmentFileFilter(1).split(QStringLiteral(";;"));
    EXPECT_EQ(attachments.first(), QStringLiteral("所有 (*.bmp *.dib *.jpg *.jpeg *.jpe *.jfif *.pdf)"));
    EXPECT_EQ(attachments.last(), QStringLiteral("pdf文档 (*.pdf)"));
    EXPECT_EQ(GetAttachmentFileFilter(0), GetPictureFileFilter());

    // The list still holds the six picture types here, so the single entry also shows that the
    // call replaces the content.
    GetPdfFileTypes(list);
    EXPECT_EQ(BuildFileDialogFilter(list), QStringLiteral("pdf文档 (*.pdf)"));  // one entry: no "所有"

    EXPECT_TRUE(IsPictureFileExt(QStringLiteral("JPG")));
    EXPECT_FALSE(IsPictureFileExt(QStringLiteral(".jpg")));
    EXPECT_FALSE(IsPictureFileExt(QStringLiteral("pdf")));
    EXPECT_TRUE(IsPdfFileExt(QStringLiteral("Pdf")));
}
