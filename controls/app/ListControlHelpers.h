#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>

class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// A list control of the program is a QTreeWidget in report form: one top-level item per
// row, one column per field, an optional check box and image in the first column. These
// helpers fill, read and select such lists the same way everywhere.

// Column formats as the list columns declare them.
enum QoListColumnFormat { QoColumnLeft = 0, QoColumnRight = 1, QoColumnCenter = 2 };

// The item data role under which a row keeps the index of its image.
inline constexpr int kQoImageIndexRole = Qt::UserRole + 0x400;

// Marks a list as a list control (the search box filters only those) and asks whether a
// widget is one.
void SetAsListControl(QTreeWidget* list);
bool IsListControl(const QWidget* widget);

// The images a list shows by index, and whether its rows carry check boxes.
void SetListImages(QTreeWidget* list, const QList<QIcon>& images);
void SetListCheckBoxes(QTreeWidget* list, bool on);
bool ListHasCheckBoxes(const QTreeWidget* list);

// The image index of a row (-1: none) and setting it, icon included.
int GetListItemImage(const QTreeWidgetItem* item);
void SetListItemImage(QTreeWidgetItem* item, int image);

// Inserts one column per width, with its caption and format (QoListColumnFormat).
void InsertListColumns(QTreeWidget* list, const QList<int>& widths, const QStringList& captions,
                       const QList<int>& formats);

// Appends a row with the column texts (nothing for an empty list of texts) and, when image
// is not negative, that image; a check-box list starts the row unchecked. Returns the new
// row's index, or -1.
int AppendListRow(QTreeWidget* list, const QStringList& texts, int image);

// Index of the first selected row, -1 when none.
int GetListFirstSelected(const QTreeWidget* list);

// Clears selected and fills it with the indexes of all selected rows, in row order; returns
// their number.
int GetListSelectedItems(const QTreeWidget* list, QList<int>& selected);

// Clears the selection and the current row.
void ClearListSelection(QTreeWidget* list);

// Draws grid lines under the rows (and, with columnLines, between the columns) of a list or
// tree in the colour given (a style-sheet colour: "#d0d0d0", "palette(mid)"). An item rule
// takes the selected rows' drawing over from the style, so the rule names the selection's
// colours too: without them a selected row's texts vanish.
void SetListGridLines(QTreeView* view, const QString& colour, bool columnLines);
