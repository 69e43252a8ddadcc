#include "exchange/tests/ExchangeFixture.h"

#include "controls/lists/DataFileHooks.h"
#include "exchange/XmMerge.h"
#include "exchange/XmMergeDlg.h"
#include "codetables/CQosetDlg.h"
#include "controls/grid/GridEditors.h"
#include "shell/DataFileNames.h"
#include "foundation/util/QoQuestion.h"
#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QDir>

namespace {

// A data file with cashier accounts 1001 (no groups) and 1122 (staff, group B), the trail
// table, and the version rows of this program; other data files are reached through a login
// the test answers.
class XmMergeTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        InstallAccountMerge();
        ExchangeTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(app->WriteDataFileVersion(&db), 1) << db.GetLastError().toStdString();
        cashier(db, QStringLiteral("1001"));
        cashier(db, QStringLiteral("1122"), QStringLiteral("B"));
        QoDataFileHooks hooks = SetQoDataFileHooks({});
        previousLoginHooks = hooks;
        hooks.loginToDataFile = [this](int fileKind, const QString& identity, QWidget*) -> std::shared_ptr<CQodbs> {
            logins << identity;
            auto other = std::make_shared<CQodbs>();
            other->SetKind(fileKind);
            const QString name = fileKind == QoDbServer ? identity.section(u'/', -1) : identity;
            return other->Open(name, info) ? other : nullptr;
        };
        SetQoDataFileHooks(hooks);
    }
    void TearDown() override
    {
        if (!IsSkipped() && previousLoginHooks.startYear)
            SetQoDataFileHooks(previousLoginHooks);
        // The other server data file bears the program's own name (vqd...): it goes before the
        // name lock is given back, or a parallel listing of server data files would count it.
        if (!otherDatabase.isEmpty())
            PgTestServer::shared().exec(QStringLiteral("postgres"),
                                        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(otherDatabase));
        names.reset();
        ExchangeTest::TearDown();
    }
    QString serverDatabase() override
    {
        return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_exchange_merge"));
    }

    void cashier(CQodbs& on, const QString& code, const QString& groups = QString())
    {
        CQoPrj a(code, QString(), QStringLiteral("出纳") + code, 1, 0, QString(), QString());
        for (const QChar g : groups)
            a.SetAuxiliaryMode(g.unicode() - u'A', 1);
        ASSERT_EQ(CQordsSql::Insert(a, &on, QoAccountCashier), 1) << on.GetLastError().toStdString();
    }
    // A book row of the account on the day.
    void book(CQodbs& on, int kind, const QString& account, const QString& day, double amount,
              const QString& source = QStringLiteral("0"), const QString& staff = QString())
    {
        CCwBill row = line(QString(), day.left(6), QStringLiteral("J0001"), account, 1, amount);
        row.GetStr(CCwBill::ColDate) = day;
        row.GetStr(CCwBill::ColSource) = source;
        row.GetStr(CCwBill::ColAux0 + 1) = staff;
        ASSERT_EQ(CQordsSql::Insert(row, &on, kind), 1) << on.GetLastError().toStdString();
    }
    // The cashier book's rows of the account: day, account, staff, amount, LY, RN.
    QStringList cashierRows(CQodbs& on, const QString& account = QStringLiteral("1001"))
    {
        return ExchangeRows(on,
                            QStringLiteral("Select T,KNO,K1,MY,LY,RN From CWBOOK2 Where KNO Like '%1%' Order By RN")
                                .arg(account),
                            6);
    }
    QStringList trail() { return ExchangeRows(db, QStringLiteral("Select KNO,Path,Type,FKNO From XmMerge Order By FKNO"), 4); }

    CXmMerger merger(const QList<CXmMerge>& rows, bool period = false, const QString& begin = QString(),
                     const QString& end = QString())
    {
        CXmMerger m(&db);
        m.target = QStringLiteral("1001");
        m.rows = rows;
        m.period = period;
        m.begin = begin;
        m.end = end;
        return m;
    }

    // Another data file of this program with the same accounts: a file of the open file's
    // name in the folder "other" beside it, or the server database that the text names.
    QString makeOtherDataFile(std::unique_ptr<CQodbs>& other, bool stampVersion = true)
    {
        QString pathText;
        QString name;
        other = std::make_unique<CQodbs>();
        other->SetKind(kind);
        if (isPg()) {
            if (!names)
                names = std::make_unique<PgTestLock>(kPgDataFileNamesLock);
            pathText = QStringLiteral("mrg%1").arg(PgTestServer::shared().nextNumber());
            BuildDataFileName(name, 1, pathText);
            otherDatabase = name;
            const QString copy = ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_exchange_merge"));
            EXPECT_TRUE(PgTestServer::shared().exec(QStringLiteral("postgres"),
                                                    QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(copy, name)));
        } else {
            pathText = QStringLiteral("other");
            QDir(dir.path()).mkpath(pathText);
            name = dir.filePath(pathText + u'/' + QFileInfo(catalog).fileName());
            EXPECT_TRUE(other->CreateDatabase(name, info)) << other->GetLastError().toStdString();
        }
        EXPECT_TRUE(other->Open(name, info)) << other->GetLastError().toStdString();
        if (!isPg()) {
            EXPECT_EQ(app->CheckTables(other.get()), 1) << other->GetLastError().toStdString();
        }
        if (stampVersion) {
            EXPECT_EQ(app->WriteDataFileVersion(other.get()), 1);
        }
        cashier(*other, QStringLiteral("1001"));
        CQoPrj a(QStringLiteral("1002"), QString(), QStringLiteral("银行"), 1, 0, QString(), QString());
        EXPECT_EQ(CQordsSql::Insert(a, other.get(), QoAccountLedger), 1);
        return pathText;
    }

    // The merge as the operator runs it when he says answer to its question: the question's
    // text goes to asked, what the merge reports to report. Nothing goes through the message
    // hooks.
    CXmMerger::Result merge(CXmMerger& m, int* focus = nullptr, int* failedRow = nullptr, int answer = QoAnswerYes)
    {
        CQoQuestion question;
        CXmMerger::Result result = m.MergeAccountRecords(question, &report, focus, failedRow);
        if (result == CXmMerger::Cancelled && question.IsPending()) {
            asked << question.GetText();
            if (question.Answer(answer))
                result = m.MergeAccountRecords(question, &report, focus, failedRow);
        }
        return result;
    }
    // Nothing was shown or asked through the message hooks.
    void expectNothingShown()
    {
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
        EXPECT_TRUE(rec.questions.isEmpty()) << rec.questions.join(u'|').toStdString();
    }

    QoDataFileHooks previousLoginHooks;
    QStringList logins;
    QStringList asked;
    QString report;

    std::unique_ptr<PgTestLock> names;
    QString otherDatabase;
};

