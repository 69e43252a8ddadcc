// The balance tables against each other and against the account books on a generated year.
#include "AnalysisTestDoc.h"
#include "books/accountbook/CwDayBookDoc.h"
#include "books/analysis/CwAgeDoc.h"
#include "books/analysis/CwLxDoc.h"
#include "books/analysis/CwBalDoc.h"
#include "books/analysis/tests/GeneratedYear.h"
#include "books/pages/BookPages.h"
#include "codetables/CVrlMonth.h"
#include "ledger/tests/VoucherFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>

#include <cmath>
#include <type_traits>

namespace {

// A table of the generated 2023, by account (and 部门 when asked), empty rows deleted.
class GeneratedTable : public CCwBalDoc {
public:
    GeneratedTable(CQodbs* db, int kind, bool byItem, int accountLevels = -1)
    {
        SetDb(db);
        SetModuleNumber(1);
        SetDocKey(106);
        CQoOpenRequest request;
        request.key = 106;
        request.flag = 106;
        request.number = kind;
        SetRequest(request);
        QStringList& c = Conditions();
        c = QStringList(kConditionCount, QString());
        c[0] = QStringLiteral("1");
        c[1] = QStringLiteral("202301");
        c[2] = QStringLiteral("202312");
        c[6] = QStringLiteral("1");
        c[43] = QString::number(kQoKeyAccount);
        if (byItem)
            c[44] = QStringLiteral("0");
        if (accountLevels >= 0)
            c[60] = QString::number(accountLevels);
    }
    void load()
    {
        InitDefaults();
        BeforeLoad();
        ASSERT_TRUE(LoadData());
        FillBody(1);
    }
    int column(const QString& caption) const
    {
        for (int p = 0; p < ShownCount(); ++p)
            if (Template().columns.at(ColumnMap().at(p)).GetName() == caption)
                return p;
        return -1;
    }
    double value(int row, const QString& caption) const { return Rows().at(row).value(column(caption)).toDouble(); }
    QString code(int row, int key = 0) const { return Rows().at(row).value(ShownCount() + key); }
    int direction(int row) const { return Rows().at(row).value(ShownCount() + 17).toInt(); }
    QString total(const QString& caption)
    {
        QStringList totals;
        BuildTotalsRow(0, -1, totals);
        return totals.value(column(caption));
    }
};

// One of the walking analyses of the generated 2023 by account and 部门, in flat rows.
template <typename Doc>
class GeneratedWalk : public AnalysisTestDoc<Doc> {
public:
    GeneratedWalk(CQodbs* db, const QString& from, const QString& to) : AnalysisTestDoc<Doc>(db, Doc::kTemplateKey)
    {
        QStringList& c = this->Conditions();
        c[0] = from == to ? QStringLiteral("0") : QStringLiteral("1");
        c[1] = from;
        c[2] = to;
        c[44] = QStringLiteral("0");
        // The interest at 0.5‰ a day either way; the other two take no day limits.
        if constexpr (std::is_same_v<Doc, CCwLxDoc>)
            c[93] = c[94] = QStringLiteral("0.5");
    }
    // Each row's value of the column, signed by the direction column, by account and item.
    QHash<QString, double> signedValues(const QString& caption, const QString& directionCaption) const
    {
        QHash<QString, double> out;
        for (int r = 0; r < this->RowCount(); ++r) {
            const double sign = this->cell(r, directionCaption) == QStringLiteral("贷") ? -1 : 1;
            out.insert(this->Rows().at(r).value(this->ShownCount()) + u'/' + this->Rows().at(r).value(this->ShownCount() + 1),
                       sign * this->cell(r, caption).toDouble());
        }
        return out;
    }
};

class GeneratedYearTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        year.year = 2023;
        year.firstLevel = 8;
        year.children = 2;
        year.items = 4;
        year.lines = 600;
        ASSERT_TRUE(year.Fill(db)) << db.GetLastError().toStdString();
    }
    CGeneratedYear year;
};

} // namespace

TEST_P(GeneratedYearTest, BalanceTableSidesAgree)
{
    GeneratedTable table(&db, 1, false);
    table.load();
    ASSERT_GT(table.RowCount(), year.Leaves() / 2);
    const QString debit = table.total(QStringLiteral("借向余额"));
    EXPECT_GT(debit.toDouble(), 0);
    EXPECT_EQ(debit, table.total(QStringLiteral("贷向余额")));
}

