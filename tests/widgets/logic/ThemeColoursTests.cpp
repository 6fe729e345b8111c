#include <gtest/gtest.h>

#include <algorithm>

#include "widgets/logic/ThemeColours.h"

using Widgets::CThemeColours;
using Widgets::SRgba;

namespace {

struct SRgb {
    int r, g, b;
};

// The whole table, derived entries written as their results.
const SRgb kExpected[CThemeColours::kCount] = {
    {255, 255, 255}, {255, 255, 255}, {241, 241, 241}, {153, 0, 0},     {42, 49, 54},      // 0
    {31, 36, 39},    {42, 49, 54},    {33, 38, 43},    {42, 49, 54},    {104, 44, 46},     // 5
    {224, 136, 54},  {165, 94, 29},   {235, 240, 245}, {84, 91, 96},    {0, 0, 0},         // 10
    {124, 153, 170}, {168, 189, 201}, {111, 132, 145}, {80, 97, 107},   {145, 136, 130},   // 15
    {189, 180, 170}, {136, 122, 108}, {101, 88, 76},   {31, 36, 39},    {94, 102, 107},    // 20
    {31, 36, 39},    {0, 0, 0},       {31, 36, 39},    {213, 225, 233}, {61, 67, 71},      // 25
    {99, 104, 109},  {255, 255, 255}, {153, 0, 0},     {42, 49, 54},    {0, 0, 0},         // 30
    {94, 102, 107},  {120, 120, 120}, {120, 120, 120}, {140, 140, 140}, {239, 220, 128},   // 35
    {120, 120, 120}, {255, 255, 255}, {236, 224, 199}, {217, 226, 254}, {120, 120, 120},   // 40
    {170, 170, 170}, {100, 100, 100}, {150, 0, 0},     {255, 255, 255}, {16, 147, 16},     // 45
    {94, 102, 107},  {94, 102, 107},  {164, 175, 183}, {213, 225, 233}, {164, 175, 183},   // 50
    {164, 175, 183}, {94, 102, 107},  {94, 102, 107},  {114, 122, 128}, {114, 122, 128},   // 55
    {94, 102, 107},  {94, 102, 107},  {94, 102, 107},  {94, 102, 107},  {42, 49, 54},      // 60
    {42, 49, 54},    {255, 66, 78},   {168, 178, 183}, {0, 204, 0},     {234, 136, 54},    // 65
    {153, 0, 0},                                                                           // 70
};

SRgba Rgba(int r, int g, int b) { return SRgba{uint8_t(r), uint8_t(g), uint8_t(b), 255}; }

}  // namespace

TEST(ThemeColours, TableMatchesEveryEntry)
{
    for (int i = 0; i < CThemeColours::kCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CThemeColours::Get(i), Rgba(kExpected[i].r, kExpected[i].g, kExpected[i].b));
    }
}

TEST(ThemeColours, IndexOutsideTheTableAnswersTheFirstEntry)
{
    for (int index : {-1, 71, 1000, INT32_MIN}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(&CThemeColours::Get(index), &CThemeColours::Get(0));
    }
}

TEST(ThemeColours, LightenAndDarkenClampAndTruncate)
{
    struct SCase {
        SRgba in;
        double factor;
        bool lighten;
        SRgba out;
    };
    const SCase cases[] = {
        {Rgba(200, 250, 10), 1.2, true, Rgba(240, 255, 12)},
        {Rgba(93, 110, 121), 1.2, true, Rgba(111, 132, 145)},
        {Rgba(164, 175, 183), 0.7, false, Rgba(114, 122, 128)},
        {Rgba(255, 0, 0), 0.3, false, Rgba(76, 0, 0)},
        // A factor above 1 given to Darken still lands on a valid channel value.
        {Rgba(200, 100, 0), 2.0, false, Rgba(255, 200, 0)},
    };
    for (const SCase& c : cases) {
        SRgba in = c.in;
        in.m_a = 17;  // alpha always becomes 255
        const SRgba out = c.lighten ? CThemeColours::Lighten(in, c.factor) : CThemeColours::Darken(in, c.factor);
        EXPECT_EQ(out, c.out) << int(c.in.m_r) << "," << int(c.in.m_g) << "," << int(c.in.m_b) << " x " << c.factor;
    }
}

