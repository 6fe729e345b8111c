// The four later formats against their frames: validator, section table,
// repetitions, names, defaults as stored bits, and file round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ProgramTestSupport.h"
#include "programs/Descriptors.h"
#include "programs/Merko6.h"
#include "programs/Tovin3.h"
#include "programs/Tovin3V2.h"
#include "programs/Ulvar2.h"

using namespace Programs;
using namespace ProgramTest;

namespace {

// One section of a payload. The byte at lengthByte holds dataBytes, the data starts in the byte
// after it, and endBit is one past the last used bit. For MultiCommon, 17 bytes from bit 40 end at
// 40 + 136 = 176, which is byte 22, the length byte of PianoA. The sections are packed this way up
// to the end of the payload, so changing one size moves everything behind it.
struct SFrame {
    const char* name;
    int lengthByte;
    int firstBit;
    int dataBytes;
    int endBit;
    int fields;
};

// Section "to" has the same fields as section "from", each placed delta bits later. Both are
// indexes into the frame list.
struct SRepeat {
    int from;
    int to;
    int delta;
};

// What one format must look like. Here entries is the sum of the fields over all frames, params is
// the number of parameter ids that every section's table is indexed by, and bytes is the payload
// size without the file header. The format is held by pointer, so the tests work on the descriptor
// object itself.
struct SFormatCase {
    const char* name;
    const ProgramFormatDescriptor* format;
    const SLayoutTables& (*tables)();
    std::string (*bufferName)(int);
    std::string (*paramName)(int);
    int entries;
    int params;
    int bytes;
    std::vector<SFrame> frame;
    std::vector<SRepeat> repeats;
};

// Shared by both Tovin 3 layouts: their inner section boundaries differ, but the distance between
// the halves does not.
std::vector<SRepeat> TovinRepeats()
{
    std::vector<SRepeat> r;
    // Sections 1 to 9 are the A half and 10 to 18 the B half. PianoB starts at 2288 and PianoA at
    // 184, which gives 2104 bits, or 263 bytes.
    for (int s = 1; s <= 9; ++s)
        r.push_back({s, s + 9, 2104});
    // PresetIIA follows PresetIA after 26 data bytes and one length byte: 27 * 8 = 216. The next
    // line says the same for the B half.
    r.push_back({5, 6, 216});
    r.push_back({14, 15, 216});
    return r;
}

// Deltas are differences of first bits, for example PnoB 288 - PnoA 176 = 112. The four effect
// sections are all compared with section 4, at 400: the others start at 576, 1136 and 1312.
const std::vector<SRepeat> kMerkoRepeats = {{2, 3, 112}, {7, 8, 168}, {4, 5, 176}, {4, 9, 736}, {4, 10, 912}};

// Built on the first call and then shared by the tests. The last endBit of a format must equal 8 *
// bytes: 4384 for 548 and 1480 for 185. merko6 and ulvar2 have the same section positions and
// differ only in the field counts of MultiCom, PnoCom and SynCom, one each, which explains 219
// entries against 216.
const std::vector<SFormatCase>& Cases()
{
    static const std::vector<SFormatCase> cases = {
        {"tovin3", &tovin3::kProgramFormat, tovin3::GetLayoutTables, tovin3::GetBufferName, tovin3::GetParamName, 615,
         272, 548,
         {{"MultiCommon", 4, 40, 17, 176, 29},    {"PianoA", 22, 184, 14, 296, 18},
          {"SynthCommonA", 37, 304, 45, 664, 20}, {"SynthA", 83, 672, 53, 1096, 59},
          {"OrganA", 137, 1104, 7, 1160, 11},     {"PresetIA", 145, 1168, 26, 1376, 42},
          {"PresetIIA", 172, 1384, 26, 1592, 42}, {"ExternA", 199, 1600, 22, 1776, 32},
          {"EffectsA", 222, 1784, 56, 2232, 65},  {"MixerA", 279, 2240, 5, 2280, 4},
          {"PianoB", 285, 2288, 14, 2400, 18},    {"SynthCommonB", 300, 2408, 45, 2768, 20},
          {"SynthB", 346, 2776, 53, 3200, 59},    {"OrganB", 400, 3208, 7, 3264, 11},
          {"PresetIB", 408, 3272, 26, 3480, 42},  {"PresetIIB", 435, 3488, 26, 3696, 42},
          {"ExternB", 462, 3704, 22, 3880, 32},   {"EffectsB", 485, 3888, 56, 4336, 65},
          {"MixerB", 542, 4344, 5, 4384, 4}},
         TovinRepeats()},
        {"tovin3v2", &tovin3v2::kProgramFormat, tovin3v2::GetLayoutTables, tovin3v2::GetBufferName,
         tovin3v2::GetParamName, 636, 282, 548,
         {{"MultiCommon", 4, 40, 17, 176, 28},    {"PianoA", 22, 184, 15, 304, 22},
          {"SynthCommonA", 38, 312, 42, 648, 23}, {"SynthA", 81, 656, 53, 1080, 59},
          {"OrganA", 135, 1088, 9, 1160, 15},     {"PresetIA", 145, 1168, 26, 1376, 42},
          {"PresetIIA", 172, 1384, 26, 1592, 42}, {"ExternA", 199, 1600, 22, 1776, 31},
          {"EffectsA", 222, 1784, 56, 2232, 65},  {"MixerA", 279, 2240, 5, 2280, 5},
          {"PianoB", 285, 2288, 15, 2408, 22},    {"SynthCommonB", 301, 2416, 42, 2752, 23},
          {"SynthB", 344, 2760, 53, 3184, 59},    {"OrganB", 398, 3192, 9, 3264, 15},
          {"PresetIB", 408, 3272, 26, 3480, 42},  {"PresetIIB", 435, 3488, 26, 3696, 42},
          {"ExternB", 462, 3704, 22, 3880, 31},   {"EffectsB", 485, 3888, 56, 4336, 65},
          {"MixerB", 542, 4344, 5, 4384, 5}},
         TovinRepeats()},
        {"merko6", &merko6::kProgramFormat, merko6::GetLayoutTables, merko6::GetBufferName, merko6::GetParamName, 219,
         87, 185,
         {{"MultiCom", 4, 40, 10, 120, 17},
          {"PnoCom", 15, 128, 5, 168, 4},
          {"PnoA", 21, 176, 13, 280, 16},
          {"PnoB", 35, 288, 13, 392, 16},
          {"PnoFxA", 49, 400, 21, 568, 30},
          {"PnoFxB", 71, 576, 21, 744, 30},
          {"SynCom", 93, 752, 5, 792, 4},
          {"SynA", 99, 800, 20, 960, 21},
          {"SynB", 120, 968, 20, 1128, 21},
          {"SynFxA", 141, 1136, 21, 1304, 30},
          {"SynFxB", 163, 1312, 21, 1480, 30}},
         kMerkoRepeats},
        {"ulvar2", &ulvar2::kProgramFormat, ulvar2::GetLayoutTables, ulvar2::GetBufferName, ulvar2::GetParamName, 216,
         84, 185,
         {{"MultiCom", 4, 40, 10, 120, 16},
          {"PnoCom", 15, 128, 5, 168, 3},
          {"PnoA", 21, 176, 13, 280, 16},
          {"PnoB", 35, 288, 13, 392, 16},
          {"PnoFxA", 49, 400, 21, 568, 30},
          {"PnoFxB", 71, 576, 21, 744, 30},
          {"SynCom", 93, 752, 5, 792, 3},
          {"SynA", 99, 800, 20, 960, 21},
          {"SynB", 120, 968, 20, 1128, 21},
          {"SynFxA", 141, 1136, 21, 1304, 30},
          {"SynFxB", 163, 1312, 21, 1480, 30}},
         kMerkoRepeats},
    };
    return cases;
}

}  // namespace

