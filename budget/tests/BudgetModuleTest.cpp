/*
 * Tests the budget module as the shell uses it: its tree items, the enabling of items by
 * registered templates and command runners, its data-file work and its code picker. PickingBudget
 * stands in for the operator by driving the chart dialog from a preset choice and recording which
 * dialogs opened. The registries for templates and runners are global, so the case that changes
 * them empties them first and puts the ledgers back at its end. Items are judged from a tree
 * filled afresh after each round of registration.
 */
#include "BudgetRecordFixture.h"

#include "accounts/CCwPrjDlg.h"
#include "accounts/CwDataType.h"
#include "budget/ZbBookInstall.h"
#include "budget/ZbDataFile.h"
#include "budget/ZbDataType.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoCurrentDb.h"
#include "tests/support/FunctionTree.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// The budget module as the shell keeps it, with a scripted operator in the chart dialog.
class PickingBudget : public CZbDataType {
public:
    PickingBudget() { SetModuleIdentity(); }
    // The code the operator opens; empty cancels.
    QString choice;
    // "table type:start code" of each dialog shown.
    QStringList shown;

protected:
    // Takes the place of the modal run: the dialog is shown, the row with the chosen code is
    // selected and opened through the dialog's own view, and the result is returned as a user's
    // session would leave it.
    int RunChartDialog(CCwPrjDlg& dlg) override
    {
        dlg.show();
        shown << QStringLiteral("%1:%2").arg(dlg.TableType()).arg(dlg.Record().GetCode());
        if (!choice.isEmpty()) {
            // The tree is used when the panel is in mode 2 and a tree exists; otherwise the codes
            // are looked up in the list, where they stand in the first column.
            const bool tree = dlg.Panel().mode == 2 && dlg.Tree();
            QTreeWidget* view = tree ? static_cast<QTreeWidget*>(dlg.Tree()) : static_cast<QTreeWidget*>(dlg.List());
            for (QTreeWidgetItemIterator it(view); *it; ++it) {
                const QString code = tree ? CQosetTree::NodeCode(*it) : (*it)->text(0).trimmed();
                if (code == choice) {
                    // The earlier selection is dropped first, so that the start code the dialog
                    // opened on is not left selected beside the choice.
                    view->clearSelection();
                    view->setCurrentItem(*it);
                    (*it)->setSelected(true);
                }
            }
            if (tree)
                dlg.Tree()->OpenItem();
            else
                dlg.List()->OpenItem();
        }
        // A dialog closed by OpenItem is already hidden and keeps its result. Rejecting it again
        // would turn an accepted choice into a cancel, so this is for a dialog still open, as when
        // choice is empty.
        if (dlg.isVisible())
            dlg.reject();
        return dlg.result();
    }
};

class BudgetModuleTest : public BudgetRecordTest {
protected:
    void SetUp() override
    {
        BudgetRecordTest::SetUp();
        // A fatal failure or skip in the base SetUp returns from that function alone, so it has to
        // be checked here before db is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Calls such as FormatCode take no database argument, so the test's db is made the current
        // one.
        SetQoDb(&db);
    }
    // Walks depth first and writes each node as its captions joined by slashes. The caption of the
    // starting node is left out because the first call passes an empty path, which gives "设置" and
    // then "设置/文号字".
    static void walk(const QTreeWidgetItem* node, const QString& path, QStringList& out, QStringList& disabled)
    {
        for (int i = 0; i < node->childCount(); ++i) {
            const QTreeWidgetItem* child = node->child(i);
            const QString p = path.isEmpty() ? child->text(0) : path + u'/' + child->text(0);
            out << p;
            if (!(child->flags() & Qt::ItemIsEnabled))
                disabled << p;
            walk(child, p, out, disabled);
        }
    }
    // Fills a new tree on every call, so the answer reflects the registrations at that moment. The
    // tree owns the top item and deletes it on return.
    QStringList disabledItems(PickingBudget& module)
    {
        QTreeWidget tree;
        auto* top = new QTreeWidgetItem(&tree, QStringList(module.Caption()));
        module.FillTree(&tree, top);
        QStringList all;
        QStringList disabled;
        walk(top, QString(), all, disabled);
        return disabled;
    }
};