// Without a period every row of the target, the year's opening row included, is replaced by
// every row of the sources; the last source's rows come first; the groups the target does not
// keep are cleared; the trail holds the sources; running it again gives the same rows.
TEST_P(XmMergeTest, ReplacesTheWholeAccountAndARerunGivesTheSameRows)
{
    book(db, QoLedgerBook2, QStringLiteral("1001"), QStringLiteral("20230101"), 5);
    book(db, QoLedgerBook2, QStringLiteral("1001"), QStringLiteral("20230210"), 7);
    book(db, QoLedgerBook2, QStringLiteral("100101"), QStringLiteral("20230211"), 8);
    book(db, QoLedgerBook2, QStringLiteral("1122"), QStringLiteral("20230210"), 9);
    book(db, QoLedgerBook1, QStringLiteral("1001"), QStringLiteral("20230301"), 100);
    book(db, QoLedgerBook1, QStringLiteral("1001"), QStringLiteral("20230115"), 101);
    book(db, QoLedgerBook1, QStringLiteral("1002"), QStringLiteral("20230115"), 999);
    book(db, QoLedgerBook2, QStringLiteral("1122"), QStringLiteral("20230401"), 200, QStringLiteral("0"),
         QStringLiteral("001"));
    CXmMerger m = merger({CXmMerge(QString(), QString(), QoModuleAccounting, QStringLiteral("1001")),
                          CXmMerge(QString(), QString(), QoModuleCashier, QStringLiteral("1122"))});
    ASSERT_EQ(merge(m), CXmMerger::Merged) << report.toStdString();
    const QStringList expected{
        QStringLiteral("20230210|1001||9|0|0"),   QStringLiteral("20230401|1001||200|0|1"),
        QStringLiteral("20230115|1001||101|0|2"), QStringLiteral("20230301|1001||100|0|3"),
    };
    EXPECT_EQ(cashierRows(db), expected);
    EXPECT_EQ(m.Deleted(), 3);
    EXPECT_EQ(m.Inserted(), 4);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QStringLiteral("真的要用下列列表中账户记录更新1001(出纳1001)账户的记录吗？"));
    EXPECT_EQ(report, QStringLiteral("在删除了1001(出纳1001)账户3条记录记录后，植入了4条账户记录！"));
    EXPECT_EQ(trail(), (QStringList{QStringLiteral("1001||1|1001"), QStringLiteral("1001||2|1122")}));
    EXPECT_EQ(count(QStringLiteral("QoLog"), QStringLiteral("Where sNote='并账：1001'")), 1);
    // The source rows stay where they were.
    EXPECT_EQ(cashierRows(db, QStringLiteral("1122")).size(), 2);

    CXmMerger again = merger(m.rows);
    ASSERT_EQ(merge(again), CXmMerger::Merged);
    EXPECT_EQ(cashierRows(db), expected);
    EXPECT_EQ(again.Deleted(), 4);
    EXPECT_EQ(trail().size(), 2);
    expectNothingShown();
}

