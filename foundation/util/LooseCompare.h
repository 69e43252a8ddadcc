#pragma once

#include <QString>

// Compares two names the way users mean them: full- and half-width forms, case, white space,
// the variant characters 帐/账, 它/他, 溢/益 and (unless either text is a plain number)
// punctuation are not told apart. 0 when the names are the same, otherwise -1 or 1.
int CompareTextLoose(const QString& a, const QString& b);
