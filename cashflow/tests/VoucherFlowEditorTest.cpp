#include "CashFlowFixture.h"

#include "accounts/AccountingParameters.h"
#include "cashflow/ZwEditDlg.h"
#include "controls/grid/GridEditors.h"
#include "ledger/CwEditorHooks.h"
#include "tests/support/ScriptedDialog.h"
#include "vouchers/tests/VoucherDocFixture.h"

#include <QPushButton>

namespace {

// The editor among the modal dialogs a step sees.
CZwEditDlg& editorOf(QDialog& dialog)
{
    return *qobject_cast<CZwEditDlg*>(&dialog);
}

// The grid's rows replaced by the rows given (summary, item, first and second amount).
void enter(CZwEditGrid& grid, const QList<QStringList>& rows)
{
    while (grid.Rows() > 2)
        grid.RemoveItem(1);
    for (const QStringList& row : rows) {
        const int r = grid.Rows() - 1;
        grid.InsertRow(r);
        for (int c = 0; c < row.size(); ++c)
            grid.SetTextMatrix(r, c + 1, row.at(c));
    }
}

// The records as "KNO F MY" texts in their order.
QStringList recordTexts(const QList<CQords>& records)
{
    QStringList out;
    for (const CQords& r : records)
        out << QStringLiteral("%1 %2 %3")
                   .arg(r.GetStr(CCwBill::ColAccount))
                   .arg(r.GetLong(CCwBill::ColDirection))
                   .arg(r.GetDouble(CCwBill::ColAmount));
    return out;
}

} // namespace

// The voucher window with the cash-flow services and the per-voucher editor installed, the
// administrative item list and the standard links (receipts of 4001 under item 111, payments
// of 5001 under item 121). The voucher of most cases takes 100 from 4001, pays 30 of it for
// 5001 and keeps 70 in cash.
class VoucherFlowEditorTest : public VoucherDocTest {
protected:
    void SetUp() override
    {
        InstallCashFlowTables();
        VoucherDocTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        account(QStringLiteral("4001"), QString(), -1, 5);
        account(QStringLiteral("5001"), QString(), 1, 6);
        account(QStringLiteral("2302"), QString(), -1, 1);
        ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db)) << error().toStdString();
        for (CCashFlowPrg link : StandardLinks())
            ASSERT_EQ(CQordsSql::Insert(link, &db, 0), 1) << error().toStdString();
        SetVoucherServices(&CashFlowVoucherServices());
        previousHooks = CwEditorHooks();
        InstallVoucherFlowEditor();
    }
    void TearDown() override
    {
        CCwpzDoc::SetFlowSaveEditor({});
        SetCwEditorHooks(previousHooks);
        SetVoucherServices(nullptr);
        VoucherDocTest::TearDown();
    }
    QString serverDatabase() override
    {
        return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_cashflow"));
    }
    std::unique_ptr<CCwpzDoc> receiptVoucher()
    {
        auto doc = newVoucher();
        doc->LoadRows({entry("1001", 1, 70), entry("5001", 1, 30), entry("4001", -1, 100)});
        return doc;
    }
    QList<CQords> linesOf(CCwpzDoc& doc)
    {
        QList<CQords> lines;
        EXPECT_TRUE(doc.CollectVoucherLines(lines, true)) << error().toStdString();
        return lines;
    }
    // The editor run from the window (not from a save) with one step of the operator.
    bool runFromWindow(CCwpzDoc& doc, int mode, ScriptedModals::Step step)
    {
        ScriptedModals modals;
        modals.steps.push_back(std::move(step));
        const bool accepted = RunVoucherFlowEditor(&doc, mode, linesOf(doc), false);
        shown = modals.shown;
        return accepted;
    }
    QStringList shown;
    QoCwEditorHooks previousHooks;
};