// A period of six digits compares the month of TT, one of eight the day of T; without "至"
// begin and end are the same, so only the target's rows of that month or day are replaced.
TEST_P(XmMergeTest, APeriodReplacesOnlyItsMonthOrDay)
{
    book(db, QoLedgerBook2, QStringLiteral("1001"), QStringLiteral("20230301"), 1);
    book(db, QoLedgerBook2, QStringLiteral("1001"), QStringLiteral("20230315"), 2);
    book(db, QoLedgerBook2, QStringLiteral("1001"), QStringLiteral("20230401"), 3);
    book(db, QoLedgerBook1, QStringLiteral("1001"), QStringLiteral("20230315"), 50);
    book(db, QoLedgerBook1, QStringLiteral("1001"), QStringLiteral("20230320"), 60);
    book(db, QoLedgerBook1, QStringLiteral("1001"), QStringLiteral("20230501"), 70);
    const QList<CXmMerge> rows{CXmMerge(QString(), QString(), QoModuleAccounting, QStringLiteral("1001"))};

    struct Case {
        QString begin, end;
        QStringList days;
    } cases[] = {
        {QStringLiteral("202303"), QStringLiteral("202303"),
         {QStringLiteral("20230315|50"), QStringLiteral("20230320|60"), QStringLiteral("20230401|3")}},
        {QStringLiteral("20230320"), QStringLiteral("20230320"),
         {QStringLiteral("20230315|50"), QStringLiteral("20230320|60"), QStringLiteral("20230401|3")}},
        {QStringLiteral("20230315"), QStringLiteral("20230501"),
         {QStringLiteral("20230315|50"), QStringLiteral("20230320|60"), QStringLiteral("20230501|70")}},
    };
    for (const Case& c : cases) {
        CXmMerger m = merger(rows, true, c.begin, c.end);
        ASSERT_EQ(merge(m), CXmMerger::Merged) << c.begin.toStdString();
        EXPECT_EQ(ExchangeRows(db, QStringLiteral("Select T,MY From CWBOOK2 Where KNO='1001' Order By T"), 2), c.days)
            << c.begin.toStdString() << "-" << c.end.toStdString();
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_TRUE(asked.last().startsWith(QStringLiteral("真的要用"))) << asked.last().toStdString();
        EXPECT_NE(asked.last(), QStringLiteral("真的要用下列列表中账户记录更新1001(出纳1001)账户的记录吗？"))
            << "the period is named in the question";
    }
}