TEST(ProgramFormats, TablesPassTheValidatorWithTheirCounts)
{
    for (const SFormatCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The validator returns a list of problems, and each is reported on its own, so one run
        // shows everything wrong with a layout.
        for (const std::string& problem : ValidateLayout(c.tables(), *c.format))
            ADD_FAILURE() << problem;
        const SLayoutTables& t = c.tables();
        EXPECT_EQ(c.frame.size(), t.m_sections.size());
        EXPECT_EQ(c.entries, t.m_entryCount);
        EXPECT_EQ(c.params, t.m_paramCount);
        EXPECT_EQ(c.bytes, t.m_payloadBytes);
        const CArchive a(*c.format);
        EXPECT_EQ(c.bytes, a.GetPayloadSize());
        EXPECT_EQ(static_cast<int>(c.frame.size()), a.GetBufferCount());
    }
}

TEST(ProgramFormats, EverySectionMatchesItsFrame)
{
    for (const SFormatCase& c : Cases()) {
        const CArchive a(*c.format);
        for (size_t b = 0; b < c.frame.size(); ++b) {
            const SFrame& f = c.frame[b];
            SCOPED_TRACE(std::string(c.name) + "." + f.name);
            EXPECT_EQ(f.name, c.bufferName(static_cast<int>(b)));
            // The start values are chosen so that a section without present fields fails: first
            // would stay at INT32_MAX and end at 0.
            int fields = 0, first = INT32_MAX, end = 0;
            for (const SParamDesc& e : a.GetBufferTable(static_cast<int>(b))) {
                // A section's table also has slots for parameters it does not contain. Those have
                // no position and would spoil the minimum and maximum.
                if (!e.IsPresent())
                    continue;
                ++fields;
                first = std::min(first, e.m_bitPos);
                end = std::max(end, e.m_bitPos + e.m_width);
            }
            EXPECT_EQ(f.fields, fields);
            EXPECT_EQ(f.firstBit, first);
            EXPECT_EQ(f.endBit, end);
            // Checks the frame list against itself: the length byte sits directly before the data,
            // as in 184 / 8 - 1 = 22.
            EXPECT_EQ(f.lengthByte, f.firstBit / 8 - 1);
            // A new archive already has its length bytes filled in, so payload byte 22 of tovin3
            // reads 14.
            EXPECT_EQ(f.dataBytes, a.GetPayload()[static_cast<size_t>(f.lengthByte)]);
        }
    }
}