// What the operator enters is checked against generation: the net cash flow, the summary, the
// item and the amount; rows that total the generated amount but are split otherwise are taken
// as adjusted (state 2), rows equal to generation as generated (state 1).
TEST_P(VoucherFlowEditorTest, EnteredRowsAreCheckedAgainstGeneration)
{
    struct Case {
        const char* name;
        QList<QStringList> rows;
        QString message; // empty: accepted
        int state;
        QStringList records;
    };
    const Case cases[] = {
        {"as generated", {{"摘要", "111", "100", ""}, {"摘要", "121", "", "30"}}, {}, 1, {"111 1 100", "121 -1 30"}},
        {"split otherwise",
         {{"摘要", "111", "60", ""}, {"摘要", "111 名称", "40.00", ""}, {"摘要", "121", "", "30"}},
         {},
         2,
         {"111 1 60", "111 1 40", "121 -1 30"}},
        {"negative inflow keeps F 1", {{"摘要", "111", "100", ""}, {"摘要", "111", "-30", ""}}, {}, 2, {"111 1 100", "111 1 -30"}},
        {"net cash differs", {{"摘要", "111", "100", ""}}, QStringLiteral("现金净流量不正确，应该是：70.00"), 0, {}},
        {"no amount", {{"摘要", "111", "", ""}}, QStringLiteral("金额不能为零"), 0, {}},
        {"amount below a tenth of a cent", {{"摘要", "111", "0.001", ""}}, QStringLiteral("金额不能为零"), 0, {}},
        {"no summary", {{"  ", "111", "70", ""}}, QStringLiteral("摘要不能为空"), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = receiptVoucher();
        told.clear();
        const bool accepted = runFromWindow(*doc, 0, [&](QDialog& d) {
            CZwEditDlg& dlg = editorOf(d);
            // The proposal is what generation gives.
            CZwEditGrid& grid = *dlg.Grid();
            EXPECT_EQ(grid.TextMatrix(1, 4), QStringLiteral("30.00"));
            EXPECT_EQ(grid.TextMatrix(2, 3), QStringLiteral("100.00"));
            enter(grid, c.rows);
            dlg.accept();
        });
        EXPECT_EQ(shown.size(), 1);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(accepted) << told.join(u'|').toStdString();
            EXPECT_EQ(doc->FlowState(0), c.state);
            EXPECT_EQ(recordTexts(doc->FlowRecords(0)), c.records);
        } else {
            EXPECT_FALSE(accepted);
            EXPECT_EQ(told, QStringList{c.message});
            // Cancelled after the fault: the proposal stays what it was.
            EXPECT_EQ(recordTexts(doc->FlowRecords(0)), (QStringList{"121 -1 30", "111 1 100"}));
        }
    }
}

// An item code that is not a leaf item is refused with the code table's reason, the item cell
// current.
TEST_P(VoucherFlowEditorTest, UnknownOrParentItemIsRefused)
{
    for (const char* code : {"999", "12"}) {
        SCOPED_TRACE(code);
        auto doc = receiptVoucher();
        told.clear();
        QString focus;
        EXPECT_FALSE(runFromWindow(*doc, 0, [&](QDialog& d) {
            CZwEditDlg& dlg = editorOf(d);
            enter(*dlg.Grid(), {{"摘要", QString::fromLatin1(code), "70", ""}});
            dlg.accept();
            focus = QStringLiteral("%1,%2").arg(dlg.Grid()->Row()).arg(dlg.Grid()->Col());
        }));
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().startsWith(QString::fromLatin1(code))) << told.first().toStdString();
        EXPECT_EQ(focus, QStringLiteral("1,2"));
    }
}

// Typing an amount into one amount cell of a row clears the other, so a row holds one amount;
// the totals row sums each amount column.
TEST_P(VoucherFlowEditorTest, ARowHoldsOneAmount)
{
    auto doc = receiptVoucher();
    runFromWindow(*doc, 0, [&](QDialog& d) {
        CZwEditGrid& grid = *editorOf(d).Grid();
        // Row 2 holds the receipt of 100 under item 111.
        grid.SetTextMatrix(2, 4, QStringLiteral("20"));
        grid.OnCellChanged(2, 4);
        EXPECT_EQ(grid.TextMatrix(2, 3), QString());
        const int totals = grid.Rows() - 1;
        EXPECT_EQ(grid.TextMatrix(totals, 2), QStringLiteral("    合计"));
        EXPECT_EQ(grid.TextMatrix(totals, 4), QStringLiteral("50.00"));
    });
}

