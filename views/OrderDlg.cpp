/*
 * Lets the user edit a sort scheme as grid rows and turns the rows back into a scheme string. The
 * grid parses the scheme it is given into rows of column and direction, offers drop-down lists for
 * both while a cell is edited, and on confirmation reads the rows again, refusing text without a
 * number and repeated columns. Columns count from 0 in the scheme and from 1 in the cells. The
 * dialog stores the checkbox state in the grid only after the rows have been accepted, so the grid
 * carries the whole result.
 */
#include "views/OrderDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/grid/GridEditors.h"
#include "documents/SortScheme.h"
#include "foundation/util/MessageSink.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kAscending = QStringLiteral("升序");
const QString kDescending = QStringLiteral("降序");

// The number at the start of a cell text; 0 when there is none.
int leadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    // At most nine digits are converted, since nine fit an int: "12 Name" gives 12, and a longer
    // run is cut short instead of failing as an overflow.
    return i > 0 ? text.left(qMin(i, 9)).toInt() : 0;
}

} // namespace

CQoOrderGrid::CQoOrderGrid(int always, const QString& scheme, const QStringList& names, QWidget* parent)
    : CMSFlexGrid(parent), m_always(always), m_scheme(scheme), m_names(names)
{
    SetComboStyleDropList(true);
    SetCtrlId(this, 1068);
    // Built in this body, when the scheme and names are set and virtual calls reach this class's
    // overrides; during the base constructor they would not.
    CreateGrid();
    SetupColumns();
}

CQoGridCol CQoOrderGrid::GetDefaultColumnDesc(int, int col)
{
    CQoGridCol d;
    switch (col) {
    case 0:
        d.caption = QStringLiteral("主次");
        d.width = 700;
        break;
    case 1:
        d.caption = QStringLiteral("文档栏");
        d.width = 3300;
        d.locked = 0;
        d.editorKind = 1;
        break;
    default:
        d.caption = QStringLiteral("升降");
        d.width = 1000;
        d.locked = 0;
        d.editorKind = 1;
        break;
    }
    d.alignment = 1;
    return d;
}

void CQoOrderGrid::FillRows()
{
    QList<int> columns;
    QList<bool> descending;
    ParseSortScheme(m_scheme, columns, descending);
    for (int c = 0; c < 3; ++c)
        SetTextMatrix(0, c, GetDefaultColumnDesc(0, c).caption);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // An item of a column the list no longer has is dropped.
        if (columns[i] < 0 || columns[i] >= m_names.size())
            continue;
        // Taken before the insertion, so it is the index of the new last row. The item index would
        // not do, because dropped items leave no row.
        const int row = Rows();
        InsertRow(row);
        SetTextMatrix(row, 1, QStringLiteral("%1 %2").arg(columns[i] + 1).arg(m_names[columns[i]]));
        SetTextMatrix(row, 2, descending[i] ? kDescending : kAscending);
    }
}

QString CQoOrderGrid::GetCellValue(int row, int col)
{
    // The drop-down list of the cell about to be edited.
    if (CQoGridComb* combo = ComboEditor(); combo && row >= FixedRows() && (col == 1 || col == 2)) {
        combo->clear();
        if (col == 1) {
            // Choosing the blank entry empties the cell, and ReadScheme skips an empty row, so
            // this is how an item is taken out.
            combo->addItem(QString());
            for (int i = 0; i < m_names.size(); ++i)
                combo->addItem(QStringLiteral("%1 %2").arg(i + 1).arg(m_names[i]));
        } else {
            combo->addItems({kAscending, kDescending});
        }
    }
    return CMSFlexGrid::GetCellValue(row, col);
}

int CQoOrderGrid::ReadScheme()
{
    // Collected apart from m_scheme, which is replaced only at the end, so a refused attempt
    // leaves the earlier scheme as it was.
    QList<int> columns;
    QList<bool> descending;
    for (int row = FixedRows(); row < Rows(); ++row) {
        const QString cell = TextMatrix(row, 1).trimmed();
        const int n = leadingNumber(cell);
        if (n < 1) {
            if (cell.isEmpty())
                continue;
            QoShowMessage(QStringLiteral("未选择文档栏！"), QoMsgKind::Error);
            SetRow(row);
            SetCol(1);
            return 0;
        }
        if (n > m_names.size())
            continue;
        if (columns.contains(n - 1)) {
            QoShowMessage(QStringLiteral("出现重复的文档栏！"), QoMsgKind::Error);
            SetRow(row);
            SetCol(1);
            return 0;
        }
        columns << n - 1;
        // Only 降序 means descending; an empty or different text counts as ascending.
        descending << (TextMatrix(row, 2).trimmed() == kDescending);
    }
    if (columns.isEmpty()) {
        QoShowMessage(QStringLiteral("未选择文档栏！"), QoMsgKind::Error);
        setFocus();
        return 0;
    }
    m_scheme = FormatSortScheme(columns, descending);
    return 1;
}

CQoOrderDlg::CQoOrderDlg(int always, const QString& scheme, const QStringList& names, QWidget* parent)
    : CQoVrlDlg(787, nullptr, nullptr, parent)
{
    setWindowTitle(QStringLiteral("排序"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new CQoOrderGrid(always, scheme, names, this);
    layout->addWidget(m_grid);
    m_always = new QCheckBox(QStringLiteral("以后打开文档时始终以此排序方案为准"), this);
    SetCtrlId(m_always, 1057);
    m_always->setChecked(always != 0);
    layout->addWidget(m_always);
    auto* box = new QDialogButtonBox(this);
    SetCtrlId(box->addButton(QStringLiteral("确认(&S)"), QDialogButtonBox::AcceptRole), 1);
    SetCtrlId(box->addButton(QStringLiteral("取消(&X)"), QDialogButtonBox::RejectRole), 2);
    connect(box, &QDialogButtonBox::accepted, this, &CQoOrderDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CQoOrderDlg::reject);
    layout->addWidget(box);
    resize(420, 300);
}

int CQoOrderDlg::CheckAndAccept()
{
    if (!m_grid->ReadScheme())
        return 0;
    m_grid->SetAlways(m_always->isChecked() ? 1 : 0);
    return 1;
}
