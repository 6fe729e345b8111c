// The one-page editor's change handling and size classes (under Xvfb).
// 1. One parameter change (the focused stroke's gain) in a project of the most strokes it
//    takes (every key F0 to C8 with 16 strengths) with 8 selected:
//    the notification delivered to the page against the same notification delivered to an
//    empty view, in alternating rounds of one run (aim: at most 5 ms above it).
// 2. A size-class switch at 1250 pixels (1249 <-> 1250, with the page's layout) against the
//    aim of 50 ms; resizes within one class (1300 <-> 1320) resize no control (counted).
// Checks: the page shows the new gain; the empty view saw the notification; the switches
// change the class and resize controls.
#include <cmath>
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
#include "project/EditModes.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/framework/Limits.h"
#include "src/main/logic/PageSync.h"
#include "src/tab/simple/TabSimple.h"
#include "widgets/LayoutRegistration.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/Theme.h"

namespace {

constexpr int kKeys = CLimits::kHighKey - CLimits::kLowKey + 1;
constexpr int kStrengths = CLimits::kMaxStrokesPerZone;
constexpr int kStrokes = CLimits::kMaxStrokes;
constexpr int kSelected = 8;
constexpr int kRounds = 21;

// The project's one view: forwards every notification to the page, or (empty) only counts.
class CSwitchView : public Project::IView {
public:
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override
    {
        ++m_syncs;
        NAudio::OnProjectChange(*m_cache, project, info);
        // As the program's view forwards a change to its active page.
        if (m_page && m_forward)
            m_page->OnSync(project, ViewLogic::MakePageSync(project, info));
    }
    void OnProjectOpen(Project::CProject& project) override
    {
        if (m_page)
            m_page->OnProjectOpen(project);
    }
    void OnProjectClose(Project::CProject& project) override
    {
        if (m_page)
            m_page->OnProjectClose(project);
    }
    NAudio::CStrokeCache* m_cache = nullptr;
    CTabSimple* m_page = nullptr;
    bool m_forward = true;
    int m_syncs = 0;
};

void Deliver()
{
    while (wxTheApp->HasPendingEvents())
        wxTheApp->ProcessPendingEvents();
}

void BenchGainChange(CTabSimple& page, CSwitchView& view, Project::CProject& project)
{
    using namespace Project;
    CStroke* focused = project.GetFocusStroke();
    Bench::Check(focused != nullptr, "a focused stroke");
    double gain = 0.5;
    auto change = [&](bool toPage) {
        view.m_forward = toPage;
        gain = gain == 0.5 ? 0.7 : 0.5;
        const int before = view.m_syncs;
        const double seconds = Bench::Time([&] {
            {
                CSyncScope scope(project);
                project.SetStrokeParam(*focused, kStrokeGain, CParamValue::Real(gain), EStrokeSet::kPlain);
            }
            Deliver();
        });
        if (view.m_syncs != before + 1)
            Bench::Fail("not one notification per change");
        return seconds;
    };
    const Bench::SPaired r = Bench::Alternate([&] { return change(true); }, [&] { return change(false); }, kRounds);
    // The page shows the last gain it was given (the page's rounds come first in each pair).
    change(true);
    const double shown = page.Controls().m_spinGain->GetValue();
    Bench::Check(std::abs(shown - 20.0 * std::log10(gain)) < 0.05,
                 "the gain spin shows the new gain (" + std::to_string(shown) + " dB)");
    Bench::Line("gain change delivered to the page", r, "to an empty view", 0.0, "ms", 1e3);
    const double above = (Bench::Stats(r.ours).median - Bench::Stats(r.peer).median) * 1e3;
    std::printf("  the page adds %.3f ms (aim <= 5 ms): %s\n", above, above <= 5.0 ? "met" : "NOT met");
}

void BenchSizeClass(CTabSimple& page)
{
    page.UpdateSizeClass(1300);
    // Within one class: nothing is resized.
    const int before = page.GetSizeApplyCount();
    for (int i = 0; i < 50; ++i)
        page.UpdateSizeClass(i % 2 ? 1300 : 1320);
    const int within = page.GetSizeApplyCount() - before;
    Bench::Check(within == 0, "resizes within one class resize " + std::to_string(within) + " controls");

    std::vector<double> times;
    int resized = 0;
    for (int i = 0; i < kRounds; ++i) {
        const int width = i % 2 ? 1250 : 1249;
        const int count = page.GetSizeApplyCount();
        times.push_back(Bench::Time([&] {
            page.UpdateSizeClass(width);
            page.Layout();
        }));
        resized = page.GetSizeApplyCount() - count;
        if (page.GetSizeClass() != (width == 1250 ? 1 : 0))
            Bench::Fail("the switch did not change the class");
        wxTheApp->ProcessIdle();
    }
    Bench::Check(resized > 30, "a switch resizes the table's controls (" + std::to_string(resized) + ")");
    const Bench::SStats s = Bench::Stats(times);
    std::printf("size-class switch at 1250 px: %.3f ms [%.3f..%.3f] (%d rounds, %d controls resized each), "
                "within one class 0 resized  aim <= 50 ms: %s\n",
                s.median * 1e3, s.min * 1e3, s.max * 1e3, kRounds, resized, s.median * 1e3 <= 50.0 ? "met" : "NOT met");
}

}  // namespace

