#pragma once
// The Ulvar 2 program layout (one layout for versions 1.00 to 1.02) and its upgrade.

#include <string>

#include "programs/Archive.h"
#include "programs/LayoutTable.h"

namespace Programs::ulvar2 {

enum EBuffer : int {
    MultiCom = 0,
    PnoCom = 1,
    PnoA = 2,
    PnoB = 3,
    PnoFxA = 4,
    PnoFxB = 5,
    SynCom = 6,
    SynA = 7,
    SynB = 8,
    SynFxA = 9,
    SynFxB = 10,
};

// Numbered in ascending byte order of the names.
enum EParam : int {
    Edt_Com_kEffectsCmpGlobal = 0,
    Edt_Com_kEffectsDlyGlobal = 1,
    Edt_Com_kEffectsEqGlobal = 2,
    Edt_Com_kEffectsRvbChorale = 3,
    Edt_Com_kEffectsRvbColor = 4,
    Edt_Com_kEffectsRvbEnable = 5,
    Edt_Com_kEffectsRvbPerLayer = 6,
    Edt_Com_kEffectsRvbPreDelay = 7,
    Edt_Com_kEffectsRvbType = 8,
    Edt_Com_kFxSectionFocus_private = 9,
    Edt_Com_kSplitEnable = 10,
    Edt_Com_kSplitPosition = 11,
    Edt_Com_kSplitWidth = 12,
    Edt_Com_kTransposeEnable = 13,
    Edt_Com_kTransposeValue = 14,
    Edt_Effects_kAmpAltTone = 15,
    Edt_Effects_kAmpDrive = 16,
    Edt_Effects_kAmpEnable = 17,
    Edt_Effects_kAmpType = 18,
    Edt_Effects_kCmpAmt = 19,
    Edt_Effects_kCmpEnable = 20,
    Edt_Effects_kDlyEnable = 21,
    Edt_Effects_kDlyFeedback = 22,
    Edt_Effects_kDlyFlam = 23,
    Edt_Effects_kDlyFltType = 24,
    Edt_Effects_kDlyMix = 25,
    Edt_Effects_kDlyPingPong = 26,
    Edt_Effects_kDlyRate = 27,
    Edt_Effects_kEqBass = 28,
    Edt_Effects_kEqEnable = 29,
    Edt_Effects_kEqMid = 30,
    Edt_Effects_kEqMidFreq = 31,
    Edt_Effects_kEqTreble = 32,
    Edt_Effects_kFx1Amt = 33,
    Edt_Effects_kFx1Enable = 34,
    Edt_Effects_kFx1PedalEnable = 35,
    Edt_Effects_kFx1Rate = 36,
    Edt_Effects_kFx1Type = 37,
    Edt_Effects_kFx2Amt = 38,
    Edt_Effects_kFx2Enable = 39,
    Edt_Effects_kFx2Mono = 40,
    Edt_Effects_kFx2Rate = 41,
    Edt_Effects_kFx2Type = 42,
    Edt_Effects_kRvbAmt = 43,
    Edt_PnoCom_kLayerEnable_private = 44,
    Edt_PnoCom_kLayerFocus_private = 45,
    Edt_Pno_kAcoustic = 46,
    Edt_Pno_kBank = 47,
    Edt_Pno_kDynComp = 48,
    Edt_Pno_kEntry = 49,
    Edt_Pno_kEq = 50,
    Edt_Pno_kKbdTouch = 51,
    Edt_Pno_kKbdZone = 52,
    Edt_Pno_kLayerLevel = 53,
    Edt_Pno_kNameHash_Private = 54,
    Edt_Pno_kOctaveShift = 55,
    Edt_Pno_kPedalNoise = 56,
    Edt_Pno_kSustainPedalEnable = 57,
    Edt_Pno_kUnison = 58,
    Edt_Pno_kVariation = 59,
    Edt_Pno_kVolumePedalEnable = 60,
    Edt_SynCom_kLayerEnable_private = 61,
    Edt_SynCom_kLayerFocus_private = 62,
    Edt_Syn_kAmpEnvAtk = 63,
    Edt_Syn_kAmpEnvDcyRls = 64,
    Edt_Syn_kDynamics = 65,
    Edt_Syn_kGlideRate = 66,
    Edt_Syn_kKbdZone = 67,
    Edt_Syn_kLayerLevel = 68,
    Edt_Syn_kOctaveShift = 69,
    Edt_Syn_kOscUnison = 70,
    Edt_Syn_kSmpId = 71,
    Edt_Syn_kSmpNameHash_Private = 72,
    Edt_Syn_kSmpTimbre = 73,
    Edt_Syn_kSustainPedalEnable = 74,
    Edt_Syn_kVibAmt = 75,
    Edt_Syn_kVibDly = 76,
    Edt_Syn_kVibDly_obsolete = 77,
    Edt_Syn_kVibMode = 78,
    Edt_Syn_kVibRate = 79,
    Edt_Syn_kVibratoButtonEnable = 80,
    Edt_Syn_kVoiceMode = 81,
    Edt_Syn_kVolumePedalEnable = 82,
    XXX_Reserved = 83,
};

std::string GetBufferName(int buffer);
std::string GetParamName(int param);
void BuildLayout(CArchive& archive);
const SLayoutTables& GetLayoutTables();

}  // namespace Programs::ulvar2

namespace Programs {

// Brings a 1.00 or 1.01 program to 1.02 in place and stamps 1.02 (payload and
// header m_binVersion 102). False, with nothing changed, for any other
// version, a payload too short for a version, or one that lacks a field the
// steps read or write.
bool UpgradeUlvar2Program(CArchive& archive);
// Edt_Syn_kVibDly from Edt_Syn_kVibDly_obsolete in one synth section.
void UpgradeUlvar2VibratoDelay(CArchive& archive, int synthSection);
// Edt_Effects_kRvbAmt v becomes v * v / 127 in one effect section.
void UpgradeUlvar2ReverbAmount(CArchive& archive, int effectSection);

}  // namespace Programs
