// The Tovin 3 upgrade: current-layout repairs by version, the earlier-layout
// repairs, the carry-over into the current layout and the header re-stamp.
#include <gtest/gtest.h>

#include <cstring>

#include "ConvertTestSupport.h"
#include "programs/Descriptors.h"
#include "programs/convert/tovin3/Tovin3Upgrade.h"

using namespace Programs;
using namespace Programs::programConverter;
using ConvertTest::SStored;
namespace t3 = Programs::tovin3;
namespace t2 = Programs::tovin3v2;

namespace {

// The report sections in the order they are opened. Repairs of a 3.xx program and the carry-over
// of a 2.xx program are both held to this one list, so either path has to open all eight even when
// a group has nothing to change.
const std::vector<std::string> kUpgradeSections = {"Organ A", "Organ B", "Piano A", "Piano B",
                                                   "Synth A", "Synth B", "Effects", "Global"};

// Builds a program whose archive version and header version agree; the header holds the encoded
// number, so 2.01 becomes 201. Bank 9, entry 17 and category 5 are markers that ExpectStamped
// looks for after the upgrade, so the two helpers must change together.
CArchive Versioned(const ProgramFormatDescriptor& format, SProgramVersion version,
                   const std::vector<SStored>& stored = {})
{
    CArchive a = ConvertTest::Program(format, stored);
    a.SetVersion(version);
    a.GetHeader().m_binVersion = version.Encode();
    a.GetHeader().m_bank = 9;
    a.GetHeader().m_entry = 17;
    a.GetHeader().m_category = 5;
    return a;
}

// Checks the header as a whole against the current template, with the three markers from Versioned
// as the permitted differences. A field that kept its old value, or a marker replaced by the
// template's, fails the comparison.
void ExpectStamped(const CArchive& a)
{
    SArchiveHeader expected = t3::kProgramFormat.m_headerTemplate;
    expected.m_bank = 9;
    expected.m_entry = 17;
    expected.m_category = 5;
    EXPECT_EQ(expected, a.GetHeader());
    EXPECT_EQ(304u, a.GetHeader().m_binVersion);
    // Guards the two indexed reads below. A failed ASSERT leaves this helper but not the test that
    // called it.
    ASSERT_GT(a.GetPayload().size(), 4u);
    // The payload repeats the version with its high byte first: 304 is 0x0130, so byte 2 holds
    // 0x01 and byte 3 holds 0x30.
    EXPECT_EQ(0x01, a.GetPayload()[2]);
    EXPECT_EQ(0x30, a.GetPayload()[3]);
}

}  // namespace

