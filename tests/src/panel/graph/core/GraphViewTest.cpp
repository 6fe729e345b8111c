// The view and zoom model over a recording fake of the panel and its plot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/panel/graph/core/GraphView.h"
#include "tests/src/panel/graph/core/FakeSource.h"

namespace {

// Records the output calls; the plot maps pixel x to first + x frames.
class CRecordingOutput : public IGraphViewOutput {
public:
    bool HasPlot() const override { return m_hasPlot; }
    int GetRecordingState() const override { return m_recording; }
    // One pixel is one frame whatever the width of the range, so expected frames can be read
    // straight off the pointer's x.
    int32_t PixelToFrame(int x) const override { return m_range.first + x; }
    SGraphRange GetVisibleRange() const override { return m_range; }
    int GetPlotWidth() const override { return 1000; }
    void SetVisibleRange(SGraphRange range) override
    {
        // The range is stored as well as logged, because later calls on the view read it back
        // through GetVisibleRange and PixelToFrame.
        m_range = range;
        m_calls.push_back("range " + std::to_string(range.first) + " " + std::to_string(range.last));
    }
    void RebuildTimeLabels() override { m_calls.push_back("time labels"); }
    void UpdateXControls() override { m_calls.push_back("x controls"); }
    void SetAmplitudeRange(float bottom, float top) override
    {
        m_bottom = bottom;
        m_top = top;
        m_calls.push_back("amplitude");
    }
    void RebuildAmplitudeLabels() override { m_calls.emplace_back("amplitude labels"); }
    void UpdateYControls() override { m_calls.push_back("y controls"); }

