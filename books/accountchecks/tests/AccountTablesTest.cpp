/*
 * Drives the pairing, correspondence and rule windows against a real data file and checks each
 * result twice where it can: in the items of the list and in the stored rows. A test fills the
 * tables, gives a document its database and module, builds a view on it and calls Rebuild before
 * reading items. Dialogs opened by a view go to the runner set in SetUp, which hands them to
 * `dialogAnswer`; questions take `answer` and land in `asked`, messages in `told`. These lists
 * keep growing within a test, so a test clears `told` before it checks a later message.
 */
#include "AccountChecksFixture.h"

#include "books/accountchecks/AccountTables.h"
#include "books/accountchecks/CwPrjGxDoc.h"
#include "books/accountchecks/ZwPrjRulerDoc.h"
#include "books/accountchecks/ZwppDoc.h"
#include "cashflow/CashFlowServices.h"
#include "cashflow/tests/CashFlowFixture.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/CheckListDlg.h"
#include <QComboBox>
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
        // A fatal failure in the base SetUp ends only that function, so it has to be looked up
        // here before the data file is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        // The count goes up before the answer runs, so `dialogAnswer` reads the number of the
        // dialog it is answering: 1 for the first. With no answer set the dialog counts as
        // cancelled.
        previousRunner = SetAccountTableDialogRunner([this](QDialog& dlg) {
            ++dialogs;
            return dialogAnswer ? dialogAnswer(dlg) : int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        // The runner captures this fixture, so it has to be replaced before the fixture goes away;
        // otherwise a later dialog would call into a destroyed object.
        SetAccountTableDialogRunner(previousRunner);
        CashFlowTest::TearDown();
    }
    // Joins the first `columns` cells of each top-level item. An empty cell keeps its bar, so a
    // missing name in the last column shows as "103|出纳103|1999|".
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
    // First cells of the selected items, in the order of the list and not in the order they were
    // selected.
    QStringList selectedFirst(const QTreeWidget& list)
    {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            if (list.topLevelItem(i)->isSelected())
                out << list.topLevelItem(i)->text(0);
        }
        return out;
    }
    // A failed assertion here ends only the helper: the test records the failure and goes on.
    void cashierAccount(const QString& code)
    {
        CQoPrj a(code, QString(), QStringLiteral("出纳") + code, 1, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountCashier), 1) << error().toStdString();
    }
    // Inserts the row directly, bypassing the dialog and the view, so a test can start from a
    // known pairing.
    void storePairing(const QString& budget, const QString& financial)
    {
        CZwpp p(budget, financial);
        ASSERT_EQ(CQordsSql::Insert(p, &db, 0), 1) << error().toStdString();
    }

    // Returns the result code of the dialog. A command that reopens its dialog after a success
    // needs an answer that rejects at some point, usually by looking at `dialogs`.
    std::function<int(QDialog&)> dialogAnswer;
    // Only dialogs that pass through the runner count; one that a test constructs itself does not.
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
    // Swapping changes the layout alone: the same pairing is now read as 1001 then 8001, and the
    // captions move with the codes.
    view.OnSwapColumns();
    EXPECT_EQ(listed(view, 4), QStringList{QStringLiteral("1001|科目1001|8001|科目8001")});
    EXPECT_EQ(view.headerItem()->text(0), QStringLiteral("财务科目代码"));
    // Reopening keeps the last layout.
    doc.SaveConditions();
    CZwppDoc again;
    // The conditions have to be in place before InitDefaults, which takes the layout from them: 0
    // after the swap, where the first document, with nothing saved, got 1.
    again.Conditions() = doc.Conditions();
    again.InitDefaults();
    EXPECT_EQ(again.budgetFirst, 0);
    view.OnSwapColumns();
    EXPECT_EQ(listed(view, 4), first);

    // Copied lines pasted back into the same data file fail as duplicates; nothing changes.
    view.topLevelItem(0)->setSelected(true);
    // The copied text holds the two codes without their names, budget code first, which is the
    // shape PasteRows takes.
    QStringList copied;
    view.GetCopyTexts(copied);
    EXPECT_EQ(copied, QStringList{QStringLiteral("8001\t1001")});
    // The second line has three fields where a pairing has two, so it adds no row either.
    view.PasteRows(copied + QStringList{QStringLiteral("8001\t1001\textra")});
    EXPECT_EQ(rows("Select KNO,PNO From Zwpp", 2), QStringList{QStringLiteral("8001/1001")});

    // Without budget accounts the table does not open.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWPRG10 Where KNO In ('8001','8101','8201')")));
    told.clear();
    EXPECT_EQ(doc.AskConditions(1), 0);
    EXPECT_EQ(told, QStringList{QStringLiteral("当前账套没有《政府会计准则》下的预算科目")});
}

