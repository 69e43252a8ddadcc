/*
 * Drives the template property sheet against a test database. The fixture stores template 7401/3;
 * a test opens the sheet on the document, changes the sheet's edited copy or its controls, ends
 * with OK or the reset to defaults, and reads the tables back. OK asks about uncovered head cells,
 * refuses a number in use, then stores the template and one log row. Questions are answered from a
 * queue in the recorder, so an answer has to be pushed before the call that asks.
 */
#include "documents/tests/DocTestFixture.h"
#include "views/tests/PrintTestSupport.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "foundation/util/tests/PrintQString.h"
#include "shell/QoLog.h"
#include "tests/support/MessageRecorder.h"
#include "views/PubEditors.h"
#include "views/PublicSheet.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// A document with default columns, whose stored template a test changes through the sheet.
class CSheetDoc : public CFakeTableDoc {
public:
    void DefineColumns(CQoFormList& form) override
    {
        form.columns.clear();
        AddFormColumn(form.columns, 101, 1010, 0, 0, QStringLiteral("摘要"));
        AddFormColumn(form.columns, 102, 1212, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
    }
    // Agrees to every change by returning 1 and keeps the kinds in the order asked, which lets a
    // test see what the sheet submitted.
    int AcceptTemplateChange(int, int kind, int, const CQoFormList&, const CQoFormList&) override
    {
        kinds << kind;
        return 1;
    }
    QList<int> kinds;
};

// Keeps a document and its stored template in step before each test; the tests then compare what
// the sheet wrote with this state.
class PublicSheetTest : public DocDbTest {
protected:
    void SetUp() override
    {
        DocDbTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's SetUp. Without this
        // check the lines below would go on with a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The same operator number, 102, stands in the NoMenu row inserted below.
        grantAllRights(QStringLiteral("102"));
        doc.Form().SetKeys(7401, 3);
        doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
        doc.AddColumn(102, 1212, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
        // One block over each column covers the single head row, so OK has nothing to ask until a
        // test removes a block or adds a column.
        doc.AddBlock(1, 1, 1, 1, QStringLiteral("摘要"));
        doc.AddBlock(2, 1, 2, 1, QStringLiteral("金额"));
        doc.Form().SetName(QStringLiteral("收支明细"));
        doc.Finish({{QStringLiteral("收入"), QStringLiteral("10")}});
        doc.SetDb(&db);
        ASSERT_TRUE(doc.Form().SaveTemplateAs(&db, 7401, 3, true)) << db.GetLastError().toStdString();
        // Another stored template of the same kind, and a disabled menu of this one.
        CQoFormList other;
        // Occupies number 4, which the test of a used number then tries to take.
        other.SetName(QStringLiteral("另一个"));
        ASSERT_TRUE(other.SaveTemplateAs(&db, 7401, 4, false)) << db.GetLastError().toStdString();
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into NoMenu (OPNO, nTyp, nFlag, nForm) Values ('102', 0, 7401, 3)")))
            << db.GetLastError().toStdString();
    }
    QStringList logRows() { return rows(QStringLiteral("QoLog"), QStringLiteral("nType,nTaskID,sNote")); }
    // Loads into a new list, so a test sees what is in the database and not what the sheet or the
    // document holds in memory.
    CQoFormList stored()
    {
        CQoFormList form;
        form.LoadTemplate(&db, 7401, 3);
        return form;
    }

    MessageRecorder recorder;
    CSheetDoc doc;
};

TEST_P(PublicSheetTest, OkWithoutAChangeLogsTheNumberTwice)
{
    CQoPublicSheet sheet(&doc);
    // OnOK is called directly, without running the dialog; result() then tells whether the sheet
    // accepted.
    sheet.OnOK();
    EXPECT_EQ(sheet.result(), int(QDialog::Accepted)) << recorder.messages.join(u'|').toStdString();
    // The note gives the old and the new number, which are equal when the template stays where it
    // was.
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("0|15|设置：7401(3--->3)")});
    // Nothing differs from the stored template, so the document is not asked to agree to anything.
    EXPECT_TRUE(doc.kinds.isEmpty());
}

