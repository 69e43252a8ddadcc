/*
 * Provides a table list with commands, shortcuts, a context menu, a filter by typing, printing,
 * export and remembered column widths, with free functions that find and select rows by text or
 * key. Shortcuts and menu meet in RunCommand, and IsCmdEnabled judges a command by the state of
 * the list and by permission. Font, background, widths and printing depend on the id from
 * GetIdentity and are skipped without one. The icon styles lay a QListView over the table that
 * shares its model and selection. Typed characters collect in m_searchText, while m_rebuilding
 * separates the filter's own rebuilding of rows from a real clearing.
 */
#include "controls/lists/QoListCtrl.h"

#include "controls/app/Calculators.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/CtrlFonts.h"
#include "controls/app/KelApp.h"
#include "controls/app/ListControlHelpers.h"
#include "controls/dialogs/QoDlg.h"
#include "controls/lists/DataFileHooks.h"
#include "controls/lists/ListExport.h"
#include "controls/lists/ListPrint.h"
#include "controls/lists/QoTreeCtrl.h"
#include "controls/lists/ResourceIcons.h"
#include "foundation/util/CommandRefusal.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/PinyinInitials.h"
#include "foundation/util/QoRegKey.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QStyledItemDelegate>

namespace {

// Paints row i on the list's colour i.
class RowColourDelegate : public QStyledItemDelegate {
public:
    explicit RowColourDelegate(CQoListCtrl* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the option from the model first, so the row colour set afterwards
        // takes precedence over the item's own background. Colours go by row position and do not
        // move with an item.
        QStyledItemDelegate::initStyleOption(option, index);
        const QList<QColor> colours = m_list->RowColours();
        // A row without a colour of its own keeps the list's background: an invalid colour
        // would be painted black.
        if (!index.parent().isValid() && index.row() < colours.size() && colours[index.row()].isValid())
            option->backgroundBrush = colours[index.row()];
    }

private:
    CQoListCtrl* m_list;
};

int checkOf(const QTreeWidgetItem* item)
{
    return GetTreeItemCheck(item);
}

void setCheckOf(QTreeWidgetItem* item, int check)
{
    // The table is indexed by check + 1: -1 gives image 0, 0 gives 1, 1 gives 3 and 2 gives 2. A
    // value outside -1 to 2 leaves the image as it is.
    static const int images[] = {0, 1, 3, 2};
    if (check >= -1 && check <= 2)
        SetTreeItemStateImage(item, images[check + 1]);
    // A list's box toggles on a click by itself.
    if (check >= 0)
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
}

// Adds the row to the selection and makes it current. The Select flag keeps rows selected before,
// which the functions that select several rows one by one rely on. A row number out of range is
// ignored.
void selectRow(QTreeWidget* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (!item)
        return;
    list->scrollToItem(item);
    item->setSelected(true);
    list->setCurrentItem(item, 0, QItemSelectionModel::Select);
}

// The joined headings serve as the name of the stored widths, so one list id can keep separate
// widths for different sets of columns. A renamed heading starts without saved widths.
QString headingsOf(QTreeWidget* list)
{
    QString name;
    for (int c = 0; c < list->columnCount(); ++c)
        name += list->headerItem()->text(c);
    return name;
}

bool lessThan(const QString& a, const QString& b, bool numeric, bool keyIsNumber)
{
    // Digit texts of equal length sort the same as text and as numbers, so conversion is needed
    // only when the lengths differ: "9" comes before "10" as a number but after it as text. "007"
    // and "7" count as equal, as neither is less.
    if (numeric && keyIsNumber && a.size() != b.size())
        return a.toLongLong() < b.toLongLong();
    return a < b;
}
} // namespace

