// The level meter painted into its cached bitmap and probed, its timer on the manual clock,
// its threshold events collected from the parent.
#include <gtest/gtest.h>

#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "tests/support/FakeGuiHost.h"
#include "kivo/app/ManualClock.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/Theme.h"
#include "widgets/VUMeter.h"

using VaskTest::ColourNear;
using VaskTest::PixelAt;
using VaskTest::SendMouse;
using Widgets::CTheme;
using Widgets::CVUMeter;
using Widgets::CVUMeterModel;

namespace {

// Tests a level meter by painting it into a bitmap and probing single pixels. Each test gets a
// fresh 60 x 400 meter on a panel, a host that holds the trigger mode and threshold, and a manual
// clock that decides when the meter's timer fires. Feed pushes levels and lets one refresh pass,
// At repaints and reads a pixel, and Posted drains the event queue and hands over the threshold
// values the panel received. The handle's place is that of the last paint, so a test must paint
// before it aims the mouse at it.
class VUMeter : public ::testing::Test {
protected:
    VUMeter()
    {
        m_frame->SetClientSize(200, 500);
        m_frame->Show();
        m_panel->Bind(wxEVT_SLIDER, [this](wxCommandEvent& e) {
            EXPECT_EQ(e.GetId(), 77);
            EXPECT_EQ(e.GetEventObject(), nullptr);
            m_posted.push_back(e.GetInt());
        });
        m_host->m_recordTrig = 1;
        m_host->m_threshold = -40.0f;
    }
    ~VUMeter() override { m_frame->Destroy(); }

    // Paints afresh on each call, so a probe sees the state set just before it, without waiting
    // for a paint event.
    wxColour At(int x, int y) { return PixelAt(m_meter->PaintToCache(), x, y); }
    // Moves the clock by exactly one refresh period, so the levels just added are taken up by a
    // single timer tick. The meter must be active, because its timer runs only then.
    void Feed(float peak1, float peak2)
    {
        m_meter->AddLevels(-90.0f, -90.0f, peak1, peak2);
        m_clock.Advance(CVUMeterModel::kRefreshMs);
    }
    // Empties m_posted as it returns it, so each call reports only what came since the last one.
    // The limit of 20 rounds ends the loop even if handlers keep queueing events.
    std::vector<int> Posted()
    {
        // Each round delivers one queued event.
        for (int round = 0; round < 20 && wxTheApp->HasPendingEvents(); ++round)
            wxTheApp->ProcessPendingEvents();
        return std::exchange(m_posted, {});
    }
    static wxColour Unlit(int index) { return CTheme::Darken(CTheme::GetColour(index), 0.3); }
    // Passes the event straight to the meter's handlers, so a disabled meter receives it too and
    // has to refuse it by itself. A rotation of -240 with a delta of 120 is two notches down.
    void Wheel(int rotation, int delta)
    {
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.SetEventObject(m_meter);
        wheel.m_wheelRotation = rotation;
        wheel.m_wheelDelta = delta;
        m_meter->ProcessWindowEvent(wheel);
    }

    WidgetsTest::CScopedHost m_host;
    Kivo::CManualClock m_clock;
    // Members are initialised in declaration order, so the manual clock is in place before m_meter
    // is built, and this object is destroyed before the m_clock it refers to. Keep these lines in
    // this order.
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    CTheme m_theme;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("meter"));
    wxPanel* m_panel = new wxPanel(m_frame);
    CVUMeter* m_meter = new CVUMeter(m_panel, 77, wxPoint(0, 0), wxSize(60, 400));
    std::vector<int> m_posted;
    // Geometry at 60 x 400: B 360, T 66, a 8; channel 0 spans x 21..27, channel 1 39..45.
    const int m_bottom = 360;
};

}  // namespace

TEST_F(VUMeter, InactiveShowsOnlyTheLowBlock)
{
    EXPECT_FALSE(m_meter->IsActive());
    EXPECT_FALSE(m_meter->IsTimerRunning());
    const auto g = CVUMeterModel::Geometry(60, 400);
    EXPECT_EQ(At(24, m_bottom - 1), CTheme::GetColour(50));
    EXPECT_EQ(At(42, g.m_y6 + 1), CTheme::GetColour(50));
    EXPECT_FALSE(ColourNear(At(24, g.m_y6 - 5), CTheme::GetColour(50), 4));
    EXPECT_FALSE(ColourNear(At(24, g.m_y0 + 3), CTheme::GetColour(50), 4));
}

