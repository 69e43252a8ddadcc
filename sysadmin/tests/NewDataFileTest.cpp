/*
 * Creates data files through CreateNewDataFile, as local files and as server databases, and checks
 * what each attempt leaves behind. The fixture's create() returns the result code and collects the
 * refusal, openCreated() opens the new file for scalar(), and leftovers() lists whatever remains,
 * temporary names included. A success returns 1, a refusal 0, and a year that should be carried
 * over from an existing file -2. Modules registered by the cases break the building half way, by
 * an error or by killing the process. Derived fixtures separate the cases for both engines from
 * those for one.
 */
#include "sysadmin/tests/NewDataFileFixture.h"

#include "foundation/util/Leftovers.h"
#include "foundation/util/QoQuestion.h"
#include "shell/Opr.h"
#include "sysadmin/NewDataFile.h"
#include "tests/support/LiveChild.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

#include <functional>
#include <memory>

namespace {

// A module whose first rows fail, after looking at what exists under the final name while
// the data file is being built.
class FailingModule : public CQoDataType {
public:
    // The check is passed in as a function because only the case knows the final name, while the
    // moment to look comes inside InitNewDataFile.
    explicit FailingModule(std::function<bool()> finalExists) : m_finalExists(std::move(finalExists)) { }
    void RegisterTemplates() override { SetIdentity(3, QStringLiteral("报表"), 0); }
    int InitNewDataFile(CQodbs* db, int) override
    {
        finalExistedWhileBuilding = m_finalExists();
        // The text set here has to reach the refusal, where the case looks for it; returning 0
        // reports the failure.
        db->SetErrorText(QStringLiteral("报表初始化失败"));
        return 0;
    }
    // Starts as true so that the case also fails if the creation never reaches InitNewDataFile.
    bool finalExistedWhileBuilding = true;

private:
    std::function<bool()> m_finalExists;
};

class NewDataFileTest : public NewDataFileCase { };

TEST_P(NewDataFileTest, ANewDataFileHoldsTheTablesTheIdentityOfItsYearAndTheTwoOperators)
{
    QString created;
    // No question object is passed, so the creation runs without asking. The default input
    // confirms "abc123" as "ABC123", so success also shows that the two entries are compared
    // without regard to case.
    ASSERT_EQ(create(input(), &created), 1) << refusals.join(u'\n').toStdString();
    EXPECT_EQ(created, finalName());
    EXPECT_TRUE(rec.messages.isEmpty()) << refusals.join(u'\n').toStdString();
    // Only the data file itself is left: the temporary name is gone.
    EXPECT_EQ(leftovers(), QStringList(kind == QoDbServer ? finalName() : QStringLiteral("2024.vqd")));

    ASSERT_TRUE(openCreated(created)) << opened.GetLastError().toStdString();
    QStringList tables;
    ASSERT_GE(opened.GetTableNames(tables), 0);
    // The names are compared in lower case so that the spelling an engine reports does not matter.
    for (QString& t : tables)
        t = t.toLower();
    for (const char* table : {"systab", "syscstab", "opr", "pwr", "nomenu", "qovar", "qolog"})
        EXPECT_TRUE(tables.contains(QLatin1String(table))) << table;
    // The formula variables start as the defaults, which are never stored.
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From QoVar")), QStringLiteral("0"));

    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From SysTab")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("Select PY From SysTab")), QStringLiteral("2024"));
    EXPECT_EQ(scalar(QStringLiteral("Select MM From SysTab")), QStringLiteral("2024"));
    // Year 2024 with month 00: no month is closed, and January is the first that can be.
    EXPECT_EQ(scalar(QStringLiteral("Select JT From SysTab")), QStringLiteral("202400"));
    EXPECT_EQ(scalar(QStringLiteral("Select T13 From SysTab")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("Select NA From SysTab")), QStringLiteral("××单位"));
    EXPECT_EQ(scalar(QStringLiteral("Select T1 From SysTab")), QStringLiteral("×××"));

    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From Opr")), QStringLiteral("2"));
    COpr admin;
    ASSERT_EQ(admin.SelectByCode(&opened, QStringLiteral("101")), 1);
    EXPECT_EQ(admin.GetName(), QStringLiteral("管理员"));
    EXPECT_EQ(admin.VerifyPassword(&opened, QStringLiteral("abc123")), 1);
    EXPECT_EQ(admin.VerifyPassword(&opened, QString()), 0);
    EXPECT_EQ(admin.VerifyPassword(&opened, QStringLiteral("abc124")), 0);

    // "102" holds no rights and cannot log in until the administrator gives him a password.
    COpr clerk;
    ASSERT_EQ(clerk.SelectByCode(&opened, QStringLiteral("102")), 1);
    EXPECT_EQ(clerk.GetName(), QStringLiteral("操作员"));
    for (const QString& typed : {QString(), QStringLiteral("!"), QStringLiteral("102")})
        EXPECT_EQ(clerk.VerifyPassword(&opened, typed), 0) << typed.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From PWR")), QStringLiteral("0"));

    int version = 0;
    int build = 0;
    // A return of 0 means the file suits this program; the numbers read from the file come back
    // through the two pointers and must equal the session's own.
    EXPECT_EQ(session->CheckDataFileVersion(&opened, &version, &build), 0) << opened.GetLastError().toStdString();
    EXPECT_EQ(version, session->GetVersionNumber());
    EXPECT_EQ(build, session->GetBuildNumber());
}

TEST_P(NewDataFileTest, AFailureHalfWayLeavesNothingUnderTheFinalName)
{
    const QString target = finalName();
    // The pointer is kept to read the module's flag after the creation. The lambda copies the
    // target name and calls the fixture's exists(), which works for a file and for a database.
    auto* failing = new FailingModule([this, target] { return exists(target); });
    failing->Register();

    EXPECT_EQ(create(input()), 0);
    EXPECT_FALSE(failing->finalExistedWhileBuilding);
    EXPECT_FALSE(exists(target));
    // This covers more than the check above: a temporary file or database left from the failed
    // building would appear here.
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    ASSERT_EQ(refusals.size(), 1);
    // The message names the final name the user asked for, not the temporary one the building was
    // using.
    EXPECT_TRUE(refusals.first().startsWith(QStringLiteral("创建下列数据文件失败：\n") + target + QStringLiteral("！")));
    EXPECT_TRUE(refusals.first().contains(QStringLiteral("报表初始化失败")));
    // The operation tells nobody: its caller shows the refusal.
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
}

TEST_P(NewDataFileTest, AnExistingDataFileIsNeverReplaced)
{
    ASSERT_EQ(create(input()), 1) << refusals.join(u'\n').toStdString();
    QoNewFileField focus = QoNewFileField::None;
    // The second password is valid and confirmed, so the existing file is the only ground for
    // refusal. It differs from the first one so that the check at the end can tell which creation
    // wrote the administrator.
    EXPECT_EQ(create(input(QStringLiteral("2024"), QStringLiteral("other1"), QStringLiteral("other1")), nullptr, &focus), 0);
    EXPECT_EQ(refusals, QStringList(QStringLiteral("下列数据文件已存在：\n%1！").arg(finalName())));
    EXPECT_EQ(focus, QoNewFileField::Year);

    // The first data file keeps its administrator's password.
    ASSERT_TRUE(openCreated(finalName()));
    COpr admin;
    ASSERT_EQ(admin.SelectByCode(&opened, QStringLiteral("101")), 1);
    EXPECT_EQ(admin.VerifyPassword(&opened, QStringLiteral("abc123")), 1);
}

TEST_P(NewDataFileTest, TheYearAfterAnExistingFileCallsForACarryOverInstead)
{
    ASSERT_EQ(create(input(QStringLiteral("2023")), nullptr), 1) << refusals.join(u'\n').toStdString();
    // 2024 itself is still free, but 2023 exists in the same place. The separate code -2 lets the
    // caller tell this from an ordinary refusal, and the message names the 2023 file.
    EXPECT_EQ(create(input(QStringLiteral("2024")), nullptr), -2);
    EXPECT_FALSE(exists(finalName()));
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals.first().contains(finalName(QStringLiteral("2023"))));
}

