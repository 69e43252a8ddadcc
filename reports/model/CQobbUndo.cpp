/*
 * Turns changes of a report table's sizes, alignments and lines into difference texts, and plays
 * undo steps back. A Make method compares arrays copied before a change with the table after it
 * and writes the old values, one line for each difference; the matching Apply method puts them
 * back. UndoRedo pops a step and hands it by kind to a restore method, which also records the
 * inverse for the opposite direction. Undo and redo therefore run through the same code.
 */
#include "reports/model/CQobbDocState.h"

#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"

#include <QStringList>

namespace {

// No report comes near this many elements in any array; a larger index in a difference text
// is not ours and is skipped instead of growing an array to it.
constexpr int kMaxArrayIndex = 1 << 20;

// With kind 0, index 7 and values 1 and 2 the line is "0 7 1 2" and a line feed, the order
// readDiffLines takes it apart in.
QString line(int kind, qint64 index, qint64 a, qint64 b)
{
    return QStringLiteral("%1 %2 %3 %4\n").arg(kind).arg(index).arg(a).arg(b);
}

// The lines of a difference text as (kind, index, value, value), read up to the first line
// that cannot be read. minEnd: the least character index of a line feed that ends a line.
QList<std::array<int, 4>> readDiffLines(const QString& text, int minEnd)
{
    QList<std::array<int, 4>> out;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lf = text.indexOf(u'\n', pos);
        // The distance is counted from the start of the current line, so an empty line ends the
        // reading, and so does a last line without its line feed.
        if (lf < 0 || lf - pos < minEnd)
            break;
        const QString l = text.mid(pos, lf - pos);
        pos = lf + 1;
        std::array<int, 4> fields{};
        // Size lines hold only three numbers; their reader leaves the fourth field unused.
        for (int i = 0; i < 4; ++i)
            fields[i] = StrToInt(GetDelimitedField(l, i, u' '));
        out.append(fields);
    }
    return out;
}

// Returns the element to overwrite, first growing a list that is too short: index 5 in a list of 3
// makes it 6 long with default values between. The pointer holds only until the list is resized
// again, so callers write through it at once.
template <typename T>
T* elementAt(QList<T>& list, int index)
{
    if (index < 0 || index > kMaxArrayIndex)
        return nullptr;
    if (list.size() <= index)
        list.resize(index + 1);
    return &list[index];
}

} // namespace

// ----------------------------------------------------------------------------- making

bool CQobbDocState::MakeSizeDiff(const QList<quint32>& oldWidths, const QList<quint32>& oldHeights,
                                 QOBBUNDOBUFER& step) const
{
    step.text.clear();
    // Run after the change, against copies taken before it. An entry absent from either list reads
    // as 0. Column 2 widened from 80 to 95 gives "0 2 80": the old value, not the new one.
    for (int j = 0; j < m_work.nColNum; ++j) {
        if (oldWidths.value(j) != m_work.colWidths.value(j))
            step.text += QStringLiteral("0 %1 %2\n").arg(j).arg(oldWidths.value(j));
    }
    for (int i = 0; i < m_work.nRowNum; ++i) {
        if (oldHeights.value(i) != m_work.rowHeights.value(i))
            step.text += QStringLiteral("1 %1 %2\n").arg(i).arg(oldHeights.value(i));
    }
    step.kind = 3;
    return !step.text.isEmpty();
}

bool CQobbDocState::MakeAlignDiff(const QList<QoBbPair>& oldAligns, const QList<QoBbPair>& oldStarts,
                                  const QList<QoBbPair>& oldEnds, QOBBUNDOBUFER& step) const
{
    step.text.clear();
    // The first number names the array: 0 for alignment codes, 1 for span starts, 2 for span ends.
    // ApplyAlignDiff relies on the same numbering.
    for (int k = 0; k < m_work.CellCount(); ++k) {
        const QoBbPair a = oldAligns.value(k), s = oldStarts.value(k), e = oldEnds.value(k);
        if (a != m_work.aligns.value(k))
            step.text += line(0, k, a.first, a.second);
        if (s != m_work.blockStarts.value(k))
            step.text += line(1, k, s.first, s.second);
        if (e != m_work.blockEnds.value(k))
            step.text += line(2, k, e.first, e.second);
    }
    step.kind = 4;
    return !step.text.isEmpty();
}

