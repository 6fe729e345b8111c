/*
 * Checks the audio file wrapper that opens WAV and AIFF behind one set of calls. The extension
 * alone picks the kind, and the contents then have to agree with it for the file to be usable. Two
 * tiny files built in memory supply known samples, and the tests trace these through peaks,
 * seeking, and float and integer reads. The last test covers the list of extensions and the
 * wildcard made of them.
 */
#include <gtest/gtest.h>

#include "import/AudioFile.h"
#include "tests/kivo/riff/RiffTestUtil.h"

using namespace RiffTest;

namespace {

Bytes StereoWav()
{
    Bytes data;
    for (int16_t v : {100, -200, 300, -400})
        LE16(data, uint16_t(v));
    return Wav(1, 2, 16, data, 48000);
}

Bytes MonoAiff()
{
    // Big-endian samples: 0x0100 is 256 and 0xFF00 is -256.
    return Aiff(1, 16, {0x01, 0x00, 0xFF, 0x00}, 2);
}

TEST(AudioFile, KindFollowsTheExtensionIgnoringCase)
{
    VaskTest::CScratchDir dir;
    struct {
        const char* name;
        Bytes bytes;
        int32_t kind;
        bool ok;
    } cases[] = {
        {"take.WAV", StereoWav(), CAudioFile::kWav, true},
        {"loop.Aif", MonoAiff(), CAudioFile::kAiff, true},
        {"x.AIFF", MonoAiff(), CAudioFile::kAiff, true},
        {"x.aifc", MonoAiff(), CAudioFile::kUnsupported, false},
        {"x.mp3", StereoWav(), CAudioFile::kUnsupported, false},
        {"nodot", StereoWav(), CAudioFile::kUnsupported, false},
        {"a.wav", MonoAiff(), CAudioFile::kWav, false},     // AIFF data named .wav
        {"w.aif", StereoWav(), CAudioFile::kAiff, false},   // WAV data named .aif
        {"missing.wav", {}, CAudioFile::kWav, false},
    };
    for (auto& c : cases) {
        auto path = dir / c.name;
        // Empty bytes mean the file isn't written, which gives the missing.wav case.
        if (!c.bytes.empty())
            VaskTest::WriteBytes(path, c.bytes);
        CAudioFile f(path.string());
        EXPECT_EQ(f.GetKind(), c.kind) << c.name;
        EXPECT_EQ(f.IsOk(), c.ok) << c.name;
        if (c.kind != CAudioFile::kUnsupported) {
            EXPECT_EQ(f.GetFileName(), path.string()) << c.name;
        }
        // A file that failed to open must still answer calls, with zero channels and no frames
        // read.
        if (!c.ok) {
            float out[4];
            EXPECT_EQ(f.ReadFloat(out, 1), 0);
            EXPECT_EQ(f.GetChannels(), 0);
        }
    }
}

TEST(AudioFile, ForwardsFormatPeaksAndReads)
{
    VaskTest::CScratchDir dir;
    auto path = dir / "s.wav";
    VaskTest::WriteBytes(path, StereoWav());
    CAudioFile f(path.string());
    ASSERT_TRUE(f.IsOk());
    EXPECT_EQ(f.GetChannels(), 2);
    EXPECT_EQ(f.GetBitsPerSample(), 16);
    EXPECT_EQ(f.GetFrameCount(), 2);
    EXPECT_EQ(f.GetSampleRate(), 48000u);
    float peaks[4];
    EXPECT_EQ(f.GetPeaks(peaks, 2), 2);
    // Minima of both channels come first, then the maxima, and 0 is part of each range: the left
    // samples 100 and 300 give 0 and 300, the right ones -200 and -400 give -400 and 0.
    EXPECT_EQ(peaks[0], 0.0f);
    EXPECT_EQ(peaks[1], -400.0f / 32768);
    EXPECT_EQ(peaks[2], 300.0f / 32768);
    EXPECT_EQ(peaks[3], 0.0f);
    EXPECT_TRUE(f.SeekFrame(0));
    float left[2];
    const uint8_t mask[2] = {1, 0};
    EXPECT_EQ(f.ReadFloatChannels(left, 2, mask), 2);
    // With the right channel masked out the output is packed, so left[1] is the left sample of
    // frame 1.
    EXPECT_EQ(left[1], 300.0f / 32768);
    f.SeekFrame(1);
    int32_t ints[2];
    // From frame 1 only one frame is left, so the request for five returns 1 and the two-element
    // buffer is enough.
    EXPECT_EQ(f.ReadInt32(ints, 5), 1);
    EXPECT_EQ(ints[1], -400);

    auto apath = dir / "m.aif";
    VaskTest::WriteBytes(apath, MonoAiff());
    CAudioFile a(apath.string());
    ASSERT_TRUE(a.IsOk());
    EXPECT_EQ(a.GetSampleRate(), 44100u);
    EXPECT_EQ(a.GetFrameCount(), 2);
    EXPECT_EQ(a.ReadInt32(ints, 2), 2);
    EXPECT_EQ(ints[0], 256);
    EXPECT_EQ(ints[1], -256);
}

TEST(AudioFile, ExtensionListAndWildcard)
{
    const wxArrayString& list = GetSupportedAudioExtensions();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], "wav");
    EXPECT_EQ(list[1], "aiff");
    EXPECT_EQ(list[2], "aif");
    EXPECT_TRUE(IsSupportedAudioExtension("WAV"));
    EXPECT_TRUE(IsSupportedAudioExtension("aif"));
    EXPECT_TRUE(IsSupportedAudioExtension("AiFf"));
    EXPECT_FALSE(IsSupportedAudioExtension(".wav"));
    EXPECT_FALSE(IsSupportedAudioExtension("wave"));
    EXPECT_FALSE(IsSupportedAudioExtension(""));
    EXPECT_EQ(GetAudioFileWildcard(), "Audio Files (*.wav;*.aiff;*.aif)|*.wav;*.aiff;*.aif");
}

}  // namespace
