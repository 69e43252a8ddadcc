#include "accounts/CwDataType.h"
#include "cashier/BillPrint.h"
#include "cashier/BkDoc.h"
#include "cashier/BkFrmView.h"
#include "cashier/QBkBill.h"
#include "cashier/QBkBillCard.h"
#include "cashier/QBkBillDoc.h"
#include "cashier/QBkBillSave.h"
#include "cashier/QBkPrint.h"
#include "cashier/YsBank.h"
#include "cashier/YsBankDlg.h"
#include "cashier/tests/CashierFixture.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/UiPrompts.h"
#include "documents/DocTemplate.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/ChineseCapital.h"
#include "foundation/util/NumberText.h"
#include "tests/support/FunctionTree.h"
#include "tests/support/PdfInspect.h"
#include "views/tests/FakePrinter.h"
#include "views/PrintSetDlg.h"
#include "views/ViewDialogs.h"
#include "views/tests/PrintTestSupport.h"
#include "vouchers/CwpzDoc.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QPrinter>

#include <atomic>

#include <chrono>
#include <thread>

namespace {

// Fund request bills of unit 01 in April 2023: paying account 0001 (cashier account 100201),
// payee 0002 (mail remittance), payee 0003 (transfer, no cashier account of its own).
class FundRequestTest : public CashierTest {
protected:
    void SetUp() override
    {
        CashierTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
        fund(QStringLiteral("0001"), 2, 0, QStringLiteral("100201"));
        fund(QStringLiteral("0002"), 0, 1, QString());
        fund(QStringLiteral("0003"), 0, 3, QString());
        fund(QStringLiteral("0004"), 3, 0, QString());
        parameter(QoParamRequestNumberLength, 1, 2);
        parameter(QoParamBillNumberLength, 1, 2);
        // No auxiliary group for project, fund type, document number and fund level unless a
        // case chooses one.
        for (int index = QoParamRequestItemGroup; index <= QoParamRequestFundLevelGroup; ++index)
            parameter(index, 0, 2);
        flow(7);
    }
    void TearDown() override
    {
        CQodbs::SetStatementFault(nullptr);
        CashierTest::TearDown();
    }
    void fund(const QString& code, int type, int method, const QString& cashierAccount)
    {
        CYsBank a;
        a.SetCode(code);
        a.SetName(QStringLiteral("账户") + code);
        a.GetStr(CYsBank::ColBank) = QStringLiteral("01");
        a.GetStr(CYsBank::ColHolder) = QStringLiteral("户名") + code;
        a.GetStr(CYsBank::ColAccountNo) = QStringLiteral("6228") + code;
        a.GetStr(CYsBank::ColBranch) = QStringLiteral("城关支行");
        a.GetStr(CYsBank::ColOpened) = QStringLiteral("20230101");
        a.SetInt(CYsBank::ColType, type);
        a.SetInt(CYsBank::ColMethod, method);
        ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1) << error().toStdString();
        if (!cashierAccount.isEmpty()) {
            ASSERT_TRUE(db.Execute(QStringLiteral("Update YsBank Set KDO='%1' Where KNO='%2'").arg(cashierAccount, code)));
        }
    }
    void flow(int steps) { parameter(QoParamRequestApproval, steps, 2); }
    void as(const char* op) { rights->opr.SetCode(QString::fromLatin1(op)); }

    static CQBkBill request(const QString& number, double amount, const QString& unit = QStringLiteral("01"),
                            const QString& month = QStringLiteral("202304"))
    {
        CQBkBill b;
        b.SetUnit(unit);
        b.GetStr(CQBkBill::ColDate) = month + QStringLiteral("15");
        b.GetStr(CQBkBill::ColMonth) = month;
        b.GetStr(CQBkBill::ColNumber) = number;
        b.GetStr(CQBkBill::ColSummary) = QStringLiteral("办公楼维修");
        b.GetStr(CQBkBill::ColOwnAccount) = QStringLiteral("0001");
        b.GetStr(CQBkBill::ColPartyAccount) = QStringLiteral("0002");
        b.GetDouble(CQBkBill::ColRequested) = amount;
        b.GetStr(CQBkBill::ColMaker) = QStringLiteral("001");
        return b;
    }
    void store(CQBkBill b) { ASSERT_EQ(CQordsSql::Insert(b, &db, 0), 1) << error().toStdString(); }
    // Runs the operation in a transaction of its own, kept only when it succeeds.
    bool inTransaction(const std::function<bool()>& operation, CQodbs* on = nullptr)
    {
        CQodbs* conn = on ? on : &db;
        CQoShowErrors quiet(conn, false);
        CQoTransaction trans(conn);
        return trans && operation() && trans.Commit();
    }
    // "OPNO1,OPNO2,OPNO3,BkDH,MY1" of the unit's bill.
    QString state(const QString& number)
    {
        QStringList cols[5];
        db.QueryColumns(QStringLiteral("Select OPNO1,OPNO2,OPNO3,BkDH,MY1 From QBkBill Where DH='%1'").arg(number), cols, 5);
        if (cols[0].isEmpty())
            return QStringLiteral("<gone>");
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << cols[i].first().trimmed();
        out << QString::number(cols[4].first().toDouble());
        return out.join(u',');
    }
    QStringList requestRows()
    {
        QStringList cols[4];
        db.QueryColumns(QStringLiteral("Select HDO,Left(TT,4),DH,MY0 From QBkBill Order By HDO,DH"), cols, 4);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1 %2 %3 %4").arg(cols[0].at(i).trimmed(), cols[1].at(i), cols[2].at(i).trimmed())
                       .arg(cols[3].at(i).toDouble());
        return out;
    }
    // The rows of the select, their columns trimmed and joined by "|".
    QStringList rows(const QString& sql, int n)
    {
        QStringList cols[8];
        db.QueryColumns(sql, cols, n);
        QStringList out;
        for (int r = 0; r < cols[0].size(); ++r) {
            QStringList values;
            for (int i = 0; i < n; ++i)
                values << cols[i].at(r).trimmed();
            out << values.join(u'|');
        }
        return out;
    }
    // Every row the services write.
    QStringList everything()
    {
        return rows(QStringLiteral("Select HDO,DH,BkDH,OPNO1,OPNO2,OPNO3,MY1,PR From QBkBill Order By HDO,DH"), 8)
            + billRows() + rows(QStringLiteral("Select DH,KNO,RN From CWBOOK2 Order By DH"), 3)
            + column(QStringLiteral("Select sNote From QoLog Order By sNote"));
    }
};

