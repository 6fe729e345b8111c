// Toggles, slider, volume button, separator line and progress bar on real windows:
// looks probed in the painted bitmap, user input through synthetic mouse events, the
// progress bar's timers on the manual clock.
#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "tests/support/FakeGuiHost.h"
#include "kivo/app/ManualClock.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/Line.h"
#include "widgets/Progress.h"
#include "widgets/Slider.h"
#include "widgets/Theme.h"
#include "widgets/Toggles.h"

using VaskTest::ColourNear;
using VaskTest::PixelAt;
using VaskTest::SendMouse;
using namespace Widgets;

namespace {

// Exercises small controls on a real window: their looks are probed in the bitmap they paint into,
// and their input comes from synthetic mouse and wheel events. Each test gets a fresh frame,
// panel, theme, host and manual clock, and creates its own control on the panel. Control events
// may wait in the application's queue, so tests run the pending events before they compare what a
// handler collected. Some behaviour hangs on the last paint, such as where the slider's thumb can
// be grabbed and when the progress bar starts to fade, so the order of paints and input matters.
class ValueWidgets : public ::testing::Test {
protected:
    ValueWidgets()
    {
        m_frame->SetClientSize(400, 300);
        m_frame->Show();
    }
    ~ValueWidgets() override { m_frame->Destroy(); }

    // A delta of 120 is the usual single notch. The event goes straight to the window's handlers,
    // so a disabled control receives it too and has to ignore it by itself.
    static void Wheel(wxWindow* window, int rotation, int delta = 120)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(window);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = delta;
        window->ProcessWindowEvent(event);
    }
    // Changed pixels between two paints inside rect.
    static int Differences(const wxBitmap& a, const wxBitmap& b, const wxRect& rect)
    {
        int count = 0;
        // wxRect::GetRight and GetBottom are inclusive, hence the + 1: a rect at x = 31 of width 8
        // covers 31 to 38.
        for (int x = rect.x; x < rect.GetRight() + 1; ++x)
            for (int y = rect.y; y < rect.GetBottom() + 1; ++y)
                count += !ColourNear(PixelAt(a, x, y), PixelAt(b, x, y), 4);
        return count;
    }
    // Later paints reuse the widget's buffer.
    static wxBitmap Copy(const wxBitmap& painted) { return painted.GetSubBitmap(wxRect(painted.GetSize())); }
    static bool Differs(const wxColour& a, const wxColour& b) { return !ColourNear(a, b, 30); }

    WidgetsTest::CScopedHost m_host;
    Kivo::CManualClock m_clock;
    // Declared after m_clock, which it refers to, and before any control exists, so the controls
    // find the manual clock when they are created.
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    CTheme m_theme;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("values"));
    wxPanel* m_panel = new wxPanel(m_frame);
};

using ToggleMaker = std::function<CButtonToggle*(wxWindow*)>;

// Wraps the creation of one toggle class in a common function type, so that a table can list
// different classes side by side. Nothing is created until the function is called with a parent.
template <class T>
ToggleMaker Make()
{
    return [](wxWindow* parent) { return new T(parent, wxID_ANY, wxPoint(0, 0), wxSize(40, 30)); };
}

}  // namespace

TEST_F(ValueWidgets, ToggleClickReportsAndLeavesTheValue)
{
    auto* toggle = new CButtonLoop(m_panel, 730, wxPoint(0, 0), wxSize(40, 30));
    int clicks = 0;
    toggle->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetId(), 730);
        ++clicks;
    });
    SendMouse(toggle, wxEVT_ENTER_WINDOW, wxPoint(3, 3));
    SendMouse(toggle, wxEVT_LEFT_DOWN, wxPoint(3, 3));
    SendMouse(toggle, wxEVT_LEFT_UP, wxPoint(3, 3));
    // Counted without running the pending events: the click reaches the handler before SendMouse
    // returns.
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(toggle->GetValue());
    toggle->SetMixed();
    EXPECT_TRUE(toggle->IsMixed());
    toggle->SetValue(true);
    EXPECT_FALSE(toggle->IsMixed());
    EXPECT_TRUE(toggle->GetValue());
}

