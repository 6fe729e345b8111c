// Curve points over synthetic sources, checked against a plain reference computation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "src/panel/graph/core/Curve.h"
#include "tests/src/panel/graph/core/FakeSource.h"

namespace {

using Plot::CCurve;
using Plot::SPoint;
using Plot::SRect;
using Plot::SSegment;
using VaskTest::CFakeSource;

// Channel c starts c radians into the wave and channel 1 has half the level, so a row that read
// the wrong channel would give different points.
std::shared_ptr<CFakeSource> Sine(int channels, int frames, double period = 37.0)
{
    return std::make_shared<CFakeSource>(CFakeSource::Make(channels, frames, [=](int c, int f) {
        return float(0.8 * std::sin(2 * M_PI * f / period + c) * (c == 1 ? 0.5 : 1.0));
    }));
}

// The view and the row size have to be in place before Compute, which reads both. The curve comes
// back already computed, so a test that changes either one afterwards must call Compute again.
std::unique_ptr<CCurve> MakeCurve(std::shared_ptr<CFakeSource> source, int mode, int rows, SGraphRange view,
                                  int width = 100, int height = 100, float lo = -1.0f, float hi = 1.0f)
{
    GraphCurveSpec spec(0, 5, 1, mode);
    auto curve = std::make_unique<CCurve>(spec, source, rows);
    curve->SetView(view, lo, hi);
    curve->SetRowSize(width, height);
    curve->Compute();
    return curve;
}

// The reference: y of an amplitude as the picture maps it, computed in single precision.
int RefY(float v, float gain, int height) { return int(std::trunc(double(float(v * gain) * float(height)) * -0.5)); }

TEST(CurveTest, SampledColumnsAreBlockMinimaAndMaxima)
{
    auto source = Sine(2, 1000);
    auto curve = MakeCurve(source, 0, 2, {0, 1000}, 100, 80, -0.5f, 1.5f);
    ASSERT_EQ(curve->Count(), 200);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 100; ++c) {
            // Both start beyond the source's range of -0.8 .. 0.8, so the first sample of the
            // block replaces them.
            float lo = 2, hi = -2;
            for (int f = c * 10; f < c * 10 + 10; ++f) {
                lo = std::min(lo, source->At(r, f));
                hi = std::max(hi, source->At(r, f));
            }
            EXPECT_EQ(curve->RowPoints(r)[2 * c], (SPoint{c, RefY(lo, 1.0f, 80)})) << r << "," << c;
            EXPECT_EQ(curve->RowPoints(r)[2 * c + 1], (SPoint{c, RefY(hi, 1.0f, 80)})) << r << "," << c;
        }
    }
    // One Compute ends its reading once, however many rows it filled.
    EXPECT_EQ(source->m_endReads, 1);
}

TEST(CurveTest, ChannelModes)
{
    // Channel 1 is louder only in the second half; equal levels stay with channel 0.
    auto source = std::make_shared<CFakeSource>(CFakeSource::Make(2, 400, [](int c, int f) {
        if (f < 200)
            return c == 0 ? 0.5f : -0.5f;
        return c == 0 ? 0.25f : 0.75f;
    }));
    auto louder = MakeCurve(source, 3, 1, {0, 400}, 40, 100);
    // Channel 0 gives y -25 here and channel 1 would give +25, so the sign shows which one won the
    // tie.
    EXPECT_EQ(louder->RowPoints(0)[0].y, RefY(0.5f, 1.0f, 100));
    // 400 frames over 40 pixels make 10 frames a column, so column 30 covers frames 300 .. 309, in
    // the louder half of channel 1. Its level is constant there, so minimum and maximum agree and
    // checking the first point is enough.
    EXPECT_EQ(louder->RowPoints(0)[2 * 30].y, RefY(0.75f, 1.0f, 100));
    auto second = MakeCurve(source, 5, 1, {0, 400}, 40, 100);
    EXPECT_EQ(second->RowPoints(0)[0].y, RefY(-0.5f, 1.0f, 100));
    auto firstOnly = MakeCurve(source, 4, 1, {0, 400}, 40, 100);
    EXPECT_EQ(firstOnly->RowPoints(0)[2 * 30].y, RefY(0.25f, 1.0f, 100));
    // Zoomed in, mode 3 takes the sample of larger magnitude.
    auto zoomed = MakeCurve(source, 3, 1, {195, 205}, 40, 100);
    EXPECT_EQ(zoomed->RowPoints(0)[0].y, -(int(0.5f * 100) / 2));
    // Points are now one per frame, so index 10 is frame 205 and not column 5. The value is 0.75 x
    // 100 = 75, halved as an integer to 37 and negated.
    EXPECT_EQ(zoomed->RowPoints(0)[10].y, -(int(0.75f * 100) / 2));
}

