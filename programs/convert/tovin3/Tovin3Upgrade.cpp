/*
 * Brings Tovin 3 programs of versions 2.xx and 3.xx to version 3.04 in place. UpgradeTovin3Program
 * reads the version from the payload and chooses the steps. A 2.xx program is first repaired in
 * its own layout, then copied table by table into a new archive of the current layout, which
 * replaces the old one; a 3.xx program stays in the archive it came in. Defaults that depend on
 * the old version follow, and the header and version are stamped last. The order matters because
 * the repairs use the earlier layout's parameters and the defaults use the current one's.
 */
#include "programs/convert/tovin3/Tovin3Upgrade.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "programs/Descriptors.h"

namespace Programs {

namespace tovin3 {

namespace {

// A parameter of the same name in the current and the earlier layout.
struct SSame {
    // The two fields have different enum types, so a parameter cannot be entered under the wrong
    // layout.
    tovin3::EParam m_target;
    tovin3v2::EParam m_source;
};

// Pastes one name into both namespaces, so a name missing from either layout stops the build.
#define VASK_SAME(name) SSame{tovin3::name, tovin3v2::name}
// Expands to four rows: the parameter and its _Whl, _AT and _Pdl companions, all of which must
// exist in both layouts.
#define VASK_SAME4(name) VASK_SAME(name), VASK_SAME(name##_Whl), VASK_SAME(name##_AT), VASK_SAME(name##_Pdl)

constexpr SSame kGlobal[] = {
    VASK_SAME(Param_Com_kSlotFocus),          VASK_SAME(Param_Com_kSlotEnable),
    VASK_SAME(Param_Spl_kEnable),             VASK_SAME(Param_Spl_kLowEnable),
    VASK_SAME(Param_Spl_kMidEnable),          VASK_SAME(Param_Spl_kHighEnable),
    VASK_SAME(Param_Spl_kLowPos),             VASK_SAME(Param_Spl_kMidPos),
    VASK_SAME(Param_Spl_kHighPos),            VASK_SAME(Param_Spl_kLowWidth),
    VASK_SAME(Param_Spl_kMidWidth),           VASK_SAME(Param_Spl_kHighWidth),
    VASK_SAME(Param_Pno_kLayerDetune),        VASK_SAME(Param_Com_kOrgPStickEnable),
    VASK_SAME(Param_Com_kOrgVibratoType),     VASK_SAME(Param_Effects_kLeslieSpeed),
    VASK_SAME(Param_Effects_kLeslieSpeed_Whl), VASK_SAME(Param_Effects_kLeslieSpeed_AT),
    VASK_SAME(Param_Effects_kLeslieSpeed_Pdl), VASK_SAME(Param_Com_kLeslieRotorAngle),
    VASK_SAME(Param_Com_kLeslieHornAngle),    VASK_SAME(Param_Com_kTransposeEnable),
    VASK_SAME(Param_Com_kTransposeValue),     VASK_SAME(Param_Com_kMasterClockRate),
    VASK_SAME(Param_Effects_kLeslieDrv),
};

// Of the two level parameters only kLevel is copied, not kLevel_EOL; the same holds for the organ
// and common synth tables. Programs before 2.03 therefore need RescaleEolLevel to fill kLevel
// first.
constexpr SSame kPiano[] = {
    VASK_SAME(Param_Pno_kEnable),         VASK_SAME(Param_Pno_kKbZone),          VASK_SAME(Param_Pno_kLevel),
    VASK_SAME(Param_Pno_kOctaveShift),    VASK_SAME(Param_Pno_kPitchStickEnable), VASK_SAME(Param_Pno_kSustainEnable),
    VASK_SAME(Param_Pno_kBank),           VASK_SAME(Param_Pno_kEntry),           VASK_SAME(Param_Pno_kVariation),
    VASK_SAME(Param_Pno_kNameHash_Private), VASK_SAME(Param_Pno_kAcoustic),      VASK_SAME(Param_Pno_kPedalNoise),
    VASK_SAME(Param_Pno_kKbdTouch),       VASK_SAME(Param_Pno_kEq),
};

constexpr SSame kOrgan[] = {
    VASK_SAME(Param_Org_kEnable),      VASK_SAME(Param_Org_kKbZone),        VASK_SAME(Param_Org_kLevel),
    VASK_SAME(Param_Org_kOctaveShift), VASK_SAME(Param_Org_kSustainEnable), VASK_SAME(Param_Org_kModel),
};

// Nine groups of four and five single rows: 9 * 4 + 5 = 41, the count asserted below.
constexpr SSame kOrganPreset[] = {
    VASK_SAME4(Param_Preset_kDb1),           VASK_SAME4(Param_Preset_kDb2),         VASK_SAME4(Param_Preset_kDb3),
    VASK_SAME4(Param_Preset_kDb4),           VASK_SAME4(Param_Preset_kDb5),         VASK_SAME4(Param_Preset_kDb6),
    VASK_SAME4(Param_Preset_kDb7),           VASK_SAME4(Param_Preset_kDb8),         VASK_SAME4(Param_Preset_kDb9),
    VASK_SAME(Param_Preset_kVibratoEnable),  VASK_SAME(Param_Preset_kB3PercEnable), VASK_SAME(Param_Preset_kB3PercHarmonic),
    VASK_SAME(Param_Preset_kB3PercSpeed),    VASK_SAME(Param_Preset_kB3PercLevel),
};

// Only what lives in the SynthA and SynthB buffers. Enable, zone, level and the name parameters
// sit in separate common buffers and have their own table, kSynthCommon.
constexpr SSame kSynth[] = {
    VASK_SAME(Param_Syn_kKbdHold),     VASK_SAME(Param_Syn_kArpRun),      VASK_SAME(Param_Syn_kArpKbdSync),
    VASK_SAME(Param_Syn_kArpRange),    VASK_SAME(Param_Syn_kArpPattern),  VASK_SAME(Param_Syn_kArpClkEnable),
    VASK_SAME(Param_Syn_kArpRateClkDiv), VASK_SAME(Param_Syn_kArpRateClkDiv_Whl),
    VASK_SAME(Param_Syn_kArpRateClkDiv_AT), VASK_SAME(Param_Syn_kArpRateClkDiv_Pdl),
    VASK_SAME(Param_Syn_kVoiceMode),   VASK_SAME(Param_Syn_kGlideRate),   VASK_SAME(Param_Syn_kUnison),
    VASK_SAME(Param_Syn_kVibratoMode), VASK_SAME(Param_Syn_kLFOWave),     VASK_SAME(Param_Syn_kLFOClkEnable),
    VASK_SAME4(Param_Syn_kLFORateClkDiv),
    VASK_SAME(Param_Syn_kModEnvAtc),   VASK_SAME(Param_Syn_kModEnvDcy),   VASK_SAME(Param_Syn_kModEnvRls),
    VASK_SAME(Param_Syn_kModEnvVel),   VASK_SAME(Edt_Syn_kOscBank),       VASK_SAME(Edt_Syn_kOscWave),
    VASK_SAME(Edt_Syn_kOscConf),       VASK_SAME(Edt_Syn_kDualOscDetune), VASK_SAME4(Edt_Syn_kOscCtrl),
    VASK_SAME4(Param_Syn_kOscMod),     VASK_SAME(Param_Syn_kFltType),     VASK_SAME4(Param_Syn_kFltFreq),
    VASK_SAME4(Param_Syn_kFltRes),     VASK_SAME4(Param_Syn_kFltLFOAmt),  VASK_SAME(Param_Syn_kFltMod),
    VASK_SAME(Param_Syn_kFltKbdTrk),   VASK_SAME(Param_Syn_kFltDrive),    VASK_SAME(Param_Syn_kAmpEnvAtc),
    VASK_SAME(Param_Syn_kAmpEnvDcy),   VASK_SAME(Param_Syn_kAmpEnvRls),   VASK_SAME(Param_Syn_kAmpEnvVel),
    VASK_SAME(Param_Syn_kSmpNameHash_Private), VASK_SAME(Edt_Syn_kSmpFastAtk),
};

constexpr SSame kSynthCommon[] = {
    VASK_SAME(Param_Syn_kEnable),        VASK_SAME(Param_Syn_kKbZone),        VASK_SAME(Param_Syn_kLevel),
    VASK_SAME(Param_Syn_kOctaveShift),   VASK_SAME(Param_Syn_kPitchStickEnable), VASK_SAME(Param_Syn_kSustainEnable),
    VASK_SAME(Param_Syn_kPresetPos),     VASK_SAME(Param_Syn_kName1_Private), VASK_SAME(Param_Syn_kName2_Private),
    VASK_SAME(Param_Syn_kName3_Private), VASK_SAME(Param_Syn_kName4_Private), VASK_SAME(Param_Syn_kName5_Private),
    VASK_SAME(Param_Syn_kName6_Private), VASK_SAME(Param_Syn_kName7_Private), VASK_SAME(Param_Syn_kName8_Private),
};

constexpr SSame kExtern[] = {
    VASK_SAME(Param_Ext_kEnable),          VASK_SAME(Param_Ext_kKbZone),         VASK_SAME(Param_Ext_kOctaveShift),
    VASK_SAME(Param_Ext_kVelCurve),        VASK_SAME(Param_Ext_kMIDICh),         VASK_SAME(Param_Ext_kPitchStickEnable),
    VASK_SAME(Param_Ext_kSustainEnable),   VASK_SAME(Param_Ext_kModWheelEnable), VASK_SAME(Param_Ext_kAftertouchEnable),
    VASK_SAME(Param_Ext_kCtrlPedalEnable), VASK_SAME(Param_Ext_kSwellPedalEnable), VASK_SAME(Param_Ext_kParamSelect),
    VASK_SAME(Param_Ext_kCCNumber),        VASK_SAME4(Param_Ext_kCCValue),       VASK_SAME(Param_Ext_kSendOnLoadCC),
    VASK_SAME(Param_Ext_kBCValue_LSB),     VASK_SAME(Param_Ext_kBCValue_MSB),    VASK_SAME4(Param_Ext_kPCValue),
    VASK_SAME(Param_Ext_kSendOnLoadPC),    VASK_SAME4(Param_Ext_kVolValue),      VASK_SAME(Param_Ext_kSendOnLoadVol),
};

// kDlyRateClkDiv and its three companions have no rows here because their values must be rescaled;
// ConvertEffects does that after copying this table.
constexpr SSame kEffects[] = {
    VASK_SAME(Param_Effects_kLeslieEnable), VASK_SAME(Param_Effects_kLeslieSrc),
    VASK_SAME(Param_Effects_kFx1Enable),    VASK_SAME(Param_Effects_kFx1Src),
    VASK_SAME(Param_Effects_kFx1Type),      VASK_SAME(Param_Effects_kFx1ClkEnable),
    VASK_SAME4(Param_Effects_kFx1RateClkDiv), VASK_SAME4(Param_Effects_kFx1Amt),
    VASK_SAME(Param_Effects_kFx2Enable),    VASK_SAME(Param_Effects_kFx2Src),
    VASK_SAME(Param_Effects_kFx2Type),      VASK_SAME(Param_Effects_kFx2Rate),
    VASK_SAME4(Param_Effects_kFx2Amt),      VASK_SAME(Param_Effects_kDlyEnable),
    VASK_SAME(Param_Effects_kDlySrc),       VASK_SAME(Param_Effects_kDlyClkEnable),
    VASK_SAME4(Param_Effects_kDlyMix),      VASK_SAME(Param_Effects_kDlyPingPong),
    VASK_SAME(Param_Effects_kDlyFltType),   VASK_SAME4(Param_Effects_kDlyFeedback),
    VASK_SAME(Param_Effects_kDlyMode),      VASK_SAME(Param_Effects_kAmpEnable),
    VASK_SAME(Param_Effects_kAmpSrc),       VASK_SAME(Param_Effects_kAmpType),
    VASK_SAME(Param_Effects_kAmpTreble),    VASK_SAME(Param_Effects_kAmpMid),
    VASK_SAME(Param_Effects_kAmpBass),      VASK_SAME4(Param_Effects_kAmpMidFreq),
    VASK_SAME4(Param_Effects_kAmpDrive),    VASK_SAME(Param_Effects_kRvbEnable),
    VASK_SAME(Param_Effects_kRvbType),      VASK_SAME(Param_Effects_kRvbBright),
    VASK_SAME4(Param_Effects_kRvbAmt),      VASK_SAME(Param_Effects_kCmpEnable),
    VASK_SAME(Param_Effects_kCmpAmt),       VASK_SAME(Param_Effects_kCmpResponse),
};

constexpr SSame kMixer[] = {
    VASK_SAME(Param_Com_kAudioRouteProg),
    VASK_SAME(Param_Com_kAudioRouteProgSub),
    VASK_SAME(Param_Com_kAudioRouteProgSubDest),
};

#undef VASK_SAME4
#undef VASK_SAME

// The counts are rows after macro expansion, so one VASK_SAME4 adds four. Adding or dropping a row
// fails here until the number is changed with it.
static_assert(std::size(kGlobal) == 25 && std::size(kPiano) == 14 && std::size(kOrgan) == 6);
static_assert(std::size(kOrganPreset) == 41 && std::size(kSynth) == 58 && std::size(kSynthCommon) == 15);
static_assert(std::size(kExtern) == 30 && std::size(kEffects) == 60);

}  // namespace

// Stretches 0 to 127 onto 0 to 16383: 127 * 129 is exactly 16383, and 64 gives 8256. Input below 0
// gives 0, and 128 or more gives 16383.
int ScaleDelayRate(int v)
{
    // Widened before the multiplication, so a large int cannot overflow ahead of the clamp.
    const long long w = static_cast<long long>(v) * 129;
    return static_cast<int>(std::clamp<long long>(w, 0, 16383));
}

CTovin3UpgradeConverter::CTovin3UpgradeConverter(CArchive& target, const CArchive& source,
                                                 programConverter::SProgramReport& report, uint16_t flags)
    : CConverterBaseStrict(target, source, report, flags)
{
    // The value ranges differ between the two layouts.
    m_lenientRanges = 1;
}

// Sets the state that the copy calls work on. It stays in force until the next Select, so each
// pass over a table needs the right Select before it.
void CTovin3UpgradeConverter::Select(tovin3::EBuffer target, tovin3v2::EBuffer source, const std::string& section)
{
    m_tgtBuffer = target;
    m_srcBuffer = source;
    m_section = section;
}

namespace {

// CopyParam is handed only the two parameters; the buffers are those of the converter's latest
// Select.
template <class Converter>
void CopyAll(Converter& converter, std::span<const SSame> params)
{
    for (const SSame& p : params)
        converter.CopyParam(p.m_target, p.m_source);
}

}  // namespace

void CTovin3UpgradeConverter::ConvertGlobal(tovin3::EBuffer target, tovin3v2::EBuffer source,
                                            const std::string& section)
{
    Select(target, source, section);
    CopyAll(*this, kGlobal);
}

void CTovin3UpgradeConverter::ConvertPiano(tovin3::EBuffer target, tovin3v2::EBuffer source,
                                           const std::string& section)
{
    Select(target, source, section);
    CopyAll(*this, kPiano);
}

void CTovin3UpgradeConverter::ConvertOrgan(tovin3::EBuffer target, tovin3v2::EBuffer source,
                                           const std::string& section)
{
    Select(target, source, section);
    CopyAll(*this, kOrgan);
}

void CTovin3UpgradeConverter::ConvertOrganPreset(tovin3::EBuffer target, tovin3v2::EBuffer source,
                                                 const std::string& section)
{
    Select(target, source, section);
    CopyAll(*this, kOrganPreset);
}

void CTovin3UpgradeConverter::ConvertSynth(tovin3::EBuffer target, tovin3v2::EBuffer source,
                                           tovin3::EBuffer commonTarget, tovin3v2::EBuffer commonSource,
                                           const std::string& section)
{
    Select(target, source, section);
    CopyAll(*this, kSynth);
    // One synth is spread over two buffer pairs. This second Select must wait until kSynth is
    // copied, since it replaces the first pair; the section name stays the same, so both passes
    // report under the same synth.
    Select(commonTarget, commonSource, section);
    CopyAll(*this, kSynthCommon);
}

void CTovin3UpgradeConverter::ConvertExtern(tovin3::EBuffer target, tovin3v2::EBuffer source,
                                            const std::string& section)
{
    Select(target, source, section);
    CopyAll(*this, kExtern);
}

void CTovin3UpgradeConverter::ConvertEffects(tovin3::EBuffer target, tovin3v2::EBuffer source,
                                             const std::string& section)
{
    Select(target, source, section);
    // These rows go over one to one. The four delay rate values then pass through ScaleDelayRate,
    // where 100 becomes 12900.
    CopyAll(*this, kEffects);
    // Rate, _AT, _Pdl and _Whl follow one another in both layouts.
    CopyParamMapped(tovin3::Param_Effects_kDlyRateClkDiv, tovin3v2::Param_Effects_kDlyRateClkDiv, ScaleDelayRate, 4);
}

void CTovin3UpgradeConverter::ConvertMixer(tovin3::EBuffer target, tovin3v2::EBuffer source,
                                           const std::string& section)
{
    Select(target, source, section);
    CopyAll(*this, kMixer);
}

// Each call selects its own buffers, so none relies on the selection left by the one before.
// Buffers without a section of their own report under a related one: both presets of an organ
// under that organ, the externs under the synths and the mixers under Global.
void CTovin3UpgradeConverter::Run()
{
    ConvertGlobal(tovin3::MultiCommon, tovin3v2::MultiCommon, "Global");
    ConvertPiano(tovin3::PianoA, tovin3v2::PianoA, "Piano A");
    ConvertPiano(tovin3::PianoB, tovin3v2::PianoB, "Piano B");
    ConvertOrgan(tovin3::OrganA, tovin3v2::OrganA, "Organ A");
    ConvertOrgan(tovin3::OrganB, tovin3v2::OrganB, "Organ B");
    ConvertOrganPreset(tovin3::PresetIA, tovin3v2::PresetIA, "Organ A");
    ConvertOrganPreset(tovin3::PresetIIA, tovin3v2::PresetIIA, "Organ A");
    ConvertOrganPreset(tovin3::PresetIB, tovin3v2::PresetIB, "Organ B");
    ConvertOrganPreset(tovin3::PresetIIB, tovin3v2::PresetIIB, "Organ B");
    ConvertSynth(tovin3::SynthA, tovin3v2::SynthA, tovin3::SynthCommonA, tovin3v2::SynthCommonA, "Synth A");
    ConvertSynth(tovin3::SynthB, tovin3v2::SynthB, tovin3::SynthCommonB, tovin3v2::SynthCommonB, "Synth B");
    ConvertExtern(tovin3::ExternA, tovin3v2::ExternA, "Synth A");
    ConvertExtern(tovin3::ExternB, tovin3v2::ExternB, "Synth B");
    ConvertEffects(tovin3::EffectsA, tovin3v2::EffectsA, "Effects");
    ConvertEffects(tovin3::EffectsB, tovin3v2::EffectsB, "Effects");
    // The routing that the earlier repairs prepare is kept.
    ConvertMixer(tovin3::MixerA, tovin3v2::MixerA, "Global");
    ConvertMixer(tovin3::MixerB, tovin3v2::MixerB, "Global");
}

}  // namespace tovin3

// Multiplies a level by 127 / 23 and writes it to another parameter, leaving the one it was read
// from alone. 23 gives 127, 0 stays 0, and 2 gives 254 / 23 = 11 remainder 1, so 11.
void RescaleEolLevel(CArchive& archive, int section, int from, int to)
{
    const int d = archive.GetParam(section, from);
    // The long long factor keeps the product from overflowing int.
    const long long product = 127LL * d;
    long long q = product / 23;
    const long long r = product % 23;
    // Integer division truncates toward zero, so the last step is added by hand, away from zero. A
    // level of 1 gives 5 remainder 12 and becomes 6; -1 gives -5 remainder -12 and becomes -6,
    // which is why the remainder is compared without its sign.
    if (std::llabs(r) >= 11)
        q += d > 0 ? 1 : -1;
    archive.SetParam(section, to, static_cast<int>(q));
}

// The tests on minor are cumulative: 2.00 goes through all three blocks, 2.01 through the last
// two, 2.02 through the last one, and 2.03 or later is left as it is. The parameters are those of
// the earlier layout, so this must run before CarryOverTovin3Program. It must also run only once,
// as a second pass over 2.00 would raise the clock again.
void ApplyTovin3EarlierFixes(CArchive& archive, int major, int minor)
{
    using namespace tovin3v2;
    if (major != 2)
        return;
    if (minor == 0) {
        const int names[] = {Param_Syn_kName1_Private, Param_Syn_kName2_Private, Param_Syn_kName3_Private,
                             Param_Syn_kName4_Private, Param_Syn_kName5_Private, Param_Syn_kName6_Private,
                             Param_Syn_kName7_Private, Param_Syn_kName8_Private};
        // kSynthCommon copies these parameters later, so the zeros written here are what reaches
        // the current layout.
        for (const int name : names) {
            archive.SetParam(SynthCommonA, name, 0);
            archive.SetParam(SynthCommonB, name, 0);
        }
        // A rate of 120 is kept and any other is raised by 30, so 100 becomes 130.
        const int clock = archive.GetParam(MultiCommon, Param_Com_kMasterClockRate);
        archive.SetParam(MultiCommon, Param_Com_kMasterClockRate, clock == 120 ? clock : clock + 30);
    }
    if (minor <= 1) {
        for (const int synth : {SynthA, SynthB}) {
            const int rate = archive.GetParam(synth, Param_Syn_kArpRateClkDiv);
            const int clock = archive.GetParam(synth, Param_Syn_kArpClkEnable);
            // A rate of 0 becomes 54 only while the clock is off; with the clock on, 0 is kept.
            if (rate == 0 && clock == 0)
                archive.SetParam(synth, Param_Syn_kArpRateClkDiv, 54);
        }
    }
    // The copy tables hold only the parameters without _EOL, so the old values have to be moved
    // there now or they would not reach the new layout.
    if (minor <= 2) {
        RescaleEolLevel(archive, OrganA, Param_Org_kLevel_EOL, Param_Org_kLevel);
        RescaleEolLevel(archive, OrganB, Param_Org_kLevel_EOL, Param_Org_kLevel);
        RescaleEolLevel(archive, PianoA, Param_Pno_kLevel_EOL, Param_Pno_kLevel);
        RescaleEolLevel(archive, PianoB, Param_Pno_kLevel_EOL, Param_Pno_kLevel);
        RescaleEolLevel(archive, SynthCommonA, Param_Syn_kLevel_EOL, Param_Syn_kLevel);
        RescaleEolLevel(archive, SynthCommonB, Param_Syn_kLevel_EOL, Param_Syn_kLevel);
        // Unlike the levels, the routing value is moved without rescaling.
        for (const int mixer : {MixerA, MixerB})
            archive.SetParam(mixer, Param_Com_kAudioRouteProg, archive.GetParam(mixer, Param_Com_kAudioRouteProg_EOL));
    }
}

// Moves a 2.xx program into the current layout. For major 3 it only makes sure that the report
// sections exist, and leaves both the archive and report.m_result alone.
void CarryOverTovin3Program(CArchive& archive, int major, programConverter::SProgramReport& report, uint16_t flags)
{
    for (const char* name : {"Organ A", "Organ B", "Piano A", "Piano B", "Synth A", "Synth B", "Effects", "Global"})
        report.FindOrAddSection(name);
    if (major >= 3)
        return;
    // A separate target is needed because the two layouts differ and the source is still being
    // read until Run ends.
    CArchive current(tovin3::kProgramFormat);
    tovin3::CTovin3UpgradeConverter converter(current, archive, report, flags);
    converter.Run();
    // Not reached when Run throws: the archive then still has the earlier layout, and the
    // exception goes on to UpgradeTovin3Program.
    report.m_result = converter.GetResult();
    // The caller takes bank, entry and category from this header afterwards, so it has to be
    // carried over before the archive is overwritten.
    current.SetHeader(archive.GetHeader());
    archive = current;
}

// Returns false for a payload of four bytes or fewer, for a major version other than 2 or 3, and
// when a step throws. Repairs made before a throw are not undone, but the header and version stamp
// at the end is then skipped.
bool UpgradeTovin3Program(CArchive& archive, programConverter::SProgramReport& report, uint16_t flags)
{
    std::vector<uint8_t>& payload = archive.GetPayload();
    if (payload.size() <= 4)
        return false;
    // High byte first, holding major * 100 + minor: bytes 0x01 and 0x2E make 302, which splits
    // into 3 and 2.
    const int version = (payload[2] << 8) | payload[3];
    const int major = version / 100;
    const int minor = version % 100;
    if (major != 2 && major != 3)
        return false;
    try {
        if (major == 2)
            ApplyTovin3EarlierFixes(archive, major, minor);
        CarryOverTovin3Program(archive, major, report, flags);
        // By now the archive has the current layout in either case, so tovin3 parameters apply.
        // The minor limits below count only for major 3: a 2.05 program has minor 5 but still
        // needs every default, which is why major is tested as well.
        const bool before304 = major == 2 || minor <= 3;
        // Only a stored 0 is changed. kGlobal has no row for this parameter, so a program coming
        // from 2.xx has not had it copied.
        if (major == 2 || minor <= 1)
            if (archive.GetParam(tovin3::MultiCommon, tovin3::Param_Com_kDualKbdStyle) == 0)
                archive.SetParam(tovin3::MultiCommon, tovin3::Param_Com_kDualKbdStyle, 1);
        if (major == 2 || minor <= 2)
            archive.SetParam(tovin3::MultiCommon, tovin3::Param_Syn_kPitchStickRange, 1);
        // kExtern does not copy this parameter either, so both externs get it here.
        if (before304) {
            archive.SetParam(tovin3::ExternA, tovin3::Param_Ext_kVolPedalEnable, 1);
            archive.SetParam(tovin3::ExternB, tovin3::Param_Ext_kVolPedalEnable, 1);
        }
    } catch (int) {
        return false;
    } catch (const SConverterFailure&) {
        return false;
    }
    // The template replaces the whole header, apart from the three fields taken over from the
    // program.
    SArchiveHeader header = tovin3::kProgramFormat.m_headerTemplate;
    header.m_bank = archive.GetHeader().m_bank;
    header.m_entry = archive.GetHeader().m_entry;
    header.m_category = archive.GetHeader().m_category;
    archive.SetHeader(header);
    std::vector<uint8_t>& upgraded = archive.GetPayload();
    if (upgraded.size() > 4) {
        // 0x0130 is 304, so a later call finds 3.04 and applies none of the repairs or defaults
        // again.
        upgraded[2] = 0x01;
        upgraded[3] = 0x30;
    }
    return true;
}

}  // namespace Programs