// The applicant picker of the open dialog says where applicant units come from when there
// are none, instead of doing nothing; with units it lists them.
TEST_P(FundRequestTest, TheApplicantPickerTellsWhenThereAreNoApplicants)
{
    QString unit;
    int pickers = 0;
    const QoDialogRunner previous = SetQoDialogRunner([&](QDialog*) {
        ++pickers;
        return int(QDialog::Rejected);
    });
    {
        CQBkBillBillDlg dlg(&unit, &db, QStringLiteral("202304"), QString(), QoRequestMake);
        dlg.show();
        told.clear();
        qobject_cast<QPushButton*>(FindCtrl(&dlg, CQBkBillBillDlg::IdPickApplicant))->click();
        EXPECT_EQ(pickers, 0);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains(QStringLiteral("没有可选的收款单位"))) << told.first().toStdString();
    }
    subject(2, QStringLiteral("0101"));
    {
        CQBkBillBillDlg dlg(&unit, &db, QStringLiteral("202304"), QString(), QoRequestMake);
        dlg.show();
        told.clear();
        qobject_cast<QPushButton*>(FindCtrl(&dlg, CQBkBillBillDlg::IdPickApplicant))->click();
        EXPECT_EQ(pickers, 1);
        EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    }
    SetQoDialogRunner(previous);
}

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
    const struct {
        const char* number;
        const char* applicant;
        const char* signers; // OPNO1 .. OPNO3 and BkDH, "-" for empty
    } bills[] = {
        {"0001", "0101", "- - - -"},
        {"0002", "0102", "002 - - -"},
        {"0003", "0201", "002 003 - -"},
        {"0004", "0101", "002 003 004 -"},
        {"0005", "0101", "002 003 004 0001"},
    };
    for (const auto& b : bills) {
        CQBkBill bill = request(QString::fromLatin1(b.number), 10);
        bill.GetStr(CQBkBill::ColAux0 + 2) = QString::fromLatin1(b.applicant);
        const QStringList signers = QString::fromLatin1(b.signers).split(u' ');
        const int columns[] = {CQBkBill::ColStep1, CQBkBill::ColStep1 + 1, CQBkBill::ColStep1 + 2, CQBkBill::ColAllocation};
        for (int i = 0; i < 4; ++i)
            bill.GetStr(columns[i]) = signers.at(i) == QLatin1String("-") ? QString() : signers.at(i);
        store(bill);
    }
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

// The card of a bill: the applicant and the groups the parameters name, the amounts with the
// earlier approved ones, the signers or blanks in the last opinion row.
TEST_P(FundRequestTest, TheCardShowsTheBillAndItsSigners)
{
    CQoPrj applicant(QStringLiteral("0101"), QString(), QStringLiteral("城关小学"), 1, 0, QString(), QString());
    applicant.GetStr(CQoPrj::ColTel) = QStringLiteral("88886666");
    ASSERT_EQ(CQordsSql::Insert(applicant, &db, QoAccountSubjects + 2), 1) << error().toStdString();
    subject(4, QStringLiteral("0301"));
    CQBkBill bill = request(QStringLiteral("0002"), 1234.5);
    bill.GetStr(CQBkBill::ColAux0 + 2) = QStringLiteral("0101");
    bill.GetStr(CQBkBill::ColAux0 + 4) = QStringLiteral("0301");
    bill.GetDouble(CQBkBill::ColApproved) = 1000;

    QList<CVrlCell> cells;
    BuildRequestCard(&db, bill, 20, cells);
    ASSERT_EQ(cells.size(), QoRequestCard::kCellCount);
    EXPECT_EQ(cells.at(1).text, "城关小学");
    // "申请单位：" keeps the width of the caption column below it, so its letters are not
    // squeezed; the applicant follows it.
    EXPECT_EQ(cells.at(0).text, "申请单位：");
    EXPECT_EQ(QStringLiteral("%1-%2 %3-%4").arg(cells.at(0).left).arg(cells.at(0).right).arg(cells.at(1).left).arg(cells.at(1).right),
              QStringLiteral("%1-%2 %2-520").arg(cells.at(5).left).arg(cells.at(5).right));
    EXPECT_EQ(cells.at(74).text, "申请单位电话：88886666");
    EXPECT_EQ(cells.at(5).text, "项目名称");
    EXPECT_EQ(cells.at(6).text, QString()); // no project group chosen: the cell stays, empty
    EXPECT_EQ(cells.at(12).text, "户名0001");
    EXPECT_EQ(cells.at(18).text, "户名0002");
    EXPECT_EQ(cells.at(30).text, FormatNumberPrefixed(0, 2, 2, false, QString(), 1020.0));
    EXPECT_EQ(cells.at(31).text, QStringLiteral("本次核定拨款（大写）：壹仟元整"));
    QStringList signers;
    for (int i = 69; i < 73; ++i)
        signers << cells.at(i).text;
    EXPECT_EQ(signers, (QStringList{"审核：______", "核准：______", "审批：______", "审批：______"}));
    // Captions print on plain paper only; values under the entry controls and drawn values print
    // on the bank's form too.
    EXPECT_EQ(cells.at(3).printFlags, QoRequestCard::kCaption);
    EXPECT_EQ(cells.at(4).printFlags, QoRequestCard::kUnderControl);
    EXPECT_EQ(cells.at(30).printFlags, QoRequestCard::kDrawn);
    const CVrlCell& corner = cells.at(72);
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4 / %5 %6").arg(corner.left).arg(corner.top).arg(corner.right).arg(corner.bottom)
                  .arg(corner.borderLeft).arg(corner.borderRight),
              "1350 130 1580 140 / 1 2");

    parameter(QoParamRequestItemGroup, 1, 2);
    bill.GetStr(CQBkBill::ColStep1) = QStringLiteral("001");
    BuildRequestCard(&db, bill, 0, cells);
    EXPECT_EQ(cells.at(6).text, "职员0301");
    EXPECT_EQ(cells.at(69).text, QStringLiteral("审核：") + CCwpzDoc::LookupOperatorName(QStringLiteral("001"), &db));
    EXPECT_EQ(cells.at(30).text, FormatNumberPrefixed(0, 2, 2, false, QString(), 1000.0));
}

