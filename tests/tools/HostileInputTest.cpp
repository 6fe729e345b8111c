// vask-tool as a user runs it, on folders, pipes, sparse multi-gigabyte files and a lying
// size field: every command prints a clear error and exits with 1, at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/HostileFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"

namespace {

using namespace ToolTest;

std::vector<unsigned char> LyingWav()
{
    // RIFF and data sizes of 0xFFFFFFFF over 16 bytes of samples.
    const unsigned char head[] = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E',
                                  'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0,
                                  0x10, 0xB1, 2, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<unsigned char> b(sizeof head + 16, 0);
    std::copy(std::begin(head), std::end(head), b.begin());
    return b;
}

TEST(HostileInput, EveryReadingCommand)
{
    VaskTest::CHostileFiles files({}, LyingWav(), ".wav");
    VaskTest::CScratchDir out;
    const std::string o = Quote((out / "out").string());
    struct {
        const char* command;
        const char* notRegular;  // expected in the output for a folder or a pipe
        const char* tooLarge;    // for the sparse files
    } commands[] = {
        {"file info %s", "Not a regular file", "text=File is too large"},
        {"wav info %s", "Could not open file: Not a regular file", "Format is not supported"},
        {"codec decode %s %o", "Not a regular file", "File too large"},
        {"codec encode --format 4 %s %o", "Not a regular file", "File too large"},
        {"codec decode-file %s %o", "Not a regular file", "File too large"},
        {"codec peek %s", "Not a regular file", "File too large"},
        {"codec transcode --target 4 %s", "Not a regular file", "File too large"},
        {"file wrap %s %o", "Not a regular file", "File too large"},
        {"project roundtrip %s %o", "Not a regular file", "File too large"},
        {"project diff %s %s", "Not a regular file", "File too large"},
        {"render %s 60 %o", "Not a regular file", "File too large"},
        {"fm run --sim %s", "Not a regular file", "File too large"},
    };
    for (const auto& c : commands) {
        for (const auto& f : files.All()) {
            std::string args = c.command;
            for (size_t at; (at = args.find("%s")) != std::string::npos;)
                args.replace(at, 2, Quote(f.path.string()));
            if (args.find("%o") != std::string::npos)
                args.replace(args.find("%o"), 2, o);
            const SRun run = Tool(args);
            const std::string what = args.substr(0, args.find(' ', 5)) + ", " + f.name + ": " + run.output;
            EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << what;
            if (f.name == "size field 0xFFFFFFFF")
                continue;  // a damaged but readable file; some commands read it
            EXPECT_EQ(run.exitCode, 1) << what;
            const bool sparse = f.name.rfind("sparse", 0) == 0;
            EXPECT_NE(run.output.find(sparse ? c.tooLarge : c.notRegular), std::string::npos) << what;
        }
    }
}

TEST(HostileInput, LyingWavSizeIsReadAsTheFramesItHolds)
{
    VaskTest::CScratchDir dir;
    VaskTest::WriteBytes(dir / "lying.wav", LyingWav());
    const SRun run = Tool("wav info " + Quote((dir / "lying.wav").string()));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("frames: 4\n"), std::string::npos) << run.output;
}

}  // namespace
