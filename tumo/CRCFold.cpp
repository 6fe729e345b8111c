#include "tumo/CRCFold.h"

#include <atomic>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace Tumo::CRC::Detail {

#if defined(__x86_64__)

// With the data as one polynomial, first bit highest: a 128-bit accumulator
// A = H x^64 + L moved D bits further is congruent, modulo P, to
// H (x^(D+64) mod P) + L (x^D mod P), which fits in 128 bits again. Four
// accumulators run 64 bytes apart (D = 512) and are merged at the end.
namespace {

constexpr uint64_t kFold128Hi = 0x650b;  // x^192 mod P
constexpr uint64_t kFold128Lo = 0xaefc;  // x^128 mod P
constexpr uint64_t kFold512Hi = 0x8832;  // x^576 mod P
constexpr uint64_t kFold512Lo = 0x13fc;  // x^512 mod P

__attribute__((target("pclmul,ssse3"))) inline __m128i Load(const uint8_t* p, __m128i reverse)
{
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

__attribute__((target("pclmul,ssse3"))) inline __m128i Fold(__m128i acc, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(acc, k, 0x11), _mm_clmulepi64_si128(acc, k, 0x00));
}

}  // namespace

bool CanFold()
{
    static const bool ok = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return ok;
}

__attribute__((target("pclmul,ssse3"))) void FoldCRC16(uint16_t reg, const uint8_t* p, size_t n,
                                                         uint8_t out[16])
{
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i k512 = _mm_set_epi64x(kFold512Hi, kFold512Lo);
    const __m128i k128 = _mm_set_epi64x(kFold128Hi, kFold128Lo);
    // The register enters as an XOR onto the first two message bytes.
    __m128i a0 = _mm_xor_si128(Load(p, reverse), _mm_set_epi64x(int64_t(uint64_t(reg) << 48), 0));
    __m128i a1 = Load(p + 16, reverse);
    __m128i a2 = Load(p + 32, reverse);
    __m128i a3 = Load(p + 48, reverse);
    p += 64;
    n -= 64;
    while (n >= 64) {
        a0 = _mm_xor_si128(Fold(a0, k512), Load(p, reverse));
        a1 = _mm_xor_si128(Fold(a1, k512), Load(p + 16, reverse));
        a2 = _mm_xor_si128(Fold(a2, k512), Load(p + 32, reverse));
        a3 = _mm_xor_si128(Fold(a3, k512), Load(p + 48, reverse));
        p += 64;
        n -= 64;
    }
    __m128i a = _mm_xor_si128(Fold(a0, k128), a1);
    a = _mm_xor_si128(Fold(a, k128), a2);
    a = _mm_xor_si128(Fold(a, k128), a3);
    while (n >= 16) {
        a = _mm_xor_si128(Fold(a, k128), Load(p, reverse));
        p += 16;
        n -= 16;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(a, reverse));
}

// Reflected form: bit j of a 128-bit block is the coefficient of x^(127 - j)
// when the bytes are loaded little-endian. The product of a 64-bit half with
// reflect64(x^(D+63) mod P) (low half) or reflect64(x^(D-1) mod P) (high half)
// lands in the same reflected form already multiplied by x^D.
namespace {

constexpr uint64_t kFold32_128Lo = 0x65673b4600000000ull;
constexpr uint64_t kFold32_128Hi = 0x9ba54c6f00000000ull;
constexpr uint64_t kFold32_512Lo = 0x653d982200000000ull;
constexpr uint64_t kFold32_512Hi = 0xcad38e8f00000000ull;

__attribute__((target("pclmul,ssse3"))) inline __m128i Load32(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("pclmul,ssse3"))) inline __m128i Fold32(__m128i acc, __m128i k)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(acc, k, 0x00), _mm_clmulepi64_si128(acc, k, 0x11));
}

}  // namespace