QOLT_ENGINE_SUITE(FundRequestTest);

// The action button of the form in each role: the checks first (nothing written on a refusal),
// then the role's work in one transaction.
class FundRequestFormTest : public FundRequestTest {
protected:
    void SetUp() override
    {
        FundRequestTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        unit(QStringLiteral("01"), QStringLiteral("城关镇"));
        // A counter account kept by payable unit (group C), and the applicant 0101 of that group.
        account(QStringLiteral("2202"), QString(), -1, 0, QStringLiteral("C"));
        subject(2, QStringLiteral("0101"));
    }
    static void applicant(CQBkBill& b, const QString& code)
    {
        b.GetStr(CQBkBill::ColAccount) = QStringLiteral("2202");
        b.GetStr(CQBkBill::ColAux0 + 2) = code;
    }
    // A new bill as the form holds it before saving: typed number and amount, no month yet.
    static CQBkBill typed(const QString& number, double amount)
    {
        CQBkBill b = request(number, amount);
        b.GetStr(CQBkBill::ColMonth).clear();
        return b;
    }
    bool press(int role, CQBkBill& bill, const CQBkBill& loaded, bool isNew = false)
    {
        CQoShowErrors quiet(&db, false);
        CYsMoney allocation;
        focus = -1;
        return SaveRequestInRole(&db, role, QStringLiteral("01"), isNew, bill, loaded, allocation, focus);
    }
    int focus = -1;
};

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

