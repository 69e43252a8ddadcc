/*
 * Checks how a CCwDoc grid turns voucher lines into rows and its rows back into records. The
 * conversion tests fill a TestCwDoc through load(), overwrite cells with set() and call convert(),
 * which leaves behind the records, the cell where the check stopped and the questions asked. SetUp
 * puts in a question handler that records each text and answers from a member, and TearDown puts
 * the former handler back. Other tests look at the header fields, at which columns form the second
 * half and at the text of the summary columns.
 */
#include "VoucherFixture.h"

#include "foundation/util/QoQuestion.h"
#include "ledger/CwDoc.h"

#include <gtest/gtest.h>

namespace {

// An accounting grid of the accounting module on the test's data file.
class TestCwDoc : public CCwDoc {
public:
    explicit TestCwDoc(CQodbs* db)
    {
        SetDb(db);
        SetModuleNumber(1);
        SetDocKey(101);
    }
    // Rows from lines, the columns following the accounts as the views make them.
    void load(const QList<CQords>& lines)
    {
        InitDefaults();
        LoadData();
        LoadRows(lines);
        // A nonzero answer means the rows were laid out under flags that no longer hold, so both
        // steps run again in the same order. The repeat happens once at most.
        if (RecomputeFlags()) {
            LoadData();
            LoadRows(lines);
        }
    }
    // Writes the text straight into the cell, without a view. The kind and half must have a column
    // in the current layout, because ColumnOf's answer is used as the index directly.
    void set(int row, int kind, const QString& text, int half = 0)
    {
        // Each call has to lengthen m_rows, or the loop would not end. A row index past the last
        // row is therefore valid input.
        while (m_rows.size() <= row)
            InitBlankBody();
        m_rows[row][ColumnOf(kind, half)] = text;
    }
};

} // namespace

class CwDocTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        // A fatal failure or a skip in the base SetUp only leaves that function, so it has to be
        // checked here before the set-up goes on.
        if (HasFatalFailure() || IsSkipped())
            return;
        materialAccount(true);
        if (HasFatalFailure())
            return;
        // The handler captures this, so it must be gone before the fixture is. It reads the answer
        // when the question comes, which lets a test change the answer between two conversions.
        previous = SetQoQuestionHandler([this](const QString& text, int) {
            asked << text;
            return answer;
        });
    }
    void TearDown() override
    {
        SetQoQuestionHandler(previous);
        VoucherTest::TearDown();
    }
    // The checked records of the rows as the save asks for them.
    int convert(TestCwDoc& doc, QList<CQords>& out)
    {
        // One question object serves all attempts of a conversion, so that an answer given in one
        // attempt is known in the next.
        CQoQuestion question;
        return AskAndRetry(question, [&] {
            // This may run more than once, so what a stopped attempt left is cleared first. The
            // cell (-1, -1) stands for no cell.
            out.clear();
            cell = QPoint(-1, -1);
            return doc.RowToRecords(out, cell, question);
        });
    }

    QoQuestionHandler previous;
    QStringList asked;
    int answer = QoAnswerYes;
    // The column is in x and the row in y.
    QPoint cell;
};

TEST_P(CwDocTest, LinesLoadAsRowsAndComeBackUnchanged)
{
    TestCwDoc doc(&db);
    QList<CQords> lines = balancedLines(250.5);
    lines[0].GetStr(CCwBill::ColSummary) = QStringLiteral("收现金");
    doc.load(lines);
    ASSERT_EQ(doc.RowCount(), 2);
    EXPECT_EQ(doc.Cell(0, CCwDoc::KindAccount, 0), "1001");
    // Without a name column the account cell shows the account's name.
    EXPECT_EQ(doc.Hidden(0, 0, CCwDoc::HidName), "科目1001");
    EXPECT_EQ(doc.GetCellText(0, doc.ColumnOf(CCwDoc::KindAccount, 0), QStringLiteral("TEXT")), "科目1001");
    EXPECT_EQ(doc.Cell(0, CCwDoc::KindDebit, 0), "250.5");
    EXPECT_EQ(doc.Cell(1, CCwDoc::KindCredit, 0), "250.5");
    // A credit has direction -1, in the hidden value as in the record checked below.
    EXPECT_EQ(doc.Hidden(1, 0, CCwDoc::HidDirection), "-1");
    QList<CQords> out;
    ASSERT_EQ(convert(doc, out), 1) << error().toStdString();
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].GetStr(CCwBill::ColSummary), QStringLiteral("收现金"));
    EXPECT_EQ(out[1].GetLong(CCwBill::ColDirection), -1);
    EXPECT_DOUBLE_EQ(out[1].GetDouble(CCwBill::ColAmount), 250.5);
    EXPECT_EQ(out[0].GetStr(CCwBill::ColReconcile), "3");
}

