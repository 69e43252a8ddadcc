#pragma once

#include <QString>

// Editing of a rich cell text with a cursor. Cursors and ranges count visible characters only;
// the format codes between them are carried along, never counted.

// Puts the inserted text (codes and all) at the cursor; the cursor moves past its visible
// characters.
void InsertTextAtCursor(QString& text, const QString& inserted, int& cursor);
// Deletes up to |count| visible characters after the cursor (count > 0) or before it
// (count < 0). Codes that trail the last character go with it, and the result is normalised.
// A deletion that finds nothing to delete leaves the text as it was.
void DeleteAtCursor(QString& text, int& cursor, int count);
// The same formatted text with the fewest codes: redundant codes, and those after the last
// visible character, dropped. A text of codes only keeps them, minimised.
QString NormalizeRichText(const QString& text);
// Cuts the visible characters from..to (either order) out of the text and returns them with
// their codes; the text after the cut keeps its format.
QString CutVisibleRange(QString& text, int from, int to);
