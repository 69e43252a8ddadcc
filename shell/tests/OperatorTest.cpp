/*
 * Exercises operator accounts, their rights and disabled menus, and the login checks, against a
 * real database of the engine under test. A typical test writes rows through a helper or plain
 * SQL, calls COpr or a free function such as GrantRight, then reads the tables back with scalar()
 * and count(), so that the return value and the stored rows are both checked. Refusals are
 * compared by their exact text, from the connection's last error or from recorded messages. The
 * login throttle and the current database outlive a single call, so the tests using them reset
 * them by hand.
 */
#include "foundation/util/CommandRefusal.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/QoCurrentDb.h"
#include "shell/LoginThrottle.h"
#include "shell/NoMenu.h"
#include "shell/OprLoginCheck.h"
#include "shell/OtherDataFileLogin.h"
#include "shell/Opr.h"
#include "shell/Pwr.h"
#include "shell/tests/ShellDbFixture.h"
#include "tests/support/MessageRecorder.h"

#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// Fixture for the operator table. The helpers take or use a connection directly, so that a test
// can also fill a second database beside the fixture's db.
class OperatorTest : public ShellDbTest {
protected:
    // The password is handed over as plain text; InsertRecords is what turns it into a hash before
    // it is stored. ASSERT_TRUE needs a void function and leaves only this helper when it fails,
    // so the calling test carries on after a failed insert.
    void addOperator(CQodbs* on, const QString& code, const QString& name, const QString& password)
    {
        COpr opr;
        opr.SetCode(code);
        opr.SetName(name);
        opr.GetStr(COpr::ColPassword) = password;
        QList<CQords> rows{opr};
        ASSERT_TRUE(COpr::InsertRecords(on, rows)) << on->GetLastError().toStdString();
    }
    // Reads the column with plain SQL instead of through COpr, so a test sees exactly what was
    // written, for example the $argon2id$ prefix of a hash.
    QString storedPassword(const QString& code)
    {
        return scalar(QStringLiteral("Select PSD From Opr Where OPNO='%1'").arg(code));
    }
};

// Code 101 marks the administrator. His name may change, but his code and his row may not, while
// any rights and menu rows of an ordinary operator such as 102 are removed together with him.
TEST_P(OperatorTest, TheAdministratorKeepsHisCodeAndHisRow)
{
    addOperator(&db, QStringLiteral("101"), QStringLiteral("管理员"), QString());
    addOperator(&db, QStringLiteral("102"), QStringLiteral("会计"), QString());
    COpr admin;
    ASSERT_EQ(admin.SelectByCode(&db, QStringLiteral("101")), 1);

    // Update gets the changed copy and the row as it was read, so admin itself must stay
    // untouched. Here the code is 101 in both and the name change goes through; below, 101 against
    // 109 is refused.
    COpr renamed = admin;
    renamed.SetName(QStringLiteral("系统管理员"));
    EXPECT_TRUE(renamed.Update(&db, admin)) << db.GetLastError().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("Select NA From Opr Where OPNO='101'")), QStringLiteral("系统管理员"));

    COpr moved = admin;
    moved.SetCode(QStringLiteral("109"));
    EXPECT_FALSE(moved.Update(&db, admin));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("不能改变系统管理员的代码"));
    // The refusal also names a field beside the text, and the name reported is KNO although the
    // column in the table is OPNO.
    EXPECT_EQ(db.GetErrorField(), QStringLiteral("KNO"));
    EXPECT_FALSE(admin.Delete(&db));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("不能删除系统管理员"));
    // Both refusals must leave the table as it was: 101 and 102 are still there.
    EXPECT_EQ(count(QStringLiteral("Opr")), 2);

    // Another operator goes with his rights and disabled menus.
    ASSERT_EQ(GrantRight(&db, true, QStringLiteral("102"), QStringLiteral("03"), QString()), 1);
    ASSERT_EQ(WriteNoMenuRow(&db, false, QStringLiteral("102"), 5, 0, 0), 1);
    COpr clerk;
    ASSERT_EQ(clerk.SelectByCode(&db, QStringLiteral("102")), 1);
    EXPECT_TRUE(clerk.Delete(&db)) << db.GetLastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("Opr")), 1);
    EXPECT_EQ(count(QStringLiteral("Pwr")), 0);
    EXPECT_EQ(count(QStringLiteral("NoMenu")), 0);
}

