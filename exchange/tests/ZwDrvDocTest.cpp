/*
 * Drives the voucher-making command of a collector document end to end against a real database.
 * The fixture stores one interface, one collector and three account links, then swaps in its own
 * rights object. openDoc yields a document that is past its collector dialog, and the tests fill
 * its rows, unit and dates by hand. Dialogs are replaced by runner callbacks that act as the user,
 * so a test installs its runner before the call that would show the dialog. Results are read back
 * from the stored voucher tables, the recorded messages and error().
 */
#include "exchange/tests/ExchangeFixture.h"

#include "controls/app/CQoChildFrm.h"
#include "controls/dialogs/CQoEdit.h"
#include "documents/DocTemplate.h"
#include "documents/FormDataType.h"
#include "exchange/QoDrvView.h"
#include "exchange/ZwDrvDoc.h"
#include "foundation/database/QoTransaction.h"
#include "tests/support/MessageRecorder.h"
#include "vouchers/external/ZwDrvDlg.h"

#include <memory>

#include <csignal>
#include <unistd.h>

namespace {

// Document 514 over the interface 01 (its fields 科目 KM, 类型 LX, 金额 JE, 文号 WH) and the
// collector 0001 of it: accounts from links on the type, summaries "[WH]/#BeginDate".
class ZwDrvDocTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        InstallDrvDocument();
        InstallExternalVouchers();
        ExchangeTest::SetUp();
        // The base SetUp can fail or skip the test. Returning here leaves rights null, which
        // TearDown has to allow for.
        if (HasFatalFailure() || IsSkipped())
            return;
        CQoDrv drv;
        drv.SetCode(QStringLiteral("01"));
        drv.GetStr(CQoDrv::ColName) = QStringLiteral("测试接口");
        drv.GetStr(CQoDrv::ColDrv) = QStringLiteral("Excel");
        ASSERT_EQ(CQordsSql::Insert(drv, &db, 0), 1) << error().toStdString();
        CZwDrv c;
        c.SetCode(QStringLiteral("0001"));
        c.SetName(QStringLiteral("工资"));
        c.GetStr(CZwDrv::ColDrv) = QStringLiteral("01");
        c.GetStr(CZwDrv::ColAmount) = QStringLiteral("JE");
        c.GetStr(CZwDrv::ColLink0) = QStringLiteral("LX");
        c.GetStr(CZwDrv::ColSummary) = QStringLiteral("[WH]/#BeginDate");
        ASSERT_EQ(CQordsSql::Insert(c, &db, 0), 1) << error().toStdString();
        // Debit 1001 for type 21, 100201 for 22; credit 2001 for both.
        addLink(1, QStringLiteral("1001"), QStringLiteral("21"));
        addLink(1, QStringLiteral("100201"), QStringLiteral("22"));
        // The link "2" is a leading part of both 21 and 22, so this single credit link serves rows
        // that take different debit accounts.
        addLink(-1, QStringLiteral("2001"), QStringLiteral("2"));
        rights = std::make_unique<CheckedRights>(app.get());
        rights->opr.SetCode(QStringLiteral("001"));
        // The list services are handed a raw pointer, so rights must stay alive until TearDown
        // puts the fixture's own services back.
        SetQoListServices(rights.get());
    }
    void TearDown() override
    {
        // The runners are static and outlive the test body, while several capture its locals by
        // reference. Clearing them here keeps a later test from calling into a dead stack frame.
        CZwDrvDoc::SetCollectorDialogRunner({});
        CZwDrvDoc::SetMakerDialogRunner({});
        SetBillPluginFolder(QString());
        // rights is null when SetUp stopped early. Otherwise the shared pointer is moved back to
        // the base services before rights is destroyed below.
        if (rights)
            SetQoListServices(services.get());
        ExchangeTest::TearDown();
        rights.reset();
    }
    QString serverDatabase() override
    {
        return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_exchange_zwdrv"));
    }
    // f is the side of the entry, 1 for debit and -1 for credit, and type is the beginning of the
    // LX text that selects the account.
    void addLink(int f, const QString& account, const QString& type)
    {
        CZwsDrv l;
        l.GetStr(CZwsDrv::ColCode) = QStringLiteral("0001");
        l.GetLong(CZwsDrv::ColDirection) = f;
        l.SetAccountKey(account);
        l.GetStr(CZwsDrv::ColLink0) = type;
        ASSERT_EQ(CQordsSql::Insert(l, &db, 0), 1) << error().toStdString();
    }
    // A document as the tree opens it, with the collector chosen in its dialog.
    std::unique_ptr<CZwDrvDoc> openDoc(const QString& code = QStringLiteral("0001"))
    {
        auto doc = std::make_unique<CZwDrvDoc>();
        doc->SetDb(&db);
        doc->SetModuleNumber(1);
        doc->SetDocKey(CZwDrvDoc::kTemplateKey);
        doc->InitDocument();
        // code is captured by value because the runner stays installed after openDoc returns.
        // Returning true stands for the user accepting the dialog.
        CZwDrvDoc::SetCollectorDialogRunner([code](CZwDrvDlg& dlg) {
            dlg.Record().SetCode(code);
            return true;
        });
        EXPECT_EQ(doc->AskConditions(1), 1) << error().toStdString();
        CQoDrvData& data = doc->Data();
        // The columns are replaced by four text columns whose order must match the cells that
        // row() builds: KM, LX, JE, WH.
        data.m_columns.clear();
        for (const char* f : {"KM", "LX", "JE", "WH"})
            data.m_columns << CQoDbCol(Col::Text(QString::fromLatin1(f), QString(), 30));
        return doc;
    }
    static CQords row(const QString& type, double amount, const QString& number)
    {
        // The KM cell stays empty, as the accounts come from the links on LX. For example,
        // row("21", 10, "A1") gives the cells empty, 21, 10, A1.
        return CQords(QList<CQov>{QString(), type, CQov().AssignDouble(amount), number});
    }

    class CheckedRights : public CVoucherTestServices {
    public:
        using CVoucherTestServices::CVoucherTestServices;
        // Every right is granted except right 12 of module 1, which follows allowed, so a test can
        // withdraw that single right and give it back.
        int CheckModuleRight(int module, int right, bool) override { return module == 1 && right == 12 ? allowed : 1; }
        int allowed = 1;
    };
    std::unique_ptr<CheckedRights> rights;
};

