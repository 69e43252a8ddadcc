#include "VoucherFixture.h"

#include "codetables/CQosetTree.h"
#include "documents/DocTemplate.h"
#include "foundation/util/MessageSink.h"
#include "ledger/CwPrjDoc.h"
#include "ledger/CwPrjView.h"
#include "shell/QoMainFrm.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

// The opening-balances window in the main window, as the function tree opens it.
class OpeningBalancesWindowTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        app->SysTab().Operator().SetCode(QStringLiteral("101"));
        app->SysTab().operatorCode = QStringLiteral("101");
        app->SysTab().db = &db;
        frame = std::make_unique<CQoMainFrm>();
        frame->resize(1000, 600);
        app->SetMainWindow(frame.get());
        previousMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
    }
    void TearDown() override
    {
        SetQoMessageHandler(previousMessage);
        if (frame) {
            frame->MdiArea()->closeAllSubWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            app->SetMainWindow(nullptr);
            frame.reset();
        }
        if (app)
            app->SysTab().db = nullptr;
        ClearDocTemplates();
        VoucherTest::TearDown();
    }
    std::unique_ptr<CQoMainFrm> frame;
    QoMessageHandler previousMessage;
    QStringList told;
};

// The tree beside the grid; choosing an account in the tree fills the grid with its rows.
TEST_P(OpeningBalancesWindowTest, ChoosingAnAccountInTheTreeFillsTheGrid)
{
    frame->show();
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
    ASSERT_NE(item, nullptr);
    tree->setCurrentItem(item);
    QCoreApplication::processEvents();
    EXPECT_EQ(doc->AccountCode(), QStringLiteral("1002"));
    ASSERT_EQ(doc->RowCount(), 1);
    EXPECT_EQ(doc->Rows()[0].value(doc->ShownColumnIndex(CCwDoc::KindAccount)), QStringLiteral("100201"));
    EXPECT_EQ(child->GridView()->CursorColumn(), doc->ShownColumnIndex(CCwPrjDoc::KindAmount));
    frame->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/opening_balances.png"));
}

QOLT_ENGINE_SUITE(OpeningBalancesWindowTest);
