/*
 * Runs the print and preview commands of a table view on a fake document and checks which pages
 * come out. makeDocument fills the document, lays out a view over it and fixes ten rows to a page,
 * so the row pages follow from the row count. The dialog scope answers for the print dialogs and
 * holds the path of the PDF, while the view collects a pair of row page and column page, both
 * counted from 0, as it paints. That list grows from job to job, so a test that prints again
 * clears it first.
 */
#include "views/tests/PrintTestSupport.h"

#include "controls/app/CtrlFonts.h"
#include "foundation/util/InstalledFonts.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "views/PaperSizes.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QPrintPreviewWidget>

namespace {

using Pages = QList<QPair<int, int>>;

// Members are destroyed in reverse order: the view goes before the document it points to, and the
// dialogs before the temporary directory their PDF lies in.
class FormViewPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallPaperChecks();
        dialogs = std::make_unique<PrintDialogsScope>(dir.filePath(QStringLiteral("out.pdf")));
    }
    // The hooks are set through a free function and not held by the fixture, so they are cleared
    // here before its objects go.
    void TearDown() override { SetQoPrintHooks({}); }

    // Columns of 10, 20 and 20 characters; the first frozen when asked.
    void makeDocument(int rows, int emptyRows = 0, int frozen = 0, int frozenWidth = 10)
    {
        // The width in characters sits in the hundreds: 10 gives 1010 and 40 gives 4010.
        doc.AddColumn(101, frozenWidth * 100 + 10, 0, 0, QStringLiteral("摘要"));
        doc.AddColumn(102, 2010, 0, 0, QStringLiteral("单位"));
        doc.AddColumn(103, 2012, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
        doc.AddBlock(1, 1, 1, 1, QStringLiteral("摘要"));
        doc.AddBlock(2, 1, 2, 1, QStringLiteral("单位"));
        doc.AddBlock(3, 1, 3, 1, QStringLiteral("金额"));
        // The hundreds carry the number of frozen columns: 1 gives 10100, which the view reads
        // back as one frozen column.
        if (frozen)
            doc.Form().SetPackedFlags(10000 + 100 * frozen);
        QList<QStringList> body;
        for (int i = 0; i < rows; ++i)
            body << QStringList{QStringLiteral("第%1行").arg(i + 1), QStringLiteral("单位"), QString::number(i + 1)};
        // The empty rows come after the filled ones, so they are trailing rows, which edit mode
        // leaves out of a print.
        for (int i = 0; i < emptyRows; ++i)
            body << QStringList{QString(), QString(), QString()};
        doc.Finish(body);
        view = std::make_unique<CPrintTestView>(&doc, 400);
        view->resize(800, 500);
        view->OnInitialUpdate();
        // With ten rows to a page the breaks do not depend on font metrics: 25 rows make pages of
        // 10, 10 and 5.
        view->rowsPerPage = 10;
    }

    QTemporaryDir dir;
    CRightsApp app;
    CFakePrinterDriver printer;
    MessageRecorder recorder;
    std::unique_ptr<PrintDialogsScope> dialogs;
    CFakeTableDoc doc;
    std::unique_ptr<CPrintTestView> view;
};

