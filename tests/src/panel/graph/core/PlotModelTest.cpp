// The plot's content without a window: elements, curves, batching, the play cursor's
// throttle and the help areas.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "tests/src/panel/graph/core/PlotFixture.h"

namespace {

using VaskTest::CPlotFixture;

// Gives the tests their own suite name; gtest builds a fresh model for each one. That model starts
// without a curve, so a test calls Show or adds its own.
class PlotModel : public CPlotFixture {};

TEST_F(PlotModel, ElementRules)
{
    Show();
    Plot::CElement* start = m_model.AddPointElement(8, 100);
    ASSERT_NE(start, nullptr);
    // A second element of type 8 is refused with null. The first one is not moved: its range is
    // still 100-100 below.
    EXPECT_EQ(m_model.AddPointElement(8, 200), nullptr);
    SGraphRange range;
    ASSERT_TRUE(m_model.GetElementRange(8, range));
    EXPECT_EQ(range, (SGraphRange{100, 100}));
    // Labelled ranges may repeat; point types sit at one frame.
    EXPECT_NE(m_model.AddElement(12, {10, 20}), nullptr);
    EXPECT_NE(m_model.AddElement(12, {30, 40}), nullptr);
    EXPECT_EQ(m_model.AddElement(2, {10, 20}), nullptr);
    EXPECT_NE(m_model.AddElement(10, {10, 20}), nullptr);
    // Sorted by layer, then type: the start marker (layer 0) before the loop and ranges.
    EXPECT_EQ(m_model.GetElements().front()->GetType(), 8);
    // The loop (10) and the labelled ranges (12) share layer 2, so the type decides and a range
    // comes last.
    EXPECT_EQ(m_model.GetElements().back()->GetType(), 12);

    m_model.SetElementBounds(10, {0, 1000});
    // The bounds are inclusive at both ends: with 0-1000 set, -1 and 1001 are refused with null
    // and the full 0-1000 is accepted.
    EXPECT_EQ(m_model.SetElementRange(10, {-1, 500}), nullptr);
    EXPECT_EQ(m_model.SetElementRange(10, {0, 1001}), nullptr);
    EXPECT_NE(m_model.SetElementRange(10, {0, 1000}), nullptr);
    EXPECT_EQ(m_model.SetElementRange(5, {0, 10}), nullptr);  // none of the type

    m_model.RemoveElements(12);
    EXPECT_EQ(m_model.FindElement(12), nullptr);
    m_model.RemoveElements(8);
    EXPECT_EQ(m_model.FindElement(8), nullptr);
    EXPECT_NE(m_model.FindElement(10), nullptr);
    EXPECT_FALSE(m_model.GetElementRange(8, range));
}

TEST_F(PlotModel, RangeStyleLayerAndIds)
{
    Show();
    Plot::SRangeInfo info;
    info.m_value = 7;
    Plot::CElement* range = m_model.SetRangeElementStyle({100, 200}, {}, {}, info, 4);
    ASSERT_NE(range, nullptr);
    // The last argument 4 comes out as layer 5, which sorts the element to the back of the list.
    EXPECT_EQ(range->GetLayer(), 5);
    EXPECT_EQ(m_model.GetElements().back().get(), range);
    // The id is the m_value of the range's info, 7 in this case, not a type or an index.
    m_model.SetElementStartById(7, 150);
    EXPECT_EQ(range->GetStart(), 150);
    // No selection is added while a drag runs.
    m_model.SetDragRunning(true);
    EXPECT_EQ(m_model.AddSelection({1, 2}), nullptr);
    m_model.SetDragRunning(false);
    EXPECT_NE(m_model.AddSelection({1, 2}), nullptr);
}

// Ten range changes in one batch may cost only one pass each for the curves, the elements and the
// two kinds of labels, and one invalidation in all.
TEST_F(PlotModel, BatchedChangesLayOutOncePerKind)
{
    Show();
    m_model.AddTimeLabel(100, "x");
    m_model.AddAmplitudeLabels(0.5f, "0.5");
    const auto before = m_model.GetPassCounts();
    (void)m_model.TakeRedraw();
    m_surface.m_invalidates = 0;
    m_model.BeginUpdate();
    // The rounds end at frames 0-10005 and amplitudes -6 to 6. The label pixels are compared with
    // these last values, so a position from an earlier round would show.
    for (int i = 1; i <= 5; ++i) {
        m_model.SetVisibleRange({0, 10000 + i});
        m_model.SetAmplitudeRange(-1.0f - i, 1.0f + i);
    }
    EXPECT_EQ(m_surface.m_invalidates, 0);
    m_model.EndUpdate();
    const auto after = m_model.GetPassCounts();
    EXPECT_EQ(after.curves - before.curves, 1);
    EXPECT_EQ(after.elements - before.elements, 1);
    EXPECT_EQ(after.timeLabels - before.timeLabels, 1);
    EXPECT_EQ(after.ampLabels - before.ampLabels, 1);
    EXPECT_EQ(m_surface.m_invalidates, 1);
    EXPECT_EQ(m_model.TakeRedraw(), Plot::CPlotModel::kRedrawFull);
    // The labels were placed for the last range.
    EXPECT_EQ(m_model.GetTimeLabels()[0].pixel, m_model.FrameToPixel(100));
    EXPECT_EQ(m_model.GetAmplitudeLabels()[0].pixel, m_model.AmplitudeToPixel(0, 0.5f));
}

TEST_F(PlotModel, UnmatchedEndUpdateStillRedraws)
{
    Show();
    (void)m_model.TakeRedraw();
    const int invalidates = m_surface.m_invalidates;
    m_model.EndUpdate();
    // The count stops at 0. If it fell to -1, the next BeginUpdate would only bring it back to 0
    // and that batch would hold nothing back.
    EXPECT_EQ(m_model.GetUpdateCount(), 0);
    EXPECT_FALSE(m_model.IsUpdating());
    EXPECT_TRUE(m_model.IsRedrawPending());
    EXPECT_EQ(m_surface.m_invalidates, invalidates + 1);
}

TEST_F(PlotModel, RangeIdsMoveOnlyTheirRanges)
{
    Show();
    Plot::SRangeInfo info;
    info.m_value = 7;
    // The same info object is used again with another m_value, so each range has to keep its own
    // value, not a link to the info.
    Plot::CElement* seven = m_model.SetRangeElementStyle({100, 200}, {}, {}, info, 0);
    info.m_value = 8;
    Plot::CElement* eight = m_model.SetRangeElementStyle({300, 400}, {}, {}, info, 0);
    Plot::CElement* marker = m_model.AddPointElement(4, 50);
    Plot::CElement* loop = m_model.AddElement(10, {500, 600});
    ASSERT_TRUE(seven && eight && marker && loop);
    m_model.SetElementStartById(8, 350);
    EXPECT_EQ(eight->GetStart(), 350);
    EXPECT_EQ(seven->GetStart(), 100);
    // Elements without a range value are not ranges of id 0.
    m_model.SetElementStartById(0, 10);
    EXPECT_EQ(marker->GetStart(), 50);
    EXPECT_EQ(loop->GetStart(), 500);
    EXPECT_EQ(seven->GetStart(), 100);
}

TEST_F(PlotModel, ClearCurvesKeepsTheSampleAndTheMarkers)
{
    m_model.SetClientSize(1000, 400);
    auto sample = std::make_shared<VaskTest::CFakeSource>(VaskTest::CFakeSource::Constant(1, 10000, 0.25f));
    // The third argument marks this curve as the sample. ClearCurves goes by that mark and not by
    // the data: the next curve has the same source and is still removed.
    m_model.AddCurve(sample, GraphCurveSpec::MakeDefault(), true);
    // A curve over the same data is still laid over the sample.
    m_model.AddCurve(sample, GraphCurveSpec(0, 5, 1, 2));
    auto overlay = std::make_shared<VaskTest::CFakeSource>(VaskTest::CFakeSource::Constant(1, 10000, 0.1f));
    m_model.AddCurve(overlay, GraphCurveSpec(0, 5, 1, 3));
    m_model.AddCurve(overlay, GraphCurveSpec(0, 5, 1, 0));
    Plot::SRangeInfo info;
    for (int i = 1; i <= 3; ++i) {
        info.m_value = i;
        ASSERT_NE(m_model.SetRangeElementStyle({i * 100, i * 100 + 50}, {}, {}, info, 0), nullptr);
    }
    ASSERT_NE(m_model.AddPointElement(8, 20), nullptr);
    ASSERT_NE(m_model.AddElement(10, {500, 600}), nullptr);
    ASSERT_NE(m_model.AddSelection({30, 40}), nullptr);
    (void)m_model.TakeRedraw();

    m_model.BeginUpdate();
    m_model.ClearCurves();
    // Inside the batch the clearing leaves no redraw pending; EndUpdate raises it.
    EXPECT_FALSE(m_model.IsRedrawPending());
    m_model.EndUpdate();
    EXPECT_TRUE(m_model.IsRedrawPending());
    ASSERT_EQ(m_model.GetCurves().size(), 1u);
    EXPECT_TRUE(m_model.GetCurves()[0].sample);
    EXPECT_EQ(m_model.GetCurves()[0].data, sample);
    // The model orders its list by layer and then type; sorting by type alone limits the check to
    // which types survive. The three ranges (12) go with the curves, while the start marker, the
    // loop and the selection stay.
    std::vector<int> types;
    for (const auto& e : m_model.GetElements())
        types.push_back(e->GetType());
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{8, 10, 13}));
    // Ranges can be laid again, as often as before.
    info.m_value = 9;
    EXPECT_NE(m_model.SetRangeElementStyle({100, 150}, {}, {}, info, 0), nullptr);
    m_model.ClearCurves();
    EXPECT_EQ(m_model.GetCurves().size(), 1u);
    EXPECT_EQ(m_model.FindElement(12), nullptr);
}

