// The widget base on real windows: synthetic events through the window's own handlers,
// real ones through the X server, paints probed in the cached bitmap, the repeat on the
// manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "tests/support/FakeGuiHost.h"
#include "kivo/app/ManualClock.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/WidgetBase.h"

using VaskTest::ColourNear;
using VaskTest::PixelAt;
using VaskTest::SendMouse;
using Widgets::CWidgetBase;

namespace {

// Records its hooks in order.
class CRecorder : public CWidgetBase {
public:
    // The position and size fix the test coordinates: (5, 5) and (40, 5) lie on the widget, (120,
    // 5) and (150, 60) beyond its 100 by 30 area. The log is held by reference and must outlive
    // the widget.
    CRecorder(wxWindow* parent, std::vector<std::string>& log) : CWidgetBase(parent, 815, wxPoint(10, 10), wxSize(100, 30)), m_log(log) {}
    // AcceptClick answers with this, so a test can refuse clicks from then on by clearing it.
    bool m_accept = true;
    int m_drags = 0;

protected:
    void OnMouseEnter() override { m_log.push_back("enter"); }
    void OnMouseLeave() override { m_log.push_back("leave"); }
    void OnLeftDown() override { m_log.push_back("down"); }
    void OnLeftUp() override { m_log.push_back("up"); }
    void OnLeftDClick() override { m_log.push_back("dclick"); }
    void OnRightDown() override { m_log.push_back("rdown"); }
    void OnRightUp() override { m_log.push_back("rup"); }
    bool AcceptClick() override { return m_accept; }
    // Drags are counted, not logged, so motion does not disturb the hook order that the tests
    // compare.
    void OnDrag(const wxPoint&, const wxPoint&) override { ++m_drags; }

private:
    std::vector<std::string>& m_log;
};

// Member order matters here: the host, the clock and the log are built before the windows, because
// the recorder takes a reference to the log and is created under the manual clock.
class WidgetBase : public ::testing::Test {
protected:
    WidgetBase()
    {
        m_frame->SetClientSize(300, 200);
        m_frame->Show();
        // Clicks go into the same log as the hooks, which lets a test check that the event follows
        // the release hook. The time is kept relative to m_start, so expectations count from zero.
        m_widget->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            EXPECT_EQ(e.GetEventObject(), m_widget);
            EXPECT_EQ(e.GetId(), 815);
            m_clickTimes.push_back(m_clock.MonotonicMillis() - m_start);
            m_log.push_back("click");
        });
    }
    // The frame goes at once: a pointer leaving the recorder after the test would log into
    // the fixture's freed log.
    ~WidgetBase() override
    {
        m_frame->Destroy();
        // Destroy only schedules a top-level window for deletion; the idle pass carries it out
        // while the log and the clock still exist.
        wxTheApp->ProcessIdle();
    }
    // Passes a synthetic event straight to the widget. Set held for a motion, enter or leave in
    // the middle of a press, when the button is still down.
    void Mouse(wxEventType type, int x = 5, int y = 5, bool held = false) { SendMouse(m_widget, type, wxPoint(x, y), held); }
    size_t Clicks() const { return m_clickTimes.size(); }

    WidgetsTest::CScopedHost m_host;
    Kivo::CManualClock m_clock;
    // Declared after the clock it installs, so it is torn down first and the service never refers
    // to a dead clock.
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    int64_t m_start = m_clock.MonotonicMillis();
    std::vector<std::string> m_log;
    std::vector<int64_t> m_clickTimes;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("widgets"));
    wxPanel* m_panel = new wxPanel(m_frame);
    // The windows are owned by their parents, so destroying the frame also deletes the panel and
    // this recorder.
    CRecorder* m_widget = new CRecorder(m_panel, m_log);
};

}  // namespace

