/*
 * Prepares and draws the texts around the table body. PreparePageTexts gives empty fields a
 * default content, then ApplyPrintMarkers blanks what doesn't belong to the current kind of output
 * and expands the variables. DrawHeadFootField and DrawTopWords draw the results, the latter
 * through DrawBlockText, which splits, fits and clips the lines. Page numbers come from the
 * position in m_layout, so that must be set for a page before its texts are expanded.
 */
#include "views/FormView.h"

#include "documents/QoDoc.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

// The title, the printed head and foot fields and the column-head blocks, with their
// #-variables and the markers that choose between normal and overlay printing.

namespace {

const QString kNormalPrint = QStringLiteral("#normal_print");
const QString kPrintWithoutLine = QStringLiteral("#print_without_line");
const QString kPageNumber = QStringLiteral("页码");
const QString kOverlayPageNumber = QStringLiteral("套打页码");

// The content a field without one gets from its name; empty when the name says nothing.
QString defaultFieldContent(const QString& name)
{
    // The first match wins, and these names may appear anywhere within the field's name.
    if (name.contains(QStringLiteral("主体名")))
        return QStringLiteral("#co_name");
    if (name.contains(QStringLiteral("主管名")))
        return QStringLiteral("#co_manager");
    if (name.contains(QStringLiteral("操作员")))
        return QStringLiteral("#cur_opr_name");
    if (name.contains(QStringLiteral("当前时间")))
        return QStringLiteral("#yy年#mm月#dd日");
    // The two page number names must match exactly. The second contains the first, so a search
    // within the name would take the overlay field for the normal one.
    if (name == kPageNumber)
        return kNormalPrint + QStringLiteral("第 #pp 页");
    if (name == kOverlayPageNumber)
        return kPrintWithoutLine + QStringLiteral("#pp");
    return QString();
}

} // namespace

void CQoFormView::ExpandPageVariables(QString& text)
{
    auto* doc = qobject_cast<CQoDoc*>(m_doc.data());
    if (!doc)
        return;
    const int pages = m_layout.rowPages * m_layout.columnPages;
    // Pages run across the columns first. With 3 row pages and 2 column pages, row page 1 and
    // column page 0, both counted from 0, give page 3, shown as 3(2-1) out of 6(3×2).
    const int page = m_layout.rowPage * m_layout.columnPages + m_layout.columnPage + 1;
    QString total = QString::number(pages);
    QString current = QString::number(page);
    if (m_layout.columnPages > 1) {
        total += QStringLiteral("(%1×%2)").arg(m_layout.rowPages).arg(m_layout.columnPages);
        current += QStringLiteral("(%1-%2)").arg(m_layout.rowPage + 1).arg(m_layout.columnPage + 1);
    }
    // The variables are set anew on each call, since they depend on the page now in m_layout. With
    // start page 5, page 3 is numbered 7.
    doc->SetVariable(QStringLiteral("#pt"), total, QStringLiteral("打印总页数"));
    doc->SetVariable(QStringLiteral("#pp"), current, QStringLiteral("打印页码"));
    // The operator's start page counts as page 1 of the printout.
    doc->SetVariable(QStringLiteral("#printstartpage"), QString::number(page + doc->PrintStartPage() - 1),
                     QStringLiteral("人工重置的打印页码"));
    text = doc->ExpandVariables(text);
}

void CQoFormView::ApplyPrintMarkers(const QoViewDC& dc, QString& text)
{
    // On the screen both kinds of marked text vanish. Normal printing keeps #normal_print and
    // overlay printing keeps #print_without_line, while unmarked text is kept in all cases. The
    // tests must run before the markers are removed below.
    if (text.contains(kNormalPrint) && (!dc.printing || m_overlay))
        text.clear();
    if (text.contains(kPrintWithoutLine) && (!dc.printing || !m_overlay))
        text.clear();
    // The markers are variables of no value; a document without them still shows none.
    text.remove(kNormalPrint);
    text.remove(kPrintWithoutLine);
    ExpandPageVariables(text);
}

QString CQoFormView::GetPageTitle()
{
    // Works on a copy, so the form's name keeps its variables.
    QString title = m_form.GetName();
    ExpandPageVariables(title);
    return title;
}

