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
        Put(fmt, 22, 2);
        Put(fmt, uint32_t(bits), 2);
        Put(fmt, 3, 4);
        Put(fmt, 1, 2);
        fmt.insert(fmt.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    }
    Bytes data;
    for (int32_t v : values)
        Put(data, uint32_t(v), bytes);
    Bytes b = {'R', 'I', 'F', 'F'};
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
    for (size_t i = 44; i + 1 < b.size(); i += 2)
        out.push_back(int16_t(uint16_t(b[i] | b[i + 1] << 8)));
    return out;
}

TEST(CodecCommand, EncodeDecodeKeepsTheSamplesAtFourteenBits)
{
    VaskTest::CScratchDir dir;
    for (int bits : {16, 24}) {
        const int frames = 2000;
        std::vector<int32_t> values;
        const double full = std::ldexp(1.0, bits - 1) - 1;
        for (int i = 0; i < frames; ++i) {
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
        ASSERT_EQ(back.size(), values.size()) << bits;
        for (size_t i = 0; i < values.size(); ++i) {
            const double expected = values[i] / std::ldexp(1.0, bits - 16);
            ASSERT_LE(std::fabs(back[i] - expected), 8.0) << bits << "-bit, sample " << i;
        }
    }
}

TEST(CodecCommand, ExtensibleWavIsRefused)
{
    VaskTest::CScratchDir dir;
    VaskTest::WriteBytes(dir / "ext.wav", Wav({1, 2, 3, 4}, 24, 0xFFFE));
    const SRun run = Tool("codec encode --format 4 " + Quote((dir / "ext.wav").string()) + " " +
                          Quote((dir / "s.smp").string()));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("Audio format was not FormatCode_kPCM or FormatCode_kIEEE_FLOAT which is required."),
              std::string::npos)
        << run.output;
}

}  // namespace