// Stores the widths as one text with blanks between them, such as "80 120 60", under a key for the
// list id and a name made of the headings. Loading therefore needs the headings in place first.
void PersistListColumnWidths(int id, QTreeWidget* list, bool save)
{
    if (list->columnCount() == 0)
        return;
    const QString key = GetAppRegPath() + QStringLiteral("\\ListColumnWidth\\%1").arg(id);
    const QString name = headingsOf(list);
    CQoRegKey reg;
    if (save) {
        QStringList widths;
        for (int c = 0; c < list->columnCount(); ++c)
            widths << QString::number(list->columnWidth(c));
        reg.WriteString(QoRegRoot::CurrentUser, key, name, widths.join(QLatin1Char(' ')));
        return;
    }
    QString text;
    if (!reg.ReadString(QoRegRoot::CurrentUser, key, name, text))
        return;
    const QStringList fields = text.split(QLatin1Char(' '));
    QList<int> widths;
    bool anyPositive = false;
    for (int c = 0; c < list->columnCount(); ++c) {
        // Columns beyond the stored fields get the width 0.
        widths << (c < fields.size() ? StrToInt(fields[c]) : 0);
        anyPositive = anyPositive || widths.last() > 0;
    }
    // Widths that are all zero or less are not applied, since they would leave no column visible.
    if (!anyPositive)
        return;
    for (int c = 0; c < widths.size(); ++c)
        list->setColumnWidth(c, widths[c]);
}

int GetListItemImage(QTreeWidget* list, int row)
{
    return GetListItemImage(list->topLevelItem(row));
}

QString GetListColumnHeading(QTreeWidget* list, int column)
{
    return list->headerItem()->text(column).left(255);
}

// With nearest set, takes the first row not less than the text, which presumes rows in ascending
// order: among A, C and E the text D selects E, and F, past the end, selects the last row. Returns
// the row, or -1 when nothing was selected.
int SelectListItemText(QTreeWidget* list, const QString& text, bool nearest)
{
    const int n = list->topLevelItemCount();
    int found = -1;
    for (int i = 0; i < n && found < 0; ++i) {
        const QString t = list->topLevelItem(i)->text(0);
        if (nearest ? !(t < text) : t == text)
            found = i;
    }
    if (found < 0 && nearest && n > 0)
        found = n - 1;
    if (found >= 0)
        selectRow(list, found);
    return found;
}

int SelectListItemByText(QTreeWidget* list, const QString& text)
{
    return SelectListItemText(list, text, false);
}

int SelectListItemsByTexts(QTreeWidget* list, const QStringList& texts)
{
    QStringList left = texts;
    int found = 0;
    for (int i = 0; i < list->topLevelItemCount() && !left.isEmpty(); ++i) {
        const int at = int(left.indexOf(list->topLevelItem(i)->text(0)));
        if (at >= 0) {
            // Each text is used up by one row, so a text given twice selects two rows of that
            // name, and the search ends when no texts are left.
            left.removeAt(at);
            selectRow(list, i);
            ++found;
        }
    }
    return found;
}

void SelectListItemsByIndexes(QTreeWidget* list, const QList<int>& indexes)
{
    for (int i : indexes)
        selectRow(list, i);
}

// Finds one row by comparing several columns with the keys in turn, like a compound sort key: a
// later column counts only while the earlier ones are equal. Surplus keys or columns are ignored.
// With nearest set, the rows must be in ascending order of these columns.
int SelectListItemsByData(QTreeWidget* list, bool nearest, bool stopAtBlank, bool numeric, const QStringList& keys,
                          const QList<int>& columns)
{
    const QList<int> cols = columns.isEmpty() ? QList<int>{0} : columns;
    // One empty or non-digit key switches the whole search to text comparison, for the other keys
    // as well.
    bool keysNumeric = true;
    for (const QString& k : keys)
        keysNumeric = keysNumeric && !k.isEmpty() && IsAllDigits(k);
    const int n = list->topLevelItemCount();
    int found = -1;
    for (int i = 0; i < n && found < 0; ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        // The first row with a blank first column ends the data here, so the row above it is the
        // nearest one; if the very first row is blank, nothing is selected.
        if (nearest && stopAtBlank && item->text(0).isEmpty()) {
            found = i > 0 ? i - 1 : -1;
            break;
        }
        int cmp = 0; // the row against the keys, column by column
        for (int c = 0; c < cols.size() && c < keys.size() && cmp == 0; ++c) {
            const QString t = item->text(cols[c]);
            cmp = lessThan(t, keys[c], numeric, keysNumeric) ? -1 : lessThan(keys[c], t, numeric, keysNumeric) ? 1 : 0;
        }
        // Takes an exact match, or with nearest the first row past the keys, or the last row when
        // all rows sort before them.
        if (cmp == 0 || (nearest && cmp > 0) || (nearest && i == n - 1))
            found = i;
    }
    if (found >= 0)
        selectRow(list, found);
    return found;
}