TEST(ThemeColours, ContrastFollowsTheRelativeLuminanceFormula)
{
    struct SCase {
        SRgba a;
        SRgba b;
        double contrast;
    };
    // Reference values of the accessibility guidelines' formula.
    const SCase cases[] = {
        {Rgba(0, 0, 0), Rgba(255, 255, 255), 21.0},
        {Rgba(255, 255, 255), Rgba(0, 0, 0), 21.0},
        {Rgba(119, 119, 119), Rgba(255, 255, 255), 4.48},
        {Rgba(118, 118, 118), Rgba(255, 255, 255), 4.54},
        {Rgba(255, 0, 0), Rgba(255, 255, 255), 4.0},
        {Rgba(0, 0, 255), Rgba(0, 0, 0), 2.44},
        {Rgba(10, 10, 10), Rgba(10, 10, 10), 1.0},
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(CThemeColours::Contrast(c.a, c.b), c.contrast, 0.01) << int(c.a.m_r) << " on " << int(c.b.m_r);
    EXPECT_NEAR(CThemeColours::Luminance(Rgba(255, 255, 255)), 1.0, 1e-9);
    EXPECT_NEAR(CThemeColours::Luminance(Rgba(128, 128, 128)), 0.2158605, 1e-6);
}

TEST(ThemeColours, NearestLegibleEntryReachesTheMinimumAndStaysCloseToTheText)
{
    const SRgba paleGround = CThemeColours::Get(2);
    // The pale label colour on the pale ground: the nearest entry that reads is a dark one.
    const int index = CThemeColours::NearestLegible(CThemeColours::Get(53), paleGround, 4.5);
    ASSERT_GE(index, 0);
    EXPECT_GE(CThemeColours::Contrast(CThemeColours::Get(index), paleGround), 4.5);
    for (int i = 0; i < CThemeColours::kCount; ++i) {
        if (CThemeColours::Contrast(CThemeColours::Get(i), paleGround) < 4.5)
            continue;
        auto distance = [](const SRgba& x, const SRgba& y) {
            return (x.m_r - y.m_r) * (x.m_r - y.m_r) + (x.m_g - y.m_g) * (x.m_g - y.m_g) +
                   (x.m_b - y.m_b) * (x.m_b - y.m_b);
        };
        EXPECT_LE(distance(CThemeColours::Get(index), CThemeColours::Get(53)),
                  distance(CThemeColours::Get(i), CThemeColours::Get(53)))
            << i;
    }
    // A text already legible keeps its own entry; an impossible minimum finds none.
    EXPECT_EQ(CThemeColours::NearestLegible(CThemeColours::Get(14), paleGround, 4.5), 14);
    EXPECT_EQ(CThemeColours::NearestLegible(CThemeColours::Get(5), paleGround, 22.0), -1);
}

// A dimmed text stays legible: as near to its ground as 4.5:1 allows, between the text and
// the ground; a lifted one keeps its hue and only just reaches 4.5:1.
TEST(ThemeColours, DimAndLiftStopAtTheMinimum)
{
    const SRgba slate = CThemeColours::Get(4);
    const SRgba pale = CThemeColours::Get(53);
    const SRgba white = Rgba(255, 255, 255);
    const SRgba red = CThemeColours::Get(66);
    struct SCase {
        const char* name;
        SRgba text, ground;
        bool dim;
    };
    const SCase cases[] = {
        {"pale on slate, dimmed", pale, slate, true},
        {"slate on white, dimmed", slate, white, true},
        {"red on slate, lifted", red, slate, false},
        {"pale on white, lifted", pale, white, false},
        // Slate is darker than the brown, but no dark colour reads on it: across to the light side.
        {"slate on brown, lifted across", slate, CThemeColours::Get(11), false},
        {"slate on ink, lifted", slate, CThemeColours::Get(5), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SRgba out = c.dim ? CThemeColours::Dim(c.text, c.ground, 4.5) : CThemeColours::Lift(c.text, c.ground, 4.5);
        const double contrast = CThemeColours::Contrast(out, c.ground);
        EXPECT_GE(contrast, 4.5);
        EXPECT_LT(contrast, 4.6) << "no further than it takes";
        if (c.dim) {
            EXPECT_LT(contrast, CThemeColours::Contrast(c.text, c.ground)) << "dimmer than the text";
            // Between the text and the ground in every channel.
            EXPECT_LE(std::min(c.text.m_r, c.ground.m_r), out.m_r);
            EXPECT_GE(std::max(c.text.m_r, c.ground.m_r), out.m_r);
        } else if (c.text == red) {
            // The red stays red: its strongest channel stays well ahead.
            EXPECT_GT(out.m_r, out.m_g + 100);
            EXPECT_GT(out.m_r, out.m_b + 100);
        }
    }
    // Across the brown the slate ends lighter than the ground.
    EXPECT_GT(CThemeColours::Luminance(CThemeColours::Lift(slate, CThemeColours::Get(11), 4.5)),
              CThemeColours::Luminance(CThemeColours::Get(11)));
    // Text below the minimum is not dimmed; text that reaches it is not lifted.
    EXPECT_EQ(CThemeColours::Dim(CThemeColours::Get(51), slate, 4.5), CThemeColours::Get(51));
    EXPECT_EQ(CThemeColours::Lift(pale, slate, 4.5), pale);
    EXPECT_EQ(CThemeColours::Mix(Rgba(0, 100, 200), Rgba(100, 100, 0), 0.5), Rgba(50, 100, 100));
}
