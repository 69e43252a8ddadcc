/*
 * Drives the page setup dialog through its fields, spin arrows and lists without running it
 * modally. Each test builds a fixture with a dialog over a table of known size, changes controls
 * by their id, and compares field texts, the result of CheckAndAccept or the settings read after
 * it. Lengths in the settings are whole tenths of a millimetre, while the fields show millimetres
 * or centimetres, so much of the arithmetic is that conversion. Page breaks are stored as
 * zero-based indexes, although the lists label rows from 1 and columns from A.
 */
#include "reports/dialogs/CQobbPageSetup.h"

#include "controls/app/CtrlIds.h"
#include "foundation/util/MessageSink.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Dlg = CQobbPageSetup;

// Records the messages shown while it lives.
struct PageSetupMessages {
    // The handler captures this, so the object must stay where it was built and the destructor
    // must take the handler out again. Restoring the previous handler makes recorders nest,
    // provided they end in reverse order.
    PageSetupMessages()
    {
        old = SetQoMessageHandler([this](QoMsgKind, const QString& text) { texts << text; });
    }
    ~PageSetupMessages() { SetQoMessageHandler(old); }
    QStringList texts;
    QoMessageHandler old;
};

// Ten rows of 100 and six columns of 300 on A4 with the default margins and fixed counts.
struct PageSetupFixture {
    // Sizes are tenths of a millimetre: a row of 100 is 10 mm high and a column of 300 is 30 mm
    // wide. The size lists are built from the same counts that are passed on, so the two cannot
    // disagree when a test asks for another table.
    explicit PageSetupFixture(QoBbPageSettings s = {}, int rows = 10, int cols = 6)
        : settings(s), dlg(s, QList<quint32>(rows, 100), QList<quint32>(cols, 300), rows, cols)
    {
    }
    QString text(int id) const { return dlg.Edit(id)->text(); }
    void type(int id, const QString& value) { dlg.Edit(id)->setText(value); }
    void selectEntries(int listId, const QStringList& entries)
    {
        // Entries are found by their visible label, so "3" selects the row with index 2. The label
        // has to exist in the list, because a failed search yields a null item. Selecting several
        // entries in turn relies on the list keeping the earlier ones.
        QListWidget* list = dlg.List(listId);
        for (const QString& e : entries)
            list->findItems(e, Qt::MatchExactly).value(0)->setSelected(true);
    }
    QoBbPageSettings settings;
    Dlg dlg;
};

} // namespace

TEST(CQobbPageSetupTest, OpensWithTheSettingsInMillimetres)
{
    // The scale, breaks, order and orientation are set explicitly, while paper, margins and fixed
    // counts come from the defaults, which the expectations below therefore pin down as well.
    QoBbPageSettings s;
    s.scale = 150;
    s.rowBreaks = {4};
    s.colBreaks = {2};
    s.columnFirst = true;
    s.landscape = true;
    PageSetupFixture f(s);
    EXPECT_EQ(f.dlg.windowTitle(), QStringLiteral("澜启星软件--页面设置"));
    EXPECT_EQ(f.text(Dlg::kPaperWidthId), "210.00");
    EXPECT_EQ(f.text(Dlg::kPaperLengthId), "297.00");
    EXPECT_EQ(f.text(Dlg::kLeftMarginId), "20.00");
    EXPECT_EQ(f.text(Dlg::kTopMarginId), "25.00");
    EXPECT_EQ(f.text(Dlg::kTopFixedId), "2");
    EXPECT_EQ(f.text(Dlg::kLeftFixedId), "1");
    QComboBox* scale = f.dlg.ScaleCombo();
    // The entries run from 10 % to 400 % in steps of 5, which makes (400 - 10) / 5 + 1 = 79. A
    // scale of 150 % is therefore entry (150 - 10) / 5 = 28.
    EXPECT_EQ(scale->count(), 79);
    EXPECT_EQ(scale->itemText(0), QStringLiteral(" 10％"));
    EXPECT_EQ(scale->itemText(78), QStringLiteral("400％"));
    EXPECT_EQ(scale->currentIndex(), 28);
    EXPECT_EQ(f.dlg.List(Dlg::kRowBreakList)->count(), 10);
    EXPECT_EQ(f.dlg.List(Dlg::kColBreakList)->item(5)->text(), "F");
    // The stored break 4 is an index, so it selects the fifth entry, the one labelled "5".
    EXPECT_TRUE(f.dlg.List(Dlg::kRowBreakList)->item(4)->isSelected());
    EXPECT_TRUE(f.dlg.List(Dlg::kColBreakList)->item(2)->isSelected());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(FindCtrl(&f.dlg, Dlg::kLandscapeId))->isChecked());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(FindCtrl(&f.dlg, Dlg::kColumnFirstId))->isChecked());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(FindCtrl(&f.dlg, Dlg::kMillimetreId))->isChecked());

    // Accepted unchanged, every setting comes back as it went in.
    ASSERT_EQ(f.dlg.CheckAndAccept(), 1);
    // Compares the whole settings object, so a field that is lost or rounded on its way through
    // the controls shows up here even without an expectation of its own.
    EXPECT_EQ(f.dlg.Settings(), s);

    // A scale between the entries shows the nearest one.
    EXPECT_EQ(Dlg::ScaleEntry(123), 23);
    // Values outside the list end at its first or last entry instead of giving an invalid index.
    EXPECT_EQ(Dlg::ScaleEntry(0), 0);
    EXPECT_EQ(Dlg::ScaleEntry(1000), 78);
}

