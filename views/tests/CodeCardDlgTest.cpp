/*
 * Works the window that previews, sets up, saves and prints bar code and QR cards for selected
 * codes. A case fills the code table, opens the window through the fixture, changes controls or
 * sends command numbers, then compares the card's fields, the stored settings, a picture file or a
 * PDF. Font and file choosers are replaced by functions that answer from fixture members, so a
 * case sets the answer before sending the command. Preparing the window finds the cards; it is
 * shown when there is at least one. Registry entries outlive a run and are cleared around each
 * case.
 */
#include "views/CodeCardDlg.h"

#include "codetables/tests/UnitFixture.h"
#include "views/tests/PrintTestSupport.h"

#include "controls/app/UiPrompts.h"
#include "tests/support/PdfInspect.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/QoRegKey.h"

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The card window on the test code table of each engine, printing into a PDF file on the fake
// printer; fonts and file names are chosen by the case.
class CodeCardDlgTest : public UnitTest {
protected:
    // Sets up the settings table, the fake printer and the choosers on top of the unit data. The
    // base may skip or fail, which does not end this function by itself, hence the test right
    // after it.
    void SetUp() override
    {
        UnitTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(create(CSysCsTab())) << db.GetLastError().toStdString();
        printer.anySize = true;
        InstallPaperChecks();
        dialogs = std::make_unique<PrintDialogsScope>(dir.filePath(QStringLiteral("cards.pdf")));
        // The lambda reads chosenFont at the moment of the call. While it is unset the choice
        // counts as cancelled, and the font passed in stays as it was.
        oldFonts = SetQoFontChooser([this](QWidget*, QFont& font, QColor&) {
            if (!chosenFont)
                return false;
            font = *chosenFont;
            return true;
        });
        oldFiles = SetQoSaveFileChooser([this](QWidget*, const QString& proposed, const QStringList&, int&,
                                               const QString&) {
            // Each proposal is noted even when the answer is empty, so a case can check the
            // suggested name of a cancelled choice.
            proposedFiles << proposed;
            return chosenFile;
        });
        // A folder remembered by an earlier run would change the proposed file names, so the
        // entries are removed before the case as well as after it.
        forgetPictures();
    }
    void TearDown() override
    {
        forgetPictures();
        // The choosers capture this fixture object, so the former ones go back before it is
        // destroyed.
        SetQoFontChooser(oldFonts);
        SetQoSaveFileChooser(oldFiles);
        dialogs.reset();
        SetQoPrintHooks({});
        UnitTest::TearDown();
    }
    void forgetPictures()
    {
        CQoRegKey reg;
        for (const char* name : {"CodeSavePath_0_TestCode", "CodeSavePath_1_TestCode"})
            reg.DeleteValue(QoRegRoot::CurrentUser, app.GetRegistryPath(), QString::fromLatin1(name));
    }
    // Returns the picture path remembered for one kind of card, 0 for bar codes and 1 for QR. The
    // text stays empty when no entry exists.
    QString picturePath(int kind)
    {
        QString path;
        CQoRegKey().ReadString(QoRegRoot::CurrentUser, app.GetRegistryPath(),
                               QStringLiteral("CodeSavePath_%1_TestCode").arg(kind), path);
        return path;
    }
    // The window on the codes, shown (so initialised) when it found cards.
    std::unique_ptr<CQoCodeDlg> open(int kind, const QStringList& codes, int* cards = nullptr)
    {
        CQoset selection = TestCode();
        selection.SetCode(codes.join(u';'));
        auto dlg = std::make_unique<CQoCodeDlg>(CQoCodeCard(kind, &selection, 0, QString(), &db));
        const int n = dlg->Prepare();
        if (cards)
            *cards = n;
        if (n > 0)
            dlg->show();
        return dlg;
    }
    // Adds codes A1, A2 and so on with the names 项目1, 项目2, which the printing cases look for page
    // by page.
    void putCodes(int count)
    {
        for (int i = 1; i <= count; ++i)
            put(QString(), QStringLiteral("A%1").arg(i), QString(), QStringLiteral("项目%1").arg(i));
    }
    // Counts the settings rows under one number; 5210 is the one the bar code cards are stored
    // under.
    int storedRows(int cs)
    {
        return db.CountRecords(QStringLiteral("SysCsTab"), QString(), QStringLiteral("Where Cs=%1").arg(cs));
    }
    // Fills the three number fields without checking them: 1246 takes the strength, 1249 the
    // code's share of the card and 1248 the height factor.
    static void setNumbers(CQoCodeDlg& dlg, const QString& strength, const QString& share, const QString& height)
    {
        dlg.NumberEdit(1246)->setText(strength);
        dlg.NumberEdit(1249)->setText(share);
        dlg.NumberEdit(1248)->setText(height);
    }

