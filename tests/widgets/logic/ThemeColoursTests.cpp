#include <gtest/gtest.h>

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
