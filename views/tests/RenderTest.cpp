#include "views/tests/FakeTableDoc.h"

#include "controls/app/CtrlFonts.h"
#include "foundation/util/InstalledFonts.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

namespace {

// COLORREF values are 0x00BBGGRR.
constexpr int kGrid = 0xC08000;   // the inner grid, a blue
constexpr int kBorder = 0x000090; // the border, a dark red
constexpr int kBack = 0xE0FFFF;   // the screen background of the cells, a pale yellow
constexpr int kTitle = 0x800000;  // the title, a navy blue

// A small journal as an accountant sees it: title, unit and date over the table, a period to
// fill in, a two-row column head, six rows with some cells empty, manager and page number below.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallChineseFontSubstitutes();
        doc.Form().SetName(QStringLiteral("#co_name明细账"));
        doc.Form().SetTopNum(2);
        doc.AddColumn(101, 1616, 0, 0, QStringLiteral("摘要"));
        doc.AddColumn(102, 1212, 2, 2, QStringLiteral("借方/NUMBER/RIGHT"));
        doc.AddColumn(103, 1212, 2, 2, QStringLiteral("贷方/NUMBER/RIGHT"));
        doc.AddColumn(104, 1010, 0, 0, QStringLiteral("备注/STRING/LEFT/1110"));
        doc.AddBlock(1, 1, 1, 2, QStringLiteral("摘要"));
        doc.AddBlock(2, 1, 3, 1, QStringLiteral("金额"));
        doc.AddBlock(2, 2, 2, 2, QStringLiteral("借方"));
        doc.AddBlock(3, 2, 3, 2, QStringLiteral("贷方"));
        doc.AddBlock(4, 1, 4, 2, QStringLiteral("备注\\说明"));
        doc.AddField(0, 0, 1000, 0, 0, QStringLiteral("单位"), QStringLiteral("单位：#co_name"));
        doc.AddField(0, 0, 1070, 0, 0, QStringLiteral("当前时间"), QString());
        doc.AddField(0, 1, 1210, 0, 1, QStringLiteral("期间"), QString());
        doc.AddField(1, 0, 1000, 0, 0, QStringLiteral("主管名"), QStringLiteral("会计主管：#co_manager"));
        doc.AddField(1, 0, 1080, 0, 0, QStringLiteral("页码"), QString());
        doc.DefineTestVariables();
        doc.Finish({{QStringLiteral("期初余额"), QStringLiteral("1234.5"), QString(), QString()},
                    {QStringLiteral("购入办公用品"), QString(), QStringLiteral("320"), QStringLiteral("发票")},
                    {QStringLiteral("收到拨款"), QStringLiteral("50000"), QString(), QString()},
                    {QString(), QString(), QString(), QString()},
                    {QStringLiteral("支付水电费"), QString(), QStringLiteral("1288.35"), QString()},
                    {QStringLiteral("本月合计"), QStringLiteral("51234.5"), QStringLiteral("1608.35"), QString()}});
        doc.SetHeadCell(0, 1, 0, QStringLiteral("2026年12月"));
        CQoPageSet& page = doc.PageSettings();
        // Loading gives a print spacing below 1 the screen spacing.
        page.SetValue(CQoPageSet::ColPrtPageRow, page.Value(CQoPageSet::ColPageRow));
        page.SetValue(CQoPageSet::ColFormLine, kGrid);
        page.SetValue(CQoPageSet::ColOutBox, kBorder);
        page.SetValue(CQoPageSet::ColBackground, kBack);
        page.SetValue(CQoPageSet::ColTopicColor, kTitle);
        view = std::make_unique<CTestFormView>(&doc);
    }

    static QString picture(const char* name)
    {
        return QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(name);
    }

    static int inked(const QImage& image, int top, int bottom, QRgb colour = 0)
    {
        int n = 0;
        for (int y = qMax(0, top); y < qMin(bottom, image.height()); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y) | 0xff000000;
                n += colour ? p == colour : p != qRgb(255, 255, 255) && p != (ColorOfColorRef(kBack).rgb() | 0xff000000);
            }
        }
        return n;
    }

    CFakeTableDoc doc;
    std::unique_ptr<CTestFormView> view;
};

