/*
 * Splits a name at its underscores and reads a short version from the end of the last part. A
 * sample-file extension is removed first; then one underscore gives first and last, two give
 * first, second and last, and any other number puts the whole name into first. The minor version
 * counts hundredths, so ".5" is 50 and ".05" is 5. Outputs for which nothing is found are not
 * written, so the caller has to set them beforehand.
 */
#include "kivo/filemanager/names/VersionedName.h"

#include <algorithm>

namespace Kivo::FileManager::Util {

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
int32_t DigitValue(wchar_t c) { return c - L'0'; }
bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

void TrimRight(std::wstring& s)
{
    while (!s.empty() && IsSpace(s.back()))
        s.pop_back();
}

// Trims after the cut, so "Soft 2.5" less three characters is "Soft" without the blank.
void Shorten(std::wstring& s, size_t count)
{
    s.resize(s.size() - count);
    TrimRight(s);
}

// True for the letter in either case; lower must be a small ASCII letter, from which the capital
// is computed.
bool IsLower(wchar_t a, wchar_t lower) { return a == lower || a == lower - (L'a' - L'A'); }

bool IsSampleExtension(const std::wstring& ext)
{
    // The length is tested first because the characters are then read by index. Accepted are
    // "vsmp", "vsmp3" and "vsmp4" in any case.
    if (ext.size() < 4 || ext.size() > 5)
        return false;
    if (!IsLower(ext[0], L'v') || !IsLower(ext[1], L's') || !IsLower(ext[2], L'm') || !IsLower(ext[3], L'p'))
        return false;
    return ext.size() == 4 || ext[4] == L'3' || ext[4] == L'4';
}

// The bare file name when the name carries a sample-file extension, else the name.
std::wstring StripSampleExtension(const std::wstring& name)
{
    const size_t slash = name.rfind(L'/');
    const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    const size_t dot = name.rfind(L'.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::wstring::npos || dot <= start)
        return name;
    if (!IsSampleExtension(name.substr(dot + 1)))
        return name;
    // The folder is dropped only along with the extension: "Keys/Grand_Soft.vsmp" gives
    // "Grand_Soft", while "Keys/Grand_Soft" comes back whole.
    return name.substr(start, dot - start);
}

// Two underscores: "V<d>", "<d>.<d>" or "<d>.<dd>" at the end of last.
void ReadVersionThreeParts(std::wstring& last, int32_t& major, int32_t& minor)
{
    const size_t n = last.size();
    if (n < 2)
        return;
    // A two-character part has no third character from the end; the blank put in its place is
    // neither a digit nor a point.
    const wchar_t c = n == 2 ? L' ' : last[n - 3];
    const wchar_t d = last[n - 2];
    const wchar_t e = last[n - 1];
    if (d == L'V' || d == L'v') {
        major = 1;
        if (IsDigit(e)) {
            // The V form carries only a minor digit and implies major 1: "Soft V5" gives 1 and 50
            // and leaves "Soft".
            minor = 10 * DigitValue(e);
            Shorten(last, 2);
        }
    } else if (d == L'.') {
        if (IsDigit(c))
            major = DigitValue(c);
        if (IsDigit(e)) {
            minor = 10 * DigitValue(e);
            Shorten(last, 3);
        }
    } else if (n >= 4 && c == L'.') {
        if (IsDigit(last[n - 4]))
            major = DigitValue(last[n - 4]);
        // Two digits are hundredths already, so "Soft 2.05" gives major 2 and minor 5.
        if (IsDigit(d) && IsDigit(e))
            minor = 10 * DigitValue(d) + DigitValue(e);
        Shorten(last, 4);
    }
}

// One underscore: "<d>.<d>" or "<d>.<dd>" at the end of last.
void ReadVersionTwoParts(std::wstring& last, int32_t& major, int32_t& minor)
{
    const size_t n = last.size();
    if (n < 3)
        return;
    const wchar_t b = last[n - 3];
    const wchar_t c = last[n - 2];
    const wchar_t d = last[n - 1];
    if (c == L'.') {
        if (IsDigit(b))
            major = DigitValue(b);
        if (IsDigit(d)) {
            // One digit means tenths, so "Soft 1.2" gives minor 20, the same as "Soft 1.20".
            minor = 10 * DigitValue(d);
            Shorten(last, 3);
        }
    } else if (n >= 4 && b == L'.') {
        if (IsDigit(last[n - 4]))
            major = DigitValue(last[n - 4]);
        if (IsDigit(c) && IsDigit(d))
            minor = 10 * DigitValue(c) + DigitValue(d);
        Shorten(last, 4);
    }
}

}  // namespace

bool ParseVersionedName(const std::wstring& name, std::wstring& first, std::wstring& second,
                        std::wstring& last, int32_t& major, int32_t& minor)
{
    std::wstring copy = StripSampleExtension(name);
    size_t underscores = static_cast<size_t>(std::count(copy.begin(), copy.end(), L'_'));
    const size_t n = copy.size();
    // "X_vD" reads as "X_ _vD": a blank second part.
    if (n > 2 && underscores == 1 && copy[n - 3] == L'_' && copy[n - 2] == L'v' && IsDigit(copy[n - 1])) {
        // "Grand_v3" becomes "Grand_ _v3", which the three-part branch splits into "Grand", a
        // blank and "v3", read as major 1 and minor 30. The count is then set to match the added
        // underscore.
        copy.insert(n - 3, L"_ ");
        underscores = 2;
    }
    if (underscores == 2) {
        const size_t u1 = copy.find(L'_');
        const size_t u2 = copy.find(L'_', u1 + 1);
        first = copy.substr(0, u1);
        second = copy.substr(u1 + 1, u2 - u1 - 1);
        last = copy.substr(u2 + 1);
        // The version is looked for at fixed distances from the end, so blanks behind it have to
        // go first.
        TrimRight(last);
        ReadVersionThreeParts(last, major, minor);
    } else if (underscores == 1) {
        const size_t u = copy.find(L'_');
        first = copy.substr(0, u);
        last = copy.substr(u + 1);
        ReadVersionTwoParts(last, major, minor);
    } else {
        // Takes the name as it was given, with its folder and extension, not the stripped copy.
        first = name;
    }
    return true;
}

}  // namespace Kivo::FileManager::Util
