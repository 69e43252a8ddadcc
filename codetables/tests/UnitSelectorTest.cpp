/*
 * Drives the unit combo and the modal unit dialog through InitUnitSelector and PickUnits, on the
 * database the fixture opens. Two tests put units first; the third puts none and expects a hidden
 * selector and an empty code. The dialog blocks in its own event loop, so chooseInModalDialog has
 * to be called before PickUnits, whose loop then fires the waiting choice. Both functions answer
 * through the CQodw passed in, where the tests read the code and name.
 */
#include "UnitFixture.h"

#include "codetables/UnitSelector.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CTreeCombo.h"
#include "controls/lists/SelectionDlgs.h"
#include "controls/lists/UnitHooks.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class UnitSelectorTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        InstallUnitHooks();
    }
    void TearDown() override
    {
        // The hooks go before the base fixture is torn down, the reverse order of SetUp.
        UninstallUnitHooks();
        UnitTest::TearDown();
    }
    // Every item's path, depth first.
    static QStringList paths(CTreeCombo& combo)
    {
        QStringList out;
        // The lambda calls itself through the std::function it captures by reference, which an
        // auto variable would not allow.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            out << combo.Tree().GetItemPath(item);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i));
        };
        for (int i = 0; i < combo.Tree().topLevelItemCount(); ++i)
            walk(combo.Tree().topLevelItem(i));
        return out;
    }
};

// Once the dialog's event loop runs: chooses the item of the path and presses OK; a dialog
// that is still open then is cancelled, so that a refused choice ends the test instead of
// waiting for a person.
void chooseInModalDialog(const QString& path)
{
    // The timer fires once an event loop runs, here the dialog's own. The path is captured by
    // value because this function has returned by then.
    QTimer::singleShot(0, [path] {
        auto* dlg = qobject_cast<CQoDwCheckDlg*>(QApplication::activeModalWidget());
        // The cast gives null without a modal window and for one of another class, so a timer left
        // over from a call that showed no dialog does nothing.
        if (!dlg)
            return;
        auto* combo = qobject_cast<CTreeCombo*>(FindCtrl(dlg, 1035));
        if (combo && !path.isEmpty()) {
            combo->SelectByText(path);
            combo->NotifyParent(QoCbnCloseUp);
        }
        dlg->OnOK();
        if (dlg->isVisible())
            dlg->reject();
    });
}

} // namespace

QOLT_ENGINE_SUITE(UnitSelectorTest);

TEST_P(UnitSelectorTest, UnitsHangByTheirCodesUnderTheAllUnitsItem)
{
    putUnits();
    QWidget dialog;
    auto* label = new QLabel(&dialog);
    SetCtrlId(label, QoCtrl::UnitLabel);
    auto* combo = new CTreeCombo(&dialog);
    CQodw unit;
    unit.SetCode(QStringLiteral("010101"));
    ASSERT_EQ(InitUnitSelector(unit, &db, combo, label, true, QString(), QStringLiteral("全部")), 1);
    // A path joins the item texts with newlines, and each unit's text carries only its own level:
    // 010101 hangs as 01, 01, 01 under the all-units item.
    EXPECT_EQ(paths(*combo), (QStringList{" 全部", " 全部\n01 总部", " 全部\n01 总部\n01 本部", " 全部\n01 总部\n01 本部\n01 一处",
                                          " 全部\n01 总部\n02 分部"}));
    EXPECT_EQ(combo->SelectedPath(), QStringLiteral(" 全部\n01 总部\n01 本部\n01 一处"));
    EXPECT_EQ(CodeOfTreeCombo(combo), QStringLiteral("010101")) << "the code is read from the whole path";
    EXPECT_EQ(unit.GetName(), QStringLiteral("一处"));
    EXPECT_EQ(label->text(), QStringLiteral("内部核算单位："));
    EXPECT_FALSE(combo->isEnabled()) << "this product lets nobody choose another unit";

    // The combo is reused, so this second call has to replace the selection made by the first.
    unit.InitSchema();
    ASSERT_EQ(InitUnitSelector(unit, &db, combo, label, true, QString(), QStringLiteral("全部")), 1);
    EXPECT_EQ(combo->SelectedPath(), QStringLiteral(" 全部")) << "the empty code is all units";
    EXPECT_EQ(CodeOfTreeCombo(combo), QString());

    EXPECT_EQ(InitUnitSelector(unit, &db, combo, label, false, QString(), QStringLiteral("全部")), 0);
    EXPECT_TRUE(combo->isHidden());
    EXPECT_TRUE(label->isHidden());
}

TEST_P(UnitSelectorTest, PickingAUnitTakesTheWholeCodeOfTheChosenItem)
{
    putUnits();
    CQodw unit;
    chooseInModalDialog(QStringLiteral(" 全部\n01 总部\n02 分部"));
    ASSERT_TRUE(PickUnits(unit, &db, 0, QString(), QStringLiteral("全部"))) << shown().toStdString();
    // The chosen item's text holds only 02; the leading 01 comes from its parent.
    EXPECT_EQ(unit.GetCode(), QStringLiteral("0102"));
    EXPECT_EQ(unit.GetName(), QStringLiteral("分部"));

    // A unit with sub-units is no choice in mode 0.
    chooseInModalDialog(QStringLiteral(" 全部\n01 总部\n01 本部"));
    EXPECT_FALSE(PickUnits(unit, &db, 0, QString(), QStringLiteral("全部")));
    EXPECT_EQ(shown(), QStringLiteral("0101：此单位存在下级单位！"));
}

// Without units the data file is the only unit: no selector, and the dialog takes it at once.
TEST_P(UnitSelectorTest, WithoutUnitsThereIsNoSelectorAndTheDataFileIsPicked)
{
    QWidget dialog;
    auto* label = new QLabel(&dialog);
    auto* combo = new CTreeCombo(&dialog);
    CQodw unit;
    EXPECT_EQ(InitUnitSelector(unit, &db, combo, label, true, QString(), QStringLiteral("全部")), 0);
    EXPECT_TRUE(combo->isHidden());
    EXPECT_TRUE(label->isHidden());

    // The empty path chooses nothing and only presses OK, should a dialog appear.
    chooseInModalDialog(QString());
    ASSERT_TRUE(PickUnits(unit, &db, 0, QString(), QStringLiteral("全部"))) << shown().toStdString();
    EXPECT_TRUE(unit.GetCode().isEmpty());
}
