#include "AccountsAppFixture.h"

#include "accounts/CCwPrjDlg.h"
#include "accounts/CWbt.h"
#include "accounts/ModuleStepHooks.h"
#include "codetables/CQodw.h"
#include "foundation/util/DateText.h"
#include "shell/ModuleDataTypes.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// The accounting modules' answers to the data information view, the table steps they hand on
// and the code picker of the formula wizard, on a small set of books of either engine.
class AccountingInfoTest : public AccountsAppTest {
protected:
    void SetUp() override
    {
        AccountsAppTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SetQoDb(&db);
        SetLedgerServices(&bookRows);
        books = dynamic_cast<CCwDataType*>(FindDataType(1));
        cashier = dynamic_cast<CCwDataType*>(FindDataType(2));
        ASSERT_NE(books, nullptr);
        ASSERT_NE(cashier, nullptr);
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
        for (const CQoTable& t : {CQoTable{QoAccountCashier, CQoPrj()}, CQoTable{0, CWbt()}, CQoTable{0, CQodw()}})
            ASSERT_TRUE(db.CreateTable(t.record.BuildTableDef(t.nTab))) << db.GetLastError().toStdString();
        for (int book : {1, 2})
            ASSERT_TRUE(db.Execute(QStringLiteral("Create Table CWBOOK%1 (HDO varchar(20), T varchar(10), TT varchar(6),"
                                                  " CER varchar(10), KNO varchar(30), YE varchar(1), JC varchar(1),"
                                                  " BZ varchar(1), DZ varchar(1), F integer, MY numeric(19,4))")
                                       .arg(book)));
        ASSERT_TRUE(
            db.Execute("Create Table CWDIR1 (HDO varchar(20), TT varchar(6), CER varchar(10), OPR1 varchar(10))"));
    }
    void TearDown() override
    {
        SetSettledAccountsCheck({});
        SetLedgerServices(nullptr);
        AccountsAppTest::TearDown();
    }
    CBookRowsLedger bookRows;

