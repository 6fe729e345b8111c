/*
 * Splits a sample file's name at its underscores into up to three parts and takes a version off
 * the last one. ParseVersionedName hands the work to the parser in the registry and falls back to
 * the default one when there is none. Outputs that a name has no part for are left as the caller
 * set them, so callers give them their defaults first.
 */
#include "kivo/codec/VersionedName.h"

#include <cwchar>
#include <vector>

#include "kivo/app/Services.h"

namespace Kivo::Codec {

namespace {
// Holds the parser SetVersionedNameParser installs in the registry.
VersionedNameParser& Installed()
{
    // Static, so the pointer to it that the registry gets stays valid when the parser is replaced.
    static VersionedNameParser parser;
    return parser;
}

bool EndsWith(const std::wstring& s, const std::wstring& tail)
{
    // The size test comes first, as the subtraction would wrap for a name shorter than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

void TrimRight(std::wstring& s)
{
    while (!s.empty() && s.back() == L' ')
        s.pop_back();
}
}  // namespace

void SetVersionedNameParser(VersionedNameParser parser)
{
    Installed() = std::move(parser);
    // An empty function is installed as null, which brings back the default parser; calling it
    // would throw.
    Kivo::TService<const VersionedNameParser>::Install(Installed() ? &Installed() : nullptr);
}

bool ParseVersionedName(const std::wstring& name, std::wstring& main, std::wstring& sub, std::wstring& aux,
                        int32_t& major, int32_t& minor)
{
    if (const VersionedNameParser* parser = Kivo::TService<const VersionedNameParser>::Get())
        return (*parser)(name, main, sub, aux, major, minor);
    return DefaultParseVersionedName(name, main, sub, aux, major, minor);
}

bool DefaultParseVersionedName(const std::wstring& fileName, std::wstring& main, std::wstring& sub,
                               std::wstring& aux, int32_t& major, int32_t& minor)
{
    std::wstring name = fileName;
    for (const wchar_t* ext : {L".vsmp4", L".vsmp3", L".vsmp"}) {
        if (EndsWith(name, ext)) {
            name.resize(name.size() - std::wcslen(ext));
            break;
        }
    }
    std::vector<size_t> marks;
    for (size_t i = 0; i < name.size(); ++i)
        if (name[i] == L'_')
            marks.push_back(i);
    if (marks.size() == 1 && name.size() >= 3 && name[name.size() - 3] == L'_' &&
        (name[name.size() - 2] == L'v' || name[name.size() - 2] == L'V') && IsDigit(name.back())) {
        // Gives a two-part name a blank middle part so that the three-part version rule applies:
        // "Kick_v2" becomes "Kick_ _v2", with main "Kick", sub one space and version 1, 20.
        name.replace(marks[0], 1, L"_ _");
        marks = {marks[0], marks[0] + 2};
    }
    if (marks.empty() || marks.size() > 2) {
        main = name;
        return true;
    }
    size_t last = marks.back();
    // "Kick_" has nothing after its last underscore and fails before any output is set.
    if (last + 1 >= name.size())
        return false;
    bool threePart = marks.size() == 2;
    main = name.substr(0, marks[0]);
    if (threePart)
        sub = name.substr(marks[0] + 1, marks[1] - marks[0] - 1);
    std::wstring a = name.substr(last + 1);
    size_t n = a.size();
    if (threePart && n >= 2 && (a[n - 2] == L'v' || a[n - 2] == L'V') && IsDigit(a[n - 1])) {
        // The v form stands for major 1 with its digit as tenths: "Soft v2" gives 1 and 20.
        major = 1;
        minor = (a[n - 1] - L'0') * 10;
        a.resize(n - 2);
    } else if (n >= 4 && IsDigit(a[n - 4]) && a[n - 3] == L'.' && IsDigit(a[n - 2]) && IsDigit(a[n - 1])) {
        major = a[n - 4] - L'0';
        minor = (a[n - 2] - L'0') * 10 + (a[n - 1] - L'0');
        a.resize(n - 4);
    } else if (n >= 3 && IsDigit(a[n - 3]) && a[n - 2] == L'.' && IsDigit(a[n - 1])) {
        // Minor counts hundredths, so a single digit is scaled: "1.2" gives 20, where "1.25" gives
        // 25 above.
        major = a[n - 3] - L'0';
        minor = (a[n - 1] - L'0') * 10;
        a.resize(n - 3);
    }
    // Drops the space that stood before the version, "Soft " to "Soft".
    TrimRight(a);
    aux = a;
    return true;
}

}  // namespace Kivo::Codec
