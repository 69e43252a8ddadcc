/*
 * Tests operator administration from the stored rows up to the dialogs: setting passwords, marking
 * operators as left, copying and pasting rights, and an operator changing his own password. The
 * base fixture creates operators 101, the administrator, and 102, and its helpers read the Opr,
 * PWR, NOMENU and QoLog tables back, so that results are judged by what was stored. Dialogs run
 * without a person: a scripted subclass performs the steps, while rec supplies the answers to
 * questions and collects questions and messages. Both derived fixtures build on the same
 * operators, and PasswordDlgTest also logs 102 in.
 */
#include "foundation/database/CQoList.h"
#include "foundation/database/RecordSql.h"
#include "shell/ChangeUserPasswdDlg.h"
#include "shell/NoMenu.h"
#include "shell/Opr.h"
#include "shell/OprServices.h"
#include "shell/OprDlg.h"
#include "shell/OprTree.h"
#include "shell/Pwr.h"
#include "shell/tests/ShellDbFixture.h"

#include "controls/app/CommandIds.h"
#include "controls/dialogs/CQoEdit.h"

#include <QLabel>
#include <QTest>

#include <deque>
#include <functional>

namespace {

// What the administrator does to operators, and what every operator does to his own password.
class OperatorManagementTest : public ShellDbTest {
protected:
    void SetUp() override
    {
        ShellDbTest::SetUp();
        // The base SetUp may skip the test or fail. gtest still returns here in both cases, so
        // without this check the operators would be inserted into a database that may not be open.
        if (IsSkipped() || HasFatalFailure())
            return;
        // As a new data file has them: neither can log in yet.
        addOperator(QStringLiteral("101"), QStringLiteral("管理员"), QString());
        addOperator(QStringLiteral("102"), QStringLiteral("操作员"), QString());
    }
    // Every caller passes an empty password, so an operator in these tests gets a usable one only
    // through a reset. The ASSERT leaves just this helper and not the calling test, which goes on
    // after a failed insert.
    void addOperator(const QString& code, const QString& name, const QString& password)
    {
        COpr opr;
        opr.SetCode(code);
        opr.SetName(name);
        opr.GetStr(COpr::ColPassword) = password;
        QList<CQords> rows{opr};
        ASSERT_TRUE(COpr::InsertRecords(&db, rows)) << db.GetLastError().toStdString();
    }
    // Whether the operator logs in with the password, as the login dialog checks it.
    bool logsIn(const QString& code, const QString& password)
    {
        COpr opr;
        // Any result of SelectByCode other than 1 counts as a failed login, and the && keeps
        // VerifyPassword from running on a record that was not loaded.
        return opr.SelectByCode(&db, code) == 1 && opr.VerifyPassword(&db, password) == 1;
    }
    bool hasLeft(const QString& code)
    {
        COpr opr;
        // The answer is also false when the operator cannot be read, so a false result alone does
        // not prove that he exists and is active.
        return opr.SelectByCode(&db, code) == 1 && opr.HasLeft();
    }
    QStringList logNotes()
    {
        QStringList notes;
        // Sorted by note and not by time, since several rows can carry the same second and would
        // then come back in no certain order.
        db.QueryColumns(QStringLiteral("Select sNote From QoLog Order By sNote"), &notes, 1);
        return notes;
    }
    QStringList rows(const QString& table, const QString& code, const QString& columns)
    {
        QStringList out;
        // The columns text serves as both the select list and the order, and only the first column
        // is returned. For example, PWR rows of 102 are read with Select PWR From PWR Where
        // OPNO='102' Order By PWR.
        db.QueryColumns(QStringLiteral("Select %1 From %2 Where OPNO='%3' Order By %1").arg(columns, table, code), &out, 1);
        return out;
    }
    // A second row of the same code: every change that reaches him fails.
    void breakOperator(const QString& code)
    {
        // Two inserts are made because the code used with this helper has no row yet, and one
        // alone would be an ordinary operator.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into Opr(OPNO,NA,PSD) Values('%1','重复','!')").arg(code)));
    }
};

TEST_P(OperatorManagementTest, ANewOperatorLogsInOnlyAfterTheAdministratorSetsHisPassword)
{
    // The row exists but has no password yet, and an empty entry does not count as matching that
    // state.
    EXPECT_FALSE(logsIn(QStringLiteral("102"), QString()));
    EXPECT_FALSE(logsIn(QStringLiteral("102"), QStringLiteral("abc123")));
    COpr listed;
    ASSERT_EQ(listed.SelectByCode(&db, QStringLiteral("102")), 1);
    EXPECT_FALSE(listed.HasPassword());
    QString cell;
    ASSERT_TRUE(listed.GetCellText(cell, 0, COpr::ColName, true));
    // The bare name is shown. An operator who has a password gets "(*)" after it, as the list test
    // further down checks.
    EXPECT_EQ(cell, QStringLiteral("操作员"));

    // An empty password is never set.
    EXPECT_EQ(ResetOperatorPasswords(&db, {QStringLiteral("102")}, QString()), -1);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("密码不能为空！"));
    EXPECT_FALSE(logsIn(QStringLiteral("102"), QString()));

