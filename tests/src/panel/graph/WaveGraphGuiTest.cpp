// The graph panel: its sample, elements, view state, size handling, badge and help areas.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>

#include "src/panel/graph/GraphEvents.h"
#include "src/panel/graph/GraphResize.h"
#include "tests/src/panel/graph/GraphFixture.h"

namespace {

// Drives a graph panel through its public calls and reads the effect back from the plot inside it:
// its model, element ranges, cursor, invalidate count and painted pixels. The fixture supplies the
// panel, its frame and the sample m_stroke, and Plot() reaches the inner window. Elements are
// addressed by type number, so the same numbers recur from test to test. A sample is loaded with
// SetStroke before anything that depends on a view. The counter declared here stands in for the
// owner that is told about resizes.
class CResizeCounter : public IGraphResize {
public:
    void OnGraphResize() override { ++m_count; }
    int m_count = 0;
};

class WaveGraph : public VaskTest::CGraphFixture {};

TEST_F(WaveGraph, BuiltFromItsLayout)
{
    // Fatal on failure, because the following lines dereference the plot.
    ASSERT_NE(m_graph->GetPlot(), nullptr);
    EXPECT_EQ(m_graph->GetPlot()->GetName(), "panel");
    EXPECT_EQ(m_graph->GetPlot()->GetParent(), m_graph);
    EXPECT_TRUE(m_graph->GetPlot()->IsShown());
    // The index given to the panel has to arrive as the plot's window id.
    m_graph->SetGraphIndex(1);
    EXPECT_EQ(m_graph->GetPlot()->GetId(), 1);
}

TEST_F(WaveGraph, SetStroke)
{
    m_graph->SetStroke(m_stroke);
    EXPECT_EQ(m_graph->GetSampleRate(), m_stroke->GetSampleRate());
    EXPECT_EQ(m_graph->GetLength(), m_stroke->GetEndFrame());
    // The stroke's end frame serves as the length, so the panel's end is the begin frame plus that
    // length.
    EXPECT_EQ(m_graph->GetEndFrame(), m_stroke->GetBeginFrame() + m_stroke->GetEndFrame());
    // Fatal unless there is exactly one curve, since element 0 is read next.
    ASSERT_EQ(Plot().Model().GetCurves().size(), 1u);
    EXPECT_EQ(Plot().Model().GetCurves()[0].curve->GetLayer(), 1);
    EXPECT_EQ(Plot().Model().Geometry().GetChannelCount(), 2);
    // An empty pointer keeps everything.
    m_graph->SetStroke(nullptr);
    EXPECT_EQ(Plot().Model().GetCurves().size(), 1u);
    EXPECT_EQ(m_graph->GetLength(), m_stroke->GetEndFrame());
    // Unlike passing an empty pointer, this really drops the sample and leaves the model empty.
    m_graph->ClearStroke();
    EXPECT_TRUE(Plot().Model().IsEmpty());
}

TEST_F(WaveGraph, PlacedElements)
{
    m_graph->SetStroke(m_stroke);
    // Start 1000, length 500 and fade 100 put the loop's end at 1500. Element 7 takes the last 100
    // frames, 1400 to 1500, element 5 the rest from 1000 to 1400, and element 6 the 100 frames
    // before the start, 900 to 1000.
    m_graph->SetLoopMarkers(1000, 500, 100);
    SGraphRange r;
    ASSERT_TRUE(Plot().GetElementRange(5, r));
    EXPECT_EQ(r, (SGraphRange{1000, 1400}));
    ASSERT_TRUE(Plot().GetElementRange(6, r));
    EXPECT_EQ(r, (SGraphRange{900, 1000}));
    ASSERT_TRUE(Plot().GetElementRange(7, r));
    EXPECT_EQ(r, (SGraphRange{1400, 1500}));
    // The second range sets the bounds that later moves of element 10 are held to.
    m_graph->PlaceElement(10, {100, 900}, {0, 1000});
    ASSERT_TRUE(Plot().GetElementRange(10, r));
    EXPECT_EQ(r, (SGraphRange{100, 900}));
    // The end 2000 lies beyond the bound 1000, so the move is refused with a null result.
    EXPECT_EQ(Plot().SetElementRange(10, {0, 2000}), nullptr);  // past the bounds
    m_graph->SetStartTab(50);
    m_graph->SetPositionMarker(60);
    m_graph->SetBand(70);
    // Single-frame markers are stored as ranges whose two ends are equal, for example 50 to 50 for
    // the start tab.
    for (auto [type, frame] : {std::pair{2, 50}, std::pair{4, 60}, std::pair{3, 70}}) {
        ASSERT_TRUE(Plot().GetElementRange(type, r)) << type;
        EXPECT_EQ(r, (SGraphRange{frame, frame})) << type;
    }
    m_graph->SetSelection(10, 20);
    // Element 13 exists only while a selection is set; clearing removes it from the model.
    EXPECT_NE(Plot().Model().FindElement(13), nullptr);
    m_graph->ClearSelection();
    EXPECT_EQ(Plot().Model().FindElement(13), nullptr);
}

TEST_F(WaveGraph, ClearCurvesAndMoveRangeElement)
{
    m_graph->SetStroke(m_stroke);
    m_graph->AddCurve(m_stroke, GraphCurveSpec(0, 5, 1, 3));
    Plot::SRangeInfo info;
    // Makes ranges 4000 to 4500 and 5000 to 5500. Both are elements of type 12, told apart by
    // m_value alone. The values 4 and 5 are also the type numbers of the position marker and the
    // loop, so a mix-up of value and type would show.
    for (int id : {4, 5}) {
        info.m_value = id;
        m_graph->SetRangeElement(id * 1000, id * 1000 + 500, SRangeStyle{}, info, 0);
    }
    m_graph->SetLoopMarkers(1000, 500, 100);
    m_graph->SetPositionMarker(60);
    m_graph->SetSelection(10, 20);

    // The stroke's range follows its start; nothing else moves.
    m_graph->MoveRangeElement(5, 5200);
    // No range carries the value 0, so this call must find nothing to move.
    m_graph->MoveRangeElement(0, 7);
    std::vector<std::pair<int, int32_t>> ranges;
    for (const auto& e : Plot().Model().GetElements())
        if (e->GetType() == 12)
            ranges.emplace_back(e->GetRangeInfo().m_value, e->GetStart());
    // Sorted by value, so the check does not depend on the order in which the model keeps its
    // elements.
    std::sort(ranges.begin(), ranges.end());
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int32_t>>{{4, 4000}, {5, 5200}}));
    SGraphRange r;
    // The position marker has type 4, the same number as one range's value, and must still sit at
    // 60.
    ASSERT_TRUE(Plot().GetElementRange(4, r));
    EXPECT_EQ(r.first, 60);

    // A page rebuilding its ranges: the sample's curve, markers and selection stay.
    m_graph->BeginUpdate();
    // Removes the added curve and both old ranges, so the range set next is the only one of type
    // 12 left.
    m_graph->ClearCurves();
    info.m_value = 4;
    m_graph->SetRangeElement(4100, 4500, SRangeStyle{}, info, 0);
    m_graph->EndUpdate();
    ASSERT_EQ(Plot().Model().GetCurves().size(), 1u);
    EXPECT_EQ(Plot().Model().GetCurves()[0].data, m_stroke);
    int rangeCount = 0;
    for (const auto& e : Plot().Model().GetElements())
        rangeCount += e->GetType() == 12 ? 1 : 0;
    EXPECT_EQ(rangeCount, 1);
    for (int type : {4, 5, 6, 7, 13})
        EXPECT_NE(Plot().Model().FindElement(type), nullptr) << type;
    // Without a sample every curve goes.
    m_graph->ClearStroke();
    // With no sample held, this curve has nothing to protect it from ClearCurves, although it
    // shows the same data.
    m_graph->AddCurve(m_stroke, GraphCurveSpec(0, 5, 1, 3));
    m_graph->ClearCurves();
    EXPECT_TRUE(Plot().Model().GetCurves().empty());
}

