#include "CashierFixture.h"

#include "cashier/CashierChart.h"
#include "foundation/util/QoQuestion.h"

#include "cashier/YsBankDlg.h"
#include "cashier/BankAccountCombos.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/QoWordCB.h"
#include "foundation/util/tests/PrintQString.h"
#include "shell/QoDataType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

TEST(DenominationTest, FaceValuesReadAndAddUpAsCountedNotes)
{
    const struct {
        int value;
        const char* text;
    } cases[] = {{50, "5角"}, {200, "2元"}, {250, "未知"}, {0, "0分"}, {5, "5分"}, {-1, "未知"}, {15, "未知"}, {10000, "100元"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatDenomination(c.value), QString::fromUtf8(c.text)) << c.value;

    QList<int> counts;
    // A line of an unknown face value is passed over.
    ASSERT_EQ(ParseDenominationCounts(QStringLiteral("10000\t3\n50\t2\n30\t9\n200\t1\n500\t4"), counts), 13);
    EXPECT_EQ(FormatDenominationCounts(counts), "50\t2\n200\t1\n500\t4\n10000\t3");
    EXPECT_DOUBLE_EQ(SumDenominationCounts(counts, 0, true), 323.0);
    EXPECT_DOUBLE_EQ(SumDenominationCounts(counts, 0, false), 10.0);
    // Only 1, 2 and 5 yuan.
    EXPECT_DOUBLE_EQ(SumDenominationCounts(counts, 100, true), 22.0);
    EXPECT_DOUBLE_EQ(SumDenominationCounts(QList<int>(12, 1), 0, true), 0.0);
    EXPECT_EQ(FormatDenominationCounts(QList<int>(12, 1)), "");
}

class FundAccountTest : public CashierTest {
protected:
    void SetUp() override
    {
        CashierTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
        subject(2, QStringLiteral("001"));
    }
    static CYsBank account(const QString& code, int type, int method = 0)
    {
        CYsBank a;
        a.SetCode(code);
        a.SetName(QStringLiteral("账户") + code);
        a.GetStr(CYsBank::ColBank) = QStringLiteral("01");
        a.GetStr(CYsBank::ColAccountNo) = QStringLiteral("6222001");
        a.GetStr(CYsBank::ColHolder) = QStringLiteral("某单位");
        a.GetStr(CYsBank::ColOpened) = QStringLiteral("20230105");
        a.GetStr(CYsBank::ColApproval) = QStringLiteral("财字1号");
        a.GetStr(CYsBank::ColOwner) = QStringLiteral("001");
        a.SetInt(CYsBank::ColType, type);
        a.SetInt(CYsBank::ColMethod, method);
        return a;
    }
    int insertAccount(CYsBank a)
    {
        CQoShowErrors quiet(&db, false);
        return a.InsertInTrans(&db, 0);
    }
    QString stored(const QString& code)
    {
        QStringList cols[5];
        db.QueryColumns(QStringLiteral("Select HB,BkNO,T0,Fs,DNO From YsBank Where KNO='%1'").arg(code), cols, 5);
        QStringList out;
        for (QStringList& c : cols)
            out << c.value(0).trimmed();
        return out.join(u'|');
    }
};

TEST_P(FundAccountTest, EachTypeKeepsWhatBelongsToItAndChecksItsDates)
{
    // Own cash: no bank data, dates or owner, and always the method 3.
    ASSERT_EQ(insertAccount(account(QStringLiteral("0001"), 5, 1)), 1) << error().toStdString();
    EXPECT_EQ(stored(QStringLiteral("0001")), "|||3|");
    // Own bank: the method 0 and no owner; a counterpart general account keeps its owner.
    ASSERT_EQ(insertAccount(account(QStringLiteral("0002"), 2, 2)), 1) << error().toStdString();
    EXPECT_EQ(stored(QStringLiteral("0002")), "01|6222001|20230105|0|");
    CYsBank general = account(QStringLiteral("0003"), 0, 2);
    general.GetStr(CYsBank::ColLedgerAccount) = QStringLiteral("1001");
    ASSERT_EQ(insertAccount(general), 1) << error().toStdString();
    EXPECT_EQ(stored(QStringLiteral("0003")), "01|6222001|20230105|2|001");
    EXPECT_EQ(column("Select KKO From YsBank Where KNO='0003'"), QStringList({""}));

    struct Case {
        const char* what;
        const char* opened;
        const char* closed;
        int type;
        int method;
        const char* bank;
        const char* message;
    } const cases[] = {
        {"closed before opened", "20230601", "20230501", 2, 0, "01", "开户时间、销户时间倒置"},
        {"no opening date", "", "", 2, 0, "01", "开户时间不正确"},
        {"opened after next year", "20240101", "", 2, 0, "01", "开户时间不能在2023年之后"},
        {"no such bank", "20230101", "", 3, 0, "09", "行别不正确！"},
        {"no such method", "20230101", "", 4, 7, "01", "拨付方式不正确！"},
        {"no such type", "20230101", "", 7, 0, "01", "账户类别不正确"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CYsBank a = account(QStringLiteral("0009"), c.type, c.method);
        a.GetStr(CYsBank::ColOpened) = QString::fromLatin1(c.opened);
        a.GetStr(CYsBank::ColClosed) = QString::fromLatin1(c.closed);
        a.GetStr(CYsBank::ColBank) = QString::fromLatin1(c.bank);
        EXPECT_EQ(insertAccount(a), 0);
        EXPECT_EQ(error(), QString::fromUtf8(c.message));
        EXPECT_EQ(count("YsBank", QStringLiteral("Where KNO='0009'")), 0);
    }
    CYsBank nextYear = account(QStringLiteral("0009"), 2);
    nextYear.GetStr(CYsBank::ColOpened) = QStringLiteral("20231201");
    EXPECT_EQ(insertAccount(nextYear), 1) << error().toStdString();
}

// The bill forms offer the unit's own accounts: bank accounts, with mode 2 the cash accounts too.
TEST_P(FundAccountTest, OwnAccountCombosOfferTheUnitsOwnAccounts)
{
    unit(QStringLiteral("01"), QStringLiteral("本级"));
    unit(QStringLiteral("02"), QStringLiteral("二级"));
    for (const auto& [code, type] : {std::pair{"0001", 5}, std::pair{"0002", 2}, std::pair{"0003", 0}}) {
        CYsBank own = account(QString::fromLatin1(code), type);
        own.SetUnit(QStringLiteral("01"));
        ASSERT_EQ(insertAccount(own), 1) << error().toStdString();
    }
    CYsBank elsewhere = account(QStringLiteral("0004"), 2);
    elsewhere.SetUnit(QStringLiteral("02"));
    ASSERT_EQ(insertAccount(elsewhere), 1) << error().toStdString();
    const auto items = [](const QComboBox& combo) {
        QStringList out;
        for (int i = 0; i < combo.count(); ++i)
            out << combo.itemText(i);
        return out;
    };
    QComboBox combo;
    QString selected = QStringLiteral("0001");
    EXPECT_EQ(FillOwnBankAccountCombo(2, &combo, QStringLiteral("01"), &db, selected, 0), 2);
    EXPECT_EQ(items(combo), QStringList({"0001 账户0001", "0002 账户0002"}));
    EXPECT_EQ(combo.currentIndex(), 0);
    // A code that is not offered gives way to the first account.
    EXPECT_EQ(FillOwnBankAccountCombo(0, &combo, QStringLiteral("01"), &db, selected, 1), 1);
    EXPECT_EQ(items(combo), QStringList({"", "0002 账户0002"}));
    EXPECT_EQ(selected, "");
    EXPECT_EQ(FillBankAccountComboByTypes(&db, &combo, QStringLiteral("02"), {2, 5}), 1);
}

TEST_P(FundAccountTest, AnOwnAccountInUseKeepsItsType)
{
    ASSERT_EQ(insertAccount(account(QStringLiteral("0002"), 2)), 1) << error().toStdString();
    ASSERT_EQ(insertAccount(account(QStringLiteral("0003"), 0)), 1) << error().toStdString();
    CYsMoney bill;
    bill.SetInt(CYsMoney::ColKind, 1);
    bill.GetStr(CYsMoney::ColNumber) = QStringLiteral("00001");
    bill.GetStr(CYsMoney::ColOwnAccount) = QStringLiteral("0002");
    bill.GetStr(CYsMoney::ColPartyAccount) = QStringLiteral("0003");
    ASSERT_EQ(CQordsSql::Insert(bill, &db, 0), 1) << error().toStdString();

    const auto retype = [this](const QString& code, int type) {
        CYsBank old;
        EXPECT_EQ(old.FindByCode(&db, code, 0), 1);
        CYsBank changed(old);
        changed.SetInt(CYsBank::ColType, type);
        CQoShowErrors quiet(&db, false);
        return changed.ModifyInTrans(&db, 0, old);
    };
    EXPECT_EQ(retype(QStringLiteral("0002"), 0), 0);
    EXPECT_EQ(error(), "该账户已经被使用，不能修改它的类别！");
    EXPECT_EQ(column("Select jb From YsBank Where KNO='0002'"), QStringList({"2"}));
    // Between counterpart types the references do not matter.
    EXPECT_EQ(retype(QStringLiteral("0003"), 3), 1) << error().toStdString();
    EXPECT_EQ(column("Select jb From YsBank Where KNO='0003'"), QStringList({"3"}));
}

// A data file made from the sample has the ledger's chart but no cashier chart: the cashier's
// first book offers the ledger's cash and bank accounts, linked to them, or says what to set
// up when the offer is declined.
TEST_P(FundAccountTest, AnEmptyCashierChartIsOfferedTheLedgersCashAndBankAccounts)
{
    QStringList asked;
    int answer = QoAnswerNo;
    const QoQuestionHandler previous = SetQoQuestionHandler([&](const QString& text, int) {
        asked << text;
        return answer;
    });
    const auto chart = [this] { return column("Select KNO" "\a+\b'='\a+\b" "TEL From CWPRG20 Order By KNO"); };
    EXPECT_TRUE(OfferCashierChart(&db));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("1001 科目1001"))) << asked.first().toStdString();
    EXPECT_TRUE(chart().isEmpty());
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().contains(QStringLiteral("出纳科目"))) << told.last().toStdString();

    answer = QoAnswerYes;
    EXPECT_TRUE(OfferCashierChart(&db));
    EXPECT_EQ(chart(), QStringList({"1001=1001", "1002=1002", "100201=100201"}));
    asked.clear();
    EXPECT_TRUE(OfferCashierChart(&db));
    EXPECT_TRUE(asked.isEmpty());
    SetQoQuestionHandler(previous);
}

