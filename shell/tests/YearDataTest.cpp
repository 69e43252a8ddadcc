/*
 * Exercises the application's year operations on module tables: deleting a range of years,
 * clearing periods, copying yearless tables and splitting a data file in two. A small module
 * registers three tables and records or refuses the calls it gets, so a test can see what the
 * application asked and make it fail at a chosen point. The fixture registers that module first,
 * then has the tables created and fills them with 2023 to 2026. Tests compare compact strings of
 * the years and identity left in each file, and after a forced failure expect both files
 * unchanged.
 */
#include "foundation/database/Qodbs.h"
#include "shell/tests/ShellDbFixture.h"

#include <QDir>

namespace {

// Two module tables with a year (one a year column, one a month column) and one without.
class CYdVoucherTable : public CQoTableClass {
public:
    // The SQL in these tests names the table YdVoucher, the class name without its leading C; the
    // other two tables follow the same rule.
    CYdVoucherTable() : CQoTableClass(QStringLiteral("CYdVoucher")) {}
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Text("KJND", "年度", 4).Kind(QoKindYear)
                << Col::Text("PZH", "凭证号", 10);
        return int(columns.size());
    }
};

class CYdPlanTable : public CQoTableClass {
public:
    CYdPlanTable() : CQoTableClass(QStringLiteral("CYdPlan")) {}
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        // Holds year and month together, such as 202406, so a year range has to be matched against
        // the first four digits.
        columns << Col::Text("YM", "月份", 6).Kind(QoKindMonth)
                << Col::Int("AMT", "金额");
        return int(columns.size());
    }
};

class CYdItemTable : public CQoTableClass {
public:
    CYdItemTable() : CQoTableClass(QStringLiteral("CYdItem")) {}
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        // Neither column has the year or month kind. That is what keeps these rows through a
        // deletion of years and makes them part of a yearless copy.
        columns << Col::Text("KNO", "代码", 10).Kind(QoKindCode)
                << Col::Text("NA", "名称", 20).Kind(QoKindName);
        return int(columns.size());
    }
};

// A module owning the three tables whose clearing and year preparation can be made to fail.
class YearModule : public CQoDataType {
public:
    void RegisterTemplates() override { SetIdentity(9, QStringLiteral("样本"), 0); }
    void GetTables(QList<CQoTable>& out) override
    {
        // The order matters: vouchers stand before plans, so a failure on the plan table comes
        // when voucher rows have already been deleted and tests the undo.
        out << CQoTable{0, CQords(QoTableClassOf<CYdVoucherTable>())} << CQoTable{0, CQords(QoTableClassOf<CYdPlanTable>())}
            << CQoTable{0, CQords(QoTableClassOf<CYdItemTable>())};
    }
    int ClearPeriodData(CQodbs* source, CQodbs* target, int mode, int first, int second) override
    {
        // Logs one entry per call: "=" when source and target are the same connection, "≠" when
        // they differ, then mode and the two years. Clearing 2024 to 2026 within one file gives "=
        // 1 2024 2026".
        clears << QStringLiteral("%1 %2 %3 %4").arg(source == target ? QStringLiteral("=") : QStringLiteral("≠")).arg(mode).arg(first).arg(second);
        // The reason goes to the target connection, which is where the split test looks for it.
        if (failClear)
            target->SetErrorText(QStringLiteral("清理失败"));
        return failClear ? 0 : 1;
    }
    int PrepareNewYear(CQodbs* db, int startYear, int year, const QString& closed) override
    {
        // The failure is tied to one year because a split prepares both files: 2026 breaks the new
        // file, 2025 the old one. The default 0 matches no year used here.
        if (failPrepareYear == year) {
            db->SetErrorText(QStringLiteral("新年度准备失败"));
            return 0;
        }
        return db->Execute(QStringLiteral("Update SysTab Set PY=%1,MM=%2,JT='%3'").arg(year).arg(startYear).arg(closed)) ? 1 : 0;
    }
    QStringList clears;
    bool failClear = false;
    int failPrepareYear = 0;
};

class YearDataTest : public ShellDbTest {
protected:
    void SetUp() override
    {
        ShellDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        module = new YearModule;
        module->Register();
        // The module must be registered by now, since this check creates the tables that fill
        // writes to.
        ASSERT_EQ(app->CheckTables(&db), 1) << db.GetLastError().toStdString();
        fill(db);
    }