TEST_F(ValueWidgets, MixedMarkOnlyOnTheFourSettingToggles)
{
    struct SCase {
        const char* name;
        ToggleMaker make;
        bool mark;
    };
    // The last column tells whether the class draws a sign for the mixed state; for the others
    // SetMixed must change no pixel in the probed area.
    const SCase cases[] = {
        {"fade in", Make<CButtonFadeIn>(), true},          {"fade out", Make<CButtonFadeOut>(), true},
        {"loop", Make<CButtonLoop>(), true},               {"unpitched", Make<CButtonUnpitched>(), true},
        {"remove", Make<CButtonRemoveZone>(), false},      {"zone", Make<CButtonSelectZone>(), false},
        {"all zones", Make<CButtonSelectZoneAll>(), false}, {"show file", Make<CButtonShowFile>(), false},
    };
    // The mark is drawn at (W' − 8, 0) = (31, 0); its glyph lies below the body's top
    // edge, whose corner the first paint shades a little differently.
    const wxRect markArea(31, 2, 8, 10);
    for (const SCase& c : cases) {
        CButtonToggle* toggle = c.make(m_panel);
        // Without the copy the next paint could overwrite this bitmap, and the comparison would
        // find no difference.
        const wxBitmap plain = Copy(toggle->PaintToCache());
        toggle->SetMixed();
        const wxBitmap mixed = Copy(toggle->PaintToCache());
        EXPECT_EQ(Differences(plain, mixed, markArea) > 0, c.mark) << c.name;
        toggle->SetValue(false);
        EXPECT_EQ(Differences(plain, toggle->PaintToCache(), markArea), 0) << c.name;
        toggle->Destroy();
    }
}

TEST_F(ValueWidgets, ToggleBodyAndSymbolColoursByValueAndState)
{
    auto* toggle = new CButtonFadeIn(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(40, 30));
    const auto& sets = toggle->GetColourSets();
    const wxPoint body(4, 15);
    const wxPoint symbol(26, 18);  // inside the ramp
    const auto pixel = [&](const wxPoint& p) { return PixelAt(toggle->PaintToCache(), p.x, p.y); };
    EXPECT_TRUE(ColourNear(pixel(body), sets[kNormal].m_face, 2));
    EXPECT_TRUE(ColourNear(pixel(symbol), sets[kNormal].m_symbol, 2));
    toggle->Enable(false);
    EXPECT_TRUE(ColourNear(pixel(body), sets[kDisabled].m_face, 2));
    EXPECT_TRUE(ColourNear(pixel(symbol), sets[kDisabled].m_background, 2));
    // Set while the toggle is still disabled: a toggle that is on shows the hover face and a black
    // symbol, and being disabled no longer alters its look. Enabling it again therefore changes
    // nothing at these two points.
    toggle->SetValue(true);
    EXPECT_TRUE(ColourNear(pixel(body), sets[kHover].m_face, 2));
    EXPECT_TRUE(ColourNear(pixel(symbol), *wxBLACK, 2));
    toggle->Enable(true);
    EXPECT_TRUE(ColourNear(pixel(body), sets[kHover].m_face, 2));
    EXPECT_TRUE(ColourNear(pixel(symbol), *wxBLACK, 2));
}

TEST_F(ValueWidgets, ShowFileIsTextWithoutBody)
{
    auto* show = new CButtonShowFile(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(120, 30));
    // The value is on, yet the text is expected in the normal face colour, unlike CButtonFadeIn,
    // which changes to its hover face.
    show->SetValue(true);
    const wxBitmap bitmap = show->PaintToCache();
    const auto& normal = show->GetColourSets()[kNormal];
    // No body: the bottom rows keep the background; the text is in the face colour.
    for (int x = 0; x < 120; x += 7)
        EXPECT_TRUE(ColourNear(PixelAt(bitmap, x, 27), normal.m_background, 2)) << x;
    int textPixels = 0;
    for (int x = 1; x < 120; ++x)
        for (int y = 1; y < 20; ++y)
            textPixels += ColourNear(PixelAt(bitmap, x, y), normal.m_face, 20);
    EXPECT_GT(textPixels, 20);
}

TEST_F(ValueWidgets, SliderClicksAtTheEndsAndSetValueSendsNothing)
{
    auto* slider = new CSlider(m_panel, 740, wxPoint(0, 0), wxSize(150, 25));
    std::vector<int> sent;
    slider->Bind(wxEVT_SLIDER, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetId(), 740);
        sent.push_back(e.GetInt());
    });
    slider->PaintToCache();
    // A press sets the value from x. The track runs from x = 5 to 145, so 75 gives (75 - 5) / 140
    // = 50 percent; 2, 4 and 147 lie outside it and are clamped to the ends.
    const std::pair<int, int> clicks[] = {{2, 0}, {147, 100}, {145, 100}, {75, 50}, {4, 0}};
    for (const auto& [x, value] : clicks) {
        SendMouse(slider, wxEVT_LEFT_DOWN, wxPoint(x, 12));
        SendMouse(slider, wxEVT_LEFT_UP, wxPoint(x, 12));
        EXPECT_EQ(slider->GetValue(), value) << x;
        slider->PaintToCache();
    }
    wxTheApp->ProcessPendingEvents();
    // One event per click, even when the value stays the same: 145 after 147 sends 100 again. The
    // release sends none.
    EXPECT_EQ(sent, (std::vector<int>{0, 100, 100, 50, 0}));
    sent.clear();
    slider->SetValue(140);
    EXPECT_EQ(slider->GetValue(), 100);
    slider->SetValue(-3);
    EXPECT_EQ(slider->GetValue(), 0);
    // Run first, so that an empty list means nothing was sent and not merely that something still
    // waits.
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(sent.empty());
}

