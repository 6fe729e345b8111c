// Times, side by side in one run:
//  - the owner-drawn text editor typing 128 characters and then taking 1,000 clicks at
//    spread positions, each through its real event path, against a native single-line
//    wxTextCtrl taking the same characters (WriteText) and positions (SetInsertionPoint)
//    (aim <= 1.5x); beside it, our caret placed directly, both sides with the toolkit's queue
//    drained after every click, and a few real clicks through the X server on both sides;
//  - the unit-aware spin control painting its three segments at 120 x 24, against three
//    native push buttons drawn by the renderer at the segment sizes (aim <= 1.5x).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <wx/app.h>
#include <wx/dcclient.h>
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

using Bench::Time;

constexpr int kChars = 128;
constexpr int kClicks = 1000;

wxChar CharAt(int i) { return wxChar('a' + i % 26); }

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
    typing = std::min(typing, typed);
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
    double typing = 1e9;
    const double ours = Best([&] { return RunOurs(panel, EClick::kEvents, typing); });
    const double peer = Best([&] { return RunNative(panel, false); });
    std::printf("text editor: %d characters + %d clicks: %.3f ms; native wxTextCtrl WriteText + SetInsertionPoint "
                "%.3f ms; ratio %.2f (aim <= 1.5)\n",
                kChars, kClicks, ours * 1e3, peer * 1e3, ours / peer);
    std::printf("  of which typing %.3f ms, clicks %.3f ms\n", typing * 1e3, (ours - typing) * 1e3);

    // The native side places its caret without any event: the same work on our side.
    double unused = 1e9;
    const double direct = Best([&] { return RunOurs(panel, EClick::kDirect, unused); });
    std::printf("text editor, caret placed directly (no event path, like the native side): %.3f ms; native %.3f ms; "
                "ratio %.2f (aim <= 1.5)\n",
                direct * 1e3, peer * 1e3, direct / peer);

    // Both sides with the toolkit's queue drained after every click, as a main loop does
    // between real clicks.
    const double oursDrained = Best([&] { return RunOurs(panel, EClick::kEventsDrained, unused); }, 3);
    const double peerDrained = Best([&] { return RunNative(panel, true); }, 3);
    std::printf("text editor, event path, queue drained after each click: %.3f ms; native SetInsertionPoint, drained "
                "%.3f ms; ratio %.2f\n",
                oursDrained * 1e3, peerDrained * 1e3, oursDrained / peerDrained);

    // Real clicks: the native field's own event path against ours.
    auto* text = new Widgets::CTextCtrl(panel, wxID_ANY, wxPoint(0, 0), wxSize(kWidth, 24));
    for (int i = 0; i < kChars; ++i)
        text->InsertChar(CharAt(i));
    const double oursReal = TimeRealClicks(text);
    text->Destroy();
    auto* native = new wxTextCtrl(panel, wxID_ANY, wxString(), wxPoint(0, 30), wxSize(kWidth, 24));
    for (int i = 0; i < kChars; ++i)
        native->WriteText(wxString(CharAt(i)));
    const double peerReal = TimeRealClicks(native);
    native->Destroy();
    std::printf("text editor, %d real clicks through the X server: %.3f ms; native wxTextCtrl %.3f ms; ratio %.2f "
                "(negative: clicks lost)\n",
                kRealClicks, oursReal * 1e3, peerReal * 1e3, oursReal / peerReal);

    // The toolkit calls every press and release makes: the pointer grab and its end, and the
    // keyboard focus the release takes.
    const double grabs = TimeToolkitStep(panel, [](wxWindow* w) {
        w->CaptureMouse();
        w->ReleaseMouse();
    });
    const double focus = TimeToolkitStep(panel, [](wxWindow* w) { w->SetFocus(); });
    std::printf("  toolkit alone, %d times: pointer grab and release %.3f ms (%.0f%% of the clicks); SetFocus %.3f ms\n",
                kClicks, grabs * 1e3, 100.0 * grabs / (ours - typing), focus * 1e3);
}

void BenchSegments(wxPanel* panel)
{
    constexpr int kPaints = 2000;
    auto* spin = new Widgets::CSpinCtrlCustom;
    spin->Create(panel, wxID_ANY, wxPoint(0, 60), wxSize(120, 24), 0);
    spin->Setup(0, 0.0, 40000.0, 1.0, false, 0);
    spin->SetValue(1500.0);
    Widgets::CButtonSegment2* const segments[] = {spin->GetLeft(), spin->GetMiddle(), spin->GetRight()};
    const double ours = Best([&] {
        return Time([&] {
            for (int i = 0; i < kPaints; ++i) {
                for (Widgets::CButtonSegment2* segment : segments) {
                    wxClientDC client(segment);
                    segment->PaintOnto(client);
                }
            }
        });
    });
    const double peer = Best([&] {
        return Time([&] {
            for (int i = 0; i < kPaints; ++i) {
                for (Widgets::CButtonSegment2* segment : segments) {
                    wxClientDC client(segment);
                    wxRendererNative::Get().DrawPushButton(segment, client, wxRect(segment->GetClientSize()));
                }
            }
        });
    });
    std::printf("unit-aware spin paint of 3 segments at 120x24 x %d: %.3f s; 3 native DrawPushButton %.3f s; "
                "ratio %.2f (aim <= 1.5)\n",
                kPaints, ours, peer, ours / peer);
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
