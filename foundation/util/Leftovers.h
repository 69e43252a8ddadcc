#pragma once

#include <QString>

// Files this program writes beside a target under a temporary name (a new data file, an
// export) and the removal of those that a run killed on the way left behind. The writer holds
// an advisory lock (flock) on its file for as long as it writes; the system drops the lock with
// the process however it ends, so a file of our naming that nobody holds is a leftover, whenever
// it was written, and a held one is another copy's work in progress.

// A temporary file of ours, held from its making until Release. The lock is flock's, which
// belongs to this file's own descriptor: SQLite's POSIX locks on the same file neither disturb
// it nor are disturbed by it, and closing another descriptor of the file keeps it.
class CQoHeldFile {
public:
    CQoHeldFile() = default;
    ~CQoHeldFile();
    CQoHeldFile(const CQoHeldFile&) = delete;
    CQoHeldFile& operator=(const CQoHeldFile&) = delete;

    // Makes path as a new empty file with the permission bits mode (an existing file is never
    // taken over) and holds it; false when it could not be made.
    bool Create(const QString& path, int mode = 0600);
    QString FileName() const { return m_path; }
    // Lets the file go and leaves it where it is: from then on any clean-up may take it, so
    // call this once the file has its final name or is removed. Closing the descriptor also
    // ends this process's POSIX locks on the file: a connection to it must be closed first.
    void Release();

private:
    int m_fd = -1;
    QString m_path;
};

// Whether this process holds the file at path (CQoHeldFile), under whatever name it has now.
bool IsHeldByThisProcess(const QString& path);

// Removes from folder every plain file (never a folder or a link) whose whole name matches
// namePattern, a regular expression, and that nobody holds (CQoHeldFile). A name followed by
// "-journal", "-wal" or "-shm" (what a temporary SQLite file leaves beside it) goes with its
// main file, and on its own when the main file is gone. Returns the number of files removed.
int RemoveOwnLeftovers(const QString& folder, const QString& namePattern);

// Makes and holds the temporary file of an export written beside its target in folder.
bool CreateExportTemp(CQoHeldFile& file, const QString& folder);
// The exports' temporary files that nobody holds in folder go (RemoveOwnLeftovers).
int RemoveExportLeftovers(const QString& folder);
