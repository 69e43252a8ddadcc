/*
 * Checks the ledger document from its condition list to its filled body. The layout tests need no
 * data file: they compare the conditions, columns and header blocks derived from the form number.
 * The fixture tests store indicator rows, open the ledger on unit 01 and compare the body rows,
 * including the case where the query fails. Header blocks and rows are turned into short texts, so
 * one comparison covers words, positions and order.
 */
#include "BudgetRecordFixture.h"

#include "budget/ZbBookDoc.h"
#include "documents/FormTopWord.h"

namespace {

// InitDefaults derives the ledger kind and the typed conditions from the form number and the list,
// so both have to be set before it is called.
std::unique_ptr<CZbBookDoc> ledgerForm(int form, const QStringList& conditions = {})
{
    auto doc = std::make_unique<CZbBookDoc>();
    doc->Request().number = form;
    doc->Conditions() = conditions;
    doc->InitDefaults();
    return doc;
}

// The columns of the form's default template with the identifiers (modulo 100) hidden.
CQoFormList layout(CZbBookDoc& doc, std::initializer_list<int> hidden, int headerRows)
{
    CQoFormList form;
    doc.DefineColumns(form);
    // A column is hidden by writing its bare identifier into ColType, without the hundreds the
    // shown column carries.
    for (CQoFormFormula& c : form.columns)
        for (int id : hidden)
            if (c.Identifier() == id)
                c.GetLong(CQoFormFormula::ColType) = id;
    // The number of header rows has to be known before the blocks are built, because a plain
    // column's block spans all of them: rows 1-3 here when three are set.
    form.SetTopNum(headerRows);
    doc.BuildDefaultTopWords(form);
    return form;
}

// "words@col1-col2/row1-row2" of every header block, blanks dropped from the words.
QStringList blocks(const CQoFormList& form)
{
    QStringList out;
    for (const CQoFormTopWord& b : form.topWords)
        out << QStringLiteral("%1@%2-%3/%4-%5")
                   .arg(b.Words().remove(u' '))
                   .arg(b.Col1())
                   .arg(b.Col2())
                   .arg(b.Row1())
                   .arg(b.Row2());
    return out;
}

} // namespace

TEST(ZbBookDocLayout, ConditionsAndKindFollowTheListAndTheForm)
{
    // The entries are read by position. This list mixes a number that is no number, an empty entry
    // and entries with white space around them.
    const QStringList full = {"202306", "4", "01", "", "1", "上专", "abc", "", " 0\t", "1\n"};
    auto doc = ledgerForm(333, full);
    EXPECT_EQ(doc->nBookKind, CZbBookDoc::KindUpper);
    EXPECT_EQ(doc->nDataColumns, 10);
    EXPECT_EQ(doc->sPeriod, "202306");
    EXPECT_EQ(doc->nGroup, 4);
    EXPECT_EQ(doc->nWno, 0) << "text that is no number reads 0";
    EXPECT_EQ(doc->bDistributed, 1) << "an empty entry takes the default";
    EXPECT_EQ(doc->bLevelPending, 0);
    EXPECT_EQ(doc->bUpperPending, 1) << "blanks, tabs and line breaks are trimmed";

    QStringList noNumber = full;
    // An empty number means that none is asked for and reads -1, unlike the unreadable "abc",
    // which reads 0.
    noNumber[CZbBookDoc::CondWno].clear();
    EXPECT_EQ(ledgerForm(331, noNumber)->nWno, -1);

    // A list of another length is dropped whole: every condition takes its default.
    auto shortList = ledgerForm(336, {"202306", "4", "01", "", "1"});
    EXPECT_EQ(shortList->nBookKind, CZbBookDoc::KindThreeColumn);
    EXPECT_EQ(shortList->sPeriod, "");
    EXPECT_EQ(shortList->nGroup, 0);
    EXPECT_EQ(shortList->bDistributed, 1);
    // The list is brought back to its full length, so it can again be indexed by the Cond
    // constants.
    EXPECT_EQ(shortList->Conditions().size(), CZbBookDoc::CondCount);

    // What is saved reads back the same.
    doc->nWno = 12;
    // A changed member reaches the condition list only through SaveConditions.
    doc->SaveConditions();
    auto again = ledgerForm(333, doc->Conditions());
    EXPECT_EQ(again->nWno, 12);
    EXPECT_EQ(again->sWnz, "上专");
    EXPECT_EQ(again->bWithDistribution, 1);
}

