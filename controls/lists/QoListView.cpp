/*
 * Adapts the list control to document views. Rebuild lays out columns and rows from scratch, while
 * the refresh command refills the rows and reselects by first-column text. An identity is reported
 * only while the data file is open.
 */
#include "controls/lists/QoListView.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/lists/DataFileHooks.h"

CQoListView::CQoListView(QWidget* parent)
    : CQoListCtrl(parent)
{
    // The search box filters list controls only; a view shows the typed text and keeps its rows.
    setProperty(kQoCtrlKindProperty, QStringLiteral("Ctrl"));
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelChanged(); });
}

void CQoListView::Reload()
{
    CQoListCtrl::Reload();
}

void CQoListView::Rebuild()
{
    Reload();
    RunCommand(43011); // details
    // Rows and columns of the previous layout go first, so SetColumns starts from an empty list.
    clear();
    setColumnCount(0);
    QList<int> widths;
    QStringList captions;
    DefineColumns(widths, captions);
    SetColumns(widths, captions);
    FillItems();
}

int CQoListView::GetTitle(int& id, QString& title)
{
    id = 0;
    title.clear();
    return 0;
}

int CQoListView::GetIdentity(int& id, QString& title)
{
    if (!IsDataFileOpen(Db())) {
        id = 0;
        title.clear();
        return 0;
    }
    return GetTitle(id, title);
}

void CQoListView::OnRefreshCommand()
{
    // The texts are taken before FillItems, because row items need not survive a refill.
    QStringList texts;
    GetSelectedTexts(texts);
    FillItems();
    SelectListItemsByTexts(this, texts);
}

bool CQoListView::RunCommand(int commandId)
{
    if (commandId == QoCmd::Refresh) {
        OnRefreshCommand();
        return true;
    }
    return CQoListCtrl::RunCommand(commandId);
}
