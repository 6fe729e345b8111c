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
// wxClientDC is the same buffering. Alternating rounds (median and spread). Checks: every
// registration lets all 22 roots load, the peer parses all 22 documents, and our paint gives
// the pixels of the peer's drawing steps.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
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


using Bench::Time;

constexpr int kRounds = 7;
// Sub-millisecond runs: more of them.
constexpr int kShortRounds = 21;

// Empty when the two images hold the same pixels (within one step) but for at most 1 %
// of the values, else where they differ.
std::string ImageFault(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return "the sizes differ";
    const unsigned char *p = a.GetData(), *q = b.GetData();
    const size_t bytes = size_t(a.GetWidth()) * size_t(a.GetHeight()) * 3;
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < bytes; ++i)
        if (std::abs(int(p[i]) - int(q[i])) > 1 && differ++ == 0)
            first = i;
    // A few edge pixels of the cache may differ from the plain drawing.
    if (differ * 100 > bytes)
        return std::to_string(differ) + " of " + std::to_string(bytes) + " values differ, the first at pixel " +
               std::to_string(first / 3 % size_t(a.GetWidth())) + "," + std::to_string(first / 3 / size_t(a.GetWidth()));
    return {};
}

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

// The count of roots that loaded.
size_t LoadRoots(wxWindow* host)
{
    wxXmlResource* resources = wxXmlResource::Get();
    size_t loaded = 0;
    for (const Widgets::SLayoutDocument& d : Widgets::LayoutDocuments()) {
        const wxString id = wxString::FromUTF8(d.m_rootId);
        if (d.m_rootClass == "wxPanel") {
            auto* panel = new wxPanel;
            loaded += resources->LoadPanel(panel, host, id) ? 1 : 0;
            delete panel;
        } else if (d.m_rootClass == "wxDialog") {
            auto* dialog = new wxDialog;
            loaded += resources->LoadDialog(dialog, host, id) ? 1 : 0;
            delete dialog;
        } else {
            auto* frame = new wxFrame;
            loaded += resources->LoadFrame(frame, nullptr, id) ? 1 : 0;
            delete frame;
        }
    }
    return loaded;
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
    const size_t documents = Widgets::LayoutDocuments().size();
    size_t parsedMin = documents;
    const auto parse = [&] {
        size_t parsed = 0;
        const double t = Time([&] {
            for (const Widgets::SLayoutDocument& d : Widgets::LayoutDocuments()) {
                const Resources::SResource* r = Resources::Find(Widgets::CLayoutNames::DocumentResource(d.m_document));
                wxMemoryInputStream stream(r->m_data, r->m_size);
                wxXmlDocument document(stream);
                parsed += document.IsOk() && document.GetRoot() ? 1 : 0;
            }
        });
        parsedMin = std::min(parsedMin, parsed);
        return t;
    };
    // After each registration alone the roots must load; loaded outside the timing.
    size_t loadedMin = documents;
    const Bench::SPaired registration = Bench::Alternate(
        [&] {
            const double t = TimeFromScratch([] { Widgets::RegisterLayouts(); });
            loadedMin = std::min(loadedMin, LoadRoots(host));
            return t;
        },
        parse, kShortRounds);
    const Bench::SPaired both = Bench::Alternate(
        [&] {
            size_t loaded = 0;
            const double t = TimeFromScratch([&] {
                Widgets::RegisterLayouts();
                loaded = LoadRoots(host);
            });
            loadedMin = std::min(loadedMin, loaded);
            return t;
        },
        parse, kRounds);
    const Bench::SPaired replay = Bench::Alternate([] { return TimeFromScratch([] { Widgets::RegisterLayouts(); }); },
                                                   [] { return TimeFromScratch(ReplayRegistrationCalls); },
                                                   kShortRounds);
    TimeFromScratch([] { Widgets::RegisterLayouts(); });
    const Bench::SPaired roots = Bench::Alternate(
        [&] {
            size_t loaded = 0;
            const double t = Time([&] { loaded = LoadRoots(host); });
            loadedMin = std::min(loadedMin, loaded);
            return t;
        },
        [host] { return Time([host] { CreateRootsDirectly(host); }); }, kRounds);
    Bench::Check(documents == 22 && loadedMin == documents,
                 "every registration let all " + std::to_string(documents) + " roots load (least " +
                     std::to_string(loadedMin) + ")");
    Bench::Check(parsedMin == documents, "the peer parsed all " + std::to_string(documents) + " documents (least " +
                                             std::to_string(parsedMin) + ")");
    Bench::Line("layout registration (22 loaders, 2 handlers)", registration, "wxXmlDocument parse of the 22", 2.0);
    Bench::Line("layout registration + loading the 22 roots", both, "wxXmlDocument parse of the 22", 2.0);
    Bench::Line("  the registration against its toolkit calls alone", replay, "toolkit calls without our code", -1);
    Bench::Line("  loading the 22 roots through the layouts", roots, "the same 22 windows created directly", -1);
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
    return Time([&] {
        for (int i = 0; i < paints; ++i) {
            wxClientDC client(widget);
            wxBufferedDC buffered(&client, size);
            wxGCDC dc(buffered);
            widget->DrawBoth(dc, size.x, size.y);
        }
    });
}

