/*
 * Checks the indicator detail query and the choice of report columns against a real database. Each
 * test stores a few small rows, runs QueryIndicatorDetailRows and compares the answer with one
 * flat string, so a failed query, a wrong order or a missing row all show up in the same
 * comparison. The last test needs no indicator rows: it loads auxiliary groups and checks which of
 * them CollectDetailGroups puts into a report.
 */
#include "BudgetTablesFixture.h"

#include "accounts/CQoPrj.h"
#include "budget/ZbMxb.h"

// Indicator rows of unit 01 searched by period, 文号, summary text and items of group 4 (E):
// 01 一般公共服务 > 0101 人大事务 > 010101 行政运行.
class ZbMxbTest : public BudgetTablesTest {
protected:
    void SetUp() override
    {
        BudgetTablesTest::SetUp();
        // A fatal failure or a skip in the base only leaves the base's own function, so it must be
        // asked for here before subjects are stored.
        if (HasFatalFailure() || IsSkipped())
            return;
        groupSubject(4, "01", "", "一般公共服务");
        groupSubject(4, "0101", "01", "人大事务");
        groupSubject(4, "010101", "0101", "行政运行");
    }
    void put(const QString& number, const QString& day, const QString& item, const QString& summary = QString(),
             const QString& word = QString(), int wno = 0, const QString& title = QString())
    {
        // The row's period is the month of the day: "20230115" gives "202301". The full day is set
        // as its date afterwards.
        CYsZb r = zb("01", day.left(6), number, "2201", 10);
        r.GetStr(CCwBill::ColDate) = day;
        r.GetStr(CCwBill::ColSummary) = summary;
        r.GetStr(CYsZb::ColWord) = word;
        r.GetLong(CYsZb::ColWordNumber) = wno;
        r.GetStr(CYsZb::ColTitle) = title;
        aux(r, 4, item);
        store(r);
    }
    // The 单号 and the other shown columns of every row, "|"-separated, rows joined by " ".
    std::string query(const CYsZb& c, const QList<int>& shown = {ZbMxbNumber}, const QStringList& levels = {},
                      int selectedGroup = -1)
    {
        QList<CQords> rows;
        const int n = QueryIndicatorDetailRows(&db, c, "01", CQoPrj(), selectedGroup, shown, levels, rows);
        // The error text becomes part of the answer, so a failed query cannot pass for one that
        // found no rows, which gives "".
        if (n < 0)
            return "failed: " + error().toStdString();
        QStringList out;
        for (const CQords& r : rows) {
            QStringList cells;
            for (int i = 0; i < shown.size(); ++i)
                cells << r.GetValue(i).ToText();
            out << cells.join(u'|');
        }
        return out.join(u' ').toStdString();
    }
    static CYsZb when(const QString& period, const QString& word = QString(), int wno = -1,
                      const QString& text = QString())
    {
        // The default number -1 sets no condition on the number: 财预 alone finds both 12 and 13.
        CYsZb c;
        c.GetStr(CCwBill::ColDate) = period;
        c.GetStr(CYsZb::ColWord) = word;
        c.GetLong(CYsZb::ColWordNumber) = wno;
        c.GetStr(CCwBill::ColSummary) = text;
        return c;
    }
};