TEST_F(PlotModel, CurvesAndChannels)
{
    m_model.SetClientSize(1000, 400);
    auto mono = std::make_shared<VaskTest::CFakeSource>(VaskTest::CFakeSource::Constant(1, 100, 0.5f));
    m_model.AddCurve(mono, GraphCurveSpec(0, 5, 1, 3));
    EXPECT_EQ(m_model.GetCurves()[0].curve->GetMode(), 0);
    EXPECT_EQ(m_model.Geometry().GetChannelCount(), 1);
    EXPECT_FALSE(m_model.IsEmpty());

    // A second model, because the fixture's already has its channel count from the mono curve.
    Plot::CPlotModel stereo;
    stereo.SetClientSize(1000, 400);
    auto two = std::make_shared<VaskTest::CFakeSource>(VaskTest::CFakeSource::Constant(2, 100, 0.5f));
    stereo.AddCurve(two, GraphCurveSpec(0, 5, 2, 0));
    EXPECT_EQ(stereo.Geometry().GetChannelCount(), 2);
    // The channel count comes from the first curve; a later one keeps it.
    stereo.AddCurve(mono, GraphCurveSpec(0, 5, 1, 4));
    EXPECT_EQ(stereo.Geometry().GetChannelCount(), 2);
    EXPECT_EQ(stereo.GetCurves()[0].curve->GetLayer(), 1);  // sorted by layer
    // The argument is a layer, not an index: the curve of layer 1, at index 0, goes and the one of
    // layer 2 stays.
    stereo.RemoveCurves(1);
    ASSERT_EQ(stereo.GetCurves().size(), 1u);
    EXPECT_EQ(stereo.GetCurves()[0].curve->GetLayer(), 2);
    stereo.Clear();
    EXPECT_TRUE(stereo.IsEmpty());
    EXPECT_TRUE(stereo.GetCurves().empty());
}

