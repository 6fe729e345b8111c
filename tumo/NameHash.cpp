/*
 * Hashes names over their Windows-1252 bytes and converts text between that encoding, wide
 * characters and UTF-8. HashName joins the two halves: it converts first, then hashes the bytes.
 * Both directions share the kHigh table, which ToByte searches by code point and Windows1252ToWide
 * indexes by byte. The strict converters build a local string and hand it over only after the last
 * character has passed.
 */
#include "tumo/NameHash.h"

#include <cstring>

namespace Tumo {

uint32_t MurmurHash2(const void* data, size_t length)
{
    const uint32_t m = 0x5bd1e995u;
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t h = static_cast<uint32_t>(length);
    size_t n = length;
    while (n >= 4) {
        // Assembling from single bytes gives the same value on any host and needs no alignment: 01
        // 02 03 04 becomes 0x01020304.
        uint32_t k = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
        k *= m;
        k ^= k >> 24;
        k *= m;
        h *= m;
        h ^= k;
        p += 4;
        n -= 4;
    }
    // The one to three bytes left over are taken in the opposite order to the blocks, first byte
    // lowest: "abc" mixes in 0x00636261. Changing either order changes the hashes.
    switch (n) {
    case 3: h ^= uint32_t(p[2]) << 16; [[fallthrough]];
    case 2: h ^= uint32_t(p[1]) << 8; [[fallthrough]];
    case 1:
        h ^= uint32_t(p[0]);
        h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    // Empty input keeps h at 0 through every step, so its hash is 1.
    return h == 0 ? 1 : h;
}

uint32_t MurmurHash2(const char* text)
{
    // A null text counts as empty and also gives 1.
    return MurmurHash2(text, text ? std::strlen(text) : 0);
}

namespace {

// Code points of Windows-1252 bytes 0x80..0x9F; 0 marks the five unassigned bytes.
const char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// ASCII and 0xA0..0xFF keep their value; others are searched in kHigh, where U+0152 at index 12
// gives 0x8C. Control codes U+0080..U+009F are not in the table and fail.
bool ToByte(char32_t c, char& byte)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = static_cast<char>(c);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] != 0 && kHigh[i] == c) {
            byte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

}  // namespace

bool WideToWindows1252(std::wstring_view text, std::string& out)
{
    out.clear();
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            // A surrogate pair never maps to Windows-1252.
            if (c >= 0xD800 && c <= 0xDFFF)
                return false;
        }
        char b;
        if (!ToByte(c, b))
            return false;
        result.push_back(b);
    }
    out = std::move(result);
    return true;
}

bool Utf8ToWindows1252(std::string_view text, std::string& out)
{
    // The text must not view out's own characters, because they are cleared before the first byte
    // is read.
    out.clear();
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b0 = static_cast<unsigned char>(text[i]);
        // Counts the continuation bytes the lead byte announces; a stray continuation byte or a
        // lead of 0xF8 and above gives -1.
        int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size())
            return false;
        // The mask keeps the lead byte's payload: five, four or three bits for one, two or three
        // extra bytes. E2 82 AC starts as 2, grows to 0x82, then to 0x20AC, and ends as byte 0x80.
        char32_t c = extra == 0 ? b0 : (b0 & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            auto b = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((b & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (b & 0x3F);
        }
        static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // Without this test C1 81 would pass as "A", giving one text several spellings.
        if (c < kMin[extra])
            return false;  // overlong form
        char out8;
        if (!ToByte(c, out8))
            return false;
        result.push_back(out8);
        i += static_cast<size_t>(extra) + 1;
    }
    out = std::move(result);
    return true;
}

std::string WideToWindows1252Replacing(std::wstring_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size())
                ++i;  // the pair's second half belongs to the same character
        }
        char b;
        // For a skipped pair c still holds the first half, which ToByte rejects, so the pair
        // yields one "?".
        result.push_back(ToByte(c, b) ? b : '?');
    }
    return result;
}

std::wstring Windows1252ToWide(std::string_view bytes)
{
    std::wstring result;
    result.reserve(bytes.size());
    for (char byte : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the table range.
        const auto b = static_cast<unsigned char>(byte);
        char32_t c = b;
        if (b >= 0x80 && b < 0xA0)
            c = kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : 0xFFFD;
        result.push_back(static_cast<wchar_t>(c));
    }
    return result;
}

uint32_t HashName(std::wstring_view name)
{
    std::string bytes;
    // Every name that fails to convert therefore shares hash 1 with the empty name.
    if (!WideToWindows1252(name, bytes))
        bytes.clear();
    return MurmurHash2(bytes);
}

}  // namespace Tumo
