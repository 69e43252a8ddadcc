/*
 * Turns toolbar and dialog choices into changes of the document's working table; each command is
 * refused first when the document is read-only or the format right is lacking. Alignment, line and
 * size commands copy the affected lists, let the document make the change, then build an undo step
 * from the difference between copy and table. Font commands hand over a font with one code head
 * and read from the length of the undo list whether anything happened. Row and column commands
 * keep a snapshot instead, which has to be taken before the table is touched.
 */
#include "reports/model/CellFormatCommands.h"

#include "reports/model/RichCellText.h"

namespace {

constexpr int kFaceNameLimit = 31;
// Item 0 of the zoom box gives 25, item 3 gives (3 + 1) * 25 = 100.
constexpr int kZoomStep = 25;
// Undo kinds of number-format texts and table snapshots, and the change kind that raises the
// counter of the report's settings.
constexpr int kNumberFormatStep = 6;
constexpr int kSnapshotStep = 10;
constexpr int kSettingsChange = 7;
// Indices of the document's toolbar states.
constexpr int kHorizontalState = 3;
constexpr int kVerticalState = 4;

// Only ESC and the letter: the value letters O and P come without value or terminator, the bare
// form that FillFormatCodeValues expects in a code set.
QString codeHead(char letter)
{
    return QString(kRichEsc) + QChar(letter);
}

// The font commands compare this before and after applying; a changed count is their only sign
// that the selection took the format.
int undoCount(const CQobbDocState& doc)
{
    return int(doc.undoSteps.size());
}

// Records a difference step at the document's position when there is a difference.
bool recordDiff(CQobbDocState& doc, bool any, const QOBBUNDOBUFER& step)
{
    // Without a difference no step is listed, so undo never stops at a command that changed
    // nothing.
    if (any)
        doc.RecordUndoStep(true, true, true, 0, 0, 0, step.kind, step.text);
    return any;
}

} // namespace

bool CanChangeFormat(const CQobbDocState& doc)
{
    return !doc.readOnly && doc.CheckRight(CQobbDocState::kFormatRight);
}

bool CanFormatCells(const CQobbDocState& doc)
{
    return doc.HasCells() && CanChangeFormat(doc);
}

// ----------------------------------------------------------------------------- fonts

bool ToggleFontAttribute(CQobbDocState& doc, QoBbFontToggle which)
{
    if (!CanFormatCells(doc))
        return false;
    QoLogFont font;
    int colour = 0;
    QString varying;
    doc.GetSelectionFormat(font, colour, varying);
    // The rows follow the order of QoBbFontToggle, whose value is the index; a new or moved
    // enumerator needs its row in the same place. The last member is the slot in formatStates,
    // shared with UpdateFormatState.
    const struct {
        char on, off;
        int stateIndex;
    } codes[] = {{'G', 'H', 0}, {'A', 'B', 1}, {'C', 'D', 2}};
    const auto& c = codes[int(which)];
    // The on letter is enough to ask with, because the test also matches its partner: G finds H as
    // well.
    const bool varies = IsSameFormatCodeKind(codeHead(c.on), varying);
    bool set = false;
    switch (which) {
    case QoBbFontToggle::Bold: set = font.weight == 700; break;
    case QoBbFontToggle::Italic: set = font.italic != 0; break;
    case QoBbFontToggle::Underline: set = font.underline != 0; break;
    }
    // A mixed selection is switched on whatever the font read above says; only one that has the
    // attribute throughout is switched off.
    const bool on = varies || !set;
    switch (which) {
    case QoBbFontToggle::Bold: font.weight = on ? 700 : 400; break;
    case QoBbFontToggle::Italic: font.italic = on; break;
    case QoBbFontToggle::Underline: font.underline = on; break;
    }
    doc.formatStates[c.stateIndex] = on;
    const int before = undoCount(doc);
    doc.ApplyFormatToSelection(font, colour, codeHead(on ? c.on : c.off));
    return undoCount(doc) != before;
}

bool SetSelectionFace(CQobbDocState& doc, const QString& face)
{
    if (!CanFormatCells(doc) || face.isEmpty())
        return false;
    QoLogFont font;
    int colour = 0;
    QString varying;
    doc.GetSelectionFormat(font, colour, varying);
    // An over-long name is cut, not refused.
    font.faceName = face.left(kFaceNameLimit);
    const int before = undoCount(doc);
    doc.ApplyFormatToSelection(font, colour, codeHead('O'));
    return undoCount(doc) != before;
}

bool SetSelectionSize(CQobbDocState& doc, int points)
{
    if (!CanFormatCells(doc) || points <= 0)
        return false;
    QoLogFont font;
    int colour = 0;
    QString varying;
    doc.GetSelectionFormat(font, colour, varying);
    font.height = points;
    const int before = undoCount(doc);
    doc.ApplyFormatToSelection(font, colour, codeHead('P'));
    return undoCount(doc) != before;
}

