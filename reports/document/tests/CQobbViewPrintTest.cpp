#include "reports/document/CQobbView.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "reports/dialogs/CQobbPageSetup.h"
#include "reports/document/CQobbDoc.h"
#include "controls/app/SaveAs.h"
#include "foundation/database/QoListServices.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PdfInspect.h"
#include "views/PaperSizes.h"
#include "views/tests/PrintTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

constexpr QChar kPageNumberMark(20);
constexpr QChar kPageCountMark(21);

// Cells "R<row>C<column>"; fixed columns 0 and last of 300, body columns of bodyWidth; fixed
// rows 0, 1 and last of 70, body rows of bodyHeight. On A4 upright with the default margins
// (1100 × 2310 left for the body at 100 %) five body columns of 500 and four body rows of
// 1000 make 3 × 2 pages.
void makePagedReport(CQobb& t, int bodyCols = 5, int bodyRows = 4, quint32 bodyWidth = 500,
                     quint32 bodyHeight = 1000)
{
    const int cols = bodyCols + 2, rows = bodyRows + 3;
    t.nColNum = cols;
    t.nRowNum = rows;
    t.cellTexts.clear();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            t.cellTexts << QStringLiteral("R%1C%2").arg(r).arg(c);
    t.colWidths = QList<quint32>(cols, bodyWidth);
    t.colWidths.first() = t.colWidths.last() = 300;
    t.rowHeights = QList<quint32>(rows, bodyHeight);
    t.rowHeights[0] = t.rowHeights[1] = t.rowHeights.last() = 70;
    t.lineStyles = QList<QoBbPair>((rows + 1) * (cols + 1), QoBbPair{1, 1});
    t.lineColors = QList<QoBbColorPair>((rows + 1) * (cols + 1), QoBbColorPair{0, 0});
    t.bkColors = QList<quint32>(rows * cols, 0xFFFFFF);
    t.aligns = QList<QoBbPair>(rows * cols);
    t.blockStarts = QList<QoBbPair>(rows * cols);
    t.blockEnds = QList<QoBbPair>(rows * cols);
    t.numFormats = QList<QoBbPair>(rows * cols, QoBbPair{-1, -1});
}

// The text of one page of a PDF by pdftotext, without blanks.
QString pdfPageText(const QString& path, int page)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), path,
             QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    text.replace(QChar(0x2EDA), QChar(0x9875)); // the radical form of 页
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// The first page of a PDF file at 254 dots per inch: one pixel a tenth of a millimetre.
QImage pdfFirstPage(const QString& pdf, const QString& stem)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("254"),
                                         QStringLiteral("-singlefile"), pdf, stem});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QImage();
    return QImage(stem + QStringLiteral(".png"));
}

// The operator holds every right.
class AllRightsServices : public CQoListServices {
public:
    int CheckModuleRight(int, int, bool) override { return 1; }
};

// The report document and its view printing on the fake printer into a PDF file.
class CQobbViewPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetQoListServices(&rights);
        InstallPaperChecks();
        dialogs = std::make_unique<PrintDialogsScope>(dir.filePath(QStringLiteral("out.pdf")));
        makePagedReport(doc.Table());
        view = std::make_unique<CQobbView>(&doc);
        view->resize(600, 400);
    }
    void TearDown() override
    {
        view.reset();
        dialogs.reset();
        SetQoPrintHooks({});
        SetQoListServices(nullptr);
    }
    QString pdf() const { return dialogs->pdfPath; }
    // The body cell that page n shows first.
    QString firstBodyCellOf(int page) const
    {
        const QString text = pdfPageText(pdf(), page);
        for (int r = 2; r < doc.Table().nRowNum - 1; ++r)
            for (int c = 1; c < doc.Table().nColNum - 1; ++c)
                if (text.contains(QStringLiteral("R%1C%2").arg(r).arg(c)))
                    return QStringLiteral("R%1C%2").arg(r).arg(c);
        return QString();
    }

    AllRightsServices rights;
    QTemporaryDir dir;
    CFakePrinterDriver printer;
    MessageRecorder recorder;
    std::unique_ptr<PrintDialogsScope> dialogs;
    CQobbDoc doc;
    std::unique_ptr<CQobbView> view;
};

} // namespace

