/*
 * Turns a current data file back into an older layout and checks that the upgrade brings it
 * forward without losing what the user entered. SetUp does the ageing with plain SQL and a few
 * record inserts; the cases then run either the management module's upgrade alone or the whole
 * session repair. Small helpers read columns, widths and group kinds back from the file. A
 * one-line snapshot of the identity row and two layout marks lets a case show that a repeated or
 * failed repair changed nothing.
 */
#include "sysadmin/tests/SysAdminCoreFixture.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/RecordSql.h"
#include "shell/SessionDataFiles.h"
#include "sysadmin/IncomeTax.h"

#include <gtest/gtest.h>

namespace {

// A data file of the older layout, built by SQL, upgraded by the repair the application runs.
class GlUpgradeTest : public SysAdminCoreTest {
protected:
    void SetUp() override
    {
        SysAdminCoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The session's identity row lets go of the file before the table behind it is dropped and
        // rebuilt by hand.
        session->SysTab().db = nullptr;
        // The identity row kept the closed month in MM, in narrower columns.
        exec(QStringLiteral("Drop Table SysTab"));
        exec(QStringLiteral("Create Table SysTab (NA varchar(50),T1 varchar(20),KJ varchar(20),AN varchar(20),"
                            "JT varchar(6),PY int,MM int,T13 varchar(4))"));
        // The repair must turn PY 2024 and MM 3 into JT "202403", after which MM holds the year
        // 2024 and T13 goes from "5" to "0".
        exec(QStringLiteral("Insert Into SysTab (NA,T1,KJ,AN,JT,PY,MM,T13) Values ('某单位','甲','乙','ID-1','',2024,3,'5')"));
        // The log kept module and function in one number and the computer in a task table.
        ASSERT_TRUE(db.DropColumn(QStringLiteral("QoLog"), QStringLiteral("nType"))) << db.GetLastError().toStdString();
        ASSERT_TRUE(db.DropColumn(QStringLiteral("QoLog"), QStringLiteral("sComputer")));
        exec(QStringLiteral("Alter Table QoLog Add nTask int"));
        // 1203 stands for module 12 and function 3. Task 7 leads to the computer name in the row
        // of QoTask added below.
        exec(QStringLiteral("Insert Into QoLog (nTaskID,nTask,sOp,sNote) Values (1203,7,'101','改')"));
        exec(QStringLiteral("Create Table QoTask (nTask int,sComputer varchar(30))"));
        exec(QStringLiteral("Insert Into QoTask (nTask,sComputer) Values (7,'PC-7')"));
        exec(QStringLiteral("Create Table QoLogOp (nOp int)"));
        exec(QStringLiteral("Create Table QoReport (nRep int)"));
        // The staff columns on the auxiliary tables, and groups without their kind.
        for (const QString& table : {QStringLiteral("CWPRG_FZ_GRP"), QStringLiteral("CWPRG_FZ0"), QStringLiteral("CWPRG_FZ1")})
            for (const QString& column : {QStringLiteral("PID"), QStringLiteral("SEX"), QStringLiteral("XL"),
                                          QStringLiteral("NTV"), QStringLiteral("TT0"), QStringLiteral("TT1")})
                exec(QStringLiteral("Alter Table %1 Add %2 varchar(10)").arg(table, column));
        // With this table in the file, CWPRG_FZ1 is expected to keep its staff columns while the
        // group table and CWPRG_FZ0 lose theirs.
        exec(QStringLiteral("Create Table GzBook (KNO varchar(10))"));
        ASSERT_TRUE(db.DropColumn(QStringLiteral("QoPageSet"), QStringLiteral("PrtPageRow")));
        for (const QString& code : {QStringLiteral("02"), QStringLiteral("12")}) {
            CQoPrj group;
            group.SetCode(code);
            group.SetName(QStringLiteral("组") + code);
            ASSERT_EQ(CQordsSql::Insert(group, &db, QoAccountGroups), 1) << db.GetLastError().toStdString();
        }
        // The user's own income-tax rates.
        ASSERT_TRUE(InstallDefaultIncomeTaxTable(&db));
        // The changed name marks every row as the user's, so default rates written over them would
        // show up.
        exec(QStringLiteral("Update %1 Set NA='自改',RATE=RATE+1").arg(taxTable()));
    }
    static QString taxTable() { return CQoIncomTax().GetTableName(0); }
    // Gives -1 when the column cannot be read, which fails any check for a minimum width.
    int columnSize(const QString& table, const QString& column)
    {
        int type = 0;
        int size = 0;
        int scale = 0;
        return db.GetColumnInfo(table, column, &type, &size, &scale) ? size : -1;
    }
    bool has(const QString& table, const QString& column = QString())
    {
        // Asks for the table and, if given, its column in one call: "CWPRG_FZ0;CWPRG_FZ0:PID". Bit
        // 1 answers for the table and bit 2 for the column; the bool result reduces either to 0 or
        // 1.
        const int bits = db.TableOrColumnExists(column.isEmpty() ? table : QStringLiteral("%1;%1:%2").arg(table, column));
        return column.isEmpty() ? (bits & 1) : (bits & 2);
    }
    // Gives -2 unless exactly one group was read, so a missing group cannot pass for one of the
    // expected kinds.
    int groupKind(const QString& code)
    {
        CQoPrj group;
        return CQordsSql::Select(group, &db, QoAccountGroups, QStringLiteral("Where KNO='%1'").arg(code)) == 1
            ? group.GetAttribute(1)
            : -2;
    }
    // Before the upgrade the text begins "|3|5|", from an empty JT, MM 3 and T13 "5", and ends
    // "1|1" because QoTask and the PID column are still there.
    QString state()
    {
        return QStringList{scalar(QStringLiteral("Select JT From SysTab")), scalar(QStringLiteral("Select MM From SysTab")),
                           scalar(QStringLiteral("Select T13 From SysTab")), QString::number(columnSize("SysTab", "NA")),
                           QString::number(has("QoTask")), QString::number(has("CWPRG_FZ0", "PID"))}
            .join(u'|');
    }
};

TEST_P(GlUpgradeTest, ThePayrollBookKeepsTheStaffColumnsOfTheStaffTable)
{
    CQoDataType* management = FindDataType(0);
    ASSERT_NE(management, nullptr);
    ASSERT_EQ(management->UpgradeDataFile(&db, 0, 0), 1) << db.GetLastError().toStdString();
    // PID and TT1 are the first and last staff columns SetUp added, so the checks touch both ends
    // of that list.
    EXPECT_FALSE(has("CWPRG_FZ_GRP", "PID"));
    EXPECT_FALSE(has("CWPRG_FZ0", "TT1"));
    EXPECT_TRUE(has("CWPRG_FZ1", "PID"));
    EXPECT_TRUE(has("CWPRG_FZ1", "TT1"));
}

TEST_P(GlUpgradeTest, TheRepairBringsTheOldLayoutToTheCurrentOneOnceAndKeepsTheUsersRates)
{
    ASSERT_EQ(SessionRepairTables(*session, &db, 0, 0), 1) << db.GetLastError().toStdString();
    EXPECT_GE(columnSize("SysTab", "NA"), 100);
    EXPECT_EQ(scalar(QStringLiteral("Select JT From SysTab")).trimmed(), QStringLiteral("202403"));
    // MM changes its meaning from month to year, so the closed month survives only if JT is built
    // from it first.
    EXPECT_EQ(scalar(QStringLiteral("Select MM From SysTab")), QStringLiteral("2024"));
    EXPECT_EQ(scalar(QStringLiteral("Select T13 From SysTab")).trimmed(), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("Select NA From SysTab")), QStringLiteral("某单位"));

