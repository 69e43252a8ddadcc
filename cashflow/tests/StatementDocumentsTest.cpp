// The cash flow statement and the two budget-surplus difference documents over a small year.

#include "CashFlowFixture.h"
#include "RightsServices.h"

#include "accounts/CwDataType.h"
#include "books/accountbook/BookTemplates.h"
#include "books/accountbook/CwBookDoc.h"
#include "cashflow/CashFlowModule.h"
#include "cashflow/CashFlowSheetDoc.h"
#include "cashflow/CashFlowStatement.h"
#include "cashflow/CshfDlg.h"
#include "CashFlowBookSupport.h"
#include "controls/app/CtrlIds.h"
#include "cashflow/GovDifferDoc.h"
#include "foundation/util/NumberText.h"
#include "documents/DocTemplate.h"
#include "shell/QoDataType.h"
#include "tests/support/FunctionTree.h"
#include "views/ViewDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A document of the kind opened on the range and loaded as a refresh loads it; cells read by
// column identifier.
template <class Base>
class Opened : public Base {
public:
    // The seven conditions are year, first month, last month, two blanks, the range flag and the
    // unreviewed flag. They must be in place before InitDefaults, which turns them into the
    // document's fields.
    Opened(CQodbs* db, int key, const QString& months0, const QString& months1, const QString& unit = QString())
    {
        this->SetDb(db);
        this->SetModuleNumber(1);
        this->SetDocKey(key);
        this->Conditions() = QStringList{"2023", months0, months1, "", "", "1", "1"};
        this->InitDefaults();
        this->SetUnit(unit);
    }
    // Runs the loading steps directly and in this order, so a test can change the tables and load
    // the same document again.
    void load()
    {
        this->BeforeLoad();
        this->LoadData();
        this->FillBody(1);
    }
    // The identifier is first translated to the position at which the column is shown.
    // QStringList::value gives an empty string for a position outside the row, so a short row
    // reads as blank instead of failing.
    QStringList column(int id) const
    {
        QStringList out;
        const int p = this->ShownColumnIndex(id);
        for (const QStringList& row : this->Rows())
            out << row.value(p);
        return out;
    }
    // The summary text is made from the totals row, so that row is built first.
    QString summary()
    {
        QStringList totals;
        this->BuildTotalsRow(0, -1, totals);
        return this->GetSummaryText(this->RowCount(), totals, 0);
    }
};

} // namespace

