#include "controls/app/CtrlIds.h"
#include "exchange/tests/ExchangeFixture.h"

#include "controls/app/CQoChildFrm.h"
#include "controls/lists/QoTreeCtrl.h"
#include "documents/DocTemplate.h"
#include "documents/FormDataType.h"
#include "exchange/QoProvideDoc.h"
#include "exchange/QoProvideView.h"
#include "tests/support/MessageRecorder.h"

#include <QDate>

#include <algorithm>
#include <QDir>
#include <QLineEdit>

namespace {

// The management module's provision kinds on a data file of either engine, with the document
// of the management item "数据提供".
class QoProvideTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        // Every table of the exchange is in the data file, as the unit export copies them all.
        InstallDataExchange();
        ExchangeTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(out.isValid());
        // The unit's data file is named after the data file's year.
        app->SysTab().SetYear(2023);
    }
    QString serverDatabase() override
    {
        return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_exchange_provide"));
    }
    void TearDown() override
    {
        CQoProvideView::SetRunRunner({});
        ExchangeTest::TearDown();
    }

    void unitRow(const QString& code, const QString& parent, const QString& name)
    {
        CQodw u;
        u.SetCode(code);
        u.SetName(name);
        u.GetStr(CQodw::ColShortName) = name;
        u.GetStr(CQodw::ColParent) = parent;
        u.GetLong(CQodw::ColLevel) = parent.isEmpty() ? 1 : 2;
        ASSERT_EQ(CQordsSql::Insert(u, &db, 0), 1) << db.GetLastError().toStdString();
    }
    // The management module's kinds with only the keys given chosen.
    QList<CQoProvide> managementGroups(const QStringList& chosen)
    {
        QList<CQoProvide> groups;
        FindDataType(0)->GetProvideFormats(&db, groups);
        for (CQoProvide& g : groups)
            g.state = chosen.contains(g.key) ? 1 : 0;
        return groups;
    }
    CQoProvideRun run(const QList<CQoProvide>& groups, bool allLeaves)
    {
        CQoProvideRun r;
        r.runFolder = out.filePath(QStringLiteral("运行"));
        r.allLeaves = allLeaves;
        r.unitName = QStringLiteral("总/单位");
        r.ledgerName = QStringLiteral("基本账套");
        r.groups = groups;
        r.year = 2023;
        r.ext = app->GetDataFileExt();
        return r;
    }
    QStringList filesUnder(const QString& folder)
    {
        QStringList files;
        QDir base(folder);
        const std::function<void(const QString&)> walk = [&](const QString& path) {
            const QDir d(path);
            for (const QFileInfo& f : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
                if (f.isDir())
                    walk(f.absoluteFilePath());
                else
                    files << base.relativeFilePath(f.absoluteFilePath());
            }
        };
        walk(folder);
        return files;
    }

    QTemporaryDir out;
};

