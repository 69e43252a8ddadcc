#pragma once

#include "calculator/CaculateChild.h"

#include <QString>

// The result of a formula, or "error <code> <message>".
inline QString RunChildFormula(CCaculateChild& calc, const QString& formula)
{
    QString value;
    int type = 0;
    if (calc.Evaluate(value, type, formula))
        return value;
    int code = 0, position = 0;
    QString message;
    calc.GetError(code, message, position);
    return QStringLiteral("error %1 %2").arg(code).arg(message);
}
