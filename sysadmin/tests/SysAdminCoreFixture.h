#pragma once

#include "accounts/CQoPrj.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/util/QoQuestion.h"
#include "shell/ModuleDataTypes.h"
#include "shell/ModuleIds.h"
#include "shell/QoDataType.h"
#include "shell/SysTab.h"
#include "shell/tests/CoreSession.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/GlDataFile.h"

#include <QStringList>

#include <memory>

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
        if (doubt && !refuse) {
            message = QStringLiteral("有未记账凭证");
            return 2;
        }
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
    bool doubt = false;
    QList<int> asked;
    QList<bool> granted;
    QStringList cleared;
};

// The product's modules as the management module's program knows them without windows, in the
// product's order: the management module's data-file work (module 0), then the stand-ins of the
// budget, accounting, cashier and report modules, which are not installed here. The data file
// they make is the one the product's application makes in the window program.
inline void RegisterSysAdminModules()
{
    (new CGlDataFileType)->Register();
    for (const int id : {QoModuleBudget, QoModuleAccounting, QoModuleCashier, QoModuleReports})
        MakeDataType(id)->Register();
}

// What the management module's cases read and write on the fixture's data file, on either way
// of making it.
template <class Base>
class SysAdminCases : public Base {
protected:
    void exec(const QString& sql)
    {
        ASSERT_TRUE(this->db.Execute(sql)) << this->db.GetLastError().toStdString() << ' ' << sql.toStdString();
    }

    QString closed() { return this->scalar(QStringLiteral("Select JT From SysTab")); }

    // The operation log holds three lines of 2024, of the operators 101, 102 and 103 (task 1).
    void threeLogLines()
    {
        exec(QStringLiteral("Delete From QoLog"));
        for (const char* op : {"101", "102", "103"})
            exec(QStringLiteral("Insert Into QoLog (sT,nType,nTaskID,sOp,sComputer,sNote) "
                                "Values ('20240101120000',0,1,'%1','pc','x')")
                     .arg(QString::fromLatin1(op)));
    }

    // The notes of the log lines of a module's task, sorted.
    QStringList logNotes(int task, int module = 0)
    {
        QStringList notes;
        this->db.QueryColumns(QStringLiteral("Select sNote From QoLog Where nType=%1 And nTaskID=%2").arg(module).arg(task),
                              &notes, 1);
        notes.sort();
        return notes;
    }

    // A subject of the auxiliary group (0..14) on the connection, of the unit when given.
    void insertSubject(CQodbs* on, int group, const QString& code, const QString& name, const QString& unit = QString())
    {
        CQoPrj row(code, QString(), name, 1, 0, QString(), QString());
        row.SetUnit(unit);
        ASSERT_EQ(CQordsSql::Insert(row, on, QoAccountSubjects + group), 1) << on->GetLastError().toStdString();
    }

    // The data file's identity row of 2024 (start year 2024, nothing closed), loaded into the
    // session's identity record with the administrator logged in.
    void enterIdentity(CSysTab& identity)
    {
        exec(QStringLiteral("Insert Into SysTab (NA,T1,KJ,AN,PY,MM,JT,T13) "
                            "Values ('某单位','甲','乙','ID-1',2024,2024,'202400','0')"));
        if (this->HasFatalFailure())
            return;
        identity.db = &this->db;
        SetQoDb(&this->db);
        identity.SetYear(2024);
        ASSERT_TRUE(identity.Load(&this->db, false)) << this->db.GetLastError().toStdString();
        identity.Operator().SetCode(QStringLiteral("101"));
        identity.operatorCode = QStringLiteral("101");
    }
};

// The management module's data file on each engine without the application object or windows:
// every system table and the identity row of 2024 (start year 2024, nothing closed), made by
// the core management module on a session of the fixture's own, with the module `checking`
// registered after the product's; the session's data file is the fixture's and the
// administrator is logged in. SysAdminTest (SysAdminFixture.h) makes the same data file with
// the product's application, for the windows.
class SysAdminCoreTest : public SysAdminCases<EngineTest> {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        session = std::make_unique<CTestSession>();
        session->SysTab().dbKind = GetParam();
        RegisterSysAdminModules();
        checking = new CheckingModule;
        checking->Register();
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!isPg()) {
            ASSERT_EQ(session->CheckTables(&db), 1) << db.GetLastError().toStdString();
        }
        enterIdentity(session->SysTab());
    }

    QString serverDatabase() override
    {
        return ServerDatabaseWithTables(*session, QStringLiteral("qolt_template_sysadmin_core"));
    }

    void TearDown() override
    {
        SetQoDb(nullptr);
        if (session)
            session->SysTab().db = nullptr;
        db.Close();
        session.reset();
    }

    std::unique_ptr<CTestSession> session;
    CheckingModule* checking = nullptr;
};