TEST_F(ValueWidgets, SliderDragStartsOnlyOnTheThumbOfTheLastPaint)
{
    auto* slider = new CSlider(m_panel, 741, wxPoint(0, 0), wxSize(150, 25));
    std::vector<int> sent;
    slider->Bind(wxEVT_SLIDER, [&](wxCommandEvent& e) { sent.push_back(e.GetInt()); });
    slider->SetValue(50);
    slider->PaintToCache();
    EXPECT_EQ(slider->GetThumbRect(), wxRect(71, 1, 9, 23));
    // A press on the thumb drags it.
    SendMouse(slider, wxEVT_LEFT_DOWN, wxPoint(75, 12));
    EXPECT_TRUE(slider->IsDragging());
    SendMouse(slider, wxEVT_MOTION, wxPoint(110, 12), true);
    SendMouse(slider, wxEVT_MOTION, wxPoint(5, 12), true);
    SendMouse(slider, wxEVT_LEFT_UP, wxPoint(5, 12));
    EXPECT_FALSE(slider->IsDragging());
    wxTheApp->ProcessPendingEvents();
    // The press itself reports 50, then x = 110 gives (110 - 5) / 140 = 75 percent and x = 5 gives
    // 0.
    EXPECT_EQ(sent, (std::vector<int>{50, 75, 0}));
    sent.clear();
    // A press beside the thumb moves the value but drags nothing until the next paint.
    slider->SetValue(50);
    slider->PaintToCache();
    SendMouse(slider, wxEVT_LEFT_DOWN, wxPoint(30, 12));
    EXPECT_FALSE(slider->IsDragging());
    // (30 - 5) / 140 is 17.86 percent, rounded to 18.
    EXPECT_EQ(slider->GetValue(), 18);
    SendMouse(slider, wxEVT_MOTION, wxPoint(60, 12), true);
    EXPECT_EQ(slider->GetValue(), 18);
    SendMouse(slider, wxEVT_LEFT_UP, wxPoint(60, 12));
    // This paint brings the thumb to about x = 30, so the same press as before now hits it and
    // starts a drag.
    slider->PaintToCache();
    SendMouse(slider, wxEVT_LEFT_DOWN, wxPoint(30, 12));
    EXPECT_TRUE(slider->IsDragging());
    SendMouse(slider, wxEVT_MOTION, wxPoint(61, 12), true);
    EXPECT_EQ(slider->GetValue(), 40);
    SendMouse(slider, wxEVT_LEFT_UP, wxPoint(61, 12));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(sent, (std::vector<int>{18, 18, 40}));
}

TEST_F(ValueWidgets, SliderWheel)
{
    auto* slider = new CSlider(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(150, 25));
    std::vector<int> sent;
    slider->Bind(wxEVT_SLIDER, [&](wxCommandEvent& e) { sent.push_back(e.GetInt()); });
    slider->SetValue(50);
    Wheel(slider, 120);
    Wheel(slider, -360);
    Wheel(slider, 120, 0);  // no delta: ignored, nothing divided by it
    slider->Enable(false);
    Wheel(slider, 120);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(sent, (std::vector<int>{51, 48}));
    EXPECT_EQ(slider->GetValue(), 48);
}

TEST_F(ValueWidgets, SliderWithMaximumZeroStaysAtZero)
{
    auto* slider = new CSlider(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(150, 25), 0, 0);
    EXPECT_EQ(slider->GetRange(), 0);
    slider->SetValue(5);
    EXPECT_EQ(slider->GetValue(), 0);
    slider->PaintToCache();
    EXPECT_EQ(slider->GetThumbRect().x, 5 - 9 / 2);
    SendMouse(slider, wxEVT_LEFT_DOWN, wxPoint(100, 12));
    SendMouse(slider, wxEVT_LEFT_UP, wxPoint(100, 12));
    Wheel(slider, 240);
    EXPECT_EQ(slider->GetValue(), 0);
    // With no range to scale by, a value of 3 still maps to x = 5, the left end of the track.
    EXPECT_EQ(slider->ValueToPosition(3), 5);
}

