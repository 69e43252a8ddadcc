#include "exchange/tests/ExchangeFixture.h"

#include "controls/app/CQoChildFrm.h"
#include "controls/app/CtrlIds.h"
#include "documents/DocTemplate.h"
#include "documents/FormDataType.h"
#include "exchange/QoDrvDlg.h"
#include "exchange/QoDrvDoc.h"
#include "exchange/QoDrvPlugin.h"
#include "exchange/QoDrvView.h"
#include "tests/support/MessageRecorder.h"

#include <QAbstractButton>

namespace {

// The data file holds the interface table, which the exchange brings to the management module.
class QoDrvViewTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        InstallDrvDocument();
        ExchangeTest::SetUp();
    }
    QString serverDatabase() override
    {
        return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_exchange_drv"));
    }
    void TearDown() override
    {
        CQoDrvDoc::SetDialogRunner({});
        SetBillPluginFolder(QString());
        ExchangeTest::TearDown();
    }
};

// The management item "外部数据读取接口" opens the external data document through its template:
// the interface chosen in the definitions dialog, its form view with the document's grid, the
// rows of the day fetched on opening and again for the range once "至" is ticked.
TEST_P(QoDrvViewTest, TheManagementItemOpensTheDocumentWithItsGridView)
{
    SetBillPluginFolder(QStringLiteral(QOLT_BILL_PLUGIN_DIR));
    MessageRecorder rec;
    CQoDrv stored;
    stored.SetCode(QStringLiteral("01"));
    stored.GetStr(CQoDrv::ColName) = QStringLiteral("测试插件");
    stored.GetStr(CQoDrv::ColDrv) = QStringLiteral("QoBill_Test");
    ASSERT_EQ(CQordsSql::Insert(stored, &db, 0), 1) << db.GetLastError().toStdString();
    auto* management = dynamic_cast<CFormDataType*>(FindDataType(0));
    ASSERT_NE(management, nullptr);
    management->RebuildTree();
    const CQoOpenRequest* item = FindEntry(CQoDrvDoc::kTemplateKey, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption, QStringLiteral("外部数据读取接口"));
    EXPECT_EQ(item->available, 1);
    CQoDocTemplate* drvTemplate = FindTemplate(CQoDrvDoc::kTemplateKey);
    ASSERT_NE(drvTemplate, nullptr);

    // Cancelling the definitions dialog opens nothing.
    CQoDrvDoc::SetDialogRunner([](CQoDrvDlg&) { return false; });
    EXPECT_EQ(drvTemplate->OpenForRequest(*item, 1, false, nullptr), nullptr);

    // The interface chosen in the list is read from the data file.
    CQoDrvDoc::SetDialogRunner([](CQoDrvDlg& dlg) {
        dlg.Record().SetCode(QStringLiteral("01"));
        return true;
    });
    auto* doc = qobject_cast<CQoDrvDoc*>(drvTemplate->OpenForRequest(*item, 1, false, nullptr));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->Frames().size(), 1);
    auto* frame = qobject_cast<CQoChildFrm*>(doc->Frames().first());
    ASSERT_NE(frame, nullptr);
    frame->show();
    auto* view = qobject_cast<CQoDrvView*>(frame->View());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Grid(), doc->Grid());
    EXPECT_EQ(doc->Grid()->parentWidget(), view);

    const CQoDrvData& data = doc->Grid()->m_data;
    EXPECT_EQ(data.m_drv.GetCode(), QStringLiteral("01"));
    EXPECT_EQ(data.m_drv.GetDrv(), QStringLiteral("QoBill_Test"));
    EXPECT_EQ(data.m_db, doc->Db());
    ASSERT_EQ(data.m_beginDate.size(), 8) << data.m_beginDate.toStdString();
    EXPECT_EQ(data.m_endDate, data.m_beginDate) << "without 至 the range is the begin day";
    ASSERT_EQ(data.m_rows.size(), 2) << rec.messages.join(u'\n').toStdString();
    // The fixed column plus rq, na, je under the numbers, field names and captions.
    EXPECT_EQ(doc->Grid()->Cols(), 4);
    EXPECT_EQ(doc->Grid()->TextMatrix(1, 1), QStringLiteral("rq"));
    EXPECT_EQ(doc->Grid()->TextMatrix(2, 2), QStringLiteral("摘要"));
    EXPECT_EQ(doc->Grid()->Rows(), 3 + 2);

    auto* range = qobject_cast<QAbstractButton*>(FindCtrl(view, 2013));
    ASSERT_NE(range, nullptr);
    range->setChecked(true);
    EXPECT_TRUE(doc->choices.range);
    EXPECT_EQ(doc->choices.begin, data.m_beginDate);
    EXPECT_EQ(data.m_endDate, doc->choices.end);
    EXPECT_EQ(data.m_rows.size(), 2);

    delete frame;
    EXPECT_EQ(doc->Grid()->parentWidget(), nullptr) << "the grid stays with the document";
    delete doc;
}

QOLT_ENGINE_SUITE(QoDrvViewTest);

} // namespace
