/*
 * Runs a form view's in-cell value list, its context menu and the loading of tab-separated text
 * into new rows. LookupCellValue and SelectCellValue empty the shared list box and go through
 * ChooseCellValue, which asks GetValueList whether there is a list and has ShowValueList place it
 * by the cell. HandleValueListKey then steers the open list from the view's keys, and
 * AcceptValueListChoice writes the chosen entry back. The methods that write cells do so only in
 * edit mode and set m_modified afterwards.
 */
#include "views/FormView.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/lists/QoTreeCtrl.h"
#include "documents/VrlDoc.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/CheckInputFormat.h"
#include "foundation/util/QoRegKey.h"
#include "foundation/util/QoStdioFile.h"
#include "foundation/util/TabText.h"
#include "views/FormAreas.h"
#include "views/TextFileFolder.h"
#include "views/ViewCommandIds.h"
#include "views/ViewListBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QMenu>
#include <QScrollBar>

// ----------------------------------------------------------------------------- the value list

CViewListBox* CQoFormView::ValueListBox()
{
    if (!m_listBox)
        m_listBox = new CViewListBox(this);
    return m_listBox;
}

bool CQoFormView::IsValueListVisible() const
{
    return m_listBox && m_listBox->isVisible();
}

void CQoFormView::HideValueList(bool giveFocus)
{
    if (m_listBox && m_listBox->isVisible()) {
        m_listBox->hide();
        m_listBox->setEnabled(false);
    }
    if (giveFocus)
        setFocus(Qt::OtherFocusReason);
}

// The base offers no list: it ignores its arguments and returns 0. An override that returns
// nonzero gets its list shown; one that returns 0 can still set the second argument, which
// ChooseCellValue passes on as its own result.
int CQoFormView::GetValueList(int, int&, QSize&, int, int, const QString&)
{
    return 0;
}

// Returns 1 when the list was opened, otherwise whatever GetValueList left in result. A size left
// at -1 by -1 makes ShowValueList use its defaults of 150 by 200.
int CQoFormView::ChooseCellValue(int mode, int row, int column, const QString& area)
{
    int result = 0;
    QSize size(-1, -1);
    if (!GetValueList(mode, result, size, row, column, area))
        return result;
    ShowValueList(size.width(), size.height(), row, column, area);
    return 1;
}

// Strips leading blanks, tabs and line ends only: "  12 " becomes "12 ". The return value tells
// AcceptValueListChoice whether to go on; 0 would drop the choice.
int CQoFormView::NormalizeInput(QString& text)
{
    int i = 0;
    while (i < text.size()
           && (text[i] == u' ' || text[i] == u'\n' || text[i] == u'\r' || text[i] == u'\t'))
        ++i;
    text.remove(0, i);
    return 1;
}

// The result reaches HandleValueListKey, where nonzero means Enter is used up and 0 lets the key
// go on. The list is cleared first so that entries for an earlier cell cannot remain.
int CQoFormView::LookupCellValue()
{
    ValueListBox()->clear();
    return ChooseCellValue(1, m_cursorRow, m_cursorColumn, m_cursorArea);
}

void CQoFormView::SelectCellValue()
{
    ValueListBox()->clear();
    ChooseCellValue(0, m_cursorRow, m_cursorColumn, m_cursorArea);
}

// Keeps list sizes per user in the registry. A body cell's value name leaves out the row, so the
// rows of a column share one size: flag 3 and column 2 give "3-2". Header and footer names carry
// the row too. Other areas have no stored size and return false.
bool CQoFormView::LoadOrSaveListSize(int row, int column, const QString& area, bool load, QSize& size)
{
    const QString a = NormalizeAreaName(area);
    QString name;
    if (a == kText)
        name = QStringLiteral("%1-%2").arg(m_nFlag).arg(column);
    else if (a == kHead || a == kFoot)
        name = QStringLiteral("%1%2-%3-%4").arg(a == kHead ? u'H' : u'F').arg(m_nFlag).arg(row).arg(column);
    else
        return false;
    const QString key = GetKelApp()->GetRegistryPath() + QStringLiteral("\\ViewListBox");
    CQoRegKey reg;
    if (!load)
        return reg.WriteString(QoRegRoot::CurrentUser, key, name,
                               QStringLiteral("%1 %2").arg(size.width()).arg(size.height()));
    QString text;
    if (!reg.ReadString(QoRegRoot::CurrentUser, key, name, text))
        return false;
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    bool okWidth = false, okHeight = false;
    const int width = parts.value(0).toInt(&okWidth);
    const int height = parts.value(1).toInt(&okHeight);
    // Accepts just two whole numbers: "150 200" is taken, while "150" or "150 x" leaves size
    // untouched and counts as nothing stored.
    if (parts.size() != 2 || !okWidth || !okHeight)
        return false;
    size = QSize(width, height);
    return true;
}

