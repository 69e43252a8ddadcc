/*
 * Drives the variable list dialog and the dialog for one variable through their buttons, commands
 * and pasted texts, and checks the rows, messages and stored data that result. One fixture works
 * on a list in memory, the other on a table in a fresh data file of each engine. A modal dialog
 * blocks the test that opens it, so the steps inside it are queued on a zero timer before the call
 * that opens it. Messages and questions are recorded rather than shown, with the answers set
 * beforehand.
 */
#include "calculator/CusvalDlg.h"
#include "calculator/QoVar.h"
#include "calculator/tests/VarTableFixture.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/lists/ClipboardRecord.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "foundation/util/tests/PrintQString.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// Keeps the order of the list, so a comparison checks the positions as well as the names.
QStringList variableNames(const QList<CQords>& vars)
{
    QStringList names;
    for (const CQords& var : vars)
        names << CQoVar::NameOf(var);
    return names;
}

// Each formula is the name without its first character plus "+1", so "#b" gets "b+1". The tests
// below tell by it whether a formula was copied, kept or replaced.
QList<CQords> varsNamed(const QStringList& names)
{
    QList<CQords> vars;
    for (const QString& name : names)
        CQoVar::AddVar(vars, name, name.mid(1) + QStringLiteral("+1"), 4, QString());
    return vars;
}

// The list of a variable table that is shown, with an application to ask for the defaults.
class VariableListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShellSettings();
        app = std::make_unique<CQolt>();
    }
    // The caller owns the dialog. As a local of the test it is destroyed before the fixture's
    // application, which it needs while it lives.
    std::unique_ptr<CCusval> open(const QStringList& names)
    {
        auto dlg = std::make_unique<CCusval>(nullptr, 1, varsNamed(names));
        dlg->show();
        return dlg;
    }
    std::unique_ptr<CQolt> app;
    MessageRecorder rec;
};

// Compared as a whole with the recorded message, the two carriage returns included.
const QString kBadName = QStringLiteral("变量名必须是以“#”开始且由“数字、字母”构\r\r成的非空字符串！“#”必须在第一位。");

} // namespace

TEST_F(VariableListTest, NamesMustBeOneHashThenLettersOrDigitsAndUnused)
{
    auto dlg = open({"#a", "#b"});
    // An empty oldName stands for a new variable. With an old name the same text is accepted
    // again, so "#a" may stay "#a" but may not become "#b", which another row holds.
    struct Case {
        const char* oldName;
        const char* name;
        const char* message; // empty: accepted
    };
    // The marker "bad" stands for kBadName; other texts are the expected message itself.
    const Case cases[] = {
        {"", "x1", "bad"}, {"", "#a#b", "bad"}, {"", "#", "bad"}, {"", "", "bad"},
        {"", "#x1", ""},   {"#a", "#a", ""},    {"#a", "#b", "变量名“#b”已被使用！"},
        {"", "#a", "变量名“#a”已被使用！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One recorder serves all cases, and each refusal is compared with a list of exactly one
        // message.
        rec.messages.clear();
        CCusval1 one(QStringLiteral("修改变量"), QString::fromUtf8(c.oldName), dlg->List(), dlg.get());
        one.show();
        one.NameEdit()->setText(QString::fromUtf8(c.name));
        const bool accepted = one.CheckAndAccept() != 0;
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(accepted, message.isEmpty());
        if (!accepted) {
            EXPECT_EQ(rec.messages, QStringList{message == u"bad" ? kBadName : message});
            // A refusal puts the focus back on the name, where the correction is to be typed.
            EXPECT_EQ(one.focusWidget(), one.NameEdit());
        }
    }
}

TEST_F(VariableListTest, NewChangeAndDeleteWorkOnTheRows)
{
    auto dlg = open({"#a", "#b", "#c", "#d", "#e"});
    CCusValList* list = dlg->List();
    EXPECT_EQ(list->topLevelItemCount(), 5);
    // Change (1003) and delete (1004) need a selected row, and nothing is selected yet.
    EXPECT_FALSE(FindCtrl(dlg.get(), 1003)->isEnabled());
    EXPECT_FALSE(FindCtrl(dlg.get(), 1004)->isEnabled());

    // A new variable starts from the selected one.
    list->SelectRows({1});
    EXPECT_TRUE(FindCtrl(dlg.get(), 1003)->isEnabled());
    QString startFormula;
    // Queued before the click, because the click returns only after the modal dialog has closed.
    // The formula is copied out to be compared later, as the dialog is gone by then.
    QTimer::singleShot(0, [&] {
        auto* one = qobject_cast<CCusval1*>(QApplication::activeModalWidget());
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->windowTitle(), QStringLiteral("新增变量"));
        EXPECT_EQ(one->NameEdit()->text(), QStringLiteral("#"));
        startFormula = one->FormulaEdit()->text();
        // Only the name is filled in; the formula stays as the dialog offered it.
        one->NameEdit()->setText(QStringLiteral("#f"));
        one->OnOK();
    });
    static_cast<QPushButton*>(FindCtrl(dlg.get(), 1059))->click();
    EXPECT_EQ(startFormula, QStringLiteral("b+1"));
    EXPECT_EQ(variableNames(list->m_vars), (QStringList{"#a", "#b", "#c", "#d", "#e", "#f"}));
    // The new variable is appended as row 5 and becomes the only selected row.
    EXPECT_EQ(list->SelectedRows(), QList<int>{5});
    EXPECT_EQ(list->topLevelItem(5)->text(2), QStringLiteral("数值"));
    // Every row, the new one too, shows the list's icon 521.
    ASSERT_EQ(list->GetIconIndex(521), 0);
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        EXPECT_EQ(GetListItemImage(list, row), 0) << row;

    // Changing keeps the row where it stands.
    list->SelectRows({0});
    QTimer::singleShot(0, [&] {
        auto* one = qobject_cast<CCusval1*>(QApplication::activeModalWidget());
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->windowTitle(), QStringLiteral("修改变量"));
        one->NameEdit()->setText(QStringLiteral("#a1"));
        one->FormulaEdit()->setText(QStringLiteral("hdw()"));
        one->OnOK();
    });
    static_cast<QPushButton*>(FindCtrl(dlg.get(), 1003))->click();
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("#a1"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("hdw()"));
    EXPECT_EQ(list->SelectedRows(), QList<int>{0});

    // Deleting the last two of five selects the new last row, without a question.
    list->m_vars = varsNamed({"#a", "#b", "#c", "#d", "#e"});
    list->FillItems();
    list->SelectRows({3, 4});
    static_cast<QPushButton*>(FindCtrl(dlg.get(), 1004))->click();
    // Rows 3 and 4 are gone, which leaves rows 0 to 2, so the selection moves to row 2.
    EXPECT_EQ(variableNames(list->m_vars), (QStringList{"#a", "#b", "#c"}));
    EXPECT_EQ(list->SelectedRows(), QList<int>{2});
    EXPECT_TRUE(rec.questions.isEmpty());
    // The picture is for looking at only; nothing compares it.
    dlg->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("variable_list.png")));
}

