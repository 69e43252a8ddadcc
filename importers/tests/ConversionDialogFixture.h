#pragma once

#include "importers/CwChgDlg.h"
#include "importers/tests/ConversionModules.h"
#include "importers/CwChgSettings.h"

#include "accounts/CwDataType.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/QoConnInfo.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "ledger/CCwBill.h"
#include "shell/ChangeUserPasswdDlg.h"
#include "shell/ModuleDataTypes.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/GlDataType.h"
#include "tests/support/ScriptedDialog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

// The conversion dialog over an open data file of either engine: the product's modules behind
// the requests, the administrator "101" logged in to its year 2024, and the folder "目标" of
// files for the new data files. A test starts its sources in StartSources (the test is skipped
// where they cannot run), makes what they hold and remembers them for the dialog in
// MakeSources once the application runs, and stops them in StopSources, once the dialog and
// the application are gone.
class ConversionDialogTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(files.isValid());
        const QString skip = StartSources();
        if (!skip.isEmpty()) {
            GTEST_SKIP() << skip.toStdString();
        }
        if (HasFatalFailure())
            return;
        StartApplication();
        if (!HasFatalFailure())
            MakeSources();
    }

    // "" when the sources run, else why the test is skipped.
    virtual QString StartSources() { return QString(); }
    virtual void MakeSources() {}

    void StartApplication()
    {
        ASSERT_TRUE(files.isValid());
        InstallConversion();
        app = StartConversionModules();
        app->SysTab().dbKind = kind;
        app->SysTab().db = &db;
        app->SysTab().SetInt(CSysTab::ColYear, 2024);
        app->SysTab().Operator().SetCode(QStringLiteral("101"));
        app->SysTab().operatorCode = QStringLiteral("101");
        targetFolder = files.filePath(QStringLiteral("目标"));
        QDir().mkpath(targetFolder);
    }

    // The dialog's remembered source: the server of the connection, on the database given.
    void UseServerSource(const CQoConnInfo& server, const QString& catalog)
    {
        CCwChgSettings settings = CCwChgSettings::Load();
        settings.dbKind = QoDbServer;
        const int at = settings.Position();
        ASSERT_GE(at, 0);
        settings.sources[at].server = server.server;
        settings.sources[at].user = server.user;
        settings.sources[at].catalog = catalog;
        settings.targetFolder = targetFolder + u'/';
        settings.Save();
    }

    virtual void StopSources() {}

    void TearDown() override
    {
        dialog.reset();
        if (app)
            app->SysTab().db = nullptr;
        StopConversionModules(app);
        StopSources();
        SetManagementDialog(22, {});
        EngineTest::TearDown();
    }

    // The texts of the list's row n in its first four columns; none for no such row.
    QStringList row(int n) const
    {
        QTreeWidgetItem* item = dialog->List()->topLevelItem(n);
        return item ? QStringList {item->text(0), item->text(1), item->text(2), item->text(3)} : QStringList();
    }

    // Presses "&S.转换" on the rows selected, typing the password when the run asks for it;
    // how many times it was asked.
    int ConvertSelected()
    {
        ScriptedModals modals;
        modals.steps.push_back([](QDialog& shown) {
            auto* asker = qobject_cast<CChangeUserPasswdDlg*>(&shown);
            ASSERT_NE(asker, nullptr);
            asker->PasswordEdit()->setText(QStringLiteral("abc123"));
            asker->ConfirmEdit()->setText(QStringLiteral("ABC123"));
            asker->accept();
        });
        EXPECT_EQ(dialog->CheckAndAccept(), 0);
        return int(modals.shown.size());
    }

    QTemporaryDir files;
    std::unique_ptr<CQolt> app;
    std::unique_ptr<CCwChgDlg> dialog;
    QString targetFolder;
};

// The conversion dialog with "SQL Server" chosen, its source the package's stand-in server:
// MakeDatabases makes the test's databases and names the one the remembered source is on.
template <typename StandIn>
class ServerDialogTest : public ConversionDialogTest {
protected:
    QString StartSources() override { return standIn.Start(files.path()); }
    void MakeSources() override
    {
        const QString catalog = MakeDatabases();
        if (!HasFatalFailure())
            UseServerSource(standIn.info, catalog);
    }
    virtual QString MakeDatabases() = 0;
    void StopSources() override { standIn.Stop(); }

    StandIn standIn;
};