TEST_P(PublicSheetTest, ATitleAndAColumnAreStoredAndTheDocumentKeepsItsOwnTemplate)
{
    {
        CQoPublicSheet sheet(&doc);
        sheet.TitleBox()->setCurrentText(QStringLiteral("收支明细表"));
        sheet.PageSumBox()->setChecked(true);
        // The editor works on the sheet's edited copy. Adding at index 1 with order 3 makes 余额 the
        // third column, behind both existing ones.
        CQoPubPage2ModifyDlg editor(&sheet.Edited(), &doc, true, 1);
        editor.m_name->setCurrentText(QStringLiteral("余额"));
        editor.m_order.SetValue(3);
        ASSERT_EQ(editor.CheckAndAccept(), 1);
        // The new column leaves a head cell uncovered; Yes stores it anyway.
        recorder.answers.push_back(QoAnswerYes);
        sheet.OnOK();
        EXPECT_EQ(sheet.result(), int(QDialog::Accepted)) << recorder.messages.join(u'|').toStdString();
        ASSERT_EQ(recorder.questions.size(), 1);
        EXPECT_TRUE(recorder.questions[0].endsWith(QStringLiteral("\n存盘吗？"))) << recorder.questions[0].toStdString();
        // The whole sequence is compared, so a question added, dropped or moved in the sheet shows
        // up here.
        EXPECT_EQ(doc.kinds, (QList<int>{-1, 3, 6, 0}));
    }
    // The document still has its two columns while three are stored: saving through the sheet does
    // not change the template the open document works with.
    EXPECT_EQ(doc.Template().columns.size(), 2);
    const CQoFormList form = stored();
    EXPECT_EQ(form.GetName(), QStringLiteral("收支明细表"));
    // The page sum box is the one box ticked by this test, and it alone gives the packed value 1.
    EXPECT_EQ(form.GetPackedFlags(), 1);
    ASSERT_EQ(form.columns.size(), 3);
    EXPECT_EQ(form.columns[2].GetName(), QStringLiteral("余额"));
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("0|15|设置：7401(3--->3)")});
}

TEST_P(PublicSheetTest, NoToTheUncoveredHeadOrANumberInUseStoresNothing)
{
    CQoPublicSheet sheet(&doc);
    // Takes away the block over 金额, which leaves head cell (2, 1) uncovered.
    sheet.Edited().topWords.removeLast();
    sheet.OnOK();
    // result() is Rejected as well before a dialog has ended. Here it means that OK did not go
    // through, and the same sheet is used again below.
    EXPECT_EQ(sheet.result(), int(QDialog::Rejected));
    EXPECT_EQ(recorder.questions.size(), 1);
    // Puts the full head back, so the next OK gets past the question and reaches the check of the
    // number.
    sheet.Edited().topWords = doc.Form().topWords;

    recorder.messages.clear();
    sheet.NumberEdit()->setText(QStringLiteral("4"));
    sheet.OnOK();
    EXPECT_EQ(sheet.result(), int(QDialog::Rejected));
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("文档模板的序号已被使用，返回修改！")});
    // Neither of the two refused attempts may leave a log row.
    EXPECT_TRUE(logRows().isEmpty());

    // A free number moves the stored template with its disabled menu.
    sheet.NumberEdit()->setText(QStringLiteral("5"));
    sheet.OnOK();
    EXPECT_EQ(sheet.result(), int(QDialog::Accepted)) << recorder.messages.join(u'|').toStdString();
    // One row for three presses of OK, since the refused ones logged nothing.
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("0|15|设置：7401(3--->5)")});
    EXPECT_EQ(count(QStringLiteral("QoFormList"), QStringLiteral("Where nFlag=7401 And nForm=5")), 1);
    // The menu row has to follow the template, or the menu disabled for number 3 would not be
    // disabled for number 5.
    EXPECT_EQ(count(QStringLiteral("NoMenu"), QStringLiteral("Where nFlag=7401 And nForm=5")), 1);
}

