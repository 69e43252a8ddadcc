#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The file, font and colour choosers that the common library opens. Every one is a hook: the
// program installs the windowed ones at start-up (InstallQoUiPrompts), tests install answering
// functions, and without either each chooser answers "cancelled" at once, so nothing ever waits
// for a window nobody sees.

// Chooses a font and its text colour, both in and out; false when cancelled.
using QoFontChooser = std::function<bool(QWidget* parent, QFont& font, QColor& colour)>;
// Chooses a colour, in and out; false when cancelled.
using QoColorChooser = std::function<bool(QWidget* parent, QColor& colour)>;
// Asks for the name of a file to save: proposed path, the filters ("name (*.ext)"), the index of
// the filter shown first (in; out: the one chosen) and the default suffix. Empty when cancelled.
using QoSaveFileChooser = std::function<QString(QWidget* parent, const QString& proposed, const QStringList& filters,
                                                int& filterIndex, const QString& defaultSuffix)>;

QoFontChooser SetQoFontChooser(QoFontChooser chooser);
QoColorChooser SetQoColorChooser(QoColorChooser chooser);
QoSaveFileChooser SetQoSaveFileChooser(QoSaveFileChooser chooser);

bool QoChooseFont(QWidget* parent, QFont& font, QColor& colour);
bool QoChooseColor(QWidget* parent, QColor& colour);
QString QoAskSaveFileName(QWidget* parent, const QString& proposed, const QStringList& filters, int& filterIndex,
                          const QString& defaultSuffix);

// Installs Qt's own file, font and colour dialogs as the choosers of the running program.
void InstallQoUiPrompts();
