#include "audio/Resampler.h"

#include <cmath>
#include <cstring>

// The x86-64 baseline has 4-float vectors; where the processor has 8-float ones the dot
// products run on those (the same operations lane by lane, so the same frames). Not under
// ThreadSanitizer: the clone resolver runs at load time, before its runtime.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_THREAD__)
#define RESAMPLER_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define RESAMPLER_CLONES
#endif

namespace NAudio {

namespace {

// Dot products of K output frames, each 32 interleaved stereo source frames with one doubled
// coefficient row, in eight partial sums (one 8-float vector); left is the even lanes, right
// the odd, each summed as (s0 + s2) + (s4 + s6). The frames' sums are interleaved so that
// their chains of additions overlap; each frame's operations and their order are those of
// a frame alone. Plain vector operations, so no fused multiply-add.
typedef float TFloat8 __attribute__((vector_size(32)));

template <int K>
inline void DotRows(const float* const* s, const float* const* r, float* out)
{
    TFloat8 a[K];
    for (int k = 0; k < K; ++k)
        a[k] = TFloat8{0, 0, 0, 0, 0, 0, 0, 0};
    for (int j = 0; j < 64; j += 8) {
        for (int k = 0; k < K; ++k) {
            TFloat8 x, c;
            std::memcpy(&x, s[k] + j, sizeof x);
            std::memcpy(&c, r[k] + j, sizeof c);
            a[k] += x * c;
        }
    }
    for (int k = 0; k < K; ++k) {
        const TFloat8 pairs = a[k] + __builtin_shufflevector(a[k], a[k], 2, 3, 0, 1, 6, 7, 4, 5);
        out[2 * k] = pairs[0] + pairs[4];
        out[2 * k + 1] = pairs[1] + pairs[5];
    }
}

// Internal linkage: clang names the dispatcher of a cloned function apart from the
// function itself, so other files could not call a cloned function by its own name.
RESAMPLER_CLONES
void ResampleFramesCloned(const SResampleBank& bank, const float* src, int srcFirst,
                          double start, double ratio, int first, int end, float* out)
{
    const int half = int(bank.taps / 2);
    const double phases = bank.phases;
    // The source frames and the row of output frame i.
    auto place = [&](int i, const float*& s, const float*& r) {
        const double e = ResamplePosition(start, ratio, i);
        const double fl = std::floor(e);
        // The nearest lower of the bank's phases; phases are not interpolated.
        uint32_t p = uint32_t((e - fl) * phases);
        if (p >= bank.phases)
            p = bank.phases - 1;
        const long g = long(fl) - (half - 1);
        s = src + 2 * (g - srcFirst);
        r = bank.StereoRow(p);
    };
    constexpr int kTogether = 4;
    int i = first;
    for (; i + kTogether <= end; i += kTogether, out += 2 * kTogether) {
        const float* s[kTogether];
        const float* r[kTogether];
        for (int k = 0; k < kTogether; ++k)
            place(i + k, s[k], r[k]);
        DotRows<kTogether>(s, r, out);
    }
    for (; i < end; ++i, out += 2) {
        const float* s[1];
        const float* r[1];
        place(i, s[0], r[0]);
        DotRows<1>(s, r, out);
    }
}

}  // namespace

void ResampleFrames(const SResampleBank& bank, const float* src, int srcFirst, double start,
                    double ratio, int first, int end, float* out)
{
    ResampleFramesCloned(bank, src, srcFirst, start, ratio, first, end, out);
}

void ResampleNearest(const float* src, int srcFirst, double start, double ratio, int first,
                     int end, float* out)
{
    // A whole start at the source rate: every position start + i is a whole number held
    // exactly, so frame i is source frame start + i, and the frames are copied as they are.
    if (ratio == 1.0 && start == std::floor(start) && std::fabs(start) < 2147483648.0 && end > first) {
        const long k = long(start) + first;
        std::memcpy(out, src + 2 * (k - srcFirst), sizeof(float) * 2 * size_t(end - first));
        return;
    }
    for (int i = first; i < end; ++i, out += 2) {
        const long k = long(std::floor(ResamplePosition(start, ratio, i) + 0.5));
        const float* s = src + 2 * (k - srcFirst);
        out[0] = s[0];
        out[1] = s[1];
    }
}

}  // namespace NAudio