void CQoFormView::PreparePageTexts(QoViewDC& dc)
{
    // Defaults go in before the markers are handled, because two of them begin with a marker
    // themselves.
    for (CQoFormHeadNote& field : m_form.headNotes) {
        if (field.Words().isEmpty())
            field.GetStr(CQoFormHeadNote::ColWords) = defaultFieldContent(field.Note());
    }
    // The results are written back into m_form, which from then on holds the texts for this page
    // and this kind of output. The unexpanded texts are not kept here.
    for (CQoFormHeadNote& field : m_form.headNotes) {
        QString text = field.Words();
        ApplyPrintMarkers(dc, text);
        field.GetStr(CQoFormHeadNote::ColWords) = text;
    }
    for (CQoFormTopWord& block : m_form.topWords) {
        QString text = block.Words();
        ApplyPrintMarkers(dc, text);
        block.SetWords(text);
    }
    QString title = m_form.GetName();
    ApplyPrintMarkers(dc, title);
    m_form.SetName(title);
}

QStringList CQoFormView::BlockTextLines(const QString& text)
{
    // A single backslash breaks the line and a double one stands for a real backslash. The double
    // ones are parked as tabs first so that the second step doesn't split them: a\b\\c becomes the
    // lines a and b\c. An empty text still gives one empty line, so the result is never empty.
    QString shown = text;
    shown.replace(QStringLiteral("\\\\"), QStringLiteral("\t"));
    shown.replace(u'\\', u'\n');
    shown.replace(u'\t', u'\\');
    return shown.split(u'\n');
}

QPair<int, int> CQoFormView::FieldSpan(const CQoFormList& form, const CQoFormHeadNote& field)
{
    // Both ends are ten times the field position, so 35 becomes 350. A field normally reaches to
    // the next one; page numbers get -1 as their end instead.
    const int start = field.Position() * 10;
    if (field.Note() == kPageNumber || field.Note() == kOverlayPageNumber)
        return qMakePair(start, -1);
    return qMakePair(start, 10 * form.NextFieldPosition(field));
}

void CQoFormView::DrawHeadFootField(QoViewDC& dc)
{
    const bool overlayPrinting = dc.printing && m_overlay;
    // Taken from the last two digits of the packed flags: 0 and 1 give 0 and drop the title in
    // overlay printing, while 103 gives 1 and keeps it.
    const int overlayTitle = (m_form.GetPackedFlags() % 100) / 2;
    if (!(overlayPrinting && overlayTitle == 0))
        DrawRowText(0, dc, GetPageTitle(), QStringLiteral("MID"), QStringLiteral("TOPIC"));
    for (CQoFormHeadNote& field : m_form.headNotes) {
        if (!ShouldDrawHeadNote(dc, field))
            continue;
        // Comes before the test for empty words, so that the test sees the field as prepared.
        PrepareHeadNote(field, dc);
        if (field.Words().isEmpty() || field.IsEditable() == 1)
            continue;
        // IsUse carries two digits. The last one decides whether the field appears in overlay
        // printing, the tens digit whether 2 or 0 is passed on for drawing: 11 sets both.
        if (overlayPrinting && field.IsUse() % 10 == 0)
            continue;
        const QPair<int, int> span = FieldSpan(m_form, field);
        DrawCellText(field.Row(), span.first, span.second, dc, field.Words(), QStringLiteral("PERCENT"),
                     field.IsTail() ? QStringLiteral("FOOT") : QStringLiteral("HEAD"), 0,
                     (field.IsUse() / 10) % 10 ? 2 : 0);
    }
}

void CQoFormView::DrawTopWords(QoViewDC& dc, const CQoFormList& form, const QString& area, const QString& alignment)
{
    // Blocks count rows and columns from 1, the drawing code from 0. Both ends are inclusive.
    for (const CQoFormTopWord& block : form.topWords)
        DrawBlockText(dc, block.Col1() - 1, block.Row1() - 1, block.Col2() - 1, block.Row2() - 1, block.Words(), true,
                      area, alignment);
}

