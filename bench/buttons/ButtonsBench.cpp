// Times the whole double-buffered paint of CCheckBox and CCombo against the native
// renderer's DrawCheckBox and DrawComboBox at the same sizes into the same kind of bitmap;
// the combo with a 1,000-character item for information; and CTooltip::Update over a
// window of 200 controls against wxFindWindowAtPoint alone. Ratios are ours / peer, from
// alternating rounds (median and spread). Every painted bitmap, ours and the peer's, must hold
// a drawing (not one flat colour) of the control's size; every tooltip poll must have read
// the pointer the peer looks up, and the peer must find the control there.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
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

// Shared by all the comparisons here, so each median rests on the same number of rounds.
constexpr int kRounds = 5;

// True when the bitmap has the size and holds more than one colour.
bool Drawn(const wxBitmap& bitmap, const wxSize& size)
{
    // The size is tested first, so the pixel scan below runs on a valid bitmap of the expected
    // dimensions.
    if (!bitmap.IsOk() || bitmap.GetSize() != size)
        return false;
    const wxImage image = bitmap.ConvertToImage();
    const unsigned char* p = image.GetData();
    const size_t bytes = size_t(image.GetWidth()) * size_t(image.GetHeight()) * 3;
    // wxImage packs three bytes to a pixel, so the scan starts at the second pixel and compares it
    // and its successors with the first. It stops at the first difference; a flat bitmap is read
    // to its end.
    for (size_t i = 3; i < bytes; i += 3)
        if (p[i] != p[0] || p[i + 1] != p[1] || p[i + 2] != p[2])
            return true;
    return false;
}

// The native control drawn the way our widgets paint: background, then the control.
double NativeSeconds(wxWindow* window, const wxSize& size, int paints,
                     const std::function<void(wxDC&, const wxRect&)>& draw, bool& drawn)
{
    wxBitmap bitmap(size.x, size.y);
    const double t = Bench::Time([&] {
        for (int i = 0; i < paints; ++i) {
            // A new DC for each paint is part of the timed work. It goes out of scope before Drawn
            // runs, which matters because a bitmap should not be read while it is still selected
            // into a memory DC.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(window->GetBackgroundColour()));
            dc.Clear();
            draw(dc, wxRect(size));
        }
    });
    // The check runs after the clock has stopped and looks at what the last paint of the round
    // left. Once drawn is false it stays false, so one bad round is still seen after the later
    // ones.
    drawn = drawn && Drawn(bitmap, size);
    return t;
}

// Our widget's paints into its cache.
double OurPaints(Widgets::CWidgetBase& widget, const wxSize& size, int paints, bool& drawn)
{
    // Points at the bitmap PaintToCache hands back and is read right after the loop, before the
    // widget paints again. It stays null if no paint ran, and that counts as not drawn.
    const wxBitmap* last = nullptr;
    const double t = Bench::Time([&] {
        for (int i = 0; i < paints; ++i)
            last = &widget.PaintToCache();
    });
    drawn = drawn && last && Drawn(*last, size);
    return t;
}

