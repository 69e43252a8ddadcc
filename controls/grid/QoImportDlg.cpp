/*
 * Reads an Excel sheet into rows of values and lets the user map its columns to the import columns
 * a caller wants. OnChooseFile drives the work: ReadImportFile fills the rows, GuessLayout
 * proposes the name row, the last row and the assignments, and the combos then show that proposal.
 * The grid object holds the shared state, and the dialog reads and changes it directly. Sheet rows
 * and columns count from 0, while in the grid row 0 holds captions, row 1 the assignments and
 * column 0 the row numbers, so sheet cell (r, c) on page 0 sits at (r + 2, c + 1). CheckAndAccept
 * finally reads the assignments back from grid row 1 into each column's width.
 */
#include "controls/grid/QoImportDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/export/ExcelWorkbook.h"
#include "controls/grid/GridEditors.h"
#include "controls/grid/GridHost.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/CellNames.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/LooseCompare.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kBodyColor = 7582426;  // light orange
constexpr int kWhite = 16777215;

// The lowest byte of a COLORREF is red, the reverse of the usual RGB order. For example 7582426 is
// 0x73B2DA, which gives red 218, green 178 and blue 115.
QColor FromColorRef(int color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QString RightTrimmed(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

// In the list of wanted columns, computed means that the column may stay unassigned.
bool IsRequired(const CQoDbCol& column) { return !column.computed; }
} // namespace

// ---- reading ----

bool ReadImportFile(QString& path, QList<CQoImportRow>& rows)
{
    // The current folder is noted before the file dialog opens and put back after a choice, so
    // that browsing to a workbook does not redirect relative paths elsewhere in the program.
    const QString folder = QDir::currentPath();
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("ImportFromFile"), path);
    if (!GridHost().askOpenFile ||
        !GridHost().askOpenFile(QStringLiteral("选择资源文件"),
                                QStringLiteral("Excel表格文档(*.xls;*.xlsx)|*.xls;*.xlsx||"), path))
        return false;
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("ImportFromFile"), path);
    QDir::setCurrent(folder);

    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        QoShowMessage(QStringLiteral("资源文件：“%1”不存在！").arg(path), QoMsgKind::Error);
        return false;
    }
    QList<CQords> sheet;
    if (!ReadExcelSheet(sheet, path))
        return false;
    // Rows are collected in a local list and handed over only at the end, so a failed read leaves
    // the caller's rows as they were. The path, by contrast, may already have changed, so
    // OnChooseFile passes a copy.
    QList<CQoImportRow> read;
    read.reserve(sheet.size());
    for (const CQords& record : sheet) {
        CQoImportRow row = record.GetValues();
        for (CQov& value : row)
            if (value.IsTextClass())
                value = CQov(RightTrimmed(value.ToText()));
        read.append(row);
    }
    rows = std::move(read);
    return true;
}

// ---- the grid ----

CQoImport0Grid::CQoImport0Grid(CQoImportDlg* owner, QWidget* parent) : CMSFlexGrid(parent), m_owner(owner)
{
    SetComboStyleDropList(true);
}

// Keeps the number of cells on a page within m_cellBudget: with 300000 cells and 20 columns a page
// has 15000 rows. Without columns there is nothing to divide by, and the budget itself is the row
// count.
int CQoImport0Grid::GetRowsPerPage() const
{
    // At least one row, whatever the width of the sheet.
    return m_columnCount > 0 ? qMax(1, m_cellBudget / m_columnCount) : qMax(1, m_cellBudget);
}

// Rounds up by dividing n - 1: at 15000 rows per page, 15000 rows make 1 page and 15001 make 2. An
// empty sheet still has one page, because -1 divided by the default budget truncates to 0.
int CQoImport0Grid::GetPageCount() const { return (int(m_rows.size()) - 1) / GetRowsPerPage() + 1; }

int CQoImport0Grid::GetRowsOnPage() const
{
    const int n = int(m_rows.size());
    if (n == 0)
        return 0;
    const int perPage = GetRowsPerPage();
    if (m_page < GetPageCount() - 1)
        return perPage;
    // Taking the remainder of n - 1 keeps a full last page full: with 15000 rows per page, 30000
    // rows leave 14999 + 1 = 15000, where a plain n % perPage would give 0.
    return (n - 1) % perPage + 1;
}