void CQoFormView::DrawTextInCells(QoViewDC& dc, const QString& text, int c1, int r1, int c2, int r2,
                                  const QString& area, const QString& alignment)
{
    DrawBlockText(dc, c1, r1, c2, r2, text, false, area, alignment);
}

void CQoFormView::DrawBlockText(QoViewDC& dc, int c1, int r1, int c2, int r2, const QString& text, bool grid,
                                const QString& area, const QString& alignment)
{
    if (!dc.painter)
        return;
    const QString a = NormalizeAreaName(area);
    QColor back;
    if (alignment == QStringLiteral("PERCENT"))
        back = dc.printing ? QColor(Qt::white) : ColorOfColorRef(m_layout.pageSet.Value(CQoPageSet::ColBackground));
    else
        back = CellBackColour(dc, r1, c1, a);

    const QStringList lines = BlockTextLines(text);

    // The edges come from the column and row after the last, less one pixel, because a QRect made
    // from two points includes both. A block without width or height is not drawn.
    const int left = GridLineX(c1, dc.printing, a);
    const int right = GridLineX(c2 + 1, dc.printing, a);
    const int top = RowPosition(false, r1, dc, a);
    const int bottom = RowPosition(false, r2 + 1, dc, a);
    QRect rect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    if (rect.isEmpty())
        return;

    QPainter& p = *dc.painter;
    p.save();
    // A quarter of a millimetre on paper, at least one pixel: 600 dpi gives 5.9, cut to 5.
    int pen = 1;
    if (dc.printing && p.device())
        pen = qMax(1, int(p.device()->logicalDpiX() / 25.4 / 4.0));
    if (grid) {
        // With a grid only the left and top lines are drawn, each left out at coordinate 0, and
        // the ground is not filled.
        p.setPen(QPen(ColorOfColorRef(m_layout.pageSet.Value(CQoPageSet::ColFormLine)), pen));
        if (rect.left() != 0)
            p.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom() + 1);
        if (rect.top() != 0)
            p.drawLine(rect.left(), rect.top(), rect.right() + 1, rect.top());
    } else {
        // Drawn back by the pen width, so that the fill and the text leave the lines around the
        // cells alone.
        rect.adjust(pen, pen, -pen, -pen);
        p.fillRect(rect, back);
    }

    const int cw = CharWidth(a);
    const int height = GetAreaFont(a, dc.printing).height;
    const int n = int(lines.size());
    // Spare height is shared out evenly above and below each line: 2 lines of 20 in a height of 60
    // get a gap of 5 and bands of 30. Text that is too high gets no gap, and its lower lines are
    // cut off at the block's edge. n is at least 1, so the division is valid.
    int gap = 0;
    if (n * height <= rect.height())
        gap = (rect.height() - n * height) / (2 * n);
    const int band = height + 2 * gap;
    p.setPen(AreaTextColor(a));
    for (int i = 0; i < n; ++i) {
        // Each line starts again from the area's font, so fitting one long line doesn't affect the
        // others.
        QFont font = qFontOf(a, dc.printing);
        fitFontToWidth(font, lines[i], rect.width(), cw, dc);
        p.setFont(font);
        const QFontMetrics metrics(font, p.device());
        const int textWidth = metrics.horizontalAdvance(lines[i]);
        const int free = rect.width() - textWidth;
        int x = rect.left();
        // With 4 pixels or less to spare the line starts at the left edge whatever the alignment.
        // Otherwise anything but MID and LEFT is set to the right.
        if (free > 4) {
            if (alignment == QStringLiteral("MID"))
                x = rect.left() + free / 2;
            else if (alignment == QStringLiteral("LEFT"))
                x = rect.left() + 2;
            else
                x = rect.right() - textWidth - 2;
        }
        const QRect lineBand(rect.left(), rect.top() + i * band, rect.width(), band);
        // Replaces the clip of the line before and keeps each line within its own band and the
        // block. The restore at the end lifts the last one.
        p.setClipRect(lineBand.intersected(rect));
        p.drawText(QRect(x, lineBand.top() + gap, textWidth + 1, height), Qt::AlignLeft | Qt::AlignVCenter,
                   lines[i]);
    }
    p.restore();
}
