/*
 * Shows chosen report cells as a list, either over the units in one period or over the periods of
 * one unit. ApplyConditions fills three parallel lists (cell names, alignments, formats) that
 * share one index, and the other steps read them: BeforeLoad derives the list key and the totals
 * switch, AddCellColumns the columns. QueryRows turns the shown columns into field names, hands
 * them to the report services and copies the answer into m_rows and m_rowFlags. Conditions must
 * therefore be applied before columns are defined or rows queried.
 */
#include "documents/QobbDwDoc.h"

#include "calculator/ReportServices.h"
#include "codetables/CQodw.h"
#include "controls/app/BusyHook.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/records/CQoDbCol.h"
#include "foundation/util/PathText.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"

#include <QRegularExpression>

namespace {

// The widest list key the parameter table keeps.
int keyWidth()
{
    for (const CQoDbCol& c : CSysCsTab().GetColumns()) {
        // Column names are matched without regard to case; when no column matches, the limit falls
        // back to 255.
        if (c.field.compare(QStringLiteral("CsVal"), Qt::CaseInsensitive) == 0)
            return c.width;
    }
    return 255;
}

QString periodCaption(const QString& code)
{
    QStringList texts;
    GetReportServices()->DecodeReportPeriod(texts, code);
    // value() yields an empty caption when fewer than six texts come back.
    return texts.value(5);
}

} // namespace

// The outputs are written only after every check has passed, so a refused text leaves the caller's
// variables as they were. The numbers may have blanks around them but the name may not: "B5, 1, 2,
// 0" is accepted, " B5,1,2,0" is not.
bool ParseReportCellCondition(const QString& text, QString& name, int& alignment, int& decimals, int& format)
{
    static const QRegularExpression cell(QStringLiteral("^[A-Za-z]+[0-9]+$"));
    const QStringList fields = text.split(u',');
    if (fields.size() != 4 || !cell.match(fields[0]).hasMatch())
        return false;
    bool ok[3] = {false, false, false};
    const int a = fields[1].trimmed().toInt(&ok[0]);
    const int d = fields[2].trimmed().toInt(&ok[1]);
    const int f = fields[3].trimmed().toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return false;
    name = fields[0];
    alignment = a;
    decimals = d;
    format = f;
    return true;
}

int CQobbDwDoc::ApplyConditions(QStringList conditions)
{
    // Four leading entries and at least one cell are needed; a shorter list is refused before any
    // member changes. A cell refused later in the loop returns 0 with the leading entries and the
    // cells before it already taken.
    if (conditions.size() < 5)
        return 0;
    m_report = conditions[0].trimmed().toInt();
    m_period = conditions[1];
    SetUnit(conditions[2]);
    m_reportName = conditions[3];
    m_cells.clear();
    m_alignments.clear();
    m_formats.clear();
    for (qsizetype i = 4; i < conditions.size(); ++i) {
        // A cell that is not a plain cell name with three numbers would reach the report
        // services as a field name: the list is refused.
        QString name;
        int alignment = 0, decimals = 0, format = 0;
        if (!ParseReportCellCondition(conditions[i], name, alignment, decimals, format))
            return 0;
        // The three lists grow together so that one index serves them all: "B5,1,2,0" adds B5,
        // alignment 1 and the pair (2, 0).
        m_cells << name;
        m_alignments << alignment;
        m_formats << qMakePair(decimals, format);
    }
    return 1;
}

void CQobbDwDoc::BeforeLoad()
{
    m_totalsRows = 0;
    m_listKey.clear();
    for (int i = 0; i < m_cells.size(); ++i) {
        // One number cell (decimals 0 or more) is enough to turn the totals row on; a list by
        // period keeps it off.
        if (!m_byPeriod && m_formats[i].first >= 0)
            m_totalsRows = 1;
        // Names are joined without a separator: B5 and C7 give "B5C7". Each name is letters
        // followed by digits, so the boundaries stay readable.
        m_listKey += m_cells[i];
    }
    // The key is cut before the lookup below, and SaveConditions passes the same cut key, so both
    // work with one text.
    m_listKey = m_listKey.left(keyWidth());
    m_extraCells = 1;
    m_request.number = GetReportServices()->FindSavedCellList(m_byPeriod, m_db, m_report, m_listKey);
}

void CQobbDwDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetName(QStringLiteral("#bb_name报表数据分布表"));
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetTopNum(1);
}

void CQobbDwDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    AddFormColumn(form.columns, 101, 1010, 0, 0, QStringLiteral("代码/STRING/LEFT"));
    AddFormColumn(form.columns, 102, 2525, 0, 0, QStringLiteral("单位名称/STRING/LEFT"));
    AddCellColumns(form);
}

// Builds one column per cell from its name, kind and alignment. Cell B5 with alignment 1 and
// decimals 2 gives "B5/NUMBER/RIGHT/1/0/B5"; with decimals -1 the kind becomes STRING and the
// width 2020. Only the sign of the decimals counts here, not their number.
void CQobbDwDoc::AddCellColumns(CQoFormList& form) const
{
    for (int i = 0; i < m_cells.size(); ++i) {
        const int code = m_alignments[i];
        const QString alignment = code == 0 || code == 4 ? QStringLiteral("LEFT")
            : code == 1 || code == 5                      ? QStringLiteral("RIGHT")
                                                          : QStringLiteral("MID");
        const bool text = m_formats[i].first < 0;
        const QString spec = m_cells[i] + (text ? QStringLiteral("/STRING/") : QStringLiteral("/NUMBER/")) + alignment
            + QStringLiteral("/1/0/") + m_cells[i];
        AddFormColumn(form.columns, 1010, text ? 2020 : 1212, text ? 0 : 2, text ? 0 : 2, spec);
    }
}

void CQobbDwDoc::DefineHeadNotes(CQoFormList& form)
{
    form.headNotes.clear();
    AddFormHeadNote(form.headNotes, 0, 0, 0, 0, 0, QStringLiteral("主体名"), QStringLiteral("单位：#co_name"));
    AddFormHeadNote(form.headNotes, 0, 0, 47, 0, 0, QStringLiteral("时间"), QStringLiteral("#bb_time"));
    AddFormHeadNote(form.headNotes, 1, 0, 0, 0, 0, QStringLiteral("主管"), QStringLiteral("主管：#co_manager"));
    AddFormHeadNote(form.headNotes, 1, 0, 48, 1, 0, QStringLiteral("页码"), QString());
    AddFormHeadNote(form.headNotes, 1, 0, 49, 1, 0, QStringLiteral("套打页码"), QString());
    AddFormHeadNote(form.headNotes, 1, 0, 80, 1, 0, QStringLiteral("制表员"), QStringLiteral("制表：#cur_opr_name"));
}

void CQobbDwDoc::DefineVariables()
{
    SetVariable(QStringLiteral("#bb_name"), m_reportName, QStringLiteral("原报表名"));
    // In a list by period only the folder part of m_period is captioned; an empty period gets an
    // empty caption without asking the services.
    const QString period = m_byPeriod ? GetFolderOfPath(m_period) : m_period;
    SetVariable(QStringLiteral("#bb_time"), period.isEmpty() ? QString() : periodCaption(period),
                QStringLiteral("表告期"));
}

void CQobbDwDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    // The base call comes first because it fills in text and hide for the command; the override
    // for 57601 would otherwise be overwritten.
    CQoDoc::GetCommandTip(commandId, hide, text);
    if (commandId == 57601 && hide)
        *hide = 1;
}

void CQobbDwDoc::SaveConditions()
{
    GetReportServices()->SaveCellListConditions(m_byPeriod, m_db, m_report, m_listKey, m_request.flag,
                                                m_request.number);
    CQoDoc::SaveConditions();
}

