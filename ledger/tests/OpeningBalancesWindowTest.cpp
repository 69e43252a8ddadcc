/*
 * Drives the opening-balance entry window inside a real main frame, from opening it through
 * choosing accounts and saving to closing. The fixture signs in, builds the frame and collects
 * message texts in told, which the assertions print when they fail. A test opens the window, takes
 * the child frame from the MDI area and selects an account in its tree, which makes the document
 * load that account's rows. It then writes a balance into the document's rows or types it in the
 * grid, and checks the result in CWBOOK1, where opening rows have ye='0'. Handlers and hooks
 * replaced on the way are global, so each replacement is paired with a restore.
 */
#include "VoucherFixture.h"

#include "accounts/CCwPrjDlg.h"
#include "controls/app/CommandIds.h"
#include "controls/app/Help.h"
#include "codetables/CQodw.h"
#include "codetables/CQosetTree.h"
#include "controls/dialogs/CTreeCombo.h"
#include "documents/DocTemplate.h"
#include "documents/FormDataType.h"
#include "foundation/util/MessageSink.h"
#include "ledger/CwPrjDoc.h"
#include "ledger/CwPrjView.h"
#include "shell/QoDataType.h"
#include "shell/QoMainFrm.h"
#include "shell/SysTab.h"
#include "tests/support/FunctionTree.h"
#include "views/ViewListBox.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

// The opening-balances window in the main window, as the function tree opens it.
class OpeningBalancesWindowTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        // A fatal failure or skip in the base only returns from the base's own SetUp, so it has to
        // be tested here before a frame is built on a half-made application. TearDown still runs
        // in that case, which is why it checks frame for null.
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        frame = std::make_unique<CQoMainFrm>();
        frame->resize(1000, 600);
        // The application gets a plain pointer while the fixture keeps ownership, so TearDown has
        // to clear it before the frame is destroyed.
        app->SetMainWindow(frame.get());
        // The handler captures this, so it must be replaced before the fixture object goes away.
        previousMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
    }
    void TearDown() override
    {
        SetQoMessageHandler(previousMessage);
        if (frame) {
            frame->MdiArea()->closeAllSubWindows();
            // A deferred deletion normally waits for control to return to an event loop, and a
            // test body has none. Delivering these events here destroys the closed windows while
            // the frame and the application still exist.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            app->SetMainWindow(nullptr);
            frame.reset();
        }
        ClearDocTemplates();
        VoucherTest::TearDown();
    }
    // Selects the first node with this code, in tree order. The change signal fires inside
    // setCurrentItem, and the event pass afterwards lets posted work finish, so callers can check
    // the document at once. Selecting the node that is already current changes nothing and so
    // loads nothing. An unknown code is a non-fatal failure: the test goes on with the old
    // selection.
    void selectNode(CQosetTree* tree, const QString& code)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (CQosetTree::NodeCode(*it) == code) {
                tree->setCurrentItem(*it);
                QCoreApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no node " << code.toStdString();
    }
    // Counts the opening rows of the whole book, whatever their account or counterpart, so an
    // expected 1 or 0 holds only while the test has stored no other balances.
    int openingCount()
    {
        return db.CountRecords(QStringLiteral("CWBOOK1"), QString(), QStringLiteral("Where ye='0'"));
    }
    std::unique_ptr<CQoMainFrm> frame;
    QoMessageHandler previousMessage;
    QStringList told;
};

// The tree beside the grid; choosing an account in the tree fills the grid with its rows.
TEST_P(OpeningBalancesWindowTest, ChoosingAnAccountInTheTreeFillsTheGrid)
{
    frame->show();
    // The cast gives null both when nothing was opened and when the document is of another type;
    // the messages in told help to tell the two apart.
    auto* doc = qobject_cast<CCwPrjDoc*>(OpenOpeningBalances(1));
    ASSERT_NE(doc, nullptr) << told.join(u'|').toStdString();
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    auto* child = qobject_cast<CCwPrjChildFrm*>(frame->MdiArea()->subWindowList().first());
    ASSERT_NE(child, nullptr);
    child->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_NE(child->TreeView(), nullptr);
    ASSERT_NE(child->GridView(), nullptr);
    ASSERT_NE(child->Splitter(), nullptr);
    CQosetTree* tree = child->TreeView()->Tree();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (CQosetTree::NodeCode(*it) == QStringLiteral("1002"))
            item = *it;
    // Stops before the selection if the node is absent. With a null item setCurrentItem would only
    // clear the current one, and the checks below would fail for a less obvious reason.
    ASSERT_NE(item, nullptr);
    tree->setCurrentItem(item);
    QCoreApplication::processEvents();
    EXPECT_EQ(doc->AccountCode(), QStringLiteral("1002"));
    // 1002 has one sub-account, so the grid lists 100201 and not 1002 itself.
    ASSERT_EQ(doc->RowCount(), 1);
    EXPECT_EQ(doc->Rows()[0].value(doc->ShownColumnIndex(CCwDoc::KindAccount)), QStringLiteral("100201"));
    EXPECT_EQ(child->GridView()->CursorColumn(), doc->ShownColumnIndex(CCwPrjDoc::KindAmount));
    // The picture goes beside the test program for viewing by eye. The result of save is not
    // checked, so a failed write does not fail the test.
    frame->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/opening_balances.png"));
}

