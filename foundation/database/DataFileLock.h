#pragma once

#include <QString>

// Advisory file locks (flock) that tell whether a local data file is in use by a program.
//
// Every connection to an SQLite data file holds a shared lock on it from its opening to its
// closing; shared locks never stand in each other's way, so reading and working together go
// on as before. Whoever must have a data file alone (to delete it, or to change it under
// nobody's feet) takes the exclusive lock without waiting and is refused while anybody holds
// the shared one.
//
// The process counts as one user: its own holders are counted here, and one descriptor per
// file carries the lock for all of them. The descriptor is closed when the last holder of the
// process lets go and nobody has the file alone: closing any descriptor of a file drops the
// engine's own POSIX locks that this process holds on it, and by then no connection of the
// process has the file open any more. So no file stays open after the work on it has ended.

// The holder (a connection's name) takes the shared lock on path. False when another process
// has the file alone; a file that cannot be opened for locking is not held and counts as free.
bool HoldDataFileShared(const QString& holder, const QString& path);
// Lets go of the holder's shared lock, if it has one.
void ReleaseDataFileHold(const QString& holder);

// The exclusive lock for the life of the object. Refused while any connection (of this
// process or another) holds the file.
class CQoDataFileAlone {
public:
    explicit CQoDataFileAlone(const QString& path);
    ~CQoDataFileAlone();
    CQoDataFileAlone(const CQoDataFileAlone&) = delete;
    CQoDataFileAlone& operator=(const CQoDataFileAlone&) = delete;

    bool IsHeld() const { return m_held; }
    explicit operator bool() const { return m_held; }
    // The file has been removed or moved away: the lock and its descriptor go with it.
    void Forget();

private:
    QString m_key;
    bool m_held = false;
};
