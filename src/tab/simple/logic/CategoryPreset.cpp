/*
 * Maps a category code, and for a few categories a sub-category code, to a fixed row of six
 * values.
 */
#include "src/tab/simple/logic/CategoryPreset.h"

namespace TabSimple {

std::optional<SCategoryPreset> CategoryPresetFor(int category, int subCategory)
{
    using R = SCategoryPreset;
    switch (category) {
    case 1: return R{{0, 1, 2, 2, 5, 23}};
    case 3: return R{{0, 0, 0, 2, 5, 23}};
    case 5: return R{{0, 1, 2, 2, 5, 30}};
    case 6: return R{{0, 2, 0, 1, 5, 30}};
    case 7: return R{{0, 2, 1, 3, 5, 40}};
    case 8: return R{{0, 2, 3, 3, 5, 35}};
    case 9:
        // The one category that can give no row: a sub-category other than 1 to 3 returns none.
        switch (subCategory) {
        case 1: return R{{0, 2, 1, 2, 5, 23}};
        case 2: return R{{0, 2, 0, 2, 5, 35}};
        case 3: return R{{0, 0, 0, 1, 5, 30}};
        default: return std::nullopt;
        }
    case 10: return R{{1, 1, 2, 1, 5, 30}};
    case 11: return R{{0, 3, 0, 2, 5, 35}};
    // Sub-category 1 changes only the last value, 23 in place of 30.
    case 12: return subCategory == 1 ? R{{0, 2, 3, 1, 5, 23}} : R{{0, 2, 3, 1, 5, 30}};
    case 13: return R{{0, 2, 1, 2, 5, 35}};
    case 18: return subCategory == 1 ? R{{0, 2, 0, 2, 5, 23}} : R{{0, 2, 0, 2, 5, 30}};
    // Codes without a case, such as 0 or 2, share this row.
    default: return R{{0, 1, 1, 1, 5, 30}};
    }
}

}  // namespace TabSimple
