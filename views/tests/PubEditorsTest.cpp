/*
 * Google Test cases for the editors of a form template's columns, head blocks and head fields,
 * driven without opening a window. A test opens an editor on a template list, sets its controls
 * from code and calls CheckAndAccept, which returns 1 once the change is in that list, or 0 after
 * a message. The document passed beside the list supplies the defaults that bound the fixed
 * columns and fields. Messages are collected by a recorder, so a test can compare their exact text
 * and order.
 */
#include "views/tests/FakeTableDoc.h"

#include "controls/dialogs/CQoEdit.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "views/PubEditors.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// A document whose default columns are the first two of the template.
class CEditorDoc : public CFakeTableDoc {
public:
    void DefineColumns(CQoFormList& form) override
    {
        // Clearing first keeps the defaults at two columns however often they are defined.
        form.columns.clear();
        AddFormColumn(form.columns, 101, 1208, 0, 0, QStringLiteral("摘要"));
        // 1512 packs two widths as display * 100 + edit, here 15 and 12; the fixed-column test
        // meets them as the upper bounds of its two width boxes.
        AddFormColumn(form.columns, 102, 1512, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
    }
    void DefineHeadNotes(CQoFormList& form) override
    {
        // In the same way 1230 is an edit box length of 12 before a position of 30. The head field
        // test relies on both numbers.
        form.headNotes.clear();
        AddFormHeadNote(form.headNotes, 0, 0, 1230, 1, 1, QStringLiteral("单位"), QStringLiteral("#co_name"));
    }
};

// Gives each test a six-column template: the two default columns, then four formula columns named
// 栏3 to 栏6.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.AddColumn(101, 1208, 0, 0, QStringLiteral("摘要"));
        doc.AddColumn(102, 1512, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
        for (int i = 3; i <= 6; ++i)
            doc.AddColumn(100, 1010, 2, 2, QStringLiteral("栏%1/NUMBER/RIGHT/0/0/1/#c1").arg(i));
        // Two header rows over six columns make the 12 head cells that the block test fills up.
        doc.Form().SetTopNum(2);
        doc.Finish({});
        // The tests edit this copy, so the document's own template stays as it was built.
        form.CopyTemplate(doc.Form());
    }
    QStringList names() const
    {
        QStringList n;
        for (const CQoFormFormula& c : form.columns)
            n << c.GetName();
        return n;
    }

    // Declared first, so it is constructed before the document and the form and destroyed after
    // them.
    MessageRecorder recorder;
    CEditorDoc doc;
    CQoFormList form;
};

TEST_F(EditorTest, ANewColumnIsANumberFormulaColumnTenWideWithTwoDecimals)
{
    // Adding at index 0 puts the new column in front of the first one; the editor starts with that
    // column's name but not with its kind or widths.
    CQoPubPage2ModifyDlg dlg(&form, &doc, true, 0);
    EXPECT_EQ(dlg.m_name->currentText(), QStringLiteral("摘要"));
    EXPECT_TRUE(dlg.m_number->isChecked());
    EXPECT_TRUE(dlg.m_right->isChecked());
    EXPECT_EQ(dlg.m_kind->currentText(), QStringLiteral("公式栏"));
    EXPECT_EQ(dlg.m_display.Value(), 10);
    EXPECT_EQ(dlg.m_editWidth.Value(), 10);
    EXPECT_EQ(dlg.m_less.Value(), 2);
    EXPECT_EQ(dlg.m_more.Value(), 2);
    // Six columns exist, so a new one may take any place up to the seventh.
    EXPECT_EQ(dlg.m_order.high, 7);
    EXPECT_FALSE(dlg.m_formulaButton->isVisibleTo(&dlg));
    dlg.m_name->setCurrentText(QStringLiteral("新栏"));
    dlg.m_total->setCurrentIndex(2); // "水平运算产生" on a formula column
    ASSERT_EQ(dlg.CheckAndAccept(), 1) << recorder.messages.join(u'|').toStdString();
    ASSERT_EQ(form.columns.size(), 7);
    const CQoFormFormula& added = form.columns[0];
    EXPECT_EQ(added.GetName(), QStringLiteral("新栏"));
    EXPECT_EQ(added.Type(), 100);
    // The packed widths again: 10 * 100 + 10.
    EXPECT_EQ(added.Fact(), 1010);
    const QoColumnSpec spec = added.GetProperties();
    EXPECT_EQ(spec.valueType, QStringLiteral("NUMBER"));
    EXPECT_EQ(spec.alignment, QStringLiteral("RIGHT"));
    EXPECT_EQ(spec.kind, 1);
    // The stored mode is not the index of the box: entry 2, chosen on a formula column, is kept as
    // 1.
    EXPECT_EQ(spec.totalMode, 1);
}

