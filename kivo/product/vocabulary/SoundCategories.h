#pragma once
// The fixed vocabulary of sound categories: 19 categories with their
// subcategories, the 26 (category, subcategory) pairs that sample instruments
// use, the packed category code and the names composed from a pair.

#include <cstdint>
#include <string>

namespace Kivo::Product {

// One entry of the sound-category list.
struct SCategoryPair {
    int32_t m_category = 0;
    uint8_t m_subCategory = 0;
    bool operator==(const SCategoryPair&) const = default;
};

// Category names; "" for a category outside 0..18.
std::string GetCategoryName(int32_t category, bool shortName);
// Number of subcategories; 0 for a category outside 0..18.
uint32_t GetSubCategoryCount(int32_t category);
// Subcategory name; "Error" for an unknown category or subcategory.
std::string GetSubCategoryName(int32_t category, uint8_t subCategory, bool shortName);
// Number of entries of the sound-category list (26).
uint32_t GetSoundCategoryCount();

// Packed category code: category << 16 | (subcategory & 0xFF).
uint32_t MakeCategoryCode(int32_t category, int32_t subCategory);
void SplitCategoryCode(uint32_t code, int32_t& category, uint8_t& subCategory);
bool IsKnownCategoryCode(uint32_t code);
// Index of the code in the list; 25 (Undefined) when it is not there.
int32_t GetSoundCategoryIndexOfCode(uint32_t code);
// True when a comes before b in the list order (unknown codes count as Undefined).
bool CompareCategoryOrder(uint32_t a, uint32_t b);
// True when a comes before b by composed long name; -1 (no category) sorts last.
bool CompareCategoryNames(uint32_t a, uint32_t b);

// Category mapping for the category section of format-2 sample files.
int32_t MapCategoryForFormat2(int32_t category);
uint8_t MapSubCategoryForFormat2(int32_t category, uint8_t subCategory);

// Index into the sound-category list; End() is one past the last entry.
class SoundCategoryIndex {
public:
    SoundCategoryIndex() = default;
    explicit SoundCategoryIndex(uint32_t index) : m_index(index) {}

    static SoundCategoryIndex Begin() { return SoundCategoryIndex(0); }
    static SoundCategoryIndex End() { return SoundCategoryIndex(26); }
    // Index of the first entry with that pair; 0 when none matches.
    static SoundCategoryIndex FromPair(const SCategoryPair& pair);

    SoundCategoryIndex& operator++() { ++m_index; return *this; }
    SoundCategoryIndex& operator--() { --m_index; return *this; }
    bool operator==(const SoundCategoryIndex& o) const { return m_index == o.m_index; }
    bool operator!=(const SoundCategoryIndex& o) const { return m_index != o.m_index; }

    void Set(int32_t value) { m_index = static_cast<uint32_t>(value); }
    uint32_t Get() const { return m_index; }
    bool IsValid() const { return m_index < 26; }
    // The list entry at this index; an invalid index gives Undefined (0/0).
    SCategoryPair GetCategory() const;

private:
    uint32_t m_index = 0;
};

// Names composed from a pair. A category outside 0..18 contributes nothing,
// an unknown subcategory contributes "Error"; an empty part drops its separator.
std::string FormatCategoryLong(int32_t category, uint8_t subCategory, bool categoryFirst);
std::string FormatCategoryShort(int32_t category, uint8_t subCategory, bool categoryFirst);
std::string FormatCategoryCompact(int32_t category, uint8_t subCategory, bool categoryFirst);

// Names of the program categories that partitions list (a separate numbering).
std::string GetProgramCategoryName(int32_t code);

}  // namespace Kivo::Product
