/*
 * Splits each source organ over several target sections: levels and vibrato type go to the common
 * section, zone and model to the layer, drawbars and percussion to two sections of their own. Of
 * the source's two presets per slot, only the focused one is carried over. A model, preset focus
 * or vibrato type outside its range stops the conversion.
 */
#include "programs/convert/tovin4/Tovin4Converters.h"

namespace Programs::tovin4 {

int CTovin4OrganConverter::WithinOrStop(int v, int max)
{
    if (v < 0 || v > max)
        FailQuietly();
    return v;
}

void CTovin4OrganConverter::Convert()
{
    SetSection("Organ A");
    CopyParam(OrgCom, Edt_OrgCom_kLayerLevelOrgA, tovin3::OrganA, tovin3::Param_Org_kLevel, 4);
    SetSection("Organ B");
    CopyParam(OrgCom, Edt_OrgCom_kLayerLevelOrgB, tovin3::OrganB, tovin3::Param_Org_kLevel, 4);
    ConvertLayer(OrgA_buf, tovin3::OrganA, "Organ A");
    ConvertLayer(OrgB_buf, tovin3::OrganB, "Organ B");
    ConvertPreset(OrgA_drawbar, OrgA_vibperc, tovin3::OrganA, tovin3::PresetIA, "Organ A");
    ConvertPreset(OrgB_drawbar, OrgB_vibperc, tovin3::OrganB, tovin3::PresetIB, "Organ B");
}

void CTovin4OrganConverter::ConvertLayer(tovin4::EBuffer target, tovin3::EBuffer source, const std::string& section)
{
    SetSection(section);
    m_srcBuffer = source;
    m_tgtBuffer = target;
    CopyParamMapped(Edt_Org_kKbZone, tovin3::Param_Org_kKbZone, [this](int v) { return MapKbZone(v); });
    CopyParam(Edt_Org_kOctaveShift, tovin3::Param_Org_kOctaveShift);
    CopyParam(Edt_Org_kSustainEnable, tovin3::Param_Org_kSustainEnable);
    CopyParamMapped(Edt_Org_kModel, tovin3::Param_Org_kModel, [this](int v) { return WithinOrStop(v, 4); });
}

void CTovin4OrganConverter::ConvertPreset(tovin4::EBuffer drawbars, tovin4::EBuffer vibPerc, tovin3::EBuffer organ,
                                          tovin3::EBuffer presetI, const std::string& section)
{
    SetSection(section);
    const int focus = GetParam(organ, tovin3::Param_Org_kPresetFocus);
    if (focus < 0 || focus > 3)
        FailQuietly();
    // Preset II follows preset I in both slots.
    const auto preset = static_cast<tovin3::EBuffer>(focus % 2 == 0 ? presetI : presetI + 1);
    m_srcBuffer = preset;
    m_tgtBuffer = drawbars;
    // Drawbars only; their modulations stay at the defaults.
    static constexpr int kDrawbarStride = Edt_Org_Preset_kDb2 - Edt_Org_Preset_kDb1;
    // One offset is applied to both enums in the loop, so their drawbar spacing must agree. The
    // loop also relies on that spacing being the same across all nine drawbars.
    static_assert(kDrawbarStride == tovin3::Param_Preset_kDb2 - tovin3::Param_Preset_kDb1);
    for (int n = 0; n < 9; ++n)
        CopyParam(static_cast<tovin4::EParam>(Edt_Org_Preset_kDb1 + n * kDrawbarStride),
                  static_cast<tovin3::EParam>(tovin3::Param_Preset_kDb1 + n * kDrawbarStride));
    m_tgtBuffer = vibPerc;
    CopyParam(Edt_Org_Preset_kVibratoEnable, tovin3::Param_Preset_kVibratoEnable);
    CopyParam(Edt_Org_Preset_kB3PercEnable, tovin3::Param_Preset_kB3PercEnable);
    CopyParam(Edt_Org_Preset_kB3PercHarmonic, tovin3::Param_Preset_kB3PercHarmonic);
    CopyParam(Edt_Org_Preset_kB3PercSpeed, tovin3::Param_Preset_kB3PercSpeed);
    CopyParam(Edt_Org_Preset_kB3PercLevel, tovin3::Param_Preset_kB3PercLevel);

    // The source has one vibrato type for both organs, while the target has one per model. Two
    // slots with the same model write the same value; different models write different parameters.
    m_srcBuffer = tovin3::MultiCommon;
    m_tgtBuffer = OrgCom;
    const int model = GetParam(organ, tovin3::Param_Org_kModel);
    struct SVibrato {
        tovin4::EParam m_param;
        int m_max;
    };
    // The row is chosen by model and also sets the limit: for model 1 a vibrato type of 2 is
    // copied, while 3 stops the conversion.
    static constexpr SVibrato kByModel[] = {
        {Edt_OrgCom_kVibratoTypeB3, 5}, {Edt_OrgCom_kVibratoTypeVox, 2}, {Edt_OrgCom_kVibratoTypeFarfisa, 3}};
    // Models 3 and 4 pass the check in ConvertLayer but have no row here, so no vibrato type is
    // written for them.
    if (model < 0 || model > 2)
        return;
    const SVibrato& v = kByModel[model];
    CopyParamMapped(v.m_param, tovin3::Param_Com_kOrgVibratoType, [this, &v](int x) { return WithinOrStop(x, v.m_max); });
}

}  // namespace Programs::tovin4
