/*
 * Drives the template comparison dialog and the code length dialog without showing them, against a
 * user table in db and a template table in tdb, and checks their widgets, messages and the rows
 * left behind. A case builds a dialog, calls Prepare to fill it, then acts through OnCommand or
 * CheckAndAccept. Answers to questions come from rec.answers and the backup result from
 * tmplServices.backupAnswer, so both are set before the call that uses them. The last case checks
 * only the order of menu entries and needs no database.
 */
#include "TemplateFixture.h"

#include "codetables/CQosetCommands.h"
#include "codetables/CQosetCompareDlg.h"
#include "codetables/CQosetUpdateCodeLenDlg.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/grid/QosetCob.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

// The template: 1001 现金, 1002 银行 with 100201 工行. The user: 1001 现金, 1002 银行, 3001
// 工商 and 9001 自有 with 900101 自有一.
class TemplateDlgTest : public TemplateTest {
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        // A fatal assertion or a skip inside the base SetUp only leaves that function, so it is
        // tested again here before rows go into tables that may not exist.
        if (HasFatalFailure() || IsSkipped())
            return;
        putRow(&tdb, "1001", "", "现金");
        putRow(&tdb, "1002", "", "银行");
        putRow(&tdb, "100201", "1002", "工行");
        putRow(&db, "1001", "", "现金");
        putRow(&db, "1002", "", "银行");
        putRow(&db, "3001", "", "工商");
        putRow(&db, "9001", "", "自有");
        putRow(&db, "900101", "9001", "自有一");
        // Taken after the last insert, so a case can compare against it to prove that the user's
        // table was left alone.
        before = rowsOf(&db);
    }
    // Walks depth first with the parent ahead of its children and adds one blank per level, so
    // 100201 below 1002 below the root comes out with two blanks.
    static QStringList treeTexts(const QTreeWidgetItem* item, const QString& indent = QString())
    {
        QStringList out{indent + item->text(0)};
        for (int i = 0; i < item->childCount(); ++i)
            out << treeTexts(item->child(i), indent + u' ');
        return out;
    }
    static QStringList pairs(const CQosetCompareDlg& dlg)
    {
        QStringList out;
        for (int i = 0; i < dlg.PairList()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = dlg.PairList()->topLevelItem(i);
            out << item->text(0) + u'>' + item->text(1);
        }
        return out;
    }
    // Enters the pair as the operator does: the unmatched code chosen, the template code typed.
    static void enterPair(CQosetCompareDlg& dlg, const QString& templateCode, const QString& userCode)
    {
        // Entries read "code name", hence the prefix search. The first hit wins, and "9001" is
        // also a prefix of "900101 自有一", so a case should pair 900101 first or rely on the order
        // of the list.
        dlg.UnmatchedCombo()->setCurrentIndex(dlg.UnmatchedCombo()->findText(userCode, Qt::MatchStartsWith));
        dlg.TemplatePicker()->setEditText(templateCode);
        dlg.OnCommand(1214);
    }

    CQoset table = TmplCode(QString(), QString(), QString());
    QStringList before;
};

