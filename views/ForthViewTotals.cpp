/*
 * Draws the totals in the column-foot rows of a document's table view, colours cells whose check
 * failed, and carries out the refresh, sort, overlay preview and column value commands.
 * DrawTitleArea has ComputeTotals fetch sums from the document and write labels and figures, then
 * draws the column lines after them. The sums are built anew on such a paint and not kept, so
 * after an edit RedrawTotals only needs to ask for a repaint. Commands come in through RunCommand,
 * while IsCmdAvailable and CanEditCommand tell whether they may run.
 */
#include "views/ForthView.h"

#include "controls/app/CommandIds.h"
#include "documents/QoDoc.h"
#include "foundation/util/NumberText.h"
#include "controls/dialogs/WaitWnd.h"
#include "views/ColValDlg.h"
#include "views/FormAreas.h"
#include "views/OrderDlg.h"
#include "views/ViewCommandIds.h"
#include "views/ViewDialogs.h"

#include <QDialog>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

namespace {

// The column carries a total: a number column, or one summed as a number, whose total mode sums.
bool carriesTotal(const CQoDoc& doc, int shown)
{
    // shown is a position among the shown columns, m the column it maps to. IsNumberColumn takes
    // the first, ColumnKind and TotalMode the second; swapped, they would judge another column
    // wherever the two differ.
    const int m = doc.ColumnMap().value(shown, -1);
    if (m < 0)
        return false;
    return (doc.IsNumberColumn(shown) || doc.ColumnKind(m) != 0) && doc.TotalMode(m) == 1;
}

// Totals of each printed page rather than carried over the pages.
bool totalsPerPage(const CQoDoc& doc)
{
    return doc.Template().GetPackedFlags() % 2 != 0;
}

} // namespace

QString CForthView::GetCellText(int row, int column, const QString& area)
{
    CQoDoc* doc = Doc();
    return doc ? doc->GetCellText(row, column, NormalizeAreaName(area)) : QString();
}

void CForthView::DrawTitleArea(QoViewDC& dc)
{
    const bool totals = FootRows() > 0 && Doc();
    if (totals)
        ComputeTotals(dc);
    CQoFormView::DrawTitleArea(dc);
    if (totals)
        DrawTotals(dc);
}

void CForthView::DrawHeadBlocks(QoViewDC& dc)
{
    if (FootRows() > 0 && Doc())
        DrawTotalsLines(dc);
    CQoFormView::DrawHeadBlocks(dc);
}

QColor CForthView::CellTextColour(const QoViewDC& dc, int row, int column, const QString& area)
{
    CQoDoc* doc = Doc();
    const QString a = NormalizeAreaName(area);
    if (doc && row >= 0 && column >= 0) {
        // Holds one character per column: with "0010" only column 2 turns blue. Columns past the
        // end of the string, and body rows without flags, fall through to the base colour.
        QString flags;
        if (a == kText && row < doc->RowFlags().size())
            flags = doc->RowFlags().at(row);
        else if (a == QStringLiteral("HEAD") || a == kFoot)
            flags = doc->HeadFootFlagsOrEmpty(a == kFoot ? 1 : 0, row);
        // A flagged cell failed its check when it was entered.
        if (column < flags.size() && flags.at(column) != u'0')
            return QColor(0, 0, 255);
    }
    return CQoFormView::CellTextColour(dc, row, column, area);
}

void CForthView::DrawTotals(QoViewDC& dc)
{
    CQoDoc* doc = Doc();
    if (!doc || !dc.painter)
        return;
    for (int p = 0; p < ColumnCount() && p < doc->ShownCount(); ++p) {
        if (carriesTotal(*doc, p))
            DrawFootLines(p, dc);
    }
}

void CForthView::DrawFootLines(int column, QoViewDC& dc)
{
    if (IsOverlayPrint() || !dc.painter || WorkingWidths().value(column) <= 0)
        return;
    QPainter& p = *dc.painter;
    // A quarter of a millimetre in print: at 600 dpi, 600 / 25.4 / 4 is 5.9, cut to 5 pixels. At
    // 72 dpi the cut would give 0, so at least 1 is used.
    const int w = dc.printing && p.device() ? qMax(1, int(p.device()->logicalDpiX() / 25.4 / 4.0)) : 1;
    const int top = RowPosition(false, 0, dc, kFormFoot);
    const int bottom = RowPosition(false, 0, dc, kFoot);
    p.save();
    p.setPen(QPen(ColorOfColorRef(PageSet().Value(CQoPageSet::ColFormLine)), w));
    for (int edge : {column, column + 1}) {
        const int x = GridLineX(edge, dc.printing, kText);
        p.drawLine(x, top, x, bottom);
    }
    p.restore();
}

void CForthView::DrawTotalsLines(QoViewDC& dc)
{
    DrawTotals(dc);
}