// The document in a role, with its list and form as the frame shows them.
class FundRequestWindowTest : public FundRequestFormTest {
protected:
    void TearDown() override
    {
        form.reset();
        list.reset();
        doc.reset();
        // The windows the commands opened (the allocation bill) close with the test, before its
        // data file goes: a relayout still queued for one must not reach a later test.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->findChild<CBkFrmView*>())
                window->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        FundRequestFormTest::TearDown();
    }
    void open(int role, const QString& date = QStringLiteral("202304"), const QString& applicant = QString())
    {
        form.reset();
        list.reset();
        doc = std::make_unique<CQBkBillDoc>();
        doc->InitDocument();
        doc->SetDb(&db);
        doc->SetUnit(QStringLiteral("01"));
        doc->role = role;
        doc->dateFilter = date;
        doc->applicantFilter = applicant;
        list = std::make_unique<CQBkBillListView>(doc.get());
        form = std::make_unique<CQBkBillFrmView>(doc.get());
        form->resize(1200, 700);
        list->LoadRows();
        form->OnInitialUpdate();
    }
    QStringList headers() const
    {
        QStringList out;
        for (int i = 0; i < list->columnCount(); ++i)
            out << list->headerItem()->text(i);
        return out;
    }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }
    void choose(const QString& number)
    {
        list->clearSelection();
        SelectListItemText(list.get(), number, false);
    }
    // Types the text as the operator would, so the form takes it into the bill.
    void type(int id, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(form->Ctrl(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(text);
        emit edit->textEdited(text);
    }
    void pick(int id, const QString& code)
    {
        auto* combo = qobject_cast<QComboBox*>(form->Ctrl(id));
        ASSERT_NE(combo, nullptr) << id;
        // A code the list does not offer is typed.
        const int index = combo->findText(code, Qt::MatchStartsWith);
        if (index < 0) {
            combo->setEditText(code);
            return;
        }
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void fillNewBill(const QString& number, const QString& amount)
    {
        choose(QStringLiteral("新单"));
        type(CQBkBillFrmView::IdYear, QStringLiteral("2023"));
        type(CQBkBillFrmView::IdMonth, QStringLiteral("04"));
        type(CQBkBillFrmView::IdDay, QStringLiteral("15"));
        type(CQBkBillFrmView::IdNumber, number);
        type(CQBkBillFrmView::IdRequested, amount);
        pick(CQBkBillFrmView::IdPayer, QStringLiteral("0001"));
        pick(CQBkBillFrmView::IdPayee, QStringLiteral("0002"));
        auto* purpose = qobject_cast<QComboBox*>(form->Ctrl(CQBkBillFrmView::IdPurpose));
        purpose->setEditText(QStringLiteral("办公楼维修"));
    }
    void press() { form->ActionButton()->click(); }

    std::unique_ptr<CQBkBillDoc> doc;
    std::unique_ptr<CQBkBillListView> list;
    std::unique_ptr<CQBkBillFrmView> form;
};

// Each role lists its step's bills, the columns follow the flow, and an applicant code lists the
// applicants under it.
TEST_P(FundRequestWindowTest, TheListShowsTheRolesBillsInTheFlowsColumns)
{
    const struct {
        const char* number;
        const char* applicant;
        const char* signers; // OPNO1 .. OPNO3 and BkDH, "-" for empty
    } bills[] = {
        {"0001", "0101", "- - - -"},
        {"0002", "0102", "002 - - -"},
        {"0003", "0201", "002 003 - -"},
        {"0004", "0101", "002 003 004 -"},
        {"0005", "0101", "002 003 004 0001"},
    };
    for (const auto& b : bills) {
        CQBkBill bill = request(QString::fromLatin1(b.number), 10);
        bill.GetStr(CQBkBill::ColAux0 + 2) = QString::fromLatin1(b.applicant);
        const QStringList signers = QString::fromLatin1(b.signers).split(u' ');
        const int columns[] = {CQBkBill::ColStep1, CQBkBill::ColStep1 + 1, CQBkBill::ColStep1 + 2, CQBkBill::ColAllocation};
        for (int i = 0; i < 4; ++i)
            bill.GetStr(columns[i]) = signers.at(i) == QLatin1String("-") ? QString() : signers.at(i);
        store(bill);
    }
    const QStringList all{"单号", "制作", "审核", "国库", "领导", "拨款单"};
    struct Case {
        int flow, role;
        const char* applicant;
        QStringList headers, rows;
    };
    const Case cases[] = {
        {7, -1, "", all, {"0001", "0002", "0003", "0004", "0005"}},
        {7, 0, "", all, {"0001", "新单"}},
        {7, 1, "", all, {"0001", "0002"}},
        {7, 2, "", all, {"0002", "0003"}},
        {7, 3, "", all, {"0003", "0004"}},
        {7, 4, "", all, {"0004", "0005"}},
        {0, 0, "", {"单号", "制作", "拨款单"}, {"0001", "0002", "0003", "0004", "新单"}},
        {7, -1, "01", all, {"0001", "0002", "0004", "0005"}},
    };
    for (const Case& c : cases) {
        flow(c.flow);
        open(c.role, QStringLiteral("202304"), QString::fromLatin1(c.applicant));
        EXPECT_EQ(headers(), c.headers) << "flow " << c.flow << ", role " << c.role;
        EXPECT_EQ(listed(), c.rows) << "flow " << c.flow << ", role " << c.role << ' ' << c.applicant;
    }
    // A row shows the signers' names and the allocation bill; the last row is the one shown.
    open(QoRequestQuery);
    const QTreeWidgetItem* last = list->topLevelItem(4);
    EXPECT_EQ(last->text(5), "0001");
    EXPECT_EQ(doc->bill.GetStr(CQBkBill::ColNumber), "0005");
    EXPECT_FALSE(form->ActionButton()->isVisibleTo(form.get()));
}

// Typing a new bill and pressing the button saves it padded to the number length, shows the
// refusals without writing, and widens the date filter so the saved bill stays listed.
TEST_P(FundRequestWindowTest, TheFormSavesWhatIsTypedOrSaysWhyNot)
{
    open(QoRequestMake, QStringLiteral("20230416"));
    EXPECT_EQ(listed(), QStringList{"新单"});
    EXPECT_EQ(form->ActionButton()->text(), "&S.保存");
    const QStringList before = everything();
    struct Refusal {
        const char* amount;
        const char* payee;
        const char* applicantKey;
        const char* message;
    };
    const Refusal refusals[] = {
        {"0.0009", "0002", "", "未录入有效的请拨数！"},
        {"100", "0001", "", "收款账户是拨款账户！"},
        {"100", "0002", "2202\\C0101", "不是指定单位的收款账户！"},
    };
    for (const Refusal& r : refusals) {
        told.clear();
        fillNewBill(QStringLiteral("7"), QString::fromLatin1(r.amount));
        pick(CQBkBillFrmView::IdPayee, QString::fromLatin1(r.payee));
        type(CQBkBillFrmView::IdAccount, QString::fromLatin1(r.applicantKey));
        press();
        EXPECT_EQ(told, QStringList{QString::fromUtf8(r.message)});
        EXPECT_EQ(everything(), before) << r.message;
    }
    told.clear();
    fillNewBill(QStringLiteral("7"), QStringLiteral("-5"));
    type(CQBkBillFrmView::IdAccount, QString());
    press();
    EXPECT_EQ(told, QStringList());
    EXPECT_EQ(requestRows(), QStringList{"01 2023 0007 -5"});
    // A day filter other than the bill's becomes its month; the form is ready for the next bill.
    EXPECT_EQ(doc->dateFilter, "202304");
    EXPECT_EQ(listed(), (QStringList{"0007", "新单"}));
    EXPECT_EQ(list->SelectedTexts(), QStringList{"新单"});
    EXPECT_EQ(doc->bill.GetStr(CQBkBill::ColNumber), "0008");
    // The next bill starts from the saved one's date and accounts.
    EXPECT_EQ(doc->bill.GetStr(CQBkBill::ColDate), "20230415");
    EXPECT_EQ(doc->bill.GetStr(CQBkBill::ColPartyAccount), "0002");
}

// The card saved as a PDF file is the card the preview shows: its page, with the title, the
// accounts and the amounts as the card shows them, in ASCII digits and embedded faces.
TEST_P(FundRequestWindowTest, TheCardSavedAsPdfHoldsWhatThePreviewShows)
{
    CQBkBill bill = request(QStringLiteral("0002"), 1234.5);
    bill.GetDouble(CQBkBill::ColApproved) = 1000;
    store(bill);
    open(QoRequestQuery);
    ASSERT_EQ(doc->bill.GetStr(CQBkBill::ColNumber), "0002");
    QTemporaryDir dir;
    PrintDialogsScope dialogs(dir.filePath(QStringLiteral("printed.pdf")));
    const QString previewed = dir.filePath(QStringLiteral("preview.pdf"));
    dialogs.KeepPreviewPages(previewed);
    EXPECT_TRUE(form->Core().RunCommand(QoCmd::PrintPreview));
    EXPECT_EQ(dialogs.previews, 1);
    const QString previewText = pdfinspect::Text(previewed);
    const QString saved = dir.filePath(QStringLiteral("请拨单.pdf"));
    const QoSaveFileChooser kept = SetQoSaveFileChooser(
        [&](QWidget*, const QString&, const QStringList&, int&, const QString&) { return saved; });
    EXPECT_TRUE(doc->SaveCardAs(form.get())) << told.join(u'|').toStdString();
    SetQoSaveFileChooser(kept);

    ASSERT_EQ(dialogs.previewPages, 1);
    EXPECT_EQ(pdfinspect::Pages(saved), dialogs.previewPages);
    const QString text = pdfinspect::Text(saved);
    const QString title = pdfinspect::Normalised(doc->titleCell.text).remove(u' ');
    EXPECT_TRUE(pdfinspect::Normalised(text).remove(u' ').contains(title))
        << title.toStdString() << " in " << text.toStdString();
    for (const QString& shown : {QStringLiteral("1,234.50"), QStringLiteral("1,000.00"), QStringLiteral("户名0001"),
                                 QStringLiteral("户名0002"), QStringLiteral("办公楼维修")}) {
        EXPECT_TRUE(previewText.contains(shown))
            << shown.toStdString() << " in the preview: " << previewText.toStdString();
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
    }
    EXPECT_EQ(pdfinspect::FontProblems(saved), QString());
}

// An amount below one is typed from its leading zero: each keystroke's text stays as typed.
TEST_P(FundRequestWindowTest, AnAmountBelowOneIsTypedAsItReads)
{
    open(QoRequestMake);
    choose(QStringLiteral("新单"));
    auto* requested = qobject_cast<QLineEdit*>(form->Ctrl(CQBkBillFrmView::IdRequested));
    for (const char* typed : {"0", "0.", "0.5"}) {
        type(CQBkBillFrmView::IdRequested, QString::fromLatin1(typed));
        EXPECT_EQ(requested->text(), QString::fromLatin1(typed));
    }
    EXPECT_DOUBLE_EQ(doc->bill.GetDouble(CQBkBill::ColRequested), 0.5);
}

// The reviewer's button signs, then cancels; another reviewer may not cancel his signature.
TEST_P(FundRequestWindowTest, TheReviewersButtonSignsAndOnlyHeCancels)
{
    flow(3);
    store(request(QStringLiteral("0001"), 100));
    as("002");
    open(QoRequestReview);
    EXPECT_EQ(list->SelectedTexts(), QStringList{"0001"});
    EXPECT_EQ(form->ActionButton()->text(), "&S.审核");
    // The reviewer signs in his own opinion cell, under "业务科室意见：".
    const int header = doc->FindCell(QStringLiteral("业务科室意见："));
    ASSERT_GE(header, 0);
    const QRect cell = doc->card.LayoutCells(nullptr, doc->titleCell, doc->cells, false, Qt::SolidLine, header + 14);
    EXPECT_TRUE(cell.contains(form->ActionButton()->geometry().center()))
        << cell.x() << ',' << cell.y() << ' ' << form->ActionButton()->x() << ',' << form->ActionButton()->y();
    press();
    EXPECT_EQ(told, QStringList());
    EXPECT_EQ(state(QStringLiteral("0001")), "002,,,,0");
    EXPECT_EQ(form->ActionButton()->text(), "&S.取消\n　审核");
    as("003");
    open(QoRequestReview);
    press();
    EXPECT_EQ(told, QStringList{"不是您审核的请拨单，您不能取消对它的审核！"});
    EXPECT_EQ(state(QStringLiteral("0001")), "002,,,,0");
}

// 请拨单 of the cashier's tree opens the document in the role chosen in its dialog, the list
// left of the card.
// The open dialog shows the proposed date in its period combos and gives back what they hold: a
// day, a month or a whole year.
TEST_P(FundRequestWindowTest, TheOpenDialogShowsAndReturnsTheDate)
{
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {{"20230415", "2023年|04月|15日"}, {"202304", "2023年|04月|"}, {"2023", "2023年||"}};
    for (const auto& c : cases) {
        QString unit = QStringLiteral("01");
        CQBkBillBillDlg dlg(&unit, &db, QString::fromLatin1(c.given), QString(), QoRequestMake);
        dlg.show();
        QStringList shown;
        for (int id : {int(CQBkBillBillDlg::IdYear), int(CQBkBillBillDlg::IdMonth), int(CQBkBillBillDlg::IdDay)})
            shown << qobject_cast<QComboBox*>(FindCtrl(&dlg, id))->currentText();
        EXPECT_EQ(shown.join(u'|'), QString::fromUtf8(c.shown));
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted)) << told.join(u'|').toStdString();
        EXPECT_EQ(dlg.Date(), QString::fromLatin1(c.given));
        EXPECT_EQ(dlg.Role(), QoRequestMake);
    }
}

