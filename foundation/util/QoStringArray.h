#pragma once

#include <QStringList>

// The string array that lists of texts travel in, held and passed by value.
using CQoStringArray = QStringList;
