// The Merko 6 and Ulvar 2 layouts: signed fields, offsets, ranges, absent
// pairs; and the Ulvar 2 upgrade.
#include <gtest/gtest.h>

#include <vector>

#include "ProgramTestSupport.h"
#include "programs/Descriptors.h"
#include "programs/Merko6.h"
#include "programs/Ulvar2.h"

using namespace Programs;
using namespace ProgramTest;
namespace m6 = Programs::merko6;
namespace u2 = Programs::ulvar2;

namespace {

const ProgramFormatDescriptor* const kM6 = &m6::kProgramFormat;
const ProgramFormatDescriptor* const kU2 = &u2::kProgramFormat;

struct SWriteCase {
    const ProgramFormatDescriptor* format;
    int buffer;
    int param;
    int value;
    const char* bits;  // the stored field; null: refused
};

// The absent-pair test uses this type too and leaves the last two values at 0 without reading
// them.
struct SReadCase {
    const ProgramFormatDescriptor* format;
    int buffer;
    int param;
    uint32_t stored;
    int reads;
};

std::string Describe(const ProgramFormatDescriptor* f, int buffer, int param)
{
    // The format is told by address, so f must be kM6 or kU2 themselves. Numbers without a name
    // give the Unknown texts, so absent pairs can be described too.
    return (f == kM6 ? "merko6 " : "ulvar2 ") + f->m_bufferName(buffer) + "." + f->m_paramName(param);
}

// Spells the field from its top bit down, reading bit by bit through PlainBits instead of the
// archive's own accessors, so an error in those cannot hide itself.
std::string BitText(const std::vector<uint8_t>& p, const SParamDesc& e)
{
    std::string s;
    for (int b = e.m_bitPos; b < e.m_bitPos + e.m_width; ++b)
        s += PlainBits(p, b, 1) ? '1' : '0';
    return s;
}

}  // namespace

// The two formats have the same size and the same length bytes at these places. The first buffer's
// 10 bytes put the next length at 4 + 10 + 1 = 15, and the last gives 163 + 21 + 1 = 185, the
// payload size.
TEST(Merko6Ulvar2, NewProgramBytes)
{
    for (const ProgramFormatDescriptor* f : {kM6, kU2}) {
        const CArchive a(*f);
        const std::vector<uint8_t>& p = a.GetPayload();
        ASSERT_EQ(185u, p.size());
        EXPECT_EQ(Hex("00 00 00 66 0A"), Slice(p, 0, 5));
        EXPECT_EQ(5, p[15]);
        EXPECT_EQ(5, p[93]);
        EXPECT_EQ(21, p[163]);
        EXPECT_EQ(0, f->m_neverSigned);
    }
    const CArchive m(*kM6);
    for (const int fx : {m6::PnoFxA, m6::PnoFxB, m6::SynFxA, m6::SynFxB})
        EXPECT_EQ(11008, m.GetParam(fx, m6::Edt_Effects_kDlyRate));
    EXPECT_EQ(7, m.GetParam(m6::SynB, m6::Edt_Syn_kVibDly));
    EXPECT_EQ(2, m.GetParam(m6::MultiCom, m6::Edt_Com_kSplitPosition));
    // The split position defaults to 3 here and to 2 in Merko 6, so equal sizes do not mean equal
    // tables.
    EXPECT_EQ(3, CArchive(*kU2).GetParam(u2::MultiCom, u2::Edt_Com_kSplitPosition));
}

