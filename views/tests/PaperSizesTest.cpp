/*
 * Turns paper sizes between text and numbers and checks print requests against a fake printer
 * driver, so no real printer takes part. Text holds millimetres while the numbers hold tenths, so
 * "215.9" is 2159. CheckPrinterPaper takes one request array, chooses a paper for it and writes
 * what it measured back into the same array, so a request has to be built anew for each check.
 * Refusals appear as a return value of 0 plus a message, which MessageRecorder collects for
 * comparison.
 */
#include "views/tests/FakePrinter.h"

#include "controls/app/KelApp.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

// A text in millimetres with the two numbers expected from it, in tenths of a millimetre.
struct TextCase {
    const char* text;
    int width;
    int length;
};

TEST(PaperSizeText, ReadsTheTwoLeadingNumbersInTenths)
{
    const TextCase cases[] = {
        {"215.9 x 279.4 Letter", 2159, 2794},
        {"210x297", 2100, 2970},
        {"210 x 297 自定义", 2100, 2970},
        {"  148 x 210 A5\n", 1480, 2100},
        {"100.05 x 99.94", 1001, 999}, // halves away from zero
        {"纸张", 0, 0},
        {"297 x", 2970, 0},
    };
    for (const TextCase& c : cases) {
        // Starting from -1 shows that a missing number is written as 0 and not just left alone:
        // "297 x" must give 2970 and 0.
        int w = -1;
        int l = -1;
        ReadPaperSizeText(QString::fromUtf8(c.text), w, l);
        EXPECT_EQ(w, c.width) << c.text;
        EXPECT_EQ(l, c.length) << c.text;
    }
    // The way back drops a zero decimal: 2794 becomes "279.4", but 2100 becomes "210".
    EXPECT_EQ(PaperSizeText(2159, 2794), QStringLiteral("215.9 x 279.4"));
    EXPECT_EQ(PaperSizeText(2100, 2970), QStringLiteral("210 x 297"));
}

// The margins stand in the order left, top, right, bottom, in tenths of a millimetre; they count
// only when withMargins is set.
struct CheckCase {
    const char* text;
    int margins[4];
    bool withMargins;
    const char* message; // empty: accepted
};

TEST(PaperSizeText, TheBoxRefusesSmallPapersAndMarginsThatDoNotFit)
{
    // The smallest side accepted is 50 mm itself. Margins are added in pairs against the side they
    // lie on: 400 + 600 fills a width of 1000 and passes, 400 + 601 does not, and 1000 + 1001
    // exceeds a length of 2000.
    const CheckCase cases[] = {
        {"49.9 x 100", {0, 0, 0, 0}, false, "纸张太小！"},
        {"100 x 49.9", {0, 0, 0, 0}, false, "纸张太小！"},
        {"50 x 50", {0, 0, 0, 0}, false, ""},
        {"100 x 200", {400, 0, 600, 0}, true, ""},            // margins equal to the width
        {"100 x 200", {400, 0, 601, 0}, true, "纸张宽度无法与纸边距匹配！"}, // 0.1 mm more
        {"100 x 200", {0, 1000, 0, 1001}, true, "纸张长度无法与纸边距匹配！"},
    };
    for (const CheckCase& c : cases) {
        // A recorder for each case keeps an earlier refusal out of the next comparison.
        MessageRecorder recorder;
        QComboBox combo;
        combo.setEditable(true);
        combo.setEditText(QString::fromUtf8(c.text));
        int w = 0;
        int l = 0;
        // A null margin pointer leaves only the minimum size to be tested.
        const int ok = ParsePaperSizeText(&combo, w, l, c.withMargins ? c.margins : nullptr, true);
        const QString expected = QString::fromUtf8(c.message);
        EXPECT_EQ(ok, expected.isEmpty() ? 1 : 0) << c.text;
        EXPECT_EQ(recorder.messages, expected.isEmpty() ? QStringList() : QStringList{expected}) << c.text;
    }
}

