// The two Tovin 3 layouts: value encodings, placements, absent pairs, the
// differences between them and a truncated earlier-layout file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "ProgramTestSupport.h"
#include "programs/Descriptors.h"
#include "programs/Tovin3.h"
#include "programs/Tovin3V2.h"

using namespace Programs;
using namespace ProgramTest;
namespace t3 = Programs::tovin3;
namespace t2 = Programs::tovin3v2;

namespace {

// The tests compare these pointers by identity to tell the two layouts apart, so a case must name
// kV3 or kV2 itself and not a copy of a descriptor.
const ProgramFormatDescriptor* const kV3 = &t3::kProgramFormat;
const ProgramFormatDescriptor* const kV2 = &t2::kProgramFormat;

// One write through SetParam: the value handed in and the raw number expected in the field
// afterwards.
struct STovinWriteCase {
    const ProgramFormatDescriptor* format;
    int buffer;
    int param;
    int value;
    // Held in 64 bits because the name hash fields store up to 4294967294, which no int can hold,
    // and -1 must remain free as the mark for a refusal.
    int64_t stored;  // -1: refused
};

// An expected field position. The bit counts from the start of the whole payload, not from the
// section, and the list of absent pairs leaves bit and width at 0 because nothing reads them
// there.
struct SPlaceCase {
    const ProgramFormatDescriptor* format;
    int buffer;
    int param;
    int bit;
    int width;
};

// Builds the trace text for a failing case. It is also called with section and parameter numbers
// outside the layout, which works because the name functions answer those with an Unknown_ text.
std::string DescribeTovin(const ProgramFormatDescriptor* f, int buffer, int param)
{
    return (f == kV3 ? "current " : "earlier ") + f->m_bufferName(buffer) + "." + f->m_paramName(param);
}

}  // namespace

// Pins the raw bytes of an untouched archive in both layouts. The total size and the first five
// bytes are the same, while the section lengths inside differ.
TEST(Tovin3, NewProgramBytes)
{
    const CArchive v3(*kV3);
    const CArchive v2(*kV2);
    for (const CArchive* a : {&v3, &v2}) {
        const std::vector<uint8_t>& p = a->GetPayload();
        ASSERT_EQ(548u, p.size());
        EXPECT_EQ(Hex("00 00 01 30 11"), Slice(p, 0, 5));
        // The byte in front of a section holds the section's length. MixerA starts at bit 2240,
        // which is byte 280, so its length is byte 279. The one at 542 closes the sum for the last
        // section: 543 + 5 = 548, the payload size.
        EXPECT_EQ(5, p[279]);
        EXPECT_EQ(5, p[542]);
    }
    // PianoA starts at byte 23 in both layouts but is one byte shorter in the current one. With 15
    // bytes the next length byte is 38 and SynthCommonA starts at byte 39, bit 312; with 14 bytes
    // it starts at byte 38, bit 304. Likewise 39 + 42 = 81 is the length byte of the earlier
    // SynthA.
    EXPECT_EQ(14, v3.GetPayload()[22]);
    EXPECT_EQ(15, v2.GetPayload()[22]);
    EXPECT_EQ(42, v2.GetPayload()[38]);
    EXPECT_EQ(53, v2.GetPayload()[81]);
    // The current format sets this flag although 41 of its entries are marked signed; the earlier
    // format has no such entries and leaves it at 0. The last part of the layout comparison counts
    // them.
    EXPECT_EQ(1, kV3->m_neverSigned);
    EXPECT_EQ(0, kV2->m_neverSigned);
}

