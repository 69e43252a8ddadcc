/*
 * Runs the accounting books (module 1) and the cashier books (module 2) against a ledger that
 * records its calls and answers as the test tells it. A test sets the ledger's flags, calls a
 * module directly or through the application's month-end confirmation, and then compares the
 * answer, the texts and the recorded calls. The fixture installs the recorder after the base
 * set-up and takes it out before the base tear-down. Tests that need rows of the books create
 * those tables themselves, so the modules' own SQL is exercised as well.
 */
#include "AccountsAppFixture.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CwDataType.h"
#include "accounts/CwHsDlg.h"
#include "accounts/CCerCls.h"
#include "accounts/AccountingHooks.h"
#include "calculator/QoVar.h"
#include "codetables/CQoDwDlg.h"
#include "controls/lists/DataFileHooks.h"
#include "documents/DocTemplate.h"
#include "tests/support/FunctionTree.h"
#include "foundation/util/QoQuestion.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QTreeWidget>

// The ledger's period-end services as the accounting modules call them: each call recorded,
// each answer chosen by the test.
class RecordingLedger : public CBookRowsLedger {
public:
    // Notes the call before deciding, so months without a gap are listed too. The answer follows
    // the convention the modules read: 0 is a finding, 1 is none. With 202601 in gaps the message
    // is the heading, a line break and 202601; a month not in gaps clears both texts.
    int CheckVoucherContinuity(CQodbs*, int book, const QString&, const QString& period, QString& status,
                               QString& message) override
    {
        continuity << QStringLiteral("%1:%2").arg(book).arg(period);
        const bool gap = gaps.contains(period);
        status = gap ? QStringLiteral("不连续") : QString();
        message = gap ? QStringLiteral("凭证号不连续：\n") + period : QString();
        return gap ? 0 : 1;
    }
    // One flag answers for whichever book is asked, so setting unreviewed gives a finding for book
    // 1 and book 2 alike. The recorded entry is book and last period, such as 2:202603.
    int ReportUnauditedVouchers(CQodbs*, int book, const QString&, const QString& lastPeriod, const QString&,
                                QString& status, QString& message) override
    {
        unaudited << QStringLiteral("%1:%2").arg(book).arg(lastPeriod);
        status = unreviewed ? QStringLiteral("有") : QStringLiteral("无");
        message = unreviewed ? QStringLiteral("截止本月末未审核记账凭证：\n  3张") : QString();
        return unreviewed ? 0 : 1;
    }
    // The opening argument selects both the prefix of the entry and the flag that decides, so a
    // test can unbalance one side and see from balances whether the other was still asked.
    int CheckBookBalance(CQodbs*, const QString&, const QString& period, const QString&, bool opening,
                         QString& status, QString& message) override
    {
        balances << (opening ? QStringLiteral("opening ") : QStringLiteral("closing ")) + period;
        const bool bad = opening ? openingUnbalanced : closingUnbalanced;
        status = bad ? QStringLiteral("不平") : QStringLiteral("平");
        message = bad ? (opening ? QStringLiteral("期初余额不平") : QStringLiteral("余额不平")) : QString();
        return bad ? 0 : 1;
    }
    // Has no failing answer; it empties both texts so that nothing a previous check left in them
    // is taken for its own finding.
    int CompareLinkedBalances(CQodbs*, const QString&, const QString& period, bool, QString& status,
                              QString& message) override
    {
        linked << period;
        status.clear();
        message.clear();
        return 1;
    }
    // There is no message argument here, so the reason for a failure travels as the error text of
    // the database; the caller has to read it from there when the answer is false.
    bool CheckUnusedModeAmounts(CQodbs* db, int book, CQoQuestion*) override
    {
        clearings << book;
        if (clearingFails)
            db->SetErrorText(QStringLiteral("清除数量失败"));
        return !clearingFails;
    }
    // Records mode, book and new year as 1/2/2026 and, like the clearing, leaves the reason for a
    // failure in the database's error text.
    bool CarryForwardToNewYear(CQodbs* db, CQodbs*, int mode, int book, int newYear) override
    {
        carried << QStringLiteral("%1/%2/%3").arg(mode).arg(book).arg(newYear);
        if (carryFails)
            db->SetErrorText(QStringLiteral("结转失败"));
        return !carryFails;
    }

