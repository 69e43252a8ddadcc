/*
 * Refills a combo with the registered words and brings the caller's current word in line with the
 * entries.
 */
#include "budget/DocumentWordCombo.h"

#include "budget/DocumentWords.h"

#include <QComboBox>

int FillDocumentWordCombo(CQodbs* db, QComboBox* combo, QString* current, bool emptyEntry)
{
    combo->clear();
    if (emptyEntry)
        combo->addItem(QString());
    QStringList words;
    const int n = LoadDocumentWords(db, words);
    if (n < 0)
        return -1;
    combo->addItems(words);
    if (current) {
        // Without a match the selection falls to the empty entry 0, or to -1.
        const int index = combo->findText(*current, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0)
            current->clear();
        combo->setCurrentIndex(index < 0 ? (emptyEntry ? 0 : -1) : index);
    }
    return n;
}