namespace {

// Signed fields hold two's complement: -60 in seven bits is 128 - 60 = 68, or 1000100. The vibrato
// delay is stored one lower than its value, so 1 becomes 0 and 30 becomes 29, or 0011101. The
// refused rows lie outside the entry's range even where the bits could hold them: 7 fits four
// signed bits, but the transpose range ends at 6. Split position 9 is refused in Merko 6 and
// accepted in Ulvar 2.
const SWriteCase kWrites[] = {
    {kM6, m6::MultiCom, m6::Edt_Com_kTransposeValue, -6, "1010"},
    {kM6, m6::MultiCom, m6::Edt_Com_kTransposeValue, 6, "0110"},
    {kM6, m6::MultiCom, m6::Edt_Com_kTransposeValue, 1, "0001"},
    {kM6, m6::MultiCom, m6::Edt_Com_kTransposeValue, 7, nullptr},
    {kM6, m6::SynA, m6::Edt_Syn_kVibDly, 7, "0000110"},
    {kM6, m6::SynB, m6::Edt_Syn_kVibDly, 1, "0000000"},
    {kM6, m6::SynB, m6::Edt_Syn_kVibDly, 30, "0011101"},
    {kM6, m6::SynA, m6::Edt_Syn_kVibDly, 0, nullptr},
    {kM6, m6::SynA, m6::Edt_Syn_kVibDly, 31, nullptr},
    {kM6, m6::MultiCom, m6::Edt_Com_kSplitPosition, 8, "1000"},
    {kM6, m6::MultiCom, m6::Edt_Com_kSplitPosition, 9, nullptr},
    {kM6, m6::PnoFxA, m6::Edt_Effects_kEqTreble, -60, "1000100"},
    {kM6, m6::SynFxB, m6::Edt_Effects_kEqBass, -60, "1000100"},
    {kM6, m6::PnoFxB, m6::Edt_Effects_kEqMid, 60, "0111100"},
    {kM6, m6::PnoFxB, m6::Edt_Effects_kEqMid, 61, nullptr},
    {kM6, m6::PnoA, m6::Edt_Pno_kNameHash_Private, -1, "11111111111111111111111111111111"},
    {kM6, m6::PnoB, m6::Edt_Pno_kNameHash_Private, INT32_MIN, nullptr},
    {kM6, m6::MultiCom, m6::XXX_Reserved, 1, nullptr},
    {kU2, u2::SynA, u2::Edt_Syn_kAmpEnvDcyRls, -60, "1000100"},
    {kU2, u2::SynB, u2::Edt_Syn_kAmpEnvDcyRls, 60, "0111100"},
    {kU2, u2::SynB, u2::Edt_Syn_kAmpEnvDcyRls, -61, nullptr},
    {kU2, u2::MultiCom, u2::Edt_Com_kSplitPosition, 0, "0000"},
    {kU2, u2::MultiCom, u2::Edt_Com_kSplitPosition, 9, "1001"},
    {kU2, u2::MultiCom, u2::Edt_Com_kSplitPosition, 10, nullptr},
    {kU2, u2::SynA, u2::Edt_Syn_kVibDly, 0, nullptr},
    {kU2, u2::SynA, u2::Edt_Syn_kVibDly, 30, "0011101"},
    {kU2, u2::SynB, u2::Edt_Syn_kSmpTimbre, 2, "10"},
    {kU2, u2::SynB, u2::Edt_Syn_kSmpTimbre, 3, nullptr},
    {kU2, u2::MultiCom, u2::Edt_Com_kTransposeValue, -6, "1010"},
};

}  // namespace

TEST(Merko6Ulvar2, WritesStoreTheirBitsOrAreRefused)
{
    for (const SWriteCase& c : kWrites) {
        SCOPED_TRACE(Describe(c.format, c.buffer, c.param) + " = " + std::to_string(c.value));
        CArchive a(*c.format);
        const std::vector<uint8_t> before = a.GetPayload();
        const SParamDesc& e = CArchive::GetParamEntry(a.GetBufferTable(c.buffer), c.param);
        // An absent entry would refuse each write as well, so the entry must be present before a
        // refusal can be put down to the value.
        ASSERT_TRUE(e.IsPresent());
        if (!c.bits) {
            EXPECT_FALSE(a.SetParam(c.buffer, c.param, c.value));
            EXPECT_EQ(before, a.GetPayload());
            continue;
        }
        ASSERT_TRUE(a.SetParam(c.buffer, c.param, c.value));
        // The bits are checked before the value is read back, because a write and a read with the
        // same mistake would agree with each other.
        EXPECT_EQ(c.bits, BitText(a.GetPayload(), e));
        EXPECT_EQ(c.value, a.GetParam(c.buffer, c.param));
    }
}

