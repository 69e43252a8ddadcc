/*
 * Tests the list module's selection dialogs, its unit code helpers and the buttons of a linked
 * dialog. The dialog tests install FakeCodes, whose hooks replace the code table and the unit
 * list; choose() then picks an entry, OnOK() confirms it, and the test reads the result, the
 * recorded messages and the value left in the registry. Hooks and registry keys outlive a single
 * dialog, so FakeCodes puts the earlier hooks back when it is destroyed, and tests that look at a
 * key delete it before and after.
 */
#include "controls/lists/OwnerRecord.h"
#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"
#include "controls/lists/SelectionDlgs.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CTreeCombo.h"
#include "controls/lists/UnitHooks.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestEnv.h"

#include <QComboBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// A code table of two codes and units 01 and 02 of which only 01 passes the unit check.
struct FakeCodes {
    FakeCodes()
    {
        QoUnitHooks h;
        // The lambda captures this and reads oneCode at each call, so a test can change the flag
        // between two dialogs. The FakeCodes object has to stay alive and in place while its hooks
        // are installed.
        h.fillCheckTree = [this](CQodbs*, int, const QString&, CTreeCombo* c, const QString&, const QString& current,
                                 int) {
            QStringList codes{QStringLiteral("101 现金")};
            if (!oneCode)
                codes << QStringLiteral("102 银行存款");
            fill(c, codes, current);
            return true;
        };
        // The error text is filled in for 101 as well, so only the return value tells whether the
        // code passed.
        h.checkCode = [](CQodbs*, int, const QString&, const QString& code, QString& error) {
            error = QStringLiteral("代码不存在！");
            return code == "101" ? 1 : 0;
        };
        h.tableCaption = [](int) { return QStringLiteral("科目"); };
        h.tableName = [](int) { return QStringLiteral("CwPrj"); };
        h.initUnitSelector = [this](CQodbs*, CTreeCombo* c, QWidget*, int, const QString&, const QString&,
                                    const QString& current) {
            if (!units)
                return false;
            fill(c, {QStringLiteral("01 本级"), QStringLiteral("02 下级")}, current);
            return true;
        };
        h.loadUnit = [](CQodbs*, const QString& code) { return code == "01" || code == "02" ? code : QString(); };
        // Unit 02 is known to loadUnit but refused here, which gives the tests an existing unit
        // that cannot be used. The hook shows the message itself before it returns 0.
        h.checkUnit = [](const QString& code, CQodbs*, QWidget*, int) {
            if (code.isEmpty() || code == "01") // empty: all units, which this operator may see
                return 1;
            QoShowMessage(QStringLiteral("单位不可用！"), QoMsgKind::Error);
            return 0;
        };
        m_old = SetQoUnitHooks(h);
    }
    // Tests declare FakeCodes before their dialogs, so it is destroyed after them and no dialog
    // outlives the hooks it was opened with.
    ~FakeCodes() { SetQoUnitHooks(m_old); }
    // One level of entries; the current code's entry is selected, else the first.
    static void fill(CTreeCombo* c, const QStringList& entries, const QString& current)
    {
        c->Tree().clear();
        // value(0) gives an empty string for an empty list, where indexing would be out of range.
        QString chosen = entries.value(0);
        for (const QString& e : entries) {
            new QTreeWidgetItem(&c->Tree(), {e});
            // The added blank makes the whole code match: "102" finds "102 银行存款", while "10" would
            // find nothing. If the code is not in the list, as with 102 when oneCode is set, the
            // first entry stays chosen.
            if (!current.isEmpty() && e.startsWith(current + " "))
                chosen = e;
        }
        c->SelectByText(chosen);
    }
    // When false, initUnitSelector returns false without filling the combo.
    bool units = true;
    bool oneCode = false;
    QoUnitHooks m_old;
};

// Gives null both for a missing control and for one of another class, so a caller can test the
// result for either case.
CTreeCombo* combo(QWidget* w, int id)
{
    return qobject_cast<CTreeCombo*>(FindCtrl(w, id));
}

// Chooses the entry at the top level as the operator does: the tree closes on it.
void choose(QWidget* w, int id, int row)
{
    // A failed ASSERT leaves only this helper, and the calling test runs on. The row must exist,
    // because topLevelItem() returns null outside the range.
    CTreeCombo* c = combo(w, id);
    ASSERT_TRUE(c) << id;
    c->SelectByText(c->Tree().topLevelItem(row)->text(0));
    c->NotifyParent(QoCbnCloseUp);
}

} // namespace

// The dialog opens on 102, which checkCode refuses, so the first OnOK() must give one message and
// leave the dialog open. Only after the change to 101 does the same call accept.
TEST(TreeCheckDlg, ShowsPleaseChooseAndAcceptsOnlyAValidCode)
{
    FakeCodes codes;
    MessageRecorder rec;
    CQoTreeCheckDlg d(nullptr, 1, QString(), "102");
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("请选择"));
    EXPECT_EQ(combo(&d, 1035)->Text(), QStringLiteral("102 银行存款"));
    d.OnOK();
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("代码不存在！")});
    EXPECT_TRUE(d.isVisible());
    choose(&d, 1035, 0);
    d.OnOK();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Code(), "101");
}

