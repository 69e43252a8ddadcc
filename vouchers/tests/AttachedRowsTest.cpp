#include "ledger/tests/VoucherFixture.h"

#include "accounts/CMryLib.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/tests/MessageCapture.h"
#include "views/tests/PrintTestSupport.h"
#include "vouchers/CkView.h"
#include "vouchers/CwpzDoc.h"
#include "vouchers/CwpzView.h"
#include "views/ViewListBox.h"
#include "vouchers/VoucherConditions.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>

#include <memory>

// The attached rows of the main and attached mode: 1122 carries staff (group B) and holds its
// detail per staff member in attached rows; 1405 carries quantities, foreign amounts and the
// groups A and D.
class AttachedRowsTest : public VoucherTest, public MessageCapture {
protected:
    class Rights : public CVoucherTestServices {
    public:
        using CVoucherTestServices::CVoucherTestServices;
        int CheckModuleRight(int, int, bool) override { return 1; }
    };

    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        rights = std::make_unique<Rights>(app.get());
        rights->opr.SetCode(QStringLiteral("001"));
        SetQoListServices(rights.get());
        SetQosetServices(rights.get());
        captureMessages();
        CQoPrj a(QStringLiteral("1405"), QString(), QStringLiteral("库存"), 1, 0, QString(), QString());
        a.SetAttribute(6, 1);
        a.SetAttribute(7, 1);
        a.SetAuxiliaryMode(0, 1);
        a.SetAuxiliaryMode(3, 1);
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountLedger), 1) << error().toStdString();
        CQoPrj b(QStringLiteral("1406"), QString(), QStringLiteral("商品"), 1, 0, QString(), QString());
        b.SetAttribute(7, 1);
        b.SetAuxiliaryMode(0, 1);
        b.SetAuxiliaryMode(3, 1);
        ASSERT_EQ(CQordsSql::Insert(b, &db, QoAccountLedger), 1) << error().toStdString();
    }
    void TearDown() override
    {
        releaseMessages();
        VoucherTest::TearDown();
        rights.reset();
    }
    std::unique_ptr<CCwpzDoc> makeDoc(int mode)
    {
        auto doc = std::make_unique<CCwpzDoc>();
        doc->SetDb(&db);
        doc->SetModuleNumber(1);
        doc->SetDocKey(101);
        doc->InitDefaults();
        QoVoucherConditions c = QoVoucherConditions::FromList(doc->Conditions());
        c.nextDate = QStringLiteral("20230415");
        c.entryMode = QString::number(mode);
        doc->Conditions() = c.ToList();
        doc->InitDefaults();
        return doc;
    }
    std::unique_ptr<CCwpzDoc> newVoucher(int mode)
    {
        auto doc = makeDoc(mode);
        doc->SetOpenMode(0);
        EXPECT_TRUE(doc->LoadData());
        doc->FillBody(0);
        doc->AfterLoad();
        return doc;
    }
    std::unique_ptr<CCwpzDoc> open(const QString& key, int mode)
    {
        auto doc = makeDoc(mode);
        EXPECT_EQ(doc->ApplyConditions({key}), 1) << key.toStdString();
        EXPECT_TRUE(doc->LoadData());
        doc->FillBody(1);
        doc->AfterLoad();
        return doc;
    }
    // The current line's attached rows as the pane types them: "code amount" per row.
    static void typeRows(CCwpzDoc& doc, const QStringList& rows)
    {
        const int code = doc.GetAttachColumn(1);
        const int amount = doc.GetAttachColumn(19);
        for (int r = 0; r < rows.size(); ++r) {
            if (r >= doc.CountAttachRows())
                doc.InsertAttachRow(1);
            doc.SetAttachCellText(r, code, QStringLiteral("TEXT"), rows.at(r).section(u' ', 0, 0));
            doc.SetAttachCellText(r, amount, QStringLiteral("TEXT"), rows.at(r).section(u' ', 1, 1));
        }
    }
    QString cell(CCwpzDoc& doc, int row, int item)
    {
        QString text, type;
        int width = 0, decimals = 0;
        doc.GetAttachCellText(row, doc.GetAttachColumn(item), QStringLiteral("TEXT"), text, type, width, decimals);
        return text;
    }
    // Debit and credit totals of the grid and its account texts, in order.
    static QString gridState(CCwpzDoc& doc)
    {
        int dn = 0, cn = 0;
        double d = 0, c = 0;
        doc.SumDebitCredit(-1, dn, cn, d, c);
        QStringList accounts;
        for (int r = 0; r < doc.RowCount(); ++r) {
            if (!doc.Cell(r, CCwDoc::KindAccount, 0).isEmpty())
                accounts << doc.Cell(r, CCwDoc::KindAccount, 0);
        }
        return QStringLiteral("%1/%2 %3").arg(d).arg(c).arg(accounts.join(u','));
    }
    // The 1122 line of the voucher with its staff rows, balanced by 1001; saved.
    std::unique_ptr<CCwpzDoc> savedStaffVoucher(const QStringList& staff, double total)
    {
        auto doc = newVoucher(1);
        doc->LoadRows({entry("1122", 1, 0), entry("1001", -1, total)});
        EXPECT_EQ(doc->SetCurrentLine(0, QStringLiteral("TEXT")), 1);
        doc->SetLineDirection(1);
        typeRows(*doc, staff);
        doc->SetCellText(0, doc->ColumnOf(CCwDoc::KindDebit, 0), QStringLiteral("TEXT"),
                         QString::number(doc->SumAttachAmounts()));
        return doc;
    }
    QStringList bookLines()
    {
        QStringList cols[4];
        db.QueryColumns(QStringLiteral("Select KNO,K1,F,MY From CWBOOK1 Order By KNO,K1"), cols, 4);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1 %2 %3 %4").arg(cols[0].at(i).trimmed(), cols[1].at(i).trimmed(), cols[2].at(i))
                       .arg(cols[3].at(i).toDouble());
        return out;
    }

    std::unique_ptr<Rights> rights;
};