// 3.xx programs: each version gets exactly the repairs it lacks and nothing else.
TEST(Tovin3Upgrade, CurrentLayoutRepairsByVersion)
{
    // expectedChanges lists what the upgrade must write on top of the stored values. An empty list
    // means that nothing but the version stamp may differ.
    struct SCase {
        SProgramVersion version;
        std::vector<SStored> stored;
        std::vector<SStored> expectedChanges;
    };
    // The repair expected of 3.00 to 3.03: the volume pedal switched on in both extern sections.
    const std::vector<SStored> volPedal = {{t3::ExternA, t3::Param_Ext_kVolPedalEnable, 1},
                                           {t3::ExternB, t3::Param_Ext_kVolPedalEnable, 1}};
    // Adds the pedal repair to the changes of one version. The list is taken by value, so the
    // shared volPedal stays as it is for the next case.
    auto with = [&](std::vector<SStored> more) {
        more.insert(more.end(), volPedal.begin(), volPedal.end());
        return more;
    };
    // Starting values that differ from the repaired ones: pedals 0 against 1, stick range 4
    // against 1. A repair that is skipped, or one applied to a version that should not get it,
    // therefore shows in the payload.
    const std::vector<SStored> pedalsOff = {{t3::ExternA, t3::Param_Ext_kVolPedalEnable, 0},
                                            {t3::ExternB, t3::Param_Ext_kVolPedalEnable, 0},
                                            {t3::MultiCommon, t3::Param_Syn_kPitchStickRange, 4}};
    auto stored = [&](std::vector<SStored> more) {
        more.insert(more.end(), pedalsOff.begin(), pedalsOff.end());
        return more;
    };
    // The style repair depends on the stored value as well as on the version: in a 3.01 program
    // style 0 becomes 1, while style 2 is kept.
    const SStored style0 = {t3::MultiCommon, t3::Param_Com_kDualKbdStyle, 0};
    const SStored style2 = {t3::MultiCommon, t3::Param_Com_kDualKbdStyle, 2};
    const SStored range1 = {t3::MultiCommon, t3::Param_Syn_kPitchStickRange, 1};
    // The repairs add up going back in version. 3.04 and later get none, 3.03 gets the pedals,
    // 3.02 also the stick range, and 3.01 and 3.00 also the dual keyboard style if it is 0. A
    // minor version as high as 99 is still accepted and comes out stamped as 3.04.
    const std::vector<SCase> cases = {
        {{3, 4}, stored({style0}), {}},
        {{3, 5}, stored({style0}), {}},
        {{3, 99}, stored({style0}), {}},
        {{3, 3}, stored({style0}), with({})},
        {{3, 2}, stored({style0}), with({range1})},
        {{3, 1}, stored({style0}), with({range1, {t3::MultiCommon, t3::Param_Com_kDualKbdStyle, 1}})},
        {{3, 1}, stored({style2}), with({range1})},
        {{3, 0}, stored({style0}), with({range1, {t3::MultiCommon, t3::Param_Com_kDualKbdStyle, 1}})},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(FormatRevisionText(c.version) + " with " + std::to_string(c.stored.size()) + " stored");
        CArchive program = Versioned(t3::kProgramFormat, c.version, c.stored);
        program.GetHeader().m_binTag[0] = 'x';  // re-stamped from the template
        // The expected program is a copy taken before the upgrade, with the listed changes and the
        // two version bytes applied by hand. Comparing whole payloads then catches a write to a
        // field that the case does not mention.
        CArchive expected = program;
        for (const SStored& s : c.expectedChanges)
            ConvertTest::Store(expected, s);
        expected.GetPayload()[2] = 0x01;
        expected.GetPayload()[3] = 0x30;

        SProgramReport report("p");
        ASSERT_TRUE(UpgradeTovin3Program(program, report, 0));
        EXPECT_EQ(expected.GetPayload(), program.GetPayload());
        ExpectStamped(program);
        EXPECT_EQ(kUpgradeSections, ConvertTest::SectionNames(report));
        EXPECT_TRUE(ConvertTest::AllMessages(report).empty());
        EXPECT_EQ(0, report.m_result);
    }
}

TEST(Tovin3Upgrade, RefusedVersionsChangeNothing)
{
    // Major versions 0, 1 and 4 stand on either side of the accepted 2 and 3. Refusal has to come
    // before the first write and before the first report section is opened.
    for (const SProgramVersion version : {SProgramVersion(1, 5), SProgramVersion(4, 0), SProgramVersion(0, 0)}) {
        SCOPED_TRACE(FormatRevisionText(version));
        CArchive program = Versioned(t3::kProgramFormat, version);
        const CArchive before = program;
        SProgramReport report("p");
        EXPECT_FALSE(UpgradeTovin3Program(program, report, 0));
        EXPECT_EQ(before.GetPayload(), program.GetPayload());
        EXPECT_EQ(before.GetHeader(), program.GetHeader());
        EXPECT_TRUE(report.m_sections.empty());
    }
    CArchive tiny = Versioned(t3::kProgramFormat, {3, 4});
    // The version is one the upgrade accepts, so the refusal comes from the length alone: a
    // payload of exactly four bytes is still too short.
    tiny.GetPayload().resize(4);
    SProgramReport report("p");
    EXPECT_FALSE(UpgradeTovin3Program(tiny, report, 0));
    EXPECT_TRUE(report.m_sections.empty());
}

