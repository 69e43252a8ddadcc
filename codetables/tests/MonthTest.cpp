/*
 * Checks how business months are stored, looked up and moved. VrlMonth holds rows just for months
 * that differ from the calendar, and a lookup without a matching row falls back to the calendar
 * month. A change of bounds passes through the date checks and the search for booked rows in the
 * test ledger, then writes the month, its neighbour, the year's opening rows and a log line as one
 * unit. The fixture supplies the ledger, the current connection and the data file's years, and
 * takes the last two back afterwards.
 */
#include "CodeTableFixture.h"

#include "codetables/CVrlMonth.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoCurrentDb.h"

#include <gtest/gtest.h>

namespace {

// A ledger of the accounting books: day T, month TT, and YE 0 for the year's opening rows,
// which the period changes leave out.
class CTestLedgerClass : public CQoTableClass {
public:
    CTestLedgerClass()
        : CQoTableClass(QStringLiteral("CTestLedger"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        // The base columns come first and the ledger's own are appended, so the returned count
        // covers both.
        CQoTableClass::GetColumns(columns);
        columns << CQoDbCol("N", "序号", QoTypeInteger, 0, 0, 0, CQov(), true)
                << CQoDbCol("T", "日期", QoTypeWChar, 8, 0, 0, CQov(QString()), false, false, QoKindDay)
                << CQoDbCol("TT", "会计月", QoTypeWChar, 6, 0, 0, CQov(QString()), false, false, QoKindMonth)
                << CQoDbCol("YE", "年初", QoTypeWChar, 1, 0, 0, CQov(QString()));
        return int(columns.size());
    }
    bool HasUnitColumn() const override { return true; }
    bool GetPeriodColumns(CQodbs* db, int nTab, CQoPeriodCols& periods) const override
    {
        const bool year = CQoTableClass::GetPeriodColumns(db, nTab, periods);
        // Set after the base call so that nothing the base fills in can replace it; the condition
        // picks out the opening rows.
        periods.fifth = QStringLiteral("YE='0'");
        return year;
    }
};

} // namespace

// The business months of the accounting books (module 1) in a data file of 2023 that started
// in 2023.
class MonthTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        QoRegisterTableClasses<CVrlMonthTable>();
        CodeTableTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        CQords ledger(QoTableClassOf<CTestLedgerClass>());
        ledger.InitSchema();
        ASSERT_TRUE(create(ledger)) << db.GetLastError().toStdString();
        ASSERT_TRUE(create(CVrlMonth(&db, 1))) << db.GetLastError().toStdString();
        // Module 1 is registered with the ledger as its table. No other module is registered here,
        // which the test with module 2 relies on.
        qoset.moduleTables[1] = {CQoTable{0, ledger}};
        SetQoDb(&db);
        QoDataFileHooks hooks;
        // Start year and current year are both 2023, so 2024 is a later year whose opening rows
        // have to stay where they are.
        hooks.startYear = [] { return 2023; };
        hooks.currentYear = [] { return 2023; };
        hooks.isYearlyDataFile = [] { return 1; };
        m_oldHooks = SetQoDataFileHooks(hooks);
    }
    void TearDown() override
    {
        // The hooks and the current connection are global, so they are put back before the base
        // fixture is taken down.
        SetQoDataFileHooks(m_oldHooks);
        SetQoDb(nullptr);
        CodeTableTest::TearDown();
    }
    void ledger(int n, const QString& day, const QString& opening = QStringLiteral("1"))
    {
        // The number is filled in first and the three texts in one call, so a percent sign inside
        // a text is not taken for a placeholder. TT is cut from the day and therefore holds the
        // calendar month.
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into TestLedger(HDO,N,T,TT,YE) Values('',%1,%2,%3,%4)")
                                   .arg(n)
                                   .arg(QuoteText(day), QuoteText(day.left(6)), QuoteText(opening))));
    }
    // The stored months as "module/year/month/first/last".
    QStringList stored()
    {
        // The query fills one list per column, so the loop puts the rows together again by index;
        // the Order By gives the tests a fixed order to compare with.
        QStringList rows[5];
        db.QueryColumns(QStringLiteral("Select nType,YY,MM,T0,T1 From VrlMonth Order By nType,YY,MM"), rows, 5);
        QStringList out;
        for (int i = 0; i < rows[0].size(); ++i)
            out << QStringList{rows[0][i], rows[1][i], rows[2][i], rows[3][i], rows[4][i]}.join(u'/');
        return out;
    }
    bool change(const QString& year, const QString& month, const QString& first, const QString& last)
    {
        // A new object per call has no year loaded, so what one change leaves for the next comes
        // from the database.
        CVrlMonth months(&db, 1);
        return months.ChangeMonthBounds(year, month, first, last);
    }

private:
    QoDataFileHooks m_oldHooks;
};

