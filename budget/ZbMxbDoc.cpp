/*
 * Builds the read-only indicator detail table, from the stored condition texts to the finished
 * rows. InitDefaults unpacks the texts into the condition record and finds the auxiliary groups in
 * use, AskConditions lets the user change the choice, and BeforeLoad collects the report groups
 * for the selected group. The report groups then decide the form number and the columns and go
 * into the query of QueryRows, so they must be settled before any of these run. SaveConditions
 * packs the record into texts again, in the same order.
 */
#include "budget/ZbMxbDoc.h"

#include "budget/ZbBookDoc.h"
#include "budget/ZbMxb.h"
#include "budget/ZbMxbDlg.h"
#include "controls/dialogs/WaitWnd.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "views/ViewDialogs.h"

#include <optional>

namespace {

// A number condition: -1 for an empty text or one that is no number.
int mxbConditionNumber(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : -1;
}

// Groups whose code is kept with the conditions: the first groups serve the rows of other
// tables and are chosen anew each time.
bool mxbKeepsGroupCode(int g)
{
    // This is also false for -1, so callers can use it as the guard before they add the group
    // number to ColAux0.
    return g >= 5 && g < kQoAuxGroups;
}

// Groups of these kinds always have columns.
bool mxbAlwaysShownKind(const CQords& group)
{
    const int kind = CQoPrj(group).GetAttribute(1);
    return kind == 2 || kind == 4 || kind == 5;
}

} // namespace

// ----------------------------------------------------------------------------- conditions

void CZbMxbDoc::InitDefaults()
{
    // QueryRows fills these two cells behind the shown columns, and AddRowToTotals reads the first
    // of them. The count must agree with the + 2 in QueryRows.
    m_extraCells = 2;
    m_totalsRows = 1;
    m_freeFreezeModes = 1;
    // Pads a short or empty list so that each at() below finds an element. A missing entry then
    // reads as an empty text, or as -1 where a number is expected.
    while (m_conditions.size() < MxbCondCount)
        m_conditions << QString();
    const QStringList& c = m_conditions;
    conditions = CYsZb();
    conditions.GetStr(CCwBill::ColDate) = c.at(MxbCondPeriod);
    conditions.GetStr(CCwBill::ColAccount) = c.at(MxbCondKinds);
    conditions.GetStr(CCwBill::ColAux0) = c.at(MxbCondDepartment);
    conditions.GetStr(CCwBill::ColAux0 + 2) = c.at(MxbCondBudgetUnit);
    conditions.GetStr(CCwBill::ColSummary) = c.at(MxbCondSummary);
    conditions.GetStr(CYsZb::ColWord) = c.at(MxbCondWord);
    conditions.GetLong(CYsZb::ColWordNumber) = mxbConditionNumber(c.at(MxbCondWordNumber));
    nSelectedGroup = mxbConditionNumber(c.at(MxbCondGroup));
    // The number serves as an offset from ColAux0, so a stored value outside 0 to kQoAuxGroups - 1
    // is turned into -1, no group.
    if (nSelectedGroup < -1 || nSelectedGroup >= kQoAuxGroups)
        nSelectedGroup = -1;
    // Needs the range check above. Groups 0 and 2 already have their codes from the department and
    // budget unit entries; groups 1, 3 and 4 start without one.
    if (mxbKeepsGroupCode(nSelectedGroup))
        conditions.GetStr(CCwBill::ColAux0 + nSelectedGroup) = c.at(MxbCondGroupCode);

    groupList.clear();
    prjAvailable = CQoPrj();
    if (m_db) {
        CQoPrj reader;
        CQordsSql::Select(reader, m_db, QoAccountGroups, QString(), &groupList);
        // The modes found in use come first. The loop then switches on the groups of the
        // always-shown kinds as well, even when they were not found in use, and passes over group
        // codes outside the range.
        prjAvailable.CollectUsedModesOfTypes(m_db, QoAccountProject);
        for (const CQords& group : std::as_const(groupList)) {
            const int g = group.GetCode().toInt();
            if (g >= 0 && g < kQoAuxGroups && mxbAlwaysShownKind(group))
                prjAvailable.SetAuxiliaryMode(g, 1);
        }
    }
    prjReport = prjAvailable;
    CQoDoc::InitDefaults();
}

