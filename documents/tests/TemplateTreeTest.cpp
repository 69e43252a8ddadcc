/*
 * Drives the template commands of the function tree through a real main window and checks the
 * outcome in the database, the log and the tree itself. A test stores templates, calls build() so
 * that the tree shows them, picks an item with select(), and runs a command, with the answers to
 * its questions prepared beforehand in rec.answers. The window is created after the database
 * fixture is set up and destroyed before that fixture is torn down.
 */
#include "controls/app/CommandIds.h"
#include "documents/tests/LedgerFixture.h"
#include "foundation/util/tests/PrintQString.h"
#include "shell/Opr.h"
#include "shell/QoDTTree.h"
#include "shell/QoMainFrm.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {

// The ledger module in the function tree of a main window.
class TemplateTreeTest : public LedgerDbTest {
protected:
    void SetUp() override
    {
        LedgerDbTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it has to be asked
        // for here before app is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        frame = std::make_unique<CQoMainFrm>();
        app->SetMainWindow(frame.get());
        tree = frame->FunctionTree();
    }

    void TearDown() override
    {
        // TearDown runs even when SetUp stopped early, so app may be null. The application must
        // let go of the window before the window is destroyed, or it would keep a dangling
        // pointer.
        if (app)
            app->SetMainWindow(nullptr);
        frame.reset();
        LedgerDbTest::TearDown();
    }

    void storeTemplate(int number, const QString& title)
    {
        CQoFormList t;
        t.SetName(title);
        t.SetTopNum(1);
        AddFormColumn(t.columns, 101, 1010, 0, 0, QStringLiteral("摘要"));
        ASSERT_TRUE(t.SaveTemplateAs(&db, CTestLedgerModule::kLedgerKey, number, true));
    }

    void build() { tree->Build(); }

    // The items below the module, indented by depth, with their numbers.
    QStringList branch()
    {
        QStringList out;
        QTreeWidgetItem* top = tree->FindModuleItem(1);
        // The lambda calls itself, which needs a named std::function captured by reference.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            for (int i = 0; i < item->childCount(); ++i) {
                QTreeWidgetItem* child = item->child(i);
                // Only items without children get a number, so a folder can be told from a
                // template of the same name.
                out << QString(depth * 2, u' ') + child->text(0)
                        + (child->childCount() ? QString() : QStringLiteral(" #%1").arg(child->data(0, CFormDataType::NumberRole).toInt()));
                walk(child, depth + 1);
            }
        };
        if (top)
            walk(top, 0);
        return out;
    }

    // Makes the item both the current and the only selected one before a command is run on it.
    // Returns null, and leaves the selection as it was, when the tree has no such template.
    QTreeWidgetItem* select(int number)
    {
        QTreeWidgetItem* item = SelectTemplateItem(CTestLedgerModule::kLedgerKey, number, true);
        if (item) {
            tree->clearSelection();
            tree->setCurrentItem(item);
            item->setSelected(true);
        }
        return item;
    }

    QStringList storedTitles()
    {
        // The literal 501 has to agree with CTestLedgerModule::kLedgerKey, under which
        // storeTemplate() saves.
        return rows(QStringLiteral("QoFormList"), QStringLiteral("nForm,sFna"), QStringLiteral("Where nFlag=501 Order By nForm"));
    }

    std::unique_ptr<CQoMainFrm> frame;
    // Belongs to the window, so it must not be used once TearDown has reset frame.
    CQoDTTree* tree = nullptr;
};

TEST_P(TemplateTreeTest, UserCopiesGatherInAFolderNamedLikeTheItem)
{
    build();
    // Nothing is stored yet, but the ledger is still offered, as number 0.
    EXPECT_EQ(branch(), (QStringList{"账簿", "  测试账 #0", "  设置 #0"}));

    storeTemplate(1, QStringLiteral("我的账"));
    build();
    EXPECT_EQ(branch(), (QStringList{"账簿", "  测试账", "    测试账 #0", "    我的账 #1", "  设置 #0"}));
}

