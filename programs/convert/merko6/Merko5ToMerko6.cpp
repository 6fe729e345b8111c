/*
 * Turns a Merko 5 program into a Merko 6 one by moving parameters section by section, some
 * unchanged and others through small value maps and tables. The driver builds four converters over
 * the same two archives and report, runs them together and stamps the target only when that run
 * completes. The short copy calls name parameters but no sections, so the source and target
 * buffers must be set before them. Shared effect units are also routed: the source selector of
 * each decides which piano or synth layers receive its settings.
 */
#include "programs/convert/merko6/Merko5ToMerko6.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "programs/convert/merko6/Merko6Target.h"

namespace Programs::merko5ToMerko6 {

namespace m5 = merko5;
namespace m6 = merko6;

// Zones 2 and 3 share one target value, so the source zone cannot be recovered from the result.
int MapKbZone(int zone)
{
    switch (zone) {
    case 0:
        return 0;
    case 1:
        return 2;
    case 2:
    case 3:
        return 1;
    default:
        return -1;
    }
}

int MapTimbre(int timbre)
{
    return timbre >= 1 && timbre <= 7 ? timbre : 0;
}

// The shift by one keeps 0 for types outside the range, so source type 0 (which gives 1) stays
// distinct from an unknown one.
int MapReverbType(int type)
{
    return type >= 0 && type <= 4 ? type + 1 : 0;
}

// The fraction is dropped, not rounded: 127 gives 88.9 and so 88.
int MapReverbAmount(int amount)
{
    return static_cast<int>(std::trunc(amount * 0.7));
}

// The limit applies before the fraction is dropped: 97 gives 126.1 and so 126, while 98 gives
// 127.4 and is held at 127.
int MapCompressorAmount(int amount)
{
    return static_cast<int>(std::trunc(std::min(127.0, amount * 1.3)));
}

// ConvertAmpComp handles type 4 as the compressor before it gets here, so from there the default
// serves type 3 and unknown types.
int MapAmpType(int type)
{
    switch (type) {
    case 0:
        return 3;
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

int MapPingPong(int v)
{
    return v == 0 ? 0 : 3;
}

int MapFeedback(int v)
{
    switch (v) {
    case 1:
        return 30;
    case 2:
        return 64;
    case 3:
        return 108;
    default:
        return 0;
    }
}

// Rate 30 gives 63.5 and so 63, and 60 gives exactly 127. Nothing limits the result, so it stays
// within 127 only for rates up to 60.
int MapVibratoRate(int rate)
{
    return static_cast<int>(std::trunc(rate * 127.0 / 60.0));
}

int MapVibratoDelay(int delay)
{
    return delay == 0 ? 7 : delay == 1 ? 15 : 1;
}

// The table starts at value 1, hence the index of value minus one: 1 gives 5 and 60 gives 127. The
// synth converter takes a negative answer as a failure, so no entry may be negative.
int ReleaseForEnvelope(int value)
{
    // Value 40 gives 70 as the instrument's own table has it.
    static constexpr int kRelease[60] = {
        5,  11, 17, 20, 25, 28, 32,  34,  37,  39,  41,  42,  44,  46,  48,  49,  50,  52,  53,  55,
        56, 57, 58, 60, 61, 62, 63,  64,  66,  67,  69,  70,  71,  72,  74,  75,  77,  78,  80,  70,
        81, 82, 83, 84, 86, 87, 89,  91,  93,  96,  98,  99,  102, 105, 107, 110, 112, 115, 123, 127,
    };
    return value >= 1 && value <= 60 ? kRelease[value - 1] : -1;
}

namespace {

// One parameter carried over without a value map. The target comes first, in the same order as the
// arguments of CopyParam.
struct SMerko5Copy {
    m6::EParam m_target;
    m5::EParam m_source;
};

// Used for both piano layers; a parameter whose value needs mapping belongs in ConvertSection
// instead.
constexpr SMerko5Copy kPianoCopies[] = {
    {m6::Edt_Pno_kLayerLevel, m5::Edt_Pno_kLevel},
    {m6::Edt_Pno_kOctaveShift, m5::Edt_Pno_kOctaveShift},
    {m6::Edt_Pno_kBank, m5::Edt_Pno_kBank},
    {m6::Edt_Pno_kEntry, m5::Edt_Pno_kEntry},
    {m6::Edt_Pno_kVariation, m5::Edt_Pno_kVariation},
    {m6::Edt_Pno_kNameHash_Private, m5::Edt_Pno_kNameHash_Private},
    {m6::Edt_Pno_kSustainPedalEnable, m5::Edt_Pno_kSustainEnable},
    {m6::Edt_Pno_kVolumePedalEnable, m5::Edt_Pno_kControlEnable},
    {m6::Edt_Pno_kAcoustic, m5::Edt_Pno_kAcoustic},
    {m6::Edt_Pno_kKbdTouch, m5::Edt_Pno_kKbdTouch},
    {m6::Edt_Pno_kPedalNoise, m5::Edt_Pno_kPedalNoise},
    {m6::Edt_Pno_kDynComp, m5::Edt_Pno_kDynComp_revB},
};

constexpr SMerko5Copy kSynthCopies[] = {
    {m6::Edt_Syn_kLayerLevel, m5::Edt_Syn_kLevel},
    {m6::Edt_Syn_kOctaveShift, m5::Edt_Syn_kOctaveShift},
    {m6::Edt_Syn_kSustainPedalEnable, m5::Edt_Syn_kSustainEnable},
    {m6::Edt_Syn_kVolumePedalEnable, m5::Edt_Syn_kControlEnable},
    {m6::Edt_Syn_kAmpEnvAtk, m5::Edt_Syn_kAmpEnvAtc},
    {m6::Edt_Syn_kDynamics, m5::Edt_Syn_kDynamics},
    {m6::Edt_Syn_kOscUnison, m5::Edt_Syn_kUnison},
    {m6::Edt_Syn_kVibAmt, m5::Edt_Syn_kVibratoAmt},
    {m6::Edt_Syn_kVibMode, m5::Edt_Syn_kVibratoSrc},
    {m6::Edt_Syn_kVoiceMode, m5::Edt_Syn_kVoiceMode_revB},
    {m6::Edt_Syn_kGlideRate, m5::Edt_Syn_kGlideRate_revB},
};

// Mod 1: Merko 6 type and amount by Merko 5 type; amount -1 is not written.
constexpr int kMod1[8][2] = {{0, 64}, {0, 96}, {0, 127}, {1, 64}, {1, 127}, {1, 127}, {4, -1}, {5, -1}};

// Mod 2: type, amount when not deep, amount when deep, mono, by Merko 5 type 0 .. 5.
constexpr int kMod2[6][4] = {{0, 60, 40, 1}, {1, 60, 40, 1}, {2, 60, 40, 1},
                             {3, 64, 32, 0}, {3, 127, 96, 0}, {5, 60, 40, 1}};

// Ties a shared effect unit to its selector, its switch and the method that writes it. The name
// appears in the message about a bad selector.
struct SEffectUnit {
    const char* m_name;
    m5::EParam m_selector;
    m5::EParam m_enable;
    void (CEffectConverter::*m_convert)();
};

// The order here settles which bad selector is reported first; the conversions themselves follow
// the order of the route map.
const SEffectUnit kEffectUnits[] = {
    {"Mod 1", m5::Edt_Effects_kFx1Src, m5::Edt_Effects_kFx1Enable, &CEffectConverter::ConvertMod1},
    {"Mod 2", m5::Edt_Effects_kFx2Src, m5::Edt_Effects_kFx2Enable, &CEffectConverter::ConvertMod2},
    {"Delay", m5::Edt_Effects_kDlySrc, m5::Edt_Effects_kDlyEnable, &CEffectConverter::ConvertDelay},
    {"Equalizer", m5::Edt_Effects_kEqlSrc, m5::Edt_Effects_kEqlEnable, &CEffectConverter::ConvertEqualizer},
    {"Amp/Comp", m5::Edt_Effects_kSpkSrc, m5::Edt_Effects_kSpkEnable, &CEffectConverter::ConvertAmpComp},
};

// The two layer sections that a group's units are written to, and the section and parameter of its
// effects mode flag.
struct SEffectGroup {
    m6::EBuffer m_slotA;
    m6::EBuffer m_slotB;
    m6::EBuffer m_flagSection;
    m6::EParam m_flag;
};

// Indexed by the group number given to ConvertEffectGroup: 0 is piano, 1 is synth.
constexpr SEffectGroup kEffectGroups[2] = {
    {m6::PnoFxA, m6::PnoFxB, m6::PnoCom, m6::Edt_PnoCom_kEffectsSectionModePno_private},
    {m6::SynFxA, m6::SynFxB, m6::SynCom, m6::Edt_SynCom_kEffectsSectionModeSyn_private},
};

}  // namespace

void CMultiConverter::Convert()
{
    SetSection("Global");
    m_srcBuffer = m5::MultiCom;
    // One source section feeds three target sections, so the target buffer changes before each
    // batch of copies. A copy moved across one of these switches would be addressed to the wrong
    // section.
    m_tgtBuffer = m6::PnoCom;
    CopyParam(m6::Edt_PnoCom_kLayerEnable_private, m5::Edt_Com_kSlotPnoEnable);
    CopyParam(m6::Edt_PnoCom_kLayerFocus_private, m5::Edt_Com_kSlotPnoFocus);
    m_tgtBuffer = m6::SynCom;
    CopyParam(m6::Edt_SynCom_kLayerEnable_private, m5::Edt_Com_kSlotSynEnable);
    CopyParam(m6::Edt_SynCom_kLayerFocus_private, m5::Edt_Com_kSlotSynFocus);
    m_tgtBuffer = m6::MultiCom;
    // Positions move up by one and stop at 8: 0 gives 1, while 7 and 8 both give 8. The sum is
    // made in 64 bits.
    const int64_t position = GetParam(m5::MultiCom, m5::Edt_Com_kSplPos);
    SetParam(m6::Edt_Com_kSplitPosition, static_cast<int>(std::min<int64_t>(position + 1, 8)));
    CopyParam(m6::Edt_Com_kSplitWidth, m5::Edt_Com_kSplWidth);
    CopyParamMapped(m6::Edt_Com_kSplitEnable, m5::Edt_Com_kSplMode, MapIsOne);
}

void CPianoConverter::Convert()
{
    ConvertSection(m6::PnoA, m5::PianoA, "Piano A");
    ConvertSection(m6::PnoB, m5::PianoB, "Piano B");
}

void CPianoConverter::ConvertSection(merko6::EBuffer target, merko5::EBuffer source, const std::string& name)
{
    SetSection(name);
    m_srcBuffer = source;
    m_tgtBuffer = target;
    for (const SMerko5Copy& row : kPianoCopies)
        CopyParam(row.m_target, row.m_source);
    CopyParamMapped(m6::Edt_Pno_kKbdZone, m5::Edt_Pno_kKbZone, MapKbZone);
    CopyParamMapped(m6::Edt_Pno_kEq, m5::Edt_Pno_kTimbre, MapTimbre);
}

void CSynthConverter::Convert()
{
    ConvertSection(m6::SynA, m5::SynthA, "Synth A");
    ConvertSection(m6::SynB, m5::SynthB, "Synth B");
}

void CSynthConverter::ConvertSection(merko6::EBuffer target, merko5::EBuffer source, const std::string& name)
{
    SetSection(name);
    m_srcBuffer = source;
    m_tgtBuffer = target;
    for (const SMerko5Copy& row : kSynthCopies)
        CopyParam(row.m_target, row.m_source);
    CopyParamMapped(m6::Edt_Syn_kVibRate, m5::Edt_Syn_kVibratoRate, MapVibratoRate);
    CopyParamMapped(m6::Edt_Syn_kVibDly, m5::Edt_Syn_kVibratoDly, MapVibratoDelay);
    CopyParam(m6::Edt_Syn_kSmpNameHash_Private, m5::Edt_Syn_kSmpNameHash_Private);

    // One signed source value feeds both decay and release. Above zero, decay stays at 127 and the
    // release table is used, so 10 gives decay 127 and release 39. Below zero, decay is scaled
    // down and the release comes from the shared map.
    const int c = GetParam(source, m5::Edt_Syn_kAmpEnvDcyRls);
    // Zero is covered by neither map, so fixed values are written, and the report gets a message
    // and result 1.
    if (c == 0) {
        SetParam(m6::Edt_Syn_kAmpEnvDecay, 127);
        SetParam(m6::Edt_Syn_kAmpEnvRelease, 59);
        AddMessage("Unable to map envelope release");
        RaiseResult(1);
    } else {
        // Positive values take the release table, negative ones the shared map;
        // values that neither covers (a damaged file) fail.
        const int release = c > 0 ? ReleaseForEnvelope(c) : MapEnvelopeRelease(c);
        // Both maps answer a negative number when they have no release, so this check has to come
        // before the two values are written.
        if (release < 0)
            Fail("Delay time calculation out of range");
        // Multiplying before dividing matters in whole numbers: -30 gives 30 * 127 / 60 = 63,
        // where dividing first would give 0. A value of -60 gives 0.
        SetParam(m6::Edt_Syn_kAmpEnvDecay, c > 0 ? 127 : (60 + c) * 127 / 60);
        SetParam(m6::Edt_Syn_kAmpEnvRelease, release);
    }
    CopyParamMapped(m6::Edt_Syn_kKbdZone, m5::Edt_Syn_kKbZone, MapKbZone);
}

void CEffectConverter::Convert()
{
    SetSection("Effects");
    m_srcBuffer = m5::Effects;
    ConvertEffectGroup(0);
    ConvertEffectGroup(1);
    // ConvertEffectGroup leaves the target buffer on a layer's section, so it must be set again
    // before the common reverb settings are copied.
    m_tgtBuffer = m6::MultiCom;
    CopyParam(m6::Edt_Com_kEffectsRvbEnable, m5::Edt_Effects_kRvbEnable);
    CopyParam(m6::Edt_Com_kEffectsRvbColor, m5::Edt_Effects_kRvbColor);
    CopyParam(m6::Edt_Com_kEffectsRvbChorale, m5::Edt_Effects_kRvbChorale);
    CopyParamMapped(m6::Edt_Com_kEffectsRvbType, m5::Edt_Effects_kRvbType, MapReverbType);
    // The source has a single reverb amount, so all four layer sections receive the same mapped
    // value.
    for (const m6::EBuffer section : {m6::PnoFxA, m6::PnoFxB, m6::SynFxA, m6::SynFxB})
        CopyParamMapped(section, m6::Edt_Effects_kRvbAmt, m5::Effects, m5::Edt_Effects_kRvbAmt, MapReverbAmount);
}

// Works in two passes: the first checks every unit's selector and collects the routes of this
// group, the second writes the units. No unit is written until all selectors have passed.
void CEffectConverter::ConvertEffectGroup(int group)
{
    struct SEffectRoute {
        int m_slot;  // 0 A, 1 B, 2 both
        bool m_enabled;
        const SEffectUnit* m_unit;
    };
    // Keyed by the selector's parameter number: Delay, Equalizer, Mod 1, Mod 2, Amp/Comp.
    std::map<int, SEffectRoute> routes;
    // Selectors 0 to 2 belong to the piano group and 3 to 5 to the synth group, each meaning slot
    // A, B or both. Selector 4, for example, is skipped for group 0 and becomes slot 1, synth B,
    // for group 1.
    for (const SEffectUnit& unit : kEffectUnits) {
        const int selector = GetParam(m5::Effects, unit.m_selector);
        const bool enabled = GetParam(m5::Effects, unit.m_enable) != 0;
        if (selector >= 0 && selector <= 2) {
            if (group == 0)
                routes[unit.m_selector] = {selector, enabled, &unit};
        } else if (selector >= 3 && selector <= 5) {
            if (group == 1)
                routes[unit.m_selector] = {selector - 3, enabled, &unit};
        } else if (selector == 6) {
            // Selector 6 reaches both slots in either group, so over the two calls the unit is
            // written to four sections.
            routes[unit.m_selector] = {2, enabled, &unit};
        } else {
            std::string message = "Incorrect Src selected for ";
            message += unit.m_name;
            AddMessage(message);
            RaiseResult(2);
            // Leaves the group with its flag and units unwritten, even when the bad selector
            // belongs to a unit of the other group.
            return;
        }
    }
    const SEffectGroup& g = kEffectGroups[group];
    // The flag is set when no enabled unit goes to just one slot. Disabled units do not count, and
    // a group with no routes at all also gets the flag.
    if (std::none_of(routes.begin(), routes.end(),
                     [](const auto& r) { return r.second.m_slot != 2 && r.second.m_enabled; }))
        SetParam(g.m_flagSection, g.m_flag, 1);
    // Slot 2 passes both tests below, so such a unit is converted twice, once per layer section.
    // The unit methods rely on the target buffer chosen here.
    for (const auto& [selector, route] : routes) {
        if (route.m_slot != 1) {
            m_tgtBuffer = g.m_slotA;
            (this->*route.m_unit->m_convert)();
        }
        if (route.m_slot != 0) {
            m_tgtBuffer = g.m_slotB;
            (this->*route.m_unit->m_convert)();
        }
    }
}

void CEffectConverter::ConvertMod1()
{
    CopyParam(m6::Edt_Effects_kFx1Enable, m5::Edt_Effects_kFx1Enable);
    CopyParam(m6::Edt_Effects_kFx1Rate, m5::Edt_Effects_kFx1Rate);
    CopyParam(m6::Edt_Effects_kFx1PedalEnable, m5::Edt_Effects_kFx1PedCtrl);
    const int type = GetParam(m5::Effects, m5::Edt_Effects_kFx1Type);
    // An unknown type keeps the switch, rate and pedal setting copied above but leaves type and
    // amount unwritten.
    if (type < 0 || type > 7)
        return;
    SetParam(m6::Edt_Effects_kFx1Type, kMod1[type][0]);
    if (kMod1[type][1] >= 0)
        SetParam(m6::Edt_Effects_kFx1Amt, kMod1[type][1]);
}

void CEffectConverter::ConvertMod2()
{
    CopyParam(m6::Edt_Effects_kFx2Enable, m5::Edt_Effects_kFx2Enable);
    const bool deep = GetParam(m5::Effects, m5::Edt_Effects_kFx2Deep) != 0;
    const int type = GetParam(m5::Effects, m5::Edt_Effects_kFx2Type);
    // Leaving here also skips the rate and mono settings, so only the switch is carried over for
    // an unknown type.
    if (type < 0 || type > 5)
        return;
    SetParam(m6::Edt_Effects_kFx2Type, kMod2[type][0]);
    // The deep switch has no target parameter here and only picks the amount column: type 4 gives
    // 127 without it and 96 with it.
    SetParam(m6::Edt_Effects_kFx2Amt, kMod2[type][deep ? 2 : 1]);
    CopyParam(m6::Edt_Effects_kFx2Rate, m5::Edt_Effects_kFx2Rate);
    SetParam(m6::Edt_Effects_kFx2Mono, kMod2[type][3]);
}

void CEffectConverter::ConvertDelay()
{
    CopyParam(m6::Edt_Effects_kDlyEnable, m5::Edt_Effects_kDlyEnable);
    CopyParam(m6::Edt_Effects_kDlyRate, m5::Edt_Effects_kDlyRate);
    CopyParam(m6::Edt_Effects_kDlyMix, m5::Edt_Effects_kDlyMix);
    CopyParamMapped(m6::Edt_Effects_kDlyPingPong, m5::Edt_Effects_kDlyPingPong, MapPingPong);
    CopyParamMapped(m6::Edt_Effects_kDlyFeedback, m5::Edt_Effects_kDlyFeedback, MapFeedback);
    // The flag lives in the common section, so it is addressed explicitly and not through the
    // current target buffer. Repeated calls for several layers write the same value.
    const bool global = GetParam(m5::Effects, m5::Edt_Effects_kDlySrc) == 6;
    SetParam(m6::MultiCom, m6::Edt_Com_kEffectsDlyGlobal, global ? 1 : 0);
}

void CEffectConverter::ConvertEqualizer()
{
    CopyParam(m6::Edt_Effects_kEqEnable, m5::Edt_Effects_kEqlEnable);
    CopyParam(m6::Edt_Effects_kEqTreble, m5::Edt_Effects_kEqlTreble);
    CopyParam(m6::Edt_Effects_kEqMid, m5::Edt_Effects_kEqlMidGain);
    CopyParam(m6::Edt_Effects_kEqBass, m5::Edt_Effects_kEqlBass);
    CopyParam(m6::Edt_Effects_kEqMidFreq, m5::Edt_Effects_kEqlMidFreq);
    const bool global = GetParam(m5::Effects, m5::Edt_Effects_kEqlSrc) == 6;
    SetParam(m6::MultiCom, m6::Edt_Com_kEffectsEqGlobal, global ? 1 : 0);
}

void CEffectConverter::ConvertAmpComp()
{
    // Source type 4 is written as the target's compressor and any other type as its amp. Only the
    // chosen unit's parameters are written, and the same source amount serves as compressor amount
    // or amp drive.
    if (GetParam(m5::Effects, m5::Edt_Effects_kSpkType) == 4) {
        CopyParam(m6::Edt_Effects_kCmpEnable, m5::Edt_Effects_kSpkEnable);
        CopyParamMapped(m6::Edt_Effects_kCmpAmt, m5::Edt_Effects_kSpkAmt, MapCompressorAmount);
    } else {
        CopyParamMapped(m6::Edt_Effects_kAmpType, m5::Edt_Effects_kSpkType, MapAmpType);
        CopyParam(m6::Edt_Effects_kAmpEnable, m5::Edt_Effects_kSpkEnable);
        CopyParam(m6::Edt_Effects_kAmpDrive, m5::Edt_Effects_kSpkAmt);
    }
}

}  // namespace Programs::merko5ToMerko6

namespace Programs {

int ConvertMerko5ToMerko6(CArchive& target, CArchive& source, programConverter::SProgramReport& report,
                          uint16_t flags)
{
    using namespace merko5ToMerko6;
    merko6::AddMerko6ReportSections(report);
    CMultiConverter multi(target, source, report, flags);
    CPianoConverter piano(target, source, report, flags);
    CSynthConverter synth(target, source, report, flags);
    CEffectConverter effect(target, source, report, flags);
    // All four converters share the report, and the combined result is both stored there and
    // returned.
    const merko6::SConverterRun run = merko6::RunConverters(multi, piano, synth, effect);
    if (run.m_completed)
        merko6::StampMerko6Target(target, source);
    report.m_result = run.m_result;
    return run.m_result;
}

}  // namespace Programs
