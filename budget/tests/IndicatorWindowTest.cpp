#include "IndicatorFixture.h"

#include "budget/YzYeDlg.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/ListControlHelpers.h"
#include "views/ViewDialogs.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

QStringList headings(const QTreeWidget* list)
{
    QStringList out;
    for (int c = 0; c < list->columnCount(); ++c)
        out << list->headerItem()->text(c);
    return out;
}

QStringList rowTexts(const QTreeWidget* list, int row)
{
    QStringList out;
    const QTreeWidgetItem* item = list->topLevelItem(row);
    for (int c = 0; item && c < list->columnCount(); ++c)
        out << item->text(c);
    return out;
}

} // namespace

class IndicatorWindowTest : public IndicatorTest {
protected:
    void TearDown() override
    {
        SetQoDialogRunner(previousRunner);
        IndicatorTest::TearDown();
    }
    // A line of April 2023 on the account, as the views hand it to the dialog.
    CCwBill lineOn(const QString& account, const QString& unit = QString())
    {
        CCwBill l = header(QStringLiteral("20230415"), QStringLiteral("J0001"), unit);
        l.SetAccountCodes(account);
        return l;
    }
    QoDialogRunner previousRunner = SetQoDialogRunner(nullptr);
};

class IndicatorWindowWithoutModuleTest : public IndicatorWindowTest {
protected:
    bool withModule() const override { return false; }
};

// An overrun the control only warns of is put to the operator before the save's transaction:
// No saves nothing, Yes saves. A refused overrun is told and nothing is saved.
TEST_P(IndicatorWindowTest, SaveAsksOrRefusesBeforeItsTransaction)
{
    indicator(QStringLiteral("9901"), 100);
    bool askedInTransaction = false;
    SetQoQuestionHandler([&](const QString& text, int) {
        askedInTransaction = askedInTransaction || db.IsInTransaction();
        asked << text;
        return answer;
    });
    parameter(QoParamExpenseControl, 2);
    auto doc = newVoucher();
    doc->LoadRows({entry("500101", 1, 150), entry("1001", -1, 150), entry("8001", 1, 150), entry("8101", -1, 150)});
    answer = QoAnswerNo;
    EXPECT_EQ(doc->OnFileSave(), 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("以下指标来源相同的记录行的指标余额数不足："))) << asked.first().toStdString();
    EXPECT_FALSE(askedInTransaction);
    EXPECT_EQ(count("CWDIR1"), 0);
    EXPECT_EQ(count("CWBOOK1"), 0);

    answer = QoAnswerYes;
    EXPECT_EQ(doc->OnFileSave(), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(count("CWBOOK1"), 4);

    parameter(QoParamExpenseControl, 1);
    asked.clear();
    auto refused = newVoucher();
    refused->LoadRows({entry("500101", 1, 10), entry("1001", -1, 10), entry("8001", 1, 10), entry("8101", -1, 10)});
    EXPECT_EQ(refused->OnFileSave(), 0);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().contains(QStringLiteral("9901(支出指标)-->5001(科目5001)"))) << told.last().toStdString();
    EXPECT_EQ(count("CWDIR1"), 1);
}

// Command 43034 of the voucher view opens the balance dialog of the current line once the
// module is there.
TEST_P(IndicatorWindowTest, ViewCommandOpensTheBalanceOfTheLine)
{
    indicator(QStringLiteral("9901"), 100);
    used(QStringLiteral("500101"), 1, 30);
    auto doc = newVoucher();
    doc->LoadRows({entry("500102", 1, 10), entry("1001", -1, 10)});
    auto view = viewOn(doc.get(), QStringLiteral("凭证号"));
    view->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    ASSERT_TRUE(view->IsCmdAvailable(CCwView::CmdBudgetIndicator));
    QStringList seen;
    SetQoDialogRunner([&](QDialog* dialog) {
        auto* dlg = qobject_cast<CYzYeDlg*>(dialog);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->show();
        seen << dlg->windowTitle() << headings(dlg->List()) << rowTexts(dlg->List(), 0);
        dlg->reject();
        return int(QDialog::Rejected);
    });
    view->RunCommand(CCwView::CmdBudgetIndicator);
    EXPECT_EQ(seen, (QStringList{"预算指标余额表", "指标数", "已使用数", "余额", "100.00", "30.00", "70.00"}));
}

TEST_P(IndicatorWindowWithoutModuleTest, ViewCommandStaysDisabled)
{
    auto doc = newVoucher();
    doc->LoadRows({entry("5001", 1, 10), entry("1001", -1, 10)});
    auto view = viewOn(doc.get(), QStringLiteral("凭证号"));
    view->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    EXPECT_FALSE(view->IsCmdAvailable(CCwView::CmdBudgetIndicator));
}

