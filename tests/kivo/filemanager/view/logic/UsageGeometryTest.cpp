/*
 * Checks how amounts of free, deleted and used space become the segments of a bar, the angle of a
 * circle and the colours of the shares, and which fixed colours the list palette holds. The bar
 * and circle tests run tables of inputs through ComputeBarGeometry and ComputeCircleGeometry and
 * compare the returned structs, so no window is needed. The rows concentrate on the edges: nothing
 * at all, shares below one pixel, a full bar and areas too small to draw in. SCOPED_TRACE puts the
 * row's text into a failure message.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kivo/filemanager/view/logic/ListColourValues.h"
#include "kivo/filemanager/view/logic/UsageGeometry.h"

using namespace Kivo::FileManager::View;

namespace {

// The members with a trailing underscore are the expected segments; one written as {} is expected
// to be hidden.
struct SBarCase {
    const char* what;
    double free, deleted, used;
    bool merge;
    int w;
    SBarSegment used_, deleted_, free_;
};

TEST(UsageBarGeometry, SegmentsFollowTheShares)
{
    // With separate 30/10/60 on 200 px, used is 60 wide at 0, deleted 20 wide at 60 and free 120
    // wide at 80. A segment of one pixel pushes its successor one further: 40 used and 1 deleted
    // put free at 42 instead of 41, with 58 left up to 100.
    const SBarCase cases[] = {
        {"all zero: nothing but the border", 0, 0, 0, true, 100, {}, {}, {}},
        {"0.5 % of 100 px has no used segment", 99.5, 0, 0.5, true, 100, {}, {}, {true, 0, 100, true}},
        {"1 px used moves the next segment to x 2", 99, 0, 1, true, 100, {true, 0, 1, false}, {}, {true, 2, 98, true}},
        {"merged 30/10/60 on 200", 60, 10, 30, true, 200, {true, 0, 60, false}, {}, {true, 60, 140, true}},
        {"separate 30/10/60 on 200", 60, 10, 30, false, 200, {true, 0, 60, false}, {true, 60, 20, true},
         {true, 80, 120, true}},
        {"1 px deleted moves free by one more", 59, 1, 40, false, 100, {true, 0, 40, false}, {true, 40, 1, true},
         {true, 42, 58, true}},
        {"full", 0, 0, 100, false, 50, {true, 0, 50, false}, {}, {}},
        {"no width", 50, 0, 50, false, 0, {}, {}, {}},
    };
    for (const SBarCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SBarGeometry g = ComputeBarGeometry(c.free, c.deleted, c.used, c.merge, c.w);
        // Position, width and line count only for a shown segment, so a hidden one may hold
        // leftover numbers.
        const auto same = [](const SBarSegment& a, const SBarSegment& b) {
            return a.shown == b.shown && (!a.shown || (a.x == b.x && a.width == b.width && a.line == b.line));
        };
        EXPECT_TRUE(same(g.used, c.used_)) << g.used.x << "+" << g.used.width;
        EXPECT_TRUE(same(g.deleted, c.deleted_)) << g.deleted.x << "+" << g.deleted.width;
        EXPECT_TRUE(same(g.free, c.free_)) << g.free.x << "+" << g.free.width;
    }
}

TEST(UsageCircleGeometry, AngleAndSector)
{
    // The angle belongs to what is available, deleted space included: (50 + 25) / 100 * 360 = 270.
    struct SCase {
        const char* what;
        double free, deleted, used;
        int w, h;
        bool shares;
        double angle;
        bool sector;
    } const cases[] = {
        {"quarter used", 75, 0, 25, 29, 29, true, 270, true},
        {"deleted counts as available", 50, 25, 25, 29, 29, true, 270, true},
        {"all free: no sector", 100, 0, 0, 29, 29, true, 360, false},
        {"all zero: outline only", 0, 0, 0, 29, 29, false, 0, false},
        {"narrower than 5 px", 50, 0, 50, 4, 29, false, 0, false},
        {"lower than 5 px", 50, 0, 50, 29, 4, false, 0, false},
        {"0.4 free with 0.3 used truncates to 0 / 0", 0.4, 0, 0.3, 29, 29, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SCircleGeometry g = ComputeCircleGeometry(c.free, c.deleted, c.used, c.w, c.h);
        EXPECT_EQ(g.shares, c.shares);
        EXPECT_EQ(g.usedSector, c.sector);
        // Checked for every row, because the angle itself is compared only where shares is set and
        // 0 / 0 would otherwise go unnoticed.
        EXPECT_FALSE(std::isnan(g.angle));
        if (c.shares) {
            EXPECT_DOUBLE_EQ(g.angle, c.angle);
        }
    }
    // Even without shares the outline is placed: radius 13 gives a box of 26, one pixel in from
    // the corner.
    const SCircleGeometry g = ComputeCircleGeometry(0, 0, 0, 29, 29);
    EXPECT_EQ(g.radius, 13);
    EXPECT_EQ(g.boxX, 1);
    EXPECT_EQ(g.boxY, 1);
    EXPECT_EQ(g.boxSize, 26);
}

TEST(UsageColours, NormalAndVivid)
{
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(GetShareColour(EShare::kUsed, false), (SRgb{224, 116, 116}));
    EXPECT_EQ(GetShareColour(EShare::kFree, false), (SRgb{116, 224, 116}));
    EXPECT_EQ(GetShareColour(EShare::kDeleted, false), (SRgb{224, 224, 116}));
    EXPECT_EQ(GetShareColour(EShare::kUsed, true), (SRgb{255, 0, 0}));
    EXPECT_EQ(GetShareColour(EShare::kFree, true), (SRgb{0, 255, 0}));
    EXPECT_EQ(GetShareColour(EShare::kDeleted, true), (SRgb{255, 255, 0}));
}

TEST(ListColours, PaletteValues)
{
    const auto c = GetListColourValues(false);
    const std::pair<int, SRgb> expected[] = {
        {0, {0, 0, 0}},         {3, {255, 255, 255}}, {4, {200, 200, 200}}, {5, {0, 0, 0}},
        {6, {255, 255, 255}},   {7, {245, 245, 245}}, {8, {220, 220, 220}}, {9, {255, 118, 118}},
        {10, {255, 224, 139}},
    };
    for (const auto& [index, rgb] : expected) {
        // Asserted, not expected, since the next line dereferences the optional.
        ASSERT_TRUE(c[size_t(index)].has_value()) << index;
        EXPECT_EQ(*c[size_t(index)], rgb) << index;
    }
    EXPECT_FALSE(c[1].has_value());
    EXPECT_FALSE(c[2].has_value());
    EXPECT_FALSE(c[11].has_value()) << "the system window colour comes from the toolkit";
}

}  // namespace
