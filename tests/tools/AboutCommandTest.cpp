// "vask-tool about": the About text as the program builds it, with and without the
// simulated instrument's model lists.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/ToolRun.h"

namespace {

TEST(AboutCommand, HeadingsAlwaysListsOnlyWithTheSimulatedManager)
{
    const std::string headings[] = {"Supported Products:\n\n- VSMP 4 Products -\t\tMin OS\n",
                                    "- VSMP 3 Products -\t\tMin OS\n", "- VSMP 2 Products -\t\tMin OS\n"};
    const ToolTest::SRun bare = ToolTest::Tool("about");
    ASSERT_EQ(0, bare.exitCode) << bare.output;
    EXPECT_EQ(0u, bare.output.find("Vask Sample Editor v4.36 build ")) << bare.output;
    EXPECT_NE(std::string::npos, bare.output.find(" [Linux].\nCopyright (C) 2008-")) << bare.output;
    // Without a manager: the headings and nothing under them.
    EXPECT_NE(std::string::npos,
              bare.output.find("\n\nSupported Products:\n\n- VSMP 4 Products -\t\tMin OS\n\n- VSMP 3 Products -\t\tMin "
                               "OS\n\n- VSMP 2 Products -\t\tMin OS\n"))
        << bare.output;

    const ToolTest::SRun sim = ToolTest::Tool("about --sim");
    ASSERT_EQ(0, sim.exitCode) << sim.output;
    size_t at = 0;
    for (const std::string& heading : headings) {
        const size_t found = sim.output.find(heading, at);
        ASSERT_NE(std::string::npos, found) << heading << "\n" << sim.output;
        at = found + heading.size();
        // Each block lists at least one model line (" name\t\t vX.YY").
        EXPECT_EQ(' ', sim.output[at]) << sim.output.substr(at, 40);
    }
    // The simulated instrument's own model is listed under its sample format.
    EXPECT_NE(std::string::npos, sim.output.find(" Vask Tovin 3\t")) << sim.output;

    EXPECT_NE(0, ToolTest::Tool("about --bogus").exitCode);
}

}  // namespace
