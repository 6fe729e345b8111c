// The graph handler on a real waveform graph in a frame: a loop drag with the pointer
// writes the stroke as one undo step, also when its moves come before their queued change
// notifications, the context menu through the menu seam, and a screenshot of the markers,
// ranges and loop region.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "kivo/app/ManualClock.h"
#include "project/CurrentProject.h"
#include "project/SyncInfo.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "src/tab/simple/GraphContextMenu.h"
#include "src/tab/simple/GraphEventRecords.h"
#include "src/tab/simple/WaveGraphAdapter.h"
#include "src/tab/simple/logic/GraphHandler.h"
#include "tests/src/tab/simple/logic/SimpleProject.h"
#include "tests/support/FakeGuiHost.h"
#include "tests/support/FakePopupMenu.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/widgets/LayoutSupport.h"

using namespace Project;

namespace {

// Undo hooks of the value controls, as the application forwards them.
class CUndoHost : public WidgetsTest::CFakeGuiHost {
public:
    // The base class still gets the call, and the undo manager is looked up each time, so without
    // an installed one only the base's part happens.
    void SkipNextUndo() override
    {
        WidgetsTest::CFakeGuiHost::SkipNextUndo();
        if (CUndoManager* undo = CUndoManager::Get())
            undo->SkipNext();
    }
    void ResetUndo() override
    {
        WidgetsTest::CFakeGuiHost::ResetUndo();
        if (CUndoManager* undo = CUndoManager::Get())
            undo->Reset();
    }
};

// The page's part: the graph, the media file's rendering and the context menu.
class CHarnessPage : public TabSimple::IGraphHandler {
public:
    // The page and its adapter both refer to the graph without owning it, so the graph has to
    // exist first; the fixture declares its members in that order.
    explicit CHarnessPage(CPnlWaveGraph& graph) : m_graph(graph), m_adapter(graph) {}
    TabSimple::IWaveGraph* GraphHandler_GetGraph() override { return &m_adapter; }
    // The caller gets a reference to the member, so the pointer seen through it changes when the
    // test assigns m_rendering.
    const std::shared_ptr<NAudio::CAData>& GraphHandler_GetStroke() override { return m_rendering; }
    bool GraphHandler_HasStroke() override { return m_rendering != nullptr; }
    bool GraphHandler_IsPlaying() override { return false; }
    void OnGraphContextMenu(double position) override
    {
        const CStroke* focused = GetCurrentProject()->GetFocusStroke();
        if (!focused)
            return;
        // The flag is set before the menu opens and cleared both in the callback handed to Show
        // and after Show returns, so the popup state ends whichever comes first. The menu test
        // waits for the repaint that follows.
        m_graph.SetPopupActive(true);
        m_chosen = Widgets::GetPopupMenu().Show(
            m_graph, TabSimple::BuildGraphContextMenu(TabSimple::GraphMenuStateAt(*focused, position)),
            wxPoint(10, 10), [this] { m_graph.SetPopupActive(false); });
        m_graph.SetPopupActive(false);
    }
    // Counted because a whole drag must report once, not once for each move.
    void GraphHandler_MarkerUpdated() override { ++m_markerUpdates; }
    void GraphHandler_ToggleStroke(int32_t) override {}
    int GraphHandler_GetLoopXFadePercent() override { return 0; }

