#pragma once
// The polyphase interpolation core shared by the resample vector and the benchmarks.

#include "audio/ResampleBank.h"

namespace NAudio {

// Source frames a resampled output frame reads before and after floor(source position).
constexpr int kResampleMarginBefore = 16;
constexpr int kResampleMarginAfter = 18;

// Computes output frames [first, end) at source positions start + i * ratio from stereo
// source frames; src holds source frame srcFirst at element 0 and must cover
// [floor(pos) - kResampleMarginBefore, floor(pos) + kResampleMarginAfter) of every frame.
// Each frame takes the nearest lower of the bank's phases; phases are not interpolated.
void ResampleFrames(const SResampleBank& bank, const float* src, int srcFirst, double start,
                    double ratio, int first, int end, float* out);

// Each output frame copies the source frame nearest to its position.
void ResampleNearest(const float* src, int srcFirst, double start, double ratio, int first,
                     int end, float* out);

// Source position of output frame i (exact when the ratio is 1).
inline double ResamplePosition(double start, double ratio, int i)
{
    return ratio == 1.0 ? start + i : start + i * ratio;
}

}  // namespace NAudio
