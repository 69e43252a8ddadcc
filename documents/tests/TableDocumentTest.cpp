/*
 * Checks the table document without a view: what its cells show, how formulas, scaling and totals
 * are worked out, and how sorting, row moves, cell checks and stored templates behave. A case
 * usually opens a CTestLedgerDoc on given query rows, acts on it and compares either the shown
 * texts from GetCellText or the plain body from Rows(); the two differ because formatting happens
 * on reading. Cases about templates write one to the database first, since it is read when the
 * document opens. Opened documents are handed back with drop.
 */
#include "documents/DocCalculator.h"
#include "documents/SortScheme.h"
#include "documents/tests/LedgerFixture.h"
#include "foundation/util/tests/PrintQString.h"

#include <gtest/gtest.h>

namespace {

// LedgerDbTest supplies the database, the recorder rec and open/drop; this class adds reading a
// whole column as shown and storing a template for the next open to find.
class TableDocumentTest : public LedgerDbTest {
protected:
    // The shown texts of one column, top to bottom.
    static QStringList column(CQoDoc* doc, int p)
    {
        QStringList out;
        for (int r = 0; r < doc->RowCount(); ++r)
            out << doc->GetCellText(r, p, QStringLiteral("TEXT"));
        return out;
    }

    // Stores a template (501, 0) with a directory row of the packed flags and the columns.
    void storeTemplate(int packed, const QList<std::pair<int, QString>>& columns)
    {
        CQoFormList t;
        t.SetName(QStringLiteral("存的账"));
        t.SetTopNum(1);
        t.SetPackedFlags(packed);
        // A column's spec is cut at slashes: name, value type, alignment, two more fields and then
        // the formula, as in 摘要/STRING/LEFT///#c1*2.
        for (const auto& [type, spec] : columns)
            AddFormColumn(t.columns, type, 1010, 0, 0, spec);
        ASSERT_TRUE(t.SaveTemplateAs(&db, CTestLedgerModule::kLedgerKey, 0, true)) << db.GetLastError().toStdString();
    }
};

TEST_P(TableDocumentTest, NumbersShowWithTheirDecimalsAndSeparators)
{
    CTestLedgerDoc* doc = open(1, {{QStringLiteral("甲"), QStringLiteral("1234.5")},
                                   {QStringLiteral("乙"), QStringLiteral("0")},
                                   {QStringLiteral("丙"), QString()},
                                   {QStringLiteral("丁"), QStringLiteral("待定")}});
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(column(doc, 1), (QStringList{"1,234.50", "", "", "待定"}));
    doc->SetNoSeparators(1);
    EXPECT_EQ(doc->GetCellText(0, 1, QStringLiteral("TEXT")), QStringLiteral("1234.50"));
    // The body keeps plain numbers.
    EXPECT_EQ(doc->Rows()[0][1], QStringLiteral("1234.5"));
    drop(doc);
}

TEST_P(TableDocumentTest, FormulaColumnsScaledColumnsAndTheTotalsRow)
{
    CTestLedgerDoc* doc = open(1, {{QStringLiteral("甲"), QStringLiteral("1.5"), QStringLiteral("12345.6")},
                                   {QStringLiteral("乙"), QStringLiteral("2,000.25"), QStringLiteral("20000")},
                                   {}});
    ASSERT_NE(doc, nullptr);
    // #c2*2 sees the amounts as queried; 万元 is the amount of the third column ten thousand
    // times smaller, to its two decimals.
    EXPECT_EQ(doc->Rows()[0].mid(0, 4), (QStringList{"甲", "1.5", "1.23", "3"}));
    // The separator in 2,000.25 is taken out on loading, and the formula gives 2000.25 * 2 =
    // 4000.5. A whole result such as 20000 / 10000 is kept as 2, without decimals.
    EXPECT_EQ(doc->Rows()[1].mid(0, 4), (QStringList{"乙", "2000.25", "2", "4000.5"}));

    QStringList totals;
    // With -1 as the last row the sum takes in both filled rows: 1.5 + 2000.25 = 2001.75, 1.23 + 2
    // = 3.23 and 3 + 4000.5 = 4003.5.
    doc->BuildTotalsRow(0, -1, totals);
    EXPECT_EQ(totals.mid(0, 4), (QStringList{"", "2001.75", "3.23", "4003.5"}));
    EXPECT_EQ(doc->GetTotalsLabelSpan(), qMakePair(0, 0));
    EXPECT_EQ(doc->GetSummaryText(doc->CountFilledRows(0, doc->RowCount()), totals, 0), QStringLiteral("（2笔）"));
    drop(doc);
}

TEST_P(TableDocumentTest, ColumnRangesExpandUpToTheFirstColonThatIsNoRange)
{
    // Ranges are opened from left to right. The brackets keep a following factor on the whole sum,
    // as in (#c2+#c3+#c4)*2, and an end below its start, as in #c5:3, leaves the start column
    // alone.
    const struct {
        const char* formula;
        const char* expanded;
    } cases[] = {
        {"#c3:5", "(#c3+#c4+#c5)"},
        {"#c2:4*2", "(#c2+#c3+#c4)*2"},
        {"#c2:4+#c6:7", "(#c2+#c3+#c4)+(#c6+#c7)"},
        {"#c5:3", "(#c3)"},
        // A colon that is no range stops the expansion: the ranges after it stay as written.
        {"iif(#c1=\"a:b\",#c2:3,0)", "iif(#c1=\"a:b\",#c2:3,0)"},
        {"#c1&\"cost:\"&#c2:3", "#c1&\"cost:\"&#c2:3"},
        {"#c1:2+iif(#c3=\"x:y\",1,0)", "(#c1+#c2)+iif(#c3=\"x:y\",1,0)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandColumnRanges(QString::fromUtf8(c.formula)), QString::fromUtf8(c.expanded)) << c.formula;
}

TEST_P(TableDocumentTest, AFormulaMayTakeOverTheFormulaOfAnotherColumn)
{
    // @1@ is replaced by the formula text of the first column: #c1*2 followed by +1 gives #c1*2+1,
    // with no brackets put around the part taken over. References count columns from 1, while
    // Formula() counts from 0, so Formula(1) is the second column.
    storeTemplate(0, {{101, QStringLiteral("摘要/STRING/LEFT///#c1*2")}, {102, QStringLiteral("金额/NUMBER/RIGHT///@1@+1")}});
    CTestLedgerDoc* doc = open(1);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Formula(1), QStringLiteral("#c1*2+1"));
    drop(doc);
}

TEST_P(TableDocumentTest, FreezeModesOtherThanAGivenCountNeedFreeFreezeModes)
{
    // The same stored value is loaded twice. With free modes off, the loaded template's flags and
    // the request's spare both come out as 0; with them on, 20300 gives mode 2 and 3 frozen
    // columns.
    storeTemplate(20300, {{101, QStringLiteral("摘要")}, {102, QStringLiteral("金额/NUMBER/RIGHT")}});
    CTestLedgerDoc* doc = open(1);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->FreezeMode(), 0);
    EXPECT_EQ(doc->FrozenColumns(), 0);
    EXPECT_EQ(doc->Template().GetPackedFlags(), 0);
    EXPECT_EQ(doc->Request().spare, 0);

    doc->SetFreeFreezeModes(1);
    // The setting is applied while loading, hence the reload. That 20300 comes back shows the
    // earlier zeroing touched the loaded copy and not the database.
    ASSERT_EQ(doc->Reload(), 1);
    EXPECT_EQ(doc->FreezeMode(), 2);
    EXPECT_EQ(doc->FrozenColumns(), 3);
    EXPECT_EQ(doc->Template().GetPackedFlags(), 20300);
    drop(doc);
}

TEST_P(TableDocumentTest, ATemplateLackingARequiredColumnIsShownWithTheDefaultsAndKept)
{
    // The template has the 102 column and lacks 101, the 摘要 that stands first among the defaults.
    // The document then shows the four default columns, while the single stored one stays in the
    // database.
    storeTemplate(0, {{102, QStringLiteral("金额/NUMBER/RIGHT")}});
    exec(QStringLiteral("Insert Into NoMenu (OPNO,nTyp,nFlag,nForm) Values ('103',1,501,0)"));
    CTestLedgerDoc* doc = open(1);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->UsesDefaultsForIncompleteTemplate());
    EXPECT_EQ(doc->ShownCount(), 4);
    EXPECT_EQ(doc->Template().columns[0].GetName(), QStringLiteral("摘要"));
    drop(doc);
    // What the administrator stored, and the menu he withheld, are still there.
    EXPECT_EQ(count(QStringLiteral("QoFormFormula"), QStringLiteral("Where nFlag=501")), 1);
    EXPECT_EQ(count(QStringLiteral("QoFormList"), QStringLiteral("Where nFlag=501")), 1);
    EXPECT_EQ(count(QStringLiteral("NoMenu"), QStringLiteral("Where nFlag=501")), 1);
}

