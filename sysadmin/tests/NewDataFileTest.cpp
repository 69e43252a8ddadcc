#include "foundation/database/Qodbs.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "controls/dialogs/CQoEdit.h"
#include "shell/BookDirDlg.h"
#include "shell/BookDirNames.h"
#include "foundation/util/Leftovers.h"
#include "foundation/util/QoQuestion.h"
#include "shell/Opr.h"
#include "shell/QoApp.h"
#include "shell/ModuleDataTypes.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/GlDataType.h"
#include "sysadmin/NewDataFile.h"
#include "sysadmin/SampleDataFile.h"
#include "accounts/CwDataType.h"
#include "tests/support/LiveChild.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// A module whose first rows fail, after looking at what exists under the final name while
// the data file is being built.
class FailingModule : public CQoDataType {
public:
    explicit FailingModule(std::function<bool()> finalExists) : m_finalExists(std::move(finalExists)) { }
    void RegisterTemplates() override { SetIdentity(3, QStringLiteral("报表"), 0); }
    int InitNewDataFile(CQodbs* db, int) override
    {
        finalExistedWhileBuilding = m_finalExists();
        db->SetErrorText(QStringLiteral("报表初始化失败"));
        return 0;
    }
    bool finalExistedWhileBuilding = true;

private:
    std::function<bool()> m_finalExists;
};

// The product with the management module installed, and a place for new data files of each
// engine: a fresh folder, or a fresh account-set number on the test server.
class NewDataFileTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        kind = GetParam();
        if (kind == QoDbServer) {
            QOLT_REQUIRE_PG();
            info = PgTestInfo();
            // Other cases of the run make and list server data files at the same time.
            names = std::make_unique<PgTestLock>(kPgDataFileNamesLock);
            number = QString::number(PgTestServer::shared().nextNumber());
        } else {
            ASSERT_TRUE(dir.isValid());
            info = CQoConnInfo(QoDbLocal);
        }
        InstallManagementModule();
        app = std::make_unique<CQolt>();
        app->RegisterDataTypes();
    }

    void TearDown() override
    {
        opened.Close();
        app.reset();
        if (kind == QoDbServer && PgTestServer::shared().isRunning()) {
            for (const QString& name : listServerDatabases())
                PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("drop database ") + name);
        }
    }

    CNewDataFileInput input(const QString& year = QStringLiteral("2024"), const QString& password = QStringLiteral("abc123"),
                            const QString& confirm = QStringLiteral("ABC123")) const
    {
        CNewDataFileInput s;
        s.kind = kind;
        s.info = info;
        s.location = dir.path() + QStringLiteral("/账套");
        s.number = number;
        s.year = year;
        s.password = password;
        s.confirm = confirm;
        return s;
    }

    QString finalName(const QString& year = QStringLiteral("2024")) const
    {
        return kind == QoDbServer ? QStringLiteral("vqd") + number + year : dir.path() + QStringLiteral("/账套/") + year + QStringLiteral(".vqd");
    }

    // Every database of this test's number, or every file of the data folder: what a
    // creation left behind.
    QStringList leftovers()
    {
        if (kind == QoDbServer)
            return listServerDatabases();
        return QDir(dir.path() + QStringLiteral("/账套")).entryList(QDir::Files | QDir::Hidden);
    }

    QStringList listServerDatabases()
    {
        CQodbs master(QoDbServer);
        QStringList names;
        if (master.Open(QStringLiteral("postgres"), info))
            master.QueryColumns(QStringLiteral("Select datname From pg_database Where datname Like 'vqd%1%' Order By datname")
                                    .arg(number),
                                &names, 1);
        return names;
    }

    bool exists(const QString& name)
    {
        if (kind != QoDbServer)
            return QFileInfo::exists(name);
        return listServerDatabases().contains(name);
    }

    bool openCreated(const QString& name)
    {
        opened.SetKind(kind);
        return opened.Open(name, info);
    }

    QString scalar(const QString& sql)
    {
        QStringList col;
        return opened.QueryColumns(sql, &col, 1) == 1 ? col.first() : QStringLiteral("<none>");
    }

    // Creates as the dialog does, the refusal collected for the case instead of shown.
    int create(const CNewDataFileInput& s, QString* created = nullptr, QoNewFileField* focus = nullptr,
               CQoQuestion* question = nullptr)
    {
        CNewDataFileResult result;
        const int done = CreateNewDataFile(s, result, question);
        if (!result.refusal.isEmpty())
            refusals << result.refusal;
        if (created)
            *created = result.created;
        if (focus)
            *focus = result.focus;
        return done;
    }

    int kind = 0;
    std::unique_ptr<PgTestLock> names;
    QString number;
    QTemporaryDir dir;
    CQoConnInfo info;
    MessageRecorder rec;
    QStringList refusals;
    std::unique_ptr<CQolt> app;
    CQodbs opened;
};

