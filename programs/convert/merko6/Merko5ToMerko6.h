#pragma once
// Merko 5 programs into Merko 6 programs: the family's value maps, its four
// converters and the driver that runs them.

#include <cstdint>
#include <string>

#include "programs/Merko5.h"
#include "programs/Merko6.h"
#include "programs/convert/ConverterBase.h"

namespace Programs::merko5ToMerko6 {

// Value maps: pure functions, products in double precision truncated toward zero.
int MapKbZone(int zone);         // 0 -> 0, 1 -> 2, 2 and 3 -> 1; -1 otherwise
int MapTimbre(int timbre);       // 1 .. 7 kept, else 0
int MapReverbType(int type);     // 0 .. 4 -> 1 .. 5, else 0
int MapReverbAmount(int amount); // x * 0.7
int MapCompressorAmount(int amount);  // min(127, x * 1.3)
int MapAmpType(int type);        // 0 -> 3, 1 -> 2, 2 -> 1, else 0
int MapPingPong(int v);          // 0 -> 0, else 3
int MapFeedback(int v);          // 1 -> 30, 2 -> 64, 3 -> 108, else 0
int MapVibratoRate(int rate);    // x * 127 / 60
int MapVibratoDelay(int delay);  // 0 -> 7, 1 -> 15, else 1
// The release of a positive envelope value 1 .. 60; -1 for any other.
int ReleaseForEnvelope(int value);

class CBaseConverter
    : public CConverterBaseStrict<merko6::EBuffer, merko6::EParam, merko5::EBuffer, merko5::EParam> {
public:
    using CConverterBaseStrict::CConverterBaseStrict;
};

// Layer switches, focus and split into the Merko 6 common sections.
class CMultiConverter : public CBaseConverter {
public:
    using CBaseConverter::CBaseConverter;
    void Convert() override;
};

class CPianoConverter : public CBaseConverter {
public:
    using CBaseConverter::CBaseConverter;
    void Convert() override;
    void ConvertSection(merko6::EBuffer target, merko5::EBuffer source, const std::string& name);
};

class CSynthConverter : public CBaseConverter {
public:
    using CBaseConverter::CBaseConverter;
    void Convert() override;
    void ConvertSection(merko6::EBuffer target, merko5::EBuffer source, const std::string& name);
};

// The shared effect units into the per-layer effect sections their source
// selectors name, and the reverb.
class CEffectConverter : public CBaseConverter {
public:
    using CBaseConverter::CBaseConverter;
    void Convert() override;
    void ConvertEffectGroup(int group);
    void ConvertMod1();
    void ConvertMod2();
    void ConvertDelay();
    void ConvertEqualizer();
    void ConvertAmpComp();
};

}  // namespace Programs::merko5ToMerko6

namespace Programs {

// 0 converted, 1 with remarks, 2 failed (also left in the report); a failed
// conversion leaves the target's header and version unstamped.
int ConvertMerko5ToMerko6(CArchive& target, CArchive& source, programConverter::SProgramReport& report,
                          uint16_t flags);

}  // namespace Programs
