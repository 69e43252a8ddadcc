/*
 * Implements a grid control on QTableView, with cells held in its own model and editors laid over
 * the current cell. SetupColumns() builds the content: it asks the column description methods for
 * counts, captions, widths and alignments, fills the rows and then opens an editor. The members
 * m_row, m_col, m_rowSel and m_colSel hold the current cell and the far corner of the selection.
 * SyncView() pushes them to Qt, and two handlers bring user moves back, with m_syncing keeping the
 * two directions apart. Column widths are kept in twips and stored under a name derived from the
 * grid.
 */
#include "controls/grid/MSFlexGrid.h"

#include "controls/grid/GridEditors.h"
#include "controls/grid/GridHost.h"
#include "controls/dialogs/VrlFormView.h"
#include "controls/dialogs/QoDlg.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoRegKey.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace {
// The remembered widths of every grid layout live below one key of the program's settings.
QString GridWidthKey()
{
    return GetAppRegPath() + QStringLiteral("\\GridColumnWidth");
}

// found is false when either the key or the value is missing, which lets SetupColumns() tell
// "nothing saved" from an empty text.
QString ReadGridWidthValue(const QString& name, bool& found)
{
    CQoRegKey key;
    QString text;
    found = key.Open(QoRegRoot::CurrentUser, GridWidthKey()) == QoRegOk && key.QueryString(name, text) == QoRegOk;
    return found ? text : QString();
}

void WriteGridWidthValue(const QString& name, const QString& value)
{
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GridWidthKey(), name, value);
}

// The numbers 0 to 8 run in threes: left, centre, right, and within each top, middle, bottom. So 7
// is right and middle. Anything else becomes left and middle.
Qt::Alignment ToQtAlignment(int a)
{
    Qt::Alignment h = Qt::AlignLeft;
    if (a >= 3 && a <= 5)
        h = Qt::AlignHCenter;
    else if (a >= 6 && a <= 8)
        h = Qt::AlignRight;
    Qt::Alignment v = Qt::AlignVCenter;
    if (a == 0 || a == 3 || a == 6)
        v = Qt::AlignTop;
    else if (a == 2 || a == 5 || a == 8)
        v = Qt::AlignBottom;
    return h | v;
}
} // namespace

CQoGridModel::CQoGridModel(CMSFlexGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

int CQoGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_cells.size()); }

int CQoGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols; }

