/*
 * Drives the editor for printed form layouts through its list, its field dialog and its paper
 * mode, and compares the outcome with the SysPrtCs and QoLog tables. In SysPrtCs a form's row with
 * CsN 0 holds its paper and the other rows its fields, stored per printer. Field dialogs do not
 * wait for a user: a replaced dialog runner hands each one to the next queued answer. The last
 * test paints the ruler chart into an image and counts its lines.
 */
#include "documents/tests/DocTestFixture.h"
#include "views/tests/PrintTestSupport.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/SysPrtCs.h"
#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "views/PrintSetDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>

#include <deque>

namespace {

// A cheque with three fields (the third built in, the fourth placed by nothing) and a spare form
// without a list number.
class CChequePrint : public CQoPrint {
public:
    using CQoPrint::CQoPrint;
    // The three lists run in parallel, one entry per form, and the return value is their count. A
    // number text holds width, length, two offsets and the landscape flag, sizes in tenths of a
    // millimetre: "1800 900 0 0 0" is an upright 180 x 90 sheet.
    int GetDefaultPages(QStringList& lists, QStringList& names, QStringList& numbers) override
    {
        lists << QStringLiteral("9600") << QStringLiteral("0");
        names << QStringLiteral("支票") << QStringLiteral("备用");
        numbers << QStringLiteral("1800 900 0 0 0") << QStringLiteral("2100 1000 0 0 0");
        return 2;
    }
    int GetDefaultFields(int list, QStringList& names, QStringList& contents, QStringList& numbers) override
    {
        // The spare form has list number 0 and gets no fields.
        if (list != 9600)
            return 0;
        // A name may carry further parts separated by \b. They mark the third field as built in
        // and the fourth as not placed; the list shows just the part before the first \b.
        names << QStringLiteral("日期") << QStringLiteral("金额") << QStringLiteral("收款人\b内置\b0\b0\b")
              << QStringLiteral("附注\b\b1\b0\b");
        contents << QStringLiteral("#yy年#mm月#dd日") << QStringLiteral("#je") << QStringLiteral("#skr")
                 << QStringLiteral("#fz");
        // Each text starts with the position and ends with the font face. The fifth number is the
        // alignment: 0 left, 100 centred, 200 right.
        numbers << QStringLiteral("420 100 22 400 0 0 宋体") << QStringLiteral("1800 140 14 400 200 0 宋体")
                << QStringLiteral("880 130 14 400 100 0 宋体") << QStringLiteral("0 0 14 400 0 0 宋体");
        return 4;
    }
    // The log type and task appear as the leading "3|9|" of the log rows expected below.
    int GetLogType() override { return 3; }
    int GetLogTask() override { return 9; }
};

// Opens the editor on a test database with all rights granted and answers its field dialogs from a
// queue.
class PrintSetDlgTest : public DocDbTest {
protected:
    void SetUp() override
    {
        DocDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        rights = grantAllRights(QStringLiteral("102"));
        app->SetPrinterName(QStringLiteral("打印机A"));
        ASSERT_TRUE(db.CreateTable(CSysPrtCs().BuildTableDef(0))) << db.GetLastError().toStdString();
        m_oldRunner = SetQoDialogRunner([this](QDialog* dialog) {
            // A dialog without a queued answer is rejected. This also ends the new-field loop,
            // which keeps opening dialogs until one is cancelled.
            if (answers.empty())
                return int(QDialog::Rejected);
            // The answer is copied and removed before it runs, since pop_front destroys the queued
            // one. The cast requires that only field dialogs reach this runner; the editor itself
            // is merely shown.
            auto answer = answers.front();
            answers.pop_front();
            return answer(static_cast<CQoPrintSetModify*>(dialog));
        });
    }
    void TearDown() override
    {
        // The editor uses the database and the cheque, so it goes first. The runner holds a
        // pointer to this fixture and must be replaced before the fixture dies.
        editor.reset();
        SetQoDialogRunner(m_oldRunner);
        DocDbTest::TearDown();
    }
    // The argument is the index of the form to start with, in the order of GetDefaultPages: 0 is
    // the cheque, 1 the spare form.
    void open(int first = 0)
    {
        editor = std::make_unique<CQoPrintSetDlg>(&db, &cheque, first);
        editor->show();
    }
    QStringList listRows()
    {
        QStringList out;
        CQoPrintSetList* list = editor->FieldList();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList texts;
            for (int c = 0; c < list->columnCount(); ++c)
                texts << list->topLevelItem(i)->text(c);
            // Only empty columns at the end are cut. Empty ones in between stay as "||", so an
            // unplaced field shrinks to "4|附注|#fz" while a placed one keeps its column positions.
            while (!texts.isEmpty() && texts.last().isEmpty())
                texts.removeLast();
            out << texts.join(u'|');
        }
        return out;
    }
    // The CsN values of the cheque for one printer; 0 is the paper row, so the count is one more
    // than the number of fields.
    QStringList numbers(const QString& printer = QStringLiteral("打印机A"))
    {
        return rows(QStringLiteral("SysPrtCs"), QStringLiteral("CsN"),
                    QStringLiteral("Where Cs=9600 And Lpo='%1' Order By CsN").arg(printer));
    }
    // Sorted by the note's text and not by time, so the order says nothing about which change came
    // first.
    QStringList logNotes() { return rows(QStringLiteral("QoLog"), QStringLiteral("nType,nTaskID,sNote"), QStringLiteral("Order By sNote")); }

