// Times, side by side in one run:
//  - the owner-drawn text editor typing 128 characters and then taking 1,000 clicks at
//    spread positions, each through its real event path, against a native single-line
//    wxTextCtrl taking the same characters (WriteText) and positions (SetInsertionPoint)
//    (aim <= 1.5x); beside it, our caret placed directly, both sides with the toolkit's queue
//    drained after every click, and a few real clicks through the X server on both sides;
//  - the unit-aware spin control painting its three segments at 120 x 24, against three
//    native push buttons drawn by the renderer at the segment sizes (aim <= 1.5x).
// Alternating rounds (median and spread). Checks: every run of either editor holds the typed
// text with the caret at the last clicked position, no real click is lost, and every segment
// shows a drawing after either side's paint.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/renderer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "bench/BenchTiming.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/TextCtrl.h"
#include "widgets/Theme.h"

namespace {

using Clock = std::chrono::steady_clock;

double Best(const std::function<double()>& run, int runs = 5) { return Bench::Best(run, runs); }

constexpr int kRounds = 5;

// The first wrong result any run saw.
std::string g_fault;

void Expect(bool ok, const std::string& what)
{
    if (!ok && g_fault.empty())
        g_fault = what;
}

// True when the bitmap holds more than one colour.
bool Drawn(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return false;
    const wxImage image = bitmap.ConvertToImage();
    const unsigned char* p = image.GetData();
    const size_t bytes = size_t(image.GetWidth()) * size_t(image.GetHeight()) * 3;
    for (size_t i = 3; i < bytes; i += 3)
        if (p[i] != p[0] || p[i + 1] != p[1] || p[i + 2] != p[2])
            return true;
    return false;
}

using Bench::Time;

constexpr int kChars = 128;
constexpr int kClicks = 1000;

wxChar CharAt(int i) { return wxChar('a' + i % 26); }

wxString Typed()
{
    wxString text;
    for (int i = 0; i < kChars; ++i)
        text += CharAt(i);
    return text;
}

void Mouse(wxWindow* window, wxEventType type, int x)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetPosition(wxPoint(x, 10));
    event.m_leftDown = type == wxEVT_LEFT_DOWN;
    window->ProcessWindowEvent(event);
}

// Lets the toolkit read what the X server sent: what a main loop does between two real
// clicks. Without it the toolkit's record of ended pointer grabs only grows.
void Drain() { wxTheApp->Yield(); }

enum class EClick {
    kEvents,         // left down and up through the widget's event path
    kEventsDrained,  // the same, draining the toolkit's queue after every click
    kDirect,         // the caret placed straight at the clicked position
};

int ClickX(int i, int width) { return (i * 7919) % width; }

constexpr int kWidth = 900;

// One run of the owner-drawn editor: the characters through the key path, then the clicks.
double RunOurs(wxPanel* panel, EClick mode, double& typing)
{
    auto* text = new Widgets::CTextCtrl(panel, wxID_ANY, wxPoint(0, 0), wxSize(kWidth, 24));
    Drain();
    const double typed = Time([&] {
        for (int i = 0; i < kChars; ++i) {
            wxKeyEvent key(wxEVT_CHAR);
            key.SetEventObject(text);
            key.m_keyCode = key.m_uniChar = CharAt(i);
            text->ProcessWindowEvent(key);
        }
        // The posted change notices are part of the path.
        wxTheApp->ProcessPendingEvents();
    });
    typing = typed;
    Expect(text->GetValue() == Typed(), "our editor holds the typed text");
    const double clicked = Time([&] {
        Mouse(text, wxEVT_ENTER_WINDOW, 0);
        for (int i = 0; i < kClicks; ++i) {
            const int x = ClickX(i, kWidth);
            if (mode == EClick::kDirect) {
                text->SetCaret(text->XToPosition(x));
                continue;
            }
            Mouse(text, wxEVT_LEFT_DOWN, x);
            Mouse(text, wxEVT_LEFT_UP, x);
            if (mode == EClick::kEventsDrained)
                Drain();
        }
    });
    const int last = text->XToPosition(ClickX(kClicks - 1, kWidth));
    Expect(text->GetModel().GetCaret() == last, "our caret at the last click (" +
                                                    std::to_string(text->GetModel().GetCaret()) + ", expected " +
                                                    std::to_string(last) + ")");
    text->Destroy();
    return typed + clicked;
}

