/*
 * Checks collectors, records whose columns name the fields of an external row source, and the
 * links that turn a field's value into an account and a direction. The CollectorTest cases work on
 * the collector and its links directly: field checks, matching, account keys and saving.
 * EntryLinesTest adds a set of prepared rows and feeds them to MakeEntryLines, which gives either
 * ledger lines or an error and no lines. Links reach MakeEntryLines through the database, so a
 * case stores them before it makes lines. The db object also carries the last error from call to
 * call, so the table loops clear it before each run.
 */
#include "CollectorFixture.h"

#include "codetables/CQodw.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/QoQuestion.h"

namespace {

using F = std::pair<int, QString>;

// An empty errorField means that the error field is not looked at, not that it has to be empty.
// Columns missing from `emptied` must come through the check unchanged.
struct CheckCase {
    const char* name;
    QList<F> fields;
    bool passes;
    QString message;
    QList<int> emptied;
    QString errorField;
};

} // namespace

TEST_P(CollectorTest, CollectorCheckRefusesConflictingFields)
{
    // The cases fix which field gives way in a conflict: ColAccount outlives the split accounts,
    // ColAmount the split amounts, and a split amount outlives a split account. Where one name is
    // used twice, the lower column is emptied, so ColLink0 goes and ColLink0 + 3 keeps "LX". A
    // missing amount, account or link field empties nothing, since no single column is to blame.
    const QList<CheckCase> cases{
        {"account and debit account", {{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColDebitAccount, "JF"},
          {CZwDrv::ColCreditAccount, "DF"}, {CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}},
         false, QStringLiteral("会计科目和借、贷方会计科目是互斥的"), {CZwDrv::ColDebitAccount, CZwDrv::ColCreditAccount}, {}},
        {"same debit and credit amount", {{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColDebitAmount, "JE"},
          {CZwDrv::ColCreditAmount, "JE"}},
         false, QStringLiteral("JE重复"), {CZwDrv::ColDebitAmount}, QStringLiteral("24")},
        {"linked direction without link fields", {{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColAmount, "JE"}},
         false, QStringLiteral("没有设置科目关联中的外部数据字段"), {}, {}},
        {"account with debit amount", {{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColDebitAmount, "JF"}}, true, {}, {}, {}},
        {"no amount", {{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColLink0, "LX"}},
         false, QStringLiteral("没有指定金额字段"), {}, {}},
        {"amount and split amounts", {{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColAmount, "JE"},
          {CZwDrv::ColDebitAmount, "JF"}, {CZwDrv::ColLink0, "LX"}},
         false, QStringLiteral("金额和借、贷方金额是互斥的"), {CZwDrv::ColDebitAmount}, {}},
        {"split accounts with split amounts", {{CZwDrv::ColDebitAccount, "KM"}, {CZwDrv::ColDebitAmount, "JF"}},
         false, QStringLiteral("借、贷方会计科目和借、贷方金额是互斥的"), {CZwDrv::ColDebitAccount}, {}},
        // Every account from links with split amounts could never make a line.
        {"no account field with split amounts", {{CZwDrv::ColDebitAmount, "JF"}, {CZwDrv::ColLink0, "LX"}},
         false, QStringLiteral("没有指定会计科目字段"), {}, {}},
        {"linked accounts", {{CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}}, true, {}, {}, {}},
        {"same link field twice", {{CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}, {CZwDrv::ColLink0 + 3, "LX"}},
         false, QStringLiteral("LX重复"), {CZwDrv::ColLink0}, QStringLiteral("26")},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the message or field left by the case before could satisfy the
        // expectations of this one.
        db.SetErrorText(QString());
        db.SetErrorField(QString());
        CZwDrv collector = this->collector(c.fields);
        // ValidateCodeName empties columns in the collector it is called on, so the values to
        // compare with must be copied first.
        const CZwDrv before = collector;
        EXPECT_EQ(collector.ValidateCodeName(&db, 0) != 0, c.passes);
        if (!c.passes) {
            EXPECT_EQ(db.GetLastError(), c.message);
        }
        if (!c.errorField.isEmpty()) {
            EXPECT_EQ(db.GetErrorField(), c.errorField);
        }
        // Walking the whole range also catches a column that was cleared without being listed, and
        // in the passing cases proves that nothing was cleared.
        for (int col = CZwDrv::ColAccount; col <= CZwDrv::ColLast; ++col) {
            const bool emptied = c.emptied.contains(col);
            EXPECT_EQ(collector.GetStr(col), emptied ? QString() : before.GetStr(col)) << "column " << col;
        }
    }
}