QVariant CQoGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_cells.size()) || index.column() >= m_cols)
        return {};
    const Cell& cell = m_cells[size_t(index.row())][size_t(index.column())];
    const bool fixed = index.row() < m_grid->m_fixedRows || index.column() < m_grid->m_fixedCols;
    switch (role) {
    case Qt::DisplayRole:
        return cell.text;
    case Qt::TextAlignmentRole: {
        int a = m_grid->AlignmentAt(index.row(), index.column());
        // Alignment 9 depends on the content: a text that parses as a number, such as 12.5, goes
        // to the right, other text to the left.
        if (a == 9) {
            bool isNumber = false;
            cell.text.toDouble(&isNumber);
            return QVariant::fromValue(isNumber ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
        }
        return QVariant::fromValue(ToQtAlignment(a));
    }
    case Qt::BackgroundRole:
        // A colour set on the cell wins over the button colour of the fixed area.
        if (cell.back.isValid())
            return cell.back;
        if (fixed)
            return m_grid->palette().button();
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags CQoGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Fixed cells stay enabled but cannot be selected.
    if (index.row() < m_grid->m_fixedRows || index.column() < m_grid->m_fixedCols)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

CMSFlexGrid::CMSFlexGrid(QWidget* parent) : QTableView(parent), m_model(new CQoGridModel(this))
{
    setModel(m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setMouseTracking(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { OnViewCurrentChanged(current); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnViewSelectionChanged(); });
    // Only resizing by the user is taken over here. Without the m_syncing check a width set by
    // code would be replaced by its rounded pixel value: at 96 dpi, 1000 twips become 66 pixels,
    // and those would come back as 990 twips.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int newSize) {
        if (m_syncing || col < 0 || col >= int(m_colWidths.size()))
            return;
        m_colWidths[size_t(col)] = newSize * 1440 / qMax(1, logicalDpiX());
        BuildColumnWidthText();
    });

    m_edit = new CQoGridEdit(viewport());
    m_combo = new CQoGridComb(viewport());
    m_editBtn = new CQoGridBtn(viewport());
    m_check = new CQoGridCheck(viewport());
    m_codePicker = new CQoGridSet(viewport());
    m_codeBtn = new CQosetBtn(viewport());
    m_combo2 = new CQoGridComb(viewport());
    m_combo2Btn = new CQoGridBtn(viewport());
    m_codeBtn->SetLinkedPicker(m_codePicker);
    m_combo2->setEditable(true);
}

CMSFlexGrid::~CMSFlexGrid() { SaveColumnWidths(); }

void CMSFlexGrid::SaveColumnWidths()
{
    if (m_keepWidths && !m_widthName.isEmpty())
        WriteGridWidthValue(m_widthName, m_widthText);
}

// ---- control access ----

void CMSFlexGrid::SetRows(int rows)
{
    // Cells of rows that remain keep their content. The fixed count and the current row are pulled
    // back into the new range, and the row selection shrinks to the current row.
    rows = qMax(0, rows);
    m_model->beginResetModel();
    m_model->m_cells.resize(size_t(rows));
    for (auto& row : m_model->m_cells)
        row.resize(size_t(m_model->m_cols));
    m_model->endResetModel();
    if (m_fixedRows > rows)
        m_fixedRows = rows;
    m_row = qBound(0, m_row, qMax(0, rows - 1));
    m_rowSel = m_row;
    SyncView();
}

void CMSFlexGrid::SetCols(int cols)
{
    cols = qMax(0, cols);
    m_model->beginResetModel();
    m_model->m_cols = cols;
    for (auto& row : m_model->m_cells)
        row.resize(size_t(cols));
    // New columns start 1000 twips wide with alignment 9, while existing ones keep their values.
    // The loop further down applies the stored widths to the view again after the model reset.
    m_colWidths.resize(size_t(cols), 1000);
    m_colAlignments.resize(size_t(cols), 9);
    m_model->endResetModel();
    if (m_fixedCols > cols)
        m_fixedCols = cols;
    m_col = qBound(0, m_col, qMax(0, cols - 1));
    m_colSel = m_col;
    for (int c = 0; c < cols; ++c)
        SetColWidth(c, m_colWidths[size_t(c)]);
    SyncView();
}

void CMSFlexGrid::SetFixedRows(int n)
{
    m_fixedRows = qBound(0, n, Rows());
    viewport()->update();
}

void CMSFlexGrid::SetFixedCols(int n)
{
    m_fixedCols = qBound(0, n, Cols());
    viewport()->update();
}

// Moving the current row also collapses the selection to one cell. To set a range, call
// SetRowSel() and SetColSel() afterwards, or SetSelection() for all four at once.
void CMSFlexGrid::SetRow(int row)
{
    m_row = m_rowSel = qBound(0, row, qMax(0, Rows() - 1));
    m_colSel = m_col;
    SyncView();
}

void CMSFlexGrid::SetCol(int col)
{
    m_col = m_colSel = qBound(0, col, qMax(0, Cols() - 1));
    m_rowSel = m_row;
    SyncView();
}

void CMSFlexGrid::SetRowSel(int row)
{
    m_rowSel = qBound(0, row, qMax(0, Rows() - 1));
    SyncView();
}

void CMSFlexGrid::SetColSel(int col)
{
    m_colSel = qBound(0, col, qMax(0, Cols() - 1));
    SyncView();
}

QString CMSFlexGrid::TextMatrix(int row, int col) const
{
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols())
        return {};
    return m_model->m_cells[size_t(row)][size_t(col)].text;
}

