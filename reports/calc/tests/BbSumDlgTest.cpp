#include "reports/calc/BbSumDlg.h"

#include "calculator/QoVar.h"
#include "calculator/ReportServices.h"
#include "controls/app/CtrlIds.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/util/ReplaceTrim.h"
#include "reports/calc/tests/ReportCalcFixture.h"
#include "reports/model/CQobb.h"
#include "reports/model/CQobbDocState.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/ReportTables.h"
#include "shell/Qolt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSet>

#include <memory>

namespace {

const QString kSumSub = QStringLiteral("N2024\\Y03");

// Rows × columns of number cells (up to two decimals) whose sub-table values are given.
CQobb sumReport(int rows, int columns, const QStringList& values = {})
{
    CQobb bb = report(rows, columns, {}, values);
    bb.sMasterName = QStringLiteral("资产表");
    return bb;
}

// A document state whose rights the test decides.
class CSumDocState : public CQobbDocState {
public:
    int CheckRight(int right) const override { return !denied.contains(right); }
    QSet<int> denied;
};

// The program's data files are named "<year>.vqd" in the server's or the folder's set.
class CSumQolt : public CQolt {
public:
    int CheckModuleRight(int, int, int) override { return 1; }
};

} // namespace

class BbSumDlgTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallReportTables();
        InstallReportStorageServices();
        app = std::make_unique<CSumQolt>();
        app->SysTab().dbKind = kind;
        app->SysTab().db = &db;
        SetQoDb(&db);
        ASSERT_TRUE(makeOurs(db));
    }
    void TearDown() override
    {
        SetQoDb(nullptr);
        if (app)
            app->SysTab().db = nullptr;
        app.reset();
        InstallReportServices(nullptr);
        for (auto& conn : others)
            conn->Close();
        others.clear();
        for (const QString& name : madeDatabases)
            PgTestServer::shared().exec(QStringLiteral("postgres"),
                                        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        EngineTest::TearDown();
    }

    // The report tables and the identity table that mark a data file as one of ours.
    static bool makeOurs(CQodbs& conn)
    {
        QList<CQoTable> tables;
        GetReportTables(tables);
        tables << CQoTable{0, CQoVar()};
        for (const CQoTable& t : tables) {
            if (!conn.CreateTable(t.record.BuildTableDef(t.nTab)))
                return false;
        }
        return conn.Execute(QStringLiteral("Create Table SysTab (NA varchar(100))"));
    }

    // A data file of this program: "<folder>/<year>.vqd" here, the database "vqd<set><year>"
    // on the server. Stays open until the test ends.
    CQodbs* makeDataFile(const QString& folderOrSet, const QString& year)
    {
        auto conn = std::make_unique<CQodbs>(kind);
        QString name;
        if (isPg()) {
            name = QStringLiteral("vqd%1%2").arg(folderOrSet, year);
            if (!PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + name))
                return nullptr;
            madeDatabases << name;
            if (!conn->Open(name, info))
                return nullptr;
        } else {
            QDir().mkpath(folderOrSet);
            name = folderOrSet + QStringLiteral("/%1.vqd").arg(year);
            if (!conn->CreateDatabase(name, info))
                return nullptr;
        }
        if (!makeOurs(*conn))
            return nullptr;
        others.push_back(std::move(conn));
        return others.back().get();
    }

    // The sub-table of the report stored for the unit.
    static void putSubTable(CQodbs* conn, int nNo, const QString& sub, const CQobb& bb, const QString& unit = QString())
    {
        // The master entry first: a sub-table is read with its report's directory entry.
        CQobb master(bb);
        ASSERT_EQ(SaveReport(master, QString(), QString(), nNo, QString(), conn), 1) << conn->GetLastError().toStdString();
        if (sub.isEmpty())
            return;
        CQobb copy(bb);
        ASSERT_EQ(SaveReport(copy, unit, QString(), nNo, sub, conn), 1) << conn->GetLastError().toStdString();
    }

    // The target: report 3, sub-table N2024\Y03 of the open data file.
    void openTarget(CQodbs* conn, const CQobb& bb)
    {
        SetQoDb(conn);
        app->SysTab().db = conn;
        state.Table().CopyFrom(bb);
        state.hasSubTable = true;
        state.nNo = 3;
        state.sSubNo = kSumSub;
        state.editMode = 3;
    }

    // A set number of four digits that no other case of the run takes.
    QString freshSet() { return QString::number(PgTestServer::shared().nextNumber() % 9000 + 1000); }

    std::unique_ptr<CSumQolt> app;
    CSumDocState state;
    std::vector<std::unique_ptr<CQodbs>> others;
    QStringList madeDatabases;
    std::unique_ptr<PgTestLock> names;
};

