/*
 * Converts the two piano layers: their levels go to the common piano section, the rest to each
 * layer's own. Touch and equaliser values are remapped, and the stored sound hash is looked up for
 * the target model.
 */
#include <cstdint>

#include "programs/convert/SoundIdentification.h"
#include "programs/convert/ProgramConversion.h"
#include "programs/convert/tovin4/Tovin4Converters.h"

namespace Programs::tovin4 {

int MapPianoTouch(int v)
{
    switch (v) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
    case 3:
        return 2;
    default:
        return 1;
    }
}

// The bank sets how many equaliser values survive: up to 7 in bank 3, up to 5 in bank 2, up to 3
// in banks 0, 1, 4 and 5. A 6 therefore stays 6 in bank 3 but falls back to 0 in bank 2.
int MapPianoEq(int v, int bank)
{
    if (v > 7)
        return 0;
    switch (bank) {
    case 3:
        return v;
    case 2:
        return v < 6 ? v : 0;
    case 0:
    case 1:
    case 4:
    case 5:
        return v < 4 ? v : 0;
    default:
        return 0;
    }
}

void CTovin4PianoConverter::Convert()
{
    SetSection("Piano A");
    m_srcBuffer = tovin3::PianoA;
    CopyParam(PnoCom, Edt_PnoCom_kLayerLevelPnoA, tovin3::PianoA, tovin3::Param_Pno_kLevel, 4);
    SetSection("Piano B");
    m_srcBuffer = tovin3::PianoB;
    CopyParam(PnoCom, Edt_PnoCom_kLayerLevelPnoB, tovin3::PianoB, tovin3::Param_Pno_kLevel, 4);
    ConvertLayer(PnoA, tovin3::PianoA, "Piano A");
    ConvertLayer(PnoB, tovin3::PianoB, "Piano B");
}

void CTovin4PianoConverter::ConvertLayer(tovin4::EBuffer target, tovin3::EBuffer source, const std::string& section)
{
    SetSection(section);
    m_srcBuffer = source;
    m_tgtBuffer = target;
    CopyParamMapped(Edt_Pno_kKbZone, tovin3::Param_Pno_kKbZone, [this](int v) { return MapKbZone(v); });
    CopyParam(Edt_Pno_kOctaveShift, tovin3::Param_Pno_kOctaveShift);
    CopyParam(Edt_Pno_kPStickEnable, tovin3::Param_Pno_kPitchStickEnable);
    CopyParam(Edt_Pno_kSustainEnable, tovin3::Param_Pno_kSustainEnable);
    CopyParam(Edt_Pno_kBank, tovin3::Param_Pno_kBank);
    CopyParam(Edt_Pno_kEntry, tovin3::Param_Pno_kEntry);
    CopyParam(Edt_Pno_kVariation, tovin3::Param_Pno_kVariation);

    const int stored = GetParam(source, tovin3::Param_Pno_kNameHash_Private);
    int32_t hash = stored;
    std::string name;
    // An unidentified piano is only a remark with result 1. The hash is written in either case, so
    // the conversion goes on.
    if (IdentifyLibrarySound(hash, stored, kModelTovin4, name) == 1) {
        AddMessage("Unable to identify piano");
        RaiseResult(1);
    }
    SetParam(Edt_Pno_kNameHash_Private, hash);

    CopyParam(Edt_Pno_kAcoustic, tovin3::Param_Pno_kAcoustic);
    CopyParam(Edt_Pno_kPedalNoise, tovin3::Param_Pno_kPedalNoise);
    CopyParamMapped(Edt_Pno_kKbdTouch, tovin3::Param_Pno_kKbdTouch, MapPianoTouch);
    // The equaliser's limit depends on the bank, so the bank is read from the same source slot
    // before the mapping runs.
    const int bank = GetParam(source, tovin3::Param_Pno_kBank);
    CopyParamMapped(Edt_Pno_kEq, tovin3::Param_Pno_kEq, [bank](int v) { return MapPianoEq(v, bank); });
}

}  // namespace Programs::tovin4