void CMSFlexGrid::SetTextMatrix(int row, int col, const QString& text)
{
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols())
        return;
    m_model->m_cells[size_t(row)][size_t(col)].text = text;
    const QModelIndex i = m_model->index(row, col);
    emit m_model->dataChanged(i, i);
}

// A cell's own alignment counts only from 0 up; -1 means that the cell follows its column.
// Positions outside the grid give 9.
int CMSFlexGrid::AlignmentAt(int row, int col) const
{
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols())
        return 9;
    const int a = m_model->m_cells[size_t(row)][size_t(col)].alignment;
    return a >= 0 ? a : m_colAlignments[size_t(col)];
}

int CMSFlexGrid::CellAlignment() const { return AlignmentAt(m_row, m_col); }

void CMSFlexGrid::SetCellAlignment(int alignment)
{
    if (m_row >= Rows() || m_col >= Cols())
        return;
    m_model->m_cells[size_t(m_row)][size_t(m_col)].alignment = alignment;
    const QModelIndex i = m_model->index(m_row, m_col);
    emit m_model->dataChanged(i, i);
}

void CMSFlexGrid::SetColAlignment(int col, int alignment)
{
    if (col < 0 || col >= Cols())
        return;
    m_colAlignments[size_t(col)] = alignment;
    viewport()->update();
}

int CMSFlexGrid::ColAlignment(int col) const
{
    return col >= 0 && col < Cols() ? m_colAlignments[size_t(col)] : 9;
}

void CMSFlexGrid::SetCellBackColor(const QColor& color)
{
    if (m_row >= Rows() || m_col >= Cols())
        return;
    m_model->m_cells[size_t(m_row)][size_t(m_col)].back = color;
    const QModelIndex i = m_model->index(m_row, m_col);
    emit m_model->dataChanged(i, i);
}

QColor CMSFlexGrid::CellBackColorAt(int row, int col) const
{
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols())
        return {};
    return m_model->m_cells[size_t(row)][size_t(col)].back;
}

int CMSFlexGrid::ColWidth(int col) const { return col >= 0 && col < Cols() ? m_colWidths[size_t(col)] : 0; }

// A twip is 1/1440 inch, so the pixel width depends on the screen's resolution; the division
// rounds down.
int CMSFlexGrid::TwipsToPixels(int twips) const { return twips * logicalDpiX() / 1440; }

void CMSFlexGrid::SetColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        return;
    m_colWidths[size_t(col)] = qMax(0, twips);
    m_syncing = true;
    setColumnWidth(col, TwipsToPixels(m_colWidths[size_t(col)]));
    m_syncing = false;
}

// Inserts a row with the text in its first column; an index beyond the end appends.
void CMSFlexGrid::AddItem(const QString& text, int index)
{
    index = qBound(0, index, Rows());
    m_model->beginInsertRows(QModelIndex(), index, index);
    std::vector<CQoGridModel::Cell> row(static_cast<size_t>(Cols()));
    if (!row.empty())
        row[0].text = text;
    m_model->m_cells.insert(m_model->m_cells.begin() + index, std::move(row));
    m_model->endInsertRows();
    // The current cell moves down with its row when the new row lands at or above it. During
    // set-up it stays put, as SetupColumns() places it at the end.
    if (m_row >= index && Rows() > 1 && !m_inSetup) {
        ++m_row;
        ++m_rowSel;
    }
    SyncView();
}

void CMSFlexGrid::RemoveItem(int index)
{
    if (index < 0 || index >= Rows())
        return;
    m_model->beginRemoveRows(QModelIndex(), index, index);
    m_model->m_cells.erase(m_model->m_cells.begin() + index);
    m_model->endRemoveRows();
    if (m_fixedRows > Rows())
        m_fixedRows = Rows();
    // Rows below the removed one move up, so positions there are lowered by one and then clamped
    // for the case that the last row went.
    if (m_row > index)
        --m_row;
    if (m_rowSel > index)
        --m_rowSel;
    m_row = qBound(0, m_row, qMax(0, Rows() - 1));
    m_rowSel = qBound(0, m_rowSel, qMax(0, Rows() - 1));
    SyncView();
}

