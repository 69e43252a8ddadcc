#include "reports/document/CQobbChildFrm.h"
#include "reports/document/CQobbView.h"

#include "controls/app/Calculators.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/BFont.h"
#include "reports/model/RichCellText.h"
#include "reports/model/tests/GridTableFixture.h"
#include "tests/support/ScriptedDialog.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// A document state whose rights the test decides.
class FormatState : public CQobbDocState {
public:
    int CheckRight(int right) const override { return !denied.contains(right); }
    QSet<int> denied;
};

// A report window without a data file: the frame with its two bars and the view on a table of
// cols × rows cells "x", all thin grey lines.
struct FrameFixture {
    explicit FrameFixture(int cols = 3, int rows = 3) : view(new CQobbView(&state))
    {
        MakeGridTable(state, cols, rows, QoBbPair{0, 0}, QStringLiteral("x"));
        CQobb& t = state.Table();
        t.nScrFact = 100;
        frame.SetView(view);
        frame.resize(800, 500);
        frame.show();
        view->RedrawAll(true);
        view->InitFormatBoxes();
        view->setFocus();
    }
    void select(int left, int top, int right, int bottom) { SelectGridBlock(state, left, top, right, bottom); }
    QAction* button(int command) const
    {
        for (QAction* a : frame.FormatBar()->actions())
            if (CommandIdOf(a) == command)
                return a;
        return nullptr;
    }
    QComboBox* combo(int id) const { return frame.Combo(id); }
    // The font in effect after count visible characters of the cell.
    QoLogFont fontAt(int col, int row, int count) const
    {
        QoLogFont font;
        int colour = 0;
        ParseRichCellText(state.CellText(col, row), count, font, colour);
        return font;
    }
    // Style of the vertical line down from grid point (col, row).
    int verticalLine(int col, int row) const
    {
        const CQobb& t = state.Table();
        return t.lineStyles.at(row * (t.nColNum + 1) + col).first;
    }

    FormatState state;
    CQobbChildFrm frame;
    CQobbView* view;
};

} // namespace

TEST(CQobbViewFormatTest, FormatButtonsActOnTheSelectionAndShowItsState)
{
    FrameFixture f;
    const QString partly = QStringLiteral("ab") + kRichEsc + QChar(u'G') + "cd";
    f.state.SetCellText(0, 0, partly);
    f.select(0, 0, 1, 0);
    ASSERT_TRUE(f.frame.IsCommandAvailable(32787));

    // 字体加粗 on a partly bold block makes it all bold and the button pressed; again all normal.
    f.frame.RouteCommand(32787);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(f.fontAt(c, 0, 1).weight, 700) << c;
    EXPECT_TRUE(f.button(32787)->isChecked());
    f.frame.RouteCommand(32787);
    EXPECT_EQ(f.fontAt(0, 0, 3).weight, 400);
    EXPECT_FALSE(f.button(32787)->isChecked());
    ASSERT_EQ(f.state.undoSteps.size(), 2);

    // 居中 presses its button; on centred cells it records nothing more.
    f.frame.RouteCommand(43311);
    EXPECT_EQ(f.state.Table().aligns.at(1).first, 2);
    EXPECT_TRUE(f.button(43311)->isChecked());
    EXPECT_FALSE(f.button(43310)->isChecked());
    f.frame.RouteCommand(43311);
    EXPECT_EQ(f.state.undoSteps.size(), 3);
    f.frame.RouteCommand(43335);
    EXPECT_EQ(f.state.Table().aligns.at(0).second, 4);
    EXPECT_TRUE(f.button(43335)->isChecked());

    // 框粗 thickens the edges and keeps the inner line; 去掉边框线 removes both.
    f.frame.RouteCommand(43339);
    EXPECT_EQ(f.verticalLine(0, 0), 2);
    EXPECT_EQ(f.verticalLine(2, 0), 2);
    EXPECT_EQ(f.verticalLine(1, 0), 1);
    f.frame.RouteCommand(33354);
    EXPECT_EQ(f.verticalLine(0, 0), 0);
    EXPECT_EQ(f.verticalLine(1, 0), 0);

    // With two blocks "表线、背景色 ..." opens no dialog.
    int dialogs = 0;
    f.view->SetDialogRunner([&dialogs](QDialog&) {
        ++dialogs;
        return false;
    });
    f.state.Table().edit.moreBlocks.append({2, 2, 2, 2});
    const QList<QoBbPair> lines = f.state.Table().lineStyles;
    f.frame.RouteCommand(43303);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(f.state.Table().lineStyles, lines);
    // One block: the dialog opens; its Cancel changes nothing.
    f.state.Table().edit.moreBlocks.clear();
    f.frame.RouteCommand(43303);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(f.state.Table().lineStyles, lines);

    // Without the format right, or read-only, the buttons are off and change nothing.
    const struct {
        const char* name;
        bool readOnly;
        QSet<int> denied;
    } locked[] = {{"read-only", true, {}}, {"without right 03", false, {3}}};
    for (const auto& k : locked) {
        f.state.readOnly = k.readOnly;
        f.state.denied = k.denied;
        const QStringList texts = f.state.Table().cellTexts;
        EXPECT_FALSE(f.frame.IsCommandAvailable(32787)) << k.name;
        EXPECT_FALSE(f.frame.IsCommandAvailable(43339)) << k.name;
        f.frame.RouteCommand(32787);
        EXPECT_EQ(f.state.Table().cellTexts, texts) << k.name;
        f.view->UpdateFormatBar();
        EXPECT_FALSE(f.combo(CQobbChildFrm::kZoomCombo)->isEnabled()) << k.name;
    }
}