// The Opr table holds no row here, so the names can only come from the built-in entries. 003 shows
// that not every low code is answered: it gives 0, as an unknown code does.
TEST_P(OperatorTest, BuiltInOperatorsAnswerWhenNoRowExists)
{
    COpr opr;
    EXPECT_EQ(opr.SelectByCode(&db, QStringLiteral("001")), 1);
    EXPECT_EQ(opr.GetName(), QStringLiteral("维护员"));
    EXPECT_EQ(opr.SelectByCode(&db, QStringLiteral("002")), 1);
    EXPECT_EQ(opr.GetName(), QStringLiteral("查询员"));
    EXPECT_EQ(opr.SelectByCode(&db, QStringLiteral("003")), 0);
}

// Covers the normal path: hashed on insert, compared without regard to case, and refused once the
// operator is marked as having left.
TEST_P(OperatorTest, PasswordsAreHashedAndVerifiedIgnoringCase)
{
    addOperator(&db, QStringLiteral("102"), QStringLiteral("会计"), QStringLiteral("abc123"));
    EXPECT_TRUE(storedPassword(QStringLiteral("102")).startsWith(QStringLiteral("$argon2id$")));
    COpr opr;
    ASSERT_EQ(opr.SelectByCode(&db, QStringLiteral("102")), 1);
    EXPECT_EQ(opr.VerifyPassword(&db, QStringLiteral("ABC123")), 1);
    EXPECT_EQ(opr.VerifyPassword(&db, QStringLiteral("abc124")), 0);
    // A longer text that merely begins with the right password must fail as well, so a comparison
    // that stops at the stored length would be caught here.
    EXPECT_EQ(opr.VerifyPassword(&db, QStringLiteral("abc1234567")), 0);

    // Somebody who has left is refused with the right password.
    ASSERT_TRUE(COpr::SetLeft(&db, QStringLiteral("102"), true));
    // The row is read again because SetLeft changes the database and not the object loaded
    // earlier; HasLeft and the refusal depend on the fresh values.
    ASSERT_EQ(opr.SelectByCode(&db, QStringLiteral("102")), 1);
    EXPECT_TRUE(opr.HasLeft());
    EXPECT_EQ(opr.VerifyPassword(&db, QStringLiteral("abc123")), 0);
}

TEST_P(OperatorTest, ALegacyPasswordIsReplacedByAHashAtTheNextVerify)
{
    // The first character of these stored values tells their form: 0x0008 is followed by the
    // readable password, 0x0007 by a text that the check cannot turn back into one.
    const QString plainMark(QChar(0x0008));
    const QString scrambledMark(QChar(0x0007));
    // Written as they stand, bound (the state characters are also the SQL marker characters).
    for (const auto& [code, stored] : {std::pair{QStringLiteral("103"), plainMark + QStringLiteral("pw")},
                                       std::pair{QStringLiteral("104"), scrambledMark + QStringLiteral("xyz")}}) {
        COpr row;
        row.SetCode(code);
        row.SetName(QStringLiteral("出纳"));
        row.GetStr(COpr::ColPassword) = stored;
        // Inserted one level below COpr::InsertRecords, which would hash the value and so destroy
        // the old form this test needs.
        ASSERT_EQ(CQordsSql::Insert(row, &db, 0), 1) << db.GetLastError().toStdString();
    }
    COpr opr;
    ASSERT_EQ(opr.SelectByCode(&db, QStringLiteral("103")), 1);
    EXPECT_EQ(opr.VerifyPassword(&db, QStringLiteral("px")), 0);
    // A second object reads the row afresh to prove that a failed attempt writes nothing: the old
    // value is replaced only after the right password was given.
    COpr unchanged;
    ASSERT_EQ(unchanged.SelectByCode(&db, QStringLiteral("103")), 1);
    EXPECT_EQ(unchanged.Password(), plainMark + QStringLiteral("pw"));
    // The match ignores case for the old form too, and this success is what swaps the stored text
    // for a hash. The following call repeats the check on the same object, which must go on
    // working after the swap.
    EXPECT_EQ(opr.VerifyPassword(&db, QStringLiteral("PW")), 1);
    EXPECT_TRUE(storedPassword(QStringLiteral("103")).startsWith(QStringLiteral("$argon2id$")));
    EXPECT_EQ(opr.VerifyPassword(&db, QStringLiteral("pw")), 1);

    // A stored value that cannot be read never passes, not even as an empty password.
    ASSERT_EQ(opr.SelectByCode(&db, QStringLiteral("104")), 1);
    EXPECT_EQ(opr.VerifyPassword(&db, QString()), 0);
    EXPECT_EQ(opr.VerifyPassword(&db, QStringLiteral("xyz")), 0);
}