// Shows the current cell and selection in the view. m_syncing silences both handlers meanwhile, so
// moving by code neither closes nor opens an editor; a caller that wants one calls StartCellEdit()
// itself. An empty grid has no index to select.
void CMSFlexGrid::SyncView()
{
    if (Rows() == 0 || Cols() == 0)
        return;
    m_syncing = true;
    QItemSelectionModel* sm = selectionModel();
    const QModelIndex current = m_model->index(m_row, m_col);
    // NoUpdate moves only the current cell; the selection is replaced as a whole by the select()
    // call below.
    sm->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    const QModelIndex tl = m_model->index(qMin(m_row, m_rowSel), qMin(m_col, m_colSel));
    const QModelIndex br = m_model->index(qMax(m_row, m_rowSel), qMax(m_col, m_colSel));
    sm->select(QItemSelection(tl, br), QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

void CMSFlexGrid::OnViewCurrentChanged(const QModelIndex& current)
{
    if (m_syncing || !current.isValid())
        return;
    // The user moved the current cell: the editor of the old cell closes, the new one opens.
    HideCellEditors();
    m_row = m_rowSel = current.row();
    m_col = m_colSel = current.column();
    StartCellEdit();
}

void CMSFlexGrid::OnViewSelectionChanged()
{
    if (m_syncing)
        return;
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    if (sel.isEmpty())
        return;
    // Reduces the selection to its bounding rectangle and takes the edge opposite the current cell
    // as the far corner. With current row 5 and rows 2 to 5 selected, r1 is 2, so m_rowSel becomes
    // 2.
    int r1 = INT_MAX, r2 = -1, c1 = INT_MAX, c2 = -1;
    for (const QModelIndex& i : sel) {
        r1 = qMin(r1, i.row());
        r2 = qMax(r2, i.row());
        c1 = qMin(c1, i.column());
        c2 = qMax(c2, i.column());
    }
    m_rowSel = m_row == r1 ? r2 : r1;
    m_colSel = m_col == c1 ? c2 : c1;
}

// ---- set-up ----

void CMSFlexGrid::CreateGrid()
{
    // The signals are connected once, however often SetupColumns() runs; the row heights below are
    // set each time, so a changed font takes effect.
    if (!m_editorsCreated) {
        m_editorsCreated = true;
        // This must come before the loop over the combo boxes, because a box that is not editable
        // has no line edit to connect to.
        m_combo->setEditable(!m_comboDropList);
        const QList<QWidget*> editors{m_edit, m_combo, m_editBtn, m_check, m_codePicker, m_codeBtn, m_combo2, m_combo2Btn};
        for (QWidget* w : editors)
            w->installEventFilter(this);
        // textEdited reports typing but not setText(), so InsertRow() can put text back without
        // ending the edit. The visibility check ignores an editor that is not open.
        connect(m_edit, &QLineEdit::textEdited, this, [this] {
            if (m_edit->isVisibleTo(viewport()))
                EndCellEdit();
        });
        connect(m_edit, &CQoGridEdit::doubleClicked, this, [this] { OnEditorDblClick(); });
        for (CQoGridComb* combo : {m_combo, m_combo2}) {
            if (combo->lineEdit())
                connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, combo] {
                    if (combo->isVisibleTo(viewport()))
                        OnEditorTextEdited();
                });
            connect(combo, &QComboBox::activated, this, [this, combo](int) {
                if (combo->isVisibleTo(viewport()))
                    OnEditorComboChanged();
            });
            connect(combo, &CQoGridComb::wheelStep, this, &CMSFlexGrid::WheelStep);
        }
        for (CQoGridBtn* btn : {m_editBtn, m_combo2Btn}) {
            connect(btn, &QPushButton::clicked, this, [this, btn] {
                if (btn->isVisibleTo(viewport()))
                    ToggleCheck();
            });
            connect(btn, &CQoGridBtn::wheelStep, this, &CMSFlexGrid::WheelStep);
        }
        connect(m_check, &QCheckBox::clicked, this, [this] {
            if (m_check->isVisibleTo(viewport()))
                ToggleCheck();
        });
        connect(m_check, &CQoGridCheck::wheelStep, this, &CMSFlexGrid::WheelStep);
        connect(m_edit, &CQoGridEdit::wheelStep, this, &CMSFlexGrid::WheelStep);
        // Passing the present picker replaces nothing and only does the wiring that had to wait
        // for m_editorsCreated.
        SetCodePicker(m_codePicker);
    }
    const int h = fontMetrics().height() + 6;
    verticalHeader()->setMinimumSectionSize(h);
    verticalHeader()->setDefaultSectionSize(h);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

// Takes ownership of the picker, which must not be null, and deletes the one before it. The button
// is linked again because it would otherwise point to the deleted picker. Called before
// CreateGrid(), it only swaps; the connections follow there.
void CMSFlexGrid::SetCodePicker(CQoGridSet* picker)
{
    if (picker != m_codePicker) {
        delete m_codePicker;
        m_codePicker = picker;
        m_codePicker->setParent(viewport());
        m_codePicker->hide();
        m_codeBtn->SetLinkedPicker(m_codePicker);
    }
    if (!m_editorsCreated)
        return;
    m_codePicker->installEventFilter(this);
    // UniqueConnection allows a repeated call with the same picker without OnCodePicked() running
    // twice for one pick.
    connect(m_codePicker, &CQoGridSet::codePicked, this, &CMSFlexGrid::OnCodePicked, Qt::UniqueConnection);
    connect(m_codePicker, &CQoGridSet::wheelStep, this, &CMSFlexGrid::WheelStep, Qt::UniqueConnection);
}

// Rebuilds the grid from its descriptions. While m_inSetup is set, InsertRow() takes the fixed
// counts from GetFixedCounts(), since the members are still 0, and the automatic blank row and the
// totals are held back.
void CMSFlexGrid::SetupColumns()
{
    m_inSetup = 1;
    const auto [fc, fr] = GetFixedCounts();
    const int n = GetColumnCount();
    HideCellEditors();
    // With no columns besides the fixed ones there is nothing to show, so the grid is emptied.
    if (n == fc) {
        m_fixedRows = m_fixedCols = 0;
        SetRows(0);
        SetCols(0);
        m_inSetup = 0;
        return;
    }
    m_fixedRows = m_fixedCols = 0;
    m_row = m_col = m_rowSel = m_colSel = 0;
    // Going through zero rows drops the old cells with their texts, colours and alignments.
    SetRows(0);
    SetCols(n);
    SetRows(fr);
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < fr; ++r) {
            m_model->m_cells[size_t(r)][size_t(c)].alignment = -1;
        }
    FillRows();
    // Decided after FillRows() but before the extra rows: a grid that got no data and offers no
    // blank row cannot be edited, even though a row is added below.
    m_readOnly = (!AddsBlankRow() && Rows() <= fr) ? 1 : 0;
    if (AddsBlankRow())
        InsertRow(Rows());
    // Guarantees at least one row below the fixed ones, and puts the total row last. With one
    // fixed row, no data, a blank row and a total row, the count goes from 1 to 2 to 3.
    if (Rows() <= fr || HasTotalRow())
        InsertRow(Rows());
    SetFixedRows(fr);
    SetFixedCols(fc);
    m_inSetup = 0;

    // The name joins the host's prefix, the class name without its first letter and the captions.
    // A grid with other captions therefore does not pick up these widths.
    QString name = ParentPrefix() + QString::fromLatin1(metaObject()->className()).mid(1);
    for (int c = 0; c < Cols(); ++c)
        name += GetColumnDesc(0, c).caption;
    m_widthName = name;
    bool found = false;
    QStringList widths;
    if (m_keepWidths)
        widths = ReadGridWidthValue(m_widthName, found).split(QLatin1Char(';'));

    for (int c = 0; c < Cols(); ++c) {
        CQoGridCol d;
        if (Rows() > fr) {
            d = GetColumnDesc(fr, c);
            SetColAlignment(c, d.alignment);
        }
        CQoGridCol e;
        for (int r = 0; r < Rows(); ++r) {
            int a = 4;
            if (r >= fr) {
                e = GetColumnDesc(r, c);
                a = e.alignment;
            }
            // Fixed rows always get their own alignment 4, centred. A data cell that agrees with
            // its column stores -1 and so follows later changes of the column.
            m_model->m_cells[size_t(r)][size_t(c)].alignment = a != d.alignment || r < fr ? a : -1;
        }
        e = GetColumnDesc(Rows() - 1, c);
        if (fr > 0)
            SetTextMatrix(0, c, e.caption);
        // Saved widths take precedence over the described ones.
        SetColWidth(c, found ? (c < widths.size() ? widths[c].trimmed().toInt() : 0) : e.width);
    }
    // Starts at the first data cell, or at the last row or column if there are fewer.
    m_row = m_rowSel = qMin(fr, Rows() - 1);
    m_col = m_colSel = qMin(fc, Cols() - 1);
    SyncView();
    // The editors must be wired before StartCellEdit() opens one, and the totals wait until
    // m_inSetup is 0, as UpdateTotalRow() does nothing before that.
    CreateGrid();
    HideCellEditors();
    StartCellEdit();
    BuildColumnWidthText();
    UpdateTotalRow();
    if (parentWidget())
        OnCellChanged(fr, fc);
}

