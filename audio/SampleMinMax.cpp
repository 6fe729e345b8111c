#include "audio/SampleMinMax.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace NAudio {

namespace {

// The comparisons of std::min(m, v) and std::max(m, v): a NaN v leaves m.
inline float Lower(float m, float v) { return v < m ? v : m; }
inline float Higher(float m, float v) { return m < v ? v : m; }

}  // namespace

float FoldPeak(const float* samples, size_t count, float peak)
{
    // Eight independent lanes in two 4-float vectors; the absolute values are never negative
    // and never -0, so the largest is the same whichever lane meets it first.
    typedef float TLanes __attribute__((vector_size(16)));
    typedef uint32_t TBits __attribute__((vector_size(16)));
    const TBits magnitude = {0x7fffffffu, 0x7fffffffu, 0x7fffffffu, 0x7fffffffu};
    TLanes a = {peak, peak, peak, peak}, b = a;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        TBits x, y;
        std::memcpy(&x, samples + i, sizeof x);
        std::memcpy(&y, samples + i + 4, sizeof y);
        const TLanes u = reinterpret_cast<TLanes>(x & magnitude);
        const TLanes v = reinterpret_cast<TLanes>(y & magnitude);
        a = a < u ? u : a;  // as Higher: a NaN sample leaves the lane
        b = b < v ? v : b;
    }
    for (; i < count; ++i)
        peak = Higher(peak, std::fabs(samples[i]));
    for (int j = 0; j < 4; ++j)
        peak = Higher(Higher(peak, a[j]), b[j]);
    return peak;
}

void FoldMinMax(const float* samples, int32_t frames, int channels, float* mins, float* maxs)
{
    assert(channels == 1 || channels == 2);
    if (frames <= 0)
        return;
    const size_t count = size_t(frames) * size_t(channels);
    // A few frames (zoomed-in views): straight through, no lanes to set up and fold.
    if (count < 16) {
        for (size_t i = 0; i < count; ++i) {
            const size_t c = i % size_t(channels);
            mins[c] = Lower(mins[c], samples[i]);
            maxs[c] = Higher(maxs[c], samples[i]);
        }
        return;
    }
    // Lane j takes the samples at j, j + 8, ...: all of channel j % channels.
    constexpr int kLanes = 8;
    float lo[kLanes];
    float hi[kLanes];
    for (int j = 0; j < kLanes; ++j) {
        lo[j] = mins[j % channels];
        hi[j] = maxs[j % channels];
    }
    size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            lo[j] = Lower(lo[j], samples[i + size_t(j)]);
            hi[j] = Higher(hi[j], samples[i + size_t(j)]);
        }
    }
    for (int j = 0; i < count; ++i, ++j) {
        lo[j] = Lower(lo[j], samples[i]);
        hi[j] = Higher(hi[j], samples[i]);
    }
    for (int j = 0; j < kLanes; ++j) {
        const int c = j % channels;
        mins[c] = Lower(mins[c], lo[j]);
        maxs[c] = Higher(maxs[c], hi[j]);
    }
}

}  // namespace NAudio