// Three dialogs share one registry key: the first stores 102, the second must open on it, and the
// third finds a table that holds only 101. The value is named after what tableName returns, CwPrj.
TEST(TwoCheckDlg, RemembersTheCodePerTableAndClosesByItselfWithoutAChoice)
{
    FakeCodes codes;
    codes.units = false;
    const QString key = GetAppRegPath() + QStringLiteral("\\QoTwoCheckDlg");
    CQoRegKey reg;
    // A value left by an earlier run would preselect a code and change what the first dialog
    // shows.
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
    {
        CQoTwoCheckDlg d(1);
        d.show();
        // Lets a close that is waiting in the event queue happen now; without this the dialog
        // could look open merely because its events had not run.
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.isVisible()) << "two codes to choose from";
        choose(&d, 1037, 1);
        d.OnOK();
        EXPECT_EQ(d.result(), QDialog::Accepted) << "validation mode 2 passes any nonzero result";
    }
    QString stored;
    ASSERT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, key, "CwPrj", stored));
    EXPECT_EQ(stored, "102");
    {
        CQoTwoCheckDlg d(1);
        d.show();
        EXPECT_EQ(d.Code(), "102");
    }
    // The stored 102 is no longer offered, so fill() falls back to the first entry and the code
    // becomes 101.
    codes.oneCode = true;
    {
        CQoTwoCheckDlg d(1);
        d.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(d.result(), QDialog::Accepted) << "one code and no unit selector: nothing to ask";
        EXPECT_EQ(d.Code(), "101");
    }
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
}

// The entry for all units is "全部" unless the caller names it (a report's secondary hosts
// call it "汇总表").
TEST(TwoCheckDlg, TheCallerNamesTheEntryForAllUnits)
{
    FakeCodes codes;
    QStringList offered;
    // Starts from the hooks FakeCodes has just installed, so that only the unit selector differs.
    QoUnitHooks h = GetQoUnitHooks();
    // The original has to be copied out first: the wrapper captures h by reference, and calling
    // h.initUnitSelector from inside it would call the wrapper again.
    const auto fill = h.initUnitSelector;
    h.initUnitSelector = [&](CQodbs* db, CTreeCombo* c, QWidget* label, int options, const QString& all,
                             const QString& preselected, const QString& current) {
        offered << all;
        return fill(db, c, label, options, all, preselected, current);
    };
    const QoUnitHooks old = SetQoUnitHooks(h);
    {
        CQoTwoCheckDlg d(1);
        d.show();
    }
    {
        CQoTwoCheckDlg d(1);
        // Set after construction and before show(), and still expected in the recorded texts, so
        // the selector may not be filled in the constructor.
        d.m_allUnitsText = QStringLiteral("汇总表");
        d.show();
    }
    // The wrapper refers to local variables, so it is taken out before they go out of scope.
    SetQoUnitHooks(old);
    EXPECT_EQ(offered, QStringList({QStringLiteral("全部"), QStringLiteral("汇总表")}));
}

// The unit is stored under the number passed to the constructor, here 704. The first dialog is
// refused with 02 and then cancelled, the second opens on 02 and is accepted with 01, so the value
// ends as 01.
TEST(AppDirDlg, RefusedUnitKeepsTheDialogOpenAndTheUnitIsRemembered)
{
    FakeCodes codes;
    MessageRecorder rec;
    const QString key = GetAppRegPath() + QStringLiteral("\\Dlgdw");
    CQoRegKey reg;
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
    const QString folder = TestEnv::tempRoot();
    {
        CQoAppDirDlg d(QStringLiteral("导出"), folder, 704, nullptr, 0);
        d.show();
        EXPECT_TRUE(FindCtrl(&d, 2001)->isVisibleTo(&d));
        choose(&d, 2001, 1);
        EXPECT_EQ(d.UnitCode(), "02");
        d.OnOK();
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("单位不可用！")});
        EXPECT_TRUE(d.isVisible());
        d.reject();
    }
    {
        CQoAppDirDlg d(QStringLiteral("导出"), folder, 704, nullptr, 0);
        d.show();
        EXPECT_EQ(d.UnitCode(), "02") << "a cancelled dialog remembers the unit too";
        EXPECT_EQ(combo(&d, 2001)->Text(), QStringLiteral("02 下级"));
        choose(&d, 2001, 0);
        d.OnOK();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    QString stored;
    reg.ReadString(QoRegRoot::CurrentUser, key, "704", stored);
    EXPECT_EQ(stored, "01");
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
}

