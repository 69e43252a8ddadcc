/*
 * Saves a few small vouchers per test and checks the account summary built from them, from the
 * bare document up to the main window. SetUp installs the services and a message recorder and
 * saves the vouchers. summary() then loads a document for a list of voucher keys, viewOf() puts a
 * view on it, and rows() turns the result into text to compare. The level commands run through the
 * view but change the document under it, so tests check both after each step. The last two tests
 * get their keys from the directory dialog, driven by a scripted step or a replaced dialog runner.
 */
#include "ledger/tests/VoucherFixture.h"

#include "controls/app/CQoChildFrm.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "documents/FormDataType.h"
#include "shell/QoDTTree.h"
#include "shell/QoMainFrm.h"
#include "views/ViewDialogs.h"
#include "foundation/util/MessageSink.h"
#include "tests/support/ScriptedDialog.h"
#include "views/FormAreas.h"
#include "vouchers/CwPzDlg.h"
#include "vouchers/CwpzSumDoc.h"
#include "vouchers/CwpzSumView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <memory>

namespace {

// Answers 1 to a right check whatever the arguments, so no test depends on stored rights.
class SummaryRights : public CVoucherTestServices {
public:
    using CVoucherTestServices::CVoucherTestServices;
    int CheckModuleRight(int, int, bool) override { return 1; }
};

} // namespace

