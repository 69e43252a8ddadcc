#pragma once

#include <QString>

// Spreadsheet column letters and cell names. Columns and rows are 0-based here and 1-based
// in cell names: column 0 is "A", 25 "Z", 26 "AA", 701 "ZZ"; column 1, row 11 is "B12".

// The letters of a column; an empty text for a negative column.
QString ColumnLetters(int column);

// The 0-based column of a text of letters; -1 for an empty text, and -1 too when the
// letters name a column beyond the integer range. Lower-case letters count as upper-case.
int ColumnIndexFromLetters(const QString& letters);

// The letters of the column followed by row + 1.
QString CellName(int column, int row);

// Splits a cell name into its letters and trailing digits: column from the letters, row
// from the digits less one (a name without digits gives row -1).
void ParseCellRef(const QString& cellName, int& column, int& row);
