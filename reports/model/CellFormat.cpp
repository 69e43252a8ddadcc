/*
 * Reads and changes the formatting of the selected cells: lines, background, alignment, fonts and
 * number formats, and also builds a sum of their numbers. SelectionBlocks turns the selection into
 * rectangles with inclusive ends, which the other methods walk. The reading methods report one
 * value together with whether the selection agrees on it, and the line methods write back only
 * what is flagged as set. Arrays shorter than the table are grown before lines, alignments or
 * number formats are written. Font changes record their own undo step, while number format changes
 * return their old values as text for the caller.
 */
#include "reports/model/CQobbDocState.h"

#include "foundation/util/NumberText.h"
#include "foundation/util/ReplaceTrim.h"
#include "foundation/util/TextPieces.h"
#include "foundation/util/VisibleText.h"
#include "reports/model/RichCellText.h"

#include <cmath>

namespace {

// Items of QoBbLineState.
enum { kTop, kBottom, kLeft, kRight, kInner };

// The table's inner line when a block has none to read it from.
constexpr int kDefaultInnerStyle = 1;
constexpr quint32 kDefaultInnerColour = 0xC0C0C0;

// Cell (2, 5) with format {3, 2} gives "2 5 3 2" and a line feed; ApplyNumberFormatChanges reads
// the fields in this order.
QString formatChangeLine(int col, int row, const QoBbPair& format)
{
    return QStringLiteral("%1 %2 %3 %4\n").arg(col).arg(row).arg(format.first).arg(format.second);
}

// A segment of a line grid: the vertical one (down from the point) or the horizontal one.
struct GridSegment {
    // Grid points, not cells: column and row may each be one past the last cell, for the table's
    // right and bottom edges.
    int col;
    int row;
    bool vertical;
};

} // namespace

// The current block, or the current cell outside block mode, always comes last; the line methods
// count on that when they take last(). Both ends of a rectangle belong to it, so a single cell has
// equal ends.
QList<QoBbRect> CQobbDocState::SelectionBlocks() const
{
    const QoBbEditState& e = m_work.edit;
    QList<QoBbRect> blocks = e.moreBlocks;
    if (e.selMode == 2)
        blocks.append(CurrentBlock());
    else
        blocks.append({e.curCol, e.curRow, e.curCol, e.curRow});
    return blocks;
}

// ----------------------------------------------------------------------------- lines

