#include "CashierFixture.h"

#include "cashier/BillDlg.h"
#include "cashier/BillKinds.h"
#include "cashier/BillPrint.h"
#include "cashier/JkGrid.h"
#include "cashier/XmZpDoc.h"
#include "cashier/YsBank.h"
#include "cashier/YsBankDlg.h"
#include "codetables/CQosetList.h"
#include "tests/support/ScriptedDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

#include <gtest/gtest.h>

// The bill form on the cashier's data file: what each kind shows, what it refuses before
// anything is written, and a save that writes the bill.
class BillDlgTest : public CashierTest {
protected:
    void SetUp() override
    {
        CashierTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
        account(QStringLiteral("2002"), QString(), -1, 1);
        // Own bank accounts 0001 and 0002, own cash 0005, a counterpart 0009.
        fund(QStringLiteral("0001"), 2, QStringLiteral("100201"));
        fund(QStringLiteral("0002"), 2, QStringLiteral("2002"));
        fund(QStringLiteral("0005"), 5, QStringLiteral("1001"));
        fund(QStringLiteral("0009"), 0, QString());
    }
    void fund(const QString& code, int type, const QString& cashierAccount)
    {
        CYsBank a;
        a.SetCode(code);
        a.SetName(QStringLiteral("账户") + code);
        a.GetStr(CYsBank::ColBank) = QStringLiteral("01");
        a.GetStr(CYsBank::ColHolder) = QStringLiteral("户名") + code;
        a.GetStr(CYsBank::ColOpened) = QStringLiteral("20230101");
        a.SetInt(CYsBank::ColType, type);
        a.SetInt(CYsBank::ColMethod, 3);
        ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1) << error().toStdString();
        if (!cashierAccount.isEmpty()) {
            ASSERT_TRUE(db.Execute(QStringLiteral("Update YsBank Set KDO='%1' Where KNO='%2'").arg(cashierAccount, code)));
        }
    }
    // A new bill of unit 01 dated 2023-04-15, shown.
    std::unique_ptr<CXmZpModifyDlg> open(int kind, int subKind)
    {
        auto dlg = std::make_unique<CXmZpModifyDlg>(&unit, &db, nullptr, 1, kind, subKind, QStringLiteral("2023"),
                                                    QString());
        dlg->Bill().GetStr(CYsMoney::ColDate) = QStringLiteral("20230415");
        dlg->show();
        return dlg;
    }
    static bool shown(CXmZpModifyDlg& dlg, int id) { return !dlg.Ctrl(id)->isHidden(); }
    static void type(CXmZpModifyDlg& dlg, int id, const QString& text)
    {
        if (auto* combo = qobject_cast<QComboBox*>(dlg.Ctrl(id)))
            combo->setEditText(text);
        else
            qobject_cast<QLineEdit*>(dlg.Ctrl(id))->setText(text);
    }
    static void choose(CXmZpModifyDlg& dlg, int id, const QString& code)
    {
        auto* combo = qobject_cast<QComboBox*>(dlg.Ctrl(id));
        combo->setCurrentIndex(combo->findText(code, Qt::MatchStartsWith));
    }
    // A cheque that passes every check: transfer cheque from 0001 to the counterpart 0009.
    std::unique_ptr<CXmZpModifyDlg> validCheque()
    {
        auto dlg = open(1, 1);
        choose(*dlg, 1003, QStringLiteral("0001"));
        choose(*dlg, 1015, QStringLiteral("0009"));
        type(*dlg, 1007, QStringLiteral("某公司"));
        type(*dlg, 1008, QStringLiteral("货款"));
        type(*dlg, 1314, QStringLiteral("300"));
        return dlg;
    }
    static void press(CXmZpModifyDlg& dlg, int id) { qobject_cast<QAbstractButton*>(dlg.Ctrl(id))->click(); }

    QString unit = QStringLiteral("01");
};