    CPnlWaveGraph& m_graph;
    TabSimple::CWaveGraphAdapter m_adapter;
    std::shared_ptr<NAudio::CAData> m_rendering;
    int m_chosen = 0;
    int m_markerUpdates = 0;
};

class GraphOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves SetUp early and the test body is not run, but TearDown still is. It
        // can rely on m_frame because the frame is made with the fixture's members and not in
        // SetUp.
        if (!VaskTest::HaveSox())
            GTEST_SKIP() << "sox is not installed";
        WidgetsTest::RegisterLayoutsOnce();
        p.view.m_undo = &m_undo;
        // The graph was constructed without a window; Create makes it a child of the frame, which
        // from then on deletes it.
        m_graph->Create(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
        m_graph->SetBackgroundColour(wxColour(31, 36, 39));
        m_graph->SetSize(0, 0, 1000, 400);
        m_graph->Layout();
        // Two seconds at 44100 are 88200 frames, the length that Make gives each stroke as its
        // end.
        m_media = p.AddSine("screen", 2.0, 44100, 220.0);
        ASSERT_GE(m_media, 0);
        // The loop runs from 40000 for 20000 frames and so ends exactly at the stop of 60000. The
        // drag tests rely on this when they compare the loop's end with the stop.
        m_a = Make(60, 10000, true, 40000, 20000, 60000, 2000);
        m_b = Make(64, 62000, false, 80000, 1000, 80000, 0);
        p.Get().ClearSelection();
        p.Get().FocusStroke(m_a, true);
        // GraphHandler_HasStroke is false until this is set, so it comes before the handler's
        // first Update.
        page.m_rendering = p.Rendering(m_media);
        // The graph's events are caught at the frame and passed on as plain records. The lambdas
        // use the handler, which is made only below, so no event may be dispatched before then.
        // The phase is noted first, so m_phases shows the graph's own order.
        m_frame->Bind(EVT_GRAPH_MARKER, [this](CGraphMarkerEvent& e) {
            m_phases.push_back(e.GetAction());
            handler->OnMarkerEvent(TabSimple::ToRecord(e));
        });
        m_frame->Bind(EVT_GRAPH_MOUSE, [this](CGraphMouseEvent& e) { handler->OnMouseEvent(TabSimple::ToRecord(e)); });
        m_frame->Bind(EVT_GRAPH_CURVE, [this](CGraphCurveEvent& e) { handler->OnCurveEvent(TabSimple::ToRecord(e)); });
        handler = std::make_unique<TabSimple::CGraphHandler>(page);
        // Both focuses are reported as changed, as after a new selection, with the ids the items
        // are judged against.
        CSyncInfo info;
        info.SetFocusIds(p.Get().GetFocusState());
        info.Add(CSyncItem::Focus(kFocusMediaID));
        info.Add(CSyncItem::Focus(kFocusStrokeID));
        handler->Update(p.Get().GetFocusStroke(), info);
        wxTheApp->ProcessPendingEvents();
        // Done after the queue is empty, so that the setup's edits leave no steps behind and one
        // Undo in a test takes back only the drag.
        m_undo.Reset();
    }
    // Destroying a frame is deferred, so the graph and its plot may outlive the test body for a
    // while.
    void TearDown() override { m_frame->Destroy(); }

    int Make(int key, double start, bool loop, double loopStart, double loopLength, double stop, double xfade)
    {
        const int id = p.AddStroke(m_media, key, 88200.0);
        // The second start is placed 200 frames after the start, so a start of 10000 gives 10200.
        const std::pair<int, double> values[] = {
            {kStrokeBegin, 0.0},          {kStrokeEnd, 88200.0},       {kStrokeStart, start},
            {kStrokeStartSecondary, start + 200}, {kStrokeLoopEnabled, loop ? 1.0 : 0.0},
            {kStrokeShortLoopEnabled, 0.0}, {kStrokeLoopStart, loopStart}, {kStrokeLoopLengthLong, loopLength},
            {kStrokeLoopXFadeLengthLong, xfade}, {kStrokeStop, stop}};
        for (const auto& [param, value] : values)
            p.Put(id, param, value);
        return id;
    }
    CPnlWavePlot& Plot() { return *m_graph->GetPlot(); }
    // A point of the plot where the pointer takes that part of the element.
    bool FindGrip(int type, int index, wxPoint& at)
    {
        const wxSize size = Plot().GetClientSize();
        // Every second pixel is tried, row by row from the top, and the first hit wins. That keeps
        // the search short, but a grip only one pixel wide and high could be missed.
        for (int y = 0; y < size.y; y += 2)
            for (int x = 0; x < size.x; x += 2) {
                const Plot::SHandleHit hit = Plot().Model().FindHandle({x, y, -1}, false);
                if (hit.part && hit.part->GetElement()->GetType() == type && hit.part->GetIndex() == index) {
                    at = wxPoint(x, y);
                    return true;
                }
            }
        return false;
    }