// Nothing is frozen here, so the three columns share column page 0 and the three row pages are the
// whole job.
TEST_F(FormViewPrintTest, RowPagesAndColumnPagesPrintInRowPageOrder)
{
    makeDocument(25);
    view->OnFilePrint();
    EXPECT_EQ(dialogs->offered, 3);
    EXPECT_EQ(view->pages, (Pages{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_TRUE(view->HasPrinted());
    EXPECT_EQ(PdfPageCount(dialogs->pdfPath), 3);
}

TEST_F(FormViewPrintTest, ColumnPagesFollowTheFrozenColumns)
{
    makeDocument(25, 0, 1);
    ASSERT_EQ(view->FrozenColumns(), 1);
    view->OnFilePrint();
    // Three row pages times two column pages. The column pages of one row page come out together
    // before the next row page starts.
    EXPECT_EQ(dialogs->offered, 6);
    EXPECT_EQ(view->pages, (Pages{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
    int first = -1;
    int last = -1;
    // Column 0 is frozen, so the second column page has just column 2 of its own. The return value
    // is the number of column pages; first and last start at -1 to show that both are written.
    EXPECT_EQ(view->ColumnPages(1, &first, &last), 2);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
    // The working widths come back after each page.
    EXPECT_EQ(view->WorkingWidths(), view->Widths());
}

// The frozen column is 40 characters wide instead of 10. No room is left beside it to split the
// others over column pages, so the job has 3 pages and not the 6 of the test before.
TEST_F(FormViewPrintTest, FrozenColumnsWiderThanThePaperGiveOneColumnPage)
{
    makeDocument(25, 0, 1, 40);
    view->OnFilePrint();
    EXPECT_EQ(dialogs->offered, 3);
    EXPECT_EQ(view->pages, (Pages{{0, 0}, {1, 0}, {2, 0}}));
}

// 55 rows make six row pages, of which the range 1 to 3 is printed. The dialog's range counts from
// 1, the recorded row pages from 0.
TEST_F(FormViewPrintTest, TheStartPageGoesOnByThePagesPrinted)
{
    makeDocument(55);
    doc.SetPrintStartPage(7);
    dialogs->from = 1;
    dialogs->to = 3;
    view->OnFilePrint();
    EXPECT_EQ(dialogs->dialogRuns, 1); // the start page was asked
    EXPECT_EQ(view->pages, (Pages{{0, 0}, {1, 0}, {2, 0}}));
    // Pages 7, 8 and 9 were used, so the next job starts at 10. The first and last printed page
    // are kept as positions in the job, 1 and 3, not as the numbers on the paper.
    EXPECT_EQ(doc.PrintStartPage(), 10);
    EXPECT_EQ(doc.FirstPrintedPage(), 1);
    EXPECT_EQ(doc.LastPrintedPage(), 3);

    // A cancelled start page prints nothing and keeps the number.
    view->pages.clear();
    dialogs->dialogAnswer = [](QDialog*) { return int(QDialog::Rejected); };
    view->OnFilePrint();
    EXPECT_TRUE(view->pages.isEmpty());
    EXPECT_FALSE(view->HasPrinted());
    EXPECT_EQ(doc.PrintStartPage(), 10);
}

// Mode 1 prints odd numbers, mode 2 even ones and mode 0 both. The number tested is the printed
// one, start page plus row page, and a start of 0 counts like 1. With mode 1 and start 2, row page
// 0 is number 2 and is skipped, while row pages 1, 3 and 5 are numbers 3, 5 and 7.
TEST_F(FormViewPrintTest, OddAndEvenPagesFollowThePrintedNumbers)
{
    struct Case {
        int mode;
        int start;
        QList<int> rowPages;
    } const cases[] = {
        {1, 0, {0, 2, 4}},
        {1, 2, {1, 3, 5}},
        {2, 0, {1, 3, 5}},
        {2, 3, {1, 3, 5}},
        {0, 0, {0, 1, 2, 3, 4, 5}},
    };
    makeDocument(55);
    for (const Case& c : cases) {
        view->pages.clear();
        view->SetOddEvenMode(c.mode);
        // A job moves the start page on, so each case sets its own again.
        doc.SetPrintStartPage(c.start);
        view->OnFilePrint();
        QList<int> printed;
        for (const auto& page : std::as_const(view->pages))
            printed << page.first;
        EXPECT_EQ(printed, c.rowPages) << "mode " << c.mode << " start " << c.start;
    }
    // The toggles switch the mode on and off.
    view->SetOddEvenMode(0);
    // The modes exclude each other: 43413 goes straight from 1 to 2, and the same command again
    // goes back to 0.
    EXPECT_TRUE(view->RunCommand(43412));
    EXPECT_EQ(view->OddEvenMode(), 1);
    EXPECT_TRUE(view->RunCommand(43413));
    EXPECT_EQ(view->OddEvenMode(), 2);
    EXPECT_TRUE(view->RunCommand(43413));
    EXPECT_EQ(view->OddEvenMode(), 0);
}

TEST_F(FormViewPrintTest, TrailingEmptyRowsInEditModeAreNeitherPreviewedNorPrinted)
{
    makeDocument(20, 5);
    ASSERT_TRUE(view->IsEditMode());
    ASSERT_EQ(view->BodyRows(), 25);
    // 20 of the 25 rows have data, which makes two pages; with the empty rows there would be a
    // third.
    EXPECT_EQ(view->PrintableRowCount(), 20);
    view->OnFilePrint();
    EXPECT_EQ(view->pages, (Pages{{0, 0}, {1, 0}}));
    // The rows are left out for the job alone; the view still has them afterwards.
    EXPECT_EQ(view->BodyRows(), 25);

    view->pages.clear();
    // Takes the place of the preview window. The printer is turned to a PDF file so that the paint
    // callback has somewhere to draw, and the painted pages land in the same list as printed ones.
    dialogs->previewPaint = [&](QPrinter& p, const std::function<void(QPrinter*)>& paint) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("preview.pdf")));
        paint(&p);
    };
    view->OnFilePrintPreview();
    EXPECT_EQ(dialogs->previews, 1);
    EXPECT_EQ(view->pages, (Pages{{0, 0}, {1, 0}}));
    EXPECT_EQ(view->BodyRows(), 25);

    // Outside edit mode every row prints.
    view->SetEditMode(false);
    EXPECT_EQ(view->PrintableRowCount(), 25);
}

TEST_F(FormViewPrintTest, NoRowFittingAPageRefusesWithoutAJob)
{
    makeDocument(25);
    // The fixed ten rows are given up and the row spacing is made far larger than a page. The
    // refusal comes before a dialog is shown or a PDF file is created.
    view->rowsPerPage = 0;
    view->PageSet().SetValue(CQoPageSet::ColPrtPageRow, 30000);
    view->OnFilePrint();
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("行距太大，或纸张太小！")});
    EXPECT_EQ(dialogs->shown, 0);
    EXPECT_TRUE(view->pages.isEmpty());
    EXPECT_FALSE(view->HasPrinted());
    EXPECT_FALSE(QFileInfo::exists(dialogs->pdfPath));
}

TEST_F(FormViewPrintTest, WithoutThePrintRightNothingPrintsButThePreviewShows)
{
    makeDocument(25);
    // The fake application refuses right 17 and records that it was asked. The print command stops
    // before its dialog, while the preview further down still paints its three pages.
    app.denied << 17;
    view->OnFilePrint();
    EXPECT_TRUE(app.asked.contains(17));
    EXPECT_EQ(dialogs->shown, 0);
    EXPECT_TRUE(view->pages.isEmpty());
    EXPECT_FALSE(view->HasPrinted());

    dialogs->previewPaint = [&](QPrinter& p, const std::function<void(QPrinter*)>& paint) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("preview.pdf")));
        paint(&p);
    };
    view->OnFilePrintPreview();
    EXPECT_EQ(view->pages.size(), 3);
}

