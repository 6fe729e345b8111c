// The owner-drawn buttons on real windows: events through the window's own handlers, paints
// probed in the cached bitmap, timers on the manual clock.
#include <gtest/gtest.h>

#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/widget/ui/ButtonBase.h"
#include "tests/support/GuiTestSupport.h"

using namespace Kivo::Widget;
using VaskTest::ColourNear;
using VaskTest::PixelAt;
using VaskTest::SendMouse;

namespace {
// Makes m_toggle settable from a test; its value travels as the integer of the click event.
class CToggleButton : public CButton {
public:
    using CButton::CButton;
    void SetToggle(unsigned char value) { m_toggle = value; }
};

class Buttons : public ::testing::Test {
protected:
    Buttons()
    {
        m_frame->SetClientSize(300, 200);
        // Differs from the button's greys, so a pixel of the parent's background can be told from
        // the fill.
        m_panel->SetBackgroundColour(wxColour(250, 240, 230));
        m_frame->Show();
        m_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { m_clicks.push_back(e.GetInt()); });
    }
    // A test that destroys the frame itself must set m_frame to null, or it would be destroyed a
    // second time here.
    ~Buttons() override
    {
        if (m_frame)
            m_frame->Destroy();
    }
    // Paints afresh on each call, so the colour follows the current state without a paint event.
    // The pixel is in the middle column but in row 3, inside the top edge, to keep clear of the
    // label.
    wxColour Centre()
    {
        const wxBitmap& bitmap = m_button->PaintToCache();
        return PixelAt(bitmap, bitmap.GetWidth() / 2, 3);
    }

    Kivo::CManualClock m_clock;
    // Placed before the widgets, so the manual clock is already the service when the button is
    // created.
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    // The frame owns the panel and the panel the button, so destroying the frame disposes of all
    // three.
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("buttons"));
    wxPanel* m_panel = new wxPanel(m_frame);
    CToggleButton* m_button = new CToggleButton(m_panel, 4711, wxS("Play"), wxPoint(10, 10), wxSize(120, 30));
    std::vector<int> m_clicks;
};
}  // namespace

