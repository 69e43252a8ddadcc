/*
 * Runs a month-end transfer from a posted voucher to the final checks. An October voucher leaves
 * 1200 on 5001, a template stored in the database generates the November voucher that moves it to
 * 3001, and the November rows are then marked as reviewed. The balance table and the month-end
 * check are read before and after, so the first readings must come before the generation.
 */
#include "TestBalDoc.h"
#include "ledger/tests/VoucherFixture.h"

#include "accounts/CwDataType.h"
#include "accounts/ModuleStepHooks.h"
#include "foundation/util/MessageSink.h"
#include "shell/QoDataType.h"
#include "vouchers/AutGenerate.h"
#include "vouchers/AutTemplateWindows.h"
#include "vouchers/AutTemplates.h"

#include <gtest/gtest.h>

namespace {

// The month-end carry-over seen from the books: the balance table and the month end's checks
// before and after the generated voucher is reviewed.
class CarryOverCrossTest : public VoucherTest {
protected:
    void SetUp() override
    {
        InstallTransferTemplates();
        VoucherTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it has to
        // be tested here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        account(QStringLiteral("5001"), QString(), 1, 0);
        account(QStringLiteral("3001"), QString(), -1, 0);
        // Messages are swallowed while the test runs; the handler returned here is kept so that
        // TearDown can put it back.
        previousMessage = SetQoMessageHandler([](QoMsgKind, const QString&) {});
    }
    void TearDown() override
    {
        SetQoMessageHandler(previousMessage);
        VoucherTest::TearDown();
    }
    void post(const QString& account, int f, double amount)
    {
        // The sign of f picks the side, so two calls with opposite signs and one amount make J0001
        // balance.
        CCwBill r = line(QString(), QStringLiteral("202310"), QStringLiteral("J0001"), account, f, amount);
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        r.GetLong(CCwBill::ColLine) = f > 0 ? 1 : 2;
        insert(r);
    }
    // "debit balance/credit balance" of the account in the balance table of November.
    QString balance(const QString& code)
    {
        // A new table is loaded on each call, so the result follows changes made to the database
        // in between.
        TestBalDoc doc(&db, 1, false, QString(), 0, QStringLiteral("202311"));
        doc.load();
        const int row = int(doc.codes().indexOf(code));
        if (row < 0)
            return QStringLiteral("<no row>");
        return doc.cell(row, QStringLiteral("借向余额")) + u'/' + doc.cell(row, QStringLiteral("贷向余额"));
    }
    QoMessageHandler previousMessage;
};

} // namespace

TEST_P(CarryOverCrossTest, ReviewedCarryOverSettlesTheMonth)
{
    post(QStringLiteral("5001"), 1, 1200);
    post(QStringLiteral("1001"), -1, 1200);
    CAutDir dir;
    dir.SetCode(QStringLiteral("001"));
    dir.SetName(QStringLiteral("结转费用"));
    dir.GetStr(CAutDir::ColFlag) = QStringLiteral("1");
    dir.GetStr(CAutDir::ColKind) = QStringLiteral("0");
    dir.GetStr(CAutDir::ColUseTime) = QStringLiteral("1");
    dir.GetStr(CAutDir::ColBalanceMode) = QStringLiteral("1");
    dir.GetStr(CAutDir::ColClass) = QStringLiteral("J");
    ASSERT_EQ(CQordsSql::Insert(dir, &db, 0), 1) << error().toStdString();
    CAutCer line;
    line.GetStr(CAutCer::ColLine) = QStringLiteral("001");
    line.GetStr(CAutCer::ColSummary) = QStringLiteral("结转费用");
    line.GetStr(CAutCer::ColAccount) = QStringLiteral("5001");
    line.GetStr(CAutCer::ColTarget) = QStringLiteral("3001");
    // The code 001 ties this line to the template inserted above.
    ASSERT_TRUE(line.SaveLine(&db, true, QStringLiteral("001"))) << error().toStdString();

    auto* books = dynamic_cast<CCwDataType*>(FindDataType(1));
    ASSERT_NE(books, nullptr);
    QString message;
    // The result is 0 even with 5001 open; the finding shows only in the message.
    EXPECT_EQ(books->CheckOperation(&db, 2023, 11, message, nullptr), 0);
    EXPECT_TRUE(message.contains(QStringLiteral("应结平的账户未结平"))) << message.toStdString();
    EXPECT_EQ(balance(QStringLiteral("5001")), QStringLiteral("1200/"));

    ASSERT_TRUE(GenerateTemplateVouchers(&db, QStringLiteral("001"), QStringLiteral("202311")));
    // Written straight to the table, and to all November rows, in place of a review step.
    db.Execute(QStringLiteral("Update CwBook1 Set OPR1='001',jc='0' Where TT='202311'"));
    // 5001 is cleared (its row empty or gone) into a debit of the result account.
    const QString cleared = balance(QStringLiteral("5001"));
    EXPECT_TRUE(cleared == QLatin1String("/") || cleared == QLatin1String("<no row>")) << cleared.toStdString();
    // Nothing else in the test posts to 3001, so the 1200 comes from the transfer.
    EXPECT_EQ(balance(QStringLiteral("3001")), QStringLiteral("1200/"));
    QString status, report;
    ASSERT_TRUE(GetSettledAccountsCheck());
    EXPECT_EQ(GetSettledAccountsCheck()(&db, QString(), QStringLiteral("202311"), status, report), 1);
    EXPECT_EQ(status, QStringLiteral("已结平"));
    // The message still holds the first call's text, so the next expectation relies on this call
    // replacing it.
    books->CheckOperation(&db, 2023, 11, message, nullptr);
    EXPECT_FALSE(message.contains(QStringLiteral("应结平的账户未结平"))) << message.toStdString();
}

QOLT_ENGINE_SUITE(CarryOverCrossTest);
