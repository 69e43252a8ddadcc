/*
 * Checks a card document from its queried rows to screen, printer, PDF and stored page settings. A
 * small bill document supplies eight cells and one variable; views created on it trigger the
 * query, and their print core drives print, preview and page setup. The fixture wires the document
 * to a test database, a fake printer and scripted dialogs, so a case reads its results from the
 * log table, the settings table, the document's public fields or the PDF. Print and preview read
 * their cells from the document, which therefore has to outlive its views.
 */
#include "documents/tests/DocTestFixture.h"
#include "views/tests/PrintTestSupport.h"

#include "codetables/CQoArchive.h"
#include "controls/app/CommandIds.h"
#include "controls/app/UiPrompts.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/export/PdfWriter.h"
#include "controls/lists/QoListView.h"
#include "foundation/database/SysPrtCs.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "views/CardPageSetupDlg.h"
#include "views/VrlCardDoc.h"
#include "views/VrlCardView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// The fixture card: a payment bill with a number variable, built when its rows are queried.
// Rows 0 to 2 are label | value; row 3 has two halves without a line between them.
class CFixtureCardDoc : public CVrlCardDoc {
public:
    // SetTitle takes no argument, so the request is filled in before the call. With flag 50 the
    // card's kind comes out as 500, the number its stored page settings are filed under in the CsN
    // column.
    CFixtureCardDoc()
    {
        m_request.flag = 50;
        m_request.title = QStringLiteral("拨款单");
        SetTitle();
    }
    // Ties the name #dh to its value for the whole document. Cells and the title hold the name,
    // and the value takes its place when the card is drawn.
    void DefineVariables() override { SetVariable(QStringLiteral("#dh"), QStringLiteral("拨-0007"), QStringLiteral("单号")); }
    // Rebuilds the list from empty, so a second query gives the same eight cells at the same
    // indexes instead of sixteen. Tests rely on those positions: index 3 holds #dh and index 4
    // holds 金额.
    void QueryRows() override
    {
        ++queried;
        cells.clear();
        CVrlCell c;
        // The rectangle is in hundredths of the card's width, 20 for the label and 80 for the
        // value, with 30 for each row's height. The last four numbers are the left, top, right and
        // bottom lines: 2 on the card's outer edge, 1 between cells, 0 where there is none.
        c.AppendTo(cells, QStringLiteral("收款单位"), 0, 6, 0, 2, 2, 1, QRect(0, 0, 20, 30), 2, 2, 0, 0);
        c.AppendTo(cells, QStringLiteral("澜启星示范单位"), 0, 0, 0, 2, 2, 1, QRect(20, 0, 80, 30), 1, 2, 2, 0);
        c.AppendTo(cells, QStringLiteral("单号"), 0, 6, 0, 2, 2, 1, QRect(0, 30, 20, 30), 2, 1, 0, 0);
        c.AppendTo(cells, QStringLiteral("#dh"), 2, 0, 0, 2, 2, 1, QRect(20, 30, 80, 30), 1, 1, 2, 0);
        c.AppendTo(cells, QStringLiteral("金额"), 0, 6, 0, 2, 2, 1, QRect(0, 60, 20, 30), 2, 1, 0, 0);
        c.AppendTo(cells, QStringLiteral("1,234.00"), 2, 2, 0, 2, 2, 1, QRect(20, 60, 80, 30), 1, 1, 2, 0);
        // The two halves disagree about their shared edge: this one asks for a right line of 1,
        // the next for a left line of 0. The PDF test looks at that edge to see that the
        // neighbour's left line decides.
        c.AppendTo(cells, QStringLiteral("经办"), 0, 0, 0, 2, 2, 1, QRect(0, 90, 50, 30), 2, 1, 1, 2);
        c.AppendTo(cells, QStringLiteral("复核"), 0, 0, 0, 2, 2, 1, QRect(50, 90, 50, 30), 0, 1, 2, 2);
    }
    int queried = 0;
};

