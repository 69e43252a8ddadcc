#pragma once

#include <QString>

// The number format of spreadsheet cells for amounts: "#,##0" with the given number of decimals
// (2 gives "#,##0.00").
QString ExcelNumberFormat(int decimals);

// The format under which a workbook shows the value as a document with the number format
// (fewest, most decimals) shows it: as many decimals as that text has, with thousands
// separators unless the document leaves them out ("0.00" then).
QString ExcelNumberFormatOf(double value, int fewestDecimals, int mostDecimals, bool separators = true);