// FillRows, the combo list and CheckAndAccept must agree on this text, since an assignment is
// recognised by comparing it with the cell. Change its form here and nowhere else.
QString CQoImport0Grid::AssignmentText(int index) const
{
    const CQoDbCol& column = m_columns.at(index);
    return IsRequired(column) ? column.caption + QLatin1Char('*') : column.caption;
}

// Starts from scratch, so earlier assignments and the page are lost. Needs m_columns and m_rows to
// be filled, and sets m_columnCount, on which all the paging arithmetic depends.
void CQoImport0Grid::GuessLayout()
{
    for (CQoDbCol& column : m_columns)
        column.width = -1;
    m_nameRow = m_lastRow = -1;
    m_page = 0;

    m_columnCount = 0;
    for (const CQoImportRow& row : m_rows)
        m_columnCount = qMax(m_columnCount, int(row.size()));
    // Short rows are padded to the widest one, because the code below and FillRows index each row
    // up to m_columnCount without checking its size.
    for (CQoImportRow& row : m_rows)
        while (row.size() < m_columnCount)
            row.append(CQov());

    int codeCol = -1, nameCol = -1;
    // The first row in which at least one caption matches becomes the name row. That row is
    // searched for all the columns before the loop stops, so the assignments come from a single
    // row. With no match m_nameRow stays -1.
    for (int r = 0; r < m_rows.size() && m_nameRow < 0; ++r) {
        bool assigned = false;
        for (CQoDbCol& column : m_columns) {
            if (column.width >= 0)
                continue;
            for (int c = 0; c < m_columnCount; ++c) {
                if (m_owner && m_owner->MatchesCaption(column, m_rows[r][c].ToText())) {
                    column.width = c;
                    assigned = true;
                    if (column.kind == QoKindCode)
                        codeCol = c;
                    else if (column.kind == QoKindName)
                        nameCol = c;
                    break;
                }
            }
        }
        if (assigned)
            m_nameRow = r;
    }

    // Searches upwards for the last row that looks like data, passing over trailing notes and
    // totals. A row is skipped when its name cell is empty, or when its code cell is empty or
    // holds wide characters. A test applies only if its column was found; with neither found, the
    // bottom row is taken. If no row below the names qualifies, m_lastRow stays -1.
    for (int r = int(m_rows.size()) - 1; r > m_nameRow; --r) {
        const CQoImportRow& row = m_rows[r];
        if (nameCol >= 0 && row[nameCol].ToText().isEmpty())
            continue;
        if (codeCol >= 0) {
            const QString code = row[codeCol].ToText();
            if (code.isEmpty() || (GetCharClassMask(code) & QoCharWide))
                continue;
        }
        m_lastRow = r;
        break;
    }
}

// Rebuilds the current page, taking the assignment row from the widths. With 15000 rows per page,
// sheet row 15003 is on page 1: it lands in grid row 15003 - 15000 + 2 = 5 and is numbered 15004
// in column 0.
void CQoImport0Grid::FillRows()
{
    const int perPage = GetRowsPerPage();
    SetRows(GetRowsOnPage() + 2);
    SetCols(m_columnCount + 1);
    SetTextMatrix(1, 0, QStringLiteral("　"));
    for (int c = 0; c < m_columnCount; ++c) {
        QString text;
        for (int k = 0; k < m_columns.size(); ++k)
            if (m_columns[k].width == c) {
                text = AssignmentText(k);
                break;
            }
        SetTextMatrix(1, c + 1, text);
    }
    const int first = m_page * perPage;
    for (int r = first; r < m_rows.size() && r < first + perPage; ++r) {
        const int gridRow = r - first + 2;
        SetTextMatrix(gridRow, 0, QString::number(r + 1));
        for (int c = 0; c < m_columnCount; ++c)
            SetTextMatrix(gridRow, c + 1, m_rows[r][c].ToText());
    }
    ColorBodyRows(m_nameRow, m_lastRow, kBodyColor);
}

