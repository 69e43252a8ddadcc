/*
 * Fills two grids: the editable field names of a file source, and the rows an interface delivers.
 * For the rows, SetupColumns fetches into m_data and LayOut then rebuilds the grid from it, so the
 * heading rows, column widths and cells all depend on m_data.m_columns being current. Large
 * results are cut into parts by the two functions at the top, and FillRows asks which part to
 * show.
 */
#include "exchange/QoDrvGrid.h"

#include "controls/dialogs/CheckListDlg.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>

int DrvRowsPerPart(int columnCount)
{
    if (columnCount <= 0)
        return 1;
    // Rounds up, so a part holds at least one row however many columns there are. 7 columns give
    // 100006 / 7 = 14286 rows.
    return (100000 + columnCount - 1) / columnCount;
}

int DrvPartCount(int rowCount, int columnCount)
{
    const int per = DrvRowsPerPart(columnCount);
    // Also rounded up: 30000 rows of 7 columns give 44285 / 14286 = 3 parts. No rows give 0 parts,
    // which FillRows treats like a single one.
    return (rowCount + per - 1) / per;
}

// ---- Field names ----

CQoDrvdGrid::CQoDrvdGrid(QWidget* parent)
    : CMSFlexGrid(parent)
{
}

CQoGridCol CQoDrvdGrid::GetDefaultColumnDesc(int row, int col)
{
    CQoGridCol desc;
    if (col == 0) {
        desc.width = 500;
        desc.alignment = 4;
    } else {
        desc.width = 4800;
        desc.alignment = 1;
        desc.caption = QStringLiteral("字段（栏）名");
        desc.locked = 0;
    }
    return desc;
}

void CQoDrvdGrid::FillRows()
{
    if (!m_drv)
        return;
    CQoDbColArray columns;
    m_drv->GetFieldColumns(columns);
    SetTextMatrix(0, 1, QStringLiteral("字段（栏）名"));
    for (const CQoDbCol& column : std::as_const(columns)) {
        // The index of the appended row doubles as the number shown in column 0.
        const int r = Rows();
        SetRows(r + 1);
        SetTextMatrix(r, 0, QString::number(r));
        SetTextMatrix(r, 1, column.field);
    }
}

void CQoDrvdGrid::FillNames()
{
    SetupColumns();
}

bool CQoDrvdGrid::StoreNames()
{
    QStringList names;
    // Blank rows are skipped, so positions in names differ from grid rows. With names in rows 1
    // and 3 the second name has index 1 but row 3, and the cursor needs the 3.
    QList<int> rows;
    for (int r = 1; r < Rows(); ++r) {
        const QString name = TextMatrix(r, 1).trimmed();
        if (name.isEmpty())
            continue;
        names << name;
        rows << r;
    }
    const auto report = [this](const QString& text) {
        if (m_db)
            m_db->ReportError(text);
    };
    for (int i = 0; i < names.size(); ++i) {
        for (int j = i + 1; j < names.size(); ++j) {
            // Stops at the first repeat with the cursor on the later of the two; nothing is stored
            // then.
            if (names.at(i).compare(names.at(j), Qt::CaseInsensitive) == 0) {
                SetRow(rows.at(j));
                SetCol(1);
                report(QStringLiteral("“%1”重复").arg(names.at(i)));
                return false;
            }
        }
    }
    if (names.isEmpty()) {
        report(QStringLiteral("没有设置Excel表的栏名"));
        return false;
    }
    CQoDbColArray columns;
    for (const QString& name : std::as_const(names))
        columns << CQoDbCol(name, name, QoTypeWChar, 0);
    if (m_drv)
        m_drv->SetFieldNames(columns);
    return true;
}

// ---- The rows of an interface ----

CQoDrvGrid::CQoDrvGrid(QWidget* parent)
    : CMSFlexGrid(parent)
{
}

std::pair<int, int> CQoDrvGrid::GetFixedCounts()
{
    // Only the first column decides: if its caption differs from its field name, the grid gets a
    // third heading row for the captions of all columns.
    const bool captions = !m_data.m_columns.isEmpty() && m_data.m_columns.first().caption != m_data.m_columns.first().field;
    return {1, captions ? 3 : 2};
}

