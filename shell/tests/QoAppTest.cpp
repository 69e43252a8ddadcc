/*
 * Drives the application objects as a caller would: command line parsing, start-up through the
 * login to the main frame, module registration, the rights list, identity texts and the session.
 * Where start-up has to run unattended, RecordingQolt takes the place of the product and answers
 * the login with a preset result. Free functions such as FindDataType and GetProgramVersion take
 * no application argument, so what they return depends on which application object is alive at
 * that point. The fixture clears the stored settings before each of its cases, because start-up
 * reads them.
 */
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/ModuleDataTypes.h"
#include "shell/QoDTTree.h"
#include "shell/QoMainFrm.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

class AppTest : public ::testing::Test {
protected:
    // The store outlives a case, so without this the tab label written by one case could rename
    // module 1 in a later one.
    void SetUp() override { ResetShellSettings(); }
};

// A product whose login is recorded instead of shown.
class RecordingQolt : public CQolt {
public:
    // InitInstance reaches the login through this virtual function. A false result plays the user
    // who cancels.
    bool Login(const QString& file) override
    {
        ++logins;
        loginFile = file;
        return loginResult;
    }
    int logins = 0;
    QString loginFile;
    // True unless a case clears it before InitInstance, so start-up normally goes on to the frame.
    bool loginResult = true;
};

