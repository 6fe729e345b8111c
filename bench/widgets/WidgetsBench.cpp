// Times, side by side in one run:
//  - the start-up registration (22 loaders) alone and with loading the 22 roots, against
//    parsing the same 22 documents with a plain wxXmlDocument (aim <= 2x); beside it, the
//    same toolkit calls replayed without our code, and the 22 roots loaded against the same
//    windows created directly, which tell our share from the toolkit's;
//  - the widget base's double-buffered paint at 100 x 30 and 60 x 400, against the same
//    drawing through wx's buffered DC with a wxGCDC on the window (aim <= 1.1x);
//  - the level meter's tick plus paint at 60 x 400 with two bars, peaks and threshold,
//    measured the same way and set against its 50 ms tick (aim below 2 ms).
// wxBufferedPaintDC needs a paint event; outside one its base wxBufferedDC over a
// wxClientDC is the same buffering.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "bench/BenchTiming.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "resources/Resources.h"
#include "widgets/LayoutRegistration.h"
#include "widgets/PnlCustomBase.h"
#include "widgets/Theme.h"
#include "widgets/VUMeter.h"
#include "widgets/WidgetBaseXmlHandler.h"
#include "widgets/logic/Layouts.h"

namespace {


double Best(const std::function<double()>& run, int runs = 7) { return Bench::Best(run, runs); }

using Bench::Time;

void RemoveLayoutFiles()
{
    for (const Widgets::SLayoutDocument& d : Widgets::LayoutDocuments()) {
        for (const Widgets::SLayoutImage& image : d.m_images)
            wxMemoryFSHandler::RemoveFile(wxString::FromUTF8(Widgets::CLayoutNames::kFolder +
                                                             Widgets::CLayoutNames::StoredImage(d.m_document, image.m_name)));
        wxMemoryFSHandler::RemoveFile(
            wxString::FromUTF8(Widgets::CLayoutNames::kFolder + Widgets::CLayoutNames::StoredDocument(d.m_document)));
    }
}

void LoadRoots(wxWindow* host)
{
    wxXmlResource* resources = wxXmlResource::Get();
    for (const Widgets::SLayoutDocument& d : Widgets::LayoutDocuments()) {
        const wxString id = wxString::FromUTF8(d.m_rootId);
        if (d.m_rootClass == "wxPanel") {
            auto* panel = new wxPanel;
            resources->LoadPanel(panel, host, id);
            delete panel;
        } else if (d.m_rootClass == "wxDialog") {
            auto* dialog = new wxDialog;
            resources->LoadDialog(dialog, host, id);
            delete dialog;
        } else {
            auto* frame = new wxFrame;
            resources->LoadFrame(frame, nullptr, id);
            delete frame;
        }
    }
}

// The toolkit calls of the registration in the same order, without our code around them:
// per document the memory file system probe, the images and the document as raw bytes,
// and wxXmlResource::Load; then the two handlers.
void ReplayRegistrationCalls()
{
    wxXmlResource* resources = wxXmlResource::Get();
    resources->SetFlags(resources->GetFlags() | wxXRC_NO_RELOADING);
    const wxString folder(Widgets::CLayoutNames::kFolder);
    for (const Widgets::SLayoutDocument& d : Widgets::LayoutDocuments()) {
        wxMemoryFSHandler::AddFile(folder + "dummy_file", wxString("dummy one"));
        wxFileSystem fileSystem;
        wxFSFile* probe = fileSystem.OpenFile("memory:" + folder + "dummy_file", wxFS_READ);
        wxMemoryFSHandler::RemoveFile(folder + "dummy_file");
        delete probe;
        for (const Widgets::SLayoutImage& image : d.m_images) {
            const Resources::SResource* r = Resources::Find(image.m_resource);
            wxMemoryFSHandler::AddFile(
                folder + wxString::FromUTF8(Widgets::CLayoutNames::StoredImage(d.m_document, image.m_name)), r->m_data,
                r->m_size);
        }
        const Resources::SResource* r = Resources::Find(Widgets::CLayoutNames::DocumentResource(d.m_document));
        const wxString stored = folder + wxString::FromUTF8(Widgets::CLayoutNames::StoredDocument(d.m_document));
        wxMemoryFSHandler::AddFile(stored, r->m_data, r->m_size);
        resources->Load("memory:" + stored);
    }
    resources->AddHandler(new Widgets::CPnlCustomBaseXmlHandler);
    resources->AddHandler(new Widgets::CWidgetBaseXmlHandler);
}

// The same 22 windows made directly, without the layout documents.
void CreateRootsDirectly(wxWindow* host)
{
    for (const Widgets::SLayoutDocument& d : Widgets::LayoutDocuments()) {
        const wxWindowID id = wxXmlResource::GetXRCID(wxString::FromUTF8(d.m_rootId));
        const wxString title = wxString::FromUTF8(d.m_title);
        if (d.m_rootClass == "wxPanel")
            delete new wxPanel(host, id);
        else if (d.m_rootClass == "wxDialog")
            delete new wxDialog(host, id, title);
        else
            delete new wxFrame(nullptr, id, title);
    }
}

// A fresh resource object and memory files, so each run registers from scratch; only the
// work is timed.
double TimeFromScratch(const std::function<void()>& work)
{
    static bool registered = false;
    delete wxXmlResource::Set(new wxXmlResource);
    wxXmlResource::Get()->InitAllHandlers();
    if (registered)
        RemoveLayoutFiles();
    registered = true;
    return Time(work);
}

void BenchRegistration(wxWindow* host)
{
    const double parse = Best([] {
        return Time([] {
            for (const Widgets::SLayoutDocument& d : Widgets::LayoutDocuments()) {
                const Resources::SResource* r = Resources::Find(Widgets::CLayoutNames::DocumentResource(d.m_document));
                wxMemoryInputStream stream(r->m_data, r->m_size);
                wxXmlDocument document(stream);
            }
        });
    }, 21);
    // Sub-millisecond runs: more of them, so the two steady minimums can be compared.
    constexpr int kRuns = 21;
    const double registration = Best([] { return TimeFromScratch([] { Widgets::RegisterLayouts(); }); }, kRuns);
    const double replay = Best([] { return TimeFromScratch(ReplayRegistrationCalls); }, kRuns);
    const double both = Best([host] {
        return TimeFromScratch([host] {
            Widgets::RegisterLayouts();
            LoadRoots(host);
        });
    });
    const double roots = Best([host] { return Time([host] { LoadRoots(host); }); });
    const double direct = Best([host] { return Time([host] { CreateRootsDirectly(host); }); });
    std::printf("layout registration (22 loaders, 2 handlers): %.3f ms; wxXmlDocument parse of the 22: %.3f ms; "
                "ratio %.2f (aim <= 2)\n",
                registration * 1e3, parse * 1e3, registration / parse);
    std::printf("layout registration + loading the 22 roots: %.3f ms; same parse %.3f ms; ratio %.2f (aim <= 2)\n",
                both * 1e3, parse * 1e3, both / parse);
    std::printf("  the registration's toolkit calls alone, without our code: %.3f ms; ours / toolkit %.2f\n",
                replay * 1e3, registration / replay);
    std::printf("  loading the 22 roots through the layouts: %.3f ms; creating the same 22 windows directly: %.3f ms; "
                "ratio %.2f\n",
                roots * 1e3, direct * 1e3, roots / direct);
}

// Opens the protected drawing steps for the peer path.
class CBenchWidget : public Widgets::CWidgetBase {
public:
    using CWidgetBase::CWidgetBase;
    void DrawBoth(wxDC& dc, int w, int h)
    {
        DrawBackground(dc, w, h, m_colours[0]);
        Draw(dc, w, h, m_colours[0]);
    }
};

class CBenchMeter : public Widgets::CVUMeter {
public:
    using CVUMeter::CVUMeter;
    void DrawBoth(wxDC& dc, int w, int h)
    {
        DrawBackground(dc, w, h, m_colours[0]);
        Draw(dc, w, h, m_colours[0]);
    }
};

template <class TWidget>
double PeerPaint(TWidget* widget, int paints)
{
    const wxSize size = widget->GetClientSize();
    return Best([&] {
        return Time([&] {
            for (int i = 0; i < paints; ++i) {
                wxClientDC client(widget);
                wxBufferedDC buffered(&client, size);
                wxGCDC dc(buffered);
                widget->DrawBoth(dc, size.x, size.y);
            }
        });
    });
}

template <class TWidget>
double OurPaint(TWidget* widget, int paints)
{
    return Best([&] {
        return Time([&] {
            for (int i = 0; i < paints; ++i) {
                wxClientDC client(widget);
                widget->PaintOnto(client);
            }
        });
    });
}

void BenchPaint(wxPanel* panel)
{
    constexpr int kPaints = 2000;
    for (const wxSize size : {wxSize(100, 30), wxSize(60, 400)}) {
        auto* widget = new CBenchWidget(panel, wxID_ANY, wxPoint(0, 0), size);
        const double ours = OurPaint(widget, kPaints);
        const double peer = PeerPaint(widget, kPaints);
        std::printf("widget paint %dx%d x %d: %.3f s; wxBufferedDC + wxGCDC %.3f s; ratio %.2f (aim <= 1.1)\n", size.x,
                    size.y, kPaints, ours, peer, ours / peer);
        widget->Destroy();
    }
}

void BenchMeter(wxPanel* panel, Kivo::CManualClock& clock)
{
    constexpr int kTicks = 1000;
    auto* meter = new CBenchMeter(panel, wxID_ANY, wxPoint(0, 0), wxSize(60, 400));
    meter->SetActive(true);
    float level = -30.0f;
    const auto feed = [&] {
        level = level > -2.0f ? -40.0f : level + 1.5f;
        meter->AddLevels(-90.0f, -90.0f, level, level - 6.0f);
    };
    // Ours: the tick (which repaints at once) through the clock seam, then the paint path.
    const double ours = Best([&] {
        return Time([&] {
            for (int i = 0; i < kTicks; ++i) {
                feed();
                clock.Advance(Widgets::CVUMeterModel::kRefreshMs);
                wxClientDC client(meter);
                meter->PaintOnto(client);
            }
        });
    });
    const double peer = PeerPaint(meter, kTicks);
    std::printf("level meter tick + paint 60x400: %.3f ms each (%.1f%% of its 50 ms tick); "
                "its drawing through wxBufferedDC + wxGCDC %.3f ms; ratio %.2f (aim < 2 ms)\n",
                ours * 1e3 / kTicks, ours * 1e3 / kTicks / 50.0 * 100.0, peer * 1e3 / kTicks, ours / peer);
    meter->SetActive(false);
    meter->Destroy();
}

}  // namespace

class CBenchApp : public wxApp {
public:
    bool OnInit() override
    {
        // Reports go to stderr: a log window would wait for a click.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxImage::AddHandler(new wxPNGHandler);
        wxImage::AddHandler(new wxXPMHandler);
        Kivo::CManualClock clock;
        Kivo::TScopedService<Kivo::IClock> useClock(clock);
        Widgets::CTheme* theme = new Widgets::CTheme;
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxDefaultPosition, wxSize(400, 500));
        auto* panel = new wxPanel(frame);
        frame->Show();
        BenchRegistration(frame);
        BenchPaint(panel);
        BenchMeter(panel, clock);
        frame->Destroy();
        delete theme;
        return false;
    }
};

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    // OnInit runs the benchmarks and answers false: there is no main loop to enter.
    wxEntry(argc, argv);
    return 0;
}
