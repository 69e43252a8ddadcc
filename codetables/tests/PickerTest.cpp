/*
 * Checks what combos, check lists and trees offer from a small code table, with and without rights
 * granted on its codes. The fixture creates the table afresh and inserts three rows, 01 with 0101
 * and 0102 below it. The check list does not wait for a person: a replacement runner stores the
 * entries it was given and cancels. Tests then change the outcome by adding rights rows or by
 * making the computation of rights fail.
 */
#include "UnitFixture.h"

#include "codetables/CodeCombos.h"
#include "codetables/CodeTrees.h"
#include "controls/dialogs/CheckListDlg.h"
#include "controls/dialogs/CTreeCombo.h"

#include <QComboBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Called without arguments it gives an empty record, which tells the functions under test which
// table is meant rather than which row.
CQoset picked(const QString& code = QString(), const QString& parent = QString(), const QString& name = QString())
{
    CQoset r(QoTableClassOf<CTestRightsClass>());
    r.InitSchema();
    r.SetCode(code);
    r.SetParent(parent);
    r.SetName(name);
    return r;
}

} // namespace

class PickerTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(create(picked()));
        const std::pair<const char*, const char*> rows[] = {{"01", ""}, {"0101", "01"}, {"0102", "01"}};
        for (const auto& [code, parent] : rows) {
            CQoset r = picked(code, parent, QStringLiteral("项目") + code);
            ASSERT_TRUE(CQordsSql::Insert(r, &db, 0)) << db.GetLastError().toStdString();
        }
        // The lambda holds `this`, so TearDown has to put the old runner back before the fixture
        // goes away. Rejecting the dialog is why the choosing function returns 0 in the tests
        // below.
        oldRunner = SetQoCheckListRunner([this](CVrlCheckDlg& dlg) {
            offered << dlg.m_entries;
            dlg.reject();
        });
    }
    void TearDown() override
    {
        SetQoCheckListRunner(oldRunner);
        UnitTest::TearDown();
    }
    void grant(const QString& code, const QString& opr)
    {
        // One row closes a code to operators without a row of their own: after grant("0101",
        // "102") operator 101 loses 0101 but keeps 01 and 0102, which have no rows.
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into TabOpr(HDO,TNA,KNO,OPR) Values('','TestRights',%1,%2)")
                                   .arg(QuoteText(code), QuoteText(opr))));
    }
    QList<QStringList> offered;
    QoCheckListRunner oldRunner;
};

TEST_P(PickerTest, AComboOfOneRowIsDisabledAndAnUnknownCodeSelectsTheFirstItem)
{
    QComboBox combo;
    CQoset r = picked();
    QList<CQords> one;
    one << picked("01", "", "资产");
    QString selected = "01";
    EXPECT_EQ(FillComboItems(r, &combo, &selected, 0, &db, "", "", 1, &one), 1);
    EXPECT_FALSE(combo.isEnabled());
    EXPECT_EQ(combo.currentText(), QStringLiteral("01 资产"));

    selected = "99";
    // Without a ready list the three rows come from the table. 99 is not among them, so item 0 is
    // selected and `selected` itself is rewritten to 01.
    EXPECT_EQ(FillComboItems(r, &combo, &selected, 0, &db, "", "", 1), 3);
    EXPECT_TRUE(combo.isEnabled());
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(selected, QStringLiteral("01"));

    selected = "0102";
    // With 3 as the fourth argument two items precede the rows, yet the result still counts just
    // the three rows.
    EXPECT_EQ(FillComboItems(r, &combo, &selected, 3, &db, "", "", 1), 3);
    EXPECT_EQ(combo.itemText(0), QString());
    EXPECT_EQ(combo.itemText(1), QStringLiteral("?? 保持原状"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("0102 项目0102"));
}

// The empty choice stands for every record: it is offered only to an operator who holds them
// all.
TEST_P(PickerTest, TheEmptyChoiceIsOfferedOnlyWhenNothingWasFilteredOut)
{
    CQoset r = picked();
    EXPECT_EQ(ChooseGrantedCodeRecord(r, &db, "", "", "101", "", "请选择", 1), 0);
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.last(), (QStringList{" ", "01 项目01", "0101 项目0101", "0102 项目0102"}));

    grant("0101", "102");
    EXPECT_EQ(ChooseGrantedCodeRecord(r, &db, "", "", "101", "", "请选择", 1), 0);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered.last(), (QStringList{"01 项目01", "0102 项目0102"}));

    // 102 holds 0101 by his row and the rest is open to all: every row is his.
    EXPECT_EQ(ChooseGrantedCodeRecord(r, &db, "", "", "102", "", "请选择", 1), 0);
    EXPECT_EQ(offered.last(), (QStringList{" ", "01 项目01", "0101 项目0101", "0102 项目0102"}));
}

// Grants that cannot be computed offer nothing of the table.
TEST_P(PickerTest, PickersOfferNothingWhenGrantsCannotBeComputed)
{
    grant("0101", "102");
    qoset.operatorsFail = true;
    CQoset r = picked();
    EXPECT_EQ(ChooseGrantedCodeRecord(r, &db, "", "", "101", "", "请选择", 1), 0);
    // The runner was not even called: a list opened without rows would still have added an entry
    // here.
    EXPECT_TRUE(offered.isEmpty());
    CTreeCombo tree;
    QString selected;
    EXPECT_EQ(FillCodeTree(r, &db, 0, "", "101", &tree, nullptr, "全部", "", &selected, nullptr, 1), -1);

    qoset.operatorsFail = false;
    EXPECT_EQ(FillCodeTree(r, &db, 0, "", "101", &tree, nullptr, "全部", "", &selected, nullptr, 1), 1);
    QStringList items;
    for (QTreeWidgetItemIterator it(&tree.Tree()); *it; ++it)
        items << (*it)->text(0);
    // Below 01 the tree shows only what the code adds to its parent's, so 0102 reads 02. 0101 is
    // missing because the tree is filled for 101 and the grant is 102's.
    EXPECT_EQ(items, (QStringList{" 全部", "01 项目01", "02 项目0102"}));
}

QOLT_ENGINE_SUITE(PickerTest);
