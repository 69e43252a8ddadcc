/*
 * Compares amounts with a narrow band instead of exact zero, so rounding residue such as 0.1 + 0.2
 * - 0.3 has sign 0.
 */
#include "foundation/util/DebitCredit.h"

int Sign(double value)
{
    if (value > 1e-7)
        return 1;
    if (value < -1e-7)
        return -1;
    return 0;
}

QString DebitCreditText(int direction)
{
    if (direction > 0)
        return QStringLiteral("借");
    if (direction < 0)
        return QStringLiteral("贷");
    return QStringLiteral("平");
}