// Returns -1 without a selection, 1 when the selected rows agree and 0 when they differ. A
// negative column compares the image numbers instead of a text. After a result of 0, value holds
// the text of the last selected row and is no common value.
int GetListSelCommonValue(int column, QTreeWidget* list, QString& value)
{
    value.clear();
    int result = -1;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (!item->isSelected())
            continue;
        const QString v = column < 0 ? QString::number(GetListItemImage(list, i)) : item->text(column);
        // Once 0, the result stays 0: for A, B, B the second row sets it to 0, and the third,
        // though equal to the second, keeps it.
        result = result < 0 ? 1 : (v == value ? result : 0);
        value = v;
    }
    return result;
}

CQoListCtrl::CQoListCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    m_db = GetKelApp()->GetDb();
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegate(new RowColourDelegate(this));
    SetAsListControl(this);
    m_searchBox.CreateBox(this);
    // Deleting every row ends a filter, except while the filter itself rebuilds the rows.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] {
        if (!m_rebuilding)
            resetSearch();
    });
}

CQoListCtrl::~CQoListCtrl()
{
    // The model is cleared after this part is gone.
    disconnect(model(), nullptr, this, nullptr);
}

void CQoListCtrl::SetSingleSelection(bool single)
{
    setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    // The icon view works on the same selection model, so it has to follow the same mode.
    if (m_iconView)
        m_iconView->setSelectionMode(selectionMode());
}

void CQoListCtrl::SetRowColours(const QList<QColor>& colours)
{
    m_rowColours = colours;
    viewport()->update();
}

QString CQoListCtrl::SearchBoxText() const
{
    return m_searchBox.Box() && m_searchBox.Box()->isVisible() ? m_searchBox.ShownText() : QString();
}

// Renews images, font and background but fills no rows. Row colours are dropped because they
// belong to row positions of the former content.
void CQoListCtrl::Reload()
{
    SetupImageList();
    m_rowColours.clear();
    int id = 0;
    QString title;
    if (GetIdentity(id, title)) {
        LoadOrChooseCtrlFont(this, id, false);
        LoadOrChooseCtrlBkColor(this, id, false);
    }
}

void CQoListCtrl::SetupImageList()
{
    m_iconIds.clear();
    GetIconIds(m_iconIds);
    m_icons.clear();
    // The icons keep the order of the ids, so an image number given to AddRow is a position in
    // that id list.
    for (unsigned id : m_iconIds)
        m_icons << QoResourceIcon(id);
    SetListImages(this, m_icons);
}

// A negative image leaves the row without one. The item joins the end of the list as soon as it is
// constructed.
QTreeWidgetItem* CQoListCtrl::AddRow(const QStringList& texts, int image, int check)
{
    auto* item = new QTreeWidgetItem(this, texts);
    if (image >= 0)
        SetItemImage(item, image);
    setCheckOf(item, check);
    return item;
}

void CQoListCtrl::SetItemImage(QTreeWidgetItem* item, int image)
{
    SetListItemImage(item, image);
}

int CQoListCtrl::GetRegName(int& id, QString& title)
{
    id = 0;
    title.clear();
    return 0;
}

// Looks for an id and title in two steps: the list's own name from GetRegName, then the template
// id and caption of the surrounding dialog. Without an open data file neither is tried and the
// result is 0.
int CQoListCtrl::GetTitle(int& id, QString& title)
{
    id = 0;
    title.clear();
    if (!IsDataFileOpen(m_db))
        return 0;
    if (GetRegName(id, title))
        return 1;
    auto* dlg = qobject_cast<CQoDlg*>(window());
    if (!dlg || dlg == static_cast<QWidget*>(this))
        return 0;
    id = dlg->TemplateId();
    title = dlg->windowTitle();
    return 1;
}

bool CQoListCtrl::HasTitle()
{
    int id = 0;
    QString title;
    return GetIdentity(id, title) != 0;
}