TEST(CQobbViewFormatTest, TheBoxesAreFilledAndActWhenChosen)
{
    FrameFixture f;
    QComboBox* face = f.combo(CQobbChildFrm::kFontFaceCombo);
    QComboBox* size = f.combo(CQobbChildFrm::kFontSizeCombo);
    QComboBox* zoom = f.combo(CQobbChildFrm::kZoomCombo);
    EXPECT_EQ(size->count(), 16);
    // The size box follows the current cell at once.
    EXPECT_EQ(size->currentText(), QString::number(f.fontAt(0, 0, 1).height));
    ASSERT_EQ(zoom->count(), 8);
    EXPECT_EQ(zoom->itemText(0), QStringLiteral(" 25%"));
    EXPECT_EQ(zoom->currentText(), QStringLiteral("100%"));
    ASSERT_GE(face->count(), 2);

    // A face that varies leaves the box on its item; a choice sets it over the whole block.
    f.state.SetCellText(1, 0, QString(kRichEsc) + "O黑体" + kRichFs + "ef");
    f.select(0, 0, 1, 0);
    face->setCurrentIndex(1);
    f.view->UpdateFormatBar();
    EXPECT_EQ(face->currentIndex(), 1);
    const QString chosen = face->itemText(0);
    emit face->activated(0);
    EXPECT_EQ(f.fontAt(0, 0, 1).faceName, chosen.left(31));
    EXPECT_EQ(f.fontAt(1, 0, 1).faceName, chosen.left(31));
    if (chosen.size() <= 31) {
        EXPECT_EQ(face->currentIndex(), 0) << "the box follows the face now shared";
    }

    emit size->activated(size->findText(QStringLiteral("20")));
    EXPECT_EQ(f.fontAt(0, 0, 1).height, 20);
    EXPECT_EQ(f.fontAt(1, 0, 1).height, 20);
    EXPECT_EQ(size->currentText(), QStringLiteral("20"));
    EXPECT_EQ(f.state.undoSteps.size(), 2);

    // Filling or following the selection never acts: only the operator's choice does.
    size->setCurrentIndex(0);
    EXPECT_EQ(f.fontAt(1, 0, 1).height, 20);

    // The third zoom gives 75 and a change without an undo step; the same zoom again nothing.
    emit zoom->activated(2);
    EXPECT_EQ(f.state.Table().nScrFact, 75);
    EXPECT_EQ(f.view->Zoom(), 75);
    EXPECT_EQ(f.state.counters[8], 1);
    emit zoom->activated(2);
    EXPECT_EQ(f.state.counters[8], 1);
    EXPECT_EQ(f.state.undoSteps.size(), 2);
}

// "字体 ..." on a block: the attribute chosen in the dialog reaches every cell of the block.
TEST(CQobbViewFormatTest, FontDialogSetsTheChosenAttributeOnTheBlock)
{
    FrameFixture f;
    f.select(0, 0, 1, 0);
    f.view->SetDialogRunner([](QDialog& dialog) {
        auto* font = qobject_cast<CBFont*>(&dialog);
        if (!font)
            return false;
        font->StateButton(CBFont::On)->click();
        return true;
    });
    f.frame.RouteCommand(43301);
    EXPECT_EQ(f.fontAt(0, 0, 1).weight, 700);
    EXPECT_EQ(f.fontAt(1, 0, 1).weight, 700);
    EXPECT_EQ(f.fontAt(2, 0, 1).weight, 400) << "outside the block";
    EXPECT_EQ(f.state.undoSteps.size(), 1);
}

// The commands without a button are reached through the frame's menus: each opens its dialog,
// and on a read-only report the menu shows them disabled.
TEST(CQobbViewFormatTest, FrameMenusOpenTheDialogsWithoutButtons)
{
    FrameFixture f;
    f.select(0, 0, 1, 1);
    QStringList opened;
    f.view->SetDialogRunner([&opened](QDialog& dialog) {
        opened << QString::fromLatin1(dialog.metaObject()->className());
        return false;
    });
    QHash<QString, QAction*> items;
    const QList<QMenuBar*> bars = f.frame.findChildren<QMenuBar*>();
    ASSERT_EQ(bars.size(), 1);
    for (QAction* top : bars.first()->actions())
        for (QAction* item : top->menu()->actions())
            items.insert(item->text(), item);
    for (const char* text : {"设置行高、栏宽 ...", "报表加密...", "单元格版面 ..."}) {
        QAction* item = items.value(QString::fromUtf8(text));
        ASSERT_TRUE(item) << text;
        item->trigger();
    }
    EXPECT_EQ(opened, (QStringList{"CQobbRowHtColWh", "CQobbPsdSetDlg", "CQobbVHDuiQi"}));
    EXPECT_EQ(f.state.undoSteps.size(), 0);

    f.state.readOnly = true;
    for (QAction* top : bars.first()->actions())
        emit top->menu()->aboutToShow();
    EXPECT_FALSE(items.value(QStringLiteral("报表加密..."))->isEnabled());
    EXPECT_FALSE(items.value(QStringLiteral("设置行高、栏宽 ..."))->isEnabled());
    EXPECT_TRUE(items.value(QStringLiteral("母表正文编辑状态\tF2"))->isChecked());
}