TEST_P(TemplateTreeTest, ACopyTakesTheNumberAboveEveryStoredTemplateEvenAHiddenOne)
{
    storeTemplate(0, QStringLiteral("账0"));
    storeTemplate(1, QStringLiteral("账1"));
    storeTemplate(5, QStringLiteral("账5"));
    // The operator's disabled menus hide template 5 from his tree.
    app->SysTab().Operator().GetStr(COpr::ColNoMenu) = QStringLiteral("1/501/5");
    build();
    EXPECT_EQ(SelectTemplateItem(CTestLedgerModule::kLedgerKey, 5, true), nullptr);
    ASSERT_NE(select(1), nullptr);
    rec.answers = {QoAnswerYes};
    EXPECT_TRUE(tree->RunCommand(CFormDataType::AddTemplateCommand));
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("真的要增加“账1”的一个复件吗？")});
    // The new number is 5 + 1 = 6, taken from what is stored. Counting from the items this
    // operator can see would give 2, and later numbers could then collide with the hidden template
    // 5.
    EXPECT_EQ(storedTitles(), (QStringList{"0|账0", "1|账1", "5|账5", "6|复件 账1"}));
    EXPECT_EQ(count(QStringLiteral("QoFormFormula"), QStringLiteral("Where nFlag=501 And nForm=6")), 1);
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("14|增加“账1”的复件")});
    // The new template is selected in the rebuilt tree.
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("复件 账1"));

    // A copy of a copy keeps its name.
    ASSERT_NE(select(6), nullptr);
    rec.answers = {QoAnswerYes};
    tree->RunCommand(CFormDataType::AddTemplateCommand);
    EXPECT_EQ(storedTitles().last(), QStringLiteral("7|复件 账1"));

    // Anything but Yes adds nothing.
    select(0);
    rec.answers = {QoAnswerNo};
    tree->RunCommand(CFormDataType::AddTemplateCommand);
    // Still the five templates 0, 1, 5, 6 and 7.
    EXPECT_EQ(storedTitles().size(), 5);
}

TEST_P(TemplateTreeTest, DeletingTemplateZeroMovesTheNextUserCopyToZero)
{
    storeTemplate(0, QStringLiteral("账0"));
    storeTemplate(3, QStringLiteral("账3"));
    storeTemplate(7, QStringLiteral("账7"));
    build();
    ASSERT_NE(select(0), nullptr);
    rec.answers = {QoAnswerYes};
    tree->RunCommand(QoCmd::Delete);
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("真的要删“账0”吗？")});
    // With 0 gone, the lowest remaining number, 3, becomes 0, while 7 keeps its number.
    EXPECT_EQ(storedTitles(), (QStringList{"0|账3", "7|账7"}));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("14|删除文档模板：账0")});

    // Deleting another template renumbers nothing.
    ASSERT_NE(select(7), nullptr);
    rec.answers = {QoAnswerYes};
    tree->RunCommand(QoCmd::Delete);
    EXPECT_EQ(storedTitles(), QStringList{"0|账3"});
}

TEST_P(TemplateTreeTest, PastingIntoTheSameDataFileMakesANamedCopy)
{
    storeTemplate(2, QStringLiteral("季报"));
    build();
    ASSERT_NE(select(2), nullptr);
    tree->RunCommand(QoCmd::Copy);
    tree->RunCommand(QoCmd::Paste);
    // No answer is prepared because pasting asks nothing here. The copy gets the highest stored
    // number plus one and the prefix "复件 ", so the two titles stay distinct.
    EXPECT_EQ(storedTitles(), (QStringList{"2|季报", "3|复件 季报"}));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("14|复制“复件 季报”")});
}