// An operator without a password never logs in with an empty one, however his lack of one is
// stored: an empty text, NULL, the hash of an empty text, the old plain form of an empty text.
TEST_P(OperatorTest, AnEmptyPasswordLogsNobodyIn)
{
    const QString plainMark(QChar(0x0008));
    // Written with SQL so that the empty text and NULL reach the column as they are, without
    // passing through the hashing insert.
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into Opr(OPNO,NA,PSD) Values('110','空白','')")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into Opr(OPNO,NA,PSD) Values('111','未设',NULL)")));
    addOperator(&db, QStringLiteral("112"), QStringLiteral("空散列"), QString());
    // Puts a genuine hash of the empty text in place. An empty password would match it if only the
    // hashes were compared, so the refusal has to come from the emptiness of the password itself.
    ASSERT_TRUE(UpdatePassword(COpr(), &db, QStringLiteral("112"), HashPassword(QString())));
    COpr plain;
    plain.SetCode(QStringLiteral("113"));
    plain.SetName(QStringLiteral("旧式"));
    plain.GetStr(COpr::ColPassword) = plainMark;
    ASSERT_EQ(CQordsSql::Insert(plain, &db, 0), 1) << db.GetLastError().toStdString();
    addOperator(&db, QStringLiteral("114"), QStringLiteral("有密码"), QStringLiteral("pw4"));

    // 110 to 113 lack a password in four different ways; 114 has one and must refuse the empty
    // text like the others. SCOPED_TRACE adds the code to a failure, since the lines are shared by
    // all five.
    for (const char* code : {"110", "111", "112", "113", "114"}) {
        SCOPED_TRACE(code);
        COpr opr;
        ASSERT_EQ(opr.SelectByCode(&db, QString::fromLatin1(code)), 1);
        EXPECT_EQ(opr.VerifyPassword(&db, QString()), 0);
    }
    // The one with a password still logs in with it.
    COpr set;
    ASSERT_EQ(set.SelectByCode(&db, QStringLiteral("114")), 1);
    EXPECT_EQ(set.VerifyPassword(&db, QStringLiteral("PW4")), 1);
}

// Codes stored in copied rows belong to the other file's operators, so they have to be replaced by
// codes of this database: 001 becomes 101 and 005 becomes 102, and the operators are created here
// under those codes.
TEST_P(OperatorTest, MappingFromAnotherFileRewritesCodesAndMakesNoPasswordlessAdministrator)
{
    CQodbs other;
    other.SetKind(kind);
    QTemporaryDir otherDir;
    QString otherName;
    // On PostgreSQL the second database comes from the fixture's helper; for the file engine it is
    // created in a temporary directory. Both then need CheckTables before an operator can be
    // added.
    if (isPg()) {
        otherName = serverDatabase();
    } else {
        otherName = otherDir.filePath(QStringLiteral("其他.vqd"));
        ASSERT_TRUE(other.CreateDatabase(otherName, info));
    }
    ASSERT_TRUE(other.Open(otherName, info)) << other.GetLastError().toStdString();
    ASSERT_EQ(app->CheckTables(&other), 1);
    addOperator(&other, QStringLiteral("005"), QStringLiteral("李四"), QStringLiteral("pw5"));
    // Rows copied from the other file: 005 is an operator there, 001 a built-in one.
    for (const char* code : {"005", "001"})
        ASSERT_EQ(WriteNoMenuRow(&other, false, QString::fromLatin1(code), 2, 1, 1), 1);
    for (const char* code : {"005", "001"})
        ASSERT_EQ(WriteNoMenuRow(&db, false, QString::fromLatin1(code), 2, 1, 1), 1);

    // The last two lists pair a table with its column that holds operator codes. The copied rows
    // must already be in db, because the call rewrites codes in place and does not bring the rows
    // over.
    ASSERT_EQ(COpr::MapOperatorsFromDataFile(&db, &other, {QStringLiteral("NoMenu")}, {QStringLiteral("OPNO")}), 1)
        << db.GetLastError().toStdString();
    // Codes are taken in the order first met in the other file's rows (001 before 005).
    EXPECT_EQ(scalar(QStringLiteral("Select NA From Opr Where OPNO='101'")), QStringLiteral("维护员"));
    EXPECT_EQ(scalar(QStringLiteral("Select NA From Opr Where OPNO='102'")), QStringLiteral("李四"));
    // In an empty table the first new code is 101, the administrator's. A built-in operator
    // without a password lands on it here, so he must arrive marked as having left and be unable
    // to log in.
    COpr admin;
    ASSERT_EQ(admin.SelectByCode(&db, QStringLiteral("101")), 1);
    EXPECT_TRUE(admin.HasLeft());
    EXPECT_EQ(admin.VerifyPassword(&db, QString()), 0);
    COpr li;
    // The password comes along with the operator: PW5 still opens 102 here, although it was set
    // for 005 in the other database.
    ASSERT_EQ(li.SelectByCode(&db, QStringLiteral("102")), 1);
    EXPECT_EQ(li.VerifyPassword(&db, QStringLiteral("PW5")), 1);
    // Two rows under the new codes and two rows in total: none was duplicated and none kept its
    // old code.
    EXPECT_EQ(count(QStringLiteral("NoMenu"), QStringLiteral("Where OPNO In ('101','102')")), 2);
    EXPECT_EQ(count(QStringLiteral("NoMenu")), 2);
    // The mapped operators hold no right.
    EXPECT_EQ(count(QStringLiteral("Pwr")), 0);
    // Locals are destroyed in reverse order, so otherDir would go before other. Closing by hand
    // releases the database file before its directory is removed.
    other.Close();
}

