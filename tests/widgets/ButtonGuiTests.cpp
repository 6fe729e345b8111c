// The push buttons and bitmaps: labels, colour sets and lamps probed in the painted
// bitmap, clicks through synthetic mouse events, timers on the manual clock.
#include <gtest/gtest.h>

#include <functional>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "tests/support/FakeGuiHost.h"
#include "kivo/app/ManualClock.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/BitmapButtons.h"
#include "widgets/Button.h"
#include "widgets/Theme.h"

using VaskTest::ColourNear;
using VaskTest::PixelAt;
using VaskTest::SendMouse;
using namespace Widgets;

namespace {

// One flat colour, so a probe at any pixel of the image tells which image was drawn. The DC lets
// go of the bitmap before it is returned.
wxBitmap FilledBitmap(const wxSize& size, const wxColour& colour)
{
    wxBitmap bitmap(size);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// Fixture with a shown frame, a theme and a manual clock. Tests paint with PaintToCache, which
// returns the fresh picture at once, and compare single pixels with the widget's colour sets
// within a tolerance.
class PushButtons : public ::testing::Test {
protected:
    PushButtons()
    {
        m_frame->SetClientSize(400, 300);
        m_frame->Show();
    }
    // Destroying the frame takes the panel and its children along, so tests do not delete the
    // widgets they put on m_panel. This body runs before the members are destroyed, so clock and
    // theme are still there.
    ~PushButtons() override { m_frame->Destroy(); }

    // Press and release on the widget; answers the wxEVT_BUTTON count.
    static int ClickCount(CWidgetBase* widget)
    {
        // The handler stays bound after the return and refers to this local, so the widget must
        // not report another click later. The caller destroys it straight away.
        int clicks = 0;
        widget->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
            EXPECT_EQ(e.GetEventObject(), widget);
            ++clicks;
        });
        SendMouse(widget, wxEVT_ENTER_WINDOW, wxPoint(3, 3));
        SendMouse(widget, wxEVT_LEFT_DOWN, wxPoint(3, 3));
        SendMouse(widget, wxEVT_LEFT_UP, wxPoint(3, 3));
        return clicks;
    }

    // The order of these members matters. The clock must exist before m_useClock puts it in place
    // as the clock service, and the frame and panel come after host, clock and theme.
    WidgetsTest::CScopedHost m_host;
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    CTheme m_theme;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("buttons"));
    wxPanel* m_panel = new wxPanel(m_frame);
};

}  // namespace

TEST_F(PushButtons, LabelStartsAsTheWindowNameOrEmpty)
{
    auto* withParent = new CButton(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(80, 30));
    // No text was given, so the label is the default name wxWidgets gives to panel windows.
    EXPECT_EQ(withParent->GetLabel(), "panel");
    auto* layoutPath = new CButton;
    EXPECT_EQ(layoutPath->GetLabel(), "");
    // Creating the button in a second step leaves the label empty. It also gives the button a
    // parent, which then takes care of deleting it.
    layoutPath->Create(m_panel, wxID_ANY);
    EXPECT_EQ(layoutPath->GetLabel(), "");
    withParent->SetLabel(wxS("OK"));
    EXPECT_EQ(withParent->GetLabel(), "OK");
}

TEST_F(PushButtons, SelectedSegmentUsesPressedSetOnlyWhileEnabled)
{
    auto* segment = new CButtonSegment(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(40, 30));
    // Without a label no text can cover the probed pixel, so it shows the plain face colour.
    segment->SetLabel(wxS(""));
    segment->SetSegmentPosition(1);
    const auto& sets = segment->GetColourSets();
    const wxPoint inside(20, 15);
    EXPECT_TRUE(ColourNear(PixelAt(segment->PaintToCache(), inside.x, inside.y), sets[kNormal].m_face, 2));
    segment->SetSelected(true);
    EXPECT_TRUE(ColourNear(PixelAt(segment->PaintToCache(), inside.x, inside.y), sets[kPressed].m_face, 2));
    // The segment is still selected at this point, so the check proves that disabled takes
    // precedence over selected.
    segment->Enable(false);
    EXPECT_TRUE(ColourNear(PixelAt(segment->PaintToCache(), inside.x, inside.y), sets[kDisabled].m_face, 2));
}