TEST(CQobbViewPrintPagesTest, PageNumbersRunAcrossOrDownTheGridOfPages)
{
    // A grid of 3 × 2 pages.
    const QList<QPoint> acrossFirst{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    const QList<QPoint> downFirst{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(CQobbView::PageOfNumber(n, 3, 2, true), acrossFirst.at(n - 1)) << n;
        EXPECT_EQ(CQobbView::PageOfNumber(n, 3, 2, false), downFirst.at(n - 1)) << n;
    }
}

TEST(CQobbViewPrintPagesTest, ThePrintModesChangeTheDocumentsPages)
{
    CQobbDoc doc;
    makePagedReport(doc.Table());
    EXPECT_EQ(doc.CountPages(100), (QoBbPageCount{3, 2}));
    doc.SetRowByRowPrint(true);
    // Each body row carries the 210 of fixed rows: one row of 1000 to a page.
    EXPECT_EQ(doc.CountPages(100), (QoBbPageCount{3, 4}));
    doc.SetRowByRowPrint(false);
    doc.SetColumnByColumnPrint(true);
    // Each body column carries the 600 of fixed columns: one column of 500 to a page.
    EXPECT_EQ(doc.CountPages(100), (QoBbPageCount{5, 2}));
    doc.SetColumnByColumnPrint(false);
    EXPECT_EQ(doc.GetPageRange(2, 1), (QoBbRect{5, 4, 6, 6}));
    QoBbRect body;
    ASSERT_TRUE(doc.GetBodyRange(body));
    EXPECT_EQ(body, (QoBbRect{1, 2, 6, 6}));
    QoBbSize area;
    ASSERT_TRUE(doc.GetPrintableArea(100, area));
    EXPECT_EQ(area, (QoBbSize{1100, 2310}));
    EXPECT_EQ(doc.SumSizes(0, 0, 2, 3), (QoBbSize{800, 1140}));
}

TEST_F(CQobbViewPrintTest, CommandsAreAvailableByCellsRightsAndReadOnly)
{
    bool available = false;
    for (const int id : {QoCmd::Print, QoCmd::PrintDirect, QoCmd::PrintPreview, QoCmd::PageSetup}) {
        EXPECT_TRUE(view->IsPrintCommand(id, available)) << id;
        EXPECT_TRUE(view->IsCmdAvailable(id)) << id;
    }
    EXPECT_FALSE(view->IsPrintCommand(QoCmd::Copy, available));
    doc.readOnly = true;
    EXPECT_FALSE(view->IsCmdAvailable(QoCmd::PageSetup));
    EXPECT_TRUE(view->IsCmdAvailable(QoCmd::Print));
    doc.readOnly = false;
    CQobbDoc empty;
    CQobbView emptyView(&empty);
    EXPECT_FALSE(emptyView.IsCmdAvailable(QoCmd::Print));
    EXPECT_FALSE(emptyView.IsCmdAvailable(QoCmd::PrintPreview));
    EXPECT_FALSE(emptyView.IsCmdAvailable(QoCmd::PageSetup));
}

TEST_F(CQobbViewPrintTest, AOneCellReportCannotBeCutIntoPages)
{
    CQobb& t = doc.Table();
    makePagedReport(t, 0, 0);
    t.nColNum = t.nRowNum = 1;
    t.cellTexts = QStringList{QStringLiteral("A")};
    t.colWidths = {300};
    t.rowHeights = {70};
    ASSERT_EQ(t.rectStatic, (QoBbRect{1, 2, 1, 1}));
    EXPECT_TRUE(view->IsCmdAvailable(QoCmd::Print));
    EXPECT_EQ(view->PrintReport(false), -1);
    EXPECT_EQ(recorder.messages,
              QStringList{QStringLiteral("无法分页，可能是“打印页面设置”中固定参照行、栏设置不合理")});
    EXPECT_EQ(dialogs->shown, 0);
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(CQobbViewPrintTest, PagesRepeatTheFixedCellsAndFollowThePageOrder)
{
    CQobb& t = doc.Table();
    t.cellTexts[t.CellIndex(0, 6)] = QStringLiteral("第") + kPageNumberMark + QStringLiteral("页共") + kPageCountMark
                                     + QStringLiteral("页");
    t.bIsRowFirst = 1;
    ASSERT_TRUE(view->RunCommand(QoCmd::Print));
    EXPECT_EQ(dialogs->offered, 6);
    ASSERT_EQ(PdfPageCount(pdf()), 6);
    EXPECT_TRUE(PdfPageSize(pdf()).startsWith(QStringLiteral("595"))) << PdfPageSize(pdf()).toStdString();
    // Across first: the second page holds body columns 3 and 4 of the first two body rows.
    const QStringList acrossFirst{"R2C1", "R2C3", "R2C5", "R4C1", "R4C3", "R4C5"};
    for (int page = 1; page <= 6; ++page) {
        const QString text = pdfPageText(pdf(), page);
        EXPECT_EQ(firstBodyCellOf(page), acrossFirst.at(page - 1)) << page;
        // The fixed rows and columns on every page, with the page number and count.
        const int bodyRow = page <= 3 ? 2 : 4;
        for (const QString& fixed : {QStringLiteral("R0C0"), QStringLiteral("R1C6"), QStringLiteral("R6C6"),
                                     QStringLiteral("R%1C0").arg(bodyRow), QStringLiteral("R%1C6").arg(bodyRow + 1)})
            EXPECT_TRUE(text.contains(fixed)) << page << " " << fixed.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("第%1页共6页").arg(page))) << text.toStdString();
    }
    // A page holds only its own body cells.
    EXPECT_FALSE(pdfPageText(pdf(), 1).contains(QStringLiteral("R2C3")));
    EXPECT_FALSE(pdfPageText(pdf(), 1).contains(QStringLiteral("R4C1")));
    EXPECT_TRUE(pdfPageText(pdf(), 1).contains(QStringLiteral("R3C2")));

    // Down first.
    t.bIsRowFirst = 0;
    ASSERT_EQ(view->PrintReport(false), 6);
    const QStringList downFirst{"R2C1", "R4C1", "R2C3", "R4C3", "R2C5", "R4C5"};
    for (int page = 1; page <= 6; ++page)
        EXPECT_EQ(firstBodyCellOf(page), downFirst.at(page - 1)) << page;
}