TEST_F(WaveGraph, PopupAndMagnifierStates)
{
    m_graph->SetStroke(m_stroke);
    (void)Plot().Model().TakeRedraw();
    // Read after the pending redraw has been taken, as the baseline for the counts compared below.
    const int before = Plot().GetInvalidateCount();
    m_graph->SetPopupActive(true);
    EXPECT_TRUE(Plot().Model().GetHoverLineHeld());
    // Opening the menu holds the hover line but must not repaint.
    EXPECT_EQ(Plot().GetInvalidateCount(), before);
    // Closing the menu repaints the plot without the held line.
    m_graph->SetPopupActive(false);
    EXPECT_FALSE(Plot().Model().GetHoverLineHeld());
    EXPECT_GT(Plot().GetInvalidateCount(), before);

    ASSERT_NE(Widgets::CTheme::Get(), nullptr);
    // Copied up front, so the plot's cursor can be compared with it after each change.
    const wxCursor magnifier = *Widgets::CTheme::Get()->GetCursor(15);
    m_graph->SetMagnifier(true);
    EXPECT_TRUE(Plot().Model().GetCursorOverride());
    EXPECT_TRUE(Plot().GetCursor().IsSameAs(magnifier));
    // The normal pointer shape stands for the magnifier while it is held.
    Plot::SMouseInput motion;
    motion.x = 400;
    motion.y = 100;
    // Goes straight to the mouse handler without a toolkit event. A motion normally picks the
    // pointer shape, and the override has to outlast it.
    Plot().Mouse().OnMouse(motion);
    EXPECT_TRUE(Plot().GetCursor().IsSameAs(magnifier));
    m_graph->SetMagnifier(false);
    EXPECT_FALSE(Plot().Model().GetCursorOverride());
    EXPECT_FALSE(Plot().GetCursor().IsSameAs(magnifier));
}