// Another data file is read after a login to it; this data file reached through its own folder
// is recognised and never opened again; a source of another version is refused with nothing
// changed and the failing row named.
TEST_P(XmMergeTest, OtherDataFilesAreReadThroughALoginAndTheOwnFileOnlyOnce)
{
    std::unique_ptr<CQodbs> other;
    const QString pathText = makeOtherDataFile(other);
    book(*other, QoLedgerBook1, QStringLiteral("1002"), QStringLiteral("20230105"), 33);
    book(*other, QoLedgerBook2, QStringLiteral("1001"), QStringLiteral("20230106"), 44);
    book(db, QoLedgerBook1, QStringLiteral("1001"), QStringLiteral("20230107"), 55);
    const QString ownPath = isPg() ? ServerBaseName() : QStringLiteral("../") + QFileInfo(dir.path()).fileName();

    CXmMerger m = merger({CXmMerge(QString(), pathText, QoModuleAccounting, QStringLiteral("1002")),
                          CXmMerge(QString(), pathText, QoModuleCashier, QStringLiteral("1001")),
                          CXmMerge(QString(), isPg() ? QString() : ownPath, QoModuleAccounting, QStringLiteral("1001"))});
    ASSERT_EQ(merge(m), CXmMerger::Merged) << report.toStdString();
    EXPECT_EQ(ExchangeRows(db, QStringLiteral("Select T,MY From CWBOOK2 Where KNO='1001' Order By RN"), 2),
              (QStringList{QStringLiteral("20230107|55"), QStringLiteral("20230106|44"), QStringLiteral("20230105|33")}));
    EXPECT_EQ(logins.size(), 1) << logins.join(u'\n').toStdString();

    // Another version of the program wrote the source: nothing changes.
    const QStringList before = cashierRows(db);
    const QStringList trailBefore = trail();
    ASSERT_TRUE(other->Execute(QStringLiteral("Delete From SysCsTab Where Cs=9133")));
    ASSERT_TRUE(WriteDataFileVersion(other.get(), app->ProductKind(), kind, app->GetVersionNumber() - 1,
                                     app->GetBuildNumber(), QStringLiteral("旧版")));
    CXmMerger old = merger({CXmMerge(QString(), QString(), QoModuleAccounting, QStringLiteral("1001")),
                            CXmMerge(QString(), pathText, QoModuleCashier, QStringLiteral("1001"))});
    int focus = 0;
    int failedRow = -1;
    EXPECT_EQ(merge(old, &focus, &failedRow), CXmMerger::Refused);
    EXPECT_EQ(report, QStringLiteral("数据版本不匹配！"));
    EXPECT_EQ(failedRow, 1);
    EXPECT_EQ(focus, 1090);
    EXPECT_EQ(cashierRows(db), before);
    EXPECT_EQ(trail(), trailBefore);

    // A source that does not exist.
    CXmMerger missing = merger({CXmMerge(QString(), QStringLiteral("nowhere"), QoModuleCashier, QStringLiteral("1001"))});
    EXPECT_EQ(merge(missing), CXmMerger::Refused);
    EXPECT_TRUE(report.startsWith(QStringLiteral("数据文件“"))) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("”不存在！"))) << report.toStdString();
    EXPECT_EQ(cashierRows(db), before);
    expectNothingShown();
}

