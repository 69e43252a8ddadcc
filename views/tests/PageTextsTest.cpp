#include "views/tests/FakeTableDoc.h"

#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

class PageTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
        doc.AddBlock(1, 1, 1, 1, QStringLiteral("摘要"));
        doc.DefineTestVariables();
    }

    void finish()
    {
        doc.Finish({});
        view = std::make_unique<CTestFormView>(&doc, 8);
        view->resize(800, 600);
        view->OnInitialUpdate();
    }

    // The text of the template copy's field after the texts were prepared for the device.
    QString prepared(int field, bool printing, bool overlay)
    {
        QImage image(10, 10, QImage::Format_RGB32);
        QPainter painter(&image);
        QoViewDC dc;
        dc.painter = &painter;
        dc.printing = printing;
        view->SetOverlayPrint(overlay);
        view->PreparePageTexts(dc);
        const QString text = view->TemplateCopy().headNotes.value(field).Words();
        view->SetOverlayPrint(false);
        // The next device starts from the template's own texts.
        view->LoadLayout();
        return text;
    }

    QString expand(const QString& text)
    {
        QString out = text;
        view->ExpandPageVariables(out);
        return out;
    }

    CFakeTableDoc doc;
    std::unique_ptr<CTestFormView> view;
};

// The page number and page count of a printout split over page rows and page columns.
TEST_F(PageTextsTest, PageVariablesCountRowAndColumnPages)
{
    finish();
    view->SetPagination(2, 3, 0, 1);
    EXPECT_EQ(expand(QStringLiteral("第#pp页 共#pt页")), QStringLiteral("第2(1-2)页 共6(2×3)页"));
    view->SetPagination(2, 3, 1, 2);
    EXPECT_EQ(expand(QStringLiteral("#pp")), QStringLiteral("6(2-3)"));
    // Columns on one page: plain numbers.
    view->SetPagination(4, 1, 2, 0);
    EXPECT_EQ(expand(QStringLiteral("#pp/#pt")), QStringLiteral("3/4"));
    // The operator's start page is the first page's number.
    doc.SetPrintStartPage(11);
    EXPECT_EQ(expand(QStringLiteral("#printstartpage")), QStringLiteral("13"));
}

// Replacement is textual and in list order: a name runs into the letters after it, an earlier
// short name shadows a longer one that begins with it, and a name nobody defines stays.
TEST_F(PageTextsTest, VariablesAreReplacedInListOrder)
{
    doc.SetVariable(QStringLiteral("#co_name2"), QStringLiteral("第二单位"), QString());
    finish();
    EXPECT_EQ(expand(QStringLiteral("#co_name明细账")), QStringLiteral("澜启星示范单位明细账"));
    EXPECT_EQ(expand(QStringLiteral("#co_name2")), QStringLiteral("澜启星示范单位2"));
    EXPECT_EQ(expand(QStringLiteral("#yy年#mm月#dd日")), QStringLiteral("2026年12月14日"));
    EXPECT_EQ(expand(QStringLiteral("#nosuch 单位")), QStringLiteral("#nosuch 单位"));
}

// Fields without content take it from their name; the page-number fields print only in their
// own kind of output.
TEST_F(PageTextsTest, ThePageNumberFieldsShowOnlyWhereTheyPrint)
{
    doc.AddField(1, 0, 1010, 0, 0, QStringLiteral("页码"), QString());
    doc.AddField(1, 0, 1080, 1, 0, QStringLiteral("套打页码"), QString());
    doc.AddField(0, 0, 1010, 0, 0, QStringLiteral("单位主体名"), QString());
    doc.AddField(0, 0, 1060, 0, 0, QStringLiteral("当前时间"), QString());
    doc.AddField(0, 1, 1010, 0, 0, QStringLiteral("制表操作员"), QString());
    doc.AddField(0, 1, 1060, 0, 0, QStringLiteral("会计主管名"), QString());
    doc.AddField(0, 2, 1060, 0, 0, QStringLiteral("说明"), QStringLiteral("#normal_print仅正式打印"));
    finish();
    view->SetPagination(1, 1, 0, 0);
    struct Case {
        int field;
        bool printing;
        bool overlay;
        const char* text;
    } cases[] = {
        {0, false, false, ""},
        {0, true, false, "第 1 页"},
        {0, true, true, ""},
        {1, false, false, ""},
        {1, true, false, ""},
        {1, true, true, "1"},
        {2, false, false, "澜启星示范单位"},
        {3, true, true, "2026年12月14日"},
        {4, false, false, "李会计"},
        {5, false, false, "王主管"},
        {6, false, false, ""},
        {6, true, false, "仅正式打印"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " printing " << c.printing << " overlay " << c.overlay);
        EXPECT_EQ(prepared(c.field, c.printing, c.overlay), QString::fromUtf8(c.text));
    }
}

