/*
 * Supplies the report functions of the formula calculator: paths and names of reports, the current
 * cell, and reading, summing or counting cells. CallReportFunction picks a function by name and
 * gives 1 for a value, 0 for a call not handled here and -1 for a failure. Arguments arrive as
 * unevaluated text, and the helpers evaluate them through the calculator. The functions share its
 * state: defaultReport stands for a missing report, SelectReport fills currentReport, and sumRow
 * and sumColumn tell a condition which cell is being tested. PrepareReportCalculator must
 * therefore run before the first formula, and SetCurrentCell before one that asks for its own row
 * or column.
 */
#include "reports/calc/ReportFunctions.h"

#include "calculator/CaculateChild.h"
#include "calculator/FormulaTexts.h"
#include "calculator/QoVar.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/util/CellNames.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/PathText.h"
#include "foundation/util/ReplaceTrim.h"
#include "foundation/util/SmallTextHelpers.h"
#include "foundation/util/TextPieces.h"
#include "foundation/util/VisibleText.h"
#include "reports/model/CQobb.h"
#include "reports/storage/BbTables.h"

#include <algorithm>

namespace {

// Codes of the calculator's messages (its own table turns them into texts).
constexpr int kTooFewArgs = -11;
constexpr int kTooManyArgs = -12;
constexpr int kTypeMismatch = -14;

int fail(CCaculateChild& calc, int code)
{
    // Code 0 leaves an error that is already set untouched. The return value is -1 so that a
    // caller can record the error and leave in one statement.
    if (code != 0)
        calc.errorCode = code;
    return -1;
}

bool argPresent(const QString& args, int index)
{
    // An argument of blanks counts as absent, so dir( ,p) uses level 0 for the path p.
    return index < CountFormulaArgs(args) && !IsBlankText(GetFormulaArg(args, index));
}

// The integer of a number argument; -14 when it is not a number.
bool intArg(CCaculateChild& calc, const QString& args, int index, int& out)
{
    QString value;
    int type = QoFormulaText;
    if (!calc.EvalArg(args, index, value, type))
        return false;
    if (type != QoFormulaNumber) {
        calc.errorCode = kTypeMismatch;
        return false;
    }
    // Text is refused even when it looks like a number: the type decides, not the characters.
    out = StrToInt(value);
    return true;
}

// The level n and the path p of dir, dirt, dirn and bbpath.
bool levelAndPath(CCaculateChild& calc, const QString& args, int& level, QString& path)
{
    if (CountFormulaArgs(args) > 2) {
        calc.errorCode = kTooManyArgs;
        return false;
    }
    level = 0;
    if (argPresent(args, 0) && !intArg(calc, args, 0, level))
        return false;
    if (argPresent(args, 1)) {
        int type = QoFormulaText;
        return calc.EvalArg(args, 1, path, type);
    }
    // Without a path argument the functions work on the default report, so dir() with no arguments
    // gives that report's own path.
    path = calc.defaultReport.name;
    return true;
}

QString dropLevels(QString path, int count)
{
    for (int i = 0; i < count && !path.isEmpty(); ++i) {
        // Trailing backslashes go first, otherwise the empty end of "a\5\" would use up a level.
        // Dropping one level from "x.vqd\5\01" leaves "x.vqd\5". The loop ends early when nothing
        // is left.
        while (path.endsWith(u'\\'))
            path.chop(1);
        path = GetFolderOfPath(path);
    }
    return path;
}

QString lastLevel(const QString& path)
{
    const QString folder = GetFolderOfPath(path);
    if (folder.isEmpty())
        return path.startsWith(u'\\') ? path.mid(1) : path;
    // The added 1 skips the separator between the folder and the last level.
    return path.mid(folder.size() + 1);
}

bool dirValue(CCaculateChild& calc, const QString& args, QString& value)
{
    int level = 0;
    QString path;
    if (!levelAndPath(calc, args, level, path))
        return false;
    value = dropLevels(path, level);
    return true;
}

// The data file part of a report path followed by its first `level` levels: 0 the data file,
// 1 with the report number, 2 with the first sub-table level and so on.
bool bbpathValue(CCaculateChild& calc, const QString& args, QString& value)
{
    int level = 0;
    QString path;
    if (!levelAndPath(calc, args, level, path))
        return false;
    QString root;
    QString rest;
    int number = 0;
    if (SplitNumberedPath(path, root, number, rest) < 0)
        return false;
    // Both kinds of slash count as separators and empty levels are skipped. With "x.vqd\7\01\02",
    // level 2 gives "x.vqd\7\01"; a level beyond the end gives the whole path, and one below 0
    // only the data file.
    QString below = path.mid(root.size());
    below.replace(u'/', u'\\');
    const QStringList levels = below.split(u'\\', Qt::SkipEmptyParts);
    value = root;
    for (int i = 0; i < std::min<qsizetype>(level, levels.size()); ++i)
        value += u'\\' + levels.at(i);
    return true;
}

// The text of a units or host codes argument, the variable when it is blank.
QString argTextOr(const QString& args, int index, const QString& fallback)
{
    // The text is returned unevaluated, so that an argument and a fallback variable such as #q go
    // through the same evaluation in the caller.
    const QString text = index < CountFormulaArgs(args) ? TrimChars(GetFormulaArg(args, index), QStringLiteral(" \n\t\r"))
                                                        : QString();
    return text.isEmpty() ? fallback : text;
}

// Units or host codes: the argument's text (or the variable) evaluated and cut at ";".
bool listArg(CCaculateChild& calc, const QString& args, int index, const QString& fallback, QStringList& out)
{
    QString value;
    int type = QoFormulaText;
    if (!calc.EvalSub(argTextOr(args, index, fallback), value, &type, false, false))
        return false;
    out.clear();
    SplitString(value, u';', out, false, false, false);
    // An empty value still gives one entry, the empty code. With an empty list the loops in
    // sumOrCount would not run at all and the result would be 0 without reading a report.
    if (out.isEmpty())
        out << QString();
    return true;
}

// The pieces of an argument cut at ";" outside double quotes; an absent argument is one
// empty piece.
QStringList pieces(const QString& args, int index)
{
    const QString text = index < CountFormulaArgs(args) ? GetFormulaArg(args, index) : QString();
    QStringList out;
    const int n = CountDelimitedFields(text, u';', u'"');
    // The argument is cut before it is evaluated, so a ";" inside a quoted text does not split it.
    for (int i = 0; i < n; ++i)
        out << GetDelimitedField(text, i, u';', u'"');
    return out;
}

bool evalTrimmed(CCaculateChild& calc, const QString& text, QString& value)
{
    int type = QoFormulaText;
    // A blank text gives an empty value without calling the calculator; sumArea reads an empty
    // report as the default report.
    if (IsBlankText(text)) {
        value.clear();
        return true;
    }
    if (!calc.EvalSub(text, value, &type, false, false))
        return false;
    value = value.trimmed();
    return true;
}

// Adds one area of one report for one unit and host code: values for sum, cells for count.
bool sumArea(CCaculateChild& calc, bool counting, int c1, int r1, int c2, int r2, QString report, const QString& unit,
             QString condition, const QString& host, double& total)
{
    if (report.isEmpty()) {
        // Checked before the name is used, so a formula without any report ends with its own error
        // code.
        if (!calc.defaultReport.isSet) {
            calc.errorCode = QoCalcNoDefaultReport;
            return false;
        }
        report = calc.defaultReport.name;
    }
    // "1" marks an area without a condition, and the loop below then skips the evaluation for each
    // cell.
    if (condition.trimmed().isEmpty())
        condition = QStringLiteral("1");
    if (!calc.SelectReport(unit, host, report))
        return false;
    // The loaded context is copied: evaluating a condition may load other reports.
    const CCaculateChildData loaded = calc.currentReport;
    // The corners may come in either order and are clipped to the report: with 10 columns, corners
    // 12 and 3 give columns 3 to 9. An area wholly outside leaves the loops empty and adds 0.
    const int left = std::max(0, std::min(c1, c2));
    const int top = std::max(0, std::min(r1, r2));
    const int right = std::min(loaded.columns - 1, std::max(c1, c2));
    const int bottom = std::min(loaded.rows - 1, std::max(r1, r2));
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            // Must be set before the condition is evaluated, because vert and horz inside it read
            // these two fields.
            calc.sumRow = row;
            calc.sumColumn = column;
            if (condition != u"1") {
                QString passes;
                int type = QoFormulaNumber;
                if (!calc.EvalSub(condition, passes, &type, true, false))
                    return false;
                // The result is cut to an integer, so a condition that yields 0.5 does not pass,
                // while 1 or -1 does.
                if (int(StrToDouble(passes)) == 0)
                    continue;
            }
            // count takes each cell that passes the condition, whatever the cell holds, so an
            // empty cell counts too.
            if (counting) {
                total += 1;
                continue;
            }
            const int index = row * loaded.columns + column;
            // A cell list shorter than rows times columns is allowed for; the missing cells add
            // nothing.
            if (index < loaded.cells.size())
                total += StrToDouble(CellValueText(loaded.name, loaded.cells.at(index)));
        }
    }
    return true;
}

