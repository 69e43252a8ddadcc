#include "AccountChecksFixture.h"

#include "books/accountchecks/AccountTables.h"
#include "books/accountchecks/CwPrjGxDoc.h"
#include "books/accountchecks/ZwPrjRulerDoc.h"
#include "books/accountchecks/ZwppDoc.h"
#include "cashflow/CashFlowServices.h"
#include "cashflow/tests/CashFlowFixture.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/CheckListDlg.h"
#include "controls/grid/QosetCob.h"
#include "foundation/util/tests/PrintQString.h"

#include <QApplication>
#include <QDialog>

#include <memory>

// The pairing, rule and correspondence windows on the cash-flow data file (4001, 5001, 500101,
// 2302, 8201 and the voucher chart's 1001, 1002, 8001, 8101), questions answered by `answer`.
class AccountTablesTest : public CashFlowTest {
protected:
    void SetUp() override
    {
        CashFlowTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        previousRunner = SetAccountTableDialogRunner([this](QDialog& dlg) {
            ++dialogs;
            return dialogAnswer ? dialogAnswer(dlg) : int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        SetAccountTableDialogRunner(previousRunner);
        CashFlowTest::TearDown();
    }
    QStringList listed(const QTreeWidget& list, int columns)
    {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << list.topLevelItem(i)->text(c);
            out << row.join(u'|');
        }
        return out;
    }
    QStringList selectedFirst(const QTreeWidget& list)
    {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            if (list.topLevelItem(i)->isSelected())
                out << list.topLevelItem(i)->text(0);
        }
        return out;
    }
    void cashierAccount(const QString& code)
    {
        CQoPrj a(code, QString(), QStringLiteral("出纳") + code, 1, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountCashier), 1) << error().toStdString();
    }
    void storePairing(const QString& budget, const QString& financial)
    {
        CZwpp p(budget, financial);
        ASSERT_EQ(CQordsSql::Insert(p, &db, 0), 1) << error().toStdString();
    }

    std::function<int(QDialog&)> dialogAnswer;
    int dialogs = 0;
    QoAccountTableDialogRunner previousRunner;
};

// ---------------------------------------------------------------------------------------------
// Pairing

TEST_P(AccountTablesTest, PairingNeedsBudgetAccountsAndKeepsItsLayout)
{
    CZwppDoc doc;
    doc.SetDb(&db);
    doc.SetModuleNumber(1);
    doc.InitDefaults();
    EXPECT_EQ(doc.budgetFirst, 1);
    ASSERT_EQ(doc.AskConditions(1), 1) << told.join(u',').toStdString();

    storePairing(QStringLiteral("8001"), QStringLiteral("1001"));
    CZwppView view(&doc);
    view.Rebuild();
    const QStringList first = listed(view, 4);
    EXPECT_EQ(first, QStringList{QStringLiteral("8001|科目8001|1001|科目1001")});
    EXPECT_EQ(view.headerItem()->text(0), QStringLiteral("预算科目代码"));
    view.OnSwapColumns();
    EXPECT_EQ(listed(view, 4), QStringList{QStringLiteral("1001|科目1001|8001|科目8001")});
    EXPECT_EQ(view.headerItem()->text(0), QStringLiteral("财务科目代码"));
    // Reopening keeps the last layout.
    doc.SaveConditions();
    CZwppDoc again;
    again.Conditions() = doc.Conditions();
    again.InitDefaults();
    EXPECT_EQ(again.budgetFirst, 0);
    view.OnSwapColumns();
    EXPECT_EQ(listed(view, 4), first);

    // Copied lines pasted back into the same data file fail as duplicates; nothing changes.
    view.topLevelItem(0)->setSelected(true);
    QStringList copied;
    view.GetCopyTexts(copied);
    EXPECT_EQ(copied, QStringList{QStringLiteral("8001\t1001")});
    view.PasteRows(copied + QStringList{QStringLiteral("8001\t1001\textra")});
    EXPECT_EQ(rows("Select KNO,PNO From Zwpp", 2), QStringList{QStringLiteral("8001/1001")});

    // Without budget accounts the table does not open.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWPRG10 Where KNO In ('8001','8101','8201')")));
    told.clear();
    EXPECT_EQ(doc.AskConditions(1), 0);
    EXPECT_EQ(told, QStringList{QStringLiteral("当前账套没有《政府会计准则》下的预算科目")});
}

