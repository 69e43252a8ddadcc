#include "controls/export/PdfWriter.h"
#include "foundation/util/SystemHelpers.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PdfInspect.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct PdfPage {
    CQoPdfDoc doc;
    HPDF_Page page = nullptr;
    HPDF_Font simSun = nullptr;
    PdfPage()
    {
        page = HPDF_AddPage(doc.Doc());
        simSun = SelectPdfFont(doc.Doc(), 2);
    }
};

QString FontName(HPDF_Font font)
{
    return font ? QString::fromLatin1(HPDF_Font_GetFontName(font)) : QString();
}

} // namespace

TEST(PdfWriter, FacesChooseTheirFontExactly)
{
    CQoPdfDoc doc;
    ASSERT_TRUE(doc.IsOpen());
    // The Hei face for 黑体, the Song (Ming) face for every other one: no Fangsong or Kai face
    // that the library can load is free.
    const struct {
        const char* face;
        const char* font;
    } cases[] = {
        {"黑体", "WenQuanYiZenHei"},
        {"黑体 ", "UMingCN,Light"}, // a trailing blank is another face
        {"宋体", "UMingCN,Light"},
        {"仿宋体", "UMingCN,Light"},
        {"楷体", "UMingCN,Light"},
        {"", "UMingCN,Light"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(FontName(SelectPdfFontByFace(doc.Doc(), QString::fromUtf8(c.face))), QLatin1String(c.font));
    }
    EXPECT_EQ(PdfAlignmentOfName("RIGHT"), 1);
    EXPECT_EQ(PdfAlignmentOfName("MID"), 2);
    EXPECT_EQ(PdfAlignmentOfName("CENTER"), 0);
}

// The Song face draws a Chinese character as wide as its size: five of them at 14 points fill 70;
// a line never ends inside a character.
TEST(PdfWriter, WrappedRowHeightCountsLinesOfBytes)
{
    PdfPage p;
    const QString five = QStringLiteral("会计凭证表");
    EXPECT_EQ(MeasureWrappedRowHeight(p.page, p.simSun, 70.5f, QString(), 14), 20);
    EXPECT_EQ(MeasureWrappedRowHeight(p.page, p.simSun, 70.5f, five, 14), 20) << "one full line";
    EXPECT_EQ(MeasureWrappedRowHeight(p.page, p.simSun, 70.5f, five + QLatin1Char('a'), 14), 34) << "one byte more";
    EXPECT_EQ(MeasureWrappedRowHeight(p.page, p.simSun, 70.5f, five + five + five, 14), 46);
    EXPECT_EQ(MeasureWrappedRowHeight(p.page, p.simSun, 5, five, 14), 20) << "nothing fits";
    EXPECT_FALSE(p.doc.Failed());
}

TEST(PdfWriter, PageWidensByWholeFactorsWithinTheLargestPage)
{
    struct Case {
        const char* what;
        float paper, printable;
        double templateWidth;
        float paperAfter, printableAfter;
    };
    const float k = kPdfPointsPerTenthMm;
    const Case cases[] = {
        {"W = 3P stays", 2970, 500, 300, 2970, 500},
        {"W = 1.5P doubles", 2970, 800, 240, 5940, 5940 * k - 40},
        {"300 units on 770 points double", 2970, 770, 300, 5940, 5940 * k - 40},
        {"W under P stays", 2970, 800, 100, 2970, 800},
        {"no printable width widens nothing", 2970, 0.5f, 300, 2970, 0.5f},
        {"never beyond 14400 points", 2970, 100, 10001, 2970 * 17, 2970 * 17 * k - 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PdfPage p;
        QList<float> widths{1, 3};
        float paper = c.paper, printable = c.printable;
        WidenPageForColumns(p.page, widths, paper, printable, c.templateWidth, 40);
        EXPECT_FLOAT_EQ(paper, c.paperAfter);
        EXPECT_NEAR(printable, c.printableAfter, 0.01);
        EXPECT_LE(paper * k, kPdfLargestPage);
        if (paper != c.paper) {
            EXPECT_NEAR(widths[0] + widths[1], printable, 0.01);
            EXPECT_NEAR(widths[1], 3 * widths[0], 0.01);
        }
        EXPECT_FALSE(p.doc.Failed());
    }
}

// What is drawn is read back from the saved file: a box narrower than 15 points still shows its
// character, a cell whose text never fits shrinks to 1 point and the document still saves, an
// underlined right-aligned cell and a dot leader draw without an error.
TEST(PdfWriter, DrawnTextReadsBackFromTheFile)
{
    MessageRecorder recorder;
    const QString path = pdfinspect::KeepPath(QStringLiteral("pdfwriter_boxes.pdf"));
    {
        PdfPage p;
        HPDF_Page_SetFontAndSize(p.page, p.simSun, 10);
        DrawPdfTextBox(p.page, 0, {QStringLiteral("窄"), 100, 700, 105, 720, false});
        DrawPdfTextBox(p.page, 2, {QStringLiteral("居中"), 100, 600, 300, 640, true});
        CQoPdfCellFont font;
        font.height = 20;
        const QString tooLong = QString(200, QChar(0x6570));
        EXPECT_EQ(FitPdfTextSize(p.page, p.simSun, PdfTextBytes(p.simSun, tooLong), 2, font.height), 1.0f);
        DrawPdfGridCell(p.page, 0, tooLong, 100, 500, 102, 520, 0, 0xFFFFFF, 0, font, p.simSun);
        font.underline = true;
        DrawPdfGridCell(p.page, 1, QStringLiteral("下划线"), 100, 400, 300, 430, 1, 0xC0C0C0, 0x0000FF, font,
                        p.simSun);
        HPDF_Page_SetFontAndSize(p.page, p.simSun, 10);
        const QString leader = FillWithDotLeader(QStringLiteral("目录"), QStringLiteral("3"), 100, p.page);
        EXPECT_TRUE(leader.startsWith(QStringLiteral("目录..")));
        EXPECT_TRUE(leader.endsWith(QStringLiteral(".3")));
        EXPECT_LE(HPDF_Page_TextWidth(p.page, PdfTextBytes(p.simSun, leader).constData()), 100);
        EXPECT_EQ(FillWithDotLeader(QStringLiteral("很长的目录名"), QStringLiteral("3"), 20, p.page),
                  QStringLiteral("很长的目录名3"));
        DrawPdfTextBox(p.page, 0, {leader, 100, 300, 200, 320, false});
        EXPECT_NE(AddPdfOutline(QStringLiteral("第一章"), p.doc.Doc(), nullptr, nullptr), nullptr);
        EXPECT_FALSE(p.doc.Failed()) << PdfErrorLine(p.doc.ErrorNo(), p.doc.DetailNo()).toStdString();
        ASSERT_TRUE(p.doc.SaveTo(path));
    }
    EXPECT_TRUE(recorder.messages.isEmpty());
    const QString text = pdfinspect::Text(path);
    EXPECT_TRUE(text.contains(QStringLiteral("窄"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("居中"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("下划线"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("目录"))) << text.toStdString();
    pdfinspect::RenderPage(path, 1, pdfinspect::KeepPath(QStringLiteral("pdfwriter_boxes")));
}

// The faces are embedded and the text layer gives back what was drawn: ASCII digits, separators
// and codes as typed, Chinese text intact even where a narrow box breaks it after every
// character, and no reader complains of the map from glyphs to characters.
TEST(PdfWriter, TextReadsBackAsTypedFromEmbeddedFaces)
{
    const QString path = pdfinspect::KeepPath(QStringLiteral("pdfwriter_text.pdf"));
    {
        PdfPage p;
        HPDF_Font hei = SelectPdfFont(p.doc.Doc(), 1);
        ASSERT_NE(hei, nullptr);
        HPDF_Page_SetFontAndSize(p.page, hei, 16);
        DrawPdfTextBox(p.page, 2, {QStringLiteral("余额及发生额表"), 50, 760, 545, 800, false});
        HPDF_Page_SetFontAndSize(p.page, p.simSun, 10);
        DrawPdfTextBox(p.page, 0, {QStringLiteral("1001 库存现金"), 50, 700, 300, 720, false});
        DrawPdfTextBox(p.page, 1, {QStringLiteral("100,000.00"), 300, 700, 400, 720, false});
        DrawPdfTextBox(p.page, 1, {QStringLiteral("-5,000.00"), 400, 700, 500, 720, false});
        DrawPdfTextBox(p.page, 0, {QStringLiteral("凭证附件清单"), 50, 500, 75, 650, false});
        CQoPdfCellFont bold;
        bold.height = 16;
        bold.weight = 700;
        DrawPdfGridCell(p.page, 2, QStringLiteral("收入支出表"), 50, 400, 300, 430, 0, 0xFFFFFF, 0, bold, hei);
        EXPECT_NE(AddPdfOutline(QStringLiteral("总账 1001"), p.doc.Doc(), nullptr, nullptr), nullptr);
        EXPECT_FALSE(p.doc.Failed()) << PdfErrorLine(p.doc.ErrorNo(), p.doc.DetailNo()).toStdString();
        ASSERT_TRUE(p.doc.SaveTo(path));
    }
    const QString text = pdfinspect::Text(path);
    for (const QString& typed : {QStringLiteral("余额及发生额表"), QStringLiteral("1001 库存现金"),
                                 QStringLiteral("100,000.00"), QStringLiteral("-5,000.00"), QStringLiteral("收入支出表")})
        EXPECT_TRUE(text.contains(typed)) << typed.toStdString() << " in " << text.toStdString();
    EXPECT_EQ(QString(text).remove(QRegularExpression(QStringLiteral("[^凭证附件清单]"))), QStringLiteral("凭证附件清单"));
    EXPECT_EQ(pdfinspect::TextWarnings(path), QString());
    EXPECT_EQ(pdfinspect::FontProblems(path), QString());
    QStringList faces;
    for (const pdfinspect::Font& f : pdfinspect::Fonts(path))
        faces << f.name.section(QLatin1Char('+'), -1) + QLatin1Char(' ') + f.type;
    faces.sort();
    EXPECT_EQ(faces, (QStringList{QStringLiteral("UMingCN,Light CID TrueType"),
                                  QStringLiteral("WenQuanYiZenHei CID TrueType")}));
    // The bookmark's title in UTF-16 (总账 1001), as readers expect it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("/Title <FEFF603B8D2600200031003000300031>"));
}

// Every character drawn shows its glyph: the library drops composite glyphs of some faces from
// the embedded subset, which leaves blanks that the text layer does not show. Each character
// stands in a square of its own; the rendered page must have ink in every square.
TEST(PdfWriter, EveryGlyphDrawnIsEmbedded)
{
    const QString characters = QStringLiteral("余额及发生收入支出总账明细借贷方向期初本累计科目代码名称拨款凭证指标"
                                              "通知单壹贰叁肆伍陆柒捌玖拾佰仟万亿元角分整￥0123456789,.-");
    QTemporaryDir dir;
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        const QString path = dir.filePath(QStringLiteral("glyphs%1.pdf").arg(kind));
        constexpr int kCell = 30, kPerRow = 18, kSize = 20;
        {
            PdfPage p;
            HPDF_Font font = SelectPdfFont(p.doc.Doc(), kind);
            ASSERT_NE(font, nullptr);
            HPDF_Page_BeginText(p.page);
            HPDF_Page_SetFontAndSize(p.page, font, kSize);
            for (int i = 0; i < characters.size(); ++i)
                HPDF_Page_TextOut(p.page, float(10 + i % kPerRow * kCell), float(800 - (i / kPerRow + 1) * kCell),
                                  PdfTextBytes(font, characters.mid(i, 1)).constData());
            HPDF_Page_EndText(p.page);
            ASSERT_TRUE(p.doc.SaveTo(path));
        }
        // One pixel a point, the page's top row first.
        const QString png = dir.filePath(QStringLiteral("glyphs%1").arg(kind));
        pdfinspect::Run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-gray"), QStringLiteral("-r"),
                                                     QStringLiteral("72"), QStringLiteral("-singlefile"), path, png});
        const QImage page(png + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        const int pageHeight = page.height();
        QString blank;
        for (int i = 0; i < characters.size(); ++i) {
            const int left = 10 + i % kPerRow * kCell;
            const int baseline = pageHeight - (800 - (i / kPerRow + 1) * kCell);
            bool ink = false;
            for (int y = baseline - kSize; y < baseline + 4 && !ink; ++y)
                for (int x = left; x < left + kSize && !ink; ++x)
                    ink = qGray(page.pixel(x, y)) < 128;
            if (!ink)
                blank += characters.at(i);
        }
        EXPECT_EQ(blank, QString()) << "characters without a glyph";
    }
}

// A library error never passes silently: the first one is kept with its line, the document is
// not saved, "创建pdf失败！" is shown and no file is left.
TEST(PdfWriter, LibraryErrorLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.pdf"));
    MessageRecorder recorder;
    {
        PdfPage p;
        HPDF_Page_SetWidth(p.page, kPdfLargestPage + 1);
        EXPECT_TRUE(p.doc.Failed());
        EXPECT_TRUE(PdfErrorLine(p.doc.ErrorNo(), p.doc.DetailNo()).startsWith(QStringLiteral("ERROR: error_no=10")));
        EXPECT_FALSE(p.doc.SaveTo(path));
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("创建pdf失败！")});
    EXPECT_EQ(PdfErrorLine(0x1015, 7), QStringLiteral("ERROR: error_no=1015, detail_no=7"));
}

TEST(PdfWriter, PagesRunAcrossTheColumnRangesFirst)
{
    const QStringList rows{"0-9", "10-19"}, columns{"0-2", "3-5", "6-7"};
    QStringList order;
    for (int n = 1; n <= 6; ++n) {
        CQoPdfCellRange r;
        ASSERT_TRUE(PageCellRange(n, rows, columns, r));
        order << QStringLiteral("%1-%2/%3-%4").arg(r.r0).arg(r.r1).arg(r.c0).arg(r.c1);
    }
    EXPECT_EQ(order, (QStringList{"0-9/0-2", "0-9/3-5", "0-9/6-7", "10-19/0-2", "10-19/3-5", "10-19/6-7"}));
    CQoPdfCellRange r;
    EXPECT_FALSE(PageCellRange(7, rows, columns, r));
    EXPECT_FALSE(PageCellRange(1, {"0--1"}, columns, r));
    EXPECT_FALSE(PageCellRange(1, {"3"}, columns, r));
}

TEST(PdfWriter, RangesNeverComeOutEmpty)
{
    EXPECT_EQ(PagedRanges({10, 10, 10, 10}, 25), (QStringList{"0-1", "2-3"}));
    EXPECT_EQ(PagedRanges({730, 10, 10}, 500), (QStringList{"0-0", "1-2"})) << "a row larger than the page stands alone";
    EXPECT_EQ(PagedRanges({10, 730, 10}, 500), (QStringList{"0-0", "1-1", "2-2"}));
    EXPECT_EQ(PagedRanges({}, 500), QStringList());
}

TEST(PdfWriter, MergedBlocksCoverTheirCellsAndRectsClipToThePage)
{
    // 2 rows × 3 columns; cell (0,1) merges over columns 1-2 and rows 0-1.
    QList<CQoCellPos> starts, ends;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            starts << CQoCellPos{j, i};
            ends << CQoCellPos{j, i};
        }
    ends[1] = CQoCellPos{2, 1};
    const auto covered = BuildMergeCoverage(2, 3, starts, ends);
    EXPECT_EQ(covered, (std::vector<std::vector<char>>{{0, 0, 1}, {0, 1, 1}}));

    const QList<float> widths{10, 20, 30}, heights{5, 7};
    CQoPdfCellRange page{1, 0, 1, 1}; // only column 1 on this page
    const CQoPdfRect rect = GridCellRect(1, 0, 2, 2, page, widths, heights);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 20) << "clipped to the page's last column";
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.bottom, 12);
}