TEST_P(CollectorTest, InterfaceFieldsMustExist)
{
    // "km" and "金额" are found, one by name and one by caption, while "XM" and "YY" are not. The
    // message calls the column 辅助科目B because ColAux0 + 1 is the second auxiliary column.
    CZwDrv c = collector({{CZwDrv::ColAccount, "km"}, {CZwDrv::ColAmount, "金额"}, {CZwDrv::ColAux0 + 1, "XM"},
                          {CZwDrv::ColLink0 + 2, "YY"}});
    EXPECT_FALSE(c.CheckInterfaceFields(&db, source.columns));
    // Field names and captions are found without regard to case; the first missing one speaks.
    EXPECT_EQ(db.GetLastError(), QStringLiteral("“辅助科目B”指定的外部接口数据字段“XM”不存在"));
    EXPECT_EQ(db.GetErrorField(), QStringLiteral("9"));
    // A field that is found keeps the text as typed; "km" is not rewritten to the case the source
    // uses.
    EXPECT_EQ(c.GetStr(CZwDrv::ColAccount), QStringLiteral("km"));
    EXPECT_EQ(c.GetStr(CZwDrv::ColAmount), QStringLiteral("金额"));
    // Both missing names are cleared although the message speaks of the first alone, so the check
    // must run on after its first failure.
    EXPECT_TRUE(c.GetStr(CZwDrv::ColAux0 + 1).isEmpty());
    EXPECT_TRUE(c.GetStr(CZwDrv::ColLink0 + 2).isEmpty());
}

TEST_P(CollectorTest, LinksMatchFirstWordBeginnings)
{
    CZwDrvLinkColumns columns;
    // Each slot holds the source column its link field is read from, and -1 marks a link field
    // that is not in use. Here slot 0 alone takes part in the matching.
    columns.fill(-1);
    columns[0] = 5; // LX
    const CQords cash = fetched(QString(), QString(), 1, 0, 0, QStringLiteral("2101 现金"));
    const CQords other = fetched(QString(), QString(), 1, 0, 0, QStringLiteral("2201"));
    const CQords empty = fetched(QString(), QString(), 1, 0, 0, QString());

    // A link without a value matches whatever the row holds, even an empty field.
    EXPECT_TRUE(link(1, "1001", QString()).MatchesRow(columns, cash, 0, -1));
    EXPECT_TRUE(link(1, "1001", QString()).MatchesRow(columns, empty, 0, -1));
    // The link value is a beginning of the row's value: "21" fits "2101 现金" but neither "2201" nor
    // an empty field.
    EXPECT_TRUE(link(1, "1001", "21").MatchesRow(columns, cash, 0, -1));
    EXPECT_FALSE(link(1, "1001", "21").MatchesRow(columns, other, 0, -1));
    EXPECT_FALSE(link(1, "1001", "21").MatchesRow(columns, empty, 0, -1));
    // Only the link's first word is a pattern, and case counts.
    EXPECT_TRUE(link(1, "1001", "2101 别的").MatchesRow(columns, cash, 0, -1));
    // The third argument asks for a direction: 0 accepts the debit link above, while -1 refuses
    // the same link on the same row.
    EXPECT_FALSE(link(1, "1001", "21").MatchesRow(columns, cash, -1, -1));
    // With the direction already met, the last argument decides: a link of side 1 is refused when
    // side 0 is asked for and taken when side 1 is.
    CZwsDrv budget = link(1, "8001", "21");
    budget.SetSide(1);
    EXPECT_FALSE(budget.MatchesRow(columns, cash, 1, 0));
    EXPECT_TRUE(budget.MatchesRow(columns, cash, 1, 1));
    CZwDrvLinkColumns texts = columns;
    texts[0] = 6; // WH
    const CQords lower = fetched(QString(), QString(), 1, 0, 0, QString(), QStringLiteral("abc"));
    EXPECT_FALSE(link(1, "1001", "A").MatchesRow(texts, lower, 0, -1));

    // Stored links come back debit first, so with equal values the debit link wins.
    store(link(-1, "2001", "21"));
    store(link(1, "1001", "21"));
    store(link(1, "1001", "99", QString(), QStringLiteral("0002")));
    QList<CQords> links;
    ASSERT_EQ(CZwDrv::LoadLinks(&db, QStringLiteral("0001"), links), 2) << error().toStdString();
    const int found = CZwsDrv::FindMatchingLink(columns, cash, links, 0, -1);
    ASSERT_EQ(found, 0);
    EXPECT_EQ(links.at(found).GetLong(CZwsDrv::ColDirection), 1);
    // Both links hold "21", so asking for credit passes over index 0 and returns 1, an index into
    // `links`.
    EXPECT_EQ(CZwsDrv::FindMatchingLink(columns, cash, links, -1, -1), 1);
    // "2201" begins with neither stored value, and -1 reports that no link fits.
    EXPECT_EQ(CZwsDrv::FindMatchingLink(columns, other, links, 0, -1), -1);
    // A code holding a quote selects nothing rather than breaking the statement.
    EXPECT_EQ(CZwDrv::LoadLinks(&db, QStringLiteral("0'1"), links), 0) << error().toStdString();
}