TEST_F(PlotModel, PlayCursorBoundsAndThrottle)
{
    Show();
    // Nothing while the cursor is off.
    EXPECT_FALSE(m_model.SetPlayPosition(10));
    m_model.ShowPlayCursor(true);
    (void)m_model.TakeRedraw();
    EXPECT_FALSE(m_model.SetPlayPosition(10000));  // the view's end is outside
    EXPECT_EQ(m_model.GetPlayX(), Plot::CPlotModel::kNoCursor);
    EXPECT_TRUE(m_model.SetPlayPosition(0));
    EXPECT_EQ(m_model.GetPlayX(), 0);
    // Faster than paints: one notice in flight.
    for (int32_t f = 100; f < 5000; f += 100)
        m_model.SetPlayPosition(f);
    // Position 0 posted the notice, and the 49 moves after it post none while it is unhandled.
    // They still update the position, so the paint uses the last one, 4900.
    EXPECT_EQ(m_surface.m_posts, 1);
    EXPECT_EQ(m_model.GetPostedCount() - m_model.GetHandledCount(), 1);
    EXPECT_TRUE(m_model.OnPlayPosition());
    EXPECT_EQ(m_model.TakeRedraw(), Plot::CPlotModel::kRedrawCursor);
    EXPECT_EQ(m_model.GetPaintedPlayX(), m_model.FrameToPixel(4900));
    EXPECT_FALSE(m_model.SetPlayPosition(4900));  // already painted there
    // With the earlier notice handled, a move to a new pixel, 490 to 500, posts again.
    EXPECT_TRUE(m_model.SetPlayPosition(5000));
    EXPECT_EQ(m_surface.m_posts, 2);
    // A full request raises a pending cursor-only one.
    m_model.OnPlayPosition();
    m_model.RequestRedraw(Plot::CPlotModel::kRedrawFull);
    EXPECT_EQ(m_model.TakeRedraw(), Plot::CPlotModel::kRedrawFull);
    // Hiding resets the counters and the cursor.
    EXPECT_TRUE(m_model.ShowPlayCursor(false));
    EXPECT_FALSE(m_model.ShowPlayCursor(false));
    EXPECT_EQ(m_model.GetPostedCount(), 0);
    EXPECT_EQ(m_model.GetPlayX(), Plot::CPlotModel::kNoCursor);
}