    // What the calls leave behind, in call order. gaps below is the exception: it is input, the
    // periods that are to be answered as having a gap.
    QStringList continuity;
    QStringList gaps;
    QStringList unaudited;
    QStringList balances;
    QStringList linked;
    QList<int> clearings;
    QStringList carried;
    // Switches for the answers. All start false, so an untouched ledger finds nothing and a month
    // end passes.
    bool unreviewed = false;
    bool openingUnbalanced = false;
    bool closingUnbalanced = false;
    bool clearingFails = false;
    bool carryFails = false;
};


// Holds both modules and the recording ledger; the tests run on the engine the suite is
// instantiated with.
class AccountingModulesTest : public AccountsAppTest {
protected:
    void SetUp() override
    {
        AccountsAppTest::SetUp();
        // A fatal failure or skip in the base set-up returns from that function alone, so it has
        // to be asked for here before the modules are looked up.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The cast gives null if the module is not registered or is of another type; the first
        // test below asserts both pointers.
        books = dynamic_cast<CCwDataType*>(FindDataType(1));
        cashier = dynamic_cast<CCwDataType*>(FindDataType(2));
        // Hands out the address of a member, which is why TearDown has to withdraw it before the
        // fixture is destroyed.
        SetLedgerServices(&ledger);
    }
    void TearDown() override
    {
        // Withdrawn first, so the base tear-down already runs without the recorder.
        SetLedgerServices(nullptr);
        AccountsAppTest::TearDown();
    }

    // The whole branch, one "path" per item, and the items that show disabled.
    static void walk(const QTreeWidgetItem* node, const QString& path, QStringList& out, QStringList& disabled)
    {
        // Goes depth first, so a group is listed before its items: 设置, then 设置/科目. Both lists are
        // appended to, and a caller that walks a second branch must empty them first.
        for (int i = 0; i < node->childCount(); ++i) {
            const QTreeWidgetItem* child = node->child(i);
            const QString p = path.isEmpty() ? child->text(0) : path + u'/' + child->text(0);
            out << p;
            if (!(child->flags() & Qt::ItemIsEnabled)) {
                disabled << p;
                // A greyed item says why it does not open.
                EXPECT_EQ(child->toolTip(0), QStringLiteral("本程序未提供“%1”").arg(child->text(0))) << p.toStdString();
            }
            // Also descends below a disabled node, so its children are listed and checked for
            // themselves.
            walk(child, p, out, disabled);
        }
    }
    // Stores a module's accounting parameter by its index, the index written as text. The
    // assertion ends this helper, not the test that calls it.
    void storeParameter(int module, int index, const QString& value)
    {
        CSysCsTab row;
        ASSERT_TRUE(row.InsertRow(&db, 4010, module, QString::number(index), value, QString()))
            << db.GetLastError().toStdString();
    }

    // The branch as "group/item" texts.
    static QStringList branch(CCwDataType* module)
    {
        QTreeWidget tree;
        auto* top = new QTreeWidgetItem(&tree, QStringList(module->Caption()));
        module->FillTree(&tree, top);
        QStringList out;
        for (int g = 0; g < top->childCount(); ++g) {
            const QTreeWidgetItem* group = top->child(g);
            for (int i = 0; i < group->childCount(); ++i)
                out << group->text(0) + u'/' + group->child(i)->text(0);
        }
        return out;
    }

    // Looked up in SetUp, not created here, so the fixture does not delete them.
    CCwDataType* books = nullptr;
    CCwDataType* cashier = nullptr;
    RecordingLedger ledger;
};

// Pins the captions and the order in which each module names its tables.
TEST_P(AccountingModulesTest, TheModulesNameThemselvesAndTheirTables)
{
    ASSERT_NE(books, nullptr);
    ASSERT_NE(cashier, nullptr);
    EXPECT_EQ(books->Caption(), QStringLiteral("会计账务"));
    EXPECT_EQ(cashier->Caption(), QStringLiteral("出纳账务"));
    QList<CQoTable> tables;
    books->GetTables(tables);
    QStringList names;
    for (const CQoTable& t : std::as_const(tables))
        names << t.record.GetTableName(t.nTab);
    EXPECT_EQ(names, (QStringList{"CWPRG10", "CerCls", "CwBz", "MryLib"}));
    tables.clear();
    cashier->GetTables(tables);
    // With the accounting books registered, the phrase table MryLib is named by them alone; a
    // cashier without them names it itself, as CashierOnlyTest expects.
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.first().record.GetTableName(tables.first().nTab), QStringLiteral("CWPRG20"));
}

