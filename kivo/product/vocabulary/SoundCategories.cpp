/*
 * Looks up and formats category names from fixed tables, and packs a category and sub-category
 * into one 32-bit code. Codes are split again before the comparisons and lookups. The list of 26
 * sound categories also defines a sort order, and its last entry doubles as the answer for unknown
 * codes. The Format functions share Compose and differ only in name length and separator.
 */
#include "kivo/product/vocabulary/SoundCategories.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Kivo::Product {

namespace {

struct SNames {
    const char* m_long;
    const char* m_short;
};

// Unused m_subs slots hold null pointers, so an index must be checked against m_subCount before a
// name is turned into a string.
struct SCategoryInfo {
    int32_t m_number;
    uint32_t m_subCount;
    SNames m_names;
    SNames m_subs[8];
};

constexpr SNames kNone{"", ""};

// Lookups index by position and do not read m_number, so entry i has to stay the one for category
// i.
const SCategoryInfo kCategories[19] = {
    {0, 1, {"Undefined", "Undef"}, {kNone}},
    {1, 4, {"Bass", "Bass"}, {kNone, {"Acoustic", ""}, {"Electric", ""}, {"Synth", ""}}},
    {2, 4, {"Drums", "Drums"}, {kNone, {"Acoustic", ""}, {"Electric", ""}, {"Loops", ""}}},
    {3, 4, {"Accordion/Harm", "Accord/Harm"}, {kNone, {"Accordion", ""}, {"Harmonica", ""}, {"Organ", ""}}},
    {4, 1, {"Effects", "FX"}, {kNone}},
    {5, 4, {"Guitar/Plucked", "Gtr/Pluck"}, {kNone, {"Acoustic", ""}, {"Electric", ""}, {"Traditional", ""}}},
    {6, 4, {"Organ", "Organ"}, {kNone, {"Pipe", ""}, {"Transistor", ""}, {"Tonewheel", ""}}},
    {7, 3, {"Percussion", "Perc"}, {kNone, {"Tuned", "Tuned"}, {"Percussive", ""}}},
    {8, 4, {"Piano", "Piano"}, {kNone, {"Acoustic", ""}, {"Electric", ""}, {"Synth", ""}}},
    {9, 4, {"Strings", "Strings"}, {kNone, {"Solo", "Solo"}, {"Ensemble", "Ensem"}, {"Analog", "Ana"}}},
    {10, 8, {"Synth", "Syn"},
     {{"Misc", "Misc"}, {"Pad", "Pad"}, {"FX", "FX"}, {"Bass", "Bass"}, {"Classic", "Cla"}, {"Rhythmic", "Rhy"},
      {"Brass", "Bra"}, {"Lead", "Lead"}}},
    {11, 3, {"Choir", "Choir"}, {kNone, {"Solo", "Solo"}, {"Ensemble", "Ensem"}}},
    {12, 3, {"Brass", "Brass"}, {kNone, {"Solo", "Solo"}, {"Ensemble", "Ensem"}}},
    {13, 1, {"Orchestral", "Orchest"}, {kNone}},
    {14, 1, {"Misc", "Misc"}, {kNone}},
    {15, 1, {"User", "User"}, {kNone}},
    {16, 1, {"Mellotron", "Mello"}, {kNone}},
    {17, 1, {"Rhythmic", "Rhythm"}, {kNone}},
    {18, 3, {"Wind", "Wind"}, {kNone, {"Solo", "Solo"}, {"Ensemble", "Ensem"}}},
};

// The position is the sound category index and the rank used by CompareCategoryOrder. {0, 0} must
// stay last, because GetSoundCategoryIndexOfCode returns 25 for codes it cannot find.
const SCategoryPair kSoundCategories[26] = {
    {9, 2},  {9, 1},  {12, 2}, {12, 1}, {18, 2}, {18, 1}, {13, 0}, {1, 0},  {5, 0},
    {7, 1},  {8, 0},  {6, 0},  {3, 0},  {11, 0}, {9, 3},  {16, 0}, {10, 4}, {10, 1},
    {10, 7}, {10, 3}, {17, 0}, {2, 0},  {4, 0},  {14, 0}, {15, 0}, {0, 0},
};

// Indexed directly by program category code. Some names repeat, such as "Wind" at 2 and 37, so a
// name does not identify a code.
const char* const kProgramCategories[54] = {
    "Acoustic", "Bass",      "Wind",      "Drum/Perc", "Fantasy",     "FX",         "Lead",
    "Organ",    "Pad",       "Piano",     "Guitar/Plucked", "String", "Synth",      "Vocal",
    "User",     "User 2",    "User 3",    "None",      "B3",          "Farf",       "Vx",
    "Grand",    "Upright",   "EPiano",    "Wurl",      "Clav/Hps",    "Pipe",       "Clavinet",
    "Harpsichord", "EGrand", "Arpeggio",  "Pedal",     "Split",       "ClkSync",    "Brass",
    "Sequence", "Accordion/Harm", "Wind", "Orchestral", "Keys",       "Misc",       "Combi",
    "Guitar",   "User",      "Synth Bass", "Synth Classic", "Synth Pad", "Undefined", "Undefined",
    "Undefined", "Undefined", "Undefined", "Undefined", "Soft B3",
};

bool IsCategory(int32_t category) { return category >= 0 && category <= 18; }

// Each part is limited to 32 characters, as the fixed name buffers hold.
std::string Part(const char* text) { return std::string(text, strnlen(text, 32)); }

// Joins the two names in the requested order and drops the separator when either part is empty.
// Category 10 with sub 1 in short form gives "Syn Pad", or "Pad Syn" with the category last. An
// out-of-range sub-category shows up as "Error" after the category name, and an invalid category
// gives "Error" alone.
std::string Compose(int32_t category, uint8_t sub, bool categoryFirst, bool shortNames, const char* separator)
{
    std::string cat = IsCategory(category) ? Part(shortNames ? kCategories[category].m_names.m_short
                                                              : kCategories[category].m_names.m_long)
                                           : std::string();
    std::string subName = Part(GetSubCategoryName(category, sub, shortNames).c_str());
    const std::string& first = categoryFirst ? cat : subName;
    const std::string& second = categoryFirst ? subName : cat;
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + separator + second;
}

}  // namespace