TEST_F(PlotModel, HelpAreas)
{
    int y = 0;
    EXPECT_EQ(m_model.GetHelpArea(10, 100, y), Plot::kHelpNone);  // no curve
    Show();
    // Show does not touch y: the 60 was written by the call before it. The reference line is thus
    // set even when the answer is kHelpNone.
    EXPECT_EQ(y, 60);
    m_model.AddPointElement(8, 1000);  // pixel 100
    m_model.AddElement(10, {5000, 7000});  // pixels 500 and 700
    Plot::CElement* loop = m_model.FindElement(10);
    loop->GetPart(0).m_stemTop = 45;
    // Set by hand, as the test draws nothing. The strip covers x 500-699 and y 40-59, so the point
    // 600,50 hits the loop region.
    loop->GetPart(1).m_drawnRects[0] = {500, 40, 200, 20};  // the strip above the rows
    struct SCase {
        int x;
        int y;
        int area;
        int referenceY;
    } cases[] = {
        {100, 100, Plot::kHelpStartMarker, 0},
        {500, 100, Plot::kHelpLoopMarker, 45},
        {700, 100, Plot::kHelpStopMarker, 0},
        {600, 50, Plot::kHelpLoopRegion, 60},
        {300, 100, Plot::kHelpWaveform, 60},
        {300, 30, Plot::kHelpNone, 60},
    };
    // A hit on a marker reports the top of its stem, 45 for the loop start and 0 where none was
    // set; the other areas report 60. At x 300 no marker is near, so y alone decides between
    // waveform and nothing.
    for (const SCase& c : cases) {
        EXPECT_EQ(m_model.GetHelpArea(c.x, c.y, y), c.area) << c.x;
        EXPECT_EQ(y, c.referenceY) << c.x;
    }
    // A start-edge handle of type 9 is a start marker as well; a handle that moves the
    // whole element is another kind.
    m_model.RemoveElements(8);
    m_model.AddElement(9, {2000, 3000});
    EXPECT_EQ(m_model.GetHelpArea(200, 100, y), Plot::kHelpStartMarker);
    // Only the drag mode changes, and the end handle at pixel 300 (frame 3000) then counts as
    // kHelpOther.
    m_model.FindElement(9)->GetPart(2).m_dragMode = 2;
    EXPECT_EQ(m_model.GetHelpArea(300, 100, y), Plot::kHelpOther);
}

}  // namespace