TEST_P(CollectorTest, LinkAccountKeysRoundTrip)
{
    CZwsDrv l;
    // The part before the backslash is the account. After it comes a letter for the auxiliary
    // column, B being ColAux0 + 1, and then the code 001. GetAccountKey has to build the same text
    // again from those columns.
    l.SetAccountKey(QStringLiteral("1122\\B001"));
    EXPECT_EQ(l.GetStr(CZwsDrv::ColAccount), QStringLiteral("1122"));
    EXPECT_EQ(l.GetStr(CZwsDrv::ColAux0 + 1), QStringLiteral("001"));
    EXPECT_EQ(l.GetAccountKey(), QStringLiteral("1122\\B001"));
    CZwDrv c = collector({{CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0 + 1, "LX"}, {CZwDrv::ColLink0 + 4, "无此"}});
    QList<int> shown;
    // The list holds account and direction, then the link fields the collector has set: slots 1
    // and 4 here, which makes four.
    EXPECT_EQ(c.GetLinkColumns(shown), 4);
    EXPECT_EQ(shown, (QList<int>{CZwsDrv::ColAccount, CZwsDrv::ColDirection, CZwsDrv::ColLink0 + 1,
                                 CZwsDrv::ColLink0 + 4}));
    // The caption comes from the source column that the link field names. When the source has no
    // such column, as with "无此", the field name itself serves as the caption.
    EXPECT_EQ(c.GetLinkColumnCaption(source.columns, CZwsDrv::ColLink0 + 1), QStringLiteral("类型"));
    EXPECT_EQ(c.GetLinkColumnCaption(source.columns, CZwsDrv::ColLink0 + 4), QStringLiteral("无此"));
    EXPECT_EQ(c.GetLinkColumnCaption(source.columns, CZwsDrv::ColDirection), QStringLiteral("方向"));
}

// ---------------------------------------------------------------------------------------------
// Entry lines over six fetched rows

