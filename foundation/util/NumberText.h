#pragma once

#include <QString>

// A digit 0-9, and nothing else that Unicode calls a digit.
inline bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Numbers as text: checking and reading number texts, the one formatter of displayed and
// printed amounts, and zero-padded code texts. Number texts always use "." as the decimal
// point and "," as the thousands separator, whatever the user's locale says.

// TRUE for a plain decimal number: an optional leading sign, digits, at most one ".".
// maxIntDigits and maxDecimals limit the integer digits (leading zeros not counted) and the
// decimals (trailing zeros not counted); -1 means any length, maxDecimals 0 means no point
// at all. The empty text, a lone sign or a lone point count as numbers.
bool IsNumberText(const QString& text, int maxIntDigits, int maxDecimals);

// The value of a plain decimal number text; 0.0 for anything else, including texts with
// surrounding blanks or thousands separators.
double StrToDouble(const QString& text);

// The integer part of a plain decimal number text (blanks around it allowed); 0 otherwise.
// Values beyond the int range are clamped.
int StrToInt(const QString& text);

// At most 6 decimals, no trailing zeros, no separators, "" for zero.
QString DoubleToText(double value);

// The text FormatNumberPrefixed(0, 0, decimals, false, QString(), value) gives without its
// separators (DoubleToText's at 6 decimals; a ledger sum's at its decimals; empty for zero),
// written from the value's whole number of units of the last decimal where that has the same
// digits, as it has for every value short of 10^15 such units; other values go through
// FormatNumberPrefixed.
QString SumText(int decimals, double value);
// The whole number of units of the last decimal that SumText writes the digits of, rounded as
// it rounds them: for 0 to 6 decimals and a value short of 10^15 such units. False for any
// other value, which SumText writes by FormatNumberPrefixed.
bool SumTextUnits(int decimals, double value, double& whole);

// The plain decimal text of the value, "" for zero.
QString IntToText(int value);

// The value rounded to n decimals, halves away from zero.
double RoundDecimal(int decimals, double value);

// The display text of an amount: rounded to maxDecimals, trailing zeros cut down to
// minDecimals, "," every three integer digits, right-aligned in width (0: no alignment).
// A value that rounds to zero is a blank field unless showZero is set. When the number does
// not fit the width even without separators, the field is width "*" characters.
void FormatNumber(QString& out, int width, int minDecimals, int maxDecimals, bool showZero, double value);

// FormatNumber's text; with a non-empty prefix and a non-blank number, the prefix followed
// by the number without its alignment blanks (a currency sign before an amount).
QString FormatNumberPrefixed(int width, int minDecimals, int maxDecimals, bool showZero, const QString& prefix,
                             double value);

// The integer with thousands separators (and the prefix), "" for zero.
QString FormatIntPrefixed(int value, int maxDecimals, const QString& prefix);

// The absolute value padded with leading zeros to width digits; longer values keep their
// last width digits. With keepZero unset, 0 gives "". FALSE when the sign was dropped,
// digits were cut off, or zero came out empty.
bool FormatZeroPadInt(QString& out, int value, int width, bool keepZero);

// FormatZeroPadInt with zero kept: 5 and width 2 give "05".
QString ZeroPadInt(int value, int width);

// Right-aligns the text in width and turns every blank of the result into "0" (inner blanks
// too). FALSE, with the text unchanged, when it is longer than width; without allowAllZero
// also FALSE when the result is nothing but zeros.
bool PadLeftWithZeros(QString& text, int width, bool allowAllZero);

// The text padded as PadLeftWithZeros does with allowAllZero.
QString ZeroPadText(const QString& text, int width);