void CQoFormView::ShowValueList(int width, int height, int row, int column, const QString& area)
{
    CViewListBox* list = ValueListBox();
    list->m_placing = true;
    list->setFont(qFontOf(NormalizeAreaName(area), false));
    QSize size(width, height);
    QSize stored;
    if (LoadOrSaveListSize(row, column, area, true, stored))
        size = stored;
    if (size.width() < 0)
        size.setWidth(150);
    if (size.height() < 0)
        size.setHeight(200);
    const QRect client = viewport()->rect();
    if (!stored.isValid() && list->count() > 0) {
        // A size the program proposes never cuts its entries: as wide as the widest, as high
        // as all of them, as far as the view has room.
        const int frame = 2 * list->frameWidth();
        const int wide = list->sizeHintForColumn(0) + frame + 4;
        // With 5 entries of 18 pixels and a frame width of 1, high is 90 + 2 = 92, which lifts a
        // proposed height of 60 to 92. Forty entries would need 722, but the entries can raise the
        // height to no more than 200.
        const int high = list->count() * list->sizeHintForRow(0) + frame;
        size = size.expandedTo(QSize(wide, qMin(high, 200))).boundedTo(client.size());
    }
    QoViewDC dc;
    dc.firstRow = verticalScrollBar()->value();
    QRect cell = CellRect(row, column, area, dc);
    // CellRect learns the first visible row through dc but not the sideways scroll, which is taken
    // off here.
    cell.translate(-horizontalScrollBar()->value(), 0);
    int x = cell.left();
    // right() is the last pixel inside, hence the + 1: in a view 800 wide, a list of 150 at a cell
    // starting at 700 would end at 850 and so moves left to 650.
    if (x + size.width() > client.right() + 1)
        x = client.right() + 1 - size.width();
    x = qMax(x, client.left());
    const int below = client.bottom() - cell.bottom();
    const int above = cell.top() - client.top();
    // Opens on the side with more room, and below when both are equal.
    int y = below < above ? cell.top() - size.height() : cell.bottom() + 1;
    // Where neither side has the room, the list covers the cell rather than leave the view.
    y = qBound(client.top(), y, client.bottom() + 1 - size.height());
    const QRect placed = QRect(QPoint(x, y), size).intersected(client);
    list->setGeometry(placed);
    // The entry showing the cell's text, else the first.
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(row, column, area, text, type, length, extra, 0);
    const QList<QListWidgetItem*> same = list->findItems(text, Qt::MatchExactly);
    list->setCurrentRow(same.isEmpty() ? 0 : list->row(same.first()));
    list->setEnabled(true);
    list->show();
    list->raise();
    list->setFocus(Qt::OtherFocusReason);
    list->m_placing = false;
}

void CQoFormView::AcceptValueListChoice(int row, int column, const QString& area)
{
    if (!m_listBox || !m_listBox->currentItem())
        return;
    QString text = m_listBox->currentItem()->text();
    // The text was copied above, as hiding comes before the write. The list closes even when the
    // view is not in edit mode; then nothing is stored.
    HideValueList(true);
    if (!m_editMode || !NormalizeInput(text))
        return;
    SetCellText(row, column, area, text);
    CommitCellText(row, column, area, text);
    m_modified = true;
    SetCurrentCell(row, column, int(text.size()), area, 1, 0, 0);
    viewport()->update();
}