QOLT_ENGINE_SUITE(MonthTest);

TEST_P(MonthTest, AMonthWithoutAStoredRowIsTheCalendarMonth)
{
    CVrlMonth months(&db, 1);
    ASSERT_TRUE(months.AddMonth("2023", "03", "20230226", "20230325"));
    // Success does not mean that a row was written: for calendar bounds there is nothing to store.
    ASSERT_TRUE(months.AddMonth("2023", "04", "20230401", "20230430")) << "calendar bounds are not written";
    EXPECT_EQ(stored(), QStringList{"1/2023/03/20230226/20230325"});
    ASSERT_EQ(months.LoadYear("2023"), 1);

    // Month -1 stands for the whole year, giving 20240101 or 20241231. February has no stored row
    // and follows the calendar, with 29 days in 2024 and 28 in 2023, while March 2023 takes both
    // bounds from its row.
    struct Case {
        int year;
        int month;
        bool last;
        const char* date;
    } dates[] = {
        {2024, 2, true, "20240229"}, {2023, 2, true, "20230228"}, {2024, -1, true, "20241231"},
        {2024, -1, false, "20240101"}, {2023, 3, false, "20230226"}, {2023, 3, true, "20230325"},
    };
    for (const Case& c : dates)
        EXPECT_EQ(months.GetMonthDate(c.year, c.month, c.last), QString::fromUtf8(c.date)) << c.year << " " << c.month;
    // Four digits are a year and six a month; a text of three digits is neither and gives an empty
    // date.
    EXPECT_EQ(months.GetPeriodDate("2023", true), "20231231");
    EXPECT_EQ(months.GetPeriodDate("202303", false), "20230226");
    EXPECT_EQ(months.GetPeriodDate("202", true), "");
    // By the calendar this day is in February, but the stored March begins on it.
    EXPECT_EQ(months.GetPeriodOfDate("20230226"), "202303");
    EXPECT_EQ(months.GetPeriodOfDate("20230330"), "202303") << "outside every stored month: the calendar month";
}

// Months touch: moving one bound moves the neighbour's, and calendar bounds leave no row.
TEST_P(MonthTest, MovingABoundMovesTheNeighboursAdjoiningBound)
{
    ASSERT_TRUE(change("2023", "03", "20230226", "20230331")) << db.GetLastError().toStdString();
    // March now begins on the 26th, so February has to end on the 25th and gets a row of its own.
    EXPECT_EQ(stored(), (QStringList{"1/2023/02/20230201/20230225", "1/2023/03/20230226/20230331"}));
    EXPECT_EQ(services.logs, QStringList{"修改会计月：20230301～20230331 --> 20230226～20230331"});
    EXPECT_EQ(services.logKinds, QStringList{"1/2"});
    CVrlMonth months(&db, 1, "2023");
    EXPECT_EQ(months.GetPeriodOfDate("20230227"), "202303");
    EXPECT_EQ(months.GetPeriodOfDate("20230225"), "202302");

    // With the old bounds back, February ends on the 28th again. Both months match the calendar
    // and both rows go.
    ASSERT_TRUE(change("2023", "03", "20230301", "20230331"));
    EXPECT_TRUE(stored().isEmpty()) << stored().join(u',').toStdString();

    ASSERT_TRUE(change("2023", "12", "20231201", "20231225"));
    // The neighbour of December is January of the next year, which begins on 20231226 and keeps
    // its calendar end.
    EXPECT_EQ(stored(), (QStringList{"1/2023/12/20231201/20231225", "1/2024/01/20231226/20240131"}));
    services.logs.clear();
    ASSERT_TRUE(change("2023", "12", "20231201", "20231225"));
    EXPECT_TRUE(services.logs.isEmpty()) << "unchanged bounds write nothing";
}

