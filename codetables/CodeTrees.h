#pragma once

#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;
class CQoset;
class CTreeCombo;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The drop-down trees and choice dialogs of the windows, filled from the rows of a coded table
// (rows in code order).

// Fills the drop-down tree: without a starting code a top item " header" holds the rows; each
// row hangs under the row of its longest code prefix as "segment name". Then the selected code
// (empty or outside the starting code: the starting code) is selected, read back and loaded
// into the record (reset when it names no row). Show mode 1 always shows the tree, 2 when there
// are rows, any other hides it; the related control follows the tree. 1 when shown.
int FillCodeTreeCombo(CQoset& record, CTreeCombo* combo, QWidget* related, const QString& header,
                      const QString& start, QString* selected, const QList<CQords>& rows, int showMode,
                      int nameColumn = -1);
// Inserts from index on every row under the prefix as an item "segment name" under the parent
// (top level when null), with its own sub-rows under it; the number inserted.
int InsertCodeTreeBranch(const QList<CQords>& rows, QTreeWidget* tree, QTreeWidgetItem* parent, int& index,
                         const QString& prefix, int nameColumn = -1);
// The tree filled from the rows given, or else the rows of the starting code that the unit
// sees; with an operator, on a table with operator grants, only the rows he holds. -1 when the
// rows or their grants cannot be read.
int FillCodeTree(CQoset& record, CQodbs* db, int nTab, const QString& unit, const QString& oprCode,
                 CTreeCombo* combo, QWidget* related, const QString& header, const QString& start,
                 QString* selected, const QList<CQords>* rows, int showMode, int nameColumn = -1);

// Takes one of the rows into the record: none (1 where the table allows the empty code, with the
// record reset), the only one, or the one the operator picks. 0 when cancelled.
int ChooseCodeRecord(CQoset& record, const QList<CQords>& rows, const QString& current, const QString& caption,
                     const QString& prompt);
// The same over the rows of the unit (table type 0) that the operator (empty: the current one)
// holds; flags bit 0 offers an empty first choice when he holds them all.
int ChooseGrantedCodeRecord(CQoset& record, CQodbs* db, const QString& unit, const QString& current,
                            const QString& oprCode, const QString& caption, const QString& prompt, int flags);
