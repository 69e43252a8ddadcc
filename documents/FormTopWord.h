#pragma once

#include "documents/FormRecords.h"

#include <QList>
#include <QRect>
#include <QString>

// The blocks of a template's column header "QoFormTopWord" ("栏头属性"): rectangles of header
// cells with their text, rows and columns counted from 1.
class CQoFormTopWordTable : public CQoFormTable {
public:
    CQoFormTopWordTable() : CQoFormTable(QStringLiteral("CQoFormTopWord")) {}
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString OrderSuffix() const override { return QStringLiteral(",nRow1,nCol1,nRow2,nCol2"); }
};

class CQoFormTopWord : public CQoForm {
public:
    enum { ColCol1 = 2, ColRow1 = 3, ColCol2 = 4, ColRow2 = 5, ColWords = 6 };

    CQoFormTopWord();

    void Set(int nCol1, int nRow1, int nCol2, int nRow2, const QString& sWords);
    void SetRect(int nCol1, int nRow1, int nCol2, int nRow2);
    // left nCol1, top nRow1, right nCol2, bottom nRow2.
    QRect GetRect() const;

    int Col1() const { return GetLong(ColCol1); }
    int Row1() const { return GetLong(ColRow1); }
    int Col2() const { return GetLong(ColCol2); }
    int Row2() const { return GetLong(ColRow2); }
    QString Words() const { return GetStr(ColWords); }
    void SetWords(const QString& words) { GetStr(ColWords) = words; }
};

// The largest bottom row; 0 for no blocks.
int MaxHeaderRow(const QList<CQoFormTopWord>& list);
// Adds a header row under row r: blocks below it move down, blocks reaching to it grow.
void InsertHeaderRow(QList<CQoFormTopWord>& list, int r);
// Breaks each one-line text too long for its columns (7 characters a column) in two with "\";
// a block of one row gains a header row for it. The header row count afterwards.
int WrapTopWords(QList<CQoFormTopWord>& list);
// Whether the blocks lie within columns × rows and cover every header cell exactly once; the
// first fault is described in message when one is given (cleared first). 1 or 0.
int CheckTopWords(int columns, int rows, const QList<CQoFormTopWord>& list, QString* message = nullptr);
// (largest right column, largest bottom row), each -1 for no blocks.
QPair<int, int> TopWordsExtent(const QList<CQoFormTopWord>& list);