TEST_P(ZbMxbTest, ConditionsSelectRows)
{
    put("A0001", "20230115", "0101", "拨款", "财预", 12);
    put("A0002", "20230315", "0101", "增5%'拨", "财预", 13);
    // "5x'" would match "5%'" if the percent sign worked as a wildcard, and the "55" of the next
    // row would match "5_".
    put("A0003", "20230320", "0101", "5x'", "财政", 12);
    put("A0004", "20230321", "0101", "55", QString(), 0, "标题5%'");
    // This row is stored last but dated first, so the case without a period shows that rows come
    // in date order. Its summary also holds "5%'", yet the year keeps it out.
    put("A0005", "20221201", "0101", "5%'");
    const struct {
        const char* name;
        CYsZb conditions;
        const char* numbers;
    } cases[] = {
        {"a year", when("2023"), "A0001 A0002 A0003 A0004"},
        {"a month", when("202303"), "A0002 A0003 A0004"},
        {"a day", when("20230315"), "A0002"},
        {"no period", when(""), "A0005 A0001 A0002 A0003 A0004"},
        {"a word without number", when("2023", "财预"), "A0001 A0002"},
        {"a word and its number", when("2023", "财预", 13), "A0002"},
        {"a number without word", when("2023", "", 12), "A0001 A0002 A0003 A0004"},
        {"a word with a quote", when("2023", "财'预"), ""},
        {"summary or title holding the text itself", when("2023", "", -1, "5%'"), "A0002 A0004"},
        {"an underscore is no wildcard", when("2023", "", -1, "5_"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(query(c.conditions), c.numbers) << c.name;
}

TEST_P(ZbMxbTest, ColumnsReadWordsAndNames)
{
    put("A0001", "20230115", "010101", "拨款", "财预", 12);
    put("A0002", "20230116", "0101");
    // The 文号 reads the word and the number on both engines; no word, no 文号.
    EXPECT_EQ(query(when("2023"), {ZbMxbNumber, ZbMxbWord, ZbMxbDate, ZbMxbCode + 4}),
              "A0001|财预12|0115|010101 A0002||0116|0101");
    // Level columns show the ancestors, the item at its own depth and nothing deeper.
    const QList<int> names{ZbMxbLeafName + 4, ZbMxbFullName + 4, ZbMxbLevelName + 4, ZbMxbLevelName + 4,
                           ZbMxbLevelName + 4, ZbMxbLevelName + 4};
    // Entry i of the level list belongs to shown column i. The item 010101 has depths 0 to 2, so
    // its column for level 3 is empty; 0101 ends one level earlier and leaves two empty.
    EXPECT_EQ(query(when("2023"), names, {"", "全名", "0", "1", "2", "3"}),
              "行政运行|一般公共服务/人大事务/行政运行|一般公共服务|人大事务|行政运行| "
              "人大事务|一般公共服务/人大事务|一般公共服务|人大事务||");

    // The selected group's code narrows the rows.
    CYsZb c = when("2023");
    c.GetStr(CCwBill::ColAux0 + 4) = "010101";
    // A0002 sits on the parent 0101 and must not be found through its child's code.
    EXPECT_EQ(query(c, {ZbMxbNumber}, {}, 4), "A0001");

    // The statement that names this table is made to fail; the query must then return -1, leave
    // the list empty and set an error.
    CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String("CWBOOK4")); });
    QList<CQords> rows;
    EXPECT_EQ(QueryIndicatorDetailRows(&db, when("2023"), "01", CQoPrj(), -1, {ZbMxbNumber}, {}, rows), -1);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_FALSE(error().isEmpty());
}

TEST_P(ZbMxbTest, ReportGroupsFollowKindsAndTheSelectedGroup)
{
    group(4, "功能分类", 5);
    group(5, "经济分类", 0);
    group(6, "资金性质", 4);
    item("2201", "", "F"); // the reserve's items carry group 5
    item("3101", "", "H"); // the departments' budgets group 7
    QList<CQords> groups;
    CQoPrj reader;
    ASSERT_GE(CQordsSql::Select(reader, &db, QoAccountGroups, QString(), &groups), 0);
    CQoPrj available;
    available.SetAuxiliaryMode(9, 1);

    // Writes each group in use as a letter, 0 as A, so groups 4, 5 and 6 read "EFG" and group 9
    // reads "J".
    const auto held = [](const CQoPrj& p) {
        QString out;
        for (int g = 0; g < kQoAuxGroups; ++g)
            if (p.GetAuxiliaryModeAt(g) != 0)
                out += QChar(u'A' + g);
        return out.toStdString();
    };
    const struct {
        const char* kinds;
        int selected;
        const char* groups;
    } cases[] = {{"", -1, "J"}, {"22", -1, "EFG"}, {"22;31", -1, "EFGH"}, {"31", 6, "EGH"} /* the items of a kind bring the groups of kinds 4 and 5 along */, {"", 5, ""}};
    // Without kinds or a selected group the report takes the available group 9. Kind 22 brings F
    // through its item, and E and G come along.
    for (const auto& c : cases) {
        CQoPrj report;
        ASSERT_TRUE(CollectDetailGroups(&db, c.selected, QString::fromLatin1(c.kinds), groups, available, report))
            << error().toStdString();
        EXPECT_EQ(held(report), c.groups) << c.kinds << " " << c.selected;
    }
}

QOLT_ENGINE_SUITE(ZbMxbTest);