TEST(CQobbPageSetupTest, TheSizeTextsAddTheScaledTableToTheMargins)
{
    QoBbPageSettings s;
    PageSetupFixture f(s, 10, 6);
    // Columns 6 × 300 = 1800 at 100 % and margins 200 + 200: 18 + 4 cm.
    EXPECT_EQ(f.dlg.SizeText(Dlg::kWidthTextId), QStringLiteral("表宽+左右边距=22.0(厘米)"));
    // Ten rows of 100 make 1000, and the top and bottom margins add 250 + 200: 1450 tenths of a
    // millimetre are 14.5 cm.
    EXPECT_EQ(f.dlg.SizeText(Dlg::kLengthTextId), QStringLiteral("表长+上下边距=14.5(厘米)"));
    f.dlg.ScaleCombo()->setCurrentIndex(38); // 200 %
    // Calling the handler directly keeps the expected texts independent of how the combo box
    // reports a change made by code.
    f.dlg.OnScaleChanged();
    // Only the table is scaled, not the margins: 1800 × 2 + 400 = 4000 for the width and 1000 × 2
    // + 450 = 2450 for the length.
    EXPECT_EQ(f.dlg.SizeText(Dlg::kWidthTextId), QStringLiteral("表宽+左右边距=40.0(厘米)"));
    EXPECT_EQ(f.dlg.SizeText(Dlg::kLengthTextId), QStringLiteral("表长+上下边距=24.5(厘米)"));
    // A margin step follows in the width text.
    ASSERT_TRUE(f.dlg.Spin(Dlg::kLeftMarginSpin, true));
    EXPECT_EQ(f.text(Dlg::kLeftMarginId), "20.10");
    EXPECT_EQ(f.dlg.SizeText(Dlg::kWidthTextId), QStringLiteral("表宽+左右边距=40.0(厘米)"));
    // The text has one decimal of a centimetre, so a single step of 0.1 mm does not show. Six
    // steps in all give 4006 tenths, or 40.06 cm, which rounds to 40.1.
    for (int i = 0; i < 5; ++i)
        f.dlg.Spin(Dlg::kLeftMarginSpin, true);
    EXPECT_EQ(f.dlg.SizeText(Dlg::kWidthTextId), QStringLiteral("表宽+左右边距=40.1(厘米)"));
}

