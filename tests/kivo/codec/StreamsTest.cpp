// Byte and sample streams of the codec.

#include <gtest/gtest.h>

#include "kivo/codec/Progress.h"
#include "kivo/codec/SmpStream.h"
#include "kivo/codec/UzoStream.h"

using namespace Kivo::Codec;

namespace {
// Counts the block writes and reads that reach the store.
class CCountingStream : public DUzoStreamMemory {
public:
    // The count goes up before the call is passed on, and the base class still stores the bytes,
    // so the stream behaves as usual while the tests see its traffic.
    void WriteBlock(const uint8_t* bytes, int32_t length, int32_t position) override
    {
        ++writes;
        DUzoStreamMemory::WriteBlock(bytes, length, position);
    }
    int32_t ReadBlock(int32_t position, int32_t length, uint8_t* bytes) override
    {
        ++reads;
        return DUzoStreamMemory::ReadBlock(position, length, bytes);
    }
    int writes = 0;
    int reads = 0;
};

class CFloatBridge : public CSmpStreamBridge {
public:
    CFloatBridge(std::vector<float> values, int32_t bits) : m_values(std::move(values)), m_bits(bits) {}
    // With one channel a frame is a single value, so the end is simply the number of values.
    SSmpInfo GetInfo() override
    {
        SSmpInfo info;
        info.channels = 1;
        info.bits = m_bits;
        info.end = static_cast<int32_t>(m_values.size());
        return info;
    }
    // Copies from the first value on each call, whatever was read before, so frames must not
    // exceed the number of values held.
    void ReadFloat(float* buffer, int32_t frames) override
    {
        std::copy(m_values.begin(), m_values.begin() + frames, buffer);
    }

private:
    std::vector<float> m_values;
    int32_t m_bits;
};
}  // namespace

TEST(CodecStreams, BigEndianValuesAndNames)
{
    DUzoStreamMemory s;
    s.WriteU16(0x1234);
    s.WriteU24(0xFFFFFE);
    s.WriteU32(0x89ABCDEF);
    s.WriteF32(1.5f);
    s.WriteName(std::wstring(40, L'a'));
    s.WriteName(L"");
    s.WriteName(L"a\u00e9b\u00fcc");
    std::vector<uint8_t> b = s.ToVector();
    // The numbers take 2 + 3 + 4 + 4 = 13 bytes and each name takes a fixed 33, up to 32
    // characters and a closing zero. The 40-letter name is therefore cut to 32.
    ASSERT_EQ(b.size(), 2u + 3 + 4 + 4 + 3 * 33);
    EXPECT_EQ(b[0], 0x12);
    EXPECT_EQ(b[2], 0xFF);
    EXPECT_EQ(b[13 + 32], 0);
    EXPECT_EQ(b[13 + 31], 'a');
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 46, b.begin() + 79), std::vector<uint8_t>(33, 0));
    s.Seek(0);
    EXPECT_EQ(s.ReadU16(), 0x1234u);
    // The 24-bit value is sign-extended on reading: 0xFFFFFE is 16777214, and less 2^24 that gives
    // -2.
    EXPECT_EQ(s.ReadS24(), -2);
    EXPECT_EQ(s.ReadU32(), 0x89ABCDEFu);
    EXPECT_EQ(s.ReadF32(), 1.5f);
    EXPECT_EQ(s.ReadName(), std::string(32, 'a'));
    EXPECT_EQ(s.ReadName(), "");
    // Each character outside ASCII comes back as one underscore, so the length of the name is
    // kept.
    EXPECT_EQ(s.ReadName(), "a_b_c");
}

TEST(CodecStreams, WindowWritesBackAndRereadsOnlyWhenNeeded)
{
    CCountingStream s;
    for (int i = 0; i < 4096; ++i)
        s.WriteU8(static_cast<uint8_t>(i));
    EXPECT_EQ(s.writes, 1);   // exactly one full window written back
    EXPECT_EQ(s.Tell(), 4096);
    s.Seek(10);
    EXPECT_EQ(s.ReadU8(), 10);
    int reads = s.reads;
    s.Seek(15);   // inside the window just read (it begins at the seek position 10)
    EXPECT_EQ(s.ReadU8(), 15);
    EXPECT_EQ(s.reads, reads);
    s.Seek(20);
    s.WriteU8(0xAA);   // a dirty window is written back before a seek leaves it
    int writes = s.writes;
    s.Seek(9000);
    EXPECT_EQ(s.writes, writes + 1);
    // Reading 0xAA and then 21 shows that the write-back kept the changed byte and left its
    // neighbour alone. The seek to 9000 did not lengthen the stream, as the flush still answers
    // 4096.
    s.Seek(20);
    EXPECT_EQ(s.ReadU8(), 0xAA);
    EXPECT_EQ(s.ReadU8(), 21);
    EXPECT_EQ(s.Flush(), 4096);

    DUzoStreamMemory out;
    out.WriteU8(7);
    out.AppendStream(s);
    EXPECT_EQ(out.Flush(), 4097);
}

