/*
 * Copies visible characters up to a limit by taking turns: skip the codes at the current position,
 * then copy up to the next ESC.
 */
#include "foundation/util/VisibleText.h"

namespace {
constexpr char16_t kEsc = 27;
constexpr char16_t kFs = 28;
} // namespace

int TakeVisibleText(QString& text, int& count)
{
    const qsizetype n = text.size();
    const int limit = count;
    QString taken;
    qsizetype i = 0;
    for (;;) {
        while (i < n && text.at(i) == QChar(kEsc)) {
            if (i + 1 >= n) {
                ++i;
                break;
            }
            const char16_t code = text.at(i + 1).unicode();
            if (code <= u'I') {
                i += 2;
            } else if (code == u'O' || code == u'P' || code == u'Q') {
                const qsizetype fs = text.indexOf(QChar(kFs), i + 2);
                // Without a closing FS only the ESC is skipped, and the letter after it counts as
                // visible.
                i = fs >= 0 ? fs + 1 : i + 1;
            } else {
                ++i;
            }
        }
        // Tested after the skipping, so leading codes are consumed even when nothing may be taken.
        if (limit <= 0)
            break;
        while (i < n && text.at(i) != QChar(kEsc) && taken.size() < limit)
            taken += text.at(i++);
        if (i >= n || taken.size() >= limit)
            break;
    }
    text = taken;
    count = int(taken.size());
    return int(i);
}