template <class TWidget>
double OurPaint(TWidget* widget, int paints)
{
    return Time([&] {
        for (int i = 0; i < paints; ++i) {
            wxClientDC client(widget);
            widget->PaintOnto(client);
        }
    });
}

// The peer's drawing steps into a bitmap, for the check.
template <class TWidget>
wxImage PeerImage(TWidget* widget)
{
    const wxSize size = widget->GetClientSize();
    wxBitmap bitmap(size.x, size.y);
    {
        wxMemoryDC memory(bitmap);
        wxGCDC dc(memory);
        widget->DrawBoth(dc, size.x, size.y);
    }
    return bitmap.ConvertToImage();
}

// Ours against the peer in alternating rounds. Reading a child window back from the screen
// is not dependable under the toolkit, so after the rounds our paint into the widget's cache
// must hold the pixels the peer's drawing steps give in a bitmap.
template <class TWidget>
Bench::SPaired PaintRounds(TWidget* widget, int paints, const std::function<double()>& ours, std::string& fault)
{
    const Bench::SPaired r =
        Bench::Alternate(ours, [&] { return PeerPaint(widget, paints); }, kRounds);
    if (fault.empty())
        fault = ImageFault(widget->PaintToCache().ConvertToImage(), PeerImage(widget));
    return r;
}

void BenchPaint(wxPanel* panel)
{
    constexpr int kPaints = 1000;
    for (const wxSize size : {wxSize(100, 30), wxSize(60, 400)}) {
        auto* widget = new CBenchWidget(panel, wxID_ANY, wxPoint(0, 0), size);
        std::string fault;
        const Bench::SPaired r = PaintRounds(widget, kPaints, [&] { return OurPaint(widget, kPaints); }, fault);
        Bench::Check(fault.empty(), "our paint gives the pixels of the peer's drawing" + (fault.empty() ? "" : " (" + fault + ")"));
        const std::string title =
            "widget paint " + std::to_string(size.x) + "x" + std::to_string(size.y) + " x " + std::to_string(kPaints);
        Bench::Line(title.c_str(), r, "wxBufferedDC + wxGCDC", 1.1);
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
    std::string fault;
    const Bench::SPaired r = PaintRounds(
        meter, kTicks,
        [&] {
            return Time([&] {
                for (int i = 0; i < kTicks; ++i) {
                    feed();
                    clock.Advance(Widgets::CVUMeterModel::kRefreshMs);
                    wxClientDC client(meter);
                    meter->PaintOnto(client);
                }
            });
        },
        fault);
    Bench::Check(fault.empty(), "the meter's paint gives the pixels of the peer's drawing" + (fault.empty() ? "" : " (" + fault + ")"));
    Bench::Line("level meter tick + paint 60x400 x 1000", r, "its drawing through wxBufferedDC + wxGCDC", -1);
    const Bench::SStats o = Bench::Stats(r.ours);
    std::printf("  %.3f ms each (%.1f%% of its 50 ms tick; aim < 2 ms: %s)\n", o.median * 1e3 / kTicks,
                o.median * 1e3 / kTicks / 50.0 * 100.0, o.median * 1e3 / kTicks < 2.0 ? "met" : "NOT met");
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
