/*
 * Rebuilds combo boxes from scratch: a fill clears the combo, adds its items from the database or
 * a fixed list, and hands back a count. Items built here carry no item data, so the code or group
 * letter at the start of the text is what identifies a row. Where a pointer is passed in, the
 * stored value is turned into a row, and the value that ends up selected is written back, so the
 * caller's variable and the combo agree afterwards.
 */
#include "accounts/AccountCombos.h"

#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "codetables/CodeCombos.h"

#include <QComboBox>
#include <QMap>

int FillAttributeCombo(int nTab, int position, QComboBox* combo, int flags)
{
    combo->clear();
    if (flags & 1)
        combo->addItem(QString());
    if (flags & 2)
        combo->addItem(QStringLiteral("?保持原状"));
    QList<int> codes;
    QStringList names;
    ListAttributeValues(nTab, position, codes, names);
    // A value without a matching name still gets its item, with the code alone, because value(i)
    // yields an empty string past the end of names.
    for (int i = 0; i < codes.size(); ++i)
        combo->addItem(QStringLiteral("%1%2").arg(codes.at(i)).arg(names.value(i)));
    return combo->count();
}

int FillAuxiliaryGroupCombo(CQodbs* db, QComboBox* combo)
{
    QMap<int, CQoPrj> groups;
    combo->clear();
    // The combo is already cleared here, so a failed read leaves it without even the empty item.
    if (!LoadAuxiliaryGroups(db, groups))
        return -1;
    combo->addItem(QString());
    // The map iterates by ascending key, so the letters come out in order; key 0 gives A and key 2
    // gives C, even when 1 is not defined.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        combo->addItem(QStringLiteral("%1%2").arg(QChar(u'A' + it.key()), it.value().GetName()));
    return combo->count();
}

int FillAuxiliaryGroupPicker(CQodbs* db, QComboBox* combo, int* group)
{
    QMap<int, CQoPrj> groups;
    combo->clear();
    if (!LoadAuxiliaryGroups(db, groups))
        return -1;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        combo->addItem(QStringLiteral("%1 %2").arg(QChar(u'A' + it.key()), it.value().GetName()));
    if (group) {
        if (combo->count() == 0) {
            *group = 0;
        } else {
            int found = -1;
            for (int i = 0; i < combo->count() && found < 0; ++i) {
                // Groups may have gaps, so the row is found by its letter and not by using the
                // group number as an index.
                if (combo->itemText(i).startsWith(QChar(u'A' + *group)))
                    found = i;
            }
            // A group that is not listed falls back to the first row, and the caller's number
            // follows it. With A and C defined, 4 looks for E, finds nothing, selects row 0 and
            // becomes 0.
            if (found < 0) {
                found = 0;
                const QString first = combo->itemText(0);
                *group = first.isEmpty() ? 0 : first.at(0).unicode() - u'A';
            }
            combo->setCurrentIndex(found);
        }
    }
    return combo->count();
}

int FillFlagCombo(CQodbs* db, QComboBox* combo, int* flag, bool withEmpty)
{
    QString code = flag ? QString::number(*flag) : QString();
    CCwBz flags;
    const int n = FillComboWithEmpty(flags, db, QString(), combo, &code, withEmpty ? 1 : 0);
    // Text that is no number, such as an empty code, comes back as flag 0.
    if (flag)
        *flag = code.toInt();
    return n;
}

int FillReconcileCombo(QComboBox* combo, int* state)
{
    QStringList states;
    ListReconcileStates(states);
    combo->clear();
    combo->addItems(states);
    int at = state ? *state : 0;
    // The state is used directly as the row index, so a value outside 0 to 4 becomes 0 before it
    // is written back and selected.
    if (at < 0 || at > 4)
        at = 0;
    if (state)
        *state = at;
    combo->setCurrentIndex(at);
    return int(states.size());
}

int FillIndicatorAdjustKindCombo(QComboBox* combo, int* kind)
{
    combo->clear();
    combo->addItems({QString(), QStringLiteral("0 年初预算"), QStringLiteral("1 预算调整"), QStringLiteral("9 科目调剂")});
    if (kind) {
        int found = 0;
        // Row 0 is the empty item and doubles as "not found", so the search starts at 1. Kind 9
        // stops at row 3; kind 5 matches nothing, becomes -1 and selects the empty row.
        for (int i = 1; i < combo->count() && !found; ++i) {
            if (combo->itemText(i).startsWith(QString::number(*kind)))
                found = i;
        }
        if (!found)
            *kind = -1;
        combo->setCurrentIndex(found);
    }
    // The three kinds are counted without the empty item.
    return 3;
}

int FillCurrencyCombo(CQodbs* db, QComboBox* combo, const QString& selected)
{
    combo->clear();
    combo->addItem(QString());
    QList<CQords> rows;
    CWbt finder;
    const int n = finder.FindByTypeCode(db, 0, QString(), 1, &rows);
    if (n < 0)
        return -1;
    for (const CQords& row : std::as_const(rows)) {
        combo->addItem(row.GetCode() + u' ' + row.GetName());
        if (!selected.isEmpty() && row.GetCode() == selected)
            combo->setCurrentIndex(combo->count() - 1);
    }
    return int(rows.size());
}

int FillVoucherClassCombo(CQodbs* db, QComboBox* combo, bool withEmpty)
{
    combo->clear();
    QList<CQords> rows;
    // The query's answer is returned unchanged at the end; the empty item is added whether or not
    // the query succeeded.
    const int n = CCerCls().Select(db, QStringLiteral("Order By CNO"), &rows);
    if (withEmpty)
        combo->addItem(QString());
    for (const CQords& row : std::as_const(rows))
        combo->addItem(row.GetCode());
    return n;
}