// One row of the table: the arguments without the program name, whether parsing accepts them, and
// the file expected. In refused rows the file is only a filler and is not compared.
struct CommandLineCase {
    QStringList args;
    bool starts;
    QString file;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> { };

TEST_P(CommandLineTest, AcceptsNothingOrOneFile)
{
    const CommandLineCase& c = GetParam();
    // Not empty on purpose: an accepted command line without a file has to turn this into an empty
    // string, not leave it as it was.
    QString file = QStringLiteral("stale");
    EXPECT_EQ(CQoApp::ParseCommandLine(c.args, &file), c.starts);
    // What a refused command line leaves in the file is not fixed here, so a caller has to look at
    // the result first.
    if (c.starts) {
        EXPECT_EQ(file, c.file);
    }
}

// Accepted are no argument, one file, and --print-to with a printer name, with or without a file
// after it. The option has to come first: {"--print-to", "HP 1020"} starts with no file, but
// {"a.vqd", "--print-to", "HP"} does not start. An empty argument and a blank printer name are
// refused as well, not treated as missing.
INSTANTIATE_TEST_SUITE_P(
    Shell, CommandLineTest,
    ::testing::Values(CommandLineCase{{}, true, QString()},
                      CommandLineCase{{QStringLiteral("/home/a/2024.vqd")}, true, QStringLiteral("/home/a/2024.vqd")},
                      CommandLineCase{{QStringLiteral("账套.vqd")}, true, QStringLiteral("账套.vqd")},
                      CommandLineCase{{QStringLiteral("-p")}, false, QString()},
                      CommandLineCase{{QStringLiteral("--print"), QStringLiteral("a.vqd")}, false, QString()},
                      CommandLineCase{{QStringLiteral("a.vqd"), QStringLiteral("b.vqd")}, false, QString()},
                      CommandLineCase{{QString()}, false, QString()},
                      CommandLineCase{{QStringLiteral("--print-to"), QStringLiteral("HP 1020"), QStringLiteral("a.vqd")}, true,
                                      QStringLiteral("a.vqd")},
                      CommandLineCase{{QStringLiteral("--print-to"), QStringLiteral("HP 1020")}, true, QString()},
                      CommandLineCase{{QStringLiteral("--print-to")}, false, QString()},
                      CommandLineCase{{QStringLiteral("--print-to"), QStringLiteral(" ")}, false, QString()},
                      CommandLineCase{{QStringLiteral("a.vqd"), QStringLiteral("--print-to"), QStringLiteral("HP")}, false,
                                      QString()}));

TEST(CommandLinePrintTo, ThePrinterOfQuickPrintsComesFromTheCommandLine)
{
    QString file;
    QString printer = QStringLiteral("stale");
    ASSERT_TRUE(CQoApp::ParseCommandLine({QStringLiteral("--print-to"), QStringLiteral("HP 1020"), QStringLiteral("a.vqd")},
                                         &file, &printer));
    EXPECT_EQ(printer, QStringLiteral("HP 1020"));
    // The same variable is passed again. Without the option the printer has to be emptied, or a
    // name from an earlier parse would live on.
    ASSERT_TRUE(CQoApp::ParseCommandLine({QStringLiteral("a.vqd")}, &file, &printer));
    EXPECT_EQ(printer, QString());
}

TEST_F(AppTest, StartUpPassesTheFileToTheLoginAndShowsTheFrame)
{
    RecordingQolt app;
    ASSERT_TRUE(app.InitInstance({QStringLiteral("/tmp/2024.vqd")}));
    EXPECT_EQ(app.logins, 1);
    EXPECT_EQ(app.loginFile, QStringLiteral("/tmp/2024.vqd"));
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_FALSE(app.MainFrame()->isMinimized());
    EXPECT_FALSE(app.IsStarting());
    // The data-file type went to the user's own desktop folders.
    const QString data = TestEnv::tempRoot() + QStringLiteral("/data");
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/applications/vqdFile.desktop")));
    // Pairs with an InitInstance that succeeded; the cases where it returns false do not call it.
    app.ExitInstance();
}

TEST_F(AppTest, OtherCommandLinesEndBeforeTheLogin)
{
    for (const QStringList& args : {QStringList{QStringLiteral("-p"), QStringLiteral("a.vqd")},
                                    QStringList{QStringLiteral("a.vqd"), QStringLiteral("b.vqd")}}) {
        // A new application for each command line keeps the login counter starting at zero. Zero
        // logins and no frame show that the arguments are judged before anything is asked or
        // built.
        RecordingQolt app;
        EXPECT_FALSE(app.InitInstance(args));
        EXPECT_EQ(app.logins, 0);
        EXPECT_EQ(app.MainFrame(), nullptr);
    }
}

TEST_F(AppTest, CancelledLoginEndsTheProgram)
{
    RecordingQolt app;
    // Has to be set before InitInstance, which calls the login itself.
    app.loginResult = false;
    EXPECT_FALSE(app.InitInstance({}));
    // Exactly one login: a cancel is not followed by a second request, and the frame is not made
    // before the login has succeeded.
    EXPECT_EQ(app.logins, 1);
    EXPECT_EQ(app.MainFrame(), nullptr);
}

TEST_F(AppTest, ModulesRegisterInTheirFixedOrder)
{
    CQolt app;
    app.RegisterDataTypes();
    QStringList captions;
    QList<int> ids;
    for (CQoDataType* type : app.DataTypes()) {
        captions << type->Caption();
        ids << type->ModuleId();
    }
    // The order of registration is not the order of the ids: module 4 stands at index 1 and module
    // 2 at index 3. FindDataType therefore has to search by id and cannot use the id as an index.
    EXPECT_EQ(captions, (QStringList{"管理", "预算", "会计账务", "出纳账务", "报表"}));
    EXPECT_EQ(ids, (QList<int>{0, 4, 1, 2, 3}));
    EXPECT_EQ(FindDataType(2)->Caption(), QStringLiteral("出纳账务"));
    FindDataType(2)->SetEnabled(false);
    // With true as second argument a disabled module counts as not found. An unknown id such as 7
    // gives null in either case, so callers have to check the result.
    EXPECT_EQ(FindDataType(2, true), nullptr);
    EXPECT_EQ(FindDataType(7), nullptr);
}

TEST_F(AppTest, TabLabelSettingRenamesTheModuleFromTheFirstTreeOn)
{
    // The label has to be stored before InitInstance, since the tree built there already shows it.
    // The number in the value name is the module id: tablabel_1 renames module 1 and leaves module
    // 4 alone.
    CQoRegKey reg;
    ASSERT_TRUE(reg.WriteString(QoRegRoot::CurrentUser, QStringLiteral("Software\\verolan\\Qolt\\8.0"),
                                QStringLiteral("tablabel_1"), QStringLiteral("总账")));
    RecordingQolt app;
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_EQ(FindDataType(1)->Caption(), QStringLiteral("总账"));
    EXPECT_EQ(FindDataType(4)->Caption(), QStringLiteral("预算"));
    CQoDTTree* tree = GetFunctionTree();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* root = tree->RootItem();
    ASSERT_NE(root, nullptr);
    // Stops the case before the loop if a branch is missing or extra; the names below must also
    // follow the registration order.
    ASSERT_EQ(root->childCount(), 5);
    QStringList tops;
    for (int i = 0; i < root->childCount(); ++i) {
        tops << root->child(i)->text(0);
        // A module with nothing of its own yet shows only its branch.
        EXPECT_EQ(root->child(i)->childCount(), 0);
    }
    EXPECT_EQ(tops, (QStringList{"管理", "预算", "总账", "出纳账务", "报表"}));
    app.ExitInstance();
}

// Supplies one code of each length that matters for the prefix: two characters, four characters
// and one. Codes and names are parallel lists, so entry n of one belongs to entry n of the other.
class RightsModule : public CBbStandInDataType {
public:
    void GetRights(QStringList& codes, QStringList& names) override
    {
        codes << QStringLiteral("05") << QStringLiteral("0599") << QStringLiteral("3");
        names << QStringLiteral("报表编辑") << QStringLiteral("其他") << QStringLiteral("单字");
    }
};

// Gives the system module, id 0, a two-character code, which shows that the id is written with two
// digits: "01" becomes "0001".
class ManagementRights : public CQoSysDataType {
public:
    void GetRights(QStringList& codes, QStringList& names) override
    {
        codes << QStringLiteral("01");
        names << QStringLiteral("操作员管理");
    }
};

TEST_F(AppTest, AllRightsPutTheModuleIdInFrontOfTwoCharacterCodes)
{
    // Has to exist before the modules, because Register is given no application. The general
    // application brings no modules of its own, so the result holds only rights of the three
    // registered here.
    CQoApp app;
    (new ManagementRights)->Register();
    (new CZbStandInDataType)->Register();
    (new RightsModule)->Register();
    // The old entry must be gone afterwards, so GetAllRights replaces the list. From module 3,
    // "05" becomes "0305", while "0599" and "3" stay as they are.
    QStringList codes{QStringLiteral("stale")};
    QStringList names;
    app.GetAllRights(codes, names);
    EXPECT_EQ(codes, (QStringList{"0001", "0305", "0599", "3"}));
    EXPECT_EQ(names, (QStringList{"操作员管理", "报表编辑", "其他", "单字"}));
}

TEST_F(AppTest, IdentityAndVersionTexts)
{
    CQolt app;
    EXPECT_EQ(app.GetDataFileExt(), QStringLiteral("vqd"));
    EXPECT_EQ(app.GetInternalName(), QStringLiteral("Qolt"));
    EXPECT_EQ(app.GetProductTitle(), QStringLiteral("澜启星财政预算和会计软件"));
    EXPECT_EQ(app.GetDataFileDesc(), QStringLiteral("澜启星财政预算和会计数据文件"));
    EXPECT_EQ(app.ProductKind(), 3);
    EXPECT_EQ(app.AppId(), QStringLiteral("Qolt.verolan010000.8.0"));
    EXPECT_EQ(app.GetRegistryPath(), QStringLiteral("Software\\verolan\\Qolt\\8.0"));
    EXPECT_EQ(GetAppRegPath(), QStringLiteral("Software\\verolan\\Qolt\\8.0"));
    // The version number and its display text are separate: 15 belongs to "8.0". VersionNameOf
    // answers numbers outside its table, here 16 and -1, with a fixed text.
    EXPECT_EQ(GetProgramVersion(), 15);
    EXPECT_EQ(app.GetVersionName(), QStringLiteral("8.0"));
    EXPECT_EQ(CQoApp::VersionNameOf(2), QStringLiteral("2.0、3.x"));
    EXPECT_EQ(CQoApp::VersionNameOf(16), QStringLiteral("未知"));
    EXPECT_EQ(CQoApp::VersionNameOf(-1), QStringLiteral("未知"));
    EXPECT_EQ(app.HasMonthEndClosing(), 1);
    QString term;
    EXPECT_EQ(app.IsGroupMode(&term), 0);
    EXPECT_EQ(term, QStringLiteral("内部核算单位"));

    QString code;
    GetVersionCode(code);
    EXPECT_EQ(code, QStringLiteral("A8.0"));
    GetFullVersionCode(code);
    EXPECT_EQ(code, QStringLiteral("A8.0.") + QString::number(app.GetBuildNumber()));
    // Changing the kind in memory is enough, no database is opened: the first letter of the code
    // goes from A to S.
    app.SysTab().dbKind = 1;
    GetVersionCode(code);
    EXPECT_EQ(code, QStringLiteral("S8.0"));
}

// The domain code reads the running program through the session: the newest application's for
// as long as it lives, the one before it afterwards, and none once every application has gone.
TEST_F(AppTest, TheSessionFollowsTheApplicationsLife)
{
    // Fails at once if an application of an earlier case were still registered, which would
    // falsify the checks below.
    ASSERT_EQ(GetQoSession(), nullptr);
    EXPECT_EQ(GetProgramVersion(), 0);
    {
        CQolt outer;
        outer.RegisterDataTypes();
        ASSERT_NE(GetQoSession(), nullptr);
        EXPECT_EQ(GetQoSession()->ProductKind(), 3);
        EXPECT_EQ(GetQoSession()->GetDataFileExt(), QStringLiteral("vqd"));
        {
            // Lives only to the closing brace. While it does, it hides the outer application
            // completely: lookups do not fall back to the outer modules.
            CQoApp inner;
            EXPECT_EQ(GetQoSession()->ProductKind(), 1);
            EXPECT_EQ(FindDataType(2), nullptr) << "the inner application has no modules";
        }
        ASSERT_NE(GetQoSession(), nullptr);
        EXPECT_EQ(GetQoSession()->ProductKind(), 3);
        // The lists hold pointers, so equality means the very same module objects are back, not
        // rebuilt copies.
        EXPECT_TRUE(GetQoSession()->DataTypes() == outer.DataTypes());
        EXPECT_EQ(FindDataType(2)->Caption(), QStringLiteral("出纳账务"));
        EXPECT_EQ(GetProgramVersion(), 15);
    }
    EXPECT_EQ(GetQoSession(), nullptr);
    EXPECT_EQ(GetProgramVersion(), 0);
    EXPECT_EQ(FindDataType(2), nullptr);
}

TEST_F(AppTest, TheGeneralApplicationKeepsItsOwnIdentity)
{
    CQoApp app;
    EXPECT_EQ(app.GetRegistryPath(), QStringLiteral("Software\\verolan\\Qorn\\8.0"));
    EXPECT_EQ(app.GetBuildNumber(), 7);
    EXPECT_EQ(app.ProductKind(), 1);
    EXPECT_EQ(app.AppId(), QStringLiteral("Qorn.AppID.NoVersion"));
    // Registration in the general class adds nothing; the five modules come from CQolt.
    app.RegisterDataTypes();
    EXPECT_TRUE(app.DataTypes().isEmpty());
}
} // namespace