int CZbMxbDoc::AskConditions(int ask)
{
    // A result of 0 means the conditions stand as they were: asking was not wanted, there is no
    // connection, or the dialog was not accepted. The dialog works on copies, so cancelling needs
    // no undoing.
    if (!ask || !m_db)
        return 0;
    QString unit = m_unitCode;
    CZbMxbDlg dlg(&unit, m_db);
    dlg.prjAvailable = prjAvailable;
    dlg.groupList = groupList;
    dlg.conditions = conditions;
    dlg.nSelectedGroup = nSelectedGroup;
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    // Only what the user can change is taken back; prjAvailable and groupList stay as InitDefaults
    // read them.
    SetUnit(dlg.UnitCode());
    prjReport = dlg.prjReport;
    conditions = dlg.conditions;
    nSelectedGroup = dlg.nSelectedGroup;
    return 1;
}

void CZbMxbDoc::SaveConditions()
{
    const CYsZb& c = conditions;
    // The order must follow the MxbCond values, because InitDefaults reads by position. A missing
    // number is written as "-1" and reads back as -1.
    m_conditions = {c.GetStr(CCwBill::ColDate),
                    c.GetStr(CCwBill::ColAccount),
                    c.GetStr(CCwBill::ColAux0),
                    c.GetStr(CCwBill::ColAux0 + 2),
                    c.GetStr(CCwBill::ColSummary),
                    c.GetStr(CYsZb::ColWord),
                    QString::number(c.GetLong(CYsZb::ColWordNumber)),
                    QString::number(nSelectedGroup),
                    mxbKeepsGroupCode(nSelectedGroup) ? c.GetStr(CCwBill::ColAux0 + nSelectedGroup) : QString()};
    CQoDoc::SaveConditions();
}

void CZbMxbDoc::BeforeLoad()
{
    CQoDoc::BeforeLoad();
    // Without a selected group the report groups stay as InitDefaults or the dialog left them.
    if (nSelectedGroup < 0)
        return;
    // A group the budget items no longer use is dropped.
    if (prjAvailable.GetAuxiliaryModeAt(nSelectedGroup) == 0) {
        nSelectedGroup = -1;
        return;
    }
    if (m_db) {
        CQoShowErrors quiet(m_db, false);
        CollectDetailGroups(m_db, nSelectedGroup, conditions.GetStr(CCwBill::ColAccount), groupList, prjAvailable,
                            prjReport);
    }
}

// ----------------------------------------------------------------------------- layout

int CZbMxbDoc::GetFormNumber()
{
    // With groups 0, 2 and 5 in the report the number is 1 + 4 + 32 = 37. Renumbering a group
    // would change the number and so lead to another layout.
    int number = 0;
    for (int g = 0; g < kQoAuxGroups; ++g)
        if (prjReport.GetAuxiliaryModeAt(g) != 0)
            number += 1 << g;
    return number;
}

void CZbMxbDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetTopNum(2);
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetName(QStringLiteral("指标明细表"));
    // Freezing at a chosen column, none frozen yet.
    form.SetPackedFlags(20000);
}

QString CZbMxbDoc::groupName(int g) const
{
    // The budget item is no auxiliary group and is not looked up in groupList, so its name is
    // fixed here.
    if (g == kZbMxbItemGroup)
        return QStringLiteral("预算项目");
    for (const CQords& group : groupList)
        if (group.GetCode().toInt() == g)
            return group.GetName();
    return QString();
}