TEST_P(ZwDrvDocTest, CommandRefusesWithoutRowsOrOnAParentUnit)
{
    MessageRecorder rec;
    auto doc = openDoc();
    EXPECT_EQ(doc->Collector().GetCode(), QStringLiteral("0001"));
    EXPECT_EQ(doc->Data().m_drv.GetCode(), QStringLiteral("01"));
    QString tip;
    // hide starts at 1 so that the 0 expected below proves the call wrote it.
    int hide = 1;
    doc->GetCommandTip(CZwDrvDoc::kMakeVouchersCommand, &hide, tip);
    EXPECT_EQ(tip, QStringLiteral("生成记账凭证"));
    EXPECT_EQ(hide, 0);

    bool makerShown = false;
    CZwDrvDoc::SetMakerDialogRunner([&](CDrvCerDlg&) { makerShown = true; });
    EXPECT_FALSE(doc->OnMakeVouchers());
    EXPECT_EQ(error(), QStringLiteral("无数据"));
    EXPECT_FALSE(makerShown);

    // A unit with sub-units makes no vouchers.
    unit(QStringLiteral("01"), QStringLiteral("总部"));
    unit(QStringLiteral("0101"), QStringLiteral("分部"));
    doc->Unit().LoadByCode(&db, QStringLiteral("01"));
    // A row is present now, so the refusal comes from the unit and not from missing data.
    doc->Data().m_rows << row(QStringLiteral("21"), 10, QStringLiteral("A1"));
    EXPECT_FALSE(doc->OnMakeVouchers());
    EXPECT_TRUE(error().contains(QStringLiteral("不是一个末级单位"))) << error().toStdString();
    EXPECT_FALSE(makerShown);

    // 0101 has no units below it and the row is still there, which leaves the right as the one
    // thing that differs between the refused call and the accepted one.
    doc->Unit().LoadByCode(&db, QStringLiteral("0101"));
    rights->allowed = 0;
    EXPECT_FALSE(doc->OnMakeVouchers());
    EXPECT_FALSE(makerShown);
    rights->allowed = 1;
    EXPECT_TRUE(doc->OnMakeVouchers());
    EXPECT_TRUE(makerShown);
}

