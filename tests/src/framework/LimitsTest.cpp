// Key limits, note names, key colours and the small text helpers.

#include <cmath>

#include <gtest/gtest.h>

#include "kivo/app/Services.h"
#include "src/framework/AppIdentity.h"
#include "src/framework/Limits.h"
#include "src/framework/NoteNames.h"
#include "src/framework/TextHelpers.h"

TEST(NoteNames, Table)
{
    // These pairs hold in both directions. Numbers count twelve to an octave with C4 at 60, so A0
    // is 21 and G9 is 127.
    struct {
        int number;
        const char* name;
    } both[] = {{60, "C4"}, {61, "C#4"}, {21, "A0"}, {17, "F0"}, {108, "C8"}, {12, "C0"}, {127, "G9"}};
    for (const auto& c : both) {
        EXPECT_EQ(NoteNameFromNumber(c.number), c.name);
        EXPECT_EQ(NoteNumberFromName(c.name), c.number) << c.name;
    }
    // Numbers below 12 fall in octave -1. Such names can be written but do not read back: "C-1"
    // gives 24 in the table below, not 0.
    EXPECT_EQ(NoteNameFromNumber(0), "C-1");
    EXPECT_EQ(NoteNameFromNumber(11), "B-1");
    // Reading accepts more spellings than writing produces: "Db4" gives 61, which is written as
    // "C#4". A name without a note letter or without an octave digit gives -1.
    struct {
        const char* name;
        int number;
    } read[] = {{"Db4", 61}, {"Bb3", 58}, {"b3", 58}, {"c4", 60}, {"BASS_B4", 69}, {"C-1", 24},
                {"XYZ4", -1}, {"", -1}, {"C", -1}, {"F#", -1}};
    for (const auto& c : read) {
        EXPECT_EQ(NoteNumberFromName(c.name), c.number) << c.name;
    }
    // The round trip starts at 12, the first number whose octave has no minus sign.
    for (int n = 12; n <= 127; ++n) {
        EXPECT_EQ(NoteNumberFromName(NoteNameFromNumber(n)), n) << n;
    }
}

TEST(NoteNames, KeyColours)
{
    EXPECT_TRUE(IsWhiteKey(60));
    EXPECT_FALSE(IsWhiteKey(61));
    // The search starts above the given key, so a key is not its own answer: 64 is white, yet the
    // next white key is 65. The next black key is 66, since 65 is white too.
    EXPECT_EQ(NextBlackKey(64), 66);
    EXPECT_EQ(NextWhiteKey(64), 65);
    EXPECT_EQ(NextWhiteKey(59), 60);
    EXPECT_EQ(NextBlackKey(0), 1);
    int whites = 0;
    for (int n = 0; n < 12; ++n) {
        whites += IsWhiteKey(n) ? 1 : 0;
    }
    EXPECT_EQ(whites, 7);
}

TEST(Limits, Values)
{
    // This holds only while no other test leaves a limits object behind, which is why the test
    // deletes its own at the end.
    EXPECT_EQ(CLimits::Get(), nullptr);
    CreateLimits();
    ASSERT_NE(CLimits::Get(), nullptr);
    const CLimits& limits = *CLimits::Instance();
    EXPECT_EQ(&CLimits::GetOrDefault(), &limits);
    EXPECT_EQ(limits.GetLowKey(), 17);
    EXPECT_EQ(limits.GetHighKey(), 108);
    EXPECT_EQ(limits.GetMaxStrokesPerZone(), 16);
    EXPECT_EQ(limits.GetMaxZoneSpan(), 24);
    // The gains are 9 dB up and down: 10^(9/20) is 2.8184 and 10^(-9/20) is 0.3548. They are
    // reciprocal, so their product is 1.
    EXPECT_NEAR(limits.GetMaxGain(), 2.8184, 1e-4);
    EXPECT_NEAR(limits.GetMinGain(), 0.3548, 1e-4);
    EXPECT_NEAR(limits.GetMaxGain() * limits.GetMinGain(), 1.0, 1e-12);
    EXPECT_EQ(limits.GetMaxDetuneCents(), 50);
    EXPECT_EQ(limits.GetMinDetuneCents(), -50);
    EXPECT_EQ(limits.GetGainStepDb(), 0.5);
    DeleteLimits();
    EXPECT_EQ(CLimits::Get(), nullptr);
    // Callers of GetOrDefault still get usable values when no limits object exists.
    EXPECT_EQ(CLimits::GetOrDefault().GetHighKey(), 108);
}

TEST(Limits, VersionText)
{
    EXPECT_EQ(FormatVersionString(), "v4.36_b1616");  // the build's own, from CMake
    // The version number holds the major part in its hundreds: 1205 splits into 12 and 05, with
    // the minor part padded to two digits. The 7 becomes the build number.
    const Kivo::CAppIdentity other("Other", 1205, 7, 0);
    {
        // The other identity holds for this block only; the name checked after it is the program's
        // own again.
        Kivo::TScopedService<const Kivo::CAppIdentity> install(other);
        EXPECT_EQ(CLimits::GetOrDefault().FormatVersionString(), "v12.05_b7");
        EXPECT_EQ(CLimits::GetOrDefault().GetProductName(), "Other");
    }
    EXPECT_EQ(GetApplicationName(), "Vask Sample Editor");
}

TEST(TextHelpers, ContainsAndShortenPath)
{
    // An empty search text is found in any text, even an empty one.
    EXPECT_TRUE(Contains("abc", ""));
    EXPECT_TRUE(Contains("", ""));
    EXPECT_TRUE(Contains("abc", "bc"));
    EXPECT_FALSE(Contains("abc", "BC"));
    EXPECT_FALSE(Contains("ab", "abc"));
    // Only the last folder and the file name are kept; a bare file name comes back unchanged.
    EXPECT_EQ(ShortenPath("/samples/Strings/C4.wav"), "Strings/C4.wav");
    EXPECT_EQ(ShortenPath("C4.wav"), "C4.wav");
    EXPECT_TRUE(IntLess(1, 2));
    EXPECT_FALSE(IntLess(2, 2));
    EXPECT_TRUE(IntGreater(3, 2));
}
