// "vask-tool keyboard": the keyboard geometry of a project file, at the default metrics and
// fitted to a width (the numbers come from tests/keyboard/data/key_outlines.py).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/ToolRun.h"

namespace {

// Runs the keyboard command on one stored project and looks for exact lines in the text it prints.
// Each test builds a shell command from this quoted path, so the folder name may hold spaces, and
// the options appended to it bring their own leading space. The fixture is all the tests share.
std::string Fixture() { return ToolTest::Quote(std::string(VASK_TEST_DATA_DIR) + "/keyboard.vsmpproj"); }

TEST(KeyboardCommand, PrintsMetricsKeysAndZoneBars)
{
    // White keys lie side by side: 35 + 54 * 14 + 1 = 792, and at width 1400, 54 + 54 * 24 + 1 =
    // 1351. Key 36 has 11 white keys before it, so its bar starts at 35 + 11 * 14 = 189, or 54 +
    // 11 * 24 = 318.
    const struct {
        std::string args;
        std::string lines[3];
    } cases[] = {
        {"",
         {"metrics: left 34 header 20 bar 11 white 14x64 black 36 label 10\n",
          "keys: F0 to C8, 54 white, 38 black, x 35 to 792\n", "zone C4 root 60 keys 36-84 samples 2 bar 189,20 403x13\n"}},
        {" --width 1400",
         {"metrics: left 53 header 34 bar 18 white 24x109 black 61 label 13\n",
          "keys: F0 to C8, 54 white, 38 black, x 54 to 1351\n", "zone C4 root 60 keys 36-84 samples 2 bar 318,34 690x20\n"}},
    };
    for (const auto& c : cases) {
        const ToolTest::SRun run = ToolTest::Tool("keyboard " + Fixture() + c.args);
        ASSERT_EQ(0, run.exitCode) << run.output;
        for (const std::string& line : c.lines)
            EXPECT_NE(std::string::npos, run.output.find(line)) << line << "in\n" << run.output;
        EXPECT_NE(std::string::npos, run.output.find("row: none\n")) << "no focus is stored";
    }
}

TEST(KeyboardCommand, HitRecordAreaAndHelpOfAPoint)
{
    // The fixture stores no focus, so no zone part is hit; the help still names the key.
    const struct {
        // Key 60 is white key 25 counted from 0, so it spans x 385 to 398. The point 400,30 is
        // past that edge, but black key 61 lies over it and wins; 5,5 is left of the first key and
        // gives -1.
        const char* at;
        const char* line;
    } cases[] = {
        {"5,5", "hit 5,5: kind 4 side 2 stroke 17 key -1 offset 0 area 0 help 15999 y 11\n"},
        {"392,80", "hit 392,80: kind 4 side 2 stroke 17 key 60 offset 0 area 0 help 16013 y 11\n"},
        {"400,30", "hit 400,30: kind 4 side 2 stroke 17 key 61 offset 0 area 0 help 16018 y 11\n"},
        {"600,60", "hit 600,60: kind 4 side 2 stroke 17 key 85 offset 0 area 0 help 16017 y 11\n"},
    };
    for (const auto& c : cases) {
        const ToolTest::SRun run = ToolTest::Tool("keyboard " + Fixture() + " --hit " + c.at);
        ASSERT_EQ(0, run.exitCode) << run.output;
        EXPECT_NE(std::string::npos, run.output.find(c.line)) << c.line << "in\n" << run.output;
    }
}

TEST(KeyboardCommand, RefusesBadArguments)
{
    for (const std::string& args : std::vector<std::string>{"keyboard", "keyboard " + Fixture() + " --width 0",
                                   "keyboard " + Fixture() + " --width", "keyboard /nonexistent/x.vsmpproj",
                                   "keyboard " + Fixture() + " --hit 5"}) {
        const ToolTest::SRun run = ToolTest::Tool(args);
        EXPECT_NE(0, run.exitCode) << args << "\n" << run.output;
    }
}

}  // namespace
