/*
 * Adds report, data-file and account functions, and "#" variables with formulas of their own, to
 * the expression reader of the base calculator. A function call is offered to one group of
 * functions after another until one answers, while a variable is looked up in the context and its
 * formula evaluated by a nested calculator. Nested calculators receive units, variables and report
 * copies from their caller. Functions that need a report's contents first have it swapped into
 * currentReport, and those that read a chosen data file first connect to it, which decides the
 * database GetDb returns. Failures travel as a false return with the reason in errorCode.
 */
#include "calculator/CaculateChild.h"

#include "calculator/AccountTables.h"
#include "calculator/FormulaTexts.h"
#include "calculator/QoVar.h"
#include "calculator/ReportServices.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/ListLookup.h"
#include "foundation/util/NumberText.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/SysTab.h"

#include <QFileInfo>

#include <cmath>

namespace {

// Calculators nested deeper than this are taken for a variable that refers to itself.
constexpr int kMaxNesting = 48;

// The extension of this program's data files.
const QLatin1String kDataFileSuffix("vqd");

// Both separators count because report names use "\" while data-file paths may use "/". Without a
// separator both searches give -1, so the text is returned whole from position 0.
QString lastLevel(const QString& path)
{
    const qsizetype at = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(at + 1);
}

// The data-file part's year shifted back by shift: the last four characters before the
// extension are the year.
QString shiftDataFile(const QString& root, int shift)
{
    // The dot is searched in the last level only, so a dot in a directory name is not taken for an
    // extension. With shift 1, "x\a2023.vqd" is cut to "x\a2023", the year 2023 becomes 2022, and
    // the result is "x\a2022.vqd". A negative shift moves forward.
    QString base = root;
    QString ext;
    const QString leaf = lastLevel(root);
    const qsizetype dot = leaf.lastIndexOf(u'.');
    if (dot >= 0) {
        ext = leaf.mid(dot);
        base.chop(ext.size());
    }
    const int year = StrToInt(base.right(4)) - shift;
    // A name shorter than four characters is removed completely, and the padded year then stands
    // in its place.
    base.chop(std::min<qsizetype>(4, base.size()));
    return base + ZeroPadInt(year, 4) + ext;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Report contexts

bool CCaculateChildData::Load(const QString& unitCode, const QString& hostCode, const QString& reportName)
{
    // The table is stored even when loading failed, so the object keeps the unit, host and name it
    // was asked for. SelectReport can then recognise the failed report and refuse it again without
    // another load.
    QoReportTable table;
    const int result = GetReportServices()->LoadReportFromDataFile(table, unitCode, hostCode, reportName);
    Set(unitCode, table.title, hostCode, reportName, table.rows, table.columns, table.cells);
    // This must follow Set, which clears the flag.
    failed = result < 0;
    return !failed;
}

// Replaces the whole content and marks it as a successfully set report; a caller that knows of a
// failure has to set the flag afterwards.
void CCaculateChildData::Set(const QString& unitCode, const QString& titleText, const QString& hostCode,
                             const QString& reportName, int rowCount, int columnCount, const QStringList& cellTexts)
{
    isSet = 1;
    failed = false;
    unit = unitCode;
    title = titleText;
    host = hostCode;
    name = reportName;
    reserved1 = reserved2 = 0;
    rows = rowCount;
    columns = columnCount;
    cells = cellTexts;
}

// The failed flag is copied too, so a report that could not be loaded stays failed in each copy.
void CCaculateChildData::Copy(const CCaculateChildData& other)
{
    *this = other;
}

// Adds the other report's numbers into this one cell by cell, over the rows and columns both have.
// The mask is laid out like the other report, and a pair whose first value is negative leaves its
// cell out. Their number is divided by 10 to the power of scale: with scale 3, 2500 added to 10
// gives 12.5 before it is formatted with the wanted decimals.
void CCaculateChildData::AddCells(const CCaculateChildData& other, const QList<QPair<int, int>>& mask, int scale,
                                  int decimals)
{
    const int rowCount = std::min(rows, other.rows);
    const int columnCount = std::min(columns, other.columns);
    const double factor = std::pow(10.0, -scale);
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            // Each table is indexed with its own width. If the other has 5 columns and this one 3,
            // row 2 column 1 is cell 11 there and cell 7 here. The size checks cover cell or mask
            // lists shorter than rows times columns.
            const int source = r * other.columns + c;
            if (source >= mask.size() || mask[source].first < 0 || source >= other.cells.size())
                continue;
            const int target = r * columns + c;
            if (target >= cells.size())
                continue;
            const QString& theirs = other.cells[source];
            QString& mine = cells[target];
            // Both texts must be numbers, so headings and labels in either report leave the cell
            // as it was.
            if (!IsNumberText(theirs, -1, -1) || !IsNumberText(mine, -1, -1))
                continue;
            const double sum = StrToDouble(mine) + StrToDouble(theirs) * factor;
            // Commas and outer blanks are removed from the formatted sum, so the cell holds a bare
            // number that a further AddCells can read again.
            mine = FormatNumberPrefixed(0, 0, decimals, false, QString(), sum).remove(u',').trimmed();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The calculator

CCaculateChild::CCaculateChild()
{
    // The connection for other data files starts with the kind of the program's database;
    // ConnectDataFile sets it again before each opening.
    if (CQodbs* app = GetQoDb())
        ownConnection.SetKind(app->GetKind());
}

CCaculateChild::~CCaculateChild() = default;

// Returns false in every case, so a caller can record the code and leave in one statement.
bool CCaculateChild::FailWith(int code)
{
    errorCode = code;
    return false;
}

// The new calculator is empty; its context arrives separately through CopyContextTo. A class
// derived from this one has to override this again, or its own functions would be unknown inside
// arguments.
std::unique_ptr<CCaculate> CCaculateChild::NewCalculator() const
{
    return std::make_unique<CCaculateChild>();
}

// The base fills in code, message and position, and the text for this class's own codes is
// appended after it. A code not listed here keeps the base's message alone, and the base alone
// decides whether there was a failure.
bool CCaculateChild::GetError(int& code, QString& message, int& position) const
{
    const char* text = nullptr;
    switch (errorCode) {
    case QoCalcBadCellRef: text = "报表区域参数出错！"; break;
    case QoCalcNoDefaultReport: text = "未设置默认报表！"; break;
    case QoCalcNoReport: text = "无此报表！"; break;
    case QoCalcTooManyFiles: text = "文件名参数不能多于两个文件！"; break;
    case QoCalcOpenFailed: text = "打开数据库失败！"; break;
    case QoCalcBadPeriod: text = "月参数出错！"; break;
    case QoCalcNoBlock: text = "不能使用块参数！"; break;
    case QoCalcNoList: text = "不能使用并列参数！"; break;
    case QoCalcBadEntry: text = "同类分录出错！"; break;
    case QoCalcBadDefaultReport: text = "默认表名出错！"; break;
    case QoCalcBadDefaultFile: text = "默认账务文件名出错！"; break;
    case QoCalcBadDefaultUnit: text = "默认独立核算子单位出错！"; break;
    case QoCalcTooDeep: text = "变量引用层次过深！"; break;
    case QoCalcBadArgument: text = "函数参数出错！"; break;
    default: break;
    }
    const bool failed = CCaculate::GetError(code, message, position);
    if (text)
        message += QString::fromUtf8(text);
    return failed;
}

// Evaluates the formula of the variable in a nested calculator and checks the result against the
// declared type. A name not found in the context goes to the base, which fails with -6.
// CopyContextTo raises the depth by one for each nested calculator, arguments included, so the
// first to refuse is the one at depth 49.
bool CCaculateChild::GetVariable(const QString& name, QString& value, int& type)
{
    // A variable whose formula reaches itself would nest calculators without end.
    if (nestingDepth > kMaxNesting)
        return FailWith(QoCalcTooDeep);
    CQoVar var;
    if (!var.FindVar(name, variables))
        return CCaculate::GetVariable(name, value, type);
    QString result;
    int resultType = QoFormulaText;
    // EvalSub has already taken the nested failure over into this calculator, so no code is set
    // here.
    if (!EvalSub(CQoVar::FormulaOf(var), result, &resultType, false, false))
        return false;
    // A variable declared as QoFormulaEmpty accepts either result type; one declared as number (4)
    // whose formula yields a text (5) fails with -14. The value and type of the caller are written
    // only after this check.
    const int declared = CQoVar::TypeOf(var);
    if (declared != QoFormulaEmpty && declared != resultType)
        return FailWith(-14);
    value = result;
    type = resultType;
    return true;
}

// The order decides who owns a name: the fixed names first, then the ledger functions, then the
// modules reached through the session, and last the base, which fails with -7. A name handled
// earlier never reaches a module, so a module cannot redefine it.
bool CCaculateChild::CallFunction(const QString& name, const QString& args, QString& value, int& type)
{
    if (IndexOfString(name, {"hdw", "dep", "bb", "zw", "fyear", "prevzw", "vrl", "bsj", "vrln", "bsjn", "rownum",
                             "colnum", "period", "periodlj", "periodylj", "periodname", "periodd2"}) >= 0)
        return EvalContextFunction(name, args, value, type);
    if (name == u"co")
        return EvalDataFileInfo(args, value, type);
    if (name == u"km" || name == u"xmkm" || name == u"fzkm")
        return EvalAccountName(name, args, value, type);
    // The name is already settled here, so an answer other than 1 counts as a failure and is not
    // passed on to the next group.
    if (name == u"tday" || name == u"tmonth")
        return EvalPeriodLength(name, args, value, type) == 1;
    if (name == u"govc")
        return EvalBudgetDifference(args, value, type) == 1;
    // Three outcomes are told apart: 1 is a value, 0 means the name is not a ledger function and
    // the search goes on, and anything else is a failure that ends it.
    const int ledger = EvalLedgerFunction(name, args, value, type);
    if (ledger == 1)
        return true;
    if (ledger != 0)
        return false;
    if (CQoSession* app = GetQoSession()) {
        // The answer is read like that of the ledger functions. A module that fails without
        // setting a code gets the general argument error, so that the failure has a code to
        // report.
        const int answer = app->CallModuleFunction(this, name, args, value, type);
        if (answer == 1)
            return true;
        if (answer != 0) {
            if (errorCode == 0)
                errorCode = QoCalcBadArgument;
            return false;
        }
    }
    return CCaculate::CallFunction(name, args, value, type);
}

// Hands over the loaded reports as well, so an argument referring to one of them need not load it
// again. The database connection is not handed over: a data file opened by this calculator is not
// opened for the target. A target of another class is left unchanged.
void CCaculateChild::CopyContextTo(CCaculate& target) const
{
    auto* child = dynamic_cast<CCaculateChild*>(&target);
    if (!child)
        return;
    child->unitCode = unitCode;
    child->hostTable = hostTable;
    child->hostCode = hostCode;
    child->sumColumn = sumColumn;
    child->sumRow = sumRow;
    child->variables = variables;
    child->defaultReport = defaultReport;
    child->currentReport = currentReport;
    child->recentReports = recentReports;
    // This count is what stops a variable that refers to itself, see GetVariable; without the
    // increment such a formula would recurse until the stack ran out.
    child->nestingDepth = nestingDepth + 1;
}

bool CCaculateChild::PrepareDefaults()
{
    // Once a default report is set, no further call loads it. One that failed to load is also set
    // and gives the same failure each time.
    if (defaultReport.isSet)
        return defaultReport.failed ? FailWith(QoCalcBadDefaultReport) : true;
    QString name;
    int type = QoFormulaText;
    if (!EvalSub(QStringLiteral("#d"), name, &type, false, false)) {
        // Code -6 means a variable was unknown, which is accepted here as having no default.
        // EvalSub has taken over both the code and the token text, so both are cleared before
        // success is returned.
        if (errorCode == -6) {
            // No default report: report functions then find no name.
            errorCode = 0;
            tokenText.clear();
            return true;
        }
        return FailWith(QoCalcBadDefaultFile);
    }
    QString unit;
    if (!EvalSub(QStringLiteral("#q"), unit, &type, false, false))
        return FailWith(QoCalcBadDefaultUnit);
    if (!defaultReport.Load(QString(), QString(), name))
        return FailWith(QoCalcBadDefaultReport);
    return true;
}

// The choice is made by the last ConnectDataFile call, so that call has to come first and must
// have succeeded.
CQodbs* CCaculateChild::GetDb()
{
    return useOwnConnection ? &ownConnection : GetQoDb();
}

// Chooses the database for the following GetDb calls. A blank name or the program's own data file
// selects the program's connection; another name opens or reuses ownConnection. The program's
// database must be open in either case. After a false return useOwnConnection may still be set
// while ownConnection is closed, so a caller must stop there.
bool CCaculateChild::ConnectDataFile(const QString& dataFile)
{
    useOwnConnection = 0;
    CQodbs* app = GetQoDb();
    if (!app || !app->IsOpen())
        return false;
    // A dot in the name marks a file; a name without one is opened as a database of the same kind
    // as the program's.
    const bool local = dataFile.contains(u'.');
    // Report names write their levels with "\"; a data file here is a path of this platform.
    QString name = dataFile.trimmed();
    if (local)
        name.replace(u'\\', u'/');
    // Both spellings are compared, with the separators replaced and as written, since the
    // program's own name may be held in either form.
    if (name.isEmpty() || name.compare(app->GetDataFileName(true), Qt::CaseInsensitive) == 0
        || dataFile.trimmed().compare(app->GetDataFileName(true), Qt::CaseInsensitive) == 0)
        return true;
    useOwnConnection = 1;
    ownConnection.SetShowErrors(app->GetShowErrors());
    // Repeated references to the same file keep the open connection; a different name closes it
    // first.
    if (ownConnection.IsOpen() && ownConnection.GetDataFileName(true).compare(name, Qt::CaseInsensitive) == 0)
        return true;
    if (ownConnection.IsOpen())
        ownConnection.Close();
    const int kind = local ? int(QoDbLocal) : app->GetKind();
    // A formula only reads: the file must exist and be one of our data files, it is never
    // created, and the connection refuses every change.
    if (kind == QoDbLocal) {
        const QFileInfo file(name);
        if (!file.isFile() || file.suffix().compare(kDataFileSuffix, Qt::CaseInsensitive) != 0)
            return false;
    }
    ownConnection.SetKind(kind);
    // Connection settings are taken from the program only when the kind is the same; a local file
    // opened beside a server database starts with settings for its own kind.
    CQoConnInfo info = kind == app->GetKind() ? app->GetConnInfo() : CQoConnInfo(kind);
    bool ok = false;
    {
        // Error display is off while opening, because a failure is reported through the return
        // value and becomes the formula's error.
        CQoShowErrors quiet(&ownConnection, false);
        ok = ownConnection.Open(name, info, false);
        if (ok) {
            // The connection counts as opened only if the read-only statement was accepted, with
            // the wording chosen by database kind.
            ok = ownConnection.Execute(kind == QoDbLocal ? QStringLiteral("PRAGMA query_only=ON")
                                                         : QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
            // Reading SysTab shows that this is a database of the expected layout. An empty table
            // passes, a negative count does not.
            ok = ok && ownConnection.QueryCount(QStringLiteral("Select Count(*) From SysTab")) >= 0;
        }
    }
    // A connection that opened but failed a check must be closed, or the next call with the same
    // name would find it open and accept it without repeating the checks.
    if (!ok && ownConnection.IsOpen())
        ownConnection.Close();
    return ok;
}

bool CCaculateChild::OpenDataFile(const QString& dataFile)
{
    return ConnectDataFile(dataFile) ? true : FailWith(QoCalcOpenFailed);
}

// Brings the wanted report into currentReport, looking in order at the current one, the default,
// the recent ones and finally the data file. Callers read currentReport afterwards and must do so
// before selecting another report.
bool CCaculateChild::SelectReport(const QString& unit, const QString& host, const QString& reportName)
{
    if (currentReport.isSet && currentReport.Matches(unit, host, reportName)) {
        // The default is copied again even though the current report already matches, so that
        // cells changed in the default since the last copy are seen.
        if (defaultReport.isSet && defaultReport.Matches(unit, host, reportName))
            currentReport.Copy(defaultReport);
    } else if (defaultReport.isSet && defaultReport.Matches(unit, host, reportName)) {
        currentReport.Copy(defaultReport);
    } else {
        const CCaculateChildData* recent = nullptr;
        for (const CCaculateChildData& r : recentReports) {
            if (r.isSet && r.Matches(unit, host, reportName)) {
                recent = &r;
                break;
            }
        }
        if (recent) {
            currentReport.Copy(*recent);
        } else {
            // The report about to be replaced is kept first. It goes into the first free slot;
            // when all are taken, slot 0 is overwritten and the others stay.
            if (currentReport.isSet) {
                CCaculateChildData* slot = &recentReports[0];
                for (CCaculateChildData& r : recentReports) {
                    if (!r.isSet) {
                        slot = &r;
                        break;
                    }
                }
                slot->Copy(currentReport);
            }
            QString name = reportName;
            if (defaultReport.isSet)
                RebasePath(name, defaultReport.name);
            currentReport.Load(unit, host, name);
            // Kept under the name asked for, so the next reference finds it.
            currentReport.name = reportName;
        }
    }
    // The first report selected becomes the default when there is none, even one that failed to
    // load. Later calls with a blank report name then refer to it.
    if (!defaultReport.isSet)
        defaultReport.Copy(currentReport);
    // A report that could not be loaded stays failed for every reference.
    return currentReport.failed ? FailWith(QoCalcNoReport) : true;
}

// The leading "::" reaches the free parser, which this method's name would otherwise hide. On
// failure column and row keep their former values.
bool CCaculateChild::ParseCellRef(const QString& text, int& column, int& row)
{
    QoCellRef cell;
    if (!::ParseCellRef(text, cell))
        return FailWith(QoCalcBadCellRef);
    column = cell.column;
    row = cell.row;
    return true;
}

// Works like ParseCellRef for both corners; the four outputs are written only when the whole range
// was read.
bool CCaculateChild::ParseCellRange(const QString& text, int& column1, int& row1, int& column2, int& row2)
{
    QoCellRef first, last;
    if (!::ParseCellRange(text, first, last))
        return FailWith(QoCalcBadCellRef);
    column1 = first.column;
    row1 = first.row;
    column2 = last.column;
    row2 = last.row;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Context functions

bool CCaculateChild::EvalContextFunction(const QString& name, const QString& args, QString& value, int& type)
{
    // The argument count is taken first because "zw" and "fyear" mean two things: without
    // arguments they describe the program's data file and current year, with one they describe the
    // report path given.
    value.clear();
    type = QoFormulaText;
    const int n = CountFormulaArgs(args);
    if (name == u"hdw" || name == u"dep") {
        if (n != 0)
            return FailWith(QoCalcBadArgument);
        value = name == u"hdw" ? unitCode : hostCode;
        return true;
    }
    if (n == 0 && name == u"zw") {
        if (CQodbs* db = GetQoDb())
            value = db->GetDataFileName(true);
        return true;
    }
    if (n == 0 && name == u"fyear") {
        type = QoFormulaNumber;
        value = QString::number(GetCurrentYear());
        return true;
    }
    QString reportName;
    if (n > 0) {
        int argType = QoFormulaText;
        if (!EvalSub(GetFormulaArg(args, 0), reportName, &argType, false, false))
            return false;
    }
    // A blank or absent first argument stands for the default report, whose name may itself be
    // empty.
    if (reportName.trimmed().isEmpty())
        reportName = defaultReport.name;
    QString root, rest;
    int number = 0;
    // The name is split into a data file, a number and the remaining levels, which the code below
    // joins again as root\number\rest.
    if (SplitNumberedPath(reportName, root, number, rest) < 0)
        return FailWith(QoCalcBadArgument);
    // Only these two need the table itself; the other functions work on the name alone and do not
    // load the report.
    if (name == u"rownum" || name == u"colnum") {
        if (!SelectReport(unitCode, hostCode, reportName))
            return false;
    }
    const bool isPeriod = name.startsWith(u"period");
    const bool isPrev = name.startsWith(u"prevzw");
    // The "period" functions take a report and a table shift, the "prevzw" function a report, a
    // file shift and a table shift, and the rest a report only.
    const int maximum = isPeriod ? 2 : (isPrev ? 3 : 1);
    if (n > maximum)
        return FailWith(QoCalcBadArgument);
    const QString master = root + u'\\' + QString::number(number);
    if (name == u"bb" || name == u"bsj") {
        value = reportName;
    } else if (name == u"zw") {
        value = root;
    } else if (name == u"vrl") {
        value = master;
    } else if (name == u"vrln") {
        value = lastLevel(master);
    } else if (name == u"bsjn") {
        value = rest;
    } else if (name == u"rownum" || name == u"colnum") {
        type = QoFormulaNumber;
        value = QString::number(name == u"rownum" ? currentReport.rows : currentReport.columns);
    } else if (name == u"fyear") {
        type = QoFormulaNumber;
        // The year is the last four characters before the extension: "a2023.vqd" gives 2023.
        QString leaf = lastLevel(root);
        const qsizetype dot = leaf.lastIndexOf(u'.');
        if (dot >= 0)
            leaf.truncate(dot);
        value = leaf.right(4);
    } else {
        // By default "prevzw" goes back one year in just one place: in the file name when the path
        // is a data file alone, otherwise in the year level of the table. The "period" functions
        // start without a shift.
        int fileShift = 0;
        int tableShift = 0;
        if (isPrev) {
            if (reportName.compare(root, Qt::CaseInsensitive) == 0)
                fileShift = 1;
            else
                tableShift = 1;
        }
        const int fileIndex = isPrev ? 1 : -1;
        const int tableIndex = isPrev ? 2 : 1;
        // An argument that is present replaces the default shift. For "period" the file index is
        // -1 and is skipped, so its second argument shifts the table.
        for (int index : {fileIndex, tableIndex}) {
            if (index < 0 || index >= n)
                continue;
            QString shift;
            int argType = QoFormulaText;
            if (!EvalSub(GetFormulaArg(args, index), shift, &argType, false, false))
                return false;
            (index == fileIndex ? fileShift : tableShift) = StrToInt(shift);
        }
        // The tail is cut by the length of the shifted name, which works because a four-digit year
        // is replaced by another four-digit one: "a2023.vqd\1\N2023\x" with file shift 1 becomes
        // "a2022.vqd" plus "\1\N2023\x".
        const QString shifted = shiftDataFile(root, fileShift);
        value = shifted + reportName.mid(shifted.size());
        const QString firstLevel = rest.section(u'\\', 0, 0);
        // A year level is "N" followed by digits only. With a table shift of 1, "N2023\x" becomes
        // "N2022\x"; the levels after it stay as they are.
        const bool yearLevel = firstLevel.startsWith(u'N') && firstLevel.size() > 1 && IsAllDigits(firstLevel.mid(1));
        QString table = rest;
        if (yearLevel) {
            const int year = StrToInt(firstLevel.mid(1)) - tableShift;
            table = u'N' + QString::number(year) + rest.mid(firstLevel.size());
            value = shifted + u'\\' + QString::number(number) + u'\\' + table;
        }
        if (isPrev)
            return true;
        QStringList texts;
        // A period can be decoded only from a table under a year level, and all six texts must be
        // there because the choices below index up to 5.
        if (!yearLevel || !GetReportServices()->DecodeReportPeriod(texts, table) || texts.size() < 6)
            return FailWith(QoCalcBadPeriod);
        // A period that starts and ends alike is written once: 3 and 3 give "3", while 1 and 3
        // give "1:3".
        const auto span = [](const QString& from, const QString& to) {
            return from == to ? from : from + u':' + to;
        };
        // The first three share the end text 3 and differ only in where they start; the last
        // branch serves "periodname".
        if (name == u"period")
            value = span(texts[2], texts[3]);
        else if (name == u"periodlj")
            value = span(texts[0], texts[3]);
        else if (name == u"periodylj")
            value = span(texts[1], texts[3]);
        else if (name == u"periodd2")
            value = texts[4];
        else
            value = texts[5];
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Data-file information and account names

bool CCaculateChild::EvalDataFileInfo(const QString& args, QString& value, int& type)
{
    if (!CheckArgRange(args, 0, 4))
        return false;
    value.clear();
    type = QoFormulaText;
    const int n = CountFormulaArgs(args);
    // Gives the formula text of an argument, not its value; a blank or absent one is replaced by
    // the variable that holds the default, which EvalSub then evaluates.
    const auto raw = [&](int index, const char* fallback) {
        QString text = index < n ? GetFormulaArg(args, index) : QString();
        if (text.trimmed().isEmpty())
            text = QString::fromLatin1(fallback);
        return text;
    };
    int argType = QoFormulaText;
    int item = 0;
    if (n > 0 && !GetFormulaArg(args, 0).trimmed().isEmpty()) {
        QString itemText;
        if (!EvalSub(GetFormulaArg(args, 0), itemText, &argType, false, false))
            return false;
        item = StrToInt(itemText);
    }
    QString dataFile, unit, host;
    if (!EvalSub(raw(1, "#z"), dataFile, &argType, false, false))
        return false;
    // The file is opened before unit and host are evaluated, so a file that cannot be opened
    // decides the error.
    if (!OpenDataFile(dataFile.trimmed()))
        return false;
    if (!EvalSub(raw(2, "#q"), unit, &argType, false, false) || !EvalSub(raw(3, "#q2"), host, &argType, false, false))
        return false;
    unit = unit.trimmed();
    host = host.trimmed();
    // The operator name comes from the running session, not from the data file, yet the file must
    // still open and the other arguments must still evaluate.
    if (item == 3) {
        if (CQoSession* app = GetQoSession())
            value = app->SysTab().operatorName;
        return true;
    }
    CQodbs* db = GetDb();
    if (!db)
        return FailWith(QoCalcOpenFailed);
    // Items 1 and 2 pick the first two columns of either query; every other number, including the
    // default 0, picks the name.
    const int column = item == 1 ? 0 : (item == 2 ? 1 : 2);
    QStringList cols[3];
    // A unit code that is not found gives an empty text, whereas a SysTab without a row is a
    // failure.
    if (!unit.isEmpty()) {
        const int rows = db->QueryColumns(QStringLiteral("Select MGR,MAR,NA From Qodw Where KNO=") + QuoteText(unit), cols, 3);
        if (rows < 0)
            return FailWith(QoCalcOpenFailed);
        if (rows > 0)
            value = cols[column].first();
    } else {
        const int rows = db->QueryColumns(QStringLiteral("Select KJ,T1,NA From SysTab"), cols, 3);
        if (rows <= 0)
            return FailWith(QoCalcOpenFailed);
        value = cols[column].first();
    }
    // The host's name is added only to a name result, in brackets after it, as in "A(B)"; if the
    // unit's name is empty, the host's name stands alone.
    if (item != 1 && item != 2 && !hostTable.isEmpty() && !host.isEmpty()) {
        // Only a table the program declares is read; its name never comes from the formula.
        QList<CQoTable> tables;
        CQoTable entry;
        if (CQoSession* app = GetQoSession())
            app->GetTables(tables);
        if (FindTableEntryByName(entry, hostTable, tables)) {
            QString hostName;
            if (db->QueryText(QStringLiteral("max(NA) From %1 Where KNO=%2").arg(hostTable, QuoteText(host)), hostName) > 0
                && !hostName.isEmpty())
                value = value.isEmpty() ? hostName : value + QStringLiteral("(%1)").arg(hostName);
        }
    }
    return true;
}

bool CCaculateChild::EvalAccountName(const QString& name, const QString& args, QString& value, int& type)
{
    if (!CheckArgRange(args, 1, 2))
        return false;
    QString code, unit;
    int argType = QoFormulaText;
    if (!EvalArg(args, 0, code, argType))
        return false;
    // Without a second argument the unit is the value of "#q", evaluated in this calculator's
    // context.
    if (CountFormulaArgs(args) > 1 ? !EvalArg(args, 1, unit, argType) : !EvalSub(QStringLiteral("#q"), unit, &argType, false, false))
        return false;
    type = QoFormulaText;
    value.clear();
    CQoAccountTables* tables = GetAccountTables();
    QString table;
    if (name == u"km" || name == u"xmkm") {
        table = tables->GetChartTable(name == u"xmkm");
    } else {
        code = code.trimmed();
        if (code.isEmpty())
            return true;
        // The letter A to O selects group 0 to 14 and the digits after it are the code: "C101"
        // looks up 101 in the subject table of group 2, while "C" alone looks up "02" in the group
        // table. Lower case is accepted.
        const QChar letter = code[0].toUpper();
        const QString rest = code.mid(1);
        if (letter < u'A' || letter > u'O')
            return FailWith(QoCalcBadArgument);
        const int group = letter.unicode() - u'A';
        if (rest.isEmpty()) {
            table = tables->GetGroupTable();
            code = ZeroPadInt(group, 2);
        } else if (IsAllDigits(rest)) {
            table = tables->GetSubjectTable(group);
            code = rest;
        } else {
            return FailWith(QoCalcBadArgument);
        }
    }
    // Without the chart's tables there is no name to find.
    if (table.isEmpty())
        return true;
    CQodbs* db = GetQoDb();
    if (!db)
        return FailWith(QoCalcOpenFailed);
    QString text;
    // Rows without a unit apply to every unit, so they are searched together with the rows of the
    // given one; max reduces several matches to a single name. Only a negative answer is a
    // failure.
    const QString sql = QStringLiteral("max(NA) From %1 Where KNO=%2 And (HDO='' Or HDO=%3)").arg(table, QuoteText(code), QuoteText(unit));
    if (db->QueryText(sql, text) < 0)
        return FailWith(QoCalcOpenFailed);
    value = text;
    return true;
}
