// Times 10,000 SetProgress calls of the global progress object with its yield flag on (the
// panel's gauge set, then the toolkit's yield) against 10,000 bare wxTheApp->Yield(true)
// calls in the same run. Ratio is ours / peer.
#include <cstdio>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "bench/BenchTiming.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ui/ProgressPnl.h"
#include "widgets/LayoutRegistration.h"
#include "widgets/Theme.h"

namespace {

constexpr int kCalls = 10000;

void BenchSetProgress()
{
    Widgets::CTheme theme;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1024, 720));
    auto* panel = new CProgressPnl;
    panel->Create(frame);
    frame->Show();
    Progress::CProgress* progress = Progress::CProgress::Create();
    progress->SetPanel(panel);
    progress->SetYield(true);
    wxTheApp->Yield(true);
    const double ours = Bench::BestSeconds([&] {
        for (int i = 0; i < kCalls; ++i)
            progress->SetProgress(i % 101);
    }, 5);
    const double peer = Bench::BestSeconds([] {
        for (int i = 0; i < kCalls; ++i)
            wxTheApp->Yield(true);
    }, 5);
    std::printf("%d SetProgress with yield: %.4f s; bare Yield(true): %.4f s; ratio %.2f (aim <= 1.5)\n", kCalls, ours,
                peer, ours / peer);
    progress->SetYield(false);
    progress->SetPanel(nullptr);
    frame->Destroy();
    wxTheApp->Yield(true);
}

}  // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "progress_bench: no display\n");
        return 1;
    }
    wxInitAllImageHandlers();
    Widgets::RegisterLayouts();
    BenchSetProgress();
    wxEntryCleanup();
    return 0;
}