    void fill(CQodbs& on)
    {
        for (int year : {2023, 2024, 2025, 2026}) {
            ASSERT_TRUE(on.Execute(QStringLiteral("Insert Into YdVoucher(KJND,PZH) Values('%1','%1-1')").arg(year)));
            ASSERT_TRUE(on.Execute(QStringLiteral("Insert Into YdPlan(YM,AMT) Values('%1',%2)").arg(QString::number(year) + QStringLiteral("06")).arg(year)));
        }
        // A voucher with a blank year belongs to no range. It sorts first, which is why the
        // expected year strings begin with a comma.
        ASSERT_TRUE(on.Execute(QStringLiteral("Insert Into YdVoucher(KJND,PZH) Values('','模板')")));
        ASSERT_TRUE(on.Execute(QStringLiteral("Insert Into YdItem(KNO,NA) Values('01','办公费')")));
        ASSERT_TRUE(on.Execute(QStringLiteral("Insert Into YdItem(KNO,NA) Values('02','差旅费')")));
    }

    // The years left in both year tables, "voucher years | plan years", in order.
    QString years(CQodbs* on = nullptr)
    {
        QStringList v;
        QStringList p;
        EXPECT_GE((on ? on : &db)->QueryColumns(QStringLiteral("Select KJND From YdVoucher Order By KJND"), &v, 1), 0);
        EXPECT_GE((on ? on : &db)->QueryColumns(QStringLiteral("Select YM From YdPlan Order By YM"), &p, 1), 0);
        // Cuts 202306 to 2023 so that both halves of the result read alike.
        for (QString& m : p)
            m.truncate(4);
        return v.join(u',') + QStringLiteral(" | ") + p.join(u',');
    }

    // Year, first year and closed month of the data file's identity row.
    QString identity(CQodbs* on)
    {
        QStringList cols[3];
        if (on->QueryColumns(QStringLiteral("Select PY,MM,JT From SysTab"), cols, 3) != 1)
            return QStringLiteral("<none>");
        return cols[0].first() + u' ' + cols[1].first() + u' ' + cols[2].first();
    }

    // A second data file of the same engine with the tables of every module.
    void openSecond(CQodbs& other)
    {
        other.SetKind(kind);
        if (isPg()) {
            const QString name = serverDatabase();
            ASSERT_FALSE(name.isEmpty());
            ASSERT_TRUE(other.Open(name, info)) << other.GetLastError().toStdString();
        } else {
            // The counter gives each local file a new name, as one test may open several. An
            // ASSERT in here only leaves this helper, so callers wrap the call in
            // ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(other.CreateDatabase(dir.filePath(QStringLiteral("%1.vqd").arg(++files)), info))
                << other.GetLastError().toStdString();
        }
        ASSERT_EQ(app->CheckTables(&other), 1) << other.GetLastError().toStdString();
    }

    YearModule* module = nullptr;
    int files = 0;
};

TEST_P(YearDataTest, DeleteRangeInTablesTakesTheYearsOfEveryModuleTable)
{
    const QString all = QStringLiteral(",2023,2024,2025,2026 | 2023,2024,2025,2026");
    ASSERT_EQ(years(), all);
    struct Case {
        int first;
        int last;
        QString left;
    } cases[] = {
        {2024, 2025, QStringLiteral(",2023,2026 | 2023,2026")},
        {2025, -1, QStringLiteral(",2023,2024 | 2023,2024")},
        {-1, -1, QStringLiteral(" | ")},
    };
    // A last year of -1 leaves the range open, so 2025 and -1 keep 2023 and 2024. With -1 for
    // both, everything goes, the blank-year voucher included.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first * 10000 + c.last);
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From YdVoucher")));
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From YdPlan")));
        // Items are emptied too; otherwise each refill would add two more and the count below
        // would not stay at 2.
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From YdItem")));
        fill(db);
        EXPECT_EQ(app->DeleteRangeInTables(&db, 0, c.first, c.last), 1) << db.GetLastError().toStdString();
        EXPECT_EQ(years(), c.left);
        EXPECT_EQ(count(QStringLiteral("YdItem")), 2);
    }
}

TEST_P(YearDataTest, ATableThatFailsLeavesTheOthersUntouched)
{
    // The plan table comes after the vouchers: its failure must undo their deletion too.
    ASSERT_TRUE(db.DropTable(QStringLiteral("YdPlan")));
    db.SetShowErrors(false);
    EXPECT_EQ(app->DeleteRangeInTables(&db, 0, 2024, -1), 0);
    // Four dated vouchers and the blank one. Had the deletion from 2024 on stood, only two would
    // remain.
    EXPECT_EQ(count(QStringLiteral("YdVoucher")), 5);
}