TEST_F(RenderTest, TheScreenShowsThePageWithGridColoursAndMarks)
{
    view->resize(900, 480);
    view->OnInitialUpdate();
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(image.save(picture("views_screen.png")));

    const QoViewDC dc;
    const int bodyTop = view->RowPosition(false, 0, dc, QStringLiteral("TEXT"));
    const int middle = view->RowPosition(true, 0, dc, QStringLiteral("TEXT")) + 3;
    const QRgb grid = ColorOfColorRef(kGrid).rgb();
    const QRgb border = ColorOfColorRef(kBorder).rgb();
    // Inner lines at every computed column edge, the border left of the first.
    for (int c = 1; c < view->ColumnCount(); ++c)
        EXPECT_EQ(image.pixel(view->GridLineX(c, false, QStringLiteral("TEXT")), middle), grid) << "column " << c;
    EXPECT_EQ(image.pixel(view->GridLineX(0, false, QStringLiteral("TEXT")) - 2, middle), border);
    // Row lines at the top of every body row that fits, data or not.
    const int x = view->GridLineX(0, false, QStringLiteral("TEXT")) + 5;
    for (int r = 1; r < view->RowCount(false); ++r)
        EXPECT_EQ(image.pixel(x, view->RowPosition(false, r, dc, QStringLiteral("TEXT"))), grid) << "row " << r;
    // The border closes the table under the last row that fits.
    EXPECT_EQ(image.pixel(x, view->RowPosition(false, 0, dc, QStringLiteral("FOOT"))), border);
    ASSERT_GT(view->RowCount(false), 6);

    // The cells of the rows with data on the background colour; an empty one, an empty amount
    // among them, is drawn empty in edit mode too: the document view draws its body cells plainly.
    ASSERT_TRUE(view->IsEditMode());
    const QRect empty = view->CellRect(1, 1, QStringLiteral("TEXT"), dc);
    EXPECT_EQ(image.pixel(empty.left() + 2, empty.top() + 2), ColorOfColorRef(kBack).rgb());
    ASSERT_TRUE(view->drawn.contains({1, 1}));
    EXPECT_EQ(view->drawn.value({1, 1}), QString());
    EXPECT_EQ(view->drawn.value({3, 0}), QString());
    EXPECT_EQ(view->drawn.value({0, 1}), QStringLiteral("1,234.50"));
    EXPECT_FALSE(view->drawn.contains({6, 0}));
    // The marks stay with the form view's marked drawing, which fills an empty body cell in edit
    // mode with half as many marks as its length.
    QImage scratch(200, 50, QImage::Format_RGB32);
    QPainter painter(&scratch);
    QoViewDC marked;
    marked.painter = &painter;
    view->DrawCellTextMarked(1, 1, marked, QString(), QStringLiteral("LEFT"), QStringLiteral("TEXT"), 0, 12);
    painter.end();
    EXPECT_EQ(view->drawn.value({1, 1}), QString(6, QChar(0x25A1)));

    // The title in its colour, the unit and date, the period, the column head and the foot.
    const int head = view->RowPosition(false, 0, dc, QStringLiteral("HEAD"));
    EXPECT_GT(inked(image, 0, head, ColorOfColorRef(kTitle).rgb()), 20);
    EXPECT_GT(inked(image, head, view->RowPosition(false, 1, dc, QStringLiteral("HEAD"))), 20);
    EXPECT_GT(inked(image, view->RowPosition(false, 1, dc, QStringLiteral("HEAD")),
                    view->RowPosition(false, 0, dc, QStringLiteral("FORMHEAD"))), 20);
    EXPECT_GT(inked(image, view->RowPosition(false, 0, dc, QStringLiteral("FORMHEAD")) + 2, bodyTop - 1), 50);
    const int foot = view->RowPosition(false, 0, dc, QStringLiteral("FOOT"));
    EXPECT_GT(inked(image, foot + 2, foot + 20), 20);
}

TEST_F(RenderTest, ThePrintedPageHasTheSameLayoutOnPaper)
{
    view->resize(900, 480);
    view->OnInitialUpdate();
    // A landscape A4 sheet at 150 dots per inch.
    const double dpi = 150;
    view->SetPrinterScales(dpi / 253.94735772853, dpi / 253.94735772853, dpi / 100);
    view->SetPagination(1, 1, 0, 0);
    const QSize size = view->PageSize(true);
    const QImage page = PrintToImage(*view, size, dpi);
    EXPECT_TRUE(page.save(picture("views_print.png")));

    const QoViewDC dc{nullptr, true, 0};
    const int middle = view->RowPosition(true, 0, dc, QStringLiteral("TEXT")) + 5;
    for (int c = 1; c < view->ColumnCount(); ++c)
        EXPECT_EQ(page.pixel(view->GridLineX(c, true, QStringLiteral("TEXT")), middle), ColorOfColorRef(kGrid).rgb())
            << "column " << c;
    // The table ends at the right margin.
    const QMargins margins = view->GetMargins(true);
    EXPECT_EQ(view->Edges().last(), size.width() - margins.right());
    // No marks and no screen background on paper.
    const QRect empty = view->CellRect(1, 1, QStringLiteral("TEXT"), dc);
    EXPECT_EQ(page.pixel(empty.center()), qRgb(255, 255, 255));
    // The page number prints on a normal printout.
    const int foot = view->RowPosition(false, 0, dc, QStringLiteral("FOOT"));
    const int pageNumberX = view->ColumnX(800, true, QStringLiteral("FOOT"));
    int ink = 0;
    for (int y = foot; y < foot + 40 && y < page.height(); ++y) {
        for (int xx = pageNumberX; xx < page.width(); ++xx)
            ink += page.pixel(xx, y) != qRgb(255, 255, 255);
    }
    EXPECT_GT(ink, 20);
}

} // namespace