TEST_F(PushButtons, SegmentPositionsShapeTheBody)
{
    // A position, a pixel in the 40x30 segment, and whether that pixel belongs to the body or to
    // the background around it.
    struct SCase {
        int position;
        wxPoint probe;
        bool body;  // face colour (else background)
    };
    const SCase cases[] = {
        {0, wxPoint(38, 2), true},   // squared right corner
        {0, wxPoint(1, 1), false},   // rounded left corner
        {2, wxPoint(1, 2), true},    // squared left corner
        {2, wxPoint(38, 1), false},  // rounded right corner
        {1, wxPoint(39, 15), true},  // runs past the right edge
        {5, wxPoint(20, 15), false}, // no body
    };
    for (const SCase& c : cases) {
        auto* segment = new CButtonSegment(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(40, 30));
        segment->SetLabel(wxS(""));
        segment->SetSegmentPosition(c.position);
        const auto& normal = segment->GetColourSets()[kNormal];
        const wxColour pixel = PixelAt(segment->PaintToCache(), c.probe.x, c.probe.y);
        // The tolerance is 12 here instead of 2, because most probes lie close to a corner or an
        // edge, where smoothing can blend face and background.
        EXPECT_TRUE(ColourNear(pixel, c.body ? normal.m_face : normal.m_background, 12))
            << c.position << " at " << c.probe.x << "," << c.probe.y;
        // Each case uses a new segment at the same place, so the old one is removed before the
        // next is made.
        segment->Destroy();
    }
}

TEST_F(PushButtons, SettersShowOnlyOnTheNextRepaint)
{
    auto* symbol = new CButtonSymbol(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(30, 30));
    auto* zoom = new CButtonZoom(m_panel, wxID_ANY, wxPoint(40, 0), wxSize(100, 30));
    auto* bitmap = new CButtonBitmap(m_panel, wxID_ANY, wxPoint(150, 0));
    bitmap->SetBitmaps(FilledBitmap(wxSize(20, 20), *wxRED), FilledBitmap(wxSize(20, 20), *wxGREEN), *wxBLACK);
    zoom->SetLabel(wxS(""));
    // Reads the bitmap of the last paint without painting. PaintToCache would repaint and so hide
    // the difference this test is about.
    const auto cached = [](CWidgetBase* widget, int x, int y) { return PixelAt(*widget->GetCachedBitmap(), x, y); };
    // The looks before the change, kept as the reference for both the unchanged and the changed
    // checks. These calls also fill the cached bitmaps read below.
    const wxColour plainCentre = PixelAt(symbol->PaintToCache(), 15, 15);
    const wxColour plainLens = PixelAt(zoom->PaintToCache(), 12, 15);
    ASSERT_TRUE(ColourNear(PixelAt(bitmap->PaintToCache(), 10, 10), *wxRED, 2));
    symbol->SetSymbol(CButtonSymbol::kPlus);
    zoom->SetMode(1);
    bitmap->SetForceHover(true);
    // Nothing asks for a repaint: whatever the toolkit paints now is the old look.
    m_frame->Update();
    EXPECT_TRUE(ColourNear(cached(symbol, 15, 15), plainCentre, 2));
    EXPECT_TRUE(ColourNear(cached(zoom, 12, 15), plainLens, 2));
    EXPECT_TRUE(ColourNear(cached(bitmap, 10, 10), *wxRED, 2));
    // The next paint shows them: the plus crosses the centre, the hover image is drawn.
    EXPECT_FALSE(ColourNear(PixelAt(symbol->PaintToCache(), 15, 15), plainCentre, 8));
    EXPECT_TRUE(ColourNear(PixelAt(bitmap->PaintToCache(), 10, 10), *wxGREEN, 2));
    EXPECT_FALSE(ColourNear(PixelAt(zoom->PaintToCache(), 12, 15), plainLens, 8));
}

