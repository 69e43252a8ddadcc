#pragma once

#include <memory>

class QWidget;

// The busy window: built on the stack before a long operation, it shows a small window on top
// of everything and the wait cursor, and takes both away when it goes.
class CQoWaitWnd {
public:
    CQoWaitWnd();
    ~CQoWaitWnd();
    CQoWaitWnd(const CQoWaitWnd&) = delete;
    CQoWaitWnd& operator=(const CQoWaitWnd&) = delete;

    // Hides the window early; the wait cursor stays until the object goes.
    void Hide();
    QWidget* Window() const { return m_window.get(); }

private:
    std::unique_ptr<QWidget> m_window;
};