TEST_P(BillDlgTest, TheKindDecidesWhatTheFormShows)
{
    const struct {
        int kind;
        int subKind;
        bool password, partyAccount, payee, printAll, notes, items, deposited;
    } cases[] = {
        {1, 0, true, true, true, false, false, false, false},
        {2, 0, false, false, true, true, false, false, false},
        {3, -1, false, true, true, false, true, false, false},
        {4, -1, false, true, false, false, false, false, true},
        {5, -1, true, true, false, false, false, false, false},
        {6, -1, false, true, false, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto dlg = open(c.kind, c.subKind);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("新开") + GetBillKindCaption(c.kind, -1));
        EXPECT_EQ(shown(*dlg, 1316), c.password);
        EXPECT_EQ(shown(*dlg, 1011), c.password);
        EXPECT_EQ(shown(*dlg, 1015), c.partyAccount);
        EXPECT_EQ(shown(*dlg, 1322), c.partyAccount);
        EXPECT_EQ(shown(*dlg, 1007), c.payee);
        EXPECT_EQ(shown(*dlg, 1321), c.printAll);
        EXPECT_EQ(shown(*dlg, 1324), c.notes);
        EXPECT_EQ(shown(*dlg, 1016), c.items);
        EXPECT_EQ(shown(*dlg, 1020), c.deposited);
        EXPECT_EQ(shown(*dlg, 1005), c.kind <= 2);
        // A new bill proposes the first number of its series.
        EXPECT_EQ(dlg->Bill().GetStr(CYsMoney::ColNumber).toInt(), 1);
        EXPECT_EQ(shown(*dlg, 1), true);
        EXPECT_EQ(shown(*dlg, 1317), true);
        // The whole form, its buttons included, fits a screen of 1366×768 less a task bar.
        EXPECT_LE(dlg->frameGeometry().width(), 1366);
        EXPECT_LE(dlg->frameGeometry().height(), 768 - 40) << dlg->frameGeometry().height();
    }
}

// A cash cheque's party combo offers only own cash accounts, a transfer cheque's none of them;
// choosing the party fills the payee with the account's holder.
TEST_P(BillDlgTest, TheChequeOffersPartiesByItsSubKind)
{
    auto cash = open(1, 0);
    auto* party = qobject_cast<QComboBox*>(cash->Ctrl(1015));
    ASSERT_EQ(party->count(), 1);
    EXPECT_TRUE(party->itemText(0).startsWith(QStringLiteral("0005")));
    party->setCurrentIndex(0);
    emit party->activated(0);
    EXPECT_EQ(qobject_cast<QComboBox*>(cash->Ctrl(1007))->currentText(), QStringLiteral("户名0005"));

    auto transfer = open(1, 1);
    party = qobject_cast<QComboBox*>(transfer->Ctrl(1015));
    EXPECT_EQ(party->findText(QStringLiteral("0005"), Qt::MatchStartsWith), -1);
    EXPECT_GE(party->findText(QStringLiteral("0009"), Qt::MatchStartsWith), 0);

    // The paying account is never offered as its own payee; choosing another paying account
    // offers the one left and keeps the payee chosen.
    auto* own = qobject_cast<QComboBox*>(transfer->Ctrl(1003));
    choose(*transfer, 1015, QStringLiteral("0009"));
    for (const QString& paying : {QStringLiteral("0001"), QStringLiteral("0002")}) {
        SCOPED_TRACE(paying.toStdString());
        choose(*transfer, 1003, paying);
        emit own->activated(own->currentIndex());
        const QString other = paying == QStringLiteral("0001") ? QStringLiteral("0002") : QStringLiteral("0001");
        EXPECT_EQ(party->findText(paying, Qt::MatchStartsWith), -1);
        EXPECT_GE(party->findText(other, Qt::MatchStartsWith), 0);
        EXPECT_TRUE(party->currentText().startsWith(QStringLiteral("0009")));
    }
}