// A bound may not carry booked rows into another month; both ends of the span count, and the
// opening rows of the year do not.
TEST_P(MonthTest, BookedRowsBetweenTheOldAndTheNewBoundRefuseTheChange)
{
    // The first day moves from 1 March back to 26 February, so rows dated 20230226 to 20230301
    // would change their month. The 25th stays in February and the 15th in March, and on the 27th
    // an opening row is not counted.
    struct Case {
        const char* day;
        const char* opening;
        bool accepted;
    } cases[] = {
        {"20230301", "1", false}, {"20230226", "1", false}, {"20230228", "1", false},
        {"20230225", "1", true},  {"20230315", "1", true},  {"20230227", "0", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(db.Execute("Delete From TestLedger"));
        // An accepted case leaves its months stored; the next case would then ask for bounds that
        // are already there and test nothing.
        ASSERT_TRUE(db.Execute("Delete From VrlMonth"));
        ledger(++n, c.day, c.opening);
        db.SetErrorText(QString());
        EXPECT_EQ(change("2023", "03", "20230226", "20230331"), c.accepted) << c.day;
        if (!c.accepted) {
            EXPECT_EQ(db.GetLastError(), QStringLiteral("“TestLedger”表在修改前后时间内已有数据")) << c.day;
            EXPECT_TRUE(stored().isEmpty()) << c.day;
        }
    }
}

TEST_P(MonthTest, OpeningRowsMoveWithTheFirstDayOfTheStartYearOnly)
{
    ledger(1, "20230101", "0");
    ledger(2, "20230115");
    ledger(3, "20240101", "0");
    // The opening row lies on the old first day and follows it to 20221226; the row of 15 January
    // stays, and December 2022 is cut to end on the 25th.
    ASSERT_TRUE(change("2023", "01", "20221226", "20230131")) << db.GetLastError().toStdString();
    EXPECT_EQ(column("Select T From TestLedger Order By N"), (QStringList{"20221226", "20230115", "20240101"}));
    EXPECT_EQ(stored(), (QStringList{"1/2022/12/20221201/20221225", "1/2023/01/20221226/20230131"}));

    // The opening row of 20240101 lies within the moved span, yet it neither blocks the change nor
    // moves with it.
    ASSERT_TRUE(change("2024", "01", "20231227", "20240131")) << db.GetLastError().toStdString();
    EXPECT_EQ(column("Select T From TestLedger Where N=3"), QStringList{"20240101"}) << "2024 is no start year";
}

// Bounds that are no days, a first day after the last, or a bound past a neighbour's other
// bound would put dates into wrong months: refused, naming the date, nothing written.
TEST_P(MonthTest, BoundsThatWouldTurnAMonthInsideOutAreRefused)
{
    // In order: the first day is after the last; February would end on 20230130, before it begins;
    // April would begin on 20230502, after it ends; 30 February does not exist; and one date has
    // seven digits.
    struct Case {
        const char* first;
        const char* last;
        const char* named;
    } cases[] = {
        {"20230320", "20230310", "20230320"}, {"20230131", "20230331", "20230131"},
        {"20230301", "20230501", "20230501"}, {"20230230", "20230331", "20230230"},
        {"2023031", "20230331", "2023031"},
    };
    for (const Case& c : cases) {
        db.SetErrorText(QString());
        EXPECT_FALSE(change("2023", "03", QString::fromUtf8(c.first), QString::fromUtf8(c.last))) << c.first;
        EXPECT_EQ(db.GetLastError(), QStringLiteral("时间“%1”不正确！").arg(QString::fromUtf8(c.named))) << c.first;
    }
    EXPECT_TRUE(stored().isEmpty()) << stored().join(u',').toStdString();
    EXPECT_TRUE(services.logs.isEmpty());
}

// The change and its log line stand or fall together, and a module nobody registered has no
// months to change.
TEST_P(MonthTest, AChangeThatCannotBeLoggedOrHasNoModuleLeavesNothingBehind)
{
    // The months may already be written when the log line fails, so the empty table shows that
    // they were taken back.
    services.logFails = true;
    EXPECT_FALSE(change("2023", "03", "20230226", "20230331"));
    EXPECT_TRUE(stored().isEmpty()) << stored().join(u',').toStdString();

    services.logFails = false;
    db.SetErrorText(QString());
    CVrlMonth cashier(&db, 2);
    EXPECT_FALSE(cashier.ChangeMonthBounds("2023", "03", "20230226", "20230331"));
    // The refusal for an unregistered module sets no error text, so a caller has the return value
    // alone to go by.
    EXPECT_TRUE(db.GetLastError().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
}

// A date belongs to its business month, which must be open.
TEST_P(MonthTest, ADateIsCheckedInItsBusinessMonth)
{
    ASSERT_TRUE(change("2023", "03", "20230226", "20230331"));
    qoset.closed = QStringLiteral("202302");
    // Created after the change, so that the year it loads has March beginning on 26 February.
    CVrlMonth months(&db, 1, "2023");
    QString period;
    QString error;
    // The 27th would fall into closed February by the calendar, but belongs to March, which is
    // open.
    EXPECT_TRUE(months.CheckDate("20230227", &period, &error)) << error.toStdString();
    EXPECT_EQ(period, "202303");
    EXPECT_FALSE(months.CheckDate("20230225", &period, &error));
    // The period is filled in even when the date is refused, so a caller can name the month.
    EXPECT_EQ(period, "202302");
    EXPECT_EQ(error, QStringLiteral("2023年02月已经月结！"));
    EXPECT_FALSE(months.CheckDate("20230230", &period, &error));
    EXPECT_EQ(error, QStringLiteral("时间“20230230”不正确！"));
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_FALSE(months.CheckDate("20230225", &period));
    EXPECT_EQ(rec.messages, QStringList{"2023年02月已经月结！"}) << "without an error text the refusal is shown";
}