TEST_F(VUMeter, UnlitZonesAreDarkenedWhileActive)
{
    m_meter->SetActive(true);
    const auto g = CVUMeterModel::Geometry(60, 400);
    // One column inside the left edge of each channel. The probes sit on both sides of each
    // boundary: row m_y6 already belongs to the zone above it, and so does row m_y1.
    for (int x : {22, 40}) {
        EXPECT_EQ(At(x, m_bottom - 1), Unlit(68));
        EXPECT_EQ(At(x, g.m_y6 + 1), Unlit(68));
        EXPECT_EQ(At(x, g.m_y6), Unlit(69));
        EXPECT_EQ(At(x, g.m_y1 + 1), Unlit(69));
        EXPECT_EQ(At(x, g.m_y1), Unlit(70));
        EXPECT_EQ(At(x, g.m_y0 + 1), Unlit(70));
    }
}

TEST_F(VUMeter, BarsByZoneAndTheirBottomRows)
{
    m_meter->SetActive(true);
    const auto g = CVUMeterModel::Geometry(60, 400);
    // Exactly -60 dB: no bar and no peak line.
    Feed(-60.0f, -60.0f);
    EXPECT_EQ(At(24, m_bottom), CTheme::GetColour(2));
    EXPECT_EQ(At(24, m_bottom + 1), CTheme::GetColour(2));
    // Just above: the two lowest rows (and the peak line on them).
    m_meter->Reset();
    Feed(-59.99f, -60.0f);
    EXPECT_EQ(At(24, m_bottom), CTheme::GetColour(68));
    EXPECT_EQ(At(24, m_bottom + 1), CTheme::GetColour(68));
    EXPECT_EQ(At(24, m_bottom - 1), Unlit(68));
    EXPECT_EQ(At(42, m_bottom), CTheme::GetColour(2));
    // 0 dB and above: the whole bar in the top colour.
    Feed(2.0f, -3.0f);
    for (int y : {g.m_y0, g.m_y1 + 3, g.m_y6 + 3, m_bottom, m_bottom + 1})
        EXPECT_EQ(At(24, y), CTheme::GetColour(70)) << y;
    // -3 dB on channel 2: low and middle zones lit, the top unlit.
    EXPECT_EQ(At(42, m_bottom - 5), CTheme::GetColour(68));
    EXPECT_EQ(At(42, g.m_y6 - 2), CTheme::GetColour(69));
    // -3 dB ends inside the middle zone, so the row just under its top edge is still unlit.
    EXPECT_EQ(At(42, g.m_y1 + 1), Unlit(69));
    EXPECT_EQ(At(42, g.m_y0 + 2), Unlit(70));
}

TEST_F(VUMeter, PeakLineHoldsAboveTheFallingBar)
{
    m_meter->SetActive(true);
    const auto g = CVUMeterModel::Geometry(60, 400);
    Feed(-3.0f, -0.5f);
    // -100 dB gives neither bar nor peak anything to rise to, so whatever still stands at -3 and
    // -0.5 dB is the held peak.
    for (int i = 0; i < 5; ++i)
        Feed(-100.0f, -100.0f);
    // Bars fell 10 dB; the peaks stand at -3 (zone 2) and -0.5 (zone 3).
    const int y3 = g.m_barBottom - CVUMeterModel::LevelToPixels(-3.0f, g.m_barHeight);
    const int yHalf = g.m_barBottom - CVUMeterModel::LevelToPixels(-0.5f, g.m_barHeight);
    EXPECT_EQ(At(24, y3), CTheme::GetColour(69));
    EXPECT_EQ(At(24, y3 + 1), CTheme::GetColour(69));
    EXPECT_EQ(At(42, yHalf), CTheme::GetColour(70));
    EXPECT_EQ(At(24, y3 - 1), Unlit(69));
}