    CRightsApp app;
    QTemporaryDir dir;
    CFakePrinterDriver printer;
    std::unique_ptr<PrintDialogsScope> dialogs;
    QoFontChooser oldFonts;
    QoSaveFileChooser oldFiles;
    // Unset stands for a cancelled font choice, as an empty chosenFile does for a cancelled file
    // choice.
    std::optional<QFont> chosenFont;
    QString chosenFile;
    QStringList proposedFiles;
};

TEST_P(CodeCardDlgTest, OpensInPreviewOnTheFirstCardAndPagesThroughTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(putChart());
    int cards = 0;
    // Three codes are asked for, but 09 is not in the chart, so two cards remain and one step
    // forward reaches the last.
    auto dlg = open(0, {"0101", "0102", "09"}, &cards);
    ASSERT_EQ(cards, 2) << "a code without a row has no card";
    EXPECT_EQ(dlg->windowTitle(), TestCode().ReplaceTerms(QStringLiteral("##code@")) + QStringLiteral("条形码"));
    EXPECT_FALSE(dlg->InPageSetup());
    EXPECT_FALSE(dlg->Grid()->isVisible());
    EXPECT_TRUE(dlg->Button(QoCmd::Ok)->isEnabled());
    // Command 1033 stores the page settings and is offered in the page setup alone, whereas OK is
    // offered in the preview alone.
    EXPECT_FALSE(dlg->Button(1033)->isEnabled());
    EXPECT_EQ(dlg->Card().record->GetCode(), "0101");
    EXPECT_FALSE(dlg->Button(2023)->isEnabled());
    EXPECT_TRUE(dlg->Button(2024)->isEnabled());
    // Command 2024 steps forward and 2023 back. Each button is disabled at its end of the list, so
    // paging does not wrap round.
    dlg->OnCommand(2024);
    EXPECT_EQ(dlg->Card().record->GetCode(), "0102");
    EXPECT_TRUE(dlg->Button(2023)->isEnabled());
    EXPECT_FALSE(dlg->Button(2024)->isEnabled());

    // Command 1031 switches between preview and page setup, and its button then names the way
    // back.
    dlg->OnCommand(1031);
    EXPECT_TRUE(dlg->InPageSetup());
    EXPECT_TRUE(dlg->Grid()->isVisible());
    EXPECT_EQ(dlg->Button(1031)->text(), "卡片预览");
    EXPECT_FALSE(dlg->Button(QoCmd::Ok)->isEnabled());
    EXPECT_EQ(dlg->ShareLabel()->text(), "码图高度占比：");
    EXPECT_TRUE(dlg->NumberEdit(1248)->isVisible());

    // A QR card: its share is of the width, it has no height factor; one card pages nowhere.
    auto qr = open(1, {"0102"});
    EXPECT_EQ(qr->Cards().size(), 1);
    EXPECT_FALSE(qr->Button(2023)->isEnabled());
    EXPECT_FALSE(qr->Button(2024)->isEnabled());
    qr->OnCommand(1031);
    EXPECT_EQ(qr->ShareLabel()->text(), "码图宽度占比：");
    EXPECT_FALSE(qr->NumberEdit(1248)->isVisible());
    // The QR grid has one column more than the bar code grid, the one at index 4 that the grid
    // test reads.
    EXPECT_EQ(qr->Grid()->Cols(), 5);
    EXPECT_EQ(dlg->Grid()->Cols(), 4);

    EXPECT_LE(open(0, {"09"}, &cards)->Cards().size(), 0);
    EXPECT_EQ(cards, 0) << "no card, no window";
}

