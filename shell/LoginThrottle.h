#pragma once

#include <QHash>
#include <QString>

#include <functional>

// Failed logins make the next try for the same operator of the same data file wait: one second
// after the first failure, twice as long after each further one, at most half a minute, and
// nothing once he has logged in. Codes that name nobody count the same way, so the wait never
// tells whether an operator exists. The failures are kept in this program's memory only:
// whoever fails elsewhere can never shut the administrator out, and here nobody is locked
// out, only slowed down.
class CLoginThrottle {
public:
    // Milliseconds of a steady clock.
    using Clock = std::function<qint64()>;
    // Waits so many milliseconds.
    using Sleeper = std::function<void(qint64)>;

    // The program's one throttle.
    static CLoginThrottle& Shared();
    // What a login of the operator on the data file is counted under.
    static QString Key(int kind, const QString& server, const QString& dataFile, const QString& code);
    // The wait owed after so many failures in a row (0 for none).
    static qint64 DelayAfter(int failures);

    // Milliseconds the key must still wait before its password may be checked.
    qint64 WaitLeft(const QString& key) const;
    // Waits out WaitLeft through the sleeper; the milliseconds waited.
    qint64 WaitForTurn(const QString& key);
    void Failed(const QString& key);
    void Succeeded(const QString& key);
    int Failures(const QString& key) const;

    // Replaces the clock and the sleeper (empty ones restore the real ones) and forgets every
    // failure.
    void SetClock(Clock clock, Sleeper sleeper);

private:
    qint64 now() const;

    struct Entry {
        int failures = 0;
        qint64 notBefore = 0;
    };
    QHash<QString, Entry> m_entries;
    Clock m_clock;
    Sleeper m_sleeper;
};
