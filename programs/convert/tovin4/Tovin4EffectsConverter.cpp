/*
 * Carries the effects of the two source slots into the target's organ, piano and synth effect
 * sections. For the four selectable effects, a routing step reads the slot's selector and sets the
 * current source and target sections, and a copy step then moves the group's values between them.
 * Reverb and compressor have no selector here and go to the organ and to the A and B layers of
 * piano and synth. The rotor comes last, because it may replace amplifier settings written by the
 * earlier copies.
 */
#include <tuple>
#include <utility>

#include "programs/convert/tovin4/Tovin4Converters.h"

namespace Programs::tovin4 {

namespace {

// Each table is indexed by the source type 0 .. 5 and holds the target type; a Mod 1 type of 3,
// for example, becomes 8.
constexpr int kMod1Types[6] = {0, 2, 5, 8, 6, 7};
constexpr int kMod2Types[6] = {0, 1, 3, 7, 4, 5};
constexpr int kAmpTypes[6] = {0, 1, 3, 5, 8, 9};
constexpr int kReverbTypes[6] = {4, 4, 6, 6, 8, 8};

// The rotor on a piano or synth becomes this amplifier.
constexpr int kRotorAmpType = 7;

// One row ties an effect's source switch and selector to its target switch and the copy method of
// its group, so a single loop can serve all four effects.
struct SRoutedEffect {
    const char* m_name;
    tovin3::EParam m_enable;
    tovin3::EParam m_selector;
    tovin4::EParam m_target;
    void (CTovin4EffectsConverter::*m_copy)();
};

}  // namespace

// Truncation turns 127 into 111 (from 111.76) and takes an amount of 1 down to 0.
int MapReverbAmount(int v)
{
    return static_cast<int>(static_cast<double>(v) * 0.88);
}

// A type without a table entry must stop the conversion here, before it is used as an index.
int CTovin4EffectsConverter::TypeOrStop(int v, const int (&table)[6])
{
    if (v < 0 || v > 5)
        FailQuietly();
    return table[v];
}

void CTovin4EffectsConverter::Convert()
{
    SetSection("Effects");
    const SRoutedEffect effects[] = {
        {"Mod 1", tovin3::Param_Effects_kFx1Enable, tovin3::Param_Effects_kFx1Src, Edt_Effects_kFx1Enable,
         &CTovin4EffectsConverter::CopyMod1},
        {"Mod 2", tovin3::Param_Effects_kFx2Enable, tovin3::Param_Effects_kFx2Src, Edt_Effects_kFx2Enable,
         &CTovin4EffectsConverter::CopyMod2},
        {"Delay", tovin3::Param_Effects_kDlyEnable, tovin3::Param_Effects_kDlySrc, Edt_Effects_kDlyEnable,
         &CTovin4EffectsConverter::CopyDelay},
        {"Amp", tovin3::Param_Effects_kAmpEnable, tovin3::Param_Effects_kAmpSrc, Edt_Effects_kAmpEnable,
         &CTovin4EffectsConverter::CopyAmp},
    };
    for (const SRoutedEffect& e : effects) {
        int orgEnable = 0;
        // Routing and copying alternate, because the copy works on whatever sections the last
        // routing left in m_srcBuffer and m_tgtBuffer.
        const bool a = RouteLayerEffect(e.m_target, e.m_enable, e.m_selector, tovin3::EffectsA, e.m_name, orgEnable);
        (this->*e.m_copy)();
        // The copy has just written the slot's stored switch into the organ section, so the routed
        // 0 or 1 is put back.
        if (a)
            SetParam(OrgFx, e.m_target, orgEnable);
        const bool b = RouteLayerEffect(e.m_target, e.m_enable, e.m_selector, tovin3::EffectsB, e.m_name, orgEnable);
        // When both slots point at the organ, the first copy has already placed the values that
        // count, so a second one is skipped. If neither slot is on, slot A's settings therefore
        // stay there, switched off.
        if (!(a && b)) {
            (this->*e.m_copy)();
            if (b)
                SetParam(OrgFx, e.m_target, orgEnable);
        }
    }

    struct SGlobal {
        tovin3::EParam m_enable;
        tovin4::EParam m_target;
        void (CTovin4EffectsConverter::*m_copy)();
    };
    const SGlobal globals[] = {
        {tovin3::Param_Effects_kRvbEnable, Edt_Effects_kRvbEnable, &CTovin4EffectsConverter::CopyReverb},
        {tovin3::Param_Effects_kCmpEnable, Edt_Effects_kCmpEnable, &CTovin4EffectsConverter::CopyCompressor},
    };
    for (const SGlobal& g : globals) {
        // The organ takes the group only from a slot that has it on; with both off, its section is
        // not written here.
        if (RouteGlobalEffect(g.m_target, g.m_enable)) {
            m_tgtBuffer = OrgFx;
            (this->*g.m_copy)();
        }
        // The layers take the group from their own slot whether it is on or off, and the stored
        // switch travels with the values. Both current sections are set anew for each layer, since
        // the organ's copy may have used others.
        const std::pair<tovin3::EBuffer, tovin4::EBuffer> layers[] = {
            {tovin3::EffectsA, PnoA_fx}, {tovin3::EffectsA, SynA_fx}, {tovin3::EffectsB, PnoB_fx}, {tovin3::EffectsB, SynB_fx}};
        for (const auto& [source, target] : layers) {
            m_srcBuffer = source;
            m_tgtBuffer = target;
            (this->*g.m_copy)();
        }
    }

    ConvertRotor();
    SetParam(SynCom, Edt_SynCom_kEffectsSectionModeSyn_private, 0);
    SetParam(PnoCom, Edt_PnoCom_kEffectsSectionModePno_private, 0);
}

// Selector 0 means the organ, 1 the piano and 2 the synth of the given slot. The organ has a
// single effects section, so for selector 0 both slots are examined and the values may come from
// the other one. With A off and B on, both on selector 0, the call for slot A picks B's values and
// sets orgEnable to 1.
bool CTovin4EffectsConverter::RouteLayerEffect(tovin4::EParam targetEnable, tovin3::EParam sourceEnable,
                                               tovin3::EParam selector, tovin3::EBuffer source,
                                               const std::string& name, int& orgEnable)
{
    const int r = GetParam(source, selector);
    if (r == 0) {
        const int selA = GetParam(tovin3::EffectsA, selector);
        const int selB = GetParam(tovin3::EffectsB, selector);
        const int enA = GetParam(tovin3::EffectsA, sourceEnable);
        const int enB = GetParam(tovin3::EffectsB, sourceEnable);
        const bool aOn = enA == 1 && selA == 0;
        const bool bOn = enB == 1 && selB == 0;
        if (aOn && bOn) {
            // Both slots' calls reach this branch and both choose slot A's values; reporting only
            // in slot A's call keeps the message from appearing twice.
            if (source == tovin3::EffectsA) {
                AddMessage("Applying " + name + " from Organ A");
                RaiseResult(1);
            }
            m_srcBuffer = tovin3::EffectsA;
            orgEnable = 1;
        } else if (aOn) {
            m_srcBuffer = tovin3::EffectsA;
            orgEnable = 1;
        } else if (bOn) {
            m_srcBuffer = tovin3::EffectsB;
            orgEnable = 1;
        } else {
            // Neither slot has it on for the organ: the slot's own, switched off.
            m_srcBuffer = source;
            orgEnable = 0;
        }
        SetParam(OrgFx, targetEnable, orgEnable);
        m_tgtBuffer = OrgFx;
        m_routed = true;
        return true;
    }
    if (r == 1 || r == 2) {
        const bool slotA = source == tovin3::EffectsA;
        m_tgtBuffer = r == 1 ? (slotA ? PnoA_fx : PnoB_fx) : (slotA ? SynA_fx : SynB_fx);
        m_srcBuffer = source;
        m_routed = true;
        // This copy names no sections, so it must come after the current source and target are
        // set.
        CopyParam(targetEnable, sourceEnable);
        return false;
    }
    Fail("Incorrect Src selected for " + name);
}

// Slot A is tested first, so its settings win when both slots are on. Only the source section is
// chosen; the caller must set the target before copying.
bool CTovin4EffectsConverter::RouteGlobalEffect(tovin4::EParam targetEnable, tovin3::EParam sourceEnable)
{
    const int a = GetParam(tovin3::EffectsA, sourceEnable);
    const int b = GetParam(tovin3::EffectsB, sourceEnable);
    if (a == 1)
        m_srcBuffer = tovin3::EffectsA;
    else if (b == 1)
        m_srcBuffer = tovin3::EffectsB;
    else
        return false;
    SetParam(OrgFx, targetEnable, 1);
    return true;
}

void CTovin4EffectsConverter::CopyMod1()
{
    if (!m_routed)
        FailQuietly();
    CopyParam(Edt_Effects_kFx1Enable, tovin3::Param_Effects_kFx1Enable);
    CopyParamMapped(Edt_Effects_kFx1Type, tovin3::Param_Effects_kFx1Type,
                    [this](int v) { return TypeOrStop(v, kMod1Types); });
    CopyParam(Edt_Effects_kFx1ClkEnable, tovin3::Param_Effects_kFx1ClkEnable);
    CopyParam(Edt_Effects_kFx1RateClkDiv, tovin3::Param_Effects_kFx1RateClkDiv, 4);
    CopyParam(Edt_Effects_kFx1Amt, tovin3::Param_Effects_kFx1Amt, 4);
}

void CTovin4EffectsConverter::CopyMod2()
{
    if (!m_routed)
        FailQuietly();
    CopyParam(Edt_Effects_kFx2Enable, tovin3::Param_Effects_kFx2Enable);
    CopyParamMapped(Edt_Effects_kFx2Type, tovin3::Param_Effects_kFx2Type,
                    [this](int v) { return TypeOrStop(v, kMod2Types); });
    CopyParam(Edt_Effects_kFx2Rate, tovin3::Param_Effects_kFx2Rate);
    CopyParam(Edt_Effects_kFx2Amt, tovin3::Param_Effects_kFx2Amt, 4);
}

void CTovin4EffectsConverter::CopyDelay()
{
    if (!m_routed)
        FailQuietly();
    CopyParam(Edt_Effects_kDlyEnable, tovin3::Param_Effects_kDlyEnable);
    CopyParam(Edt_Effects_kDlyClkEnable, tovin3::Param_Effects_kDlyClkEnable);
    CopyParam(Edt_Effects_kDlyRateClkDiv, tovin3::Param_Effects_kDlyRateClkDiv, 4);
    CopyParam(Edt_Effects_kDlyMix, tovin3::Param_Effects_kDlyMix, 4);
    CopyParam(Edt_Effects_kDlyFbkPingPong, tovin3::Param_Effects_kDlyPingPong);
    CopyParam(Edt_Effects_kDlyFbkFilt, tovin3::Param_Effects_kDlyFltType);
    CopyParam(Edt_Effects_kDlyFbkAmt, tovin3::Param_Effects_kDlyFeedback);
    CopyParam(Edt_Effects_kDlyMode, tovin3::Param_Effects_kDlyMode);
}

void CTovin4EffectsConverter::CopyAmp()
{
    if (!m_routed)
        FailQuietly();
    CopyParam(Edt_Effects_kAmpEnable, tovin3::Param_Effects_kAmpEnable);
    CopyParamMapped(Edt_Effects_kAmpTypeNew, tovin3::Param_Effects_kAmpType,
                    [this](int v) { return TypeOrStop(v, kAmpTypes); });
    CopyParam(Edt_Effects_kAmpTreble, tovin3::Param_Effects_kAmpTreble);
    CopyParam(Edt_Effects_kAmpMid, tovin3::Param_Effects_kAmpMid);
    CopyParam(Edt_Effects_kAmpBass, tovin3::Param_Effects_kAmpBass);
    CopyParam(Edt_Effects_kAmpMidFreq, tovin3::Param_Effects_kAmpMidFreq, 4);
    CopyParam(Edt_Effects_kAmpDrive, tovin3::Param_Effects_kAmpDrive, 4);
}

void CTovin4EffectsConverter::CopyReverb()
{
    CopyParam(Edt_Effects_kRvbEnable, tovin3::Param_Effects_kRvbEnable);
    // Types join in pairs: 0 and 1 become 4, 2 and 3 become 6, 4 and 5 become 8. The layers are
    // copied even with the reverb off, so a type outside 0 .. 5 stops the conversion then too.
    CopyParamMapped(Edt_Effects_kRvbType, tovin3::Param_Effects_kRvbType,
                    [this](int v) { return TypeOrStop(v, kReverbTypes); });
    CopyParamMapped(Edt_Effects_kRvbAmt, tovin3::Param_Effects_kRvbAmt, MapReverbAmount, 4);
    // A stored 1 becomes colour 2 and any other value colour 0; colour 1 is not produced.
    CopyParamMapped(Edt_Effects_kRvbColor, tovin3::Param_Effects_kRvbBright, [](int v) { return v == 1 ? 2 : 0; });
}

void CTovin4EffectsConverter::CopyCompressor()
{
    CopyParam(Edt_Effects_kCmpEnable, tovin3::Param_Effects_kCmpEnable);
    CopyParam(Edt_Effects_kCmpAmt, tovin3::Param_Effects_kCmpAmt);
    CopyParamMapped(Edt_Effects_kCmpResponse, tovin3::Param_Effects_kCmpResponse, [](int v) { return v == 0 ? 0 : 1; });
}

// One organ switch serves both slots, so it comes on as soon as either slot has its rotor on with
// selector 0. With A on selector 1 and B on selector 0, both switched on, the organ's rotor is on,
// slot A is reported with result 1, and PnoA_fx also gets the rotor amplifier.
void CTovin4EffectsConverter::ConvertRotor()
{
    const int enA = GetParam(tovin3::EffectsA, tovin3::Param_Effects_kLeslieEnable);
    const int enB = GetParam(tovin3::EffectsB, tovin3::Param_Effects_kLeslieEnable);
    const int selA = GetParam(tovin3::EffectsA, tovin3::Param_Effects_kLeslieSrc);
    const int selB = GetParam(tovin3::EffectsB, tovin3::Param_Effects_kLeslieSrc);
    const bool a = enA == 1;
    const bool b = enB == 1;
    const bool organ = (a && selA == 0) || (b && selB == 0);
    if (organ) {
        if (a && selA != 0) {
            AddMessage("Enabling rotor on Organ A");
            RaiseResult(1);
        }
        if (b && selB != 0) {
            AddMessage("Enabling rotor on Organ B");
            RaiseResult(1);
        }
    }
    SetParam(OrgCom, Edt_OrgCom_kEffectsLeslieEnable, organ ? 1 : 0);
    const std::tuple<bool, int, tovin4::EBuffer, tovin4::EBuffer> slots[] = {{a, selA, PnoA_fx, SynA_fx},
                                                                            {b, selB, PnoB_fx, SynB_fx}};
    for (const auto& [on, selector, piano, synth] : slots) {
        // Selector 0 is already covered by the organ switch. Other values outside 1 and 2 are
        // passed over here, where the routing of the other effects would fail.
        if (!on || (selector != 1 && selector != 2))
            continue;
        const tovin4::EBuffer target = selector == 1 ? piano : synth;
        // Only the switch and the type are replaced; tone and drive values that CopyAmp put in
        // this section stay as they are.
        SetParam(target, Edt_Effects_kAmpEnable, 1);
        SetParam(target, Edt_Effects_kAmpTypeNew, kRotorAmpType);
    }
}

}  // namespace Programs::tovin4
