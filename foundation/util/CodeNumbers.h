#pragma once

#include <QString>

// Small operations on codes: the number at the end of a code, leading zeros, and the
// temporary form of a code used while codes are exchanged.

// Steps the run of ASCII digits at the end of the code up or down by one, with carry or
// borrow inside that run and its width kept (A009 up gives A010, 010 down gives 009).
// False, with the code unchanged, when it has no trailing digit or the run would overflow
// (999 up) or underflow (000 down).
bool StepCodeNumber(QString& code, bool up);

// The length of the text less its leading "0" characters.
int CountWithoutLeadingZeros(const QString& text);

// Every character's code raised by one fixed offset. The offset moves the characters that
// codes are typed with out of their range, so a shifted code never equals a real one.
QString ShiftTextChars(const QString& text);

// True when the text begins with the prefix (exact comparison).
bool StartsWith(const QString& text, const QString& prefix);
