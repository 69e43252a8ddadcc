/*
 * Drives the cash dialog, the cash book (document key 111) and the cash analysis (138) over a test
 * database. Stored links decide which accounts count as cash; the dialog offers these in a tree
 * and turns the selected node into an account text such as "1001;1002", which the documents then
 * load by. A document opens its dialog through a replaceable runner, so a test installs a function
 * that works the widgets and returns the dialog's result. Runner, current database and statement
 * fault are set outside any test object, so they must be reset before the next test.
 */
#include "cashflow/tests/CashFlowFixture.h"

#include "books/analysis/BalanceColumns.h"
#include "cashflow/CashAnalysis.h"
#include "cashflow/CashBook.h"
#include "accounts/CwDataType.h"
#include "controls/app/CommandIds.h"
#include "documents/DocTemplate.h"
#include "tests/support/FunctionTree.h"
#include "foundation/database/QoCurrentDb.h"
#include "documents/FormColumn.h"
#include "views/ViewDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

namespace {

QStringList cashCodes(const QList<CQords>& rows)
{
    // Order is kept, so comparisons with an expected list also check the order of the rows.
    QStringList out;
    for (const CQords& r : rows)
        out << CQoset(r).GetCode();
    return out;
}

// The items of the tree, depth first, each as its text.
QStringList treeTexts(QTreeWidget* tree)
{
    QStringList out;
    // The walk starts at the first top-level item; an empty tree gives a null item there and so an
    // empty list.
    for (QTreeWidgetItem* item = tree->topLevelItem(0); item; item = NextTreeItem(item))
        out << item->text(0);
    return out;
}

class TestCashBook : public CZwDeshBookDoc {
public:
    explicit TestCashBook(CQodbs* db)
    {
        SetDb(db);
        SetModuleNumber(1);
        SetDocKey(111);
    }
};

// The analysis document opened by key 138, with helpers that read its filled rows by account code
// and column caption instead of by position.
class TestCashAnalysis : public CZwDeshRptDoc {
public:
    explicit TestCashAnalysis(CQodbs* db)
    {
        SetDb(db);
        SetModuleNumber(1);
        SetDocKey(138);
        CQoOpenRequest request;
        request.key = 138;
        request.flag = 138;
        SetRequest(request);
    }
    // The three steps must run in this order, each working on what the one before prepared. The
    // result of LoadData is dropped so that a failing load can still be examined through
    // QueryFailed and the rows.
    void load()
    {
        BeforeLoad();
        LoadData();
        FillBody(1);
    }
    QString cell(const QString& code, const QString& caption) const
    {
        for (int r = 0; r < Rows().size(); ++r) {
            if (Rows().at(r).value(ShownCount()) != code)
                continue;
            for (int p = 0; p < ShownCount(); ++p)
                if (Template().columns.at(ColumnMap().at(p)).GetName() == caption)
                    return Rows().at(r).value(p);
        }
        return QStringLiteral("<none>");
    }
    QStringList codes() const
    {
        QStringList out;
        for (const QStringList& r : Rows())
            out << r.value(ShownCount());
        return out;
    }
};

// The runner of the cash dialog: the root chosen, OK pressed.
int acceptRoot(QDialog* d)
{
    // The cast is unchecked, so this runner may be installed only where the dialog opened is a
    // CZwDeshBookDlg.
    auto* dlg = static_cast<CZwDeshBookDlg*>(d);
    dlg->show();
    dlg->CashTree()->setCurrentItem(dlg->CashTree()->topLevelItem(0));
    dlg->OnOK();
    return dlg->result();
}

} // namespace

TEST(CashAnalysis, FormulaPrefixesByBookKind)
{
    // Kinds 2, 4 and 5 have a prefix; 1 and the kinds 0 and 11 give an empty one, so an empty
    // prefix does not tell them apart.
    const std::pair<int, const char*> cases[] = {{1, ""}, {2, "xm"}, {4, "zb"}, {5, "yz"}, {0, ""}, {11, ""}};
    for (const auto& [kind, prefix] : cases)
        EXPECT_EQ(GetFormulaPrefix(kind), QString::fromLatin1(prefix)) << kind;
}