// Operators are a flat code table: the base's maintenance operations apply, with the
// administrator protected and passwords hashed on the way in.
TEST_P(OperatorTest, TheCodeTableBaseKeepsOperatorsFlatAndTheAdministratorInPlace)
{
    // Takes UTF-8 literals and leaves the password as plain text; the insert itself does the
    // hashing, as the check on 102 below confirms.
    auto make = [](const char* code, const char* name, const char* password) {
        COpr opr;
        opr.SetCode(QString::fromUtf8(code));
        opr.SetName(QString::fromUtf8(name));
        opr.GetStr(COpr::ColPassword) = QString::fromUtf8(password);
        return opr;
    };
    COpr admin = make("101", "管理员", "");
    ASSERT_EQ(admin.InsertInTrans(&db, 0), 1) << db.GetLastError().toStdString();
    COpr clerk = make("102", "会计", "pw1");
    ASSERT_EQ(clerk.InsertInTrans(&db, 0), 1) << db.GetLastError().toStdString();
    EXPECT_TRUE(storedPassword(QStringLiteral("102")).startsWith(QStringLiteral("$argon2id$")));
    // Operators have no levels: a code longer or shorter than three characters, such as 1030 or
    // 10, is refused and adds no row, where a code table with levels could take it as a child or a
    // parent.
    for (const char* code : {"1030", "10"}) {
        COpr wrong = make(code, "出纳", "");
        EXPECT_EQ(wrong.InsertInTrans(&db, 0), 0) << code;
    }
    EXPECT_EQ(count(QStringLiteral("Opr")), 2);

    QString text;
    // In the displayed name, (*) appears for the clerk, who was stored with a password, and not
    // for the administrator, who was stored without one.
    ASSERT_EQ(clerk.FindByCode(&db, QStringLiteral("102"), 0), 1);
    ASSERT_TRUE(clerk.GetCellText(text, 0, COpr::ColName, true));
    EXPECT_EQ(text, QStringLiteral("会计(*)"));
    ASSERT_EQ(admin.FindByCode(&db, QStringLiteral("101"), 0), 1);
    ASSERT_TRUE(admin.GetCellText(text, 0, COpr::ColName, true));
    EXPECT_EQ(text, QStringLiteral("管理员"));

    COpr moved(admin);
    moved.SetCode(QStringLiteral("109"));
    EXPECT_EQ(moved.ModifyInTrans(&db, 0, admin), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("不能改变系统管理员的代码"));
    COpr renamed(admin);
    renamed.SetName(QStringLiteral("系统管理员"));
    EXPECT_EQ(renamed.ModifyInTrans(&db, 0, admin), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("Select NA From Opr Where OPNO='101'")), QStringLiteral("系统管理员"));

    // Deletion by code through the base must meet the same protection as COpr::Delete, with the
    // same text and with both rows kept.
    EXPECT_EQ(COpr().DeleteInTrans(&db, 0, QString(), QStringLiteral("101"), false), 0);
    EXPECT_EQ(db.GetLastError(), QStringLiteral("不能删除系统管理员"));
    EXPECT_EQ(count(QStringLiteral("Opr")), 2);

    // His rights and disabled menus don't keep him; they go with him.
    ASSERT_EQ(GrantRight(&db, true, QStringLiteral("102"), QStringLiteral("03"), QString()), 1);
    ASSERT_EQ(WriteNoMenuRow(&db, false, QStringLiteral("102"), 5, 0, 0), 1);
    EXPECT_EQ(COpr().DeleteInTrans(&db, 0, QString(), QStringLiteral("102"), false), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("Opr")), 1);
    EXPECT_EQ(count(QStringLiteral("Pwr")), 0);
    EXPECT_EQ(count(QStringLiteral("NoMenu")), 0);
}