__attribute__((target("pclmul,ssse3"))) void FoldCRC32(uint32_t reg, const uint8_t* p, size_t n,
                                                         uint8_t out[16])
{
    const __m128i k512 = _mm_set_epi64x(int64_t(kFold32_512Hi), int64_t(kFold32_512Lo));
    const __m128i k128 = _mm_set_epi64x(int64_t(kFold32_128Hi), int64_t(kFold32_128Lo));
    // The register enters as an XOR onto the first four message bytes.
    __m128i a0 = _mm_xor_si128(Load32(p), _mm_cvtsi32_si128(int32_t(reg)));
    __m128i a1 = Load32(p + 16);
    __m128i a2 = Load32(p + 32);
    __m128i a3 = Load32(p + 48);
    p += 64;
    n -= 64;
    while (n >= 64) {
        a0 = _mm_xor_si128(Fold32(a0, k512), Load32(p));
        a1 = _mm_xor_si128(Fold32(a1, k512), Load32(p + 16));
        a2 = _mm_xor_si128(Fold32(a2, k512), Load32(p + 32));
        a3 = _mm_xor_si128(Fold32(a3, k512), Load32(p + 48));
        p += 64;
        n -= 64;
    }
    __m128i a = _mm_xor_si128(Fold32(a0, k128), a1);
    a = _mm_xor_si128(Fold32(a, k128), a2);
    a = _mm_xor_si128(Fold32(a, k128), a3);
    while (n >= 16) {
        a = _mm_xor_si128(Fold32(a, k128), Load32(p));
        p += 16;
        n -= 16;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
}

namespace {

// Folds the remaining whole 16-byte blocks into both accumulators and writes them out.
__attribute__((target("pclmul,ssse3"))) void FinishFolds(const uint8_t* p, size_t n, __m128i a, __m128i b,
                                                          uint8_t out16[16], uint8_t out32[16])
{
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i k16_128 = _mm_set_epi64x(kFold128Hi, kFold128Lo);
    const __m128i k32_128 = _mm_set_epi64x(int64_t(kFold32_128Hi), int64_t(kFold32_128Lo));
    while (n >= 16) {
        const __m128i d = Load32(p);
        a = _mm_xor_si128(Fold(a, k16_128), _mm_shuffle_epi8(d, reverse));
        b = _mm_xor_si128(Fold32(b, k32_128), d);
        p += 16;
        n -= 16;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out16), _mm_shuffle_epi8(a, reverse));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out32), b);
}

}  // namespace

// The same two folds with 256-bit carry-less multiplies: two 16-byte lanes per register,
// four registers per checksum run 128 bytes apart (D = 1024), then fold onto each other
// (D = 256) and the two lanes onto one (D = 128).
namespace {

constexpr uint64_t kFold16_1024Hi = 0x71c4;  // x^1088 mod P
constexpr uint64_t kFold16_1024Lo = 0x36c4;  // x^1024 mod P
constexpr uint64_t kFold16_256Hi = 0x26aa;   // x^320 mod P
constexpr uint64_t kFold16_256Lo = 0x8e29;   // x^256 mod P
constexpr uint64_t kFold32_1024Lo = 0x7d657a1000000000ull;
constexpr uint64_t kFold32_1024Hi = 0x7406fa9500000000ull;
constexpr uint64_t kFold32_256Lo = 0x9570d49500000000ull;
constexpr uint64_t kFold32_256Hi = 0x01b5fd1d00000000ull;

__attribute__((target("vpclmulqdq,avx2"))) inline __m256i Fold256(__m256i acc, __m256i k)
{
    return _mm256_xor_si256(_mm256_clmulepi64_epi128(acc, k, 0x11), _mm256_clmulepi64_epi128(acc, k, 0x00));
}

__attribute__((target("vpclmulqdq,avx2"))) inline __m256i Load256(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("vpclmulqdq,avx2"))) inline __m256i Both(uint64_t hi, uint64_t lo)
{
    return _mm256_set_epi64x(int64_t(hi), int64_t(lo), int64_t(hi), int64_t(lo));
}

std::atomic<bool> g_wideAllowed{true};