// Three April vouchers: two on the sub-accounts 10010201/10010202 of 100102 (under 1001) and
// 100101, one on 100201 (the only sub-account of 1002) and 1000; every credit on 2001. The
// accounts gone into stand second in their lists, so that the cursor's return shows.
class VoucherSummaryTableTest : public VoucherTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the accounts and vouchers below need its database.
        // A fatal failure or skip in there returns only from the base method, hence the check
        // before going on.
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        rights = std::make_unique<SummaryRights>(app.get());
        rights->opr.SetCode(QStringLiteral("001"));
        // Both registrations receive a bare pointer while the fixture keeps ownership, so the
        // object has to outlive whatever may still call it. TearDown therefore resets it last.
        SetQoListServices(rights.get());
        SetQosetServices(rights.get());
        // Messages are collected instead of shown, and a test can assert that none came. The
        // lambda captures this, so TearDown has to put the previous handler back before the
        // fixture goes.
        previousMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
        // 1001 takes sub-accounts here; the fixture's 1001 is a leaf without lines.
        account(QStringLiteral("1000"), QString(), 1, 0);
        // Each account names its parent as the second argument. 1001 gets two sub-accounts and so
        // does 100102, which gives two levels to go down.
        account(QStringLiteral("100101"), QStringLiteral("1001"), 1, 0);
        account(QStringLiteral("100102"), QStringLiteral("1001"), 1, 0);
        account(QStringLiteral("10010201"), QStringLiteral("100102"), 1, 0);
        account(QStringLiteral("10010202"), QStringLiteral("100102"), 1, 0);
        // A line is account, side and amount, with 1 for debit and -1 for credit. The number
        // before the lines is the count of attachments: 2, 1 and 0 for the three vouchers.
        voucher(QStringLiteral("J0001"), 2, {{"10010201", 1, 100}, {"2001", -1, 100}});
        // A negative debit lowers the debit total: it is no credit.
        voucher(QStringLiteral("J0002"), 1, {{"10010202", 1, 80}, {"100101", 1, -50}, {"2001", -1, 30}});
        voucher(QStringLiteral("J0003"), 0, {{"100201", 1, 7}, {"1000", 1, 5}, {"2001", -1, 12}});
    }
    void TearDown() override
    {
        SetQoMessageHandler(previousMessage);
        VoucherTest::TearDown();
        rights.reset();
    }
    // Saves one voucher dated 10 April 2023, so its key starts with 202304. The assertion inside
    // ends only this helper; SetUp goes on to the next voucher, though the test is already marked
    // failed.
    void voucher(const QString& number, int attachments, const QList<std::tuple<const char*, int, double>>& lines)
    {
        CCwBill h = header(QStringLiteral("20230410"), number);
        h.GetLong(CCwBill::ColAttachments) = attachments;
        QList<CQords> entries;
        for (const auto& [account, f, amount] : lines)
            entries << entry(QString::fromLatin1(account), f, amount);
        // save() is expected to return the number of lines written; on a mismatch the fixture's
        // error text is added to the failure.
        ASSERT_EQ(save(h, entries), int(entries.size())) << error().toStdString();
    }
    // The summary of the keys as the window shows it after the directory closed.
    std::unique_ptr<CCwpzSumDoc> summary(const QString& keys)
    {
        auto doc = std::make_unique<CCwpzSumDoc>();
        doc->SetDb(&db);
        doc->SetModuleNumber(1);
        doc->SetDocKey(102);
        doc->InitDefaults();
        // Takes the place of the directory dialog. The month passed here is fixed, yet the keys
        // decide what is summed: a key of 202305 still yields the May lines.
        doc->SetChosenVouchers(keys, QStringLiteral("202304"));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(doc->LoadData());
        doc->FillBody(0);
        doc->AfterLoad();
        return doc;
    }
    // "code name debit/credit" of every row.
    static QStringList rows(CCwpzSumDoc& doc)
    {
        // A side without an amount shows as empty text, so a debit of 5 alone reads "1000 科目1000
        // 5/" and a credit of 142 alone "2001 科目2001 /142".
        QStringList out;
        const int name = doc.ColumnOf(CCwDoc::KindName, 0);
        for (int r = 0; r < doc.RowCount(); ++r)
            out << QStringLiteral("%1 %2 %3/%4")
                       .arg(doc.RowAccount(r), doc.Rows().at(r).value(name),
                            doc.Cell(r, CCwDoc::KindDebit, 0), doc.Cell(r, CCwDoc::KindCredit, 0));
        return out;
    }
    // The view works on the caller's document without owning it. Tests declare the document first
    // so that it is destroyed after the view.
    static std::unique_ptr<CCwpzSumView> viewOf(CCwpzSumDoc* doc)
    {
        auto view = std::make_unique<CCwpzSumView>(doc);
        view->resize(800, 500);
        view->OnInitialUpdate();
        return view;
    }
    // Gives -1 when the account has no row at the level now shown.
    static int rowOf(CCwpzSumDoc& doc, const QString& code)
    {
        for (int r = 0; r < doc.RowCount(); ++r)
            if (doc.RowAccount(r) == code)
                return r;
        return -1;
    }
    // Whether the command is enabled with the cursor on the row of the account.
    static bool enabledOn(CCwpzSumView& view, const QString& code, int command)
    {
        // A missing row also gives false, so an expected false says something only once rows() has
        // shown that the account is there.
        const int row = rowOf(*view.SumDoc(), code);
        if (row < 0)
            return false;
        // The cursor stays on this row afterwards; a RunCommand that follows a successful check
        // acts on that account.
        view.SetCurrentCell(row, 0, 0, kText);
        return view.IsCmdAvailable(command);
    }

    // A key is month, underscore and voucher number, and semicolons separate the keys.
    const QString all = QStringLiteral("202304_J0001;202304_J0002;202304_J0003");
    std::unique_ptr<SummaryRights> rights;
    QoMessageHandler previousMessage;
    QStringList told;
};

