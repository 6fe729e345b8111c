#include "kivo/codec/BlockCoder.h"

#include <algorithm>
#include <cstring>

#include "kivo/codec/UzoStream.h"

namespace Kivo::Codec::VR1 {

namespace {
inline int32_t WidthOfMagnitudes(uint32_t orBits)
{
    // orBits holds v ^ (v >> 31) of every value: the signed width is its bit length + 1.
    int32_t w = orBits ? 33 - __builtin_clz(orBits) : 1;
    return std::max(w, 2);
}

inline uint32_t Mag(uint32_t v)
{
    return v ^ static_cast<uint32_t>(static_cast<int32_t>(v) >> 31);
}

// Backward differences of orders 0..4 of one channel, its history kept in registers.
struct SChannelDiffs {
    uint32_t h0, h1, h2, h3;

    explicit SChannelDiffs(const SDiffHistory& h, int c) : h0(h.d[0][c]), h1(h.d[1][c]), h2(h.d[2][c]), h3(h.d[3][c]) {}
    void Store(SDiffHistory& h, int c) const
    {
        h.d[0][c] = h0;
        h.d[1][c] = h1;
        h.d[2][c] = h2;
        h.d[3][c] = h3;
    }
    // Differences of the next sample into d[0..4]; the history moves on.
    void Next(int32_t sample, uint32_t d[5])
    {
        d[0] = static_cast<uint32_t>(sample);
        d[1] = d[0] - h0;
        d[2] = d[1] - h1;
        d[3] = d[2] - h2;
        d[4] = d[3] - h3;
        h0 = d[0];
        h1 = d[1];
        h2 = d[2];
        h3 = d[3];
    }
};

// Differences of orders 0..4 of sample j from the samples before it in the same channel
// (lag Channels); valid from the fifth sample of each channel on.
template <int Channels>
struct SLagDiffs {
    uint32_t d[5];

