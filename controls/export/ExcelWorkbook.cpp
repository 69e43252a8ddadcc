#include "controls/export/ExcelWorkbook.h"

#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"

#include <QFileInfo>
#include <QXmlStreamReader>

#include <freexl.h>
#include <unzip.h>
#include <xlsxwriter.h>

CQoExcelBook::CQoExcelBook(const QString& path)
{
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
    m_book = nullptr;
    if (err != LXW_NO_ERROR) {
        m_error = QString::fromUtf8(lxw_strerror(err));
        return false;
    }
    return true;
}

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
    case 2: return LXW_BORDER_MEDIUM;
    case 3: return LXW_BORDER_DASHED;
    case 6: return LXW_BORDER_DOUBLE;
    default: return LXW_BORDER_THIN;
    }
}

// The palette index 8 is black; other values are taken as RGB.
lxw_color_t ColorOf(int color) { return color == 8 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(color); }
} // namespace

lxw_format* CQoExcelBook::FormatFor(const Format& f)
{
    const auto it = m_formats.find(f);
    if (it != m_formats.end())
        return it->second;
    if (!m_book)
        return nullptr;
    lxw_format* format = workbook_add_format(m_book);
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
    m_formats[f] = format;
    m_formatProps[format] = f;
    return format;
}

int GetOrAddExcelFont(CQoExcelBook& book, const QString& face, int size, bool bold, bool italic, bool strikeOut,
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

lxw_format* GetOrAddExcelFormat(CQoExcelBook& book, int font, int alignV, int alignH, int left, int top, int right,
                                 int bottom, bool wrap, const QString& numFormat)
{
    return book.FormatFor({font, alignV, alignH, left, top, right, bottom, wrap, numFormat});
}

lxw_format* ExcelFormatWith(CQoExcelBook& book, lxw_format* format, int which, const QVariant& value)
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
    return GetOrAddExcelFormat(book, f.font, f.alignV, f.alignH, f.left, f.top, f.right, f.bottom, f.wrap, f.numFormat);
}

// ---- reading ----

namespace {
constexpr int kLastSheetRow = 1048575;  // 0-based; the format has no more rows
constexpr int kLastSheetColumn = 16383; // 0-based; column XFD

// One member of an open .xlsx zip, decompressed while it is parsed, so that a sheet is never
// held whole; a member that says it is larger than the limit is refused before any of it is
// read, and the zip library gives no more bytes than the member says it holds.
class CZipPart : public QIODevice {
public:
    enum Opening { Opened, Missing, Unreadable, TooLarge };

    explicit CZipPart(unzFile zip) : m_zip(zip) {}
    ~CZipPart() override { CZipPart::close(); }
    CZipPart(const CZipPart&) = delete;
    CZipPart& operator=(const CZipPart&) = delete;

    Opening OpenPart(const QByteArray& name, qint64 maxBytes)
    {
        if (unzLocateFile(m_zip, name.constData(), 0) != UNZ_OK)
            return Missing;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return Unreadable;
        if (info.uncompressed_size > quint64(maxBytes))
            return TooLarge;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return Unreadable;
        m_member = true;
        m_left = info.uncompressed_size;
        m_failed = false;
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        return Opened;
    }
    // True when the whole member was read and its checksum agrees.
    bool Finish()
    {
        const bool whole = !m_failed && m_left == 0;
        m_member = false;
        const int closed = unzCloseCurrentFile(m_zip);
        QIODevice::close();
        return whole && closed == UNZ_OK;
    }
    void close() override
    {
        if (m_member)
            unzCloseCurrentFile(m_zip);
        m_member = false;
        QIODevice::close();
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_failed || m_left == 0; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_failed || m_left == 0)
            return 0;
        const auto chunk = unsigned(qMin<quint64>(quint64(maxSize), qMin<quint64>(m_left, 1u << 20)));
        const int n = unzReadCurrentFile(m_zip, data, chunk);
        if (n <= 0) {
            // A damaged stream ends the document here; Finish() tells it from a whole one.
            m_failed = true;
            return 0;
        }
        m_left -= quint64(n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    unzFile m_zip;
    quint64 m_left = 0;
    bool m_member = false;
    bool m_failed = false;
};

// "BC12" → column 54 (0-based); -1 when there are no letters.
int ColumnOfReference(const QString& ref)
{
    int col = 0, letters = 0;
    for (QChar c : ref) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            col = col * 26 + (c.unicode() - 'A' + 1);
            if (++letters > 3)
                return -1;
        } else {
            break;
        }
    }
    return letters ? col - 1 : -1;
}

