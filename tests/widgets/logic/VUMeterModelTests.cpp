/*
 * Pins down the level meter's arithmetic and its behaviour over time. The scale tests call static
 * functions that turn decibels into pixels, zones and bar geometry, and pixels back into decibels.
 * The model tests drive a meter in its working order: AddLevels queues records, Tick uses them up
 * and moves bar and peak, and the getters then show the result. Each test builds its own meter, so
 * no state passes from one to the next. A small change in rounding or timing is enough to fail
 * them.
 */
#include <gtest/gtest.h>

#include "widgets/logic/VUMeterModel.h"

using Widgets::CVUMeterModel;

TEST(VUMeterScale, LevelToPixelsTruncatesAfterEachSegment)
{
    struct SCase {
        float level;
        int height;
        int pixels;
    };
    // The scale has three straight segments: -60 to -48 dB takes 10% of the height, -48 to -12 dB
    // the next 40% and -12 to 0 dB the last 50%. At 300 pixels they end at 30, 150 and 300. Levels
    // under -60 dB give 0.
    const SCase cases[] = {
        {-60.0f, 300, 0},   {-70.0f, 300, 0},   {-59.99f, 300, 0}, {-48.0f, 300, 30}, {-12.0f, 300, 150},
        {0.0f, 300, 300},   {-54.0f, 300, 15},  {-30.0f, 300, 90},
        // 29.4 -> 29, then 29 + 58.8 -> 87 (88 without the first truncation).
        {-30.0f, 294, 87},
        // 29, 146.6 -> 146, 146 + 73.5 -> 219 (220 without).
        {-6.0f, 294, 219},  {-48.0f, 294, 29},  {-12.0f, 294, 146}, {0.0f, 294, 293},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CVUMeterModel::LevelToPixels(c.level, c.height), c.pixels) << c.level << " dB at " << c.height;
}

TEST(VUMeterScale, PixelsToLevelInvertsTheScale)
{
    EXPECT_FLOAT_EQ(CVUMeterModel::PixelsToLevel(0, 300), -60.0f);
    EXPECT_FLOAT_EQ(CVUMeterModel::PixelsToLevel(30, 300), -48.0f);
    EXPECT_FLOAT_EQ(CVUMeterModel::PixelsToLevel(150, 300), -12.0f);
    // EXPECT_FLOAT_EQ allows only a few units in the last place, which is next to nothing around
    // zero, so this end needs an absolute tolerance.
    EXPECT_NEAR(CVUMeterModel::PixelsToLevel(300, 300), 0.0f, 1e-4);
    for (int height : {60, 294, 300, 1000}) {
        // Steps of 0.5 are exact in binary, so the level gathers no rounding error over the loop.
        for (float level = -59.5f; level < 0.0f; level += 0.5f) {
            const int pixels = CVUMeterModel::LevelToPixels(level, height);
            const float back = CVUMeterModel::PixelsToLevel(pixels, height);
            // Each of the three truncations loses under a pixel, at most the steepest
            // segment's dB per pixel.
            EXPECT_LE(back, level + 1e-3f) << level << " at " << height;
            // At 300 pixels the lowest segment has 30 pixels for 12 dB, or 0.4 dB per pixel, so
            // the result may lie 1.2 dB low; at 60 pixels it may lie 6 dB low.
            EXPECT_GE(back, level - 3 * 12.0f / (0.1f * height)) << level << " at " << height;
        }
    }
}

TEST(VUMeterScale, Zones)
{
    // Zones 4, 3 and 2 include their lower limits of 0, -1 and -6 dB. Zone 1 excludes its own:
    // exactly -60 dB is already zone 0.
    const std::pair<float, int> cases[] = {{3.0f, 4},    {0.0f, 4},    {-0.5f, 3},  {-1.0f, 3},   {-1.01f, 2},
                                           {-6.0f, 2},   {-6.01f, 1},  {-59.9f, 1}, {-60.0f, 0}, {-120.0f, 0}};
    for (const auto& [level, zone] : cases)
        EXPECT_EQ(CVUMeterModel::GetZone(level), zone) << level;
}

TEST(VUMeterScale, Geometry)
{
    const auto tall = CVUMeterModel::Geometry(60, 400);
    EXPECT_EQ(tall.m_barHeight, 294);
    EXPECT_EQ(tall.m_barBottom, 360);
    EXPECT_EQ(tall.m_barTop, 66);
    EXPECT_EQ(tall.m_halfWidth, 8);  // trunc(40 * 0.44 * 0.5) = trunc(8.8)
    // The truncations put 0 dB at 293 pixels instead of 294, so its line is at 67, one pixel below
    // the bar top at 66.
    EXPECT_EQ(tall.m_y0, 360 - 293);
    EXPECT_EQ(tall.m_y6, 360 - 219);
    EXPECT_EQ(tall.ChannelLeft(0), 21);
    EXPECT_EQ(tall.ChannelRight(0), 27);
    EXPECT_EQ(tall.ChannelLeft(1), 39);
    EXPECT_EQ(tall.ChannelRight(1), 45);
    EXPECT_EQ(CVUMeterModel::Geometry(60, 40).m_halfWidth, 8);
    EXPECT_EQ(CVUMeterModel::Geometry(60, 39).m_halfWidth, 16);  // trunc(40 * 0.8 * 0.5)
    // 400 - 294 leaves 106 pixels outside the bar, so 107 is the first height with a bar pixel.
    EXPECT_FALSE(CVUMeterModel::Geometry(60, 106).HasBars());
    EXPECT_TRUE(CVUMeterModel::Geometry(60, 107).HasBars());
}

