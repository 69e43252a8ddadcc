/*
 * Shows the archive catalogue as a grid under an optional unit row and turns the operator's edits
 * back into entries. The grid fills itself from the modules' list with the document's remembered
 * choices applied, and entry i stays tied to the i-th row below the fixed ones. Edits live in the
 * cells as text until CollectChoices converts them and hands them to the document. The view
 * registers itself with the document, which finds the grid through it, and passes the archive
 * command on.
 */
#include "sysadmin/QoArchiveView.h"
#include "sysadmin/QoArchiveDoc.h"

#include "controls/app/CtrlIds.h"
#include "controls/grid/GridEditors.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>

namespace {

// Written by FillRows and compared by CollectChoices; a cell holding any other text counts as not
// ticked.
const QString kTick = QString(QChar(0x221A));

// An empty text must give no options: split would return one blank option, and IsCellLocked would
// then open the cell.
QStringList optionsOf(const CQoArchive& entry)
{
    const QString choices = entry.GetStr(CQoArchive::ColChoices);
    return choices.isEmpty() ? QStringList() : choices.split(u';');
}

} // namespace

CQoArchiveGrid::CQoArchiveGrid(CQoArchiveDoc* doc, QWidget* parent) : CMSFlexGrid(parent), m_doc(doc)
{
    SetComboStyleDropList(true);
}

void CQoArchiveGrid::SetupColumns()
{
    CMSFlexGrid::SetupColumns();
    FitLastColumn();
}

CQoGridCol CQoArchiveGrid::GetDefaultColumnDesc(int, int col)
{
    static const struct {
        const char* caption;
        int width;
        int editor;
    } columns[] = {{"", 1000, 0}, {"目录", 8000, 0}, {"选项", 2000, 1}, {"存档否", 2000, 3}};
    // Column numbers outside 0 to 3 take the nearest description, so the table is not read out of
    // range.
    const auto& c = columns[std::clamp(col, 0, 3)];
    CQoGridCol d;
    d.caption = QString::fromUtf8(c.caption);
    d.width = c.width;
    d.editorKind = c.editor;
    d.alignment = col >= 2 ? 4 : 1;
    d.locked = col >= 2 ? 0 : 1;
    return d;
}

int CQoArchiveGrid::IsCellLocked(int row, int col)
{
    if (row < FixedRows())
        return 1;
    const int n = row - FixedRows();
    switch (col) {
    case 3: return 0;
    // The option cell opens for entries that offer options; a row beyond the entries stays locked.
    case 2: return n < m_entries.size() && !optionsOf(m_entries[n]).isEmpty() ? 0 : 1;
    default: return 1;
    }
}

QString CQoArchiveGrid::GetCellValue(int row, int col)
{
    const int n = row - FixedRows();
    // The options differ from entry to entry, so the combo editor is reloaded for the row being
    // read. Locked cells leave it untouched.
    if (col == 2 && n >= 0 && n < m_entries.size() && !IsCellLocked(row, col)) {
        if (CQoGridComb* combo = ComboEditor()) {
            combo->clear();
            combo->addItems(optionsOf(m_entries[n]));
        }
    }
    return CMSFlexGrid::GetCellValue(row, col);
}

void CQoArchiveGrid::FillRows()
{
    for (int c = 0; c < 4; ++c)
        SetTextMatrix(0, c, GetDefaultColumnDesc(0, c).caption);
    // The entries are rebuilt together with the rows, because the other methods find an entry by
    // subtracting the fixed rows from the row number.
    m_entries.clear();
    if (CQoApp* app = GetQoApp())
        app->GetProvidableItems(m_doc ? m_doc->Db() : app->GetDb(), m_entries);
    if (m_doc)
        m_doc->ApplyRemembered(m_entries);
    for (int i = 0; i < m_entries.size(); ++i) {
        const CQoArchive& entry = m_entries[i];
        // The row count before the insertion is the index of the new last row.
        const int row = Rows();
        InsertRow(row);
        SetTextMatrix(row, 0, QString::number(i + 1));
        SetTextMatrix(row, 1, entry.GetStr(CQoArchive::ColName));
        const QStringList options = optionsOf(entry);
        if (!options.isEmpty())
            SetTextMatrix(row, 2, options.value(int(entry.GetLong(CQoArchive::ColChoice))));
        SetTextMatrix(row, 3, entry.GetStr(CQoArchive::ColNeed) == QLatin1String("1") ? kTick : QString());
    }
}