TEST(ZbBookDocLayout, ColumnsByLedgerKind)
{
    const struct {
        int form;
        const char* names;
    } cases[] = {
        {331, "代码 名称 月 日 单号 文号 摘要 已分本级 已分上级 已分合计 本级待分 上级待分 待分合计 指标合计"},
        {332, "代码 名称 月 日 单号 文号 摘要 原指标 已分指标 待分数"},
        {333, "代码 名称 月 日 单号 文号 摘要 原指标 已分指标 待分数"},
        {336, "月 日 单号 文号 摘要 本级指标 上级指标 余额"},
    };
    for (const auto& c : cases) {
        auto doc = ledgerForm(c.form);
        CQoFormList form;
        doc->DefineColumns(form);
        QStringList names;
        for (const CQoFormFormula& column : form.columns)
            names << column.GetName();
        EXPECT_EQ(names.join(u' '), QString::fromUtf8(c.names)) << c.form;
        // The three-column ledger has no 代码 column and so yields a negative index; the other kinds
        // show it.
        EXPECT_EQ(doc->ShownColumnIndex(4, &form) < 0, c.form == 336) << c.form;
    }
}

TEST(ZbBookDocLayout, AllottedAndPendingHeaderBlocks)
{
    auto doc = ledgerForm(331);
    // Shown positions: 代码 1, 名称 2, 月 3 ... 摘要 7, 已分本级 8 ... 指标合计 14.
    const struct {
        // Identifiers 8, 9 and 10 are 已分本级, 已分上级 and 已分合计. Hiding one moves the later columns up:
        // without 9, 指标合计 goes from position 14 to 13 and the 已分指标 block shrinks from 8-10 to 8-9.
        // A column left alone in its triple is headed by its full name over all rows, not by the
        // short 上级.
        std::initializer_list<int> hidden;
        const char* expected;
    } cases[] = {
        {{},
         "月@3-3/1-3 日@4-4/1-3 单号@5-5/1-3 代码@1-1/1-3 名称@2-2/1-3 文号@6-6/1-3 摘要@7-7/1-3 指标合计@14-14/1-3 "
         "已分指标@8-10/1-1 本级@8-8/2-3 上级@9-9/2-3 合计@10-10/2-3 "
         "待分指标@11-13/1-1 本级@11-11/2-3 上级@12-12/2-3 合计@13-13/2-3"},
        // One of the triple hidden: the group block spans the other two.
        {{9},
         "月@3-3/1-3 日@4-4/1-3 单号@5-5/1-3 代码@1-1/1-3 名称@2-2/1-3 文号@6-6/1-3 摘要@7-7/1-3 指标合计@13-13/1-3 "
         "已分指标@8-9/1-1 本级@8-8/2-3 合计@9-9/2-3 "
         "待分指标@10-12/1-1 本级@10-10/2-3 上级@11-11/2-3 合计@12-12/2-3"},
        // Two hidden: the one left gets its own block.
        {{8, 10},
         "月@3-3/1-3 日@4-4/1-3 单号@5-5/1-3 代码@1-1/1-3 名称@2-2/1-3 文号@6-6/1-3 摘要@7-7/1-3 指标合计@12-12/1-3 "
         "已分上级@8-8/1-3 "
         "待分指标@9-11/1-1 本级@9-9/2-3 上级@10-10/2-3 合计@11-11/2-3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blocks(layout(*doc, c.hidden, 3)).join(u' ').toStdString(), c.expected);

    // 本级待分 moved between 已分本级 and 已分上级 splits both triples: single blocks only.
    CQoFormList moved;
    doc->DefineColumns(moved);
    // List positions count from 0: 本级待分 is at 10, and moved to 8 it stands directly after 已分本级 at
    // 7.
    moved.columns.move(10, 8);
    moved.SetTopNum(3);
    doc->BuildDefaultTopWords(moved);
    for (const QString& b : blocks(moved))
        EXPECT_FALSE(b.contains(QStringLiteral("指标@"))) << b.toStdString();
    EXPECT_EQ(moved.topWords.size(), 14);

    // Another ledger keeps one block per column.
    auto pending = ledgerForm(332);
    EXPECT_EQ(blocks(layout(*pending, {}, 2)).size(), 10);
}

// The ledger of unit 01 on the indicator book: items of group 4 and budget units of group 2.
class ZbBookDocTest : public BudgetRecordTest {
protected:
    void SetUp() override
    {
        BudgetRecordTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The rows are booked on 0101 only, so 01 can appear in a ledger just as a heading that
        // sums up what is below it.
        groupSubject(4, "01", "", "一般公共服务");
        groupSubject(4, "0101", "01", "人大事务");
        groupSubject(2, "001", "", "财政局");
    }
    static CYsZb line(const QString& number, const QString& kind, double amount, const QString& budgetUnit = {})
    {
        CYsZb r = zb(QStringLiteral("01"), QStringLiteral("202303"), number, kind, amount);
        aux(r, 4, QStringLiteral("0101"));
        // The auxiliary codes lie in consecutive columns, mode n at ColAux0 + n, so this is the
        // budget unit of group 2.
        r.GetStr(CCwBill::ColAux0 + 2) = budgetUnit;
        r.GetStr(CCwBill::ColSummary) = QStringLiteral("摘要") + number;
        return r;
    }
    std::unique_ptr<CZbBookDoc> load(int form)
    {
        // No item, department, word or number narrows the ledger and all three kinds are ticked;
        // distributions are off.
        auto doc = ledgerForm(form, {"202306", "4", "", "", "0", "", "", "1", "1", "1"});
        openOnUnit01(*doc);
        return doc;
    }
    // The filled body rows as "cell|cell|...", trailing empty cells dropped.
    static QStringList body(const CZbBookDoc& doc)
    {
        QStringList out;
        for (const QStringList& row : doc.Rows()) {
            QStringList cells = row;
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            if (!cells.isEmpty())
                out << cells.join(u'|');
        }
        return out;
    }
};

TEST_P(ZbBookDocTest, GeneralLedgerRowsWithIndentedNames)
{
    // Business 3201 gives out this level's pending funds: 100 goes to 已分本级 and -100 to 本级待分. 指标合计
    // is then 0, which is shown as an empty cell and so dropped from the end of the text.
    store(line("A0001", "3201", 100, "001"));
    auto doc = load(331);
    // 代码|名称|月|日|单号|文号|摘要|已分本级|已分上级|已分合计|本级待分|上级待分|待分合计|指标合计
    EXPECT_EQ(body(*doc).join(u'\n').toStdString(), QStringList({
                                                      "01|一般公共服务||||||100||100|-100||-100",
                                                      " 0101|  人大事务||||||100||100|-100||-100",
                                                      "|    财政局|03|15|A0001||摘要A0001|100|||-100",
                                                      "||||||    本年合计|100||100|-100||-100",
                                                  })
                                                      .join(u'\n')
                                                      .toStdString());
    EXPECT_EQ(doc->ExpandVariables(QStringLiteral("#zb_time")), "2023年06月");

    // Without the 代码 column no name is written either.
    QList<int> positions(doc->nDataColumns + 1, -1);
    // The index is the column identifier and the value its shown position; -1 marks a hidden
    // column.
    positions[5] = 0; // 名称 shown, 代码 not
    positions[7] = 1;
    CZbLedgerLines lines;
    ASSERT_GT(QueryGeneralLedger(&db, "01", "202306", 4, {}, {}, {}, lines), 0);
    doc->FillRows(positions, lines);
    for (const QStringList& row : doc->Rows())
        EXPECT_EQ(row.value(0), "") << row.join(u'|').toStdString();
}

TEST_P(ZbBookDocTest, FailedQueryIsToldAndLeavesTheBodyEmpty)
{
    store(line("A0001", "3201", 100, "001"));
    for (int form : {331, 332, 333, 336}) {
        told.clear();
        db.SetShowErrors(form % 2 == 1); // told once, whether the connection shows its errors or not
        // The fault is a static setting of CQodbs, not of this connection. It is set only after
        // the row is stored and removed right after loading, so nothing but the opening of the
        // ledger meets it.
        CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("CWBOOK4")); });
        auto doc = load(form);
        CQodbs::SetStatementFault(nullptr);
        // body() drops rows without content, so an empty list means that neither a heading nor a
        // total was written.
        EXPECT_TRUE(body(*doc).isEmpty()) << form;
        EXPECT_EQ(told.size(), 1) << form;
    }
}

QOLT_ENGINE_SUITE(ZbBookDocTest);
