// Times 10,000 SetProgress calls of the progress object with the yield flag on, over the
// panel built from its layout in a shown frame, against 10,000 bare Yield(true) calls of the
// application object in the same run. The ratio is ours / bare.
#include <cstdio>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "bench/BenchTiming.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ui/ProgressPnl.h"
#include "widgets/LayoutRegistration.h"

namespace {

void BenchSetProgress()
{
    constexpr int kCalls = 10000;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxDefaultPosition, wxSize(1024, 100));
    auto* panel = new CProgressPnl;
    panel->Create(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 0, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();
    wxTheApp->Yield(true);

    Progress::CProgress progress;
    progress.SetPanel(panel);
    progress.SetCancelEnabled(true);
    Progress::CYieldScope yield(&progress);
    const double ours = Bench::BestSeconds(
        [&] {
            for (int i = 0; i < kCalls; ++i)
                progress.SetProgress(i % 101);
        },
        5);
    const double bare = Bench::BestSeconds(
        [] {
            for (int i = 0; i < kCalls; ++i)
                wxTheApp->Yield(true);
        },
        5);
    std::printf("SetProgress with yield x %d: %.4f s; bare Yield(true) %.4f s; ratio %.2f (aim <= 1.5)\n", kCalls,
                ours, bare, ours / bare);
    progress.SetPanel(nullptr);
    frame->Destroy();
}

}  // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "progress_bench: no display\n");
        return 1;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);  // a log dialog would wait for a click
    wxImage::AddHandler(new wxXPMHandler);
    wxXmlResource::Get()->InitAllHandlers();
    Widgets::RegisterLayouts();
    BenchSetProgress();
    wxEntryCleanup();
    return 0;
}
