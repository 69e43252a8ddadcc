#pragma once

#include "controls/app/LogFont.h"

#include <QColor>
#include <QString>

class QWidget;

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
