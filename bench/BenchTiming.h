#pragma once
// Wall-clock timing for the benchmark programs, on the steady clock.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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

// Median, least and largest of a set of measurements (all 0 when there are none).
struct SStats {
    double median = 0, min = 0, max = 0;
};

inline SStats Stats(std::vector<double> values)
{
    SStats s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.min = values.front();
    s.max = values.back();
    return s;
}

// Passes or fails a benchmark line: prints "check WHAT: ok", or says why on stderr and ends
// the program with status 1, so no figure is printed for output that was not checked.
[[noreturn]] inline void Fail(const std::string& what)
{
    std::fflush(stdout);
    std::fprintf(stderr, "FAILED: check failed: %s\n", what.c_str());
    std::exit(1);
}

inline void Check(bool ok, const std::string& what)
{
    if (!ok)
        Fail(what);
    std::printf("  check %s: ok\n", what.c_str());
}

// Rounds that alternate ours and the peer (ours first on even rounds), after one unmeasured
// warm-up of each; each run returns its seconds. The ratio's median and spread come from
// the paired rounds, each pair run under the same load.
struct SPaired {
    std::vector<double> ours, peer, ratio;
};

inline SPaired Alternate(const std::function<double()>& ours, const std::function<double()>& peer, int rounds)
{
    SPaired r;
    ours();
    peer();
    for (int i = 0; i < rounds; ++i) {
        double a = 0, b = 0;
        if (i % 2) {
            b = peer();
            a = ours();
        } else {
            a = ours();
            b = peer();
        }
        r.ours.push_back(a);
        r.peer.push_back(b);
        r.ratio.push_back(b > 0 ? a / b : 0);
    }
    return r;
}

// The line format the area scripts print too (bench/lib.sh): medians, spreads [min..max]
// and the median ratio against the aim (aim <= 0: a plain figure). Times are printed in
// unit, scale units to the second (short jobs: "us", 1e6).
inline void Line(const char* what, const SPaired& r, const char* peerName, double aim, const char* unit = "s",
                 double scale = 1.0)
{
    const SStats o = Stats(r.ours), p = Stats(r.peer), q = Stats(r.ratio);
    std::printf("%s: ours %.4f %s [%.4f..%.4f]  %s %.4f %s [%.4f..%.4f]  ratio %.2f [%.2f..%.2f] (%zu rounds)  ",
                what, o.median * scale, unit, o.min * scale, o.max * scale, peerName, p.median * scale, unit,
                p.min * scale, p.max * scale, q.median, q.min, q.max, r.ratio.size());
    if (aim > 0)
        std::printf("aim <= %g: %s\n", aim, q.median <= aim ? "met" : "NOT met");
    else
        std::printf("no aim\n");
    std::fflush(stdout);
}

}  // namespace Bench