void CQoListCtrl::SetColumns(const QList<int>& widths, const QStringList& captions)
{
    QList<int> formats;
    for (int i = 0; i < widths.size(); ++i)
        formats << GetColumnFormat(i);
    InsertColumns(widths, captions, formats);
}

void CQoListCtrl::InsertColumns(const QList<int>& widths, const QStringList& captions, const QList<int>& formats)
{
    setColumnCount(int(widths.size()));
    QStringList labels;
    // Missing captions become empty headings, and missing formats count as 0, which aligns left.
    for (int i = 0; i < widths.size(); ++i)
        labels << captions.value(i);
    setHeaderLabels(labels);
    for (int i = 0; i < widths.size(); ++i) {
        setColumnWidth(i, widths[i]);
        const int f = formats.value(i);
        headerItem()->setTextAlignment(i, f == 1 ? Qt::AlignRight : f == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    }
    // Saved widths are read last so that they override the widths passed in. The header labels
    // must be set by now, because the widths are stored under the headings.
    int id = 0;
    QString title;
    if (GetIdentity(id, title))
        PersistListColumnWidths(id, this, false);
}

void CQoListCtrl::SaveColumnWidths()
{
    int id = 0;
    QString title;
    if (GetIdentity(id, title))
        PersistListColumnWidths(id, this, true);
}

void CQoListCtrl::hideEvent(QHideEvent* e)
{
    // Widths are saved when the list is hidden, while its columns still exist, so closing the
    // window keeps what the operator dragged.
    SaveColumnWidths();
    if (m_searchBox.Box())
        m_searchBox.Box()->hide();
    QTreeWidget::hideEvent(e);
}

// The texts come in row order, not in the order of selection, and are taken from the first column.
int CQoListCtrl::GetSelectedTexts(QStringList& texts)
{
    texts.clear();
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            texts << topLevelItem(i)->text(0);
    return int(texts.size());
}

void CQoListCtrl::SelectAll()
{
    selectAll();
}

void CQoListCtrl::InvertSelection()
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        const bool was = item->isSelected();
        item->setSelected(!was);
        // NoUpdate moves the current item without touching the selection being built. The last
        // newly selected row ends up as the current one.
        if (!was)
            setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
}

void CQoListCtrl::ToggleSelectedChecks()
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        // A checked box is cleared and any other state, 2 included, becomes checked. Rows with a
        // negative check have no box and are left out.
        if (item->isSelected() && checkOf(item) >= 0)
            setCheckOf(item, checkOf(item) == 1 ? 0 : 1);
    }
}

// Blanks count as empty, and a list without rows gives true.
bool CQoListCtrl::IsColumnEmpty(int column)
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (!topLevelItem(i)->text(column).trimmed().isEmpty())
            return false;
    return true;
}

void CQoListCtrl::OnExport()
{
    int id = 0;
    QString title;
    // Export goes ahead without an identity, under id 0 and a general title, whereas printing is
    // given up in that case.
    if (!GetIdentity(id, title)) {
        id = 0;
        title = QStringLiteral("澜启星文档");
    }
    ExportList(id, this, title, m_db);
}

// The ids from 43008 to 43011 are both the menu commands and the styles: large icons, small icons,
// list and details. Other values are ignored. Details is the table itself; the other three use the
// icon view.
void CQoListCtrl::SetViewStyle(int style)
{
    if (style < 43008 || style > 43011)
        return;
    m_viewStyle = style;
    if (style == 43011) {
        if (m_iconView)
            m_iconView->hide();
        viewport()->show();
        return;
    }
    if (!m_iconView) {
        m_iconView = new QListView(this);
        // Sharing the model and the selection model keeps rows and selection the same in both
        // views, so the commands, which work on the table's items, need no second path.
        m_iconView->setModel(model());
        m_iconView->setSelectionModel(selectionModel());
        m_iconView->setModelColumn(0);
        m_iconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_iconView->setResizeMode(QListView::Adjust);
        m_iconView->setUniformItemSizes(true);
        m_iconView->installEventFilter(this);
        // Key events reach the view and mouse events its viewport, so both are watched.
        m_iconView->viewport()->installEventFilter(this);
    }
    m_iconView->setSelectionMode(selectionMode());
    if (style == 43008) {
        m_iconView->setViewMode(QListView::IconMode);
        m_iconView->setIconSize(QSize(32, 32));
        m_iconView->setFlow(QListView::LeftToRight);
    } else {
        m_iconView->setViewMode(QListView::ListMode);
        m_iconView->setIconSize(QSize(16, 16));
        // Small icons run along the rows, the list style down the columns.
        m_iconView->setFlow(style == 43009 ? QListView::LeftToRight : QListView::TopToBottom);
    }
    m_iconView->setWrapping(true);
    m_iconView->setMovement(QListView::Static);
    // The icon view covers the whole list, header included, and resizeEvent keeps it so.
    m_iconView->setGeometry(rect());
    viewport()->hide();
    m_iconView->show();
    m_iconView->raise();
    // The hidden viewport leaves the icon view as the place to work in, so a focus the list holds
    // moves there.
    if (hasFocus())
        m_iconView->setFocus();
}

