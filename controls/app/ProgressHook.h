#pragma once

#include <functional>

// Long work over a known number of steps in domain code shows a progress bar through a hook the
// window layer installs; without one (a tool, a test without the program) the work runs
// without a window. The hook is given the number of steps and returns the step to call after
// each one; the bar shows while that step function lives.
using QoProgressStep = std::function<void()>;
using QoProgressHook = std::function<QoProgressStep(int maximum)>;

// Installs the hook and returns the one it replaces.
QoProgressHook SetQoProgressHook(QoProgressHook hook);

// Built before the steps: the bar shows until it goes.
class CQoStepProgress {
public:
    explicit CQoStepProgress(int maximum);
    CQoStepProgress(const CQoStepProgress&) = delete;
    CQoStepProgress& operator=(const CQoStepProgress&) = delete;

    // Advances the bar by one step.
    void Step();
    // Takes the bar away before the work is over; later steps show nothing.
    void End();

private:
    QoProgressStep m_step;
};