bool CQobbDocState::MakeLineDiff(const QList<QoBbPair>& oldStyles, const QList<QoBbColorPair>& oldColours,
                                 const QList<quint32>& oldBackgrounds, QOBBUNDOBUFER& step) const
{
    step.text.clear();
    // Lines belong to grid points, one more each way than cells, hence the inclusive bounds. With
    // 3 columns the point at row 2, column 1 has index 2 * 4 + 1 = 9.
    for (int a = 0; a <= m_work.nRowNum; ++a) {
        for (int b = 0; b <= m_work.nColNum; ++b) {
            const int p = a * (m_work.nColNum + 1) + b;
            const QoBbPair s = oldStyles.value(p);
            const QoBbColorPair c = oldColours.value(p);
            if (s != m_work.lineStyles.value(p))
                step.text += line(0, p, s.first, s.second);
            if (c != m_work.lineColors.value(p))
                step.text += line(1, p, c.first, c.second);
            // The last row and column of points have no cell, so no background is looked up there.
            if (a < m_work.nRowNum && b < m_work.nColNum) {
                const int k = m_work.CellIndex(b, a);
                if (oldBackgrounds.value(k) != m_work.bkColors.value(k))
                    step.text += QStringLiteral("2 %1 %2 0\n").arg(k).arg(oldBackgrounds.value(k));
            }
        }
    }
    step.kind = 5;
    return !step.text.isEmpty();
}

// ----------------------------------------------------------------------------- applying

void CQobbDocState::ApplySizeDiff(const QOBBUNDOBUFER& step)
{
    for (const auto& [kind, index, value, unused] : readDiffLines(step.text, 2)) {
        quint32* size = kind == 0 ? elementAt(m_work.colWidths, index) : elementAt(m_work.rowHeights, index);
        // A negative number would become a huge unsigned size, so it is cut to 0.
        if (size)
            *size = quint32(qMax(0, value));
    }
    m_work.edit.curCol = step.col;
    m_work.edit.curRow = step.row;
    m_work.edit.caret = step.caret;
}

void CQobbDocState::ApplyAlignDiff(const QOBBUNDOBUFER& step)
{
    for (const auto& [kind, index, a, b] : readDiffLines(step.text, 3)) {
        QList<QoBbPair>* list = kind == 0 ? &m_work.aligns
                                : kind == 1 ? &m_work.blockStarts
                                : kind == 2 ? &m_work.blockEnds
                                            : nullptr;
        // A line of an unknown kind is passed over and the rest of the text still applies.
        if (!list)
            continue;
        if (QoBbPair* pair = elementAt(*list, index))
            *pair = {a, b};
    }
    m_work.edit.curCol = step.col;
    m_work.edit.curRow = step.row;
    m_work.edit.caret = step.caret;
}

void CQobbDocState::ApplyLineDiff(const QOBBUNDOBUFER& step)
{
    for (const auto& [kind, index, a, b] : readDiffLines(step.text, 3)) {
        if (kind == 0) {
            if (QoBbPair* pair = elementAt(m_work.lineStyles, index))
                *pair = {a, b};
        } else if (kind == 1) {
            if (QoBbColorPair* pair = elementAt(m_work.lineColors, index))
                *pair = {quint32(a), quint32(b)};
        } else if (kind == 2) {
            if (quint32* colour = elementAt(m_work.bkColors, index))
                *colour = quint32(a);
        }
    }
    m_work.edit.curCol = step.col;
    m_work.edit.curRow = step.row;
    m_work.edit.caret = step.caret;
}

// ----------------------------------------------------------------------------- undo and redo

QoBbUndoOutcome CQobbDocState::UndoRedo(bool undo, bool dragging, bool shift)
{
    QoBbUndoOutcome outcome;
    QOBBUNDOBUFER step;
    if (!PopUndoStep(step, undo))
        return outcome;
    // Switched before the dispatch, so the restore runs in the mode kept with the step. The mode
    // stays switched even if the restore then fails.
    editMode = step.editMode;
    switch (step.kind) {
    case 0:
    case 1: outcome.applied = restoreCellText(step, undo); break;
    case 2:
    case 102:
    case 103: outcome.applied = restoreCellDiff(step, undo); break;
    case 3:
    case 4:
    case 5:
        outcome.applied = restoreArrays(step, undo);
        // Of these three kinds only sizes move cells; alignments and lines leave the layout as it
        // was.
        outcome.layoutChanged = step.kind == 3;
        break;
    case 6: outcome.applied = restoreNumberFormats(step, undo); break;
    case 10:
        outcome.applied = restoreSnapshot(step, undo);
        outcome.layoutChanged = outcome.applied;
        break;
    // The step is already off its list here, so an unknown kind is dropped, with cursor and
    // selection untouched.
    default: return outcome;
    }
    // A step recorded before the table changed its shape may name a cell it no longer has.
    QoBbEditState& e = m_work.edit;
    // qBound needs a lower bound no greater than the upper one, which an empty table could not
    // give.
    if (HasCells()) {
        e.curCol = qBound(0, e.curCol, m_work.nColNum - 1);
        e.curRow = qBound(0, e.curRow, m_work.nRowNum - 1);
    }
    if (!dragging)
        ResetSelectionAsClick(shift);
    return outcome;
}

