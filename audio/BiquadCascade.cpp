#include "audio/BiquadCascade.h"

#include <algorithm>
#include <cstring>

// As in the resampler: 8-float vectors where the processor has them, the same frames.
// The cascade picks its build itself rather than through target_clones: a cloned member
// function cannot have internal linkage, and clang names the dispatcher of a cloned
// function apart from the function, so callers in other files would not find it.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
#define CASCADE_WIDE __attribute__((target("avx2")))
#define CASCADE_HAS_WIDE() __builtin_cpu_supports("avx2")
#define CASCADE_INLINE __attribute__((always_inline)) inline
#define CASCADE_VECTORS 1
#include <immintrin.h>
#else
#define CASCADE_WIDE
#define CASCADE_HAS_WIDE() false
#define CASCADE_INLINE inline
#endif

namespace NAudio {

namespace {

// The sections of a pass side by side: lane 2k + c is channel c of section k.
template <int L>
struct SLanes {
    float b0[L] = {}, b1[L] = {}, b2[L] = {}, a1[L] = {}, a2[L] = {};
    float x1[L] = {}, x2[L] = {}, y1[L] = {}, y2[L] = {};

    // One step of one lane, the operations in the order of a single section's.
    void Step(int l, float x)
    {
        float y = b0[l] * x;
        y += b1[l] * x1[l];
        y += b2[l] * x2[l];
        y -= a1[l] * y1[l];
        y -= a2[l] * y2[l];
        x2[l] = x1[l];
        x1[l] = x;
        y2[l] = y1[l];
        y1[l] = y;
    }
};

#ifdef CASCADE_VECTORS
// The steps where every section has a frame (see RunPass), for 8-float vectors, with the
// lanes held in registers: V vectors of 8 lanes, each lane the same operations in the same
// order as SLanes::Step, so the same frames. Only FMA-free instructions are used.
template <int V>
CASCADE_WIDE void FullStepsWide(SLanes<8 * V>& s, int count, int t, int tEnd, float* io)
{
    __m256 b0[V], b1[V], b2[V], a1[V], a2[V], x1[V], x2[V], y1[V], y2[V];
    for (int v = 0; v < V; ++v) {
        b0[v] = _mm256_loadu_ps(s.b0 + 8 * v), b1[v] = _mm256_loadu_ps(s.b1 + 8 * v);
        b2[v] = _mm256_loadu_ps(s.b2 + 8 * v), a1[v] = _mm256_loadu_ps(s.a1 + 8 * v);
        a2[v] = _mm256_loadu_ps(s.a2 + 8 * v);
        x1[v] = _mm256_loadu_ps(s.x1 + 8 * v), x2[v] = _mm256_loadu_ps(s.x2 + 8 * v);
        y1[v] = _mm256_loadu_ps(s.y1 + 8 * v), y2[v] = _mm256_loadu_ps(s.y2 + 8 * v);
    }
    // The outputs of two steps back (y2) moved up by one section (2 lanes) within a vector;
    // lanes 0 and 1 then come from the vector below, or from the input frame.
    const __m256i up = _mm256_setr_epi32(6, 7, 0, 1, 2, 3, 4, 5);
    const int last = count - 1, lastVector = last / 4, lastLane = 2 * (last % 4);
    const __m256i pick = _mm256_setr_epi32(lastLane, lastLane + 1, 0, 0, 0, 0, 0, 0);
    for (; t < tEnd; ++t) {
        double frame;
        std::memcpy(&frame, io + 2 * t, sizeof frame);
        __m256 below = _mm256_castpd_ps(_mm256_set1_pd(frame));
        for (int v = 0; v < V; ++v) {
            const __m256 moved = _mm256_permutevar8x32_ps(y2[v], up);
            const __m256 in = _mm256_blend_ps(moved, below, 0x03);
            below = moved;
            __m256 y = _mm256_mul_ps(b0[v], in);
            y = _mm256_add_ps(y, _mm256_mul_ps(b1[v], x1[v]));
            y = _mm256_add_ps(y, _mm256_mul_ps(b2[v], x2[v]));
            y = _mm256_sub_ps(y, _mm256_mul_ps(a1[v], y1[v]));
            y = _mm256_sub_ps(y, _mm256_mul_ps(a2[v], y2[v]));
            x2[v] = x1[v], x1[v] = in, y2[v] = y1[v], y1[v] = y;
        }
        const __m256 out = _mm256_permutevar8x32_ps(y1[lastVector], pick);
        const double pair = _mm_cvtsd_f64(_mm_castps_pd(_mm256_castps256_ps128(out)));
        std::memcpy(io + 2 * (t - 2 * last), &pair, sizeof pair);
    }
    for (int v = 0; v < V; ++v) {
        _mm256_storeu_ps(s.x1 + 8 * v, x1[v]), _mm256_storeu_ps(s.x2 + 8 * v, x2[v]);
        _mm256_storeu_ps(s.y1 + 8 * v, y1[v]), _mm256_storeu_ps(s.y2 + 8 * v, y2[v]);
    }
}
#endif

}  // namespace

// Section k works on frame t - 2k at step t, so it takes as input what section k - 1 gave
// out two steps before, and the sections of one step are independent of each other: a step
// is one vectorisable loop over the lanes instead of a chain of dependent sections. With two
// steps between neighbours, each section's own feedback is the only chain from one step to
// the next (its input was ready a step earlier).
template <int N, bool Wide>
CASCADE_INLINE void CBiquadCascade::RunPass(CBiquadBase* const* sections, int count, int frames, float* io)
{
    constexpr int L = 2 * N;
    SLanes<L> s;
    for (int k = 0; k < count; ++k) {
        const CBiquadBase& b = *sections[k];
        for (int c = 0; c < 2; ++c) {
            const int l = 2 * k + c;
            s.a1[l] = b.m_coef[1], s.a2[l] = b.m_coef[2];
            s.b0[l] = b.m_coef[3], s.b1[l] = b.m_coef[4], s.b2[l] = b.m_coef[5];
            s.x1[l] = b.m_x[0][c], s.x2[l] = b.m_x[1][c];
            s.y1[l] = b.m_y[0][c], s.y2[l] = b.m_y[1][c];
        }
    }
    const int last = 2 * (count - 1);
    const int lag = 2 * (count - 1);  // steps from the first section's frame to the last's
    const int steps = frames + lag;
    // Each lane's output one and two steps back, moved on at every step, also where the lane
    // has no frame. While every section runs they are the sections' own y1 and y2.
    float out1[L] = {}, out2[L] = {};
    // Steps where some sections have no frame (the first and last lag) run lane by lane; the
    // steps between run every lane.
    auto partialStep = [&](int t) {
        float in[L];
        in[0] = t < frames ? io[2 * t] : 0.0f;
        in[1] = t < frames ? io[2 * t + 1] : 0.0f;
        for (int l = 2; l < L; ++l)
            in[l] = out2[l - 2];
        for (int k = 0; k < count; ++k)
            if (t - 2 * k >= 0 && t - 2 * k < frames)
                for (int c = 0; c < 2; ++c)
                    s.Step(2 * k + c, in[2 * k + c]);
        for (int l = 0; l < L; ++l)
            out2[l] = out1[l], out1[l] = s.y1[l];
        const int f = t - lag;
        if (f >= 0 && f < frames)
            io[2 * f] = s.y1[last], io[2 * f + 1] = s.y1[last + 1];
    };
    const int fullFirst = lag, fullEnd = frames;
    int t = 0;
    for (; t < std::min(fullFirst, steps); ++t)
        partialStep(t);
    if (t < fullEnd) {
#ifdef CASCADE_VECTORS
        if constexpr (Wide) {
            FullStepsWide<N / 4>(s, count, t, fullEnd, io);
            t = fullEnd;
        }
#endif
        for (; t < fullEnd; ++t) {
            float in[L];
            in[0] = io[2 * t];
            in[1] = io[2 * t + 1];
            for (int l = 2; l < L; ++l)
                in[l] = s.y2[l - 2];
            for (int l = 0; l < L; ++l)
                s.Step(l, in[l]);
            const int f = t - lag;
            io[2 * f] = s.y1[last];
            io[2 * f + 1] = s.y1[last + 1];
        }
        // Every section but the last ran the two steps before: its outputs are its state.
        for (int l = 0; l < L; ++l)
            out1[l] = s.y1[l], out2[l] = s.y2[l];
    }
    for (; t < steps; ++t)
        partialStep(t);
    for (int k = 0; k < count; ++k) {
        CBiquadBase& b = *sections[k];
        for (int c = 0; c < 2; ++c) {
            const int l = 2 * k + c;
            b.m_x[0][c] = s.x1[l], b.m_x[1][c] = s.x2[l];
            b.m_y[0][c] = s.y1[l], b.m_y[1][c] = s.y2[l];
        }
    }
}

template <bool Wide>
CASCADE_INLINE void CBiquadCascade::RunPasses(CBiquadBase* const* sections, int count, int first,
                                              int end, float* frames)
{
    if (first < 0) {  // negative frames pass untouched
        frames += 2 * (std::min(end, 0) - first);
        first = 0;
    }
    const int n = end - first;
    if (n <= 0)
        return;
    for (int done = 0; done < count;) {
        const int k = std::min(count - done, kMaxSections);
        // Whole vectors of 8 lanes (4 sections) at least, so that a step always vectorises.
        if (k <= 4)
            RunPass<4, Wide>(sections + done, k, n, frames);
        else if (k <= 8)
            RunPass<8, Wide>(sections + done, k, n, frames);
        else if (k <= 12)
            RunPass<12, Wide>(sections + done, k, n, frames);
        else
            RunPass<kMaxSections, Wide>(sections + done, k, n, frames);
        done += k;
    }
}

void CBiquadCascade::Run(CBiquadBase* const* sections, int count, int first, int end, float* frames)
{
    static const bool wide = CASCADE_HAS_WIDE();
    if (wide)
        RunWide(sections, count, first, end, frames);
    else
        RunBase(sections, count, first, end, frames);
}

CASCADE_WIDE void CBiquadCascade::RunWide(CBiquadBase* const* sections, int count, int first,
                                          int end, float* frames)
{
#ifdef CASCADE_VECTORS
    RunPasses<true>(sections, count, first, end, frames);
#else
    RunPasses<false>(sections, count, first, end, frames);
#endif
}

void CBiquadCascade::RunBase(CBiquadBase* const* sections, int count, int first, int end,
                             float* frames)
{
    RunPasses<false>(sections, count, first, end, frames);
}

}  // namespace NAudio