// Initialises both modules on one data file, the accounting books first.
TEST_P(AccountingModulesTest, NewDataFileOfTheBooksWritesTheFlags)
{
    ASSERT_TRUE(db.CreateTable(CQoVar().BuildTableDef(0)));
    ASSERT_TRUE(books->InitNewDataFile(&db, 2026)) << db.GetLastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("CwBz")), 2);
    ASSERT_TRUE(cashier->InitNewDataFile(&db, 2026)) << db.GetLastError().toStdString();
    // Still two: initialising the cashier after the books leaves the number of flag rows as it
    // was.
    EXPECT_EQ(count(QStringLiteral("CwBz")), 2);
}

// The approval steps in force decide which payment approval rights the cashier offers; this checks
// the default flow.
TEST_P(AccountingModulesTest, RightsFollowTheApprovalFlow)
{
    SetQoDb(&db);
    QStringList codes;
    QStringList names;
    cashier->GetRights(codes, names);
    // The default flow has steps 1 and 2, which give the rights 27 and 28; 29 must stay out.
    EXPECT_TRUE(codes.contains(QStringLiteral("27")));
    EXPECT_TRUE(codes.contains(QStringLiteral("28")));
    EXPECT_FALSE(codes.contains(QStringLiteral("29")));
    // Codes and names are parallel lists, so a name is found through the position of its code. The
    // code has to be present, since at() does not accept the -1 of a failed search.
    EXPECT_EQ(names.at(codes.indexOf(QStringLiteral("61"))), QStringLiteral("缴款单查询"));
    EXPECT_FALSE(codes.contains(QStringLiteral("14")));
    // Emptied so that the positions looked up next belong to the accounting books alone.
    codes.clear();
    names.clear();
    books->GetRights(codes, names);
    EXPECT_EQ(names.at(codes.indexOf(QStringLiteral("16"))), QStringLiteral("凭证结转标志"));
    EXPECT_EQ(names.at(codes.indexOf(QStringLiteral("05"))), QStringLiteral("核算参数"));
}

// Checks groups, items, greyed state and open requests of both branches while no opener has been
// registered by the test.
TEST_P(AccountingModulesTest, TreeListsTheBranchesWithWhatIsNotBuiltDisabled)
{
    SetQoDb(&db);
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, QStringList(books->Caption()));
    books->FillTree(&tree, top);
    QStringList items;
    QStringList disabled;
    // An empty starting path leaves the module's caption out, so paths begin with the group.
    walk(top, QString(), items, disabled);
    // The groups in their order; the difference group only for administrative-unit books.
    QStringList tops;
    for (int i = 0; i < top->childCount(); ++i)
        tops << top->child(i)->text(0);
    EXPECT_EQ(tops, (QStringList{"设置", "凭证", "账簿", "余额发生额表", "余额发生额分布表", "账务汇总表", "财务分析",
                                 "现金流量表", "合并报表"}));
    // The relation table belongs to the cashier's branch, where it is looked for further down as
    // key 510.
    EXPECT_FALSE(items.contains(QStringLiteral("设置/出纳会计科目对应关系表")));
    EXPECT_TRUE(items.contains(QStringLiteral("设置/科目组合规则表")));
    for (const char* built : {"设置/核算参数", "设置/科目", "设置/辅助科目组", "设置/辅助科目", "设置/外币", "设置/摘要库",
                              "凭证/结转标志", "凭证/类别"})
        EXPECT_FALSE(disabled.contains(QString::fromUtf8(built))) << built;
    // Being in the disabled list proves two things at once: the item exists in the branch, and it
    // is greyed.
    for (const char* later : {"设置/年初余额", "账簿/标准账簿", "账簿/活动账簿",
                              "余额发生额表/余额表", "现金流量表/现金流量账"})
        EXPECT_TRUE(disabled.contains(QString::fromUtf8(later))) << later;

    // Twelve balance tables of one document kind: forms 0-7 and 10-13, the data key B + 6.
    QList<int> forms;
    // Key and flag are the same for the whole family of tables; the number tells the forms apart.
    // Collecting the numbers in order also catches a form that is missing, doubled or misplaced.
    for (const CQoOpenRequest& item : books->Items()) {
        if (item.key == 106) {
            forms << item.number;
            EXPECT_EQ(item.flag, 106);
            EXPECT_EQ(item.rightCode, QStringLiteral("0131"));
        }
    }
    EXPECT_EQ(forms, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13}));

    QTreeWidget cashierTree;
    auto* cashierTop = new QTreeWidgetItem(&cashierTree, QStringList(cashier->Caption()));
    cashier->FillTree(&cashierTree, cashierTop);
    // walk appends, so without this the cashier's checks could be met by items of the accounting
    // books.
    items.clear();
    disabled.clear();
    walk(cashierTop, QString(), items, disabled);
    tops.clear();
    for (int i = 0; i < cashierTop->childCount(); ++i)
        tops << cashierTop->child(i)->text(0);
    EXPECT_EQ(tops, (QStringList{"设置", "票据", "记账", "多栏记账", "对账", "账簿", "余额发生额表", "余额发生额分布表",
                                 "账务汇总表", "财务分析"}));
    EXPECT_TRUE(items.contains(QStringLiteral("票据/缴款单")));
    // Remembered in the loop and asserted after it, because checks made inside the loop would pass
    // silently if no item had key 510.
    const CQoOpenRequest* relation = nullptr;
    for (const CQoOpenRequest& item : cashier->Items()) {
        if (item.key == 510)
            relation = &item;
        if (item.key == 202 && item.number == 6) {
            EXPECT_EQ(item.rightCode, QStringLiteral("0261"));
            EXPECT_EQ(item.icon, 526);
        }
        // The same key as in the accounting books but with flag 126 instead of 106, so the flag
        // tells the two modules' balance tables apart.
        if (item.key == 106) {
            EXPECT_EQ(item.flag, 126);
        }
    }
    ASSERT_NE(relation, nullptr);
    EXPECT_EQ(relation->flag, 560);
    EXPECT_EQ(relation->caption, QStringLiteral("出纳会计科目对应关系表"));
}

