#include "foundation/database/QoDbDriver.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"

#include "DbTestFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sqlite3.h>

using Transactions = EngineTest;

TEST_P(Transactions, CommitWritesAndShowsItsMessage)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_TRUE(db.IsInTransaction());
    EXPECT_FALSE(db.GetShowErrors());
    EXPECT_TRUE(db.Execute("Insert Into T(A) Values(1)"));
    db.SetCommitMessage("凭证已保存！");
    EXPECT_TRUE(db.CommitTrans());
    EXPECT_FALSE(db.IsInTransaction());
    // The flag is what it was before: off, as a connection starts.
    EXPECT_FALSE(db.GetShowErrors());
    EXPECT_EQ(rec.messages, QStringList{"凭证已保存！"});
    EXPECT_EQ(count("T"), 1);
}

// The error that breaks a transaction is shown once, by the rollback, after the data is back.
TEST_P(Transactions, AnErrorInsideIsShownOnceByTheRollback)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_TRUE(db.Execute("Insert Into T(A) Values(1)"));
    EXPECT_FALSE(db.Execute("Insert Into Nowhere(A) Values(2)"));
    EXPECT_TRUE(rec.messages.isEmpty());
    // On the server the failed transaction takes nothing more; the cause stays the last error.
    EXPECT_EQ(db.Execute("Insert Into T(A) Values(3)"), !isPg());
    EXPECT_TRUE(db.GetErrorDetail().contains("Insert Into Nowhere(A) Values(2)")) << db.GetErrorDetail().toStdString();
    EXPECT_TRUE(db.RollbackTrans(true));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages.first(), db.GetLastError());
    EXPECT_TRUE(rec.messages.first().contains("Nowhere", Qt::CaseInsensitive)) << rec.messages.first().toStdString();
    EXPECT_FALSE(rec.messages.first().contains("Insert Into"));
    EXPECT_FALSE(db.GetShowErrors());
    EXPECT_EQ(count("T"), 0);
}

TEST_P(Transactions, RollbackWithoutShowShowsNothing)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_FALSE(db.Execute("Insert Into Nowhere(A) Values(2)"));
    EXPECT_TRUE(db.RollbackTrans(false));
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_FALSE(db.GetShowErrors());
    EXPECT_FALSE(db.GetLastError().isEmpty());
}

// A server transaction cannot be committed after a failed statement: the commit says why
// and nothing is written. An SQLite transaction goes on after a failed statement. A connection
// whose flag is on shows the reason once; by default it is only recorded.
TEST_P(Transactions, CommitAfterAFailedStatement)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    for (const bool show : {false, true}) {
        rec.messages.clear();
        db.SetShowErrors(show);
        ASSERT_TRUE(db.BeginTrans());
        EXPECT_FALSE(db.Execute("Insert Into Nowhere(A) Values(2)"));
        EXPECT_EQ(db.CommitTrans(), !isPg());
        EXPECT_TRUE(db.GetLastError().contains("Nowhere", Qt::CaseInsensitive)) << db.GetLastError().toStdString();
        EXPECT_EQ(rec.messages.size(), isPg() && show ? 1 : 0) << show;
        EXPECT_EQ(db.GetShowErrors(), show);
    }
    db.SetShowErrors(false);
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_TRUE(db.Execute("Insert Into T(A) Values(1)"));
    EXPECT_FALSE(db.Execute("Insert Into Nowhere(A) Values(2)"));
    EXPECT_EQ(db.CommitTrans(), !isPg());
    EXPECT_EQ(count("T"), isPg() ? 0 : 1);
    EXPECT_FALSE(db.IsInTransaction());
}

// A begin inside a transaction must not throw the outer work away; each nested level ends
// with its own commit or rollback.
TEST_P(Transactions, NestedLevelsKeepTheOuterWork)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_TRUE(db.Execute("Insert Into T(A) Values(1)"));

    ASSERT_TRUE(db.BeginTrans());
    EXPECT_TRUE(db.Execute("Insert Into T(A) Values(2)"));
    EXPECT_FALSE(db.Execute("Insert Into Nowhere(A) Values(2)"));
    EXPECT_TRUE(db.RollbackTrans(false));
    EXPECT_TRUE(db.IsInTransaction());

    ASSERT_TRUE(db.BeginTrans());
    EXPECT_TRUE(db.Execute("Insert Into T(A) Values(3)")) << db.GetLastError().toStdString();
    EXPECT_TRUE(db.CommitTrans());
    EXPECT_TRUE(db.IsInTransaction());
    EXPECT_FALSE(db.GetShowErrors());
    EXPECT_EQ(count("T"), 2);

    EXPECT_TRUE(db.CommitTrans());
    EXPECT_FALSE(db.IsInTransaction());
    EXPECT_EQ(scalar("Select Sum(A) From T"), "4");
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();

    // A failed nested level shown by its rollback is not shown again by the outer one.
    ASSERT_TRUE(db.BeginTrans());
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_FALSE(db.Execute("Insert Into Nowhere(A) Values(2)"));
    EXPECT_TRUE(db.RollbackTrans(true));
    EXPECT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(db.RollbackTrans(true));
    EXPECT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(scalar("Select Sum(A) From T"), "4");
}