// The accounts of the cash links, a parent of one (10) and a sub-account of one (100101) stay in
// the chart of the cash book; everything else goes.
class CashBookTest : public CashFlowTest {
protected:
    void SetUp() override
    {
        CashFlowTest::SetUp();
        // A fatal failure or skip in the base SetUp returns only from that function, so it has to
        // be asked for here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        SetQoDb(&db);
    }
    void TearDown() override
    {
        // Runners may capture locals of a test by reference, and the current database points into
        // this fixture. Both are let go before the base class takes the database down.
        SetQoDialogRunner({});
        SetQoDb(nullptr);
        CashFlowTest::TearDown();
    }
    void storeCashLinks()
    {
        storeLink(Link(0, QString(), 1, QStringLiteral("1001")));
        storeLink(Link(0, QString(), 1, QStringLiteral("1002")));
        // A link of class 1, an item link: it gives 4001 a link without making it a cash account.
        storeLink(Link(1, QStringLiteral("111"), -1, QStringLiteral("4001")));
    }
    // The dialog shown on the tree, over the book's conditions.
    std::unique_ptr<CZwDeshBookDlg> dialog(int form = 0, const QString& code = QString())
    {
        // The dialog has no parent widget, so the returned pointer is its sole owner.
        auto dlg = std::make_unique<CZwDeshBookDlg>(nullptr, &db, code, form);
        dlg->m_period.year = QStringLiteral("2023");
        dlg->m_period.monthFrom = QStringLiteral("01");
        dlg->m_period.monthTo = QStringLiteral("12");
        dlg->show();
        return dlg;
    }
};
QOLT_ENGINE_SUITE(CashBookTest);

TEST_P(CashBookTest, TheTreeHoldsTheCashAccountsTheirParentsAndSubAccounts)
{
    storeCashLinks();
    QList<CQords> rows;
    // With cash links on 1001 and 1002, "10" and "100" stay as leading parts of 1001, and 100101
    // and 100201 stay because they extend a linked code. 4001 goes although it has a link, since
    // that link is not a cash one.
    for (const char* code : {"10", "1001", "100101", "1002", "100201", "1122", "2001", "4001", "100"}) {
        CQoPrj a(QString::fromLatin1(code), QString(), QStringLiteral("科目"), 1, 0, QString(), QString());
        rows << a;
    }
    // FilterRows removes rows in place, so it works on a copy and the full list remains for the
    // second call.
    QList<CQords> kept = rows;
    CZwDeshBookTree::FilterRows(&db, kept);
    EXPECT_EQ(cashCodes(kept), QStringList({"10", "1001", "100101", "1002", "100201", "100"}));

    // Links that cannot be read leave no account to pick.
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QStringLiteral("CashFlowPrg")); });
    kept = rows;
    CZwDeshBookTree::FilterRows(&db, kept);
    // The fault applies to every CQodbs, so it is lifted before the dialog below reads its
    // accounts.
    CQodbs::SetStatementFault(nullptr);
    EXPECT_TRUE(kept.isEmpty());

    auto dlg = dialog();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("打开现金收支明细账"));
    // The dialog reads the chart in the database, not the rows built above. A sub-account shows
    // just the part of its code after its parent's: 100201 under 1002 appears as "01".
    EXPECT_EQ(treeTexts(dlg->CashTree()), QStringList({" 现金", "1001 科目1001", "1002 科目1002", "01 科目100201"}));
}

// Both forms are items of the accounting module's function tree, enabled once registered.
TEST_P(CashBookTest, TheFunctionTreeOffersBothForms)
{
    // Template makers and templates are registered globally. A destructor undoes this even when an
    // ASSERT leaves the test early.
    struct Unregister {
        ~Unregister()
        {
            SetAccountingTemplateMaker(111, {});
            SetAccountingTemplateMaker(138, {});
            ClearDocTemplates();
        }
    } unregister;
    auto* books = dynamic_cast<CCwDataType*>(FindDataType(1));
    ASSERT_NE(books, nullptr);
    // The makers must be installed before the templates are registered, and both before the tree
    // is filled, for the two items to come out enabled.
    InstallCashBooks();
    books->RegisterTemplates();
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, QStringList(books->Caption()));
    books->FillTree(&tree, top);
    for (const char* path : {"现金流量表/现金收支明细账", "现金流量表/现金收支分析表"}) {
        QTreeWidgetItem* item = FindTreeItem(top, QString::fromUtf8(path));
        ASSERT_NE(item, nullptr) << path;
        EXPECT_TRUE(item->flags() & Qt::ItemIsEnabled) << path;
    }
    ASSERT_NE(FindTemplate(111), nullptr);
    ASSERT_NE(FindTemplate(138), nullptr);
}