    CAllRightsQolt* rights = nullptr;
    CChequePrint cheque{nullptr, 9600};
    MessageRecorder recorder;
    std::deque<std::function<int(CQoPrintSetModify*)>> answers;
    std::unique_ptr<CQoPrintSetDlg> editor;

private:
    QoDialogRunner m_oldRunner;
};

TEST_P(PrintSetDlgTest, TheListShowsEachFieldAsItIsPlaced)
{
    open();
    ASSERT_FALSE(editor->Refused());
    EXPECT_EQ(editor->ChosenList(), 9600);
    EXPECT_EQ(listRows(), (QStringList{QStringLiteral("1|日期|#yy年#mm月#dd日|(420,100)|22|||400|||宋体|靠左|0"),
                                       QStringLiteral("2|金额|#je|(1800,140)|14|||400|||宋体|靠右|0"),
                                       QStringLiteral("3|收款人|#skr|(880,130)|14|||400|||宋体|居中|0"),
                                       QStringLiteral("4|附注|#fz")}));
    // The stored 1800 x 900 tenths are shown in millimetres. Outside paper mode the box is for
    // reading only and there is nothing to cancel.
    EXPECT_TRUE(editor->PaperCombo()->currentText().startsWith(QStringLiteral("180 x 90"))) << editor->PaperCombo()->currentText().toStdString();
    EXPECT_FALSE(editor->PaperCombo()->isEnabled());
    EXPECT_TRUE(editor->PaperCancelButton()->isHidden());
    QImage picture(editor->size(), QImage::Format_RGB32);
    editor->render(&picture);
    picture.save(QStringLiteral("print_set_dialog.png"));

    // A field placed by nothing has no position or font rows in its dialog.
    editor->SelectField(4);
    answers.push_back([](CQoPrintSetModify* d) {
        // A child of a hidden dialog is never visible in Qt, so without showing it first the
        // checks for hidden rows would pass for the wrong reason.
        d->show();
        EXPECT_FALSE(d->Edit(1009)->isVisible());
        EXPECT_FALSE(d->FaceCombo()->isVisible());
        EXPECT_TRUE(d->Edit(1006)->isVisible());
        return int(QDialog::Rejected);
    });
    editor->OnModifyField();
    // An empty queue proves that the dialog was opened and its checks ran.
    EXPECT_TRUE(answers.empty());
}