// Fixture for the three documents: it puts two small item trees and two cash links into the test
// database, and offers cashYear and surplusYear as ledgers whose figures can be checked by hand.
class StatementDocumentsTest : public CashFlowTest {
protected:
    void SetUp() override
    {
        CashFlowTest::SetUp();
        // A fatal assertion or a skip inside the base SetUp leaves only that function, so it has
        // to be tested here before its objects are used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // This object takes the place of the fixture's own services and carries over their opr.
        // Both registrations receive a raw pointer, so it must live as long as they may be called.
        rights = std::make_unique<RightsServices>(app.get());
        rights->opr = services->opr;
        SetQoListServices(rights.get());
        SetQosetServices(rights.get());
        // Codes nest by prefix: 111 lies under 11 and 11 under 1. The leading number is the item's
        // direction, so 12 and 121 count against their parent 1.
        replaceItems(QoCashFlowItems, {{1, "1", "日常活动"}, {1, "11", "流入"}, {1, "111", "拨款"},
                                       {-1, "12", "流出"}, {-1, "121", "购买"}});
        replaceItems(QoDifferenceItems, {{1, "1", "调增"}, {-1, "2", "调减"}, {-1, "21", "费用"}, {-1, "22", "其他"}});
        // Cash: 1001 (an asset) and 2001, which is no asset and stays out of the net increase.
        storeLink(Link(0, QString(), 0, QStringLiteral("1001")));
        storeLink(Link(0, QString(), 0, QStringLiteral("2001")));
    }
    void TearDown() override
    {
        // The base class goes first, while the registered pointer to rights is still valid; the
        // object is released afterwards.
        CashFlowTest::TearDown();
        rights.reset();
    }
    struct Item {
        int f;
        const char* code;
        const char* name;
    };
    // Empties the item table before inserting, so the tests see exactly the given items. The
    // assertions need a void function, and a failing one leaves this helper but not its caller.
    void replaceItems(int table, std::initializer_list<Item> items)
    {
        QList<CQords> rows;
        for (const Item& i : items)
            CCashFlow::AddDefaultItem(rows, i.f, QString::fromUtf8(i.code), QString::fromUtf8(i.name));
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + CCashFlow::GetTableName(table)));
        CCashFlow work;
        ASSERT_EQ(CQordsSql::InsertRecords(work, &db, table, rows), 1) << error().toStdString();
    }
    CCwBill row(const QString& date, const QString& number, const QString& code, int f, double amount,
                const QString& unitCode = QString())
    {
        // The month is cut from the date, so 20230110 gives 202301 and the two cannot disagree.
        CCwBill r = line(unitCode, date.left(6), number, code, f, amount);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        return r;
    }
    // The small year: 100 granted in January and 30 paid in February (cash records and the
    // cash account's lines), an April grant outside the quarter, an opening balance and a
    // movement on the cash link that is no asset.
    void cashYear()
    {
        // These records carry an item code where a ledger line has its account. For January to
        // March they give 100 in and 30 out; the 999 of April shows whether the period is
        // respected.
        insert(row("20230110", "J0001", "111", 1, 100), QoLedgerCashFlow);
        insert(row("20230210", "J0002", "121", -1, 30), QoLedgerCashFlow);
        insert(row("20230410", "J0003", "111", 1, 999), QoLedgerCashFlow);
        // The same vouchers' cash lines, from which the net increase of the cash accounts is
        // taken: 100 - 30 = 70 for the first quarter.
        insert(row("20230110", "J0001", "1001", 1, 100));
        insert(row("20230210", "J0002", "1001", -1, 30));
        insert(row("20230410", "J0003", "1001", 1, 999));
        // Counting this line would lower the net increase from 70 to 20.
        insert(row("20230210", "J0002", "2001", -1, 50));
        // An opening row has no voucher number and has its balance column set. Taken for a
        // movement, its 500 would turn the increase of 70 into 570.
        CCwBill opening = row("20230101", "", "1001", 1, 500);
        opening.GetStr(CCwBill::ColBalance) = QStringLiteral("0");
        insert(opening);
    }
    // Budget income of 100 with income of 100 in January; an expense of 40 without budget
    // expenditure in February, which its difference record (item 21, down) explains.
    void surplusYear(const QString& unitCode = QString())
    {
        // Voucher J0001 has two debits and two credits of 100, so its financial pair and its
        // budget pair each balance.
        const QString lines[][4] = {{"20230110", "J0001", "1001", "1"}, {"20230110", "J0001", "4001", "-1"},
                                    {"20230110", "J0001", "8201", "1"}, {"20230110", "J0001", "8101", "-1"}};
        for (const auto& l : lines)
            insert(row(l[0], l[1], l[2], l[3].toInt(), 100, unitCode));
        // J0002 has no budget lines, so the actual surplus falls to 100 - 40 = 60 while the budget
        // surplus stays at 100. The record below bridges the 40.
        insert(row("20230210", "J0002", "5001", 1, 40, unitCode));
        insert(row("20230210", "J0002", "1001", -1, 40, unitCode));
        CCwBill record = row("20230210", "J0002", "21", -1, 40, unitCode);
        record.GetStr(CCwBill::ColSummary) = QStringLiteral("计提费用");
        insert(record, QoLedgerDifference);
    }
    std::unique_ptr<RightsServices> rights;
};

