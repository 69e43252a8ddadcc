/*
 * Saves one bill and sends it to the bank form twice through PrintAllocationBills, first to a path
 * whose folder does not exist and then to a usable one. After each attempt it compares the
 * returned numbers with the bill's print count, its log lines and its place in the unprinted list.
 */
#include "AllocationFixture.h"

#include "cashier/BillPrint.h"
#include "cashier/BkBill.h"
#include "tests/support/PdfInspect.h"
#include "views/PaperSizes.h"
#include "views/tests/FakePrinter.h"
#include "views/tests/PrintTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>

// The print of allocation bills from the list: on the product's data file, with the printer of
// the tests. Their saves, reviews and deletions are in AllocationBillTest.cpp.
using AllocationBillTest = AllocationTest;

TEST_P(AllocationBillTest, OnlyAPrintTheCashierGotCountsAndIsLogged)
{
    CFakePrinterDriver printer;
    printer.anySize = true;
    InstallPaperChecks();
    CYsMoney bill = formBill();
    ASSERT_TRUE(save(bill)) << error().toStdString();
    const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
    const auto to = [](const QString& path) {
        return [path](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(path);
        };
    };
    // The filter text is built once, while listed() runs the query anew at each call, so one and
    // the same condition finds the bill before the print and misses it after.
    const QString notPrinted = BuildAllocationListFilter(QStringLiteral("01"), QStringLiteral("202304"), QString(), true, QString());
    const auto listed = [&] { return column(QStringLiteral("Select DH From YsMoney") + notPrinted); };

    // The job the printer would not start.
    SetBillPrinterSetup(to(dir.filePath(QStringLiteral("无此目录/bill.pdf"))));
    EXPECT_EQ(PrintAllocationBills(&db, QStringLiteral("01"), QStringLiteral("202304"), {QStringLiteral("0007")}),
              QStringList());
    EXPECT_EQ(scalar("Select PR From YsMoney"), "0");
    EXPECT_EQ(count("QoLog", "Where sNote Like '套打%'"), 0);
    EXPECT_EQ(listed(), QStringList{"0007"});
    EXPECT_EQ(told, QStringList{"未能启动打印作业。"});

    // The same bill and the same call with another output path: the count, the log line and the
    // shorter list can only come from the job having started.
    SetBillPrinterSetup(to(pdf));
    EXPECT_EQ(PrintAllocationBills(&db, QStringLiteral("01"), QStringLiteral("202304"), {QStringLiteral("0007")}),
              QStringList{"0007"});
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(scalar("Select PR From YsMoney"), "1");
    EXPECT_EQ(column("Select sNote From QoLog Where sNote Like '套打%'"), QStringList{"套打第0007号单据"});
    EXPECT_EQ(listed(), QStringList());
}

QOLT_ENGINE_SUITE(AllocationBillTest);