    // An account of the type, with the attribute positions set to 1 and the auxiliary modes.
    void account(int nTab, const QString& code, const QString& parent, QList<int> attributes = {},
                 const QString& ck = QString())
    {
        CQoPrj a(code, parent, QStringLiteral("科目") + code, 1, 0, QString(), QString());
        a.GetStr(CQoPrj::ColAttributes) = QStringLiteral("0000000000");
        for (int position : attributes)
            a.SetAttribute(position, 1);
        a.GetStr(CQoPrj::ColAuxModes) = ck;
        ASSERT_EQ(CQordsSql::Insert(a, &db, nTab), 1) << db.GetLastError().toStdString();
    }
    void subject(int g, const QString& code, const QString& parent = QString())
    {
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into CWPRG_FZ%1(HDO,KNO,FNO,NA,F) Values('','%2','%3','项目%2',1)")
                                   .arg(g)
                                   .arg(code, parent)));
    }
    void bookRow(int book, const QString& unit, const QString& date, const QString& number, const QString& code,
                 int f, double amount, const QString& bz = QString())
    {
        const QString month = date.left(4) + date.mid(5, 2);
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into CWBOOK%1 Values ('%2','%3','%4','%5','%6','1','0','%7','',"
                                              "%8,%9)")
                                   .arg(book)
                                   .arg(unit, date, month, number, code, bz)
                                   .arg(f)
                                   .arg(amount)));
    }

    // The small books: unit 01 with a balanced and an unbalanced voucher in March, the data
    // file's own voucher in February; accounts with sub-accounts, auxiliary, quantity and
    // foreign-currency accounting; two of the four groups with subjects; one currency.
    void fillBooks()
    {
        CQodw unit;
        unit.SetCode(QStringLiteral("01"));
        unit.SetName(QStringLiteral("一分厂"));
        unit.GetStr(CQodw::ColShortName) = QStringLiteral("一分厂");
        ASSERT_EQ(CQordsSql::Insert(unit, &db, 0), 1) << db.GetLastError().toStdString();
        CWbt currency;
        currency.SetCode(QStringLiteral("USD"));
        currency.SetName(QStringLiteral("美元"));
        currency.GetStr(CWbt::ColUnit) = QStringLiteral("元");
        ASSERT_EQ(CQordsSql::Insert(currency, &db, 0), 1) << db.GetLastError().toStdString();

        account(QoAccountLedger, "1001", "", {6}, "1");
        account(QoAccountLedger, "1002", "", {7});
        account(QoAccountLedger, "100201", "1002", {7});
        account(QoAccountLedger, "1122", "", {}, "0001");
        account(QoAccountCashier, "1001", "");
        subject(0, "001");
        subject(0, "00101", "001");
        subject(0, "002");
        subject(3, "01");

        bookRow(1, "01", "2026-03-15", "J1", "1001", 1, 100);
        bookRow(1, "01", "2026-03-15", "J1", "1002", -1, 100);
        bookRow(1, "01", "2026-03-20", "J2", "1001", 1, 50);
        bookRow(1, "", "2026-02-10", "J9", "1001", 1, 10);
        bookRow(1, "", "2026-02-10", "J9", "1122", -1, 10);
        ASSERT_TRUE(db.Execute("Insert Into CWDIR1 Values ('01','202603','J1',''), ('01','202603','J2','')"));
        bookRow(2, "", "2026-03-05", "", "1001", 1, 20, "1");
        bookRow(2, "", "2026-03-06", "", "1001", 1, 30, "2");
    }

    // The module's elements, "status|topic|value|detail" each.
    QStringList info(CCwDataType* module, const QString& unit = QString())
    {
        int logNo = 0;
        int right = 0;
        QString caption;
        QList<VRLDATAINFO> rows;
        module->ReportDataInfo(&db, unit, QStringLiteral("2026"), QStringLiteral("03"), logNo, right, caption, rows);
        EXPECT_EQ(logNo, 22);
        EXPECT_EQ(right, 36);
        EXPECT_EQ(caption, QStringLiteral("账务信息"));
        QStringList out;
        for (const VRLDATAINFO& row : std::as_const(rows))
            out << QStringLiteral("%1|%2|%3|%4").arg(row.status).arg(row.topic, row.result, row.details);
        return out;
    }
    QString groupName(int g)
    {
        return scalar(QStringLiteral("Select NA From CWPRG_FZ_GRP Where KNO='0%1'").arg(g));
    }
    // The elements every module ends with, from the account counts on.
    QStringList accountElements(bool books)
    {
        const QString d = QStringLiteral("\r\n");
        QStringList out;
        if (books)
            out << "2|会计一级科目|3个|" << "2|会计末级科目|3个|" << "2|组科目|1个|"
                << "2|科目级数及各级级最大级长|2级|1级最大级长：4" + d + "2级最大级长：2" + d;
        else
            out << "2|会计一级科目|1个|" << "2|会计末级科目|1个|" << "2|组科目|0个|"
                << "2|科目级数及各级级最大级长|1级|1级最大级长：4" + d;
        const QString levels = QStringLiteral("辅助科目级数及各级级最大级长");
        out << QStringLiteral("2|＜0%1＞%2|2级|").arg(groupName(0), levels) + "1级最大级长：2" + d + "2级最大级长：2" + d
            << QStringLiteral("2|＜1%1＞%2|未设置|未设置").arg(groupName(1), levels)
            << QStringLiteral("2|＜2%1＞%2|未设置|未设置").arg(groupName(2), levels)
            << QStringLiteral("2|＜3%1＞%2|1级|1级最大级长：1%3").arg(groupName(3), levels, d);
        if (books)
            out << "2|辅助核算科目|2个|1001 科目1001" + d + "1122 科目1122" + d
                << "2|数量核算科目|1个|1001  科目1001" + d
                << "2|外币核算科目|2个|1002  科目1002" + d + "100201  科目100201" + d;
        else
            out << "2|辅助核算科目|无|" << "2|数量核算科目|无|" << "2|外币核算科目|无|";
        out << "2|外币|1种|";
        return out;
    }

    CCwDataType* books = nullptr;
    CCwDataType* cashier = nullptr;
};

