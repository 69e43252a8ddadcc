#pragma once

#include "controls/app/LogFont.h"

#include <QPalette>
#include <QString>

// Report cell texts carry their character format as codes between the visible characters:
// ESC and a letter (A/B italic on/off, C/D underline, E/F strike-out, G/H bold on/off, I a gap
// mark of distributed alignment that is only drawn, never stored), or ESC O face, ESC P height
// and ESC Q colour, each ending with FS. Positions in a cell text count visible characters only.
// A code set is a text of code heads (ESC and letter) without values, each kind at most once:
// it names the kinds of change a command makes.

inline constexpr QChar kRichEsc(0x001B);
inline constexpr QChar kRichFs(0x001C);

// The longest face name a cell text keeps.
inline constexpr int kQoMaxFaceLength = 31;

// The state at the start of every cell text: 宋体, height 14, weight 400, GB2312.
QoLogFont DefaultCellFont();
// The palette's window-text colour (0x00BBGGRR).
int DefaultCellColour();
// The colour of the role in the program's palette (0x00BBGGRR). The palette belongs to the GUI
// application; a program without one (a tool, a test on a core application) takes the standard
// light palette's colours, black text on white.
int PaletteColour(QPalette::ColorRole role);

// The shortest codes that turn the old state into the new one: colour, height, face, italic,
// underline, strike-out, bold, in this order. Equal states give "".
QString BuildFormatCodes(const QoLogFont& oldFont, const QoLogFont& newFont, int oldColour, int newColour);
// The code set with its O, P and Q heads completed by the font's face and height and the colour.
QString FillFormatCodeValues(const QoLogFont& font, int colour, const QString& codeSet);
// Whether the head, or its on/off partner, is in the code set.
bool IsSameFormatCodeKind(const QString& head, const QString& codeSet);
// The text without the codes of the kinds the code set names.
QString StripFormatCodes(const QString& text, const QString& codeSet);
// Adds the heads of a run of codes to the code set (each once).
void MergeFormatCodeHeads(QString& codeSet, const QString& codes);
// The text with the attributes the code set names set to the font and colour over the visible
// range start to end; the text after the range keeps its format, and the leading codes are
// reduced to those that differ from the default state.
QString ApplyRichFormat(const QString& text, int start, int end, const QoLogFont& font, int colour,
                        const QString& codeSet);
// Adds the heads of the attributes in which some character of the visible range differs from
// the base state.
void CollectVaryingFormatCodes(const QString& text, int start, int end, const QoLogFont& baseFont, int baseColour,
                               QString& codeSet);
// Rewrites the text for distributed alignment: gap marks (ESC I) between words and around every
// wide character, runs of spaces as one mark, none at the start. Returns the number of marks.
int MarkDistributedGaps(QString& text);
// The state in effect for visible character number count (from 1; 0: the state after the
// leading codes), starting from the base font and colour, or the default state when null.
// An ESC followed by a letter no writer produces is read as TakeVisibleText reads it.
void ParseRichCellText(const QString& text, int count, QoLogFont& font, int& colour,
                       const QoLogFont* baseFont = nullptr, const int* baseColour = nullptr);
