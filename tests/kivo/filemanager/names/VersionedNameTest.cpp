#include <gtest/gtest.h>

#include "kivo/filemanager/names/VersionedName.h"

using Kivo::FileManager::Util::ParseVersionedName;

namespace {

struct SVersionedCase {
    const wchar_t* name;
    const wchar_t* first;
    const wchar_t* second;  // "?" when the rule leaves it as the caller set it
    const wchar_t* last;
    int32_t major;          // -7 when left as preset
    int32_t minor;
};

constexpr int32_t kPreset = -7;

const SVersionedCase kVersionedCases[] = {
    {L"Warm Keys_Set A_V3", L"Warm Keys", L"Set A", L"", 1, 30},
    {L"Warm Keys_1.5", L"Warm Keys", L"?", L"", 1, 50},
    {L"Warm Keys_2.10", L"Warm Keys", L"?", L"", 2, 10},
    {L"Warm Keys_v2.vsmp", L"Warm Keys", L" ", L"", 1, 20},
    {L"Warm Keys_Set A_Vx", L"Warm Keys", L"Set A", L"Vx", 1, kPreset},
    // Neither one nor two underscores: the name as passed in, extension kept.
    {L"Warm Keys.vsmp", L"Warm Keys.vsmp", L"?", L"?", kPreset, kPreset},
    {L"A_B_C_D.vsmp", L"A_B_C_D.vsmp", L"?", L"?", kPreset, kPreset},
    // The extension is dropped in any letter case, with the folder part.
    {L"/lib/Pads/Warm Keys_2.10.VSMP4", L"Warm Keys", L"?", L"", 2, 10},
    {L"/lib/Pads_x/Warm.vsmp3", L"/lib/Pads_x/Warm.vsmp3", L"?", L"?", kPreset, kPreset},
    // Other extensions stay part of the name.
    {L"Warm_Keys.wav", L"Warm", L"?", L"Keys.wav", kPreset, kPreset},
    // A trailing underscore leaves an empty last part and still answers true.
    {L"Warm Keys_", L"Warm Keys", L"?", L"", kPreset, kPreset},
    {L"A_B_", L"A", L"B", L"", kPreset, kPreset},
    // Trailing blanks go after a shortened last part; a one-part last keeps them.
    {L"A_B_Soft 1.2", L"A", L"B", L"Soft", 1, 20},
    {L"A_Soft  ", L"A", L"?", L"Soft  ", kPreset, kPreset},
    // "x.yz" with non-digits: major read, minor left, four characters dropped.
    {L"A_B_Pad9.x5", L"A", L"B", L"Pad", 9, kPreset},
    // Upper-case V after one underscore is no version.
    {L"Warm Keys_V2", L"Warm Keys", L"?", L"V2", kPreset, kPreset},
    {L"A_B_C.5", L"A", L"B", L"", kPreset, 50},
};

}  // namespace

TEST(VersionedName, PartsAndVersions)
{
    for (const SVersionedCase& c : kVersionedCases) {
        std::wstring first = L"?", second = L"?", last = L"?";
        int32_t major = kPreset, minor = kPreset;
        EXPECT_TRUE(ParseVersionedName(c.name, first, second, last, major, minor));
        const std::string label(c.name, c.name + wcslen(c.name));
        EXPECT_EQ(first, c.first) << label;
        EXPECT_EQ(second, c.second) << label;
        EXPECT_EQ(last, c.last) << label;
        EXPECT_EQ(major, c.major) << label;
        EXPECT_EQ(minor, c.minor) << label;
    }
}