int sumOrCount(CCaculateChild& calc, bool counting, const QString& args, QString& value, int& type)
{
    if (!calc.CheckArgRange(args, 1, 5))
        return -1;
    QStringList units;
    QStringList hosts;
    if (!listArg(calc, args, 2, QStringLiteral("#q"), units) || !listArg(calc, args, 4, QStringLiteral("#q2"), hosts))
        return -1;
    // The condition is passed on as text, since it has to be evaluated anew for each cell.
    const QString condition = CountFormulaArgs(args) > 3 ? GetFormulaArg(args, 3) : QString();
    const QStringList areas = pieces(args, 0);
    double total = 0.0;
    // The total runs over each combination of report, area, unit and host code: two areas for
    // three units make six additions. Nothing is removed as a repeat, so overlapping areas add
    // their common cells twice.
    for (const QString& reportPiece : pieces(args, 1)) {
        QString report;
        if (!evalTrimmed(calc, reportPiece, report))
            return -1;
        for (const QString& areaPiece : areas) {
            QString area;
            if (!evalTrimmed(calc, areaPiece, area))
                return -1;
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            if (!calc.ParseCellRange(area, c1, r1, c2, r2))
                return -1;
            for (const QString& unit : units) {
                for (const QString& host : hosts) {
                    if (!sumArea(calc, counting, c1, r1, c2, r2, report, unit, condition, host, total))
                        return -1;
                }
            }
        }
    }
    // The format writes six decimals, so a total of 12.5 becomes "12.500000".
    value = QString::asprintf("%lf", total);
    type = QoFormulaNumber;
    return 1;
}