std::string GetCategoryName(int32_t category, bool shortName)
{
    if (!IsCategory(category)) return std::string();
    const SNames& n = kCategories[category].m_names;
    return shortName ? n.m_short : n.m_long;
}

uint32_t GetSubCategoryCount(int32_t category)
{
    return IsCategory(category) ? kCategories[category].m_subCount : 0;
}

// An invalid category or sub-category yields the text "Error", whereas GetCategoryName yields an
// empty string.
std::string GetSubCategoryName(int32_t category, uint8_t subCategory, bool shortName)
{
    if (!IsCategory(category) || subCategory >= kCategories[category].m_subCount) return "Error";
    const SNames& n = kCategories[category].m_subs[subCategory];
    return shortName ? n.m_short : n.m_long;
}

uint32_t GetSoundCategoryCount() { return 26; }

// The category goes in the upper 16 bits and the sub-category in the low 8, so 10 and 1 give
// 0x000A0001. A negative category does not survive the round trip: -1 comes back from
// SplitCategoryCode as 65535.
uint32_t MakeCategoryCode(int32_t category, int32_t subCategory)
{
    return (static_cast<uint32_t>(category) << 16) | (static_cast<uint32_t>(subCategory) & 0xFFu);
}

void SplitCategoryCode(uint32_t code, int32_t& category, uint8_t& subCategory)
{
    category = static_cast<int32_t>(code >> 16);
    // Bits 8 to 15 are dropped, so codes differing only there are treated as the same category.
    subCategory = static_cast<uint8_t>(code & 0xFFu);
}