TEST_F(ValueWidgets, VolumeClickAsksAndTheWheelSteps)
{
    auto* volume = new CButtonVolume(m_panel, 750, wxPoint(0, 0), wxSize(50, 50));
    std::vector<std::pair<wxString, int>> events;
    volume->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetId(), 750);
        events.emplace_back(e.GetString(), e.GetInt());
    });
    const auto click = [&] {
        SendMouse(volume, wxEVT_ENTER_WINDOW, wxPoint(3, 3));
        SendMouse(volume, wxEVT_LEFT_DOWN, wxPoint(3, 3));
        SendMouse(volume, wxEVT_LEFT_UP, wxPoint(3, 3));
    };
    volume->SetVolume(0);
    click();
    ASSERT_EQ(events.size(), 1u);  // the ordinary click at once
    EXPECT_EQ(events[0].first, "");
    // The second event was queued by the click and arrives only now. It carries the marker string
    // and the volume asked for: 80 when the volume is 0, and 0 when it is 35.
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], std::make_pair(wxString("_btn_volume_hack_"), 80));
    // A click only asks, so the stored volume is unchanged; the wheel further down does change it.
    EXPECT_EQ(volume->GetVolume(), 0);
    events.clear();
    volume->SetVolume(35);
    click();
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].second, 0);
    EXPECT_EQ(volume->GetVolume(), 35);

    events.clear();
    volume->SetVolume(98);
    // One notch is 5: 98 + 5 is cut to 100, and four notches down from there give 80.
    Wheel(volume, 120);
    Wheel(volume, -480);
    Wheel(volume, 120, 0);
    volume->Enable(false);
    Wheel(volume, 120);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(wxString("_btn_volume_hack_"), 100));
    EXPECT_EQ(events[1], std::make_pair(wxString("_btn_volume_hack_"), 80));
    EXPECT_EQ(volume->GetVolume(), 80);
}

TEST_F(ValueWidgets, VolumeDrawsArcsByLevelAndACrossWhenMuted)
{
    auto* volume = new CButtonVolume(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(50, 50));
    const wxColour background = volume->GetColourSets()[kNormal].m_background;
    struct SCase {
        int volume;
        bool outer, middle, inner, cross;
    };
    // On the centre line the arcs cross x = 25 + 21, 25 + 15 and 25 + 9; the cross's arm
    // passes (37, 22).
    const SCase cases[] = {
        {0, false, false, false, true},
        {30, false, false, true, false},
        {60, false, true, true, false},
        {100, true, true, true, false},
    };
    for (const SCase& c : cases) {
        volume->SetVolume(c.volume);
        const wxBitmap bitmap = volume->PaintToCache();
        EXPECT_EQ(Differs(PixelAt(bitmap, 46, 25), background), c.outer) << c.volume;
        // The cross also passes through (40, 25), so a muted button differs from the background
        // here although its middle arc is missing.
        EXPECT_EQ(Differs(PixelAt(bitmap, 40, 25), background), c.middle || c.cross) << c.volume;
        EXPECT_EQ(Differs(PixelAt(bitmap, 34, 25), background), c.inner) << c.volume;
        EXPECT_EQ(Differs(PixelAt(bitmap, 37, 22), background), c.cross) << c.volume;
        // The loudspeaker is always there.
        EXPECT_TRUE(Differs(PixelAt(bitmap, 15, 25), background)) << c.volume;
    }
}

TEST_F(ValueWidgets, LineDirectionByKindInTheNormalFace)
{
    auto* line = new CLine(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(40, 20));
    const auto& sets = line->GetColourSets();
    // Disabled before the first probe: the line is still expected in its normal face, not in a
    // disabled one.
    line->Enable(false);
    wxBitmap bitmap = line->PaintToCache();
    EXPECT_TRUE(ColourNear(PixelAt(bitmap, 5, 10), sets[kNormal].m_face, 8));
    EXPECT_TRUE(ColourNear(PixelAt(bitmap, 20, 3), sets[kNormal].m_background, 2));
    line->SetKind(1);
    bitmap = line->PaintToCache();
    EXPECT_TRUE(ColourNear(PixelAt(bitmap, 20, 3), sets[kNormal].m_face, 8));
    EXPECT_TRUE(ColourNear(PixelAt(bitmap, 5, 10), sets[kNormal].m_background, 2));
}