// Goes through refusal and acceptance in one dialog: 02 gives a message and keeps it open, 01
// closes it and is stored under 696.
TEST(DwCheckDlg, UnitsArePickedFromATreeComboAndChecked)
{
    FakeCodes codes;
    MessageRecorder rec;
    const QString key = GetAppRegPath() + QStringLiteral("\\Dlgdw");
    CQoRegKey reg;
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
    CQoDwCheckDlg d(nullptr, nullptr, 2, QStringLiteral("全部"), QString());
    d.show();
    ASSERT_TRUE(combo(&d, 1035)) << "the tree combo took the place and id of the combo box";
    EXPECT_EQ(d.UnitCombo(), combo(&d, 1035));
    choose(&d, 1035, 1);
    EXPECT_EQ(d.UnitCode(), "02");
    d.OnOK();
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("单位不可用！")});
    EXPECT_TRUE(d.isVisible());
    choose(&d, 1035, 0);
    d.OnOK();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    QString stored;
    reg.ReadString(QoRegRoot::CurrentUser, key, "696", stored);
    EXPECT_EQ(stored, "01");
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
}

// A tree item shows only its level's segment of the code; the chosen code is read from the
// item's whole path, and the all-items entry (a line beginning with a blank) names no code.
TEST(UnitHooks, TheCodeOfATreeChoiceIsReadFromItsWholePath)
{
    // In the second case the segments 01, 01 and 02 are joined to 010102, and the first line adds
    // nothing because it begins with a blank.
    const struct {
        const char* text;
        const char* code;
    } cases[] = {{"01 本级", "01"}, {" 全部\n01 总部\n01 本部\n02 一处", "010102"}, {" 全部", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CodeOfPickerText(QString::fromUtf8(c.text)), QString::fromUtf8(c.code)) << c.text;

    CTreeCombo tree;
    auto* all = new QTreeWidgetItem(&tree.Tree(), {QStringLiteral(" 全部")});
    auto* top = new QTreeWidgetItem(all, {QStringLiteral("01 总部")});
    new QTreeWidgetItem(top, {QStringLiteral("02 分部")});
    // The path is given from the root with one line per level. Text() then shows the last line
    // only, while the code joins 01 and 02 to 0102.
    tree.SelectByText(QStringLiteral(" 全部\n01 总部\n02 分部"));
    EXPECT_EQ(tree.Text(), QStringLiteral("02 分部"));
    EXPECT_EQ(CodeOfTreeCombo(&tree), QStringLiteral("0102"));
}

namespace {

// A list in a grid cell of a unit dialog works for that dialog's unit; a list outside has no owner.
TEST(OwnerRecordTest, TheNearestUnitDialogUpTheParentsIsTheOwner)
{
    QString unit = QStringLiteral("0101");
    // The dialog gets the address of unit, so the change to 0102 further down shows in the next
    // lookup without telling the dialog.
    CQoVrlDlg dlg(690, &unit);
    // Each child is declared after its parent and so destroyed before it; a parent that went first
    // would try to delete a child that lives on the stack.
    QWidget grid(&dlg);
    QWidget cell(&grid);
    QWidget list(&cell);
    const QoOwnerRecord owner = FindOwnerRecord(&list);
    EXPECT_EQ(owner.window, &dlg);
    EXPECT_EQ(owner.unitCode, "0101");
    unit = QStringLiteral("0102");
    EXPECT_EQ(FindOwnerRecord(&list).unitCode, "0102");

    CQoAppDirDlg dir(QStringLiteral("选择"), QDir::tempPath());
    dir.SetUnitCode(QStringLiteral("02"));
    QWidget inside(&dir);
    EXPECT_EQ(FindOwnerRecord(&inside).window, &dir);
    EXPECT_EQ(FindOwnerRecord(&inside).unitCode, "02");

    // Without a unit dialog among the parents, or without a widget at all, the owner's window is
    // null.
    QWidget alone;
    QWidget child(&alone);
    EXPECT_EQ(FindOwnerRecord(&child).window, nullptr);
    EXPECT_EQ(FindOwnerRecord(nullptr).window, nullptr);
}

} // namespace

namespace {

// A list that counts the commands it runs.
class CountingList : public CQoListCtrl {
public:
    using CQoListCtrl::CQoListCtrl;
    bool RunCommand(int id) override
    {
        runs << id;
        return true;
    }
    // Keeps the ids in the order they ran, so a command delivered twice shows as two entries.
    QList<int> runs;
};

// Ties button 1408 to command 43004 and names the counting list as the linked one. List and button
// are children of the dialog, which deletes them.
class LinkedDlg : public CQoVrlDlg {
public:
    LinkedDlg()
        : CQoVrlDlg(690)
    {
        list = new CountingList(this);
        button = new QPushButton(QStringLiteral("新增"), this);
        SetCtrlId(button, 1408);
        AddCmdButton(1408, 43004);
    }
    QWidget* GetLinkedList() override { return list; }
    CountingList* list;
    QPushButton* button;
};

TEST(VrlDlgButtonTest, AButtonRunsItsListCommandOnce)
{
    LinkedDlg dlg;
    dlg.show();
    dlg.button->click();
    EXPECT_EQ(dlg.list->runs, QList<int>({43004}));
}

} // namespace