QString SizeText(qint64 bytes)
{
    return bytes % (1 << 20) == 0 ? QStringLiteral("%1MB").arg(bytes >> 20) : QStringLiteral("%1字节").arg(bytes);
}

// Reads the first sheet of an .xlsx file. Every element is read in a loop, never by recursion,
// so no depth of nesting reaches the stack; what is kept is counted against the limits as it
// grows, and a row holds cells only up to its last value.
class CXlsxReader {
public:
    CXlsxReader(const CQoExcelReadLimits& limits, QList<QVariantList>& rows) : m_limits(limits), m_rows(rows) {}

    bool Read(const QString& path)
    {
        std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen64(QFile::encodeName(path).constData()), unzClose);
        if (!zip)
            return false;
        m_zip = zip.get();
        QString sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
        QString rid;
        // The first sheet is the first <sheet> of the workbook, found through its relation.
        if (ReadPart("xl/workbook.xml", false, [&](QXmlStreamReader& xml) { rid = FirstSheetRelation(xml); }) ==
            Failed)
            return false;
        if (!rid.isEmpty() &&
            ReadPart("xl/_rels/workbook.xml.rels", false, [&](QXmlStreamReader& xml) {
                const QString target = RelationTarget(xml, rid);
                if (!target.isEmpty())
                    sheetPath = target;
            }) == Failed)
            return false;
        // Shared strings are optional: a book of numbers or of inline strings has none.
        if (ReadPart("xl/sharedStrings.xml", true, [&](QXmlStreamReader& xml) { ReadSharedStrings(xml); }) == Failed)
            return false;
        return ReadPart(sheetPath.toUtf8(), true, [&](QXmlStreamReader& xml) { ReadSheet(xml); }) == Done;
    }

    // The refusal to show for a broken limit; empty when the file is malformed or unreadable.
    QString Reason() const { return m_reason; }

