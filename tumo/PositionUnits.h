#pragma once
// The position units that flow from the project file to the sample codec:
// - source frames: positions in a media file at its own rate, as the project stores its
//   markers; fractional once a marker has been moved on the output time axis;
// - output frames: frames of a rendered stroke at the instrument's fixed output rate;
// - interleaved samples: single values of a multi-channel buffer (frames x channels), the
//   unit the codec counts stream positions, loop points and units in.
// The aliases name the unit a value is in; the functions are the only crossings between them.

#include <cstdint>

namespace Tumo {

using SourcePos = double;
using OutputFrame = int32_t;
using SampleCount = int32_t;

// The instrument's playback rate, in output frames per second.
constexpr double kOutputRate = 35002.0;

constexpr SampleCount FramesToSamples(int32_t frames, int32_t channels) { return frames * channels; }
// Whole frames only; a partial frame at the end is dropped.
constexpr int32_t SamplesToFrames(SampleCount samples, int32_t channels) { return samples / channels; }

}  // namespace Tumo