// The root stands for every cash account; without any the dialog stays open with the reason.
TEST_P(CashBookTest, TheRootOpensAllCashAccounts)
{
    {
        auto dlg = dialog();
        dlg->CashTree()->setCurrentItem(dlg->CashTree()->topLevelItem(0));
        EXPECT_EQ(dlg->CheckAndAccept(), 0);
        EXPECT_EQ(told, QStringList{QStringLiteral("请先在“现金流量项目”处指定现金和现金等价物所对应的会计科目！")});
    }
    storeCashLinks();
    auto dlg = dialog();
    QTreeWidgetItem* root = dlg->CashTree()->topLevelItem(0);
    dlg->CashTree()->setCurrentItem(root);
    EXPECT_EQ(dlg->CashTree()->IsCmdAllowed(QoCmd::Open), 1);
    ASSERT_EQ(dlg->CheckAndAccept(), 1);
    EXPECT_EQ(dlg->m_code, QStringLiteral("1001;1002"));

    // One account is itself.
    dlg->CashTree()->setCurrentItem(root->child(1));
    // Child 1 is the second account under the root, 1002; its code comes back without a separator.
    ASSERT_EQ(dlg->CheckAndAccept(), 1);
    EXPECT_EQ(dlg->m_code, QStringLiteral("1002"));
}

// The counterpart box enables the level; the empty level is -1. The analysis form hides the
// auxiliary book and the box and speaks of rows.
TEST_P(CashBookTest, CounterpartLevelAndTheAnalysisForm)
{
    storeCashLinks();
    struct Case {
        int form;
        int mode;
        int levelIndex;
        const char* label;
        bool boxes;
        int level;
    };
    // Mode 6 is the counterpart mode. Combo index 0 is the empty level, giving -1, and index 2
    // gives level 2. The last case has the combo disabled in mode 0, yet its index 3 is still
    // taken over as level 3.
    const Case cases[] = {
        {0, 6, 2, "&C.以对方科目为栏，对方科目至：", true, 2},
        {0, 0, 0, "&C.以对方科目为栏，对方科目至：", true, -1},
        {1, 6, 0, "&C.以对方科目为行，对方科目至：", false, -1},
        {1, 0, 3, "&C.以对方科目为行，对方科目至：", false, 3},
    };
    for (const Case& c : cases) {
        auto dlg = std::make_unique<CZwDeshBookDlg>(nullptr, &db, QStringLiteral("1001;1002"), c.form);
        dlg->m_counterpartMode = c.mode;
        // No case expects level 1 at the end, so a level left unchanged by the dialog would fail
        // the check. The value also makes the combo open on "1 级".
        dlg->m_counterpartLevel = 1;
        // Qt reports a child widget as invisible while its window is hidden, so the visibility
        // checks below need the dialog shown first.
        dlg->show();
        EXPECT_EQ(dlg->LevelLabel()->text(), QString::fromUtf8(c.label)) << c.form;
        EXPECT_EQ(dlg->AuxBookBox()->isVisible(), c.boxes) << c.form;
        EXPECT_EQ(dlg->CounterpartBox()->isVisible(), c.boxes) << c.form;
        EXPECT_EQ(dlg->LevelCombo()->isEnabled(), c.mode == 6) << c.form << c.mode;
        EXPECT_EQ(dlg->LevelCombo()->currentText(), QStringLiteral("1 级"));
        // Several accounts open on the root.
        EXPECT_EQ(dlg->CashTree()->currentItem(), dlg->CashTree()->topLevelItem(0));
        dlg->LevelCombo()->setCurrentIndex(c.levelIndex);
        ASSERT_EQ(dlg->CheckAndAccept(), 1);
        EXPECT_EQ(dlg->m_counterpartMode, c.mode) << c.form;
        EXPECT_EQ(dlg->m_counterpartLevel, c.level) << c.form;
    }
}