    // Members are destroyed in reverse, so the clock, the host and the undo manager stand before
    // the guards that install them and before the project, page and handler.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    CUndoHost m_host;
    Kivo::TScopedService<Kivo::IGuiHost> m_useHost{m_host};
    CUndoManager m_undo;
    Kivo::TScopedService<CUndoManager> m_useUndo{m_undo};
    SimpleTest::SSimpleProject p;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("simple graph"), wxDefaultPosition, wxSize(1100, 500));
    CPnlWaveGraph* m_graph = new CPnlWaveGraph;
    CHarnessPage page{*m_graph};
    std::unique_ptr<TabSimple::CGraphHandler> handler;
    std::vector<int> m_phases;
    int m_media = -1, m_a = -1, m_b = -1;
};

TEST_F(GraphOnScreen, LoopDragWritesTheStrokeAsOneUndoStep)
{
    m_frame->Show();
    m_frame->Raise();
    // The simulator moves the real pointer in screen coordinates, so the plot has to be visible
    // and laid out before a grip is searched for.
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return Plot().IsShownOnScreen() && Plot().GetClientSize().x > 500; }));
    wxPoint grip;
    // The loop region's start handle.
    ASSERT_TRUE(FindGrip(TabSimple::kElementLoopRegion, 0, grip)) << "no grip on the loop region";
    const int countBefore = m_undo.GetUndoCount();

    wxUIActionSimulator sim;
    const wxPoint from = Plot().ClientToScreen(grip);
    sim.MouseMove(from);
    // The condition never holds, so this only lets events run for a short time and its result does
    // not matter.
    VaskTest::YieldUntil([] { return false; }, 50);
    sim.MouseDown();
    // The press has to arrive as a phase before the pointer moves on, or the moves could come
    // before the drag has begun.
    VaskTest::YieldUntil([&] { return !m_phases.empty(); });
    for (int dx : {20, 40, 60}) {
        sim.MouseMove(from + wxPoint(dx, 0));
        VaskTest::YieldUntil([&] { return m_phases.size() >= 2; }, 200);
    }
    sim.MouseUp();
    // The graph ends every drag with phase 3 after the drop; only a running drag is aborted.
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return std::count(m_phases.begin(), m_phases.end(), 2) == 1 && m_phases.back() == 3; }))
        << ::testing::PrintToString(m_phases);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_phases.front(), 0);

    const CStroke& a = p.Stroke(m_a);
    // A loose bound on purpose: how many frames 60 pixels cover depends on the width the plot
    // gets.
    EXPECT_GT(a.GetNumber(kStrokeLoopStart), 40000.0 + 1000.0);
    EXPECT_NEAR(a.GetNumber(kStrokeStop), 60000.0, 1.0);
    // Moving the loop's start keeps its end, so the length shrinks by as much as the start grows
    // and the sum stays at the stop.
    EXPECT_DOUBLE_EQ(a.GetNumber(kStrokeLoopStart) + a.GetNumber(kStrokeLoopLengthLong), a.GetNumber(kStrokeStop));
    EXPECT_EQ(page.m_markerUpdates, 1);
    EXPECT_EQ(m_undo.GetUndoCount(), countBefore + 1);

    m_undo.Undo();
    // Fetched again by its id, so the check does not depend on undo keeping the object that a
    // refers to.
    const CStroke& restored = *p.Get().GetStroke(m_a);
    EXPECT_DOUBLE_EQ(restored.GetNumber(kStrokeLoopStart), 40000.0);
    EXPECT_DOUBLE_EQ(restored.GetNumber(kStrokeStop), 60000.0);
}

