/*
 * Drives the add and modify dialog for code table records without an operator, on its own and
 * through the list and the tree, and checks what it offers, asks and writes to the database. Each
 * test queues steps on the dialog and, where a question will come, answers in rec; both must be
 * queued before DoModal, AddItem or OpenItem, because they are used up while the dialog runs. A
 * showing takes one step, and a showing that finds none left ends as a cancel. The fixture
 * supplies list services and a fixed set of operators, so the expected operator rows do not depend
 * on real accounts.
 */
#include "UnitFixture.h"
#include "tests/support/ScriptedDialog.h"

#include "codetables/CQosetList.h"
#include "codetables/CQosetModifyDlg.h"
#include "codetables/CQosetTree.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/lists/OperatorCombo.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>


namespace {

// The item dialog with a scripted operator.
class ScriptedItemDlg : public ScriptedDialog<ScriptedItemDlg, CQosetModifyDlg> {
public:
    using ScriptedDialog::ScriptedDialog;
    // The parent code, the proposed code segment and the name offered at each showing.
    QStringList parents;
    // Holds the segment below the parent, not the whole code: record 0103 under 01 is noted here
    // as "03".
    QStringList codes;
    QStringList names;

    // Types into an edit and presses OK.
    void Enter(CQoEdit* edit, const QString& text)
    {
        // OnOK may refuse the input and leave the dialog open, so a step can check isVisible()
        // after Enter and try again within the same showing.
        edit->setText(text);
        OnOK();
    }

protected:
    int RunModal() override
    {
        // The values are noted before the step types anything, so they are what the dialog itself
        // proposed.
        return Play([this] {
            // A hidden parent edit is noted as an empty string, which keeps the three lists at one
            // entry per showing.
            parents << (ParentEdit()->isVisible() ? ParentEdit()->text() : QString());
            codes << CodeEdit()->text();
            names << NameEdit()->text();
        });
    }
};

// Code tables whose code column is W characters wide.
template <int W>
class CTestWidthClass : public CQosetClass {
public:
    // W is part of the class name, so the 8 and 40 wide variants have different names and can both
    // be created in one test.
    CTestWidthClass()
        : CQosetClass(QStringLiteral("CTestWidth%1").arg(W))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        // The base class columns stay in front, and the returned count covers them as well as the
        // three added here.
        CQosetClass::GetColumns(columns);
        columns << Col::Text("KNO", "代码", W).Kind(QoKindCode).ListWidth(80)
                << Col::Text("FNO", "父码", W).Kind(QoKindParent)
                << Col::Text("NA", "名称", 40).Kind(QoKindName).ListWidth(120);
        return int(columns.size());
    }
    bool IsHierarchical() const override { return true; }
};

// A coded table with mnemonics.
class CTestZjmClass : public CTestCodeClass {
public:
    // The table is named after the class without its leading C: this one is queried as TestZjm.
    CTestZjmClass()
        : CTestCodeClass(QStringLiteral("CTestZjm"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CTestCodeClass::GetColumns(columns);
        columns << Col::Text("ZJM", "助记码", 20).Kind(QoKindMnemonic);
        return int(columns.size());
    }
    bool HasMnemonic(int) const override { return true; }
};

// Makes an empty record of table class C with its schema set up, ready to be passed to create(),
// putRow() and prepare().
template <class C>
CQoset recordOf()
{
    CQoset r(QoTableClassOf<C>());
    r.InitSchema();
    return r;
}

class ItemDlgTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so it has
        // to be checked here before services and db are used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Carries over the fixture's tables and operator record, so that replacing the list
        // services keeps what UnitTest::SetUp prepared. The address of the member is handed over,
        // so it has to live as long as it is in use.
        rights.tables = services.tables;
        rights.operatorRecord = services.operatorRecord;
        SetQoListServices(&rights);
        // The order given here is the order of the rows in the operator tree: index 0 is 101, 1 is
        // 102 and 2 is 103. The previous reader is kept so TearDown can put it back.
        m_oldReader = SetQoOperatorReader([](CQodbs*) {
            return QList<QPair<QString, QString>>{{"101", "甲"}, {"102", "乙"}, {"103", "丙"}};
        });
    }
    void TearDown() override
    {
        SetQoOperatorReader(m_oldReader);
        UnitTest::TearDown();
    }
    // A row of the class written directly.
    void putRow(CQoset row, const QString& code, const QString& parent, const QString& name,
                const QString& unit = QString())
    {
        row.InitSchema();
        row.SetCode(code);
        row.SetParent(parent);
        row.SetName(name);
        row.SetUnit(unit);
        ASSERT_TRUE(CQordsSql::Insert(row, &db, 0)) << db.GetLastError().toStdString();
    }
    // The dialog prepared for a table, adding under the parent.
    void prepare(ScriptedItemDlg& dlg, const CQoset& table, int mode, const QString& code, const QString& parent,
                 const QString& unit = QString())
    {
        dlg.SetTable(table, 0);
        dlg.SetUnitCode(unit);
        CQoset position(table);
        position.InitSchema();
        position.SetCode(code);
        position.SetParent(parent);
        dlg.SetRecord(mode, position);
    }
    // The where argument includes its own keyword. Sorting by code makes the result independent of
    // the order of insertion.
    QStringList codesOf(const QString& table, const QString& where = QString())
    {
        return column(QStringLiteral("Select KNO From %1 %2 Order By KNO").arg(table, where));
    }
    QoOperatorReader m_oldReader;
    CTestWriteServices rights;
};