bool CanFoldWide()
{
    static const bool ok = CanFold() && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("vpclmulqdq");
    return ok && g_wideAllowed.load(std::memory_order_relaxed);
}

// Folds whole 128-byte blocks (n >= 128) into one 128-bit accumulator per checksum; the
// caller folds the rest 16 bytes at a time. Answers the bytes consumed.
__attribute__((target("vpclmulqdq,avx2"))) size_t FoldWide(uint16_t reg16, uint32_t reg32, const uint8_t* p, size_t n,
                                                          __m128i& a16, __m128i& a32)
{
    const __m256i reverse = _mm256_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7,
                                            8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i k16_1024 = Both(kFold16_1024Hi, kFold16_1024Lo);
    const __m256i k16_256 = Both(kFold16_256Hi, kFold16_256Lo);
    const __m256i k32_1024 = Both(kFold32_1024Hi, kFold32_1024Lo);
    const __m256i k32_256 = Both(kFold32_256Hi, kFold32_256Lo);
    const uint8_t* const start = p;
    __m256i d0 = Load256(p), d1 = Load256(p + 32), d2 = Load256(p + 64), d3 = Load256(p + 96);
    // The registers enter as XORs onto the first message bytes.
    __m256i a0 = _mm256_xor_si256(_mm256_shuffle_epi8(d0, reverse),
                                  _mm256_set_epi64x(0, 0, int64_t(uint64_t(reg16) << 48), 0));
    __m256i a1 = _mm256_shuffle_epi8(d1, reverse);
    __m256i a2 = _mm256_shuffle_epi8(d2, reverse);
    __m256i a3 = _mm256_shuffle_epi8(d3, reverse);
    __m256i b0 = _mm256_xor_si256(d0, _mm256_set_epi64x(0, 0, 0, int64_t(reg32)));
    __m256i b1 = d1, b2 = d2, b3 = d3;
    p += 128;
    n -= 128;
    while (n >= 128) {
        d0 = Load256(p);
        d1 = Load256(p + 32);
        d2 = Load256(p + 64);
        d3 = Load256(p + 96);
        a0 = _mm256_xor_si256(Fold256(a0, k16_1024), _mm256_shuffle_epi8(d0, reverse));
        b0 = _mm256_xor_si256(Fold256(b0, k32_1024), d0);
        a1 = _mm256_xor_si256(Fold256(a1, k16_1024), _mm256_shuffle_epi8(d1, reverse));
        b1 = _mm256_xor_si256(Fold256(b1, k32_1024), d1);
        a2 = _mm256_xor_si256(Fold256(a2, k16_1024), _mm256_shuffle_epi8(d2, reverse));
        b2 = _mm256_xor_si256(Fold256(b2, k32_1024), d2);
        a3 = _mm256_xor_si256(Fold256(a3, k16_1024), _mm256_shuffle_epi8(d3, reverse));
        b3 = _mm256_xor_si256(Fold256(b3, k32_1024), d3);
        p += 128;
        n -= 128;
    }
    __m256i a = _mm256_xor_si256(Fold256(a0, k16_256), a1);
    a = _mm256_xor_si256(Fold256(a, k16_256), a2);
    a = _mm256_xor_si256(Fold256(a, k16_256), a3);
    __m256i b = _mm256_xor_si256(Fold256(b0, k32_256), b1);
    b = _mm256_xor_si256(Fold256(b, k32_256), b2);
    b = _mm256_xor_si256(Fold256(b, k32_256), b3);
    const __m128i k16_128 = _mm_set_epi64x(kFold128Hi, kFold128Lo);
    const __m128i k32_128 = _mm_set_epi64x(int64_t(kFold32_128Hi), int64_t(kFold32_128Lo));
    a16 = _mm_xor_si128(Fold(_mm256_castsi256_si128(a), k16_128), _mm256_extracti128_si256(a, 1));
    a32 = _mm_xor_si128(Fold32(_mm256_castsi256_si128(b), k32_128), _mm256_extracti128_si256(b, 1));
    return static_cast<size_t>(p - start);
}

}  // namespace

