// The fixed colours: the theme table against a checked-in list, the derived entries, the
// curve colours and the named references.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "src/framework/colour/ColourConstants.h"
#include "widgets/logic/ThemeColours.h"

namespace {

using GuiColours::SRgba;
using Widgets::CThemeColours;

// Builds an opaque colour. The casts are needed because brace initialisation does not allow an int
// variable to narrow to a byte.
SRgba Rgb(int r, int g, int b) { return SRgba{uint8_t(r), uint8_t(g), uint8_t(b), 255}; }

// Colours are compared as text, so that a failed check prints the channels, as in "84,91,96/255".
std::string Text(const SRgba& c)
{
    return std::to_string(c.m_r) + "," + std::to_string(c.m_g) + "," + std::to_string(c.m_b) + "/" + std::to_string(c.m_a);
}

TEST(ColourConstantsTest, ThemeTableMatchesTheList)
{
    // Appended in a step: gcc 12 at -O2 takes the concatenation for an overflow.
    std::string path = VASK_TEST_DATA_DIR;
    path += "/theme_colours.txt";
    std::ifstream in(path);
    ASSERT_TRUE(in.good());
    int count = 0;
    std::string line;
    // Each line holds an index and three channels, as in "13 84,91,96". The commas are read into a
    // throwaway character.
    while (std::getline(in, line)) {
        int index = 0, r = 0, g = 0, b = 0;
        char comma = 0;
        std::istringstream s(line);
        s >> index >> r >> comma >> g >> comma >> b;
        // The list has to run from 0 upwards without gaps, because the index is checked against
        // the number of lines read so far.
        EXPECT_EQ(index, count);
        EXPECT_EQ(Text(GuiColours::ThemeColour(index)), Text(Rgb(r, g, b))) << "entry " << index;
        ++count;
    }
    // Guards against a shortened list, which would otherwise pass with fewer comparisons. The
    // entries run from 0 to 70.
    EXPECT_EQ(count, 71);
}

TEST(ColourConstantsTest, DerivedEntriesTruncate)
{
    // Expected values are written out as numbers instead of being computed with Darken or Lighten,
    // so an error in those functions cannot cancel itself out here.
    struct SCase {
        int entry;
        SRgba colour;
    } cases[] = {{13, Rgb(84, 91, 96)},   {17, Rgb(111, 132, 145)}, {21, Rgb(136, 122, 108)},
                 {58, Rgb(114, 122, 128)}, {59, Rgb(114, 122, 128)}, {68, Rgb(0, 204, 0)},
                 {70, Rgb(153, 0, 0)}};
    for (const SCase& c : cases)
        EXPECT_EQ(Text(GuiColours::ThemeColour(c.entry)), Text(c.colour)) << "entry " << c.entry;
    // The single-precision factors widened to double give the same channels.
    EXPECT_EQ(Text(CThemeColours::Darken(Rgb(0, 255, 0), double(0.8f))), Text(Rgb(0, 204, 0)));
    // Widened to double, 0.6f lies slightly above 0.6, so 255 times it is just over 153 and
    // truncates to 153.
    EXPECT_EQ(Text(CThemeColours::Darken(Rgb(255, 0, 0), double(0.6f))), Text(Rgb(153, 0, 0)));
    // The products are 140.4, 81.6 and 32.4. The middle one shows that the fraction is dropped,
    // since rounding would give 82.
    EXPECT_EQ(Text(CThemeColours::Darken(Rgb(234, 136, 54), 0.6)), Text(Rgb(140, 81, 32)));
    // The products are 172.2, 183.75 and 192.15; here too the middle channel would be 184 if it
    // were rounded.
    EXPECT_EQ(Text(CThemeColours::Lighten(Rgb(164, 175, 183), 1.05)), Text(Rgb(172, 183, 192)));
}

TEST(ColourConstantsTest, CurveColours)
{
    // Colour 1 equals colour 0 darkened by 0.6, and colour 5 equals the lightened grey checked in
    // the test above.
    const SRgba expected[] = {Rgb(234, 136, 54), Rgb(140, 81, 32), Rgb(153, 0, 0),
                              Rgb(65, 65, 65),   Rgb(3, 213, 3),   Rgb(172, 183, 192)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Text(GuiColours::CurveColour(i)), Text(expected[i])) << "curve colour " << i;
    // An index outside 0 to 5, negative ones included, gives the same dark grey as index 3.
    for (int i : {6, -1, 100})
        EXPECT_EQ(Text(GuiColours::CurveColour(i)), Text(Rgb(65, 65, 65))) << "curve colour " << i;
}

TEST(ColourConstantsTest, NamedReferences)
{
    const SRgba ink = Rgb(31, 36, 39), pale = Rgb(213, 225, 233), steel = Rgb(94, 102, 107);
    // The references are numbered from 1, so reference n is found at position n - 1.
    const SRgba expected[17] = {ink,   pale,  Rgb(0, 140, 0), pale, pale,  steel, steel, Rgb(0, 240, 0), steel,
                                Rgb(164, 175, 183), steel, steel, ink,  steel, steel, steel, pale};
    for (int n = 1; n <= 17; ++n)
        EXPECT_EQ(Text(GuiColours::NamedColour(n)), Text(expected[n - 1])) << "reference " << n;
    // Whatever its index, each of these pens must have the transparent style, or outlines meant to
    // be invisible would be drawn.
    for (int i = 0; i < GuiColours::kTransparentPenCount; ++i)
        EXPECT_EQ(GuiColours::TransparentPen(i).m_style, GuiColours::EPenStyle::kTransparent);
}

}  // namespace