// The editor writes each change as it is made; a button closes it where no close box does.
TEST_P(PrintSetDlgTest, TheEditorHasAButtonThatClosesIt)
{
    open();
    ASSERT_FALSE(editor->Refused());
    auto* close = qobject_cast<QPushButton*>(FindCtrl(editor.get(), 2));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    close->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), int(QDialog::Rejected));
}

TEST_P(PrintSetDlgTest, NewFieldsTakeTheNextNumberOverAllPrintersUntilCancelled)
{
    // Number 7 belongs to another printer, while this printer's own numbers end at 4. The first
    // number offered must therefore be 8 and not 5.
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into SysPrtCs (Cs,CsN,CsNa,CsVal,Lpo) Values (9600,7,'别处','0 0','打印机B')")));
    open();
    QList<int> offered;
    for (const char* name : {"大写", "小写"})
        answers.push_back([&offered, name](CQoPrintSetModify* d) {
            // Captured by value, the name stays right although the loop has moved on by the time
            // the dialog opens.
            d->show();
            offered << d->Edit(1005)->text().toInt();
            d->Edit(1006)->setText(QString::fromUtf8(name));
            d->ContentCombo()->setEditText(QStringLiteral("#je"));
            return d->CheckAndAccept() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    editor->OnNewField();
    // Two dialogs are accepted; the third finds the queue empty, is rejected and leaves no row.
    EXPECT_EQ(offered, (QList<int>{8, 9}));
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                      QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("9")}));
    // Four default fields and two new ones; the paper row is not listed.
    EXPECT_EQ(listRows().size(), 6);
    EXPECT_EQ(editor->SelectedNumber(), 9);
    EXPECT_EQ(logNotes(), (QStringList{QStringLiteral("3|9|增加：9600(8)"), QStringLiteral("3|9|增加：9600(9)")}));
}

TEST_P(PrintSetDlgTest, ANumberAnyPrinterUsesIsRefusedAndKeepingTheNumberIsNot)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into SysPrtCs (Cs,CsN,CsNa,CsVal,Lpo) Values (9600,7,'别处','0 0','打印机B')")));
    open();
    editor->SelectField(1);
    answers.push_back([this](CQoPrintSetModify* d) {
        d->show();
        d->Edit(1005)->setText(QStringLiteral("7"));
        // A refused number leaves the dialog usable, so the same answer can correct it and try
        // again.
        EXPECT_EQ(d->CheckAndAccept(), 0);
        EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("字域序号重复！")});
        // Number 1 is in use too, but by the field being edited, so it is accepted. The log still
        // names both numbers, as "1-->1".
        d->Edit(1005)->setText(QStringLiteral("1"));
        d->Edit(1009)->setText(QStringLiteral("500"));
        return d->CheckAndAccept() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    editor->OnModifyField();
    EXPECT_TRUE(listRows().value(0).startsWith(QStringLiteral("1|日期|#yy年#mm月#dd日|(500,100)"))) << listRows().value(0).toStdString();
    EXPECT_EQ(logNotes(), QStringList{QStringLiteral("3|9|修改：9600(1-->1)")});
    // Renumbered to a free number: the row moves.
    answers.push_back([](CQoPrintSetModify* d) {
        d->show();
        d->Edit(1005)->setText(QStringLiteral("12"));
        return d->CheckAndAccept() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    editor->OnModifyField();
    // Number 1 is gone and 12 has appeared: the row was moved, not copied. The field was still
    // selected from the change before, so no new selection was needed.
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                      QStringLiteral("12")}));
    EXPECT_EQ(editor->SelectedNumber(), 12);
}