private:
    enum Outcome { Done, Missing, Failed };

    // Parses one member of the zip. A whole member must be read to its end without an XML
    // or zip error; the others may be left once parse has found what it looks for.
    template <typename Parse>
    Outcome ReadPart(const QByteArray& name, bool whole, Parse parse)
    {
        CZipPart part(m_zip);
        switch (part.OpenPart(name, m_limits.partBytes)) {
        case CZipPart::Missing: return Missing;
        case CZipPart::Unreadable: return Failed;
        case CZipPart::TooLarge:
            m_reason = QStringLiteral("无法读取该Excel文件！解压后的内容超过%1。").arg(SizeText(m_limits.partBytes));
            return Failed;
        case CZipPart::Opened: break;
        }
        QXmlStreamReader xml(&part);
        m_failed = false;
        parse(xml);
        if (m_failed)
            return Failed;
        if (whole && (xml.hasError() || !part.Finish()))
            return Failed;
        return Done;
    }

    static QString FirstSheetRelation(QXmlStreamReader& xml)
    {
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("sheet"))
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        return a.value().toString();
        return QString();
    }

    static QString RelationTarget(QXmlStreamReader& xml, const QString& rid)
    {
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship") &&
                xml.attributes().value(QLatin1String("Id")) == rid) {
                QString target = xml.attributes().value(QLatin1String("Target")).toString();
                if (target.startsWith(QLatin1Char('/')))
                    target = target.mid(1);
                else
                    target = QStringLiteral("xl/") + target;
                return target.contains(QLatin1String("..")) ? QString() : target;
            }
        return QString();
    }

    void ReadSharedStrings(QXmlStreamReader& xml)
    {
        while (!m_failed && !xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("si"))
                continue;
            if (m_strings.size() >= m_limits.sharedStrings) {
                Refuse(QStringLiteral("无法读取该Excel文件！共享字符串超过%1个。").arg(m_limits.sharedStrings));
                return;
            }
            QString text;
            if (!ReadStringItem(xml, text))
                return;
            m_textHeld += text.size();
            m_strings.append(text);
        }
    }

    // The text of a string item (<si> or <is>, the reader on its start): its <t> texts in
    // order, plain or in rich-text runs, without the phonetic hints.
    bool ReadStringItem(QXmlStreamReader& xml, QString& text)
    {
        int depth = 1, textDepth = 0;
        while (depth > 0) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (xml.name() == QLatin1String("rPh")) {
                    xml.skipCurrentElement();
                    break;
                }
                ++depth;
                if (!textDepth && xml.name() == QLatin1String("t"))
                    textDepth = depth;
                break;
            case QXmlStreamReader::EndElement:
                if (depth == textDepth)
                    textDepth = 0;
                --depth;
                break;
            case QXmlStreamReader::Characters:
                if (textDepth && !Hold(text, xml.text()))
                    return false;
                break;
            case QXmlStreamReader::Invalid: return Fail();
            default: break;
            }
        }
        return true;
    }

    void ReadSheet(QXmlStreamReader& xml)
    {
        int rowIndex = -1, nextCol = 0;
        while (!m_failed && !xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("row")) {
                const int r = xml.attributes().value(QLatin1String("r")).toInt();
                rowIndex = r > 0 ? r - 1 : rowIndex + 1;
                nextCol = 0;
                // A row number beyond the format's last row is a malformed file.
                if (rowIndex > kLastSheetRow) {
                    Fail();
                    return;
                }
            } else if (xml.name() == QLatin1String("c") && rowIndex >= 0) {
                ReadCell(xml, rowIndex, nextCol);
            }
        }
    }

    // One <c> element (the reader on its start): its value by the cell's type.
    void ReadCell(QXmlStreamReader& xml, int rowIndex, int& nextCol)
    {
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString ref = attributes.value(QLatin1String("r")).toString();
        const QString type = attributes.value(QLatin1String("t")).toString();
        const int col = ref.isEmpty() ? nextCol : ColumnOfReference(ref);
        if (col < 0 || col > kLastSheetColumn) {
            Fail();
            return;
        }
        nextCol = col + 1;
        const bool textValue =
            type == QLatin1String("str") || type == QLatin1String("inlineStr") || type == QLatin1String("e");
        QString value, inlineText;
        bool haveValue = false, haveInline = false;
        int depth = 1, valueDepth = 0;
        while (depth > 0) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (!valueDepth && xml.name() == QLatin1String("is")) {
                    haveInline = true;
                    if (!ReadStringItem(xml, inlineText))
                        return;
                    break;
                }
                ++depth;
                if (!valueDepth && xml.name() == QLatin1String("v")) {
                    valueDepth = depth;
                    haveValue = true;
                }
                break;
            case QXmlStreamReader::EndElement:
                if (depth == valueDepth)
                    valueDepth = 0;
                --depth;
                break;
            case QXmlStreamReader::Characters:
                if (valueDepth && !Hold(value, xml.text(), textValue))
                    return;
                break;
            case QXmlStreamReader::Invalid: Fail(); return;
            default: break;
            }
        }
        if (type == QLatin1String("inlineStr") && haveInline) {
            StoreText(rowIndex, col, inlineText);
        } else if (!haveValue) {
            return;
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = value.toInt(&ok);
            if (!ok || i < 0 || i >= m_strings.size())
                Fail();
            else
                Store(rowIndex, col, m_strings.at(i)); // counted once, in the table
        } else if (textValue) {
            StoreText(rowIndex, col, value);
        } else if (type == QLatin1String("b")) {
            Store(rowIndex, col, value.toInt() != 0);
        } else {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (ok)
                Store(rowIndex, col, d);
            else
                StoreText(rowIndex, col, value);
        }
    }

    void StoreText(int rowIndex, int col, const QString& text)
    {
        if (m_textHeld + text.size() > m_limits.textChars)
            RefuseText();
        else if (Store(rowIndex, col, text))
            m_textHeld += text.size();
    }

    // Puts a value into the rows. The rows as far as the last one with a value, each as wide
    // as the widest, must stay within the cell limit: that is the rectangle the import pads.
    bool Store(int rowIndex, int col, const QVariant& value)
    {
        const qint64 height = qMax<qint64>(m_rows.size(), rowIndex + 1);
        const qint64 width = qMax<qint64>(m_width, col + 1);
        if (height * width > m_limits.cells)
            return Refuse(QStringLiteral("无法读取该Excel文件！工作表超过%1个单元格。").arg(m_limits.cells));
        m_width = width;
        if (m_rows.size() <= rowIndex)
            m_rows.resize(rowIndex + 1);
        QVariantList& row = m_rows[rowIndex];
        if (row.size() <= col)
            row.resize(col + 1);
        row[col] = value;
        return true;
    }

    // Adds text to a value being read: within what may be held in all when the value will be
    // kept as text, within the same length alone when it is only read (a number, an index).
    bool Hold(QString& into, QStringView more, bool kept = true)
    {
        if ((kept ? m_textHeld : 0) + into.size() + more.size() > m_limits.textChars)
            return RefuseText();
        into += more;
        return true;
    }
    bool RefuseText()
    {
        return Refuse(QStringLiteral("无法读取该Excel文件！文字超过%1个字符。").arg(m_limits.textChars));
    }

    bool Refuse(const QString& reason)
    {
        m_reason = reason;
        return Fail();
    }
    bool Fail()
    {
        m_failed = true;
        return false;
    }

    const CQoExcelReadLimits m_limits;
    QList<QVariantList>& m_rows;
    unzFile m_zip = nullptr;
    QStringList m_strings;
    qint64 m_textHeld = 0; // characters of text kept in the strings and the rows
    qint64 m_width = 0;    // the widest row so far
    bool m_failed = false;
    QString m_reason;
};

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

