/*
 * Drives the document-number word dialog and the notice page setup dialog against an open data
 * file. Each test shows a dialog, acts on its list, editor or combo box as an operator would, and
 * then compares what is stored, what the controls show and the messages gathered in told. Messages
 * add up in told, so it is cleared before a step whose message is compared on its own. Rights are
 * withdrawn through rights->granted before the dialog that has to refuse is created.
 */
#include "BudgetRecordFixture.h"

#include "accounts/CwDataType.h"
#include "budget/DocumentWords.h"
#include "budget/WhzDlg.h"
#include "budget/ZbPageSetupDlg.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

// The notice settings of the budget module: the register of document-number words and the
// notice page setup, both run by an operator whose rights the fixture grants or withholds.
class WhzDlgTest : public BudgetRecordTest {
protected:
    // Reads the first column of the rows in display order, so a row left behind by a refused edit
    // shows up even when the stored words are right.
    static QStringList listed(QTreeWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }
    // The row is made both current and selected, after the old selection is cleared. A word that
    // is not listed raises no failure here: the selection is then simply empty.
    static void choose(QTreeWidget* list, const QString& word)
    {
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == word) {
                list->setCurrentItem(list->topLevelItem(i));
                list->topLevelItem(i)->setSelected(true);
            }
    }
    // The operator types into the open in-place editor and presses the key.
    static void type(CWhzList* list, const QString& text, Qt::Key key)
    {
        // Only a visible line edit counts as open, because a closed editor can linger as a hidden
        // child of the viewport until Qt deletes it.
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : list->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        // A fatal assertion leaves only this helper; the calling test goes on and fails at its own
        // comparisons.
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &press);
        // The key itself is delivered at once, but an item view may commit and close its editor
        // through a queued call, so pending events have to run before the caller looks at the
        // result.
        QCoreApplication::processEvents();
    }
    void add(CWhzList* list, const QString& text, Qt::Key key = Qt::Key_Return)
    {
        list->AddItem();
        type(list, text, key);
    }
};

TEST_P(WhzDlgTest, WordsAreAddedRenamedAndRefused)
{
    CWhzDlg dlg(&db);
    dlg.show();
    CWhzList* list = dlg.List();
    // The blanks in front and the tab behind are trimmed before the word is stored and shown.
    add(list, QStringLiteral("  财预\t"));
    EXPECT_EQ(words(), QStringList{"财预"});
    EXPECT_EQ(listed(list), QStringList{"财预"});

    // Forty characters is the longest word accepted: with one more it is refused below, and on its
    // own it is stored after the loop.
    const QString forty(40, u'字');
    const struct {
        QString typed;
        const char* message;
    } refused[] = {
        {QStringLiteral("财[预"), "文号字中有禁用字！"}, {QStringLiteral("财'预"), "文号字中有禁用字！"},
        {QStringLiteral("a|b"), "文号字中有禁用字！"},   {forty + u'多', "文号字字数太多！"},
        {QStringLiteral("财预"), "该文号字与其它文号字重复！"},
    };
    // Every refusal has to leave exactly the one word added above. The last case depends on it,
    // since it types that same word again.
    for (const auto& r : refused) {
        told.clear();
        add(list, r.typed);
        EXPECT_EQ(told.join(u'|'), QString::fromUtf8(r.message)) << r.typed.toStdString();
        EXPECT_EQ(words(), QStringList{"财预"}) << r.typed.toStdString();
        EXPECT_EQ(listed(list), QStringList{"财预"}) << "the new row goes with the refusal";
    }
    told.clear();
    add(list, forty);
    EXPECT_EQ(words(), sorted({"财预", forty})) << told.join(u'|').toStdString();

    // Escape ends the edit of a new word through the editor: nothing is stored, the row goes.
    add(list, QStringLiteral("会议"), Qt::Key_Escape);
    EXPECT_EQ(words(), sorted({"财预", forty}));
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_TRUE(told.isEmpty());

    // A rename carries the indicator rows of the word along.
    CYsZb row = zb("01", "202303", "A0001", "2201", 10);
    // With this row the word is in use, which the rename has to follow and which later makes the
    // deletion refuse.
    row.GetStr(CYsZb::ColWord) = QStringLiteral("财预");
    store(row);
    choose(list, QStringLiteral("财预"));
    list->ModifyItem();
    type(list, QStringLiteral("财政"), Qt::Key_Return);
    EXPECT_EQ(words(), sorted({"财政", forty})) << told.join(u'|').toStdString();
    QStringList used[1];
    db.QueryColumns(QStringLiteral("Select WNZ From CWBOOK4"), used, 1);
    EXPECT_EQ(used[0], QStringList{"财政"});

    // A word in use stays.
    choose(list, QStringLiteral("财政"));
    list->OnDelete();
    // told was last cleared before the forty-character word was added, so this exact match also
    // shows that the rename said nothing.
    EXPECT_EQ(told.join(u'|'), "该文号字已被使用");
    EXPECT_EQ(words(), sorted({"财政", forty}));
    choose(list, forty);
    list->OnDelete();
    EXPECT_EQ(words(), QStringList{"财政"});
}

