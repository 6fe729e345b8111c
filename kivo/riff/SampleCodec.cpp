#include "kivo/riff/SampleCodec.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

// Little-endian 24-bit PCM to float eight samples at a time where the processor has 8-float
// vectors: the same integers, the same single-precision products.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
#include <immintrin.h>
#define SAMPLECODEC_WIDE 1
#endif

namespace Kivo::RIFF {

bool SSampleFormat::IsReadable() const
{
    if (channels <= 0)
        return false;
    bool bitsOk = isFloat ? (bits == 32 || bits == 64) : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    return bitsOk && bytesPerFrame == channels * BytesPerSample();
}

int32_t ClipFloatToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 1.0)
        return std::numeric_limits<int32_t>::max();
    if (v < -1.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v * 2147483648.0);
}

namespace {

// Integer sample i, at its own width. Each helper reads its bytes before the caller
// stores its result, which keeps the in-place widening safe.
inline int32_t LoadInt(const SSampleFormat& f, const uint8_t* p)
{
    switch (f.bits) {
    case 8:
        return f.unsigned8 ? int32_t(p[0]) - 128 : int32_t(int8_t(p[0]));
    case 16:
        return f.bigEndian ? int32_t(int16_t(uint16_t((p[0] << 8) | p[1])))
                           : int32_t(int16_t(uint16_t(p[0] | (p[1] << 8))));
    case 24: {
        uint32_t u = f.bigEndian ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8)
                                 : (uint32_t(p[2]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[0]) << 8);
        return int32_t(u) >> 8;
    }
    default: {
        uint32_t u = f.bigEndian ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                                 : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        return int32_t(u);
    }
    }
}

inline float LoadFloat32(const SSampleFormat& f, const uint8_t* p)
{
    uint32_t u = f.bigEndian ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                             : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

inline double LoadFloat64(const SSampleFormat& f, const uint8_t* p)
{
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= uint64_t(p[f.bigEndian ? i : 7 - i]) << (56 - 8 * i);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

// Little-endian 24-bit sample i of n. On a little-endian host every sample but the last is
// one 4-byte load whose top byte (the next sample's) the shifts drop.
inline int32_t Load24LE(const uint8_t* src, size_t i, size_t n)
{
    const uint8_t* p = src + 3 * i;
    if constexpr (std::endian::native == std::endian::little) {
        if (i + 1 < n) {
            uint32_t w;
            std::memcpy(&w, p, 4);
            return int32_t(w << 8) >> 8;
        }
    }
    return int32_t((uint32_t(p[2]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[0]) << 8)) >> 8;
}

#ifdef SAMPLECODEC_WIDE
// Samples [0, k) of n into dst, k a multiple of 8 that leaves the last loads inside the
// source (two samples to spare); answers k.
__attribute__((target("avx2"))) size_t Decode24Wide(const uint8_t* src, float* dst, size_t n, float scale)
{
    // Each sample's three bytes into the top of a 32-bit lane; the shift back keeps the sign.
    const __m128i place = _mm_setr_epi8(-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
    const __m256 factor = _mm256_set1_ps(scale);
    size_t i = 0;
    for (; i + 10 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i + 12));
        const __m256i w = _mm256_set_m128i(_mm_shuffle_epi8(b, place), _mm_shuffle_epi8(a, place));
        _mm256_storeu_ps(dst + i, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srai_epi32(w, 8)), factor));
    }
    return i;
}
#endif

}  // namespace

void DecodeFloat(const SSampleFormat& f, const uint8_t* __restrict src, float* __restrict dst, size_t n)
{
    const size_t step = static_cast<size_t>(f.BytesPerSample());
    if (f.isFloat) {
        if (f.bits == 64) {
            for (size_t i = 0; i < n; ++i)
                dst[i] = static_cast<float>(LoadFloat64(f, src + i * step));
        } else {
            for (size_t i = 0; i < n; ++i)
                dst[i] = LoadFloat32(f, src + 4 * i);
        }
        return;
    }
    const float scale = 1.0f / static_cast<float>(1u << (f.bits - 1));
    if (f.bits == 24 && !f.bigEndian) {
        // The common case of long reads, kept free of branches.
        size_t i = 0;
#ifdef SAMPLECODEC_WIDE
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide)
            i = Decode24Wide(src, dst, n, scale);
#endif
        for (; i < n; ++i)
            dst[i] = static_cast<float>(Load24LE(src, i, n)) * scale;
        return;
    }
    for (size_t i = 0; i < n; ++i)
        dst[i] = static_cast<float>(LoadInt(f, src + i * step)) * scale;
}

void DecodeInt32(const SSampleFormat& f, const uint8_t* __restrict src, int32_t* __restrict dst, size_t n)
{
    const size_t step = static_cast<size_t>(f.BytesPerSample());
    if (f.isFloat) {
        for (size_t i = 0; i < n; ++i) {
            double v = f.bits == 64 ? LoadFloat64(f, src + i * step) : LoadFloat32(f, src + i * step);
            dst[i] = ClipFloatToInt32(v);
        }
        return;
    }
    if (!f.bigEndian && f.bits == 24) {
        // The common case of long reads, kept free of branches.
        for (size_t i = 0; i < n; ++i)
            dst[i] = Load24LE(src, i, n);
        return;
    }
    if (!f.bigEndian && f.bits == 16) {
        for (size_t i = 0; i < n; ++i)
            dst[i] = int32_t(int16_t(uint16_t(src[2 * i] | (src[2 * i + 1] << 8))));
        return;
    }
    for (size_t i = 0; i < n; ++i)
        dst[i] = LoadInt(f, src + i * step);
}

}  // namespace Kivo::RIFF