void CQoListCtrl::resizeEvent(QResizeEvent* e)
{
    QTreeWidget::resizeEvent(e);
    if (m_iconView)
        m_iconView->setGeometry(rect());
}

// The icon view answers keys, double-clicks and the context menu as the list does.
bool CQoListCtrl::eventFilter(QObject* watched, QEvent* e)
{
    if (m_iconView && (watched == m_iconView || watched == m_iconView->viewport())) {
        switch (e->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(e);
            // Moving about stays with the icon view, which knows its own layout.
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                // Returning false lets the icon view move its selection. With Ctrl or Shift the
                // key goes on to the list, where Ctrl+Home copies and Shift+Home pastes.
                if (!(key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
                    return false;
                break;
            default:
                break;
            }
            // The list handles the key directly, and true stops the icon view from acting on the
            // same key again.
            keyPressEvent(key);
            return true;
        }
        case QEvent::ContextMenu:
            contextMenuEvent(static_cast<QContextMenuEvent*>(e));
            return true;
        case QEvent::MouseButtonDblClick:
            OpenItem();
            return true;
        default:
            break;
        }
    }
    return QTreeWidget::eventFilter(watched, e);
}

void CQoListCtrl::OnPrint()
{
    int id = 0;
    QString title;
    if (!GetIdentity(id, title))
        return;
    PrintListTable(PrintTableOfList(this), id, title, m_db, QoCmd::Print, this);
}

void CQoListCtrl::OnPrintPreview()
{
    int id = 0;
    QString title;
    // The 0 in place of the Print command is what distinguishes the preview from OnPrint.
    if (GetIdentity(id, title))
        PrintListTable(PrintTableOfList(this), id, title, m_db, 0, this);
}

void CQoListCtrl::OnPageSetup()
{
    int id = 0;
    QString title;
    if (GetIdentity(id, title))
        ShowListPageSetup(id, title, m_db, this);
}

void CQoListCtrl::OnRefresh()
{
    if (!IsCmdEnabled(QoCmd::Refresh))
        return;
    // The selection is carried over by first-column text and not by item or row number, as both
    // may change when the rows are filled again. Rows that are gone drop out of the selection.
    QStringList texts;
    GetSelectedTexts(texts);
    FillItems();
    SelectListItemsByTexts(this, texts);
}

// Each case can only refuse. A command that passes its case, or has none, is then put to
// IsCmdAllowed, so the state of the list and the permission must both agree.
int CQoListCtrl::IsCmdEnabled(int id)
{
    using namespace QoCmd;
    const int selected = int(selectedItems().size());
    switch (id) {
    case ChooseFont:
    case ChooseBkColor:
    case PageSetup:
    case Print:
    case PrintPreview:
        if (!HasTitle())
            return 0;
        break;
    case Open:
    case Modify:
    case Delete:
    case 43062:
    case Copy:
    case Cut:
        // Besides refusing, this hands over a reason the operator can read; the plain returns of 0
        // give none.
        if (selected == 0)
            return QoAllowedOrNoted(false, QStringLiteral("请先在列表中选择要操作的行"));
        break;
    case NextPage:
        if (selected != 1)
            return 0;
        break;
    // The prefix is needed because the class has methods named InvertSelection and SelectAll,
    // which hide the command ids brought in by the using directive.
    case QoCmd::InvertSelection:
    case QoCmd::SelectAll:
        if (topLevelItemCount() == 0 || IsSingleSelection())
            return 0;
        break;
    case SaveAs:
        if (!GetKelApp()->CanExportDocuments())
            return 0;
        break;
    case 57636: // find
        if (topLevelItemCount() == 0)
            return 0;
        break;
    case Paste:
        if (!ClipboardHasFormat(GetClipboardFormat()))
            return QoAllowedOrNoted(false, QStringLiteral("剪贴板中没有可粘贴的内容：请先复制或剪切"));
        break;
    default:
        break;
    }
    return IsCmdAllowed(id) ? 1 : 0;
}

