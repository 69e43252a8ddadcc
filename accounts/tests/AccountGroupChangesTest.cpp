/*
 * Deletes and renumbers auxiliary groups in a database and checks what becomes of the accounts,
 * groups, subjects and book rows that refer to them. The helpers insert the rows a case needs,
 * deleteGroup and renumber each run one change in its own transaction, and snapshot turns the
 * tables into text, so that a failed change can be compared with the state before it.
 */
#include "AccountsAppFixture.h"

#include "foundation/database/QoTransaction.h"

#include <gtest/gtest.h>

// Deleting and renumbering auxiliary groups with the accounting modules registered: the
// general-ledger accounts, the group table, the subject tables and the accounting book.
class AccountGroupChangesTest : public AccountsAppTest {
protected:
    void SetUp() override
    {
        AccountsAppTest::SetUp();
        // A failed ASSERT or a skip in the base SetUp returns from that function alone, so without
        // this test the set-up would go on with a fixture that is not ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        SetQoDb(&db);
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
        // These are the groups whose subjects the cases insert or move; a case that uses subjects
        // of another group needs its table added here.
        for (int g : {5, 7, 8})
            ASSERT_TRUE(db.CreateTable(CQoPrj().BuildTableDef(QoAccountSubjects + g))) << db.GetLastError().toStdString();
        // The book gets one column per group, K0 upwards. The empty default lets a case insert a
        // row by naming just the account and the one code it needs.
        QString columns;
        for (int g = 0; g < kQoAuxGroups; ++g)
            columns += QStringLiteral(", K%1 varchar(20) Default ''").arg(g);
        ASSERT_TRUE(db.Execute(QStringLiteral("Create Table CWBOOK1 (KNO varchar(30)%1)").arg(columns)));
    }

    void group(const QString& code, const QString& name)
    {
        CQoPrj row(code, QString(), name, 1, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(row, &db, QoAccountGroups), 1) << db.GetLastError().toStdString();
    }
    void subject(int g, const QString& code)
    {
        // The second argument fills both places marked %2, so P01 becomes the code and also part
        // of the name, 项目P01.
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into CWPRG_FZ%1(HDO,KNO,FNO,NA,F) Values('','%2','','项目%2',1)")
                                   .arg(g)
                                   .arg(code)));
    }

    // Deletes the group in its own transaction as the list does; the error text, empty when done.
    QString deleteGroup(const QString& code)
    {
        CQoTransaction trans(&db);
        trans.SetShowOnRollback(false);
        CQoPrj record;
        // Clears an earlier error, so that a text found after a failure belongs to this deletion.
        db.SetErrorText(QString());
        if (record.DeleteRecord(&db, QoAccountGroups, QString(), code, false) > 0 && trans.Commit())
            return QString();
        // The text is fetched before the rollback, which could replace it. A failure without a
        // text becomes "?", because an empty result stands for success.
        const QString error = db.GetLastError();
        trans.Rollback();
        return error.isEmpty() ? QStringLiteral("?") : error;
    }

    // Gives the group a new code in one transaction; true when committed.
    bool renumber(const QString& from, const QString& to)
    {
        CQoTransaction trans(&db);
        trans.SetShowOnRollback(false);
        CQoPrj old;
        if (old.FindByUnitCode(&db, QoAccountGroups, QString(), from, 0) != 1)
            return false;
        // old keeps the row as it was stored and changed is a copy with the new code; ModifyQuiet
        // is given both, so the change of code shows in the pair.
        CQoPrj changed(old);
        changed.SetCode(to);
        if (changed.ModifyQuiet(&db, QoAccountGroups, old) && trans.Commit())
            return true;
        trans.Rollback();
        return false;
    }

    // Every row of the tables the changes touch, to tell that nothing changed.
    QStringList snapshot()
    {
        QStringList out;
        const QStringList queries{
            "Select KNO,CK,MZ From CWPRG10 Order By KNO",
            "Select KNO,NA From CWPRG_FZ_GRP Order By KNO",
            "Select KNO From CWPRG_FZ5 Order By KNO",
            "Select KNO,K5,K8 From CWBOOK1 Order By KNO",
        };
        for (const QString& sql : queries) {
            QStringList cols[3];
            const int n = db.QueryColumns(sql, cols, 3);
            // value() gives an empty text where a query has fewer than three columns, so a subject
            // S01 is listed as "S01||". A negative count from a failed query adds no rows.
            for (int i = 0; i < n; ++i)
                out << cols[0].value(i) + u'|' + cols[1].value(i) + u'|' + cols[2].value(i);
            // The separator marks where a table ends, so a row that moves from one table to
            // another also changes the result.
            out << QStringLiteral("--");
        }
        return out;
    }

    void accountWithColumns(const QString& code, const QString& ck, const QString& mz)
    {
        account(code, "0000000", ck);
        ASSERT_TRUE(db.Execute(QStringLiteral("Update CWPRG10 Set MZ='%1' Where KNO='%2'").arg(mz, code)));
    }
};

