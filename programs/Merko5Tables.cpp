// The Merko 5 layout tables: four parameter lists over six buffers.
#include "programs/Merko5.h"

namespace Programs::merko5 {

namespace {

// Each row gives parameter, name, bit, width, signed, offset, minimum, maximum and default.
// Positions here are payload bits, and each row starts where the one before ends: the transpose
// value takes bits 55 to 58, crosses a byte boundary, and its four signed bits hold -6 to 6. The
// fill runs from 61 for 75 bits to 136, a byte boundary.
constexpr SLayoutRow kCommonRows[] = {
    {Edt_Com_kSlotPnoFocus, "Edt_Com_kSlotPnoFocus", 40, 1, false, 0, 0, 1, 0},
    {Edt_Com_kSlotSynFocus, "Edt_Com_kSlotSynFocus", 41, 1, false, 0, 0, 1, 0},
    {Edt_Com_kSlotPnoEnable, "Edt_Com_kSlotPnoEnable", 42, 2, false, 0, 0, 3, 1},
    {Edt_Com_kSlotSynEnable, "Edt_Com_kSlotSynEnable", 44, 2, false, 0, 0, 3, 0},
    {Edt_Com_kSplMode, "Edt_Com_kSplMode", 46, 3, false, 0, 0, 7, 0},
    {Edt_Com_kSplPos, "Edt_Com_kSplPos", 49, 3, false, 0, 0, 6, 3},
    {Edt_Com_kSplWidth, "Edt_Com_kSplWidth", 52, 2, false, 0, 0, 2, 0},
    {Edt_Com_kTransposeEnable, "Edt_Com_kTransposeEnable", 54, 1, false, 0, 0, 1, 0},
    {Edt_Com_kTransposeValue, "Edt_Com_kTransposeValue", 55, 4, true, 0, -6, 6, 1},
    {Edt_Pno_kLayerDetune, "Edt_Pno_kLayerDetune", 59, 2, false, 0, 0, 3, 0},
    {XXX_Reserved, "XXX_Reserved", 61, 75, false, 0, 0, 0, 0},
};

// Starts at 144 because bits 136 to 143 hold this section's length byte. Widths follow the ranges:
// 14 bits reach 16383 for the delay rate, and seven signed bits, -64 to 63, cover -60 to 60. A
// field can still hold more than its row allows, as three bits reach 7 where a source stops at 5
// or 6. The fill ends at 262 + 194 = 456.
constexpr SLayoutRow kEffectsRows[] = {
    {Edt_Effects_kFx1Enable, "Edt_Effects_kFx1Enable", 144, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kFx1Src, "Edt_Effects_kFx1Src", 145, 3, false, 0, 0, 5, 0},
    {Edt_Effects_kFx1Type, "Edt_Effects_kFx1Type", 148, 3, false, 0, 0, 7, 0},
    {Edt_Effects_kFx1Rate, "Edt_Effects_kFx1Rate", 151, 7, false, 0, 0, 127, 64},
    {Edt_Effects_kFx1PedCtrl, "Edt_Effects_kFx1PedCtrl", 158, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kFx2Enable, "Edt_Effects_kFx2Enable", 159, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kFx2Src, "Edt_Effects_kFx2Src", 160, 3, false, 0, 0, 5, 0},
    {Edt_Effects_kFx2Type, "Edt_Effects_kFx2Type", 163, 3, false, 0, 0, 5, 0},
    {Edt_Effects_kFx2Rate, "Edt_Effects_kFx2Rate", 166, 7, false, 0, 0, 127, 64},
    {Edt_Effects_kFx2Deep, "Edt_Effects_kFx2Deep", 173, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kDlyEnable, "Edt_Effects_kDlyEnable", 174, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kDlySrc, "Edt_Effects_kDlySrc", 175, 3, false, 0, 0, 6, 0},
    {Edt_Effects_kDlyRate, "Edt_Effects_kDlyRate", 178, 14, false, 0, 0, 16383, 8192},
    {Edt_Effects_kDlyMix, "Edt_Effects_kDlyMix", 192, 7, false, 0, 0, 127, 64},
    {Edt_Effects_kDlyFeedback, "Edt_Effects_kDlyFeedback", 199, 2, false, 0, 0, 3, 0},
    {Edt_Effects_kDlyPingPong, "Edt_Effects_kDlyPingPong", 201, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kEqlEnable, "Edt_Effects_kEqlEnable", 202, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kEqlSrc, "Edt_Effects_kEqlSrc", 203, 3, false, 0, 0, 6, 0},
    {Edt_Effects_kEqlTreble, "Edt_Effects_kEqlTreble", 206, 7, true, 0, -60, 60, 0},
    {Edt_Effects_kEqlBass, "Edt_Effects_kEqlBass", 213, 7, true, 0, -60, 60, 0},
    {Edt_Effects_kEqlMidGain, "Edt_Effects_kEqlMidGain", 220, 7, true, 0, -60, 60, 0},
    {Edt_Effects_kEqlMidFreq, "Edt_Effects_kEqlMidFreq", 227, 7, false, 0, 0, 127, 64},
    {Edt_Effects_kRvbEnable, "Edt_Effects_kRvbEnable", 234, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kRvbType, "Edt_Effects_kRvbType", 235, 3, false, 0, 0, 4, 2},
    {Edt_Effects_kRvbColor, "Edt_Effects_kRvbColor", 238, 2, false, 0, 0, 2, 0},
    {Edt_Effects_kRvbAmt, "Edt_Effects_kRvbAmt", 240, 7, false, 0, 0, 127, 64},
    {Edt_Effects_kRvbChorale, "Edt_Effects_kRvbChorale", 247, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kSpkEnable, "Edt_Effects_kSpkEnable", 248, 1, false, 0, 0, 1, 0},
    {Edt_Effects_kSpkSrc, "Edt_Effects_kSpkSrc", 249, 3, false, 0, 0, 5, 0},
    {Edt_Effects_kSpkAmt, "Edt_Effects_kSpkAmt", 252, 7, false, 0, 0, 127, 0},
    {Edt_Effects_kSpkType, "Edt_Effects_kSpkType", 259, 3, false, 0, 0, 4, 3},
    {XXX_Reserved, "XXX_Reserved", 262, 194, false, 0, 0, 0, 0},
};

// Positions count from the start of the section, so one list serves both piano buffers: the level
// at bit 2 is payload bit 466 in PianoA and 722 in PianoB. The hash fills 32 bits, and its minimum
// is one above the lowest int. Changing a width means moving every later row and resizing the
// fill, so that the list still ends at 67 + 181 = 248 bits, or 31 bytes.
constexpr SLayoutRow kPianoRows[] = {
    {Edt_Pno_kKbZone, "Edt_Pno_kKbZone", 0, 2, false, 0, 0, 3, 2},
    {Edt_Pno_kLevel, "Edt_Pno_kLevel", 2, 7, false, 0, 0, 127, 127},
    {Edt_Pno_kOctaveShift, "Edt_Pno_kOctaveShift", 9, 4, true, 0, -6, 6, 0},
    {Edt_Pno_kTimbre, "Edt_Pno_kTimbre", 13, 3, false, 0, 0, 7, 0},
    {Edt_Pno_kBank, "Edt_Pno_kBank", 16, 3, false, 0, 0, 5, 0},
    {Edt_Pno_kEntry, "Edt_Pno_kEntry", 19, 5, false, 0, 0, 19, 0},
    {Edt_Pno_kVariation, "Edt_Pno_kVariation", 24, 2, false, 0, 0, 3, 0},
    {Edt_Pno_kNameHash_Private, "Edt_Pno_kNameHash_Private", 26, 32, true, 0, -2147483647, 2147483647, 0},
    {Edt_Pno_kSustainEnable, "Edt_Pno_kSustainEnable", 58, 1, false, 0, 0, 1, 1},
    {Edt_Pno_kControlEnable, "Edt_Pno_kControlEnable", 59, 1, false, 0, 0, 1, 0},
    {Edt_Pno_kAcoustic, "Edt_Pno_kAcoustic", 60, 2, false, 0, 0, 3, 0},
    {Edt_Pno_kKbdTouch, "Edt_Pno_kKbdTouch", 62, 2, false, 0, 0, 2, 0},
    {Edt_Pno_kPedalNoise, "Edt_Pno_kPedalNoise", 64, 1, false, 0, 0, 1, 0},
    {Edt_Pno_kDynComp_revB, "Edt_Pno_kDynComp_revB", 65, 2, false, 0, 0, 3, 0},
    {XXX_Reserved, "XXX_Reserved", 67, 181, false, 0, 0, 0, 0},
};

// Also relative, for both synth buffers: the hash at bit 31 is payload bit 1007 in SynthA and 1471
// in SynthB. The maximum, not the width, is the real limit of some fields: the sample position has
// 16 bits but stops at 2599, and the vibrato rate has seven but stops at 60. The list ends at 107
// + 349 = 456 bits, or 57 bytes.
constexpr SLayoutRow kSynthRows[] = {
    {Edt_Syn_kKbZone, "Edt_Syn_kKbZone", 0, 2, false, 0, 0, 3, 2},
    {Edt_Syn_kLevel, "Edt_Syn_kLevel", 2, 7, false, 0, 0, 127, 127},
    {Edt_Syn_kOctaveShift, "Edt_Syn_kOctaveShift", 9, 4, true, 0, -6, 6, 0},
    {Edt_Syn_kSustainEnable, "Edt_Syn_kSustainEnable", 13, 1, false, 0, 0, 1, 1},
    {Edt_Syn_kControlEnable, "Edt_Syn_kControlEnable", 14, 1, false, 0, 0, 1, 0},
    {Edt_Syn_kSmpPos, "Edt_Syn_kSmpPos", 15, 16, false, 0, 0, 2599, 0},
    {Edt_Syn_kSmpNameHash_Private, "Edt_Syn_kSmpNameHash_Private", 31, 32, true, 0, -2147483647, 2147483647, 0},
    {Edt_Syn_kAmpEnvAtc, "Edt_Syn_kAmpEnvAtc", 63, 7, false, 0, 0, 127, 0},
    {Edt_Syn_kAmpEnvDcyRls, "Edt_Syn_kAmpEnvDcyRls", 70, 7, true, 0, -60, 60, 0},
    {Edt_Syn_kDynamics, "Edt_Syn_kDynamics", 77, 2, false, 0, 0, 3, 0},
    {Edt_Syn_kUnison, "Edt_Syn_kUnison", 79, 2, false, 0, 0, 3, 0},
    {Edt_Syn_kTimbre, "Edt_Syn_kTimbre", 81, 2, false, 0, 0, 2, 0},
    {Edt_Syn_kVibratoMode_EOL, "Edt_Syn_kVibratoMode_EOL", 83, 2, false, 0, 0, 3, 0},
    {Edt_Syn_kVibratoRate, "Edt_Syn_kVibratoRate", 85, 7, false, 0, 0, 60, 35},
    {Edt_Syn_kVibratoAmt, "Edt_Syn_kVibratoAmt", 92, 7, false, 0, 0, 50, 25},
    {Edt_Syn_kVibratoSrc, "Edt_Syn_kVibratoSrc", 99, 2, false, 0, 0, 3, 0},
    {Edt_Syn_kVibratoDly, "Edt_Syn_kVibratoDly", 101, 2, false, 0, 0, 1, 0},
    {Edt_Syn_kVoiceMode_revB, "Edt_Syn_kVoiceMode_revB", 103, 2, false, 0, 0, 2, 0},
    {Edt_Syn_kGlideRate_revB, "Edt_Syn_kGlideRate_revB", 105, 2, false, 0, 0, 3, 0},
    {XXX_Reserved, "XXX_Reserved", 107, 349, false, 0, 0, 0, 0},
};

// kSections refers to these by index, so a new list belongs at the end. The flag has to match how
// the rows count: with true on the common list, its first row would land at 40 + 40 = 80.
constexpr SLayoutList kLists[] = {
    {"program common", false, kCommonRows},
    {"effects", false, kEffectsRows},
    {"piano", true, kPianoRows},
    {"synth", true, kSynthRows},
};

// Must follow the order of EBuffer. Each start is the end of the section before plus 8 bits for a
// length byte: PianoA ends at 464 + 248 = 712, so PianoB starts at 720. The last section ends at
// 1440 + 456 = 1896 bits, which is 237 bytes. A longer list therefore moves every section after
// it.
constexpr SLayoutSection kSections[] = {
    {"MultiCom", 40, &kLists[0]},
    {"Effects", 144, &kLists[1]},
    {"PianoA", 464, &kLists[2]},
    {"PianoB", 720, &kLists[2]},
    {"SynthA", 976, &kLists[3]},
    {"SynthB", 1440, &kLists[3]},
};

// The 75 parameters are 10 common, 31 effects, 14 piano, 19 synth and the shared fill. The 113
// entries count rows per buffer, fill included: 11 + 32 + 2 * 15 + 2 * 20. ValidateLayout compares
// these totals with the rows and with a built archive, so they have to be kept by hand when a row
// is added.
constexpr SLayoutTables kTables{kSections, 75, 113, 237, "XXX_Reserved"};

}  // namespace

const SLayoutTables& GetLayoutTables()
{
    return kTables;
}

std::string GetBufferName(int buffer)
{
    return LayoutBufferName(kTables, buffer);
}

std::string GetParamName(int param)
{
    // The name list is built on the first call and kept, so later calls only index it. C++ makes
    // this initialization run once even when several threads call at the same time.
    static const std::vector<std::string> names = LayoutParamNames(kTables);
    return LookUpParamName(names, param);
}

// Stored in merko5::kFormat as the layout builder. kTables is a compile-time constant, so this
// works even if it is called while other globals are still being initialized.
void BuildLayout(CArchive& archive)
{
    BuildLayoutFromTables(kTables, archive);
}

}  // namespace Programs::merko5
