#include "controls/export/PdfWriter.h"

#include "foundation/util/MessageSink.h"
#include "foundation/util/SystemHelpers.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

#include <hpdf_font.h>

#include <cstdio>

namespace {

void SetFill(HPDF_Page page, unsigned rgb)
{
    HPDF_Page_SetRGBFill(page, float(rgb & 0xff) / 255, float((rgb >> 8) & 0xff) / 255,
                         float((rgb >> 16) & 0xff) / 255);
}

void SetStroke(HPDF_Page page, unsigned rgb)
{
    HPDF_Page_SetRGBStroke(page, float(rgb & 0xff) / 255, float((rgb >> 8) & 0xff) / 255,
                           float((rgb >> 16) & 0xff) / 255);
}

bool IsUtf8Font(HPDF_Font font)
{
    const char* encoding = font ? HPDF_Font_GetEncodingName(font) : nullptr;
    return encoding && qstrcmp(encoding, "UTF-8") == 0;
}

// The bytes of the first character of the text: a UTF-8 sequence, or a GBK pair.
int CharacterBytes(const QByteArray& text, bool utf8)
{
    if (text.isEmpty())
        return 0;
    const uchar lead = uchar(text[0]);
    int n = 1;
    if (utf8)
        n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    else if (lead >= 0x81)
        n = 2;
    return int(qMin<qsizetype>(n, text.size()));
}

// How many bytes of the text fit into the width at that size, without word wrapping, never
// ending inside a character. The library's own count for UTF-8 text ends inside the character
// that no longer fits, so that text is measured here character by character.
int FittingBytes(HPDF_Page page, HPDF_Font font, const QByteArray& ansi, float width, float size)
{
    if (ansi.isEmpty())
        return 0;
    if (!IsUtf8Font(font))
        return int(HPDF_Font_MeasureText(font, reinterpret_cast<const HPDF_BYTE*>(ansi.constData()),
                                         HPDF_UINT(ansi.size()), width, size, HPDF_Page_GetCharSpace(page),
                                         HPDF_Page_GetWordSpace(page), HPDF_FALSE, nullptr));
    const float charSpace = HPDF_Page_GetCharSpace(page), wordSpace = HPDF_Page_GetWordSpace(page);
    float used = 0;
    int pos = 0;
    while (pos < ansi.size()) {
        const int n = CharacterBytes(ansi.mid(pos, 4), true);
        const HPDF_TextWidth w =
            HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(ansi.constData() + pos), HPDF_UINT(n));
        const float advance = float(w.width) * size / 1000 + charSpace + (ansi[pos] == ' ' ? wordSpace : 0);
        if (used + advance > width)
            break;
        used += advance;
        pos += n;
    }
    return pos;
}

// The text broken into lines of the width at any character, as the row heights are measured:
// the library's own wrapping breaks only at blanks, and draws nothing of a Chinese text longer
// than a line.
QByteArray BreakIntoLines(HPDF_Page page, const QByteArray& ansi, float width)
{
    HPDF_Font font = HPDF_Page_GetCurrentFont(page);
    const float size = HPDF_Page_GetCurrentFontSize(page);
    if (!font || size <= 0 || width <= 0)
        return ansi;
    const bool utf8 = IsUtf8Font(font);
    QByteArray out;
    const QList<QByteArray> paragraphs = ansi.split('\n');
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            out += '\n';
        const QByteArray& text = paragraphs[i];
        qsizetype pos = 0;
        while (pos < text.size()) {
            const QByteArray rest = text.mid(pos);
            int n = FittingBytes(page, font, rest, width, size);
            if (n <= 0) // narrower than one character: the character alone
                n = CharacterBytes(rest, utf8);
            if (pos > 0)
                out += '\n';
            out += rest.left(n);
            pos += n;
        }
    }
    return out;
}

// The text in the rectangle, inside its own text object.
void TextInRect(HPDF_Page page, float left, float top, float right, float bottom, const QByteArray& ansi,
                int alignment)
{
    const QByteArray lines = BreakIntoLines(page, ansi, right - left);
    HPDF_Page_BeginText(page);
    HPDF_Page_TextRect(page, left, top, right, bottom, lines.constData(), PdfAlignment(alignment), nullptr);
    HPDF_Page_EndText(page);
}

} // namespace