TEST(VUMeterModel, HistoryKeepsTheNewestHundredInRecordOrder)
{
    CVUMeterModel meter;
    // AddLevels takes the RMS pair first, but a record stores the peaks first: i = 129 gives peaks
    // -139 and -140, then RMS -159 and -160. Records 0 to 29 drop out, so the loudest peak left is
    // -10 - 30 = -40.
    for (int i = 0; i < 130; ++i)
        meter.AddLevels(-30.0f - i, -31.0f - i, -10.0f - i, -11.0f - i);
    ASSERT_EQ(meter.GetHistory().size(), 100u);
    const CVUMeterModel::TRecord newest{-139.0f, -140.0f, -159.0f, -160.0f};
    EXPECT_EQ(meter.GetHistory().front(), newest);
    EXPECT_FLOAT_EQ(meter.GetHistory().back()[0], -40.0f);  // record 30
    meter.Tick();
    EXPECT_TRUE(meter.GetHistory().empty());
    // The loudest peak of all records, per channel; RMS is not shown.
    EXPECT_FLOAT_EQ(meter.GetChannel(0).m_bar, -40.0f);
    EXPECT_FLOAT_EQ(meter.GetChannel(1).m_bar, -41.0f);
}

TEST(VUMeterModel, BarRisesAtOnceAndFallsTwoDecibelsPerTick)
{
    CVUMeterModel meter;
    meter.AddLevels(-90.0f, -90.0f, -3.0f, -20.0f);
    meter.Tick();
    EXPECT_FLOAT_EQ(meter.GetChannel(0).m_bar, -3.0f);
    EXPECT_FLOAT_EQ(meter.GetChannel(1).m_bar, -20.0f);
    const float falls[] = {-5.0f, -7.0f, -9.0f};
    for (float expected : falls) {
        meter.AddLevels(-90.0f, -90.0f, -50.0f, -50.0f);
        meter.Tick();
        EXPECT_FLOAT_EQ(meter.GetChannel(0).m_bar, expected);
    }
    meter.AddLevels(-90.0f, -90.0f, -1.0f, -50.0f);
    meter.Tick();
    EXPECT_FLOAT_EQ(meter.GetChannel(0).m_bar, -1.0f);
}

TEST(VUMeterModel, PeakHoldsFourteenTicksThenFallsFaster)
{
    CVUMeterModel meter;
    meter.AddLevels(-90.0f, -90.0f, -10.0f, -10.0f);
    meter.Tick();
    EXPECT_FLOAT_EQ(meter.GetChannel(0).m_peak, -10.0f);
    EXPECT_EQ(meter.GetChannel(0).m_holdTicks, 14);
    auto quietTick = [&meter] {
        meter.AddLevels(-90.0f, -90.0f, -100.0f, -100.0f);
        meter.Tick();
    };
    // The bar falls 2 dB on each of these ticks, down to -38, while the peak stays where it was.
    for (int i = 0; i < 14; ++i) {
        quietTick();
        EXPECT_FLOAT_EQ(meter.GetChannel(0).m_peak, -10.0f) << i;
    }
    // The drop grows by 0.15 dB per tick: 0.3, 0.45, 0.6, then 0.75.
    const float expected[] = {-10.3f, -10.75f, -11.35f, -12.1f};
    for (float peak : expected) {
        quietTick();
        EXPECT_NEAR(meter.GetChannel(0).m_peak, peak, 1e-4) << peak;
    }
    // A bar above the falling peak takes it up at once and holds again.
    meter.AddLevels(-90.0f, -90.0f, -4.0f, -4.0f);
    meter.Tick();
    EXPECT_FLOAT_EQ(meter.GetChannel(0).m_peak, -4.0f);
    EXPECT_EQ(meter.GetChannel(0).m_holdTicks, 14);
    EXPECT_FLOAT_EQ(meter.GetChannel(0).m_fallSpeed, 1.0f);
}

