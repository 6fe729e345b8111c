// The graph handler against a recording graph, on a real project over a sox-made file.
#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <tuple>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>

#include "FakeWaveGraph.h"
#include "audio/StrokeCache.h"
#include "audio/ProjectAudio.h"
#include "audio/ThumbStroke.h"
#include "kivo/app/Services.h"
#include "SimpleProject.h"
#include "project/SyncInfo.h"
#include "project/Zone.h"
#include "src/tab/simple/logic/GraphHandler.h"
#include "tests/kivo/thread/ThreadTestUtil.h"
#include "tests/support/FakeGuiHost.h"
#include "widgets/logic/ModifierKeys.h"
#include "widgets/logic/ThemeColours.h"

using namespace Project;
using SimpleTest::CFakeGraphPage;
using TabSimple::CGraphHandler;
using Widgets::CModifierKeys;
using Widgets::CThemeColours;

namespace {

// Two seconds at 44100 Hz, the length of the file made in SetUp().
constexpr double kFrames = 88200.0;

// Gives each test a project with three strokes on one file and a handler wired to the recording
// page. Stroke A has the focus at the start, and the expected numbers in the tests come from the
// positions set here.
class GraphHandler : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip leaves SetUp() at once, so the handler stays null. A derived fixture has to check
        // for this before it goes on.
        if (!VaskTest::HaveSox())
            GTEST_SKIP() << "sox is not installed";
        m_media = p.AddSine("graph", 2.0, 44100, 441.0);
        ASSERT_GE(m_media, 0);
        // A: looped, on key 60. B: not looped, on key 62, overlapping A. C: second of key 60.
        m_a = Make(60, 10000, true, 40000, 20000, 60000);
        m_b = Make(62, 30000, false, 70000, 1000, 50000);
        m_c = Make(60, 65000, false, 80000, 1000, 80000);
        page.m_rendering = p.Rendering(m_media);
        p.Get().ClearSelection();
        // The focus is set before the handler is made, because Draw() and most of the tests start
        // from A.
        p.Get().FocusStroke(m_a, true);
        handler = std::make_unique<CGraphHandler>(page);
    }
    // Sets the positions, loop switches and cross-fade explicitly, so that the expected marker
    // positions do not depend on a new stroke's defaults. The begin and end span the whole file.
    int Make(int key, double start, bool loop, double loopStart, double loopLength, double stop)
    {
        const int id = p.AddStroke(m_media, key, kFrames);
        p.Put(id, kStrokeBegin, 0.0);
        p.Put(id, kStrokeEnd, kFrames);
        p.Put(id, kStrokeStart, start);
        p.Put(id, kStrokeStartSecondary, start + 100);
        p.Put(id, kStrokeLoopEnabled, loop ? 1.0 : 0.0);
        p.Put(id, kStrokeShortLoopEnabled, 0.0);
        p.Put(id, kStrokeLoopStart, loopStart);
        p.Put(id, kStrokeLoopLengthLong, loopLength);
        p.Put(id, kStrokeLoopXFadeLengthLong, 0.0);
        p.Put(id, kStrokeStop, stop);
        return id;
    }
    CStroke& S(int id) { return p.Stroke(id); }
    // Draws for whichever stroke has the focus; the false means that no marker is being dragged.
    void Draw() { handler->DrawMarkers(S(p.Get().GetFocusStrokeId()), false); }
    CSyncInfo Changed(const CSyncItem& item)
    {
        // As the project hands it to a view: filtered on the focused objects.
        CSyncInfo info;
        info.SetFocusIds(p.Get().GetFocusState());
        // The tests pass items with made-up ids such as Stroke(1, ...), so zones and strokes are
        // opened to any id here.
        info.SetAnyId(kSyncZone);
        info.SetAnyId(kSyncStroke);
        info.Add(item);
        return info;
    }
    // Gives the first range drawn for the stroke, or nullptr if there is none. The pointer goes
    // stale at the next draw, which rebuilds the list.
    const SimpleTest::SRangeCall* RangeOf(int id) const
    {
        for (const auto& r : page.m_graph.m_ranges)
            if (r.info.m_value == id)
                return &r;
        return nullptr;
    }
    std::vector<int32_t> Selected() { return p.Get().GetSelection(ESelection::kStrokes); }

    SimpleTest::SSimpleProject p;
    CFakeGraphPage page;
    // Declared after the project and the page, so it is destroyed before them; it works on both.
    std::unique_ptr<CGraphHandler> handler;
    int m_media = -1, m_a = -1, m_b = -1, m_c = -1;
};