// Keeps the widths of one grid class apart for different hosts: in a dialog with template 120 the
// prefix is Dlg120_. The search ends at the window or the nearest form view; any other host gives
// an empty prefix.
QString CMSFlexGrid::ParentPrefix() const
{
    const QWidget* p = parentWidget();
    while (p && !p->isWindow() && !qobject_cast<const CVrlFormView*>(p))
        p = p->parentWidget();
    if (!p)
        return {};
    if (qobject_cast<const CQoDlg*>(p))
        return QStringLiteral("Dlg%1_").arg(ParentResourceId());
    if (qobject_cast<const CVrlFormView*>(p))
        return QStringLiteral("FormView%1_").arg(ParentResourceId());
    return {};
}

int CMSFlexGrid::ParentResourceId() const
{
    for (const QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        if (const auto* dlg = qobject_cast<const CQoDlg*>(p))
            return dlg->TemplateId();
        if (const auto* view = qobject_cast<const CVrlFormView*>(p))
            return view->FormId();
    }
    return 0;
}

// Inserts a row and, if there is a fixed column, numbers it and the rows below. With one fixed
// row, index 3 gets the number 3 and the row after it 4. Without a fixed column the work ends
// after AddItem().
void CMSFlexGrid::InsertRow(int index)
{
    const auto fc = m_fixedCols > 0 || m_inSetup ? GetFixedCounts().first : 0;
    const auto fr = m_inSetup ? GetFixedCounts().second : m_fixedRows;
    AddItem(fc > 0 ? QString::number(index + 1 - fr) : QString(), index);
    if (fc <= 0)
        return;
    for (int k = index + 1; k < Rows(); ++k)
        if (k >= fr)
            SetTextMatrix(k, 0, QString::number(k - fr + 1));
    // SetupColumns() works out the final alignments itself once all rows exist.
    if (m_inSetup) {
        for (int j = 0; j < Cols(); ++j)
            m_model->m_cells[size_t(index)][size_t(j)].alignment = -1;
        return;
    }
    // Typing continues undisturbed when a row is inserted below the cell being edited.
    const int selStart = m_edit->selectionStart();
    // The editor's state is read before the editors close and reopen, so that it can be handed
    // back to the reopened one.
    const int selLen = m_edit->selectedText().size();
    const int cursor = m_edit->cursorPosition();
    const QString typed = m_edit->text();
    const bool editOpen = m_edit->isVisibleTo(viewport());
    HideCellEditors();
    for (int j = 0; j < Cols(); ++j) {
        const int a = GetColumnDesc(index, j).alignment;
        m_model->m_cells[size_t(index)][size_t(j)].alignment = a == ColAlignment(j) ? -1 : a;
    }
    StartCellEdit();
    if (editOpen && m_edit->isVisibleTo(viewport())) {
        m_edit->setText(typed);
        if (selStart >= 0 && selLen > 0)
            m_edit->setSelection(selStart, selLen);
        else
            m_edit->setCursorPosition(cursor);
    }
}

