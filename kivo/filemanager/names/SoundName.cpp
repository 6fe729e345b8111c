/*
 * Reads a sound name from its end towards its start: extension if asked for, version, size tag,
 * then the base behind the last slash. Each stage hands the next the index of the last character
 * not yet used. The work is done in templates, and the public overloads apply them to 8-bit and
 * wide text. All indices are signed, so that -1 can mean that nothing is left.
 */
#include "kivo/filemanager/names/SoundName.h"

#include <climits>

namespace Kivo::FileManager::Util {

namespace {

template <class TChar>
bool IsDigit(TChar c)
{
    return c >= TChar('0') && c <= TChar('9');
}

// Digits [from, to] as a base-10 number, saturating at INT32_MAX.
template <class TText>
int32_t ReadNumber(const TText& text, long from, long to)
{
    // 64 bits hold ten times INT32_MAX plus a digit, so testing after each digit is enough to
    // catch the overflow: "2147483648" gives 2147483647.
    int64_t value = 0;
    for (long i = from; i <= to; ++i) {
        value = value * 10 + (text[static_cast<size_t>(i)] - '0');
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

template <class TText>
TText Slice(const TText& text, long from, long to)
{
    // Both ends are inclusive, so an empty range arrives as to = from - 1, for example 0 and -1
    // for an empty name.
    if (to < from)
        return TText();
    return text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from + 1));
}

template <class TText>
bool ParseVersion(const TText& name, long end, long& end2, TSoundName<TText>& record)
{
    if (end < 0 || end >= static_cast<long>(name.size()))
        return false;
    // Walks back over the minor digits to the point, then over the major digits. In "Grand XL3.1"
    // with end 10, i stops at the point at 9 and j at the "L" at 7, which becomes end2.
    long i = end;
    while (i >= 0 && IsDigit(name[static_cast<size_t>(i)]))
        --i;
    if (i == end || i < 0 || name[static_cast<size_t>(i)] != '.')
        return false;
    long j = i - 1;
    while (j >= 0 && IsDigit(name[static_cast<size_t>(j)]))
        --j;
    // Refuses a version that starts the name, such as "3.1" alone, and a point without digits
    // before it.
    if (j < 0 || j == i - 1)
        return false;
    // Nothing is written until all tests have passed, so a failure leaves record and end2 as they
    // were.
    record.minor = ReadNumber(name, i + 1, end);
    record.major = ReadNumber(name, j + 1, i - 1);
    record.version = Slice(name, j + 1, end);
    end2 = j;
    return true;
}

template <class TText>
bool IsSizeTag(const TText& text)
{
    static const char* const kTags[] = {"sml", "med", "lrg", "xl", "xxl"};
    for (const char* tag : kTags) {
        // Built from plain characters so that one table serves both text types.
        const TText t(tag, tag + std::char_traits<char>::length(tag));
        if (t == text)
            return true;
    }
    return false;
}

template <class TText>
TSoundName<TText> Parse(const TText& name, bool withExtension)
{
    TSoundName<TText> record;
    const long e = static_cast<long>(name.size()) - 1;
    long end2 = e;
    if (withExtension) {
        const size_t dot = name.rfind('.');
        if (dot != TText::npos) {
            record.extension = name.substr(dot + 1);
            ParseVersion(name, static_cast<long>(dot) - 1, end2, record);
        }
    } else {
        ParseVersion(name, e, end2, record);
    }
    long n = end2;
    if (n >= 0) {
        // The tag is what lies between the last space and the version, so "Grand XL3.1" gives "xl"
        // and leaves "Grand". A space right before the version makes it empty, and no size tag is
        // taken.
        const size_t space = name.rfind(' ', static_cast<size_t>(n));
        if (space != TText::npos) {
            TText tag = Slice(name, static_cast<long>(space) + 1, n);
            for (auto& c : tag)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<typename TText::value_type>(c - 'A' + 'a');
            if (IsSizeTag(tag)) {
                record.sizeTag = tag;
                n = static_cast<long>(space) - 1;
            }
        }
    }
    long b = -1;
    if (n >= 0) {
        const size_t slash = name.rfind('/', static_cast<size_t>(n));
        if (slash != TText::npos)
            b = static_cast<long>(slash);
    }
    // Without a slash b is -1 and the base starts at 0; "Keys/Grand XL3.1" gives "Grand".
    record.base = Slice(name, b + 1, n);
    return record;
}

template <class TText>
TText Variant(const TText& name, int32_t k)
{
    const TSoundName<TText> parsed = Parse(name, false);
    if (parsed.major == -1 || parsed.minor == -1)
        return name;
    const std::string number = std::to_string(k);
    // The version was found at the very end, so the last point is the one before the minor digits:
    // "Grand XL3.1" with k = 4 becomes "Grand XL3.4".
    TText out = name.substr(0, name.rfind('.'));
    out += typename TText::value_type('.');
    out.append(number.begin(), number.end());
    return out;
}

}  // namespace

bool ParseNameVersion(const std::string& name, long end, long& end2, SSoundName& record)
{
    return ParseVersion(name, end, end2, record);
}

bool ParseNameVersion(const std::wstring& name, long end, long& end2, SSoundNameW& record)
{
    return ParseVersion(name, end, end2, record);
}

SSoundName ParseSoundName(const std::string& name, bool withExtension)
{
    return Parse(name, withExtension);
}

SSoundNameW ParseSoundName(const std::wstring& name, bool withExtension)
{
    return Parse(name, withExtension);
}

std::string MakeVersionVariant(const std::string& name, int32_t k)
{
    return Variant(name, k);
}

std::wstring MakeVersionVariant(const std::wstring& name, int32_t k)
{
    return Variant(name, k);
}

}  // namespace Kivo::FileManager::Util
