#include "FundRequestFixture.h"

#include "accounts/AccountingParameters.h"
#include "cashier/QBkBill.h"
#include "cashier/QBkBillSave.h"
#include "cashier/YsBank.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/QoQuestion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// The fund request bills' records and services without a window; their dialogs, documents,
// card and prints are in FundRequestWindowTest.cpp.
namespace {

class FundRequestTest : public FundRequestOf<CashierCoreTest> {};

TEST_P(FundRequestTest, NumbersCountPerUnitAndYear)
{
    struct Case {
        QStringList stored; // "unit month number"
        QString unit;
        QString next;
    };
    const Case cases[] = {
        {{}, QStringLiteral("01"), QStringLiteral("0001")},
        {{"01 202304 0099", "01 202302 0007"}, QStringLiteral("01"), QStringLiteral("0100")},
        // Another unit's bills and another year's do not count.
        {{"02 202304 0099", "01 202204 0050"}, QStringLiteral("01"), QStringLiteral("0001")},
        {{"0101 202304 0012"}, QStringLiteral("01"), QStringLiteral("0001")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From QBkBill")));
        for (const QString& s : c.stored) {
            const QStringList p = s.split(u' ');
            store(request(p.at(2), 10, p.at(0), p.at(1)));
        }
        QString next;
        ASSERT_TRUE(CQBkBill::NextBillNumber(next, &db, c.unit, QStringLiteral("20230415")));
        EXPECT_EQ(next, c.next) << c.stored.join(u';').toStdString();
    }
}

// The length of the numbers changes every stored number of every unit and year, in the caller's
// transaction, and never below the longest number in use.
TEST_P(FundRequestTest, NumberLengthChangeRewritesEveryNumber)
{
    parameter(QoParamRequestNumberLength, 2, 2);
    store(request(QStringLiteral("00012"), 10));
    store(request(QStringLiteral("01234"), 10, QStringLiteral("02"), QStringLiteral("202204")));
    const auto resize = [this](int option) { return inTransaction([&] { return GetCashierHooks().ResizeBillNumbers(&db, option); }); };
    const auto numbers = [this] { return column(QStringLiteral("Select DH From QBkBill Order By HDO")); };
    EXPECT_EQ(GetCashierHooks().CountFundRequestBills(&db), 2);

    struct Refusal {
        int option;
        const char* message;
    };
    const Refusal refusals[] = {
        {-1, "请拨单号长度长度应设置在3～20位之间！"},
        {18, "请拨单号长度长度应设置在3～20位之间！"},
        {0, "根据目前已有的请拨单号长度，长度至少也要设置成4位！"},
    };
    for (const Refusal& r : refusals) {
        EXPECT_FALSE(resize(r.option));
        EXPECT_EQ(error(), QString::fromUtf8(r.message));
        EXPECT_EQ(numbers(), QStringList({"00012", "01234"}));
    }
    ASSERT_TRUE(resize(1)) << error().toStdString();
    EXPECT_EQ(numbers(), QStringList({"0012", "1234"}));
    parameter(QoParamRequestNumberLength, 1, 2);
    // Longer numbers are the zeros joined in front, on either engine.
    ASSERT_TRUE(resize(4)) << error().toStdString();
    EXPECT_EQ(numbers(), QStringList({"0000012", "0001234"}));
}

// The parameter change asks the cashier: the number length rewrites the numbers in its
// transaction; the groups of the bill's codes stay while bills exist.
TEST_P(FundRequestTest, ParameterChangesAskTheCashier)
{
    store(request(QStringLiteral("0012"), 10));
    const auto change = [this](int index, int option) {
        CQoShowErrors quiet(&db, false);
        CQoQuestion question;
        int done = ChangeAccountingParameter(&db, QoModuleCashier, index, option, &question);
        if (done == 0 && question.IsPending() && question.Answer(QoAnswerYes))
            done = ChangeAccountingParameter(&db, QoModuleCashier, index, option, &question);
        return done;
    };
    EXPECT_EQ(change(QoParamRequestItemGroup, 2), 0);
    EXPECT_EQ(error(), "已经有请拨单，不能再修改此参数！");
    EXPECT_EQ(GetAccountingParameterInt(QoModuleCashier, QoParamRequestItemGroup, &db), 0);
    EXPECT_EQ(change(QoParamRequestNumberLength, 3), 1) << error().toStdString();
    EXPECT_EQ(GetAccountingParameterInt(QoModuleCashier, QoParamRequestNumberLength, &db), 3);
    EXPECT_EQ(column(QStringLiteral("Select DH From QBkBill")), QStringList{"000012"});
}

TEST_P(FundRequestTest, ANumberIsSavedOncePerUnitAndYear)
{
    CQBkBill first = request(QStringLiteral("0007"), 100);
    ASSERT_TRUE(first.SaveBill(&db, true, nullptr)) << error().toStdString();
    CQBkBill again = request(QStringLiteral("0007"), 200);
    EXPECT_FALSE(again.SaveBill(&db, true, nullptr));
    EXPECT_EQ(error(), "单号重复！");
    // Another unit or another year may use the number.
    CQBkBill other = request(QStringLiteral("0007"), 300, QStringLiteral("02"));
    ASSERT_TRUE(other.SaveBill(&db, true, nullptr)) << error().toStdString();
    // Renumbering onto a used number is refused; onto a free one the row moves.
    CQBkBill second = request(QStringLiteral("0008"), 400);
    ASSERT_TRUE(second.SaveBill(&db, true, nullptr)) << error().toStdString();
    CQBkBill moved = second;
    moved.GetStr(CQBkBill::ColNumber) = QStringLiteral("0007");
    EXPECT_FALSE(moved.SaveBill(&db, false, &second));
    EXPECT_EQ(error(), "单号重复！");
    moved.GetStr(CQBkBill::ColNumber) = QStringLiteral("0009");
    moved.GetDouble(CQBkBill::ColRequested) = 450;
    ASSERT_TRUE(moved.SaveBill(&db, false, &second)) << error().toStdString();
    EXPECT_EQ(requestRows(), QStringList({"01 2023 0007 100", "01 2023 0009 450", "02 2023 0007 300"}));

    // Signed while the maker still had it open: his save does not wipe the signature.
    CQBkBill stale = moved;
    as("002");
    ASSERT_TRUE(inTransaction([&] { return moved.ApproveStep(&db, 1, true); })) << error().toStdString();
    as("001");
    CQBkBill edited = stale;
    edited.GetDouble(CQBkBill::ColRequested) = 999;
    EXPECT_FALSE(edited.SaveBill(&db, false, &stale));
    EXPECT_EQ(error(), "请拨单(0009)已被他人修改，请重新打开！");
    EXPECT_EQ(state(QStringLiteral("0009")), "002,,,,0");
    EXPECT_EQ(requestRows(), QStringList({"01 2023 0007 100", "01 2023 0009 450", "02 2023 0007 300"}));
}

// Each flow of approval steps, walked by several operators: a step changes the bill only in the
// state it expects, and only its signer cancels it.
TEST_P(FundRequestTest, ApprovalStepsFollowTheFlow)
{
    enum Action { Approve, Cancel, Generate, Delete };
    struct Step {
        const char* op;
        Action action;
        int step;
        double approved; // typed into MY1 before the action; negative leaves it
        bool done;
        const char* state;
    };
    struct Flow {
        int flow;
        QList<Step> steps;
    };
    const Flow flows[] = {
        {3,
         {{"001", Approve, 2, 80, false, ",,,,0"},
          {"004", Generate, 0, -1, false, ",,,,0"},
          {"002", Approve, 1, -1, true, "002,,,,0"},
          {"003", Cancel, 1, -1, false, "002,,,,0"},
          {"001", Approve, 3, -1, false, "002,,,,0"},
          {"001", Delete, 0, -1, false, "002,,,,0"},
          {"003", Approve, 2, 80, true, "002,003,,,80"},
          {"002", Cancel, 1, -1, false, "002,003,,,80"},
          {"004", Generate, 0, -1, true, "002,003,004,0001,80"},
          {"003", Cancel, 2, -1, false, "002,003,004,0001,80"}}},
        {4,
         {{"002", Approve, 1, -1, false, ",,,,0"},
          {"002", Approve, 3, -1, true, "002,002,002,,100"},
          {"003", Cancel, 3, -1, false, "002,002,002,,100"},
          {"002", Cancel, 3, -1, true, "002,002,,,100"},
          {"001", Delete, 0, -1, false, "002,002,,,100"}}},
        {0,
         {{"002", Approve, 1, -1, false, ",,,,0"},
          {"002", Approve, 3, -1, false, ",,,,0"},
          {"003", Generate, 0, -1, true, "003,003,003,0001,100"},
          {"003", Generate, 0, -1, false, "003,003,003,0001,100"}}},
        {7,
         {{"002", Approve, 1, -1, true, "002,,,,0"},
          {"003", Approve, 3, -1, false, "002,,,,0"},
          {"003", Approve, 2, 90, true, "002,003,,,90"},
          {"003", Approve, 2, 95, false, "002,003,,,90"},
          {"004", Approve, 3, -1, true, "002,003,004,,90"},
          {"003", Cancel, 2, -1, false, "002,003,004,,90"},
          {"004", Cancel, 3, -1, true, "002,003,,,90"},
          {"003", Cancel, 2, -1, true, "002,,,,0"},
          {"002", Cancel, 1, -1, true, ",,,,0"},
          {"002", Delete, 0, -1, false, ",,,,0"},
          {"001", Delete, 0, -1, true, "<gone>"}}},
    };
    for (const Flow& f : flows) {
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From QBkBill")) && db.Execute(QStringLiteral("Delete From YsMoney"))
                    && db.Execute(QStringLiteral("Delete From CWBOOK2")));
        flow(f.flow);
        store(request(QStringLiteral("0001"), 100));
        int index = 0;
        for (const Step& s : f.steps) {
            SCOPED_TRACE(QStringLiteral("flow %1, step %2").arg(f.flow).arg(index++).toStdString());
            as(s.op);
            CQBkBill bill;
            bill.SelectBill(&db, QStringLiteral("01"), QStringLiteral("2023"), QStringLiteral("0001"));
            if (s.approved >= 0)
                bill.GetDouble(CQBkBill::ColApproved) = s.approved;
            CYsMoney allocation;
            const bool done = inTransaction([&] {
                switch (s.action) {
                case Approve: return bill.ApproveStep(&db, s.step, true);
                case Cancel: return bill.ApproveStep(&db, s.step, false);
                case Generate: return bill.GenerateAllocationBill(&db, allocation);
                case Delete: return bill.DeleteBill(&db);
                }
                return false;
            });
            EXPECT_EQ(done, s.done);
            EXPECT_EQ(state(QStringLiteral("0001")), QString::fromLatin1(s.state));
        }
    }
}

// The allocation bill of a request: kind 0 with the payee's allocation method as sub-kind, the
// approved amount, the next number of the bill book; its cashier-book row on the paying
// account's cashier account, numbered by the bill's last four digits; one log line.
TEST_P(FundRequestTest, GenerationWritesTheAllocationBillAndItsCashierRow)
{
    flow(2);
    ASSERT_TRUE(saveBill({billRow(QStringLiteral("01"), 0, 3, QStringLiteral("0041"), QStringLiteral("202304"), 5)}));
    CQBkBill bill = request(QStringLiteral("0003"), 100);
    bill.GetDouble(CQBkBill::ColApproved) = 75.5;
    store(bill);
    as("002");
    ASSERT_TRUE(inTransaction([&] { return bill.ApproveStep(&db, 2, true); })) << error().toStdString();
    as("003");
    CYsMoney allocation;
    ASSERT_TRUE(inTransaction([&] { return bill.GenerateAllocationBill(&db, allocation); })) << error().toStdString();
    EXPECT_EQ(billRows(), QStringList({"01 0 1 0042 75.5", "01 0 3 0041 5"}));
    EXPECT_EQ(allocation.GetStr(CYsMoney::ColMaker), "003");
    EXPECT_EQ(scalar(QStringLiteral("Select MNO1 From YsMoney Where DH='0042'")), "0002");
    EXPECT_EQ(rows(QStringLiteral("Select DH,KNO,RN From CWBOOK2"), 3), QStringList{"000042|100201|1"});
    // Step 1 is not in use: the payment approver signs it too.
    EXPECT_EQ(state(QStringLiteral("0003")), "002,002,003,0042,75.5");
    EXPECT_EQ(bill.GetStr(CQBkBill::ColAllocation), "0042");
    EXPECT_EQ(column(QStringLiteral("Select sNote From QoLog Order By sNote")),
              QStringList({"请拨单支付核准：2023-0003", "请拨单：2023-0003生成拨款单：2023-0042"}));

    // A payee without a cashier account of the paying side writes no cashier row; a request
    // whose approved amount is zero makes no bill and stays unallocated.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update YsBank Set KDO='' Where KNO='0001'")));
    flow(0);
    CQBkBill second = request(QStringLiteral("0004"), 60);
    second.GetStr(CQBkBill::ColPartyAccount) = QStringLiteral("0003");
    store(second);
    ASSERT_TRUE(inTransaction([&] { return second.GenerateAllocationBill(&db, allocation); })) << error().toStdString();
    EXPECT_EQ(billRows(QStringLiteral("Where DH='0043'")), QStringList{"01 0 3 0043 60"});
    EXPECT_EQ(count(QStringLiteral("CWBOOK2")), 1);
    CQBkBill empty = request(QStringLiteral("0005"), 0);
    store(empty);
    EXPECT_FALSE(inTransaction([&] { return empty.GenerateAllocationBill(&db, allocation); }));
    EXPECT_EQ(error(), "核拨金额为零，不能生成拨款单！");
    EXPECT_EQ(state(QStringLiteral("0005")), ",,,,0");
    EXPECT_EQ(count(QStringLiteral("YsMoney")), 3);
}

// The bill book keeps the request's link: renumbering the allocation bill or the length of its
// numbers rewrites BkDH, deleting it clears BkDH and the request can be allocated again.
TEST_P(FundRequestTest, TheBillBookKeepsTheRequestsLink)
{
    flow(0);
    CQBkBill bill = request(QStringLiteral("0003"), 100);
    store(bill);
    CYsMoney allocation;
    ASSERT_TRUE(inTransaction([&] { return bill.GenerateAllocationBill(&db, allocation); })) << error().toStdString();
    EXPECT_EQ(state(QStringLiteral("0003")), "001,001,001,0001,100");

    CYsMoney renumbered(allocation);
    renumbered.GetStr(CYsMoney::ColNumber) = QStringLiteral("0005");
    QList<CQords> rows{renumbered};
    ASSERT_TRUE(inTransaction([&] { return CYsMoney().ModifyBill(&db, false, QStringLiteral("01"), allocation, rows); }))
        << error().toStdString();
    EXPECT_EQ(state(QStringLiteral("0003")), "001,001,001,0005,100");
    ASSERT_TRUE(inTransaction([&] { return GetCashierHooks().ResizeCashierBillNumbers(&db, 0, 2); }))
        << error().toStdString();
    EXPECT_EQ(state(QStringLiteral("0003")), "001,001,001,00005,100");

    ASSERT_TRUE(inTransaction([&] {
        return CYsMoney().DeleteBill(&db, false, QStringLiteral("01"), 0, -1, QStringLiteral("2023"),
                                     QStringLiteral("00005"), true);
    })) << error().toStdString();
    EXPECT_EQ(state(QStringLiteral("0003")), "001,001,001,,100");
    bill.SelectBill(&db, QStringLiteral("01"), QStringLiteral("2023"), QStringLiteral("0003"));
    ASSERT_TRUE(inTransaction([&] { return bill.GenerateAllocationBill(&db, allocation); })) << error().toStdString();
    EXPECT_EQ(billRows(), QStringList{"01 0 1 0001 100"});
}

// The approved amounts of the earlier bills of the same year, unit and codes of the groups the
// parameters name (project in group E, fund level in group H).
TEST_P(FundRequestTest, EarlierApprovedAmountsOfTheSameCodes)
{
    parameter(QoParamRequestItemGroup, 1, 2);
    parameter(QoParamRequestFundLevelGroup, 4, 2);
    const struct {
        const char* unit;
        const char* month;
        const char* number;
        const char* project;
        const char* level;
        double approved;
    } bills[] = {
        {"01", "202304", "0001", "0101", "1", 10},    // counts
        {"01", "202302", "0002", "010102", "1", 20},  // counts: the code begins with the bill's
        {"01", "202304", "0003", "0102", "1", 40},    // another project
        {"01", "202304", "0004", "0101", "2", 80},    // another fund level
        {"01", "202204", "0001", "0101", "1", 160},   // another year
        {"02", "202304", "0001", "0101", "1", 320},   // another unit
        {"01", "202304", "0009", "0101", "1", 640},   // a later number
        {"01", "202304", "0005", "01%1", "1", 1280},  // a wildcard in a stored code is a character
    };
    for (const auto& r : bills) {
        CQBkBill b = request(QString::fromLatin1(r.number), 1, QString::fromLatin1(r.unit), QString::fromLatin1(r.month));
        b.GetStr(CQBkBill::ColAux0 + 4) = QString::fromLatin1(r.project);
        b.GetStr(CQBkBill::ColAux0 + 7) = QString::fromLatin1(r.level);
        b.GetDouble(CQBkBill::ColApproved) = r.approved;
        store(b);
    }
    CQBkBill bill = request(QStringLiteral("0006"), 1);
    bill.GetStr(CQBkBill::ColAux0 + 4) = QStringLiteral("0101");
    bill.GetStr(CQBkBill::ColAux0 + 7) = QStringLiteral("1");
    EXPECT_DOUBLE_EQ(bill.SumApprovedBefore(&db), 30);
    // A code typed with a quote or a wildcard reaches the query as text.
    bill.GetStr(CQBkBill::ColAux0 + 4) = QStringLiteral("01%");
    EXPECT_DOUBLE_EQ(bill.SumApprovedBefore(&db), 1280);
    bill.GetStr(CQBkBill::ColAux0 + 4) = QStringLiteral("0'1");
    EXPECT_DOUBLE_EQ(bill.SumApprovedBefore(&db), 0);
    EXPECT_FALSE(error().contains(QStringLiteral("syntax"))) << error().toStdString();
}

// A failure of any statement of a save, an approval, a generation or a deletion leaves every
// table as it was; once nothing fails, the operation goes through.
TEST_P(FundRequestTest, AFailedStatementLeavesNothingHalfDone)
{
    flow(1);
    store(request(QStringLiteral("0002"), 50));
    store(request(QStringLiteral("0003"), 70));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update QBkBill Set OPNO1='002' Where DH='0003'")));
    struct Operation {
        const char* what;
        const char* op;
        std::function<bool()> run;
    };
    CYsMoney allocation;
    const Operation operations[] = {
        {"save", "001", [&] { CQBkBill b = request(QStringLiteral("0001"), 30); return b.SaveBill(&db, true, nullptr); }},
        {"approval", "002",
         [&] {
             CQBkBill b = request(QStringLiteral("0002"), 50);
             return inTransaction([&] { return b.ApproveStep(&db, 1, true); });
         }},
        {"generation", "003",
         [&] {
             CQBkBill b;
             b.SelectBill(&db, QStringLiteral("01"), QStringLiteral("2023"), QStringLiteral("0003"));
             return inTransaction([&] { return b.GenerateAllocationBill(&db, allocation); });
         }},
        {"deletion", "001",
         [&] {
             CQBkBill b = request(QStringLiteral("0001"), 30);
             return inTransaction([&] { return b.DeleteBill(&db); });
         }},
    };
    for (const Operation& o : operations) {
        as(o.op);
        // The statements of a run that goes through, counted in a transaction that is undone;
        // then each of them fails once in such a transaction.
        int statements = 0;
        {
            CQoTransaction probe(&db);
            CQodbs::SetStatementFault([&statements](const QString&) { return ++statements < 0; });
            const bool done = o.run();
            CQodbs::SetStatementFault(nullptr);
            ASSERT_TRUE(done) << o.what << ": " << error().toStdString();
        }
        EXPECT_GE(statements, 2) << o.what;
        for (int failAt = 0; failAt < statements; ++failAt) {
            CQoTransaction outer(&db);
            const QStringList before = everything();
            int seen = 0;
            CQodbs::SetStatementFault([&seen, failAt](const QString&) { return seen++ == failAt; });
            const bool done = o.run();
            CQodbs::SetStatementFault(nullptr);
            if (!done) {
                EXPECT_EQ(everything(), before) << o.what << ", statement " << failAt;
            }
        }
        ASSERT_TRUE(o.run()) << o.what << ": " << error().toStdString();
    }
    EXPECT_EQ(state(QStringLiteral("0002")), "002,,,,0");
    EXPECT_EQ(state(QStringLiteral("0003")), "002,003,003,0001,70");
    EXPECT_EQ(state(QStringLiteral("0001")), "<gone>");
    EXPECT_EQ(billRows(), QStringList{"01 0 1 0001 70"});
}

// Deleted without a transaction of the caller's, a bill goes with its log line, or stays when
// the log line cannot be written.
TEST_P(FundRequestTest, ADeletedBillGoesWithItsLogLineOrStays)
{
    store(request(QStringLiteral("0001"), 30));
    as("001");
    const auto notes = [this] { return column(QStringLiteral("Select sNote From QoLog Order By sNote")); };
    CQBkBill bill = request(QStringLiteral("0001"), 30);
    CQodbs::SetStatementFault([](const QString& sql) {
        return sql.startsWith(QLatin1String("Insert"), Qt::CaseInsensitive) && sql.contains(QLatin1String("QoLog"), Qt::CaseInsensitive);
    });
    {
        CQoShowErrors quiet(&db, false);
        EXPECT_FALSE(bill.DeleteBill(&db));
    }
    CQodbs::SetStatementFault(nullptr);
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_NE(state(QStringLiteral("0001")), QStringLiteral("<gone>"));
    EXPECT_TRUE(notes().isEmpty());

    ASSERT_TRUE(bill.DeleteBill(&db)) << error().toStdString();
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(state(QStringLiteral("0001")), QStringLiteral("<gone>"));
    EXPECT_EQ(notes(), QStringList{QStringLiteral("删除2023年第0001号请拨单")});
}

// Two operators at once, each on a connection of his own: one number saved twice keeps one bill;
// one step approved twice changes the bill once.
TEST_P(FundRequestTest, ConcurrentSavesAndApprovalsChangeTheBillOnce)
{
    // The first holds its transaction open while the second, on a connection of its own, starts
    // on the same bill; the first then commits.
    const auto race = [&](const std::function<bool(CQodbs*)>& operation, bool results[2], QString& secondError) {
        CQoShowErrors quiet(&db, false);
        CQoTransaction first(&db);
        EXPECT_TRUE(first);
        results[0] = operation(&db);
        std::atomic<bool> opened{false};
        std::thread second([&] {
            CQodbs conn;
            const bool ok = openOther(conn);
            opened = true;
            if (ok)
                results[1] = inTransaction([&] { return operation(&conn); }, &conn);
            secondError = conn.GetLastError();
            conn.Close();
        });
        while (!opened)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(first.Commit());
        second.join();
    };
    bool saved[2] = {false, false};
    QString refusal;
    race([](CQodbs* conn) { CQBkBill b = request(QStringLiteral("0005"), 10); return b.SaveBill(conn, true, nullptr); },
         saved, refusal);
    EXPECT_TRUE(saved[0]);
    EXPECT_FALSE(saved[1]);
    EXPECT_EQ(refusal, "单号重复！");
    EXPECT_EQ(count(QStringLiteral("QBkBill")), 1);

    bool approved[2] = {false, false};
    race([](CQodbs* conn) { CQBkBill b = request(QStringLiteral("0005"), 10); return b.ApproveStep(conn, 1, true); },
         approved, refusal);
    EXPECT_TRUE(approved[0]);
    EXPECT_FALSE(approved[1]) << refusal.toStdString();
    EXPECT_EQ(count(QStringLiteral("QoLog")), 1);
}

// Each role lists the bills of its work: after the step before it and before the step after it.
TEST_P(FundRequestTest, EachRoleListsTheBillsOfItsStep)
{
    storeBillsOfEachStep();
    store(request(QStringLiteral("0006"), 10, QStringLiteral("0101")));
    store(request(QStringLiteral("0007"), 10, QStringLiteral("01"), QStringLiteral("202305")));
    struct Case {
        int flow, role;
        const char* date;
        const char* applicant;
        QStringList listed;
    };
    const Case cases[] = {
        {7, -1, "202304", "", {"0001", "0002", "0003", "0004", "0005"}},
        {7, 0, "202304", "", {"0001"}},
        {7, 1, "202304", "", {"0001", "0002"}},
        {7, 2, "202304", "", {"0002", "0003"}},
        {7, 3, "202304", "", {"0003", "0004"}},
        {7, 4, "202304", "", {"0004", "0005"}},
        {0, 0, "202304", "", {"0001", "0002", "0003", "0004"}},
        {1, 4, "202304", "", {"0002", "0003", "0004", "0005"}},
        {7, -1, "202304", "01", {"0001", "0002", "0004", "0005"}},
        {7, -1, "2023", "", {"0001", "0002", "0003", "0004", "0005", "0007"}},
        {7, -1, "20230415", "0'1", {}},
    };
    for (const Case& c : cases) {
        const QString where = CQBkBill::BuildListFilter(c.flow, c.role, QString::fromLatin1(c.date),
                                                        QString::fromLatin1(c.applicant), QStringLiteral("01"));
        EXPECT_EQ(column(QStringLiteral("Select DH From QBkBill ") + where + QStringLiteral(" Order By DH")), c.listed)
            << "flow " << c.flow << ", role " << c.role << ", " << c.date << ' ' << c.applicant;
    }
}

QOLT_ENGINE_SUITE(FundRequestTest);

class FundRequestFormTest : public FundRequestFormOf<FundRequestTest> {};

TEST_P(FundRequestFormTest, RefusalsNameTheirControlAndWriteNothing)
{
    struct Case {
        std::function<void(CQBkBill&)> change;
        const char* message;
        int focus;
    };
    const Case cases[] = {
        {[](CQBkBill& b) { b.GetStr(CQBkBill::ColNumber).clear(); }, "未录单号！", QoRequestFocusNumber},
        {[](CQBkBill& b) { b.GetStr(CQBkBill::ColNumber) = QStringLiteral("000"); }, "单号应大于0！", QoRequestFocusNumber},
        {[](CQBkBill& b) { b.GetDouble(CQBkBill::ColRequested) = 0.0009; }, "未录入有效的请拨数！", QoRequestFocusRequested},
        {[](CQBkBill& b) { b.GetStr(CQBkBill::ColSummary).clear(); }, "未指明款项用途！", QoRequestFocusPurpose},
        {[](CQBkBill& b) { b.GetStr(CQBkBill::ColOwnAccount).clear(); }, "未选择有效的付款账户！", QoRequestFocusPayer},
        {[](CQBkBill& b) { b.GetStr(CQBkBill::ColPartyAccount) = QStringLiteral("0099"); }, "收款账户不存在！",
         QoRequestFocusPayee},
        {[](CQBkBill& b) { b.GetStr(CQBkBill::ColOwnAccount) = QStringLiteral("0002"); }, "付款账户不是拨款账户！",
         QoRequestFocusPayer},
        {[](CQBkBill& b) { b.GetStr(CQBkBill::ColPartyAccount) = QStringLiteral("0001"); }, "收款账户是拨款账户！",
         QoRequestFocusPayee},
        {[](CQBkBill& b) { applicant(b, QStringLiteral("0101")); }, "不是指定单位的收款账户！",
         QoRequestFocusPayeeButton},
        {[](CQBkBill& b) { b.GetStr(CQBkBill::ColMaker) = QStringLiteral("002"); }, "不是您开具的请拨单，您不能修改它！",
         QoRequestFocusNone},
    };
    const QStringList before = everything();
    for (const Case& c : cases) {
        CQBkBill bill = typed(QStringLiteral("7"), 100);
        c.change(bill);
        EXPECT_FALSE(press(QoRequestMake, bill, bill)) << c.message;
        EXPECT_EQ(error(), QString::fromUtf8(c.message));
        EXPECT_EQ(focus, c.focus) << c.message;
        EXPECT_EQ(everything(), before) << c.message;
    }
}

TEST_P(FundRequestFormTest, MakingSavesTheTypedBill)
{
    // The number is padded to its length, a negative request is a request.
    CQBkBill bill = typed(QStringLiteral("7"), -5);
    ASSERT_TRUE(press(QoRequestMake, bill, CQBkBill(), true)) << error().toStdString();
    EXPECT_EQ(requestRows(), QStringList{"01 2023 0007 -5"});
    // A payee of a public counterpart account serves any applicant; a number longer than the
    // length stays as typed.
    CQBkBill other = typed(QStringLiteral("123456"), 10);
    applicant(other, QStringLiteral("0101"));
    other.GetStr(CQBkBill::ColPartyAccount) = QStringLiteral("0004");
    ASSERT_TRUE(press(QoRequestMake, other, CQBkBill(), true)) << error().toStdString();
    const CQBkBill loaded = bill;
    bill.GetStr(CQBkBill::ColNumber) = QStringLiteral("8");
    ASSERT_TRUE(press(QoRequestMake, bill, loaded)) << error().toStdString();
    EXPECT_EQ(requestRows(), QStringList({"01 2023 0008 -5", "01 2023 123456 10"}));
    EXPECT_EQ(column(QStringLiteral("Select sNote From QoLog Order By sNote")),
              QStringList({"修改：№2023-0007～№2023-0008", "新增：№2023-0007", "新增：№2023-123456"}));
}

// The button walks a bill through its steps: its caption follows, only the signer cancels, the
// payment approver must approve an amount, and the last role generates the allocation bill.
TEST_P(FundRequestFormTest, TheButtonSignsCancelsAndGenerates)
{
    flow(3);
    CQBkBill bill = typed(QStringLiteral("1"), 100);
    ASSERT_TRUE(press(QoRequestMake, bill, CQBkBill(), true)) << error().toStdString();
    const auto reload = [&] {
        bill.SelectBill(&db, QStringLiteral("01"), QStringLiteral("2023"), QStringLiteral("0001"));
        return bill;
    };
    as("002");
    EXPECT_EQ(GetRequestActionCaption(QoRequestReview, reload()), "&S.审核");
    ASSERT_TRUE(press(QoRequestReview, bill, reload())) << error().toStdString();
    EXPECT_EQ(GetRequestActionCaption(QoRequestReview, reload()), "&S.取消\n　审核");
    as("003");
    EXPECT_FALSE(press(QoRequestReview, bill, reload()));
    EXPECT_EQ(error(), "不是您审核的请拨单，您不能取消对它的审核！");
    EXPECT_FALSE(press(QoRequestPayment, bill, reload()));
    EXPECT_EQ(error(), "未录入有效的核定拨款数！");
    EXPECT_EQ(focus, QoRequestFocusApproved);
    reload();
    bill.GetDouble(CQBkBill::ColApproved) = 90;
    ASSERT_TRUE(press(QoRequestPayment, bill, bill)) << error().toStdString();
    // The review cannot be taken back once the payment is approved.
    as("002");
    EXPECT_FALSE(press(QoRequestReview, bill, reload()));
    EXPECT_EQ(error(), "请拨单(0001)已被他人修改，请重新打开！");
    as("004");
    EXPECT_EQ(GetRequestActionCaption(QoRequestAllocate, reload()), "&S.生成\n拨款单");
    ASSERT_TRUE(press(QoRequestAllocate, bill, reload())) << error().toStdString();
    EXPECT_EQ(GetRequestActionCaption(QoRequestAllocate, reload()), "&S.查询\n拨款单");
    EXPECT_EQ(state(QStringLiteral("0001")), "002,003,004,0001,90");
    EXPECT_EQ(GetRequestActionCaption(QoRequestMake, bill), "&S.保存");
}

// Code reads every column at the place the declaration puts it; the account key the form shows
// splits into the bill's columns and back.
TEST(FundRequestRecordTest, ColumnsAndTheAccountKey)
{
    const CQBkBill bill;
    const CQoDbColArray columns = bill.GetColumns();
    ASSERT_EQ(columns.size(), CQBkBill::ColPrinted + 1);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).namedPos >= 0) {
            EXPECT_EQ(columns.at(i).namedPos, i) << columns.at(i).field.toStdString();
        }
    }
    EXPECT_EQ(bill.GetTableName(), "QBkBill");
    CQBkBill keyed;
    const QString key = QStringLiteral("2202\\C0101\\O9");
    SetAccountFromKey(key, keyed);
    EXPECT_EQ(keyed.GetStr(CQBkBill::ColAccount), "2202");
    EXPECT_EQ(keyed.GetStr(CQBkBill::ColAux0 + 2), "0101");
    EXPECT_EQ(keyed.GetStr(CQBkBill::ColAux0 + 14), "9");
    EXPECT_EQ(keyed.AccountKey(), key);
}

TEST(FundRequestFilterTest, TheDateFilterWidensToKeepTheSavedBillListed)
{
    CQBkBill bill;
    bill.GetStr(CQBkBill::ColDate) = QStringLiteral("20230415");
    bill.GetStr(CQBkBill::ColMonth) = QStringLiteral("202304");
    const struct {
        const char* filter;
        const char* widened;
    } cases[] = {
        {"20230416", "202304"}, {"20230415", "2023"}, {"202305", "2023"}, {"202304", "202304"}, {"2023", "2023"}, {"2022", "2022"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WidenRequestDateFilter(QString::fromLatin1(c.filter), bill), QString::fromLatin1(c.widened)) << c.filter;
}

QOLT_ENGINE_SUITE(FundRequestFormTest);

} // namespace