// Items change from greyed to open through registration: one by a command runner, others by a
// document template.
TEST_P(AccountingModulesTest, ItemsOpenOnceTheirOpenerIsRegistered)
{
    SetQoDb(&db);
    // The openers go again whatever the outcome, so no other test sees them.
    struct Unregister {
        ~Unregister()
        {
            SetAccountingCommandRunner(18, {});
            SetAccountingTemplateMaker(104, {});
            ClearDocTemplates();
        }
    } unregister;
    int phrases = 0;
    // Adds the module number instead of counting calls, so a total of 1 means exactly one call for
    // module 1; a second call, or one made for the cashier, would give 2.
    SetAccountingCommandRunner(18, [&phrases](CQodbs*, int moduleId) {
        phrases += moduleId;
        return 1;
    });
    // The three factories return null because the template is registered and not opened here; its
    // presence is what enables the items.
    SetAccountingTemplateMaker(104, [](int) {
        return new CQoDocTemplate([]() -> CVrlDoc* { return nullptr; }, []() -> CQoChildFrm* { return nullptr; },
                                  [](CVrlDoc*) -> QWidget* { return nullptr; }, 104, 0);
    });
    // Comes after the maker is set and before the branch is filled, so that the filled items
    // already reflect the template.
    books->RegisterTemplates();
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, QStringList(books->Caption()));
    books->FillTree(&tree, top);
    QStringList items;
    QStringList disabled;
    walk(top, QString(), items, disabled);
    EXPECT_FALSE(disabled.contains(QStringLiteral("设置/摘要库")));
    EXPECT_FALSE(disabled.contains(QStringLiteral("账簿/标准账簿")));
    // The cash-flow book is the standard book's template opened for cash-flow items; the
    // statement waits for a template of its own.
    EXPECT_FALSE(disabled.contains(QStringLiteral("现金流量表/现金流量账")));
    EXPECT_TRUE(disabled.contains(QStringLiteral("现金流量表/现金流量表")));
    EXPECT_TRUE(disabled.contains(QStringLiteral("账簿/活动账簿")));
    // Opens through the tree item as a user would; 1 means that the runner was reached.
    EXPECT_EQ(books->OpenTreeItem(FindTreeItem(top, QStringLiteral("设置/摘要库")), 1), 1);
    EXPECT_EQ(phrases, 1);
    // A disabled item opens nothing.
    EXPECT_EQ(books->OpenTreeItem(FindTreeItem(top, QStringLiteral("账簿/活动账簿")), 1), 0);
}

