#pragma once
// The two sample buffers the zero-crossing searches read their windows into, one for
// forward and one for backward searches, reused by every search.
//
// GUI thread only: they are process-wide and shared without a lock, so two searches must
// never run at the same time.

#include <cstdint>

namespace NAudio {

// Frames in one search window: 0.2 s at the rate (the rate taken in single precision).
int32_t SearchWindowFrames(double rate);
// A buffer of at least `floats` floats. It starts at 20480 floats and grows when a window
// needs more (a tuned short loop can raise a stroke's output rate past 102400 Hz).
float* ForwardSearchBuffer(int32_t floats);
float* BackwardSearchBuffer(int32_t floats);

}  // namespace NAudio