// A loop drag's moves sent through the plot's own mouse handler, the button held. Under load the
// toolkit hands the program several moves before the queued change notifications of the first
// ones are delivered, and a leave may come in between: however they arrive, the drag follows
// the pointer and is one undo step that puts the loop start back.
struct SMoveDelivery {
    const char* name;
    std::vector<int> queueAfter;  // the moves (pixels from the grip) after which the queue is processed
    // Compared for equality with the moves 15, 30, 45 and 60; another number, such as 0, sends no
    // leave.
    int leaveAfter;               // the move after which a leave comes with the button held, or 0
};

// Found by the test library through the type's namespace, so it has to stay beside SMoveDelivery.
// It makes a failure show the delivery's name instead of the object's raw bytes.
void PrintTo(const SMoveDelivery& delivery, std::ostream* os) { *os << delivery.name; }

class GraphDragMoves : public GraphOnScreen, public ::testing::WithParamInterface<SMoveDelivery> {};

TEST_P(GraphDragMoves, LoopDragIsOneUndoStep)
{
    m_frame->Show();
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return Plot().IsShownOnScreen() && Plot().GetClientSize().x > 500; }));
    wxPoint grip;
    ASSERT_TRUE(FindGrip(TabSimple::kElementLoopRegion, 0, grip)) << "no grip on the loop region";
    // Taken before the drag, to turn pixels into frames for the bound below.
    const double framesPerPixel = Plot().Model().Geometry().GetFramesPerPixel();
    const int countBefore = m_undo.GetUndoCount();

    // The events go straight to the plot and not through the real pointer, so the test alone
    // decides when the queue is processed between them.
    VaskTest::SendMouse(&Plot(), wxEVT_LEFT_DOWN, grip);
    const std::vector<int>& queueAfter = GetParam().queueAfter;
    for (int dx : {15, 30, 45, 60}) {
        VaskTest::SendMouse(&Plot(), wxEVT_MOTION, grip + wxPoint(dx, 0), true);
        if (dx == GetParam().leaveAfter)
            VaskTest::SendMouse(&Plot(), wxEVT_LEAVE_WINDOW, grip + wxPoint(dx, 0), true);
        // This comes after the leave, so in the row with both at 45 the leave meets three moves
        // whose notifications are still waiting.
        if (std::find(queueAfter.begin(), queueAfter.end(), dx) != queueAfter.end())
            wxTheApp->ProcessPendingEvents();
    }
    VaskTest::SendMouse(&Plot(), wxEVT_LEFT_UP, grip + wxPoint(60, 0));
    wxTheApp->ProcessPendingEvents();

    EXPECT_EQ(m_phases.front(), 0);
    EXPECT_EQ(std::count(m_phases.begin(), m_phases.end(), 2), 1) << ::testing::PrintToString(m_phases);
    const CStroke& a = p.Stroke(m_a);
    // The pointer went 60 pixels; 50 leaves room for rounding and still fails if the last move of
    // 15 was lost.
    EXPECT_GT(a.GetNumber(kStrokeLoopStart), 40000.0 + 50 * framesPerPixel);
    EXPECT_EQ(m_undo.GetUndoCount(), countBefore + 1);
    m_undo.Undo();
    EXPECT_DOUBLE_EQ(p.Get().GetStroke(m_a)->GetNumber(kStrokeLoopStart), 40000.0);
}

// The rows differ in how many moves pile up: none, two, three with a leave, and all four, whose
// notifications are delivered only after the button is released.
const SMoveDelivery kMoveDeliveries[] = {
    {"OneAtATime", {15, 30, 45, 60}, 0},
    {"TwoMovesThenTheQueue", {30, 60}, 0},
    {"ThreeMovesALeaveThenTheQueue", {45}, 45},
    {"AllMovesThenTheQueue", {}, 0},
};

// The names become part of the test names, so they must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Deliveries, GraphDragMoves, ::testing::ValuesIn(kMoveDeliveries),
                         [](const ::testing::TestParamInfo<SMoveDelivery>& info) { return std::string(info.param.name); });