TEST_F(VariableListTest, PastedTextsComeFourToAVariable)
{
    auto dlg = open({"#a"});
    CCusValList* list = dlg->List();
    // A variable takes four texts: name, formula, type number and note.
    const QStringList eight = {"#p", "1", "4", "甲", "#q", "\"x\"", "5", "乙"};
    // Seven texts are not a multiple of four, so nothing is inserted, not even the first variable,
    // which is complete.
    list->InsertPastedItems(eight.mid(0, 7), false, 1, nullptr);
    EXPECT_EQ(variableNames(list->m_vars), QStringList{"#a"});
    list->InsertPastedItems(eight, false, 1, nullptr);
    EXPECT_EQ(variableNames(list->m_vars), (QStringList{"#a", "#p", "#q"}));
    // The third text of the second group, "5", has become the type of the third row.
    EXPECT_EQ(CQoVar::TypeOf(list->m_vars[2]), 5);
    EXPECT_EQ(list->SelectedRows(), (QList<int>{1, 2}));

    // An existing name is replaced only after a Yes.
    rec.answers = {QoAnswerNo};
    list->InsertPastedItems({"#a", "7", "4", ""}, false, 1, nullptr);
    EXPECT_EQ(CQoVar::FormulaOf(list->m_vars[0]), QStringLiteral("a+1"));
    rec.answers = {QoAnswerYes};
    list->InsertPastedItems({"#a", "7", "4", ""}, false, 1, nullptr);
    EXPECT_EQ(rec.questions.last(), QStringLiteral("变量“#a”已存在，覆盖它吗？"));
    // The replaced variable keeps its place at the front, and no second "#a" appears.
    EXPECT_EQ(variableNames(list->m_vars), (QStringList{"#a", "#p", "#q"}));
    EXPECT_EQ(CQoVar::FormulaOf(list->m_vars[0]), QStringLiteral("7"));

    // What copy hands over is what paste takes.
    list->SelectRows({1, 2});
    QStringList copied;
    list->GetCopyTexts(copied);
    // Both selected rows come back as the same eight texts in the same order, so a copy can be
    // pasted without loss.
    EXPECT_EQ(copied, eight);
}

TEST_F(VariableListTest, DefaultsReplaceTheListAfterAQuestion)
{
    auto dlg = open({});
    CCusValList* list = dlg->List();
    // The expected names come from BuildVars itself, so the test holds when the defaults change.
    QList<CQords> defaults;
    CQoVar::BuildVars(1, defaults);
    list->RunCommand(43134);
    EXPECT_TRUE(rec.questions.isEmpty()) << "an empty list has nothing to lose";
    EXPECT_EQ(variableNames(list->m_vars), variableNames(defaults));

    // With a row in the list the command asks first. No answer has been set yet, and without a Yes
    // the list stays as it was.
    list->m_vars = varsNamed({"#a"});
    list->FillItems();
    list->RunCommand(43134);
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("取默认值时将先清除当前变量表，继续吗？")});
    EXPECT_EQ(variableNames(list->m_vars), QStringList{"#a"});
    rec.answers = {QoAnswerYes};
    list->RunCommand(43134);
    EXPECT_EQ(variableNames(list->m_vars), variableNames(defaults));

    // The reset stands where cut would, and cut is gone.
    auto menu = list->PrepareContextMenu();
    EXPECT_NE(FindMenuCommand(menu.get(), 43134), nullptr);
    EXPECT_EQ(FindMenuCommand(menu.get(), QoCmd::Cut), nullptr);
}