TEST_F(WidgetBase, StateTable)
{
    struct SStep {
        wxEventType type;
        bool held;
        bool hover;
        bool pressed;
    };
    // Each row: the event, then hover and pressed after it.
    const SStep steps[] = {
        {wxEVT_ENTER_WINDOW, false, true, false},
        {wxEVT_LEFT_DOWN, false, true, true},
        {wxEVT_LEAVE_WINDOW, true, false, true},
        {wxEVT_ENTER_WINDOW, true, false, true},  // enter while capturing: unchanged
        {wxEVT_LEFT_UP, false, false, false},
        {wxEVT_ENTER_WINDOW, false, true, false},
        {wxEVT_LEFT_DCLICK, false, true, true},
        {wxEVT_LEFT_UP, false, true, false},
    };
    EXPECT_FALSE(m_widget->IsHover());
    EXPECT_FALSE(m_widget->IsPressed());
    // The rows build on each other: each starts from the state that the row before it left, so
    // they cannot be reordered alone. The index in the message names the failing row.
    for (size_t i = 0; i < std::size(steps); ++i) {
        Mouse(steps[i].type, 5, 5, steps[i].held);
        EXPECT_EQ(m_widget->IsHover(), steps[i].hover) << i;
        EXPECT_EQ(m_widget->IsPressed(), steps[i].pressed) << i;
    }
    EXPECT_EQ(m_widget->GetState(), Widgets::kHover);
    Mouse(wxEVT_LEFT_DOWN);
    EXPECT_EQ(m_widget->GetState(), Widgets::kPressed);
    wxMouseCaptureLostEvent lost(m_widget->GetId());
    // A synthetic lost event takes no capture away by itself, so the test first gives up the one
    // taken by the press.
    m_widget->ReleaseMouse();
    m_widget->ProcessWindowEvent(lost);
    EXPECT_FALSE(m_widget->IsHover());
    EXPECT_FALSE(m_widget->IsPressed());
    // The two releases in the table clicked, the first of them with the pointer outside. The third
    // press ended by losing the capture and adds nothing.
    EXPECT_EQ(Clicks(), 2u);
}

TEST_F(WidgetBase, PressDragOutReleaseOutsideClicksOnce)
{
    EXPECT_EQ(m_widget->GetName(), "panel");
    Mouse(wxEVT_ENTER_WINDOW);
    Mouse(wxEVT_LEFT_DOWN, 5, 5);
    EXPECT_EQ(m_widget->GetPressPoint(), wxPoint(5, 5));
    Mouse(wxEVT_MOTION, 5, 5, true);  // same point: no drag
    Mouse(wxEVT_MOTION, 40, 5, true);
    Mouse(wxEVT_LEAVE_WINDOW, 120, 5, true);
    Mouse(wxEVT_MOTION, 150, 60, true);
    // The release lies outside the widget and still clicks: what counts is that the press began on
    // it.
    Mouse(wxEVT_LEFT_UP, 150, 60);
    EXPECT_EQ(Clicks(), 1u);
    // Motion, leave and motion differed from the press point while pressed.
    EXPECT_EQ(m_widget->m_drags, 3);
    EXPECT_FALSE(m_widget->HasCapture());
}

TEST_F(WidgetBase, DoubleClickClicksTwiceInHookOrder)
{
    Mouse(wxEVT_LEFT_DOWN);
    Mouse(wxEVT_LEFT_UP);
    Mouse(wxEVT_LEFT_DCLICK);
    Mouse(wxEVT_LEFT_UP);
    // The toolkit reports the second press as a double click instead of a left down, so the widget
    // has to run its down hook for that event too, before the dclick hook.
    const std::vector<std::string> expected{"down", "up", "click", "down", "dclick", "up", "click"};
    EXPECT_EQ(m_log, expected);
    EXPECT_EQ(m_host->m_focusCalls, 2);
}

TEST_F(WidgetBase, RightClicksAndRefusedClicksSendNothing)
{
    Mouse(wxEVT_RIGHT_DOWN);
    Mouse(wxEVT_RIGHT_UP);
    Mouse(wxEVT_RIGHT_DCLICK);
    EXPECT_EQ(Clicks(), 0u);
    // The right double click is logged as a plain second "rdown"; no right button event reaches
    // the click handler.
    EXPECT_EQ((std::vector<std::string>{"rdown", "rup", "rdown"}), m_log);
    m_widget->m_accept = false;
    Mouse(wxEVT_LEFT_DOWN);
    Mouse(wxEVT_LEFT_UP);
    // A direct call is refused as well, so AcceptClick guards both the mouse path and SendClick.
    m_widget->SendClick();
    EXPECT_EQ(Clicks(), 0u);
    // A release without a press neither focuses nor clicks.
    m_widget->m_accept = true;
    // Read after the refused click, whose release may have moved the focus, so only the stray
    // release below is measured.
    const int focus = m_host->m_focusCalls;
    Mouse(wxEVT_LEFT_UP);
    EXPECT_EQ(Clicks(), 0u);
    EXPECT_EQ(m_host->m_focusCalls, focus);
}

TEST_F(WidgetBase, FocusMovesOncePerReleaseBeforeTheReleaseHook)
{
    // Writes the focus call into the fixture's log, where its place among the hooks can be seen;
    // the counter in the usual fake host shows only how often it happened.
    struct SFocusLog : WidgetsTest::CFakeGuiHost {
        std::vector<std::string>* m_log = nullptr;
        void FocusCurrentTab() override { m_log->push_back("focus"); }
    } host;
    host.m_log = &m_log;
    // Replaces the fixture's host until the end of the test. It is declared after host and
    // therefore lets go of it first.
    Kivo::TScopedService<Kivo::IGuiHost> guard(host);
    Mouse(wxEVT_LEFT_DOWN);
    Mouse(wxEVT_LEFT_UP);
    EXPECT_EQ((std::vector<std::string>{"down", "focus", "up", "click"}), m_log);
}