int GetExcelFileKind(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    const void* handle = nullptr;
    if (freexl_open(file.constData(), &handle) == FREEXL_OK) {
        freexl_close(handle);
        return 1;
    }
    // What the name ends with does not matter: a workbook of today's form named .xls reads too.
    if (unzFile zip = unzOpen64(file.constData())) {
        const bool book = unzLocateFile(zip, "xl/workbook.xml", 0) == UNZ_OK ||
                          unzLocateFile(zip, "xl/worksheets/sheet1.xml", 0) == UNZ_OK;
        unzClose(zip);
        if (book)
            return 2;
    }
    return -1;
}

bool ReadExcelCells(const QString& path, QList<QVariantList>& rows)
{
    return ReadExcelCells(path, rows, CQoExcelReadLimits());
}

bool ReadExcelCells(const QString& path, QList<QVariantList>& rows, const CQoExcelReadLimits& limits)
{
    rows.clear();
    bool ok = false;
    QString reason;
    switch (GetExcelFileKind(path)) {
    case 1: ok = ReadXls(path, rows); break;
    case 2: {
        CXlsxReader reader(limits, rows);
        ok = reader.Read(path);
        reason = reader.Reason();
        break;
    }
    default: break;
    }
    if (!ok) {
        rows.clear();
        QoShowMessage(reason.isEmpty() ? QStringLiteral("无法读取该Excel文件！") : reason, QoMsgKind::Error);
        return false;
    }
    // Trailing empty cells are no part of a row.
    for (QVariantList& row : rows)
        while (!row.isEmpty() && row.last().isNull())
            row.removeLast();
    return true;
}

bool ReadExcelSheet(QList<CQords>& out, const QString& path)
{
    return ReadExcelSheet(out, path, CQoExcelReadLimits());
}

bool ReadExcelSheet(QList<CQords>& out, const QString& path, const CQoExcelReadLimits& limits)
{
    out.clear();
    QList<QVariantList> cells;
    if (!ReadExcelCells(path, cells, limits))
        return false;
    QList<QList<CQov>> rows;
    rows.reserve(cells.size());
    int width = 0;
    for (const QVariantList& row : cells)
        width = qMax(width, int(row.size()));
    for (const QVariantList& row : cells) {
        QList<CQov> values;
        values.reserve(width);
        for (int c = 0; c < width; ++c) {
            const QVariant cell = row.value(c);
            switch (cell.typeId()) {
            case QMetaType::Double: values.append(CQov(DoubleToText(cell.toDouble()))); break;
            case QMetaType::QString: values.append(CQov(cell.toString())); break;
            case QMetaType::Bool: {
                CQov flag = CQov::OfType(QoTypeInteger);
                flag.IntRef() = cell.toBool() ? 1 : 0;
                values.append(flag);
                break;
            }
            default:
                // An empty cell inside the sheet reads as an empty text; anything else has no type.
                values.append(cell.isValid() ? CQov() : CQov(QString()));
                break;
            }
        }
        rows.append(values);
    }
    // A last column empty in every row that reaches it is no part of the sheet.
    for (int last = width - 1; last >= 0; --last) {
        bool empty = true;
        for (const QList<CQov>& values : rows)
            if (values.size() > last && !values.at(last).IsEmpty())
                empty = false;
        if (!empty)
            break;
        for (QList<CQov>& values : rows)
            if (values.size() > last)
                values.removeLast();
    }
    while (!rows.isEmpty()) {
        bool empty = true;
        for (const CQov& v : rows.last())
            if (!v.IsEmpty())
                empty = false;
        if (!empty)
            break;
        rows.removeLast();
    }
    for (const QList<CQov>& values : rows)
        out.append(CQords(values));
    return !out.isEmpty();
}
