/*
 * Fills the difference worksheet and the reconciliation table and carries out their commands. The
 * worksheet's rows begin with the budget surplus and go on with the difference records, so its
 * column totals, up minus down, give the adjusted surplus that the summary line sets against the
 * actual one kept in m_surplus by the same load. The view finds a row's voucher from the shown
 * cells, so what QueryRows writes and what VoucherKey reads must change together. Regeneration and
 * clearing are handed to the shared run functions, and the views are refreshed only when those
 * succeed.
 */
#include "cashflow/GovDifferDoc.h"

#include "cashflow/CashFlowItems.h"
#include "cashflow/RegenerationCommands.h"
#include "codetables/CQodw.h"
#include "codetables/PeriodChecks.h"
#include "controls/lists/DataFileHooks.h"
#include "documents/DocTemplate.h"
#include "documents/FormColumn.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "shell/ModuleIds.h"

#include <algorithm>
#include <cmath>

namespace {

QString itemName(const QList<CQords>& items, const QString& code)
{
    for (const CQords& item : items)
        if (item.GetCode() == code)
            return item.GetName();
    return QString();
}

// Reads a shown amount back as a number; the grouping commas go first, so "1,200.50" gives 1200.5.
double cellNumber(QString text)
{
    return StrToDouble(text.remove(u',').trimmed());
}

} // namespace

// ----------------------------------------------------------------------------- worksheet

void CGovDifferDoc::QueryRows()
{
    // The old rows go before anything can fail, so a failed load leaves an empty sheet.
    m_rows.clear();
    m_rowFlags.clear();
    if (!m_db)
        return;
    const CQoVoucherRange range = Range();
    QList<CQords> records;
    QList<CQords> items;
    CCwBill surplus[2];
    bool leaf = false;
    {
        CQoShowErrors quiet(m_db, false);
        CCwBill reader;
        // The first failing read ends the load. m_surplus is set only after all three succeed, so
        // it never holds a half-read pair.
        if (reader.SelectBookRecords(m_db, QoLedgerBook1, 2, QStringLiteral("Where ") + BuildVoucherRangeCondition(range),
                                     QStringLiteral("Order By TT,CER,RN"), records)
                < 0
            || !LoadDifferenceItems(m_db, items) || !ComputeSurplusTotals(m_db, surplus, range)) {
            ShowQueryError();
            return;
        }
        // CheckLeafUnit is given the same connection, so the error text is saved and put back
        // around it.
        const QString kept = m_db->GetLastError();
        leaf = CheckLeafUnit(GetUnitCode(), m_db);
        m_db->SetErrorText(kept);
    }
    m_surplus[0] = surplus[0];
    m_surplus[1] = surplus[1];
    // The budget surplus becomes the first row and is laid out like a record, which makes it part
    // of the column totals that GetSummaryText works from.
    records.prepend(surplus[1]);
    for (const CQords& record : std::as_const(records)) {
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        const QString code = record.GetStr(CCwBill::ColAccount).trimmed();
        QString summary = record.GetStr(CCwBill::ColSummary);
        // Below a parent unit each line names its unit, which the voucher lookup reads back.
        if (!leaf)
            summary = record.GetStr(CCwBill::ColUnit).trimmed() + u' ' + summary;
        // Only the month digits are shown, "03" of "202403"; VoucherKey puts the year back in
        // front.
        PutCell(row, 1, record.GetStr(CCwBill::ColMonth).mid(4));
        PutCell(row, 2, record.GetStr(CCwBill::ColNumber).trimmed());
        PutCell(row, 3, summary);
        PutCell(row, 10, code);
        PutCell(row, 11, itemName(items, code));
        // The column carries the direction: a record of direction -1 and amount 500 shows 500 in
        // cell 21 and lowers the adjusted surplus by 500.
        PutCell(row, record.GetLong(CCwBill::ColDirection) >= 1 ? 20 : 21,
                DoubleToText(record.GetDouble(CCwBill::ColAmount)));
        m_rows << row;
        m_rowFlags << flags;
    }
}