// The operation leaves its question to the caller, who asks once and runs it again after a
// Yes; a No creates nothing.
TEST_P(NewDataFileTest, CancellingTheQuestionCreatesNothing)
{
    const CNewDataFileInput s = input();
    // The No has to come first: after a Yes the final name would be taken, and the second pass
    // would be refused for that instead.
    for (const int answer : {int(QoAnswerNo), int(QoAnswerYes)}) {
        rec.answers.push_back(answer);
        CQoQuestion question;
        EXPECT_EQ(AskAndRetry(question, [&] { return create(s, nullptr, nullptr, &question); }), answer == QoAnswerYes)
            << answer;
        EXPECT_EQ(exists(finalName()), answer == QoAnswerYes);
    }
    // Two passes, two questions: the run repeated after the Yes does not ask again.
    EXPECT_EQ(rec.questions, QStringList(2, QStringLiteral("真的要创建吗？")));
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_TRUE(refusals.isEmpty());
}

TEST_P(NewDataFileTest, ANewYearRewritesTheYearsOfTheIdentityRow)
{
    QString created;
    ASSERT_EQ(create(input(), &created), 1) << refusals.join(u'\n').toStdString();
    ASSERT_TRUE(openCreated(created));
    // The arguments go to three columns: 2020 becomes the start year MM, 2025 the current year PY,
    // and 202503 the closed period JT.
    EXPECT_EQ(session->PrepareNewYear(&opened, 2020, 2025, QStringLiteral("202503")), 1);
    EXPECT_EQ(scalar(QStringLiteral("Select PY From SysTab")), QStringLiteral("2025"));
    EXPECT_EQ(scalar(QStringLiteral("Select MM From SysTab")), QStringLiteral("2020"));
    EXPECT_EQ(scalar(QStringLiteral("Select JT From SysTab")), QStringLiteral("202503"));
}

