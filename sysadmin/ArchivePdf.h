#pragma once

#include "codetables/CQoArchive.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

class CCtrlThread;
class CQoPdfDoc;
class CQodbs;

// The accounting archive's PDF file, written without a window: the modules write their entries,
// then the cover, the contents and the bookmarks go in front. The archive document runs it
// behind the task progress dialog (QoArchiveDoc.h).

// What the writing reports to the task that runs it and asks of it; a run without a task has
// none.
class CQoArchiveProgress {
public:
    virtual ~CQoArchiveProgress() = default;
    // Shows the step; false when the operator stopped the run.
    virtual bool Show(const QString& text, int maximum = -1, int position = -1) = 0;
    virtual bool StopRequested() const = 0;
    // The run failed: why, empty when there is nothing to say (the operator stopped it).
    virtual void Fail(const QString& why) = 0;
    // The task the modules' entries read the archive window's choices from; null without one.
    virtual CCtrlThread* Task() const = 0;
};

// What the cover of an archive shows.
struct CQoArchiveCover {
    QString unitLine; // the data file's name, or the chosen unit's
    int year = 0;
    QString master;   // 法定代表人
    QString manager;  // 主管
    QDate date;
};

// Lines of the contents on one A4 page.
int ArchiveContentsLinesPerPage();
// The depth of an entry in the contents and the bookmarks: 1 without a parent chapter, else
// one more than its parent's (a parent that names no entry counts as one level).
int ArchiveEntryDepth(const CQoArchive& entry, const QList<CQoArchive>& entries);

// Lets the modules write the entries in list order into the document, chaining their first
// pages: an entry a module answers 0 for is dropped, the chapters of a written entry follow it.
// The number of entries left, or -1 when a module failed or the operator stopped the run.
int WriteArchiveEntryPages(CQodbs* db, QList<CQoArchive>& entries, CQoArchiveProgress* progress, CQoPdfDoc& pdf);

// The cover, the contents pages with their links and the bookmarks, in front of the entries'
// pages. The entries are left deduplicated by chapter number, sorted and renumbered.
void AddArchiveFrontMatter(CQoPdfDoc& pdf, QList<CQoArchive>& entries, const CQoArchiveCover& cover);

// The whole run over the ticked entries: the PDF file's bytes, empty when the document could
// not be made, a module failed or the run was stopped (the reason told to progress).
QByteArray WriteArchivePdf(CQodbs* db, QList<CQoArchive> entries, const CQoArchiveCover& cover,
                           CQoArchiveProgress* progress);

// The index of text among the options of an entry ("a;b;c"); -1 when not among them.
int ArchiveChoiceIndex(const QString& choices, const QString& text);
