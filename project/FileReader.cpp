#include "project/FileReader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>
#include <type_traits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <wx/filefn.h>

#include "kivo/filesystem/InputFile.h"

#include "project/FilePaths.h"
#include "project/Modifiable.h"
#include "project/ParamSet.h"
#include "project/TextDecode.h"

namespace Project {

namespace {

template <typename Ch>
bool IsSpace(Ch c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trimmed(std::string_view s)
{
    size_t begin = 0, end = s.size();
    while (begin < end && IsSpace(s[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(s[end - 1])) {
        --end;
    }
    return s.substr(begin, end - begin);
}

bool EqualsAscii(std::string_view s, const char* text)
{
    size_t i = 0;
    for (; text[i]; ++i) {
        if (i >= s.size() || s[i] != text[i]) {
            return false;
        }
    }
    return i == s.size();
}

// Digits with an optional "-" and fraction that fit a double's significand exactly, as the
// writer gives them: the quotient of two exact doubles rounds as strtod does.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool ParseShortReal(std::string_view text, double& value)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    i += negative;
    uint64_t digits = 0;
    int count = 0, fraction = 0;
    const size_t intBegin = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++count) {
        digits = digits * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    if (i == intBegin) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        const size_t fracBegin = ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++count, ++fraction) {
            digits = digits * 10 + static_cast<uint64_t>(text[i] - '0');
        }
        if (i == fracBegin) {
            return false;
        }
    }
    if (i != text.size() || count > 15) {
        return false;
    }
    const double v = static_cast<double>(digits) / kPowersOfTen[fraction];
    value = negative ? -v : v;
    return true;
}

// At most nine digits with an optional "-", nothing else: an integer as the writer gives it,
// read without overflow checks. False sends other text the general way.
bool ParseShortInt(std::string_view text, int32_t& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    const size_t n = text.size() - negative;
    if (n == 0 || n > 9) {
        return false;
    }
    int32_t v = 0;
    for (size_t i = negative; i < text.size(); ++i) {
        const unsigned d = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (d > 9) {
            return false;
        }
        v = v * 10 + static_cast<int32_t>(d);
    }
    value = negative ? -v : v;
    return true;
}

// The lines as the writer writes them, read where they lie in content without carriage
// returns or NULs; any other line takes the general way, which reads these the same.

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

// Leading white space, an optional sign and at least one digit; the rest is ignored.
template <typename Ch>
bool ParseDecimal(const Ch* text, size_t size, bool allowMinus, int64_t limitPos, int64_t limitNeg, int64_t& out)
{
    size_t i = 0;
    while (i < size && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (negative && !allowMinus) {
        return false;
    }
    size_t digits = 0;
    int64_t v = 0;
    const int64_t limit = negative ? limitNeg : limitPos;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        const int64_t d = static_cast<int64_t>(text[i] - '0');
        // v * 10 + d > limit, without a division or an overflow.
        int64_t next;
        if (__builtin_mul_overflow(v, int64_t{10}, &next) || __builtin_add_overflow(next, d, &next) || next > limit) {
            return false;  // does not fit
        }
        v = next;
    }
    if (digits == 0) {
        return false;
    }
    out = negative ? -v : v;
    return true;
}

template <typename Ch>
bool ParseInt32Of(const Ch* text, size_t size, int32_t& value)
{
    int64_t v;
    if (!ParseDecimal(text, size, true, 2147483647LL, 2147483648LL, v)) {
        return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

template <typename Ch>
bool ParseUInt32Of(const Ch* text, size_t size, uint32_t& value)
{
    int64_t v;
    if (!ParseDecimal(text, size, false, 4294967295LL, 0, v)) {
        return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

template <typename Ch>
bool ParseInt64Of(const Ch* text, size_t size, int64_t& value)
{
    size_t i = 0;
    while (i < size && IsSpace(text[i])) {
        ++i;
    }
    bool negative = i < size && text[i] == '-';
    // The magnitude of the most negative value does not fit a positive int64; read it apart.
    int64_t v;
    if (!ParseDecimal(text, size, true, INT64_MAX, INT64_MAX, v)) {
        static constexpr char kMin[] = "-9223372036854775808";
        constexpr size_t kMinSize = sizeof(kMin) - 1;
        if (!negative || size - i < kMinSize) {
            return false;
        }
        for (size_t k = 0; k < kMinSize; ++k) {
            if (text[i + k] != static_cast<Ch>(kMin[k])) {
                return false;
            }
        }
        const size_t after = i + kMinSize;
        if (after == size || text[after] < '0' || text[after] > '9') {
            value = INT64_MIN;
            return true;
        }
        return false;
    }
    value = v;
    return true;
}

locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// The text up to the first character outside ASCII (or a NUL), read by strtod in the C locale.
template <typename Ch>
bool ParseRealOf(const Ch* text, size_t size, std::string& narrow, double& value)
{
    narrow.clear();
    for (size_t i = 0; i < size; ++i) {
        const auto c = static_cast<std::make_unsigned_t<Ch>>(text[i]);
        if (c == 0 || c > 0x7F) {
            break;
        }
        narrow.push_back(static_cast<char>(c));
    }
    const char* begin = narrow.c_str();
    char* end = nullptr;
    errno = 0;
    double v = strtod_l(begin, &end, CLocale());
    if (end == begin) {
        return false;
    }
    if (errno == ERANGE && std::isinf(v)) {
        return false;  // too large for a double
    }
    value = v;
    return true;
}

}  // namespace

namespace {

bool IsPlainAsciiTail(const uint8_t* p, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (p[i] >= 0x80 || p[i] == '\r' || p[i] == 0) {
            return false;
        }
    }
    return true;
}

#if defined(__x86_64__)
// As IsPlainAscii, 128 bytes a step on AVX2.
__attribute__((target("avx2"))) bool IsPlainAsciiWide(const uint8_t* p, size_t size)
{
    size_t i = 0;
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i zero = _mm256_setzero_si256();
    for (; i + 128 <= size; i += 128) {
        __m256i bad = zero;
        for (size_t k = 0; k < 128; k += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + k));
            // The high bit marks a byte outside ASCII; the compares mark the two others.
            bad = _mm256_or_si256(bad, _mm256_or_si256(v, _mm256_or_si256(_mm256_cmpeq_epi8(v, cr),
                                                                           _mm256_cmpeq_epi8(v, zero))));
        }
        if (_mm256_movemask_epi8(bad) != 0) {
            return false;
        }
    }
    return IsPlainAsciiTail(p + i, size - i);
}
#endif

// True when every byte is ASCII other than a carriage return or a NUL: the usual file, which is
// then UTF-8 with plain lines, found in one pass.
bool IsPlainAscii(const uint8_t* p, size_t size)
{
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        return IsPlainAsciiWide(p, size);
    }
#endif
    size_t i = 0;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    for (; i + 64 <= size; i += 64) {
        __m128i bad = zero;
        for (size_t k = 0; k < 64; k += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k));
            // The high bit marks a byte outside ASCII; the compares mark the two others.
            bad = _mm_or_si128(bad, _mm_or_si128(v, _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, zero))));
        }
        if (_mm_movemask_epi8(bad) != 0) {
            return false;
        }
    }