// Choosing the payee account names the payee: by its holder, or by the account's name where
// no holder is recorded; the saved cheque shows that payee in the bill list.
TEST_P(BillDlgTest, ThePayeeAccountNamesThePayeeInTheList)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Update YsBank Set BkHA='' Where KNO='0002'")));
    const QoQuestionHandler previous = SetQoQuestionHandler([](const QString&, int) { return int(QoAnswerNo); });
    const struct {
        QString party, payee;
    } cases[] = {{QStringLiteral("0009"), QStringLiteral("户名0009")}, {QStringLiteral("0002"), QStringLiteral("账户0002")}};
    QStringList numbers;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.party.toStdString());
        auto dlg = open(1, 1);
        choose(*dlg, 1003, QStringLiteral("0001"));
        auto* party = qobject_cast<QComboBox*>(dlg->Ctrl(1015));
        choose(*dlg, 1015, c.party);
        emit party->activated(party->currentIndex());
        EXPECT_EQ(qobject_cast<QComboBox*>(dlg->Ctrl(1007))->currentText(), c.payee);
        type(*dlg, 1008, QStringLiteral("货款"));
        type(*dlg, 1314, QStringLiteral("300"));
        // Numbers of their own: the form proposes its number when it opens.
        const QString proposed = dlg->Bill().GetStr(CYsMoney::ColNumber).trimmed();
        numbers << QString::number(proposed.toInt() + int(numbers.size())).rightJustified(proposed.size(), u'0');
        type(*dlg, 1313, numbers.last());
        press(*dlg, 1317);
        ASSERT_FALSE(dlg->isVisible()) << told.join(u'|').toStdString();
    }
    SetQoQuestionHandler(previous);

    QoBillListFilters filters;
    filters.unit = unit;
    filters.year = QStringLiteral("2023");
    filters.kind = 1;
    filters.subKind = -1;
    CXmZpList list(&filters);
    list.SetDb(&db);
    list.FillItems();
    QStringList payees;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        if (numbers.contains(list.topLevelItem(i)->text(0).trimmed().right(numbers.first().size())))
            payees << list.topLevelItem(i)->text(4);
    }
    EXPECT_EQ(payees, (QStringList{cases[0].payee, cases[1].payee}));
}

// The payment password shows in clear only to an operator who may operate the kind's bills;
// without the right the form refuses the save.
TEST_P(BillDlgTest, ThePasswordNeedsTheKindsRight)
{
    auto allowed = open(5, -1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(allowed->Ctrl(1316))->echoMode(), QLineEdit::Normal);
    rights->deniedModule = 2;
    rights->deniedRight = 2 * 5 + 50;
    auto denied = open(5, -1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(denied->Ctrl(1316))->echoMode(), QLineEdit::Password);
    press(*denied, 1317);
    EXPECT_TRUE(denied->isVisible());
    EXPECT_EQ(told.value(told.size() - 1), QStringLiteral("你没有%1操作权限！").arg(GetBillKindCaption(5, -1)));
    EXPECT_EQ(count("YsMoney"), 0);
}