QString PdfErrorLine(unsigned long errorNo, unsigned long detailNo)
{
    return QString::asprintf("ERROR: error_no=%04X, detail_no=%u", unsigned(errorNo), unsigned(detailNo));
}

void CQoPdfDoc::ErrorHandler(HPDF_STATUS errorNo, HPDF_STATUS detailNo, void* userData)
{
    std::fputs(PdfErrorLine(errorNo, detailNo).toLatin1().constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    auto* doc = static_cast<CQoPdfDoc*>(userData);
    if (doc && !doc->m_failed) {
        doc->m_failed = true;
        doc->m_errorNo = errorNo;
        doc->m_detailNo = detailNo;
    }
}

CQoPdfDoc::CQoPdfDoc()
{
    m_pdf = HPDF_New(&CQoPdfDoc::ErrorHandler, this);
    if (!m_pdf) {
        QoShowMessage(QStringLiteral("创建pdf失败！"), QoMsgKind::Error);
        return;
    }
    HPDF_UseCNSFonts(m_pdf);
    HPDF_UseCNTFonts(m_pdf);
    HPDF_UseCNTEncodings(m_pdf);
    HPDF_UseCNSEncodings(m_pdf);
    HPDF_UseUTFEncodings(m_pdf);
    // The embedded faces are large; compressed, a page of a table stays a few hundred kilobytes.
    HPDF_SetCompressionMode(m_pdf, HPDF_COMP_ALL);
}

CQoPdfDoc::~CQoPdfDoc()
{
    if (m_pdf)
        HPDF_Free(m_pdf);
}

int CQoPdfDoc::PageCount() const
{
    return m_pdf && m_pdf->page_list ? int(m_pdf->page_list->count) : 0;
}

bool CQoPdfDoc::SaveTo(const QString& path)
{
    bool ok = m_pdf && !m_failed;
    if (ok)
        ok = HPDF_SaveToFile(m_pdf, QFile::encodeName(path).constData()) == HPDF_OK && !m_failed;
    if (!ok) {
        // Whatever the library managed to write before it failed is no document.
        QFile::remove(path);
        QoShowMessage(QStringLiteral("创建pdf失败！"), QoMsgKind::Error);
    }
    return ok;
}

int PdfFontKindOfFace(const QString& face)
{
    if (face == QStringLiteral("黑体"))
        return 1;
    if (face == QStringLiteral("仿宋体"))
        return 3;
    if (face == QStringLiteral("楷体"))
        return 4;
    return 2;
}

namespace {

struct EmbeddedFace {
    const char* file; // below the system's data folders
    int index;        // the face in a collection
};

// Kind 1 (黑体) takes the Hei face; every other kind the Song (Ming) face.
EmbeddedFace EmbeddedFaceOfKind(int kind)
{
    if (kind == 1)
        return {"fonts/truetype/wqy/wqy-zenhei.ttc", 0};
    return {"fonts/truetype/arphic/uming.ttc", 0};
}

// The library's own CMap for the UTF-8 encoder serves as the font's ToUnicode map but holds a
// CID range, which readers reject; the codes the encoder writes are the UTF-16 values of the
// characters, so the text layer is the identity over the whole plane.
void RepairToUnicode(HPDF_Font font)
{
    auto* attr = font ? static_cast<HPDF_FontAttr>(font->attr) : nullptr;
    if (!attr || attr->type != HPDF_FONT_TYPE0_TT || !attr->cmap_stream || !attr->cmap_stream->stream)
        return;
    static const QByteArray identity = [] {
        QByteArray text = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        // A block of a bfrange holds at most 100 ranges.
        for (int first = 0; first < 256; first += 100) {
            const int last = qMin(256, first + 100);
            text += QByteArray::number(last - first) + " beginbfrange\n";
            for (int high = first; high < last; ++high) {
                const QByteArray h = QByteArray::number(high, 16).rightJustified(2, '0').toUpper();
                text += "<" + h + "00> <" + h + "FF> <" + h + "00>\n";
            }
            text += "endbfrange\n";
        }
        text += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        return text;
    }();
    HPDF_Stream stream = attr->cmap_stream->stream;
    HPDF_MemStream_FreeData(stream);
    HPDF_Stream_Write(stream, reinterpret_cast<const HPDF_BYTE*>(identity.constData()), HPDF_UINT(identity.size()));
}

// The TrueType face of the file loaded into the document (once) with its glyphs embedded; null
// when the library cannot load it.
HPDF_Font LoadEmbeddedFace(HPDF_Doc pdf, const QString& path, int index)
{
    // The face's name is known after the first load; a document that has it does not load the
    // file again.
    static QHash<QString, QByteArray> names;
    QByteArray name = names.value(path);
    if (name.isEmpty() || !HPDF_Doc_FindFontDef(pdf, name.constData())) {
        const QByteArray file = QFile::encodeName(path);
        const char* loaded = path.endsWith(QLatin1String(".ttc"), Qt::CaseInsensitive)
                                 ? HPDF_LoadTTFontFromFile2(pdf, file.constData(), HPDF_UINT(index), HPDF_TRUE)
                                 : HPDF_LoadTTFontFromFile(pdf, file.constData(), HPDF_TRUE);
        if (!loaded)
            return nullptr;
        name = loaded;
        names.insert(path, name);
    }
    HPDF_Font font = HPDF_GetFont(pdf, name.constData(), "UTF-8");
    RepairToUnicode(font);
    return font;
}

} // namespace

QString PdfFontFile(int kind, int* faceIndex)
{
    const EmbeddedFace face = EmbeddedFaceOfKind(kind);
    if (faceIndex)
        *faceIndex = face.index;
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, QString::fromLatin1(face.file));
}