class EntryLinesTest : public CollectorTest {
protected:
    void SetUp() override
    {
        CollectorTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be asked for here before the rows are built.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The arguments stand for KM, BM, JE, JF, DF, LX and WH in turn. Some amounts sit on the
        // border of .001: the third row has a debit of exactly .001 and the fourth nothing above
        // .0005.
        six = {
            fetched("1001 现金", "", 100, 100, 0, "2101 工资", "A1"),
            fetched("2001", "", 50, 0, 50, "2201 其他", "A2"),
            fetched("1122", "D-001 张三", 30, 0.001, 30, "2101", "A3"),
            fetched("1001", "", 0.0005, 0.0005, 0, "2101", "A4"),
            fetched("100201", "", 20, 20, 0, "2101", "A5"),
            fetched("", "", 0, 0, 0, "", ""),
            // Beyond the six: a row naming a credit account in its department field.
            fetched("1001", "2001", 10, 0, 0, "", "A7"),
        };
    }
    // The numbers in `rows` pick from `six`, and their order in the list becomes the row order of
    // the source. Row numbers in error messages therefore count positions in `rows`, starting at
    // 1. The result is the number of lines, or -1 on failure.
    int make(CZwDrv c, const QList<int>& rows, QList<CQords>& lines)
    {
        source.rows.clear();
        for (const int r : rows)
            source.rows << six.at(r);
        CQoShowErrors quiet(&db, false);
        db.SetErrorText(QString());
        return c.MakeEntryLines(source, header(QStringLiteral("20240301"), QStringLiteral("0001")), lines);
    }
    // Indexes 0 to 5 are the ordinary run; index 6 serves the case that makes a debit and a credit
    // line from one row.
    QList<CQords> six;
};