// The tree leads with the template's codes and shows the user's matches; a pair needs both
// codes, and only the selected pairs are deleted.
TEST_P(TemplateDlgTest, PairsAreEnteredShownAndDeleted)
{
    CQosetCompareDlg dlg(&db, table, 1);
    ASSERT_TRUE(dlg.Prepare()) << rec.messages.join(u'\n').toStdString();
    // A node shows only the part of the code below its parent, so 100201 under 1002 reads 01. The
    // "＝" stands where the user has the same code; 100201 has no match yet and goes without.
    EXPECT_EQ(treeTexts(dlg.Tree()->topLevelItem(0)),
              (QStringList{"测试科目", " 1001＝ 现金", " 1002＝ 银行", "  01 工行"}));
    ASSERT_EQ(dlg.UnmatchedCombo()->count(), 3);
    EXPECT_EQ(dlg.UnmatchedCombo()->itemText(0), "3001 工商");

    // With the template code empty nothing is added, and 3001 stays available in the combo.
    enterPair(dlg, QString(), "3001");
    EXPECT_EQ(dlg.Mapping().Count(), 0);
    EXPECT_EQ(dlg.UnmatchedCombo()->count(), 3);

    enterPair(dlg, "100201", "3001");
    EXPECT_EQ(pairs(dlg), QStringList{"100201>3001"});
    // The paired node is the last one in the depth-first walk, which is why last() finds it.
    EXPECT_EQ(treeTexts(dlg.Tree()->topLevelItem(0)).last(), "  01←/3001 工行←工商");
    EXPECT_TRUE(dlg.TemplatePicker()->currentText().isEmpty());
    EXPECT_EQ(dlg.UnmatchedCombo()->count(), 2);

    enterPair(dlg, "1001", "900101");
    enterPair(dlg, "1002", "9001");
    ASSERT_EQ(pairs(dlg), (QStringList{"100201>3001", "1001>900101", "1002>9001"}));
    // Selecting the first and third pairs leaves the middle one, so a deletion that ignored the
    // shift of positions after the first removal would show up here and in the parallel code
    // lists.
    dlg.PairList()->topLevelItem(0)->setSelected(true);
    dlg.PairList()->topLevelItem(2)->setSelected(true);
    dlg.OnCommand(43007);
    EXPECT_EQ(pairs(dlg), QStringList{"1001>900101"});
    EXPECT_EQ(dlg.Mapping().templateCodes, QStringList{"1001"});
    EXPECT_EQ(dlg.Mapping().userCodes, QStringList{"900101"});
    EXPECT_EQ(rowsOf(&db), before);
}

// The pairs go into the template in a transaction of their own; the next dialog reads them.
TEST_P(TemplateDlgTest, TheMappingIsKeptInTheTemplate)
{
    {
        // The inner block destroys this dialog before the next is built, so the second one can get
        // the pair only from the stored table.
        CQosetCompareDlg dlg(&db, table, 1);
        ASSERT_TRUE(dlg.Prepare());
        enterPair(dlg, "100201", "3001");
        dlg.OnCommand(1215);
        EXPECT_EQ(rec.messages.last(), "科目对照表保存成功");
    }
    EXPECT_EQ(scalar("Select Count(*) From SysCsTab Where Cs=5203 And CsNa='TestTmpl'", &tdb), "1");
    CQosetCompareDlg again(&db, table, 1);
    ASSERT_TRUE(again.Prepare());
    EXPECT_EQ(pairs(again), QStringList{"100201>3001"});
    // The stored pair already matches 3001 during Prepare, leaving 9001 and 900101.
    EXPECT_EQ(again.UnmatchedCombo()->count(), 2);
}

// "&S.校正" asks, offers the backup, corrects in one transaction and reports; any other answer
// changes nothing.
TEST_P(TemplateDlgTest, TheCorrectionRunsAfterTheQuestionAndTheBackup)
{
    CQosetCompareDlg dlg(&db, table, 1);
    ASSERT_TRUE(dlg.Prepare());
    enterPair(dlg, "100201", "3001");
    rec.answers = {QoAnswerNo};
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    // Answering no ends the run before a backup is even offered.
    EXPECT_TRUE(tmplServices.backups.isEmpty());
    EXPECT_EQ(rowsOf(&db), before);

    rec.answers = {QoAnswerYes};
    // A backup result of 0 stops the correction although the question was answered with yes.
    tmplServices.backupAnswer = 0;
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(tmplServices.backups, QStringList{"测试科目校正"});
    EXPECT_EQ(rowsOf(&db), before);

    rec.answers = {QoAnswerYes};
    tmplServices.backupAnswer = 1;
    EXPECT_EQ(dlg.CheckAndAccept(), 1) << rec.messages.join(u'\n').toStdString();
    EXPECT_EQ(rec.messages.last(), "校正成功");
    // Row 3001 becomes 100201 under 1002 with the template's name, while the unmatched 9001 and
    // 900101 are deleted, so both tables hold the same three rows.
    EXPECT_EQ(rowsOf(&db), rowsOf(&tdb));
}

