#pragma once

#include <QString>

#include <functional>

class QWidget;

// The help topic dialog and the context help dialog belong to system management, which
// installs them here. Until then help does nothing.
struct QoHelpHooks {
    // Shows the help topic dialog modally, on the topic of the window it was asked from when
    // there is one (empty: where the operator left it last).
    std::function<void(QWidget* parent, const QString& topic)> helpTopics;
    // Shows the context help dialog for a topic; gives the path of the document the user chose,
    // empty when cancelled.
    std::function<QString(QWidget* parent, const QString& topic)> contextHelp;
    // Opens a document with the desktop's own viewer; the default asks the desktop.
    std::function<bool(const QString& path)> openDocument;
};

// Installs the hooks and returns the ones they replace.
QoHelpHooks SetQoHelpHooks(QoHelpHooks hooks);

// The help topic dialog, and whether one is installed (a help button without it is disabled).
void ShowHelpDlg(QWidget* parent = nullptr, const QString& topic = QString());
bool HasHelpTopics();
// Context help for a topic, and whether its dialog is installed; an empty topic does nothing. The document chosen in the context
// help dialog is opened with the desktop's viewer.
void ShowContextHelp(const QString& topic, QWidget* parent = nullptr);
bool HasContextHelp();
// Opens a help document through the installed hook, else with the desktop's viewer.
void OpenHelpDocument(const QString& path);