// The year-end balance of each first-level account's book is its row of 余额表.
TEST_P(GeneratedYearTest, FirstLevelBooksMatchBalanceTable)
{
    GeneratedTable table(&db, 1, false, 1);
    table.load();
    QStringList codes;
    for (int r = 0; r < table.RowCount(); ++r)
        codes << table.code(r);
    CVrlMonth calendar(&db, 1, QStringLiteral("2023"));
    for (int f = 0; f < year.firstLevel; ++f) {
        const QString code = year.FirstLevel(f);
        const int r = int(codes.indexOf(code));
        ASSERT_GE(r, 0) << code.toStdString() << " not among " << codes.join(u',').toStdString();
        CwBookLayout layout;
        layout.db = &db;
        layout.sYear = QStringLiteral("2023");
        layout.calendar = &calendar;
        CCwBill account;
        account.GetStr(CCwBill::ColAccount) = code;
        CCwPageArray pages;
        BuildBookPages(CwBookSelection(1, QoBookStandard, -1, account, false), layout, pages);
        ASSERT_FALSE(pages.isEmpty()) << code.toStdString();
        const double book = pages.last().At(CwAmtMoney + CwAmtBalance);
        const double row = table.value(r, QStringLiteral("借向余额")) - table.value(r, QStringLiteral("贷向余额"));
        EXPECT_NEAR(book, row, 0.005) << code.toStdString();
        EXPECT_GT(std::fabs(book), 0.005) << code.toStdString();
    }
}