// One unit or host code: the text, the variable when blank, evaluated; one piece only.
bool singleArg(CCaculateChild& calc, const QString& args, int index, const QString& fallback, QString& out)
{
    QString value;
    int type = QoFormulaText;
    if (!calc.EvalSub(argTextOr(args, index, fallback), value, &type, false, false))
        return false;
    // Two codes joined by ";" would name several tables.
    if (CountDelimitedFields(value, u';', u'"') > 1) {
        calc.errorCode = QoCalcTooManyFiles;
        return false;
    }
    // Set only on success, so out keeps its former value when the evaluation fails or names
    // several codes.
    out = value;
    return true;
}

int getCell(CCaculateChild& calc, const QString& args, QString& value, int& type)
{
    if (!calc.CheckArgRange(args, 1, 4))
        return -1;
    const QStringList cellPieces = pieces(args, 0);
    if (cellPieces.size() != 1)
        return fail(calc, QoCalcBadCellRef);
    QString cell;
    if (!evalTrimmed(calc, cellPieces.first(), cell))
        return -1;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!calc.ParseCellRange(cell, c1, r1, c2, r2))
        return -1;
    // A range is accepted only when both of its corners are the same cell, since get returns a
    // single value.
    if (c1 != c2 || r1 != r2)
        return fail(calc, QoCalcBadCellRef);
    const QStringList reportPieces = pieces(args, 1);
    if (reportPieces.size() > 1)
        return fail(calc, QoCalcTooManyFiles);
    QString report;
    if (IsBlankText(reportPieces.first()))
        report = calc.defaultReport.name;
    else if (!evalTrimmed(calc, reportPieces.first(), report))
        return -1;
    QString unit;
    QString host;
    // The host code is the fourth argument here but the fifth in sum and count, which have a
    // condition before it.
    if (!singleArg(calc, args, 2, QStringLiteral("#q"), unit) || !singleArg(calc, args, 3, QStringLiteral("#q2"), host))
        return -1;
    if (!calc.SelectReport(unit, host, report))
        return -1;
    // A reference is enough here, unlike the copy in sumArea, because no further formula is
    // evaluated while it is in use.
    const CCaculateChildData& loaded = calc.currentReport;
    // A cell outside the report is an error for get, whereas sum and count clip their area to the
    // report.
    if (c1 >= loaded.columns || r1 >= loaded.rows)
        return fail(calc, QoCalcBadCellRef);
    const int index = r1 * loaded.columns + c1;
    value = index < loaded.cells.size() ? CellValueText(loaded.name, loaded.cells.at(index)) : QString();
    // The cell comes back as text even when it holds a number.
    type = QoFormulaText;
    return 1;
}