// Refusals before the question change nothing: rows the bills made, no valid source, a target
// that is no cashier account, a source lacking a group the target keeps.
TEST_P(XmMergeTest, RefusalsBeforeTheQuestionChangeNothing)
{
    book(db, QoLedgerBook2, QStringLiteral("1001"), QStringLiteral("20230101"), 5);
    book(db, QoLedgerBook1, QStringLiteral("1001"), QStringLiteral("20230101"), 6);
    book(db, QoLedgerBook2, QStringLiteral("1122"), QStringLiteral("20230101"), 6);
    const QStringList before = cashierRows(db);
    const CXmMerge fromBooks(QString(), QString(), QoModuleAccounting, QStringLiteral("1001"));

    book(db, QoLedgerBook2, QStringLiteral("100101"), QStringLiteral("20221231"), 1, QStringLiteral("1"));
    CXmMerger billed = merger({fromBooks});
    int focus = 0;
    EXPECT_EQ(merge(billed, &focus), CXmMerger::Refused);
    EXPECT_EQ(report, QStringLiteral("目标账户中有从票据生成的记录！"));
    EXPECT_EQ(focus, 3);
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK2 Where KNO='100101'")));

    struct Case {
        QString target;
        CXmMerge source;
        QString message;
    } cases[] = {
        {QStringLiteral("1001"), CXmMerge(QString(), QString(), QoModuleAccounting, QString()),
         QStringLiteral("没有设置有效的源账户信息！")},
        {QStringLiteral("1122"), fromBooks, QStringLiteral("辅助核算模式与目标账户不相容！")},
    };
    for (const Case& c : cases) {
        CXmMerger m = merger({c.source});
        m.target = c.target;
        EXPECT_EQ(merge(m), CXmMerger::Refused) << c.message.toStdString();
        EXPECT_EQ(report, c.message);
    }
    CXmMerger noTarget = merger({fromBooks});
    noTarget.target = QStringLiteral("9999");
    report.clear();
    EXPECT_EQ(merge(noTarget), CXmMerger::Refused);
    EXPECT_FALSE(report.isEmpty());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(cashierRows(db), before);
    EXPECT_TRUE(trail().isEmpty());
    expectNothingShown();

    // A No to the question changes nothing and has nothing to tell.
    CXmMerger declined = merger({fromBooks});
    EXPECT_EQ(merge(declined, nullptr, nullptr, QoAnswerNo), CXmMerger::Cancelled);
    EXPECT_EQ(asked, QStringList{QStringLiteral("真的要用下列列表中账户记录更新1001(出纳1001)账户的记录吗？")});
    EXPECT_TRUE(report.isEmpty()) << report.toStdString();
    EXPECT_EQ(cashierRows(db), before);
    EXPECT_TRUE(trail().isEmpty());
    EXPECT_EQ(count(QStringLiteral("QoLog"), QStringLiteral("Where sNote Like '并账%'")), 0);
}

// A failure after the question (here the trail's insert) rolls everything back.
TEST_P(XmMergeTest, AFailureInTheMergeLeavesEverythingAsItWas)
{
    book(db, QoLedgerBook2, QStringLiteral("1001"), QStringLiteral("20230101"), 5);
    book(db, QoLedgerBook1, QStringLiteral("1001"), QStringLiteral("20230102"), 6);
    CXmMerge earlier(QStringLiteral("1001"), QString(), 2, QStringLiteral("1122"));
    ASSERT_EQ(CQordsSql::Insert(earlier, &db, 0), 1);
    const QStringList before = cashierRows(db);
    const QStringList trailBefore = trail();
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QStringLiteral("XmMerge"), Qt::CaseInsensitive)
                                                              && sql.startsWith(QStringLiteral("Insert"), Qt::CaseInsensitive); });
    CXmMerger m = merger({CXmMerge(QString(), QString(), QoModuleAccounting, QStringLiteral("1001"))});
    EXPECT_EQ(merge(m), CXmMerger::Refused);
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(cashierRows(db), before);
    EXPECT_EQ(trail(), trailBefore);
    EXPECT_EQ(count(QStringLiteral("QoLog"), QStringLiteral("Where sNote Like '并账%'")), 0);
}