class CBenchApp : public wxApp {
public:
    bool OnInit() override
    {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxInitAllImageHandlers();
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_simple_changes";
        std::filesystem::create_directories(dir);
        const auto wav = dir / "tone.wav";
        std::string command = "sox -n -r 44100 -b 16 -c 1 '";
        command += wav.string();
        command += "' synth 0.5 sine 220";
        Bench::Check(std::system(command.c_str()) == 0, "sox made the WAV file");

        Kivo::CManualClock clock;
        Kivo::TScopedService<Kivo::IClock> useClock(clock);
        NAudio::CStrokeCache cache;
        cache.SetBackgroundRendering(false);
        Kivo::TScopedService<NAudio::CStrokeCache> cacheGuard{cache};
        Widgets::CTheme* theme = new Widgets::CTheme;
        wxXmlResource::Get()->InitAllHandlers();
        Widgets::RegisterLayouts();
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxDefaultPosition, wxSize(1300, 950));
        auto* page = new CTabSimple;
        page->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(page, 1, wxEXPAND);
        frame->SetSizer(sizer);
        page->SetActive(true);
        frame->Show();
        frame->Layout();
        {
            CSwitchView view;
            view.m_cache = &cache;
            view.m_page = page;
            auto manager = std::make_unique<Project::CProjectManager>(&view);
            Project::CProject& project = manager->GetProject();
            const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
            const double n = 22050.0;
            {
                Project::CSyncScope scope(project);
                for (int i = 0; project.GetStrokeCount() < kStrokes && i < 4 * kStrokes; ++i)
                    project.CreateStroke(media, ((i / kKeys) % kStrengths + 0.5) / kStrengths, CLimits::kLowKey + i % kKeys, 0, 0.0,
                                         n, 0.0, n, true, n / 2.0, n / 4.0, true, Project::ESearch::kUp, true);
            }
            Deliver();
            // Eight strokes of one zone selected, the first focused.
            Project::CZone* zone = project.GetZoneBegin()->get();
            std::vector<int32_t> selected;
            for (auto stroke = zone->StrokeBegin(); stroke != zone->StrokeEnd() && int(selected.size()) < kSelected;
                 ++stroke)
                selected.push_back((*stroke)->GetId());
            {
                Project::CSyncScope scope(project);
                project.FocusStroke(selected.front(), true);
                project.SetSelection(Project::ESelection::kStrokes, selected);
            }
            Deliver();
            std::printf("strokes: %d, selected: %zu\n", project.GetStrokeCount(),
                        project.GetSelection(Project::ESelection::kStrokes).size());
            Bench::Check(project.GetStrokeCount() == kStrokes, "the project holds the most strokes it takes");
            Bench::Check(project.GetSelection(Project::ESelection::kStrokes).size() == size_t(kSelected),
                         "eight strokes selected");
            BenchGainChange(*page, view, project);
            BenchSizeClass(*page);
            view.m_page = nullptr;
            manager.reset();
        }
        frame->Destroy();
        wxTheApp->ProcessIdle();
        NAudio::ClearAudioCaches();
        delete theme;
        std::filesystem::remove_all(dir);
        return false;
    }
};

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    // OnInit runs the benchmark and answers false: there is no main loop to enter.
    wxEntry(argc, argv);
    return 0;
}
