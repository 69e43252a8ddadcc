#include "views/ForthView.h"

#include "documents/QoDoc.h"
#include "views/PublicSheet.h"

CForthView::CForthView(CQoDoc* doc, QWidget* parent) : CQoFormView(doc, parent)
{
    setObjectName(QStringLiteral("CForthView"));
    // The documents reach the properties sheet through the table views.
    SetQoPropertiesSheetHook(&ShowDocumentProperties);
}

CQoDoc* CForthView::Doc() const
{
    return qobject_cast<CQoDoc*>(Document());
}

void CForthView::OnDocumentChanged()
{
    LoadLayout();
    UpdateScrollSizes(true);
}

void CForthView::LoadLayout()
{
    if (CQoDoc* doc = Doc())
        SetBodyRowCounts(doc->RowCount(), doc->TotalsRowCount());
    CQoFormView::LoadLayout();
}

const CQoFormList* CForthView::GetTemplate()
{
    CQoDoc* doc = Doc();
    return doc ? &doc->Template() : nullptr;
}

void CForthView::AfterLayout()
{
    if (CQoDoc* doc = Doc())
        SetColumnWidths(doc->Widths().mid(0, doc->ShownCount()));
}

void CForthView::DrawCell(QoViewDC& dc, int row, int column, const QString& area)
{
    CQoDoc* doc = Doc();
    if (!doc)
        return;
    const QString a = NormalizeAreaName(area);
    const QString text = GetCellText(row, column, a);
    if (a == QStringLiteral("TEXT")) {
        const int m = doc->ColumnMap().value(column, -1);
        if (m < 0)
            return;
        // Body cells are drawn as they are: an empty amount is an empty cell, not a row of marks.
        DrawCellTextPlain(row, column, dc, text, doc->Alignment(m), a, doc->WrapMode(m));
        return;
    }
    // A header or footer field reaches from its own position to the next field's of its row, so
    // a text longer than the field's edit box is not cut.
    const int side = a == QStringLiteral("FOOT") ? 1 : 0;
    const int field = row >= 0 && row < doc->HeadRowCount(side) ? doc->FieldMap(side, row).value(column, -1) : -1;
    const CQoFormList& form = field >= 0 && field < m_form.headNotes.size() ? m_form : doc->Template();
    if (field < 0 || field >= form.headNotes.size()) {
        DrawCellTextMarked(row, column, dc, text, QStringLiteral("LEFT"), a, 0, 0);
        return;
    }
    const CQoFormHeadNote& note = form.headNotes.at(field);
    if (dc.printing && IsOverlayPrint() && note.IsUse() % 10 == 0)
        return;
    const QPair<int, int> span = FieldSpan(form, note);
    DrawCellText(row, span.first, span.second, dc, text, QStringLiteral("PERCENT"), a, 0,
                 (note.IsUse() / 10) % 10 ? 2 : 0);
}

void CForthView::GetCellEditInfo(int row, int column, const QString& area, QString& text, QString& valueType,
                                 int& length, int& extra, int flag)
{
    CQoDoc* doc = Doc();
    if (!doc) {
        CQoFormView::GetCellEditInfo(row, column, area, text, valueType, length, extra, flag);
        return;
    }
    doc->GetCellEditInfo(row, column, area, text, valueType, length, extra);
}

void CForthView::SetCellText(int row, int column, const QString& area, const QString& text)
{
    if (CQoDoc* doc = Doc())
        doc->SetCellText(row, column, area, text);
}

void CForthView::CommitCellText(int row, int column, const QString& area, const QString& text)
{
    CQoDoc* doc = Doc();
    if (!doc || NormalizeAreaName(area) != QLatin1String("TEXT"))
        return;
    doc->ValidateCell(row, column, text);
    RedrawTotals();
}

int CForthView::LookupCellValue()
{
    CQoDoc* doc = Doc();
    if (!doc || NormalizeAreaName(m_cursorArea) != QLatin1String("TEXT"))
        return CQoFormView::LookupCellValue();
    // A text the document accepts as it stands needs no list; Enter goes on. The text checked is
    // the one being edited: the shown text can differ (an account shown with its name) and would
    // be written back over the typed code.
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(m_cursorRow, m_cursorColumn, m_cursorArea, text, type, length, extra, 0);
    if (doc->ValidateCell(m_cursorRow, m_cursorColumn, text))
        return 0;
    return ChooseCellValue(1, m_cursorRow, m_cursorColumn, m_cursorArea);
}

void CForthView::InsertRows(int n)
{
    if (CQoDoc* doc = Doc())
        doc->InsertRows(n);
}

void CForthView::MoveRows(int first, int last, int delta)
{
    if (CQoDoc* doc = Doc())
        doc->ShiftRowsInBlock(first, last, delta);
}