TEST_P(NewDataFileTest, ANewDataFileHoldsTheTablesTheIdentityOfItsYearAndTheTwoOperators)
{
    QString created;
    ASSERT_EQ(create(input(), &created), 1) << refusals.join(u'\n').toStdString();
    EXPECT_EQ(created, finalName());
    EXPECT_TRUE(rec.messages.isEmpty()) << refusals.join(u'\n').toStdString();
    // Only the data file itself is left: the temporary name is gone.
    EXPECT_EQ(leftovers(), QStringList(kind == QoDbServer ? finalName() : QStringLiteral("2024.vqd")));

    ASSERT_TRUE(openCreated(created)) << opened.GetLastError().toStdString();
    QStringList tables;
    ASSERT_GE(opened.GetTableNames(tables), 0);
    for (QString& t : tables)
        t = t.toLower();
    for (const char* table : {"systab", "syscstab", "opr", "pwr", "nomenu", "qovar", "qolog"})
        EXPECT_TRUE(tables.contains(QLatin1String(table))) << table;
    // The formula variables start as the defaults, which are never stored.
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From QoVar")), QStringLiteral("0"));

    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From SysTab")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("Select PY From SysTab")), QStringLiteral("2024"));
    EXPECT_EQ(scalar(QStringLiteral("Select MM From SysTab")), QStringLiteral("2024"));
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
    EXPECT_EQ(app->CheckDataFileVersion(&opened, &version, &build), 0) << opened.GetLastError().toStdString();
    EXPECT_EQ(version, app->GetVersionNumber());
    EXPECT_EQ(build, app->GetBuildNumber());
}

TEST_P(NewDataFileTest, AFailureHalfWayLeavesNothingUnderTheFinalName)
{
    const QString target = finalName();
    auto* failing = new FailingModule([this, target] { return exists(target); });
    failing->Register();

    EXPECT_EQ(create(input()), 0);
    EXPECT_FALSE(failing->finalExistedWhileBuilding);
    EXPECT_FALSE(exists(target));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals.first().startsWith(QStringLiteral("创建下列数据文件失败：\n") + target + QStringLiteral("！")));
    EXPECT_TRUE(refusals.first().contains(QStringLiteral("报表初始化失败")));
    // The operation tells nobody: its caller shows the refusal.
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
}

TEST_P(NewDataFileTest, AnExistingDataFileIsNeverReplaced)
{
    ASSERT_EQ(create(input()), 1) << refusals.join(u'\n').toStdString();
    QoNewFileField focus = QoNewFileField::None;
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
    for (const int answer : {int(QoAnswerNo), int(QoAnswerYes)}) {
        rec.answers.push_back(answer);
        CQoQuestion question;
        EXPECT_EQ(AskAndRetry(question, [&] { return create(s, nullptr, nullptr, &question); }), answer == QoAnswerYes)
            << answer;
        EXPECT_EQ(exists(finalName()), answer == QoAnswerYes);
    }
    EXPECT_EQ(rec.questions, QStringList(2, QStringLiteral("真的要创建吗？")));
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_TRUE(refusals.isEmpty());
}

TEST_P(NewDataFileTest, ANewYearRewritesTheYearsOfTheIdentityRow)
{
    QString created;
    ASSERT_EQ(create(input(), &created), 1) << refusals.join(u'\n').toStdString();
    ASSERT_TRUE(openCreated(created));
    EXPECT_EQ(app->PrepareNewYear(&opened, 2020, 2025, QStringLiteral("202503")), 1);
    EXPECT_EQ(scalar(QStringLiteral("Select PY From SysTab")), QStringLiteral("2025"));
    EXPECT_EQ(scalar(QStringLiteral("Select MM From SysTab")), QStringLiteral("2020"));
    EXPECT_EQ(scalar(QStringLiteral("Select JT From SysTab")), QStringLiteral("202503"));
}