// Every statement of the merge may fail: the rows, the trail and the log stay as they were.
TEST_P(XmMergeTest, AFailureAtAnyStatementKeepsEverything)
{
    book(db, QoLedgerBook2, QStringLiteral("1001"), QStringLiteral("20230101"), 5);
    book(db, QoLedgerBook1, QStringLiteral("1001"), QStringLiteral("20230102"), 6);
    book(db, QoLedgerBook1, QStringLiteral("1001"), QStringLiteral("20230103"), 7);
    CXmMerge earlier(QStringLiteral("1001"), QString(), 2, QStringLiteral("1122"));
    ASSERT_EQ(CQordsSql::Insert(earlier, &db, 0), 1);
    failEachStatement(
        [this] {
            CXmMerger m = merger({CXmMerge(QString(), QString(), QoModuleAccounting, QStringLiteral("1001"))});
            return merge(m) == CXmMerger::Merged;
        },
        [this] {
            return cashierRows(db) + trail()
                + ExchangeRows(db, QStringLiteral("Select sNote From QoLog Where sNote Like '并账%'"), 1);
        });
    expectNothingShown();
}

// The dialog asks the merge's question and shows what the merge reports: nothing after a No, the
// summary after a Yes, a refusal before any question.
TEST_P(XmMergeTest, TheDialogAsksAndShowsWhatTheMergeReports)
{
    book(db, QoLedgerBook2, QStringLiteral("1001"), QStringLiteral("20230101"), 5);
    book(db, QoLedgerBook1, QStringLiteral("1001"), QStringLiteral("20230102"), 6);
    CXmMerge saved(QStringLiteral("1001"), QString(), 1, QStringLiteral("1001"));
    ASSERT_EQ(CQordsSql::Insert(saved, &db, 0), 1);
    const QString question = QStringLiteral("真的要用下列列表中账户记录更新1001(出纳1001)账户的记录吗？");
    CXmMergeDlg dlg(&db);
    dlg.show();

    rec.answers = {QoAnswerNo};
    dlg.OnOK();
    EXPECT_EQ(rec.questions, QStringList{question});
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(cashierRows(db), QStringList{QStringLiteral("20230101|1001||5|0|0")});

    rec.answers = {QoAnswerYes};
    dlg.OnOK();
    EXPECT_EQ(rec.questions, (QStringList{question, question}));
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("在删除了1001(出纳1001)账户1条记录记录后，植入了1条账户记录！")});
    EXPECT_EQ(ExchangeRows(db, QStringLiteral("Select T,MY From CWBOOK2 Where KNO='1001'"), 2),
              QStringList{QStringLiteral("20230102|6")});

    book(db, QoLedgerBook2, QStringLiteral("100101"), QStringLiteral("20221231"), 1, QStringLiteral("1"));
    rec.messages.clear();
    dlg.OnOK();
    EXPECT_EQ(rec.questions.size(), 2) << "refused before the question";
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("目标账户中有从票据生成的记录！")});
    EXPECT_TRUE(dlg.isVisible());
    dlg.reject();
}

