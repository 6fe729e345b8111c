// "vask-tool loop-decay" and "vask-tool apply-loop": the decay times spread over the keys and
// written, refused arguments, and the focused sample's loop copied to the others with the
// variation at 0.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"

namespace {

// A project of one looped sine per key from 60 in steps of 6, imported by the tool.
std::string MakeLoopProject(const VaskTest::CScratchDir& dir, int notes)
{
    std::string files;
    for (int n = 0; n < notes; ++n) {
        std::vector<int32_t> samples(44100);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int32_t(12000.0 * std::sin(2.0 * M_PI * 261.63 * double(i) / 44100.0));
        const auto wav = dir / ("loop" + std::to_string(n) + ".wav");
        VaskTest::WriteWav(wav, samples, 1, 16, 44100);
        files += " " + ToolTest::Quote(wav.string());
    }
    const std::string project = (dir / "loops.vsp").string();
    const ToolTest::SRun import =
        ToolTest::Tool("import " + ToolTest::Quote(project) + " --mode single --start-key 60 --interval 6" + files);
    EXPECT_EQ(0, import.exitCode) << import.output;
    return project;
}

// Every number printed after word, in order.
std::vector<double> NumbersAfter(const std::string& output, const std::string& word)
{
    std::vector<double> numbers;
    for (size_t at = output.find(word); at != std::string::npos; at = output.find(word, at + word.size()))
        numbers.push_back(std::stod(output.substr(at + word.size())));
    return numbers;
}

TEST(LoopTools, DecaySpreadByKey)
{
    VaskTest::CScratchDir dir;
    const std::string project = MakeLoopProject(dir, 2);
    const std::string out = (dir / "decay.vsp").string();
    const ToolTest::SRun run = ToolTest::Tool("loop-decay " + ToolTest::Quote(project) + " --lo 1 --hi 4 --out " +
                                              ToolTest::Quote(out));
    ASSERT_EQ(0, run.exitCode) << run.output;
    const std::vector<double> keys = NumbersAfter(run.output, "key ");
    const std::vector<double> times = NumbersAfter(run.output, "decay ");
    ASSERT_EQ(times.size(), 2u) << run.output;
    ASSERT_EQ(keys.size(), 2u) << run.output;
    // From 1 s at C1 (24) to 4 s at C8 (108), the same factor from key to key.
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_NEAR(times[i], std::pow(4.0, (keys[i] - 24.0) / 84.0), 1e-5) << run.output;

    for (const char* bad : {" --lo 1", " --lo x --hi 4", " --lo nan --hi 4", " --hi 4 --lo 1 --what 3"}) {
        const ToolTest::SRun refused = ToolTest::Tool("loop-decay " + ToolTest::Quote(project) + bad);
        EXPECT_EQ(2, refused.exitCode) << bad << "\n" << refused.output;
    }
}

TEST(LoopTools, ApplyLoopCopiesTheFocusedLoop)
{
    VaskTest::CScratchDir dir;
    const std::string project = MakeLoopProject(dir, 3);
    const std::string out = (dir / "applied.vsp").string();
    const ToolTest::SRun run = ToolTest::Tool("apply-loop " + ToolTest::Quote(project) +
                                              " --variation 0 --seed 7 --out " + ToolTest::Quote(out));
    ASSERT_EQ(0, run.exitCode) << run.output;
    const std::vector<double> lengths = NumbersAfter(run.output, "length ");
    ASSERT_EQ(lengths.size(), 3u) << run.output;
    for (double length : lengths)
        EXPECT_NEAR(length, lengths[0], 2.0) << run.output;
    const ToolTest::SRun refused = ToolTest::Tool("apply-loop " + ToolTest::Quote(project) + " --variation 150 --seed 1");
    EXPECT_EQ(2, refused.exitCode) << refused.output;
}

}  // namespace