TEST_P(VoucherSummaryTableTest, GoesDownIntoSubAccountsAndBackUp)
{
    auto doc = summary(all);
    // Sub-accounts are added up into their first-level account: 1001 gets 100 + 80 - 50 = 130. The
    // credits on 2001 are 100 + 30 + 12 = 142, equal to the debits 5 + 130 + 7.
    EXPECT_EQ(rows(*doc), (QStringList{"1000 科目1000 5/", "1001 科目1001 130/", "1002 科目1002 7/", "2001 科目2001 /142"}));
    auto view = viewOf(doc.get());

    // One sub-account below 1002 is no list to go into; 2001 has none.
    EXPECT_FALSE(enabledOn(*view, QStringLiteral("1002"), CCwpzSumDoc::CmdIntoSubAccounts));
    EXPECT_FALSE(enabledOn(*view, QStringLiteral("2001"), CCwpzSumDoc::CmdIntoSubAccounts));
    // The first level has no parent to return to.
    EXPECT_FALSE(view->IsCmdAvailable(CCwpzSumDoc::CmdBackToParent));
    ASSERT_TRUE(enabledOn(*view, QStringLiteral("1001"), CCwpzSumDoc::CmdIntoSubAccounts));
    view->RunCommand(CCwpzSumDoc::CmdIntoSubAccounts);
    EXPECT_EQ(doc->ParentAccount(), "1001");
    // Only direct children are listed, and 100102 carries its own sub-accounts: 100 + 80 = 180.
    // With -50 on 100101 this gives the 130 of the parent row.
    EXPECT_EQ(rows(*doc), (QStringList{"100101 科目100101 -50/", "100102 科目100102 180/"}));

    ASSERT_TRUE(enabledOn(*view, QStringLiteral("100102"), CCwpzSumDoc::CmdIntoSubAccounts));
    view->RunCommand(CCwpzSumDoc::CmdIntoSubAccounts);
    EXPECT_EQ(rows(*doc), (QStringList{"10010201 科目10010201 100/", "10010202 科目10010202 80/"}));

    // Back up one level at a time, the cursor on the account it came from.
    ASSERT_TRUE(view->IsCmdAvailable(CCwpzSumDoc::CmdBackToParent));
    view->RunCommand(CCwpzSumDoc::CmdBackToParent);
    EXPECT_EQ(doc->ParentAccount(), "1001");
    // 100102 is the second row here. A cursor merely reset to the top would be on row 0 and fail.
    EXPECT_EQ(view->CursorRow(), 1);
    EXPECT_EQ(doc->RowAccount(view->CursorRow()), "100102");
    view->RunCommand(CCwpzSumDoc::CmdBackToParent);
    EXPECT_EQ(doc->ParentAccount(), "");
    EXPECT_EQ(rows(*doc).size(), 4);
    EXPECT_EQ(view->CursorRow(), 1);
    EXPECT_EQ(doc->RowAccount(view->CursorRow()), "1001");
    EXPECT_EQ(view->CursorArea(), kText);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    // The work rows of the queries went with their rollbacks.
    EXPECT_EQ(column("Select Count(*) From SysCsTab Where Cs=2000"), QStringList{"0"});
}

TEST_P(VoucherSummaryTableTest, HeaderCountsTheChosenVouchersAndAttachments)
{
    // The range runs from the first to the last key, and a single key stands at both ends.
    // Attachments are summed over the chosen vouchers: 2 + 1 + 0 = 3 for all of them, 1 for J0002
    // alone.
    const struct {
        const char* keys;
        const char* range;
        const char* counts;
    } cases[] = {
        {"202304_J0001;202304_J0002;202304_J0003", "202304_J0001～202304_J0003", "汇总凭证：3张、附件：3张"},
        {"202304_J0002", "202304_J0002～202304_J0002", "汇总凭证：1张、附件：1张"},
        // A key with its empty unit part shows without the trailing "_".
        {"202304_J0001_", "202304_J0001～202304_J0001", "汇总凭证：1张、附件：2张"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        auto doc = summary(QString::fromLatin1(c.keys));
        // Expected texts go through fromUtf8 because they hold Chinese characters; the keys are
        // plain ASCII.
        EXPECT_EQ(doc->ExpandVariables(QStringLiteral("#pzh0～#pzh1")), QString::fromUtf8(c.range));
        EXPECT_EQ(doc->ExpandVariables(QStringLiteral("汇总凭证：#pzsu张、附件：#fjsu张")), QString::fromUtf8(c.counts));
        EXPECT_EQ(doc->GetRowPeriodText(), "2023");
    }
}

// Two units' vouchers share month and number; where each voucher keeps one unit the unit part
// of the key tells them apart.
TEST_P(VoucherSummaryTableTest, TheUnitOfTheKeySeparatesVouchersOfOneNumber)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("02"), QStringLiteral("二处"));
    for (const auto& [u, amount] : {std::pair{"01", 10.0}, std::pair{"02", 20.0}}) {
        // Both units get one credit line on 2001 under the same month and number, so the expected
        // summary is a single row.
        insert(line(QString::fromLatin1(u), QStringLiteral("202305"), QStringLiteral("J0003"), QStringLiteral("2001"), -1,
                    amount));
    }
    // With the parameter at 0 the unit part of the key does not narrow the choice, and both lines
    // count: 10 + 20 = 30. At 1 only unit 01's 10 is left. A new document is loaded after each
    // change.
    parameter(QoParamOneUnitPerVoucher, 0);
    EXPECT_EQ(rows(*summary(QStringLiteral("202305_J0003_01"))), QStringList{"2001 科目2001 /30"});
    parameter(QoParamOneUnitPerVoucher, 1);
    EXPECT_EQ(rows(*summary(QStringLiteral("202305_J0003_01"))), QStringList{"2001 科目2001 /10"});
}