// Leaves out the fixed columns, since a row number alone does not make a row filled.
int CMSFlexGrid::IsRowEmpty(int row) const
{
    for (int c = m_fixedCols; c < Cols(); ++c)
        if (!TextMatrix(row, c).trimmed().isEmpty())
            return 0;
    return 1;
}

int CMSFlexGrid::IsFirstDataColumnEmpty() const
{
    for (int r = m_fixedRows; r < Rows(); ++r)
        if (!TextMatrix(r, 1).trimmed().isEmpty())
            return 0;
    return 1;
}

// The corners may come in any order. Thousands commas are removed first, so 1,200 and 300 add up
// to 1500.
double CMSFlexGrid::SumCells(int c1, int r1, int c2, int r2) const
{
    double sum = 0;
    for (int r = qMin(r1, r2); r <= qMax(r1, r2); ++r)
        for (int c = qMin(c1, c2); c <= qMax(c1, c2); ++c)
            sum += StrToDouble(TextMatrix(r, c).remove(QLatin1Char(',')));
    return sum;
}

double CMSFlexGrid::SumThirdColumn() const { return SumCells(3, m_fixedRows, 3, Rows() - 1); }

// Fills rect, if given, with the ordered corners, and returns 1 only when more than one cell is
// selected. The rectangle is valid in both cases.
int CMSFlexGrid::GetSelectionRect(Rect* rect) const
{
    Rect r{qMin(m_col, m_colSel), qMin(m_row, m_rowSel), qMax(m_col, m_colSel), qMax(m_row, m_rowSel)};
    if (rect)
        *rect = r;
    return (r.c1 != r.c2 || r.r1 != r.r2) ? 1 : 0;
}

