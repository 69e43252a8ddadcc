#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/tests/DbTestFixture.h"

namespace {

// Records every right question and log row it is asked to write.
class FakeServices : public CQoListServices {
public:
    int CheckModuleRight(int module, int right, bool show) override
    {
        asked << QStringLiteral("%1/%2/%3").arg(module).arg(right).arg(show);
        return granted.contains(right) ? 1 : 0;
    }
    bool WriteQoLog(CQodbs*, int type, int task, const QString& note) override
    {
        logs << QStringLiteral("%1/%2/%3").arg(type).arg(task).arg(note);
        return true;
    }
    QStringList asked, logs;
    QList<int> granted;
};

// The program's own hashing cost for the cases about hashing; the test programs hash at the
// library's lowest cost.
class ProgramPasswordCost {
public:
    ProgramPasswordCost() { SetPasswordHashCost(QoInteractivePasswordCost()); }
    ~ProgramPasswordCost() { SetPasswordHashCost(m_old); }

private:
    QoPasswordCost m_old = GetPasswordHashCost();
};

class COprTable : public CQoList {
public:
    COprTable()
        : CQoList(QStringLiteral("COpr"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override
    {
        CQoTableClass::GetColumns(columns);
        columns << Col::Text("OPNO", "操作员", 3).Kind(QoKindCode)
                << Col::Text("NA", "姓名", 20).Kind(QoKindName)
                << Col::Text("PSD", "口令", 128).Kind(QoKindPassword);
        return int(columns.size());
    }
    int GetTypeNo(int) const override { return 7; }
    int GetRightNo(int nTab, int op) const override { return op == 1 ? 40 : op == 11 ? 41 : CQoList::GetRightNo(nTab, op); }
};

} // namespace

TEST(ListBase, RightNumbersChecksAndLogCodes)
{
    const CQoList base;
    const int expected[][2] = {{0, -1}, {3, -1}, {10, -1}, {13, -1}, {20, 512}, {21, 318}, {7, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(base.GetRightNo(0, e[0]), e[1]) << e[0];
    FakeServices fake;
    SetQoListServices(&fake);
    const COprTable& opr = QoTableClassOf<COprTable>();
    EXPECT_EQ(opr.CheckRight(0, u'W', true), 0);
    fake.granted << 40;
    EXPECT_EQ(opr.CheckRight(0, u'W', false), 1);
    EXPECT_EQ(fake.asked, QStringList({"7/40/1", "7/40/0"}));
    for (QChar op : {u'W', u'F', u'Y', u'x'})
        EXPECT_TRUE(opr.WriteLog(nullptr, 0, op, "改"));
    EXPECT_EQ(fake.logs, QStringList({"7/41/改", "7/-1/改", "7/-1/改", "7/-1/改"}));
    SetQoListServices(nullptr);
    // Without the application's services a right is refused.
    EXPECT_EQ(opr.CheckRight(0, u'W', false), 0);
}

TEST(ListBase, PasswordsAreSaltedHashesAfterFolding)
{
    const ProgramPasswordCost real;
    const QString a = HashPassword("abc"), b = HashPassword("ABC");
    ASSERT_TRUE(a.startsWith("$argon2id$"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(VerifyPassword("ABC", a));
    EXPECT_TRUE(VerifyPassword("abc", b));
    EXPECT_FALSE(VerifyPassword("abd", a));
    EXPECT_TRUE(VerifyPassword("", HashPassword("")));
    // The length and character rule holds before hashing.
    EXPECT_TRUE(HashPassword("1234567890").isEmpty());
    EXPECT_TRUE(HashPassword("口令").isEmpty());
    // A plain legacy form passes once and asks to be replaced; anything unreadable denies,
    // also for an empty password.
    bool rehash = false;
    EXPECT_TRUE(VerifyPassword("abc", QString(QChar(8)) + "abc", &rehash));
    EXPECT_TRUE(rehash);
    for (const QString& stored : {QString(), QString(QChar(7)) + "X1Z", QString(QChar(6)) + "abc", QString("$argon2id$broken")})
        EXPECT_FALSE(VerifyPassword("", stored)) << stored.toStdString();
}

// A hash of other costs than today's still verifies and asks to be made again, so that the
// login brings it up to date; one of today's costs does not.
TEST(ListBase, AHashOfOtherCostsVerifiesAndAsksToBeMadeAgain)
{
    const QString cheap = HashPassword("abc");
    EXPECT_EQ(cheap.section('$', 3, 3), "m=8,t=1,p=1"); // the test programs' cost
    bool rehash = true;
    EXPECT_TRUE(VerifyPassword("abc", cheap, &rehash));
    EXPECT_FALSE(rehash);
    const ProgramPasswordCost real;
    EXPECT_TRUE(VerifyPassword("ABC", cheap, &rehash));
    EXPECT_TRUE(rehash);
    const QString strong = HashPassword("abc");
    EXPECT_EQ(strong.section('$', 3, 3), "m=65536,t=2,p=1");
    EXPECT_TRUE(VerifyPassword("abc", strong, &rehash));
    EXPECT_FALSE(rehash);
    EXPECT_FALSE(VerifyPassword("abd", strong, &rehash));
}

using ListPasswords = EngineTest;
QOLT_ENGINE_SUITE(ListPasswords);

TEST_P(ListPasswords, UpdateWritesExactlyOneRow)
{
    const CQords opr(QoTableClassOf<COprTable>());
    ASSERT_TRUE(db.CreateTable(opr.BuildTableDef(0)));
    ASSERT_TRUE(db.Execute("Insert Into Opr(OPNO,NA,PSD) Values('001','张三','')"));
    ASSERT_TRUE(UpdateEncodedPassword(opr, &db, "001", "pw1"));
    EXPECT_TRUE(VerifyPassword("PW1", scalar("Select PSD From Opr Where OPNO='001'")));
    EXPECT_FALSE(UpdateEncodedPassword(opr, &db, "002", "pw1"));
    EXPECT_FALSE(UpdatePassword(opr, &db, "001' Or '1'='1", "x"));
    EXPECT_EQ(count("Opr", "Where PSD='x'"), 0);
}
