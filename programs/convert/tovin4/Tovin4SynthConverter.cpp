/*
 * Converts both synth layers of a tovin3 program into tovin4 layer and sound buffers. The free
 * mapping functions translate single values, and the converter's methods decide which source value
 * feeds which target. The short forms of CopyParam, CopyParamMapped and SetParam work on
 * m_srcBuffer and m_tgtBuffer, so a method sets both before using them. Convert fixes the order:
 * ConvertModulation reads back filter envelope values that ConvertVoice has written to the same
 * sound. Values without a counterpart get a fallback, mostly together with a remark.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "programs/convert/ProgramConversion.h"
#include "programs/convert/SoundIdentification.h"
#include "programs/convert/tovin4/Tovin4Converters.h"

namespace Programs::tovin4 {

int MapArpDirection(int v)
{
    // The numbering is the same on both sides; -1 marks a value without a counterpart, which
    // Listed picks up.
    return v >= 0 && v <= 3 ? v : -1;
}

int MapVoiceMode(int v)
{
    // Values 1 and 2 trade places between the two numberings.
    switch (v) {
    case 0:
        return 0;
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return -1;
    }
}

int MapVibratoMode(int v)
{
    // Three source modes, 1 to 3, collapse into target mode 2, so the later ones move down: 4
    // becomes 3 and 5 becomes 4.
    switch (v) {
    case 0:
        return 0;
    case 1:
    case 2:
    case 3:
        return 2;
    case 4:
        return 3;
    case 5:
        return 4;
    default:
        return -1;
    }
}

int MapFilterType(int v)
{
    return v >= 0 && v <= 5 ? v : -1;
}

int MapResonance(int v)
{
    // Multiplying before the integer division keeps the precision: 127 gives 381 / 4 = 95, and the
    // fraction is dropped.
    return 3 * v / 4;
}

int MapFilterFrequency(int v, int tracking)
{
    // With tracking on, the value is raised by 24 and capped at 127: 60 becomes 84, 110 becomes
    // 127. With tracking 0 it passes unchanged.
    return tracking == 0 ? v : std::min(v + 24, 127);
}

int MapFilterEnvelopeAmount(int v)
{
    // Scales 60 to 127 and drops the sign: -30 gives 63.5, truncated to 63. ConvertVoice tests the
    // sign of the source value separately.
    return static_cast<int>(std::abs(static_cast<double>(v)) * 127.0 / 60.0);
}

int MapOscEnvelopeAmount(int v)
{
    // The scale factor is 1, so the amount keeps its value and, unlike the filter amount, its
    // sign.
    return static_cast<int>(static_cast<double>(v) * 60.0 / 60.0);
}

// Turns a negative oscillator modulation into a positive LFO amount through four straight pieces.
// ConvertModulation calls it only for values below zero.
int MapLfoAmountConf1(int v)
{
    const double x = v;
    // The limits are tested from zero downwards, so each piece covers only what the earlier ones
    // left: -33 gives 25, -41 gives 31, -56 gives 57 and -57 gives 59.
    if (v >= -33)
        return static_cast<int>(std::round(x * 27.0 / -35.0));
    double r = 0;
    if (v >= -41)
        r = std::round(5.75 - 0.625 * x);
    else if (v >= -56)
        r = std::round(-1.44 * x - 24.0);
    else
        r = std::round(2.0 - x);
    // The last piece grows without limit, reaching 127 at -125; anything lower is held there.
    return static_cast<int>(std::min(r, 127.0));
}

int MapLfoAmountConf2(int v)
{
    // The negative factor makes the amount positive for the negative values passed in: -60 gives
    // 127, -30 gives 63 after truncation.
    return static_cast<int>(static_cast<double>(v) * -127.0 / 60.0);
}

namespace {

// Indexed by wavetable number minus 2, so the order must follow wavetables 2 to 6.
const char* const kHarmonicRemarks[] = {
    "Mapping wavetable 4th harmonic to 2nd harmonic", "Mapping wavetable 5th harmonic to 2nd harmonic",
    "Mapping wavetable 6th harmonic to 2nd harmonic", "Mapping wavetable 7th harmonic to 2nd harmonic",
    "Mapping wavetable 8th harmonic to 2nd harmonic"};

struct SWave {
    int m_category;
    int m_wave;
};

// Wavetable w as (category, wave); category -1 for an unknown table.
SWave WavetableOf(int w)
{
    if (w == 0 || w == 1)
        return {3, w};
    // These five tables share one target wave; ConvertWavetable adds the matching harmonic remark.
    if (w >= 2 && w <= 6)
        return {3, 0};
    // Table 8 has no wave of its own and shares that of table 7.
    if (w == 7 || w == 8)
        return {3, 7};
    if (w == 9)
        return {3, 9};
    if (w >= 10 && w <= 15)
        return {1, w - 10};
    if (w >= 16 && w <= 24)
        return {2, w - 16};
    // Tables 25 and 26 land in reverse order, on waves 10 and 9.
    if (w == 25)
        return {2, 10};
    if (w == 26)
        return {2, 9};
    if (w >= 27 && w <= 33)
        return {4, w - 27};
    if (w == 34)
        return {2, 11};
    if (w == 35)
        return {2, 12};
    // Continues category 4 where tables 27 to 33 ended at wave 6: 36 becomes wave 7, 38 becomes
    // wave 9.
    if (w >= 36 && w <= 38)
        return {4, w - 29};
    if (w == 39)
        return {2, 13};
    if (w >= 40 && w <= 45)
        return {0, w - 40};
    return {-1, 0};
}

}  // namespace

void CTovin4SynthConverter::Remark(const std::string& text)
{
    AddMessage(text);
    RaiseResult(1);
}

// Wraps a mapping whose negative result means no counterpart. The failure is noted here, but the
// negative value is still handed on to the caller.
int CTovin4SynthConverter::Listed(int mapped)
{
    if (mapped < 0)
        FailQuietly();
    return mapped;
}

void CTovin4SynthConverter::Convert()
{
    SetSection("Synth A");
    CopyParam(SynCom, Edt_SynCom_kLayerLevelSynA, tovin3::SynthCommonA, tovin3::Param_Syn_kLevel, 4);
    SetSection("Synth B");
    CopyParam(SynCom, Edt_SynCom_kLayerLevelSynB, tovin3::SynthCommonB, tovin3::Param_Syn_kLevel, 4);
    SetSection("Synth A");
    ConvertLayer(SynA, tovin3::SynthCommonA, tovin3::ExternA);
    SetSection("Synth B");
    ConvertLayer(SynB, tovin3::SynthCommonB, tovin3::ExternB);
    SetSection("Synth A");
    ConvertVoice(SynA, SynA_sound, tovin3::SynthA);
    SetSection("Synth B");
    ConvertVoice(SynB, SynB_sound, tovin3::SynthB);
    // Must follow ConvertVoice for the same layer, because the oscillator envelope is copied from
    // the filter envelope found in the target sound.
    SetSection("Synth A");
    ConvertModulation(SynA_sound, tovin3::SynthA);
    SetSection("Synth B");
    ConvertModulation(SynB_sound, tovin3::SynthB);

    SetSection("Global");
    const int holdA = GetParam(tovin3::SynthA, tovin3::Param_Syn_kKbdHold);
    const int holdB = GetParam(tovin3::SynthB, tovin3::Param_Syn_kKbdHold);
    // The common switch goes on when either layer holds; the layers then get their own settings
    // below.
    SetParam(SynCom, Edt_SynCom_kKbdHoldEnableCommon, holdA == 1 || holdB == 1 ? 1 : 0);
    CopyParam(SynA, Edt_Syn_kKbdHoldEnableLayer, tovin3::SynthA, tovin3::Param_Syn_kKbdHold);
    CopyParam(SynB, Edt_Syn_kKbdHoldEnableLayer, tovin3::SynthB, tovin3::Param_Syn_kKbdHold);

    SetSection("Synth A");
    ConvertOscillator(SynA, SynA_sound, tovin3::SynthCommonA, tovin3::SynthA);
    SetSection("Synth B");
    ConvertOscillator(SynB, SynB_sound, tovin3::SynthCommonB, tovin3::SynthB);
}

void CTovin4SynthConverter::ConvertLayer(tovin4::EBuffer layer, tovin3::EBuffer common, tovin3::EBuffer externSection)
{
    const bool layerB = layer == SynB;
    // Each layer has its own bit in the slot mask: bit 0 for A, bit 1 for B. With enable values of
    // 1, a mask of 2 activates layer B only.
    const int shift = layerB ? 1 : 0;
    const int slots = GetParam(tovin3::MultiCommon, tovin3::Param_Com_kSlotEnable);
    const bool synth = (slots & (GetParam(common, tovin3::Param_Syn_kEnable) << shift)) != 0;
    const bool ext = (slots & (GetParam(externSection, tovin3::Param_Ext_kEnable) << shift)) != 0;
    if (synth && ext)
        Remark(std::string("Unable to activate both synth and extern sections on layer ") + (layerB ? "B" : "A"));
    m_tgtBuffer = layer;
    const auto zone = [this](int v) { return MapKbZone(v); };
    // The extern section supplies the keyboard settings only when it is active alone. With both
    // active, or neither, the synth section's values are used.
    if (ext && !synth) {
        m_srcBuffer = externSection;
        CopyParamMapped(Edt_Syn_kKbZone, tovin3::Param_Ext_kKbZone, zone);
        CopyParam(Edt_Syn_kOctaveShift, tovin3::Param_Ext_kOctaveShift);
        CopyParam(Edt_Syn_kPStickEnable, tovin3::Param_Ext_kPitchStickEnable);
        CopyParam(Edt_Syn_kSustainEnable, tovin3::Param_Ext_kSustainEnable);
    } else {
        m_srcBuffer = common;
        CopyParamMapped(Edt_Syn_kKbZone, tovin3::Param_Syn_kKbZone, zone);
        CopyParam(Edt_Syn_kOctaveShift, tovin3::Param_Syn_kOctaveShift);
        CopyParam(Edt_Syn_kPStickEnable, tovin3::Param_Syn_kPitchStickEnable);
        CopyParam(Edt_Syn_kSustainEnable, tovin3::Param_Syn_kSustainEnable);
    }
}

void CTovin4SynthConverter::ConvertVoice(tovin4::EBuffer layer, tovin4::EBuffer sound, tovin3::EBuffer synth)
{
    m_srcBuffer = synth;
    m_tgtBuffer = layer;
    CopyParam(Edt_Syn_kArpRun, tovin3::Param_Syn_kArpRun);
    CopyParam(Edt_Syn_kArpKbdSync, tovin3::Param_Syn_kArpKbdSync);
    CopyParamMapped(Edt_Syn_kArpDir, tovin3::Param_Syn_kArpPattern, [this](int v) { return Listed(MapArpDirection(v)); });
    // Spreads the small source range over the target's scale: 1 becomes 32, 3 becomes 96.
    SetParam(Edt_Syn_kArpRange, GetParam(synth, tovin3::Param_Syn_kArpRange) * 32);
    CopyParam(Edt_Syn_kArpClkEnable, tovin3::Param_Syn_kArpClkEnable);
    CopyParam(Edt_Syn_kArpRateClkDiv, tovin3::Param_Syn_kArpRateClkDiv, 4);
    CopyParamMapped(Edt_Syn_kVoiceMode, tovin3::Param_Syn_kVoiceMode, [this](int v) { return Listed(MapVoiceMode(v)); });
    CopyParam(Edt_Syn_kGlideRate, tovin3::Param_Syn_kGlideRate);
    CopyParam(Edt_Syn_kOscUnison, tovin3::Param_Syn_kUnison);
    CopyParamMapped(Edt_Syn_kVibMode, tovin3::Param_Syn_kVibratoMode, [this](int v) { return Listed(MapVibratoMode(v)); });

    // Settings up to here belong to the layer; the filter and amplifier settings below go to its
    // sound.
    m_tgtBuffer = sound;
    CopyParamMapped(Edt_Syn_kFltType, tovin3::Param_Syn_kFltType, [this](int v) { return Listed(MapFilterType(v)); });
    CopyParamMapped(Edt_Syn_kFltRes, tovin3::Param_Syn_kFltRes, MapResonance, 4);
    CopyParam(Edt_Syn_kFltDrive, tovin3::Param_Syn_kFltDrive);
    CopyParam(Edt_Syn_kFltKbdTrk, tovin3::Param_Syn_kFltKbdTrk);
    // Read beforehand because the mapping callback receives only the frequency value.
    const int tracking = GetParam(synth, tovin3::Param_Syn_kFltKbdTrk);
    CopyParamMapped(Edt_Syn_kFltFreq, tovin3::Param_Syn_kFltFreq,
                    [tracking](int v) { return MapFilterFrequency(v, tracking); });
    CopyParam(Edt_Syn_kFltFreq_AT, tovin3::Param_Syn_kFltFreq_AT);
    CopyParam(Edt_Syn_kFltFreq_Pdl, tovin3::Param_Syn_kFltFreq_Pdl);
    CopyParam(Edt_Syn_kFltFreq_Whl, tovin3::Param_Syn_kFltFreq_Whl);
    CopyParamMapped(Edt_Syn_kFltEnvAmt, tovin3::Param_Syn_kFltMod, MapFilterEnvelopeAmount);
    // The amount has lost its sign by now, so the source decides. Zero or negative modulation gets
    // a fixed envelope instead of the source's times; ConvertModulation may later copy these
    // values to the oscillator envelope too.
    if (GetParam(synth, tovin3::Param_Syn_kFltMod) <= 0) {
        SetParam(Edt_Syn_kFltEnvAtk, 0);
        SetParam(Edt_Syn_kFltEnvDcy, 127);
        SetParam(Edt_Syn_kFltEnvRls, 127);
        SetParam(Edt_Syn_kFltEnvVel, 1);
    } else {
        CopyParam(Edt_Syn_kFltEnvAtk, tovin3::Param_Syn_kModEnvAtc);
        CopyParam(Edt_Syn_kFltEnvDcy, tovin3::Param_Syn_kModEnvDcy);
        CopyParam(Edt_Syn_kFltEnvRls, tovin3::Param_Syn_kModEnvRls);
        CopyParam(Edt_Syn_kFltEnvVel, tovin3::Param_Syn_kModEnvVel);
    }
    SetParam(Edt_Syn_kFltEnable, 1);
    CopyParam(Edt_Syn_kAmpEnvAtk, tovin3::Param_Syn_kAmpEnvAtc);
    CopyParam(Edt_Syn_kAmpEnvDcy, tovin3::Param_Syn_kAmpEnvDcy);
    CopyParam(Edt_Syn_kAmpEnvRls, tovin3::Param_Syn_kAmpEnvRls);
    CopyParam(Edt_Syn_kAmpEnvVel, tovin3::Param_Syn_kAmpEnvVel);
}

// Points the LFO at the filter when the source has a filter LFO amount. Otherwise only the
// destination is reset and the amount stays unwritten.
void CTovin4SynthConverter::LfoToFilter(tovin4::EBuffer sound, tovin3::EBuffer synth)
{
    if (GetParam(synth, tovin3::Param_Syn_kFltLFOAmt) != 0) {
        SetParam(sound, Edt_Syn_kLFODst, 3);
        CopyParam(sound, Edt_Syn_kLFOAmt, synth, tovin3::Param_Syn_kFltLFOAmt);
    } else {
        SetParam(sound, Edt_Syn_kLFODst, 0);
    }
}

void CTovin4SynthConverter::ConvertModulation(tovin4::EBuffer sound, tovin3::EBuffer synth)
{
    m_srcBuffer = synth;
    m_tgtBuffer = sound;
    CopyParam(Edt_Syn_kLFOWave, tovin3::Param_Syn_kLFOWave);
    CopyParam(Edt_Syn_kLFOClkEnable, tovin3::Param_Syn_kLFOClkEnable);
    CopyParam(Edt_Syn_kLFORateClkDiv, tovin3::Param_Syn_kLFORateClkDiv, 4);
    // The sign selects the modulator: positive values drive the oscillator envelope, negative ones
    // the LFO.
    const int m = GetParam(synth, tovin3::Param_Syn_kOscMod);
    if (m > 0) {
        CopyParamMapped(Edt_Syn_kOscEnvAmt, tovin3::Param_Syn_kOscMod, MapOscEnvelopeAmount, 4);
        // Source and target are both the new sound: the oscillator envelope repeats the filter
        // envelope already stored there.
        CopyTargetParam(sound, Edt_Syn_kOscEnvAtk, sound, Edt_Syn_kFltEnvAtk);
        CopyTargetParam(sound, Edt_Syn_kOscEnvDcy, sound, Edt_Syn_kFltEnvDcy);
        CopyTargetParam(sound, Edt_Syn_kOscEnvRls, sound, Edt_Syn_kFltEnvRls);
        CopyTargetParam(sound, Edt_Syn_kOscEnvVel, sound, Edt_Syn_kFltEnvVel);
        LfoToFilter(sound, synth);
        const int conf = GetParam(synth, tovin3::Edt_Syn_kOscConf);
        if (conf == 1)
            SetParam(sound, Edt_Syn_kOscEnvDst, 1);
        else if (conf == 2)
            SetParam(sound, Edt_Syn_kOscEnvDst, 0);
    } else if (m < 0) {
        const int conf = GetParam(synth, tovin3::Edt_Syn_kOscConf);
        // In configurations 1 and 2 the oscillator claims the LFO. LfoToFilter writes the same
        // destination and amount, so it runs only in the remaining case.
        if (conf == 1) {
            SetParam(sound, Edt_Syn_kLFODst, 2);
            CopyParamMapped(Edt_Syn_kLFOAmt, tovin3::Param_Syn_kOscMod, MapLfoAmountConf1, 4);
        } else if (conf == 2) {
            SetParam(sound, Edt_Syn_kLFODst, 1);
            CopyParamMapped(Edt_Syn_kLFOAmt, tovin3::Param_Syn_kOscMod, MapLfoAmountConf2, 4);
        } else {
            Remark("Second oscillator will not be applied");
            LfoToFilter(sound, synth);
        }
    }
}

void CTovin4SynthConverter::SetOscillator(tovin4::EBuffer layer, tovin4::EBuffer sound, int bank, int category,
                                          int wave)
{
    SetParam(sound, Edt_Syn_kOscBank, bank);
    SetParam(sound, Edt_Syn_kOscCat, category);
    SetParam(sound, Edt_Syn_kOscWave, wave);
    // Mode 1 goes with an oscillator sound; the sample bank in ConvertOscillator writes 0 instead.
    SetParam(layer, Edt_Syn_kMode, 1);
}

void CTovin4SynthConverter::ConvertOscillator(tovin4::EBuffer layer, tovin4::EBuffer sound, tovin3::EBuffer,
                                              tovin3::EBuffer synth)
{
    m_srcBuffer = synth;
    m_tgtBuffer = sound;
    // Copied before the bank is examined, since ConvertSupersaw replaces it with a value from its
    // table.
    CopyParam(Edt_Syn_kOscCtrl, tovin3::Edt_Syn_kOscCtrl, 4);
    const int bank = GetParam(synth, tovin3::Edt_Syn_kOscBank);
    const int w = GetParam(synth, tovin3::Edt_Syn_kOscWave);
    switch (bank) {
    case 0: {
        // Fallback for wave numbers outside 0 to 7, taken without a remark.
        SWave c{0, 2};
        if (w >= 0 && w <= 5)
            c = {0, w};
        else if (w == 6)
            c = {4, 5};
        else if (w == 7)
            c = {6, 2};
        SetOscillator(layer, sound, 0, c.m_category, c.m_wave);
        break;
    }
    case 1:
        ConvertWavetable(layer, sound, synth);
        break;
    case 2:
        SetOscillator(layer, sound, 0, 0, 2);
        Remark("Mapping Formant to Classic Saw");
        break;
    case 3:
        ConvertSupersaw(layer, sound, synth);
        break;
    case 4: {
        SetParam(layer, Edt_Syn_kMode, 0);
        if (!m_identifySamples) {
            CopyParam(layer, Edt_Syn_kSmpNameHash_Private, synth, tovin3::Param_Syn_kSmpNameHash_Private);
            break;
        }
        const int stored = GetParam(synth, tovin3::Param_Syn_kSmpNameHash_Private);
        // Starts as the stored hash. Whatever it holds after identification is written, even when
        // the sample was not identified.
        int32_t hash = stored;
        std::string name;
        if (IdentifyLibrarySound(hash, stored, kModelTovin4, name) == 1)
            Remark("Unable to identify sample");
        SetParam(layer, Edt_Syn_kSmpNameHash_Private, hash);
        break;
    }
    default:
        Remark("Unknown Synth configuration");
        break;
    }
}

void CTovin4SynthConverter::ConvertWavetable(tovin4::EBuffer layer, tovin4::EBuffer sound, tovin3::EBuffer synth)
{
    const int w = GetParam(synth, tovin3::Edt_Syn_kOscWave);
    const SWave c = WavetableOf(w);
    // An unknown table falls back to category 0, wave 2, within bank 3.
    SetOscillator(layer, sound, 3, c.m_category < 0 ? 0 : c.m_category, c.m_category < 0 ? 2 : c.m_wave);
    if (w >= 2 && w <= 6)
        Remark(kHarmonicRemarks[w - 2]);
    else if (c.m_category < 0)
        Remark("Unknown Wavetable");
}

void CTovin4SynthConverter::ConvertSupersaw(tovin4::EBuffer layer, tovin4::EBuffer sound, tovin3::EBuffer synth)
{
    struct SSaw {
        int m_wave;
        int m_control;
    };
    // Indexed by source wave: 4 gives wave 3 with control 36. Entry 6 repeats entry 1, hence the
    // remark below.
    static constexpr SSaw kSaws[] = {{0, 36}, {0, 78}, {1, 36}, {1, 78}, {3, 36}, {3, 78}, {0, 78}, {2, 36}};
    const int w = GetParam(synth, tovin3::Edt_Syn_kOscWave);
    // Numbers outside the table get wave 5 with control 0.
    const SSaw saw = w >= 0 && w <= 7 ? kSaws[w] : SSaw{5, 0};
    SetParam(sound, Edt_Syn_kOscBank, 0);
    SetParam(sound, Edt_Syn_kOscCat, 6);
    SetParam(sound, Edt_Syn_kOscWave, saw.m_wave);
    SetParam(sound, Edt_Syn_kOscCtrl, saw.m_control);
    SetParam(layer, Edt_Syn_kMode, 1);
    if (w == 6)
        Remark("Mapping Superwave Strings to Saw");
    else if (w < 0 || w > 7)
        Remark("Unknown Supersaw");
}

}  // namespace Programs::tovin4
