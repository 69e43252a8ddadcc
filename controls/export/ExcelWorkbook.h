#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <tuple>

struct lxw_workbook;
struct lxw_format;

// One font of a workbook: the properties that make two fonts equal.
struct CQoExcelFont {
    QString face;
    int size = 11; // points
    bool bold = false, italic = false, strikeOut = false, underline = false;
    int color = 8; // the palette's black
    auto Key() const { return std::tie(face, size, bold, italic, strikeOut, underline, color); }
    bool operator<(const CQoExcelFont& o) const { return Key() < o.Key(); }
};

// A workbook being written, with its caches of fonts and formats so that equal properties
// give one format in the file.
class CQoExcelBook {
public:
    // Cell format properties: alignments (FlexGrid-like: 0 general, 1 left, 2 centre, 3 right;
    // vertical 0 top, 1 centre, 2 bottom), border styles (0 none, 1 thin, 2 medium, 3 dashed,
    // 6 double).
    struct Format {
        int font = -1;
        int alignV = 1, alignH = 0;
        int left = 0, top = 0, right = 0, bottom = 0;
        bool wrap = false;
        QString numFormat;
        auto Key() const { return std::tie(font, alignV, alignH, left, top, right, bottom, wrap, numFormat); }
        bool operator<(const Format& o) const { return Key() < o.Key(); }
    };

    explicit CQoExcelBook(const QString& path);
    ~CQoExcelBook();
    CQoExcelBook(const CQoExcelBook&) = delete;
    CQoExcelBook& operator=(const CQoExcelBook&) = delete;

    lxw_workbook* Book() const { return m_book; }
    const CQoExcelFont& FontAt(int index) const { return m_fonts[size_t(index)]; }
    const Format& FormatOf(lxw_format* format) const;
    // The library's error text of the last failure.
    QString ErrorMessage() const { return m_error; }
    bool Save();

private:
    friend int GetOrAddExcelFont(CQoExcelBook&, const QString&, int, bool, bool, bool, bool, int);
    friend lxw_format* GetOrAddExcelFormat(CQoExcelBook&, int, int, int, int, int, int, int, bool, const QString&);
    lxw_format* FormatFor(const Format& f);

    lxw_workbook* m_book = nullptr;
    std::vector<CQoExcelFont> m_fonts;
    std::map<CQoExcelFont, int> m_fontIndex;
    std::map<Format, lxw_format*> m_formats;
    std::map<lxw_format*, Format> m_formatProps;
    QString m_error;
};

// A font of the book's cache with these properties (the size taken as its absolute value).
int GetOrAddExcelFont(CQoExcelBook& book, const QString& face, int size, bool bold, bool italic, bool strikeOut,
                       bool underline, int color);
// A cached format with these properties, added to the book when new.
lxw_format* GetOrAddExcelFormat(CQoExcelBook& book, int font, int alignV, int alignH, int left, int top, int right,
                                 int bottom, bool wrap, const QString& numFormat);
// A format equal to the given one but for one property (2 horizontal alignment, 3 left border,
// 4 top border, 5 right border, 6 bottom border, 7 wrap, 8 number format).
lxw_format* ExcelFormatWith(CQoExcelBook& book, lxw_format* format, int which, const QVariant& value);

// What the reader of .xlsx workbooks takes in at most: room for a year of vouchers (150k rows
// of 30 columns take about 4.5 million cells and a 210 MB sheet), yet a crafted file is refused
// before it exhausts memory. Members are parsed as they are decompressed, so their size bounds
// one run of text in them, not the memory the sheet takes.
struct CQoExcelReadLimits {
    qint64 partBytes = qint64(512) << 20; // decompressed bytes of one member of the zip file
    qint64 cells = 8'000'000;             // rows up to the last value × the widest row
    qint64 textChars = qint64(64) << 20;  // characters of text kept, shared strings included
    qint64 sharedStrings = 8'000'000;     // entries of the shared string table, one a cell at most
};

// 1 for an .xls workbook, 2 for an .xlsx workbook (whatever the name ends with), -1 else.
int GetExcelFileKind(const QString& path);

// The cells of the first sheet of an .xls or .xlsx workbook, one list of values per row
// (numbers as doubles, texts as strings, booleans as bools, empty cells as null values; rows
// end at their last value, and an .xlsx sheet at its last row with a value). On failure shows
// "无法读取该Excel文件！", followed by the limit when a limit was passed, and returns false.
bool ReadExcelCells(const QString& path, QList<QVariantList>& rows);
bool ReadExcelCells(const QString& path, QList<QVariantList>& rows, const CQoExcelReadLimits& limits);

// The first sheet as plain records, one value per column: a number as its text (DoubleToText,
// so 0 reads as ""), a text as itself, a boolean as the integer 1 or 0, an empty cell as an
// empty text, anything else as a value without type. Trailing columns and rows that are empty
// everywhere are dropped. True when a row with a value remains.
bool ReadExcelSheet(QList<CQords>& out, const QString& path);
bool ReadExcelSheet(QList<CQords>& out, const QString& path, const CQoExcelReadLimits& limits);