// The tree beside the grid deletes the chosen account's opening balances of the part shown,
// and the grid shows them gone.
TEST_P(OpeningBalancesWindowTest, TheTreeDeletesTheBalancesShown)
{
    // A data file of its start year with no month closed.
    app->SysTab().GetStr(CSysTab::ColClosed) = QStringLiteral("202300");
    frame->show();
    auto* doc = qobject_cast<CCwPrjDoc*>(OpenOpeningBalances(1));
    ASSERT_NE(doc, nullptr) << told.join(u'|').toStdString();
    auto* child = qobject_cast<CCwPrjChildFrm*>(frame->MdiArea()->subWindowList().first());
    ASSERT_NE(child, nullptr);
    child->showMaximized();
    QCoreApplication::processEvents();
    auto* tree = dynamic_cast<CCwPrjTree*>(child->TreeView()->Tree());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->OpeningInternal(), 0);
    selectNode(tree, QStringLiteral("1001"));
    ASSERT_EQ(doc->AccountCode(), QStringLiteral("1001"));
    // Which columns are shown depends on the account, for example a staff column for 1122, so the
    // index is taken after the account is chosen. It can be used again after the deletion because
    // the account stays the same.
    const int amount = doc->ShownColumnIndex(CCwPrjDoc::KindAmount);
    doc->Rows()[0][amount] = QStringLiteral("40");
    ASSERT_EQ(doc->SaveData(0), 1) << told.join(u'|').toStdString();
    // Proves there is a row to delete, so the zero count after the command is the command's doing.
    ASSERT_EQ(openingCount(), 1);

    ASSERT_TRUE(tree->IsCmdAllowed(43556));
    // Answers Yes to whatever the command asks. Only an EXPECT stands between setting and
    // restoring the handler, so no early return can leave it installed.
    const QoQuestionHandler previous = SetQoQuestionHandler([](const QString&, int) { return int(QoAnswerYes); });
    EXPECT_TRUE(tree->RunCommand(43556));
    SetQoQuestionHandler(previous);
    EXPECT_EQ(openingCount(), 0) << told.join(u'|').toStdString();
    // The deletion removes the stored balance, not the account: its row stays in the grid, with an
    // amount that reads as 0.
    ASSERT_EQ(doc->RowCount(), 1);
    EXPECT_DOUBLE_EQ(doc->Rows()[0].value(amount).toDouble(), 0);
}

