// The plot's mappings and channel layout, from the formulas, and their degenerate cases.
#include <gtest/gtest.h>

#include <climits>

#include "src/panel/graph/core/PlotGeometry.h"

namespace {

Plot::CPlotGeometry MakeGeometry(int width, int height, int channels, SGraphRange view = {0, 10000})
{
    Plot::CPlotGeometry g;
    g.SetClientSize(width, height);
    g.SetChannelCount(channels);
    g.SetView(view);
    g.SetAmplitudeRange(-1.05f, 1.05f);
    g.LayoutChannels();
    g.UpdateFramesPerPixel();
    return g;
}

TEST(PlotGeometry, OneChannelRectAndMappings)
{
    const Plot::CPlotGeometry g = MakeGeometry(1000, 400, 1);
    EXPECT_EQ(g.GetRect(0), (Plot::SRect{0, 60, 1001, 293}));
    EXPECT_EQ(g.GetChannelSize(), (Plot::SSize{1000, 292}));
    EXPECT_EQ(g.FrameToPixel(5000), 500);
    EXPECT_EQ(g.PixelToFrame(500), 5000);
    EXPECT_EQ(g.AmplitudeToPixel(0, 0.0f), 206);
    EXPECT_EQ(g.AmplitudeToPixel(0, 1.05f), 60);
    EXPECT_EQ(g.AmplitudeToPixel(0, -1.05f), 353);
}

TEST(PlotGeometry, ChannelHeights)
{
    const Plot::CPlotGeometry two = MakeGeometry(1000, 400, 2);
    EXPECT_EQ(two.GetChannelSize().height, 136);
    EXPECT_EQ(two.GetRect(1).y, 216);
    EXPECT_EQ(two.ChannelAt(10, 220), 1);
    EXPECT_EQ(two.ChannelAt(10, 205), -1);  // in the gap
    // Too small for the margins: the minimum, not a wrapped-around height.
    EXPECT_EQ(MakeGeometry(1000, 100, 1).GetChannelSize().height, 24);
    EXPECT_EQ(MakeGeometry(1000, -5000, 2).GetChannelSize().height, 24);
    // The bottom strip grows with the scale.
    Plot::CPlotGeometry scaled = MakeGeometry(1000, 400, 1);
    scaled.SetScale(2.0);
    scaled.LayoutChannels();
    EXPECT_EQ(scaled.GetChannelSize().height, 400 - 96 - 60);
}

TEST(PlotGeometry, EmptyViewAndZeroWidthStayFinite)
{
    // first = last, a zero-width client and extreme frames: no division by zero, and the
    // results saturate instead of wrapping.
    const Plot::CPlotGeometry empty = MakeGeometry(1000, 400, 1, {500, 500});
    EXPECT_EQ(empty.FrameToPixel(500), 0);
    EXPECT_EQ(empty.FrameToPixel(501), 1001);
    EXPECT_EQ(empty.GetFramesPerPixel(), 1.0 / 1001);
    const Plot::CPlotGeometry narrow = MakeGeometry(-1, 400, 1, {0, 100});
    EXPECT_EQ(narrow.GetRect(0).width, 0);
    EXPECT_EQ(narrow.PixelToFrame(0), 50);
    EXPECT_EQ(narrow.GetFramesPerPixel(), 100.0);
    const Plot::CPlotGeometry wide = MakeGeometry(1000, 400, 1, {INT32_MIN, INT32_MAX});
    EXPECT_EQ(wide.FrameToPixel(INT32_MAX), 1001);
    const Plot::CPlotGeometry tiny = MakeGeometry(1000, 400, 1, {0, 1});
    EXPECT_EQ(tiny.FrameToPixel(INT32_MAX), INT32_MAX);
    EXPECT_EQ(tiny.FrameToPixel(INT32_MIN), INT32_MIN);
}

TEST(PlotGeometry, SnapBelowOneFramePerPixel)
{
    // 100 frames over 1001 pixels: x snaps to the pixel of the nearest whole frame.
    const Plot::CPlotGeometry g = MakeGeometry(1000, 400, 1, {0, 100});
    EXPECT_EQ(g.Snap(15), 10);
    EXPECT_EQ(g.Snap(16), 20);
    EXPECT_EQ(MakeGeometry(1000, 400, 1).Snap(15), 15);
}

}  // namespace