// Only a lost server connection is retried, never an ordinary statement error: a retried
// statement that had partly run would run twice.
TEST_P(Transactions, AnOrdinaryErrorIsNotRetried)
{
    ASSERT_TRUE(db.Execute("Create Temp Table TMP(A \aLong\b)"));
    ASSERT_TRUE(db.Execute("Insert Into TMP(A) Values(1)"));
    EXPECT_FALSE(db.Execute("Insert Into TMP(B) Values(1)"));
    EXPECT_FALSE(db.GetLastError().isEmpty());
    EXPECT_FALSE(db.IsRetrying());
    // A reconnect would have lost the temporary table.
    EXPECT_EQ(count("TMP"), 1);
}

TEST_P(Transactions, FileTransactionRollsBackEverything)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    ASSERT_TRUE(db.Execute("Insert Into T(A) Values(1)"));
    ASSERT_TRUE(db.BeginFileTrans());
    EXPECT_TRUE(db.IsSingleUser());
    EXPECT_TRUE(db.Execute("Create Table NEWT(B \aLong\b)"));
    EXPECT_TRUE(db.Execute("Insert Into T(A) Values(2)"));
    if (!isPg()) {
        EXPECT_TRUE(QFile::exists(catalog + "qoroll"));
    }
    EXPECT_FALSE(db.Execute("Insert Into Nowhere(A) Values(2)"));
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_TRUE(db.RollbackFileTrans(true));
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages.first().contains("Nowhere", Qt::CaseInsensitive));
    EXPECT_TRUE(db.IsOpen());
    EXPECT_FALSE(db.IsSingleUser());
    EXPECT_EQ(count("T"), 1);
    EXPECT_EQ(scalar("Select Count(*) From NEWT"), "<error>");
    EXPECT_FALSE(QFile::exists(catalog + "qoroll"));
    CQodbs other;
    EXPECT_TRUE(openOther(other));
}

TEST_P(Transactions, FileTransactionCommits)
{
    ASSERT_TRUE(db.BeginFileTrans());
    EXPECT_TRUE(db.Execute("Create Table NEWT(B \aLong\b)"));
    EXPECT_TRUE(db.Execute("Insert Into NEWT(B) Values(7)"));
    EXPECT_TRUE(db.CommitFileTrans());
    EXPECT_FALSE(db.IsSingleUser());
    EXPECT_FALSE(QFile::exists(catalog + "qoroll"));
    CQodbs other;
    ASSERT_TRUE(openOther(other));
    EXPECT_EQ(scalar("Select B From NEWT", &other), "7");
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
}

// The last statement of a transaction that waits for a lock: the outermost transaction ends
// with it, committed, the work before it kept with its own, and the lock given up.
TEST_P(Transactions, TheStatementUnderALockCommitsWithIt)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    ASSERT_TRUE(db.Execute("Create Unique Index T_1 On T(A)"));
    CQodbs other;
    ASSERT_TRUE(openOther(other));
    const QString insert = QStringLiteral("Insert Into T(A) Values(?) Returning A");
    QStringList row;
    {
        CQoTransaction trans(&db);
        ASSERT_TRUE(trans);
        ASSERT_TRUE(db.Execute("Insert Into T(A) Values(1)"));
        db.SetCommitMessage("已保存");
        ASSERT_TRUE(db.KeepCommand(insert, {2})) << db.GetLastError().toStdString();
        ASSERT_EQ(trans.RunUnderLock(QStringLiteral("numbering"), insert, {2}, row), 1) << db.GetLastError().toStdString();
        EXPECT_FALSE(trans.IsOpen());
        EXPECT_FALSE(db.IsInTransaction());
        EXPECT_FALSE(db.IsEngineInTransaction());
    }
    EXPECT_EQ(row, QStringList{"2"});
    EXPECT_EQ(rec.messages, QStringList{"已保存"});
    EXPECT_EQ(scalar("Select Sum(A) From T", &other), "3");
    if (isPg()) {
        EXPECT_EQ(scalar("Select pg_try_advisory_xact_lock(hashtext('numbering'))", &other), "true");
    }
}