// Every leaf unit gets its folder nested under its parent units' folders, with a folder per
// chosen group; a unit no table uses gets none; the unit's own data file does not stay.
TEST_P(QoProvideTest, EveryLeafUnitGetsItsNestedFolder)
{
    unitRow(QStringLiteral("01"), QString(), QStringLiteral("甲"));
    unitRow(QStringLiteral("0101"), QStringLiteral("01"), QStringLiteral("乙/东"));
    unitRow(QStringLiteral("0102"), QStringLiteral("01"), QStringLiteral("丙"));
    unitRow(QStringLiteral("02"), QString(), QStringLiteral("丁"));
    unitRow(QStringLiteral("03"), QString(), QStringLiteral("空"));
    for (const QString& unit : {QStringLiteral("0101"), QStringLiteral("0102"), QStringLiteral("02")})
        insert(line(unit, QStringLiteral("202301"), QStringLiteral("J0001"), QStringLiteral("1001"), 1, 10));

    QList<CQoProvide> groups = managementGroups({QStringLiteral("dbs")});
    groups << CQoProvide(99, QStringLiteral("x"), QStringLiteral("收/支:表"), 1);
    CQoProvideOutcome outcome;
    ASSERT_TRUE(ProvideDataTask(&db, run(groups, true), nullptr, &outcome)) << db.GetLastError().toStdString();
    const QString r = out.filePath(QStringLiteral("运行"));
    EXPECT_EQ(outcome.units, 4);
    EXPECT_EQ(outcome.unitFolders,
              (QStringList{r + QStringLiteral("/01_甲/01_乙／东"), r + QStringLiteral("/01_甲/02_丙"), r + QStringLiteral("/02_丁")}));
    const QStringList files = filesUnder(r);
    EXPECT_EQ(files, (QStringList{QStringLiteral("01_甲/01_乙／东/数据库备份数据/2023_乙／东_基本账套.db"),
                                  QStringLiteral("01_甲/02_丙/数据库备份数据/2023_丙_基本账套.db"),
                                  QStringLiteral("02_丁/数据库备份数据/2023_丁_基本账套.db")}))
        << files.join(u'\n').toStdString() << db.GetLastError().toStdString() << db.GetErrorDetail().toStdString();
    // The caption's file-name characters come out full-width.
    EXPECT_TRUE(QFileInfo(r + QStringLiteral("/02_丁/收／支：表")).isDir());
    EXPECT_FALSE(QFileInfo::exists(r + QStringLiteral("/03_空")));
}

// A data file without units is provided whole: its copy holds the same rows as the open file.
TEST_P(QoProvideTest, TheDataFileCopyHoldsTheSameRows)
{
    insert(line(QString(), QStringLiteral("202301"), QStringLiteral("J0001"), QStringLiteral("1001"), 1, 10));
    insert(line(QString(), QStringLiteral("202302"), QStringLiteral("J0002"), QStringLiteral("2001"), -1, 25.5));
    CQoProvideOutcome outcome;
    ASSERT_TRUE(ProvideDataTask(&db,
                                run(managementGroups({QStringLiteral("dbs"), QStringLiteral("bak"), QStringLiteral("GB2004")}),
                                    true),
                                nullptr, &outcome))
        << db.GetLastError().toStdString();
    ASSERT_EQ(outcome.unitFolders.size(), 1);
    const QString unitFolder = outcome.unitFolders.first();
    EXPECT_EQ(unitFolder, out.filePath(QStringLiteral("运行/总／单位")));
    EXPECT_FALSE(QFileInfo::exists(unitFolder + QStringLiteral("/2023.") + app->GetDataFileExt()));
    EXPECT_TRUE(QFileInfo::exists(unitFolder + QStringLiteral("/财务软件备份数据/2023_总／单位_基本账套.bak")));
    CQodbs copy(QoDbLocal);
    copy.SetReadOnly(true);
    ASSERT_TRUE(copy.Open(unitFolder + QStringLiteral("/数据库备份数据/2023_总／单位_基本账套.db"), CQoConnInfo(QoDbLocal)))
        << copy.GetLastError().toStdString();
    const QString rows = QStringLiteral("Select TT,CER,KNO,MY From CWBOOK1 Order By TT");
    EXPECT_EQ(ExchangeRows(copy, rows, 4), ExchangeRows(db, rows, 4));
    EXPECT_EQ(ExchangeRows(copy, rows, 4).size(), 2);
    // The national standard's text files, with their format file.
    const QStringList standard = filesUnder(unitFolder + QStringLiteral("/国标2004"));
    EXPECT_TRUE(std::any_of(standard.begin(), standard.end(),
                            [](const QString& f) { return f.endsWith(QStringLiteral("/GSSM.TXT")); }))
        << standard.join(u'\n').toStdString() << db.GetLastError().toStdString();
    EXPECT_TRUE(std::any_of(standard.begin(), standard.end(),
                            [](const QString& f) { return f.endsWith(QStringLiteral("/JZPZ.txt")); }))
        << standard.join(u'\n').toStdString();
}

