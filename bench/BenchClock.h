#pragma once

#include <QElapsedTimer>

#include <ctime>

// Wall-clock and processor time of the calling thread since the last restart. On a machine
// that other work shares, the processor time of a single-threaded step varies far less than
// its wall-clock time: it leaves out the time the thread waited for a processor.
class CBenchClock {
public:
    CBenchClock() { Restart(); }
    void Restart()
    {
        m_wall.start();
        m_cpu = cpuNow();
    }
    qint64 WallMs() const { return m_wall.elapsed(); }
    qint64 CpuMs() const { return (cpuNow() - m_cpu) / 1000000; }

private:
    static qint64 cpuNow()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    QElapsedTimer m_wall;
    qint64 m_cpu = 0;
};
