/*
 * Edits the ordered row keys of an analysis table as grid rows, one cell for the group and one for
 * its number of levels. FillRows turns the key arrays into text and ReadChoices parses that text
 * back into the same arrays, so edits in between live in the cells alone. The letter that starts a
 * group cell identifies the group on the way back. The owner must set the groups and both arrays
 * before the rows are filled.
 */
#include "books/analysis/CwColGrid.h"

#include "controls/app/CtrlIds.h"
#include "controls/grid/GridEditors.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"

#include <algorithm>


CCwColGrid::CCwColGrid(QWidget* parent)
    : CMSFlexGrid(parent)
{
    rowKeys.fill(-1);
    keyLevels.fill(-1);
    SetComboStyleDropList(true);
    SetCtrlId(this, 1068);
    CreateGrid();
}

bool CCwColGrid::IsGroupInUse(int g) const
{
    return g >= 0 && g < groups.size() && !groups.at(g).GetCode().isEmpty();
}

QString CCwColGrid::groupText(int g) const
{
    return QStringLiteral("%1 %2").arg(QChar(u'A' + g), groups.at(g).GetName());
}

void CCwColGrid::SetupColumns()
{
    CMSFlexGrid::SetupColumns();
}

CQoGridCol CCwColGrid::GetDefaultColumnDesc(int, int col)
{
    CQoGridCol d;
    d.alignment = 1;
    switch (col) {
    case 0:
        d.caption = QStringLiteral("栏序");
        d.width = 700;
        break;
    case 1:
        d.caption = QStringLiteral("科目组");
        d.width = 3300;
        d.locked = 0;
        d.editorKind = 1;
        break;
    default:
        d.caption = QStringLiteral("至几级");
        d.width = 1000;
        d.locked = 0;
        d.editorKind = 1;
        break;
    }
    return d;
}

void CCwColGrid::FillRows()
{
    for (int c = 0; c < 3; ++c)
        SetTextMatrix(0, c, GetDefaultColumnDesc(0, c).caption);
    for (int i = 0; i < kCkRowKeys; ++i) {
        const int g = rowKeys[i];
        // An unset key is -1 and fails this test, so free slots and groups without a code get no
        // row.
        if (!IsGroupInUse(g))
            continue;
        const int row = Rows();
        InsertRow(row);
        SetTextMatrix(row, 1, groupText(g));
        SetTextMatrix(row, 2, keyLevels[i] < 0 ? QString() : QStringLiteral("%1 级").arg(keyLevels[i]));
    }
}

QString CCwColGrid::GetCellValue(int row, int col)
{
    // The list of the cell about to be edited: a group of another row is not offered again.
    if (CQoGridComb* combo = ComboEditor(); combo && row >= FixedRows() && (col == 1 || col == 2)) {
        combo->clear();
        // Picking the empty item clears the cell, and ReadChoices then passes over a row whose
        // group is empty.
        combo->addItem(QString());
        if (col == 1) {
            QList<int> taken;
            for (int r = FixedRows(); r < Rows(); ++r)
                if (r != row)
                    taken << GetRowGroup(r);
            for (int g = 0; g < groups.size() && g < kCkRowKeys; ++g) {
                if (IsGroupInUse(g) && g != excludedGroup && !taken.contains(g))
                    combo->addItem(groupText(g));
            }
        } else {
            for (int k = 1; k <= 4; ++k)
                combo->addItem(QStringLiteral("%1 级").arg(k));
        }
    }
    return CMSFlexGrid::GetCellValue(row, col);
}

int CCwColGrid::GetRowGroup(int row) const
{
    if (row < 0)
        row = Row();
    const QString text = TextMatrix(row, 1);
    // Letters A to Q stand for groups 0 to 16, so a cell starting with C gives 2. The name after
    // the letter plays no part.
    if (text.isEmpty() || text.at(0) < u'A' || text.at(0) > u'Q')
        return -1;
    return text.at(0).unicode() - u'A';
}

int CCwColGrid::ReadChoices()
{
    // Cleared first so that the slots after the last chosen row stay -1. Blank rows are skipped
    // without using a slot: rows A, blank, C give the keys 0, 2, -1 and so on.
    rowKeys.fill(-1);
    keyLevels.fill(-1);
    int n = 0;
    for (int row = FixedRows(); row < Rows() && n < kCkRowKeys; ++row) {
        const int g = GetRowGroup(row);
        if (g < 0)
            continue;
        if (std::find(rowKeys.begin(), rowKeys.begin() + n, g) != rowKeys.begin() + n) {
            // Named, not refused: the operator sees where, and the row still counts.
            QoShowMessage(QStringLiteral("出现重复的科目栏！"), QoMsgKind::Error);
            SetRow(row);
            SetCol(1);
        }
        rowKeys[n] = g;
        keyLevels[n] = ComboLeadingNumber(TextMatrix(row, 2), -1);
        ++n;
    }
    if (n == 0) {
        QoShowMessage(QStringLiteral("未选择科目栏"), QoMsgKind::Error);
        setFocus();
        return 0;
    }
    return 1;
}