TEST(CurveTest, ZoomedInGivesOnePointPerFrame)
{
    auto source = Sine(1, 100);
    auto curve = MakeCurve(source, 0, 1, {10, 50}, 100, 60);
    const double fpp = 40.0 / 100;
    // Both ends of the view get a point, so 40 frames give 41. At 0.4 frames per pixel frame 11
    // falls at 1 / 0.4 = 2.5, which is cut to x 2.
    ASSERT_EQ(curve->Count(), 41);
    for (int f = 10; f <= 50; ++f) {
        const SPoint p = curve->RowPoints(0)[f - 10];
        EXPECT_EQ(p.x, int((f - 10) / fpp));
        EXPECT_EQ(p.y, -(int(std::trunc(source->At(0, f) * 1.0f * 60.0f)) / 2));
    }
}

TEST(CurveTest, EnvelopeWithCycleLength)
{
    auto source = Sine(1, 10000, 100.0);
    source->SetCycleLength(100);
    // 20 frames per pixel, below the cycle: blocks of trunc(50 x 2.1) = 105 frames.
    auto curve = MakeCurve(source, 1, 1, {1000, 3000}, 100, 100);
    // Count covers the lower and the upper points together, so half of it is the number of blocks.
    const int k = curve->Count() / 2;
    ASSERT_GT(k, 0);
    EXPECT_EQ(curve->RowPoints(0)[0].x, -5);  // trunc(0 - 105 / 20)
    EXPECT_EQ(curve->RowPoints(0)[1].x, 0);
    EXPECT_EQ(curve->RowPoints(0)[2].x, 5);   // trunc(210 / 20) - 5
    // The first block starts one block length before the view, at 1000 - 105 = 895, and 895 + 21 x
    // 105 = 3100 is the 22nd value.
    EXPECT_EQ(k, 22);                         // 895 .. 3100 in steps of 105
    // Every block of 1.05 cycles spans a full period: about -0.8 .. 0.8.
    EXPECT_NEAR(curve->RowPoints(0)[3].y, 40, 1);
    // The upper points start at index 100, the row's width, and not at k = 22, so there is a gap
    // between the two halves whenever there are fewer blocks than pixels.
    EXPECT_NEAR(curve->RowPoints(0)[100 + 3].y, -40, 1);
}

TEST(CurveTest, EnvelopeLimits)
{
    auto source = Sine(1, 1000);
    GraphCurveSpec spec(0, 5, 1, 1);
    spec.m_firstLimit = 200;
    spec.m_lastLimit = 600;
    CCurve curve(spec, source, 1);
    curve.SetView({0, 1000}, -1.0f, 1.0f);
    curve.SetRowSize(100, 100);
    curve.Compute();
    // The limits are frames: at 10 frames per pixel 200 .. 600 becomes columns 20 .. 59, the last
    // limit being exclusive. That is 40 lower and 40 upper points.
    ASSERT_EQ(curve.Count(), 80);
    EXPECT_EQ(curve.RowPoints(0)[0].x, 20);
    EXPECT_EQ(curve.RowPoints(0)[39].x, 59);
    // A last limit at or before the view's first frame computes nothing.
    curve.SetView({600, 900}, -1.0f, 1.0f);
    curve.Compute();
    EXPECT_EQ(curve.Count(), 0);
}

TEST(CurveTest, CombinedEnvelopeOfSilenceIsABand)
{
    auto source = std::make_shared<CFakeSource>(CFakeSource::Constant(2, 1000, 0.0f));
    auto curve = MakeCurve(source, 2, 1, {0, 1000}, 50, 100);
    // The curve was built with one row, yet in mode 2 over this two-channel source it reports two.
    EXPECT_EQ(curve->GetRows(), 2);
    ASSERT_EQ(curve->Count(), 100);
    for (int k = 0; k < 50; ++k) {
        // Zero amplitude would put both edges at y 0; the combined envelope holds them 3 pixels to
        // either side, so silence still has a visible height.
        EXPECT_EQ(curve->RowPoints(0)[k].y, 3);
        EXPECT_EQ(curve->RowPoints(0)[50 + k].y, -3);
    }
}

