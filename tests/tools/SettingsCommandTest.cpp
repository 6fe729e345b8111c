// "vask-tool settings show": the settings as the program loads them, from a configuration
// file edited by hand; the file itself is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// Feeds the tool configuration files with stale or malformed entries and looks for the corrected
// values in what it prints. HOME must point at the scratch folder before the tool starts, since
// the child process inherits it. Reading the file back afterwards shows that no correction reached
// the disk. The last test needs no file, as its argument is refused.
TEST(SettingsCommand, ShowsLoadedValuesWithFixUpsAndTheOtherGroups)
{
    VaskTest::CScratchDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home / "Documents");
    fs::create_directories(dir / "kept");
    // HOME points at a scratch folder (the documents folder lives there).
    ToolTest::CToolEnv useHome("HOME", home.string());
    const fs::path file = dir / "settings.conf";
    // The folder "deleted" is never created, so WorkingDir names a missing one, while "kept"
    // exists. RecordCountIn is no number and must come out as 4; AudioLevel is absent and must
    // come out as 0.8.
    const std::string text = "[Global]\nWorkingDir=" + (dir / "deleted").string() +
                             "\nOutputCodec=2\nRecordThreshold=-37.5\nRecordCountIn=abc\nDefaultProjectDir=" +
                             (dir / "kept").string() +
                             "\n[Window]\nx=10\ny=20\n[FileHistory]\nfile1=/p/a.vsmpproj\n";
    VaskTest::WriteText(file, text);

    const ToolTest::SRun run = ToolTest::Tool("settings show --config " + ToolTest::Quote(file.string()));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string& out = run.output;
    // The documents folder the program would pick for HOME (its first line names it).
    const size_t working = out.find("\nWorkingDir=");
    ASSERT_NE(working, std::string::npos) << out;
    // The searched text is 12 characters long with its line break, so the value starts at working
    // + 12. The search for its end starts at working + 1 to pass the line break that opens the
    // match.
    const std::string workingDir = out.substr(working + 12, out.find('\n', working + 1) - working - 12);
    EXPECT_NE(workingDir, (dir / "deleted").string());
    EXPECT_TRUE(fs::is_directory(workingDir)) << workingDir;
    for (const std::string& line : {std::string("OutputCodec=2\n"), std::string("RecordThreshold=-37.5\n"),
                                    std::string("RecordCountIn=4\n"), std::string("AudioLevel=0.8\n"),
                                    "DefaultProjectDir=" + (dir / "kept").string() + "\n",
                                    std::string("[Window]\nx=10\ny=20\n"),
                                    std::string("[FileHistory]\nfile1=/p/a.vsmpproj\n")})
        EXPECT_NE(out.find(line), std::string::npos) << line << "in\n" << out;
    EXPECT_EQ(VaskTest::ReadText(file), text);
}

TEST(SettingsCommand, EntriesWithoutANameAreLeftOutWithoutAnAssert)
{
    VaskTest::CScratchDir dir;
    fs::create_directories(dir / "home" / "Documents");
    ToolTest::CToolEnv useHome("HOME", (dir / "home").string());
    const fs::path file = dir / "settings.conf";
    // Two entries have no name, the second only blanks before the equals sign, hence the 2 in the
    // expected message.
    const std::string text = "[Global]\n=lost\nOutputCodec=3\n[Window]\n  =5\nx=10\n";
    VaskTest::WriteText(file, text);
    const ToolTest::SRun run = ToolTest::Tool("settings show --config " + ToolTest::Quote(file.string()));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Standard error is captured too, so a printed assert is caught even when the run ends with 0.
    EXPECT_EQ(run.output.find("assert"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("2 entries without a name"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("OutputCodec=3\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[Window]\nx=10\n"), std::string::npos) << run.output;
    EXPECT_EQ(VaskTest::ReadText(file), text);
}

TEST(SettingsCommand, UnknownArgumentFails)
{
    const ToolTest::SRun run = ToolTest::Tool("settings show --bogus");
    // Tells a refusal from a run ended by a signal (-1) or the timeout (124).
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("--bogus"), std::string::npos) << run.output;
}

}  // namespace