QList<CQoArchive> CQoArchiveGrid::CollectChoices()
{
    for (int i = 0; i < m_entries.size(); ++i) {
        CQoArchive& entry = m_entries[i];
        const int row = FixedRows() + i;
        const QString choices = entry.GetStr(CQoArchive::ColChoices);
        // The cell shows the option's text, while the entry stores its index; an entry without
        // options gets 0.
        entry.GetLong(CQoArchive::ColChoice) = choices.isEmpty() ? 0 : ArchiveChoiceIndex(choices, TextMatrix(row, 2));
        entry.GetStr(CQoArchive::ColNeed) = TextMatrix(row, 3) == kTick ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (m_doc)
        m_doc->Remember(m_entries);
    return m_entries;
}

void CQoArchiveGrid::FitLastColumn()
{
    const QWidget* host = parentWidget();
    if (!host || Cols() < 4)
        return;
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // Pixels become twips, less a 40 pixel margin. At 96 dpi a host 1000 pixels wide gives 14400;
    // the default first three columns take 11000, so column 3 gets 3400. At 800 pixels 400 is left
    // and the width stays.
    int room = int((host->width() - 40) * 1440 / dpi);
    for (int c = 0; c < 3; ++c)
        room -= ColWidth(c);
    if (room > 1000)
        SetColWidth(3, room);
}

// ----------------------------------------------------------------------------- the view

CQoArchiveView::CQoArchiveView(CQoArchiveDoc* doc, QWidget* parent)
    : CAppFormView(kFormId, doc, parent), m_archiveDoc(doc)
{
    m_unitRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_unitRow);
    row->setContentsMargins(8, 6, 8, 0);
    auto* label = new QLabel(QStringLiteral("单位："), m_unitRow);
    SetCtrlId(label, 2000);
    auto* combo = new QComboBox(m_unitRow);
    SetCtrlId(combo, 2001);
    combo->setMinimumWidth(220);
    row->addWidget(label);
    row->addWidget(combo);
    row->addStretch();
    m_grid = new CQoArchiveGrid(doc, this);
    SetCtrlId(m_grid, kGridId);
    // From here on the document can reach the grid; the destructor undoes this, so the document
    // must outlive the view.
    if (doc)
        doc->AddView(this);
}

CQoArchiveView::~CQoArchiveView()
{
    if (m_archiveDoc)
        m_archiveDoc->RemoveView(this);
}

void CQoArchiveView::OnInitialUpdate()
{
    CAppFormView::OnInitialUpdate();
    // Must precede layoutGrid, which reads the selector's state to decide whether the unit row is
    // shown.
    InitUnitSelector(QStringLiteral("全部"));
    m_grid->SetupColumns();
    layoutGrid();
}

void CQoArchiveView::layoutGrid()
{
    // Without a unit selection the grid takes the unit row's place.
    const bool unitShown = UnitSelectorState() != 0 && FindCtrl(this, 2001) && FindCtrl(this, 2001)->isVisibleTo(this);
    const int top = unitShown ? m_unitRow->sizeHint().height() + 4 : 0;
    m_unitRow->setGeometry(0, 0, width(), top);
    m_unitRow->setVisible(unitShown);
    // A view lower than the unit row would otherwise give a negative height.
    m_grid->setGeometry(0, top, width(), std::max(0, height() - top));
    m_grid->FitLastColumn();
}

void CQoArchiveView::resizeEvent(QResizeEvent* event)
{
    CAppFormView::resizeEvent(event);
    layoutGrid();
}

bool CQoArchiveView::OnViewCommand(int commandId)
{
    if (commandId == CQoArchiveDoc::kArchiveCommand && m_archiveDoc) {
        // The command counts as handled even when the archive is refused or cancelled.
        m_archiveDoc->OnArchive();
        return true;
    }
    return CAppFormView::OnViewCommand(commandId);
}

bool CQoArchiveView::OnViewCommandEnabled(int commandId, bool* enabled)
{
    if (commandId == CQoArchiveDoc::kArchiveCommand) {
        if (enabled)
            *enabled = true;
        return true;
    }
    return CAppFormView::OnViewCommandEnabled(commandId, enabled);
}