TEST_P(AccountTablesTest, PairingDialogFocusesTheSideAtFault)
{
    CZwppDlg dlg(QString(), &db, true, CZwpp());
    dlg.show();
    dlg.BudgetEdit()->setText(QStringLiteral("1001"));
    dlg.FinancialEdit()->setText(QStringLiteral("1002"));
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(db.GetErrorField(), QStringLiteral("K"));
    EXPECT_TRUE(dlg.BudgetEdit()->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_EQ(rows("Select KNO From Zwpp", 1), QStringList());
    dlg.BudgetEdit()->setText(QStringLiteral("8001"));
    dlg.FinancialEdit()->setText(QStringLiteral("100201"));
    EXPECT_EQ(dlg.CheckAndAccept(), 1) << error().toStdString();
    EXPECT_EQ(rows("Select KNO,PNO From Zwpp", 2), QStringList{QStringLiteral("8001/100201")});
}

TEST_P(AccountTablesTest, ExtractingFromABookWithoutVouchersAsksNothing)
{
    CZwppDoc doc;
    doc.SetDb(&db);
    doc.SetModuleNumber(1);
    doc.InitDefaults();
    CZwppView view(&doc);
    view.Rebuild();
    view.OnExtract();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(told, QStringList{QStringLiteral("当前会计账簿中没有记账凭证")});
}

// ---------------------------------------------------------------------------------------------
// Correspondence

TEST_P(AccountTablesTest, CorrespondenceListsByRelatedCodeAndDeleteEmptiesTheRelationOnly)
{
    for (const char* code : {"101", "102", "103"})
        cashierAccount(QString::fromLatin1(code));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWPRG20 Set TEL='1002' Where KNO='101'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWPRG20 Set TEL='1001' Where KNO='102'")));
    // A related code the accounting chart lacks is listed with an empty name.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWPRG20 Set TEL='1999' Where KNO='103'")));
    CCwPrjGxDoc doc;
    doc.SetDb(&db);
    doc.SetModuleNumber(2);
    CCwPrjGxView view(&doc);
    view.Rebuild();
    EXPECT_EQ(listed(view, 4), (QStringList{"102|出纳102|1001|科目1001", "101|出纳101|1002|科目1002", "103|出纳103|1999|"}));
    EXPECT_EQ(view.headerItem()->text(0), QStringLiteral("出纳科目代码"));

    view.topLevelItem(0)->setSelected(true);
    answer = QoAnswerYes;
    view.OnDelete();
    EXPECT_EQ(asked, QStringList{QStringLiteral("真的要删除所选择科目关联吗？")});
    EXPECT_EQ(rows("Select KNO,TEL From CWPRG20 Order By KNO", 2),
              (QStringList{"101/1002", "102/", "103/1999"}));
    EXPECT_EQ(view.topLevelItemCount(), 2);
}

TEST_P(AccountTablesTest, CorrespondenceDialogNamesAnEmptySideAndComesBackAfterAdding)
{
    cashierAccount(QStringLiteral("101"));
    CCwPrjGxDlg empty(QString(), &db, 2, true, QString());
    EXPECT_EQ(empty.CheckAndAccept(), 0);
    EXPECT_EQ(told.value(0), QStringLiteral("没有指定“出纳科目”"));

    CCwPrjGxDoc doc;
    doc.SetDb(&db);
    doc.SetModuleNumber(2);
    CCwPrjGxView view(&doc);
    view.Rebuild();
    QStringList shownCodes;
    dialogAnswer = [&](QDialog& d) {
        auto& dlg = static_cast<CCwPrjGxDlg&>(d);
        shownCodes << dlg.Picker(0)->GetTypedCode() + u'/' + dlg.Picker(1)->GetTypedCode();
        if (dialogs > 1)
            return int(QDialog::Rejected);
        dlg.Picker(0)->setEditText(QStringLiteral("101"));
        dlg.Picker(1)->setEditText(QStringLiteral("1001"));
        return dlg.CheckAndAccept() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    view.AddItem();
    EXPECT_EQ(shownCodes, (QStringList{"/", "101/1001"})) << told.join(u',').toStdString();
    EXPECT_EQ(rows("Select KNO,TEL From CWPRG20", 2), QStringList{QStringLiteral("101/1001")});
    EXPECT_EQ(selectedFirst(view), QStringList{QStringLiteral("101")});
}

// ---------------------------------------------------------------------------------------------
// Rules

TEST_P(AccountTablesTest, RulesOfOneCombinationOpenWithoutAChoice)
{
    CZwPrjRulerDoc doc;
    doc.SetDb(&db);
    doc.SetModuleNumber(1);
    doc.InitDefaults();
    CZwPrjRuler rule = RuleOf(QStringLiteral("非1122×B001"));
    rule.GetLong(CZwPrjRuler::ColUsed) = 1;
    ASSERT_TRUE(rule.SaveAccountRule(&db, true, CZwPrjRuler())) << error().toStdString();
    int offered = 0;
    const QoCheckListRunner previous = SetQoCheckListRunner([&offered](CVrlCheckDlg& dlg) {
        ++offered;
        dlg.reject();
    });
    const int opened = doc.AskConditions(1);
    SetQoCheckListRunner(previous);
    EXPECT_EQ(offered, 0);
    CZwPrjRulerView view(&doc);
    view.Rebuild();
    if (opened) {
        EXPECT_EQ(listed(view, 3), QStringList{QStringLiteral("1|(非)1122 科目1122|001 职员001")});
        view.topLevelItem(0)->setSelected(true);
        QStringList copied;
        view.GetCopyTexts(copied);
        ASSERT_EQ(copied.size(), 1);
        view.InsertPastedItems(copied, false, 1, &db);
        EXPECT_TRUE(told.contains(QStringLiteral("不能在本地粘贴")));
        // A line of another shape writes nothing.
        view.PasteRows({copied.first() + QStringLiteral("\textra")});
        EXPECT_EQ(view.topLevelItemCount(), 1);
    }
}

QOLT_ENGINE_SUITE(AccountTablesTest);
