/*
 * Turns bytes into a wide string of one code point per element, which takes a 32-bit wchar_t, and
 * such a string back into UTF-8. DecodeProjectText chooses the decoder by the byte-order mark. The
 * UTF-16 and UTF-32 decoders put U+FFFD for what they cannot decode and go on, while UTF-8
 * succeeds as a whole or fails, which lets the caller fall back to one character per byte.
 * IsUtf8Strict repeats the tests of DecodeUtf8Strict, so a change to one belongs in both.
 */
#include "project/TextDecode.h"

#include <cstdint>
#include <cstring>

namespace Project {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

void AppendCodePoint(std::wstring& out, uint32_t cp)
{
    // An unpaired surrogate reaches this point from DecodeUtf16 unchanged and is replaced here.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = kReplacement;
    }
    out.push_back(static_cast<wchar_t>(cp));
}

void DecodeUtf16(const unsigned char* p, size_t size, bool bigEndian, std::wstring& out)
{
    auto unit = [&](size_t i) -> uint32_t {
        return bigEndian ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i]);
    };
    // Whole units only; an odd last byte becomes one U+FFFD after the loop.
    size_t n = size / 2 * 2;
    for (size_t i = 0; i < n; i += 2) {
        uint32_t u = unit(i);
        // A pair needs four bytes, hence i + 3. Without a low half the high one is replaced alone,
        // and the next unit is decoded by itself.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
            uint32_t lo = unit(i + 2);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                AppendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendCodePoint(out, u);
    }
    if (size % 2) {
        out.push_back(kReplacement);
    }
}

void DecodeUtf32(const unsigned char* p, size_t size, bool bigEndian, std::wstring& out)
{
    size_t n = size / 4 * 4;
    for (size_t i = 0; i < n; i += 4) {
        // The top byte is widened to unsigned first: as an int, a byte of 0x80 or more would be
        // shifted into the sign bit.
        uint32_t cp = bigEndian ? (uint32_t(p[i]) << 24 | p[i + 1] << 16 | p[i + 2] << 8 | p[i + 3])
                                : (uint32_t(p[i + 3]) << 24 | p[i + 2] << 16 | p[i + 1] << 8 | p[i]);
        AppendCodePoint(out, cp);
    }
    if (size % 4) {
        out.push_back(kReplacement);
    }
}

}  // namespace

// Appends to out; each failure cuts out back to its former length, so the caller never sees half a
// text.
bool DecodeUtf8Strict(const unsigned char* p, size_t size, std::wstring& out)
{
    // Written in place into a buffer of the largest possible length, then cut to size.
    const size_t base = out.size();
    out.resize(base + size);
    wchar_t* dst = out.data() + base;
    size_t n = 0;
    size_t i = 0;
    while (i < size) {
        // Runs of ASCII eight bytes at a time.
        while (size - i >= 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            // A set high bit marks a byte that is not ASCII, whatever the byte order of the word.
            // The block is then left to the steps below, which take one character before eight
            // bytes are tried again.
            if (w & 0x8080808080808080ull) {
                break;
            }
            for (size_t k = 0; k < 8; ++k) {
                dst[n + k] = p[i + k];
            }
            n += 8;
            i += 8;
        }
        if (i == size) {
            break;
        }
        unsigned char c = p[i];
        if (c < 0x80) {
            dst[n++] = c;
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        // The smallest code point that needs this length; anything less is an overlong form. C0 80
        // decodes to 0, below 0x80, and fails.
        uint32_t min;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            out.resize(base);
            return false;
        }
        // The last byte of the sequence lies at i + extra and must be inside the input: with size
        // 7, a three-byte sequence at 5 would need byte 7.
        if (i + static_cast<size_t>(extra) >= size) {
            out.resize(base);
            return false;  // sequence cut off at the end
        }
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80) {
                out.resize(base);
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = cp << 6 | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.resize(base);
            return false;
        }
        dst[n++] = static_cast<wchar_t>(cp);
        i += extra + 1;
    }
    out.resize(base + n);
    return true;
}

bool IsUtf8Strict(const unsigned char* p, size_t size)
{
    size_t i = 0;
    while (i < size) {
        // Runs of ASCII 32, then eight bytes at a time.
        while (i + 32 <= size) {
            uint64_t w[4];
            std::memcpy(w, p + i, sizeof(w));
            // One test covers 32 bytes; when it hits, the next loop still passes the clean words
            // of eight before the byte found.
            if ((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) {
                break;
            }
            i += 32;
        }
        while (i + 8 <= size) {
            uint64_t word;
            std::memcpy(&word, p + i, sizeof(word));
            if (word & 0x8080808080808080ull) {
                break;
            }
            i += 8;
        }
        if (i >= size) {
            break;
        }
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        uint32_t min;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + static_cast<size_t>(extra) >= size) {
            return false;  // sequence cut off at the end
        }
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            cp = cp << 6 | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

void AppendUtf8(const std::wstring& text, std::vector<uint8_t>& out)
{
    // Room for one byte per character, enough for pure ASCII; other text may make the vector grow
    // again.
    out.reserve(out.size() + text.size());
    for (wchar_t wc : text) {
        const auto cp = static_cast<uint32_t>(wc);
        if (cp < 0x80) {
            out.push_back(static_cast<uint8_t>(cp));
        } else if (cp < 0x800) {
            // The lead byte holds the bits above the low six: U+00E9 becomes C3 A9.
            out.push_back(static_cast<uint8_t>(0xC0 | cp >> 6));
            out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<uint8_t>(0xE0 | cp >> 12));
            out.push_back(static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<uint8_t>(0xF0 | cp >> 18));
            out.push_back(static_cast<uint8_t>(0x80 | (cp >> 12 & 0x3F)));
            out.push_back(static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
        }
    }
}

std::wstring DecodeProjectText(const unsigned char* p, size_t size)
{
    std::wstring out;
    // Must come before the UTF-16 test, because this mark begins with FF FE, the whole mark of
    // little-endian UTF-16.
    if (size >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0) {
        DecodeUtf32(p + 4, size - 4, false, out);
    } else if (size >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF) {
        DecodeUtf32(p + 4, size - 4, true, out);
    } else if (size >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        DecodeUtf16(p + 2, size - 2, false, out);
    } else if (size >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        DecodeUtf16(p + 2, size - 2, true, out);
    } else {
        size_t skip = (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) ? 3 : 0;
        if (!DecodeUtf8Strict(p + skip, size - skip, out)) {
            // Each byte becomes the character of the same value, from the very first byte, so a
            // UTF-8 mark that was skipped above is kept here as three characters.
            out.assign(p, p + size);
        }
    }
    return out;
}

}  // namespace Project