// Saved as PDF from its window, with or without a printer, the report comes out as the pages
// its print and preview show: as many, with the fixed rows and the row labels of column A on
// every page, in embedded faces.
TEST_F(CQobbViewPrintTest, SaveAsPdfWritesThePagesThePreviewShows)
{
    doc.AddView(view.get());
    doc.Table().bIsRowFirst = 1;
    // First on a computer without a printer (an application that has not held one), then with one.
    CKelApp freshApp;
    printer.present = false;
    const QString withoutPrinter = dir.filePath(QStringLiteral("saved1.pdf"));
    ASSERT_TRUE(doc.WriteExport(withoutPrinter, QoSaveAsPdf)) << recorder.messages.join(u'|').toStdString();
    printer.present = true;
    const QString withPrinter = dir.filePath(QStringLiteral("saved2.pdf"));
    ASSERT_TRUE(doc.WriteExport(withPrinter, QoSaveAsPdf)) << recorder.messages.join(u'|').toStdString();
    ASSERT_EQ(view->PrintReport(false), 6);
    const QString printed = pdf();
    for (const QString& saved : {withoutPrinter, withPrinter}) {
        SCOPED_TRACE(saved.toStdString());
        EXPECT_EQ(PdfPageCount(saved), 6);
        EXPECT_EQ(PdfPageSize(saved), PdfPageSize(printed));
        EXPECT_EQ(pdfinspect::FontProblems(saved), QString());
        for (int page = 1; page <= 6; ++page) {
            const QString text = pdfPageText(saved, page);
            EXPECT_EQ(text, pdfPageText(printed, page)) << page;
            const int bodyRow = page <= 3 ? 2 : 4;
            EXPECT_TRUE(text.contains(QStringLiteral("R%1C0").arg(bodyRow))) << page << " " << text.toStdString();
        }
    }
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
}

TEST_F(CQobbViewPrintTest, ALandscapePageGoesToThePrinterAsA4Landscape)
{
    CQobb& t = doc.Table();
    t.sizePaper = {2970, 2100};
    t.bIsRowFirst = 2;
    // 1970 across for the body: three columns of 500 to a page; 1440 down: one row of 1000.
    ASSERT_EQ(view->PrintReport(false), 8);
    EXPECT_EQ(firstBodyCellOf(2), QStringLiteral("R3C1"));
    EXPECT_EQ(printer.lastPaper.width, 2100);
    EXPECT_EQ(printer.lastPaper.length, 2970);
    EXPECT_TRUE(PdfPageSize(pdf()).startsWith(QStringLiteral("842 x 595"))) << PdfPageSize(pdf()).toStdString();
}

