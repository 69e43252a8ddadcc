/*
 * Drives the link window's two panes against a test database: the upper lists link kinds, the
 * lower shows the links of a single selected kind. A test stores links and business rows through
 * the base fixture, selects kinds, and then runs a command, pastes rows or opens the link dialog.
 * The outcome is read back from the database with links(), logLines() and openings(), and from the
 * questions and messages collected in `asked` and `told`. Both panes work on one document, and the
 * lower also follows the upper, so the document is built first and released last.
 */
#include "LinkFixture.h"

#include "ledger/tests/VoucherFixture.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "foundation/util/tests/PrintQString.h"
#include "controls/grid/QosetCob.h"
#include "vouchers/links/ToZwDoc.h"

#include <QLineEdit>
#include <QMenu>

#include <memory>

// The window's two panes on the test module's kinds, for unit 01, with the questions answered
// by `answer` and every message told recorded.
class LinkWindowTest : public LinkTestOf<VoucherTest> {
protected:
    void SetUp() override
    {
        LinkTestOf<VoucherTest>::SetUp();
        // A fatal failure or skip in the base only returns from the base's own SetUp; without this
        // check the lines below would go on with a half-prepared fixture.
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        previousMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
        doc = std::make_unique<CToZwDoc>();
        doc->SetDb(&db);
        doc->SetModuleNumber(LinkTestModule::kModule);
        doc->SetUnit(QStringLiteral("01"));
        doc->InitDefaults();
        // The lower pane is handed the upper one's pointer, so the upper has to exist first.
        upper = std::make_unique<CToZwView>(doc.get());
        lower = std::make_unique<CToZwKnoView>(doc.get(), upper.get());
        upper->Rebuild();
    }
    void TearDown() override
    {
        // Released in the reverse order of construction, so that neither pane outlives the objects
        // whose pointers it was given.
        lower.reset();
        upper.reset();
        doc.reset();
        // After an early return from SetUp previousMessage is still empty, and there is no handler
        // to put back.
        if (previousMessage)
            SetQoMessageHandler(previousMessage);
        LinkTestOf<VoucherTest>::TearDown();
    }
    // Makes the selection exactly `rows`, which are positions in the upper pane and not kind
    // numbers: 0 is kKind, 1 is kOtherKind. Each row must exist, since topLevelItem gives null
    // outside the range.
    void selectKinds(const QList<int>& rows)
    {
        upper->clearSelection();
        for (int row : rows)
            upper->topLevelItem(row)->setSelected(true);
    }
    // Returns the command numbers as decimal text, because the menu and its actions are destroyed
    // on return. Entries without a command number are left out, and submenus are not searched.
    QStringList menuIds(CQoListCtrl& view)
    {
        std::unique_ptr<QMenu> menu = view.PrepareContextMenu();
        QStringList ids;
        for (QAction* a : menu->actions()) {
            if (CommandIdOf(a) != 0)
                ids << QString::number(CommandIdOf(a));
        }
        return ids;
    }

    QoMessageHandler previousMessage;
    QStringList told;
    std::unique_ptr<CToZwDoc> doc;
    std::unique_ptr<CToZwView> upper;
    std::unique_ptr<CToZwKnoView> lower;
};

