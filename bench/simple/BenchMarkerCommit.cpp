// Times one marker commit (the one-page editor commits at every move of a drag) on a 60 s
// stereo 96 kHz stroke: without snapping against writing the same parameters through one
// stroke edit (the floor), and with snapping against the short-loop search alone on the same
// stroke, with the stroke cache the program keeps. Each is also reported against the 16.7 ms
// of a 60 Hz frame. Every commit must write its loop where it was dragged.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include <wx/init.h>

#include "audio/LoopCycleHelper.h"
#include "audio/LoopSearch.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "audio/ThumbFileCache.h"
#include "bench/BenchTiming.h"
#include "kivo/app/Services.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/StrokeEdit.h"
#include "src/tab/simple/logic/MarkerEdit.h"
#include "src/tab/simple/logic/Markers.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 7;
constexpr double kFrameSeconds = 1.0 / 60.0;

double Mean(const std::function<void()>& f, int calls)
{
    const auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i)
        f();
    return std::chrono::duration<double>(Clock::now() - t0).count() / calls;
}

// Hands each change to the stroke cache, as the program's view does.
class CCacheRouting : public Project::IView {
public:
    explicit CCacheRouting(NAudio::CStrokeCache& cache) : m_cache(cache) {}
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override
    {
        NAudio::OnProjectChange(m_cache, project, info);
    }
    void OnProjectOpen(Project::CProject&) override {}
    void OnProjectClose(Project::CProject&) override {}

private:
    NAudio::CStrokeCache& m_cache;
};

void FrameLine(const char* what, const Bench::SPaired& r)
{
    const Bench::SStats s = Bench::Stats(r.ours);
    std::printf("  %s: %.3f ms of a 16.7 ms frame (%.1f %%)\n", what, s.median * 1000.0, 100.0 * s.median / kFrameSeconds);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_simple TAKE.wav\n");
        return 2;
    }
    wxInitializer init;
    const double R = 96000.0;
    // The program keeps rendered strokes in its stroke cache and refreshes them on changes.
    NAudio::CStrokeCache cache;
    Kivo::TScopedService<NAudio::CStrokeCache> cacheGuard(cache);
    Project::CProject project;
    CCacheRouting routing(cache);
    project.AddView(&routing);
    const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(argv[1])));
    const int id = project.CreateStroke(media, 0.5, 69, 0, 0.0, 60 * R, 0.0, 60 * R, true, 30 * R, R, true,
                                        Project::ESearch::kUp, true);
    Project::CStroke* stroke = project.GetStroke(id);
    const Project::CMediaFile* file = project.GetMediaFile(media);
    if (!stroke || !file) {
        std::fprintf(stderr, "no stroke\n");
        return 1;
    }
    project.FocusStroke(id, true);
    std::shared_ptr<NAudio::CAData> rendering =
        NAudio::GetThumbFileCache().GetThumbFile(uint32_t(media), file->GetFullName());
    if (!rendering || rendering->GetEndFrame() < int32_t(59 * R)) {
        std::fprintf(stderr, "the take is not 60 s long\n");
        return 1;
    }
    constexpr int kXFadePercent = 10;

    // Two loop positions a drag moves between, so every commit changes the stroke.
    const double starts[2] = {20 * R, 20 * R + 4800};
    int turn = 0;
    bool placed = true;
    const auto commit = [&](bool noSnap) {
        const double at = starts[turn++ % 2];
        TabSimple::CMarkerEdit edit(project, *stroke, rendering, noSnap, false, 0, kXFadePercent);
        edit.SetLoopStart(at);
        edit.SetEnd(at + (noSnap ? R : R + 3000.0 * (turn % 2)));
        edit.Commit();
        placed = placed && (!noSnap || stroke->GetNumber(Project::kStrokeLoopStart) == at);
    };
    const auto floor = [&] {
        const double at = starts[turn++ % 2];
        Project::CStrokeEdit edit(project, *stroke);
        auto set = [&](int param, double value) {
            edit.SetParam(param, Project::CParamValue(stroke->GetDesc(param).GetType(), value));
        };
        set(Project::kStrokeBegin, 0.0);
        set(Project::kStrokeEnd, at + 2 * R);
        set(Project::kStrokeStart, 0.0);
        set(Project::kStrokeStartSecondary, at / 2);
        set(Project::kStrokeLoopEnabled, 1.0);
        set(Project::kStrokeLoopStart, at);
        set(Project::kStrokeShortLoopEnabled, 0.0);
        set(Project::kStrokeLoopLengthLong, R);
        set(Project::kStrokeStop, at + R);
        set(Project::kStrokeLoopXFadeLengthLong, 0.1 * R);
    };
    const Bench::SPaired plain = Bench::Alternate([&] { return Mean([&] { commit(true); }, 50); },
                                                  [&] { return Mean(floor, 50); }, kRounds);
    Bench::Check(placed, "every commit without snapping writes the dragged loop start");

    // With snapping: every other commit asks for a new cycle count, so the search runs.
    NAudio::LoopCycleHelper helper(project, *stroke);
    const double f = helper.GetPitchConfidence() < 0.85f ? helper.GetRootFrequency() : helper.GetEstimatedPitch();
    const int cycles = int(std::floor((R + 3000.0) / (R / f) + 0.5));
    bool found = true;
    const Bench::SPaired snapped = Bench::Alternate(
        [&] { return Mean([&] { commit(false); }, 10); },
        [&] {
            return Mean(
                [&] {
                    const NAudio::ShortLoopLengthResult r = NAudio::FindShortLoopLength(project, *stroke, cycles, f);
                    found = found && !r.IsPastEnd() && r.GetLength() > 0.0;
                },
                10);
        },
        kRounds);
    // The same search right after a write of the stroke, as in a drag: the cached rendering
    // is brought up to date first.
    const Bench::SPaired afterWrite = Bench::Alternate(
        [&] { return Mean([&] { commit(false); }, 10); },
        [&] {
            return Mean(
                [&] {
                    floor();
                    const NAudio::ShortLoopLengthResult r = NAudio::FindShortLoopLength(project, *stroke, cycles, f);
                    found = found && !r.IsPastEnd() && r.GetLength() > 0.0;
                },
                10);
        },
        kRounds);
    Bench::Check(found, "every short-loop search finds a length");
    Bench::Line("marker commit, no snapping", plain, "one stroke edit", 1.2, "us", 1e6);
    FrameLine("marker commit, no snapping", plain);
    Bench::Line("marker commit, snapping", snapped, "FindShortLoopLength", 1.1, "ms", 1e3);
    FrameLine("marker commit, snapping", snapped);
    Bench::Line("marker commit, snapping", afterWrite, "stroke edit + FindShortLoopLength", 1.1, "ms", 1e3);
    project.RemoveView(&routing);
    NAudio::GetThumbFileCache().Clear();
    NAudio::ClearAudioCaches();
    return 0;
}