TEST_P(TableDocumentTest, TheCompactFormatBlanksRepeatsAndBringsThemBack)
{
    CTestLedgerDoc* doc = open(1, {{QStringLiteral("A"), QStringLiteral("1")},
                                   {QStringLiteral("A"), QStringLiteral("2")},
                                   {QStringLiteral("B"), QStringLiteral("3")},
                                   {QStringLiteral("B"), QStringLiteral("4")},
                                   {QStringLiteral("B")}});
    ASSERT_NE(doc, nullptr);
    doc->ToggleMode();
    EXPECT_EQ(column(doc, 0), (QStringList{"A", "", "B", "", ""}));
    doc->ToggleMode();
    // The last row holds nothing else, so it counts as empty and stays blank.
    EXPECT_EQ(column(doc, 0), (QStringList{"A", "A", "B", "B", ""}));
    drop(doc);
}

TEST_P(TableDocumentTest, SortingComparesNumbersByValueAndKeepsEqualRowsInOrder)
{
    CTestLedgerDoc* doc = open(1);
    ASSERT_NE(doc, nullptr);
    doc->InsertRows(5);
    const QStringList texts{"甲", "甲", "乙", "甲", "乙", "乙"};
    const QStringList amounts{"1.0005", "10", "1.0000", "2.5", "1.0005", "1.0005"};
    for (int r = 0; r < 6; ++r) {
        doc->SetCellText(r, 0, QStringLiteral("TEXT"), texts[r]);
        doc->SetCellText(r, 1, QStringLiteral("TEXT"), amounts[r]);
        // The third column keeps the row's starting number, so reading it after the sort gives the
        // new order directly.
        doc->SetCellText(r, 2, QStringLiteral("TEXT"), QString::number(r));
    }
    // Scheme columns count from 0: amounts ascending first, then texts descending. The three rows
    // of 1.0005 are 0, 4 and 5; their texts put 4 and 5 before 0.
    doc->SortRows(QStringLiteral("1,0D"));
    QStringList order;
    for (const QStringList& row : doc->Rows())
        order << row[2];
    // 1.0000 before 1.0005, 10 after 2.5; among equal amounts 乙 before 甲, and the two rows
    // equal in both keys stay in their order.
    EXPECT_EQ(order, (QStringList{"2", "4", "5", "0", "3", "1"}));

    doc->SortRows(QStringLiteral("9,x"));
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("没有指定按哪栏排序！")});
    drop(doc);
}