TEST(Tovin3Upgrade, EolLevelRescale)
{
    // Old levels run from 0 to 23 and new ones from 0 to 127. The table is not a plain proportion
    // rounded to nearest: 22 * 127 / 23 is about 121.5 and would round to 121, but 122 is
    // required.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 6}, {2, 11}, {3, 17}, {12, 66}, {22, 122}, {23, 127}};
    for (const auto& [eol, level] : cases) {
        SCOPED_TRACE(eol);
        // Runs the whole upgrade, so the value has to pass through the rescale in the earlier
        // layout and then through the carry-over before it is read with the current layout's ids.
        CArchive program = Versioned(t2::kProgramFormat, {2, 2}, {{t2::PianoA, t2::Param_Pno_kLevel_EOL, eol}});
        SProgramReport report("p");
        ASSERT_TRUE(UpgradeTovin3Program(program, report, 0));
        EXPECT_EQ(level, program.GetParam(t3::PianoA, t3::Param_Pno_kLevel));
        // Direct, in the earlier layout, for the other level pairs.
        CArchive earlier = Versioned(t2::kProgramFormat, {2, 2},
                                     {{t2::OrganB, t2::Param_Org_kLevel_EOL, eol},
                                      {t2::SynthCommonA, t2::Param_Syn_kLevel_EOL, eol}});
        // Calling the repairs alone leaves the program in the earlier layout, which is why the
        // results are read with t2 ids here. The version is handed over as separate major and
        // minor numbers.
        ApplyTovin3EarlierFixes(earlier, 2, 2);
        EXPECT_EQ(level, earlier.GetParam(t2::OrganB, t2::Param_Org_kLevel));
        EXPECT_EQ(level, earlier.GetParam(t2::SynthCommonA, t2::Param_Syn_kLevel));
    }
    // 2.03 has no level repair: the stored level is carried as it is.
    CArchive later = Versioned(t2::kProgramFormat, {2, 3},
                               {{t2::PianoA, t2::Param_Pno_kLevel_EOL, 12}, {t2::PianoA, t2::Param_Pno_kLevel, 40}});
    SProgramReport report("p");
    ASSERT_TRUE(UpgradeTovin3Program(later, report, 0));
    // Had the rescale run, the old level 12 would have replaced 40 with 66.
    EXPECT_EQ(40, later.GetParam(t3::PianoA, t3::Param_Pno_kLevel));
}

