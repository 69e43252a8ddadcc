#include "shell/AppSession.h"

#include <iterator>

namespace {

CQoSession* g_session = nullptr;

} // namespace

QString QoVersionName(int version)
{
    static const char* const names[] = {"Xenix", "1.0", "2.0、3.x", "4.0", "4.1", "4.2", "4.5", "4.6",
                                        "5.0",   "5.1", "5.2",      "6.0", "6.5", "7.0", "7.5", "8.0"};
    if (version < 0 || version >= int(std::size(names)))
        return QStringLiteral("未知");
    return QString::fromUtf8(names[version]);
}

CQoSession* GetQoSession()
{
    return g_session;
}

CQoSession* SetQoSession(CQoSession* session)
{
    CQoSession* previous = g_session;
    g_session = session;
    return previous;
}
