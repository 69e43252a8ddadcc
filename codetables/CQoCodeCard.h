#pragma once

#include "controls/app/LogFont.h"
#include "foundation/records/CBlob.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class CQodbs;
class CQoset;
class QPainter;
class QWidget;

// One line of a code card: a caption and a value template ("#co_name" and "[column caption]"
// are filled per record), whether the line goes into a QR code's text and whether it is
// printed on the card. The first line of a card is its title.
struct CQoCodeRow {
    QString name;
    QString value;
    int inCode = 0;
    int onCard = 0;

    bool operator==(const CQoCodeRow&) const = default;

    // "name\tvalue\tinCode\tonCard"; tabs and line breaks inside the texts become blanks, so
    // that what is stored reads back as it was written.
    QString ToText() const;
    void FromText(const QString& text);
    // The text with its tabs and line breaks turned into blanks.
    static QString Flatten(const QString& text);
};

// 14 tab-separated fields of the font; the height is stored as its absolute value.
QString LogFontToText(const QoLogFont& font);
// Field i is the i-th part; a missing or non-numeric one gives 0 or "".
void LogFontFromText(const QString& text, QoLogFont& font);

// "二维码" for a QR card (any kind but 0), "条形码" for a barcode card.
QString GetCodeKindName(int kind);

// The code image of the text as the bytes of a BMP picture (format "bmp"; another format
// Qt can write is converted from it): Code 128, or QR Code with qr, the text given as UTF-8.
// height is the symbol height factor, scale its module size. False, with out empty, when the
// text cannot be encoded (an empty one, for instance).
bool RenderCodeImage(const QString& text, int height, const QString& format, bool qr, CBlob& out, int scale);

// Draws a text into the rectangle with the font at its height in points (times scale); a
// text wider than the rectangle is condensed to fit, never cut. underline replaces the
// font's own.
void DrawFittedText(QPainter* painter, int flags, const QoLogFont& font, bool underline, const QString& text,
                    const QRect& rect, double scale);

// The setting of one kind of code card (0 barcode, else QR code) for one code table: page,
// card and margins in tenths of a millimetre, fonts in points, the code image's scale, height
// and share of the card, and the lines. Stored in SysCsTab, group 5210 for barcode cards and
// 5211 for QR cards, under the table's name.
class CQoCodeCard {
public:
    static constexpr int kBarcodeGroup = 5210;
    static constexpr int kQrGroup = 5211;

    CQoCodeCard();
    // A card for the table of the record (not owned); a barcode card gets a code height of 20.
    CQoCodeCard(int kind, CQoset* record, int nTab, const QString& unit, CQodbs* db);

    bool IsQr() const { return kind != 0; }
    QString GetKindName() const { return GetCodeKindName(kind); }
    int GetGroup() const { return IsQr() ? kQrGroup : kBarcodeGroup; }
    // The record's table name for the table type, or the stored name without a record.
    QString GetSettingsKey() const;

    // ---- Storage ----
    // Replaces the stored setting in a transaction of its own (a level of the caller's); false
    // changes nothing, the reason in the connection.
    bool Save(CQodbs* db) const;
    // The default layout of the record's table, then what is stored of it; the number of
    // stored rows read, -1 when they cannot be read.
    int Load(CQodbs* db);
    // Deletes the stored setting of the table and kind; the rows deleted, -1 on failure.
    int DeleteStored(CQodbs* db) const;
    // The 13 tab-separated layout fields.
    QString ToText() const;
    void FromText(const QString& text);

    // ---- Page arithmetic (each at least 1) ----
    int GetColumnsPerPage() const;
    int GetRowsPerPage() const;
    int GetCardsPerPage() const { return GetColumnsPerPage() * GetRowsPerPage(); }
    // The sheets that many cards take.
    int GetPageCount(int cards) const { return cards > 0 ? (cards - 1) / GetCardsPerPage() + 1 : 0; }
    // The message that refuses a card without width or height, "" when both are above 0.
    QString CheckCardSize() const;

    // ---- Contents ----
    // Row i's value for the current record: "#co_name" becomes the unit's name, "[caption]"
    // the record's cell of that list column; "" outside the rows.
    QString ExpandRowValue(int i) const;
    // What the code image encodes: a QR card one "name\tvalue" line per row in the code (a
    // title without value left out), a barcode card the record's code; "" without a record.
    QString GetCodeContent() const;
    // The code image of the current record.
    bool RenderCode(CBlob& out, const QString& format = QStringLiteral("bmp")) const;

    // ---- Drawing ----
    // The points of the lines printed on the card (a title without value takes none).
    int GetTextHeight() const;
    // The line-spacing factor of text of height textHeight in an area of areaHeight: 1 when it
    // does not fit, up to 1.5 when there is room.
    static double LineSpacing(int textHeight, int areaHeight);
    // The rectangles of the printed lines (rows with the on-card flag, a title without value
    // left out) in the text area at the vertical resolution; rows[i] receives each rectangle's
    // row index.
    QList<QRect> LayoutCardText(const QRect& area, int dpiY, double scale, QList<int>* rows = nullptr) const;
    // The text area and the code area of a card of width w and height h.
    void GetCardAreas(int w, int h, int dpiX, QRect& text, QRect& code) const;
    // Draws the card of the current record into (0, 0, w, h); scale multiplies the fonts.
    void Draw(double scale, QPainter* painter, int w, int h) const;
    void DrawCardText(QPainter* painter, const QRect& area, double scale) const;

    CQodbs* db = nullptr;
    QString unitCode;
    CQoset* record = nullptr;
    int nTab = 0;
    QString tableName;
    int kind = 0;
    int pageWidth = 0;
    int pageHeight = 0;
    int landscape = 0;
    int marginLeft = 50;
    int marginTop = 50;
    int marginRight = 50;
    int marginBottom = 50;
    int cardWidth = 0;
    int cardHeight = 0;
    QoLogFont titleFont;
    QoLogFont bodyFont;
    QString captionFace;
    int codeScale = 1;
    int codeHeight = 50;
    int codeShare = 33;
    QList<CQoCodeRow> rows;
    // Between the cards of a sheet that holds more than one.
    int gapH = 100;
    int gapV = 100;

private:
    QString unitName() const;
};

// The code-card window, which the views install: it runs on the card of the selected records
// (their codes joined by ";" as the record's code). Until one is installed the lists and trees
// of code tables offer no cards.
using QoCodeCardRunner = std::function<void(CQoCodeCard& card, QWidget* parent)>;
QoCodeCardRunner SetCodeCardRunner(QoCodeCardRunner runner);
const QoCodeCardRunner& GetCodeCardRunner();
