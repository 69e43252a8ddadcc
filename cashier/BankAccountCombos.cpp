/*
 * Fills bank account combos with items of code, space and name, the form from which callers take
 * the code back as the first word.
 */
#include "cashier/BankAccountCombos.h"

#include "cashier/YsBank.h"
#include "codetables/CodeCombos.h"
#include "foundation/database/RecordSql.h"

#include <QComboBox>

int FillOwnBankAccountCombo(int mode, QComboBox* combo, const QString& unit, CQodbs* db, QString& selected, int flags)
{
    combo->clear();
    if (flags & 1)
        combo->addItem(QString());
    CYsBank record;
    QList<CQords> rows;
    const int n = CQordsSql::Select(record, db, 0, BuildBankAccountTypeFilter(mode, unit), &rows);
    if (n < 0)
        return -1;
    int at = -1;
    for (const CQords& row : std::as_const(rows)) {
        const QString text = QStringLiteral("%1 %2").arg(row.GetCode(), row.GetName());
        // The space stops a code from matching a longer one: "10" must not take the item "101
        // Cash".
        if (at < 0 && !selected.isEmpty() && text.startsWith(selected + u' '))
            at = combo->count();
        combo->addItem(text);
    }
    if (at < 0) {
        at = combo->count() > 0 ? 0 : -1;
        // With the blank first item in place, itemText(0) is empty, so this fallback clears
        // selected and leaves the blank item chosen.
        selected = at >= 0 ? combo->itemText(0).section(u' ', 0, 0) : QString();
    }
    combo->setCurrentIndex(at);
    return n;
}

int FillBankAccountComboByTypes(CQodbs* db, QComboBox* combo, const QString& unit, const QList<int>& types)
{
    QList<CQords> rows;
    if (LoadBankAccountsByTypes(db, unit, types, rows) < 0)
        return -1;
    CYsBank record;
    QString selected;
    return FillComboItems(record, combo, &selected, 0, db, unit, QString(), 0, &rows);
}
