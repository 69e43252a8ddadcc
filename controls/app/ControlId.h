#pragma once

class QWidget;

// The control id of a dialog control (its id in the dialog template), kept as a widget
// property so that settings, hints and commands can name controls as the dialogs do.
inline constexpr const char* kQoCtrlIdProperty = "qoCtrlId";

void SetCtrlId(QWidget* control, int id);

// The control's id; 0 when it has none.
int GetCtrlId(const QWidget* control);

// The first widget below parent (depth first) with the id; null when there is none.
QWidget* FindCtrlById(const QWidget* parent, int id);
