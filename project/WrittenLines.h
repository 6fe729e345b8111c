#pragma once
// The lines as the writer writes them, read where they lie in content without carriage
// returns or NULs; any other line takes the general way, which reads these the same.
// Each function reads at most up to end, and a line is whole before end (its '\n' lies
// before end, or end is the end of the file).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "project/FileReader.h"
#include "project/NumberText.h"
#include "project/ParamValue.h"

namespace Project::WrittenLines {

using NumberText::kPowersOfTen;

// Past the spaces at p, eight bytes at a time where eight remain.
inline const char* SkipSpaces(const char* p, const char* end)
{
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        const uint64_t other = word ^ 0x2020202020202020ull;
        if (other) {
            return p + __builtin_ctzll(other) / 8;
        }
        p += 8;
    }
    while (p < end && *p == ' ') {
        ++p;
    }
    return p;
}

// The n bytes at p equal key's first n (key is at least n + 1 bytes long).
inline bool SameBytes(const char* p, const char* key, size_t n)
{
    if (n >= 8) {
        uint64_t a, b;
        for (size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&a, p + i, 8);
            std::memcpy(&b, key + i, 8);
            if (a != b) {
                return false;
            }
        }
        std::memcpy(&a, p + n - 8, 8);
        std::memcpy(&b, key + n - 8, 8);
        return a == b;
    }
    if (n >= 4) {
        uint32_t a, b, c, d;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, key, 4);
        std::memcpy(&c, p + n - 4, 4);
        std::memcpy(&d, key + n - 4, 4);
        return a == b && c == d;
    }
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != key[i]) {
            return false;
        }
    }
    return true;
}

// Spaces, the key (keySize bytes), " = ": where the value begins (before end), or null.
// WithEquals: the key already ends in " = " (and keySize counts it).
template <bool WithEquals = false>
inline const char* SkipWrittenKey(const char* p, const char* end, const char* key, size_t keySize)
{
    p = SkipSpaces(p, end);
    if (WithEquals) {
        if (static_cast<size_t>(end - p) < keySize + 1 || !SameBytes(p, key, keySize)) {
            return nullptr;
        }
        return p + keySize;
    }
    if (static_cast<size_t>(end - p) < keySize + 4 || !SameBytes(p, key, keySize)) {
        return nullptr;
    }
    p += keySize;
    if (p[0] != ' ' || p[1] != '=' || p[2] != ' ') {
        return nullptr;
    }
    return p + 3;
}

inline bool IsDigit(char c)
{
    return static_cast<unsigned>(c - '0') <= 9;
}

constexpr uint64_t kPowersOfTenInt[] = {1ull,       10ull,      100ull, 1000ull, 10000ull, 100000ull,
                                       1000000ull, 10000000ull, 100000000ull, 1000000000ull, 10000000000ull,
                                       100000000000ull, 1000000000000ull, 10000000000000ull,
                                       100000000000000ull, 1000000000000000ull};
// Words of eight bytes are read with the first byte lowest.
static_assert(std::endian::native == std::endian::little);