    EXPECT_EQ(scalar(QStringLiteral("Select nType From QoLog Where sNote='改'")), QStringLiteral("12"));
    EXPECT_EQ(scalar(QStringLiteral("Select nTaskID From QoLog Where sNote='改'")), QStringLiteral("3"));
    // The name is reached through nTask 7, so it has to be copied before that column and QoTask
    // are removed, as the next checks expect.
    EXPECT_EQ(scalar(QStringLiteral("Select sComputer From QoLog Where sNote='改'")).trimmed(), QStringLiteral("PC-7"));
    EXPECT_FALSE(has("QoLog", "nTask"));
    for (const char* gone : {"QoTask", "QoLogOp", "QoReport"})
        EXPECT_FALSE(has(QString::fromLatin1(gone))) << gone;

    EXPECT_FALSE(has("CWPRG_FZ_GRP", "PID"));
    EXPECT_FALSE(has("CWPRG_FZ0", "TT1"));
    EXPECT_TRUE(has("QoPageSet", "PrtPageRow"));
    EXPECT_EQ(groupKind("02"), 2);
    // The kind is not simply the code as a number: "02" gives 2, but "12" gives 9.
    EXPECT_EQ(groupKind("12"), 9);
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From %1 Where NA<>'自改'").arg(taxTable())), QStringLiteral("0"));
    // The check above would also hold for an empty table; this one proves that the user's rows are
    // still there.
    EXPECT_NE(scalar(QStringLiteral("Select Count(*) From %1").arg(taxTable())), QStringLiteral("0"));

    // A second repair finds nothing old.
    const QString before = state();
    ASSERT_EQ(SessionRepairTables(*session, &db, 0, 0), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(state(), before);
    // Splitting the number twice would ruin it: the remaining 3 would give module 0 in place of
    // 12.
    EXPECT_EQ(scalar(QStringLiteral("Select nType From QoLog Where sNote='改'")), QStringLiteral("12"));
}

TEST_P(GlUpgradeTest, AFailingStepLeavesTheFileAsItWas)
{
    const QString before = state();
    // Makes a statement fail if it names both CWPRG_FZ0 and TT0, as removing that staff column
    // does. The hook is static and outlives the case, so the previous one is kept for putting
    // back.
    const auto previous = CQodbs::SetStatementFault(
        [](const QString& sql) { return sql.contains(QStringLiteral("CWPRG_FZ0"), Qt::CaseInsensitive) && sql.contains("TT0"); });
    // A plain expectation, not an assertion: the case must go on to the next line and restore the
    // hook even if this fails.
    EXPECT_EQ(SessionRepairTables(*session, &db, 0, 0), 0);
    CQodbs::SetStatementFault(previous);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(has("QoTask"));
    EXPECT_TRUE(has("CWPRG_FZ_GRP", "PID"));
    // The number is still whole, so the log's conversion did not outlast the failure in another
    // table either.
    EXPECT_EQ(scalar(QStringLiteral("Select nTaskID From QoLog Where sNote='改'")), QStringLiteral("1203"));
}

QOLT_ENGINE_SUITE(GlUpgradeTest);

} // namespace