bool CQobbDocState::GetLineState(QoBbLineState& state) const
{
    const QoBbEditState& e = m_work.edit;
    // Several blocks have no common outline, so the state is refused and left as the caller passed
    // it.
    if (!HasCells() || (e.selMode == 2 && !e.moreBlocks.isEmpty()))
        return false;
    const QoBbRect b = SelectionBlocks().last();
    const CQobb& t = m_work;
    // Every point stores two segments, the vertical one in first and the horizontal one in second.
    // A point beyond the stored list reads as a default pair.
    const auto styleOf = [&](const GridSegment& s) {
        const QoBbPair p = t.lineStyles.value(t.PointIndex(s.col, s.row));
        return s.vertical ? p.first : p.second;
    };
    const auto colourOf = [&](const GridSegment& s) {
        const QoBbColorPair p = t.lineColors.value(t.PointIndex(s.col, s.row));
        return s.vertical ? p.first : p.second;
    };
    // Reads the item from its first segment and checks every other segment against it.
    const auto readItem = [&](int item, const QList<GridSegment>& segments, const GridSegment& first) {
        state.styles[item] = styleOf(first);
        state.colours[item] = colourOf(first);
        // Both flags start true and one differing segment clears them for good; the value of the
        // first segment is kept even then.
        state.stylesSet[item] = state.coloursSet[item] = true;
        for (const GridSegment& s : segments) {
            state.stylesSet[item] = state.stylesSet[item] && styleOf(s) == state.styles[item];
            state.coloursSet[item] = state.coloursSet[item] && colourOf(s) == state.colours[item];
        }
    };
    // For columns 1 to 2 and rows 3 to 4, the top lies on grid row 3, the bottom on row 5, the
    // left on grid column 1 and the right on column 3. The inner segments lie on grid row 4 and
    // grid column 2.
    QList<GridSegment> top, bottom, left, right, inner;
    for (int c = b.left; c <= b.right; ++c) {
        top.append({c, b.top, false});
        bottom.append({c, b.bottom + 1, false});
        for (int r = b.top + 1; r <= b.bottom; ++r)
            inner.append({c, r, false});
    }
    for (int r = b.top; r <= b.bottom; ++r) {
        left.append({b.left, r, true});
        right.append({b.right + 1, r, true});
        for (int c = b.left + 1; c <= b.right; ++c)
            inner.append({c, r, true});
    }
    // first() and last() need a filled list, so the block must hold at least one cell. Bottom and
    // right are represented by their far end, top and left by their near one.
    readItem(kTop, top, top.first());
    readItem(kBottom, bottom, bottom.last());
    readItem(kLeft, left, left.first());
    readItem(kRight, right, right.last());
    if (b.bottom - b.top >= 2) {
        readItem(kInner, inner, GridSegment{b.left, b.top + 1, false});
    } else if (b.right - b.left >= 2) {
        readItem(kInner, inner, GridSegment{b.left + 1, b.top, true});
    } else {
        // With its flags false, this item is skipped by ApplyLineState unless the caller sets
        // them, so the shown defaults do not overwrite anything by themselves.
        state.styles[kInner] = kDefaultInnerStyle;
        state.colours[kInner] = kDefaultInnerColour;
        state.stylesSet[kInner] = state.coloursSet[kInner] = false;
    }
    // A cell without a stored background counts as white, here and in the comparison below.
    state.background = t.bkColors.value(t.CellIndex(b.left, b.top), 0xFFFFFF);
    state.backgroundSet = true;
    for (int r = b.top; r <= b.bottom && state.backgroundSet; ++r) {
        for (int c = b.left; c <= b.right; ++c)
            state.backgroundSet = state.backgroundSet && t.bkColors.value(t.CellIndex(c, r), 0xFFFFFF) == state.background;
    }
    return true;
}

void CQobbDocState::ApplyLineState(const QoBbLineState& state)
{
    const QoBbEditState& e = m_work.edit;
    // The same condition as in GetLineState, so a state that could not be read is not written
    // either.
    if (!HasCells() || (e.selMode == 2 && !e.moreBlocks.isEmpty()))
        return;
    const QoBbRect b = SelectionBlocks().last();
    CQobb& t = m_work;
    // One more point than cells each way: 2 rows of 3 columns need 3 * 4 = 12. Growing has to come
    // first because the lambda below indexes without a bounds check, and the added points take the
    // default line instead of zeros.
    const int points = (t.nRowNum + 1) * (t.nColNum + 1);
    if (t.lineStyles.size() < points)
        t.lineStyles.resize(points, QoBbPair{kDefaultInnerStyle, kDefaultInnerStyle});
    if (t.lineColors.size() < points)
        t.lineColors.resize(points, QoBbColorPair{kDefaultInnerColour, kDefaultInnerColour});
    const auto set = [&](int item, int col, int row, bool vertical) {
        const int k = t.PointIndex(col, row);
        // Style and colour are flagged apart, so a block with mixed styles can get one colour and
        // keep its styles.
        if (state.stylesSet[item])
            (vertical ? t.lineStyles[k].first : t.lineStyles[k].second) = state.styles[item];
        if (state.coloursSet[item])
            (vertical ? t.lineColors[k].first : t.lineColors[k].second) = state.colours[item];
    };
    for (int c = b.left; c <= b.right; ++c) {
        // Inner rows start one below the top and end at the bottom cell row, so they do not
        // overlap the outline. The bottom segment is also the top of the cells below the block,
        // stored once, so those cells change with it.
        for (int r = b.top + 1; r <= b.bottom; ++r)
            set(kInner, c, r, false);
        set(kTop, c, b.top, false);
        set(kBottom, c, b.bottom + 1, false);
    }
    for (int r = b.top; r <= b.bottom; ++r) {
        for (int c = b.left + 1; c <= b.right; ++c)
            set(kInner, c, r, true);
        set(kLeft, b.left, r, true);
        set(kRight, b.right + 1, r, true);
    }
    if (!state.backgroundSet)
        return;
    if (t.bkColors.size() < t.CellCount())
        t.bkColors.resize(t.CellCount(), 0xFFFFFF);
    for (int r = b.top; r <= b.bottom; ++r) {
        for (int c = b.left; c <= b.right; ++c)
            t.bkColors[t.CellIndex(c, r)] = state.background;
    }
}