TEST(CQobbPageSetupTest, MillimetresAndCentimetresConvertTheLengthFields)
{
    PageSetupFixture f;
    f.dlg.SetUnit(true);
    EXPECT_EQ(f.text(Dlg::kPaperWidthId), "21.00");
    EXPECT_EQ(f.text(Dlg::kTopMarginId), "2.50");
    // The same unit again changes nothing.
    f.dlg.SetUnit(true);
    EXPECT_EQ(f.text(Dlg::kPaperWidthId), "21.00");
    // A step is 0.1 of the shown unit: one millimetre now.
    ASSERT_TRUE(f.dlg.Spin(Dlg::kPaperWidthSpin, true));
    EXPECT_EQ(f.text(Dlg::kPaperWidthId), "21.10");
    ASSERT_EQ(f.dlg.CheckAndAccept(), 1);
    // 21.10 cm are 2110 tenths of a millimetre: the stored unit does not depend on the unit shown.
    EXPECT_EQ(f.dlg.Settings().paper.width, 2110);
    // Accepting leaves the fields as they are, so the same dialog can go on: 21.10 cm turn back
    // into 211.00 mm.
    f.dlg.SetUnit(false);
    EXPECT_EQ(f.text(Dlg::kPaperWidthId), "211.00");
    f.type(Dlg::kPaperWidthId, "210.04");
    ASSERT_EQ(f.dlg.CheckAndAccept(), 1);
    EXPECT_EQ(f.dlg.Settings().paper.width, 2100) << "read back rounded to whole tenths";

    EXPECT_EQ(Dlg::LengthText(2100, false), "210.00");
    EXPECT_EQ(Dlg::LengthText(2100, true), "21.00");
    EXPECT_EQ(Dlg::LengthFromText("21.00", true), 2100);
    // 0.15 mm is one and a half tenths; the half rounds up to 2.
    EXPECT_EQ(Dlg::LengthFromText("0.15", false), 2);
    // The field shows thousands grouped.
    f.type(Dlg::kPaperLengthId, "1234.5");
    EXPECT_EQ(f.text(Dlg::kPaperLengthId), "1,234.5");
    // The conversion has to read the grouped text it finds in the field. If it stopped at the
    // comma, 1,234.5 mm would be taken for 1 mm instead of giving 123.45 cm.
    f.dlg.SetUnit(true);
    EXPECT_EQ(f.text(Dlg::kPaperLengthId), "123.45");
    EXPECT_EQ(Dlg::LengthFromText("1,234.5", false), 12345);
}

TEST(CQobbPageSetupTest, SpinsStopWhereTheMarginsMeetThePaper)
{
    QoBbPageSettings s;
    s.margins = {200, 250, 200, 200};
    PageSetupFixture f(s);
    // 210 mm wide with 20 + 20 mm of margins: the left margin grows until the margins reach
    // the width, the check using the values before each step.
    int steps = 0;
    // From 20.0 to 190.0 mm in steps of 0.1 makes 1700 steps, and 190 + 20 then equals the 210 mm
    // of paper. The bound of 5000 ends the loop if a step is never refused.
    while (f.dlg.Spin(Dlg::kLeftMarginSpin, true) && steps < 5000)
        ++steps;
    EXPECT_EQ(steps, 1700);
    EXPECT_EQ(f.text(Dlg::kLeftMarginId), "190.00");
    EXPECT_FALSE(f.dlg.Spin(Dlg::kRightMarginSpin, true));
    EXPECT_FALSE(f.dlg.Spin(Dlg::kPaperWidthSpin, false)) << "the paper no longer shrinks";
    // One step wider gives 210.1 mm against 210 mm of margins, so there is room again for exactly
    // the one step back.
    EXPECT_TRUE(f.dlg.Spin(Dlg::kPaperWidthSpin, true));
    EXPECT_TRUE(f.dlg.Spin(Dlg::kPaperWidthSpin, false));

    // Margins do not go below 0; the length spins follow the top and bottom margins.
    f.type(Dlg::kBottomMarginId, "0.00");
    EXPECT_FALSE(f.dlg.Spin(Dlg::kBottomMarginSpin, false));
    // A paper of 0.1 mm is already far below the 25 mm top margin. Both steps that would widen the
    // gap, more margin and less paper, are refused.
    f.type(Dlg::kPaperLengthId, "0.10");
    EXPECT_FALSE(f.dlg.Spin(Dlg::kTopMarginSpin, true));
    EXPECT_FALSE(f.dlg.Spin(Dlg::kPaperLengthSpin, false));
    // 9999.00 is the upper end for the arrows, whatever room the margins leave.
    f.type(Dlg::kPaperLengthId, "9999.00");
    EXPECT_FALSE(f.dlg.Spin(Dlg::kPaperLengthSpin, true));

    // Typing a width of 40 mm beeps only when the margins exceed it.
    f.type(Dlg::kLeftMarginId, "20.00");
    f.type(Dlg::kRightMarginId, "20.00");
    f.type(Dlg::kPaperWidthId, "40.00");
    EXPECT_TRUE(f.dlg.LeaveField(Dlg::kPaperWidthId));
    f.type(Dlg::kPaperWidthId, "39.90");
    EXPECT_FALSE(f.dlg.LeaveField(Dlg::kPaperWidthId));
    // 19.90 + 20.00 equals the 39.90 typed as the width. Equality is accepted here just as it was
    // at 40.00, and leaving the margin field applies the same rule as leaving the width field.
    f.type(Dlg::kLeftMarginId, "19.90");
    EXPECT_TRUE(f.dlg.LeaveField(Dlg::kLeftMarginId));
}