TEST_F(EditorTest, TheColumnChecksRefuseInTheirOrder)
{
    // Each case spoils one thing in 栏3, the column at index 2, and names the message expected for
    // it. Order 7, allowed when adding, is past the end here because a changed column stays one of
    // six.
    struct Case {
        std::function<void(CQoPubPage2ModifyDlg&)> change;
        const char* message;
    } const cases[] = {
        {[](CQoPubPage2ModifyDlg& d) { d.m_name->setCurrentText(QStringLiteral("  ")); }, "栏名不能为空，重输！"},
        {[](CQoPubPage2ModifyDlg& d) { d.m_order.SetValue(7); }, "栏顺序号超界！"},
        {[](CQoPubPage2ModifyDlg& d) { d.m_display.SetValue(61); }, "显示宽度超界！"},
        {[](CQoPubPage2ModifyDlg& d) { d.m_editWidth.SetValue(0); }, "编辑宽度超界！"},
        {[](CQoPubPage2ModifyDlg& d) { d.m_less.SetValue(7); }, "至少保留小数位数不合适！"},
        {[](CQoPubPage2ModifyDlg& d) {
             // A maximum of 2 below a minimum of 3 is refused at the maximum, since 3 itself is a
             // possible minimum.
             d.m_less.SetValue(3);
             d.m_more.SetValue(2);
         },
         "最多保留小数位数不合适！"},
        {[](CQoPubPage2ModifyDlg& d) {
             // The name grows along with the formula, 30 and 180 characters, 210 together, and the
             // refusal expected is the one about the formula.
             d.m_formula->setText(QString(180, u'x'));
             d.m_name->setCurrentText(QString(30, u'名'));
         },
         "公式长度超界！"},
    };
    for (const Case& c : cases) {
        // A recorder of its own for each case, so that the list compared below holds this case's
        // message and nothing from earlier ones.
        MessageRecorder rec;
        CQoFormList copy;
        copy.CopyTemplate(form);
        CQoPubPage2ModifyDlg dlg(&copy, &doc, false, 2);
        c.change(dlg);
        EXPECT_EQ(dlg.CheckAndAccept(), 0) << c.message;
        EXPECT_EQ(rec.messages, QStringList{QString::fromUtf8(c.message)});
        // A refused check must leave the list untouched, not half changed.
        EXPECT_TRUE(copy.SameTemplate(form)) << c.message;
    }
}

TEST_F(EditorTest, LeavingTheMinimumDecimalsKeepsAMaximumPossibleUpToSix)
{
    CQoPubPage2ModifyDlg dlg(&form, &doc, false, 2);
    dlg.m_less.SetValue(5);
    // Nothing takes the focus here, so the handler for leaving the box is called directly. Raising
    // the minimum from 2 to 5 lifts the maximum to 5 and narrows its range to 5..6.
    dlg.OnLessLeft();
    EXPECT_EQ(dlg.m_more.Value(), 5);
    EXPECT_EQ(dlg.m_more.low, 5);
    EXPECT_EQ(dlg.m_more.high, 6);
    dlg.m_more.SetValue(6);
    EXPECT_EQ(dlg.CheckAndAccept(), 1) << recorder.messages.join(u'|').toStdString();
    EXPECT_EQ(form.columns[2].Less(), 5);
    EXPECT_EQ(form.columns[2].More(), 6);
}

TEST_F(EditorTest, AFixedColumnKeepsItsKindAndIsBoundByItsDefaultWidths)
{
    // Index 1 is 金额, one of the two default columns, so its kind cannot be changed and its bounds
    // come from 1512.
    CQoPubPage2ModifyDlg dlg(&form, &doc, false, 1);
    EXPECT_FALSE(dlg.m_kind->isEnabled());
    EXPECT_FALSE(dlg.m_text->isEnabled());
    EXPECT_EQ(dlg.m_display.high, 15);
    EXPECT_EQ(dlg.m_editWidth.high, 12);
    dlg.m_display.SetValue(16);
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    // A refusal does not end the editor: the same one accepts once the width is back within 15.
    dlg.m_display.SetValue(14);
    EXPECT_EQ(dlg.CheckAndAccept(), 1);
    EXPECT_EQ(form.columns[1].GetProperties().kind, 0);
    // Only the display width changed, so 1512 becomes 1412.
    EXPECT_EQ(form.columns[1].Fact(), 1412);

    // A fixed column moved past the defaults takes the bounds of a new column.
    form.columns.move(0, 4);
    // The bounds go by place, not by identity: 摘要 now stands at index 4, behind the two default
    // places, and may be 60 wide although its own default is 12.
    CQoPubPage2ModifyDlg beyond(&form, &doc, false, 4);
    EXPECT_EQ(beyond.m_display.high, 60);
}

TEST_F(EditorTest, MovingAColumnFromFiveToTwoShiftsTheColumnsBetween)
{
    // The constructor counts from 0 and the order box from 1, so index 4 is the fifth column, 栏5.
    // Taking it out and putting it in at place 2 moves 金额, 栏3 and 栏4 one place to the right, while
    // 摘要 and 栏6 stay.
    CQoPubPage2ModifyDlg dlg(&form, &doc, false, 4);
    dlg.m_order.SetValue(2);
    ASSERT_EQ(dlg.CheckAndAccept(), 1);
    EXPECT_EQ(dlg.Order(), 2);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("摘要"), QStringLiteral("栏5"), QStringLiteral("金额"),
                                    QStringLiteral("栏3"), QStringLiteral("栏4"), QStringLiteral("栏6")}));
}

