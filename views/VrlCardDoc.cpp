/*
 * Holds a card as a document, exports it as a PDF page and drives its print run. The two outputs
 * take different paths: DrawPdfPage computes its own geometry in points from the cells and writes
 * through libharu, while CVrlCardPrint scales the card and lets LayoutCells paint it. Stored texts
 * keep their variable names; values are put in on copies or at the moment of writing. A print run
 * must pass OnPreparePrinting before OnPrint, because that step computes the scales.
 */
#include "views/VrlCardDoc.h"

#include "codetables/CQoArchive.h"
#include "controls/app/KelApp.h"
#include "controls/app/SaveAs.h"
#include "controls/export/ExportRun.h"
#include "controls/export/PdfWriter.h"
#include "views/PrintConstants.h"
#include "views/VrlCardView.h"

#include <QPainter>
#include <QPrinter>

namespace {

// The title band of the PDF page, in points below the top margin.
constexpr float kPdfTitleTop = 5;
// The cells start at this depth too, so the PDF title band keeps its height whatever height the
// title cell has.
constexpr float kPdfTitleBottom = 30;
// Font heights of a card are hundredths of an inch; a point is a seventy-second.
constexpr float kPointsPerFontUnit = 0.72f;

// The width comes before MoveTo because libharu does not accept it while a path is open; Stroke
// ends the path.
void Line(HPDF_Page page, float x0, float y0, float x1, float y1, float width)
{
    HPDF_Page_SetLineWidth(page, width);
    HPDF_Page_MoveTo(page, x0, y0);
    HPDF_Page_LineTo(page, x1, y1);
    HPDF_Page_Stroke(page);
}

// Card alignment (6 centred, 2 right, else left) as the PDF writer's code.
int PdfCardAlignment(int alignment)
{
    return alignment == 6 ? 2 : alignment == 2 ? 1 : 0;
}

// A height of 16 gives 11.52 points; the sign is dropped and the result is at least 1.
float FontPoints(const QoLogFont& font)
{
    return qMax(1.0f, float(qAbs(font.height)) * kPointsPerFontUnit);
}

} // namespace

CVrlCardDoc::CVrlCardDoc() = default;
CVrlCardDoc::~CVrlCardDoc() = default;

// Gives the document a smaller design area than the card's own 800 by 600. Fonts, colours and
// orientation are not touched, and the values are in place before the base class runs.
void CVrlCardDoc::InitDocument()
{
    card.paperLeft = card.paperTop = card.paperRight = card.paperBottom = 200;
    card.paperWidth = 2100;
    card.paperLength = 2970;
    card.bounds = QRect(0, 0, 0, 0);
    card.screenLeft = card.screenTop = card.screenRight = card.screenBottom = 10;
    card.designWidth = 790;
    card.designHeight = 470;
    CVrlDoc::InitDocument();
}

CVrlCardFrmView* CVrlCardDoc::FormView() const
{
    for (QWidget* view : Views())
        if (auto* form = qobject_cast<CVrlCardFrmView*>(view))
            return form;
    return nullptr;
}

// Editable only while a form view is attached to the document.
int CVrlCardDoc::IsReadOnly()
{
    return FormView() ? 0 : 1;
}

int CVrlCardDoc::CheckBeforeSave(QString&)
{
    return 0;
}

QString CVrlCardDoc::GetCardTitle(QString& text, int)
{
    text = GetTitle();
    return text;
}

int CVrlCardDoc::GetTitleHeight(int)
{
    return 30;
}

// Fills in copies so that the stored names survive, unless the caller passes the document's own
// cells, which are then changed in place. Variables are applied in order, so a value containing
// the name of a later one is replaced again. Empty names are skipped because QString::replace
// would insert the value between all characters.
void CVrlCardDoc::SubstituteVariables(CVrlCell& title, QList<CVrlCell>& out) const
{
    title = titleCell;
    if (&out != &cells)
        out = cells;
    const auto put = [this](QString& text) {
        for (const QoDocVariable& v : Variables())
            if (!v.name.isEmpty())
                text.replace(v.name, v.value);
    };
    put(title.text);
    for (CVrlCell& c : out)
        put(c.text);
}