CQoGridCol CQoDrvGrid::GetDefaultColumnDesc(int row, int col)
{
    CQoGridCol desc;
    if (col == 0) {
        desc.width = 600;
        desc.alignment = 4;
        return desc;
    }
    // Grid column 0 holds the row numbers, so data column n stands in grid column n + 1.
    const CQoDbCol& column = m_data.m_columns.at(col - 1);
    desc.caption = QString::number(col);
    if (column.type == QoTypeWChar) {
        desc.alignment = 1;
        // A listWidth of 10 gives 10 * 125 + 200 = 1450; without a positive one the width is 2000.
        desc.width = column.listWidth > 0 ? column.listWidth * 125 + 200 : 2000;
    } else {
        desc.alignment = 7;
        desc.width = 1500;
    }
    return desc;
}

void CQoDrvGrid::SetupColumns()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_data.FetchData();
    QApplication::restoreOverrideCursor();
    LayOut();
}

void CQoDrvGrid::LayOut()
{
    // Hidden during the rebuild so that the appended rows are not painted one by one. The grid
    // ends up shown whatever its state was before.
    setVisible(false);
    // The class name is needed: a plain SetupColumns() would reach the override above, which
    // fetches and calls LayOut again without end.
    CMSFlexGrid::SetupColumns();
    setVisible(true);
}

void CQoDrvGrid::FillRows()
{
    const int fixedRows = GetFixedCounts().second;
    const int columns = int(m_data.m_columns.size());
    for (int c = 0; c < columns; ++c) {
        SetTextMatrix(0, c + 1, QString::number(c + 1));
        SetTextMatrix(1, c + 1, m_data.m_columns.at(c).field);
        if (fixedRows > 2)
            SetTextMatrix(2, c + 1, m_data.m_columns.at(c).caption);
    }
    const int per = DrvRowsPerPart(columns);
    const int parts = DrvPartCount(int(m_data.m_rows.size()), columns);
    int part = 0;
    if (parts > 1) {
        QStringList items;
        for (int i = 1; i <= parts; ++i)
            items << QStringLiteral("第") + QString::number(i) + QStringLiteral("次");
        // A negative answer counts as the first part.
        part = std::max(0, ShowCheckListDlg(QStringLiteral("数据量太大，需要分%1次显示，请选择：").arg(parts),
                                            QString(), items, 0));
    }
    const int first = part * per;
    // The last part may be short: for 30000 rows at 14286 each, part index 2 runs from 28572 to
    // 30000.
    const int last = std::min(int(m_data.m_rows.size()), first + per);
    for (int i = first; i < last; ++i) {
        const CQords& record = m_data.m_rows.at(i);
        const int r = Rows();
        SetRows(r + 1);
        // The number counts through the whole result, not through the part shown.
        SetTextMatrix(r, 0, QString::number(i + 1));
        // A record with fewer values than columns leaves its remaining cells blank.
        for (int c = 0; c < columns && c < record.GetValueCount(); ++c) {
            const CQov& value = record.GetValue(c);
            const int type = m_data.m_columns.at(c).type;
            QString text;
            // The value's own class is checked for dates, so a date is written as one even in a
            // column of another type.
            if (type == QoTypeWChar || type == QoTypeLongVarWChar || value.GetClass() == QoTypeFileTime)
                text = value.ToTextForm();
            else {
                const double d = value.GetDouble();
                // Six decimals are written and the trailing zeros cut, then a bare point: 12.5
                // goes from 12.500000 to 12.5, and 3 from 3.000000 to 3.
                text = d == 0 ? QStringLiteral("0") : QString::number(d, 'f', 6);
                if (text.contains(u'.')) {
                    while (text.endsWith(u'0'))
                        text.chop(1);
                    if (text.endsWith(u'.'))
                        text.chop(1);
                }
            }
            SetTextMatrix(r, c + 1, text);
        }
    }
}