// A bill whose payee the form's controls write into the document: the document checks and
// saves it, whichever views are open.
class CPayeeCardDoc : public CFixtureCardDoc {
public:
    // A nonzero result means the save is refused, with the reason in text. An accepted payee also
    // empties text, so a reason left from an earlier call does not linger.
    int CheckBeforeSave(QString& text) override
    {
        text = payee.isEmpty() ? QStringLiteral("收款单位不能为空！") : QString();
        return payee.isEmpty() ? 1 : 0;
    }
    // Runs the check itself, so a direct save is held to the same rule as the form's OK. It
    // returns 0 and records nothing when refused, 1 when the payee was added to the list.
    int SaveData(int) override
    {
        QString reason;
        if (CheckBeforeSave(reason))
            return 0;
        saved << payee;
        return 1;
    }
    // The unit and operator check belongs to every document and is tested with them.
    int LoadUnit() override { return 1; }

    QString payee;
    // Grows by one entry for each accepted save, so its size shows whether a refused save got
    // through.
    QStringList saved;
};

// The left and right ends of the dark pixels of an image row; (-1, -1) when none.
QPair<int, int> darkSpan(const QImage& image, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) {
            // The first dark pixel fixes the left end once, while the right end moves along with
            // every later one.
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

// The first page of a PDF file at one pixel a point.
QImage pdfPicture(const QString& pdf, const QString& stem)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                         QStringLiteral("-singlefile"), pdf, stem});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QImage();
    return QImage(stem + QStringLiteral(".png"));
}

// The card document and its views on a data file of each engine, printing on the fake printer.
class CardDocTest : public DocDbTest {
protected:
    void SetUp() override
    {
        DocDbTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends just that function, so it has to be
        // asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Keeps the rights object at hand so that a case can refuse single rights by number: 17
        // for printing, 16 for the page setup.
        rights = grantAllRights(QStringLiteral("102"));
        app->SetPrinterName(QStringLiteral("打印机A"));
        ASSERT_TRUE(db.CreateTable(CSysPrtCs().BuildTableDef(0))) << db.GetLastError().toStdString();
        InstallPaperChecks();
        dialogs = std::make_unique<PrintDialogsScope>(dir.filePath(QStringLiteral("out.pdf")));
        doc = std::make_unique<CFixtureCardDoc>();
        // The document gets its database before AfterLoad. The rows are not expected here: the
        // first test counts a single query after the view's first update.
        doc->InitDocument();
        doc->SetDb(&db);
        doc->AfterLoad();
    }
    // Takes things down in reverse. The document holds a pointer to the database, so it goes
    // before the base fixture is torn down, and the print hooks are emptied once the dialog scope
    // has ended.
    void TearDown() override
    {
        doc.reset();
        dialogs.reset();
        SetQoPrintHooks({});
        DocDbTest::TearDown();
    }
    // Gives the view its size before the first update. The view points to the document, so a case
    // keeps it in a local variable, which is gone before TearDown releases the document.
    std::unique_ptr<CVrlCardView> shownView()
    {
        auto view = std::make_unique<CVrlCardView>(doc.get());
        view->resize(600, 300);
        view->OnInitialUpdate();
        return view;
    }

    QTemporaryDir dir;
    CFakePrinterDriver printer;
    MessageRecorder recorder;
    CAllRightsQolt* rights = nullptr;
    std::unique_ptr<PrintDialogsScope> dialogs;
    std::unique_ptr<CFixtureCardDoc> doc;
};

