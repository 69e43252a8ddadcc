/*
 * Stores voucher rows in a test database, loads a day book document over them and compares the
 * finished cells with expected text. The fixture builds the rows; the document subclass fixes the
 * starting settings and reads cells by column identifier. A test inserts its rows first, then sets
 * filters, switches and extra columns, and calls load() last. The batch options test needs no
 * load, as it checks the settings alone.
 */
#include "books/accountbook/CwDayBookDoc.h"
#include "foundation/records/CQoAtrib.h"
#include "foundation/util/MessageSink.h"
#include "ledger/tests/VoucherFixture.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

class TestDayBook : public CCwDayBookDoc {
public:
    // The database, module and key are in place before InitDefaults runs; the settings after it
    // come last so that the defaults cannot overwrite them. The year matches the dates the tests
    // store.
    TestDayBook(CQodbs* db, int module)
    {
        SetDb(db);
        SetModuleNumber(module);
        SetDocKey(kTemplateKey);
        InitDefaults();
        m_flag = QStringLiteral("-1");
        m_withUnreviewed = true;
        m_year = QStringLiteral("2023");
    }
    // Columns shown on top of the default ones.
    QSet<int> show;
    // The set is still empty while the constructor runs, so a test fills it between construction
    // and load().
    int IsColumnShownByDefault(const CQoFormList& form, int column) override
    {
        return show.contains(form.columns.at(column).Identifier()) ? 1 : 2;
    }
    void load()
    {
        LoadData();
        FillBody(1);
    }
    QString cell(int row, int id) const
    {
        // The position counts shown columns. A hidden column returns a marker instead of an empty
        // string, so a check for an empty cell fails on a column that is not shown. The row must
        // exist, because at() requires an index in range.
        const int p = ShownColumnIndex(id);
        return p < 0 ? QStringLiteral("<hidden>") : Rows().at(row).value(p);
    }
    // Every group named "组<letter>", as the data file's group list gives them.
    void defineAllGroups()
    {
        m_groups.clear();
        // A group's position in the list is its number: 0 becomes 组A, 10 becomes 组K and 14 becomes
        // 组O. Clearing first keeps those positions right.
        for (int g = 0; g < 15; ++g) {
            CQoPrj group;
            group.SetCode(QString(QChar(u'A' + g)));
            group.SetName(QStringLiteral("组") + QChar(u'A' + g));
            m_groups << group;
        }
    }
    using CCwDayBookDoc::m_compactFormat;
};

} // namespace