// A refused pairing leaves the dialog usable: the error field tells which side is wrong, the focus
// goes to that edit, and the same dialog can be accepted once the codes are corrected.
TEST_P(AccountTablesTest, PairingDialogFocusesTheSideAtFault)
{
    CZwppDlg dlg(QString(), &db, true, CZwpp());
    dlg.show();
    // 1001 exists but is a financial account, so the budget side is at fault although both codes
    // are in the chart.
    dlg.BudgetEdit()->setText(QStringLiteral("1001"));
    dlg.FinancialEdit()->setText(QStringLiteral("1002"));
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(db.GetErrorField(), QStringLiteral("K"));
    EXPECT_EQ(dlg.focusWidget(), dlg.BudgetEdit());
    EXPECT_EQ(rows("Select KNO From Zwpp", 1), QStringList());
    dlg.BudgetEdit()->setText(QStringLiteral("8001"));
    dlg.FinancialEdit()->setText(QStringLiteral("100201"));
    EXPECT_EQ(dlg.CheckAndAccept(), 1) << error().toStdString();
    EXPECT_EQ(rows("Select KNO,PNO From Zwpp", 2), QStringList{QStringLiteral("8001/100201")});
}

TEST_P(AccountTablesTest, ExtractionSavesTheNewPairsAndSkipsTheKnownOnes)
{
    CZwppDoc doc;
    doc.SetDb(&db);
    doc.SetModuleNumber(1);
    doc.InitDefaults();
    CZwppView view(&doc);
    view.Rebuild();
    // Errors are shown only around the call whose message is checked. With no vouchers there is
    // nothing to offer, so a message comes and no question.
    db.SetShowErrors(true);
    view.OnExtract();
    db.SetShowErrors(false);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(told, QStringList{QStringLiteral("当前会计账簿中没有记账凭证")});

    storePairing(QStringLiteral("8001"), QStringLiteral("1001"));
    // Two pairs come out of this voucher, each of entries with the same sign: 8001 with 1001 (1)
    // and 8201 with 4001 (-1). The first is already stored, the second is new.
    ASSERT_GT(save(header(QStringLiteral("20230105"), QStringLiteral("J0001")),
                   {entry(QStringLiteral("1001"), 1, 100), entry(QStringLiteral("8001"), 1, 100),
                    entry(QStringLiteral("4001"), -1, 100), entry(QStringLiteral("8201"), -1, 100)}),
              0)
        << error().toStdString();
    told.clear();
    // The question counts both extracted pairs, the stored one included. Answering No must leave
    // the table as it was.
    answer = QoAnswerNo;
    view.OnExtract();
    ASSERT_EQ(asked, QStringList{QStringLiteral("从当前会计账簿中提取到2条预算、财务科目关联，是否把它们加到关联表中？")});
    EXPECT_EQ(rows("Select KNO,PNO From Zwpp", 2), QStringList{QStringLiteral("8001/1001")});
    answer = QoAnswerYes;
    view.OnExtract();
    EXPECT_EQ(rows("Select KNO,PNO From Zwpp Order By KNO", 2), (QStringList{"8001/1001", "8201/4001"}));
    // Only the newly saved pairing is selected, and the known one is passed over without a
    // message.
    EXPECT_EQ(selectedFirst(view), QStringList{QStringLiteral("8201")});
    EXPECT_TRUE(told.isEmpty()) << told.join(u',').toStdString();
}

// ---------------------------------------------------------------------------------------------
// Correspondence

TEST_P(AccountTablesTest, CorrespondenceListsByRelatedCodeAndDeleteEmptiesTheRelationOnly)
{
    for (const char* code : {"101", "102", "103"})
        cashierAccount(QString::fromLatin1(code));
    // A relation is no row of its own but the TEL column of the cashier account, so an update of
    // the account is enough to create one.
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

    // The list is ordered by related code (1001, 1002, 1999), so item 0 is account 102 and not
    // 101.
    view.topLevelItem(0)->setSelected(true);
    answer = QoAnswerYes;
    view.OnDelete();
    EXPECT_EQ(asked, QStringList{QStringLiteral("真的要删除所选择科目关联吗？")});
    // Account 102 keeps its row with an empty TEL. The list shows only accounts with a relation,
    // so it drops from three items to two.
    EXPECT_EQ(rows("Select KNO,TEL From CWPRG20 Order By KNO", 2),
              (QStringList{"101/1002", "102/", "103/1999"}));
    EXPECT_EQ(view.topLevelItemCount(), 2);
}

