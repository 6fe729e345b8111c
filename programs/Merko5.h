/*
 * Numbers the buffers and parameters of the Merko 5 layout and declares the functions that name
 * and build them. The enum values are indexes into tables and name lists, while the place of a
 * field in the payload comes from its table row. Renumbering therefore moves no stored bits, but
 * the tables and every user of the numbers must change together.
 */
#pragma once
// The Merko 5 program layout: six buffers in a 237-byte payload.

#include <string>

#include "programs/Archive.h"
#include "programs/LayoutTable.h"

namespace Programs::merko5 {

// Each value is the index of the matching entry in kSections, which BuildLayout uses as the buffer
// number.
enum EBuffer : int {
    MultiCom = 0,
    Effects = 1,
    PianoA = 2,
    PianoB = 3,
    SynthA = 4,
    SynthB = 5,
};

// Numbered in ascending byte order of the names.
enum EParam : int {
    // A new name goes in at its sorted place and shifts all later values; the parameter count in
    // kTables has to grow with it.
    Edt_Com_kSlotPnoEnable = 0,
    Edt_Com_kSlotPnoFocus = 1,
    Edt_Com_kSlotSynEnable = 2,
    Edt_Com_kSlotSynFocus = 3,
    Edt_Com_kSplMode = 4,
    Edt_Com_kSplPos = 5,
    Edt_Com_kSplWidth = 6,
    Edt_Com_kTransposeEnable = 7,
    Edt_Com_kTransposeValue = 8,
    Edt_Effects_kDlyEnable = 9,
    Edt_Effects_kDlyFeedback = 10,
    Edt_Effects_kDlyMix = 11,
    Edt_Effects_kDlyPingPong = 12,
    Edt_Effects_kDlyRate = 13,
    Edt_Effects_kDlySrc = 14,
    Edt_Effects_kEqlBass = 15,
    Edt_Effects_kEqlEnable = 16,
    Edt_Effects_kEqlMidFreq = 17,
    Edt_Effects_kEqlMidGain = 18,
    Edt_Effects_kEqlSrc = 19,
    Edt_Effects_kEqlTreble = 20,
    Edt_Effects_kFx1Enable = 21,
    Edt_Effects_kFx1PedCtrl = 22,
    Edt_Effects_kFx1Rate = 23,
    Edt_Effects_kFx1Src = 24,
    Edt_Effects_kFx1Type = 25,
    Edt_Effects_kFx2Deep = 26,
    Edt_Effects_kFx2Enable = 27,
    Edt_Effects_kFx2Rate = 28,
    Edt_Effects_kFx2Src = 29,
    Edt_Effects_kFx2Type = 30,
    Edt_Effects_kRvbAmt = 31,
    Edt_Effects_kRvbChorale = 32,
    Edt_Effects_kRvbColor = 33,
    Edt_Effects_kRvbEnable = 34,
    Edt_Effects_kRvbType = 35,
    Edt_Effects_kSpkAmt = 36,
    Edt_Effects_kSpkEnable = 37,
    Edt_Effects_kSpkSrc = 38,
    Edt_Effects_kSpkType = 39,
    Edt_Pno_kAcoustic = 40,
    Edt_Pno_kBank = 41,
    Edt_Pno_kControlEnable = 42,
    Edt_Pno_kDynComp_revB = 43,
    Edt_Pno_kEntry = 44,
    // Byte order puts capitals before small letters, so KbZone precedes KbdTouch: Z sorts before
    // d.
    Edt_Pno_kKbZone = 45,
    Edt_Pno_kKbdTouch = 46,
    // Despite its prefix this one is a row of the common list, so it exists once and not per piano
    // buffer.
    Edt_Pno_kLayerDetune = 47,
    Edt_Pno_kLevel = 48,
    Edt_Pno_kNameHash_Private = 49,
    Edt_Pno_kOctaveShift = 50,
    Edt_Pno_kPedalNoise = 51,
    Edt_Pno_kSustainEnable = 52,
    Edt_Pno_kTimbre = 53,
    Edt_Pno_kVariation = 54,
    Edt_Syn_kAmpEnvAtc = 55,
    Edt_Syn_kAmpEnvDcyRls = 56,
    Edt_Syn_kControlEnable = 57,
    Edt_Syn_kDynamics = 58,
    Edt_Syn_kGlideRate_revB = 59,
    Edt_Syn_kKbZone = 60,
    Edt_Syn_kLevel = 61,
    Edt_Syn_kOctaveShift = 62,
    Edt_Syn_kSmpNameHash_Private = 63,
    Edt_Syn_kSmpPos = 64,
    Edt_Syn_kSustainEnable = 65,
    Edt_Syn_kTimbre = 66,
    Edt_Syn_kUnison = 67,
    Edt_Syn_kVibratoAmt = 68,
    Edt_Syn_kVibratoDly = 69,
    Edt_Syn_kVibratoMode_EOL = 70,
    Edt_Syn_kVibratoRate = 71,
    Edt_Syn_kVibratoSrc = 72,
    Edt_Syn_kVoiceMode_revB = 73,
    // Closes every list as fill, so it is the one value used by more than one list. As the last
    // value, 74, it makes the parameter count 75.
    XXX_Reserved = 74,
};

std::string GetBufferName(int buffer);
std::string GetParamName(int param);
void BuildLayout(CArchive& archive);
// Gives a reference to constant tables that last for the whole run, in the form ValidateLayout
// takes.
const SLayoutTables& GetLayoutTables();

}  // namespace Programs::merko5

namespace Programs {

// 0 for version 1.01, 3 for any other, 5 when the file cannot be opened.
int CheckMerko5ProgramVersion(const std::string& path, SProgramVersion& out);
// Versions 1.00 to 1.02 become 1.02 (header m_binVersion 102); others stay.
bool UpgradeMerko5Program(CArchive& archive);

}  // namespace Programs
