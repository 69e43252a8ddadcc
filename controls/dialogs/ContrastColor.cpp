/*
 * Looks a colour up in a fixed table of pairs and returns its partner, or a palette colour when
 * the table has no exact match.
 */
#include "controls/dialogs/ContrastColor.h"

#include <QGuiApplication>
#include <QPalette>

QColor ContrastColor(const QColor& colour, bool keep)
{
    if (keep)
        return colour;
    static const QRgb kPairs[][2] = {
        {qRgb(0, 0, 0), qRgb(255, 255, 255)},       {qRgb(0, 0, 128), qRgb(255, 255, 0)},
        {qRgb(128, 0, 0), qRgb(0, 255, 255)},       {qRgb(128, 0, 128), qRgb(0, 255, 0)},
        {qRgb(255, 0, 0), qRgb(0, 128, 128)},       {qRgb(0, 128, 128), qRgb(255, 0, 0)},
        {qRgb(0, 128, 0), qRgb(255, 0, 255)},       {qRgb(128, 128, 128), qRgb(192, 192, 192)},
        {qRgb(128, 128, 0), qRgb(0, 0, 255)},       {qRgb(192, 192, 192), qRgb(128, 128, 128)},
        {qRgb(0, 255, 0), qRgb(128, 0, 128)},       {qRgb(0, 0, 255), qRgb(128, 128, 0)},
        {qRgb(255, 255, 0), qRgb(0, 0, 128)},       {qRgb(255, 0, 255), qRgb(0, 128, 0)},
        {qRgb(255, 255, 255), qRgb(0, 0, 0)},       {qRgb(0, 255, 255), qRgb(128, 0, 0)},
    };
    // rgb() reports full opacity, as qRgb() does, so transparency does not hinder a match. The
    // comparison is exact: (0, 0, 128) gives (255, 255, 0), while (0, 0, 129) finds no partner.
    const QRgb rgb = colour.rgb();
    for (const auto& pair : kPairs) {
        if (pair[0] == rgb)
            return QColor(pair[1]);
    }
    return QGuiApplication::palette().color(QPalette::WindowText);
}