TEST_F(CQobbViewPrintTest, RowByRowPrintsEveryBodyRowWithTheFixedRows)
{
    doc.SetRowByRowPrint(true);
    ASSERT_EQ(view->PrintReport(false), 12);
    const QString first = pdfPageText(pdf(), 1);
    EXPECT_TRUE(first.contains(QStringLiteral("R2C1")));
    EXPECT_FALSE(first.contains(QStringLiteral("R3C1")));
    EXPECT_TRUE(first.contains(QStringLiteral("R0C1")));
    EXPECT_TRUE(first.contains(QStringLiteral("R6C1")));
    const QString second = pdfPageText(pdf(), 2);
    EXPECT_TRUE(second.contains(QStringLiteral("R3C1")));
    EXPECT_TRUE(second.contains(QStringLiteral("R0C1")));

    // Column by column: one group per body column, two groups across a page when the columns
    // are narrow.
    doc.SetRowByRowPrint(false);
    doc.SetColumnByColumnPrint(true);
    // Fixed columns of 150 leave 1400; each group of one body column of 200 takes 500.
    CQobb& t = doc.Table();
    for (int c = 1; c < t.nColNum - 1; ++c)
        t.colWidths[c] = 200;
    t.colWidths.first() = t.colWidths.last() = 150;
    ASSERT_EQ(doc.CountPages(100), (QoBbPageCount{3, 2}));
    ASSERT_EQ(view->PrintReport(false), 6);
    const QString columns = pdfPageText(pdf(), 1);
    EXPECT_EQ(columns.count(QStringLiteral("R2C0")), 2) << "the left fixed column beside each body column";
    EXPECT_TRUE(columns.contains(QStringLiteral("R2C2")));
    EXPECT_FALSE(columns.contains(QStringLiteral("R2C3")));
}

TEST_F(CQobbViewPrintTest, ThePreviewPaintsThePagesOfTheReport)
{
    dialogs->previewPaint = [&](QPrinter& p, const std::function<void(QPrinter*)>& paint) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("preview.pdf")));
        paint(&p);
    };
    EXPECT_EQ(view->PreviewReport(), 6);
    EXPECT_EQ(dialogs->previews, 1);
    EXPECT_EQ(PdfPageCount(dir.filePath(QStringLiteral("preview.pdf"))), 6);
}

// A computed month prints and previews as it shows: the texts of the form beside the figures
// of the sub-table, in their number format; the master mode shows the texts alone.
TEST_F(CQobbViewPrintTest, ASubTablePrintsItsTextsAndItsFigures)
{
    const QChar sep = kBbPartSeparator;
    CQobb& t = doc.Table();
    makePagedReport(t, 1, 1);
    t.cellTexts[t.CellIndex(1, 0)] = QStringLiteral("资产表") + QString(3, sep);
    t.cellTexts[t.CellIndex(0, 2)] = QStringLiteral("1001") + QString(3, sep);
    t.cellTexts[t.CellIndex(1, 2)] = sep + QStringLiteral("fd(\"1001\")") + sep + sep + QStringLiteral("5999.25");
    t.numFormats[t.CellIndex(1, 2)] = QoBbPair{2, 2};
    doc.hasSubTable = true;
    doc.editMode = 3;
    ASSERT_EQ(view->PrintReport(false), 1);
    QString text = pdfPageText(pdf(), 1);
    for (const char* shown : {"资产表", "1001", "5,999.25"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << " in " << text.toStdString();

    dialogs->previewPaint = [&](QPrinter& p, const std::function<void(QPrinter*)>& paint) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("preview.pdf")));
        paint(&p);
    };
    EXPECT_EQ(view->PreviewReport(), 1);
    text = pdfPageText(dir.filePath(QStringLiteral("preview.pdf")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("资产表")) && text.contains(QStringLiteral("5,999.25"))) << text.toStdString();

    doc.editMode = 0;
    ASSERT_EQ(view->PrintReport(false), 1);
    text = pdfPageText(pdf(), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("资产表")));
    EXPECT_FALSE(text.contains(QStringLiteral("5,999.25"))) << "the form alone holds no figures";
}

