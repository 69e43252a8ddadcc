#pragma once

#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/util/QoQuestion.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "shell/SysTab.h"
#include "shell/tests/ShellDbFixture.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/GlDataType.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

#include <memory>

// The product with rights that a case can take away one by one.
class CRightsQolt : public CQolt {
public:
    int CheckModuleRight(int moduleId, int right, int show) override
    {
        if (denied.contains(right)) {
            if (show)
                QoShowMessage(QStringLiteral("没有权限%1").arg(right), QoMsgKind::Error);
            return 0;
        }
        return CQolt::CheckModuleRight(moduleId, right, show);
    }
    QSet<int> denied;
};

// A module whose month-end answer and period clearing a case decides.
class CheckingModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(7, QStringLiteral("核对"), 0); }
    void GetRights(QStringList& codes, QStringList& names) override
    {
        codes = {QStringLiteral("04")};
        names = {QStringLiteral("会计月")};
    }
    int GetPeriodRight(QString* name) override
    {
        if (name)
            *name = QStringLiteral("会计月");
        return periodRight;
    }
    int CheckOperation(CQodbs*, int year, int month, QString& message, CQoQuestion* question) override
    {
        asked << year * 100 + month;
        // A module that wants the operator's word first leaves its question to the caller.
        if (askFirst && question && !question->IsGranted(1) && !question->IsDeclined(1)) {
            question->Raise(QStringLiteral("要清除这些记录吗？"), 1, QoMsgYesNoCancel, CQoQuestion::DeclineGoesOn);
            return 0;
        }
        if (question)
            granted << question->IsGranted(1);
        message = refuse ? QStringLiteral("凭证未审核") : QString();
        return refuse ? 0 : 1;
    }
    int ClearPeriodData(CQodbs* source, CQodbs* target, int mode, int firstYear, int secondYear) override
    {
        cleared << QStringLiteral("%1:%2-%3").arg(mode).arg(firstYear).arg(secondYear);
        if (failClearing) {
            target->SetErrorText(QStringLiteral("结转失败"));
            return 0;
        }
        return CQoDataType::ClearPeriodData(source, target, mode, firstYear, secondYear);
    }
    int periodRight = -1;
    bool refuse = false;
    bool failClearing = false;
    bool askFirst = false;
    QList<int> asked;
    QList<bool> granted;
    QStringList cleared;
};

// The product's modules on a data file of each engine with every system table and the
// identity row of 2024 (start year 2024, nothing closed); the application's data file is the
// fixture's and the administrator is logged in.
class SysAdminTest : public EngineTest {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        InstallManagementModule();
        app = std::make_unique<CRightsQolt>();
        app->SysTab().dbKind = GetParam();
        app->RegisterDataTypes();
        checking = new CheckingModule;
        checking->Register();
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!isPg()) {
            ASSERT_EQ(app->CheckTables(&db), 1) << db.GetLastError().toStdString();
        }
        exec(QStringLiteral("Insert Into SysTab (NA,T1,KJ,AN,PY,MM,JT,T13) "
                            "Values ('某单位','甲','乙','ID-1',2024,2024,'202400','0')"));
        app->SysTab().db = &db;
        SetQoDb(&db);
        app->SysTab().SetYear(2024);
        ASSERT_TRUE(app->SysTab().Load(&db, false)) << db.GetLastError().toStdString();
        app->SysTab().Operator().SetCode(QStringLiteral("101"));
        app->SysTab().operatorCode = QStringLiteral("101");
    }

    QString serverDatabase() override { return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_sysadmin")); }

    void TearDown() override
    {
        SetQoDb(nullptr);
        if (app)
            app->SysTab().db = nullptr;
        db.Close();
        app.reset();
    }

    void exec(const QString& sql) { ASSERT_TRUE(db.Execute(sql)) << db.GetLastError().toStdString() << ' ' << sql.toStdString(); }

    QString closed() { return scalar(QStringLiteral("Select JT From SysTab")); }

    // The notes of the log lines of a module's task, sorted.
    QStringList logNotes(int task, int module = 0)
    {
        QStringList notes;
        db.QueryColumns(QStringLiteral("Select sNote From QoLog Where nType=%1 And nTaskID=%2").arg(module).arg(task), &notes, 1);
        notes.sort();
        return notes;
    }

    static bool savePicture(QWidget& w, const QString& name)
    {
        const bool shown = w.isVisible();
        w.show();
        const bool ok = w.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(name));
        if (!shown)
            w.hide();
        return ok;
    }

    std::unique_ptr<CRightsQolt> app;
    CheckingModule* checking = nullptr;
};