// ----------------------------------------------------------------------------- alignment

void CQobbDocState::GetAlignmentState(QoBbPair& codes, bool& uniformH, bool& uniformV, bool& severalBlocks)
{
    codes = {};
    uniformH = uniformV = true;
    severalBlocks = false;
    if (!HasCells())
        return;
    const QoBbEditState& e = m_work.edit;
    if (e.selMode != 2) {
        // Codes from 4 up mean that the cell spans. For a single cell such a direction is reported
        // as not uniform.
        codes = m_work.aligns.value(m_work.CellIndex(e.curCol, e.curRow));
        uniformH = codes.first < 4;
        uniformV = codes.second < 4;
        return;
    }
    ClampBlock();
    // The anchor cell, clamped just before, is the one that all blocks are compared with.
    codes = m_work.aligns.value(m_work.CellIndex(e.anchorCol, e.anchorRow));
    for (const QoBbRect& b : SelectionBlocks()) {
        // The walk ends early once both directions are known to differ.
        for (int r = b.top; r <= b.bottom && (uniformH || uniformV); ++r) {
            for (int c = b.left; c <= b.right && (uniformH || uniformV); ++c) {
                const QoBbPair a = m_work.aligns.value(m_work.CellIndex(c, r));
                uniformH = uniformH && a.first == codes.first;
                uniformV = uniformV && a.second == codes.second;
            }
        }
    }
    severalBlocks = !e.moreBlocks.isEmpty();
}

bool CQobbDocState::ApplyAlignment(int h, int v, bool applyH, bool applyV)
{
    if (!HasCells())
        return false;
    CQobb& t = m_work;
    // ClearSpanning and SetAlignmentInBlock index these three arrays directly, so all of them must
    // cover every cell before either is called.
    if (t.aligns.size() < t.CellCount())
        t.aligns.resize(t.CellCount());
    if (t.blockStarts.size() < t.CellCount())
        t.blockStarts.resize(t.CellCount());
    if (t.blockEnds.size() < t.CellCount())
        t.blockEnds.resize(t.CellCount());
    const QoBbEditState& e = t.edit;
    if (e.selMode != 2) {
        const int k = t.CellIndex(e.curCol, e.curRow);
        const QoBbPair old = t.aligns.at(k);
        // One cell cannot span, so a spanning code falls back to its plain counterpart: 5 becomes
        // 1. A direction that is not applied keeps its old code.
        const QoBbPair codes{applyH ? h % 4 : old.first, applyV ? v % 4 : old.second};
        if (codes == old)
            return false;
        // Clearing zeroes this cell's code as well as its partners', so the new code has to be
        // written after it.
        ClearSpanning(e.curCol, e.curRow, applyH, applyV);
        t.aligns[k] = codes;
        return true;
    }
    const QList<QoBbRect> blocks = SelectionBlocks();
    // A span belongs to one rectangle. The refusal comes before the first write, so the table is
    // unchanged.
    if (blocks.size() > 1 && ((applyH && h >= 4) || (applyV && v >= 4)))
        return false;
    const QList<QoBbPair> aligns = t.aligns, starts = t.blockStarts, ends = t.blockEnds;
    for (const QoBbRect& b : blocks) {
        for (int r = b.top; r <= b.bottom; ++r) {
            // An old span may reach outside the block: with columns 0 to 4 spanned and 2 to 3
            // selected, columns 0, 1 and 4 must lose it too. The whole block is cleared before new
            // codes are set, or clearing would wipe them out.
            for (int c = b.left; c <= b.right; ++c)
                ClearSpanning(c, r, applyH, applyV);
        }
        SetAlignmentInBlock(h, v, b, applyH, applyV);
    }
    // Cells that had the codes already make no change to record.
    return t.aligns != aligns || t.blockStarts != starts || t.blockEnds != ends;
}