// Builds the key from the shown cells: year 2024, month "03", number "15" and unit "01" give
// "202403_15_01". For a leaf unit the unit is the document's own, otherwise the text before the
// first space of the summary. A hidden number column gives an empty key, like a missing number.
QString CGovDifferDoc::VoucherKey(int row)
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    const auto cell = [&](int id) { return m_rows.at(row).value(ShownColumnIndex(id)).trimmed(); };
    const QString number = ShownColumnIndex(2) >= 0 ? cell(2) : QString();
    if (number.isEmpty())
        return QString();
    const QString unit = CheckLeafUnit(GetUnitCode(), m_db) ? GetUnitCode()
                                                            : GetDelimitedField(cell(3), 0, u' ');
    return QStringLiteral("%1%2_%3_").arg(year, cell(1), number) + unit;
}

void CGovDifferDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    CCashFlowSheetDoc::GetCommandTip(commandId, hide, text);
    int h = -1;
    switch (commandId) {
    case CmdRegenerate:
        text = QStringLiteral("重新生成\n为指定范围内的凭证重新生成预算结余到当期盈余差异调节记录。");
        h = 0;
        break;
    case CmdClear:
        text = QStringLiteral("清空\n删除所有差异调节记录");
        h = 0;
        break;
    case CmdLookup:
        text = QStringLiteral("查凭证\n查询当前行的记账凭证");
        h = 0;
        break;
    default:
        break;
    }
    if (hide && h >= 0)
        *hide = h;
}

void CGovDifferDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetName(QStringLiteral("预算结余到当期盈余差异调节工作底表"));
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetTopNum(2);
}

void CGovDifferDoc::DefineColumns(CQoFormList& form)
{
    // Each id is the cell number used by QueryRows plus 100: column 103 shows cell 3, the summary.
    form.columns.clear();
    QList<CQoFormFormula>& c = form.columns;
    AddFormColumn(c, 101, 303, 0, 0, QStringLiteral("月/STRING/MID"));
    AddFormColumn(c, 102, 606, 0, 0, QStringLiteral("凭证号/STRING/LEFT"));
    AddFormColumn(c, 103, 4040, 0, 0, QStringLiteral("摘要/STRING/LEFT"));
    AddFormColumn(c, 110, 808, 0, 0, QStringLiteral("编号/STRING/LEFT"));
    AddFormColumn(c, 111, 4040, 0, 0, QStringLiteral("差异项目名称/STRING/LEFT"));
    AddFormColumn(c, 120, 1414, 2, 2, QStringLiteral("调增金额/NUMBER/RIGHT"));
    AddFormColumn(c, 121, 1414, 2, 2, QStringLiteral("调减金额/NUMBER/RIGHT"));
}

// Without both amount columns on show there are no totals to read, so the base text is used.
// Otherwise totals of "1,200.00" up and "200.00" down give 1000, taken as equal to the actual
// surplus when they differ by less than 0.001, since sums of doubles are rarely exact.
QString CGovDifferDoc::GetSummaryText(int filledRows, const QStringList& totalsRow, int flag)
{
    const int up = ShownColumnIndex(20);
    const int down = ShownColumnIndex(21);
    if (up < 0 || down < 0)
        return CCashFlowSheetDoc::GetSummaryText(filledRows, totalsRow, flag);
    const double adjusted = cellNumber(totalsRow.value(up)) - cellNumber(totalsRow.value(down));
    const double actual = m_surplus[0].GetDouble(CCwBill::ColAmount);
    const QString sign = std::fabs(adjusted - actual) < 0.001 ? QStringLiteral("＝") : QStringLiteral("≠");
    return QStringLiteral("当期盈余：（调节后）%1%2（实际）%3")
        .arg(FormatNumberPrefixed(0, 2, 2, true, QString(), adjusted).trimmed(), sign,
             FormatNumberPrefixed(0, 2, 2, true, QString(), actual).trimmed());
}

bool CGovDifferDoc::OnCommand(int commandId)
{
    if (commandId == CmdClear) {
        // A disabled clear command still counts as handled, so it does not reach the base class.
        if (IsCommandEnabled(commandId))
            OnClear();
        return true;
    }
    return CCashFlowSheetDoc::OnCommand(commandId);
}

bool CGovDifferDoc::IsCommandEnabled(int commandId)
{
    if (commandId == CmdRegenerate || commandId == CmdClear)
        return GetQoListServices().CheckModuleRight(QoModuleAccounting, 12, false) != 0;
    return CCashFlowSheetDoc::IsCommandEnabled(commandId);
}