TEST_P(ItemDlgTest, AfterOkTheDialogOpensAgainUnderTheSameParentAndCancelEnds)
{
    putChart();
    ScriptedItemDlg dlg(691, &db);
    dlg.SetTable(TestCode(), 0);
    CQosetList list;
    list.Setup(&db, TestCode(), 0, 0);
    list.SetItemDialog(&dlg);
    list.Record().SetParent("01");
    list.Reload();
    // Two steps give three showings: 03 and 04 are saved, then 05 is offered and cancelled, so
    // 0105 is never written.
    dlg.steps.push_back([](ScriptedItemDlg& d) { d.Enter(d.NameEdit(), "应收"); });
    dlg.steps.push_back([](ScriptedItemDlg& d) { d.Enter(d.NameEdit(), "预付"); });
    list.AddItem();
    EXPECT_EQ(dlg.shown, 3);
    EXPECT_EQ(dlg.parents, QStringList({"01", "01", "01"}));
    EXPECT_EQ(dlg.codes, QStringList({"03", "04", "05"}));
    EXPECT_EQ(codesOf("TestCode", "Where FNO='01'"), QStringList({"0101", "0102", "0103", "0104"}));
    // The list shows the level with the last record added selected.
    ASSERT_EQ(list.topLevelItemCount(), 4);
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(list.selectedItems().first()->text(0), "04");

    // In all levels the new record goes under the selected one.
    CQosetList all;
    all.Setup(&db, TestCode(), 0, 1);
    all.SetItemDialog(&dlg);
    all.Reload();
    all.topLevelItem(all.topLevelItemCount() - 1)->setSelected(true); // 02
    // The same dialog served the first list, so its notes pile up; without the reset
    // parents.first() would still be "01".
    dlg.shown = 0;
    dlg.parents.clear();
    dlg.steps.push_back([](ScriptedItemDlg& d) { d.Enter(d.NameEdit(), "短期借款"); });
    all.AddItem();
    EXPECT_EQ(dlg.shown, 2);
    EXPECT_EQ(dlg.parents.first(), "02");
    EXPECT_EQ(codesOf("TestCode", "Where FNO='02'"), QStringList({"0201"}));

    // Another add, beside the record just added: its name is not offered to be typed onto.
    dlg.names.clear();
    dlg.steps.push_back([](ScriptedItemDlg& d) { d.Enter(d.NameEdit(), "农行"); });
    all.AddItem();
    EXPECT_EQ(dlg.names, QStringList({QString(), QString()}));
    // The condition finds the new record either below 0201 or beside it as 02 plus two characters,
    // so the test does not fix which of the two places it takes. 0201 itself matches the second
    // part and sorts first.
    EXPECT_EQ(column("Select NA From TestCode Where FNO='0201' Or KNO Like '02__' Order By KNO"),
              QStringList({"短期借款", "农行"}));
}