// The samples a new data file may start from: the government chart built on first use, a unit's
// data file in a sub-folder, and a file that is no data file, which the list leaves out. A data
// file made from the government sample holds every account of the chart with its class and
// direction, the new year, and only the new administrator's password; a sample that cannot be
// opened leaves the data file made as without one, and says so.
TEST_P(NewDataFileTest, ADataFileStartsFromASampleOrWithoutTheOneThatCannotBeOpened)
{
    // The chart lives in the accounting module's tables.
    struct Accounting {
        Accounting() { InstallAccountingModules(); }
        ~Accounting()
        {
            SetDataTypeMaker(QoModuleAccounting, nullptr);
            SetDataTypeMaker(QoModuleCashier, nullptr);
        }
    } accounting;
    app.reset();
    app = std::make_unique<CQolt>();
    app->RegisterDataTypes();

    QTemporaryDir samples;
    ASSERT_TRUE(samples.isValid());
    QString error;
    ASSERT_TRUE(EnsureGovernmentSample(samples.path(), &error)) << error.toStdString();
    const QString government = samples.filePath(GovernmentSampleFileName());
    CNewDataFileInput unit;
    unit.info = CQoConnInfo(QoDbLocal);
    unit.location = samples.filePath(QStringLiteral("sub"));
    unit.year = QStringLiteral("2026");
    unit.password = unit.confirm = QStringLiteral("old1");
    CNewDataFileResult made;
    ASSERT_EQ(CreateNewDataFile(unit, made), 1) << made.refusal.toStdString();
    QFile broken(samples.filePath(QStringLiteral("broken.vqd")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no data file");
    broken.close();
    QStringList texts;
    QStringList paths;
    EXPECT_EQ(ListTemplateDataFiles(samples.path(), texts, paths), 2);
    EXPECT_EQ(texts, QStringList({QStringLiteral("××单位(2026)"),
                                  QStringLiteral("行政事业单位（政府会计制度）(%1)").arg(QDate::currentDate().year())}));
    EXPECT_EQ(paths, QStringList({made.created, government}));
    // A sample already there is kept as it is.
    const QDateTime written = QFileInfo(government).lastModified();
    ASSERT_TRUE(EnsureGovernmentSample(samples.path()));
    EXPECT_EQ(QFileInfo(government).lastModified(), written);

    CNewDataFileInput s = input();
    s.templateFile = government;
    rec.answers = {QoAnswerYes, QoAnswerYes};
    CQoQuestion question;
    ASSERT_EQ(AskAndRetry(question, [&] { return create(s, nullptr, nullptr, &question); }), 1)
        << refusals.join(u'\n').toStdString();
    EXPECT_EQ(rec.questions, QStringList({QStringLiteral("真的要创建吗？"),
                                          QStringLiteral("想使用＜%1＞作为新建数据文件的模板吗？").arg(government)}));
    ASSERT_TRUE(openCreated(finalName()));
    QFile csv(QStringLiteral(QOLT_SOURCE_DIR "/resources/gov-chart-of-accounts.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly | QIODevice::Text));
    const QHash<QString, QString> classOf{{"资产", "0"},   {"负债", "1"},     {"净资产", "3"},   {"收入", "5"},
                                          {"费用", "6"},   {"预算收入", "7"}, {"预算支出", "8"}, {"预算结余", "9"}};
    QHash<QString, QString> expected;
    QTextStream in(&csv);
    in.readLine();
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(u',');
        if (f.size() >= 5)
            expected.insert(f.at(0), classOf.value(f.at(3)) + (f.at(4) == QStringLiteral("借") ? " 1" : " -1"));
    }
    QStringList cols[3];
    ASSERT_EQ(opened.QueryColumns(QStringLiteral("Select KNO,LB,F From CWPRG10"), cols, 3), int(expected.size()));
    for (int i = 0; i < cols[0].size(); ++i)
        EXPECT_EQ(cols[1].at(i).mid(1, 1) + u' ' + cols[2].at(i).trimmed(), expected.value(cols[0].at(i))) << cols[0].at(i).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("Select PY From SysTab")), QStringLiteral("2024"));
    EXPECT_EQ(scalar(QStringLiteral("Select MM From SysTab")), QStringLiteral("2024"));
    EXPECT_EQ(scalar(QStringLiteral("Select JT From SysTab")), QStringLiteral("202400"));
    EXPECT_EQ(scalar(QStringLiteral("Select NA From SysTab")), QStringLiteral("行政事业单位（政府会计制度）"));
    COpr admin;
    ASSERT_EQ(admin.SelectByCode(&opened, QStringLiteral("101")), 1);
    EXPECT_EQ(admin.VerifyPassword(&opened, QStringLiteral("ABC123")), 1);
    COpr clerk;
    ASSERT_EQ(clerk.SelectByCode(&opened, QStringLiteral("102")), 1);
    EXPECT_FALSE(clerk.HasPassword());
    int version = 0;
    int build = 0;
    EXPECT_EQ(app->CheckDataFileVersion(&opened, &version, &build), 0) << opened.GetLastError().toStdString();
    opened.Close();

    // A sample that cannot be opened: the data file as without one, with a notice.
    const QString missing = samples.filePath(QStringLiteral("gone.vqd"));
    CNewDataFileInput other = input(QStringLiteral("2030"));
    other.templateFile = missing;
    CNewDataFileResult result;
    ASSERT_EQ(CreateNewDataFile(other, result), 1) << result.refusal.toStdString();
    EXPECT_EQ(result.notice, QStringLiteral("打开模板数据文件“%1” 失败，模板未被使用！").arg(missing));
    EXPECT_FALSE(QFileInfo::exists(missing));
    ASSERT_TRUE(openCreated(result.created));
    EXPECT_EQ(scalar(QStringLiteral("Select NA From SysTab")), QStringLiteral("××单位"));
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From CWPRG10")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From Opr")), QStringLiteral("2"));
}

