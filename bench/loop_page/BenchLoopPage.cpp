// The loop page's handling of one change notification on a 60 s stroke (a sox-made WAV,
// looped) with "View trim" on, as the view delivers it: the loop start moved to one of two
// places in turn, the stroke cache refreshed and the page's OnSync, which renders up to
// three copies of the stroke. Times the page's part and the whole delivery; aim <= 100 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "bench/BenchTiming.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "src/main/logic/PageSync.h"
#include "src/tab/TabLoop.h"
#include "tests/support/FakeGuiHost.h"
#include "widgets/LayoutRegistration.h"
#include "widgets/Theme.h"

namespace {

// Even rounds (eight of the 15) move the loop start away from its made place and odd rounds
// (seven) move it back.
constexpr int kRounds = 15;
using Clock = std::chrono::steady_clock;

// The view in brief: the stroke cache follows every change, then the active page.
class CPageView : public Project::IView {
public:
    // The cache is held by reference, so it must outlive the view; Run declares it first for that
    // reason.
    explicit CPageView(NAudio::CStrokeCache& cache) : m_cache(cache) {}
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override
    {
        // The refresh runs ahead of the page's clock, so its time counts only in the whole
        // delivery.
        NAudio::OnProjectChange(m_cache, project, info);
        if (!m_page)
            return;
        const auto t0 = Clock::now();
        m_page->OnSync(project, ViewLogic::MakePageSync(project, info));
        m_pageSeconds.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    void OnProjectOpen(Project::CProject&) override {}
    void OnProjectClose(Project::CProject&) override {}
    // Null until Run has built the page and again before the frame goes; meanwhile a notification
    // only refreshes the cache.
    CTabLoop* m_page = nullptr;
    // Seconds of each OnSync the page handled; its length also serves as the count of
    // notifications that reached the page.
    std::vector<double> m_pageSeconds;

private:
    NAudio::CStrokeCache& m_cache;
};

// Loops because handling one event may post another; on return the queue is empty.
void Deliver()
{
    while (wxTheApp->HasPendingEvents())
        wxTheApp->ProcessPendingEvents();
}

// Returns 1 when sox fails, the page shows no trimmed stroke or the notification count is off; a
// missed time aim is only printed and still returns 0.
int Run()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_loop_page";
    std::filesystem::create_directories(dir);
    const auto wav = dir / "take.wav";
    std::string command = "sox -n -r 44100 -b 16 -c 2 '";
    command += wav.string();
    command += "' synth 60 sine 441 vol 0.5";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench_loop_page: sox made no WAV file\n");
        return 1;
    }
    WidgetsTest::CScopedHost host;
    NAudio::CStrokeCache cache;
    // Keeps background rendering out of the timed rounds.
    cache.SetBackgroundRendering(false);
    Kivo::TScopedService<NAudio::CStrokeCache> cacheGuard{cache};
    CPageView view(cache);
    int result = 0;
    {
        // The manager keeps a pointer to the view, so this block ends its life before the view and
        // cache go.
        Project::CProjectManager manager(&view);
        Project::CProject& project = manager.GetProject();
        auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxDefaultPosition, wxSize(1400, 900));
        auto* page = new CTabLoop;
        page->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(page, 1, wxEXPAND);
        frame->SetSizer(sizer);
        page->SetActive(true);
        frame->Show();
        frame->Layout();
        view.m_page = page;

        const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
        // Length in frames: 60 * 44100 = 2,646,000, which puts the made loop start, n / 2, at
        // 1,323,000.
        const double n = 60.0 * 44100.0;
        {
            Project::CSyncScope scope(project);
            const int id = project.CreateStroke(media, 0.5, 60, 0, 0.0, n, 0.0, n, true, n / 2.0, 44100.0, true,
                                                Project::ESearch::kUp, true);
            project.FocusStroke(id, true);
            project.SetSystemParam(Project::kSystemLoopTrim, Project::CParamValue::Flag(true));
        }
        Deliver();
        Project::CStroke* stroke = project.GetFocusStroke();
        // Without a visible trim the rounds would time less work than the benchmark is about, so
        // this counts as a failure.
        if (!stroke || !page->GetStroke() || page->GetTrimWidth() <= 0) {
            std::fprintf(stderr, "bench_loop_page: the page shows no trimmed stroke\n");
            result = 1;
        } else {
            std::vector<double> whole;
            // Drops the notifications of the setup, leaving one entry for each round.
            view.m_pageSeconds.clear();
            for (int round = 0; round < kRounds; ++round) {
                // Round 0 gives 1,343,000, round 1 gives 1,323,000, and so on. The stroke was made
                // with 1,323,000, so the very first round is a real change too.
                const double place = round % 2 ? n / 2.0 : n / 2.0 + 20000.0;
                const auto t0 = Clock::now();
                {
                    // The scope has to close before Deliver, inside the timed span, so that the
                    // change is announced and then handled there.
                    Project::CSyncScope scope(project);
                    project.SetStrokeParam(*stroke, Project::kStrokeLoopStart, Project::CParamValue::Real(place),
                                           Project::EStrokeSet::kWithRules);
                }
                Deliver();
                whole.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
            }
            const Bench::SStats pageStats = Bench::Stats(view.m_pageSeconds);
            const Bench::SStats wholeStats = Bench::Stats(whole);
            // The samples are seconds, hence the 1e3 factors. The aim is judged on the whole
            // delivery, not the page's part: a median of 0.085 prints as 85.0 ms and is met.
            std::printf("60 s stroke, trim view on, %zu notifications: the page's OnSync median %.1f ms "
                        "(min %.1f, max %.1f); with the cache refresh %.1f ms; aim <= 100 ms: %s\n",
                        view.m_pageSeconds.size(), pageStats.median * 1e3, pageStats.min * 1e3,
                        pageStats.max * 1e3, wholeStats.median * 1e3, wholeStats.median <= 0.1 ? "met" : "not met");
            // More or fewer entries than rounds would mean the medians don't describe one
            // notification per change.
            if (view.m_pageSeconds.size() != size_t(kRounds)) {
                std::fprintf(stderr, "bench_loop_page: %zu notifications for %d changes\n",
                             view.m_pageSeconds.size(), kRounds);
                result = 1;
            }
        }
        // Cleared first, so that a notification arriving during the teardown can't reach a
        // destroyed page.
        view.m_page = nullptr;
        frame->Destroy();
        // Destroy only queues a top-level window for deletion; with no main loop running, this
        // idle pass deletes it while the project still exists.
        wxTheApp->ProcessIdle();
    }
    NAudio::ClearAudioCaches();
    std::filesystem::remove_all(dir);
    return result;
}

// Carries Run's result from OnInit, which can only answer a bool, to main's exit code.
int g_result = 0;

}  // namespace

class CBenchApp : public wxApp {
public:
    bool OnInit() override
    {
        // Reports go to stderr: a log window would wait for a click.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxInitAllImageHandlers();
        // Registered before Run makes the page; the timings read steady_clock and don't depend on
        // it.
        Kivo::CManualClock clock;
        Kivo::TScopedService<Kivo::IClock> useClock(clock);
        // Lives until Run has returned, past the page and its frame.
        auto* theme = new Widgets::CTheme;
        wxXmlResource::Get()->InitAllHandlers();
        Widgets::RegisterLayouts();
        g_result = Run();
        delete theme;
        return false;
    }
};

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    // OnInit runs the benchmark and answers false: there is no main loop to enter.
    wxEntry(argc, argv);
    return g_result;
}
