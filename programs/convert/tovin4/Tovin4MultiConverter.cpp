/*
 * Moves the settings shared by the whole program, such as transpose, clock, splits and rotor
 * state, and separately the extern settings of two synth layers. The first converter combines the
 * source's slot switches with each instrument's own switches into layer masks. The second uses the
 * same slot switches to decide whether a layer's extern switch is carried over. Both take their
 * decisions from the source alone, so neither needs the other's output.
 */
#include "programs/convert/tovin4/Tovin4Converters.h"

namespace Programs::tovin4 {

int MapLeslieSpeed(int v)
{
    return v == 3 ? 1 : 0;
}

void CTovin4MultiConverter::Convert()
{
    SetSection("Global");
    m_srcBuffer = tovin3::MultiCommon;
    m_tgtBuffer = MultiCom;
    CopyParam(Edt_Com_kTransposeEnable, tovin3::Param_Com_kTransposeEnable);
    CopyParam(Edt_Com_kTransposeValue, tovin3::Param_Com_kTransposeValue);
    CopyParam(Edt_Com_kMasterClockRate, tovin3::Param_Com_kMasterClockRate);
    ConvertSplits();

    // Only the target changes here; the copies below rely on ConvertSplits leaving MultiCommon as
    // the current source.
    m_tgtBuffer = OrgCom;
    CopyParam(Edt_OrgCom_kLeslieRotorAngle, tovin3::Param_Com_kLeslieRotorAngle);
    CopyParam(Edt_OrgCom_kLeslieHornAngle, tovin3::Param_Com_kLeslieHornAngle);
    CopyParam(Edt_OrgCom_kEffectsLeslieDrv, tovin3::Param_Effects_kLeslieDrv);
    CopyParamMapped(Edt_OrgCom_kEffectsLeslieSpeed, tovin3::Param_Effects_kLeslieSpeed, MapLeslieSpeed);

    ConvertPitchSticks();
    ConvertSectionEnable(OrgCom, tovin3::OrganA, tovin3::OrganB, Edt_Com_kSectionEnableOrg_I_private,
                         Edt_OrgCom_kLayerEnableOrg_I_private, Edt_OrgCom_kLayerFocusOrg_I_private,
                         tovin3::Param_Org_kEnable);
    ConvertSectionEnable(PnoCom, tovin3::PianoA, tovin3::PianoB, Edt_Com_kSectionEnablePno_I_private,
                         Edt_PnoCom_kLayerEnablePno_I_private, Edt_PnoCom_kLayerFocusPno_I_private,
                         tovin3::Param_Pno_kEnable);
    ConvertSectionEnable(SynCom, tovin3::SynthCommonA, tovin3::SynthCommonB, Edt_Com_kSectionEnableSyn_I_private,
                         Edt_SynCom_kLayerEnableSyn_I_private, Edt_SynCom_kLayerFocusSyn_I_private,
                         tovin3::Param_Syn_kEnable);
}

void CTovin4MultiConverter::ConvertSplits()
{
    m_srcBuffer = tovin3::MultiCommon;
    m_tgtBuffer = MultiCom;
    CopyParam(Edt_Com_kSplitEnabled, tovin3::Param_Spl_kEnable);
    CopyParam(Edt_Com_kSplitEnabledLow, tovin3::Param_Spl_kLowEnable);
    CopyParam(Edt_Com_kSplitEnabledMid, tovin3::Param_Spl_kMidEnable);
    CopyParam(Edt_Com_kSplitEnabledHigh, tovin3::Param_Spl_kHighEnable);
    CopyParam(Edt_Com_kSplitWidthLow, tovin3::Param_Spl_kLowWidth);
    CopyParam(Edt_Com_kSplitWidthMid, tovin3::Param_Spl_kMidWidth);
    CopyParam(Edt_Com_kSplitWidthHigh, tovin3::Param_Spl_kHighWidth);
    // Split positions count one higher in the target, so a stored 0 becomes 1. Widths and switches
    // keep their numbers.
    const auto plusOne = [](int v) { return v + 1; };
    CopyParamMapped(Edt_Com_kSplitPosLow, tovin3::Param_Spl_kLowPos, plusOne);
    CopyParamMapped(Edt_Com_kSplitPosMid, tovin3::Param_Spl_kMidPos, plusOne);
    CopyParamMapped(Edt_Com_kSplitPosHigh, tovin3::Param_Spl_kHighPos, plusOne);
}

void CTovin4MultiConverter::ConvertPitchSticks()
{
    CopyParam(OrgCom, Edt_OrgCom_kOrgPStickEnable, tovin3::MultiCommon, tovin3::Param_Com_kOrgPStickEnable);
    CopyParam(PnoA, Edt_Pno_kPStickEnable, tovin3::PianoA, tovin3::Param_Pno_kPitchStickEnable);
    CopyParam(PnoB, Edt_Pno_kPStickEnable, tovin3::PianoB, tovin3::Param_Pno_kPitchStickEnable);
    CopyParam(SynA, Edt_Syn_kPStickEnable, tovin3::SynthCommonA, tovin3::Param_Syn_kPitchStickEnable);
    CopyParam(SynB, Edt_Syn_kPStickEnable, tovin3::SynthCommonB, tovin3::Param_Syn_kPitchStickEnable);
    // The source holds one bend range for the program, so the three synth layers get the same
    // value. SynC is included although no pitch stick switch is copied for it.
    const int range = GetParam(tovin3::MultiCommon, tovin3::Param_Syn_kPitchStickRange);
    for (const tovin4::EBuffer layer : {SynA, SynB, SynC})
        SetParam(layer, Edt_Syn_kPitchStickRange, range);
}

// Builds a mask with bit 0 for slot A and bit 1 for slot B, where a layer counts only if its
// instrument and its slot are both on. With both instruments on and a slot value of 2, the mask is
// 3 & 2 = 2, so only layer B plays and the section is on. With only B's instrument on and a slot
// value of 1, it is 2 & 1 = 0 and the section is off.
void CTovin4MultiConverter::ConvertSectionEnable(tovin4::EBuffer common, tovin3::EBuffer sourceA,
                                                 tovin3::EBuffer sourceB, tovin4::EParam sectionEnable,
                                                 tovin4::EParam layerEnable, tovin4::EParam layerFocus,
                                                 tovin3::EParam sourceEnable)
{
    const int slots = GetParam(tovin3::MultiCommon, tovin3::Param_Com_kSlotEnable);
    const int a = GetParam(sourceA, sourceEnable);
    const int b = GetParam(sourceB, sourceEnable);
    const int mask = ((a == 1 ? 1 : 0) | (b == 1 ? 2 : 0)) & (slots & 0xFF);
    SetParam(common, layerEnable, mask);
    // The focus is the program's slot focus, carried over even when the mask leaves no layer on.
    SetParam(common, layerFocus, GetParam(tovin3::MultiCommon, tovin3::Param_Com_kSlotFocus));
    SetParam(MultiCom, sectionEnable, mask != 0 ? 1 : 0);
}

void CTovin4ExternConverter::Convert()
{
    ConvertLayer(SynA, tovin3::ExternA, "Synth A");
    ConvertLayer(SynB, tovin3::ExternB, "Synth B");
}

// Everything but the extern's own switch is copied unconditionally, so the layer keeps its extern
// settings even when the synth takes precedence.
void CTovin4ExternConverter::ConvertLayer(tovin4::EBuffer target, tovin3::EBuffer source, const std::string& section)
{
    SetSection(section);
    m_srcBuffer = source;
    m_tgtBuffer = target;
    CopyParam(Edt_Ext_kModWheelEnable, tovin3::Param_Ext_kModWheelEnable);
    CopyParam(Edt_Ext_kAftertouchEnable, tovin3::Param_Ext_kAftertouchEnable);
    CopyParam(Edt_Ext_kCtrlPedalEnable, tovin3::Param_Ext_kCtrlPedalEnable);
    CopyParam(Edt_Ext_kSwellPedalEnable, tovin3::Param_Ext_kSwellPedalEnable);
    CopyParam(Edt_Ext_kSendOnLoad, tovin3::Param_Ext_kSendOnLoadCC);
    CopyParam(Edt_Ext_kBCValue_LSB, tovin3::Param_Ext_kBCValue_LSB);
    CopyParam(Edt_Ext_kBCValue_MSB, tovin3::Param_Ext_kBCValue_MSB);
    CopyParam(Edt_Ext_kPCValue, tovin3::Param_Ext_kPCValue);
    CopyParam(Edt_Ext_kVolPedalEnable, tovin3::Param_Ext_kVolPedalEnable);
    // A layer plays either its synth or the extern.
    const int slots = GetParam(tovin3::MultiCommon, tovin3::Param_Com_kSlotEnable);
    const bool layerB = target == SynB;
    const int synth = GetParam(layerB ? tovin3::SynthCommonB : tovin3::SynthCommonA, tovin3::Param_Syn_kEnable);
    // The synth's switch is shifted to its slot's bit, so a synth in a switched-off slot does not
    // hold the extern back. For layer B with the synth on, a slot value of 3 gives 3 & 2 = 2 and
    // the extern switch is not copied; a slot value of 1 gives 0 and it is.
    if ((slots & (synth << (layerB ? 1 : 0))) == 0)
        CopyParam(Edt_Ext_kEnable, tovin3::Param_Ext_kEnable);
}

}  // namespace Programs::tovin4