// Reading applies sign and offset but no range check. The transpose bits 0111 read as 7 although 6
// is the highest value that can be set, and the unsigned vibrato delay reads 127 as 128 because
// its offset adds 1.
TEST(Merko6Ulvar2, SignedFieldsReadSignExtended)
{
    const SReadCase cases[] = {
        {kM6, m6::MultiCom, m6::Edt_Com_kTransposeValue, 0b0111, 7},
        {kM6, m6::MultiCom, m6::Edt_Com_kTransposeValue, 0b1000, -8},
        {kM6, m6::SynA, m6::Edt_Syn_kVibDly, 127, 128},
        {kM6, m6::PnoA, m6::Edt_Pno_kNameHash_Private, 0x80000000u, INT32_MIN},
        {kU2, u2::SynA, u2::Edt_Syn_kAmpEnvDcyRls, 0b1000000, -64},
        {kU2, u2::PnoA, u2::Edt_Pno_kOctaveShift, 0b1111, -1},
    };
    for (const SReadCase& c : cases) {
        SCOPED_TRACE(Describe(c.format, c.buffer, c.param));
        CArchive a(*c.format);
        const SParamDesc& e = CArchive::GetParamEntry(a.GetBufferTable(c.buffer), c.param);
        // Puts the bits straight into the payload, since SetParam would refuse several of these
        // values.
        PutPlainBits(a.GetPayload(), e.m_bitPos, e.m_width, c.stored);
        EXPECT_EQ(c.reads, a.GetParam(c.buffer, c.param));
        // A value read from outside the range cannot be written back, and the attempt must leave
        // the stored bits as they are.
        if (c.reads < e.m_min || c.reads > e.m_max) {
            const std::vector<uint8_t> before = a.GetPayload();
            EXPECT_FALSE(a.SetParam(c.buffer, c.param, c.reads));
            EXPECT_EQ(before, a.GetPayload());
        }
    }
}

TEST(Merko6Ulvar2, AbsentPairsAndNames)
{
    // The rows pair a parameter with a buffer that does not carry it, then use a buffer number and
    // a parameter number that have no name in Ulvar 2.
    const SReadCase absent[] = {
        {kM6, m6::MultiCom, m6::Edt_Pno_kBank, 0, 0},        {kM6, m6::SynA, m6::Edt_Pno_kBank, 0, 0},
        {kM6, m6::PnoCom, m6::Edt_Com_kFxEnable, 0, 0},      {kU2, u2::MultiCom, u2::Edt_Pno_kBank, 0, 0},
        {kU2, u2::PnoA, u2::Edt_Syn_kSmpTimbre, 0, 0},       {kU2, 11, u2::Edt_Pno_kBank, 0, 0},
        {kU2, u2::SynA, 84, 0, 0},
    };
    for (const SReadCase& c : absent) {
        SCOPED_TRACE(Describe(c.format, c.buffer, c.param));
        CArchive a(*c.format);
        const std::vector<uint8_t> before = a.GetPayload();
        EXPECT_THROW((void)a.GetParam(c.buffer, c.param), int);
        EXPECT_FALSE(a.SetParam(c.buffer, c.param, 0));
        EXPECT_EQ(before, a.GetPayload());
    }
    EXPECT_EQ("Unknown_Buffer", m6::GetBufferName(11));
    // The parameter numbers that lack a name differ between the formats: 87 is tried for Merko 6
    // and 84 for Ulvar 2.
    EXPECT_EQ("Unknown_Parameter", m6::GetParamName(87));
    EXPECT_EQ("Unknown_Buffer", u2::GetBufferName(11));
    EXPECT_EQ("Unknown_Parameter", u2::GetParamName(84));
    EXPECT_EQ("Edt_Com_kEffectsCmpGlobal", m6::GetParamName(0));
    EXPECT_EQ("Edt_Com_kEffectsCmpGlobal", u2::GetParamName(0));
}

