#include <gtest/gtest.h>

#include "import/AudioFileProbe.h"
#include "project/MediaFile.h"
#include "tests/kivo/riff/RiffTestUtil.h"

using namespace RiffTest;

namespace {

TEST(AudioFileProbe, MediaFilesTakeTheRateFromTheAudioReader)
{
    VaskTest::CScratchDir dir;
    // 44100.5 Hz rounds half up; 44101 tells this reader from a header probe that truncates.
    Bytes rate = {0x40, 0x0E, 0xAC, 0x44, 0x80, 0, 0, 0, 0, 0};
    auto aiff = dir / "half.aif";
    VaskTest::WriteBytes(aiff, Form("FORM", "AIFF", {Comm(1, 1, 16, rate), Ssnd({0, 0})}, true));
    auto wav = dir / "w.WAV";
    VaskTest::WriteBytes(wav, Wav(1, 1, 16, {0, 0}, 96000));
    auto bad = dir / "b.wav";
    VaskTest::WriteBytes(bad, Form("RIFF", "WAVE", {Fmt(1, 0, 48000, 2, 16), Chunk("data", {0, 0})}));

    InstallAudioFileProbe();
    struct {
        std::filesystem::path path;
        bool ok;
        int32_t rate;
    } cases[] = {{aiff, true, 44101}, {wav, true, 96000}, {bad, false, 0}, {dir / "none.wav", false, 0}};
    for (auto& c : cases) {
        int32_t r = -5;
        EXPECT_EQ(Project::GetAudioFileProbe().ProbeSampleRate(c.path.string(), r), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(r, c.rate) << c.path;
        }
    }
    Project::CMediaFile media(aiff.string());
    EXPECT_EQ(media.GetSampleRate(), 44101);
    Project::SetAudioFileProbe(nullptr);
}

}  // namespace