TEST_F(PushButtons, BitmapButtonShowsNormalImageWhilePressed)
{
    auto* button = new CButtonBitmap(m_panel, wxID_ANY, wxPoint(5, 5));
    button->SetBitmaps(FilledBitmap(wxSize(24, 16), *wxRED), FilledBitmap(wxSize(24, 16), *wxGREEN), *wxBLACK);
    // The constructor got a position but no size: SetBitmaps makes both the size and the minimum
    // size those of the image.
    EXPECT_EQ(button->GetSize(), wxSize(24, 16));
    EXPECT_EQ(button->GetMinSize(), wxSize(24, 16));
    EXPECT_TRUE(ColourNear(PixelAt(button->PaintToCache(), 5, 5), *wxRED, 2));
    SendMouse(button, wxEVT_ENTER_WINDOW, wxPoint(3, 3));
    EXPECT_TRUE(ColourNear(PixelAt(button->PaintToCache(), 5, 5), *wxGREEN, 2));
    // With hover forced and the pointer inside, the press must still bring back the normal image,
    // so pressed outranks both kinds of hover.
    button->SetForceHover(true);
    SendMouse(button, wxEVT_LEFT_DOWN, wxPoint(3, 3));
    EXPECT_TRUE(ColourNear(PixelAt(button->PaintToCache(), 5, 5), *wxRED, 2));
    SendMouse(button, wxEVT_LEFT_UP, wxPoint(3, 3));
    SendMouse(button, wxEVT_LEAVE_WINDOW, wxPoint(50, 50));
    // The pointer has left, so the green image can come from the forced hover alone.
    EXPECT_TRUE(ColourNear(PixelAt(button->PaintToCache(), 5, 5), *wxGREEN, 2));
    // SetImages swaps the images without a resize.
    button->SetImages(FilledBitmap(wxSize(8, 8), *wxBLUE), wxBitmap());
    EXPECT_EQ(button->GetSize(), wxSize(24, 16));
    // Hover is still forced and its image is now an empty wxBitmap, so the probe has to find the
    // background colour and neither green nor blue.
    const wxColour background = button->GetColourSets()[kNormal].m_background;
    EXPECT_TRUE(ColourNear(PixelAt(button->PaintToCache(), 5, 5), background, 2));
}

TEST_F(PushButtons, RecordLampBlinksOnTheTimerSeam)
{
    auto* record = new CButtonRecord(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(40, 40));
    EXPECT_EQ(CButtonRecord::LampColour(false), wxColour(153, 0, 0));
    EXPECT_EQ(CButtonRecord::LampColour(true), CTheme::Darken(wxColour(255, 0, 0), 0.9));
    // Repaints on every call, so the pixel at the centre of the 40x40 button reflects the lamp's
    // state at that moment.
    const auto lamp = [&] { return PixelAt(record->PaintToCache(), 20, 20); };
    EXPECT_TRUE(ColourNear(lamp(), wxColour(153, 0, 0), 2));
    record->StartBlinking();
    // The lamp lights as soon as blinking starts and flips every 500 ms: on at 0, off at 500, on
    // at 1000, off at 1500.
    const bool expected[] = {true, false, true, false};
    for (bool lit : expected) {
        EXPECT_EQ(record->IsLit(), lit);
        EXPECT_TRUE(ColourNear(lamp(), CButtonRecord::LampColour(lit), 2));
        // Stopping 1 ms short of the period shows that the flip does not come early. The single
        // millisecond after it completes the 500.
        m_clock.Advance(499);
        EXPECT_EQ(record->IsLit(), lit);
        m_clock.Advance(1);
    }
    // A timer event from elsewhere does not reach the lamp.
    wxTimer other(record);
    // The event is sent straight to the button but carries another timer. The loop ended at 2000
    // ms with the lamp lit, so a wrongly accepted event would show as a lamp that went out.
    wxTimerEvent foreign(other);
    record->ProcessWindowEvent(foreign);
    EXPECT_TRUE(record->IsLit());
    record->SetIdle();
    EXPECT_FALSE(record->IsLit());
    EXPECT_FALSE(record->IsBlinking());
    // Four blink periods, enough to show that SetIdle stopped the timer and did not merely put the
    // lamp out.
    m_clock.Advance(2000);
    EXPECT_FALSE(record->IsLit());
    record->StartBlinking();
    // One period puts the lamp out first, so the check after SetRecording proves that the call
    // lights it and does not just keep it lit.
    m_clock.Advance(500);
    EXPECT_FALSE(record->IsLit());
    record->SetRecording();
    EXPECT_TRUE(record->IsLit());
    EXPECT_FALSE(record->IsBlinking());
    EXPECT_EQ(m_clock.RunningTimers(), 0u);
}

