#include "LedgerCoreFixture.h"

#include "accounts/AccountingParameters.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/QoQuestion.h"

#include <gtest/gtest.h>

class VoucherDirectoryTest : public LedgerCoreTest {
protected:
    void SetUp() override
    {
        LedgerCoreTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        QoDataFileHooks hooks;
        hooks.startYear = [] { return 2026; };
        previous = SetQoDataFileHooks(hooks);
        // Two units' vouchers of March, an earlier year's voucher and an opening balance.
        insert(line("01", "202603", "0001", "1001", 1, 100, 2));
        insert(line("01", "202603", "0001", "4001", -1, 100, 2));
        insert(line("02", "202603", "0001", "1002", 1, 50, 1));
        insert(line("02", "202603", "0001", "4001", -1, 50, 1));
        insert(line("01", "202604", "0002", "1001", 1, 7, 0));
        insert(line("01", "202512", "0009", "1001", 1, 9, 0));
        insert(line("01", "202601", QString(), "1001", 1, 500, 0, "0"));
    }
    void TearDown() override
    {
        SetQoDataFileHooks(previous);
        LedgerCoreTest::TearDown();
    }
    QStringList directory()
    {
        QStringList cols[5];
        db.QueryColumns(QStringLiteral("Select HDO,TT,CER,MY,PN From CWDIR1 Order By TT,CER,HDO"), cols, 5);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1/%2/%3/%4/%5")
                       .arg(cols[0].at(i), cols[1].at(i), cols[2].at(i))
                       .arg(cols[3].at(i).toDouble())
                       .arg(cols[4].at(i));
        return out;
    }
    QoDataFileHooks previous;
};

TEST_P(VoucherDirectoryTest, RebuildKeepsOrMergesTheUnits)
{
    insert(line("01", "202603", "0001", QString(), 1, 1), QoLedgerDir1); // a stale row goes
    ASSERT_TRUE(RebuildVoucherDirectory(&db, 1)) << db.GetLastError().toStdString();
    EXPECT_EQ(directory(), (QStringList{"01/202603/0001/100/2", "02/202603/0001/50/1", "01/202604/0002/7/0"}));
    EXPECT_EQ(scalar("Select T From CWDIR1 Where HDO='01' And CER='0001'"), QStringLiteral("20260315"));
    EXPECT_EQ(scalar("Select KNO From CWDIR1 Where HDO='01' And CER='0001'"), QStringLiteral("1001"));

    // One directory row per month and number when the vouchers keep no unit; the attachments
    // of the units add up and the debit totals are not counted twice.
    ASSERT_TRUE(RebuildVoucherDirectory(&db, 0)) << db.GetLastError().toStdString();
    EXPECT_EQ(directory(), (QStringList{"/202603/0001/150/3", "/202604/0002/7/0"}));
}

// A voucher whose lines carry no unit, stored as NULL, keeps its attachments when the directory
// keeps the units: its lines' counts meet it with a NULL unit taken as an empty one.
TEST_P(VoucherDirectoryTest, AVoucherWithoutAUnitKeepsItsAttachments)
{
    insert(line(QString(), "202605", "0005", "1001", 1, 8, 4));
    insert(line(QString(), "202605", "0005", "4001", -1, 8, 4));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set HDO=NULL Where CER='0005'"))) << db.GetLastError().toStdString();
    ASSERT_TRUE(RebuildVoucherDirectory(&db, 1)) << db.GetLastError().toStdString();
    EXPECT_EQ(directory().filter(QStringLiteral("/0005/")).join(u' ').toStdString(), "/202605/0005/8/4");
}

// The parameter change runs the rebuild inside its own transaction.
TEST_P(VoucherDirectoryTest, ParameterChangeRebuildsTheDirectory)
{
    ASSERT_TRUE(RebuildVoucherDirectory(&db, 1));
    CQoQuestion question;
    question.Raise(QString(), 1);
    question.Answer(QoAnswerYes);
    ASSERT_EQ(ChangeAccountingParameter(&db, QoModuleAccounting, QoParamOneUnitPerVoucher, 0, &question), 1)
        << db.GetLastError().toStdString();
    EXPECT_EQ(count("CWDIR1"), 2);
    EXPECT_EQ(GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher), 0);
    EXPECT_TRUE(column("Select sNote From QoLog").contains(
        QStringLiteral("设置核算参数(一张凭证中只能有一个内部核算单位的分录)：是->否")));
}

// Saving writes the directory row as the data file's parameter says now, though this program
// read another value before.
TEST_P(VoucherDirectoryTest, DirectoryRowFollowsTheStoredParameter)
{
    EXPECT_EQ(GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, &db), 1);
    CQodbs other;
    ASSERT_TRUE(openOther(other));
    CSysCsTab row;
    ASSERT_TRUE(row.InsertRow(&other, kQoParameterCs, 1, QStringLiteral("24"), QStringLiteral("0"), QString()));
    CCwBill header = line("01", "202605", "0003", QString(), 1, 5);
    ASSERT_EQ(header.InsertDirectoryRecord(&db, 1), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(scalar("Select HDO From CWDIR1 Where CER='0003'"), QString());
}

// A code holding a quote is a code like any other in the account conditions.
TEST_P(VoucherDirectoryTest, AccountConditionsFindQuotedCodes)
{
    insert(line("01", "202605", "0004", "10'01", 1, 3));
    insert(line("01", "202605", "0004", "10_01", 1, 4));
    CCwBill pattern;
    pattern.GetStr(CCwBill::ColAccount) = QStringLiteral("10'0");
    QList<CQords> rows;
    EXPECT_EQ(pattern.SelectBookRecords(&db, 1, 0, pattern.BuildAccountWhere(1, QString(), true, false), QString(), rows), 1)
        << db.GetLastError().toStdString();
    pattern.GetStr(CCwBill::ColAccount) = QStringLiteral("10_0");
    EXPECT_EQ(pattern.SelectBookRecords(&db, 1, 0, pattern.BuildAccountWhere(1, QString(), true, false), QString(), rows), 1);
    EXPECT_EQ(rows.first().GetStr(CCwBill::ColAccount), QStringLiteral("10_01"));
}

QOLT_ENGINE_SUITE(VoucherDirectoryTest);