    // There is no operator 109. He is passed over without failing the call, and the result counts
    // only the operators changed, here 1.
    EXPECT_EQ(ResetOperatorPasswords(&db, {QStringLiteral("102"), QStringLiteral("109")}, QStringLiteral("abc123")), 1)
        << db.GetLastError().toStdString();
    // The password was set in small letters and passes in capitals, so letter case does not matter
    // at login.
    EXPECT_TRUE(logsIn(QStringLiteral("102"), QStringLiteral("ABC123")));
    EXPECT_FALSE(logsIn(QStringLiteral("101"), QStringLiteral("abc123")));
    // One note per operator changed, with code and name. The unknown 109 leaves no trace in the
    // log.
    EXPECT_EQ(logNotes(), QStringList{QStringLiteral("重设密码：102(操作员)")});
    EXPECT_EQ(count(QStringLiteral("QoLog"), QStringLiteral("Where nType=0 And nTaskID=3")), 1);
    // Both sides are in capitals, so the password would be found in a note whichever case it had
    // been written in.
    EXPECT_EQ(count(QStringLiteral("QoLog"), QStringLiteral("Where Upper(sNote) Like '%ABC123%'")), 0);
}

TEST_P(OperatorManagementTest, LeavingAndComingBackKeepThePasswordAndAResetKeepsTheLeftMark)
{
    ASSERT_EQ(ResetOperatorPasswords(&db, {QStringLiteral("102")}, QStringLiteral("pw1")), 1);
    // The administrator never leaves, even when he is among the chosen.
    EXPECT_EQ(ToggleOperatorsLeft(&db, {QStringLiteral("101"), QStringLiteral("102")}), 1);
    EXPECT_TRUE(hasLeft(QStringLiteral("102")));
    EXPECT_FALSE(hasLeft(QStringLiteral("101")));
    // The password is still the right one. Having left is enough for VerifyPassword to give
    // something other than 1.
    EXPECT_FALSE(logsIn(QStringLiteral("102"), QStringLiteral("pw1")));

    // A reset works on an operator who has left, but it does not bring him back: the new password
    // is stored and login stays closed until the mark is removed.
    ASSERT_EQ(ResetOperatorPasswords(&db, {QStringLiteral("102")}, QStringLiteral("pw2")), 1);
    EXPECT_TRUE(hasLeft(QStringLiteral("102")));
    EXPECT_FALSE(logsIn(QStringLiteral("102"), QStringLiteral("pw2")));

    // The same call sets and clears the mark, so a second run brings him back. The password set
    // during his absence, pw2, is then in force.
    EXPECT_EQ(ToggleOperatorsLeft(&db, {QStringLiteral("102")}), 1);
    EXPECT_FALSE(hasLeft(QStringLiteral("102")));
    EXPECT_TRUE(logsIn(QStringLiteral("102"), QStringLiteral("PW2")));
}