TEST_P(ItemDlgTest, TheCodeSegmentIsLimitedByTheCodeWidthBelowTheParent)
{
    // The parent 1001 uses four characters. Width 8 leaves 8 - 4 = 4; width 40 would leave 36, but
    // the segment is expected to stop at 20.
    struct Case {
        CQoset table;
        int limit;
    } cases[] = {{recordOf<CTestWidthClass<8>>(), 4}, {recordOf<CTestWidthClass<40>>(), 20}};
    for (Case& c : cases) {
        ASSERT_TRUE(create(c.table)) << db.GetLastError().toStdString();
        putRow(c.table, "10", "", "资产");
        putRow(c.table, "1001", "10", "现金");
        ScriptedItemDlg dlg(691, &db);
        prepare(dlg, c.table, CQosetModifyDlg::ModeAdd, QString(), "1001");
        // No step is queued, so the dialog is shown once and cancelled; its edits keep their
        // settings and are read afterwards.
        dlg.DoModal();
        EXPECT_EQ(dlg.CodeEdit()->FirstLimit(), c.limit) << c.table.GetTableName(0).toStdString();
        EXPECT_EQ(dlg.CodeEdit()->InputFormat(), "STRING DIGIT");
        EXPECT_EQ(dlg.parents, QStringList({"1001"}));
        // The code and name labels lead to their boxes, so "&D." and "&M." show as mnemonics.
        int buddies = 0;
        for (const QLabel* label : dlg.findChildren<QLabel*>())
            buddies += label->buddy() == dlg.CodeEdit() || label->buddy() == dlg.NameEdit();
        EXPECT_EQ(buddies, 2);
    }
}

// The first record of a level fixes how long that level's codes are: the operator is told the
// length and where to change it, once; the next record of the level says nothing.
TEST_P(ItemDlgTest, TheFirstRecordOfALevelTellsTheLengthItFixes)
{
    putChart();
    ScriptedItemDlg dlg(691, &db);
    prepare(dlg, TestCode(), CQosetModifyDlg::ModeAdd, QString(), "010101");
    dlg.steps.push_back([](ScriptedItemDlg& d) {
        // Replaces the proposed segment with one of three characters, giving 010101 + 001 =
        // 010101001 and fixing the level at three.
        d.CodeEdit()->setText("001");
        d.Enter(d.NameEdit(), "零钱");
    });
    const auto lengthNotes = [this] {
        return rec.messages.filter(QStringLiteral("修改代码级长"));
    };
    rec.messages.clear();
    ASSERT_EQ(dlg.DoModal(), QDialog::Accepted);
    // The table may say more of its own (the first unit of a level inherits its parent's books).
    ASSERT_EQ(lengthNotes().size(), 1) << rec.messages.join(u'|').toStdString();
    EXPECT_TRUE(lengthNotes().first().contains("“010101001”")) << lengthNotes().first().toStdString();
    EXPECT_TRUE(lengthNotes().first().contains("3位")) << lengthNotes().first().toStdString();

    ScriptedItemDlg next(691, &db);
    prepare(next, TestCode(), CQosetModifyDlg::ModeAdd, QString(), "010101");
    // Only the name is typed: the proposed segment must already follow the new length, 002 after
    // 001, for 010101002 to be saved.
    next.steps.push_back([](ScriptedItemDlg& d) { d.Enter(d.NameEdit(), "备用金"); });
    rec.messages.clear();
    ASSERT_EQ(next.DoModal(), QDialog::Accepted);
    EXPECT_TRUE(lengthNotes().isEmpty()) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(codesOf("TestCode", "Where FNO='010101'"), QStringList({"010101001", "010101002"}));
}