// Returns false for an id it does not know, so a caller can try elsewhere. Most cases do not ask
// IsCmdEnabled again; that is done beforehand by runIfEnabled for keys and by the disabled entries
// of the menu.
bool CQoListCtrl::RunCommand(int id)
{
    using namespace QoCmd;
    switch (id) {
    case New:
        AddItem();
        return true;
    case Open:
        OpenItem();
        return true;
    case Modify:
        ModifyItem();
        return true;
    case Delete:
        OnDelete();
        return true;
    case Cut:
        OnEditCut();
        return true;
    case Copy:
        OnEditCopy();
        return true;
    case Paste:
        OnEditPaste();
        return true;
    case QoCmd::SelectAll:
        SelectAll();
        return true;
    case QoCmd::InvertSelection:
        InvertSelection();
        return true;
    case PreviousPage:
        OnPrevPage();
        return true;
    case NextPage:
        OnNextPage();
        return true;
    case SaveAs:
        OnExport();
        return true;
    case Print:
        OnPrint();
        return true;
    case PrintPreview:
        OnPrintPreview();
        return true;
    case PageSetup:
        OnPageSetup();
        return true;
    case PrintSetup:
        OnPrintSetup();
        return true;
    case Refresh:
        OnRefresh();
        return true;
    case 43008:
    case 43009:
    case 43010:
    case 43011:
        SetViewStyle(id);
        return true;
    case Calculator:
        ShowCalculator(this);
        return true;
    case InterestCalculator:
        ShowInterestCalculator(this);
        return true;
    case IncomeTaxCalculator:
        if (IsCmdEnabled(id))
            GetKelApp()->ShowIncomeTaxDlg(0, nullptr);
        return true;
    case 43062:
        ToggleSelectedChecks();
        return true;
    case ChooseFont:
    case ChooseBkColor:
        // Font and colour are stored for the list's id, so an identity is required before the
        // operator is asked to choose.
        if (IsCmdEnabled(id)) {
            int regId = 0;
            QString title;
            if (GetIdentity(regId, title)) {
                if (id == ChooseFont)
                    LoadOrChooseCtrlFont(this, regId, true);
                else
                    LoadOrChooseCtrlBkColor(this, regId, true);
            }
        }
        return true;
    default:
        return false;
    }
}

void CQoListCtrl::runIfEnabled(int id)
{
    if (IsCmdEnabled(id))
        RunCommand(id);
}

