// codec encode then codec decode of WAV files written here: the samples come back at the
// codec's 14 bits; the extensible format is refused with the WAV reader's own text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"

namespace {

using namespace ToolTest;
using Bytes = std::vector<unsigned char>;

// Appends the low n bytes of v, lowest first: 0x1234 with n = 2 gives 34 12. Negative samples cast
// to uint32_t keep their two's complement bytes, so -2 with n = 3 gives FE FF FF.
void Put(Bytes& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A stereo WAV of the values at the given width; formatCode 0xFFFE writes the extensible
// 'fmt ' with the PCM sub-format.
Bytes Wav(const std::vector<int32_t>& values, int bits, uint16_t formatCode)
{
    const int bytes = bits / 8;
    const bool extensible = formatCode == 0xFFFE;
    Bytes fmt;
    Put(fmt, formatCode, 2);
    Put(fmt, 2, 2);
    Put(fmt, 44100, 4);
    Put(fmt, 44100u * 2u * uint32_t(bytes), 4);
    Put(fmt, uint32_t(2 * bytes), 2);
    Put(fmt, uint32_t(bits), 2);
    if (extensible) {
        // The extension's size counts what follows it: 2 bytes of valid bits, 4 of channel mask
        // and 16 of sub-format, 22 in all. The chunk grows from 16 to 40 bytes.
        Put(fmt, 22, 2);
        Put(fmt, uint32_t(bits), 2);
        // Mask 3 marks front left and front right.
        Put(fmt, 3, 4);
        // The sub-format GUID opens with the PCM code 1; the 14 bytes after it are the fixed tail
        // shared by wave format GUIDs.
        Put(fmt, 1, 2);
        fmt.insert(fmt.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    }
    Bytes data;
    for (int32_t v : values)
        Put(data, uint32_t(v), bytes);
    Bytes b = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8-byte header: "WAVE" (4), the 'fmt ' header (8) and body,
    // the data header (8) and body.
    Put(b, uint32_t(4 + 8 + fmt.size() + 8 + data.size()), 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(b, uint32_t(fmt.size()), 4);
    b.insert(b.end(), fmt.begin(), fmt.end());
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put(b, uint32_t(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The 16-bit samples of the decoded WAV (44-byte header).
std::vector<int32_t> Samples16(const Bytes& b)
{
    std::vector<int32_t> out;
    // The bound drops an odd last byte, and a file shorter than the header gives no samples. The
    // int16_t cast restores the sign, so FE FF becomes -2.
    for (size_t i = 44; i + 1 < b.size(); i += 2)
        out.push_back(int16_t(uint16_t(b[i] | b[i + 1] << 8)));
    return out;
}

// Runs both input widths through encode and decode, comparing every sample with the input scaled
// to 16 bits.
TEST(CodecCommand, EncodeDecodeKeepsTheSamplesAtFourteenBits)
{
    VaskTest::CScratchDir dir;
    for (int bits : {16, 24}) {
        const int frames = 2000;
        std::vector<int32_t> values;
        // The largest positive sample at this width, 32767 for 16 bits; the factors below keep the
        // signal clear of clipping.
        const double full = std::ldexp(1.0, bits - 1) - 1;
        for (int i = 0; i < frames; ++i) {
            // Left and right differ in level, sign and frequency, so swapped or merged channels
            // would exceed the tolerance.
            values.push_back(int32_t(std::lround(0.7 * full * std::sin(i * 0.0627))));
            values.push_back(int32_t(std::lround(-0.4 * full * std::sin(i * 0.0311))));
        }
        VaskTest::WriteBytes(dir / "in.wav", Wav(values, bits, 1));
        const std::string in = Quote((dir / "in.wav").string()), smp = Quote((dir / "s.smp").string()),
                          out = Quote((dir / "out.wav").string());
        const SRun encode = Tool("codec encode --format 4 --stereo " + in + " " + smp);
        ASSERT_EQ(encode.exitCode, 0) << encode.output;
        const SRun decode = Tool("codec decode " + smp + " " + out);
        ASSERT_EQ(decode.exitCode, 0) << decode.output;
        const std::vector<int32_t> back = Samples16(VaskTest::ReadBytes(dir / "out.wav"));
        // This has to stop the test on a mismatch, because the loop below indexes back by the
        // positions of values.
        ASSERT_EQ(back.size(), values.size()) << bits;
        for (size_t i = 0; i < values.size(); ++i) {
            // 24-bit input is divided by 2^8 = 256 and 16-bit input by 1, since the decoded file
            // holds 16-bit samples.
            const double expected = values[i] / std::ldexp(1.0, bits - 16);
            // One step at 14 bits is 4 in 16-bit units, so 8 allows two steps of error.
            ASSERT_LE(std::fabs(back[i] - expected), 8.0) << bits << "-bit, sample " << i;
        }
    }
}

// A 16-bit PCM WAV of the interleaved values with the given channel count.
Bytes Wav16(const std::vector<int32_t>& values, int channels)
{
    Bytes b = {'R', 'I', 'F', 'F'};
    // The 36 is "WAVE" (4), the 'fmt ' header and body (8 + 16) and the data header (8).
    Put(b, uint32_t(36 + 2 * values.size()), 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(b, 16, 4);
    Put(b, 1, 2);
    Put(b, uint32_t(channels), 2);
    Put(b, 44100, 4);
    Put(b, 44100u * 2u * uint32_t(channels), 4);
    Put(b, uint32_t(2 * channels), 2);
    Put(b, 16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put(b, uint32_t(2 * values.size()), 4);
    for (int32_t v : values)
        Put(b, uint32_t(v), 2);
    return b;
}

// The caller must make sure that at + 3 lies inside b; nothing is checked here.
uint32_t Le32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(CodecCommand, LongStrokesAndChannelChoicesComeBackWhole)
{
    // Lengths around the blocks the WAV is read and written in; mono read as stereo repeats
    // the channel, stereo read as mono keeps the first.
    VaskTest::CScratchDir dir;
    const struct {
        int frames;
        int inChannels;
        // The lengths sit one below and one above 16384, one above twice that, and at 40000, which
        // is no multiple of it. Each pairing of mono or stereo input with mono or stereo encoding
        // occurs once.
        bool stereo;
    } cases[] = {{16383, 2, true}, {16385, 1, true}, {32769, 2, false}, {40000, 1, false}};
    for (const auto& c : cases) {
        // Names the case in any failure below, as all four share the same assertions.
        SCOPED_TRACE(std::to_string(c.frames) + " frames, " + std::to_string(c.inChannels) + " in, stereo " +
                     std::to_string(c.stereo));
        std::vector<int32_t> values;
        // The first channel peaks near 20000 and the second near 9000, inverted and three times as
        // fast, so a sample taken from the wrong channel shows up.
        for (int i = 0; i < c.frames; ++i)
            for (int ch = 0; ch < c.inChannels; ++ch)
                values.push_back(int32_t(std::lround((ch ? -9000.0 : 20000.0) * std::sin(i * (0.01 + 0.02 * ch)))));
        VaskTest::WriteBytes(dir / "in.wav", Wav16(values, c.inChannels));
        const std::string in = Quote((dir / "in.wav").string()), smp = Quote((dir / "s.smp").string()),
                          out = Quote((dir / "out.wav").string());
        const std::string options = c.stereo ? "--format 4 --stereo " : "--format 4 ";
        const SRun encode = Tool("codec encode " + options + in + " " + smp);
        ASSERT_EQ(encode.exitCode, 0) << encode.output;
        const SRun decode = Tool("codec decode " + smp + " " + out);
        ASSERT_EQ(decode.exitCode, 0) << decode.output;
        const Bytes wav = VaskTest::ReadBytes(dir / "out.wav");
        const int outChannels = c.stereo ? 2 : 1;
        const size_t expectedCount = size_t(c.frames) * size_t(outChannels);
        // For 16383 stereo frames this is 44 + 2 * 32766 = 65576 bytes. The fatal check also
        // guards the fixed header offsets and sample indexes used below.
        ASSERT_EQ(wav.size(), 44 + 2 * expectedCount);
        // Offset 4 holds the RIFF size, 40 the data size and 22 the low byte of the channel count.
        EXPECT_EQ(Le32(wav, 4), 36 + 2 * expectedCount);
        EXPECT_EQ(Le32(wav, 40), 2 * expectedCount);
        EXPECT_EQ(wav[22], outChannels);
        const std::vector<int32_t> back = Samples16(wav);
        for (size_t f = 0; f < size_t(c.frames); ++f) {
            for (int ch = 0; ch < outChannels; ++ch) {
                // With mono input the min maps output channel 1 back to 0, so both outputs are
                // checked against the one source. With stereo input encoded as mono, ch stays 0
                // and frame f compares with values[2 * f].
                const int32_t source = values[f * size_t(c.inChannels) + size_t(std::min(ch, c.inChannels - 1))];
                ASSERT_LE(std::abs(back[f * size_t(outChannels) + size_t(ch)] - source), 8) << "frame " << f;
            }
        }
    }
}

// The refusal must surface as exit code 1 together with the reader's message, so a failure for
// some other reason does not pass.
TEST(CodecCommand, ExtensibleWavIsRefused)
{
    VaskTest::CScratchDir dir;
    // Four values make two whole stereo frames of 24-bit PCM.
    VaskTest::WriteBytes(dir / "ext.wav", Wav({1, 2, 3, 4}, 24, 0xFFFE));
    const SRun run = Tool("codec encode --format 4 " + Quote((dir / "ext.wav").string()) + " " +
                          Quote((dir / "s.smp").string()));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("Audio format was not FormatCode_kPCM or FormatCode_kIEEE_FLOAT which is required."),
              std::string::npos)
        << run.output;
}

}  // namespace
