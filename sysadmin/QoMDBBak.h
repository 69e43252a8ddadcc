#pragma once

#include "sysadmin/BakArchive.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CQodbs;
class CQoQuestion;
class CQoDbCol;
class QIODevice;

// The backup document: writes the open data file into a backup archive and restores a data
// file from one. It never shows anything: failures leave their text in the connection's last
// error, questions go to the caller's CQoQuestion.
//
// A backup reads the whole data file in one read transaction (one snapshot), writes the
// archive into a temporary file beside the target, reads it back and only then renames it
// over the target. A restore reads the whole archive before it changes anything, fills a new
// data file from it and swaps that in for the open one in one step.
class CQoMDBBak {
public:
    // Read modes.
    enum { ModeSignature = 0, ModeHeader = 1, ModeRestore = 2 };
    // Consents a restore asks for.
    enum { ConsentOtherFile = 1, ConsentTableCount = 2 };
    // See SetProgress.
    using Progress = std::function<bool(const QString& text, int maximum, int position)>;

    CQoMDBBak() = default;
    // The application's product kind, the year of the data file and the current operator.
    explicit CQoMDBBak(CQodbs* db);
    CQoMDBBak(CQodbs* db, int productKind, int year, const QString& madeBy);

    // Keeps the connection and reads what the header needs: the data file's name, unit and
    // identification code, the time, and the declared tables of the registered modules.
    void SetHeader(CQodbs* db, int productKind, int year, const QString& madeBy);

    bool WriteArchiveFile(const QString& path);
    // The same from own, a connection of the worker thread to the same data file, with the
    // header already read on this one; progress can stop it between two rows. The reason of a
    // failure goes into error. The progress dialog of the backup (BackupWithProgress) runs it.
    bool WriteArchiveFileOn(CQodbs* own, const QString& path, Progress progress, QString& error) const;
    // The connection the header was read on.
    CQodbs* Db() const { return m_db; }
    // Mode 0 checks the signature, mode 1 the header with the year, mode 2 restores. question
    // receives the questions of mode 2 (another identification code, another table count);
    // without one they count as No.
    bool ReadArchiveFile(const QString& path, int mode, CQoQuestion* question = nullptr);

    // The user tables of the open data file, SysTab and SysCsTab first; -1 when they cannot be
    // listed.
    int ListTables(QStringList& out);
    static int ListTables(CQodbs* db, QStringList& out);

    // The header written, or read by the last ReadArchiveFile.
    const CQoBakHeader& Header() const { return m_header; }
    QString DataFileIdentification() const { return m_dataFileId; }

    // Progress while writing or restoring: the text, the table count and the table's index;
    // false stops the work (at a row boundary). Called every table and every few hundred rows
    // (then with an empty text).
    void SetProgress(Progress progress) { m_progress = std::move(progress); }

    // Reports a restored row stored without the archive's values its table lacks: the question
    // with the row's values, "×" before each one left out. False stops the reports for the rest
    // of that table. Without one the rows are stored without a word.
    using RowReport = std::function<bool(const QString& question)>;
    void SetRowReport(RowReport report) { m_rowReport = std::move(report); }

    // The archive kind of a column type: 0 integer, 1 real, 2 text, 3 byte stream, -1 none.
    static int ValueKind(int type);

    // Called between the steps of a restore with the step's name, so that tests can stop the
    // process there. Empty in the program.
    static void SetStepHook(std::function<void(const char* step)> hook);

private:
    struct TableColumns {
        QStringList names; // archive order
        QList<int> kinds;
        QList<int> sizes;
        int count[4] = {0, 0, 0, 0};
    };
    bool columnsOf(CQodbs* db, const QString& table, TableColumns& out);
    bool writeArchive(CQodbs* db, QIODevice* out);
    bool writeTable(CQodbs* db, CQoBakWriter& out, const QString& table);
    bool writeFile(CQodbs* db, const QString& path);
    // Reads the whole archive; with restoring, checks the year and asks what mode 2 asks.
    // Mode 3: the whole archive, without the year or questions (the read-back of a backup).
    enum { ModeVerify = 3 };
    bool checkArchive(QIODevice* in, int mode, CQoQuestion* question);
    bool fillDataFile(CQodbs* target, QIODevice* in);
    bool restoreTable(CQodbs* target, CQoBakReader& in, const QStringList& tables);
    bool restore(const QString& path, CQoQuestion* question);
    bool keepGoing(const QString& text, int maximum, int position);
    void fail(const QString& text);

    CQodbs* m_db = nullptr;
    CQoBakHeader m_header;
    QString m_dataFileId;
    int m_year = 0;
    QString m_expectedSignature;
    QHash<QString, QHash<QString, CQoDbCol>> m_declared; // lower table -> lower column -> column
    Progress m_progress;
    RowReport m_rowReport;
    QString m_error;
};