// Lines copied elsewhere set the related codes of the accounts of the unit; a line whose account
// is missing, or of another shape, is undone alone. The same data file refuses the paste.
TEST_P(AccountTablesTest, CorrespondencePasteWritesEachLineOnItsOwn)
{
    cashierAccount(QStringLiteral("101"));
    cashierAccount(QStringLiteral("102"));
    CCwPrjGxDoc doc;
    doc.SetDb(&db);
    doc.SetModuleNumber(2);
    CCwPrjGxView view(&doc);
    view.Rebuild();
    db.SetShowErrors(true);
    // The third argument 1 says that the lines come from the same data file; the paste is then
    // refused with a message.
    view.InsertPastedItems({QStringLiteral("101\t1001")}, false, 1, &db);
    db.SetShowErrors(false);
    EXPECT_EQ(told, QStringList{QStringLiteral("不能在本地粘贴")});
    // Of the three lines only the first can be written: 999 is not in the cashier chart, and "102"
    // has no second field. The selection afterwards follows the lines written, so 102 is not
    // selected.
    view.InsertPastedItems({QStringLiteral("101\t1001"), QStringLiteral("999\t1002"), QStringLiteral("102")}, false, 0,
                           nullptr);
    EXPECT_EQ(rows("Select KNO,TEL From CWPRG20 Order By KNO", 2), (QStringList{"101/1001", "102/"}));
    EXPECT_EQ(selectedFirst(view), QStringList{QStringLiteral("101")});
}

// An empty side is refused with a message naming it. After a successful add the dialog opens again
// showing the codes just entered, until the operator cancels.
TEST_P(AccountTablesTest, CorrespondenceDialogNamesAnEmptySideAndComesBackAfterAdding)
{
    cashierAccount(QStringLiteral("101"));
    CCwPrjGxDlg empty(QString(), &db, 2, true, QString());
    EXPECT_EQ(empty.CheckAndAccept(), 0);
    // value(0) gives an empty string when no message came, so the check fails cleanly instead of
    // reading past the end of the list.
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
        // AddItem reopens the dialog after each accepted entry, so the second one is rejected to
        // end the loop. The directly built dialog above was not counted, hence 1 is the first of
        // AddItem.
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

    // A related code the accounting chart does not hold (yet) is stored as typed and listed
    // with an empty name; the cashier account itself must exist.
    CCwPrjGxDlg missing(QString(), &db, 2, false, QStringLiteral("101"));
    missing.Picker(1)->setEditText(QStringLiteral("1999"));
    told.clear();
    // Errors are shown here so that an unexpected one would reach `told`; the empty list below
    // then means something.
    db.SetShowErrors(true);
    EXPECT_EQ(missing.CheckAndAccept(), 1) << told.join(u',').toStdString();
    db.SetShowErrors(false);
    EXPECT_EQ(told, QStringList{});
    EXPECT_EQ(rows("Select KNO,TEL From CWPRG20", 2), QStringList{QStringLiteral("101/1999")});
    view.Rebuild();
    EXPECT_EQ(listed(view, 4), QStringList{"101|出纳101|1999|"});
}

// ---------------------------------------------------------------------------------------------
// Rules

