#pragma once

#include "foundation/records/CQov.h"

#include <QList>

// The index of the first of values that matches value, -1 when none. mode 1: their texts
// are equal without regard to case; mode 2: their texts are the same name by the loose
// comparison of Chinese names; any other mode: CQov::IsEqual.
int FindInArray(const CQov& value, const QList<CQov>& values, int mode);
