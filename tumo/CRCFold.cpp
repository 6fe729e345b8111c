#include "tumo/CRCFold.h"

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

__attribute__((target("pclmul,ssse3"))) void FoldCRC16And32(uint16_t reg16, uint32_t reg32, const uint8_t* p,
                                                              size_t n, uint8_t out16[16], uint8_t out32[16])
{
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

#else

bool CanFold()
{
    return false;
}

void FoldCRC16(uint16_t, const uint8_t*, size_t, uint8_t*) {}
void FoldCRC32(uint32_t, const uint8_t*, size_t, uint8_t*) {}
void FoldCRC16And32(uint16_t, uint32_t, const uint8_t*, size_t, uint8_t*, uint8_t*) {}

#endif

}  // namespace Tumo::CRC::Detail
