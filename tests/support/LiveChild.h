#pragma once

#include <functional>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

// A forked copy of the test program that does some work and then stays alive, doing nothing,
// until it is killed: the other running process of a case about what live processes hold, and,
// killed in the middle of its work, the run that died. The child never returns into the tests.
class LiveChild {
public:
    // Runs work in the child and waits until it has returned there; Ready() tells its answer.
    explicit LiveChild(const std::function<bool()>& work)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            char answer = '0';
            try {
                answer = work() ? '1' : '0';
            } catch (...) {
            }
            if (::write(fds[1], &answer, 1) != 1)
                ::_exit(2);
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        char answer = '0';
        m_ready = m_pid > 0 && ::read(fds[0], &answer, 1) == 1 && answer == '1';
        ::close(fds[0]);
    }
    ~LiveChild() { Kill(); }
    LiveChild(const LiveChild&) = delete;
    LiveChild& operator=(const LiveChild&) = delete;

    bool Ready() const { return m_ready; }

    // Ends the child as a crash or the system would, with no chance to clean up.
    void Kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};