int CVrlCardDoc::FindCell(const QString& text) const
{
    // Compares the whole stored text, case included and before variables are replaced; the first
    // match wins.
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i].text == text)
            return i;
    return -1;
}

int CVrlCardDoc::DrawPdfPage(CQoArchive& entry, CQoPdfDoc& pdf)
{
    if (!pdf.IsOpen())
        return 0;
    const float k = kPdfPointsPerTenthMm;
    // Only a save-as entry takes the card's paper and margins; any other gets a page of 297 by 210
    // millimetres with margins of 20 points.
    float pageWidth = 2970 * k, pageHeight = 2100 * k;
    float left = 20, top = 20, right = 20, bottom = 20;
    if (entry.IsSaveAs()) {
        pageWidth = float(card.paperWidth) * k;
        pageHeight = float(card.paperLength) * k;
        left = float(card.paperLeft) * k;
        top = float(card.paperTop) * k;
        right = float(card.paperRight) * k;
        bottom = float(card.paperBottom) * k;
    }
    HPDF_Doc doc = pdf.Doc();
    HPDF_Page page = HPDF_AddPage(doc);
    if (pdf.Failed())
        return 0;
    HPDF_Page_SetWidth(page, pageWidth);
    HPDF_Page_SetHeight(page, pageHeight);

    const float W = pageWidth - left - right;
    const float H = pageHeight - top - bottom - kPdfTitleBottom;
    // Cards laid out in percent span 0 to 100; cards built in other units (the bank forms) are
    // fitted by their cells' bounds the same way, as printing does.
    const QRect bounds = CVrlCard::GetCellsBounds(cells);
    // Cells from 0 to 60 keep to 60 percent of the width because the span is at least 0 to 100;
    // cells reaching 700 widen it to 700. The span can therefore not be zero, while the height
    // can, and then the unit is 0.
    const int firstLeft = qMin(0, bounds.left()), firstTop = qMin(0, bounds.top());
    const int lastRight = qMax(100, bounds.left() + bounds.width());
    const int largestBottom = bounds.top() + bounds.height();
    const float across = float(lastRight - firstLeft);
    const float unit = largestBottom - firstTop > 0 ? H / float(largestBottom - firstTop) : 0;
    const float pageTop = pageHeight - top;

    HPDF_Page_SetRGBStroke(page, 0, 0, 0);
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
    HPDF_Page_SetFontAndSize(page, SelectPdfFontByFace(doc, card.titleFont.faceName), FontPoints(card.titleFont));
    DrawPdfTextBox(page, 2,
                   {ExpandVariables(titleCell.text), left, pageTop - kPdfTitleBottom, left + W, pageTop - kPdfTitleTop,
                    false});

    HPDF_Font body = SelectPdfFontByFace(doc, card.bodyFont.faceName);
    const float bodySize = FontPoints(card.bodyFont);
    const float areaTop = pageTop - kPdfTitleBottom;
    for (const CVrlCell& c : cells) {
        if (pdf.Failed())
            break;
        const float x0 = float(c.left - firstLeft) * W / across + left;
        const float x1 = float(c.right - firstLeft) * W / across + left;
        // PDF coordinates grow upwards, so a cell's top is subtracted from the area's top and y0
        // lies above y1.
        const float y0 = areaTop - float(c.top - firstTop) * unit;
        const float y1 = areaTop - float(c.bottom - firstTop) * unit;
        // The border number is the line width, so a double border comes out as one line of width
        // 2.
        if (c.borderLeft > 0)
            Line(page, x0, y0, x0, y1, float(c.borderLeft));
        if (c.borderTop > 0)
            Line(page, x0, y0, x1, y0, float(c.borderTop));
        // Right and bottom lines are drawn only on the outer edge of the card; inside, the left
        // and top lines of the neighbours do the ruling.
        if (c.right == lastRight && c.borderRight > 0)
            Line(page, x1, y0, x1, y1, float(c.borderRight));
        if (c.bottom == largestBottom && c.borderBottom > 0)
            Line(page, x0, y1, x1, y1, float(c.borderBottom));
        const QString text = ExpandVariables(c.text);
        if (text.isEmpty())
            continue;
        HPDF_Page_SetFontAndSize(page, body, bodySize);
        const int alignment = PdfCardAlignment(c.alignment);
        const QStringList lines = text.split(QLatin1Char('\\'));
        const float band = (y0 - y1) / float(lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            CQoPdfBox box{lines[i], x0, y0 - float(i + 1) * band, x1, y0 - float(i) * band, false};
            // Texts on the left or right stand clear of the ruling, in the middle of their band
            // as centred ones do.
            if (alignment != 2) {
                box.left += kPdfCellTextInset;
                box.right -= kPdfCellTextInset;
                // Lowers the top so the text sits mid-band: between 100 and 130 with 11.52 points
                // it drops to 115 + 6.912 = 121.912. A band lower than 1.2 times the font size
                // keeps its top.
                box.top = qMin(box.top, (box.top + box.bottom) / 2 + bodySize * 0.6f);
            }
            DrawPdfTextBox(page, alignment, box);
        }
    }
    entry.AddPages(1);
    return pdf.Failed() ? 0 : 1;
}