TEST_P(TableDocumentTest, FaultyHeaderBlocksAreReplacedByTheDefaultsWhenTheOperatorAgrees)
{
    CQoFormList t;
    t.SetName(QStringLiteral("存的账"));
    t.SetTopNum(1);
    AddFormColumn(t.columns, 101, 1010, 0, 0, QStringLiteral("摘要"));
    AddFormColumn(t.columns, 102, 1010, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
    CQoFormTopWord block;
    // The first block covers columns 1 to 2 of header row 1, the second covers column 2 of the
    // same row, so they collide at column 2, row 1, the place the question names.
    block.Set(1, 1, 2, 1, QStringLiteral("合并"));
    t.topWords << block;
    block.Set(2, 1, 2, 1, QStringLiteral("重叠"));
    t.topWords << block;
    ASSERT_TRUE(t.SaveTemplateAs(&db, CTestLedgerModule::kLedgerKey, 0, true));
    const QString blocks = QStringLiteral("QoFormTopWord");

    // The question is asked while the document opens, so the answer has to be queued beforehand.
    // Refusing comes first because agreeing rewrites the stored blocks.
    rec.answers = {QoAnswerNo};
    CTestLedgerDoc* kept = open(1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(rec.questions, QStringList{QStringLiteral("栏头：2栏1行处，重复设置！\n要恢复默认栏头吗？")});
    EXPECT_EQ(rows(blocks, QStringLiteral("sWords"), QStringLiteral("Order By nCol1,nCol2")), (QStringList{"合并", "重叠"}));
    drop(kept);

    rec.answers = {QoAnswerYes};
    CTestLedgerDoc* mended = open(1);
    ASSERT_NE(mended, nullptr);
    EXPECT_EQ(rows(blocks, QStringLiteral("sWords"), QStringLiteral("Order By nCol1")), (QStringList{"摘要", "金额"}));
    EXPECT_EQ(mended->Template().topWords.size(), 2);
    drop(mended);
}

TEST_P(TableDocumentTest, CellChecksNameTheFailingCellsRowByRow)
{
    CTestLedgerDoc* doc = open(1, {{QStringLiteral("甲"), QStringLiteral("12")},
                                   {QStringLiteral(" 乙 "), QStringLiteral("x")},
                                   {},
                                   {QStringLiteral("丁"), QStringLiteral("y"), QStringLiteral("z")}});
    ASSERT_NE(doc, nullptr);
    // 0 means that faulty cells were found. Rows and columns in the message count from 1, and the
    // empty third row is passed over.
    EXPECT_EQ(doc->CheckCells(1), 0);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("下列单元格出错：\n2行：2栏\n4行：2栏、3栏\n")});
    EXPECT_EQ(doc->RowFlags()[1], QStringLiteral("0100"));
    EXPECT_EQ(doc->Rows()[1][0], QStringLiteral("乙"));

    rec.messages.clear();
    // A negative count removes rows, but one row stays: taking 4 away from 4 leaves 1.
    doc->InsertRows(-4);
    EXPECT_EQ(doc->RowCount(), 1);
    EXPECT_EQ(doc->CheckCells(0), 1);
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_EQ(doc->CheckCells(1), 1);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("空文档！")});
    drop(doc);
}

