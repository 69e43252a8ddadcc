/*
 * Writes and reads spreadsheet files. For writing, a book wraps a libxlsxwriter workbook: callers
 * obtain a font index, then a format built on that index, and may derive a variant that differs in
 * one property. Two maps link descriptions and lxw_format pointers, so equal requests share one
 * format. The target file is written in Save(), which also ends the use of the workbook. Reading
 * does not involve the book: the file suffix picks the xls or xlsx reader, and both fill the same
 * list of rows.
 */
#include "controls/grid/ExcelHelpers.h"

#include "foundation/util/MessageSink.h"

#include <QFileInfo>
#include <QXmlStreamReader>

#include <freexl.h>
#include <unzip.h>
#include <xlsxwriter.h>

CQoExcelBook::CQoExcelBook(const QString& path)
{
    // This only sets up the book in memory. A path that cannot be written is noticed by
    // workbook_close() in Save(), not here.
    m_book = workbook_new(QFile::encodeName(path).constData());
    if (!m_book)
        m_error = QStringLiteral("无法创建文件");
}

CQoExcelBook::~CQoExcelBook()
{
    // A book that was never saved still owns its memory.
    if (m_book) {
        lxw_workbook_free(m_book);
    }
}

bool CQoExcelBook::Save()
{
    if (!m_book)
        return false;
    const lxw_error err = workbook_close(m_book);
    // workbook_close() frees the workbook even when it reports an error. The pointer is dropped
    // before err is looked at, or the destructor would free it a second time.
    m_book = nullptr;
    if (err != LXW_NO_ERROR) {
        m_error = QString::fromUtf8(lxw_strerror(err));
        return false;
    }
    return true;
}

// Leads from a format pointer back to the description it was made from. A pointer that FormatFor()
// did not register yields the default description; that object is static so the returned reference
// stays valid.
const CQoExcelBook::Format& CQoExcelBook::FormatOf(lxw_format* format) const
{
    static const Format none;
    const auto it = m_formatProps.find(format);
    return it == m_formatProps.end() ? none : it->second;
}

namespace {
uint8_t BorderStyle(int style)
{
    switch (style) {
    case 0: return LXW_BORDER_NONE;
    case 6: return LXW_BORDER_DOUBLE;
    default: return LXW_BORDER_THIN;
    }
}

// The palette index 8 is black; other values are taken as RGB.
lxw_color_t ColorOf(int color) { return color == 8 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(color); }
} // namespace

