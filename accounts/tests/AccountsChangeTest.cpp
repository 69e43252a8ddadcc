#include "AccountsAppFixture.h"

#include "accounts/CCwPrj.h"
#include "foundation/database/QoTransaction.h"

#include <gtest/gtest.h>

// Changing several accounts at once without the window: the rows, the log line and the
// all-or-nothing rule.
class AccountsChangeTest : public AccountsAppTest {
protected:
    void SetUp() override
    {
        AccountsAppTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SetQoDb(&db);
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
        account("1001", "0000000", "");
        account("1002", "0100000", "01");
        account("1122", "0000000", "");
    }

    // Direction, attributes, modes, unit, currency and columns of an account as one text.
    QString state(const QString& code)
    {
        CCwPrj a;
        if (a.FindByUnitCode(&db, QoAccountLedger, QString(), code, 0) != 1)
            return QStringLiteral("missing");
        return QStringLiteral("%1|%2|%3|%4|%5|%6")
            .arg(a.GetLong(CQoPrj::ColDirection))
            .arg(a.GetAttribute(3))
            .arg(a.GetAuxiliaryModeAt(1))
            .arg(a.GetAuxiliaryModeAt(2))
            .arg(a.GetStr(CQoPrj::ColQuantityUnit))
            .arg(a.GetStr(CQoPrj::ColCurrency));
    }

    static QoAccountsChange change()
    {
        QoAccountsChange c;
        c.direction = -1;
        c.attributes[3] = 1;
        c.attributes[6] = 1;
        c.auxModes[2] = 1;
        c.quantityUnit = QStringLiteral("吨");
        return c;
    }
};

TEST_P(AccountsChangeTest, ChangesTheNamedAccountsWithOneLogLine)
{
    const QString untouched = state("1122");
    ASSERT_EQ(ModifyAccounts(&db, QoAccountLedger, QString(), {"1001", "1002"}, change()), 1)
        << db.GetLastError().toStdString();
    // What the change keeps ("?", 2, -1) stays as each account had it: 1002 keeps group 1.
    EXPECT_EQ(state("1001"), QStringLiteral("-1|1|0|1|吨|"));
    EXPECT_EQ(state("1002"), QStringLiteral("-1|1|1|1|吨|"));
    EXPECT_EQ(state("1122"), untouched);
    // Each account's own change line, then the line of the whole change.
    EXPECT_EQ(services.logs, (QStringList{QStringLiteral("修改总账科目：1001(科目1001)"),
                                          QStringLiteral("修改总账科目：1002(科目1002)"),
                                          QStringLiteral("成批修改1001;1002的科目属性")}));
}

TEST_P(AccountsChangeTest, FailureChangesNoAccount)
{
    struct Case {
        const char* name;
        QStringList codes;
        bool logFails;
        QString error;
    } cases[] = {
        {"account gone", {"1001", "9999"}, false, QStringLiteral("科目9999不存在")},
        {"log refused", {"1001", "1002"}, true, QStringLiteral("日志写不进去")},
    };
    const QString before1 = state("1001");
    const QString before2 = state("1002");
    for (const Case& c : cases) {
        services.logFails = c.logFails;
        // Inside a caller's transaction the failure undoes only its own level.
        CQoTransaction outer(&db);
        ASSERT_TRUE(outer);
        EXPECT_EQ(ModifyAccounts(&db, QoAccountLedger, QString(), c.codes, change()), 0) << c.name;
        EXPECT_EQ(db.GetLastError(), c.error) << c.name;
        EXPECT_TRUE(outer.Commit()) << c.name;
        EXPECT_EQ(state("1001"), before1) << c.name;
        EXPECT_EQ(state("1002"), before2) << c.name;
    }
}

QOLT_ENGINE_SUITE(AccountsChangeTest);