TEST_F(WaveGraph, PlayPositionAtTheViewsEnd)
{
    m_graph->SetStroke(m_stroke);
    const SGraphRange view = m_graph->GetVisibleRange();
    // The view's last frame is outside it: a position there is not visible and gets no element 1,
    // while one at the first frame does.
    m_graph->SetPlayPosition(view.last);
    EXPECT_FALSE(m_graph->IsPlayPositionVisible());
    EXPECT_EQ(Plot().Model().FindElement(1), nullptr);
    m_graph->SetPlayPosition(view.first);
    EXPECT_TRUE(m_graph->IsPlayPositionVisible());
    EXPECT_NE(Plot().Model().FindElement(1), nullptr);
}

TEST_F(WaveGraph, ViewStateStepsInOrder)
{
    m_graph->SetStroke(m_stroke);
    std::vector<std::string> steps;
    // The panel writes the name of each step it takes into this list.
    m_graph->SetStepLog(&steps);
    GraphViewState state;
    state.allowBeforeStart = false;
    state.anchor = {5000, 0.5};
    state.zoomMode = 7;
    state.yScaleMode = 4;
    state.xControlsEnabled = false;
    state.yControlsEnabled = false;
    state.scrollBarEnabled = false;
    state.allButtonEnabled = false;
    state.amplitudeLabelsShown = true;
    m_graph->SetViewState(state);
    // The whole list is compared, so a changed order fails even if the final state comes out the
    // same.
    EXPECT_EQ(steps, (std::vector<std::string>{"allow before start", "anchor", "zoom mode", "y scale mode", "x controls",
                                               "y controls", "zoom buttons shown", "scroll bar", "all button", "flags"}));
    EXPECT_EQ(m_graph->View().GetZoomMode(), 7);
    EXPECT_EQ(m_graph->View().GetYScaleMode(), 4);
    // The anchor is still pending after the call.
    EXPECT_EQ(m_graph->View().GetPendingAnchor(), (GraphViewAnchor{5000, 0.5}));
    // The same state again changes nothing but the steps taken always.
    steps.clear();
    m_graph->SetViewState(state);
    // The other seven steps are skipped because their values already match.
    EXPECT_EQ(steps, (std::vector<std::string>{"anchor", "zoom buttons shown", "flags"}));
}