TEST(CQobbPageSetupTest, FixedCountSpinsLeaveRoomForTheOtherSide)
{
    // The default counts are two fixed rows at the top and one at the bottom, so of four rows
    // exactly one is still free.
    PageSetupFixture f({}, 4, 3);
    // Four rows, one fixed at the bottom: the top count goes up to 3.
    EXPECT_TRUE(f.dlg.Spin(Dlg::kTopFixedSpin, true));
    EXPECT_EQ(f.text(Dlg::kTopFixedId), "3");
    EXPECT_FALSE(f.dlg.Spin(Dlg::kTopFixedSpin, true));
    EXPECT_FALSE(f.dlg.Spin(Dlg::kBottomFixedSpin, true));
    // Going from 1 to 0 is allowed; the next step down would be negative and is refused.
    EXPECT_TRUE(f.dlg.Spin(Dlg::kBottomFixedSpin, false));
    EXPECT_FALSE(f.dlg.Spin(Dlg::kBottomFixedSpin, false));
    // Three columns with one fixed on each side.
    EXPECT_TRUE(f.dlg.Spin(Dlg::kLeftFixedSpin, true));
    // Left 2 and right 1 now use up all three columns, so the right side cannot grow either.
    EXPECT_FALSE(f.dlg.Spin(Dlg::kRightFixedSpin, true));
    EXPECT_EQ(f.text(Dlg::kLeftFixedId), "2");
}

