#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// Two numbers kept per cell or grid point: line styles, alignment codes, a block corner
// (column, row) or a number format (minimum, maximum decimals).
struct QoBbPair {
    qint32 first = 0;
    qint32 second = 0;
    friend bool operator==(const QoBbPair&, const QoBbPair&) = default;
};

// The colours of the two line segments that start at a grid point (0x00BBGGRR).
struct QoBbColorPair {
    quint32 first = 0;
    quint32 second = 0;
    friend bool operator==(const QoBbColorPair&, const QoBbColorPair&) = default;
};

// Four sides; for a block of cells the sides are inclusive cell numbers.
struct QoBbRect {
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
    friend bool operator==(const QoBbRect&, const QoBbRect&) = default;
};

struct QoBbSize {
    qint32 width = 0;
    qint32 length = 0;
    friend bool operator==(const QoBbSize&, const QoBbSize&) = default;
};

// Where the cell cursor and the selection are. Cells count from 0, text positions in visible
// characters.
struct QoBbEditState {
    qint32 curCol = 0;
    qint32 curRow = 0;
    qint32 firstVisibleChar = 0;
    qint32 caret = 0;
    // 0 the current cell only, 1 text editing inside it, 2 a block is selected.
    qint32 selMode = 0;
    // Blocks added to the selection with Ctrl-click.
    QList<QoBbRect> moreBlocks;
    qint32 anchorCol = 0;
    qint32 anchorRow = 0;
    qint32 cornerCol = 0;
    qint32 cornerRow = 0;
    qint32 selStart = 0;
    qint32 selEnd = 0;
    friend bool operator==(const QoBbEditState&, const QoBbEditState&) = default;
};

// The separator of the parts of a combined cell text: 0 master text, 1 fetch formula, 2 a
// third text, 3 the value of the loaded sub-table.
inline constexpr QChar kBbPartSeparator(0x0001);

// A cell text without its format codes.
QString GetVisibleText(const QString& text);
// The format codes that stand before the first visible character.
QString GetLeadingCodes(const QString& text);
// Part k of a combined cell text. Without keepCodes: the visible master text for part 0, else
// part k as stored, or the visible master text when part k is empty. With keepCodes: the
// master text's leading codes before a non-empty part k, else the master text as stored; so a
// formula or value shows in the master text's font and an empty part falls back to it.
QString GetCellPart(const QString& text, int part, bool keepCodes);
// The visible text of part k, "" when the text has no such part.
QString GetCellPartVisible(const QString& text, int part);
// Sets part k. A cell with a real master text (anything visible but commas) holds no
// sub-table value: setting part 3 stores "", and setting part 0 drops a stored value. Parts
// other than 0 keep only their visible text. Missing parts before k are added empty.
void SetCellPart(QString& text, const QString& value, int part);
// The text's leading format codes followed by the new text.
QString ReplaceVisibleText(const QString& text, const QString& newText);

class CQobb;
class CQoQuestion;
// The text a computed number is stored as in a cell, whichever run computes it: rounded to
// the cell's most decimals, showing at least its fewest, without thousands separators; ""
// for zero.
QString ReportNumberText(const CQobb& table, int cell, double value);

// One report in memory: the grid with its sizes, lines, colours, alignments, blocks, number
// formats and cell texts, the page set-up and page breaks, the names, period kinds,
// passwords, secondary host table, audit formulas, consolidation script and formula
// variables. Cells are (column, row) from 0; per-cell arrays are row-major with stride
// nColNum, the two line grids with stride nColNum + 1.
class CQobb {
public:
    // An empty report (0 × 0 cells, one grid point) with the page defaults.
    CQobb();
    // Every member empty, then CopyFrom: the secondary host table, audit formulas, variables
    // and sub-table notes stay empty.
    CQobb(const CQobb& other);
    CQobb& operator=(const CQobb&) = delete;
    ~CQobb() = default;

    // Makes this table an editing copy of the other. The secondary host table, the audit
    // formulas, the formula variables and the sub-table notes are this table's own and stay.
    void CopyFrom(const CQobb& other);

    int CellIndex(int col, int row) const { return row * nColNum + col; }
    int PointIndex(int col, int row) const { return row * (nColNum + 1) + col; }
    int CellCount() const { return nRowNum * nColNum; }

    // The visible text of part k of every cell; nothing happens for a negative size.
    void GetCellPartArray(QStringList& out, int part) const;
    // Writes part k of every cell from the array, only when it has exactly one text per cell;
    // part 0 keeps each cell's leading format codes.
    void SetCellPartArray(const QStringList& values, int part);

    // Asks for the report's password before it is opened or computed (CQobbPsdCheck.cpp). A
    // read-only request asks for the read password; otherwise the write password, and when
    // that is refused and both openedReadOnly and question are given, offers to open the report
    // read-only: the offer is left in question and the check returns false; run again after the
    // operator's Yes it asks for the read password only (then *openedReadOnly is 1). The caller
    // asks (AskAndRetry). *openedReadOnly starts as the request. The prompt names the report by
    // its label (ReportPasswordLabel).
    bool CheckPassword(int readOnlyRequest, int* openedReadOnly = nullptr, const QString& reportLabel = QString(),
                       CQoQuestion* question = nullptr) const;

    // ---- Cell difference texts (CQobbDiff.cpp) ----
    // The cells in which the other table's texts differ from this table's, with the other
    // table's texts: rows of TAB-separated cells, each row ended by a line feed, U+0003 for a
    // cell outside the change. rect receives the block (inclusive cells); "" when nothing
    // differs. TAB, line ends and U+0003 inside a cell text are escaped, so every text
    // survives the block format.
    QString MakeTextBlockDiff(const CQobb& other, QoBbRect& rect) const;
    // Stores a cell difference text with its top-left cell at (col, row), only inside the
    // table, and returns the text that undoes it (same shape, same top-left cell).
    QString ApplyTextBlock(const QString& text, int col, int row);

    QString sMasterName;
    QString sSubName;
    QString srptNo;
    QString sScript;
    // Period-kind flags, one character per kind.
    QString sNa;
    QString DEPTAB;
    QString sCopyRight;
    QString sWritePsd;
    QString sReadPsd;
    qint32 nRowNum = 0;
    qint32 nColNum = 0;
    // In 0.1 mm.
    QList<quint32> rowHeights;
    QList<quint32> colWidths;
    QList<QoBbPair> lineStyles;
    QList<QoBbColorPair> lineColors;
    QList<quint32> bkColors;
    QList<QoBbPair> aligns;
    QList<QoBbPair> blockStarts;
    QList<QoBbPair> blockEnds;
    QList<QoBbPair> numFormats;
    QStringList cellTexts;
    // Parallel: audit item names and their formulas.
    QStringList auditNames;
    QStringList auditFormulas;
    QoBbRect rectBound;
    QoBbRect rectStatic;
    QoBbSize sizePaper;
    QList<quint32> colBreaks;
    QList<quint32> rowBreaks;
    // Order (1 columns first) + 2 × orientation (1 landscape).
    qint32 bIsRowFirst = 0;
    qint32 nScrFact = 0;
    qint32 nLpFact = 0;
    QoBbEditState edit;
    // The report's formula variables (module 3, table = report number).
    QList<CQords> vars;
    // Three pairs of texts kept with each sub-table.
    std::array<QString, 3> subNotes1;
    std::array<QString, 3> subNotes2;
};
