#pragma once

#include <functional>
#include <memory>

// Long work in domain code shows the busy window through a hook the window layer installs;
// without one (a tool, a test without the program) the work runs without a window.
// The hook gives an object that shows the window while it lives.
using QoBusyHook = std::function<std::shared_ptr<void>()>;

// Installs the hook and returns the one it replaces.
QoBusyHook SetQoBusyHook(QoBusyHook hook);

// Built on the stack before a long operation: the busy window shows until it goes.
class CQoBusy {
public:
    CQoBusy();
    ~CQoBusy();
    CQoBusy(const CQoBusy&) = delete;
    CQoBusy& operator=(const CQoBusy&) = delete;

private:
    std::shared_ptr<void> m_shown;
};