// 合并报表 › 外部集团内单位 opens the units dialog on the external group units.
TEST_P(AccountingModulesTest, ExternalUnitsItemOpensTheUnitsDialog)
{
    SetQoDb(&db);
    // The installation below registers runners and a dialog runner that outlive the test; the
    // destructor empties them even when an assertion leaves early.
    struct Unregister {
        ~Unregister()
        {
            SetAccountingCommandRunner(18, {});
            SetAccountingCommandRunner(31, {});
            SetAccountingCommandRunner(91, {});
            SetFlagsDialogRunner({});
        }
    } unregister;
    InstallAccountingModules();
    QString opened;
    // Queued before the command because the dialog blocks its caller: the timer fires inside the
    // dialog's own event loop, notes the title and closes it. Without the reject the command would
    // not return.
    QTimer::singleShot(0, [&] {
        if (auto* open = qobject_cast<CQoDwDlg*>(QApplication::activeModalWidget())) {
            opened = open->windowTitle();
            open->reject();
        }
    });
    // A tree command is numbered from the module's base, so runner 91 is reached as Base() + 91.
    EXPECT_EQ(books->ExecuteTreeCommand(books->Base() + 91, 0), 1);
    EXPECT_EQ(opened, QStringLiteral("外部关联单位"));
}

// A picture of both branches, opened, as the function tree shows them.
TEST_P(AccountingModulesTest, PictureOfBothBranches)
{
    SetQoDb(&db);
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.resize(360, 2300);
    // Both branches go into one tree, so a single picture shows them below each other.
    for (CCwDataType* module : {books, cashier}) {
        auto* top = new QTreeWidgetItem(&tree, QStringList(module->Caption()));
        module->FillTree(&tree, top);
    }
    tree.expandAll();
    tree.show();
    // Lets the pending layout and paint events run before the widget is grabbed.
    QApplication::processEvents();
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/pictures");
    QDir().mkpath(dir);
    // The kind is part of the file name, so runs with different kinds keep separate pictures.
    EXPECT_TRUE(tree.grab().save(dir + QStringLiteral("/accounting-tree-%1.png").arg(kind)));
}

// Confirms March 2026 through the application, which asks both modules, and compares what each
// check was asked for.
TEST_P(AccountingModulesTest, MonthEndChecksEveryMonthOfTheYearSoFar)
{
    SetQoDb(&db);
    MessageRecorder recorder;
    CQoQuestion question;
    QString refusal;
    EXPECT_EQ(app->ConfirmWithModules(&db, 2026, 3, question, &refusal, QoModuleQuestions::NotAsked), 1);
    EXPECT_TRUE(refusal.isEmpty());
    EXPECT_FALSE(question.IsPending());
    // Voucher numbers are checked month by month from January, for book 1 alone. The checks that
    // follow look at the closing month once, the unaudited vouchers and the clearing once for each
    // book.
    EXPECT_EQ(ledger.continuity, (QStringList{"1:202601", "1:202602", "1:202603"}));
    EXPECT_EQ(ledger.unaudited, (QStringList{"1:202603", "2:202603"}));
    EXPECT_EQ(ledger.balances, QStringList{"closing 202603"});
    EXPECT_EQ(ledger.linked, QStringList{"202603"});
    EXPECT_EQ(ledger.clearings, (QList<int>{1, 2}));
    EXPECT_TRUE(recorder.messages.isEmpty());

    // Numbered by year, the year's numbers are checked once.
    storeParameter(1, 0, QStringLiteral("1"));
    // Without emptying the list the three monthly calls would still be in it.
    ledger.continuity.clear();
    EXPECT_EQ(app->ConfirmWithModules(&db, 2026, 3, question, &refusal, QoModuleQuestions::NotAsked), 1);
    // One call with the first month stands for the whole year's numbers.
    EXPECT_EQ(ledger.continuity, QStringList{"1:202601"});
}

// Gaps in the numbers are refused with the way out: where the vouchers are renumbered, said
// once however many months have gaps.
TEST_P(AccountingModulesTest, GapsInTheNumbersSayWhereToRenumber)
{
    SetQoDb(&db);
    MessageRecorder recorder;
    // March is left out on purpose: the month end checks three months, and the one without a gap
    // must add nothing to the message.
    ledger.gaps = QStringList{QStringLiteral("202601"), QStringLiteral("202602")};
    QString message;
    EXPECT_EQ(books->CheckOperation(&db, 2026, 3, message, nullptr), 0);
    const QString hint = QStringLiteral("可在功能树“凭证”下的“操作及查询”（凭证目录）中，"
                                        "用右键菜单“重排凭证号”重排后再执行。");
    // Each finding ends with a line break and the hint follows the last one: January, February,
    // then one hint rather than two.
    EXPECT_EQ(message, QStringLiteral("凭证号不连续：\n202601\n凭证号不连续：\n202602\n") + hint);
    CQoQuestion question;
    QString refusal;
    // Through the application the same text comes back in the refusal, followed by a blank line
    // and the closing sentence.
    EXPECT_EQ(app->ConfirmWithModules(&db, 2026, 3, question, &refusal, QoModuleQuestions::NotAsked), 0);
    // The refusal is the caller's to show.
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_TRUE(refusal.contains(hint + QStringLiteral("\n\n不能继续执行！"))) << refusal.toStdString();
    // Without gaps the way out is not offered.
    ledger.gaps.clear();
    // Another finding in place of the gaps shows that the hint belongs to the gaps and not to
    // refusals in general. The exact comparison also shows that the text of the earlier call is
    // replaced, not added to.
    ledger.closingUnbalanced = true;
    EXPECT_EQ(books->CheckOperation(&db, 2026, 3, message, nullptr), 0);
    EXPECT_EQ(message, QStringLiteral("余额不平"));
}