// The menu shows the level commands that can run, in front of the grid's own items.
TEST_P(VoucherSummaryTableTest, TheMenuOffersTheLevelCommandsThatCanRun)
{
    auto doc = summary(all);
    auto view = viewOf(doc.get());
    // Moves the cursor to the account, fills a fresh menu and keeps the texts of three commands in
    // menu order. Other grid items are ignored, so changes to them do not break the test.
    const auto menuOn = [&](const QString& code) {
        view->SetCurrentCell(rowOf(*doc, code), 0, 0, QStringLiteral("TEXT"));
        QMenu menu;
        view->FillContextMenu(&menu);
        QStringList texts;
        for (QAction* a : menu.actions()) {
            const int id = CommandIdOf(a);
            if (id == CCwpzSumDoc::CmdIntoSubAccounts || id == CCwpzSumDoc::CmdBackToParent || id == QoCmd::Refresh)
                texts << a->text();
        }
        return texts;
    };
    EXPECT_EQ(menuOn(QStringLiteral("1001")), (QStringList{"进子目", "刷新"}));
    EXPECT_EQ(menuOn(QStringLiteral("1002")), QStringList{"刷新"});
    // The last menu check left the cursor on 1002, which cannot be entered, so it goes back to
    // 1001 before the command runs.
    view->SetCurrentCell(rowOf(*doc, QStringLiteral("1001")), 0, 0, QStringLiteral("TEXT"));
    view->RunCommand(CCwpzSumDoc::CmdIntoSubAccounts);
    EXPECT_EQ(menuOn(QStringLiteral("100101")), (QStringList{"返回上级", "刷新"}));
    EXPECT_EQ(menuOn(QStringLiteral("100102")), (QStringList{"进子目", "返回上级", "刷新"}));
}

// The directory chooses the vouchers; a cancel opens nothing.
TEST_P(VoucherSummaryTableTest, OpensWithTheVouchersChosenInTheDirectory)
{
    auto doc = std::make_unique<CCwpzSumDoc>();
    doc->SetDb(&db);
    doc->SetModuleNumber(1);
    doc->SetDocKey(102);
    doc->InitDefaults();
    QoVoucherConditions c = QoVoucherConditions::FromList(doc->Conditions());
    c.period = QStringLiteral("202304");
    // The conditions were unpacked into a separate object, so the changed month reaches the
    // document only by being written back.
    doc->Conditions() = c.ToList();
    {
        ScriptedModals script;
        script.steps.push_back([](QDialog& d) { d.reject(); });
        EXPECT_EQ(doc->AskConditions(1), 0);
    }
    {
        ScriptedModals script;
        script.steps.push_back([](QDialog& d) {
            auto* dlg = qobject_cast<CCwPzDlg*>(&d);
            // The assertion returns from this step only, not from the test.
            ASSERT_NE(dlg, nullptr);
            // No new voucher from the summary.
            for (int i = 0; i < dlg->List()->topLevelItemCount(); ++i)
                if (i != 1)
                    dlg->List()->topLevelItem(i)->setSelected(true);
            d.accept();
        });
        ASSERT_EQ(doc->AskConditions(1), 1);
    }
    // The step left out the item at index 1, J0002, so the directory lists the vouchers in number
    // order and the keys keep it.
    EXPECT_EQ(doc->ChosenVouchers(), "202304_J0001;202304_J0003");
    EXPECT_EQ(doc->GetRowPeriodText(), "2023");
    ASSERT_TRUE(doc->LoadData());
    doc->FillBody(0);
    // Without J0002, 1001 keeps only the 100 of J0001, and 2001 gets 100 + 12 = 112.
    EXPECT_EQ(rows(*doc), (QStringList{"1000 科目1000 5/", "1001 科目1001 100/", "1002 科目1002 7/", "2001 科目2001 /112"}));
}