void CZbMxbDoc::AddGroupColumns(QList<CQoFormFormula>& columns, int g, bool code, bool leafName, bool fullName,
                                int shownLevels)
{
    const QString n = groupName(g);
    // Adding 100 marks a column as shown. All seven columns of the group are defined either way,
    // the others hidden.
    const auto type = [](bool shown, int id) { return (shown ? 100 : 0) + id; };
    AddFormColumn(columns, type(code, ZbMxbCode + g), 1212, 0, 0, n + QStringLiteral("代码/STRING DIGIT/LEFT"));
    AddFormColumn(columns, type(leafName, ZbMxbLeafName + g), 2020, 0, 0,
                  n + QStringLiteral("名称/STRING/LEFT///末级名"));
    AddFormColumn(columns, type(fullName, ZbMxbFullName + g), 4040, 0, 0,
                  n + QStringLiteral("名称/STRING/LEFT///全名"));
    // The four level columns share one identifier and differ in the level number, 0 to 3, at the
    // end of their text. This is why QueryRows passes the column texts along with the identifiers.
    static const char16_t* const levelNames[] = {u"类", u"款", u"项", u"目"};
    for (int level = 0; level < 4; ++level)
        AddFormColumn(
            columns, type(level < shownLevels, ZbMxbLevelName + g), 2020, 0, 0,
            QStringLiteral("%1(%2)/STRING/LEFT///%3").arg(n, QString::fromUtf16(levelNames[level])).arg(level));
}

