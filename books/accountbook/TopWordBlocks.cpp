/*
 * Lays out grouped captions depth first from a flat list in which children follow their parent. A
 * leaf takes one column, while a parent recurses over its children first, because its right edge
 * is where they end.
 */
#include "books/accountbook/TopWordBlocks.h"

#include "documents/FormList.h"

void AddTopWordBlocks(int& index, int firstColumn, int& column, const QList<CwTopWordItem>& items,
                      CQoFormList& form)
{
    if (index < 0 || index >= items.size())
        return;
    // This code bounds the run of siblings: in a recursion begun under 01, the next code 02 ends
    // the loop.
    const QString prefix = index > 0 ? items.at(index - 1).code : QString();
    for (;;) {
        const CwTopWordItem& item = items.at(index);
        const bool last = index + 1 >= items.size();
        const bool leaf = last || item.parent == item.code || items.at(index + 1).parent != item.code;
        CQoFormTopWord block;
        const int row1 = item.level + 1;
        const int col1 = firstColumn + 1;
        if (leaf) {
            block.Set(col1, row1, column + 1, form.TopNum(), item.name);
            ++column;
        } else {
            ++index;
            AddTopWordBlocks(index, column, column, items, form);
            block.Set(col1, row1, column, row1, item.name);
        }
        form.topWords << block;
        firstColumn = column;
        if (index + 1 >= items.size() || !items.at(index + 1).code.startsWith(prefix))
            break;
        ++index;
    }
}
