#pragma once
// Per-channel lowest and highest values of interleaved float frames.

#include <cstddef>
#include <cstdint>

namespace NAudio {

// Folds frames of 1 or 2 interleaved channels into mins and maxs (one entry per channel).
// A NaN sample is passed over, as std::min and std::max against a number pass it over.
// The walk keeps eight independent lanes, so when +0 and -0 tie either may be kept.
void FoldMinMax(const float* samples, int32_t frames, int channels, float* mins, float* maxs);

// The largest of peak and the absolute values of count samples; NaN samples are passed
// over, as std::max(peak, std::fabs(v)) passes them over.
float FoldPeak(const float* samples, size_t count, float peak);

}  // namespace NAudio