TEST_P(TemplateTreeTest, ItemsOpenTheirDocumentOrRunTheirFunction)
{
    build();
    QTreeWidgetItem* function = tree->findItems(QStringLiteral("设置"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(function, nullptr);
    // A function item has no document to create: asking for a new one returns 0 and runs nothing,
    // while opening it runs the function.
    EXPECT_EQ(module->OnTreeNew(function), 0);
    EXPECT_TRUE(module->executed.isEmpty());
    EXPECT_EQ(module->OnTreeOpen(function), 1);
    EXPECT_EQ(module->executed, QList<int>{CTestLedgerModule::kFunctionKey});

    QTreeWidgetItem* ledger = select(0);
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(module->OnTreeOpen(ledger), 1);
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(frame->MdiArea()->subWindowList().first()->windowTitle(), QStringLiteral("测试账"));
    frame->MdiArea()->closeAllSubWindows();
    // Closed windows may be deleted with a delay, so pending deletions are carried out before the
    // list is counted.
    flushDeletes();
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 0);

    // Without the right the item stays, unchecked, and opens nothing.
    setOperator(QStringLiteral("102"));
    build();
    // The item is looked up again because a rebuild can replace the items, and the old pointer
    // would then dangle.
    ledger = select(0);
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(GetTreeItemCheck(ledger), 0);
    EXPECT_EQ(module->OnTreeOpen(ledger), 0);
    EXPECT_EQ(tree->IsCmdEnabled(QoCmd::Open), 0);
}

TEST_P(TemplateTreeTest, TheContextMenuOffersAddingATemplateBeforeRefresh)
{
    build();
    select(0);
    std::unique_ptr<QMenu> menu = tree->PrepareContextMenu();
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    const qsizetype add = texts.indexOf(QStringLiteral("增加文档模板(&A)"));
    // Stops the test when the entry is absent; an index of -1 would make the next checks read the
    // first entries of the menu.
    ASSERT_GE(add, 0);
    EXPECT_EQ(texts.value(add + 1), QStringLiteral("-"));
    EXPECT_TRUE(texts.value(add + 2).startsWith(QStringLiteral("刷新")));
    QStringList copyTexts;
    EXPECT_EQ(tree->GetCopyTexts(copyTexts), 1);
    // The copied text is the flag and the template number, parted by a space.
    EXPECT_EQ(copyTexts, QStringList{QStringLiteral("501 0")});
}

TEST_P(TemplateTreeTest, MenuRightsFollowTheCheckOfAnItemAndItsFolders)
{
    storeTemplate(1, QStringLiteral("我的账"));
    // In this mode the check boxes stand for the menu rights of the operator named next, 103, and
    // not of the one logged in.
    tree->SetRightsMode(1);
    tree->SetOperatorCode(QStringLiteral("103"));
    build();
    QTreeWidgetItem* copy = select(1);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(tree->ClickCheckBox(copy));
    // A NoMenu row means the menu is withheld: the first click unchecks the item and adds the row,
    // the second checks it again and removes the row.
    EXPECT_EQ(rows(QStringLiteral("NoMenu"), QStringLiteral("OPNO,nTyp,nFlag,nForm")), QStringList{"103|1|501|1"});
    ASSERT_TRUE(tree->ClickCheckBox(copy));
    EXPECT_TRUE(rows(QStringLiteral("NoMenu"), QStringLiteral("OPNO")).isEmpty());
    tree->SetRightsMode(0);
}

TEST_P(TemplateTreeTest, AfterARenumberOrRetitleTheTemplatesItemIsShownAndSelectedAgain)
{
    storeTemplate(1, QStringLiteral("我的账"));
    build();
    // Another item is selected first, so the test can pass only if the selection really moves.
    ASSERT_NE(select(0), nullptr);
    // The properties sheet stored a new number and title.
    exec(QStringLiteral("Update QoFormList Set nForm=4, sFna='改名账' Where nFlag=501 And nForm=1"));
    exec(QStringLiteral("Update QoFormFormula Set nForm=4 Where nFlag=501 And nForm=1"));
    // The tree was built before the update and still shows the old number and title, so the item
    // can be found under 4 only once the tree has been brought up to date.
    ReselectTemplateItem(1, CTestLedgerModule::kLedgerKey, 4);
    QTreeWidgetItem* current = tree->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), QStringLiteral("改名账"));
    EXPECT_EQ(current->data(0, CFormDataType::NumberRole).toInt(), 4);
    EXPECT_TRUE(current->isSelected());
    // The earlier selection of template 0 must be gone, or a command could act on two items.
    EXPECT_EQ(tree->selectedItems().size(), 1);
}

QOLT_ENGINE_SUITE(TemplateTreeTest);

} // namespace
