#include "foundation/database/QoRecordSet.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"

#include "DbTestFixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sqlite3.h>

#include <stdexcept>

namespace {

// Without waiting: a file that another connection holds exclusively is busy at once.
bool guardedFileReadable(const QString& path)
{
    sqlite3* h = nullptr;
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(h, 0);
        ok = sqlite3_exec(h, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(h);
    return ok;
}

// How a guarded block is left without its commit.
enum class Exit { EarlyReturn, Exception };

// Writes a row inside a transaction guard and leaves the block without committing, the way
// a refusal leaves: with its reason as the connection's last error.
bool writeAndLeave(CQodbs& db, CQoTransaction::Kind kind, CQoTransaction::Errors errors, Exit exit, int value)
{
    CQoTransaction trans(&db, kind, errors);
    if (!trans)
        return false;
    if (!db.Execute(QStringLiteral("Insert Into T(A) Values(%1)").arg(value)))
        return false;
    db.SetErrorText(QStringLiteral("原因%1").arg(value));
    if (exit == Exit::Exception)
        throw std::runtime_error("left by an exception");
    return false;
}

void leave(CQodbs& db, CQoTransaction::Kind kind, CQoTransaction::Errors errors, Exit exit, int value)
{
    try {
        writeAndLeave(db, kind, errors, exit, value);
    } catch (const std::runtime_error&) {
    }
}

} // namespace

class TransactionGuards : public EngineTest {
protected:
    // Another user may use the data file now.
    bool othersAllowed()
    {
        if (!isPg())
            return guardedFileReadable(catalog);
        CQodbs other(QoDbServer);
        CQoShowErrors quiet(&other, false);
        return openOther(other);
    }
};

// However a guarded block is left, nothing of it stays: no level, no transaction of the
// engine, no row, no file held, and the show-errors flag as the caller had it. By default the
// reason is only recorded, whatever the flag; a guard told to show its errors shows it once at
// an ordinary rollback, and an exception or a quiet group shows nothing.
TEST_P(TransactionGuards, LeavingABlockUndoesItAndRestoresTheFlag)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    constexpr auto quiet = CQoTransaction::CallerShows;
    constexpr auto shows = CQoTransaction::ShowErrors;
    struct Case {
        CQoTransaction::Kind kind;
        CQoTransaction::Errors errors;
        Exit exit;
        bool showErrors;
        bool shown;
    } cases[] = {
        {CQoTransaction::Ordinary, quiet, Exit::EarlyReturn, false, false},
        {CQoTransaction::Ordinary, quiet, Exit::EarlyReturn, true, false},
        {CQoTransaction::Ordinary, shows, Exit::EarlyReturn, false, true},
        {CQoTransaction::Ordinary, shows, Exit::Exception, true, false},
        {CQoTransaction::SingleUser, shows, Exit::EarlyReturn, true, true},
        {CQoTransaction::SingleUser, shows, Exit::Exception, false, false},
        {CQoTransaction::Atomic, shows, Exit::EarlyReturn, true, false},
        {CQoTransaction::Atomic, shows, Exit::Exception, false, false},
        {CQoTransaction::WholeFile, quiet, Exit::EarlyReturn, false, false},
        {CQoTransaction::WholeFile, shows, Exit::EarlyReturn, true, true},
        {CQoTransaction::WholeFile, shows, Exit::Exception, false, false},
    };
    int value = 0;
    for (const Case& c : cases) {
        ++value;
        const std::string at = "case " + std::to_string(value);
        rec.messages.clear();
        db.SetShowErrors(c.showErrors);
        leave(db, c.kind, c.errors, c.exit, value);
        EXPECT_EQ(db.GetTransactionDepth(), 0) << at;
        EXPECT_FALSE(db.IsEngineInTransaction()) << at;
        EXPECT_FALSE(db.IsSingleUser()) << at;
        EXPECT_EQ(db.GetShowErrors(), c.showErrors) << at;
        EXPECT_EQ(count("T"), 0) << at;
        EXPECT_EQ(rec.messages, c.shown ? QStringList{QStringLiteral("原因%1").arg(value)} : QStringList()) << at;
    }
    db.SetShowErrors(false);
    EXPECT_FALSE(QFile::exists(catalog + "qoroll"));
    EXPECT_TRUE(othersAllowed());
}

