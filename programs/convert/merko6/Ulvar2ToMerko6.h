#pragma once
// Ulvar 2 programs into Merko 6 programs: a copy between sections of the same
// name, but for the split position, the effect switches, the piano's acoustic
// flag and the synth envelope.

#include <cstdint>
#include <string>

#include "programs/Merko6.h"
#include "programs/Ulvar2.h"
#include "programs/convert/ConverterBase.h"

namespace Programs::ulvar2ToMerko6 {

class CBaseConverter
    : public CConverterBaseStrict<merko6::EBuffer, merko6::EParam, ulvar2::EBuffer, ulvar2::EParam> {
public:
    using CConverterBaseStrict::CConverterBaseStrict;
};

class CMultiConverter : public CBaseConverter {
public:
    using CBaseConverter::CBaseConverter;
    void Convert() override;
};

class CPianoConverter : public CBaseConverter {
public:
    using CBaseConverter::CBaseConverter;
    void Convert() override;
    void ConvertSection(merko6::EBuffer target, ulvar2::EBuffer source, const std::string& name);
};

class CSynthConverter : public CBaseConverter {
public:
    using CBaseConverter::CBaseConverter;
    void Convert() override;
    void ConvertSection(merko6::EBuffer target, ulvar2::EBuffer source, const std::string& name);
};

class CEffectConverter : public CBaseConverter {
public:
    using CBaseConverter::CBaseConverter;
    void Convert() override;
    void ConvertSection(merko6::EBuffer target, ulvar2::EBuffer source);
};

}  // namespace Programs::ulvar2ToMerko6

namespace Programs {

// Upgrades the source to 1.02 first: 5, with the report untouched, when it
// cannot be upgraded. Otherwise 0, 1 or 2 as the Merko 5 driver.
int ConvertUlvar2ToMerko6(CArchive& target, CArchive& source, programConverter::SProgramReport& report,
                          uint16_t flags);

}  // namespace Programs
