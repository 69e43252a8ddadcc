#include "codetables/CQodw.h"
#include "codetables/CTabOpr.h"
#include "codetables/CVrlMonth.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/RecordTransfer.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/MessageSink.h"
#include "shell/AppAccessors.h"
#include "shell/Opr.h"
#include "shell/SysTab.h"
#include "shell/UnitData.h"
#include "shell/UnitDataDlg.h"
#include "shell/tests/ShellDbFixture.h"
#include "shell/tests/UnitDataRows.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QUuid>

namespace {

class UnitDataTest : public UnitDataCases<ShellDbTest> {
protected:
    void SetUp() override
    {
        QoRegisterTableClasses<CQodwTable, CUdCodeTable, CUdBookTable>();
        ShellDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        module = new UnitBooksModule;
        module->Register();
        ASSERT_NE(GetQoSession(), nullptr);
        enterUnitData(*GetQoSession());
        oldAsk = SetQoQuestionHandler([this](const QString& text, int) {
            asked << text;
            return answer;
        });
        oldShow = SetQoMessageHandler([this](QoMsgKind, const QString& text) { shown << text; });
    }
    void TearDown() override
    {
        SetQoQuestionHandler(oldAsk);
        SetQoMessageHandler(oldShow);
        leaveUnitData(GetQoSession());
        ShellDbTest::TearDown();
    }

    UnitBooksModule* module = nullptr;
    int answer = QoAnswerYes;
    QStringList asked;
    QStringList shown;
    QoQuestionHandler oldAsk;
    QoMessageHandler oldShow;
};

// The exported unit becomes the new data file's own books: its code is cut off every unit
// code, the public codes come along, other units' rows stay behind, and the unit's name and
// people become the identity.
TEST_P(UnitDataTest, AnExportedUnitBecomesTheNewFilesOwnBooks)
{
    putGroup();
    const QString folder = dir.filePath(QStringLiteral("导出/总部"));
    ASSERT_TRUE(ExportUnitData(unit("01"), &db, folder)) << db.GetLastError().toStdString();
    CQodbs file;
    ASSERT_TRUE(openExported(file, folder)) << file.GetLastError().toStdString();
    EXPECT_EQ(units(&file), (QStringList{"01/", "02/"}));
    EXPECT_EQ(books(&file), (QStringList{"/1", "01/2", "02/3"})) << file.GetLastError().toStdString();
    EXPECT_EQ(codes(&file), (QStringList{"/1001", "01/1002"}));
    EXPECT_EQ(rowsOf(&file, "Select NA\a+\b'/'\a+\bKJ\a+\b'/'\a+\bT1 From SysTab"), (QStringList{"总部/主管01/负责人01"}));
    EXPECT_EQ(rowsOf(&file, "Select Count(*) From QoLog"), (QStringList{"0"}));
    // The open data file keeps everything and logs the export.
    EXPECT_EQ(books(&db).size(), 4);
    EXPECT_EQ(rowsOf(&db, "Select Count(*) From QoLog Where sNote Like '%导出单位(01)总部的数据%'"), (QStringList{"1"}));
}

// An export that fails on the way leaves the year file already in the folder as it was, and no
// temporary file beside it; a later export replaces it.
TEST_P(UnitDataTest, AFailedExportLeavesTheOldYearFileWhole)
{
    putGroup();
    const QString folder = dir.filePath(QStringLiteral("导出"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString year = QDir(folder).filePath(QStringLiteral("2026.vqd"));
    {
        QFile old(year);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("旧的年度数据");
    }
    const CQodbs::StatementFault before = CQodbs::SetStatementFault(
        [](const QString& sql) { return sql.startsWith(QLatin1String("Update SysTab Set NA=")); });
    EXPECT_FALSE(ExportUnitData(unit("0101"), &db, folder));
    CQodbs::SetStatementFault(before);
    QFile kept(year);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(kept.readAll()), QStringLiteral("旧的年度数据"));
    kept.close();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"2026.vqd"});

    ASSERT_TRUE(ExportUnitData(unit("0101"), &db, folder)) << db.GetLastError().toStdString();
    CQodbs file;
    ASSERT_TRUE(openExported(file, folder)) << file.GetLastError().toStdString();
    EXPECT_EQ(books(&file), (QStringList{"/2"}));
}

