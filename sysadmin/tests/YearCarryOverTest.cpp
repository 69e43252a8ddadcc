#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "shell/Opr.h"
#include "shell/QoDataType.h"
#include "shell/tests/CoreSession.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/NewDataFile.h"
#include "sysadmin/YearCarryOver.h"
#include "foundation/util/QoQuestion.h"
#include "sysadmin/tests/SysAdminCoreFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/OperatorAnswers.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// A module table with a year: the rows a carry-over moves, keeps and clears.
class CYcVoucherTable : public CQoTableClass {
public:
    CYcVoucherTable() : CQoTableClass(QStringLiteral("CYcVoucher")) {}
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Text("KJND", "年度", 4).Kind(QoKindYear) << Col::Text("PZH", "凭证号", 10);
        return int(columns.size());
    }
};

// Owns the table and answers the period check as a case decides.
class YearRowsModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(9, QStringLiteral("样本"), 0); }
    void GetTables(QList<CQoTable>& out) override { out << CQoTable{0, CQords(QoTableClassOf<CYcVoucherTable>())}; }
    int CheckOperation(CQodbs*, int year, int month, QString& message, CQoQuestion*) override
    {
        asked << year * 100 + month;
        message = refuse ? QStringLiteral("凭证未审核") : QString();
        return refuse ? 0 : 1;
    }
    bool refuse = false;
    QList<int> asked;
};

const QString kPassword = QStringLiteral("abc123");

