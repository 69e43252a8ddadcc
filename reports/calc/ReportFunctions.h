#pragma once

#include <QList>
#include <QString>

class CCaculateChild;
class CQords;

// The report module's formula functions: bbxh, bbpath, dir, bbna, dirn, dirt, vert, horz,
// row, col, char, sum, count, get, page and totalpage. 1 success (value and type set), -1
// failure (the calculator's error code says why, when it has one), 0 when the name is none of
// them or bbna has more than one argument.
int CallReportFunction(CCaculateChild& calc, const QString& name, const QString& args, QString& value, int& type);

// Adds the report macros (#d, #y, #y1 …) to the variables; names already there stay.
void AddReportMacros(QList<CQords>& vars);

// A cell text of the loaded report as a value: a cell of a workbook-kind report (".VRL") keeps
// only the visible characters of its first part; report tables hold values already.
QString CellValueText(const QString& reportPath, const QString& cellText);

// The current cell of a calculation lives in the default report context.
void SetCurrentCell(CCaculateChild& calc, int column, int row);

class CQobb;

// Sets up a report calculator for the report as every calculation does: the default report
// context (unit, secondary host table and code, path, size, the values of the value part),
// the report's variables (the system variables and the report macros when it has none),
// comment stripping and pass selectors on, pass 0, and the calculator's defaults. False when
// the defaults cannot be prepared.
bool PrepareReportCalculator(CCaculateChild& calc, const CQobb& bb, const QString& unit, const QString& host,
                             const QString& path, int valuePart);