// A change that fails part of the way leaves every operator as he was and logs nothing.
TEST_P(OperatorManagementTest, AFailedChangeChangesAndLogsNothing)
{
    // This reset writes a log row of its own, so the log is read after it. The comparison at the
    // end is therefore with a log that is not empty.
    ASSERT_EQ(ResetOperatorPasswords(&db, {QStringLiteral("101")}, QStringLiteral("adm1")), 1);
    const QStringList logBefore = logNotes();
    // The stored text itself is compared, which also catches a row rewritten with a different
    // stored form of the same password.
    const QString stored = scalar(QStringLiteral("Select PSD From Opr Where OPNO='101'"));
    breakOperator(QStringLiteral("103"));

    // 101 stands before the broken 103 in the list, so a change already made to him has to be
    // undone when 103 fails. With the order reversed, the test could pass without any undoing.
    EXPECT_EQ(ResetOperatorPasswords(&db, {QStringLiteral("101"), QStringLiteral("103")}, QStringLiteral("new1")), -1);
    EXPECT_EQ(scalar(QStringLiteral("Select PSD From Opr Where OPNO='101'")), stored);
    EXPECT_EQ(ToggleOperatorsLeft(&db, {QStringLiteral("102"), QStringLiteral("103")}), -1);
    EXPECT_FALSE(hasLeft(QStringLiteral("102")));
    EXPECT_EQ(logNotes(), logBefore);
    EXPECT_TRUE(logsIn(QStringLiteral("101"), QStringLiteral("adm1")));
}