// Every row of 余额及发生额表 by account and 部门 rolls forward from 期初 to 期末 by its
// turnovers, signed by the account's direction; the turnovers are those of the book.
TEST_P(GeneratedYearTest, TurnoverTableRowsRollForward)
{
    GeneratedTable table(&db, 6, true);
    table.load();
    ASSERT_GT(table.RowCount(), year.Leaves());
    double debits = 0;
    int withItem = 0;
    for (int r = 0; r < table.RowCount(); ++r) {
        const double opening = table.value(r, QStringLiteral("期初余额"));
        const double debit = table.value(r, QStringLiteral("借方发生额"));
        const double credit = table.value(r, QStringLiteral("贷方发生额"));
        const double closing = table.value(r, QStringLiteral("期末余额"));
        const std::string where = (table.code(r) + u'/' + table.code(r, 1)).toStdString();
        ASSERT_NE(table.direction(r), 0) << where;
        EXPECT_NEAR(opening + table.direction(r) * (debit - credit), closing, 0.005) << where;
        debits += debit;
        withItem += table.code(r, 1).isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(withItem, table.RowCount());
    const QStringList bare = column(QStringLiteral("Select Sum(MY) From CWBOOK1 Where F=1 And YE<>'0'"));
    ASSERT_EQ(bare.size(), 1);
    EXPECT_NEAR(debits, bare.at(0).toDouble(), 0.005);
}

// The day book of March and the turnover columns of 余额及发生额表 of March see the same
// debits and credits.
TEST_P(GeneratedYearTest, MarchDayBookMatchesTurnoverTable)
{
    GeneratedTable table(&db, 6, false, 1);
    table.Conditions()[1] = QStringLiteral("202303");
    table.Conditions()[2] = QStringLiteral("202303");
    table.load();
    double tableSums[2] = {0, 0};
    for (int r = 0; r < table.RowCount(); ++r) {
        tableSums[0] += table.value(r, QStringLiteral("借方发生额"));
        tableSums[1] += table.value(r, QStringLiteral("贷方发生额"));
    }

    CCwDayBookDoc book;
    book.SetDb(&db);
    book.SetModuleNumber(1);
    book.SetDocKey(CCwDayBookDoc::kTemplateKey);
    book.InitDefaults();
    book.m_year = QStringLiteral("2023");
    book.m_byPeriod = true;
    book.m_months[0] = book.m_months[1] = QStringLiteral("03");
    ASSERT_TRUE(book.LoadData());
    book.FillBody(1);
    ASSERT_GT(book.RowCount(), 1);
    double bookSums[2] = {0, 0};
    const int columns[2] = {book.ShownColumnIndex(34), book.ShownColumnIndex(35)};
    for (const QStringList& row : book.Rows())
        for (int side = 0; side < 2; ++side)
            bookSums[side] += row.value(columns[side]).toDouble();
    EXPECT_GT(bookSums[0], 0.005);
    EXPECT_NEAR(bookSums[0], tableSums[0], 0.005);
    EXPECT_NEAR(bookSums[1], tableSums[1], 0.005);
}

// Per account and 部门: the aged balance without limits is the year-end balance of 余额表, and
// its buckets add up to it; the average balance of the year's turnover analysis, over the
// year's 365 days, is the netted product of the interest table.
TEST_P(GeneratedYearTest, WalksAgreeWithTheBalanceTableAndEachOther)
{
    GeneratedTable balances(&db, 1, true);
    balances.load();
    QHash<QString, double> closing;
    for (int r = 0; r < balances.RowCount(); ++r)
        closing.insert(balances.code(r) + u'/' + balances.code(r, 1),
                       balances.value(r, QStringLiteral("借向余额")) - balances.value(r, QStringLiteral("贷向余额")));
    ASSERT_GT(closing.size(), year.Leaves());

    GeneratedWalk<CCwBookAgeDoc> ageing(&db, QStringLiteral("20231231"), QStringLiteral("20231231"));
    ageing.load();
    const QHash<QString, double> aged = ageing.signedValues(QStringLiteral("余额"), QStringLiteral("余额方向"));
    EXPECT_EQ(aged.size(), closing.size());
    for (auto it = closing.cbegin(); it != closing.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_NEAR(aged.value(it.key()), it.value(), 0.005);
    }
    const QStringList buckets{"一月内", "三月内", "半年内", "一年内", "两年内", "三年内", "三年外"};
    for (int r = 0; r < ageing.RowCount(); ++r) {
        double sum = 0;
        for (const QString& bucket : buckets)
            sum += ageing.cell(r, bucket).toDouble();
        EXPECT_NEAR(sum, ageing.cell(r, QStringLiteral("余额")).toDouble(), 0.005) << r;
    }

    GeneratedWalk<CCwTurnoverDoc> turnover(&db, QStringLiteral("20230101"), QStringLiteral("20231231"));
    turnover.load();
    GeneratedWalk<CCwLxDoc> interest(&db, QStringLiteral("20230101"), QStringLiteral("20231231"));
    interest.load();
    const QHash<QString, double> averages = turnover.signedValues(QStringLiteral("平均余额"), QStringLiteral("余额方向"));
    const QHash<QString, double> products = interest.signedValues(QStringLiteral("积数"), QStringLiteral("方向"));
    ASSERT_GT(products.size(), year.Leaves());
    for (auto it = products.cbegin(); it != products.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_NEAR(averages.value(it.key()) * 365, it.value(), 0.01 * 365);
    }
}

// Every cell of five whole tables of the generated year, shown and hidden, and their totals
// line, as recorded in the fixture: the table of the benchmarks (余额及发生额表 by account and
// 部门), 余额表 as a tree of accounts, and the interest, ageing and turnover tables by account
// and 部门. Both engines give the same text, so any change in how the rows are built shows.
TEST_P(GeneratedYearTest, WholeTablesMatchTheirRecordedRows)
{
    QStringList lines;
    const auto add = [&lines](const QString& name, CCkRptDoc& table) {
        lines << QStringLiteral("== ") + name;
        QStringList captions;
        for (int p = 0; p < table.ShownCount(); ++p)
            captions << table.Template().columns.at(table.ColumnMap().at(p)).GetName();
        lines << captions.join(u'|');
        for (const QStringList& row : table.Rows())
            lines << row.join(u'|');
        QStringList totals;
        table.BuildTotalsRow(0, -1, totals);
        lines << QStringLiteral("totals ") + totals.join(u'|');
    };
    GeneratedTable turnovers(&db, 6, true);
    turnovers.load();
    add(QStringLiteral("turnovers by account and item"), turnovers);
    GeneratedTable tree(&db, 1, false);
    tree.Conditions()[8] = QStringLiteral("1");
    tree.load();
    add(QStringLiteral("balances as a tree"), tree);
    GeneratedWalk<CCwLxDoc> interest(&db, QStringLiteral("20230101"), QStringLiteral("20231231"));
    interest.load();
    add(QStringLiteral("interest"), interest);
    GeneratedWalk<CCwBookAgeDoc> ageing(&db, QStringLiteral("20231231"), QStringLiteral("20231231"));
    ageing.load();
    add(QStringLiteral("ageing"), ageing);
    GeneratedWalk<CCwTurnoverDoc> turnover(&db, QStringLiteral("20230101"), QStringLiteral("20231231"));
    turnover.load();
    add(QStringLiteral("turnover"), turnover);

    QFile file(QStringLiteral(QOLT_ANALYSIS_TEST_DATA "/generated-year-tables.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << file.fileName().toStdString();
    const QStringList expected = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < std::max(expected.size(), lines.size()); ++i)
        ASSERT_EQ(lines.value(i).toStdString(), expected.value(i).toStdString()) << "line " << i + 1;
}

QOLT_ENGINE_SUITE(GeneratedYearTest);