TEST_P(ZwDrvDocTest, ReopeningOffersTheLastCollectorAndAMissingInterfaceOpensNothing)
{
    MessageRecorder rec;
    {
        auto doc = openDoc();
        // The inner scope destroys this document, so the collector found by the next one must come
        // from what was saved.
        doc->SaveConditions();
    }
    auto again = std::make_unique<CZwDrvDoc>();
    again->SetDb(&db);
    again->SetModuleNumber(1);
    again->SetDocKey(CZwDrvDoc::kTemplateKey);
    again->InitDocument();
    // The collector is already restored by InitDocument, before any dialog has run.
    EXPECT_EQ(again->Collector().GetCode(), QStringLiteral("0001"));
    QString offered;
    CZwDrvDoc::SetCollectorDialogRunner([&](CZwDrvDlg& dlg) {
        offered = again->Collector().GetCode();
        // Returning false stands for a cancelled dialog, which AskConditions reports as 0.
        return false;
    });
    EXPECT_EQ(again->AskConditions(1), 0);
    EXPECT_EQ(offered, QStringLiteral("0001"));

    // Collector 0001 still names interface 01, whose record is now gone. The dialog below is
    // accepted, yet AskConditions must still return 0.
    db.Execute(QStringLiteral("Delete From QoDrv"));
    auto gone = std::make_unique<CZwDrvDoc>();
    gone->SetDb(&db);
    gone->InitDocument();
    CZwDrvDoc::SetCollectorDialogRunner([](CZwDrvDlg& dlg) {
        dlg.Record().SetCode(QStringLiteral("0001"));
        return true;
    });
    EXPECT_EQ(gone->AskConditions(1), 0);
}

TEST_P(ZwDrvDocTest, TheMakerSavesOneVoucherOfTheRows)
{
    MessageRecorder rec;
    unit(QStringLiteral("01"), QStringLiteral("一分厂"));
    auto doc = openDoc();
    doc->Unit().LoadByCode(&db, QStringLiteral("01"));
    CQoDrvData& data = doc->Data();
    // The last day of a month begins the fetch: the voucher is dated on it.
    data.m_beginDate = QStringLiteral("20230131");
    data.m_endDate = QStringLiteral("20230131");
    // Types match by their beginning: "2101 工资" and "2102" fall under link 21, "2201" under 22.
    // The last amount, 0.0004, must leave the stored totals unchanged.
    data.m_rows = {row(QStringLiteral("2101 工资"), 100, QStringLiteral("A1")),
                   row(QStringLiteral("2102"), 50, QStringLiteral("A2")),
                   row(QStringLiteral("2201"), 30, QStringLiteral("A3")),
                   row(QStringLiteral("2101"), 0.0004, QStringLiteral("A4"))};
    QString dated;
    CZwDrvDoc::SetMakerDialogRunner([&](CDrvCerDlg& dlg) {
        dlg.show();
        // The three fields are joined without separators, so the month must be shown as "01" for
        // the result to equal 20230131.
        dated = qobject_cast<CQoEdit*>(dlg.Ctrl(CCerMakerDlg::IdYear))->text()
                + qobject_cast<CQoEdit*>(dlg.Ctrl(CCerMakerDlg::IdMonth))->text()
                + qobject_cast<CQoEdit*>(dlg.Ctrl(CCerMakerDlg::IdDay))->text();
        qobject_cast<CQoEdit*>(dlg.Ctrl(CCerMakerDlg::IdSequence))->setText(QStringLiteral("0001"));
        dlg.CheckAndAccept();
    });
    ASSERT_TRUE(doc->OnMakeVouchers());
    EXPECT_EQ(dated, QStringLiteral("20230131"));
    // 1001 100 and 1001 50 merge; the credits of 2001 merge too.
    const QStringList stored = ExchangeRows(
        db, QStringLiteral("Select HDO,TT,KNO,F,MY From CWBOOK1 Where ye='1' Order By F Desc,KNO"), 5);
    // Debits sort first because F is 1 for them and -1 for credits. Debits of 150 (100 + 50) and
    // 30 balance the single credit of 180.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("01|202301|1001|1|150"), QStringLiteral("01|202301|100201|1|30"),
                                   QStringLiteral("01|202301|2001|-1|180")}))
        << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(db.QueryCount(QStringLiteral("Select Count(*) From CWDIR1")), 1);
}

