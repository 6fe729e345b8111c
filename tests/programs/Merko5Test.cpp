/*
 * Exercises the Merko 5 format from its layout tables up to its files. Most tests build an archive
 * from kFormat, read or write it by buffer and parameter, and compare the result with the payload
 * bytes. The version test goes further: it writes each archive to a scratch directory, lets the
 * file check read it, then upgrades the archive still in memory. The last test leaves the payload
 * aside and compares the header templates of six formats with their own descriptors.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ProgramTestSupport.h"
#include "programs/Descriptors.h"
#include "programs/Merko5.h"

// A named namespace of its own: the using-directives below stay in this file.
namespace Merko5Tests {

using namespace Programs;
using namespace Programs::merko5;
using namespace ProgramTest;

TEST(Merko5, TablesPassTheLayoutValidator)
{
    const std::vector<std::string> problems = ValidateLayout(GetLayoutTables(), kFormat);
    for (const std::string& p : problems)
        ADD_FAILURE() << p;
    // Compares addresses: both names must refer to one object, not to equal copies.
    EXPECT_EQ(&kFormat, &kProgramFormat);
}

TEST(Merko5, NewArchive)
{
    const CArchive a(kFormat);
    const std::vector<uint8_t>& p = a.GetPayload();
    ASSERT_EQ(237u, p.size());
    // 0x0065 is 101, version 1.1, and 0x0C is the length of the first buffer.
    EXPECT_EQ(Hex("00 00 00 65 0C"), Slice(p, 0, 5));
    // The lengths form a chain: a length byte's position plus its length plus 1 is the next
    // position, as in 4 + 12 + 1 = 17 and 17 + 39 + 1 = 57. The last gives 179 + 57 + 1 = 237, the
    // payload size.
    const std::pair<size_t, int> lengths[] = {{4, 12}, {17, 39}, {57, 31}, {89, 31}, {121, 57}, {179, 57}};
    for (const auto& [at, length] : lengths)
        EXPECT_EQ(length, p[at]) << "byte " << at;
    EXPECT_EQ(1, a.GetParam(MultiCom, Edt_Com_kSlotPnoEnable));
    EXPECT_EQ(1, a.GetParam(MultiCom, Edt_Com_kTransposeValue));
    EXPECT_EQ(8192, a.GetParam(Effects, Edt_Effects_kDlyRate));
    EXPECT_EQ(127, a.GetParam(PianoB, Edt_Pno_kLevel));
    EXPECT_EQ(35, a.GetParam(SynthA, Edt_Syn_kVibratoRate));
    EXPECT_THROW(a.GetParam(MultiCom, Edt_Syn_kLevel), int);
    // Each table has a slot for all 75 parameter numbers, even those the buffer lacks, such as
    // Edt_Syn_kLevel in MultiCom.
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(75u, a.GetBufferTable(b).size());
    const SArchiveHeader& h = a.GetHeader();
    EXPECT_EQ(0, std::memcmp(h.m_binTag, "vm5p", 4));
    EXPECT_EQ(101u, h.m_binVersion);
    EXPECT_EQ(0xFFFFFFFFu, h.m_category);
}

TEST(Merko5, FieldsAndRanges)
{
    CArchive a(kFormat);
    ASSERT_TRUE(a.SetParam(MultiCom, Edt_Com_kTransposeValue, -6));
    // Bytes 6 and 7 together are bits 48 to 63. Shifting right by 5 drops bits 59 to 63 and the
    // mask keeps 1010, which is -6 in four bits.
    EXPECT_EQ(0xA, (a.GetPayload()[6] << 8 | a.GetPayload()[7]) >> 5 & 0xF);  // bits 55..58
    EXPECT_EQ(-6, a.GetParam(MultiCom, Edt_Com_kTransposeValue));
    EXPECT_FALSE(a.SetParam(MultiCom, Edt_Com_kTransposeValue, -7));
    EXPECT_FALSE(a.SetParam(MultiCom, Edt_Com_kTransposeValue, 7));
    EXPECT_TRUE(a.SetParam(SynthA, Edt_Syn_kSmpPos, 2599));
    EXPECT_FALSE(a.SetParam(SynthA, Edt_Syn_kSmpPos, 2600));
    EXPECT_EQ(2599, a.GetParam(SynthA, Edt_Syn_kSmpPos));
    // SynthA and SynthB share parameter numbers but not storage.
    EXPECT_EQ(0, a.GetParam(SynthB, Edt_Syn_kSmpPos));
    // The 75-bit fill takes only 0.
    EXPECT_FALSE(a.SetParam(MultiCom, XXX_Reserved, 1));
    EXPECT_TRUE(a.SetParam(MultiCom, XXX_Reserved, 0));
}

TEST(Merko5, Names)
{
    EXPECT_EQ("MultiCom", GetBufferName(MultiCom));
    EXPECT_EQ("SynthB", GetBufferName(SynthB));
    EXPECT_EQ("Unknown_Buffer", GetBufferName(6));
    EXPECT_EQ("Unknown_Buffer", GetBufferName(-1));
    EXPECT_EQ("Edt_Com_kSlotPnoEnable", GetParamName(0));
    EXPECT_EQ("Edt_Pno_kLayerDetune", GetParamName(Edt_Pno_kLayerDetune));
    EXPECT_EQ("XXX_Reserved", GetParamName(74));
    EXPECT_EQ("Unknown_Parameter", GetParamName(75));
    EXPECT_EQ("Unknown_Parameter", GetParamName(-1));
}

TEST(Merko5, VersionCheckAndUpgrade)
{
    CScratchDir dir;
    SProgramVersion v;
    struct SCase {
        SProgramVersion version;
        int check;
        bool upgraded;
    };
    // The two functions judge versions separately: the file check returns 0 for 1.1 and 3 for the
    // others, while the upgrade accepts 1.0 to 1.2 and refuses later ones.
    const SCase cases[] = {{{1, 0}, 3, true}, {{1, 1}, 0, true}, {{1, 2}, 3, true}, {{1, 3}, 3, false},
                           {{2, 0}, 3, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(FormatRevisionText(c.version));
        CArchive a(kFormat);
        a.SetVersion(c.version);
        // The header holds the version in encoded form beside the payload's, so both are stamped
        // before the file is written.
        a.GetHeader().m_binVersion = c.version.Encode();
        ASSERT_TRUE(a.WriteFile(dir.File("p.vm5p")));
        EXPECT_EQ(c.check, CheckMerko5ProgramVersion(dir.File("p.vm5p"), v));
        EXPECT_EQ(c.version, v);
        const std::vector<uint8_t> before = a.GetPayload();
        EXPECT_EQ(c.upgraded, UpgradeMerko5Program(a));
        EXPECT_EQ(c.upgraded ? 102u : c.version.Encode(), a.GetHeader().m_binVersion);
        // An accepted version ends as 1.2, encoded 102 or 0x66, in payload and header alike. A
        // refused archive keeps both as they were.
        EXPECT_EQ(c.upgraded ? SProgramVersion(1, 2) : c.version, a.GetVersion());
        if (c.upgraded) {
            EXPECT_EQ(0x66, a.GetPayload()[3]);
        } else {
            EXPECT_EQ(before, a.GetPayload());
        }
    }
    // A file that cannot be opened has a result of its own, 5, apart from the 3 for a version.
    EXPECT_EQ(5, CheckMerko5ProgramVersion(dir.File("missing.vm5p"), v));
    CArchive empty;
    EXPECT_FALSE(UpgradeMerko5Program(empty));
}

TEST(Merko5, SixDescriptorsAndTheirHeaderTemplates)
{
    struct SCase {
        const ProgramFormatDescriptor* format;
        const char* tag;
        uint32_t version;
        int neverSigned;
    };
    const SCase cases[] = {{&tovin4::kFormat, "vt4p", 313, 0},   {&merko5::kFormat, "vm5p", 101, 0},
                           {&tovin3::kFormatV3, "vt3f", 304, 1}, {&merko6::kFormat, "vm6p", 102, 0},
                           {&ulvar2::kFormat, "vu2p", 102, 0},   {&tovin3::kFormatV2, "vt3p", 304, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.tag);
        const SArchiveHeader& h = c.format->m_headerTemplate;
        EXPECT_EQ(0, std::memcmp(h.m_formatTag, "OBIN", 4));
        EXPECT_EQ(1, h.m_formatVersion);
        EXPECT_EQ(0, std::memcmp(h.m_binTag, c.tag, 4));
        EXPECT_EQ(0xFFFFFFFFu, h.m_category);
        EXPECT_EQ(c.version, h.m_binVersion);
        // The version is kept twice in a descriptor, as a pair and encoded in the header template;
        // a change to one needs the other, as 3.13 and 313.
        EXPECT_EQ(c.version, c.format->m_version.Encode());
        EXPECT_EQ(c.neverSigned, c.format->m_neverSigned);
        EXPECT_TRUE(c.format->m_bufferName && c.format->m_paramName && c.format->m_buildLayout);
    }
}

}  // namespace Merko5Tests