TEST_P(TemplateDlgTest, ATemplateThatIsNoDataFileIsRefused)
{
    // The database itself still opens; without SysTab it is not recognised as a data file.
    ASSERT_TRUE(tdb.Execute(QStringLiteral("Drop Table SysTab")));
    CQosetCompareDlg dlg(&db, table, 1);
    EXPECT_FALSE(dlg.Prepare());
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("“%1”不是澜启星数据文件").arg(tmplName)});
    // A table type that keeps to no template opens nothing.
    CQosetCompareDlg none(&db, table, 0);
    EXPECT_FALSE(none.Prepare());
    // The count stays at one because type 0 is turned away without a message.
    EXPECT_EQ(rec.messages.size(), 1);
}

// The hint names the level; the change runs in one transaction and keeps the template's
// lengths.
TEST_P(TemplateDlgTest, CodeLengthsOfALevel)
{
    putFlat("01", "甲");
    struct Case {
        CQoset record;
        QString code;
        const char* hint;
        const char* current;
    } cases[] = {
        {table, "900101", "调整代码“9001xx”中“xx”部分的长度", "2"},
        {TestFlat(), "01", "调整代码长度", "2"},
    };
    // The current length covers the last level only: 900101 less its parent 9001 leaves 2 digits,
    // while the flat code 01 counts whole.
    for (Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        c.record.SetCode(c.code);
        CQosetUpdateCodeLenDlg dlg(&db, c.record, 1);
        ASSERT_TRUE(dlg.Prepare()) << rec.messages.join(u'\n').toStdString();
        EXPECT_EQ(dlg.HintEdit()->text(), QString::fromUtf8(c.hint));
        EXPECT_EQ(dlg.CurrentEdit()->text(), QString::fromUtf8(c.current));
    }

    CQoset level(table);
    level.SetCode("1002");
    CQosetUpdateCodeLenDlg refused(&db, level, 1);
    ASSERT_TRUE(refused.Prepare());
    // Top-level template codes such as 1002 have 4 digits, so a length of 5 is refused.
    refused.LengthEdit()->setText("5");
    EXPECT_EQ(refused.CheckAndAccept(), 0);
    EXPECT_TRUE(rec.messages.last().startsWith("修改代码长度后")) << rec.messages.last().toStdString();
    EXPECT_EQ(rowsOf(&db), before);

    level.SetCode("900101");
    CQosetUpdateCodeLenDlg changed(&db, level, 1);
    ASSERT_TRUE(changed.Prepare());
    // The template has no codes under 9001, so the level may grow from 2 to 3 digits: 01 is padded
    // to 001 and 900101 becomes 9001001.
    changed.LengthEdit()->setText("3");
    EXPECT_EQ(changed.CheckAndAccept(), 1) << rec.messages.join(u'\n').toStdString();
    EXPECT_EQ(count("TestTmpl", "Where KNO='9001001'"), 1);
}

// The two commands stand first and last among the code-table commands above "删除".
TEST(TemplateCommands, StandAroundTheCodeTableCommands)
{
    QMenu menu;
    menu.addAction(MakeCommandAction(&menu, QoCmd::Open, "打开"));
    menu.addAction(MakeCommandAction(&menu, QoCmd::Delete, "删除"));
    // The template commands are added second, once the entries they are placed around exist.
    AddCodeTableCommands(&menu, "本级测试科目私有化", QString(), true, true);
    AddTemplateCommands(&menu, true, true);
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"从Excel导入 ...", "打开", "修改代码级长 ...", "本级测试科目私有化",
                                  "消除重复记录\tCtrl+Alt+R", "科目校正 ...", "删除"}));
}

QOLT_ENGINE_SUITE(TemplateDlgTest);