TEST_P(BudgetModuleTest, TreeListsTheSixteenItemsInOrder)
{
    PickingBudget module;
    module.DefineTreeItems();
    // caption, key, form (flag), parent, document item, right, image, no adding
    QStringList items;
    for (const CQoOpenRequest& item : module.Items())
        items << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                     .arg(item.caption)
                     .arg(item.key)
                     .arg(item.flag)
                     .arg(item.parentKey)
                     .arg(item.documentItem)
                     .arg(item.rightCode.isEmpty() ? QStringLiteral("-") : item.rightCode)
                     .arg(item.icon)
                     .arg(item.noNew);
    // The flag tells apart items that share a key: 331 stands four times, with flags 331, 332, 333
    // and 336. A parent key of 0 puts an item at the top level, while 10410 and 10480 are the two
    // headings that others hang under. Item 330 alone has a no-adding value of 0.
    EXPECT_EQ(items, (QStringList{
                         "设置 10410 10410 0 0 - 0 1",
                         "预算项目 10411 10411 10410 0 - 508 1",
                         "辅助科目组 10417 10417 10410 0 - 541 1",
                         "辅助科目 10412 10412 10410 0 - 315 1",
                         "文号字 10420 10420 10410 0 - 515 1",
                         "指标文书打印页面设置 10421 10421 10410 0 - 578 1",
                         "指标业务 330 330 0 1 0450 558 0",
                         "指标账 10480 10480 0 0 - 0 1",
                         "指标总账 331 331 10480 1 0430 547 1",
                         "本级待分指标账 331 332 10480 1 0430 517 1",
                         "上级指标账 331 333 10480 1 0430 508 1",
                         "单位指标账 334 334 10480 1 0430 519 1",
                         "三栏式指标账 331 336 10480 1 0430 533 1",
                         "指标数据搜索 335 335 0 1 0430 534 1",
                         "指标汇总表 110 340 0 1 0432 568 1",
                         "指标分布表 107 337 0 1 0431 531 1",
                     }));
    // The ledgers of template 331 read their kind from the form number the item opens them with.
    QStringList numbers;
    for (const CQoOpenRequest& item : module.Items())
        if (item.key == 331)
            numbers << QString::number(item.number);
    EXPECT_EQ(numbers, (QStringList{"331", "332", "333", "336"}));
}