TEST(CurveTest, NoDataRectangles)
{
    auto source = Sine(1, 1000);
    // The rectangles are x, y, width, height. At 10 frames per pixel the view from -100 has 100
    // empty frames, so 10 pixels on the left. In the view from 100 the data ends at (1000 - 100) /
    // 10 = 90, and the right rectangle begins one pixel earlier, at 89. A view wholly past the
    // data is reported as a left rectangle over the full width.
    struct SCase {
        SGraphRange view;
        SRect left;
        SRect right;
    } cases[] = {
        {{-100, 900}, {0, 0, 10, 40}, {}},
        {{100, 1100}, {}, {89, 0, 11, 40}},
        {{-10, 40}, {0, 0, 19, 40}, {}},    // zoomed in: from the view's frames
        {{980, 1030}, {}, {41, 0, 60, 40}},
        {{2000, 3000}, {0, 0, 100, 40}, {}},
        {{0, 1000}, {}, {}},
    };
    for (const SCase& c : cases) {
        auto curve = MakeCurve(source, 0, 1, c.view, 100, 40);
        EXPECT_EQ(curve->GetLeftNoData(), c.left) << c.view.first;
        EXPECT_EQ(curve->GetRightNoData(), c.right) << c.view.first;
    }
}

TEST(CurveTest, DegenerateViewsStayDefined)
{
    auto source = Sine(1, 1000);
    // An empty view: frames per pixel over one frame.
    auto empty = MakeCurve(source, 0, 1, {500, 500}, 100, 40);
    EXPECT_GT(empty->Count(), 0);
    // A flat amplitude range: the gain is bounded, the points saturate.
    auto flat = MakeCurve(source, 0, 1, {0, 1000}, 100, 40, 0.5f, 0.5f);
    // The gain is 2 over the amplitude span, and the span is held at 1e-6 or more, so equal bounds
    // do not divide by zero.
    EXPECT_FLOAT_EQ(flat->GetGain(), float(2.0 / 1e-6));
    // The value is widened before abs because the magnitude of INT32_MIN, which is INT32_MAX + 1,
    // does not fit in an int.
    for (int i = 0; i < flat->Count(); ++i)
        EXPECT_LE(std::abs(int64_t(flat->RowPoints(0)[i].y)), int64_t(INT32_MAX) + 1);
    auto envelope = MakeCurve(source, 1, 1, {0, 1000}, 100, 40, 1.0f, -1.0f);
    EXPECT_GT(envelope->Count(), 0);
    // A cycle far longer than the view puts the blocks' pixels far off to the left.
    source->SetCycleLength(1000000000);
    auto huge = MakeCurve(source, 1, 1, {0, 100}, 100, 40);
    EXPECT_EQ(huge->Count(), 0);
    // A cycle of one frame still walks forward.
    source->SetCycleLength(1);
    auto tiny = MakeCurve(source, 1, 1, {0, 10}, 100, 40);
    EXPECT_GT(tiny->Count(), 0);
}

TEST(CurveTest, BufferIsReusedWhileLargeEnough)
{
    auto source = Sine(1, 1000);
    auto curve = MakeCurve(source, 0, 1, {0, 1000}, 200, 40);
    // This pointer is only good for comparing while the buffer does not grow, so it is not used
    // after the width goes to 300.
    const SPoint* before = curve->RowPoints(0);
    curve->SetRowSize(100, 40);
    curve->Compute();
    EXPECT_EQ(curve->RowPoints(0), before);
    // Two points for each of 200 columns make 400. Width 100 needs only 200 of them and the
    // capacity stays; width 300 needs 600 and forces a new size.
    EXPECT_EQ(curve->GetCapacity(), 400u);
    curve->SetRowSize(300, 40);
    curve->Compute();
    EXPECT_EQ(curve->GetCapacity(), 600u);
}

