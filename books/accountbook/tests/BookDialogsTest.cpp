/*
 * Drives the two dialogs that ask for account book conditions, the standard one and the active
 * one, against a small voucher chart in a test data file. Tests fill the dialog's fields, show it,
 * set its controls and then call the accept step, comparing the returned value, the records or
 * fields left behind and the messages raised. A recorder collects messages and questions and hands
 * out queued answers, so no box waits for a user. The last tests go further and reach the dialogs
 * through a document and the function tree, with a runner in place of the modal loop.
 */
#include "books/accountbook/BookTemplates.h"
#include "books/accountbook/CkGrid.h"
#include "books/accountbook/CwBookActiveDlg.h"
#include "books/accountbook/CwBookDlg.h"
#include "books/accountbook/CwBookDoc.h"
#include "books/pages/BookAccounts.h"
#include "accounts/CwDataType.h"
#include "codetables/CQosetList.h"
#include "controls/app/CtrlIds.h"
#include "documents/DocTemplate.h"
#include "ledger/tests/VoucherFixture.h"
#include "tests/support/FunctionTree.h"
#include "tests/support/MessageRecorder.h"
#include "views/ViewDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Pictures land beside the test executable, so their place does not depend on the directory the
// run was started from.
QString picturePath(const char* name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

QStringList comboItems(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// The labels of a dialog that read a period unit.
QStringList periodUnitLabels(const QWidget& dlg)
{
    QStringList out;
    for (const QLabel* l : dlg.findChildren<QLabel*>()) {
        if (l->text() == QStringLiteral("年") || l->text() == QStringLiteral("月") || l->text() == QStringLiteral("日"))
            out << l->text();
    }
    return out;
}

} // namespace

// The voucher chart with the fixed groups and group M 项目, 1131 carrying groups C, D and M
// (item C "201", D "301", M "1201"), 1002 kept as 数量金额式 and reviewed movements of 1001, 1002 and 1131.
class BookDialogsTest : public VoucherTest {
protected:
    // Builds the chart in order of dependence: the groups first, then the account and items that
    // refer to them by position, then the movements. The group list is read last, so that it holds
    // the fixed groups as well as M.
    void SetUp() override
    {
        VoucherTest::SetUp();
        // A failed ASSERT or a skip inside the base SetUp leaves only that function, so both have
        // to be asked for here before the data file is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
        CQoPrj projects(QStringLiteral("12"), QString(), QStringLiteral("项目"), 1, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(projects, &db, QoAccountGroups), 1) << db.GetLastError().toStdString();
        account(QStringLiteral("1131"), QString(), 1, 0, QStringLiteral("CDM"));
        subject(2, QStringLiteral("201"));
        subject(3, QStringLiteral("301"));
        subject(12, QStringLiteral("1201"));
        ASSERT_TRUE(db.Execute(QStringLiteral("Update CWPRG10 Set LB='%1' Where KNO='1002'")
                                   .arg(QStringLiteral("00000000002"))));
        int n = 0;
        for (const QString& code : {QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1131")}) {
            ++n;
            // The counter gives the vouchers J0001, J0002 and J0003 and the last arguments 10, 20
            // and 30. The shared start J000 is what the typed-code test later searches the book's
            // rows for.
            CCwBill r = line(QString(), QStringLiteral("202303"), QStringLiteral("J%1").arg(n, 4, 10, QLatin1Char('0')),
                             code, 1, 10 * n);
            r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
            // Only the 1131 line carries an item: 1201 in group 12, which is letter M counted from
            // A as 0.
            if (code == QStringLiteral("1131"))
                r.GetStr(CCwBill::ColAux0 + 12) = QStringLiteral("1201");
            insert(r);
        }
        ASSERT_GE(LoadAuxiliaryGroupList(&db, QoAccountLedger, groups, 0), 0);
        SetQoDb(&db);
    }
    // The runners set by the tests capture local variables by reference, so the runner is emptied
    // here before it could be called after its test has ended.
    void TearDown() override
    {
        SetQoDialogRunner({});
        VoucherTest::TearDown();
    }

    // The book dialog as the document hands it over, shown, with the list (all levels) in front.
    std::unique_ptr<CCwBookDlg> bookDialog(int module = 1, const QString& start = QString())
    {
        // The groups and the period are set before show(), as the controls take their contents
        // from these fields when the dialog appears. A test that needs another starting format or
        // group therefore has to build its own dialog.
        auto dlg = std::make_unique<CCwBookDlg>(QString(), &db, module, start);
        dlg->m_groups = groups;
        dlg->m_auxGroupCount = 4;
        dlg->m_period.year = QStringLiteral("2023");
        dlg->m_period.monthFrom = QStringLiteral("01");
        dlg->m_period.monthTo = QStringLiteral("12");
        dlg->show();
        dlg->OnTabChanged(1);
        return dlg;
    }
    // Replaces the selection with the codes, which are joined by ";" as in "1001;1002". The old
    // selection and the current item are dropped first so that nothing carries over from an
    // earlier call, and the two store calls then pass the new one on to the dialog, which is what
    // the checks work from.
    static void select(CCwBookDlg& dlg, const QString& codes)
    {
        dlg.List()->clearSelection();
        dlg.List()->setCurrentItem(nullptr);
        dlg.List()->Record().SetCode(codes);
        if (!codes.isEmpty())
            dlg.List()->RestoreSelection();
        dlg.StoreSelection();
        dlg.StoreAccountSelection();
    }

    // The position is the group's letter counted from A: 2 is C, 3 is D, 12 is M. Positions not in
    // use stay in the list with an empty code, so loops over it have to test the code.
    QList<CQords> groups;
};

// Runs a table of single accounts through the accept step. A refusal must return 0, give exactly
// the one message and leave no record; an acceptance must return 1 with one record and no message.
TEST_P(BookDialogsTest, OneAccountIsCheckedBeforeItOpens)
{
    struct Case {
        QString codes;
        QString items; // "g=code" pairs joined by ","
        bool auxDetail;
        int formatIndex; // 0 " 默认", else 1 + the format
        int accepted;
        QString message;
        QString result; // the one record's account and K12
    };
    const Case cases[] = {
        // Nothing selected: OK does nothing, without a word.
        {QString(), QString(), false, 0, 0, QString(), QString()},
        {QStringLiteral("1001"), QString(), false, 7, 0, QStringLiteral("主账户没有子目，不能生成多栏式账页！"), QString()},
        {QStringLiteral("1131"), QStringLiteral("3=309"), true, 0, 0,
         QStringLiteral("“应收单位”辅助科目：“309”不存在！"), QString()},
        {QStringLiteral("1131"), QStringLiteral("12=1209"), true, 0, 0,
         QStringLiteral("“项目”辅助科目：“1209”不存在！"), QString()},
        // Items of groups the account does not carry are dropped, and all of them without
        // 明细到辅助账.
        {QStringLiteral("1131"), QStringLiteral("12=1201,1=001"), true, 0, 1, QString(), QStringLiteral("1131/1201")},
        {QStringLiteral("1131"), QStringLiteral("12=1209"), false, 0, 1, QString(), QStringLiteral("1131/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes.toStdString() + " " + c.items.toStdString());
        MessageRecorder rec;
        auto dlg = bookDialog();
        dlg->AuxDetailBox()->setChecked(c.auxDetail);
        select(*dlg, c.codes);
        // Enters the items the way the state of the dialog allows. For "12=1201,1=001" on 1131,
        // group 12 has a row and is typed into the grid, while group 1 has none and goes straight
        // into m_items, as a leftover from another account would.
        for (const QString& pair : c.items.split(u',', Qt::SkipEmptyParts)) {
            const int g = pair.section(u'=', 0, 0).toInt();
            const int row = dlg->Grid()->RowOfGroup(g);
            // Row 0 is the heading and a group without a row gives -1, so only a positive number
            // is a row that can be typed into.
            if (row > 0) {
                dlg->Grid()->SetTextMatrix(row, 1, pair.section(u'=', 1));
                // The cell text alone is not enough here: this call is the step that carries a
                // typed code over to the item record.
                dlg->Grid()->OnCellChanged(row, 1);
            } else {
                dlg->m_items[g].SetCode(pair.section(u'=', 1));
            }
        }
        dlg->FormatCombo()->setCurrentIndex(c.formatIndex);
        EXPECT_EQ(dlg->CheckAndAccept(), c.accepted);
        EXPECT_EQ(rec.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_TRUE(rec.questions.isEmpty());
        if (c.result.isEmpty()) {
            EXPECT_TRUE(dlg->Result().isEmpty());
        } else {
            ASSERT_EQ(dlg->Result().size(), 1);
            const CCwBill& r = dlg->Result().first();
            // Joins the account and the item of group 12, so "1131/" means that the item was
            // dropped. The next check covers group 1, whose item 001 must not survive on an
            // account that does not carry that group.
            EXPECT_EQ(r.GetStr(CCwBill::ColAccount) + u'/' + r.GetStr(CCwBill::ColAux0 + 12), c.result);
            EXPECT_TRUE(r.GetStr(CCwBill::ColAux0 + 1).isEmpty());
        }
    }

    // An account gone since it was chosen.
    MessageRecorder rec;
    auto dlg = bookDialog();
    select(*dlg, QStringLiteral("2001"));
    // The account is deleted after it was selected, so the check has to look it up again and
    // cannot rely on the list having offered it.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWPRG10 Where KNO='2001'")));
    EXPECT_EQ(dlg->CheckAndAccept(), 0);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("未选择主账户，或主账户不存在！")});
}

TEST_P(BookDialogsTest, BatchOpeningAsksAndNoKeepsTheDialogOpen)
{
    MessageRecorder rec;
    auto dlg = bookDialog();
    // 金额式 leaves out 1002 (数量金额式); No keeps the dialog open with nothing to open.
    select(*dlg, QStringLiteral("1001;1002"));
    // Entry 0 of the combo is the default, so entry 1 is format 0. Of the two selected accounts
    // only 1001 fits it, hence the count of 1 in the question.
    dlg->FormatCombo()->setCurrentIndex(1);
    rec.answers.push_back(QoAnswerNo);
    dlg->OnOK();
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("适合指定条件的账页的账户共有1个，要打开他们吗？")});
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->Result().isEmpty());
    // Yes opens them.
    rec.answers.push_back(QoAnswerYes);
    // The same dialog is accepted a second time after the refusal. Its result must hold one
    // record, which shows that the first attempt left nothing behind.
    dlg->OnOK();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    ASSERT_EQ(dlg->Result().size(), 1);
    EXPECT_EQ(dlg->Result().first().GetStr(CCwBill::ColAccount), QStringLiteral("1001"));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();

    // Nothing in the batch: the message names the format, the focus goes to its combo.
    struct Case {
        QString codes;
        int formatIndex;
        bool enumerate;
        QString message;
    };
    // The first pair has movements but no account of the multi-column format, entry 7. The second
    // is an account without movements under the default format, where the message speaks of empty
    // accounts and names no format.
    for (const Case& c : {Case{QStringLiteral("1001;1002"), 7, false,
                               QStringLiteral("成批打开：指定条件的账户中没有默认样式为“多栏式”的账户，"
                                              "或虽有此种样式账户，但是空账户！")},
                          Case{QStringLiteral("2001"), 0, true, QStringLiteral("成批打开：指定条件的账户全为空账户！")}}) {
        MessageRecorder empty;
        auto batch = bookDialog();
        select(*batch, c.codes);
        batch->FormatCombo()->setCurrentIndex(c.formatIndex);
        batch->EnumerateBox()->setChecked(c.enumerate);
        batch->activateWindow();
        EXPECT_EQ(batch->CheckAndAccept(), 0);
        EXPECT_EQ(empty.messages, QStringList{c.message});
        EXPECT_TRUE(empty.questions.isEmpty());
        EXPECT_TRUE(batch->Result().isEmpty());
    }

    // The indicator books open one account only: two do nothing.
    MessageRecorder quiet;
    // Module 5 is the one with the indicator books. Neither a message nor a question may appear,
    // although the same two accounts lead to a question in module 1.
    auto indicator = bookDialog(5);
    select(*indicator, QStringLiteral("1001;1002"));
    EXPECT_EQ(indicator->CheckAndAccept(), 0);
    EXPECT_TRUE(quiet.messages.isEmpty());
    EXPECT_TRUE(quiet.questions.isEmpty());
}