namespace {

// Most rows sit on the edge of a range or one step past it. The stored number is the value plus
// the field's offset: the clock rate has offset -30, so 30 gives 0 and 240 gives 210. A morph
// field can have a wider offset than its base field: kOscMod stores -60 as 0, but kOscMod_Pdl
// stores it as 60. INT32_MIN is refused for a name hash because its offset of 2147483647 would
// leave -1. XXX_Reserved takes 0 and refuses 1.
const STovinWriteCase kTovinWrites[] = {
    {kV3, t3::MultiCommon, t3::Param_Com_kTransposeValue, -6, 0},
    {kV3, t3::MultiCommon, t3::Param_Com_kTransposeValue, 6, 12},
    {kV3, t3::MultiCommon, t3::Param_Com_kTransposeValue, 7, -1},
    {kV3, t3::MultiCommon, t3::Param_Com_kMasterClockRate, 30, 0},
    {kV3, t3::MultiCommon, t3::Param_Com_kMasterClockRate, 240, 210},
    {kV3, t3::MultiCommon, t3::Param_Com_kMasterClockRate, 29, -1},
    {kV3, t3::MultiCommon, t3::Param_Com_kMasterClockRate, 241, -1},
    {kV3, t3::MultiCommon, t3::Param_Com_kSlotEnable, 1, 0},
    {kV3, t3::MultiCommon, t3::Param_Com_kSlotEnable, 3, 2},
    {kV3, t3::MultiCommon, t3::Param_Com_kSlotEnable, 0, -1},
    {kV3, t3::MultiCommon, t3::XXX_Reserved, 0, 0},
    {kV3, t3::MultiCommon, t3::XXX_Reserved, 1, -1},
    {kV3, t3::PianoA, t3::Param_Pno_kNameHash_Private, -2147483647, 0},
    {kV3, t3::PianoB, t3::Param_Pno_kNameHash_Private, 2147483647, 4294967294},
    {kV3, t3::PianoA, t3::Param_Pno_kNameHash_Private, INT32_MIN, -1},
    {kV3, t3::PianoA, t3::Param_Pno_kKbZone, 11, -1},
    {kV3, t3::PianoA, t3::Param_Pno_kLevel_Whl, -127, 0},
    {kV3, t3::PianoA, t3::Param_Pno_kLevel_Whl, 127, 254},
    {kV3, t3::OrganB, t3::Param_Org_kOctaveShift, 6, 12},
    {kV3, t3::PresetIIA, t3::Param_Preset_kDb5_AT, -8, 0},
    {kV3, t3::PresetIIB, t3::Param_Preset_kDb5_AT, 8, 16},
    {kV3, t3::SynthCommonA, t3::Param_Syn_kPresetPos, 799, 799},
    {kV3, t3::SynthCommonB, t3::Param_Syn_kPresetPos, 800, -1},
    {kV3, t3::SynthA, t3::Param_Syn_kOscMod_Pdl, -60, 60},
    {kV3, t3::SynthA, t3::Param_Syn_kOscMod_Pdl, 60, 180},
    {kV3, t3::SynthB, t3::Param_Syn_kOscMod, -60, 0},
    {kV3, t3::SynthB, t3::Param_Syn_kFltMod, 60, 120},
    {kV3, t3::SynthA, t3::Edt_Syn_kOscWave, 400, -1},
    {kV3, t3::ExternA, t3::Param_Ext_kMIDICh, 16, 16},
    {kV3, t3::ExternA, t3::Param_Ext_kMIDICh, 17, -1},
    {kV3, t3::ExternB, t3::Param_Ext_kBCValue_LSB, 128, 128},
    {kV3, t3::EffectsA, t3::Param_Effects_kDlyRateClkDiv_AT, -16383, 0},
    {kV3, t3::EffectsB, t3::Param_Effects_kDlyRateClkDiv_AT, 16383, 32766},
    {kV3, t3::EffectsA, t3::Param_Effects_kAmpBass, -60, 0},
    {kV3, t3::EffectsA, t3::Param_Effects_kAmpBass, 60, 120},
    {kV2, t2::MultiCommon, t2::Param_Com_kMasterClockRate, 30, 0},
    {kV2, t2::MultiCommon, t2::Param_Com_kMasterClockRate, 241, -1},
    {kV2, t2::MultiCommon, t2::Param_Com_kSlotEnable, 0, -1},
    {kV2, t2::MultiCommon, t2::Param_Com_kTransposeValue, 6, 12},
    {kV2, t2::MixerA, t2::Param_Com_kAudioRouteProg_EOL, 3, 3},
    {kV2, t2::EffectsA, t2::Param_Effects_kDlyRateClkDiv, 127, 127},
    {kV2, t2::EffectsA, t2::Param_Effects_kDlyRateClkDiv, 128, -1},
    {kV2, t2::EffectsB, t2::Param_Effects_kDlyRateClkDiv_AT, -127, 0},
    {kV2, t2::EffectsB, t2::Param_Effects_kDlyRateClkDiv_AT, 127, 254},
    {kV2, t2::EffectsB, t2::Param_Effects_kDlyRateClkDiv_AT, 128, -1},
    {kV2, t2::PianoA, t2::Param_Pno_kLevel_EOL, 23, 23},
    {kV2, t2::PianoA, t2::Param_Pno_kLevel_EOL, 24, -1},
    {kV2, t2::OrganA, t2::Param_Org_kLevel_EOL_Whl, -23, 0},
    {kV2, t2::OrganA, t2::Param_Org_kLevel_EOL_Whl, 23, 46},
    {kV2, t2::SynthCommonB, t2::Param_Syn_kLevel_EOL, 24, -1},
    {kV2, t2::SynthCommonB, t2::Param_Syn_kName8_Private, 2147483647, 4294967294},
    {kV2, t2::ExternA, t2::XXX_Reserved, 1, -1},
    {kV3, t3::OrganA, t3::Param_Org_kKbZone, 11, -1},
    {kV3, t3::PianoA, t3::Param_Pno_kEntry, 19, 19},
    {kV3, t3::PianoA, t3::Param_Pno_kEntry, 20, -1},
    {kV3, t3::PianoB, t3::Param_Pno_kBank, 5, 5},
    {kV3, t3::PianoB, t3::Param_Pno_kBank, 6, -1},
    {kV3, t3::SynthB, t3::Edt_Syn_kOscConf, 15, -1},
    {kV3, t3::SynthB, t3::Edt_Syn_kDualOscDetune, 61, -1},
    {kV3, t3::ExternB, t3::Param_Ext_kCCNumber, 120, -1},
    {kV2, t2::PianoB, t2::Param_Pno_kEntry, 20, -1},
    {kV2, t2::SynthA, t2::Param_Syn_kOscMod_Pdl, 60, 180},
    {kV2, t2::EffectsA, t2::Param_Effects_kAmpBass, -60, 0},
};

// One default value that several sections must share, so that the A and B slots are checked by the
// same row.
struct SDefaultCase {
    const ProgramFormatDescriptor* format;
    std::vector<int> buffers;
    int param;
    // The value as GetParam returns it, with the offset already taken out, not the stored number.
    int value;
};

// Defaults of a new program as the layouts give them, in every section named.
const SDefaultCase kDefaults[] = {
    {kV3, {t3::PresetIA, t3::PresetIIA, t3::PresetIB, t3::PresetIIB}, t3::Param_Preset_kDb1, 8},
    {kV3, {t3::PresetIA, t3::PresetIIA, t3::PresetIB, t3::PresetIIB}, t3::Param_Preset_kB3PercHarmonic, 1},
    {kV3, {t3::PresetIA, t3::PresetIIA, t3::PresetIB, t3::PresetIIB}, t3::Param_Preset_kB3PercSpeed, 1},
    {kV3, {t3::PresetIA, t3::PresetIIA, t3::PresetIB, t3::PresetIIB}, t3::Param_Preset_kB3PercLevel, 1},
    {kV3, {t3::PresetIA, t3::PresetIIA, t3::PresetIB, t3::PresetIIB}, t3::Param_Preset_kB3PercEnable, 0},
    {kV3, {t3::PianoA, t3::PianoB}, t3::Param_Pno_kKbZone, 9},
    {kV3, {t3::PianoA, t3::PianoB}, t3::Param_Pno_kEntry, 0},
    {kV3, {t3::OrganA, t3::OrganB}, t3::Param_Org_kKbZone, 9},
    {kV3, {t3::SynthA, t3::SynthB}, t3::Param_Syn_kArpRateClkDiv, 54},
    {kV3, {t3::SynthA, t3::SynthB}, t3::Param_Syn_kModEnvDcy, 59},
    {kV3, {t3::SynthA, t3::SynthB}, t3::Param_Syn_kModEnvRls, 59},
    {kV3, {t3::SynthA, t3::SynthB}, t3::Param_Syn_kFltFreq, 127},
    {kV3, {t3::SynthA, t3::SynthB}, t3::Param_Syn_kAmpEnvDcy, 127},
    {kV3, {t3::SynthA, t3::SynthB}, t3::Edt_Syn_kDualOscDetune, 12},
    {kV3, {t3::ExternA, t3::ExternB}, t3::Param_Ext_kCCNumber, 2},
    {kV3, {t3::ExternA, t3::ExternB}, t3::Param_Ext_kParamSelect, 2},
    {kV3, {t3::ExternA, t3::ExternB}, t3::Param_Ext_kVelCurve, 1},
    {kV3, {t3::ExternA, t3::ExternB}, t3::Param_Ext_kVolPedalEnable, 1},
    {kV3, {t3::EffectsA, t3::EffectsB}, t3::Param_Effects_kFx1Src, 1},
    {kV3, {t3::EffectsA, t3::EffectsB}, t3::Param_Effects_kAmpSrc, 1},
    {kV3, {t3::EffectsA, t3::EffectsB}, t3::Param_Effects_kLeslieSrc, 0},
    {kV3, {t3::EffectsA, t3::EffectsB}, t3::Param_Effects_kRvbAmt, 64},
    {kV3, {t3::EffectsA, t3::EffectsB}, t3::Param_Effects_kDlyRateClkDiv, 8192},
    {kV3, {t3::EffectsA, t3::EffectsB}, t3::Param_Effects_kCmpAmt, 0},
    {kV3, {t3::MultiCommon}, t3::Param_Com_kMasterClockRate, 120},
    {kV3, {t3::MultiCommon}, t3::Param_Syn_kPitchStickRange, 1},
    {kV2, {t2::PianoA, t2::PianoB}, t2::Param_Pno_kLevel, 127},
    {kV2, {t2::PianoA, t2::PianoB}, t2::Param_Pno_kLevel_EOL, 23},
    {kV2, {t2::OrganA, t2::OrganB}, t2::Param_Org_kLevel_EOL, 23},
    {kV2, {t2::SynthCommonA, t2::SynthCommonB}, t2::Param_Syn_kLevel_EOL, 23},
    {kV2, {t2::SynthCommonA, t2::SynthCommonB}, t2::Param_Syn_kLevel, 127},
    {kV2, {t2::EffectsA, t2::EffectsB}, t2::Param_Effects_kDlyRateClkDiv, 64},
    {kV2, {t2::EffectsA, t2::EffectsB}, t2::Param_Effects_kDlyFeedback, 64},
};

}  // namespace

