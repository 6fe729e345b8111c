/*
 * Checks that sample rates, lengths and refusals come out right for small WAV and AIFF files
 * written to a scratch folder. The first test goes through the globally installed probe and then
 * through a media file, which must report the same rate. The second calls the header probe and the
 * audio reader directly on the same cases: they agree on lengths and on what is refused, but word
 * the refusal differently.
 */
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
    // The rate is an 80-bit float: exponent 0x400E less the bias 0x3FFF is 15, which makes 0xAC44,
    // or 44100, the whole part and the following 0x80 a half.
    VaskTest::WriteBytes(aiff, Form("FORM", "AIFF", {Comm(1, 1, 16, rate), Ssnd({0, 0})}, true));
    auto wav = dir / "w.WAV";
    VaskTest::WriteBytes(wav, Wav(1, 1, 16, {0, 0}, 96000));
    auto bad = dir / "b.wav";
    VaskTest::WriteBytes(bad, Form("RIFF", "WAVE", {Fmt(1, 0, 48000, 2, 16), Chunk("data", {0, 0})}));

    // The probe is global state, so it has to be in place before the calls below and is taken out
    // at the end.
    InstallAudioFileProbe();
    struct {
        std::filesystem::path path;
        bool ok;
        int32_t rate;
    } cases[] = {{aiff, true, 44101}, {wav, true, 96000}, {bad, false, 0}, {dir / "none.wav", false, 0}};
    for (auto& c : cases) {
        // A value no case expects, so a probe that answers true without writing the rate fails.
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

// The length a relinked media file is measured by, or why the file is refused: the reader's
// reason in the import's words, the header probe's plain one.
TEST(AudioFileProbe, LengthOrTheReasonTheFileIsRefused)
{
    VaskTest::CScratchDir dir;
    const Bytes stereo(3 * 4, 0x11);  // 3 frames of 16-bit stereo
    const std::string wav = Write(dir, "Short C4.wav", Wav(1, 2, 16, stereo, 11025));
    const std::string aiff = Write(dir, "Two.aif", Aiff(1, 16, {0, 1, 0, 2}, 2));
    const std::string text = Write(dir, "Text C4.wav", Bytes{'n', 'o', 't', 'e', 's', '\n', 'C', '4', ' ', 'F', '4', '\n'});
    const std::string empty = Write(dir, "Empty C4.wav", Wav(1, 2, 16, {}, 11025));
    struct {
        std::string path;
        int64_t frames;  // 0: refused
        const char* readerReason;
    } cases[] = {
        {wav, 3, ""},
        {aiff, 2, ""},
        {text, 0, "it is not a WAV file"},
        {empty, 0, "it holds no audio"},
        {(dir / "none.wav").string(), 0, "the file does not exist"},
    };
    Project::CHeaderProbe header;
    CAudioFileProbe reader;
    for (auto& c : cases) {
        for (Project::IAudioFileProbe* probe : {static_cast<Project::IAudioFileProbe*>(&header),
                                                 static_cast<Project::IAudioFileProbe*>(&reader)}) {
            const bool isReader = probe == &reader;
            SCOPED_TRACE(c.path + (isReader ? " (reader)" : " (header)"));
            int64_t frames = -5;
            wxString reason;
            EXPECT_EQ(probe->ProbeLength(c.path, frames, reason), c.frames > 0);
            if (c.frames > 0) {
                EXPECT_EQ(frames, c.frames);
                EXPECT_EQ(reason, "");
            } else {
                // The header probe gives one reason for the three refusals, even for a missing
                // file.
                EXPECT_EQ(reason, isReader ? wxString(c.readerReason) : wxString(Project::kNotAudioReason));
            }
        }
    }
}

}  // namespace