double RunNative(wxPanel* panel, bool drained)
{
    auto* native = new wxTextCtrl(panel, wxID_ANY, wxString(), wxPoint(0, 30), wxSize(kWidth, 24));
    Drain();
    const double seconds = Time([&] {
        for (int i = 0; i < kChars; ++i)
            native->WriteText(wxString(CharAt(i)));
        for (int i = 0; i < kClicks; ++i) {
            native->SetInsertionPoint(ClickX(i, kWidth) * kChars / kWidth);
            if (drained)
                Drain();
        }
        wxTheApp->ProcessPendingEvents();
    });
    Expect(native->GetValue() == Typed(), "the native field holds the typed text");
    Expect(native->GetInsertionPoint() == ClickX(kClicks - 1, kWidth) * kChars / kWidth,
           "the native insertion point at the last position");
    native->Destroy();
    return seconds;
}

// 1,000 calls of one toolkit step on a fresh editor, with the queue drained first.
double TimeToolkitStep(wxPanel* panel, const std::function<void(wxWindow*)>& step)
{
    auto* probe = new Widgets::CTextCtrl(panel, wxID_ANY, wxPoint(0, 0), wxSize(kWidth, 24));
    const double best = Best([&] {
        Drain();
        return Time([&] {
            for (int i = 0; i < kClicks; ++i)
                step(probe);
        });
    });
    probe->Destroy();
    return best;
}

// Real clicks through the X server (XTest), each waited for (up to a second) until the
// window has seen its release: the full path on both sides, the simulator's cost included.
constexpr int kRealClicks = 50;

double TimeRealClicks(wxWindow* window)
{
    wxUIActionSimulator simulator;
    // The window is destroyed after this run, and its handler with it.
    int releases = 0;
    window->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& event) {
        ++releases;
        event.Skip();
    });
    Drain();
    const double seconds = Time([&] {
        for (int i = 0; i < kRealClicks; ++i) {
            simulator.MouseMove(window->ClientToScreen(wxPoint(ClickX(i, kWidth), 10)));
            simulator.MouseClick();
            const auto deadline = Clock::now() + std::chrono::seconds(1);
            while (releases <= i && Clock::now() < deadline)
                wxTheApp->Yield();
        }
    });
    return releases == kRealClicks ? seconds : -1.0;
}

void BenchTextEditor(wxPanel* panel)
{
    double typing = 0.0;
    std::vector<double> typings;
    const Bench::SPaired events = Bench::Alternate(
        [&] {
            const double t = RunOurs(panel, EClick::kEvents, typing);
            typings.push_back(typing);
            return t;
        },
        [&] { return RunNative(panel, false); }, kRounds);
    // The native side places its caret without any event: the same work on our side.
    const Bench::SPaired direct = Bench::Alternate([&] { return RunOurs(panel, EClick::kDirect, typing); },
                                                   [&] { return RunNative(panel, false); }, kRounds);
    // Both sides with the toolkit's queue drained after every click, as a main loop does
    // between real clicks.
    const Bench::SPaired drained = Bench::Alternate([&] { return RunOurs(panel, EClick::kEventsDrained, typing); },
                                                    [&] { return RunNative(panel, true); }, 3);
    // Real clicks: the native field's own event path against ours, each on a fresh field.
    const Bench::SPaired real = Bench::Alternate(
        [&] {
            auto* text = new Widgets::CTextCtrl(panel, wxID_ANY, wxPoint(0, 0), wxSize(kWidth, 24));
            for (int i = 0; i < kChars; ++i)
                text->InsertChar(CharAt(i));
            const double t = TimeRealClicks(text);
            text->Destroy();
            Drain();
            Expect(t >= 0, "no real click on our editor was lost");
            return std::max(t, 0.0);
        },
        [&] {
            auto* native = new wxTextCtrl(panel, wxID_ANY, wxString(), wxPoint(0, 30), wxSize(kWidth, 24));
            for (int i = 0; i < kChars; ++i)
                native->WriteText(wxString(CharAt(i)));
            const double t = TimeRealClicks(native);
            native->Destroy();
            Drain();
            Expect(t >= 0, "no real click on the native field was lost");
            return std::max(t, 0.0);
        },
        3);
    Bench::Check(g_fault.empty(), "every run holds the typed text, the caret at the last click, no click lost" +
                                      (g_fault.empty() ? std::string() : " (" + g_fault + ")"));
    Bench::Line("text editor: 128 characters + 1000 clicks", events, "native wxTextCtrl WriteText + SetInsertionPoint",
                1.5);
    const double typed = Bench::Stats(typings).median, ours = Bench::Stats(events.ours).median;
    std::printf("  of which typing %.3f ms, clicks %.3f ms\n", typed * 1e3, (ours - typed) * 1e3);
    Bench::Line("text editor, caret placed directly (no event path, like the native side)", direct, "native", 1.5);
    Bench::Line("text editor, event path, queue drained after each click", drained,
                "native SetInsertionPoint, drained", -1);
    Bench::Line("text editor, 50 real clicks through the X server", real, "native wxTextCtrl", -1);

    // The toolkit calls every press and release makes: the pointer grab and its end, and the
    // keyboard focus the release takes.
    const double grabs = TimeToolkitStep(panel, [](wxWindow* w) {
        w->CaptureMouse();
        w->ReleaseMouse();
    });
    const double focus = TimeToolkitStep(panel, [](wxWindow* w) { w->SetFocus(); });
    std::printf("  toolkit alone, %d times (best of 5): pointer grab and release %.3f ms (%.0f%% of the clicks); "
                "SetFocus %.3f ms\n",
                kClicks, grabs * 1e3, 100.0 * grabs / (ours - typed), focus * 1e3);
}