TEST(CQobbPageSetupTest, OkChecksTheFieldsInOrder)
{
    struct Case {
        const char* name;
        std::function<void(PageSetupFixture&)> change;
        QString message;
        int focus;
    };
    // Each entry breaks one rule by the smallest convenient amount, starting from valid defaults.
    // For example, a width of 39.9 mm is below margins of 20 + 20, a length of 44 is below 25 +
    // 20, and 10 top rows fit the table alone but not with the bottom one, as 10 + 1 > 10. The
    // adjacent breaks lie outside the fixed rows and columns, so only the rule about neighbours
    // can answer.
    const Case cases[] = {
        {"paper width", [](auto& f) { f.type(Dlg::kPaperWidthId, "0"); }, QStringLiteral("纸张宽度不合理！"),
         Dlg::kPaperWidthId},
        {"paper length", [](auto& f) { f.type(Dlg::kPaperLengthId, "-1"); }, QStringLiteral("纸张长度不合理！"),
         Dlg::kPaperLengthId},
        {"top margin", [](auto& f) { f.type(Dlg::kTopMarginId, "-1"); }, QStringLiteral("页面上边距不合理！"),
         Dlg::kTopMarginId},
        {"bottom margin", [](auto& f) { f.type(Dlg::kBottomMarginId, "-1"); }, QStringLiteral("页面下边距不合理！"),
         Dlg::kBottomMarginId},
        {"left margin", [](auto& f) { f.type(Dlg::kLeftMarginId, "-1"); }, QStringLiteral("页面左边距不合理！"),
         Dlg::kLeftMarginId},
        {"right margin", [](auto& f) { f.type(Dlg::kRightMarginId, "-0.5"); }, QStringLiteral("页面右边距不合理！"),
         Dlg::kRightMarginId},
        {"width against margins", [](auto& f) { f.type(Dlg::kPaperWidthId, "39.9"); },
         QStringLiteral("纸张宽、页面左边距、右边距三个数字互相矛盾！"), Dlg::kPaperWidthId},
        {"length against margins", [](auto& f) { f.type(Dlg::kPaperLengthId, "44"); },
         QStringLiteral("纸张长、页面上边距、下边距三个数字互相矛盾！"), Dlg::kPaperLengthId},
        {"top fixed", [](auto& f) { f.type(Dlg::kTopFixedId, "11"); }, QStringLiteral("上边固定行数不合理！"),
         Dlg::kTopFixedId},
        {"bottom fixed", [](auto& f) { f.type(Dlg::kBottomFixedId, "11"); }, QStringLiteral("下边固定行数不合理！"),
         Dlg::kBottomFixedId},
        {"fixed rows together", [](auto& f) { f.type(Dlg::kTopFixedId, "10"); },
         QStringLiteral("上边固定行数、下边固定行数、总行数三个数字互相矛盾！"), Dlg::kTopFixedId},
        {"left fixed", [](auto& f) { f.type(Dlg::kLeftFixedId, "7"); }, QStringLiteral("左边固定栏数不合理！"),
         Dlg::kLeftFixedId},
        {"right fixed", [](auto& f) { f.type(Dlg::kRightFixedId, "7"); }, QStringLiteral("右边固定栏数不合理！"),
         Dlg::kRightFixedId},
        {"fixed columns together", [](auto& f) { f.type(Dlg::kLeftFixedId, "6"); },
         QStringLiteral("左边固定栏数、右边固定栏数、总栏数三个数字互相矛盾！"), Dlg::kLeftFixedId},
        {"row breaks 3 and 4", [](auto& f) { f.selectEntries(Dlg::kRowBreakList, {"3", "4"}); },
         QStringLiteral("行分页线不能连续！"), Dlg::kRowBreakList},
        {"column breaks C and D", [](auto& f) { f.selectEntries(Dlg::kColBreakList, {"C", "D"}); },
         QStringLiteral("栏分页线不能连续！"), Dlg::kColBreakList},
        {"break on a top fixed row", [](auto& f) { f.selectEntries(Dlg::kRowBreakList, {"2"}); },
         QStringLiteral("上边固定参照行不能选为行分页线！"), Dlg::kRowBreakList},
        {"break on the bottom fixed row", [](auto& f) { f.selectEntries(Dlg::kRowBreakList, {"10"}); },
         QStringLiteral("下边固定参照行不能选为行分页线！"), Dlg::kRowBreakList},
        {"break on the left fixed column", [](auto& f) { f.selectEntries(Dlg::kColBreakList, {"A"}); },
         QStringLiteral("左边固定参照栏不能选为栏分页线！"), Dlg::kColBreakList},
        {"break on the right fixed column", [](auto& f) { f.selectEntries(Dlg::kColBreakList, {"F"}); },
         QStringLiteral("右边固定参照栏不能选为栏分页线！"), Dlg::kColBreakList},
        // Two faults at once: the earlier check speaks.
        {"margins before fixed counts",
         [](auto& f) {
             // The fixed count is typed first and the margin second, so the expected message
             // proves the order of the checks and not the order of typing.
             f.type(Dlg::kTopFixedId, "11");
             f.type(Dlg::kLeftMarginId, "-1");
         },
         QStringLiteral("页面左边距不合理！"), Dlg::kLeftMarginId},
        {"a break on entry 3 below two fixed rows", [](auto& f) { f.selectEntries(Dlg::kRowBreakList, {"3", "9"}); },
         QString(), 0},
    };
    for (const Case& k : cases) {
        // Recorder and dialog are new for each case, so no earlier fault or message carries over.
        // The recorder comes first and therefore outlives the dialog.
        PageSetupMessages messages;
        PageSetupFixture f;
        f.dlg.show();
        k.change(f);
        EXPECT_EQ(f.dlg.CheckAndAccept(), k.message.isEmpty() ? 1 : 0) << k.name;
        EXPECT_EQ(messages.texts, k.message.isEmpty() ? QStringList() : QStringList{k.message}) << k.name;
        // An id of 0 marks the accepted case, which sends the focus nowhere. The dialog's own
        // focusWidget() is asked because it names the focus child even while the window is not
        // active.
        if (k.focus) {
            EXPECT_EQ(GetCtrlId(f.dlg.focusWidget()), k.focus) << k.name;
        }
    }
    PageSetupFixture ok;
    ok.selectEntries(Dlg::kRowBreakList, {"3", "9"});
    ok.selectEntries(Dlg::kColBreakList, {"B", "D"});
    ASSERT_EQ(ok.dlg.CheckAndAccept(), 1);
    // Labels 3 and 9 come back as indexes 2 and 8, and columns B and D as 1 and 3.
    EXPECT_EQ(ok.dlg.Settings().rowBreaks, (QList<quint32>{2, 8}));
    EXPECT_EQ(ok.dlg.Settings().colBreaks, (QList<quint32>{1, 3}));
}

