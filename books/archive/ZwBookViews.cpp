/*
 * Shows one year's account books in a split window, the items listed on the left and the pages of
 * the chosen one on the right, and prints a range of those pages. List and page view share one
 * CZwBookDoc. A chosen row goes to SelectItem as code, page offset and page count, and the page
 * view works from the document's pageOffset, itemPages and currentPage. The child frame builds the
 * split when it is shown, if that has not been done yet, and sends commands to the page view.
 */
#include "books/archive/ZwBookViews.h"

#include "accounts/CwDataType.h"
#include "books/archive/ZwBookDlg.h"
#include "books/archive/ZwBookDoc.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/WaitWnd.h"
#include "documents/DocTemplate.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "views/ViewDialogs.h"

#include <QDialog>
#include <QMenu>
#include <QSplitter>

// ----------------------------------------------------------------------------- the page view

CZwBookView::CZwBookView(CZwBookDoc* doc, QWidget* parent) : CVrlCardView(doc, parent)
{
    printPage = [this] { return Core().Print(QoCmd::PrintDirect); };
}

CZwBookDoc* CZwBookView::Doc() const
{
    return qobject_cast<CZwBookDoc*>(const_cast<CZwBookView*>(this)->Core().Doc());
}

bool CZwBookView::IsCmdAvailable(int commandId)
{
    if (commandId == QoCmd::PageSetup)
        return false;
    if (commandId == QoCmd::Print)
        return Doc() != nullptr;
    return IsCommandEnabled(commandId);
}

bool CZwBookView::RunCommand(int commandId)
{
    if (commandId == QoCmd::PageSetup)
        return false;
    // Print asks for a range first, so it is taken here and not passed on. It counts as handled
    // even when the dialog is cancelled.
    if (commandId == QoCmd::Print) {
        OnPrintRange();
        return true;
    }
    return OnCommand(commandId);
}

int CZwBookView::OnPrintRange()
{
    CZwBookDoc* doc = Doc();
    if (!doc)
        return 0;
    CZwBookPrintDlg dlg(this);
    dlg.part = doc->variant;
    dlg.currentPage = doc->currentPage;
    dlg.pageOffset = doc->pageOffset;
    dlg.pageCount = doc->itemPages;
    // The dialog uses the page numbers of the bound year, counted from 1 and running on across
    // books. With pageOffset 4 and itemPages 3 the range offered is 5 to 7.
    dlg.fromPage = doc->pageOffset + 1;
    dlg.toPage = doc->pageOffset + doc->itemPages;
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    const int remembered = doc->currentPage;
    int printed = 0;
    int refused = 0;
    {
        CQoWaitWnd wait;
        for (int p = dlg.fromPage; p <= dlg.toPage; ++p) {
            // Back to the zero-based page within the item: page 6 at pageOffset 4 is currentPage
            // 1. OnUpdate has to come before printPage, which prints the page shown.
            doc->currentPage = p - doc->pageOffset - 1;
            OnUpdate();
            if (!printPage || printPage() < 0) {
                refused = p;
                break;
            }
            ++printed;
        }
    }
    // The page shown before the run comes back after a full run and a broken-off one alike.
    if (doc->currentPage != remembered) {
        doc->currentPage = remembered;
        OnUpdate();
    }
    // The pages printed before stay printed; the operator learns where the run stopped.
    if (refused > 0)
        QoShowMessage(QStringLiteral("第 %1 页没有打印，打印到此停止。").arg(refused), QoMsgKind::Error);
    return printed;
}

// ----------------------------------------------------------------------------- the list

CZwBookListView::CZwBookListView(CZwBookDoc* doc, QWidget* parent) : CQoListView(parent), m_doc(doc)
{
    if (doc)
        doc->AddView(this);
}

void CZwBookListView::OnInitialUpdate()
{
    Rebuild();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    if (!m_doc)
        return;
    // The item shown last time; the enable sheet when that book has gone, so that the pages
    // shown and the item chosen never disagree.
    QTreeWidgetItem* chosen = topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // Rows hold trimmed codes, and currentItem is compared with that text as it stands.
        if (topLevelItem(i)->text(0) == m_doc->currentItem)
            chosen = topLevelItem(i);
    }
    if (chosen) {
        setCurrentItem(chosen);
        chosen->setSelected(true);
    }
}

void CZwBookListView::DefineColumns(QList<int>& widths, QStringList& captions)
{
    captions = {QStringLiteral("代码"), QStringLiteral("科目名称"), QStringLiteral("始页"), QStringLiteral("页数")};
    widths = {50, 100, 30, 30};
}

void CZwBookListView::FillItems()
{
    if (!m_doc)
        return;
    AddRow({QStringLiteral("A"), QStringLiteral("账簿启用表"), QString(), QStringLiteral("1")}, 0);
    AddRow({QStringLiteral("B"), QStringLiteral("账簿目录"), QString(), QString::number(m_doc->indexPages)}, 1);
    for (int k = 0; k < m_doc->books.size(); ++k) {
        const CQords& book = m_doc->books.at(k);
        // startPages counts the pages before a book, so 0 is shown as page 1. QList::value gives 0
        // for a missing entry instead of reading past the end.
        AddRow({book.GetCode().trimmed(), book.GetName(), QString::number(m_doc->startPages.value(k) + 1),
                QString::number(m_doc->pageCounts.value(k))},
               2);
    }
}

