/*
 * Drives the flag list and its item dialog as an operator would, then reads table CwBz back to see
 * what was really stored. Each test starts from the default flags that SetUp inserts. List
 * commands run the item dialog, which plays the steps queued beforehand, so a step has to be
 * pushed before AddItem or ModifyItem is called. Refusals and questions go through the fixture's
 * recorder, which is compared and cleared between actions. The last test reaches the same dialog
 * through the function tree instead.
 */
#include "AccountsFixture.h"
#include "tests/support/ScriptedDialog.h"

#include "accounts/CCwBzDlg.h"
#include "accounts/CwDataType.h"
#include "codetables/CQosetList.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/util/AppRegPath.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>


namespace {

// The flag item dialog with a scripted operator.
class ScriptedFlagDlg : public ScriptedDialog<ScriptedFlagDlg, CCwBzModifyDlg> {
public:
    using ScriptedDialog::ScriptedDialog;

protected:
    // Playing the queued steps replaces the modal loop, so list commands return without anyone at
    // the screen.
    int RunModal() override { return Play(); }
};

class CarryForwardFlagsDlgTest : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // A fatal failure or skip in the base SetUp leaves only that function; without this check
        // the flags would be inserted into a database that may not be ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        // A fresh UUID gives each test its own settings path, so nothing remembered by one run
        // reaches another.
        SetAppRegPath(QStringLiteral("Software\\qolt-test\\") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        CCwBz flags;
        ASSERT_TRUE(flags.InsertDefaultFlags(&db)) << db.GetLastError().toStdString();
    }
    void TearDown() override
    {
        SetAppRegPath(QString());
        AccountsTest::TearDown();
    }
    // One "code name remark" string per flag in code order, each part trimmed, such as "0 普通
    // 一般记账凭证用".
    QStringList rows()
    {
        QStringList out;
        QStringList cols[3];
        db.QueryColumns(QStringLiteral("Select RN,NA,NT From CwBz Order By RN"), cols, 3);
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1 %2 %3").arg(cols[0].at(i).trimmed(), cols[1].at(i).trimmed(), cols[2].at(i).trimmed());
        return out;
    }
    // Compares the whole code in column 0; a code not in the list leaves nothing selected.
    static void select(CQosetList* list, const QString& code)
    {
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(list->topLevelItem(i)->text(0) == code);
    }
};

} // namespace

QOLT_ENGINE_SUITE(CarryForwardFlagsDlgTest);

// The flags open as one list at the given flag, without a unit selector; a flag is added and
// renamed with its remark through the item dialog, whose code takes one character.
TEST_P(CarryForwardFlagsDlgTest, FlagsAreAddedAndRenamedThroughTheDialog)
{
    CCwBzDlg dlg(&db, nullptr, QStringLiteral("1"));
    auto* item = new ScriptedFlagDlg(&db, &dlg);
    dlg.SetItemDialog(item);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("结转标志"));
    EXPECT_TRUE(dlg.UnitCombo() == nullptr || !dlg.UnitCombo()->isVisible());
    CQosetList* list = dlg.List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(0), QStringLiteral("1"));

    item->steps.push_back([](ScriptedFlagDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("凭证结转标志"));
        EXPECT_EQ(qobject_cast<QPushButton*>(FindCtrl(&d, 1))->text(), QStringLiteral("&S.确认"));
        EXPECT_EQ(d.CodeEdit()->FirstLimit(), 1) << "one character";
        d.CodeEdit()->setText(QStringLiteral("2"));
        d.NameEdit()->setText(QStringLiteral("冲销"));
        d.NoteEdit()->setText(QStringLiteral("红字冲销用"));
        d.OnOK();
    });
    list->AddItem();
    // The single step saves flag "2", AddItem shows the dialog again for the next flag, and that
    // second showing finds no step left and adds nothing: two showings, one new row.
    EXPECT_EQ(item->shown, 2) << "one flag after another until a cancel";
    EXPECT_EQ(rows(), (QStringList{"0 普通 一般记账凭证用", "1 收支结转 损益转利润、或收支转结余", "2 冲销 红字冲销用"}));
    EXPECT_EQ(list->topLevelItemCount(), 3);

    select(list, QStringLiteral("0"));
    item->steps.push_back([](ScriptedFlagDlg& d) {
        EXPECT_EQ(d.NoteEdit()->text(), QStringLiteral("一般记账凭证用"));
        d.NameEdit()->setText(QStringLiteral("一般"));
        d.NoteEdit()->setText(QStringLiteral("日常凭证"));
        d.OnOK();
    });
    list->ModifyItem();
    EXPECT_EQ(rows().first(), QStringLiteral("0 一般 日常凭证"));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
    // The picture has one fixed name, so only one kind of engine run writes it.
    if (!isPg()) {
        // A picture of the dialog with its three flags, beside the test program.
        EXPECT_TRUE(dlg.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("flags_dialog.png"))));
    }
}

// Flag "0" keeps its code and stays; the dialog shows why and changes nothing. Other flags may
// be deleted.
TEST_P(CarryForwardFlagsDlgTest, TheDialogKeepsFlagZero)
{
    CCwBzDlg dlg(&db);
    auto* item = new ScriptedFlagDlg(&db, &dlg);
    dlg.SetItemDialog(item);
    dlg.show();
    CQosetList* list = dlg.List();
    const QStringList before = rows();

    select(list, QStringLiteral("0"));
    item->steps.push_back([&](ScriptedFlagDlg& d) {
        d.CodeEdit()->setText(QStringLiteral("5"));
        d.OnOK();
        // Checked inside the step, while the dialog is still up after the refused OK.
        EXPECT_TRUE(d.isVisible()) << "refused";
        EXPECT_EQ(rec.messages.join(u'|'), QStringLiteral("不能修改此标志的标志数"));
    });
    list->ModifyItem();
    EXPECT_EQ(rows(), before);

    rec.messages.clear();
    select(list, QStringLiteral("0"));
    // With Yes queued, a confirmation cannot be what stops the deletion; the flag's own rule must.
    rec.answers.push_back(QoAnswerYes);
    list->OnDelete();
    EXPECT_EQ(rec.messages.join(u'|'), QStringLiteral("不能删除此标志"));
    EXPECT_EQ(rows(), before);

    rec.messages.clear();
    select(list, QStringLiteral("1"));
    rec.answers.push_back(QoAnswerYes);
    list->OnDelete();
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(rows(), QStringList{"0 普通 一般记账凭证用"});
    EXPECT_EQ(list->topLevelItemCount(), 1);
}

// The function tree's item "结转标志" opens the flags dialog once the modules are installed.
TEST_P(CarryForwardFlagsDlgTest, TheTreeItemOpensTheFlagsDialog)
{
    InstallAccountingModules();
    CZwDataType books;
    books.RegisterTemplates();
    QString opened;
    // Queued before the tree command because that call blocks in the dialog's modal loop; the
    // timer fires inside the loop, notes the title and rejects the dialog so the call can return.
    QTimer::singleShot(0, [&] {
        if (auto* open = qobject_cast<CCwBzDlg*>(QApplication::activeModalWidget())) {
            opened = open->windowTitle();
            open->reject();
        }
    });
    // The tree command takes no database argument, so the fixture's is set globally first.
    SetQoDb(&db);
    EXPECT_EQ(books.ExecuteTreeCommand(books.Base() + 32, 0), 1);
    EXPECT_EQ(opened, QStringLiteral("结转标志"));
    // Clears the runner, which would otherwise outlive this test.
    SetFlagsDialogRunner({});
}
