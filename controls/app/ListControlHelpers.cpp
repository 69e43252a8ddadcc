/*
 * Builds and reads report-style lists on plain QTreeWidgets. Images, the check-box switch and the
 * column count are kept as dynamic properties of the widget, so no subclass is needed. Set up
 * images, check boxes and columns before adding rows: AppendListRow takes its alignment from the
 * header and its icon from the stored images at the moment of the call, and later changes do not
 * reach existing rows.
 */
#include "controls/app/ListControlHelpers.h"

#include "controls/app/CtrlIds.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {
constexpr const char* kImagesProperty = "qoListImages";
constexpr const char* kCheckBoxesProperty = "qoListCheckBoxes";
constexpr const char* kColumnsProperty = "qoListColumns";

Qt::Alignment alignmentOf(int format)
{
    // Only the low two bits count; the unused value 3 falls to left.
    switch (format & 3) {
    case QoColumnRight:
        return Qt::AlignRight | Qt::AlignVCenter;
    case QoColumnCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
// Moves the header and every row's cells of columns at.. one to the right and empties
// column at (the tree widget's own column insertion does not move the texts).
void insertColumnAt(QTreeWidget* list, int at)
{
    const int count = list->columnCount();
    list->setColumnCount(count + 1);
    QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Runs from the right so that no cell is overwritten before it is copied. With three
        // columns and at = 1, column 2 goes to 3, then 1 to 2, and column 1 is emptied.
        for (int c = count; c > at; --c)
            model->setItemData(model->index(row, c), model->itemData(model->index(row, c - 1)));
        QTreeWidgetItem* item = list->topLevelItem(row);
        item->setData(at, Qt::DisplayRole, QVariant());
        // The check box and the image belong to the row and stay in the first column.
        if (at == 0) {
            // itemData copied these roles to column 1 along with the text; column 0 still has its
            // own.
            for (const int role : {int(Qt::CheckStateRole), int(Qt::DecorationRole), kQoImageIndexRole})
                item->setData(1, role, QVariant());
        }
    }
    QTreeWidgetItem* header = list->headerItem();
    // Leaves the header of column at as it was; InsertListColumns sets its caption and alignment
    // afterwards.
    for (int c = count; c > at; --c) {
        header->setText(c, header->text(c - 1));
        header->setData(c, Qt::TextAlignmentRole, header->data(c - 1, Qt::TextAlignmentRole));
    }
}

} // namespace

void SetAsListControl(QTreeWidget* list)
{
    list->setProperty(kQoCtrlKindProperty, QStringLiteral("ListCtrl"));
    list->setRootIsDecorated(false);
}

bool IsListControl(const QWidget* widget)
{
    // A null widget fails the cast, so its property is never read.
    return qobject_cast<const QTreeWidget*>(widget) && widget->property(kQoCtrlKindProperty).toString() == QLatin1String("ListCtrl");
}

void SetListImages(QTreeWidget* list, const QList<QIcon>& images)
{
    list->setProperty(kImagesProperty, QVariant::fromValue(images));
}

void SetListCheckBoxes(QTreeWidget* list, bool on)
{
    list->setProperty(kCheckBoxesProperty, on);
}

bool ListHasCheckBoxes(const QTreeWidget* list)
{
    return list->property(kCheckBoxesProperty).toBool();
}

int GetListItemImage(const QTreeWidgetItem* item)
{
    // Tells a row without an image from one with index 0, which toInt alone could not do.
    const QVariant v = item ? item->data(0, kQoImageIndexRole) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

void SetListItemImage(QTreeWidgetItem* item, int image)
{
    if (!item)
        return;
    if (image < 0) {
        item->setData(0, kQoImageIndexRole, QVariant());
        item->setIcon(0, QIcon());
        return;
    }
    item->setData(0, kQoImageIndexRole, image);
    // An item outside a tree finds no images: it keeps the index but gets an empty icon. The same
    // happens for an index past the end of the list.
    const QTreeWidget* list = item->treeWidget();
    const auto images = list ? list->property(kImagesProperty).value<QList<QIcon>>() : QList<QIcon>();
    item->setIcon(0, image < images.size() ? images.at(image) : QIcon());
}

void InsertListColumns(QTreeWidget* list, const QList<int>& widths, const QStringList& captions,
                       const QList<int>& formats)
{
    for (int i = 0; i < widths.size(); ++i) {
        // A new tree widget always shows one column; it counts as a column only once inserted.
        const int existing = qMin(list->property(kColumnsProperty).toInt(), list->columnCount());
        // New columns go in front of existing ones in the order given: adding X and Y to a list
        // with A and B gives X, Y, A, B. In an empty list each goes to the end.
        const int at = qMin(i, existing);
        if (existing == 0)
            list->setColumnCount(1);
        else if (at < existing)
            insertColumnAt(list, at);
        else
            list->setColumnCount(existing + 1);
        list->setProperty(kColumnsProperty, existing + 1);
        QTreeWidgetItem* header = list->headerItem();
        // value() makes up for short lists: a missing caption is empty and a missing format is 0,
        // left.
        header->setText(at, captions.value(i));
        header->setTextAlignment(at, alignmentOf(formats.value(i)));
        list->header()->resizeSection(at, widths.at(i));
    }
}

int AppendListRow(QTreeWidget* list, const QStringList& texts, int image)
{
    if (!list || texts.isEmpty())
        return -1;
    auto* item = new QTreeWidgetItem;
    const QTreeWidgetItem* header = list->headerItem();
    for (int i = 0; i < texts.size(); ++i) {
        item->setText(i, texts.at(i));
        const QVariant align = header->data(i, Qt::TextAlignmentRole);
        if (align.isValid())
            item->setData(i, Qt::TextAlignmentRole, align);
    }
    list->addTopLevelItem(item);
    if (ListHasCheckBoxes(list))
        item->setCheckState(0, Qt::Unchecked);
    // Must come after addTopLevelItem, because SetListItemImage finds the images through the
    // item's tree.
    if (image >= 0)
        SetListItemImage(item, image);
    // Asked of the list rather than taken as the last row, since a sorting list may place the item
    // elsewhere.
    return list->indexOfTopLevelItem(item);
}

int GetListFirstSelected(const QTreeWidget* list)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            return i;
    }
    return -1;
}

int GetListSelectedItems(const QTreeWidget* list, QList<int>& selected)
{
    selected.clear();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->isSelected())
            selected.append(i);
    }
    return int(selected.size());
}

void ClearListSelection(QTreeWidget* list)
{
    // The view's own clearSelection would keep the current row.
    list->selectionModel()->clear();
}

void SetListGridLines(QTreeView* view, const QString& colour, bool columnLines)
{
    const QString line = QStringLiteral("1px solid ") + colour;
    QString cell = QStringLiteral("border-bottom: %1;").arg(line);
    if (columnLines)
        cell = QStringLiteral("border-right: %1; ").arg(line) + cell;
    // Replaces any style sheet set on the view itself, so repeated calls do not pile up.
    view->setStyleSheet(QStringLiteral("QTreeView::item { %1 }"
                                       "QTreeView::item:selected { background: palette(highlight); "
                                       "color: palette(highlighted-text); }")
                            .arg(cell));
}