void CZbMxbDoc::DefineColumns(CQoFormList& form)
{
    QList<CQoFormFormula>& c = form.columns;
    c.clear();
    const auto held = [this](int g) { return prjReport.GetAuxiliaryModeAt(g) != 0; };
    if (held(2))
        AddGroupColumns(c, 2, true, true, false, 0);
    AddFormColumn(c, 100 + ZbMxbDate, 606, 0, 0, QStringLiteral("月日/STRING/MID"));
    AddFormColumn(c, 100 + ZbMxbNumber, 606, 0, 0, QStringLiteral("单号/STRING/MID"));
    AddFormColumn(c, 100 + ZbMxbWord, 1212, 0, 0, QStringLiteral("文号/STRING/LEFT"));
    AddFormColumn(c, 100 + ZbMxbSummary, 3030, 0, 0, QStringLiteral("摘要/STRING/LEFT"));
    // Finds the first and last report group from 4 upwards, since the columns of a group depend on
    // its place among them. Both stay -1 when there is none, and the next loop then does nothing.
    // Groups 1 and 3 get no columns in this method.
    int first = -1;
    int last = -1;
    for (int g = 4; g < kQoAuxGroups; ++g) {
        if (!held(g))
            continue;
        if (first < 0)
            first = g;
        last = g;
    }
    // With groups 5, 6 and 7 held, 5 shows its code and three levels, 6 its code and leaf name,
    // and 7 only its full name. A single held group is first and last at once: it shows its full
    // name and three levels, but no code.
    for (int g = first; g >= 0 && g <= last; ++g)
        if (held(g))
            AddGroupColumns(c, g, g != last, g > first && g < last, g == last, g == first ? 3 : 0);
    if (held(0))
        AddGroupColumns(c, 0, false, true, false, 0);
    // Receipts and distributions stand in one list: the item's code and its business kind (the
    // first-level item) tell them apart.
    AddGroupColumns(c, kZbMxbItemGroup, true, false, false, 1);
    AddFormColumn(c, 100 + ZbMxbAmount, 1418, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
    AddFormColumn(c, ZbMxbMaker, 404, 0, 0, QStringLiteral("操作/STRING/MID"));
    AddFormColumn(c, ZbMxbAuditor, 404, 0, 0, QStringLiteral("审核/STRING/MID"));
}

void CZbMxbDoc::DefineHeadNotes(CQoFormList& form)
{
    form.headNotes.clear();
    QList<CQoFormHeadNote>& n = form.headNotes;
    AddFormHeadNote(n, 0, 0, 46, 1, 0, QStringLiteral("时间"), QStringLiteral("#zb_time"));
    AddFormHeadNote(n, 0, 0, 0, 1, 0, QStringLiteral("科目"), QStringLiteral("科目：#zb_km"));
    AddFormHeadNote(n, 0, 0, 75, 1, 0, QStringLiteral(" 预算单位"), QStringLiteral("预算单位：#zb_kh"));
    AddIndicatorFooterNotes(n);
}

QString CZbMxbDoc::subjectText(int tableType, const QString& code)
{
    if (!m_db || code.isEmpty())
        return QString();
    CQoPrj subject;
    CQoShowErrors quiet(m_db, false);
    // A lookup that fails or finds nothing gives an empty text, so the head note goes without a
    // subject and no error is raised from here.
    if (subject.FindByUnitCode(m_db, tableType, m_unitCode, code, 0) <= 0)
        return QString();
    return subject.GetCode() + u' ' + subject.GetName();
}

void CZbMxbDoc::DefineVariables()
{
    CQoDoc::DefineVariables();
    SetVariable(QStringLiteral("#zb_time"), FormatDateText(conditions.GetStr(CCwBill::ColDate)), QStringLiteral("时间"));
    // The range is checked before the number is added to ColAux0. Without a group or code the
    // variable is still set, to an empty text, so no earlier subject remains in the head note.
    const bool grouped = nSelectedGroup >= 0 && nSelectedGroup < kQoAuxGroups;
    const QString code = grouped ? conditions.GetStr(CCwBill::ColAux0 + nSelectedGroup) : QString();
    SetVariable(QStringLiteral("#zb_km"),
                code.isEmpty() ? QString() : subjectText(QoAccountSubjects + nSelectedGroup, code),
                QStringLiteral("科目"));
    SetVariable(QStringLiteral("#zb_kh"), subjectText(QoAccountSubjects + 2, conditions.GetStr(CCwBill::ColAux0 + 2)),
                QStringLiteral(" 预算单位"));
}

void CZbMxbDoc::AfterLoad()
{
    // Freezes the columns left of 文号: at index 4 the count is 4, and columns 0 to 3 stay in place.
    // If that column is not shown, the summary column takes its part; if neither is, one column is
    // frozen.
    if (m_freezeMode == 2) {
        int column = ShownColumnIndex(ZbMxbWord);
        if (column < 0)
            column = ShownColumnIndex(ZbMxbSummary);
        m_frozenColumns = column < 0 ? 1 : column;
    }
    CQoDoc::AfterLoad();
}

void CZbMxbDoc::AddRowToTotals(const QStringList& row, QList<double>& sums)
{
    // The base class adds the row into a zeroed list, so the sign can be chosen before the amount
    // joins the running sums. A row with an item beginning with "2" and 500, and another row with
    // 200, make 300. A row without the extra cell counts down. When the amount column is not
    // shown, no sign is turned.
    QList<double> own(sums.size(), 0.0);
    CQoDoc::AddRowToTotals(row, own);
    const int amount = ShownColumnIndex(ZbMxbAmount);
    // The first extra cell holds the row's budget item.
    const bool holds = row.value(m_shownCount).trimmed().startsWith(u'2');
    for (int p = 0; p < sums.size(); ++p)
        sums[p] += p == amount && !holds ? -own.at(p) : own.at(p);
}

// ----------------------------------------------------------------------------- rows

void CZbMxbDoc::QueryRows()
{
    // Emptied before anything can fail, so a missing connection or a failed query does not leave
    // the rows of an earlier search.
    m_rows.clear();
    m_rowFlags.clear();
    if (!m_db)
        return;
    CQoWaitWnd busy;
    QList<int> columns;
    QStringList levels;
    // Both lists follow the shown order, because the values of each record are copied into the
    // cells by position further down.
    for (int p = 0; p < m_shownCount; ++p) {
        const CQoFormFormula& column = m_template.columns.at(m_columnMap.at(p));
        columns << column.Identifier();
        levels << column.GetFormulaNoComment();
    }
    QList<CQords> rows;
    int n = 0;
    {
        CQoShowErrors quiet(m_db, false);
        n = QueryIndicatorDetailRows(m_db, conditions, m_unitCode, prjReport, nSelectedGroup, columns, levels, rows);
    }
    if (n < 0) {
        // An empty table would read as "nothing found": say what went wrong instead.
        const QString error = m_db->GetLastError();
        QoShowMessage(error.isEmpty() ? QStringLiteral("有错误") : error, QoMsgKind::Error);
        return;
    }
    // Copying stops at the shortest of the expected cells, the blank row and the record, so a
    // short record leaves its last cells as NewBlankRow made them. Rows and flags are appended in
    // pairs to keep both lists in step.
    const int cells = m_shownCount + 2;
    for (const CQords& r : std::as_const(rows)) {
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        // The two extra cells take the row's budget item and department.
        for (int i = 0; i < cells && i < row.size() && i < r.GetValueCount(); ++i)
            row[i] = r.GetValue(i).ToText();
        m_rows << row;
        m_rowFlags << flags;
    }
}