TEST_F(PageTextsTest, BlockTextsBreakAtABackslash)
{
    EXPECT_EQ(CQoFormView::BlockTextLines(QStringLiteral("借方\\贷方")), (QStringList{QStringLiteral("借方"), QStringLiteral("贷方")}));
    EXPECT_EQ(CQoFormView::BlockTextLines(QStringLiteral("借方\\\\贷方")), QStringList{QStringLiteral("借方\\贷方")});
    EXPECT_EQ(CQoFormView::BlockTextLines(QStringLiteral("一\\二\\\\三")), (QStringList{QStringLiteral("一"), QStringLiteral("二\\三")}));
    EXPECT_EQ(CQoFormView::BlockTextLines(QString()), QStringList{QString()});
}

// A printed field reaches to the next field right of it on its side and row; the page-number
// fields have no end.
TEST_F(PageTextsTest, FieldsSpanToTheNextFieldOfTheirRow)
{
    doc.AddField(0, 0, 1060, 0, 0, QStringLiteral("乙"), QStringLiteral("乙"));
    doc.AddField(0, 0, 1010, 0, 0, QStringLiteral("甲"), QStringLiteral("甲"));
    doc.AddField(0, 1, 1030, 0, 0, QStringLiteral("丙"), QStringLiteral("丙"));
    doc.AddField(1, 0, 1080, 0, 0, QStringLiteral("丁"), QStringLiteral("丁"));
    doc.AddField(1, 0, 1040, 0, 0, QStringLiteral("页码"), QString());
    const CQoFormList& form = doc.Form();
    EXPECT_EQ(CQoFormView::FieldSpan(form, form.headNotes[1]), qMakePair(100, 600));
    EXPECT_EQ(CQoFormView::FieldSpan(form, form.headNotes[0]), qMakePair(600, 1000));
    EXPECT_EQ(CQoFormView::FieldSpan(form, form.headNotes[2]), qMakePair(300, 1000));
    EXPECT_EQ(CQoFormView::FieldSpan(form, form.headNotes[3]), qMakePair(800, 1000));
    EXPECT_EQ(CQoFormView::FieldSpan(form, form.headNotes[4]), qMakePair(400, -1));
}

// What is drawn in overlay printing: the title only with the template's flag, printed fields
// only with their own.
TEST_F(PageTextsTest, OverlayPrintingDrawsOnlyMarkedTexts)
{
    doc.Form().SetName(QStringLiteral("#co_name总账"));
    doc.AddField(0, 0, 1010, 0, 0, QStringLiteral("单位"), QStringLiteral("单位：#co_name"));
    finish();
    view->SetPagination(1, 1, 0, 0);
    view->SetPrinterScales(0.7085, 0.7085, 1.8);
    const auto printed = [&](bool overlay) {
        QImage page(2200, 1600, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        QoViewDC dc;
        dc.painter = &painter;
        dc.printing = true;
        view->SetOverlayPrint(overlay);
        view->OnDraw(dc);
        view->SetOverlayPrint(false);
        painter.end();
        return page;
    };
    const auto inked = [](const QImage& page, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < page.width(); ++x)
                n += page.pixel(x, y) != qRgb(255, 255, 255);
        }
        return n;
    };
    const QoViewDC printing{nullptr, true, 0};
    const int titleTop = view->RowPosition(false, 0, printing, QStringLiteral("TOPIC"));
    const int headTop = view->RowPosition(false, 0, printing, QStringLiteral("HEAD"));
    const int blockTop = view->RowPosition(false, 0, printing, QStringLiteral("FORMHEAD"));

    const QImage normal = printed(false);
    EXPECT_GT(inked(normal, titleTop, headTop), 0);
    EXPECT_GT(inked(normal, headTop, blockTop), 0);
    const QImage overlay = printed(true);
    EXPECT_EQ(inked(overlay, titleTop, headTop), 0);
    EXPECT_EQ(inked(overlay, headTop, blockTop), 0);

    doc.Form().SetPackedFlags(2);
    doc.Form().headNotes[0].GetLong(CQoFormHeadNote::ColUse) = 1;
    view->LoadLayout();
    const QImage marked = printed(true);
    EXPECT_GT(inked(marked, titleTop, headTop), 0);
    EXPECT_GT(inked(marked, headTop, blockTop), 0);
}

} // namespace
