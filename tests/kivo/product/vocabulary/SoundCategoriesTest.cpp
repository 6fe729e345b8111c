/*
 * Fixes the names, codes and ordering of sound categories, which other code stores as a category
 * and subcategory packed into one number. The tables cover valid pairs, pairs just past the end
 * and unknown categories, because each helper has its own fallback for bad input. The iterator
 * test then ties the ordered list of 26 entries to the names and to both index lookups.
 */
#include <gtest/gtest.h>

#include "kivo/product/vocabulary/SoundCategories.h"

using namespace Kivo::Product;

TEST(SoundCategories, NamesAndCounts)
{
    struct Case { int32_t cat; uint8_t sub; bool shortName; const char* expected; };
    // Category 10 has eight subcategories, so 7 is the last valid one and 8 gives "Error". Empty
    // text is a valid answer too: category 0 has an unnamed subcategory 0, and some short names
    // are blank where the long name is not.
    const Case cases[] = {
        {10, 7, false, "Lead"}, {10, 8, false, "Error"}, {19, 0, false, "Error"}, {-1, 0, false, "Error"},
        {1, 1, true, ""},       {1, 1, false, "Acoustic"}, {9, 2, true, "Ensem"}, {7, 2, false, "Percussive"},
        {0, 0, false, ""},      {0, 1, false, "Error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSubCategoryName(c.cat, c.sub, c.shortName), c.expected) << c.cat << "/" << int(c.sub);

    // An unknown category gives empty text here, while its subcategory name is "Error".
    EXPECT_EQ(GetCategoryName(19, false), "");
    EXPECT_EQ(GetCategoryName(-1, true), "");
    EXPECT_EQ(GetCategoryName(3, false), "Accordion/Harm");
    EXPECT_EQ(GetCategoryName(3, true), "Accord/Harm");
    EXPECT_EQ(GetCategoryName(0, true), "Undef");
    EXPECT_EQ(GetSubCategoryCount(19), 0u);
    const uint32_t counts[19] = {1, 4, 4, 4, 1, 4, 4, 3, 4, 4, 8, 3, 3, 1, 1, 1, 1, 1, 3};
    for (int32_t c = 0; c < 19; ++c) EXPECT_EQ(GetSubCategoryCount(c), counts[c]) << c;
    // The listed entries are a selection: the counts above add up to 55 pairs, of which 26 appear
    // in the list.
    EXPECT_EQ(GetSoundCategoryCount(), 26u);
}

TEST(SoundCategories, ListAndComposedNames)
{
    const char* names[26] = {
        "Strings Ensemble", "Strings Solo", "Brass Ensemble", "Brass Solo", "Wind Ensemble", "Wind Solo",
        "Orchestral", "Bass", "Guitar/Plucked", "Percussion Tuned", "Piano", "Organ", "Accordion/Harm",
        "Choir", "Strings Analog", "Mellotron", "Synth Classic", "Synth Pad", "Synth Lead", "Synth Bass",
        "Rhythmic", "Drums", "Effects", "Misc", "User", "Undefined",
    };
    int n = 0;
    for (auto i = SoundCategoryIndex::Begin(); i != SoundCategoryIndex::End(); ++i, ++n) {
        // Stops the test before names is read past its end if the iterator runs too far.
        ASSERT_TRUE(i.IsValid());
        SCategoryPair p = i.GetCategory();
        EXPECT_EQ(FormatCategoryLong(p.m_category, p.m_subCategory, true), names[n]) << n;
        // The position must come back from the packed code and from the pair alike, so the list
        // order and both lookups have to change together.
        EXPECT_EQ(GetSoundCategoryIndexOfCode(MakeCategoryCode(p.m_category, p.m_subCategory)), n);
        EXPECT_EQ(SoundCategoryIndex::FromPair(p).Get(), uint32_t(n));
    }
    EXPECT_EQ(n, 26);
    EXPECT_FALSE(SoundCategoryIndex::End().IsValid());

    // The last argument puts the category first when true and the subcategory first when false.
    // The compact form abbreviates the subcategory and leaves out the space.
    EXPECT_EQ(FormatCategoryCompact(9, 2, false), "EnsemStrings");
    EXPECT_EQ(FormatCategoryLong(9, 2, false), "Ensemble Strings");
    EXPECT_EQ(FormatCategoryShort(9, 3, true), "Strings Ana");
    for (auto f : {FormatCategoryLong, FormatCategoryShort, FormatCategoryCompact})
        EXPECT_EQ(f(1, 0, false), "Bass");
    EXPECT_EQ(FormatCategoryLong(10, 0, false), "Misc Synth");
    EXPECT_EQ(FormatCategoryLong(1, 9, true), "Bass Error");
    EXPECT_EQ(FormatCategoryLong(30, 0, true), "Error");
}

TEST(SoundCategories, CodesAndOrdering)
{
    EXPECT_EQ(MakeCategoryCode(9, 2), 0x90002u);
    // Only the low eight bits of the subcategory are kept, so 0x1FF becomes 0xFF and cannot spill
    // into the category.
    EXPECT_EQ(MakeCategoryCode(9, 0x1FF), 0x900FFu);
    int32_t cat;
    uint8_t sub;
    SplitCategoryCode(0x120001u, cat, sub);
    EXPECT_EQ(cat, 18);
    EXPECT_EQ(sub, 1);
    SplitCategoryCode(0xFFFFFFFFu, cat, sub);
    // The category is taken from the upper half without sign extension, so the all-ones code gives
    // 0xFFFF and not -1.
    EXPECT_EQ(cat, 0xFFFF);

    EXPECT_TRUE(IsKnownCategoryCode(MakeCategoryCode(10, 7)));
    EXPECT_FALSE(IsKnownCategoryCode(MakeCategoryCode(10, 2)));
    // Category 10 with subcategory 2 has a name but is not in the list. The code lookup then falls
    // back to the last entry, "Undefined", while FromPair falls back to the first, so the two are
    // not interchangeable for unlisted pairs.
    EXPECT_EQ(GetSoundCategoryIndexOfCode(MakeCategoryCode(10, 2)), 25);
    EXPECT_EQ(SoundCategoryIndex::FromPair({10, 2}).Get(), 0u);

    const uint32_t strEns = MakeCategoryCode(9, 2), undef = 0, unknown = MakeCategoryCode(40, 0);
    EXPECT_TRUE(CompareCategoryOrder(strEns, undef));
    EXPECT_FALSE(CompareCategoryOrder(undef, strEns));
    // An unknown code ranks the same as the undefined one, so neither comes first. Sorting needs
    // this: two equal items must never each claim to precede the other.
    EXPECT_FALSE(CompareCategoryOrder(unknown, undef));
    EXPECT_FALSE(CompareCategoryOrder(unknown, strEns));
    EXPECT_TRUE(CompareCategoryOrder(strEns, unknown));

    // The all-ones code goes behind real names and does not precede itself.
    EXPECT_FALSE(CompareCategoryNames(0xFFFFFFFFu, strEns));
    EXPECT_FALSE(CompareCategoryNames(0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_TRUE(CompareCategoryNames(strEns, 0xFFFFFFFFu));
    EXPECT_FALSE(CompareCategoryNames(strEns, strEns));
    // "Bass" < "Strings Ensemble" < "Strings Solo"
    EXPECT_TRUE(CompareCategoryNames(MakeCategoryCode(1, 0), strEns));
    EXPECT_TRUE(CompareCategoryNames(strEns, MakeCategoryCode(9, 1)));
    EXPECT_FALSE(CompareCategoryNames(MakeCategoryCode(9, 1), strEns));
}

TEST(SoundCategories, Format2Mapping)
{
    // Categories 16 to 18 are folded into lower ones for this format, while 9 stays as it is.
    EXPECT_EQ(MapCategoryForFormat2(16), 14);
    EXPECT_EQ(MapCategoryForFormat2(17), 7);
    EXPECT_EQ(MapCategoryForFormat2(18), 12);
    EXPECT_EQ(MapCategoryForFormat2(9), 9);
    // Subcategories 3 and 7 of category 10 fall back to 0 while 2 is kept. The inputs are the
    // original category numbers, before folding.
    EXPECT_EQ(MapSubCategoryForFormat2(10, 7), 0);
    EXPECT_EQ(MapSubCategoryForFormat2(10, 3), 0);
    EXPECT_EQ(MapSubCategoryForFormat2(10, 2), 2);
    EXPECT_EQ(MapSubCategoryForFormat2(16, 1), 0);
    EXPECT_EQ(MapSubCategoryForFormat2(17, 3), 0);
    EXPECT_EQ(MapSubCategoryForFormat2(18, 2), 2);
}

TEST(SoundCategories, ProgramCategoryNames)
{
    struct Case { int32_t code; const char* name; };
    // The codes have gaps: 52 and 54 are undefined although 53 has a name, so a simple upper limit
    // would not do. Only -1 gives empty text, and -2 is treated like any other unknown code.
    const Case cases[] = {
        {0, "Acoustic"}, {2, "Wind"}, {9, "Piano"}, {17, "None"}, {23, "EPiano"}, {24, "Wurl"},
        {29, "EGrand"}, {33, "ClkSync"}, {36, "Accordion/Harm"}, {37, "Wind"}, {43, "User"},
        {46, "Synth Pad"}, {47, "Undefined"}, {52, "Undefined"}, {53, "Soft B3"}, {54, "Undefined"},
        {-1, ""}, {-2, "Undefined"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetProgramCategoryName(c.code), c.name) << c.code;
}