TEST_P(OperatorManagementTest, CopyingRightsSkipsTheSourceAmongTheTargets)
{
    addOperator(QStringLiteral("103"), QStringLiteral("出纳"), QString());
    addOperator(QStringLiteral("104"), QStringLiteral("会计"), QString());
    ASSERT_EQ(GrantRight(&db, true, QStringLiteral("102"), QStringLiteral("03"), QString()), 1);
    ASSERT_EQ(GrantRight(&db, true, QStringLiteral("102"), QStringLiteral("0105"), QStringLiteral("凭证")), 1);
    // The 12 is what ends up in nFlag, which is the column compared after the copy.
    ASSERT_EQ(WriteNoMenuRow(&db, false, QStringLiteral("102"), 5, 12, 3), 1);
    // 103 starts with a right and a menu row of his own, both of which must disappear, while 104
    // starts with nothing. Copying therefore replaces what a target has and does not merge.
    ASSERT_EQ(GrantRight(&db, true, QStringLiteral("103"), QStringLiteral("04"), QString()), 1);
    ASSERT_EQ(WriteNoMenuRow(&db, false, QStringLiteral("103"), 4, 0, 0), 1);

    // The source is also among the three targets. It is passed over and not counted, which gives
    // 2. Treated like the others, it could lose its rights before they were copied.
    EXPECT_EQ(CopyOperatorRights(&db, QStringLiteral("102"),
                                 {QStringLiteral("102"), QStringLiteral("103"), QStringLiteral("104")}),
              2)
        << db.GetLastError().toStdString();
    // The order is that of text and not of numbers: "0105" comes before "03" because 1 is less
    // than 3 in the second place.
    const QStringList rights = {QStringLiteral("0105"), QStringLiteral("03")};
    // The source 102 is checked along with the targets, to show that its own rights survived the
    // copy.
    for (const char* code : {"102", "103", "104"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(rows(QStringLiteral("PWR"), QString::fromLatin1(code), QStringLiteral("PWR")), rights);
        EXPECT_EQ(rows(QStringLiteral("NOMENU"), QString::fromLatin1(code), QStringLiteral("nFlag")),
                  QStringList{QStringLiteral("12")});
    }
}

TEST_P(OperatorManagementTest, PastingRightsNeedsTheSameProductAndReplacesTheTargetsRights)
{
    addOperator(QStringLiteral("103"), QStringLiteral("出纳"), QString());
    ASSERT_EQ(GrantRight(&db, true, QStringLiteral("103"), QStringLiteral("04"), QString()), 1);

    CQodbs other;
    QTemporaryDir otherDir;
    QString otherName;
    other.SetKind(kind);
    // The server engine gets the name of a database from the fixture and only opens it, while the
    // file engine first has to create a new file in the temporary directory.
    if (isPg()) {
        otherName = serverDatabase();
    } else {
        otherName = otherDir.filePath(QStringLiteral("其他.vqd"));
        ASSERT_TRUE(other.CreateDatabase(otherName, info));
    }
    ASSERT_TRUE(other.Open(otherName, info)) << other.GetLastError().toStdString();
    ASSERT_EQ(app->CheckTables(&other), 1);
    // Rights are stored by operator code alone, so no operator 105 has to be added to the other
    // data file first.
    ASSERT_EQ(GrantRight(&other, true, QStringLiteral("105"), QStringLiteral("0310"), QStringLiteral("报表计算")), 1);
    ASSERT_EQ(GrantRight(&other, true, QStringLiteral("105"), QStringLiteral("01"), QString()), 1);
    const QStringList logBefore = logNotes();

    const int kindNo = app->ProductKind();
    // The copied lines carry the product kind along with the operator code. A kind one higher than
    // the program's own is refused with 0 and a message, before the target's rights or the log are
    // touched.
    EXPECT_EQ(PasteOperatorRights(&db, &other, RightsClipboardLines(kindNo + 1, QStringLiteral("105")), kindNo,
                                  QStringLiteral("103")),
              0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("不是同种类型软件，不能粘贴功能权限！"));
    EXPECT_EQ(rows(QStringLiteral("PWR"), QStringLiteral("103"), QStringLiteral("PWR")), QStringList{QStringLiteral("04")});
    EXPECT_EQ(logNotes(), logBefore);

    EXPECT_EQ(PasteOperatorRights(&db, &other, RightsClipboardLines(kindNo, QStringLiteral("105")), kindNo,
                                  QStringLiteral("103")),
              1)
        << db.GetLastError().toStdString();
    // The earlier right 04 is gone, so pasting replaces the target's rights as copying does.
    EXPECT_EQ(rows(QStringLiteral("PWR"), QStringLiteral("103"), QStringLiteral("PWR")),
              (QStringList{QStringLiteral("01"), QStringLiteral("0310")}));
    // The note names the data file the rights came from, since the source code 105 means nothing
    // in this one.
    EXPECT_EQ(count(QStringLiteral("QoLog"),
                    QStringLiteral("Where sNote='从%1中操作员的功能权限105给103(出纳)' And nTaskID=10")
                        .arg(other.GetDataFileName(true))),
              1);
    // The directory object was declared after the database and is destroyed before it, so the file
    // has to be closed here. An open file could keep the directory from being removed.
    other.Close();
}

// The rights tree of the operator dialog shows the rights as stored and writes each check.
class OprTreeTest : public OperatorManagementTest {
protected:
    // The ordinal counts from 1, so 2 gives the second child, "02 报表计算". The group is found by the
    // end of its text, which allows for something in front of the name. Null comes back when the
    // tree is empty or has no such group.
    QTreeWidgetItem* reportRight(COprTree& tree, int ordinalNo)
    {
        QTreeWidgetItem* root = tree.topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i) {
            if (root->child(i)->text(0).endsWith(QStringLiteral("报表")))
                return root->child(i)->child(ordinalNo - 1);
        }
        return nullptr;
    }
    QList<int> checks(COprTree& tree)
    {
        QList<int> out;
        // Collects the state of each item in tree order: 0 for unchecked, 1 for checked and 2 for
        // partly checked. An empty tree gives an empty list, which contains no value at all, so a
        // test should first make sure that the tree has a root.
        for (QTreeWidgetItem* item = tree.topLevelItem(0); item; item = NextTreeItem(item))
            out << GetTreeItemCheck(item);
        return out;
    }
};

