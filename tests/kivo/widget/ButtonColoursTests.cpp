/*
 * Checks the button colour tables: the grey defaults, the tab bar sets derived from them, and the
 * accessible text of a tab bar button. A table is indexed by button state first and colour role
 * second, and state 3 is the disabled one.
 */
#include <gtest/gtest.h>

#include "kivo/widget/ButtonColours.h"

using namespace Kivo::Widget;

TEST(ButtonColours, Defaults)
{
    const TColourSets sets = DefaultButtonColours();
    const SRgba black{0, 0, 0, 255};
    // Indexed by state: 0 and 2 share the darker grey, 1 and 3 the lighter.
    const uint8_t fills[4] = {140, 200, 140, 200};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(sets[s][kColourFrame], black);
        EXPECT_EQ(sets[s][kColourBaseFrame], black);
        EXPECT_EQ(sets[s][kColourText], black);
        EXPECT_EQ(sets[s][kColourFill], (SRgba{fills[s], fills[s], fills[s], 255})) << s;
    }
}

TEST(ButtonColours, TabBarActiveIsRedWithWhiteText)
{
    const TColourSets sets = TabBarColours(DefaultButtonColours(), true, false);
    const SRgba red{140, 26, 17, 255};
    const SRgba white{255, 255, 255, 255};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(sets[s][kColourFrame], red);
        EXPECT_EQ(sets[s][kColourFill], red);
        EXPECT_EQ(sets[s][kColourText], white);
    }
    // The disabled set is left alone.
    EXPECT_EQ(sets[3], DefaultButtonColours()[3]);
    // The appearance flag must make no difference to an active button.
    EXPECT_EQ(TabBarColours(DefaultButtonColours(), true, true), sets);
}

TEST(ButtonColours, TabBarInactiveTintsByAppearance)
{
    for (bool dark : {false, true}) {
        const uint8_t c = dark ? 255 : 0;
        const TColourSets sets = TabBarColours(DefaultButtonColours(), false, dark);
        // The fill grows from fully transparent in state 0 to the frame's alpha of 56 in state 2;
        // dark changes only the tint, from black to white.
        const uint8_t fillAlpha[3] = {0, 16, 56};
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(sets[s][kColourFrame], (SRgba{c, c, c, 56}));
            EXPECT_EQ(sets[s][kColourFill], (SRgba{c, c, c, fillAlpha[s]}));
            EXPECT_EQ(sets[s][kColourText], (SRgba{c, c, c, 255}));
        }
        EXPECT_EQ(sets[3], DefaultButtonColours()[3]);
    }
}

TEST(ButtonColours, TabBarAccessibleText)
{
    // The texts keep their argument order, and the active mark comes last.
    EXPECT_EQ(TabBarAccessibleText(wxS("Small"), wxS("Sound size"), false), "Small Sound size button");
    EXPECT_EQ(TabBarAccessibleText(wxS("Small"), wxS("Sound size"), true), "Small Sound size button (active)");
}