// A read-only voucher shows its rows with every cell locked, no row to add and OK disabled.
TEST_P(VoucherFlowEditorTest, ReadOnlyVoucherLocksEveryCell)
{
    auto doc = receiptVoucher();
    doc->SetReadOnlyFlag(1);
    runFromWindow(*doc, 0, [&](QDialog& d) {
        CZwEditDlg& dlg = editorOf(d);
        CZwEditGrid& grid = *dlg.Grid();
        EXPECT_EQ(grid.Rows(), 4); // captions, two records, totals
        for (int r = 0; r < grid.Rows(); ++r)
            for (int c = 0; c < grid.Cols(); ++c)
                EXPECT_TRUE(grid.IsCellLocked(r, c)) << r << "," << c;
        EXPECT_FALSE(grid.IsCmdAllowed(43068));
        QPushButton* ok = nullptr;
        for (QPushButton* b : dlg.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&S.确认"))
                ok = b;
        ASSERT_NE(ok, nullptr);
        EXPECT_FALSE(ok->isEnabled());
    });
    EXPECT_EQ(shown.size(), 1);
}

// Regenerate shows the generated rows; Cancel afterwards leaves the voucher's adjusted list.
TEST_P(VoucherFlowEditorTest, RegenerateThenCancelKeepsTheList)
{
    auto doc = receiptVoucher();
    ASSERT_TRUE(runFromWindow(*doc, 0, [](QDialog& d) {
        CZwEditDlg& dlg = editorOf(d);
        enter(*dlg.Grid(), {{"摘要", "111", "60", ""}, {"摘要", "111", "40", ""}, {"摘要", "121", "", "30"}});
        dlg.accept();
    })) << told.join(u'|').toStdString();
    ASSERT_EQ(doc->FlowState(0), 2);
    const QStringList adjusted = recordTexts(doc->FlowRecords(0));
    EXPECT_FALSE(runFromWindow(*doc, 0, [](QDialog& d) {
        CZwEditDlg& dlg = editorOf(d);
        EXPECT_EQ(dlg.Grid()->Rows(), 6); // the adjusted three rows, the blank row, totals
        dlg.OnRegenerate();
        EXPECT_EQ(dlg.Grid()->Rows(), 5);
        dlg.reject();
    }));
    EXPECT_EQ(recordTexts(doc->FlowRecords(0)), adjusted);
    EXPECT_EQ(doc->FlowState(0), 2);
}

// Mode 1 checks the entered adjustments against the generated difference total, and refuses
// adjustments of a voucher that gives none.
TEST_P(VoucherFlowEditorTest, DifferenceTotalIsChecked)
{
    account(QStringLiteral("1601"), QString(), 1, 0);
    account(QStringLiteral("8201"), QString(), -1, 9);
    for (CCashFlowPrg link : {Link(0, QString(), 1, QStringLiteral("8201")), Link(1, QStringLiteral("121"), 1, QStringLiteral("1601"))})
        ASSERT_EQ(CQordsSql::Insert(link, &db, 0), 1) << error().toStdString();
    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoDifferenceItems, 1, &db)) << error().toStdString();
    auto doc = newVoucher();
    doc->LoadRows({entry("1601", 1, 500), entry("1001", -1, 500), entry("8001", 1, 500), entry("8201", -1, 500)});
    EXPECT_FALSE(runFromWindow(*doc, 1, [](QDialog& d) {
        CZwEditDlg& dlg = editorOf(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("预算结余到当期盈余差异调节表"));
        EXPECT_TRUE(dlg.Grid()->TextMatrix(1, 2).startsWith(QStringLiteral("1123 "))) << dlg.Grid()->TextMatrix(1, 2).toStdString();
        enter(*dlg.Grid(), {{"摘要", "1123", "300", ""}});
        dlg.accept();
    }));
    EXPECT_EQ(told, QStringList{QStringLiteral("差异额不正确，应该是：500.00")});

    // A voucher that moves no surplus has nothing to adjust.
    auto transfer = newVoucher();
    transfer->LoadRows({entry("100201", 1, 80), entry("1001", -1, 80)});
    told.clear();
    EXPECT_FALSE(runFromWindow(*transfer, 1, [](QDialog& d) {
        CZwEditDlg& dlg = editorOf(d);
        EXPECT_EQ(dlg.Grid()->Rows(), 3); // captions, the blank row, totals
        enter(*dlg.Grid(), {{"摘要", "1123", "80", ""}});
        dlg.accept();
    }));
    EXPECT_EQ(told, QStringList{QStringLiteral("当前凭证是不会产生结余盈余差异，不需要调节")});
}

