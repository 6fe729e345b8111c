// Times "Apply Loop" over a project of 1472 strokes of 10 s (one WAV made with sox, up to 16
// strengths a key; each notification refreshes the stroke cache, as the view does): the walk
// in one change scope, as the page runs it, against the same walk with every parameter set
// a notification of its own, once from a long-loop source and once from a short-loop source.
// Before every walk, outside the clock, the project is put back to one state (every stroke's
// parameters as made, the source's loop moved away from the targets' so that each walk
// changes every stroke, the pitch estimates forgotten), so both walks do the same work.
// Alternating rounds (median and spread). Checks: both walks write the same parameters into
// every stroke, every target changes, and the notifications (one against one per set).
// Prints the ratio (aim at least 10) and whether the scoped walk stays under 5 s.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "audio/AStroke.h"
#include "audio/PitchCache.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "bench/BenchTiming.h"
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
constexpr int kRounds = 5;
constexpr int kParams = Project::kStrokeStrokeWarnInfo + 1;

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

std::vector<Project::CStroke*> AllStrokes(Project::CProject& project)
{
    std::vector<Project::CStroke*> strokes;
    for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
        for (const auto& stroke : (*zone)->GetStrokes())
            strokes.push_back(stroke.get());
    return strokes;
}

// Every stroke's parameters, in walk order.
using Snapshot = std::vector<Project::CParamValue>;

Snapshot Take(const std::vector<Project::CStroke*>& strokes)
{
    Snapshot s;
    s.reserve(strokes.size() * kParams);
    for (const Project::CStroke* stroke : strokes)
        for (int p = 0; p < kParams; ++p)
            s.push_back(stroke->GetParam(p));
    return s;
}

bool Same(const Project::CParamValue& a, const Project::CParamValue& b)
{
    if (a.IsText() || b.IsText())
        return a.IsText() == b.IsText() && a.GetText() == b.GetText();
    const double x = a.GetNumber(), y = b.GetNumber();
    return a.GetType() == b.GetType() && std::memcmp(&x, &y, sizeof x) == 0;
}

// The strokes whose parameters differ between two snapshots (-1 when the first differs in
// length or bit for bit from the second where it must not).
int Changed(const Snapshot& a, const Snapshot& b)
{
    if (a.size() != b.size())
        return -1;
    int changed = 0;
    for (size_t i = 0; i < a.size(); i += kParams) {
        bool differs = false;
        for (size_t p = i; p < i + kParams; ++p)
            differs = differs || !Same(a[p], b[p]);
        changed += differs ? 1 : 0;
    }
    return changed;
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
    const std::vector<Project::CStroke*> all = AllStrokes(project);
    const Snapshot made = Take(all);
    Project::CStroke& stroke = *project.GetStroke(source);

    bool met = true;
    for (const bool shortLoop : {false, true}) {
        // The state every walk starts from: the strokes as made, the source a short or long
        // loop 20000 frames past the targets' loops, no pitch estimate known. The source's
        // rendering is made here, before the clock runs.
        auto reset = [&] {
            {
                Project::CSyncScope scope(project);
                for (size_t i = 0; i < all.size(); ++i)
                    for (int p = 0; p < kParams; ++p)
                        if (!Same(all[i]->GetParam(p), made[i * kParams + p]))
                            project.SetStrokeParam(*all[i], p, made[i * kParams + p], Project::EStrokeSet::kPlain);
                project.SetStrokeParam(stroke, Project::kStrokeShortLoopEnabled,
                                       Project::CParamValue::Flag(shortLoop), Project::EStrokeSet::kPlain);
                project.SetStrokeParam(stroke, Project::kStrokeLoopStart, Project::CParamValue::Real(n / 2.0 + 20000.0),
                                       Project::EStrokeSet::kPlain);
            }
            Deliver();
            NAudio::ClearPitchCache();
            std::shared_ptr<NAudio::CAStroke> rendering = NAudio::GetAudioStrokeCopy(project, stroke);
            NAudio::SRenderSettings settings = rendering->GetRenderSettings();
            settings.rateMode = 0;
            rendering->SetRenderSettings(settings);
            return rendering;
        };
        Snapshot before, scoped, perSet;
        int scopedSyncs = 0, perSetSyncs = 0;
        auto walk = [&](bool oneChange, Snapshot& after, int& syncs) {
            std::shared_ptr<NAudio::CAStroke> rendering = reset();
            before = Take(all);
            auto state = std::make_shared<uint32_t>(12345u);
            TabLogic::RandomSource random = [state] { return *state = *state * 1103515245u + 12345u; };
            const int firstSync = view.m_syncs;
            const auto t0 = Clock::now();
            TabLogic::ApplyLoopToAll(project, rendering, 25, random, {}, oneChange);
            Deliver();
            const double seconds = Bench::Seconds(t0);
            syncs = view.m_syncs - firstSync;
            after = Take(all);
            return seconds;
        };
        // ours: one scope; the peer: a notification per set (the ratio is peer over ours).
        const Bench::SPaired r = Bench::Alternate([&] { return walk(true, scoped, scopedSyncs); },
                                                  [&] { return walk(false, perSet, perSetSyncs); }, kRounds);
        const char* name = shortLoop ? "short-loop" : "long-loop";
        Bench::Check(Changed(scoped, perSet) == 0,
                     std::string(name) + " source: both walks write the same parameters into every stroke");
        Bench::Check(Changed(before, scoped) == strokes - 1, std::string(name) + " source: every target changes");
        Bench::Check(scopedSyncs >= 1 && scopedSyncs <= 2 && perSetSyncs >= strokes - 1,
                     std::string(name) + " source: one notification against one per set (" +
                         std::to_string(scopedSyncs) + " and " + std::to_string(perSetSyncs) + ")");
        std::vector<double> ratio;
        for (size_t i = 0; i < r.ours.size(); ++i)
            ratio.push_back(r.peer[i] / r.ours[i]);
        const Bench::SStats o = Bench::Stats(r.ours), p = Bench::Stats(r.peer), q = Bench::Stats(ratio);
        const bool ok = o.median < 5.0 && q.median >= 10.0;
        std::printf("%s source, Apply Loop: ours (one scope) %.1f ms [%.1f..%.1f]  a notification per set %.1f ms "
                    "[%.1f..%.1f]  ratio %.2f [%.2f..%.2f] (%zu rounds)  aim >= 10 and under 5 s: %s\n",
                    name, o.median * 1e3, o.min * 1e3, o.max * 1e3, p.median * 1e3, p.min * 1e3, p.max * 1e3,
                    q.median, q.min, q.max, ratio.size(), ok ? "met" : "NOT met");
        std::fflush(stdout);
        met = met && ok;
    }
    std::filesystem::remove_all(dir);
    std::printf("aims met: %s\n", met ? "yes" : "no");
    return 0;
}
