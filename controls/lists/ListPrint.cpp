/*
 * Keeps one shared set of printing hooks and turns a tree list into the table that printing reads.
 * SetQoListPrintHooks fills the set, and the calls that load settings, show the page setup or
 * print test their hook first, so a missing one gives false, nothing or -1.
 */
#include "controls/lists/ListPrint.h"

#include <QTreeWidget>

namespace {

QoListPrintHooks& listPrintHooks()
{
    static QoListPrintHooks h;
    return h;
}

int printColumnFormat(QTreeWidget* list, int column)
{
    const int a = list->headerItem()->textAlignment(column);
    return (a & Qt::AlignRight) ? 1 : (a & Qt::AlignHCenter) ? 2 : 0;
}

} // namespace

QoPrintTable PrintTableOfList(QTreeWidget* list)
{
    QoPrintTable t;
    for (int c = 0; c < list->columnCount(); ++c) {
        t.widths << (list->isColumnHidden(c) ? 0 : list->columnWidth(c));
        t.alignments << printColumnFormat(list, c);
        t.captions << list->headerItem()->text(c).left(255);
    }
    // Rows are read from the list at each call, so the list must outlive the table; widths,
    // alignments and captions are copies taken now.
    t.rowCount = [list] { return list->topLevelItemCount(); };
    t.text = [list](int row, int column) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        return item ? item->text(column) : QString();
    };
    return t;
}

QoListPrintHooks SetQoListPrintHooks(QoListPrintHooks h)
{
    // Returning the replaced hooks lets a caller put them back later.
    return std::exchange(listPrintHooks(), std::move(h));
}

const QoListPrintHooks& GetQoListPrintHooks()
{
    return listPrintHooks();
}

bool LoadListPageSettings(CQodbs* db, QoListPageSettings& set)
{
    return listPrintHooks().loadPageSettings ? listPrintHooks().loadPageSettings(db, set) : false;
}

void ShowListPageSetup(int id, const QString& title, CQodbs* db, QWidget* parent)
{
    if (listPrintHooks().showPageSetup)
        listPrintHooks().showPageSetup(id, title, db, parent);
}

int PrintListTable(const QoPrintTable& table, int id, const QString& title, CQodbs* db, int command,
                   QWidget* parent)
{
    return listPrintHooks().print ? listPrintHooks().print(table, id, title, db, command, parent) : -1;
}
