#include "UnitFixture.h"

#include "codetables/CQoDwDlg.h"
#include "codetables/CQosetTree.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"

#include "controls/app/CtrlIds.h"

#include <QMenu>
#include <QPushButton>
#include <QUuid>

#include <memory>

#include <gtest/gtest.h>

namespace {

// The rights of the management module an operator holds, as the case says.
class RightsServices : public CTestListServices {
public:
    int CheckModuleRight(int module, int right, bool) override { return module == 0 && granted.contains(right) ? 1 : 0; }
    QList<int> granted {9, 10};
};

// The unit data commands of the units list and tree reach the application's command with the
// selected codes, as many units as the command takes.
class UnitDataCommandTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        rights.tables = services.tables;
        SetQoListServices(&rights);
        SetAppRegPath(QStringLiteral("Software\\qolt-test\\") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        SetUnitDataCommand([this](int id, CQodbs*, const QString& codes, QWidget*) {
            runs << QStringLiteral("%1:%2").arg(id).arg(codes);
            return true;
        });
    }
    void TearDown() override
    {
        SetUnitDataCommand({});
        SetAppRegPath(QString());
        UnitTest::TearDown();
    }
    // The units dialog of the data file's units, shown on its list page.
    std::unique_ptr<CQoDwDlg> openOnList()
    {
        putUnits();
        CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), "Tab690_Index", "1");
        auto dlg = std::make_unique<CQoDwDlg>(&db, 0, false);
        dlg->show();
        return dlg;
    }
    static void selectUnits(CQoDwList* list, const QStringList& codes)
    {
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(codes.contains(list->topLevelItem(i)->text(0)));
    }
    QStringList runs;
    RightsServices rights;
};

TEST_P(UnitDataCommandTest, CommandsRunOnTheSelectedUnits)
{
    const std::unique_ptr<CQoDwDlg> dlg = openOnList();
    auto* list = qobject_cast<CQoDwList*>(dlg->List());
    ASSERT_NE(list, nullptr);
    const auto select = [list](const QStringList& codes) { selectUnits(list, codes); };
    struct Case {
        QStringList selected;
        int export_, import_, clear;
    } cases[] = {
        {{}, 0, 0, 0},
        {{"0101"}, 1, 1, 1},
        {{"0101", "0102"}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        select(c.selected);
        EXPECT_EQ(list->IsCmdAllowed(43165), c.export_) << c.selected.join(u',').toStdString();
        EXPECT_EQ(list->IsCmdAllowed(43166), c.import_) << c.selected.join(u',').toStdString();
        EXPECT_EQ(list->IsCmdAllowed(43167), c.clear) << c.selected.join(u',').toStdString();
    }
    list->RunCommand(43165); // refused: two units
    list->RunCommand(43167);
    select({"0102"});
    list->RunCommand(43166);
    EXPECT_EQ(runs, (QStringList{"43167:0101;0102", "43166:0102"}));
    QStringList selected;
    for (QTreeWidgetItem* item : list->selectedItems())
        selected << item->text(0);
    EXPECT_EQ(selected, QStringList{"0102"}) << "the imported unit stays selected";

    // The tree works on its selected node.
    auto* tree = qobject_cast<CQoDwTree*>(dlg->Tree());
    ASSERT_NE(tree, nullptr);
    tree->Reload(); // filled when its page is shown
    tree->Record().SetCode(QStringLiteral("010101"));
    ASSERT_TRUE(tree->SelectRecordCode());
    runs.clear();
    EXPECT_EQ(tree->IsCmdAllowed(43165), 1);
    tree->RunCommand(43165);
    EXPECT_EQ(runs, QStringList{"43165:010101"});

    // Without the application's command nothing is offered.
    SetUnitDataCommand({});
    EXPECT_EQ(list->IsCmdAllowed(43167), 0);
    EXPECT_EQ(tree->IsCmdAllowed(43165), 0);
}


// The management module's units dialog offers the data commands on its buttons and in the menus
// of its list and tree; the list needs the module's right 9, the tree right 10. Opened with
// the commands hidden, the dialog shows no data buttons.
TEST_P(UnitDataCommandTest, TheManagementDialogOffersTheDataCommandsByRight)
{
    const std::unique_ptr<CQoDwDlg> owner = openOnList();
    CQoDwDlg& dlg = *owner;
    auto* list = qobject_cast<CQoDwList*>(dlg.List());
    ASSERT_NE(list, nullptr);
    const QStringList captions {QStringLiteral("&E.导出数据"), QStringLiteral("&I.导入数据"), QStringLiteral("&K.清空数据")};
    for (int i = 0; i < 3; ++i) {
        auto* button = qobject_cast<QPushButton*>(FindCtrl(&dlg, 1005 + i));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), captions.at(i));
        EXPECT_TRUE(button->isVisible());
    }
    selectUnits(list, {QStringLiteral("0101")});
    dlg.UpdateCmdButtons();
    EXPECT_TRUE(FindCtrl(&dlg, 1005)->isEnabled());
    QMenu menu;
    list->BuildContextMenu(&menu);
    for (const int command : {43165, 43166, 43167})
        EXPECT_NE(FindMenuCommand(&menu, command), nullptr) << command;

    // The list asks for right 9, the tree for right 10.
    rights.granted = {10};
    EXPECT_EQ(list->IsCmdAllowed(43165), 0);
    dlg.UpdateCmdButtons();
    EXPECT_FALSE(FindCtrl(&dlg, 1005)->isEnabled());
    auto* tree = qobject_cast<CQoDwTree*>(dlg.Tree());
    tree->Reload();
    tree->Record().SetCode(QStringLiteral("0101"));
    ASSERT_TRUE(tree->SelectRecordCode());
    EXPECT_EQ(tree->IsCmdAllowed(43167), 1);
    QMenu treeMenu;
    tree->BuildContextMenu(&treeMenu);
    EXPECT_NE(FindMenuCommand(&treeMenu, 43166), nullptr);
    rights.granted = {9};
    EXPECT_EQ(tree->IsCmdAllowed(43167), 0);
    EXPECT_EQ(list->IsCmdAllowed(43165), 1);

    CQoDwDlg hidden(&db, 0, true);
    hidden.show();
    for (int id = 1005; id <= 1007; ++id)
        EXPECT_FALSE(FindCtrl(&hidden, id)->isVisible()) << id;
}

QOLT_ENGINE_SUITE(UnitDataCommandTest);

} // namespace