// A key that returns is finished; one that breaks out of the switch goes on to the filter and then
// to the tree widget. Most command keys go through runIfEnabled.
void CQoListCtrl::keyPressEvent(QKeyEvent* e)
{
    using namespace QoCmd;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool alt = e->modifiers() & Qt::AltModifier;
    const bool view = IsListView();
    switch (e->key()) {
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_A:
    case Qt::Key_R:
    case Qt::Key_O:
    case Qt::Key_N:
    case Qt::Key_M:
    case Qt::Key_P:
        // Without Ctrl these letters are ordinary typing and belong to the filter.
        if (!ctrl)
            break;
        switch (e->key()) {
        case Qt::Key_C:
            runIfEnabled(Copy);
            break;
        case Qt::Key_V:
            runIfEnabled(Paste);
            break;
        case Qt::Key_X:
            runIfEnabled(Cut);
            break;
        case Qt::Key_A:
            runIfEnabled(QoCmd::SelectAll);
            break;
        case Qt::Key_R:
            runIfEnabled(QoCmd::InvertSelection);
            break;
        case Qt::Key_O:
            runIfEnabled(Open);
            break;
        case Qt::Key_N:
            runIfEnabled(New);
            break;
        case Qt::Key_M:
            runIfEnabled(Modify);
            break;
        default: // P
            // Ctrl+P prints, Ctrl+Shift+P opens the page setup and Ctrl+Shift+Alt+P the printer
            // setup.
            if (shift && alt) {
                if (!view || IsCmdEnabled(PrintSetup))
                    OnPrintSetup();
            } else {
                runIfEnabled(shift ? PageSetup : Print);
            }
            break;
        }
        return;
    case Qt::Key_Home:
        if (ctrl) {
            runIfEnabled(Copy);
            return;
        }
        if (shift) {
            runIfEnabled(Paste);
            return;
        }
        break;
    case Qt::Key_Delete:
        // Shift+Delete cuts and Delete alone deletes. Neither reaches the filter, even when the
        // command is disabled.
        runIfEnabled(shift ? Cut : Delete);
        return;
    case Qt::Key_Left:
        if (!view && !ctrl && IsCmdEnabled(PreviousPage))
            OnPrevPage();
        break;
    case Qt::Key_Right:
        if (view)
            break;
        if (!ctrl && IsCmdEnabled(NextPage))
            OnNextPage();
        return; // the list never scrolls sideways on this key
    case Qt::Key_F5:
        if (!ctrl)
            OnRefresh();
        break;
    case Qt::Key_F12:
        if (view)
            break;
        // F12 opens the calculator, Ctrl+F12 the interest calculator and Shift+F12 the income tax
        // calculator. Ctrl and Shift together do nothing, but the key is still used up.
        if (!(ctrl && shift))
            RunCommand(ctrl ? InterestCalculator : shift ? IncomeTaxCalculator : Calculator);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OpenItem();
        return;
    case Qt::Key_F2:
        if (m_editLabels) {
            RunCommand(Modify);
            return;
        }
        break;
    default:
        break;
    }
    // Keys without text, such as the arrows, and keys with Alt pass by the filter. For the rest
    // onChar decides whether the tree widget sees the key as well, which keeps its own keyboard
    // search from running beside the filter.
    if (m_searchOn && !e->text().isEmpty() && !alt && !onChar(e->text().at(0), ctrl))
        return;
    QTreeWidget::keyPressEvent(e);
}

// One typed character of the filter; true when the key still gets its default processing.
bool CQoListCtrl::onChar(QChar ch, bool ctrl)
{
    const QString before = m_searchText;
    bool dflt = false;
    if (IsTypedSearchChar(ch) && !ctrl) {
        // The filter text is kept in upper case, so typing z and then s gives "ZS".
        m_searchText = (m_searchText + ch).toUpper();
    } else if (ch == QLatin1Char('\b') && !ctrl && !m_searchText.isEmpty()) {
        // Backspace shortens a filter text that is there; with nothing typed it falls to the last
        // branch and gets its default processing.
        m_searchText.chop(1);
    } else {
        // Any other character ends the filter, while a combination with Ctrl leaves the text as it
        // stands.
        if (!ctrl)
            m_searchText.clear();
        dflt = true;
    }
    // The rows are filtered again only when the text has really changed.
    if (m_searchText != before)
        showSearch();
    return dflt;
}

void CQoListCtrl::showSearch()
{
    // The box rebuilds the rows of a list control while it filters; that is no deletion of
    // all rows by the list's owner.
    m_rebuilding = true;
    m_searchBox.Show(m_searchText, 1);
    m_rebuilding = false;
}

// Drops the typed text along with the box, so the next character starts a new filter and is not
// added to the old one.
void CQoListCtrl::resetSearch()
{
    m_searchText.clear();
    m_searchBox.ClearCache();
    m_searchBox.Show(QString(), 1);
}

void CQoListCtrl::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange && !isEnabled()) {
        m_searchText.clear();
        if (m_searchBox.Box())
            m_searchBox.Box()->hide();
    }
    QTreeWidget::changeEvent(e);
}

void CQoListCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The base class handles the click first, so the selection is settled before OpenItem runs.
    QTreeWidget::mouseDoubleClickEvent(e);
    OpenItem();
}