TEST_P(CardDocTest, APrintedVariableShowsItsValueWhileTheCellKeepsItsName)
{
    auto view = shownView();
    EXPECT_EQ(doc->queried, 1);
    EXPECT_EQ(doc->card.kind, 500);
    EXPECT_EQ(doc->titleCell.text, QStringLiteral("拨款单"));
    QImage screen(view->size(), QImage::Format_RGB32);
    // Rendering into an image paints the view without a window on the screen; the picture is kept
    // for looking at.
    view->render(&screen);
    EXPECT_TRUE(screen.save(QStringLiteral("card_view.png")));

    EXPECT_EQ(view->Core().Print(QoCmd::Print), 1) << recorder.messages.join(u'|').toStdString();
    const QString text = PdfText(dialogs->pdfPath);
    EXPECT_TRUE(text.contains(QStringLiteral("拨-0007"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("#dh")));
    // Substitution works on what is drawn and leaves the document's cell alone. Were the value
    // written back, a later print could no longer follow a changed variable.
    EXPECT_EQ(doc->cells[3].text, QStringLiteral("#dh"));
    // Task 17 in the log is the same number as the print right refused in the next test.
    EXPECT_EQ(rows(QStringLiteral("QoLog"), QStringLiteral("nType,nTaskID,sNote")),
              QStringList{QStringLiteral("0|17|打印“拨款单”")});
    // A preview writes no log line.
    EXPECT_EQ(view->Core().Preview(), 0);
    EXPECT_EQ(rows(QStringLiteral("QoLog"), QStringLiteral("sNote")).size(), 1);
}

TEST_P(CardDocTest, WithoutThePrintRightNothingPrintsAndNothingIsLogged)
{
    rights->denied << 17;
    auto view = shownView();
    // The count of dialogs stays at 0, so the right is asked for before the print dialog opens,
    // not after the user has filled it in.
    EXPECT_EQ(view->Core().Print(QoCmd::Print), -1);
    EXPECT_EQ(dialogs->shown, 0);
    // The card printed without a view checks the right too.
    CVrlCardPrint print;
    print.card = doc->card;
    print.titleCell = doc->titleCell;
    print.cells = doc->cells;
    EXPECT_EQ(print.Print(QoCmd::Print), -1);
    EXPECT_EQ(dialogs->shown, 0);
    EXPECT_TRUE(rows(QStringLiteral("QoLog"), QStringLiteral("sNote")).isEmpty());
    // The same object prints once the right is back, which shows that the missing right alone
    // caused the -1 above.
    rights->denied.clear();
    EXPECT_EQ(print.Print(QoCmd::Print), 1) << recorder.messages.join(u'|').toStdString();
    EXPECT_GT(PdfText(dialogs->pdfPath).size(), 0);
}

// The overlay flag belongs to the view's print core and is set for the length of one preview. The
// hook notes it while the preview is being painted, because after the call it has already been
// reset. The list {true, false} also shows that each preview painted once.
TEST_P(CardDocTest, AnOverlayPreviewLeavesTheNextPrintRuled)
{
    auto view = shownView();
    QList<bool> overlays;
    dialogs->previewPaint = [&](QPrinter&, const std::function<void(QPrinter*)>&) { overlays << view->Core().overlay; };
    EXPECT_EQ(view->Core().OverlayPreview(), 0);
    dialogs->previewPaint = [&](QPrinter&, const std::function<void(QPrinter*)>&) { overlays << view->Core().overlay; };
    EXPECT_EQ(view->Core().Preview(), 0);
    EXPECT_EQ(overlays, (QList<bool>{true, false}));
    EXPECT_FALSE(view->Core().overlay);
    EXPECT_FALSE(view->Core().printing);
}

TEST_P(CardDocTest, TheCardIsReadOnlyWithoutAFormView)
{
    EXPECT_EQ(doc->IsReadOnly(), 1);
    // With no form there is nothing to store, and this counts as success and not as a refusal.
    EXPECT_EQ(doc->SaveData(0), 1);
    {
        // The form registers itself with the document when created and is forgotten when the block
        // ends, which is what switches the document between editable and read-only.
        CVrlCardFrmView form(900, doc.get());
        EXPECT_EQ(doc->IsReadOnly(), 0);
        EXPECT_EQ(doc->FormView(), &form);
    }
    EXPECT_EQ(doc->IsReadOnly(), 1);
    doc->QueryRows();
    EXPECT_EQ(doc->FindCell(QStringLiteral("金额")), 4);
    // The search compares whole texts: 金 is the beginning of the cell 金额 and is still not found.
    EXPECT_EQ(doc->FindCell(QStringLiteral("金")), -1);
}

// The form's OK saves through the document and the list follows the document's check: a card
// whose form view has closed still saves what it holds.
TEST_P(CardDocTest, TheDocumentChecksAndSavesItsOwnData)
{
    CPayeeCardDoc bill;
    bill.InitDocument();
    bill.SetDb(&db);
    bill.payee = QStringLiteral("澜启星示范单位");
    {
        // The document is declared outside this block so that it outlives both views and can be
        // saved after they are gone.
        CVrlCardFrmView form(900, &bill);
        CQoListView list;
        bill.AddView(&list);
        form.OnOkCommand();
        EXPECT_EQ(bill.saved, QStringList{QStringLiteral("澜启星示范单位")});

        bill.payee.clear();
        // The empty payee makes the check return 1, which disables the list, and the OK that
        // follows adds nothing to the saved entries.
        form.UpdateListState();
        EXPECT_FALSE(list.isEnabled());
        form.OnOkCommand();
        EXPECT_EQ(bill.saved.size(), 1);
        bill.payee = QStringLiteral("第二单位");
        form.UpdateListState();
        EXPECT_TRUE(list.isEnabled());
        // The list is a local variable, so the document has to let go of it before the block
        // destroys it.
        bill.RemoveView(&list);
    }
    // No OK was given for the second payee, so this save, made with no form open, is what adds it.
    EXPECT_EQ(bill.DoFileSave(), 1);
    EXPECT_EQ(bill.saved, (QStringList{QStringLiteral("澜启星示范单位"), QStringLiteral("第二单位")}));
}

TEST_P(CardDocTest, ThePdfFillsTheUsableWidthWithOnlyTheOutermostRightAndBottomBorders)
{
    auto view = shownView();
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    ASSERT_TRUE(doc->ExportPdf(pdf));
    EXPECT_TRUE(PdfPageSize(pdf).startsWith(QStringLiteral("595.2"))) << PdfPageSize(pdf).toStdString();
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("拨-0007"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("拨款单")));
    const QImage page = pdfPicture(pdf, dir.filePath(QStringLiteral("card_pdf")));
    ASSERT_FALSE(page.isNull());
    page.save(QStringLiteral("card_pdf.png"));
    // Margins of 20 mm are 56.7 points; the card's rows start 30 points below the top margin.
    const double margin = 200 * 0.28346476;
    const double width = page.width() - 2 * margin;
    // The four rows share the height left after the margins and the 30 points above them. On a
    // picture 842 pixels high this is (842 - 113.4 - 30) / 4, about 174.7 points a row.
    const double rowUnit = (page.height() - 2 * margin - 30) / 4;
    const int firstRow = int(margin + 30 + 40);
    const QPair<int, int> span = darkSpan(page, firstRow);
    EXPECT_NEAR(span.first, margin, 2);
    EXPECT_NEAR(span.second, margin + width, 2);
    // Between the halves of the last row no line: the first half's right border is not drawn.
    const int lastRow = int(margin + 30 + 3 * rowUnit + 40);
    // The halves meet at the middle of the usable width. Seven pixels around it are tested,
    // because rounding may move a line by a pixel or so.
    for (int x = int(margin + width / 2) - 3; x <= int(margin + width / 2) + 3; ++x)
        EXPECT_GT(qGray(page.pixel(x, lastRow)), 128) << x;
    // The bottom border closes the card; nothing is drawn below it.
    const int bottom = int(margin + 30 + 4 * rowUnit);
    EXPECT_NE(darkSpan(page, bottom).first, -1);
    // Four pixels further down lies past the thickness of the closing line and inside the bottom
    // margin.
    EXPECT_EQ(darkSpan(page, bottom + 4).first, -1);
}