// 合并报表 › 年初余额调整 opens the same window on the balances held against one external group
// unit: the unit chosen above the tree goes into every row saved, and 年初余额 leaves those rows
// out.
TEST_P(OpeningBalancesWindowTest, TheConsolidationItemEditsTheBalancesHeldAgainstAGroupUnit)
{
    app->SysTab().GetStr(CSysTab::ColClosed) = QStringLiteral("202300");
    CQodw unit;
    unit.SetCode(QStringLiteral("01"));
    unit.SetName(QStringLiteral("甲公司"));
    unit.GetStr(CQodw::ColShortName) = QStringLiteral("甲");
    unit.GetLong(CQodw::ColLevel) = 1;
    ASSERT_EQ(CQordsSql::Insert(unit, &db, 1), 1) << db.GetLastError().toStdString();
    frame->show();

    auto* books = dynamic_cast<CFormDataType*>(FindDataType(1));
    ASSERT_NE(books, nullptr);
    books->RegisterTemplates();
    // A bare tree widget takes the place of the main window's function tree. FillTree hangs the
    // items under the top node, and the item is then found by its path of captions below that
    // node.
    QTreeWidget functions;
    auto* top = new QTreeWidgetItem(&functions, QStringList(books->Caption()));
    books->FillTree(&functions, top);
    QTreeWidgetItem* item = FindTreeItem(top, QStringLiteral("合并报表/年初余额调整"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->flags() & Qt::ItemIsEnabled);
    ASSERT_EQ(books->OpenTreeItem(item, 1), 1) << told.join(u'|').toStdString();

    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    auto* child = qobject_cast<CCwPrjChildFrm*>(frame->MdiArea()->subWindowList().first());
    ASSERT_NE(child, nullptr);
    child->showMaximized();
    QCoreApplication::processEvents();
    CCwPrjFormView* pane = child->TreeView();
    CCwPrjDoc* doc = pane->PrjDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->IsInternal(), 1);
    ASSERT_NE(pane->CounterpartCombo(), nullptr);
    // The units hang below the all-units entry.
    ASSERT_NE(pane->CounterpartCombo()->SelectByText(QStringLiteral(" 全部\n01 甲公司")), nullptr);
    // Selecting by text opens no drop-down list, so the test calls the close-up handler itself;
    // that step hands the chosen unit to the document.
    pane->OnCounterpartCloseUp();
    EXPECT_EQ(doc->CounterpartCode(), QStringLiteral("01"));

    selectNode(pane->Tree(), QStringLiteral("1001"));
    ASSERT_EQ(doc->AccountCode(), QStringLiteral("1001"));
    ASSERT_EQ(doc->RowCount(), 1);
    doc->Rows()[0][doc->ShownColumnIndex(CCwPrjDoc::KindAmount)] = QStringLiteral("40");
    ASSERT_EQ(doc->SaveData(0), 1) << told.join(u'|').toStdString();
    // HB holds the counterpart unit. The condition names account, unit and amount together, so a
    // row saved without the unit would not be counted.
    EXPECT_EQ(db.CountRecords(QStringLiteral("CWBOOK1"), QString(),
                              QStringLiteral("Where ye='0' And KNO='1001' And HB='01' And MY=40")),
              1);

    // The first window must be gone before the plain one opens, because the new child is taken
    // below as the first entry of the sub-window list.
    frame->MdiArea()->closeAllSubWindows();
    QCoreApplication::processEvents();
    auto* plain = qobject_cast<CCwPrjDoc*>(OpenOpeningBalances(1));
    ASSERT_NE(plain, nullptr) << told.join(u'|').toStdString();
    EXPECT_EQ(plain->IsInternal(), 0);
    auto* plainChild = qobject_cast<CCwPrjChildFrm*>(frame->MdiArea()->subWindowList().first());
    ASSERT_NE(plainChild, nullptr);
    selectNode(plainChild->TreeView()->Tree(), QStringLiteral("1001"));
    ASSERT_EQ(plain->RowCount(), 1);
    // The 40 stored for the same account against unit 01 must not show here.
    EXPECT_DOUBLE_EQ(plain->Rows()[0].value(plain->ShownColumnIndex(CCwPrjDoc::KindAmount)).toDouble(), 0);
}