TEST_P(PrintSetDlgTest, DeletingKeepsBuiltInFieldsAndAFailedDeleteChangesNothing)
{
    open();
    editor->SelectField(3);
    // A yes is ready, yet the refusal is the one message expected and the list stays whole.
    recorder.answers = {QoAnswerYes};
    editor->OnDeleteField();
    EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("该字域不能删除！")});
    EXPECT_EQ(listRows().size(), 4);

    // A log line that cannot be written rolls the delete back: list, rows and log stay.
    editor->SelectField(2);
    // Makes just the insert into the log fail. The delete statement itself goes through, so the
    // field can survive only if both share one transaction.
    const CQodbs::StatementFault old = CQodbs::SetStatementFault(
        [](const QString& sql) { return sql.contains(QStringLiteral("QoLog"), Qt::CaseInsensitive) && sql.contains(QStringLiteral("Insert"), Qt::CaseInsensitive); });
    recorder.answers = {QoAnswerYes};
    editor->OnDeleteField();
    // The fault setting is global and is put back before the results are read.
    CQodbs::SetStatementFault(old);
    EXPECT_EQ(numbers().size(), 5);
    EXPECT_EQ(listRows().size(), 4);
    EXPECT_TRUE(logNotes().isEmpty());

    // Answering no must leave the five rows, paper and four fields, as they are.
    recorder.answers = {QoAnswerNo};
    editor->OnDeleteField();
    EXPECT_EQ(numbers().size(), 5);
    recorder.answers = {QoAnswerYes};
    editor->OnDeleteField();
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(logNotes(), QStringList{QStringLiteral("3|9|删除：9600(2)")});
    // The row at the old position is selected.
    EXPECT_EQ(editor->SelectedNumber(), 3);
}

// The layout's changes without the editor: each field stored, moved or deleted leaves its line
// in the form's log; one whose log line cannot be written leaves neither row nor line.
TEST_P(PrintSetDlgTest, FieldChangesAreLoggedWithTheirRows)
{
    const QString printer = QStringLiteral("打印机A");
    ASSERT_TRUE(cheque.InstallDefaults(&db, 9600, printer)) << db.GetLastError().toStdString();
    CQoPrintData field;
    field.name = QStringLiteral("用途");
    field.content = QStringLiteral("#yt");
    field.number = 12;
    // The fourth argument is the number the field had before. -1 means it had none and logs an
    // addition; 12 in the next call logs the move "12-->13".
    ASSERT_TRUE(cheque.SaveField(&db, 9600, field, -1, printer)) << db.GetLastError().toStdString();
    field.number = 13;
    ASSERT_TRUE(cheque.SaveField(&db, 9600, field, 12, printer)) << db.GetLastError().toStdString();
    EXPECT_EQ(numbers(), (QStringList{"0", "1", "2", "3", "4", "13"}));
    CQoPrintData read;
    // Reading the row under its new number shows that the content moved along with it.
    ASSERT_EQ(read.LoadOne(&db, 9600, 13, printer), 1);
    EXPECT_EQ(read.content, QStringLiteral("#yt"));
    ASSERT_TRUE(cheque.DeleteField(&db, 9600, 2, printer)) << db.GetLastError().toStdString();
    EXPECT_EQ(numbers(), (QStringList{"0", "1", "3", "4", "13"}));
    const QStringList logged{"3|9|修改：9600(12-->13)", "3|9|删除：9600(2)", "3|9|增加：9600(12)"};
    EXPECT_EQ(logNotes().size(), 3);
    // Each line is looked up by itself because the order of Chinese notes can depend on the
    // engine's collation.
    for (const QString& line : logged)
        EXPECT_TRUE(logNotes().contains(line)) << line.toStdString();

    const CQodbs::StatementFault old = CQodbs::SetStatementFault([](const QString& sql) {
        return sql.contains(QStringLiteral("QoLog"), Qt::CaseInsensitive)
               && sql.contains(QStringLiteral("Insert"), Qt::CaseInsensitive);
    });
    field.number = 14;
    // The field would move from 13 to 14. With the log insert failing, the call returns false and
    // the row stays at 13.
    EXPECT_FALSE(cheque.SaveField(&db, 9600, field, 13, printer));
    EXPECT_FALSE(cheque.DeleteField(&db, 9600, 1, printer));
    CQodbs::SetStatementFault(old);
    // A failed change must also end its transaction, or later statements would join it.
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(numbers(), (QStringList{"0", "1", "3", "4", "13"}));
    EXPECT_EQ(logNotes().size(), 3);
}

