#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// A baseline's time per iteration in units of the given seconds (1e-3: milliseconds), reported
// beside a ratio so that a change of the baseline can be told from a change of what it measures.
inline benchmark::Counter perIteration(std::chrono::steady_clock::duration total, double unit)
{
    const double seconds = std::chrono::duration<double>(total).count();
    return benchmark::Counter(seconds / unit, benchmark::Counter::kAvgIterations);
}
