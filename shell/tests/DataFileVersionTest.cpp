/*
 * Checks how the version marks in a data file decide whether it may be opened, must be upgraded or
 * is refused, and that an upgrade either completes or leaves no trace. The tests write marks of
 * their choice, ask the application to compare them with its own version and build, and then run
 * the upgrade with a module that can be told to fail. Dropping the log table beforehand gives the
 * upgrade something visible to restore. The last test covers a separate matter: how the answers of
 * several modules are combined into a question or a refusal before an operation.
 */
#include "foundation/database/SysCsTab.h"
#include "foundation/util/QoQuestion.h"
#include "shell/tests/ShellDbFixture.h"

namespace {

class DataFileVersionTest : public ShellDbTest {
protected:
    // Calls the free function with a version and build chosen by the test. The application's own
    // WriteDataFileVersion() takes no such values and writes the running program's.
    void writeMarks(int version, int build)
    {
        ASSERT_TRUE(WriteDataFileVersion(&db, 3, kind, version, build, QStringLiteral("旧软件（A7.0.1版）")));
    }
    // The version text begins with a letter that depends on the engine: S on the server, A
    // otherwise.
    QString letter() const { return isPg() ? QStringLiteral("S") : QStringLiteral("A"); }
    // Counting the rows of a missing table fails, and the helper then yields "<error>". An empty
    // table yields "0" and so counts as present.
    bool hasTable(const QString& name)
    {
        return scalar(QStringLiteral("Select Count(*) From ") + name) != QStringLiteral("<error>");
    }
};

// CheckDataFileVersion() returns 0 for a current file, 1 for an older one that can be upgraded, -1
// for one too old to upgrade directly, -2 for a newer one and -3 when there are no marks.
// DescribeDataFileVersion() gives the sign of the difference, with 1 for another version and 2 for
// another build of the same version.
TEST_P(DataFileVersionTest, ComparesTheMarksWithTheProgram)
{
    int version = 0;
    int build = 0;
    // The file has no marks yet, so this must run before the first write below.
    EXPECT_EQ(app->CheckDataFileVersion(&db, &version, &build), -3);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("无软件版本信息，不能打开"));

    ASSERT_EQ(app->WriteDataFileVersion(&db), 1);
    EXPECT_EQ(app->CheckDataFileVersion(&db, &version, &build), 0);
    EXPECT_EQ(version, 15);
    const int ours = app->GetBuildNumber();
    EXPECT_EQ(build, ours);
    QString described;
    EXPECT_EQ(DescribeDataFileVersion(&db, described), 0);
    EXPECT_TRUE(described.isEmpty());

    struct Case {
        int version;
        int build;
        int result;
        QString text;
        int described;
    };
    const QString writer = QStringLiteral("旧软件（A7.0.1版）");
    // The build decides only between equal versions. Version 13 with a build above ours is still
    // older, and version 16 with build 0 is still newer. Version 13 can be upgraded here, while 12
    // must first go through an older program.
    const Case cases[] = {
        {15, ours - 1, 1, QStringLiteral("这是低版本软件“%1”创建的数据文件，要升级数据吗？").arg(writer), -2},
        {15, ours + 1, -2, QStringLiteral("这是高版本软件“%1”创建的数据文件,不能打开").arg(writer), 2},
        {16, 0, -2, QStringLiteral("这是高版本软件“%1”创建的数据文件,不能打开").arg(writer), 1},
        {13, ours + 1, 1, QStringLiteral("这是低版本软件“%1”创建的数据文件，要升级数据吗？").arg(writer), -1},
        {12, ours, -1,
         QStringLiteral("这是低版本软件“%1”创建的数据文件，不能使用本软件升级到%2版，请按先使用低版软件进行数据升级")
             .arg(writer, letter() + QStringLiteral("8.0.") + QString::number(ours)),
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version * 100 + c.build);
        writeMarks(c.version, c.build);
        EXPECT_EQ(app->CheckDataFileVersion(&db, &version, &build), c.result);
        EXPECT_EQ(db.GetLastError(), c.text);
        EXPECT_EQ(version, c.version);
        // The messages are cleared after the check, so the list being empty below speaks for
        // DescribeDataFileVersion() alone: it hands its text back and shows nothing.
        rec.messages.clear();
        EXPECT_EQ(DescribeDataFileVersion(&db, described), c.described);
        EXPECT_TRUE(rec.messages.isEmpty());
        EXPECT_EQ(described,
                  QStringLiteral("这是%1版本软件“%2”创建的数据文件！").arg(c.described > 0 ? QStringLiteral("高") : QStringLiteral("低"), writer));
    }
}

