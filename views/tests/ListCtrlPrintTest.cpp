/*
 * Checks the printing of lists and grids: the text helpers, the page settings kept in the
 * database, the dialog that edits them and the printed PDF. Settings are stored under a list
 * number and a printer name; a test saves them in a transaction, and a print or dialog with the
 * same number picks them up for the application's current printer. The fixture creates the
 * settings table, selects printer "A" and installs the hooks, which have to be in place before a
 * print starts. The database tests are parameterised by engine.
 */
#include "views/ListCtrlPrint.h"

#include "controls/app/CommandIds.h"
#include "controls/app/UiPrompts.h"
#include "controls/export/PdfPrinter.h"
#include "controls/grid/GridPrint.h"
#include "controls/grid/MSFlexGrid.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SysPrtCs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/database/tests/RecordTables.h"
#include "foundation/util/InstalledFonts.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PdfInspect.h"
#include "views/tests/PrintTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

TEST(ListPrintTexts, PageNumbersGoWhereTheyAreAsked)
{
    struct Case {
        QString line;
        QString printed;
    };
    const Case cases[] = {
        {QStringLiteral("   第 %0/%1 页"), QStringLiteral("   第 2/5 页")},
        // Any other "%" stays with the character after it.
        {QStringLiteral("%x 100% %%0"), QStringLiteral("%x 100% %2")},
        {QStringLiteral("共%1页"), QStringLiteral("共5页")},
    };
    // The number of pages comes before the page: 5 in all, page 2, so %0 becomes 2 and %1 becomes
    // 5. In "%%0" the first sign stays and the "%0" behind it is still replaced, which gives "%2".
    for (const Case& c : cases)
        EXPECT_EQ(ExpandPageNumbers(c.line, 5, 2), c.printed) << c.line.toStdString();
    QStringList lines;
    SplitCrLf(QString(), lines);
    // Element 0 is an empty string and the text lines start at index 1; an empty text gives that
    // element alone.
    EXPECT_EQ(lines, QStringList{QString()});
    SplitCrLf(QStringLiteral("a\r\nb"), lines);
    EXPECT_EQ(lines, (QStringList{QString(), "a", "b"}));
}

// A list of codes and amounts.
void fillList(QTreeWidget& list, int rows)
{
    list.setColumnCount(2);
    list.setHeaderLabels({QStringLiteral("代码"), QStringLiteral("金额")});
    // The widths stand 1 to 3, the proportion the printed columns are checked against.
    list.setColumnWidth(0, 100);
    list.setColumnWidth(1, 300);
    list.headerItem()->setTextAlignment(1, Qt::AlignRight);
    // The list owns its items, which add themselves to it on construction. Row 1 is K01 with 10
    // and row 40 is K40 with 400, so an amount found in the PDF tells its row.
    for (int i = 1; i <= rows; ++i)
        new QTreeWidgetItem(&list, {QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')), QString::number(i * 10)});
}

class ListPrinting : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone. Without this
        // check the lines below would go on with a database that may not be open.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(CreateTestTable(db, CSysPrtCs()));
        // The program's faces, as the application has them.
        InstallChineseFontSubstitutes();
        // The current printer's name is part of the key of the settings, so the tests save under
        // "A" what a print is to find.
        app.SetPrinterName(QStringLiteral("A"));
        InstallPaperChecks();
        InstallListPrinting();
    }
    void TearDown() override
    {
        // Both sets of hooks are cleared before the database fixture is taken down.
        SetQoListPrintHooks({});
        SetQoPrintHooks({});
        EngineTest::TearDown();
    }
    bool save(const CListCtrlPageSet& set, const QString& printer)
    {
        CQoTransaction trans(&db);
        // The order matters: nothing is saved unless the transaction has started, and nothing is
        // committed unless the save succeeded.
        return trans && set.Save(&db, printer) && trans.Commit();
    }

    CRightsApp app;
    CFakePrinterDriver printer;
    QTemporaryDir out;
    // The path is taken from the temporary directory during construction, so that member has to be
    // declared above this one.
    PrintDialogsScope dialogs{out.filePath(QStringLiteral("list.pdf"))};
};

