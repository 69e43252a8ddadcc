#pragma once

#include "codetables/CQoset.h"

#include <QList>
#include <QString>

// The catalogue of the data archive "QoArchive" ("数据档案"): one entry per chapter or per
// archivable document, kept in memory only (no rows of the table are read or written). The
// code is a four-digit chapter number followed by the entry's own suffix; the exporters record
// where an entry's pages begin (PN) and how many there are (PCOUNT).
class CQoArchiveTable : public CQosetClass {
public:
    CQoArchiveTable() : CQosetClass(QStringLiteral("CQoArchive")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    bool IsHierarchical() const override { return true; }
    QString GetTerm(const QString& placeholder, int nTab) const override;
    int GetRightNo(int nTab, int op) const override;
};

class CQoArchive : public CQoset {
public:
    enum {
        ColLevel = 0,
        ColCode = 1,
        ColParent = 2,
        ColName = 3,
        ColModule = 4,
        ColId = 5,
        ColClass = 6,
        ColChoices = 7,
        ColChoice = 8,
        ColNeed = 9,
        ColPage = 10,
        ColPageCount = 11,
    };
    // The identification of a record that stands for a plain Save As to PDF, not a chapter.
    static QString SaveAsId() { return QStringLiteral("SaveAsInter"); }

    CQoArchive();

    // Appends an entry: the code continues the last entry's chapter number (an empty suffix) or
    // hangs the suffix under the last entry's chapter; the first entry is always "0001". The
    // parent is the deepest entry whose code begins the new one.
    static void AppendEntry(QList<CQoArchive>& list, int module, const QString& suffix, const QString& id,
                            const QString& name, const QString& docClass, const QString& choices, int choice,
                            bool archive);
    // This record's pages follow the last entry of the list (PN kept when the list is empty);
    // its page count starts at 0.
    void ChainPages(const QList<CQoArchive>& list);

    QString Code() const { return GetStr(ColCode); }
    QString Parent() const { return GetStr(ColParent); }
    QString Id() const { return GetStr(ColId); }
    void SetId(const QString& id) { GetStr(ColId) = id; }
    bool IsSaveAs() const { return Id() == SaveAsId(); }
    int FirstPage() const { return GetLong(ColPage); }
    void SetFirstPage(int page) { GetLong(ColPage) = page; }
    int PageCount() const { return GetLong(ColPageCount); }
    void AddPages(int pages) { GetLong(ColPageCount) += pages; }
};

// The level of an entry in the catalogue: 0 for an empty code, else 1 plus the levels of the
// parents found by code among the entries.
int ArchiveEntryLevel(const QString& code, const QList<CQoArchive>& entries);