TEST_P(OprTreeTest, RightsShowAsStoredAndEachCheckIsWrittenOrPutBack)
{
    COprTree tree;
    tree.SetDb(&db);
    tree.SetOperators({QStringLiteral("102")});
    ASSERT_TRUE(tree.topLevelItem(0));
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("功能权限"));
    // No rows: he holds nothing, and nothing is checked.
    EXPECT_FALSE(checks(tree).contains(1));
    QTreeWidgetItem* calc = reportRight(tree, 2);
    ASSERT_TRUE(calc);
    EXPECT_EQ(calc->text(0), QStringLiteral("02 报表计算"));
    EXPECT_EQ(tree.ItemRightCode(calc), QStringLiteral("0310"));

    // The click writes the right at once, with no separate save. One checked child among unchecked
    // ones puts the parent in state 2.
    ASSERT_TRUE(tree.ClickCheckBox(calc));
    EXPECT_EQ(rows(QStringLiteral("PWR"), QStringLiteral("102"), QStringLiteral("PWR")), QStringList{QStringLiteral("0310")});
    EXPECT_EQ(GetTreeItemCheck(calc), 1);
    EXPECT_EQ(GetTreeItemCheck(calc->parent()), 2);

    // All rights ("*") check everything.
    ASSERT_EQ(GrantRight(&db, true, QStringLiteral("102"), QString(), QString()), 1);
    // The right was granted past the tree, which does not notice by itself and has to read the
    // rows again.
    tree.FillRights();
    EXPECT_FALSE(checks(tree).contains(0));

    // A change the data file refuses shows the stored rights again.
    ASSERT_TRUE(db.Execute(QStringLiteral("Drop Table QoLog")));
    // The item is looked up again rather than reusing the pointer from before FillRights, which
    // may have replaced the items.
    calc = reportRight(tree, 2);
    // The click is still handled, hence true, but its log row cannot be written. The right must
    // then stay as it was, so "*" remains stored and the tree goes back to showing everything
    // checked.
    ASSERT_TRUE(tree.ClickCheckBox(calc));
    EXPECT_EQ(rows(QStringLiteral("PWR"), QStringLiteral("102"), QStringLiteral("PWR")), QStringList{QStringLiteral("*")});
    EXPECT_FALSE(checks(tree).contains(0));

    // Selecting two operators shows nothing.
    tree.SetOperators({QStringLiteral("101"), QStringLiteral("102")});
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_FALSE(tree.IsCmdAvailable(QoCmd::Copy));
}

TEST_P(OprTreeTest, CopiedRightsArePastedOntoAnotherOperator)
{
    addOperator(QStringLiteral("103"), QStringLiteral("出纳"), QString());
    ASSERT_EQ(GrantRight(&db, true, QStringLiteral("102"), QStringLiteral("0310"), QStringLiteral("报表计算")), 1);
    COprTree tree;
    tree.SetDb(&db);
    tree.SetOperators({QStringLiteral("102")});
    // The copy is made with the root as the current item, and the tree then moves on to 103. What
    // is pasted must therefore come from the clipboard and not from the operator shown.
    tree.setCurrentItem(tree.topLevelItem(0));
    tree.OnEditCopy();
    tree.SetOperators({QStringLiteral("103")});
    ASSERT_TRUE(tree.IsCmdAvailable(QoCmd::Paste));
    tree.OnEditPaste();
    EXPECT_EQ(rows(QStringLiteral("PWR"), QStringLiteral("103"), QStringLiteral("PWR")), QStringList{QStringLiteral("0310")});
    EXPECT_EQ(GetTreeItemCheck(reportRight(tree, 2)), 1);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
}

// The operator item dialog with a scripted administrator: each showing runs the next step.
class ScriptedOprDlg : public CQoOprModifyDlg {
public:
    using CQoOprModifyDlg::CQoOprModifyDlg;
    std::deque<std::function<void(ScriptedOprDlg&)>> steps;
    bool codeEnabled = true;

protected:
    // Stands in for the blocking modal loop: it shows the dialog, runs one step and returns. The
    // step is taken off the queue before it runs, so a second showing gets the next one. A dialog
    // that is still open afterwards, because its OK was refused or no step was left, is rejected
    // so that DoModal can end.
    int RunModal() override
    {
        show();
        // Noted while the dialog is showing, because the test looks at it only after DoModal has
        // returned.
        codeEnabled = CodeEdit()->isEnabled();
        if (!steps.empty()) {
            auto step = steps.front();
            steps.pop_front();
            step(*this);
        }
        if (isVisible())
            reject();
        return result();
    }
};

