/*
 * Drives the find and replace commands of a table view through their real dialog and checks where
 * the cursor lands, which cells change and what the database keeps of the texts. A shared fixture
 * builds a three-by-three table document, joins it to the fixture's database and opens a view on
 * it. Tests then run commands with a scripted dialog runner in place of a user, and read the
 * results back from the view's cursor, the document's rows and the SysCsTab table. Some tests call
 * the functions that store and list the recent texts directly.
 */
#include "documents/tests/DocTestFixture.h"
#include "views/FormAreas.h"
#include "views/tests/PrintTestSupport.h"

#include "foundation/util/tests/PrintQString.h"
#include "tests/support/MessageRecorder.h"
#include "views/FindReplaceDlg.h"
#include "foundation/database/QoTransaction.h"
#include "views/ViewCommandIds.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

namespace {

// Find and replace in a table view over a data file, which keeps the recent texts.
class FindReplaceTest : public DocDbTest {
protected:
    void SetUp() override
    {
        DocDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The columns must exist before Finish, which derives the widths, the column map and the
        // padding of each row from them.
        doc.AddColumn(101, 1010, 0, 0, QStringLiteral("摘要"));
        doc.AddColumn(102, 1212, 0, 2, QStringLiteral("金额/NUMBER/RIGHT"));
        doc.AddColumn(103, 1010, 0, 0, QStringLiteral("编号"));
        doc.Finish({{QStringLiteral("收入12"), QStringLiteral("12"), QStringLiteral("123")},
                    {QStringLiteral("支出"), QStringLiteral("123"), QStringLiteral("12")},
                    {QStringLiteral("other"), QStringLiteral("1"), QStringLiteral("a1")}});
        doc.SetDb(&db);
        // The fixed character width of 8 keeps the layout independent of the installed fonts.
        view = std::make_unique<CTestFormView>(&doc, 8);
        view->resize(800, 500);
        view->OnInitialUpdate();
        view->SetEditMode(true);
    }
    void TearDown() override
    {
        // The view holds a pointer to the document, which in turn points at the database, so it
        // goes before the base class takes its part down.
        view.reset();
        DocDbTest::TearDown();
    }

    // Runs a command whose dialog takes the texts and the flag and is confirmed.
    void runDialog(int command, const QString& find, const QString& with, bool whole)
    {
        // The runner fills in and confirms the dialog instead of showing it. It captures the
        // arguments by reference, so the previous runner must be back before this function
        // returns. The cast is unchecked: command has to be one that opens the find and replace
        // dialog.
        const QoDialogRunner old = SetQoDialogRunner([&](QDialog* dialog) {
            auto* dlg = static_cast<CQoFindReplaceDlg*>(dialog);
            dlg->FindBox()->setCurrentText(find);
            dlg->ReplaceBox()->setCurrentText(with);
            dlg->WholeBox()->setChecked(whole);
            dlg->OnOK();
            return dialog->result();
        });
        view->RunCommand(command);
        SetQoDialogRunner(old);
    }
    QPair<int, int> cursor() const { return qMakePair(view->CursorRow(), view->CursorColumn()); }
    // Returns the stored rows of one key as "number=text", for example "0=abc". Numbers and texts
    // come from two queries with the same filter and order, so equal indexes belong to the same
    // row.
    QStringList list(int key)
    {
        QStringList rows;
        QStringList numbers, texts;
        db.QueryColumns(QStringLiteral("Select CsN, CsVal From SysCsTab Where Cs=%1 Order By CsN").arg(key), &numbers, 1);
        db.QueryColumns(QStringLiteral("Select CsVal From SysCsTab Where Cs=%1 Order By CsN").arg(key), &texts, 1);
        for (qsizetype i = 0; i < numbers.size(); ++i)
            rows << numbers[i] + u'=' + texts.value(i);
        return rows;
    }