// Checks decoded defaults first and then a few raw fields. The two forms can differ: a clock rate
// of 120 is stored as 90, because its offset is -30.
TEST(Tovin3, NewProgramDefaults)
{
    // One archive per layout serves all rows, since nothing here writes to them.
    const CArchive v3(*kV3), v2(*kV2);
    for (const SDefaultCase& c : kDefaults) {
        for (const int b : c.buffers) {
            SCOPED_TRACE(DescribeTovin(c.format, b, c.param));
            EXPECT_EQ(c.value, (c.format == kV3 ? v3 : v2).GetParam(b, c.param));
        }
    }
    // Stored forms of three defaults.
    EXPECT_EQ(90u, PlainBits(v3.GetPayload(), 101, 8));
    EXPECT_EQ(0u, PlainBits(v3.GetPayload(), 41, 2));
    EXPECT_EQ(7u, PlainBits(v2.GetPayload(), 97, 4));
}

// Runs every row on its own archive. An accepted write is checked twice, as raw bits and through
// GetParam, so that equal mistakes in the write and the read cannot cancel out.
TEST(Tovin3, WritesStoreValuePlusOffsetOrAreRefused)
{
    for (const STovinWriteCase& c : kTovinWrites) {
        SCOPED_TRACE(DescribeTovin(c.format, c.buffer, c.param) + " = " + std::to_string(c.value));
        CArchive a(*c.format);
        // A full copy, so that a refused write is shown to leave the entire payload alone and not
        // just its own field.
        const std::vector<uint8_t> before = a.GetPayload();
        // Position and width come from the layout's own table, so the rows need not repeat them;
        // the placements are pinned by a separate test.
        const SParamDesc& e = CArchive::GetParamEntry(a.GetBufferTable(c.buffer), c.param);
        // An absent pair is refused as well. Without this check a wrong section in a row expecting
        // -1 would pass for a range refusal.
        ASSERT_TRUE(e.IsPresent());
        if (c.stored < 0) {
            EXPECT_FALSE(a.SetParam(c.buffer, c.param, c.value));
            EXPECT_EQ(before, a.GetPayload());
            continue;
        }
        // A failed assertion ends the whole test, so the rows after it do not run; the trace names
        // the row that stopped it.
        ASSERT_TRUE(a.SetParam(c.buffer, c.param, c.value));
        // The cast is sound only because negative stored numbers were dealt with in the branch
        // above.
        EXPECT_EQ(static_cast<uint64_t>(c.stored), PlainBits(a.GetPayload(), e.m_bitPos, e.m_width));
        EXPECT_EQ(c.value, a.GetParam(c.buffer, c.param));
    }
}