// The ledgers, the detail table and the two settings dialogs come from the accounting
// registries; their items stay disabled until something is registered for this module.
TEST_P(BudgetModuleTest, LedgerItemsAndDialogsWaitForTheirRegistrations)
{
    // The program's own ledgers and dialogs step aside for the test and come back after it.
    const auto clear = [] {
        SetAccountingTemplateMaker(331, {});
        SetAccountingTemplateMaker(334, {});
        SetAccountingTemplateMaker(335, {});
        SetAccountingCommandRunner(20, {}, QoModuleBudget);
        SetAccountingCommandRunner(21, {}, QoModuleBudget);
        ClearDocTemplates();
    };
    // The destructor does the restoring, so it also happens when an ASSERT leaves the test early.
    // It empties the registries before installing the ledgers again, which keeps the test's own
    // makers from staying behind.
    struct Unregister {
        ~Unregister()
        {
            clear();
            InstallIndicatorLedgers();
        }
        std::function<void()> clear;
    } unregister{clear};
    // Must come before the module registers its templates, or the program's own ledgers would
    // already enable the items checked below.
    clear();
    PickingBudget module;
    module.RegisterTemplates();
    QStringList disabled = disabledItems(module);
    for (const char* path : {"设置/文号字", "设置/指标文书打印页面设置", "指标账/指标总账", "指标账/单位指标账",
                             "指标数据搜索"})
        EXPECT_TRUE(disabled.contains(QString::fromUtf8(path))) << path;
    // The two analysis tables are this program's own.
    for (const char* path : {"指标汇总表", "指标分布表", "设置/预算项目", "设置/辅助科目"})
        EXPECT_FALSE(disabled.contains(QString::fromUtf8(path))) << path;
    // With no runner registered the command returns 0, the same state that shows as a disabled
    // item.
    EXPECT_EQ(module.ExecuteTreeCommand(10420, 0), 0);

    // A maker answers for the budget module only; a runner registered for another module
    // does not serve this one.
    QList<int> askedFor;
    // Records each module number it is asked for. The list checked below therefore shows that one
    // registration pass calls the maker once, with the budget module's number.
    SetAccountingTemplateMaker(331, [&askedFor](int moduleId) -> CQoDocTemplate* {
        askedFor << moduleId;
        if (moduleId != QoModuleBudget)
            return nullptr;
        // The factories return null because no document is opened here; what counts is that a
        // template for 331 exists and which module it belongs to.
        return new CQoDocTemplate([]() -> CVrlDoc* { return nullptr; }, []() -> CQoChildFrm* { return nullptr; },
                                  [](CVrlDoc*) -> QWidget* { return nullptr; }, 331, 1);
    });
    int runs = 0;
    SetAccountingCommandRunner(20, [&runs](CQodbs*, int moduleId) {
        // Adding the module number checks two things at once: the sum equals QoModuleBudget after
        // one run for this module, and a second run would double it.
        runs += moduleId;
        return 1;
    }, QoModuleBudget);
    SetAccountingCommandRunner(21, [](CQodbs*, int) { return 1; }, QoModuleAccounting);
    module.RegisterTemplates();
    EXPECT_EQ(askedFor, QList<int>{QoModuleBudget});
    ASSERT_NE(FindTemplate(331), nullptr);
    EXPECT_EQ(FindTemplate(331)->ModuleId(), QoModuleBudget);
    disabled = disabledItems(module);
    // One template for key 331 enables every ledger item opened with that key, whatever its form
    // number.
    for (const char* path : {"设置/文号字", "指标账/指标总账", "指标账/本级待分指标账", "指标账/三栏式指标账"})
        EXPECT_FALSE(disabled.contains(QString::fromUtf8(path))) << path;
    for (const char* path : {"设置/指标文书打印页面设置", "指标账/单位指标账"})
        EXPECT_TRUE(disabled.contains(QString::fromUtf8(path))) << path;
    EXPECT_EQ(module.ExecuteTreeCommand(10420, 0), 1);
    EXPECT_EQ(runs, QoModuleBudget);
    // Runner 21 would return 1, but it is registered for accounting, so the budget module still
    // gets 0.
    EXPECT_EQ(module.ExecuteTreeCommand(10421, 0), 0);
    // The clear function covers the budget module's runners, so the accounting one is taken out
    // here.
    SetAccountingCommandRunner(21, {}, QoModuleAccounting);
}