// A nested guard left early undoes its own savepoint only; the outer work goes on and is kept.
TEST_P(TransactionGuards, ANestedBlockLeftEarlyKeepsTheOuterWork)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    for (const Exit exit : {Exit::EarlyReturn, Exit::Exception}) {
        CQoTransaction outer(&db);
        ASSERT_TRUE(outer);
        ASSERT_TRUE(db.Execute("Insert Into T(A) Values(1)"));
        leave(db, CQoTransaction::Ordinary, CQoTransaction::ShowErrors, exit, 2);
        leave(db, CQoTransaction::Atomic, CQoTransaction::ShowErrors, exit, 3);
        EXPECT_EQ(db.GetTransactionDepth(), 1);
        EXPECT_FALSE(db.GetShowErrors());
        ASSERT_TRUE(db.Execute("Insert Into T(A) Values(4)")) << db.GetLastError().toStdString();
        EXPECT_TRUE(outer.Commit()) << db.GetLastError().toStdString();
        EXPECT_FALSE(outer.IsOpen());
        EXPECT_FALSE(db.IsEngineInTransaction());
        EXPECT_FALSE(db.GetShowErrors());
    }
    EXPECT_EQ(scalar("Select Sum(A) From T"), "10");
    // The nested ordinary level left early showed its reason; nothing else was shown.
    EXPECT_EQ(rec.messages, QStringList{"原因2"});
}

// A level begun by hand inside a guarded transaction and never ended would take the guard's
// commit for its own and leave the transaction open; the guard undoes it first.
TEST_P(TransactionGuards, ALevelLeftOpenInsideDoesNotOutliveTheGuard)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    {
        CQoTransaction trans(&db);
        ASSERT_TRUE(db.Execute("Insert Into T(A) Values(1)"));
        ASSERT_TRUE(db.BeginTrans());
        ASSERT_TRUE(db.Execute("Insert Into T(A) Values(2)"));
        EXPECT_TRUE(trans.Commit()) << db.GetLastError().toStdString();
    }
    EXPECT_EQ(db.GetTransactionDepth(), 0);
    EXPECT_FALSE(db.IsEngineInTransaction());
    EXPECT_EQ(scalar("Select Sum(A) From T"), "1");

    // Left by an early return: both levels go.
    [&] {
        CQoTransaction trans(&db);
        db.Execute("Insert Into T(A) Values(4)");
        db.BeginAtomic();
        db.Execute("Insert Into T(A) Values(8)");
    }();
    EXPECT_EQ(db.GetTransactionDepth(), 0);
    EXPECT_FALSE(db.IsEngineInTransaction());
    EXPECT_EQ(scalar("Select Sum(A) From T"), "1");
}

// By default the rollback at the end of the scope leaves the cause to the caller. A guard told
// to show its errors shows the cause once, unless told otherwise later, and a rollback forced
// by an exception shows nothing of its own; after a failed begin or commit it shows that once.
TEST_P(TransactionGuards, TheRollbackShowsTheCauseOnceWhenAsked)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    {
        CQoTransaction trans(&db);
        EXPECT_FALSE(db.Execute("Insert Into Nowhere(A) Values(0)"));
    }
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_TRUE(db.GetLastError().contains("Nowhere", Qt::CaseInsensitive));
    {
        CQoTransaction trans(&db, CQoTransaction::ShowErrors);
        EXPECT_FALSE(db.Execute("Insert Into Nowhere(A) Values(1)"));
        EXPECT_TRUE(rec.messages.isEmpty());
    }
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages.first(), db.GetLastError());
    {
        CQoTransaction trans(&db, CQoTransaction::ShowErrors);
        trans.SetShowOnRollback(false);
        EXPECT_FALSE(db.Execute("Insert Into Nowhere(A) Values(2)"));
    }
    try {
        CQoTransaction trans(&db, CQoTransaction::ShowErrors);
        EXPECT_FALSE(db.Execute("Insert Into Nowhere(A) Values(3)"));
        throw std::runtime_error("away");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(db.GetTransactionDepth(), 0);
    EXPECT_FALSE(db.GetShowErrors());

    // A commit that fails is the rollback's cause: shown once.
    rec.messages.clear();
    {
        CQoTransaction trans(&db, CQoTransaction::ShowErrors);
        ASSERT_TRUE(trans);
        ASSERT_TRUE(db.Close());
        ASSERT_TRUE(db.Open(catalog, info));
        db.SetErrorText(QStringLiteral("连接已断开"));
        EXPECT_FALSE(trans.Commit());
    }
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("连接已断开")});
}