// A data file filled from another one (the login's "from a data file"): the source's tables
// without periods are used unasked; a source that cannot be opened refuses and makes nothing.
TEST_P(NewDataFileTest, ADataFileFilledFromASourceOrRefusedWithoutOne)
{
    // The source lives in a folder of its own and is a local file on both engines, so a server
    // database can be filled from it too.
    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    CNewDataFileInput source;
    source.info = CQoConnInfo(QoDbLocal);
    source.location = sources.path();
    source.year = QStringLiteral("2020");
    source.password = source.confirm = QStringLiteral("old1");
    CNewDataFileResult made;
    ASSERT_EQ(CreateNewDataFile(source, made), 1) << made.refusal.toStdString();
    {
        CQodbs db(QoDbLocal);
        ASSERT_TRUE(db.Open(made.created, CQoConnInfo(QoDbLocal)));
        // Marks the source with a unit name that no new file has by default; finding it in the
        // result proves that the row was copied. The enclosing block closes this connection before
        // the file is used as a source.
        ASSERT_TRUE(db.Execute(QStringLiteral("Update SysTab Set NA='某局'")));
    }
    // The missing source comes first because it must create nothing, which leaves the same final
    // name free for the good one.
    const struct Case {
        QString file;
        int done;
    } cases[] = {{sources.filePath(QStringLiteral("missing.vqd")), 0}, {made.created, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        CNewDataFileInput s = input();
        s.templateFile = c.file;
        // This flag makes the source a requirement. A mere template that cannot be opened is
        // skipped with a notice, and the data file is made without it.
        s.fromSource = true;
        refusals.clear();
        CQoQuestion question;
        rec.answers = {QoAnswerYes};
        EXPECT_EQ(AskAndRetry(question, [&] { return create(s, nullptr, nullptr, &question); }), c.done);
        EXPECT_EQ(exists(finalName()), c.done == 1);
        EXPECT_EQ(refusals, c.done ? QStringList() : QStringList(QStringLiteral("打开源数据文件“%1” 失败！").arg(c.file)));
    }
    ASSERT_TRUE(openCreated(finalName()));
    EXPECT_EQ(scalar(QStringLiteral("Select NA From SysTab")), QStringLiteral("某局"));
    // The year and the administrator's password come from the input, not from the source, which
    // has 2020 and "old1".
    EXPECT_EQ(scalar(QStringLiteral("Select PY From SysTab")), QStringLiteral("2024"));
    COpr admin;
    ASSERT_EQ(admin.SelectByCode(&opened, QStringLiteral("101")), 1);
    EXPECT_EQ(admin.VerifyPassword(&opened, QStringLiteral("abc123")), 1);
    EXPECT_EQ(admin.VerifyPassword(&opened, QStringLiteral("old1")), 0);
}

QOLT_ENGINE_SUITE(NewDataFileTest);

// Refusals that come before anything is created, the same on both engines.
struct Refusal {
    const char* year;
    const char* password;
    const char* confirm;
    const char* message;
    QoNewFileField focus;
};

// Cases written for a base fixture do not run again for a derived one, so this suite holds only
// its own and needs its own instantiation.
class NewDataFileRefusalTest : public NewDataFileTest { };

TEST_P(NewDataFileRefusalTest, BadInputIsRefusedWithItsMessage)
{
    // Each row breaks one rule and keeps the others, so the message shows which check refused. The
    // rejected passwords are confirmed correctly: "ab-123" fails for its hyphen, and "abcdefghij"
    // has ten characters where nine are allowed.
    const Refusal cases[] = {
        {"2024", "", "", "管理员密码不能为空！", QoNewFileField::Password},
        {"2024", "abc123", "abc124", "两次输入不一致！请重新确认。", QoNewFileField::Confirm},
        {"2024", "abc123", "", "两次输入不一致！请重新确认。", QoNewFileField::Confirm},
        {"2024", "ab-123", "ab-123", "密码只能由数字和字母组成，最长为9位！", QoNewFileField::Password},
        {"2024", "abcdefghij", "abcdefghij", "密码只能由数字和字母组成，最长为9位！", QoNewFileField::Password},
        {"99", "abc123", "abc123", "年度有误！", QoNewFileField::Year},
        {"", "abc123", "abc123", "年度有误！", QoNewFileField::Year},
    };
    for (const Refusal& c : cases) {
        // create() appends to the list, so it is emptied to compare this row's message alone.
        refusals.clear();
        QoNewFileField focus = QoNewFileField::None;
        EXPECT_EQ(create(input(QString::fromUtf8(c.year), QString::fromUtf8(c.password), QString::fromUtf8(c.confirm)),
                         nullptr, &focus),
                  0)
            << c.message;
        EXPECT_EQ(refusals, QStringList(QString::fromUtf8(c.message)));
        EXPECT_EQ(focus, c.focus) << c.message;
        EXPECT_TRUE(leftovers().isEmpty()) << c.message;
    }
}

QOLT_ENGINE_SUITE(NewDataFileRefusalTest);

class LocalNewDataFileTest : public NewDataFileTest { };

TEST_P(LocalNewDataFileTest, TheLocationLosesItsTrailingSeparatorsAndIsCreatedWithItsParents)
{
    CNewDataFileInput s = input(QStringLiteral("1900"));
    // The escaped text ends in a backslash and a slash, and both have to go: the file is expected
    // at 甲/乙/1900.vqd. Neither folder exists beforehand.
    s.location = dir.path() + QStringLiteral("/甲/乙\\/");
    QString created;
    ASSERT_EQ(create(s, &created), 1) << refusals.join(u'\n').toStdString();
    EXPECT_EQ(created, dir.path() + QStringLiteral("/甲/乙/1900.vqd"));
    EXPECT_TRUE(QFileInfo(created).isFile());
}

TEST_P(LocalNewDataFileTest, AFileOrNothingAsLocationIsRefused)
{
    CNewDataFileInput s = input();
    s.location.clear();
    QoNewFileField focus = QoNewFileField::None;
    EXPECT_EQ(create(s, nullptr, &focus), 0);
    EXPECT_EQ(focus, QoNewFileField::Location);

    QFile file(dir.path() + QStringLiteral("/plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The empty file only has to exist: a plain file cannot serve as the folder.
    file.close();
    s.location = file.fileName();
    EXPECT_EQ(create(s, nullptr, &focus), 0);
    // The list is not cleared between the two attempts, so it holds both messages in order.
    EXPECT_EQ(refusals,
              (QStringList{QStringLiteral("位置为空！"), QStringLiteral("“%1”是一个已存在的文件！").arg(file.fileName())}));
}

// A module whose first rows are being written when the process is killed.
class KilledModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(3, QStringLiteral("报表"), 0); }
    int InitNewDataFile(CQodbs* db, int) override
    {
        // The transaction is left open on purpose, so that its journal is still on disk when the
        // process dies. SIGKILL cannot be caught, so no destructor or clean-up code runs and the
        // files stay as they are.
        db->BeginTrans();
        db->Execute(QStringLiteral("Create Table KilledHere(N Integer)"));
        db->Execute(QStringLiteral("Insert Into KilledHere(N) Values(1)"));
        ::raise(SIGKILL);
        return 0;
    }
};

TEST_P(LocalNewDataFileTest, WhatAKilledCreationLeftGoesAtTheNextAttemptAndNothingElse)
{
    // The child must write into this test's folder, so it is forked, not started afresh.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    // The statement runs in the child only. KilledModule is therefore never registered in this
    // process, and the later creation here can succeed, while the files the child wrote stay in
    // the shared folder.
    EXPECT_EXIT(
        {
            // A forked child draws the parent's random numbers; one drawn here gives it a
            // temporary name of its own, as a separate run would have.
            QRandomGenerator::global()->generate();
            (new KilledModule)->Register();
            create(input());
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // The style is a setting of the whole test program, so the saved value is put back for later
    // death tests.
    GTEST_FLAG_SET(death_test_style, style);

    const QString folder = dir.path() + QStringLiteral("/账套");
    const QStringList killed = leftovers();
    // Without this check an empty folder would pass the loop below unnoticed.
    ASSERT_FALSE(killed.isEmpty());
    EXPECT_FALSE(killed.contains(QStringLiteral("2024.vqd")));
    // Killed inside a transaction: the temporary file's journal is left as well.
    EXPECT_EQ(killed.filter(QRegularExpression(QStringLiteral("-journal\\z"))).size(), 1) << killed.join(u' ').toStdString();
    // A temporary name is the final name, a dot, eight lower-case hex digits and ".tmp"; the
    // journal files add their suffix to it.
    for (const QString& name : killed)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A2024\\.vqd\\.[0-9a-f]{8}\\.tmp(-journal|-wal|-shm)?\\z")).match(name).hasMatch())
            << name.toStdString();

    // The next attempt follows at once, within the second of the killed one. Files of other
    // programs, and the temporary file of a copy of ours that is at work now, stay.
    const QStringList others{QStringLiteral("2024.vqd.bak"), QStringLiteral("2024.vqd.0a1b2c3d.tmp.keep"),
                             QStringLiteral("notes.tmp"), QStringLiteral("2023.vqd.0A1B2C3D.tmp")};
    // Each name misses the temporary form in one way: no hex part, more text after ".tmp", no data
    // file name in front, or hex digits in upper case.
    for (const QString& name : others) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // This name does have the temporary form, unlike the others; what sets it apart is that
    // another live process holds the file.
    const QString atWork = QStringLiteral("2025.vqd.89abcdef.tmp");
    LiveChild otherCopy([path = folder + u'/' + atWork] {
        // Static, so that the object outlives the return of this function and goes on holding the
        // file while the child lives.
        static CQoHeldFile held;
        return held.Create(path, 0644);
    });
    // The creation must not start before the child has its file, or there would be nothing to
    // spare.
    ASSERT_TRUE(otherCopy.Ready());

    QString created;
    ASSERT_EQ(create(input(), &created), 1) << refusals.join(u'\n').toStdString();
    QStringList expected = others;
    expected << QStringLiteral("2024.vqd") << atWork;
    // Both lists are sorted the same way, so the order in which the folder is listed does not
    // matter.
    expected.sort();
    QStringList left = leftovers();
    left.sort();
    EXPECT_EQ(left, expected);
}

// The paths, journals and plain files in these cases exist only for local data files, so the suite
// runs on that engine alone.
INSTANTIATE_TEST_SUITE_P(Local, LocalNewDataFileTest, ::testing::Values(int(QoDbLocal)), EngineName);

class ServerNewDataFileTest : public NewDataFileTest { };

TEST_P(ServerNewDataFileTest, ANumberMustBeDigits)
{
    // The number becomes part of the database name, between "vqd" and the year, so an empty one,
    // one with a letter and one with SQL text are all turned away.
    for (const QString& bad : {QString(), QStringLiteral("12a"), QStringLiteral("x; drop")}) {
        refusals.clear();
        CNewDataFileInput s = input();
        s.number = bad;
        QoNewFileField focus = QoNewFileField::None;
        EXPECT_EQ(create(s, nullptr, &focus), 0);
        EXPECT_EQ(refusals, QStringList(QStringLiteral("序号应该是数字！")));
        EXPECT_EQ(focus, QoNewFileField::Number);
    }
}

TEST_P(ServerNewDataFileTest, ARoleThatMayNotCreateDatabasesGetsTheServersRefusal)
{
    // A role belongs to the whole server and outlasts the case, whose clean-up drops databases
    // only. It is therefore created only if an earlier run has not left it there.
    ASSERT_TRUE(PgTestServer::shared().exec(QStringLiteral("postgres"),
                                            QStringLiteral("do $$ begin if not exists (select 1 from pg_roles where rolname = "
                                                           "'qolt_nocreate') then create role qolt_nocreate login nocreatedb; "
                                                           "end if; end $$")));
    CNewDataFileInput s = input();
    // Only this copy of the connection data changes. The fixture keeps its own user, with which
    // exists(), leftovers() and the clean-up still connect.
    s.info.user = QStringLiteral("qolt_nocreate");
    EXPECT_EQ(create(s), 0);
    EXPECT_FALSE(exists(finalName()));
    EXPECT_TRUE(leftovers().isEmpty());
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals.first().startsWith(QStringLiteral("创建下列数据文件失败：\n") + finalName()));
    // The server's own words must reach the user behind the general message, since they give the
    // real reason.
    EXPECT_TRUE(refusals.first().contains(QStringLiteral("permission denied"))) << refusals.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Server, ServerNewDataFileTest, ::testing::Values(int(QoDbServer)), EngineName);

} // namespace