// Groups A 部门 and B 职员, carried by 1221 (both) and 1122, 1123 (B).
class AccountRulesWindowTest : public AccountTablesTest {
protected:
    void SetUp() override
    {
        AccountTablesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Group letters follow the codes: 00 is shown as A and 01 as B. The names are not ASCII,
        // so they go through fromUtf8 while the codes can use fromLatin1.
        for (const auto& [code, name] : {std::pair{"00", "部门"}, std::pair{"01", "职员"}}) {
            CQoPrj g(QString::fromLatin1(code), QString(), QString::fromUtf8(name), 1, 0, QString(), QString());
            ASSERT_EQ(CQordsSql::Insert(g, &db, QoAccountGroups), 1) << error().toStdString();
        }
        account(QStringLiteral("1221"), QString(), 1, 0, QStringLiteral("AB"));
        doc.SetDb(&db);
        doc.SetModuleNumber(1);
        doc.InitDefaults();
    }
    void storeRule(const QString& text, int used = 1)
    {
        CZwPrjRuler rule = RuleOf(text);
        // GetLong gives a reference into the rule, so the flag has to be set before the save for
        // it to be stored.
        rule.GetLong(CZwPrjRuler::ColUsed) = used;
        ASSERT_TRUE(rule.SaveAccountRule(&db, true, CZwPrjRuler())) << error().toStdString();
    }
    // Opens the document; the combination choice answered with index (-1 Cancel). How many
    // times the choice was offered goes to offered.
    int open(int index, int& offered)
    {
        offered = 0;
        // The lambda refers to the parameters of this call, so the previous runner goes back
        // before open returns. `offered` stays 0 when the document opens without asking, and
        // `index` is then unused.
        const QoCheckListRunner previous = SetQoCheckListRunner([&](CVrlCheckDlg& dlg) {
            ++offered;
            if (index < 0) {
                dlg.reject();
                return;
            }
            dlg.Combo()->setCurrentIndex(index);
            dlg.OnOK();
        });
        const int opened = doc.AskConditions(1);
        SetQoCheckListRunner(previous);
        return opened;
    }

    // Shared by open and the views of a test: the combination chosen in it decides which rules a
    // view lists at its next Rebuild.
    CZwPrjRulerDoc doc;
};

TEST_P(AccountRulesWindowTest, OneCombinationOpensWithoutAChoiceTwoOfferOne)
{
    storeRule(QStringLiteral("非1122×B001"));
    int offered = 0;
    // One stored rule means one combination, main account with B, so there is nothing to choose.
    ASSERT_EQ(open(0, offered), 1);
    EXPECT_EQ(offered, 0);
    CZwPrjRulerView view(&doc);
    view.Rebuild();
    EXPECT_EQ(listed(view, 3), QStringList{QStringLiteral("1|(非)1122 科目1122|001 职员001")});
    EXPECT_EQ(view.headerItem()->text(2), QStringLiteral("B.职员"));

    // A rule on group A adds a second combination, so the choice appears. Cancelling it (-1) keeps
    // the document from opening; index 1 opens it on one combination, whose single rule is listed.
    storeRule(QStringLiteral("1001×A01"), 0);
    EXPECT_EQ(open(-1, offered), 0);
    EXPECT_EQ(offered, 1);
    ASSERT_EQ(open(1, offered), 1);
    EXPECT_EQ(doc.chosen, 1);
    view.Rebuild();
    EXPECT_EQ(view.topLevelItemCount(), 1);
}