// The book opened on the root reads both cash accounts as one selection without auxiliary
// codes, its code and name columns heading the counterpart account.
TEST_P(CashBookTest, TheBookOpensOnTheChosenCashAccounts)
{
    storeCashLinks();
    TestCashBook book(&db);
    book.InitDefaults();
    // An auxiliary code is put in beforehand; the account key expected after the dialog holds the
    // two cash codes and nothing of it.
    book.ConditionRecord().GetStr(CCwBill::ColAux0 + 1) = QStringLiteral("001");
    SetQoDialogRunner([](QDialog* d) {
        auto* dlg = static_cast<CZwDeshBookDlg*>(d);
        dlg->show();
        dlg->CashTree()->setCurrentItem(dlg->CashTree()->topLevelItem(0));
        dlg->UnreviewedBox()->setChecked(true);
        dlg->OnOK();
        return dlg->result();
    });
    ASSERT_EQ(book.AskConditions(0), 1);
    // Two accounts chosen through the root make one entry with a joined key, not two entries.
    ASSERT_EQ(book.Accounts().size(), 1);
    EXPECT_EQ(book.Accounts().first().AccountKey(), QStringLiteral("1001;1002"));
    EXPECT_TRUE(book.WithUnreviewed());
    book.BeforeLoad();
    ASSERT_TRUE(book.LoadData());
    QStringList names;
    for (const CQoFormFormula& column : book.Template().columns)
        names << column.GetName();
    EXPECT_TRUE(names.contains(QStringLiteral("对方科目代码"))) << names.join(u'|').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("对方科目名称"))) << names.join(u'|').toStdString();

    // Cancelled: the book keeps what it had.
    SetQoDialogRunner([](QDialog*) { return int(QDialog::Rejected); });
    EXPECT_EQ(book.AskConditions(0), 0);
    EXPECT_EQ(book.Accounts().first().AccountKey(), QStringLiteral("1001;1002"));
}

// Receipts are the debits and payments the credits of the cash accounts in the period (a
// negative debit a negative receipt); opening rows and earlier lines make only the balances.
class CashAnalysisTest : public CashBookTest {
protected:
    void SetUp() override
    {
        CashBookTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The links must be stored before a test accepts the root, because the dialog refuses the
        // root when there are no cash accounts.
        storeCashLinks();
        struct Row {
            const char* month;
            const char* account;
            int f;
            double amount;
            const char* ye;
        };
        // f is 1 for a debit and -1 for a credit; ye is "0" on the opening row and "1" on the
        // others. The 80 on 2001 tests that other accounts are left out, and the 7 in April that
        // later lines are.
        const Row rows[] = {
            {"202301", "1001", 1, 200, "0"}, {"202302", "1001", 1, 50, "1"},  {"202303", "1001", 1, 100, "1"},
            {"202303", "1001", -1, 30, "1"}, {"202303", "100201", 1, -20, "1"}, {"202303", "2001", -1, 80, "1"},
            {"202304", "1001", 1, 7, "1"},
        };
        int n = 0;
        for (const Row& r : rows) {
            // The counter is padded to four digits, so the lines get the distinct numbers J0001 to
            // J0007.
            CCwBill row = line(QString(), QString::fromLatin1(r.month), QStringLiteral("J%1").arg(++n, 4, 10, QLatin1Char('0')),
                               QString::fromLatin1(r.account), r.f, r.amount, 0, QString::fromLatin1(r.ye));
            row.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
            row.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
            insert(row);
        }
        doc = std::make_unique<TestCashAnalysis>(&db);
        doc->InitDefaults();
        // Set after InitDefaults so that the defaults cannot replace them. The period is March
        // alone, which leaves January and February to the opening balance.
        doc->periodFrom = QStringLiteral("20230301");
        doc->periodTo = QStringLiteral("20230331");
        doc->rangeFlag = 1;
        SetQoDialogRunner(acceptRoot);
    }
    std::unique_ptr<TestCashAnalysis> doc;
};
QOLT_ENGINE_SUITE(CashAnalysisTest);