TEST_P(FundAccountTest, DefaultBanksStayAndNewBanksNumberFromTen)
{
    EXPECT_EQ(column("Select KNO" "\a+\b" "NA From XmBank Order By KNO"),
              QStringList({"01工行", "02建行", "03农行", "04中行", "05农村信用社"}));
    CQoShowErrors quiet(&db, false);
    CXmBank bank;
    EXPECT_EQ(bank.DeleteInTrans(&db, 0, QString(), QStringLiteral("05"), false), 0);
    EXPECT_EQ(error(), "代码序数小于10的是默认银行，不能删除");
    CXmBank seventh;
    seventh.SetCode(QStringLiteral("07"));
    seventh.SetName(QStringLiteral("交行"));
    EXPECT_EQ(seventh.InsertInTrans(&db, 0), 0);
    EXPECT_EQ(error(), "代码序数不能小于10！");
    // The code offered for a new bank is one the bank table takes.
    CXmBank next;
    QString proposed;
    ASSERT_EQ(next.ProposeNextCode(&db, 0, QString(), QString(), proposed), 1) << error().toStdString();
    EXPECT_EQ(proposed, QStringLiteral("10"));
    CXmBank tenth;
    tenth.SetCode(proposed);
    tenth.SetName(QStringLiteral("交行"));
    EXPECT_EQ(tenth.InsertInTrans(&db, 0), 1) << error().toStdString();
    EXPECT_EQ(count("XmBank"), 6);
    ASSERT_EQ(next.ProposeNextCode(&db, 0, QString(), QString(), proposed), 1) << error().toStdString();
    EXPECT_EQ(proposed, QStringLiteral("11"));
}