// The complement mark of the main account shows in the list and the dialog and survives
// saving the rule again; a rule of another combination moves the list there.
TEST_P(AccountRulesWindowTest, TheDialogKeepsTheComplementAndSwitchesTheCombination)
{
    storeRule(QStringLiteral("非1122×B001"));
    CZwPrjRulerView view(&doc);
    view.Rebuild();
    view.topLevelItem(0)->setSelected(true);
    // Row 1 of the grid is the main account, row 2 group A and row 3 group B; column 1 holds the
    // value and column 2 the complement mark. Accepting without a change must store the same rule,
    // mark included.
    dialogAnswer = [&](QDialog& d) {
        auto& dlg = static_cast<CZwPrjRulerDlg&>(d);
        CZwPrjRulerGrid& grid = *dlg.Grid();
        EXPECT_EQ(grid.Rows(), 4);
        EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("总账科目："));
        EXPECT_EQ(grid.TextMatrix(1, 2), QString(QChar(0x221A)));
        EXPECT_EQ(grid.TextMatrix(3, 0), QStringLiteral("B.职员："));
        EXPECT_EQ(grid.TextMatrix(3, 1), QStringLiteral("001 职员001"));
        return dlg.CheckAndAccept() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    view.ModifyItem();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(storedRules(), QStringList{QStringLiteral("非1122×B001")}) << told.join(u',').toStdString();

    dialogAnswer = [&](QDialog& d) {
        auto& dlg = static_cast<CZwPrjRulerDlg&>(d);
        // ModifyItem has already used dialog 1, so AddItem gets 2, which is filled in, and 3,
        // which is rejected to end the loop.
        if (dialogs > 2)
            return int(QDialog::Rejected);
        dlg.Grid()->SetTextMatrix(2, 1, QStringLiteral("01"));
        dlg.Grid()->SetTextMatrix(3, 1, QStringLiteral("002 职员002"));
        return dlg.CheckAndAccept() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    view.AddItem();
    EXPECT_EQ(dialogs, 3);
    // Both rules are stored but the list shows one: it has moved from main account with B to the
    // combination A with B, to which the new rule belongs.
    EXPECT_EQ(storedRules().size(), 2) << told.join(u',').toStdString();
    EXPECT_EQ(view.headerItem()->text(1), QStringLiteral("A.部门"));
    EXPECT_EQ(listed(view, 3), QStringList{QStringLiteral("1|01|002 职员002")});
    EXPECT_EQ(view.selectedItems().size(), 1);
}

TEST_P(AccountRulesWindowTest, PastingIsRefusedInTheSameDataFileAndAddsElsewhere)
{
    storeRule(QStringLiteral("非1122×B001"));
    CZwPrjRulerView view(&doc);
    view.Rebuild();
    view.topLevelItem(0)->setSelected(true);
    QStringList copied;
    view.GetCopyTexts(copied);
    ASSERT_EQ(copied.size(), 1);
    view.InsertPastedItems(copied, false, 1, &db);
    EXPECT_TRUE(told.contains(QStringLiteral("不能在本地粘贴")));

    // The copied rule has to go first: a rule already stored is refused, so the last paste could
    // not add it.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ZwPrjRuler")));
    // A line of another shape, and one whose code is longer than its column, write nothing.
    QString tooLong = copied.first();
    tooLong.replace(QStringLiteral("1122"), QString(200, u'1'));
    view.InsertPastedItems({copied.first() + QStringLiteral("\textra"), tooLong}, false, 0, nullptr);
    EXPECT_TRUE(storedRules().isEmpty());
    view.InsertPastedItems(copied, false, 0, nullptr);
    EXPECT_EQ(storedRules(), QStringList{QStringLiteral("非1122×B001")});
    EXPECT_EQ(view.selectedItems().size(), 1);
}

TEST_P(AccountRulesWindowTest, WithoutAuxiliaryAccountsTheDialogCloses)
{
    // These three are the accounts carrying groups: 1122 and 1123 with B, 1221 with A and B. Once
    // they are gone no rule can be built, so Prepare returns false and the dialog is not to be
    // run.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWPRG10 Where KNO In ('1122','1123','1221')")));
    db.SetShowErrors(true);
    CZwPrjRulerDlg dlg(QString(), &db, true, CZwPrjRuler());
    EXPECT_FALSE(dlg.Prepare());
    db.SetShowErrors(false);
    EXPECT_EQ(told, QStringList{QStringLiteral("没有科目设置了辅助核算")});
}

// One failing delete does not stop the others: of three selected rules the first and third go, and
// the one left stays selected so the operator can see which it was.
TEST_P(AccountRulesWindowTest, ADeleteThatFailsLeavesItsRuleSelected)
{
    storeRule(QStringLiteral("1122×B001"));
    storeRule(QStringLiteral("1122×B002"));
    storeRule(QStringLiteral("1123×B001"));
    CZwPrjRulerView view(&doc);
    view.Rebuild();
    ASSERT_EQ(view.topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        view.topLevelItem(i)->setSelected(true);
    int deletes = 0;
    // Only delete statements raise the counter, because the text is tested first; the second of
    // them fails. The fault refers to the local counter, so it has to be removed before the test
    // ends.
    CQodbs::SetStatementFault([&deletes](const QString& sql) {
        return sql.trimmed().startsWith(QLatin1String("delete"), Qt::CaseInsensitive) && ++deletes == 2;
    });
    answer = QoAnswerYes;
    view.OnDelete();
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(asked, QStringList{QStringLiteral("真的要删除所选择科目组合吗？")});
    ASSERT_EQ(storedRules().size(), 1);
    ASSERT_EQ(view.topLevelItemCount(), 1);
    EXPECT_TRUE(view.topLevelItem(0)->isSelected());
}

// gtest treats a derived fixture as a suite of its own, so the rule tests need their own line
// besides the one for AccountTablesTest.
QOLT_ENGINE_SUITE(AccountRulesWindowTest);
QOLT_ENGINE_SUITE(AccountTablesTest);
