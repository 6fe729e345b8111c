#pragma once
// Numbers in value text, read the general way: any spacing, signs and lengths a hand-edited
// file may hold, with overflow checks; and the short forms the writer gives, read directly.
// Shared by the project reader's value paths (UTF-8 bytes) and its wide-text conversions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Project::NumberText {

template <typename Ch>
inline bool IsSpace(Ch c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Digits with an optional "-" and fraction that fit a double's significand exactly, as the
// writer gives them: the quotient of two exact doubles rounds as strtod does.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

inline bool ParseShortReal(std::string_view text, double& value)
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
inline bool ParseShortInt(std::string_view text, int32_t& value)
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

// Leading white space, an optional sign and at least one digit; the rest is ignored.
template <typename Ch>
inline bool ParseDecimal(const Ch* text, size_t size, bool allowMinus, int64_t limitPos, int64_t limitNeg, int64_t& out)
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
inline bool ParseInt32Of(const Ch* text, size_t size, int32_t& value)
{
    int64_t v;
    if (!ParseDecimal(text, size, true, 2147483647LL, 2147483648LL, v)) {
        return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

template <typename Ch>
inline bool ParseUInt32Of(const Ch* text, size_t size, uint32_t& value)
{
    int64_t v;
    if (!ParseDecimal(text, size, false, 4294967295LL, 0, v)) {
        return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

template <typename Ch>
inline bool ParseInt64Of(const Ch* text, size_t size, int64_t& value)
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

// The text up to the first character outside ASCII (or a NUL), read by strtod in the C locale.
bool ParseRealAscii(std::string& narrow, double& value);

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
    return ParseRealAscii(narrow, value);
}

}  // namespace Project::NumberText