TEST_F(WaveGraph, SizeEventsOfTheUpperGraphOnly)
{
    CResizeCounter listener;
    m_graph->SetResizeListener(&listener);
    int reached = 0;
    m_frame->Bind(EVT_GRAPH_SIZE, [&](CGraphSizeEvent&) { ++reached; });
    m_graph->SetStroke(m_stroke);
    Plot().SetSize(0, 0, 900, 380);
    EXPECT_EQ(listener.m_count, 1);
    EXPECT_EQ(reached, 0);
    // From here the panel is no longer the upper graph: the listener stays at 1 and the size event
    // reaches the frame instead.
    m_graph->SetGraphIndex(1);
    Plot().SetSize(0, 0, 800, 380);
    EXPECT_EQ(listener.m_count, 1);
    EXPECT_EQ(reached, 1);
}

TEST_F(WaveGraph, VerticalZoomBadge)
{
    m_graph->SetStroke(m_stroke);
    auto paint = [this] {
        wxBitmap bitmap(1000, 400, 24);
        wxMemoryDC dc(bitmap);
        Plot().PaintTo(dc);
        // The bitmap is released from the device context before it is handed out, as wxWidgets
        // requires before other use.
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    };
    const wxRect box(5, 65, 70, 25);
    auto inkCount = [&](const wxBitmap& b) {
        return CountPixels(b, box, [](const wxColour& c) { return VaskTest::ColourNear(c, wxColour(94, 102, 107), 0); });
    };
    // Exact matches of the badge's grey are counted in its box; a few may occur without a badge,
    // hence a limit rather than zero.
    EXPECT_LT(inkCount(paint()), 20);
    // The badge shows the reciprocal of the zoom: 0.5 reads as "2.0x".
    m_graph->View().SetVerticalZoom(0.5);
    const wxBitmap badge = paint();
    EXPECT_GT(inkCount(badge), 150);
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(badge, 60, 67), wxColour(31, 36, 39), 0));
    VaskTest::WriteScreenshot(badge.GetSubBitmap(wxRect(0, 40, 200, 80)), "graph_zoom_badge");
    // The text "2.0x" sits right of the icon, in the badge's grey.
    EXPECT_GT(CountPixels(badge, wxRect(30, 67, 44, 21),
                          [](const wxColour& c) { return VaskTest::ColourNear(c, wxColour(94, 102, 107), 40); }),
              5);
}

TEST_F(WaveGraph, HelpIdsFollowThePlot)
{
    wxPoint origin;
    const wxPoint screen = Plot().ClientToScreen(wxPoint(300, 150));
    // Without a sample the panel answers with a fixed id, wherever the point lies in the plot.
    EXPECT_EQ(m_graph->GetHelpId(screen, origin), 16000);
    m_graph->SetStroke(m_stroke);
    int referenceY = 0;
    const int area = Plot().GetHelpArea(wxPoint(300, 150), referenceY);
    // Called through the interface, with a screen point that the panel has to map back to plot
    // coordinates to find the same area.
    Tooltip::IHelpText& help = *m_graph;
    EXPECT_EQ(help.GetHelpId(screen, origin), area);
    EXPECT_EQ(origin, wxPoint(0, referenceY));
}

}  // namespace