// The pane's columns follow the current line's account; the checks name a column by its item.
TEST_P(AttachedRowsTest, ColumnsFollowTheLinesAccount)
{
    struct Case {
        const char* account;
        int showSummary;
        int item;
        int column;
        int columns;
    } cases[] = {
        // summary, group 0, group 3, quantity, price, foreign, rate, amount
        {"1405", 1, 19, 7, 8},
        {"1405", 1, 3, 2, 8},
        {"1405", 1, 15, 3, 8},
        // without quantities: summary, group 0, group 3, foreign, rate, amount
        {"1406", 1, 17, 3, 6},
        {"1406", 0, 17, 2, 5},
        // 1122 carries group B with mode 1 and 1123 with mode 2: one column each
        {"1122", 1, 19, 2, 3},
        {"1123", 1, 19, 2, 3},
    };
    auto doc = newVoucher(1);
    ASSERT_EQ(doc->EntryMode(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " item " + std::to_string(c.item));
        doc->SetShowSummary(c.showSummary);
        doc->LoadRows({entry(QString::fromLatin1(c.account), 1, 0)});
        ASSERT_EQ(doc->SetCurrentLine(0, QStringLiteral("TEXT")), 1);
        EXPECT_TRUE(doc->LineHasAttachedTable());
        EXPECT_EQ(doc->GetAttachColumn(c.item), c.column);
        EXPECT_EQ(doc->AttachItemOfColumn(c.column), c.item);
        EXPECT_EQ(doc->AttachColumnCount(), c.columns);
    }
    // An account without groups has no table; neither has mode 0.
    doc->LoadRows({entry("1001", 1, 0)});
    doc->SetCurrentLine(0, QStringLiteral("TEXT"));
    EXPECT_FALSE(doc->LineHasAttachedTable());
}