TEST_P(BookDialogsTest, FormatsGroupsAndModulesShapeTheControls)
{
    auto dlg = bookDialog();
    EXPECT_EQ(dlg->FormatCombo()->itemText(0), QStringLiteral(" 默认"));
    EXPECT_EQ(dlg->FormatCombo()->itemText(7), QStringLiteral("6多栏式"));
    // Default, sub-accounts, then letter and name of each group the data file lists.
    QStringList columnItems{QStringLiteral("  默认"), QStringLiteral("  科目")};
    // Rebuilds the expected entries from the group list itself, so the test holds whatever fixed
    // groups are installed; position 12 gives "M 项目".
    for (int g = 0; g < groups.size(); ++g) {
        if (!groups.at(g).GetCode().isEmpty())
            columnItems << QStringLiteral("%1 %2").arg(QChar(u'A' + g), groups.at(g).GetName());
    }
    EXPECT_EQ(comboItems(dlg->ColumnCombo()), columnItems);
    EXPECT_TRUE(columnItems.contains(QStringLiteral("M 项目")));
    // A format from 0 to 5 forces the default columns and disables their combo.
    dlg->ColumnCombo()->setCurrentIndex(int(columnItems.indexOf(QStringLiteral("M 项目"))));
    // The entry number is the format plus one, so entry 7 stores 6. The column choice made before
    // it survives, because format 6 leaves that combo in use, and M is stored as 12.
    dlg->FormatCombo()->setCurrentIndex(7);
    EXPECT_EQ(dlg->m_format, 6);
    EXPECT_EQ(dlg->m_group, 12);
    EXPECT_TRUE(dlg->ColumnCombo()->isEnabled());
    // Entry 3 is format 2, within 0 to 5, so the stored group falls back from 12 to -3, the value
    // of the default columns.
    dlg->FormatCombo()->setCurrentIndex(3);
    EXPECT_EQ(dlg->m_format, 2);
    EXPECT_EQ(dlg->m_group, -3);
    EXPECT_FALSE(dlg->ColumnCombo()->isEnabled());
    dlg->FormatCombo()->setCurrentIndex(0);
    EXPECT_EQ(dlg->m_format, -1);
    EXPECT_TRUE(dlg->ColumnCombo()->isEnabled());
    // The period combos follow 指定时段 and "至".
    dlg->PeriodBox()->setChecked(false);
    EXPECT_FALSE(FindCtrl(dlg.get(), 2008)->isEnabled());
    dlg->PeriodBox()->setChecked(true);
    EXPECT_TRUE(FindCtrl(dlg.get(), 2008)->isEnabled());
    // With one account and 明细到辅助账 the grid shows the groups it carries.
    dlg->AuxDetailBox()->setChecked(true);
    select(*dlg, QStringLiteral("1131"));
    EXPECT_EQ(dlg->Grid()->RowGroups(), (QList<int>{2, 3, 12}));
    // With two accounts there is no single set of groups to show, so the rows go away. Selecting
    // 1131 alone again brings them back for the picture.
    select(*dlg, QStringLiteral("1131;1001"));
    EXPECT_TRUE(dlg->Grid()->RowGroups().isEmpty());
    select(*dlg, QStringLiteral("1131"));
    EXPECT_TRUE(dlg->grab().save(picturePath("book_dialog.png")));
    EXPECT_TRUE(periodUnitLabels(*dlg).isEmpty()) << periodUnitLabels(*dlg).join(u'|').toStdString();

    // The given format and group come back selected; unknown ones become the defaults.
    struct Case {
        int format, group;
        QString formatText, groupText;
        int formatOut, groupOut;
    };
    // In the group field -1 stands for sub-accounts, -3 for the default and 0 upwards for a
    // group's position, so 2 is C. In the last case both 9s are unknown, and the fields themselves
    // must be corrected to -1 and -3, not just the texts shown.
    for (const Case& c : {Case{6, -1, QStringLiteral("6多栏式"), QStringLiteral("  科目"), 6, -1},
                          Case{6, 2, QStringLiteral("6多栏式"), QStringLiteral("C 应付单位"), 6, 2},
                          Case{9, 9, QStringLiteral(" 默认"), QStringLiteral("  默认"), -1, -3}}) {
        // Built by hand because bookDialog() already shows the dialog, and the format and group
        // have to be in place before that.
        auto given = std::make_unique<CCwBookDlg>(QString(), &db, 1, QString());
        given->m_groups = groups;
        given->m_auxGroupCount = 4;
        given->m_format = c.format;
        given->m_group = c.group;
        given->show();
        EXPECT_EQ(given->FormatCombo()->currentText(), c.formatText);
        EXPECT_EQ(given->ColumnCombo()->currentText(), c.groupText);
        EXPECT_EQ(given->m_format, c.formatOut);
        EXPECT_EQ(given->m_group, c.groupOut);
    }

    // The cashier's book filters by reconciliation and has no unreviewed vouchers; a data file
    // without auxiliary groups has no 明细到辅助账.
    auto cashier = std::make_unique<CCwBookDlg>(QString(), &db, 2, QString());
    // Set before show() so that the combo must find the entry for it. No groups are handed to this
    // dialog, which is the case of a data file without auxiliary groups.
    cashier->m_flagFilter = 3;
    cashier->show();
    EXPECT_EQ(comboItems(cashier->FlagCombo()).size(), 5);
    EXPECT_EQ(cashier->FlagCombo()->currentText(), QStringLiteral("双方已达"));
    EXPECT_EQ(qobject_cast<QLabel*>(FindCtrl(cashier.get(), 1310))->text(), QStringLiteral("&Z.对  账："));
    EXPECT_FALSE(cashier->UnreviewedBox()->isVisible());
    EXPECT_FALSE(cashier->AuxDetailBox()->isVisible());
    EXPECT_FALSE(cashier->m_auxDetail);
}