TEST_F(WidgetBase, AutoRepeatAcceleratesAndEndsWithTheRelease)
{
    m_widget->SetAutoRepeat(true);
    Mouse(wxEVT_LEFT_DOWN);
    m_clock.Advance(749);
    EXPECT_EQ(Clicks(), 0u);
    // The first repeat click comes at 750 ms. Ticks 1 to 10 then add 100 each (up to 1750), 11 to
    // 30 add 50 (2750), 31 to 50 add 25 (3250) and 51 to 55 add 12 (3310), which makes 56 clicks.
    std::vector<int64_t> expected{750};
    int64_t t = 750;
    for (int tick = 1; tick <= 55; ++tick) {
        t += tick <= 10 ? 100 : tick <= 30 ? 50 : tick <= 50 ? 25 : 12;
        expected.push_back(t);
    }
    // One long advance must still run each tick at its own due time, since the handler reads the
    // clock for every click.
    m_clock.Advance(expected.back() - 749);
    ASSERT_EQ(m_clickTimes, expected);
    EXPECT_EQ(m_clickTimes[1] - m_clickTimes[0], 100);
    EXPECT_EQ(m_clickTimes[11] - m_clickTimes[10], 50);  // the 12th tick after the 11th
    EXPECT_EQ(m_clickTimes[31] - m_clickTimes[30], 25);
    EXPECT_EQ(m_clickTimes[51] - m_clickTimes[50], 12);
    Mouse(wxEVT_LEFT_UP);
    // The release sends its own click on top of the repeated ones: 56 + 1 = 57.
    EXPECT_EQ(Clicks(), expected.size() + 1);
    EXPECT_FALSE(m_widget->IsRepeatRunning());
    EXPECT_EQ(m_widget->GetRepeatCount(), 0);
    m_clock.Advance(1000);
    EXPECT_EQ(Clicks(), expected.size() + 1);
}

TEST_F(WidgetBase, HidingAPressedWidgetEndsThePressWithoutAClick)
{
    m_widget->SetAutoRepeat(true);
    Mouse(wxEVT_ENTER_WINDOW);
    Mouse(wxEVT_LEFT_DOWN);
    // Long enough for repeat clicks at 750 and 850 ms, so the repeat is known to be running when
    // the widget is hidden.
    m_clock.Advance(900);
    const size_t clicks = Clicks();
    m_widget->Hide();
    EXPECT_FALSE(m_widget->IsHover());
    EXPECT_FALSE(m_widget->IsPressed());
    EXPECT_FALSE(m_widget->IsRepeatRunning());
    // No leave event was sent: hiding runs the leave hook itself, and the up hook does not follow
    // it.
    EXPECT_EQ(m_log.back(), "leave");
    m_clock.Advance(2000);
    Mouse(wxEVT_LEFT_UP);
    EXPECT_EQ(Clicks(), clicks);
}

TEST_F(WidgetBase, DestroyedWhilePressedLetsGoOfCaptureAndTimer)
{
    m_widget->SetAutoRepeat(true);
    Mouse(wxEVT_LEFT_DOWN);
    ASSERT_TRUE(m_widget->HasCapture());
    ASSERT_EQ(m_clock.RunningTimers(), 1u);
    // Deleting a child window directly also removes it from its parent, so the frame does not
    // delete it again. From here on m_widget dangles and must not be used, not even through Mouse.
    delete m_widget;
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_EQ(m_clock.RunningTimers(), 0u);
    m_clock.Advance(2000);
    EXPECT_EQ(Clicks(), 0u);
}

TEST_F(WidgetBase, DisabledSetFollowsTheWidgetsOwnFlag)
{
    Mouse(wxEVT_ENTER_WINDOW);
    m_widget->Enable(false);
    EXPECT_EQ(m_widget->GetState(), Widgets::kDisabled);
    m_widget->Enable(true);
    // A disabled parent makes IsEnabled false for the child too, yet the state stays kHover. The
    // hover also outlasted the widget's own disabling, as no new enter event was sent.
    m_panel->Enable(false);
    EXPECT_EQ(m_widget->GetState(), Widgets::kHover);
    Mouse(wxEVT_LEAVE_WINDOW);
    EXPECT_EQ(m_widget->GetState(), Widgets::kNormal);
}

