// Times the second start written on every stroke of a project holding the most strokes it
// takes (every key F0 to C8 with 16 strengths over one short WAV made with sox; each notification refreshes the stroke cache) in one change scope, as the page does, against one scope
// per stroke, in alternating rounds of the same run. Both write the same snapped values;
// the renderings are cached before the first round. Prints the medians and their ratio.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "kivo/app/Services.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "src/framework/Limits.h"
#include "project/ProjectManager.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/tab/logic/StartPages.h"

namespace {

using Clock = std::chrono::steady_clock;
// Every key of the keyboard takes 16 strengths: the most strokes a project holds.
constexpr int kKeys = CLimits::kHighKey - CLimits::kLowKey + 1;
constexpr int kStrengths = CLimits::kMaxStrokesPerZone;
constexpr int kStrokes = CLimits::kMaxStrokes;
constexpr int kRounds = 5;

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
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_start_pages";
    std::filesystem::create_directories(dir);
    const int frames = 22050;
    const auto wav = dir / "tone.wav";
    std::string command = "sox -n -r 44100 -b 16 -c 1 '";
    command += wav.string();
    command += "' synth 0.5 sine 220";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench_start_pages: sox made no WAV file\n");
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
    {
        Project::CSyncScope scope(project);
        for (int i = 0; project.GetStrokeCount() < kStrokes && i < 4 * kStrokes; ++i)
            project.CreateStroke(media, ((i / kKeys) % kStrengths + 0.5) / kStrengths, CLimits::kLowKey + i % kKeys, 0, 0.0, n, 0.0, n,
                                 true, n / 2.0, n / 4.0, true, Project::ESearch::kUp, true);
    }
    Deliver();
    const int strokes = project.GetStrokeCount();
    std::printf("strokes: %d\n", strokes);
    if (strokes != kStrokes) {
        std::fprintf(stderr, "bench_start_pages: the project took %d of %d strokes\n", strokes, kStrokes);
        return 1;
    }
    // Each run writes another place than the last, so every stroke changes.
    double place = 3000.0;
    auto target = [&place](const Project::CStroke&) { return place; };
    // Warm the renderings.
    TabLogic::SetSecondStartsSnapped(project, target, nullptr);

    std::vector<double> one, each;
    for (int round = 0; round < kRounds; ++round) {
        place = place == 3000.0 ? 6000.0 : 3000.0;
        auto t0 = Clock::now();
        const int written = TabLogic::SetSecondStartsSnapped(project, target, nullptr);
        int syncs = view.m_syncs;
        Deliver();
        const int oneSyncs = view.m_syncs - syncs;
        one.push_back(std::chrono::duration<double>(Clock::now() - t0).count());

        place = place == 3000.0 ? 6000.0 : 3000.0;
        t0 = Clock::now();
        int writtenEach = 0;
        for (auto zone = project.GetZoneBegin(); zone != project.GetZoneEnd(); ++zone)
            for (const auto& stroke : (*zone)->GetStrokes()) {
                Project::CSyncScope scope(project);
                if (const auto snapped = TabLogic::SnappedSecondStart(project, *stroke, target(*stroke))) {
                    project.SetStrokeParam(*stroke, Project::kStrokeStartSecondary, Project::CParamValue::Real(*snapped),
                                           Project::EStrokeSet::kPlain);
                    ++writtenEach;
                }
            }
        syncs = view.m_syncs;
        Deliver();
        const int eachSyncs = view.m_syncs - syncs;
        each.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        if (round == 0)
            std::printf("notifications: one scope %d, scope per stroke %d\n", oneSyncs, eachSyncs);
        if (oneSyncs > 2 || eachSyncs < strokes) {
            std::fprintf(stderr, "bench_start_pages: %d and %d notifications\n", oneSyncs, eachSyncs);
            return 1;
        }
        if (written != strokes || writtenEach != strokes) {
            std::fprintf(stderr, "bench_start_pages: wrote %d and %d of %d strokes\n", written, writtenEach, strokes);
            return 1;
        }
    }
    const double a = Median(one), b = Median(each);
    std::printf("one scope: %.3f ms, scope per stroke: %.3f ms, ratio %.2f\n", a * 1e3, b * 1e3, b / a);
    std::filesystem::remove_all(dir);
    return 0;
}