TEST(CurveTest, Segments)
{
    auto source = Sine(1, 1000);
    auto curve = MakeCurve(source, 0, 1, {0, 1000}, 100, 40);
    // The input is deliberately out of order: the result is sorted by pixel, and the gaps are
    // filled with segments whose third number is 0, the last one ending at the last point's x, 99.
    curve->BuildSegments({{50, 60, 3}, {20, 30, 1}});
    EXPECT_EQ(curve->GetSegments(),
              (std::vector<SSegment>{{0, 20, 0}, {20, 30, 1}, {30, 50, 0}, {50, 60, 3}, {60, 99, 0}}));
    // An end past the last point is kept at 200 as given, and no filler follows it.
    curve->BuildSegments({{90, 200, 1}});
    EXPECT_EQ(curve->GetSegments(), (std::vector<SSegment>{{0, 90, 0}, {90, 200, 1}}));
    // Runs: each from the end of the previous one, in the segment's pen.
    curve->BuildSegments({{20, 30, 1}});
    const std::vector<Plot::SRun> runs = curve->SegmentRuns(0);
    ASSERT_EQ(runs.size(), 3u);
    // A run is pen, first index and point count. Pixel 20 starts at index 40, since a column has
    // two points, so 41 points reach from 0 to 40 inclusive. The next run starts at 40 again:
    // sharing that point keeps the line unbroken where the pen changes.
    EXPECT_EQ(runs[0], (Plot::SRun{2, 0, 41}));
    EXPECT_EQ(runs[1], (Plot::SRun{1, 40, 21}));
    EXPECT_EQ(runs[2], (Plot::SRun{2, 60, 139}));  // up to the first point at x 99
    // Nothing computed: the segments stay as they were.
    auto none = MakeCurve(source, 0, 1, {5000, 6000}, 100, 40);
    none->BuildSegments({{20, 30, 1}});
    EXPECT_TRUE(none->GetSegments().empty());
}

TEST(CurveTest, EnvelopeRunsNeedAHighlight)
{
    auto source = Sine(1, 1000);
    auto curve = MakeCurve(source, 1, 1, {0, 1000}, 100, 40);
    EXPECT_TRUE(curve->EnvelopeRun(0, false).empty());
    curve->SetHighlight(10, 20);
    const std::vector<SPoint> low = curve->EnvelopeRun(0, false);
    // The run opens with an added point at the highlight's first pixel, at the height of column
    // 10, and the column's own point follows at index 1.
    ASSERT_EQ(low.size(), 12u);
    EXPECT_EQ(low.front().x, 10);
    EXPECT_EQ(low.back().x, 20);
    EXPECT_EQ(low.front().y, curve->RowPoints(0)[10].y);
    const std::vector<SPoint> high = curve->EnvelopeRun(0, true);
    EXPECT_EQ(high[1], curve->RowPoints(0)[100 + 10]);
    curve->SetHighlight(-50, 500);
    // A highlight that reaches beyond the row is held to it: the end at 500 comes back as 100, the
    // width.
    EXPECT_EQ(curve->EnvelopeRun(0, false).back().x, 100);
}

TEST(CurveTest, PensFromTheSpec)
{
    auto source = Sine(1, 10);
    CCurve curve(GraphCurveSpec::MakeDefault(), source, 1);
    EXPECT_EQ(curve.GetLayer(), 1);
    EXPECT_EQ(curve.GetMode(), 0);
    EXPECT_EQ(curve.GetPens()[0].m_colour, (GuiColours::SRgba{234, 136, 54, 255}));
    // These are pen 0's values times 0.7 with the fraction cut: 234 x 0.7 = 163.8 gives 163.
    EXPECT_EQ(curve.GetPens()[1].m_colour, (GuiColours::SRgba{163, 95, 37, 255}));
    EXPECT_EQ(curve.GetPens()[2].m_colour, (GuiColours::SRgba{120, 128, 134, 255}));
    curve.SetColour({1, 2, 3, 255});
    for (const auto& pen : curve.GetPens())
        EXPECT_EQ(pen.m_colour, (GuiColours::SRgba{1, 2, 3, 255}));
    CCurve odd(GraphCurveSpec(9, 9, 0, 0), source, 1);
    EXPECT_EQ(odd.GetPens()[0].m_colour, (GuiColours::SRgba{65, 65, 65, 255}));
}

}  // namespace