// A file that is no data file of this system is refused as an import source.
TEST_P(UnitDataTest, AnImportSourceMustBeADataFile)
{
    const QString name = dir.filePath(QStringLiteral("别的.vqd"));
    {
        CQodbs other(QoDbLocal);
        ASSERT_TRUE(other.CreateDatabase(name, CQoConnInfo(QoDbLocal)));
        ASSERT_TRUE(other.Execute("Create Table SysTab(NA varchar(20))"));
    }
    CQodbs source;
    EXPECT_FALSE(OpenImportSource(source, name));
    EXPECT_EQ(source.GetLastError(), QStringLiteral("“%1”不是澜启星数据文件").arg(name));
    EXPECT_FALSE(source.IsOpen());
}

// The import command asks the import's question, naming the tables that hold the target's
// data, and shows what the import tells; the import's rules are the core program's cases.
TEST_P(UnitDataTest, TheImportCommandAsksAndShows)
{
    putGroup();
    const QString name = dir.filePath(QStringLiteral("源.vqd"));
    {
        CQodbs source(QoDbLocal);
        ASSERT_TRUE(source.CreateDatabase(name, CQoConnInfo(QoDbLocal)));
        ASSERT_EQ(app->CheckTables(&source), 1) << source.GetLastError().toStdString();
        putUnit("05", "", "五处", &source);
        putBook("05", 9, &source);
    }
    const CQoUnitImportSource from{name, QString(), QStringLiteral("05")};
    answer = QoAnswerNo;
    EXPECT_FALSE(RunUnitDataImport(unit("02"), &db, from));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().endsWith(QStringLiteral("\n目标单位的上述表中已有数据，要删除它吗？")));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(books(&db), (QStringList{"01/1", "0101/2", "0102/3", "02/4"}));

    answer = QoAnswerYes;
    asked.clear();
    ASSERT_TRUE(RunUnitDataImport(unit("02"), &db, from));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("数据导入完毕！")});
    EXPECT_EQ(books(&db), (QStringList{"01/1", "0101/2", "0102/3", "02/9"}));

    shown.clear();
    CQodw none;
    none.InitSchema();
    EXPECT_FALSE(RunUnitDataImport(none, &db, from));
    EXPECT_EQ(shown, QStringList{QStringLiteral("没有选择内部核算单位")});
}

// The clear command asks the clearing and the backup before it, and shows a refusal.
TEST_P(UnitDataTest, TheClearCommandAsksAndShows)
{
    putGroup();
    SetQoQuestionHandler([this](const QString& text, int) {
        asked << text;
        return text.contains(QStringLiteral("备份")) ? int(QoAnswerNo) : int(QoAnswerYes);
    });
    CQodw list;
    list.SetCode(QStringLiteral("01;02"));
    ASSERT_TRUE(RunUnitDataClearing(list, &db)) << shown.join(u'|').toStdString();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("真的要清空所选择单位的数据吗？"),
                                  QStringLiteral("执行此操作前，是否需要做一次数据备份？")}));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(books(&db), QStringList{});

    asked.clear();
    EXPECT_FALSE(RunUnitDataClearing(unit("0102"), &db));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(shown, QStringList{QStringLiteral("(0102)分部，此单位没有数据")});
}

// An operator code the target has is taken whatever its name; the others come in.
TEST_P(UnitDataTest, OperatorsPresentInBothFilesAreTakenAsTheyAre)
{
    const QString name = dir.filePath(QStringLiteral("源.vqd"));
    CQodbs source(QoDbLocal);
    ASSERT_TRUE(source.CreateDatabase(name, CQoConnInfo(QoDbLocal)));
    ASSERT_EQ(app->CheckTables(&source), 1) << source.GetLastError().toStdString();
    COpr same;
    same.SetCode(QStringLiteral("101"));
    same.SetName(QStringLiteral("另一个名字"));
    COpr other;
    other.SetCode(QStringLiteral("102"));
    other.SetName(QStringLiteral("会计"));
    QList<CQords> operators{same, other};
    ASSERT_TRUE(COpr::InsertRecords(&source, operators)) << source.GetLastError().toStdString();
    CQoTransaction trans(&db);
    ASSERT_TRUE(UpdateReferences(COpr(), 0, QStringLiteral("02"), &db, QStringLiteral("05"), &source))
        << db.GetLastError().toStdString();
    ASSERT_TRUE(trans.Commit());
    EXPECT_EQ(rowsOf(&db, "Select rtrim(OPNO)\a+\b'/'\a+\bNA From Opr Order By OPNO"),
              (QStringList{"101/管理员", "102/会计"}));
}