    // Collects the messages raised during a test; most tests end by requiring that there were
    // none.
    MessageRecorder recorder;
    CFakeTableDoc doc;
    std::unique_ptr<CTestFormView> view;
};

TEST_P(FindReplaceTest, ARecentListKeepsOneRowPerTextInAnyCaseAndAtMost51)
{
    runDialog(QoViewCmd::Find, QStringLiteral("abc"), QString(), false);
    runDialog(QoViewCmd::Find, QStringLiteral("ABC"), QString(), false);
    runDialog(QoViewCmd::Find, QStringLiteral("abc"), QString(), false);
    // The three spellings share one row, and it carries the spelling used last.
    EXPECT_EQ(list(QoFindLists::FindTexts), QStringList{QStringLiteral("0=abc")});
    EXPECT_EQ(scalar(QStringLiteral("Select CsVal From SysCsTab Where Cs=1003 And CsN=0")), QStringLiteral("0"));

    QComboBox combo;
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(PushRecentValue(&db, QoFindLists::FindTexts, QStringLiteral("t%1").arg(i)));
    // With "abc" there are 61 different texts for 51 places, so "abc" and t0 to t8 drop out. The
    // newest is number 0, which puts t9 at number 50 (59 - 50).
    const QStringList rows = list(QoFindLists::FindTexts);
    ASSERT_EQ(rows.size(), 51);
    EXPECT_EQ(rows.first(), QStringLiteral("0=t59"));
    EXPECT_EQ(rows.last(), QStringLiteral("50=t9"));
    FillRecentCombo(&db, QoFindLists::FindTexts, QString(), &combo);
    EXPECT_EQ(combo.count(), 51);
    EXPECT_EQ(combo.currentText(), QStringLiteral("t59"));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
}

TEST_P(FindReplaceTest, FindWalksTheBodyAndAWholeCellMatchIgnoresLongerTexts)
{
    view->SetCurrentCell(0, 0, 0, kText);
    // Without "全部匹配" the next cell holding "12" is the amount of the first row.
    runDialog(QoViewCmd::Find, QStringLiteral("12"), QString(), false);
    EXPECT_EQ(cursor(), qMakePair(0, 1));
    view->RunCommand(QoViewCmd::FindNext);
    // The cell holds "123", which contains "12" and so counts as a partial match.
    EXPECT_EQ(cursor(), qMakePair(0, 2));

    view->SetCurrentCell(0, 0, 0, kText);
    runDialog(QoViewCmd::Find, QStringLiteral("12"), QString(), true);
    EXPECT_EQ(cursor(), qMakePair(0, 1));
    view->RunCommand(QoViewCmd::FindNext);
    // On the way from (0, 1) the search passes "123" at (0, 2) and again at (1, 1), because a
    // whole-cell match needs the text to be exactly "12".
    EXPECT_EQ(cursor(), qMakePair(1, 2));
    // Round the body and back: the start cell is never looked at, the search ends there.
    view->RunCommand(QoViewCmd::FindNext);
    EXPECT_EQ(cursor(), qMakePair(0, 1));
    view->RunCommand(QoViewCmd::FindNext);
    EXPECT_EQ(cursor(), qMakePair(1, 2));
    // Case counts.
    view->SetCurrentCell(0, 0, 0, kText);
    runDialog(QoViewCmd::Find, QStringLiteral("OTHER"), QString(), false);
    // "other" differs in case, so nothing matches: the cursor stays where it was and no message
    // appears.
    EXPECT_EQ(cursor(), qMakePair(0, 0));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
}

TEST_P(FindReplaceTest, FindNextStaysInTheSelectionAndStartsAtItsFirstCellWhenTheCursorLeftIt)
{
    // A block over the first two columns of rows 1 and 2.
    view->SetCurrentCell(2, 1, 0, kText);
    // Extends the selection from (2, 1) up one row and left one column.
    view->HandleKey(Qt::Key_Up, Qt::ShiftModifier);
    view->HandleKey(Qt::Key_Left, Qt::ShiftModifier);
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    ASSERT_EQ(view->GetSelectionRect(c1, r1, c2, r2), 1);
    // The rectangle is given column first, while cursor() gives row first. This is columns 0 to 1
    // of rows 1 to 2.
    ASSERT_EQ(QList<int>({c1, r1, c2, r2}), QList<int>({0, 1, 1, 2}));
    runDialog(QoViewCmd::Find, QStringLiteral("1"), QString(), false);
    // The first cell of the block, (1, 0), holds no "1", so the hit is the "123" beside it.
    EXPECT_EQ(cursor(), qMakePair(1, 1));
    view->RunCommand(QoViewCmd::FindNext);
    EXPECT_EQ(cursor(), qMakePair(2, 1));
    // The "12" and "a1" of column 2 lie outside the block.
    view->RunCommand(QoViewCmd::FindNext);
    EXPECT_EQ(cursor(), qMakePair(1, 1));
    // Moved away, the cursor sends the search to the block's first cell.
    view->SetCurrentCell(0, 2, 0, kText);
    view->RunCommand(QoViewCmd::FindNext);
    EXPECT_EQ(cursor(), qMakePair(1, 1));
}

TEST_P(FindReplaceTest, ReplaceChangesOnlyCellsWhoseFormatTakesTheNewText)
{
    view->SetCurrentCell(0, 0, 0, kText);
    runDialog(QoViewCmd::Replace, QStringLiteral("1"), QStringLiteral("x"), false);
    // The number column refuses "x2"; the text columns take it.
    EXPECT_EQ(doc.Rows()[0], (QStringList{QStringLiteral("收入x2"), QStringLiteral("12"), QStringLiteral("x23")}));
    EXPECT_EQ(doc.Rows()[2], (QStringList{QStringLiteral("other"), QStringLiteral("1"), QStringLiteral("ax")}));
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(list(QoFindLists::ReplaceFindTexts), QStringList{QStringLiteral("0=1")});
    EXPECT_EQ(list(QoFindLists::ReplaceTexts), QStringList{QStringLiteral("0=x")});

    // A whole-cell replace leaves "123" alone.
    runDialog(QoViewCmd::Replace, QStringLiteral("12"), QStringLiteral("7"), true);
    EXPECT_EQ(doc.Rows()[0].value(1), QStringLiteral("7"));
    EXPECT_EQ(doc.Rows()[1].value(1), QStringLiteral("123"));
    // This cell was "12" until the first replace made it "x2", so the second one no longer matches
    // it.
    EXPECT_EQ(doc.Rows()[1].value(2), QStringLiteral("x2"));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
}

TEST_P(FindReplaceTest, AFailedWriteKeepsTheDialogOpenAndTheListsAsTheyWere)
{
    // Without the table the recent texts cannot be stored, which makes OnOK fail.
    ASSERT_TRUE(db.Execute(QStringLiteral("Drop Table SysCsTab")));
    // Starts at a value that is no dialog result, so the check below also fails if the runner was
    // never called.
    int result = -1;
    const QoDialogRunner old = SetQoDialogRunner([&](QDialog* dialog) {
        auto* dlg = static_cast<CQoFindReplaceDlg*>(dialog);
        dlg->FindBox()->setCurrentText(QStringLiteral("收入"));
        dlg->OnOK();
        result = dialog->result();
        return dialog->result();
    });
    view->RunCommand(QoViewCmd::Find);
    SetQoDialogRunner(old);
    EXPECT_EQ(result, int(QDialog::Rejected));
    // The view takes over the search text only after a successful confirm; with none set, find
    // next is not offered.
    EXPECT_TRUE(view->FindText().isEmpty());
    EXPECT_FALSE(view->IsCmdAvailable(QoViewCmd::FindNext));
}

// What a find ran with is remembered without the dialog: both replace lists and the flag
// together; a write failing half-way leaves every list and the flag as they were.
TEST_P(FindReplaceTest, TheTextsAndTheFlagAreRememberedTogether)
{
    ASSERT_TRUE(RememberFindTexts(&db, true, QStringLiteral("收入"), QStringLiteral("支出"), true))
        << db.GetLastError().toStdString();
    EXPECT_EQ(list(QoFindLists::ReplaceFindTexts), QStringList{QStringLiteral("0=收入")});
    EXPECT_EQ(list(QoFindLists::ReplaceTexts), QStringList{QStringLiteral("0=支出")});
    EXPECT_EQ(list(QoFindLists::WholeCell), QStringList{QStringLiteral("0=1")});

    // Each round lets a different Insert of the same call fail, so the rollback is tried with
    // none, one and two earlier inserts already done.
    for (const int failing : {1, 2, 3}) {
        int inserts = 0;
        const CQodbs::StatementFault old = CQodbs::SetStatementFault([&](const QString& sql) {
            // The counter moves for Insert statements alone, because && skips it for the others.
            // With failing = 2 the first insert runs and the second is refused.
            return sql.trimmed().startsWith(QStringLiteral("Insert"), Qt::CaseInsensitive) && ++inserts == failing;
        });
        {
            // The failure is expected, so its error display is switched off for this block; a
            // recorded message would break the last check of the test.
            CQoShowErrors quiet(&db, false);
            EXPECT_FALSE(RememberFindTexts(&db, true, QStringLiteral("利息"), QStringLiteral("费用"), false)) << failing;
        }
        // The fault refers to the counter of this round and must be taken out before that goes out
        // of scope.
        CQodbs::SetStatementFault(old);
        // A failed call must also close the transaction it opened, not merely leave the rows
        // unchanged.
        EXPECT_FALSE(db.IsInTransaction());
        EXPECT_EQ(list(QoFindLists::ReplaceFindTexts), QStringList{QStringLiteral("0=收入")}) << failing;
        EXPECT_EQ(list(QoFindLists::ReplaceTexts), QStringList{QStringLiteral("0=支出")}) << failing;
        EXPECT_EQ(list(QoFindLists::WholeCell), QStringList{QStringLiteral("0=1")}) << failing;
    }
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
}

TEST_P(FindReplaceTest, ThePictureOfTheReplaceDialog)
{
    // The second argument selects the replace form, whose replace box is checked for visibility
    // below. That check needs the dialog shown, so it comes before reject. The picture is written
    // to the working directory.
    CQoFindReplaceDlg dlg(view.get(), true);
    dlg.show();
    QImage picture(dlg.size(), QImage::Format_RGB32);
    dlg.render(&picture);
    EXPECT_TRUE(picture.save(QStringLiteral("find_dialog.png")));
    EXPECT_TRUE(dlg.ReplaceBox()->isVisible());
    dlg.reject();
}

// Tests written with TEST_P do not run until the suite is instantiated with parameters.
QOLT_ENGINE_SUITE(FindReplaceTest);

} // namespace