// Works in the other direction from the write test: it starts from a raw stored number, including
// ones that SetParam would never produce.
TEST(Tovin3, StoredFieldsReadUnsignedMinusOffset)
{
    // The fourth column is the stored number and the fifth the value read. Reading does not clamp
    // to the range: a stored 255 with offset 127 gives 128, a value the write table shows as
    // refused. A hash of 0xFFFFFFFF gives 4294967295 - 2147483647 = 2147483648, one more than an
    // int holds, and comes out as INT32_MIN.
    const SReadCase cases[] = {
        {kV3, t3::MultiCommon, t3::Param_Com_kTransposeValue, 12, 6},
        {kV3, t3::PianoA, t3::Param_Pno_kNameHash_Private, 0xFFFFFFFFu, INT32_MIN},
        {kV3, t3::SynthA, t3::Param_Syn_kOscMod_Pdl, 0, -120},
        {kV3, t3::SynthA, t3::Param_Syn_kOscMod, 120, 60},
        {kV3, t3::ExternA, t3::Param_Ext_kOctaveShift, 12, 6},
        {kV2, t2::MultiCommon, t2::Param_Com_kTransposeValue, 12, 6},
        {kV2, t2::EffectsA, t2::Param_Effects_kDlyRateClkDiv_AT, 255, 128},
        {kV2, t2::PianoA, t2::Param_Pno_kNameHash_Private, 0xFFFFFFFFu, INT32_MIN},
    };
    for (const SReadCase& c : cases) {
        SCOPED_TRACE(DescribeTovin(c.format, c.buffer, c.param));
        CheckStoredRead(c);
    }
}

