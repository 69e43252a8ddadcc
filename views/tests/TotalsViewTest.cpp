/*
 * Checks the column totals drawn under a table, on screen and on paper, and how a form view marks
 * and commits body cells. The fixture builds 25 rows holding 1 to 25, so each expected total is
 * the sum of a run of whole numbers. Its tests call open() first and then draw(), which runs
 * ComputeTotals on a device context and returns the foot texts that the view recorded. One test
 * prints to a PDF and reads the text back, so the totals are also checked through the whole print
 * path. The last test drives the commit of a cell against a document that can refuse a value.
 */
#include "views/tests/PrintTestSupport.h"

#include "foundation/util/InstalledFonts.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "views/PaperSizes.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// The texts drawn in the column-foot rows, by (row, first column).
class CTotalsView : public CPrintTestView {
public:
    using CPrintTestView::CPrintTestView;
    // Records the text before passing it on, so the normal drawing still runs. A second text for
    // the same foot row and first column would replace the first; the last column is not kept.
    void DrawFootText(QoViewDC& dc, const QString& text, int c1, int c2, int footRow, const QString& alignment) override
    {
        foot[qMakePair(footRow, c1)] = text;
        CPrintTestView::DrawFootText(dc, text, c1, c2, footRow, alignment);
    }
    QHash<QPair<int, int>, QString> foot;
};

class TotalsViewTest : public ::testing::Test {
protected:
    // 25 rows of 1 to 25 under a label column; the amount column sums.
    void open(int footRows, int packed = 0)
    {
        // Column 0 carries the label and column 1 the amounts, which is why the expected foot keys
        // end in 0 or 1.
        doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
        doc.AddColumn(102, 1212, 2, 2, QStringLiteral("金额/NUMBER/RIGHT/0010"));
        doc.AddBlock(1, 1, 1, 1, QStringLiteral("摘要"));
        doc.AddBlock(2, 1, 2, 1, QStringLiteral("金额"));
        if (packed)
            doc.Form().SetPackedFlags(packed);
        QList<QStringList> rows;
        for (int i = 1; i <= 25; ++i)
            rows << QStringList{QStringLiteral("第%1行").arg(i), QString::number(i)};
        doc.Finish(rows, footRows);
        view = std::make_unique<CTotalsView>(&doc, 8);
        view->resize(800, 600);
        view->OnInitialUpdate();
        // Ten rows a page put the values 1 to 10, 11 to 20 and 21 to 25 on pages that begin at
        // rows 0, 10 and 20.
        view->rowsPerPage = 10;
        image = QImage(1200, 1200, QImage::Format_RGB32);
    }

    // The foot texts of the screen, or of the printed page that begins at the row.
    QHash<QPair<int, int>, QString> draw(bool printing, int firstRow = 0)
    {
        // Without this, texts of an earlier draw() would stay in the hash and break the exact
        // comparisons. The painter needs the image that open() creates.
        view->foot.clear();
        QPainter painter(&image);
        QoViewDC dc;
        dc.painter = &painter;
        dc.printing = printing;
        dc.firstRow = firstRow;
        view->ComputeTotals(dc);
        return view->foot;
    }

    using Foot = QHash<QPair<int, int>, QString>;
    CFakeTableDoc doc;
    // Declared after the document it points to, so it is destroyed first.
    std::unique_ptr<CTotalsView> view;
    QImage image;
};

TEST_F(TotalsViewTest, OneFootRowShowsTheTotalOnScreenAndTheRunningTotalOnPaper)
{
    open(1);
    ASSERT_EQ(doc.TotalMode(1), 1);
    ASSERT_EQ(view->FootRows(), 1);
    EXPECT_EQ(draw(false), (Foot{{{0, 0}, QStringLiteral("合计")}, {{0, 1}, QStringLiteral("325.00")}}));
    // The second printed page carries the total from the first row to its end.
    EXPECT_EQ(draw(true, 10), (Foot{{{0, 0}, QStringLiteral("累计")}, {{0, 1}, QStringLiteral("210.00")}}));
    // The last page is short: it begins at row 20 and holds only 5 rows, and its running total
    // reaches the full 325.
    EXPECT_EQ(draw(true, 20), (Foot{{{0, 0}, QStringLiteral("累计")}, {{0, 1}, QStringLiteral("325.00")}}));
}

TEST_F(TotalsViewTest, TwoFootRowsPrintThePageTotalAndTheRunningTotal)
{
    open(2);
    // On screen the total takes the lower foot row and the upper one gets no text.
    EXPECT_EQ(draw(false), (Foot{{{1, 0}, QStringLiteral("合计")}, {{1, 1}, QStringLiteral("325.00")}}));
    // The page beginning at row 10 holds 11 to 20, which sum to 155; the running total adds the 55
    // of the first page and gives 210.
    EXPECT_EQ(draw(true, 10), (Foot{{{0, 0}, QStringLiteral("页计")},
                                    {{0, 1}, QStringLiteral("155.00")},
                                    {{1, 0}, QStringLiteral("累计")},
                                    {{1, 1}, QStringLiteral("210.00")}}));
}

TEST_F(TotalsViewTest, TotalsPerPagePrintEachPagesTotal)
{
    open(1, 1);
    EXPECT_EQ(draw(true, 10), (Foot{{{0, 0}, QStringLiteral("合计")}, {{0, 1}, QStringLiteral("155.00")}}));
    // Everything on one page is its total.
    view->rowsPerPage = 30;
    // With the flag off again, a page that holds all 25 rows still gets the plain total label, not
    // the running one.
    doc.Form().SetPackedFlags(0);
    EXPECT_EQ(draw(true, 0), (Foot{{{0, 0}, QStringLiteral("合计")}, {{0, 1}, QStringLiteral("325.00")}}));
}