TEST_P(StatementDocumentsTest, StatementListsItemsInCodeOrderThenTheTwoTotals)
{
    cashYear();
    Opened<CCashFlowSheetDoc> doc(&db, 117, "01", "03");
    doc.load();
    // Each level of the tree indents its code by one space. The two total rows at the end have no
    // code.
    EXPECT_EQ(doc.column(1), QStringList({"1", " 11", "  111", " 12", "  121", "", ""}));
    // An outflow item shows its outflow as a positive amount; the parent nets its sub-items.
    EXPECT_EQ(doc.column(10), QStringList({"70", "100", "100", "30", "30", "70", "70"}));
    EXPECT_EQ(doc.column(2).mid(5), QStringList({"现金流量合计", "现金和现金等价物会计账户净增加额"}));
    EXPECT_TRUE(doc.column(2).at(2).endsWith(QStringLiteral("拨款")));

    // Without records every item is listed with no amount; the cash accounts still moved.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOKC")));
    // The same document is loaded a second time, so the new rows must replace the earlier ones and
    // not follow them.
    doc.load();
    EXPECT_EQ(doc.column(10), QStringList({"", "", "", "", "", "", "70"}));
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();
}

TEST_P(StatementDocumentsTest, AFailedQueryShowsTheErrorAndNoFigures)
{
    cashYear();
    surplusYear();
    Opened<CCashFlowSheetDoc> statement(&db, 117, "01", "03");
    Opened<CGovDifferDoc> worksheet(&db, 511, "01", "03");
    Opened<CGovDifferRptDoc> table(&db, 512, "01", "03");
    // The two difference documents derive from the statement's class, so one loop over base
    // pointers can drive all three.
    CCashFlowSheetDoc* docs[] = {&statement, &worksheet, &table};
    // Each document fails at every table it reads, and never keeps the rows of before.
    const char* tables[] = {"CWBOOKC", "CashFlowPrg", "CWBOOKD", "GovDiffer", "CWPRG10"};
    for (CCashFlowSheetDoc* doc : docs) {
        for (const char* t : tables) {
            // A reload without a fault gives the row count to compare with, and refills a document
            // that the previous round left empty.
            doc->Reload();
            const int before = doc->RowCount();
            // Cleared after the good reload, so that the messages counted below come from the
            // failing one alone.
            told.clear();
            // The hook sees the text of each statement and makes those naming the table fail. It
            // is removed right after the one reload, or the next round's good reload would fail
            // too.
            CQodbs::SetStatementFault([t](const QString& sql) { return sql.contains(QLatin1String(t)); });
            doc->Reload();
            CQodbs::SetStatementFault(nullptr);
            if (doc->RowCount() == before && told.isEmpty())
                continue; // the document does not read this table
            SCOPED_TRACE(std::string(doc->metaObject()->className()) + " " + t);
            // A failed load has to leave no rows at all and report once, even if several
            // statements name the table.
            EXPECT_EQ(doc->RowCount(), 0);
            EXPECT_EQ(told.size(), 1);
        }
    }
}