// A finding of the ledger must turn the confirmation into 0 with the module named above the
// reason, while no message box appears.
TEST_P(AccountingModulesTest, MonthEndRefusesOverFindings)
{
    SetQoDb(&db);
    MessageRecorder recorder;
    ledger.unreviewed = true;
    CQoQuestion question;
    QString refusal;
    EXPECT_EQ(app->ConfirmWithModules(&db, 2026, 3, question, &refusal, QoModuleQuestions::NotAsked), 0);
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_TRUE(refusal.contains(QStringLiteral("<会计账务模块>\n截止本月末未审核记账凭证：")));
    EXPECT_TRUE(refusal.endsWith(QStringLiteral("不能继续执行！")));
    // The other checks still ran.
    EXPECT_EQ(ledger.balances.size(), 1);

    // A clearing of unused quantities that fails is a finding, with its reason.
    ledger.unreviewed = false;
    // The expected message below is the error text the ledger left in the database, since this
    // service has no message of its own.
    ledger.clearingFails = true;
    QString message;
    EXPECT_EQ(books->CheckOperation(&db, 2026, 3, message, nullptr), 0);
    EXPECT_EQ(message, QStringLiteral("清除数量失败"));
}

// The day of the last check is stored in the data file, so a second login on that day skips the
// check whatever the first one found.
TEST_P(AccountingModulesTest, DailyBalanceCheckRunsOnceADay)
{
    SetQoDb(&db);
    MessageRecorder recorder;
    // The opening check is asked for the first month of the start year: a start year of 2026 gives
    // 202601.
    const QString start = QString::number(GetStartYear()) + QStringLiteral("01");
    ledger.closingUnbalanced = true;
    // The check itself only reports; the command after login shows its finding, once.
    books->RunPeriodicCheck(0);
    // Opening balances come first; as they are balanced here, the closing check follows.
    EXPECT_EQ(ledger.balances, (QStringList{"opening " + start, QStringLiteral("closing ")}));
    EXPECT_EQ(recorder.messages, QStringList{"余额不平"});
    // The day is compared with the server's time in the form 20260315, not with the clock of the
    // workstation.
    EXPECT_EQ(scalar("Select CsVal From SysCsTab Where Cs=4012 And CsN=2"),
              db.GetServerTime(QStringLiteral("%Y%m%d")));
    // The same day: nothing more, though the books were not balanced.
    QString finding;
    EXPECT_EQ(books->RunDailyBalanceCheck(&db, finding), 0);
    // Still the two calls of the first run; the repeated check did not reach the ledger.
    EXPECT_EQ(ledger.balances.size(), 2);
    EXPECT_EQ(cashier->RunDailyBalanceCheck(&db, finding), 0);
    books->RunPeriodicCheck(0);
    EXPECT_EQ(recorder.messages.size(), 1);

    // Another day; unbalanced opening balances are reported and the closing check is not run.
    ASSERT_TRUE(db.Execute("Update SysCsTab Set CsVal='20000101' Where Cs=4012 And CsN=2"));
    // With the stored day set back, the check is due again; the list is emptied so that it shows
    // this run alone.
    ledger.balances.clear();
    ledger.openingUnbalanced = true;
    // Called directly, it answers 1 and hands the finding back. The count of messages staying at 1
    // shows that displaying it is the work of RunPeriodicCheck.
    EXPECT_EQ(books->RunDailyBalanceCheck(&db, finding), 1);
    EXPECT_EQ(ledger.balances, QStringList{"opening " + start});
    EXPECT_EQ(finding, QStringLiteral("期初余额不平"));
    EXPECT_EQ(recorder.messages.size(), 1);
    // The second run updates the stored day in place instead of adding a row.
    EXPECT_EQ(count("SysCsTab", "Where Cs=4012"), 1);
}

