/*
 * Maps sound categories to library banks and back through fixed tables in which the row index is
 * the bank number. The searches run in two passes: first for the wanted category, then for
 * category 0 as the catch-all. AppendLibraryCategories goes the other way, from a bank or row key
 * to category values. Those values hold the category in the low half, while the bank table holds
 * it in the high half, so the two forms must not be mixed.
 */
#include "kivo/product/LibraryBanks.h"

#include "kivo/product/vocabulary/SoundCategories.h"

namespace Kivo::Product {

namespace {

struct SBankPair {
    int32_t m_category;
    int32_t m_subCategory;  // -1: any
};

// The order must stay in step with kAnySubTable, since both describe the same 26 banks. This table
// demands an exact subcategory: category 7 is stored with subcategory 1, so asking for 7 with 0
// misses bank 12 and ends in bank 25.
constexpr std::array<uint32_t, 26> kBankTable = {
    0x30000, 0x10000, 0xC0002, 0xC0001, 0xB0000, 0x20000, 0x40000, 0x50000, 0x100000,
    0xE0000, 0xD0000, 0x60000, 0x70001, 0x80000, 0x110000, 0x90003, 0x90002, 0x90001,
    0xA0003, 0xA0004, 0xA0007, 0xA0001, 0x120002, 0x120001, 0xF0000, 0x00000,
};

constexpr SBankPair kAnySubTable[26] = {
    {3, -1},  {1, -1},  {12, 2}, {12, 1}, {11, -1}, {2, -1},  {4, -1},  {5, -1}, {16, -1},
    {14, -1}, {13, -1}, {6, -1}, {7, -1}, {8, -1},  {17, -1}, {9, 3},   {9, 2},  {9, 1},
    {10, 3},  {10, 4},  {10, 7}, {10, 1}, {18, 2},  {18, 1},  {15, -1}, {0, -1},
};

// Without the category-18 rows the last two banks move up: category 15 is bank 22 here and bank 24
// in the full table.
constexpr SBankPair kAnySubTable24[24] = {
    {3, -1},  {1, -1},  {12, 2}, {12, 1}, {11, -1}, {2, -1},  {4, -1},  {5, -1},
    {16, -1}, {14, -1}, {13, -1}, {6, -1}, {7, -1}, {8, -1},  {17, -1}, {9, 3},
    {9, 2},   {9, 1},   {10, 3}, {10, 4}, {10, 7}, {10, 1},  {15, -1}, {0, -1},
};

// A row matches if it takes any subcategory, if the subcategories are equal, or if the caller
// passes -1. In the full table, category 3 with subcategory 5 gives bank 0, while category 10 with
// subcategory 0 has no row and falls back to bank 25.
template <size_t N>
uint32_t SearchAnySub(const SBankPair (&table)[N], int32_t category, int32_t sub)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t bank = 0; bank < N; ++bank) {
            const SBankPair& b = table[bank];
            if (b.m_category == category && (b.m_subCategory == -1 || b.m_subCategory == sub || sub == -1))
                return bank;
        }
        // The second pass looks for category 0 with any subcategory, which is the last row of both
        // tables.
        category = 0;
        sub = -1;
    }
    return N - 1;
}

}  // namespace

int32_t MakeLibraryPair(int32_t category, int32_t subCategory)
{
    // The masks keep a negative value from spilling into the other half. Category 10 with
    // subcategory 4 gives 0x0004000A.
    return static_cast<int32_t>((static_cast<uint32_t>(category) & 0xFFFFu) |
                                ((static_cast<uint32_t>(subCategory) & 0xFFFFu) << 16));
}

const std::array<uint32_t, 26>& GetLibraryCategoryTable() { return kBankTable; }

uint32_t FindLibraryBank(int32_t category, int32_t subCategory)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t bank = 0; bank < 26; ++bank) {
            const uint32_t code = kBankTable[bank];
            if (static_cast<int32_t>(code >> 16) == category &&
                (static_cast<int32_t>(code & 0xFFFFu) == subCategory || subCategory == -1))
                return bank;
        }
        category = 0;
        subCategory = -1;
    }
    return 25;
}

uint32_t FindSampLibBank(int32_t category, int32_t subCategory)
{
    return SearchAnySub(kAnySubTable, category, subCategory);
}

uint32_t FindSampLibBank24(int32_t category, int32_t subCategory)
{
    return SearchAnySub(kAnySubTable24, category, subCategory);
}

int32_t AppendLibraryCategories(int32_t mode, uint32_t key, TCategoryList& list, const TLibraryRows& rows)
{
    if (mode == 1) {
        if (key > 25) return 1;
        const uint32_t code = kBankTable[key];
        // Swaps the halves: key 3 holds 0xC0001 and is appended as 0x0001000C.
        list.push_back(MakeLibraryPair(static_cast<int32_t>(code >> 16), static_cast<int32_t>(code & 0xFFFFu)));
        return 0;
    }
    if (mode == 0) {
        if (key < rows.size())
            list.insert(list.end(), rows[key].begin(), rows[key].end());
        else
            list.push_back(-1);
        return 0;
    }
    return 1;
}

const TLibraryRows& GetSharedLibraryRows()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const TLibraryRows rows = {{{5, 1}, {6}, {3, 2}, {4, 7}, {14}, {15, 16, 8, 0}}};
    return rows;
}

int32_t GetSharedLibraryCategories(int32_t mode, uint32_t key, TCategoryList& list)
{
    return AppendLibraryCategories(mode, key, list, GetSharedLibraryRows());
}

// Appends the whole group of interchangeable categories, including the one asked about, in the
// same order whichever member is given. Other codes append nothing.
void AddAlternativeCategories(uint32_t code, TCategoryList& list)
{
    if (code == MakeCategoryCode(10, 0) || code == MakeCategoryCode(10, 4) || code == MakeCategoryCode(10, 7)) {
        list.push_back(MakeLibraryPair(10, 4));
        list.push_back(MakeLibraryPair(10, 0));
        list.push_back(MakeLibraryPair(10, 7));
    } else if (code == MakeCategoryCode(10, 3) || code == MakeCategoryCode(1, 0)) {
        list.push_back(MakeLibraryPair(1, 0));
        list.push_back(MakeLibraryPair(10, 3));
    }
}

void AddLinkedAlternativeCategories(uint32_t code, TCategoryList& list)
{
    struct SLink { int32_t c, s, toC, toS; };
    // Each link is listed in both directions, and only the partner is appended, not the category
    // itself.
    static const SLink links[] = {{12, 1, 18, 1}, {18, 1, 12, 1}, {12, 2, 18, 2}, {18, 2, 12, 2}};
    for (const SLink& l : links)
        if (code == MakeCategoryCode(l.c, l.s)) list.push_back(MakeLibraryPair(l.toC, l.toS));
}

}  // namespace Kivo::Product