TEST_P(ListPrinting, EverySettingReadsBackAndEachPrinterKeepsItsOwn)
{
    CListCtrlPageSet set;
    // The number tells one list's settings from another's and is not itself loaded: a reader sets
    // it before calling Load.
    set.number = 77;
    set.title = QStringLiteral("科目余额表");
    set.header = QStringLiteral("单位：某局\r\n日期：2024年");
    set.footer = QStringLiteral("第 %0 页");
    set.fonts[CListCtrlPageSet::Title].faceName = QStringLiteral("楷体");
    set.fonts[CListCtrlPageSet::Body].height = 12;
    set.fonts[CListCtrlPageSet::Body].weight = 700;
    set.fonts[CListCtrlPageSet::Footer].italic = 1;
    set.colours[1] = 0x0000FF;
    // Heights and margins are in tenths of a millimetre, so this is 7 mm and the margin below 15
    // mm.
    set.heights[3] = 70;
    set.margins[0] = 150;
    set.orientation = 1;
    set.paperWidth = 2970; // landscape A4 as it lies
    set.paperLength = 2100;
    ASSERT_TRUE(save(set, QStringLiteral("A")));
    // The paper is stored upright, and only what differs from the defaults besides the
    // always written items.
    EXPECT_EQ(count("SysPrtCs", "Where CsNa='30' Or CsNa='31'"), 0);
    EXPECT_EQ(count("SysPrtCs", "Where CsNa='50'"), 1);

    CListCtrlPageSet back;
    back.number = 77;
    // Load returns more than 0 when it finds stored settings for this number and printer, and 0
    // when there are none.
    EXPECT_GT(back.Load(&db, QStringLiteral("A")), 0);
    EXPECT_EQ(back.title, set.title);
    EXPECT_EQ(back.header, set.header);
    EXPECT_EQ(back.footer, set.footer);
    // The entries left alone above are compared too: a value that was not written has to come back
    // as its default.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.fonts[i], set.fonts[i]) << i;
        EXPECT_EQ(back.colours[i], set.colours[i]) << i;
        EXPECT_EQ(back.heights[i], set.heights[i]) << i;
        EXPECT_EQ(back.margins[i], set.margins[i]) << i;
    }
    EXPECT_EQ(back.orientation, 1);
    // The paper was stored upright, so loading has to lay it on its side again by the orientation.
    EXPECT_EQ(back.paperWidth, 2970);
    EXPECT_EQ(back.paperLength, 2100);

    CListCtrlPageSet other;
    other.number = 77;
    // Same number, other printer: nothing is found and the object keeps its defaults, the page
    // number footer among them.
    EXPECT_EQ(other.Load(&db, QStringLiteral("B")), 0);
    EXPECT_TRUE(other.title.isEmpty());
    EXPECT_EQ(other.footer, QStringLiteral("   第 %0/%1 页"));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
}

TEST_P(ListPrinting, TheDialogSavesForTheCurrentPrinterOnly)
{
    {
        CListCtrlPageSetupDlg dialog(&db, 5, QStringLiteral("凭证列表"));
        // Nothing is stored yet, so the dialog falls back on the title it was given.
        EXPECT_EQ(dialog.TitleEdit()->text(), QStringLiteral("凭证列表"));
        EXPECT_EQ(dialog.NumberEdit(3)->text(), QStringLiteral("8")) << "row height in millimetres";
        dialog.TitleEdit()->setText(QStringLiteral("凭证清单"));
        dialog.HeaderEdit()->setPlainText(QStringLiteral("第一行\n第二行"));
        // The dialog works in millimetres and the settings in tenths: 6.5 is stored as 65, and the
        // 25 in the next field as 250.
        dialog.NumberEdit(3)->setText(QStringLiteral("6.5"));
        dialog.NumberEdit(4)->setText(QStringLiteral("25"));
        dialog.LandscapeButton()->setChecked(true);
        ASSERT_EQ(dialog.CheckAndAccept(), 1) << rec.messages.join(u'|').toStdString();
    }
    CListCtrlPageSet back;
    back.number = 5;
    ASSERT_GT(back.Load(&db, QStringLiteral("A")), 0);
    EXPECT_EQ(back.title, QStringLiteral("凭证清单"));
    // The edit field separates lines by a line feed alone, the stored text by carriage return and
    // line feed, as SplitCrLf expects.
    EXPECT_EQ(back.header, QStringLiteral("第一行\r\n第二行"));
    EXPECT_EQ(back.heights[3], 65);
    EXPECT_EQ(back.margins[0], 250);
    EXPECT_EQ(back.orientation, 1);
    // Choosing landscape is enough to swap the sides; no paper size was entered.
    EXPECT_EQ(back.paperWidth, 2970);

    // The dialog opens on what was saved, and another printer still has the defaults.
    {
        CListCtrlPageSetupDlg dialog(&db, 5, QStringLiteral("凭证列表"));
        // The stored title now wins over the one passed in.
        EXPECT_EQ(dialog.TitleEdit()->text(), QStringLiteral("凭证清单"));
        EXPECT_TRUE(dialog.LandscapeButton()->isChecked());
        EXPECT_EQ(dialog.NumberEdit(3)->text(), QStringLiteral("6.5"));
    }
    // The name is changed before the dialog is built, since the constructor already loads the
    // current printer's settings.
    app.SetPrinterName(QStringLiteral("B"));
    CListCtrlPageSetupDlg dialog(&db, 5, QStringLiteral("凭证列表"));
    EXPECT_EQ(dialog.TitleEdit()->text(), QStringLiteral("凭证列表"));
    EXPECT_TRUE(dialog.PortraitButton()->isChecked());

    // Without the page-setup right nothing is saved.
    app.denied << 16;
    // The right is withdrawn while the dialog is open, so it must be asked for on accepting. 0
    // means refused, and the Load below finds nothing written.
    EXPECT_EQ(dialog.CheckAndAccept(), 0);
    CListCtrlPageSet none;
    none.number = 5;
    EXPECT_EQ(none.Load(&db, QStringLiteral("B")), 0);
}