TEST_P(OperatorManagementTest, AnOperatorAddedInTheItemDialogWaitsForHisPassword)
{
    ScriptedOprDlg dlg(&db);
    dlg.SetTable(COpr(), 0);
    COpr at;
    dlg.SetRecord(CQosetModifyDlg::ModeAdd, at);
    // One showing covers both attempts. Code 100 is below the lowest allowed and leaves the dialog
    // open with the name still filled in, so only the code is typed again.
    dlg.steps.push_back([&](ScriptedOprDlg& d) {
        d.CodeEdit()->setText(QStringLiteral("100"));
        d.NameEdit()->setText(QStringLiteral("出纳"));
        d.OnOK();
        EXPECT_EQ(rec.messages.value(0), QStringLiteral("操作员代码应该不小于101"));
        EXPECT_TRUE(d.isVisible());
        d.CodeEdit()->setText(QStringLiteral("103"));
        d.OnOK();
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("Select NA From Opr Where OPNO='103'")), QStringLiteral("出纳"));
    // The dialog stores a marker in place of a password. The marker does not let an empty entry
    // log in, and a reset replaces it.
    EXPECT_EQ(scalar(QStringLiteral("Select PSD From Opr Where OPNO='103'")), kOprNoPasswordYet);
    EXPECT_FALSE(logsIn(QStringLiteral("103"), QString()));
    ASSERT_EQ(ResetOperatorPasswords(&db, {QStringLiteral("103")}, QStringLiteral("c3")), 1);
    EXPECT_TRUE(logsIn(QStringLiteral("103"), QStringLiteral("C3")));

    // The administrator keeps his code; his name can change.
    ScriptedOprDlg admin(&db);
    admin.SetTable(COpr(), 0);
    COpr row;
    ASSERT_EQ(row.SelectByCode(&db, QStringLiteral("101")), 1);
    admin.SetRecord(CQosetModifyDlg::ModeModify, row);
    admin.steps.push_back([](ScriptedOprDlg& d) {
        d.NameEdit()->setText(QStringLiteral("系统管理员"));
        d.OnOK();
    });
    EXPECT_EQ(admin.DoModal(), QDialog::Accepted) << rec.messages.join(u'|').toStdString();
    EXPECT_FALSE(admin.codeEnabled);
    EXPECT_EQ(scalar(QStringLiteral("Select NA From Opr Where OPNO='101'")), QStringLiteral("系统管理员"));
}

// The list's commands ask first and change the chosen operators.
TEST_P(OperatorManagementTest, TheListResetsPasswordsAndMarksOperatorsLeftOrBack)
{
    addOperator(QStringLiteral("103"), QStringLiteral("出纳"), QString());
    COprDlg dlg(&db);
    dlg.show();
    COprList* list = dlg.OprList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    int prompts = 0;
    // Takes the place of the password dialog. Returning true stands for OK, and the counter shows
    // whether the list got as far as asking.
    list->passwordPrompt = [&](QString* password) {
        ++prompts;
        *password = QStringLiteral("abc123");
        return true;
    };
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    // With only the administrator selected, the command is not offered.
    EXPECT_FALSE(list->IsCmdAllowed(43184));
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    ASSERT_EQ(list->SelectedCodes(), (QStringList{QStringLiteral("102"), QStringLiteral("103")}));

    // Answering No ends the command before a password is asked for, so the counter stays at 0.
    rec.answers = {QoAnswerNo};
    list->RunCommand(43184);
    EXPECT_EQ(prompts, 0);
    rec.answers = {QoAnswerYes};
    list->RunCommand(43184);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(rec.questions.value(0), QStringLiteral("真的要清空所选择操作员的密码吗？"));
    EXPECT_TRUE(logsIn(QStringLiteral("102"), QStringLiteral("ABC123")));
    EXPECT_TRUE(logsIn(QStringLiteral("103"), QStringLiteral("abc123")));
    // The selection survives the refresh after the reset, and the next command depends on it,
    // since nothing is selected again in between.
    EXPECT_EQ(list->SelectedCodes(), (QStringList{QStringLiteral("102"), QStringLiteral("103")}));
    // The list marks who has a password.
    EXPECT_TRUE(list->topLevelItem(1)->text(1).endsWith(QStringLiteral("(*)")));
    // A picture of the dialog for a person to look at, beside the test program.
    dlg.resize(760, 460);
    // The engine is part of the file name, so the runs for the two engines do not overwrite each
    // other's picture.
    EXPECT_TRUE(dlg.grab().toImage().save(QCoreApplication::applicationDirPath() + QStringLiteral("/operators_%1.png").arg(isPg() ? "pg" : "sqlite")));

    rec.answers = {QoAnswerYes};
    list->RunCommand(43185);
    // Index 2, because the refused and the accepted run of the earlier command each recorded a
    // question before this one.
    EXPECT_EQ(rec.questions.value(2), QStringLiteral("真的要设置所选择操作员的“离/复职”属性吗？"));
    EXPECT_TRUE(hasLeft(QStringLiteral("102")));
    EXPECT_TRUE(hasLeft(QStringLiteral("103")));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
    // One who has left does not look like an active operator with a password.
    EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("出纳(离职)"));
    rec.answers = {QoAnswerYes};
    list->RunCommand(43185);
    EXPECT_FALSE(hasLeft(QStringLiteral("103")));
    EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("出纳(*)"));

    // Choosing one operator shows his rights; closing puts the administrator's own menus back.
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    ASSERT_TRUE(dlg.RightsTree()->topLevelItem(0));
    EXPECT_EQ(dlg.RightsTree()->OperatorCode(), QStringLiteral("102"));
}