TEST_P(CardDocTest, SaveAsWritesPdfOnlyAndLogsOnlyAWrittenFile)
{
    auto view = shownView();
    QStringList offered;
    QString answer = dir.filePath(QStringLiteral("拨款单.pdf"));
    const QoSaveFileChooser old = SetQoSaveFileChooser(
        [&](QWidget*, const QString&, const QStringList& filters, int&, const QString&) {
            offered = filters;
            return answer;
        });
    EXPECT_TRUE(doc->SaveCardAs(nullptr)) << recorder.messages.join(u'|').toStdString();
    EXPECT_EQ(offered.size(), 1);
    EXPECT_TRUE(offered.value(0).contains(QStringLiteral("*.pdf")));
    EXPECT_EQ(PdfPageCount(answer), 1);
    EXPECT_EQ(rows(QStringLiteral("QoLog"), QStringLiteral("sNote")),
              QStringList{QStringLiteral("“拨款单”导出：“%1”").arg(answer)});
    // A file that cannot be written leaves no log line.
    answer = dir.filePath(QStringLiteral("无此目录/拨款单.pdf"));
    EXPECT_FALSE(doc->SaveCardAs(nullptr));
    EXPECT_EQ(rows(QStringLiteral("QoLog"), QStringLiteral("sNote")).size(), 1);
    // The chooser refers to local variables of this test and has to be replaced before they go out
    // of scope. The checks above are EXPECT and not ASSERT, so a failure still reaches this line.
    SetQoSaveFileChooser(old);
}