TEST_P(AccountGroupChangesTest, GroupsInUseAreNotDeleted)
{
    group("07", "项目");
    subject(7, "P01");
    // The obstacles are met one after the other: a fixed group is refused outright, then 07
    // because of its subject, and once that is gone because of account 1122, whose mode text
    // "00000001" has its 1 at place 7.
    EXPECT_EQ(deleteGroup("03"), QStringLiteral("不能删除固定的辅助科目组！"));
    EXPECT_EQ(deleteGroup("07"), QStringLiteral("此辅助科目组已设置辅助科目！"));
    ASSERT_TRUE(db.Execute("Delete From CWPRG_FZ7"));
    account("1122", "0000000", "00000001");
    EXPECT_EQ(deleteGroup("07"), QStringLiteral("此组辅助科目已在会计账务科目“1122”中被定义成辅助核算项！"));
    // The refusals must have left both group rows in place.
    EXPECT_EQ(count("CWPRG_FZ_GRP", "Where KNO In ('03','07')"), 2);

    // With place 7 set to 0 no account uses the group any more, and the deletion goes through.
    ASSERT_TRUE(db.Execute("Update CWPRG10 Set CK='0000000' Where KNO='1122'"));
    EXPECT_EQ(deleteGroup("07"), QString());
    EXPECT_EQ(count("CWPRG_FZ_GRP", "Where KNO='07'"), 0);
}

TEST_P(AccountGroupChangesTest, DeletedGroupIsNoLongerAMultiColumnGroup)
{
    group("05", "合同");
    accountWithColumns("5001", "0", "05");
    // MZ holds a group code. This account names another group and shows that only the deleted code
    // is cleared.
    accountWithColumns("5002", "0", "04");
    EXPECT_EQ(deleteGroup("05"), QString());
    EXPECT_EQ(count("CWPRG10", "Where MZ='05'"), 0);
    EXPECT_EQ(count("CWPRG10", "Where MZ='04'"), 1);
}

TEST_P(AccountGroupChangesTest, RenumberedGroupTakesItsModesSubjectsAndCodes)
{
    group("05", "合同");
    subject(5, "S01");
    subject(5, "S02");
    // A leftover row in the table of the new code: the move has to replace the contents of that
    // table, not add to them, so two rows are expected there and not three.
    subject(8, "OLD");
    // The 2 at place 5 is the mode of group 05. After the renumbering it must stand at place 8,
    // beyond the seven characters stored here, and place 5 must no longer hold a mode.
    accountWithColumns("1122", "0000020", "05");
    // An account that uses only group 0 must keep its mode.
    accountWithColumns("1123", "1", "");
    ASSERT_TRUE(db.Execute("Insert Into CWBOOK1(KNO,K5) Values('1122','S01')"));

    ASSERT_TRUE(renumber("05", "08")) << db.GetLastError().toStdString();
    const QString ck = scalar("Select CK From CWPRG10 Where KNO='1122'");
    EXPECT_EQ(ck.mid(8, 1), QStringLiteral("2")) << ck.toStdString();
    EXPECT_TRUE(ck.mid(5, 1).trimmed().isEmpty()) << ck.toStdString();
    EXPECT_EQ(scalar("Select MZ From CWPRG10 Where KNO='1122'"), QStringLiteral("08"));
    EXPECT_EQ(scalar("Select CK From CWPRG10 Where KNO='1123'").left(1), QStringLiteral("1"));
    EXPECT_EQ(count("CWPRG_FZ5"), 0);
    EXPECT_EQ(count("CWPRG_FZ8"), 2);
    EXPECT_EQ(count("CWPRG_FZ8", "Where KNO='OLD'"), 0);
    EXPECT_EQ(scalar("Select K8 From CWBOOK1"), QStringLiteral("S01"));
    // The code is moved to K8, not copied, so K5 ends up empty.
    EXPECT_EQ(scalar("Select K5 From CWBOOK1"), QString());
    EXPECT_EQ(count("CWPRG_FZ_GRP", "Where KNO='08'"), 1);
}

// A statement that fails part-way (the new subject table missing; the book refusing the moved
// code) leaves every row as it was.
TEST_P(AccountGroupChangesTest, FailedRenumberingChangesNothing)
{
    group("05", "合同");
    subject(5, "S01");
    accountWithColumns("1122", "0000020", "05");
    ASSERT_TRUE(db.Execute("Insert Into CWBOOK1(KNO,K5) Values('1122','S01')"));
    const QStringList before = snapshot();

    // Without the table for group 08 the subjects have nowhere to go, and whatever was changed
    // before that point must be undone.
    ASSERT_TRUE(db.Execute("Drop Table CWPRG_FZ8"));
    EXPECT_FALSE(renumber("05", "08"));
    EXPECT_EQ(snapshot(), before);

    // The subject table is back, so the second attempt can fail only at the book.
    ASSERT_TRUE(db.CreateTable(CQoPrj().BuildTableDef(QoAccountSubjects + 8)));
    ASSERT_TRUE(db.Execute("Drop Table CWBOOK1"));
    QString columns;
    for (int g = 0; g < kQoAuxGroups; ++g)
        columns += QStringLiteral(", K%1 varchar(20) Default ''").arg(g);
    // K8 refuses S01, the very code the renumbering moves there from K5. The row inserted next has
    // its code in K5, so it is accepted and equals the one in before, which keeps the comparison
    // valid.
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table CWBOOK1 (KNO varchar(30)%1, Check (K8<>'S01'))").arg(columns)));
    ASSERT_TRUE(db.Execute("Insert Into CWBOOK1(KNO,K5) Values('1122','S01')"));
    EXPECT_FALSE(renumber("05", "08"));
    EXPECT_EQ(snapshot(), before);
}

QOLT_ENGINE_SUITE(AccountGroupChangesTest);
