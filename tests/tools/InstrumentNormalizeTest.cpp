// "vask-tool instrument normalize": a project of two notes at different levels normalised
// and written elsewhere, and a project of silent notes left as it is.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"

namespace {

// A project of one sine per amplitude (of 32767), imported by the tool.
std::string MakeProject(const VaskTest::CScratchDir& dir, const std::vector<double>& amplitudes)
{
    std::string files;
    for (size_t n = 0; n < amplitudes.size(); ++n) {
        std::vector<int32_t> samples(8820);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int32_t(amplitudes[n] * std::sin(2.0 * M_PI * 261.63 * double(i) / 44100.0));
        const auto wav = dir / ("note" + std::to_string(n) + ".wav");
        VaskTest::WriteWav(wav, samples, 1, 16, 44100);
        files += " " + ToolTest::Quote(wav.string());
    }
    const std::string project = (dir / "notes.vsp").string();
    const ToolTest::SRun import =
        ToolTest::Tool("import " + ToolTest::Quote(project) + " --mode single --start-key 60 --interval 4" + files);
    EXPECT_EQ(0, import.exitCode) << import.output;
    return project;
}

// Every number printed after "gain ", in order.
std::vector<double> Gains(const std::string& output)
{
    std::vector<double> gains;
    for (size_t at = output.find("gain "); at != std::string::npos; at = output.find("gain ", at + 5))
        gains.push_back(std::stod(output.substr(at + 5)));
    return gains;
}

TEST(InstrumentNormalize, TwoLevelsAndSilence)
{
    VaskTest::CScratchDir dir;
    const std::string project = MakeProject(dir, {16000.0, 4000.0});
    const std::string out = (dir / "normalised.vsp").string();
    const ToolTest::SRun run = ToolTest::Tool("instrument normalize " + ToolTest::Quote(project) + " --out " +
                                              ToolTest::Quote(out));
    ASSERT_EQ(0, run.exitCode) << run.output;
    // The mean peak over each one's own; the loud note's peak over the mean for the instrument.
    const std::vector<double> gains = Gains(run.output);
    ASSERT_EQ(gains.size(), 3u) << run.output;
    EXPECT_NEAR(gains[0], 0.625, 1e-3);
    EXPECT_NEAR(gains[1], 2.5, 1e-3);
    EXPECT_NEAR(gains[2], 1.6, 1e-3) << "instrument";
    const ToolTest::SRun diff = ToolTest::Tool("project diff " + ToolTest::Quote(project) + " " + ToolTest::Quote(out));
    EXPECT_NE(std::string::npos, diff.output.find("3 items")) << diff.output;

    VaskTest::CScratchDir quietDir;
    const std::string silent = MakeProject(quietDir, {0.0, 0.0});
    const std::string silentOut = (quietDir / "normalised.vsp").string();
    const ToolTest::SRun quiet = ToolTest::Tool("instrument normalize " + ToolTest::Quote(silent) + " --out " +
                                                ToolTest::Quote(silentOut));
    ASSERT_EQ(0, quiet.exitCode) << quiet.output;
    EXPECT_NE(std::string::npos, quiet.output.find("silent: nothing changed")) << quiet.output;
    const ToolTest::SRun same =
        ToolTest::Tool("project diff " + ToolTest::Quote(silent) + " " + ToolTest::Quote(silentOut));
    EXPECT_NE(std::string::npos, same.output.find("0 items")) << same.output;
    EXPECT_EQ(std::string::npos, same.output.find("nan")) << same.output;
}

}  // namespace