TEST_F(ValueWidgets, ProgressClimbsHoldsAndFades)
{
    auto* progress = new Widget::CProgress;
    progress->Create(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 12));
    const wxColour background = CTheme::GetColour(2);
    const wxColour barColour = CTheme::GetColour(55);
    const wxColour troughColour = CTheme::GetColour(63);
    // Idle: invisible.
    EXPECT_TRUE(ColourNear(PixelAt(progress->PaintToBuffer(), 20, 6), background, 2));
    progress->SetValue(50);
    std::vector<int> shown{progress->GetAnimation().GetShown()};
    for (int i = 0; i < 4; ++i) {
        m_clock.Advance(100);
        shown.push_back(progress->GetAnimation().GetShown());
    }
    // The first step is shown at once, then one every 100 ms, each a fifth of the target: 50 / 5 =
    // 10.
    EXPECT_EQ(shown, (std::vector<int>{10, 20, 30, 40, 50}));
    wxBitmap bitmap = progress->PaintToBuffer();
    EXPECT_TRUE(ColourNear(PixelAt(bitmap, 20, 6), barColour, 2));
    EXPECT_TRUE(ColourNear(PixelAt(bitmap, 150, 6), troughColour, 2));

    // A lower target starts the climb anew from its own first step, 30 / 5 = 6, rather than
    // falling from 50.
    progress->SetValue(30);
    shown = {progress->GetAnimation().GetShown()};
    for (int i = 0; i < 4; ++i) {
        m_clock.Advance(100);
        shown.push_back(progress->GetAnimation().GetShown());
    }
    EXPECT_EQ(shown, (std::vector<int>{6, 12, 18, 24, 30}));

    progress->SetValue(100);
    // Four steps of 100 ms reach 100; the hold of 3000 ms then runs from the 500 ms mark, as 2999
    // + 1 below shows.
    m_clock.Advance(500);
    EXPECT_EQ(progress->GetAnimation().GetShown(), 100);
    EXPECT_TRUE(progress->IsTimerRunning());
    m_clock.Advance(2999);
    progress->SetValue(100);  // again: the hold goes on
    EXPECT_TRUE(ColourNear(PixelAt(progress->PaintToBuffer(), 20, 6), barColour, 2));
    m_clock.Advance(1);
    // The hold is over and no timer runs until something paints: the next paint starts the fade.
    EXPECT_FALSE(progress->IsTimerRunning());
    for (int step = 0; step <= 10; ++step) {
        const double x = std::min(step / 10.0, 1.0);
        // A mix of background and bar colour with x as the background's share, + 0.5 to round: at
        // step 5 both count half.
        const wxColour expected(static_cast<unsigned char>(background.Red() * x + barColour.Red() * (1 - x) + 0.5),
                                static_cast<unsigned char>(background.Green() * x + barColour.Green() * (1 - x) + 0.5),
                                static_cast<unsigned char>(background.Blue() * x + barColour.Blue() * (1 - x) + 0.5));
        EXPECT_TRUE(ColourNear(PixelAt(progress->PaintToBuffer(), 20, 6), expected, 2)) << step;
        // Must follow the paint above, which at step 0 is what sets the fade timer going. By step
        // 10 the fade is finished and the timer has stopped.
        EXPECT_EQ(progress->IsTimerRunning(), step < 10) << step;
        m_clock.Advance(100);
    }
    EXPECT_TRUE(ColourNear(PixelAt(progress->PaintToBuffer(), 20, 6), background, 2));
}

TEST_F(ValueWidgets, ProgressDrawsNoBarOfNoWidth)
{
    auto* progress = new Widget::CProgress;
    progress->Create(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(200, 12));
    progress->SetValue(2);  // int(2 / 100 × 200 − 6) < 0
    // A fifth of 2 would truncate to 0, yet the first step shown is 1. The bar width is then 1 /
    // 100 x 200 - 6 = -4, so only the trough is painted.
    EXPECT_EQ(progress->GetAnimation().GetShown(), 1);
    const wxBitmap bitmap = progress->PaintToBuffer();
    EXPECT_TRUE(ColourNear(PixelAt(bitmap, 6, 6), CTheme::GetColour(63), 2));
    progress->SetBackgroundColour(*wxRED);
    // x = 1 lies outside the trough, in the margin that takes the window's own background colour.
    EXPECT_TRUE(ColourNear(PixelAt(progress->PaintToBuffer(), 1, 6), *wxRED, 2));
}
