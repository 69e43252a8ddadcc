/*
 * Draws a document as labels around one table, which stacks header rows, body rows and at most one
 * totals row. OnInitialUpdate rebuilds all of it from the document, so it can be called again
 * after any change. The view holds no data of its own beyond the widgets and watches the document
 * through a QPointer, which turns null when the document is deleted.
 */
#include "documents/DocStandInView.h"

#include "documents/QoDoc.h"
#include "foundation/util/NumberText.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Any other text, an empty one included, aligns left.
Qt::Alignment alignmentOf(const QString& text)
{
    if (text == QStringLiteral("RIGHT"))
        return Qt::AlignRight | Qt::AlignVCenter;
    if (text == QStringLiteral("MID"))
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// The fields of one side as lines of text: fixed fields with their variables expanded, the
// operator's fields with what he filled in.
QString sideText(CQoDoc& doc, int side)
{
    const CQoFormList& form = doc.Template();
    QStringList lines;
    for (int r = 0; r < form.HeadNoteRowCount(side); ++r) {
        QStringList parts;
        for (qsizetype i = 0; i < form.headNotes.size(); ++i) {
            const CQoFormHeadNote& field = form.headNotes[i];
            if (field.IsTail() != side || field.Row() != r)
                continue;
            QString text = doc.ExpandVariables(field.Words());
            if (field.IsEditable() && r < doc.HeadRowCount(side)) {
                // The position of template field i in the row's map is also its position among the
                // filled-in cells: with a map of 2, 5 field 5 takes cell 1. A field not in the map
                // shows its fixed words alone.
                const int at = doc.FieldMap(side, r).indexOf(int(i));
                if (at >= 0)
                    text += doc.HeadFootCells(side, r).value(at);
            }
            // Empty fields are dropped so that they leave no gap, while a row without any text
            // still gives an empty line and keeps the rows below in place.
            if (!text.isEmpty())
                parts << text;
        }
        lines << parts.join(QStringLiteral("    "));
    }
    return lines.join(u'\n');
}

} // namespace

CQoStandInView::CQoStandInView(CVrlDoc* doc, QWidget* parent)
    : QWidget(parent)
    , m_doc(doc)
    , m_title(new QLabel(this))
    , m_head(new QLabel(this))
    , m_table(new QTableWidget(this))
    , m_foot(new QLabel(this))
{
    setObjectName(QStringLiteral("CQoStandInView"));
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_head);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_foot);
}

