#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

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

// The settings key of a control's font and colours: "<app path>\CtrlFont\<kind>\<id>", kind
// "TreeCtrl", "ListCtrl" or "Ctrl" (the control's kQoCtrlKindProperty, else by its class).
QString CtrlFontKey(const QWidget* ctrl, int id);
QString CtrlKindOf(const QWidget* ctrl);

// Reads the stored fields into font and colour (what is not stored stays); returns the number
// of values found, 0 when the key is missing.
int ReadRegFont(const QString& key, QoLogFont* font, QColor* colour);
// Stores only what differs from the default: a value equal to its default is deleted.
void WriteRegFont(const QString& key, const QoLogFont& defaultFont, const QColor& defaultColour,
                  const QoLogFont& font, const QColor& colour);

// Applies the stored font and text colour of the control; with ask, lets the user choose them
// first and stores the choice against the dialog's font and the system text colour.
void LoadOrChooseCtrlFont(QWidget* ctrl, int id, bool ask);
// The same for the background colour of a tree or list ("BkColor").
void LoadOrChooseCtrlBkColor(QWidget* ctrl, int id, bool ask);
