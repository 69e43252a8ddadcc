#pragma once

#include <QString>

// Money and bill dates written in Chinese capital numerals, as vouchers, bills and cheques
// print them.

// 1005 gives 壹仟零伍元整, -3.2 gives 负叁元贰角整, 10.05 gives 壹拾元零伍分; zero is 零元整.
QString AmountToChineseCapital(double amount);

// The capital digit (nothing for 0) followed by the unit of its position (0 is the yuan digit,
// -1 角, -2 分); a zero only writes the units 元, 万 and 亿.
void ChineseDigitWithUnit(int digit, int position, QString& text);

// 2023 gives 贰零贰叁; anything but four ASCII digits gives an empty text.
QString YearToCapital(const QString& year);

// A month or day as the rules for bills write it: months 1, 2 and 10 are 零壹, 零贰 and 零壹拾,
// days below 10 and the tens get a leading 零 as well. Empty for anything but one or two digits.
QString DatePartToCapital(const QString& part, bool isDay);

// The amount's digits to the fen in full-width characters, for the boxes of printed forms:
// 1234.5 with the sign gives ￥１２３４５０.
QString AmountToDigitText(double amount, bool showZero, bool withSign);

// The amount's digits to the fen, each as a capital digit: 1234.5 gives 壹贰叁肆伍零; zero is empty.
QString AmountToCapitalColumns(double amount);
