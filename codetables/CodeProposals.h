#pragma once

#include <QString>

// Tables whose first level is numbered by hand: a new record without a parent gets no proposed
// code (CQoset::ProposeNextCode), while every record below it does. A table class names its
// tables when its subsystem installs it.
void SetFirstLevelNumberedByHand(const QString& tableName);
bool IsFirstLevelNumberedByHand(const QString& tableName);
