#include "controls/dialogs/QoImage.h"

#include "controls/app/CtrlIds.h"
#include "tests/support/ScriptedDialog.h"

#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

CQoBlobItem item(const QByteArray& bytes, const QString& extension)
{
    CQoBlobItem it;
    it.bytes = CBlob(bytes);
    it.extension = extension;
    return it;
}

} // namespace

// Paging stops at the ends; a deleted last picture moves the index back; an empty list shows
// the placeholder; pictures come from the chosen file only while the host allows changes.
TEST(QoImageShow, PagesAddsAndDeletes)
{
    QList<CQoBlobItem> pictures{item("a", "BMP"), item("b", "PDF"), item("c", "JPG")};
    CQoImageShow viewer;
    viewer.SetPictures(&pictures);
    viewer.SetCurrentIndex(2);
    viewer.show();
    EXPECT_FALSE(viewer.IsCmdAvailable(43013));
    EXPECT_TRUE(viewer.RunCommand(43013));
    EXPECT_EQ(viewer.CurrentIndex(), 2);
    // Not editable: nothing is deleted.
    viewer.RunCommand(43007);
    EXPECT_EQ(pictures.size(), 3);
    viewer.SetEditable(true);
    viewer.RunCommand(43007);
    EXPECT_EQ(pictures.size(), 2);
    EXPECT_EQ(viewer.CurrentIndex(), 1);
    EXPECT_EQ(viewer.PlaceholderText(), QStringLiteral("PDF文档"));
    viewer.RunCommand(43012);
    viewer.RunCommand(43012);
    EXPECT_EQ(viewer.CurrentIndex(), -1);
    EXPECT_EQ(viewer.PlaceholderText(), QStringLiteral("图片"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("photo.bmp"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path));
    QString chosen = path;
    viewer.SetFileChooser([&](const QString&, bool) { return chosen; });
    viewer.RunCommand(43004);
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_EQ(viewer.CurrentIndex(), 0);
    EXPECT_EQ(pictures.at(0).extension, QStringLiteral("BMP"));
    EXPECT_TRUE(viewer.HasCurrentPicture());
    EXPECT_TRUE(viewer.PlaceholderText().isEmpty());
    // A file that cannot be read leaves the list alone.
    chosen = dir.filePath(QStringLiteral("missing.jpg"));
    viewer.RunCommand(43006);
    EXPECT_EQ(pictures.at(0).extension, QStringLiteral("BMP"));
    pictures.clear();
    viewer.SetCurrentIndex(0);
    viewer.RunCommand(43007);
    EXPECT_EQ(viewer.PlaceholderText(), QStringLiteral("图片"));
}

namespace {

QStringList menuTexts(CQoImageShow& viewer)
{
    QMenu menu;
    viewer.FillContextMenu(&menu);
    QStringList texts;
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text() + (action->isChecked() ? QStringLiteral("✓") : QString());
    return texts;
}

} // namespace

// The zoom window pages the same list but never below the first picture; its index and mode
// come back to the box. Its menu leaves out zooming and the picture sources.
TEST(QoImageShow, ZoomWindowStopsAtTheFirstPicture)
{
    QList<CQoBlobItem> pictures{item("a", "BMP"), item("b", "PDF"), item("c", "JPG")};
    CQoImageShow viewer;
    viewer.SetPictures(&pictures);
    viewer.SetCurrentIndex(-1);
    viewer.show();
    ScriptedModals script;
    script.steps.push_back([](QDialog& d) {
        CQoImageShow* zoomed = static_cast<CQoImageShowDlg&>(d).Viewer();
        EXPECT_EQ(zoomed->CurrentIndex(), 0);
        EXPECT_FALSE(FindCtrl(&d, 2023)->isEnabled());
        zoomed->RunCommand(43012);
        EXPECT_EQ(zoomed->CurrentIndex(), 0);
        const QStringList texts = menuTexts(*zoomed);
        EXPECT_FALSE(texts.contains(QStringLiteral("放大图片 ...")));
        EXPECT_FALSE(texts.contains(QStringLiteral("拷贝得到图片✓")));
        static_cast<QPushButton*>(FindCtrl(&d, 2024))->click();
        zoomed->RunCommand(43049);
    });
    viewer.RunCommand(43050);
    EXPECT_EQ(script.shown, QStringList{QStringLiteral("图片显示|CQoImageShowDlg")});
    EXPECT_EQ(viewer.CurrentIndex(), 1);
    EXPECT_EQ(viewer.DisplayMode(), 4);
}

// A host without a display mode of its own (a reviewed voucher's pictures) opens the viewer
// with the one the operator chose last, and closing it keeps that choice for the next viewer.
// A double click on a viewer opens the larger copy; inside the copy it does nothing more.
TEST(QoImageShow, TheChosenDisplayModeStaysAndADoubleClickZooms)
{
    QList<CQoBlobItem> pictures{item("a", "BMP"), item("b", "JPG")};
    {
        CQoImageShow chooser;
        chooser.SetPictures(&pictures);
        chooser.show();
        chooser.RunCommand(43049);
        ASSERT_EQ(chooser.DisplayMode(), 4);
    }
    {
        CQoImageShowDlg shown(&pictures, 0, 0, false);
        EXPECT_EQ(shown.Viewer()->DisplayMode(), 4);
        // Inside the larger copy a double click opens nothing.
        ScriptedModals none;
        shown.show();
        QTest::mouseDClick(shown.Viewer(), Qt::LeftButton);
        EXPECT_TRUE(none.shown.isEmpty());
    }
    CQoImageShow viewer;
    EXPECT_EQ(viewer.DisplayMode(), 4);
    viewer.SetPictures(&pictures);
    viewer.SetCurrentIndex(1);
    viewer.show();
    ScriptedModals script;
    script.steps.push_back([](QDialog& d) {
        EXPECT_EQ(static_cast<CQoImageShowDlg&>(d).Viewer()->CurrentIndex(), 1);
        static_cast<CQoImageShowDlg&>(d).Viewer()->RunCommand(43048);
    });
    QTest::mouseDClick(&viewer, Qt::LeftButton);
    EXPECT_EQ(script.shown, QStringList{QStringLiteral("图片显示|CQoImageShowDlg")});
    EXPECT_EQ(viewer.DisplayMode(), 1);
}

// The menu offers what applies now, with the current choices checked; the source and PDF
// collecting are kept for the next viewer.
TEST(QoImageShow, MenuIsTrimmedAndChoicesAreKept)
{
    QList<CQoBlobItem> pictures{item("a", "BMP"), item("b", "PDF")};
    {
        CQoImageShow viewer;
        viewer.SetPictures(&pictures);
        viewer.SetCurrentIndex(0);
        viewer.show();
        if (viewer.DocTypeFlags() & 1)
            viewer.RunCommand(43065);
        viewer.RunCommand(43048);
        viewer.RunCommand(43059);
        EXPECT_EQ(menuTexts(viewer),
                  (QStringList{"上一幅\tPaUp", "下一幅\tPaDown", "拉伸后充满整个图片框✓", "保持原图长宽比例", "放大图片 ...",
                               "拷贝得到图片✓", "扫描得到图片", "拍摄得到图片", "选择扫描仪 ...", "采集PDF文档",
                               "图片另存为 ...", "打印 ..."}));
        viewer.SetEditable(true);
        viewer.SetCurrentIndex(1);
        viewer.RunCommand(43061);
        viewer.RunCommand(43065);
        EXPECT_EQ(menuTexts(viewer),
                  (QStringList{"新增 ...", "更换 ...", "删除", "上一幅\tPaUp", "拉伸后充满整个图片框✓", "保持原图长宽比例",
                               "放大图片 ...", "拷贝得到图片", "扫描得到图片", "拍摄得到图片✓", "选择扫描仪 ...",
                               "采集PDF文档✓", "图片另存为 ...", "打印 ..."}));
        viewer.SetCurrentIndex(-1);
        EXPECT_EQ(menuTexts(viewer),
                  (QStringList{"新增 ...", "下一幅\tPaDown", "放大图片 ...", "拷贝得到图片", "扫描得到图片",
                               "拍摄得到图片✓", "选择扫描仪 ...", "采集PDF文档✓"}));
    }
    CQoImageShow next;
    EXPECT_EQ(next.PictureSource(), CQoImageShow::FromCamera);
    EXPECT_EQ(next.DocTypeFlags(), 1);
    EXPECT_NE(next.PdfWindow(), nullptr);
    next.show();
    next.RunCommand(43065);
    next.RunCommand(43059);
}
