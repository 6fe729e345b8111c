/*
 * Checks how an application identity turns its numbers and build text into a version string, and
 * how a combined build text splits into build, tag and tag number.
 */
#include <gtest/gtest.h>

#include "kivo/app/AppIdentity.h"

using Kivo::CAppIdentity;

TEST(AppIdentity, VersionTextForEachConstructor)
{
    EXPECT_EQ(CAppIdentity().GetAppName(), "Application");
    // The version counts hundredths: 436 gives 4.36, and 500 below keeps both decimals as 5.00.
    EXPECT_EQ(CAppIdentity("Vask Sample Editor", 436, 1616, 0).GetVersionText(),
              "Vask Sample Editor v4.36 build 1616");
    EXPECT_EQ(CAppIdentity("Vask", 436, 1616, "", "beta").GetVersionText(), "Vask v4.36 build beta_0");
    EXPECT_EQ(CAppIdentity("Vask", 436, "beta,3").GetVersionText(), "Vask v4.36 build beta_3");
    EXPECT_EQ(CAppIdentity("Vask", 436, 1616, "rc", "").GetVersionText(), "Vask v4.36 build rc");
    EXPECT_EQ(CAppIdentity("Vask", 500, 7, 0).GetVersionText(), "Vask v5.00 build 7");
}

TEST(AppIdentity, BuildTagParsing)
{
    struct Case {
        const char* text;
        int32_t build;
        const char* tag;
        int32_t tagNumber;
        const char* buildText;
    };
    // The tag ends at the first comma and its number follows the last, so "a,b,7" gives a and 7. A
    // number with trailing letters counts as 0, as in "x,7b" and "12ab".
    const Case cases[] = {
        {"beta,3", 0, "beta", 3, "3"},
        {"1616", 1616, "", 0, "1616"},
        {"", 0, "", 0, "0"},
        {"a,b,7", 0, "a", 7, "7"},
        {"x,", 0, "x", 0, "0"},
        {"x,7b", 0, "x", 0, "0"},
        {"12ab", 0, "", 0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CAppIdentity id("App", 436, c.text);
        EXPECT_EQ(id.GetBuild(), c.build);
        EXPECT_EQ(id.GetBuildTag(), c.tag);
        EXPECT_EQ(id.HasBuildTag(), *c.tag != 0);
        EXPECT_EQ(id.GetTagNumber(), c.tagNumber);
        EXPECT_EQ(id.GetBuildText(), c.buildText);
    }
}
