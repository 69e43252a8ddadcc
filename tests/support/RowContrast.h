#pragma once

#include <QHash>
#include <QImage>
#include <QRect>

#include <cstdlib>

// How many pixels of a list row's picture stand out from its background (the most frequent
// colour of the row): the texts a person can read there. A selected row whose texts were drawn
// in its own background colour counts none.
inline int ContrastingPixels(const QImage& shot, const QRect& cell)
{
    QHash<QRgb, int> counts;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    int contrasting = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            contrasting += std::abs(qGray(shot.pixel(x, y)) - qGray(background)) > 90 ? 1 : 0;
    return contrasting;
}