TEST(ProgramFormats, RepeatedSectionsEqualEntryForEntry)
{
    for (const SFormatCase& c : Cases()) {
        const CArchive a(*c.format);
        for (const SRepeat& r : c.repeats) {
            SCOPED_TRACE(std::string(c.name) + " " + c.bufferName(r.to));
            const ParamTable& from = a.GetBufferTable(r.from);
            const ParamTable& to = a.GetBufferTable(r.to);
            for (int p = 0; p < c.params; ++p) {
                // A copy, so that shifting the position leaves the format's own table untouched.
                SParamDesc want = CArchive::GetParamEntry(from, p);
                // An absent entry must be absent in both sections and is compared without a shift.
                // Moving it would turn its position into a meaningless value.
                if (want.IsPresent())
                    want.m_bitPos += r.delta;
                EXPECT_EQ(want, CArchive::GetParamEntry(to, p)) << c.paramName(p);
            }
        }
    }
}

TEST(ProgramFormats, NamesAndDescriptorAliases)
{
    for (const SFormatCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const int sections = static_cast<int>(c.frame.size());
        // Covers both sides of the valid range: -1, the first index past the end, and one further
        // out.
        for (const int b : {-1, sections, sections + 1})
            EXPECT_EQ("Unknown_Buffer", c.bufferName(b));
        for (const int p : {-1, c.params, 10000})
            EXPECT_EQ("Unknown_Parameter", c.paramName(p));
        // Strictly ascending order also rules out duplicate names. A new parameter therefore has
        // to be inserted at its sorted place, which shifts the ids after it.
        for (int p = 1; p < c.params; ++p)
            EXPECT_LT(c.paramName(p - 1), c.paramName(p));
        EXPECT_EQ("XXX_Reserved", c.paramName(c.params - 1));
        // The functions stored in the descriptor must give the same names as the namespace
        // functions. Ids 7 and 3 are valid in all four formats.
        EXPECT_EQ(c.paramName(7), c.format->m_paramName(7));
        EXPECT_EQ(c.bufferName(3), c.format->m_bufferName(3));
    }
    // Addresses are compared, not contents: both names must refer to one object or function, so an
    // equal copy would fail.
    EXPECT_EQ(&tovin3::kFormatV3, &tovin3::kProgramFormat);
    EXPECT_EQ(&tovin3::kFormatV2, &tovin3v2::kProgramFormat);
    EXPECT_EQ(&merko6::kFormat, &merko6::kProgramFormat);
    EXPECT_EQ(&ulvar2::kFormat, &ulvar2::kProgramFormat);
    EXPECT_EQ(&tovin3::GetBufferName, &tovin3::GetBufferNameV3);
    EXPECT_EQ(&tovin3::GetParamName, &tovin3::GetParamNameV3);
    EXPECT_EQ(&tovin3::BuildLayout, &tovin3::BuildLayoutV3);
    EXPECT_EQ(&tovin3v2::GetBufferName, &tovin3::GetBufferNameV2);
    EXPECT_EQ(&tovin3v2::GetParamName, &tovin3::GetParamNameV2);
    EXPECT_EQ(&tovin3v2::BuildLayout, &tovin3::BuildLayoutV2);
}