TEST_P(CodeCardDlgTest, OnlySettingsInRangeAreTakenAndAZeroCardSizeIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(putChart());
    auto dlg = open(0, {"0101"});
    dlg->OnCommand(1031);
    // Strength may be 1 to 19, as both 0 and 20 are refused, while share accepts both of its ends,
    // 10 and 90. A height factor of 9 is too small and 999 is accepted. An empty card text stands
    // for a valid size, and an empty message for settings that are taken.
    struct Case {
        QString strength, share, height, card, message;
    } cases[] = {
        {"1", "10", "10", "", ""},
        {"19", "90", "999", "", ""},
        {"0", "33", "20", "", "“码值强度系数”应该在0～20之间"},
        {"20", "33", "20", "", "“码值强度系数”应该在0～20之间"},
        {"0", "9", "9", "", "“码值强度系数”应该在0～20之间"}, // only the first is reported
        {"5", "9", "20", "", "“码图占比”应该在10～90％之间"},
        {"5", "91", "20", "", "“码图占比”应该在10～90％之间"},
        {"5", "33", "9", "", "“码图高度系数”应该在10～1000之间"},
        {"5", "33", "20", "0 x 30", "“卡片大小”的宽和高都应大于0"},
        {"5", "33", "20", "70 x 0", "“卡片大小”的宽和高都应大于0"},
    };
    for (const Case& c : cases) {
        // The recorder keeps adding messages, so it is emptied to compare this round's message
        // alone.
        rec.messages.clear();
        // A copy, so that a refusal can be checked against the values the card had before.
        const CQoCodeCard before = dlg->Card();
        setNumbers(*dlg, c.strength, c.share, c.height);
        dlg->CardCombo()->setEditText(c.card.isEmpty() ? QStringLiteral("70 x 30") : c.card);
        const bool taken = dlg->ValidateSettings();
        EXPECT_EQ(taken, c.message.isEmpty()) << c.strength.toStdString() << "/" << c.share.toStdString();
        EXPECT_EQ(rec.messages.join(u'|'), c.message);
        if (taken) {
            EXPECT_EQ(dlg->Card().codeScale, c.strength.toInt());
            EXPECT_EQ(dlg->Card().codeShare, c.share.toInt());
        } else {
            EXPECT_EQ(dlg->Card().codeScale, before.codeScale) << "a refusal changes nothing";
            EXPECT_EQ(dlg->Card().cardWidth, before.cardWidth);
        }
    }
    // Leaving the page setup needs valid settings.
    setNumbers(*dlg, "0", "33", "20");
    // Strength 0 is out of range, so the switch back to the preview is refused and the page setup
    // stays open.
    dlg->OnCommand(1031);
    EXPECT_TRUE(dlg->InPageSetup());

    // Margins in millimetres with decimals, kept as rounded tenths; sizes and orientation.
    setNumbers(*dlg, "2", "40", "30");
    dlg->MarginEdit(0)->setText("4.26");
    dlg->MarginEdit(3)->setText("");
    dlg->PaperCombo()->setEditText("210 x 297");
    dlg->CardCombo()->setEditText("60.5 x 25");
    dlg->LandscapeButton()->setChecked(true);
    ASSERT_TRUE(dlg->ValidateSettings());
    const CQoCodeCard& card = dlg->Card();
    // 4.26 mm is 42.6 tenths and rounds to 43. The emptied bottom margin counts as 0 and is no
    // error.
    EXPECT_EQ(card.marginLeft, 43);
    EXPECT_EQ(card.marginBottom, 0);
    // Landscape is kept as a flag of its own; the width stays 2100 and is not exchanged with the
    // height.
    EXPECT_EQ(card.pageWidth, 2100);
    EXPECT_EQ(card.pageHeight, 2970);
    EXPECT_EQ(card.cardWidth, 605);
    EXPECT_EQ(card.cardHeight, 250);
    EXPECT_EQ(card.landscape, 1);
    EXPECT_EQ(card.codeHeight, 30);
}

