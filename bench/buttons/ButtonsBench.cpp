// Times the whole double-buffered paint of CCheckBox and CCombo against the native
// renderer's DrawCheckBox and DrawComboBox at the same sizes into the same kind of bitmap;
// the combo with a 1,000-character item for information; and CTooltip::Update over a
// window of 200 controls against wxFindWindowAtPoint alone. Ratios are ours / peer.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/renderer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "bench/BenchTiming.h"
#include "kivo/app/Services.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/Combo.h"
#include "widgets/Theme.h"
#include "widgets/Tooltip.h"

namespace {

double Seconds(const std::function<void()>& f, int runs = 5) { return Bench::BestSeconds(f, runs); }

// The native control drawn the way our widgets paint: background, then the control.
double NativeSeconds(wxWindow* window, const wxSize& size, int paints,
                     const std::function<void(wxDC&, const wxRect&)>& draw)
{
    wxBitmap bitmap(size.x, size.y);
    return Seconds([&] {
        for (int i = 0; i < paints; ++i) {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(window->GetBackgroundColour()));
            dc.Clear();
            draw(dc, wxRect(size));
        }
    });
}

void BenchPaints(wxPanel* panel)
{
    constexpr int kPaints = 10000;
    auto* box = new Widgets::CCheckBox(panel, wxID_ANY, wxPoint(0, 0), wxSize(150, 20));
    box->SetLabel(wxS("Snap to Phase"));
    box->SetValue(true);
    const wxSize boxSize = box->GetClientSize();
    const double boxOurs = Seconds([&] {
        for (int i = 0; i < kPaints; ++i)
            box->PaintToCache();
    });
    const double boxPeer = NativeSeconds(panel, boxSize, kPaints, [&](wxDC& dc, const wxRect& rect) {
        wxRendererNative::Get().DrawCheckBox(panel, dc, wxRect(1, 1, rect.height - 2, rect.height - 2), wxCONTROL_CHECKED);
        dc.DrawText(wxS("Snap to Phase"), rect.height + 4, 2);
    });
    std::printf("CCheckBox paint %dx%d x %d: %.3f s; native DrawCheckBox + label %.3f s; ratio %.2f (aim <= 1.5)\n",
                boxSize.x, boxSize.y, kPaints, boxOurs, boxPeer, boxOurs / boxPeer);

    auto* combo = new Widgets::CCombo(panel, wxID_ANY, wxPoint(0, 30), wxSize(160, 24));
    combo->Append(wxS("Piano"));
    const wxSize comboSize = combo->GetClientSize();
    const double comboOurs = Seconds([&] {
        for (int i = 0; i < kPaints; ++i)
            combo->PaintToCache();
    });
    const double comboPeer = NativeSeconds(panel, comboSize, kPaints, [&](wxDC& dc, const wxRect& rect) {
        wxRendererNative::Get().DrawComboBox(panel, dc, rect, 0);
        dc.DrawText(wxS("Piano"), 10, 4);
    });
    std::printf("CCombo paint %dx%d x %d: %.3f s; native DrawComboBox + text %.3f s; ratio %.2f (aim <= 1.5)\n",
                comboSize.x, comboSize.y, kPaints, comboOurs, comboPeer, comboOurs / comboPeer);

    constexpr int kLongPaints = 100;
    combo->Clear();
    combo->Append(wxString(1000, 'M'));
    const double longOurs = Seconds([&] {
        for (int i = 0; i < kLongPaints; ++i)
            combo->PaintToCache();
    });
    std::printf("CCombo paint with a 1000-character item x %d: %.3f s, %.2f ms each (for information; %.3f ms "
                "with a short item)\n",
                kLongPaints, longOurs, longOurs / kLongPaints * 1e3, comboOurs / kPaints * 1e3);
}

void BenchTooltip(wxFrame* frame, wxPanel* panel)
{
    constexpr int kControls = 200;
    constexpr int kPolls = 20000;
    wxWindow* target = nullptr;
    for (int i = 0; i < kControls; ++i) {
        auto* button = new Widgets::CButton(panel, wxID_ANY, wxPoint(10 + (i % 20) * 45, 80 + (i / 20) * 35),
                                            wxSize(40, 30));
        if (i == kControls - 1)
            target = button;
    }
    frame->Update();
    const wxPoint centre = target->GetScreenRect().GetPosition() + wxPoint(20, 15);
    wxUIActionSimulator().MouseMove(centre);
    for (int i = 0; i < 200 && wxFindWindowAtPoint(centre) != target; ++i) {
        wxYield();
        wxMilliSleep(5);
    }
    Tooltip::CTooltip tooltip;
    wxPoint pointer;
    const double resting = Seconds([&] {
        for (int i = 0; i < kPolls; ++i)
            tooltip.Update(pointer);
    });
    const double lookup = Seconds([&] {
        for (int i = 0; i < kPolls; ++i)
            wxFindWindowAtPoint(centre);
    });
    const double queryAndLookup = Seconds([&] {
        for (int i = 0; i < kPolls; ++i)
            wxFindWindowAtPoint(wxGetMousePosition());
    });
    std::printf("CTooltip::Update, pointer resting, over %d controls x %d: %.3f s; wxFindWindowAtPoint alone %.3f s; "
                "ratio %.2f (aim <= 1.2); with the pointer query %.3f s, ratio %.2f\n",
                kControls, kPolls, resting, lookup, resting / lookup, queryAndLookup, resting / queryAndLookup);

    // A pointer that moves on every poll, between two controls: each poll evaluates the
    // window under it and loads its texts. Read from a script, looked up in the toolkit.
    class CMovingPointer : public Tooltip::CWxPointer {
    public:
        Tooltip::SPointerState Read() override { return {m_points[++m_next % 2], false}; }
        wxPoint m_points[2];
        int m_next = 0;
    } moving;
    moving.m_points[0] = centre;
    moving.m_points[1] = centre - wxPoint(45, 0);
    Kivo::TScopedService<Tooltip::IPointer> useMoving(moving);
    const double evaluating = Seconds([&] {
        for (int i = 0; i < kPolls; ++i)
            tooltip.Update(pointer);
    });
    const double lookups = Seconds([&] {
        for (int i = 0; i < kPolls; ++i)
            wxFindWindowAtPoint(moving.m_points[i % 2]);
    });
    std::printf("CTooltip::Update, pointer moving, x %d: %.3f s; wxFindWindowAtPoint alone %.3f s; ratio %.2f "
                "(aim <= 1.2)\n",
                kPolls, evaluating, lookups, evaluating / lookups);
}

}  // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "buttons_bench: no display\n");
        return 1;
    }
    wxImage::AddHandler(new wxPNGHandler);
    {
        Widgets::CTheme theme;
        auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxPoint(0, 0), wxSize(1000, 600));
        auto* panel = new wxPanel(frame);
        frame->Show();
        BenchPaints(panel);
        BenchTooltip(frame, panel);
        frame->Destroy();
    }
    wxEntryCleanup();
    return 0;
}