TEST_P(FundAccountTest, ANewDataFileOfTheCashierHoldsTheFiveBanks)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From XmBank")));
    CQoDataType* cashier = FindDataType(QoModuleCashier);
    ASSERT_NE(cashier, nullptr);
    EXPECT_EQ(cashier->InitNewDataFile(&db, 0), 1) << error().toStdString();
    EXPECT_EQ(column("Select NA From XmBank Order By KNO"), QStringList({"工行", "建行", "农行", "中行", "农村信用社"}));
}

QOLT_ENGINE_SUITE(FundAccountTest);

// The fund-account dialog of the function tree: one tab per type after "全部", the list showing
// the tab's accounts with their captions; a caller's excluded types have no tab.
TEST_P(FundAccountTest, TheAccountDialogListsTheAccountsOfTheChosenType)
{
    ASSERT_EQ(insertAccount(account(QStringLiteral("0001"), 5)), 1) << error().toStdString();
    ASSERT_EQ(insertAccount(account(QStringLiteral("0002"), 2)), 1) << error().toStdString();
    ASSERT_EQ(insertAccount(account(QStringLiteral("0003"), 0, 1)), 1) << error().toStdString();
    CYsBankDlg dlg(&db);
    dlg.show();
    QStringList tabs;
    for (int i = 0; i < dlg.TypeTabs()->count(); ++i)
        tabs << dlg.TypeTabs()->tabText(i);
    EXPECT_EQ(tabs, QStringList({"全部", "自用现金", "自用银行", "公用对方", "对方基本", "对方一般", "临时对方"}));
    const auto listed = [&dlg] {
        QStringList out;
        CQosetList* list = dlg.List();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    };
    EXPECT_EQ(listed(), QStringList({"0001", "0002", "0003"}));
    dlg.TypeTabs()->setCurrentIndex(5);
    EXPECT_EQ(dlg.CurrentType(), 0);
    EXPECT_EQ(listed(), QStringList({"0003"}));
    // The cells speak words: bank name, date and captions.
    CQosetList* list = dlg.List();
    QStringList cells;
    for (int c = 0; c < list->columnCount(); ++c)
        cells << list->topLevelItem(0)->text(c);
    EXPECT_TRUE(cells.contains("工行")) << cells.join(u'|').toStdString();
    EXPECT_TRUE(cells.contains("对方一般账户")) << cells.join(u'|').toStdString();
    EXPECT_TRUE(cells.contains("信汇")) << cells.join(u'|').toStdString();
    EXPECT_TRUE(cells.contains("2023.01.05")) << cells.join(u'|').toStdString();
    dlg.reject();

    CYsBankDlg payer(&db, 1, QString(), 5);
    payer.excludedTypes = {5, 3, 1, 0, 4};
    payer.show();
    ASSERT_EQ(payer.TypeTabs()->count(), 1);
    EXPECT_EQ(payer.TypeTabs()->tabText(0), "自用银行");
    EXPECT_EQ(payer.CurrentType(), 2);
    payer.reject();
}