void CForthView::DrawFootText(QoViewDC& dc, const QString& text, int c1, int c2, int footRow, const QString& alignment)
{
    DrawTextInCells(dc, text, c1, footRow, c2, footRow, kFormFoot, alignment);
}

// Sums from row first up to, but not including, end. Take 50 rows, 20 to a page, printing from row
// 20: per-page mode puts 合计 of rows 20 to 39 in the last foot row. Otherwise a single foot row
// shows 累计 of rows 0 to 39, and two show 页计 of 20 to 39 above 累计 of 0 to 39.
void CForthView::ComputeTotals(QoViewDC& dc)
{
    CQoDoc* doc = Doc();
    if (!doc || FootRows() <= 0)
        return;
    const int n = BodyRows();
    const int r = RowCount(dc.printing);
    int first = 0;
    int last = n;
    const bool perPage = totalsPerPage(*doc);
    if (dc.printing) {
        first = dc.firstRow;
        last = first + r;
        if (!perPage && r < n && FootRows() == 1)
            first = 0;
    }
    const int end = qMin(last, n);
    const QPair<int, int> label = doc->GetTotalsLabelSpan();
    const auto withSummary = [&](const QString& word, int from, const QStringList& totals) {
        if (doc->AllRowsBlank())
            return word;
        return word + doc->GetSummaryText(doc->CountFilledRows(from, end), totals, 0);
    };
    const auto drawLabel = [&](const QString& text, int footRow) {
        // A span whose first is greater than its second means no label; one reaching past the last
        // column is cut there.
        if (label.first <= label.second && label.first < ColumnCount())
            DrawFootText(dc, text, label.first, qMin(label.second, ColumnCount() - 1), footRow, QStringLiteral("MID"));
    };
    QStringList totals;
    doc->BuildTotalsRow(first, end, totals);
    const int lastRow = FootRows() - 1;
    // One total is enough on screen, in per-page mode and where the rows fit one page; a longer
    // printout goes on to the page and running totals below.
    if (!dc.printing || perPage || r >= n) {
        drawLabel(withSummary(QStringLiteral("合计"), first, totals), lastRow);
        FillFootTotals(0, lastRow, totals, dc);
        return;
    }
    drawLabel(withSummary(FootRows() == 1 ? QStringLiteral("累计") : QStringLiteral("页计"), first, totals), 0);
    FillFootTotals(0, 0, totals, dc);
    if (FootRows() >= 2) {
        QStringList carried;
        doc->BuildTotalsRow(0, end, carried);
        drawLabel(withSummary(QStringLiteral("累计"), 0, carried), lastRow);
        FillFootTotals(1, lastRow, carried, dc);
    }
}

void CForthView::RedrawTotals()
{
    if (FootRows() > 0)
        viewport()->update();
}

void CForthView::FillFootTotals(int, int footRow, const QStringList& totals, QoViewDC& dc)
{
    CQoDoc* doc = Doc();
    if (!doc)
        return;
    const QPair<int, int> label = doc->GetTotalsLabelSpan();
    for (int p = 0; p < ColumnCount() && p < doc->ShownCount(); ++p) {
        // The label is written across its span, so totals of columns inside it are left out.
        if (!carriesTotal(*doc, p) || (p >= label.first && p <= label.second))
            continue;
        const int m = doc->ColumnMap().value(p);
        QString text = totals.value(p);
        // A number column showing its own values shows its total the same way.
        if (doc->CompanionCells().value(p, -1) < 0)
            text = doc->ShownNumberText(p, text);
        DrawFootText(dc, text, p, p, footRow, doc->Alignment(m));
    }
}

bool CForthView::OnUpdateRefresh()
{
    CQoDoc* doc = Doc();
    return doc && doc->IsReadOnly() != 0;
}

void CForthView::OnRefresh()
{
    CQoDoc* doc = Doc();
    if (!doc)
        return;
    HideValueList();
    // Moving the cursor home without committing: the rows it pointed at are about to go.
    m_cursorRow = 0;
    m_cursorColumn = 0;
    m_cursorArea = kText;
    // The order counts: LoadLayout takes the new row count from the document, LoadEditCell then
    // reads the cell at 0, 0 of the new rows, and edit mode follows the read-only state found
    // after the query.
    doc->Requery();
    LoadLayout();
    LoadEditCell();
    doc->SetReadOnlyFlag(doc->IsReadOnly());
    SetEditMode(doc->ReadOnlyFlag() == 0);
    UpdateScrollSizes(true);
}

void CForthView::OnOverlayPreview()
{
    // DrawCell and DrawFootLines read this flag while they paint, so it has to hold until
    // RunPreview returns and be cleared before the screen is repainted.
    SetOverlayPrint(true);
    RunPreview();
    SetOverlayPrint(false);
    viewport()->update();
}