// The management item opens the document; the view's refusals and the question on an existing
// run folder (No keeps it); a run writes the unit's folder.
TEST_P(QoProvideTest, TheViewChecksTheRunFolderAndRunsTheProvision)
{
    auto* management = dynamic_cast<CFormDataType*>(FindDataType(0));
    ASSERT_NE(management, nullptr);
    management->RebuildTree();
    const CQoOpenRequest* item = FindEntry(CQoProvideDoc::kTemplateKey, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption, QStringLiteral("数据提供"));
    EXPECT_EQ(item->available, 1);
    CQoDocTemplate* provideTemplate = FindTemplate(CQoProvideDoc::kTemplateKey);
    ASSERT_NE(provideTemplate, nullptr);
    auto* doc = qobject_cast<CQoProvideDoc*>(provideTemplate->OpenForRequest(*item, 1, false, nullptr));
    ASSERT_NE(doc, nullptr);
    auto* frame = qobject_cast<CQoChildFrm*>(doc->Frames().value(0));
    ASSERT_NE(frame, nullptr);
    frame->show();
    auto* view = qobject_cast<CQoProvideView*>(frame->View());
    ASSERT_NE(view, nullptr);
    CQoTreeCtrl* tree = view->Tree();
    ASSERT_GE(tree->topLevelItemCount(), 5);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("1 财务软件备份数据"));
    EXPECT_EQ(tree->topLevelItem(3)->text(0), QStringLiteral("4 国标2010(企业)"));

    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        SetTreeItemCheck(tree, tree->topLevelItem(i), 0);
    EXPECT_FALSE(view->OnProvide());
    EXPECT_EQ(rec.messages.value(0), QStringLiteral("没有选择需要提供的数据项目"));

    SetTreeItemCheck(tree, tree->topLevelItem(1), 1);
    auto* folder = qobject_cast<QLineEdit*>(FindCtrl(view, 1004));
    auto* unitName = qobject_cast<QLineEdit*>(FindCtrl(view, 1002));
    ASSERT_TRUE(folder && unitName);
    unitName->setText(QStringLiteral("测试单位"));
    folder->setText(out.path());
    view->ReadControls();
    const QString runFolder = view->BuildRunFolder();
    EXPECT_EQ(QFileInfo(runFolder).absolutePath(), QFileInfo(out.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(runFolder).fileName().endsWith(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));

    // An existing run folder is deleted only after a Yes.
    ASSERT_TRUE(QDir().mkpath(runFolder));
    QFile keep(runFolder + QStringLiteral("/留着.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    rec.messages.clear();
    rec.answers = {QoAnswerNo};
    bool ran = false;
    CQoProvideView::SetRunRunner([&](CQodbs* on, const CQoProvideRun& r, QWidget*) {
        ran = true;
        return ProvideDataTask(on, r, nullptr);
    });
    EXPECT_FALSE(view->OnProvide());
    EXPECT_EQ(rec.questions.value(0), runFolder + QStringLiteral("\n已存在，要删除它吗？"));
    EXPECT_TRUE(keep.exists());
    EXPECT_FALSE(ran);

    rec.answers = {QoAnswerYes};
    EXPECT_TRUE(view->OnProvide()) << rec.messages.join(u'\n').toStdString();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(keep.exists());
    EXPECT_EQ(doc->Conditions().value(5), QStringLiteral("dbs"));
    EXPECT_TRUE(QFileInfo(runFolder + QStringLiteral("/测试单位/数据库备份数据")).isDir());

    // The run through the progress dialog on its own connection.
    CQoProvideView::SetRunRunner({});
    rec.answers = {QoAnswerYes};
    EXPECT_TRUE(view->OnProvide()) << rec.messages.join(u'\n').toStdString();
    EXPECT_EQ(filesUnder(runFolder), QStringList{QStringLiteral("测试单位/数据库备份数据/2023_测试单位_基本账套.db")});
    frame->close();
}

// The accounting module's summary-table group, with no summary table stored, starts unchosen;
// chosen all the same it is refused with the group shown, as it would write nothing; with a
// table to write the run goes ahead.
TEST_P(QoProvideTest, ASummaryGroupWithoutTablesIsRefused)
{
    CQoProvideDoc doc;
    doc.SetDb(&db);
    doc.InitDefaults();
    const auto at = std::find_if(doc.Groups().begin(), doc.Groups().end(),
                                 [](const CQoProvide& g) { return g.key == QStringLiteral("cwrpt"); });
    ASSERT_NE(at, doc.Groups().end());
    EXPECT_TRUE(at->writesSubItemsOnly);
    EXPECT_TRUE(at->subItems.isEmpty());
    EXPECT_EQ(at->state, 0);
    const int index = int(at - doc.Groups().begin());
    for (CQoProvide& g : doc.Groups())
        g.state = 0;
    doc.Groups()[index].state = 1;
    CQoProvideView view(&doc);
    view.OnInitialUpdate();
    qobject_cast<QLineEdit*>(FindCtrl(&view, 1004))->setText(out.path());
    qobject_cast<QLineEdit*>(FindCtrl(&view, 1002))->setText(QStringLiteral("单位"));
    CQoTreeCtrl* tree = view.Tree();
    ASSERT_EQ(tree->topLevelItemCount(), doc.Groups().size());
    bool ran = false;
    CQoProvideView::SetRunRunner([&](CQodbs*, const CQoProvideRun&, QWidget*) {
        ran = true;
        return true;
    });
    EXPECT_FALSE(view.OnProvide());
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("没有选择需要提供的数据项目")});
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(index));
    EXPECT_FALSE(ran);

    // The same group with a table to write.
    rec.messages.clear();
    doc.Groups()[index].subItems << CQoProvide(1, QStringLiteral("cwrpt_1_1"), QStringLiteral("收入明细表"), 1);
    doc.Selection().clear();
    view.FillItemTree();
    EXPECT_TRUE(view.OnProvide()) << rec.messages.join(u'\n').toStdString();
    EXPECT_TRUE(ran);
}

