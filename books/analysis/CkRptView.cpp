/*
 * Shows an analysis report as a table and adds what a batch of such tables needs: stepping between
 * them, printing them in one go, and opening the account book behind a body row. Menu and key
 * input ends in MoveToTable, PrintAllTables or SelectCellValue, which fetch the document through
 * ReportDoc and do nothing when it is no analysis report. The state they share is the document's
 * batchIndex, and a refresh has to follow each change of it. At the foot, direction totals held as
 * numbers are turned into words before the base view draws the line.
 */
#include "books/analysis/CkRptView.h"

#include "books/accountbook/BookTemplates.h"
#include "books/analysis/CwBalDoc.h"
#include "calculator/FormulaTexts.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "documents/DocTemplate.h"
#include "foundation/util/WildcardPatterns.h"
#include "views/ViewCommandIds.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

namespace {

const QString kText = QStringLiteral("TEXT");
// The right of the account book items of the function tree.
constexpr int kBookRight = 30;

} // namespace

CCkRptView::CCkRptView(CCkRptDoc* doc, QWidget* parent) : CForthView(doc, parent)
{
    setObjectName(QStringLiteral("CCkRptView"));
}

CCkRptDoc* CCkRptView::ReportDoc() const
{
    // The cast gives null when the view holds no document or one of another class, so callers test
    // the result first.
    return dynamic_cast<CCkRptDoc*>(Doc());
}

// ----------------------------------------------------------------------------- commands

int CCkRptView::OnCellActivate(int commandId)
{
    CCkRptDoc* doc = ReportDoc();
    if (!doc)
        return 1;
    // The batch commands need at least two tables and a neighbour on their side. With three
    // tables, index 0 allows only CmdNext, index 1 both, index 2 only CmdPrevious.
    const int n = int(doc->batchItems.size());
    switch (commandId) {
    case CmdPrevious:
        return n > 1 && doc->batchIndex > 0 ? 1 : 0;
    case CmdNext:
        return n > 1 && doc->batchIndex < n - 1 ? 1 : 0;
    case CmdBook:
        // 查账 needs the cursor in the TEXT area, since the conditions are read from the row under
        // it, and the user's right to the account book in the document's module.
        return NormalizeAreaName(m_cursorArea) == kText
                && GetKelApp()->CheckModuleRight(doc->ModuleNumber(), kBookRight, 0)
            ? 1
            : 0;
    default:
        return 1;
    }
}

bool CCkRptView::IsCmdAvailable(int commandId)
{
    switch (commandId) {
    case CmdPrevious:
    case CmdNext:
    case CmdBook:
        return ReportDoc() && CanEditCommand(commandId) != 0;
    default:
        return CForthView::IsCmdAvailable(commandId);
    }
}

bool CCkRptView::RunCommand(int commandId)
{
    switch (commandId) {
    case CmdPrevious:
    case CmdNext:
        MoveToTable(commandId == CmdNext);
        return true;
    case CmdBook:
        SelectCellValue();
        return true;
    case QoCmd::Print:
        PrintAllTables(false);
        return true;
    case QoViewCmd::OverlayPrint:
        PrintAllTables(true);
        return true;
    default:
        return CForthView::RunCommand(commandId);
    }
}

void CCkRptView::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must equal Ctrl exactly, so Ctrl+Shift+PageDown still reaches the base view.
    // The event is accepted even at the end of the batch, where nothing moves.
    if (event->modifiers() == Qt::ControlModifier
        && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        MoveToTable(event->key() == Qt::Key_PageDown);
        event->accept();
        return;
    }
    CForthView::keyPressEvent(event);
}

void CCkRptView::BuildContextMenu(QMenu* menu)
{
    CCkRptDoc* doc = ReportDoc();
    if (!doc)
        return;
    QAction* before = FindMenuCommand(menu, QoCmd::Cut);
    // Each action goes in directly before Cut, so the calls below run in the order the menu shows.
    // Given a null position, Qt appends to the end.
    const auto add = [&](int id, const QString& text) { menu->insertAction(before, MakeCommandAction(menu, id, text)); };
    if (doc->batchItems.size() > 1) {
        add(CmdPrevious, QStringLiteral("上一张表\tCtrl+PaUp"));
        add(CmdNext, QStringLiteral("下一张表\tCtrl+PaDn"));
        menu->insertSeparator(before);
    }
    add(CmdBook, QStringLiteral("查账\tF2"));
    menu->insertSeparator(before);
}

void CCkRptView::MoveToTable(bool next)
{
    CCkRptDoc* doc = ReportDoc();
    const int command = next ? CmdNext : CmdPrevious;
    // The key handler comes here without asking IsCmdAvailable, so the command is checked again
    // before batchIndex changes.
    if (!doc || CanEditCommand(command) == 0)
        return;
    doc->batchIndex += next ? 1 : -1;
    OnRefresh();
}

// ----------------------------------------------------------------------------- printing

void CCkRptView::PrintAllTables(bool overlay)
{
    CCkRptDoc* doc = ReportDoc();
    if (!doc)
        return;
    const auto printOnce = [this, overlay] {
        if (overlay) {
            SetOverlayPrint(true);
            OnFilePrint(false);
            SetOverlayPrint(false);
            viewport()->update();
        } else {
            OnFilePrint(false);
        }
    };
    const int n = int(doc->batchItems.size());
    if (n < 2) {
        printOnce();
        return;
    }
    SetDirectPrintDefault(false);
    // The index runs round the batch, so printing can start anywhere and a full pass ends where it
    // began: with three tables and a start at 1 it prints 1, 2, 0 and shows 1 again.
    for (int i = 0; i < n; ++i) {
        printOnce();
        // A cancelled dialog ends the batch: the other tables would go to the printer with
        // settings nobody chose.
        if (!HasPrinted())
            break;
        SetDirectPrintDefault(true);
        doc->batchIndex = (doc->batchIndex + 1) % n;
        OnRefresh();
    }
    // Switched off on both ways out of the loop, so the next print asks again.
    SetDirectPrintDefault(false);
}

