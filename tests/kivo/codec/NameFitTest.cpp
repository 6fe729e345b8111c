// Fitting names into the display fields, and splitting names into parts.

#include <gtest/gtest.h>

#include "kivo/codec/NameFit.h"

using namespace Kivo::Codec;

// The second line is 16 characters wide, with the sub name at the left and the label at the right
// edge. "Bright" and "Bass" take 10 characters, so six blanks lie between them. Status 0 means it
// fits, 1 compressed and 2 truncated.
TEST(NameFit, TwoLineFields)
{
    // The inputs come first, then status and text of the main name's line, then those of the line
    // with sub name and label.
    struct SCase {
        const wchar_t* main;
        const wchar_t* sub;
        int32_t category, subCategory;
        int32_t status1;
        const wchar_t* text1;
        int32_t status2;
        const wchar_t* text2;
    } cases[] = {
        // 17 characters are cut to 16.
        {L"ABCDEFGHIJKLMNOPQ", L"", 1, 0, 2, L"ABCDEFGHIJKLMNOP", 0, L"            Bass"},
        {L"", L"Bright", 1, 0, 0, L"", 0, L"Bright      Bass"},
        // Fits only without the blank before the label: compressed.
        {L"Piano", L"Brig", 9, 2, 0, L"Piano", 1, L"BrigEnsemStrings"},
        // Too long either way: truncated.
        {L"Piano", L"Bright Hall", 9, 2, 0, L"Piano", 2, L"BrigEnsemStrings"},
        // Unknown category: "Error" stands for the subcategory, no category name.
        {L"X", L"Soft", 25, 0, 0, L"X", 0, L"Soft       Error"},
        {L"X", L"Soft", 10, 9, 0, L"X", 0, L"Soft    ErrorSyn"},
    };
    for (const auto& c : cases) {
        SampleNameParts parts;
        parts.mainName = c.main;
        parts.subName = c.sub;
        parts.category = c.category;
        parts.subCategory = c.subCategory;
        // Modes 0 and 1 have to give the same two lines for these names.
        for (int32_t mode : {0, 1}) {
            NameFitResult a, b;
            int32_t worst = FitName(mode, parts, &a, &b);
            EXPECT_EQ(a.status, c.status1) << c.main;
            EXPECT_EQ(a.text, c.text1) << c.main;
            EXPECT_EQ(b.status, c.status2) << c.sub;
            EXPECT_EQ(b.text, c.text2) << c.sub;
            // The return value is the worse of the two states: a cut main name over a fitting
            // second line gives 2.
            EXPECT_EQ(worst, std::max(c.status1, c.status2));
        }
    }
}

// The main name stays empty and fits, so the state of the second line is also the return value.
// The label is kept whole and the sub name gives way: "ABCDE" loses its E to "EnsemStrings".
TEST(NameFit, RoomForTheLabel)
{
    // "EnsemStrings" leaves room 3; "ErrorAccord/Harm" (an unknown subcategory of category 3)
    // is 16 characters and leaves none: only an empty sub name fits, and only compressed.
    struct SCase {
        // The blank before the label counts even when the sub name is empty. A 16-character label
        // with no sub name is therefore compressed rather than fitting, and a single letter in
        // front of it is dropped and reported as truncated.
        int32_t category, subCategory;
        const wchar_t* sub;
        int32_t status;
        const wchar_t* text;
    } cases[] = {
        {9, 2, L"ABC", 0, L"ABC EnsemStrings"},
        {9, 2, L"ABCD", 1, L"ABCDEnsemStrings"},
        {9, 2, L"ABCDE", 2, L"ABCDEnsemStrings"},
        {3, 9, L"", 1, L"ErrorAccord/Harm"},
        {3, 9, L"A", 2, L"ErrorAccord/Harm"},
        {3, -1, L"", 1, L"ErrorAccord/Harm"},
    };
    for (const auto& c : cases) {
        SampleNameParts parts;
        parts.category = c.category;
        parts.subCategory = c.subCategory;
        parts.subName = c.sub;
        NameFitResult a, b;
        EXPECT_EQ(FitName(0, parts, &a, &b), c.status) << c.sub;
        EXPECT_EQ(b.status, c.status) << c.sub;
        EXPECT_EQ(b.text, c.text) << c.sub;
    }
}

