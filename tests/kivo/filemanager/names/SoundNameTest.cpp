#include <gtest/gtest.h>

#include "kivo/filemanager/names/SoundName.h"

using namespace Kivo::FileManager::Util;

namespace {

struct SCase {
    const char* name;
    bool withExtension;
    const char* base;
    const char* sizeTag;
    const char* version;
    int32_t major;
    int32_t minor;
    const char* extension;
};

const SCase kCases[] = {
    {"Grand Concert 5.3", false, "Grand Concert ", "", "5.3", 5, 3, ""},
    {"Grand Concert 5.3.vpno", true, "Grand Concert ", "", "5.3", 5, 3, "vpno"},
    // A size tag is found only where no version follows it.
    {"Strings Lrg", false, "Strings", "lrg", "", -1, -1, ""},
    {"Strings XXL", false, "Strings", "xxl", "", -1, -1, ""},
    {"Strings Lrg 5.3", false, "Strings Lrg ", "", "5.3", 5, 3, ""},
    {"Strings Lrgx", false, "Strings Lrgx", "", "", -1, -1, ""},
    // The version is read straight after the base, without a blank.
    {"Strings Lrg5.3", false, "Strings", "lrg", "5.3", 5, 3, ""},
    {"lib/pads/Warm Pad 2.10", false, "Warm Pad ", "", "2.10", 2, 10, ""},
    // A version cannot begin the name, needs digits on both sides and a point.
    {"5.3", false, "5.3", "", "", -1, -1, ""},
    {"Pad .3", false, "Pad .3", "", "", -1, -1, ""},
    {"Pad 5.", false, "Pad 5.", "", "", -1, -1, ""},
    {"Pad 53", false, "Pad 53", "", "", -1, -1, ""},
    // With an extension asked for but no point: no extension, no version.
    {"Pad 5", true, "Pad 5", "", "", -1, -1, ""},
    // With an extension and no version the base runs to the end of the whole name.
    {"Pad.vsmp", true, "Pad.vsmp", "", "", -1, -1, "vsmp"},
    {"", false, "", "", "", -1, -1, ""},
    {"Pad 5.05", false, "Pad ", "", "5.05", 5, 5, ""},
};

}  // namespace

TEST(SoundName, ParseTable)
{
    for (const SCase& c : kCases) {
        const SSoundName s = ParseSoundName(c.name, c.withExtension);
        EXPECT_EQ(s.base, c.base) << c.name;
        EXPECT_EQ(s.sizeTag, c.sizeTag) << c.name;
        EXPECT_EQ(s.version, c.version) << c.name;
        EXPECT_EQ(s.major, c.major) << c.name;
        EXPECT_EQ(s.minor, c.minor) << c.name;
        EXPECT_EQ(s.extension, c.extension) << c.name;
        const SSoundNameW w = ParseSoundName(std::wstring(c.name, c.name + strlen(c.name)), c.withExtension);
        EXPECT_EQ(w.major, c.major) << c.name;
        EXPECT_EQ(w.base.size(), s.base.size()) << c.name;
    }
}

TEST(SoundName, VersionNumber)
{
    SSoundName s = ParseSoundName("Pad 2.10", false);
    EXPECT_EQ(s.GetVersionNumber(), 2010);
    EXPECT_EQ(ParseSoundName("Pad", false).GetVersionNumber(), -1);
}

TEST(SoundName, ParseNameVersionLeavesEndWhenNoVersion)
{
    SSoundName record;
    long end2 = 42;
    EXPECT_FALSE(ParseNameVersion("Pad x", 4, end2, record));
    EXPECT_EQ(end2, 42);
    EXPECT_EQ(record.major, -1);
    EXPECT_TRUE(ParseNameVersion("Pad 12.345 x", 9, end2, record));
    EXPECT_EQ(end2, 3);
    EXPECT_EQ(record.version, "12.345");
    EXPECT_EQ(record.major, 12);
    EXPECT_EQ(record.minor, 345);
}

TEST(SoundName, VersionVariants)
{
    EXPECT_EQ(MakeVersionVariant(std::string("Grand 5.3"), 1), "Grand 5.1");
    EXPECT_EQ(MakeVersionVariant(std::string("Grand 5.05"), 4), "Grand 5.4");
    EXPECT_EQ(MakeVersionVariant(std::string("Grand 5.150"), 99), "Grand 5.99");
    EXPECT_EQ(MakeVersionVariant(std::string("5.3"), 1), "5.3");
    EXPECT_EQ(MakeVersionVariant(std::string("Grand"), 1), "Grand");
    EXPECT_EQ(MakeVersionVariant(std::wstring(L"Grand 5.3"), 0), L"Grand 5.0");
}
