#include "audio/SampleMinMax.h"

#include <cassert>
#include <cmath>
#include <cstddef>

namespace NAudio {

namespace {

// The comparisons of std::min(m, v) and std::max(m, v): a NaN v leaves m.
inline float Lower(float m, float v) { return v < m ? v : m; }
inline float Higher(float m, float v) { return m < v ? v : m; }

}  // namespace

float FoldPeak(const float* samples, size_t count, float peak)
{
    // Eight independent lanes; the absolute values are never negative and never -0, so the
    // largest is the same whichever lane meets it first.
    constexpr size_t kLanes = 8;
    float lane[kLanes];
    for (size_t j = 0; j < kLanes; ++j)
        lane[j] = peak;
    size_t i = 0;
    for (; i + kLanes <= count; i += kLanes)
        for (size_t j = 0; j < kLanes; ++j)
            lane[j] = Higher(lane[j], std::fabs(samples[i + j]));
    for (; i < count; ++i)
        peak = Higher(peak, std::fabs(samples[i]));
    for (size_t j = 0; j < kLanes; ++j)
        peak = Higher(peak, lane[j]);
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
