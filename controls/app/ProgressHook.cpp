/*
 * Keeps one progress hook for the whole program and steps it for long work; without a hook, or
 * with an empty step function, stepping does nothing.
 */
#include "controls/app/ProgressHook.h"

#include <utility>

namespace {
QoProgressHook& progressHook()
{
    static QoProgressHook installed;
    return installed;
}
} // namespace

QoProgressHook SetQoProgressHook(QoProgressHook hook)
{
    return std::exchange(progressHook(), std::move(hook));
}

CQoStepProgress::CQoStepProgress(int maximum)
{
    if (progressHook())
        m_step = progressHook()(maximum);
}

void CQoStepProgress::Step()
{
    if (m_step)
        m_step();
}

void CQoStepProgress::End()
{
    m_step = nullptr;
}