TEST_P(ZwDrvDocTest, AFailingRowLeavesNoVoucher)
{
    MessageRecorder rec;
    unit(QStringLiteral("01"), QStringLiteral("一分厂"));
    auto doc = openDoc();
    doc->Unit().LoadByCode(&db, QStringLiteral("01"));
    CQoDrvData& data = doc->Data();
    data.m_beginDate = QStringLiteral("20230115");
    data.m_endDate = QStringLiteral("20230115");
    // "99" begins with none of the links 21, 22 or 2. The first row is valid by itself, so the
    // empty tables below show that a good row is not stored without the bad one.
    data.m_rows = {row(QStringLiteral("21"), 100, QStringLiteral("A1")), row(QStringLiteral("99"), 50, QStringLiteral("A2"))};
    CZwDrvDoc::SetMakerDialogRunner([&](CDrvCerDlg& dlg) {
        dlg.show();
        qobject_cast<CQoEdit*>(dlg.Ctrl(CCerMakerDlg::IdSequence))->setText(QStringLiteral("0001"));
        dlg.CheckAndAccept();
    });
    // True here means that the maker was run, not that a voucher was saved. The failure shows in
    // the messages, where rows are counted from 1.
    ASSERT_TRUE(doc->OnMakeVouchers());
    EXPECT_TRUE(rec.messages.contains(QStringLiteral("2行：找不到关联项"))) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(db.QueryCount(QStringLiteral("Select Count(*) From CWBOOK1")), 0);
    EXPECT_EQ(db.QueryCount(QStringLiteral("Select Count(*) From CWDIR1")), 0);
}