// Compares the check box, then the combo, each with its native peer, and last times the combo
// alone with a long item. The two drawn flags carry on from one part to the next. The widgets are
// children of the panel and are deleted with it.
void BenchPaints(wxPanel* panel)
{
    constexpr int kPaints = 10000;
    // The native check box paints slowly (about 3 ms each): fewer, the same for both sides.
    constexpr int kBoxPaints = 1000;
    auto* box = new Widgets::CCheckBox(panel, wxID_ANY, wxPoint(0, 0), wxSize(150, 20));
    box->SetLabel(wxS("Snap to Phase"));
    box->SetValue(true);
    // The peer paints at the size the widget really got, not the one asked for, so both sides fill
    // the same number of pixels.
    const wxSize boxSize = box->GetClientSize();
    bool oursDrawn = true, peerDrawn = true;
    const Bench::SPaired boxRounds = Bench::Alternate(
        [&] { return OurPaints(*box, boxSize, kBoxPaints, oursDrawn); },
        [&] {
            return NativeSeconds(
                panel, boxSize, kBoxPaints,
                [&](wxDC& dc, const wxRect& rect) {
                    // With a client height of 20 the box is an 18-pixel square at (1, 1) and the
                    // label starts at x = 24. The label is drawn here because the native call
                    // paints the box alone, while our widget paints both.
                    wxRendererNative::Get().DrawCheckBox(panel, dc, wxRect(1, 1, rect.height - 2, rect.height - 2),
                                                         wxCONTROL_CHECKED);
                    dc.DrawText(wxS("Snap to Phase"), rect.height + 4, 2);
                },
                peerDrawn);
        },
        kRounds);
    Bench::Check(oursDrawn, "every CCheckBox paint drew the box at its size");
    Bench::Check(peerDrawn, "every native check box was drawn at the same size");
    // The paint count is written out in the title, so it has to change together with kBoxPaints.
    const std::string boxTitle = "CCheckBox paint " + std::to_string(boxSize.x) + "x" + std::to_string(boxSize.y) +
                                 " x 1000";
    Bench::Line(boxTitle.c_str(), boxRounds, "native DrawCheckBox + label", 1.5);

    auto* combo = new Widgets::CCombo(panel, wxID_ANY, wxPoint(0, 30), wxSize(160, 24));
    combo->Append(wxS("Piano"));
    const wxSize comboSize = combo->GetClientSize();
    const Bench::SPaired comboRounds = Bench::Alternate(
        [&] { return OurPaints(*combo, comboSize, kPaints, oursDrawn); },
        [&] {
            return NativeSeconds(
                panel, comboSize, kPaints,
                [&](wxDC& dc, const wxRect& rect) {
                    wxRendererNative::Get().DrawComboBox(panel, dc, rect, 0);
                    dc.DrawText(wxS("Piano"), 10, 4);
                },
                peerDrawn);
        },
        kRounds);
    Bench::Check(oursDrawn, "every CCombo paint drew the combo at its size");
    Bench::Check(peerDrawn, "every native combo was drawn at the same size");
    const std::string comboTitle = "CCombo paint " + std::to_string(comboSize.x) + "x" +
                                   std::to_string(comboSize.y) + " x 10000";
    Bench::Line(comboTitle.c_str(), comboRounds, "native DrawComboBox + text", 1.5);
    // Kept for the line on the long item, which sets the two costs per paint side by side.
    const double comboOurs = Bench::Stats(comboRounds.ours).median;

    constexpr int kLongPaints = 100;
    // Clearing first leaves the 1,000-character text as the sole item.
    combo->Clear();
    combo->Append(wxString(1000, 'M'));
    std::vector<double> longTimes;
    for (int r = 0; r < kRounds; ++r)
        longTimes.push_back(OurPaints(*combo, comboSize, kLongPaints, oursDrawn));
    Bench::Check(oursDrawn, "every CCombo paint with the long item drew the combo");
    const double longOurs = Bench::Stats(longTimes).median;
    // Each median covers a whole round, so it is divided by that round's own paint count: 0.5 s
    // over 100 paints is 5 ms each.
    std::printf("CCombo paint with a 1000-character item x %d: %.3f s, %.2f ms each (for information; %.3f ms "
                "with a short item)\n",
                kLongPaints, longOurs, longOurs / kLongPaints * 1e3, comboOurs / kPaints * 1e3);
}