// Only a caller that asks for a period sees the period row; there "指定时段" and "至" open the
// combos they govern, and after OK the caller reads the chosen range.
TEST_P(FundAccountTest, ThePeriodChoiceIsOfferedOnlyWhenAskedFor)
{
    ASSERT_EQ(insertAccount(account(QStringLiteral("0002"), 2)), 1) << error().toStdString();
    {
        CYsBankDlg plain(&db);
        plain.show();
        for (int id : {1124, 2007, 2013, 1301})
            EXPECT_FALSE(FindCtrl(&plain, id)->isVisible()) << id;
        EXPECT_FALSE(plain.PeriodChosen());
        plain.reject();
    }
    CYsBankDlg dlg(&db, 0, QString(), -1, nullptr, true);
    dlg.show();
    auto* period = qobject_cast<QCheckBox*>(FindCtrl(&dlg, 1124));
    auto* to = qobject_cast<QCheckBox*>(FindCtrl(&dlg, 2013));
    auto* single = qobject_cast<QCheckBox*>(FindCtrl(&dlg, 1301));
    ASSERT_TRUE(period && to && single);
    EXPECT_TRUE(period->isVisible());
    EXPECT_TRUE(single->isVisible());
    const auto enabled = [&dlg](std::initializer_list<int> ids) {
        QString out;
        for (int id : ids)
            out += FindCtrl(&dlg, id)->isEnabled() ? u'1' : u'0';
        return out;
    };
    EXPECT_EQ(enabled({2007, 2008, 2009, 2013, 2011, 2012}), "000000");
    period->setChecked(true);
    EXPECT_EQ(enabled({2007, 2008, 2009, 2013, 2011, 2012}), "111100");
    to->setChecked(true);
    EXPECT_EQ(enabled({2007, 2008, 2009, 2013, 2010, 2011, 2012}), "1111111");
    period->setChecked(false);
    EXPECT_EQ(enabled({2007, 2013, 2010, 2011, 2012}), "00000");

    period->setChecked(true);
    single->setChecked(true);
    const auto choose = [&dlg](int id, const QString& text) {
        auto* combo = qobject_cast<QComboBox*>(FindCtrl(&dlg, id));
        ASSERT_NE(combo, nullptr) << id;
        const int at = combo->findText(text, Qt::MatchStartsWith);
        ASSERT_GE(at, 0) << id << " " << text.toStdString();
        combo->setCurrentIndex(at);
        dlg.OnPeriodComboChanged(id);
    };
    choose(2007, QStringLiteral("2023"));
    choose(2008, QStringLiteral("03"));
    choose(2010, QStringLiteral("2023"));
    choose(2011, QStringLiteral("05"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted)) << told.join(u'|').toStdString();
    EXPECT_TRUE(dlg.PeriodChosen());
    EXPECT_TRUE(dlg.IncludesSingleEntry());
    EXPECT_EQ(dlg.m_period.yearFrom + dlg.m_period.monthFrom, "202303");
    EXPECT_EQ(dlg.m_period.yearTo + dlg.m_period.monthTo, "202305");
}