TEST_F(CQobbViewPrintTest, PageSetupShowsTheSheetUprightAndStoresThePrintedPage)
{
    CQobb& t = doc.Table();
    t.sizePaper = {2970, 2100};
    t.bIsRowFirst = 2;
    QString shownWidth;
    bool accept = false;
    view->SetDialogRunner([&](QDialog& dialog) {
        auto& setup = dynamic_cast<CQobbPageSetup&>(dialog);
        shownWidth = setup.Edit(CQobbPageSetup::kPaperWidthId)->text();
        qobject_cast<QRadioButton*>(FindCtrl(&setup, CQobbPageSetup::kPortraitId))->setChecked(true);
        setup.SetColumnFirst(true);
        setup.Edit(CQobbPageSetup::kLeftMarginId)->setText(QStringLiteral("15.00"));
        setup.Edit(CQobbPageSetup::kTopFixedId)->setText(QStringLiteral("1"));
        return accept && setup.CheckAndAccept() == 1;
    });
    // Cancel changes nothing.
    EXPECT_FALSE(view->OnPageSetup());
    EXPECT_EQ(shownWidth, QStringLiteral("210.00"));
    EXPECT_EQ(t.sizePaper, (QoBbSize{2970, 2100}));
    EXPECT_FALSE(doc.HasChanges());

    accept = true;
    ASSERT_TRUE(view->RunCommand(QoCmd::PageSetup));
    EXPECT_EQ(t.sizePaper, (QoBbSize{2100, 2970}));
    EXPECT_EQ(t.bIsRowFirst, 1);
    EXPECT_EQ(t.rectBound.left, 150);
    EXPECT_EQ(t.rectStatic, (QoBbRect{1, 1, 1, 1}));
    EXPECT_EQ(doc.counters[8], 1);
    EXPECT_TRUE(doc.HasChanges());

    // Back to landscape: the printed page is stored lying; the scale and the breaks chosen
    // come along.
    view->SetDialogRunner([&](QDialog& dialog) {
        auto& setup = dynamic_cast<CQobbPageSetup&>(dialog);
        qobject_cast<QRadioButton*>(FindCtrl(&setup, CQobbPageSetup::kLandscapeId))->setChecked(true);
        setup.ScaleCombo()->setCurrentIndex(8); // 50 %
        setup.OnScaleChanged();
        setup.List(CQobbPageSetup::kRowBreakList)->item(3)->setSelected(true);
        setup.List(CQobbPageSetup::kColBreakList)->item(2)->setSelected(true);
        return setup.CheckAndAccept() == 1;
    });
    ASSERT_TRUE(view->OnPageSetup());
    EXPECT_EQ(t.sizePaper, (QoBbSize{2970, 2100}));
    EXPECT_EQ(t.bIsRowFirst, 3);
    EXPECT_EQ(t.nLpFact, 50);
    EXPECT_EQ(t.rowBreaks, (QList<quint32>{3}));
    EXPECT_EQ(t.colBreaks, (QList<quint32>{2}));
    EXPECT_EQ(doc.counters[8], 2);
}

TEST_F(CQobbViewPrintTest, APrinterThatCannotTakeThePageStopsPrintingWithItsOwnMessage)
{
    struct Case {
        const char* name;
        std::function<void(CQobb&, CFakePrinterDriver&)> change;
        QString message;
    };
    // An application that has not held a printer yet.
    CKelApp freshApp;
    const Case cases[] = {
        {"no printer", [](CQobb&, CFakePrinterDriver& p) { p.present = false; }, NoPrinterText()},
        // The fake printer cannot print the outer 4.2 mm.
        {"left margin inside the unprintable edge", [](CQobb& t, CFakePrinterDriver&) { t.rectBound.left = 30; },
         QStringLiteral("左边距太小！")},
        {"bottom margin inside the unprintable edge", [](CQobb& t, CFakePrinterDriver&) { t.rectBound.bottom = 42; },
         QStringLiteral("下边距太小！")},
    };
    for (const Case& k : cases) {
        makePagedReport(doc.Table());
        doc.Table().rectBound = {200, 250, 200, 200};
        printer.present = true;
        recorder.messages.clear();
        k.change(doc.Table(), printer);
        EXPECT_EQ(view->PrintReport(false), -1) << k.name;
        EXPECT_EQ(recorder.messages, QStringList{k.message}) << k.name;
        EXPECT_EQ(dialogs->shown, 0) << k.name;
    }

    // Without a printer the preview still shows the pages, on the report's own paper.
    CKelApp previewApp;
    printer.present = false;
    makePagedReport(doc.Table());
    recorder.messages.clear();
    dialogs->previewPaint = [&](QPrinter& p, const std::function<void(QPrinter*)>& paint) {
        p.setOutputFileName(dir.filePath(QStringLiteral("preview.pdf")));
        paint(&p);
    };
    EXPECT_EQ(view->PreviewReport(), 6);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
    EXPECT_EQ(PdfPageCount(dir.filePath(QStringLiteral("preview.pdf"))), 6);
    EXPECT_TRUE(PdfPageSize(dir.filePath(QStringLiteral("preview.pdf"))).startsWith(QStringLiteral("595")));
}

