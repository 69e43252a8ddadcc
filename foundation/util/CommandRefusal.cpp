#include "foundation/util/CommandRefusal.h"

namespace {

// The innermost check of this thread: a rights test on a worker thread never reaches the
// check of the user-interface thread.
thread_local QoCommandCheck* g_current = nullptr;

} // namespace

QoCommandCheck::QoCommandCheck()
    : m_outer(g_current)
{
    g_current = this;
}

QoCommandCheck::~QoCommandCheck()
{
    g_current = m_outer;
}

QString QoCommandCheck::Reason() const
{
    return m_reason;
}

void QoNoteCommandRefusal(const QString& why)
{
    if (g_current && g_current->m_reason.isEmpty())
        g_current->m_reason = why;
}

bool QoAllowedOrNoted(bool allowed, const QString& why)
{
    if (!allowed)
        QoNoteCommandRefusal(why);
    return allowed;
}