// Cells keep what was typed and the row the value; quotients never go negative; the rows of a
// line stay at least one.
TEST_P(AttachedRowsTest, CellsAndRowsOfTheCurrentLine)
{
    auto doc = newVoucher(1);
    doc->LoadRows({entry("1405", 1, 0)});
    ASSERT_EQ(doc->SetCurrentLine(0, QStringLiteral("TEXT")), 1);
    doc->SetLineDirection(1);
    // The pane gives a line without rows one to type into.
    ASSERT_EQ(doc->CountAttachRows(), 0);
    doc->AppendAttachRow();
    ASSERT_EQ(doc->CountAttachRows(), 1);
    const int amount = doc->GetAttachColumn(19);
    doc->SetAttachCellText(0, amount, QStringLiteral("TEXT"), QStringLiteral("12.346"));
    EXPECT_EQ(cell(*doc, 0, 19), QStringLiteral("12.346"));
    EXPECT_DOUBLE_EQ(doc->AttachedRows().at(doc->FindAttachRow(0)).row.GetDouble(CCwBill::ColAmount), 12.35);

    // Stored rows show their unit price; a negative quotient shows 0, a zero quantity nothing.
    CCwBill negative = entry("1405", 1, 100);
    negative.GetDouble(CCwBill::ColQuantity) = -2;
    CCwBill noQuantity = entry("1405", 1, 100);
    CCwBill priced = entry("1405", 1, 100);
    priced.GetDouble(CCwBill::ColQuantity) = 4;
    doc->LoadAttachedRows({negative, noQuantity, priced}, false);
    EXPECT_EQ(doc->CountAttachRows(), 4);
    // (a price of 0 is an empty cell, as every zero of the pane)
    EXPECT_EQ(cell(*doc, 1, 16), QString());
    EXPECT_EQ(cell(*doc, 2, 16), QString());
    EXPECT_EQ(cell(*doc, 3, 16), QStringLiteral("25"));
    EXPECT_DOUBLE_EQ(doc->SumAttachAmounts(), 312.35);
    EXPECT_DOUBLE_EQ(doc->SumAttachAmounts(1, 3), 200);

    doc->InsertAttachRow(-10);
    EXPECT_EQ(doc->CountAttachRows(), 1);
    EXPECT_EQ(cell(*doc, 0, 19), QString());
    EXPECT_EQ(cell(*doc, 5, 19), QString());
}