// The built-in operators have to answer in each kind of lookup: by a query with a fallback, and in
// a list of rows already loaded.
TEST_P(OperatorTest, BuiltInOperatorsStandInForAnExactCodeWithoutRow)
{
    addOperator(&db, QStringLiteral("101"), QStringLiteral("管理员"), QString());
    COpr opr;
    EXPECT_EQ(opr.FindRecordOrDefault(&db, 0, false, QString(), QStringLiteral("002"), 0), 1);
    EXPECT_EQ(opr.GetName(), QStringLiteral("查询员"));
    EXPECT_EQ(opr.FindRecordOrDefault(&db, 0, false, QString(), QStringLiteral("101"), 0), 1);
    EXPECT_EQ(opr.GetName(), QStringLiteral("管理员"));
    EXPECT_EQ(opr.FindRecordOrDefault(&db, 0, false, QString(), QStringLiteral("003"), 0), 0);

    QList<CQords> loaded;
    // An empty code selects the whole table, so loaded receives the single row 101 and no built-in
    // entry.
    ASSERT_EQ(opr.SelectByCode(&db, QString(), &loaded), 1);
    QList<CQords> found;
    // This overload searches the loaded rows instead of the database. 001 is not among them, so
    // the built-in entry is what fills found.
    EXPECT_EQ(opr.SelectByCode(QStringLiteral("001"), loaded, 0, &found), 1);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().GetName(), QStringLiteral("维护员"));
    // With 1 in place of 0 the code is matched as a beginning: 10 finds 101. The built-in entries
    // don't match that beginning, so the result stays at one.
    EXPECT_EQ(opr.SelectByCode(QStringLiteral("10"), loaded, 1, &found), 1);
}

// Operator codes are what other tables store: the renumber command refuses every position
// and no code changes.
TEST_P(OperatorTest, OperatorCodesAreNeverRenumbered)
{
    addOperator(&db, QStringLiteral("101"), QStringLiteral("管理员"), QString());
    addOperator(&db, QStringLiteral("105"), QStringLiteral("会计"), QString());
    COpr opr;
    EXPECT_EQ(opr.OnRenumberCodes(&db, 0, QString(), QString()), 0);
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("这个位置不能执行重排代码功能！")});
    EXPECT_EQ(scalar(QStringLiteral("Select Count(*) From Opr Where OPNO='105'")), QStringLiteral("1"));
}

QOLT_ENGINE_SUITE(OperatorTest);

// ---- Function rights ----

class RightsTest : public ShellDbTest {
protected:
    // Replaces the rights of 102 with exactly these rows, past GrantRight, so each case starts
    // from a known state and leaves no log line of its own.
    void setRows(const QStringList& rows)
    {
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From PWR Where OPNO='102'")));
        for (const QString& r : rows)
            ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into PWR(OPNO,PWR) Values('102','%1')").arg(r)));
    }
    // Sorted by the code as text and trimmed, so that the lists can be compared directly and
    // padding in the column makes no difference.
    QStringList rows()
    {
        QStringList out;
        db.QueryColumns(QStringLiteral("Select PWR From PWR Where OPNO='102' Order By PWR"), &out, 1);
        for (QString& s : out)
            s = s.trimmed();
        return out;
    }
};

// One line of the table: the rows held before, whether code is granted or revoked, and the rows
// expected after. The after list has to be in text order, 0105 before 03, because rows() sorts
// that way.
struct GrantCase {
    QStringList before;
    bool grant;
    // Two digits name a module and two more a right within it: 03 is the whole of module 3, 0310
    // its right 10. An empty code stands for everything.
    QString code;
    QStringList after;
};