TEST_P(FundRequestWindowTest, TheTreeItemOpensTheDocumentInItsRole)
{
    struct Restore {
        ~Restore() { ClearDocTemplates(); }
    } restore;
    store(request(QStringLiteral("0001"), 100));
    CXmDataType cashier;
    cashier.RegisterTemplates();
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("财务")));
    auto* top = new QTreeWidgetItem(root, QStringList(cashier.Caption()));
    cashier.FillTree(&tree, top);
    const CQoOpenRequest* request = cashier.FindItem(FindTreeItem(top, QStringLiteral("票据/请拨单")));
    ASSERT_NE(request, nullptr);
    CQoDocTemplate* docTemplate = FindTemplate(request->key);
    ASSERT_NE(docTemplate, nullptr);
    QStringList hidden;
    const QoDialogRunner previous = SetQoDialogRunner([&](QDialog* d) {
        auto* dlg = dynamic_cast<CQBkBillBillDlg*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->show();
        for (int r = -1; r <= 4; ++r)
            if (!dlg->RoleButton(r)->isVisible())
                hidden << dlg->RoleButton(r)->text();
        // The operator picks April 2023.
        const auto combo = [dlg](int id) { return qobject_cast<QComboBox*>(FindCtrl(dlg, id)); };
        combo(CQBkBillBillDlg::IdDay)->setCurrentIndex(0);
        combo(CQBkBillBillDlg::IdMonth)->setCurrentIndex(combo(CQBkBillBillDlg::IdMonth)->findText(QStringLiteral("04月")));
        combo(CQBkBillBillDlg::IdYear)->setCurrentIndex(combo(CQBkBillBillDlg::IdYear)->findText(QStringLiteral("2023年")));
        dlg->RoleButton(QoRequestMake)->setChecked(true);
        dlg->SetUnitCode(QStringLiteral("01"));
        dlg->OnOK();
        return dlg->result();
    });
    flow(0);
    auto* opened = dynamic_cast<CQBkBillDoc*>(docTemplate->OpenForRequest(*request, 1, true, nullptr));
    SetQoDialogRunner(previous);
    ASSERT_NE(opened, nullptr) << told.join(u'|').toStdString();
    EXPECT_EQ(hidden, (QStringList{"&2.业务审核", "&3.支付核准", "&4.领导审批"}));
    EXPECT_EQ(opened->role, QoRequestMake);
    EXPECT_EQ(opened->dateFilter, "202304");
    CQBkBillListView* bills = opened->ListView();
    ASSERT_NE(bills, nullptr);
    ASSERT_NE(opened->BillForm(), nullptr);
    // The template fills the form's lists through the meta-object.
    EXPECT_GE(opened->BillForm()->metaObject()->indexOfMethod("OnInitialUpdate()"), 0);
    auto* splitter = qobject_cast<QSplitter*>(bills->parentWidget());
    ASSERT_NE(splitter, nullptr);
    EXPECT_TRUE(splitter->widget(1)->isAncestorOf(opened->BillForm()));
    EXPECT_EQ(opened->GetUnitCode(), "01");
    EXPECT_EQ(bills->SelectedTexts(), QStringList{"新单"});
    EXPECT_EQ(opened->bill.GetStr(CQBkBill::ColNumber), "0002");
    QString title;
    EXPECT_EQ(opened->GetCardTitle(title, 0), "拨款申请单");
    EXPECT_EQ(opened->cells.size(), QoRequestCard::kCellCount);
    // The maker's frame offers deletion and the overlay print on its tool bar.
    auto* bar = splitter->window()->findChild<QToolBar*>(QStringLiteral("FormChildFrmToolBar"));
    ASSERT_NE(bar, nullptr);
    QStringList buttons;
    for (QAction* a : bar->actions())
        if (!a->isSeparator())
            buttons << a->text();
    EXPECT_EQ(buttons, (QStringList{"打开", "删除", "打印", "打印预览", "套打", "刷新", "帮助"}));
    opened->OnCloseDocument();
}

