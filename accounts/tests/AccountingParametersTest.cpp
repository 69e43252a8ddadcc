#include "AccountsAppFixture.h"

#include "accounts/AccountingHooks.h"
#include "accounts/AccountingParameters.h"
#include "accounts/CwDataType.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/QoQuestion.h"

#include <gtest/gtest.h>


namespace {

// A ledger whose directory rebuild empties a probe table and then fails.
class FailingLedger : public CQoLedgerServices {
public:
    bool RebuildVoucherDirectory(CQodbs* db, int) override
    {
        db->Execute(QStringLiteral("Delete From Probe"));
        db->SetErrorText(QStringLiteral("目录重建失败"));
        return false;
    }
};

} // namespace

// The product's accounting modules on a fresh data file, their parameters read through it.
class AccountingParametersTest : public AccountsAppTest {
protected:
    void TearDown() override
    {
        SetLedgerServices(nullptr);
        AccountsAppTest::TearDown();
    }

    void storeRow(int module, const QString& index, const QString& value, CQodbs* on = nullptr)
    {
        CSysCsTab row;
        ASSERT_TRUE(row.InsertRow(on ? on : &db, kQoParameterCs, module, index, value, QString()))
            << (on ? on : &db)->GetLastError().toStdString();
    }

    QStringList storedRows()
    {
        QStringList a;
        QStringList cols[3];
        db.QueryColumns(QStringLiteral("Select CsN,CsNa,CsVal From SysCsTab Where Cs=4010 Order By CsN,CsNa"), cols, 3);
        for (int i = 0; i < cols[0].size(); ++i)
            a << cols[0].at(i) + u'/' + cols[1].at(i) + u'/' + cols[2].at(i);
        return a;
    }

    // A change the operator consents to.
    int change(int module, int index, int option)
    {
        CQoQuestion question;
        int done = ChangeAccountingParameter(&db, module, index, option, &question);
        if (done == 0 && question.IsPending() && question.Answer(QoAnswerYes))
            done = ChangeAccountingParameter(&db, module, index, option, &question);
        return done;
    }

    bool raw(const QString& sql) { return db.Execute(sql); }
};

TEST_P(AccountingParametersTest, DataFileWithoutRowsReadsTheDefaults)
{
    EXPECT_EQ(GetAccountingParameter(2, 4, &db), QStringLiteral("2"));
    EXPECT_EQ(GetAccountingParameter(2, 10, &db), QStringLiteral("7"));
    EXPECT_EQ(GetAccountingParameter(2, 17, &db), QStringLiteral("3"));
    EXPECT_EQ(GetAccountingParameter(1, 24, &db), QStringLiteral("1"));
    EXPECT_EQ(GetAccountingParameter(1, 23, &db), QStringLiteral("1"));
    for (int i = 4; i <= 17; ++i)
        EXPECT_EQ(GetAccountingParameter(1, i, &db), QStringLiteral("0")) << i;
    QStringList names;
    QStringList defaults;
    DefineAccountingParameters(2, names, defaults);
    EXPECT_EQ(names.at(8), QStringLiteral("拨款凭证票据号长度"));
    EXPECT_EQ(names.at(2 * 14), QStringLiteral("请拨单“资金类型”所在的辅助组"));
    EXPECT_EQ(GetParameterOptionText(2, 17, 5), QStringLiteral("业务审核、领导审批"));
    EXPECT_EQ(GetParameterOptionText(2, 13, 3), QStringLiteral("G 组"));
    EXPECT_EQ(GetParameterOptionText(2, 12, 17), QStringLiteral("20位"));
}