// In a frame whose bar serves the list beside the card, the card's own PDF is reached from the
// card's context menu.
TEST_P(CardDocTest, TheFormsContextMenuSavesTheCardAsPdf)
{
    CVrlCardFrmView form(900, doc.get());
    form.resize(600, 300);
    form.OnInitialUpdate();
    const QString answer = dir.filePath(QStringLiteral("卡片.pdf"));
    const QoSaveFileChooser old = SetQoSaveFileChooser(
        [&](QWidget*, const QString&, const QStringList&, int&, const QString&) { return answer; });
    QStringList offered;
    // The menu runs its own event loop inside sendEvent, and the code after that call waits until
    // the menu closes. A timer of 0 queued beforehand fires inside that loop, when the menu is the
    // active popup.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                offered << action->text() + (action->isEnabled() ? QString() : QStringLiteral("(off)"));
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QStringLiteral("另存为")))
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint at(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, form.mapToGlobal(at));
    QApplication::sendEvent(&form, &event);
    SetQoSaveFileChooser(old);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("打印 ...\tCtrl+P"), QStringLiteral("打印预览"),
                                    QStringLiteral("打印页面设置 ..."), QStringLiteral("另存为 ...")}));
    EXPECT_EQ(PdfPageCount(answer), 1) << recorder.messages.join(u'|').toStdString();
}