TEST(CodecStreams, BulkReadsAndWritesMatchSingleBytes)
{
    // Long writes bypass the window, long reads cross it; both give what single bytes give.
    std::vector<uint8_t> content(10000);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 7 + 3);
    DUzoStreamMemory s;
    s.WriteU8(0xEE);
    s.WriteBytes(content.data(), 5000);   // past a window: straight to the store
    s.WriteBytes(content.data() + 5000, 5000);
    s.Seek(1);
    // Byte 1 already holds this value, so the overwrite goes through the window without changing
    // the expected content or the length of 1 + 10000.
    s.WriteU8(content[0]);   // a small overwrite inside the content afterwards
    EXPECT_EQ(s.Flush(), 10001);
    struct SCase {
        int32_t at;
        size_t count;
    } cases[] = {{0, 1}, {1, 4095}, {4000, 200}, {3, 10000}, {9990, 30}, {20000, 5}};
    // The cases end at a window edge (1 + 4095 = 4096), cross one (4000 to 4200), run off the end
    // (from 9990 just 11 bytes exist) and start beyond it.
    for (const SCase& c : cases) {
        DUzoStreamMemory a, b;
        a.AppendStream(s);
        b.AppendStream(s);
        a.Seek(c.at);
        b.Seek(c.at);
        std::vector<uint8_t> bulk(c.count), single(c.count);
        a.ReadBytes(bulk.data(), c.count);
        for (auto& v : single)
            v = b.ReadU8();
        EXPECT_EQ(bulk, single) << "at " << c.at;
        EXPECT_EQ(a.Tell(), b.Tell()) << "at " << c.at;
        // One more byte after the bulk read shows that it left the stream ready for single reads
        // at the right place.
        EXPECT_EQ(a.ReadU8(), b.ReadU8()) << "at " << c.at;
    }
}

TEST(CodecStreams, SampleStreamStore)
{
    CSmpStreamMemory s;
    const int32_t v[] = {1, 2, 3};
    s.Write(v, 3);
    // WriteAt leaves the position where Write put it, at 3, while the size becomes 600000 + 3.
    s.WriteAt(600000, v, 3);   // grows by doubling
    EXPECT_EQ(s.GetSize(), 600003);
    EXPECT_EQ(s.GetPosition(), 3);
    int32_t out[4];
    // Two values remain from 600001 on, so a request for four is cut to two.
    EXPECT_EQ(s.ReadAt(out, 4, 600001), 2);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(s.ReadAt(out, 4, 600003), 0);
    s.SetPosition(1);
    EXPECT_EQ(s.Read(out, 2), 2);
    EXPECT_EQ(s.GetPosition(), 3);
}

TEST(CodecStreams, LoadScalesAndSaturates)
{
    struct SCase {
        int32_t bits;
        std::vector<float> in;
        std::vector<int32_t> out;
        int32_t level;
    } cases[] = {
        {16, {0.0f, 0.0f}, {0, 0}, 0},
        {16, {-1.0f, 0.5f}, {-32767, 16383}, -32767},
        {16, {0.25f, -0.25f}, {8191, -8191}, 8191},   // a tie keeps the positive value
        // At 32 bits a float of 1.0 or more must not wrap to the most negative value.
        {32, {1.0f, 1.5f, -1.5f}, {2147483647, 2147483647, -2147483647 - 1}, 2147483647},
    };
    // At 16 bits the factor is 32767 and the fraction is dropped towards zero: 0.5 gives 16383.5
    // and then 16383, and -0.25 gives -8191. The level keeps the sign of the largest value.
    for (const auto& c : cases) {
        CFloatBridge b(c.in, c.bits);
        b.Load();
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ(*b.Data(static_cast<int32_t>(i)), c.out[i]) << c.bits << " bits, value " << i;
        EXPECT_EQ(b.Info().level, c.level);
        EXPECT_EQ(b.Info().peak, c.level);
        EXPECT_EQ(b.GetPosition(), 0);
        EXPECT_EQ(b.GetSize(), static_cast<int32_t>(c.in.size()));
    }
}

TEST(CodecStreams, ProgressStatistics)
{
    CProgress p;
    p.AddRawBytes(200);
    p.AddCodedBytes(50);
    p.AddBlockStats(2.5, 3, 7);
    // The ratio still counts towards the range, which is why the low end below is 1.7.
    p.AddBlockStats(1.7, 9, 16);   // outside the histograms
    double lo, hi;
    p.GetRatioRange(lo, hi);
    EXPECT_EQ(lo, 1.7);
    EXPECT_EQ(hi, 2.5);
    EXPECT_EQ(p.GetCodedPercent(), 25);
    // Widths are counted from one, so width 7 lands at index 6, while order 3 lands at index 3.
    EXPECT_EQ(p.GetWidthHistogram()[6], 1);
    EXPECT_EQ(p.GetOrderHistogram()[3], 1);
    p.Reset();
    p.GetRatioRange(lo, hi);
    // After a reset the low end starts at 2^32 - 1, so that the first real ratio can lower it.
    // With no raw bytes the percentage is 0 instead of a division by zero.
    EXPECT_EQ(lo, 4294967295.0);
    EXPECT_EQ(p.GetCodedPercent(), 0);
}