// Every placed field of a new archive reads its default, and its bits, read
// here without the archive, hold default + offset in its width.
TEST(ProgramFormats, NewArchivesHoldEveryDefault)
{
    for (const SFormatCase& c : Cases()) {
        const CArchive a(*c.format);
        const std::vector<uint8_t>& p = a.GetPayload();
        EXPECT_EQ(0, p[0]);
        EXPECT_EQ(0, p[1]);
        // The version is stored high byte first, unlike the little-endian fields of the file
        // header.
        EXPECT_EQ(c.format->m_version.Encode(), p[2] << 8 | p[3]);
        for (int b = 0; b < a.GetBufferCount(); ++b) {
            for (int param = 0; param < c.params; ++param) {
                const SParamDesc& e = CArchive::GetParamEntry(a.GetBufferTable(b), param);
                if (!e.IsPresent())
                    continue;
                SCOPED_TRACE(std::string(c.name) + " " + c.bufferName(b) + "." + c.paramName(param));
                EXPECT_EQ(e.m_default, a.GetParam(b, param));
                // Fields wider than 32 bits are checked bit by bit for zero instead of against
                // default plus offset.
                if (e.m_width > 32) {
                    for (int bit = e.m_bitPos; bit < e.m_bitPos + e.m_width; ++bit)
                        ASSERT_EQ(0u, PlainBits(p, bit, 1));
                    continue;
                }
                // The 1 is 64 bits wide, so a width of 32 still gives a full mask; shifting a
                // 32-bit 1 that far would be undefined.
                const uint64_t mask = (uint64_t(1) << e.m_width) - 1;
                // The sum is formed as a signed 64-bit value and then cut to the field's width. A
                // default of -3 with offset 64 would be stored as 61, and with offset 0 in 8 bits
                // as 0xFD.
                const uint64_t want = static_cast<uint64_t>(int64_t(e.m_default) + e.m_offset) & mask;
                EXPECT_EQ(want, PlainBits(p, e.m_bitPos, e.m_width));
            }
        }
    }
}

TEST(ProgramFormats, FilesRoundTrip)
{
    const CScratchDir dir;
    for (const SFormatCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        CArchive a(*c.format);
        // The first adjustable field of the first section leaves its default.
        int param = 0;
        // A field whose minimum equals its maximum cannot leave its default, so it is skipped. The
        // loop has no other end and relies on section 0 having an adjustable field.
        while (CArchive::GetParamEntry(a.GetBufferTable(0), param).m_min ==
               CArchive::GetParamEntry(a.GetBufferTable(0), param).m_max)
            ++param;
        const SParamDesc& e = CArchive::GetParamEntry(a.GetBufferTable(0), param);
        // Takes the maximum, or the minimum if the default is already the maximum. As the two
        // limits differ, the stored value really changes.
        ASSERT_TRUE(a.SetParam(0, param, e.m_default == e.m_max ? e.m_min : e.m_max));
        const std::string path = dir.File(std::string(c.name) + ".prg");
        ASSERT_TRUE(a.WriteFile(path));
        const std::vector<uint8_t> bytes = ReadBytes(path);
        // For example 44 + 548 = 592 bytes for tovin3 and 44 + 185 = 229 for merko6.
        ASSERT_EQ(static_cast<size_t>(44 + c.bytes), bytes.size());
        EXPECT_EQ(0, std::memcmp(bytes.data() + 8, c.format->m_headerTemplate.m_binTag, 4));
        CArchive back(*c.format);
        // Overwrites the defaults of the second archive, so a matching payload can only have come
        // from the file.
        back.GetPayload().assign(back.GetPayload().size(), 0xAA);
        EXPECT_EQ(0, back.ReadFile(path));
        EXPECT_EQ(a.GetPayload(), back.GetPayload());
        // Holds because WriteFile also updates the CRC in the header of the archive being saved.
        EXPECT_EQ(a.GetHeader().m_binCRC, back.GetHeader().m_binCRC);
    }
}
