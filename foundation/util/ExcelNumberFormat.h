#pragma once

#include <QString>

// The number format of spreadsheet cells for amounts: "#,##0" with the given number of decimals
// (2 gives "#,##0.00").
QString ExcelNumberFormat(int decimals);
