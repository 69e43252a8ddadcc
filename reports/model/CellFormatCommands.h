#pragma once

#include "reports/model/CQobbDocState.h"

#include <QString>

// The format commands of the report window on the document's working table, each recording
// its own undo step: font attributes, face and size, zoom, alignment, lines, sizes and number
// formats. The view calls them and repaints; the dialogs' commands end in them too. Each
// answers whether the table changed.

// Not read-only and the format right: what the format buttons and boxes need.
bool CanChangeFormat(const CQobbDocState& doc);
// The same with at least one row and one column: what the format dialogs need.
bool CanFormatCells(const CQobbDocState& doc);

enum class QoBbFontToggle { Bold, Italic, Underline };
// Bold (italic, underline) throughout becomes normal; anything else, mixed included, becomes
// bold. The document's toolbar state follows.
bool ToggleFontAttribute(CQobbDocState& doc, QoBbFontToggle which);
// The face (at most 31 characters) or the size in points over the selection.
bool SetSelectionFace(CQobbDocState& doc, const QString& face);
bool SetSelectionSize(CQobbDocState& doc, int points);
// The zoom of item index of the zoom box (25 % steps from 25 %); a change counts as a change
// of the report without an undo step.
bool SetZoomIndex(CQobbDocState& doc, int index);

// The toolbar's view of the selection: bold, italic and underline states and the two
// alignment codes (−1 when mixed) into the document; the face and size unless they vary.
struct QoBbFormatBoxes {
    QString face;
    int size = 0;
    bool faceVaries = false;
    bool sizeVaries = false;
};
QoBbFormatBoxes UpdateFormatState(CQobbDocState& doc);

// An alignment button: horizontal codes 0 … 7, vertical codes as 10 + code (10, 11, 12, 14).
// Nothing when the selection has that code throughout.
bool SetAlignmentButton(CQobbDocState& doc, int code);
// Alignment codes as chosen in the dialog.
bool ApplyAlignmentStep(CQobbDocState& doc, int h, int v, bool applyH, bool applyV);

// The nine line presets 0 … 8 (框粗网细 … 去掉边框线); nothing with several blocks.
bool ApplyLinePreset(CQobbDocState& doc, int preset);
bool ApplyLineStep(CQobbDocState& doc, const QoBbLineState& state);

bool ApplySizeStep(CQobbDocState& doc, const QoBbRect& block, int width, int height, bool applyWidths,
                   bool applyHeights);
bool ApplyNumberFormatStep(CQobbDocState& doc, int first, int second);

// Rows and columns: the whole table kept for undo, the change listed for the save, then the
// insertion (columns first) or the deletion.
bool InsertRowsAndColumnsStep(CQobbDocState& doc, int startCol, int startRow, int colCount, int rowCount);
bool DeleteRowsAndColumnsStep(CQobbDocState& doc, int startCol, int startRow, int colCount, int rowCount);