// The range excludes first and includes last, and is clipped to the current page. On page 0 with
// name row 2 and last row 9, sheet rows 3 to 9 are coloured, which are grid rows 5 to 11.
void CQoImport0Grid::ColorBodyRows(int first, int last, int color)
{
    const int perPage = GetRowsPerPage();
    const int pageFirst = m_page * perPage;
    // Cell colours are set through the current cell, so the loop moves the cursor; its old
    // position is restored afterwards, limited to the grid's present size.
    const int oldRow = Row(), oldCol = Col();
    for (int r = qMax(first + 1, pageFirst); r <= last && r < pageFirst + perPage; ++r) {
        const int gridRow = r - pageFirst + 2;
        if (gridRow >= Rows())
            break;
        for (int c = 1; c < Cols(); ++c) {
            SetRow(gridRow);
            SetCol(c);
            SetCellBackColor(FromColorRef(color));
        }
    }
    SetRow(qMin(oldRow, Rows() - 1));
    SetCol(qMin(oldCol, Cols() - 1));
}

// Cells are locked by default. The assignment row gets a combo, and sheet rows open for editing
// only strictly after the name row and up to the last row, and only when both are known.
CQoGridCol CQoImport0Grid::GetDefaultColumnDesc(int row, int col)
{
    CQoGridCol d;
    if (col == 0) {
        d.width = 700;
        d.alignment = 4;
        return d;
    }
    d.width = 1500;
    d.caption = ColumnLetters(col - 1);
    if (row == 1) {
        d.locked = 0;
        d.editorKind = 1;
    } else if (row >= 2 && m_nameRow >= 0 && m_lastRow >= 0) {
        const int sheetRow = row - 2 + m_page * GetRowsPerPage();
        if (sheetRow > m_nameRow && sheetRow <= m_lastRow)
            d.locked = 0;
    }
    return d;
}

// Asking for an assignment cell also refills the combo's list, with its signals blocked so that
// the refill is not taken for a choice. The leading empty item lets the user withdraw an
// assignment.
QString CQoImport0Grid::GetCellValue(int row, int col)
{
    const QString text = CMSFlexGrid::GetCellValue(row, col);
    if (row == 1 && col > 0 && ComboEditor()) {
        CQoGridComb* combo = ComboEditor();
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItem(QString());
        for (int k = 0; k < m_columns.size(); ++k)
            combo->addItem(AssignmentText(k));
    }
    return text;
}

// Writes a correction back to m_rows, so that it survives a page change and reaches the caller.
// The value is stored as text, whatever it was before. Row 1 is left out: CheckAndAccept reads the
// assignments from the grid itself.
void CQoImport0Grid::OnCellChanged(int row, int col)
{
    if (row < 2 || col < 1 || col > m_columnCount)
        return;
    const int sheetRow = row - 2 + m_page * GetRowsPerPage();
    if (sheetRow < m_rows.size())
        m_rows[sheetRow][col - 1] = CQov(TextMatrix(row, col));
}

// ---- the dialog ----

