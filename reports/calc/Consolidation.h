#pragma once

#include "calculator/CaculateChild.h"
#include "reports/model/CQobb.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// ---- Consolidation of source reports (报表汇总) ----
// The rules of the consolidation the report view's dialog runs: the stored program and its
// settings, the program's interpreter that lists the source reports, and the adding of a
// source into the target. Nothing here asks or shows; the dialog asks and shows.

// The program a new consolidation starts from: one block with every keyword and its hint.
QString GetConsolidationTemplate();
// The lines of a source list: line ends unified, tabs as blanks, every line trimmed, empty
// lines dropped, duplicates (RemoveDuplicateSources) dropped.
void SplitSourceLines(const QString& text, QStringList& out);
// Drops repeated texts, the first kept (exact comparison).
void RemoveDuplicateTexts(QStringList& list);
// Drops repeated source lines, the first kept. The report part (number and sub-table) is
// compared without regard to case; the data file's path keeps its case, since two paths that
// differ only in case are two files here.
void RemoveDuplicateSources(QStringList& list);

// The settings a consolidation keeps in the report's script, and its program.
struct QoBbSumScript {
    static constexpr int kMaxScale = 6;
    static constexpr int kMaxDecimals = 6;
    // The settings a script without a header stands for.
    static constexpr int kDefaultScale = 0;
    static constexpr int kDefaultDecimals = 2;
    static constexpr int kDefaultClear = 1;

    // The source's numbers are divided by 10 to this power.
    int scale = kDefaultScale;
    int decimals = kDefaultDecimals;
    // The target's number cells are emptied before the sources are added.
    int clearTarget = kDefaultClear;
    QString program;

    // A stored script: an optional header of three digits and ESC, then the program; an empty
    // program becomes the template.
    static QoBbSumScript Parse(const QString& stored);
    // The settings header (when the settings differ from the defaults) and the program.
    QString Text() const;
    // What the report keeps: the trimmed text, "" for the untouched template.
    static QString Stored(const QString& text);
    // The caption of a scale: "不缩小", "十  倍" … "百万倍".
    static QString ScaleText(int index);
};

// One run of the source-report generation program over data files or server databases.
struct QoBbSumProgramRun {
    // The open connection; its kind decides between data files and server databases.
    CQodbs* db = nullptr;
    // The target: the report number and sub-table number that stand for missing items.
    int nNo = -1;
    QString sSubNo;
    // After a failed run: why ("第%d行错误：…" or the failing query's error).
    QString error;
    // Data files that could not be opened, one message each, in the order they were met; the
    // run goes on without them.
    QStringList notes;
};

// Runs a generation program into the source list (repeated lines dropped); false with the
// reason in run.error.
bool RunConsolidationProgram(QoBbSumProgramRun& run, const QString& program, QStringList& list);
// One block over data files (files) or server databases: values and keyword lines (-1 = not
// given) of 文件, 账套, 年度, 母表号, 子表号. Every range is checked before any data file is
// opened; other data files are opened read-only and only when they exist and are ours.
bool ListConsolidationSources(QoBbSumProgramRun& run, bool files, const QStringList& values, const QList<int>& lines,
                              QStringList& list);
// The folders of a ";" list, each with all its subfolders; a relative folder is taken from
// the open data file's folder.
void ExpandConsolidationFolders(CQodbs* db, const QString& text, QStringList& out);
// The folder and every folder below it, depth first; symbolic links are not followed.
void AddFolderTree(const QString& folder, QStringList& out);

// Empties the target's number cells (a number format with a minimum of 0 or more and a
// number or empty text).
void ClearConsolidationTarget(CCaculateChildData& target, const QList<QoBbPair>& numFormats);
// Reads a source line into source, a relative data file taken from the open data file's
// folder; false when the report cannot be read.
bool LoadConsolidationSource(CQodbs* db, const QString& line, const QString& unit, const QString& host,
                             CCaculateChildData& source);
// The question for a source whose size differs from the target's.
QString ConsolidationSizeQuestion(const QString& line, const CCaculateChildData& source, const QString& targetLabel,
                                  const CCaculateChildData& target);
// Adds the source's number cells into the target: the target's number formats decide which
// cells take part; the source is divided by 10^scale and the sums rounded to decimals.
void AddConsolidationSource(CCaculateChildData& target, const QList<QoBbPair>& numFormats,
                            const CCaculateChildData& source, int scale, int decimals);

// ---- Consolidation by unit (按单位汇总) ----
struct QoBbUnitSum {
    // The table's texts of the value part, number cells holding the sums of the leaf units.
    QStringList cells;
    // The leaf units whose figures were added.
    int added = 0;
    // One text per leaf unit left out, saying why.
    QStringList leftOut;
};

// Adds the stored figures of every leaf unit below the unit (for the document's own secondary
// host) into the table's number cells of the value part. false when the units cannot be
// read; the reason is in the connection.
bool ConsolidateByUnit(CQodbs* db, const CQobb& table, const QString& unit, const QString& host, int nNo,
                       const QString& sSubNo, int valuePart, QoBbUnitSum& out);