// Copies into an empty editable body cell the first text found in its column, searching up to the
// top before searching down. With the cursor on row 4 of 7 the order is 3, 2, 1, 0, 5, 6, so a row
// far above wins over the one right below. A cell that already has text is left alone.
void CQoFormView::FillFromNearestRow()
{
    const QString area = NormalizeAreaName(m_cursorArea);
    if (!m_editMode || area != kText || !IsCellEditable(m_cursorRow, m_cursorColumn, area))
        return;
    QString text, type;
    int length = 0, extra = 0;
    GetCellEditInfo(m_cursorRow, m_cursorColumn, area, text, type, length, extra, 0);
    if (!text.isEmpty())
        return;
    QList<int> order;
    for (int r = m_cursorRow - 1; r >= 0; --r)
        order << r;
    for (int r = m_cursorRow + 1; r < m_layout.bodyRows; ++r)
        order << r;
    for (int r : order) {
        GetCellEditInfo(r, m_cursorColumn, area, text, type, length, extra, 0);
        if (text.isEmpty())
            continue;
        SetCellText(m_cursorRow, m_cursorColumn, area, text);
        CommitCellText(m_cursorRow, m_cursorColumn, area, text);
        m_modified = true;
        SetCurrentCell(m_cursorRow, m_cursorColumn, int(text.size()), area, 1, 0, 0);
        viewport()->update();
        return;
    }
}

bool CQoFormView::HandleValueListKey(QKeyEvent* event)
{
    const int key = event->key();
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (IsValueListVisible()) {
        if (enter) {
            AcceptValueListChoice(m_cursorRow, m_cursorColumn, m_cursorArea);
            return true;
        }
        if (key == Qt::Key_Escape) {
            HideValueList(true);
            return true;
        }
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down) {
            m_listBox->setFocus(Qt::OtherFocusReason);
            // The key went to the view, so a copy is sent on to the list; this first keystroke
            // then acts on the list instead of just moving the focus.
            QKeyEvent again(event->type(), key, event->modifiers(), event->text());
            QApplication::sendEvent(m_listBox, &again);
            return true;
        }
    }
    if (m_editMode && plain) {
        // LookupCellValue is asked last because it clears the list and may open it. When it
        // returns 0, Enter is left to the caller.
        if (enter && !EnterMovesDown() && LookupCellValue())
            return true;
        if (key == Qt::Key_F3) {
            RunCommand(QoViewCmd::FindNext);
            return true;
        }
    }
    return false;
}

// ----------------------------------------------------------------------------- the context menu

void CQoFormView::FillContextMenu(QMenu* menu)
{
    struct Item {
        int id;
        const char16_t* text;
    };
    static const Item items[] = {
        {QoCmd::Cut, u"剪切(&T)\tCtrl+X"},
        {QoCmd::Copy, u"复制(&C)\tCtrl+C"},
        {QoCmd::Paste, u"粘贴(&P)\tCtrl+V"},
        {QoViewCmd::PasteToCells, u"在多个单元格内粘贴(&B)\tCtrl+B"},
        {QoViewCmd::FillColumn, u"将此单元格内容在整栏粘贴\tCtrl+L"},
        {0, nullptr},
        {QoViewCmd::InsertRowHere, u"在当前行处加一空行\tShift+Enter"},
        {QoViewCmd::InsertRowAfter, u"在当前行后加一空行\tCtrl+Enter"},
        {QoViewCmd::ColumnValue, u"整栏操作栏值"},
        {0, nullptr},
        {QoViewCmd::Clear, u"删除(D)\tDelete"},
        {QoCmd::SelectAll, u"全选(&L)\tCtrl+A"},
        {0, nullptr},
        {QoViewCmd::Sort, u"排序 ..."},
        {QoViewCmd::TipDisplayMode, u"操作提示显示模式 ..."},
        {QoViewCmd::ShowHiddenColumns, u"显示隐藏栏"},
        {0, nullptr},
        {QoViewCmd::Find, u"查找(&F)...\tCtrl+F"},
        {QoViewCmd::FindNext, u"查找下一个(&I)\tF3"},
        {QoViewCmd::Replace, u"替换(&E)\tCtrl+H"},
    };
    for (const Item& item : items) {
        if (item.id == 0)
            menu->addSeparator();
        else
            AddMenuCommand(menu, item.id, QString::fromUtf16(item.text));
    }
    // Runs before the filtering, so entries added here are removed and enabled by the same rules.
    BuildContextMenu(menu);
    QList<int> removed;
    CVrlDoc* doc = m_doc.data();
    if (!doc || !doc->ReSortEnabled())
        removed << QoViewCmd::Sort;
    if (!m_editMode)
        removed << QoCmd::Cut << QoCmd::Paste << QoViewCmd::PasteToCells << QoViewCmd::FillColumn
                << QoViewCmd::InsertRowHere << QoViewCmd::InsertRowAfter << QoViewCmd::Replace
                << QoViewCmd::ColumnValue;
    bool hidden = false;
    for (int c = 0; c < m_layout.columnCount; ++c)
        hidden = hidden || m_layout.workWidths.value(c) < 1;
    if (!hidden)
        removed << QoViewCmd::ShowHiddenColumns;
    // actions() returns a copy, so taking entries out does not upset the loop. removeAction only
    // detaches the action, hence the delete.
    for (QAction* action : menu->actions())
        if (removed.contains(CommandIdOf(action))) {
            menu->removeAction(action);
            delete action;
        }
    RemoveMenuSeparators(menu);
    EnableMenuCommands(menu, [this](int id) { return CanEditCommand(id); });
}