// Every refusal keeps the form open with the entered values and writes nothing.
TEST_P(BillDlgTest, RefusalsKeepTheFormOpenAndWriteNothing)
{
    const QString hundred(100, u'字');
    const int length = validCheque()->Bill().GetStr(CYsMoney::ColNumber).size();
    const struct {
        const char* what;
        std::function<void(CXmZpModifyDlg&)> change;
        QString message;
    } cases[] = {
        {"information 100+100+54 with the line feeds is 256",
         [&](CXmZpModifyDlg& d) {
             type(d, 1012, hundred);
             type(d, 1013, hundred);
             type(d, 1014, QString(54, u'字'));
         },
         QStringLiteral("所有附加信息的字符数不能超过253！")},
        {"no amount", [](CXmZpModifyDlg& d) { type(d, 1314, QStringLiteral("0")); },
         QStringLiteral("未录入有效的金额！")},
        {"blank summary", [](CXmZpModifyDlg& d) { type(d, 1008, QStringLiteral(" \t")); },
         QStringLiteral("未录入%1！").arg(GetBillSummaryCaption(1))},
        {"short number", [](CXmZpModifyDlg& d) { type(d, 1313, QStringLiteral("12")); },
         QStringLiteral("号码长度应为%1位！").arg(length)},
        {"party the own account",
         [](CXmZpModifyDlg& d) {
             choose(d, 1015, QStringLiteral("0002"));
             choose(d, 1003, QStringLiteral("0002"));
         },
         GetBillPartyCaption(1, 1) + QStringLiteral("、%1不能是同一个账户！").arg(GetBillAccountCaption(1, 1))},
        {"own account unfit for the kind (refused in the save)",
         [](CXmZpModifyDlg& d) {
             // A cheque is paid from an own bank account; the cash account is not one.
             auto* own = qobject_cast<QComboBox*>(d.Ctrl(1003));
             own->addItem(QStringLiteral("0005 账户0005"));
             own->setCurrentIndex(own->count() - 1);
         },
         QStringLiteral("付款账户不是自用账户！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        auto dlg = validCheque();
        c.change(*dlg);
        press(*dlg, 1317);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(told.value(told.size() - 1), c.message) << told.join(u'|').toStdString();
        EXPECT_EQ(count("YsMoney"), 0);
        EXPECT_EQ(count("CWBOOK2"), 0);
    }
    // The deposit slip's question is not this test's concern.
    const QoQuestionHandler previous = SetQoQuestionHandler([](const QString&, int) { return int(QoAnswerNo); });
    // One character less of information is accepted.
    auto dlg = validCheque();
    type(*dlg, 1012, hundred);
    type(*dlg, 1013, hundred);
    type(*dlg, 1014, QString(53, u'字'));
    press(*dlg, 1317);
    SetQoQuestionHandler(previous);
    EXPECT_FALSE(dlg->isVisible()) << told.join(u'|').toStdString();
    EXPECT_EQ(count("YsMoney", "Where LB='1'"), 1);
}

// A payment-in slip without payment items is refused and leaves nothing.
TEST_P(BillDlgTest, APaymentInSlipNeedsItems)
{
    // An earlier bill booked on 1122, whose item group is the staff: a new slip starts there
    // with the grid open for items.
    CYsMoney earlier = billRow(unit, 6, 0, QStringLiteral("00001"), QStringLiteral("202304"), 5);
    earlier.GetStr(CYsMoney::ColAccount) = QStringLiteral("1122");
    ASSERT_TRUE(saveBill({earlier})) << error().toStdString();
    auto dlg = open(6, -1);
    EXPECT_EQ(qobject_cast<QComboBox*>(dlg->Ctrl(1023))->currentText(), QStringLiteral("1122"));
    EXPECT_TRUE(dlg->ItemGrid()->isEnabled());
    choose(*dlg, 1003, QStringLiteral("0001"));
    choose(*dlg, 1015, QStringLiteral("0009"));
    type(*dlg, 1008, QStringLiteral("缴款"));
    type(*dlg, 1314, QStringLiteral("50"));
    press(*dlg, 1317);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(told.contains(QStringLiteral("未录入缴款项目！"))) << told.join(u'|').toStdString();
    EXPECT_EQ(count("YsMoney"), 1);
}

// Saved through the form, a transfer cheque is the bill with its cashier row and its deposit
// slip, which the form offers to print; the form closes and keeps what it wrote.
TEST_P(BillDlgTest, SavingWritesTheBill)
{
    QStringList asked;
    const QoQuestionHandler previous = SetQoQuestionHandler([&](const QString& text, int) {
        asked << text;
        return int(QoAnswerNo);
    });
    auto dlg = validCheque();
    const QString number = dlg->Bill().GetStr(CYsMoney::ColNumber);
    type(*dlg, 1012, QStringLiteral("第一行"));
    type(*dlg, 1014, QStringLiteral("第三行"));
    press(*dlg, 1317);
    SetQoQuestionHandler(previous);
    ASSERT_FALSE(dlg->isVisible()) << told.join(u'|').toStdString();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(billRows(), (QStringList{QStringLiteral("01 1 1 %1 300").arg(number), QStringLiteral("01 4 0 00001 300")}));
    EXPECT_EQ(asked, QStringList{QStringLiteral("系统同时为你生成了这张支票的转账进账单，单号为：00001，现在需要立即套打这张转账进账单吗？")});
    EXPECT_EQ(count("CWBOOK2"), 1);
    const QStringList stored = column("Select NT From YsMoney Where LB='1'");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first(), QStringLiteral("第一行\n\n第三行"));
    EXPECT_EQ(column("Select TT From YsMoney Where LB='1'").value(0).trimmed(), QStringLiteral("202304"));
    EXPECT_EQ(dlg->StoredBill().GetStr(CYsMoney::ColNumber), number);
}

// "Save and print" prints only once the bill is committed; a refused save prints nothing.
TEST_P(BillDlgTest, PrintingFollowsTheCommit)
{
    QList<int> rowsWhenPrinted;
    const QoQuestionHandler previousQuestion = SetQoQuestionHandler([](const QString&, int) { return int(QoAnswerNo); });
    const QoBillPrinterSetup previous = SetBillPrinterSetup([&](QPrinter&) {
        rowsWhenPrinted << (db.IsInTransaction() ? -1 : count("YsMoney"));
    });
    {
        auto refused = validCheque();
        type(*refused, 1314, QStringLiteral("0"));
        press(*refused, 1);
        EXPECT_TRUE(refused->isVisible());
    }
    auto dlg = validCheque();
    press(*dlg, 1);
    SetBillPrinterSetup(previous);
    EXPECT_FALSE(dlg->isVisible()) << told.join(u'|').toStdString();
    SetQoQuestionHandler(previousQuestion);
    // The cheque and its deposit slip were committed (no transaction open) before anything went
    // to the printer.
    EXPECT_EQ(count("YsMoney"), 2);
    EXPECT_FALSE(rowsWhenPrinted.isEmpty()) << told.join(u'|').toStdString();
    for (int rows : rowsWhenPrinted)
        EXPECT_EQ(rows, 2);
}

// A stored bill opens for change with its values; one that is gone does not open.
TEST_P(BillDlgTest, ModifyOpensTheStoredBill)
{
    CYsMoney stored = billRow(unit, 5, 0, QStringLiteral("00007"), QStringLiteral("202304"), 120);
    stored.GetStr(CYsMoney::ColOwnAccount) = QStringLiteral("0001");
    stored.GetStr(CYsMoney::ColPartyAccount) = QStringLiteral("0009");
    ASSERT_TRUE(saveBill({stored})) << error().toStdString();
    CXmZpModifyDlg dlg(&unit, &db, nullptr, 0, 5, 0, QStringLiteral("2023"), QStringLiteral("00007"));
    dlg.show();
    EXPECT_FALSE(dlg.OpenFailed());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("修改") + GetBillKindCaption(5, -1));
    EXPECT_EQ(qobject_cast<QComboBox*>(dlg.Ctrl(1008))->currentText(), QStringLiteral("用途00007"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.Ctrl(1314))->text().toDouble(), 120.0);
    EXPECT_TRUE(qobject_cast<QComboBox*>(dlg.Ctrl(1015))->currentText().startsWith(QStringLiteral("0009")));

    CXmZpModifyDlg gone(&unit, &db, nullptr, 0, 5, 0, QStringLiteral("2023"), QStringLiteral("00008"));
    gone.show();
    EXPECT_TRUE(gone.OpenFailed());
    EXPECT_TRUE(told.contains(QStringLiteral("单据不存在")));
}