namespace {

constexpr int kFx[] = {u2::PnoFxA, u2::PnoFxB, u2::SynFxA, u2::SynFxB};

// A new Ulvar 2 program stamped with another version, as a file of it holds.
CArchive Ulvar2Program(SProgramVersion version)
{
    CArchive a(*kU2);
    a.SetVersion(version);
    // The header's version is set along with the payload's so that the two agree, as they do after
    // an upgrade.
    a.GetHeader().m_binVersion = version.Encode();
    return a;
}

}  // namespace

// Version 1.0 takes both steps. The old delay, 0 to 3, picks a new value from a table, and each
// reverb amount v becomes v * v / 127 rounded down: 38 gives 1444 / 127 = 11 and 100 gives 10000 /
// 127 = 78.
TEST(Ulvar2Upgrade, Version100GetsVibratoDelayAndReverbAmount)
{
    CArchive a = Ulvar2Program({1, 0});
    ASSERT_TRUE(a.SetParam(u2::SynA, u2::Edt_Syn_kVibDly_obsolete, 3));
    ASSERT_TRUE(a.SetParam(u2::SynB, u2::Edt_Syn_kVibDly_obsolete, 0));
    // Each row holds the amount before and after, in the order of kFx. Four different amounts show
    // that each effect buffer is converted from its own value.
    const int amounts[4][2] = {{38, 11}, {64, 32}, {100, 78}, {127, 127}};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(a.SetParam(kFx[i], u2::Edt_Effects_kRvbAmt, amounts[i][0]));
    ASSERT_TRUE(UpgradeUlvar2Program(a));
    EXPECT_EQ(20, a.GetParam(u2::SynA, u2::Edt_Syn_kVibDly));
    EXPECT_EQ(2, a.GetParam(u2::SynB, u2::Edt_Syn_kVibDly));
    // The old parameter keeps its value; the upgrade reads it and writes the result to the new
    // one.
    EXPECT_EQ(3, a.GetParam(u2::SynA, u2::Edt_Syn_kVibDly_obsolete));
    EXPECT_EQ(0, a.GetParam(u2::SynB, u2::Edt_Syn_kVibDly_obsolete));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(amounts[i][1], a.GetParam(kFx[i], u2::Edt_Effects_kRvbAmt)) << i;
    EXPECT_EQ(102u, a.GetHeader().m_binVersion);
    EXPECT_EQ(Hex("00 66"), Slice(a.GetPayload(), 2, 2));
}

TEST(Ulvar2Upgrade, StepTables)
{
    // Indexed by the old delay value, so 3 becomes 20.
    const int delays[4] = {2, 7, 12, 20};
    for (int old = 0; old < 4; ++old) {
        CArchive a(*kU2);
        ASSERT_TRUE(a.SetParam(u2::SynB, u2::Edt_Syn_kVibDly_obsolete, old));
        // The step is called directly on a new program: it does not look at the version, which is
        // the caller's task. It changes the named buffer alone, so SynA keeps its default of 7.
        UpgradeUlvar2VibratoDelay(a, u2::SynB);
        EXPECT_EQ(delays[old], a.GetParam(u2::SynB, u2::Edt_Syn_kVibDly));
        EXPECT_EQ(7, a.GetParam(u2::SynA, u2::Edt_Syn_kVibDly));
    }
    // The pair 11 and 12 marks where the result leaves 0: 121 / 127 is 0 and 144 / 127 is 1.
    const int listed[][2] = {{0, 0}, {11, 0}, {12, 1}, {38, 11}, {64, 32}, {100, 78}, {127, 127}};
    for (const auto& [v, want] : listed) {
        CArchive a(*kU2);
        ASSERT_TRUE(a.SetParam(u2::SynFxB, u2::Edt_Effects_kRvbAmt, v));
        UpgradeUlvar2ReverbAmount(a, u2::SynFxB);
        EXPECT_EQ(want, a.GetParam(u2::SynFxB, u2::Edt_Effects_kRvbAmt)) << v;
    }
    // Runs through the whole upgrade for each 7-bit amount, starting from 1.1 so that the reverb
    // step is the one that applies.
    for (int v = 0; v < 128; ++v) {
        CArchive a = Ulvar2Program({1, 1});
        ASSERT_TRUE(a.SetParam(u2::PnoFxA, u2::Edt_Effects_kRvbAmt, v));
        ASSERT_TRUE(UpgradeUlvar2Program(a));
        EXPECT_EQ(v * v / 127, a.GetParam(u2::PnoFxA, u2::Edt_Effects_kRvbAmt)) << v;
    }
}