TEST_P(CardDocTest, PageSetupStoresAnUprightLandscapePaperAndCancelKeepsTheCard)
{
    auto view = shownView();
    const CVrlCard before = doc->card;
    {
        // Fonts changed, then cancelled.
        const QoFontChooser oldFont = SetQoFontChooser([](QWidget*, QFont& font, QColor& colour) {
            font.setFamily(QStringLiteral("黑体"));
            font.setPixelSize(40);
            colour = Qt::red;
            return true;
        });
        // Stands in for running the dialog: the function gets the dialog about to be shown, works
        // its controls and returns the result the caller would have received. The cast is
        // unchecked and holds because PageSetup opens this dialog class.
        dialogs->dialogAnswer = [](QDialog* dialog) {
            auto* setup = static_cast<CVrlCardPageSetupDlg*>(dialog);
            setup->show();
            // The argument false selects the body font, the one compared with the copy taken
            // before.
            setup->ChooseFont(false);
            return int(QDialog::Rejected);
        };
        EXPECT_FALSE(view->Core().PageSetup());
        SetQoFontChooser(oldFont);
        EXPECT_EQ(doc->card.bodyFont, before.bodyFont);
        EXPECT_EQ(doc->card.bodyColour, 0);
    }
    dialogs->dialogAnswer = [](QDialog* dialog) {
        auto* setup = static_cast<CVrlCardPageSetupDlg*>(dialog);
        setup->show();
        EXPECT_TRUE(setup->PaperCombo()->currentText().startsWith(QStringLiteral("210 x 297")))
            << setup->PaperCombo()->currentText().toStdString();
        EXPECT_EQ(setup->MarginEdit(0)->text(), QStringLiteral("20"));
        setup->LandscapeButton()->setChecked(true);
        setup->MarginEdit(1)->setText(QStringLiteral("15"));
        setup->TitleCombo()->setEditText(QStringLiteral("拨款单 #dh"));
        QImage picture(setup->size(), QImage::Format_RGB32);
        setup->render(&picture);
        picture.save(QStringLiteral("card_page_setup.png"));
        return setup->CheckAndAccept() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    ASSERT_TRUE(view->Core().PageSetup()) << recorder.messages.join(u'|').toStdString();
    // Just the three changed settings become rows, and the untouched paper size and margins do
    // not. The top margin of 15 mm is stored as 150 tenths.
    EXPECT_EQ(rows(QStringLiteral("SysPrtCs"), QStringLiteral("CsNa,CsVal"), QStringLiteral("Where Cs=9003 Order By CsNa")),
              (QStringList{QStringLiteral("10|拨款单 #dh"), QStringLiteral("21|150"), QStringLiteral("50|1")}));
    // Held landscape after the update; the title keeps its variable.
    EXPECT_EQ(doc->card.orientation, 1);
    // The dialog offered the paper as 210 x 297 and stored the orientation apart from it; in the
    // updated card the sides are exchanged, so the width is 2970 tenths.
    EXPECT_EQ(doc->card.paperWidth, 2970);
    EXPECT_EQ(doc->card.paperTop, 150);
    EXPECT_EQ(doc->titleCell.text, QStringLiteral("拨款单 #dh"));
    EXPECT_EQ(view->Core().Print(QoCmd::Print), 1);
    const QStringList size = PdfPageSize(dialogs->pdfPath).split(u' ');
    // The size reads as width, x, height, so the pieces at 0 and 2 are compared.
    EXPECT_GT(size.value(0).toDouble(), size.value(2).toDouble()) << size.join(u' ').toStdString();
    EXPECT_TRUE(PdfText(dialogs->pdfPath).contains(QStringLiteral("拨款单拨-0007")));

    // 默认值 removes the kind's settings on this printer only.
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into SysPrtCs (Cs,CsN,CsNa,CsVal,Lpo) Values (9003,500,'10','别的','打印机B')")));
    dialogs->dialogAnswer = [](QDialog* dialog) {
        auto* setup = static_cast<CVrlCardPageSetupDlg*>(dialog);
        setup->show();
        setup->OnDefaults();
        // OnDefaults closes the dialog by itself, so its own result is passed on.
        return setup->result();
    };
    ASSERT_TRUE(view->Core().PageSetup());
    EXPECT_EQ(rows(QStringLiteral("SysPrtCs"), QStringLiteral("Lpo"), QStringLiteral("Where Cs=9003")),
              QStringList{QStringLiteral("打印机B")});
    EXPECT_EQ(doc->titleCell.text, QStringLiteral("拨款单"));
    // A card prepared afresh has the defaults again.
    CVrlCard fresh;
    CVrlCell freshTitle;
    // Reads the settings for printer and kind from the database, so it shows what is left there
    // and not what the open document remembers.
    fresh.Prepare(&db, QStringLiteral("打印机A"), 500, 30, QStringLiteral("拨款单"), freshTitle);
    EXPECT_EQ(fresh.orientation, 0);
    EXPECT_EQ(fresh.paperTop, 200);
}

TEST_P(CardDocTest, WithoutThePageSetupRightNothingIsStored)
{
    rights->denied << 16;
    auto view = shownView();
    dialogs->dialogAnswer = [](QDialog* dialog) {
        auto* setup = static_cast<CVrlCardPageSetupDlg*>(dialog);
        setup->show();
        setup->LandscapeButton()->setChecked(true);
        // Landscape was ticked first so that there is a change to store; the refusal is therefore
        // due to the missing right 16.
        EXPECT_EQ(setup->CheckAndAccept(), 0);
        setup->OnDefaults();
        EXPECT_EQ(setup->result(), 0);
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(view->Core().PageSetup());
    EXPECT_TRUE(rows(QStringLiteral("SysPrtCs"), QStringLiteral("Cs")).isEmpty());
    EXPECT_EQ(doc->card.orientation, 0);
}

// Cases written with TEST_P need an instantiation to run; this line gives them their engines.
QOLT_ENGINE_SUITE(CardDocTest);

} // namespace