TEST_P(YearDataTest, ClearPeriodDataAsksTheModulesThenDeletesUpToTheYearBefore)
{
    EXPECT_EQ(app->ClearPeriodData(&db, 2024, 2026), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(module->clears, QStringList{QStringLiteral("= 1 2024 2026")});
    // The second year is exclusive: 2024 and 2025 go, 2026 stays.
    EXPECT_EQ(years(), QStringLiteral(",2023,2026 | 2023,2026"));

    // A module that refuses leaves every row in place.
    fill(db);
    // The refill adds to the rows that survived, so 2023, 2026 and the blank year now occur twice;
    // the state is captured rather than written out.
    const QString before = years();
    module->failClear = true;
    EXPECT_EQ(app->ClearPeriodData(&db, 2023, 2027), 0);
    EXPECT_EQ(years(), before);
}

TEST_P(YearDataTest, CopyYearlessTablesCopiesOnlyTablesWithoutYears)
{
    CQodbs target;
    ASSERT_NO_FATAL_FAILURE(openSecond(target));
    EXPECT_EQ(app->CopyYearlessTables(&target, &db, 2026), 1) << target.GetLastError().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From YdItem"), &target), QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From YdVoucher"), &target), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From YdPlan"), &target), QStringLiteral("0"));

    // All or nothing: a table that cannot be written undoes the tables copied before it.
    CQodbs second;
    ASSERT_NO_FATAL_FAILURE(openSecond(second));
    ASSERT_TRUE(second.DropTable(QStringLiteral("YdItem")));
    // Without an identity row in the source, SysTab in the target would be empty whether or not
    // the copy was undone.
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into SysTab(NA,T1,KJ,PY,MM,JT) Values('单位甲','张','李',2025,2020,'202500')")));
    second.SetShowErrors(false);
    EXPECT_EQ(app->CopyYearlessTables(&second, &db, 2026), 0);
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From SysTab"), &second), QStringLiteral("0"));
    target.Close();
    second.Close();
}

TEST_P(YearDataTest, SplitYearDataMovesTheLaterYearsIntoTheNewFile)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into SysTab(NA,T1,KJ,PY,MM,JT) Values('单位甲','张','李',2026,2020,'202603')")));
    CQodbs next;
    ASSERT_NO_FATAL_FAILURE(openSecond(next));

    EXPECT_EQ(app->SplitYearData(&db, &next, 2025, 2026), 1) << next.GetLastError().toStdString();
    EXPECT_EQ(module->clears, QStringList{QStringLiteral("≠ 0 2025 2026")});
    // The blank-year voucher stays in the old file and is not carried into the new one.
    EXPECT_EQ(years(), QStringLiteral(",2023,2024,2025 | 2023,2024,2025"));
    EXPECT_EQ(years(&next), QStringLiteral(",2026 | 2026"));
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From YdItem"), &next), QStringLiteral("2"));
    // The old file keeps its first year 2020 and is closed through 202512; the new one starts in
    // 2026 with month part 00.
    EXPECT_EQ(identity(&db), QStringLiteral("2025 2020 202512"));
    EXPECT_EQ(identity(&next), QStringLiteral("2026 2026 202600"));
    next.Close();
}

TEST_P(YearDataTest, AFailureHalfWayThroughTheSplitLeavesBothFilesAsTheyWere)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into SysTab(NA,T1,KJ,PY,MM,JT) Values('单位甲','张','李',2026,2020,'202603')")));
    const QString before = years();
    // Where the split breaks: a module's clearing (the new file is being filled), the new
    // year of the new file, and the closing year of the old file after its rows were deleted.
    struct Case {
        const char* where;
        bool failClear;
        int failYear;
    } cases[] = {{"clearing", true, 0}, {"new year", false, 2026}, {"old year", false, 2025}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        CQodbs next;
        ASSERT_NO_FATAL_FAILURE(openSecond(next));
        // Both switches are set in every round, so the failure of the round before does not
        // linger.
        module->failClear = c.failClear;
        module->failPrepareYear = c.failYear;
        rec.messages.clear();
        EXPECT_EQ(app->SplitYearData(&db, &next, 2025, 2026), 0);
        // The reason stays with the new file's connection for the caller; nothing is shown.
        EXPECT_FALSE(next.GetLastError().isEmpty());
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
        // The rounds share the old file without refilling it, so each one also depends on the
        // previous split having been undone completely.
        EXPECT_EQ(years(), before);
        EXPECT_EQ(identity(&db), QStringLiteral("2026 2020 202603"));
        EXPECT_EQ(years(&next), QStringLiteral(" | "));
        EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From YdItem"), &next), QStringLiteral("0"));
        EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From SysTab"), &next), QStringLiteral("0"));
        next.Close();
    }
}

QOLT_ENGINE_SUITE(YearDataTest);

} // namespace
