// Block headers, residual packing, unit analysis and prediction: the byte examples and
// the limits of the block coder.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "CodecTestUtil.h"
#include "kivo/codec/BlockCoder.h"
#include "kivo/codec/UzoStream.h"

using namespace CodecTest;
using namespace Kivo::Codec::VR1;

namespace {

std::vector<uint8_t> Bytes(DUzoStreamMemory& s)
{
    return s.ToVector();
}
}  // namespace

// Checks each header twice: as stream bytes, whose layout depends on the profile, and as a bare
// 24-bit value that must unpack to the same fields. From the top bit down the value holds start (1
// bit), width minus 1 (4), loop (1), order (4) and count (14). The kF2 stream gets those three
// bytes as they are, while kF3 and kF4 put a zero byte in front to fill a 32-bit word.
TEST(BlockCoder, HeaderBytesPerProfile)
{
    struct SCase {
        CodecVersion version;
        SBlockHeader header;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {kF2, {1, 2, 0, 0, 48}, {0x88, 0x00, 0x30}},
        {kF3, {1, 2, 0, 0, 48}, {0x00, 0x88, 0x00, 0x30}},
        {kF4, {1, 2, 0, 0, 48}, {0x00, 0x88, 0x00, 0x30}},
        {kF2, {1, 1, 0, 0, 48}, {0x80, 0x00, 0x30}},          // final block of a stereo stroke
        {kF2, {0, 14, 1, 4, 0x3FFF}, {0x6D, 0x3F, 0xFF}},     // widest, loop flag, order 4, largest count
    };
    for (const auto& c : cases) {
        DUzoStreamMemory s;
        WriteBlockHeader(GetCodingProfile(c.version), c.header, s);
        EXPECT_EQ(Bytes(s), c.bytes);
        // The last case packs to 0x6D3FFF: start 0, 1101 for width 14, loop 1, 0100 for order 4,
        // then fourteen ones for the count 16383.
        SBlockHeader back = UnpackBlockHeader(PackBlockHeader(c.header));
        EXPECT_EQ(back.start, c.header.start);
        EXPECT_EQ(back.width, c.header.width);
        EXPECT_EQ(back.loop, c.header.loop);
        EXPECT_EQ(back.order, c.header.order);
        EXPECT_EQ(back.count, c.header.count);
    }
    // The two values differ only in the width field: 0000 is width 1, which marks the final block,
    // and 0001 is width 2.
    EXPECT_TRUE(UnpackBlockHeader(0x800030).IsFinal());
    EXPECT_FALSE(UnpackBlockHeader(0x880030).IsFinal());
}

TEST(BlockCoder, ResidualPacking)
{
    {
        // 1, -1, 2 at width 3: 001 111 010, the rest of the word 0.
        DUzoStreamMemory s;
        const int32_t r[] = {1, -1, 2};
        EXPECT_EQ(PackResiduals(GetCodingProfile(kF2), 3, r, 3, 1, s), 1);
        EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0x3D, 0x00, 0x00}));
    }
    {
        // A residual split across two 24-bit words: 5 x width 5 = 25 bits.
        DUzoStreamMemory s;
        // -16 and 15 are the ends of the range that 5 bits can hold. The first four residuals take
        // 20 bits, so 3 (00011) leaves its upper four bits in the first word and its last bit at
        // the top of the second.
        const int32_t r[] = {-16, 15, 1, -1, 3};
        EXPECT_EQ(PackResiduals(GetCodingProfile(kF2), 5, r, 5, 1, s), 2);
        int32_t back[5];
        std::vector<uint8_t> b = Bytes(s);
        // The unpacker takes words as integers, so three stream bytes are joined for each, the
        // first one highest.
        uint32_t words[2] = {uint32_t(b[0]) << 16 | b[1] << 8 | b[2], uint32_t(b[3]) << 16 | b[4] << 8 | b[5]};
        UnpackResiduals(words, 2, 24, 5, 5, 1, 0, back);
        EXPECT_EQ(std::vector<int32_t>(back, back + 5), std::vector<int32_t>(r, r + 5));
    }
    {
        // Interleave mode 1: 64 stereo samples at width 5 give 10 words, the channels alternating.
        std::vector<int32_t> r(64);
        for (int j = 0; j < 64; ++j)
            r[j] = (j % 2) ? -1 : 1;   // channel 0 all 00001, channel 1 all 11111
        DUzoStreamMemory s;
        // Each channel has 32 residuals of 5 bits, 160 bits or exactly five 32-bit words, so the
        // two channels fill 10 words and 40 bytes.
        EXPECT_EQ(PackResiduals(GetCodingProfile(kF4), 5, r.data(), 64, 2, s), 10);
        EXPECT_EQ(WordsForBlock(32, 2, 1, 5, 64), 10);
        std::vector<uint8_t> b = Bytes(s);
        ASSERT_EQ(b.size(), 40u);
        // Byte 0 opens channel 0's first word and byte 4 opens channel 1's, which shows that the
        // channels alternate by word and not by residual.
        EXPECT_EQ(b[0], 0x08);   // 00001 00001 ...
        EXPECT_EQ(b[4], 0xFF);   // 11111 11111 ...
        std::vector<uint32_t> words;
        for (size_t i = 0; i < b.size(); i += 4)
            words.push_back(uint32_t(b[i]) << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3]);
        std::vector<int32_t> back(64);
        UnpackResiduals(words.data(), 10, 32, 5, 64, 2, 1, back.data());
        EXPECT_EQ(back, r);
    }
}

