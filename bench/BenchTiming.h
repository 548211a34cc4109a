#pragma once
// Timing of the developer benchmarks: one step in milliseconds, and the median and worst of
// several runs printed as one line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

inline double Milliseconds(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Each run gives the time of its measured step.
inline void Report(const char* what, int runs, const std::function<double()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(run());
    std::sort(times.begin(), times.end());
    std::printf("%-56s median %8.1f ms   worst %8.1f ms   (%d runs)\n", what, times[times.size() / 2], times.back(), runs);
}