// "编辑公式 ..." and "审核公式" open their dialogs on the current cell; a block selection has neither.
TEST(CQobbViewFormatTest, TheFormulaDialogsOpenFromTheView)
{
    FrameFixture f;
    f.view->SetCurrentCell(1, 1);
    EXPECT_TRUE(f.frame.IsCommandAvailable(QoBbCmd::EditFormula));
    EXPECT_TRUE(f.frame.IsCommandAvailable(QoBbCmd::AuditFormulas));
    {
        ScriptedModals modals;
        f.frame.RouteCommand(QoBbCmd::EditFormula);
        f.frame.RouteCommand(QoBbCmd::AuditFormulas);
        ASSERT_EQ(modals.shown.size(), 2);
        EXPECT_TRUE(modals.shown.at(0).endsWith(QStringLiteral("|CEditBBFmlDlg")));
        EXPECT_TRUE(modals.shown.at(1).endsWith(QStringLiteral("|CBbCheckFmlDlg")));
    }
    f.select(0, 0, 1, 1);
    EXPECT_FALSE(f.frame.IsCommandAvailable(QoBbCmd::EditFormula));
    EXPECT_FALSE(f.frame.IsCommandAvailable(QoBbCmd::AuditFormulas));
}

namespace {

// The tax calculator of the application, scripted.
class TaxApp : public CKelApp {
public:
    int ShowIncomeTaxDlg(int, QString* text) override
    {
        *text = "88";
        return 1;
    }
};

// Calculators that answer with a fixed result or cancel, and note what they were given.
struct FakeCalculators {
    explicit FakeCalculators(bool accept)
    {
        QoCalculatorHooks hooks;
        hooks.calculator = [this, accept](QWidget*, bool writable, const QString& start, QString* result) {
            ++opened;
            seenStart = start;
            seenWritable = writable;
            *result = "3.5";
            return accept;
        };
        hooks.interest = [this, accept](QWidget*, bool, QString* result) {
            ++opened;
            *result = "12.25";
            return accept;
        };
        old = SetQoCalculatorHooks(hooks);
    }
    ~FakeCalculators() { SetQoCalculatorHooks(old); }
    QoCalculatorHooks old;
    int opened = 0;
    QString seenStart;
    bool seenWritable = false;
};

} // namespace

TEST(CQobbViewFormatTest, CalculatorKeysWriteTheResultIntoTheCurrentCell)
{
    TaxApp app;
    {
        FakeCalculators calc(true);
        FrameFixture f;
        f.state.Table().cellTexts[0] = "1";
        f.state.Table().cellTexts[1] = "";
        f.state.Table().cellTexts[2] = "2.5";
        f.select(0, 0, 2, 0);
        QTest::keyClick(f.view, Qt::Key_F12);
        EXPECT_EQ(calc.opened, 1);
        EXPECT_EQ(calc.seenStart, QStringLiteral("1+2.5"));
        EXPECT_TRUE(calc.seenWritable);
        EXPECT_EQ(f.state.CellText(0, 0), QStringLiteral("3.5"));
        ASSERT_EQ(f.state.undoSteps.size(), 1);
        f.frame.RouteCommand(QoCmd::Undo);
        EXPECT_EQ(f.state.CellText(0, 0), QStringLiteral("1"));

        QTest::keyClick(f.view, Qt::Key_F12, Qt::ControlModifier);
        EXPECT_EQ(f.state.CellText(0, 0), QStringLiteral("12.25"));
        QTest::keyClick(f.view, Qt::Key_F12, Qt::ShiftModifier);
        EXPECT_EQ(f.state.CellText(0, 0), QStringLiteral("88"));
    }
    // The tool opens all the same; its result is not written.
    const struct {
        const char* name;
        bool readOnly;
        int editMode;
        bool accept;
    } refused[] = {{"read-only", true, 0, true}, {"sub-table without right 04", false, 3, true}, {"cancelled", false, 0, false}};
    for (const auto& k : refused) {
        FakeCalculators calc(k.accept);
        FrameFixture f;
        f.state.readOnly = k.readOnly;
        f.state.editMode = k.editMode;
        f.state.denied = {4};
        const QStringList texts = f.state.Table().cellTexts;
        QTest::keyClick(f.view, Qt::Key_F12);
        EXPECT_EQ(calc.opened, 1) << k.name;
        EXPECT_EQ(f.state.Table().cellTexts, texts) << k.name;
        EXPECT_TRUE(f.state.undoSteps.isEmpty()) << k.name;
    }
}
