#pragma once
// Wall-clock timing for the benchmark programs, on the steady clock.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace Bench {

// The fastest of runs calls of f, in seconds.
inline double BestSeconds(const std::function<void()>& f, int runs)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// Seconds f takes once.
inline double Time(const std::function<void()>& f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The least of runs measurements, each returned in seconds by run.
inline double Best(const std::function<double()>& run, int runs)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, run());
    return best;
}

// Seconds since t0 on the steady clock.
inline double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One comparison line: ours, the peer and the ratio.
inline void Report(const char* what, double ours, double peer, const char* peerName)
{
    std::printf("%-44s ours %8.3f s  %-18s %8.3f s  ratio %.2f\n", what, ours, peerName, peer, ours / peer);
}

}  // namespace Bench