// Only the maker deletes, after saying yes; the selection moves on to the next row. While the
// form holds an edit the list is locked, and the cancel button drops the edit.
TEST_P(FundRequestWindowTest, TheMakerDeletesHisBillAndTheListFollowsTheForm)
{
    store(request(QStringLiteral("0001"), 100));
    CQBkBill other = request(QStringLiteral("0002"), 100);
    other.GetStr(CQBkBill::ColMaker) = QStringLiteral("002");
    store(other);
    QStringList asked;
    const QoQuestionHandler previous = SetQoQuestionHandler([&](const QString& text, int) {
        asked << text;
        return int(QoAnswerYes);
    });
    open(QoRequestMake);
    choose(QStringLiteral("0002"));
    EXPECT_TRUE(list->IsCmdAllowed(CQBkBillDoc::CmdDelete));
    list->RunCommand(CQBkBillDoc::CmdDelete);
    EXPECT_EQ(told, QStringList{"不是您开具的请拨单，您不能删除它！"});
    EXPECT_EQ(asked, QStringList());

    choose(QStringLiteral("0001"));
    type(CQBkBillFrmView::IdRequested, QStringLiteral("120"));
    EXPECT_FALSE(list->isEnabled());
    told.clear();
    list->RunCommand(CQBkBillDoc::CmdDelete);
    EXPECT_EQ(told, QStringList{"当前单据已被修改，请先“确认”或“取消”修改！"});
    qobject_cast<QPushButton*>(form->Ctrl(QoCmd::Cancel))->click();
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(doc->bill.GetDouble(CQBkBill::ColRequested), 100);

    list->RunCommand(CQBkBillDoc::CmdDelete);
    SetQoQuestionHandler(previous);
    EXPECT_EQ(asked, QStringList{"真的要删除202304月份第0001号请拨单吗？"});
    EXPECT_EQ(listed(), (QStringList{"0002", "新单"}));
    EXPECT_EQ(list->SelectedTexts(), QStringList{"0002"});
    // "新单" and other roles cannot be deleted.
    choose(QStringLiteral("新单"));
    EXPECT_FALSE(list->IsCmdAllowed(CQBkBillDoc::CmdDelete));
    open(QoRequestQuery);
    EXPECT_FALSE(list->IsCmdAllowed(CQBkBillDoc::CmdDelete));
    EXPECT_TRUE(list->IsCmdAllowed(CQBkBillDoc::CmdOverlayPrint));
}

