/*
 * Turns an Ulvar 2 program into a Merko 6 program, mostly by copying parameters row by row from
 * constant tables. The driver at the end upgrades the source, then runs four converters in turn on
 * the same target, source and report. Each converter picks a report section and a pair of buffers,
 * which the copy calls after it rely on, and then sets by hand what the tables leave out. A split
 * position that is too high and a zero envelope time are replaced, with a message and a raised
 * result. The target is stamped only after a complete run.
 */
#include "programs/convert/merko6/Ulvar2ToMerko6.h"

#include "programs/convert/ResultCodes.h"
#include "programs/convert/merko6/Merko6Target.h"

namespace Programs::ulvar2ToMerko6 {

namespace m6 = merko6;
namespace u2 = ulvar2;

namespace {

// Target first, source second. The two fields have different enum types, so a pair written the
// wrong way round does not compile.
struct SUlvar2Copy {
    m6::EParam m_target;
    u2::EParam m_source;
};

// The split position is not in this table because it has to be limited before it is written;
// Convert handles it after the loop.
constexpr SUlvar2Copy kMultiCopies[] = {
    {m6::Edt_Com_kSplitEnable, u2::Edt_Com_kSplitEnable},
    {m6::Edt_Com_kSplitWidth, u2::Edt_Com_kSplitWidth},
    {m6::Edt_Com_kTransposeEnable, u2::Edt_Com_kTransposeEnable},
    {m6::Edt_Com_kTransposeValue, u2::Edt_Com_kTransposeValue},
    {m6::Edt_Com_kEffectsEqGlobal, u2::Edt_Com_kEffectsEqGlobal},
    {m6::Edt_Com_kEffectsDlyGlobal, u2::Edt_Com_kEffectsDlyGlobal},
    {m6::Edt_Com_kEffectsCmpGlobal, u2::Edt_Com_kEffectsCmpGlobal},
    {m6::Edt_Com_kEffectsRvbPerLayer, u2::Edt_Com_kEffectsRvbPerLayer},
    {m6::Edt_Com_kEffectsRvbEnable, u2::Edt_Com_kEffectsRvbEnable},
    {m6::Edt_Com_kEffectsRvbColor, u2::Edt_Com_kEffectsRvbColor},
    {m6::Edt_Com_kEffectsRvbType, u2::Edt_Com_kEffectsRvbType},
    {m6::Edt_Com_kEffectsRvbPreDelay, u2::Edt_Com_kEffectsRvbPreDelay},
    {m6::Edt_Com_kEffectsRvbChorale, u2::Edt_Com_kEffectsRvbChorale},
};

constexpr SUlvar2Copy kPianoLayerCopies[] = {
    {m6::Edt_Pno_kLayerLevel, u2::Edt_Pno_kLayerLevel},
    {m6::Edt_Pno_kKbdZone, u2::Edt_Pno_kKbdZone},
    {m6::Edt_Pno_kOctaveShift, u2::Edt_Pno_kOctaveShift},
    {m6::Edt_Pno_kSustainPedalEnable, u2::Edt_Pno_kSustainPedalEnable},
    {m6::Edt_Pno_kVolumePedalEnable, u2::Edt_Pno_kVolumePedalEnable},
    {m6::Edt_Pno_kBank, u2::Edt_Pno_kBank},
    {m6::Edt_Pno_kEntry, u2::Edt_Pno_kEntry},
    {m6::Edt_Pno_kVariation, u2::Edt_Pno_kVariation},
    {m6::Edt_Pno_kNameHash_Private, u2::Edt_Pno_kNameHash_Private},
    {m6::Edt_Pno_kPedalNoise, u2::Edt_Pno_kPedalNoise},
    {m6::Edt_Pno_kKbdTouch, u2::Edt_Pno_kKbdTouch},
    {m6::Edt_Pno_kUnison, u2::Edt_Pno_kUnison},
    {m6::Edt_Pno_kDynComp, u2::Edt_Pno_kDynComp},
    {m6::Edt_Pno_kEq, u2::Edt_Pno_kEq},
};

// The source's kAmpEnvDcyRls has no row here: that one value has to be split into a decay and a
// release, which ConvertSection does after the copy.
constexpr SUlvar2Copy kSynthLayerCopies[] = {
    {m6::Edt_Syn_kLayerLevel, u2::Edt_Syn_kLayerLevel},
    {m6::Edt_Syn_kSmpId, u2::Edt_Syn_kSmpId},
    {m6::Edt_Syn_kSmpNameHash_Private, u2::Edt_Syn_kSmpNameHash_Private},
    {m6::Edt_Syn_kKbdZone, u2::Edt_Syn_kKbdZone},
    {m6::Edt_Syn_kOctaveShift, u2::Edt_Syn_kOctaveShift},
    {m6::Edt_Syn_kSustainPedalEnable, u2::Edt_Syn_kSustainPedalEnable},
    {m6::Edt_Syn_kVolumePedalEnable, u2::Edt_Syn_kVolumePedalEnable},
    {m6::Edt_Syn_kVibratoButtonEnable, u2::Edt_Syn_kVibratoButtonEnable},
    {m6::Edt_Syn_kVibMode, u2::Edt_Syn_kVibMode},
    {m6::Edt_Syn_kVibDly_obsolete, u2::Edt_Syn_kVibDly_obsolete},
    {m6::Edt_Syn_kVoiceMode, u2::Edt_Syn_kVoiceMode},
    {m6::Edt_Syn_kGlideRate, u2::Edt_Syn_kGlideRate},
    {m6::Edt_Syn_kOscUnison, u2::Edt_Syn_kOscUnison},
    {m6::Edt_Syn_kAmpEnvAtk, u2::Edt_Syn_kAmpEnvAtk},
    {m6::Edt_Syn_kDynamics, u2::Edt_Syn_kDynamics},
    {m6::Edt_Syn_kVibRate, u2::Edt_Syn_kVibRate},
    {m6::Edt_Syn_kVibAmt, u2::Edt_Syn_kVibAmt},
    {m6::Edt_Syn_kVibDly, u2::Edt_Syn_kVibDly},
};

// Applied to each of the four effect buffers, so a row added here takes effect for both piano and
// both synth layers.
constexpr SUlvar2Copy kEffectCopies[] = {
    {m6::Edt_Effects_kFx1Enable, u2::Edt_Effects_kFx1Enable},
    {m6::Edt_Effects_kFx1Rate, u2::Edt_Effects_kFx1Rate},
    {m6::Edt_Effects_kFx1Amt, u2::Edt_Effects_kFx1Amt},
    {m6::Edt_Effects_kFx1Type, u2::Edt_Effects_kFx1Type},
    {m6::Edt_Effects_kFx1PedalEnable, u2::Edt_Effects_kFx1PedalEnable},
    {m6::Edt_Effects_kFx2Enable, u2::Edt_Effects_kFx2Enable},
    {m6::Edt_Effects_kFx2Rate, u2::Edt_Effects_kFx2Rate},
    {m6::Edt_Effects_kFx2Amt, u2::Edt_Effects_kFx2Amt},
    {m6::Edt_Effects_kFx2Type, u2::Edt_Effects_kFx2Type},
    {m6::Edt_Effects_kFx2Mono, u2::Edt_Effects_kFx2Mono},
    {m6::Edt_Effects_kEqEnable, u2::Edt_Effects_kEqEnable},
    {m6::Edt_Effects_kEqTreble, u2::Edt_Effects_kEqTreble},
    {m6::Edt_Effects_kEqMid, u2::Edt_Effects_kEqMid},
    {m6::Edt_Effects_kEqBass, u2::Edt_Effects_kEqBass},
    {m6::Edt_Effects_kEqMidFreq, u2::Edt_Effects_kEqMidFreq},
    {m6::Edt_Effects_kDlyEnable, u2::Edt_Effects_kDlyEnable},
    {m6::Edt_Effects_kDlyRate, u2::Edt_Effects_kDlyRate},
    {m6::Edt_Effects_kDlyMix, u2::Edt_Effects_kDlyMix},
    {m6::Edt_Effects_kDlyPingPong, u2::Edt_Effects_kDlyPingPong},
    {m6::Edt_Effects_kDlyFltType, u2::Edt_Effects_kDlyFltType},
    {m6::Edt_Effects_kDlyFeedback, u2::Edt_Effects_kDlyFeedback},
    {m6::Edt_Effects_kDlyFlam, u2::Edt_Effects_kDlyFlam},
    {m6::Edt_Effects_kAmpEnable, u2::Edt_Effects_kAmpEnable},
    {m6::Edt_Effects_kAmpDrive, u2::Edt_Effects_kAmpDrive},
    {m6::Edt_Effects_kAmpType, u2::Edt_Effects_kAmpType},
    {m6::Edt_Effects_kAmpAltTone, u2::Edt_Effects_kAmpAltTone},
    {m6::Edt_Effects_kCmpEnable, u2::Edt_Effects_kCmpEnable},
    {m6::Edt_Effects_kCmpAmt, u2::Edt_Effects_kCmpAmt},
    {m6::Edt_Effects_kRvbAmt, u2::Edt_Effects_kRvbAmt},
};

}  // namespace

void CMultiConverter::Convert()
{
    SetSection("Global");
    // CopyParam and SetParam are given no buffer, so both members have to be set before the first
    // of those calls.
    m_srcBuffer = u2::MultiCom;
    m_tgtBuffer = m6::MultiCom;
    for (const SUlvar2Copy& row : kMultiCopies)
        CopyParam(row.m_target, row.m_source);
    int position = GetParam(u2::MultiCom, u2::Edt_Com_kSplitPosition);
    // Position 8 is the highest one written: 8 passes unchanged and without a message, while 9
    // becomes 8 and is reported.
    if (position > 8) {
        AddMessage("Mapping splitpoint from C7 to F6");
        RaiseResult(1);
        position = 8;
    }
    SetParam(m6::Edt_Com_kSplitPosition, position);
    // The source is not consulted for these two; they are 1 in every converted program.
    SetParam(m6::Edt_Com_kFxEnable, 1);
    SetParam(m6::Edt_Com_kFxSectionFocus_private, 1);
}

void CPianoConverter::Convert()
{
    SetSection("Global");
    m_srcBuffer = u2::PnoCom;
    m_tgtBuffer = m6::PnoCom;
    // The shared piano parameters go first, while the common buffers are selected. ConvertSection
    // moves both buffers and the report section on to a layer and does not put them back.
    CopyParam(m6::Edt_PnoCom_kLayerFocus_private, u2::Edt_PnoCom_kLayerFocus_private);
    CopyParam(m6::Edt_PnoCom_kLayerEnable_private, u2::Edt_PnoCom_kLayerEnable_private);
    SetParam(m6::Edt_PnoCom_kEffectsSectionModePno_private, 0);
    ConvertSection(m6::PnoA, u2::PnoA, "Piano A");
    ConvertSection(m6::PnoB, u2::PnoB, "Piano B");
}

void CPianoConverter::ConvertSection(merko6::EBuffer target, ulvar2::EBuffer source, const std::string& name)
{
    SetSection(name);
    m_srcBuffer = source;
    m_tgtBuffer = target;
    for (const SUlvar2Copy& row : kPianoLayerCopies)
        CopyParam(row.m_target, row.m_source);
    // A constant for both layers, whatever piano the source layer refers to.
    SetParam(m6::Edt_Pno_kAcoustic, 1);
}

void CSynthConverter::Convert()
{
    SetSection("Global");
    m_srcBuffer = u2::SynCom;
    m_tgtBuffer = m6::SynCom;
    CopyParam(m6::Edt_SynCom_kLayerFocus_private, u2::Edt_SynCom_kLayerFocus_private);
    CopyParam(m6::Edt_SynCom_kLayerEnable_private, u2::Edt_SynCom_kLayerEnable_private);
    SetParam(m6::Edt_SynCom_kEffectsSectionModeSyn_private, 0);
    ConvertSection(m6::SynA, u2::SynA, "Synth A");
    ConvertSection(m6::SynB, u2::SynB, "Synth B");
}

void CSynthConverter::ConvertSection(merko6::EBuffer target, ulvar2::EBuffer source, const std::string& name)
{
    SetSection(name);
    m_srcBuffer = source;
    m_tgtBuffer = target;
    for (const SUlvar2Copy& row : kSynthLayerCopies)
        CopyParam(row.m_target, row.m_source);
    // One signed source value drives both target times. At zero and above the decay is held at 127
    // and the release varies; below zero the decay is scaled down and MapEnvelopeRelease supplies
    // the release.
    const int d = GetParam(source, u2::Edt_Syn_kAmpEnvDcyRls);
    // Zero is handled apart because the formula of the next branch would turn it into a release of
    // 0; 59 is written instead and the loss is reported.
    if (d == 0) {
        SetParam(m6::Edt_Syn_kAmpEnvDecay, 127);
        SetParam(m6::Edt_Syn_kAmpEnvRelease, 59);
        AddMessage("Unable to map envelope release");
        RaiseResult(1);
    } else if (d > 0) {
        // Scales 1 to 60 onto 2 to 127, with integer division dropping the fraction: 30 gives 3810
        // / 60 = 63, and 60 gives 127.
        SetParam(m6::Edt_Syn_kAmpEnvDecay, 127);
        SetParam(m6::Edt_Syn_kAmpEnvRelease, d * 127 / 60);
    } else {
        const int release = MapEnvelopeRelease(d);
        // A negative release is not a usable value, so it is tested before either envelope
        // parameter is written.
        if (release < 0)
            Fail("Delay time calculation out of range");
        // The further below zero, the smaller the decay: -30 gives 30 * 127 / 60 = 63, and -60
        // gives 0.
        SetParam(m6::Edt_Syn_kAmpEnvDecay, (60 + d) * 127 / 60);
        SetParam(m6::Edt_Syn_kAmpEnvRelease, release);
    }
}

void CEffectConverter::Convert()
{
    // Set once here because this ConvertSection takes no section name; all four effect buffers
    // report under the same one.
    SetSection("Effects");
    ConvertSection(m6::PnoFxA, u2::PnoFxA);
    ConvertSection(m6::PnoFxB, u2::PnoFxB);
    ConvertSection(m6::SynFxA, u2::SynFxA);
    ConvertSection(m6::SynFxB, u2::SynFxB);
}

void CEffectConverter::ConvertSection(merko6::EBuffer target, ulvar2::EBuffer source)
{
    m_tgtBuffer = target;
    m_srcBuffer = source;
    for (const SUlvar2Copy& row : kEffectCopies)
        CopyParam(row.m_target, row.m_source);
}

}  // namespace Programs::ulvar2ToMerko6

namespace Programs {

int ConvertUlvar2ToMerko6(CArchive& target, CArchive& source, programConverter::SProgramReport& report,
                          uint16_t flags)
{
    using namespace ulvar2ToMerko6;
    // The converters read this same source object, so the upgrade has to come before they run.
    if (!UpgradeUlvar2Program(source))
        return kUnknownError;
    // Registering the names before any converter runs keeps the section order independent of which
    // converter reports first.
    merko6::AddMerko6ReportSections(report);
    CMultiConverter multi(target, source, report, flags);
    CPianoConverter piano(target, source, report, flags);
    CSynthConverter synth(target, source, report, flags);
    CEffectConverter effect(target, source, report, flags);
    // The argument order is the run order. When one converter fails, those after it are skipped,
    // but what the earlier ones wrote stays in the target.
    const merko6::SConverterRun run = merko6::RunConverters(multi, piano, synth, effect);
    // A failed run leaves the target without the stamp, yet its result still goes into the report
    // and back to the caller.
    if (run.m_completed)
        merko6::StampMerko6Target(target, source);
    report.m_result = run.m_result;
    return run.m_result;
}

}  // namespace Programs