bool CVrlCardDoc::ExportPdf(const QString& path)
{
    CQoArchive entry;
    // Marks the entry as save-as so that DrawPdfPage uses the card's own paper.
    entry.SetId(CQoArchive::SaveAsId());
    CQoPdfDoc pdf;
    if (!pdf.IsOpen())
        return false;
    DrawPdfPage(entry, pdf);
    return pdf.SaveTo(path);
}

bool CVrlCardDoc::SaveCardAs(QWidget* parent)
{
    if (!GetKelApp()->CanExportDocuments())
        return false;
    // Starts as the proposed name, the title with its variables filled in, and is the path written
    // to after the dialog; a cancelled dialog returns false.
    QString path = ExpandVariables(titleCell.text);
    int type = QoSaveAsPdf, chosen = QoSaveAsPdf;
    // A card writes PDF only: a type that writes nothing would still be logged as exported.
    if (!AskSaveAsFile(path, &type, &chosen, {QoSaveAsPdf}, parent))
        return false;
    QoExportWriters writers;
    writers.pdf = [this](const QString& writePath) { return ExportPdf(writePath); };
    return RunExportWriter(path, QoSaveAsPdf, titleCell.text, writers);
}

// ----------------------------------------------------------------------------- printing

void PrintCardPage(QPainter& painter, const CVrlCard& card, const CVrlCell& title, const QList<CVrlCell>& cells,
                   bool overlay, Qt::PenStyle pen)
{
    // The pen is a quarter of a millimetre: at 600 dpi 2.363 * 2.5 is cut to 5 dots. At low
    // resolutions the product falls below 1 and is raised to one dot.
    QoCardDevice device{&painter, true, qMax(1, int(card.resolutionX * 2.5))};
    card.LayoutCells(&device, title, cells, overlay, pen);
}

bool CVrlCardPrint::OnPreparePrinting(QoPrintInfo& info)
{
    // A preview needs no print right; only a real print run is checked.
    if (!info.preview && !GetKelApp()->CheckModuleRight(0, kPrintRight, 1))
        return false;
    // Has to come before PreparePrinter, whose scales are derived from the bounds measured here.
    card.ScaleToDesignArea(titleCell, cells);
    if (!card.PreparePrinter(titleCell, info))
        return false;
    return DoPreparePrinting(info);
}

void CVrlCardPrint::OnPrint(QPainter& painter, QoPrintInfo&)
{
    PrintCardPage(painter, card, titleCell, cells, overlay, GetPenStyle());
}
