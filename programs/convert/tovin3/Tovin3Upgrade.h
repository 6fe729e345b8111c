#pragma once
// The Tovin 3 upgrade: any program of major version 2 or 3 becomes a current
// 3.04 program. Earlier-layout programs are repaired in their own layout and
// carried over into the current one section by section.

#include <cstdint>
#include <string>

#include "programs/Tovin3.h"
#include "programs/Tovin3V2.h"
#include "programs/convert/ConverterBase.h"

namespace Programs {

// True when the archive now holds a 3.04 program in the current layout.
bool UpgradeTovin3Program(CArchive& archive, programConverter::SProgramReport& report, uint16_t flags);

// The repairs of 2.xx programs in their own layout. Reads throw int 1 for a
// parameter the payload does not hold.
void ApplyTovin3EarlierFixes(CArchive& archive, int major, int minor);

// to = from scaled from 0 .. 23 to 0 .. 127, rounded half away from zero.
void RescaleEolLevel(CArchive& archive, int section, int from, int to);

// Creates the report sections and, for major 2, replaces the archive by its
// current-layout carry-over. A failed carry-over throws SConverterFailure and
// leaves the archive as it was.
void CarryOverTovin3Program(CArchive& archive, int major, programConverter::SProgramReport& report,
                            uint16_t flags);

namespace tovin3 {

// v * 129 limited to 0 .. 16383.
int ScaleDelayRate(int v);

class CTovin3UpgradeConverter
    : public CConverterBaseStrict<tovin3::EBuffer, tovin3::EParam, tovin3v2::EBuffer, tovin3v2::EParam> {
public:
    CTovin3UpgradeConverter(CArchive& target, const CArchive& source, programConverter::SProgramReport& report,
                            uint16_t flags);

    void Convert() override { Run(); }
    void Run();

    void ConvertGlobal(tovin3::EBuffer target, tovin3v2::EBuffer source, const std::string& section);
    void ConvertPiano(tovin3::EBuffer target, tovin3v2::EBuffer source, const std::string& section);
    void ConvertOrgan(tovin3::EBuffer target, tovin3v2::EBuffer source, const std::string& section);
    void ConvertOrganPreset(tovin3::EBuffer target, tovin3v2::EBuffer source, const std::string& section);
    void ConvertSynth(tovin3::EBuffer target, tovin3v2::EBuffer source, tovin3::EBuffer commonTarget,
                      tovin3v2::EBuffer commonSource, const std::string& section);
    void ConvertExtern(tovin3::EBuffer target, tovin3v2::EBuffer source, const std::string& section);
    void ConvertEffects(tovin3::EBuffer target, tovin3v2::EBuffer source, const std::string& section);
    // The audio routing of a mixer section, copied by name.
    void ConvertMixer(tovin3::EBuffer target, tovin3v2::EBuffer source, const std::string& section);

private:
    void Select(tovin3::EBuffer target, tovin3v2::EBuffer source, const std::string& section);
};

}  // namespace tovin3

}  // namespace Programs