// The item dialog: the branch name, the branch address and the approval number keep their
// phrases (and refuse the characters that would break them); the owning unit and the two
// corresponding accounts show the names of their codes, and their pickers follow the type.
TEST_P(FundAccountTest, TheItemDialogKeepsPhrasesAndNamesItsCodes)
{
    ASSERT_EQ(insertAccount(account(QStringLiteral("0001"), 0)), 1) << error().toStdString();
    const auto open = [this](CYsBankModifyDlg& dlg, int type) {
        dlg.SetTable(CYsBank(), 0);
        dlg.SetRecord(CQosetModifyDlg::ModeModify, account(QStringLiteral("0001"), type));
        ASSERT_EQ(dlg.LoadItem(), 1) << error().toStdString();
    };
    {
        CYsBankModifyDlg dlg(&db);
        open(dlg, 0);
        const struct {
            int column;
            int key;
        } phrases[] = {{CYsBank::ColAddress, 7941}, {CYsBank::ColBranch, 7942}, {CYsBank::ColApproval, 7943}};
        for (const auto& p : phrases) {
            CQoWordCB* combo = dlg.PhraseCombo(p.column);
            ASSERT_NE(combo, nullptr) << p.column;
            EXPECT_TRUE(combo->IsBound()) << p.column;
            EXPECT_EQ(combo->PhraseKey(), p.key) << p.column;
            combo->lineEdit()->clear();
            // Typed one key at a time, as the operator does (keyClicks knows only ASCII keys).
            for (QChar ch : QStringLiteral("城'关|支[行]\\"))
                QTest::sendKeyEvent(QTest::Click, combo->lineEdit(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
            EXPECT_EQ(combo->currentText(), QStringLiteral("城关支行")) << p.column;
        }
        EXPECT_EQ(dlg.PhraseCombo(CYsBank::ColApproval)->currentText(), QStringLiteral("城关支行"));
        dlg.PhraseCombo(CYsBank::ColBranch)->SavePhrase();

        // The owner's name follows its code; an own account has no owner but its accounts.
        EXPECT_EQ(dlg.NameField(CYsBank::ColOwner)->text(), QStringLiteral("职员001"));
        dlg.Edit(CYsBank::ColOwner)->setText(QStringLiteral("00"));
        EXPECT_TRUE(dlg.NameField(CYsBank::ColOwner)->text().isEmpty());
        EXPECT_TRUE(FindCtrl(&dlg, 1297)->isEnabled());
        EXPECT_FALSE(FindCtrl(&dlg, 1029)->isEnabled());
        dlg.TypeCombo()->setCurrentIndex(dlg.TypeCombo()->findText(QStringLiteral("自用银行账户")));
        dlg.OnTypeCloseUp();
        EXPECT_FALSE(FindCtrl(&dlg, 1297)->isEnabled());
        EXPECT_TRUE(FindCtrl(&dlg, 1029)->isEnabled());
        EXPECT_TRUE(FindCtrl(&dlg, 1033)->isEnabled());
        dlg.Edit(CYsBank::ColLedgerAccount)->setText(QStringLiteral("1001"));
        EXPECT_EQ(dlg.NameField(CYsBank::ColLedgerAccount)->text(), QStringLiteral("科目1001"));
        dlg.Edit(CYsBank::ColLedgerAccount)->clear();
        EXPECT_TRUE(dlg.NameField(CYsBank::ColLedgerAccount)->text().isEmpty());
    }
    // The saved phrase is offered the next time, in its own list only.
    CYsBankModifyDlg again(&db);
    open(again, 2);
    EXPECT_GE(again.PhraseCombo(CYsBank::ColBranch)->findText(QStringLiteral("城关支行")), 0);
    EXPECT_LT(again.PhraseCombo(CYsBank::ColAddress)->findText(QStringLiteral("城关支行")), 0);
}

// A fund account belongs to the current unit. A data file that keeps no units is one unit's own:
// its accounts are public there, where they are refused once units exist and none is chosen.
TEST_P(FundAccountTest, WithoutUnitsANewAccountIsTheDataFilesOwn)
{
    const auto place = [this](const QString& unit) {
        CYsBank a = account(QStringLiteral("0001"), 2);
        CYsBank parent;
        parent.InitSchema();
        int ask = 0;
        db.SetErrorText(QString());
        const int done = a.CheckPublicPrivatePosition(&db, 0, parent, unit, QStringLiteral("101"), ask, 0);
        return QStringLiteral("%1 %2 %3").arg(done).arg(a.GetUnit(), db.GetLastError());
    };
    EXPECT_EQ(place(QString()), "1  ");
    unit(QStringLiteral("01"), QStringLiteral("本级"));
    EXPECT_EQ(place(QString()), "0  此位置只能增加私有资金账户，但当前单位不是一个末级单位！");
    EXPECT_EQ(place(QStringLiteral("01")), "1 01 ");
}