void CQoStandInView::OnInitialUpdate()
{
    auto* doc = qobject_cast<CQoDoc*>(m_doc.data());
    if (!m_doc)
        return;
    // A document of another kind has no template to draw, so its title alone is shown.
    if (!doc) {
        m_title->setText(m_doc->GetTitle());
        m_table->hide();
        return;
    }
    const CQoFormList& form = doc->Template();
    m_title->setText(doc->ExpandVariables(form.GetName()));
    m_head->setText(sideText(*doc, 0));
    m_foot->setText(sideText(*doc, 1));

    const int columns = doc->ShownCount();
    const int headerRows = qMax(form.TopNum(), 0);
    const int bodyRows = doc->RowCount();
    // Several totals rows in the document still give a single line here. With 2 header rows, 5
    // body rows and totals the table has 8 rows: the body starts at row 2 and the totals stand in
    // row 7.
    const int totals = doc->TotalsRowCount() > 0 ? 1 : 0;
    m_table->clear();
    // Spans belong to the view and not to its items, so those of an earlier fill have to be
    // removed separately.
    m_table->clearSpans();
    m_table->setColumnCount(columns);
    m_table->setRowCount(headerRows + bodyRows + totals);

    // The header blocks as spanned cells above the body.
    for (const CQoFormTopWord& block : form.topWords) {
        // Blocks count rows and columns from 1, the table from 0. A block that starts outside the
        // header area is skipped.
        const int row = block.Row1() - 1;
        const int column = block.Col1() - 1;
        if (row < 0 || column < 0 || row >= headerRows || column >= columns)
            continue;
        QString text = doc->ExpandVariables(block.Words());
        // A backslash in the block's words marks a line break.
        text.replace(u'\\', u'\n');
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        m_table->setItem(row, column, item);
        // The far edge is cut to the header area: a block over rows 1 to 3 with 2 header rows
        // spans min(3, 2) - 1 + 1 = 2 rows.
        const int rowSpan = qMin(block.Row2(), headerRows) - block.Row1() + 1;
        const int columnSpan = qMin(block.Col2(), columns) - block.Col1() + 1;
        // A single cell needs no span, and the lower bound of 1 covers a block whose end lies
        // before its start.
        if (rowSpan > 1 || columnSpan > 1)
            m_table->setSpan(row, column, qMax(rowSpan, 1), qMax(columnSpan, 1));
    }
    for (int r = 0; r < bodyRows; ++r) {
        for (int p = 0; p < columns; ++p) {
            auto* item = new QTableWidgetItem(doc->GetCellText(r, p, QStringLiteral("TEXT")));
            // p is the shown position; ColumnMap turns it into the document's column, which
            // Alignment expects.
            item->setTextAlignment(alignmentOf(doc->Alignment(doc->ColumnMap().value(p))));
            m_table->setItem(headerRows + r, p, item);
        }
    }
    if (totals) {
        QStringList sums;
        doc->BuildTotalsRow(0, -1, sums);
        const QPair<int, int> label = doc->GetTotalsLabelSpan();
        for (int p = 0; p < columns; ++p) {
            // The label's columns are left free for the text set after this loop. A span whose
            // first column is greater than its last means no label, and then no column is skipped.
            if (p >= label.first && p <= label.second)
                continue;
            const int m = doc->ColumnMap().value(p);
            QString text = sums.value(p);
            // Sums are formatted with the column's own decimal limits; a text that is not a number
            // stays as it came.
            if (doc->IsNumberColumn(p) && IsNumberText(text, -1, -1))
                text = FormatNumberPrefixed(0, doc->FewestDecimals(m), doc->MostDecimals(m), false, QString(),
                                            StrToDouble(text));
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(alignmentOf(doc->Alignment(doc->ColumnMap().value(p))));
            m_table->setItem(headerRows + bodyRows, p, item);
        }
        if (label.first <= label.second) {
            const QString summary = doc->GetSummaryText(doc->CountFilledRows(0, bodyRows), sums, 0);
            m_table->setItem(headerRows + bodyRows, label.first, new QTableWidgetItem(QStringLiteral("合计") + summary));
            // A label over columns 0 to 2 spans 3 columns; one over a single column needs no span.
            if (label.second > label.first)
                m_table->setSpan(headerRows + bodyRows, label.first, 1, label.second - label.first + 1);
        }
    }
    // Body rows are numbered from 1; the header and totals lines carry no number.
    QStringList rowLabels(headerRows, QString());
    for (int r = 1; r <= bodyRows; ++r)
        rowLabels << QString::number(r);
    if (totals)
        rowLabels << QString();
    m_table->setVerticalHeaderLabels(rowLabels);
    m_table->setCurrentCell(-1, -1);
    const QFontMetrics metrics(m_table->font());
    for (int p = 0; p < columns; ++p) {
        const int width = doc->Widths().value(p);
        // Widths are counted in digits, with at least 4 and 12 pixels of margin: at 7 pixels a
        // digit, width 10 gives 82 and width 2 gives 40.
        m_table->setColumnWidth(p, qMax(width, 4) * metrics.horizontalAdvance(u'0') + 12);
    }
    if (CVrlDoc* base = m_doc)
        setWindowTitle(base->GetTitle());
}

QWidget* MakeStandInView(CVrlDoc* doc)
{
    // Created without a parent, so the caller has to place it in a frame.
    return new CQoStandInView(doc);
}