// 43051 shows the layout editor over the bank form of fund request bills.
TEST_P(FundRequestWindowTest, TheLayoutCommandOpensTheEditorOnTheBankForm)
{
    open(QoRequestQuery);
    bool shown = false;
    const QoDialogRunner previous = SetQoDialogRunner([&](QDialog* d) {
        shown = dynamic_cast<CQoPrintSetDlg*>(d) != nullptr;
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(doc->IsCommandEnabled(CQBkBillDoc::CmdPrintLayout));
    EXPECT_TRUE(doc->OnCommand(CQBkBillDoc::CmdPrintLayout));
    SetQoDialogRunner(previous);
    EXPECT_TRUE(shown);
}

// In 开拨款单 the button generates the allocation bill; the row then shows it and the button
// only looks it up.
TEST_P(FundRequestWindowTest, TheLastRoleGeneratesTheAllocationBill)
{
    flow(0);
    store(request(QStringLiteral("0001"), 100));
    open(QoRequestAllocate);
    EXPECT_EQ(form->ActionButton()->text(), "&S.生成\n拨款单");
    press();
    EXPECT_EQ(told, QStringList());
    EXPECT_EQ(state(QStringLiteral("0001")), "001,001,001,0001,100");
    EXPECT_EQ(list->topLevelItem(0)->text(list->columnCount() - 1), "0001");
    EXPECT_EQ(form->ActionButton()->text(), "&S.查询\n拨款单");
    // The new allocation bill opens; pressing again only opens it again.
    const QString opened = QStringLiteral("Select sNote From QoLog Where sNote='打开文档：拨款单'");
    EXPECT_EQ(column(opened).size(), 1);
    const auto bills = [this] {
        return rows(QStringLiteral("Select HDO,DH,BkDH,OPNO1,OPNO2,OPNO3,MY1,PR From QBkBill"), 8) + billRows();
    };
    const QStringList before = bills();
    press();
    EXPECT_EQ(bills(), before);
    EXPECT_EQ(column(opened).size(), 2);
}

// "…" beside the payee adds an account of the applicant, which the bill then pays.
// The payer offers the unit's own bank accounts, the payee its counterpart accounts; an applicant
// narrows the basic and general ones to his own.
TEST_P(FundRequestWindowTest, TheAccountCombosOfferTheUnitsAccounts)
{
    const auto items = [this](int id) {
        auto* combo = qobject_cast<QComboBox*>(form->Ctrl(id));
        QStringList out;
        for (int i = 0; combo && i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    };
    ASSERT_TRUE(db.Execute(QStringLiteral("Update YsBank Set DNO='0101' Where KNO='0003'")));
    open(QoRequestMake);
    EXPECT_EQ(items(CQBkBillFrmView::IdPayer), QStringList{"0001 账户0001"});
    EXPECT_EQ(items(CQBkBillFrmView::IdPayee), (QStringList{"0002 账户0002", "0003 账户0003", "0004 账户0004"}));
    type(CQBkBillFrmView::IdAccount, QStringLiteral("2202\\C0101"));
    EXPECT_EQ(items(CQBkBillFrmView::IdPayee), (QStringList{"0003 账户0003", "0004 账户0004"}));
}

TEST_P(FundRequestWindowTest, ANewPayeeAccountBelongsToTheApplicant)
{
    open(QoRequestMake);
    fillNewBill(QStringLiteral("1"), QStringLiteral("100"));
    type(CQBkBillFrmView::IdAccount, QStringLiteral("2202\\C0101"));
    QString owner;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CYsBankModifyDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        owner = dlg->Edit(CYsBank::ColOwner)->text();
        dlg->NameEdit()->setText(QStringLiteral("城关小学基本户"));
        dlg->OpenedEdit()->setDate(QDate(2023, 1, 1));
        dlg->OnOK();
        if (dlg->isVisible())
            dlg->reject();
    });
    qobject_cast<QPushButton*>(form->Ctrl(CQBkBillFrmView::IdAddPayee))->click();
    EXPECT_EQ(owner, "0101") << told.join(u'|').toStdString();
    const QString code = doc->bill.GetStr(CQBkBill::ColPartyAccount);
    // The new account takes the type of the payee it replaces (0002, a general account).
    EXPECT_EQ(rows(QStringLiteral("Select jb,DNO From YsBank Where KNO='%1'").arg(code), 2), QStringList{"0|0101"});
    press();
    EXPECT_EQ(told, QStringList());
    EXPECT_EQ(rows(QStringLiteral("Select DH,MNO1 From QBkBill"), 2), QStringList{"0001|" + code});
}

QOLT_ENGINE_SUITE(FundRequestWindowTest);

// Overlay prints of fund request bills into a PDF file on the test printer.
class FundRequestPrintTest : public FundRequestTest {
protected:
    void SetUp() override
    {
        FundRequestTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        printer.anySize = true;
        InstallPaperChecks();
        pdf = dir.filePath(QStringLiteral("request.pdf"));
        previousSetup = SetBillPrinterSetup([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
        });
        previousMessages = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
    }
    void TearDown() override
    {
        SetBillPrinterSetup(previousSetup);
        SetQoMessageHandler(previousMessages);
        SetQoPrintHooks({});
        FundRequestTest::TearDown();
    }
    CFakePrinterDriver printer;
    QString pdf;
    QStringList told;
    QoBillPrinterSetup previousSetup;
    QoMessageHandler previousMessages;
};

TEST_P(FundRequestPrintTest, TheFormHasItsDefaultFields)
{
    CQBkPrint form(&db);
    QStringList lists, names, papers;
    ASSERT_EQ(form.GetDefaultPages(lists, names, papers), 1);
    EXPECT_EQ(lists, QStringList{"9600"});
    EXPECT_EQ(names, QStringList{"拨款申请单"});
    EXPECT_EQ(papers, QStringList{"1900 1016"});
    QString right;
    EXPECT_EQ(form.GetKindCode(right), "50");
    EXPECT_EQ(form.GetLogType(), 2);
    EXPECT_EQ(form.GetLogTask(), 25);

    QStringList contents, positions;
    names.clear();
    ASSERT_EQ(form.GetDefaultFields(12345, names, contents, positions), 37);
    EXPECT_EQ(positions.count(QString()), 15);
    EXPECT_EQ(contents.mid(13, 3), (QStringList{"#nje0", "#nje1", "#nje2"}));
    EXPECT_EQ(names.at(13), QStringLiteral("申请金额(小写不要小数点)\b\b\b600"));
    EXPECT_EQ(contents.mid(25, 4), (QStringList{"#je0", "#JE0", "#AJE0", "#nje0"}));
    EXPECT_EQ(names.last(), QStringLiteral("累计核定金额(小写不要小数点)\b\b\b2"));
    EXPECT_EQ(contents.last(), "#nje2");
    // Installed, the unplaced fields stay out of the layout.
    QList<CQoPrintData> installed;
    EXPECT_EQ(form.LoadFields(&db, 9600, QStringLiteral("A"), installed), 22) << error().toStdString();
}

// A print counts in PR and the log only when the printer took it.
TEST_P(FundRequestPrintTest, OnlyAnAcceptedPrintCounts)
{
    CQBkBill bill = request(QStringLiteral("0002"), 1234.5);
    bill.GetDouble(CQBkBill::ColApproved) = 1000;
    bill.GetStr(CQBkBill::ColStep1) = QStringLiteral("001");
    store(bill);
    CQBkBill earlier = request(QStringLiteral("0001"), 50);
    earlier.GetDouble(CQBkBill::ColApproved) = 20;
    store(earlier);

    printer.present = false;
    EXPECT_FALSE(OverlayPrintFundRequest(&db, QStringLiteral("01"), QStringLiteral("2023"), QStringLiteral("0002")));
    EXPECT_EQ(scalar(QStringLiteral("Select PR From QBkBill Where DH='0002'")), "0");
    EXPECT_EQ(count(QStringLiteral("QoLog")), 0);
    EXPECT_FALSE(QFile::exists(pdf));

    printer.present = true;
    told.clear();
    ASSERT_TRUE(OverlayPrintFundRequest(&db, QStringLiteral("01"), QStringLiteral("2023"), QStringLiteral("0002")))
        << told.join(u'\n').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("Select PR From QBkBill Where DH='0002'")), "1");
    EXPECT_EQ(column(QStringLiteral("Select sNote From QoLog")), QStringList{"套打第0002号单据"});
    // The radical forms of the CJK fonts made plain.
    const QString text = PdfText(pdf).replace(QChar(0x6236), QChar(0x6237));
    for (const char* printedText : {"2023年04月15日", "0002", "户名0001", "62280001", "户名0002", "62280002", "壹仟元整"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(printedText))) << printedText << " in " << text.toStdString();

    // A number that names no bill prints nothing.
    EXPECT_FALSE(OverlayPrintFundRequest(&db, QStringLiteral("01"), QStringLiteral("2023"), QStringLiteral("0099")));
    EXPECT_EQ(count(QStringLiteral("QoLog")), 1);
}