TEST_P(BookDialogsTest, ActiveDialogReadsItsConditions)
{
    MessageRecorder rec;
    CCwBill condition;
    condition.GetStr(CCwBill::ColAccount) = QStringLiteral("1131");
    condition.GetStr(CCwBill::ColAux0 + 12) = QStringLiteral("1201");
    CwBookActiveDlg dlg(QString(), &db, 1, condition);
    dlg.m_groups = groups;
    // The bounds are given the wrong way round and one with a thousands separator. Accepting must
    // return them as 100 and 2000, in order and without the comma.
    dlg.m_amountRange[0] = QStringLiteral("2,000");
    dlg.m_amountRange[1] = QStringLiteral("100");
    dlg.m_format = 6;
    dlg.m_group = 3;
    dlg.show();
    EXPECT_EQ(dlg.AccountName()->text(), QStringLiteral("科目1131"));
    // The state is 1 for an account that carries groups, as 1131 does, and 0 for one without, as
    // 1001 further down.
    EXPECT_EQ(dlg.GroupsState(), 1);
    // One row per group the account carries, the item named.
    ASSERT_EQ(dlg.Grid()->RowGroups(), (QList<int>{2, 3, 12}));
    EXPECT_EQ(dlg.Grid()->TextMatrix(dlg.Grid()->RowOfGroup(12), 2), QStringLiteral("职员1201"));
    EXPECT_EQ(dlg.Grid()->ColWidth(2), 3650);
    // No units in the data file: no unit row and no "  单位" source.
    EXPECT_FALSE(dlg.UnitRow()->isVisible());
    EXPECT_EQ(dlg.SourceCombo()->itemText(0), QStringLiteral("  科目"));
    EXPECT_EQ(dlg.SourceCombo()->currentText(), QStringLiteral("D 应收单位"));
    EXPECT_TRUE(dlg.grab().save(picturePath("book_active_dialog.png")));
    // The period combos carry their units ("2023年", "01月"), so no label repeats them; the
    // grid shows its name column whole and "至" has its room.
    EXPECT_TRUE(periodUnitLabels(dlg).isEmpty()) << periodUnitLabels(dlg).join(u'|').toStdString();
    // The left edge of the name column plus its width must stay within the visible part of the
    // grid, otherwise names would be cut off or need scrolling.
    EXPECT_LE(dlg.Grid()->columnViewportPosition(2) + dlg.Grid()->columnWidth(2), dlg.Grid()->viewport()->width());
    QWidget* to = FindCtrl(&dlg, 2013);
    EXPECT_GE(to->width(), to->sizeHint().width());

    ASSERT_EQ(dlg.CheckAndAccept(), 1);
    EXPECT_EQ(dlg.m_amountRange[0], QStringLiteral("100"));
    EXPECT_EQ(dlg.m_amountRange[1], QStringLiteral("2000"));
    EXPECT_EQ(dlg.m_format, 6);
    EXPECT_EQ(dlg.m_group, 3);
    EXPECT_TRUE(dlg.m_auxDetail);
    EXPECT_EQ(dlg.m_condition.GetStr(CCwBill::ColAccount), QStringLiteral("1131"));
    EXPECT_EQ(dlg.m_condition.GetStr(CCwBill::ColAux0 + 12), QStringLiteral("1201"));

    // A multi-column group the account does not carry is refused.
    dlg.SourceCombo()->setCurrentIndex(dlg.SourceCombo()->findText(QStringLiteral("B 职员")));
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("主科目不带此组辅助核算，不能以此为金额栏！")});

    // An account typed afresh: its groups, here none, decide the grid.
    dlg.AccountEdit()->setText(QStringLiteral("1001"));
    // Setting the text in code does not stand for the user leaving the field, so the lookup is
    // called directly; the group state and the grid rows are read after it.
    dlg.LookupAccount();
    EXPECT_EQ(dlg.GroupsState(), 0);
    EXPECT_TRUE(dlg.Grid()->RowGroups().isEmpty());
    EXPECT_FALSE(dlg.AuxDetailBox()->isVisible());
}