// 凭证 › 汇总 of the function tree: the directory chooses, the window shows the first level and
// goes into the sub-accounts.
TEST_P(VoucherSummaryTableTest, OpensFromTheFunctionTree)
{
    InstallVoucherSummary();
    SignInToApplication();
    auto* accounting = dynamic_cast<CCwDataType*>(FindDataType(1));
    ASSERT_NE(accounting, nullptr);
    accounting->RegisterTemplates();
    CQoMainFrm frame;
    app->SetMainWindow(&frame);
    CQoDTTree* tree = frame.FunctionTree();
    tree->Build();
    QTreeWidgetItem* item = nullptr;
    // The search covers the whole tree by text alone, so the parent's text picks the entry under
    // 凭证.
    for (QTreeWidgetItem* found : tree->findItems(QStringLiteral("汇总"), Qt::MatchExactly | Qt::MatchRecursive))
        if (found->parent() && found->parent()->text(0) == QStringLiteral("凭证"))
            item = found;
    auto* module = dynamic_cast<CFormDataType*>(FindDataType(1));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(module, nullptr);
    QString caption;
    // Stands in for running the dialog modally: it is filled in and accepted at once, and its
    // result returned. Any other kind of dialog is rejected.
    const QoDialogRunner previous = SetQoDialogRunner([&](QDialog* dialog) {
        auto* dlg = qobject_cast<CCwPzDlg*>(dialog);
        if (!dlg)
            return int(QDialog::Rejected);
        dialog->show();
        caption = dlg->windowTitle();
        // A summary asks for no new voucher; the conditions start in today's month.
        EXPECT_FALSE(dlg->List()->IsCmdAllowed(CCwPzList::CmdNew));
        // The month must be set before FillItems, which rebuilds the list; the selection comes
        // after, on the new items.
        dlg->List()->month = QStringLiteral("202304");
        dlg->List()->FillItems();
        for (int i = 0; i < dlg->List()->topLevelItemCount(); ++i)
            dlg->List()->topLevelItem(i)->setSelected(true);
        dialog->accept();
        return dialog->result();
    });
    const int opened = module->OnTreeOpen(item);
    // Restored before the assertions, since a failing one leaves the test at once and the runner
    // refers to locals of this test.
    SetQoDialogRunner(previous);
    ASSERT_EQ(opened, 1) << told.join(u'|').toStdString();
    EXPECT_EQ(caption, QStringLiteral(" 凭证目录"));
    ASSERT_EQ(frame.MdiArea()->subWindowList().size(), 1);
    auto* child = qobject_cast<CQoChildFrm*>(frame.MdiArea()->subWindowList().first());
    ASSERT_NE(child, nullptr);
    frame.resize(1000, 700);
    frame.show();
    child->showMaximized();
    auto* view = qobject_cast<CCwpzSumView*>(child->View());
    ASSERT_NE(view, nullptr);
    CCwpzSumDoc* doc = view->SumDoc();
    EXPECT_EQ(doc->Template().GetName(), QStringLiteral("记账凭证汇总表"));
    EXPECT_EQ(rows(*doc), (QStringList{"1000 科目1000 5/", "1001 科目1001 130/", "1002 科目1002 7/", "2001 科目2001 /142"}));
    ASSERT_TRUE(enabledOn(*view, QStringLiteral("1001"), CCwpzSumDoc::CmdIntoSubAccounts));
    view->RunCommand(CCwpzSumDoc::CmdIntoSubAccounts);
    EXPECT_EQ(rows(*doc), (QStringList{"100101 科目100101 -50/", "100102 科目100102 180/"}));
    frame.MdiArea()->closeAllSubWindows();
    // Objects released with deleteLater normally go when the event loop runs, and none runs here.
    // Delivering those events now removes the closed windows while the frame still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The frame is a local of this test, so the application must not keep its address.
    app->SetMainWindow(nullptr);
}

// TEST_P bodies run only for an instantiated suite, and nothing else here supplies the parameters.
QOLT_ENGINE_SUITE(VoucherSummaryTableTest);