void CQobbDocState::ClearSpanning(int col, int row, bool clearH, bool clearV)
{
    CQobb& t = m_work;
    const QoBbPair a = t.aligns.value(t.CellIndex(col, row));
    // Only a direction in which the cell spans has a spanning to lose.
    clearH = clearH && a.first >= 4;
    clearV = clearV && a.second >= 4;
    if (!clearH && !clearV)
        return;
    const QoBbPair start = t.blockStarts.value(t.CellIndex(col, row));
    const QoBbPair end = t.blockEnds.value(t.CellIndex(col, row));
    // A direction in which the cell spans takes its range from the stored start and end; the other
    // stays at the cell. A horizontal span over columns 1 to 3 in row 2 visits just those three
    // cells. If the cell spans both ways, the full rectangle is walked even when one direction is
    // cleared.
    const int c0 = a.first >= 4 ? start.first : col, c1 = a.first >= 4 ? end.first : col;
    const int r0 = a.second >= 4 ? start.second : row, r1 = a.second >= 4 ? end.second : row;
    // Stored bounds may lie outside the present table, so the walk is clipped to it.
    for (int r = qMax(0, r0); r <= r1 && r < t.nRowNum; ++r) {
        for (int c = qMax(0, c0); c <= c1 && c < t.nColNum; ++c) {
            const int k = t.CellIndex(c, r);
            if (clearH) {
                t.aligns[k].first = 0;
                t.blockStarts[k].first = t.blockEnds[k].first = 0;
            }
            if (clearV) {
                t.aligns[k].second = 0;
                t.blockStarts[k].second = t.blockEnds[k].second = 0;
            }
        }
    }
}

void CQobbDocState::SetAlignmentInBlock(int h, int v, const QoBbRect& b, bool applyH, bool applyV)
{
    CQobb& t = m_work;
    for (int r = b.top; r <= b.bottom; ++r) {
        for (int c = b.left; c <= b.right; ++c) {
            const int k = t.CellIndex(c, r);
            if (applyH) {
                t.aligns[k].first = h;
                // Every cell of a span holds the same bounds, so any of them leads to the whole:
                // code 5 over columns 2 to 4 stores start 2 and end 4 in each. Plain codes store
                // 0.
                t.blockStarts[k].first = h >= 4 ? b.left : 0;
                t.blockEnds[k].first = h >= 4 ? b.right : 0;
            }
            if (applyV) {
                t.aligns[k].second = v;
                t.blockStarts[k].second = v >= 4 ? b.top : 0;
                t.blockEnds[k].second = v >= 4 ? b.bottom : 0;
            }
        }
    }
}

// ----------------------------------------------------------------------------- fonts

void CQobbDocState::GetSelectionFormat(QoLogFont& font, int& colour, QString& varying) const
{
    varying.clear();
    const QoBbEditState& e = m_work.edit;
    int col = e.curCol, row = e.curRow, count = e.caret;
    if (e.selMode == 1) {
        // One past the lower end, so that the count takes in the first selected character: a start
        // of 3 gives 4. The lower end is sought because text can be selected backwards.
        count = qMin(e.selStart, e.selEnd) + 1;
    } else if (e.selMode == 2) {
        col = e.anchorCol;
        row = e.anchorRow;
        count = 0;
    }
    ParseRichCellText(GetCellEditText(col, row, false), count, font, colour);
    const bool textSelected = e.selStart != e.selEnd;
    // With only a caret there is nothing to compare, and the varying codes stay empty.
    if (e.selMode < 2 && !textSelected)
        return;
    if (e.selMode == 1) {
        CollectVaryingFormatCodes(GetCellEditText(col, row, false), qMin(e.selStart, e.selEnd),
                                  qMax(e.selStart, e.selEnd), font, colour, varying);
        return;
    }
    for (const QoBbRect& b : SelectionBlocks()) {
        for (int r = b.top; r <= b.bottom; ++r) {
            for (int c = b.left; c <= b.right; ++c) {
                const QString text = GetCellEditText(c, r, false);
                // Empty cells are passed over. The end of the range is counted in visible
                // characters, since the raw text also holds format codes.
                if (!text.isEmpty())
                    CollectVaryingFormatCodes(text, 0, int(GetVisibleText(text).size()), font, colour, varying);
            }
        }
    }
}