// A data file filled from another one (the login's "from a data file"): the source's tables
// without periods are used unasked; a source that cannot be opened refuses and makes nothing.
TEST_P(NewDataFileTest, ADataFileFilledFromASourceOrRefusedWithoutOne)
{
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
        ASSERT_TRUE(db.Execute(QStringLiteral("Update SysTab Set NA='某局'")));
    }
    const struct Case {
        QString file;
        int done;
    } cases[] = {{sources.filePath(QStringLiteral("missing.vqd")), 0}, {made.created, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        CNewDataFileInput s = input();
        s.templateFile = c.file;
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

class NewDataFileRefusalTest : public NewDataFileTest { };

TEST_P(NewDataFileRefusalTest, BadInputIsRefusedWithItsMessage)
{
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
    file.close();
    s.location = file.fileName();
    EXPECT_EQ(create(s, nullptr, &focus), 0);
    EXPECT_EQ(refusals,
              (QStringList{QStringLiteral("位置为空！"), QStringLiteral("“%1”是一个已存在的文件！").arg(file.fileName())}));
}

// The account-set folder is judged by one rule when a data file is made in it and when the
// direct-mode login names it: a folder never climbs out of the place it names, and any other
// name the file system takes is fine. What creation accepts, the login opens.
TEST_P(LocalNewDataFileTest, CreationAndLoginAcceptTheSameFolders)
{
    struct FolderCase {
        const char* folder; // below the test's folder
        bool accepted;
    };
    const FolderCase cases[] = {
        {"it's \"x\"; --%_\\中文", true},
        {"a*b?<c>|d", true},
        {"甲/乙", true},
        {"..x/...", true},
        {"./丙", true},
        {"..", false},
        {"../逃出", false},
        {"丁/../戊", false},
        {"丁\\..\\戊", false},
        {"a\tb", false},
    };
    for (const FolderCase& c : cases) {
        const QString folder = dir.path() + u'/' + QString::fromUtf8(c.folder);
        SCOPED_TRACE(folder.toStdString());
        refusals.clear();
        CNewDataFileInput s = input();
        s.location = folder;
        QString created;
        QoNewFileField focus = QoNewFileField::None;
        EXPECT_EQ(create(s, &created, &focus), c.accepted ? 1 : 0) << refusals.join(u'|').toStdString();
        QString message;
        EXPECT_EQ(CheckDirectFields(QoDbLocal, folder, QStringLiteral("2024"), &message), c.accepted ? 0 : 1055);
        if (!c.accepted) {
            EXPECT_EQ(refusals, QStringList(QStringLiteral("指定的账套夹不正确！")));
            EXPECT_EQ(focus, QoNewFileField::Location);
            EXPECT_EQ(message, QStringLiteral("指定的账套夹不正确！"));
            continue;
        }
        ASSERT_TRUE(QFileInfo(created).isFile());

        // The direct-mode login with the folder typed opens the file just made.
        CSysTab last;
        last.dbKind = QoDbLocal;
        last.loginMode = 1;
        last.rootDir = dir.path();
        CBookDirDlg login(last);
        login.show();
        login.AccountSetEdit()->setText(folder);
        login.YearEdit()->setText(QStringLiteral("2024"));
        login.OperatorEdit()->setText(QStringLiteral("101"));
        login.PasswordEdit()->setText(QStringLiteral("abc123"));
        login.OnOK();
        EXPECT_EQ(login.result(), QDialog::Accepted) << rec.messages.join(u'|').toStdString();
        EXPECT_EQ(QFileInfo(login.Record().dataFile).canonicalFilePath(), QFileInfo(created).canonicalFilePath());
        login.reject();
    }
}

// A module whose first rows are being written when the process is killed.
class KilledModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(3, QStringLiteral("报表"), 0); }
    int InitNewDataFile(CQodbs* db, int) override
    {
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
    EXPECT_EXIT(
        {
            // A forked child draws the parent's random numbers; one drawn here gives it a
            // temporary name of its own, as a separate run would have.
            QRandomGenerator::global()->generate();
            (new KilledModule)->Register();
            create(input());
        },
        ::testing::KilledBySignal(SIGKILL), "");
    GTEST_FLAG_SET(death_test_style, style);

    const QString folder = dir.path() + QStringLiteral("/账套");
    const QStringList killed = leftovers();
    ASSERT_FALSE(killed.isEmpty());
    EXPECT_FALSE(killed.contains(QStringLiteral("2024.vqd")));
    // Killed inside a transaction: the temporary file's journal is left as well.
    EXPECT_EQ(killed.filter(QRegularExpression(QStringLiteral("-journal\\z"))).size(), 1) << killed.join(u' ').toStdString();
    for (const QString& name : killed)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A2024\\.vqd\\.[0-9a-f]{8}\\.tmp(-journal|-wal|-shm)?\\z")).match(name).hasMatch())
            << name.toStdString();

    // The next attempt follows at once, within the second of the killed one. Files of other
    // programs, and the temporary file of a copy of ours that is at work now, stay.
    const QStringList others{QStringLiteral("2024.vqd.bak"), QStringLiteral("2024.vqd.0a1b2c3d.tmp.keep"),
                             QStringLiteral("notes.tmp"), QStringLiteral("2023.vqd.0A1B2C3D.tmp")};
    for (const QString& name : others) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString atWork = QStringLiteral("2025.vqd.89abcdef.tmp");
    LiveChild otherCopy([path = folder + u'/' + atWork] {
        static CQoHeldFile held;
        return held.Create(path, 0644);
    });
    ASSERT_TRUE(otherCopy.Ready());

    QString created;
    ASSERT_EQ(create(input(), &created), 1) << refusals.join(u'\n').toStdString();
    QStringList expected = others;
    expected << QStringLiteral("2024.vqd") << atWork;
    expected.sort();
    QStringList left = leftovers();
    left.sort();
    EXPECT_EQ(left, expected);
}

INSTANTIATE_TEST_SUITE_P(Local, LocalNewDataFileTest, ::testing::Values(int(QoDbLocal)), EngineName);

class ServerNewDataFileTest : public NewDataFileTest { };

TEST_P(ServerNewDataFileTest, ANumberMustBeDigits)
{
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
    ASSERT_TRUE(PgTestServer::shared().exec(QStringLiteral("postgres"),
                                            QStringLiteral("do $$ begin if not exists (select 1 from pg_roles where rolname = "
                                                           "'qolt_nocreate') then create role qolt_nocreate login nocreatedb; "
                                                           "end if; end $$")));
    CNewDataFileInput s = input();
    s.info.user = QStringLiteral("qolt_nocreate");
    EXPECT_EQ(create(s), 0);
    EXPECT_FALSE(exists(finalName()));
    EXPECT_TRUE(leftovers().isEmpty());
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals.first().startsWith(QStringLiteral("创建下列数据文件失败：\n") + finalName()));
    EXPECT_TRUE(refusals.first().contains(QStringLiteral("permission denied"))) << refusals.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Server, ServerNewDataFileTest, ::testing::Values(int(QoDbServer)), EngineName);

} // namespace