TEST_P(LinkWindowTest, SeveralKindsLeaveTheLowerPaneEmptyAndDeleteAllTheirLinks)
{
    storeLink(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"));
    storeLink(QStringLiteral("01"), QStringLiteral("02"), QString(), QStringLiteral("1001"));
    storeLink(QStringLiteral("01"), QStringLiteral("02"), QString(), QStringLiteral("1001"), LinkTestModule::kOtherKind);
    ASSERT_EQ(doc->kinds, (QList<int>{LinkTestModule::kKind, LinkTestModule::kOtherKind}));
    // SetUp filled the pane before these links were stored, so it is built again.
    upper->Rebuild();
    ASSERT_EQ(upper->topLevelItemCount(), 2);
    EXPECT_EQ(upper->topLevelItem(0)->text(1), QStringLiteral("部门"));

    // Two of the three stored links are of the first kind, hence two lines below.
    selectKinds({0});
    EXPECT_EQ(lower->topLevelItemCount(), 2);
    EXPECT_EQ(lower->topLevelItem(0)->text(1), QStringLiteral("01 部门01"));
    EXPECT_TRUE(upper->IsCmdEnabled(QoCmd::New));

    selectKinds({0, 1});
    EXPECT_EQ(lower->topLevelItemCount(), 0);
    EXPECT_EQ(lower->columnCount(), 0);
    EXPECT_FALSE(upper->IsCmdEnabled(QoCmd::New));
    EXPECT_FALSE(upper->IsCmdEnabled(QoCmd::Modify));
    EXPECT_FALSE(lower->IsCmdEnabled(QoCmd::New));

    // No must come first, while there are still links to keep. One question covers both kinds and
    // their three links.
    answer = QoAnswerNo;
    upper->OnDelete();
    ASSERT_EQ(asked, QStringList{QStringLiteral("真的要删除上框所选择会计连接吗？")});
    EXPECT_EQ(links().size(), 3);
    answer = QoAnswerYes;
    upper->OnDelete();
    EXPECT_TRUE(links().isEmpty()) << links().join(u',').toStdString();
    // One log line for each of the three deleted links; the refused attempt added none.
    EXPECT_EQ(logLines().size(), 3);
}

// Deleting a link whose business rows made vouchers asks the removal's question after the
// delete's own; the link goes only after Yes, and a No shows nothing.
TEST_P(LinkWindowTest, AVoucheredLinkIsDeletedFromTheWindowOnlyAfterYes)
{
    storeLink(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"));
    // The business row is on 0102 while the link is on 01, so a voucher on a code below the link's
    // own is enough to bring the second question.
    biz(1, QStringLiteral("01"), QStringLiteral("0102"), QString(), QStringLiteral("202303"), 5, QStringLiteral("J0001"));
    upper->Rebuild();
    const QStringList questions{QStringLiteral("真的要删除上框所选择会计连接吗？"),
                                QStringLiteral("“测试连接：部门(01)”连接已作记账凭证！\n若删除此连接，则无法再重新设置。\n"
                                               "真的要删除此连接吗？")};
    // The No round runs first because the link must survive it for the Yes round to delete.
    for (const int removal : {int(QoAnswerNo), int(QoAnswerYes)}) {
        SCOPED_TRACE(removal);
        asked.clear();
        told.clear();
        // Taken from the front: Yes to the delete, then this round's reply to the removal. An
        // unexpected third question would get No and show up in `asked`.
        QList<int> answers{QoAnswerYes, removal};
        const QoQuestionHandler fixtureAsk = SetQoQuestionHandler([&](const QString& text, int) {
            asked << text;
            return answers.isEmpty() ? int(QoAnswerNo) : answers.takeFirst();
        });
        selectKinds({0});
        upper->OnDelete();
        // Put back before the round ends, as the temporary handler refers to this round's
        // `answers`.
        SetQoQuestionHandler(fixtureAsk);
        EXPECT_EQ(asked, questions);
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        EXPECT_EQ(links().size(), removal == QoAnswerYes ? 0 : 1);
    }
    EXPECT_EQ(logLines().last(), QStringLiteral("删除连接测试连接：部门(01)：1001"));
}

// A private link copied in another unit is stored for the window's unit; a public one stays
// public. Lines of kinds the module does not know are passed over.
TEST_P(LinkWindowTest, PastedLinksTakeTheWindowsUnit)
{
    CToZw privateLink = linkOf(QStringLiteral("02"), QStringLiteral("01"), QString(), QStringLiteral("1001")).link;
    privateLink.GetLong(CToZw::ColKind) = LinkTestModule::kKind;
    CToZw publicLink = linkOf(QString(), QStringLiteral("02"), QString(), QStringLiteral("1001")).link;
    publicLink.GetLong(CToZw::ColKind) = LinkTestModule::kKind;
    // Differs from the private link only in its kind, so the kind alone decides that it is passed
    // over.
    CToZw unknown = privateLink;
    unknown.GetLong(CToZw::ColKind) = 9;
    upper->PasteRows({privateLink.ToText(u'\t'), publicLink.ToText(u'\t'), unknown.ToText(u'\t')});
    // The private link went in with unit 02 and is stored under 01; the public one keeps its empty
    // unit.
    EXPECT_EQ(links(), (QStringList{QStringLiteral("|02||1001"), QStringLiteral("01|01||1001")}))
        << error().toStdString();
    // The kind pasted into is the one selected, its links shown below.
    EXPECT_EQ(upper->SelectedKinds(), QList<int>{LinkTestModule::kKind});
    EXPECT_EQ(lower->topLevelItemCount(), 2);
}

// The generation is offered for one kind that generates openings, and reports its end.
TEST_P(LinkWindowTest, GenerationIsOfferedOnlyForAnOpeningKind)
{
    storeLink(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"));
    // The 60 booked in 202212 is the amount expected as the opening of account 1001 below.
    biz(1, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202212"), 60);
    const QString generate = QString::number(CToZwDoc::CmdGenerate);
    selectKinds({1});
    EXPECT_FALSE(menuIds(*upper).contains(generate));
    EXPECT_FALSE(upper->IsCmdEnabled(CToZwDoc::CmdGenerate));
    selectKinds({0, 1});
    EXPECT_FALSE(menuIds(*upper).contains(generate));
    selectKinds({0});
    const QStringList offered = menuIds(*upper);
    EXPECT_TRUE(offered.contains(generate));
    EXPECT_FALSE(offered.contains(QString::number(QoCmd::Cut)));

    answer = QoAnswerYes;
    upper->RunCommand(CToZwDoc::CmdGenerate);
    EXPECT_EQ(asked.value(0), QStringLiteral("真的要由本模块生成会计连接“测试连接”所指定的复式账会计科目的年初余额吗？"));
    EXPECT_EQ(told, QStringList{QStringLiteral("生成完毕！")});
    EXPECT_EQ(openings(), QStringList{QStringLiteral("01 1001  60")});
}

// A generation that fails keeps the old openings and shows why, once.
TEST_P(LinkWindowTest, AFailedGenerationKeepsTheOpeningsAndShowsWhy)
{
    storeLink(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"));
    biz(1, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202212"), 60);
    selectKinds({0});
    answer = QoAnswerYes;
    upper->RunCommand(CToZwDoc::CmdGenerate);
    ASSERT_EQ(openings(), QStringList{QStringLiteral("01 1001  60")});
    // A completed second run would change the opening from 60 to 100, so finding 60 afterwards
    // shows that the old figure was kept.
    biz(2, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202212"), 40);
    told.clear();
    // Picks out the statements that name QoLog and are not a Select, so writing the log fails
    // while reading it still works.
    CQodbs::SetStatementFault([](const QString& sql) {
        return sql.contains(QLatin1String("QoLog"), Qt::CaseInsensitive)
            && !sql.trimmed().startsWith(QLatin1String("Select"), Qt::CaseInsensitive);
    });
    upper->RunCommand(CToZwDoc::CmdGenerate);
    // Lifted before the checks, so that their own statements run without the fault.
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(told.size(), 1) << told.join(u'|').toStdString();
    EXPECT_NE(told.value(0), QStringLiteral("生成完毕！"));
    EXPECT_EQ(openings(), QStringList{QStringLiteral("01 1001  60")});
    // The failed run must also end its transaction, or later work on this connection would fall
    // inside it.
    EXPECT_FALSE(db.IsInTransaction());
}

// The dialog of an existing link shows its codes without letting them change; its OK saves
// the new account through the link's checks, and a refused account keeps the dialog open.
TEST_P(LinkWindowTest, TheDialogChangesOnlyTheAccountOfAnExistingLink)
{
    storeLink(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"));
    selectKinds({0});
    ASSERT_EQ(lower->Links().size(), 1);
    doc->current.link = lower->Links().first();
    CToZwSetDlg dlg(&db, QStringLiteral("01"), false, doc->current);
    ASSERT_TRUE(dlg.Prepare());
    EXPECT_FALSE(dlg.ValueList(0)->isEnabled());
    EXPECT_EQ(dlg.ValueList(0)->GetTypedCode(), QStringLiteral("01"));
    EXPECT_TRUE(dlg.ValueList(1)->isHidden());
    EXPECT_EQ(dlg.AccountEdit()->text(), QStringLiteral("1001"));

    // 1002 has sub-accounts and is refused: the result is 0 and the dialog can be tried again. Its
    // sub-account 100201 is then accepted with 1.
    dlg.AccountEdit()->setText(QStringLiteral("1002"));
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(told.value(0), QStringLiteral("总账科目1002：此科目存在子目！"));
    dlg.AccountEdit()->setText(QStringLiteral("100201"));
    EXPECT_EQ(dlg.CheckAndAccept(), 1) << error().toStdString();
    // Still a single link with the same unit and code, so the save replaced the account and added
    // no second row.
    EXPECT_EQ(links(), QStringList{QStringLiteral("01|01||100201")});
}

QOLT_ENGINE_SUITE(LinkWindowTest);