TEST_F(CQobbViewPrintTest, ThePrintScaleAndTheBreaksOfThePageSetupReachThePrintout)
{
    CQobb& t = doc.Table();
    // At 50 % the whole body fits one page; a row break after the first body row (entry "3")
    // ends the page after the second.
    t.nLpFact = 50;
    ASSERT_EQ(view->PrintReport(false), 1);
    t.rowBreaks = {2};
    ASSERT_EQ(view->PrintReport(false), 2);
    EXPECT_EQ(firstBodyCellOf(2), QStringLiteral("R4C1"));
    EXPECT_TRUE(pdfPageText(pdf(), 1).contains(QStringLiteral("R3C5")));
    EXPECT_FALSE(pdfPageText(pdf(), 1).contains(QStringLiteral("R4C1")));
}

TEST_F(CQobbViewPrintTest, CellsKeepTheirPlacesAndColoursAndTheSelectionStaysOffThePaper)
{
    CQobb& t = doc.Table();
    // Red behind body cell B3 (column 1, row 2); everything selected.
    t.bkColors[t.CellIndex(1, 2)] = 0x0000FF;
    t.edit.anchorCol = t.edit.anchorRow = 0;
    t.edit.cornerCol = t.nColNum - 1;
    t.edit.cornerRow = t.nRowNum - 1;
    t.edit.selMode = 2;
    ASSERT_TRUE(doc.IsInSelection(2, 2));
    ASSERT_EQ(view->PrintReport(false), 6);
    const QImage page = pdfFirstPage(pdf(), dir.filePath(QStringLiteral("page")));
    ASSERT_FALSE(page.isNull());
    // The margins put the table's corner at (200, 250); column 0 is 300 wide, rows 0 and 1
    // 70 high, so B3 spans 500 to 1000 across and 390 to 1390 down.
    const auto colourAt = [&](int x, int y) { return QColor(page.pixel(x, y)); };
    EXPECT_EQ(colourAt(750, 890), QColor(Qt::red));
    EXPECT_EQ(colourAt(520, 1370), QColor(Qt::red));
    EXPECT_EQ(colourAt(480, 890), QColor(Qt::white)) << "column 0 beside it";
    EXPECT_EQ(colourAt(1250, 890), QColor(Qt::white)) << "a selected cell prints its own background";
    EXPECT_EQ(colourAt(750, 1410), QColor(Qt::white)) << "the row below";
    // Black lines just left of or above their edges: the table's outer left and top lines in
    // the margin, the line closing the table after the right fixed column (1500 + 300 from
    // the corner) and the one at its bottom (after 2 × 70 + 2 × 1000 + 70).
    const auto darkBefore = [&](int x, int y, bool across) {
        int darkest = 255;
        for (int d = 0; d <= 3; ++d)
            darkest = qMin(darkest, qGray(across ? page.pixel(x - d, y) : page.pixel(x, y - d)));
        return darkest;
    };
    EXPECT_LT(darkBefore(200, 890, true), 128) << "outer left line";
    EXPECT_LT(darkBefore(750, 250, false), 128) << "outer top line";
    EXPECT_LT(darkBefore(1800, 890, true), 128) << "closing right line";
    EXPECT_LT(darkBefore(750, 2460, false), 128) << "closing bottom line";
    EXPECT_GT(qGray(page.pixel(1830, 890)), 200) << "nothing right of the table";
    EXPECT_GT(qGray(page.pixel(750, 2490)), 200) << "nothing below the table";
}