TEST_F(PushButtons, PlayButtonDrawsTriangleOrSquare)
{
    auto* play = new CButtonPlay(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(60, 40));
    const auto& normal = play->GetColourSets()[kNormal];
    // The triangle is shifted right by 2 (it starts at x = 22); the square starts at x = 20.
    EXPECT_TRUE(ColourNear(PixelAt(play->PaintToCache(), 21, 20), normal.m_face, 12));
    EXPECT_TRUE(ColourNear(PixelAt(play->PaintToCache(), 30, 20), normal.m_symbol, 12));
    play->SetState(true);
    EXPECT_TRUE(play->IsPlaying());
    // x = 21 lies between the two starting edges, 20 and 22, so the same pixel is face for the
    // triangle and symbol for the square.
    EXPECT_TRUE(ColourNear(PixelAt(play->PaintToCache(), 21, 20), normal.m_symbol, 12));
    // The square is 20 wide around x = 30. Centred on y = 20 it reaches down to about 30, so y =
    // 31 is face again.
    EXPECT_TRUE(ColourNear(PixelAt(play->PaintToCache(), 30, 31), normal.m_face, 12));
}

TEST_F(PushButtons, SymbolButtonRepeatsItsClickWhileHeld)
{
    auto* symbol = new CButtonSymbol(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(30, 30));
    symbol->SetSymbol(CButtonSymbol::kRightArrow);
    int clicks = 0;
    symbol->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    SendMouse(symbol, wxEVT_ENTER_WINDOW, wxPoint(3, 3));
    SendMouse(symbol, wxEVT_LEFT_DOWN, wxPoint(3, 3));
    m_clock.Advance(2000);
    // Asks for more than one click and no exact number, so the test does not depend on the repeat
    // delay or interval.
    EXPECT_GT(clicks, 1);
    const int held = clicks;
    SendMouse(symbol, wxEVT_LEFT_UP, wxPoint(3, 3));
    m_clock.Advance(2000);
    // The release may add one click of its own. Any more in the next 2000 ms would mean that the
    // repeat went on after the button was let go.
    EXPECT_LE(clicks, held + 1);
    // The layout path repeats as well.
    auto* fromLayout = new CButtonSymbol;
    fromLayout->Create(m_panel, wxID_ANY);
    // No enter event comes first here: the press alone has to start the repeat. The release
    // afterwards ends the press.
    SendMouse(fromLayout, wxEVT_LEFT_DOWN, wxPoint(1, 1));
    EXPECT_TRUE(fromLayout->IsRepeatRunning());
    SendMouse(fromLayout, wxEVT_LEFT_UP, wxPoint(1, 1));
}

TEST_F(PushButtons, EveryClassReportsAClick)
{
    // One maker for each class, with an id of its own and a common size that contains the click
    // point (3, 3). CBitmap is in the list because it reports clicks too.
    const std::function<CWidgetBase*()> makers[] = {
        [&] { return new CButton(m_panel, 901, wxPoint(0, 0), wxSize(40, 20)); },
        [&] { return new CButtonSegment(m_panel, 902, wxPoint(0, 0), wxSize(40, 20)); },
        [&] { return new CButtonSymbol(m_panel, 903, wxPoint(0, 0), wxSize(40, 20)); },
        [&] { return new CButtonZoom(m_panel, 904, wxPoint(0, 0), wxSize(40, 20)); },
        [&] { return new CButtonBitmap(m_panel, 905, wxPoint(0, 0), wxSize(40, 20)); },
        [&] { return new CButtonRecord(m_panel, 906, wxPoint(0, 0), wxSize(40, 20)); },
        [&] { return new CButtonPlay(m_panel, 907, wxPoint(0, 0), wxSize(40, 20)); },
        [&] { return new CBitmap(m_panel, 908, wxPoint(0, 0), wxSize(40, 20)); },
    };
    for (const auto& make : makers) {
        CWidgetBase* widget = make();
        // Exactly one is right even for the symbol button with its repeat, as the manual clock
        // does not move between press and release. The class name in the message tells which maker
        // failed.
        EXPECT_EQ(ClickCount(widget), 1) << widget->GetClassInfo()->GetClassName();
        widget->Destroy();
    }
}