// A statement that fails under the lock is undone alone: the transaction goes on with what it
// did before, holding the lock, and takes further statements; nothing is committed meanwhile.
TEST_P(Transactions, AStatementFailingUnderALockIsUndoneAloneAndKeepsTheLock)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    ASSERT_TRUE(db.Execute("Create Unique Index T_1 On T(A)"));
    CQodbs other;
    ASSERT_TRUE(openOther(other));
    CQoShowErrors quiet(&db, false);
    {
        CQoTransaction trans(&db);
        ASSERT_TRUE(trans);
        ASSERT_TRUE(db.Execute("Insert Into T(A) Values(1)"));
        QStringList row;
        // The key 1 is taken: the insert fails.
        EXPECT_EQ(trans.RunUnderLock(QStringLiteral("numbering"), QStringLiteral("Insert Into T(A) Values(?) Returning A"),
                                     {1}, row),
                  0);
        EXPECT_TRUE(row.isEmpty());
        EXPECT_FALSE(db.GetLastError().isEmpty());
        EXPECT_TRUE(trans.IsOpen());
        EXPECT_EQ(db.GetTransactionDepth(), 1);
        if (isPg()) {
            EXPECT_EQ(scalar("Select pg_try_advisory_xact_lock(hashtext('numbering'))", &other), "false");
            EXPECT_EQ(scalar("Select Count(*) From T", &other), "0");
        }
        EXPECT_TRUE(db.Execute("Insert Into T(A) Values(5)")) << db.GetLastError().toStdString();
        ASSERT_TRUE(trans.Commit()) << db.GetLastError().toStdString();
    }
    EXPECT_EQ(scalar("Select Sum(A) From T", &other), "6");
}

// Inside a caller's transaction the statement runs in the nested level, which stays open for
// its own commit; the caller's rollback undoes it.
TEST_P(Transactions, ANestedLevelRunsTheStatementUnderALockAndStaysOpen)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    {
        CQoTransaction outer(&db);
        ASSERT_TRUE(outer);
        {
            CQoTransaction inner(&db);
            ASSERT_TRUE(inner);
            QStringList row;
            ASSERT_EQ(inner.RunUnderLock(QStringLiteral("numbering"), QStringLiteral("Insert Into T(A) Values(?) Returning A"),
                                         {4}, row),
                      1)
                << db.GetLastError().toStdString();
            EXPECT_EQ(row, QStringList{"4"});
            EXPECT_TRUE(inner.IsOpen());
            EXPECT_EQ(db.GetTransactionDepth(), 2);
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_EQ(scalar("Select Sum(A) From T"), "4");
        outer.Rollback(false);
    }
    EXPECT_EQ(count("T"), 0);
}

// A statement run under the lock save after save, by the statement its connection keeps for
// it, writes and returns each run's own values, also inside a caller's transaction; past the
// statements a connection keeps, a statement under the lock is sent with its values as it is.
// On a server the plans the server makes of a statement's first runs are made when the
// connection readies it, before the lock: the runs under the lock take the plan chosen then.
TEST_P(Transactions, AStatementUnderALockRunsAgainAndAgainWithItsOwnValues)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    const QString insert = QStringLiteral("Insert Into T(A) Select ? Where ? > 0 Returning A");
    const QString plans = QStringLiteral("Select custom_plans || '/' || generic_plans From pg_prepared_statements "
                                         "Where statement Like 'Insert Into T(A) Select $1%'");
    for (int a = 1; a <= 8; ++a) {
        CQoTransaction trans(&db);
        ASSERT_TRUE(trans);
        QStringList row;
        ASSERT_EQ(trans.RunUnderLock(QStringLiteral("numbering"), insert, {a, a}, row), 1)
            << a << db.GetLastError().toStdString();
        EXPECT_EQ(row, QStringList{QString::number(a)});
        EXPECT_FALSE(trans.IsOpen());
        // Five plans with the values and the generic one, all before the first run, which
        // takes the generic plan as the later runs do.
        if (isPg() && a == 1) {
            EXPECT_EQ(scalar(plans), "5/2");
        }
    }
    EXPECT_EQ(scalar("Select Sum(A) From T"), "36");
    if (isPg()) {
        EXPECT_EQ(scalar(plans), "5/9");
    }
    {
        CQoTransaction outer(&db);
        ASSERT_TRUE(outer);
        CQoTransaction inner(&db);
        ASSERT_TRUE(inner);
        QStringList row;
        ASSERT_EQ(inner.RunUnderLock(QStringLiteral("numbering"), insert, {9, 9}, row), 1)
            << db.GetLastError().toStdString();
        EXPECT_EQ(row, QStringList{"9"});
        EXPECT_TRUE(inner.Commit());
        EXPECT_TRUE(outer.Commit());
    }
    for (int i = 0; i < 70; ++i)
        ASSERT_TRUE(db.KeepCommand(QStringLiteral("Select %1 + ?").arg(i), {1})) << i << db.GetLastError().toStdString();
    CQoTransaction trans(&db);
    ASSERT_TRUE(trans);
    QStringList row;
    ASSERT_EQ(trans.RunUnderLock(QStringLiteral("numbering"), QStringLiteral("Insert Into T(A) Values(? * 10) Returning A"),
                                 {5}, row),
              1)
        << db.GetLastError().toStdString();
    EXPECT_EQ(row, QStringList{"50"});
    EXPECT_FALSE(trans.IsOpen());
    EXPECT_EQ(scalar("Select Sum(A) From T"), "95");
}

