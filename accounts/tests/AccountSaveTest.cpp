/*
 * Runs SaveAccountItem against a test database and compares everything it leaves behind: the
 * item's row, its photograph rows, the calls made to the ledger and the log lines. A recording
 * ledger, installed for each test, turns its calls into text or refuses them, while the
 * application services collect the log lines or fail to write them. One test walks through
 * successful saves that build on one another in the same database. The other makes one participant
 * refuse inside an outer transaction and expects no row to remain.
 */
#include "AccountsAppFixture.h"

#include "accounts/AccountSave.h"
#include "accounts/AccountingHooks.h"
#include "accounts/CGzImage.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/database/QoTransaction.h"

#include <gtest/gtest.h>

namespace {

// The ledger's side of an opening balance: each call as a text, or a refusal.
class CRecordingLedger : public CQoLedgerServices {
public:
    bool SaveOpeningBalance(CQodbs* db, int book, const QString& unit, const QString& account, int direction,
                            double amount, double quantity, double foreign) override
    {
        // A refused save is not recorded; it leaves its reason on the data file, where the caller
        // can read it with GetLastError.
        if (refuse) {
            db->SetErrorText(QStringLiteral("年初余额存不进去"));
            return false;
        }
        // The unit and account go in through one arg call, so a percent sign in the unit could not
        // be taken for a placeholder. With an empty unit, account 1001, direction 1 and amounts
        // 100, 2 and 3 the text is "save 1 /1001 1 100 2 3".
        calls << QStringLiteral("save %1 %2/%3 %4 %5 %6 %7")
                     .arg(book)
                     .arg(unit, account)
                     .arg(direction)
                     .arg(amount)
                     .arg(quantity)
                     .arg(foreign);
        return true;
    }
    // Agrees even when refuse is set, so in the refusal test only the save or the notification can
    // turn the item down.
    bool CheckOpeningBalanceAccounts(CQodbs*, int book, const QString&, const QString& account) override
    {
        calls << QStringLiteral("check %1 %2").arg(book).arg(account);
        return true;
    }
    // Receives no data file, so its refusal is just the returned 0, without an error text. Unlike
    // the save, the call is recorded before it refuses.
    int NotifyOpeningBalanceChange(int type, int direction, const QString&, const QString& code,
                                   const QString& oldCode, double amount) override
    {
        calls << QStringLiteral("notify %1 %2 %3<-%4 %5").arg(type).arg(direction).arg(code, oldCode).arg(amount);
        return refuse ? 0 : 1;
    }
    bool refuse = false;
    QStringList calls;
};

CQoBlobItem photo(const QByteArray& bytes)
{
    CQoBlobItem it;
    it.bytes = CBlob(bytes);
    it.extension = QStringLiteral("JPG");
    return it;
}

} // namespace

// An account or subject saved as its card saves it, without the card: the row, the photographs,
// the opening balance handed to the ledger and the log lines stand or fall together.
class AccountSaveTest : public AccountsAppTest {
protected:
    void SetUp() override
    {
        AccountsAppTest::SetUp();
        // A failed assertion or a skip in the base SetUp only leaves that function, so it has to
        // be asked for here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        SetQoDb(&db);
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
        QoRegisterTableClass(&CGzImage().TableClass());
        ASSERT_TRUE(db.CreateTable(CGzImage().BuildTableDef(6))) << db.GetLastError().toStdString();
        SetLedgerServices(&ledger);
    }
    void TearDown() override
    {
        // The registered pointer refers to a member of this fixture and must be withdrawn before
        // the fixture is destroyed.
        SetLedgerServices(nullptr);
        AccountsAppTest::TearDown();
    }

    QStringList codes(int nTab)
    {
        QStringList out;
        db.QueryColumns(QStringLiteral("Select KNO From %1 Order By HDO").arg(CQoPrj().GetTableName(nTab)), &out, 1);
        return out;
    }
    // Each row becomes code/number, so two photographs of subject 01 read "01/1" and "01/2";
    // sorting in the query makes the list comparable as a whole.
    QStringList photos()
    {
        QStringList cols[2];
        db.QueryColumns(QStringLiteral("Select KNO,RN From %1 Order By KNO,RN").arg(CGzImage().GetTableName(6)), cols,
                        2);
        QStringList out;
        for (qsizetype i = 0; i < cols[0].size(); ++i)
            out << cols[0][i] + u'/' + cols[1][i];
        return out;
    }
    // The name is derived from the code, 1001 giving 项目1001, which is the text the expected log
    // lines quote.
    static CQoPrj item(const QString& code, const QString& auxModes = QString())
    {
        CQoPrj a(code, QString(), QStringLiteral("项目") + code, 1, 0, QString(), QString());
        a.GetStr(CQoPrj::ColAttributes) = QStringLiteral("0000000");
        a.GetStr(CQoPrj::ColAuxModes) = auxModes;
        return a;
    }
    static QoAccountSaveParts opening(double amount)
    {
        QoAccountSaveParts parts;
        parts.withOpening = true;
        parts.amount = amount;
        parts.quantity = 2;
        parts.foreign = 3;
        return parts;
    }

    CRecordingLedger ledger;
};