// A text combo drops down the earlier bills' values beginning with what is typed, line by line
// for the multi-line columns; what was typed stays in the edit.
TEST_P(BillDlgTest, DropDownsOfferEarlierValues)
{
    CYsMoney a = billRow(unit, 1, 1, QStringLiteral("00001"), QStringLiteral("202304"), 10);
    a.GetStr(CYsMoney::ColSummary) = QStringLiteral("货款");
    a.GetStr(CYsMoney::ColNote) = QStringLiteral("甲一\n乙一");
    CYsMoney b = billRow(unit, 1, 1, QStringLiteral("00002"), QStringLiteral("202304"), 10);
    b.GetStr(CYsMoney::ColSummary) = QStringLiteral("房租");
    b.GetStr(CYsMoney::ColNote) = QStringLiteral("甲二\n乙二");
    ASSERT_TRUE(saveBill({a})) << error().toStdString();
    ASSERT_TRUE(saveBill({b})) << error().toStdString();
    auto dlg = open(1, 1);
    const auto items = [&](int id) {
        auto* combo = qobject_cast<QComboBox*>(dlg->Ctrl(id));
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    };
    type(*dlg, 1008, QStringLiteral("货"));
    dlg->OnDropDown(1008);
    EXPECT_EQ(items(1008), QStringList{QStringLiteral("货款")});
    EXPECT_EQ(qobject_cast<QComboBox*>(dlg->Ctrl(1008))->currentText(), QStringLiteral("货"));
    dlg->OnDropDown(1013);
    EXPECT_EQ(items(1013), (QStringList{QStringLiteral("乙一"), QStringLiteral("乙二")}));
    // Nothing begins with the text: every earlier value is offered, the text kept.
    type(*dlg, 1012, QStringLiteral("丙"));
    dlg->OnDropDown(1012);
    EXPECT_EQ(items(1012), (QStringList{QStringLiteral("甲一"), QStringLiteral("甲二")}));
    EXPECT_EQ(qobject_cast<QComboBox*>(dlg->Ctrl(1012))->currentText(), QStringLiteral("丙"));
}