TEST_F(VUMeter, ThresholdDragPostsTenthsWithinTheBars)
{
    m_meter->SetActive(true);
    // GetHandleRect reports what the last paint drew, so paint first.
    m_meter->PaintToCache();
    const auto g = m_meter->GetGeometry();
    const int y = g.m_barBottom - CVUMeterModel::LevelToPixels(-40.0f, g.m_barHeight);
    // A wxRect built from two corners includes both: x 6..60 and y - 6..y + 6, which is 55 wide
    // and 13 high.
    EXPECT_EQ(m_meter->GetHandleRect(), wxRect(wxPoint(6, y - 6), wxPoint(2 * 8 + 44, y + 6)));
    // Hovering the handle changes its look.
    SendMouse(m_meter, wxEVT_MOTION, wxPoint(20, y));
    EXPECT_TRUE(m_meter->IsHandleHovered());
    EXPECT_EQ(At(30, y), CTheme::Lighten(CTheme::GetColour(28), 1.1));
    SendMouse(m_meter, wxEVT_LEFT_DOWN, wxPoint(20, y));
    EXPECT_TRUE(m_meter->IsDragging());
    SendMouse(m_meter, wxEVT_MOTION, wxPoint(20, 10), true);
    SendMouse(m_meter, wxEVT_MOTION, wxPoint(20, g.m_barTop), true);
    SendMouse(m_meter, wxEVT_MOTION, wxPoint(20, 390), true);
    SendMouse(m_meter, wxEVT_MOTION, wxPoint(20, g.m_barBottom - 29), true);
    SendMouse(m_meter, wxEVT_LEFT_UP, wxPoint(20, g.m_barBottom - 29));
    EXPECT_FALSE(m_meter->IsDragging());
    // One value per drag motion, in tenths of a decibel and clamped to the bars: y = 10 and the
    // bar top give 0, 390 is below the bottom and gives -600, and 29 rows above the bottom gives
    // -482. Press, release and the hover before them post nothing, and a repeated value is still
    // posted.
    EXPECT_EQ(Posted(), (std::vector<int>{0, 0, -600, -482}));
    // A press outside the handle drags nothing.
    SendMouse(m_meter, wxEVT_LEFT_DOWN, wxPoint(20, 100));
    SendMouse(m_meter, wxEVT_MOTION, wxPoint(20, 200), true);
    SendMouse(m_meter, wxEVT_LEFT_UP, wxPoint(20, 200));
    EXPECT_TRUE(Posted().empty());
}

TEST_F(VUMeter, WheelMovesTheThresholdByWholeDecibels)
{
    Wheel(120, 120);
    Wheel(-240, 120);  // from the stored -40 again: the page stores the value
    // -0.5 + 1 would lie above the scale, so 0 is posted; further down, -59.5 - 1 stops at -600.
    m_host->m_threshold = -0.5f;
    Wheel(120, 120);
    m_host->m_threshold = -59.5f;
    Wheel(-120, 120);
    // Synthetic events without a delta, and a disabled meter, move nothing.
    Wheel(120, 0);
    Wheel(120, -120);
    m_meter->Enable(false);
    Wheel(120, 120);
    EXPECT_EQ(Posted(), (std::vector<int>{-390, -420, 0, -600}));
}

TEST_F(VUMeter, ThresholdBelowTheScaleAndTriggerOff)
{
    m_host->m_threshold = -70.0f;
    m_meter->PaintToCache();
    // The handle is centred on row 360, the place of -60 dB: a threshold under the scale is drawn
    // at its lower end.
    EXPECT_EQ(m_meter->GetHandleRect().y, m_bottom - 6);
    EXPECT_EQ(CVUMeter::ThresholdLabel(-70.0f), "-60.0 dB");
    EXPECT_EQ(CVUMeter::ThresholdLabel(-40.0f), "-40.0 dB");
    EXPECT_EQ(At(34, m_bottom), CTheme::GetColour(28));

    // Counts dark pixels in the caption rows, 20 to 36. A pixel is ink when its red is under 200,
    // so the count relies on a light ground.
    const auto captionInk = [this] {
        const wxImage image = m_meter->PaintToCache().ConvertToImage();
        int ink = 0;
        for (int y = 20; y < 37; ++y)
            for (int x = 0; x < 60; ++x)
                ink += image.GetRed(x, y) < 200;
        return ink;
    };
    EXPECT_GT(captionInk(), 10);
    m_host->m_threshold = -30.0f;
    m_host->m_recordTrig = 2;
    const auto g = m_meter->GetGeometry();
    const int y = g.m_barBottom - CVUMeterModel::LevelToPixels(-30.0f, g.m_barHeight);
    EXPECT_NE(At(34, y), CTheme::GetColour(28));
    EXPECT_GT(captionInk(), 10);
    // The handle keeps what was last drawn.
    EXPECT_EQ(m_meter->GetHandleRect().y, m_bottom - 6);
}