TEST_F(EditorTest, BlocksFindTheFirstFreeCellAndRefuseOverlaps)
{
    form.topWords.clear();
    // Six shown columns, two header rows: everything but (6, 2) covered.
    CQoFormTopWord b;
    // The numbers are left column, top row, right column and bottom row, counted from 1 with both
    // ends included.
    b.Set(1, 1, 6, 1, QStringLiteral("表头"));
    form.topWords << b;
    b.Set(1, 2, 5, 2, QStringLiteral("下"));
    form.topWords << b;
    {
        CQoPubPage3ColPreModifyDlg dlg(&form, &doc, true, 0);
        ASSERT_FALSE(dlg.IsExhausted());
        EXPECT_EQ(QList<int>({dlg.m_col1.Value(), dlg.m_row1.Value(), dlg.m_col2.Value(), dlg.m_row2.Value()}),
                  QList<int>({6, 2, 6, 2}));
        dlg.m_words->setCurrentText(QStringLiteral("末"));
        // Reaching into the block left of it by one cell.
        dlg.m_col1.SetValue(5);
        // Columns 5 to 6 of row 2 would take cell (5, 2), which the second block already holds.
        EXPECT_EQ(dlg.CheckAndAccept(), 0);
        EXPECT_EQ(recorder.messages.value(0), QStringLiteral("当前定义的单元块与已定义的重叠！"));
        dlg.m_col1.SetValue(6);
        EXPECT_EQ(dlg.CheckAndAccept(), 1);
    }
    recorder.messages.clear();
    // The blocks now cover 6 + 5 + 1 = 12 cells, the whole head, so an editor for a new block has
    // nowhere to start. It reports this while being constructed, and RunTemplateEditor then
    // returns false.
    CQoPubPage3ColPreModifyDlg full(&form, &doc, true, 0);
    EXPECT_TRUE(full.IsExhausted());
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("栏头单元块已被定义完毕！")});
    EXPECT_FALSE(RunTemplateEditor(&full));

    // A changed block does not overlap itself.
    recorder.messages.clear();
    CQoPubPage3ColPreModifyDlg change(&form, &doc, false, 1);
    change.m_words->setCurrentText(QStringLiteral("下方"));
    EXPECT_EQ(change.CheckAndAccept(), 1) << recorder.messages.join(u'|').toStdString();
    EXPECT_EQ(form.topWords[1].Words(), QStringLiteral("下方"));
}

TEST_F(EditorTest, HeadFieldsRefuseASecondFieldAtOnePlaceOnlyWhenAdding)
{
    AddFormHeadNote(form.headNotes, 0, 0, 1230, 1, 1, QStringLiteral("单位"), QStringLiteral("#co_name"));
    // This second field has no 12 before its position and is not an edit box field, so its length
    // box is disabled further down.
    AddFormHeadNote(form.headNotes, 0, 0, 60, 1, 0, QStringLiteral("日期"), QStringLiteral("#yy"));
    {
        CQoPubPage4HTModifyDlg dlg(&form, &doc, true, 0);
        dlg.m_note->setText(QStringLiteral("制表"));
        dlg.m_words->setCurrentText(QStringLiteral("#cur_opr_name"));
        dlg.m_position.SetValue(30);
        // Position 30 belongs to the first field, whose 1230 ends in 30.
        EXPECT_EQ(dlg.CheckAndAccept(), 0);
        EXPECT_EQ(recorder.messages.value(0), QStringLiteral("该字域的位置已存在!"));
        dlg.m_position.SetValue(90);
        dlg.m_foot->setChecked(true);
        EXPECT_EQ(dlg.CheckAndAccept(), 1);
        EXPECT_EQ(form.headNotes.last().IsTail(), 1);
        EXPECT_EQ(form.headNotes.last().Percent(), 90);
    }
    // The comparison at the end expects a single message, so those of the adding part must go
    // first.
    recorder.messages.clear();
    // A changed field may move onto another's place, but not take its prompt.
    CQoPubPage4HTModifyDlg change(&form, &doc, false, 1);
    EXPECT_FALSE(change.m_length.edit->isEnabled());
    change.m_position.SetValue(30);
    EXPECT_EQ(change.CheckAndAccept(), 1) << recorder.messages.join(u'|').toStdString();
    // A new editor on the same field, now at position 30 as well; the prompt 单位 is held by the
    // field at index 0.
    CQoPubPage4HTModifyDlg rename(&form, &doc, false, 1);
    rename.m_note->setText(QStringLiteral("单位"));
    EXPECT_EQ(rename.CheckAndAccept(), 0);
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("该字域提示已存在!")});
    // The document's own field is bound by its default edit box.
    CQoPubPage4HTModifyDlg system(&form, &doc, false, 0);
    EXPECT_FALSE(system.m_note->isEnabled());
    EXPECT_EQ(system.m_length.high, 12);
}

} // namespace
