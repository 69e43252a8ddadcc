#pragma once

#include <QList>
#include <QString>

// A sort scheme: items separated by ",", each a 0-based column position followed by "A"
// (ascending) or "D" (descending), the first item the primary key: "2D,0A". Blank items and
// items without a leading number are skipped; anything but exactly "D" after the number sorts
// ascending. The number of items read.
int ParseSortScheme(const QString& scheme, QList<int>& columns, QList<bool>& descending);
// The scheme text of the items.
QString FormatSortScheme(const QList<int>& columns, const QList<bool>& descending);
