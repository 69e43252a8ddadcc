#include "FundAccountFixture.h"
#include "CashierFixture.h"

#include "cashier/BankAccountCombos.h"
#include "cashier/YsBankDlg.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/QoWordCB.h"
#include "foundation/util/tests/PrintQString.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

// The fund accounts' combos and dialogs, on the product's data file; the records' cases are in
// FundAccountTest.cpp.
class FundAccountTest : public FundAccountOf<CashierTest> {};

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

QOLT_ENGINE_SUITE(FundAccountTest);