namespace {

// The accounting module's variables stored in a fresh data file of each engine.
class VariableSaveTest : public VarTableTest {
protected:
    // The return inside the base's SetUp leaves only that function, so a skip or a fatal failure
    // has to be tested again before the table is used.
    void SetUp() override
    {
        VarTableTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // "#keep" is not among the defaults, so it must survive each save.
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into QoVar (nSoft,nNo,SVAR,SEXP,NTYPE,SNOTE) Values (1,0,'#keep','1',4,'')")))
            << db.GetLastError().toStdString();
        // A stored copy of a default: a save would drop it, as it keeps only what differs.
        QList<CQords> defaults;
        CQoVar::BuildVars(1, defaults);
        CQoVar q;
        // FindVar fills q from the default list; the module and table numbers are then set so that
        // the row belongs to the same variables as "#keep".
        ASSERT_TRUE(q.FindVar(QStringLiteral("#q"), defaults));
        q.GetLong(CQoVar::ColModule) = 1;
        q.GetLong(CQoVar::ColTable) = 0;
        ASSERT_EQ(CQordsSql::Insert(q, &db, 0), 1) << db.GetLastError().toStdString();
    }

    // Gives each accounting variable as name=formula, sorted by name, so the expected lists do not
    // depend on the order of insertion.
    QStringList stored()
    {
        QStringList cols[2];
        db.QueryColumns(QStringLiteral("Select SVAR,SEXP From QoVar Where nSoft=1 Order By SVAR"), cols, 2);
        QStringList rows;
        for (qsizetype i = 0; i < cols[0].size(); ++i)
            rows << cols[0][i] + u'=' + cols[1][i];
        return rows;
    }

    // The accounting variables dialog, with the step run on it before OK.
    int runDialog(const std::function<void(CCusval*)>& step, bool* closed)
    {
        // Runs once the dialog's own event loop has started. If no such dialog is active it
        // returns and leaves closed as the caller set it.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<CCusval*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            step(dlg);
            dlg->OnOK();
            *closed = !dlg->isVisible();
            // A dialog that refused OK is still open, and the call below would not return until it
            // is closed. The result was taken before this, so the forced close does not count.
            if (dlg->isVisible())
                dlg->reject();
        });
        return ShowAccountingVariablesDialog(&db);
    }

};

} // namespace

TEST_P(VariableSaveTest, OkWritesOnlyAChangeAndAllOrNothing)
{
    bool closed = false;
    // An unchanged list is accepted without a save, which shows in "#q": a save would have dropped
    // that copy of a default.
    EXPECT_EQ(runDialog([](CCusval*) {}, &closed), QDialog::Accepted);
    EXPECT_TRUE(closed);
    EXPECT_EQ(stored(), (QStringList{"#keep=1", "#q=hdw()"})) << "nothing written without a change";

    // A name longer than its column makes the insert fail: the dialog stays and the rows stay.
    closed = true;
    EXPECT_EQ(runDialog(
                  [](CCusval* dlg) {
                      CQoVar::AddVar(dlg->List()->m_vars, QStringLiteral("#much_too_long_a_name"), QStringLiteral("2"), 4,
                                     QString());
                  },
                  &closed),
              QDialog::Rejected);
    EXPECT_FALSE(closed);
    // The failed save must have ended its transaction, or later statements on this connection
    // would become part of it.
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(stored(), (QStringList{"#keep=1", "#q=hdw()"}));

    EXPECT_EQ(runDialog([](CCusval* dlg) { CQoVar::AddVar(dlg->List()->m_vars, QStringLiteral("#new"), QStringLiteral("3"), 4, QString()); },
                        &closed),
              QDialog::Accepted);
    EXPECT_TRUE(closed);
    // A real change saves the whole list: "#new" is added, "#keep" stays, and "#q" goes because it
    // equals its default.
    EXPECT_EQ(stored(), (QStringList{"#keep=1", "#new=3"}));
}

TEST_P(VariableSaveTest, UnreadableVariablesShowNoDialog)
{
    // Without the table the variables cannot be read.
    ASSERT_TRUE(db.Execute(QStringLiteral("Drop Table QoVar")));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            static_cast<QDialog*>(modal)->reject();
        }
    });
    CQoShowErrors quiet(&db, false);
    EXPECT_EQ(ShowAccountingVariablesDialog(&db), QDialog::Rejected);
    // With no dialog there was no event loop to run the timer. It is run here, while the locals it
    // refers to still exist, and finds no modal window.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
}

// Parameterized tests run only once they are instantiated; this supplies the engines.
QOLT_ENGINE_SUITE(VariableSaveTest);