// The relevance check is static and looks at the change alone, so nothing needs to be drawn.
TEST_F(GraphHandler, GraphRelevantChanges)
{
    const CSyncItem relevant[] = {
        CSyncItem::Focus(kFocusMediaID),        CSyncItem::Focus(kFocusStrokeID),
        CSyncItem::Focus(kFocusSelection),      CSyncItem::Zone(1, kZoneRootKey),
        CSyncItem::Zone(1, kZoneIsEnabled),     CSyncItem::System(kSystemLoopOut),
        CSyncItem::Stroke(1, kStrokeIsEnabled), CSyncItem::Stroke(1, kStrokeStart),
        CSyncItem::Stroke(1, kStrokeLoopEnabled), CSyncItem::Stroke(1, kStrokeShortLoopEnabled),
        CSyncItem::Stroke(1, kStrokeLoopStart), CSyncItem::Stroke(1, kStrokeLoopLengthLong),
        CSyncItem::Stroke(1, kStrokeLoopLengthShort), CSyncItem::Stroke(1, kStrokeFadeOutEnable),
        CSyncItem::Stroke(1, kStrokeFadeOutLength), CSyncItem::Stroke(1, kStrokeLoopXFModeLong),
        CSyncItem::Stroke(1, kStrokeLoopXFadeLengthLong), CSyncItem::Stroke(1, kStrokeLoopXFadeShort),
        CSyncItem::Stroke(1, kStrokeStop),      CSyncItem::Stroke(1, kStrokeEnd),
        CSyncItem::Stroke(1, kStrokeBegin)};
    for (const CSyncItem& item : relevant)
        EXPECT_TRUE(CGraphHandler::IsGraphChange(Changed(item))) << item.m_kind << " " << item.m_param;
    // Near neighbours of relevant fields are listed on purpose: the secondary start does not
    // redraw the graph although the start does, and the fade-in length does not although the
    // fade-out length does.
    const CSyncItem unrelated[] = {CSyncItem::Focus(kFocusNoteID),        CSyncItem::Zone(1, kZoneTopNote),
                                   CSyncItem::System(kSystemLoopQuant),   CSyncItem::Stroke(1, kStrokeStartSecondary),
                                   CSyncItem::Stroke(1, kStrokeGain),     CSyncItem::Stroke(1, kStrokeFadeInLength),
                                   CSyncItem::Note(60, kNoteGain)};
    for (const CSyncItem& item : unrelated)
        EXPECT_FALSE(CGraphHandler::IsGraphChange(Changed(item))) << item.m_kind << " " << item.m_param;
}

