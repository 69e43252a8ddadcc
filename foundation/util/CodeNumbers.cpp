/*
 * Handles codes as plain text: stepping a trailing number, measuring without leading zeros,
 * shifting characters and testing a prefix.
 */
#include "foundation/util/CodeNumbers.h"

#include "foundation/util/NumberText.h"

namespace {
// Printable ASCII moves to U+0120..U+017E, characters nobody types into a code.
constexpr char16_t kShiftOffset = 0x100;
} // namespace

bool StepCodeNumber(QString& code, bool up)
{
    qsizetype start = code.size();
    while (start > 0 && IsAsciiDigit(code.at(start - 1)))
        --start;
    if (start == code.size())
        return false;

    // The work is done on a copy, so a failed step leaves the caller's code untouched. For A009
    // up, the last 9 turns into 0 and carries, the 0 before it becomes 1, and the loop ends with
    // A010.
    QString run = code.mid(start);
    qsizetype i = run.size() - 1;
    for (;; --i) {
        if (i < 0)
            return false; // the carry or borrow would leave the run
        const QChar d = run.at(i);
        if (up && d == QLatin1Char('9')) {
            run[i] = QLatin1Char('0');
        } else if (!up && d == QLatin1Char('0')) {
            run[i] = QLatin1Char('9');
        } else {
            run[i] = QChar(d.unicode() + (up ? 1 : -1));
            break;
        }
    }
    code = code.left(start) + run;
    return true;
}

int CountWithoutLeadingZeros(const QString& text)
{
    qsizetype zeros = 0;
    while (zeros < text.size() && text.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return int(text.size() - zeros);
}

QString ShiftTextChars(const QString& text)
{
    QString shifted = text;
    for (QChar& c : shifted)
        c = QChar(char16_t(c.unicode() + kShiftOffset));
    return shifted;
}

bool StartsWith(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix, Qt::CaseSensitive);
}