HPDF_Font SelectPdfFont(HPDF_Doc pdf, int kind)
{
    int index = 0;
    const QString file = PdfFontFile(kind, &index);
    if (!file.isEmpty())
        return LoadEmbeddedFace(pdf, file, index);
    return HPDF_GetFont(pdf, kind == 1 ? "SimHei" : "SimSun", "GBK-EUC-H");
}

QByteArray PdfTextBytes(HPDF_Font font, const QString& text)
{
    return IsUtf8Font(font) ? text.toUtf8() : ToAnsiAlloc(text);
}

QByteArray PdfEncoderBytes(HPDF_Encoder encoder, const QString& text)
{
    return encoder && qstrcmp(encoder->name, "UTF-8") == 0 ? text.toUtf8() : ToAnsiAlloc(text);
}

HPDF_Encoder PdfOutlineEncoder(HPDF_Doc pdf)
{
    return HPDF_GetEncoder(pdf, "UTF-8");
}

HPDF_Font SelectPdfFontByFace(HPDF_Doc pdf, const QString& face)
{
    return SelectPdfFont(pdf, PdfFontKindOfFace(face));
}

HPDF_TextAlignment PdfAlignment(int code)
{
    switch (code) {
    case 1: return HPDF_TALIGN_RIGHT;
    case 2: return HPDF_TALIGN_CENTER;
    case 3: return HPDF_TALIGN_JUSTIFY;
    default: return HPDF_TALIGN_LEFT;
    }
}

int PdfAlignmentOfName(const QString& name)
{
    if (name == QLatin1String("RIGHT"))
        return 1;
    if (name == QLatin1String("MID"))
        return 2;
    return 0;
}

void DrawPdfTextBox(HPDF_Page page, int alignment, const CQoPdfBox& box)
{
    if (box.fill) {
        HPDF_Page_SetRGBFill(page, 1, 1, 1);
        HPDF_Page_Rectangle(page, box.left + 1, box.bottom + 1, box.right - box.left - 1, box.top - box.bottom - 1);
        HPDF_Page_Fill(page);
        HPDF_Page_SetRGBFill(page, 0, 0, 0);
    }
    const float top = alignment == 2 ? (box.bottom + box.top) / 2 + 7 : box.top;
    const float right = box.right - box.left < 15 ? box.left + 15 : box.right;
    TextInRect(page, box.left, top, right, box.bottom, PdfTextBytes(HPDF_Page_GetCurrentFont(page), box.text),
               alignment);
}

float FitPdfTextSize(HPDF_Page page, HPDF_Font font, const QByteArray& ansi, float width, int height)
{
    float size = float(height - 3);
    for (int step = 1;; ++step) {
        size -= float(step);
        // The library refuses a size of 0 or below, and a document that met that error is
        // not saved: 1 point is as small as a cell's text gets.
        if (size <= 1) {
            size = 1;
            HPDF_Page_SetFontAndSize(page, font, size);
            return size;
        }
        HPDF_Page_SetFontAndSize(page, font, size);
        if (FittingBytes(page, font, ansi, width, size) >= ansi.size())
            return size;
    }
}

