#include "importers/CwChgDlg.h"
#include "importers/CwChgSettings.h"
#include "importers/tests/SudaStandIn.h"

#include "accounts/CwDataType.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "shell/ChangeUserPasswdDlg.h"
#include "shell/ModuleDataTypes.h"
#include "shell/Opr.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/GlDataType.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScriptedDialog.h"

#include <QDir>
#include <QTreeWidget>

#include <memory>

namespace {

// The conversion dialog, over an open data file of either engine, searching the stand-in
// server for the sets of 速达, 速达3x and 浪潮.
class SudaDlgTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString why = SudaStandIn::Unavailable();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ResetShellSettings();
        ASSERT_TRUE(files.isValid());
        InstallManagementModule();
        InstallAccountingModules();
        InstallLedger();
        InstallConversion();
        app = std::make_unique<CQolt>();
        app->RegisterDataTypes();
        app->SysTab().dbKind = kind;
        app->SysTab().db = &db;
        app->SysTab().SetInt(CSysTab::ColYear, 2024);
        app->SysTab().Operator().SetCode(QStringLiteral("101"));
        app->SysTab().operatorCode = QStringLiteral("101");
        standIn.Start();
        sudaDb = standIn.Make(QStringLiteral("dlg_suda"), sudaBooks());
        suda3xDb = standIn.Make(QStringLiteral("dlg_x3"), suda3xBooks());
        QStringList dbo = lsconfCatalogue(QStringLiteral("dbo"), 1, true);
        dbo << lsconfYear(QString(), QString(), 2008, QStringLiteral("现金"));
        lsconfDb = standIn.Make(QStringLiteral("dlg_lc"), dbo);
        targetFolder = files.filePath(QStringLiteral("目标"));
        QDir().mkpath(targetFolder);
        CCwChgSettings settings = CCwChgSettings::Load();
        settings.dbKind = QoDbServer;
        CQoConnInfo& source = settings.sources[settings.Position()];
        source.server = standIn.info.server;
        source.user = standIn.info.user;
        source.catalog = sudaDb;
        settings.targetFolder = targetFolder;
        settings.Save();
    }

    void TearDown() override
    {
        dialog.reset();
        standIn.Stop();
        if (app)
            app->SysTab().db = nullptr;
        app.reset();
        for (const int id : {QoModuleManagement, QoModuleAccounting, QoModuleCashier})
            SetDataTypeMaker(id, nullptr);
        EngineTest::TearDown();
    }

    QStringList row(int n)
    {
        QTreeWidgetItem* item = dialog->List()->topLevelItem(n);
        return item ? QStringList{item->text(0), item->text(1), item->text(2), item->text(3)} : QStringList();
    }

    QTemporaryDir files;
    std::unique_ptr<CQolt> app;
    std::unique_ptr<CCwChgDlg> dialog;
    SudaStandIn standIn;
    QString sudaDb;
    QString suda3xDb;
    QString lsconfDb;
    QString targetFolder;
};

} // namespace

TEST_P(SudaDlgTest, TheServersSetsAreListedAndConvertIntoYearFiles)
{
    dialog = std::make_unique<CCwChgDlg>(&db);
    dialog->show();
    QMap<QString, QStringList> rows;
    for (int n = 0; n < dialog->List()->topLevelItemCount(); ++n)
        rows.insert(row(n).value(3), row(n));
    ASSERT_EQ(rows.size(), 3) << rows.keys().join(u',').toStdString();
    EXPECT_EQ(rows.value(QStringLiteral("速达")),
              (QStringList{sudaDb, QStringLiteral("甲'乙"), QStringLiteral("2009、2010、2011"), QStringLiteral("速达")}));
    EXPECT_EQ(rows.value(QStringLiteral("速达3x")),
              (QStringList{suda3xDb, QStringLiteral("单位丙"), QStringLiteral("2021"), QStringLiteral("速达3x")}));
    EXPECT_EQ(rows.value(QStringLiteral("浪潮Sybase")).value(1), QStringLiteral("单位'丁") + lsconfDb);

    // 速达3x's set converts; its administrator logs in with the password typed for the run.
    int at = -1;
    for (int n = 0; n < dialog->List()->topLevelItemCount(); ++n) {
        if (row(n).value(3) == u"速达3x")
            at = n;
    }
    dialog->List()->clearSelection();
    dialog->List()->topLevelItem(at)->setSelected(true);
    MessageRecorder rec;
    ScriptedModals modals;
    modals.steps.push_back([](QDialog& shown) {
        auto* asker = qobject_cast<CChangeUserPasswdDlg*>(&shown);
        ASSERT_NE(asker, nullptr);
        asker->PasswordEdit()->setText(QStringLiteral("abc123"));
        asker->ConfirmEdit()->setText(QStringLiteral("ABC123"));
        asker->accept();
    });
    EXPECT_EQ(dialog->CheckAndAccept(), 0);
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("转换完毕"))) << rec.messages[0].toStdString();
    const QString file = targetFolder + QStringLiteral("/单位丙/2021.vqd");
    CQodbs year(QoDbLocal);
    ASSERT_TRUE(year.Open(file, CQoConnInfo(QoDbLocal))) << file.toStdString();
    COpr admin;
    ASSERT_EQ(CQordsSql::Select(admin, &year, 0, QStringLiteral("Where OPNO='101'")), 1);
    EXPECT_EQ(admin.GetStr(COpr::ColName).trimmed(), QStringLiteral("赵一"));
    EXPECT_TRUE(admin.VerifyPassword(&year, QStringLiteral("ABC123")));
    EXPECT_EQ(year.GetText(QStringLiteral("Count(*) From CWDIR1")).trimmed(), QStringLiteral("2"));
    // The open data file stays as it was.
    EXPECT_EQ(app->GetDb(), &db);
    EXPECT_TRUE(db.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Engines, SudaDlgTest, ::testing::Values(0, 1));