    SLagDiffs(const uint32_t* x, int32_t j)
    {
        const uint32_t a = x[j] - x[j - Channels], b = x[j - Channels] - x[j - 2 * Channels];
        const uint32_t c = x[j - 2 * Channels] - x[j - 3 * Channels];
        const uint32_t e = x[j - 3 * Channels] - x[j - 4 * Channels];
        const uint32_t b2 = b - c, c2 = c - e;
        d[0] = x[j];
        d[1] = a;
        d[2] = a - b;
        d[3] = d[2] - b2;
        d[4] = d[3] - (b2 - c2);
    }
};

// The history left by the last sample of each channel, from the samples themselves (each
// channel has at least four).
template <int Channels>
void HistoryFromSamples(const uint32_t* x, int32_t n, SDiffHistory& h)
{
    for (int c = 0; c < Channels; ++c) {
        const int32_t j = n - 1 - ((n - 1 - c) % Channels);   // last sample of channel c
        const uint32_t a = x[j] - x[j - Channels], b = x[j - Channels] - x[j - 2 * Channels];
        const uint32_t b2 = b - (x[j - 2 * Channels] - x[j - 3 * Channels]);
        h.d[0][c] = x[j];
        h.d[1][c] = a;
        h.d[2][c] = a - b;
        h.d[3][c] = a - b - b2;
    }
}

// Calls visit(j, d) for every sample in order: the first four of each channel from the
// carried history, the rest from the samples before them (a loop that vectorises).
template <int Channels, class FVisit>
void ForEachDiffs(const int32_t* samples, int32_t n, SDiffHistory& h, FVisit&& visit)
{
    constexpr int32_t kHead = 4 * Channels;
    const int32_t head = std::min(n, kHead);
    SChannelDiffs left(h, 0), right(h, Channels - 1);
    uint32_t d[5];
    for (int32_t j = 0; j < head; ++j) {
        if (Channels == 2 && (j & 1))
            right.Next(samples[j], d);
        else
            left.Next(samples[j], d);
        visit(j, d);
    }
    if (n <= kHead) {
        left.Store(h, 0);
        if (Channels == 2)
            right.Store(h, 1);
        return;
    }
    const uint32_t* x = reinterpret_cast<const uint32_t*>(samples);
    for (int32_t j = kHead; j < n; ++j) {
        SLagDiffs<Channels> lag(x, j);
        visit(j, lag.d);
    }
    HistoryFromSamples<Channels>(x, n, h);
}

// Mono: every sample continues the one history. Stereo: sample j belongs to channel j & 1.
template <int Channels>
void AccumulateWidths(const int32_t* samples, int32_t n, SDiffHistory& h, uint32_t out[5])
{
    uint32_t a0 = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0;   // locals, so they stay in registers
    ForEachDiffs<Channels>(samples, n, h, [&](int32_t, const uint32_t* d) {
        a0 |= Mag(d[0]);
        a1 |= Mag(d[1]);
        a2 |= Mag(d[2]);
        a3 |= Mag(d[3]);
        a4 |= Mag(d[4]);
    });
    out[0] = a0;
    out[1] = a1;
    out[2] = a2;
    out[3] = a3;
    out[4] = a4;
}

template <int Channels, int Order>
void Residuals(const int32_t* samples, int32_t n, SDiffHistory& h, int32_t* residuals)
{
    ForEachDiffs<Channels>(samples, n, h,
                           [&](int32_t j, const uint32_t* d) { residuals[j] = static_cast<int32_t>(d[Order]); });
}

template <int Channels>
void ResidualsOfOrder(const int32_t* samples, int32_t n, int32_t order, SDiffHistory& h, int32_t* residuals)
{
    switch (order) {
    case 0: Residuals<Channels, 0>(samples, n, h, residuals); break;
    case 1: Residuals<Channels, 1>(samples, n, h, residuals); break;
    case 2: Residuals<Channels, 2>(samples, n, h, residuals); break;
    case 3: Residuals<Channels, 3>(samples, n, h, residuals); break;
    default: Residuals<Channels, 4>(samples, n, h, residuals); break;
    }
}
}  // namespace

SUnitWidths ChooseResidualOrder(const int32_t* samples, int32_t n, int32_t channels, SDiffHistory& h)
{
    uint32_t acc[5] = {};
    if (channels == 2)
        AccumulateWidths<2>(samples, n, h, acc);
    else
        AccumulateWidths<1>(samples, n, h, acc);
    SUnitWidths u;
    for (int k = 0; k < 5; ++k) {
        u.width[k] = WidthOfMagnitudes(acc[k]);
        if (u.width[k] < u.bestWidth) {
            u.bestWidth = u.width[k];
            u.bestOrder = k;
        }
    }
    return u;
}

void ComputeResiduals(const int32_t* samples, int32_t n, int32_t channels, int32_t order, SDiffHistory& h,
                      int32_t* residuals)
{
    if (channels == 2)
        ResidualsOfOrder<2>(samples, n, order, h, residuals);
    else
        ResidualsOfOrder<1>(samples, n, order, h, residuals);
}

int32_t WordsForBlock(int32_t wordBits, int32_t channels, int32_t interleaveMode, int32_t width, int32_t count)
{
    if (channels == 2 && interleaveMode == 1) {
        int64_t lane = (int64_t(count / 2) * width + wordBits - 1) / wordBits;
        return static_cast<int32_t>(2 * lane);
    }
    return static_cast<int32_t>((int64_t(count) * width + wordBits - 1) / wordBits);
}

int32_t WordsForBlock(const SBlockRec& b, int32_t width, int32_t count)
{
    return WordsForBlock(b.wordBits, b.channels, b.interleaveMode, width, count);
}

uint32_t PackBlockHeader(const SBlockHeader& h)
{
    return static_cast<uint32_t>(h.start & 1) << 23 | static_cast<uint32_t>((h.width - 1) & 15) << 19 |
           static_cast<uint32_t>(h.loop & 1) << 18 | static_cast<uint32_t>(h.order & 15) << 14 |
           static_cast<uint32_t>(h.count & 0x3FFF);
}

SBlockHeader UnpackBlockHeader(uint32_t v)
{
    SBlockHeader h;
    h.start = (v >> 23) & 1;
    h.width = static_cast<int32_t>((v >> 19) & 15) + 1;
    h.loop = (v >> 18) & 1;
    h.order = (v >> 14) & 15;
    h.count = v & 0x3FFF;
    return h;
}

void WriteBlockHeader(const SCodingProfile& profile, const SBlockHeader& header, DUzoStream& out)
{
    uint32_t v = PackBlockHeader(header);
    if (profile.headerBits == 32)
        out.WriteU32(v);
    else
        out.WriteU24(v);
}

namespace {
// Packs residuals (every stride-th from first) into words of WordBits, MSB first; returns
// the number of words.
template <int WordBits>
int32_t PackLaneOf(const int32_t* residuals, int32_t first, int32_t stride, int32_t count, int32_t width,
                   uint32_t* words)
{
    const uint64_t mask = (uint64_t(1) << width) - 1;
    constexpr uint32_t kWordMask = WordBits == 32 ? 0xFFFFFFFFu : 0xFFFFFFu;
    uint64_t acc = 0;
    int32_t bits = 0;
    int32_t n = 0;
    for (int32_t j = first; j < count; j += stride) {
        acc = acc << width | (static_cast<uint32_t>(residuals[j]) & mask);
        bits += width;
        if (bits >= WordBits) {
            // Bits above the word's are shifted out on later rounds, so acc needs no masking.
            bits -= WordBits;
            words[n++] = static_cast<uint32_t>(acc >> bits) & kWordMask;
        }
    }
    if (bits > 0)
        words[n++] = static_cast<uint32_t>(acc << (WordBits - bits)) & kWordMask;
    return n;
}

int32_t PackLane(const int32_t* residuals, int32_t first, int32_t stride, int32_t count, int32_t width,
                 int32_t wordBits, uint32_t* words)
{
    if (wordBits == 32)
        return PackLaneOf<32>(residuals, first, stride, count, width, words);
    return PackLaneOf<24>(residuals, first, stride, count, width, words);
}

// Big-endian words of 3 or 4 bytes.
struct SWordWriter {
    uint8_t* p;
    int32_t wordBytes;