TEST(PaperSizeCombo, ListsTheDefaultPrintersPapersAndSelectsTheSize)
{
    CFakePrinterDriver printer;
    QComboBox combo;
    FillPaperSizeCombo(&combo, 2159, 2794);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("210 x 297 A4"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("215.9 x 279.4 Letter"));

    // No listed paper measures 240 x 280, so the box shows the size with the custom suffix.
    // Parsing that text must return the same 2400 and 2800, otherwise a custom size would change
    // just by being shown.
    FillPaperSizeCombo(&combo, 2400, 2800);
    EXPECT_EQ(combo.currentText(), QStringLiteral("240 x 280 自定义"));
    int w = 0;
    int l = 0;
    EXPECT_EQ(ParsePaperSizeText(&combo, w, l, nullptr, true), 1);
    EXPECT_EQ(w, 2400);
    EXPECT_EQ(l, 2800);

    // Without a default printer the box shows the size alone.
    printer.present = false;
    FillPaperSizeCombo(&combo, 2100, 2970);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentText(), QStringLiteral("210 x 297 自定义"));
}

// Shared set-up for the checks: the fake driver must exist before a check runs, and the recorder
// catches the refusals.
class PrinterCheckTest : public ::testing::Test {
protected:
    // A request for the paper with margins of 5 mm.
    static QoPrintRequest request(int width, int length, int landscape = 0, int margin = 50)
    {
        // Entries 0 and 1 are the size, 4 to 7 the left, top, right and bottom margins, and 8 the
        // landscape flag. The tests index the array by these positions, so the order must not
        // change.
        return {width, length, 0, 0, margin, margin, margin, margin, landscape, 0};
    }
    CFakePrinterDriver printer;
    MessageRecorder recorder;
};

// The tolerance is under 10 tenths on both sides. 2109 x 2961 is 9 away from A4's 2100 x 2970 each
// way and still takes A4; 2110 is 10 away and takes the custom paper.
TEST_F(PrinterCheckTest, APaperLessThanOneMillimetreOffIsTheDriversAndOneMillimetreTakesTheCustomPaper)
{
    struct Case {
        int width;
        int length;
        const char* paper;
    } const cases[] = {
        {2109, 2961, "A4"},
        {2091, 2979, "A4"},
        {2159, 2794, "Letter"},
        {2110, 2970, "澜启星自定义纸"},
        {2100, 2980, "澜启星自定义纸"},
        {1000, 1500, "澜启星自定义纸"},
    };
    for (const Case& c : cases) {
        QoPrintRequest r = request(c.width, c.length);
        QPageLayout layout;
        ASSERT_EQ(CheckPrinterPaper(CFakePrinterDriver::Name(), r, &layout), 1) << c.width << "x" << c.length;
        EXPECT_EQ(printer.lastPaper.name, QString::fromUtf8(c.paper)) << c.width << "x" << c.length;
        // The request comes back overwritten: entry 8 went in as the landscape flag 0, and entry 4
        // went in as a margin of 50 and now holds the unprintable margin of 42.
        EXPECT_EQ(r[8], 600);
        EXPECT_EQ(r[4], 42);
    }
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
    // The custom paper is the program's own: listed for the printer from the settings.
    QList<QoPaperForm> forms;
    // Three driver papers and one custom entry. Three of the cases used the custom paper, so it is
    // one entry that is resized, and it keeps the last size, 1000 x 1500.
    EXPECT_EQ(ListPaperForms(CFakePrinterDriver::Name(), forms), 4);
    EXPECT_EQ(forms.last().name, QoCustomFormName());
    EXPECT_EQ(forms.last().width, 1000);
    EXPECT_EQ(forms.last().length, 1500);
}

// The size is given upright and the flag turns it: 2100 x 2970 returns as 2970 x 2100. The page
// layout must still name A4 with landscape orientation, not a custom page with its sides
// exchanged.
TEST_F(PrinterCheckTest, ALandscapeA4RequestUsesA4LaidLandscape)
{
    QoPrintRequest r = request(2100, 2970, 1);
    QPageLayout layout;
    ASSERT_EQ(CheckPrinterPaper(CFakePrinterDriver::Name(), r, &layout), 1);
    EXPECT_EQ(printer.lastPaper.name, QStringLiteral("A4"));
    EXPECT_EQ(r[0], 2970);
    EXPECT_EQ(r[1], 2100);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
}