TEST_P(CodeCardDlgTest, TheGridKeepsInnerEmptyLinesAndDropsTrailingOnes)
{
    ASSERT_NO_FATAL_FAILURE(putChart());
    auto dlg = open(1, {"0101"});
    dlg->OnCommand(1031);
    CQoCodeGrid* grid = dlg->Grid();
    const int lines = int(dlg->Card().rows.size());
    ASSERT_EQ(grid->Rows(), lines + 2) << "the caption row and a blank row to add to";
    EXPECT_EQ(grid->TextMatrix(1, 1), "标题");
    EXPECT_EQ(grid->TextMatrix(1, 4), QString(QChar(0x221A)));
    // Line 2 emptied, a tab and a line break typed into line 3, two blank lines at the end.
    grid->SetTextMatrix(2, 1, QString());
    grid->SetTextMatrix(2, 2, QStringLiteral(" \t"));
    grid->SetTextMatrix(3, 1, QStringLiteral("名\t称"));
    grid->SetTextMatrix(3, 2, QStringLiteral("[单位名称]\n"));
    grid->SetTextMatrix(3, 3, QString());
    // Together with the blank line already there this makes two at the end; both are dropped, so
    // the number of rows is the same as before.
    grid->InsertRow(grid->Rows());
    ASSERT_TRUE(grid->ApplyRows());
    const QList<CQoCodeRow>& rows = dlg->Card().rows;
    ASSERT_EQ(rows.size(), lines);
    // Tabs and line breaks turn into single blanks: a blank and a tab become two blanks, and the
    // line break behind [单位名称] becomes one at the end.
    EXPECT_EQ(rows.at(1), (CQoCodeRow{"", "  ", 1, 1}));
    EXPECT_EQ(rows.at(2), (CQoCodeRow{"名 称", "[单位名称] ", 1, 0}));
}

TEST_P(CodeCardDlgTest, ThePromptFontTakesItsFaceAndLeavesTheValueFontsFace)
{
    ASSERT_NO_FATAL_FAILURE(putChart());
    auto dlg = open(0, {"0101"});
    const QoLogFont body = dlg->Card().bodyFont;
    // Command 1029 chooses the prompt font. No font has been set for the chooser yet, so this
    // first call is a cancelled choice.
    dlg->OnCommand(1029);
    EXPECT_EQ(dlg->Card().bodyFont, body) << "cancelled";
    EXPECT_EQ(dlg->Card().captionFace, "楷体");

    QFont chosen(QStringLiteral("仿宋"));
    chosen.setPointSize(12);
    chosen.setBold(true);
    chosenFont = chosen;
    dlg->OnCommand(1029);
    EXPECT_EQ(dlg->Card().captionFace, "仿宋");
    // Prompt and value share size and weight but not the face. The chosen size 12 and the bold
    // weight therefore arrive in the body font, while its face name stays.
    EXPECT_EQ(dlg->Card().bodyFont.faceName, body.faceName);
    EXPECT_EQ(dlg->Card().bodyFont.height, 12);
    EXPECT_EQ(dlg->Card().bodyFont.weight, int(QFont::Bold));

    // Command 1028 chooses the title font, which has a record of its own and takes the face as
    // well as the size.
    dlg->OnCommand(1028);
    EXPECT_EQ(dlg->Card().titleFont.faceName, "仿宋");
    EXPECT_EQ(dlg->Card().titleFont.height, 12);
}