TEST(VUMeterModel, SilenceAfterSixtyEmptyTicks)
{
    CVUMeterModel meter;
    meter.AddLevels(-90.0f, -90.0f, -10.0f, -12.0f);
    meter.Tick();
    // The tick with data leaves the counter at 0, so it reads 61 after this loop and the levels
    // are cleared on the next empty tick.
    for (int i = 0; i < 61; ++i)
        meter.Tick();
    // Without new data the bar stands still until the silence rule.
    EXPECT_FLOAT_EQ(meter.GetChannel(0).m_bar, -10.0f);
    EXPECT_EQ(meter.GetSilenceTicks(), 61);
    meter.Tick();
    EXPECT_FLOAT_EQ(meter.GetChannel(0).m_bar, CVUMeterModel::kSilent);
    EXPECT_FLOAT_EQ(meter.GetChannel(1).m_peak, CVUMeterModel::kSilent);
    EXPECT_EQ(meter.GetChannel(0).m_holdTicks, 0);
}

TEST(VUMeterModel, ResetAndChannelCount)
{
    CVUMeterModel meter;
    meter.AddLevels(-1.0f, -1.0f, -1.0f, -1.0f);
    meter.Tick();
    // This record is left unticked so that Reset has a filled history to empty.
    meter.AddLevels(-1.0f, -1.0f, -1.0f, -1.0f);
    meter.SetHoldMax(true);
    meter.Reset();
    EXPECT_TRUE(meter.GetHistory().empty());
    // The recording mark of a take goes with the reset.
    EXPECT_FALSE(meter.GetHoldMax());
    EXPECT_FLOAT_EQ(meter.GetChannel(0).m_bar, CVUMeterModel::kSilent);
    EXPECT_FLOAT_EQ(meter.GetChannel(0).m_peak, CVUMeterModel::kSilent);
    EXPECT_EQ(meter.GetChannelCount(), 2);
    // Counts are clamped to 1 or 2 channels.
    const std::pair<int, int> counts[] = {{1, 1}, {2, 2}, {6, 2}, {0, 1}, {-3, 1}};
    for (const auto& [given, kept] : counts) {
        meter.SetChannelCount(given);
        EXPECT_EQ(meter.GetChannelCount(), kept) << given;
    }
}

TEST(VUMeterModel, DragAndWheelLevels)
{
    const auto g = CVUMeterModel::Geometry(60, 400);
    // Positions beyond either end of the bar are clamped to 0 or -60 dB. Comparing in tenths keeps
    // float noise out of the result.
    EXPECT_EQ(CVUMeterModel::ToTenths(*CVUMeterModel::DragLevel(g, g.m_barTop)), 0);
    EXPECT_EQ(CVUMeterModel::ToTenths(*CVUMeterModel::DragLevel(g, 0)), 0);
    EXPECT_EQ(CVUMeterModel::ToTenths(*CVUMeterModel::DragLevel(g, g.m_barBottom)), -600);
    EXPECT_EQ(CVUMeterModel::ToTenths(*CVUMeterModel::DragLevel(g, 1000)), -600);
    // 29 pixels on the lowest segment of 2.45 pixels per dB.
    EXPECT_NEAR(*CVUMeterModel::DragLevel(g, g.m_barBottom - 29), -60.0f + 29 / 2.45f, 1e-3f);
    EXPECT_FALSE(CVUMeterModel::DragLevel(CVUMeterModel::Geometry(60, 106), 80).has_value());
    EXPECT_FALSE(CVUMeterModel::DragLevel(CVUMeterModel::Geometry(60, 20), 10).has_value());

    struct SWheel {
        float threshold;
        int rotation;
        int delta;
        std::optional<float> result;
    };
    // One full delta moves the threshold by 1 dB and part of one moves nothing. The result is
    // clamped to -60 to 0 dB even without rotation, and a delta of zero or less gives no value.
    // INT32_MIN checks that an extreme rotation still ends at the clamp.
    const SWheel wheels[] = {
        {-40.0f, 120, 120, -39.0f}, {-40.0f, -120, 120, -41.0f}, {-40.0f, 360, 120, -37.0f},
        {-0.5f, 120, 120, 0.0f},    {-59.5f, -240, 120, -60.0f}, {-70.0f, 0, 120, -60.0f},
        {-40.0f, 60, 120, -40.0f},  {-40.0f, 120, 0, std::nullopt}, {-40.0f, 120, -120, std::nullopt},
        {-40.0f, INT32_MIN, 120, -60.0f},
    };
    for (const SWheel& w : wheels)
        EXPECT_EQ(CVUMeterModel::WheelLevel(w.threshold, w.rotation, w.delta), w.result)
            << w.threshold << " " << w.rotation << "/" << w.delta;
    // Halves round away from zero, in both directions.
    const std::pair<float, int> tenths[] = {{-40.0f, -400}, {-0.05f, -1}, {0.05f, 1}, {-12.34f, -123}, {-60.0f, -600}};
    for (const auto& [level, expected] : tenths)
        EXPECT_EQ(CVUMeterModel::ToTenths(level), expected) << level;
}
