#include "CashFlowBookSupport.h"
#include "CashFlowFixture.h"

#include "cashflow/CshfDlg.h"
#include "cashflow/CshfModifyDlg.h"
#include "cashflow/VoucherDifferences.h"
#include "accounts/CQoPrj.h"
#include "accounts/CwDataType.h"
#include "codetables/CQosetList.h"
#include "codetables/CQosetTree.h"
#include "controls/dialogs/CQoEdit.h"
#include "shell/AdminUnitBooks.h"
#include "tests/support/ScriptedDialog.h"
#include "views/ViewDialogs.h"
#include "vouchers/CwPzDlg.h"
#include "vouchers/tests/VoucherDocFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTreeWidgetItemIterator>

namespace {

// The item dialog with a scripted operator.
class ScriptedCshfDlg : public ScriptedDialog<ScriptedCshfDlg, CCshfModifyDlg> {
public:
    using ScriptedDialog::ScriptedDialog;
    // Whether the entry grid was shown, and its rows' texts as "debit|credit".
    bool gridShown = false;
    QStringList gridRows;

protected:
    int RunModal() override
    {
        return Play([this] {
            gridShown = EntryGrid()->isVisible();
            for (int r = EntryGrid()->FixedRows(); r < EntryGrid()->Rows(); ++r)
                if (!EntryGrid()->IsRowEmpty(r))
                    gridRows << EntryGrid()->TextMatrix(r, 1) + u'|' + EntryGrid()->TextMatrix(r, 2);
        });
    }
};

// The entry rows replaced by the given pairs (debit, credit), after one blank row to skip.
void enterPairs(CDifferPrgGrid& grid, const QList<QStringList>& pairs)
{
    while (grid.Rows() > 1)
        grid.RemoveItem(grid.Rows() - 1);
    grid.InsertRow(1);
    for (const QStringList& pair : pairs) {
        const int r = grid.Rows();
        grid.InsertRow(r);
        grid.SetTextMatrix(r, 1, pair.value(0));
        grid.SetTextMatrix(r, 2, pair.value(1));
    }
}

} // namespace

// The item dialogs over a data file of an administrative unit (budget accounts in its chart)
// with the default difference items.
class CashFlowItemDialogsTest : public VoucherDocTest {
protected:
    void SetUp() override
    {
        InstallCashFlowTables();
        VoucherDocTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        account(QStringLiteral("2302"), QString(), -1, 1);
        previousDetector = SetChartKindsDetector(DetectChartAccountKinds);
    }
    void TearDown() override
    {
        SetChartKindsDetector(previousDetector);
        VoucherDocTest::TearDown();
    }
    QString serverDatabase() override
    {
        return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_cashflow"));
    }
    // The dialog of the table type on the item (modify) or under the parent (add).
    void prepare(ScriptedCshfDlg& dlg, int tableType, int mode, const QString& code, const QString& parent)
    {
        dlg.SetTable(CCashFlow(), tableType);
        CQoset position(CCashFlow{});
        position.InitSchema();
        if (mode == CQosetModifyDlg::ModeModify) {
            ASSERT_GT(position.FindByTypeCode(&db, tableType, code, 0), 0) << error().toStdString();
        } else {
            position.SetParent(parent);
        }
        dlg.SetRecord(mode, position);
    }
    QStringList entries(const QString& prefix)
    {
        return rows(QStringLiteral("Select KNO,PNO,QNO From GovDifferPrg Where KNO Like '%1%' Order By KNO,PNO,QNO")
                        .arg(prefix),
                    3);
    }
    QStringList rows(const QString& sql, int columns)
    {
        QList<QStringList> cols(columns);
        if (db.QueryColumns(sql, cols.data(), columns) < 0)
            return {QStringLiteral("<error>")};
        QStringList out;
        for (qsizetype r = 0; r < cols.first().size(); ++r) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << cols[c].at(r);
            out << row.join(u'/');
        }
        return out;
    }
    QoChartKindsDetector previousDetector;
};

// Opening the difference items installs the twenty default items with their entry accounts
// when the table is empty, and refuses a data file without budget accounts.
TEST_P(CashFlowItemDialogsTest, DifferenceItemsOpenWithTheirDefaults)
{
    EXPECT_TRUE(PrepareCashFlowItems(&db, QoDifferenceItems)) << told.join(u'|').toStdString();
    EXPECT_EQ(count("GovDiffer"), 20);
    EXPECT_GT(count("GovDifferPrg"), 0);
    // Open again: the items as the operator left them.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From GovDiffer Where KNO='1112'")));
    EXPECT_TRUE(PrepareCashFlowItems(&db, QoDifferenceItems));
    EXPECT_EQ(count("GovDiffer"), 19);

    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWPRG10 Where KNO Like '8%'")));
    told.clear();
    EXPECT_FALSE(PrepareCashFlowItems(&db, QoDifferenceItems));
    EXPECT_EQ(told, QStringList{QStringLiteral("当前账套不是行政事业账账套，不能使用此功能")});
}