// A staff code typed into the staff column of an account that carries staff and taken from its
// list (code and name) leaves the code in the cell, and the row saves with it.
TEST_P(OpeningBalancesWindowTest, ATypedSubjectKeepsItsCodeAndSaves)
{
    const QString area = QStringLiteral("TEXT");
    app->SysTab().GetStr(CSysTab::ColClosed) = QStringLiteral("202300");
    frame->show();
    auto* doc = qobject_cast<CCwPrjDoc*>(OpenOpeningBalances(1));
    ASSERT_NE(doc, nullptr) << told.join(u'|').toStdString();
    auto* child = qobject_cast<CCwPrjChildFrm*>(frame->MdiArea()->subWindowList().first());
    ASSERT_NE(child, nullptr);
    child->showMaximized();
    QCoreApplication::processEvents();
    selectNode(child->TreeView()->Tree(), QStringLiteral("1122"));
    ASSERT_EQ(doc->AccountCode(), QStringLiteral("1122"));
    CCwPrjView* view = child->GridView();
    ASSERT_NE(view, nullptr);
    view->SetEditMode(true);
    const int aux = doc->ShownColumnIndex(CCwDoc::KindAuxiliary + 1);
    // The index is negative when the account does not show the column, and a negative index must
    // not reach the cell calls below.
    ASSERT_GE(aux, 0);
    ASSERT_TRUE(view->IsCellEditable(0, aux, area));

    // A code the table does not hold shows as typed; an emptied cell shows nothing.
    view->SetCurrentCell(0, aux, 0, area);
    // The test does by hand what an editor does: it stores the text first and then reports the
    // change for the same cell.
    view->SetCellText(0, aux, area, QStringLiteral("009"));
    view->OnCellTextChanged(QStringLiteral("009"), 0, aux, area);
    EXPECT_EQ(doc->GetCellText(0, aux, area), QStringLiteral("009"));
    view->SetCellText(0, aux, area, QString());
    view->OnCellTextChanged(QString(), 0, aux, area);
    EXPECT_EQ(doc->GetCellText(0, aux, area), QString());

    view->SetCellText(0, aux, area, QStringLiteral("001"));
    int result = 0;
    QSize size;
    ASSERT_EQ(view->GetValueList(2, result, size, 0, aux, area), 1);
    // The typed 001 narrows the list to the one staff member with that code.
    ASSERT_EQ(view->ValueListBox()->count(), 1);
    EXPECT_EQ(view->ValueListBox()->item(0)->text(), QStringLiteral("001 职员001"));
    view->ValueListBox()->setCurrentRow(0);
    view->AcceptValueListChoice(0, aux, area);
    // The row and the display differ on purpose: choosing "001 职员001" leaves 001 in Rows(), which
    // is what the save writes to K1, while GetCellText returns code and name.
    EXPECT_EQ(doc->Rows()[0].value(aux), QStringLiteral("001"));
    // Once the editor left it the cell shows the subject's code and name, as a row read from
    // the data file does.
    EXPECT_EQ(doc->GetCellText(0, aux, area), QStringLiteral("001 职员001"));

    doc->Rows()[0][doc->ShownColumnIndex(CCwPrjDoc::KindAmount)] = QStringLiteral("25");
    ASSERT_EQ(doc->SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_EQ(db.CountRecords(QStringLiteral("CWBOOK1"), QString(), QStringLiteral("Where ye='0' And KNO='1122' And K1='001'")), 1);
}

// A balance typed and not saved is not lost: choosing another account in the tree, or closing
// the window, asks first. Cancel keeps the account and the typing, No gives it up, Yes saves.
TEST_P(OpeningBalancesWindowTest, AnUnsavedBalanceIsAskedAboutBeforeItGoes)
{
    app->SysTab().GetStr(CSysTab::ColClosed) = QStringLiteral("202300");
    frame->show();
    auto* doc = qobject_cast<CCwPrjDoc*>(OpenOpeningBalances(1));
    ASSERT_NE(doc, nullptr) << told.join(u'|').toStdString();
    auto* child = qobject_cast<CCwPrjChildFrm*>(frame->MdiArea()->subWindowList().first());
    ASSERT_NE(child, nullptr);
    child->showMaximized();
    QCoreApplication::processEvents();
    CQosetTree* tree = child->TreeView()->Tree();
    CCwPrjView* view = child->GridView();
    selectNode(tree, QStringLiteral("1001"));
    ASSERT_EQ(doc->AccountCode(), QStringLiteral("1001"));
    const int amount = doc->ShownColumnIndex(CCwPrjDoc::KindAmount);
    // Sends real key events instead of writing to Rows(), so the change reaches the document as a
    // user's typing does; Return ends the entry. The captured amount column belongs to 1001, so
    // this may be used only while that account is chosen.
    const auto typeBalance = [&](const QString& text) {
        view->setFocus();
        view->SetCurrentCell(0, amount, 0, QStringLiteral("TEXT"));
        QTest::keyClicks(view, text);
        QTest::keyClick(view, Qt::Key_Return);
    };
    QStringList asked;
    std::deque<int> answers;
    // Each question takes one reply from the front of the queue. With the queue empty the reply is
    // Cancel, so an unexpected question discards nothing and still shows up in asked.
    const QoQuestionHandler previous = SetQoQuestionHandler([&](const QString& text, int) {
        asked << text;
        const int answer = answers.empty() ? int(QoAnswerCancel) : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    });
    // The handler refers to the local lists, and a failed ASSERT returns early. The guard is
    // declared after them, so it restores the old handler before they are destroyed.
    const auto restore = qScopeGuard([&] { SetQoQuestionHandler(previous); });

    typeBalance(QStringLiteral("6000"));
    answers = {QoAnswerCancel};
    selectNode(tree, QStringLiteral("1002"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("当前文档已发生了变化，保存吗？")});
    EXPECT_EQ(doc->AccountCode(), QStringLiteral("1001")) << "Cancel keeps the account being typed into";
    // The tree's selection has to go back as well. Otherwise tree and grid would show different
    // accounts, and selecting 1002 again below would be no change and would ask nothing.
    EXPECT_EQ(CQosetTree::NodeCode(tree->currentItem()), QStringLiteral("1001"));
    EXPECT_EQ(openingCount(), 0);

    asked.clear();
    answers = {QoAnswerYes};
    selectNode(tree, QStringLiteral("1002"));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(doc->AccountCode(), QStringLiteral("1002"));
    // The save has to happen before the rows of 1002 replace those of 1001; the stored 6000 shows
    // that the typed amount went to the account being left.
    EXPECT_EQ(db.CountRecords(QStringLiteral("CWBOOK1"), QString(),
                              QStringLiteral("Where ye='0' And KNO='1001' And MY=6000")),
              1)
        << told.join(u'|').toStdString();

    // Nothing typed since: going back asks nothing.
    asked.clear();
    selectNode(tree, QStringLiteral("1001"));
    EXPECT_TRUE(asked.isEmpty());

    // Closing with a change asks too; No closes without saving it.
    typeBalance(QStringLiteral("7000"));
    answers = {QoAnswerCancel};
    doc->OnCommand(57602);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1) << "Cancel keeps the window";
    answers = {QoAnswerNo};
    doc->OnCommand(57602);
    // asked is not cleared between the two attempts, so one question for each brings the count
    // from 1 to 2.
    EXPECT_EQ(asked.size(), 2);
    // Carries out the closed window's pending deletion; the pointers taken from that window are
    // not used after this point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The stored amount is still 6000, so the 7000 given up with No never reached the book.
    EXPECT_EQ(db.CountRecords(QStringLiteral("CWBOOK1"), QString(),
                              QStringLiteral("Where ye='0' And KNO='1001' And MY=6000")),
              1);
}