// The side of a line without amounts: from another line of its account, else from its rows.
TEST_P(AttachedRowsTest, ALineWithoutAmountsTakesItsSide)
{
    struct Case {
        const char* name;
        QList<CQords> lines;
        int row;
        int side;
    } cases[] = {
        {"after a debit line of the account", {entry("1122", 1, 100), entry("1122", 1, 0)}, 1, -1},
        {"after a credit line of the account", {entry("1122", -1, 100), entry("1122", 1, 0)}, 1, 1},
        {"an empty line above", {entry("1122", 1, 0), entry("1122", 1, 0)}, 1, -1},
        {"an empty line below", {entry("1122", 1, 0), entry("1122", 1, 0)}, 0, 1},
        {"its own credit", {entry("1122", -1, 5)}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = newVoucher(1);
        doc->LoadRows(c.lines);
        ASSERT_EQ(doc->SetCurrentLine(c.row, QStringLiteral("TEXT")), 1);
        EXPECT_EQ(doc->LineDirection(), c.side);
    }
    auto doc = newVoucher(1);
    doc->LoadRows({entry("1122", 1, 0)});
    doc->LoadAttachedRows({entry("1122", -1, 30, QString(), "001")}, false);
    doc->SetCurrentLine(0, QStringLiteral("TEXT"));
    EXPECT_EQ(doc->LineDirection(), -1);
    EXPECT_EQ(doc->CountAttachRows(), 1);
}

// A voucher of mode 1 writes the detail lines in place of the main line, and the books of the
// staff member read them; opened again in mode 1 it shows the main line with its rows.
TEST_P(AttachedRowsTest, SavedInTheAttachedModeTheDetailReachesTheBooks)
{
    auto doc = savedStaffVoucher({"001 30", "002 70"}, 100);
    ASSERT_EQ(doc->OnFileSave(), 1) << error().toStdString() << told.join(u'|').toStdString();
    EXPECT_EQ(bookLines(), (QStringList{"1001  -1 100", "1122 001 1 30", "1122 002 1 70"}));
    CCwBill key;
    key.GetStr(CCwBill::ColAccount) = QStringLiteral("1122");
    key.GetStr(CCwBill::ColAux0 + 1) = QStringLiteral("001");
    ASSERT_EQ(key.QueryPeriodSums(&db, QoLedgerBook1, QString(), QStringLiteral("202312"), false, CQoBookFilter()),
              1);
    EXPECT_DOUBLE_EQ(key.GetDouble(CCwBill::ColAmount), 30);

    auto again = open(QStringLiteral("202304_J0001_"), 1);
    ASSERT_EQ(again->EntryMode(), 1);
    EXPECT_EQ(gridState(*again), QStringLiteral("100/100 1122,1001"));
    ASSERT_EQ(again->SetCurrentLine(0, QStringLiteral("TEXT")), 1);
    ASSERT_EQ(again->CountAttachRows(), 2);
    EXPECT_EQ(cell(*again, 1, 1), QStringLiteral("002"));
    EXPECT_EQ(cell(*again, 1, 19), QStringLiteral("70"));
    EXPECT_EQ(again->AttachedRows().at(again->FindAttachRow(0)).texts[1], QStringLiteral("001 职员001"));
    again->SetFullNames(1);
    again->RefreshAttachTexts();
    EXPECT_EQ(again->AttachedRows().at(again->FindAttachRow(0)).texts[1], QStringLiteral("职员001"));
}

// A faulty attached row stops the save with its message and writes nothing; a line whose rows
// sum to nothing is left out.
TEST_P(AttachedRowsTest, FaultyAttachedRowsAreRefused)
{
    struct Case {
        QStringList staff;
        double total;
        QString message;
        int position;
        int item;
    } cases[] = {
        {{"001 30", "009 70"}, 100, QStringLiteral("科目为空、不存在、不是末级科目、或不匹配！"), 1, 1},
        {{"001 30", " 70"}, 100, QStringLiteral("科目为空、不存在、不是末级科目、或不匹配！"), 1, 1},
        {{"001 30", "002 0"}, 30, QStringLiteral("金额为零！"), 1, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        told.clear();
        auto doc = savedStaffVoucher(c.staff, c.total);
        EXPECT_EQ(doc->OnFileSave(), 0);
        EXPECT_EQ(told, QStringList{c.message});
        EXPECT_EQ(doc->AttachFault().line, 0);
        EXPECT_EQ(doc->AttachFault().position, c.position);
        EXPECT_EQ(doc->AttachFault().item, c.item);
        EXPECT_EQ(count("CWBOOK1"), 0);
        EXPECT_EQ(count("CWDIR1"), 0);
    }
    // A quantity of another sign than the amount is asked about once per save; No refuses it
    // on the quantity.
    subject(0, QStringLiteral("01"));
    subject(3, QStringLiteral("01"));
    auto doc = newVoucher(1);
    doc->LoadRows({entry("1405", 1, 0)});
    doc->SetCurrentLine(0, QStringLiteral("TEXT"));
    doc->SetLineDirection(1);
    CCwBill row = entry("1405", 1, 30);
    row.GetStr(CCwBill::ColAux0) = QStringLiteral("01");
    row.GetStr(CCwBill::ColAux0 + 3) = QStringLiteral("01");
    row.GetDouble(CCwBill::ColQuantity) = -1;
    doc->LoadAttachedRows({row, row}, false);
    for (const int reply : {QoAnswerYes, QoAnswerNo}) {
        answer = reply;
        asked.clear();
        QList<CQords> lines{entry("1405", 1, 0)};
        QList<CQords> details;
        EXPECT_EQ(doc->ValidateVoucherLines(lines, details), reply == QoAnswerYes ? 1 : 0);
        EXPECT_EQ(asked, QStringList{QStringLiteral("数量、金额不同号！")});
        if (reply == QoAnswerYes) {
            EXPECT_EQ(details.size(), 2);
            EXPECT_DOUBLE_EQ(lines.at(0).GetDouble(CCwBill::ColAmount), 60);
        } else {
            EXPECT_EQ(doc->AttachFault().item, 15);
        }
    }
}

// Switching the mode on and off keeps the totals and the codes of every line.
TEST_P(AttachedRowsTest, SwitchingTheModeKeepsLinesAndTotals)
{
    auto doc = newVoucher(0);
    ASSERT_EQ(doc->EntryMode(), 0);
    doc->LoadRows({entry("1122", 1, 30, QString(), "001"), entry("1001", -1, 100), entry("1122", 1, 70, QString(), "002")});
    const QString before = gridState(*doc);
    EXPECT_EQ(before, QStringLiteral("100/100 1122\\B001,1001,1122\\B002"));

    ASSERT_EQ(doc->SetAttachedMode(1), 1);
    EXPECT_EQ(doc->EntryMode(), 1);
    EXPECT_EQ(doc->Flags() & 4, 4);
    EXPECT_EQ(gridState(*doc), QStringLiteral("100/100 1122,1001"));
    ASSERT_EQ(doc->SetCurrentLine(0, QStringLiteral("TEXT")), 1);
    EXPECT_EQ(doc->CountAttachRows(), 2);
    EXPECT_DOUBLE_EQ(doc->SumAttachAmounts(), 100);
    EXPECT_EQ(doc->SetAttachedMode(1), 0);

    ASSERT_EQ(doc->SetAttachedMode(0), 1);
    EXPECT_EQ(doc->EntryMode(), 0);
    EXPECT_EQ(gridState(*doc), QStringLiteral("100/100 1122\\B001,1122\\B002,1001"));

    // The rows of a line taken out of the grid do not come back with the switch.
    ASSERT_EQ(doc->SetAttachedMode(1), 1);
    doc->Rows().removeAt(0);
    doc->RowFlags().removeAt(0);
    ASSERT_EQ(doc->SetAttachedMode(0), 1);
    EXPECT_EQ(gridState(*doc), QStringLiteral("0/100 1001"));
}

// Lines of an entry template reach the attached rows once; a line that stands already only
// takes the new sum.
TEST_P(AttachedRowsTest, GeneratedLinesReachTheAttachedRowsOnce)
{
    auto doc = newVoucher(1);
    QList<CQords> generated{entry("1122", 1, 30, QString(), "001"), entry("1122", 1, 70, QString(), "002"),
                            entry("1001", -1, 100)};
    doc->TakeGeneratedLines(generated);
    ASSERT_EQ(generated.size(), 2);
    EXPECT_EQ(generated.at(0).GetStr(CCwBill::ColAccount), QStringLiteral("1122"));
    EXPECT_DOUBLE_EQ(generated.at(0).GetDouble(CCwBill::ColAmount), 100);
    doc->LoadRows(generated);
    doc->SetCurrentLine(0, QStringLiteral("TEXT"));
    EXPECT_EQ(doc->CountAttachRows(), 2);

    QList<CQords> more{entry("1122", 1, 5, QString(), "001")};
    doc->TakeGeneratedLines(more);
    EXPECT_TRUE(more.isEmpty());
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindDebit, 0), QStringLiteral("105"));
    doc->SetCurrentLine(0, QStringLiteral("TEXT"));
    EXPECT_EQ(doc->CountAttachRows(), 3);
}