// The result tells whether a block was formatted, not whether anything changed: a change inside
// one cell also returns false.
bool CQobbDocState::ApplyFormatToSelection(const QoLogFont& font, int colour, const QString& codeSet)
{
    if (!HasCells())
        return false;
    // A full copy of the table, because recordFormatUndo finds the old texts by comparing with it.
    const CQobb before(m_work);
    QoBbEditState& e = m_work.edit;
    if (e.selMode == 2) {
        // Block formatting is a master-table matter: it changes the master texts in every mode.
        const int mode = editMode;
        editMode = 0;
        for (const QoBbRect& b : SelectionBlocks()) {
            for (int r = b.top; r <= b.bottom; ++r) {
                for (int c = b.left; c <= b.right; ++c) {
                    const QString text = GetCellPartText(c, r, 0);
                    SetCellEditText(c, r, ApplyRichFormat(text, 0, int(text.size()), font, colour, codeSet));
                }
            }
        }
        // The operator's mode must be back before the step is recorded. No return stands between
        // the switch to mode 0 and this line.
        editMode = mode;
        recordFormatUndo(before);
        return true;
    }
    const QString text = GetCellPartText(e.curCol, e.curRow, editMode);
    SetCellEditText(e.curCol, e.curRow,
                    ApplyRichFormat(text, qMin(e.selStart, e.selEnd), qMax(e.selStart, e.selEnd), font, colour, codeSet));
    recordFormatUndo(before);
    return false;
}

void CQobbDocState::recordFormatUndo(const CQobb& before)
{
    const QoBbEditState& e = m_work.edit;
    if (e.selMode == 2) {
        QoBbRect changed;
        // The changed rectangle is used only when the difference is not empty, and its corner
        // becomes the step's position. Kind 2 is replayed by restoreCellDiff, kind 0 further down
        // by restoreCellText.
        const QString diff = m_work.MakeTextBlockDiff(before, changed);
        if (!diff.isEmpty())
            RecordUndoStep(false, true, true, 0, changed.left, changed.top, 2, diff);
        return;
    }
    const QString old = before.cellTexts.value(before.CellIndex(e.curCol, e.curRow));
    if (old != CellText(e.curCol, e.curRow))
        RecordUndoStep(false, true, true, e.caret, e.curCol, e.curRow, 0, old);
}

// ----------------------------------------------------------------------------- number formats

void CQobbDocState::GetCommonNumberFormat(QoBbPair& format, int& allSame) const
{
    const QoBbEditState& e = m_work.edit;
    allSame = 1;
    Q_ASSERT(m_work.CellIndex(e.curCol, e.curRow) < m_work.numFormats.size());
    format = m_work.numFormats.value(m_work.CellIndex(e.curCol, e.curRow));
    for (const QoBbRect& b : SelectionBlocks()) {
        for (int r = b.top; r <= b.bottom; ++r) {
            for (int c = b.left; c <= b.right; ++c) {
                if (m_work.numFormats.value(m_work.CellIndex(c, r)) != format) {
                    allSame = 0;
                    // Leaves only the innermost loop. The later rows are still visited, but the
                    // flag can no longer return to 1.
                    break;
                }
            }
        }
    }
}