TEST_P(CodeCardDlgTest, SettingsAreStoredOnYesAndTheDefaultsComeBackNextTime)
{
    ASSERT_NO_FATAL_FAILURE(putChart());
    auto dlg = open(0, {"0101"});
    // The window is still in the preview, where the command is ignored without even a question.
    dlg->OnCommand(1033);
    EXPECT_TRUE(rec.questions.isEmpty()) << "only in the page setup";
    dlg->OnCommand(1031);
    dlg->NumberEdit(1249)->setText("45");
    // Answers are set before the command that asks. With No the question is recorded, but no row
    // is written.
    rec.answers = {QoAnswerNo};
    dlg->OnCommand(1033);
    EXPECT_EQ(rec.questions, QStringList({"真的要保存当前页面设置吗？"}));
    EXPECT_EQ(storedRows(5210), 0);
    rec.answers = {QoAnswerYes};
    dlg->OnCommand(1033);
    // One row for each line of the card and three more for the remaining settings.
    EXPECT_EQ(storedRows(5210), 3 + int(dlg->Card().rows.size()));
    // A second window reads the stored rows afresh, so 45 comes from the database and not from the
    // first window.
    EXPECT_EQ(open(0, {"0101"})->Card().codeShare, 45);
    EXPECT_EQ(open(1, {"0101"})->Card().codeShare, 33) << "the QR cards keep their own";

    rec.answers = {QoAnswerYes};
    // Command 1042 deletes the stored rows and closes the window; it does not reload the card on
    // the screen. The defaults show when a window is next opened, with the share at 33 again.
    dlg->OnCommand(1042);
    EXPECT_EQ(rec.questions.last(), "真的要恢复默认页面设置吗？");
    EXPECT_EQ(storedRows(5210), 0);
    EXPECT_FALSE(dlg->isVisible()) << "the window closes";
    EXPECT_EQ(open(0, {"0101"})->Card().codeShare, 33);
}

TEST_P(CodeCardDlgTest, ACodePictureIsSavedAndItsFolderRememberedPerKind)
{
    ASSERT_NO_FATAL_FAILURE(putChart());
    // A code in Chinese characters, which the bar code cannot encode, gives the second card its
    // failing picture.
    ASSERT_NO_FATAL_FAILURE(put(QString(), QStringLiteral("现金"), QString(), QStringLiteral("中文代码")));
    auto dlg = open(0, {"0101", "现金"});
    chosenFile = dir.filePath(QStringLiteral("a.bmp"));
    dlg->OnCommand(1032);
    ASSERT_EQ(proposedFiles.size(), 1);
    EXPECT_TRUE(proposedFiles.last().endsWith(QStringLiteral("/0101.bmp")));
    QImage picture(chosenFile);
    EXPECT_GT(picture.width(), 0);
    // The remembered path is the file the user chose, not the proposal, and it is kept for bar
    // codes alone; the entry for QR stays empty.
    EXPECT_EQ(picturePath(0), chosenFile);
    EXPECT_TRUE(picturePath(1).isEmpty());

    // The next picture is proposed in the same folder; one that cannot be encoded writes
    // nothing and leaves the remembered path.
    dlg->OnCommand(2024);
    chosenFile = dir.filePath(QStringLiteral("b.bmp"));
    dlg->OnCommand(1032);
    EXPECT_EQ(proposedFiles.last(), dir.path() + QStringLiteral("/现金.bmp"));
    EXPECT_FALSE(QFile::exists(chosenFile));
    EXPECT_EQ(picturePath(0), dir.filePath(QStringLiteral("a.bmp")));

    // A cancelled choice remembers the proposal.
    chosenFile.clear();
    dlg->OnCommand(1032);
    EXPECT_EQ(picturePath(0), proposedFiles.last());
}