TEST_F(TotalsViewTest, AFlaggedCellIsBlueAndRefreshIsOffWhileEditable)
{
    open(1);
    // A row's flags are a string with one character per column, so this marks row 2, column 1
    // only. The checks below try its neighbour in the row and in the column.
    doc.RowFlags()[2][1] = u'1';
    const QoViewDC dc;
    EXPECT_EQ(view->CellTextColour(dc, 2, 1, QStringLiteral("TEXT")), QColor(0, 0, 255));
    EXPECT_NE(view->CellTextColour(dc, 2, 0, QStringLiteral("TEXT")), QColor(0, 0, 255));
    EXPECT_NE(view->CellTextColour(dc, 3, 1, QStringLiteral("TEXT")), QColor(0, 0, 255));
    // Header and footer rows without flags are drawn in their area's colour.
    EXPECT_NE(view->CellTextColour(dc, 0, 0, QStringLiteral("HEAD")), QColor(0, 0, 255));
    EXPECT_NE(view->CellTextColour(dc, 0, 0, QStringLiteral("TAIL")), QColor(0, 0, 255));

    doc.readOnly = 0;
    EXPECT_FALSE(view->IsCmdAvailable(43028));
    // The command still returns true while it is unavailable, and the 25 rows stay.
    EXPECT_TRUE(view->RunCommand(43028));
    EXPECT_EQ(doc.RowCount(), 25);
    doc.readOnly = 1;
    EXPECT_TRUE(view->IsCmdAvailable(43028));
    // Setting a column by formula waits for its dialog.
    EXPECT_FALSE(view->IsCmdAvailable(43417));
}

TEST(TotalsViewPdf, EveryPrintedPageCarriesTheRunningTotal)
{
    InstallChineseFontSubstitutes();
    InstallPaperChecks();
    CRightsApp app;
    CFakePrinterDriver printer;
    QTemporaryDir dir;
    PrintDialogsScope dialogs(dir.filePath(QStringLiteral("totals.pdf")));
    CFakeTableDoc doc;
    doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
    doc.AddColumn(102, 1212, 2, 2, QStringLiteral("金额/NUMBER/RIGHT/0010"));
    doc.AddBlock(1, 1, 1, 1, QStringLiteral("摘要"));
    doc.AddBlock(2, 1, 2, 1, QStringLiteral("金额"));
    QList<QStringList> rows;
    for (int i = 1; i <= 25; ++i)
        rows << QStringList{QStringLiteral("第%1行").arg(i), QString::number(i)};
    doc.Finish(rows, 1);
    CPrintTestView view(&doc);
    view.resize(800, 600);
    view.OnInitialUpdate();
    view.rowsPerPage = 10;
    view.OnFilePrint();
    // 25 rows at 10 a page need 3 pages, and the label is then expected once on each.
    ASSERT_EQ(PdfPageCount(dialogs.pdfPath), 3);
    const QString text = PdfText(dialogs.pdfPath);
    EXPECT_EQ(text.count(QStringLiteral("累计")), 3);
    EXPECT_FALSE(text.contains(QStringLiteral("合计")));
    // The running totals at the page ends: 1 to 10 give 55, 1 to 20 give 210, 1 to 25 give 325.
    EXPECT_TRUE(text.contains(QStringLiteral("55.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("210.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("325.00")));
    SetQoPrintHooks({});
}

// A document that refuses "x" in its amount column and trims what it accepts.
class CCheckedDoc : public CFakeTableDoc {
public:
    // The text is passed by reference, so the trimmed form goes back to the caller: " 7 " is
    // stored as "7". A refusal returns 0 and leaves the text as it was.
    int CheckCellValue(int, int column, QString& text, QString&) override
    {
        if (column == 1 && text == QLatin1String("x"))
            return 0;
        text = text.trimmed();
        return 1;
    }
};

// A body cell the cursor leaves goes to the document's check, which stores the text and marks
// the row flag; head cells do not. Enter asks no value list for a text the document accepts.
TEST(TotalsViewCommit, ABodyCellLeftIsCheckedAndStoredByTheDocument)
{
    CCheckedDoc doc;
    doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
    doc.AddColumn(102, 1212, 2, 2, QStringLiteral("金额/NUMBER/RIGHT/0010"));
    doc.Finish({{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}}, 1);
    CTestFormView view(&doc, 8);
    view.resize(800, 600);
    view.OnInitialUpdate();

    view.CommitCellText(0, 1, QStringLiteral("TEXT"), QStringLiteral("x"));
    // The second character belongs to the amount column; a refused text sets it to 1, and the
    // accepted one below sets it back to 0.
    EXPECT_EQ(doc.RowFlags()[0], QStringLiteral("01"));
    view.CommitCellText(0, 1, QStringLiteral("TEXT"), QStringLiteral(" 7 "));
    EXPECT_EQ(doc.RowFlags()[0], QStringLiteral("00"));
    EXPECT_EQ(doc.Rows()[0][1], QStringLiteral("7"));
    // The same refused text in a head cell must not touch the flags of the body row with the same
    // index.
    view.CommitCellText(1, 1, QStringLiteral("HEAD"), QStringLiteral("x"));
    EXPECT_EQ(doc.RowFlags()[1], QStringLiteral("00"));

    view.SetCurrentCell(1, 1, 0, QStringLiteral("TEXT"));
    EXPECT_EQ(view.LookupCellValue(), 0);
    EXPECT_EQ(doc.RowFlags()[1], QStringLiteral("00"));
}

} // namespace
