#include "shell/BookDirHooks.h"
#include "shell/BookDirNames.h"
#include "shell/Opr.h"
#include "sysadmin/AccountSetTransfer.h"
#include "sysadmin/tests/SysAdminCoreFixture.h"

#include "foundation/util/OperatorMessages.h"
#include "tests/support/OperatorAnswers.h"

#include <QFile>

#include <deque>
#include <functional>
#include <memory>

namespace {

// A module that merges one row of its own into the target, or fails after writing it.
class MergingModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(8, QStringLiteral("合并"), 0); }
    int CopyBooksFrom(CQodbs* target, CQodbs*) override
    {
        if (!target->Execute(QStringLiteral("Insert Into QoLog (nType,nTaskID,sNote) Values (8,1,'并入')")))
            return -1;
        if (fail) {
            target->SetErrorText(QStringLiteral("凭证号重复"));
            return -1;
        }
        return 1;
    }
    bool fail = false;
};

// Account sets made of copies of the fixture's data file (with its administrator "101"):
// folders of year files locally, databases of numbers of the case's own on the server.
class AccountSetTransferTest : public SysAdminCoreTest {
protected:
    void SetUp() override
    {
        SysAdminCoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        COpr admin;
        admin.SetCode(kOprAdministrator);
        admin.SetName(QStringLiteral("管理员"));
        admin.GetStr(COpr::ColPassword) = QStringLiteral("adm1n");
        QList<CQords> rows{admin};
        ASSERT_TRUE(COpr::InsertRecords(&db, rows)) << db.GetLastError().toStdString();
        ASSERT_TRUE(session->WriteDataFileVersion(&db));
        SetComparePasswordHandler([](CQodbs*, const COpr&, const QString&, QWidget*) { return true; });
        // The server sets are databases under data-file names (vqd + number + year), which other
        // cases list at the same time, whichever engine this run is on.
        if (PgTestServer::shared().isRunning())
            names = std::make_unique<PgTestLock>(kPgDataFileNamesLock);
    }

    void TearDown() override
    {
        SetComparePasswordHandler({});
        for (const QString& name : made)
            PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        SysAdminCoreTest::TearDown();
    }

    // A set of the kind with a copy of the fixture's data file for each year.
    CAccountSet makeSet(int setKind, const QString& label, const QList<int>& years)
    {
        db.Close();
        CAccountSet set;
        set.kind = setKind;
        if (setKind == QoDbServer) {
            set.info = PgTestInfo();
            set.place = BookDirExt().toLower() + QStringLiteral("9%1").arg(PgTestServer::shared().nextNumber());
        } else {
            set.info = CQoConnInfo(QoDbLocal);
            set.place = dir.filePath(label);
            QDir().mkpath(set.place);
        }
        for (int year : years) {
            const QString name = set.YearFile(year);
            if (setKind == QoDbServer) {
                made << name;
                EXPECT_TRUE(PgTestServer::shared().exec(QStringLiteral("postgres"),
                                                        QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, catalog)));
            } else {
                EXPECT_TRUE(QFile::copy(catalog, name)) << name.toStdString();
            }
        }
        return set;
    }

    // A set that does not exist yet: its place only.
    CAccountSet emptySet(int setKind, const QString& label)
    {
        CAccountSet set = makeSet(setKind, label, {});
        if (setKind == QoDbServer) {
            for (int year = 2020; year < 2030; ++year)
                made << set.YearFile(year);
        }
        return set;
    }

    static CAccountSetTransfer transfer(int mode, const CAccountSet& source, const CAccountSet& target)
    {
        CAccountSetTransfer t;
        t.mode = mode;
        t.sourceKind = source.kind;
        t.sourceInfo = source.info;
        t.sourceFile = source.kind == QoDbServer ? source.place : source.place + u'.' + BookDirExt();
        t.target.kind = target.kind;
        t.target.info = target.info;
        if (target.kind == QoDbServer)
            t.target.number = target.Text();
        else
            t.target.location = target.place;
        return t;
    }

    static bool exists(const CAccountSet& set, int year)
    {
        if (set.kind != QoDbServer)
            return QFileInfo::exists(set.YearFile(year));
        CQodbs master(QoDbServer);
        return master.Open(QLatin1String(kQoMaintenanceDb), set.info) && master.DatabaseExists(set.YearFile(year));
    }

    // Rows of every table of the source's year, as "table:count", read on the given set.
    static QStringList tableRows(const CAccountSet& set, int year, const QStringList& tables)
    {
        CQodbs conn(set.kind);
        QStringList rows;
        if (!conn.Open(set.YearFile(year), set.info))
            return {QStringLiteral("<cannot open>")};
        for (const QString& table : tables) {
            QStringList n;
            conn.QueryColumns(QStringLiteral("Select Count(*) From ") + table, &n, 1);
            rows << table.toLower() + u':' + n.value(0);
        }
        return rows;
    }

    int logRows(const CAccountSet& set, int year)
    {
        CQodbs conn(set.kind);
        QStringList n;
        if (!conn.Open(set.YearFile(year), set.info))
            return -1;
        conn.QueryColumns(QStringLiteral("Select Count(*) From QoLog Where nType=8"), &n, 1);
        return n.value(0).toInt();
    }

    // The conversion or the merge as the new data file dialog runs it, answered by the case;
    // nothing goes through the message sink.
    int transferred(const std::function<int(CQoQuestion&, QoToldMessages&)>& operation)
    {
        const int done = caller.run(operation);
        EXPECT_TRUE(rec.questions.isEmpty()) << rec.questions.join(u'|').toStdString();
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
        return done;
    }
    int convert(const CAccountSetTransfer& t, QString* created, const CAccountSetTransferHooks& hooks = {})
    {
        return transferred([&](CQoQuestion& q, QoToldMessages& m) { return ConvertAccountSet(t, q, m, created, hooks); });
    }
    int merge(const CAccountSetTransfer& t, const CAccountSetTransferHooks& hooks = {})
    {
        return transferred([&](CQoQuestion& q, QoToldMessages& m) { return MergeAccountSet(t, q, m, hooks); });
    }

    QStringList made;
    std::unique_ptr<PgTestLock> names;
    OperatorAnswers caller;
    std::deque<int>& answers = caller.answers;
    QStringList& asked = caller.asked;
    QStringList& told = caller.told;
    QList<QoMsgKind>& toldKinds = caller.toldKinds;
};

