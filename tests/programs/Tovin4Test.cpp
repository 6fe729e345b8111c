/*
 * Checks the tovin4 layout from its tables up to the archive that uses them. The tables first go
 * through the layout validator, then a new archive is compared with golden bytes: each section
 * names the list it is built from, and that name is the key to the expected bytes, so sections
 * built from one list share one entry. The remaining tests write and read single fields, probe
 * absent pairs and name limits, and sweep the parameters. Every test that needs an archive builds
 * its own, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <map>

#include "ProgramTestSupport.h"
#include "programs/Descriptors.h"
#include "programs/Tovin4.h"

// A named namespace of its own: the using-directives below stay in this file.
namespace Tovin4Tests {

using namespace Programs;
using namespace Programs::tovin4;
using namespace ProgramTest;

namespace {

// The default bytes of each list's sections, as the format defines them.
const std::map<std::string, std::string> kDefaultBytes = {
    {"program common", "21 47 00 2B 42 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                       "00 00 00 00 34 88 A4 24 10 00 00 00 00 00"},
    {"organ common", "27 FB FB FB FF F7 F7 F7 F5 AD B0 00 00 00 05 6C 80"},
    {"organ layer", "50 08 00"},
    {"organ drawbar", "84 21 10 84 22 10 84 42 10 80 42 10 08 42 01 08 40 21 08 04 21 00 00"},
    {"organ vibrato and percussion", "00 00"},
    {"piano common", "27 FB FB FB FF F7 F7 F7 F0 40 00 00"},
    {"piano layer", "50 40 00 00 00 00 06 80 00 00 00"},
    {"synth common", "08 7F BF BF BF FF 7F 7F 7F FE FE FE FE 00 00 00 00 00 00 00 00 00 00 00 00 10 00 00 00 00"},
    {"synth layer", "80 00 00 00 00 00 14 23 08 00 3E 0C 00 00 02 0E 00 0F EF EF E0 D9 FD FD FD 80 00 00 00 00 00 "
                    "00 00 00 00 00 00 00 0F EF EF E0 1F DF DF C3 00 00 00 00"},
    {"synth sound", "00 01 00 7F 7F 7F 00 00 01 D8 00 0F 0F 0F 00 04 07 F7 F7 F4 0F EF EF E2 BF 80 0F F7 F7 F7 F0 0F "
                    "EF EF F0 01 FD FD FC 04 30 0C A6 40 00 00 00"},
    {"effects", "20 3F BF BF C0 7F 7F 7F 04 07 F7 F7 F8 0F EF EF E0 00 00 04 07 F7 F7 F0 0F EF EF E0 BE 2B 00 7F FE "
                "FF FD FF FC 07 F7 F7 F0 80 FE FE FE 04 CF EF EF E3 00 00 00 00"},
};

// The field's bits, most significant first, as a string of 0 and 1.
std::string Bits(const CArchive& a, int first, int count)
{
    std::string s;
    // Bit 0 is the top bit of byte 0. Bit 67 is in byte 8 and is shifted down by 7 - 3 = 4.
    for (int p = first; p < first + count; ++p)
        s += (a.GetPayload()[static_cast<size_t>(p / 8)] >> (7 - p % 8)) & 1 ? '1' : '0';
    return s;
}

}  // namespace

TEST(Tovin4, TablesPassTheLayoutValidator)
{
    // The validator returns one text per problem. Reporting them without stopping shows all of
    // them in one run.
    for (const std::string& p : ValidateLayout(GetLayoutTables(), kFormat))
        ADD_FAILURE() << p;
    EXPECT_EQ(&kFormat, &kProgramFormat);
}

TEST(Tovin4, NewArchiveHoldsTheDefaultBytesOfEverySection)
{
    const CArchive a(kFormat);
    const std::vector<uint8_t>& p = a.GetPayload();
    ASSERT_EQ(824u, p.size());
    EXPECT_EQ(Hex("00 00 01 39 2C 21 47 00 2B 42"), Slice(p, 0, 10));
    // The lengths add up to 796. With one length byte for each of the 24 sections and the 4 bytes
    // at the front that makes 824, the payload size.
    const int lengths[24] = {44, 17, 3, 23, 2, 3, 23, 2, 54, 12, 11, 11, 54, 54, 30, 50, 50, 50, 47, 47, 47, 54, 54, 54};
    const SLayoutTables& t = GetLayoutTables();
    ASSERT_EQ(24u, t.m_sections.size());
    for (size_t b = 0; b < t.m_sections.size(); ++b) {
        const SLayoutSection& s = t.m_sections[b];
        SCOPED_TRACE(s.m_name);
        const size_t first = static_cast<size_t>(s.m_firstBit / 8);
        // Sections start on whole bytes, with the length in the byte just before. The first one
        // starts at byte 5, and byte 4 holds 2C, which is 44.
        EXPECT_EQ(lengths[b], p[first - 1]);
        // at() throws for a list name without golden bytes, so a new list cannot go unchecked.
        const std::vector<uint8_t> golden = Hex(kDefaultBytes.at(s.m_list->m_name));
        ASSERT_EQ(static_cast<size_t>(lengths[b]), golden.size());
        EXPECT_EQ(golden, Slice(p, first, golden.size()));
    }
    EXPECT_EQ(54, p[769]);
}

TEST(Tovin4, EncodingEdgeCases)
{
    CArchive a(kFormat);
    // The field spans two bytes: the low five bits of 2B, 01011, and the top three of 42, 010.
    // Together they are 90, and the offset of 30 makes that 120.
    EXPECT_EQ("01011010", Bits(a, 67, 8));
    EXPECT_EQ(120, a.GetParam(MultiCom, Edt_Com_kMasterClockRate));
    EXPECT_FALSE(a.SetParam(MultiCom, Edt_Com_kMasterClockRate, 29));
    EXPECT_FALSE(a.SetParam(MultiCom, Edt_Com_kMasterClockRate, 241));
    EXPECT_TRUE(a.SetParam(MultiCom, Edt_Com_kMasterClockRate, 30));
    EXPECT_EQ("00000000", Bits(a, 67, 8));

    ASSERT_TRUE(a.SetParam(MultiCom, Edt_Com_kTransposeValue, -6));
    // Negative transposes are kept in two's complement here: -6 in four bits is 16 - 6 = 10, or
    // 1010. The Tovin 3 layouts store the same value as 0.
    EXPECT_EQ("1010", Bits(a, 63, 4));
    EXPECT_EQ(-6, a.GetParam(MultiCom, Edt_Com_kTransposeValue));

    for (int hash : {Edt_Com_kOrgPresetNameHash, Edt_Com_kPnoPresetNameHashA, Edt_Com_kPnoPresetNameHashB,
                     Edt_Com_kSynPresetNameHashA, Edt_Com_kSynPresetNameHashB, Edt_Com_kSynPresetNameHashC}) {
        // Written as a subtraction because 2147483648 does not fit an int, so the lowest int has
        // no plain literal.
        EXPECT_FALSE(a.SetParam(MultiCom, hash, -2147483647 - 1));
        EXPECT_TRUE(a.SetParam(MultiCom, hash, -2147483647));
        EXPECT_EQ(-2147483647, a.GetParam(MultiCom, hash));
    }
    ASSERT_TRUE(a.SetParam(PnoB, Edt_Pno_kNameHash_Private, -123456789));
    EXPECT_EQ(-123456789, a.GetParam(PnoB, Edt_Pno_kNameHash_Private));
    // The same parameter in PnoA is a field of its own and keeps its default after the write to
    // PnoB.
    EXPECT_EQ(0, a.GetParam(PnoA, Edt_Pno_kNameHash_Private));
    EXPECT_FALSE(a.SetParam(PnoA, Edt_Pno_kNameHash_Private, -2147483647 - 1));

    EXPECT_TRUE(a.SetParam(MultiCom, Edt_Com_kSynPresetPos, 511));
    EXPECT_FALSE(a.SetParam(MultiCom, Edt_Com_kOrgPresetPos, 128));
    EXPECT_FALSE(a.SetParam(OrgCom, Edt_OrgCom_kEffectsLeslieSpeed_Whl, 2));
    ASSERT_TRUE(a.SetParam(OrgB_buf, Edt_Org_kOctaveShift, -6));
    EXPECT_EQ(-6, a.GetParam(OrgB_buf, Edt_Org_kOctaveShift));
    ASSERT_TRUE(a.SetParam(SynC_sound, Edt_Syn_kOscEnvAmt_Pdl, -120));
    // The unsigned read also takes the offset out: it returns -120, not the raw number, so adding
    // 120 gives 0.
    EXPECT_EQ(0, a.GetParamUnsigned(SynC_sound, Edt_Syn_kOscEnvAmt_Pdl) + 120);
    ASSERT_TRUE(a.SetParam(SynA_sound, Edt_Syn_kOscTuneCoarse, -24));
    EXPECT_FALSE(a.SetParam(SynA_sound, Edt_Syn_kOscCat, 8));
    ASSERT_TRUE(a.SetParam(SynCom, Edt_SynCom_kLayerPanSynA, -60));
    EXPECT_FALSE(a.SetParam(SynCom, Edt_SynCom_kReserved_was_pan_b_morph, 1));
    ASSERT_TRUE(a.SetParam(SynB_fx, Edt_Effects_kDlyRateClkDiv_AT, 16383));
    EXPECT_EQ(16383, a.GetParam(SynB_fx, Edt_Effects_kDlyRateClkDiv_AT));
    EXPECT_EQ(0, a.GetParam(SynA_fx, Edt_Effects_kDlyRateClkDiv_AT));
    EXPECT_EQ(11008, a.GetParam(OrgFx, Edt_Effects_kDlyRateClkDiv));
    EXPECT_EQ(7, a.GetParam(SynB, Edt_Syn_kArpPtnLen));
}

TEST(Tovin4, AbsentPairsAndTheWideFill)
{
    CArchive a(kFormat);
    // Reading an absent pair throws an int while writing one only returns false, even for a
    // harmless value such as 0.
    EXPECT_THROW(a.GetParam(PnoA, Edt_Org_kModel), int);
    EXPECT_FALSE(a.SetParam(PnoA, Edt_Org_kModel, 0));
    EXPECT_THROW(a.GetParam(OrgCom, Edt_Com_kFxEnable), int);
    EXPECT_FALSE(a.SetParam(OrgCom, Edt_Com_kFxEnable, 1));
    for (int b = 0; b < 24; ++b)
        EXPECT_EQ(0, a.GetParam(b, XXX_Reserved)) << b;

    // The program common fill is bits 350..391: 0 clears all 42 of them.
    std::vector<uint8_t>& p = a.GetPayload();
    // Sets bits 344 to 399, so the fill has ones on both sides. Only then can the checks below
    // show that clearing it stops at its borders, six bits into byte 43 and right before byte 49,
    // the next section's length.
    for (size_t i = 43; i < 50; ++i)
        p[i] = 0xFF;
    const uint8_t orgComLength = 0xFF;
    EXPECT_FALSE(a.SetParam(MultiCom, XXX_Reserved, 1));
    ASSERT_TRUE(a.SetParam(MultiCom, XXX_Reserved, 0));
    EXPECT_EQ("00000000000000000000000000000000000000000" "0", Bits(a, 350, 42));
    EXPECT_EQ("111111", Bits(a, 344, 6));
    EXPECT_EQ(orgComLength, p[49]);
    EXPECT_EQ(0, a.GetParam(MultiCom, XXX_Reserved));
}

// Pins both ends of each name table: sections run from 0 to 23 and parameters from 0 to 376, and
// numbers just outside, -1 included, give the Unknown_ texts.
TEST(Tovin4, Names)
{
    EXPECT_EQ("MultiCom", GetBufferName(0));
    EXPECT_EQ("SynC_fx", GetBufferName(23));
    EXPECT_EQ("Unknown_Buffer", GetBufferName(24));
    EXPECT_EQ("Unknown_Buffer", GetBufferName(-1));
    EXPECT_EQ("Edt_Com_kAudioRoutingBusLeslie", GetParamName(0));
    EXPECT_EQ("Edt_Com_kSectionEnableOrg_II_private", GetParamName(30));
    EXPECT_EQ("Edt_Com_kSectionEnableOrg_I_private", GetParamName(31));
    EXPECT_EQ("Edt_OrgCom_kEffectsLeslieSpeed_obsolete", GetParamName(149));
    EXPECT_EQ("XXX_Reserved", GetParamName(376));
    EXPECT_EQ("Unknown_Parameter", GetParamName(377));
    EXPECT_EQ("Unknown_Parameter", GetParamName(-1));
}

TEST(Tovin4, SweepVisitsEveryNarrowEntryAndRestoresTheDefaults)
{
    CArchive a(kFormat);
    const std::vector<uint8_t> fresh = a.GetPayload();
    int calls = 0;
    int wrong = 0;
    // By the time the callback runs, the value v is expected to be in the field already.
    // Mismatches are counted, not reported one by one, to keep a broken table from flooding the
    // output.
    a.SweepParams([&](CArchive& archive, int b, int p, int v) {
        ++calls;
        wrong += archive.GetParam(b, p) == v ? 0 : 1;
    });
    // Guards against a sweep that visits little or nothing, which would leave wrong at 0 and pass.
    EXPECT_GT(calls, 1015);
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(fresh, a.GetPayload());
}

}  // namespace Tovin4Tests
