#pragma once

#include "codetables/CQoArchive.h"
#include "documents/VrlDoc.h"
#include "sysadmin/ArchivePdf.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CCtrlThread;
class CQoPdfDoc;
class CQodbs;
class QWidget;

// Lets the modules write the entries in list order into the document (WriteArchiveEntryPages)
// with the task's progress, stop and choices.
int WriteArchiveEntries(CQodbs* db, QList<CQoArchive>& entries, CCtrlThread* task, CQoPdfDoc& pdf);

// The worker's whole run over the ticked entries (WriteArchivePdf): the PDF file's bytes, empty
// when the document could not be made, a module failed or the task was stopped (the reason is
// the task's final message).
QByteArray BuildArchivePdf(CQodbs* db, QList<CQoArchive> entries, const CQoArchiveCover& cover, CCtrlThread* task);

// Runs the archive of the entries behind the task progress dialog and puts the file at path
// only when the run succeeded; a file already there stays as it was otherwise. True when the
// file is in place.
bool RunArchiveTask(CQodbs* db, const QList<CQoArchive>& entries, const CQoArchiveCover& cover, const QString& path,
                    QObject* source, QWidget* parent);

// The Save As question of the archive: the proposed path in, the chosen path out; empty when
// cancelled. Tests install their own.
using QoArchiveFilePicker = std::function<QString(QWidget* parent, const QString& proposed)>;
void SetArchiveFilePicker(QoArchiveFilePicker picker);

class CQoArchiveGrid;

// The accounting archive (会计存档): the catalogue of what the modules can archive, the
// operator's choices remembered by entry, and command 43029 that writes the chosen entries
// into one PDF file with cover, contents and bookmarks.
class CQoArchiveDoc : public CVrlDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 994;
    static constexpr int kArchiveCommand = 43029;

    void InitDefaults() override;
    void SaveConditions() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    bool OnCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) override;

    // Command 43029. True when a file was written.
    bool OnArchive();

    // The catalogue with the remembered choices applied (grid step A without a grid).
    void ApplyRemembered(QList<CQoArchive>& entries) const;
    // The remembered choices from the entries (grid step B without a grid).
    void Remember(const QList<CQoArchive>& entries);
    // The catalogue the grid shows, or the modules' list with the remembered choices when no
    // grid is open.
    QList<CQoArchive> CurrentEntries();
    // The file proposed when nothing was written before: the data file's name, year and title
    // in the folder of the last file, else in "备份" of the default data folder.
    QString ProposedPath() const;
    // What the cover shows for the open data file and the document's unit.
    CQoArchiveCover Cover() const;

    QStringList m_ids;
    QStringList m_items;
    QStringList m_flags;
    QString m_lastPath;

private:
    CQoArchiveGrid* grid() const;
};