TEST_F(FormViewPrintTest, APaperThePrinterRefusesPrintsNothing)
{
    makeDocument(25);
    // Page settings are in tenths of a millimetre, so this left margin is 3 mm. The message comes
    // before the print dialog and ends the job.
    view->PageSet().SetValue(CQoPageSet::ColPageLeft, 30);
    view->OnFilePrint();
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("左边距太小！")});
    EXPECT_EQ(dialogs->shown, 0);
    EXPECT_FALSE(view->HasPrinted());
}

// The journal of the picture tests, 25 rows long, printed to PDF with the page number below.
TEST(FormViewPrintPdf, AFixtureDocumentPrintsToPdfWithItsPageNumbers)
{
    InstallChineseFontSubstitutes();
    InstallPaperChecks();
    CRightsApp app;
    CFakePrinterDriver printer;
    const QString pdf = QCoreApplication::applicationDirPath() + QStringLiteral("/views_print.pdf");
    // The PDF stays beside the test program after a run, so an old one is removed first; otherwise
    // it could pass for the output of this run.
    QFile::remove(pdf);
    PrintDialogsScope dialogs(pdf);

    CFakeTableDoc doc;
    doc.Form().SetName(QStringLiteral("#co_name明细账"));
    doc.AddColumn(101, 1616, 0, 0, QStringLiteral("摘要"));
    doc.AddColumn(102, 1212, 2, 2, QStringLiteral("借方/NUMBER/RIGHT"));
    doc.AddColumn(103, 1212, 2, 2, QStringLiteral("贷方/NUMBER/RIGHT"));
    doc.AddBlock(1, 1, 1, 1, QStringLiteral("摘要"));
    doc.AddBlock(2, 1, 2, 1, QStringLiteral("借方"));
    doc.AddBlock(3, 1, 3, 1, QStringLiteral("贷方"));
    doc.AddField(0, 0, 1000, 0, 0, QStringLiteral("单位"), QStringLiteral("单位：#co_name"));
    // The first argument 0 puts a field in the head, 1 in the foot. The foot field has no text of
    // its own, yet the page number must appear on each page.
    doc.AddField(1, 0, 1080, 0, 0, QStringLiteral("页码"), QString());
    // Gives #co_name its value, which the form name and the head field need; the expected title
    // below has it filled in.
    doc.DefineTestVariables();
    QList<QStringList> rows;
    for (int i = 0; i < 25; ++i)
        rows << QStringList{QStringLiteral("凭证摘要%1").arg(i + 1), QString::number((i + 1) * 100), QString()};
    doc.Finish(rows);
    doc.PageSettings().SetValue(CQoPageSet::ColPrtPageRow, 60);
    CPrintTestView view(&doc);
    view.resize(900, 480);
    view.OnInitialUpdate();
    view.rowsPerPage = 10;
    view.OnFilePrint();

    // Asserted, as the checks that follow read the same PDF.
    ASSERT_EQ(PdfPageCount(pdf), 3);
    // The page settings' A4 laid landscape, as the printer check chose it.
    EXPECT_EQ(PdfPageSize(pdf), QStringLiteral("842 x 595 pts (A4)"));
    const QString text = PdfText(pdf);
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(text.contains(QStringLiteral("第%1页").arg(page))) << page;
    EXPECT_FALSE(text.contains(QStringLiteral("第4页")));
    EXPECT_TRUE(text.contains(QStringLiteral("凭证摘要25")));
    EXPECT_TRUE(text.contains(QStringLiteral("澜启星示范单位明细账")));

    // The preview shows the same pages; its picture stays beside the PDF.
    dialogs.previewPaint = [](QPrinter& p, const std::function<void(QPrinter*)>& paint) {
        // The widget paints through its paintRequested signal, which updatePreview emits, so the
        // connection is made first and the page count read last. The lambda may hold paint by
        // reference because the widget dies before this function returns.
        QPrintPreviewWidget widget(&p);
        QObject::connect(&widget, &QPrintPreviewWidget::paintRequested, &widget, [&paint](QPrinter* target) { paint(target); });
        widget.resize(900, 700);
        widget.setViewMode(QPrintPreviewWidget::SinglePageView);
        widget.fitInView();
        widget.updatePreview();
        EXPECT_EQ(widget.pageCount(), 3);
        widget.grab().toImage().save(QCoreApplication::applicationDirPath() + QStringLiteral("/views_preview.png"));
    };
    view.OnFilePrintPreview();
    EXPECT_EQ(dialogs.previews, 1);
    // This test has no fixture, so it clears the hooks itself.
    SetQoPrintHooks({});
}

} // namespace