// The party's "…" offers the fund accounts of the kind's types only; after Cancel a known party
// account stays and an unknown one is dropped. The payment-in slip's pick button follows the
// item grid.
TEST_P(BillDlgTest, PartyAccountChooser)
{
    struct Case {
        int kind, subKind;
        QString party;
        QStringList tabs;
        QString afterCancel;
    } cases[] = {
        {1, 0, QStringLiteral("0005"), {QStringLiteral("自用现金")}, QStringLiteral("0005")},
        {1, 1, QStringLiteral("0009"), {}, QStringLiteral("0009")},
        {4, 0, QStringLiteral("7777"), {}, QString()},
    };
    for (const Case& c : cases) {
        auto dlg = open(c.kind, c.subKind);
        dlg->Bill().GetStr(CYsMoney::ColPartyAccount) = c.party;
        QStringList tabs;
        ScriptedModals script;
        script.steps.push_back([&](QDialog& shown) {
            if (auto* bank = qobject_cast<CYsBankDlg*>(&shown)) {
                for (int i = 0; i < bank->TypeTabs()->count(); ++i)
                    tabs << bank->TypeTabs()->tabText(i);
            }
        });
        dlg->OnPickPartyAccount();
        ASSERT_EQ(script.shown.size(), 1) << c.kind;
        EXPECT_TRUE(script.shown.first().endsWith(QStringLiteral("|CYsBankDlg")));
        EXPECT_FALSE(tabs.isEmpty());
        if (!c.tabs.isEmpty())
            EXPECT_EQ(tabs, c.tabs) << c.kind;
        else
            EXPECT_FALSE(tabs.join(u'|').contains(QStringLiteral("现金"))) << tabs.join(u'|').toStdString();
        EXPECT_EQ(dlg->Bill().GetStr(CYsMoney::ColPartyAccount), c.afterCancel) << c.kind;
    }

    // Opening the selected account chooses it (the first tab: own bank accounts).
    auto dlg = open(1, 1);
    ScriptedModals script;
    script.steps.push_back([](QDialog& shown) {
        auto* bank = qobject_cast<CYsBankDlg*>(&shown);
        ASSERT_TRUE(bank);
        CQosetList* list = bank->List();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(list->topLevelItem(i)->text(0).trimmed() == QStringLiteral("0002"));
        bank->OnEnterKey();
    });
    dlg->OnPickPartyAccount();
    EXPECT_EQ(dlg->Bill().GetStr(CYsMoney::ColPartyAccount), QStringLiteral("0002"));
    EXPECT_TRUE(qobject_cast<QComboBox*>(dlg->Ctrl(1015))->currentText().startsWith(QStringLiteral("0002")));
    EXPECT_EQ(qobject_cast<QComboBox*>(dlg->Ctrl(1007))->currentText(), QStringLiteral("户名0002"));
}

QOLT_ENGINE_SUITE(BillDlgTest);
