/*
 * Draws a table document into an open PDF with a fixed layout of title, header fields, column
 * heads, body rows, totals and footer fields. All measuring comes first: column widths are fitted
 * to the paper, row heights follow from the widths, and the rows are then split into page ranges.
 * The drawing loop reuses those widths and heights, so ruling and text meet only while both take
 * them from the same lists. Totals and their label come from the document's own calculation
 * methods.
 */
#include "documents/QoDoc.h"

#include "codetables/CQoArchive.h"
#include "controls/export/PdfWriter.h"
#include "foundation/util/SystemHelpers.h"

namespace {

// The fixed layout's measures, in points.
constexpr float kRowUnit = 20;
// The title band is taken off the room for body rows and also fixes where the header fields start,
// so both follow a change here.
constexpr float kTitleBand = 30;
constexpr float kLeading = 12;
// Body rows are measured at this size, whatever text size the page settings give for drawing.
constexpr float kMeasureSize = 14;
constexpr float kSmallestColumn = 15;

// Only adds a segment to the current path; nothing shows until HPDF_Page_Stroke is called.
void Line(HPDF_Page page, float x0, float y0, float x1, float y1)
{
    HPDF_Page_MoveTo(page, x0, y0);
    HPDF_Page_LineTo(page, x1, y1);
}

} // namespace

