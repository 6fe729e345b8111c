// One change notification of a select-all on the largest project (92 zones of 16 strokes)
// through the view, side by side with the same notification handed straight to the undo
// history and the stroke cache; then the mode switch with the stand-in pages.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "bench/project/LargestProject.h"
#include "kivo/app/Services.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "project/ProjectManager.h"
#include "project/SyncScope.h"
#include "project/UndoManager.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/tab/Tabs.h"
#include "src/tab/simple/TabSimple.h"
#include "widgets/LayoutRegistration.h"

namespace {

// Keeps the last notification the project delivered.
class CCapture : public Project::IView {
public:
    // Appends a copy of each notification, so it can be replayed after the project's call has
    // returned; main uses the last one.
    void OnSync(Project::CProject&, const Project::CSyncInfo& info) override { m_info.emplace_back(info); }
    void OnProjectOpen(Project::CProject&) override {}
    void OnProjectClose(Project::CProject&) override {}
    std::vector<Project::CSyncInfo> m_info;
};

}  // namespace

// Captures one real select-all notification from the project, then replays that same object down
// both paths, so the two timings differ only in routing. Failed checks return 1; missed aims are
// just printed.
int main(int argc, char** argv)
{
    // At least one round is forced, so the medians below never work on an empty list.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    wxApp::SetInstance(new wxApp);
    int toolkitArgc = 1;  // the round count is ours, not the toolkit's
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    // Errors go to stderr: a log dialog would wait for a click that never comes.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // The view's panels load XPM and PNG icons from their layouts.
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    {
        Kivo::Audio::CNullBackend audio;
        Kivo::Audio::CScopedAudioBackend audioGuard(audio);
        NAudio::CStrokeCache cache;
        Kivo::TScopedService<NAudio::CStrokeCache> cacheGuard(cache);
        // Created before the view and destroyed after it, since the notifications timed below go
        // to this undo history.
        Project::CUndoManager::Create();
        wxXmlResource::Get()->InitAllHandlers();
        Widgets::RegisterLayouts();

        auto* frame = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(0, 0), wxSize(1024, 720));
        auto* view = new CView;
        view->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        frame->GetSizer()->Add(view, 1, wxEXPAND);
        {
            Project::CProjectManager manager(view);
            Project::CProject& project = manager.GetProject();
            // Filling comes before the capture is attached, so its notifications are not recorded.
            // The empty callback leaves the strokes as FillLargest made them.
            ProjectBench::FillLargest(project, ProjectBench::SamplePath, [](Project::CStroke&, int) {});
            // Puts the view in simple mode, because the simple page's sync count is what proves
            // delivery further down.
            view->SetAdvancedMode(false);

            CCapture capture;
            project.AddView(&capture);
            {
                // The block ends the scope while the capture is still attached, so a notification
                // held back until then is recorded too.
                Project::CSyncScope scope(project, 1);
                project.SelectAll();
            }
            // The capture is a local object, so the project must let go of it before it leaves
            // scope.
            project.RemoveView(&capture);
            if (capture.m_info.empty()) {
                std::fprintf(stderr, "no notification\n");
                return 1;
            }
            // This reference points into the capture's vector. It stays valid because the capture
            // is detached and nothing appends to the vector any more.
            const Project::CSyncInfo& info = capture.m_info.back();
            Project::CUndoManager* undo = Project::CUndoManager::Get();

            std::vector<double> direct;
            std::vector<double> routed;
            for (int r = 0; r < rounds; ++r) {
                // The baseline calls the two receivers by hand, without the view. Taking one
                // sample of each path per round spreads machine drift over both.
                direct.push_back(ProjectBench::TimeMs([&] {
                    undo->OnProjectSync(project, info);
                    NAudio::OnProjectChange(cache, project, info);
                }));
                routed.push_back(ProjectBench::TimeMs([&] { view->OnSync(project, info); }));
            }
            // The active page must have had every routed notification.
            CTabBase* page = view->GetNoteBook() ? view->GetNoteBook()->GetSimpleTab() : nullptr;
            // The count may include notifications from before the rounds, such as the select-all
            // itself, so it is tested as a minimum: at least 21 by default.
            if (!page || page->GetSyncCount() < rounds) {
                std::fprintf(stderr, "FAILED: check failed: the simple page did not get every notification\n");
                return 1;
            }
            std::printf("  check the simple page got all %d notifications: ok\n", rounds);
            const double d = ProjectBench::Median(direct);
            const double v = ProjectBench::Median(routed);
            // Medians are in milliseconds and print as microseconds: 0.06 against 0.05 shows 60.00
            // us, 50.00 us and 1.20x. A baseline too short for the clock prints a ratio of 0
            // instead of dividing by zero.
            std::printf("select-all, %d zones: view %.2f us | undo + stroke cache %.2f us | ratio %.2fx (aim <= 1.2x)\n",
                        project.GetZoneCount(), v * 1000, d * 1000, d > 0 ? v / d : 0.0);

            std::vector<double> modes;
            for (int r = 0; r < rounds; ++r) {
                // One sample covers both switches and ends in simple mode, so each round starts
                // from the same state and the 50 ms aim is for the pair.
                modes.push_back(ProjectBench::TimeMs([&] {
                    view->SetAdvancedMode(true);
                    view->SetAdvancedMode(false);
                }));
            }
            std::printf("advanced mode on and off: %.2f ms (aim < 50 ms)\n", ProjectBench::Median(modes));
        }
        frame->Destroy();
        // Runs the deletion that Destroy queued, as there is no event loop to do it, before the
        // undo history and the cache go away.
        wxTheApp->ProcessIdle();
        Project::CUndoManager::Destroy();
    }
    // wxEntry is not used here, so its closing steps are made by hand: OnExit while the
    // application object exists, then the cleanup that deletes it.
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