TEST_P(CwDocTest, BudgetLinesComeFirstWhenTheParameterSaysSo)
{
    parameter(19, 1);
    TestCwDoc doc(&db);
    // The lines come in as 1001, 8001, 2001, 8101. The budget accounts move to the front and each
    // group keeps its own order, which gives 8001, 8101, 1001, 2001.
    doc.load({entry("1001", 1, 10), entry("8001", 1, 10), entry("2001", -1, 10), entry("8101", -1, 10)});
    QStringList accounts;
    for (int r = 0; r < doc.RowCount(); ++r)
        accounts << doc.Cell(r, CCwDoc::KindAccount, 0);
    EXPECT_EQ(accounts, (QStringList{"8001", "8101", "1001", "2001"}));
}

// Each fault of a row is told with its own message at its own cell, in the order the checks run.
TEST_P(CwDocTest, RowFaultsStopAtTheirCell)
{
    struct Case {
        const char* account;
        const char* debit;
        const char* credit;
        // Empty when the case asks only for some error text and not for a fixed wording.
        const char* message;
        int kind;
    };
    // The first two cases stop at the account although their amount is sound. The last two get
    // past the account and stop at the debit cell, where 0.0001 counts as zero just as an empty
    // amount does.
    const Case cases[] = {
        {"9999", "10", "", "", CCwDoc::KindAccount},
        {"1002", "10", "", "", CCwDoc::KindAccount},
        {"1001", "", "", "金额为零", CCwDoc::KindDebit},
        {"1001", "0.0001", "", "金额为零", CCwDoc::KindDebit},
    };
    for (const Case& c : cases) {
        TestCwDoc doc(&db);
        doc.load({});
        doc.set(0, CCwDoc::KindAccount, QString::fromUtf8(c.account));
        doc.set(0, CCwDoc::KindDebit, QString::fromUtf8(c.debit));
        doc.set(0, CCwDoc::KindCredit, QString::fromUtf8(c.credit));
        QList<CQords> out;
        EXPECT_EQ(convert(doc, out), 0) << c.account;
        if (*c.message)
            EXPECT_EQ(error(), QString::fromUtf8(c.message)) << c.account;
        else
            EXPECT_FALSE(error().isEmpty()) << c.account;
        EXPECT_EQ(cell, QPoint(doc.ColumnOf(c.kind, 0), 0)) << c.account;
    }
}

TEST_P(CwDocTest, ADebitWithinTheToleranceTakesTheCredit)
{
    TestCwDoc doc(&db);
    doc.load({});
    doc.set(0, CCwDoc::KindAccount, "2001");
    // 0.0004 is within the tolerance and counts as no debit, so the credit cell decides both
    // values: direction -1 and amount 30.
    doc.set(0, CCwDoc::KindDebit, "0.0004");
    doc.set(0, CCwDoc::KindCredit, "30");
    QList<CQords> out;
    ASSERT_EQ(convert(doc, out), 1) << error().toStdString();
    EXPECT_EQ(out[0].GetLong(CCwBill::ColDirection), -1);
    EXPECT_DOUBLE_EQ(out[0].GetDouble(CCwBill::ColAmount), 30);
}