TEST_P(WhzDlgTest, WithoutTheRightNothingIsStored)
{
    // Stored before the right is withdrawn, so there is a word that a deletion or rename could
    // change.
    ASSERT_TRUE(SaveDocumentWord(&db, QStringLiteral("财预"), QString()));
    rights->granted = 0;
    CWhzDlg dlg(&db);
    dlg.show();
    CWhzList* list = dlg.List();
    list->AddItem();
    EXPECT_EQ(list->topLevelItemCount(), 1) << "no new row";
    choose(list, QStringLiteral("财预"));
    list->OnDelete();
    list->EndLabelEdit(QStringLiteral("财政"), false);
    EXPECT_EQ(words(), QStringList{"财预"});
}

TEST_P(WhzDlgTest, PageSetupShowsAndStoresThePaper)
{
    {
        CZbPageSetupDlg dlg(&db);
        dlg.show();
        // The test has saved no page setup yet, so these are the defaults.
        EXPECT_EQ(static_cast<QComboBox*>(FindCtrl(&dlg, 1039))->currentText(), "2100 x 2970 A4纸");
        EXPECT_EQ(static_cast<QLineEdit*>(FindCtrl(&dlg, 1040))->text(), "1");
    }
    CZbPageSet custom;
    custom.paperWidth = 2000;
    custom.paperLength = 3000;
    ASSERT_EQ(custom.Save(&db), 1) << error().toStdString();
    custom.paperWidth = 2100;
    custom.paperLength = 2970;
    {
        CZbPageSetupDlg dlg(&db);
        dlg.show();
        EXPECT_EQ(static_cast<QComboBox*>(FindCtrl(&dlg, 1039))->currentText(), "2000 x 3000 自定义");
        // The dialog was opened on 2000 x 3000 and the data file is now put back to 2100 x 2970
        // behind it. Reading 2000 x 3000 after OK therefore proves that OK wrote the dialog's own
        // text.
        ASSERT_EQ(custom.Save(&db), 1) << "back to A4 in the data file";
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << told.join(u'|').toStdString();
    }
    CZbPageSet stored;
    stored.Load(&db);
    EXPECT_EQ(stored.paperWidth, 2000);
    EXPECT_EQ(stored.paperLength, 3000);
    EXPECT_EQ(logLines(), QStringList(3, QStringLiteral("11|修改：指标文书打印页面设置")))
        << "two saves of the test and the dialog's";

    // "A4" does not begin with a number. "2100" is parsed as width 2100 and length 0, so it gets
    // as far as the size check. A width beginning with 0 is not parsed at all.
    const struct {
        const char* paper;
        const char* message;
    } refused[] = {{"A4", "未录入有效的纸张宽度！"}, {"2100", "纸张太小"}, {"0210 x 2970", "未录入有效的纸张宽度！"}};
    db.SetShowErrors(true);
    for (const auto& r : refused) {
        ASSERT_EQ(CZbPageSet().Save(&db), 1);
        told.clear();
        CZbPageSetupDlg dlg(&db);
        dlg.show();
        auto* paper = static_cast<QComboBox*>(FindCtrl(&dlg, 1039));
        paper->setEditText(QString::fromUtf8(r.paper));
        dlg.OnOK();
        EXPECT_EQ(told.join(u'|'), QString::fromUtf8(r.message)) << r.paper;
        EXPECT_NE(dlg.result(), QDialog::Accepted) << r.paper;
        EXPECT_EQ(dlg.focusWidget(), paper) << r.paper;
        stored.Load(&db);
        EXPECT_EQ(stored.paperWidth, 2100) << r.paper;
    }

    // Without right 11 the dialog stays open and stores nothing.
    rights->granted = 0;
    CZbPageSetupDlg dlg(&db);
    dlg.show();
    // A valid paper text, so the missing right is the only reason left for the refusal.
    static_cast<QComboBox*>(FindCtrl(&dlg, 1039))->setEditText(QStringLiteral("2970 x 4200 A3纸"));
    dlg.OnOK();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    stored.Load(&db);
    EXPECT_EQ(stored.paperWidth, 2100);
}

TEST_P(WhzDlgTest, TheTreeOpensBothDialogs)
{
    // "文号字" is item 10420 and "指标文书打印页面设置" 10421 of the budget module's tree.
    EXPECT_TRUE(HasAccountingCommandRunner(20, QoModuleBudget));
    EXPECT_TRUE(HasAccountingCommandRunner(21, QoModuleBudget));
}

TEST_P(WhzDlgTest, PaperTexts)
{
    const struct {
        const char* text;
        bool ok;
        int width, length;
    } cases[] = {
        {"  2970 x 4200 A3纸", true, 2970, 4200}, {"2100", true, 2100, 0}, {"1400x2030大32开", true, 1400, 2030},
        {"A4", false, 0, 0},                      {"", false, 0, 0},       {"0210 x 2970", false, 0, 0},
    };
    for (const auto& c : cases) {
        // Both outputs start at -1, so the expected 0 shows that ParsePaper sets them even when it
        // returns false.
        int width = -1;
        int length = -1;
        EXPECT_EQ(CZbPageSetupDlg::ParsePaper(QString::fromUtf8(c.text), width, length), c.ok) << c.text;
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
    }
}

QOLT_ENGINE_SUITE(WhzDlgTest);