// At save: with parameter 20 at 0 a voucher whose records are as generated passes both runs
// without a window (state 1, the generated records stored); parameter 20 at 1 shows the
// editor; a voucher whose records were adjusted (state 2, here read back from the books) is
// shown although parameter 20 is 0, and Cancel there saves nothing.
TEST_P(VoucherFlowEditorTest, SaveShowsTheEditorOnlyWhenAskedOrAdjusted)
{
    ScriptedModals modals;
    auto doc = receiptVoucher();
    ASSERT_EQ(doc->OnFileSave(), 1) << error().toStdString() << told.join(u'|').toStdString();
    EXPECT_TRUE(modals.shown.isEmpty()) << modals.shown.join(u'|').toStdString();
    EXPECT_EQ(doc->FlowState(0), 1);
    EXPECT_EQ(column("Select KNO From CWBOOKC Order By KNO"), (QStringList{"111", "121"}));

    parameter(QoParamShowCashFlowEditor, 1);
    auto shownDoc = receiptVoucher();
    modals.steps.push_back([](QDialog& d) {
        CZwEditDlg& dlg = editorOf(d);
        enter(*dlg.Grid(), {{"摘要", "111", "60", ""}, {"摘要", "111", "40", ""}, {"摘要", "121", "", "30"}});
        dlg.accept();
    });
    ASSERT_EQ(shownDoc->OnFileSave(), 1) << error().toStdString() << told.join(u'|').toStdString();
    // The differences of a voucher without any are accepted unseen all the same.
    ASSERT_EQ(modals.shown.size(), 1) << modals.shown.join(u'|').toStdString();
    EXPECT_TRUE(modals.shown.first().startsWith(QStringLiteral("现金流量表|")));
    const QString key = QStringLiteral("%1_%2_").arg(shownDoc->Header().GetStr(CCwBill::ColMonth),
                                                  shownDoc->Header().GetStr(CCwBill::ColNumber));
    EXPECT_EQ(scalar("Select Count(*) From CWBOOKC Where KNO='111'").toInt(), 3);

    parameter(QoParamShowCashFlowEditor, 0);
    modals.shown.clear();
    const int vouchers = count("CWDIR1");
    auto reopened = open(key);
    modals.steps.push_back([](QDialog& d) {
        EXPECT_EQ(editorOf(d).Grid()->Rows(), 6);
        d.reject();
    });
    EXPECT_EQ(reopened->OnFileSave(), 0);
    EXPECT_EQ(modals.shown.size(), 1);
    EXPECT_EQ(count("CWDIR1"), vouchers);
    EXPECT_EQ(scalar("Select Count(*) From CWBOOKC Where KNO='111'").toInt(), 3);
}

// A voucher that keeps no records of the kind: at save the editor accepts unseen with the list
// emptied; from the window it closes as cancelled, and the window's command is off.
TEST_P(VoucherFlowEditorTest, SwitchedOffKindKeepsNoRecords)
{
    auto doc = receiptVoucher();
    doc->SetKeepsFlowRecords(0, false);
    doc->FlowRecords(0) = {entry("111", 1, 5)};
    ScriptedModals modals;
    EXPECT_FALSE(RunVoucherFlowEditor(doc.get(), 0, linesOf(*doc), false));
    EXPECT_EQ(doc->FlowRecords(0).size(), 1);
    ASSERT_EQ(doc->OnFileSave(), 1) << error().toStdString() << told.join(u'|').toStdString();
    EXPECT_TRUE(modals.shown.isEmpty());
    EXPECT_EQ(count("CWBOOKC"), 0);
    EXPECT_EQ(count("CWBOOK1"), 3);

    auto view = std::make_unique<CCwpzView>(doc.get());
    EXPECT_FALSE(view->IsCmdAvailable(CCwpzView::CmdCashFlow));
}

