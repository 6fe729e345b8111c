/*
 * Describes where each parameter of two sections sits in a bit-packed program, as compile-time
 * tables written once and bound to a layout by instantiating them with its EParam. A row pairs an
 * enumerator with its spelling, then gives its start bit, width and signedness, and closes with
 * minimum, maximum and default. Start bits count from the beginning of a section, so one list can
 * serve several sections at different offsets. Nothing runs here: a layout's own tables refer to
 * these arrays.
 */
#pragma once
// The piano layer and effects lists, the same in the Merko 6 and Ulvar 2
// layouts; E is the layout's EParam.

#include "programs/LayoutTable.h"

namespace Programs {

// Rows follow one another without gaps: kBank starts at 15 and is 3 bits wide, so kEntry starts at
// 18. Widening a field therefore moves every row after it. The reserved row covers bits 70 to 103,
// which makes the list 104 bits, or 13 bytes. The maximum is a limit of its own and not implied by
// the width: five bits could hold 31, but kEntry stops at 19. An EParam that lacks one of these
// names fails to compile on instantiation.
template <class E>
inline constexpr SLayoutRow kMerko6PianoLayerRows[] = {
    {E::Edt_Pno_kLayerLevel, "Edt_Pno_kLayerLevel", 0, 7, false, 0, 0, 127, 127},
    {E::Edt_Pno_kKbdZone, "Edt_Pno_kKbdZone", 7, 2, false, 0, 0, 2, 1},
    {E::Edt_Pno_kOctaveShift, "Edt_Pno_kOctaveShift", 9, 4, true, 0, -6, 6, 0},
    {E::Edt_Pno_kSustainPedalEnable, "Edt_Pno_kSustainPedalEnable", 13, 1, false, 0, 0, 1, 1},
    {E::Edt_Pno_kVolumePedalEnable, "Edt_Pno_kVolumePedalEnable", 14, 1, false, 0, 0, 1, 0},
    {E::Edt_Pno_kBank, "Edt_Pno_kBank", 15, 3, false, 0, 0, 5, 0},
    {E::Edt_Pno_kEntry, "Edt_Pno_kEntry", 18, 5, false, 0, 0, 19, 0},
    {E::Edt_Pno_kVariation, "Edt_Pno_kVariation", 23, 2, false, 0, 0, 3, 0},
    {E::Edt_Pno_kNameHash_Private, "Edt_Pno_kNameHash_Private", 25, 32, true, 0, -2147483647, 2147483647, 0},
    {E::Edt_Pno_kAcoustic, "Edt_Pno_kAcoustic", 57, 2, false, 0, 0, 3, 1},
    {E::Edt_Pno_kPedalNoise, "Edt_Pno_kPedalNoise", 59, 1, false, 0, 0, 1, 1},
    {E::Edt_Pno_kKbdTouch, "Edt_Pno_kKbdTouch", 60, 2, false, 0, 0, 2, 1},
    {E::Edt_Pno_kUnison, "Edt_Pno_kUnison", 62, 2, false, 0, 0, 3, 0},
    {E::Edt_Pno_kDynComp, "Edt_Pno_kDynComp", 64, 2, false, 0, 0, 3, 0},
    {E::Edt_Pno_kEq, "Edt_Pno_kEq", 66, 4, false, 0, 0, 15, 0},
    {E::XXX_Reserved, "XXX_Reserved", 70, 34, false, 0, 0, 0, 0},
};

// The signed rows are kEqTreble, kEqMid and kEqBass; seven signed bits reach from -64 to 63,
// enough for -60 to 60. The reserved row ends the list at 168 bits, or 21 bytes.
template <class E>
inline constexpr SLayoutRow kMerko6EffectsRows[] = {
    {E::Edt_Effects_kFx1Enable, "Edt_Effects_kFx1Enable", 0, 1, false, 0, 0, 1, 0},
    {E::Edt_Effects_kFx1Rate, "Edt_Effects_kFx1Rate", 1, 7, false, 0, 0, 127, 64},
    {E::Edt_Effects_kFx1Amt, "Edt_Effects_kFx1Amt", 8, 7, false, 0, 0, 127, 64},
    {E::Edt_Effects_kFx1Type, "Edt_Effects_kFx1Type", 15, 3, false, 0, 0, 5, 0},
    {E::Edt_Effects_kFx1PedalEnable, "Edt_Effects_kFx1PedalEnable", 18, 1, false, 0, 0, 1, 0},
    {E::Edt_Effects_kFx2Enable, "Edt_Effects_kFx2Enable", 19, 1, false, 0, 0, 1, 0},
    {E::Edt_Effects_kFx2Rate, "Edt_Effects_kFx2Rate", 20, 7, false, 0, 0, 127, 64},
    {E::Edt_Effects_kFx2Amt, "Edt_Effects_kFx2Amt", 27, 7, false, 0, 0, 127, 64},
    {E::Edt_Effects_kFx2Type, "Edt_Effects_kFx2Type", 34, 3, false, 0, 0, 5, 0},
    {E::Edt_Effects_kFx2Mono, "Edt_Effects_kFx2Mono", 37, 1, false, 0, 0, 1, 0},
    {E::Edt_Effects_kEqEnable, "Edt_Effects_kEqEnable", 38, 1, false, 0, 0, 1, 0},
    {E::Edt_Effects_kEqTreble, "Edt_Effects_kEqTreble", 39, 7, true, 0, -60, 60, 0},
    {E::Edt_Effects_kEqMid, "Edt_Effects_kEqMid", 46, 7, true, 0, -60, 60, 0},
    {E::Edt_Effects_kEqBass, "Edt_Effects_kEqBass", 53, 7, true, 0, -60, 60, 0},
    {E::Edt_Effects_kEqMidFreq, "Edt_Effects_kEqMidFreq", 60, 7, false, 0, 0, 127, 64},
    {E::Edt_Effects_kDlyEnable, "Edt_Effects_kDlyEnable", 67, 1, false, 0, 0, 1, 0},
    {E::Edt_Effects_kDlyRate, "Edt_Effects_kDlyRate", 68, 14, false, 0, 0, 16383, 11008},
    {E::Edt_Effects_kDlyMix, "Edt_Effects_kDlyMix", 82, 7, false, 0, 0, 127, 64},
    {E::Edt_Effects_kDlyPingPong, "Edt_Effects_kDlyPingPong", 89, 2, false, 0, 0, 3, 0},
    {E::Edt_Effects_kDlyFltType, "Edt_Effects_kDlyFltType", 91, 2, false, 0, 0, 3, 0},
    {E::Edt_Effects_kDlyFeedback, "Edt_Effects_kDlyFeedback", 93, 7, false, 0, 0, 127, 0},
    {E::Edt_Effects_kDlyFlam, "Edt_Effects_kDlyFlam", 100, 1, false, 0, 0, 1, 0},
    {E::Edt_Effects_kAmpEnable, "Edt_Effects_kAmpEnable", 101, 1, false, 0, 0, 1, 0},
    {E::Edt_Effects_kAmpDrive, "Edt_Effects_kAmpDrive", 102, 7, false, 0, 0, 127, 0},
    {E::Edt_Effects_kAmpType, "Edt_Effects_kAmpType", 109, 3, false, 0, 0, 3, 0},
    {E::Edt_Effects_kAmpAltTone, "Edt_Effects_kAmpAltTone", 112, 1, false, 0, 0, 1, 0},
    {E::Edt_Effects_kCmpEnable, "Edt_Effects_kCmpEnable", 113, 1, false, 0, 0, 1, 0},
    {E::Edt_Effects_kCmpAmt, "Edt_Effects_kCmpAmt", 114, 7, false, 0, 0, 127, 38},
    {E::Edt_Effects_kRvbAmt, "Edt_Effects_kRvbAmt", 121, 7, false, 0, 0, 127, 38},
    {E::XXX_Reserved, "XXX_Reserved", 128, 40, false, 0, 0, 0, 0},
};

}  // namespace Programs