// The previous year's data file of 2023 made as the dialog makes one, with rows of the years
// 2015 to 2024, and the carry-over into 2024 beside it, on each engine.
class YearCarryOverTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        kind = GetParam();
        if (kind == QoDbServer) {
            QOLT_REQUIRE_PG();
            info = PgTestInfo();
            names = std::make_unique<PgTestLock>(kPgDataFileNamesLock);
            number = QString::number(PgTestServer::shared().nextNumber());
        } else {
            ASSERT_TRUE(dir.isValid());
            info = CQoConnInfo(QoDbLocal);
        }
        session = std::make_unique<CTestSession>();
        RegisterSysAdminModules();
        module = new YearRowsModule;
        module->Register();
    }

    void TearDown() override
    {
        SetYearCarryOverStepHook({});
        previous.Close();
        next.Close();
        session.reset();
        if (kind == QoDbServer && PgTestServer::shared().isRunning()) {
            for (const QString& name : serverDatabases())
                PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("drop database ") + name);
        }
    }

    QString name(int year) const
    {
        return kind == QoDbServer ? QStringLiteral("vqd%1%2").arg(number).arg(year)
                                  : dir.path() + QStringLiteral("/%1.vqd").arg(year);
    }

    QStringList serverDatabases()
    {
        CQodbs master(QoDbServer);
        QStringList found;
        if (master.Open(QStringLiteral("postgres"), info))
            master.QueryColumns(QStringLiteral("Select datname From pg_database Where datname Like 'vqd%1%' Order By datname")
                                    .arg(number),
                                &found, 1);
        return found;
    }

    bool exists(const QString& file)
    {
        return kind == QoDbServer ? serverDatabases().contains(file) : QFileInfo::exists(file);
    }

    void removeFiles()
    {
        previous.Close();
        next.Close();
        if (kind == QoDbServer) {
            for (const QString& db : serverDatabases())
                PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("drop database ") + db);
        } else {
            for (const QString& file : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(dir.filePath(file));
        }
    }

    // The 2023 file: start year, years kept, closed period and the format digit of the case,
    // one row for each year from 2015 to 2024.
    void makePrevious(int firstYear, int kept, const QString& closed, int digit)
    {
        CNewDataFileInput input;
        input.kind = kind;
        input.info = info;
        input.location = dir.path();
        input.number = number;
        input.year = QStringLiteral("2023");
        input.password = kPassword;
        input.confirm = kPassword;
        CNewDataFileResult result;
        ASSERT_EQ(CreateNewDataFile(input, result), 1) << result.refusal.toStdString();
        previous.SetKind(kind);
        ASSERT_TRUE(previous.Open(name(2023), info)) << previous.GetLastError().toStdString();
        exec(previous, QStringLiteral("Update SysTab Set MM=%1,T13='%2',JT='%3'").arg(firstYear).arg(kept).arg(closed));
        exec(previous, QStringLiteral("Delete From SysCsTab Where CS=0 And CSN=0"));
        exec(previous, QStringLiteral("Insert Into SysCsTab (CS,CSN,CSNA,CSVAL) Values (0,0,'数据文件',%1)").arg(digit * 10 + 1));
        for (int y = 2015; y <= 2024; ++y)
            exec(previous, QStringLiteral("Insert Into YcVoucher (KJND,PZH) Values ('%1','%1-1')").arg(y));
        previous.Close();
    }

    void exec(CQodbs& db, const QString& sql)
    {
        ASSERT_TRUE(db.Execute(sql)) << db.GetLastError().toStdString() << ' ' << sql.toStdString();
    }

    // The years of the rows and the identity row (PY MM JT) of a data file.
    QString years(const QString& file)
    {
        CQodbs db(kind);
        if (!db.Open(file, info))
            return QStringLiteral("<cannot open>");
        QStringList rows;
        db.QueryColumns(QStringLiteral("Select KJND From YcVoucher Order By KJND"), &rows, 1);
        QStringList identity[3];
        db.QueryColumns(QStringLiteral("Select PY,MM,JT From SysTab"), identity, 3);
        return rows.join(u',') + QStringLiteral(" | ") + identity[0].join(u',') + u' ' + identity[1].join(u',') + u' '
            + identity[2].join(u',');
    }

    // The operation log of a data file, a line each.
    QString logLines(const QString& file)
    {
        CQodbs db(kind);
        if (!db.Open(file, info))
            return QStringLiteral("<cannot open>");
        QStringList lines[2];
        db.QueryColumns(QStringLiteral("Select sT,sNote From QoLog Order By sT,sNote"), lines, 2);
        QStringList joined;
        for (qsizetype i = 0; i < lines[0].size(); ++i)
            joined << lines[0].at(i) + u' ' + lines[1].value(i);
        return joined.join(u'\n');
    }

    // Whether the data file opens, once the server session of a killed holder has ended (a
    // moment after its process).
    bool settle(const QString& file)
    {
        QDeadlineTimer deadline(10000);
        do {
            CQodbs db(kind);
            CQoShowErrors quiet(&db, false);
            if (db.Open(file, info))
                return true;
            QThread::msleep(20);
        } while (!deadline.hasExpired());
        return false;
    }

    // The carry-over into 2024 as the dialog starts it, its questions answered from answers in
    // turn (the safe answer once they run out) and its messages kept in told as the dialog
    // shows them; the password is confirmed unasked. Nothing goes through the message sink.
    int carry(bool automatic = false, QString* typed = nullptr)
    {
        CYearCarryOverInput input;
        input.kind = kind;
        input.info = info;
        input.previousName = name(2023);
        input.newName = name(2024);
        input.year = 2024;
        input.automatic = automatic;
        input.confirm = [this](CQodbs* db, const COpr& admin, const QString& prompt, QString* out) {
            prompts << prompt;
            COpr check(admin);
            *out = kPassword.toUpper();
            return check.VerifyPassword(db, *out) == 1 && confirmAnswer;
        };
        CYearCarryOverOutcome outcome;
        const int done = caller.run([&](CQoQuestion& question, QoToldMessages& messages) {
            const int result = RunYearCarryOver(input, question, outcome);
            messages = std::exchange(outcome.told, {});
            return result;
        });
        for (const int buttons : std::as_const(caller.buttons))
            EXPECT_EQ(buttons, int(QoMsgYesNoCancel));
        caller.buttons.clear();
        EXPECT_TRUE(rec.questions.isEmpty()) << rec.questions.join(u'|').toStdString();
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
        // A carry-over that made its file holds nothing more; one stopped at a question holds
        // what it began until its outcome goes, and the cases find nothing left after that.
        if (done == 1) {
            EXPECT_FALSE(outcome.build || outcome.previous);
        }
        refusal = outcome.result.refusal;
        if (typed && done == 1)
            *typed = outcome.adminPassword;
        return done;
    }

    int kind = 0;
    std::unique_ptr<PgTestLock> names;
    QString number;
    QTemporaryDir dir;
    CQoConnInfo info;
    std::unique_ptr<CTestSession> session;
    YearRowsModule* module = nullptr;
    MessageRecorder rec;
    OperatorAnswers caller;
    std::deque<int>& answers = caller.answers;
    QStringList& asked = caller.asked;
    QStringList& told = caller.told;
    QList<QoMsgKind>& toldKinds = caller.toldKinds;
    CQodbs previous;
    CQodbs next;
    QStringList prompts;
    QString refusal;
    bool confirmAnswer = true;
};