void AllowWideFold(bool allowed)
{
    g_wideAllowed.store(allowed, std::memory_order_relaxed);
}

__attribute__((target("pclmul,ssse3"))) void FoldCRC16And32(uint16_t reg16, uint32_t reg32, const uint8_t* p,
                                                              size_t n, uint8_t out16[16], uint8_t out32[16])
{
    if (n >= 256 && CanFoldWide()) {
        __m128i a, b;
        const size_t done = FoldWide(reg16, reg32, p, n, a, b);
        p += done;
        n -= done;
        FinishFolds(p, n, a, b, out16, out32);
        return;
    }
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i k16_512 = _mm_set_epi64x(kFold512Hi, kFold512Lo);
    const __m128i k16_128 = _mm_set_epi64x(kFold128Hi, kFold128Lo);
    const __m128i k32_512 = _mm_set_epi64x(int64_t(kFold32_512Hi), int64_t(kFold32_512Lo));
    const __m128i k32_128 = _mm_set_epi64x(int64_t(kFold32_128Hi), int64_t(kFold32_128Lo));
    __m128i d0 = Load32(p), d1 = Load32(p + 16), d2 = Load32(p + 32), d3 = Load32(p + 48);
    __m128i a0 = _mm_xor_si128(_mm_shuffle_epi8(d0, reverse), _mm_set_epi64x(int64_t(uint64_t(reg16) << 48), 0));
    __m128i a1 = _mm_shuffle_epi8(d1, reverse);
    __m128i a2 = _mm_shuffle_epi8(d2, reverse);
    __m128i a3 = _mm_shuffle_epi8(d3, reverse);
    __m128i b0 = _mm_xor_si128(d0, _mm_cvtsi32_si128(int32_t(reg32)));
    __m128i b1 = d1, b2 = d2, b3 = d3;
    p += 64;
    n -= 64;
    while (n >= 64) {
        d0 = Load32(p);
        d1 = Load32(p + 16);
        d2 = Load32(p + 32);
        d3 = Load32(p + 48);
        a0 = _mm_xor_si128(Fold(a0, k16_512), _mm_shuffle_epi8(d0, reverse));
        b0 = _mm_xor_si128(Fold32(b0, k32_512), d0);
        a1 = _mm_xor_si128(Fold(a1, k16_512), _mm_shuffle_epi8(d1, reverse));
        b1 = _mm_xor_si128(Fold32(b1, k32_512), d1);
        a2 = _mm_xor_si128(Fold(a2, k16_512), _mm_shuffle_epi8(d2, reverse));
        b2 = _mm_xor_si128(Fold32(b2, k32_512), d2);
        a3 = _mm_xor_si128(Fold(a3, k16_512), _mm_shuffle_epi8(d3, reverse));
        b3 = _mm_xor_si128(Fold32(b3, k32_512), d3);
        p += 64;
        n -= 64;
    }
    __m128i a = _mm_xor_si128(Fold(a0, k16_128), a1);
    a = _mm_xor_si128(Fold(a, k16_128), a2);
    a = _mm_xor_si128(Fold(a, k16_128), a3);
    __m128i b = _mm_xor_si128(Fold32(b0, k32_128), b1);
    b = _mm_xor_si128(Fold32(b, k32_128), b2);
    b = _mm_xor_si128(Fold32(b, k32_128), b3);
    FinishFolds(p, n, a, b, out16, out32);
}

#else

bool CanFold()
{
    return false;
}

void AllowWideFold(bool) {}

void FoldCRC16(uint16_t, const uint8_t*, size_t, uint8_t*) {}
void FoldCRC32(uint32_t, const uint8_t*, size_t, uint8_t*) {}
void FoldCRC16And32(uint16_t, uint32_t, const uint8_t*, size_t, uint8_t*, uint8_t*) {}

#endif

}  // namespace Tumo::CRC::Detail