#endif
    return IsPlainAsciiTail(p + i, size - i);
}

}  // namespace

CFileReader::CFileReader(const wxString& path) : m_path(path) {}

int CFileReader::OpenForRead()
{
    m_openError.clear();
    m_fromMemory = false;
    m_haveCwd = false;
    m_cwdUtf8State = 0;
    CFileBytes bytes;
    // Each step of the file is looked at while it is still in the cache.
    bool plain = true;
    auto look = [&plain](const uint8_t* p, size_t n) { plain = plain && IsPlainAscii(p, n); };
    if (!Kivo::FileSystem::ReadInputFileInto(m_path, kMaxProjectFileBytes, bytes, m_openError, look)) {
        const bool missing =
            Kivo::FileSystem::CheckInputFile(m_path, kMaxProjectFileBytes).result == Kivo::FileSystem::EInputFile::kMissing;
        return missing ? kFileNotFound : kFileOpenError;
    }
    try {
        TakeBytes(std::move(bytes), plain ? 1 : 0);
    } catch (const std::bad_alloc&) {
        m_content = CFileBytes();
        m_start = m_cursor = 0;
        m_openError = "Out of memory";
        return kFileOpenError;
    }
    return kFileOk;
}

void CFileReader::OpenFromBytes(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_fromMemory = true;
    m_haveCwd = false;
    m_cwdUtf8State = 0;
    TakeBytes(CFileBytes(p, p + size));
}