// The columns follow the link: the unit only where the line's unit is not a leaf, the groups
// both accounts share, the used amount named by the controlled account's side; zeros are
// blank.
TEST_P(IndicatorWindowTest, DialogColumnsAndRows)
{
    indicator(QStringLiteral("9902"), 500);
    {
        CYzYeDlg dlg(nullptr, &db, QoLedgerBook1, false, lineOn(QStringLiteral("4001")), true, nullptr);
        ASSERT_TRUE(dlg.LoadLink()) << told.join(u'|').toStdString();
        dlg.show();
        EXPECT_EQ(headings(dlg.List()), (QStringList{"指标数", "已完成数", "余额"}));
        EXPECT_EQ(rowTexts(dlg.List(), 0), (QStringList{"500.00", "", "500.00"}));
        EXPECT_EQ(dlg.List()->topLevelItemCount(), 1);
    }

    ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << error().toStdString();
    unit(QStringLiteral("01"), QStringLiteral("一"));
    account(QStringLiteral("5002"), QString(), 1, 6, QStringLiteral("A"));
    budgetAccount(QStringLiteral("9904"), QStringLiteral("分部门"), 1, QStringLiteral("5002"), QStringLiteral("A"));
    indicator(QStringLiteral("9904"), 100, QStringLiteral("01"), QStringLiteral("0101"));
    indicator(QStringLiteral("9904"), 40, QStringLiteral("01"), QStringLiteral("0102"));
    // The empty unit is no leaf once units exist: the rows go by unit.
    CYzYeDlg dlg(nullptr, &db, QoLedgerBook1, false, lineOn(QStringLiteral("5002")), true, nullptr);
    ASSERT_TRUE(dlg.LoadLink()) << told.join(u'|').toStdString();
    dlg.show();
    EXPECT_EQ(headings(dlg.List()), (QStringList{"单位", "A.部门", "指标数", "已使用数", "余额"}));
    ASSERT_EQ(dlg.List()->topLevelItemCount(), 2);
    EXPECT_EQ(rowTexts(dlg.List(), 1).mid(1), (QStringList{"0102", "40.00", "", "40.00"}));
    EXPECT_TRUE(rowTexts(dlg.List(), 0).first().startsWith(QStringLiteral("01 一"))) << rowTexts(dlg.List(), 0).first().toStdString();
}

// OK closes only in choose mode with exactly one row selected; a line without a controlling
// account shows why and opens no dialog.
TEST_P(IndicatorWindowTest, DialogChoosesOneRowOnly)
{
    account(QStringLiteral("5002"), QString(), 1, 6, QStringLiteral("A"));
    budgetAccount(QStringLiteral("9904"), QStringLiteral("分部门"), 1, QStringLiteral("5002"), QStringLiteral("A"));
    indicator(QStringLiteral("9904"), 100, QString(), QStringLiteral("0101"));
    indicator(QStringLiteral("9904"), 40, QString(), QStringLiteral("0102"));
    struct Case {
        const char* name;
        bool choose;
        QList<int> selected;
        bool closes;
    };
    const Case cases[] = {
        {"only looking", false, {0}, false},
        {"nothing selected", true, {}, false},
        {"two rows selected", true, {0, 1}, false},
        {"one row chosen", true, {1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CYzYeDlg dlg(nullptr, &db, QoLedgerBook1, c.choose, lineOn(QStringLiteral("5002")), true, nullptr);
        ASSERT_TRUE(dlg.LoadLink());
        dlg.show();
        ASSERT_EQ(dlg.List()->topLevelItemCount(), 2);
        // The rows are only read: open (choosing) is offered in choose mode alone.
        const auto menu = dlg.List()->PrepareContextMenu();
        EXPECT_EQ(FindMenuCommand(menu.get(), 43005) != nullptr, c.choose);
        for (const int id : {QoCmd::Cut, QoCmd::Copy, QoCmd::Paste, 43004, 43006, 43007})
            EXPECT_EQ(FindMenuCommand(menu.get(), id), nullptr) << id;
        dlg.List()->setSelectionMode(QAbstractItemView::MultiSelection);
        SelectListItemsByIndexes(dlg.List(), c.selected);
        dlg.List()->OpenItem();
        EXPECT_EQ(dlg.isVisible(), !c.closes);
        dlg.OnOK();
        EXPECT_EQ(dlg.isVisible(), !c.closes);
        EXPECT_EQ(dlg.ChosenRow(), c.closes ? 1 : -1);
    }

    int runs = 0;
    SetQoDialogRunner([&](QDialog*) {
        ++runs;
        return int(QDialog::Accepted);
    });
    CYzYeDlg none(nullptr, &db, QoLedgerBook1, true, lineOn(QStringLiteral("1001")), true, nullptr);
    EXPECT_EQ(none.DoModal(), QDialog::Rejected);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(told.value(told.size() - 1), QStringLiteral("1001(科目1001)没有指标来源科目"));
}

// A balance that cannot be read is shown as an error, never as an empty table of figures.
TEST_P(IndicatorWindowTest, FailedBalanceQueryIsShown)
{
    indicator(QStringLiteral("9901"), 100);
    CYzYeDlg dlg(nullptr, &db, QoLedgerBook1, false, lineOn(QStringLiteral("5001")), true, nullptr);
    ASSERT_TRUE(dlg.LoadLink());
    told.clear();
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("Union All"), Qt::CaseInsensitive); });
    dlg.show();
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 0);
    EXPECT_EQ(told.size(), 1);
}

QOLT_ENGINE_SUITE(IndicatorWindowTest);
QOLT_ENGINE_SUITE(IndicatorWindowWithoutModuleTest);