// Spot checks of the tables themselves, followed by pairs of section and parameter that must have
// no field.
TEST(Tovin3, PlacementsAndAbsentPairs)
{
    // The B slot lies 2104 bits after the A slot, as PresetIIA at 1384 and PresetIIB at 3488 show.
    // The XXX_Reserved rows prove that a fill reaches the next length byte: in EffectsB 4267 + 69
    // = 4336, which is byte 542. Fills of this kind may be wider than the int that SetParam takes.
    const SPlaceCase places[] = {
        {kV3, t3::PresetIIA, t3::Param_Preset_kDb1, 1384, 4},
        {kV3, t3::PresetIB, t3::Param_Preset_kDb1, 3272, 4},
        {kV3, t3::PresetIIB, t3::Param_Preset_kDb1, 3488, 4},
        {kV3, t3::SynthB, t3::Param_Syn_kSmpNameHash_Private, 3101, 32},
        {kV3, t3::SynthB, t3::XXX_Reserved, 3134, 66},
        {kV3, t3::EffectsB, t3::XXX_Reserved, 4267, 69},
        {kV3, t3::MultiCommon, t3::Param_Syn_kPitchStickRange, 120, 4},
        {kV3, t3::ExternA, t3::Param_Ext_kVolPedalEnable, 1743, 1},
        {kV2, t2::MixerA, t2::Param_Com_kAudioRouteProg_EOL, 2240, 2},
        {kV2, t2::MixerA, t2::Param_Com_kAudioRouteProg, 2242, 3},
        {kV2, t2::PianoB, t2::Param_Pno_kLevel, 2373, 7},
        {kV2, t2::OrganB, t2::Param_Org_kLevel, 3230, 7},
        {kV2, t2::SynthCommonB, t2::Param_Syn_kName1_Private, 2460, 32},
        {kV2, t2::SynthCommonB, t2::Param_Syn_kLevel, 2716, 7},
        {kV2, t2::SynthB, t2::Param_Syn_kSmpNameHash_Private, 3085, 32},
        {kV2, t2::SynthB, t2::XXX_Reserved, 3118, 66},
        {kV2, t2::ExternB, t2::XXX_Reserved, 3847, 33},
        {kV2, t2::PresetIIB, t2::Param_Preset_kDb1, 3488, 4},
    };
    for (const SPlaceCase& c : places) {
        SCOPED_TRACE(DescribeTovin(c.format, c.buffer, c.param));
        const CArchive a(*c.format);
        const SParamDesc& e = CArchive::GetParamEntry(a.GetBufferTable(c.buffer), c.param);
        EXPECT_EQ(c.bit, e.m_bitPos);
        EXPECT_EQ(c.width, e.m_width);
    }
    // Three kinds of absence are covered: a parameter that belongs to another section, a section
    // number outside the layout (19) and a parameter number outside it (272).
    const SPlaceCase absent[] = {
        {kV3, t3::MultiCommon, t3::Param_Pno_kLevel, 0, 0},
        {kV3, t3::SynthA, t3::Param_Pno_kLevel, 0, 0},
        {kV2, t2::SynthA, t2::Param_Pno_kLevel_EOL, 0, 0},
        {kV2, t2::MultiCommon, t2::Param_Pno_kLevel, 0, 0},
        {kV2, 19, t2::Param_Pno_kLevel, 0, 0},
        {kV3, t3::PianoA, 272, 0, 0},
    };
    for (const SPlaceCase& c : absent) {
        SCOPED_TRACE(DescribeTovin(c.format, c.buffer, c.param));
        CheckAbsentPair(*c.format, c.buffer, c.param);
    }
    // The two layouts number their parameters separately, so each has its own limit, and a number
    // from one must not be used with the other's tables.
    EXPECT_EQ("Unknown_Parameter", t3::GetParamName(272));
    EXPECT_EQ("Unknown_Parameter", t2::GetParamName(282));
    EXPECT_EQ("Unknown_Buffer", t2::GetBufferName(19));
}

// In the earlier layout a section has both a level and a level_EOL field. Changing either one must
// leave the other alone, which would fail if their bits overlapped or one were derived from the
// other.
TEST(Tovin3, EarlierLevelGroupsAreIndependentFields)
{
    CArchive a(*kV2);
    // The three sections share one archive, which is fine because each starts from its own
    // untouched defaults.
    for (const auto& [buffer, level, eol] : {std::tuple{t2::PianoA, t2::Param_Pno_kLevel, t2::Param_Pno_kLevel_EOL},
                                             std::tuple{t2::OrganB, t2::Param_Org_kLevel, t2::Param_Org_kLevel_EOL},
                                             std::tuple{t2::SynthCommonA, t2::Param_Syn_kLevel,
                                                        t2::Param_Syn_kLevel_EOL}}) {
        EXPECT_EQ(127, a.GetParam(buffer, level));
        EXPECT_EQ(23, a.GetParam(buffer, eol));
        // The new values 5 and 0 differ from the defaults 127 and 23, so a write that spilled into
        // the neighbour would show up.
        ASSERT_TRUE(a.SetParam(buffer, level, 5));
        EXPECT_EQ(23, a.GetParam(buffer, eol));
        ASSERT_TRUE(a.SetParam(buffer, eol, 0));
        EXPECT_EQ(5, a.GetParam(buffer, level));
    }
    // A field in a section that was not written still has its default, after all six writes.
    EXPECT_EQ(64, a.GetParam(t2::EffectsB, t2::Param_Effects_kDlyRateClkDiv));
}

