#pragma once
// The converters of the Tovin 3 to Tovin 4 conversion, each owning a group of
// target sections, and their value maps.

#include <string>

#include "programs/convert/tovin4/Tovin4BaseConverter.h"

namespace Programs::tovin4 {

// Piano touch 0 .. 3 as 0, 1, 2, 2; anything else 1.
int MapPianoTouch(int v);
// The piano equaliser by the slot's piano bank.
int MapPianoEq(int v, int bank);
// Rotor speed 3 is fast (1); every other value slow (0).
int MapLeslieSpeed(int v);

class CTovin4PianoConverter : public CTovin4BaseConverter {
public:
    using CTovin4BaseConverter::CTovin4BaseConverter;
    void Convert() override;
    void ConvertLayer(tovin4::EBuffer target, tovin3::EBuffer source, const std::string& section);
};

class CTovin4MultiConverter : public CTovin4BaseConverter {
public:
    using CTovin4BaseConverter::CTovin4BaseConverter;
    void Convert() override;
    void ConvertSplits();
    void ConvertPitchSticks();
    void ConvertSectionEnable(tovin4::EBuffer common, tovin3::EBuffer sourceA, tovin3::EBuffer sourceB,
                              tovin4::EParam sectionEnable, tovin4::EParam layerEnable, tovin4::EParam layerFocus,
                              tovin3::EParam sourceEnable);
};

class CTovin4OrganConverter : public CTovin4BaseConverter {
public:
    using CTovin4BaseConverter::CTovin4BaseConverter;
    void Convert() override;
    void ConvertLayer(tovin4::EBuffer target, tovin3::EBuffer source, const std::string& section);
    void ConvertPreset(tovin4::EBuffer drawbars, tovin4::EBuffer vibPerc, tovin3::EBuffer organ,
                       tovin3::EBuffer presetI, const std::string& section);

private:
    // v when it lies in 0 .. max; otherwise the conversion stops without a message.
    int WithinOrStop(int v, int max);
};

// Reverb amounts and their modulations times 0.88, truncated.
int MapReverbAmount(int v);

class CTovin4EffectsConverter : public CTovin4BaseConverter {
public:
    using CTovin4BaseConverter::CTovin4BaseConverter;
    void Convert() override;

    // Routes one slot's effect by its selector and sets the current sections for the
    // group copy; true when it went to the organ, with the organ's enable in orgEnable.
    // A selector outside 0 .. 2 fails the conversion.
    bool RouteLayerEffect(tovin4::EParam targetEnable, tovin3::EParam sourceEnable, tovin3::EParam selector,
                          tovin3::EBuffer source, const std::string& name, int& orgEnable);
    bool RouteGlobalEffect(tovin4::EParam targetEnable, tovin3::EParam sourceEnable);
    void CopyMod1();
    void CopyMod2();
    void CopyDelay();
    void CopyAmp();
    void CopyReverb();
    void CopyCompressor();
    void ConvertRotor();

private:
    int TypeOrStop(int v, const int (&table)[6]);
    // No group copy runs before a routing has chosen its sections.
    bool m_routed = false;
};

// The synth's value maps; the first four fail (answer -1) outside their tables.
int MapArpDirection(int v);
int MapVoiceMode(int v);
int MapVibratoMode(int v);
int MapFilterType(int v);
int MapResonance(int v);
int MapFilterFrequency(int v, int tracking);
int MapFilterEnvelopeAmount(int v);
int MapOscEnvelopeAmount(int v);
int MapLfoAmountConf1(int v);
int MapLfoAmountConf2(int v);

class CTovin4SynthConverter : public CTovin4BaseConverter {
public:
    using CTovin4BaseConverter::CTovin4BaseConverter;
    void Convert() override;
    void ConvertLayer(tovin4::EBuffer layer, tovin3::EBuffer common, tovin3::EBuffer externSection);
    void ConvertVoice(tovin4::EBuffer layer, tovin4::EBuffer sound, tovin3::EBuffer synth);
    void ConvertModulation(tovin4::EBuffer sound, tovin3::EBuffer synth);
    void ConvertOscillator(tovin4::EBuffer layer, tovin4::EBuffer sound, tovin3::EBuffer common,
                           tovin3::EBuffer synth);
    void ConvertWavetable(tovin4::EBuffer layer, tovin4::EBuffer sound, tovin3::EBuffer synth);
    void ConvertSupersaw(tovin4::EBuffer layer, tovin4::EBuffer sound, tovin3::EBuffer synth);

private:
    void Remark(const std::string& text);
    // A listed value, or the conversion stops without a message.
    int Listed(int mapped);
    void LfoToFilter(tovin4::EBuffer sound, tovin3::EBuffer synth);
    void SetOscillator(tovin4::EBuffer layer, tovin4::EBuffer sound, int bank, int category, int wave);
};

class CTovin4ExternConverter : public CTovin4BaseConverter {
public:
    using CTovin4BaseConverter::CTovin4BaseConverter;
    void Convert() override;
    void ConvertLayer(tovin4::EBuffer target, tovin3::EBuffer source, const std::string& section);
};

}  // namespace Programs::tovin4