TEST_P(ItemDlgTest, AMnemonicOfDigitsOnlyIsRefused)
{
    const CQoset table = recordOf<CTestZjmClass>();
    ASSERT_TRUE(create(table)) << db.GetLastError().toStdString();
    ScriptedItemDlg dlg(691, &db);
    prepare(dlg, table, CQosetModifyDlg::ModeAdd, QString(), QString());
    bool stayed = false;
    dlg.steps.push_back([&](ScriptedItemDlg& d) {
        d.NameEdit()->setText("现金");
        // The first OK is refused and the dialog stays open, so the second Enter below corrects
        // the mnemonic in the same showing. The table ends with the single row A12, which shows
        // that the refused attempt wrote nothing.
        d.Enter(d.MnemonicEdit(), "123");
        stayed = d.isVisible();
        EXPECT_EQ(d.CodeEdit()->text(), "01") << "the code is shown as a segment again";
        d.Enter(d.MnemonicEdit(), "A12");
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_EQ(rec.messages.first(), "助记码不能全为数字！");
    EXPECT_EQ(column("Select ZJM From TestZjm"), QStringList({"A12"}));

    // An empty mnemonic becomes the initials of the name when the field is entered.
    ScriptedItemDlg next(691, &db);
    prepare(next, table, CQosetModifyDlg::ModeAdd, QString(), QString());
    next.steps.push_back([](ScriptedItemDlg& d) {
        d.NameEdit()->setText("银行存款");
        // Calls the focus handler directly and does not press OK. Only a non-empty result is
        // checked, not which initials it holds.
        d.OnMnemonicFocus();
        EXPECT_FALSE(d.MnemonicEdit()->text().isEmpty());
    });
    next.DoModal();
}

TEST_P(ItemDlgTest, TheOperatorDecidesBetweenAPublicAndAPrivateRecord)
{
    putUnits();
    for (int answer : {QoAnswerYes, QoAnswerNo}) {
        // Empties the table for each answer, so the unit query at the end returns just the row
        // saved in this pass.
        ASSERT_TRUE(db.Execute("Delete From TestCode"));
        ScriptedItemDlg dlg(691, &db);
        prepare(dlg, TestCode(), CQosetModifyDlg::ModeAdd, QString(), QString(), "0102");
        rec.answers.push_back(answer);
        dlg.steps.push_back([](ScriptedItemDlg& d) { d.Enter(d.NameEdit(), "资产"); });
        // Questions from the first pass stay in rec, so the count is compared with its value
        // before the dialog ran.
        const qsizetype asked = rec.questions.size();
        EXPECT_EQ(dlg.DoModal(), QDialog::Accepted) << rec.messages.join(u'|').toStdString();
        ASSERT_EQ(rec.questions.size(), asked + 1);
        EXPECT_EQ(rec.questions.last(), "此单位是公有单位吗？\n\n选“是”，公有单位\n选“否”，当前单位的私有单位");
        // Yes stores an empty unit, which makes the row public; No stores the dialog's unit 0102.
        EXPECT_EQ(column("Select HDO From TestCode"), QStringList({answer == QoAnswerYes ? "" : "0102"}));
    }
}

TEST_P(ItemDlgTest, ASameNameIsSavedAfterYesInASecondAttempt)
{
    putChart();
    ScriptedItemDlg dlg(691, &db);
    prepare(dlg, TestCode(), CQosetModifyDlg::ModeAdd, QString(), "01");
    // The name already belongs to 0101, so each OK asks again. No keeps the dialog open with the
    // segment 03 still in place, and Yes to the second OK saves 0103 beside 0101.
    rec.answers.push_back(QoAnswerNo);
    rec.answers.push_back(QoAnswerYes);
    bool keptAfterNo = false;
    dlg.steps.push_back([&](ScriptedItemDlg& d) {
        d.Enter(d.NameEdit(), "现金");
        keptAfterNo = d.isVisible() && d.CodeEdit()->text() == "03";
        d.OnOK();
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_TRUE(keptAfterNo);
    ASSERT_EQ(rec.questions.size(), 2);
    EXPECT_TRUE(rec.questions.first().contains("0101 现金")) << rec.questions.first().toStdString();
    EXPECT_EQ(column("Select KNO From TestCode Where NA='现金' Order By KNO"), QStringList({"0101", "0103"}));
    EXPECT_EQ(dlg.Record().GetCode(), "0103");
}

TEST_P(ItemDlgTest, ModifyShowsTheSegmentAndSavesTheChange)
{
    putChart();
    ScriptedItemDlg dlg(691, &db);
    prepare(dlg, TestCode(), CQosetModifyDlg::ModeModify, "0101", "01");
    dlg.steps.push_back([](ScriptedItemDlg& d) {
        EXPECT_EQ(d.windowTitle(), "修改：测试科目");
        EXPECT_EQ(d.NameEdit()->text(), "现金");
        EXPECT_EQ(d.SubItemCount(), 1);
        d.Enter(d.NameEdit(), "现金及等价物");
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    // Record 0101 is shown without its parent's 01, leaving the segment 01.
    EXPECT_EQ(dlg.codes, QStringList({"01"}));
    EXPECT_EQ(column("Select NA From TestCode Where KNO='0101'"), QStringList({"现金及等价物"}));

    // A record or a parent that is not there: the dialog does not open.
    ScriptedItemDlg gone(691, &db);
    prepare(gone, TestCode(), CQosetModifyDlg::ModeModify, "0199", "01");
    EXPECT_EQ(gone.DoModal(), QDialog::Rejected);
    // The missing record is detected before the first showing, so no step could run; the operator
    // gets only the message.
    EXPECT_EQ(gone.shown, 0);
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_EQ(rec.messages.last(), "待修改单位“0199”不存在！");
    ScriptedItemDlg orphan(691, &db);
    prepare(orphan, TestCode(), CQosetModifyDlg::ModeAdd, QString(), "09");
    EXPECT_EQ(orphan.DoModal(), QDialog::Rejected);
    EXPECT_EQ(rec.messages.last(), "当前上级单位“09”不存在！");
}

TEST_P(ItemDlgTest, TheOperatorTreeShowsTheGrantsAndSavesThemWithTheRecord)
{
    const CQoset table = recordOf<CTestRightsClass>();
    ASSERT_TRUE(create(table)) << db.GetLastError().toStdString();
    putRow(table, "01", "", "资产");
    putRow(table, "0101", "01", "现金");
    putRow(table, "0102", "01", "银行");
    // Operator 102 gets a row for the child 0101 only. Seen from 01 that gives him state 1, while
    // 101 and 103, for whom no row is inserted, show 2; the mixture makes the box for all
    // operators partial.
    ASSERT_TRUE(db.Execute("Insert Into TabOpr(HDO,TNA,KNO,OPR) Values('','TestRights','0101','102')"));

    ScriptedItemDlg dlg(691, &db);
    prepare(dlg, table, CQosetModifyDlg::ModeModify, "01", QString());
    QList<int> checks;
    dlg.steps.push_back([&](ScriptedItemDlg& d) {
        for (int i = 0; i < d.Operators()->topLevelItemCount(); ++i)
            checks << GetTreeItemCheck(d.Operators()->topLevelItem(i));
        EXPECT_EQ(d.AllOperators()->checkState(), Qt::PartiallyChecked);
        // 102 no longer holds 01.
        d.Operators()->ClickCheckBox(d.Operators()->topLevelItem(1));
        d.OnOK();
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(checks, QList<int>({2, 1, 2}));
    // His grant under it went with the save.
    EXPECT_EQ(column("Select OPR From TabOpr"), QStringList());

    // A grant that cannot be written leaves the new record unsaved.
    ScriptedItemDlg add(691, &db);
    prepare(add, table, CQosetModifyDlg::ModeAdd, QString(), "01");
    add.steps.push_back([&](ScriptedItemDlg& d) {
        EXPECT_EQ(d.AllOperators()->checkState(), Qt::Checked);
        // Takes 103 out of a fully checked list, so the new record has grants that differ from the
        // default.
        d.Operators()->ClickCheckBox(d.Operators()->topLevelItem(2));
        EXPECT_EQ(d.AllOperators()->checkState(), Qt::PartiallyChecked);
        // Dropped inside the step, after the dialog has loaded its operators and before OK, so the
        // failure falls in the save and not in the opening.
        ASSERT_TRUE(db.Execute("Drop Table TabOpr"));
        d.Enter(d.NameEdit(), "应收");
    });
    EXPECT_EQ(add.DoModal(), QDialog::Rejected);
    // Record and grants are saved together or not at all: 0103 must not remain once its grants
    // have failed.
    EXPECT_EQ(codesOf("TestRights"), QStringList({"01", "0101", "0102"}));
}

TEST_P(ItemDlgTest, TheTreeAddsUnderTheSelectedNodeAndTheRootAddsAtTheTop)
{
    putChart();
    ScriptedItemDlg dlg(691, &db);
    dlg.SetTable(TestCode(), 0);
    CQosetTree tree;
    tree.Setup(&db, TestCode(), 0);
    tree.SetItemDialog(&dlg);
    tree.FillItems();
    // The first top-level item is the root, not a record, so the new record gets an empty parent
    // and the next free top code, 03 after 01 and 02.
    tree.setCurrentItem(tree.topLevelItem(0));
    dlg.steps.push_back([](ScriptedItemDlg& d) { d.Enter(d.NameEdit(), "权益"); });
    tree.AddItem();
    EXPECT_EQ(dlg.codes.first(), "03");
    EXPECT_EQ(codesOf("TestCode", "Where FNO=''"), QStringList({"01", "02", "03"}));
    // Adding moves the current item to the new node, and OpenItem below relies on that to modify
    // 03.
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(CQosetTree::NodeCode(tree.currentItem()), "03");

    // Open modifies the selected node's record.
    dlg.steps.push_back([](ScriptedItemDlg& d) { d.Enter(d.NameEdit(), "所有者权益"); });
    tree.OpenItem();
    EXPECT_EQ(column("Select NA From TestCode Where KNO='03'"), QStringList({"所有者权益"}));
    // The node text is refreshed as well as the row; only its ending is compared, since the name
    // is not the whole text.
    EXPECT_TRUE(tree.currentItem()->text(0).endsWith("所有者权益"));
}

QOLT_ENGINE_SUITE(ItemDlgTest);

} // namespace