TEST_P(StatementDocumentsTest, ConditionsAndTheRegenerateCommand)
{
    Opened<CCashFlowSheetDoc> doc(&db, 117, "01", "03");
    // Two entries are not a full set of seven: InitDefaults then drops even the year and month
    // given here and leaves seven blanks with both flags at 0.
    doc.Conditions() = QStringList{"2023", "01"};
    doc.InitDefaults();
    EXPECT_EQ(doc.Conditions(), QStringList(7, QString()));
    EXPECT_EQ(doc.rangeFlag, 0);
    EXPECT_EQ(doc.includeUnreviewed, 0);
    doc.year = "2023";
    doc.months[0] = "02";
    doc.rangeFlag = 1;
    doc.includeUnreviewed = 1;
    // SaveConditions is the way back: year and months go to the first three places, the two flags
    // to the last two.
    doc.SaveConditions();
    EXPECT_EQ(doc.Conditions(), QStringList({"2023", "02", "", "", "", "1", "1"}));

    // Right 41 governs regenerating the statement; the worksheet's clear and regenerate commands
    // both depend on right 12, as tested at the end.
    rights->denied = {41};
    EXPECT_FALSE(doc.IsCommandEnabled(CCashFlowSheetDoc::CmdRegenerate));
    rights->denied.clear();
    EXPECT_TRUE(doc.IsCommandEnabled(CCashFlowSheetDoc::CmdRegenerate));
    // A year carried into the next data file is left alone: nothing asked, no record touched.
    cashYear();
    // The setter hands back a set of hooks. One of them is replaced and the set is installed
    // again, so the others stay as they were returned.
    QoDataFileHooks hooks = SetQoDataFileHooks({});
    hooks.isYearlyDataFile = [] { return 1; };
    SetQoDataFileHooks(hooks);
    rights->closed = QStringLiteral("202312");
    rights->nextYearFile = QStringLiteral("/账套/2024.vqd");
    doc.OnCommand(CCashFlowSheetDoc::CmdRegenerate);
    EXPECT_TRUE(asked.isEmpty());
    // The three records are those inserted by cashYear; a regeneration that got past the check
    // could have replaced them.
    EXPECT_EQ(db.CountRecords(QStringLiteral("CWBOOKC"), QString(), QString()), 3);

    Opened<CGovDifferDoc> worksheet(&db, 511, "01", "03");
    rights->denied = {12};
    EXPECT_FALSE(worksheet.IsCommandEnabled(CGovDifferDoc::CmdClear));
    EXPECT_FALSE(worksheet.IsCommandEnabled(CGovDifferDoc::CmdRegenerate));
}

// The dialog shows the document's period flags under the caption of the document and gives
// back what the operator chose: without "至" the period is the first month alone.
TEST_P(StatementDocumentsTest, TheDialogTakesThePeriodAndTheFlags)
{
    Opened<CCashFlowSheetDoc> doc(&db, 117, "02", "03");
    doc.Request().caption = QStringLiteral("现金流量表");
    QString caption;
    bool range = false;
    bool unreviewed = false;
    // Stands in for the modal run of the dialog. What the dialog shows is captured before the
    // boxes are changed, and a dialog of another class is rejected so that the test cannot hang on
    // it.
    const QoDialogRunner old = SetQoDialogRunner([&](QDialog* d) {
        auto* dlg = qobject_cast<CCashFlowSheetDlg*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->show();
        caption = dlg->windowTitle();
        range = dlg->RangeBox()->isChecked();
        unreviewed = dlg->UnreviewedBox()->isChecked();
        dlg->RangeBox()->setChecked(false);
        dlg->UnreviewedBox()->setChecked(false);
        dlg->OnOK();
        return dlg->result();
    });
    const int answer = doc.AskConditions(0);
    // The runner refers to local variables, so the old one is put back before the assertion, which
    // may leave the test early.
    SetQoDialogRunner(old);
    ASSERT_EQ(answer, 1);
    EXPECT_EQ(caption, QStringLiteral("打开：现金流量表"));
    EXPECT_TRUE(range);
    EXPECT_TRUE(unreviewed);
    EXPECT_EQ(doc.rangeFlag, 0);
    EXPECT_EQ(doc.includeUnreviewed, 0);
    EXPECT_EQ(doc.year, QStringLiteral("2023"));
    EXPECT_EQ(doc.months[0], QStringLiteral("02"));
    // The document came in with 03 as its last month; with the range box cleared, the first month
    // 02 takes its place.
    EXPECT_EQ(doc.months[1], QStringLiteral("02"));
}