QString CQobbDocState::SetNumberFormat(int first, int second, bool apply)
{
    QString undo;
    if (!apply || !HasCells())
        return undo;
    CQobb& t = m_work;
    // Cells without a stored format are filled in as {2, 2}, so that is what undo returns them to.
    if (t.numFormats.size() < t.CellCount())
        t.numFormats.resize(t.CellCount(), QoBbPair{2, 2});
    const QoBbPair format{first, second};
    for (const QoBbRect& b : SelectionBlocks()) {
        for (int r = b.top; r <= b.bottom; ++r) {
            for (int c = b.left; c <= b.right; ++c) {
                QoBbPair& cell = t.numFormats[t.CellIndex(c, r)];
                // Besides saving lines, this keeps overlapping blocks right: on a second visit the
                // cell already has the new format, so its old one is noted once.
                if (cell == format)
                    continue;
                undo += formatChangeLine(c, r, cell);
                cell = format;
            }
        }
    }
    return undo;
}

// Applies lines of old formats and returns the lines that reverse them, so undo and redo can feed
// each other's result back in. The result is empty when no cell changed.
QString CQobbDocState::ApplyNumberFormatChanges(const QString& text)
{
    QString inverse;
    CQobb& t = m_work;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lf = text.indexOf(u'\n', pos);
        // A line feed at the very start of the rest ends the walk, as a text too short to hold
        // four numbers cannot be one of ours.
        if (lf < 0 || lf - pos < 2)
            break;
        const QString line = text.mid(pos, lf - pos);
        pos = lf + 1;
        const int col = StrToInt(GetDelimitedField(line, 0, u' '));
        const int row = StrToInt(GetDelimitedField(line, 1, u' '));
        const QoBbPair format{StrToInt(GetDelimitedField(line, 2, u' ')), StrToInt(GetDelimitedField(line, 3, u' '))};
        // A line naming a cell the table no longer has is not applied.
        if (col < 0 || row < 0 || col >= t.nColNum || row >= t.nRowNum || t.CellIndex(col, row) >= t.numFormats.size())
            continue;
        QoBbPair& cell = t.numFormats[t.CellIndex(col, row)];
        if (cell == format)
            continue;
        // The present format is noted before it is overwritten; swapped, the inverse would hold
        // the new value.
        inverse += formatChangeLine(col, row, cell);
        cell = format;
    }
    return inverse;
}

// ----------------------------------------------------------------------------- sum, block

QString CQobbDocState::BuildSelectionSum() const
{
    QString sum;
    // A mere cursor selects nothing to add up.
    if (m_work.edit.selMode == 0)
        return sum;
    for (const QoBbRect& b : SelectionBlocks()) {
        for (int r = b.top; r <= b.bottom; ++r) {
            for (int c = b.left; c <= b.right; ++c) {
                QString text = GetCellPartText(c, r, editMode);
                int count = int(text.size());
                // Format codes are stripped first and then the commas, so a cell showing "1,234.5"
                // counts as 1234.5.
                TakeVisibleText(text, count);
                text = ReplaceText(text, QStringLiteral(","), QString());
                const double value = IsNumberText(text, -1, -1) ? StrToDouble(text) : 0.0;
                // Text that is no number was turned into 0 above, so this one test drops it along
                // with real zeros.
                if (std::fabs(value) < 1e-7)
                    continue;
                // A negative number brings its own sign, so only positive ones need a plus: 5, -3
                // and 2 give "5-3+2".
                if (value > 0 && !sum.isEmpty())
                    sum += u'+';
                sum += DoubleToText(value);
            }
        }
    }
    return sum;
}

void CQobbDocState::ClampBlock()
{
    QoBbEditState& e = m_work.edit;
    // The upper limit is applied first and 0 last, so a table without columns gives 0 and not -1.
    // Only the block's two corners are moved; the current cell is left alone.
    for (int* col : {&e.anchorCol, &e.cornerCol})
        *col = qMax(0, qMin(*col, m_work.nColNum - 1));
    for (int* row : {&e.anchorRow, &e.cornerRow})
        *row = qMax(0, qMin(*row, m_work.nRowNum - 1));
}