TEST_P(RightsTest, GrantAndRevokeGiveTheStatesOfTheTable)
{
    const QString all = QString::fromLatin1(kAllRightsCode);
    // Granting a whole module absorbs its single rights: 0305 and 0105 plus 03 gives 0105 and 03.
    // Revoking part of something wider splits the wider row into what remains. Everything minus 03
    // leaves modules 00, 01 and 04; everything minus 0310 leaves those and also 0305 and 0311, the
    // other rights module 3 lists. Adding a module or right to the application under test
    // therefore changes the expected lists. The three-character code 031 adds no row.
    const GrantCase cases[] = {
        {{QStringLiteral("0105")}, true, QString(), {all}},
        {{QStringLiteral("0305"), QStringLiteral("0105")}, true, QStringLiteral("03"), {QStringLiteral("0105"), QStringLiteral("03")}},
        {{QStringLiteral("03")}, true, QStringLiteral("0310"), {QStringLiteral("03"), QStringLiteral("0310")}},
        {{all}, false, QStringLiteral("03"), {QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("04")}},
        {{QStringLiteral("03"), QStringLiteral("0305"), QStringLiteral("01")}, false, QStringLiteral("03"), {QStringLiteral("01")}},
        {{all}, false, QStringLiteral("0310"),
         {QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("0305"), QStringLiteral("0311"), QStringLiteral("04")}},
        {{QStringLiteral("03"), QStringLiteral("01")}, false, QStringLiteral("0310"),
         {QStringLiteral("01"), QStringLiteral("0305"), QStringLiteral("0311")}},
        {{QStringLiteral("0310"), QStringLiteral("0305")}, false, QStringLiteral("0310"), {QStringLiteral("0305")}},
        // Revoking everything leaves nothing, which holds no right.
        {{all, QStringLiteral("03")}, false, QString(), {}},
        {{QStringLiteral("03")}, true, QStringLiteral("031"), {QStringLiteral("03")}},
        // Nothing to revoke from somebody who holds nothing.
        {{}, false, QStringLiteral("0310"), {}},
    };
    for (const GrantCase& c : cases) {
        SCOPED_TRACE((c.grant ? "grant " : "revoke ") + c.code.toStdString() + " from " + c.before.join(u' ').toStdString());
        setRows(c.before);
        ASSERT_TRUE(db.BeginTrans());
        // Only 0 means failure. A call that finds nothing to change must also return something
        // else, as the last case shows.
        EXPECT_NE(GrantRight(&db, c.grant, QStringLiteral("102"), c.code, QStringLiteral("报表计算")), 0)
            << db.GetLastError().toStdString();
        ASSERT_TRUE(db.CommitTrans());
        EXPECT_EQ(rows(), c.after);
    }
    // Each change that did something left a log line of task 10.
    EXPECT_EQ(count(QStringLiteral("QoLog"), QStringLiteral("Where nTaskID=10")), 10);
    // The wording of the note is part of the check: it contains the operator's code and the name
    // passed as the last argument of GrantRight. Adding a case to the table can change both
    // counts.
    EXPECT_EQ(count(QStringLiteral("QoLog"), QStringLiteral("Where sNote='收回操作员“102”报表计算权限'")), 4);
}

// An operator without rows in PWR holds no right; access has to be given explicitly, and only the
// administrator passes without it.
TEST_P(RightsTest, RightsDenyByDefault)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into Opr(OPNO,NA,PSD) Values('102','会计','')")));
    COpr opr;
    ASSERT_EQ(opr.LoadOperator(&db, true, true, QStringLiteral("102")), 1);
    EXPECT_TRUE(opr.RightsText().isEmpty());
    EXPECT_EQ(opr.HasRight(3, 10), 0);
    // A right number of -1 asks for no particular right and passes even when nothing is held.
    EXPECT_EQ(opr.HasRight(3, -1), 1);

    setRows({QStringLiteral("03")});
    ASSERT_EQ(opr.LoadRights(&db, QStringLiteral("102")), 1);
    EXPECT_EQ(opr.HasRight(3, 10), 1);
    EXPECT_EQ(opr.HasRight(1, 5), 0);

    // The rights are one text of codes separated by blanks; leading, repeated and trailing blanks
    // must not matter. 0310 gives right 10 of module 3 and nothing else, so 11 is refused.
    opr.SetRightsText(QStringLiteral("  0105   0310 "));
    EXPECT_EQ(opr.HasRight(1, 5), 1);
    EXPECT_EQ(opr.HasRight(3, 10), 1);
    EXPECT_EQ(opr.HasRight(3, 11), 0);

    // This object was never loaded and has no rights text. The code 101 alone is enough, even for
    // right 99 of module 4.
    COpr admin;
    admin.SetCode(QStringLiteral("101"));
    EXPECT_EQ(admin.HasRight(3, 10), 1);
    EXPECT_EQ(admin.HasRight(4, 99), 1);
}