const QString kQuestion = QStringLiteral("真的要创建新年度文件“%1” ，并执行2023→2024年数据结转吗？");
const QString kBackup = QStringLiteral("执行此操作前，是否需要做一次数据备份？");

// The years a carry-over of the newer format keeps: T13 earlier years before the new one, never
// before the previous file's start year; the previous file keeps its years and is locked.
TEST_P(YearCarryOverTest, TheNewFileKeepsTheYearsOfT13AndThePreviousFileIsLocked)
{
    struct Case {
        int firstYear;
        int kept;
        const char* newFile;
    } cases[] = {
        {2015, 3, "2021,2022,2023,2024 | 2024 2021 202400"},
        {2020, 9, "2015,2016,2017,2018,2019,2020,2021,2022,2023,2024 | 2024 2020 202400"},
        {2015, 0, "2024 | 2024 2024 202400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstYear * 100 + c.kept);
        removeFiles();
        ASSERT_NO_FATAL_FAILURE(makePrevious(c.firstYear, c.kept, QStringLiteral("202305"), 1));
        asked.clear();
        told.clear();
        toldKinds.clear();
        module->asked.clear();
        prompts.clear();
        answers = {QoAnswerYes, QoAnswerNo, QoAnswerYes};
        QString typed;
        ASSERT_EQ(carry(false, &typed), 1) << refusal.toStdString() << told.join(u'|').toStdString();
        EXPECT_EQ(typed, kPassword.toUpper());
        EXPECT_EQ(years(name(2024)), QLatin1String(c.newFile));
        EXPECT_EQ(years(name(2023)), QStringLiteral("2015,2016,2017,2018,2019,2020,2021,2022,2023 | 2023 %1 202312")
                                         .arg(c.firstYear));
        ASSERT_EQ(asked.size(), 3);
        EXPECT_EQ(asked.at(0), kQuestion.arg(name(2024)));
        EXPECT_EQ(asked.at(1), kBackup);
        EXPECT_TRUE(asked.at(2).endsWith(QStringLiteral("你真的要执行年度数据结转吗？")));
        EXPECT_EQ(told, QStringList{QStringLiteral("结转完毕")});
        EXPECT_EQ(toldKinds, QList<QoMsgKind>{QoMsgKind::Info});
        // The password and the modules are asked once, whatever questions follow them.
        EXPECT_EQ(prompts, QStringList{QStringLiteral("请录入2023年度系统管理员的密码：")});
        EXPECT_EQ(module->asked, QList<int>{202312});
        // The administrator of the new file is the previous one, with his password.
        next.SetKind(kind);
        ASSERT_TRUE(next.Open(name(2024), info));
        COpr admin;
        ASSERT_EQ(admin.SelectByCode(&next, kOprAdministrator), 1);
        EXPECT_EQ(admin.VerifyPassword(&next, kPassword), 1);
        next.Close();
    }
}

// The old format moves the new year's rows and the tables without years only.
TEST_P(YearCarryOverTest, TheSimpleFormatMovesOnlyTheNewYear)
{
    ASSERT_NO_FATAL_FAILURE(makePrevious(2015, 3, QStringLiteral("202312"), 0));
    answers = {QoAnswerYes, QoAnswerNo, QoAnswerYes};
    ASSERT_EQ(carry(), 1) << refusal.toStdString() << told.join(u'|').toStdString();
    EXPECT_EQ(years(name(2024)), QStringLiteral("2024 | 2024 2024 202400"));
    EXPECT_EQ(years(name(2023)), QStringLiteral("2015,2016,2017,2018,2019,2020,2021,2022,2023 | 2023 2015 202312"));
    // Nothing left beside the two data files.
    if (kind == QoDbServer)
        EXPECT_EQ(serverDatabases(), QStringList({name(2023), name(2024)}));
    else
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"2023.vqd", "2024.vqd"}));
}