TEST_F(GraphOnScreen, ContextMenuThroughTheMenuSeam)
{
    WidgetsTest::CFakePopupMenu menu;
    // The fake answers with this entry at once, so no real menu waits for a click; the page must
    // end up with it in m_chosen.
    menu.m_answer = TabSimple::kMenuMarkerStop;
    m_frame->Show();
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return Plot().IsShownOnScreen(); }));
    // Shared with the handler: the plot can still be painted after the test, until the
    // frame's deferred destruction.
    auto paints = std::make_shared<int>(0);
    // Skip passes the event on to the plot's own paint handler; without it the plot would not be
    // drawn while being counted.
    Plot().Bind(wxEVT_PAINT, [paints](wxPaintEvent& e) {
        ++*paints;
        e.Skip();
    });
    // Lets the paints caused by showing the frame pass before the counter is cleared, so that a
    // later one can be put down to the closed menu.
    VaskTest::YieldUntil([] { return false; }, 50);
    *paints = 0;

    Plot::SMouseEventData right;
    right.action = 0;
    // Frame 50000 lies inside the focused stroke's loop of 40000 to 60000, which is what decides
    // the entries' state below.
    right.frame = 50000;
    right.sourcePos = 50000.0;
    handler->OnMouseEvent(right);
    ASSERT_EQ(menu.m_shows, 1);
    EXPECT_EQ(page.m_chosen, TabSimple::kMenuMarkerStop);
    const auto& entries = menu.m_entries;
    // A fatal check, because the lines below index the entries up to 6.
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_TRUE(entries[0].IsSubMenu() && entries[1].IsSubMenu() && entries[2].IsSubMenu());
    EXPECT_EQ(entries[0].m_text, "Set Marker Here");
    EXPECT_EQ(entries[2].m_subMenu.size(), 3u);
    EXPECT_TRUE(entries[3].m_separator && entries[6].m_separator);
    // In the loop of a looped, enabled stroke: no start here, no enabling.
    const Widgets::SMenuEntry* start = Widgets::FindMenuEntry(entries, TabSimple::kMenuMarkerStart);
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->m_enabled);
    EXPECT_TRUE(Widgets::FindMenuEntry(entries, TabSimple::kMenuMarkerLoopBegin)->m_enabled);
    EXPECT_FALSE(Widgets::FindMenuEntry(entries, TabSimple::kMenuEnableSample)->m_enabled);
    EXPECT_TRUE(Widgets::FindMenuEntry(entries, TabSimple::kMenuRemoveSample)->m_enabled);
    // Closing the popup state repaints the plot.
    EXPECT_TRUE(VaskTest::YieldUntil([&] { return *paints > 0; }));
}

TEST_F(GraphOnScreen, ScreenshotWithMarkersRangesAndLoop)
{
    // A range is drawn for each selected stroke, so both are selected here and two ranges are
    // expected at the end.
    p.Get().SetSelection(ESelection::kStrokes, {m_a, m_b});
    handler->DrawMarkers(p.Stroke(m_a), false);
    m_frame->Show();
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return Plot().IsShownOnScreen(); }));
    wxBitmap bitmap(Plot().GetClientSize().x, Plot().GetClientSize().y, 24);
    {
        // The block ends the device context before the bitmap is written, as a bitmap should not
        // be read while still selected into one.
        wxMemoryDC dc(bitmap);
        Plot().PaintTo(dc);
    }
    VaskTest::WriteScreenshot(bitmap, "simple_graph_markers_ranges");
    EXPECT_NE(Plot().Model().FindElement(TabSimple::kElementLoopRegion), nullptr);
    // Comes from the focused stroke's crossfade of 2000 frames; the other stroke has no loop and a
    // crossfade of 0.
    EXPECT_NE(Plot().Model().FindElement(TabSimple::kElementXFadeIn), nullptr);
    int ranges = 0;
    for (const auto& e : Plot().Model().GetElements())
        ranges += e->GetType() == TabSimple::kElementRange;
    EXPECT_EQ(ranges, 2);
}

}  // namespace
