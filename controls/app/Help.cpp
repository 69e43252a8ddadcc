#include "controls/app/Help.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
QoHelpHooks& hooks()
{
    static QoHelpHooks installed;
    return installed;
}
} // namespace

QoHelpHooks SetQoHelpHooks(QoHelpHooks newHooks)
{
    return std::exchange(hooks(), std::move(newHooks));
}

void ShowHelpDlg(QWidget* parent)
{
    if (hooks().helpTopics)
        hooks().helpTopics(parent);
}

bool HasHelpTopics()
{
    return bool(hooks().helpTopics);
}

void ShowContextHelp(const QString& topic, QWidget* parent)
{
    if (topic.isEmpty() || !hooks().contextHelp)
        return;
    const QString path = hooks().contextHelp(parent, topic);
    if (path.isEmpty())
        return;
    if (hooks().openDocument)
        hooks().openDocument(path);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
