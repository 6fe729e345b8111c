// Times FindShortLoopBegin and FindShortLoopLength (each: a private streaming copy of the
// cached stroke, brought up to date, one 0.2 s window through the chain) on a 5 s stroke
// against `sox FILE -n trim T 0.2 stat`, which reads and scans the same window of the file.
// Best of several rounds of the mean of many calls; sox's time includes its start-up, as the
// user's button press includes ours.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <wx/init.h>

#include "audio/LoopSearch.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "project/MediaFile.h"
#include "project/Project.h"

namespace {

using Clock = std::chrono::steady_clock;

double MeanMs(const std::function<void()>& f, int calls, int rounds = 5)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i)
            f();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / calls);
    }
    return best;
}

void Line(const char* what, double ours, double peer)
{
    std::printf("%s %.3f ms; sox trim 0.2 stat %.3f ms; ratio %.2f (aim <= 2, and < 20 ms)\n", what, ours, peer,
                ours / peer);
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

    double sink = 0.0;
    const double begin = MeanMs([&] { sink += NAudio::FindShortLoopBegin(project, *stroke, 0, 1).GetLoopStart(); }, 20);
    const double length = MeanMs([&] { sink += NAudio::FindShortLoopLength(project, *stroke, 10, 441.0).GetLength(); }, 20);
    char command[1024];
    std::snprintf(command, sizeof command, "sox '%s' -n trim %.3f 0.2 stat 2>/dev/null", path.c_str(), at);
    const double sox = MeanMs([&] { sink += std::system(command); }, 5);
    Line("FindShortLoopBegin (kind 0)", begin, sox);
    Line("FindShortLoopLength (10 cycles)", length, sox);
    return sink == -1.0 ? 1 : 0;
}