// The period check asks for every year from the closed one; an objection, a No to the final
// question or a refused password leave no new file and the previous file as it was. The
// automatic carry-over of the login skips the final question only.
TEST_P(YearCarryOverTest, ARefusalOnTheWayLeavesNoNewFileAndThePreviousAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(makePrevious(2015, 3, QStringLiteral("202111"), 1));
    const QString before = years(name(2023));
    struct Case {
        const char* what;
        std::deque<int> answers;
        bool objection;
        bool password;
        bool automatic;
        int questions;
        QStringList told;
    } cases[] = {
        {"creation declined", {QoAnswerNo}, false, true, false, 1, {}},
        {"password refused", {QoAnswerYes}, false, false, false, 1, {}},
        {"module objects", {QoAnswerYes, QoAnswerNo}, true, true, false, 2,
         {QStringLiteral("<样本模块>\n凭证未审核\n\n不能继续执行！")}},
        {"final question declined", {QoAnswerYes, QoAnswerNo, QoAnswerNo}, false, true, false, 3, {}},
    };
    const QString logBefore = logLines(name(2023));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        told.clear();
        toldKinds.clear();
        answers = c.answers;
        module->refuse = c.objection;
        module->asked.clear();
        confirmAnswer = c.password;
        EXPECT_EQ(carry(c.automatic), 0);
        EXPECT_EQ(asked.size(), c.questions) << asked.join(u'|').toStdString();
        EXPECT_FALSE(exists(name(2024)));
        EXPECT_EQ(years(name(2023)), before);
        EXPECT_EQ(logLines(name(2023)), logBefore);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(toldKinds, QList<QoMsgKind>(c.told.size(), QoMsgKind::Error));
        if (c.questions >= 2) {
            EXPECT_EQ(module->asked, c.objection ? QList<int>{202112} : QList<int>({202112, 202212, 202312}));
        }
    }
    if (kind != QoDbServer) {
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"2023.vqd"}));
    }

    // The login's carry-over: no final question, the rest as ever.
    module->refuse = false;
    confirmAnswer = true;
    asked.clear();
    answers = {QoAnswerYes, QoAnswerNo};
    EXPECT_EQ(carry(true), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(asked, QStringList({kQuestion.arg(name(2024)), kBackup}));
}

TEST_P(YearCarryOverTest, APreviousFileWithoutAdministratorIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(makePrevious(2023, 0, QStringLiteral("202300"), 1));
    previous.SetKind(kind);
    ASSERT_TRUE(previous.Open(name(2023), info));
    exec(previous, QStringLiteral("Delete From OPR Where OPNO='101'"));
    previous.Close();
    answers = {QoAnswerYes};
    EXPECT_EQ(carry(), 0);
    EXPECT_EQ(refusal, QStringLiteral("上年度数据文件“%1”无系统管理员！").arg(name(2023)));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_FALSE(exists(name(2024)));
}

// A child process killed while the new file is complete under its temporary name leaves the
// previous file whole and no new file; killed after the rename, before the previous file's
// commit, it leaves the previous file whole and unlocked beside a complete new file: the new
// year's rows in both, none lost.
TEST_P(YearCarryOverTest, AKilledCarryOverLosesNoRows)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case {
        int digit;
        const char* step;
        bool newFile;
    } cases[] = {{1, "carry-copied", false}, {1, "carry-renamed", true}, {0, "carry-renamed", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + ' ' + std::to_string(c.digit));
        removeFiles();
        ASSERT_NO_FATAL_FAILURE(makePrevious(2015, 3, QStringLiteral("202312"), c.digit));
        const QString before = years(name(2023));
        const auto child = [&] {
            answers = {QoAnswerYes, QoAnswerNo, QoAnswerYes};
            SetYearCarryOverStepHook([&](const char* step) {
                if (std::strcmp(step, c.step) == 0)
                    ::raise(SIGKILL);
            });
            carry();
            ::raise(SIGKILL);
        };
        EXPECT_EXIT(child(), ::testing::KilledBySignal(SIGKILL), "");
        ASSERT_TRUE(settle(name(2023)));
        EXPECT_EQ(years(name(2023)), before);
        EXPECT_EQ(exists(name(2024)), c.newFile);
        if (c.newFile) {
            EXPECT_EQ(years(name(2024)), c.digit ? QStringLiteral("2021,2022,2023,2024 | 2024 2021 202400")
                                                 : QStringLiteral("2024 | 2024 2024 202400"));
        }
    }
    GTEST_FLAG_SET(death_test_style, style);
}

QOLT_ENGINE_SUITE(YearCarryOverTest);

} // namespace