// Puts the real pointer on the last button and times polls with the pointer at rest against two
// kinds of lookup. It then swaps in a scripted pointer and times polls that alternate between two
// buttons. The resting part must come first, since it needs the real pointer.
void BenchTooltip(wxFrame* frame, wxPanel* panel)
{
    constexpr int kControls = 200;
    constexpr int kPolls = 20000;
    wxWindow* target = nullptr;
    for (int i = 0; i < kControls; ++i) {
        // Twenty buttons to a row, ten rows. Button 199, the target, sits at (865, 395), inside
        // the 1000 by 600 frame.
        auto* button = new Widgets::CButton(panel, wxID_ANY, wxPoint(10 + (i % 20) * 45, 80 + (i / 20) * 35),
                                            wxSize(40, 30));
        if (i == kControls - 1)
            target = button;
    }
    frame->Update();
    // Half of the 40 by 30 button, so the point is its centre in screen coordinates.
    const wxPoint centre = target->GetScreenRect().GetPosition() + wxPoint(20, 15);
    wxUIActionSimulator().MouseMove(centre);
    // Events have to be handled before the toolkit can find the new button at that point. The wait
    // ends after 200 tries, about a second of sleep plus the event handling. Running out is not
    // reported here; the checks on read and found show it.
    for (int i = 0; i < 200 && wxFindWindowAtPoint(centre) != target; ++i) {
        wxYield();
        wxMilliSleep(5);
    }
    Tooltip::CTooltip tooltip;
    wxPoint pointer;
    bool read = true, found = true;
    const auto polls = [&] {
        const double t = Bench::Time([&] {
            for (int i = 0; i < kPolls; ++i)
                tooltip.Update(pointer);
        });
        // Checked after the clock stops, once a round, against the place the pointer was moved to.
        read = read && tooltip.GetLastPointer() == centre;
        return t;
    };
    // Taking the point from a callable lets one loop time the lookup alone or together with a
    // pointer query.
    const auto lookups = [&](const std::function<wxPoint()>& where) {
        wxWindow* last = nullptr;
        const double t = Bench::Time([&] {
            for (int i = 0; i < kPolls; ++i)
                last = wxFindWindowAtPoint(where());
        });
        found = found && last == target;
        return t;
    };
    // Both pairings use the same polls; what differs is whether the peer also has to ask where the
    // pointer is. The two flags gather results from both and are checked once afterwards.
    const Bench::SPaired resting =
        Bench::Alternate(polls, [&] { return lookups([&] { return centre; }); }, kRounds);
    const Bench::SPaired withQuery =
        Bench::Alternate(polls, [&] { return lookups([] { return wxGetMousePosition(); }); }, kRounds);
    Bench::Check(read, "every resting poll read the pointer at the control");
    Bench::Check(found, "every lookup found the control under the pointer");
    Bench::Line("CTooltip::Update, pointer resting, over 200 controls x 20000", resting, "wxFindWindowAtPoint alone",
                1.2);
    Bench::Line("CTooltip::Update, pointer resting, against the pointer query too", withQuery,
                "wxGetMousePosition + wxFindWindowAtPoint", -1);

    // A pointer that moves on every poll, between two controls: each poll evaluates the
    // window under it and loads its texts. Read from a script, looked up in the toolkit.
    class CMovingPointer : public Tooltip::CWxPointer {
    public:
        // The counter goes up before the remainder is taken, so the first read gives the second
        // point, the next one the first, and so on by turns.
        Tooltip::SPointerState Read() override { return {m_points[++m_next % 2], false}; }
        wxPoint m_points[2];
        int m_next = 0;
    } moving;
    moving.m_points[0] = centre;
    // Columns are 45 pixels apart, so this is the centre of button 198, the left neighbour of the
    // target.
    moving.m_points[1] = centre - wxPoint(45, 0);
    // The guard is declared after the pointer object and so is destroyed before it; the service
    // never outlives what it refers to.
    Kivo::TScopedService<Tooltip::IPointer> useMoving(moving);
    bool movingRead = true, movingFound = true;
    const Bench::SPaired moves = Bench::Alternate(
        [&] {
            const double t = Bench::Time([&] {
                for (int i = 0; i < kPolls; ++i)
                    tooltip.Update(pointer);
            });
            const wxPoint last = tooltip.GetLastPointer();
            // Which point came last depends on whether the number of reads so far is odd or even,
            // so either is accepted.
            movingRead = movingRead && (last == moving.m_points[0] || last == moving.m_points[1]);
            return t;
        },
        [&] {
            int hits = 0;
            const double t = Bench::Time([&] {
                // Takes the same two points by turns as the scripted pointer. Any window counts as
                // a hit, so this asks less than the resting lookup, which must find the target
                // itself.
                for (int i = 0; i < kPolls; ++i)
                    hits += wxFindWindowAtPoint(moving.m_points[i % 2]) != nullptr ? 1 : 0;
            });
            movingFound = movingFound && hits == kPolls;
            return t;
        },
        kRounds);
    Bench::Check(movingRead, "every moving poll read the scripted pointer");
    Bench::Check(movingFound, "every lookup found a window under the scripted pointer");
    Bench::Line("CTooltip::Update, pointer moving, x 20000", moves, "wxFindWindowAtPoint alone", 1.2);
}

}  // namespace

// Starts the toolkit by hand and never enters an event loop, so events are handled just where the
// benchmark asks for it, as in the wait for the pointer. Without a display the start fails and the
// exit code is 1.
int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "buttons_bench: no display\n");
        return 1;
    }
    // wxImage cannot decode PNG data until this handler is added, so it comes before the theme and
    // the widgets are made.
    wxImage::AddHandler(new wxPNGHandler);
    {
        // The block ends the theme's life before wxEntryCleanup takes the toolkit down.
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
