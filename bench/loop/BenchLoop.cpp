// Times FindShortLoopBegin and FindShortLoopLength (each: a private streaming copy of the
// cached stroke, brought up to date, one 0.2 s window through the chain) on a 5 s stroke
// against `sox FILE -n trim T 0.2 stat`, which reads and scans the same window of the file.
// Alternating rounds of the mean of many calls (median and spread); sox's time includes its
// start-up, as the user's button press includes ours. Every begin must be a zero crossing
// near the loop start, every length ten cycles of the 441 Hz tone, every sox run a scan.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "audio/LoopSearch.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "project/MediaFile.h"
#include "project/Project.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

// Mean seconds of calls calls of f.
double Mean(const std::function<void()>& f, int calls)
{
    const auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i)
        f();
    return std::chrono::duration<double>(Clock::now() - t0).count() / calls;
}

// Runs the command; true when it ends well and printed the maximum amplitude of the window.
bool SoxScan(const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe))
        out += buf;
    return pclose(pipe) == 0 && out.find("Maximum amplitude") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_loop TAKE.wav LOOPSTART_SECONDS\n");
        return 2;
    }
    wxInitializer init;
    const std::string path = argv[1];
    const double at = std::atof(argv[2]);
    Project::CProject project;
    const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(path)));
    const double loopStart = at * 44100.0;
    const int id = project.CreateStroke(media, 0.5, 69, 0, 0.0, 5 * 44100.0, -1.0, -1.0, true, loopStart,
                                        44100.0, true, Project::ESearch::kUp, true);
    Project::CStroke* stroke = project.GetStroke(id);
    if (!stroke) {
        std::fprintf(stderr, "no stroke\n");
        return 1;
    }
    project.SetStrokeParamValue(*stroke, Project::kStrokeShortLoopEnabled, Project::CParamValue::Flag(true));
    project.SetStrokeParamValue(*stroke, Project::kStrokeLoopLengthShort, Project::CParamValue::Real(100.0));
    NAudio::CStrokeCache cache;
    cache.SetBackgroundRendering(false);
    NAudio::LookupStroke(cache, project, *stroke);

    const double rate = 44100.0;
    bool beginOk = true, lengthOk = true, soxOk = true;
    double lastBegin = 0.0, lastLength = 0.0;
    char command[1024];
    std::snprintf(command, sizeof command, "sox '%s' -n trim %.3f 0.2 stat 2>&1", path.c_str(), at);
    const auto sox = [&] { return Mean([&] { soxOk = SoxScan(command) && soxOk; }, 5); };
    const Bench::SPaired begin = Bench::Alternate(
        [&] {
            return Mean(
                [&] {
                    const NAudio::ShortLoopBeginResult r = NAudio::FindShortLoopBegin(project, *stroke, 0, 1);
                    lastBegin = r.GetLoopStart();
                    // A zero crossing lies within one cycle (100 frames) of the loop start.
                    beginOk = beginOk && !r.IsPastEnd() && std::fabs(lastBegin - loopStart) <= 100.0;
                },
                20);
        },
        sox, kRounds);
    const Bench::SPaired length = Bench::Alternate(
        [&] {
            return Mean(
                [&] {
                    const NAudio::ShortLoopLengthResult r = NAudio::FindShortLoopLength(project, *stroke, 10, 441.0);
                    lastLength = r.GetLength();
                    beginOk = beginOk && !r.IsPastEnd();
                    lengthOk = lengthOk && std::fabs(lastLength - 10 * rate / 441.0) <= 10.0;
                },
                20);
        },
        sox, kRounds);
    Bench::Check(beginOk, "every loop begin is not past the end and within a cycle of the loop start (last " +
                              std::to_string(lastBegin) + " for " + std::to_string(loopStart) + ")");
    Bench::Check(lengthOk, "every loop length is ten cycles of 441 Hz, 1000 frames (last " +
                               std::to_string(lastLength) + ")");
    Bench::Check(soxOk, "every sox run scanned the window");
    Bench::Line("FindShortLoopBegin (kind 0)", begin, "sox trim 0.2 stat", 2.0);
    Bench::Line("FindShortLoopLength (10 cycles)", length, "sox trim 0.2 stat", 2.0);
    const Bench::SStats b = Bench::Stats(begin.ours), l = Bench::Stats(length.ours);
    std::printf("  each under 20 ms: %s\n", b.median < 0.020 && l.median < 0.020 ? "met" : "NOT met");
    return 0;
}
