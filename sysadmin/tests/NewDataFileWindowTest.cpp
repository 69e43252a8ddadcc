#include "sysadmin/tests/NewDataFileFixture.h"
#include "sysadmin/tests/SysAdminFixture.h"

#include "accounts/CwDataType.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/util/QoQuestion.h"
#include "shell/BookDirDlg.h"
#include "shell/BookDirNames.h"
#include "shell/ModuleDataTypes.h"
#include "shell/Opr.h"
#include "shell/Qolt.h"
#include "sysadmin/NewDataFile.h"
#include "sysadmin/SampleDataFile.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

namespace {

// The new data files of the product's application: the sample with the accounting module's
// chart, and the login's dialog that opens a file just made.
class NewDataFileTest : public NewDataFileCase {
protected:
    CQoSession* installModules() override
    {
        app = MakeProductApplication();
        return GetQoSession();
    }
    void removeModules() override { app.reset(); }

    std::unique_ptr<CQolt> app;
};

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

QOLT_ENGINE_SUITE(NewDataFileTest);

class LocalNewDataFileTest : public NewDataFileTest { };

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

INSTANTIATE_TEST_SUITE_P(Local, LocalNewDataFileTest, ::testing::Values(int(QoDbLocal)), EngineName);

} // namespace