// The cash-flow book of an item adds up, over the year, to the item's row of the statement.
TEST_P(StatementDocumentsTest, CashFlowBookAgreesWithTheStatement)
{
    cashYear();
    QList<CQords> items;
    QList<double> amounts;
    CQoVoucherRange year;
    year.year = "2023";
    year.months[0] = "01";
    year.months[1] = "12";
    year.includeUnreviewed = true;
    ASSERT_EQ(GetCashFlowAmounts(&db, year, items, amounts), 1) << error().toStdString();
    // In code order the items are 1, 11, 111, 12, 121, so positions 2 and 4 are the two that have
    // records of their own.
    for (int i : {2, 4}) {
        const QString code = items.at(i).GetCode().trimmed();
        SCOPED_TRACE(code.toStdString());
        auto book = NewCashFlowBook(&db);
        ASSERT_TRUE(book->ApplyConditions({QString(), code, QString(), "20230101", "20231231"}));
        const auto [lines, total] = CashFlowBookLines(*book);
        // Guards against an empty book agreeing with an empty amount.
        EXPECT_GT(lines, 0);
        // The item's direction turns the book's signed total into the statement's figure: for an
        // outflow, a total of -30 becomes 30.
        EXPECT_DOUBLE_EQ(items.at(i).GetLong(CCashFlow::ColDirection) * total, amounts.at(i));
    }
}

// The cash-flow book asks its item, period and unreviewed flag in the items dialog's mode 1
// ("打开现金流量账") and opens on what was chosen there.
TEST_P(StatementDocumentsTest, TheCashFlowBookOpensOnWhatItsDialogChose)
{
    cashYear();
    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db)) << error().toStdString();
    const QoCashFlowBookDialog previousDialog = SetCashFlowBookDialog(RunCashFlowBookDialog);
    auto book = NewCashFlowBook(&db);
    QString title;
    bool periodRow = false;
    // Starts at the failing value, so the test does not pass if the runner never gets as far as
    // reading it.
    bool periodEnabledUnchecked = true;
    const QoDialogRunner previousRunner = SetQoDialogRunner([&](QDialog* d) {
        auto* dlg = qobject_cast<CCshfDlg*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->Panel().mode = 1;
        dlg->show();
        // The list must be filled before item 111 can be selected in it further down.
        WaitForItemList(*dlg->List());
        title = dlg->windowTitle();
        auto* byPeriod = qobject_cast<QCheckBox*>(FindCtrl(dlg, CCshfDlg::IdByPeriod));
        auto* range = qobject_cast<QCheckBox*>(FindCtrl(dlg, CCshfDlg::IdRange));
        auto* unreviewed = qobject_cast<QCheckBox*>(FindCtrl(dlg, CCshfDlg::IdUnreviewed));
        // A control that is missing or of another type gives a null pointer here. The early
        // rejection below keeps the later calls from using it.
        periodRow = byPeriod && range && unreviewed && byPeriod->isVisible();
        if (!periodRow)
            return int(QDialog::Rejected);
        // Clearing the period box must disable the month combo 2008. It is ticked again afterwards
        // because the period is needed for the choice that follows.
        byPeriod->setChecked(false);
        periodEnabledUnchecked = FindCtrl(dlg, 2008)->isEnabled();
        byPeriod->setChecked(true);
        range->setChecked(true);
        // Selects the entry that begins with the prefix, the last one if several do. Without a
        // match, or without the combo, nothing changes, and the figures checked later would show
        // it.
        const auto pick = [dlg](int id, const QString& prefix) {
            auto* combo = qobject_cast<QComboBox*>(FindCtrl(dlg, id));
            for (int i = 0; combo && i < combo->count(); ++i) {
                if (combo->itemText(i).startsWith(prefix))
                    combo->setCurrentIndex(i);
            }
        };
        pick(2004, QStringLiteral("2023"));
        pick(2008, QStringLiteral("01"));
        pick(2011, QStringLiteral("03"));
        unreviewed->setChecked(true);
        SelectItemsInList(*dlg->List(), {QStringLiteral("111")});
        dlg->OnCommand(1411);
        return dlg->result();
    });
    const int opened = book->AskConditions(1);
    // Both the runner and the dialog function are put back before the assertion, so a failure here
    // does not carry them into other tests.
    SetQoDialogRunner(previousRunner);
    SetCashFlowBookDialog(previousDialog);
    ASSERT_EQ(opened, 1) << told.join(u'|').toStdString();
    EXPECT_EQ(title, QStringLiteral("打开现金流量账"));
    EXPECT_TRUE(periodRow);
    EXPECT_FALSE(periodEnabledUnchecked) << "the period combos wait for the period box";
    ASSERT_EQ(book->Accounts().size(), 1);
    EXPECT_EQ(book->Accounts().first().GetStr(CCwBill::ColAccount), QStringLiteral("111"));
    // January's 100; April's 999 lies beyond the chosen months. The head names the item.
    const QoCashFlowItemNamer previousNamer = SetCashFlowItemNamer([](CQodbs*, const QString& code) {
        return code == QLatin1String("111") ? QStringLiteral("财政基本支出拨款收到的现金") : QString();
    });
    const auto [lines, net] = CashFlowBookLines(*book);
    SetCashFlowItemNamer(previousNamer);
    EXPECT_EQ(lines, 1);
    EXPECT_DOUBLE_EQ(net, 100);
    // The variables are defined from the opened book before the text is expanded; #prg_main gives
    // the item's code with its name in brackets.
    book->DefineVariables();
    EXPECT_EQ(book->ExpandVariables(QStringLiteral("#prg_main")), QStringLiteral("111(财政基本支出拨款收到的现金)"));

    // Without the dialog the book cannot open, and says so.
    told.clear();
    EXPECT_EQ(NewCashFlowBook(&db)->AskConditions(1), 0);
    EXPECT_EQ(told, QStringList{QStringLiteral("无账簿记录！")});
}