// A failure while the defaults go in keeps the table as it was and says why: no half list.
TEST_P(CashFlowItemDialogsTest, FailedDefaultInstallationKeepsTheOldTable)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Drop Table GovDifferPrg"))) << error().toStdString();
    told.clear();
    EXPECT_FALSE(PrepareCashFlowItems(&db, QoDifferenceItems));
    EXPECT_EQ(count("GovDiffer"), 0);
    EXPECT_EQ(told.size(), 1);
}

// Adding a cash-flow item: no entry grid, the radios read 流入/流出 and 流出 stores -1.
TEST_P(CashFlowItemDialogsTest, OutflowStoresMinusOne)
{
    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db)) << error().toStdString();
    ScriptedCshfDlg dlg(nullptr, &db);
    prepare(dlg, QoCashFlowItems, CQosetModifyDlg::ModeAdd, QString(), QStringLiteral("12"));
    dlg.steps.push_back([](ScriptedCshfDlg& d) {
        EXPECT_EQ(d.InflowRadio()->text(), QStringLiteral("流入"));
        EXPECT_EQ(d.OutflowRadio()->text(), QStringLiteral("流出"));
        d.NameEdit()->setText(QStringLiteral("支付的罚款"));
        d.OutflowRadio()->setChecked(true);
        d.OnOK();
    });
    ASSERT_EQ(dlg.DoModal(), QDialog::Accepted) << told.join(u'|').toStdString();
    EXPECT_FALSE(dlg.gridShown);
    EXPECT_EQ(rows(QStringLiteral("Select KNO,F From CashFlow Where NA='支付的罚款'"), 2), QStringList{"125/-1"});
}

// A leaf difference item shows its entry accounts and saving replaces every row under its
// code by the grid's; an empty grid leaves it without entries (the other-differences
// candidate); an item with sub-items has no grid and keeps its rows; an account text longer
// than the column undoes the whole save, item included; a new item takes its rows.
TEST_P(CashFlowItemDialogsTest, EntryAccountsAreSavedWithTheItem)
{
    ASSERT_TRUE(PrepareCashFlowItems(&db, QoDifferenceItems));
    const QStringList before1111 = entries("1111");
    ASSERT_EQ(before1111.size(), 3) << before1111.join(u' ').toStdString();

    ScriptedCshfDlg leaf(nullptr, &db);
    prepare(leaf, QoDifferenceItems, CQosetModifyDlg::ModeModify, QStringLiteral("1111"), QString());
    leaf.steps.push_back([](ScriptedCshfDlg& d) {
        EXPECT_EQ(d.InflowRadio()->text(), QStringLiteral("调增"));
        EXPECT_TRUE(d.InflowRadio()->isChecked());
        enterPairs(*d.EntryGrid(), {{"2302 科目2302", ""}, {"", ""}, {"1212", "4001"}});
        d.OnOK();
    });
    ASSERT_EQ(leaf.DoModal(), QDialog::Accepted) << told.join(u'|').toStdString();
    EXPECT_TRUE(leaf.gridShown);
    EXPECT_EQ(leaf.gridRows.size(), 3);
    EXPECT_EQ(entries("1111"), (QStringList{"1111/1212/4001", "1111/2302/"}));

    ScriptedCshfDlg emptied(nullptr, &db);
    prepare(emptied, QoDifferenceItems, CQosetModifyDlg::ModeModify, QStringLiteral("1111"), QString());
    emptied.steps.push_back([](ScriptedCshfDlg& d) {
        EXPECT_TRUE(d.gridRows.contains(QStringLiteral("2302 科目2302|"))) << d.gridRows.join(u' ').toStdString();
        enterPairs(*d.EntryGrid(), {});
        d.OnOK();
    });
    ASSERT_EQ(emptied.DoModal(), QDialog::Accepted) << told.join(u'|').toStdString();
    EXPECT_TRUE(entries("1111").isEmpty());
    QString cashList, otherItem;
    QList<CQords> setup;
    LoadDifferenceSetup(&db, cashList, otherItem, setup);
    EXPECT_EQ(otherItem, QStringLiteral("1111"));

    const QStringList before112 = entries("112");
    ScriptedCshfDlg parent(nullptr, &db);
    prepare(parent, QoDifferenceItems, CQosetModifyDlg::ModeModify, QStringLiteral("112"), QString());
    parent.steps.push_back([](ScriptedCshfDlg& d) {
        d.NameEdit()->setText(QStringLiteral("预算支出未确认为费用"));
        d.OnOK();
    });
    ASSERT_EQ(parent.DoModal(), QDialog::Accepted) << told.join(u'|').toStdString();
    EXPECT_FALSE(parent.gridShown);
    EXPECT_EQ(entries("112"), before112);

    ScriptedCshfDlg tooLong(nullptr, &db);
    prepare(tooLong, QoDifferenceItems, CQosetModifyDlg::ModeModify, QStringLiteral("1112"), QString());
    const QStringList before1112 = entries("1112");
    tooLong.steps.push_back([](ScriptedCshfDlg& d) {
        d.NameEdit()->setText(QStringLiteral("改过的名称"));
        enterPairs(*d.EntryGrid(), {{QString(31, u'1'), ""}});
        d.OnOK();
    });
    told.clear();
    EXPECT_NE(tooLong.DoModal(), QDialog::Accepted);
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(entries("1112"), before1112);
    EXPECT_EQ(scalar("Select NA From GovDiffer Where KNO='1112'"), QStringLiteral("接受非货币性资产捐赠确认的收入"));

    // A new item takes its entry accounts under the code it was saved with.
    ScriptedCshfDlg added(nullptr, &db);
    prepare(added, QoDifferenceItems, CQosetModifyDlg::ModeAdd, QString(), QStringLiteral("111"));
    added.steps.push_back([](ScriptedCshfDlg& d) {
        d.NameEdit()->setText(QStringLiteral("新的调增项目"));
        enterPairs(*d.EntryGrid(), {{"1212", "4001"}, {"2302", ""}});
        d.OnOK();
    });
    told.clear();
    ASSERT_EQ(added.DoModal(), QDialog::Accepted) << told.join(u'|').toStdString();
    EXPECT_TRUE(added.gridShown);
    const QString code = scalar("Select KNO From GovDiffer Where NA='新的调增项目'");
    EXPECT_EQ(code.left(3), QStringLiteral("111"));
    EXPECT_EQ(entries(code), (QStringList{code + "/1212/4001", code + "/2302/"}));
}

