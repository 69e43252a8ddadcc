/*
 * Holds one process-wide hook; CQoBusy calls it, if set, and keeps the returned object until
 * destroyed.
 */
#include "controls/app/BusyHook.h"

#include <utility>

namespace {
QoBusyHook& busyHook()
{
    static QoBusyHook installed;
    return installed;
}
} // namespace

QoBusyHook SetQoBusyHook(QoBusyHook hook)
{
    return std::exchange(busyHook(), std::move(hook));
}

CQoBusy::CQoBusy()
{
    if (busyHook())
        m_shown = busyHook()();
}

CQoBusy::~CQoBusy() = default;