// A conversion makes every year of the set as the other kind, each with the same rows; with a
// year's target taken already nothing is made, and a year whose copy fails is left out alone.
TEST_P(AccountSetTransferTest, ConversionCopiesEveryYearToTheOtherKind)
{
    QOLT_REQUIRE_PG();
    const int other = isPg() ? QoDbLocal : QoDbServer;
    const CAccountSet source = makeSet(kind, QStringLiteral("源"), {2023, 2024, 2025});
    QStringList tables;
    {
        CQodbs conn(kind);
        ASSERT_TRUE(conn.Open(source.YearFile(2024), source.info));
        ASSERT_GT(conn.GetTableNames(tables), 0);
        ASSERT_TRUE(conn.Execute(QStringLiteral("Insert Into QoLog (nType,nTaskID,sNote) Values (8,1,'二〇二四')")));
    }

    // The second year's target exists: nothing is made and the message names it.
    {
        const CAccountSet target = emptySet(other, QStringLiteral("已有"));
        if (other == QoDbServer) {
            ASSERT_TRUE(PgTestServer::shared().exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + target.YearFile(2024)));
        } else {
            QFile taken(target.YearFile(2024));
            ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        }
        answers.push_back(QoAnswerYes);
        EXPECT_EQ(convert(transfer(1, source, target), nullptr), 0);
        EXPECT_EQ(told, QStringList{QStringLiteral("下列数据文件已存在：\n%1！").arg(target.YearFile(2024))});
        EXPECT_FALSE(exists(target, 2023));
        EXPECT_FALSE(exists(target, 2025));
    }

    // A No or a Cancel to the question makes nothing and tells nothing.
    const CAccountSet target = emptySet(other, QStringLiteral("目标"));
    for (const int answer : {int(QoAnswerNo), int(QoAnswerCancel)}) {
        told.clear();
        asked.clear();
        answers = {answer};
        EXPECT_EQ(convert(transfer(1, source, target), nullptr), 0);
        EXPECT_EQ(asked, QStringList{QStringLiteral("真的要转换吗？")});
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        EXPECT_FALSE(exists(target, 2023));
    }

    told.clear();
    toldKinds.clear();
    asked.clear();
    answers.push_back(QoAnswerYes);
    QString created;
    ASSERT_EQ(convert(transfer(1, source, target), &created), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(asked, QStringList{QStringLiteral("真的要转换吗？")});
    EXPECT_EQ(told, QStringList{QStringLiteral("转换完毕！")});
    EXPECT_EQ(toldKinds, QList<QoMsgKind>{QoMsgKind::Info});
    EXPECT_EQ(created.toLower(), target.YearFile(2025).toLower());
    QList<int> years;
    ASSERT_TRUE(ListAccountSetYears(target, years, nullptr));
    EXPECT_EQ(years, (QList<int>{2023, 2024, 2025}));
    for (int year : years)
        EXPECT_EQ(tableRows(target, year, tables), tableRows(source, year, tables)) << year;
    EXPECT_EQ(logRows(target, 2024), 1);

    // And back again into a set of the first kind.
    const CAccountSet back = emptySet(kind, QStringLiteral("回来"));
    answers.push_back(QoAnswerYes);
    ASSERT_EQ(convert(transfer(1, target, back), nullptr), 1) << told.join(u'|').toStdString();
    for (int year : years)
        EXPECT_EQ(tableRows(back, year, tables), tableRows(source, year, tables)) << year;
}

