/*
 * Checks the conversions between a preset's parameter array, its short summary of levels and its
 * detail block. Deriving maps parameter ranges to levels, and expanding writes one representative
 * value for each level, so a round trip keeps levels but not exact parameters. The cases sit on
 * the range borders, and outputs are filled beforehand where it matters which fields a function
 * writes.
 */
#include <gtest/gtest.h>

#include "kivo/product/vocabulary/PresetSettings.h"

using namespace Kivo::Product;

TEST(PresetSettings, Defaults)
{
    SPresetBlocks p;
    const TPresetParams params = {0, 127, 127, 0, 0, 0, 59, 127, 30, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(p.m_params, params);
    EXPECT_EQ(p.m_details.m_detailParams, params);
    EXPECT_EQ(p.m_summary, TPresetSummary{});
    // Follows from the defaults: parameters 10 and 11 are 0 and 12 is 127, which GetDetailMode
    // maps to 6.
    EXPECT_EQ(p.m_details.m_detail3, 6);
    EXPECT_EQ(p.m_details.m_detail1, 0);
    SCategoryPair pair{5, 3};
    PresetSettings::InitCategoryPair(pair);
    EXPECT_EQ(pair, (SCategoryPair{0, 0}));
}

TEST(PresetSettings, DeriveSummary)
{
    SPresetBlocks p;
    TPresetSummary s;
    PresetSettings::DeriveSummary(p.m_params, s);
    // Entry 3 becomes 1 even for default parameters, so a derived summary differs from the
    // all-zero one of a new preset.
    EXPECT_EQ(s, (TPresetSummary{0, 0, 0, 1, 0, 0, 0, 0, 0}));

    struct Case { int idx; int32_t value; int sIdx; int32_t expected; };
    // Parameter 4 rises through its levels at 32 and 127, and -1 lands on the top level. Parameter
    // 12 runs the other way: above 100 is level 0, 51 to 100 is level 1, and 50 or less is level
    // 2.
    const Case cases[] = {
        {4, 31, 4, 0}, {4, 32, 4, 1}, {4, 126, 4, 1}, {4, 127, 4, 2}, {4, -1, 4, 2},
        {12, 101, 5, 0}, {12, 100, 5, 1}, {12, 51, 5, 1}, {12, 50, 5, 2},
        {3, 22, 1, 0}, {3, 23, 1, 1}, {3, 39, 1, 2}, {3, 50, 1, 3},
    };
    for (const auto& c : cases) {
        TPresetParams params = p.m_params;
        params[c.idx] = c.value;
        PresetSettings::DeriveSummary(params, s);
        EXPECT_EQ(s[c.sIdx], c.expected) << c.idx << "=" << c.value;
    }
    TPresetParams params = p.m_params;
    // With parameter 2 at its default of 127 the first summary entry stayed 0. Once it is 0,
    // parameter 1 decides, with the border between 75 and 76.
    params[2] = 0;
    params[1] = 75;
    PresetSettings::DeriveSummary(params, s);
    EXPECT_EQ(s[0], 2);
    params[1] = 76;
    PresetSettings::DeriveSummary(params, s);
    EXPECT_EQ(s[0], 1);
}

TEST(PresetSettings, ExpandSummary)
{
    TPresetParams defaults, p;
    PresetSettings::InitParams(defaults);
    TPresetSummary s{};  // s[3] = 0: blocks 4, 10, 12, 14, 16 stay at their defaults
    // Levels are set here although entry 3 is 0, to show that they are then ignored.
    s[4] = 2;
    s[5] = 2;
    PresetSettings::ExpandSummary(s, p);
    for (int i : {4, 10, 12, 14, 16}) EXPECT_EQ(p[i], defaults[i]) << i;
    EXPECT_EQ(p[3], 11);

    s = {1, 2, 0, 1, 1, 1, 0, 0, 0};
    PresetSettings::ExpandSummary(s, p);
    // The written values lie inside the ranges of their levels: 43 is between 39 and 50 and
    // derives back to level 2, and 65 is between 51 and 100 and gives level 1.
    EXPECT_EQ(p[1], 102);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 43);
    EXPECT_EQ(p[4], 32);
    EXPECT_EQ(p[10], 0);
    EXPECT_EQ(p[14], 3);
    EXPECT_EQ(p[12], 65);
    EXPECT_EQ(p[16], 63);

    // Expanding a derived summary keeps each value's level.
    for (TPresetSummary src : {TPresetSummary{2, 3, 0, 1, 2, 2, 0, 0, 0}, TPresetSummary{0, 1, 0, 1, 1, 0, 0, 0, 0}}) {
        TPresetSummary back;
        PresetSettings::ExpandSummary(src, p);
        PresetSettings::DeriveSummary(p, back);
        EXPECT_EQ(back, src);
    }
}

TEST(PresetSettings, DeriveDetails)
{
    struct Case { int32_t p10, p11, p12; int32_t mode; };
    const Case modes[] = {{0, 0, 127, 6}, {0, 0, 1, 2}, {0, 1, 1, 1}, {0, 2, 1, 0}, {6, 0, 1, 3},
                          {7, 0, 1, 5}, {7, 3, 1, 4}, {3, 0, 1, 1}};
    for (const auto& c : modes) EXPECT_EQ(PresetSettings::GetDetailMode(c.p10, c.p11, c.p12), c.mode);

    TPresetParams p;
    PresetSettings::InitParams(p);
    p[12] = 120;
    p[14] = 3;
    p[4] = 127;
    p[3] = 40;
    p[2] = 0;
    SPresetDetails d;
    // Preset so that untouched fields can be told from written ones: m_detail4 and m_detailFlagC
    // survive the call, while flags A and B are cleared.
    d.m_detail4 = 9;
    d.m_detailFlagA = d.m_detailFlagB = d.m_detailFlagC = true;
    PresetSettings::DeriveDetails(p, d);
    EXPECT_EQ(d.m_detailParams, p);
    // The last triple starts at parameter 12 and would climb past the range, so its second and
    // third values stop at 127.
    EXPECT_EQ(d.m_detailTriples, (std::array<int32_t, 9>{40, 40, 40, 0, 0, 0, 120, 127, 127}));
    EXPECT_EQ(d.m_detail2, 3);
    EXPECT_EQ(d.m_detail1, 1);
    EXPECT_EQ(d.m_detail3, 2);
    EXPECT_EQ(d.m_detail4, 9);
    EXPECT_FALSE(d.m_detailFlagA);
    EXPECT_FALSE(d.m_detailFlagB);
    EXPECT_TRUE(d.m_detailFlagC);

    p[12] = 60;
    p[14] = 1;
    PresetSettings::DeriveDetails(p, d);
    // With parameter 14 at 1 the triple climbs in steps of 8: 60, 68, 76. With 4 it stays at 60.
    EXPECT_EQ(d.m_detailTriples[7], 68);
    EXPECT_EQ(d.m_detailTriples[8], 76);
    p[14] = 4;
    PresetSettings::DeriveDetails(p, d);
    EXPECT_EQ(d.m_detailTriples[7], 60);
}