void CForthView::OnSort()
{
    CQoDoc* doc = Doc();
    // Checked here because RunCommand calls this method without asking CanEditCommand.
    if (!doc || CanEditCommand(QoViewCmd::Sort) == 0)
        return;
    QStringList names;
    const CQoFormList& form = doc->Template();
    for (const CQoFormFormula& column : form.columns) {
        if (column.IsShown())
            names << column.GetName();
    }
    CQoOrderDlg dialog(doc->SortInForce(), doc->SortSpec(), names, this);
    if (QoRunDialog(&dialog) != QDialog::Accepted)
        return;
    doc->SetSort(dialog.Grid()->Scheme(), dialog.Grid()->Always());
    doc->SortRows(doc->SortSpec());
    UpdateScrollSizes(true);
}

void CForthView::DrawStamp(QoViewDC& dc, const QString& text)
{
    if (!dc.painter || text.isEmpty())
        return;
    QPainter& p = *dc.painter;
    p.save();
    const QoLogFont title = GetAreaFont(QStringLiteral("TOPIC"), dc.printing);
    QFont font(QStringLiteral("宋体"));
    // Five sixths of the title font: height 24 gives 20 pixels. qMax keeps the size valid when the
    // height is 0 or negative.
    font.setPixelSize(qMax(1, title.height * 5 / 6));
    font.setWeight(QFont::Black);
    const QColor red(255, 0, 0);
    const QColor back = dc.printing ? QColor(Qt::white)
                                    : ColorOfColorRef(PageSet().Value(PageSet().colourMode ? CQoPageSet::ColOutBox
                                                                                           : CQoPageSet::ColBackground));
    const QPoint at(GridLineX(1, dc.printing, kText) - 50, RowPosition(false, 0, dc, QStringLiteral("HEAD")));
    const QFontMetrics metrics(font, p.device());
    const QRect extent(0, 0, metrics.horizontalAdvance(text), metrics.height());
    // Written rising at 30 degrees, framed 5 pixels outside the text.
    p.translate(at);
    p.rotate(-30);
    p.setFont(font);
    // Filled before the text so that what was painted beneath does not show through.
    p.fillRect(extent, back);
    p.setPen(red);
    p.drawText(extent, Qt::AlignLeft | Qt::AlignVCenter, text);
    p.setPen(QPen(red, 5));
    p.drawPolygon(QPolygon(extent.adjusted(-5, -5, 5, 5)));
    p.restore();
}

bool CForthView::IsCmdAvailable(int commandId)
{
    switch (commandId) {
    case QoCmd::Refresh:
        return OnUpdateRefresh();
    case QoViewCmd::OverlayPreview:
        return Doc() != nullptr;
    case QoViewCmd::Sort:
        return Doc() != nullptr && CanEditCommand(QoViewCmd::Sort) != 0;
    case QoViewCmd::ColumnValue:
        return CanEditCommand(QoViewCmd::ColumnValue) != 0;
    default:
        return CQoFormView::IsCmdAvailable(commandId);
    }
}

// True means the command was dealt with here, even when its test failed and nothing ran; the base
// class is then not asked.
bool CForthView::RunCommand(int commandId)
{
    switch (commandId) {
    case QoCmd::Refresh:
        if (OnUpdateRefresh())
            OnRefresh();
        return true;
    case QoViewCmd::OverlayPreview:
        OnOverlayPreview();
        return true;
    case QoViewCmd::Sort:
        OnSort();
        return true;
    case QoViewCmd::ColumnValue:
        if (CanEditCommand(QoViewCmd::ColumnValue))
            OnColumnValue();
        return true;
    default:
        return CQoFormView::RunCommand(commandId);
    }
}

int CForthView::CanEditCommand(int commandId)
{
    // The context menu enables its entries through this method as well, so the column value entry
    // there follows the rule below.
    if (commandId != QoViewCmd::ColumnValue)
        return CQoFormView::CanEditCommand(commandId);
    // Only in edit mode of a writable document.
    CQoDoc* doc = Doc();
    return doc && IsEditMode() && !doc->IsReadOnly() && OnCellActivate(commandId) ? 1 : 0;
}

void CForthView::OnColumnValue()
{
    CQoDoc* doc = Doc();
    if (!doc)
        return;
    CColValDlg dlg(this);
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return;
    CQoWaitWnd busy;
    const int column = dlg.TargetColumn();
    // Passes each row's present text through CommitCellText, so it gets the same document check as
    // a value picked from the list. The repaints this asks for are merged by Qt, so doing it row
    // by row does not redraw the view each time.
    for (int r = 0; r < doc->RowCount(); ++r) {
        QString text, type;
        int length = 0, extra = 0;
        GetCellEditInfo(r, column, QStringLiteral("TEXT"), text, type, length, extra, 0);
        CommitCellText(r, column, QStringLiteral("TEXT"), text);
    }
    MarkModified();
    UpdateScrollSizes(true);
}
