/*
 * Fills Qt combo boxes and list boxes from coded rows, either handed in or read through the
 * record. The rows are obtained before the combo is touched, so a failed read leaves its items as
 * they were, and a null combo merely gets the rows counted.
 */
#include "codetables/CodeCombos.h"

#include "codetables/CQoset.h"

#include <QComboBox>
#include <QListWidget>

int FillComboItems(CQoset& record, QComboBox* combo, QString* selected, int flags, CQodbs* db, const QString& unit,
                   const QString& code, int mode, const QList<CQords>* given)
{
    QList<CQords> loaded;
    if (!given) {
        if (record.FindRecord(db, 0, false, unit, code, mode, &loaded) < 0)
            return -1;
    }
    const QList<CQords>& rows = given ? *given : loaded;
    if (!combo)
        return int(rows.size());
    combo->clear();
    if (flags & 1)
        combo->addItem(QString());
    if (flags & 2) {
        const int width = rows.isEmpty() ? 2 : int(rows.first().GetCode().size());
        combo->addItem(QStringLiteral("%1 保持原状").arg(QString(width, u'?')));
    }
    for (const CQords& row : rows)
        combo->addItem(QStringLiteral("%1 %2").arg(row.GetCode(), row.GetName()));
    if (selected) {
        int index = -1;
        for (int i = 0; i < combo->count() && index < 0; ++i) {
            // An empty selected code matches the first item, since any text starts with an empty
            // one.
            if (combo->itemText(i).startsWith(*selected, Qt::CaseInsensitive))
                index = i;
        }
        if (index < 0 && combo->count() > 0) {
            // The code written back is the text before the first space, which is empty for the
            // empty item.
            index = 0;
            *selected = combo->itemText(0).section(u' ', 0, 0);
        }
        if (combo->count() == 0)
            selected->clear();
        combo->setCurrentIndex(index);
    }
    combo->setEnabled(combo->count() > 1);
    return int(rows.size());
}

int FillComboWithEmpty(CQoset& record, CQodbs* db, const QString& unit, QComboBox* combo, QString* selected,
                       int flags)
{
    return FillComboItems(record, combo, selected, flags, db, unit, QString(), 1);
}

int FillListBoxWithCodes(const QList<CQords>& records, QListWidget* list)
{
    if (!list)
        return 0;
    list->clear();
    for (const CQords& record : records)
        list->addItem(record.ExpandKeyTemplate(QStringLiteral("KNO NA")));
    return int(records.size());
}