namespace {

// Pairs an entry with its name. Parameter numbers differ between the layouts, so the name is the
// only key by which fields can be matched.
struct SField {
    std::string name;
    SParamDesc entry;
};

// A section's present fields in bit order, named by the format.
std::vector<SField> Fields(const CArchive& a, int buffer)
{
    std::vector<SField> out;
    // The table is indexed by parameter number and also has slots for parameters this section
    // lacks, hence the IsPresent check.
    const ParamTable& table = a.GetBufferTable(buffer);
    for (int p = 0; p < static_cast<int>(table.size()); ++p)
        if (table[static_cast<size_t>(p)].IsPresent())
            out.push_back({a.GetFormat().m_paramName(p), table[static_cast<size_t>(p)]});
    // Number order says nothing about placement. The comparison of order further down needs the
    // fields as they lie in the payload.
    std::sort(out.begin(), out.end(),
              [](const SField& x, const SField& y) { return x.entry.m_bitPos < y.entry.m_bitPos; });
    return out;
}

// Names of a that stay in order in a longest common subsequence with b; on
// a tie the earlier layout's order is kept.
std::set<std::string> InOrder(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    const size_t n = a.size(), m = b.size();
    // len[i][j] is the length of the longest common subsequence of a from i on and b from j on.
    // The extra row and column stay 0 and stand for an exhausted list, so empty input needs no
    // special case.
    std::vector<std::vector<int>> len(n + 1, std::vector<int>(m + 1, 0));
    // Filled from the end because each cell needs its right and lower neighbours. The decrement
    // inside the condition lets an unsigned index reach 0 without wrapping in the loop body.
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            len[i][j] = a[i] == b[j] ? len[i + 1][j + 1] + 1 : std::max(len[i + 1][j], len[i][j + 1]);
    std::set<std::string> keep;
    // Walks the finished table from the front, keeping a name on each match and otherwise skipping
    // the entry whose loss costs less.
    for (size_t i = 0, j = 0; i < n && j < m;) {
        if (a[i] == b[j]) {
            keep.insert(a[i]);
            ++i, ++j;
        } else if (len[i + 1][j] > len[i][j + 1]) {
            ++i;
        } else {
            // Ties land here. For a = {L, P} and b = {P, L} both skips leave a length of 1, so P
            // is passed over in b, L is kept, and P is the one reported as moved.
            ++j;
        }
    }
    return keep;
}

// Leaves out the position, which CompareSection reports in its own way, and the signed flag, which
// is counted separately. Including either would flag a great many fields as different.
bool SameValueRules(const SParamDesc& x, const SParamDesc& y)
{
    return x.m_width == y.m_width && x.m_offset == y.m_offset && x.m_min == y.m_min && x.m_max == y.m_max &&
           x.m_default == y.m_default;
}

// Adds one line of text to out for each difference in section b. A section that has shifted as a
// whole gives a single "starts at" line, because fields count as moved only when their order
// relative to each other changes.
void CompareSection(const CArchive& earlier, const CArchive& current, int b, std::set<std::string>& out)
{
    const std::string section = earlier.GetFormat().m_bufferName(b);
    const std::vector<SField> e = Fields(earlier, b), c = Fields(current, b);
    // front() needs at least one present field in the section in both layouts. Fields are sorted,
    // so the first one marks the section's start.
    if (e.front().entry.m_bitPos != c.front().entry.m_bitPos)
        out.insert(section + " starts at " + std::to_string(e.front().entry.m_bitPos) + ", now " +
                   std::to_string(c.front().entry.m_bitPos));
    std::map<std::string, SParamDesc> em, cm;
    for (const SField& f : e)
        em[f.name] = f.entry;
    for (const SField& f : c)
        cm[f.name] = f.entry;
    // Both lists end up with the same names, each in its own layout's bit order. Names found on
    // one side only are left out, so that an inserted or dropped field does not make its
    // neighbours look moved.
    std::vector<std::string> sharedE, sharedC;
    for (const SField& f : e)
        (cm.count(f.name) ? sharedE.push_back(f.name) : void(out.insert(section + "." + f.name + " earlier only")));
    for (const SField& f : c)
        (em.count(f.name) ? sharedC.push_back(f.name) : void(out.insert(section + "." + f.name + " current only")));
    const std::set<std::string> kept = InOrder(sharedE, sharedC);
    // The lookups with [] cannot add empty entries, as shared names are in both maps. A single
    // field may produce both a "differs" and a "moved" line.
    for (const std::string& name : sharedE) {
        if (!SameValueRules(em[name], cm[name]))
            out.insert(section + "." + name + " differs");
        if (!kept.count(name))
            out.insert(section + "." + name + " moved");
    }
}

// The differences in the A slot; the B slot repeats them.
const char* const kSlotADifferences[] = {
    "PianoA.Param_Pno_kLevel_EOL earlier only",
    "PianoA.Param_Pno_kLevel_EOL_AT earlier only",
    "PianoA.Param_Pno_kLevel_EOL_Pdl earlier only",
    "PianoA.Param_Pno_kLevel_EOL_Whl earlier only",
    "PianoA.Param_Pno_kLevel moved",
    "PianoA.Param_Pno_kLevel_AT moved",
    "PianoA.Param_Pno_kLevel_Pdl moved",
    "PianoA.Param_Pno_kLevel_Whl moved",
    "PianoA.XXX_Reserved differs",
    "SynthCommonA starts at 312, now 304",
    "SynthCommonA.Param_Syn_kLevel_EOL earlier only",
    "SynthCommonA.Param_Syn_kLevel_EOL_AT earlier only",
    "SynthCommonA.Param_Syn_kLevel_EOL_Pdl earlier only",
    "SynthCommonA.Param_Syn_kLevel_EOL_Whl earlier only",
    "SynthCommonA.Param_Syn_kPresetNameHash_Private current only",
    "SynthCommonA.Param_Syn_kLevel moved",
    "SynthCommonA.Param_Syn_kLevel_AT moved",
    "SynthCommonA.Param_Syn_kLevel_Pdl moved",
    "SynthCommonA.Param_Syn_kLevel_Whl moved",
    "SynthCommonA.XXX_Reserved differs",
    "SynthA starts at 656, now 672",
    "OrganA starts at 1088, now 1104",
    "OrganA.Param_Org_kLevel_EOL earlier only",
    "OrganA.Param_Org_kLevel_EOL_AT earlier only",
    "OrganA.Param_Org_kLevel_EOL_Pdl earlier only",
    "OrganA.Param_Org_kLevel_EOL_Whl earlier only",
    "OrganA.Param_Org_kLevel moved",
    "OrganA.Param_Org_kLevel_AT moved",
    "OrganA.Param_Org_kLevel_Pdl moved",
    "OrganA.Param_Org_kLevel_Whl moved",
    "OrganA.XXX_Reserved differs",
    "ExternA.Param_Ext_kVolPedalEnable current only",
    "ExternA.XXX_Reserved differs",
    "EffectsA.Param_Effects_kDlyRateClkDiv differs",
    "EffectsA.Param_Effects_kDlyRateClkDiv_AT differs",
    "EffectsA.Param_Effects_kDlyRateClkDiv_Pdl differs",
    "EffectsA.Param_Effects_kDlyRateClkDiv_Whl differs",
    "MixerA.Param_Com_kAudioRouteProg_EOL earlier only",
    "MixerA.XXX_Reserved differs",
};

}  // namespace

