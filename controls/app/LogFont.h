#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// A font as the settings keep it: the fourteen fields of a Windows LOGFONT, so that stored
// values keep their names and meanings ("Height", "Weight", "FaceName" ...).
struct QoLogFont {
    int height = 0; // negative: character height in pixels
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0; // 100 to 900; 0 = don't care
    int italic = 0;
    int underline = 0;
    int strikeOut = 0;
    int charSet = 1;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    QString faceName; // at most 31 characters

    bool operator==(const QoLogFont&) const = default;

    static QoLogFont FromFont(const QFont& font);
    QFont ToFont() const;
};

// Colours are stored as Windows COLORREF numbers (0x00BBGGRR).
int ColorRefOf(const QColor& colour);
QColor ColorOfColorRef(int colorRef);
