/*
 * Routes help requests to installed hooks. A context request asks its hook for a path and opens
 * the document it names; without the needed hook, a topic request does nothing.
 */
#include "controls/app/Help.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
QoHelpHooks& helpHooks()
{
    static QoHelpHooks installed;
    return installed;
}
} // namespace

QoHelpHooks SetQoHelpHooks(QoHelpHooks newHooks)
{
    return std::exchange(helpHooks(), std::move(newHooks));
}

void ShowHelpDlg(QWidget* parent, const QString& topic)
{
    if (helpHooks().helpTopics)
        helpHooks().helpTopics(parent, topic);
}

bool HasHelpTopics()
{
    return bool(helpHooks().helpTopics);
}

bool HasContextHelp()
{
    return bool(helpHooks().contextHelp);
}

void ShowContextHelp(const QString& topic, QWidget* parent)
{
    if (topic.isEmpty() || !helpHooks().contextHelp)
        return;
    const QString path = helpHooks().contextHelp(parent, topic);
    if (!path.isEmpty())
        OpenHelpDocument(path);
}

void OpenHelpDocument(const QString& path)
{
    // An installed opener takes the place of the desktop; otherwise the path is treated as a local
    // file and opened with the system's default program.
    if (helpHooks().openDocument)
        helpHooks().openDocument(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