// The run folder may not be the open data file's own folder: refused before anything is
// deleted.
TEST_P(QoProvideTest, TheRunFolderMayNotBeTheDataFilesFolder)
{
    if (isPg()) {
        GTEST_SKIP() << "a server database has no folder";
    }
    CQoProvideDoc doc;
    doc.SetDb(&db);
    doc.InitDefaults();
    CQoProvideView view(&doc);
    view.OnInitialUpdate();
    qobject_cast<QLineEdit*>(FindCtrl(&view, 1004))->setText(out.path());
    qobject_cast<QLineEdit*>(FindCtrl(&view, 1002))->setText(QStringLiteral("单位"));
    view.ReadControls();
    const QString runFolder = view.BuildRunFolder();
    // A second data file in the folder the run would use, open in the document.
    ASSERT_TRUE(QDir().mkpath(runFolder));
    CQodbs other(QoDbLocal);
    const QString file = runFolder + QStringLiteral("/账套.vqd");
    ASSERT_TRUE(other.CreateDatabase(file, info));
    ASSERT_TRUE(other.Open(file, info));
    doc.SetDb(&other);
    SetTreeItemCheck(view.Tree(), view.Tree()->topLevelItem(1), 1);
    rec.answers = {QoAnswerYes};
    EXPECT_FALSE(view.OnProvide());
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("输出文件位置不能是当前数据文件位置")});
    EXPECT_TRUE(rec.questions.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file));
    doc.SetDb(&db);
}

QOLT_ENGINE_SUITE(QoProvideTest);

} // namespace