// F1 and Shift+F1 while the window is being worked in reach its own topic, not the main
// frame's; with no document window they are the main frame's.
TEST_P(OpeningBalancesWindowTest, HelpReachesTheTopicOfTheDocumentWorkedIn)
{
    QStringList topics;
    QStringList contexts;
    QoHelpHooks hooks;
    hooks.helpTopics = [&](QWidget*, const QString& topic) { topics << topic; };
    hooks.contextHelp = [&](QWidget*, const QString& topic) {
        contexts << topic;
        return QString();
    };
    const QoHelpHooks previous = SetQoHelpHooks(hooks);
    // The hooks write into lists local to this test, so they must be put back on every way out,
    // early returns included.
    const auto restore = qScopeGuard([&] { SetQoHelpHooks(previous); });
    frame->show();
    frame->OnCommand(QoCmd::ContextHelp);
    EXPECT_EQ(contexts, QStringList{QStringLiteral("主界面")});

    ASSERT_NE(OpenOpeningBalances(1), nullptr) << told.join(u'|').toStdString();
    auto* child = qobject_cast<CCwPrjChildFrm*>(frame->MdiArea()->subWindowList().first());
    ASSERT_NE(child, nullptr);
    // The topic follows the document being worked in, so the window is made active and its grid
    // given the focus explicitly before the commands are sent.
    frame->MdiArea()->setActiveSubWindow(child);
    child->GridView()->setFocus();
    frame->OnCommand(QoCmd::Help);
    frame->OnCommand(QoCmd::ContextHelp);
    // Both commands go to the main frame, yet the topic is the window's. topics has one entry
    // because Help was sent once; contexts also keeps the main frame's topic from before the
    // window was opened.
    EXPECT_EQ(topics, QStringList{QStringLiteral("年初科目余额")});
    EXPECT_EQ(contexts, (QStringList{QStringLiteral("主界面"), QStringLiteral("年初科目余额")}));
}

// TEST_P only defines test patterns; they run once the suite is instantiated with parameters, so
// this line has to name the fixture above.
QOLT_ENGINE_SUITE(OpeningBalancesWindowTest);
