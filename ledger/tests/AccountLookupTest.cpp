#include "VoucherFixture.h"

#include "accounts/AccountLookup.h"
#include "foundation/util/MessageSink.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

class AccountLookupTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        previousMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
    }
    void TearDown() override
    {
        SetQoMessageHandler(previousMessage);
        VoucherTest::TearDown();
    }
    QoMessageHandler previousMessage;
    QStringList told;
};

// What the operator typed resolves to the account with the subjects of the groups it carries.
TEST_P(AccountLookupTest, TypedAccountResolvesWithItsSubjects)
{
    struct Case {
        const char* typed;
        int answer;
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {"1122\\B001", 1, "1122\\B001", "科目1122"},
        {"1001\\B001", 1, "1001", "科目1001"},
        {"1002", 2, "1002", "科目1002"},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        told.clear();
        QLineEdit edit;
        QLabel name;
        edit.setText(QString::fromUtf8(c.typed));
        CQoPrj out;
        EXPECT_EQ(LookupAccountFromEdit(QString(), &db, QoAccountLedger, &edit, &name, &out), c.answer) << c.typed;
        if (c.answer == 0) {
            EXPECT_TRUE(told.isEmpty());
            continue;
        }
        EXPECT_EQ(out.GetCode(), QString::fromUtf8(c.code)) << c.typed;
        EXPECT_EQ(name.text(), QString::fromUtf8(c.name)) << c.typed;
    }
    // A code that does not exist is told and gives 0.
    QLineEdit missing;
    missing.setText(QStringLiteral("9999"));
    told.clear();
    EXPECT_EQ(LookupAccountFromEdit(QString(), &db, QoAccountLedger, &missing), 0);
    EXPECT_FALSE(told.isEmpty());
}

QOLT_ENGINE_SUITE(AccountLookupTest);