int bbna(CCaculateChild& calc, const QString& args, QString& value, int& type)
{
    if (CountFormulaArgs(args) > 1)
        return 0;
    QString path;
    if (argPresent(args, 0)) {
        int argType = QoFormulaText;
        if (!calc.EvalArg(args, 0, path, argType))
            return -1;
    } else {
        // Without an argument the level above the default report is looked up: for "x.vqd\5\01"
        // that is "x.vqd\5".
        path = dropLevels(calc.defaultReport.name, 1);
    }
    QString root;
    QString sSubNo;
    int nNo = 0;
    if (SplitNumberedPath(path, root, nNo, sSubNo) < 0)
        return -1;
    CQodbs* db = calc.GetDb();
    if (!db)
        return -1;
    // The directory record quotes the sub-table number through the one escaping function.
    CBbInfo7 entry;
    const int found = entry.SelectReportRows(db, nNo, sSubNo, QString(), QString());
    if (found < 0)
        return -1;
    // A report that is not in the directory gives an empty name, not an error.
    value = found > 0 ? entry.GetStr(CBbInfo7::ColName) : QString();
    type = QoFormulaText;
    return 1;
}

} // namespace

// Both positions count from 0, and the functions col and row add 1 when they read them. The two
// reserved fields carry nothing else in this code, and the pair must be set again for each cell
// whose formula is calculated.
void SetCurrentCell(CCaculateChild& calc, int column, int row)
{
    calc.defaultReport.reserved1 = column;
    calc.defaultReport.reserved2 = row;
}

QString CellValueText(const QString& reportPath, const QString& cellText)
{
    // Only reports with the extension VRL, in any case, keep several parts in a cell. From those
    // the first part is taken and reduced to its visible text; cells of other reports are returned
    // whole.
    if (GetFileExt(reportPath).compare(QLatin1String("VRL"), Qt::CaseInsensitive) != 0)
        return cellText;
    QString text = cellText.section(kBbPartSeparator, 0, 0);
    int count = int(text.size());
    TakeVisibleText(text, count);
    return text;
}

