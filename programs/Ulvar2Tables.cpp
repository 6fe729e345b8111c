// The Ulvar 2 layout tables: six parameter lists over eleven sections.
#include "programs/Ulvar2.h"

namespace Programs::ulvar2 {

namespace {

// A row holds the parameter's id and name, its position and width in bits, whether it is signed, a
// value that is 0 throughout this list, and then minimum, maximum and default. Fields follow each
// other without a gap: kSplitPosition takes bits 41 to 44, so kSplitWidth starts at 41 + 4 = 45. A
// field that grows must take its bits from the reserved row at the end, or the rows behind it
// move. Positions are absolute here, so the first row starts at 40 like its section in kSections.
constexpr SLayoutRow kProgramCommonRows[] = {
    {Edt_Com_kSplitEnable, "Edt_Com_kSplitEnable", 40, 1, false, 0, 0, 1, 0},
    {Edt_Com_kSplitPosition, "Edt_Com_kSplitPosition", 41, 4, false, 0, 0, 9, 3},
    {Edt_Com_kSplitWidth, "Edt_Com_kSplitWidth", 45, 2, false, 0, 0, 2, 0},
    {Edt_Com_kTransposeEnable, "Edt_Com_kTransposeEnable", 47, 1, false, 0, 0, 1, 0},
    {Edt_Com_kTransposeValue, "Edt_Com_kTransposeValue", 48, 4, true, 0, -6, 6, 1},
    {Edt_Com_kFxSectionFocus_private, "Edt_Com_kFxSectionFocus_private", 52, 1, false, 0, 0, 1, 0},
    {Edt_Com_kEffectsEqGlobal, "Edt_Com_kEffectsEqGlobal", 53, 1, false, 0, 0, 1, 0},
    {Edt_Com_kEffectsDlyGlobal, "Edt_Com_kEffectsDlyGlobal", 54, 1, false, 0, 0, 1, 0},
    {Edt_Com_kEffectsCmpGlobal, "Edt_Com_kEffectsCmpGlobal", 55, 1, false, 0, 0, 1, 0},
    {Edt_Com_kEffectsRvbPerLayer, "Edt_Com_kEffectsRvbPerLayer", 56, 1, false, 0, 0, 1, 0},
    {Edt_Com_kEffectsRvbEnable, "Edt_Com_kEffectsRvbEnable", 57, 1, false, 0, 0, 1, 0},
    {Edt_Com_kEffectsRvbColor, "Edt_Com_kEffectsRvbColor", 58, 2, false, 0, 0, 2, 0},
    {Edt_Com_kEffectsRvbType, "Edt_Com_kEffectsRvbType", 60, 3, false, 0, 0, 5, 3},
    {Edt_Com_kEffectsRvbPreDelay, "Edt_Com_kEffectsRvbPreDelay", 63, 1, false, 0, 0, 1, 0},
    {Edt_Com_kEffectsRvbChorale, "Edt_Com_kEffectsRvbChorale", 64, 1, false, 0, 0, 1, 0},
    {XXX_Reserved, "XXX_Reserved", 65, 55, false, 0, 0, 0, 0},
};

// Absolute positions again, starting at the section's own 128. The reserved row ends at 131 + 37 =
// 168, one byte before the next section starts at 176.
constexpr SLayoutRow kPianoCommonRows[] = {
    {Edt_PnoCom_kLayerFocus_private, "Edt_PnoCom_kLayerFocus_private", 128, 1, false, 0, 0, 1, 0},
    {Edt_PnoCom_kLayerEnable_private, "Edt_PnoCom_kLayerEnable_private", 129, 2, false, 0, 0, 3, 1},
    {XXX_Reserved, "XXX_Reserved", 131, 37, false, 0, 0, 0, 0},
};

// Positions count from the start of the section, because two sections share this list:
// kOctaveShift at 9 lies at bit 185 in PnoA and at bit 297 in PnoB. The range can be narrower than
// the width allows: a signed field of 4 bits could hold -8 to 7 but is limited to -6 to 6. The
// hash takes a full 32 bits, and its minimum leaves out the lowest 32-bit value.
constexpr SLayoutRow kPianoLayerRows[] = {
    {Edt_Pno_kLayerLevel, "Edt_Pno_kLayerLevel", 0, 7, false, 0, 0, 127, 127},
    {Edt_Pno_kKbdZone, "Edt_Pno_kKbdZone", 7, 2, false, 0, 0, 2, 1},
    {Edt_Pno_kOctaveShift, "Edt_Pno_kOctaveShift", 9, 4, true, 0, -6, 6, 0},
    {Edt_Pno_kSustainPedalEnable, "Edt_Pno_kSustainPedalEnable", 13, 1, false, 0, 0, 1, 1},
    {Edt_Pno_kVolumePedalEnable, "Edt_Pno_kVolumePedalEnable", 14, 1, false, 0, 0, 1, 0},
    {Edt_Pno_kBank, "Edt_Pno_kBank", 15, 3, false, 0, 0, 5, 0},
    {Edt_Pno_kEntry, "Edt_Pno_kEntry", 18, 5, false, 0, 0, 19, 0},
    {Edt_Pno_kVariation, "Edt_Pno_kVariation", 23, 2, false, 0, 0, 3, 0},
    {Edt_Pno_kNameHash_Private, "Edt_Pno_kNameHash_Private", 25, 32, true, 0, -2147483647, 2147483647, 0},
    {Edt_Pno_kAcoustic, "Edt_Pno_kAcoustic", 57, 2, false, 0, 0, 3, 1},
    {Edt_Pno_kPedalNoise, "Edt_Pno_kPedalNoise", 59, 1, false, 0, 0, 1, 1},
    {Edt_Pno_kKbdTouch, "Edt_Pno_kKbdTouch", 60, 2, false, 0, 0, 2, 1},
    {Edt_Pno_kUnison, "Edt_Pno_kUnison", 62, 2, false, 0, 0, 3, 0},
    {Edt_Pno_kDynComp, "Edt_Pno_kDynComp", 64, 2, false, 0, 0, 3, 0},
    {Edt_Pno_kEq, "Edt_Pno_kEq", 66, 4, false, 0, 0, 15, 0},
    {XXX_Reserved, "XXX_Reserved", 70, 34, false, 0, 0, 0, 0},
};

// Four sections share this list, so a changed position, range or default applies to both piano and
// both synth layers at once. kEqTreble at 39 lies at bit 439 in PnoFxA, 615 in PnoFxB, 1175 in
// SynFxA and 1351 in SynFxB. The three signed equalizer gains use -60 to 60 of the -64 to 63 that
// 7 bits can hold.
constexpr SLayoutRow kEffectsRows[] = {
    {Edt_Effects_kFx1Enable, "Edt_Effects_kFx1Enable", 0, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kFx1Rate, "Edt_Effects_kFx1Rate", 1, 7, false, 0, 0, 127, 64},
    {Edt_Effects_kFx1Amt, "Edt_Effects_kFx1Amt", 8, 7, false, 0, 0, 127, 64},
    {Edt_Effects_kFx1Type, "Edt_Effects_kFx1Type", 15, 3, false, 0, 0, 5, 0},
    {Edt_Effects_kFx1PedalEnable, "Edt_Effects_kFx1PedalEnable", 18, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kFx2Enable, "Edt_Effects_kFx2Enable", 19, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kFx2Rate, "Edt_Effects_kFx2Rate", 20, 7, false, 0, 0, 127, 64},
    {Edt_Effects_kFx2Amt, "Edt_Effects_kFx2Amt", 27, 7, false, 0, 0, 127, 64},
    {Edt_Effects_kFx2Type, "Edt_Effects_kFx2Type", 34, 3, false, 0, 0, 5, 0},
    {Edt_Effects_kFx2Mono, "Edt_Effects_kFx2Mono", 37, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kEqEnable, "Edt_Effects_kEqEnable", 38, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kEqTreble, "Edt_Effects_kEqTreble", 39, 7, true, 0, -60, 60, 0},
    {Edt_Effects_kEqMid, "Edt_Effects_kEqMid", 46, 7, true, 0, -60, 60, 0},
    {Edt_Effects_kEqBass, "Edt_Effects_kEqBass", 53, 7, true, 0, -60, 60, 0},
    {Edt_Effects_kEqMidFreq, "Edt_Effects_kEqMidFreq", 60, 7, false, 0, 0, 127, 64},
    {Edt_Effects_kDlyEnable, "Edt_Effects_kDlyEnable", 67, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kDlyRate, "Edt_Effects_kDlyRate", 68, 14, false, 0, 0, 16383, 11008},
    {Edt_Effects_kDlyMix, "Edt_Effects_kDlyMix", 82, 7, false, 0, 0, 127, 64},
    {Edt_Effects_kDlyPingPong, "Edt_Effects_kDlyPingPong", 89, 2, false, 0, 0, 3, 0},
    {Edt_Effects_kDlyFltType, "Edt_Effects_kDlyFltType", 91, 2, false, 0, 0, 3, 0},
    {Edt_Effects_kDlyFeedback, "Edt_Effects_kDlyFeedback", 93, 7, false, 0, 0, 127, 0},
    {Edt_Effects_kDlyFlam, "Edt_Effects_kDlyFlam", 100, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kAmpEnable, "Edt_Effects_kAmpEnable", 101, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kAmpDrive, "Edt_Effects_kAmpDrive", 102, 7, false, 0, 0, 127, 0},
    {Edt_Effects_kAmpType, "Edt_Effects_kAmpType", 109, 3, false, 0, 0, 3, 0},
    {Edt_Effects_kAmpAltTone, "Edt_Effects_kAmpAltTone", 112, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kCmpEnable, "Edt_Effects_kCmpEnable", 113, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kCmpAmt, "Edt_Effects_kCmpAmt", 114, 7, false, 0, 0, 127, 38},
    {Edt_Effects_kRvbAmt, "Edt_Effects_kRvbAmt", 121, 7, false, 0, 0, 127, 38},
    {XXX_Reserved, "XXX_Reserved", 128, 40, false, 0, 0, 0, 0},
};

// Absolute positions, tied to the section start 752: moving SynCom in kSections means moving these
// rows by the same amount.
constexpr SLayoutRow kSynthCommonRows[] = {
    {Edt_SynCom_kLayerFocus_private, "Edt_SynCom_kLayerFocus_private", 752, 1, false, 0, 0, 1, 0},
    {Edt_SynCom_kLayerEnable_private, "Edt_SynCom_kLayerEnable_private", 753, 2, false, 0, 0, 3, 0},
    {XXX_Reserved, "XXX_Reserved", 755, 37, false, 0, 0, 0, 0},
};

// Positions are relative, as SynA and SynB share the list. kSmpId is 16 bits wide, but its maximum
// of 16383 needs only 14 of them. kVibDly_obsolete keeps its 2 bits at 66 so that the fields
// behind it stay in place, while kVibDly has 7 bits of its own at 105. That later row is the one
// row in all six lists whose sixth value is not 0, and its range starts at 1, so 0 lies outside
// it.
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
    {Edt_Syn_kAmpEnvDcyRls, "Edt_Syn_kAmpEnvDcyRls", 81, 7, true, 0, -60, 60, 0},
    {Edt_Syn_kDynamics, "Edt_Syn_kDynamics", 88, 2, false, 0, 0, 3, 0},
    {Edt_Syn_kVibRate, "Edt_Syn_kVibRate", 90, 7, false, 0, 0, 127, 74},
    {Edt_Syn_kVibAmt, "Edt_Syn_kVibAmt", 97, 6, false, 0, 0, 50, 25},
    {Edt_Syn_kSmpTimbre, "Edt_Syn_kSmpTimbre", 103, 2, false, 0, 0, 2, 0},
    {Edt_Syn_kVibDly, "Edt_Syn_kVibDly", 105, 7, false, -1, 1, 30, 7},
    {XXX_Reserved, "XXX_Reserved", 112, 48, false, 0, 0, 0, 0},
};

// The flag tells how a list's positions count: true for lists relative to the section start, which
// begin at 0, and false for lists with absolute positions. Sections refer to these entries by
// index, so a list inserted in the middle shifts the indexes used in kSections.
constexpr SLayoutList kLists[] = {
    {"program common", false, kProgramCommonRows},
    {"piano common", false, kPianoCommonRows},
    {"piano layer", true, kPianoLayerRows},
    {"effects", true, kEffectsRows},
    {"synth common", false, kSynthCommonRows},
    {"synth layer", true, kSynthLayerRows},
};

// Each section has a name, its first bit and its list. One byte separates a section's end from the
// next start: PnoA ends at 176 + 104 = 280 and PnoB starts at 288. A longer list therefore moves
// every later section, and with them the absolute positions in the common lists.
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

// The three numbers agree with sums over the tables above: 84 distinct names, which are 83
// parameters and the shared reserved one; 216 rows counted per section, 16 + 3 + 2 * 16 + 4 * 30 +
// 3 + 2 * 21; and 185 bytes up to the end of the last section, (1312 + 168) / 8. Adding a row or a
// section changes these sums.
constexpr SLayoutTables kTables{kSections, 84, 216, 185, "XXX_Reserved"};

}  // namespace

const SLayoutTables& GetLayoutTables()
{
    // The tables have static lifetime, so a caller may keep the reference.
    return kTables;
}

std::string GetBufferName(int buffer)
{
    return LayoutBufferName(kTables, buffer);
}

std::string GetParamName(int param)
{
    // The list is built on the first call and kept; the language makes that initialization happen
    // once even with several threads, and later calls only read it.
    static const std::vector<std::string> names = LayoutParamNames(kTables);
    return LookUpParamName(names, param);
}

void BuildLayout(CArchive& archive)
{
    BuildLayoutFromTables(kTables, archive);
}

}  // namespace Programs::ulvar2
