#pragma once

#include "reports/model/CQobbDocState.h"

#include <QString>
#include <QStringList>

// A cols × rows table of cells 300 × 70 tenths of a millimetre with thin grey lines, white
// cells, no alignment or blocks and the given number format; every cell holds everyCell, or
// "r,c" when that is empty.
inline void MakeGridTable(CQobbDocState& s, int cols, int rows, QoBbPair numFormat = QoBbPair{0, 0},
                          const QString& everyCell = QString())
{
    CQobb& t = s.Table();
    t.nColNum = cols;
    t.nRowNum = rows;
    t.cellTexts.clear();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            t.cellTexts << (everyCell.isEmpty() ? QStringLiteral("%1,%2").arg(r).arg(c) : everyCell);
    t.colWidths = QList<quint32>(cols, 300);
    t.rowHeights = QList<quint32>(rows, 70);
    t.lineStyles = QList<QoBbPair>((rows + 1) * (cols + 1), QoBbPair{1, 1});
    t.lineColors = QList<QoBbColorPair>((rows + 1) * (cols + 1), QoBbColorPair{0xC0C0C0, 0xC0C0C0});
    t.bkColors = QList<quint32>(rows * cols, 0xFFFFFF);
    t.aligns = QList<QoBbPair>(rows * cols);
    t.blockStarts = QList<QoBbPair>(rows * cols);
    t.blockEnds = QList<QoBbPair>(rows * cols);
    t.numFormats = QList<QoBbPair>(rows * cols, numFormat);
}

// The block from (left, top) to (right, bottom) selected as a dragged block.
inline void SelectGridBlock(CQobbDocState& s, int left, int top, int right, int bottom)
{
    QoBbEditState& e = s.Table().edit;
    e.curCol = e.anchorCol = left;
    e.curRow = e.anchorRow = top;
    e.cornerCol = right;
    e.cornerRow = bottom;
    e.selMode = 2;
}