TEST(Tovin3Upgrade, EarlierRepairsByMinorVersion)
{
    // The arpeggiator rate of 2.00 and 2.01 programs without a clock.
    struct SArp {
        // minor and clock are the input, rate is the value expected after the repair. The rate is
        // stored as 0 in each case.
        int minor;
        int clock;
        int rate;
    };
    // Rate 0 becomes 54 when the clock is off and the minor version is 0 or 1. With the clock on,
    // or from 2.02 on, the stored 0 must stay.
    for (const SArp c : {SArp{1, 0, 54}, SArp{1, 1, 0}, SArp{0, 0, 54}, SArp{2, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.minor) + " clock " + std::to_string(c.clock));
        CArchive program = Versioned(t2::kProgramFormat, {2, uint16_t(c.minor)},
                                     {{t2::SynthA, t2::Param_Syn_kArpRateClkDiv, 0},
                                      {t2::SynthA, t2::Param_Syn_kArpClkEnable, c.clock},
                                      {t2::SynthB, t2::Param_Syn_kArpRateClkDiv, 0},
                                      {t2::SynthB, t2::Param_Syn_kArpClkEnable, c.clock}});
        ApplyTovin3EarlierFixes(program, 2, c.minor);
        EXPECT_EQ(c.rate, program.GetParam(t2::SynthA, t2::Param_Syn_kArpRateClkDiv));
        EXPECT_EQ(c.rate, program.GetParam(t2::SynthB, t2::Param_Syn_kArpRateClkDiv));
    }

    // 2.00: the synth names are cleared and the master clock moves by 30 but for 120.
    for (const auto& [clock, after] : {std::pair{90, 120}, std::pair{120, 120}, std::pair{220, 220}}) {
        SCOPED_TRACE(clock);
        // The three rates cover separate outcomes: 90 gains 30 and becomes 120, 120 is left alone,
        // and 220 comes out as 220 rather than 250.
        std::vector<SStored> stored = {{t2::MultiCommon, t2::Param_Com_kMasterClockRate, clock}};
        // Fills all eight name fields with codes that are never 0, from 0x41 up in section A and
        // from 0x61 up in section B, so that a 0 afterwards proves the clearing. The loop relies
        // on the eight ids being consecutive.
        for (int n = t2::Param_Syn_kName1_Private; n <= t2::Param_Syn_kName8_Private; ++n) {
            stored.push_back({t2::SynthCommonA, n, 0x41 + n % 26});
            stored.push_back({t2::SynthCommonB, n, 0x61 + n % 26});
        }
        CArchive program = Versioned(t2::kProgramFormat, {2, 0}, stored);
        SProgramReport report("p");
        ASSERT_TRUE(UpgradeTovin3Program(program, report, 0));
        EXPECT_EQ(after, program.GetParam(t3::MultiCommon, t3::Param_Com_kMasterClockRate));
        // The same fields under the current layout's ids, which have to be consecutive as well.
        // The zeros are read after the carry-over, so they must survive it.
        for (int n = t3::Param_Syn_kName1_Private; n <= t3::Param_Syn_kName8_Private; ++n) {
            EXPECT_EQ(0, program.GetParam(t3::SynthCommonA, n)) << n;
            EXPECT_EQ(0, program.GetParam(t3::SynthCommonB, n)) << n;
        }
        ExpectStamped(program);
    }
    // From 2.01 on the names are kept.
    CArchive named = Versioned(t2::kProgramFormat, {2, 1}, {{t2::SynthCommonB, t2::Param_Syn_kName3_Private, 77}});
    SProgramReport report("p");
    ASSERT_TRUE(UpgradeTovin3Program(named, report, 0));
    EXPECT_EQ(77, named.GetParam(t3::SynthCommonB, t3::Param_Syn_kName3_Private));
}

TEST(Tovin3Upgrade, DelayRateScale)
{
    // The factor is 129, so the top value 127 gives 127 * 129 = 16383, and 40 gives 5160. Negative
    // input gives 0.
    const std::pair<int, int> map[] = {{0, 0}, {1, 129}, {64, 8256}, {127, 16383}, {-1, 0}, {-40, 0}, {40, 5160}};
    for (const auto& [v, w] : map)
        EXPECT_EQ(w, t3::ScaleDelayRate(v)) << v;

    // The scaling applies to the rate and to its _Whl, _AT and _Pdl companions. Both effect
    // sections are filled with different values, so a result taken from the wrong section does not
    // match.
    CArchive program = Versioned(t2::kProgramFormat, {2, 5},
                                 {{t2::EffectsA, t2::Param_Effects_kDlyRateClkDiv, 64},
                                  {t2::EffectsA, t2::Param_Effects_kDlyRateClkDiv_Whl, -40},
                                  {t2::EffectsA, t2::Param_Effects_kDlyRateClkDiv_AT, 40},
                                  {t2::EffectsA, t2::Param_Effects_kDlyRateClkDiv_Pdl, 1},
                                  {t2::EffectsB, t2::Param_Effects_kDlyRateClkDiv, 127},
                                  {t2::EffectsB, t2::Param_Effects_kDlyRateClkDiv_Whl, 40}});
    SProgramReport report("p");
    ASSERT_TRUE(UpgradeTovin3Program(program, report, 0));
    EXPECT_EQ(8256, program.GetParam(t3::EffectsA, t3::Param_Effects_kDlyRateClkDiv));
    // The stored -40 ends at 0 here, while the 40 in the same field of section B becomes 5160.
    EXPECT_EQ(0, program.GetParam(t3::EffectsA, t3::Param_Effects_kDlyRateClkDiv_Whl));
    EXPECT_EQ(5160, program.GetParam(t3::EffectsA, t3::Param_Effects_kDlyRateClkDiv_AT));
    EXPECT_EQ(129, program.GetParam(t3::EffectsA, t3::Param_Effects_kDlyRateClkDiv_Pdl));
    EXPECT_EQ(16383, program.GetParam(t3::EffectsB, t3::Param_Effects_kDlyRateClkDiv));
    EXPECT_EQ(5160, program.GetParam(t3::EffectsB, t3::Param_Effects_kDlyRateClkDiv_Whl));
}