// The dialog shows the saved target and its trail, runs the merge on "&S.执行" and stays open;
// the cashier tree's 并账 opens it.
TEST_P(XmMergeTest, TheDialogShowsTheTrailAndStaysOpenAfterAMerge)
{
    EXPECT_TRUE(HasAccountingCommandRunner(36, QoModuleCashier));
    book(db, QoLedgerBook2, QStringLiteral("1001"), QStringLiteral("20230101"), 5);
    book(db, QoLedgerBook1, QStringLiteral("1001"), QStringLiteral("20230102"), 6);
    CXmMerge saved(QStringLiteral("1001"), QString(), 1, QStringLiteral("1001"));
    ASSERT_EQ(CQordsSql::Insert(saved, &db, 0), 1);
    CXmMergeDlg dlg(&db);
    dlg.show();
    EXPECT_EQ(dlg.TargetCode(), QStringLiteral("1001"));
    EXPECT_EQ(dlg.TargetCombo()->count(), 1);
    CXmMergeGrid* grid = dlg.Grid();
    ASSERT_GE(grid->Rows(), 2);
    EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("1001"));
    EXPECT_EQ(grid->TextMatrix(1, 2), QStringLiteral("会计账务"));
    EXPECT_EQ(grid->ModuleIdOfRow(1), QoModuleAccounting);

    rec.answers = {QoAnswerYes};
    dlg.OnOK();
    EXPECT_TRUE(dlg.isVisible()) << "the dialog stays open after a merge";
    EXPECT_EQ(ExchangeRows(db, QStringLiteral("Select T,MY From CWBOOK2 Where KNO='1001'"), 2),
              QStringList{QStringLiteral("20230102|6")});
    dlg.reject();
}

// The source account's chooser picks: its "打开" puts the chosen account into the cell instead
// of opening the account for editing.
TEST_P(XmMergeTest, TheSourceChooserPicksTheAccountIntoTheCell)
{
    CXmMergeDlg dlg(&db);
    dlg.show();
    CXmMergeGrid* grid = dlg.Grid();
    ASSERT_GE(grid->Rows(), 2);
    grid->SetTextMatrix(1, 1, QStringLiteral("1122"));
    grid->SetRow(1);
    grid->SetCol(1);
    bool chooserShown = false;
    QTimer::singleShot(0, &dlg, [&chooserShown, grid] {
        auto* chooser = qobject_cast<CQosetDlg*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        chooserShown = true;
        // The chooser started at the cell's account; only a pick writes the cell again.
        grid->SetTextMatrix(1, 1, QString());
        // An editing dialog the command might open is closed at once.
        QTimer::singleShot(0, chooser, [chooser] {
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()); other && other != chooser)
                other->reject();
        });
        for (QPushButton* b : chooser->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&O.打开"))
                b->click();
        if (chooser->isVisible())
            chooser->reject();
    });
    grid->ToggleCheck();
    EXPECT_TRUE(chooserShown);
    EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("1122"));
    EXPECT_EQ(grid->RowsAsItems(QStringLiteral("1001")).value(0).GetStr(CXmMerge::ColSource).trimmed(),
              QStringLiteral("1122"));
    dlg.reject();
}

// A source account typed into the first row stays in its cell while the next blank row appears.
TEST_P(XmMergeTest, ATypedSourceAccountStaysInItsCell)
{
    CXmMergeDlg dlg(&db);
    dlg.show();
    CXmMergeGrid* grid = dlg.Grid();
    ASSERT_GE(grid->Rows(), 2);
    grid->SetRow(1);
    grid->SetCol(1);
    dlg.activateWindow();
    QApplication::setActiveWindow(&dlg);
    grid->StartCellEdit();
    ASSERT_TRUE(grid->EditEditor()->isVisibleTo(grid->viewport()));
    // The editor has the focus, as under the operator's hands.
    ASSERT_TRUE(grid->EditEditor()->hasFocus());
    QTest::keyClicks(grid->EditEditor(), QStringLiteral("1122"));
    EXPECT_EQ(grid->TextMatrix(1, 1), QStringLiteral("1122"));
    EXPECT_EQ(grid->TextMatrix(1, 3), QString());
    EXPECT_EQ(grid->Col(), 1);
    dlg.reject();
}

QOLT_ENGINE_SUITE(XmMergeTest);

} // namespace