TEST_P(StatementDocumentsTest, WorksheetComparesTheAdjustedWithTheActualSurplus)
{
    surplusYear();
    Opened<CGovDifferDoc> doc(&db, 511, "01", "03");
    doc.load();
    EXPECT_EQ(doc.column(3), QStringList({"预算结余", "计提费用"}));
    EXPECT_EQ(doc.column(1), QStringList({"", "02"}));
    EXPECT_EQ(doc.column(11), QStringList({"", "费用"}));
    // The budget surplus stands in column 20. The record has direction -1, so its 40 goes to
    // column 21, the reductions.
    EXPECT_EQ(doc.column(20), QStringList({"100", ""}));
    EXPECT_EQ(doc.column(21), QStringList({"", "40"}));
    // The adjusted figure is 100 - 40 = 60 and the actual one is income 100 less expense 40, also
    // 60, hence the equals sign.
    EXPECT_EQ(doc.summary(), QStringLiteral("当期盈余：（调节后）60.00＝（实际）60.00"));
    // The key joins month, number and unit with underscores; the unit is blank here. The budget
    // surplus row belongs to no voucher and has an empty key.
    EXPECT_EQ(doc.VoucherKey(1), QStringLiteral("202302_J0002_"));
    EXPECT_EQ(doc.VoucherKey(0), QString());

    // Without the records one line is left, and the surpluses differ.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOKD")));
    doc.load();
    EXPECT_EQ(doc.RowCount(), 1);
    // The ledger is unchanged, so the actual surplus stays at 60, while nothing is left to bring
    // the 100 down to it.
    EXPECT_EQ(doc.summary(), QStringLiteral("当期盈余：（调节后）100.00≠（实际）60.00"));
}