TEST_P(TableDocumentTest, RowsMoveWithinABlockAndTheBodyKeepsItsShape)
{
    CTestLedgerDoc* doc = open(1, {{QStringLiteral("0")}, {QStringLiteral("1")}, {QStringLiteral("2")},
                                   {QStringLiteral("3")}, {QStringLiteral("4")}});
    ASSERT_NE(doc, nullptr);
    // Rows 1 and 2 move down by one. Row 3 is overwritten, so its 3 is lost, and row 1 becomes
    // blank; moving back up later does not bring the 3 back.
    doc->ShiftRowsInBlock(1, 2, 1);
    EXPECT_EQ(column(doc, 0), (QStringList{"0", "", "1", "2", "4"}));
    doc->ShiftRowsInBlock(2, 3, -1);
    EXPECT_EQ(column(doc, 0), (QStringList{"0", "1", "2", "", "4"}));
    doc->InsertRows(2);
    EXPECT_EQ(doc->RowCount(), 7);
    for (const QStringList& row : doc->Rows())
        EXPECT_EQ(row.size(), doc->ShownCount() + doc->ExtraCells());
    drop(doc);
}

TEST_P(TableDocumentTest, HeaderFieldsBecomeCellsAndThePrintStartPageFollowsTheFixedFields)
{
    CTestLedgerDoc* doc = open(1);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->HeadRowCount(0), 1);
    EXPECT_EQ(doc->HeadFootCells(0, 0).size(), 1);
    // Side 0 is the header and side 1 the footer. The footer has a row although it holds no field.
    EXPECT_EQ(doc->HeadRowCount(1), 1);
    EXPECT_TRUE(doc->HeadFootCells(1, 0).isEmpty());
    doc->SetCellText(0, 0, QStringLiteral("HEAD"), QStringLiteral("2024年"));
    int side = -1;
    int row = -1;
    int position = -1;
    ASSERT_TRUE(doc->FindHeadFootField(QStringLiteral("期间"), side, row, position));
    EXPECT_EQ(doc->GetCellText(row, position, QStringLiteral("HEAD")), QStringLiteral("2024年"));
    EXPECT_FALSE(doc->FindHeadFootField(QStringLiteral("主管"), side, row, position));
    QString text;
    QString type;
    int length = 0;
    int decimals = 0;
    doc->GetCellEditInfo(0, 0, QStringLiteral("HEAD"), text, type, length, decimals);
    EXPECT_EQ(std::tie(text, type, length), std::make_tuple(QStringLiteral("2024年"), QStringLiteral("STRING"), 10));
    doc->GetCellEditInfo(0, 1, QStringLiteral("TEXT"), text, type, length, decimals);
    EXPECT_EQ(std::tie(type, length, decimals), std::make_tuple(QStringLiteral("NUMBER"), 12, 2));
    // No fixed field asks for a start page, so a remembered one is dropped at every load.
    doc->SetPrintStartPage(7);
    doc->Reload();
    EXPECT_EQ(doc->PrintStartPage(), 0);
    drop(doc);
}