TEST_P(RightsTest, TheModuleCheckNamesModuleAndRight)
{
    // A reference to the application's own current operator, so setting the code and the rights
    // here is enough for CheckModuleRight and no row is needed.
    COpr& current = app->SysTab().Operator();
    current.SetCode(QStringLiteral("102"));
    current.SetRightsText(QStringLiteral("0305"));
    EXPECT_EQ(app->CheckModuleRight(3, 5, 1), 1);
    EXPECT_EQ(app->CheckModuleRight(3, 10, 1), 0);
    EXPECT_EQ(app->CheckModuleRight(3, 99, 1), 0);
    // An unknown module is refused without a message: four calls, one of them passing, leave only
    // two texts. An unknown right in a known module does get a message, with its number in place
    // of a name.
    EXPECT_EQ(app->CheckModuleRight(7, 1, 1), 0);
    EXPECT_EQ(rec.messages, (QStringList{QStringLiteral("您没有“报表”模块的“报表计算”权限！"),
                                         QStringLiteral("您没有“报表”模块的“不明权限99”权限！")}));
    // Asked quietly while a command is greyed, the refusal becomes the command's reason.
    {
        // The block limits the life of check to this one question. The unchanged count of two
        // after it shows that the quiet refusal did not reach the user as a message too.
        QoCommandCheck check;
        EXPECT_EQ(app->CheckModuleRight(3, 10, 0), 0);
        EXPECT_EQ(check.Reason(), QStringLiteral("您没有“报表”模块的“报表计算”权限！"));
    }
    EXPECT_EQ(rec.messages.size(), 2);
    // A right the module does not list is refused even to somebody holding everything.
    current.SetRightsText(QString::fromLatin1(kAllRightsCode));
    EXPECT_EQ(app->CheckModuleRight(3, 10, 0), 1);
    EXPECT_EQ(app->CheckModuleRight(3, 99, 0), 0);
}

// A row in NoMenu means disabled, so enabling deletes and disabling inserts, and an operator
// without rows sees everything.
TEST_P(RightsTest, DisabledMenuEntriesAreReadAndWritten)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into Opr(OPNO,NA,PSD) Values('102','会计','')")));
    // Enabling an entry that was not disabled succeeds and writes nothing.
    EXPECT_EQ(SetOperatorMenuEnabled(&db, true, QStringLiteral("102"), 5, 12, 3), 1);
    EXPECT_EQ(count(QStringLiteral("NoMenu")), 0);
    EXPECT_EQ(SetOperatorMenuEnabled(&db, false, QStringLiteral("102"), 5, 12, 3), 1);
    // Repeating the call must succeed without a second row: with 5/0/0 added afterwards, the three
    // calls leave two rows.
    EXPECT_EQ(SetOperatorMenuEnabled(&db, false, QStringLiteral("102"), 5, 12, 3), 1);
    EXPECT_EQ(SetOperatorMenuEnabled(&db, false, QStringLiteral("102"), 5, 0, 0), 1);
    EXPECT_EQ(count(QStringLiteral("NoMenu")), 2);

    COpr opr;
    ASSERT_EQ(opr.LoadOperator(&db, true, true, QStringLiteral("102")), 1);
    // The entries are joined in ascending order, 5/0/0 first although it was written last.
    EXPECT_EQ(opr.NoMenuText(), QStringLiteral("5/0/0,5/12/3"));
    EXPECT_EQ(opr.IsMenuAllowed(5, 12, 3), 0);
    // Entries are compared as whole triples: neither the disabled 5/0/0 nor 5/12/3 blocks 5/12/0.
    EXPECT_EQ(opr.IsMenuAllowed(5, 12, 0), 1);
    EXPECT_EQ(opr.IsMenuAllowed(5, 0, 0), 0);

    EXPECT_EQ(SetOperatorMenuEnabled(&db, true, QStringLiteral("102"), 5, 0, 0), 1);
    // The loaded text does not follow the table by itself, so it has to be read again after a
    // change.
    ASSERT_EQ(opr.LoadNoMenus(&db, QStringLiteral("102")), 1);
    EXPECT_EQ(opr.NoMenuText(), QStringLiteral("5/12/3"));
    // A free value would address more than the one item.
    EXPECT_EQ(WriteNoMenuRow(&db, true, QStringLiteral("102"), 5, -1, -1), 0);
    EXPECT_EQ(count(QStringLiteral("NoMenu")), 1);
}

QOLT_ENGINE_SUITE(RightsTest);

} // namespace

