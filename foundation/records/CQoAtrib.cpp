/*
 * Builds option items and looks them up by key. An item starts with its current value equal to its
 * default, and choices are items themselves, so a yes/no setting is one item holding two numbered
 * ones. Lookups are linear and the first match wins.
 */
#include "foundation/records/CQoAtrib.h"

CQoAtrib::CQoAtrib(const QString& key_, const QString& caption_, const QString& defaultValue_, const QString& extra_)
    : key(key_)
    , caption(caption_)
    , value(defaultValue_)
    , defaultValue(defaultValue_)
    , extra(extra_)
{
}

// defaultValue is copied from value, which works because the class declares value first and
// members are initialised in that order.
CQoAtrib::CQoAtrib(const QString& key_, const QString& caption_, const QString& defaultValue_,
                   const std::vector<CQoAtrib>& choices_)
    : key(key_)
    , caption(caption_)
    , value(defaultValue_.isEmpty() ? key_ : defaultValue_)
    , defaultValue(value)
    , choices(choices_)
{
}

CQoAtrib::CQoAtrib(int number, const QString& caption_)
    : key(QString::number(number))
    , caption(caption_)
    , value(key)
    , defaultValue(key)
{
}

void MakeYesNoAtrib(CQoAtrib& out, int defaultNumber, const QString& key, const QString& caption)
{
    out = CQoAtrib(key, caption, QString::number(defaultNumber),
                   std::vector<CQoAtrib>{CQoAtrib(1, QStringLiteral("是")), CQoAtrib(0, QStringLiteral("否"))});
}

int FindAtribIndex(const QString& key, const CQoAtribArray& items)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).key == key)
            return int(i);
    }
    return -1;
}

// A given items list hides the set completely, even when the key is missing from it. The index
// does not tell which of the set's two lists it belongs to, so callers who need the item should
// take it through out.
int FindAtrib(const CQoAtribSet* set, const QString& key, CQoAtrib* out, const CQoAtribArray* items)
{
    const CQoAtribArray* found = nullptr;
    int index = -1;
    if (items) {
        index = FindAtribIndex(key, *items);
        found = items;
    } else if (set) {
        index = FindAtribIndex(key, set->items);
        found = &set->items;
        if (index < 0) {
            index = FindAtribIndex(key, set->secondItems);
            found = &set->secondItems;
        }
    }
    // Without a match out keeps its former content.
    if (index >= 0 && out)
        *out = found->at(index);
    return index;
}