// Links that cannot be read stop the save with the connection's reason; nothing is written.
TEST_P(VoucherFlowEditorTest, UnreadableLinksStopTheSave)
{
    auto doc = receiptVoucher();
    ASSERT_TRUE(db.Execute(QStringLiteral("Drop Table CashFlowPrg"))) << error().toStdString();
    told.clear();
    EXPECT_EQ(doc->OnFileSave(), 0);
    EXPECT_FALSE(told.isEmpty());
    EXPECT_EQ(count("CWDIR1"), 0);
    EXPECT_EQ(count("CWBOOK1"), 0);
}

// The window's command 43036 opens the editor over the voucher's lines; accepting marks the
// voucher changed and leaves the records with the document.
TEST_P(VoucherFlowEditorTest, WindowCommandOpensTheEditor)
{
    auto doc = receiptVoucher();
    auto view = std::make_unique<CCwpzView>(doc.get());
    view->resize(900, 600);
    view->OnInitialUpdate();
    ASSERT_TRUE(view->IsCmdAvailable(CCwpzView::CmdCashFlow));
    ScriptedModals modals;
    modals.steps.push_back([](QDialog& d) {
        CZwEditDlg& dlg = editorOf(d);
        enter(*dlg.Grid(), {{"摘要", "111", "60", ""}, {"摘要", "111", "40", ""}, {"摘要", "121", "", "30"}});
        dlg.accept();
    });
    view->RunCommand(CCwpzView::CmdCashFlow);
    EXPECT_EQ(modals.shown.size(), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(doc->FlowState(0), 2);
    EXPECT_EQ(doc->FlowRecords(0).size(), 3);
}

// Where a voucher may hold several internal units the grid has a unit column: it shows the
// unit with its name, offers the units of the voucher's lines and gives each record its unit;
// a unit that does not exist is refused.
TEST_P(VoucherFlowEditorTest, UnitColumnGivesTheRecordItsUnit)
{
    unit(QStringLiteral("01"), QStringLiteral("一分部"));
    unit(QStringLiteral("02"), QStringLiteral("二分部"));
    parameter(QoParamOneUnitPerVoucher, 0);
    auto doc = newVoucher();
    doc->LoadRows({entry("1001", 1, 70, "02"), entry("5001", 1, 30, "02"), entry("4001", -1, 100, "02")});
    ASSERT_TRUE(doc->HasUnitParameter());
    struct Case {
        QString unitCell;
        QString message;
    };
    const Case cases[] = {{QStringLiteral("02 二分部"), QString()}, {QStringLiteral("09"), QStringLiteral("09")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitCell.toStdString());
        told.clear();
        const bool accepted = runFromWindow(*doc, 0, [&](QDialog& d) {
            CZwEditDlg& dlg = editorOf(d);
            CZwEditGrid& grid = *dlg.Grid();
            EXPECT_EQ(grid.Cols(), 6);
            EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("02 二分部"));
            grid.GetCellValue(1, 2);
            QStringList offered;
            for (int i = 0; i < grid.ComboEditor()->count(); ++i)
                offered << grid.ComboEditor()->itemText(i);
            EXPECT_EQ(offered, QStringList{QStringLiteral("02 二分部")});
            enter(grid, {{"摘要", c.unitCell, "111", "70", ""}});
            dlg.accept();
        });
        if (c.message.isEmpty()) {
            EXPECT_TRUE(accepted) << told.join(u'|').toStdString();
            ASSERT_EQ(doc->FlowRecords(0).size(), 1);
            EXPECT_EQ(doc->FlowRecords(0).first().GetUnit(), QStringLiteral("02"));
        } else {
            EXPECT_FALSE(accepted);
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told.first().startsWith(c.message)) << told.first().toStdString();
        }
    }
}

QOLT_ENGINE_SUITE(VoucherFlowEditorTest);
