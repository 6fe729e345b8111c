// The Merko 6 layout tables: six parameter lists over eleven sections.
#include "programs/Merko6.h"
#include "programs/Merko6Rows.h"

namespace Programs::merko6 {

namespace {

// Start bits in this list count from the beginning of the payload, not of the section: the first
// row is at 40, the offset that kSections gives MultiCom. The reserved row takes bits 66 to 119,
// and the next section starts at 128, so 8 bits between them belong to no row.
constexpr SLayoutRow kProgramCommonRows[] = {
    {Edt_Com_kSplitEnable, "Edt_Com_kSplitEnable", 40, 1, false, 0, 0, 1, 0},
    {Edt_Com_kSplitPosition, "Edt_Com_kSplitPosition", 41, 4, false, 0, 0, 8, 2},
    {Edt_Com_kSplitWidth, "Edt_Com_kSplitWidth", 45, 2, false, 0, 0, 2, 0},
    {Edt_Com_kTransposeEnable, "Edt_Com_kTransposeEnable", 47, 1, false, 0, 0, 1, 0},
    {Edt_Com_kTransposeValue, "Edt_Com_kTransposeValue", 48, 4, true, 0, -6, 6, 1},
    {Edt_Com_kFxSectionFocus_private, "Edt_Com_kFxSectionFocus_private", 52, 1, false, 0, 0, 1, 0},
    {Edt_Com_kFxEnable, "Edt_Com_kFxEnable", 53, 1, false, 0, 0, 1, 1},
    {Edt_Com_kEffectsEqGlobal, "Edt_Com_kEffectsEqGlobal", 54, 1, false, 0, 0, 1, 0},
    {Edt_Com_kEffectsDlyGlobal, "Edt_Com_kEffectsDlyGlobal", 55, 1, false, 0, 0, 1, 0},
    {Edt_Com_kEffectsCmpGlobal, "Edt_Com_kEffectsCmpGlobal", 56, 1, false, 0, 0, 1, 0},
    {Edt_Com_kEffectsRvbPerLayer, "Edt_Com_kEffectsRvbPerLayer", 57, 1, false, 0, 0, 1, 0},
    {Edt_Com_kEffectsRvbEnable, "Edt_Com_kEffectsRvbEnable", 58, 1, false, 0, 0, 1, 0},
    {Edt_Com_kEffectsRvbColor, "Edt_Com_kEffectsRvbColor", 59, 2, false, 0, 0, 2, 0},
    {Edt_Com_kEffectsRvbType, "Edt_Com_kEffectsRvbType", 61, 3, false, 0, 0, 5, 3},
    {Edt_Com_kEffectsRvbPreDelay, "Edt_Com_kEffectsRvbPreDelay", 64, 1, false, 0, 0, 1, 0},
    {Edt_Com_kEffectsRvbChorale, "Edt_Com_kEffectsRvbChorale", 65, 1, false, 0, 0, 1, 0},
    {XXX_Reserved, "XXX_Reserved", 66, 54, false, 0, 0, 0, 0},
};

// Also numbered from the beginning of the payload, so moving PnoCom means changing these start
// bits as well as the section's offset.
constexpr SLayoutRow kPianoCommonRows[] = {
    {Edt_PnoCom_kLayerFocus_private, "Edt_PnoCom_kLayerFocus_private", 128, 1, false, 0, 0, 1, 0},
    {Edt_PnoCom_kLayerEnable_private, "Edt_PnoCom_kLayerEnable_private", 129, 2, false, 0, 0, 3, 1},
    {Edt_PnoCom_kEffectsSectionModePno_private, "Edt_PnoCom_kEffectsSectionModePno_private", 131, 1, false, 0, 0, 1, 0},
    {XXX_Reserved, "XXX_Reserved", 132, 36, false, 0, 0, 0, 0},
};

// Binds the shared rows to this layout's enumerators. The reference names the array without
// copying it and keeps its length in the type.
constexpr const auto& kPianoLayerRows = kMerko6PianoLayerRows<EParam>;

constexpr const auto& kEffectsRows = kMerko6EffectsRows<EParam>;

// Same shape as the piano common list but 624 bits further on, with kLayerEnable_private
// defaulting to 0 where the piano's defaults to 1.
constexpr SLayoutRow kSynthCommonRows[] = {
    {Edt_SynCom_kLayerFocus_private, "Edt_SynCom_kLayerFocus_private", 752, 1, false, 0, 0, 1, 0},
    {Edt_SynCom_kLayerEnable_private, "Edt_SynCom_kLayerEnable_private", 753, 2, false, 0, 0, 3, 0},
    {Edt_SynCom_kEffectsSectionModeSyn_private, "Edt_SynCom_kEffectsSectionModeSyn_private", 755, 1, false, 0, 0, 1, 0},
    {XXX_Reserved, "XXX_Reserved", 756, 36, false, 0, 0, 0, 0},
};

// Start bits are relative again, since SynA and SynB share the list. kSmpId takes 16 bits although
// its maximum of 16383 needs only 14. kVibDly_obsolete still occupies bits 66 and 67 beside the
// newer kVibDly at 110. The -1 in the kVibDly row goes with a minimum of 1: shifted by it, the
// range 1 to 30 becomes 0 to 29.
constexpr SLayoutRow kSynthLayerRows[] = {
    {Edt_Syn_kLayerLevel, "Edt_Syn_kLayerLevel", 0, 7, false, 0, 0, 127, 127},
    {Edt_Syn_kSmpId, "Edt_Syn_kSmpId", 7, 16, false, 0, 0, 16383, 0},
    {Edt_Syn_kSmpNameHash_Private, "Edt_Syn_kSmpNameHash_Private", 23, 32, true, 0, -2147483647, 2147483647, 0},
    {Edt_Syn_kKbdZone, "Edt_Syn_kKbdZone", 55, 2, false, 0, 0, 2, 1},
    {Edt_Syn_kOctaveShift, "Edt_Syn_kOctaveShift", 57, 4, true, 0, -6, 6, 0},
    {Edt_Syn_kSustainPedalEnable, "Edt_Syn_kSustainPedalEnable", 61, 1, false, 0, 0, 1, 1},
    {Edt_Syn_kVolumePedalEnable, "Edt_Syn_kVolumePedalEnable", 62, 1, false, 0, 0, 1, 0},
    {Edt_Syn_kVibratoButtonEnable, "Edt_Syn_kVibratoButtonEnable", 63, 1, false, 0, 0, 1, 1},
    {Edt_Syn_kVibMode, "Edt_Syn_kVibMode", 64, 2, false, 0, 0, 3, 0},
    {Edt_Syn_kVibDly_obsolete, "Edt_Syn_kVibDly_obsolete", 66, 2, false, 0, 0, 3, 1},
    {Edt_Syn_kVoiceMode, "Edt_Syn_kVoiceMode", 68, 2, false, 0, 0, 2, 0},
    {Edt_Syn_kGlideRate, "Edt_Syn_kGlideRate", 70, 2, false, 0, 0, 3, 0},
    {Edt_Syn_kOscUnison, "Edt_Syn_kOscUnison", 72, 2, false, 0, 0, 3, 0},
    {Edt_Syn_kAmpEnvAtk, "Edt_Syn_kAmpEnvAtk", 74, 7, false, 0, 0, 127, 10},
    {Edt_Syn_kAmpEnvDecay, "Edt_Syn_kAmpEnvDecay", 81, 7, false, 0, 0, 127, 127},
    {Edt_Syn_kAmpEnvRelease, "Edt_Syn_kAmpEnvRelease", 88, 7, false, 0, 0, 127, 0},
    {Edt_Syn_kDynamics, "Edt_Syn_kDynamics", 95, 2, false, 0, 0, 3, 0},
    {Edt_Syn_kVibRate, "Edt_Syn_kVibRate", 97, 7, false, 0, 0, 127, 74},
    {Edt_Syn_kVibAmt, "Edt_Syn_kVibAmt", 104, 6, false, 0, 0, 50, 25},
    {Edt_Syn_kVibDly, "Edt_Syn_kVibDly", 110, 7, false, -1, 1, 30, 7},
    {XXX_Reserved, "XXX_Reserved", 117, 43, false, 0, 0, 0, 0},
};

// The flag is true for lists whose start bits are relative to a section and false for those
// numbered from the payload's beginning. Only a relative list can be used by more than one
// section. kSections picks lists by index, so inserting or reordering entries here would silently
// give sections the wrong rows.
constexpr SLayoutList kLists[] = {
    {"program common", false, kProgramCommonRows},
    {"piano common", false, kPianoCommonRows},
    {"piano layer", true, kPianoLayerRows},
    {"effects", true, kEffectsRows},
    {"synth common", false, kSynthCommonRows},
    {"synth layer", true, kSynthLayerRows},
};

// Offsets are in bits and ascend. For a relative list the offset is added to the row's start bit:
// kBank in PnoB lies at 288 + 15 = 303. Neighbouring sections leave 8 unclaimed bits between them,
// as PnoA's rows end at 176 + 104 = 280 and PnoB starts at 288.
constexpr SLayoutSection kSections[] = {
    {"MultiCom", 40, &kLists[0]},
    {"PnoCom", 128, &kLists[1]},
    {"PnoA", 176, &kLists[2]},
    {"PnoB", 288, &kLists[2]},
    {"PnoFxA", 400, &kLists[3]},
    {"PnoFxB", 576, &kLists[3]},
    {"SynCom", 752, &kLists[4]},
    {"SynA", 800, &kLists[5]},
    {"SynB", 968, &kLists[5]},
    {"SynFxA", 1136, &kLists[3]},
    {"SynFxB", 1312, &kLists[3]},
};

// The three numbers have to follow the tables by hand. 87 is the count of distinct parameters,
// with XXX_Reserved counted once. 219 is the count of rows over all sections, shared lists counted
// once per use: 17 + 4 + 32 + 120 + 4 + 42. 185 is the size in bytes, since SynFxB ends at bit
// 1312 + 168 = 1480.
constexpr SLayoutTables kTables{kSections, 87, 219, 185, "XXX_Reserved"};

}  // namespace

const SLayoutTables& GetLayoutTables()
{
    return kTables;
}

}  // namespace Programs::merko6