TEST_P(DataFileVersionTest, AnOlderFileIsUpgradedInOneTransaction)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Drop Table QoLog")));
    // Version 15 with build 7 is the program's own version with an older build, the case for which
    // the check returns 1.
    writeMarks(15, 7);

    // A module that fails half-way leaves the file as it was.
    reports->failUpgrade = true;
    // The module is reached once and fails. The missing log table and the build still at 7 show
    // that neither a repaired table nor new marks were kept.
    EXPECT_EQ(app->RepairTables(&db, 15, 7), 0);
    EXPECT_EQ(reports->upgrades, 1);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("升级失败"));
    EXPECT_FALSE(hasTable(QStringLiteral("QoLog")));
    int version = 0;
    int build = 0;
    EXPECT_EQ(app->CheckDataFileVersion(&db, &version, &build), 1);
    EXPECT_EQ(build, 7);

    reports->failUpgrade = false;
    // The upgrade is repeated on the same connection, so the failed attempt must have left it
    // usable.
    EXPECT_EQ(app->RepairTables(&db, 15, 7), 1) << db.GetLastError().toStdString();
    EXPECT_TRUE(hasTable(QStringLiteral("QoLog")));
    EXPECT_EQ(app->CheckDataFileVersion(&db, &version, &build), 0);
    EXPECT_EQ(build, app->GetBuildNumber());
    int productKind = 0;
    int dbKind = -1;
    QString writer;
    ASSERT_EQ(ReadDataFileVersion(&db, productKind, dbKind, version, build, writer), 3);
    // The upgrade also replaces the writer's name. With a build of 120, say, the version in
    // brackets would read A8.0.120版, or S8.0.120版 on the server.
    EXPECT_EQ(writer, QStringLiteral("澜启星财政预算和会计软件（%1版）").arg(letter() + QStringLiteral("8.0.") + QString::number(app->GetBuildNumber())));
    EXPECT_EQ(dbKind, kind);
}

// The upgrade the data-file window runs keeps the whole file aside: a module failing half-way
// leaves the file as it was and the connection open on it; done, the file is current.
TEST_P(DataFileVersionTest, TheWholeFileUpgradeLeavesTheFileAsItWasOnFailure)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Drop Table QoLog")));
    writeMarks(15, 7);
    int version = 0;
    int build = 0;
    // The failing pass has to come first: once the upgrade succeeds the file is current and there
    // is nothing left to roll back.
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails);
        reports->failUpgrade = fails;
        EXPECT_EQ(app->UpgradeWholeDataFile(&db, 15, 7), fails ? 0 : 1) << db.GetLastError().toStdString();
        if (fails) {
            EXPECT_EQ(db.GetLastError(), QStringLiteral("升级失败")) << "the reason outlives the file's rollback";
        }
        // Both outcomes must end outside a transaction and with the connection open, because the
        // caller goes on using it.
        EXPECT_FALSE(db.IsInTransaction());
        ASSERT_TRUE(db.IsOpen());
        EXPECT_EQ(hasTable(QStringLiteral("QoLog")), !fails);
        EXPECT_EQ(app->CheckDataFileVersion(&db, &version, &build), fails ? 1 : 0);
    }
    EXPECT_EQ(build, app->GetBuildNumber());
}

TEST_P(DataFileVersionTest, ModulesAreAskedBeforeAnOperation)
{
    // A module that returns a fixed answer to each operation: 2 raises a doubt, 0 objects. Its
    // message is the same either way, so only the answer decides the outcome.
    struct Objecting : TestModule {
        Objecting(int id, int answer) : TestModule(id, QStringLiteral("模块%1").arg(id)), answer(answer) {}
        int CheckOperation(CQodbs*, int, int, QString& message, CQoQuestion*) override
        {
            message = QStringLiteral("有未记账凭证\n");
            return answer;
        }
        int answer;
    };
    // A doubt is a question for the caller; its Yes lets the operation go on.
    (new Objecting(7, 2))->Register();
    CQoQuestion question;
    QString refusal;
    // The first call cannot go on and returns 0 with the question pending. The caller answers it
    // and calls again with the same object, which carries the Yes into the second call; only then
    // is the result 1.
    EXPECT_EQ(app->ConfirmWithModules(&db, 2024, 12, question, &refusal), 0);
    ASSERT_TRUE(question.IsPending());
    EXPECT_TRUE(question.GetText().endsWith(QStringLiteral("<模块7模块>\n有未记账凭证\n\n继续吗？")));
    EXPECT_EQ(question.GetButtons(), int(QoMsgYesNoCancel));
    EXPECT_TRUE(refusal.isEmpty());
    EXPECT_TRUE(question.Answer(QoAnswerYes));
    EXPECT_EQ(app->ConfirmWithModules(&db, 2024, 12, question, &refusal), 1);
    // An objection refuses, whatever was granted, with every module's words.
    (new Objecting(8, 0))->Register();
    // Module 7's doubt was granted, yet module 8's 0 outweighs it. The result is a refusal text
    // holding the words of both, and no question is left to answer.
    EXPECT_EQ(app->ConfirmWithModules(&db, 2024, 12, question, &refusal), 0);
    EXPECT_FALSE(question.IsPending());
    EXPECT_EQ(refusal, QStringLiteral("<模块7模块>\n有未记账凭证\n\n<模块8模块>\n有未记账凭证\n\n不能继续执行！"));
    // The modules' doubts and objections reach the caller through the parameters only, so nothing
    // was shown to the operator on the way.
    EXPECT_TRUE(rec.questions.isEmpty());
    EXPECT_TRUE(rec.messages.isEmpty());
}

QOLT_ENGINE_SUITE(DataFileVersionTest);

} // namespace