CQoImportDlg::CQoImportDlg(QWidget* parent, CQodbs* db) : CQoVrlDlg(872, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("从Excel文件中导入"));
    auto* fileLabel = new QLabel(QStringLiteral("&R.资源文件："), this);
    m_pathEdit = new QLineEdit(this);
    fileLabel->setBuddy(m_pathEdit);
    auto* chooseButton = new QPushButton(QStringLiteral("…"), this);
    m_textLabel = new QLabel(this);
    m_textLabel->setWordWrap(true);
    m_grid = new CQoImport0Grid(this, this);
    m_nameLabel = new QLabel(QStringLiteral("栏名行："), this);
    m_nameCombo = new QComboBox(this);
    m_lastLabel = new QLabel(QStringLiteral("末行："), this);
    m_lastCombo = new QComboBox(this);
    m_pageLabel = new QLabel(QStringLiteral("页次："), this);
    m_pageCombo = new QComboBox(this);
    m_importButton = new QPushButton(QStringLiteral("&S.导入"), this);
    auto* cancelButton = new QPushButton(QStringLiteral("&X.取消"), this);

    SetCtrlId(chooseButton, 1154);
    SetCtrlId(fileLabel, 1152);
    SetCtrlId(m_pathEdit, 1153);
    SetCtrlId(m_textLabel, 1151);
    SetCtrlId(m_grid, 1068);
    SetCtrlId(m_nameLabel, 1155);
    SetCtrlId(m_nameCombo, 1244);
    SetCtrlId(m_lastLabel, 1156);
    SetCtrlId(m_lastCombo, 1245);
    SetCtrlId(m_pageLabel, 1157);
    SetCtrlId(m_pageCombo, 1246);
    SetCtrlId(m_importButton, 1);
    SetCtrlId(cancelButton, 2);

    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(m_pathEdit, 1);
    fileRow->addWidget(chooseButton);
    layout->addLayout(fileRow);
    layout->addWidget(m_textLabel);
    layout->addWidget(m_grid, 1);
    auto* bottom = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(m_nameLabel), static_cast<QWidget*>(m_nameCombo),
                       static_cast<QWidget*>(m_lastLabel), static_cast<QWidget*>(m_lastCombo),
                       static_cast<QWidget*>(m_pageLabel), static_cast<QWidget*>(m_pageCombo)})
        bottom->addWidget(w);
    bottom->addStretch(1);
    bottom->addWidget(m_importButton);
    bottom->addWidget(cancelButton);
    layout->addLayout(bottom);
    resize(720, 480);

    // Until a file has been read, only the file line, the explanatory text and the buttons make
    // sense; OnChooseFile brings up the rest.
    m_grid->hide();
    for (QWidget* w : {static_cast<QWidget*>(m_nameLabel), static_cast<QWidget*>(m_nameCombo),
                       static_cast<QWidget*>(m_lastLabel), static_cast<QWidget*>(m_lastCombo),
                       static_cast<QWidget*>(m_pageLabel), static_cast<QWidget*>(m_pageCombo)}) {
        w->hide();
        w->setEnabled(false);
    }

    connect(chooseButton, &QPushButton::clicked, this, [this] { OnChooseFile(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_importButton, &QPushButton::clicked, this, [this] { OnOK(); });
    // A pick-only combo reports its choice once the list closes.
    connect(m_nameCombo, &QComboBox::activated, this, [this] { OnRowComboCloseUp(); });
    connect(m_lastCombo, &QComboBox::activated, this, [this] { OnRowComboCloseUp(); });
    connect(m_pageCombo, &QComboBox::activated, this, [this] { OnPageComboCloseUp(); });
}

void CQoImportDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    m_importButton->show();
}

void CQoImportDlg::SetText(const QString& text) { m_textLabel->setText(text); }

int CQoImportDlg::MatchesCaption(const CQoDbCol& column, const QString& text)
{
    return CompareTextLoose(column.caption, text) == 0 ? 1 : 0;
}

// Does nothing to the dialog until the read has succeeded. GuessLayout must run before the page
// list is built, because the page count depends on the column count it finds.
void CQoImportDlg::OnChooseFile()
{
    QString path = m_pathEdit->text();
    QList<CQoImportRow> rows;
    if (!ReadImportFile(path, rows))
        return;
    m_path = path;
    m_pathEdit->setText(path);
    CQoWaitWnd wait;
    m_grid->m_rows = std::move(rows);
    m_grid->GuessLayout();

    const int n = int(m_grid->m_rows.size());
    QStringList numbers;
    numbers.reserve(n);
    // Items run from 1 without gaps, so a combo's index is the 0-based sheet row itself.
    for (int i = 1; i <= n; ++i)
        numbers << QString::number(i);
    for (QComboBox* combo : {m_nameCombo, m_lastCombo}) {
        combo->clear();
        combo->addItems(numbers);
    }
    m_pageCombo->clear();
    for (int p = 1; p <= m_grid->GetPageCount(); ++p)
        m_pageCombo->addItem(QString::number(p));
    m_grid->m_page = 0;

    ShowSheetControls(m_grid->GetPageCount() > 1);
    m_textLabel->setEnabled(false);
    m_textLabel->hide();
    m_grid->setEnabled(true);
    m_grid->show();
    m_importButton->show();

    m_grid->SetupColumns();
    m_grid->setFocus();
    // Filling an empty combo selects its first item, so the proposed rows are set last. An index
    // of -1 leaves the combo blank, which shows that nothing was found. Setting an index in code
    // does not emit activated, so the handlers stay quiet.
    m_nameCombo->setCurrentIndex(m_grid->m_nameRow);
    m_lastCombo->setCurrentIndex(m_grid->m_lastRow);
    m_pageCombo->setCurrentIndex(m_grid->m_page);
}