TEST_P(CashAnalysisTest, ReceiptsPaymentsAndBalancesOfAllCash)
{
    ASSERT_EQ(doc->AskConditions(0), 1);
    EXPECT_EQ(doc->filters[0].GetStr(CCwBill::ColAccount), QStringLiteral("1001;1002"));
    doc->load();
    EXPECT_FALSE(doc->QueryFailed()) << error().toStdString();
    EXPECT_EQ(doc->cell(QStringLiteral("1001"), QStringLiteral("收款")), QStringLiteral("100"));
    EXPECT_EQ(doc->cell(QStringLiteral("1001"), QStringLiteral("付款")), QStringLiteral("30"));
    EXPECT_EQ(doc->cell(QStringLiteral("100201"), QStringLiteral("收款")), QStringLiteral("-20"));
    // No credit line exists for 100201, so its cell is empty rather than "0".
    EXPECT_EQ(doc->cell(QStringLiteral("100201"), QStringLiteral("付款")), QString());
    // The rows come from the whole chart; only the cash accounts have figures.
    for (const char* caption : {"收款", "付款", "收付净额"})
        EXPECT_EQ(doc->cell(QStringLiteral("2001"), QString::fromUtf8(caption)), QString()) << caption;
    // Opening is 200 + 50 = 250. March adds 100 - 30 - 20 = 50, which closes at 300; 100201 counts
    // here through the link on its parent 1002.
    EXPECT_DOUBLE_EQ(doc->OpeningBalance(), 250);
    EXPECT_DOUBLE_EQ(doc->ClosingBalance(), 300);
    EXPECT_EQ(doc->GetSummaryText(0, {}, 0), QStringLiteral("(余额：250.00 ～ 300.00)"));
    doc->DefineVariables();
    // With several accounts chosen, the code variable expands to nothing and the name variable to
    // the text for all cash.
    EXPECT_EQ(doc->ExpandVariables(QStringLiteral("[#cw_code][#cw_name]")), QStringLiteral("[][所有现金]"));
}

// The table's rows are the counterpart accounts: the dialog gets the counterpart mode back each
// time, so the level of those rows can be chosen and is kept for the next opening.
TEST_P(CashAnalysisTest, TheCounterpartLevelCanBeChosenAgainAndAgain)
{
    // The same document is asked twice, so the second round starts from the conditions the first
    // one left.
    for (const int level : {1, 2}) {
        bool levelOpen = false;
        SetQoDialogRunner([&](QDialog* d) {
            auto* dlg = static_cast<CZwDeshBookDlg*>(d);
            dlg->show();
            // Read before the runner touches the widgets, so it shows the state in which the
            // document opened the dialog. It starts as false each round, so a runner that was not
            // called fails the check too.
            levelOpen = dlg->LevelCombo()->isEnabled();
            dlg->LevelCombo()->setCurrentIndex(dlg->LevelCombo()->findText(QStringLiteral("%1 级").arg(level)));
            dlg->CashTree()->setCurrentItem(dlg->CashTree()->topLevelItem(0));
            dlg->OnOK();
            return dlg->result();
        });
        ASSERT_EQ(doc->AskConditions(0), 1) << level;
        EXPECT_TRUE(levelOpen) << level;
        EXPECT_EQ(doc->keyLevels[0], level);
        EXPECT_EQ(doc->CounterpartMode(), 6);
    }
}

// A query that fails leaves no figures and shows its error, never zeros.
TEST_P(CashAnalysisTest, AFailedQueryShowsItsErrorInsteadOfFigures)
{
    ASSERT_EQ(doc->AskConditions(0), 1);
    // Each text matches a different query of the load, so each is made to fail on its own while
    // the other can run.
    for (const char* statement : {"Order By T", "Sum(F*MY)"}) {
        // Messages pile up over the passes; clearing them lets the count at the end stand for this
        // load alone.
        told.clear();
        CQodbs::SetStatementFault([statement](const QString& sql) {
            return sql.contains(QString::fromLatin1(statement), Qt::CaseInsensitive);
        });
        doc->load();
        CQodbs::SetStatementFault(nullptr);
        EXPECT_TRUE(doc->QueryFailed()) << statement;
        // Joining the codes accepts both a table without rows and rows whose code is blank.
        EXPECT_TRUE(doc->codes().join(QString()).isEmpty()) << statement;
        EXPECT_EQ(doc->GetSummaryText(0, {}, 0), QString()) << statement;
        EXPECT_EQ(told.size(), 1) << statement;
    }
}