// With two units in the data file the source combo gains the units entry in front, stored as -2.
// The condition names no account, and the dialog is accepted with MultiBox checked, keeping that
// value.
TEST_P(BookDialogsTest, ActiveDialogOffersUnitsOnlyWithTwo)
{
    unit(QStringLiteral("01"), QStringLiteral("一"));
    unit(QStringLiteral("02"), QStringLiteral("二"));
    CwBookActiveDlg dlg(QString(), &db, 1, CCwBill());
    dlg.m_groups = groups;
    dlg.m_group = -2;
    dlg.show();
    EXPECT_EQ(dlg.SourceCombo()->itemText(0), QStringLiteral("  单位"));
    EXPECT_EQ(dlg.SourceCombo()->currentText(), QStringLiteral("  单位"));
    dlg.MultiBox()->setChecked(true);
    ASSERT_EQ(dlg.CheckAndAccept(), 1);
    EXPECT_EQ(dlg.m_group, -2);
}

// A plain test under a suite name of its own, as it needs no data file. The level is passed by
// reference and corrected: 3 selects entry 3 and stays, while 0 and the out-of-range 5 select
// entry 0 and become -1.
TEST(BookDialogs, AccountLevelCombo)
{
    struct Case {
        int level;
        int index;
        int out;
    };
    for (const Case& c : {Case{-1, 0, -1}, Case{0, 0, -1}, Case{3, 3, 3}, Case{5, 0, -1}}) {
        QComboBox combo;
        int level = c.level;
        FillAccountLevelCombo(&combo, level);
        EXPECT_EQ(combo.count(), 5);
        EXPECT_EQ(combo.currentIndex(), c.index) << c.level;
        EXPECT_EQ(level, c.out) << c.level;
    }
}