// One click on 确定 asks about an uncovered head once and stores once: the button's own command
// and its button box must not both run the check.
TEST_P(PublicSheetTest, OneClickOnOkAsksAndStoresOnce)
{
    CQoPublicSheet sheet(&doc);
    sheet.Edited().topWords.removeLast();
    sheet.show();
    // Control 1 is the OK button. A real click is needed, as calling OnOK would bypass the two
    // signal paths that this test is about.
    auto* ok = qobject_cast<QAbstractButton*>(FindCtrl(&sheet, 1));
    ASSERT_NE(ok, nullptr);
    ok->click();
    // No answer was queued, which counts as No. A second run of the check would show here as two
    // questions.
    EXPECT_EQ(recorder.questions.size(), 1) << recorder.questions.join(u'|').toStdString();
    EXPECT_TRUE(sheet.isVisible());
    recorder.answers.push_back(QoAnswerYes);
    ok->click();
    // The count goes on from the first click: one question then, one now.
    EXPECT_EQ(recorder.questions.size(), 2) << recorder.questions.join(u'|').toStdString();
    EXPECT_EQ(sheet.result(), int(QDialog::Accepted));
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("0|15|设置：7401(3--->3)")});
}

TEST_P(PublicSheetTest, AFailingSaveRollsBackAndTheSheetStaysOpen)
{
    // With the log table gone, the log row that belongs to a save cannot be written, so the save
    // fails although the template itself could be stored.
    ASSERT_TRUE(db.Execute(QStringLiteral("Drop Table QoLog")));
    CQoPublicSheet sheet(&doc);
    sheet.TitleBox()->setCurrentText(QStringLiteral("新标题"));
    sheet.OnOK();
    EXPECT_EQ(sheet.result(), int(QDialog::Rejected));
    // The old title read back shows that no part of the template change survived.
    EXPECT_EQ(stored().GetName(), QStringLiteral("收支明细"));
}

TEST_P(PublicSheetTest, DefaultsRemoveTheStoredTemplateButKeepTheDisabledMenus)
{
    CQoPublicSheet sheet(&doc);
    // Queued first, because OnDefaults asks before it removes anything.
    recorder.answers.push_back(QoAnswerYes);
    EXPECT_EQ(sheet.OnDefaults(), 1);
    EXPECT_EQ(recorder.questions, QStringList{QStringLiteral("真的要将当前文档的文档属性和页面设置还原成默认值吗？")});
    EXPECT_EQ(count(QStringLiteral("QoFormList"), QStringLiteral("Where nFlag=7401 And nForm=3")), 0);
    // The column rows have to go together with the template's own row.
    EXPECT_EQ(count(QStringLiteral("QoFormFormula"), QStringLiteral("Where nFlag=7401 And nForm=3")), 0);
    // Template 4 shares the 7401, so this catches a delete that forgets the number.
    EXPECT_EQ(count(QStringLiteral("QoFormList"), QStringLiteral("Where nFlag=7401 And nForm=4")), 1);
    EXPECT_EQ(count(QStringLiteral("NoMenu"), QStringLiteral("Where nFlag=7401 And nForm=3")), 1);
    // No to the question changes nothing.
    ASSERT_TRUE(doc.Form().SaveTemplateAs(&db, 7401, 3, true));
    CQoPublicSheet again(&doc);
    EXPECT_EQ(again.OnDefaults(), 0);
    EXPECT_EQ(count(QStringLiteral("QoFormList"), QStringLiteral("Where nFlag=7401 And nForm=3")), 1);
}