// A 2.05 program: no earlier repairs, every group carried by name into the
// current layout, then the three current-layout repairs.
TEST(Tovin3Upgrade, CarryOverKeepsEachSectionsOwnValues)
{
    // Each row holds a section, the parameter's id in the earlier layout, its id in the current
    // one, and the value. The A and B sections of a group get different values, such as MIDI
    // channels 4 and 11, to expose a mix-up. The two hash values need far more than 16 bits, so a
    // shortened copy would show.
    const std::vector<std::tuple<t2::EBuffer, t2::EParam, t3::EParam, int>> values = {
        {t2::MultiCommon, t2::Param_Com_kSlotFocus, t3::Param_Com_kSlotFocus, 1},
        {t2::MultiCommon, t2::Param_Spl_kHighWidth, t3::Param_Spl_kHighWidth, 2},
        {t2::MultiCommon, t2::Param_Effects_kLeslieDrv, t3::Param_Effects_kLeslieDrv, 90},
        {t2::PianoA, t2::Param_Pno_kNameHash_Private, t3::Param_Pno_kNameHash_Private, 0x12345678},
        {t2::PianoB, t2::Param_Pno_kEq, t3::Param_Pno_kEq, 3},
        {t2::OrganA, t2::Param_Org_kModel, t3::Param_Org_kModel, 1},
        {t2::OrganB, t2::Param_Org_kEnable, t3::Param_Org_kEnable, 1},
        {t2::OrganB, t2::Param_Org_kKbZone, t3::Param_Org_kKbZone, 3},
        {t2::OrganB, t2::Param_Org_kLevel, t3::Param_Org_kLevel, 77},
        {t2::OrganB, t2::Param_Org_kOctaveShift, t3::Param_Org_kOctaveShift, -2},
        {t2::OrganB, t2::Param_Org_kSustainEnable, t3::Param_Org_kSustainEnable, 1},
        {t2::OrganB, t2::Param_Org_kModel, t3::Param_Org_kModel, 2},
        {t2::PresetIIB, t2::Param_Preset_kDb9_Pdl, t3::Param_Preset_kDb9_Pdl, -3},
        {t2::PresetIA, t2::Param_Preset_kB3PercLevel, t3::Param_Preset_kB3PercLevel, 1},
        {t2::SynthB, t2::Param_Syn_kSmpNameHash_Private, t3::Param_Syn_kSmpNameHash_Private, 0x0BADF00D},
        {t2::SynthA, t2::Edt_Syn_kSmpFastAtk, t3::Edt_Syn_kSmpFastAtk, 1},
        {t2::SynthCommonA, t2::Param_Syn_kPresetPos, t3::Param_Syn_kPresetPos, 5},
        {t2::ExternA, t2::Param_Ext_kMIDICh, t3::Param_Ext_kMIDICh, 4},
        {t2::ExternB, t2::Param_Ext_kMIDICh, t3::Param_Ext_kMIDICh, 11},
        {t2::ExternB, t2::Param_Ext_kCCNumber, t3::Param_Ext_kCCNumber, 74},
        {t2::ExternB, t2::Param_Ext_kSendOnLoadVol, t3::Param_Ext_kSendOnLoadVol, 1},
        {t2::EffectsB, t2::Param_Effects_kCmpResponse, t3::Param_Effects_kCmpResponse, 1},
        {t2::EffectsA, t2::Param_Effects_kRvbAmt_Whl, t3::Param_Effects_kRvbAmt_Whl, -20},
    };
    std::vector<SStored> stored;
    for (const auto& [section, from, to, value] : values)
        stored.push_back({section, from, value});
    CArchive program = Versioned(t2::kProgramFormat, {2, 5}, stored);
    SProgramReport report("p");
    ASSERT_TRUE(UpgradeTovin3Program(program, report, 0));
    // Two std::function objects cannot be compared with each other, so the layout builder is
    // matched through the type of its stored callable. The payload size is compared with that of a
    // new current program as well.
    ASSERT_EQ(t3::kProgramFormat.m_buildLayout.target_type(), program.GetFormat().m_buildLayout.target_type());
    EXPECT_EQ(CArchive(t3::kProgramFormat).GetPayload().size(), program.GetPayload().size());
    // The section number from the earlier layout is used unchanged to read the current one, so
    // this check depends on both layouts numbering their sections alike. Parameters have an id for
    // each layout.
    for (const auto& [section, from, to, value] : values)
        EXPECT_EQ(value, program.GetParam(section, to)) << t3::kProgramFormat.m_paramName(to);
    // None of these three values was stored above. They come from the repairs that run on the
    // current layout after the carry-over.
    EXPECT_EQ(1, program.GetParam(t3::ExternA, t3::Param_Ext_kVolPedalEnable));
    EXPECT_EQ(1, program.GetParam(t3::ExternB, t3::Param_Ext_kVolPedalEnable));
    EXPECT_EQ(1, program.GetParam(t3::MultiCommon, t3::Param_Syn_kPitchStickRange));
    EXPECT_EQ(kUpgradeSections, ConvertTest::SectionNames(report));
    EXPECT_EQ(0, report.m_result);
    ExpectStamped(program);
}