// Equal descriptions get the same lxw_format, and a new one is added only on a miss. The result is
// shared between cells, so a caller must not change it but ask GetExcelFormatVariant() for
// another.
lxw_format* CQoExcelBook::FormatFor(const Format& f)
{
    const auto it = m_formats.find(f);
    if (it != m_formats.end())
        return it->second;
    if (!m_book)
        return nullptr;
    lxw_format* format = workbook_add_format(m_book);
    // A negative index leaves the library's default font in place; other values must come from
    // GetCachedExcelFont() on this same book.
    if (f.font >= 0) {
        const CQoExcelFont& font = m_fonts[size_t(f.font)];
        format_set_font_name(format, font.face.toUtf8().constData());
        format_set_font_size(format, font.size);
        if (font.bold)
            format_set_bold(format);
        if (font.italic)
            format_set_italic(format);
        if (font.strikeOut)
            format_set_font_strikeout(format);
        if (font.underline)
            format_set_underline(format, LXW_UNDERLINE_SINGLE);
        format_set_font_color(format, ColorOf(font.color));
    }
    static const uint8_t h[] = {LXW_ALIGN_NONE, LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
    static const uint8_t v[] = {LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER, LXW_ALIGN_VERTICAL_BOTTOM};
    // The alignment numbers are places in the two tables, clamped to their ends: alignH 2 is
    // centred, and 5 is taken as 3, which is right.
    format_set_align(format, h[qBound(0, f.alignH, 3)]);
    format_set_align(format, v[qBound(0, f.alignV, 2)]);
    format_set_left(format, BorderStyle(f.left));
    format_set_top(format, BorderStyle(f.top));
    format_set_right(format, BorderStyle(f.right));
    format_set_bottom(format, BorderStyle(f.bottom));
    if (f.wrap)
        format_set_text_wrap(format);
    if (!f.numFormat.isEmpty())
        format_set_num_format(format, f.numFormat.toUtf8().constData());
    // Both directions are stored together: m_formats answers the next equal request, m_formatProps
    // lets FormatOf() recover the description.
    m_formats[f] = format;
    m_formatProps[format] = f;
    return format;
}

// Returns the font's place in m_fonts, adding it on first use. The sign of the size is dropped
// first, so -12 and 12 find the same entry.
int GetCachedExcelFont(CQoExcelBook& book, const QString& face, int size, bool bold, bool italic, bool strikeOut,
                       bool underline, int color)
{
    CQoExcelFont font{face, qAbs(size), bold, italic, strikeOut, underline, color};
    const auto it = book.m_fontIndex.find(font);
    if (it != book.m_fontIndex.end())
        return it->second;
    book.m_fonts.push_back(font);
    const int index = int(book.m_fonts.size()) - 1;
    book.m_fontIndex[font] = index;
    return index;
}

lxw_format* GetCachedExcelFormat(CQoExcelBook& book, int font, int alignV, int alignH, int left, int top, int right,
                                 int bottom, bool wrap, const QString& numFormat)
{
    return book.FormatFor({font, alignV, alignH, left, top, right, bottom, wrap, numFormat});
}

// Changes one property in a copy of the description and asks the cache for the result, so cells
// using the original keep their look. With which 3 and value 6, a thin left border becomes a
// double one and the rest stays.
lxw_format* GetExcelFormatVariant(CQoExcelBook& book, lxw_format* format, int which, const QVariant& value)
{
    CQoExcelBook::Format f = book.FormatOf(format);
    switch (which) {
    case 2: f.alignH = value.toInt(); break;
    case 3: f.left = value.toInt(); break;
    case 4: f.top = value.toInt(); break;
    case 5: f.right = value.toInt(); break;
    case 6: f.bottom = value.toInt(); break;
    case 7: f.wrap = value.toBool(); break;
    case 8: f.numFormat = value.toString(); break;
    default: break;
    }
    return GetCachedExcelFormat(book, f.font, f.alignV, f.alignH, f.left, f.top, f.right, f.bottom, f.wrap, f.numFormat);
}

// ---- reading ----

namespace {
// The whole text of one member of the zip file; false when it is missing or unreadable.
bool ReadZipMember(unzFile zip, const char* name, QByteArray& out)
{
    if (unzLocateFile(zip, name, 0) != UNZ_OK)
        return false;
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // A sheet member beyond 512 MB is no workbook a user imports rows from.
    if (info.uncompressed_size > 512u * 1024u * 1024u)
        return false;
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    out.resize(qsizetype(info.uncompressed_size));
    // An empty member is not read and counts as success. A short read or a negative error code
    // differs from the expected size and fails.
    const int n = info.uncompressed_size ? unzReadCurrentFile(zip, out.data(), unsigned(out.size())) : 0;
    unzCloseCurrentFile(zip);
    return n == out.size();
}

// "BC12" → column 54 (0-based); -1 when there are no letters.
int ColumnOfReference(const QString& ref)
{
    // The letters are base 26 digits from A = 1 to Z = 26: B gives 2, C makes it 2 * 26 + 3 = 55,
    // and the final minus one gives 54.
    int col = 0, letters = 0;
    for (QChar c : ref) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            col = col * 26 + (c.unicode() - 'A' + 1);
            // The last xlsx column, XFD, has three letters; stopping at a fourth also keeps col
            // from overflowing.
            if (++letters > 3)
                return -1;
        } else {
            break;
        }
    }
    return letters ? col - 1 : -1;
}