TEST(BlockCoder, UnitAnalysisPicksTheNarrowestOrder)
{
    struct SCase {
        std::vector<int32_t> samples;
        int32_t channels;
        int32_t bestOrder;
        int32_t bestWidth;
    } cases[] = {
        {std::vector<int32_t>(24, 0), 1, 0, 2},                     // silence: order 0, width 2
        {{100, 101, 102, 103, 104, 105}, 1, 0, 8},                  // d1 starts at 100 (history 0)
        {{-5, 5, -5, 5, -5, 5}, 2, 0, 4},                           // a tie goes to the lower order
    };
    // Every case starts from a zero history, so the first sample appears whole in every order. In
    // the second case order 0 needs 8 bits for 105 and order 1 needs 8 bits for its leading 100,
    // so the tie leaves order 0.
    for (const auto& c : cases) {
        SDiffHistory h;
        SUnitWidths u = ChooseResidualOrder(c.samples.data(), static_cast<int32_t>(c.samples.size()), c.channels, h);
        EXPECT_EQ(u.bestOrder, c.bestOrder);
        EXPECT_EQ(u.bestWidth, c.bestWidth);
    }
    // With the history carried over, a ramp continues at order 2 with width 2.
    SDiffHistory h;
    std::vector<int32_t> ramp(48);
    for (int i = 0; i < 48; ++i)
        ramp[i] = 1000 + 7 * i;
    // This call matters only for the history it leaves in h. After it the first differences are a
    // steady 7 and the second differences 0, so orders 2 to 4 all need just the minimum width and
    // the lowest of them wins.
    ChooseResidualOrder(ramp.data(), 24, 1, h);
    SUnitWidths second = ChooseResidualOrder(ramp.data() + 24, 24, 1, h);
    EXPECT_EQ(second.bestOrder, 2);
    EXPECT_EQ(second.bestWidth, 2);
}

// Checks the analysis and the residuals against a plain sample-by-sample model, over calls of many
// lengths that share one history. Both sides must agree on the widths, the residuals and the state
// handed to the next call.
TEST(BlockCoder, AnalysisFollowsTheDifferencesAcrossCalls)
{
    // Reference: orders 0..4 of every sample from a per-sample history, channel j & 1 of
    // each call (stereo) or the one channel (mono).
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX), small(-300, 300);
    for (int32_t channels : {1, 2}) {
        std::vector<int32_t> x(4000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = i % 700 < 20 ? any(rng) : small(rng);   // bursts that wrap the differences
        // ref[k][c] is the latest difference of order k in channel c; order 0 is the sample
        // itself. Unsigned arithmetic lets differences of full-range samples wrap without
        // undefined behaviour.
        uint32_t ref[4][2] = {};
        SDiffHistory h;
        size_t at = 0;
        // Call lengths around the lag of the vectorised path, odd ones in stereo included.
        for (int32_t n : {1, 3, 7, 8, 9, 5, 64, 17, 128, 2, 96, 33, 200, 6, 1000, 11, 400}) {
            uint32_t acc[5] = {};
            std::vector<int32_t> expected[5];
            for (int32_t j = 0; j < n; ++j) {
                // The channel follows the position within the call, so a stereo call starts on
                // channel 0 even when the one before it had an odd length.
                const int c = channels == 2 ? (j & 1) : 0;
                uint32_t d[5];
                d[0] = static_cast<uint32_t>(x[at + j]);
                for (int k = 1; k < 5; ++k)
                    d[k] = d[k - 1] - ref[k - 1][c];
                // The stored differences are replaced only after all the new ones are formed,
                // because each order subtracts the previous sample's value of the order below.
                for (int k = 0; k < 4; ++k)
                    ref[k][c] = d[k];
                for (int k = 0; k < 5; ++k) {
                    // The xor with the sign turns a negative value into its complement, so -5
                    // becomes 4 and the OR of all samples shows the highest magnitude bit in use.
                    acc[k] |= d[k] ^ static_cast<uint32_t>(static_cast<int32_t>(d[k]) >> 31);
                    expected[k].push_back(static_cast<int32_t>(d[k]));
                }
            }
            // The analysis advances h, so the state before it is kept and each order's residuals
            // can start from the same point.
            SDiffHistory before = h;
            SUnitWidths u = ChooseResidualOrder(&x[at], n, channels, h);
            for (int k = 0; k < 5; ++k) {
                // 33 minus the leading zeros is the magnitude bits plus a sign bit: an acc of 127
                // has 25 leading zeros and gives 8. Zero is handled apart because __builtin_clz is
                // undefined for it.
                const int32_t width = acc[k] ? std::max(33 - __builtin_clz(acc[k]), 2) : 2;
                EXPECT_EQ(u.width[k], width) << channels << " channels, n " << n << ", order " << k;
                SDiffHistory hk = before;
                std::vector<int32_t> r(static_cast<size_t>(n));
                ComputeResiduals(&x[at], n, channels, k, hk, r.data());
                EXPECT_EQ(r, expected[k]) << channels << " channels, n " << n << ", order " << k;
                // Whatever order was asked for, ComputeResiduals must leave all four stored levels
                // as the analysis left them, since the next block may choose another order.
                for (int m = 0; m < 4; ++m)
                    for (int c = 0; c < 2; ++c)
                        EXPECT_EQ(hk.d[m][c], h.d[m][c]);
            }
            // An assertion that stops the test: once the histories differ, every later call would
            // report the same error again.
            for (int m = 0; m < 4; ++m)
                for (int c = 0; c < channels; ++c)
                    ASSERT_EQ(h.d[m][c], ref[m][c]) << channels << " channels, n " << n;
            at += static_cast<size_t>(n);
        }
    }
}