void CGovDifferDoc::OnRegenerate()
{
    if (CheckYearOpen() && RunDifferenceRegeneration(m_db, Range()))
        RefreshViews();
}

void CGovDifferDoc::OnClear()
{
    // Range() is not passed: the deletion takes in every difference record, whatever range the
    // sheet shows.
    if (CheckYearOpen() && RunDifferenceDeletion(m_db))
        RefreshViews();
}

// ----------------------------------------------------------------------------- table

void CGovDifferRptDoc::QueryRows()
{
    m_rows.clear();
    m_rowFlags.clear();
    if (!m_db)
        return;
    QList<QoReconciliationRow> found;
    {
        CQoShowErrors quiet(m_db, false);
        if (!BuildReconciliationTable(m_db, Range(), found)) {
            ShowQueryError();
            return;
        }
    }
    for (const QoReconciliationRow& r : std::as_const(found)) {
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        PutCell(row, 1, r.code);
        PutCell(row, 2, r.label);
        PutCell(row, 10, DoubleToText(r.amount));
        m_rows << row;
        m_rowFlags << flags;
    }
}

void CGovDifferRptDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    CGovDifferDoc::GetCommandTip(commandId, hide, text);
    // Must follow the parent's call, which sets hide to 0 for the lookup; the rows here stand for
    // items, not vouchers.
    if (commandId == CmdLookup && hide)
        *hide = 1;
}

void CGovDifferRptDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetName(QStringLiteral("当期盈余与预算结余差异表"));
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetTopNum(2);
}

void CGovDifferRptDoc::DefineColumns(CQoFormList& form)
{
    // Calls the grandparent directly to skip the worksheet's columns; QueryRows here fills cells
    // 1, 2 and 10 only.
    CCashFlowSheetDoc::DefineColumns(form);
}

// ----------------------------------------------------------------------------- view

CGovDifferView::CGovDifferView(CGovDifferDoc* doc, QWidget* parent)
    : CForthView(doc, parent)
{
}

void CGovDifferView::SelectCellValue()
{
    auto* doc = qobject_cast<CGovDifferDoc*>(Doc());
    if (!doc || !GetQoListServices().CheckModuleRight(QoModuleAccounting, 10, true))
        return;
    const QString key = doc->VoucherKey(CursorRow());
    if (key.isEmpty())
        return;
    // The key starts with the four-digit year: "202312_5_01" is read as 2023 and refused when the
    // start year is 2024.
    if (key.left(4).toInt() < GetStartYear()) {
        doc->Db()->SetErrorText(QStringLiteral("以前年度凭证记录，不能查询"));
        doc->Db()->ShowLastError();
        return;
    }
    OpenFormDocument(101, {key});
}

bool CGovDifferView::IsCmdAvailable(int commandId)
{
    // The table document derives from the worksheet's, so a cast to the worksheet class would
    // accept both; testing for the derived class tells them apart.
    if (commandId == CGovDifferDoc::CmdLookup)
        return qobject_cast<CGovDifferRptDoc*>(Doc()) == nullptr && Doc() != nullptr;
    return CForthView::IsCmdAvailable(commandId);
}

bool CGovDifferView::RunCommand(int commandId)
{
    if (commandId == CGovDifferDoc::CmdLookup) {
        SelectCellValue();
        return true;
    }
    return CForthView::RunCommand(commandId);
}

namespace {

template <class Doc>
CQoDocTemplate* makeDifferTemplate(int key)
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new Doc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* {
                                  // The cast also succeeds for the derived table document, so one
                                  // view class serves both templates.
                                  auto* differ = qobject_cast<CGovDifferDoc*>(doc);
                                  return differ ? new CGovDifferView(differ) : nullptr;
                              },
                              key, 1);
}

} // namespace

CQoDocTemplate* MakeGovDifferTemplate()
{
    return makeDifferTemplate<CGovDifferDoc>(CGovDifferDoc::kTemplateKey);
}

CQoDocTemplate* MakeGovDifferRptTemplate()
{
    return makeDifferTemplate<CGovDifferRptDoc>(CGovDifferRptDoc::kTemplateKey);
}