TEST_F(WidgetBase, InitialColourSetsShowInThePaint)
{
    const wxColour background(241, 241, 241);
    // Frame (outline) of the plain body per state: m_symbol.
    const wxColour outline[4] = {{164, 175, 183}, {94, 102, 107}, {94, 102, 107}, {42, 49, 54}};
    const wxColour frames[4] = {{94, 102, 107}, {164, 175, 183}, {114, 122, 128}, {94, 102, 107}};
    const wxColour faces[4] = {{94, 102, 107}, {164, 175, 183}, {114, 122, 128}, {94, 102, 107}};
    const wxColour texts[4] = {{213, 225, 233}, {94, 102, 107}, {94, 102, 107}, {42, 49, 54}};
    for (int state = 0; state < 4; ++state) {
        const Widgets::SWidgetColours& set = m_widget->GetColourSets()[state];
        EXPECT_EQ(set.m_background, background) << state;
        EXPECT_EQ(set.m_frame, frames[state]) << state;
        EXPECT_EQ(set.m_face, faces[state]) << state;
        EXPECT_EQ(set.m_symbol, outline[state]) << state;
        EXPECT_EQ(set.m_text, texts[state]) << state;
    }
    // Probes the middle of the body and the left edge at half height. The edge may be off by 40
    // per channel, which still separates it from the body and from the other outlines, except that
    // hover and pressed share one colour.
    auto probe = [this](const wxColour& body, const wxColour& edge, const char* what) {
        const wxBitmap& bitmap = m_widget->PaintToCache();
        EXPECT_TRUE(ColourNear(PixelAt(bitmap, 50, 15), body, 2)) << what;
        EXPECT_TRUE(ColourNear(PixelAt(bitmap, 0, 15), edge, 40)) << what << " " << PixelAt(bitmap, 0, 15).GetAsString();
    };
    probe(background, outline[0], "normal");
    Mouse(wxEVT_ENTER_WINDOW);
    probe(background, outline[1], "hover");
    Mouse(wxEVT_LEFT_DOWN);
    probe(background, outline[2], "pressed");
    Mouse(wxEVT_LEFT_UP);
    m_widget->Enable(false);
    probe(background, outline[3], "disabled");
}

TEST_F(WidgetBase, CachedBitmapIsReplacedOnlyWhenTheSizeChanges)
{
    // The address is kept to show that a second paint at the same size reuses the bitmap object.
    const wxBitmap* first = &m_widget->PaintToCache();
    EXPECT_EQ(first->GetSize(), wxSize(100, 30));
    m_widget->PaintToCache();
    EXPECT_EQ(m_widget->GetCachedBitmap(), first);
    m_widget->SetSize(120, 40);
    const wxBitmap& resized = m_widget->PaintToCache();
    EXPECT_EQ(resized.GetSize(), wxSize(120, 40));
    // A bitmap cannot have zero width or height, so an empty widget still paints into one pixel.
    m_widget->SetSize(0, 0);
    EXPECT_EQ(m_widget->PaintToCache().GetSize(), wxSize(1, 1));
}

TEST_F(WidgetBase, BackgroundFontAndColourSetters)
{
    const wxColour blue(10, 20, 200);
    m_widget->SetBackgroundColour(blue);
    for (const auto& set : m_widget->GetColourSets())
        EXPECT_EQ(set.m_background, blue);
    EXPECT_TRUE(ColourNear(PixelAt(m_widget->PaintToCache(), 50, 15), blue, 2));
    wxFont font(wxFontInfo(17).Bold());
    m_widget->SetFont(font);
    EXPECT_EQ(m_widget->GetWidgetFont().GetPointSize(), 17);
    m_widget->SetColour(*wxRED);
    EXPECT_EQ(m_widget->GetColourSets()[Widgets::kNormal].m_face, *wxRED);
    EXPECT_DOUBLE_EQ(m_widget->GetCornerRadius(), 5.0);
    // The radius is worked out from the host's scale at each call, 5 × 1.5 = 7.5, so a scale
    // change needs no setter on the widget.
    m_host->m_scale = 1.5;
    EXPECT_DOUBLE_EQ(m_widget->GetCornerRadius(), 7.5);
}

TEST_F(WidgetBase, RealClickThroughTheXServer)
{
    // This click passes through the display, so the widget has to take the events as the toolkit
    // delivers them.
    ASSERT_TRUE(VaskTest::SimulateClick(m_widget));
    EXPECT_EQ(Clicks(), 1u);
    EXPECT_EQ(m_host->m_focusCalls, 1);
    EXPECT_FALSE(m_widget->IsPressed());
}