void CMSFlexGrid::SetSelection(int col, int row, int endCol, int endRow)
{
    m_col = qBound(0, col, qMax(0, Cols() - 1));
    m_row = qBound(0, row, qMax(0, Rows() - 1));
    m_colSel = qBound(0, endCol, qMax(0, Cols() - 1));
    m_rowSel = qBound(0, endRow, qMax(0, Rows() - 1));
    SyncView();
}

int CMSFlexGrid::IsWholeRowsSelected() const
{
    Rect r;
    // The selection must reach from the first unfixed column to the last. A single cell does not
    // count, because GetSelectionRect() returns 0 for it.
    return GetSelectionRect(&r) && r.c1 == m_fixedCols && r.c2 == Cols() - 1 ? 1 : 0;
}

void CMSFlexGrid::BuildColumnWidthText()
{
    QStringList parts;
    for (int c = 0; c < Cols(); ++c)
        parts << QString::number(ColWidth(c));
    m_widthText = parts.join(QLatin1Char(';'));
}

void CMSFlexGrid::AppendBlankRowIfNeeded()
{
    if (!AddsBlankRow() || m_inSetup)
        return;
    // The new row goes above the total row. With 6 rows including a total, row 4 is the last data
    // row; once it has content, a row is inserted at index 5 and the total moves to 6.
    const int t = HasTotalRow() ? 1 : 0;
    if (m_row == Rows() - 1 - t && !IsRowEmpty(m_row))
        InsertRow(Rows() - t);
}

CQoGridCol CMSFlexGrid::GetColumnDesc(int row, int col)
{
    CQoGridCol d = GetDefaultColumnDesc(row, col);
    // The total row is computed, so it is locked whatever the default description says.
    if (HasTotalRow() && row == Rows() - 1)
        d.locked = 1;
    return d;
}

int CMSFlexGrid::IsCellLocked(int row, int col) { return m_readOnly ? 1 : GetColumnDesc(row, col).locked; }

int CMSFlexGrid::IsRowProtected(int row)
{
    if (AddsBlankRow())
        return row < m_fixedRows ? 1 : 0;
    return 1;
}

