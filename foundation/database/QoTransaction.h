#pragma once

#include <QStringList>
#include <QVariant>

class CQodbs;

// A transaction as a scope: it begins when it is made and is undone when it goes out of
// scope, by an early return or an exception alike, unless Commit() was called first. Made
// inside an open transaction it is a nested level (a savepoint) that only its own work
// depends on. When it ends, the connection's show-errors flag is what it was before the
// transaction began. It shows nothing unless asked: the error that undid it stays the
// connection's last error, for the dialog or command that called the operation to show.
//
//     CQoTransaction trans(db);
//     if (!trans)
//         return false;
//     if (!writeEverything(db))
//         return false;            // rolled back here; the caller shows GetLastError()
//     return trans.Commit();
class CQoTransaction {
public:
    enum Kind {
        Ordinary,   // BeginTrans
        Logged,     // BeginLoggedTrans: an ordinary one that writes its log line
        SingleUser, // BeginTrans(true): nobody else uses the data file meanwhile
        Atomic,     // BeginAtomic: a group of statements kept or undone quietly
        WholeFile,  // BeginFileTrans: an SQLite data file is copied aside until the end
    };

    // Who shows the error that ends the transaction without its work: the caller, reading the
    // connection's last error (the default), or the transaction itself, once: a begin that
    // failed, the cause of the rollback, a commit that failed. A dialog or command that owns
    // its transaction and has nothing to add lets it show.
    enum Errors { CallerShows, ShowErrors };

    explicit CQoTransaction(CQodbs* db, Kind kind = Ordinary, Errors errors = CallerShows);
    CQoTransaction(CQodbs* db, Errors errors)
        : CQoTransaction(db, Ordinary, errors)
    {
    }
    ~CQoTransaction();
    CQoTransaction(const CQoTransaction&) = delete;
    CQoTransaction& operator=(const CQoTransaction&) = delete;

    // The transaction began and has not ended yet.
    bool IsOpen() const { return m_open; }
    explicit operator bool() const { return m_open; }

    // Whether the rollback (at the end of the scope, by Rollback(), or the one a failed commit
    // makes) shows the error that caused it, the last error of the connection, once. Off by
    // default; a dialog that owns the transaction may switch it on. A rollback forced by an
    // exception shows nothing.
    void SetShowOnRollback(bool show) { m_show = show; }

    // Keeps the work. Levels begun inside this one and left open are undone first. However
    // the commit goes, the transaction has ended afterwards: a failed commit undid the work.
    bool Commit();
    // The last statement of the transaction, which has to wait for the lock of key (see
    // CQodbs::RunUnderLock): an outermost transaction commits with it, sent to the server
    // together, and has ended when it ran; a nested level runs it and stays open for Commit().
    // 1 when it ran, its first row in row; 0 when the statement failed and was undone, the
    // transaction open and holding the lock; -1 when it failed otherwise.
    int RunUnderLock(const QString& key, const QString& sql, const QVariantList& values, QStringList& row);
    // Undoes the work now (with the show choice above, or the one given).
    bool Rollback();
    bool Rollback(bool show);

private:
    bool levelGone() const;
    void unwindInnerLevels();
    void restoreFlag();

    CQodbs* m_db;
    Kind m_kind;
    int m_exceptions = 0;
    int m_level = 0;
    bool m_open = false;
    bool m_show = false;
    bool m_flag = false;
};

// Sets the connection's show-errors flag for a scope and puts it back on every path. Switched
// off, it also holds back everything the connection would show meanwhile, even what a caller
// asks it to show (a rollback told to show, ShowLastError, a commit's notice): batch work and
// worker threads run quiet this way and read the errors from the connection.
class CQoShowErrors {
public:
    CQoShowErrors(CQodbs* db, bool show);
    ~CQoShowErrors();
    CQoShowErrors(const CQoShowErrors&) = delete;
    CQoShowErrors& operator=(const CQoShowErrors&) = delete;

private:
    CQodbs* m_db;
    bool m_old = true;
    bool m_quiet = false;
};

// Holds the connection single-user for a scope (an SQLite data file opened exclusively, a
// server database closed to other connections) and gives it back to everybody on every path.
// A connection that is single-user already stays so. Taking an SQLite data file reopens the
// connection, so the scope is not begun inside a transaction.
class CQoSingleUser {
public:
    explicit CQoSingleUser(CQodbs* db);
    ~CQoSingleUser();
    CQoSingleUser(const CQoSingleUser&) = delete;
    CQoSingleUser& operator=(const CQoSingleUser&) = delete;

    bool IsHeld() const { return m_held; }
    explicit operator bool() const { return m_held; }

private:
    CQodbs* m_db;
    bool m_held = false;
    bool m_taken = false;
};