// A connection closed inside the scope took its transaction with it; the guard does not
// end somebody else's.
TEST_P(TransactionGuards, AClosedConnectionEndsTheTransactionOnce)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    {
        CQoTransaction trans(&db);
        ASSERT_TRUE(db.Execute("Insert Into T(A) Values(1)"));
        ASSERT_TRUE(db.Close());
        ASSERT_TRUE(db.Open(catalog, info));
        EXPECT_FALSE(trans.Commit());
    }
    EXPECT_EQ(count("T"), 0);
    {
        CQoTransaction outer(&db);
        {
            CQoTransaction inner(&db);
            ASSERT_TRUE(db.Close());
            ASSERT_TRUE(db.Open(catalog, info));
            ASSERT_TRUE(db.BeginTrans());
            ASSERT_TRUE(db.Execute("Insert Into T(A) Values(2)"));
        }
        // The level that took the inner one's place is still there.
        EXPECT_EQ(db.GetTransactionDepth(), 1);
        EXPECT_TRUE(db.CommitTrans());
    }
    EXPECT_EQ(count("T"), 1);
}

QOLT_ENGINE_SUITE(TransactionGuards);

// ---------------------------------------------------------------------------------------------

using ShowErrorGuards = EngineTest;

TEST_P(ShowErrorGuards, TheFlagComesBackOnEveryPath)
{
    for (const bool before : {true, false}) {
        for (const bool inside : {true, false}) {
            db.SetShowErrors(before);
            [&] {
                CQoShowErrors guard(&db, inside);
                EXPECT_EQ(db.GetShowErrors(), inside);
            }();
            EXPECT_EQ(db.GetShowErrors(), before);
            try {
                CQoShowErrors guard(&db, inside);
                throw std::runtime_error("away");
            } catch (const std::runtime_error&) {
            }
            EXPECT_EQ(db.GetShowErrors(), before);
        }
    }
}

// Switched off, nothing of the connection reaches the operator, not even what a transaction
// or a caller asks it to show; the errors stay readable. Outside the scope a connection whose
// flag is on shows again.
TEST_P(ShowErrorGuards, AQuietScopeHoldsBackWhatTransactionsShow)
{
    ASSERT_TRUE(db.Execute("Create Table T(A \aLong\b)"));
    db.SetShowErrors(true);
    {
        CQoShowErrors quiet(&db, false);
        {
            CQoTransaction trans(&db, CQoTransaction::ShowErrors);
            EXPECT_FALSE(db.Execute("Insert Into Nowhere(A) Values(1)"));
        }
        db.ShowLastError();
        EXPECT_FALSE(db.GetLastError().isEmpty());
        EXPECT_FALSE(db.GetShowErrors());
        ASSERT_TRUE(db.BeginTrans());
        db.SetCommitMessage("已保存！");
        EXPECT_TRUE(db.CommitTrans());
        ASSERT_TRUE(db.BeginTrans());
        EXPECT_FALSE(db.Execute("Insert Into Nowhere(A) Values(2)"));
        EXPECT_TRUE(db.RollbackTrans(true));
        // A show-errors scope inside does not lift the quiet one around it.
        CQoShowErrors shown(&db, true);
        EXPECT_FALSE(db.Execute("Selec 1"));
    }
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    EXPECT_TRUE(db.GetShowErrors());
    EXPECT_FALSE(db.Execute("Selec 2"));
    EXPECT_EQ(rec.messages.size(), 1);
}

QOLT_ENGINE_SUITE(ShowErrorGuards);

// ---------------------------------------------------------------------------------------------

using SingleUserGuards = TransactionGuards;

TEST_P(SingleUserGuards, TheDataFileIsGivenBackOnEveryPath)
{
    for (const Exit exit : {Exit::EarlyReturn, Exit::Exception}) {
        try {
            [&] {
                CQoSingleUser exclusive(&db);
                ASSERT_TRUE(exclusive);
                EXPECT_TRUE(db.IsSingleUser());
                EXPECT_FALSE(othersAllowed());
                if (exit == Exit::Exception)
                    throw std::runtime_error("away");
            }();
        } catch (const std::runtime_error&) {
        }
        EXPECT_FALSE(db.IsSingleUser());
        EXPECT_TRUE(othersAllowed());
        EXPECT_TRUE(db.IsOpen());
    }
    // A connection that was single-user already stays so.
    ASSERT_TRUE(db.SetSingleUser(true));
    {
        CQoSingleUser exclusive(&db);
        EXPECT_TRUE(exclusive);
    }
    EXPECT_TRUE(db.IsSingleUser());
    EXPECT_TRUE(db.SetSingleUser(false));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
}

QOLT_ENGINE_SUITE(SingleUserGuards);