// What the plans made before the lock cannot take changes nothing of the runs: a value its type
// refuses (on a server) fails the run alone, the transaction going on with the lock; a text
// holding any character, also a separator or a quote, is written as it is.
TEST_P(Transactions, ValuesThePlansBeforeTheLockCannotTakeRunAsAnyOther)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b, B Varchar(20))"));
    CQoShowErrors quiet(&db, false);
    const QString texts[] = {QStringLiteral("a\x1f" "b"), QStringLiteral("it's \x1f"), QString()};
    const QString insert = QStringLiteral("Insert Into T(A,B) Values(?,?) Returning B");
    {
        CQoTransaction trans(&db);
        ASSERT_TRUE(trans);
        CQoTransaction inner(&db);
        ASSERT_TRUE(inner);
        QStringList row;
        if (isPg()) {
            EXPECT_EQ(inner.RunUnderLock(QStringLiteral("numbering"),
                                         QStringLiteral("Insert Into T(A,B) Values(Cast(? As Integer),'x') Returning A"),
                                         {QStringLiteral("not a number")}, row),
                      0);
            EXPECT_TRUE(row.isEmpty());
            EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("not a number"))) << db.GetLastError().toStdString();
            EXPECT_TRUE(inner.IsOpen());
        }
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(inner.RunUnderLock(QStringLiteral("numbering"), insert, {i + 1, texts[i]}, row), 1)
                << i << db.GetLastError().toStdString();
            EXPECT_EQ(row.value(0), texts[i]) << i;
        }
        EXPECT_TRUE(inner.Commit());
        ASSERT_TRUE(trans.Commit()) << db.GetLastError().toStdString();
    }
    EXPECT_EQ(scalar("Select Sum(A) From T"), "6");
    QStringList written;
    ASSERT_EQ(db.QueryColumns(QStringLiteral("Select B From T Order By A"), &written, 1), 3);
    EXPECT_EQ(written, QStringList(std::begin(texts), std::end(texts)));
}

// The same text run kept with values of another kind is readied for them: bytes and a text
// that reads as bytes are each taken as what they are.
TEST_P(Transactions, AKeptTextWithValuesOfAnotherKindIsReadiedForThem)
{
    const QString sql = QStringLiteral("Select Length(?) As N");
    const struct {
        QVariant value;
        QString length;
    } cases[] = {{QByteArray("\0ab", 3), "3"}, {QStringLiteral("\\x41"), "4"}, {QByteArray("\\x41"), "4"}};
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            QStringList row;
            ASSERT_EQ(db.RunCommandReturning(sql, {c.value}, row, true), 1) << db.GetLastError().toStdString();
            EXPECT_EQ(row, QStringList{c.length}) << c.value.toString().toStdString() << " round " << round;
        }
    }
}

QOLT_ENGINE_SUITE(Transactions);

// The copy of a data file is made through the engine while the file is held exclusively.
using FileTransactions = EngineTest;

TEST_P(FileTransactions, FailedCopyMeansNoTransaction)
{
    QDir().mkpath(catalog + "qoroll");
    EXPECT_FALSE(db.BeginFileTrans());
    EXPECT_EQ(db.GetLastError(), "开启事务失败");
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_FALSE(db.IsOpen());
}