TEST_P(AccountingParametersTest, StoredRowsOutsideTheIndexesAreIgnored)
{
    storeRow(2, QStringLiteral("25"), QStringLiteral("9"));
    storeRow(2, QStringLiteral("-1"), QStringLiteral("9"));
    storeRow(2, QStringLiteral("4"), QStringLiteral("6"));
    storeRow(2, QStringLiteral("3"), QString());
    storeRow(2, QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_EQ(GetAccountingParameter(2, 4, &db), QStringLiteral("6"));
    EXPECT_EQ(GetAccountingParameter(2, 24), QStringLiteral("1"));
    EXPECT_EQ(GetAccountingParameterInt(2, 3), 0);
    // A name that is no number reads as index 0.
    EXPECT_EQ(GetAccountingParameter(2, 0), QStringLiteral("1"));
    // The other module keeps its own set.
    EXPECT_EQ(GetAccountingParameter(1, 4, &db), QStringLiteral("0"));
}

TEST_P(AccountingParametersTest, ChangeAsksThenStoresAndLogs)
{
    CQoQuestion question;
    EXPECT_EQ(ChangeAccountingParameter(&db, 1, 0, 1, &question), 0);
    ASSERT_TRUE(question.IsPending());
    EXPECT_TRUE(question.GetText().contains(
        QStringLiteral("您改变了凭证号编排方式，请在凭证打开框中的右键菜单中使用“重排凭证号”功能，自动重排凭证号。")));
    EXPECT_TRUE(question.GetText().endsWith(QStringLiteral("\n你真的要修改此核算参数吗？")));
    EXPECT_TRUE(storedRows().isEmpty());
    ASSERT_TRUE(question.Answer(QoAnswerYes));
    ASSERT_EQ(ChangeAccountingParameter(&db, 1, 0, 1, &question), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(storedRows(), QStringList{"1/0/1"});
    EXPECT_EQ(GetAccountingParameterInt(1, 0), 1);
    EXPECT_EQ(services.logs, QStringList{"设置核算参数(凭证号编排模式)：按月连续编排->按年连续编排"});
    EXPECT_EQ(services.logKinds, QStringList{"1/5"});
    // The option that holds already changes nothing and asks nothing.
    CQoQuestion again;
    EXPECT_EQ(ChangeAccountingParameter(&db, 1, 0, 1, &again), 2);
    EXPECT_FALSE(again.IsPending());
    EXPECT_EQ(services.logs.size(), 1);
}

// Row, rebuild and log are one change: whichever step fails, the stored value, the voucher
// directory and the cached value stay as they were.
TEST_P(AccountingParametersTest, FailureAtEachStepChangesNothing)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table Probe(N \aLong\b)")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into Probe(N) Values(1)")));
    storeRow(1, QStringLiteral("24"), QStringLiteral("1"));
    const QStringList before = storedRows();
    const QString raise = isPg() ? QStringLiteral("begin raise exception 'refused'; end;") : QString();
    if (isPg()) {
        ASSERT_TRUE(raw(QStringLiteral("create function refuse() returns trigger language plpgsql as $$ %1 $$").arg(raise)));
    }
    const auto trigger = [&](const QString& name, const QString& when) {
        if (isPg())
            return raw(QStringLiteral("create trigger %1 before %2 on syscstab for each row execute function refuse()")
                           .arg(name, when));
        return raw(QStringLiteral("create trigger %1 before %2 on SysCsTab begin select raise(abort,'refused'); end")
                       .arg(name, when));
    };
    const auto untrigger = [&](const QString& name) {
        return raw(isPg() ? QStringLiteral("drop trigger %1 on syscstab").arg(name)
                          : QStringLiteral("drop trigger %1").arg(name));
    };
    FailingLedger failing;
    enum Step { Rebuild, DeleteRow, InsertRow, Log };
    for (const Step step : {Rebuild, DeleteRow, InsertRow, Log}) {
        SCOPED_TRACE(int(step));
        if (step == Rebuild)
            SetLedgerServices(&failing);
        if (step == DeleteRow) {
            ASSERT_TRUE(trigger(QStringLiteral("nodelete"), QStringLiteral("delete")));
        }
        if (step == InsertRow) {
            ASSERT_TRUE(trigger(QStringLiteral("noinsert"), QStringLiteral("insert")));
        }
        services.logFails = step == Log;
        EXPECT_EQ(change(1, 24, 0), 0);
        EXPECT_FALSE(db.GetLastError().isEmpty());
        EXPECT_FALSE(db.IsInTransaction());
        EXPECT_EQ(storedRows(), before);
        EXPECT_EQ(count(QStringLiteral("Probe")), 1);
        EXPECT_EQ(GetAccountingParameterInt(1, 24), 1);
        EXPECT_TRUE(services.logs.isEmpty());
        SetLedgerServices(nullptr);
        if (step == DeleteRow) {
            ASSERT_TRUE(untrigger(QStringLiteral("nodelete")));
        }
        if (step == InsertRow) {
            ASSERT_TRUE(untrigger(QStringLiteral("noinsert")));
        }
    }
    services.logFails = false;
    EXPECT_EQ(change(1, 24, 0), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(GetAccountingParameterInt(1, 24), 0);
}