// A run killed once the voucher is written, before the commit, leaves no voucher behind.
TEST_P(ZwDrvDocTest, AKilledSaveLeavesNoVoucher)
{
    MessageRecorder rec;
    unit(QStringLiteral("01"), QStringLiteral("一分厂"));
    auto doc = openDoc();
    doc->Unit().LoadByCode(&db, QStringLiteral("01"));
    CQoDrvData& data = doc->Data();
    data.m_beginDate = QStringLiteral("20230115");
    data.m_endDate = QStringLiteral("20230115");
    data.m_rows = {row(QStringLiteral("21"), 100, QStringLiteral("A1"))};
    // Used twice: in the child that gets killed, then in the parent, whose document is untouched
    // by what the child did to its copy.
    const auto run = [&] {
        CZwDrvDoc::SetMakerDialogRunner([](CDrvCerDlg& dlg) {
            dlg.show();
            qobject_cast<CQoEdit*>(dlg.Ctrl(CCerMakerDlg::IdSequence))->setText(QStringLiteral("0001"));
            dlg.CheckAndAccept();
        });
        doc->OnMakeVouchers();
    };
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The "fast" style forks at the EXPECT_EXIT statement, so the child inherits the prepared
    // document and rows instead of running the test again from its start. The flag is global and
    // is restored afterwards.
    GTEST_FLAG_SET(death_test_style, "fast");
    // An open connection must not be carried across a fork, so it is closed first and each process
    // opens its own.
    db.Close();
    // If the database does not open or the "saved" step is never reached, the child exits with
    // code 3 and the expectation fails. A pass therefore proves that the kill struck at that step.
    EXPECT_EXIT(
        {
            if (db.Open(catalog, info)) {
                // The hook is set inside the child, so the parent's later run is not killed.
                // SIGKILL lets no destructor or handler run, which leaves the database alone to
                // discard the uncommitted voucher.
                CCerMakerDlg::SetStepHook([](const char* step) {
                    if (QLatin1String(step) == QLatin1String("saved"))
                        ::raise(SIGKILL);
                });
                run();
            }
            ::_exit(3);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    GTEST_FLAG_SET(death_test_style, style);
    ASSERT_TRUE(db.Open(catalog, info)) << error().toStdString();
    EXPECT_EQ(db.QueryCount(QStringLiteral("Select Count(*) From CWBOOK1")), 0);
    EXPECT_EQ(db.QueryCount(QStringLiteral("Select Count(*) From CWDIR1")), 0);
    // The same save with the same sequence number now goes through, so the killed run left nothing
    // that blocks it. One row gives two lines, a debit to 1001 and a credit to 2001.
    run();
    EXPECT_EQ(db.QueryCount(QStringLiteral("Select Count(*) From CWBOOK1")), 2) << rec.messages.join(u'|').toStdString();
}

// The function tree's item opens the document through its template, with the collector's
// interface fetched (the test plug-in's two rows) and shown in the external data view.
TEST_P(ZwDrvDocTest, TheTreeItemOpensTheCollectorsRows)
{
    SetBillPluginFolder(QStringLiteral(QOLT_BILL_PLUGIN_DIR));
    MessageRecorder rec;
    // The interface is switched from Excel to the test plug-in, so its rows come from the
    // plug-in's Request.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update QoDrv Set DRV='QoBill_Test' Where KNO='01'")));
    auto* accounting = dynamic_cast<CFormDataType*>(FindDataType(1));
    ASSERT_NE(accounting, nullptr);
    accounting->RebuildTree();
    const CQoOpenRequest* item = FindEntry(CZwDrvDoc::kTemplateKey, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption, QStringLiteral("外部数据采集器"));
    EXPECT_EQ(item->available, 1);
    CQoDocTemplate* docTemplate = FindTemplate(CZwDrvDoc::kTemplateKey);
    ASSERT_NE(docTemplate, nullptr);

    // Cancelling the collector dialog must make the whole opening yield no document.
    CZwDrvDoc::SetCollectorDialogRunner([](CZwDrvDlg&) { return false; });
    EXPECT_EQ(docTemplate->OpenForRequest(*item, 1, false, nullptr), nullptr);

    CZwDrvDoc::SetCollectorDialogRunner([](CZwDrvDlg& dlg) {
        dlg.Record().SetCode(QStringLiteral("0001"));
        return true;
    });
    auto* doc = qobject_cast<CZwDrvDoc*>(docTemplate->OpenForRequest(*item, 1, false, nullptr));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->Frames().size(), 1);
    auto* frame = qobject_cast<CQoChildFrm*>(doc->Frames().first());
    ASSERT_NE(frame, nullptr);
    frame->show();
    EXPECT_NE(qobject_cast<CQoDrvView*>(frame->View()), nullptr);
    EXPECT_EQ(doc->Collector().GetCode(), QStringLiteral("0001"));
    EXPECT_EQ(doc->Data().m_drv.GetCode(), QStringLiteral("01"));
    // The plug-in returns an error when the begin date is empty, so its two rows also show that
    // opening the document supplied one.
    EXPECT_EQ(doc->Data().m_rows.size(), 2) << rec.messages.join(u'|').toStdString();
    // The frame's command reaches the document, which opens the maker.
    bool makerShown = false;
    CZwDrvDoc::SetMakerDialogRunner([&](CDrvCerDlg&) { makerShown = true; });
    EXPECT_TRUE(frame->RouteCommand(CZwDrvDoc::kMakeVouchersCommand));
    EXPECT_TRUE(makerShown);
    // The frame goes first, while the document it shows still exists.
    delete frame;
    delete doc;
}

} // namespace

QOLT_ENGINE_SUITE(ZwDrvDocTest);
