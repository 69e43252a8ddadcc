/*
 * Searches a list from the front and returns the position of the first match, so later duplicates
 * are not seen. The sought value's text is made once, before the loop.
 */
#include "foundation/database/QovSearch.h"

#include "foundation/util/LooseCompare.h"

int FindInArray(const CQov& value, const QList<CQov>& values, int mode)
{
    const QString text = value.ToText();
    for (int i = 0; i < values.size(); ++i) {
        const CQov& other = values.at(i);
        bool same = false;
        if (mode == 1)
            same = other.ToText().compare(text, Qt::CaseInsensitive) == 0;
        else if (mode == 2)
            same = CompareTextLoose(other.ToText(), text) == 0;
        else
            same = value.IsEqual(other);
        if (same)
            return i;
    }
    return -1;
}