// Routing is carried by name (the 2.01 repair of the program route kept);
// the organ preset focus and the dual keyboard settings are not carried and
// come out at the new program's defaults.
TEST(Tovin3Upgrade, MixerRoutingKeptAndUncarriedSettingsDefault)
{
    const CArchive fresh(t3::kProgramFormat);
    // The old route field and the current one disagree in mixer A, 2 against 0. The result 2 shows
    // that the 2.01 repair copied the old field over before the routing was carried.
    CArchive routed = Versioned(t2::kProgramFormat, {2, 1},
                                {{t2::MixerA, t2::Param_Com_kAudioRouteProg_EOL, 2},
                                 {t2::MixerA, t2::Param_Com_kAudioRouteProg, 0},
                                 {t2::MixerA, t2::Param_Com_kAudioRouteProgSub, 1},
                                 {t2::MixerB, t2::Param_Com_kAudioRouteProg_EOL, 1},
                                 {t2::MixerB, t2::Param_Com_kAudioRouteProgSubDest, 0}});
    SProgramReport report("p");
    ASSERT_TRUE(UpgradeTovin3Program(routed, report, 0));
    EXPECT_EQ(2, routed.GetParam(t3::MixerA, t3::Param_Com_kAudioRouteProg));
    EXPECT_EQ(1, routed.GetParam(t3::MixerA, t3::Param_Com_kAudioRouteProgSub));
    EXPECT_EQ(1, routed.GetParam(t3::MixerB, t3::Param_Com_kAudioRouteProg));
    EXPECT_EQ(0, routed.GetParam(t3::MixerB, t3::Param_Com_kAudioRouteProgSubDest));

    // Stores values in the fields that are not carried, so that a copy made by mistake would stand
    // out wherever the new program's default differs.
    CArchive focused = Versioned(t2::kProgramFormat, {2, 2},
                                 {{t2::OrganA, t2::Param_Org_kPresetFocus, 1},
                                  {t2::OrganB, t2::Param_Org_kPresetFocus, 1},
                                  {t2::MultiCommon, t2::Param_Com_kDualKbd, 1},
                                  {t2::MultiCommon, t2::Param_Com_kDualKbdStyle, 2}});
    ASSERT_TRUE(UpgradeTovin3Program(focused, report, 0));
    for (const auto& [section, param] : {std::pair{t3::OrganA, t3::Param_Org_kPresetFocus},
                                         std::pair{t3::OrganB, t3::Param_Org_kPresetFocus},
                                         std::pair{t3::MultiCommon, t3::Param_Com_kDualKbdEnable}})
        EXPECT_EQ(fresh.GetParam(section, param), focused.GetParam(section, param)) << param;
    // The carry-over leaves the default style, and the repair that follows turns a 0 into 1. The
    // expectation takes that into account instead of fixing the default's value in the test.
    const int style = fresh.GetParam(t3::MultiCommon, t3::Param_Com_kDualKbdStyle);
    EXPECT_EQ(style == 0 ? 1 : style, focused.GetParam(t3::MultiCommon, t3::Param_Com_kDualKbdStyle));
}

