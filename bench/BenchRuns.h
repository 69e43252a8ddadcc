#pragma once

// The console's report of the runs, keeping the time of each benchmark for the goal lines a
// program prints after all of them ran: benchmarks that are each other's measure (the work and
// its bare statements, a large document and a small one) are compared by their own times.

#include "bench/BenchGoal.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

class CBenchRunTimes : public benchmark::ConsoleReporter {
public:
    // Coloured on a terminal only, as the library's own console report: the goal lines that
    // follow a report into a file or a pipe are read there as text.
    CBenchRunTimes()
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The fastest repetition: on a machine shared with other work the minimum is the
        // measure least disturbed by it.
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations <= 0 || r.error_occurred)
                continue;
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            const double t = r.real_accumulated_time / double(r.iterations);
            const auto it = m_seconds.find(name);
            if (it == m_seconds.end() || t < it->second)
                m_seconds[name] = t;
            m_counters[name] = r.counters;
        }
    }

    // The seconds of one iteration of the benchmark of that name ("Function" or
    // "Function/args" as the console shows it); negative when it did not run or failed.
    double Seconds(const std::string& name) const
    {
        const auto it = m_seconds.find(name);
        return it == m_seconds.end() ? -1 : it->second;
    }

    // A counter of the benchmark's last run; negative when it did not run or has no such counter.
    double Counter(const std::string& name, const std::string& counter) const
    {
        const auto it = m_counters.find(name);
        if (it == m_counters.end())
            return -1;
        const auto c = it->second.find(counter);
        return c == it->second.end() ? -1 : c->second.value;
    }

    // The goal line of a counter of a benchmark that ran (a ratio it measured itself), at most goal.
    void PrintCounter(const std::string& what, const std::string& work, const std::string& counter, double goal) const
    {
        const double value = Counter(work, counter);
        if (value >= 0)
            PrintBenchGoal(what, value, goal);
    }

    // The goal line of work against its measure (both ran): their ratio, at most goal.
    void PrintRatio(const std::string& what, const std::string& work, const std::string& measure, double goal) const
    {
        const double a = Seconds(work);
        const double b = Seconds(measure);
        if (a >= 0 && b > 0)
            PrintBenchGoal(what, a / b, goal);
    }

    // The goal line of the milliseconds of one iteration of a benchmark that ran, at most goal.
    void PrintMilliseconds(const std::string& what, const std::string& work, double goal) const
    {
        const double a = Seconds(work);
        if (a >= 0)
            PrintBenchGoal(what, a * 1e3, goal, true, 1);
    }

private:
    std::map<std::string, double> m_seconds;
    std::map<std::string, benchmark::UserCounters> m_counters;
};