// The whole list of both modules, in their order; the checks of the ledger find nothing
// without it.
TEST_P(AccountingInfoTest, DataInfoListsEveryElementInOrder)
{
    fillBooks();
    const QString march = FormatDateText(QStringLiteral("20260320"));
    QStringList expected{"1|最新余额||",
                         "1|年初余额||",
                         "1|年末余额||",
                         "1|月初余额||",
                         "1|月末余额||",
                         "2|最后账务时间|" + march + "|01 一分厂：" + march + "\r\n",
                         "2|本月凭证数|2张|",
                         "1|本月凭证号连续性||",
                         "1|截止本月末未审核凭证||",
                         "0|截止本月末本年不平的凭证|共1张|01(一分厂)：" + FormatDateText(QStringLiteral("202603"))
                             + "J2\r\n"};
    expected += accountElements(true);
    EXPECT_EQ(info(books).join(u'\n').toStdString(), expected.join(u'\n').toStdString());

    // The cashier: the rows of the data file itself only, so the latest day has no detail.
    const QString sixth = FormatDateText(QStringLiteral("20260306"));
    expected = QStringList{"1|复、单式账月初余额对照||", "1|复、单式账月末余额对照||", "2|最后账务时间|" + sixth + "|",
                           "2|本月普通单式账|1笔|"};
    expected += accountElements(false);
    EXPECT_EQ(info(cashier).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// A query that fails gives its element with the reason; the elements after it still come.
TEST_P(AccountingInfoTest, AFailedQueryDoesNotStopTheList)
{
    fillBooks();
    const QStringList whole = info(books);
    ASSERT_TRUE(db.Execute("Drop Table CWDIR1"));
    ASSERT_TRUE(db.Execute(QStringLiteral("Drop Table ") + CWbt().GetTableName(0)));
    const QStringList after = info(books);
    ASSERT_EQ(after.size(), whole.size());
    for (int i = 0; i < whole.size(); ++i) {
        const QString topic = whole.at(i).section(u'|', 1, 1);
        if (topic == QStringLiteral("本月凭证数") || topic == QStringLiteral("外币")) {
            EXPECT_EQ(after.at(i).section(u'|', 0, 2), QStringLiteral("2|") + topic + u'|');
            EXPECT_FALSE(after.at(i).section(u'|', 3).isEmpty()) << topic.toStdString();
        } else {
            EXPECT_EQ(after.at(i), whole.at(i));
        }
    }
}

// The settled-accounts check of the closing templates joins the information, the month end
// and the unit's period-end checks of the accounting books once it is installed.
TEST_P(AccountingInfoTest, SettledAccountsCheckJoinsOnceInstalled)
{
    fillBooks();
    QStringList asked;
    SetSettledAccountsCheck([&asked](CQodbs*, const QString& unit, const QString& period, QString& status,
                                     QString& message) {
        asked << unit + u'/' + period;
        status = QStringLiteral("有");
        message = QStringLiteral("1001未结平");
        return 0;
    });
    const QStringList list = info(books, QStringLiteral("01"));
    const int at = list.indexOf(QStringLiteral("0|期末余额应结平的账户|有|1001未结平"));
    ASSERT_GT(at, 0);
    EXPECT_TRUE(list.at(at - 1).startsWith(QStringLiteral("0|截止本月末本年不平的凭证|")));
    EXPECT_FALSE(info(cashier).join(u'\n').contains(QStringLiteral("期末余额应结平的账户")));

    QString message;
    EXPECT_EQ(books->CheckOperation(&db, 2026, 3, message, nullptr), 0);
    EXPECT_EQ(message, QStringLiteral("1001未结平"));
    EXPECT_EQ(cashier->CheckOperation(&db, 2026, 3, message, nullptr), 1);
    QString out;
    EXPECT_EQ(books->TableStep(15, QString(), QoConnectionValue(&db), QStringLiteral("01\n202603"), out, {}), 0);
    EXPECT_EQ(out, QStringLiteral("1001未结平"));
    EXPECT_EQ(asked, (QStringList{"01/202603", "/202603", "01/202603"}));
}

// The exports go to the data exchange that installs its handler; the accounting books' own steps
// are not asked of the cashier; without a handler, and for the steps that once found and
// converted other programs' sets (30, 31) or imported the interface files (10, 11, 23, 24: the
// interface import reads them itself), the step is one the module does not handle.
TEST_P(AccountingInfoTest, ExchangeStepsGoToTheirSubsystems)
{
    QStringList forwarded;
    const auto handler = [&forwarded](const QString& name, int answer) {
        return [&forwarded, name, answer](int moduleId, int step, const QString& text, const QVariant&,
                                          const QString& text2, QString& out) {
            forwarded << QStringLiteral("%1 %2:%3:%4:%5").arg(name).arg(moduleId).arg(step).arg(text, text2);
            out += name;
            return answer;
        };
    };
    struct Case {
        int step;
        const char* handledBy; // for the accounting books
        bool cashierToo;
    };
    const Case cases[] = {{3, "exchange", true},    {4, "exchange", false},  {5, "exchange", true},
                          {10, "", true},           {11, "", true},          {20, "exchange", true},
                          {21, "", true},           {22, "exchange", true},  {23, "", true},
                          {24, "", true},           {30, "", true},          {31, "", true},
                          {34, "exchange", false},  {99, "", true}};
    for (const Case& c : cases) {
        for (CCwDataType* module : {books, cashier}) {
            QString out = QStringLiteral("=");
            EXPECT_EQ(module->TableStep(c.step, QString(), QVariant(), QString(), out, {}), 1) << c.step;
            EXPECT_EQ(out, QStringLiteral("=")) << c.step;
        }
    }
    const QoModuleStepHandler oldExchange = SetDataExchangeStepHandler(handler(QStringLiteral("exchange"), 0));
    for (const Case& c : cases) {
        for (CCwDataType* module : {books, cashier}) {
            const bool forwards = *c.handledBy && (module == books || c.cashierToo);
            forwarded.clear();
            QString out;
            EXPECT_EQ(module->TableStep(c.step, QStringLiteral("t"), QVariant(), QStringLiteral("1\t2"), out, {}),
                      forwards ? 0 : 1)
                << c.step << " module " << module->ModuleId();
            const QString expected = QStringLiteral("%1 %2:%3:t:1\t2")
                                         .arg(QString::fromUtf8(c.handledBy))
                                         .arg(module->ModuleId())
                                         .arg(c.step);
            EXPECT_EQ(forwarded, forwards ? QStringList{expected} : QStringList()) << c.step;
        }
    }
    SetDataExchangeStepHandler(oldExchange);
}

// The formula wizard's picker with a scripted operator in the chart dialog.
class PickingBooks : public CZwDataType {
public:
    PickingBooks() { SetModuleIdentity(); }
    // The code the operator opens; empty cancels.
    QString choice;
    // "table type:start code" of each dialog shown.
    QStringList shown;

protected:
    int RunChartDialog(CCwPrjDlg& dlg) override
    {
        dlg.show();
        shown << QStringLiteral("%1:%2").arg(dlg.TableType()).arg(dlg.Record().GetCode());
        if (!choice.isEmpty()) {
            const bool tree = dlg.Panel().mode == 2 && dlg.Tree();
            QTreeWidget* view = tree ? static_cast<QTreeWidget*>(dlg.Tree()) : static_cast<QTreeWidget*>(dlg.List());
            for (QTreeWidgetItemIterator it(view); *it; ++it) {
                const QString code = tree ? CQosetTree::NodeCode(*it) : (*it)->text(0).trimmed();
                if (code == choice) {
                    view->clearSelection();
                    view->setCurrentItem(*it);
                    (*it)->setSelected(true);
                }
            }
            if (tree)
                dlg.Tree()->OpenItem();
            else
                dlg.List()->OpenItem();
        }
        if (dlg.isVisible())
            dlg.reject();
        return dlg.result();
    }
};

TEST_P(AccountingInfoTest, ChoosingACodeOpensTheChartOfItsKind)
{
    account(QoAccountLedger, "1001", "");
    account(QoAccountLedger, "1122", "");
    subject(3, "01");
    subject(3, "02");
    subject(0, "002");
    PickingBooks module;

    module.choice = QStringLiteral("1122");
    EXPECT_EQ(module.ChooseCode(0, QStringLiteral("1001")), QStringLiteral("1122"));
    // The letter D opens group D on the code; the answer carries the letter.
    module.choice = QStringLiteral("02");
    EXPECT_EQ(module.FormatCode(QStringLiteral("D01"), 2), QStringLiteral("D02"));
    // Without a group letter the text is a code of group A; cancelling keeps the text.
    module.choice.clear();
    EXPECT_EQ(module.ChooseCode(2, QStringLiteral("002")), QStringLiteral("002"));
    EXPECT_EQ(module.ChooseCode(0, QStringLiteral("1001")), QStringLiteral("1001"));
    EXPECT_EQ(module.shown, (QStringList{"1:1001", "1003:01", "1000:002", "1:1001"}));

    // The cash-flow and difference items wait for their subsystems; no dialog opens.
    module.choice = QStringLiteral("1122");
    for (int kind : {1, 3, 4})
        EXPECT_EQ(module.ChooseCode(kind, QStringLiteral("0102")), QStringLiteral("0102"));
    EXPECT_EQ(module.shown.size(), 4);
}

QOLT_ENGINE_SUITE(AccountingInfoTest);

// Only the cashier books, without the accounting books beside them.
class CashierOnlyTest : public AccountsAppTest {
protected:
    void SetUp() override
    {
        AccountsAppTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SetQoDb(&db);
        cashier = dynamic_cast<CCwDataType*>(FindDataType(2));
        ASSERT_NE(cashier, nullptr);
        ASSERT_EQ(FindDataType(1), nullptr);
    }
    void RegisterModules() override
    {
        for (int id : {QoModuleManagement, QoModuleCashier})
            MakeDataType(id)->Register();
    }

    CCwDataType* cashier = nullptr;
};

TEST_P(CashierOnlyTest, TheCashierStandsAlone)
{
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, QStringList(cashier->Caption()));
    cashier->FillTree(&tree, top);
    QStringList tops;
    QStringList settings;
    for (int i = 0; i < top->childCount(); ++i) {
        tops << top->child(i)->text(0);
        if (top->child(i)->text(0) == QStringLiteral("设置")) {
            for (int j = 0; j < top->child(i)->childCount(); ++j)
                settings << top->child(i)->child(j)->text(0);
        }
    }
    EXPECT_EQ(tops, (QStringList{"设置", "票据", "记账", "多栏记账", "对账", "账簿", "余额发生额表", "余额发生额分布表",
                                 "账务汇总表", "财务分析"}));
    // The relation of cashier and accounting accounts needs the accounting books.
    EXPECT_EQ(settings, (QStringList{"会计月", "核算参数", "科目", "辅助科目组", "辅助科目", "外币", "年初余额",
                                     "外币汇率", "摘要库", "账簿科目检测", "账务信息"}));
    for (const CQoOpenRequest& item : cashier->Items()) {
        EXPECT_NE(item.key, 510);
        if (item.key == 100) {
            EXPECT_EQ(item.flag, 120);
        }
        if (item.key == 508) {
            EXPECT_EQ(item.flag, 558);
        }
    }

    // The rights of the cashier books, the approval flow at its default (steps 1 and 2).
    QStringList codes;
    QStringList names;
    cashier->GetRights(codes, names);
    EXPECT_EQ(codes, (QStringList{"04", "05", "36", "01", "02", "03", "12", "16", "17", "19", "72", "30", "31", "44",
                                  "32", "70", "71", "45", "46", "51", "52", "53", "54", "55", "56", "57", "58", "59",
                                  "60", "61", "62", "25", "26", "27", "28", "49", "50", "73"}));
    EXPECT_EQ(names.at(codes.indexOf(QStringLiteral("12"))), QStringLiteral("记账"));
    EXPECT_EQ(names.at(codes.indexOf(QStringLiteral("51"))), QStringLiteral("支票查询"));
    EXPECT_EQ(names.at(codes.indexOf(QStringLiteral("28"))), QStringLiteral("请拨单支付核准"));

    // Alone, the cashier keeps the summary phrases itself.
    QList<CQoTable> tables;
    cashier->GetTables(tables);
    QStringList names2;
    for (const CQoTable& t : std::as_const(tables))
        names2 << t.record.GetTableName(t.nTab);
    EXPECT_EQ(names2, (QStringList{"CWPRG20", "MryLib"}));
}

QOLT_ENGINE_SUITE(CashierOnlyTest);