// The variables of the form: the three amounts (requested, approved, with the earlier approved
// ones) in each form, the signers' names, the two accounts and the applicant.
TEST_P(FundRequestPrintTest, TheFormsVariablesComeFromTheBill)
{
    CQoPrj applicant(QStringLiteral("0101"), QString(), QStringLiteral("城关小学"), 1, 0, QString(), QString());
    applicant.GetStr(CQoPrj::ColTel) = QStringLiteral("88886666");
    ASSERT_EQ(CQordsSql::Insert(applicant, &db, QoAccountSubjects + 2), 1) << error().toStdString();
    CQBkBill bill = request(QStringLiteral("0002"), 1234.5);
    bill.GetDouble(CQBkBill::ColApproved) = 1000;
    bill.GetStr(CQBkBill::ColStep1) = QStringLiteral("001");
    bill.GetStr(CQBkBill::ColAux0 + 2) = QStringLiteral("0101");
    CQoPrint print;
    SetRequestPrintVariables(print, bill, 1020, &db);
    QHash<QString, QString> v;
    for (qsizetype i = 0; i < print.variableNames.size(); ++i)
        v.insert(print.variableNames.at(i), print.variableValues.value(i));
    EXPECT_EQ(v.value("#nje0"), AmountToDigitText(1234.5, true, true));
    EXPECT_EQ(v.value("#nje1"), AmountToDigitText(1000, true, true));
    EXPECT_EQ(v.value("#nje2"), AmountToDigitText(1020, true, true));
    EXPECT_EQ(v.value("#JE2"), AmountToChineseCapital(1020));
    EXPECT_EQ(v.value("#AJE0"), AmountToCapitalColumns(1234.5));
    EXPECT_EQ(v.value("#je1"), FormatNumberPrefixed(0, 2, 2, true, QStringLiteral("￥"), 1000.0));
    EXPECT_EQ(v.value("#ywshna"), CCwpzDoc::LookupOperatorName(QStringLiteral("001"), &db));
    EXPECT_EQ(v.value("#zfshna"), QString());
    EXPECT_EQ(v.value("#sdwna"), "城关小学");
    EXPECT_EQ(v.value("#sdwtel"), "88886666");
    EXPECT_EQ(v.value("#fhmna"), "户名0001");
    EXPECT_EQ(v.value("#szhho"), "62280002");
    EXPECT_EQ(v.value("#yy") + v.value("#mm") + v.value("#dd"), "20230415");
    EXPECT_EQ(v.value("#xmna"), QString());
}

QOLT_ENGINE_SUITE(FundRequestPrintTest);

} // namespace
