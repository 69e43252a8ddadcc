/*
 * Reduces both names to a common form and compares what is left, so the sign of the result orders
 * the reduced texts, not the originals.
 */
#include "foundation/util/LooseCompare.h"

#include "foundation/util/CharClass.h"
#include "foundation/util/CharWidth.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/ReplaceTrim.h"

namespace {

QString looseForm(const QString& text)
{
    QString t = ToHalfWidth(text).toLower();
    t.replace(u'帐', u'账');
    t.replace(u'它', u'他');
    t.replace(u'溢', u'益');
    return RemoveChars(t, kQoWhiteSpace);
}

QString withoutPunctuation(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (!IsPunctuationChar(ch))
            out += ch;
    }
    return out;
}

} // namespace

int CompareTextLoose(const QString& a, const QString& b)
{
    QString la = looseForm(a);
    QString lb = looseForm(b);
    // Numbers keep their points and signs, so that 1.5 and 15 stay different.
    if (!IsNumberText(la, -1, -1) && !IsNumberText(lb, -1, -1)) {
        // IsNumberText also accepts an empty text, so "" against "()" does not get here and the
        // two stay different.
        la = withoutPunctuation(la);
        lb = withoutPunctuation(lb);
    }
    const int c = QString::compare(la, lb, Qt::CaseInsensitive);
    // compare may return any integer; a c of -32 becomes 0 - 1 = -1.
    return (c > 0) - (c < 0);
}