bool SetZoomIndex(CQobbDocState& doc, int index)
{
    if (!CanFormatCells(doc) || index < 0)
        return false;
    // There is no upper bound here: the caller has to keep the index within the items of its box.
    const int zoom = (index + 1) * kZoomStep;
    if (zoom == doc.Table().nScrFact)
        return false;
    doc.Table().nScrFact = zoom;
    doc.CountChange(true, doc.editMode, kSettingsChange);
    return true;
}

// Reads the selection afresh and overwrites all five toolbar states, so a state set early by a
// button command is brought back in line with the table here. It needs no format right, as the
// table is not changed.
QoBbFormatBoxes UpdateFormatState(CQobbDocState& doc)
{
    QoBbFormatBoxes boxes;
    QoLogFont font;
    int colour = 0;
    QString varying;
    doc.GetSelectionFormat(font, colour, varying);
    // Face and size are filled in even when they vary; the caller must look at the two flags
    // before showing them.
    boxes.face = font.faceName;
    boxes.size = font.height;
    boxes.faceVaries = IsSameFormatCodeKind(codeHead('O'), varying);
    boxes.sizeVaries = IsSameFormatCodeKind(codeHead('P'), varying);
    // Lit only when the attribute is uniform and set; a mixed selection shows as off, which fits
    // the toggle, whose next press switches it on.
    doc.formatStates[0] = !IsSameFormatCodeKind(codeHead('G'), varying) && font.weight == 700;
    doc.formatStates[1] = !IsSameFormatCodeKind(codeHead('A'), varying) && font.italic != 0;
    doc.formatStates[2] = !IsSameFormatCodeKind(codeHead('C'), varying) && font.underline != 0;
    QoBbPair codes;
    bool uniformH = false, uniformV = false, several = false;
    doc.GetAlignmentState(codes, uniformH, uniformV, several);
    doc.formatStates[kHorizontalState] = uniformH && codes.first >= 0 ? codes.first : -1;
    doc.formatStates[kVerticalState] = uniformV && codes.second >= 0 ? codes.second : -1;
    return boxes;
}

// ----------------------------------------------------------------------------- alignment

bool ApplyAlignmentStep(CQobbDocState& doc, int h, int v, bool applyH, bool applyV)
{
    if (!CanFormatCells(doc))
        return false;
    const CQobb& t = doc.Table();
    // The copies are needed because t refers to the live table that ApplyAlignment is about to
    // change. QList shares its data until one side is written, so taking them costs little. The
    // block starts and ends are compared along with the codes.
    const QList<QoBbPair> aligns = t.aligns, starts = t.blockStarts, ends = t.blockEnds;
    doc.ApplyAlignment(h, v, applyH, applyV);
    QOBBUNDOBUFER step;
    // The step is passed by reference and the diff call is complete before recordDiff's body runs,
    // so recordDiff sees the filled step although it stands beside the call that fills it.
    return recordDiff(doc, doc.MakeAlignDiff(aligns, starts, ends, step), step);
}

bool SetAlignmentButton(CQobbDocState& doc, int code)
{
    if (!CanFormatCells(doc))
        return false;
    QoBbPair codes;
    bool uniformH = false, uniformV = false, several = false;
    doc.GetAlignmentState(codes, uniformH, uniformV, several);
    // One number carries both directions: 3 is horizontal code 3, while 12 is vertical code 12 -
    // 10 = 2. The direction not meant is passed as 0 with its apply flag off.
    if (code < 10) {
        if (uniformH && codes.first == code)
            return false;
        doc.formatStates[kHorizontalState] = code;
        return ApplyAlignmentStep(doc, code, 0, true, false);
    }
    const int vertical = code - 10;
    if (uniformV && codes.second == vertical)
        return false;
    doc.formatStates[kVerticalState] = vertical;
    return ApplyAlignmentStep(doc, 0, vertical, false, true);
}

// ----------------------------------------------------------------------------- lines

bool ApplyLineStep(CQobbDocState& doc, const QoBbLineState& state)
{
    if (!CanFormatCells(doc))
        return false;
    const CQobb& t = doc.Table();
    const QList<QoBbPair> styles = t.lineStyles;
    const QList<QoBbColorPair> colours = t.lineColors;
    // Backgrounds are kept too, since a line state can also carry a background and the one step
    // has to undo all three lists.
    const QList<quint32> backgrounds = t.bkColors;
    doc.ApplyLineState(state);
    QOBBUNDOBUFER step;
    return recordDiff(doc, doc.MakeLineDiff(styles, colours, backgrounds, step), step);
}