// Turns samples into residuals and back for each order, with new histories on both sides. The
// decoder must start from the same zero history as the analysis, or the first samples would come
// out wrong.
TEST(BlockCoder, PredictorInvertsEveryOrder)
{
    std::vector<int32_t> x = {5, -3, 100, 2000, -2000, 7, 7, 7, 123456, -1};
    for (int32_t order = 0; order <= 4; ++order) {
        SDiffHistory h;
        std::vector<int32_t> r(x.size()), back(x.size());
        ComputeResiduals(x.data(), static_cast<int32_t>(x.size()), 1, order, h, r.data());
        CPredictor p;
        p.Decode(r.data(), static_cast<int32_t>(r.size()), 1, order, back.data());
        EXPECT_EQ(back, x) << "order " << order;
    }
    // Orders 5 to 7 rebuild from the k-th difference as well (rows of binomials).
    for (int32_t order = 5; order <= 7; ++order) {
        // Each pass takes one more difference in place. It runs from the last element down so that
        // d[i - 1] still holds the order below; after one pass 5, -3, 100 has become 5, -8, 103.
        std::vector<int64_t> d(x.begin(), x.end());
        for (int k = 0; k < order; ++k)
            for (size_t i = d.size(); i-- > 0;)
                d[i] -= i ? d[i - 1] : 0;
        std::vector<int32_t> r(d.begin(), d.end()), back(x.size());
        CPredictor p;
        p.Decode(r.data(), static_cast<int32_t>(r.size()), 1, order, back.data());
        EXPECT_EQ(back, x) << "order " << order;
    }
}

// Feeds one predictor with blocks of random length and order. The order changes between blocks, so
// the state it carries has to serve any order from 0 to 7.
TEST(BlockCoder, PredictorKeepsEachChannelsHistoryAcrossBlocks)
{
    // Reference: a 32-entry ring per channel; in a stereo block sample j is channel j & 1,
    // also when a block has an odd count.
    std::mt19937 rng(9);
    std::uniform_int_distribution<int32_t> residual(-5000, 5000), order(0, 7);
    for (int32_t channels : {1, 2}) {
        uint32_t ring[2][32] = {};
        int32_t index[2] = {};
        CPredictor p;
        for (int32_t n : {1, 2, 3, 16, 7, 1, 64, 5, 300, 9}) {
            const int32_t k = order(rng);
            std::vector<int32_t> r(static_cast<size_t>(n)), got(static_cast<size_t>(n)), want(static_cast<size_t>(n));
            for (auto& v : r)
                v = residual(rng);
            for (int32_t j = 0; j < n; ++j) {
                const int c = channels == 2 ? (j & 1) : 0;
                uint32_t prediction = 0;
                // Coefficient m - 1 weighs the sample m places back in the same channel. The mask
                // wraps the ring backwards too: index 0 less 1 is -1, and -1 & 31 is 31.
                for (int32_t m = 1; m <= k; ++m)
                    prediction += ring[c][(index[c] - m) & 31] * static_cast<uint32_t>(CPredictor::kCoefficients[k][m - 1]);
                // The sum is taken modulo 2^32, as high orders can grow past 32 bits within a long
                // block.
                const uint32_t value = prediction + static_cast<uint32_t>(r[static_cast<size_t>(j)]);
                ring[c][index[c]] = value;
                index[c] = (index[c] + 1) & 31;
                want[static_cast<size_t>(j)] = static_cast<int32_t>(value);
            }
            p.Decode(r.data(), n, channels, k, got.data());
            ASSERT_EQ(got, want) << channels << " channels, block of " << n << ", order " << k;
        }
    }
}