void DrawPdfGridCell(HPDF_Page page, int alignment, const QString& text, float left, float bottom, float right,
                     float top, int vertical, unsigned background, unsigned textColor, const CQoPdfCellFont& font,
                     HPDF_Font pdfFont)
{
    SetFill(page, background);
    HPDF_Page_Rectangle(page, left + 1, bottom + 1, right - left - 2, top - bottom - 2);
    HPDF_Page_Fill(page);
    SetFill(page, textColor);
    const QByteArray ansi = PdfTextBytes(pdfFont, text);
    const float size = FitPdfTextSize(page, pdfFont, ansi, right - left, font.height);
    const float placement = qMax(size, 12.0f);
    float textTop = top;
    if ((vertical == 0 || vertical == 4) && placement < 40)
        textTop = top - bottom > 30 ? (bottom + top) / 2 + 5 : top - 5;
    else if (vertical == 1)
        textTop = bottom + placement;
    const float textRight = right - left < 15 ? left + 15 : right;
    // The embedded faces have no bold: a bold cell's glyphs are outlined in their own colour.
    const bool bold = font.weight >= 600;
    if (bold) {
        SetStroke(page, textColor);
        HPDF_Page_SetLineWidth(page, size * kPdfBoldStroke);
        HPDF_Page_SetTextRenderingMode(page, HPDF_FILL_THEN_STROKE);
    }
    TextInRect(page, left, textTop, textRight, bottom, ansi, alignment);
    if (bold)
        HPDF_Page_SetTextRenderingMode(page, HPDF_FILL);
    if (font.underline) {
        const float width = HPDF_Page_TextWidth(page, ansi.constData());
        SetStroke(page, textColor);
        HPDF_Page_SetLineWidth(page, 1);
        if (alignment == 2) {
            HPDF_Page_MoveTo(page, (left + right) / 2 - width / 2, bottom);
            HPDF_Page_LineTo(page, (left + right) / 2 + width / 2, bottom);
        } else {
            HPDF_Page_MoveTo(page, left, bottom);
            HPDF_Page_LineTo(page, left + width, bottom);
        }
        HPDF_Page_Stroke(page);
    }
}

int MeasureWrappedRowHeight(HPDF_Page page, HPDF_Font font, float columnWidth, const QString& text, float fontSize)
{
    if (text.isEmpty())
        return 20;
    HPDF_Page_SetFontAndSize(page, font, fontSize);
    const QByteArray ansi = PdfTextBytes(font, text);
    const int n = FittingBytes(page, font, ansi, columnWidth, fontSize);
    if (n <= 0)
        return 20;
    const int bytes = int(ansi.size());
    const int lines = bytes / n + (bytes % n ? 1 : 0);
    return lines <= 1 ? 20 : 12 * lines + 10;
}

void WidenPageForColumns(HPDF_Page page, QList<float>& widths, float& paperWidth, float& printable,
                         double templateWidth, float margins)
{
    // Without a point of printable width there is nothing to measure the columns against.
    if (printable < 1)
        return;
    const long long W = (long long)(5 * templateWidth);
    const long long P = (long long)printable;
    if (W % P == 0 || W / P + 1 <= 1)
        return;
    long long factor = W / P + 1;
    // The library takes no page wider than its largest; the columns then share what there is.
    const long long most = paperWidth > 0 ? (long long)(kPdfLargestPage / (paperWidth * kPdfPointsPerTenthMm)) : 1;
    factor = qMin(factor, most);
    if (factor <= 1)
        return;
    paperWidth *= float(factor);
    const float pageWidth = paperWidth * kPdfPointsPerTenthMm;
    HPDF_Page_SetWidth(page, pageWidth);
    printable = pageWidth - margins;
    double sum = 0;
    for (float w : widths)
        sum += w;
    if (sum <= 0)
        return;
    for (float& w : widths)
        w = float(w / sum * printable);
}

QString MakeDots(int n)
{
    return QString(qMax(0, n), QLatin1Char('.'));
}