void CFileReader::TakeBytes(CFileBytes&& bytes, int plain)
{
    const uint8_t* p = bytes.data();
    const size_t size = bytes.size();
    if (plain < 0 ? IsPlainAscii(p, size) : plain == 1) {
        m_content = std::move(bytes);
        m_start = 0;
        m_cursor = 0;
        m_plainLines = true;
        return;
    }
    const bool wideMark = (size >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) ||
                          (size >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF);
    const size_t skip = (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) ? 3 : 0;
    if (!wideMark && IsUtf8Strict(p + skip, size - skip)) {
        m_content = std::move(bytes);
        m_start = skip;
    } else if (!wideMark) {
        // Not UTF-8: ISO-8859-1, every byte (a mark's included) its own character.
        size_t high = 0;
        for (size_t i = 0; i < size; ++i) {
            high += p[i] >> 7;
        }
        CFileBytes text;
        text.reserve(size + high);
        for (size_t i = 0; i < size; ++i) {
            if (p[i] < 0x80) {
                text.push_back(p[i]);
            } else {
                text.push_back(static_cast<uint8_t>(0xC0 | p[i] >> 6));
                text.push_back(static_cast<uint8_t>(0x80 | (p[i] & 0x3F)));
            }
        }
        m_content = std::move(text);
        m_start = 0;
    } else {
        std::vector<uint8_t> text;
        AppendUtf8(DecodeProjectText(p, size), text);
        m_content.assign(text.begin(), text.end());
        m_start = 0;
    }
    m_cursor = m_start;
    m_plainLines = m_content.empty() || (!std::memchr(m_content.data(), '\r', m_content.size()) &&
                                         !std::memchr(m_content.data(), 0, m_content.size()));
}

const wxString& CFileReader::GetWorkingFolder()
{
    if (!m_haveCwd) {
        m_cwd = m_fromMemory ? wxGetCwd() : ResolvedFolderOf(m_path);
        m_haveCwd = true;
    }
    return m_cwd;
}

const std::string* CFileReader::GetWorkingFolderUtf8()
{
    if (m_cwdUtf8State == 0) {
        const std::wstring& wide = GetWorkingFolder().ToStdWstring();
        m_cwdUtf8State = 1;
        for (wchar_t c : wide) {
            const auto cp = static_cast<uint32_t>(c);
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                m_cwdUtf8State = -1;
            }
        }
        if (m_cwdUtf8State == 1) {
            std::vector<uint8_t> bytes;
            AppendUtf8(wide, bytes);
            m_cwdUtf8.assign(bytes.begin(), bytes.end());
        }
    }
    return m_cwdUtf8State == 1 ? &m_cwdUtf8 : nullptr;
}

std::string_view CFileReader::NextLine()
{
    const size_t size = m_content.size();
    if (m_plainLines) {
        const char* data = reinterpret_cast<const char*>(m_content.data());
        const size_t begin = m_cursor;
        const void* nl = begin < size ? std::memchr(data + begin, '\n', size - begin) : nullptr;
        const size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : size;
        m_cursor = nl ? end + 1 : size;
        return std::string_view(data + begin, end - begin);
    }
    // The run up to the first '\n', NUL or '\r' is the line as it stands; a '\r' goes on
    // character by character below.
    const char* data = reinterpret_cast<const char*>(m_content.data());
    size_t end = m_cursor;
    while (end < size && data[end] != '\n' && data[end] != 0 && data[end] != '\r') {
        ++end;
    }
    const size_t begin = m_cursor;
    m_cursor = end;
    if (end < size && data[end] != '\r') {
        ++m_cursor;
        return std::string_view(data + begin, end - begin);
    }
    if (end == size) {
        return std::string_view(data + begin, end - begin);
    }
    m_line.assign(data + begin, end - begin);
    while (m_cursor < size) {
        char c = data[m_cursor++];
        if (c == '\r') {
            if (m_cursor >= size) {
                break;
            }
            c = data[m_cursor++];
        }
        if (c == '\n' || c == 0) {
            break;
        }
        m_line.push_back(c);
    }
    return m_line;
}