TEST_P(CodeCardDlgTest, SevenCardsAtThreeToASheetPrintOnThreeSheets)
{
    ASSERT_NO_FATAL_FAILURE(putCodes(7));
    auto dlg = open(0, {"A1", "A2", "A3", "A4", "A5", "A6", "A7"});
    // A reference to the window's own card, so the sizes set here are also the ones the window
    // prints with further down.
    CQoCodeCard& card = dlg->Card();
    // A5 with three tall cards across.
    card.pageWidth = 1480;
    card.pageHeight = 2100;
    card.cardWidth = 450;
    card.cardHeight = 2000;
    // Three cards of 45 mm take 135 of the 148 mm across, and a height of 200 mm leaves no room
    // for a second line in 210.
    ASSERT_EQ(card.GetCardsPerPage(), 3);
    CQoCodePrint print(&db, card, dlg->Cards());
    // 10 mm between cards, half of it on each side of every card.
    EXPECT_EQ(print.CardRects(1, 254, 254),
              QList<QRect>({QRect(100, 100, 350, 1900), QRect(550, 100, 350, 1900), QRect(1000, 100, 350, 1900)}));
    // Seven cards fill two sheets of three and leave one for the third.
    EXPECT_EQ(print.CardRects(3, 254, 254).size(), 1);

    ASSERT_EQ(dlg->Cards().size(), 7);
    EXPECT_EQ(dlg->CheckAndAccept(), 0) << "the window stays open";
    EXPECT_EQ(PdfPageCount(dialogs->pdfPath), 3) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(dialogs->offered, 3);

    // A sheet of one card prints it without gaps.
    card.pageWidth = 800;
    card.pageHeight = 400;
    card.cardWidth = 700;
    card.cardHeight = 300;
    CQoCodePrint single(&db, card, dlg->Cards());
    // With a single place on the sheet there is no neighbour to keep clear of, so the card starts
    // at 50 and keeps its full 700 by 300.
    EXPECT_EQ(single.CardRects(1, 254, 254), QList<QRect>({QRect(50, 50, 700, 300)}));

    app.denied << 17;
    EXPECT_EQ(print.Print(QoCmd::Print), -1) << "without the print right nothing prints";
}

// Without a printer the cards are offered in the preview or as a PDF file of the preview's pages,
// proposed under the window's name: a page a card, each with its code and name as the card
// shows them, in embedded faces.
TEST_P(CodeCardDlgTest, WithoutAPrinterTheCardsPreviewOrSaveAsPdf)
{
    printer.present = false;
    ASSERT_NO_FATAL_FAILURE(putCodes(3));
    auto dlg = open(1, {"A1", "A2", "A3"});
    ASSERT_EQ(dlg->Cards().size(), 3);
    // With one card to a sheet, page number and card number agree, which the loop at the end
    // builds on.
    ASSERT_EQ(dlg->Card().GetCardsPerPage(), 1);
    dialogs->KeepPreviewPages();
    NoPrinterOfferScope offer;
    chosenFile = dir.filePath(QStringLiteral("saved.pdf"));
    offer.choice = 0; // 打印预览
    EXPECT_EQ(dlg->CheckAndAccept(), 0);
    EXPECT_EQ(dialogs->previews, 1);
    offer.choice = 1; // 另存为PDF
    EXPECT_EQ(dlg->CheckAndAccept(), 0);

    // The offer was made twice, once for each OK, with the same text.
    EXPECT_EQ(offer.offers, QStringList(2, NoPrinterText()));
    EXPECT_EQ(dialogs->shown, 0) << "nothing went to a printer";
    // Two OKs but one proposal: the preview does not ask for a file name.
    ASSERT_EQ(proposedFiles.size(), 1);
    // The name, in whatever folder was last used for a PDF (an earlier case of this program may have left one).
    EXPECT_TRUE(QFileInfo(proposedFiles.first()).fileName().startsWith(dlg->windowTitle()))
        << proposedFiles.first().toStdString();
    EXPECT_EQ(dialogs->previewPages, 3);
    EXPECT_EQ(pdfinspect::Pages(chosenFile), dialogs->previewPages);
    // Reads one page at a time, so a card printed on the wrong page is noticed even if its text is
    // somewhere in the file.
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfinspect::Text(chosenFile, page, page);
        for (const QString& shown : {QStringLiteral("A%1").arg(page), QStringLiteral("项目%1").arg(page)})
            EXPECT_TRUE(text.contains(shown))
                << shown.toStdString() << " on page " << page << ": " << text.toStdString();
    }
    EXPECT_EQ(pdfinspect::FontProblems(chosenFile), QString());
}

QOLT_ENGINE_SUITE(CodeCardDlgTest);

} // namespace
