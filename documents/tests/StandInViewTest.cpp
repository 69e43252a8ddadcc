/*
 * Opens a ledger with two queried rows through its document template, inside a real main window,
 * and checks the table a CQoStandInView shows for it. The values pass from the query rows through
 * the document's formatting into QTableWidget items, which are then compared as text. The main
 * window is made known to the application before the document is opened, and the sub-windows are
 * closed before it is withdrawn.
 */
#include "documents/DocStandInView.h"
#include "documents/tests/LedgerFixture.h"
#include "foundation/util/tests/PrintQString.h"
#include "shell/QoMainFrm.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>

namespace {

class StandInViewTest : public LedgerDbTest {
protected:
    // A position without an item reads as an empty text, so a missing cell fails its comparison
    // instead of crashing the case.
    static QString cell(QTableWidget* table, int row, int column)
    {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    }
};

// The window an operator sees until the table views come: the ledger in a frame of the main
// window, its cells as the document formats them and nothing editable.
TEST_P(StandInViewTest, TheLedgerShowsItsCellsReadOnlyInAFrameOfTheMainWindow)
{
    app->SysTab().GetStr(CSysTab::ColName) = QStringLiteral("澜启星示范单位");
    app->SysTab().GetStr(CSysTab::ColManager) = QStringLiteral("王主管");
    CQoMainFrm frame;
    app->SetMainWindow(&frame);
    frame.resize(1000, 600);
    frame.show();

    CTestLedgerDoc::queryRows = {{QStringLiteral("期初余额"), QStringLiteral("1234.5"), QStringLiteral("12345678")},
                                 {QStringLiteral("购入固定资产累计折旧"), QStringLiteral("-20.05"), QStringLiteral("20000")}};
    CVrlDoc* doc = FindTemplate(CTestLedgerModule::kLedgerKey)->OpenForRequest(ledgerItem(), 1, true, nullptr);
    ASSERT_NE(doc, nullptr);
    static_cast<CTestLedgerDoc*>(doc)->SetTotalsRows(1);
    auto* view = qobject_cast<CQoStandInView*>(doc->FindView());
    ASSERT_NE(view, nullptr);
    view->OnInitialUpdate();
    QMdiSubWindow* sub = frame.MdiArea()->subWindowList().value(0);
    ASSERT_NE(sub, nullptr);
    sub->showMaximized();
    QCoreApplication::processEvents();

    QTableWidget* table = view->Table();
    EXPECT_EQ(view->TitleLabel()->text(), QStringLiteral("澜启星示范单位测试账"));
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(cell(table, 0, 0), QStringLiteral("摘要"));
    EXPECT_EQ(cell(table, 1, 1), QStringLiteral("1,234.50"));
    // 12345678 is shown ten thousand times smaller: 1234.5678, rounded to 1,234.57.
    EXPECT_EQ(cell(table, 1, 2), QStringLiteral("1,234.57"));
    EXPECT_EQ(cell(table, 2, 1), QStringLiteral("-20.05"));
    // Table row 0 holds the column headings, so the two ledger rows are 1 and 2 and the totals row
    // is 3. Its amount is 1234.50 - 20.05 = 1,214.45.
    EXPECT_EQ(cell(table, 3, 0), QStringLiteral("合计（2笔）"));
    EXPECT_EQ(cell(table, 3, 1), QStringLiteral("1,214.45"));

    // A picture per engine: the two cases may run at the same time.
    const QString picture = QCoreApplication::applicationDirPath()
        + QStringLiteral("/standinview-%1.png").arg(isPg() ? QStringLiteral("pg") : QStringLiteral("sqlite"));
    EXPECT_TRUE(frame.grab().save(picture));
    // frame is a local object, so its sub-windows are closed, pending deletions run and the
    // application's pointer is cleared before it goes out of scope.
    frame.MdiArea()->closeAllSubWindows();
    flushDeletes();
    app->SetMainWindow(nullptr);
}

QOLT_ENGINE_SUITE(StandInViewTest);

} // namespace