    bool m_hasPlot = true;
    int m_recording = 0;
    SGraphRange m_range{0, 1};
    float m_bottom = 0;
    float m_top = 0;
    std::vector<std::string> m_calls;
};

class GraphViewTest : public ::testing::Test {
protected:
    // 441000 frames at 44100 are ten seconds. There is no source, so tests that need peaks set
    // their own sample.
    GraphViewTest() { m_view.SetSample(44100.0, 441000, nullptr); }
    // The output must be declared before the view: members are built in this order, and the view
    // is constructed with a reference to it.
    CRecordingOutput m_out;
    CGraphView m_view{m_out};
};

TEST_F(GraphViewTest, VisibleWidthByZoomMode)
{
    // The modes from 6 on are spans of time at 44100: 88200 frames are 2 s, 441 are 10 ms, and 1
    // ms is 44.1 frames, cut to 44. Mode 15 and the unknown mode -1 both give 10 frames.
    struct SCase {
        int mode;
        int32_t width;
    } cases[] = {{0, 1}, {1, 441000}, {2, 2205000}, {6, 88200}, {7, 44100}, {8, 22050}, {12, 882},
                 {13, 441}, {14, 44}, {15, 10}, {-1, 10}};
    for (const SCase& c : cases) {
        // A fresh view for each case, since mode 0 keeps the width of the mode before it and would
        // not give 1 on a used view.
        CGraphView view(m_out);
        view.SetSample(44100.0, 441000, nullptr);
        view.SetZoomMode(c.mode);
        EXPECT_EQ(view.GetVisibleWidth(), c.width) << "mode " << c.mode;
    }
}

TEST_F(GraphViewTest, YScaleByMode)
{
    // The scale is the full height of the amplitude range. Modes 1 and 2 depend on the sample's
    // peak and fall back to 2.1 here without a source, as the unknown mode 9 does.
    struct SCase {
        int mode;
        double scale;
    } cases[] = {{3, 2.1}, {4, 1.05}, {5, 0.21}, {6, 0.1}, {9, 2.1}, {1, 2.1}, {2, 2.1}};
    for (const SCase& c : cases) {
        m_view.SetYScaleMode(c.mode, true);
        EXPECT_DOUBLE_EQ(m_view.GetYScale(), c.scale) << "mode " << c.mode;
    }
    m_view.SetYScaleMode(6, false);
    // The range lies evenly about zero, so a scale of 0.1 becomes -0.05 .. 0.05.
    EXPECT_FLOAT_EQ(m_out.m_top, 0.05f);
    EXPECT_FLOAT_EQ(m_out.m_bottom, -0.05f);
    m_view.SetYScaleMode(3, false);
    EXPECT_FLOAT_EQ(m_out.m_top, 1.05f);
    // The fixed scale takes the chosen mode's scale, which mode 0 then keeps.
    m_view.SetYScaleMode(5, false);
    m_view.SetYScaleMode(0, false);
    EXPECT_DOUBLE_EQ(m_view.GetYScale(), 0.21);
}

TEST_F(GraphViewTest, YScaleFromPeaks)
{
    VaskTest::CFakeSource loud = VaskTest::CFakeSource::Constant(1, 100, 0.5f);
    VaskTest::CFakeSource silent = VaskTest::CFakeSource::Constant(1, 100, 0.0f);
    m_view.SetSample(44100.0, 100, &loud);
    m_view.SetYScaleMode(1, true);
    EXPECT_DOUBLE_EQ(m_view.GetYScale(), 0.5 * 2.1);
    m_view.SetYScaleMode(2, true);
    EXPECT_DOUBLE_EQ(m_view.GetYScale(), 0.5 * 2.1);
    m_view.SetSample(44100.0, 100, &silent);
    // The new sample changes the scale with no further call to set the mode. A peak of 0 is raised
    // to 0.001, which keeps the amplitude range from collapsing.
    EXPECT_DOUBLE_EQ(m_view.GetYScale(), 0.001 * 2.1);
    m_view.SetYScaleMode(1, true);
    EXPECT_DOUBLE_EQ(m_view.GetYScale(), 0.001 * 2.1);
}

TEST_F(GraphViewTest, ZoomToRange)
{
    m_view.ZoomToRange({200, 100});
    // Reversed ends are swapped before use.
    EXPECT_EQ(m_out.m_range, (SGraphRange{100, 200}));
    m_view.ZoomToRange({100, 100});
    // An empty range is widened to 11 frames about its position, 6 before and 5 after, so the plot
    // has something to map.
    EXPECT_EQ(m_out.m_range, (SGraphRange{94, 105}));
    EXPECT_EQ(m_view.GetWidth(), 11);
    EXPECT_EQ(m_view.GetZoomMode(), 0);
    // The same range again refreshes nothing.
    m_out.m_calls.clear();
    m_view.ZoomToRange({94, 105});
    EXPECT_TRUE(m_out.m_calls.empty());
}

TEST_F(GraphViewTest, ZoomToRangeWhileRecording)
{
    m_view.ZoomToRange({10, 20});
    // While recording, the view resists range changes: the 500000-frame request is dropped without
    // any output, and the one of 1000000 frames is applied with its end moved out to 1300000.
    m_out.m_recording = 1;
    m_out.m_calls.clear();
    m_view.ZoomToRange({0, 500000});
    EXPECT_TRUE(m_out.m_calls.empty());
    EXPECT_EQ(m_out.m_range, (SGraphRange{10, 20}));
    m_view.ZoomToRange({0, 1000000});
    EXPECT_EQ(m_out.m_range, (SGraphRange{0, 1300000}));
}

TEST_F(GraphViewTest, ComputeZoomRange)
{
    // The short sample sets the limit the cases below run into: 4 x 1000 = 4000 frames.
    m_view.SetSample(44100.0, 1000, nullptr);
    // The width is multiplied by the factor and the anchor keeps its relative place: frame 500 is
    // in the middle of 1000 frames and stays in the middle of 500.
    EXPECT_EQ(m_view.ComputeZoomRange({0, 1000}, 500, 0.5), (SGraphRange{250, 750}));
    // An anchor outside the range is held at its edge.
    EXPECT_EQ(m_view.ComputeZoomRange({0, 1000}, -50, 0.5), (SGraphRange{0, 500}));
    // At 4 x the length the view does not grow further.
    EXPECT_EQ(m_view.ComputeZoomRange({-1000, 3000}, 200, 2.0), (SGraphRange{-1000, 3000}));
    // A view that would pass 4 x the length is trimmed back in proportion to the anchor.
    const SGraphRange grown = m_view.ComputeZoomRange({0, 3000}, 750, 2.0);
    // Doubling would give 6000 frames, so the width is cut to 4000. Frame 750 was a quarter of the
    // way in, which leaves 1000 frames before it. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(grown.last - grown.first, 4000, 1);
    EXPECT_NEAR(750 - grown.first, 0.25 * 4000, 1);
    // The larger side is scaled and the smaller follows.
    EXPECT_EQ(m_view.ComputeZoomRange({0, 1000}, 100, 0.5), (SGraphRange{50, 550}));
}

TEST_F(GraphViewTest, ZoomOutAtStopsAtFourTimesTheLength)
{
    m_view.SetSample(44100.0, 1000, nullptr);
    m_view.ZoomToRange({-1000, 3000});
    m_out.m_calls.clear();
    m_view.ZoomOutAt(1.1, 1000);
    EXPECT_TRUE(m_out.m_calls.empty());
    m_view.ZoomInAt(2.0, 1000);
    // The second argument is a frame, not a pixel: frame 1000 is the middle of the view and stays
    // there while the factor 2.0 halves the width to 2000.
    EXPECT_EQ(m_out.m_range, (SGraphRange{0, 2000}));
}

TEST_F(GraphViewTest, ZeroWidthNeverReachesThePlot)
{
    m_view.SetSample(44100.0, 0, nullptr);
    m_view.SetZoomMode(1);
    // Whole-sample mode over an empty sample would be 0 wide; the width is held at 1.
    EXPECT_EQ(m_view.GetVisibleWidth(), 1);
    EXPECT_LT(m_out.m_range.first, m_out.m_range.last);
    const SGraphRange zoomed = m_view.ComputeZoomRange({5, 5}, 5, 0.5);
    EXPECT_LT(zoomed.first, zoomed.last);
    const SGraphRange out = m_view.ComputeZoomRange({5, 5}, 5, 3.0);
    EXPECT_LT(out.first, out.last);
    m_view.SetAllowBeforeStart(false);
    m_view.SetViewAnchor({0, 7.0});
    // A fraction of 7 on a view 1 frame wide asks for a start at -7. With before-start off the
    // view moves to 0, where frame 0 is visible, so the fraction is recomputed as 0.
    EXPECT_EQ(m_out.m_range, (SGraphRange{0, 1}));
    EXPECT_DOUBLE_EQ(m_view.GetAnchor().fraction, 0.0);
    m_view.ZoomToDurationAt(0, 100.0);
    EXPECT_LT(m_out.m_range.first, m_out.m_range.last);
}

TEST_F(GraphViewTest, AnchorAndBeforeStart)
{
    m_view.SetPendingAnchor({10, 0.5}, 100);
    // The start is the anchor frame less its fraction of the width: 10 - 0.5 x 100 = -40.
    EXPECT_EQ(m_out.m_range, (SGraphRange{-40, 60}));
    m_view.SetAllowBeforeStart(false);
    m_view.ApplyView();
    // The view is moved, not cut: it starts at 0 and is still 100 frames wide.
    EXPECT_EQ(m_out.m_range, (SGraphRange{0, 100}));
}

TEST_F(GraphViewTest, FractionOutsideIsReplacedOnceVisible)
{
    // Fraction 1.5 of 100 puts frame 500 outside the view: kept.
    m_view.SetPendingAnchor({500, 1.5}, 100);
    EXPECT_EQ(m_out.m_range, (SGraphRange{350, 450}));
    EXPECT_DOUBLE_EQ(m_view.GetAnchor().fraction, 1.5);
    // Before-start off moves the view to {0, 100}, which holds frame 50: replaced.
    m_view.SetAllowBeforeStart(false);
    m_view.SetPendingAnchor({50, 1.2}, 100);
    EXPECT_EQ(m_out.m_range, (SGraphRange{0, 100}));
    // The requested start is 50 - 1.2 x 100 = -70, moved to 0, so frame 50 now lies at 50 / 100 of
    // the width.
    EXPECT_DOUBLE_EQ(m_view.GetAnchor().fraction, 0.5);
}

TEST_F(GraphViewTest, ZoomModeZeroKeepsTheFixedSpanWidth)
{
    m_view.SetZoomMode(7);
    EXPECT_EQ(m_out.m_range.last - m_out.m_range.first, 44100);
    m_view.SetZoomMode(0);
    // Leaving a fixed-span mode stores its width, so switching to mode 0 does not make the picture
    // jump.
    EXPECT_EQ(m_view.GetWidth(), 44100);
    EXPECT_EQ(m_view.GetVisibleWidth(), 44100);
    // Whole-sample mode starts at frame 0.
    m_view.SetViewAnchor({3000, 0.5});
    m_view.SetZoomMode(1);
    // The anchor set just before is discarded, as any other one would shift the whole sample off
    // the start of the plot.
    EXPECT_EQ(m_view.GetAnchor(), (GraphViewAnchor{0, 0.0}));
    EXPECT_EQ(m_out.m_range, (SGraphRange{0, 441000}));
}

TEST_F(GraphViewTest, PendingAnchorWaitsForThePlayPosition)
{
    m_view.SetViewAnchor({1000, 0.0});
    m_view.ZoomToRange({5000, 6000});
    m_out.m_calls.clear();
    m_view.ApplyPendingAnchor();
    EXPECT_TRUE(m_out.m_calls.empty());
    m_view.SetPlayPositionSet(true);
    m_view.ApplyPendingAnchor();
    EXPECT_FALSE(m_view.IsPlayPositionSet());
    // The frame comes from the anchor set before the zoom and the width of 1000 from the zoom
    // itself. The flag is used up by the call, so a later one needs it set again.
    EXPECT_EQ(m_out.m_range, (SGraphRange{1000, 2000}));
}

TEST_F(GraphViewTest, OutputOrder)
{
    m_view.ZoomToRange({0, 1000});
    // The range goes out first, so the labels and controls rebuilt after it can read the new one.
    EXPECT_EQ(m_out.m_calls, (std::vector<std::string>{"range 0 1000", "time labels", "x controls"}));
    m_out.m_calls.clear();
    m_view.SetYScaleMode(4, false);
    EXPECT_EQ(m_out.m_calls, (std::vector<std::string>{"amplitude", "amplitude labels", "y controls"}));
    m_out.m_calls.clear();
    m_view.SetVerticalZoom(0.5);
    // Unlike a change of scale mode, a change of gain does not refresh the y controls, and setting
    // the same gain again sends nothing.
    EXPECT_EQ(m_out.m_calls, (std::vector<std::string>{"amplitude", "amplitude labels"}));
    m_out.m_calls.clear();
    m_view.SetVerticalZoom(0.5);
    EXPECT_TRUE(m_out.m_calls.empty());
    // Without a plot the range goes nowhere, the controls still follow.
    m_out.m_hasPlot = false;
    m_view.ZoomToRange({0, 2000});
    EXPECT_EQ(m_out.m_calls, (std::vector<std::string>{"x controls"}));
}

TEST_F(GraphViewTest, GestureZoomsFromItsStart)
{
    m_view.ZoomToRange({0, 1000});
    // Pointer at x 500 over the view {0, 1000}: frame 500.
    m_view.OnZoomGesture(true, 500, 1.0, false);
    // The x of an update is ignored: the anchor stays at frame 500, taken when the gesture began.
    // Scale 2.0 halves the 1000 frames to 500 about it.
    m_view.OnZoomGesture(false, 0, 2.0, false);
    EXPECT_EQ(m_out.m_range, (SGraphRange{250, 750}));
    // The second update starts from {0, 1000} again, not from {250, 750}.
    m_view.OnZoomGesture(false, 0, 4.0, false);
    EXPECT_EQ(m_out.m_range, (SGraphRange{375, 625}));
}

TEST_F(GraphViewTest, ShiftGestureStopsAtFullScale)
{
    m_view.SetVerticalZoom(0.5);
    m_view.OnZoomGesture(true, 0, 1.0, true);
    m_view.OnZoomGesture(false, 0, 2.0, true);
    // With shift the gesture divides the gain by its scale: 0.5 / 2 = 0.25. A scale of 0.1 would
    // give 5, which is held at 1.0.
    EXPECT_DOUBLE_EQ(m_view.GetVerticalGain(), 0.25);
    m_view.OnZoomGesture(false, 0, 0.1, true);
    EXPECT_DOUBLE_EQ(m_view.GetVerticalGain(), 1.0);
    EXPECT_FLOAT_EQ(m_out.m_top, 1.05f);
}

TEST_F(GraphViewTest, EnsureVisibleAndDuration)
{
    m_view.ZoomToRange({1000, 2000});
    m_out.m_calls.clear();
    m_view.EnsureVisible({1200, 1800});
    EXPECT_TRUE(m_out.m_calls.empty());
    m_view.EnsureVisible({900, 1800});
    // The view takes on exactly the requested range, so its width changes too, from 1000 to 900
    // frames.
    EXPECT_EQ(m_out.m_range, (SGraphRange{900, 1800}));
    // 10 ms at 44100 about the frame under x 0: 441 frames from 900.
    m_view.ZoomToDurationAt(0, 10.0);
    EXPECT_EQ(m_out.m_range, (SGraphRange{900, 1341}));
    // Zooming {1000, 2000} by 0.5 about 1500 gives 1250 .. 1750; the view lands 1000 frames lower,
    // the amount of the third argument.
    m_view.ZoomRangeAt({1000, 2000}, 1500, 1000, 0.5);
    EXPECT_EQ(m_out.m_range, (SGraphRange{250, 750}));
}

}  // namespace