// The pane below the voucher: the line of the upper cursor with its rows, typed into from the
// amount column of the line's side; the line takes the rows' sum.
TEST_P(AttachedRowsTest, ThePaneKeepsTheLineEqualToItsRows)
{
    auto doc = newVoucher(1);
    doc->LoadRows({entry("1122", 1, 0), entry("1405", 1, 0), entry("1001", 1, 100)});
    CCwpzView view(doc.get());
    view.resize(900, 400);
    view.OnInitialUpdate();
    CCkView pane(doc.get());
    pane.SetVoucherView(&view);
    doc->AddView(&pane);
    pane.resize(900, 300);
    pane.OnInitialUpdate();
    const auto paneColour = [&pane] { return pane.grab().toImage().pixelColor(2, 2); };

    // A line without groups shows no table.
    view.SetCurrentCell(2, doc->ColumnOf(CCwDoc::KindCredit, 0), 0, QStringLiteral("TEXT"));
    EXPECT_FALSE(pane.ShowsTable());
    EXPECT_EQ(paneColour(), QColor(192, 192, 192));

    // The upper cursor on the credit amount makes the line a credit line; the rows' amounts
    // become its amount.
    view.SetCurrentCell(0, doc->ColumnOf(CCwDoc::KindCredit, 0), 0, QStringLiteral("TEXT"));
    ASSERT_TRUE(pane.ShowsTable());
    EXPECT_TRUE(view.IsEditMode());
    EXPECT_EQ(view.CursorColumn(), doc->ColumnOf(CCwDoc::KindCredit, 0));
    EXPECT_EQ(doc->KindOf(view.CursorColumn()), CCwDoc::KindCredit);
    EXPECT_TRUE(pane.IsEditMode());
    EXPECT_EQ(doc->LineDirection(), -1);
    EXPECT_NE(paneColour(), QColor(192, 192, 192));
    pane.CommitCellText(0, doc->GetAttachColumn(1), QStringLiteral("TEXT"), QStringLiteral("001"));
    pane.CommitCellText(0, doc->GetAttachColumn(19), QStringLiteral("TEXT"), QStringLiteral("40"));
    pane.InsertRows(1);
    pane.CommitCellText(1, doc->GetAttachColumn(1), QStringLiteral("TEXT"), QStringLiteral("002"));
    pane.CommitCellText(1, doc->GetAttachColumn(19), QStringLiteral("TEXT"), QStringLiteral("60"));
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindCredit, 0), QStringLiteral("100.00"));
    EXPECT_EQ(doc->Cell(0, CCwDoc::KindDebit, 0), QString());
    EXPECT_EQ(doc->AttachedRows().at(doc->FindAttachRow(1)).row.GetLong(CCwBill::ColDirection), -1);
    // The debit column of a credit line leaves the rows alone.
    view.SetCurrentCell(0, doc->ColumnOf(CCwDoc::KindDebit, 0), 0, QStringLiteral("TEXT"));
    EXPECT_FALSE(pane.IsEditMode());

    // Quantity and unit price give the amount; an amount over no quantity gives no price, and
    // a missing price is taken from the amount rather than wiping it out.
    subject(0, QStringLiteral("01"));
    subject(3, QStringLiteral("01"));
    view.SetCurrentCell(1, doc->ColumnOf(CCwDoc::KindDebit, 0), 0, QStringLiteral("TEXT"));
    ASSERT_TRUE(pane.IsEditMode());
    pane.CommitCellText(0, doc->GetAttachColumn(19), QStringLiteral("TEXT"), QStringLiteral("100"));
    EXPECT_EQ(cell(*doc, 0, 16), QString());
    pane.CommitCellText(0, doc->GetAttachColumn(15), QStringLiteral("TEXT"), QStringLiteral("4"));
    EXPECT_EQ(cell(*doc, 0, 16), QStringLiteral("25"));
    EXPECT_EQ(cell(*doc, 0, 19), QStringLiteral("100"));
    pane.CommitCellText(0, doc->GetAttachColumn(16), QStringLiteral("TEXT"), QStringLiteral("30"));
    EXPECT_EQ(cell(*doc, 0, 19), QStringLiteral("120"));
    EXPECT_EQ(doc->Cell(1, CCwDoc::KindDebit, 0), QStringLiteral("120.00"));

    // Turned to credit, the line keeps its rows.
    view.ChangeAmountDirection(1);
    EXPECT_EQ(doc->Cell(1, CCwDoc::KindCredit, 0), QStringLiteral("120.00"));
    EXPECT_EQ(doc->LineDirection(), -1);
    EXPECT_EQ(doc->CountAttachRows(), 1);
    EXPECT_DOUBLE_EQ(doc->SumAttachAmounts(), 120);

    // Switched off, the pane shows the welcome text again.
    ASSERT_EQ(doc->SetAttachedMode(0), 1);
    EXPECT_FALSE(pane.ShowsTable());
    EXPECT_EQ(paneColour(), QColor(192, 192, 192));
    doc->RemoveView(&pane);
}

