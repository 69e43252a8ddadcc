#include "foundation/util/LooseCompare.h"

#include "foundation/util/CharClass.h"
#include "foundation/util/CharWidth.h"
#include "foundation/util/ReplaceTrim.h"

namespace {

// Stand-in for the plain decimal number test of the system helpers (no digit limits).
bool standInIsPlainNumber(const QString& text)
{
    if (text.lastIndexOf(u'-') > 0)
        return false;
    QString s = text;
    if (!s.isEmpty() && (s.front() == u'+' || s.front() == u'-'))
        s.remove(0, 1);
    const qsizetype dot = s.indexOf(u'.');
    if (dot >= 0)
        s.remove(dot, 1);
    return IsAllDigits(s);
}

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
    if (!standInIsPlainNumber(la) && !standInIsPlainNumber(lb)) {
        la = withoutPunctuation(la);
        lb = withoutPunctuation(lb);
    }
    const int c = QString::compare(la, lb, Qt::CaseInsensitive);
    return (c > 0) - (c < 0);
}