TEST_F(Buttons, PressDragOutReleaseOutsideClicksOnce)
{
    EXPECT_EQ(m_button->GetName(), "control");
    SendMouse(m_button, wxEVT_ENTER_WINDOW, wxPoint(5, 5));
    SendMouse(m_button, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    EXPECT_EQ(m_button->GetState(), kStatePressed);
    SendMouse(m_button, wxEVT_MOTION, wxPoint(200, 5), true);
    SendMouse(m_button, wxEVT_LEAVE_WINDOW, wxPoint(200, 5), true);
    SendMouse(m_button, wxEVT_LEFT_UP, wxPoint(250, 80));
    // One click, carrying 0 because no toggle value was set.
    EXPECT_EQ(m_clicks, std::vector<int>{0});
    EXPECT_FALSE(m_button->HasCapture());
}

TEST_F(Buttons, FillByState)
{
    EXPECT_TRUE(ColourNear(Centre(), wxColour(140, 140, 140), 2));
    SendMouse(m_button, wxEVT_ENTER_WINDOW, wxPoint(5, 5));
    EXPECT_TRUE(ColourNear(Centre(), wxColour(200, 200, 200), 2));
    SendMouse(m_button, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    EXPECT_TRUE(ColourNear(Centre(), wxColour(140, 140, 140), 2));
    SendMouse(m_button, wxEVT_LEFT_UP, wxPoint(5, 5));
    m_button->Disable();
    EXPECT_EQ(m_button->GetState(), kStateDisabled);
    EXPECT_TRUE(ColourNear(Centre(), wxColour(200, 200, 200), 2));
    // The corner shows the parent's background.
    EXPECT_TRUE(ColourNear(PixelAt(m_button->PaintToCache(), 0, 0), wxColour(250, 240, 230), 40));
}

TEST_F(Buttons, DisabledSendsNoClick)
{
    m_button->Disable();
    // The events are handed to the button directly, so it must turn them down itself.
    SendMouse(m_button, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    SendMouse(m_button, wxEVT_LEFT_UP, wxPoint(5, 5));
    EXPECT_TRUE(m_clicks.empty());
}

TEST_F(Buttons, LeaveAndReenterWhilePressedKeepsThePressedLook)
{
    SendMouse(m_button, wxEVT_ENTER_WINDOW, wxPoint(5, 5));
    SendMouse(m_button, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    SendMouse(m_button, wxEVT_LEAVE_WINDOW, wxPoint(150, 5), true);
    SendMouse(m_button, wxEVT_ENTER_WINDOW, wxPoint(5, 5), true);
    EXPECT_EQ(m_button->GetState(), kStatePressed);
    SendMouse(m_button, wxEVT_LEFT_UP, wxPoint(5, 5));
    EXPECT_EQ(m_clicks.size(), 1u);
}

TEST_F(Buttons, AutoRepeatOnTheManualClock)
{
    m_button->SetAutoRepeat(true);
    SendMouse(m_button, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    m_clock.Advance(749);
    EXPECT_TRUE(m_clicks.empty());
    m_clock.Advance(1);
    EXPECT_EQ(m_clicks.size(), 1u);
    // After the first click, 10 gaps of 100 ms and 20 of 50 fill this span exactly: 1 + 30 = 31
    // clicks. The release then adds the 32nd.
    m_clock.Advance(100 * 10 + 50 * 20);
    EXPECT_EQ(m_clicks.size(), 31u);
    SendMouse(m_button, wxEVT_LEFT_UP, wxPoint(5, 5));
    EXPECT_EQ(m_clicks.size(), 32u);
    m_clock.Advance(1000);
    EXPECT_EQ(m_clicks.size(), 32u);
}

TEST_F(Buttons, FlashThenHover)
{
    SendMouse(m_button, wxEVT_ENTER_WINDOW, wxPoint(5, 5));
    m_button->Flash();
    EXPECT_EQ(m_button->GetState(), kStatePressed);
    // The flash lasts 250 ms and falls back to hover, because the pointer has not left.
    m_clock.Advance(250);
    EXPECT_EQ(m_button->GetState(), kStateHover);
}

TEST_F(Buttons, CaptureLostAndHideGiveNormalWithoutClick)
{
    SendMouse(m_button, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    // When a real loss is reported, the window no longer has the capture, so it is given up before
    // the event is sent.
    if (m_button->HasCapture())
        m_button->ReleaseMouse();
    wxMouseCaptureLostEvent lost(m_button->GetId());
    m_button->ProcessWindowEvent(lost);
    EXPECT_EQ(m_button->GetState(), kStateNormal);
    SendMouse(m_button, wxEVT_LEFT_UP, wxPoint(5, 5));

    SendMouse(m_button, wxEVT_ENTER_WINDOW, wxPoint(5, 5));
    SendMouse(m_button, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    // Hiding during a press must cancel it, so the release that follows finds nothing to click.
    m_button->Show(false);
    EXPECT_EQ(m_button->GetState(), kStateNormal);
    SendMouse(m_button, wxEVT_LEFT_UP, wxPoint(5, 5));
    EXPECT_TRUE(m_clicks.empty());
}

TEST_F(Buttons, SpaceClicksEveryCharIsConsumedAndTheClickCarriesTheToggle)
{
    // Built by hand so that its skipped flag can be read afterwards: an event that is handled and
    // not skipped has been consumed and goes no further.
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = 'x';
    EXPECT_TRUE(m_button->ProcessWindowEvent(key));
    EXPECT_FALSE(key.GetSkipped());
    EXPECT_TRUE(m_clicks.empty());
    VaskTest::SendChar(m_button, ' ');
    m_button->SetToggle(1);
    VaskTest::SendChar(m_button, ' ');
    // The first space clicks with the toggle still at 0, the second after SetToggle(1).
    EXPECT_EQ(m_clicks, (std::vector<int>{0, 1}));
}

TEST_F(Buttons, CachedBitmapFollowsTheSize)
{
    const wxBitmap* first = &m_button->PaintToCache();
    // Copied, because the repaint after the resize may replace or overwrite the bitmap that first
    // points to.
    const wxSize firstSize = first->GetSize();
    EXPECT_EQ(first->GetSize(), m_button->GetClientSize());
    m_button->PaintToCache();
    // With an unchanged size, the same bitmap object must be painted again, not a new one made.
    EXPECT_EQ(m_button->GetCachedBitmap(), first);
    m_button->SetSize(wxSize(80, 20));
    const wxBitmap& resized = m_button->PaintToCache();
    EXPECT_EQ(resized.GetSize(), m_button->GetClientSize());
    EXPECT_NE(resized.GetSize(), firstSize);
}

namespace {
// A button whose client area has collapsed to nothing.
class CEmptyButton : public CButton {
public:
    using CButton::CButton;

protected:
    // GetClientSize goes through this virtual method, so the paint code sees the collapsed size as
    // well.
    void DoGetClientSize(int* width, int* height) const override
    {
        *width = 0;
        *height = 0;
    }
};
}  // namespace

TEST_F(Buttons, EmptyClientPaintsOnePixel)
{
    auto* empty = new CEmptyButton(m_panel, wxID_ANY, wxS("x"));
    EXPECT_EQ(empty->GetClientSize(), wxSize(0, 0));
    // A bitmap of zero width or height is not valid, so the cache must fall back to a single
    // pixel.
    EXPECT_EQ(empty->PaintToCache().GetSize(), wxSize(1, 1));
}

TEST_F(Buttons, LabelIsCentred)
{
    m_button->SetLabel(wxS("H"));
    const wxBitmap& bitmap = m_button->PaintToCache();
    const wxSize text = m_button->GetTextSize(wxS("H"));
    // Centres the text inside a frame one pixel wide: in a width of 120, a text 10 wide starts at
    // (120 - 2 - 10) / 2 + 1 = 55.
    const int expected = (bitmap.GetWidth() - 2 - text.x) / 2 + 1;
    // The first dark pixel of the text's middle row, past the frame.
    const int row = (bitmap.GetHeight() - 2 - text.y) / 2 + 1 + text.y / 2;
    // The scan skips 4 columns at each end to stay off the frame. A red value below 70 tells the
    // black text from the fill of 140.
    int first = -1;
    for (int x = 4; x < bitmap.GetWidth() - 4 && first < 0; ++x)
        if (PixelAt(bitmap, x, row).Red() < 70)
            first = x;
    EXPECT_GE(first, expected);
    // The H has an upright stem at its left, so its first dark pixel lies near the text's edge; 3
    // pixels allow for the blank margin of the glyph and for soft edges.
    EXPECT_LE(first, expected + 3);
}

TEST_F(Buttons, DestroyedWhilePressedReleasesCaptureAndStopsTimers)
{
    // An auto-repeat click closes the window while the button is held.
    m_button->SetAutoRepeat(true);
    m_button->Flash();
    // Handlers bound later are called first, so Skip is needed for the click to reach the
    // fixture's handler as well.
    m_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        // Destroying a frame only queues its deletion, so the button still exists while the timer
        // tick that sent this click returns.
        m_frame->Destroy();
        e.Skip();
    });
    SendMouse(m_button, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    ASSERT_TRUE(m_button->HasCapture());
    m_clock.Advance(750);
    // The frame is already on its way out, so the fixture's destructor must not touch it.
    m_frame = nullptr;
    // The frame leaves this list only when it is really deleted, so the checks below wait for
    // that.
    VaskTest::YieldUntil([] { return wxTopLevelWindows.empty(); });
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(wxTopLevelWindows.empty());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    // The button was never released, so it is its destruction that must have stopped the repeat.
    EXPECT_EQ(m_clock.RunningTimers(), 0u);
}