// The run of digits at p: how many, and their value (modulo 2^64 past 19 digits), eight at a
// time where eight bytes remain. Gives where the run ends.
inline const char* ReadDigits(const char* p, const char* end, uint64_t& value, ptrdiff_t& count)
{
    uint64_t v = 0;
    const char* first = p;
    while (end - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        // A byte is a digit when its high half is 3 and adding 6 keeps it so; a carry out of
        // a byte that is no digit only reaches bytes after it.
        const uint64_t notDigit = ((w & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull) |
                                  (((w + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull);
        const int n = notDigit ? __builtin_ctzll(notDigit) / 8 : 8;
        if (n == 0) {
            break;
        }
        // The n digits as the high bytes of a word of eight, the first the most significant.
        uint64_t d = (w - 0x3030303030303030ull) << (8 * (8 - n));
        d = ((d & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
        d = ((d & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
        d = ((d & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
        v = v * kPowersOfTenInt[n] + d;
        p += n;
        if (n < 8) {
            count = p - first;
            value = v;
            return p;
        }
    }
    while (p < end && IsDigit(*p)) {
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        ++p;
    }
    count = p - first;
    value = v;
    return p;
}

// As ReadDigits, byte by byte and at most limit + 1 digits (a longer run counts limit + 1):
// faster on the usual value of a few digits.
inline const char* ReadFewDigits(const char* p, const char* end, ptrdiff_t limit, uint64_t& value, ptrdiff_t& count)
{
    const char* first = p;
    const char* stop = end - p > limit ? p + limit + 1 : end;
    uint64_t v = 0;
    while (p < stop) {
        const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (d > 9) {
            break;
        }
        v = v * 10 + d;
        ++p;
    }
    count = p - first;
    value = v;
    return p;
}

// The rest of a line after its key: an optional "-" (when allowed), 1 to maxDigits (at most
// 18) digits, the line's end. Moves pos past the line. Few reads the digits byte by byte.
template <bool Few = false>
inline bool ReadWrittenInteger(const char*& pos, const char* end, ptrdiff_t maxDigits, bool allowMinus, int64_t& value)
{
    const char* p = pos;
    const bool negative = *p == '-';
    if (negative && !allowMinus) {
        return false;
    }
    p += negative;
    uint64_t digits;
    ptrdiff_t count;
    p = Few ? ReadFewDigits(p, end, maxDigits, digits, count) : ReadDigits(p, end, digits, count);
    if (count == 0 || count > maxDigits || (p < end && *p != '\n')) {
        return false;
    }
    const auto v = static_cast<int64_t>(digits);
    value = negative ? -v : v;
    pos = p < end ? p + 1 : end;
    return true;
}

// A value line of a number of a row's type: an integer type's value as above with at most
// nine digits, a real's with at most 15 digits in all and an optional fraction.
template <bool WithEquals = false>
[[gnu::always_inline]] inline bool ReadWrittenNumber(const char*& pos, const char* end, const char* key,
                                                     size_t keySize, EParamType type, double& value)
{
    const bool real = type == EParamType::kReal || type == EParamType::kFloat;
    if (!real && type != EParamType::kInt && type != EParamType::kFlag && type != EParamType::kInt8 &&
        type != EParamType::kInt16 && type != EParamType::kInt64 && type != EParamType::kUInt) {
        return false;
    }
    const char* p = SkipWrittenKey<WithEquals>(pos, end, key, keySize);
    if (!p) {
        return false;
    }
    if (!real) {
        int64_t v;
        if (!ReadWrittenInteger<true>(p, end, 9, type != EParamType::kUInt, v)) {
            return false;
        }
        value = static_cast<double>(v);
        pos = p;
        return true;
    }
    const bool negative = *p == '-';
    p += negative;
    uint64_t digits;
    ptrdiff_t count;
    p = ReadFewDigits(p, end, 15, digits, count);
    if (count == 0 || count > 15) {
        return false;
    }
    ptrdiff_t fraction = 0;
    uint64_t fractionDigits = 0;
    uint64_t word;
    if (p < end && *p == '.' && end - p > 8 && (std::memcpy(&word, p + 1, 8), (word & 0x00FFFFFFFFFFFFFFull) == 0x000A303030303030ull)) {
        // The usual whole number as written: six zeros and the line's end.
        fraction = 6;
        p += 7;
        if (count + fraction > 15) {
            return false;
        }
    } else if (p < end && *p == '.') {
        p = ReadDigits(p + 1, end, fractionDigits, fraction);
        if (fraction == 0 || count + fraction > 15) {
            return false;
        }
    }
    if (p < end && *p != '\n') {
        return false;
    }
    // A zero fraction divides exactly: the quotient is the whole part.
    const double v =
        fractionDigits == 0
            ? static_cast<double>(digits)
            : static_cast<double>(digits * kPowersOfTenInt[fraction] + fractionDigits) / kPowersOfTen[fraction];
    value = negative ? -v : v;
    pos = p < end ? p + 1 : end;
    return true;
}

constexpr int32_t kMemoScoreMax = 8;
constexpr int32_t kMemoScoreMin = -8;

// True when the bytes at p begin with memo's line, byte for byte (48 bytes must remain).
inline bool IsSameLine(const char* p, const char* end, const CFileReader::SLineMemo& memo)
{
    constexpr size_t n = CFileReader::SLineMemo::kBytes;
    if (memo.size == 0 || static_cast<size_t>(end - p) < n) {
        return false;
    }
#ifdef __SSE2__
    static_assert(n == 48);
    const auto* m = reinterpret_cast<const __m128i*>(memo.bytes);
    const auto* q = reinterpret_cast<const __m128i*>(p);
    const uint64_t same =
        static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q), m[0])))) |
        static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q + 1), m[1])))) << 16 |
        static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(q + 2), m[2])))) << 32;
    const uint64_t need = (uint64_t{1} << memo.size) - 1;
    return (same & need) == need;
#else
    return std::memcmp(p, memo.bytes, memo.size) == 0;
#endif
}

inline bool IsRemembered(const char* p, const char* end, CFileReader::SLineMemo& memo)
{
    if (memo.size == 0) {
        return false;
    }
    if (IsSameLine(p, end, memo)) {
        memo.score += memo.score < kMemoScoreMax;
        return true;
    }
    memo.score -= 2;
    return false;
}

// Remembers the line from p to next (just past its '\n') when it fits; false when it does not.
inline bool Remember(const char* p, const char* next, const char* end, CFileReader::SLineMemo& memo)
{
    constexpr size_t n = CFileReader::SLineMemo::kBytes;
    const auto size = static_cast<size_t>(next - p);
    if (memo.score < kMemoScoreMin || size == 0 || size > n || next[-1] != '\n' || static_cast<size_t>(end - p) < n) {
        memo.size = 0;
        return false;
    }
    std::memcpy(memo.bytes, p, n);
    memo.size = static_cast<uint32_t>(size);
    return true;
}

}  // namespace Project::WrittenLines
