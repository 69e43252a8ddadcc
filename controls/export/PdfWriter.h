#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <hpdf.h>

#include <vector>

// Points per tenth of a millimetre: lengths kept in 0.1 mm become PDF points.
constexpr float kPdfPointsPerTenthMm = 0.28346476f;

// A PDF document being written, with the Chinese fonts and encodings of the library registered.
// The library reports its errors to PdfErrorHandler, which prints the error line and keeps the
// first error here: control never leaves the library's C frames by an exception, and a writer
// asks Failed() to stop early. A document that met an error is never saved.
class CQoPdfDoc {
public:
    // Shows "创建pdf失败！" when the library cannot start a document (IsOpen() is then false).
    CQoPdfDoc();
    ~CQoPdfDoc();
    CQoPdfDoc(const CQoPdfDoc&) = delete;
    CQoPdfDoc& operator=(const CQoPdfDoc&) = delete;

    bool IsOpen() const { return m_pdf != nullptr; }
    HPDF_Doc Doc() const { return m_pdf; }
    bool Failed() const { return m_failed; }
    unsigned long ErrorNo() const { return m_errorNo; }
    unsigned long DetailNo() const { return m_detailNo; }
    // Pages added to the document so far: what the writers print as page number.
    int PageCount() const;
    // Saves to path; false, with "创建pdf失败！" shown and no file left at path, when an error
    // was met while drawing or the file cannot be written.
    bool SaveTo(const QString& path);

    // The library's error callback; user data is the document.
    static void ErrorHandler(HPDF_STATUS errorNo, HPDF_STATUS detailNo, void* userData);

private:
    HPDF_Doc m_pdf = nullptr;
    bool m_failed = false;
    unsigned long m_errorNo = 0, m_detailNo = 0;
};

// The line the error callback prints: "ERROR: error_no=%04X, detail_no=%u".
QString PdfErrorLine(unsigned long errorNo, unsigned long detailNo);

// Font kinds: 1 "黑体"; 2 anything else; 3 "仿宋体" and 4 "楷体" take kind 2's face, since
// no free Fangsong or Kai face exists that the library can load. Kind 1 is the Hei face
// WenQuanYi Zen Hei, every other kind the Song (Ming) face AR PL UMing CN: TrueType files of
// the system, loaded once per document and embedded with the glyphs drawn, under the encoder
// "UTF-8", so that every reader shows the same glyphs and the text layer gives back the
// characters drawn (ASCII digits stay ASCII). Where the face's file is missing the library's
// built-in SimHei or SimSun with "GBK-EUC-H" stand in, not embedded. Null when the library
// refuses the font.
HPDF_Font SelectPdfFont(HPDF_Doc pdf, int kind);
// The kind of a face name (compared exactly), then SelectPdfFont.
int PdfFontKindOfFace(const QString& face);
HPDF_Font SelectPdfFontByFace(HPDF_Doc pdf, const QString& face);
// The installed TrueType file of the kind's face and the face's index in it; empty when the
// file is missing.
QString PdfFontFile(int kind, int* faceIndex = nullptr);
// The bytes the library draws a text with in the font: UTF-8 for the embedded faces, the ANSI
// code page for the built-in ones.
QByteArray PdfTextBytes(HPDF_Font font, const QString& text);
// The same for an encoder by name (outline titles).
QByteArray PdfEncoderBytes(HPDF_Encoder encoder, const QString& text);
// The encoder that outline titles of the document are written with.
HPDF_Encoder PdfOutlineEncoder(HPDF_Doc pdf);

// How far a text aligned to the left or right of a ruled cell stands in from its lines, in
// points: a text drawn up to the line would lose its edge under it.
constexpr float kPdfCellTextInset = 3;

// A rectangle in points, origin at the lower left of the page.
struct CQoPdfBox {
    QString text;
    float left = 0, bottom = 0, right = 0, top = 0;
    bool fill = false;
};