// Works on the unit code that QueryRows keeps in the slot after the shown columns. With rows 01,
// 0101 and 02, the row 0101 starts with 01 and is left out, so the sums hold 01 and 02. A parent
// must stand before its children in m_rows for this to work.
void CQobbDwDoc::AddRowToTotals(const QStringList& row, QList<double>& sums)
{
    // A unit listed under a unit above it is in that unit's figures already.
    const QString key = row.value(m_shownCount);
    for (const QStringList& earlier : std::as_const(m_rows)) {
        // The row is recognised by address, so callers must pass the element of m_rows itself;
        // with a copy the search would run on and meet the row's own code.
        if (&earlier == &row)
            break;
        const QString above = earlier.value(m_shownCount);
        // An empty code is a prefix of every code, so without this test one row lacking a code
        // would shut out all rows after it.
        if (!above.isEmpty() && key.startsWith(above))
            return;
    }
    CQoDoc::AddRowToTotals(row, sums);
}

void CQobbDwDoc::QueryRows()
{
    CQoBusy wait;
    QStringList fields;
    for (int p = 0; p < m_shownCount; ++p) {
        const int m = m_columnMap[p];
        switch (m_template.columns.value(m).Identifier()) {
        case 1: fields << QStringLiteral("KNO"); break;
        case 2: fields << QStringLiteral("NA"); break;
        case 10: fields << m_formula.value(m); break;
        // An unknown column still takes a place, which keeps field positions equal to shown column
        // positions.
        default: fields << QString();
        }
    }
    QList<QStringList> results;
    GetReportServices()->ListCellAcrossUnits(m_db, m_report, m_period, m_unitCode, fields, results);
    const int codeColumn = ShownColumnIndex(1), nameColumn = ShownColumnIndex(2);

    QList<CQords> units;
    for (const QStringList& result : std::as_const(results)) {
        CQodw unit;
        // The last value of a result is taken as the unit's code, whatever columns are shown.
        unit.SetCode(result.value(result.size() - 1));
        if (nameColumn >= 0)
            unit.SetName(result.value(nameColumn));
        units << unit;
    }
    m_rows.clear();
    m_rowFlags.clear();
    for (int r = 0; r < results.size(); ++r) {
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        for (int c = 0; c <= m_shownCount && c < row.size(); ++c)
            row[c] = results[r].value(c);
        CQodw unit;
        // All units were gathered in a first pass because the indented name is worked out against
        // the complete list.
        unit.Copy(units[r]);
        const QString code = unit.GetCode();
        unit.GetIndentedName(units);
        if (codeColumn >= 0)
            row[codeColumn] = code;
        if (nameColumn >= 0)
            row[nameColumn] = unit.GetName();
        // Written after the copy loop so that the slot past the shown columns surely holds the
        // code AddRowToTotals compares.
        row[m_shownCount] = code;
        m_rows << row;
        m_rowFlags << flags;
    }
}

void CQobbTimeDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    AddFormColumn(form.columns, 101, 1515, 0, 0, QStringLiteral("报告期/STRING/LEFT"));
    AddCellColumns(form);
}

// Follows the same path as the list over units, but column 1 asks for sSubNo and there is no name
// column. The last value of each result is the period code, which replaces the raw value with its
// caption. No unit code is stored, since BeforeLoad leaves the totals row off here.
void CQobbTimeDoc::QueryRows()
{
    CQoBusy wait;
    QStringList fields;
    for (int p = 0; p < m_shownCount; ++p) {
        const int m = m_columnMap[p];
        switch (m_template.columns.value(m).Identifier()) {
        case 1: fields << QStringLiteral("sSubNo"); break;
        case 10: fields << m_formula.value(m); break;
        default: fields << QString();
        }
    }
    QList<QStringList> results;
    GetReportServices()->ListCellAcrossPeriods(m_db, m_report, m_period, m_unitCode, fields, results);
    const int periodColumn = ShownColumnIndex(1);
    m_rows.clear();
    m_rowFlags.clear();
    for (const QStringList& result : std::as_const(results)) {
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        for (int c = 0; c <= m_shownCount && c < row.size(); ++c)
            row[c] = result.value(c);
        if (periodColumn >= 0)
            row[periodColumn] = periodCaption(result.value(result.size() - 1));
        m_rows << row;
        m_rowFlags << flags;
    }
}