// Codes typed into the dialogs select themselves and their sub-codes only: a quote or a
// wildcard is an ordinary character of the prefix.
TEST_P(BookDialogsTest, TypedCodesAreOnlyPrefixes)
{
    for (const QString& typed : {QStringLiteral("100%"), QStringLiteral("1_01"), QStringLiteral("10'")}) {
        SCOPED_TRACE(typed.toStdString());
        MessageRecorder rec;
        // Takes the place of the modal loop: the document hands its dialog over, and the runner
        // types the code and accepts as a user would. Each return is cast to int because a
        // lambda's deduced return type has to be the same in all of them.
        SetQoDialogRunner([&](QDialog* d) {
            auto* dlg = dynamic_cast<CwBookActiveDlg*>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->show();
            dlg->AccountEdit()->setText(typed);
            return dlg->CheckAndAccept() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        // Runs the document's own opening steps in order from within a subclass: defaults,
        // conditions, loading, body rows. A dialog that is not accepted ends it with -1 before
        // anything is loaded.
        class Doc : public CCwBookDoc {
        public:
            explicit Doc(CQodbs* db)
            {
                SetDb(db);
                SetModuleNumber(1);
                SetDocKey(105);
            }
            int open()
            {
                InitDefaults();
                if (!AskConditions(1))
                    return -1;
                BeforeLoad();
                LoadData();
                FillBody(1);
                return RowCount();
            }
        } doc(&db);
        doc.open();
        EXPECT_EQ(doc.ConditionRecord().GetStr(CCwBill::ColAccount), typed);
        // No movement of 1001 (or any other account) reaches the book.
        for (const QStringList& row : doc.Rows())
            EXPECT_FALSE(row.join(u'|').contains(QStringLiteral("J000"))) << row.join(u'|').toStdString();
        EXPECT_FALSE(db.GetLastError().contains(QStringLiteral("syntax"))) << db.GetLastError().toStdString();
        // A condition built from the raw text would hold the code followed by the wildcard, such
        // as "1_01%", where the underscore matches any character. That sequence must not occur.
        const QString where = CwBookCondition(1, -1, doc.ConditionRecord(), false);
        EXPECT_FALSE(where.contains(typed + u'%')) << where.toStdString();
    }
}

// The function tree's 标准账簿 and 活动账簿 ask their dialogs before a book opens.
TEST_P(BookDialogsTest, TreeItemsOpenTheDialogs)
{
    // Documents open on the application's data file.
    app->SysTab().db = &db;
    InstallAccountBooks();
    CZwDataType books;
    books.RegisterTemplates();
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, QStringList(books.Caption()));
    books.FillTree(&tree, top);
    QStringList shown;
    SetQoDialogRunner([&](QDialog* d) {
        shown << d->windowTitle() + u'|' + QString::fromLatin1(d->metaObject()->className());
        return int(QDialog::Rejected);
    });
    MessageRecorder rec;
    for (const QString& item : {QStringLiteral("账簿/标准账簿"), QStringLiteral("账簿/活动账簿")}) {
        QTreeWidgetItem* node = FindTreeItem(top, item);
        ASSERT_NE(node, nullptr) << item.toStdString();
        EXPECT_TRUE(node->flags() & Qt::ItemIsEnabled) << item.toStdString();
        // Cancelled: no book.
        EXPECT_EQ(books.OpenTreeItem(node, 1), 0);
    }
    // The order matters as well as the texts: the standard book's entry is opened first and must
    // bring its own dialog, then the active book's.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("打开账簿|CCwBookDlg"),
                                  QStringLiteral("请录入账簿记录筛选条件|CwBookActiveDlg")}));
    // The makers, the templates and the application's data file pointer are global. They are reset
    // here so that later tests do not find these templates or a pointer to this fixture's data
    // file.
    SetAccountingTemplateMaker(104, {});
    SetAccountingTemplateMaker(105, {});
    ClearDocTemplates();
    app->SysTab().db = nullptr;
}

QOLT_ENGINE_SUITE(BookDialogsTest);