void CZwBookListView::BuildContextMenu(QMenu* menu)
{
    for (int id : {57634, 57635, 57637, 57642, 43025, 43004, 43006, 43007}) {
        if (QAction* action = FindMenuCommand(menu, id))
            menu->removeAction(action);
    }
    QAction* open = FindMenuCommand(menu, 43005);
    if (!open)
        return;
    QTreeWidgetItem* row = currentItem();
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty())
        row = selected.first();
    QString name = QStringLiteral("账簿启用表");
    if (row) {
        name = row->text(1);
        // Rows 0 and 1 are the enable sheet and the index; books start at row 2, and only their
        // names get the suffix.
        if (indexOfTopLevelItem(row) >= 2)
            name += QStringLiteral("账页");
    }
    open->setText(QStringLiteral("打印%1\tCtrl+O").arg(name));
}

void CZwBookListView::GetIconIds(QList<unsigned>& ids)
{
    ids = {543, 315, 516};
}

int CZwBookListView::GetColumnFormat(int column)
{
    return column < 2 ? 0 : 2;
}

int CZwBookListView::GetRegName(int& id, QString& title)
{
    id = 889;
    title = QStringLiteral("账簿目录");
    return 1;
}

void CZwBookListView::OnSelChanged()
{
    if (!m_doc)
        return;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.size() != 1) {
        m_doc->SelectItem(QString(), 0, 1);
        return;
    }
    const QTreeWidgetItem* row = selected.first();
    const QString first = row->text(2);
    const QString pages = row->text(3);
    // Undoes the display form of FillItems: a first page shown as 2 gives offset 1, and the blank
    // of the enable sheet and the index reads as 1, so offset 0. The row texts feed the paging, so
    // a change of columns there must be matched here.
    m_doc->SelectItem(row->text(0), (first.isEmpty() ? 1 : StrToInt(first)) - 1, pages.isEmpty() ? 0 : StrToInt(pages));
}

void CZwBookListView::OpenItem()
{
    if (!m_doc)
        return;
    // The list holds no pointer to the page view and finds it among the document's views, where
    // the list itself is registered too.
    for (QWidget* view : m_doc->Views()) {
        if (auto* pages = qobject_cast<CZwBookView*>(view)) {
            pages->RunCommand(QoCmd::Print);
            return;
        }
    }
}

// ----------------------------------------------------------------------------- the frame

CZwBookChildFrm::CZwBookChildFrm() : CFormChildFrm1(kResourceId) {}

CQoCmdTarget* CZwBookChildFrm::CommandTarget() const
{
    return m_pages ? static_cast<CQoCmdTarget*>(m_pages.data()) : CFormChildFrm1::CommandTarget();
}

void CZwBookChildFrm::showEvent(QShowEvent* event)
{
    OnCreateClient();
    CFormChildFrm1::showEvent(event);
}

bool CZwBookChildFrm::OnCreateClient()
{
    // Every show event comes through here, so a split already made is left alone.
    if (m_pages)
        return true;
    auto* list = qobject_cast<CZwBookListView*>(View());
    auto* doc = qobject_cast<CZwBookDoc*>(Document());
    if (!list || !doc)
        return false;
    m_list = list;
    // Made without a parent; the splitter takes ownership of both widgets as they are added.
    auto* pages = new CZwBookView(doc);
    m_pages = pages;
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(list);
    splitter->addWidget(pages);
    // A sixth of the main window's width for the list, the rest for the pages.
    const CQoApp* app = GetQoApp();
    const QWidget* main = app ? app->GetMainWindow() : nullptr;
    // At least 600 is shared out, also without a main window: 600 gives 100 and 500, 1200 gives
    // 200 and 1000.
    const int w = qMax(600, main ? main->width() : width());
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 5);
    splitter->setSizes({w / 6, 5 * w / 6});
    SetSplitter(splitter);
    SetView(splitter);
    // The page view is set up first, because the list's start-up chooses an item and that choice
    // reaches the pages through the document.
    pages->OnInitialUpdate();
    list->OnInitialUpdate();
    return true;
}

// ----------------------------------------------------------------------------- the template

CQoDocTemplate* MakeBookArchiveTemplate()
{
    RegisterFrameToolBar(CZwBookChildFrm::kResourceId,
                         {QoCmd::Print, 0, CZwBookDoc::CmdPrevPage, CZwBookDoc::CmdNextPage, 0, QoCmd::Help});
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CZwBookDoc; },
                              []() -> CQoChildFrm* { return new CZwBookChildFrm; },
                              [](CVrlDoc* doc) -> QWidget* {
                                  auto* book = qobject_cast<CZwBookDoc*>(doc);
                                  return book ? new CZwBookListView(book) : nullptr;
                              },
                              CZwBookDoc::kTemplateKey, 1);
}

void InstallBookArchive()
{
    SetAccountingTemplateMaker(CZwBookDoc::kTemplateKey, [](int) { return MakeBookArchiveTemplate(); });
}