// Another data file opens for a paste or a merge only with the code and password of one of its
// own operators; a wrong password or an unknown code reads the same and the dialog stays.
TEST_P(OperatorTest, AnotherDataFileOpensOnlyForOneOfItsOperators)
{
    CQodbs other;
    other.SetKind(kind);
    QTemporaryDir otherDir;
    QString otherName;
    if (isPg()) {
        otherName = serverDatabase();
    } else {
        otherName = otherDir.filePath(QStringLiteral("其他.vqd"));
        ASSERT_TRUE(other.CreateDatabase(otherName, info));
    }
    ASSERT_TRUE(other.Open(otherName, info)) << other.GetLastError().toStdString();
    ASSERT_EQ(app->CheckTables(&other), 1);
    addOperator(&other, QStringLiteral("005"), QStringLiteral("李四"), QStringLiteral("pw5"));
    // The second database is only prepared here; the dialog has to open its own connection to it.
    other.Close();
    // The fixture's db becomes the current database while the dialog runs, and the last line of
    // the test takes it back so that the pointer does not outlive db.
    SetQoDb(&db);
    // The dialog identifies a server database as server/name and a file by its path.
    const QString identity = isPg() ? info.server + u'/' + otherName : otherName;

    // Hides the fixture's rec within this test. It is cleared before each try, so a message counts
    // only for the try that caused it.
    MessageRecorder rec;
    CQoOtherLoginDlg dialog(kind, identity);
    // The last line differs from the first only in the password, given in capitals: the same
    // dialog must still accept it after three refusals.
    const struct {
        const char* code;
        const char* password;
        bool accepted;
    } tries[] = {{"005", "wrong", false}, {"006", "pw5", false}, {"", "pw5", false}, {"005", "PW5", true}};
    for (const auto& t : tries) {
        rec.messages.clear();
        dialog.OperatorEdit()->setText(QString::fromLatin1(t.code));
        dialog.PasswordEdit()->setText(QString::fromLatin1(t.password));
        EXPECT_EQ(dialog.CheckAndAccept(), t.accepted ? 1 : 0) << t.code << ' ' << t.password;
        EXPECT_EQ(rec.messages.isEmpty(), t.accepted) << rec.messages.join(u'\n').toStdString();
        // Failed tries make the next one wait; the test does not.
        CLoginThrottle::Shared().Succeeded(CLoginThrottle::Key(kind, isPg() ? info.server : QString(),
                                                               otherName, QString::fromLatin1(t.code)));
    }
    // The accepted dialog holds the open connection, and reading 005's name through it proves that
    // it leads to the other database and not to db.
    ASSERT_TRUE(dialog.Connection());
    EXPECT_EQ(dialog.Connection()->GetText(QStringLiteral("Max(NA) From Opr Where OPNO='005'")), QStringLiteral("李四"));
    SetQoDb(nullptr);
}

// The operator check both logins share: an unknown code and a wrong password read alike and
// both count against the code in the throttle; an operator who has left is refused without
// a count, and a pass forgives the code's earlier failures.
TEST_P(OperatorTest, TheLoginCheckCountsUnknownCodesAndWrongPasswordsAlike)
{
    addOperator(&db, QStringLiteral("102"), QStringLiteral("会计"), QStringLiteral("abc123"));
    addOperator(&db, QStringLiteral("103"), QStringLiteral("出纳"), QStringLiteral("pass"));
    ASSERT_TRUE(COpr::SetLeft(&db, QStringLiteral("103"), true));
    // The lines depend on their order, since failures add up per code: 102 goes to 1, then 2, and
    // back to 0 when it passes. 555 has no row and still counts 1. 103 gives the right password
    // but has left, and an empty code has nothing to count against, so both stay at 0.
    const struct {
        const char* code;
        const char* password;
        COprLoginCheck::Result result;
        int failures;
    } tries[] = {
        {"102", "wrong", COprLoginCheck::Refused, 1}, {"102", "", COprLoginCheck::Refused, 2},
        {"102", "ABC123", COprLoginCheck::Passed, 0}, {"555", "abc123", COprLoginCheck::Refused, 1},
        {"103", "pass", COprLoginCheck::HasLeft, 0},  {"", "abc123", COprLoginCheck::NoCode, 0},
    };
    CLoginThrottle& throttle = CLoginThrottle::Shared();
    QStringList keys;
    for (const auto& t : tries) {
        // A new check object is made for each try, so the count that grows from 1 to 2 must live
        // in the shared throttle and be found again by the key.
        COprLoginCheck check(kind, QString(), QStringLiteral("登录检查"), QString::fromLatin1(t.code));
        EXPECT_EQ(check.Check(&db, QString::fromLatin1(t.password)), t.result) << t.code << ' ' << t.password;
        EXPECT_EQ(throttle.Failures(check.ThrottleKey()), t.failures) << t.code << ' ' << t.password;
        // A text for the user exists for each result in the table except Passed.
        EXPECT_EQ(COprLoginCheck::RefusalText(t.result).isEmpty(), t.result == COprLoginCheck::Passed);
        keys << check.ThrottleKey();
    }
    // The throttle is shared by the whole process, so a failure left behind, such as the one of
    // 555, would reach later tests.
    for (const QString& key : std::as_const(keys))
        throttle.Succeeded(key);
}