// Each module passes its own book number and the new year to the ledger: the cashier's call is
// recorded as 1/2/2026, mode, book and year.
TEST_P(AccountingModulesTest, CarryForwardAsksTheLedgerForTheModulesBook)
{
    EXPECT_EQ(books->ClearPeriodData(&db, &db, 1, 2025, 2026), 1);
    EXPECT_EQ(cashier->ClearPeriodData(&db, &db, 1, 2025, 2026), 1);
    EXPECT_EQ(ledger.carried, (QStringList{"1/1/2026", "1/2/2026"}));
    // A failure must come back as 0 with the ledger's reason still in the database, so the caller
    // can show it.
    ledger.carryFails = true;
    EXPECT_EQ(books->ClearPeriodData(&db, &db, 1, 2025, 2026), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("结转失败"));
}

// Table steps answer through the return value and the text; step 32 describes the overview's
// columns, which step 33 fills.
TEST_P(AccountingModulesTest, TableStepsOfTheUnitOverview)
{
    QString out;
    EXPECT_EQ(books->TableStep(14, QString(), QVariant(), QStringLiteral("11"), out, {}), 0);
    EXPECT_EQ(books->TableStep(14, QString(), QVariant(), QStringLiteral("12"), out, {}), 1);
    ASSERT_EQ(books->TableStep(32, QString(), QVariant(), QString(), out, {}), 1);
    // Each column ends in module and condition, here 1-0; the last digit is the one step 33 later
    // receives behind the period.
    EXPECT_TRUE(out.startsWith(QStringLiteral("440, 0, 0, 未做凭证/NUMBER/MID/0210/0/1-0\n")));
    EXPECT_TRUE(out.endsWith(QStringLiteral("期末不平/NUMBER/MID/0210/0/1-3")));
    out.clear();
    ASSERT_EQ(cashier->TableStep(32, QString(), QVariant(), QString(), out, {}), 1);
    // The cashier's lines start with a line break and the accounting books' last line ends without
    // one, so the two texts join into one list.
    EXPECT_EQ(out, QStringLiteral("\n440, 0, 0, 出纳会计期初不平/NUMBER/MID/0210/0/2-0"
                                  "\n440, 0, 0, 出纳会计期末不平/NUMBER/MID/0210/0/2-1"));
    out.clear();
    EXPECT_EQ(books->TableStep(12, QString(), QVariant(), QString(), out, {}), 1);
    EXPECT_EQ(out, QStringLiteral("CWBOOK1\tK\n"));
}