TEST_P(ListPrinting, AStoredTitleAndThePageNumbersArePrinted)
{
    CListCtrlPageSet set;
    set.number = 77;
    set.title = QStringLiteral("存储的标题");
    ASSERT_TRUE(save(set, QStringLiteral("A")));
    QTreeWidget list;
    fillList(list, 40);
    // The return value is the number of pages printed. The settings are found by number 77 and
    // printer "A", and their title replaces the one passed here.
    EXPECT_EQ(PrintListTable(PrintTableOfList(&list), 77, QStringLiteral("列表的标题"), &db, QoCmd::Print, nullptr), 2);
    ASSERT_EQ(PdfPageCount(dialogs.pdfPath), 2);
    const QString text = PdfText(dialogs.pdfPath);
    EXPECT_TRUE(text.contains(QStringLiteral("存储的标题"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("列表的标题")));
    for (const QString& s : {QStringLiteral("代码"), QStringLiteral("金额"), QStringLiteral("第1/2页"),
                             QStringLiteral("第2/2页")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    // 27 rows on the first page, the rest on the second.
    const qsizetype second = text.indexOf(QStringLiteral("第1/2页"));
    // The footer closes the text of a page, so what stands before "1/2" belongs to page one. Row
    // 27 has the amount 270 and row 28 has 280, which puts the break between them; 400 is the last
    // of the 40 rows.
    EXPECT_TRUE(text.left(second).contains(QStringLiteral("270")));
    EXPECT_FALSE(text.left(second).contains(QStringLiteral("280")));
    EXPECT_TRUE(text.mid(second).contains(QStringLiteral("400")));

    // A grid prints under the same settings.
    CMSFlexGrid grid;
    grid.SetCols(2);
    grid.SetRows(3);
    // Row 0 is the heading, which leaves two rows of data.
    grid.SetFixedRows(1);
    grid.SetFixedCols(0);
    grid.SetTextMatrix(0, 0, QStringLiteral("项目"));
    grid.SetTextMatrix(0, 1, QStringLiteral("数额"));
    grid.SetTextMatrix(1, 0, QStringLiteral("工资"));
    grid.SetTextMatrix(2, 0, QStringLiteral("办公费"));
    // The path is read when a job prints, so changing it here sends the grid to a file of its own.
    dialogs.pdfPath = out.filePath(QStringLiteral("grid.pdf"));
    EXPECT_EQ(PrintListTable(PrintTableOfGrid(&grid), 77, QStringLiteral("表"), &db, QoCmd::Print, nullptr), 1);
    const QString gridText = PdfText(dialogs.pdfPath);
    for (const QString& s : {QStringLiteral("存储的标题"), QStringLiteral("项目"), QStringLiteral("办公费"),
                             QStringLiteral("第1/1页")})
        EXPECT_TRUE(gridText.contains(s)) << s.toStdString() << "\n" << gridText.toStdString();
}

// A list printed on a computer without a printer offers the preview or a PDF file; the file
// holds the pages the preview shows, in embedded faces, and its amounts as listed.
TEST_P(ListPrinting, WithoutAPrinterTheListPreviewsOrSavesAsPdf)
{
    QTreeWidget list;
    fillList(list, 40);
    printer.present = false;
    int previewPages = 0;
    // The preview is handed a PDF printer. Its pages are counted by painting them again into a
    // second one, which needs the same page layout to break in the same places.
    dialogs.previewPaint = [&](QPrinter& p, const std::function<void(QPrinter*)>& paint) {
        EXPECT_EQ(p.outputFormat(), QPrinter::PdfFormat);
        CQoPdfPrinter pages;
        pages.setPageLayout(p.pageLayout());
        paint(&pages);
        previewPages = pages.PageCount();
    };
    const QString saved = out.filePath(QStringLiteral("目录.pdf"));
    // Answers the file dialog with a fixed path. The previous chooser is returned and put back
    // after the second print.
    const QoSaveFileChooser chooser = SetQoSaveFileChooser(
        [&](QWidget*, const QString&, const QStringList&, int&, const QString&) { return saved; });
    MessageRecorder recorder;
    // One answer for each print: yes opens the preview, no saves a PDF file. Both calls return -1,
    // since nothing went to a printer.
    recorder.answers = {QoAnswerYes, QoAnswerNo};
    EXPECT_EQ(PrintListTable(PrintTableOfList(&list), 77, QStringLiteral("单据目录"), &db, QoCmd::Print, nullptr), -1);
    EXPECT_EQ(dialogs.previews, 1);
    EXPECT_EQ(previewPages, 2);
    EXPECT_EQ(PrintListTable(PrintTableOfList(&list), 77, QStringLiteral("单据目录"), &db, QoCmd::Print, nullptr), -1);
    SetQoSaveFileChooser(chooser);
    EXPECT_EQ(recorder.questions, (QStringList{NoPrinterText(), NoPrinterText()}));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
    EXPECT_EQ(PdfPageCount(saved), 2);
    EXPECT_EQ(pdfinspect::FontProblems(saved), QString());
    const QString text = pdfinspect::Text(saved);
    for (const QString& s : {QStringLiteral("单据目录"), QStringLiteral("K01"), QStringLiteral("400")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(QFile::exists(dialogs.pdfPath)) << "nothing was printed";
}

TEST_P(ListPrinting, AnEmptyListPrintsOneRuledPageAndColumnsKeepTheirProportions)
{
    QTreeWidget list;
    fillList(list, 0);
    CListCtrlPrint print(PrintTableOfList(&list), &db);
    print.Settings().title = QStringLiteral("空表");
    // Without rows there is still one page, with the column headings on it.
    EXPECT_EQ(print.Print(QoCmd::Print), 1);
    EXPECT_EQ(PdfPageCount(dialogs.pdfPath), 1);
    EXPECT_TRUE(PdfText(dialogs.pdfPath).contains(QStringLiteral("代码")));
    const QList<int> widths = print.PrintedWidths();
    ASSERT_EQ(widths.size(), 2);
    // The columns were 100 and 300 wide in the list; the tolerance leaves room for rounding to
    // whole units.
    EXPECT_NEAR(double(widths.at(1)) / widths.at(0), 3.0, 0.01);
    // 1 stands for right alignment, taken from the heading of the second column.
    EXPECT_EQ(print.alignments, (QList<int>{0, 1}));
}

TEST_P(ListPrinting, WithoutRoomForOneRowNothingPrints)
{
    CListCtrlPageSet set;
    set.number = 9;
    // A row height of 200 mm, more than the page has left for rows.
    set.heights[3] = 2000;
    ASSERT_TRUE(save(set, QStringLiteral("A")));
    QTreeWidget list;
    fillList(list, 3);
    CListCtrlPrint print(PrintTableOfList(&list), &db);
    // Only the number is set; Print itself loads the stored height for it, then gives its message
    // and returns -1 before a dialog is shown.
    print.Settings().number = 9;
    EXPECT_EQ(print.Print(QoCmd::Print), -1);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("纸张长度太小！")});
    EXPECT_EQ(dialogs.shown, 0);
}

// Supplies the engines for the TEST_P cases above, which do not run without an instantiation.
QOLT_ENGINE_SUITE(ListPrinting);

} // namespace
