#pragma once

#include <QString>

// Tab-separated text as spreadsheets and grids put it on the clipboard. Line ends "\r\n",
// "\n\r" and "\r" count as "\n".

// rows: the number of lines minus 1, at least 1 (a copied block ends with a line end);
// columns: the number of tab-separated fields of the first line.
void MeasureTabText(const QString& text, int& rows, int& columns);

// The column-th field of the row-th line (both from 0); empty when there is none.
QString GetTabTextCell(const QString& text, int row, int column);