// ----------------------------------------------------------------------------- 查账

void CCkRptView::BuildBookConditions(QStringList& conditions) const
{
    conditions.clear();
    CCkRptDoc* doc = ReportDoc();
    if (!doc)
        return;
    const int row = m_cursorRow;
    const QStringList cells = row >= 0 && row < doc->RowCount() ? doc->Rows().at(row) : QStringList();
    const int shown = doc->ShownCount();
    QString unit;
    QString account;
    QStringList codes(kQoTaggedGroups);
    bool accountKey = false;
    for (int j = 0; j < kCkRowKeys; ++j) {
        const int g = doc->rowKeys[j];
        if (g < 0)
            continue;
        // The key codes follow the shown columns in each row: with 6 shown columns, key 2 is at
        // position 8. A row outside the table gives an empty list, and value then returns an empty
        // code.
        const QString code = cells.value(shown + j);
        if (g == kQoKeyUnit)
            unit = code;
        else if (g == kQoKeyAccount)
            account = code;
        else if (g < kQoTaggedGroups)
            codes[g] = code;
        if (g == kQoKeyAccount && j < 15)
            accountKey = true;
    }
    const CCwBill& allowed = doc->filters[0];
    const int openFlag = doc->Request().flag;
    if (openFlag == 422 || openFlag == 423) {
        // For these two flags the account comes from a filter, not from the row: columns to the
        // right of the first amount column use the second filter, the others the first.
        const int firstAmount = doc->ShownColumnIndex(0);
        account = doc->filters[m_cursorColumn > firstAmount ? 1 : 0].GetStr(CCwBill::ColAccount);
    } else {
        account = MergePatternLists(allowed.GetStr(CCwBill::ColAccount), account);
    }
    for (int k = 0; k < kQoTaggedGroups; ++k)
        codes[k] = MergePatternLists(allowed.GetStr(KeyColumnPosition(k)), codes.at(k));
    if (unit.isEmpty())
        unit = doc->GetUnitCode();
    // A report without a start period uses the end period for both. Only the years count: 202311
    // to 202402 asks for 202301 to 202412.
    const QString from = doc->periodFrom.isEmpty() ? doc->periodTo : doc->periodFrom;
    conditions << unit << JoinTaggedText(account, codes, kQoTaggedGroups)
               << (doc->reportFamily == 2 ? QString::number(doc->columnGroup)
                                          : accountKey ? QStringLiteral("-1") : QStringLiteral("15"))
               << from.left(4) + QStringLiteral("01") << doc->periodTo.left(4) + QStringLiteral("12");
}

void CCkRptView::SelectCellValue()
{
    CCkRptDoc* doc = ReportDoc();
    if (!doc || CanEditCommand(CmdBook) == 0)
        return;
    QStringList conditions;
    BuildBookConditions(conditions);
    switch (doc->ModuleNumber()) {
    case 1:
        OpenActiveBook(conditions);
        break;
    case 5:
        OpenDocumentForKey(424, QStringLiteral("活动账簿"), conditions);
        break;
    default:
        OpenDocumentForKey(125, QStringLiteral("活动账簿"), conditions);
        break;
    }
}

// ----------------------------------------------------------------------------- totals

bool CCkRptView::ShowsTotalDirections() const
{
    const CCkRptDoc* doc = ReportDoc();
    return dynamic_cast<CCwBalDoc*>(Doc()) != nullptr || (doc && doc->SignsTotals());
}

void CCkRptView::FillFootTotals(int cumulative, int footRow, const QStringList& totals, QoViewDC& dc)
{
    CQoDoc* doc = Doc();
    if (!doc || !ShowsTotalDirections()) {
        CForthView::FillFootTotals(cumulative, footRow, totals, dc);
        return;
    }
    QStringList texts = totals;
    QList<int> ownTexts;
    for (int p = 0; p < doc->ShownCount() && p < texts.size(); ++p) {
        const int m = doc->ColumnMap().value(p);
        const CQoFormFormula& column = doc->Template().columns.at(m);
        if (column.Identifier() != 0 || !column.GetName().contains(QStringLiteral("方向")) || texts.at(p).isEmpty())
            continue;
        // A total of -1 becomes 贷 and any other non-empty text 借. The change is made in a copy
        // because the caller's list is const.
        texts[p] = texts.at(p) == QLatin1String("-1") ? QStringLiteral("贷") : QStringLiteral("借");
        // A text column is no total of the table view's own: the direction is drawn here.
        if (!((doc->IsNumberColumn(p) || doc->ColumnKind(m) != 0) && doc->TotalMode(m) == 1))
            ownTexts << p;
    }
    CForthView::FillFootTotals(cumulative, footRow, texts, dc);
    for (int p : std::as_const(ownTexts))
        DrawFootText(dc, texts.at(p), p, p, footRow, doc->Alignment(doc->ColumnMap().value(p)));
}

// ----------------------------------------------------------------------------- templates

QWidget* MakeAnalysisView(CVrlDoc* doc)
{
    auto* report = dynamic_cast<CCkRptDoc*>(doc);
    return report ? new CCkRptView(report) : nullptr;
}