namespace {

// A voucher window's entry view and attached-table pane ready to print on the fake printer,
// the cursor on the voucher's second line; the pane leaves the document when it goes.
struct PrintingVoucher {
    explicit PrintingVoucher(CCwpzDoc* voucher) : doc(voucher), view(voucher), pane(voucher)
    {
        view.resize(900, 400);
        view.OnInitialUpdate();
        pane.SetVoucherView(&view);
        doc->AddView(&pane);
        pane.resize(900, 300);
        pane.OnInitialUpdate();
        view.SetCurrentCell(1, doc->ColumnOf(CCwDoc::KindCredit, 0), 0, QStringLiteral("TEXT"));
        InstallPaperChecks();
    }
    ~PrintingVoucher()
    {
        SetQoPrintHooks({});
        doc->RemoveView(&pane);
    }
    CCwpzDoc* doc;
    CCwpzView view;
    CCkView pane;
    CFakePrinterDriver printer;
};

} // namespace

// After the voucher, each line with attached rows prints its table, when the tables print with
// the voucher; the pane then shows its line again.
TEST_P(AttachedRowsTest, TheTablesOfTheLinesPrintAfterTheVoucher)
{
    auto doc = newVoucher(1);
    doc->LoadRows({entry("1122", 1, 30), entry("1001", -1, 100), entry("1123", 1, 70)});
    doc->LoadAttachedRows({entry("1122", 1, 30, QString(), "001"), entry("1123", 1, 70, QString(), "002")}, false);
    PrintingVoucher printing(doc.get());
    CCkView& pane = printing.pane;

    QTemporaryDir dir;
    PrintDialogsScope dialogs(dir.filePath(QStringLiteral("tables.pdf")));
    doc->SetPrintAttached(0);
    EXPECT_EQ(pane.PrintAttachedTables(0), 0);
    doc->SetPrintAttached(1);
    EXPECT_EQ(pane.PrintAttachedTables(0), 2);
    EXPECT_EQ(dialogs.shown, 2);
    EXPECT_EQ(PdfPageCount(dialogs.pdfPath), 1);
    // The file holds the last table: the line of 1123 with its staff member and total.
    const QString text = PdfText(dialogs.pdfPath);
    for (const char* expected : {"记账凭证附表", "科目:科目1123", "002职员002", "70.00", "0001"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
    EXPECT_EQ(doc->LineAccount().GetCode(), QStringLiteral("1001"));
}

// An attached table longer than a page numbers its pages after the voucher number, "(1/2)" on
// the first; a table of one page prints the number alone.
TEST_P(AttachedRowsTest, ALongAttachedTableNumbersItsPrintedPages)
{
    for (int i = 3; i <= 60; ++i)
        subject(1, QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
    auto doc = newVoucher(1);
    doc->LoadRows({entry("1122", 1, 60), entry("1001", -1, 60)});
    QList<CQords> staff;
    for (int i = 1; i <= 60; ++i)
        staff << entry("1122", 1, 1, QString(), QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
    doc->LoadAttachedRows(staff, true);
    PrintingVoucher printing(doc.get());
    CCkView& pane = printing.pane;

    QTemporaryDir dir;
    PrintDialogsScope dialogs(dir.filePath(QStringLiteral("long.pdf")));
    ASSERT_EQ(pane.PrintAttachedTables(0), 1);
    const int pages = PdfPageCount(dialogs.pdfPath);
    ASSERT_GT(pages, 1);
    const QString text = PdfText(dialogs.pdfPath);
    for (int p = 1; p <= pages; ++p)
        EXPECT_TRUE(text.contains(QStringLiteral("0001(%1/%2)").arg(p).arg(pages))) << p << " in " << text.toStdString();
}

namespace {

// The pane that records the detailed book it was asked to open.
class BookRecordingPane : public CCkView {
public:
    using CCkView::CCkView;
    QList<QStringList> opened;

protected:
    CVrlDoc* OpenDetailBook(const QStringList& conditions) override
    {
        opened << conditions;
        return nullptr;
    }
};

} // namespace

// The pane completes what is typed into it: a summary from the phrase library, a staff code
// from the staff of the line's unit ("code name", the cell keeping the code); Enter asks only
// while the cell is not yet settled. Its menu offers the picker and the detailed book of the
// row, and the tip of a staff cell describes the staff member it holds.
TEST_P(AttachedRowsTest, ThePaneCompletesSummariesAndSubjectsAndOpensTheRowsBook)
{
    subject(1, QStringLiteral("101"));
    for (const char* phrase : {"差旅费", "差额调整", "办公费"}) {
        CMryLib row;
        row.GetStr(CMryLib::ColPhrase) = QString::fromUtf8(phrase);
        ASSERT_EQ(SaveSummaryPhrase(row, &db, true, QString()), 1) << error().toStdString();
    }
    auto doc = newVoucher(1);
    doc->LoadRows({entry("1122", 1, 0), entry("1001", -1, 100)});
    CCwpzView view(doc.get());
    view.resize(900, 400);
    view.OnInitialUpdate();
    BookRecordingPane pane(doc.get());
    pane.SetVoucherView(&view);
    doc->AddView(&pane);
    pane.resize(900, 300);
    pane.OnInitialUpdate();
    view.SetCurrentCell(0, doc->ColumnOf(CCwDoc::KindDebit, 0), 0, QStringLiteral("TEXT"));
    ASSERT_TRUE(pane.ShowsTable());
    ASSERT_TRUE(pane.IsEditMode());
    const int summary = 0;
    const int staff = doc->GetAttachColumn(1);
    ASSERT_EQ(doc->AttachItemOfColumn(summary), int(CCwpzDoc::ItemSummary));
    const auto listFor = [&](int column, const QString& typed) {
        doc->SetAttachCellText(0, column, QStringLiteral("TEXT"), typed);
        pane.SetCurrentCell(0, column, int(typed.size()), QStringLiteral("TEXT"));
        int result = 0;
        QSize size;
        QStringList items;
        if (pane.GetValueList(2, result, size, 0, column, QStringLiteral("TEXT")))
            for (int i = 0; i < pane.ValueListBox()->count(); ++i)
                items << pane.ValueListBox()->item(i)->text();
        EXPECT_EQ(size, QSize(300, 200));
        return items;
    };
    EXPECT_EQ(listFor(summary, QStringLiteral("差")), (QStringList{QStringLiteral("差旅费"), QStringLiteral("差额调整")}));
    QString picked = QStringLiteral("差旅费");
    ASSERT_EQ(pane.NormalizeInput(picked), 1);
    EXPECT_EQ(column(QStringLiteral("Select USN From MryLib Where MRY='差旅费'")), QStringList{"1"});
    EXPECT_EQ(listFor(staff, QStringLiteral("0")), (QStringList{QStringLiteral("001 职员001"), QStringLiteral("002 职员002")}));
    EXPECT_TRUE(listFor(staff, QStringLiteral("9")).isEmpty());
    picked = QStringLiteral("002 职员002");
    pane.SetCurrentCell(0, staff, 0, QStringLiteral("TEXT"));
    ASSERT_EQ(pane.NormalizeInput(picked), 1);
    EXPECT_EQ(picked, QStringLiteral("002"));

    // Enter: a settled staff code and a filled summary need nothing; the others get their list.
    const struct {
        int column;
        const char* text;
        int offered;
    } enter[] = {{staff, "002", 0}, {staff, "0", 1}, {summary, "差旅费", 0}, {summary, "", 1}};
    for (const auto& e : enter) {
        SCOPED_TRACE(e.text);
        doc->SetAttachCellText(0, e.column, QStringLiteral("TEXT"), QString::fromUtf8(e.text));
        pane.SetCurrentCell(0, e.column, 0, QStringLiteral("TEXT"));
        EXPECT_EQ(pane.LookupCellValue(), e.offered);
        pane.HideValueList();
    }

    // The tip describes the staff member; the book opens on the row's account and staff.
    pane.CommitCellText(0, staff, QStringLiteral("TEXT"), QStringLiteral("002"));
    EXPECT_TRUE(pane.GetCellHint(0, staff, QStringLiteral("TEXT")).contains(QStringLiteral("职员002")))
        << pane.GetCellHint(0, staff, QStringLiteral("TEXT")).toStdString();
    QMenu menu;
    pane.FillContextMenu(&menu);
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << a->text();
    EXPECT_EQ(texts.mid(0, 2), (QStringList{QStringLiteral("科目..\tF2"), QStringLiteral("查明细账")}));
    EXPECT_FALSE(texts.contains(QStringLiteral("预算指标 ...")));
    pane.SetCurrentCell(0, staff, 0, QStringLiteral("TEXT"));
    ASSERT_TRUE(pane.IsCmdAvailable(CCkView::CmdDetailBook));
    EXPECT_TRUE(pane.RunCommand(CCkView::CmdDetailBook));
    EXPECT_EQ(pane.opened, (QList<QStringList>{{QString(), QStringLiteral("1122\\B002")}}));
    EXPECT_FALSE(pane.IsCmdAvailable(CCkView::CmdBudgetIndicator));
    doc->RemoveView(&pane);
}

// The attached rows follow the order of their lines in the voucher, each line's rows in their
// own order, or by their codes while the compact format is on.
TEST_P(AttachedRowsTest, AttachedRowsFollowTheLines)
{
    auto doc = newVoucher(1);
    doc->LoadRows({entry("1122", 1, 30), entry("1123", 1, 40), entry("1001", -1, 70)});
    doc->LoadAttachedRows({entry("1123", 1, 40, QString(), "002"), entry("1122", 1, 20, QString(), "002"),
                           entry("1122", 1, 10, QString(), "001")},
                          true);
    const auto order = [&] {
        QStringList rows;
        for (const CCwpzDoc::AttachedRow& a : doc->AttachedRows())
            if (!a.row.GetStr(CCwBill::ColAccount).isEmpty())
                rows << a.row.GetStr(CCwBill::ColAccount) + u'/' + a.row.GetStr(CCwBill::ColAux0 + 1) + u'/'
                            + a.texts[1];
        return rows;
    };
    doc->ReorderAttachedRows(0);
    EXPECT_EQ(order(), (QStringList{QStringLiteral("1122/002/002 职员002"), QStringLiteral("1122/001/001 职员001"),
                                    QStringLiteral("1123/002/002 职员002")}));
    doc->ApplyCompactFormat(1);
    EXPECT_EQ(order(), (QStringList{QStringLiteral("1122/001/001 职员001"), QStringLiteral("1122/002/002 职员002"),
                                    QStringLiteral("1123/002/002 职员002")}));
    doc->ApplyCompactFormat(0);
    // The rows of a line stay whole whatever the order: the line's sum is its amount.
    ASSERT_EQ(doc->SetCurrentLine(0, QStringLiteral("TEXT")), 1);
    EXPECT_DOUBLE_EQ(doc->SumAttachAmounts(), 30);
}

QOLT_ENGINE_SUITE(AttachedRowsTest);