namespace {

// The accounting module as the function tree and the formula wizard use it.
class Books : public CZwDataType {
public:
    Books() { SetModuleIdentity(); }
};

// Picks the item of the code in the items dialog's active view (the list, or the tree).
void pickInList(QDialog& d, const QString& code)
{
    auto* dlg = qobject_cast<CCshfDlg*>(&d);
    ASSERT_NE(dlg, nullptr);
    const bool tree = dlg->Panel().mode == 2 && dlg->Tree();
    QTreeWidget* view = tree ? static_cast<QTreeWidget*>(dlg->Tree()) : static_cast<QTreeWidget*>(dlg->List());
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        if ((tree ? CQosetTree::NodeCode(*it) : (*it)->text(0).trimmed()) == code) {
            view->clearSelection();
            view->setCurrentItem(*it);
            (*it)->setSelected(true);
        }
    }
    if (tree)
        dlg->Tree()->OpenItem();
    else
        dlg->List()->OpenItem();
}

} // namespace

// The formula wizard picks cash-flow items (kind 1) and difference items (kind 3) in the items
// dialog; the function tree's 差异项目 opens the difference items.
TEST_P(CashFlowItemDialogsTest, PickerAndTreeCommandOpenTheItemsDialog)
{
    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db)) << error().toStdString();
    SignInToApplication();
    InstallCashFlowItemDialogs();
    Books books;
    {
        ScriptedModals modals;
        modals.steps.push_back([](QDialog& d) { pickInList(d, QStringLiteral("121")); });
        modals.steps.push_back([](QDialog& d) { pickInList(d, QStringLiteral("1123")); });
        EXPECT_EQ(books.ChooseCode(1, QStringLiteral("12")), QStringLiteral("121"));
        EXPECT_EQ(books.ChooseCode(3, QStringLiteral("11")), QStringLiteral("1123"));
        // Cancelled: the text stays.
        EXPECT_EQ(books.ChooseCode(1, QStringLiteral("12")), QStringLiteral("12"));
        EXPECT_EQ(modals.shown.size(), 3) << modals.shown.join(u'|').toStdString();
    }
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From GovDiffer")));
    {
        ScriptedModals modals;
        EXPECT_EQ(books.ExecuteTreeCommand(books.Base() + 36, 0), 1);
        ASSERT_EQ(modals.shown.size(), 1);
        EXPECT_TRUE(modals.shown.first().endsWith(QStringLiteral("|CCshfDlg")));
        EXPECT_EQ(count("GovDiffer"), 20);
    }
    // The cashier module numbers its tree commands apart: its 36 (并账) is no 差异项目.
    EXPECT_TRUE(HasAccountingCommandRunner(36, QoModuleAccounting));
    EXPECT_FALSE(HasAccountingCommandRunner(36, QoModuleCashier));
    SetAccountingCommandRunner(36, {}, QoModuleAccounting);
    SetCashFlowItemPicker({});
    SetCashFlowBookDialog({});
    SetCashFlowItemNamer({});
    SetVoucherCashFlowViewer({});
}