TEST_P(EntryLinesTest, EachFieldCombinationGivesItsLines)
{
    // Each expected line reads account key, direction, amount and summary, with 1 for debit and -1
    // for credit.
    struct LineCase {
        const char* name;
        QList<F> fields;
        QList<CZwsDrv> links;
        QList<int> rows;
        QStringList lines;
    };
    // One placeholder of each sort: a field name, a caption and a variable. For the first row this
    // gives "A1/2101 工资/2024年03月01日".
    const QString summary = QStringLiteral("[WH]/[类型]/#BeginDate");
    // In the first case row 2 has a debit of .001, which is not over the limit, so its credit of
    // 30 makes the line, and "D-001 张三" becomes auxiliary 001 in 1122\B001. Row 3 stays under .001
    // and row 5 is blank, so neither makes a line. With a linked direction the link gives only the
    // sign: row 2 matches the link of 1001 but keeps its own account 1122.
    const QList<LineCase> cases{
        // The debit side must be over .001; a row whose amount falls under .001 makes nothing.
        {"account with split amounts",
         {{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColDebitAmount, "JF"}, {CZwDrv::ColCreditAmount, "DF"},
          {CZwDrv::ColAux0 + 1, "BM"}},
         {}, {0, 1, 2, 3, 4, 5},
         {"1001 1 100 A1/2101 工资/2024年03月01日", "2001 -1 50 A2/2201 其他/2024年03月01日",
          "1122\\B001 -1 30 A3/2101/2024年03月01日", "100201 1 20 A5/2101/2024年03月01日"}},
        {"split accounts, debit only",
         {{CZwDrv::ColDebitAccount, "KM"}, {CZwDrv::ColAmount, "JE"}},
         {}, {0, 1, 3, 4, 5},
         {"1001 1 100 A1/2101 工资/2024年03月01日", "2001 1 50 A2/2201 其他/2024年03月01日",
          "100201 1 20 A5/2101/2024年03月01日"}},
        {"split accounts, both sides",
         {{CZwDrv::ColDebitAccount, "KM"}, {CZwDrv::ColCreditAccount, "BM"}, {CZwDrv::ColAmount, "JE"}},
         {}, {6},
         {"1001 1 10 A7//2024年03月01日", "2001 -1 10 A7//2024年03月01日"}},
        {"account with linked direction",
         {{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColAmount, "JE"}, {CZwDrv::ColAux0 + 1, "BM"},
          {CZwDrv::ColLink0, "LX"}},
         {link(1, "1001", "21"), link(-1, "2001", "22")}, {0, 1, 2, 3, 4, 5},
         {"1001 1 100 A1/2101 工资/2024年03月01日", "2001 -1 50 A2/2201 其他/2024年03月01日",
          "1122\\B001 1 30 A3/2101/2024年03月01日", "100201 1 20 A5/2101/2024年03月01日"}},
        // With budget accounts in the chart each direction takes a financial and a budget link.
        {"linked accounts",
         {{CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}},
         {link(1, "1001", "21"), link(-1, "2001", "2"), link(1, "8001", ""), link(-1, "8101", "")}, {0, 1, 3},
         {"1001 1 100 A1/2101 工资/2024年03月01日", "8001 1 100 A1/2101 工资/2024年03月01日",
          "2001 -1 100 A1/2101 工资/2024年03月01日", "8101 -1 100 A1/2101 工资/2024年03月01日",
          "8001 1 50 A2/2201 其他/2024年03月01日", "2001 -1 50 A2/2201 其他/2024年03月01日",
          "8101 -1 50 A2/2201 其他/2024年03月01日"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Links of the case before would otherwise still match rows here.
        db.Execute(QStringLiteral("Delete From ZwsDrv"));
        for (const CZwsDrv& l : c.links)
            store(l);
        CZwDrv col = collector(c.fields);
        col.GetStr(CZwDrv::ColSummary) = summary;
        QList<CQords> lines;
        EXPECT_EQ(make(col, c.rows, lines), c.lines.size()) << error().toStdString();
        // Order counts too. With linked accounts the first row gives debit 1001 and 8001, then
        // credit 2001 and 8101. The second row's "2201" does not begin with "21", so 1001 drops
        // out, yet the budget debit 8001 still matches and the row does not fail: 4 + 3 = 7 lines.
        EXPECT_EQ(describe(lines), c.lines);
    }
}

TEST_P(EntryLinesTest, FailuresNameTheRowAndLeaveNoLines)
{
    struct FailCase {
        const char* name;
        QList<F> fields;
        QList<CZwsDrv> links;
        QList<int> rows;
        // Left empty where only the row prefix is to be checked and not the wording after it.
        QString message;
    };
    // In the first case the rows are 0, 4 and 1. The first two hold "2101", which "21" covers, and
    // the third holds "2201", so the message says row 3 although its index in `six` is 1. A
    // collector without an account field gets a message with no row number, because the failure
    // does not depend on a row.
    const QList<FailCase> cases{
        {"no link for row 3",
         {{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}},
         {link(1, "1001", "21")}, {0, 4, 1}, QStringLiteral("3行：找不到关联项")},
        {"linked accounts without a credit link",
         {{CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}},
         {link(1, "1001", "21")}, {0}, QStringLiteral("1行：找不到关联项")},
        {"staff missing", {{CZwDrv::ColDebitAccount, "KM"}, {CZwDrv::ColAmount, "JE"}}, {}, {0, 1, 2},
         QStringLiteral("3行：没有职员")},
        // A collector stored before such collectors were refused still makes no voucher.
        {"no account field with split amounts", {{CZwDrv::ColDebitAmount, "JF"}, {CZwDrv::ColLink0, "LX"}},
         {link(-1, "2001", "")}, {0}, QStringLiteral("没有指定会计科目字段")},
        {"account not in the chart", {{CZwDrv::ColDebitAccount, "LX"}, {CZwDrv::ColAmount, "JE"}}, {}, {0},
         QString()},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        db.Execute(QStringLiteral("Delete From ZwsDrv"));
        for (const CZwsDrv& l : c.links)
            store(l);
        QList<CQords> lines;
        EXPECT_EQ(make(collector(c.fields), c.rows, lines), -1);
        // In the cases that fail at row 3 the two rows before it are good, so their lines have to
        // be dropped as well.
        EXPECT_TRUE(lines.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(error(), c.message);
        } else {
            EXPECT_TRUE(error().startsWith(QStringLiteral("1行："))) << error().toStdString();
        }
    }
}

TEST_P(EntryLinesTest, SummaryTakesFieldsCaptionsAndVariables)
{
    CZwDrv c = collector({{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColDebitAmount, "JE"}});
    // The row has a field WH, yet "[wh]" stays as typed: the summary distinguishes case, unlike
    // CheckInterfaceFields.
    c.GetStr(CZwDrv::ColSummary) = QStringLiteral("[金额]#BeginDate至#EndDate[无此字段][wh]");
    QList<CQords> lines;
    ASSERT_EQ(make(c, {0}, lines), 1) << error().toStdString();
    // Bracketed names are matched exactly; an unknown one stays as typed.
    EXPECT_EQ(CCwBill(lines.at(0)).GetStr(CCwBill::ColSummary),
              QStringLiteral("100.000000") + QStringLiteral("2024年03月01日至2024年03月31日[无此字段][wh]"));

    // The unit's short name; the variables are exact words.
    unit(QStringLiteral("01"), QStringLiteral("一分厂"));
    CQodw u;
    ASSERT_EQ(u.LoadByCode(&db, QStringLiteral("01")), 1) << error().toStdString();
    // The source keeps a pointer to the local record, so `u` must outlive the make call that
    // follows.
    source.unit = &u;
    c.GetStr(CZwDrv::ColSummary) = QStringLiteral("[WH]#UnitName #unitname");
    ASSERT_EQ(make(c, {0}, lines), 1) << error().toStdString();
    EXPECT_EQ(CCwBill(lines.at(0)).GetStr(CCwBill::ColSummary), QStringLiteral("A1一分厂 #unitname"));
}

QOLT_ENGINE_SUITE(CollectorTest);
QOLT_ENGINE_SUITE(EntryLinesTest);

// The links of a saved collector, stored without its window: a renamed collector's links
// replace those of both codes, a collector that keeps no links loses them, and a link that
// cannot be stored keeps the old ones.
TEST_P(CollectorTest, SavedCollectorLinksReplaceTheOldOnes)
{
    const auto count = [this](const char* code) {
        return db.QueryCount(QStringLiteral("Select Count(*) From ZwsDrv Where KNO='%1'").arg(QLatin1String(code)));
    };
    store(link(1, "1001", "21"));
    store(link(-1, "2001", "2"));

    CZwDrv renamed = collector({{CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}});
    renamed.SetCode(QStringLiteral("0002"));
    ASSERT_TRUE(renamed.KeepsLinks());
    // The link is built under code 0001 but is counted under 0002 below, so SaveCollectorLinks
    // must give the links the collector's own code.
    QList<CQords> links{link(1, "1002", "31")};
    ASSERT_TRUE(SaveCollectorLinks(&db, renamed, true, QStringLiteral("0001"), links)) << error().toStdString();
    EXPECT_EQ(count("0001"), 0);
    EXPECT_EQ(count("0002"), 1);

    // The first link could be stored; the forty-character value of the second makes the whole call
    // fail.
    links = {link(1, "1002", "31"), link(1, "1003", QString(40, u'9'))};
    {
        CQoShowErrors quiet(&db, false);
        EXPECT_FALSE(SaveCollectorLinks(&db, renamed, true, QStringLiteral("0002"), links));
    }
    EXPECT_EQ(count("0002"), 1);

    const CZwDrv split = collector({{CZwDrv::ColAccount, "KM"}, {CZwDrv::ColDebitAmount, "JF"}, {CZwDrv::ColLink0, "LX"}});
    CZwDrv splitRenamed = split;
    splitRenamed.SetCode(QStringLiteral("0002"));
    // A link field is set, but an account field with a debit amount already settles both account
    // and direction, so links have no use here.
    ASSERT_FALSE(splitRenamed.KeepsLinks());
    links = {link(1, "1002", "31")};
    ASSERT_TRUE(SaveCollectorLinks(&db, splitRenamed, true, QStringLiteral("0002"), links)) << error().toStdString();
    // The caller's list is emptied along with the stored rows, so it agrees with the table after
    // the call.
    EXPECT_TRUE(links.isEmpty());
    EXPECT_EQ(count("0002"), 0);
}

// The collector dialog's save, called without it: the collector, its links and its log line; at
// any failing statement of a new or a renamed collector, all of them stay as they were; nothing
// is shown.
TEST_P(CollectorTest, EachStatementOfACollectorsSaveMayFail)
{
    // The three sorted lists form one snapshot: collector codes, links as code/account, and log
    // notes. A change left behind in just one of the tables is enough to make two snapshots
    // differ.
    const auto state = [this] {
        QStringList out[3];
        db.QueryColumns(QStringLiteral("Select KNO From ZwDrv Order By KNO"), &out[0], 1);
        db.QueryColumns(QStringLiteral("Select rtrim(KNO)||'/'||rtrim(PNO) From ZwsDrv Order By KNO,PNO"), &out[1], 1);
        db.QueryColumns(QStringLiteral("Select sNote From QoLog Order By sNote"), &out[2], 1);
        return out[0] + out[1] + out[2];
    };
    QStringList told;
    const QoMessageHandler previous = SetQoMessageHandler([&told](QoMsgKind, const QString& text) { told << text; });
    const CZwDrv made = collector({{CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}});
    const QList<CQords> links{link(1, "1001", "21"), link(-1, "2001", "2")};
    const auto save = [&](const CZwDrv& item, const CZwDrv* unchanged) {
        // SaveCollector gets the record and the links as objects it may alter, so each attempt
        // starts from fresh copies and cannot inherit changes from a failed one.
        CZwDrv record(item);
        QList<CQords> rows = links;
        CQoQuestion question;
        return SaveCollector(&db, 0, record, unchanged, rows, question) > 0;
    };
    failEachStatement([&] { return save(made, nullptr); }, state);
    // After the failing attempts the save has to go through, which also puts the collector in
    // place that the rename below starts from.
    ASSERT_TRUE(save(made, nullptr)) << error().toStdString();
    CZwDrv renamed = made;
    renamed.SetCode(QStringLiteral("0002"));
    // Passing the stored record makes this a change of 0001, where the null pointer above meant a
    // new collector.
    failEachStatement([&] { return save(renamed, &made); }, state);
    ASSERT_TRUE(save(renamed, &made)) << error().toStdString();
    // The log notes are sorted by text, not by time, so the change stands before the addition.
    // Just two notes show that the failed attempts logged nothing.
    EXPECT_EQ(state(), (QStringList{"0002", "0002/1001", "0002/2001", "修改凭证外部数据采集器：0001(采集器)->0002(采集器)",
                                    "增加凭证外部数据采集器：0001(采集器)"}));
    SetQoMessageHandler(previous);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
}

// A collector stored without its window: its row and its links together, a renamed one
// taking its links along, and a change whose links cannot be stored leaving the collector and
// its links as they were.
TEST_P(CollectorTest, ACollectorIsStoredWithItsLinksOrNotAtAll)
{
    // Codes of the collectors stand before the bar and codes of the links after it, one for each
    // link: "0001|0001,0001" is one collector with two links.
    const auto stored = [this] {
        QStringList out[2];
        db.QueryColumns(QStringLiteral("Select KNO From ZwDrv Order By KNO"), &out[0], 1);
        db.QueryColumns(QStringLiteral("Select KNO From ZwsDrv Order By KNO"), &out[1], 1);
        return out[0].join(u',') + u'|' + out[1].join(u',');
    };
    CQoShowErrors quiet(&db, false);
    CQoQuestion question;
    CZwDrv made = collector({{CZwDrv::ColAmount, "JE"}, {CZwDrv::ColLink0, "LX"}});
    QList<CQords> links{link(1, "1001", "21"), link(-1, "2001", "2")};
    ASSERT_GT(SaveCollector(&db, 0, made, nullptr, links, question), 0) << error().toStdString();
    EXPECT_EQ(stored(), "0001|0001,0001");

    // Copied after the save, so that it matches the record as SaveCollector left it.
    const CZwDrv unchanged = made;
    CZwDrv renamed = made;
    renamed.SetCode(QStringLiteral("0002"));
    links = {link(1, "1002", "31")};
    ASSERT_GT(SaveCollector(&db, 0, renamed, &unchanged, links, question), 0) << error().toStdString();
    EXPECT_EQ(stored(), "0002|0002");

    CZwDrv again = renamed;
    again.SetCode(QStringLiteral("0003"));
    links = {link(1, "1002", "31"), link(1, "1003", QString(40, u'9'))};
    // Zero or less means failure. The checks after it make sure that the failure is not turned
    // into a pending question and that no transaction stays open.
    EXPECT_LE(SaveCollector(&db, 0, again, &renamed, links, question), 0);
    EXPECT_FALSE(question.IsPending());
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(stored(), "0002|0002");
}