TEST_P(CwDocTest, OppositeSignsAreAskedOnceAndNoStopsQuietly)
{
    CCwBill material = entry("1401", 1, 100);
    material.GetDouble(CCwBill::ColQuantity) = 4;
    TestCwDoc doc(&db);
    doc.load({material, material});
    // The quantity column has to be in the layout before set() can write to it.
    ASSERT_GE(doc.ColumnOf(CCwDoc::KindQuantity, 0), 0);
    // Both rows now hold quantity -4 against amount 100, so two rows raise the same question, yet
    // its text may be recorded only once.
    doc.set(0, CCwDoc::KindQuantity, "-4");
    doc.set(1, CCwDoc::KindQuantity, "-4");

    // After a No the conversion answers 0 but leaves the error text empty, which tells the user's
    // refusal from a fault. The cell still points at the first row's quantity.
    answer = QoAnswerNo;
    QList<CQords> out;
    EXPECT_EQ(convert(doc, out), 0);
    EXPECT_EQ(asked, QStringList{QStringLiteral("数量、金额不同号，保存吗？")});
    EXPECT_EQ(error(), QString());
    EXPECT_EQ(cell, QPoint(doc.ColumnOf(CCwDoc::KindQuantity, 0), 0));

    asked.clear();
    // This conversion starts with a new question object, so the No given before does not count.
    // One Yes covers both rows, and the quantity is stored as -4.
    answer = QoAnswerYes;
    ASSERT_EQ(convert(doc, out), 1) << error().toStdString();
    EXPECT_EQ(asked, QStringList{QStringLiteral("数量、金额不同号，保存吗？")});
    EXPECT_DOUBLE_EQ(out[1].GetDouble(CCwBill::ColQuantity), -4);
}

TEST_P(CwDocTest, AQuantityOfAnAccountWithoutQuantitiesIsDropped)
{
    CCwBill material = entry("1401", 1, 100);
    material.GetDouble(CCwBill::ColQuantity) = 4;
    TestCwDoc doc(&db);
    doc.load({material, entry("2001", -1, 100)});
    // The column exists because of the material line, so a quantity can be typed beside 2001 too.
    // It becomes 0 in the record without an error, while row 0 keeps its 4.
    doc.set(1, CCwDoc::KindQuantity, "3");
    QList<CQords> out;
    ASSERT_EQ(convert(doc, out), 1) << error().toStdString();
    EXPECT_DOUBLE_EQ(out[0].GetDouble(CCwBill::ColQuantity), 4);
    EXPECT_DOUBLE_EQ(out[1].GetDouble(CCwBill::ColQuantity), 0);
}

// A row of the same main account as the row above is checked all the same: without its
// required staff code it must not pass because the row above carried one.
TEST_P(CwDocTest, TheSameMainAccountWithoutItsAuxiliaryCodeIsRefused)
{
    TestCwDoc doc(&db);
    doc.load({});
    doc.set(0, CCwDoc::KindAccount, "1122\\B001");
    doc.set(0, CCwDoc::KindDebit, "100");
    doc.set(1, CCwDoc::KindAccount, "1122");
    doc.set(1, CCwDoc::KindCredit, "100");
    QList<CQords> out;
    EXPECT_EQ(convert(doc, out), 0);
    EXPECT_FALSE(error().isEmpty());
    // The stop is in row 1, so row 0 with its full text passed.
    EXPECT_EQ(cell, QPoint(doc.ColumnOf(CCwDoc::KindAccount, 0), 1));

    doc.set(1, CCwDoc::KindAccount, "1122\\B001");
    ASSERT_EQ(convert(doc, out), 1) << error().toStdString();
    // Behind the backslash stand the group's letter and the code. B is the second group, so "001"
    // goes to ColAux0 + 1 without the letter.
    EXPECT_EQ(out[1].GetStr(CCwBill::ColAux0 + 1), "001");
}