void CQoImportDlg::ShowSheetControls(bool pages)
{
    for (QWidget* w : {static_cast<QWidget*>(m_nameLabel), static_cast<QWidget*>(m_nameCombo),
                       static_cast<QWidget*>(m_lastLabel), static_cast<QWidget*>(m_lastCombo)}) {
        w->setEnabled(true);
        w->show();
    }
    for (QWidget* w : {static_cast<QWidget*>(m_pageLabel), static_cast<QWidget*>(m_pageCombo)}) {
        w->setEnabled(pages);
        w->setVisible(pages);
    }
}

void CQoImportDlg::OnRowComboCloseUp()
{
    const int nameRow = m_nameCombo->currentIndex();
    const int lastRow = m_lastCombo->currentIndex();
    if (nameRow != m_grid->m_nameRow || lastRow != m_grid->m_lastRow) {
        // The old body must be whitened while the old limits are still stored. If the name row
        // moves from 2 to 3, sheet row 3 would otherwise keep its body colour.
        m_grid->ColorBodyRows(m_grid->m_nameRow, m_grid->m_lastRow, kWhite);
        m_grid->m_nameRow = nameRow;
        m_grid->m_lastRow = lastRow;
        m_grid->ColorBodyRows(nameRow, lastRow, kBodyColor);
    }
    m_grid->setFocus();
}

void CQoImportDlg::OnPageComboCloseUp()
{
    const int page = m_pageCombo->currentIndex();
    if (page >= 0 && page != m_grid->m_page) {
        // The page must be set before the grid is rebuilt, since FillRows and GetDefaultColumnDesc
        // work out their sheet rows from it.
        m_grid->m_page = page;
        m_grid->SetupColumns();
    }
    m_grid->setFocus();
}

// Returns 0, the refusal value of CheckAndAccept, so that a check can report and leave in one
// statement.
int CQoImportDlg::Fail(const QString& text, QWidget* focus)
{
    if (CQodbs* db = Db()) {
        db->SetErrorText(text);
        db->ShowLastError();
    } else {
        QoShowMessage(text, QoMsgKind::Error);
    }
    if (focus)
        focus->setFocus();
    return 0;
}

// Returns 1 only when the rows and all assignments hold. The name row must lie strictly before the
// last row, so at least one body row remains. After a refusal some widths may be new and others
// old, so they count only after a 1.
int CQoImportDlg::CheckAndAccept()
{
    if (m_grid->m_rows.isEmpty())
        return Fail(QStringLiteral("没有有效的数据行"), m_grid);
    // An assignment still open in its editor counts.
    if (m_grid->EditEditor() && m_grid->VisibleEditor())
        m_grid->EndCellEdit();
    if (m_grid->m_nameRow < 0)
        return Fail(QStringLiteral("没有指定栏名行"), m_nameCombo);
    if (m_grid->m_lastRow < 0)
        return Fail(QStringLiteral("没有指定正文的末行"), m_lastCombo);
    if (m_grid->m_nameRow >= m_grid->m_lastRow)
        return Fail(QStringLiteral("栏名行应该在正文末行前"), m_lastCombo);

    // Turns the texts of the assignment row back into widths: a column's text found in grid column
    // 3 gives width 2. Each width is reset first, so a repeated attempt does not mistake its
    // earlier result for a duplicate.
    for (int k = 0; k < m_grid->m_columns.size(); ++k) {
        CQoDbCol& column = m_grid->m_columns[k];
        column.width = -1;
        const QString text = m_grid->AssignmentText(k);
        for (int c = 0; c < m_grid->m_columnCount; ++c) {
            // An empty assignment cell assigns nothing, even to a column without caption.
            if (text.isEmpty() || m_grid->TextMatrix(1, c + 1) != text)
                continue;
            if (column.width >= 0) {
                // Moves the cursor to the second cell carrying the same assignment, so the user
                // sees which one to change.
                m_grid->SetRow(1);
                m_grid->SetCol(c + 1);
                return Fail(text + QStringLiteral("，被重复指定"), m_grid);
            }
            column.width = c;
        }
        if (column.width < 0 && IsRequired(column))
            return Fail(QStringLiteral("没有必选栏：") + column.caption, m_grid);
    }
    return 1;
}