void CQoFormView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    HideValueList(false);
    QMenu menu(this);
    FillContextMenu(&menu);
    connect(&menu, &QMenu::triggered, this, [this](QAction* action) {
        if (const int id = CommandIdOf(action))
            RunCommand(id);
    });
    TrackPopupMenuAt(this, &menu, event->globalPos().x(), event->globalPos().y());
}

// ----------------------------------------------------------------------------- loading text

void CQoFormView::OnLoadTextFile()
{
    if (!m_editMode)
        return;
    CQodbs* db = GetKelApp()->GetDb();
    const QString path = QFileDialog::getOpenFileName(this, QString(), TextFileFolder(db),
                                                      QStringLiteral("文本文档(*.TXT *.txt)"));
    if (path.isEmpty())
        return;
    // A failure to remember the folder is told but does not stop the load.
    if (db && !RememberTextFileFolder(db, QFileInfo(path).absolutePath()))
        db->ShowLastError();
    LoadTextFile(path);
}

void CQoFormView::LoadTextFile(const QString& path)
{
    LoadTabText(CQoStdioFile::ReadTextFile(path));
}

// Inserts the lines as new body rows at the cursor row and pushes that row and those below it
// down. With 10 rows, the cursor on row 4 and 3 lines, rows 4 to 9 move to 7 to 12, the text fills
// 4 to 6 and the cursor ends on 7, the row it was on before.
void CQoFormView::LoadTabText(const QString& given)
{
    if (!m_editMode || !CanAddRows() || given.isEmpty())
        return;
    QString text = given;
    // Pairs go first: turning single \r into \n at the start would make two line ends of \r\n and
    // so an extra empty row.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (!text.endsWith(u'\n'))
        text += u'\n';
    int lines = 0, fields = 0;
    MeasureTabText(text, lines, fields);
    if (lines < 1)
        return;
    const int at = qBound(0, m_cursorRow, m_layout.bodyRows - 1);
    const int oldLast = m_layout.bodyRows - 1;
    InsertRows(lines);
    m_layout.bodyRows += lines;
    MoveRows(at, oldLast, lines);
    for (int i = 0; i < lines; ++i)
        for (int c = 0; c < m_layout.columnCount; ++c)
            writeCheckedCell(at + i, c, kText, GetTabTextCell(text, i, c));
    m_cursorArea = kText;
    m_cursorRow = qMax(0, qMin(at + lines, m_layout.bodyRows - 1));
    m_cursorColumn = 0;
    m_caretPos = 0;
    LoadEditCell();
    m_anchorCaret = 0;
    // The row count has changed, so edges kept from before no longer fit. The scroll ranges must
    // cover the new rows before the view scrolls to the cursor.
    m_layout.edges.clear();
    UpdateScrollSizes(false);
    ScrollToCurrentCell();
    m_modified = true;
    viewport()->update();
}