    void Put(uint32_t word)
    {
        if (wordBytes == 4)
            *p++ = static_cast<uint8_t>(word >> 24);
        *p++ = static_cast<uint8_t>(word >> 16);
        *p++ = static_cast<uint8_t>(word >> 8);
        *p++ = static_cast<uint8_t>(word);
    }
};
}  // namespace

int32_t PackResiduals(const SCodingProfile& profile, int32_t width, const int32_t* residuals, int32_t count,
                      int32_t channels, DUzoStream& out)
{
    // Reused from block to block: the words of each lane, then the bytes of the block.
    thread_local std::vector<uint32_t> lane0, lane1;
    thread_local std::vector<uint8_t> bytes;
    const size_t most = static_cast<size_t>((int64_t(count) * width + profile.wordBits - 1) / profile.wordBits) + 2;
    if (lane0.size() < most) {
        lane0.resize(most);
        lane1.resize(most);
        bytes.resize(most * 4);
    }
    SWordWriter writer{bytes.data(), profile.wordBytes};
    int32_t words = 0;
    if (channels == 2 && profile.interleaveMode == 1) {
        const int32_t n0 = PackLane(residuals, 0, 2, count, width, profile.wordBits, lane0.data());
        const int32_t n1 = PackLane(residuals, 1, 2, count, width, profile.wordBits, lane1.data());
        // Full words alternate between the lanes; partly filled last words follow, lane 0 first.
        bool partial0 = (int64_t((count + 1) / 2) * width) % profile.wordBits != 0;
        bool partial1 = (int64_t(count / 2) * width) % profile.wordBits != 0;
        int32_t full0 = n0 - (partial0 ? 1 : 0), full1 = n1 - (partial1 ? 1 : 0);
        int32_t i0 = 0, i1 = 0;
        while (i0 < full0 || i1 < full1) {
            if (i0 < full0)
                writer.Put(lane0[static_cast<size_t>(i0++)]);
            if (i1 < full1)
                writer.Put(lane1[static_cast<size_t>(i1++)]);
        }
        if (partial0)
            writer.Put(lane0[static_cast<size_t>(n0 - 1)]);
        if (partial1)
            writer.Put(lane1[static_cast<size_t>(n1 - 1)]);
        words = n0 + n1;
    } else {
        words = PackLane(residuals, 0, 1, count, width, profile.wordBits, lane0.data());
        for (int32_t i = 0; i < words; ++i)
            writer.Put(lane0[static_cast<size_t>(i)]);
    }
    out.WriteBytes(bytes.data(), static_cast<size_t>(writer.p - bytes.data()));
    return words;
}

namespace {
void UnpackLane(const uint32_t* words, int32_t wordCount, int32_t wordStride, int32_t wordBits, int32_t width,
                int32_t* out, int32_t outStride, int32_t count)
{
    uint64_t acc = 0;
    int32_t bits = 0;
    int32_t w = 0;
    const int32_t shift = 64 - width;
    for (int32_t j = 0; j < count; ++j) {
        while (bits < width) {
            uint32_t word = w < wordCount ? words[w] : 0;
            w += wordStride;
            acc = acc << wordBits | word;
            bits += wordBits;
        }
        // The residual is the width bits above the bits still held; older bits above it
        // are shifted out, so the accumulator needs no masking.
        bits -= width;
        uint64_t v = (acc >> bits) << shift;
        out[int64_t(j) * outStride] = static_cast<int32_t>(static_cast<int64_t>(v) >> shift);
    }
}
}  // namespace

void UnpackResiduals(const uint32_t* words, int32_t wordCount, int32_t wordBits, int32_t width, int32_t count,
                     int32_t channels, int32_t interleaveMode, int32_t* residuals)
{
    if (channels == 2 && interleaveMode == 1) {
        UnpackLane(words, wordCount, 2, wordBits, width, residuals, 2, (count + 1) / 2);
        if (wordCount > 1)
            UnpackLane(words + 1, wordCount - 1, 2, wordBits, width, residuals + 1, 2, count / 2);
        return;
    }
    UnpackLane(words, wordCount, 1, wordBits, width, residuals, 1, count);
}

namespace {
// Values from residuals: x[j] = r[j] + the sum of the order's coefficients times the
// previous values of the same channel, all in wrapping 32-bit arithmetic. x holds the
// kHistory values of each channel before x[0].
template <int Channels, int Order>
void Predict(const int32_t* residuals, int32_t n, uint32_t* x)
{
    constexpr const int32_t* c = CPredictor::kCoefficients[Order];
    for (int32_t j = 0; j < n; ++j) {
        uint32_t prediction = 0;
        for (int32_t m = 1; m <= Order; ++m)
            prediction += x[j - m * Channels] * static_cast<uint32_t>(c[m - 1]);
        x[j] = prediction + static_cast<uint32_t>(residuals[j]);
    }
}

template <int Channels>
void PredictOrder(int32_t order, const int32_t* residuals, int32_t n, uint32_t* x)
{
    switch (order) {
    case 0: Predict<Channels, 0>(residuals, n, x); break;
    case 1: Predict<Channels, 1>(residuals, n, x); break;
    case 2: Predict<Channels, 2>(residuals, n, x); break;
    case 3: Predict<Channels, 3>(residuals, n, x); break;
    case 4: Predict<Channels, 4>(residuals, n, x); break;
    case 5: Predict<Channels, 5>(residuals, n, x); break;
    case 6: Predict<Channels, 6>(residuals, n, x); break;
    default: Predict<Channels, 7>(residuals, n, x); break;
    }
}
}  // namespace

void CPredictor::Decode(const int32_t* residuals, int32_t n, int32_t channels, int32_t order, int32_t* out)
{
    if (n <= 0)
        return;
    const int32_t ch = channels == 2 ? 2 : 1;
    const int32_t front = kHistory * ch;
    thread_local std::vector<uint32_t> work;   // the history, then the block's values
    if (work.size() < static_cast<size_t>(front + n))
        work.resize(static_cast<size_t>(front + n));
    uint32_t* x = work.data() + front;
    for (int32_t c = 0; c < ch; ++c)
        for (int32_t m = 1; m <= kHistory; ++m)
            x[c - m * ch] = m_last[c][m - 1];
    if (ch == 2)
        PredictOrder<2>(order & 7, residuals, n, x);
    else
        PredictOrder<1>(order & 7, residuals, n, x);
    for (int32_t c = 0; c < ch; ++c) {
        // The last value of channel c (before the block when the block holds none).
        const int32_t last = ((n - 1) % ch == c) ? n - 1 : n - 2;
        for (int32_t m = 0; m < kHistory; ++m)
            m_last[c][m] = x[last - m * ch];
    }
    std::memcpy(out, x, sizeof(int32_t) * static_cast<size_t>(n));
}

}  // namespace Kivo::Codec::VR1