// Mode 2 joins both names with a blank in one field measured in pixels. Normal widths are tried
// first, then condensed ones, and text is cut only when both are too wide.
TEST(NameFit, OneLineField)
{
    // The rows pin the field's width down: 106 pixels are too many in normal widths, while 17
    // condensed "W" at 6 pixels, 102 in all, still fit.
    struct SCase {
        const wchar_t* main;
        const wchar_t* sub;
        int32_t status;
        const wchar_t* text;
    } cases[] = {
        {L"", L"", 0, L""},
        {L"Grand", L"Bright", 0, L"Grand Bright"},
        // 13 x "0" = 78 pixels normal (65 condensed) + " " + 4 x "0": 4 + 24 = 106 normal, 20 + 3 = 88 condensed.
        {L"0000000000000", L"0000", 1, L"0000000000000 0000"},
        // 18 x "W": 144 normal, 108 condensed: cut.
        {L"WWWWWWWWWWWWWWWWWW", L"", 2, L"WWWWWWWWWWWWWWWWW"},
    };
    for (const auto& c : cases) {
        SampleNameParts parts;
        parts.mainName = c.main;
        parts.subName = c.sub;
        NameFitResult a, b;
        // A value FitName would not produce, so the check for 0 below shows that the unused second
        // result is cleared.
        b.status = 7;
        EXPECT_EQ(FitName(2, parts, &a, &b), c.status) << c.main;
        EXPECT_EQ(a.status, c.status) << c.main;
        EXPECT_EQ(a.text, c.text) << c.main;
        EXPECT_EQ(b.status, 0);
        EXPECT_EQ(b.text, L"");
    }
    SampleNameParts parts;
    // An unknown mode returns 3 and must leave the result pointers alone, as they are null here.
    EXPECT_EQ(FitName(-1, parts, nullptr, nullptr), 3);
    EXPECT_EQ(FitName(3, parts, nullptr, nullptr), 3);
    std::wstring out;
    EXPECT_EQ(FitTextWidth(L"ab\u00e9c", 18, EWidthTable::Normal, out), 0);   // non-ASCII is 0 wide
    // The three ASCII letters add up to 18 pixels, one too many, so the c goes. The accented
    // letter has no width and stays.
    EXPECT_EQ(FitTextWidth(L"ab\u00e9c", 17, EWidthTable::Normal, out), 2);
    EXPECT_EQ(out, L"ab\u00e9");
    EXPECT_EQ(CharacterWidth(127, EWidthTable::Condensed), 61);
    EXPECT_EQ(CharacterWidth(L'W', EWidthTable::Normal), 8);
    EXPECT_EQ(CharacterWidth(L'}', EWidthTable::Normal), 4);
    EXPECT_EQ(CharacterWidth(L'}', EWidthTable::Condensed), 3);
}

// The first argument of FormatInstrumentName picks the pattern: 3 and 4 leave the sub name out, 1
// and 2 keep it, and 5 is not known.
TEST(NameFit, TextsAndColours)
{
    // The last argument counts hundredths and a trailing zero is dropped: 20 prints as .2, 25 as
    // .25 and 5 as .05. Pattern 1 prints tenths after a v, so 30 becomes v3.
    EXPECT_EQ(FormatInstrumentName(3, L"main", L"sub", L"aux", 20), L"main_aux 3.2");
    EXPECT_EQ(FormatInstrumentName(3, L"main", L"sub", L"aux", 25), L"main_aux 3.25");
    EXPECT_EQ(FormatInstrumentName(4, L"m", L"s", L"a", 5), L"m_a 4.05");
    EXPECT_EQ(FormatInstrumentName(2, L"m", L"s", L"a", 30), L"m_s_a 2.3");
    EXPECT_EQ(FormatInstrumentName(1, L"m", L"s", L"a", 30), L"m_s_a v3");
    EXPECT_EQ(FormatInstrumentName(5, L"m", L"s", L"a", 30), L"ERROR");
    EXPECT_EQ(NameFitStatusText(0), L"");
    EXPECT_EQ(NameFitStatusText(1), L"Compressed");
    EXPECT_EQ(NameFitStatusText(2), L"Truncated");
    EXPECT_EQ(NameFitStatusText(9), L"Error");
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(NameFitStatusColour(0), (SRgb{255, 255, 255}));
    EXPECT_EQ(NameFitStatusColour(1), (SRgb{255, 140, 0}));
    // 3 is what FitName returns for an unknown mode.
    EXPECT_EQ(NameFitStatusColour(3), (SRgb{255, 0, 0}));
}

// The first underscore ends the main name. With a single underscore the rest is the aux name and
// the sub name stays empty. With more, the second one ends the sub name and later ones stay in the
// aux name, as in "Hall_Two".
TEST(NameFit, ParsedNames)
{
    // The minor version is in hundredths, so "3.2" gives 20, the reverse of FormatInstrumentName.
    // The form "v4" stands for 1.40.
    struct SCase {
        const wchar_t* text;
        const wchar_t *main, *sub, *aux;
        int32_t major, minor;
    } cases[] = {
        {L"Piano", L"Piano", L"", L"", 0, 0},
        {L"Piano_", L"Piano", L"", L"", 0, 0},
        {L"Piano_Hall", L"Piano", L"", L"Hall", 0, 0},
        {L"Piano_Soft_Hall_Two", L"Piano", L"Soft", L"Hall_Two", 0, 0},
        {L"Piano_Soft_Hall 1.25", L"Piano", L"Soft", L"Hall", 1, 25},
        {L"Piano_Soft_Hall 3.2", L"Piano", L"Soft", L"Hall", 3, 20},
        {L"Piano_Soft_Hall v4", L"Piano", L"Soft", L"Hall", 1, 40},
        {L"Piano_Soft_Hall  ", L"Piano", L"Soft", L"Hall", 0, 0},
        // Only digits that parse as a version are cut.
        {L"Piano_Soft_Mr.Bo", L"Piano", L"Soft", L"Mr.Bo", 0, 0},
        {L"Piano_Soft_X.y", L"Piano", L"Soft", L"X.y", 0, 0},
    };
    for (const auto& c : cases) {
        ParsedSampleName p(c.text);
        // The source text is kept as given, with the version and trailing blanks that the parts
        // lose.
        EXPECT_EQ(p.Source(), c.text);
        EXPECT_EQ(p.MainName(), c.main) << c.text;
        EXPECT_EQ(p.SubName(), c.sub) << c.text;
        EXPECT_EQ(p.AuxName(), c.aux) << c.text;
        EXPECT_EQ(p.VersionMajor(), c.major) << c.text;
        EXPECT_EQ(p.VersionMinor(), c.minor) << c.text;
    }
}