// The items dialog of mode 2 shows each item's amount of the records given: a parent item the
// net of its sub-items, an outflow item a positive amount for net payments; the names carry
// their outline labels.
TEST_P(CashFlowItemDialogsTest, ListShowsTheAmountsOfTheRecords)
{
    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db)) << error().toStdString();
    CCshfDlg dlg(&db, QoCashFlowItems, 0, 2);
    dlg.SetRecords({entry("111", 1, 100), entry("121", -1, 30), entry("122", -1, 20)});
    dlg.Panel().mode = 1;
    dlg.show();
    CQosetList& list = *dlg.List();
    WaitForItemList(list);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("现金流量表"));
    QMap<QString, QString> amounts;
    QMap<QString, QString> names;
    const int last = list.columnCount() - 1;
    for (QTreeWidgetItemIterator it(&list); *it; ++it) {
        amounts[(*it)->text(0).trimmed()] = (*it)->text(last);
        names[(*it)->text(0).trimmed()] = (*it)->text(1);
    }
    // The list of all levels shows the outline of the items.
    EXPECT_EQ(names.value("1"), QStringLiteral("一、日常活动产生的现金流量"));
    EXPECT_EQ(names.value("121"), QStringLiteral("    (1)购买商品、接受劳务支付的现金"));
    EXPECT_EQ(list.headerItem()->text(last), QStringLiteral("金额"));
    EXPECT_EQ(amounts.value("1"), QStringLiteral("50.00"));
    EXPECT_EQ(amounts.value("11"), QStringLiteral("100.00"));
    EXPECT_EQ(amounts.value("12"), QStringLiteral("50.00"));
    EXPECT_EQ(amounts.value("121"), QStringLiteral("30.00"));
    EXPECT_EQ(amounts.value("2"), QString());
    dlg.reject();
}

// "现金流量表 ..." of the voucher list shows the items with the amounts of the cash-flow records
// of the selected vouchers only.
TEST_P(CashFlowItemDialogsTest, TheVoucherListShowsTheItemsOfTheSelectedVouchers)
{
    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db)) << error().toStdString();
    SignInToApplication();
    InstallCashFlowItemDialogs();
    const struct {
        const char* number;
        const char* item;
        int f;
        double amount;
    } records[] = {{"J0001", "111", 1, 100}, {"J0002", "121", -1, 30}, {"J0003", "111", 1, 999}};
    for (const auto& r : records) {
        ASSERT_EQ(save(header("20230410", QString::fromLatin1(r.number)), balancedLines()), 2) << error().toStdString();
        insert(line(QString(), QStringLiteral("202304"), QString::fromLatin1(r.number), QString::fromLatin1(r.item),
                    r.f, r.amount),
               QoLedgerCashFlow);
    }
    CCwPzList list(&db, QoLedgerBook1);
    list.month = QStringLiteral("202304");
    list.SetupColumns();
    list.FillItems();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_FALSE(list.IsCmdAllowed(CCwPzList::CmdCashFlow)) << "nothing selected";
    list.topLevelItem(0)->setSelected(true);
    list.topLevelItem(1)->setSelected(true);
    ASSERT_TRUE(list.IsCmdAllowed(CCwPzList::CmdCashFlow));
    QMap<QString, QString> amounts;
    QString title;
    const QoDialogRunner previous = SetQoDialogRunner([&](QDialog* d) {
        auto* dlg = qobject_cast<CCshfDlg*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->Panel().mode = 1;
        dlg->show();
        CQosetList& items = *dlg->List();
        WaitForItemList(items);
        title = dlg->windowTitle();
        amounts = ItemListColumn(items, items.columnCount() - 1);
        dlg->reject();
        return int(QDialog::Rejected);
    });
    list.RunCommand(CCwPzList::CmdCashFlow);
    SetQoDialogRunner(previous);
    EXPECT_EQ(title, QStringLiteral("现金流量表"));
    EXPECT_EQ(amounts.value("11"), QStringLiteral("100.00"));
    EXPECT_EQ(amounts.value("12"), QStringLiteral("30.00"));
    EXPECT_EQ(amounts.value("1"), QStringLiteral("70.00"));
    SetAccountingCommandRunner(36, {}, QoModuleAccounting);
    SetCashFlowItemPicker({});
    SetCashFlowBookDialog({});
    SetCashFlowItemNamer({});
    SetVoucherCashFlowViewer({});
}

QOLT_ENGINE_SUITE(CashFlowItemDialogsTest);