TEST_P(StatementDocumentsTest, WorksheetOfAllUnitsNamesEachLinesUnit)
{
    unit(QStringLiteral("01"), QStringLiteral("甲"));
    surplusYear(QStringLiteral("01"));
    // No unit is passed, so the document covers all units, and the voucher's unit has to appear in
    // both the text and the key.
    Opened<CGovDifferDoc> doc(&db, 511, "01", "03");
    doc.load();
    ASSERT_EQ(doc.RowCount(), 2);
    EXPECT_EQ(doc.column(3).at(1), QStringLiteral("01 计提费用"));
    EXPECT_EQ(doc.VoucherKey(1), QStringLiteral("202302_J0002_01"));

    // A voucher of a year before the data file's is not looked up.
    doc.year = "2022";
    CGovDifferView view(&doc);
    // Row 1 is the voucher's line; row 0 has no voucher to look up. The year was changed after
    // loading, so the rows are still there.
    view.SetCurrentCell(1, 0, 0, QStringLiteral("TEXT"));
    told.clear();
    view.RunCommand(CGovDifferDoc::CmdLookup);
    EXPECT_EQ(told, QStringList{QStringLiteral("以前年度凭证记录，不能查询")});
}

TEST_P(StatementDocumentsTest, ReconciliationTableSumsSubItemsInTheirDirection)
{
    surplusYear();
    Opened<CGovDifferRptDoc> doc(&db, 512, "01", "03");
    doc.load();
    EXPECT_EQ(doc.column(1), QStringList({"", "1", "2", " 21", " 22", "", ""}));
    // Item 2 adds up 21 and the blank 22 to 40, shown positive although its direction is -1. The
    // last two rows are 100 - 40 = 60 and the actual surplus of 60.
    EXPECT_EQ(doc.column(10), QStringList({"100", "", "40", "40", "", "60", "60"}));
    const QStringList labels = doc.column(2);
    EXPECT_EQ(labels.first(), QStringLiteral("本期预算结余（本期预算收支差额）"));
    EXPECT_EQ(labels.mid(5), QStringList({QStringLiteral("调整后得到的当期盈余"),
                                          QStringLiteral("本期实际盈余（本年收入与费用的差额）")}));
    int hide = 0;
    QString tip;
    // The table's rows are items and not single vouchers, so the lookup command that the worksheet
    // offers is hidden here.
    doc.GetCommandTip(CGovDifferDoc::CmdLookup, &hide, tip);
    EXPECT_EQ(hide, 1);
}

// The editor, the book, the statement and the two difference documents are offered by the
// accounting module's function tree once their templates are registered.
TEST_P(StatementDocumentsTest, TheFunctionTreeOffersTheFiveItems)
{
    // The template makers and the templates are global. A destructor removes them even when an
    // assertion ends the test early.
    struct Restore {
        ~Restore()
        {
            for (int key : {103, 104, 105, 117, 511, 512})
                SetAccountingTemplateMaker(key, {});
            ClearDocTemplates();
        }
    } restore;
    // The order matters: the makers are installed first, the templates are then registered from
    // them, and the tree is filled last.
    InstallAccountBooks();
    InstallCashFlowDocuments();
    auto* books = dynamic_cast<CCwDataType*>(FindDataType(1));
    ASSERT_NE(books, nullptr);
    books->RegisterTemplates();
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, QStringList(books->Caption()));
    books->FillTree(&tree, top);
    for (const char* path : {"现金流量表/现金流量项目", "现金流量表/现金流量账", "现金流量表/现金流量表",
                             "结余盈余差异/差异调节工作底表", "结余盈余差异/差异表"}) {
        const QTreeWidgetItem* item = FindTreeItem(top, QString::fromUtf8(path));
        ASSERT_NE(item, nullptr) << path;
        // Being listed is not enough; the entry must also be enabled for the operator to open it.
        EXPECT_TRUE(item->flags() & Qt::ItemIsEnabled) << path;
    }
}

// GoogleTest runs no TEST_P case until its suite is instantiated with parameters, which is left to
// this macro.
QOLT_ENGINE_SUITE(StatementDocumentsTest);