TEST_F(VUMeter, ActivationRunsTheTimerAndStoppingResetsWithOneTick)
{
    m_meter->SetActive(true);
    EXPECT_TRUE(m_meter->IsTimerRunning());
    Feed(-10.0f, -20.0f);
    EXPECT_FLOAT_EQ(m_meter->GetModel().GetChannel(0).m_bar, -10.0f);
    // No clock step follows, so these levels are still waiting in the history when the meter
    // stops, and the reset has something to clear.
    m_meter->AddLevels(-90.0f, -90.0f, -5.0f, -5.0f);
    m_meter->SetActive(false);
    EXPECT_FALSE(m_meter->IsTimerRunning());
    EXPECT_FLOAT_EQ(m_meter->GetModel().GetChannel(0).m_bar, CVUMeterModel::kSilent);
    EXPECT_TRUE(m_meter->GetModel().GetHistory().empty());
    // The reset brings the count to 0, and one closing tick over the empty history makes it 1.
    EXPECT_EQ(m_meter->GetModel().GetSilenceTicks(), 1);
    m_clock.Advance(1000);
    EXPECT_EQ(m_meter->GetModel().GetSilenceTicks(), 1);
}

TEST_F(VUMeter, OtherTimersLeaveTheMeterAlone)
{
    m_meter->SetActive(true);
    Feed(-10.0f, -10.0f);
    wxTimer other;
    wxTimerEvent event(other);
    // The event comes from a foreign timer. Had the meter taken it for its own, it would have
    // ticked without levels and counted a silent tick.
    m_meter->ProcessWindowEvent(event);
    EXPECT_EQ(m_meter->GetModel().GetSilenceTicks(), 0);
    EXPECT_FLOAT_EQ(m_meter->GetModel().GetChannel(0).m_peak, -10.0f);
}

TEST_F(VUMeter, SurplusChannelsAndSmallHeights)
{
    m_meter->SetActive(true);
    m_meter->SetChannelCount(8);
    Feed(-3.0f, -3.0f);
    EXPECT_EQ(m_meter->GetModel().GetChannelCount(), 2);
    m_meter->PaintToCache();

    // 60 x 100: bar height below zero. Lines, caption and frame only; drags ignored.
    m_meter->SetSize(60, 100);
    const wxBitmap& small = m_meter->PaintToCache();
    // Inside the frame (58..68), where the -3 dB peak line would fall.
    EXPECT_EQ(PixelAt(small, 24, 66), CTheme::GetColour(2));
    EXPECT_EQ(PixelAt(small, 24, 63), CTheme::GetColour(2));
    EXPECT_EQ(PixelAt(small, 30, 39), CTheme::GetColour(50));
    // The handle stays where it was last drawn; a drag from it posts nothing.
    const wxPoint handle = m_meter->GetHandleRect().GetPosition() + wxPoint(10, 6);
    SendMouse(m_meter, wxEVT_LEFT_DOWN, handle);
    SendMouse(m_meter, wxEVT_MOTION, handle + wxPoint(0, 30), true);
    SendMouse(m_meter, wxEVT_LEFT_UP, handle + wxPoint(0, 30));
    EXPECT_FALSE(m_meter->IsDragging());
    EXPECT_TRUE(Posted().empty());
    // No expectation follows: painting just has to get through at these heights. At 39 the last
    // row is 38, one short of the line at y = 39.
    for (int height : {1, 39, 106, 107}) {
        m_meter->SetSize(60, height);
        m_meter->PaintToCache();
    }
}

TEST_F(VUMeter, CaptionShowsWholeAtTheMetersWidth)
{
    // The caption band (above the line at y = 39): no caption pixel touches either edge, and
    // the caption is there, in a colour that reads on the ground.
    const wxColour caption = CTheme::Readable(CTheme::GetColour(CVUMeter::kCaptionColour),
                                              m_meter->GetColourSets()[Widgets::kNormal].m_background);
    for (int width : {60, 48}) {
        m_meter->SetSize(width, 400);
        const wxImage image = m_meter->PaintToCache().ConvertToImage();
        int inside = 0;
        for (int y = 10; y < 38; ++y) {
            for (int x = 0; x < width; ++x) {
                const wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
                const bool ink = ColourNear(c, caption, 40);
                // The two outermost columns on each side must stay clear: 0, 1, 46 and 47 at width
                // 48.
                if (x <= 1 || x >= width - 2) {
                    EXPECT_FALSE(ink) << width << " at " << x << "," << y;
                }
                inside += ink;
            }
        }
        // Without this, a caption that was not drawn at all would pass the edge check.
        EXPECT_GT(inside, 5) << width;
    }
}
