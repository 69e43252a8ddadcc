#pragma once

#include <memory>

class QWidget;

// The busy window: built on the stack before a long operation, it shows a small window on top
// of everything and the wait cursor, and takes both away when it goes. A modal dialog shown
// meanwhile asks the operator something, so the work waits: the window steps aside until the
// last such dialog closes.
class CQoWaitWnd {
public:
    CQoWaitWnd();
    ~CQoWaitWnd();
    CQoWaitWnd(const CQoWaitWnd&) = delete;
    CQoWaitWnd& operator=(const CQoWaitWnd&) = delete;

    // Hides the window early, for good; the wait cursor stays until the object goes. Off the GUI
    // thread there is no window (Window() is null) and no wait cursor.
    void Hide();
    QWidget* Window() const { return m_window.get(); }

private:
    class DialogWatch;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<DialogWatch> m_dialogWatch;
};

// Lets domain code's busy marks (CQoBusy) show this window.
void InstallWaitWndBusyHook();