TEST(CQobbPageSetupTest, CtrlArrowTogglesTheEntryAtTheCaretOfTheFocusedList)
{
    PageSetupFixture f;
    f.dlg.show();
    QListWidget* rows = f.dlg.List(Dlg::kRowBreakList);
    // The event is sent straight to the list, so the test does not depend on the window system
    // making the dialog active.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(rows, &in);
    // NoUpdate moves the caret without touching the selection. A plain setCurrentRow could select
    // the entry itself and the key press would then prove nothing.
    rows->setCurrentRow(4, QItemSelectionModel::NoUpdate);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
    QApplication::sendEvent(rows, &down);
    EXPECT_TRUE(rows->item(4)->isSelected());
    ASSERT_EQ(f.dlg.CheckAndAccept(), 1);
    EXPECT_EQ(f.dlg.Settings().rowBreaks, (QList<quint32>{4}));
}

TEST(CQobbPageSetupTest, TheOrderButtonsAndThePicturesFollowTheSettings)
{
    PageSetupFixture f;
    f.dlg.SetColumnFirst(true);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(FindCtrl(&f.dlg, Dlg::kColumnFirstId))->isChecked());
    ASSERT_EQ(f.dlg.CheckAndAccept(), 1);
    EXPECT_TRUE(f.dlg.Settings().columnFirst);

    // The page picture: a white sheet with a black edge inside the frame.
    QImage image(200, 200, QImage::Format_RGB32);
    // Gray differs from the white of the sheet, so the colour of a pixel tells whether anything
    // was drawn there.
    image.fill(Qt::gray);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        f.dlg.PaintPreview(painter, QRect(10, 10, 180, 180));
    }
    EXPECT_EQ(image.pixelColor(100, 100), QColor(Qt::white)) << "inside the text area between two rules";
    QoBbPageSettings none;
    none.paper = {0, 0};
    PageSetupFixture empty(none);
    QImage untouched(200, 200, QImage::Format_RGB32);
    untouched.fill(Qt::gray);
    {
        QPainter painter(&untouched);
        empty.dlg.PaintPreview(painter, QRect(10, 10, 180, 180));
    }
    // The same point was white for the A4 page above, so gray here means that no sheet was painted
    // over it.
    EXPECT_EQ(untouched.pixelColor(100, 100), QColor(Qt::gray)) << "no paper, no picture";
}