QString FillWithDotLeader(const QString& text, const QString& tail, float width, HPDF_Page page)
{
    float last = -1;
    for (int n = 1;; ++n) {
        const float w = HPDF_Page_TextWidth(
            page, PdfTextBytes(HPDF_Page_GetCurrentFont(page), text + MakeDots(n) + tail).constData());
        // A dot of no width would never fill the line.
        if (w > width || w <= last)
            return text + MakeDots(w > width ? n - 1 : n) + tail;
        last = w;
    }
}

HPDF_Outline AddPdfOutline(const QString& title, HPDF_Doc pdf, HPDF_Outline parent, HPDF_Encoder encoder)
{
    // Without an encoder the title would be read as PDFDocEncoding: the titles are Chinese.
    if (!encoder)
        encoder = PdfOutlineEncoder(pdf);
    return HPDF_CreateOutline(pdf, parent, PdfEncoderBytes(encoder, title).constData(), encoder);
}

namespace {
bool ParseRange(const QString& text, int& first, int& last)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)-(\\d+)$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    first = m.captured(1).toInt();
    last = m.captured(2).toInt();
    return first <= last;
}
} // namespace

bool PageCellRange(int page, const QStringList& rowRanges, const QStringList& columnRanges, CQoPdfCellRange& range)
{
    const int c = int(columnRanges.size());
    if (page < 1 || c == 0 || rowRanges.isEmpty() || page > c * rowRanges.size())
        return false;
    return ParseRange(columnRanges.at((page - 1) % c), range.c0, range.c1) &&
           ParseRange(rowRanges.at((page - 1) / c), range.r0, range.r1);
}

QStringList PagedRanges(const QList<float>& sizes, float room)
{
    QStringList ranges;
    int first = 0;
    float sum = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        // A size larger than the room stands alone rather than leaving an empty range.
        if (i > first && sum + sizes[i] > room) {
            ranges << QStringLiteral("%1-%2").arg(first).arg(i - 1);
            first = i;
            sum = sizes[i];
        } else {
            sum += sizes[i];
        }
    }
    if (!sizes.isEmpty())
        ranges << QStringLiteral("%1-%2").arg(first).arg(sizes.size() - 1);
    return ranges;
}

std::vector<std::vector<char>> BuildMergeCoverage(int rows, int columns, const QList<CQoCellPos>& starts,
                                                  const QList<CQoCellPos>& ends)
{
    std::vector<std::vector<char>> covered(size_t(qMax(0, rows)), std::vector<char>(size_t(qMax(0, columns)), 0));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const qsizetype index = qsizetype(i) * columns + j;
            if (covered[size_t(i)][size_t(j)] || index >= starts.size() || index >= ends.size())
                continue;
            const CQoCellPos s = starts.at(index), e = ends.at(index);
            if (e.column <= s.column && e.row <= s.row)
                continue;
            const int spanC = qMin(columns, e.column - s.column + 1), spanR = qMin(rows, e.row - s.row + 1);
            for (int r = i; r < qMin(rows, i + spanR); ++r)
                for (int c = j; c < qMin(columns, j + spanC); ++c)
                    if (r != i || c != j)
                        covered[size_t(r)][size_t(c)] = 1;
        }
    return covered;
}

namespace {
double SumBefore(const QList<float>& sizes, int index)
{
    double sum = 0;
    for (int k = 0; k < qMin(index, int(sizes.size())); ++k)
        sum += sizes[k];
    return sum;
}
} // namespace

CQoPdfRect GridCellRect(int firstColumn, int firstRow, int columnSpan, int rowSpan, const CQoPdfCellRange& range,
                        const QList<float>& columnWidths, const QList<float>& rowHeights)
{
    CQoPdfRect rect;
    const double x0 = SumBefore(columnWidths, range.c0), y0 = SumBefore(rowHeights, range.r0);
    rect.left = int(SumBefore(columnWidths, firstColumn) - x0);
    rect.right = int(SumBefore(columnWidths, qMin(range.c1 + 1, firstColumn + columnSpan)) - x0);
    rect.top = int(SumBefore(rowHeights, firstRow) - y0);
    rect.bottom = int(SumBefore(rowHeights, qMin(range.r1 + 1, firstRow + rowSpan)) - y0);
    return rect;
}
