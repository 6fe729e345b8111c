#pragma once
// The sample-library bank table (one bank per sound category, 26 banks) and
// the category rules that several models share.

#include <array>
#include <cstdint>
#include <vector>

namespace Kivo::Product {

// A list of 32-bit category values as the models append them.
using TCategoryList = std::vector<int32_t>;

// A library category pair {int16 category, int16 subcategory}: category in the low 16 bits.
int32_t MakeLibraryPair(int32_t category, int32_t subCategory);

// The 26 packed category codes (category << 16 | subcategory) by bank.
const std::array<uint32_t, 26>& GetLibraryCategoryTable();
// First bank whose category matches and whose subcategory matches (or subCategory is -1); else 25.
uint32_t FindLibraryBank(int32_t category, int32_t subCategory);
// The same over the table in which most banks take any subcategory.
uint32_t FindSampLibBank(int32_t category, int32_t subCategory);
// The same over the 24-bank layout without the two category-18 banks; else 23.
uint32_t FindSampLibBank24(int32_t category, int32_t subCategory);

// Mode-0 rows of a model: the plain numbers appended for the keys 0..5.
using TLibraryRows = std::array<std::vector<int32_t>, 6>;
// Mode 1 appends bank key's pair (1 for a key above 25); mode 0 appends the key's row
// (-1 for a key above 5); other modes answer 1. The list is not emptied.
int32_t AppendLibraryCategories(int32_t mode, uint32_t key, TCategoryList& list, const TLibraryRows& rows);

// The rows of the models that share one table (Sarvel 6, Tovin 3, Merko 4).
const TLibraryRows& GetSharedLibraryRows();
int32_t GetSharedLibraryCategories(int32_t mode, uint32_t key, TCategoryList& list);
void AddAlternativeCategories(uint32_t code, TCategoryList& list);
void AddLinkedAlternativeCategories(uint32_t code, TCategoryList& list);

}  // namespace Kivo::Product