void BenchSegments(wxPanel* panel)
{
    constexpr int kPaints = 2000;
    auto* spin = new Widgets::CSpinCtrlCustom;
    spin->Create(panel, wxID_ANY, wxPoint(0, 60), wxSize(120, 24), 0);
    spin->Setup(0, 0.0, 40000.0, 1.0, false, 0);
    spin->SetValue(1500.0);
    Widgets::CButtonSegment2* const segments[] = {spin->GetLeft(), spin->GetMiddle(), spin->GetRight()};
    bool oursDrawn = true, peerDrawn = true;
    // Reading a child window back from the screen is not dependable under the toolkit: the
    // same drawing steps are checked in bitmaps instead.
    const auto oursShown = [&] {
        bool all = true;
        for (Widgets::CButtonSegment2* segment : segments)
            all = all && Drawn(segment->PaintToCache());
        return all;
    };
    const auto peerShown = [&] {
        bool all = true;
        for (Widgets::CButtonSegment2* segment : segments) {
            const wxSize size = segment->GetClientSize();
            wxBitmap bitmap(size.x, size.y);
            {
                wxMemoryDC dc(bitmap);
                dc.SetBackground(wxBrush(segment->GetBackgroundColour()));
                dc.Clear();
                wxRendererNative::Get().DrawPushButton(segment, dc, wxRect(size));
            }
            all = all && Drawn(bitmap);
        }
        return all;
    };
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            const double t = Time([&] {
                for (int i = 0; i < kPaints; ++i) {
                    for (Widgets::CButtonSegment2* segment : segments) {
                        wxClientDC client(segment);
                        segment->PaintOnto(client);
                    }
                }
            });
            oursDrawn = oursDrawn && oursShown();
            return t;
        },
        [&] {
            const double t = Time([&] {
                for (int i = 0; i < kPaints; ++i) {
                    for (Widgets::CButtonSegment2* segment : segments) {
                        wxClientDC client(segment);
                        wxRendererNative::Get().DrawPushButton(segment, client, wxRect(segment->GetClientSize()));
                    }
                }
            });
            peerDrawn = peerDrawn && peerShown();
            return t;
        },
        kRounds);
    Bench::Check(oursDrawn, "every segment's paint draws the segment");
    Bench::Check(peerDrawn, "the native button draws at every segment's size");
    Bench::Line("unit-aware spin paint of 3 segments at 120x24 x 2000", r, "3 native DrawPushButton", 1.5);
    spin->Destroy();
}

}  // namespace

class CValueBenchApp : public wxApp {
public:
    bool OnInit() override
    {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        // The theme's cursors come from embedded images.
        wxImage::AddHandler(new wxPNGHandler);
        wxImage::AddHandler(new wxXPMHandler);
        Kivo::CManualClock clock;
        Kivo::TScopedService<Kivo::IClock> useClock(clock);
        auto* theme = new Widgets::CTheme;
        auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxDefaultPosition, wxSize(1000, 200));
        auto* panel = new wxPanel(frame);
        frame->Show();
        BenchTextEditor(panel);
        BenchSegments(panel);
        frame->Destroy();
        delete theme;
        return false;
    }
};

wxIMPLEMENT_APP_NO_MAIN(CValueBenchApp);

int main(int argc, char** argv)
{
    // OnInit runs the benchmarks and answers false: there is no main loop to enter.
    wxEntry(argc, argv);
    return 0;
}
