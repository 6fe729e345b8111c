/*
 * Lays out one preset as a compile-time list of bit fields, for any layout whose EParam has these
 * names. Nine groups of four rows come first, a base value followed by its _Whl, _AT and _Pdl
 * companions, and five one-bit switches and a reserved block close the list. Start bits count from
 * zero, so the position of a preset within a program has to come from the layout that uses the
 * list. Each name is written twice, as enumerator and as string, and the two have to be kept equal
 * by hand.
 */
#pragma once
// The preset list, the same in the current and the earlier Tovin 3 layout;
// E is the layout's EParam.

#include "programs/LayoutTable.h"

namespace Programs {

// A group takes 4 + 5 + 5 + 5 = 19 bits, so group n starts at (n - 1) * 19 and its companions at
// 4, 9 and 14 bits after that: kDb7_AT is at 6 * 19 + 9 = 123. The companions range from -8 to 8
// but are not marked signed; the 8 in their sixth column lifts the range to 0 to 16, which fits
// five bits. Nine groups end at bit 171, the switches bring the list to 176, and the reserved row
// ends it at 208 bits, or 26 bytes.
template <class E>
inline constexpr SLayoutRow kTovin3PresetRows[] = {
    {E::Param_Preset_kDb1, "Param_Preset_kDb1", 0, 4, false, 0, 0, 8, 8},
    {E::Param_Preset_kDb1_Whl, "Param_Preset_kDb1_Whl", 4, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb1_AT, "Param_Preset_kDb1_AT", 9, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb1_Pdl, "Param_Preset_kDb1_Pdl", 14, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb2, "Param_Preset_kDb2", 19, 4, false, 0, 0, 8, 8},
    {E::Param_Preset_kDb2_Whl, "Param_Preset_kDb2_Whl", 23, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb2_AT, "Param_Preset_kDb2_AT", 28, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb2_Pdl, "Param_Preset_kDb2_Pdl", 33, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb3, "Param_Preset_kDb3", 38, 4, false, 0, 0, 8, 8},
    {E::Param_Preset_kDb3_Whl, "Param_Preset_kDb3_Whl", 42, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb3_AT, "Param_Preset_kDb3_AT", 47, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb3_Pdl, "Param_Preset_kDb3_Pdl", 52, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb4, "Param_Preset_kDb4", 57, 4, false, 0, 0, 8, 8},
    {E::Param_Preset_kDb4_Whl, "Param_Preset_kDb4_Whl", 61, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb4_AT, "Param_Preset_kDb4_AT", 66, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb4_Pdl, "Param_Preset_kDb4_Pdl", 71, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb5, "Param_Preset_kDb5", 76, 4, false, 0, 0, 8, 8},
    {E::Param_Preset_kDb5_Whl, "Param_Preset_kDb5_Whl", 80, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb5_AT, "Param_Preset_kDb5_AT", 85, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb5_Pdl, "Param_Preset_kDb5_Pdl", 90, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb6, "Param_Preset_kDb6", 95, 4, false, 0, 0, 8, 8},
    {E::Param_Preset_kDb6_Whl, "Param_Preset_kDb6_Whl", 99, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb6_AT, "Param_Preset_kDb6_AT", 104, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb6_Pdl, "Param_Preset_kDb6_Pdl", 109, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb7, "Param_Preset_kDb7", 114, 4, false, 0, 0, 8, 8},
    {E::Param_Preset_kDb7_Whl, "Param_Preset_kDb7_Whl", 118, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb7_AT, "Param_Preset_kDb7_AT", 123, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb7_Pdl, "Param_Preset_kDb7_Pdl", 128, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb8, "Param_Preset_kDb8", 133, 4, false, 0, 0, 8, 8},
    {E::Param_Preset_kDb8_Whl, "Param_Preset_kDb8_Whl", 137, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb8_AT, "Param_Preset_kDb8_AT", 142, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb8_Pdl, "Param_Preset_kDb8_Pdl", 147, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb9, "Param_Preset_kDb9", 152, 4, false, 0, 0, 8, 8},
    {E::Param_Preset_kDb9_Whl, "Param_Preset_kDb9_Whl", 156, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb9_AT, "Param_Preset_kDb9_AT", 161, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kDb9_Pdl, "Param_Preset_kDb9_Pdl", 166, 5, false, 8, -8, 8, 0},
    {E::Param_Preset_kVibratoEnable, "Param_Preset_kVibratoEnable", 171, 1, false, 0, 0, 1, 0},
    {E::Param_Preset_kB3PercEnable, "Param_Preset_kB3PercEnable", 172, 1, false, 0, 0, 1, 0},
    {E::Param_Preset_kB3PercHarmonic, "Param_Preset_kB3PercHarmonic", 173, 1, false, 0, 0, 1, 1},
    {E::Param_Preset_kB3PercSpeed, "Param_Preset_kB3PercSpeed", 174, 1, false, 0, 0, 1, 1},
    {E::Param_Preset_kB3PercLevel, "Param_Preset_kB3PercLevel", 175, 1, false, 0, 0, 1, 1},
    {E::XXX_Reserved, "XXX_Reserved", 176, 32, false, 0, 0, 0, 0},
};

}  // namespace Programs