// Each error of the program names the line it was found on (the keyword's line for ranges).
TEST_P(BbSumDlgTest, ProgramErrorsNameTheirLine)
{
    openTarget(&db, sumReport(1, 1));
    struct Case {
        const char* program;
        const char* message;
    };
    const Case cases[] = {
        {"开始\n  母表号 3\n  年度 2024:2023\n  子表号 .\n结束\n", "第3行错误：\n\n年度错误！"},
        {"开始\n  年度 24\n结束", "第2行错误：\n\n年度错误！"},
        {"开始\r\n  年度 2024 账套 0001\r\n  母表号 3:a\r\n结束", "第3行错误：\n\n母表号错误！"},
        {"开始\n  年度 2024 账套 0001\n  母表号 12:3\n结束", "第3行错误：\n\n母表号错误！"},
        {"/* 说明\n 两行 */ 结束", "第2行错误：\n\n“结束”无“开始”配对！"},
        {"开始\n// 开始\n开始", "第3行错误：\n\n“开始”无“”配对！"},
        {"\n\n  x 文件 vqd", "第3行错误：\n\n无先导词！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        MessageRecorder messages;
        CBbSumDlg dlg(&state);
        QStringList list;
        EXPECT_FALSE(dlg.RunProgram(QString::fromUtf8(c.program), list));
        EXPECT_EQ(messages.messages, QStringList(QString::fromUtf8(c.message)));
        EXPECT_TRUE(list.isEmpty());

        // Without the window the run shows nothing and hands its reason back.
        messages.messages.clear();
        QoBbSumProgramRun run;
        run.db = &db;
        run.nNo = 3;
        run.sSubNo = kSumSub;
        EXPECT_FALSE(RunConsolidationProgram(run, QString::fromUtf8(c.program), list));
        EXPECT_EQ(run.error, QString::fromUtf8(c.message));
        EXPECT_TRUE(messages.messages.isEmpty());
        EXPECT_TRUE(list.isEmpty());
    }
}

// The defaults of an empty block are the target's report and sub-table in the open data
// file's set and year; "." and "#XH" stand for the target's sub-table, the other items are
// Like patterns in which "\" is only itself.
TEST_P(BbSumDlgTest, SubTableItemsArePatternsOfTheTargetsPeriod)
{
    if (isPg())
        names = std::make_unique<PgTestLock>(kPgDataFileNamesLock);
    const QString set = isPg() ? freshSet() : dir.filePath(QStringLiteral("主"));
    CQodbs* open = makeDataFile(set, QStringLiteral("2024"));
    ASSERT_NE(open, nullptr);
    const CQobb bb = sumReport(1, 1);
    for (const char* sub : {"N2024\\Y03", "N2024\\Y04", "N2024Y03", "N2024\\Y03\\R01", "N2024'"})
        putSubTable(open, 3, QString::fromUtf8(sub), bb);
    openTarget(open, bb);
    const QString root = open->GetDataFileName(true);
    const auto line = [&root](const char* sub) { return root + QStringLiteral("\\3\\") + QString::fromUtf8(sub); };
    const QString before = QDir::currentPath();

    struct Case {
        const char* items;
        QStringList expected;
    };
    const Case cases[] = {
        {"", {line("N2024\\Y03")}},
        {".", {line("N2024\\Y03")}},
        {"N2024\\#XH;.", {line("N2024\\Y03")}},
        {"N2024\\Y0_", {line("N2024\\Y03"), line("N2024\\Y04")}},
        {".\\%", {line("N2024\\Y03\\R01")}},
        {"N2024'", {line("N2024'")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        MessageRecorder messages;
        CBbSumDlg dlg(&state);
        QStringList list;
        EXPECT_TRUE(dlg.RunProgram(QStringLiteral("开始 子表号 %1 结束").arg(QString::fromUtf8(c.items)), list));
        EXPECT_EQ(list, c.expected);
        EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join(u'|').toStdString();
    }
    EXPECT_EQ(QDir::currentPath(), before) << "the process's current folder stays";
}

// The template run in 主/2024.vqd finds every 2024.vqd below the folder, the open one
// included, passes over what is no data file of ours and ends in a folder link that loops.
TEST_P(BbSumDlgTest, TheTemplateListsEveryYearFileBelowTheFolder)
{
    if (isPg()) {
        GTEST_SKIP() << "folders of data files are a local matter";
    }
    const QString top = dir.filePath(QStringLiteral("主"));
    CQodbs* open = makeDataFile(top, QStringLiteral("2024"));
    ASSERT_NE(open, nullptr);
    const CQobb bb = sumReport(1, 1);
    putSubTable(open, 3, kSumSub, bb);
    for (const char* sub : {"下级A", "下级B/更下级", "空"}) {
        CQodbs* other = makeDataFile(top + u'/' + QString::fromUtf8(sub), QStringLiteral("2024"));
        ASSERT_NE(other, nullptr);
        // The data file "空" has the report but not the sub-table.
        putSubTable(other, 3, QString::fromUtf8(sub) == QStringLiteral("空") ? QString() : kSumSub, bb);
    }
    // Another year, a folder named like a data file, a file that is not ours, a loop.
    CQodbs* old = makeDataFile(top + QStringLiteral("/下级A"), QStringLiteral("2023"));
    ASSERT_NE(old, nullptr);
    putSubTable(old, 3, kSumSub, bb);
    ASSERT_TRUE(QDir().mkpath(top + QStringLiteral("/下级C/2024.vqd")));
    QDir().mkpath(top + QStringLiteral("/下级D"));
    {
        QFile junk(top + QStringLiteral("/下级D/2024.vqd"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a data file");
    }
    ASSERT_TRUE(QFile::link(top, top + QStringLiteral("/下级A/回到上级")));
    openTarget(open, bb);

    MessageRecorder messages;
    CBbSumDlg dlg(&state);
    EXPECT_EQ(dlg.EditText(), GetConsolidationTemplate().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    ASSERT_TRUE(dlg.GenerateSources());
    EXPECT_EQ(dlg.EditMode(), 1);
    QStringList lines;
    SplitSourceLines(dlg.SourceList(), lines);
    EXPECT_EQ(lines, (QStringList{top + QStringLiteral("/2024.vqd\\3\\N2024\\Y03"),
                                  top + QStringLiteral("/下级A/2024.vqd\\3\\N2024\\Y03"),
                                  top + QStringLiteral("/下级B/更下级/2024.vqd\\3\\N2024\\Y03")}));
    EXPECT_EQ(messages.messages, QStringList(QStringLiteral("打开数据库%1失败！").arg(top + QStringLiteral("/下级D/2024.vqd"))));

    // The sources are only read: consolidating them leaves every other data file as it was.
    const QString below = top + QStringLiteral("/下级B/更下级/2024.vqd");
    QFile file(below);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    ASSERT_EQ(dlg.CheckAndAccept(), 1) << messages.messages.join(u'|').toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    file.close();

    // Folders are taken from the data file's folder; "\" separates them as "/" does.
    QStringList folders;
    dlg.ExpandFolderList(QStringLiteral(" 下级B\\ ;下级A"), folders);
    EXPECT_EQ(folders, (QStringList{top + QStringLiteral("/下级B"), top + QStringLiteral("/下级B/更下级"),
                                    top + QStringLiteral("/下级A")}));
}

// The server's databases are named by set and year; a block runs every set and year of its
// ranges that exists, and never makes one that does not.
TEST_P(BbSumDlgTest, DatabasesByAccountSetAndYear)
{
    if (!isPg()) {
        GTEST_SKIP() << "server databases only";
    }
    names = std::make_unique<PgTestLock>(kPgDataFileNamesLock);
    const QString set = freshSet();
    const CQobb bb = sumReport(1, 1);
    for (const char* year : {"2023", "2024"}) {
        CQodbs* other = makeDataFile(set, QString::fromUtf8(year));
        ASSERT_NE(other, nullptr);
        putSubTable(other, 3, kSumSub, bb);
        putSubTable(other, 4, kSumSub, bb);
    }
    openTarget(&db, bb);
    MessageRecorder messages;
    CBbSumDlg dlg(&state);
    QStringList list;
    ASSERT_TRUE(dlg.RunProgram(QStringLiteral("开始 账套 %1 年度 2022:2025 母表号 3:4 子表号 . 结束").arg(set), list));
    const QString base = QStringLiteral("vqd") + set;
    EXPECT_EQ(list, (QStringList{base + QStringLiteral("2023\\3\\N2024\\Y03"), base + QStringLiteral("2023\\4\\N2024\\Y03"),
                                 base + QStringLiteral("2024\\3\\N2024\\Y03"), base + QStringLiteral("2024\\4\\N2024\\Y03")}));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join(u'|').toStdString();
    EXPECT_FALSE(db.DatabaseExists(base + QStringLiteral("2025")));
    EXPECT_FALSE(db.DatabaseExists(base + QStringLiteral("2022")));

    EXPECT_FALSE(dlg.RunProgram(QStringLiteral("开始\n 账套 12:34 年度 2024 结束"), list));
    EXPECT_EQ(messages.messages.value(0), QStringLiteral("第2行错误：\n\n账套号错误！"));
}

// Sources are divided by the scale and rounded to the decimals; a zero sum leaves the cell
// empty; text cells and labels stay; a source of another size is added over the common part
// when the operator agrees.
TEST_P(BbSumDlgTest, SourcesAreScaledRoundedAndAddedIntoNumberCells)
{
    CQobb target = sumReport(2, 2, {"", "5", "标签", "7"});
    target.numFormats[3] = QoBbPair{-1, -1};
    putSubTable(&db, 3, kSumSub, target);
    putSubTable(&db, 3, QStringLiteral("N2024\\Y01"), sumReport(2, 2, {"12346", "-5000", "1", "1"}));
    // A source of another size lies in another data file.
    if (isPg())
        names = std::make_unique<PgTestLock>(kPgDataFileNamesLock);
    CQodbs* other = makeDataFile(isPg() ? freshSet() : dir.filePath(QStringLiteral("其他")), QStringLiteral("2024"));
    ASSERT_NE(other, nullptr);
    putSubTable(other, 3, QStringLiteral("N2024\\Y02"), sumReport(3, 2, {"1000", "", "", "", "9", "9"}));
    const QString otherRoot = other->GetDataFileName(true);
    openTarget(&db, target);
    state.Table().cellTexts = sumReport(2, 2, {"", "5", "标签", "7"}).cellTexts;

    const QString root = db.GetDataFileName(true);
    MessageRecorder messages;
    {
        // 12346 at 一千倍 with two decimals into an empty cell.
        CBbSumDlg one(&state);
        for (int i = 0; i < 3; ++i)
            one.SpinScale(false);
        one.SetEditMode(1);
        one.SetEditText(root + QStringLiteral("\\3\\N2024\\Y01"));
        ASSERT_EQ(one.CheckAndAccept(), 1);
        EXPECT_EQ(one.Target().cells.value(0), QStringLiteral("12.35"));
        EXPECT_EQ(one.Target().cells.value(1), QStringLiteral("-5")) << "the target's 5 was cleared first";
        // The settings went into the script with the consolidation.
        EXPECT_EQ(state.Table().sScript.left(4), QStringLiteral("321\x1B"));
        state.Table().sScript.clear();
        state.counters[9] = 0;
    }
    CBbSumDlg dlg(&state);
    dlg.SetClearTarget(false);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(dlg.SpinScale(false));
    EXPECT_EQ(dlg.ScaleIndex(), 3);
    EXPECT_EQ(CBbSumDlg::ScaleText(3), QStringLiteral("一千倍"));
    dlg.SetEditMode(1);
    dlg.SetEditText(root + QStringLiteral("\\3\\N2024\\Y01\n") + root + QStringLiteral("\\3\\n2024\\y01\n") + otherRoot
                    + QStringLiteral("\\3\\N2024\\Y02"));
    messages.answers = {QoAnswerYes};
    ASSERT_EQ(dlg.CheckAndAccept(), 1) << messages.messages.join(u'|').toStdString();
    // 12346 / 1000 → 12.35; 5 + (-5000 / 1000) → ""; then 1000 / 1000 more on the first cell.
    EXPECT_EQ(dlg.Target().cells, (QStringList{"13.35", "", "标签", "7"}));
    ASSERT_EQ(messages.questions.size(), 1) << messages.questions.join(u'|').toStdString();
    EXPECT_TRUE(messages.questions[0].startsWith(QStringLiteral("源 报 表：") + otherRoot + QStringLiteral("\\3\\N2024\\Y02\n\t3行\t2栏\n")));
    EXPECT_TRUE(messages.questions[0].endsWith(QStringLiteral("本报表和目标报表的行、栏不相等，\n\t本报表参与汇总吗？")));
    EXPECT_EQ(state.counters[9], 1) << "the program's settings changed";

    // No at the size question stops; the target is not a sub-table.
    CBbSumDlg stop(&state);
    stop.SetEditMode(1);
    stop.SetEditText(otherRoot + QStringLiteral("\\3\\N2024\\Y02"));
    messages.answers = {QoAnswerNo};
    EXPECT_EQ(stop.CheckAndAccept(), 0);
    stop.SetEditText(QStringLiteral("  \n "));
    messages.messages.clear();
    EXPECT_EQ(stop.CheckAndAccept(), 0);
    EXPECT_EQ(messages.messages, QStringList(QStringLiteral("无可汇总的报表！")));
}

// A source that names a missing data file is reported and passed over; the file is never made.
TEST_P(BbSumDlgTest, AMissingDataFileIsReportedAndNotCreated)
{
    const CQobb bb = sumReport(1, 1, {"8"});
    putSubTable(&db, 3, kSumSub, bb);
    openTarget(&db, bb);
    const QString missing = isPg() ? QStringLiteral("vqd99992024") : dir.filePath(QStringLiteral("无/2024.vqd"));
    const QString line = missing + QStringLiteral("\\3\\N2024\\Y03");
    MessageRecorder messages;
    CBbSumDlg dlg(&state);
    dlg.SetEditMode(1);
    dlg.SetEditText(line);
    messages.answers = {QoAnswerYes};
    EXPECT_EQ(dlg.CheckAndAccept(), 1);
    EXPECT_EQ(messages.questions, QStringList(line + QStringLiteral("\n无法打开此报表！继续吗？")));
    EXPECT_EQ(dlg.Target().cells, QStringList(QString())) << "the target was cleared and nothing added";
    if (isPg())
        EXPECT_FALSE(db.DatabaseExists(missing));
    else
        EXPECT_FALSE(QFileInfo::exists(missing));

    // No stops the consolidation.
    CBbSumDlg stop(&state);
    stop.SetEditMode(1);
    stop.SetEditText(line);
    messages.answers = {QoAnswerNo};
    EXPECT_EQ(stop.CheckAndAccept(), 0);
}

// The settings header is written only off the defaults; an untouched template is stored as
// nothing and cancelling without a change asks nothing.
TEST_P(BbSumDlgTest, TheScriptKeepsItsSettingsHeaderOnlyOffTheDefaults)
{
    openTarget(&db, sumReport(1, 1));
    const QString tpl = TrimChars(GetConsolidationTemplate(), kQoWhiteSpace);
    {
        MessageRecorder messages;
        CBbSumDlg dlg(&state);
        EXPECT_EQ(dlg.Program(), GetConsolidationTemplate());
        dlg.reject();
        EXPECT_TRUE(messages.questions.isEmpty());
        EXPECT_EQ(state.counters[9], 0);
    }
    struct Case {
        int scaleDown;
        int decimalsUp;
        bool clear;
        QString script;
    };
    const Case cases[] = {
        {1, 0, true, QStringLiteral("121\x1B") + tpl},
        {0, 1, true, QStringLiteral("031\x1B") + tpl},
        {0, 0, false, QStringLiteral("020\x1B") + tpl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.left(3).toStdString());
        state.Table().sScript.clear();
        state.counters[9] = 0;
        MessageRecorder messages;
        CBbSumDlg dlg(&state);
        for (int i = 0; i < c.scaleDown; ++i)
            dlg.SpinScale(false);
        for (int i = 0; i < c.decimalsUp; ++i)
            dlg.SpinDecimals(true);
        dlg.SetClearTarget(c.clear);
        messages.answers = {QoAnswerYes};
        dlg.reject();
        EXPECT_EQ(messages.questions, QStringList(QStringLiteral("汇总程序被改变，认可吗？")));
        EXPECT_EQ(state.Table().sScript, c.script);
        EXPECT_EQ(state.counters[9], 1);
        // Read back, the header gives the settings and the rest the program.
        CBbSumDlg again(&state);
        EXPECT_EQ(again.ScaleIndex(), c.scaleDown);
        EXPECT_EQ(again.Decimals(), 2 + c.decimalsUp);
        EXPECT_EQ(again.ClearTarget(), c.clear);
        EXPECT_EQ(again.Program(), tpl);
    }
    // An edited program without a header; the template again stores nothing.
    state.Table().sScript.clear();
    {
        MessageRecorder messages;
        CBbSumDlg dlg(&state);
        dlg.SetEditText(QStringLiteral("开始\n 母表号 3\n结束\n"));
        EXPECT_TRUE(dlg.StoreProgram(false));
        EXPECT_EQ(state.Table().sScript, QStringLiteral("开始\r\n 母表号 3\r\n结束"));
        dlg.SetEditText(GetConsolidationTemplate());
        EXPECT_TRUE(dlg.StoreProgram(false));
        EXPECT_EQ(state.Table().sScript, QString());
    }
    // The spins stop at their ends with a beep.
    CBbSumDlg ends(&state);
    EXPECT_FALSE(ends.SpinScale(true));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(ends.SpinScale(false));
    EXPECT_FALSE(ends.SpinScale(false));
    EXPECT_EQ(ends.ScaleIndex(), 6);
}

// A read-only report, or one without the format right, shows the program but keeps it.
TEST_P(BbSumDlgTest, WithoutTheFormatRightTheProgramIsOnlyShown)
{
    openTarget(&db, sumReport(1, 1));
    state.denied = {3};
    CBbSumDlg dlg(&state);
    auto* edit = qobject_cast<QPlainTextEdit*>(FindCtrl(&dlg, CBbSumDlg::kEditId));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_FALSE(FindCtrl(&dlg, CBbSumDlg::kScaleSpinId)->isEnabled());
    EXPECT_FALSE(FindCtrl(&dlg, CBbSumDlg::kClearTargetId)->isEnabled());
    dlg.SetEditMode(1);
    EXPECT_FALSE(edit->isReadOnly()) << "the source list may always be edited";
    EXPECT_EQ(dlg.TargetLabel(), QStringLiteral("3\\N2024\\Y03"));
}

QOLT_ENGINE_SUITE(BbSumDlgTest);

TEST(BbSumLines, LinesAreTrimmedAndDuplicatesComparedByTheirReportPart)
{
    QStringList lines;
    SplitSourceLines(QStringLiteral("\r\n  /d/a/2024.vqd\\3\\N2024\\Y03 \r\n\t/d/a/2024.vqd\\3\\n2024\\y03\r"
                                    "/d/A/2024.vqd\\3\\N2024\\Y03\n\n/d/a/2024.vqd\\03\\N2024\\Y03  "),
                     lines);
    EXPECT_EQ(lines, (QStringList{"/d/a/2024.vqd\\3\\N2024\\Y03", "/d/A/2024.vqd\\3\\N2024\\Y03"}));
}