// Builds the full menu and then trims it. The shortcuts after the tab are display text;
// keyPressEvent carries them out, so a changed key must be changed in both places.
std::unique_ptr<QMenu> CQoListCtrl::PrepareContextMenu()
{
    using namespace QoCmd;
    auto menu = std::make_unique<QMenu>(this);
    QMenu* m = menu.get();
    AddMenuCommand(m, New, QStringLiteral("新增(&N)...\tCtrl+N"));
    AddMenuCommand(m, Open, QStringLiteral("打开(&O)...\tCtrl+O"));
    AddMenuCommand(m, Modify, QStringLiteral("修改(&S)...\tCtrl+M"));
    AddMenuCommand(m, Delete, QStringLiteral("删除(&R)\tDelete"));
    m->addSeparator();
    AddMenuCommand(m, Cut, QStringLiteral("剪切(&T)\tCtrl+X"));
    AddMenuCommand(m, Copy, QStringLiteral("复制(&C)\tCtrl+C"));
    AddMenuCommand(m, Paste, QStringLiteral("粘贴(&P)\tCtrl+V"));
    m->addSeparator();
    AddMenuCommand(m, QoCmd::SelectAll, QStringLiteral("全选(&A)\tCtrl+A"));
    AddMenuCommand(m, QoCmd::InvertSelection, QStringLiteral("反向选择(&F)\tCtrl+R"));
    m->addSeparator();
    AddMenuCommand(m, SaveAs, QStringLiteral("另存为 ..."));
    AddMenuCommand(m, Refresh, QStringLiteral("刷新\tF5"));
    m->addSeparator();
    QMenu* tools = m->addMenu(QStringLiteral("工具(&T)"));
    AddMenuCommand(tools, Calculator, QStringLiteral("计算器(&B)\tF12"));
    AddMenuCommand(tools, InterestCalculator, QStringLiteral("计息器\tCtrl+F12"));
    AddMenuCommand(tools, IncomeTaxCalculator, QStringLiteral("薪酬计税器\tShift+F12"));
    QMenu* page = m->addMenu(QStringLiteral("页面、打印"));
    AddMenuCommand(page, ChooseFont, QStringLiteral("字体 ..."));
    AddMenuCommand(page, ChooseBkColor, QStringLiteral("背景色 ..."));
    AddMenuCommand(page, Print, QStringLiteral("打印 ...\tCtrl+P"));
    AddMenuCommand(page, PageSetup, QStringLiteral("打印页面设置 ..."));
    AddMenuCommand(page, PrintSetup, QStringLiteral("打印设置 ..."));
    QMenu* look = m->addMenu(QStringLiteral("查看(&V)"));
    AddMenuCommand(look, 43008, QStringLiteral("大图标(&G)"));
    AddMenuCommand(look, 43009, QStringLiteral("小图标(&M)"));
    AddMenuCommand(look, 43010, QStringLiteral("列表(&L)"));
    AddMenuCommand(look, 43011, QStringLiteral("详细资料(&D)"));
    // Deleting an action takes it out of its menu. A list view loses the printer setup, and
    // another list with single selection loses the two commands that need several rows.
    if (IsListView()) {
        delete FindMenuCommand(page, PrintSetup);
    } else if (IsSingleSelection()) {
        delete FindMenuCommand(m, QoCmd::SelectAll);
        delete FindMenuCommand(m, QoCmd::InvertSelection);
    }
    // The order matters: BuildContextMenu may change the entries, after which separators are
    // tidied and the enabled states set for the entries that remain.
    BuildContextMenu(m);
    RemoveMenuSeparators(m);
    EnableMenuCommands(m, [this](int id) { return IsCmdEnabled(id); });
    // The signal of the top menu also reports actions chosen in its submenus, so one connection
    // serves them all. An action without a command id is ignored.
    connect(m, &QMenu::triggered, this, [this](QAction* a) {
        if (const int id = CommandIdOf(a))
            RunCommand(id);
    });
    return menu;
}

void CQoListCtrl::contextMenuEvent(QContextMenuEvent* e)
{
    if (!m_contextMenuOn)
        return;
    // A new menu is made for each request, so its enabled states fit the selection of that moment.
    auto menu = PrepareContextMenu();
    TrackPopupMenuAt(this, menu.get(), e->globalPos().x(), e->globalPos().y());
}