TEST_P(AccountSetTransferTest, AYearWhoseCopyFailsIsRemovedAndTheOthersGoOn)
{
    QOLT_REQUIRE_PG();
    if (isPg()) {
        GTEST_SKIP() << "a value the server refuses is stored by a local file only";
    }
    const CAccountSet source = makeSet(kind, QStringLiteral("源"), {2023, 2024, 2025});
    {
        // Text in a number column: the local file keeps it, the server refuses the copy.
        CQodbs conn(kind);
        ASSERT_TRUE(conn.Open(source.YearFile(2024), source.info));
        ASSERT_TRUE(conn.Execute(QStringLiteral("Insert Into QoLog (nType,nTaskID,sNote) Values ('八',1,'坏')")));
    }
    const CAccountSet target = emptySet(QoDbServer, QString());
    answers.push_back(QoAnswerYes);
    EXPECT_EQ(convert(transfer(1, source, target), nullptr), 1);
    ASSERT_EQ(told.size(), 2) << told.join(u'|').toStdString();
    EXPECT_EQ(told.last(), QStringLiteral("转换完毕！"));
    EXPECT_EQ(toldKinds, (QList<QoMsgKind>{QoMsgKind::Error, QoMsgKind::Info}));
    QList<int> years;
    ASSERT_TRUE(ListAccountSetYears(target, years, nullptr));
    EXPECT_EQ(years, (QList<int>{2023, 2025}));
    // Nothing of the failed year is left on the server under any name.
    CQodbs master(QoDbServer);
    ASSERT_TRUE(master.Open(QLatin1String(kQoMaintenanceDb), target.info));
    QStringList names;
    master.GetDatabaseNames(names);
    EXPECT_TRUE(names.filter(target.place).size() == 2) << names.join(u' ').toStdString();
}

// The merge asks about the years both sets hold and reports each year's outcome; a failing
// year leaves its target as it was.
TEST_P(AccountSetTransferTest, MergeTakesTheCommonYearsEachWholeOrNotAtAll)
{
    const CAccountSet source = makeSet(kind, QStringLiteral("源"), {2022, 2023});
    const CAccountSet target = makeSet(kind, QStringLiteral("目标"), {2023, 2024});
    const QString question = QStringLiteral("真的要把账套“%1”下，2023年度的数据，并到当前账套“%2”下相同年度的数据文件中吗？")
                                 .arg(source.Text(), target.Text());
    const QString head = target.Text() + QStringLiteral("\n---> ") + source.Text() + QStringLiteral("\n2023年：");

    // The set itself is no source.
    EXPECT_EQ(merge(transfer(3, target, target)), 0);
    EXPECT_EQ(told, QStringList{QStringLiteral("请另选账套！")});
    EXPECT_EQ(toldKinds, QList<QoMsgKind>{QoMsgKind::Error});
    EXPECT_TRUE(asked.isEmpty());

    // A No or a Cancel merges nothing, logs nothing and tells nothing.
    for (const int answer : {int(QoAnswerNo), int(QoAnswerCancel)}) {
        told.clear();
        asked.clear();
        answers = {answer};
        EXPECT_EQ(merge(transfer(3, source, target)), 0);
        EXPECT_EQ(asked, QStringList{question});
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
        EXPECT_EQ(logRows(target, 2023), 0);
    }

    struct Case {
        const char* what;
        int module; // 0 none, 1 merges, 2 fails
        QString report;
        int rowsAfter;
    };
    const Case cases[] = {
        {"no module takes data", 0, QStringLiteral("没有合并内容\n"), 0},
        {"a module fails", 2, QStringLiteral("凭证号重复\n"), 0},
        {"a module merges", 1, QStringLiteral("合并成功\n"), 1},
    };
    MergingModule* merging = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.module != 0 && merging == nullptr) {
            merging = new MergingModule;
            merging->Register();
        }
        if (merging)
            merging->fail = c.module == 2;
        told.clear();
        toldKinds.clear();
        asked.clear();
        answers.push_back(QoAnswerYes);
        EXPECT_EQ(merge(transfer(3, source, target)), 1);
        EXPECT_EQ(asked, QStringList{question});
        EXPECT_EQ(told, QStringList{head + c.report});
        EXPECT_EQ(toldKinds, QList<QoMsgKind>{QoMsgKind::Info});
        EXPECT_EQ(logRows(target, 2023), c.rowsAfter);
        EXPECT_EQ(logRows(source, 2023), 0);
    }
}