TEST(Ulvar2Upgrade, LaterVersionsTakeFewerSteps)
{
    CArchive a = Ulvar2Program({1, 1});
    ASSERT_TRUE(a.SetParam(u2::SynA, u2::Edt_Syn_kVibDly_obsolete, 3));
    ASSERT_TRUE(a.SetParam(u2::PnoFxB, u2::Edt_Effects_kRvbAmt, 64));
    ASSERT_TRUE(UpgradeUlvar2Program(a));
    // The old delay of 3 would have given 20. The default 7 remains because version 1.1 skips the
    // delay step, while the reverb amount is still converted.
    EXPECT_EQ(7, a.GetParam(u2::SynA, u2::Edt_Syn_kVibDly));
    EXPECT_EQ(32, a.GetParam(u2::PnoFxB, u2::Edt_Effects_kRvbAmt));
    EXPECT_EQ(102u, a.GetHeader().m_binVersion);

    // A program already at 1.2 is accepted and its payload stays byte for byte the same, so
    // upgrading twice does not square the reverb amounts again.
    CArchive b = Ulvar2Program({1, 2});
    ASSERT_TRUE(b.SetParam(u2::PnoFxB, u2::Edt_Effects_kRvbAmt, 64));
    // The header disagrees with the payload on purpose. The upgrade goes by the payload's 1.2 and
    // sets the header to 102.
    b.GetHeader().m_binVersion = 55;
    const std::vector<uint8_t> before = b.GetPayload();
    ASSERT_TRUE(UpgradeUlvar2Program(b));
    EXPECT_EQ(before, b.GetPayload());
    EXPECT_EQ(102u, b.GetHeader().m_binVersion);
}

TEST(Ulvar2Upgrade, OtherVersionsAndShortProgramsAreRefusedUnchanged)
{
    // Gathers two kinds of refusal, versions outside 1.0 to 1.2 and payloads too short to convert,
    // and holds them to the same rule.
    std::vector<CArchive> refused;
    for (const SProgramVersion v : {SProgramVersion(1, 3), SProgramVersion(2, 0), SProgramVersion(0, 99)})
        refused.push_back(Ulvar2Program(v));
    // Cut inside SynB: the reverb fields of SynFxA and SynFxB lie past the end.
    for (const size_t size : {size_t(4), size_t(120), size_t(150)}) {
        // Version 1.0 is one the upgrade accepts, so the refusal is due to the length. At 4 bytes
        // the version cannot be read at all; the longer two still carry it.
        CArchive a = Ulvar2Program({1, 0});
        a.GetPayload().resize(size);
        refused.push_back(std::move(a));
    }
    for (CArchive& a : refused) {
        SCOPED_TRACE(FormatRevisionText(a.GetVersion()) + " in " + std::to_string(a.GetPayload().size()) + " bytes");
        // Payload and header stamp are saved first because a refusal must not leave a program half
        // converted, with some fields in the new form under the old version.
        const std::vector<uint8_t> payload = a.GetPayload();
        const uint32_t stamp = a.GetHeader().m_binVersion;
        EXPECT_FALSE(UpgradeUlvar2Program(a));
        EXPECT_EQ(payload, a.GetPayload());
        EXPECT_EQ(stamp, a.GetHeader().m_binVersion);
    }
    // A default archive has a payload of 0 bytes, so there is no version to read, and the upgrade
    // must refuse it.
    CArchive empty;
    EXPECT_FALSE(UpgradeUlvar2Program(empty));
}
