/*
 * Capitalises words and turns UTF-8 bytes into wide text. Utf8ToWide walks the bytes with
 * DecodeOne, which reports both a code point and how far to move on, so decoding resumes right
 * after the part that was used, even when a sequence is broken.
 */
#include "kivo/app/TextHelpers.h"

#include <cstring>

namespace Kivo {

wxString CapitalizeWords(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    bool wordStart = true;
    for (wxUniChar c : text) {
        if (wordStart) {
            const auto v = c.GetValue();
            out += (v >= 'a' && v <= 'z') ? wxUniChar(v - 'a' + 'A') : c;
            wordStart = false;
        } else {
            out += c;
            wordStart = (c == ' ');
        }
    }
    return out;
}

namespace {
constexpr wchar_t kReplacement = 0xFFFD;

// Decodes one sequence at text[i]; returns the code point or -1 and sets the number of
// bytes consumed (the maximal valid prefix of a broken sequence, at least one byte).
long DecodeOne(const unsigned char* s, size_t n, size_t i, size_t& used)
{
    const unsigned char b0 = s[i];
    used = 1;
    if (b0 < 0x80)
        return b0;
    int len = 0;
    long cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // The bytes C0 and C1 could only start overlong forms, so they fall through to the -1 below.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;       // no overlong forms
        if (b0 == 0xED) hi = 0x9F;       // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;       // no overlong forms
        if (b0 == 0xF4) hi = 0x8F;       // nothing above U+10FFFF
    } else {
        return -1;
    }
    for (int k = 1; k < len; ++k) {
        if (i + k >= n)
            return -1;
        const unsigned char b = s[i + k];
        const unsigned char min = (k == 1) ? lo : 0x80;
        const unsigned char max = (k == 1) ? hi : 0xBF;
        if (b < min || b > max)
            return -1;
        // Each further byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
        // Counts accepted bytes only: E2 82 41 fails at 41 with used at 2, so the caller writes
        // one U+FFFD and then reads 41 as "A".
        used = static_cast<size_t>(k) + 1;
    }
    return cp;
}
}  // namespace

std::wstring Utf8ToWide(const std::string& text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    std::wstring out;
    // The byte count is enough: one unit takes at least one byte, and a surrogate pair takes four.
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        size_t used = 1;
        const long cp = DecodeOne(s, n, i, used);
        if (cp < 0) {
            out += kReplacement;
        } else if (sizeof(wchar_t) == 2 && cp > 0xFFFF) {
            // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives D83D and
            // DE00.
            out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
        i += used;
    }
    return out;
}

std::wstring Utf8ToWide(const char* text)
{
    return text ? Utf8ToWide(std::string(text, std::strlen(text))) : std::wstring();
}

}  // namespace Kivo
