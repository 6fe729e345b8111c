// Plot elements over a host with a linear mapping: layout, drags and hit tests.
#include <gtest/gtest.h>

#include "src/panel/graph/core/PlotElement.h"
#include "tests/src/panel/graph/core/FakeHost.h"

namespace {

using Plot::CElement;
using Plot::CElementPart;
using Plot::SHitPoint;

class ElementLayoutTest : public ::testing::Test {
protected:
    CElement& Make(int type, int32_t start, int32_t end)
    {
        Plot::CreatePlotElement(m_element, type, &m_host);
        m_element.SetRange(start, end);
        m_element.UpdateLayout();
        return m_element;
    }
    // The index of the part hit, or -1.
    int Hit(int x, int y, int row, int filter = 0, double scale = 1.0)
    {
        CElementPart* part = m_element.HitTest(SHitPoint{x, y, row}, filter, scale);
        return part ? part->GetIndex() : -1;
    }

    VaskTest::CFakeHost m_host{0, 1000};
    VaskTest::CFakeMeasure m_measure;
    Kivo::TScopedService<Plot::ITextMeasure> m_guard{m_measure};
    CElement m_element;
};

TEST_F(ElementLayoutTest, Visibility)
{
    m_host.m_range = {100, 200};
    struct SCase {
        int type;
        int32_t a, b;
        bool visible;
    } cases[] = {
        {8, 150, 150, true},  {8, 200, 200, true},  {4, 500, 500, false}, {8, 500, 500, true},  {8, 50, 50, false},
        {5, 200, 300, true},  {5, 50, 100, false},  {9, 50, 100, true},   {5, 300, 150, true},  {5, 300, 250, false},
        {9, 300, 250, true},  {13, 250, 150, true}, {5, 20, 80, false},
    };
    for (const SCase& c : cases) {
        CElement& e = Make(c.type, c.a, c.b);
        EXPECT_EQ(e.IsVisible(), c.visible) << "type " << c.type << " " << c.a << ".." << c.b;
        EXPECT_LE(e.GetLeftPixel(), e.GetRightPixel());
        EXPECT_EQ(e.GetLeftPixel(), std::min(c.a, c.b) - 100);
    }
}

TEST_F(ElementLayoutTest, OneVisibleEdgeMovesBothFrames)
{
    CElement& e = Make(8, 100, 100);
    e.GetPart(0).DragTo(300);
    EXPECT_EQ(e.GetStart(), 300);
    EXPECT_EQ(e.GetEnd(), 300);
    e.MoveTo(250, 2);
    EXPECT_EQ(e.GetStart(), 250);
    EXPECT_EQ(e.GetEnd(), 250);
    EXPECT_EQ(e.GetLeftPixel(), 250);
}

TEST_F(ElementLayoutTest, EdgeDrags)
{
    // A selection's end may pass its start; other ends stop at the start.
    CElement& sel = Make(13, 100, 200);
    sel.GetPart(2).DragTo(50);
    EXPECT_EQ(sel.GetStart(), 100);
    EXPECT_EQ(sel.GetEnd(), 50);
    EXPECT_EQ(sel.GetLeftPixel(), 50);
    EXPECT_EQ(sel.GetRightPixel(), 100);
    CElement& pair = Make(9, 100, 200);
    pair.GetPart(2).DragTo(50);
    EXPECT_EQ(pair.GetEnd(), 100);
    pair.GetPart(0).DragTo(150);
    EXPECT_EQ(pair.GetStart(), 100);
    pair.GetPart(0).DragTo(20);
    EXPECT_EQ(pair.GetStart(), 20);
    // Limits hold both frames.
    pair.SetLimits(10, 500);
    pair.GetPart(0).DragTo(0);
    EXPECT_EQ(pair.GetStart(), 10);
    pair.GetPart(2).DragTo(700);
    EXPECT_EQ(pair.GetEnd(), 500);
}

TEST_F(ElementLayoutTest, WholeElementKeepsItsLength)
{
    CElement& e = Make(9, 100, 200);
    e.SetLimits(0, 500);
    e.GetPart(1).m_dragMode = 2;
    e.GetPart(1).DragTo(450);
    EXPECT_EQ(e.GetStart(), 400);
    EXPECT_EQ(e.GetEnd(), 500);
    e.MoveTo(-50, 1);
    EXPECT_EQ(e.GetStart(), 0);
    EXPECT_EQ(e.GetEnd(), 100);
    // Other modes change nothing.
    e.MoveTo(300, 3);
    e.MoveTo(300, -1);
    EXPECT_EQ(e.GetStart(), 0);
    EXPECT_EQ(e.GetEnd(), 100);
    // No overflow at the ends of the frame range.
    CElement& wide = Make(13, 100, -100);
    wide.MoveTo(0, 1);
    EXPECT_EQ(wide.GetEnd() - wide.GetStart(), -200);
}

TEST_F(ElementLayoutTest, RegionHits)
{
    // The play cursor draws inverted: never hit.
    Make(1, 150, 150);
    EXPECT_EQ(Hit(150, 30, 0), -1);
    // An ordinary region: inside a channel row within its pixels.
    Make(5, 100, 200);
    EXPECT_EQ(Hit(150, 30, 0), 1);
    EXPECT_EQ(Hit(200, 30, 1), 1);
    EXPECT_EQ(Hit(201, 30, 0), -1);
    EXPECT_EQ(Hit(150, 10, -1), -1);
    // A labelled region: only in its strip above the rows, within 5 pixels.
    CElement& pair = Make(9, 100, 200);
    pair.GetPart(1).m_drawnRects[0] = {0, 0, 1000, 20};
    EXPECT_EQ(Hit(100, 10, -1), 1);  // part 1 before the equally near part 0
    EXPECT_EQ(Hit(96, 10, -1), 1);
    EXPECT_EQ(Hit(205, 10, -1), 1);
    EXPECT_EQ(Hit(206, 10, -1), 2);  // the STOP marker's line
    EXPECT_EQ(Hit(150, 30, 0), -1);
    EXPECT_EQ(Hit(150, 25, -1), -1);  // outside the strip
}

TEST_F(ElementLayoutTest, MarkerLineTolerance)
{
    CElement& e = Make(8, 100, 100);
    e.GetPart(0).m_labelBox = {42, 0, 58, 17};
    struct SCase {
        double scale;
        int x;
        bool hit;
    } cases[] = {{1.0, 93, true}, {1.0, 92, false}, {1.0, 107, true}, {1.0, 108, false},
                 {2.0, 85, true}, {2.0, 84, false}, {2.0, 114, true}, {2.0, 115, false}};
    for (const SCase& c : cases)
        EXPECT_EQ(Hit(c.x, 100, 0, 0, c.scale), c.hit ? 0 : -1) << "scale " << c.scale << " x " << c.x;
}

TEST_F(ElementLayoutTest, LabelZoneByAnchor)
{
    // Anchor 0: the box lies left of the line, [p - bw, p + 5).
    CElement& e = Make(9, 100, 200);
    e.GetPart(0).m_labelBox = {42, 0, 58, 17};
    e.GetPart(2).m_labelBox = {200, 0, 48, 17};
    struct SCase {
        int x;
        int y;
        int part;
    } cases[] = {{42, 10, 0},  {41, 10, -1}, {104, 10, 0}, {60, 21, 0}, {60, 22, -1},
                 {195, 10, 2}, {247, 10, 2}, {248, 10, -1}, {194, 10, -1}};
    for (const SCase& c : cases)
        EXPECT_EQ(Hit(c.x, c.y, -1), c.part) << c.x << "," << c.y;
    // Anchor 1 centres a 30-pixel box; scaled by 1.5 it is 45 wide.
    e.GetPart(0).m_labelAnchor = 1;
    e.GetPart(0).m_labelStyle = 1;
    EXPECT_EQ(Hit(85, 10, -1), 0);
    EXPECT_EQ(Hit(84, 10, -1), -1);
    EXPECT_EQ(Hit(114, 10, -1), 0);
    EXPECT_EQ(Hit(78, 10, -1, 0, 1.5), 0);
    EXPECT_EQ(Hit(77, 10, -1, 0, 1.5), -1);
    // Any other anchor uses the line test in the label zone too.
    e.GetPart(0).m_labelAnchor = 5;
    EXPECT_EQ(Hit(93, 10, -1), 0);
    EXPECT_EQ(Hit(85, 10, -1), -1);
    // Above the label box nothing is hit.
    e.GetPart(0).m_labelBox.y = 5;
    EXPECT_EQ(Hit(100, 4, -1), -1);
}

TEST_F(ElementLayoutTest, LabelZoneBottomIsScaled)
{
    // The zone ends at (box bottom) x scale + d: 27 + 5 at 1.0, 54 + 10 at 2.0.
    CElement& e = Make(8, 100, 100);
    e.GetPart(0).m_labelBox = {42, 10, 58, 17};
    EXPECT_EQ(Hit(50, 31, 0, 0, 1.0), 0);
    EXPECT_EQ(Hit(50, 32, 0, 0, 1.0), -1);
    EXPECT_EQ(Hit(50, 63, 0, 0, 2.0), 0);
    EXPECT_EQ(Hit(50, 64, 0, 0, 2.0), -1);
}

TEST_F(ElementLayoutTest, NeverDrawnMarkers)
{
    // An empty label box: the anchor test only in its 5-pixel zone, then the line test.
    Make(8, 100, 100);
    EXPECT_EQ(Hit(60, 10, 0), -1);
    EXPECT_EQ(Hit(106, 10, 0), 0);
    // The selection's right part draws nothing but is hit along its line.
    Make(13, 100, 200);
    EXPECT_EQ(Hit(205, 50, 0), 2);
    EXPECT_EQ(Hit(205, 50, 0, 1), 2);
    EXPECT_EQ(Hit(150, 50, 0), 1);
}

TEST_F(ElementLayoutTest, Filters)
{
    Make(5, 100, 200);  // visible, not draggable
    EXPECT_EQ(Hit(150, 30, 0, 0), 1);
    EXPECT_EQ(Hit(150, 30, 0, 1), -1);
    EXPECT_EQ(Hit(150, 30, 0, 2), 1);
    EXPECT_EQ(Hit(150, 30, 0, 3), -1);
    Make(13, 100, 200);  // visible and draggable
    EXPECT_EQ(Hit(150, 30, 0, 1), 1);
    EXPECT_EQ(Hit(150, 30, 0, 2), -1);
}

TEST_F(ElementLayoutTest, NearestEdge)
{
    CElement& e = Make(9, 100, 200);
    EXPECT_EQ(e.FindNearestEdge(150)->GetIndex(), 0);
    EXPECT_EQ(e.FindNearestEdge(151)->GetIndex(), 2);
    EXPECT_EQ(e.FindNearestEdge(-5000)->GetIndex(), 0);
    e.GetPart(0).m_visible = false;
    EXPECT_EQ(e.FindNearestEdge(0)->GetIndex(), 2);
    e.GetPart(2).m_visible = false;
    EXPECT_EQ(e.FindNearestEdge(0), nullptr);
}

}  // namespace