// A stored value outside the earlier bounds fails the carry-over: the message
// stands in the group's section, the program keeps its earlier layout with
// the earlier repairs, and the report's result is left alone.
TEST(Tovin3Upgrade, FailedCarryOverKeepsTheEarlierProgram)
{
    // The bounds come from the layout's own descriptor, so the test follows the field if its range
    // or width changes.
    const CArchive layout(t2::kProgramFormat);
    const SParamDesc& e = CArchive::GetParamEntry(layout.GetBufferTable(t2::ExternB), t2::Param_Ext_kMIDICh);
    // The case needs spare room in the field: its width must be able to hold a number above the
    // allowed maximum, otherwise no out-of-range value could be stored.
    ASSERT_LT(e.m_max, (1 << e.m_width) - 1);
    // The value is the largest number the bits can hold, less the field's offset; a field 5 bits
    // wide with offset 0 would give 31. The arpeggiator fields ask for a 2.01 repair, to show
    // later that it was done.
    CArchive program = Versioned(t2::kProgramFormat, {2, 1},
                                 {{t2::ExternB, t2::Param_Ext_kMIDICh, (1 << e.m_width) - 1 - e.m_offset},
                                  {t2::SynthA, t2::Param_Syn_kArpRateClkDiv, 0},
                                  {t2::SynthA, t2::Param_Syn_kArpClkEnable, 0}});
    SProgramReport report("p");
    EXPECT_FALSE(UpgradeTovin3Program(program, report, 0));
    EXPECT_EQ(0, report.m_result);
    // Failures of the extern B group are reported under Synth B, since the report has no section
    // of its own for the extern groups.
    EXPECT_EQ(std::vector<std::string>{"Unable to set ExternB - Param_Ext_kMIDICh"},
              ConvertTest::Messages(report, "Synth B"));
    // The payload size, the repaired rate 54 and the header version 201 together show where the
    // upgrade stopped: after the earlier repairs, before the new layout and the stamp took effect.
    EXPECT_EQ(CArchive(t2::kProgramFormat).GetPayload().size(), program.GetPayload().size());
    EXPECT_EQ(54, program.GetParam(t2::SynthA, t2::Param_Syn_kArpRateClkDiv));
    EXPECT_EQ(201u, program.GetHeader().m_binVersion);

    // A payload cut short of what a repair reads.
    CArchive cut = Versioned(t2::kProgramFormat, {2, 0});
    // Twenty bytes are more than the four refused elsewhere, and 2.00 is a version with repairs to
    // run. Unlike the failure above, this one ends without opening a report section.
    cut.GetPayload().resize(20);
    SProgramReport cutReport("c");
    EXPECT_FALSE(UpgradeTovin3Program(cut, cutReport, 0));
    EXPECT_TRUE(cutReport.m_sections.empty());
}