TEST_P(AccountSaveTest, TheItemGoesWithItsOpeningAndPhotographs)
{
    const QList<CQoBlobItem> two{photo("front"), photo("side")};
    const QList<CQoBlobItem> one{photo("new")};
    const struct Case {
        const char* name;
        int nTab;
        const char* code;
        const char* oldCode; // empty: a new item
        const char* auxModes;
        const QList<CQoBlobItem>* photos;
        bool withOpening;
        QStringList calls;
        QStringList photoRows;
        QStringList logs;
    } cases[] = {
        {"ledger account with opening", QoAccountLedger, "1001", "", "", nullptr, true,
         {"save 1 /1001 1 100 2 3", "check 1 1001"}, {},
         {"增加总账科目：1001(项目1001)", "操作(1001)项目1001的年初余额"}},
        {"account with a group keeps no opening", QoAccountLedger, "1002", "", "01", nullptr, true, {}, {},
         {"增加总账科目：1002(项目1002)"}},
        {"staff subject with photographs", QoAccountSubjects + 1, "01", "", "", &two, false, {}, {"01/1", "01/2"},
         {"增加职员：01(项目01)"}},
        {"staff subject renamed moves them", QoAccountSubjects + 1, "02", "01", "", &one, false, {}, {"02/1"},
         {"修改职员：01(项目01)->02(项目02)"}},
        {"payable unit hands its opening on", QoAccountSubjects + 2, "07", "", "", nullptr, true,
         {QStringLiteral("notify %1 1 07<- 100").arg(QoAccountSubjects + 2)}, {},
         {"增加应付单位：07(项目07)", "操作(07)项目07的年初余额"}},
    };
    // The order of the cases matters: the rename to 02 needs the subject 01 saved by the case
    // before it. Rows therefore stay between cases, while calls and logs are cleared because they
    // are compared whole.
    for (const Case& c : cases) {
        ledger.calls.clear();
        services.logs.clear();
        CQoPrj account = item(QString::fromUtf8(c.code), QString::fromUtf8(c.auxModes));
        QoAccountSaveParts parts = c.withOpening ? opening(100) : QoAccountSaveParts();
        parts.photos = c.photos;
        CQoPrj unchanged;
        // For a rename the stored row is read first and passed as the state before the edit; a new
        // item passes null instead.
        if (*c.oldCode) {
            ASSERT_EQ(unchanged.FindByUnitCode(&db, c.nTab, QString(), QString::fromUtf8(c.oldCode), 0), 1) << c.name;
        }
        CQoQuestion question;
        EXPECT_GT(SaveAccountItem(&db, c.nTab, account, *c.oldCode ? &unchanged : nullptr, parts, question), 0)
            << c.name << ": " << db.GetLastError().toStdString();
        EXPECT_FALSE(db.IsInTransaction()) << c.name;
        EXPECT_TRUE(codes(c.nTab).contains(QString::fromUtf8(c.code))) << c.name;
        // Account 1002 also asks for an opening, but its modes "01" mark a group in the second
        // position, so no ledger call is expected.
        EXPECT_EQ(ledger.calls, c.calls) << c.name;
        // Photographs of earlier cases are still in the table, so the rows are compared only where
        // the case supplies its own list. After the rename, 02/1 alone must be left of 01/1 and
        // 01/2.
        if (c.photos) {
            EXPECT_EQ(photos(), c.photoRows) << c.name;
        }
        EXPECT_EQ(services.logs, c.logs) << c.name;
    }
}

TEST_P(AccountSaveTest, ARefusalLeavesNothing)
{
    const QList<CQoBlobItem> one{photo("front")};
    const struct Case {
        const char* name;
        int nTab;
        bool ledgerRefuses;
        bool logFails;
    } cases[] = {
        {"ledger refuses the opening", QoAccountLedger, true, false},
        {"payable module refuses", QoAccountSubjects + 2, true, false},
        {"log cannot be written", QoAccountSubjects + 1, false, true},
    };
    for (const Case& c : cases) {
        // Both switches are set in every case, so a refusal from the previous one does not carry
        // over.
        ledger.refuse = c.ledgerRefuses;
        services.logFails = c.logFails;
        CQoPrj account = item(QStringLiteral("09"));
        // Every case carries an opening and a photograph, so that a part written before the
        // refusal would show up below.
        QoAccountSaveParts parts = opening(50);
        parts.photos = &one;
        // Inside a caller's transaction the refusal undoes only its own level.
        CQoTransaction outer(&db);
        ASSERT_TRUE(outer);
        CQoQuestion question;
        EXPECT_LE(SaveAccountItem(&db, c.nTab, account, nullptr, parts, question), 0) << c.name;
        EXPECT_FALSE(db.GetLastError().isEmpty()) << c.name;
        // The outer level is committed, not rolled back, so the empty tables checked next prove
        // that the save undid its own work.
        EXPECT_TRUE(outer.Commit()) << c.name;
        EXPECT_EQ(codes(c.nTab), QStringList()) << c.name;
        EXPECT_EQ(photos(), QStringList()) << c.name;
    }
}

QOLT_ENGINE_SUITE(AccountSaveTest);
