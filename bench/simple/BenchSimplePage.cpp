// Creating the one-page editor from its layout (about a hundred controls bound by name, the
// images looked up by name and decoded) against loading the same layout document into a
// plain wxPanel with wxXmlResource, in alternating rounds of one run (aim <= 1.5x). The
// page's time is also set against the 16.7 ms of a 60 Hz frame. Checks: the page bound its
// controls and every image it named decodes; the plain panel holds the same layout's
// controls.
#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include "bench/BenchTiming.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "src/tab/simple/TabSimple.h"
#include "widgets/ButtonPanels.h"
#include "widgets/ImageResource.h"
#include "widgets/LayoutRegistration.h"
#include "widgets/Theme.h"

namespace {

constexpr int kRounds = 15;

void BenchPageCreation(wxFrame* frame)
{
    CTabSimple* lastPage = nullptr;
    auto ours = [&] {
        auto* page = new CTabSimple;
        const double seconds = Bench::Time([&] { page->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0); });
        if (lastPage)
            lastPage->Destroy();
        lastPage = page;
        wxTheApp->ProcessIdle();
        return seconds;
    };
    wxPanel* lastPanel = nullptr;
    auto peer = [&] {
        auto* panel = new wxPanel;
        const double seconds =
            Bench::Time([&] { wxXmlResource::Get()->LoadPanel(panel, frame, wxS("ID_WAVEVIEW_SIMPLE")); });
        if (lastPanel)
            lastPanel->Destroy();
        lastPanel = panel;
        wxTheApp->ProcessIdle();
        return seconds;
    };
    const Bench::SPaired r = Bench::Alternate(ours, peer, kRounds);

    int controls = 0;
    for (wxWindowList::compatibility_iterator node = lastPanel->GetChildren().GetFirst(); node; node = node->GetNext())
        ++controls;
    Bench::Check(lastPanel->FindWindow(wxXmlResource::GetXRCID(wxS("ID_SIMPLE_KBD"))) != nullptr &&
                     lastPanel->FindWindow(wxXmlResource::GetXRCID(wxS("ID_SPIN_SAMPLE_GAIN"))) != nullptr,
                 "the plain panel holds the layout's controls");
    Bench::Check(lastPage->Controls().m_btnNew && lastPage->Controls().m_btnNew->GetFlags().m_active && lastPage->Controls().m_spinGain &&
                     lastPage->Controls().m_topPanel && lastPage->GetGraphHandler() != nullptr,
                 "the page bound its controls");
    bool decoded = lastPage->GetLoadedImages().size() >= 30;
    for (const std::string& name : lastPage->GetLoadedImages())
        decoded = decoded && Widgets::LoadImageResource(name).IsOk();
    Bench::Check(decoded, "every image the page named decodes (" + std::to_string(lastPage->GetLoadedImages().size()) +
                              " images)");
    Bench::Line("simple page from its layout", r, "the layout into a wxPanel", 1.5, "ms", 1e3);
    const double page = Bench::Stats(r.ours).median * 1e3;
    std::printf("  the page takes %.2f ms: %.0f%% of a 60 Hz frame (16.7 ms)\n", page, page / 16.7 * 100.0);
    lastPage->Destroy();
    lastPanel->Destroy();
    wxTheApp->ProcessIdle();
}

}  // namespace

class CBenchApp : public wxApp {
public:
    bool OnInit() override
    {
        // Reports go to stderr: a log window would wait for a click.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxInitAllImageHandlers();
        Kivo::CManualClock clock;
        Kivo::TScopedService<Kivo::IClock> useClock(clock);
        Widgets::CTheme* theme = new Widgets::CTheme;
        wxXmlResource::Get()->InitAllHandlers();
        Widgets::RegisterLayouts();
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxDefaultPosition, wxSize(1500, 950));
        frame->Show();
        BenchPageCreation(frame);
        frame->Destroy();
        wxTheApp->ProcessIdle();
        delete theme;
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
