// The graph events: their types, defaults, clones and propagation.
#include <gtest/gtest.h>

#include <memory>

#include "src/panel/graph/GraphEvents.h"

namespace {

// Checks the event classes through which the graph reports curve, marker, mouse, size and play
// position changes. The tests cover the order of the type ids, the values a default-constructed
// event carries, and whether Clone keeps them. Cloning matters because wxWidgets queues a clone of
// a posted event, so a field missed by a copy would be lost on the way to its handler.
TEST(GraphEventsTest, TypesAreAllocatedInOrder)
{
    // The ids come out consecutive only if the types are allocated in this order with no other
    // event type created in between.
    EXPECT_EQ(EVT_GRAPH_MARKER, EVT_GRAPH_CURVE + 1);
    EXPECT_EQ(EVT_GRAPH_MOUSE, EVT_GRAPH_CURVE + 2);
    EXPECT_EQ(EVT_GRAPH_SIZE, EVT_GRAPH_CURVE + 3);
    EXPECT_EQ(EVT_PLAY_POS, EVT_GRAPH_CURVE + 4);
}

TEST(GraphEventsTest, Defaults)
{
    CGraphCurveEvent curve;
    CGraphMarkerEvent marker;
    CGraphMouseEvent mouse;
    CGraphSizeEvent size;
    EXPECT_EQ(curve.GetAction(), 4);
    EXPECT_EQ(marker.GetAction(), 4);
    EXPECT_EQ(mouse.GetAction(), 7);
    EXPECT_EQ(marker.GetRange(), (SGraphRange{0, 0}));
    EXPECT_EQ(size.GetSize(), (Plot::SSize{0, 0}));
    EXPECT_EQ(curve.GetEventType(), EVT_GRAPH_CURVE);
    EXPECT_EQ(size.GetEventType(), EVT_GRAPH_SIZE);
    // The casts give the list one element type. These four climb to parent windows, so a frame can
    // bind them; the play position event below stays with the handler it is sent to.
    for (wxEvent* e : {static_cast<wxEvent*>(&curve), static_cast<wxEvent*>(&marker), static_cast<wxEvent*>(&mouse),
                       static_cast<wxEvent*>(&size)})
        EXPECT_TRUE(e->ShouldPropagate());
    CPlayPosEvent play;
    EXPECT_EQ(play.GetId(), -1);
    EXPECT_EQ(play.GetEventType(), EVT_PLAY_POS);
    EXPECT_FALSE(play.ShouldPropagate());
}

TEST(GraphEventsTest, ClonesCopyEveryField)
{
    // The fields get values that differ from one another, so a field skipped or swapped by the
    // copy shows up.
    CGraphCurveEvent curve(1);
    curve.m_action = 2;
    curve.m_viewStart = 10;
    curve.m_viewEnd = 20;
    curve.m_pressFrame = 15;
    curve.m_deltaFrames = -3;
    curve.m_deltaY = 41;
    // Clone returns a new object as a wxEvent pointer; the unique_ptr takes ownership and frees
    // it.
    std::unique_ptr<CGraphCurveEvent> c(static_cast<CGraphCurveEvent*>(curve.Clone()));
    EXPECT_EQ(c->GetId(), 1);
    EXPECT_EQ(c->GetAction(), 2);
    EXPECT_EQ(c->GetViewStart(), 10);
    EXPECT_EQ(c->GetViewEnd(), 20);
    EXPECT_EQ(c->GetPressFrame(), 15);
    EXPECT_EQ(c->GetDeltaFrames(), -3);
    EXPECT_EQ(c->GetDeltaY(), 41);

    CGraphMarkerEvent marker(1);
    marker.m_elementType = 13;
    marker.m_action = 1;
    // Differs from the default range of 0, 0, so a clone that starts afresh would be noticed.
    marker.m_range = {-1, -1};
    marker.m_sourcePos = 2.5;
    std::unique_ptr<CGraphMarkerEvent> m(static_cast<CGraphMarkerEvent*>(marker.Clone()));
    EXPECT_EQ(m->GetElementType(), 13);
    EXPECT_EQ(m->GetAction(), 1);
    EXPECT_EQ(m->GetRange(), (SGraphRange{-1, -1}));
    EXPECT_EQ(m->GetSourcePos(), 2.5);

    CGraphMouseEvent mouse;
    mouse.m_x = 7;
    mouse.m_relX = 0.25;
    mouse.m_frame = 99;
    mouse.m_sourcePos = 98.5;
    mouse.m_action = 6;
    mouse.m_elementType = 9;
    mouse.m_continuous = true;
    std::unique_ptr<CGraphMouseEvent> u(static_cast<CGraphMouseEvent*>(mouse.Clone()));
    EXPECT_EQ(u->GetX(), 7);
    EXPECT_EQ(u->GetRelX(), 0.25);
    EXPECT_EQ(u->GetFrame(), 99);
    EXPECT_EQ(u->GetSourcePos(), 98.5);
    EXPECT_EQ(u->GetAction(), 6);
    EXPECT_EQ(u->GetElementType(), 9);
    EXPECT_TRUE(u->GetContinuous());

    CGraphSizeEvent size;
    size.m_size = {300, 200};
    std::unique_ptr<CGraphSizeEvent> s(static_cast<CGraphSizeEvent*>(size.Clone()));
    EXPECT_EQ(s->GetSize(), (Plot::SSize{300, 200}));

    // The address of size serves as a distinct source pointer. The test compares it and never
    // reads through it.
    CPlayPosEvent play(1, reinterpret_cast<CPnlWavePlot*>(&size));
    std::unique_ptr<CPlayPosEvent> p(static_cast<CPlayPosEvent*>(play.Clone()));
    EXPECT_EQ(p->GetKind(), 1);
    EXPECT_EQ(p->GetSource(), play.GetSource());
    // The clone must also keep the setting that stops propagation.
    EXPECT_FALSE(p->ShouldPropagate());
}

}  // namespace
