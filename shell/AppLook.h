#pragma once

#include <QString>

class QWidget;

// The appearance styles of the main frame, by command id (43187 to 43197); each keeps the
// name it is stored under as "ApplicationLook".
constexpr int QoAppLookFirst = 43187;
constexpr int QoAppLookLast = 43197;
constexpr int QoAppLookDefault = 43190; // Office 2003

// The menu text of a style; empty for a style without a menu entry or an unknown id.
QString AppLookMenuText(int id);
// The style kept at the next start: ids below the default or above the last become the default.
int RestoredAppLook(int stored);
// Gives the frame and everything in it the style's colours.
void ApplyAppLook(QWidget* frame, int id);