int CallReportFunction(CCaculateChild& calc, const QString& name, const QString& args, QString& value, int& type)
{
    // Names are compared exactly, so they must arrive in lower case. A name that matches nothing
    // falls through to the final 0.
    if (name == u"bbxh") {
        if (CountFormulaArgs(args) > 1)
            return fail(calc, kTooManyArgs);
        int level = 0;
        if (argPresent(args, 0) && !intArg(calc, args, 0, level))
            return -1;
        const QString path = calc.defaultReport.name;
        QString zw;
        int zwType = QoFormulaText;
        if (!calc.EvalContextFunction(QStringLiteral("zw"), QString(), zw, zwType))
            return -1;
        // The value of zw is taken as the front of the path, and the added 1 skips the backslash
        // behind it. If zw is "x.vqd" and the path "x.vqd\5\01", level 0 gives 5, level 1 gives 01
        // and level 2 an empty text.
        const QString rest = path.mid(zw.size() + 1);
        value = level < CountDelimitedFields(rest, u'\\') ? GetDelimitedField(rest, level, u'\\') : QString();
        type = QoFormulaEmpty;
        return 1;
    }
    if (name == u"bbpath") {
        if (!bbpathValue(calc, args, value))
            return -1;
        type = QoFormulaText;
        return 1;
    }
    if (name == u"dir" || name == u"dirt" || name == u"dirn") {
        if (!dirValue(calc, args, value))
            return -1;
        type = QoFormulaText;
        if (name == u"dir")
            return 1;
        value = lastLevel(value);
        if (name == u"dirn") {
            // Characters are removed from the front until only digits remain, so "A1B2" gives 2. A
            // level that does not end in a digit is used up completely and leaves an empty value.
            while (!value.isEmpty() && !IsAllDigits(value))
                value.remove(0, 1);
            // Y04 is the number 4.
            if (!value.isEmpty())
                value = QString::number(value.toLongLong());
            type = QoFormulaNumber;
        }
        return 1;
    }
    if (name == u"bbna")
        return bbna(calc, args, value, type);
    if (name == u"vert" || name == u"horz" || name == u"row" || name == u"col" || name == u"page"
        || name == u"totalpage") {
        // Checked once for all six names, as none of them takes an argument.
        if (CountFormulaArgs(args) > 0)
            return fail(calc, kTooManyArgs);
        type = QoFormulaNumber;
        if (name == u"vert")
            value = QString::number(calc.sumRow + 1);
        else if (name == u"horz")
            value = QString::number(calc.sumColumn + 1);
        else if (name == u"row")
            value = QString::number(calc.defaultReport.reserved2 + 1);
        else if (name == u"col")
            value = QString::number(calc.defaultReport.reserved1 + 1);
        else {
            // Marks the printed page replaces by its number and by the page count.
            value = QString(QChar(name == u"page" ? 0x0014 : 0x0015));
            // The two page marks are characters, so the number type set above for the whole group
            // is taken back.
            type = QoFormulaText;
        }
        return 1;
    }
    if (name == u"char") {
        const int n = CountFormulaArgs(args);
        if (n != 1)
            return fail(calc, n < 1 ? kTooFewArgs : kTooManyArgs);
        int k = 0;
        if (!intArg(calc, args, 0, k))
            return -1;
        // The argument counts columns from 1 and ColumnLetters from 0, so char(3) asks for column
        // 2. Zero and negative numbers give an empty text.
        value = k > 0 ? ColumnLetters(k - 1) : QString();
        type = QoFormulaText;
        return 1;
    }
    if (name == u"sum" || name == u"count")
        return sumOrCount(calc, name == u"count", args, value, type);
    if (name == u"get")
        return getCell(calc, args, value, type);
    return 0;
}

bool PrepareReportCalculator(CCaculateChild& calc, const CQobb& bb, const QString& unit, const QString& host,
                             const QString& path, int valuePart)
{
    QStringList values;
    bb.GetCellPartArray(values, valuePart);
    calc.unitCode = unit;
    calc.hostTable = bb.DEPTAB;
    calc.hostCode = host;
    // The default report receives the table's texts of the chosen part, so formulas see the
    // figures as the table holds them now.
    calc.defaultReport.Set(unit, bb.sMasterName, host, path, bb.nRowNum, bb.nColNum, values);
    calc.variables = bb.vars;
    // A report's own variables are used when it has some; the system variables and report macros
    // are added only to an empty list.
    if (calc.variables.isEmpty()) {
        CQoVar::AddSystemVars(calc.variables);
        AddReportMacros(calc.variables);
    }
    calc.preprocess = true;
    calc.useSelector = true;
    calc.wantedSelector = 0;
    // Comes last, when unit, host, default report, variables and options are all in place; its
    // result is the caller's answer.
    return calc.PrepareDefaults();
}
