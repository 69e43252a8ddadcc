#pragma once

// The one line every benchmark prints for each of its measures: the figure and its goal, and
// ", MISSED" when the figure misses the goal, so that a regression shows at a glance.

#include <cstdio>
#include <string>

// "<what> <figure> (goal at most <goal>)" where lower is better, "(goal at least <goal>)"
// where higher is; tail follows the parenthesis (a statement count, say). The figure and the
// goal are printed with the decimals given. True when the goal is met.
inline bool PrintBenchGoal(const std::string& what, double figure, double goal, bool atMost = true, int decimals = 2,
                           const std::string& tail = std::string())
{
    const bool met = atMost ? figure <= goal : figure >= goal;
    std::printf("%s %.*f (goal %s %.*f)%s%s\n", what.c_str(), decimals, figure, atMost ? "at most" : "at least", decimals,
                goal, tail.c_str(), met ? "" : ", MISSED");
    std::fflush(stdout);
    return met;
}

// The engine's name as the goal lines give it.
inline const char* BenchEngineName(bool server)
{
    return server ? "PostgreSQL" : "SQLite";
}