// Parses the shared strings before the sheet, because text cells hold only an index into them.
// After a failure rows may hold part of the sheet, which ReadExcelSheet() clears.
bool ReadXlsx(const QString& path, QList<QVariantList>& rows)
{
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return false;
    QByteArray shared, workbook, rels, sheet;
    ReadZipMember(zip, "xl/sharedStrings.xml", shared);
    QString sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    // The first sheet is the first <sheet> of the workbook, found through its relation.
    if (ReadZipMember(zip, "xl/workbook.xml", workbook) && ReadZipMember(zip, "xl/_rels/workbook.xml.rels", rels)) {
        QString rid;
        QXmlStreamReader wb(workbook);
        // Stops at the first sheet element that has an id. name() leaves out the namespace prefix,
        // so r:id matches while sheetId does not.
        while (!wb.atEnd() && rid.isEmpty())
            if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == QLatin1String("sheet"))
                for (const QXmlStreamAttribute& a : wb.attributes())
                    if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
        QXmlStreamReader rel(rels);
        while (!rel.atEnd())
            if (rel.readNext() == QXmlStreamReader::StartElement && rel.name() == QLatin1String("Relationship") &&
                rel.attributes().value(QLatin1String("Id")) == rid) {
                // A leading slash counts from the root of the archive, anything else from the xl
                // folder: worksheets/sheet3.xml becomes xl/worksheets/sheet3.xml.
                QString target = rel.attributes().value(QLatin1String("Target")).toString();
                if (target.startsWith(QLatin1Char('/')))
                    target = target.mid(1);
                else
                    target = QStringLiteral("xl/") + target;
                if (!target.contains(QLatin1String("..")))
                    sheetPath = target;
            }
    }
    const bool haveSheet = ReadZipMember(zip, sheetPath.toUtf8().constData(), sheet);
    unzClose(zip);
    if (!haveSheet)
        return false;

    // One entry for each si element in file order, even an empty one, since cells refer to them by
    // position. The t parts of a rich text are joined.
    QStringList strings;
    QXmlStreamReader ss(shared);
    QString current;
    bool inSi = false;
    while (!ss.atEnd()) {
        const auto token = ss.readNext();
        if (token == QXmlStreamReader::StartElement && ss.name() == QLatin1String("si")) {
            inSi = true;
            current.clear();
        } else if (token == QXmlStreamReader::StartElement && ss.name() == QLatin1String("t") && inSi) {
            current += ss.readElementText();
        } else if (token == QXmlStreamReader::StartElement && ss.name() == QLatin1String("rPh")) {
            ss.skipCurrentElement(); // phonetic hints are no part of the text
        } else if (token == QXmlStreamReader::EndElement && ss.name() == QLatin1String("si")) {
            strings << current;
            inSi = false;
        }
    }
    if (ss.hasError())
        return false;

    QXmlStreamReader xml(sheet);
    int rowIndex = -1;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            // Row numbers count from 1 and may be left out, which means the row after the previous
            // one. Row 5 after row 2 gives index 4, and empty rows fill the gap.
            rowIndex = r > 0 ? r - 1 : rowIndex + 1;
            // A row number far beyond the data is a malformed file, not a sheet to fill with blanks.
            if (rowIndex > 1048575)
                return false;
            while (rows.size() <= rowIndex)
                rows.append(QVariantList());
        } else if (xml.name() == QLatin1String("c") && rowIndex >= 0) {
            const QString ref = xml.attributes().value(QLatin1String("r")).toString();
            const QString type = xml.attributes().value(QLatin1String("t")).toString();
            QVariantList& row = rows[rowIndex];
            // A cell without a reference goes behind the last one of its row. Column 16383 is XFD.
            const int col = ref.isEmpty() ? int(row.size()) : ColumnOfReference(ref);
            if (col < 0 || col > 16383)
                return false;
            QString value;
            bool haveValue = false;
            // Gathers the v and t texts up to the end of this cell. A formula's own text is passed
            // over; only its stored result counts.
            while (!xml.atEnd()) {
                const auto t = xml.readNext();
                if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c"))
                    break;
                if (t == QXmlStreamReader::StartElement && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t"))) {
                    value += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    haveValue = true;
                }
            }
            while (row.size() <= col)
                row.append(QVariant());
            if (!haveValue)
                continue;
            // Type s is an index into the shared strings. A bad index rejects the whole file
            // rather than giving a wrong text.
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                if (!ok || i < 0 || i >= strings.size())
                    return false;
                row[col] = strings[i];
            } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr") || type == QLatin1String("e")) {
                row[col] = value;
            } else if (type == QLatin1String("b")) {
                row[col] = value.toInt() != 0;
            } else {
                // What remains is taken as a number, or kept as text if it does not parse. A date
                // stored as a number stays its serial number, because the cell styles are not
                // looked at.
                bool ok = false;
                const double d = value.toDouble(&ok);
                row[col] = ok ? QVariant(d) : QVariant(value);
            }
        }
    }
    return !xml.hasError();
}

// Copies the first worksheet cell by cell. Integers become doubles like the xlsx numbers, while
// dates and times arrive as text. One unreadable cell ends both loops through ok, and the handle
// is still closed.
bool ReadXls(const QString& path, QList<QVariantList>& rows)
{
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK)
        return false;
    bool ok = freexl_select_active_worksheet(handle, 0) == FREEXL_OK;
    unsigned int nRows = 0;
    unsigned short nCols = 0;
    ok = ok && freexl_worksheet_dimensions(handle, &nRows, &nCols) == FREEXL_OK;
    for (unsigned int r = 0; ok && r < nRows; ++r) {
        QVariantList row;
        for (unsigned short c = 0; c < nCols; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) {
                ok = false;
                break;
            }
            switch (cell.type) {
            case FREEXL_CELL_INT: row.append(double(cell.value.int_value)); break;
            case FREEXL_CELL_DOUBLE: row.append(cell.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: row.append(QString::fromUtf8(cell.value.text_value)); break;
            default: row.append(QVariant()); break;
            }
        }
        rows.append(row);
    }
    freexl_close(handle);
    return ok;
}
} // namespace

// Any suffix but xls goes to the xlsx reader. On failure the user sees a message and the caller
// gets an empty list.
bool ReadExcelSheet(const QString& path, QList<QVariantList>& rows)
{
    rows.clear();
    const QString ext = QFileInfo(path).suffix().toLower();
    const bool ok = ext == QLatin1String("xls") ? ReadXls(path, rows) : ReadXlsx(path, rows);
    if (!ok) {
        rows.clear();
        QoShowMessage(QStringLiteral("无法读取该Excel文件！"), QoMsgKind::Error);
        return false;
    }
    // Trailing empty cells are no part of a row.
    for (QVariantList& row : rows)
        while (!row.isEmpty() && row.last().isNull())
            row.removeLast();
    return true;
}
