/*
 * Loads a short list into a combo box and keeps the caller's code in step with the item that ends
 * up selected.
 */
#include "cashier/BillKindCombos.h"

#include "cashier/BillKinds.h"

#include <QComboBox>

int FillShortListCombo(int type, QComboBox* combo, int* code, int flags)
{
    QList<int> codes;
    QStringList captions;
    const int n = BuildShortList(type, codes, captions);
    combo->clear();
    const bool withEmpty = flags & 1;
    if (withEmpty)
        combo->addItem(QString());
    combo->addItems(captions);
    if (!code) {
        combo->setCurrentIndex(-1);
        return n;
    }
    const int at = *code >= 0 ? int(codes.indexOf(*code)) : -1;
    if (at >= 0) {
        // The empty item shifts rows by one: list position 2 then sits at combo index 3.
        combo->setCurrentIndex(at + (withEmpty ? 1 : 0));
    } else {
        combo->setCurrentIndex(0);
        *code = withEmpty || codes.isEmpty() ? -1 : codes.first();
    }
    return n;
}