bool ApplyLinePreset(CQobbDocState& doc, int preset)
{
    // Preset 0 gives the edges style 2 and the inner lines style 1; preset 3 gives the edges style
    // 2 and leaves the inner lines alone; preset 8 sets both to 0.
    static const struct {
        int edge; // −1 unchanged
        int inner;
    } presets[] = {{2, 1}, {2, 0}, {1, 1}, {2, -1}, {1, -1}, {-1, 2}, {-1, 1}, {-1, 0}, {0, 0}};
    QoBbLineState state;
    // The range test comes before the table is indexed; its upper bound 8 has to grow with the
    // rows above.
    if (preset < 0 || preset > 8 || !CanFormatCells(doc) || !doc.GetLineState(state))
        return false;
    const auto& p = presets[preset];
    // The edges keep the colour of their first segment; frames removed take no colour.
    const bool edgeColours = p.edge > 0;
    QoBbLineState apply = state;
    // Entries 0 to 3 are the four edges and entry 4 the inner lines. A style of -1 is stored but
    // its set flag stays off, which is what marks it as unchanged.
    for (int i = 0; i < 4; ++i) {
        apply.styles[i] = p.edge;
        apply.stylesSet[i] = p.edge >= 0;
        apply.coloursSet[i] = edgeColours;
    }
    apply.styles[4] = p.inner;
    apply.stylesSet[4] = p.inner >= 0;
    // Inner lines do not keep their colour as the edges do: whenever their style is set, even to
    // 0, the colour becomes 0.
    apply.colours[4] = 0;
    apply.coloursSet[4] = p.inner >= 0;
    apply.backgroundSet = false;
    return ApplyLineStep(doc, apply);
}

// ----------------------------------------------------------------------------- sizes, formats

bool ApplySizeStep(CQobbDocState& doc, const QoBbRect& block, int width, int height, bool applyWidths,
                   bool applyHeights)
{
    if (!CanFormatCells(doc))
        return false;
    const QList<quint32> widths = doc.Table().colWidths, heights = doc.Table().rowHeights;
    doc.SetBlockSizes(block, width, height, applyWidths, applyHeights);
    QOBBUNDOBUFER step;
    return recordDiff(doc, doc.MakeSizeDiff(widths, heights, step), step);
}

bool ApplyNumberFormatStep(CQobbDocState& doc, int first, int second)
{
    if (!CanFormatCells(doc))
        return false;
    // The returned text is what undo needs; an empty one means that no step is to be listed.
    const QString undo = doc.SetNumberFormat(first, second, true);
    if (undo.isEmpty())
        return false;
    doc.RecordUndoStep(true, true, true, 0, 0, 0, kNumberFormatStep, undo);
    return true;
}

// ----------------------------------------------------------------------------- rows, columns

namespace {

bool structureStep(CQobbDocState& doc, int startCol, int startRow, int colCount, int rowCount, bool insert)
{
    // Asks for the right only, not for cells, so that rows or columns can be inserted into a table
    // that has none. One count may be zero, but not both.
    if (!CanChangeFormat(doc) || colCount < 0 || rowCount < 0 || (colCount == 0 && rowCount == 0))
        return false;
    const CQobb& t = doc.Table();
    // What the operations would refuse is refused before a snapshot or a change is listed.
    if (insert && (t.nColNum + colCount > CQobbDocState::kMaxCols || t.nRowNum + rowCount > CQobbDocState::kMaxRows))
        return false;
    // A start just past the end is allowed in one direction when its count is 0. In a table of 5
    // columns and 8 rows, start column 5 with count 0 and start row 2 with count 3 passes; start
    // column 5 with start row 8 does not.
    if (!insert
        && (startCol < 0 || startRow < 0 || startCol + colCount > t.nColNum || startRow + rowCount > t.nRowNum
            || (startCol >= t.nColNum && startRow >= t.nRowNum)))
        return false;
    // Has to come before the insertion or deletion, or the snapshot would hold the changed table.
    doc.PushUndoSnapshot();
    // Deletions are listed with negative counts: two columns inserted at column 3 give "3 0 2 0 ",
    // the same two deleted give "3 0 -2 0 ".
    const int sign = insert ? 1 : -1;
    doc.structChanges.append({startCol, startRow, sign * colCount, sign * rowCount});
    doc.RecordUndoStep(true, true, true, 0, 0, 0, kSnapshotStep,
                       QStringLiteral("%1 %2 %3 %4 ").arg(startCol).arg(startRow).arg(sign * colCount).arg(sign * rowCount));
    // A snapshot step counts no change by itself; the listed structure change does.
    if (insert) {
        doc.InsertColumns(startCol, colCount);
        doc.InsertRows(startRow, rowCount);
    } else {
        doc.DeleteRowsAndColumns(startCol, startRow, colCount, rowCount);
    }
    return true;
}

} // namespace

bool InsertRowsAndColumnsStep(CQobbDocState& doc, int startCol, int startRow, int colCount, int rowCount)
{
    return structureStep(doc, startCol, startRow, colCount, rowCount, true);
}

bool DeleteRowsAndColumnsStep(CQobbDocState& doc, int startCol, int startRow, int colCount, int rowCount)
{
    return structureStep(doc, startCol, startRow, colCount, rowCount, false);
}
