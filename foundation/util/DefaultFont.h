#pragma once

#include <QFont>

// The program's default font: 宋体 at 14 pixels, normal weight, upright, without underline or
// strike-out, proportional sans-serif family hint.
void InitDefaultLogFont(QFont& font);