QString CMSFlexGrid::GetColumnTotal(int col)
{
    if (Rows() <= 0)
        return {};
    // The range ends at Rows() - 2 so that the total is not added to itself: with 5 rows and one
    // fixed, rows 1 to 3 are summed.
    const double sum = SumCells(col, m_fixedRows, col, Rows() - 2);
    const CQoGridCol d = GetColumnDesc(Rows() - 1, col);
    if (!d.IsNumeric())
        return {};
    QString text = FormatNumberPrefixed(0, d.minDecimals, d.maxDecimals, false, QString(), sum);
    if (!d.thousands)
        text.remove(QLatin1Char(','));
    return text;
}

void CMSFlexGrid::UpdateTotalRow()
{
    if (m_inSetup || !HasTotalRow() || Rows() <= 0)
        return;
    for (int c = m_fixedCols; c < Cols(); ++c)
        SetTextMatrix(Rows() - 1, c, GetColumnTotal(c));
}

// Gives numeric columns without thousands commas, so 1,200 is returned as 1200; other columns keep
// their text.
QString CMSFlexGrid::GetCellValue(int row, int col)
{
    QString text = TextMatrix(row, col);
    if (GetColumnDesc(row, col).IsNumeric())
        text.remove(QLatin1Char(','));
    return text;
}

int CMSFlexGrid::GetTitle(int& id, QString& title)
{
    id = 0;
    title.clear();
    // A service that is not installed counts as no open database, and then there is no title.
    if (!GridHost().isDatabaseOpen || !GridHost().isDatabaseOpen())
        return 0;
    if (GetRegName(id, title))
        return 1;
    // Falls back to the window title of the nearest dialog or form view. Its resource id is
    // shifted by 20000, so 35 becomes 20035.
    const QWidget* p = parentWidget();
    while (p && !qobject_cast<const CQoDlg*>(p) && !qobject_cast<const CVrlFormView*>(p))
        p = p->parentWidget();
    if (!p)
        return 0;
    title = p->windowTitle();
    id = 20000 + ParentResourceId();
    return 1;
}

int CMSFlexGrid::HasTitle()
{
    int id = 0;
    QString title;
    return GetTitle(id, title);
}

// ---- mouse ----

void CMSFlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    BuildColumnWidthText();
    if (event->buttons() & Qt::LeftButton) {
        const QModelIndex i = indexAt(event->position().toPoint());
        // Dragging with the left button onto a fixed cell or out of the cells closes the open
        // editor.
        if (VisibleEditor() && (!i.isValid() || i.row() < m_fixedRows || i.column() < m_fixedCols))
            HideCellEditors();
    }
    QTableView::mouseMoveEvent(event);
}

void CMSFlexGrid::mousePressEvent(QMouseEvent* event)
{
    // A right click only notes the cell, with -1 outside the cells. It does not reach QTableView,
    // so the current cell and the selection stay as they are.
    if (event->button() == Qt::RightButton) {
        const QModelIndex i = indexAt(event->position().toPoint());
        m_rightCol = i.isValid() ? i.column() : -1;
        m_rightRow = i.isValid() ? i.row() : -1;
        event->accept();
        return;
    }
    const QModelIndex i = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    // A click on another cell opens its editor through OnViewCurrentChanged(). A click on the cell
    // that is already current causes no such change, so a closed editor is reopened here.
    if (i.isValid() && i.row() == m_row && i.column() == m_col && !VisibleEditor())
        StartCellEdit();
}

void CMSFlexGrid::wheelEvent(QWheelEvent* event)
{
    WheelStep(event->angleDelta().y() <= 0);
    event->accept();
}

// Both the grid's own wheel events and those of the editors end here, each moving one scroll bar
// step whatever the wheel's delta. The editor closes because its cell has moved away beneath it.
void CMSFlexGrid::WheelStep(bool down)
{
    verticalScrollBar()->triggerAction(down ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
    if (VisibleEditor())
        HideCellEditors();
}