// The import dialog with the operator's choice of a source unit scripted.
class ScriptedImportDlg : public CQoDwImportDlg {
public:
    using CQoDwImportDlg::CQoDwImportDlg;
    QString pick;
    int picks = 0;

protected:
    bool PickSourceUnit(CQodw& unit, CQodbs*) override
    {
        ++picks;
        unit.SetCode(pick);
        return true;
    }
};

// The import dialog ticks the remembered modules and refuses a source that does not match the
// open data file before any unit is offered.
TEST_P(UnitDataTest, TheImportDialogRefusesSourcesThatDoNotMatch)
{
    putGroup();
    ASSERT_TRUE(db.Execute("Update SysTab Set JT='202603', MM='2025'"));
    ASSERT_EQ(app->WriteDataFileVersion(&db), 1) << db.GetLastError().toStdString();
    const QString name = dir.filePath(QStringLiteral("源.vqd"));
    {
        CQodbs source(QoDbLocal);
        ASSERT_TRUE(source.CreateDatabase(name, CQoConnInfo(QoDbLocal)));
        ASSERT_EQ(app->CheckTables(&source), 1) << source.GetLastError().toStdString();
        ASSERT_TRUE(source.Execute("Insert Into SysTab(NA,PY,JT,MM) Values('源','2026','202603','2025')"));
        ASSERT_EQ(app->WriteDataFileVersion(&source), 1) << source.GetLastError().toStdString();
        putUnit("05", "", "五处", &source);
        putBook("05", 9, &source);
    }
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), "QODW_Import_Type", " 0;\r\n3");
    ScriptedImportDlg dlg(&db);
    dlg.show();
    QStringList ticked;
    for (int i = 0; i < dlg.ModuleList()->count(); ++i) {
        if (dlg.ModuleList()->item(i)->checkState() == Qt::Checked)
            ticked << dlg.ModuleList()->item(i)->text();
    }
    EXPECT_EQ(ticked, QStringList{"报表"});
    const auto tick = [&](const QStringList& captions) {
        for (int i = 0; i < dlg.ModuleList()->count(); ++i) {
            QListWidgetItem* item = dlg.ModuleList()->item(i);
            item->setCheckState(captions.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
    };
    tick({});
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(shown.last(), QStringLiteral("未选择数据模块！"));
    tick({"会计账务", "报表"});
    dlg.FileEdit()->setText(dir.filePath(QStringLiteral("没有.vqd")));
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(shown.last(), QStringLiteral("源数据文件不在在！"));
    EXPECT_EQ(dlg.ModuleText(), QStringLiteral("0;1;3"));

    CQodbs source(QoDbLocal);
    ASSERT_TRUE(source.Open(name, CQoConnInfo(QoDbLocal)));
    struct Case {
        const char* what;
        const char* change;
        const char* undo; // "" : the version marks are written again
        const char* message;
    } cases[] = {
        {"another year", "Update SysTab Set PY='2025'", "Update SysTab Set PY='2026'", "该数据文件与目标数据文件年度不一致！"},
        {"an earlier month-end", "Update SysTab Set JT='202602'", "Update SysTab Set JT='202603'",
         "该数据文件与目标数据文件月结不一致！"},
        {"a business month of its own",
         "Insert Into VrlMonth(nType,YY,MM,T0,T1) Values(1,'2026','03','20260305','20260404')", "Delete From VrlMonth",
         "该数据文件与目标数据文件“会计账务”模块2026年3月的业务月不一致！"},
        {"no version marks", "Delete From SysCsTab", "", "该数据文件与目标数据文件版本不一致！"},
    };
    dlg.FileEdit()->setText(name);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(source.Execute(QString::fromUtf8(c.change))) << source.GetLastError().toStdString();
        EXPECT_EQ(dlg.CheckAndAccept(), 0);
        EXPECT_EQ(shown.last(), QString::fromUtf8(c.message));
        if (*c.undo)
            ASSERT_TRUE(source.Execute(QString::fromUtf8(c.undo)));
        else
            ASSERT_EQ(app->WriteDataFileVersion(&source), 1) << source.GetLastError().toStdString();
    }
    EXPECT_EQ(dlg.picks, 0) << "no unit is offered from a source that does not match";
    source.Close();

    dlg.pick = QStringLiteral("05");
    ASSERT_EQ(dlg.CheckAndAccept(), 1) << shown.join(u'|').toStdString();
    EXPECT_EQ(dlg.SourceUnit(), QStringLiteral("05"));
    QString saved;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), "QODW_Import_Type", saved);
    EXPECT_EQ(saved, QStringLiteral("0;1;3"));
}