// The program's module answers the data-file work as the module of a program without windows.
TEST_P(BudgetModuleTest, TheDataFileWorkIsTheDataFileModules)
{
    PickingBudget module;
    CZbDataFileType dataFile;
    QStringList codes[2];
    QStringList names[2];
    module.GetRights(codes[0], names[0]);
    dataFile.GetRights(codes[1], names[1]);
    EXPECT_EQ(codes[0], codes[1]);
    EXPECT_EQ(names[0], names[1]);
    QList<int> tasks[2];
    // The lists still hold the names of the rights, so they are emptied before the task names are
    // compared.
    names[0].clear();
    names[1].clear();
    module.GetTaskNames(tasks[0], names[0]);
    dataFile.GetTaskNames(tasks[1], names[1]);
    EXPECT_EQ(tasks[0], tasks[1]);
    EXPECT_EQ(names[0], names[1]);
    QList<CQoTable> tables[2];
    module.GetTables(tables[0]);
    dataFile.GetTables(tables[1]);
    // Fatal on purpose: the loop indexes both lists by the size of the first.
    ASSERT_EQ(tables[0].size(), tables[1].size());
    for (int i = 0; i < tables[0].size(); ++i)
        EXPECT_EQ(tables[0].at(i).record.GetTableName(tables[0].at(i).nTab),
                  tables[1].at(i).record.GetTableName(tables[1].at(i).nTab));
    QString out[2];
    EXPECT_EQ(module.TableStep(12, QString(), QVariant(), QString(), out[0], {}), 1);
    EXPECT_EQ(dataFile.TableStep(12, QString(), QVariant(), QString(), out[1], {}), 1);
    EXPECT_EQ(out[0], out[1]);
    QString objection = QStringLiteral("旧的");
    EXPECT_EQ(module.CheckOperation(&db, 2023, 12, objection, nullptr), 1);
    EXPECT_TRUE(objection.isEmpty());
    // Initialising comes before the count and the upgrade, which both look at the new file: it
    // holds six budget items, and upgrading it straight away succeeds.
    ASSERT_EQ(module.InitNewDataFile(&db, 0), 1) << error().toStdString();
    EXPECT_EQ(count(QStringLiteral("CWPRG40")), 6);
    EXPECT_EQ(module.UpgradeDataFile(&db, 0, 0), 1) << error().toStdString();
}

TEST_P(BudgetModuleTest, CodePickerOpensBudgetItemsOrAuxiliaryGroups)
{
    item(QStringLiteral("22"), QString());
    item(QStringLiteral("33"), QString());
    // Group A holds both a code that begins with a letter and a plain one, so a leading letter in
    // the text can be either a group or part of a code.
    groupSubject(0, QStringLiteral("P01"), QString(), QStringLiteral("P开头"));
    groupSubject(0, QStringLiteral("01"), QString(), QStringLiteral("甲"));
    groupSubject(2, QStringLiteral("07"), QString(), QStringLiteral("单位"));
    group(0, QStringLiteral("部门"), 0);
    group(2, QStringLiteral("预算单位"), 2);
    group(14, QStringLiteral("其他"), 9);
    PickingBudget module;

    module.choice = QStringLiteral("33");
    // Kind 0 opens the budget items at the code passed in and returns the chosen code without a
    // prefix.
    EXPECT_EQ(module.FormatCode(QStringLiteral("22"), 0), QStringLiteral("33"));
    // P is past the last group letter: the whole text is a code of group A.
    module.choice = QStringLiteral("P01");
    EXPECT_EQ(module.FormatCode(QStringLiteral("P01"), 2), QStringLiteral("AP01"));
    module.choice = QStringLiteral("07");
    // The letter picks the group counting from A as 0: C is group 2, so the dialog has table type
    // 1002 and starts at 07. The letter is put back before the chosen code.
    EXPECT_EQ(module.FormatCode(QStringLiteral("C07"), 2), QStringLiteral("C07"));
    // Cancelling gives the text back; other kinds open nothing.
    module.choice.clear();
    EXPECT_EQ(module.FormatCode(QStringLiteral("O9"), 2), QStringLiteral("O9"));
    EXPECT_EQ(module.FormatCode(QStringLiteral("22"), 1), QStringLiteral("22"));
    // Five calls leave four entries, since kind 1 showed no dialog. The cancelled O9 is among
    // them: O is group 14, the last letter taken as a group, giving 1014 and start code 9.
    EXPECT_EQ(module.shown, (QStringList{"4:22", "1000:P01", "1002:07", "1014:9"}));
}

QOLT_ENGINE_SUITE(BudgetModuleTest);
