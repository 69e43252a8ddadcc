/*
 * Checks adding, renaming and deleting printers against a real data file, without windows. Set-up
 * seeds rows of no printer and rows of the printer 别处; each case then calls the InTrans operations
 * and compares the registered names, the owner of every printer row and the log notes. The cases
 * share the fixture's connection, so each expected list builds on the calls before it.
 */
#include "sysadmin/Printers.h"
#include "sysadmin/tests/PrinterRows.h"
#include "sysadmin/tests/SysAdminCoreFixture.h"

#include "foundation/database/tests/RecordTables.h"

#include <gtest/gtest.h>

namespace {

// The printers' rows on the management module's data file, no printer current.
class PrintersTest : public SysAdminCoreTest {
protected:
    void SetUp() override
    {
        SysAdminCoreTest::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it is
        // tested here before the session and tables are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        session->SetPrinterName(QString());
        SeedPrinterRows(db);
    }
    QStringList owners() { return PrinterOwners(db); }
    QStringList registered() { return RegisteredPrinters(db); }

    QStringList rows(const QString& table, const QString& columns, const QString& tail = QString())
    {
        return TableRows(db, table, columns, tail);
    }

    MessageRecorder recorder;
};

TEST_P(PrintersTest, AddingTrimsRefusesATwinAndTheFirstTakesTheUnnamedRows)
{
    ASSERT_TRUE(AddPrinterInTrans(&db, QStringLiteral(" A \t")));
    EXPECT_EQ(registered(), QStringList{"A"});
    // The rows without a printer are A's now; another printer's rows stay its own.
    EXPECT_EQ(owners(), (QStringList{"fieldwidth:A", "fieldwidth:别处", "qofont:A", "qofont:别处", "sysprtcs:A",
                                     "sysprtcs:别处"}));
    // The whole log is compared, so this also shows that handing over the unnamed rows writes no
    // line of its own.
    EXPECT_EQ(rows(QStringLiteral("QoLog"), QStringLiteral("nType,nTaskID,sNote")),
              QStringList{QStringLiteral("0|28|增加打印机“A”")});

    EXPECT_FALSE(AddPrinterInTrans(&db, QStringLiteral("A")));
    // The refusal is left for the printer dialog to show; the operation itself says nothing.
    EXPECT_EQ(db.GetLastError(), QStringLiteral("打印机名“A”重复！"));
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(registered(), QStringList{"A"});

    // A second printer takes nothing.
    ASSERT_TRUE(AddPrinterInTrans(&db, QStringLiteral("B")));
    EXPECT_EQ(owners().filter(QStringLiteral(":B")), QStringList());
}

// The names A and AB share a beginning, so matching by prefix instead of the whole name would show
// up here.
TEST_P(PrintersTest, RenamingMovesOnlyThatPrintersRows)
{
    ASSERT_TRUE(AddPrinterInTrans(&db, QStringLiteral("A")));
    ASSERT_TRUE(AddPrinterInTrans(&db, QStringLiteral("AB")));
    // AB took no rows when added, as A already had the unnamed ones; this row gives the rename
    // something it must leave alone.
    exec(QStringLiteral("Insert Into SysPrtCs (Cs,CsN,CsNa,CsVal,Lpo) Values (9002,1,'0','90','AB')"));

    EXPECT_TRUE(RenamePrinterInTrans(&db, QStringLiteral("A"), QStringLiteral(" A ")));
    // The two lines are those of adding A and AB.
    EXPECT_EQ(count("QoLog"), 2) << "renaming to its own name does nothing";
    EXPECT_FALSE(RenamePrinterInTrans(&db, QStringLiteral("A"), QStringLiteral("AB")));
    // The refusal is left for the printer dialog to show; the operation itself says nothing.
    EXPECT_EQ(db.GetLastError(), QStringLiteral("打印机名“AB”重复！"));
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_EQ(registered(), (QStringList{"A", "AB"}));

    // The apostrophe would end an SQL literal early if the name were not quoted.
    ASSERT_TRUE(RenamePrinterInTrans(&db, QStringLiteral("A"), QStringLiteral("O'Neil")));
    EXPECT_EQ(registered(), (QStringList{"O'Neil", "AB"}));
    // One seeded row each in fieldwidth, qofont and sysprtcs.
    EXPECT_EQ(owners().filter(QStringLiteral(":O'Neil")).size(), 3);
    EXPECT_EQ(owners().filter(QStringLiteral(":AB")), QStringList{"sysprtcs:AB"});
    EXPECT_EQ(rows(QStringLiteral("QoLog"), QStringLiteral("sNote"), QStringLiteral("Order By sNote")).last(),
              QStringLiteral("打印机名“A”修改成“O'Neil”"));
}

TEST_P(PrintersTest, DeletingTheLastGivesItsRowsBackToTheUnnamed)
{
    ASSERT_TRUE(AddPrinterInTrans(&db, QStringLiteral("A")));
    ASSERT_TRUE(AddPrinterInTrans(&db, QStringLiteral("B")));
    // Without a row of its own B would have nothing to delete, and the check after its deletion
    // would pass trivially.
    exec(QStringLiteral("Insert Into SysPrtCs (Cs,CsN,CsNa,CsVal,Lpo) Values (9002,1,'0','90','B')"));
    ASSERT_TRUE(DeletePrinterInTrans(&db, QStringLiteral("B")));
    EXPECT_EQ(owners().filter(QStringLiteral(":B")), QStringList()) << "another printer's rows go with it";
    ASSERT_TRUE(DeletePrinterInTrans(&db, QStringLiteral("A")));
    EXPECT_TRUE(registered().isEmpty());
    // Same owners as after seeding: A's three rows are unnamed again, while B's row is gone.
    EXPECT_EQ(owners(), (QStringList{"fieldwidth:", "fieldwidth:别处", "qofont:", "qofont:别处", "sysprtcs:",
                                     "sysprtcs:别处"}));
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
}

QOLT_ENGINE_SUITE(PrintersTest);

} // namespace