TEST_F(GraphHandler, MarkersWithTheLoopOn)
{
    auto& g = page.m_graph;
    // A long loop gives its cross-fade in frames, a short one in percent of its own length: 25 %
    // of 4000 is 1000 frames. In the last row the long value of 700 must be ignored, because the
    // short loop is the one in use.
    struct {
        const char* name;
        double xfadeLong;
        bool shortLoop;
        int xfadeShort;
        int32_t fade;  // expected cross-fade frames, 0 none
    } cases[] = {{"no cross-fade", 0.0, false, 0, 0},
                 {"long cross-fade", 500.0, false, 0, 500},
                 {"short cross-fade of 25 %", 0.0, true, 25, 1000},
                 {"short loop without cross-fade", 700.0, true, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.Put(m_a, kStrokeLoopXFadeLengthLong, c.xfadeLong);
        p.Put(m_a, kStrokeShortLoopEnabled, c.shortLoop ? 1.0 : 0.0);
        p.Put(m_a, kStrokeLoopLengthShort, 4000.0);
        p.Put(m_a, kStrokeLoopXFadeShort, c.xfadeShort);
        // Puts a start/stop marker in place first, so that its absence below proves that drawing
        // with the loop on removes it.
        g.PlaceElement(TabSimple::kElementStartStop, {}, {});
        Draw();
        // The loop runs from 40000 to 60000 with the long length, or to 44000 with the short one.
        const int32_t loopEnd = 40000 + (c.shortLoop ? 4000 : 20000);
        ASSERT_TRUE(g.Element(8) && g.Element(10));
        // The start and the loop region stay at least 92 frames apart. The start may be dragged to
        // 39908 at most, and the loop region below may begin no earlier than 10092.
        EXPECT_EQ(g.Element(8)->drag, (SGraphRange{0, 40000 - 92}));
        EXPECT_EQ(g.Element(8)->position, (SGraphRange{10000, 10000}));
        EXPECT_EQ(g.Element(10)->drag, (SGraphRange{10000 + 92, int32_t(kFrames)}));
        EXPECT_EQ(g.Element(10)->position, (SGraphRange{40000, loopEnd}));
        EXPECT_FALSE(g.Element(9));
        // The two cross-fade markers come and go together; without a cross-fade neither may be
        // left over from the row before.
        EXPECT_EQ(bool(g.Element(6)), c.fade > 0);
        EXPECT_EQ(bool(g.Element(7)), c.fade > 0);
        if (c.fade > 0) {
            // Both spans end at a loop point and reach back by the fade length. For the 25 % case
            // they are 39000 to 40000 and 43000 to 44000.
            EXPECT_EQ(g.Element(6)->position, (SGraphRange{40000 - c.fade, 40000}));
            EXPECT_EQ(g.Element(7)->position, (SGraphRange{loopEnd - c.fade, loopEnd}));
        }
    }
    // While a drag runs the dragged markers are left to the graph.
    g.m_elements.clear();
    handler->DrawMarkers(S(m_a), true);
    EXPECT_FALSE(g.Element(8) || g.Element(10));
}

TEST_F(GraphHandler, MarkersWithTheLoopOff)
{
    auto& g = page.m_graph;
    p.Get().FocusStroke(m_b, true);
    // Record mode 3 hides the start/stop marker, while mode 2 leaves it. The fade-out line depends
    // on the switch and a length above 0, and it stays even while recording.
    struct {
        const char* name;
        int recordMode;
        bool fadeOn;
        double fadeLength;
        bool startStop, fadeLine;
    } cases[] = {{"plain", 0, false, 800.0, true, false},
                 {"fade-out", 0, true, 800.0, true, true},
                 {"fade-out of length 0", 0, true, 0.0, true, false},
                 {"recording", 3, true, 800.0, false, true},
                 {"armed", 2, false, 0.0, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on the graph directly, since the handler reads the mode from there when it draws.
        g.m_recordMode = c.recordMode;
        p.Put(m_b, kStrokeFadeOutEnable, c.fadeOn ? 1.0 : 0.0);
        p.Put(m_b, kStrokeFadeOutLength, c.fadeLength);
        // Leaves loop markers in place as if the loop had just been switched off, and takes the
        // start/stop marker away, so that the checks see only what this draw did.
        g.PlaceElement(8, {}, {});
        g.PlaceElement(10, {}, {});
        g.RemoveElements(9);
        Draw();
        EXPECT_FALSE(g.Element(8) || g.Element(10));
        // Asserts rather than expects, because the lines below dereference the marker.
        ASSERT_EQ(bool(g.Element(9)), c.startStop);
        if (c.startStop) {
            // With no loop in the way, both ends may be dragged over the whole file.
            EXPECT_EQ(g.Element(9)->drag, (SGraphRange{0, int32_t(kFrames)}));
            EXPECT_EQ(g.Element(9)->position, (SGraphRange{30000, 50000}));
        }
        ASSERT_EQ(bool(g.Element(11)), c.fadeLine);
        if (c.fadeLine) {
            // The line ends at the stop and covers the fade: 49200 to 50000.
            EXPECT_EQ(g.Element(11)->position, (SGraphRange{50000 - 800, 50000}));
        }
    }
}

TEST_F(GraphHandler, RangesLabelsStatesAndColours)
{
    auto& g = page.m_graph;
    // B selected (not focused), C's zone disabled-free but C itself disabled.
    p.Get().SetSelection(ESelection::kStrokes, {m_a, m_b});
    p.Put(m_c, kStrokeIsEnabled, 0.0);
    Draw();
    // Each stroke on the file gets a range, the disabled one too.
    ASSERT_EQ(g.m_ranges.size(), 3u);
    // Sorted by start: A (10000), B (30000), C (65000).
    std::vector<int32_t> order;
    for (const auto& s : handler->GetStrokeList())
        order.push_back(s.strokeId);
    EXPECT_EQ(order, (std::vector<int32_t>{m_a, m_b, m_c}));
    EXPECT_EQ(handler->GetStrokeList()[0], (TabSimple::SStrokeSpan{m_a, 10000, 60000}));  // loop end
    EXPECT_EQ(handler->GetStrokeList()[1], (TabSimple::SStrokeSpan{m_b, 30000, 50000}));  // stop

    const auto& c50 = CThemeColours::Get(50);
    const auto& c5 = CThemeColours::Get(5);
    const auto& c10 = CThemeColours::Get(10);
    // The state number rises with closeness to the focus: 1 for a stroke that only shares the
    // focused zone, 2 for a selected one, 3 for the focused one. A selected stroke uses the
    // focused colours darkened by 0.7, and a disabled one moves to a different pair.
    struct {
        const char* name;
        int id;
        const char* note;
        int state;
        bool enabled, selected;
        Kivo::Widget::SRgba second, third;
    } cases[] = {
        {"focused", m_a, "C4", 3, true, true, c5, c10},
        {"selected", m_b, "D4", 2, true, true, CThemeColours::Darken(c5, 0.7), CThemeColours::Darken(c10, 0.7)},
        {"disabled in the focused zone", m_c, "C4", 1, false, false, c50, c5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SimpleTest::SRangeCall* r = RangeOf(c.id);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->info.m_firstText, c.note);
        EXPECT_EQ(r->info.m_order, c.state);
        EXPECT_EQ(r->info.m_showA, c.enabled);
        EXPECT_EQ(r->info.m_showB, c.selected);
        EXPECT_EQ(r->info.m_colours[0], c50);
        EXPECT_EQ(r->info.m_colours[1], c.second);
        EXPECT_EQ(r->info.m_colours[2], c.third);
        EXPECT_EQ(r->brush.m_colour, CThemeColours::Get(8));
        EXPECT_EQ(r->pen.m_width, 1);
    }
    // Strokes are numbered by their place in their zone, from 1.
    const CZone& zone60 = *p.Get().GetZoneByRootKey(60);
    // Counted along the zone's own order of strokes. Key 60 holds A and C, so the count must reach
    // 2, while B starts again at 1 in its own zone.
    int index = 0;
    for (auto it = zone60.StrokeBegin(); it != zone60.StrokeEnd(); ++it)
        EXPECT_EQ(RangeOf((**it).GetId())->info.m_secondText, wxString::Format("Sample %d", ++index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(RangeOf(m_b)->info.m_secondText, "Sample 1");
    // While recording the ranges take colour 9.
    g.m_recordMode = 3;
    Draw();
    EXPECT_EQ(RangeOf(m_a)->brush.m_colour, CThemeColours::Get(9));
}

TEST_F(GraphHandler, ZoomCommands)
{
    auto& g = page.m_graph;
    handler->SetVerticalZoom(10.0);
    // Pointers to the member functions let one loop run the four commands. Only the zoom to the
    // start leaves the vertical zoom alone.
    struct {
        const char* name;
        void (CGraphHandler::*zoom)();
        SGraphRange visible;
        bool verticalReset;
    } cases[] = {
        {"all", &CGraphHandler::ZoomAll, {int32_t(-0.05 * kFrames), int32_t(kFrames * 1.05)}, true},
        // start 10000, stop 60000: b = 2500
        {"sample", &CGraphHandler::ZoomSample, {10000 - 2500, 60000 + 2500}, true},
        {"start", &CGraphHandler::ZoomStart, {int32_t(10000 - 0.33 * 2500), int32_t(10000 + 0.66 * 2500)}, false},
        {"loop", &CGraphHandler::ZoomLoop, {40000 - 20000, 40000 + 40000}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handler->SetVerticalZoom(10.0);
        // A range that no command produces, so that a command which does nothing is noticed.
        g.m_visible = {1, 2};
        (handler.get()->*c.zoom)();
        EXPECT_EQ(g.m_visible, c.visible);
        // A vertical zoom of 10 is stored as its reciprocal, 0.1, and a reset brings it back to 1.
        EXPECT_DOUBLE_EQ(handler->GetVerticalFactor(), c.verticalReset ? 1.0 : 0.1);
        EXPECT_DOUBLE_EQ(g.m_verticalFactor, handler->GetVerticalFactor());
    }
    // Without a rendering the whole-file zoom does nothing; without a focus the others.
    page.m_rendering.reset();
    g.m_visible = {1, 2};
    handler->ZoomAll();
    EXPECT_EQ(g.m_visible, (SGraphRange{1, 2}));
    page.m_rendering = p.Rendering(m_media);
    p.Get().ClearFocus();
    for (auto zoom : {&CGraphHandler::ZoomSample, &CGraphHandler::ZoomStart, &CGraphHandler::ZoomLoop}) {
        (handler.get()->*zoom)();
        EXPECT_EQ(g.m_visible, (SGraphRange{1, 2}));
    }
}

TEST_F(GraphHandler, VerticalZoomLevels)
{
    // The factor is 1 / (1 + 0.07 * level)^3, so level 100 gives 1 / 8^3 = 1 / 512. Levels outside
    // 0 to 100 are clamped before they reach the graph.
    EXPECT_DOUBLE_EQ(CGraphHandler::FactorOfLevel(0.0), 1.0);
    EXPECT_DOUBLE_EQ(CGraphHandler::FactorOfLevel(100.0), 1.0 / 512.0);
    EXPECT_DOUBLE_EQ(CGraphHandler::FactorOfLevel(250.0), 1.0 / 512.0);
    EXPECT_DOUBLE_EQ(CGraphHandler::FactorOfLevel(-20.0), 1.0);

    handler->SetVerticalZoom(10.0);
    EXPECT_DOUBLE_EQ(handler->GetVerticalFactor(), 0.1);
    // The same curve solved for the level: the cube root of 10 is about 2.154, which gives a level
    // of about 16.5.
    EXPECT_NEAR(handler->GetVerticalLevel(), (std::cbrt(10.0) * 100.0 - 100.0) / 7.0, 1e-12);

    // A curve drag upwards takes the level below 0; the drop puts it back to 0.
    handler->ResetVerticalZoom();
    // The last number is the vertical distance of the drag, and the level moves by a tenth of it
    // the other way: 100 gives -10, and -1500 further down gives 150.
    handler->OnCurveEvent({1, 0, 1000, 500, 0, 100});
    EXPECT_DOUBLE_EQ(handler->GetVerticalLevel(), -10.0);
    EXPECT_DOUBLE_EQ(page.m_graph.m_verticalFactor, 1.0);
    EXPECT_TRUE(handler->IsCurveDrag());
    handler->OnCurveEvent({2, 0, 1000, 500, 0, 0});
    EXPECT_DOUBLE_EQ(handler->GetVerticalLevel(), 0.0);
    // Far down: the level stays above 100, the factor is clamped.
    handler->OnCurveEvent({1, 0, 1000, 500, 0, -1500});
    handler->OnCurveEvent({2, 0, 1000, 500, 0, 0});
    // The drop corrects only a level below 0. One above 100 is kept, and just the factor sent to
    // the graph is limited.
    EXPECT_DOUBLE_EQ(handler->GetVerticalLevel(), 150.0);
    EXPECT_DOUBLE_EQ(page.m_graph.m_verticalFactor, 1.0 / 512.0);
    handler->OnCurveEvent({0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(handler->IsCurveDrag());
    // The wheel with Shift steps the level within 0..100.
    handler->ResetVerticalZoom();
    Plot::SMouseEventData wheel;
    wheel.action = 5;
    wheel.keys = CModifierKeys::kModShift;
    handler->OnMouseEvent(wheel);
    // At level 0 this wheel action has no room left and changes nothing.
    EXPECT_DOUBLE_EQ(handler->GetVerticalLevel(), 0.0);
    wheel.action = 4;
    // A continuous wheel moves the level in small steps, here 1.1 for one event.
    wheel.continuous = true;
    handler->OnMouseEvent(wheel);
    EXPECT_DOUBLE_EQ(handler->GetVerticalLevel(), 1.1);
}

TEST_F(GraphHandler, ClicksSelectStrokes)
{
    // Clicks are matched against the list of strokes that drawing builds, so a draw has to come
    // first.
    Draw();
    Plot::SMouseEventData click;
    click.action = 3;
    // A plain click on C focuses it and drops the selection.
    p.Get().SetSelection(ESelection::kStrokes, {m_a, m_b});
    // Only C, from 65000 to 80000, covers this frame.
    click.frame = 70000;
    handler->OnMouseEvent(click);
    EXPECT_EQ(p.Get().GetFocusStrokeId(), m_c);
    EXPECT_EQ(Selected(), std::vector<int32_t>{m_c});

    // Shift-click from A's start to 35000: A and every range overlapping 10000..35000 (B).
    p.Get().FocusStroke(m_a, true);
    Draw();
    click.frame = 35000;
    click.keys = CModifierKeys::kModShift;
    handler->OnMouseEvent(click);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{m_a, m_b}));
    // Extending the selection leaves the focus on A, although the clicked frame lies inside B as
    // well.
    EXPECT_EQ(p.Get().GetFocusStrokeId(), m_a);

    // Ctrl-click toggles through the page.
    click.keys = CModifierKeys::kModControl;
    // Only A covers this frame, since B begins at 30000.
    click.frame = 15000;
    handler->OnMouseEvent(click);
    EXPECT_EQ(page.m_toggled, std::vector<int32_t>{m_a});

    // A click on nothing clears the selection (back to the focused stroke).
    click.keys = 0;
    // Lies behind the end of C at 80000 but still inside the file.
    click.frame = 86000;
    handler->OnMouseEvent(click);
    EXPECT_EQ(Selected(), std::vector<int32_t>{m_a});
}

TEST_F(GraphHandler, ClickRightAfterAMarkerDropKeepsTheSelection)
{
    // Stands in for the application window that the handler calls during a marker drag, and counts
    // those calls.
    WidgetsTest::CScopedHost host;
    Draw();
    p.Get().SetSelection(ESelection::kStrokes, {m_a});
    Plot::SMarkerEventData drag;
    drag.elementType = 10;
    // Marker events carry their phase in the action: 0 begins the drag, 1 moves, 2 drops and 3
    // ends it.
    drag.action = 0;
    handler->OnMarkerEvent(drag);
    drag.action = 2;
    drag.range = {41000, 61000};
    handler->OnMarkerEvent(drag);
    // The drop sets this flag and the next click uses it up. That is why the same click is ignored
    // the first time and focuses C the second time.
    EXPECT_TRUE(handler->IsMarkerDragEnded());
    Plot::SMouseEventData click;
    click.action = 3;
    click.frame = 70000;  // on C
    handler->OnMouseEvent(click);
    EXPECT_EQ(p.Get().GetFocusStrokeId(), m_a);
    EXPECT_EQ(Selected(), std::vector<int32_t>{m_a});
    // The next click is taken.
    handler->OnMouseEvent(click);
    EXPECT_EQ(p.Get().GetFocusStrokeId(), m_c);
}

TEST_F(GraphHandler, MarkerDragsWriteAndRecordOneUndoStep)
{
    WidgetsTest::CScopedHost host;
    Draw();
    // The loop region is written on each move, so that a change is heard at once, while the start
    // of a looped stroke is written at the drop only. The rows run on the same stroke, so the
    // second begins with the loop already at 42000.
    struct {
        const char* name;
        int type;
        SGraphRange moveTo;
        bool writesOnMove;
        int param;
        double expected;
    } cases[] = {
        {"loop region", 10, {42000, 62000}, true, kStrokeLoopStart, 42000.0},
        {"start with the loop on", 8, {12000, 12000}, false, kStrokeStart, 12000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters run on through both rows, so each row compares against the values it
        // started with.
        const int resets = host->m_resetCalls, skips = host->m_skipCalls, updates = page.m_markerUpdates;
        const double before = S(m_a).GetNumber(c.param);
        Plot::SMarkerEventData e;
        e.elementType = c.type;
        e.action = 0;
        handler->OnMarkerEvent(e);
        // The marker is taken out of the recorded set when the drag begins.
        EXPECT_FALSE(page.m_graph.Element(c.type));
        e.action = 1;
        e.range = c.moveTo;
        handler->OnMarkerEvent(e);
        // The middle of the drag is where the rows differ: the loop start already holds 42000,
        // while the stroke start still holds its old value.
        EXPECT_EQ(S(m_a).GetNumber(c.param), c.writesOnMove ? c.expected : before);
        EXPECT_EQ(host->m_skipCalls - skips, c.writesOnMove ? 1 : 0);
        e.action = 2;
        handler->OnMarkerEvent(e);
        EXPECT_DOUBLE_EQ(S(m_a).GetNumber(c.param), c.expected);
        // One recorded step for the whole drag, however many moves wrote a value.
        EXPECT_EQ(host->m_resetCalls - resets, 1);
        EXPECT_EQ(page.m_markerUpdates - updates, 1);
        EXPECT_FALSE(handler->IsMarkerDrag());
    }
    // The start marker's move drags its range along.
    EXPECT_EQ(handler->GetStrokeList().front().strokeId, m_a);
}

TEST_F(GraphHandler, AbortedDragRecordsTheStepWithoutReverting)
{
    WidgetsTest::CScopedHost host;
    Draw();
    Plot::SMarkerEventData e;
    e.elementType = 10;
    e.action = 0;
    handler->OnMarkerEvent(e);
    e.action = 1;
    // This move writes at once, so there is already a change to record when the drag ends without
    // a drop.
    e.range = {43000, 63000};
    handler->OnMarkerEvent(e);
    e.action = 3;
    handler->OnMarkerEvent(e);
    EXPECT_EQ(host->m_resetCalls, 1);
    // The value of the last move stays; ending the drag does not bring back 40000.
    EXPECT_DOUBLE_EQ(S(m_a).GetNumber(kStrokeLoopStart), 43000.0);
    // The markers are placed again.
    EXPECT_TRUE(page.m_graph.Element(10));
    EXPECT_FALSE(handler->IsMarkerDrag());

    // A drag that wrote nothing (the start with the loop on writes at the drop only) and the
    // end-of-drag phase after a drop record nothing more.
    for (int type : {8, 10}) {
        e.elementType = type;
        e.action = 0;
        handler->OnMarkerEvent(e);
        e.action = type == 8 ? 1 : 2;
        e.range = {12000, type == 8 ? 12000 : 63000};
        handler->OnMarkerEvent(e);
        // Read after the move or drop, so that only a step added by the end phase would make a
        // difference.
        const int resets = host->m_resetCalls;
        e.action = 3;
        handler->OnMarkerEvent(e);
        EXPECT_EQ(host->m_resetCalls, resets) << type;
    }
}

TEST_F(GraphHandler, Magnifier)
{
    auto& g = page.m_graph;
    // Handled and on are separate results. In a view of 8000 frames, less than the 8820 that 200
    // ms take, the key is taken but there is nothing to magnify.
    struct {
        const char* name;
        SGraphRange visible;
        bool over;
        int32_t keys;
        bool handled, on;
    } cases[] = {
        {"wide view", {0, 44100}, true, 0, true, true},
        {"under 200 ms", {0, 8000}, true, 0, true, false},
        {"pointer elsewhere", {0, 44100}, false, 0, false, false},
        {"with a modifier", {0, 44100}, true, CModifierKeys::kModShift, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g.m_visible = c.visible;
        g.m_pointerOverPlot = c.over;
        // A key that is not handled must be reported as such, so that it can go on to other uses.
        EXPECT_EQ(handler->OnMagnifyKey(true, c.keys), c.handled);
        EXPECT_EQ(handler->IsMagnifierOn(), c.on);
        EXPECT_EQ(g.m_magnifier, c.on);
        if (c.on) {
            // The held key's repeated presses are taken and change nothing.
            const SGraphRange zoomed = g.m_visible;
            EXPECT_TRUE(handler->OnMagnifyKey(true, 0));
            EXPECT_EQ(g.m_visible, zoomed);
        }
        // The release counts as handled only if the press had switched the magnifier on.
        EXPECT_EQ(handler->OnMagnifyKey(false, 0), c.on);
        // The wider view comes back.
        EXPECT_EQ(g.m_visible, c.visible);
        EXPECT_FALSE(g.m_magnifier);
    }
    // A view that was widened meanwhile stays.
    g.m_visible = {0, 44100};
    g.m_pointerOverPlot = true;
    handler->OnMagnifyKey(true, 0);
    // The new view is wider than the one remembered at the press, so the release must not narrow
    // it again.
    g.m_visible = {0, 88200};
    handler->OnMagnifyKey(false, 0);
    EXPECT_EQ(g.m_visible, (SGraphRange{0, 88200}));
}

TEST_F(GraphHandler, ContextMenuEnabling)
{
    // A: start 10000, loop 40000.., stop 60000; B (loop off): start 30000, stop 50000.
    struct {
        const char* name;
        int stroke;
        double position;
        bool start, loopBegin, stop;
    } cases[] = {
        {"loop on, before the loop", m_a, 20000, true, true, false},
        {"loop on, in the loop", m_a, 45000, false, true, true},
        {"loop on, before the start", m_a, 5000, true, false, false},
        {"loop on, after the stop", m_a, 70000, false, false, true},
        {"loop off, inside", m_b, 40000, true, false, true},
        {"loop off, after the stop", m_b, 55000, false, false, true},
        {"loop off, before the start", m_b, 100, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TabSimple::SGraphMenuState s = TabSimple::GraphMenuStateAt(S(c.stroke), c.position);
        EXPECT_EQ(s.setStart, c.start);
        EXPECT_EQ(s.setLoopBegin, c.loopBegin);
        EXPECT_EQ(s.setStop, c.stop);
        EXPECT_FALSE(s.enableSample);
    }
    p.Put(m_b, kStrokeIsEnabled, 0.0);
    EXPECT_TRUE(TabSimple::GraphMenuStateAt(S(m_b), 0).enableSample);

    // A right click outside the focused stroke selects the stroke under it first.
    Draw();
    Plot::SMouseEventData right;
    right.action = 0;
    // The whole frame decides which stroke is hit, while the exact position goes to the menu, so
    // the .25 must arrive unrounded.
    right.frame = 70000;
    right.sourcePos = 70000.25;
    handler->OnMouseEvent(right);
    EXPECT_EQ(p.Get().GetFocusStrokeId(), m_c);
    EXPECT_EQ(page.m_menuPositions, std::vector<double>{70000.25});
}

TEST_F(GraphHandler, MediaFileWithoutStrokes)
{
    Draw();
    // Makes sure there are ranges to lose, since otherwise the checks for emptiness below would
    // prove nothing.
    ASSERT_FALSE(page.m_graph.m_ranges.empty());
    const int empty = p.AddSine("empty", 0.5, 44100, 441.0);
    ASSERT_GE(empty, 0);
    // Leaves a stroke of the other file selected before the file changes.
    p.Get().SetSelection(ESelection::kStrokes, {m_a});
    p.Get().FocusMediaFile(empty);
    handler->Update(p.Get().GetFocusStroke(), Changed(CSyncItem::Focus(kFocusMediaID)));
    EXPECT_TRUE(page.m_graph.m_ranges.empty());
    EXPECT_TRUE(handler->GetStrokeList().empty());
    // With an empty stroke list nothing can be hit. The selection has to be empty afterwards, and
    // the file has to keep the focus.
    handler->SelectAt(100, 0, 1);
    EXPECT_EQ(Selected(), std::vector<int32_t>{});
    EXPECT_EQ(p.Get().GetFocusMediaId(), empty);
}

TEST_F(GraphHandler, RecordModeSwitchesTheView)
{
    auto& g = page.m_graph;
    // Ends with 0, so that the way back to the normal view is tested from a recording view. Modes
    // 1 to 3 share the same scale and zoom settings.
    for (int mode : {2, 3, 1, 0}) {
        handler->SetRecordMode(mode, 7);
        EXPECT_EQ(g.m_recordMode, mode);
        EXPECT_EQ(g.m_yScaleMode, mode != 0 ? 3 : 1);
        EXPECT_EQ(g.m_zoomMode, mode != 0 ? 3 : 1);
        EXPECT_EQ(g.m_anchor, (GraphViewAnchor{0, 0.0}));
    }
}

TEST_F(GraphHandler, FocusChangeKeepsVisibleMarkersInView)
{
    auto& g = page.m_graph;
    // A's start and loop start are in view; C's are not: the view follows.
    g.m_visible = {5000, 45000};
    // Notes which markers are in view and how wide the view is; the next focus change relies on
    // both.
    handler->RefreshView();
    // The start at 10000 and the loop start at 40000 lie inside the view. The loop end at 60000
    // does not.
    EXPECT_EQ(handler->GetVisibleMarkers(), uint32_t(TabSimple::kVisibleStart | TabSimple::kVisibleLoopStart));
    EXPECT_EQ(handler->GetVisibleWidth(), 40000);
    p.Get().FocusStroke(m_c, true);
    handler->Update(p.Get().GetFocusStroke(), Changed(CSyncItem::Focus(kFocusStrokeID)));
    // C's loop is off: only its start counts; the range spans the old width from it.
    ASSERT_EQ(g.m_ensured.size(), 1u);
    // The range keeps the width of 40000 and may reach past the end of the file at 88200; limiting
    // it is left to the graph.
    EXPECT_EQ(g.m_ensured[0], (SGraphRange{65000, 65000 + 40000}));
    // Nothing was visible: the whole file is shown.
    handler->ResetDragState();
    g.m_ensured.clear();
    p.Get().FocusStroke(m_a, true);
    handler->Update(p.Get().GetFocusStroke(), Changed(CSyncItem::Focus(kFocusStrokeID)));
    EXPECT_TRUE(g.m_ensured.empty());
    // The whole file is shown directly, so no request to bring a range into view is made.
    EXPECT_EQ(g.m_visible, (SGraphRange{int32_t(-0.05 * kFrames), int32_t(kFrames * 1.05)}));
}

// The envelope cases: a stroke cache whose background rendering is paused, as during a
// generation, and the loop shown out to the stop.
class GraphEnvelope : public GraphHandler {
protected:
    void SetUp() override
    {
        GraphHandler::SetUp();
        // A skip or a failed assertion in the base leaves only that function, so it has to be
        // asked for here before the project is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        cache.SetBackgroundRendering(false);
        // Without this flag the handler would show no level envelope for the looped stroke.
        p.Get().SetSystemParam(kSystemLoopOut, CParamValue(EParamType::kFlag, 1.0));
        ASSERT_TRUE(p.Get().GetSystemParam(kSystemLoopOut).AsBool());
    }

    NAudio::CStrokeCache cache;
    // Makes the cache the one the code finds as a service. Declared after the cache, so it
    // withdraws it before the cache is destroyed.
    Kivo::TScopedService<NAudio::CStrokeCache> cacheGuard{cache};
};

// While a generation pauses the stroke cache's background rendering, focusing a looped stroke
// builds its level envelope on a worker: the shared rendering renders nothing on this thread
// and the graph shows the curve without the envelope until the result's event; then the graph
// holds the envelope the GUI thread builds while background rendering is on.
TEST_F(GraphEnvelope, IsBuiltOnAWorkerWhileBackgroundRenderingIsOff)
{
    auto& g = page.m_graph;
    // Gives a pointer into the graph's curve list, which the next update may replace, so the
    // result is copied where it is needed longer.
    auto envelopeCurve = [&]() -> const GraphCurveSpec* {
        for (const GraphCurveSpec& c : g.m_curves)
            if (c.m_layer == TabSimple::kEnvelopeLayer)
                return &c;
        return nullptr;
    };
    CSyncInfo info = Changed(CSyncItem::Focus(kFocusStrokeID));
    info.Add(CSyncItem::Stroke(m_a, kStrokeLoopStart));
    const std::shared_ptr<NAudio::CAStroke> shared = NAudio::GetAudioStroke(p.Get(), S(m_a));
    ASSERT_TRUE(shared);
    // The memory size serves as the measure of rendering: if the shared rendering produces
    // anything, it grows.
    const uint64_t unrendered = shared->GetMemorySize();

    handler->Update(&S(m_a), info);
    ASSERT_TRUE(handler->IsLevelEnvelope());
    EXPECT_TRUE(handler->IsEnvelopePending());
    EXPECT_FALSE(envelopeCurve());
    ASSERT_FALSE(g.m_curves.empty());  // the file's curve is there meanwhile
    const int refreshes = g.m_refreshes;
    // The result arrives as an event on this thread, so events have to be processed while waiting.
    ASSERT_TRUE(ThreadTest::PumpUntil([&] { return !handler->IsEnvelopePending(); }));
    ASSERT_TRUE(envelopeCurve());
    EXPECT_GT(g.m_refreshes, refreshes);
    // The worker finished the envelope without touching the shared rendering.
    EXPECT_EQ(shared->GetMemorySize(), unrendered);
    // Copied now, because the update with background rendering on replaces the curves.
    const GraphCurveSpec aside = *envelopeCurve();
    const auto built = std::dynamic_pointer_cast<NAudio::CAThumbStroke>(g.m_lastAdded);
    ASSERT_TRUE(built);
    // The envelope stands on a copy of the stroke's rendering, so the worker and this thread do
    // not share one.
    EXPECT_NE(built->GetStroke(), shared);

    // The same change with background rendering on: built here, over the shared rendering.
    cache.SetBackgroundRendering(true);
    handler->Update(&S(m_a), info);
    EXPECT_FALSE(handler->IsEnvelopePending());
    ASSERT_TRUE(envelopeCurve());
    // This time the shared rendering itself was used, and it grew in the process.
    EXPECT_GT(shared->GetMemorySize(), unrendered);
    const auto here = std::dynamic_pointer_cast<NAudio::CAThumbStroke>(g.m_lastAdded);
    ASSERT_TRUE(here);
    EXPECT_EQ(here->GetStroke(), shared);
    const GraphCurveSpec& spec = *envelopeCurve();
    // Both ways must give the same curve settings. The fields are compared one by one, so a
    // difference in anything else the spec holds is not tested.
    EXPECT_EQ(std::tie(aside.m_colourIndex, aside.m_secondColourIndex, aside.m_mode, aside.m_offset, aside.m_firstLimit,
                       aside.m_lastLimit, aside.m_scale),
              std::tie(spec.m_colourIndex, spec.m_secondColourIndex, spec.m_mode, spec.m_offset, spec.m_firstLimit,
                       spec.m_lastLimit, spec.m_scale));
    // The envelope counts from the stroke's start at 10000, so the offset moves it back by that
    // much.
    EXPECT_EQ(spec.m_offset, -10000);
    // The loop end at 60000, counted from the start, gives 50000 frames.
    EXPECT_EQ(spec.m_lastLimit, 40000 - 10000 + 20000);
    EXPECT_EQ(built->GetFirstFrame(), here->GetFirstFrame());
    EXPECT_EQ(built->GetEndFrame(), here->GetEndFrame());
    EXPECT_EQ(built->GetFramesPerEntry(), here->GetFramesPerEntry());
    // Equal counts are required before the loop below uses one index for both lists.
    ASSERT_EQ(built->GetEntryCount(), here->GetEntryCount());
    ASSERT_GT(here->GetEntryCount(), 0u);
    const auto& a = built->GetEntries();
    const auto& b = here->GetEntries();
    for (size_t i = 0; i < a.size(); ++i) {
        // Compares the lowest and highest values of both channels exactly, since the same
        // rendering steps must give the same numbers on either thread.
        const bool same = a[i].valid == b[i].valid && a[i].mins[0] == b[i].mins[0] && a[i].maxs[0] == b[i].maxs[0] &&
                          a[i].mins[1] == b[i].mins[1] && a[i].maxs[1] == b[i].maxs[1];
        ASSERT_TRUE(same) << "first different overview entry: " << i;
    }
    // A stroke rendered whole (its media given back) is read from its last stage here, even
    // while background rendering is off: a copy would open the media again on this thread.
    cache.SetBackgroundRendering(false);
    shared->ReleaseSourceMemory();
    // Confirms that the media has really been given back, which is the condition for the path
    // tested next.
    ASSERT_FALSE(shared->HoldsMedia());
    handler->Update(&S(m_a), info);
    EXPECT_FALSE(handler->IsEnvelopePending());
    EXPECT_TRUE(envelopeCurve());
}

// A newer focus change replaces a build still running, and clearing the graph drops one:
// only the newest stroke's envelope reaches the graph.
TEST_F(GraphEnvelope, OnlyTheNewestReachesTheGraph)
{
    // C starts out without a loop, and without one it would get no envelope.
    p.Put(m_c, kStrokeLoopEnabled, 1.0);
    auto& g = page.m_graph;
    auto focus = [&](int id) {
        p.Get().FocusStroke(id, true);
        CSyncInfo info = Changed(CSyncItem::Focus(kFocusStrokeID));
        // The loop start is added to the focus change, so that the update treats the envelope as
        // out of date.
        info.Add(CSyncItem::Stroke(id, kStrokeLoopStart));
        handler->Update(&S(id), info);
    };
    auto envelopes = [&] {
        return std::count_if(g.m_curves.begin(), g.m_curves.end(),
                             [](const GraphCurveSpec& c) { return c.m_layer == TabSimple::kEnvelopeLayer; });
    };
    focus(m_a);
    // No events are processed between the two calls, so the result for A cannot reach the graph
    // before C replaces it.
    focus(m_c);
    ASSERT_TRUE(ThreadTest::PumpUntil([&] { return !handler->IsEnvelopePending(); }));
    // An envelope for A that arrived late would be added to the list and make two.
    ASSERT_EQ(envelopes(), 1);
    const auto built = std::dynamic_pointer_cast<NAudio::CAThumbStroke>(g.m_lastAdded);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->GetStrokeId(), uint32_t(m_c));

    // Emptied so that anything added from here on can be seen at the end.
    g.m_lastAdded.reset();
    focus(m_a);
    handler->Clear();
    EXPECT_FALSE(handler->IsEnvelopePending());
    // The handler goes while the build runs: it waits for the worker; nothing reaches the graph.
    handler.reset();
    // Delivers what the worker may still have queued. A result sent to the destroyed handler would
    // show up here.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_FALSE(g.m_lastAdded);
}

}  // namespace
