/*
 * Checks the AIFF reader against files built byte by byte in memory. Put stores such bytes in the
 * fixture's scratch folder and CAIFFFile opens them by path, so the tests go through real file
 * access. The reads of an open file share one frame position: a read moves it on, and SeekFrame
 * must come before the same frames are read in another form. The later tests turn to headers that
 * disagree with the sound data, are refused, or are cut short and patched.
 */
#include <gtest/gtest.h>

#include <climits>

#include "kivo/riff/AIFFFile.h"
#include "tests/kivo/riff/RiffTestUtil.h"

using namespace Kivo::RIFF;
using namespace RiffTest;

namespace {

class AIFFFileTest : public ::testing::Test {
protected:
    // With the default name, successive calls in one test store to the same path, so a loop over
    // cases works on one file whose content changes.
    std::string Put(const Bytes& bytes, const std::string& name = "t.aiff") { return Write(m_dir, name, bytes); }
    VaskTest::CScratchDir m_dir;
};

TEST(AIFFRate, ExtendedToInteger)
{
    // The first two bytes hold the sign and an exponent biased by 16383, the other eight a
    // mantissa with an explicit leading one. 0x400E is 16398, so the exponent is 15 and the top 16
    // mantissa bits are the whole part: 0xAC44 is 44100. The last case has exponent 32; 2^32 does
    // not fit in uint32_t, and 0 is expected.
    struct {
        uint8_t bytes[10];
        uint32_t rate;
    } cases[] = {
        {{0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 44100},
        {{0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}, 48000},
        {{0x40, 0x0F, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 88200},
        {{0x40, 0x0F, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}, 96000},
        {{0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 22050},
        {{0x40, 0x0C, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}, 11025},
        {{0x40, 0x0E, 0xAC, 0x44, 0x80, 0, 0, 0, 0, 0}, 44101},  // 44100.5 rounds up
        {{0x40, 0x0E, 0xAC, 0x44, 0x7F, 0xFF, 0, 0, 0, 0}, 44100},
        {{0x40, 0x0D, 0xAD, 0xDD, 0x17, 0x45, 0xD1, 0x70, 0x75, 0x88}, 22255},
        {{0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 1},
        {{0x40, 0x1F, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(SampleRateFromExtended(c.bytes), c.rate) << c.rate;
}

TEST_F(AIFFFileTest, SampleConversions)
{
    // Integers come back at the stored width, not scaled to 32 bits, while floats are divided by
    // 2^(bits - 1): the 8-bit byte 0x7F is 127 as an integer and 127 / 128 = 0.9921875 as a float.
    struct {
        const char* name;
        int bits;
        Bytes data;
        std::vector<int32_t> ints;
        std::vector<float> floats;
    } cases[] = {
        {"8-bit", 8, {0x80, 0x00, 0x7F}, {-128, 0, 127}, {-1.0f, 0.0f, 0.9921875f}},
        {"16-bit", 16, {0x80, 0x00, 0x12, 0x34}, {-32768, 0x1234}, {-1.0f, float(0x1234) / 32768}},
        {"24-bit", 24, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF}, {-1, 8388607}, {-1.0f / 8388608, 8388607.0f / 8388608}},
        {"32-bit", 32, {0x40, 0, 0, 0, 0x80, 0, 0, 0}, {1073741824, INT32_MIN}, {0.5f, -1.0f}},
    };
    for (auto& c : cases) {
        const int32_t n = int32_t(c.ints.size());
        CAIFFFile f(Put(Aiff(1, c.bits, c.data, uint32_t(n))), "rb");
        ASSERT_TRUE(f.IsOk()) << c.name;
        EXPECT_EQ(f.GetSampleRate(), 44100u);
        EXPECT_EQ(f.GetFrameCount(), n);
        // The read asks for two frames more than the file has. The count must stop at n, and the
        // slot after the last frame must keep its marker.
        std::vector<int32_t> ints(n + 2, 0x5A5A5A5A);
        EXPECT_EQ(f.ReadInt32(ints.data(), n + 2), n) << c.name;
        EXPECT_EQ(std::vector<int32_t>(ints.begin(), ints.begin() + n), c.ints) << c.name;
        EXPECT_EQ(ints[n], 0x5A5A5A5A);
        EXPECT_EQ(f.ReadInt32(ints.data(), 1), 0);
        f.SeekFrame(0);
        std::vector<float> floats(n);
        EXPECT_EQ(f.ReadFloat(floats.data(), n), n) << c.name;
        EXPECT_EQ(floats, c.floats) << c.name;
    }
}

TEST_F(AIFFFileTest, ChunkOrderOffsetAndStereo)
{
    // Stereo 16-bit, 3 frames, SSND offset 4, COMM after SSND, MARK and INST between.
    Bytes samples = {0x00, 0x01, 0xFF, 0xFF, 0x00, 0x02, 0xFF, 0xFE, 0x00, 0x03, 0xFF, 0xFD};
    Bytes b = Form("FORM", "AIFF",
                   {Ssnd(samples, 4), Chunk("MARK", {0, 0}, true), Chunk("INST", Bytes(20, 0), true),
                    Comm(2, 3, 16, {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0})},
                   true);
    CAIFFFile f(Put(b, "x.aif"), "rb");
    ASSERT_TRUE(f.IsOk());
    EXPECT_EQ(f.GetChannels(), 2);
    EXPECT_EQ(f.GetSampleRate(), 48000u);
    EXPECT_EQ(f.GetBytesPerFrame(), 4);
    EXPECT_EQ(f.TellFrame(), 0);
    int32_t out[6];
    // out has room for exactly 3 stereo frames, so asking for 10 relies on the read stopping at
    // the file's frame count.
    EXPECT_EQ(f.ReadInt32(out, 10), 3);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(out[5], -3);
    f.SeekFrame(1);
    float right[3];
    // The mask has one entry per channel and only the chosen channels are stored, so right needs
    // one float per frame. Frames 1 and 2 remain after the seek.
    const uint8_t mask[2] = {0, 1};
    EXPECT_EQ(f.ReadFloatChannels(right, 10, mask), 2);
    EXPECT_EQ(right[0], -2.0f / 32768);
    f.SeekFrame(0);
    float peaks[4];
    EXPECT_EQ(f.GetPeaks(peaks, 100), 3);
    // The minima of both channels come first, then the maxima. Both start from zero: the left
    // samples 1, 2, 3 give a minimum of 0, not 1, and the right ones a maximum of 0.
    EXPECT_EQ(peaks[0], 0.0f);
    EXPECT_EQ(peaks[1], -3.0f / 32768);
    EXPECT_EQ(peaks[2], 3.0f / 32768);
    EXPECT_EQ(peaks[3], 0.0f);
}

TEST_F(AIFFFileTest, FrameCountIsLimitedByTheSoundData)
{
    // COMM promises 1000 mono 16-bit frames; SSND holds 600 and a chunk follows it.
    Bytes b = Form("FORM", "AIFF",
                   {Comm(1, 1000, 16, Rate44100()), Ssnd(Bytes(1200, 0x11)), Chunk("APPL", Bytes(800, 0x7F), true)},
                   true);
    CAIFFFile f(Put(b), "rb");
    ASSERT_TRUE(f.IsOk());
    EXPECT_EQ(f.GetForm()->GetDeclaredFrameCount(), 1000u);
    // 1200 bytes at 2 bytes a frame make 600. Reading on would return the 0x7F bytes of the APPL
    // chunk.
    EXPECT_EQ(f.GetFrameCount(), 600);
    std::vector<int32_t> out(1000);
    EXPECT_EQ(f.ReadInt32(out.data(), 1000), 600);
    EXPECT_EQ(out[599], 0x1111);
}

TEST_F(AIFFFileTest, NotAccepted)
{
    struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"aifc", Form("FORM", "AIFC", {Comm(1, 1, 16, Rate44100()), Ssnd({0, 0})}, true)},
        {"wav", Wav(1, 1, 16, {0, 0})},
        {"no comm", Form("FORM", "AIFF", {Ssnd({0, 0})}, true)},
        {"no ssnd", Form("FORM", "AIFF", {Comm(1, 1, 16, Rate44100())}, true)},
        {"zero channels", Aiff(0, 16, {0, 0}, 1)},
        {"negative channels", Aiff(-2, 16, {0, 0}, 1)},
        {"12 bits", Aiff(1, 12, {0, 0}, 1)},
        {"4 bits", Aiff(1, 4, {0, 0}, 1)},
        {"empty", {}},
    };
    for (auto& c : cases) {
        CAIFFFile f(Put(c.bytes), "rb");
        EXPECT_FALSE(f.IsOk()) << c.name;
        int32_t out[4];
        EXPECT_EQ(f.ReadInt32(out, 1), 0) << c.name;
        // The name stays available after a refusal.
        EXPECT_EQ(f.GetFileName(), (m_dir / "t.aiff").string());
    }
    CAIFFFile missing((m_dir / "none.aiff").string(), "rb");
    EXPECT_FALSE(missing.IsOk());
}

TEST_F(AIFFFileTest, CorruptHeadersNeverCrash)
{
    Bytes samples;
    for (int i = 0; i < 8; ++i)
        BE16(samples, uint32_t(i * 1000));
    Bytes good = Form("FORM", "AIFF", {Comm(2, 4, 16, Rate44100()), Chunk("MARK", {0, 0}, true), Ssnd(samples, 2)}, true);
    std::vector<Bytes> inputs;
    // The file has 82 bytes, so this gives the 82 shorter prefixes, from the empty file to one
    // lacking its last byte.
    for (size_t n = 0; n < good.size(); ++n)
        inputs.emplace_back(good.begin(), good.begin() + long(n));
    // The patched offsets are the sizes of FORM (4), COMM (16) and MARK (42), the channel count
    // with the upper half of the frame count (20), and two that straddle fields: 50 covers the end
    // of the SSND id and the start of its size, 54 the end of that size and the start of the sound
    // offset.
    for (size_t at : {4u, 16u, 20u, 42u, 50u, 54u}) {
        for (uint32_t v : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0u}) {
            Bytes b = good;
            for (int k = 0; k < 4; ++k)
                b[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
            inputs.push_back(b);
        }
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        CAIFFFile f(Put(inputs[i]), "rb");
        // Buffers follow the channel count the reader reports, which a patched header can make as
        // large as 32767. The lower bound of 1 keeps the sizes positive when the count is zero or
        // negative.
        const int channels = std::max(f.GetChannels(), 1);
        std::vector<float> buf(size_t(channels) * 64);
        std::vector<int32_t> ibuf(size_t(channels) * 64);
        std::vector<uint8_t> raw(size_t(std::max(f.GetBytesPerFrame(), 1)) * 64);
        std::vector<float> peaks(size_t(channels) * 2);
        std::vector<uint8_t> mask(size_t(channels), 1);
        EXPECT_LE(f.GetFrameCount(), 4) << i;
        f.ReadFloat(buf.data(), 64);
        f.SeekFrame(0);
        f.ReadInt32(ibuf.data(), 64);
        f.SeekFrame(0);
        f.ReadFrames(raw.data(), 64);
        f.SeekFrame(0);
        f.ReadFloatChannels(buf.data(), 64, mask.data());
        f.SeekFrame(0);
        f.GetPeaks(peaks.data(), 1 << 20);
    }
}

}  // namespace
