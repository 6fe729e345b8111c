/*
 * Pins down the fixed tables that tie sound categories to library banks. The tests search from
 * category to bank, then read the table from bank to category, and check that both directions
 * agree. The list functions append to the caller's list, so the tests seed or clear it to see
 * exactly what a call added. Categories appear in two packed forms, one built by MakeCategoryCode
 * and one by MakeLibraryPair.
 */
#include <gtest/gtest.h>

#include "kivo/product/LibraryBanks.h"
#include "kivo/product/vocabulary/SoundCategories.h"

using namespace Kivo::Product;

TEST(LibraryBanks, Searches)
{
    // The two searches differ when the subcategory has no bank of its own. For 7/3 the library
    // search falls back to bank 25, while the sample library search still finds bank 12, which the
    // table assigns to 7/1. An unknown category such as 99 ends in bank 25 in both.
    struct Case { int32_t category, sub; uint32_t library, sampLib; };
    const Case cases[] = {
        {7, 3, 25, 12},  {7, 1, 12, 12}, {12, 1, 3, 3},  {12, 5, 25, 25}, {12, -1, 2, 2},  {3, 9, 25, 0},
        {99, 0, 25, 25}, {9, 2, 16, 16}, {18, 1, 23, 23}, {0, 0, 25, 25}, {10, 7, 20, 20}, {15, 3, 25, 24},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindLibraryBank(c.category, c.sub), c.library) << c.category << "/" << c.sub;
        EXPECT_EQ(FindSampLibBank(c.category, c.sub), c.sampLib) << c.category << "/" << c.sub;
    }
    // The 24-bank layout has no category-18 banks.
    EXPECT_EQ(FindSampLibBank24(18, 1), 23u);
    // Banks run from 0 to 23 here, so 23 is the last one.
    EXPECT_EQ(FindSampLibBank24(15, 0), 22u);
    EXPECT_EQ(FindSampLibBank24(7, 5), 12u);
    EXPECT_EQ(FindSampLibBank24(10, 1), 21u);

    const auto& table = GetLibraryCategoryTable();
    EXPECT_EQ(table[0], MakeCategoryCode(3, 0));
    EXPECT_EQ(table[12], MakeCategoryCode(7, 1));
    EXPECT_EQ(table[22], MakeCategoryCode(18, 2));
    EXPECT_EQ(table[25], 0u);
    // Round trip over all 26 entries: a code that appeared twice would find the same bank both
    // times and fail for one of them.
    for (uint32_t bank = 0; bank < 26; ++bank) {
        int32_t cat;
        uint8_t sub;
        SplitCategoryCode(table[bank], cat, sub);
        EXPECT_EQ(FindLibraryBank(cat, sub), bank);
    }
}

TEST(LibraryBanks, SharedCategoryLists)
{
    // The 42 shows that a refused call (bank 26, one past the end) leaves the list alone and that
    // an accepted one appends. Bank 12 adds 7 | (1 << 16), the category in the low 16 bits and the
    // subcategory above.
    TCategoryList list = {42};
    EXPECT_EQ(GetSharedLibraryCategories(1, 26, list), 1);
    EXPECT_EQ(list, TCategoryList{42});
    EXPECT_EQ(GetSharedLibraryCategories(1, 12, list), 0);
    EXPECT_EQ(list, (TCategoryList{42, 7 | (1 << 16)}));
    list.clear();
    EXPECT_EQ(GetSharedLibraryCategories(1, 25, list), 0);
    EXPECT_EQ(list, TCategoryList{0});

    // Key 6 has no categories, yet the call still answers 0 and adds a single -1.
    const TCategoryList rows[7] = {{5, 1}, {6}, {3, 2}, {4, 7}, {14}, {15, 16, 8, 0}, {-1}};
    for (uint32_t key = 0; key < 7; ++key) {
        list.clear();
        EXPECT_EQ(GetSharedLibraryCategories(0, key, list), 0);
        EXPECT_EQ(list, rows[key]) << key;
    }
    list.clear();
    EXPECT_EQ(GetSharedLibraryCategories(2, 0, list), 1);
    EXPECT_TRUE(list.empty());
}

TEST(LibraryBanks, AlternativeCategories)
{
    const int32_t p104 = MakeLibraryPair(10, 4), p100 = MakeLibraryPair(10, 0), p107 = MakeLibraryPair(10, 7);
    EXPECT_EQ(p104, 10 | (4 << 16));
    // Asking for any member gives the whole group, itself included, in the fixed order 4, 0, 7.
    for (uint32_t code : {MakeCategoryCode(10, 0), MakeCategoryCode(10, 4), MakeCategoryCode(10, 7)}) {
        TCategoryList list;
        AddAlternativeCategories(code, list);
        EXPECT_EQ(list, (TCategoryList{p104, p100, p107}));
    }
    for (uint32_t code : {MakeCategoryCode(10, 3), MakeCategoryCode(1, 0)}) {
        TCategoryList list;
        AddAlternativeCategories(code, list);
        EXPECT_EQ(list, (TCategoryList{MakeLibraryPair(1, 0), MakeLibraryPair(10, 3)}));
    }
    TCategoryList list;
    // Both calls share one list, so its being empty at the end proves that neither added anything.
    AddAlternativeCategories(MakeCategoryCode(10, 1), list);
    AddLinkedAlternativeCategories(MakeCategoryCode(12, 3), list);
    EXPECT_TRUE(list.empty());
    // The links run both ways: 12/1 leads to 18/1 and 18/1 leads back to 12/1.
    const std::pair<uint32_t, int32_t> links[] = {
        {MakeCategoryCode(12, 1), MakeLibraryPair(18, 1)}, {MakeCategoryCode(18, 1), MakeLibraryPair(12, 1)},
        {MakeCategoryCode(12, 2), MakeLibraryPair(18, 2)}, {MakeCategoryCode(18, 2), MakeLibraryPair(12, 2)}};
    for (const auto& [code, pair] : links) {
        list.clear();
        AddLinkedAlternativeCategories(code, list);
        EXPECT_EQ(list, TCategoryList{pair});
    }
}
