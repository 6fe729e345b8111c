// The plot's mouse state machine, fed with mouse records over a model of 1000 x 400 pixels
// showing frames 0-10010 (10 frames per pixel); events are recorded as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kivo/app/ManualClock.h"
#include "src/panel/graph/core/PlotMouse.h"
#include "tests/src/panel/graph/core/PlotFixture.h"
#include "widgets/logic/ModifierKeys.h"

namespace {

using Plot::SMouseInput;
using Widgets::CModifierKeys;

// Plays the window's part for the state machine: capture is a flag that HasCapture reads back, the
// last pointer shape is remembered, and each event becomes one line of text in the order sent, so
// tests can compare whole sequences.
class CMouseRecorder : public Plot::IPlotMouseOutput {
public:
    void CaptureMouse() override { m_capture = true; }
    void ReleaseMouse() override { m_capture = false; }
    bool HasCapture() const override { return m_capture; }
    void SetPointerShape(int shape) override { m_shape = shape; }
    void SendCurve(const Plot::SCurveEventData& c) override
    {
        m_log.push_back("pan " + std::to_string(c.action) + " d" + std::to_string(c.deltaFrames) + " y" +
                        std::to_string(c.deltaY));
    }
    void SendMarker(const Plot::SMarkerEventData& m) override
    {
        m_log.push_back("marker " + std::to_string(m.elementType) + " " + std::to_string(m.action) + " " +
                        std::to_string(m.range.first) + "-" + std::to_string(m.range.last));
    }
    void SendMouse(const Plot::SMouseEventData& m, bool post) override
    {
        // Posted and directly sent events share one log, and "post " tells them apart. The element
        // type is written for action 6 only, so the other actions do not show theirs.
        m_log.push_back(std::string(post ? "post " : "") + "mouse " + std::to_string(m.action) +
                        (m.action == 6 ? " type " + std::to_string(m.elementType) : std::string()));
    }
    int GetPointerX() const override { return m_pointerX; }

    bool m_capture = false;
    int m_shape = -1;
    int m_pointerX = 0;
    std::vector<std::string> m_log;
};

class PlotMouse : public VaskTest::CPlotFixture {
protected:
    // The sample ends at frame 5000 but the view runs to 10010, so pixels right of 500 lie past
    // the sample and exercise the clamping. At 10 frames per pixel, the centre of pixel x is frame
    // 10x + 5.
    PlotMouse() { Show(5000, {0, 10010}); }