// The two layouts compared by section and parameter name find exactly the
// differences the upgrade has to bridge; the B slot repeats the A slot's.
TEST(Tovin3, EarlierAndCurrentLayoutsDifferExactlyAsListed)
{
    // These four have no slot letter and so must stay out of the list that is doubled for slot B.
    std::set<std::string> want = {
        "MultiCommon.Param_Com_kDualKbd earlier only",
        "MultiCommon.Param_Com_kDualKbdEnable current only",
        "MultiCommon.Param_Syn_kPitchStickRange current only",
        "MultiCommon.XXX_Reserved differs",
    };
    for (const std::string line : kSlotADifferences) {
        want.insert(line);
        std::string b = line;
        // The section name ends at the first dot or blank, and the letter before it is the slot:
        // "PianoA.Param" becomes "PianoB.Param" and "SynthA starts" becomes "SynthB starts".
        b[b.find_first_of(". ") - 1] = 'B';
        // Lines with start positions need new numbers too, each 2104 bits higher: 312 + 2104 =
        // 2416 and 304 + 2104 = 2408.
        for (const auto& [from, to] : {std::pair{"312, now 304", "2416, now 2408"},
                                       std::pair{"656, now 672", "2760, now 2776"},
                                       std::pair{"1088, now 1104", "3192, now 3208"}})
            if (const size_t at = b.find(from); at != std::string::npos)
                b.replace(at, std::strlen(from), to);
        want.insert(b);
    }
    const CArchive earlier(*kV2), current(*kV3);
    ASSERT_EQ(earlier.GetBufferCount(), current.GetBufferCount());
    std::set<std::string> found;
    for (int b = 0; b < earlier.GetBufferCount(); ++b) {
        // Sections are compared by number, which is only meaningful if the number means the same
        // section in both layouts.
        ASSERT_EQ(earlier.GetFormat().m_bufferName(b), current.GetFormat().m_bufferName(b));
        CompareSection(earlier, current, b, found);
    }
    // Equality works both ways: a listed difference that is gone fails just like a new one. The
    // Preset sections appear in no line, so they are also held to be unchanged.
    EXPECT_EQ(want, found);

    // The current layout flags 41 entries signed, the earlier none.
    int signedCurrent = 0, signedEarlier = 0;
    // One loop bound serves both archives because their section counts were asserted equal above.
    for (int b = 0; b < current.GetBufferCount(); ++b) {
        for (const SField& f : Fields(current, b))
            signedCurrent += f.entry.m_signed;
        for (const SField& f : Fields(earlier, b))
            signedEarlier += f.entry.m_signed;
    }
    EXPECT_EQ(41, signedCurrent);
    EXPECT_EQ(0, signedEarlier);
}

