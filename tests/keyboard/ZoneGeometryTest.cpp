// Zone bars, the focused zone's border handles, the sample-button row and the rubber band.
#include <gtest/gtest.h>

#include "KeyboardFixture.h"
#include "keyboard/KeyboardPanelBase.h"

namespace KbdTest {
namespace {

using Kbd::SPoint;
using Kbd::SRect;

// Tests the geometry and hit tests of the panel base directly, without mouse events. The outlines
// are computed in the constructor because the expected positions are read from them through S().
class ZoneGeometryTest : public CKeyboardFixture {
protected:
    ZoneGeometryTest() : m_base(*m_engine) { G().ComputeShapes(); }
    Kbd::CKeyGeometry& G() { return m_base.GetGeometry(); }
    const Kbd::SKeyShape& S(int key) { return G().GetShape(key); }
    Kbd::CKeyboardPanelBase m_base;
};

TEST_F(ZoneGeometryTest, ZoneBarsReachTheBlackNeighboursAtNotchedEnds)
{
    const int g = G().GetMargin();
    // A white end key with a black neighbour on its outer side takes that neighbour's edge, moved
    // by the margin: a bar from 62 starts at the right edge of 61 minus g. Other ends use their
    // own outline, as 64 does, which has the white 65 beside it, and as the black keys 61 and 63
    // do.
    const struct {
        const char* what;
        int low, high;
        int x0, x1;
    } cases[] = {
        {"D to E: both ends notched", 62, 64, S(61).pt[7].x - g, S(64).pt[7].x},
        {"C to D", 60, 62, S(60).pt[0].x, S(63).pt[0].x + g},
        {"F0 at the low end", 17, 19, S(17).pt[0].x, S(20).pt[0].x + g},
        {"black ends", 61, 63, S(61).pt[0].x, S(63).pt[7].x},
        {"C8 at the high end", 107, 108, S(106).pt[7].x - g, S(108).pt[7].x},
    };
    for (const auto& c : cases) {
        const SRect bar = G().GetZoneBar(c.low, c.high);
        EXPECT_EQ(c.x0, bar.x) << c.what;
        EXPECT_EQ(c.x1 - c.x0, bar.width) << c.what;
        // With the default metrics the bar covers rows 20 to 32. Other tests here rely on that
        // when they probe a header at row 25.
        EXPECT_EQ(20, bar.y) << c.what;
        EXPECT_EQ(13, bar.height) << c.what;
    }
}

TEST_F(ZoneGeometryTest, WithoutAFocusedZoneThereAreNoHandles)
{
    MakeZones({{60, 58, 62}});
    // Ends any focus the setup left behind, so the zone exists but has no frame.
    P().ClearFocus();
    m_engine->BuildLayout(P());
    int y = -5;
    EXPECT_FALSE(m_base.GetFocusFrameTop(SPoint{0, 0}, y));
    // Probes every third pixel of the whole keyboard, so a handle left anywhere by mistake would
    // be found, not just one at the zone's own ends.
    for (int x = 0; x < 1400; x += 3)
        for (int yy = 0; yy < 100; yy += 3)
            ASSERT_EQ(2, m_base.GetBorderAt(SPoint{x, yy})) << x << "," << yy;
    // The same point is on a zone's header but not on the focused zone's, which tells the two
    // questions apart.
    EXPECT_FALSE(m_base.IsOnFocusZoneHeader(SPoint{S(60).pt[8].x, 25}));
    EXPECT_TRUE(m_base.IsOnZoneHeader(SPoint{S(60).pt[8].x, 25}));
}

TEST_F(ZoneGeometryTest, BorderHandlesOfTheFocusedZoneWithTheirSlack)
{
    MakeZones({{60, 58, 62}});
    P().FocusNote(60, false);
    m_engine->BuildLayout(P());
    // The handles are h pixels wide and stand outside the zone's top corners. The low one covers
    // t.x - h + 1 to t.x and the high one u.x to u.x + h - 1, and each accepts the slack s around
    // it as well.
    const int h = G().GetBarSize().width;
    const int s = G().GetBorderSlack();
    const SPoint t = S(58).pt[0];
    const SPoint u = S(62).pt[7];
    int y = -5;
    ASSERT_TRUE(m_base.GetFocusFrameTop(SPoint{}, y));
    EXPECT_EQ(t.y - h, y);
    // The rows come in pairs around the edge: t.x - h + 1 - s is the last column that still grabs
    // the low handle, and the column one further left gives 2, no handle.
    const struct {
        SPoint p;
        int side;
    } cases[] = {
        {{t.x - h + 1, t.y - h}, 0},      // the low handle's corner
        {{t.x - h + 1 - s, t.y - 1}, 0},  // its slack to the left
        {{t.x - h - s, t.y - 1}, 2},      // past the slack
        {{t.x, t.y - h - s}, 0},          // slack above
        {{u.x, u.y - h}, 1},              // the high handle's corner
        {{u.x + h - 1 + s, u.y - 1}, 1},  // its slack to the right
        {{u.x + h + s, u.y - 1}, 2},
        {{(t.x + u.x) / 2, t.y - 1}, 2},  // between the handles
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.side, m_base.GetBorderAt(c.p)) << c.p.x << "," << c.p.y;
    EXPECT_TRUE(m_base.IsOnFocusZoneHeader(SPoint{S(60).pt[8].x, 25}));
}

// Two keyboards of different key widths: whichever computed its outlines last, each grabs
// its handles with the slack of its own width.
TEST_F(ZoneGeometryTest, EachKeyboardKeepsTheHandleSlackOfItsOwnKeyWidth)
{
    MakeZones({{60, 58, 62}});
    P().FocusNote(60, false);
    m_engine->BuildLayout(P());
    Kbd::CKeyboardPanelBase wide(*m_engine);
    // Only the key width differs; the handle width is taken from the narrow keyboard. A different
    // grab range can therefore come from the slack alone.
    wide.GetGeometry().ApplyMetrics(wide.GetGeometry().MetricsForKeyWidth(40, G().GetBarSize().width));
    const struct {
        const char* what;
        Kbd::CKeyboardPanelBase& base;
        // The slack is a quarter of the key width in whole pixels: 14 / 4 gives 3 and 40 / 4 gives
        // 10.
        int slack;
    } keyboards[] = {{"narrow", m_base, 14 / 4}, {"wide", wide, 40 / 4}};
    // The first pass runs with the wide outlines computed last. The recomputation at its end makes
    // the narrow ones the latest for the second pass, so a slack shared by both keyboards would
    // fail in one of them.
    for (const char* order : {"wide computed last", "narrow computed last"}) {
        for (const auto& k : keyboards) {
            const Kbd::CKeyGeometry& g = k.base.GetGeometry();
            EXPECT_EQ(k.slack, g.GetBorderSlack()) << k.what << ", " << order;
            const int h = g.GetBarSize().width;
            const SPoint t = g.GetShape(58).pt[0];
            const SPoint u = g.GetShape(62).pt[7];
            EXPECT_EQ(0, k.base.GetBorderAt(SPoint{t.x - h + 1 - k.slack, t.y - 1})) << k.what << ", " << order;
            EXPECT_EQ(2, k.base.GetBorderAt(SPoint{t.x - h - k.slack, t.y - 1})) << k.what << ", " << order;
            EXPECT_EQ(1, k.base.GetBorderAt(SPoint{u.x + h - 1 + k.slack, u.y - 1})) << k.what << ", " << order;
            EXPECT_EQ(2, k.base.GetBorderAt(SPoint{u.x + h + k.slack, u.y - 1})) << k.what << ", " << order;
        }
        G().ComputeShapes();
    }
}

TEST_F(ZoneGeometryTest, PointBesideTheKeyboardIsNeverOnAZoneHeader)
{
    // These zones reach the lowest and the highest key, so a point just outside the keyboard is as
    // close to a header as it can get.
    MakeZones({{18, 17, 20}, {108, 100, 108}});
    m_engine->BuildLayout(P());
    // The rows 15 to 39 include the whole bar, 20 to 32, and some space on both sides of it.
    for (int y = 15; y < 40; ++y) {
        EXPECT_FALSE(m_base.IsOnZoneHeader(SPoint{S(17).pt[0].x - 1, y})) << y;
        EXPECT_FALSE(m_base.IsOnZoneHeader(SPoint{S(108).pt[7].x + 1, y})) << y;
    }
    EXPECT_TRUE(m_base.IsOnZoneHeader(SPoint{S(17).pt[0].x, 25}));
}

TEST_F(ZoneGeometryTest, SampleButtonRowCentredAndPushedLeftAtTheRightEnd)
{
    MakeZones({{60, 58, 62}, {106, 104, 108}});
    // With the stroke from MakeZones() each zone has eight, enough for a row wider than its bar.
    for (int i = 0; i < 7; ++i) {
        AddStrokeAt(60);
        AddStrokeAt(106);
    }
    Flush();
    P().FocusNote(60, false);
    m_engine->BuildLayout(P());
    // Leaves only 20 pixels right of the last key. The row of zone 106, centred over its bar,
    // would run past the panel's edge and has to move left.
    G().SetPanelSize(Kbd::SSize{S(108).pt[7].x + 20, 100});
    Kbd::SSampleButtonRow row;
    ASSERT_TRUE(G().GetSampleButtons(Layout0(), row));
    ASSERT_EQ(8, row.count);
    const SRect bar = G().GetZoneBar(58, 62);
    const int centre = (row.buttons[0].x + row.buttons[7].x + row.buttons[7].width) / 2;
    // The middle is taken from the left edge of the first button to the right edge of the last.
    // The tolerance covers the gaps around the buttons and the rounding.
    EXPECT_NEAR(bar.x + bar.width / 2, centre, row.buttons[0].height / 4 + 1) << "centred over the bar";
    // The array has more places than buttons; those after the count are empty rectangles.
    EXPECT_EQ(SRect{}, row.buttons[8]);

    P().FocusNote(106, false);
    m_engine->BuildLayout(P());
    ASSERT_TRUE(G().GetSampleButtons(Layout0(), row));
    EXPECT_EQ(G().GetPanelSize().width, row.group.x + row.group.width) << "pushed left to fit";
    // The hit tests use the same row.
    const SRect& b = row.buttons[3];
    EXPECT_EQ(3, m_base.GetStrokeAt(SPoint{b.x, b.y}));
    EXPECT_EQ(0, m_base.GetStrokePartAt(SPoint{b.x, b.y}));
    // Part 1, the indicator, starts at three times a quarter of the width, and the last pixel row
    // still belongs to the button. One row lower there is neither a sample (17) nor a part (2).
    EXPECT_EQ(1, m_base.GetStrokePartAt(SPoint{b.x + (b.width / 4) * 3, b.y + b.height - 1}));
    EXPECT_EQ(17, m_base.GetStrokeAt(SPoint{b.x, b.y + b.height}));
    EXPECT_EQ(2, m_base.GetStrokePartAt(SPoint{b.x, b.y + b.height}));
}

TEST_F(ZoneGeometryTest, LayoutOfButtonsFollowsItsFormula)
{
    Kbd::SSampleButtonRow row;
    Kbd::LayoutSampleButtons(row, SRect{100, 0, 60, 20}, 2);
    // r = (104, 4, 52, 12); h 8; w 28; step 32; x = 130 - 32 = 98.
    EXPECT_EQ((SRect{98, 6, 28, 8}), row.buttons[0]);
    EXPECT_EQ((SRect{130, 6, 28, 8}), row.buttons[1]);
    // The group starts 8 pixels before the first button and ends 4 after the last: 98 - 8 = 90,
    // and 130 + 28 + 4 = 162 = 90 + 72.
    EXPECT_EQ((SRect{90, 0, 72, 20}), row.group);
    // Sixteen buttons centred on x 30 would begin far to the left of the panel. The start is held
    // at 4 and the row runs out to the right instead, with its count unchanged.
    Kbd::LayoutSampleButtons(row, SRect{0, 0, 60, 20}, 16);
    EXPECT_EQ(4, row.buttons[0].x) << "never left of x 4";
    EXPECT_EQ(16, row.count);
}

TEST_F(ZoneGeometryTest, RubberBandFindsZonesThenRootMarkersThenSamples)
{
    MakeZones({{60, 58, 62}, {50, 48, 52}, {40, 40, 40}});
    // A disabled zone has no box in the layout, so the band can find it only by the marker on its
    // root key.
    SetRangeRaw(40, 40, 40, false);
    AddStrokeAt(60);
    Flush();
    P().FocusNote(60, false);
    m_engine->BuildLayout(P());
    std::vector<int> keys;
    m_base.GetZonesInRect(SRect{0, 0, 2000, 200}, keys);
    EXPECT_EQ((std::vector<int>{50, 60, 40}), keys) << "boxes in layout order, then the disabled root";
    // A rectangle of 3 by 3 pixels around the marker's centre is enough to find the disabled root.
    // The vector still holds the earlier result, which the call must replace and not extend.
    m_base.GetZonesInRect(SRect{S(40).pt[8].x - 1, S(40).pt[8].y - 1, 3, 3}, keys);
    EXPECT_EQ((std::vector<int>{40}), keys);
    std::vector<int> indices;
    m_base.GetZonesInRect(SRect{0, 0, 2000, 15}, keys);
    EXPECT_TRUE(keys.empty()) << "the row above the bars holds no zone";
    // Rows 0 to 14 lie above the bars, where the sample buttons are. The same rectangle that finds
    // no zone finds both strokes of the focused one.
    m_base.GetStrokesInRect(SRect{0, 0, 2000, 15}, indices);
    EXPECT_EQ((std::vector<int>{0, 1}), indices);
}

}  // namespace
}  // namespace KbdTest
