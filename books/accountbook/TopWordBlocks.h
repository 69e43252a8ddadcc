#pragma once

#include <QList>
#include <QString>

class CQoFormList;

// One coded item under a grouped column header: its level (0 for the first), code, parent
// code and caption. An item whose parent code is its own code stands for a total of itself.
struct CwTopWordItem {
    int level = 0;
    QString code;
    QString parent;
    QString name;
};

// Nested header blocks for the items from index on that lie under the code of the item before
// index: a parent's caption spans its leaves, each leaf reaches the last header row. index ends
// at the last item handled, column after the last leaf column used.
void AddTopWordBlocks(int& index, int firstColumn, int& column, const QList<CwTopWordItem>& items,
                      CQoFormList& form);