// A row is all zero when each of its number cells is blank or a number text within 1e-7 of
// zero, whatever the text looks like: plain amounts, zeros with decimals and signs, digits
// beyond the sixth decimal, blanks around, texts that are no numbers; in any number column.
TEST_P(TableDocumentTest, RowsAreAllZeroWhenEveryNumberCellReadsAsZero)
{
    // The limit itself counts as zero: 0.0000001 passes and 0.000000999 does not. A lone sign or
    // point also reads as zero, while 0x0 and 0,00 are texts that are no numbers and so do not.
    const struct {
        const char* text;
        bool zero;
    } cases[] = {
        {"", true},           {"0", true},          {"-0", true},         {"+0.000", true},
        {"00.0000000", true}, {" 0 ", true},        {"0.00000009", true}, {"-0.0000001", true},
        {"0.0000001", true},  {"0.0000000999", true}, {".", true},          {"+", true},
        {"-", true},          {"0.000001", false},  {"-0.000001", false}, {"0.000000999", false},
        {"1234.56", false},   {"-7", false},        {" 12", false},       {"12 ", false},
        {"1e5", false},       {"1.2.3", false},     {"1-2", false},       {"--1", false},
        {"待定", false},       {"0x0", false},       {"0,00", false},      {"\t0\n", true},
    };
    for (const auto& c : cases) {
        for (const int column : {1, 2}) {
            SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(column));
            CTestLedgerDoc* doc = open(1, {{QStringLiteral("甲")}});
            ASSERT_NE(doc, nullptr);
            // The number columns as the text alone makes them.
            QStringList& row = doc->RowCells(0);
            // Cells are written straight into the row, past the loading step, so no scaling or
            // formula changes them. The text in column 0 stays and does not affect the result.
            for (int p = 1; p < doc->ShownCount(); ++p)
                row[p] = p == column ? QString::fromUtf8(c.text) : QString();
            EXPECT_EQ(doc->IsRowAllZero(0) != 0, c.zero);
            drop(doc);
        }
    }
}

TEST(SortSchemeText, BlankItemsAndItemsWithoutANumberAreSkipped)
{
    QList<int> columns;
    QList<bool> descending;
    EXPECT_EQ(ParseSortScheme(QStringLiteral("1D,,x,0"), columns, descending), 2);
    EXPECT_EQ(columns, (QList<int>{1, 0}));
    EXPECT_EQ(descending, (QList<bool>{true, false}));
    // The lists are replaced, not added to. Blanks around an item are ignored, and only a capital
    // D means descending: 4d counts as a column but sorts ascending.
    EXPECT_EQ(ParseSortScheme(QStringLiteral(" 2D \t, 3A,4d"), columns, descending), 3);
    EXPECT_EQ(descending, (QList<bool>{true, false, false}));
    EXPECT_EQ(FormatSortScheme({2, 0}, {true, false}), QStringLiteral("2D,0A"));
}

QOLT_ENGINE_SUITE(TableDocumentTest);

} // namespace