bool CQobbDocState::restoreCellText(const QOBBUNDOBUFER& step, bool undo)
{
    // Read before the cell is overwritten, because this text is the inverse step. Passing !undo
    // below files it for redo while undoing, and for undo while redoing.
    const QString old = CellText(step.col, step.row);
    SetCellText(step.col, step.row, step.text);
    // The caret belongs to the restored cell, so that cell becomes the current one.
    m_work.edit.curCol = step.col;
    m_work.edit.curRow = step.row;
    m_work.edit.caret = step.caret;
    RecordUndoStep(false, !undo, false, step.caret, step.col, step.row, step.kind, old);
    return true;
}

bool CQobbDocState::restoreCellDiff(const QOBBUNDOBUFER& step, bool undo)
{
    // Applying the block also yields the text that reverses it. An empty inverse means nothing
    // changed, so no opposite step is recorded.
    const QString inverse = m_work.ApplyTextBlock(step.text, step.col, step.row);
    if (inverse.isEmpty())
        return false;
    QoBbEditState& e = m_work.edit;
    // Cursor, anchor and corner meet in the step's cell, so no earlier block stays selected over
    // the restored texts.
    e.curCol = e.anchorCol = e.cornerCol = step.col;
    e.curRow = e.anchorRow = e.cornerRow = step.row;
    e.caret = e.selStart = e.selEnd = 0;
    e.selMode = 0;
    RecordUndoStep(false, !undo, false, step.caret, step.col, step.row, step.kind, inverse);
    return true;
}

bool CQobbDocState::restoreArrays(const QOBBUNDOBUFER& step, bool undo)
{
    QOBBUNDOBUFER inverse = step;
    bool any = false;
    // The arrays are copied before the step is applied, then compared with the result to get the
    // inverse. The copies share their data until the table writes to its own, so they cost little.
    if (step.kind == 3) {
        const QList<quint32> widths = m_work.colWidths, heights = m_work.rowHeights;
        ApplySizeDiff(step);
        any = MakeSizeDiff(widths, heights, inverse);
    } else if (step.kind == 4) {
        const QList<QoBbPair> aligns = m_work.aligns, starts = m_work.blockStarts, ends = m_work.blockEnds;
        ApplyAlignDiff(step);
        any = MakeAlignDiff(aligns, starts, ends, inverse);
    } else {
        const QList<QoBbPair> styles = m_work.lineStyles;
        const QList<QoBbColorPair> colours = m_work.lineColors;
        const QList<quint32> backgrounds = m_work.bkColors;
        ApplyLineDiff(step);
        any = MakeLineDiff(styles, colours, backgrounds, inverse);
    }
    // A step that altered nothing leaves no opposite step, yet still counts as applied.
    if (any)
        RecordUndoStep(true, !undo, false, 0, 0, 0, inverse.kind, inverse.text);
    return true;
}

bool CQobbDocState::restoreNumberFormats(const QOBBUNDOBUFER& step, bool undo)
{
    const QString inverse = ApplyNumberFormatChanges(step.text);
    if (inverse.isEmpty())
        return false;
    RecordUndoStep(true, !undo, false, 0, 0, 0, step.kind, inverse);
    return true;
}

bool CQobbDocState::restoreSnapshot(const QOBBUNDOBUFER& step, bool undo)
{
    // The step's text is only the start column, start row, column count and row count of the
    // change; the table itself lies on a snapshot stack beside the steps.
    const int startCol = StrToInt(GetDelimitedField(step.text, 0, u' '));
    const int startRow = StrToInt(GetDelimitedField(step.text, 1, u' '));
    const int colCount = StrToInt(GetDelimitedField(step.text, 2, u' '));
    const int rowCount = StrToInt(GetDelimitedField(step.text, 3, u' '));
    auto& from = undo ? undoSnapshots : redoSnapshots;
    auto& to = undo ? redoSnapshots : undoSnapshots;
    // Each step of this kind takes one snapshot, so the stacks and the steps have to stay matched;
    // without a snapshot the table is left alone.
    if (from.empty())
        return false;
    std::unique_ptr<CQobb> snapshot = std::move(from.back());
    from.pop_back();
    // With "2 0 1 0", undoing after a save adds {2, 0, -1, 0}, while undoing before one just
    // removes the last pending entry. Redoing adds {2, 0, 1, 0}.
    if (undo) {
        // Undoing a change that a save already carried into the sub-tables needs the opposite
        // change at the next save.
        if (structChanges.isEmpty())
            structChanges.append({startCol, startRow, -colCount, -rowCount});
        else
            structChanges.removeLast();
    } else {
        structChanges.append({startCol, startRow, colCount, rowCount});
    }
    // The present table has to go onto the opposite stack before CopyFrom overwrites it, or there
    // would be nothing to return to.
    to.push_back(std::make_unique<CQobb>(m_work));
    m_work.CopyFrom(*snapshot);
    RecordUndoStep(false, !undo, false, step.caret, step.col, step.row, 10, step.text);
    return true;
}