// An unknown code gives 25, the same as a real {0, 0}; IsKnownCategoryCode tells the two apart.
int32_t GetSoundCategoryIndexOfCode(uint32_t code)
{
    int32_t category;
    uint8_t sub;
    SplitCategoryCode(code, category, sub);
    for (int32_t i = 0; i < 26; ++i)
        if (kSoundCategories[i].m_category == category && kSoundCategories[i].m_subCategory == sub) return i;
    return 25;
}

bool IsKnownCategoryCode(uint32_t code)
{
    int32_t category;
    uint8_t sub;
    SplitCategoryCode(code, category, sub);
    return std::any_of(std::begin(kSoundCategories), std::end(kSoundCategories),
                       [&](const SCategoryPair& p) { return p.m_category == category && p.m_subCategory == sub; });
}

// Unknown codes rank together with {0, 0} at the end, and compare as equivalent to each other.
bool CompareCategoryOrder(uint32_t a, uint32_t b)
{
    return GetSoundCategoryIndexOfCode(a) < GetSoundCategoryIndexOfCode(b);
}

bool CompareCategoryNames(uint32_t a, uint32_t b)
{
    // The all-ones code sorts after everything else. Testing a first makes the result false when
    // both are all ones, as a sort predicate requires for equal elements.
    if (a == 0xFFFFFFFFu) return false;
    if (b == 0xFFFFFFFFu) return true;
    if (a == b) return false;
    int32_t ca, cb;
    uint8_t sa, sb;
    SplitCategoryCode(a, ca, sa);
    SplitCategoryCode(b, cb, sb);
    // std::string compares as unsigned bytes (char_traits<char>::compare uses memcmp).
    return FormatCategoryLong(ca, sa, true).compare(FormatCategoryLong(cb, sb, true)) < 0;
}

// Replaces categories 16 to 18 with lower-numbered ones and passes other values through, including
// invalid ones.
int32_t MapCategoryForFormat2(int32_t category)
{
    switch (category) {
    case 16: return 14;
    case 17: return 7;
    case 18: return 12;
    default: return category;
    }
}

// Expects the category as it was before MapCategoryForFormat2, since 16 and 17 no longer appear
// after that mapping. Category 18 keeps its sub-category because 12, its replacement, has the same
// Solo and Ensemble entries.
uint8_t MapSubCategoryForFormat2(int32_t category, uint8_t subCategory)
{
    if (category == 10 && subCategory >= 3 && subCategory <= 7) return 0;
    if (category == 16 || category == 17) return 0;
    return subCategory;
}

SoundCategoryIndex SoundCategoryIndex::FromPair(const SCategoryPair& pair)
{
    for (uint32_t i = 0; i < 26; ++i)
        if (kSoundCategories[i] == pair) return SoundCategoryIndex(i);
    // A pair that is not listed becomes index 0, the pair {9, 2}, unlike the code lookup, which
    // falls back to 25.
    return SoundCategoryIndex(0);
}

SCategoryPair SoundCategoryIndex::GetCategory() const
{
    return IsValid() ? kSoundCategories[m_index] : SCategoryPair{};
}

std::string FormatCategoryLong(int32_t category, uint8_t subCategory, bool categoryFirst)
{
    return Compose(category, subCategory, categoryFirst, false, " ");
}

std::string FormatCategoryShort(int32_t category, uint8_t subCategory, bool categoryFirst)
{
    return Compose(category, subCategory, categoryFirst, true, " ");
}

// Uses the short names with no separator, so category 10 with sub 1 gives "SynPad".
std::string FormatCategoryCompact(int32_t category, uint8_t subCategory, bool categoryFirst)
{
    return Compose(category, subCategory, categoryFirst, true, "");
}

std::string GetProgramCategoryName(int32_t code)
{
    // -1 means no category and gives an empty string; other codes outside 0 to 53 read
    // "Undefined".
    if (code == -1) return {};
    if (code < 0 || code > 53) return "Undefined";
    return kProgramCategories[code];
}

}  // namespace Kivo::Product