TEST_P(CwDocTest, HeaderFieldsMoveDateParts)
{
    TestCwDoc doc(&db);
    CCwBill h = header("20230115", "J0003");
    QString text = QStringLiteral("7");
    // With false as the last argument the text is written into the header, with true the field is
    // read into the text. Month "7" is padded to 07, and year and day stay as they were.
    doc.GetHeaderField(QStringLiteral("制证月"), text, h, false);
    EXPECT_EQ(h.GetStr(CCwBill::ColDate), "20230715");
    text = QStringLiteral("2024");
    doc.GetHeaderField(QStringLiteral("制证年"), text, h, false);
    EXPECT_EQ(h.GetStr(CCwBill::ColDate), "20240715");
    // Reading J0003 gives the digits without the letter. Writing "5" below pads it to four digits
    // and keeps the letter, which gives J0005.
    doc.GetHeaderField(QStringLiteral("凭证号"), text, h, true);
    EXPECT_EQ(text, "0003");
    text = QStringLiteral("5");
    doc.GetHeaderField(QStringLiteral("凭证号"), text, h, false);
    EXPECT_EQ(h.GetStr(CCwBill::ColNumber), "J0005");
    // The text still holds "5" from the write above, so the empty result shows that the read
    // replaced it.
    doc.GetHeaderField(QStringLiteral("附件数"), text, h, true);
    EXPECT_EQ(text, QString());
}

QOLT_ENGINE_SUITE(CwDocTest);

// Only the accounting book's horizontal double entry has a second half: the same columns
// count as first-half columns once the document is of another module or another entry mode,
// and an index outside the shown columns is never one.
TEST_P(CwDocTest, OnlyTheDoubleEntryOfTheAccountingBookHasASecondHalf)
{
    struct Case {
        int module;
        int mode;
        bool second;
    };
    const Case cases[] = {{1, 2, true}, {2, 2, false}, {5, 2, false}, {1, 0, false}, {1, 1, false}};
    for (const Case& c : cases) {
        TestCwDoc doc(&db);
        // Loaded in mode 2 so that both halves have columns. Module and mode change only after the
        // load, so the same column indexes are judged under other settings.
        doc.SetEntryMode(2);
        doc.load(balancedLines());
        const int first = doc.ColumnOf(CCwDoc::KindAccount, 0);
        const int second = doc.ColumnOf(CCwDoc::KindAccount, 1);
        ASSERT_GE(first, 0);
        ASSERT_GT(second, first);
        doc.SetModuleNumber(c.module);
        doc.SetEntryMode(c.mode);
        EXPECT_EQ(doc.IsSecondHalfColumn(second), c.second ? 1 : 0) << c.module << '/' << c.mode;
        EXPECT_EQ(doc.IsSecondHalfColumn(doc.ColumnOf(CCwDoc::KindDebit, 1)), c.second ? 1 : 0) << c.module << '/' << c.mode;
        EXPECT_EQ(doc.IsSecondHalfColumn(first), 0) << c.module << '/' << c.mode;
        EXPECT_EQ(doc.IsSecondHalfColumn(-1), 0) << c.module << '/' << c.mode;
        // The size is one past the last column index.
        EXPECT_EQ(doc.IsSecondHalfColumn(int(doc.ColumnMap().size())), 0) << c.module << '/' << c.mode;
    }
}

// The summary column's text: "1" in the double entry, else "2", then "00//" and the half's caption.
TEST_P(CwDocTest, SummaryColumnsCarryTheirEntryModeAndHalf)
{
    const struct {
        int mode;
        QStringList specs;
    } cases[] = {{2, {"摘      要/STRING/LEFT/1100//财务", "摘      要/STRING/LEFT/1100//预算"}},
                 {0, {"摘      要/STRING/LEFT/1200//"}}};
    for (const auto& c : cases) {
        TestCwDoc doc(&db);
        // The mode has to be set before load(), which lays out the columns by it.
        doc.SetEntryMode(c.mode);
        doc.load(balancedLines());
        CQoFormList form;
        doc.DefineColumns(form);
        QStringList specs;
        // A column's type carries its half as a multiple of HalfOffset, so the remainder finds the
        // summary column of either half.
        for (const CQoFormFormula& column : form.columns)
            if (column.Type() % CCwDoc::HalfOffset == CCwDoc::KindSummary)
                specs << column.Spec();
        EXPECT_EQ(specs, c.specs) << c.mode;
    }
}