// Alignment codes of the writers: 0 left, 1 right, 2 centre, 3 justified. A template column's
// alignment name by its place in "LEFT", "RIGHT", "MID" (anything else 0).
HPDF_TextAlignment PdfAlignment(int code);
int PdfAlignmentOfName(const QString& name);

// The text in the box in the page's current font, size and leading; lines that do not fit are
// cut. Centred text is placed about the middle; a box narrower than 15 points is drawn 15 wide.
void DrawPdfTextBox(HPDF_Page page, int alignment, const CQoPdfBox& box);

// A cell's font as the report keeps it: height in points, weight, italic and underline.
struct CQoPdfCellFont {
    QString face;
    int height = 12;
    int weight = 400;
    bool italic = false, underline = false;
};

// The outline a bold text is drawn with, as a part of its size.
constexpr float kPdfBoldStroke = 0.035f;

// One cell of an exported grid: background, the text shrunk until it fits on one line (never
// below 1 point), placed by the vertical code, in the text colour, bold (weight 600 and above)
// and underlined when asked.
// Colours are Windows RGB values (red in the low byte).
void DrawPdfGridCell(HPDF_Page page, int alignment, const QString& text, float left, float bottom, float right,
                     float top, int vertical, unsigned background, unsigned textColor, const CQoPdfCellFont& font,
                     HPDF_Font pdfFont);
// The size a grid cell's text is drawn with: its height − 4, − 6, − 9, − 13 ... until the text
// fits into the width; 1 when nothing larger fits.
float FitPdfTextSize(HPDF_Page page, HPDF_Font font, const QByteArray& ansi, float width, int height);

// The height in whole points of a table row whose text wraps in its column: 20 for one line,
// 12 × lines + 10 for more.
int MeasureWrappedRowHeight(HPDF_Page page, HPDF_Font font, float columnWidth, const QString& text, float fontSize);

// Widens the paper by a whole factor when the template's columns (5 points a unit) need more
// than the printable width, and refits the widths to the new printable width. Nothing changes
// when the printable width is under 1 point, and the page never grows beyond 14400 points.
void WidenPageForColumns(HPDF_Page page, QList<float>& widths, float& paperWidth, float& printable,
                         double templateWidth, float margins);
// The largest page side the library accepts, in points.
constexpr float kPdfLargestPage = 14400.0f;

QString MakeDots(int n);
// text, then as many dots as fit into width with the tail in the page's current font, then tail.
QString FillWithDotLeader(const QString& text, const QString& tail, float width, HPDF_Page page);

HPDF_Outline AddPdfOutline(const QString& title, HPDF_Doc pdf, HPDF_Outline parent, HPDF_Encoder encoder);

// What a page of a grid export shows: columns c0 to c1 and rows r0 to r1.
struct CQoPdfCellRange {
    int c0 = 0, r0 = 0, c1 = -1, r1 = -1;
};
// Ranges are texts "first-last". Page n (from 1) shows column range (n − 1) mod c and row range
// (n − 1) div c. False when n or a range text is out of order (the export then stops).
bool PageCellRange(int page, const QStringList& rowRanges, const QStringList& columnRanges, CQoPdfCellRange& range);
// The ranges of sizes that fit into the room, one after another; a size larger than the room
// stands alone in its range.
QStringList PagedRanges(const QList<float>& sizes, float room);

// Cell positions (column, row) of merge starts and ends, one per cell row by row.
struct CQoCellPos {
    int column = 0, row = 0;
};
// Flags, row by row, of the cells that another cell's merged block covers.
std::vector<std::vector<char>> BuildMergeCoverage(int rows, int columns, const QList<CQoCellPos>& starts,
                                                  const QList<CQoCellPos>& ends);

struct CQoPdfRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The cell's rectangle relative to the range's top-left corner, clipped to the range's columns
// and rows, in whole points (y grows downwards).
CQoPdfRect GridCellRect(int firstColumn, int firstRow, int columnSpan, int rowSpan, const CQoPdfCellRange& range,
                        const QList<float>& columnWidths, const QList<float>& rowHeights);