TEST_P(PublicSheetTest, BlocksAndFieldsCopyAndPasteAsNewRows)
{
    CQoPublicSheet sheet(&doc);
    // The field goes straight into the edited copy, which the list does not notice; hence the
    // FillItems below before a row is selected.
    AddFormHeadNote(sheet.Edited().headNotes, 1, 2, 130, 10, 0, QStringLiteral("#zb"), QStringLiteral("制表人"));
    CQoPubList* blocks = sheet.List(2);
    CQoPubList* fields = sheet.List(3);
    ASSERT_TRUE(blocks && fields);
    fields->FillItems();
    blocks->SelectRow(1);
    EXPECT_TRUE(blocks->IsCmdEnabled(QoCmd::Copy));
    EXPECT_FALSE(blocks->IsCmdEnabled(QoCmd::Cut));
    EXPECT_FALSE(sheet.List(1)->IsCmdAllowed(QoCmd::Copy));
    ASSERT_TRUE(blocks->RunCommand(QoCmd::Copy));
    // Paste becomes available through the Copy just run.
    ASSERT_TRUE(blocks->IsCmdEnabled(QoCmd::Paste));
    ASSERT_TRUE(blocks->RunCommand(QoCmd::Paste));
    ASSERT_EQ(sheet.Edited().topWords.size(), 3);
    const CQoFormTopWord& pasted = sheet.Edited().topWords[2];
    EXPECT_EQ(pasted.Words(), QStringLiteral("金额"));
    // The pasted block lies exactly on the one it came from. Pasting does not refuse the overlap
    // as the block editor does.
    EXPECT_EQ(pasted.GetRect(), sheet.Edited().topWords[1].GetRect());
    // The selection moves from the copied row to the pasted one, so the user can go on with the
    // new block.
    EXPECT_EQ(blocks->selectedItems().size(), 1);
    EXPECT_EQ(blocks->indexOfTopLevelItem(blocks->selectedItems().value(0)), 2);

    fields->SelectRow(0);
    QStringList texts;
    // A field is copied as seven texts: the two strings first, then the five numbers in the order
    // given to AddFormHeadNote above.
    fields->GetCopyTexts(texts);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("#zb"), QStringLiteral("制表人"), QStringLiteral("1"), QStringLiteral("2"),
                                  QStringLiteral("130"), QStringLiteral("10"), QStringLiteral("0")}));
    // 14 texts make two fields, so the list grows from 1 to 3 and both new rows are selected.
    fields->InsertPastedItems(texts + texts, false, 1, &db);
    ASSERT_EQ(sheet.Edited().headNotes.size(), 3);
    EXPECT_EQ(sheet.Edited().headNotes[2].Note(), QStringLiteral("#zb"));
    EXPECT_EQ(sheet.Edited().headNotes[2].Percent(), 130);
    EXPECT_EQ(sheet.Edited().headNotes[2].IsTail(), 1);
    EXPECT_EQ(fields->selectedItems().size(), 2);
    // Texts that do not make whole items paste nothing.
    fields->InsertPastedItems(texts.mid(1), false, 1, &db);
    blocks->InsertPastedItems({QStringLiteral("甲"), QStringLiteral("1,1,1,1"), QStringLiteral("乙")}, false, 1, &db);
    EXPECT_EQ(sheet.Edited().headNotes.size(), 3);
    EXPECT_EQ(sheet.Edited().topWords.size(), 3);
}

TEST_P(PublicSheetTest, ThePicture)
{
    // Paints the second tab into an image file in the working directory, for looking at. Apart
    // from the saving, nothing about the picture is checked.
    CQoPublicSheet sheet(&doc);
    sheet.resize(760, 460);
    sheet.show();
    sheet.Tabs()->setCurrentIndex(1);
    QImage picture(sheet.size(), QImage::Format_RGB32);
    sheet.render(&picture);
    EXPECT_TRUE(picture.save(QStringLiteral("public_sheet.png")));
    sheet.reject();
}

// TEST_P cases do not run until their suite is instantiated, which is done here once for the whole
// suite.
QOLT_ENGINE_SUITE(PublicSheetTest);

} // namespace
