#pragma once

#include <QString>

// The sign of an amount: 1 above 1e-7, -1 below -1e-7, else 0.
int Sign(double value);

// "借" for a positive direction, "贷" for a negative one, "平" for zero.
QString DebitCreditText(int direction);