TEST_P(FileTransactions, LostCopyMeansNoRollback)
{
    ASSERT_TRUE(db.BeginFileTrans());
    EXPECT_TRUE(db.Execute("Create Table NEWT(B \aLong\b)"));
    ASSERT_TRUE(QFile::remove(catalog + "qoroll"));
    EXPECT_FALSE(db.RollbackFileTrans(true));
    EXPECT_EQ(rec.messages, QStringList{"回滚事务失败"});
    EXPECT_EQ(db.GetLastError(), "回滚事务失败");
    EXPECT_FALSE(db.IsOpen());
}

TEST_P(FileTransactions, OthersAreKeptOutMeanwhile)
{
    ASSERT_TRUE(db.BeginFileTrans());
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(catalog.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(h, "select count(*) from sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
    EXPECT_TRUE(db.CommitFileTrans());
}

// The copy is the SQLite data file's own business; a server database uses its transactions.
INSTANTIATE_TEST_SUITE_P(Engines, FileTransactions, ::testing::Values(int(QoDbLocal)), EngineName);

// Losing the server connection is survived outside a transaction, without a message.
class LostConnection : public EngineTest {
protected:
    void killOwnSession()
    {
        ASSERT_TRUE(PgTestServer::shared().exec(
            "postgres", "select pg_terminate_backend(pid) from pg_stat_activity where datname='" + catalog + "'"));
    }
};

TEST_P(LostConnection, OutsideATransactionTheStatementIsRunAgain)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    killOwnSession();
    EXPECT_TRUE(db.Execute("Insert Into T(A) Values(1)")) << db.GetLastError().toStdString();
    EXPECT_FALSE(db.IsRetrying());
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    EXPECT_EQ(count("T"), 1);
}

// A transaction keeps the open session; one the server ended since the last statement is
// found at the begin and the transaction begins on a new one, without a message.
TEST_P(LostConnection, ATransactionBeginsOnANewSessionWhenTheOldOneWasEnded)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    for (int round = 1; round <= 2; ++round) {
        killOwnSession();
        ASSERT_TRUE(db.BeginTrans()) << db.GetLastError().toStdString();
        EXPECT_TRUE(db.Execute(QStringLiteral("Insert Into T(A) Values(%1)").arg(round)));
        ASSERT_TRUE(db.CommitTrans()) << db.GetLastError().toStdString();
    }
    EXPECT_FALSE(db.IsRetrying());
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    EXPECT_EQ(scalar("Select Sum(A) From T"), "3");
}

TEST_P(LostConnection, InsideATransactionNothingIsRetried)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    ASSERT_TRUE(db.BeginTrans());
    EXPECT_TRUE(db.Execute("Insert Into T(A) Values(1)"));
    killOwnSession();
    EXPECT_FALSE(db.Execute("Insert Into T(A) Values(2)"));
    EXPECT_TRUE(rec.messages.isEmpty());
    db.RollbackTrans(true);
    EXPECT_EQ(rec.messages.size(), 1);
    EXPECT_FALSE(db.IsInTransaction());
    // The next statement outside a transaction finds its way back.
    EXPECT_TRUE(db.Execute("Insert Into T(A) Values(3)")) << db.GetLastError().toStdString();
    EXPECT_EQ(scalar("Select Sum(A) From T"), "3");
}

// A read kept on the lost session is read again on a new one, and kept there from then on.
TEST_P(LostConnection, AKeptReadIsReadAgainOnTheNewSession)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b,B Varchar(4))"));
    ASSERT_TRUE(db.Execute("Insert Into T(A,B) Values(1,'一')"));
    ASSERT_TRUE(db.Execute("Insert Into T(A,B) Values(2,'二')"));
    const auto read = [this](int a) {
        QString seen = QStringLiteral("<none>");
        const int n = db.ForEachKeptRow(QStringLiteral("Select B From T Where A=?"), {a},
                                        [&seen](const CQoRowView& row) { seen = QString::fromUtf8(row.Text(0)); });
        return n < 0 ? QStringLiteral("<error>") : seen;
    };
    EXPECT_EQ(read(1), QStringLiteral("一"));
    killOwnSession();
    EXPECT_EQ(read(2), QStringLiteral("二")) << db.GetLastError().toStdString();
    EXPECT_EQ(read(1), QStringLiteral("一")) << db.GetLastError().toStdString();
    EXPECT_FALSE(db.IsRetrying());
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, LostConnection, ::testing::Values(int(QoDbServer)), EngineName);