// Returns 1 on every path, so a caller learns of a PDF error from pdf.Failed() and not from the
// result. A document without rows adds no page.
int CQoDoc::SaveAs(CQoArchive& entry, CQoPdfDoc& pdf)
{
    if (m_rows.isEmpty() || !pdf.IsOpen())
        return 1;
    HPDF_Doc doc = pdf.Doc();
    const float k = kPdfPointsPerTenthMm;
    // Margins are in points but the paper size is in tenths of a millimetre, here 297 by 210 mm.
    // These values hold unless the entry is a save-as, which takes the document's page settings.
    float left = 40, top = 20, right = 20, bottom = 20, paperWidth = 2970, paperLength = 2100;
    if (entry.IsSaveAs()) {
        left = float(m_pageSet.Value(CQoPageSet::ColPageLeft)) * k;
        top = float(m_pageSet.Value(CQoPageSet::ColPageTop)) * k;
        right = float(m_pageSet.Value(CQoPageSet::ColPageRight)) * k;
        bottom = float(m_pageSet.Value(CQoPageSet::ColPageBottom)) * k;
        paperWidth = float(m_pageSet.Value(CQoPageSet::ColPageWidth));
        paperLength = float(m_pageSet.Value(CQoPageSet::ColPageLength));
    }
    HPDF_Font titleFont = SelectPdfFont(doc, 1);
    HPDF_Font textFont = SelectPdfFont(doc, 2);
    const float titleSize = 0.7f * float(qAbs(m_pageSet.fonts[CQoPageSet::FontTitle].height));
    const float textSize = 0.7f * float(qAbs(m_pageSet.fonts[CQoPageSet::FontHead].height));
    const float headerH = float(m_template.HeadNoteRowCount(0)) * kRowUnit;
    const float footerH = float(m_template.HeadNoteRowCount(1)) * kRowUnit;
    const float colHeadH = float(m_template.TopNum()) * kRowUnit;
    const float totalsH = float(m_totalsRows) * kRowUnit;

    // The shown columns and their template widths (a unit of the template counts as 5 points).
    QList<float> templateWidths;
    double templateSum = 0;
    for (int p = 0; p < m_shownCount; ++p) {
        const float w = float(m_template.columns.value(m_columnMap.value(p)).Fact() / 100);
        templateWidths << w;
        templateSum += w;
    }
    // Leaves before a page is added, and keeps the fitting below from dividing by a zero sum.
    if (templateWidths.isEmpty() || templateSum <= 0)
        return 1;

    // Read before the first page is added, because the page count reported at the end is the
    // difference from this.
    const int firstPage = pdf.PageCount();
    float pageWidth = paperWidth * k;
    const float pageHeight = paperLength * k;
    float H = 0, W = 0;
    QList<float> widths;
    QList<int> heights;
    QList<QPair<int, int>> pages;
    // pageWidth is captured by reference, so pages added after the widening below get the new
    // width.
    auto addPage = [&]() {
        HPDF_Page page = HPDF_AddPage(doc);
        HPDF_Page_SetWidth(page, pageWidth);
        HPDF_Page_SetHeight(page, pageHeight);
        return page;
    };

    // Texts on the left or right of a body cell stand clear of the ruling, as on the book
    // pages; centred ones keep the whole cell.
    auto textInset = [this](int p) {
        return PdfAlignmentOfName(m_alignment.value(m_columnMap.value(p))) == 2 ? 0.0f : kPdfCellTextInset;
    };

    // The first page is needed already for measuring, as the text measurement works on a page. The
    // drawing loop therefore adds pages only from the second one on.
    HPDF_Page page = addPage();
    if (pdf.Failed())
        return 1;
    {
        // H is the height left for body rows. On paper 595 points high with margins of 20, and one
        // row each of header, footer, column heads and totals, it is 595 - 40 - 30 - 80 = 445.
        H = pageHeight - bottom - top - kTitleBand - headerH - footerH - colHeadH - totalsH;
        W = pageWidth - right - left;
        // Widths are shares of the room: template widths 100 and 300 in 700 points give 175 and
        // 525.
        for (float w : templateWidths)
            widths << float(w / templateSum * W);
        // Narrow columns are doubled and all refitted, at most three times.
        for (int round = 0; round < 3; ++round) {
            bool doubled = false;
            for (float& w : widths)
                if (w < kSmallestColumn) {
                    w *= 2;
                    doubled = true;
                }
            if (!doubled)
                break;
            // Refitting brings the sum back to W. In 700 points, 10 and 690 become 20 and 690,
            // then about 19.7 and 680.3, and the next round finds nothing to double.
            double sum = 0;
            for (float w : widths)
                sum += w;
            for (float& w : widths)
                w = float(w / sum * W);
        }
        // This must come before the row heights are measured, since wrapping depends on the final
        // column widths.
        WidenPageForColumns(page, widths, paperWidth, W, templateSum, left + right);
        pageWidth = paperWidth * k;

        for (int r = 0; r < m_rows.size(); ++r) {
            int height = 0;
            // The tallest cell sets the row height. The inset taken off here must match the one
            // used in drawing, or the text would wrap differently from what was measured.
            for (int p = 0; p < m_shownCount; ++p)
                height = qMax(height, MeasureWrappedRowHeight(page, textFont, widths[p] - textInset(p) * 2,
                                                              GetCellText(r, p, QStringLiteral("TEXT")), kMeasureSize));
            heights << height;
        }
        // A row taller than the room stands alone on its page.
        int first = 0;
        float sum = 0;
        for (int r = 0; r < heights.size(); ++r) {
            // With H 445, rows of 300, 200 and 100 split into {0, 0} and {1, 2}. The test r >
            // first keeps a row that is too tall from closing an empty range before it.
            if (r > first && sum + float(heights[r]) > H) {
                pages << qMakePair(first, r - 1);
                first = r;
                sum = float(heights[r]);
            } else {
                sum += float(heights[r]);
            }
        }
        pages << qMakePair(first, int(heights.size()) - 1);
    }

    // PDF heights grow upwards from the bottom of the page. T is the top of the title, Y0 the top
    // of the column heads, Ybody the top of the body and B the bottom of the frame, with the
    // footer fields below it.
    const float T = pageHeight - top;
    const float Y0 = T - kTitleBand - headerH;
    const float Ybody = Y0 - colHeadH;
    const float B = bottom + footerH;
    // When the lowest bit is set, row 0 is left out of the sums.
    const int totalsFrom = (m_request.spare & 1) ? 1 : 0;
    // A field whose note is found on the wanted side shows the document's value; otherwise the
    // template's own words are used.
    auto headFootText = [this](const CQoFormHeadNote& field, int side) {
        int s = 0, row = 0, position = 0;
        if (FindHeadFootField(field.Note(), s, row, position) && s == side)
            return GetCellText(row, position, side ? QStringLiteral("TAIL") : QStringLiteral("HEAD"));
        return field.Words();
    };

    for (int n = 0; n < pages.size() && !pdf.Failed(); ++n) {
        if (n > 0)
            page = addPage();
        const bool last = n == pages.size() - 1;
        const int r0 = pages[n].first, r1 = pages[n].second;

        HPDF_Page_SetFontAndSize(page, titleFont, titleSize);
        DrawPdfTextBox(page, 2, {ExpandVariables(m_template.GetName()), left, T - kTitleBand, left + W, T, false});

        HPDF_Page_SetFontAndSize(page, textFont, textSize);
        for (const CQoFormHeadNote& field : m_template.headNotes) {
            if (field.IsTail())
                continue;
            // Field positions are percentages of the table width: position 25 with left 40 and W
            // 700 starts at 215.
            const float x0 = left + float(field.Position()) * W / 100;
            const float x1 = left + float(m_template.NextFieldPosition(field)) * W / 100;
            const float y = T - kTitleBand - float(field.Row()) * kRowUnit - 5;
            DrawPdfTextBox(page, 0, {ExpandVariables(headFootText(field, 0)), x0, y - kRowUnit, x1, y, false});
        }

        HPDF_Page_SetLineWidth(page, 2);
        HPDF_Page_Rectangle(page, left, B, W, totalsH + colHeadH + H);
        HPDF_Page_Stroke(page);
        // The frame is stroked first because the line width cannot be changed while a path is
        // open.
        HPDF_Page_SetLineWidth(page, 1);
        const float frameTop = B + totalsH + colHeadH + H;
        float x = left;
        for (int p = 0; p + 1 < widths.size(); ++p) {
            x += widths[p];
            Line(page, x, B, x, frameTop);
        }
        for (int i = 1; i <= m_template.TopNum(); ++i)
            Line(page, left, Y0 - kRowUnit * float(i), left + W, Y0 - kRowUnit * float(i));
        float run = 0;
        for (int r = r0; r <= r1; ++r) {
            run += float(heights[r]);
            // The line under the page's last row is drawn only if another row unit would fit;
            // otherwise the frame or the totals ruling closes the row.
            if (r < r1 || run + kRowUnit < H)
                Line(page, left, Ybody - run, left + W, Ybody - run);
        }
        if (last)
            while (run + kRowUnit <= H) {
                run += kRowUnit;
                Line(page, left, Ybody - run, left + W, Ybody - run);
            }
        for (int i = 0; i < m_totalsRows; ++i)
            Line(page, left, Ybody - run - kRowUnit * float(i), left + W, Ybody - run - kRowUnit * float(i));
        // The ruling must be stroked before any text is written, as text cannot be drawn inside an
        // open path.
        HPDF_Page_Stroke(page);

        for (const CQoFormTopWord& block : m_template.topWords) {
            // Columns and rows of a block count from 1 and include both ends. With widths 50, 60
            // and 70, columns 2 to 3 reach from 50 to 180, and rows 1 to 2 take the top 40 points.
            double l = 0, rgt = 0;
            for (int p = 0; p < widths.size(); ++p) {
                if (p < block.Col1() - 1)
                    l += widths[p];
                if (p < block.Col2())
                    rgt += widths[p];
            }
            const float bx0 = left + float(int(l)), bx1 = left + float(int(rgt));
            const float by0 = Y0 - float((block.Row1() - 1) * 20), by1 = Y0 - float(block.Row2() * 20);
            const QString words = ExpandVariables(block.Words());
            if (words.contains(QLatin1Char('\\'))) {
                DrawPdfTextBox(page, 2, {QString(), bx0, by1, bx1, by0, true});
                const QStringList parts = words.split(QLatin1Char('\\'));
                // A backslash splits the words into strips of equal height, the first on top: two
                // parts in a block of 40 points get 20 each.
                const float h = (by0 - by1) / float(parts.size());
                for (int i = 0; i < parts.size(); ++i)
                    DrawPdfTextBox(page, 2, {parts[i], bx0, by0 - float(i + 1) * h, bx1, by0 - float(i) * h, false});
            } else {
                DrawPdfTextBox(page, 2, {words, bx0, by1, bx1, by0, true});
            }
        }

        HPDF_Page_SetTextLeading(page, kLeading);
        x = left;
        for (int p = 0; p < widths.size(); ++p) {
            const int alignment = PdfAlignmentOfName(m_alignment.value(m_columnMap.value(p)));
            float used = 0;
            for (int r = r0; r <= r1; ++r) {
                // Adds up the same heights as the ruling did, so each text falls between its
                // lines.
                used += float(heights[r]);
                const float cellBottom = Ybody - used;
                DrawPdfTextBox(page, alignment,
                               {GetCellText(r, p, QStringLiteral("TEXT")), x + textInset(p), cellBottom,
                                x + widths[p] - textInset(p), cellBottom + float(heights[r]) - 5, false});
            }
            x += widths[p];
        }

        if (m_totalsRows > 0) {
            QStringList totals;
            // The sums run from the start of the document to the end of this page, not over this
            // page alone, which is why the label differs on the last page.
            BuildTotalsRow(totalsFrom, r1 + 1, totals);
            const QString label = (last ? QStringLiteral("合计") : QStringLiteral("累计")) +
                                  GetSummaryText(CountFilledRows(1, r1 + 1), totals, 0);
            const QPair<int, int> span = GetTotalsLabelSpan();
            if (span.first >= 0 && span.first < widths.size()) {
                float lx = left;
                for (int p = 0; p < span.first; ++p)
                    lx += widths[p];
                float rx = lx;
                for (int p = span.first; p <= qMin(span.second, int(widths.size()) - 1); ++p)
                    rx += widths[p];
                DrawPdfTextBox(page, 2, {label, lx, B, rx, Ybody - run, true});
            }
            x = left;
            for (int p = 0; p < widths.size(); ++p) {
                const CQoFormFormula column = m_template.columns.value(m_columnMap.value(p));
                const int flag = column.GetFlag(2);
                // The totals as the window shows them, with the column's decimals and separators.
                const QString total =
                    m_companion.value(p, -1) < 0 ? ShownNumberText(p, totals.value(p)) : totals.value(p);
                // BuildTotalsRow starts each shown column from a sum, even a zero one, so this
                // test decides which figures are printed.
                if (IsNumberColumn(p) && (flag == 1 || (flag != 0 && column.GetFlag(3) != 2)))
                    DrawPdfTextBox(page, 2, {total, x, B, x + widths[p], Ybody - run - 5, true});
                x += widths[p];
            }
        }

        for (const CQoFormHeadNote& field : m_template.headNotes) {
            if (!field.IsTail())
                continue;
            const float x0 = left + float(field.Position()) * W / 100;
            const float x1 = left + float(m_template.NextFieldPosition(field)) * W / 100;
            const float y = bottom + footerH - float(field.Row()) * kRowUnit - 3;
            // The second pass works on the result of the first, so a variable that appears in an
            // expanded value is resolved too.
            DrawPdfTextBox(page, 0,
                           {ExpandVariables(ExpandVariables(headFootText(field, 1))), x0, y - kRowUnit, x1, y, false});
        }

        // The number is the count of pages in the whole PDF so far: after 3 earlier pages, this
        // document starts at 4.
        DrawPdfTextBox(page, 1,
                       {QStringLiteral("第%1页").arg(pdf.PageCount()), left + W - 80, bottom - 25, left + W, bottom - 5,
                        false});
    }
    entry.AddPages(pdf.PageCount() - firstPage);
    return 1;
}