TEST_P(AccountingParametersTest, FundRequestFieldsKeepApartTheirGroups)
{
    CQoQuestion question;
    // 文号 onto the group of 项目 (option 3, G).
    EXPECT_EQ(ChangeAccountingParameter(&db, 2, 15, 3, &question), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("请拨单的项目、资金类型、文号、资金级次不能设置成同一组辅助科目！"));
    EXPECT_FALSE(question.IsPending());
    // "不使用" may be chosen by several.
    EXPECT_EQ(change(2, 15, 0), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(change(2, 16, 0), 1) << db.GetLastError().toStdString();
}

// Another operator's change since this program read the parameters is what a change starts
// from: its old value and its no-op test come from the data file, not from the cache.
TEST_P(AccountingParametersTest, AnotherOperatorsChangeIsNotHiddenByTheCache)
{
    EXPECT_EQ(GetAccountingParameterInt(1, 24, &db), 1);
    CQodbs other;
    ASSERT_TRUE(openOther(other));
    storeRow(1, QStringLiteral("24"), QStringLiteral("0"), &other);
    EXPECT_EQ(GetAccountingParameterInt(1, 24), 1); // the cache, as read before

    EXPECT_EQ(change(1, 24, 1), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(services.logs, QStringList{"设置核算参数(一张凭证中只能有一个内部核算单位的分录)：否->是"});
    EXPECT_EQ(storedRows(), QStringList{"1/24/1"});
}

// A transaction reads the parameters once and keeps them to its end; another operator's change
// holds from the next transaction on, and the transaction's own change at once.
TEST_P(AccountingParametersTest, ATransactionKeepsTheSetItReadUntilItEnds)
{
    CQodbs other;
    ASSERT_TRUE(openOther(other));
    {
        CQoTransaction trans(&db);
        EXPECT_EQ(GetAccountingParameterInt(1, 24, &db), 1);
        // An SQLite writer holds the whole data file: nobody changes it meanwhile.
        if (isPg()) {
            storeRow(1, QStringLiteral("24"), QStringLiteral("0"), &other);
            EXPECT_EQ(GetAccountingParameterInt(1, 24, &db), 1);
        }
        ASSERT_TRUE(trans.Commit());
    }
    if (!isPg())
        storeRow(1, QStringLiteral("24"), QStringLiteral("0"), &other);
    EXPECT_EQ(GetAccountingParameterInt(1, 24, &db), 0);
    CQoTransaction trans(&db);
    EXPECT_EQ(GetAccountingParameterInt(1, 3, &db), 0);
    EXPECT_EQ(change(1, 3, 1), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(GetAccountingParameterInt(1, 3, &db), 1);
    trans.Rollback(false);
    EXPECT_EQ(GetAccountingParameterInt(1, 3, &db), 0);
}

// Outside a transaction each reading through a connection reads the data file again, unless
// a check holds the parameters: then it reads them once, sees that one set to its end, and
// another operator's change holds from the next reading after it.
TEST_P(AccountingParametersTest, AHeldSetIsReadOnceUntilTheHoldEnds)
{
    CQodbs other;
    ASSERT_TRUE(openOther(other));
    {
        const CAccountingParametersHeld held(&db);
        const CQodbs::StatementCounter sent;
        EXPECT_EQ(GetAccountingParameterInt(1, 24, &db), 1);
        EXPECT_EQ(GetAccountingParameterInt(1, 3, &db), 0);
        const CAccountingParametersHeld inner(&db);
        EXPECT_EQ(GetAccountingParameterInt(1, 24, &db), 1);
        EXPECT_EQ(sent.Count(), 1);
        storeRow(1, QStringLiteral("24"), QStringLiteral("0"), &other);
        EXPECT_EQ(GetAccountingParameterInt(1, 24, &db), 1);
        // Another connection is not held.
        EXPECT_EQ(GetAccountingParameterInt(1, 24, &other), 0);
    }
    EXPECT_EQ(GetAccountingParameterInt(1, 24, &db), 0);
    const CQodbs::StatementCounter sent;
    EXPECT_EQ(GetAccountingParameterInt(1, 24, &db), 0);
    EXPECT_EQ(sent.Count(), 1);
}

QOLT_ENGINE_SUITE(AccountingParametersTest);