// The export dialog with the leaves' export run in place of the progress dialog.
class ScriptedExportDlg : public CQoDwExportDlg {
public:
    using CQoDwExportDlg::CQoDwExportDlg;
    QStringList runs;

protected:
    void RunLeafExport(const QString& folder) override { runs << folder; }
};

// The export dialog never writes into the open data file's folder nor deletes a folder that
// holds it; every leaf under a unit that has data gets a folder of its own.
TEST_P(UnitDataTest, TheExportDialogKeepsTheOpenDataFileAndExportsLeaves)
{
    putGroup();
    putUnit("0103", "01", "空处");
    if (!isPg()) {
        CQoDwExportDlg dlg(&db);
        dlg.m_unitCode = QStringLiteral("0101");
        dlg.show();
        dlg.FolderEdit()->setText(dir.path() + u'/');
        EXPECT_EQ(dlg.CheckAndAccept(), 0);
        EXPECT_EQ(db.GetLastError(), QStringLiteral("源、目标数据文件相同！"));
        // A folder above it is not deleted on "是".
        const QString deep = dir.filePath(QStringLiteral("上/下"));
        ASSERT_TRUE(QDir().mkpath(deep));
        CQodbs other(QoDbLocal);
        ASSERT_TRUE(other.CreateDatabase(deep + QStringLiteral("/账套.vqd"), CQoConnInfo(QoDbLocal)));
        CQoDwExportDlg above(&other);
        above.m_unitCode = QStringLiteral("0101");
        above.show();
        above.FolderEdit()->setText(dir.filePath(QStringLiteral("上")));
        answer = QoAnswerYes;
        EXPECT_EQ(above.CheckAndAccept(), 0);
        EXPECT_EQ(other.GetLastError(), QStringLiteral("源、目标数据文件相同！"));
        EXPECT_TRUE(QFileInfo::exists(deep + QStringLiteral("/账套.vqd")));
    }
    // An existing folder goes only once the export is sure to run: not for a unit without data.
    const QString kept = dir.filePath(QStringLiteral("旧"));
    ASSERT_TRUE(QDir().mkpath(kept + QStringLiteral("/留")));
    CQoDwExportDlg empty(&db);
    empty.m_unitCode = QStringLiteral("0103");
    empty.show();
    empty.FolderEdit()->setText(kept);
    empty.SingleButton()->setChecked(true);
    answer = QoAnswerYes;
    EXPECT_EQ(empty.CheckAndAccept(), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("0103(空处)\n没有数据！"));
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/留")));

    ScriptedExportDlg whole(&db);
    whole.show();
    whole.FolderEdit()->setText(dir.filePath(QStringLiteral("出")));
    whole.SingleButton()->setChecked(true);
    EXPECT_EQ(whole.CheckAndAccept(), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("没有选择内部核算单位"));
    // Without a unit the leaves of the whole data file are exported.
    whole.LeavesButton()->setChecked(true);
    EXPECT_EQ(whole.CheckAndAccept(), 1);
    EXPECT_EQ(whole.runs, QStringList{dir.filePath(QStringLiteral("出"))});
    QString mode;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), "QODW_Export_All", mode);
    EXPECT_EQ(mode, QStringLiteral("1"));

    const QString folder = dir.filePath(QStringLiteral("叶"));
    EXPECT_EQ(CQoDwExportDlg::ExportLeafUnits(&db, QStringLiteral("01"), folder), 2);
    QStringList files;
    for (const QString& leaf : {QStringLiteral("01_本部"), QStringLiteral("02_分部"), QStringLiteral("03_空处")})
        files << QString::number(QFileInfo::exists(folder + QStringLiteral("/01_总部/") + leaf + QStringLiteral("/2026.vqd")));
    EXPECT_EQ(files, (QStringList{"1", "1", "0"}));
}

QOLT_ENGINE_SUITE(UnitDataTest);

} // namespace