    void Feed(SMouseInput::EKind kind, int x, int y = 100, int32_t keys = 0, bool left = false)
    {
        SMouseInput in;
        in.kind = kind;
        in.x = x;
        in.y = y;
        in.keys = keys;
        // A press counts the left button as down by itself. A motion needs it passed in, as Drag
        // does; without it the motion is a hover.
        in.leftDown = left || kind == SMouseInput::kLeftDown;
        m_mouse.OnMouse(in);
    }
    void Wheel(int rotation, int axis, bool continuous = false)
    {
        SMouseInput in;
        in.kind = SMouseInput::kWheel;
        in.rotation = rotation;
        in.axis = axis;
        in.continuous = continuous;
        m_mouse.OnMouse(in);
    }
    void Drag(int x, int y = 100, int32_t keys = 0) { Feed(SMouseInput::kMotion, x, y, keys, true); }
    std::vector<std::string> Log()
    {
        std::vector<std::string> log;
        // The swap empties the recorder, so each call returns only the events since the one
        // before.
        log.swap(m_out.m_log);
        return log;
    }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    CMouseRecorder m_out;
    // Declared last, as it works on the model and the recorder; it is therefore destroyed before
    // them and before the clock.
    Plot::CPlotMouse m_mouse{m_model, m_out};
};

using Lines = std::vector<std::string>;

TEST_F(PlotMouse, ClickWithoutMotion)
{
    Feed(SMouseInput::kLeftDown, 300);
    EXPECT_TRUE(m_out.m_capture);
    EXPECT_EQ(m_out.m_shape, Plot::CPlotMouse::kShapePanPress);
    Feed(SMouseInput::kLeftUp, 300);
    EXPECT_FALSE(m_out.m_capture);
    // With no motion in between, the pan has only its start (0) and its end (3), each followed by
    // the posted mouse event.
    EXPECT_EQ(Log(), (Lines{"pan 0 d0 y0", "post mouse 2", "pan 3 d0 y0", "post mouse 3"}));
    m_model.AddPointElement(8, 2000);  // pixel 200
    Feed(SMouseInput::kLeftDown, 200);
    Feed(SMouseInput::kLeftUp, 200);
    EXPECT_EQ(Log(), (Lines{"marker 8 0 2000-2000", "post mouse 2", "marker 8 3 2000-2000", "post mouse 3"}));
}

TEST_F(PlotMouse, MarkerDragClampsToTheSample)
{
    m_model.AddPointElement(8, 2000);
    Feed(SMouseInput::kLeftDown, 200);
    Drag(201);  // below the threshold of 2
    Drag(210);  // frames are taken at the pixel's centre: 2105
    Drag(700);  // past the sample's 5000 frames
    // The dragged element is separate from the stored one. Its start follows the pointer
    // unclamped, 700 * 10 + 5 = 7005, while the events carry the range clamped to 5000.
    EXPECT_EQ(m_mouse.GetGrabbedHandle()->GetElement()->GetStart(), 7005);
    Feed(SMouseInput::kLeftUp, 700);
    EXPECT_EQ(Log(), (Lines{"marker 8 0 2000-2000", "post mouse 2", "marker 8 1 2105-2105", "marker 8 1 5000-5000", "marker 8 2 5000-5000", "marker 8 3 5000-5000", "post mouse 3"}));
    // The stored element waits for the page's answer.
    EXPECT_EQ(m_model.FindElement(8)->GetStart(), 2000);
    EXPECT_EQ(m_mouse.GetDragState(), 0);
    EXPECT_EQ(m_mouse.GetGrabbedHandle(), nullptr);
}

TEST_F(PlotMouse, AltPressMovesTheNearestEdgeAtOnce)
{
    m_model.AddElement(10, {1000, 3000});
    // Pixel 350 is nearer to the loop's end at 300 than to its start at 100. The end jumps to 350
    // * 10 + 5 = 3505, and action 2 goes out on the press.
    Feed(SMouseInput::kLeftDown, 350, 100, CModifierKeys::kModAlt);
    EXPECT_EQ(Log(), (Lines{"marker 10 2 1000-3505", "post mouse 2"}));
    Feed(SMouseInput::kLeftUp, 360, 100, CModifierKeys::kModAlt);  // no move on an Alt release
    EXPECT_EQ(Log(), (Lines{"marker 10 3 1000-3505", "post mouse 3"}));
}

TEST_F(PlotMouse, ShiftDragReplacesTheSelection)
{
    m_model.AddSelection({100, 200});
    Feed(SMouseInput::kLeftDown, 300, 100, CModifierKeys::kModShift);
    Drag(400, 100, CModifierKeys::kModShift);
    Feed(SMouseInput::kLeftUp, 400, 100, CModifierKeys::kModShift);
    // The old selection is withdrawn first: "-1--1" is a range from -1 to -1. The new one starts
    // with both ends at 3005 and grows to 4005.
    EXPECT_EQ(Log(), (Lines{"marker 13 2 -1--1", "marker 13 0 3005-3005", "post mouse 2", "marker 13 1 3005-4005",
                          "marker 13 2 3005-4005", "marker 13 3 3005-4005", "post mouse 3"}));
    EXPECT_EQ(m_model.FindElement(13), nullptr);
    // Selection mode starts one without Shift; with selection disabled Shift pans.
    m_model.SetSelectionMode(true);
    Feed(SMouseInput::kLeftDown, 300);
    EXPECT_EQ(Log().front(), "marker 13 0 3005-3005");
    Feed(SMouseInput::kLeftUp, 300);
    m_model.SetSelectionMode(false);
    m_model.SetSelectionEnabled(false);
    // Drops the events of the click above, so that the next front() comes from the Shift press.
    Log();
    Feed(SMouseInput::kLeftDown, 300, 100, CModifierKeys::kModShift);
    EXPECT_EQ(Log().front(), "pan 0 d0 y0");
}

TEST_F(PlotMouse, VerticalPanDeadZone)
{
    Feed(SMouseInput::kLeftDown, 500, 100);
    Drag(500, 130);
    Drag(500, 145);
    Drag(500, 150);
    EXPECT_EQ(m_out.m_shape, Plot::CPlotMouse::kShapeVertical);
    Drag(520, 150);
    Feed(SMouseInput::kLeftUp, 520, 150);
    // Vertical deltas are steps, counted after a dead zone of 40 pixels: a move of 30 gives 0, 45
    // gives 5 and 50 gives the next 5. Horizontal deltas are totals since the press: 20 pixels *
    // 10 = 200, repeated by the later events.
    EXPECT_EQ(Log(), (Lines{"pan 0 d0 y0", "post mouse 2", "pan 1 d0 y0", "pan 1 d0 y5", "pan 1 d0 y5", "pan 1 d200 y0",
                          "pan 1 d200 y0", "pan 2 d200 y0", "pan 3 d200 y0", "post mouse 3"}));
}

TEST_F(PlotMouse, Wheel)
{
    Wheel(120, SMouseInput::kAxisHorizontal);
    Wheel(120, SMouseInput::kAxisVertical);
    Wheel(-120, SMouseInput::kAxisVertical);
    Wheel(0, SMouseInput::kAxisVertical);
    EXPECT_EQ(Log(), (Lines{"pan 2 d-6000 y0", "post mouse 4", "post mouse 5"}));
    // Continuous input: the other axis is locked out for 100 ms.
    Wheel(30, SMouseInput::kAxisVertical, true);
    m_clock.Advance(99);
    Wheel(120, SMouseInput::kAxisHorizontal, true);
    Wheel(120, SMouseInput::kAxisHorizontal);  // a notch is never locked
    m_clock.Advance(1);
    Wheel(120, SMouseInput::kAxisHorizontal, true);
    Wheel(30, SMouseInput::kAxisVertical, true);
    // The continuous horizontal input is dropped at 99 ms and let through at 100 ms. It then locks
    // the vertical axis in turn, so the last call leaves no line. A rotation of 120 pans 6000
    // frames as a notch but 2400 as continuous input.
    EXPECT_EQ(Log(), (Lines{"post mouse 4", "pan 2 d-6000 y0", "pan 2 d-2400 y0"}));
}

TEST_F(PlotMouse, RightButtonAndDoubleClick)
{
    Feed(SMouseInput::kRightDown, 300);
    Feed(SMouseInput::kRightUp, 300);
    Feed(SMouseInput::kRightUp, 300);
    m_model.AddPointElement(2, 3000);  // an edge tab cannot be dragged
    Feed(SMouseInput::kLeftDClick, 301);
    Feed(SMouseInput::kLeftDClick, 800);  // nothing there
    // The second right release has no press before it and sends nothing. The double-click at 301
    // still hits the tab at pixel 300.
    EXPECT_EQ(Log(), (Lines{"post mouse 0", "post mouse 1", "mouse 6 type 2"}));
}

TEST_F(PlotMouse, RecordingSendsNothingButElementsMove)
{
    m_model.AddPointElement(8, 2000);
    m_model.SetRecordingState(3, -1);
    Feed(SMouseInput::kLeftDown, 200);
    Drag(300);
    // Recording silences the events but not the drag: the grabbed handle still follows to 300 * 10
    // + 5 = 3005.
    EXPECT_EQ(m_mouse.GetGrabbedHandle()->GetElement()->GetStart(), 3005);
    Feed(SMouseInput::kLeftUp, 300);
    Wheel(120, SMouseInput::kAxisVertical);
    EXPECT_TRUE(Log().empty());
}

TEST_F(PlotMouse, CaptureLossEndsAPanButNotASelection)
{
    Feed(SMouseInput::kLeftDown, 300);
    m_mouse.OnCaptureLost();
    EXPECT_EQ(m_mouse.GetDragState(), 0);
    EXPECT_EQ(Log(), (Lines{"pan 0 d0 y0", "post mouse 2", "pan 3 d0 y0"}));
    Feed(SMouseInput::kLeftDown, 300, 100, CModifierKeys::kModShift);
    m_mouse.OnCaptureLost();
    // The pan above ended with action 3 and state 0. A selection keeps its state instead, so the
    // next motion goes on extending it without the capture.
    EXPECT_EQ(m_mouse.GetDragState(), 1);
    Drag(350, 100);
    EXPECT_EQ(Log().back(), "marker 13 1 3005-3505");
}

TEST_F(PlotMouse, HoverShapesAndOverride)
{
    m_model.AddPointElement(8, 2000);
    Feed(SMouseInput::kMotion, 200);
    // This is the hover cursor that the factory gives type 8.
    EXPECT_EQ(m_out.m_shape, 4);
    EXPECT_TRUE(m_model.FindElement(8)->GetPart(0).IsHot());
    Feed(SMouseInput::kMotion, 400, 100, CModifierKeys::kModShift);
    EXPECT_EQ(m_out.m_shape, Plot::CPlotMouse::kShapeSelect);
    Feed(SMouseInput::kMotion, 400);
    EXPECT_EQ(m_out.m_shape, Plot::CPlotMouse::kShapeNormal);
    m_model.SetCursorOverride(true);
    Feed(SMouseInput::kMotion, 410);
    EXPECT_EQ(m_out.m_shape, Plot::CPlotMouse::kShapeVertical);
}

// Works without the fixture, because the PlotMouse constructor adds a curve. The clock is
// registered by hand for the same reason.
TEST(PlotMouseEmpty, WithoutACurveTheMouseIsIgnored)
{
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> useClock{clock};
    Plot::CPlotModel model;
    CMouseRecorder out;
    Plot::CPlotMouse mouse(model, out);
    for (auto kind : {SMouseInput::kLeftDown, SMouseInput::kRightDown, SMouseInput::kWheel, SMouseInput::kEnter}) {
        SMouseInput in;
        in.kind = kind;
        // Not zero, since a wheel record without rotation sends nothing even with a curve and
        // would prove nothing.
        in.rotation = 120;
        mouse.OnMouse(in);
    }
    EXPECT_TRUE(out.m_log.empty());
    EXPECT_FALSE(out.m_capture);
    EXPECT_FALSE(mouse.IsPointerInside());
}

}  // namespace