int CFileReader::ExpectLine(const char* text)
{
    if (m_plainLines) {
        // As written: spaces, the text, the line's end.
        const char* data = reinterpret_cast<const char*>(m_content.data());
        const char* end = data + m_content.size();
        const char* p = data + m_cursor;
        p = SkipSpaces(p, end);
        const size_t n = KeySize(text);
        if (n > 0 && text[n - 1] != ' ' && static_cast<size_t>(end - p) >= n && SameBytes(p, text, n) &&
            (p + n == end || p[n] == '\n')) {
            m_cursor = static_cast<size_t>(p + n - data) + (p + n < end);
            return kFileOk;
        }
    }
    return EqualsAscii(Trimmed(NextLine()), text) ? kFileOk : kFileParseError;
}

int CFileReader::TakeValue(const char* key)
{
    if (m_plainLines) {
        return TakePlainValue(key);
    }
    // In one pass: white space, the key, white space, the first "=" (a key holds none),
    // then the value trimmed; a line that ends right after the "=" fails.
    const std::string_view line = NextLine();
    const size_t size = line.size();
    size_t i = 0;
    while (i < size && IsSpace(line[i])) {
        ++i;
    }
    const size_t keySize = std::strlen(key);
    if (size - i < keySize || std::memcmp(line.data() + i, key, keySize) != 0) {
        return kFileParseError;
    }
    i += keySize;
    while (i < size && IsSpace(line[i])) {
        ++i;
    }
    if (i >= size || line[i] != '=' || i + 1 >= size) {
        return kFileParseError;
    }
    m_value = Trimmed(line.substr(i + 1));
    return kFileOk;
}

int CFileReader::TakePlainValue(const char* key)
{
    // As TakeValue, reading the line's bytes where they lie: a line ends at its '\n' (or
    // the end), and the key holds no '\n', so a key matched in the content is in the line.
    const char* data = reinterpret_cast<const char*>(m_content.data());
    const size_t size = m_content.size();
    const size_t begin = m_cursor;
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    auto lineEnd = [&](size_t from) {
        const void* nl = from < size ? std::memchr(data + from, '\n', size - from) : nullptr;
        return nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : size;
    };
    auto fail = [&] {
        const size_t end = lineEnd(begin);
        m_cursor = end < size ? end + 1 : size;
        return kFileParseError;
    };
    size_t i = begin;
    // The indent, eight spaces at a time first.
    uint64_t word;
    while (i + 8 <= size && (std::memcpy(&word, data + i, 8), word == 0x2020202020202020ull)) {
        i += 8;
    }
    while (i < size && isBlank(data[i])) {
        ++i;
    }
    const size_t keySize = std::strlen(key);
    if (size - i < keySize || std::memcmp(data + i, key, keySize) != 0) {
        return fail();
    }
    i += keySize;
    while (i < size && isBlank(data[i])) {
        ++i;
    }
    if (i >= size || data[i] != '=') {
        return fail();
    }
    // The value: blanks off both ends (a '\n' ends the line, so it is never skipped).
    size_t v = ++i;
    while (v < size && isBlank(data[v])) {
        ++v;
    }
    // Values are short: a few bytes by hand before memchr.
    size_t end = v;
    const size_t near = std::min(size, v + 16);
    while (end < near && data[end] != '\n') {
        ++end;
    }
    if (end == near) {
        end = lineEnd(end);
    }
    m_cursor = end < size ? end + 1 : size;
    if (i >= end) {
        return kFileParseError;
    }
    size_t last = end;
    while (last > v && isBlank(data[last - 1])) {
        --last;
    }
    m_value = std::string_view(data + v, last - v);
    return kFileOk;
}