// The "×" of the unit overview, read from the books of either engine.
TEST_P(AccountingModulesTest, UnitStatusMarksWhatHolds)
{
    // Created by hand with few columns; the statuses below are worked out from these.
    ASSERT_TRUE(db.Execute("Create Table CWDIR1 (HDO varchar(20), TT varchar(6), CER varchar(10), OPR1 varchar(10))"));
    for (int book : {1, 2})
        ASSERT_TRUE(db.Execute(QStringLiteral("Create Table CWBOOK%1 (HDO varchar(20), TT varchar(6), KNO varchar(30),"
                                              " YE varchar(1), DZ varchar(1), F integer, MY numeric(19,4))")
                                   .arg(book)));
    ASSERT_TRUE(db.CreateTable(CQoPrj().BuildTableDef(QoAccountCashier))) << db.GetLastError().toStdString();
    // Starts from a question mark so that three results can be told apart: a cross where the
    // condition holds, an empty text where it does not, and the untouched mark for a condition the
    // module does not know.
    const auto status = [&](CCwDataType* module, const QString& step) {
        QString out = QStringLiteral("?");
        EXPECT_EQ(module->TableStep(33, QString(), QoConnectionValue(&db), step, out, {}), 1)
            << db.GetLastError().toStdString();
        return out;
    };
    const QString cross = QStringLiteral("×");
    // The step text is the period followed by the condition: 2026030 is condition 0 of March 2026,
    // no voucher made.
    EXPECT_EQ(status(books, "2026030"), cross);
    ASSERT_TRUE(db.Execute("Insert Into CWDIR1 Values ('', '202603', 'J0001', '')"));
    EXPECT_EQ(status(books, "2026030"), QString());
    // The voucher exists but its OPR1 is empty, so condition 1 holds until the update below fills
    // it.
    EXPECT_EQ(status(books, "2026031"), cross);
    ASSERT_TRUE(db.Execute("Update CWDIR1 Set OPR1='102'"));
    EXPECT_EQ(status(books, "2026031"), QString());

    ASSERT_TRUE(db.Execute("Insert Into CWBOOK1 Values ('', '202601', '1001', '0', '', 1, 100.0005)"));
    ASSERT_TRUE(db.Execute("Insert Into CWBOOK1 Values ('', '202601', '3001', '0', '', -1, 100)"));
    // 100.0005 against 100 leaves 0.0005, which is small enough to count as balanced.
    EXPECT_EQ(status(books, "2026032"), QString());
    ASSERT_TRUE(db.Execute("Insert Into CWBOOK1 Values ('', '202603', '1001', '1', '', 1, 5)"));
    // The March row of 5 does not enter the opening balance of March, but it does enter the
    // closing one, where 5.0005 is left over.
    EXPECT_EQ(status(books, "2026032"), QString());
    EXPECT_EQ(status(books, "2026033"), cross);
    EXPECT_EQ(status(books, "2026039"), QStringLiteral("?"));

    // Cashier against accounting: only the linked cashier account counts.
    CQoPrj linked(QStringLiteral("1001"), QString(), QStringLiteral("现金"), 1, 0, QString(), QString());
    // This field ties the cashier account to accounting account 1001; the second account leaves it
    // unset and so takes no part in the comparison.
    linked.GetStr(CQoPrj::ColTel) = QStringLiteral("1001");
    ASSERT_EQ(CQordsSql::Insert(linked, &db, QoAccountCashier), 1) << db.GetLastError().toStdString();
    CQoPrj other(QStringLiteral("1002"), QString(), QStringLiteral("银行"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(other, &db, QoAccountCashier), 1) << db.GetLastError().toStdString();
    ASSERT_TRUE(db.Execute("Insert Into CWBOOK2 Values ('', '202601', '1001', '0', '1', 1, 100.0004)"));
    ASSERT_TRUE(db.Execute("Insert Into CWBOOK2 Values ('', '202602', '1002', '1', '1', 1, 50)"));
    // End of February: 100.0004 in the cashier against 100.0005 in the books passes as equal, and
    // the 50 on the account without a link is ignored.
    EXPECT_EQ(status(cashier, "2026021"), QString());
    EXPECT_EQ(status(cashier, "2026030"), QString());
    // The 5 booked in March brings the accounting side to 105.0005 while the cashier stays at
    // 100.0004.
    EXPECT_EQ(status(cashier, "2026031"), cross);
    // Booked on 100101, below the linked 1001, and still counted for it: the cashier reaches
    // 105.0004 and the two sides agree again.
    ASSERT_TRUE(db.Execute("Insert Into CWBOOK2 Values ('', '202603', '100101', '1', '1', 1, 5)"));
    EXPECT_EQ(status(cashier, "2026031"), QString());
    // What only the bank's side holds does not count.
    ASSERT_TRUE(db.Execute("Update CWBOOK2 Set DZ='2' Where KNO='100101'"));
    EXPECT_EQ(status(cashier, "2026031"), cross);
}

// Opens the parameter dialog once for each module and checks which parameters it lists and how
// their values read.
TEST_P(AccountingModulesTest, ParameterDialogListsTheModulesParameters)
{
    SetQoDb(&db);
    CCwHsDlg dlg(1, &db);
    dlg.show();
    QStringList ids;
    for (int i = 0; i < dlg.List()->topLevelItemCount(); ++i)
        ids << dlg.List()->topLevelItem(i)->text(0);
    EXPECT_EQ(ids, (QStringList{"A1", "A2", "A3", "A4", "A19", "A20", "A21", "A22", "A25"}));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("核算参数(会计账务)"));
    // Row 8 is A25. The test stores no parameter, so this is the value shown by default.
    EXPECT_EQ(dlg.List()->topLevelItem(8)->text(2), QStringLiteral("是"));
    dlg.reject();

    CCwHsDlg cashierDlg(2, &db);
    cashierDlg.show();
    EXPECT_EQ(cashierDlg.List()->topLevelItemCount(), 14);
    EXPECT_EQ(cashierDlg.List()->topLevelItem(0)->text(1), QStringLiteral("拨款凭证票据号长度"));
    // Values are shown as readable text with their unit, not as the bare stored number.
    EXPECT_EQ(cashierDlg.List()->topLevelItem(0)->text(2), QStringLiteral("5位"));
    cashierDlg.reject();
}

// TEST_P cases run only for the parameters a suite is instantiated with, so this line is what
// makes the tests above run.
QOLT_ENGINE_SUITE(AccountingModulesTest);
