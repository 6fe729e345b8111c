#pragma once
// Runs a cascade of second-order sections over a block with all sections in one pass.

#include "audio/FilterElements.h"

namespace NAudio {

class CBiquadCascade {
public:
    // Most sections run in one pass; longer cascades run in passes of this many.
    static constexpr int kMaxSections = 16;

    // Processes frames [first, end) (frames points at frame first) through sections[0..count)
    // in turn; the frames and the sections' states are the same as when each section
    // processes the whole block before the next.
    static void Run(CBiquadBase* const* sections, int count, int first, int end, float* frames);

private:
    // The same passes built for the baseline and for 8-float vectors; Run picks one.
    static void RunWide(CBiquadBase* const* sections, int count, int first, int end, float* frames);
    static void RunBase(CBiquadBase* const* sections, int count, int first, int end, float* frames);
    template <bool Wide>
    static void RunPasses(CBiquadBase* const* sections, int count, int first, int end, float* frames);
    template <int N, bool Wide>
    static void RunPass(CBiquadBase* const* sections, int count, int frames, float* io);
};

}  // namespace NAudio