TEST_P(PrintSetDlgTest, ThePaperIsSavedForTheChosenFormOnlyWithAListNumber)
{
    // Starts on the spare form. Its list number is 0, so the paper button must not enter paper
    // mode.
    open(1);
    EXPECT_EQ(editor->ChosenList(), 0);
    editor->OnPaperButton();
    EXPECT_FALSE(editor->IsPaperMode());
    editor->FormsCombo()->setCurrentIndex(0);
    editor->ChooseForm(0);
    EXPECT_EQ(editor->ChosenList(), 9600);
    // The same button works both ways: the first press opens the paper for editing and locks the
    // field list, the next press saves it and unlocks the mode.
    editor->OnPaperButton();
    ASSERT_TRUE(editor->IsPaperMode());
    EXPECT_TRUE(editor->PaperCombo()->isEnabled());
    EXPECT_FALSE(editor->FieldList()->isEnabled());
    editor->PaperCombo()->setEditText(QStringLiteral("200 x 95"));
    editor->OffsetEdit(0)->setText(QStringLiteral("15"));
    editor->OffsetEdit(1)->setText(QStringLiteral("-5"));
    editor->LandscapeButton()->setChecked(true);
    editor->OnPaperButton();
    EXPECT_FALSE(editor->IsPaperMode()) << recorder.messages.join(u'|').toStdString();
    // 200 x 95 is stored as 2000 950 in tenths, followed by the offsets 15 and -5 as typed and 1
    // for landscape.
    EXPECT_EQ(rows(QStringLiteral("SysPrtCs"), QStringLiteral("CsVal"), QStringLiteral("Where Cs=9600 And CsN=0")),
              QStringList{QStringLiteral("2000 950 15 -5 1")});
    EXPECT_EQ(editor->PaperCombo()->currentText(), QStringLiteral("200 x 95 自定义"));
}

TEST_P(PrintSetDlgTest, WithoutThePageSetupRightTheEditorCloses)
{
    // Right 16 is the task number that page setup is logged under. It is denied before the editor
    // is built, since the editor looks at it while opening and then loads no fields.
    rights->denied << 16;
    open();
    EXPECT_TRUE(editor->Refused());
    EXPECT_EQ(editor->FieldList()->topLevelItemCount(), 0);
}

QOLT_ENGINE_SUITE(PrintSetDlgTest);

TEST(PrintRuler, TheChartHas39ColumnsAnd47RowsOfSquares)
{
    // One pixel a tenth of a millimetre.
    QImage image(2500, 2500, QImage::Format_RGB32);
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved and its pixels are read.
        QPainter painter(&image);
        CQoPrintRuler::DrawChart(painter, 1.0, 1.0);
    }
    image.save(QStringLiteral("print_ruler.png"));
    // Lines crossed along the first row of squares and down the first column.
    const auto crossings = [&](bool across, int at) {
        int n = 0;
        bool dark = false;
        for (int i = 0; i < 2500; ++i) {
            const bool d = qGray(across ? image.pixel(i, at) : image.pixel(at, i)) < 128;
            if (d && !dark)
                ++n;
            dark = d;
        }
        return n;
    };
    // Squares are one fewer than the lines around them: 40 crossings make 39 columns, and 48 make
    // 47 rows.
    EXPECT_EQ(crossings(true, 75) - 1, 39);
    EXPECT_EQ(crossings(false, 275) - 1, 47);
}

} // namespace