// The choice depends on the tag and the version together. Under vt3f, 3.0 and 3.4 give the current
// layout, 2.1 up to 2.99 the earlier one, and 2.0 and 4.0 none.
TEST(Tovin3, FilesChooseTheirLayoutByVersion)
{
    SArchiveHeader h = kV3->m_headerTemplate;
    struct SCase {
        const char* tag;
        SProgramVersion version;
        const ProgramFormatDescriptor* want;
    };
    const SCase cases[] = {{"vt3f", {3, 4}, kV3},  {"vt3f", {3, 0}, kV3},   {"vt3f", {2, 5}, kV2},
                           {"vt3f", {2, 1}, kV2},  {"vt3f", {2, 99}, kV2},  {"vt3f", {2, 0}, nullptr},
                           {"vt3f", {4, 0}, nullptr}, {"vt3p", {3, 4}, nullptr}, {"vm6p", {1, 2}, &merko6::kFormat},
                           {"vu2p", {1, 0}, &ulvar2::kFormat}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + FormatRevisionText(c.version));
        // Copies the four characters without the terminating zero. Only the tag changes between
        // cases; the version reaches the lookup as a separate argument.
        std::memcpy(h.m_binTag, c.tag, 4);
        EXPECT_EQ(c.want, FindKnownFormat(h, c.version));
    }
}

// An earlier-layout file cut short reads what it holds; every field past its
// payload counts as absent and nothing outside the payload is touched.
TEST(Tovin3, TruncatedEarlierFileReadsMissingFieldsAsAbsent)
{
    const CScratchDir dir;
    CArchive made(*kV2);
    // Tag and version decide which layout is found on reading, so they must describe an earlier
    // file. The version is set in both places, as 205 in the header and as 2, 5 on the archive.
    std::memcpy(made.GetHeader().m_binTag, "vt3f", 4);
    made.GetHeader().m_binVersion = 205;
    made.SetVersion(SProgramVersion(2, 5));
    // 300 bytes are 2400 bits. PianoB has 15 bytes from byte 286 on, so the cut removes its last
    // byte and everything after it; SynthCommonB would start at bit 2416.
    made.GetPayload().resize(300);  // ends inside SynthCommonB
    const std::string path = dir.File("short.vt3f");
    ASSERT_TRUE(made.WriteFile(path));

    SProgramVersion v;
    ASSERT_TRUE(ReadProgramFileVersion(path, v));
    // The version has to be read from the file first, since the archive needs its format before it
    // can load anything. The dereference relies on vt3f with 2.5 being a known pair.
    CArchive a(*FindKnownFormat(made.GetHeader(), v));
    ASSERT_EQ(0, a.ReadFile(path));
    ASSERT_EQ(300u, a.GetPayload().size());
    EXPECT_EQ(64, a.GetParam(t2::EffectsA, t2::Param_Effects_kDlyRateClkDiv));
    EXPECT_EQ(0, a.GetParam(t2::MixerA, t2::Param_Com_kAudioRouteProg_EOL));
    // The length byte of PianoB still says 15, although only 14 of those bytes are left. The cut
    // does not rewrite it.
    EXPECT_EQ(15, a.GetPayload()[285]);
    int absent = 0;
    for (int p = 0; p < 282; ++p) {
        for (int b = t2::PianoB; b <= t2::MixerB; ++b) {
            const SParamDesc& e = CArchive::GetParamEntry(a.GetBufferTable(b), p);
            // A field counts as missing as soon as its last bit lies beyond the payload, even if
            // it begins inside.
            if (!e.IsPresent() || e.m_bitPos + e.m_width <= 300 * 8)
                continue;
            EXPECT_THROW((void)a.GetParam(b, p), int);
            // Writing the field's own default rules out a range refusal, so the false can only
            // come from the missing bits.
            EXPECT_FALSE(a.SetParam(b, p, e.m_default));
            ++absent;
        }
    }
    EXPECT_EQ(304 - 20, absent);  // the B slot but the 20 PianoB fields that end by bit 2400
    // Four bits of this field are in the payload and four are not. It must be treated as absent
    // instead of being read from the half that exists.
    EXPECT_THROW((void)a.GetParam(t2::PianoB, t2::Param_Pno_kLevel_Pdl), int);  // bits 2396..2403
    EXPECT_EQ(0, a.GetParam(t2::PianoB, t2::Param_Pno_kLevel_Whl));
    // None of the refused writes made the payload grow to fit its field.
    EXPECT_EQ(300u, a.GetPayload().size());
}
