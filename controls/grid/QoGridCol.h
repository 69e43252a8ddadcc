#pragma once

#include <QString>

// What the grid needs to know about one cell: its width, alignment, caption, whether and how
// it is edited, and how a number in it is shown. A subclass supplies one per cell, so a column
// may differ from row to row (a locked totals row, a header alignment).
struct CQoGridCol {
    int width = 1000;                 // twips, used when no width is remembered
    int alignment = 1;                // FlexGrid alignment code 0..9 (9 general)
    QString caption;                  // the caption in the fixed row
    int locked = 1;                   // nonzero: the cell cannot be edited
    int editorKind = 0;               // 0 edit, 1 combo, 2 edit+"…", 3 check, 4 code picker, 5 combo+"…"
    QString inputFormat = QStringLiteral("STRING");
    int maxLength = 255;
    int minDecimals = 0;
    int maxDecimals = 0;
    int thousands = 1;                // 0 removes the "," separators of numeric cells

    // A cell is numeric when its input format begins with "NUMBER".
    bool IsNumeric() const { return inputFormat.left(6) == QLatin1String("NUMBER"); }
};