// The windows lend the merge its busy window, taken away before the password is asked, and the
// question for the target's administrator; a refusal stops with nothing merged.
TEST_P(AccountSetTransferTest, TheMergeAsksTheTargetsAdministratorThroughItsHooks)
{
    const CAccountSet source = makeSet(kind, QStringLiteral("源"), {2023});
    const CAccountSet target = makeSet(kind, QStringLiteral("目标"), {2023});
    auto* merging = new MergingModule;
    merging->Register();
    const QString passwordAsked = QStringLiteral("101:目标账套2023年度管理员密码：");
    struct Case {
        const char* what;
        bool proved;
        int result;
        QStringList calls;
        int rowsAfter;
    };
    const Case cases[] = {
        {"refused", false, 0, {QStringLiteral("show"), QStringLiteral("hide"), passwordAsked}, 0},
        {"proved", true, 1, {QStringLiteral("show"), QStringLiteral("hide"), passwordAsked, QStringLiteral("hide")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList calls;
        CAccountSetTransferHooks hooks;
        hooks.showBusy = [&] { calls << QStringLiteral("show"); };
        hooks.hideBusy = [&] { calls << QStringLiteral("hide"); };
        hooks.confirmAdministrator = [&](CQodbs* file, const COpr& admin, const QString& prompt) {
            EXPECT_TRUE(file != nullptr && file->IsOpen());
            calls << admin.GetCode() + u':' + prompt;
            return c.proved;
        };
        told.clear();
        answers.push_back(QoAnswerYes);
        EXPECT_EQ(merge(transfer(3, source, target), hooks), c.result);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(logRows(target, 2023), c.rowsAfter);
    }
}

// A data file somebody works in is neither read half-changed into a conversion nor merged
// into: the operator is told which file and why, and nothing is made or changed.
TEST_P(AccountSetTransferTest, AFileSomebodyWorksInIsNeitherConvertedNorMergedInto)
{
    QOLT_REQUIRE_PG();
    const int other = isPg() ? QoDbLocal : QoDbServer;
    const CAccountSet source = makeSet(kind, QStringLiteral("源"), {2023, 2024});
    const CAccountSet merged = makeSet(kind, QStringLiteral("并入"), {2023});
    const CAccountSet target = emptySet(other, QStringLiteral("目标"));
    const auto inUse = [](const QString& name, const char* doing) {
        return QStringLiteral("数据文件“%1”正在被使用，不能%2！请等别人退出该数据文件后再试。").arg(name, QString::fromUtf8(doing));
    };
    CQodbs user(kind);
    ASSERT_TRUE(user.Open(source.YearFile(2024), source.info));
    answers.push_back(QoAnswerYes);
    EXPECT_EQ(convert(transfer(1, source, target), nullptr), 0);
    EXPECT_EQ(told, QStringList{inUse(source.YearFile(2024), "转换")});
    EXPECT_FALSE(exists(target, 2023));
    EXPECT_FALSE(exists(target, 2024));
    user.Close();

    CQodbs worker(kind);
    ASSERT_TRUE(worker.Open(merged.YearFile(2023), merged.info));
    told.clear();
    answers.push_back(QoAnswerYes);
    EXPECT_EQ(merge(transfer(3, source, merged)), 1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().endsWith(QStringLiteral("2023年：") + inUse(merged.YearFile(2023), "并入数据") + u'\n'))
        << told.first().toStdString();
    worker.Close();
}

QOLT_ENGINE_SUITE(AccountSetTransferTest);

} // namespace
