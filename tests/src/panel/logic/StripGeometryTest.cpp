// The size text, the keyboard's share of the top panel, the volume position and the rows and
// spans of the strips above the keyboard, against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/panel/logic/StripGeometry.h"

TEST(StripGeometry, FormatSize)
{
    struct SCase {
        uint32_t bytes;
        bool noPrefix;
        const char* text;
    };
    const SCase cases[] = {
        {0, false, "Size n/a"},          {0, true, "n/a"},
        {500, false, "Size 0 KB"},       {1023, false, "Size 0 KB"},
        {1536, false, "Size 1 KB"},      {1536, true, "1 KB"},
        {1023999, false, "Size 999 KB"}, {1024000, false, "Size 1.0 MB"},
        {2000000, false, "Size 1.9 MB"}, {2000000, true, "1.9 MB"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.text, FormatSize(c.bytes, c.noPrefix)) << c.bytes;
}

TEST(StripGeometry, KeyboardWidth)
{
    using Strip::SGroupBox;
    // trunc(20 × 1.5) = 30 per shown group.
    EXPECT_EQ(1600 - (100 + 30) - (150 + 30) - (120 + 30),
              Strip::KeyboardWidth(1600, {SGroupBox{true, 100}, SGroupBox{true, 150}, SGroupBox{true, 120}}, 1.5));
    EXPECT_EQ(1600 - (150 + 20), Strip::KeyboardWidth(1600, {SGroupBox{false, 100}, SGroupBox{true, 150}, SGroupBox{false, 120}}, 1.0));
    // All hidden: the whole width.
    EXPECT_EQ(1234, Strip::KeyboardWidth(1234, {}, 2.0));
    // Never below 700.
    EXPECT_EQ(700, Strip::KeyboardWidth(800, {SGroupBox{true, 100}, SGroupBox{true, 150}, SGroupBox{true, 120}}, 1.0));
    EXPECT_EQ(700, Strip::KeyboardWidth(300, {}, 1.0));
    // trunc(20 × 1.33) = 26.
    EXPECT_EQ(1000 - (100 + 26), Strip::KeyboardWidth(1000, {SGroupBox{true, 100}, {}, {}}, 1.33));
}

TEST(StripGeometry, VolumePositionRoundsToTheNearestStep)
{
    for (int position = 0; position <= 100; ++position)
        EXPECT_EQ(position, Strip::VolumePosition(float(position) / 100.0f, 100)) << position;
    EXPECT_EQ(80, Strip::VolumePosition(0.8, 100));
    EXPECT_EQ(0, Strip::VolumePosition(-0.5, 100));
    EXPECT_EQ(100, Strip::VolumePosition(3.0, 100));
}

TEST(StripGeometry, LevelRows)
{
    // h - trunc((dB + 20) × h / 34 + 0.5), worked out for h = 50 and 100.
    struct SCase {
        double db;
        int h;
        int y;
    };
    const SCase cases[] = {
        {12, 50, 3},   {6, 50, 12},   {0, 50, 21},   {-6, 50, 29},  {-12, 50, 38},  {-18, 50, 47},
        {12, 100, 6},  {6, 100, 24},  {0, 100, 41},  {-6, 100, 59}, {-12, 100, 76}, {-18, 100, 94},
        {13, 50, 1},   {14.5, 50, 1}, {-20, 50, 50}, {-25, 50, 50},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.y, Strip::LevelToY(std::pow(10.0, c.db / 20.0), c.h)) << c.db << " dB at h " << c.h;
    const std::array<int, 6> rows50 = Strip::GridRows(50);
    const std::array<int, 6> expect50 = {3, 12, 21, 29, 38, 47};
    EXPECT_EQ(expect50, rows50);
    // The limits: infinite at the top row, zero at the bottom, NaN and negatives nowhere.
    EXPECT_EQ(1, Strip::LevelToY(std::numeric_limits<double>::infinity(), 50));
    EXPECT_EQ(50, Strip::LevelToY(0.0, 50));
    EXPECT_EQ(Strip::kNoRow, Strip::LevelToY(std::numeric_limits<double>::quiet_NaN(), 50));
    EXPECT_EQ(Strip::kNoRow, Strip::LevelToY(0.0 * std::numeric_limits<double>::infinity(), 50));
    EXPECT_EQ(Strip::kNoRow, Strip::LevelToY(-1.0, 50));
}

TEST(StripGeometry, GainRows)
{
    const double nineDb = std::pow(10.0, 9.0 / 20.0);
    EXPECT_EQ(0, Strip::GainToY(nineDb, 50, 9));
    EXPECT_EQ(25, Strip::GainToY(1.0, 50, 9));
    EXPECT_EQ(50, Strip::GainToY(1.0 / nineDb, 50, 9));
    EXPECT_EQ(50, Strip::GainToY(1.0, 100, 9));
    // No finite row for a zero gain: just outside the strip, never a wrapped integer.
    EXPECT_EQ(51, Strip::GainToY(0.0, 50, 9));
}

TEST(StripGeometry, SpreadKeys)
{
    // 61 keys over 600 pixels: 9 each, and the single-precision fraction 0.836... adds a
    // pixel 50 times, so the last key ends one short of x1.
    const std::vector<Strip::SSpan> spans = Strip::SpreadKeys(40, 640, 61);
    ASSERT_EQ(61u, spans.size());
    int extra = 0;
    for (size_t j = 0; j < spans.size(); ++j) {
        const int width = spans[j].m_xe - spans[j].m_xs;
        EXPECT_TRUE(width == 9 || width == 10) << j;
        extra += width - 9;
        if (j > 0) {
            EXPECT_EQ(spans[j - 1].m_xe, spans[j].m_xs) << j;
        }
    }
    EXPECT_EQ(50, extra);
    EXPECT_EQ(40, spans.front().m_xs);
    EXPECT_EQ(40 + 599, spans.back().m_xe);
    // An exact share has no extra pixels.
    const std::vector<Strip::SSpan> even = Strip::SpreadKeys(0, 120, 12);
    EXPECT_EQ(120, even.back().m_xe);
    EXPECT_TRUE(Strip::SpreadKeys(0, 100, 0).empty());
}
