#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgLayout.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

// A hand-laid form: controls at fixed places inside a shown window.
class DlgLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.setGeometry(100, 100, 400, 300);
        form.show();
    }
    QWidget* add(const QRect& r, int id = 0)
    {
        auto* w = new QWidget(&form);
        w->setGeometry(r);
        SetCtrlId(w, id);
        w->show();
        return w;
    }
    QWidget form;
};

TEST_F(DlgLayout, ScaleRectScalesEdgesByTheSizesOfTheWindows)
{
    EXPECT_EQ(ScaleRect(QRect(10, 20, 30, 40), QRect(0, 0, 100, 100), QRect(50, 50, 200, 50)), QRect(20, 10, 60, 20));
    EXPECT_EQ(ScaleRect(QRect(), QRect(0, 0, 100, 100), QRect(0, 0, 200, 200)), QRect());
}

TEST_F(DlgLayout, PlacingByAnchorCodesMovesOrStretchesTheControl)
{
    struct Case {
        bool resize;
        int codeCtrl;
        int codeRef;
        QRect expected;
    };
    // The control 20 x 10 at (10, 10); the reference 100 x 40 at (200, 100).
    const Case cases[] = {
        {false, 11, -1, QRect(200, 100, 20, 10)}, // top-left on top-left
        {false, 33, 33, QRect(280, 130, 20, 10)}, // bottom-right on bottom-right
        {false, 3, 1, QRect(180, 10, 20, 10)},    // right edge on the left edge, height kept
        {false, 10, 30, QRect(10, 140, 20, 10)},  // top under the bottom, x kept
        {false, 22, -1, QRect(240, 115, 20, 10)}, // centred
        {true, 3, 3, QRect(10, 10, 290, 10)},     // right edge stretched to the reference's
        {true, 2, -1, QRect(200, 10, 100, 10)},   // takes the reference's width
        {true, 30, 10, QRect(10, 10, 20, 90)},    // bottom down to the reference's top
        {true, 1, 3, QRect()},                    // left edge past the right one: not applied
    };
    for (const Case& c : cases) {
        QWidget* ctrl = add(QRect(10, 10, 20, 10));
        QWidget* ref = add(QRect(200, 100, 100, 40));
        PlaceControlBeside(c.resize, ctrl, ref, c.codeCtrl, c.codeRef);
        const QRect expected = c.expected.isNull() ? QRect(10, 10, 20, 10) : c.expected;
        EXPECT_EQ(ctrl->geometry(), expected) << c.resize << " " << c.codeCtrl << " " << c.codeRef;
        delete ctrl;
        delete ref;
    }
}

TEST_F(DlgLayout, PlaceAndShiftMovesTheOthersByTheSameOffset)
{
    QWidget* button = add(QRect(100, 250, 60, 20));
    QWidget* other = add(QRect(30, 250, 60, 20));
    QWidget* edit = add(QRect(10, 10, 370, 200));
    EXPECT_EQ(PlaceAndShiftControls(button, edit, 3, 3, {other, nullptr}), 220);
    EXPECT_EQ(button->geometry(), QRect(320, 250, 60, 20));
    EXPECT_EQ(other->geometry(), QRect(250, 250, 60, 20));
}

TEST_F(DlgLayout, AGroupMovesUpWithEverythingInsideIt)
{
    QWidget* label = add(QRect(10, 200, 50, 20));
    QWidget* combo = add(QRect(70, 200, 100, 20));
    QWidget* inside = add(QRect(65, 205, 4, 4));
    QWidget* outside = add(QRect(10, 250, 50, 20));
    QWidget* target = add(QRect(300, 50, 10, 10));
    MoveControlGroup(label, combo, target);
    EXPECT_EQ(label->geometry(), QRect(10, 50, 50, 20));
    EXPECT_EQ(combo->geometry(), QRect(70, 50, 100, 20));
    EXPECT_EQ(inside->geometry(), QRect(65, 55, 4, 4));
    EXPECT_EQ(outside->geometry(), QRect(10, 250, 50, 20));
}

TEST_F(DlgLayout, RowsAreFoundWithinFivePixelsAndMovedTogether)
{
    QWidget* unitLabel = add(QRect(10, 10, 50, 20), 2000);
    add(QRect(70, 13, 100, 20), 2001); // same row as the label
    QWidget* okRow = add(QRect(10, 60, 60, 20), 1);
    QWidget* cancel = add(QRect(80, 62, 60, 20), 2);
    QWidget* last = add(QRect(10, 100, 60, 20));
    EXPECT_EQ(CollectControlRows(&form), (QList<int>{10, 60, 100}));

    MoveControlRows(&form, okRow, unitLabel, 1);
    EXPECT_EQ(okRow->geometry().top(), 10);
    EXPECT_EQ(cancel->geometry().top(), 12);
    EXPECT_EQ(last->geometry().top(), 100); // only one row moved

    MoveAllRowsFrom(&form, last, okRow);
    EXPECT_EQ(last->geometry().top(), 10);
    EXPECT_EQ(GetMaxCtrlId(&form), 2001);
}

TEST_F(DlgLayout, TheWindowFitsSixteenPixelsPastTheControl)
{
    QWidget* ok = add(QRect(100, 150, 60, 20));
    FitWindowToControl(&form, ok, 30);
    EXPECT_EQ(form.size(), QSize(400, 186));
    FitWindowToControl(&form, ok, 33);
    EXPECT_EQ(form.size(), QSize(176, 186));
}

TEST_F(DlgLayout, TheSelectedTextOfACombo)
{
    QComboBox combo(&form);
    EXPECT_EQ(GetComboSelText(&combo), QString());
    combo.addItems({QStringLiteral("2024"), QStringLiteral("2025")});
    combo.setCurrentIndex(1);
    EXPECT_EQ(GetComboSelText(&combo), QStringLiteral("2025"));
    EXPECT_EQ(GetComboSelText(nullptr), QString());
}

} // namespace

TEST(DlgLabelBuddies, AMnemonicCaptionLeadsToTheNextControlThatTakesTheFocus)
{
    QWidget dlg;
    auto* account = new QLabel(QStringLiteral("&K.科目："), &dlg);
    auto* name = new QLabel(&dlg);
    auto* edit = new QLineEdit(&dlg);
    auto* plain = new QLabel(QStringLiteral("单位："), &dlg);
    auto* combo = new QComboBox(&dlg);
    auto* amp = new QLabel(QStringLiteral("R&&D"), &dlg);
    auto* last = new QLabel(QStringLiteral("&T.时间："), &dlg);
    SetLabelBuddies(&dlg);
    EXPECT_EQ(account->buddy(), edit); // skips the name label in between
    EXPECT_EQ(plain->buddy(), nullptr);
    EXPECT_EQ(amp->buddy(), nullptr); // "&&" is a literal ampersand, no key
    EXPECT_EQ(last->buddy(), nullptr); // nothing after it
    (void)name;
    (void)combo;

    // A dialog laid out in row widgets: the label finds the control of its own row.
    QWidget rows;
    auto* row = new QWidget(&rows);
    auto* month = new QLabel(QStringLiteral("&T.月份："), row);
    auto* year = new QComboBox(row);
    SetLabelBuddies(&rows);
    EXPECT_EQ(month->buddy(), year);
}