TEST_F(PrinterCheckTest, AMarginEqualToTheUnprintableOneIsTooSmall)
{
    const char* sides[] = {"左边距太小！", "上边距太小！", "右边距太小！", "下边距太小！"};
    for (int side = 0; side < 4; ++side) {
        recorder.messages.clear();
        QoPrintRequest r = request(2100, 2970);
        // Just one side is lowered to the unprintable 42 while the others stay at 50, so the
        // single message shows which entry belongs to which side.
        r[4 + side] = 42;
        EXPECT_EQ(CheckPrinterPaper(CFakePrinterDriver::Name(), r), 0);
        EXPECT_EQ(recorder.messages, QStringList{QString::fromUtf8(sides[side])});
    }
    // Margins of -1 are not tested.
    QoPrintRequest r = request(2100, 2970, 0, -1);
    EXPECT_EQ(CheckPrinterPaper(CFakePrinterDriver::Name(), r), 1);
}

TEST_F(PrinterCheckTest, WidthAndLengthMinusOneOnlyListThePapers)
{
    QoPrintRequest r = request(-1, -1);
    // The result 0 also stands for a call that merely listed papers. The list arrives as one
    // message, and no paper is measured for it.
    EXPECT_EQ(CheckPrinterPaper(CFakePrinterDriver::Name(), r), 0);
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_TRUE(recorder.messages[0].startsWith(QStringLiteral("宽×长(mm)\t名称\n210.0×297.0\tA4\n")));
    EXPECT_EQ(printer.measured, 0);
}

TEST_F(PrinterCheckTest, APrinterThatFallsBackToAnotherSizeIsRefused)
{
    // A printer that lists a paper of any size but gives A4 whatever it is asked.
    printer.anySize = true;
    // Swaps the size for A4 before the base class measures it, so the driver reports A4 for
    // whatever was asked.
    struct FallBack : CFakePrinterDriver {
        bool Measure(const QString& p, const QoPaperForm& paper, bool landscape, QoPrinterMetrics& out) override
        {
            QoPaperForm a4 = paper;
            a4.width = 2100;
            a4.length = 2970;
            a4.id = 10;
            return CFakePrinterDriver::Measure(p, a4, landscape, out);
        }
    } fallBack;
    fallBack.anySize = true;
    // With anySize set the size is not turned down for want of a listed paper; the refusal comes
    // from comparing the measured A4 with the 1000 x 1500 asked for.
    QoPrintRequest r = request(1000, 1500);
    EXPECT_EQ(CheckPrinterPaper(CFakePrinterDriver::Name(), r), 0);
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("打印机不支持这种规格的纸张！")});
}

TEST_F(PrinterCheckTest, APrinterTakingAnySizePrintsTheSizeAsked)
{
    // Its "any size" entry is listed without a size of its own; an 80 x 40 card sheet fits it.
    printer.anySize = true;
    QoPrintRequest r = request(800, 400, 0, 50);
    QPageLayout layout;
    ASSERT_EQ(CheckPrinterPaper(CFakePrinterDriver::Name(), r, &layout), 1)
        << recorder.messages.join(u'|').toStdString();
    // The driver's own any-size paper is used here, not the program's custom form.
    EXPECT_EQ(printer.lastPaper.id, kQoUserPaperId);
    EXPECT_EQ(r[0], 800);
    EXPECT_EQ(r[1], 400);
    // The layout is compared with a small tolerance because converting between page units can
    // round.
    EXPECT_NEAR(layout.fullRect(QPageLayout::Millimeter).width(), 80.0, 0.01);
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST_F(PrinterCheckTest, TheApplicationsPaperCheckGoesThroughThePrinter)
{
    // Connects the application's paper check to the printer check; CKelApp is then called without
    // touching the driver directly.
    InstallPaperChecks();
    CKelApp app;
    QoPaperRecord paper;
    paper.width = 2100;
    paper.height = 2970;
    paper.landscape = true;
    paper.left = paper.top = paper.right = paper.bottom = 100;
    QoPrintRequest measured{};
    ASSERT_TRUE(app.GetDefaultPrinterHandles(paper, &measured));
    EXPECT_EQ(app.HeldPrinter(), CFakePrinterDriver::Name());
    EXPECT_EQ(measured[0], 2970);
    ASSERT_TRUE(app.HeldPageLayout());
    EXPECT_EQ(app.HeldPageLayout()->pageSize().id(), QPageSize::A4);

    // 40 lies below the unprintable 42, so the same paper that just passed is refused for its left
    // margin.
    paper.left = 40;
    EXPECT_FALSE(app.GetDefaultPrinterHandles(paper));
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("左边距太小！")});
    // The hooks are global, so they are cleared for the tests that follow.
    SetQoPrintHooks({});
}

} // namespace