// The password dialog of the logged-in operator.
class PasswordDlgTest : public OperatorManagementTest {
protected:
    void SetUp() override
    {
        OperatorManagementTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The administrator gets a password as well, because one of the tests opens the dialog for
        // him.
        ASSERT_EQ(ResetOperatorPasswords(&db, {QStringLiteral("101"), QStringLiteral("102")}, QStringLiteral("abc123")), 2);
        // The reset has just written its own log rows. With the log emptied, the counts in the
        // tests cover only what the dialog writes.
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From QoLog")));
        COpr& current = app->SysTab().Operator();
        // The logged-in record is loaded after the reset, so that it holds the password now
        // stored.
        ASSERT_EQ(current.SelectByCode(&db, QStringLiteral("102")), 1);
        app->SysTab().operatorCode = QStringLiteral("102");
        app->SysTab().operatorName = current.GetName();
        app->SysTab().db = &db;
    }
    void TearDown() override
    {
        // The shell only borrows the fixture's database, so the pointer is taken back before the
        // base fixture puts things away.
        app->SysTab().db = nullptr;
        OperatorManagementTest::TearDown();
    }
    // Types into an edit as the operator would.
    static void type(CQoEdit* edit, const QString& text)
    {
        // Real key events pass through the edit's own filtering, which setText could go around.
        // With an empty text nothing is typed and the field is only cleared.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

TEST_P(PasswordDlgTest, TheOldPasswordIsCheckedThenTheNewOneAskedTwice)
{
    CChangeUserPasswdDlg dlg(&db, QStringLiteral("102"));
    dlg.show();
    EXPECT_EQ(dlg.PasswordLabel()->text(), QStringLiteral("输入老密码："));
    EXPECT_FALSE(dlg.ConfirmEdit()->isVisible());

    type(dlg.PasswordEdit(), QStringLiteral("wrong1"));
    dlg.OnOK();
    EXPECT_EQ(rec.messages.value(0), QStringLiteral("老密码校验不能通过！"));
    // A wrong old password leaves the dialog at stage 0, so the new password is not asked for.
    EXPECT_EQ(dlg.Stage(), 0);

    // Another letter case passes.
    type(dlg.PasswordEdit(), QStringLiteral("ABC123"));
    dlg.OnOK();
    ASSERT_EQ(dlg.Stage(), 1);
    EXPECT_TRUE(dlg.ConfirmEdit()->isVisible());
    EXPECT_EQ(dlg.PasswordLabel()->text(), QStringLiteral("输入密码："));
    EXPECT_TRUE(dlg.PasswordEdit()->text().isEmpty());

    // Only digits and Latin letters, at most nine of them.
    type(dlg.PasswordEdit(), QStringLiteral("ab-c!1234567"));
    // The dash and the exclamation mark are dropped, leaving abc1234567 with ten characters, and
    // the tenth is not accepted.
    EXPECT_EQ(dlg.PasswordEdit()->text(), QStringLiteral("abc123456"));

    // The messages are counted afresh from here, so the indexes 0, 1 and 2 below follow the order
    // of the three OK presses.
    rec.messages.clear();
    type(dlg.PasswordEdit(), QString());
    dlg.OnOK();
    EXPECT_EQ(rec.messages.value(0), QStringLiteral("密码不能为空！"));
    type(dlg.PasswordEdit(), QStringLiteral("xyz789"));
    type(dlg.ConfirmEdit(), QStringLiteral("xyz788"));
    dlg.OnOK();
    EXPECT_EQ(rec.messages.value(1), QStringLiteral("两次输入不一致！请重新确认。"));
    EXPECT_TRUE(dlg.isVisible());
    // Neither the empty nor the mismatched entry has touched the stored password.
    EXPECT_TRUE(logsIn(QStringLiteral("102"), QStringLiteral("abc123")));

    // Only the confirmation is typed again, as the new password is still in its field. Capitals
    // against small letters count as equal, like everywhere else passwords are compared.
    type(dlg.ConfirmEdit(), QStringLiteral("XYZ789"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(rec.messages.value(2), QStringLiteral("您的密码设置成功，请牢记之！"));
    EXPECT_TRUE(logsIn(QStringLiteral("102"), QStringLiteral("xyz789")));
    EXPECT_FALSE(logsIn(QStringLiteral("102"), QStringLiteral("abc123")));
    EXPECT_EQ(count(QStringLiteral("QoLog"), QStringLiteral("Where sNote='设置密码' And nType=0 And nTaskID=3")), 1);
    // One row in all, so the refused attempts before it logged nothing.
    EXPECT_EQ(count(QStringLiteral("QoLog")), 1);
    // The logged-in operator's record holds the new password at once.
    EXPECT_EQ(app->SysTab().Operator().VerifyPassword(nullptr, QStringLiteral("XYZ789")), 1);
}

// Enter in the old password's field checks it, as OK does; Enter in the confirmation submits.
TEST_P(PasswordDlgTest, EnterInTheLastFieldAskedSubmits)
{
    CChangeUserPasswdDlg dlg(&db, QStringLiteral("102"));
    dlg.show();
    type(dlg.PasswordEdit(), QStringLiteral("abc123"));
    QTest::keyClick(dlg.PasswordEdit(), Qt::Key_Return);
    ASSERT_EQ(dlg.Stage(), 1);
    type(dlg.PasswordEdit(), QStringLiteral("xyz789"));
    // Enter in this field does not submit, since the confirmation is still empty and submitting
    // would only bring up the mismatch message.
    QTest::keyClick(dlg.PasswordEdit(), Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible()) << "Enter in the new password goes on to its confirmation";
    type(dlg.ConfirmEdit(), QStringLiteral("xyz789"));
    QTest::keyClick(dlg.ConfirmEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(logsIn(QStringLiteral("102"), QStringLiteral("xyz789")));
}

// The administrator setting another operator's password sees whose it is.
TEST_P(PasswordDlgTest, TheResetNamesTheOperator)
{
    CChangeUserPasswdDlg dlg(&db, QString());
    // Called before the dialog is shown, so that the title and the introduction carry the operator
    // from the start.
    dlg.AskNewPasswordOnly(false, QStringLiteral("102 出纳"));
    dlg.show();
    EXPECT_TRUE(dlg.IntroLabel()->text().contains(QStringLiteral("102 出纳"))) << dlg.IntroLabel()->text().toStdString();
    EXPECT_TRUE(dlg.windowTitle().contains(QStringLiteral("102 出纳")));
}

TEST_P(PasswordDlgTest, TheAdministratorIsToldHisPasswordCannotBeEmpty)
{
    // The dialog works on the code it is given and not on the logged-in operator, who is still 102
    // here.
    CChangeUserPasswdDlg dlg(&db, QStringLiteral("101"));
    dlg.show();
    type(dlg.PasswordEdit(), QStringLiteral("abc123"));
    dlg.OnOK();
    ASSERT_EQ(dlg.Stage(), 1);
    // Both fields are empty at this point. The message names the administrator, where 102 got the
    // general wording for the same mistake.
    dlg.OnOK();
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("管理员密码不能为空！")});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(logsIn(QStringLiteral("101"), QStringLiteral("abc123")));
    EXPECT_EQ(count(QStringLiteral("QoLog")), 0);
}

// Each fixture needs its own line, because gtest binds TEST_P bodies to the fixture they name. The
// derived fixtures inherit the helpers but do not run the base fixture's tests again.
QOLT_ENGINE_SUITE(OperatorManagementTest);
QOLT_ENGINE_SUITE(PasswordDlgTest);
QOLT_ENGINE_SUITE(OprTreeTest);

} // namespace