wxString CFileReader::MakeText(std::string_view utf8)
{
    m_wide.clear();
    DecodeUtf8Strict(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), m_wide);
    return wxString(m_wide);
}

int CFileReader::ReadUtf8(const char* key, std::string_view& value)
{
    const int rc = TakeValue(key);
    if (rc == kFileOk) {
        value = m_value;
    }
    return rc;
}

int CFileReader::ReadString(const char* key, wxString& value)
{
    int rc = TakeValue(key);
    if (rc == kFileOk) {
        m_wide.clear();
        DecodeUtf8Strict(reinterpret_cast<const unsigned char*>(m_value.data()), m_value.size(), m_wide);
        value = wxString(m_wide);
    }
    return rc;
}

bool CFileReader::ParseInt32(const std::wstring& text, int32_t& value)
{
    return ParseInt32Of(text.data(), text.size(), value);
}

bool CFileReader::ParseUInt32(const std::wstring& text, uint32_t& value)
{
    return ParseUInt32Of(text.data(), text.size(), value);
}

bool CFileReader::ParseInt64(const std::wstring& text, int64_t& value)
{
    return ParseInt64Of(text.data(), text.size(), value);
}

bool CFileReader::ParseReal(const std::wstring& text, double& value)
{
    std::string narrow;
    return ParseRealOf(text.data(), text.size(), narrow, value);
}

