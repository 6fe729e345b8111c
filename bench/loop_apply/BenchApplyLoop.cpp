// Times "Apply Loop" over a project of 1472 strokes of 10 s (one WAV made with sox, up to 16
// strengths a key; each notification refreshes the stroke cache, as the view does): the walk
// in one change scope, as the page runs it, against the same walk with every parameter set
// a notification of its own, in alternating rounds of one run, once from a long-loop source
// and once from a short-loop source. The walks take turns between two source loops, so that
// each changes every stroke. Prints the medians,
// their ratio (aim at least 10) and whether the scoped walk stays under 5 s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "audio/AStroke.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "kivo/app/Services.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/tab/logic/LoopEdits.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kKeys = 128;
constexpr int kStrengths = 16;
constexpr int kStrokes = 1472;
constexpr int kRounds = 3;

// The program's view in brief: each change notification refreshes the stroke cache.
class CCacheView : public Project::IView {
public:
    explicit CCacheView(NAudio::CStrokeCache& cache) : m_cache(cache) {}
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override
    {
        ++m_syncs;
        NAudio::OnProjectChange(m_cache, project, info);
    }
    void OnProjectOpen(Project::CProject&) override {}
    void OnProjectClose(Project::CProject&) override {}
    int m_syncs = 0;

private:
    NAudio::CStrokeCache& m_cache;
};

void Deliver()
{
    while (wxTheApp->HasPendingEvents())
        wxTheApp->ProcessPendingEvents();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main()
{
    // An application object, so that posted notifications are delivered.
    wxApp::SetInstance(new wxAppConsole());
    wxInitializer init;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_loop_apply";
    std::filesystem::create_directories(dir);
    const int rate = 44100;
    const int frames = 10 * rate;
    const auto wav = dir / "tone.wav";
    std::string command = "sox -n -r 44100 -b 16 -c 1 '";
    command += wav.string();
    command += "' synth 10 sine 220";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench_loop_apply: sox made no WAV file\n");
        return 1;
    }

    NAudio::CStrokeCache cache;
    cache.SetBackgroundRendering(false);
    Kivo::TScopedService<NAudio::CStrokeCache> cacheGuard{cache};
    CCacheView view(cache);
    Project::CProjectManager manager(&view);
    Project::CProject& project = manager.GetProject();
    const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
    const double n = frames;
    int source = -1;
    {
        Project::CSyncScope scope(project);
        for (int i = 0; project.GetStrokeCount() < kStrokes && i < 4 * kStrokes; ++i) {
            const double strength = ((i / kKeys) % kStrengths + 0.5) / kStrengths;
            const int id = project.CreateStroke(media, strength, i % kKeys, 0, 0.0, n, 0.0, n, true, n / 2.0, n / 4.0,
                                                true, Project::ESearch::kUp, true);
            if (source < 0)
                source = id;
        }
    }
    Deliver();
    const int strokes = project.GetStrokeCount();
    std::printf("strokes: %d of %d s\n", strokes, frames / rate);
    if (source < 0)
        return 1;

    bool met = true;
    for (const bool shortLoop : {false, true}) {
        Project::CStroke& stroke = *project.GetStroke(source);
        {
            Project::CSyncScope scope(project);
            project.SetStrokeParam(stroke, Project::kStrokeShortLoopEnabled, Project::CParamValue::Flag(shortLoop),
                                   Project::EStrokeSet::kPlain);
        }
        Deliver();
        // Each walk starts from the other of two source loops and draws other lengths, so
        // that it changes every stroke; the source's rendering is made before the clock runs.
        bool flip = false;
        auto prepare = [&] {
            flip = !flip;
            {
                Project::CSyncScope scope(project);
                project.SetStrokeParam(stroke, Project::kStrokeLoopStart,
                                       Project::CParamValue::Real(flip ? n / 2.0 : n / 2.0 + 20000.0),
                                       Project::EStrokeSet::kPlain);
            }
            Deliver();
            std::shared_ptr<NAudio::CAStroke> rendering = NAudio::GetAudioStrokeCopy(project, stroke);
            NAudio::SRenderSettings settings = rendering->GetRenderSettings();
            settings.rateMode = 0;
            rendering->SetRenderSettings(settings);
            auto state = std::make_shared<uint32_t>(flip ? 12345u : 54321u);
            TabLogic::RandomSource random = [state] { return *state = *state * 1103515245u + 12345u; };
            return std::pair{rendering, random};
        };
        std::vector<double> one, each;
        int oneSyncs = 0, eachSyncs = 0;
        for (int round = 0; round < kRounds; ++round) {
            auto [rendering, random] = prepare();
            int syncs = view.m_syncs;
            auto t0 = Clock::now();
            TabLogic::ApplyLoopToAll(project, rendering, 25, random, {}, true);
            Deliver();
            one.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            oneSyncs = view.m_syncs - syncs;

            std::tie(rendering, random) = prepare();
            syncs = view.m_syncs;
            t0 = Clock::now();
            TabLogic::ApplyLoopToAll(project, rendering, 25, random, {}, false);
            Deliver();
            each.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            eachSyncs = view.m_syncs - syncs;
        }
        const double a = Median(one), b = Median(each);
        std::printf("%s source: one scope %.1f ms (%d notifications), a notification per set %.1f ms (%d), "
                    "ratio %.2f (aim >= 10), scoped under 5 s: %s\n",
                    shortLoop ? "short-loop" : "long-loop", a * 1e3, oneSyncs, b * 1e3, eachSyncs, b / a,
                    a < 5.0 ? "yes" : "no");
        std::fflush(stdout);
        if (oneSyncs < 1 || oneSyncs > 2 || eachSyncs < strokes - 1) {
            std::fprintf(stderr, "bench_loop_apply: %d and %d notifications\n", oneSyncs, eachSyncs);
            return 1;
        }
        met = met && a < 5.0 && b / a >= 10.0;
    }
    std::filesystem::remove_all(dir);
    std::printf("aims met: %s\n", met ? "yes" : "no");
    return 0;
}
