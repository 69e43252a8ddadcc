#pragma once

#include "controls/app/CtrlFonts.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class CQodbs;
class QPainter;
struct QoPrintInfo;

// One cell of a printed card: its text, its rectangle in the builder's cell units, its borders
// (0 none, 1 single, 2 double), how its text fits, its alignment (0 left, 2 right, 6 centred)
// and its print flags (bit 0 printed but not shown, bit 1 printed on pre-printed forms too).
class CVrlCell {
public:
    CVrlCell() = default;
    virtual ~CVrlCell() = default;

    void Reset();
    void CopyFrom(const CVrlCell& other) { *this = other; }
    void Set(const QString& text, const QRect& rect, int left, int top, int right, int bottom, int printFlags,
             int alignment, int extra1 = 0, int extra2 = 2, int extra3 = 2, int fit = 1);
    // Sets this cell and appends a copy to the cells.
    void AppendTo(QList<CVrlCell>& cells, const QString& text, int printFlags, int alignment, int extra1, int extra2,
                  int extra3, int fit, const QRect& rect, int left, int top, int right, int bottom);
    void SetAsTitle(int height, const QString& text);

    QString text;
    int left = 0, top = 0, right = 0, bottom = 0;
    int borderLeft = 1, borderTop = 1, borderRight = 0, borderBottom = 0;
    int extra1 = 0, extra2 = 2, extra3 = 2;
    int fit = 1;
    int alignment = 6;
    int printFlags = 0;
};

// What the drawing of a card needs to know of the device: whether it prints, and its pixels
// per quarter millimetre for the pen.
struct QoCardDevice {
    QPainter* painter = nullptr;
    bool printing = false;
    int penWidth = 1;
};

// The page of a printed card: the cell bounds, the screen and paper sizes and margins, the two
// fonts with their colours, the orientation and the scales that place the cells. Its print
// settings are kept per card kind and printer in list 9003 of the printer parameter table.
class CVrlCard {
public:
    CVrlCard() { SetDefaults(); }
    virtual ~CVrlCard() = default;

    void SetDefaults();
    void CopyFrom(const CVrlCard& other) { *this = other; }

    // The title cell, the kind and the settings stored for the application's current printer.
    void Prepare(CQodbs* db, const QString& printer, int kind, int titleHeight, const QString& titleText,
                 CVrlCell& title);
    int LoadPrintSettings(CQodbs* db, const QString& printer, CVrlCell& title);
    // Replaces the settings stored for the printer, in a transaction of its own (a level of
    // the caller's); false changes nothing.
    bool SavePrintSettings(CQodbs* db, const QString& printer, const CVrlCell& title) const;
    // Forgets the settings stored for the printer: the card prints with its defaults again.
    bool ResetPrintSettings(CQodbs* db, const QString& printer) const;

    static QRect GetCellsBounds(const QList<CVrlCell>& cells);
    void ScaleToDesignArea(const CVrlCell& title, const QList<CVrlCell>& cells);
    // The printer scales for a printer of the resolution (dots per inch), its unprintable
    // offsets given in tenths of a millimetre.
    void SetPrinterScales(const CVrlCell& title, double dpiX, double dpiY, int offsetX, int offsetY);
    // Sets the run's printer up for the card (its paper, margins and orientation checked against
    // the current printer) and takes its scales; one page. 0 when the printer refuses.
    int PreparePrinter(const CVrlCell& title, QoPrintInfo& info);
    // Draws the title and every cell (painter set), or computes the device rectangle of the cell
    // at start (no painter).
    QRect LayoutCells(const QoCardDevice* device, const CVrlCell& title, const QList<CVrlCell>& cells, bool overlay,
                      Qt::PenStyle pen, int start = 0) const;

    int kind = 0;
    QRect bounds;
    int designWidth = 800, designHeight = 600;
    int paperWidth = 2100, paperLength = 2970;
    int screenLeft = 10, screenTop = 10, screenRight = 10, screenBottom = 10;
    int paperLeft = 200, paperTop = 200, paperRight = 200, paperBottom = 200;
    int titleColour = 0, bodyColour = 0;
    QoLogFont titleFont, bodyFont;
    int orientation = 0;
    double screenScaleX = 0, screenScaleY = 0;
    double printerScaleX = 0, printerScaleY = 0;
    double resolutionX = 1.0, resolutionY = 1.0;
    double printerFontScale = 0.0;
    int offsetX = 0, offsetY = 0;
};

// The font of a card as Qt draws it: the items kept as codes mapped to a QFont, its height
// (and width) in device pixels.
QFont CardFont(const QoLogFont& font, double heightScale);
// Draws one cell: its borders unless overlay printing, its text by its print flags.
void DrawCell(const CVrlCell& cell, const QoCardDevice& device, const QoLogFont& font, const QColor& colour,
              bool overlay, Qt::PenStyle pen);
// The lines a cell's text is drawn in: split at "\" and returns; without fit mode indented by
// four blanks and wrapped to the width (at least one character a line).
QStringList CardTextLines(const QString& text, bool fit, int width, const QFontMetrics& metrics);