class CwDayBookDocTest : public VoucherTest {
protected:
    // Builds a row without storing it, so a test can still change fields before insert(). f is the
    // side, 1 for debit and -1 for credit, with a positive amount; ye is "0" for opening balances
    // and "1" for voucher lines. The period is cut from the date: 20230305 gives 202303.
    CCwBill movement(const QString& date, const QString& number, const QString& account, int f, double amount,
                     const QString& ye = QStringLiteral("1"))
    {
        CCwBill r = line(QString(), date.left(6), number, account, f, amount, 2, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetLong(CCwBill::ColLine) = ++lines;
        r.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        return r;
    }
    // Opening balances 1001 debit 500 and 2001 credit 800; voucher J0001 of 5 March with two
    // lines, J0002 of 20 March with one.
    void storeMarch()
    {
        insert(movement("20230101", "", "1001", 1, 500, "0"));
        insert(movement("20230101", "", "2001", -1, 800, "0"));
        insert(movement("20230305", "J0001", "1001", 1, 100));
        insert(movement("20230305", "J0001", "2001", -1, 100));
        insert(movement("20230320", "J0002", "1001", -1, 30));
    }
    // Goes up with each row movement() builds, so line numbers do not repeat within a test.
    // GoogleTest creates a new fixture per test, which restarts it at 0.
    int lines = 0;
};

TEST_P(CwDayBookDocTest, NoRowsGiveOneBlankLine)
{
    TestDayBook doc(&db, 1);
    // Opening lines are requested too, so the blank line appears even when there are neither
    // balances nor vouchers to show.
    doc.m_includeOpening = true;
    doc.load();
    ASSERT_EQ(doc.RowCount(), 1);
    for (const QString& text : doc.Rows().at(0))
        EXPECT_TRUE(text.isEmpty());
}

// The opening lines come first, one per unit and account, a credit balance as a magnitude in
// 贷方; their words follow the period start.
TEST_P(CwDayBookDocTest, OpeningLinesBeforeTheVouchers)
{
    storeMarch();
    // Both ranges end in March, and January and February hold no vouchers, so the balances and the
    // five rows stay the same. Just the words differ: a start in 01 gives 年初余额, a start in 03
    // gives 期初余额.
    const struct {
        const char* month;
        const char* words;
    } cases[] = {{"01", "年初余额"}, {"03", "期初余额"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        TestDayBook doc(&db, 1);
        doc.m_includeOpening = true;
        doc.m_byPeriod = true;
        doc.m_months[0] = QString::fromLatin1(c.month);
        doc.m_months[1] = QStringLiteral("03");
        doc.load();
        ASSERT_EQ(doc.RowCount(), 5);
        EXPECT_EQ(doc.cell(0, 19), QString::fromUtf8(c.words));
        EXPECT_EQ(doc.cell(0, 40), QStringLiteral("1001"));
        // Column 34 holds debits and 35 credits; the side without an amount stays empty instead of
        // showing 0.
        EXPECT_EQ(doc.cell(0, 34), QStringLiteral("500"));
        EXPECT_EQ(doc.cell(0, 35), QString());
        EXPECT_EQ(doc.cell(1, 40), QStringLiteral("2001"));
        EXPECT_EQ(doc.cell(1, 34), QString());
        EXPECT_EQ(doc.cell(1, 35), QStringLiteral("800"));
        EXPECT_EQ(doc.cell(2, 17), QStringLiteral("J0001"));
        EXPECT_EQ(doc.cell(2, 41), QStringLiteral("科目1001"));
        EXPECT_EQ(doc.cell(4, 35), QStringLiteral("30"));
    }
}

// Compact lines blank the voucher's head cells on its second line; without them every line
// repeats them. The attachment count stays on the voucher's first line either way.
TEST_P(CwDayBookDocTest, CompactLinesBlankTheSecondLineOfAVoucher)
{
    storeMarch();
    for (const int compact : {1, 0}) {
        SCOPED_TRACE(compact);
        TestDayBook doc(&db, 1);
        // Columns 10 and 16 are read below and must be shown: the marker for a hidden column is
        // not empty and would fail the compact case.
        doc.show = {10, 14, 16};
        doc.m_compactFormat = compact;
        doc.load();
        ASSERT_EQ(doc.RowCount(), 3);

        for (const int id : {10, 11, 12, 16, 17}) {
            SCOPED_TRACE(id);
            EXPECT_FALSE(doc.cell(0, id).isEmpty());
            // Rows 0 and 1 belong to J0001 and row 2 starts J0002, so row 1 is the one that
            // depends on the setting.
            EXPECT_EQ(doc.cell(1, id).isEmpty(), bool(compact));
            EXPECT_FALSE(doc.cell(2, id).isEmpty());
        }
        EXPECT_EQ(doc.cell(1, 17), compact ? QString() : QStringLiteral("J0001"));
        EXPECT_EQ(doc.cell(1, 12), compact ? QString() : QStringLiteral("05"));
        EXPECT_EQ(doc.cell(0, 20), QStringLiteral("2"));
        EXPECT_EQ(doc.cell(1, 20), QString());
        EXPECT_EQ(doc.cell(1, 19), QStringLiteral("摘要J0001"));
        EXPECT_EQ(doc.cell(1, 35), QStringLiteral("100"));
    }
}

// The cashier's day book groups by unit and day, shows reconciliation marks and has no
// attachment, cashier or reviewer columns.
TEST_P(CwDayBookDocTest, CashierLinesGroupByDay)
{
    CCwBill a = movement("20230305", "X0001", "1001", 1, 10);
    a.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
    CCwBill b = movement("20230305", "X0002", "1001", -1, 4);
    b.GetStr(CCwBill::ColReconcile) = QStringLiteral("1");
    CCwBill c = movement("20230306", "X0003", "1001", 1, 7);
    c.GetStr(CCwBill::ColReconcile) = QStringLiteral("1");
    for (const CCwBill& r : {a, b, c})
        insert(r, QoLedgerBook2);
    TestDayBook doc(&db, 2);
    doc.show = {21};
    doc.load();
    ASSERT_EQ(doc.RowCount(), 3);
    for (const int id : {20, 23, 24})
        EXPECT_LT(doc.ColumnIndex(id), 0) << id;
    EXPECT_GE(doc.ColumnIndex(18), 0);
    EXPECT_EQ(doc.cell(0, 17), QStringLiteral("X0001"));
    // X0001 and X0002 are different vouchers, yet the second number is blank because the day has
    // not changed.
    EXPECT_EQ(doc.cell(1, 17), QString()); // same day: one group
    EXPECT_EQ(doc.cell(2, 17), QStringLiteral("X0003"));
    EXPECT_EQ(doc.cell(0, 21), QStringLiteral("√√"));
    EXPECT_EQ(doc.cell(1, 21), QStringLiteral("√  "));
    EXPECT_EQ(doc.cell(2, 21), QStringLiteral("√  "));
}

TEST_P(CwDayBookDocTest, AmountBoundsIncludeTheirEnds)
{
    // The counter rises here and again in movement(), so the numbers run J0001, J0003, J0005 and
    // so on: five separate vouchers. 99.99 and 200.01 lie just outside the bounds.
    for (const double amount : {99.99, 100.0, 150.0, 200.0, 200.01})
        insert(movement("20230305", QStringLiteral("J%1").arg(++lines, 4, 10, QLatin1Char('0')), "1001", 1, amount));
    TestDayBook doc(&db, 1);
    doc.m_amounts[0] = QStringLiteral("100");
    doc.m_amounts[1] = QStringLiteral("200");
    doc.load();
    QStringList debits;
    for (int r = 0; r < doc.RowCount(); ++r)
        debits << doc.cell(r, 34);
    EXPECT_EQ(debits, (QStringList{QStringLiteral("100"), QStringLiteral("150"), QStringLiteral("200")}));
}

// The summary filter is a text to find, never a pattern or a piece of SQL.
TEST_P(CwDayBookDocTest, SummaryFilterIsPlainText)
{
    const char* summaries[] = {"付50%定金", "付500元", "张三's 报销"};
    for (const char* summary : summaries) {
        CCwBill r = movement("20230305", QStringLiteral("J%1").arg(lines + 1, 4, 10, QLatin1Char('0')), "1001", 1, 1);
        r.GetStr(CCwBill::ColSummary) = QString::fromUtf8(summary);
        insert(r);
    }
    // As a LIKE pattern, 50% would also match 付500元 and _ would match all three summaries; as raw
    // SQL, the quote in 's would end the literal early. As plain text, _ finds nothing.
    const struct {
        const char* filter;
        const char* expected;
    } cases[] = {{"50%", "付50%定金"}, {"50", "付50%定金|付500元"}, {"'s", "张三's 报销"}, {"_", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        TestDayBook doc(&db, 1);
        doc.m_filter.GetStr(CCwBill::ColSummary) = QString::fromUtf8(c.filter);
        doc.load();
        QStringList shown;
        // A load without matches may leave one blank line, so empty summaries are skipped.
        for (int r = 0; r < doc.RowCount(); ++r)
            if (!doc.cell(r, 19).isEmpty())
                shown << doc.cell(r, 19);
        EXPECT_EQ(shown.join(u'|'), QString::fromUtf8(c.expected));
    }
}

// Groups 10-14 have columns of their own: each column shows its group's codes, and a shown
// group column without auxiliary records says so once per load and stays empty.
TEST_P(CwDayBookDocTest, AuxiliaryGroupColumns)
{
    CCwBill r = movement("20230305", "J0001", "1122", 1, 10);
    r.GetStr(CCwBill::ColAux0) = QStringLiteral("A0");
    r.GetStr(CCwBill::ColAux0 + 1) = QStringLiteral("001");
    r.GetStr(CCwBill::ColAux0 + 10) = QStringLiteral("A10");
    insert(r);

    TestDayBook doc(&db, 1);
    doc.defineAllGroups();
    for (const int g : {0, 1, 10})
        for (const int kind : {0, 1, 2})
            doc.show << CCwDayBookDoc::AuxColumnId(kind, g);
    doc.show << 41;
    QStringList messages;
    // The handler writes to a local list by reference, so the previous one must be restored before
    // the test returns. The checks in between are EXPECTs, which carry on after a failure; a
    // failing ASSERT would leave early.
    const QoMessageHandler previous =
        SetQoMessageHandler([&](QoMsgKind, const QString& text) { messages << text; });

    // Nine group columns are shown, yet a load gives one message, so two loads give two.
    doc.load();
    doc.load();
    EXPECT_EQ(messages, QStringList(2, QStringLiteral("由于未选择“辅助账记录”，辅助科目栏不能显示！")));
    EXPECT_EQ(doc.cell(0, CCwDayBookDoc::AuxColumnId(1, 10)), QString());

    messages.clear();
    doc.m_auxDetail = true;
    doc.load();
    SetQoMessageHandler(previous);
    EXPECT_TRUE(messages.isEmpty());

    QSet<int> ids;
    // The comma expression records a new identifier and yields true; a repeated one fails. Three
    // loads have run by now, so columns added again by a reload would be caught.
    for (const CQoFormFormula& column : doc.Template().columns)
        EXPECT_TRUE(!ids.contains(column.Identifier()) && (ids << column.Identifier(), true)) << column.Identifier();
    // Kind 0 is code and name, 1 the code, 2 the name. Code 001 has the name 职员001; A0 and A10
    // show none, so their combined cell is the bare code without a trailing space.
    const struct {
        int group, kind;
        const char* text;
        const char* caption;
    } cases[] = {
        {0, 0, "A0", "组A"},           {0, 1, "A0", "组A码"},      {0, 2, "", "组A名称"},
        {1, 0, "001 职员001", "组B"},  {1, 1, "001", "组B码"},     {1, 2, "职员001", "组B名称"},
        {10, 0, "A10", "组K"},         {10, 1, "A10", "组K码"},    {10, 2, "", "组K名称"},
    };
    // The account does not carry these subjects: its own name still shows.
    EXPECT_FALSE(doc.cell(0, 41).isEmpty());
    // The hidden marker is not empty either, so the check above would pass on a hidden column
    // without this one.
    EXPECT_NE(doc.cell(0, 41), QStringLiteral("<hidden>"));
    for (const auto& c : cases) {
        const int id = CCwDayBookDoc::AuxColumnId(c.kind, c.group);
        SCOPED_TRACE(id);
        EXPECT_EQ(doc.cell(0, id), QString::fromUtf8(c.text));
        const int index = doc.ColumnIndex(id);
        ASSERT_GE(index, 0);
        EXPECT_TRUE(doc.Template().columns.at(index).GetName().startsWith(QString::fromUtf8(c.caption)));
    }
}

// A batch run's options: the cashier's book offers neither the reviewer nor the flag option.
TEST_P(CwDayBookDocTest, BatchOptions)
{
    const struct {
        int module;
        const char* keys;
        bool unreviewed;
        const char* flag;
    } cases[] = {{1, "Z B C D E", true, "1"}, {2, "Z B C", false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        TestDayBook doc(&db, c.module);
        QList<CQoAtrib> options;
        doc.GetOptions(options);
        QStringList keys;
        for (CQoAtrib& o : options) {
            keys << o.key;
            o.value = QStringLiteral("1");
        }
        EXPECT_EQ(keys.join(u' '), QString::fromLatin1(c.keys));
        if (c.module == 1) {
            EXPECT_EQ(options.last().choices.size(), 2u); // 普通 and 收支结转
        doc.m_filter.GetStr(CCwBill::ColAccount) = QStringLiteral("1001");
        }
        EXPECT_EQ(doc.ApplyOptions(options), 1);
        EXPECT_TRUE(doc.m_includeOpening);
        EXPECT_TRUE(doc.m_auxDetail);
        // The constructor left this switch true and the flag at "-1". For module 2 they end as
        // false and empty, so ApplyOptions resets settings whose options are not offered.
        EXPECT_EQ(doc.m_withUnreviewed, c.unreviewed);
        EXPECT_EQ(doc.m_flag, QString::fromLatin1(c.flag));
        EXPECT_TRUE(doc.m_filter.GetStr(CCwBill::ColAccount).isEmpty());
    }
}

QOLT_ENGINE_SUITE(CwDayBookDocTest);