CFileReader::SKeySize& CFileReader::KeySlot(const char* key)
{
    SKeySize& slot = m_keySizes[(reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> 56];
    if (slot.key != key) {
        slot.key = key;
        slot.size = std::strlen(key);
        slot.memo = SLineMemo();
    }
    return slot;
}

size_t CFileReader::KeySize(const char* key)
{
    return KeySlot(key).size;
}

bool CFileReader::ReadWrittenInt(const char* key, int maxDigits, int64_t& value)
{
    if (!m_plainLines) {
        return false;
    }
    const char* data = reinterpret_cast<const char*>(m_content.data());
    const char* end = data + m_content.size();
    SKeySize& slot = KeySlot(key);
    const char* line = SkipSpaces(data + m_cursor, end);
    if (slot.maxDigits == maxDigits && IsRemembered(line, end, slot.memo)) {
        value = slot.integer;
        m_cursor = static_cast<size_t>(line + slot.memo.size - data);
        return true;
    }
    const char* at = SkipWrittenKey(line, end, key, slot.size);
    // Ids and counts are short, dates long: each read the way that suits it.
    if (!at || !(maxDigits <= 9 ? ReadWrittenInteger<true>(at, end, maxDigits, true, value)
                                : ReadWrittenInteger(at, end, maxDigits, true, value))) {
        return false;
    }
    if (Remember(line, at, end, slot.memo)) {
        slot.maxDigits = maxDigits;
        slot.integer = value;
    }
    m_cursor = static_cast<size_t>(at - data);
    return true;
}

int CFileReader::ReadInt(const char* key, int32_t& value)
{
    int64_t written;
    if (ReadWrittenInt(key, 9, written)) {
        value = static_cast<int32_t>(written);
        return kFileOk;
    }
    int rc = TakeValue(key);
    if (rc != kFileOk) {
        return rc;
    }
    return ParseInt32Of(m_value.data(), m_value.size(), value) ? kFileOk : kFileParseError;
}

int CFileReader::ReadUInt(const char* key, uint32_t& value)
{
    int32_t v;
    int rc = ReadInt(key, v);
    if (rc == kFileOk) {
        value = static_cast<uint32_t>(v);
    }
    return rc;
}

int CFileReader::ReadInt64(const char* key, int64_t& value)
{
    if (ReadWrittenInt(key, 18, value)) {
        return kFileOk;
    }
    int rc = TakeValue(key);
    if (rc != kFileOk) {
        return rc;
    }
    return ParseInt64Of(m_value.data(), m_value.size(), value) ? kFileOk : kFileParseError;
}

int CFileReader::ReadFlag(const char* key, bool& value)
{
    int32_t v;
    int rc = ReadInt(key, v);
    if (rc == kFileOk) {
        value = v == 1;
    }
    return rc;
}

int CFileReader::ReadValue(const char* key, CParamValue& value)
{
    int rc = TakeValue(key);
    return rc == kFileOk ? ParseValue(value.GetType(), value) : rc;
}

bool CFileReader::ParseNumber(EParamType type, double& value)
{
    switch (type) {
    case EParamType::kFlag:
    case EParamType::kInt8:
    case EParamType::kInt16:
    case EParamType::kInt:
    case EParamType::kInt64: {
        int32_t v;
        if (!ParseShortInt(m_value, v) && !ParseInt32Of(m_value.data(), m_value.size(), v)) {
            return false;
        }
        value = v;
        return true;
    }
    case EParamType::kUInt: {
        int32_t shortValue;
        if (!m_value.empty() && m_value[0] != '-' && ParseShortInt(m_value, shortValue)) {
            value = shortValue;
            return true;
        }
        uint32_t v;
        if (!ParseUInt32Of(m_value.data(), m_value.size(), v)) {
            return false;
        }
        value = v;
        return true;
    }
    case EParamType::kFloat:
    case EParamType::kReal:
        return ParseShortReal(m_value, value) || ParseRealOf(m_value.data(), m_value.size(), m_number, value);
    default:
        return false;
    }
}

int CFileReader::ParseValue(EParamType type, CParamValue& value)
{
    if (type == EParamType::kText) {
        m_wide.clear();
        DecodeUtf8Strict(reinterpret_cast<const unsigned char*>(m_value.data()), m_value.size(), m_wide);
        value = CParamValue(wxString(m_wide));
        return kFileOk;
    }
    double v;
    if (!ParseNumber(type, v)) {
        return kFileParseError;
    }
    value = CParamValue(type, v);
    return kFileOk;
}

int CFileReader::ReadRow(CParamSet& set, int32_t id)
{
    const int32_t pos = set.PositionInVersion(id, m_version);
    if (pos < 0) {
        return kFileOk;
    }
    const CParamDesc& row = set.GetRow(static_cast<uint32_t>(pos));
    CParamValue value;
    double number;
    const char* data = reinterpret_cast<const char*>(m_content.data());
    const char* at = data + m_cursor;
    if (m_plainLines && !row.m_default.IsText() &&
        ReadWrittenNumber(at, data + m_content.size(), row.m_name, KeySize(row.m_name), row.GetType(), number)) {
        m_cursor = static_cast<size_t>(at - data);
        // Stored as a block of rows stores it (a number of the row's type, never NaN).
        if (!(row.m_lower.GetNumber() <= number && number <= row.m_upper.GetNumber())) {
            set.SetValueAt(pos, CParamValue(row.m_default));
            return kFileParamOutOfRange;
        }
        CParamSet::CBlockStore(set).SetCheckedNumberAt(pos, row.GetType(), number);
        return kFileOk;
    } else {
        int rc = TakeValue(row.m_name);
        if (rc == kFileOk) {
            rc = ParseValue(row.GetType(), value);
        }
        if (rc != kFileOk) {
            return rc;
        }
    }
    if (set.SetValueAt(pos, std::move(value)) == kSetRejected) {
        set.SetValueAt(pos, CParamValue(row.m_default));
        return kFileParamOutOfRange;
    }
    return kFileOk;
}

std::vector<CFileReader::SRowStep>& CFileReader::PlanRows(const CParamSet& set, uint32_t firstRow,
                                                                 uint32_t endRow)
{
    const CParamDesc* rows = &set.GetRow(0);
    for (SRowPlan& plan : m_plans) {
        if (plan.rows == rows && plan.layout == set.GetLayout() && plan.count == set.GetRowCount() &&
            plan.first == firstRow && plan.end == endRow && plan.version == m_version) {
            return plan.steps;
        }
    }
    SRowPlan& plan = m_plans[m_nextPlan];
    m_nextPlan = (m_nextPlan + 1) % m_plans.size();
    plan.rows = rows;
    plan.layout = set.GetLayout();
    plan.count = set.GetRowCount();
    plan.first = firstRow;
    plan.end = endRow;
    plan.version = m_version;
    plan.steps.clear();
    for (uint32_t row = firstRow; row < endRow; ++row) {
        const int32_t pos = set.PositionInVersion(set.GetRow(row).m_id, m_version);
        if (pos >= 0) {
            const CParamDesc& desc = set.GetRow(static_cast<uint32_t>(pos));
            plan.steps.push_back(SRowStep{pos, desc.GetType(), desc.m_name, std::string(desc.m_name) + " = ",
                                          desc.m_lower.GetNumber(), desc.m_upper.GetNumber(), SLineMemo()});
        }
    }
    return plan.steps;
}

int CFileReader::ReadRows(CParamSet& set, uint32_t firstRow, uint32_t endRow)
{
    if (firstRow >= endRow) {
        return kFileOk;
    }
    CParamSet::CBlockStore store(set);
    const char* data = reinterpret_cast<const char*>(m_content.data());
    const char* end = data + m_content.size();
    for (SRowStep& step : PlanRows(set, firstRow, endRow)) {
        const EParamType type = step.type;
        if (type == EParamType::kText) {
            const int rc = ReadRow(set, set.GetRow(static_cast<uint32_t>(step.pos)).m_id);
            if (rc != kFileOk) {
                return rc;
            }
            continue;
        }
        double v;
        const char* line = nullptr;
        if (m_plainLines) {
            line = data + m_cursor;
            // The row's last line again (indent included): its number, which was within the bounds.
            if (IsRemembered(line, end, step.memo)) {
                m_cursor = static_cast<size_t>(line + step.memo.size - data);
                store.SetCheckedNumberAt(step.pos, type, step.memo.number);
                continue;
            }
        }
        const char* at = line;
        const bool written = line && ReadWrittenNumber<true>(at, end, step.line.c_str(), step.line.size(), type, v);
        if (written) {
            m_cursor = static_cast<size_t>(at - data);
        } else if (TakeValue(step.key) != kFileOk || !ParseNumber(type, v)) {
            return kFileParseError;
        }
        // Written so that NaN fails.
        if (!(step.lower <= v && v <= step.upper) || store.SetCheckedNumberAt(step.pos, type, v) == kSetRejected) {
            set.SetValueAt(step.pos, CParamValue(set.GetRow(static_cast<uint32_t>(step.pos)).m_default));
            return kFileParamOutOfRange;
        }
        if (written && Remember(line, at, end, step.memo)) {
            step.memo.number = v;
        }
    }
    return kFileOk;
}

int CFileReader::ReadModifyDate(CModifiable& object)
{
    int64_t date = 0;
    int rc = ReadInt64("m_modifyDate", date);
    if (rc == kFileOk) {
        object.SetOwnModifyDate(date);
    }
    return rc;
}

int CFileReader::BeginBlock(const char* header, const char* key, int32_t& value)
{
    int rc = ExpectLine(header);
    return rc == kFileOk ? ReadInt(key, value) : rc;
}

int CFileReader::EndBlock(int rc)
{
    if (rc != kFileOk) {
        return rc;
    }
    if (m_plainLines) {
        // As ExpectLine reads "}" as written: spaces, the brace, the line's end.
        const char* data = reinterpret_cast<const char*>(m_content.data());
        const char* end = data + m_content.size();
        const char* p = SkipSpaces(data + m_cursor, end);
        if (p < end && *p == '}' && (p + 1 == end || p[1] == '\n')) {
            m_cursor = static_cast<size_t>(p + 1 - data) + (p + 1 < end);
            return kFileOk;
        }
    }
    return ExpectLine("}");
}

}  // namespace Project
