/*
 * Checks how voucher lines are converted between budget and financial accounts through the
 * pairings stored in the Zwpp table. One suite calls the conversion function and the dialog
 * directly; the other runs the convert command in a voucher window and reads the accounts back
 * from the document. Pairings have to be saved before a conversion starts, since it works from the
 * stored table. Questions and messages raised on the way are collected in asked and told, so a
 * test can tell a refusal, a question and a tree dialog apart.
 */
#include "cashflow/tests/CashFlowFixture.h"

#include "cashflow/CZwpp.h"
#include "cashflow/CZwppChangeDlg.h"
#include "ledger/CwEditorHooks.h"
#include "vouchers/CwpzView.h"
#include "vouchers/tests/VoucherDocFixture.h"

#include <QApplication>
#include <QTimer>

namespace {

// The next modal dialog, once shown, is handed to the step.
void onModal(std::function<void(QWidget*)> step)
{
    // A zero timer fires when an event loop next runs, which may be the modal dialog's own loop.
    // So onModal has to be called before the command that opens the dialog. It fires once, and
    // does nothing if no modal widget is up by then.
    QTimer::singleShot(0, [step] {
        if (QWidget* w = QApplication::activeModalWidget())
            step(w);
    });
}

// Reduces each line to account, direction and amount, such as "1001 1 80", so that whole results
// compare as plain string lists.
QStringList lineTexts(const QList<CQords>& lines)
{
    QStringList out;
    for (const CQords& l : lines)
        out << QStringLiteral("%1 %2 %3")
                   .arg(CCwBill(l).AccountKey())
                   .arg(l.GetLong(CCwBill::ColDirection))
                   .arg(l.GetDouble(CCwBill::ColAmount));
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// One line through the pairings

class EntryConversionTest : public CashFlowTest {
protected:
    void SetUp() override
    {
        // A fatal failure or skip in the base only returns from the base, so it is checked again
        // before accounts are written.
        CashFlowTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Together with 8001 these form a three-level chain, which lets a test see which
        // ancestor's pairing a line falls back on.
        account(QStringLiteral("800101"), QStringLiteral("8001"), 1, 8);
        account(QStringLiteral("80010101"), QStringLiteral("800101"), 1, 8);
        account(QStringLiteral("8002"), QString(), 1, 8, QStringLiteral("B"));
    }
    // The assertion returns from this helper only; the calling test goes on after a failed save.
    void pair(const char* budget, const char* financial)
    {
        CZwpp p{QString::fromUtf8(budget), QString::fromUtf8(financial)};
        ASSERT_TRUE(p.SaveAccountPairing(&db, true, CZwpp())) << error().toStdString();
    }
};
QOLT_ENGINE_SUITE(EntryConversionTest);

TEST_P(EntryConversionTest, TheMostSpecificPairingGivesTheTargets)
{
    // For 8101 the pairing to 1002 is saved before the one to 1001, yet 1001 is expected first, so
    // the order does not come from the order of saving.
    pair("8001", "1001");
    pair("800101", "100201");
    pair("8101", "1002");
    pair("8101", "1001");
    pair("8002", "1122");
    pair("8002\\B002", "2001");
    // The size of alternatives is also the expected return value; an empty converted account means
    // no pairing matched.
    struct Case {
        const char* line;
        bool budget;
        const char* converted;
        QStringList alternatives;
    };
    const Case cases[] = {
        {"8001", true, "1001", {"1001"}},
        // The sub-account's own pairing wins over its parent's.
        {"80010101", true, "100201", {"100201"}},
        // Two targets: the first in pairing order is taken, both are offered.
        {"8101", true, "1001", {"1001", "1002"}},
        // The target carries staff and the pairing leaves it open: the line's staff goes along.
        {"8002\\B001", true, "1122\\B001", {"1122"}},
        {"8002\\B002", true, "2001", {"2001"}},
        {"8201", true, "", {}},
        // Financial lines look the other way.
        {"1002", false, "8101", {"8101"}},
        {"100201", false, "800101", {"800101"}},
    };
    for (const Case& c : cases) {
        // The pairings are selected for the side the line is on, so the flag here and the one
        // passed to the conversion must agree.
        QList<CQords> pairings;
        ASSERT_GT(CZwpp::SelectPairings(&db, c.budget ? CZwpp::BudgetSide : CZwpp::FinancialSide, pairings), 0);
        CCwBill line = LineOf(QString::fromUtf8(c.line));
        // These getters return references, so the line is changed in place. The values are checked
        // on the result for every case, even 8201, which finds no target but still carries them
        // over.
        line.GetLong(CCwBill::ColDirection) = -1;
        line.GetDouble(CCwBill::ColAmount) = 25;
        line.GetStr(CCwBill::ColSummary) = QStringLiteral("摘要");
        CQords converted;
        QStringList alternatives;
        EXPECT_EQ(ConvertLineByPairing(&db, c.budget, pairings, line, converted, alternatives), c.alternatives.size())
            << c.line;
        EXPECT_EQ(CCwBill(converted).AccountKey(), QString::fromUtf8(c.converted)) << c.line;
        EXPECT_EQ(alternatives, c.alternatives) << c.line;
        EXPECT_EQ(converted.GetLong(CCwBill::ColDirection), -1) << c.line;
        EXPECT_EQ(converted.GetDouble(CCwBill::ColAmount), 25) << c.line;
        EXPECT_EQ(converted.GetStr(CCwBill::ColSummary), QStringLiteral("摘要")) << c.line;
    }
}

// The refusals of the conversion leave their reason and convert nothing; lines with one target
// each convert after the question, and lines that meet on one account merge.
TEST_P(EntryConversionTest, TheDialogRefusesOrConvertsWithoutTheTree)
{
    // An empty message only means that the question was reached. Declined and cancelled cases have
    // one too; their empty converted list stands for Run returning false.
    struct Case {
        const char* name;
        QList<CQords> lines;
        bool withPairings;
        int answer;
        const char* message; // empty: converted
        QStringList converted;
    };
    // In the last case 800101 has no pairing of its own and falls back on that of 8001, so 30 and
    // 50 meet on 1001 as one line of 80.
    const Case cases[] = {
        {"mixed kinds", {entry("1001", 1, 80), entry("8001", 1, 80)}, true, QoAnswerYes,
         "当前凭证中预算、财务两类分录都有，不能再转换", {}},
        {"no lines", {}, true, QoAnswerYes, "没有分录行", {}},
        {"no pairing", {entry("8001", 1, 80), entry("8101", -1, 80)}, false, QoAnswerYes,
         "没有设置预算、财务会计科目关联", {}},
        {"declined", {entry("8001", 1, 80), entry("8101", -1, 80)}, true, QoAnswerNo, "", {}},
        {"cancelled", {entry("8001", 1, 80), entry("8101", -1, 80)}, true, QoAnswerCancel, "", {}},
        {"two lines onto one account merge",
         {entry("8001", 1, 30), entry("800101", 1, 50), entry("8101", -1, 80)}, true, QoAnswerYes, "",
         {"1001 1 80", "4001 -1 80"}},
    };
    for (const Case& c : cases) {
        // The cases share one database; without this the "no pairing" case would still find the
        // pairings of the case before it.
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From Zwpp")));
        if (c.withPairings) {
            pair("8001", "1001");
            pair("8101", "4001");
        }
        asked.clear();
        told.clear();
        // Set before Run, because the question is answered while Run is working.
        answer = c.answer;
        CZwppChangeDlg dlg(QString(), &db);
        dlg.m_source = c.lines;
        const bool ok = dlg.Run();
        EXPECT_EQ(ok, !c.converted.isEmpty()) << c.name;
        EXPECT_EQ(told, c.message[0] ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.name;
        // A refusal must come before the question, so the user is never asked about a conversion
        // that cannot happen.
        if (c.message[0])
            EXPECT_TRUE(asked.isEmpty()) << c.name;
        else
            EXPECT_EQ(asked, QStringList{QStringLiteral("真的要把当前凭证中的预算分录转换成财务分录吗？")}) << c.name;
        if (ok) {
            EXPECT_EQ(lineTexts(dlg.m_converted), c.converted) << c.name;
        }
    }
}

// A pairing table that cannot be read shows the reason, not that no pairing is set.
TEST_P(EntryConversionTest, AnUnreadablePairingTableShowsItsError)
{
    pair("8001", "1001");
    CZwppChangeDlg dlg(QString(), &db);
    dlg.m_source = {entry("8001", 1, 80)};
    // Installed after pair(), whose own statements name the same table and would fail as well.
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QStringLiteral("Zwpp")); });
    EXPECT_FALSE(dlg.Run());
    // Cleared before the ASSERT below, which could leave the test early and let the fault reach
    // later tests.
    CQodbs::SetStatementFault(nullptr);
    ASSERT_EQ(told.size(), 1);
    EXPECT_NE(told.first(), QStringLiteral("没有设置预算、财务会计科目关联"));
    EXPECT_TRUE(asked.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Through the voucher window

class EntryConversionWindowTest : public VoucherDocTest {
protected:
    void SetUp() override
    {
        InstallCashFlowTables();
        VoucherDocTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        account(QStringLiteral("4001"), QString(), -1, 5);
        // Read before the install below, so that TearDown can put the earlier hooks back.
        previousHooks = CwEditorHooks();
        InstallPairingConversion();
    }
    void TearDown() override
    {
        SetCwEditorHooks(previousHooks);
        VoucherDocTest::TearDown();
    }
    QString serverDatabase() override
    {
        return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_cashflow"));
    }
    void pair(const char* budget, const char* financial)
    {
        CZwpp p{QString::fromUtf8(budget), QString::fromUtf8(financial)};
        ASSERT_TRUE(p.SaveAccountPairing(&db, true, CZwpp())) << error().toStdString();
    }
    // Gives the account codes in row order, cutting each cell at its first space and skipping
    // empty ones: "8001 科目8001" becomes "8001".
    QStringList accounts(CCwpzDoc* doc)
    {
        QStringList out;
        for (int r = 0; r < doc->RowCount(); ++r)
            if (!doc->Cell(r, CCwDoc::KindAccount, 0).isEmpty())
                out << doc->Cell(r, CCwDoc::KindAccount, 0).section(u' ', 0, 0);
        return out;
    }
    QoCwEditorHooks previousHooks;
};
QOLT_ENGINE_SUITE(EntryConversionWindowTest);

// Ctrl+F5 with one target per line asks and adds the converted lines without a tree.
TEST_P(EntryConversionWindowTest, SingleTargetsConvertAfterTheQuestion)
{
    pair("8001", "1001");
    pair("8101", "4001");
    auto doc = newVoucher();
    doc->LoadRows({entry("8001", 1, 80), entry("8101", -1, 80)});
    auto view = viewOn(doc.get(), QStringLiteral("凭证号"));
    view->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    ASSERT_TRUE(view->IsCmdAvailable(CCwpzView::CmdConvert));
    bool dialogShown = false;
    // Closing an unexpected dialog lets the command return, so the test fails instead of hanging.
    onModal([&](QWidget* w) {
        dialogShown = true;
        w->close();
    });
    view->RunCommand(CCwpzView::CmdConvert);
    // With no dialog the queued step may still be pending. Running it here keeps it from firing
    // later, when the local it refers to is gone.
    QApplication::processEvents();
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(asked, QStringList{QStringLiteral("真的要把当前凭证中的预算分录转换成财务分录吗？")});
    QStringList got = accounts(doc.get());
    // Sorted, so the check does not depend on where the converted lines are inserted; the source
    // lines remain beside them.
    got.sort();
    EXPECT_EQ(got, QStringList({"1001", "4001", "8001", "8101"}));
}

// Two targets for one budget account: the tree offers both with the first checked; a checked
// target cannot be unchecked, a line item never changes, and choosing 1002 converts to 1002.
TEST_P(EntryConversionWindowTest, SeveralTargetsAreChosenInTheTree)
{
    pair("8001", "1002");
    pair("8001", "1001");
    pair("8101", "4001");
    auto doc = newVoucher();
    doc->LoadRows({entry("8001", 1, 80), entry("8101", -1, 80)});
    auto view = viewOn(doc.get(), QStringLiteral("凭证号"));
    view->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    QStringList shown;
    QList<int> checks;
    onModal([&](QWidget* w) {
        auto* dlg = qobject_cast<CZwppChangeDlg*>(w);
        ASSERT_NE(dlg, nullptr);
        shown << dlg->windowTitle();
        CZwppChangeTree* tree = dlg->Tree();
        // One top-level item per source line, so 8101 is listed too although it has a single
        // target.
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        QTreeWidgetItem* line = tree->topLevelItem(0);
        shown << line->text(0);
        ASSERT_EQ(line->childCount(), 2);
        shown << line->child(0)->text(0) << line->child(1)->text(0);
        // Recorded before and after the clicks: 1, 0 at first, then 0, 1, since checking the
        // second target clears the first.
        checks << GetTreeItemCheck(line->child(0)) << GetTreeItemCheck(line->child(1));
        // Refused: unchecking the checked target, changing the line item, the single target.
        EXPECT_FALSE(tree->ClickCheckBox(line->child(0)));
        EXPECT_FALSE(tree->ClickCheckBox(line));
        EXPECT_FALSE(tree->ClickCheckBox(tree->topLevelItem(1)->child(0)));
        EXPECT_TRUE(tree->ClickCheckBox(line->child(1)));
        checks << GetTreeItemCheck(line->child(0)) << GetTreeItemCheck(line->child(1));
        // Ends the modal loop, which lets RunCommand below return.
        dlg->OnOK();
    });
    view->RunCommand(CCwpzView::CmdConvert);
    // The tree takes the place of the yes/no question.
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_EQ(shown, QStringList({"预算分录转财务分录", "8001 科目8001", "1001 科目1001", "1002 科目1002"}));
    EXPECT_EQ(checks, QList<int>({1, 0, 0, 1}));
    QStringList got = accounts(doc.get());
    got.sort();
    EXPECT_EQ(got, QStringList({"1002", "4001", "8001", "8101"}));
}

// Cancelling the tree leaves the voucher as it was.
TEST_P(EntryConversionWindowTest, ACancelledChoiceChangesNothing)
{
    pair("8001", "1001");
    pair("8001", "1002");
    auto doc = newVoucher();
    doc->LoadRows({entry("8001", 1, 80), entry("8101", -1, 80)});
    auto view = viewOn(doc.get(), QStringLiteral("凭证号"));
    view->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    onModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    view->RunCommand(CCwpzView::CmdConvert);
    // Not sorted here, so the row order must be unchanged as well.
    EXPECT_EQ(accounts(doc.get()), QStringList({"8001", "8101"}));
    EXPECT_FALSE(view->IsModified());
}
